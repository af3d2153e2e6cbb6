// The time attack's pit-box page: the laps of the time-attack results module, newest first, with
// each lap and sector time judged against the player's best on the track, the session's best and
// the ideal lap, and the two best laps with the player's rider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/PlayerChoice.h"
#include "db/records/RiderRecords.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/text/TextEntry.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/results/TimeAttackResultsModule.h"
#include "screens/race/PauseDialogController.h"
#include "screens/race/TimeAttackBoxSessionInfoController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::ValueAt;

// The shape of the view the page writes into. The names must match the paths used in the tests,
// such as "Laps/3/Sectors/0/SectorTime". Laps and Sectors are nested arrays whose rows are not
// sized here.
constexpr const char* kFields =
    "WeekendName:text,TrackImg:string,BkgTrackImg:string,"
    "PlayerBestLap:{IsValid:bool,PilotName:text,ConstructorImg:string,LapTime:float},"
    "SessionBestLap:{PilotName:text,ConstructorImg:string,LapTime:float,BestLapTimeDelta:float},"
    "Laps:[LapIndexTxt:text,LapNum:uint,LapTime:float,IsValid:bool,LapEvaluation:id,ColorEvaluation:color,"
    "Sectors:[SectorTime:float,SectorEvaluation:id,ColorEvaluation:color]]";

class TimeAttackBoxPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the track lookup below needs the sample database.
    gdtest::SampleDbTest::SetUp();
    // Pages are made by class name through the factory, so the race controllers have to be
    // registered before Enter is called. TearDown destroys the factory, which is why this is
    // repeated for each test.
    RegisterRaceScreenControllers(CFSMFactory::GetInstance());
    // The module is given the address of the fixture's choice. The track key is written straight
    // into that object, while mode, category and rider go through the module.
    choices.SetPlayerChoices(&choice);
    if (const DB::Track* track = DB::GetTrackAt(0)) choice.TrackId = track->m_Key;
    choices.SetGameMode(CObjectId("TimeAttack"));
    choices.SetCategoryId(CObjectId("MX1"));
    choices.SetPilotId(CObjectId("PIL_02"), 0);
    macro.AddModule(&choices);
    macro.AddModule(&results);
  }
  void TearDown() override {
    // The modules are taken out in the reverse order of adding, while both still exist and before
    // the base class closes its own set-up.
    macro.RemoveModule(&results);
    macro.RemoveModule(&choices);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // A lap through the module as the race reports it: its three checkpoints, then its end.
  void Ride(bool valid, int number, float first, float second, float time) {
    // Checkpoint times run from the start of the lap, they are not sector lengths. The third
    // sector ends with the lap, so only two checkpoints are reported: 19.5, 40.0 and a lap time of
    // 61.0 give sectors of 19.5, 20.5 and 21.0.
    results.OnCheckpoint(0, first);
    results.OnCheckpoint(1, second);
    results.OnLapEnd(valid, number, time);
  }
  // A null argument leaves the valid-only parameter unset, so the page uses its own default. False
  // is different: the parameter is then present and asks for every lap.
  pagetest::PagePtr Enter(const bool* validOnly = nullptr) {
    // The parameters are a fixture member because the page receives their address. They are
    // emptied first, so a choice from an earlier Enter in the same test does not carry over.
    params = ViewParams();
    if (validOnly != nullptr) {
      KIV::GVariant value;
      value.SetBool(*validOnly);
      SetViewParam(params, TimeAttackBoxSessionInfoController::kValidOnlyParam, value);
    }
    pagetest::PagePtr page = pagetest::MakePage("TimeAttackBoxSessionInfoController", &macro, &sink);
    if (page == nullptr) return page;
    // The parameters must be in place before OnEnter, which is when the page fills the view.
    page->SetParams(&params);
    page->OnEnter();
    return page;
  }
  // Builds the path of one lap field: row 3 and "LapEvaluation" give "Laps/3/LapEvaluation".
  // Callers use c_str() on the returned temporary, which lives until the end of that full
  // expression.
  std::string Row(unsigned row, const char* field) {
    const std::string path = "Laps/" + std::to_string(row) + "/" + field;
    return path;
  }

  TimeAttackResultsModule results;
  DefaultPlayerChoicesModule choices;
  GameData::PlayerChoice choice;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  // Members are initialised in declaration order, so this has to stay below views, which creates
  // the model.
  Widgets::DataView::IModel* view = views.Add(TimeAttackBoxSessionInfoController::kDataView, kFields);
  ViewParams params;
};

