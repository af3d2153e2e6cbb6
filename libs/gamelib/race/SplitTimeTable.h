#pragma once
// The split-time table: each participant's times at the three split points of a lap with its total
// time, a base time and points, and the positions and gaps computed from them. Every query is a pure
// function of the table. A row index outside the rows in use answers 0.
#include "gamelib/race/ParticipantId.h"
#include "kiv/core/Types.h"

class SplitTimeTable {
 public:
  static constexpr int kMaxRows = 29;

  struct Row {
    float fBaseTime = 0.0f;    // added to the split times for cumulative positions
    float fTotalTime = 0.0f;   // the race time
    float fSplitTimes[3] = {};  // lap time at split 1 to 3; 0: not passed yet
    bool bExcluded = false;    // not counted in the other rows' positions and gaps
    ParticipantId Participant;
    KIV::int32 iPoints = 0;
  };

  // The first row of that participant, or 0.
  int FindRow(const ParticipantId& participant) const;
  int RankInSector(int r, int s) const;
  // s 0: the split; 1, 2: the sector ending at split s; -1: the last sector (total - split 3).
  int Rank(int r, int s) const;
  int RankByTotal(int r) const;
  int RankByBase(int r) const;
  int RankCumulative(int r, int s) const;
  int ProjectedPointsRank(int r, int s) const;
  float GapToAheadInSector(int r, int s) const;
  float GapToAheadCumulative(int r, int s) const;
  float GapToAheadByBase(int r) const;
  float GapToBehindInSector(int r, int s) const;
  float GapToBehindCumulative(int r, int s) const;
  float GapToBehindByBase(int r) const;

  // The rows in use, limited to kMaxRows.
  void SetRowCount(int count) { m_iRowCount = count < 0 ? 0 : (count > kMaxRows ? kMaxRows : count); }
  int GetRowCount() const { return m_iRowCount; }

  KIV::int32 m_iRowCount = 0;
  bool m_bFlag = false;
  Row m_Rows[kMaxRows];
  KIV::int32 m_PointsPerPosition[kMaxRows] = {};

 private:
  bool ValidRow(int r) const { return r >= 0 && r < m_iRowCount && r < kMaxRows; }
  bool Other(int r, int i) const { return i != r && !m_Rows[i].bExcluded; }
  template <class Value, class Counted>
  int CountSmaller(int r, Value value, Counted counted) const;
  template <class Value>
  float GapAhead(int r, int s, bool skipZero, Value value) const;
  template <class Value>
  float GapBehind(int r, int s, Value value) const;
};
