// The split-time table's positions and gaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/race/SplitTimeTable.h"

namespace split_tests {

// Feeds small hand-written tables to the split-time table and checks positions, which start at 0,
// and gaps, which are positive to the row ahead and negative to the row behind. Table turns the
// short input rows into a filled SplitTimeTable, and the tests then query it or change its rows
// directly. Split times run on from the start of the lap, so a single sector is the difference of
// two neighbours.
struct RowIn {
  float base;
  float total;
  float s0, s1, s2;
  bool excluded = false;
  int points = 0;
};

// The row count is set before the rows are filled. Participants are named by index, P0, P1 and so
// on, so that FindRow can tell them apart.
SplitTimeTable Table(const std::vector<RowIn>& rows) {
  SplitTimeTable t;
  t.SetRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    SplitTimeTable::Row& r = t.m_Rows[i];
    r.fBaseTime = rows[i].base;
    r.fTotalTime = rows[i].total;
    r.fSplitTimes[0] = rows[i].s0;
    r.fSplitTimes[1] = rows[i].s1;
    r.fSplitTimes[2] = rows[i].s2;
    r.bExcluded = rows[i].excluded;
    r.iPoints = rows[i].points;
    r.Participant = ParticipantId::ParticipantIdFromId(CObjectId(("P" + std::to_string(i)).c_str()));
  }
  return t;
}

// With nobody to compare against, a gap is 0 and not the row's own time.
TEST(SplitTimeTable, OneRowAnswersZeroEverywhere) {
  const SplitTimeTable t = Table({{5.0f, 100.0f, 10.0f, 20.0f, 30.0f}});
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(t.RankInSector(0, s), 0);
    EXPECT_EQ(t.Rank(0, s), 0);
    EXPECT_EQ(t.RankCumulative(0, s), 0);
    EXPECT_EQ(t.ProjectedPointsRank(0, s), 0);
    EXPECT_EQ(t.GapToAheadInSector(0, s), 0.0f);
    EXPECT_EQ(t.GapToBehindInSector(0, s), 0.0f);
    EXPECT_EQ(t.GapToAheadCumulative(0, s), 0.0f);
    EXPECT_EQ(t.GapToBehindCumulative(0, s), 0.0f);
  }
  EXPECT_EQ(t.Rank(0, -1), 0);
  EXPECT_EQ(t.RankByTotal(0), 0);
  EXPECT_EQ(t.RankByBase(0), 0);
  EXPECT_EQ(t.GapToAheadByBase(0), 0.0f);
  EXPECT_EQ(t.GapToBehindByBase(0), 0.0f);
}

TEST(SplitTimeTable, PositionsShareTiesSkipUnpassedSplitsAndExcludedRows) {
  const SplitTimeTable t = Table({
      {0.0f, 90.0f, 10.0f, 25.0f, 40.0f},
      {0.0f, 95.0f, 10.0f, 22.0f, 41.0f},
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},           // not passed yet
      {0.0f, 80.0f, 9.0f, 20.0f, 35.0f, true},  // excluded
  });
  // RankInSector compares the stored split times, while Rank compares the differences between
  // them. Both count the rows that are strictly faster, so equal times share a position.
  EXPECT_EQ(t.RankInSector(0, 0), 0);
  EXPECT_EQ(t.RankInSector(1, 0), 0);  // tie
  EXPECT_EQ(t.RankInSector(2, 0), 0);  // its 0 is below every reached time
  EXPECT_EQ(t.RankInSector(3, 0), 0);  // its own position is still computed
  EXPECT_EQ(t.Rank(0, 1), 1);          // sector 2: 15 against 12
  EXPECT_EQ(t.Rank(1, 1), 0);
  EXPECT_EQ(t.Rank(1, 2), 1);  // 19 against 15
  EXPECT_EQ(t.Rank(0, -1), 0);  // last sector: 50 against 54, 45 excluded, 0 ignored
  EXPECT_EQ(t.Rank(1, -1), 1);
  EXPECT_EQ(t.RankByTotal(1), 1);
  EXPECT_EQ(t.RankByTotal(3), 0);
  // A split index past the third yields 0, the same answer as first place.
  EXPECT_EQ(t.Rank(0, 7), 0);
  EXPECT_EQ(t.RankInSector(0, 3), 0);
}

