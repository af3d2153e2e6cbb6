#pragma once
// The movies' input codes (0 to 37), their names and the buffered input message.
//
// Each code has a name whose identifier (KIV::Hash64 of the name) is the engine action looked up in
// a pad's "FLINX_MENU_SCRIPT" action map. Codes 0 to 17 are directions and axes, 18 to 37 triggers,
// buttons and stick presses.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

enum EZL_ZInputCode : KIV::uint8 {
  ZL_POV_UP = 0,
  ZL_POV_DOWN,
  ZL_POV_LEFT,
  ZL_POV_RIGHT,
  ZL_POV_X,
  ZL_POV_Y,
  ZL_JOY1_UP,
  ZL_JOY1_DOWN,
  ZL_JOY1_LEFT,
  ZL_JOY1_RIGHT,
  ZL_JOY1_X,
  ZL_JOY1_Y,
  ZL_JOY2_UP,
  ZL_JOY2_DOWN,
  ZL_JOY2_LEFT,
  ZL_JOY2_RIGHT,
  ZL_JOY2_X,
  ZL_JOY2_Y,
  ZL_L1_TRIGGER,
  ZL_L2_TRIGGER,
  ZL_R1_TRIGGER,
  ZL_R2_TRIGGER,
  ZL_BUTTON_OK,
  ZL_BUTTON_CANCEL,
  ZL_BUTTON_START,
  ZL_BUTTON_BACK,
  ZL_BUTTON_SELECT,
  ZL_BUTTON1,
  ZL_BUTTON2,
  ZL_BUTTON3,
  ZL_BUTTON4,
  ZL_BUTTON5,
  ZL_BUTTON6,
  ZL_BUTTON7,
  ZL_BUTTON8,
  ZL_BUTTON9,
  ZL_JOY1_PRESS,
  ZL_JOY2_PRESS,
};

inline constexpr int kZInputCodeCount = 38;
// Codes below this are directions and axes (pressed above 120), the others buttons (above 16).
inline constexpr int kZInputFirstButtonCode = ZL_L1_TRIGGER;

// One entry of the input name table, in code order.
struct SZInputName {
  const char* name;
  KIV::uint8 code;
  KIV::CObjectId id;
};
// The table's 38 entries, index = code.
const SZInputName* GetInputNameTable();

// The name of a code, "" for a code outside the table.
const char* InputCodeName(int code);
// The code of a name (the engine action table's names), -1 for a name not in the table.
int InputCodeFromName(const char* name);
// The code of a button or direction name as widget descriptors write them (exact case): the OK,
// cancel, back, start, select and numbered buttons, the pad's and the sticks' four directions;
// -1 for anything else (axes, triggers and stick presses have no name here).
int PadButtonFromName(const char* name);

// One buffered input event of a frame.
struct SInputMessage {
  KIV::uint8 pad = 0;       // pad slot 0 to 6
  KIV::uint8 code = 0;      // EZL_ZInputCode
  KIV::uint8 repeat = 0;    // 1: an auto-repeat of a held input
  KIV::uint8 released = 0;  // 1: the input was let go
  KIV::int32 value = 0;     // the engine action's value when the message was made (0 to 128)
  float timeLeft = 0.0f;    // seconds the message may stay in a shared buffer
  KIV::uint8 consumed = 0;  // set by the first reader
};
