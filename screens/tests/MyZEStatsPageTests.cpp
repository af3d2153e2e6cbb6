// The player's statistics page over the sample database: the table's parts, its row styles, the
// distance in the player's units, and the rows written into the page's data view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/stats/ZEPHStats.h"
#include "flow/macro/MacroController.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/results/GameStatsModule.h"
#include "screens/frontend/MyZEStatsController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using Row = MyZEStatsController::StatsRow;

// Returns the key itself on a match and "?" otherwise, so a failed comparison prints readable text
// instead of two ids.
std::string StatsKeyOf(const TextLib::TextEntry& entry, const char* key) {
  return entry.GetKey() == CObjectId(key) ? key : "?";
}
// An entry without text of its own gives an empty string, so a comparison with a number fails
// cleanly instead of reading through null.
std::u16string StatsOwnText(const TextLib::TextEntry& entry) {
  return entry.GetOwnText() != nullptr ? std::u16string(entry.GetOwnText()->c_str()) : std::u16string();
}
std::u16string StatsParam(const TextLib::TextEntry& entry, const char16_t* name) {
  for (const TextLib::TextEntry::Param& param : entry.GetParams()) {
    if (std::u16string(param.name.c_str()) == name) return std::u16string(param.value.text.c_str());
  }
  return u"<none>";
}

// The three placings come first because the podium rows add them up: 2, 1, 1 gives 4. Counters not
// named here keep their default values.
ZEPHStats::TrackStats StatsTrack(const char* id, int gpWon, int gpSecond, int gpThird, int poles, int raced) {
  ZEPHStats::TrackStats track;
  track.m_oTrackId = CObjectId(id);
  track.m_uiGPWon = gpWon;
  track.m_uiGPSecond = gpSecond;
  track.m_uiGPThird = gpThird;
  track.m_uiPolePositions = poles;
  track.m_uiRacedTimes = raced;
  return track;
}

// Fills one statistics container that the tests reach in two ways: Build hands it straight to
// BuildRows with a chosen unit, while the last test lets the page find it through the registered
// module.
class MyZEStatsPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    ZEPHStats::CategoryStats* any = Any();
    // A new container is expected to hold the "Any" category already. The lines below write
    // through this pointer, so setup stops here if it is null.
    ASSERT_NE(any, nullptr);
    any->m_uiFalls = 7;
    any->m_uiRaceWon = 3;
    any->m_aoTrackStats.PushBack(StatsTrack("TRK_ALDORIA_HILLS", 2, 1, 1, 4, 9));
    // A track the database does not know: its rows are left out.
    any->m_aoTrackStats.PushBack(StatsTrack("TRK_NOWHERE", 5, 5, 5, 5, 5));
    // Placed after the unknown track on purpose: its rows must follow directly on those of the
    // first track.
    any->m_aoTrackStats.PushBack(StatsTrack("TRK_BRENNLAND_QUARRY", 0, 2, 0, 0, 1));
    container.m_oRaceStats.m_fOverallTotalRacedKMs = 100.0f;
    container.m_oRaceStats.m_uiOverallHoleshots = 11;
    container.m_oSinglePlayerStats.m_oCareerStats.m_uiTeamChanges = 2;
    // The same track as in the global list but with other numbers: podiums are 1 + 0 + 1 = 2 here
    // against 4 there, so a row read from the wrong list shows up.
    container.m_oSinglePlayerStats.m_oCareerStats.m_aoTrackStats.PushBack(StatsTrack("TRK_ALDORIA_HILLS", 1, 0, 1, 0, 0));
    macro.AddModule(&stats);
  }
  void TearDown() override {
    // Counterpart of the AddModule call in SetUp. A test that takes the module out has to put it
    // back before it ends.
    macro.RemoveModule(&stats);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  ZEPHStats::CategoryStats* Any() {
    return container.m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(ZEPHStats::AnyCategoryId());
  }
  // Builds the rows without opening the page, so no data view is needed and the unit is the
  // caller's choice. The rows are returned as a copy because the page is destroyed on return.
  std::vector<Row> Build(bool metric) {
    pagetest::PagePtr page = pagetest::MakePage("MyZEStatsController", &macro, &sink);
    // Null when no page was made or it has another type. The empty result then fails the callers'
    // checks on size or position.
    auto* own = dynamic_cast<MyZEStatsController*>(page.get());
    if (own == nullptr) return {};
    own->BuildRows(&container, metric);
    return own->GetRows();
  }
  // Returns an absolute index even when the search starts at a later row, or -1 when the key is
  // not found. Starting at the career heading keeps the search out of the global part.
  static int FindRow(const std::vector<Row>& rows, const char* key, size_t from = 0) {
    for (size_t i = from; i < rows.size(); ++i) {
      if (rows[i].Text1.GetKey() == CObjectId(key)) return static_cast<int>(i);
    }
    return -1;
  }

  // Declared before the module that takes its address, so it is built first and destroyed after
  // it.
  ZEPHStats::StatsContainer container;
  GameStatsModule stats{nullptr, &container};
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
};

