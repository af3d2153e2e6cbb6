#pragma once
// Devices, inputs and events of the engine's input manager (kiv/input/InputManager.h).
//
// Devices. A physical device is numbered by its device key: 0 to 3 are the pads of pad slots 0 to 3
// (a wheel is a pad), 4 is the keyboard. Programs name devices by kind and index when they register
// them (CEngine::RegisterInputDevice) and ask whether they are there
// (CInputManager::IsDeviceConnected): kind 1 is the keyboard (index 0), kind 4 the pads (index 0 to 3).
// The device type tells how a device's inputs are numbered: 0 keyboard, 1 pad, 2 wheel; pads and
// wheels share the pad inputs.
//
// Inputs. Every input of a device has a code and a name (FindInputData): keyboard inputs use codes
// 0 to 143, pad inputs codes 6 to 84; codes without a name are unused. The state of an input, like
// the value of an action, runs from 0 (at rest) to kInputFullValue (fully pressed). Sticks and wheel
// axes are split into half-axes, each an input of its own, so every state is non-negative.
#include "kiv/core/Types.h"

namespace KIV {

enum eEngineInputDeviceKind : int {
  kInputDeviceKindKeyboard = 1,
  kInputDeviceKindPad = 4,
};

enum eEngineInputDeviceType : int {
  kInputDeviceTypeKeyboard = 0,
  kInputDeviceTypePad = 1,
  kInputDeviceTypeWheel = 2,
};

// What the manager tells its device-event listeners, with the device key of the device concerned.
enum eEngineInputDeviceEvent : int {
  kInputDeviceConnected = 1,
  kInputDeviceDisconnected = 2,
};

// Maker of a device as the device reports it; the stand-in's own devices report "unknown" unless a
// test gives them another value. Its metadata type (InputManufacturerType) names the values.
enum eEngineInputManufacturer : int {
  kInputManufacturerUnknown = 0,
  kInputManufacturerHeadless = 1,  // the stand-in's own wheels and pads
  kInputManufacturerGeneric = 2,   // a device that reports no maker of its own
  kInputManufacturerOther = 3,
};

// The forces a device keeps (CInputManager::GetForceState), one state each.
enum eEngineInputForce : int {
  kInputForceSpring = 0,
  kInputForceDamper,
  kInputForceConstant,
  kInputForceAirborne,
  kInputForceFrontalCollision,
  kInputForceSideCollision,
  kInputForceLeds,
  kInputForceCount,
};

inline constexpr int kInputPadSlotCount = 4;
inline constexpr int kInputKeyboardDevice = 4;  // device key of the keyboard
inline constexpr int kInputDeviceCount = 5;     // device keys 0 to 4
inline constexpr int kInputCodeCount = 144;     // input codes 0 to 143
inline constexpr int32 kInputFullValue = 128;
inline constexpr int kInputPadMotorCount = 2;  // rumble motors of a pad
inline constexpr int kInputMaxMotors = 2;
// Device names, in UTF-16 units including the terminating zero.
inline constexpr int kInputDeviceNameSize = 64;

// Names the stand-in's pads report when a test gives none.
inline constexpr const char16_t* kInputDefaultPadName = u"Headless Gamepad";
inline constexpr const char16_t* kInputDefaultWheelName = u"Headless Racing Wheel";

// One input of a device type.
struct SInputData {
  int32 m_iCode;
  int32 m_iDeviceType;  // kInputDeviceTypeKeyboard or kInputDeviceTypePad (wheels use the pad inputs)
  const char* m_szName;
};

// The input of that code for a device type (0 keyboard; 1 and 2 the pad inputs), or null.
KIV_API const SInputData* FindInputData(int code, int deviceType);
// The input of that name (exact, e.g. "KEY_RETURN", "PAD_A") for a device type, or null.
KIV_API const SInputData* FindInputDataByName(const char* name, int deviceType);

// The device key of a device name as scripts and action-map files write it: "keyboard", "pad0" to
// "pad3". False for any other text.
KIV_API bool FindInputDeviceByName(const char* text, int& device);

// What a device says about itself (CInputManager::GetDeviceInfos).
struct SInputDeviceInfos {
  int32 m_iKind = 0;  // eEngineInputDeviceKind
  int32 m_iType = 0;  // eEngineInputDeviceType
  eEngineInputManufacturer m_eManufacturer = kInputManufacturerUnknown;
  uint32 m_uVendorId = 0;
  uint32 m_uProductId = 0;
  char16_t m_szName[kInputDeviceNameSize] = {};
};

// A pad plugged into a slot (CInputManager::ConnectPad).
struct SInputPadDesc {
  bool m_bWheel = false;
  // Null: kInputDefaultPadName or kInputDefaultWheelName. At most kInputDeviceNameSize - 1 units.
  const char16_t* m_szName = nullptr;
  eEngineInputManufacturer m_eManufacturer = kInputManufacturerUnknown;
  uint32 m_uVendorId = 0;
  uint32 m_uProductId = 0;
};

namespace Metadata {
class Enum;
}
// The metadata type of eEngineInputManufacturer: "Unknown", "Headless", "Generic", "Other".
KIV_API const Metadata::Enum* InputManufacturerType();

}  // namespace KIV
