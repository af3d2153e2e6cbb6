/*
 * Turns the polled values of the pads' engine actions into press, repeat and release messages.
 * RefreshPad binds a slot's codes to actions and records their resting values; until it has run, a
 * slot has no actions and sends nothing. Frame first ages or empties the buffer, then lets
 * FramePad compare each bound value with its threshold and append through AddMessage. Readers then
 * take the messages under the lock before the next Frame. The shared buffer settings are
 * process-wide and common to all managers.
 */
#include "movieplayer/input/ZL_ZInputMng.h"

#include "genericlib/ini/ZL_IniFile.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/input/ZL_ZMouse.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

namespace {

// Process-wide, read by the first manager.
bool g_settingsRead = false;
bool g_sharedBuffer = false;
float g_sharedBufferLifetime = CZL_ZInputMng::kDefaultSharedBufferLifetime;

// The flag is set before anything is read, so the settings file is consulted at most once until a
// reset. Outside QA mode the defaults stand, and a key that is absent leaves its default in place.
void ReadSharedBufferSettings() {
  if (g_settingsRead) return;
  g_settingsRead = true;
  g_sharedBuffer = false;
  g_sharedBufferLifetime = CZL_ZInputMng::kDefaultSharedBufferLifetime;
  if (!IsOfficialQAMode(true)) return;
  bool shared = false;
  if (DebugIni.GetBool("FLINX_DEBUG", "ENABLED_SHARED_BUFFER_INPUTS", shared)) g_sharedBuffer = shared;
  float lifetime = 0.0f;
  if (DebugIni.GetReal("FLINX_DEBUG", "TIME_OUT_SHARED_BUFFER", lifetime)) g_sharedBufferLifetime = lifetime;
  if (g_sharedBuffer) {
    ZPlayerInputLog().Info("shared input buffer: messages stay %.3f s", static_cast<double>(g_sharedBufferLifetime));
  }
}

// Code 17 still gets 120 and code 18 is the first to get 16. FramePad asks for a value strictly
// above the result.
KIV::int32 ThresholdOf(int code) {
  return code < kZInputFirstButtonCode ? CZL_ZInputMng::kDirectionThreshold : CZL_ZInputMng::kButtonThreshold;
}

}  // namespace

// Reads the settings on demand, so the answer is right even before a manager exists.
bool CZL_ZInputMng::IsSharedBufferMode() {
  ReadSharedBufferSettings();
  return g_sharedBuffer;
}

float CZL_ZInputMng::GetSharedBufferLifetime() {
  ReadSharedBufferSettings();
  return g_sharedBufferLifetime;
}

// Clears only the flag; the old values stay in use until the next read replaces them.
void CZL_ZInputMng::ResetSharedBufferSettings() { g_settingsRead = false; }

// Slot 0 starts as the only default pad. No pad is bound here: RefreshPad or ResetAll must run
// first.
CZL_ZInputMng::CZL_ZInputMng(KIV::CInputManager* input) : m_pInput(input) {
  m_pMouse = new CZL_ZMouse();
  ReadSharedBufferSettings();
  m_bLockReady = 1;
  m_iMessageCount = 0;
  m_defaultPads.fill(0);
  m_defaultPads[0] = 1;
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    m_pDisconnectedNode = registry->AcquireNode(kDisconnectedPadEvent, 0, false);
  }
}

CZL_ZInputMng::~CZL_ZInputMng() {
  if (m_pDisconnectedNode != nullptr) {
    // The registry is fetched again, since it may be gone by the time the manager is destroyed.
    if (EventRegistry* registry = EventRegistry::GetInstance()) registry->ReleaseNode(m_pDisconnectedNode);
    m_pDisconnectedNode = nullptr;
  }
  m_bLockReady = 0;
  delete m_pMouse;
  m_pMouse = nullptr;
}

void CZL_ZInputMng::SetOwner(CZL_ZPlayer* player) {
  m_pOwner = player;
  if (m_pMouse != nullptr) m_pMouse->SetPlayer(player);
}

bool CZL_ZInputMng::ReadConnected(int slot) const {
  return m_pInput != nullptr && m_pInput->IsDeviceConnected(KIV::kInputDeviceKindPad, slot);
}

