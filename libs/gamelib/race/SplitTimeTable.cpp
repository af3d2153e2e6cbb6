/*
 * Ranks the rows of the split-time table and measures the time gaps between them. The rank queries
 * pass a value and a filter to CountSmaller, which counts the rows that beat row r, so ranks start
 * at 0 and equal values share one. The gap queries to the row ahead go through GapAhead in the
 * same manner. Nothing is cached: a query reads the rows as they stand, so its answer changes as
 * soon as a time or an exclusion flag does. An answer of 0 is also what an invalid row or split
 * gives, so callers that must tell the two apart check the index first.
 */
#include "gamelib/race/SplitTimeTable.h"

namespace {
bool SplitIndexValid(int s) { return s >= 0 && s < 3; }
// Subtracts in double and rounds once to float, so differences compared with each other have had
// the same rounding.
float SplitDiff(double a, double b) { return static_cast<float>(a - b); }
}  // namespace

// The filter is asked about the other rows only, not about r itself. With values 30, 31 and 31 the
// ranks are 0, 1 and 1, because only strictly smaller values count.
template <class Value, class Counted>
int SplitTimeTable::CountSmaller(int r, Value value, Counted counted) const {
  if (!ValidRow(r)) return 0;
  const float own = value(m_Rows[r]);
  int n = 0;
  for (int i = 0; i < m_iRowCount; ++i) {
    if (!Other(r, i) || !counted(m_Rows[i])) continue;
    if (value(m_Rows[i]) < own) ++n;
  }
  return n;
}

int SplitTimeTable::FindRow(const ParticipantId& participant) const {
  for (int i = 0; i < m_iRowCount && i < kMaxRows; ++i) {
    if (m_Rows[i].Participant == participant) return i;
  }
  // An unknown participant gives the same answer as the one in row 0; compare the row's
  // Participant where that matters.
  return 0;
}

int SplitTimeTable::RankInSector(int r, int s) const {
  if (!SplitIndexValid(s)) return 0;
  return CountSmaller(
      r, [s](const Row& row) { return row.fSplitTimes[s]; }, [s](const Row& row) { return row.fSplitTimes[s] != 0.0f; });
}

int SplitTimeTable::Rank(int r, int s) const {
  if (s == 0) return RankInSector(r, 0);
  if (s == 1 || s == 2) {
    // A sector is the difference of two neighbouring splits: 30.0 at split index 0 and 62.5 at
    // index 1 make 32.5 for s = 1.
    return CountSmaller(
        r, [s](const Row& row) { return SplitDiff(row.fSplitTimes[s], row.fSplitTimes[s - 1]); },
        [s](const Row& row) { return row.fSplitTimes[s] != 0.0f; });
  }
  if (s == -1) {
    return CountSmaller(
        r, [](const Row& row) { return SplitDiff(row.fTotalTime, row.fSplitTimes[2]); },
        [](const Row& row) { return row.fTotalTime != 0.0f; });
  }
  return 0;
}

int SplitTimeTable::RankByTotal(int r) const {
  return CountSmaller(
      r, [](const Row& row) { return row.fTotalTime; }, [](const Row& row) { return row.fTotalTime != 0.0f; });
}

int SplitTimeTable::RankByBase(int r) const {
  return CountSmaller(
      r, [](const Row& row) { return row.fBaseTime; }, [](const Row&) { return true; });
}

// Ranks by base time plus split time. The sum is rounded to float before it is compared, as
// GapToAheadCumulative does too, so both work on the same numbers.
int SplitTimeTable::RankCumulative(int r, int s) const {
  if (!SplitIndexValid(s)) return 0;
  return CountSmaller(
      r,
      [s](const Row& row) {
        return static_cast<float>(static_cast<double>(row.fBaseTime) + static_cast<double>(row.fSplitTimes[s]));
      },
      [s](const Row& row) { return row.fSplitTimes[s] != 0.0f; });
}

