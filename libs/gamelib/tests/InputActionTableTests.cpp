// The input action identifiers: the program-wide table and the code lookup in the input manager.
#include <gtest/gtest.h>

#include <string>

#include "gamelib/input/InputActionTable.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"

namespace {

// Cells lie action by action, ten modes to a row, so a cell's index is action * 10 + mode. The
// enum values and the name list must keep the same order, or an action gets the hash of another
// action's name.
TEST(InputActionTableTest, CellsHoldTheHashOfModeAndActionInRowMajorOrder) {
  struct Case {
    int action;
    int mode;
    const char* name;
  };
  const Case cases[] = {
      {INPUT_ACTION_ACCELERATE, 0, "MODE0_ACCELERATE"},
      {INPUT_ACTION_ACCELERATE, 9, "MODE9_ACCELERATE"},
      {INPUT_ACTION_FRONTBRAKE, 0, "MODE0_FRONTBRAKE"},
      {INPUT_ACTION_USE_ENERGY_DRINK, 3, "MODE3_USE_ENERGY_DRINK"},
      {INPUT_ACTION_FIXED_Z_POS, 7, "MODE7_FIXED_Z_POS"},
      {INPUT_ACTION_PLACEHOLDER_1, 2, "MODE2_PLACEHOLDER_1"},
      {INPUT_ACTION_PLACEHOLDER_15, 9, "MODE9_PLACEHOLDER_15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetTableCell(c.action, c.mode).ToUInt64(), KIV::Hash64(c.name)) << c.name;
  }
  const InputActionTable& table = GetInputActionTable();
  EXPECT_EQ(INPUT_ACTION_COUNT, 61);
  EXPECT_EQ(table.m_Cells[0].ToUInt64(), KIV::Hash64("MODE0_ACCELERATE"));
  // The last cell is 61 * 10 - 1 = 609, that is action 60 in mode 9, so the table ends exactly
  // with the last placeholder.
  EXPECT_EQ(table.m_Cells[61 * 10 - 1].ToUInt64(), KIV::Hash64("MODE9_PLACEHOLDER_15"));
  EXPECT_EQ(table.m_iTrailer, 0);
  // Comparing addresses shows that the accessor returns a reference into the shared table and not
  // a copy; action 1 in mode 0 is 1 * 10 + 0 = 10.
  EXPECT_EQ(&GetTableCell(1, 0), &table.m_Cells[10]);
}

TEST(InputActionTableTest, EveryCellIsDistinctAndNamedFromItsRow) {
  const InputActionTable& table = GetInputActionTable();
  for (int action = 0; action < INPUT_ACTION_COUNT; ++action) {
    const std::string expected = std::string("MODE4_") + InputActionTable::GetActionName(action);
    EXPECT_EQ(GetTableCell(action, 4).ToUInt64(), KIV::Hash64(expected.c_str()));
  }
  for (int i = 0; i < INPUT_ACTION_COUNT * kInputActionModeCount; ++i) {
    // Starting at i + 1 compares each pair once, 610 * 609 / 2 = 185745 pairs. The assertion stops
    // at the first clash, since two equal cells would make two actions indistinguishable by
    // identifier.
    for (int j = i + 1; j < INPUT_ACTION_COUNT * kInputActionModeCount; ++j) {
      ASSERT_FALSE(table.m_Cells[i] == table.m_Cells[j]) << i << " " << j;
    }
  }
  // The name lookup answers null just past the end and below zero, so callers must check before
  // building a string from it.
  EXPECT_EQ(InputActionTable::GetActionName(INPUT_ACTION_COUNT), nullptr);
  EXPECT_EQ(InputActionTable::GetActionName(-1), nullptr);
}

TEST(InputActionTableTest, ActionCodeIsTheActionsFirstWordOrZeroWhenUnknown) {
  KIV::CInputManager input;
  const int map = input.CreateActionMap("RideActions", 4);
  ASSERT_GT(map, 0);
  ASSERT_TRUE(input.AddAction(map, "MODE0_ACCELERATE", {"KEY_UP"}));
  ASSERT_TRUE(input.TriggerActionByName(map, KIV::Hash64("MODE0_ACCELERATE"), 4));
  input.Update(0.0f);

  const KIV::CObjectId& accelerate = GetTableCell(INPUT_ACTION_ACCELERATE, 0);
  EXPECT_EQ(GetInputActionCode(&input, map, accelerate), KIV::kInputFullValue);
  // Only the mode 0 name was added to this map; the same action in another mode hashes differently
  // and is therefore unknown here.
  EXPECT_EQ(GetInputActionCode(&input, map, GetTableCell(INPUT_ACTION_ACCELERATE, 1)), 0);
  EXPECT_EQ(GetInputActionCode(&input, map + 7, accelerate), 0);
  EXPECT_EQ(GetInputActionCode(nullptr, map, accelerate), 0);
}

}  // namespace