TEST_F(TimeAttackBoxPageTest, BeforeTheFirstLapThePageShowsNoLapsAndNoTimes) {
  // The fields are seeded with values the page would not leave by accident. A time still at -1
  // shows that nothing was written, and IsValid starts true so that the false expected below must
  // come from the page.
  Screens::SetValue(view, "PlayerBestLap/LapTime", -1.0f);
  Screens::SetValue(view, "SessionBestLap/LapTime", -1.0f);
  Screens::SetValue(view, "SessionBestLap/BestLapTimeDelta", -1.0f);
  Screens::SetValue(view, "PlayerBestLap/IsValid", true);
  pagetest::PagePtr page = Enter();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetClassID().GetId(), CObjectId("TimeAttackBoxSessionInfoController"));
  EXPECT_EQ(pagetest::RowsOf(view, "Laps"), 0u);
  EXPECT_FALSE(ValueAt<bool>(view, "PlayerBestLap/IsValid"));
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "PlayerBestLap/LapTime"), -1.0f) << "no best lap: no time written";
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "SessionBestLap/LapTime"), -1.0f);
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "SessionBestLap/BestLapTimeDelta"), -1.0f);
  // The track and the player's rider are shown all the same.
  const DB::Track* track = DB::FindTrack(choice.TrackId);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "TrackImg"), track->m_TimeAttackPicture);
  EXPECT_FALSE(track->m_TimeAttackPicture.IsEmpty());
  // The rider's name is compared by text key, so the check does not depend on any loaded language.
  EXPECT_EQ(ValueAt<TextLib::TextEntry>(view, "PlayerBestLap/PilotName").GetKey(),
            GameData::FindPilot(CObjectId("PIL_02"))->GetCompleteName().GetKey());
}

// Laps 1 to 5, lap 3 invalid: with only the valid laps the list holds laps 5, 4, 2, 1 numbered 004
// down to 001; with every lap, all five numbered 005 to 001.
TEST_F(TimeAttackBoxPageTest, TheLapsStandNewestFirstAndTheInvalidOnesOnlyWhenAsked) {
  // Lap 3 is the fastest at 58.0 s but invalid, so it must not become a best. That leaves lap 2
  // with 61.0 s as the fastest valid lap.
  Ride(true, 1, 20.0f, 41.0f, 62.0f);
  Ride(true, 2, 19.5f, 40.0f, 61.0f);
  Ride(false, 3, 18.0f, 37.0f, 58.0f);
  Ride(true, 4, 20.5f, 41.5f, 63.0f);
  Ride(true, 5, 19.8f, 40.5f, 61.5f);
  struct Case {
    const char* name;
    bool validOnly;
    std::vector<unsigned> laps;
    std::vector<std::string> indexes;
  };
  // The index counts the listed laps, not the laps ridden. With lap 3 left out, lap 5 is the
  // fourth of four and reads 004, while LapNum still says 5. With every lap shown the two agree.
  for (const Case& c : {Case{"valid laps only", true, {5, 4, 2, 1}, {"004", "003", "002", "001"}},
                        Case{"every lap", false, {5, 4, 3, 2, 1}, {"005", "004", "003", "002", "001"}}}) {
    SCOPED_TRACE(c.name);
    pagetest::PagePtr page = Enter(&c.validOnly);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(pagetest::RowsOf(view, "Laps"), c.laps.size());
    for (unsigned row = 0; row < c.laps.size(); ++row) {
      EXPECT_EQ(ValueAt<unsigned>(view, Row(row, "LapNum").c_str()), c.laps[row]) << row;
      TextLib::TextEntry index = ValueAt<TextLib::TextEntry>(view, Row(row, "LapIndexTxt").c_str());
      ASSERT_NE(index.GetOwnText(), nullptr) << row;
      // The expected digits are plain ASCII, so widening them one character at a time gives the
      // right UTF-16 text.
      EXPECT_EQ(std::u16string(index.GetOwnText()->c_str()), std::u16string(c.indexes[row].begin(), c.indexes[row].end()))
          << row;
      EXPECT_EQ(pagetest::RowsOf(Screens::FindArrayChild(view, "Laps")->GetItem(row), "Sectors"), 3u);
    }
  }
  // Lap 2 (61.0 s) is both bests: its row is the player's best, the invalid lap 3 (58.0 s) still
  // reads faster than any best.
  const bool all = false;
  // The flag is false, so invalid laps are included and the rows hold laps 5, 4, 3, 2, 1. Row 3 is
  // therefore lap 2 in the checks below.
  pagetest::PagePtr page = Enter(&all);
  EXPECT_TRUE(ValueAt<bool>(view, "PlayerBestLap/IsValid"));
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "PlayerBestLap/LapTime"), 61.0f);
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "SessionBestLap/LapTime"), 61.0f);
  // One lap is both the player's and the session's best, so the difference is 61.0 - 61.0 = 0.
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "SessionBestLap/BestLapTimeDelta"), 0.0f);
  EXPECT_EQ(ValueAt<CObjectId>(view, Row(3, "LapEvaluation").c_str()), CObjectId("Player_Best")) << "lap 2";
  EXPECT_EQ(ValueAt<CObjectId>(view, Row(0, "LapEvaluation").c_str()), CObjectId("Not_Best")) << "lap 5";
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "Laps/3/Sectors/0/SectorTime"), 19.5f);
  // The sector is the difference between two running times: 40.0 - 19.5 = 20.5. The next one is
  // 61.0 - 40.0 = 21.0.
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "Laps/3/Sectors/1/SectorTime"), 20.5f);
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "Laps/3/Sectors/2/SectorTime"), 21.0f);
}

