/*
 * Holds the fixed tables that tie input codes to names, one for the keyboard and one shared by
 * pads and wheels, and the lookups over them. A device type picks the table, and a linear search
 * by code or by name then returns a pointer to the entry or null. Bindings store these pointers
 * directly, so the entries must stay constant and in place for the whole run. A small enum
 * description for device manufacturers is kept here as well.
 */
#include <cstring>

#include "kiv/input/InputTypes.h"
#include "kiv/meta/Enum.h"

namespace KIV {

namespace {

// The two macros fill in the device type, so a row gives only its code and name and cannot carry
// the type of the other table; they are undefined again after the tables.
#define KIV_KEY(code, name) {code, kInputDeviceTypeKeyboard, name}
#define KIV_PAD(code, name) {code, kInputDeviceTypePad, name}

// Keyboard inputs, in code order. The numbering is the engine's own and is stored in saved
// bindings: codes are only ever added, never renumbered.
const SInputData g_inputKeyboardInputs[] = {
    KIV_KEY(0, "KEY_ESCAPE"),      KIV_KEY(1, "KEY_RETURN"),      KIV_KEY(2, "KEY_SPACE"),
    KIV_KEY(3, "KEY_TAB"),         KIV_KEY(4, "KEY_BACKSPACE"),   KIV_KEY(5, "KEY_UP"),
    KIV_KEY(6, "KEY_DOWN"),        KIV_KEY(7, "KEY_LEFT"),        KIV_KEY(8, "KEY_RIGHT"),
    KIV_KEY(9, "KEY_LSHIFT"),      KIV_KEY(10, "KEY_RSHIFT"),     KIV_KEY(11, "KEY_LCONTROL"),
    KIV_KEY(12, "KEY_RCONTROL"),   KIV_KEY(13, "KEY_LALT"),       KIV_KEY(14, "KEY_RALT"),
    KIV_KEY(15, "KEY_INSERT"),     KIV_KEY(16, "KEY_DELETE"),     KIV_KEY(17, "KEY_HOME"),
    KIV_KEY(18, "KEY_END"),        KIV_KEY(19, "KEY_PAGEUP"),     KIV_KEY(20, "KEY_PAGEDOWN"),
    KIV_KEY(21, "KEY_A"),          KIV_KEY(22, "KEY_B"),          KIV_KEY(23, "KEY_C"),
    KIV_KEY(24, "KEY_D"),          KIV_KEY(25, "KEY_E"),          KIV_KEY(26, "KEY_F"),
    KIV_KEY(27, "KEY_G"),          KIV_KEY(28, "KEY_H"),          KIV_KEY(29, "KEY_I"),
    KIV_KEY(30, "KEY_J"),          KIV_KEY(31, "KEY_K"),          KIV_KEY(32, "KEY_L"),
    KIV_KEY(33, "KEY_M"),          KIV_KEY(34, "KEY_N"),          KIV_KEY(35, "KEY_O"),
    KIV_KEY(36, "KEY_P"),          KIV_KEY(37, "KEY_Q"),          KIV_KEY(38, "KEY_R"),
    KIV_KEY(39, "KEY_S"),          KIV_KEY(40, "KEY_T"),          KIV_KEY(41, "KEY_U"),
    KIV_KEY(42, "KEY_V"),          KIV_KEY(43, "KEY_W"),          KIV_KEY(44, "KEY_X"),
    KIV_KEY(45, "KEY_Y"),          KIV_KEY(46, "KEY_Z"),          KIV_KEY(47, "KEY_0"),
    KIV_KEY(48, "KEY_1"),          KIV_KEY(49, "KEY_2"),          KIV_KEY(50, "KEY_3"),
    KIV_KEY(51, "KEY_4"),          KIV_KEY(52, "KEY_5"),          KIV_KEY(53, "KEY_6"),
    KIV_KEY(54, "KEY_7"),          KIV_KEY(55, "KEY_8"),          KIV_KEY(56, "KEY_9"),
    KIV_KEY(57, "KEY_F1"),         KIV_KEY(58, "KEY_F2"),         KIV_KEY(59, "KEY_F3"),
    KIV_KEY(60, "KEY_F4"),         KIV_KEY(61, "KEY_F5"),         KIV_KEY(62, "KEY_F6"),
    KIV_KEY(63, "KEY_F7"),         KIV_KEY(64, "KEY_F8"),         KIV_KEY(65, "KEY_F9"),
    KIV_KEY(66, "KEY_F10"),        KIV_KEY(67, "KEY_F11"),        KIV_KEY(68, "KEY_F12"),
    KIV_KEY(69, "KEY_NUMPAD0"),    KIV_KEY(70, "KEY_NUMPAD1"),    KIV_KEY(71, "KEY_NUMPAD2"),
    KIV_KEY(72, "KEY_NUMPAD3"),    KIV_KEY(73, "KEY_NUMPAD4"),    KIV_KEY(74, "KEY_NUMPAD5"),
    KIV_KEY(75, "KEY_NUMPAD6"),    KIV_KEY(76, "KEY_NUMPAD7"),    KIV_KEY(77, "KEY_NUMPAD8"),
    KIV_KEY(78, "KEY_NUMPAD9"),    KIV_KEY(79, "KEY_ADD"),        KIV_KEY(80, "KEY_SUBTRACT"),
    KIV_KEY(81, "KEY_MULTIPLY"),   KIV_KEY(82, "KEY_DIVIDE"),     KIV_KEY(83, "KEY_DECIMAL"),
    KIV_KEY(84, "KEY_NUMPADENTER"), KIV_KEY(85, "KEY_MINUS"),     KIV_KEY(86, "KEY_EQUALS"),
    KIV_KEY(87, "KEY_LBRACKET"),   KIV_KEY(88, "KEY_RBRACKET"),   KIV_KEY(89, "KEY_SEMICOLON"),
    KIV_KEY(90, "KEY_APOSTROPHE"), KIV_KEY(91, "KEY_GRAVE"),      KIV_KEY(92, "KEY_BACKSLASH"),
    KIV_KEY(93, "KEY_COMMA"),      KIV_KEY(94, "KEY_PERIOD"),     KIV_KEY(95, "KEY_SLASH"),
    KIV_KEY(96, "KEY_CAPSLOCK"),   KIV_KEY(97, "KEY_PAUSE"),
};

// Pad inputs (pads and wheels), in code order; codes 6 to 84 as the engine numbers them.
const SInputData g_inputPadInputs[] = {
    KIV_PAD(6, "PAD_DPAD_UP"),          KIV_PAD(7, "PAD_DPAD_DOWN"),
    KIV_PAD(8, "PAD_DPAD_LEFT"),        KIV_PAD(9, "PAD_DPAD_RIGHT"),
    KIV_PAD(10, "PAD_START"),           KIV_PAD(11, "PAD_BACK"),
    KIV_PAD(12, "PAD_LEFT_THUMB"),      KIV_PAD(13, "PAD_RIGHT_THUMB"),
    KIV_PAD(14, "PAD_LEFT_SHOULDER"),   KIV_PAD(15, "PAD_RIGHT_SHOULDER"),
    KIV_PAD(16, "PAD_A"),               KIV_PAD(17, "PAD_B"),
    KIV_PAD(18, "PAD_X"),               KIV_PAD(19, "PAD_Y"),
    KIV_PAD(20, "PAD_LEFT_TRIGGER"),    KIV_PAD(21, "PAD_RIGHT_TRIGGER"),
    KIV_PAD(22, "PAD_LEFT_STICK_UP"),   KIV_PAD(23, "PAD_LEFT_STICK_DOWN"),
    KIV_PAD(24, "PAD_LEFT_STICK_LEFT"), KIV_PAD(25, "PAD_LEFT_STICK_RIGHT"),
    KIV_PAD(26, "PAD_RIGHT_STICK_UP"),  KIV_PAD(27, "PAD_RIGHT_STICK_DOWN"),
    KIV_PAD(28, "PAD_RIGHT_STICK_LEFT"), KIV_PAD(29, "PAD_RIGHT_STICK_RIGHT"),
    KIV_PAD(30, "WHEEL_STEER_LEFT"),    KIV_PAD(31, "WHEEL_STEER_RIGHT"),
    KIV_PAD(32, "WHEEL_THROTTLE"),      KIV_PAD(33, "WHEEL_BRAKE"),
    KIV_PAD(34, "WHEEL_CLUTCH"),        KIV_PAD(35, "WHEEL_SHIFT_UP"),
    KIV_PAD(36, "WHEEL_SHIFT_DOWN"),    KIV_PAD(37, "WHEEL_BUTTON_1"),
    KIV_PAD(38, "WHEEL_BUTTON_2"),      KIV_PAD(39, "WHEEL_BUTTON_3"),
    KIV_PAD(40, "WHEEL_BUTTON_4"),      KIV_PAD(41, "WHEEL_BUTTON_5"),
    KIV_PAD(42, "WHEEL_BUTTON_6"),      KIV_PAD(43, "WHEEL_BUTTON_7"),
    KIV_PAD(44, "WHEEL_BUTTON_8"),
};

#undef KIV_KEY
#undef KIV_PAD

// A table with its length, so that both lookups run the same loop whatever the device type.
struct InputDataTable {
  const SInputData* entries;
  int count;
};

// Pads and wheels get the same table, so a binding made for a pad type is also found when the
// device in the slot is a wheel. An unknown type gives a count of 0, which makes the lookups
// return null without reading entries.
InputDataTable InputDataTableOf(int deviceType) {
  switch (deviceType) {
    case kInputDeviceTypeKeyboard:
      return {g_inputKeyboardInputs, static_cast<int>(sizeof(g_inputKeyboardInputs) / sizeof(SInputData))};
    case kInputDeviceTypePad:
    case kInputDeviceTypeWheel:
      return {g_inputPadInputs, static_cast<int>(sizeof(g_inputPadInputs) / sizeof(SInputData))};
    default:
      return {nullptr, 0};
  }
}

}  // namespace

// The type is needed because the two tables use the same numbers: code 16 is KEY_DELETE for a
// keyboard and PAD_A for a pad. Codes outside the table give null, such as 3 for a pad, whose
// codes begin at 6. Each entry exists once, so callers may compare the returned pointers to tell
// whether two inputs are the same.
const SInputData* FindInputData(int code, int deviceType) {
  const InputDataTable table = InputDataTableOf(deviceType);
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].m_iCode == code) return &table.entries[i];
  }
  return nullptr;
}

