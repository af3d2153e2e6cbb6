#pragma once
// ONLINE::OnlineGameStatsContainer<Row>: a leaderboard page of best-time or sprint-season rows.
//
// The rank list keeps the ranks in arrival order. A sorted fill (a list of players, friends or a
// text query: the service gives no order) keeps the rows ordered by rank, so the rank list is then
// no longer parallel to the rows: read a sorted table by row position, an unsorted one by rank.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "net/StatsReadResults.h"
#include "online/records/OnlineGameStatsContainerBase.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"

namespace ONLINE {

template <class Row>
class OnlineGameStatsContainer : public OnlineGameStatsContainerBase {
  static_assert(std::is_base_of_v<OnlineStatsRowBase, Row>);

 public:
  explicit OnlineGameStatsContainer(KIV::uint32 reserve) : m_Reserve(reserve) {
    Clear();
    m_Rows.reserve(reserve);
    m_Ranks.reserve(reserve);
  }

  // Rows that read as invalid are dropped unless keep-invalid is set. Unsorted, the count then
  // becomes the table's total on the service and the first index the first kept row's rank - 1.
  KIV::int32 Fill(const NET::StatsReadResults& results, bool sort, int attribute) override {
    Clear();
    m_FirstIndex = 0;
    bool first = true;
    for (const NET::StatsReadResults::Row& result : results.m_rows) {
      Row row;
      row.FillFromResult(result, attribute);
      if (!row.IsValid && !m_KeepInvalid) continue;
      if (first && !sort) {
        m_FirstIndex = static_cast<KIV::int32>(static_cast<KIV::int64>(row.Rank) - 1);
        first = false;
      }
      m_Ranks.push_back(row.Rank);
      if (sort) {
        // The rows before are sorted already: after the last of equal or lower rank is where a
        // stable sort would put it.
        const auto at = std::upper_bound(m_Rows.begin(), m_Rows.end(), row.Rank,
                                         [](KIV::int32 rank, const Row& held) { return rank < held.Rank; });
        m_Rows.insert(at, row);
      } else {
        m_Rows.push_back(row);
      }
      ++m_Count;
    }
    if (!sort) m_Count = results.m_totalCount;
    return results.m_rows.Count();
  }

  void Clear() override {
    m_Rows.clear();
    m_Ranks.clear();
    m_Count = 0;
  }
  bool ContainsRank(KIV::int32 rank) const override {
    return std::find(m_Ranks.begin(), m_Ranks.end(), rank) != m_Ranks.end();
  }
  KIV::int32 GetRowCount() const override { return static_cast<KIV::int32>(m_Rows.size()); }
  KIV::int32 GetFirstRank() const override { return m_Ranks.empty() ? 0 : m_Ranks.front(); }
  KIV::int32 GetLastRank() const override { return m_Ranks.empty() ? 0 : m_Ranks.back(); }
  // The first row of the rank in row order: a sorted fill keeps the rank list in arrival order, so
  // its places do not name rows.
  const Row* GetRowByRank(KIV::int32 rank) const override {
    for (const Row& row : m_Rows) {
      if (row.Rank == rank) return &row;
    }
    return nullptr;
  }
  const Row* FindRowByUser(KIV::uint64 userId) const override {
    for (const Row& row : m_Rows) {
      if (row.UserId == userId) return &row;
    }
    return nullptr;
  }
  KIV::int32 GetRankOfUser(KIV::uint64 userId) const override {
    const Row* row = FindRowByUser(userId);
    return row != nullptr ? row->Rank : -1;
  }

  // The rank's place in the rank list; the list's length when absent.
  KIV::int32 IndexOfKey(KIV::int32 rank) const {
    return static_cast<KIV::int32>(std::find(m_Ranks.begin(), m_Ranks.end(), rank) - m_Ranks.begin());
  }
  // The row at a place of the row array; null past the end.
  const Row* GetRowAt(KIV::int32 index) const {
    return index >= 0 && index < static_cast<KIV::int32>(m_Rows.size()) ? &m_Rows[static_cast<size_t>(index)]
                                                                          : nullptr;
  }
  const OnlineTimeStatsRow* GetTimeRowAt(KIV::int32 index) const {
    if constexpr (std::is_same_v<Row, OnlineTimeStatsRow>) return GetRowAt(index);
    (void)index;
    return nullptr;
  }
  const OnlineSprintSeasonStatsRow* GetSprintSeasonRowAt(KIV::int32 index) const {
    if constexpr (std::is_same_v<Row, OnlineSprintSeasonStatsRow>) return GetRowAt(index);
    (void)index;
    return nullptr;
  }

  KIV::uint32 GetTotalCount() const { return m_Count; }
  KIV::int32 GetFirstIndex() const { return m_FirstIndex; }
  KIV::uint32 GetReserve() const { return m_Reserve; }
  void SetKeepInvalid(bool keep) { m_KeepInvalid = keep; }

 private:
  KIV::uint32 m_Count = 0;
  KIV::uint32 m_Reserve = 0;
  bool m_KeepInvalid = false;
  std::vector<Row> m_Rows;
  std::vector<KIV::int32> m_Ranks;
  KIV::int32 m_FirstIndex = 0;
};

using OnlineTimeStatsContainer = OnlineGameStatsContainer<OnlineTimeStatsRow>;
using OnlineSprintSeasonStatsContainer = OnlineGameStatsContainer<OnlineSprintSeasonStatsRow>;

}  // namespace ONLINE
