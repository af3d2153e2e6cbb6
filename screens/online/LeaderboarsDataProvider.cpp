/*
 * Fetches leaderboard rows asynchronously and tracks where the player stands among them. Request
 * fills in the two readers' requests and queues them on the statistics helper; PrepareRequest then
 * completes the query, and OnResults or OnFailure stores the outcome and calls back into the
 * provider through functors. OnTableData and OnTableError turn those calls into the busy and error
 * state that a page can poll. The readers hold raw pointers to the provider's functors, so these
 * must be cleared before the provider goes.
 */
#include "screens/online/LeaderboarsDataProvider.h"

#include <new>

#include "net/StatsReadRequest.h"
#include "net/StatsReadResults.h"
#include "net/transport/PoolAllocator.h"
#include "online/OnlineManagerBase.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::TableDataProvider::PrepareRequest(NET::StatsReadRequest& query) {
  // The helper's query, or a plain reset, has to come first; the table, column and order are then
  // added on top of it.
  if (m_pHelper != nullptr) {
    m_pHelper->BuildReadQuery(query, m_Request);
  } else {
    query.Reset();
  }
  // The table id is looked up here and not in Request, so the filter as it stands when the query
  // is prepared decides the table. An unhooked reader uses 0 instead of calling a provider that is
  // gone.
  const KIV::uint32 table = m_pTableIdFunctor != nullptr ? m_pTableIdFunctor->Call() : 0u;
  query.AddTableId(static_cast<KIV::int32>(table));
  query.AddColumn(0, "KEY0", 0);
  // Both packed values rank higher values first (a faster time, more titles and medals).
  query.SetOrder(0, 1);
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::TableDataProvider::OnResults(const NET::StatsReadResults* results,
                                                                         KIV::int32 detail) {
  (void)detail;
  // Two different kinds meet here: m_Request.m_Kind says how the rows were selected, while the
  // reader's own m_Kind says which of the two readers this is.
  const bool sort = m_Request.m_Kind == ONLINE::LeaderboardRequest::kListedPlayers ||
                    m_Request.m_Kind == ONLINE::LeaderboardRequest::kListedMode ||
                    m_Request.m_Kind == ONLINE::LeaderboardRequest::kText;
  m_ReadRows = 0;
  // Null results count as an empty answer and not as a failure: the table is cleared and the data
  // functor still runs.
  if (results != nullptr) {
    m_ReadRows = m_Table.Fill(*results, sort, 0);
  } else {
    m_Table.Clear();
  }
  // Called last because OnTableData reads the table just filled.
  if (m_pDataFunctor != nullptr) (*m_pDataFunctor)(m_Kind);
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::TableDataProvider::OnFailure() {
  // The table itself is not touched here; a provider still hooked up clears both tables in
  // OnTableError.
  m_ReadRows = 0;
  if (m_pErrorFunctor != nullptr) (*m_pErrorFunctor)(m_Kind);
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
LeaderboarsDataProvider<Row, Finder>::LeaderboarsDataProvider()
    : m_TableIdFunctor(this, &LeaderboarsDataProvider::FindTableId),
      m_DataFunctor(this, &LeaderboarsDataProvider::OnTableData),
      m_ErrorFunctor(this, &LeaderboarsDataProvider::OnTableError) {
  // MakeReader stores the addresses of the three functor members, which are already built at this
  // point. Those addresses are also why the provider cannot be copied. Either reader may come out
  // null, which Request checks.
  m_MainTable = MakeReader(kPageRows);
  m_OwnTable = MakeReader(kOwnRow);
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
LeaderboarsDataProvider<Row, Finder>::~LeaderboarsDataProvider() {
  // A reader still queued lives on in the helper's queue: it must reach nothing of ours.
  Unhook(m_MainTable.get());
  Unhook(m_OwnTable.get());
  // This gives up the provider's share alone; a reader that the queue still holds stays alive
  // until the queue lets go of it.
  m_MainTable.reset();
  m_OwnTable.reset();
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
std::shared_ptr<typename LeaderboarsDataProvider<Row, Finder>::TableDataProvider>
LeaderboarsDataProvider<Row, Finder>::MakeReader(KIV::uint32 kind) {
  std::shared_ptr<TableDataProvider> reader;
  try {
    // allocate_shared reports lack of memory by throwing. The catch turns that into a null reader,
    // so the constructor does not fail.
    reader = std::allocate_shared<TableDataProvider>(NET::PoolAllocator<TableDataProvider>(), kind);
  } catch (const std::bad_alloc&) {
    OnlinePagesLog().Error("leaderboard: no memory for the table reader of kind %u", kind);
    return nullptr;
  }
  reader->m_pDataFunctor = &m_DataFunctor;
  reader->m_pErrorFunctor = &m_ErrorFunctor;
  reader->m_pTableIdFunctor = &m_TableIdFunctor;
  return reader;
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::Unhook(TableDataProvider* reader) {
  // Null is accepted because MakeReader may have failed.
  if (reader == nullptr) return;
  reader->m_pDataFunctor = nullptr;
  reader->m_pErrorFunctor = nullptr;
  reader->m_pTableIdFunctor = nullptr;
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
const typename LeaderboarsDataProvider<Row, Finder>::Table& LeaderboarsDataProvider<Row, Finder>::GetTable() const {
  // The function returns a reference, so the fallback has to outlive the call. It has static
  // storage, one for each instantiation of the template.
  static const Table s_empty(0);
  return m_MainTable != nullptr ? m_MainTable->GetContainer() : s_empty;
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
KIV::uint32 LeaderboarsDataProvider<Row, Finder>::FindTableId() {
  const KIV::uint32 table = Finder(m_Filter);
  if (table == ONLINE::kNoLeaderboardTable) {
    OnlinePagesLog().Warning("leaderboard: the database binds no leaderboard to the page's filter");
  }
  return table;
}

// Request has already set m_Busy to 1 when it calls this, so the flag must be taken back here or
// the page would wait for a reply that never comes.
template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::Refuse(const char* why) {
  OnlinePagesLog().Warning("leaderboard: no read sent: %s", why);
  m_Busy = 0;
  m_Error = 1;
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::Request() {
  m_Busy = 1;
  KIV::uint32 start = m_RequestedRow;
  // Rounds down to the first row of the page: row 37 with a page size of 10 gives 37 - 7 = 30. The
  // zero test guards the remainder.
  if (m_bAlignToPage && m_PageSize != 0) start -= start % m_PageSize;
  const KIV::uint32 half = m_RowsPerRead / 2;
  // Centres the read on the start row. With 50 rows per read, start 30 gives window 5; start 10
  // gives 0, because 10 - 25 would wrap round in unsigned arithmetic.
  const KIV::uint32 window = half < start ? start - half : 0u;

  // The shortcut is for the global board alone; the friends list is read again on each Request.
  // Both ends of the page must be in the table, and a hit returns before the own row is
  // considered.
  if (m_FriendsMode == 0 && m_MainTable != nullptr) {
    const Table& table = m_MainTable->GetContainer();
    if (table.ContainsRank(static_cast<KIV::int32>(start)) &&
        table.ContainsRank(static_cast<KIV::int32>(start + m_PageSize))) {
      m_Busy = 0;
      m_Error = 0;
      return;
    }
  }

  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  if (manager == nullptr) return Refuse("there is no online manager");
  if (m_MainTable == nullptr || m_OwnTable == nullptr) return Refuse("the table readers could not be made");
  ONLINE::OnlineStatsHelper& helper = manager->GetStatsHelper();

  ONLINE::LeaderboardRequest& main = m_MainTable->m_Request;
  main.m_Start = static_cast<KIV::int32>(window);
  main.m_Count = static_cast<KIV::int32>(m_RowsPerRead);
  main.m_Kind = m_FriendsMode != 0 ? ONLINE::LeaderboardRequest::kListedMode : ONLINE::LeaderboardRequest::kRange;
  // The helper is set before the reader is queued, as PrepareRequest builds its query through this
  // pointer.
  m_MainTable->m_pHelper = &helper;
  helper.AddRequest(m_MainTable, 0);

  // The own row is asked for once and not with every page. ResetTables and OnTableError clear the
  // flag, so the next Request that reaches this point asks again.
  if (!m_bOwnRowRequested) {
    m_bOwnRowRequested = true;
    ONLINE::LeaderboardRequest& own = m_OwnTable->m_Request;
    own.m_Count = 1;
    own.m_Kind = ONLINE::LeaderboardRequest::kAroundPlayer;
    m_OwnTable->m_pHelper = &helper;
    helper.AddRequest(m_OwnTable, 0);
  }
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
KIV::uint64 LeaderboarsDataProvider<Row, Finder>::GetOwnIndexInTable() const {
  // A real position fits in the low 32 bits, while kNoPosition has all 64 set, so a non-zero upper
  // half means that no position is known.
  if ((m_OwnPosition >> 32) != 0 || m_MainTable == nullptr) return kNoPosition;
  const Table& table = m_MainTable->GetContainer();
  // Positions count from 0 and ranks from 1: position 41 is looked up as rank 42.
  const KIV::int32 rank = static_cast<KIV::int32>(m_OwnPosition) + 1;
  if (!table.ContainsRank(rank)) return kNoPosition;
  // A sorted table (friends) keeps its rank list in arrival order: the place is the row's.
  for (KIV::int32 i = 0; i < table.GetRowCount(); ++i) {
    if (table.GetRowAt(i)->Rank == rank) return static_cast<KIV::uint32>(i);
  }
  return kNoPosition;
}

// Filter, page size and friends mode are kept, so the next Request reads the same board from row
// 0.
template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::ResetTables() {
  m_bOwnRowRequested = false;
  m_bOwnRowReceived = false;
  m_RequestedRow = 0;
  if (m_MainTable != nullptr) m_MainTable->GetContainer().Clear();
  if (m_OwnTable != nullptr) m_OwnTable->GetContainer().Clear();
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::OnTableData(KIV::uint32 kind) {
  // A page's reply ends the wait only after the own row has been answered. On the first Request, a
  // page that arrives first leaves m_Busy at 1 and the own row's reply clears it; for later pages
  // the page's reply is enough.
  if (m_bOwnRowReceived) {
    m_Error = 0;
    m_Busy = 0;
  }
  if (kind != kOwnRow || m_OwnTable == nullptr) return;
  const Table& own = m_OwnTable->GetContainer();
  const KIV::int32 rank = own.GetFirstRank();
  const Row* row = own.GetRowCount() > 0 ? own.GetRowByRank(rank) : nullptr;
  // A rank below 1 names no place on the board: the reply is not the player's position.
  if (row != nullptr && rank >= 1) {
    m_OwnRow.Assign(*row);
    // Rank 1 becomes position 0. Going through uint32 keeps the upper half zero, which
    // GetOwnIndexInTable relies on.
    m_OwnPosition = static_cast<KIV::uint32>(rank - 1);
  } else {
    if (row != nullptr) OnlinePagesLog().Warning("leaderboard: the player's own row came with rank %d, ignored", rank);
    m_OwnPosition = kNoPosition;
  }
  // Set even when no usable row came: a player who is not on the board has been answered too, and
  // later pages must not wait for him.
  m_bOwnRowReceived = true;
  m_Busy = 0;
  m_Error = 0;
}

template <class Row, KIV::uint32 (*Finder)(const ONLINE::LeaderboardFilter&)>
void LeaderboarsDataProvider<Row, Finder>::OnTableError(KIV::uint32 kind) {
  (void)kind;
  // Whichever reader failed, both tables are dropped and the own row is due again, so a retry
  // starts from a clean state at row 0.
  m_bOwnRowRequested = false;
  m_bOwnRowReceived = false;
  m_RequestedRow = 0;
  if (m_MainTable != nullptr) m_MainTable->GetContainer().Clear();
  if (m_OwnTable != nullptr) m_OwnTable->GetContainer().Clear();
  m_Busy = 0;
  m_Error = 1;
}

// The template bodies live in this source file, so each Row and Finder pair in use needs an
// instantiation here, matching the extern declaration in the header; without it the program would
// not link.
template class LeaderboarsDataProvider<ONLINE::OnlineTimeStatsRow, &ONLINE::OnlineTimeStatsRow::FindTableByCatTrack>;
template class LeaderboarsDataProvider<ONLINE::OnlineSprintSeasonStatsRow,
                                       &ONLINE::OnlineSprintSeasonStatsRow::FindSprintSeasonTable>;
