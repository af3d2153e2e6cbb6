// The career weekend's introduction panel over the sample database: before or after the race, the
// round and the track, read from the career's season.
#include <gtest/gtest.h>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/tests/SampleDbTest.h"
#include "screens/frontend/MotorhomeIntroController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

class FixedSeason : public IMotorhomeIntroCareer {
 public:
  int GetCurrentRound() override { return round; }
  int GetLastCompletedRound() override { return completed; }
  CObjectId GetCurrentWeekendId() override { return weekend; }
  int round = 0;
  int completed = -1;
  CObjectId weekend{"WE_BRENNLAND"};
};

class MotorhomeIntroPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    view = views.Add(MotorhomeIntroController::kDataView, "IsNewSesson:bool,CurrentRaceText:text,RoundText:text,TrackName:text");
    MotorhomeIntroController::SetCareerSource(&season);
  }
  void TearDown() override {
    MotorhomeIntroController::SetCareerSource(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  int RoundShown() {
    const TextLib::TextEntry text = pagetest::ValueAt<TextLib::TextEntry>(view, "RoundText");
    for (const TextLib::TextEntry::Param& param : text.GetParams()) {
      if (std::u16string(param.name.c_str()) == u"param") return std::stoi(std::string(param.value.text.c_str(), param.value.text.c_str() + param.value.text.Length()));
    }
    return -1;
  }

  FixedSeason season;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(MotorhomeIntroPageTest, TheSeasonsRoundShowsBeforeOrAfterItsRace) {
  const struct {
    const char* name;
    int round;
    int completed;
    bool newSeason;
    const char* raceText;
  } cases[] = {
      {"first weekend not raced", 0, -1, true, "PRE_RACE"},
      {"first weekend raced", 0, 0, false, "POST_RACE"},
      {"fourth weekend raced", 3, 3, false, "POST_RACE"},
      {"fourth weekend not raced", 3, 2, false, "PRE_RACE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    season.round = c.round;
    season.completed = c.completed;
    pagetest::PagePtr page = pagetest::MakePage("MotorhomeIntroController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
    EXPECT_EQ(pagetest::ValueAt<bool>(view, "IsNewSesson"), c.newSeason);
    EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "CurrentRaceText").GetKey(), CObjectId(c.raceText));
    EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "RoundText").GetKey(), CObjectId("ROUND_NUMBER"));
    EXPECT_EQ(RoundShown(), c.round + 1);
  }
  const DB::Track* track = DB::FindTrack(CObjectId("TRK_BRENNLAND_QUARRY"));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "TrackName").GetKey(), track->m_Name.GetKey());
}

TEST_F(MotorhomeIntroPageTest, RefreshReadsTheSeasonAgainAndAnUnknownWeekendLeavesTheTrack) {
  pagetest::PagePtr page = pagetest::MakePage("MotorhomeIntroController", &macro, &sink);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  EXPECT_EQ(RoundShown(), 1);
  season.round = 1;
  season.completed = 1;
  season.weekend = CObjectId("WE_NOWHERE");
  pagetest::Act(*page, "REFRESH_DATA");
  EXPECT_EQ(RoundShown(), 2);
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "CurrentRaceText").GetKey(), CObjectId("POST_RACE"));
  const DB::Track* track = DB::FindTrack(CObjectId("TRK_BRENNLAND_QUARRY"));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "TrackName").GetKey(), track->m_Name.GetKey()) << "kept";

  // Without the career the panel writes nothing.
  MotorhomeIntroController::SetCareerSource(nullptr);
  season.round = 5;
  pagetest::Act(*page, "REFRESH_DATA");
  EXPECT_EQ(RoundShown(), 2);
}

}  // namespace