TEST(SplitTimeTable, CumulativeBaseAndProjectedPoints) {
  SplitTimeTable t = Table({
      {100.0f, 0.0f, 10.0f, 0.0f, 0.0f, false, 5},
      {95.0f, 0.0f, 12.0f, 0.0f, 0.0f, false, 0},
      {90.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, 20},
  });
  // Index 0 holds the points for the leading position.
  t.m_PointsPerPosition[0] = 25;
  t.m_PointsPerPosition[1] = 18;
  EXPECT_EQ(t.RankCumulative(0, 0), 1);  // 110 against 107; row 2 has not passed
  EXPECT_EQ(t.RankCumulative(1, 0), 0);
  EXPECT_EQ(t.RankByBase(0), 2);  // zero values count
  EXPECT_EQ(t.RankByBase(2), 0);
  // Projected: row 0 = 5 + 18, row 1 = 0 + 25, row 2 = 20 + 25 (its cumulative position is 0).
  EXPECT_EQ(t.ProjectedPointsRank(0, 0), 2);
  // The totals are 23, 25 and 45, and here the higher value ranks first. Rows 1 and 2 both take
  // the 25 points, as each has cumulative position 0.
  EXPECT_EQ(t.ProjectedPointsRank(1, 0), 1);
  EXPECT_EQ(t.ProjectedPointsRank(2, 0), 0);
  EXPECT_FLOAT_EQ(t.GapToAheadCumulative(0, 0), 3.0f);
  EXPECT_FLOAT_EQ(t.GapToAheadByBase(0), 5.0f);
  // The nearest later base is 95, so 90 - 95 = -5.
  EXPECT_FLOAT_EQ(t.GapToBehindByBase(2), -5.0f);
}

TEST(SplitTimeTable, GapsAheadAndBehind) {
  SplitTimeTable t = Table({
      {0.0f, 0.0f, 12010.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 10.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 13.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 12.0f, 0.0f, 0.0f, true},
  });
  // Row 2 is the closest ahead at 13, but 12010 - 13 = 11997 exceeds the limit, and the answer
  // falls back to 0.
  EXPECT_EQ(t.GapToAheadInSector(0, 0), 0.0f) << "the nearest is more than 10000 s ahead";
  EXPECT_FLOAT_EQ(t.GapToAheadInSector(2, 0), 3.0f) << "the excluded row at 12 is passed over";
  EXPECT_FLOAT_EQ(t.GapToBehindInSector(1, 0), -3.0f);
  EXPECT_EQ(t.GapToBehindInSector(0, 0), 0.0f);
  // A row that has not passed the split: the negated own split, unless a later row behind is nearer.
  t.m_Rows[2].fSplitTimes[0] = 0.0f;
  EXPECT_FLOAT_EQ(t.GapToBehindInSector(1, 0), -10.0f);
  // Setting the same count again keeps the row contents: row 1 still has its 10, so the new
  // neighbour at 11 gives 10 - 11 = -1.
  t.SetRowCount(4);
  t.m_Rows[3].bExcluded = false;
  t.m_Rows[3].fSplitTimes[0] = 11.0f;
  EXPECT_FLOAT_EQ(t.GapToBehindInSector(1, 0), -1.0f);
}

TEST(SplitTimeTable, FindRowAndIndexesOutsideTheTable) {
  SplitTimeTable t = Table({{0, 10, 1, 2, 3}, {0, 20, 2, 3, 4}});
  EXPECT_EQ(t.FindRow(t.m_Rows[1].Participant), 1);
  // An unknown participant gets 0, which cannot be told from a match on the first row.
  EXPECT_EQ(t.FindRow(ParticipantId::ParticipantIdFromId(CObjectId("Nobody"))), 0);
  for (int r : {-1, 2, 29, 1000}) {
    EXPECT_EQ(t.RankByTotal(r), 0);
    EXPECT_EQ(t.Rank(r, -1), 0);
    EXPECT_EQ(t.GapToAheadInSector(r, 0), 0.0f);
    EXPECT_EQ(t.GapToBehindByBase(r), 0.0f);
    EXPECT_EQ(t.ProjectedPointsRank(r, 0), 0);
  }
  // The count is clamped at both ends, to kMaxRows and to 0.
  t.SetRowCount(40);
  EXPECT_EQ(t.GetRowCount(), SplitTimeTable::kMaxRows);
  t.SetRowCount(-3);
  EXPECT_EQ(t.GetRowCount(), 0);
}

}  // namespace split_tests