// The comparison is exact, upper and lower case included: "key_space" finds nothing. A name of the
// other table gives null too, which lets ApplyDeviceScript ask both types and tell a foreign input
// from a misspelt one.
const SInputData* FindInputDataByName(const char* name, int deviceType) {
  if (name == nullptr) return nullptr;
  const InputDataTable table = InputDataTableOf(deviceType);
  for (int i = 0; i < table.count; ++i) {
    if (std::strcmp(table.entries[i].m_szName, name) == 0) return &table.entries[i];
  }
  return nullptr;
}

namespace {
const Metadata::XmlEnumItem g_inputManufacturerItems[] = {
    {"Unknown", kInputManufacturerUnknown},
    {"Headless", kInputManufacturerHeadless},
    {"Generic", kInputManufacturerGeneric},
    {"Other", kInputManufacturerOther},
};
}  // namespace

// The description is built on the first call and kept in a function-local static, so it does not
// depend on the order in which other files' globals are set up. The same pointer is returned each
// time and is not the caller's to delete. The item count is taken from the array, so a new row
// needs no second change.
const Metadata::Enum* InputManufacturerType() {
  static const Metadata::Enum s_type("KIV::eEngineInputManufacturer", g_inputManufacturerItems,
                                     static_cast<int>(sizeof(g_inputManufacturerItems) / sizeof(g_inputManufacturerItems[0])));
  return &s_type;
}

}  // namespace KIV
