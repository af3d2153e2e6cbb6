#pragma once
// The game's engine behaviour: the one object through which the engine calls the game each frame.
//
// Frame states of KIV::CAppBehaviour:
//   2  constructed: the first engine frame only resets the engine's game-ready flag;
//   1  the application starts on this frame (CZL_App::Start);
//   4  started: one frame without work;
//   3  running: the application's frame every engine frame, until the game is to close;
//   5  closing: the exit object waits at the engine's synchronisation point for the game's pending
//      work and then ends the engine loop; should the game still run ten frames later, the window
//      is asked to close.
//
// While a race is in its "Game" state (FrameThrottle(true)) the logic step runs from the engine's
// secondary update and the frame runs only the presentation; otherwise both run from Update.
#include <atomic>

#include "app/ZL_App.h"
#include "kiv/core/Types.h"
#include "kiv/engine/Behaviour.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {

class CEngine;
class IAllocator;

// The application object as the behaviour embeds it.
class CGameApp : public CZL_App {
 public:
  CGameApp() = default;

  // From the engine's secondary update: while a race runs its "Game" state the logic step runs here.
  void UpdateLogicEarly(float time, float elapsed) override;
  // The application's frame: skip-time, then the logic and presentation steps and the clocks.
  void Frame(float time, float elapsed) override;

  // Frames left until the window is asked to close; -1 when not counting.
  int32 m_iQuitCountdown = -1;
};

class CAppBehaviour : public IBehaviourBase {
 public:
  enum EState : int32 {
    kStateStart = 1,
    kStateConstructed = 2,
    kStateRunning = 3,
    kStateStarted = 4,
    kStateClosing = 5,
  };
  // Frames between the start of the closing and the close request to the window.
  static constexpr int32 kQuitCountdownFrames = 10;

  // owner: the allocator the behaviour's block came from (it is given back there).
  explicit CAppBehaviour(IAllocator* owner);
  ~CAppBehaviour() override;
  CAppBehaviour(const CAppBehaviour&) = delete;
  CAppBehaviour& operator=(const CAppBehaviour&) = delete;

  void AddRef() override;
  // At zero the behaviour is destroyed and its block goes back to its owner allocator.
  void Release() override;
  int32 GetRefCount() const { return m_refCount.load(); }

  // Makes the embedded application the global one, starts it and installs the window hooks.
  int Start(CEngine* engine) override;
  int SecondaryUpdate(float time, float elapsed) override;
  int Update(float time, float elapsed) override;
  void SetEngine(CEngine* engine) override { m_pEngine = engine; }
  void SetEnabled(bool enabled) override { m_bEnabled = enabled ? 1 : 0; }
  bool IsEnabled() const override { return m_bEnabled != 0; }

  CEngine* GetEngine() const { return m_pEngine; }
  int32 GetState() const { return m_iState; }
  bool IsClosing() const { return m_iState == kStateClosing; }
  CGameApp& GetGameApp() { return m_app; }
  IAllocator* GetOwnerAllocator() const { return m_pOwner; }

  // The game is to close: the current race goes, the countdown starts and the exit object joins the
  // engine's thread manager.
  void BeginClosing();

 private:
  std::atomic<int32> m_refCount{1};
  IAllocator* m_pOwner;
  uint8 m_bEnabled = 1;
  CEngine* m_pEngine = nullptr;
  int32 m_iState = kStateConstructed;
  CGameApp m_app;
};

}  // namespace KIV

// The exit object: run at the engine's synchronisation point once the game is closing. When the
// game has no work left that must reach the disk it ends the engine's loop, so that the program
// shuts the engine down and returns its exit code normally.
class CZL_ExitThreadSync : public KIV::ThreadSync {
 public:
  explicit CZL_ExitThreadSync(KIV::CEngine* engine) : m_pEngine(engine) {}

  void ExecutePhaseOne() override {}
  void ExecutePhaseTwo() override {}
  bool ExecuteSynchronize() override { return false; }
  void RunPhaseOne() override {}
  void RunPhaseTwo() override {}
  // Ends the engine loop; true (finished) once it did.
  bool Synchronize() override;

  KIV::CEngine* GetEngine() const { return m_pEngine; }

 private:
  KIV::CEngine* m_pEngine;
  KIV::int32 m_iValue = 5;
};

// Called by the race state machine: true when its state "Game" becomes current, false when it is
// left (then, once, a 15 ms pause, unless the engine's clock runs in fixed steps).
void FrameThrottle(bool flag);
// Set while the race is in its state "Game"; the logic step then runs early.
bool IsInRaceFlag();
bool HasLogicRunEarly();

// Creates a behaviour through the allocator, which is remembered for every later allocation and
// release of a behaviour. out is null and the result false when the allocation fails.
extern "C" bool CreateInterface(KIV::IBehaviourBase** out, KIV::IAllocator* allocator);
// Drops one reference of the held behaviour and clears the holder.
extern "C" void DestroyInterface(KIV::IBehaviourBase** holder);
// The allocator remembered by CreateInterface (null before).
KIV::IAllocator* GetBehaviourAllocator();
