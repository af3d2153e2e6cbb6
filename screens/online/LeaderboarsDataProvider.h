#pragma once
// LeaderboarsDataProvider<Row, Finder>: reads one online leaderboard page by page and finds the
// player's own row. Two table readers are queued on the online manager's statistics helper: kind 1
// holds the rows of the page being shown (a window of rows per read around it), kind 2 the player's
// own row. Finder names the leaderboard's table from the provider's filter.
//
// The readers may outlive the provider in the helper's queue (a page closes mid-read): the provider
// unhooks them as it goes, so a read that ends later calls nothing.
//
// Main thread only.
#include <memory>

#include "kiv/core/Functor.h"
#include "kiv/core/Types.h"
#include "online/OnlineStatsHelper.h"
#include "online/StatsReadingHelper.h"
#include "online/records/LeaderboardFilter.h"
#include "online/records/OnlineGameStatsContainer.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"

namespace NET {
class StatsReadRequest;
class StatsReadResults;
}  // namespace NET

// A member function of a C object without arguments; an unbound functor answers a default R.
template <class R, class C>
class LeaderboardRetFunctor : public KIV::GRetFunctor<R> {
 public:
  using Method = R (C::*)();
  LeaderboardRetFunctor(C* object, Method method) : m_object(object), m_method(method) {}
  R Call() override { return m_object != nullptr && m_method != nullptr ? (m_object->*m_method)() : R{}; }

 private:
  C* m_object;
  Method m_method;
};

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
class LeaderboarsDataProvider {
 public:
  using Table = ONLINE::OnlineGameStatsContainer<Row>;
  static constexpr KIV::uint64 kNoPosition = ~0ull;
  static constexpr KIV::uint32 kTableReserve = 128;
  static constexpr KIV::uint32 kPageRows = 1;  // a reader of the page shown
  static constexpr KIV::uint32 kOwnRow = 2;    // the reader of the player's own row

  class TableDataProvider : public ONLINE::StatsReadingHelper {
   public:
    explicit TableDataProvider(KIV::uint32 kind) : m_Table(kTableReserve), m_Kind(kind) {}
    // The helper's query of the request, on the finder's table, ranked by column 0.
    void PrepareRequest(NET::StatsReadRequest& query) override;
    // Lists of players (friends, a text) come unordered and are sorted; ranges keep the service's order.
    void OnResults(const NET::StatsReadResults* results, KIV::int32 detail) override;
    void OnFailure() override;
    void ClearResults() override { m_Table.Clear(); }
    Table& GetContainer() { return m_Table; }
    const Table& GetContainer() const { return m_Table; }

    ONLINE::LeaderboardRequest m_Request;
    Table m_Table;
    KIV::uint32 m_Kind;
    KIV::int32 m_ReadRows = 0;  // rows the last read returned, kept or not
    // Not owned: the provider's, cleared as it goes.
    KIV::GFunctor1<KIV::uint32>* m_pDataFunctor = nullptr;
    KIV::GFunctor1<KIV::uint32>* m_pErrorFunctor = nullptr;
    KIV::GRetFunctor<KIV::uint32>* m_pTableIdFunctor = nullptr;
    ONLINE::OnlineStatsHelper* m_pHelper = nullptr;
  };

  LeaderboarsDataProvider();
  virtual ~LeaderboarsDataProvider();
  LeaderboarsDataProvider(const LeaderboarsDataProvider&) = delete;
  LeaderboarsDataProvider& operator=(const LeaderboarsDataProvider&) = delete;

  // The rows of the page being shown; an empty table when the reader could not be made.
  virtual const Table& GetTable() const;

  // Asks for the page around the requested row (nothing read when a global page already holds it),
  // and the first time for the player's own row too. Without an online manager, or without the
  // readers, the request ends at once as failed (error 1, not busy).
  void Request();
  // 0 the global leaderboard, 1 the player's friends.
  void SetFriendsMode(KIV::int32 mode) { m_FriendsMode = mode; }
  KIV::uint64 GetOwnPosition() const { return m_OwnPosition; }
  // The own row's place among the page's rows; kNoPosition when the page does not hold it.
  KIV::uint64 GetOwnIndexInTable() const;
  // Both tables emptied and the own row asked for again by the next Request.
  void ResetTables();

  KIV::uint32 FindTableId();
  void OnTableData(KIV::uint32 kind);
  void OnTableError(KIV::uint32 kind);

  TableDataProvider* GetMainReader() const { return m_MainTable.get(); }
  TableDataProvider* GetOwnReader() const { return m_OwnTable.get(); }

  LeaderboardRetFunctor<KIV::uint32, LeaderboarsDataProvider> m_TableIdFunctor;
  KIV::GFunctor1C<LeaderboarsDataProvider, KIV::uint32> m_DataFunctor;
  KIV::GFunctor1C<LeaderboarsDataProvider, KIV::uint32> m_ErrorFunctor;
  bool m_bOwnRowRequested = false;
  bool m_bOwnRowReceived = false;
  bool m_bAlignToPage = false;
  KIV::int32 m_FriendsMode = 0;
  KIV::uint64 m_OwnPosition = kNoPosition;
  KIV::uint32 m_RowsPerRead = 1;
  KIV::uint32 m_PageSize = 0;
  KIV::uint32 m_RequestedRow = 0;
  KIV::int32 m_Error = 0;
  KIV::int32 m_Busy = 0;
  ONLINE::LeaderboardFilter m_Filter;
  std::shared_ptr<TableDataProvider> m_MainTable;
  std::shared_ptr<TableDataProvider> m_OwnTable;
  Row m_OwnRow;

 private:
  std::shared_ptr<TableDataProvider> MakeReader(KIV::uint32 kind);
  void Unhook(TableDataProvider* reader);
  // Ends the request as failed without a read.
  void Refuse(const char* why);
};

using TimeLeaderboardProvider =
    LeaderboarsDataProvider<ONLINE::OnlineTimeStatsRow, &ONLINE::OnlineTimeStatsRow::FindTableByCatTrack>;
using SprintSeasonLeaderboardProvider =
    LeaderboarsDataProvider<ONLINE::OnlineSprintSeasonStatsRow, &ONLINE::OnlineSprintSeasonStatsRow::FindSprintSeasonTable>;

extern template class LeaderboarsDataProvider<ONLINE::OnlineTimeStatsRow, &ONLINE::OnlineTimeStatsRow::FindTableByCatTrack>;
extern template class LeaderboarsDataProvider<ONLINE::OnlineSprintSeasonStatsRow,
                                              &ONLINE::OnlineSprintSeasonStatsRow::FindSprintSeasonTable>;