// The connection flag is updated before the map is looked up, so it changes even when -1 is
// returned; the bindings are then left as they were.
int CZL_ZInputMng::RefreshPad(int slot) {
  if (slot < 0 || slot >= kPadCount) return -1;
  SPadSlot& pad = m_pads[static_cast<size_t>(slot)];
  pad.connected = ReadConnected(slot) ? 1 : 0;
  const int map = m_pInput != nullptr ? m_pInput->FindActionMap(kMenuActionMap, slot) : -1;
  if (map < 0) return -1;
  if (pad.connected != 0) ZPlayerInputLog().Info("pad %d reads its menu map", slot);
  const SZInputName* names = GetInputNameTable();
  for (int i = 0; i < kZInputCodeCount; ++i) {
    const SZInputName& name = names[i];
    SActionEntry& entry = pad.actions[name.code];
    // Forgetting the held state means that an input down across a refresh sends no release for its
    // earlier press.
    entry.held = 0;
    entry.repeatTimer = 0.0f;
    const KIV::uint64 id = name.id.ToUInt64();
    entry.action = m_pInput->ActionExist(map, id) ? m_pInput->GetActionByHash(map, id) : nullptr;
    // A stick resting at 127 is recorded as 127 and stays silent. The -1 for a missing action lies
    // below both thresholds, so such an entry never counts as resting.
    entry.restValue = entry.action != nullptr ? static_cast<float>(entry.action->m_iValue) : -1.0f;
  }
  return 0;
}

void CZL_ZInputMng::ResetAll() {
  for (int slot = 0; slot < kPadCount; ++slot) RefreshPad(slot);
}

void CZL_ZInputMng::OnNotify(IObject*, int, int b) {
  if (b == 0) ResetAll();
}

void CZL_ZInputMng::SetEnabledOnlyDefPad(int slot) {
  if (slot < 0 || slot >= kPadCount) return;
  m_defaultPads.fill(0);
  m_defaultPads[static_cast<size_t>(slot)] = 1;
}

bool CZL_ZInputMng::IsDefaultPad(int slot) const {
  return slot >= 0 && slot < kPadCount && m_defaultPads[static_cast<size_t>(slot)] != 0;
}

// The value is not clamped: 127 gives 1.0 and 128 slightly more. It reads the action directly, so
// thresholds and the resting value play no part.
float CZL_ZInputMng::GetAxis(int slot, int code) const {
  if (slot < 0 || slot >= kPadCount || code < 0 || code >= kZInputCodeCount) return 0.0f;
  const SActionEntry& entry = m_pads[static_cast<size_t>(slot)].actions[static_cast<size_t>(code)];
  if (entry.action == nullptr) return 0.0f;
  return static_cast<float>(entry.action->m_iValue) / 127.0f;
}

bool CZL_ZInputMng::IsPadConnected(int slot) const {
  return slot >= 0 && slot < kPadCount && m_pads[static_cast<size_t>(slot)].connected != 0;
}

const CZL_ZInputMng::SPadSlot* CZL_ZInputMng::GetPadSlot(int slot) const {
  return slot >= 0 && slot < kPadCount ? &m_pads[static_cast<size_t>(slot)] : nullptr;
}

// The pointer leads into the buffer itself, which Frame compacts or refills. Use it only under the
// lock and do not keep it for a later frame.
SInputMessage* CZL_ZInputMng::GetMessage(int index) {
  return index >= 0 && index < m_iMessageCount ? &m_messages[static_cast<size_t>(index)] : nullptr;
}

const SInputMessage* CZL_ZInputMng::GetMessage(int index) const {
  return index >= 0 && index < m_iMessageCount ? &m_messages[static_cast<size_t>(index)] : nullptr;
}

