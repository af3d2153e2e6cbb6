// The championship standings rows: the points, the gap to the leader and the move since the
// standings compared with, row by row in the standings' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "modules/ModuleInterfaces.h"
#include "screens/results/ChampRaceResultController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

struct Standing {
  const char* rider;
  KIV::uint32 points;
};

// The ASSERT_TRUE inside returns from this helper only, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test as well. Riders go in by table order, which the row
// checks rely on later. An empty table leaves an initialised result with no participants.
void MakeStandings(GameData::EventResult& result, const std::vector<Standing>& table) {
  result.InitForChampionship(ChampStandings::kMaxRows);
  for (const Standing& s : table) {
    ASSERT_TRUE(result.AddParticipant(ParticipantId(CObjectId(s.rider))));
    // Points go to the last used slot, so this must follow its own AddParticipant directly; adding
    // every rider first would write all the points to the final one.
    result.GetChampItem(result.GetUsedCount() - 1)->ChampPoints = s.points;
  }
}

// What one row should show. gap and move are compared only when their flag is true, so the 0
// beside a false flag is a filler and not an expected value.
struct Expected {
  const char* state;
  bool hasGap;
  int gap;
  bool hasMove;
  int move;
};

}  // namespace

TEST(ChampStandingsRows, GapsToTheLeaderAndMovesSinceTheStandingsBefore) {
  // Each case lists its expected rows in this order. BRAM and DANE tie on 38: they keep their
  // order here and both show 38 - 50 = -12. EVAN's points stay 0, yet he drops from fourth to
  // fifth in the second case, so his move is -1: moves follow position, not points.
  const std::vector<Standing> now = {{"CARO", 50}, {"ABEL", 47}, {"BRAM", 38}, {"DANE", 38}, {"EVAN", 0}};
  struct Case {
    const char* name;
    std::vector<Standing> before;  // empty: nothing compared
    const char* player;
    std::vector<Expected> rows;
  } cases[] = {
      {"the first weekend: no moves",
       {},
       "CARO",
       {{"P_First_", false, 0, false, 0},
        {"", true, -3, false, 0},
        {"", true, -12, false, 0},
        {"", true, -12, false, 0},
        {"", true, -50, false, 0}}},
      // CARO gained two places and shows 1, not 2; DANE is new to the standings and shows no move.
      {"after a weekend",
       {{"ABEL", 25}, {"BRAM", 22}, {"CARO", 20}, {"EVAN", 0}},
       "BRAM",
       {{"First_", false, 0, true, 1},
        {"", true, -3, true, -1},
        {"Player_", true, -12, true, -1},
        {"", true, -12, false, 0},
        {"", true, -50, true, -1}}},
      {"the same standings: every rider held",
       {{"CARO", 50}, {"ABEL", 47}, {"BRAM", 38}, {"DANE", 38}, {"EVAN", 0}},
       "",
       {{"First_", false, 0, true, 0},
        {"", true, -3, true, 0},
        {"", true, -12, true, 0},
        {"", true, -12, true, 0},
        {"", true, -50, true, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameData::EventResult current;
    GameData::EventResult previous;
    ASSERT_NO_FATAL_FAILURE(MakeStandings(current, now));
    ASSERT_NO_FATAL_FAILURE(MakeStandings(previous, c.before));
    const ParticipantId player(CObjectId(c.player));
    ChampStandings::Rows rows;
    // A null previous result stands for "nothing compared", which is how the first case gets rows
    // without moves; the empty result built above is not passed in.
    ChampStandings::BuildRows(current, c.before.empty() ? nullptr : &previous,
                              [&player](const ParticipantId& who) { return who == player; }, rows);
    // Fatal on a mismatch, because the loop uses one index for rows, c.rows and now.
    ASSERT_EQ(rows.Count(), static_cast<int>(c.rows.size()));
    for (int i = 0; i < rows.Count(); ++i) {
      SCOPED_TRACE(now[static_cast<size_t>(i)].rider);
      const Expected& e = c.rows[static_cast<size_t>(i)];
      EXPECT_EQ(rows[i].participant, ParticipantId(CObjectId(now[static_cast<size_t>(i)].rider)));
      EXPECT_EQ(rows[i].points, now[static_cast<size_t>(i)].points);
      EXPECT_EQ(std::string(rows[i].state), e.state);
      EXPECT_EQ(rows[i].hasGap, e.hasGap);
      if (e.hasGap) {
        EXPECT_EQ(rows[i].gap, e.gap);
      }
      EXPECT_EQ(rows[i].hasMove, e.hasMove);
      if (e.hasMove) {
        EXPECT_EQ(rows[i].move, e.move);
      }
    }
  }
}

TEST(ChampStandingsRows, EmptyStandingsGiveNoRows) {
  GameData::EventResult current;
  current.InitForChampionship(ChampStandings::kMaxRows);
  ChampStandings::Rows rows;
  // A leftover row put in beforehand: the count of 0 below holds only if BuildRows empties its
  // output before filling it.
  rows.PushBack(ChampStandings::Row{});
  ChampStandings::BuildRows(current, nullptr, nullptr, rows);
  EXPECT_EQ(rows.Count(), 0);
}

namespace {

// A season standing at a weekend: its standings are three riders, and the standings after any
// earlier weekend are asked for by index.
class SeasonResults : public IResultsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("SeasonResults", &IResultsModule::s_ClassID);
    return id;
  }
  bool IsEventRunningOrCompleted(const ClassID&) override { return true; }
  bool IsEventCompleted(const ClassID&) override { return false; }
  bool GetEventResult(const ClassID&, GameData::EventResult* out) override {
    if (out == nullptr) return false;
    for (const char* rider : {"R1", "R2", "R3"}) out->AddParticipant(ParticipantId(CObjectId(rider)));
    return true;
  }
  bool GetSessionResult(const ClassID&, GameData::EventResult*, int) override { return false; }
  // Puts R2 ahead of R1, while GetEventResult has R1 ahead of R2. Compared, R1 has moved up one
  // (1), R2 down one (-1) and R3 has held (0).
  bool GenerateEventResults(const ClassID&, GameData::EventResult* data, int value) override {
    // Recorded before the checks, so a refused request, such as one for -1, still shows up in
    // asked.
    asked.push_back(value);
    if (data == nullptr || value < 0) return false;
    for (const char* rider : {"R2", "R1", "R3"}) data->AddParticipant(ParticipantId(CObjectId(rider)));
    return true;
  }
  int GetCurrentEventIndex(const ClassID&) override { return current; }
  int GetSessionState(const ClassID&) override { return weekendEnded ? GameData::FSM_END : GameData::FSM_MAIN; }
  int GetEventValue(const ClassID&) override { return 3; }
  void SetEventContainer(GameData::EventContainer*) override {}
  int current = 0;
  bool weekendEnded = false;
  std::vector<int> asked;
};

}  // namespace

// Back in the menus between weekends the season points at the weekend to come: the standings are
// those of the weekends ended, compared with the standings one weekend before (or after the same
// weekend when the page shows the current standings); the first weekend's are compared with none.
TEST(ChampStandingsPage, ComparesWithTheStandingsBeforeTheLastWeekendCounted) {
  // The weekends counted are current, plus one if weekendEnded. The index asked for is that count
  // less two, or less one with showCurrent. At the season's end: 2 + 1 = 3 counted, so 1 is asked
  // for and 3 shown. With one weekend counted the index would be -1, and it is asked for only when
  // showOnFirst is set.
  struct Case {
    const char* name;
    int current;
    bool weekendEnded;
    bool showOnFirst, showCurrent;
    std::vector<int> asked;  // the weekends whose standings are asked for
    int shownEvent;          // "NumCurrentEvent", 0 when not written
  } cases[] = {
      {"between the first and second weekends", 1, false, false, false, {}, 0},
      {"between the second and third weekends", 2, false, false, false, {0}, 2},
      {"at the season's end", 2, true, false, false, {1}, 3},
      {"the current standings compared", 2, true, false, true, {2}, 3},
      {"the first weekend shown compared", 1, false, true, false, {-1}, 1},
      {"within the first weekend", 0, false, false, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pagetest::DataViews views;
    Widgets::DataView::IModel* view = views.Add("ResultsDataView", "NumCurrentEvent:int,Sources:[Points:uint]");
    // Declared before macro, which is given its address, so it outlives macro even when a failed
    // ASSERT leaves the test before RemoveModule.
    SeasonResults results;
    results.current = c.current;
    results.weekendEnded = c.weekendEnded;
    CMacroController macro{nullptr};
    macro.AddModule(&results);
    pagetest::LabelSink sink;
    ViewParams params;
    KIV::GVariant flag;
    flag.SetBool(c.showOnFirst);
    SetViewParam(params, "ShowOnFirstChampionshipRace", flag);
    flag.SetBool(c.showCurrent);
    SetViewParam(params, "ShowCurrentChampResults", flag);
    pagetest::PagePtr page = pagetest::MakePage("ChampRaceResultController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    // The parameters have to be in place before OnEnter, since the requests and rows checked below
    // depend on them.
    page->SetParams(&params);
    page->OnEnter();
    const auto& standings = static_cast<const ChampRaceResultController&>(*page);
    // Compares the whole list, so a repeated or extra request fails as surely as a wrong index.
    EXPECT_EQ(results.asked, c.asked);
    EXPECT_EQ(standings.ComparesPrevious(), !c.asked.empty());
    EXPECT_EQ(pagetest::ValueAt<int>(view, "NumCurrentEvent"), c.shownEvent);
    ASSERT_EQ(standings.GetRows().Count(), 3);
    EXPECT_EQ(pagetest::RowsOf(view, "Sources"), 3u);
    // The request for -1 is refused and yields no earlier standings, so that case has no moves to
    // check, although ComparesPrevious is still expected to be true.
    if (c.asked.size() == 1 && c.asked[0] >= 0) {
      EXPECT_EQ(standings.GetRows()[0].move, 1) << "R1 was second before";
      EXPECT_EQ(standings.GetRows()[1].move, -1);
      EXPECT_EQ(standings.GetRows()[2].move, 0);
    }
    macro.RemoveModule(&results);
  }
}
