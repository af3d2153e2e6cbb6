// The menu cheat module's table operations: ids from 14 on are not the table's.
#include <gtest/gtest.h>

#include "db/cheats/Cheats.h"
#include "kiv/core/Functor.h"
#include "modules/MenuCheatModule.h"

TEST(MenuCheatModuleTest, CheatsBelowFourteenGoIntoTheProgramsTable) {
  // GetCheatActions returns one table shared by the whole program, so whatever a test registers
  // stays there for later tests unless it is removed.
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

  // Puts id 14 into the table directly, past the module's check, so that unregistering has an
  // entry it could wrongly remove.
  GetCheatActions().AddAction(14, "OTHER", &functor, nullptr, false);
  module.UnregisterCheat(14);
  EXPECT_NE(GetCheatActions().Find(14), nullptr) << "unregistering ignores the id too";
  module.UnregisterCheat(7);
  EXPECT_EQ(GetCheatActions().Find(7), nullptr);
  // The module ignores this id, so the entry has to be taken out of the table itself.
  GetCheatActions().Remove(14);
}

#include "career/stats/ZEPHStats.h"
#include "flow/macro/MacroController.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/GameStatsModule.h"

TEST(MenuCheatModuleTest, TheMenuCheatsRegisterOnceAndActOnTheProfileAndTheStatistics) {
  CMacroController menu(nullptr);
  GameData::MyZEProfileData data;
  MyZEProfileModule profile(&data);
  ZEPHStats::StatsContainer container;
  GameStatsModule stats(nullptr, &container);
  MenuCheatModule cheats;
  // The cheats act on the profile and the statistics attached to the same controller, so all three
  // modules are added before anything is registered.
  menu.AddModule(&profile);
  menu.AddModule(&stats);
  menu.AddModule(&cheats);
  cheats.RegisterMenuCheats();
  const CheatActions::Action* first = GetCheatActions().Find(MenuCheatModule::kUnlockAll);
  ASSERT_NE(first, nullptr);
  cheats.RegisterMenuCheats();  // once only: the same entry stays
  EXPECT_EQ(GetCheatActions().Find(MenuCheatModule::kUnlockAll), first);
  ASSERT_NE(GetCheatActions().Find(MenuCheatModule::kAddExperience), nullptr);
  ASSERT_NE(GetCheatActions().Find(MenuCheatModule::kAddRacedKm), nullptr);
  EXPECT_STREQ(GetCheatActions().Find(MenuCheatModule::kAddRacedKm)->Name.c_str(), "ADD_RACED_KM");

  (*GetCheatActions().Find(MenuCheatModule::kAddExperience)->First)();
  EXPECT_EQ(profile.GetExperiencePoints(), 30000);
  (*GetCheatActions().Find(MenuCheatModule::kAddRacedKm)->First)();
  EXPECT_FLOAT_EQ(container.m_oRaceStats.m_fOverallTotalRacedKMs, 297.0f);
  // The entry is given an id before the cheat runs, so that there is a named item to unlock.
  data.Unlockables[0].Id = CObjectId("HELMET_GOLD");
  (*GetCheatActions().Find(MenuCheatModule::kUnlockAll)->First)();
  EXPECT_TRUE(data.Unlockables[0].IsUnlocked);

  // Unregistering one cheat lets the menu register them all again.
  cheats.UnregisterCheat(MenuCheatModule::kAddRacedKm);
  // Removing a single cheat already clears the registered state, though the others were not
  // unregistered. That is what lets the next call get past the once-only check.
  EXPECT_FALSE(cheats.IsRegistered());
  cheats.RegisterMenuCheats();
  EXPECT_NE(GetCheatActions().Find(MenuCheatModule::kAddRacedKm), nullptr);
  // The modules are locals declared after the controller and are destroyed before it, so they are
  // detached first.
  menu.RemoveModule(&cheats);
  menu.RemoveModule(&stats);
  menu.RemoveModule(&profile);
}

#include "modules/CareerCheatAccess.h"

// The career season's reputation as the career cheats see it.
class HeldReputation : public ICareerReputationAccess {
 public:
  KIV::int32 GetReputation() override { return value; }
  // Stores whatever it is given without a limit, so the bounds checked below come from the cheats.
  void SetReputation(KIV::int32 v) override { value = v; }
  KIV::int32 value = 0;
};

TEST(MenuCheatModuleTest, TheCareerCheatsMoveTheReputationBy3000AndNeverBelowZero) {
  MenuCheatModule cheats;
  cheats.RegisterCareerCheats();
  const CheatActions::Action* add = GetCheatActions().Find(MenuCheatModule::kAddReputation);
  const CheatActions::Action* remove = GetCheatActions().Find(MenuCheatModule::kRemoveReputation);
  ASSERT_NE(add, nullptr);
  ASSERT_NE(remove, nullptr);
  EXPECT_STREQ(add->Name.c_str(), "ADD_REP_POINTS");
  EXPECT_STREQ(remove->Name.c_str(), "REMOVE_REP_POINTS");
  (*add->First)();  // no career: nothing to change, nothing fails

  HeldReputation career;
  SetCareerReputationAccess(&career);
  struct Case {
    KIV::int32 before;
    bool adds;
    KIV::int32 after;
  };
  // The sum is held at the largest 32-bit value: 2147483000 + 3000 would be 2147486000 and becomes
  // 2147483647. Subtraction stops at zero: 2999 - 3000 would be -1 and becomes 0.
  for (const Case& c : {Case{0, true, 3000}, Case{2147483000, true, 2147483647}, Case{3000, false, 0},
                        Case{2999, false, 0}, Case{10000, false, 7000}, Case{0, false, 0}}) {
    // Each case sets its own starting value, so the order of the cases does not matter.
    career.value = c.before;
    (*(c.adds ? add : remove)->First)();
    EXPECT_EQ(career.value, c.after) << c.before << (c.adds ? " + " : " - ");
  }
  // The access is cleared while `career` still exists, so no pointer to a dead local remains.
  SetCareerReputationAccess(nullptr);
  // This takes both entries out of the shared table, so `add` and `remove` must not be used after
  // it.
  cheats.UnregisterCareerCheats();
  EXPECT_EQ(GetCheatActions().Find(MenuCheatModule::kAddReputation), nullptr);
  EXPECT_EQ(GetCheatActions().Find(MenuCheatModule::kRemoveReputation), nullptr);
}
