// The championship standings rows: the points, the gap to the leader and the move since the
// standings compared with, row by row in the standings' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "screens/results/ChampRaceResultController.h"

namespace {

struct Standing {
  const char* rider;
  KIV::uint32 points;
};

void MakeStandings(GameData::EventResult& result, const std::vector<Standing>& table) {
  result.InitForChampionship(ChampStandings::kMaxRows);
  for (const Standing& s : table) {
    ASSERT_TRUE(result.AddParticipant(ParticipantId(CObjectId(s.rider))));
    result.GetChampItem(result.GetUsedCount() - 1)->ChampPoints = s.points;
  }
}

struct Expected {
  const char* state;
  bool hasGap;
  int gap;
  bool hasMove;
  int move;
};

}  // namespace

TEST(ChampStandingsRows, GapsToTheLeaderAndMovesSinceTheStandingsBefore) {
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
    ChampStandings::BuildRows(current, c.before.empty() ? nullptr : &previous,
                              [&player](const ParticipantId& who) { return who == player; }, rows);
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
  rows.PushBack(ChampStandings::Row{});
  ChampStandings::BuildRows(current, nullptr, nullptr, rows);
  EXPECT_EQ(rows.Count(), 0);
}
