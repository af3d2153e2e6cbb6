// The career weekend's introduction panel over the sample database: before or after the race, the
// round and the track, read from a new career's season through the career's modules.
#include <gtest/gtest.h>

#include <memory>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "screens/frontend/MotorhomeIntroController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

// Prepares a fresh career season for each test and gives the page a data view to write into. The
// page finds the career only through modules on the macro controller, and those are registered by
// AddCareerModules rather than by SetUp, so a test can also open the page while they are absent.
class MotorhomeIntroPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The field names are plain string keys: IsNewSesson has to be spelled the same here and where
    // the tests read it back.
    view = views.Add(MotorhomeIntroController::kDataView, "IsNewSesson:bool,CurrentRaceText:text,RoundText:text,TrackName:text");
    career = std::make_unique<GameData::CareerConfig>();
    // Bind receives the addresses of members inside the config, so the config has to be created
    // first.
    season.Bind(&career->m_oCareerPlayerData, &career->m_oCareerSeason);
    choices = std::make_unique<DefaultPlayerChoicesModule>(&career->m_oPlayerChoices);
    ASSERT_TRUE(career->PrepareNewSeason());
  }
  // The career's modules as its controller registers them.
  void AddCareerModules() {
    macro.AddModule(&queries);
    macro.AddModule(&season);
    macro.AddModule(choices.get());
  }
  void TearDown() override {
    // The choices module was built on a pointer into the config, so it goes before the config
    // does.
    choices.reset();
    career.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Gives -1 when the text carries no "param" parameter. A written round starts at 1, so the two
  // cannot be confused.
  int RoundShown() {
    const TextLib::TextEntry text = pagetest::ValueAt<TextLib::TextEntry>(view, "RoundText");
    for (const TextLib::TextEntry::Param& param : text.GetParams()) {
      // Copies the UTF-16 characters one by one into a narrow string, which is enough for digits.
      // std::stoi throws on other text, which gtest reports as a failure.
      if (std::u16string(param.name.c_str()) == u"param") return std::stoi(std::string(param.value.text.c_str(), param.value.text.c_str() + param.value.text.Length()));
    }
    return -1;
  }

  CMacroController macro{nullptr};
  std::unique_ptr<GameData::CareerConfig> career;
  CareerDynamicQueriesModule queries;
  CareerSeasonInfoModule season;
  std::unique_ptr<DefaultPlayerChoicesModule> choices;
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
};

// The rows share one career and run in order: each kEventEnded row completes the event that the
// row before it opened.
TEST_F(MotorhomeIntroPageTest, TheSeasonsRoundShowsBeforeOrAfterItsRace) {
  AddCareerModules();
  enum Step { kNextEvent, kEventEnded };
  const struct {
    const char* name;
    Step step;
    // Counted from zero, while the page counts from one: round 1 is shown as 2.
    int round;
    bool newSeason;
    const char* raceText;
    const char* track;
  } cases[] = {
      {"first weekend not raced", kNextEvent, 0, true, "PRE_RACE", "TRK_ALDORIA_HILLS"},
      {"first weekend raced", kEventEnded, 0, false, "POST_RACE", "TRK_ALDORIA_HILLS"},
      {"second weekend not raced", kNextEvent, 1, false, "PRE_RACE", "SampleTrack"},
      {"second weekend raced", kEventEnded, 1, false, "POST_RACE", "SampleTrack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.step == kNextEvent) {
      ASSERT_EQ(career->AdvanceSeason(), GameData::CareerSeason::eInProgress);
      // This entry for the current event is what makes the page say PRE_RACE. The next test
      // advances without it and gets POST_RACE.
      ASSERT_TRUE(season.AddCurrentEventInfo());
    } else {
      season.CompleteCurrentEventInfo(false);
    }
    // Each row opens a new page, so nothing shown can be left over from an earlier page object.
    pagetest::PagePtr page = pagetest::MakePage("MotorhomeIntroController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
    EXPECT_EQ(pagetest::ValueAt<bool>(view, "IsNewSesson"), c.newSeason);
    EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "CurrentRaceText").GetKey(), CObjectId(c.raceText));
    EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "RoundText").GetKey(), CObjectId("ROUND_NUMBER"));
    EXPECT_EQ(RoundShown(), c.round + 1);
    const DB::Track* track = DB::FindTrack(CObjectId(c.track));
    ASSERT_NE(track, nullptr);
    // The expected name comes from the database record, so the table above needs only the track's
    // id.
    EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "TrackName").GetKey(), track->m_Name.GetKey());
  }
}

TEST_F(MotorhomeIntroPageTest, RefreshReadsTheSeasonAgainAndWithoutTheCareerNothingIsWritten) {
  pagetest::PagePtr page = pagetest::MakePage("MotorhomeIntroController", &macro, &sink);
  ASSERT_NE(page, nullptr);
  // The season already has a current event here, so the -1 below comes from the absent modules and
  // not from a season that has not begun.
  ASSERT_EQ(career->AdvanceSeason(), GameData::CareerSeason::eInProgress);
  page->OnEnter();
  EXPECT_EQ(RoundShown(), -1) << "no career modules: nothing written";
  AddCareerModules();
  // The same page object now finds modules registered after it was opened, so it has to look them
  // up at each refresh.
  pagetest::Act(*page, "REFRESH_DATA");
  EXPECT_EQ(RoundShown(), 1);
  ASSERT_EQ(career->AdvanceSeason(), GameData::CareerSeason::eInProgress);
  pagetest::Act(*page, "REFRESH_DATA");
  EXPECT_EQ(RoundShown(), 2);
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "CurrentRaceText").GetKey(), CObjectId("POST_RACE"))
      << "no entry for the event: counted as ended";
}

}  // namespace
