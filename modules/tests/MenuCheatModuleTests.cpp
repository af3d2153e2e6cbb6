// The menu cheat module's table operations: ids from 14 on are not the table's.
#include <gtest/gtest.h>

#include "db/cheats/Cheats.h"
#include "kiv/core/Functor.h"
#include "modules/MenuCheatModule.h"

TEST(MenuCheatModuleTest, CheatsBelowFourteenGoIntoTheProgramsTable) {
  IMenuCheatModule module;
  KIV::GFunctor functor;
  module.RegisterCheat(7, "UNLOCK_ALL", &functor);
  module.RegisterCheat(14, "NOT_A_CHEAT", &functor);
  const CheatActions::Action* unlock = GetCheatActions().Find(7);
  ASSERT_NE(unlock, nullptr);
  EXPECT_STREQ(unlock->Name.c_str(), "UNLOCK_ALL");
  EXPECT_EQ(unlock->First, &functor);
  EXPECT_EQ(unlock->Second, nullptr);
  EXPECT_FALSE(unlock->Toggle);
  EXPECT_EQ(GetCheatActions().Find(14), nullptr);

  GetCheatActions().AddAction(14, "OTHER", &functor, nullptr, false);
  module.UnregisterCheat(14);
  EXPECT_NE(GetCheatActions().Find(14), nullptr) << "unregistering ignores the id too";
  module.UnregisterCheat(7);
  EXPECT_EQ(GetCheatActions().Find(7), nullptr);
  GetCheatActions().Remove(14);
}
