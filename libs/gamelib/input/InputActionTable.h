#pragma once
// The identifiers of the game's input actions, one per action and control mode.
//
// The engine's input manager knows actions by the 64-bit hash of their names; the game's action
// names are "MODE<m>_<action>" for the control modes 0 to 9. The program-wide table is built once,
// before the program's entry runs, and is read by the option pages, the game modules, the online
// flow and the race elements that show input prompts.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV {
class CInputManager;
}

// Rows of the table, in table order.
enum EInputAction : int {
  INPUT_ACTION_ACCELERATE = 0,
  INPUT_ACTION_FRONTBRAKE,
  INPUT_ACTION_REVERSE,
  INPUT_ACTION_STEER,
  INPUT_ACTION_LEFT,
  INPUT_ACTION_RIGHT,
  INPUT_ACTION_SHIFTUP,
  INPUT_ACTION_SHIFTDOWN,
  INPUT_ACTION_REARBRAKE,
  INPUT_ACTION_DRIVER_UP,
  INPUT_ACTION_DRIVER_DOWN,
  INPUT_ACTION_DRIVER_LEFT,
  INPUT_ACTION_DRIVER_RIGHT,
  INPUT_ACTION_GESTURE,
  INPUT_ACTION_CAMERA_LEFT,
  INPUT_ACTION_CAMERA_RIGHT,
  INPUT_ACTION_CAMERA_BACK,
  INPUT_ACTION_CAMERA_CYCLE,
  INPUT_ACTION_ONLINE_TALK,
  INPUT_ACTION_GOTO_PAUSE,
  INPUT_ACTION_SIDE_VIEW,
  INPUT_ACTION_SIDE_VIEW_R,
  INPUT_ACTION_SIDE_VIEW_L,
  INPUT_ACTION_SIDE_VIEW_U,
  INPUT_ACTION_SIDE_VIEW_D,
  INPUT_ACTION_RESPAWN,
  INPUT_ACTION_EXTRA1,
  INPUT_ACTION_EXTRA2,
  INPUT_ACTION_EXTRA3,
  INPUT_ACTION_USE_ENERGY_DRINK,
  INPUT_ACTION_SCRUB,
  INPUT_ACTION_TRICK_START,
  INPUT_ACTION_TRICK_1,
  INPUT_ACTION_TRICK_2,
  INPUT_ACTION_TRICK_3,
  INPUT_ACTION_TRICK_4,
  INPUT_ACTION_REWIND,
  INPUT_ACTION_SHOW_GHOST,
  INPUT_ACTION_SHOW_SPLINE,
  INPUT_ACTION_SHOW_DAMAGES,
  INPUT_ACTION_FIXED_X_NEG,
  INPUT_ACTION_FIXED_X_POS,
  INPUT_ACTION_FIXED_Y_NEG,
  INPUT_ACTION_FIXED_Y_POS,
  INPUT_ACTION_FIXED_Z_NEG,
  INPUT_ACTION_FIXED_Z_POS,
  INPUT_ACTION_PLACEHOLDER_1,
  INPUT_ACTION_PLACEHOLDER_15 = INPUT_ACTION_PLACEHOLDER_1 + 14,
  INPUT_ACTION_COUNT
};

inline constexpr int kInputActionModeCount = 10;

// The table: row-major, action x mode, then one integer (0).
struct InputActionTable {
  InputActionTable();

  KIV::CObjectId m_Cells[INPUT_ACTION_COUNT * kInputActionModeCount];
  KIV::int32 m_iTrailer = 0;

  // The action's name without its mode prefix ("ACCELERATE"); null outside the rows.
  static const char* GetActionName(int action);
};

// The program-wide table.
const InputActionTable& GetInputActionTable();

// The identifier of "MODE<mode>_<action>". Callers pass an action below INPUT_ACTION_COUNT and a
// mode below kInputActionModeCount; nothing is checked.
const KIV::CObjectId& GetTableCell(int action, int mode);

// The code of the action with that identifier in the action map (a handle of the input manager):
// its first 32-bit word, 0 when the manager or the action is missing.
KIV::int32 GetInputActionCode(const KIV::CInputManager* input, int actionMap, const KIV::CObjectId& actionId);