int SplitTimeTable::ProjectedPointsRank(int r, int s) const {
  if (!ValidRow(r) || !SplitIndexValid(s)) return 0;
  // Points held plus those the row would earn at its present cumulative position. The position is
  // 0-based and indexes m_PointsPerPosition directly, so entry 0 belongs to the leader.
  auto projected = [this, s](int row) {
    const int position = RankCumulative(row, s);
    const int bonus = position >= 0 && position < kMaxRows ? m_PointsPerPosition[position] : 0;
    return m_Rows[row].iPoints + bonus;
  };
  const int own = projected(r);
  int n = 0;
  for (int i = 0; i < m_iRowCount; ++i) {
    // More points is better, hence the comparison is the other way round from CountSmaller. Each
    // projection ranks its row anew, which makes the query quadratic in the number of rows.
    if (Other(r, i) && projected(i) > own) ++n;
  }
  return n;
}

// Finds the smallest positive difference between row r and another row, that is the nearest
// smaller value. Own 95.0 against 94.2 and 93.0 gives about 0.8. Equal values are not ahead, and
// differences of 10000 or more are ignored. s indexes the splits unchecked when skipZero is set,
// so the callers validate it.
template <class Value>
float SplitTimeTable::GapAhead(int r, int s, bool skipZero, Value value) const {
  if (!ValidRow(r)) return 0.0f;
  float g = 10000.0f;
  bool found = false;
  for (int i = 0; i < m_iRowCount; ++i) {
    if (i == r) continue;
    if (skipZero && m_Rows[i].fSplitTimes[s] == 0.0f) continue;
    const float d = SplitDiff(value(m_Rows[r]), value(m_Rows[i]));
    if (d < g && d > 0.0f && !m_Rows[i].bExcluded) {
      g = d;
      found = true;
    }
  }
  return found ? g : 0.0f;
}

template <class Value>
float SplitTimeTable::GapBehind(int r, int s, Value value) const {
  if (!ValidRow(r)) return 0.0f;
  float g = -10000.0f;
  bool found = false;
  for (int i = 0; i < m_iRowCount; ++i) {
    if (i == r) continue;
    const float d = SplitDiff(value(m_Rows[r]), value(m_Rows[i]));
    if (m_Rows[i].fSplitTimes[s] == 0.0f) {
      g = -d;
      found = true;
    }
    if (d > g && d < 0.0f && !m_Rows[i].bExcluded) {
      g = d;
      found = true;
    }
  }
  return found ? g : 0.0f;
}

float SplitTimeTable::GapToAheadInSector(int r, int s) const {
  if (!SplitIndexValid(s)) return 0.0f;
  return GapAhead(r, s, true, [s](const Row& row) { return static_cast<double>(row.fSplitTimes[s]); });
}

float SplitTimeTable::GapToAheadCumulative(int r, int s) const {
  if (!SplitIndexValid(s)) return 0.0f;
  return GapAhead(r, s, true, [s](const Row& row) {
    return static_cast<double>(static_cast<float>(static_cast<double>(row.fBaseTime) + row.fSplitTimes[s]));
  });
}

float SplitTimeTable::GapToAheadByBase(int r) const {
  // Split 0 is a mere filler here: with skipZero false it is not read.
  return GapAhead(r, 0, false, [](const Row& row) { return static_cast<double>(row.fBaseTime); });
}

float SplitTimeTable::GapToBehindInSector(int r, int s) const {
  if (!SplitIndexValid(s)) return 0.0f;
  return GapBehind(r, s, [s](const Row& row) { return static_cast<double>(row.fSplitTimes[s]); });
}

float SplitTimeTable::GapToBehindCumulative(int r, int s) const {
  if (!SplitIndexValid(s)) return 0.0f;
  return GapBehind(r, s, [s](const Row& row) {
    return static_cast<double>(static_cast<float>(static_cast<double>(row.fBaseTime) + row.fSplitTimes[s]));
  });
}

float SplitTimeTable::GapToBehindByBase(int r) const {
  if (!ValidRow(r)) return 0.0f;
  float g = -10000.0f;
  bool found = false;
  for (int i = 0; i < m_iRowCount; ++i) {
    if (i == r) continue;
    // Negative differences are rows behind, and the one closest to zero wins: base 100 against 103
    // and 107 gives -3. The result is therefore negative, or 0 when nobody is behind.
    const float d = SplitDiff(m_Rows[r].fBaseTime, m_Rows[i].fBaseTime);
    if (d > g && d < 0.0f && !m_Rows[i].bExcluded) {
      g = d;
      found = true;
    }
  }
  return found ? g : 0.0f;
}