TEST_F(MyZEStatsPageTest, TheTableHasBothPartsWithTheirTrackSectionsAndAlternatingRows) {
  const std::vector<Row> rows = Build(true);
  // Global: heading, 13 totals, 4 sections of (band + 2 known tracks); career: heading, 17 totals,
  // 3 sections of (band + 1 track).
  ASSERT_EQ(rows.size(), 1u + 13u + 4u * 3u + 1u + 17u + 3u * 2u);
  EXPECT_EQ(std::string(rows[0].State.c_str()), "State_Title");
  EXPECT_EQ(StatsKeyOf(rows[0].Text1, "MYRQ_STATS_GLOBAL"), "MYRQ_STATS_GLOBAL");
  EXPECT_EQ(StatsKeyOf(rows[0].Text2, "EMPTY_STRING"), "EMPTY_STRING");

  // The first data row is white; a band restarts the alternation; the unknown track leaves no gap.
  std::vector<std::string> styles;
  // Copied into std::string so that the checks compare characters and not pointers.
  for (const Row& row : rows) styles.emplace_back(row.State.c_str());
  EXPECT_EQ(styles[1], "State_White");
  EXPECT_EQ(styles[2], "State_Black");
  const int band = FindRow(rows, "MYRQ_STATS_TRACKS_GP_PODIUMS");
  // Guards the indexing below against -1. Row 0 is ruled out too, since it holds the heading.
  ASSERT_GT(band, 0);
  EXPECT_EQ(styles[band], "State_Band");
  EXPECT_EQ(styles[band + 1], "State_White");
  EXPECT_EQ(styles[band + 2], "State_Black");
  EXPECT_EQ(StatsOwnText(rows[band + 1].Text2), u"4") << "Grand Prix podiums are the three placings added";
  // The second row of the section belongs to the third track in the list: 0 + 2 + 0 = 2. The
  // skipped track would have shown 15.
  EXPECT_EQ(StatsOwnText(rows[band + 2].Text2), u"2");
  EXPECT_EQ(StatsKeyOf(rows[band + 1].Text1, "STATS_PARAM_TRACK"), "STATS_PARAM_TRACK");

  // The career heading keeps the count going: after the last global section's two tracks (white,
  // black) its first total is white again.
  const int career = FindRow(rows, "MYRQ_STATS_CAREER");
  ASSERT_GT(career, 0);
  EXPECT_EQ(styles[career], "State_Title");
  EXPECT_EQ(styles[career - 1], "State_Black");
  EXPECT_EQ(styles[career + 1], "State_White");
  const int changes = FindRow(rows, "MYRQ_STATS_TEAM_CHANGES", career);
  // The 17 career totals fill career + 1 to career + 17, so team changes is the last of them. The
  // heading sits at 26 and this row at 43.
  ASSERT_EQ(changes, career + 17);
  EXPECT_EQ(StatsOwnText(rows[changes].Text2), u"2");
  const int careerPodiums = FindRow(rows, "MYRQ_STATS_TRACKS_GP_PODIUMS_CAREER", career);
  ASSERT_GT(careerPodiums, 0);
  EXPECT_EQ(StatsOwnText(rows[careerPodiums + 1].Text2), u"2");

  // The totals read the "Any" category and the overall race values.
  EXPECT_EQ(StatsOwnText(rows[FindRow(rows, "MYRQ_STATS_FALLS")].Text2), u"7");
  EXPECT_EQ(StatsOwnText(rows[FindRow(rows, "MYRQ_STATS_HOLESHOT")].Text2), u"11");
  EXPECT_EQ(StatsOwnText(rows[FindRow(rows, "MYRQ_STATS_RACE_VICTORIES")].Text2), u"3");
}

