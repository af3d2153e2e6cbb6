#pragma once
// CZL_ZInputMng: the pad input of all movies. Once per frame it turns the state of up to seven pad
// slots, read through each slot's engine action map "FLINX_MENU_SCRIPT", into a buffer of at most
// 64 input messages that every movie's navigation reads. It also holds the movie mouse.
//
// A code is pressed while its action's value is above 120 (codes 0 to 17) or 16 (18 to 37). The
// first frame of a press gives a message, then auto-repeats follow after 0.15 s and every 0.075 s
// (each at the first frame at least that long after the one before), and the frame it is let go a
// release. An input already past its threshold when its pad was refreshed stays silent until it
// is let go, so a stick resting off-centre or a button held through a page change sends nothing.
//
// The buffer lives one frame. In QA mode "ENABLED_SHARED_BUFFER_INPUTS" of "FLINX_DEBUG" keeps each
// message until a reader consumes it or its "TIME_OUT_SHARED_BUFFER" seconds (0.4) are up.
//
// A pad that disconnects raises "Flinx/DisconnectedPadEvent" once with its slot (a 32-bit integer)
// as the parameter; its held inputs send no release while it stays away.
//
// The buffer is shared with the navigation managers and the player: every access takes Lock().
// Everything else runs on the main thread.
#include <array>
#include <mutex>

#include "genericlib/IObject.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Types.h"
#include "movieplayer/input/ZL_ZInputCodes.h"

namespace KIV {
class CInputManager;
struct SInputAction;
}  // namespace KIV
class CZL_ZMouse;
class CZL_ZPlayer;

class CZL_ZInputMng : public IObject {
 public:
  static constexpr int kPadCount = 7;
  static constexpr int kMaxMessages = 64;
  static constexpr const char* kMenuActionMap = "FLINX_MENU_SCRIPT";
  static constexpr const char* kDisconnectedPadEvent = "Flinx/DisconnectedPadEvent";
  static constexpr float kFirstRepeatDelay = 0.15f;
  static constexpr float kRepeatDelay = 0.075f;
  static constexpr KIV::int32 kDirectionThreshold = 120;
  static constexpr KIV::int32 kButtonThreshold = 16;
  static constexpr float kDefaultSharedBufferLifetime = 0.4f;

  // One code of a pad slot.
  struct SActionEntry {
    const KIV::SInputAction* action = nullptr;  // null when the map lacks it
    float restValue = -1.0f;  // the action's value at the last refresh, -1 without an action
    float repeatTimer = 0.0f;
    KIV::uint8 held = 0;
  };
  struct SPadSlot {
    KIV::uint8 connected = 0;
    std::array<SActionEntry, kZInputCodeCount> actions{};
  };

  // The engine's input manager may come later (SetInputManager); without one no pad is connected.
  explicit CZL_ZInputMng(KIV::CInputManager* input = nullptr);
  ~CZL_ZInputMng() override;
  CZL_ZInputMng(const CZL_ZInputMng&) = delete;
  CZL_ZInputMng& operator=(const CZL_ZInputMng&) = delete;

  void SetInputManager(KIV::CInputManager* input) { m_pInput = input; }
  KIV::CInputManager* GetInputManager() const { return m_pInput; }
  // The player whose movies the mouse sees.
  void SetOwner(CZL_ZPlayer* player);
  CZL_ZPlayer* GetOwner() const { return m_pOwner; }

  // Re-reads a slot's connection and binds its 38 codes to the actions of its menu map, each at
  // rest at the action's current value. -1 when the slot has no "FLINX_MENU_SCRIPT" map (the slot
  // stays as it was), 0 otherwise; slots above 6 are ignored (-1).
  int RefreshPad(int slot);
  // RefreshPad of slots 0 to 6 (when the controllers change).
  void ResetAll();
  // Makes the slot (0 to 6) the only default pad; others are ignored.
  void SetEnabledOnlyDefPad(int slot);
  bool IsDefaultPad(int slot) const;
  // The mapped action's value / 127, 0 when the code has no action in that slot.
  float GetAxis(int slot, int code) const;

  // The frame step: buffer housekeeping, the pads' messages, then the mouse's step while its frame
  // switch is on.
  void Frame(float dt);

  // The event entry: a zero second argument refreshes every pad.
  void OnNotify(IObject* source, int a, int b) override;

  // --- the message buffer: take the lock around every use ----------------------------------------
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  std::recursive_mutex& GetLock() { return m_lock; }
  int GetMessageCount() const { return m_iMessageCount; }
  // Null outside 0 .. count - 1.
  SInputMessage* GetMessage(int index);
  const SInputMessage* GetMessage(int index) const;
  // Empties the buffer (the player's reset when a movie opens).
  void ResetMessageCount() { m_iMessageCount = 0; }

  bool IsPadConnected(int slot) const;
  // Set in a frame in which a pad disconnected.
  bool IsPadChanged() const { return m_bPadChanged != 0; }
  const SPadSlot* GetPadSlot(int slot) const;
  CZL_ZMouse* GetMouse() const { return m_pMouse; }

  // The QA settings, read once per process by the first manager.
  static bool IsSharedBufferMode();
  static float GetSharedBufferLifetime();
  // Tests: forget the settings read so that the next manager reads them again.
  static void ResetSharedBufferSettings();

 private:
  bool ReadConnected(int slot) const;
  void AddMessage(int slot, int code, bool repeat, bool released, KIV::int32 value);
  void FramePad(int slot, float dt);

  CZL_ZMouse* m_pMouse = nullptr;
  std::recursive_mutex m_lock;
  KIV::uint8 m_bLockReady = 0;
  std::array<SInputMessage, kMaxMessages> m_messages{};
  int m_iMessageCount = 0;
  std::array<KIV::uint8, kPadCount> m_defaultPads{};
  KIV::uint8 m_bPadChanged = 0;
  KIV::CInputManager* m_pInput = nullptr;
  CZL_ZPlayer* m_pOwner = nullptr;
  EventRegistry::EventNode* m_pDisconnectedNode = nullptr;
  std::array<SPadSlot, kPadCount> m_pads{};
};
