// The level-up recap over the sample database (its experience rules, levels and unlockable items),
// the shipped page view and the real profile module, whose award and unlocks the page shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/profile/MyZEProfileModule.h"
#include "screens/frontend/LevelUpController.h"
#include "screens/tests/PageTestSupport.h"
#include "screens/tests/ShippedPageViews.h"

namespace {

using pagetest::ValueAt;
using TextLib::TextEntry;

// The text of a parameter of the entry; "" when it has none of that name.
std::u16string ParamText(const TextEntry& entry, const char16_t* name) {
  for (const TextEntry::Param& param : entry.GetParams()) {
    if (std::u16string(param.name.c_str()) == name) return std::u16string(param.value.text.c_str());
  }
  return std::u16string();
}

class LevelUpPageTest : public gdtest::SampleDbTest {
 protected:
  void EditDatabase() override {
    // A championship rule for its line (the unlockable types are the shipped ones).
    InsertBeforeClose("MyZE/DB_XPConditionActions.xml", "</XPConditionActions>",
                      R"(<Set Key="XP_CHAMP_PLACE"><Item><Action Modifier="Add" Value="5"/></Item><Properties>)"
                      R"(<Property Key="RecapText" Value="XP_CHAMP_PLACE_RECAP"/><Property Key="RecapId" Value="CHAMPIONSHIP_POSITION"/>)"
                      R"(<Property Key="RecapQuery" Value="MyZE/XPStats/ChampionshipPosition"/></Properties></Set>)");
    InsertBeforeClose("MyZE/DB_XPConditionActionContexts.xml", "</XPConditionActionContexts>",
                      R"(<Context Key="CTX_CHAMP_TEST"><ConditionAction Key="XP_RACE_FINISHED"/><ConditionAction Key="XP_CHAMP_PLACE"/></Context>)");
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    ASSERT_TRUE(views.Load());
    NewProfile();
    view = views.Add("LevelUpDV");
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    page.reset();
    macro.RemoveModule(profile.get());
    KIV::MetadataRegistry::RemoveEntry("MyZE");
    profile.reset();
    data.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // A player's profile of his own, as a new one starts.
  void NewProfile() {
    page.reset();
    if (profile != nullptr) macro.RemoveModule(profile.get());
    data = std::make_unique<GameData::MyZEProfileData>();
    profile = std::make_unique<MyZEProfileModule>(data.get());
    // The recap's queries read the profile's statistics where the game publishes them.
    KIV::MetadataRegistry::AddEntry("MyZE", data.get(), GameData::MyZEProfileData::GetMetadata());
    macro.AddModule(profile.get());
  }
  // The player had `before` points (and what they unlocked was shown), then the race's award and
  // the unlock check that follows it at the race's end.
  void Award(int before, const char* context = "Official_QuickRace") {
    data->AddExperiencePoints(before);
    profile->UpdateUnlockables();
    profile->MarkUnlockedNotified();
    profile->AwardExperience(CObjectId(context));
    profile->UpdateUnlockables();
  }
  LevelUpController& Enter() {
    page = pagetest::MakePage("LevelUpController", &macro, &sink);
    EXPECT_NE(page, nullptr);
    page->OnEnter();
    return static_cast<LevelUpController&>(*page);
  }
  void SetStep(int step) { view->SetValueAt<int>("CurrentLevelStep", &step); }

  pagetest::ShippedDataViews views;
  std::unique_ptr<GameData::MyZEProfileData> data;
  std::unique_ptr<MyZEProfileModule> profile;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(LevelUpPageTest, TheBarHasAStepForEveryLevelFromTheOldExperiencesToTheNew) {
  struct Case {
    int before;
    std::vector<unsigned> levels;  // the steps' levels
    std::vector<std::pair<unsigned, unsigned>> thresholds;  // previous and next of each
  };
  // The race's rule earns 10 points; the levels start at 0, 1000, 3000, 6000 and 10000.
  for (const Case& c : {Case{0, {1}, {{0, 1000}}}, Case{995, {1, 2}, {{0, 1000}, {1000, 3000}}},
                        Case{5995, {3, 4}, {{3000, 6000}, {6000, 10000}}}}) {
    NewProfile();
    Award(c.before);
    auto& recap = Enter();
    const std::string at = "from " + std::to_string(c.before);
    EXPECT_EQ(ValueAt<unsigned>(view, "TotalXP"), static_cast<unsigned>(c.before + 10)) << at;
    EXPECT_EQ(ValueAt<unsigned>(view, "TotalPoints"), 10u) << at;
    EXPECT_EQ(ValueAt<unsigned>(view, "CurrentLevel"), c.levels.back()) << at;
    EXPECT_EQ(ValueAt<unsigned>(view, "CurrentXP"), static_cast<unsigned>(c.before)) << "the bar starts where it was";
    EXPECT_EQ(ValueAt<int>(view, "CurrentLevelStep"), 0) << at;
    ASSERT_EQ(pagetest::RowsOf(view, "LevelSteps"), c.levels.size()) << at;
    EXPECT_EQ(recap.GetStepCount(), c.levels.size()) << at;
    for (size_t k = 0; k < c.levels.size(); ++k) {
      const std::string row = "LevelSteps/" + std::to_string(k) + "/";
      EXPECT_EQ(ValueAt<unsigned>(view, (row + "Level").c_str()), c.levels[k]) << at;
      EXPECT_EQ(ValueAt<unsigned>(view, (row + "PreviousXPLevel").c_str()), c.thresholds[k].first) << at;
      EXPECT_EQ(ValueAt<unsigned>(view, (row + "NextXPLevel").c_str()), c.thresholds[k].second) << at;
    }
  }
}

TEST_F(LevelUpPageTest, TheRaceLineNamesThePlaceAndTheUnusedLinesAreOff) {
  data->GetXPStats().Position = 1;
  Award(0);
  Enter();
  EXPECT_TRUE(ValueAt<bool>(view, "XPPointList/0/IsEnabled"));
  EXPECT_EQ(ValueAt<TextEntry>(view, "XPPointList/0/Text").GetKey(), CObjectId("XP_RACE_FINISHED_RECAP"));
  EXPECT_EQ(ValueAt<unsigned>(view, "XPPointList/0/Points"), 10u);
  const TextEntry place = ValueAt<TextEntry>(view, "XPPointList/0/Param");
  EXPECT_EQ(place.GetKey(), CObjectId("NUMBER_SUFFIX"));
  EXPECT_EQ(ParamText(place, u"pos"), u"1");
  for (const char* line : {"XPPointList/1/IsEnabled", "XPPointList/2/IsEnabled", "XPPointList/3/IsEnabled"}) {
    EXPECT_FALSE(ValueAt<bool>(view, line)) << line;
  }

  // Not placed: an empty text, not "0th".
  page.reset();
  data->GetXPStats().Position = 0;
  Enter();
  EXPECT_EQ(ValueAt<TextEntry>(view, "XPPointList/0/Param").GetKey(), CObjectId("EMPTY_STRING"));
}

TEST_F(LevelUpPageTest, TheChampionshipPlaceIsShownOnlyOnceTheChampionshipHasEnded) {
  data->GetXPStats().ChampionshipPosition = 2;
  Award(0, "CTX_CHAMP_TEST");
  for (const bool ended : {false, true}) {
    data->GetXPStats().IsChampionshipEnded = ended;
    Enter();
    EXPECT_TRUE(ValueAt<bool>(view, "XPPointList/0/IsEnabled"));
    EXPECT_EQ(ValueAt<bool>(view, "XPPointList/1/IsEnabled"), ended);
    // The second rule adds its 5 to what the first one earned.
    EXPECT_EQ(ValueAt<unsigned>(view, "XPPointList/1/Points"), 15u);
    const TextEntry place = ValueAt<TextEntry>(view, "XPPointList/1/Param");
    EXPECT_EQ(ParamText(place, u"pos"), ended ? u"2" : u"") << ended;
    page.reset();
  }
}

TEST_F(LevelUpPageTest, EachStepShowsTheItemsItsLevelUnlockedAndLeavingMarksThemShown) {
  // Level 3 (its team shown after an earlier race) to level 4, which unlocks a rider.
  Award(5995);
  auto& recap = Enter();
  ASSERT_EQ(recap.GetStepCount(), 2u);
  EXPECT_EQ(recap.GetUnlockedCount(0), 0) << "level 3's team was shown before";
  EXPECT_EQ(recap.GetUnlockedCount(1), 1);
  ASSERT_EQ(pagetest::RowsOf(view, "UnlockedItemList"), 1u);
  EXPECT_EQ(ValueAt<TextEntry>(view, "UnlockedItemList/0/Type").GetKey(), CObjectId("UNLOCK_TYPE_PILOT"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "UnlockedItemList/0/Icon"), KIV::TString<char>("MyZE/Icons/Unlock_Pilot.dds"));
  EXPECT_EQ(ValueAt<TextEntry>(view, "UnlockedItemList/0/Name").GetKey(), CObjectId("PIL_06_NAME"));
  EXPECT_EQ(ValueAt<unsigned>(view, "MaxUnlockedItems"), 0u) << "the first step unlocked nothing";

  // The bar's animation reaches level 4; a step past the last changes nothing.
  SetStep(1);
  pagetest::Act(recap, "LEVELED_UP");
  EXPECT_EQ(ValueAt<unsigned>(view, "MaxUnlockedItems"), 1u);
  unsigned zero = 0;
  view->SetValueAt<unsigned>("MaxUnlockedItems", &zero);
  SetStep(7);
  pagetest::Act(recap, "LEVELED_UP");
  EXPECT_EQ(ValueAt<unsigned>(view, "MaxUnlockedItems"), 0u);

  // SKIP: the last step, the whole experience and the points earned.
  SetStep(0);
  pagetest::Act(recap, "SKIP");
  EXPECT_EQ(ValueAt<int>(view, "CurrentLevelStep"), 1);
  EXPECT_EQ(ValueAt<unsigned>(view, "CurrentXP"), 6005u);
  EXPECT_EQ(std::u16string(ValueAt<TextEntry>(view, "CurrentTotalPoints").GetOwnText()->c_str()), u"10");

  recap.OnExit();
  KIV::CGrowableArray<CObjectId> left;
  profile->CollectUnnotifiedUnlocks(left);
  EXPECT_EQ(left.Count(), 0) << "the next recap does not show them again";
}

TEST_F(LevelUpPageTest, SkippingAnAwardOfNothingShowsNoPoints) {
  Award(0, "CTX_UNKNOWN");
  auto& recap = Enter();
  pagetest::Act(recap, "SKIP");
  EXPECT_EQ(ValueAt<TextEntry>(view, "CurrentTotalPoints").GetKey(), CObjectId("EMPTY_STRING"));
  EXPECT_EQ(ValueAt<int>(view, "CurrentLevelStep"), 0);
}

}  // namespace
