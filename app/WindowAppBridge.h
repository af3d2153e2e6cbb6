#pragma once
// The window bridge: the game's view of the engine window's messages.
//
// The engine calls the window hook and the activation hook from inside its window procedure, so they
// only record requests; the bridge (a thread-sync object, one per process) takes them over at the
// engine's synchronisation point (the latch) and acts on them on the main thread: a close request
// asks the player before the game quits, losing the focus during a race opens the pause menu. The
// hooks also hide the cursor over the client area in windowed mode, swallow Alt+Enter, the system
// menu key, the screen saver and monitor power-off, and disable the game's behaviour while it is
// minimised or loses the focus in full screen.
//
// A close request is never lost: one that arrives while the game cannot ask (loading, or before the
// game is ready) waits and becomes an exit request as soon as asking is possible; one that cannot be
// asked about (no dialog views, as in a headless run) ends the game; otherwise the "QuitDialog" asks
// the player, whose "YES" ends the game; and once the game is closing the window's close reaches the
// engine.
#include "kiv/core/Types.h"
#include "kiv/engine/WindowMessages.h"
#include "kiv/threads/ThreadSync.h"

class AsyncMessageResponse;
class CAbsRace;
class CZL_App;

namespace KIV {
class CEngine;
struct SEngineParams;
}  // namespace KIV

class CZL_WindowAppBridge : public KIV::ThreadSync {
 public:
  enum ERequest : KIV::int32 { kRequestNone = 0, kRequestClose = 1, kRequestFocusLost = 2 };
  // Runs after the other objects of the synchronisation point.
  static constexpr KIV::int32 kSyncOrder = 1000000;
  // The dialog request identifier of "no dialog" (both halves -1).
  static constexpr KIV::uint64 kNoDialogRequest = 0xFFFFFFFFFFFFFFFFull;

  CZL_WindowAppBridge();
  ~CZL_WindowAppBridge() override;

  void ExecutePhaseOne() override { MainThreadStep(); }
  void ExecutePhaseTwo() override {}
  bool ExecuteSynchronize() override {
    Latch();
    return false;
  }
  void RunPhaseOne() override { MainThreadStep(); }
  void RunPhaseTwo() override {}
  bool Synchronize() override {
    Latch();
    return false;
  }

  // Takes the hooks' request over for the next main-thread step.
  void Latch();
  // Acts on the request latched last.
  void MainThreadStep();

  // Written by the hooks.
  void PostRequest(KIV::int32 request);
  // A close the system asks for (not the player): it ends the game without asking.
  void PostSystemClose() {
    m_bSystemClose = 1;
    PostRequest(kRequestClose);
  }
  KIV::int32 GetPendingRequest() const { return m_iPendingRequest; }
  KIV::int32 GetLatchedRequest() const { return m_iLatchedRequest; }
  bool IsCloseAllowed() const { return m_bAllowClose != 0; }
  KIV::uint64 GetQuitDialogRequest() const { return m_uQuitDialogRequest; }
  // The answer of the bridge's quit dialog.
  AsyncMessageResponse* GetQuitDialogResponse() const { return m_pResponse; }

 private:
  // Reads the answer of the open quit dialog.
  void TakeQuitDialogAnswer(CZL_App* app);
  // Shows the quit dialog; false when there is no one to ask (no dialog views).
  bool AskQuitDialog();
  // The dialog is gone: the race it held paused runs on unless another quit dialog holds it still,
  // and the game sounds it silenced come back.
  void LetRaceGo();

  AsyncMessageResponse* m_pResponse = nullptr;
  KIV::uint8 m_bAllowClose = 0;
  KIV::uint8 m_bAllowCloseNext = 0;
  KIV::uint8 m_bSavedRaceFlag = 0;
  KIV::int32 m_iPendingRequest = kRequestNone;
  KIV::int32 m_iLatchedRequest = kRequestNone;
  KIV::uint64 m_uQuitDialogRequest = kNoDialogRequest;
  // The bridge's dialog holds the race paused (HoldRaceForQuitDialog), and it silenced the game
  // sounds when it paused it.
  KIV::uint8 m_bPausedByBridge = 0;
  KIV::uint8 m_bSilencedByBridge = 0;
  KIV::uint8 m_bSystemClose = 0;
  // A close that arrived while a focus loss was pending; it becomes the pending request at the latch.
  KIV::uint8 m_bCloseQueued = 0;
};

// The bridge, created through the application's engine on the first call (null when there is no
// application with an engine yet, or memory is short).
CZL_WindowAppBridge* GetWindowAppBridge();
// The bridge if it exists.
CZL_WindowAppBridge* FindWindowAppBridge();

// Engine callback kind 5. behaviour: the game's KIV::CAppBehaviour.
KIV::WindowResult WindowMessageHook(void* window, KIV::uint32 message, KIV::WindowParam wParam,
                                    KIV::WindowLParam lParam, bool* handled, void* behaviour);
// Engine callback kind 1.
int ActivationHook(int activation, int minimised, void* behaviour);

// The frame delay handed over while the game is in the background: 50 for a negative base, else the
// larger of three times the base and 50.
KIV::uint32 BackgroundFrameDelay(KIV::int32 base);

// How a quit dialog that opens holds the current race's pause. The race's pause takes no count (a
// request in the state it is in is ignored), so two quit dialogs over one race (the window's and the
// director's) share one hold, kept in the race's pause lock: the race runs again when the last of
// them closes, never under the other. kPaused: the race ran and this dialog paused it; kJoined:
// another quit dialog holds it and this one holds it too; kNone: something else paused it (its pause
// menu) and keeps the say over it.
enum class EQuitDialogHold : KIV::uint8 { kNone, kPaused, kJoined };
EQuitDialogHold HoldRaceForQuitDialog(CAbsRace& race);
// A dialog that holds the race closes: true when it was the last and the race runs again.
bool ReleaseRaceFromQuitDialog(CAbsRace& race);

// Process-wide state of the quit dialog (main thread only).
extern KIV::uint8 g_bQuitDialogOpen;   // a quit dialog is on screen
extern KIV::int32 g_iQuitBlockers;     // the quit dialog may open only while this is 0 or less
extern KIV::uint8 g_bClosePending;     // a close request waits until the game can ask
