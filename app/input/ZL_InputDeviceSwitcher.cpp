/*
 * Keeps the active device's two action maps in slot 0 and turns a loaded device number into a
 * usable one. Maps move only in SwapTo; Serialize changes the number alone, and the next SwapTo
 * starts from that number.
 */
#include "app/input/ZL_InputDeviceSwitcher.h"

#include "app/input/InputServices.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"

namespace {

const KIV::LogContext& InputSwitcherLog() {
  static const KIV::LogContext log("/GAME/INPUT");
  return log;
}

}  // namespace

bool InputDeviceBinding::SwapTo(KIV::int32 device) {
  if (device < 0 || device >= kDeviceCount) {
    InputSwitcherLog().Error("SwapTo: there is no input device %d", device);
    return false;
  }
  bool result = false;
  if (KIV::CInputManager* manager = GetAppInputManager()) {
    for (const char* map : {kGameActionMapName, kOrbitScriptMapName}) {
      // The earlier exchange is undone first, because swapping the same pair twice restores it.
      // Going from 1 to 3, slots 0 and 1 trade back, then 0 and 3 trade.
      manager->SwapDevice(map, 0, m_iPrevDevice);
      result = manager->SwapDevice(map, 0, device);
    }
  }
  m_iPrevDevice = device;
  return result;
}

CZL_InputDeviceSwitcher* CZL_InputDeviceSwitcher::GetInstance() {
  static CZL_InputDeviceSwitcher s_switcher;
  return &s_switcher;
}

KIV::int32 CZL_InputDeviceSwitcher::CountLeadingPads() {
  const KIV::CInputManager* manager = GetAppInputManager();
  if (manager == nullptr) return 0;
  KIV::int32 count = 0;
  while (count < KIV::kInputPadSlotCount && manager->IsDeviceConnected(KIV::kInputDeviceKindPad, count)) ++count;
  return count;
}

void CZL_InputDeviceSwitcher::Serialize(ISettingsStream& stream) {
  KIV::int32 value = m_iPrevDevice;
  stream.SerializeValue("m_iPrevDevice", value);
  if (stream.GetMode() != ISettingsStream::kModeLoad) return;
  if (value < 0) {
    // The saved device is untrusted: a negative one would address no slot.
    InputSwitcherLog().Warning("the saved input device %d is not a device: the keyboard is used", value);
    value = kKeyboardDevice;
  } else if (value != kKeyboardDevice && value >= CountLeadingPads()) {
    // With pads in slots 0, 1 and 3 the count is 2: a saved 3 becomes 4, a saved 1 stays.
    value = kKeyboardDevice;
  }
  m_iPrevDevice = value;
}
