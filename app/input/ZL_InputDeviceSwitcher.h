#pragma once
// The active input device and where its action maps live.
//
// The engine's input manager holds the action maps "GameActionMap" and "OrbitScript" once per device
// slot (0 to 3 the pads, 4 the keyboard). The game reads the active device's maps from slot 0, so the
// active device's maps are kept exchanged with slot 0: InputDeviceBinding::SwapTo puts the previous
// device's maps back into their own slot and brings the new device's maps into slot 0.
//
// CZL_InputDeviceSwitcher is the saved form of that choice ("m_iPrevDevice", 0 at start; 4 is the
// keyboard), one instance for the process. Main thread only.
#include "savesystem/stream/SettingsStream.h"
#include "savesystem/stream/Serializable.h"
#include "kiv/core/Types.h"

class InputDeviceBinding {
 public:
  static constexpr KIV::int32 kDeviceCount = 5;
  static constexpr KIV::int32 kKeyboardDevice = 4;

  // Moves both maps of the bound device out of slot 0 and those of `device` into it, then binds
  // `device`. The answer is the result of the last exchange (false without an input manager or when
  // the device has no such map). A device outside 0 to 4 is refused: nothing changes.
  bool SwapTo(KIV::int32 device);
  KIV::int32 GetDevice() const { return m_iPrevDevice; }

 protected:
  KIV::int32 m_iPrevDevice = 0;
};

class CZL_InputDeviceSwitcher : public SaveSystem::Serializable, public InputDeviceBinding {
 public:
  static CZL_InputDeviceSwitcher* GetInstance();

  // The value "m_iPrevDevice". A loaded value names the keyboard unless it is a pad slot below the
  // number of pads connected from slot 0 upwards without a gap; a negative value is refused and
  // becomes the keyboard as well.
  void Serialize(ISettingsStream& stream) override;

  // The number of pads connected from slot 0 upwards, up to the first empty slot.
  static KIV::int32 CountLeadingPads();
};
