/*
 * Builds, once at start-up, a table of ids hashed from names such as "MODE1_STEER", one per action
 * and mode. GetTableCell picks an id from it, and GetInputActionCode takes such an id to the input
 * manager to read the action's current value.
 */
#include "gamelib/input/InputActionTable.h"

#include <cstdio>

#include "kiv/input/InputManager.h"

namespace {

// Position is the action's number, so the order must match the INPUT_ACTION enumeration; a missing
// entry would be null and reach the constructor's "%s".
const char* const kInputActionNames[INPUT_ACTION_COUNT] = {
    "ACCELERATE",     "FRONTBRAKE",     "REVERSE",        "STEER",          "LEFT",
    "RIGHT",          "SHIFTUP",        "SHIFTDOWN",      "REARBRAKE",      "DRIVER_UP",
    "DRIVER_DOWN",    "DRIVER_LEFT",    "DRIVER_RIGHT",   "GESTURE",        "CAMERA_LEFT",
    "CAMERA_RIGHT",   "CAMERA_BACK",    "CAMERA_CYCLE",   "ONLINE_TALK",    "GOTO_PAUSE",
    "SIDE_VIEW",      "SIDE_VIEW_R",    "SIDE_VIEW_L",    "SIDE_VIEW_U",    "SIDE_VIEW_D",
    "RESPAWN",        "EXTRA1",         "EXTRA2",         "EXTRA3",         "USE_ENERGY_DRINK",
    "SCRUB",          "TRICK_START",    "TRICK_1",        "TRICK_2",        "TRICK_3",
    "TRICK_4",        "REWIND",         "SHOW_GHOST",     "SHOW_SPLINE",    "SHOW_DAMAGES",
    "FIXED_X_NEG",    "FIXED_X_POS",    "FIXED_Y_NEG",    "FIXED_Y_POS",    "FIXED_Z_NEG",
    "FIXED_Z_POS",    "PLACEHOLDER_1",  "PLACEHOLDER_2",  "PLACEHOLDER_3",  "PLACEHOLDER_4",
    "PLACEHOLDER_5",  "PLACEHOLDER_6",  "PLACEHOLDER_7",  "PLACEHOLDER_8",  "PLACEHOLDER_9",
    "PLACEHOLDER_10", "PLACEHOLDER_11", "PLACEHOLDER_12", "PLACEHOLDER_13", "PLACEHOLDER_14",
    "PLACEHOLDER_15",
};

}  // namespace

InputActionTable::InputActionTable() {
  char name[64];
  for (int mode = 0; mode < kInputActionModeCount; ++mode) {
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action) {
      std::snprintf(name, sizeof(name), "MODE%i_%s", mode, kInputActionNames[action]);
      // The modes of one action lie side by side: action 3 in mode 1 goes to 3 *
      // kInputActionModeCount + 1. GetTableCell repeats this formula, so change both together.
      m_Cells[action * kInputActionModeCount + mode] = KIV::CObjectId(name);
    }
  }
  m_iTrailer = 0;
}

const char* InputActionTable::GetActionName(int action) {
  return action >= 0 && action < INPUT_ACTION_COUNT ? kInputActionNames[action] : nullptr;
}

// Built before the program's entry: readers at start-up find it filled.
static const InputActionTable g_InputActionTable;

const InputActionTable& GetInputActionTable() { return g_InputActionTable; }

// Does no range check, unlike GetActionName; both indices must be valid.
const KIV::CObjectId& GetTableCell(int action, int mode) {
  return g_InputActionTable.m_Cells[action * kInputActionModeCount + mode];
}

// A result of 0 is ambiguous: no manager, no such action in the map, or a stored value of 0.
KIV::int32 GetInputActionCode(const KIV::CInputManager* input, int actionMap, const KIV::CObjectId& actionId) {
  if (input == nullptr) return 0;
  const KIV::SInputAction* action = input->GetActionByHash(actionMap, actionId.ToUInt64());
  return action != nullptr ? action->m_iValue : 0;
}