// A message that finds 64 waiting is dropped. The mutex is recursive, so a thread already holding
// it may call this.
void CZL_ZInputMng::AddMessage(int slot, int code, bool repeat, bool released, KIV::int32 value) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_iMessageCount >= kMaxMessages) return;
  ZPlayerInputLog().Info("pad %d: %s%s", slot, InputCodeName(code), released ? " released" : repeat ? " repeated" : "");
  SInputMessage& message = m_messages[static_cast<size_t>(m_iMessageCount++)];
  message.pad = static_cast<KIV::uint8>(slot);
  message.code = static_cast<KIV::uint8>(code);
  message.repeat = repeat ? 1 : 0;
  message.released = released ? 1 : 0;
  message.value = value;
  message.timeLeft = g_sharedBufferLifetime;
  message.consumed = 0;
}

void CZL_ZInputMng::FramePad(int slot, float dt) {
  SPadSlot& pad = m_pads[static_cast<size_t>(slot)];
  const bool connected = ReadConnected(slot);
  // Compares with the flag of the previous step, so a pad that stays away raises the event only
  // once.
  if (pad.connected != 0 && !connected) {
    ZPlayerInputLog().Info("pad %d is disconnected", slot);
    if (m_pDisconnectedNode != nullptr) {
      KIV::int32 parameter = slot;
      m_pDisconnectedNode->Fire(nullptr, &parameter);
    }
    m_bPadChanged = 1;
  }
  pad.connected = connected ? 1 : 0;
  if (!connected) return;
  for (int code = 0; code < kZInputCodeCount; ++code) {
    SActionEntry& entry = pad.actions[static_cast<size_t>(code)];
    const KIV::int32 threshold = ThresholdOf(code);
    // Reaching the threshold is enough here, whereas a press must exceed it. If a stick rested at
    // 127 and now reads 60, this frame only stores 60; normal handling starts with the next frame.
    if (entry.restValue >= static_cast<float>(threshold)) {
      // Held since the refresh: silent until let go.
      entry.restValue = entry.action != nullptr ? static_cast<float>(entry.action->m_iValue) : -1.0f;
      continue;
    }
    const KIV::int32 value = entry.action != nullptr ? entry.action->m_iValue : 0;
    if (entry.action != nullptr && value > threshold) {
      // The timer is zero on a new press, so the message goes out at once. With frames of 0.04 s,
      // a press at 0 s repeats at 0.16 s and again at 0.24 s.
      if (entry.repeatTimer <= 0.0f) {
        AddMessage(slot, code, entry.held != 0, false, value);
        // Held must be read before it is set below: it tells the press, with its longer delay,
        // from a repeat.
        entry.repeatTimer = entry.held != 0 ? kRepeatDelay : kFirstRepeatDelay;
        entry.held = 1;
      }
      // The frame that sets the timer counts too: the next message comes at the first frame at
      // least the delay later.
      if (entry.repeatTimer > 0.0f) entry.repeatTimer -= dt;
    } else {
      // Zeroing the timer lets the next press send immediately instead of waiting out an old
      // delay.
      entry.repeatTimer = 0.0f;
      if (entry.held != 0) {
        entry.held = 0;
        AddMessage(slot, code, false, true, value);
      }
    }
  }
}

// Old messages are dealt with before the pads are polled, so this frame's messages survive for the
// readers. The lock covers only that first part; AddMessage takes it again for each message.
void CZL_ZInputMng::Frame(float dt) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (g_sharedBuffer) {
      int kept = 0;
      for (int i = 0; i < m_iMessageCount; ++i) {
        SInputMessage& message = m_messages[static_cast<size_t>(i)];
        message.timeLeft -= dt;
        if (message.consumed != 0 || message.timeLeft <= 0.0f) continue;
        // Compacts in place and keeps the order: if the second of four is consumed, the others
        // move to 0, 1 and 2. Kept never passes i, so no unread message is overwritten.
        m_messages[static_cast<size_t>(kept++)] = message;
      }
      m_iMessageCount = kept;
    } else {
      m_iMessageCount = 0;
    }
  }
  // Cleared before the pads are polled, so the flag speaks only of disconnections found in this
  // frame.
  m_bPadChanged = 0;
  for (int slot = 0; slot < kPadCount; ++slot) FramePad(slot, dt);
  if (m_pMouse != nullptr && m_pMouse->IsFrameEnabled()) m_pMouse->Frame(dt);
}