// Both cases start from the same 100 km set in SetUp. The unit changes two things together: the
// row of the format text and the number passed to it.
TEST_F(MyZEStatsPageTest, TheDistanceShowsInThePlayersUnits) {
  const struct {
    bool metric;
    KIV::uint16 row;
    const char16_t* shown;
  } cases[] = {{true, 1, u"100.0"}, {false, 0, u"62.2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metric ? "metric" : "miles");
    const std::vector<Row> rows = Build(c.metric);
    const int at = FindRow(rows, "MYRQ_STATS_COVERED_DISTANCE");
    // Distance is the first total, directly under the heading at index 0. The opening test below
    // relies on the same position.
    ASSERT_EQ(at, 1);
    EXPECT_EQ(rows[at].Text2.GetKey(), CObjectId("FORMAT_KILOMETERS_MILES"));
    EXPECT_EQ(rows[at].Text2.GetRow(), c.row);
    EXPECT_EQ(StatsParam(rows[at].Text2, u"distance"), c.shown);
  }
}

// Emptying the category list makes the lookup of "Any" fail. The global heading goes along with
// its rows, so the career heading moves to index 0 and 1 + 17 + 6 = 24 rows remain.
TEST_F(MyZEStatsPageTest, WithoutTheAnyCategoryOnlyTheCareerPartIsShown) {
  container.m_oSinglePlayerStats.m_oAllGameModesStats.m_aoCategoryStats.Clear();
  const std::vector<Row> rows = Build(true);
  ASSERT_EQ(rows.size(), 1u + 17u + 3u * 2u);
  EXPECT_EQ(rows[0].Text1.GetKey(), CObjectId("MYRQ_STATS_CAREER"));
  EXPECT_EQ(std::string(rows[1].State.c_str()), "State_White");
  EXPECT_EQ(FindRow(rows, "MYRQ_STATS_GLOBAL"), -1);
}

TEST_F(MyZEStatsPageTest, OpeningThePageWritesEveryRowIntoItsDataView) {
  // Added before the page opens, because OnEnter writes into it. The tests that call Build do
  // without it.
  Widgets::DataView::IModel* view = views.Add("MyZEStatsDV", "Sources:[State:string,Text1:text,Text2:text]");
  pagetest::PagePtr page = pagetest::MakePage("MyZEStatsController", &macro, &sink);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  const auto& rows = static_cast<MyZEStatsController*>(page.get())->GetRows();
  ASSERT_EQ(pagetest::RowsOf(view, "Sources"), rows.size());
  // The checks below read rows 0, 1 and 2, so at least three have to exist.
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(view, "Sources/0/State"), KIV::TString<char>("State_Title"));
  EXPECT_EQ(pagetest::ValueAt<KIV::TString<char>>(view, "Sources/2/State"), KIV::TString<char>("State_Black"));
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "Sources/1/Text1").GetKey(), CObjectId("MYRQ_STATS_COVERED_DISTANCE"));
  // Without an options module the distance counts as not metric.
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "Sources/1/Text2").GetRow(), 0);

  // No statistics module: an empty table, the page still opens.
  macro.RemoveModule(&stats);
  // A second page over the same view, which still holds the first page's rows. A count of zero
  // therefore shows that opening clears old rows.
  pagetest::PagePtr bare = pagetest::MakePage("MyZEStatsController", &macro, &sink);
  bare->OnEnter();
  EXPECT_EQ(pagetest::RowsOf(view, "Sources"), 0u);
  // TearDown removes the module again, so it has to be registered when the test ends.
  macro.AddModule(&stats);
}

}  // namespace