// Equal times reach the better class; a sector is the player's best only when it also equals the
// session's best sector.
TEST_F(TimeAttackBoxPageTest, LapAndSectorTimesAreJudgedAgainstTheBests) {
  // The player's stored best of 60 s, with sectors of 19, 21 and 20. The checkpoint times are the
  // running sums of those sectors, 19, 40 and 60, and both arrays are filled by hand because this
  // lap does not go through Ride.
  TimeAttackLap stored;
  stored.Valid = true;
  stored.LapNumber = 7;
  stored.LapTime = 60.0f;
  stored.CheckpointTimes[0] = 19.0f;
  stored.CheckpointTimes[1] = 40.0f;
  stored.CheckpointTimes[2] = 60.0f;
  stored.SectorTimes[0] = 19.0f;
  stored.SectorTimes[1] = 21.0f;
  stored.SectorTimes[2] = 20.0f;
  // The record is set before the session's lap is ridden. That lap takes 62 s and does not beat
  // it, so the two bests differ and each class of judgement can be reached.
  results.SetBest(CObjectId("PIL_02"), CObjectId(""), stored);
  Ride(true, 1, 20.0f, 40.0f, 62.0f);  // the session's best: 62 s, sectors 20, 20, 22
  pagetest::PagePtr page = Enter();
  ASSERT_NE(page, nullptr);
  // The cast relies on the page having been made under this very class name in Enter.
  const auto& box = static_cast<const TimeAttackBoxSessionInfoController&>(*page);
  struct Case {
    const char* name;
    int sector;  // -1: the lap time
    float time;
    const char* evaluation;
  };
  // The bests to compare with are 60 s for the player and 62 s for the session, with sectors 19,
  // 21, 20 and 20, 20, 22. In the second sector the session is faster than the stored lap: 20.0 is
  // within both bests and counts as the player's, while 21.0 only equals the player's and ends as
  // Not_Best.
  const Case cases[] = {
      {"faster than the player's best", -1, 59.0f, "Player_Best"},
      {"equal to the player's best", -1, 60.0f, "Player_Best"},
      {"equal to the session's best", -1, 62.0f, "Session_Best"},
      {"slower than both", -1, 62.5f, "Not_Best"},
      {"sector at the player's best, below the session's", 0, 19.0f, "Player_Best"},
      {"sector below both bests", 0, 18.5f, "Player_Best"},
      {"sector at the session's best only", 0, 20.0f, "Session_Best"},
      {"sector at both bests", 1, 20.0f, "Player_Best"},
      {"sector at the player's best, above the session's", 1, 21.0f, "Not_Best"},
      {"third sector slower than both", 2, 22.5f, "Not_Best"},
      {"no such sector", 3, 1.0f, "Not_Best"},
      {"a sector without a time", 2, TimeAttackLap::kNoTime, "Not_Best"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KIV::GColor colour;
    // A negative sector number selects the lap judgement. The colour is an output of both calls,
    // but only the returned class is compared.
    const CObjectId judged = c.sector < 0 ? box.EvaluateLap(c.time, &colour) : box.EvaluateSector(c.sector, c.time, &colour);
    EXPECT_EQ(judged, CObjectId(c.evaluation));
  }
  // The stored record names no bike: the player's rider's maker stands for it.
  EXPECT_FALSE(ValueAt<KIV::TString<char>>(view, "PlayerBestLap/ConstructorImg").IsEmpty());
  // The difference is the player's best minus the session's best, 60 - 62 = -2, so it is negative
  // when the player's record is the faster one.
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "SessionBestLap/BestLapTimeDelta"), -2.0f);
  EXPECT_EQ(ValueAt<CObjectId>(view, "Laps/0/LapEvaluation"), CObjectId("Session_Best"));
}

// Without the time-attack results the page writes nothing.
TEST_F(TimeAttackBoxPageTest, WithoutTheTimeAttackResultsThePageWritesNothing) {
  macro.RemoveModule(&results);
  // Seeded true because a page that has the results but no best lap would turn it false, as the
  // first test shows. Still finding true means the page left the view alone.
  Screens::SetValue(view, "PlayerBestLap/IsValid", true);
  pagetest::PagePtr page = Enter();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(ValueAt<bool>(view, "PlayerBestLap/IsValid"));
  EXPECT_EQ(static_cast<const TimeAttackBoxSessionInfoController&>(*page).GetLapCount(), 0);
  // Put back so that TearDown finds both modules attached, as it does after the other tests.
  macro.AddModule(&results);
}

}  // namespace
