/*
 * Keeps a list of the connected keyboard and pads and tells subscribers when a device comes or
 * goes. Update does the work: it rebuilds the current list when forced or when the engine's device
 * count differs, compares it with the list of the last announcement and publishes the difference.
 * The engine callback forces an Update on a disconnection; other changes are found when Update is
 * next called. Without an attached input manager Update does nothing.
 */
#include "app/input/InputDeviceObserver.h"

#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"

namespace {

const KIV::LogContext& InputObserverLog() {
  static const KIV::LogContext log("/GAME/INPUT/DEVICES");
  return log;
}

// The first entry of `from` equal to no entry of `in`, or null.
const InputDeviceEntry* InputObserverFirstMissing(const KIV::CGrowableArray<InputDeviceEntry>& from,
                                                  const KIV::CGrowableArray<InputDeviceEntry>& in) {
  for (const InputDeviceEntry& entry : from) {
    if (in.Find(entry) < 0) return &entry;
  }
  return nullptr;
}

}  // namespace

InputDeviceObserver::IInputDeviceEvent::~IInputDeviceEvent() = default;

InputDeviceObserver::InputDeviceObserver() : m_engineCallback(this, &InputDeviceObserver::OnEngineDeviceEvent) {
  m_currentDevices.Reserve(kListCapacity);
  m_previousDevices.Reserve(kListCapacity);
}

// The engine holds the address of m_engineCallback, a member, so it has to be unregistered before
// this object goes.
InputDeviceObserver::~InputDeviceObserver() { AttachInputManager(nullptr); }

// Attaching the same manager again returns early, which keeps the callback from being registered
// twice. The old manager is released before the pointer is replaced.
void InputDeviceObserver::AttachInputManager(KIV::CInputManager* manager) {
  if (manager == m_pInputManager) return;
  if (m_pInputManager != nullptr) m_pInputManager->UnregisterDeviceEventListener(&m_engineCallback);
  m_pInputManager = manager;
  if (manager != nullptr) manager->RegisterDeviceEventListener(&m_engineCallback);
}

void InputDeviceObserver::OnEngineDeviceEvent(int /*device*/, KIV::eEngineInputDeviceEvent event) {
  if (event == KIV::kInputDeviceDisconnected) Update(true);
}

int InputDeviceObserver::CountConnectedDevices() const {
  if (m_pInputManager == nullptr) return 0;
  int count = m_pInputManager->IsDeviceConnected(KIV::kInputDeviceKindKeyboard, 0) ? 1 : 0;
  for (int i = 0; i < m_iPadSlotCount; ++i) {
    if (m_pInputManager->IsDeviceConnected(KIV::kInputDeviceKindPad, i)) ++count;
  }
  return count;
}

bool InputDeviceObserver::HasDeviceCountChanged() const { return m_currentDevices.Count() != CountConnectedDevices(); }

// The keyboard is added first, so Update takes its name as the default active device when it is
// connected.
void InputDeviceObserver::RefreshDevices() {
  m_currentDevices.Clear();
  if (m_pInputManager == nullptr) return;
  if (m_pInputManager->IsDeviceConnected(KIV::kInputDeviceKindKeyboard, 0)) {
    m_currentDevices.PushBack(InputDeviceEntry{u"Keyboard", InputDeviceBinding::kKeyboardDevice, 0});
  }
  const KIV::int32 saved = CZL_InputDeviceSwitcher::GetInstance()->GetDevice();
  for (int i = 0; i < m_iPadSlotCount; ++i) {
    if (!m_pInputManager->IsDeviceConnected(KIV::kInputDeviceKindPad, i)) continue;
    KIV::SInputDeviceInfos infos;
    // A pad is listed under its own name only if it is the switcher's device and a wheel. The
    // wheel question goes to slot 0, where the active device's action maps are kept. If any test
    // fails, the pad is listed as "DefaultPad".
    if (i == saved && m_pInputManager->IsPadWheel(kGameActionMapName, 0) && m_pInputManager->GetDeviceInfos(i, infos)) {
      m_currentDevices.PushBack(InputDeviceEntry{infos.m_szName, i, 1});
    } else {
      m_currentDevices.PushBack(InputDeviceEntry{u"DefaultPad", i, 0});
    }
  }
}

void InputDeviceObserver::Update(bool force) {
  if (m_pInputManager == nullptr) return;
  const int oldCount = m_previousDevices.Count();
  if (force || HasDeviceCountChanged()) RefreshDevices();
  if (m_activeDevice.name.IsEmpty() && !m_currentDevices.IsEmpty()) m_activeDevice.name = m_currentDevices[0].name;

  const int count = m_currentDevices.Count();
  if (count != oldCount) {
    // If the last list was keyboard, pad 0, pad 1 and the new one is keyboard, pad 1, the count
    // falls from 3 to 2 and pad 0 is announced as disconnected.
    const bool removed = count < oldCount;
    const InputDeviceEntry* changed = removed ? InputObserverFirstMissing(m_previousDevices, m_currentDevices)
                                              : InputObserverFirstMissing(m_currentDevices, m_previousDevices);
    // A copy: subscribers may update the observer while they are told.
    const bool tell = changed != nullptr;
    const InputDeviceEntry entry = tell ? *changed : InputDeviceEntry();
    // Stored before anyone is told, so an Update called by a subscriber compares with the new list
    // and does not announce the same change again.
    m_previousDevices = m_currentDevices;
    if (tell) {
      InputObserverLog().Info("input device %d %s", static_cast<int>(entry.key), removed ? "disconnected" : "connected");
      if (removed) {
        m_publisher.Notify([&entry](IInputDeviceEvent& observer) { observer.OnDeviceDisconnected(entry); });
      } else {
        m_publisher.Notify([&entry](IInputDeviceEvent& observer) { observer.OnDeviceConnected(entry); });
      }
    }
  }
}

// The pointer refers to an element of m_currentDevices and is void after the next refresh;
// RestoreSavedDevice copies the entry at once.
const InputDeviceEntry* InputDeviceObserver::FindEntry(int key) const {
  for (const InputDeviceEntry& entry : m_currentDevices) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void InputDeviceObserver::RestoreSavedDevice() {
  KIV::int32 saved = CZL_InputDeviceSwitcher::GetInstance()->GetDevice();
  if (saved < 0) return;
  if (saved == 0) saved = InputDeviceBinding::kKeyboardDevice;
  // Forced, so that the search below sees the devices connected now. If the saved one is not among
  // them, the active device stays as it was.
  Update(true);
  if (const InputDeviceEntry* entry = FindEntry(saved)) m_activeDevice = *entry;
}

void InputDeviceObserver::Subscribe(SubscriberBase<IInputDeviceEvent>* subscription) {
  if (subscription != nullptr) subscription->Subscribe(&m_publisher);
}
