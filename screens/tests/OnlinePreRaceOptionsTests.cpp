// The online race's summary page on the sample database: the chosen race, its rider and bike, the
// lobby's weekend session and length, and the AI line (none when the lobby has no computer riders).
#include <gtest/gtest.h>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "screens/online/OL_PreRaceOptionsController.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace online_pre_race_options_tests {

using pagetest::ValueAt;
using Text = TextLib::TextEntry;
using String = KIV::TString<char>;

// Comma-separated "name:type" pairs from which the test view is built. ValueAt looks the fields up
// by these names, so they have to match letter for letter.
constexpr const char* kSummaryView =
    "CatogoryImg:string,SelectedTrackName:text,TrackImg:string,BikeImg:string,RiderImg:string,SelectedRiderName:text,"
    "SelectedBikeName:text,Simulation:text,Difficulty:text,Session:text,Length:uint";

class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  // The macro controller passed in is ignored; a null config stands for a lobby that has no
  // configuration.
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return config; }
  const Screens::OnlineLobbyConfiguration* config = nullptr;
};

class OnlinePreRaceOptionsTest : public gdtest::SampleDbTest {
 protected:
  // The base comes first, since the ids chosen below belong to the sample database. The choices
  // module gets its record before the first setter is called; the two option modules got theirs in
  // their member initialisers.
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    choices.SetPlayerChoices(&choice);
    choices.SetCategoryId(CObjectId("MX1"));
    choices.SetWeekendId(CObjectId("WE_ALDORIA"));
    choices.SetPilotId(CObjectId("PIL_02"), 0);
    options.SetSimulationLevelId(CObjectId("SIM_PRO"));
    raceOptions.SetAiDifficulty(2);
    lobbyConfig.m_WeekendSessionId = CObjectId("Race1");
    lobbyConfig.m_RaceLength = 5;
    lobbyConfig.m_NumAIRiders = 6;
    // The lobby holds a pointer, so a test may change lobbyConfig afterwards and the next page
    // entered sees the new values.
    lobby.config = &lobbyConfig;
    Screens::SetOnlineLobbyAccess(&lobby);
    for (IModule* module : {static_cast<IModule*>(&choices), static_cast<IModule*>(&raceOptions),
                            static_cast<IModule*>(&options)}) {
      macro.AddModule(module);
    }
    summary = views.Add(OL_PreRaceOptionsController::kDataView, kSummaryView);
  }
  // Undoes SetUp while the members are still alive: first the global access and the modules, then
  // the factory, and the database last.
  void TearDown() override {
    Screens::SetOnlineLobbyAccess(nullptr);
    macro.RemoveModule(&choices);
    macro.RemoveModule(&raceOptions);
    macro.RemoveModule(&options);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Makes a new page and enters it, which fills the summary. The page is gone on return, but the
  // values stay in the view, which the fixture holds. A failed assertion here leaves only this
  // helper, not the test that called it.
  void Enter() {
    pagetest::PagePtr page = pagetest::MakePage("OL_PreRaceOptionsController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
  }

  // Each record is declared ahead of the module that points to it. Members are destroyed in
  // reverse, so no module outlives its record.
  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices;
  GameData::Options optionsRecord;
  DefaultOptionsModule options{&optionsRecord};
  GameData::RaceOptions raceRecord;
  DefaultRaceOptionsModule raceOptions{&raceRecord};
  Screens::OnlineLobbyConfiguration lobbyConfig;
  FakeLobbyAccess lobby;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* summary = nullptr;
};

TEST_F(OnlinePreRaceOptionsTest, TheSummaryShowsTheChosenRaceAndTheLobbysSessionAndLength) {
  choices.SetTrackId(CObjectId("TRK_ALDORIA_HILLS"));
  Enter();
  EXPECT_EQ(ValueAt<String>(summary, "CatogoryImg"), String(DB::FindCategory(CObjectId("MX1"))->m_Logo));
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedTrackName").GetKey(), CObjectId("TRK_ALDORIA_HILLS_NAME"));
  EXPECT_EQ(ValueAt<String>(summary, "TrackImg"), String("Tracks/AldoriaHills_Icon.dds"));
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedRiderName").GetKey(), CObjectId("PIL_02_NAME"));
  // SetUp chooses no bike: the picture and the name expected here go with the rider, PIL_02.
  EXPECT_EQ(ValueAt<String>(summary, "BikeImg"), String("Pilots/PIL_02_Bike.dds"));
  EXPECT_EQ(ValueAt<Text>(summary, "SelectedBikeName").GetKey(), CObjectId("VEH_VORTA_450_NAME"));
  EXPECT_EQ(ValueAt<Text>(summary, "Simulation").GetKey(), CObjectId("SIM_PRO_NAME"));
  const DB::WeekendSession* session = DB::FindWeekendSession(CObjectId("Race1"));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(ValueAt<Text>(summary, "Session").GetKey(), session->m_Name.GetKey());
  EXPECT_EQ(ValueAt<unsigned>(summary, "Length"), 5u);
}

TEST_F(OnlinePreRaceOptionsTest, TheAILineNamesTheLevelOrSaysThereIsNone) {
  // Levels 0 to 3 each have a name, and 4, one past the last, gives the empty text. Having no
  // computer riders outweighs the level: level 2 with 0 riders reads "NO_AI", not
  // "AI_DIFFICULTY_HARD".
  const struct {
    int level;
    KIV::uint32 computerRiders;
    const char* key;
  } cases[] = {{0, 6, "AI_DIFFICULTY_EASY"},      {1, 6, "AI_DIFFICULTY_MEDIUM"}, {2, 6, "AI_DIFFICULTY_HARD"},
               {3, 6, "AI_DIFFICULTY_REALISTIC"}, {4, 6, "EMPTY_STRING"},         {2, 0, "NO_AI"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.computerRiders << " computer riders");
    raceOptions.SetAiDifficulty(c.level);
    lobbyConfig.m_NumAIRiders = c.computerRiders;
    // Each case fills the same view again, so level 4 must really write the empty text; otherwise
    // "AI_DIFFICULTY_REALISTIC" from the case before would remain.
    Enter();
    EXPECT_EQ(ValueAt<Text>(summary, "Difficulty").GetKey(), CObjectId(c.key));
  }
}

TEST_F(OnlinePreRaceOptionsTest, WithoutTheLobbysConfigurationNothingIsShown) {
  lobby.config = nullptr;
  Enter();
  // The category is chosen in SetUp and does not come from the lobby, so its empty picture shows
  // that the page leaves out even what it could fill.
  EXPECT_TRUE(ValueAt<String>(summary, "CatogoryImg").IsEmpty());
  EXPECT_EQ(ValueAt<unsigned>(summary, "Length"), 0u);
}

}  // namespace online_pre_race_options_tests
