/*
 * Translates between input codes and their names through two constant tables. The full table is
 * stored in code order, so a code finds its name by plain indexing, while a name is found by a
 * linear, case-sensitive scan. A second, smaller table serves the names a widget descriptor may
 * use and gives the same codes. CZL_ZInputMng walks the full table to bind each code to an engine
 * action. Nothing here changes at run time, so lookups need no lock.
 */
#include "movieplayer/input/ZL_ZInputCodes.h"

#include <cstring>

namespace {

// Built before the program starts: the identifiers are constant expressions.
constexpr SZInputName kInputNames[kZInputCodeCount] = {
    {"ZL_POV_UP", ZL_POV_UP, KIV::CObjectId("ZL_POV_UP")},
    {"ZL_POV_DOWN", ZL_POV_DOWN, KIV::CObjectId("ZL_POV_DOWN")},
    {"ZL_POV_LEFT", ZL_POV_LEFT, KIV::CObjectId("ZL_POV_LEFT")},
    {"ZL_POV_RIGHT", ZL_POV_RIGHT, KIV::CObjectId("ZL_POV_RIGHT")},
    {"ZL_POV_X", ZL_POV_X, KIV::CObjectId("ZL_POV_X")},
    {"ZL_POV_Y", ZL_POV_Y, KIV::CObjectId("ZL_POV_Y")},
    {"ZL_JOY1_UP", ZL_JOY1_UP, KIV::CObjectId("ZL_JOY1_UP")},
    {"ZL_JOY1_DOWN", ZL_JOY1_DOWN, KIV::CObjectId("ZL_JOY1_DOWN")},
    {"ZL_JOY1_LEFT", ZL_JOY1_LEFT, KIV::CObjectId("ZL_JOY1_LEFT")},
    {"ZL_JOY1_RIGHT", ZL_JOY1_RIGHT, KIV::CObjectId("ZL_JOY1_RIGHT")},
    {"ZL_JOY1_X", ZL_JOY1_X, KIV::CObjectId("ZL_JOY1_X")},
    {"ZL_JOY1_Y", ZL_JOY1_Y, KIV::CObjectId("ZL_JOY1_Y")},
    {"ZL_JOY2_UP", ZL_JOY2_UP, KIV::CObjectId("ZL_JOY2_UP")},
    {"ZL_JOY2_DOWN", ZL_JOY2_DOWN, KIV::CObjectId("ZL_JOY2_DOWN")},
    {"ZL_JOY2_LEFT", ZL_JOY2_LEFT, KIV::CObjectId("ZL_JOY2_LEFT")},
    {"ZL_JOY2_RIGHT", ZL_JOY2_RIGHT, KIV::CObjectId("ZL_JOY2_RIGHT")},
    {"ZL_JOY2_X", ZL_JOY2_X, KIV::CObjectId("ZL_JOY2_X")},
    {"ZL_JOY2_Y", ZL_JOY2_Y, KIV::CObjectId("ZL_JOY2_Y")},
    {"ZL_L1_TRIGGER", ZL_L1_TRIGGER, KIV::CObjectId("ZL_L1_TRIGGER")},
    {"ZL_L2_TRIGGER", ZL_L2_TRIGGER, KIV::CObjectId("ZL_L2_TRIGGER")},
    {"ZL_R1_TRIGGER", ZL_R1_TRIGGER, KIV::CObjectId("ZL_R1_TRIGGER")},
    {"ZL_R2_TRIGGER", ZL_R2_TRIGGER, KIV::CObjectId("ZL_R2_TRIGGER")},
    {"ZL_BUTTON_OK", ZL_BUTTON_OK, KIV::CObjectId("ZL_BUTTON_OK")},
    {"ZL_BUTTON_CANCEL", ZL_BUTTON_CANCEL, KIV::CObjectId("ZL_BUTTON_CANCEL")},
    {"ZL_BUTTON_START", ZL_BUTTON_START, KIV::CObjectId("ZL_BUTTON_START")},
    {"ZL_BUTTON_BACK", ZL_BUTTON_BACK, KIV::CObjectId("ZL_BUTTON_BACK")},
    {"ZL_BUTTON_SELECT", ZL_BUTTON_SELECT, KIV::CObjectId("ZL_BUTTON_SELECT")},
    {"ZL_BUTTON1", ZL_BUTTON1, KIV::CObjectId("ZL_BUTTON1")},
    {"ZL_BUTTON2", ZL_BUTTON2, KIV::CObjectId("ZL_BUTTON2")},
    {"ZL_BUTTON3", ZL_BUTTON3, KIV::CObjectId("ZL_BUTTON3")},
    {"ZL_BUTTON4", ZL_BUTTON4, KIV::CObjectId("ZL_BUTTON4")},
    {"ZL_BUTTON5", ZL_BUTTON5, KIV::CObjectId("ZL_BUTTON5")},
    {"ZL_BUTTON6", ZL_BUTTON6, KIV::CObjectId("ZL_BUTTON6")},
    {"ZL_BUTTON7", ZL_BUTTON7, KIV::CObjectId("ZL_BUTTON7")},
    {"ZL_BUTTON8", ZL_BUTTON8, KIV::CObjectId("ZL_BUTTON8")},
    {"ZL_BUTTON9", ZL_BUTTON9, KIV::CObjectId("ZL_BUTTON9")},
    {"ZL_JOY1_PRESS", ZL_JOY1_PRESS, KIV::CObjectId("ZL_JOY1_PRESS")},
    {"ZL_JOY2_PRESS", ZL_JOY2_PRESS, KIV::CObjectId("ZL_JOY2_PRESS")},
};

// The names widget descriptors may give a pad button.
constexpr struct {
  // PadButtonFromName compares this text whole. The order of these rows is free, because each
  // carries its own code; kInputNames must instead stay in enum order, since it is indexed by
  // code.
  const char* name;
  // The same number the full table gives that name, for example 22 for ZL_BUTTON_OK in both.
  int code;
} kPadButtonNames[] = {
    {"ZL_BUTTON_OK", ZL_BUTTON_OK},       {"ZL_BUTTON_CANCEL", ZL_BUTTON_CANCEL}, {"ZL_BUTTON_BACK", ZL_BUTTON_BACK},
    {"ZL_BUTTON1", ZL_BUTTON1},           {"ZL_BUTTON2", ZL_BUTTON2},             {"ZL_BUTTON3", ZL_BUTTON3},
    {"ZL_BUTTON4", ZL_BUTTON4},           {"ZL_BUTTON5", ZL_BUTTON5},             {"ZL_BUTTON6", ZL_BUTTON6},
    {"ZL_BUTTON7", ZL_BUTTON7},           {"ZL_BUTTON8", ZL_BUTTON8},             {"ZL_BUTTON9", ZL_BUTTON9},
    {"ZL_BUTTON_SELECT", ZL_BUTTON_SELECT}, {"ZL_BUTTON_START", ZL_BUTTON_START}, {"ZL_POV_LEFT", ZL_POV_LEFT},
    {"ZL_JOY1_LEFT", ZL_JOY1_LEFT},       {"ZL_POV_RIGHT", ZL_POV_RIGHT},         {"ZL_JOY1_RIGHT", ZL_JOY1_RIGHT},
    {"ZL_POV_UP", ZL_POV_UP},             {"ZL_JOY1_UP", ZL_JOY1_UP},             {"ZL_POV_DOWN", ZL_POV_DOWN},
    {"ZL_JOY1_DOWN", ZL_JOY1_DOWN},       {"ZL_JOY2_UP", ZL_JOY2_UP},             {"ZL_JOY2_RIGHT", ZL_JOY2_RIGHT},
    {"ZL_JOY2_LEFT", ZL_JOY2_LEFT},       {"ZL_JOY2_DOWN", ZL_JOY2_DOWN},
};

}  // namespace

// The table has no end marker: callers stop at kZInputCodeCount. It has static storage, so the
// pointer stays valid and must not be freed.
const SZInputName* GetInputNameTable() { return kInputNames; }

// Both ends are checked before indexing: 22 gives "ZL_BUTTON_OK", while -1 and 38 give "". The
// result is never null, so it can go straight to a "%s" in a log call.
const char* InputCodeName(int code) {
  return code >= 0 && code < kZInputCodeCount ? kInputNames[code].name : "";
}

// Null is turned away first because strcmp needs two real strings. Codes start at 0, so -1 cannot
// be mistaken for one; test the result for below zero, not for zero, which is ZL_POV_UP.
int InputCodeFromName(const char* name) {
  if (name == nullptr) return -1;
  for (const SZInputName& entry : kInputNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.code;
  }
  return -1;
}

// Narrower than InputCodeFromName: "ZL_JOY1_PRESS" is 36 there but -1 here, as kPadButtonNames
// leaves it out. A new descriptor name needs a row in that table as well as in the enum and
// kInputNames.
int PadButtonFromName(const char* name) {
  if (name == nullptr) return -1;
  for (const auto& entry : kPadButtonNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.code;
  }
  return -1;
}
