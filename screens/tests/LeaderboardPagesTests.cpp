// The online leaderboards: a provider's pages read from a local statistics service (the first read
// with the player's own row, a page held already, the next and the previous window, the friends
// read), the best-time and medal pages' rows as the player sees them, paging, the scope switch and
// the track drop-down, a page closed while its read runs, and replies that fail or carry bad rows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "career/stats/ZEPHStats.h"
#include "db/DataBaseMng.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/statistics/StatisticsRegistry.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/files/FileLayer.h"
#include "net/CRN_System.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LoopbackServer.h"
#include "online/OnlineManagerBase.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"
#include "raknet/TCPInterface.h"
#include "screens/online/LeaderboarsDataProvider.h"
#include "screens/online/OL_LeaderboardMainController.h"
#include "screens/online/OL_SS_LeaderboardMainController.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace leaderboard_pages_tests {

namespace fs = std::filesystem;
using NetTests::LoopbackServer;
using pagetest::ValueAt;

constexpr const char* kPlayer = "me";

class TestManager : public ONLINE::OnlineManagerBase {
 public:
  // There is no session here, and the per-frame and format hooks are empty: the tests use the
  // manager only for the statistics helper it holds.
  TestManager() : OnlineManagerBase(nullptr, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

class ManagerAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return nullptr; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return manager; }
  // Not owned. The fixture points it at its manager and withdraws this access object before that
  // manager is destroyed.
  ONLINE::OnlineManagerBase* manager = nullptr;
};

// The length is that of the complete body, so a reply cut afterwards carries less than it
// promises.
std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The number after `marker` in the request ("_offset(", "_limit("), -1 without one.
long long NumberAfter(const std::string& request, const std::string& marker) {
  // Only the first occurrence counts, and the parse stops at the first character that isn't part
  // of the number: "_limit(80)" gives 80. A marker with no number behind it would throw.
  const size_t at = request.find(marker);
  if (at == std::string::npos) return -1;
  return std::stoll(request.substr(at + marker.size()));
}

// What one read asked for, as the service saw it.
struct Seen {
  // The -1 defaults mean "not in the request". The requests for the player's value and for his
  // rank keep them for offset and limit.
  long long table = -1;
  long long offset = -1;
  long long limit = -1;
  bool ownRow = false;  // one of the three requests of the read around the player
  bool descending = false;
};

// The statistics service: ranked boards by table id, each row a nick and its packed value, answered
// to pages, to the player's own row and to his rank as the service does.
class Service {
 public:
  struct Entry {
    std::string nick;
    std::string value;  // the KEY0 JSON value as sent
  };
  // The handler uses the members of this object from the server's side, so they have to be built
  // before the server starts and must outlast it.
  Service()
      : m_server([this](int s, const std::string& request) {
          // While held, a request is noted but gets no answer and isn't recorded in m_seen, so the
          // read stays open for as long as the test needs it. Both flags are atomic because this
          // check comes before the lock is taken.
          if (m_hold) {
            m_held = true;
            return false;
          }
          std::lock_guard<std::mutex> hold(m_lock);
          LoopbackServer::Write(s, Answer(request));
          return true;
        }) {}

  // Runs with m_lock held by the handler, since it both reads the boards and appends to m_seen.
  // The kind of request is told from the text of its filter, and the order of a board's entries is
  // its ranking: nothing is sorted here.
  std::string Answer(const std::string& request) {
    Seen seen;
    seen.table = NumberAfter(request, "\"__customTableId\":");
    seen.descending = request.find("_orderBy(KEY0,descending)") != std::string::npos;
    // Looking up an unknown table creates an empty board, so such a read gets a valid reply
    // without rows and not an error.
    const std::vector<Entry>& board = m_boards[static_cast<int>(seen.table)];
    std::string rows;
    const auto add = [&rows](const std::string& row) { rows += (rows.empty() ? "" : ",") + row; };
    if (request.find("STAT_NICK.eq(") != std::string::npos) {
      seen.ownRow = true;
      for (const Entry& entry : board) {
        if (entry.nick == kPlayer) add("{\"KEY0\":" + entry.value + "}");
      }
    } else if (request.find("STAT_NICK.le(") != std::string::npos) {
      seen.ownRow = true;
      for (size_t i = 0; i < board.size(); ++i) {
        // The rank is sent as a quoted number counted from 1: the player at index 27 gives "28".
        // Without him on the board the list of rows stays empty.
        if (board[i].nick == kPlayer) add("{\"__aggregator0\":\"" + std::to_string(i + 1) + "\"}");
      }
    } else {
      seen.offset = NumberAfter(request, "_offset(");
      seen.limit = NumberAfter(request, "_limit(");
      // The third request around the player has no nick filter and is an ordinary page of a single
      // row. The limit of 1 is the only thing that sets it apart from a page read.
      seen.ownRow = seen.limit == 1;
      const long long extra = m_extraRows;
      // Without an offset the start is -1 and the loop doesn't run. The end is the smaller of the
      // board's size and offset plus limit, so offset 50 with limit 80 on 95 rows sends ranks 51
      // to 95. Extra rows push the end past what was asked for.
      for (long long i = seen.offset; i >= 0 && i < seen.offset + seen.limit + extra && i < static_cast<long long>(board.size()); ++i) {
        const Entry& entry = board[static_cast<size_t>(i)];
        // Each row repeats the total of the whole board, not of the page. A claimed total above 0
        // replaces it, which lets the service promise rows it doesn't have.
        add("{\"STAT_NICK\":\"" + entry.nick + "\",\"__aggregator0\":\"" + std::to_string(m_claimedTotal > 0 ? m_claimedTotal : board.size()) +
            "\",\"KEY0\":" + entry.value + "}");
      }
    }
    m_seen.push_back(seen);
    const std::string whole = Ok("{\"CustomTableRows\":[" + rows + "]}");
    // The cut is made after the header was written, so the Content-Length still counts the
    // complete body while only the first half of the reply goes out.
    return m_cut ? whole.substr(0, whole.size() / 2) : whole;
  }
  // The page reads (not the reads around the player) since the last call.
  std::vector<Seen> TakePageReads() {
    // Taking the reads also clears the log, reads around the player included, so the next call
    // counts from here. Tests call it just before the step they want to measure as well.
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Seen> pages;
    for (const Seen& seen : m_seen) {
      if (!seen.ownRow) pages.push_back(seen);
    }
    m_seen.clear();
    return pages;
  }

  void SetBoard(int table, std::vector<Entry> board) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_boards[table] = std::move(board);
  }
  // The settings below are changed only while no read runs.
  std::mutex m_lock;
  std::map<int, std::vector<Entry>> m_boards;
  std::vector<Seen> m_seen;
  std::atomic<bool> m_hold{false};
  std::atomic<bool> m_held{false};
  bool m_cut = false;
  long long m_extraRows = 0;
  // 0 means that the true size of the board is reported.
  size_t m_claimedTotal = 0;
  LoopbackServer m_server;  // last: its thread stops before the rest goes
};

// Rank r rode 60 + r seconds on the sample's vehicle 2 at the second level; the player sits at rank
// `player` (0: not on the board).
std::vector<Service::Entry> TimeBoard(int count, int player) {
  std::vector<Service::Entry> board;
  for (int rank = 1; rank <= count; ++rank) {
    // Ranks start at 1, so a player of 0 matches none and the board holds only "rider1", "rider2"
    // and so on.
    const std::string nick = rank == player ? kPlayer : "rider" + std::to_string(rank);
    // The time is packed together with the vehicle and the level into one number, which goes out
    // as a bare JSON number. Rank 1 gets 61 seconds, rank 28 gets 88.
    board.push_back({nick, std::to_string(ONLINE::PackTimeStatsValue(60.0f + static_cast<float>(rank),
                                                                     DB::FindVehicleByNumber(2),
                                                                     DB::GetSimulationLevelAt(1)))});
  }
  return board;
}

std::string Text(const TextLib::TextEntry& entry) {
  // Keeps only the low byte of each character, which is enough for the plain ASCII names and
  // numbers compared here. A null text gives an empty string.
  std::string out;
  for (const char16_t* c = entry.GetText(nullptr); c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

// The sample database, a signed-in player, the statistics service on a loopback port, the online
// manager with its statistics helper, the profile's statistics and the pages' data views.
class LeaderboardTest : public dbtest::DbFolderTest {
 protected:
  // The order matters: the database must be loaded before boards and bindings can be looked up,
  // and the service must run before its host can be written to the settings file.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    m_service = std::make_unique<Service>();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete on disk before the network system is created.
    std::ofstream("Data/BackEnd.ini") << "[BACKEND]\nSTATS_HOST = " << m_service->m_server.Host() << "\n";
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    CZL_ProfileMng::DestroyInstance();
    m_profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
    // The account has the nick that the service compares its rows with, which is what makes a row
    // on a board the player's own.
    m_profiles->GetPCProfile()->SetAccountData(kPlayer, "", "pw");
    m_profiles->GetPCProfile()->SetOnline();
    m_profiles->GetPCProfile()->Refresh();
    m_profiles->SetActiveUser(0);
    m_manager = std::make_unique<TestManager>();
    m_access.manager = m_manager.get();
    Screens::SetOnlinePagesAccess(&m_access);
    // The registry is given the address of the fixture's statistics, so TearDown has to unregister
    // them before the fixture goes.
    dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &m_stats,
                                            ZEPHStats::StatsContainer::GetMetadata());
    m_views = std::make_unique<pagetest::DataViews>();
    const std::string timeRow = "State:string,Num:int,Player:text,Constructor:text,Simulation:text,Time:float";
    const std::string medalRow = "State:string,Num:int,Player:text,Bronzes:uint,Silvers:uint,Golds:uint,Champs:uint";
    // The own row's place is a text: a number, or empty while he has none.
    const std::string ownTime = "State:string,Num:text,Player:text,Constructor:text,Simulation:text,Time:float";
    const std::string ownMedals = "State:string,Num:text,Player:text,Bronzes:uint,Silvers:uint,Golds:uint,Champs:uint";
    // Both boards share these fields because both pages are driven by the same paging code. Only
    // the columns of their rows differ.
    const std::string common =
        "GlobalDataSize:uint,FocusIndex:int,GlobalDataStartIndex:int,CurrentIndex:int,GlobalDataIndex:int,Title:text,";
    m_views->Add("OL_LeaderBoardDV", common + "Category:text,Track:text,Source:[" + timeRow +
                                         "],MyRowVisible:bool,MyRow:{" + ownTime + "}");
    m_views->Add("OL_SS_LeaderboardDV", common + "Source:[" + medalRow + "],MyRowVisible:bool,MyRow:{" + ownMedals + "}");
    m_views->Add("OL_LeadListButtonDV",
                 "DropDownEnabled:bool,ActualDropDown:string,IsSwitchEnabled:bool,OL_LeadListButton:[State:string],"
                 "DropDown_Categories:{ButtonNumberName:string,ItemData:[Response:string,Text:text,Image:string]},"
                 "DropDown_Tracks:{ItemData:[Response:string,Text:text,Image:string]}");
    m_views->Add("OL_LeaderBoardWaitingDV", "Visible:bool");
  }
  // Goes roughly backwards through SetUp. The access is withdrawn before the manager it points to
  // is destroyed, and the service goes after the network system, so no client is left when its
  // port closes.
  void TearDown() override {
    m_views.reset();
    dblib::GetStatisticsRegistry().Unregister(&m_stats);
    Screens::SetOnlinePagesAccess(nullptr);
    m_manager.reset();
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    m_service.reset();
    dbtest::DbFolderTest::TearDown();
  }
  // Frames of the statistics manager and the step until done (at most 5 s of wall time).
  void RunUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    // Running out of time is not reported here: the function simply returns. Callers have to check
    // the state they waited for, or a hanging read would look like a finished one.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      // The replies are handled on this thread, inside Update, so without these calls a read would
      // never finish however long the test slept.
      m_manager->GetStatsHelper().GetStatsManager().Update();
      if (step) step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool HelperIdle() {
    // Both conditions are needed for rest: nothing waiting in the helper and nothing running in
    // the manager below it. Only then may a test change the service's settings.
    return m_manager->GetStatsHelper().GetQueuedCount() == 0 && !m_manager->GetStatsHelper().GetStatsManager().IsBusy();
  }
  template <class Page>
  Page* Make(const char* name) {
    m_page = pagetest::MakePage(name, nullptr, &m_sink);
    // The fixture keeps the page, and the pointer returned is only borrowed. It is null when the
    // name gives a page of another class, so the tests check it first.
    return dynamic_cast<Page*>(m_page.get());
  }
  // Frames of the page until it shows what it waited for.
  template <class Page>
  void Settle(Page& page) {
    RunUntil([&] { return !page.IsBusy() && HelperIdle(); }, [&] { page.Update(1.0f / 60.0f); });
    // One more frame after the read has ended lets the page put the result into its view. It also
    // guarantees at least one frame when the page wasn't busy to begin with.
    page.Update(1.0f / 60.0f);
    ASSERT_FALSE(page.IsBusy());
  }
  Widgets::DataView::IModel* TimeView() { return pagetest::DataViews::Find("OL_LeaderBoardDV"); }
  template <class T>
  T Row(Widgets::DataView::IModel* view, int row, const char* field) {
    return ValueAt<T>(view, ("Source/" + std::to_string(row) + "/" + field).c_str());
  }
  // The first track of the MX1 championship: the page's default track, as the sample has no "Italy".
  static CObjectId FirstMx1Track() {
    KIV::CGrowableArray<CObjectId> weekends;
    DB::GetChampionshipEntryIds(weekends, DB::FindChampionshipOfCategory(GameDataIds::kMX1)->m_Key);
    // An empty id when the championship has no weekends; no board is then bound to it.
    return weekends.IsEmpty() ? CObjectId() : DB::FindWeekend(weekends[0])->m_Track;
  }
  int TimeTable(const CObjectId& track, const CObjectId& category = GameDataIds::kMX1) {
    const DB::OLLeaderboardBinding* binding = DB::FindOLLeaderboardBinding(track, category);
    // The -1 for a track and class without a board of their own isn't a valid table, so a test
    // that uses it by mistake finds no rows.
    return binding != nullptr ? binding->m_RakNetId : -1;
  }

  std::unique_ptr<Service> m_service;
  CZL_PCProfileMng* m_profiles = nullptr;
  std::unique_ptr<TestManager> m_manager;
  ManagerAccess m_access;
  ZEPHStats::StatsContainer m_stats;
  std::unique_ptr<pagetest::DataViews> m_views;
  pagetest::LabelSink m_sink;
  pagetest::PagePtr m_page;
};

// ---------------------------------------------------------------------------------------------------
// The provider

TEST_F(LeaderboardTest, AProviderReadsWindowsAroundThePageAndThePlayersRowOnce) {
  const CObjectId track("SampleTrack");
  m_service->SetBoard(TimeTable(track), TimeBoard(95, 28));
  TimeLeaderboardProvider provider;
  provider.m_RowsPerRead = 80;
  provider.m_PageSize = 10;
  // The requested row is rounded down to the start of its page before the window is placed around
  // it: row 95 becomes 90.
  provider.m_bAlignToPage = true;
  provider.m_Filter.InsertOrAssign(CObjectId("Category"), GameDataIds::kMX1);
  provider.m_Filter.InsertOrAssign(CObjectId("Track"), track);

  struct Step {
    const char* what;
    KIV::uint32 requestedRow;
    long long readOffset;  // -1: answered from the rows held
    int firstRank, lastRank;
  };
  // The steps share one provider and build on each other: what is held after one step decides
  // whether the next one reads. A window starts half of the 80 rows before the page, so page 90
  // reads from 50, and page 0 would start at -40 and is held at 0.
  const Step steps[] = {
      {"the first page always reads, from the top", 0, 0, 1, 80},
      {"row 25's page (ranks 20 and 30 held) costs no read", 25, -1, 1, 80},
      {"the next window: row 95 starts its page at 90, 40 rows before", 95, 50, 51, 95},
      {"back to a page before the window", 5, 0, 1, 80},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    provider.m_RequestedRow = step.requestedRow;
    provider.Request();
    // Waiting for the helper as well makes sure that the reads around the player have ended too,
    // before the log is taken and cleared.
    RunUntil([&] { return provider.m_Busy == 0 && HelperIdle(); });
    EXPECT_EQ(provider.m_Busy, 0);
    EXPECT_EQ(provider.m_Error, 0);
    const std::vector<Seen> reads = m_service->TakePageReads();
    // No page request may have reached the service, while the checks on the table below still
    // apply: it must be unchanged from the step before.
    if (step.readOffset < 0) {
      EXPECT_TRUE(reads.empty());
    } else {
      ASSERT_EQ(reads.size(), 1u);
      EXPECT_EQ(reads[0].offset, step.readOffset);
      EXPECT_EQ(reads[0].limit, 80);
      EXPECT_EQ(reads[0].table, TimeTable(track)) << "the table bound to the track and class";
      EXPECT_TRUE(reads[0].descending) << "the fastest time, the largest packed value, ranks first";
    }
    const TimeLeaderboardProvider::Table& table = provider.GetTable();
    EXPECT_EQ(table.GetFirstRank(), step.firstRank);
    EXPECT_EQ(table.GetLastRank(), step.lastRank);
    EXPECT_EQ(table.GetTotalCount(), 95u);
    ASSERT_NE(table.GetRowByRank(step.firstRank), nullptr);
    // The time is derived from the rank, so this catches rows that were stored under the wrong
    // rank when the window doesn't start at 1.
    EXPECT_FLOAT_EQ(table.GetRowByRank(step.firstRank)->Time, 60.0f + static_cast<float>(step.firstRank));
    // The player's own row, read with the first request only.
    EXPECT_EQ(provider.GetOwnPosition(), 27u);
    EXPECT_EQ(std::u16string(provider.m_OwnRow.GetName()), u"me");
    EXPECT_FLOAT_EQ(provider.m_OwnRow.Time, 88.0f);
  }
  // The index is relative to the rows held, which works here because the last step brought the
  // window back to the top.
  EXPECT_EQ(provider.GetOwnIndexInTable(), 27u) << "rank 28 is the 28th row of the top window";

  // Friends: the listed read from the top, every time, the rows ordered by rank.
  provider.SetFriendsMode(1);
  // Two identical requests must give two reads: unlike a global page, the friends' list isn't
  // answered from the rows already held.
  for (int i = 0; i < 2; ++i) {
    provider.m_RequestedRow = 0;
    provider.Request();
    RunUntil([&] { return provider.m_Busy == 0 && HelperIdle(); });
    const std::vector<Seen> reads = m_service->TakePageReads();
    ASSERT_EQ(reads.size(), 1u) << i;
    EXPECT_EQ(reads[0].offset, 0);
    EXPECT_EQ(reads[0].limit, 101);
  }
  // The limit of 101 is above the size of the board, so all 95 rows arrive in the one read.
  EXPECT_EQ(provider.GetTable().GetRowCount(), 95);
}

TEST_F(LeaderboardTest, AFailedReadEmptiesBothTablesAndTheNextRequestAsksForThePlayersRowAgain) {
  const CObjectId track("SampleTrack");
  m_service->SetBoard(TimeTable(track), TimeBoard(30, 12));
  TimeLeaderboardProvider provider;
  provider.m_RowsPerRead = 80;
  provider.m_PageSize = 10;
  provider.m_Filter.InsertOrAssign(CObjectId("Category"), GameDataIds::kMX1);
  provider.m_Filter.InsertOrAssign(CObjectId("Track"), track);
  provider.Request();
  RunUntil([&] { return provider.m_Busy == 0 && HelperIdle(); });
  // A good read comes first, so that there are rows and a position that the failure has to clear
  // or keep.
  ASSERT_EQ(provider.GetTable().GetRowCount(), 30);
  ASSERT_EQ(provider.GetOwnPosition(), 11u);

  struct Case {
    const char* what;
    bool cut;
    long long extraRows;
  };
  // The first case breaks the transfer. The second is a well-formed reply that breaks the
  // contract: 106 rows for a limit of 101, which must be refused whole and not cut to size.
  const Case cases[] = {{"a reply cut short", true, 0}, {"more rows than the page asked for", false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_service->m_cut = c.cut;
    m_service->m_extraRows = c.extraRows;
    // The board now has 200 rows, more than the limit, so that the extra rows really exist and can
    // be sent.
    m_service->SetBoard(TimeTable(track), TimeBoard(200, 12));
    provider.SetFriendsMode(1);  // reads whatever the table holds
    provider.Request();
    RunUntil([&] { return provider.m_Busy == 0 && HelperIdle(); });
    EXPECT_EQ(provider.m_Error, 1);
    EXPECT_EQ(provider.m_Busy, 0);
    EXPECT_EQ(provider.GetTable().GetRowCount(), 0) << "no row of an earlier page is left to be shown";
    EXPECT_EQ(provider.GetOwnReader()->GetContainer().GetRowCount(), 0);
    // The mark is taken back so that the next request includes the player's row. If it stayed set,
    // his row would remain empty after a single bad reply.
    EXPECT_FALSE(provider.m_bOwnRowRequested);
    EXPECT_EQ(provider.GetOwnPosition(), 11u) << "the last known position stays";
  }
  m_service->m_cut = false;
  m_service->m_extraRows = 0;
  m_service->TakePageReads();
  provider.Request();
  RunUntil([&] { return provider.m_Busy == 0 && HelperIdle(); });
  EXPECT_EQ(provider.m_Error, 0);
  EXPECT_TRUE(provider.m_bOwnRowReceived) << "the own row is read again";
  // The provider is still in friends mode, so of the 200 riders the first 101 are read. The
  // earlier error doesn't block the request.
  EXPECT_EQ(provider.GetTable().GetRowCount(), 101);
}

TEST_F(LeaderboardTest, WithoutAnOnlineManagerARequestEndsAtOnceAsFailed) {
  Screens::SetOnlinePagesAccess(nullptr);
  SprintSeasonLeaderboardProvider provider;
  provider.m_PageSize = 7;
  // No frames are run after this call: the failure has to be known on return, since without a
  // manager nothing would ever end the wait.
  provider.Request();
  EXPECT_EQ(provider.m_Busy, 0);
  EXPECT_EQ(provider.m_Error, 1);
  // The medal board is the same whatever the filter says, so the provider's empty filter is enough
  // to find it.
  EXPECT_EQ(ONLINE::OnlineSprintSeasonStatsRow::FindSprintSeasonTable(provider.m_Filter),
            static_cast<KIV::uint32>(DB::FindSprintSeasonLeaderboardBinding()->m_RakNetId));
  ONLINE::LeaderboardFilter noTrack;
  noTrack.InsertOrAssign(CObjectId("Category"), GameDataIds::kMX1);
  // A time board needs both the class and the track. A missing track and an unknown one give the
  // same "no table" value and not some other class's board.
  EXPECT_EQ(ONLINE::OnlineTimeStatsRow::FindTableByCatTrack(noTrack), ONLINE::kNoLeaderboardTable);
  noTrack.InsertOrAssign(CObjectId("Track"), CObjectId("NoSuchTrack"));
  EXPECT_EQ(ONLINE::OnlineTimeStatsRow::FindTableByCatTrack(noTrack), ONLINE::kNoLeaderboardTable);
}

// ---------------------------------------------------------------------------------------------------
// The best-time page

TEST_F(LeaderboardTest, TheBestTimePageShowsRanksNamesBikesAndTimesAndThePlayersOwnRow) {
  OL_LeaderboardMainController* page = Make<OL_LeaderboardMainController>("OL_LeaderboardMainController");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetClassID().IsA(OL_BaseLeaderboardMainController::StaticClassId()));
  EXPECT_TRUE(page->GetClassID().IsA(ViewControllerClassId()));
  // The first track of the MX1 championship stands in for the default, which the sample has not.
  const CObjectId first = FirstMx1Track();
  auto board = TimeBoard(23, 4);
  // The name is longer than the view shows, and the backslash is doubled so that JSON, not C++,
  // decodes the control character. The page keeps 32 characters, so of this name only x's are
  // left.
  board[6].nick = std::string(40, 'x') + "\\u0001";  // a long name with a control character
  // A JSON string where a number belongs. One bad value must spoil only its own row, not the page
  // around it.
  board[8].value = "\"fast\"";                      // a damaged time
  m_service->SetBoard(TimeTable(first), board);

  page->OnEnter();
  // The waiting sign and the busy state are checked before any frame has run, so entering the page
  // must set them itself.
  EXPECT_TRUE(ValueAt<bool>(pagetest::DataViews::Find("OL_LeaderBoardWaitingDV"), "Visible"));
  EXPECT_TRUE(page->IsBusy());
  Settle(*page);
  EXPECT_EQ(page->GetSelectedTrack(), first);
  EXPECT_FALSE(ValueAt<bool>(pagetest::DataViews::Find("OL_LeaderBoardWaitingDV"), "Visible"));

  Widgets::DataView::IModel* view = TimeView();
  EXPECT_EQ(ValueAt<unsigned>(view, "GlobalDataSize"), 23u);
  ASSERT_EQ(pagetest::RowsOf(view, "Source"), 10u);
  const DB::VehiclesConstructor* maker = DB::FindVehiclesConstructor(DB::FindVehicleByNumber(2)->m_VehiclesConstructor);
  ASSERT_NE(maker, nullptr);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    if (i == 8) {
      // The row keeps its place on the page, so the riders after it are still shown with their
      // true ranks: index 9 is number 10.
      EXPECT_EQ(Row<int>(view, i, "Num"), 0) << "the damaged row shows as an empty line";
      EXPECT_EQ(Text(Row<TextLib::TextEntry>(view, i, "Player")), "");
      continue;
    }
    EXPECT_EQ(Row<int>(view, i, "Num"), i + 1);
    EXPECT_FLOAT_EQ(Row<float>(view, i, "Time"), 61.0f + static_cast<float>(i));
    EXPECT_TRUE(Row<TextLib::TextEntry>(view, i, "Constructor") == maker->m_Name);
    EXPECT_TRUE(Row<TextLib::TextEntry>(view, i, "Simulation") == DB::GetSimulationLevelAt(1)->m_Text);
    const std::string name = i == 3 ? "me" : i == 6 ? std::string(32, 'x') : "rider" + std::to_string(i + 1);
    EXPECT_EQ(Text(Row<TextLib::TextEntry>(view, i, "Player")), name);
    EXPECT_EQ(Row<KIV::TString<char>>(view, i, "State"), KIV::TString<char>(i == 3 ? "State_Player" : "State_Default"));
  }
  EXPECT_TRUE(ValueAt<bool>(view, "MyRowVisible"));
  EXPECT_EQ(Text(ValueAt<TextLib::TextEntry>(view, "MyRow/Num")), "4");
  EXPECT_EQ(Text(ValueAt<TextLib::TextEntry>(view, "MyRow/Player")), "me");
  // His row is read separately from the page. Rank 4 gives 64 seconds, the same as in the list,
  // but with a state of its own for the line below it.
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "MyRow/Time"), 64.0f);
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "MyRow/State"), KIV::TString<char>("State_First_Player"));
  EXPECT_TRUE(ValueAt<bool>(pagetest::DataViews::Find("OL_LeadListButtonDV"), "IsSwitchEnabled"));
}

TEST_F(LeaderboardTest, PagingLoadsTheNextAndPreviousPagesAtTheListsEdgesOnly) {
  OL_LeaderboardMainController* page = Make<OL_LeaderboardMainController>("OL_LeaderboardMainController");
  ASSERT_NE(page, nullptr);
  m_service->SetBoard(TimeTable(FirstMx1Track()), TimeBoard(23, 0));
  page->OnEnter();
  Settle(*page);
  Widgets::DataView::IModel* view = TimeView();
  // The focus is set before each press because the list, not the controller, moves within a page.
  // The page start carries over from step to step, so the order of the rows matters.
  struct Step {
    const char* what;
    int focus;          // the list's item before the press
    const char* press;
    int pageStart, cursor, rows, firstNum;
  };
  const Step steps[] = {
      {"down within the page: the list moves by itself", 4, "DOWN_PRESSED", 0, 4, 10, 1},
      {"down on the last row: the second page", 9, "DOWN_PRESSED", 10, 0, 10, 11},
      {"down again: the third page shows 3 rows", 9, "DOWN_PRESSED", 20, 0, 3, 21},
      {"down on its last row: nothing (10 + 20 is not below 23)", 2, "DOWN_PRESSED", 20, 2, 3, 21},
      {"up on the first row: the second page, its last row focused", 0, "UP_PRESSED", 10, 9, 10, 11},
      {"up on a middle row: nothing", 5, "UP_PRESSED", 10, 5, 10, 11},
      {"top", 5, "LEADERBOARDS_TOP", 0, 0, 10, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Reports the focused item as the list does. The controller compares it with the edges of the
    // page: 9 of 10 rows on a full page, 2 on the last one with 3 rows.
    pagetest::Change(OL_BaseLeaderboardMainController::kDataList, step.focus);
    pagetest::Act(*page, step.press);
    page->Update(1.0f / 60.0f);
    Settle(*page);
    EXPECT_EQ(page->GetPageStart(), step.pageStart);
    EXPECT_EQ(page->GetCursor(), step.cursor);
    EXPECT_EQ(page->GetGlobalCursor(), step.pageStart + step.cursor);
    EXPECT_EQ(pagetest::RowsOf(view, "Source"), static_cast<unsigned>(step.rows));
    EXPECT_EQ(Row<int>(view, 0, "Num"), step.firstNum);
    EXPECT_EQ(ValueAt<int>(view, "GlobalDataStartIndex"), step.pageStart);
  }
  // The first read already brings all 23 rows. Page 10 needs ranks 10 and 20 and is served from
  // them, page 20 looks for rank 30 and reads, going back to page 10 is free, and the top always
  // reads.
  EXPECT_EQ(m_service->TakePageReads().size(), 3u)
      << "the first window, then the last page and the top again (no rank 30, no rank 0 held), the rest from it";
}

TEST_F(LeaderboardTest, MyPositionScopeSwitchAndTrackChoiceReloadTheRightBoard) {
  OL_LeaderboardMainController* page = Make<OL_LeaderboardMainController>("OL_LeaderboardMainController");
  ASSERT_NE(page, nullptr);
  const CObjectId first = FirstMx1Track();
  m_service->SetBoard(TimeTable(first), TimeBoard(40, 28));
  page->OnEnter();
  Settle(*page);
  Widgets::DataView::IModel* view = TimeView();
  ASSERT_EQ(page->GetOwnPosition(), 27u);

  pagetest::Act(*page, "LEADERBOARDS_MY_POSITION");
  Settle(*page);
  // 27 divided by 10 gives page 2, which starts at 20, and the remainder 7 is the row in which he
  // is marked.
  EXPECT_EQ(page->GetPageStart(), 20) << "position 27 with pages of 10";
  EXPECT_EQ(Row<KIV::TString<char>>(view, 7, "State"), KIV::TString<char>("State_Player"));

  // Empties the log, so that the single read counted further down can only come from the switch to
  // friends.
  m_service->TakePageReads();
  pagetest::Act(*page, "LEADERBOARDS_GLOBAL");
  EXPECT_FALSE(page->IsBusy()) << "already global: no reload";
  pagetest::Act(*page, "LEADERBOARDS_FRIENDS");
  EXPECT_TRUE(page->IsBusy());
  // The second switch isn't kept for later either: once the read has ended, the scope is still
  // friends and no second read was made.
  pagetest::Act(*page, "LEADERBOARDS_GLOBAL");  // dropped while the read runs
  Settle(*page);
  EXPECT_EQ(page->GetScope(), OL_BaseLeaderboardMainController::kScopeFriends);
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "Title") == TextLib::TextEntry::FromKey("LEADERBOARDS_TITLE_FRIENDS", 0));
  EXPECT_EQ(page->GetPageStart(), 0);
  EXPECT_EQ(page->GetOwnPosition(), 27u) << "his place in the friends' list";
  const std::vector<Seen> reads = m_service->TakePageReads();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].limit, 101);
  EXPECT_EQ(Text(ValueAt<TextLib::TextEntry>(view, "MyRow/Num")), "28");

  // The track drop-down: an entry past the list only closes it; another track reads its own board.
  ASSERT_GE(page->GetTracks().Count(), 2);
  pagetest::Act(*page, "CHANGE_TRACK");
  Widgets::DataView::IModel* buttons = pagetest::DataViews::Find("OL_LeadListButtonDV");
  EXPECT_TRUE(ValueAt<bool>(buttons, "DropDownEnabled"));
  EXPECT_EQ(ValueAt<KIV::TString<char>>(buttons, "ActualDropDown"), KIV::TString<char>("DropDown_Tracks"));
  // An index two past the number of tracks. The choice has to be checked against the list before
  // it is used; here the drop-down closes and the selected track stays.
  pagetest::Act(*page, ("Track_" + std::to_string(page->GetTracks().Count() + 2)).c_str());
  EXPECT_FALSE(ValueAt<bool>(buttons, "DropDownEnabled"));
  EXPECT_FALSE(page->IsBusy());
  EXPECT_EQ(page->GetSelectedTrack(), first);
  const CObjectId second = page->GetTracks()[1];
  // This board has five riders and not the player, so his position from the first track must not
  // be carried over to the new one.
  m_service->SetBoard(TimeTable(second), TimeBoard(5, 0));
  pagetest::Act(*page, "Track_1");
  Settle(*page);
  EXPECT_EQ(page->GetSelectedTrack(), second);
  const std::vector<Seen> trackReads = m_service->TakePageReads();
  ASSERT_EQ(trackReads.size(), 1u);
  EXPECT_EQ(trackReads[0].table, TimeTable(second));
  EXPECT_EQ(pagetest::RowsOf(view, "Source"), 5u);
  // Not on this board and no local best: no own row, and no jump to a position.
  EXPECT_FALSE(ValueAt<bool>(view, "MyRowVisible"));
  pagetest::Act(*page, "LEADERBOARDS_MY_POSITION");
  EXPECT_FALSE(page->IsBusy());
  EXPECT_EQ(page->GetPageStart(), 0);
}

TEST_F(LeaderboardTest, AFailedReadShowsAnEmptyPageAndTheLocalBestTime) {
  OL_LeaderboardMainController* page = Make<OL_LeaderboardMainController>("OL_LeaderboardMainController");
  ASSERT_NE(page, nullptr);
  // The local best is stored without a level, and its 75.5 seconds differ from the 63 that the
  // service has for rank 3, so the time shown tells which source it came from.
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, FirstMx1Track(), GameDataIds::kMX1,
                                         ONLINE::PackTimeStatsValue(75.5f, DB::FindVehicleByNumber(2), nullptr)));
  m_service->SetBoard(TimeTable(FirstMx1Track()), TimeBoard(12, 3));
  page->OnEnter();
  Settle(*page);
  Widgets::DataView::IModel* view = TimeView();
  ASSERT_EQ(Text(ValueAt<TextLib::TextEntry>(view, "MyRow/Num")), "3");
  // The next read fails: no rows, and the local best time without a place, though his last place is kept.
  m_service->m_cut = true;
  // Changing the scope forces a read, which is now cut short. The page must fall back on its local
  // data and not keep showing the rows of the global board.
  pagetest::Act(*page, "LEADERBOARDS_FRIENDS");
  Settle(*page);
  EXPECT_EQ(ValueAt<unsigned>(view, "GlobalDataSize"), 0u);
  EXPECT_EQ(pagetest::RowsOf(view, "Source"), 0u);
  EXPECT_FALSE(ValueAt<bool>(pagetest::DataViews::Find("OL_LeadListButtonDV"), "IsSwitchEnabled"));
  EXPECT_TRUE(ValueAt<bool>(view, "MyRowVisible"));
  // The place is an empty text and not the old 3: a local time has no rank, even though the
  // provider still remembers the last position.
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "MyRow/Num") == TextLib::TextEntry::FromKey("EMPTY_STRING", 0));
  EXPECT_FLOAT_EQ(ValueAt<float>(view, "MyRow/Time"), 75.5f);
  EXPECT_EQ(Text(ValueAt<TextLib::TextEntry>(view, "MyRow/Player")), "me");
}

TEST_F(LeaderboardTest, AServiceThatCountsMoreRowsThanItHasEndsTheBoardWhereItsRowsEnd) {
  OL_LeaderboardMainController* page = Make<OL_LeaderboardMainController>("OL_LeaderboardMainController");
  ASSERT_NE(page, nullptr);
  m_service->SetBoard(TimeTable(FirstMx1Track()), TimeBoard(12, 0));
  // The figure fits in 32 unsigned bits but not in 32 signed ones, so it would turn negative if it
  // passed through an int.
  m_service->m_claimedTotal = 4000000000u;
  page->OnEnter();
  Settle(*page);
  // The first window asks for more than 12 rows and gets 12, which shows where the board really
  // ends. The page takes that as the total over the claimed one.
  EXPECT_EQ(page->GetTotal(), 12u);
  pagetest::Change(OL_BaseLeaderboardMainController::kDataList, 9);
  pagetest::Act(*page, "DOWN_PRESSED");
  page->Update(1.0f / 60.0f);
  Settle(*page);
  EXPECT_EQ(page->GetPageStart(), 10);
  // Index 1 is the last row of the second page. The next page would start at 20, which isn't below
  // 12, so the press does nothing; with the claimed total it would lead to an empty page.
  pagetest::Change(OL_BaseLeaderboardMainController::kDataList, 1);
  pagetest::Act(*page, "DOWN_PRESSED");
  page->Update(1.0f / 60.0f);
  EXPECT_EQ(page->GetPageStart(), 10) << "no page past the rows the service has";
  EXPECT_EQ(pagetest::RowsOf(TimeView(), "Source"), 2u);
}

TEST_F(LeaderboardTest, ClosingAPageWhileItsReadRunsCancelsTheRead) {
  m_service->m_hold = true;
  {
    OL_LeaderboardMainController* page = Make<OL_LeaderboardMainController>("OL_LeaderboardMainController");
    ASSERT_NE(page, nullptr);
    page->OnEnter();
    // The page has to be closed while its request is really open, so the test waits until the
    // service has received it and not just until the page is busy.
    RunUntil([&] { return m_service->m_held.load(); }, [&] { page->Update(1.0f / 60.0f); });
    ASSERT_TRUE(m_service->m_held.load()) << "the read reached the service";
    EXPECT_EQ(m_manager->GetStatsHelper().GetQueuedCount(), 2u) << "the page's rows and the player's own row";
    // Destroying the page must withdraw both of its queued reads at once, before any further
    // update. A reply that came later would otherwise be delivered to a page that is gone.
    m_page.reset();
  }
  EXPECT_EQ(m_manager->GetStatsHelper().GetQueuedCount(), 0u);
  EXPECT_FALSE(m_manager->GetStatsHelper().GetStatsManager().IsBusy());
  // Nothing answers the closed page; a new page reads anew.
  m_service->m_hold = false;
  // These updates give anything left over from the cancelled read the chance to arrive while no
  // page exists.
  for (int i = 0; i < 20; ++i) m_manager->GetStatsHelper().GetStatsManager().Update();
  OL_SS_LeaderboardMainController* next = Make<OL_SS_LeaderboardMainController>("OL_SS_LeaderboardMainController");
  ASSERT_NE(next, nullptr);
  next->OnEnter();
  Settle(*next);
  // No board was set for the medals, so the service answers with no rows. That is a successful
  // read of an empty table, and the cancelled one has left no error behind.
  EXPECT_EQ(next->GetProvider().m_Error, 0);
}

// ---------------------------------------------------------------------------------------------------
// The medal table

TEST_F(LeaderboardTest, TheMedalTableShowsSevenRowsAPageAndThePlayersOwnMedals) {
  std::vector<Service::Entry> board;
  for (int rank = 1; rank <= 9; ++rank) {
    // Only the titles vary, falling from 9 at rank 1 to 1 at rank 9. The three medal counts are
    // different from each other, so columns that were swapped would be noticed.
    board.push_back({"rider" + std::to_string(rank),
                     std::to_string(ONLINE::PackSprintSeasonValue(static_cast<KIV::uint16>(10 - rank), 5, 4, 3))});
  }
  m_service->SetBoard(DB::FindSprintSeasonLeaderboardBinding()->m_RakNetId, board);
  m_stats.m_oOnlineStats.SSCompletedChamps = 1;
  // Two counts share one 32-bit value, one in each half: 6 shifted by 16 puts the golds in the
  // upper half. In the next value the upper half holds 2 bronzes and the lower half 7 silvers.
  m_stats.m_oOnlineStats.SS_evo_safevar1 = 6 << 16;       // golds
  m_stats.m_oOnlineStats.SS_evo_safevar2 = (2 << 16) | 7;  // bronzes, silvers

  OL_SS_LeaderboardMainController* page = Make<OL_SS_LeaderboardMainController>("OL_SS_LeaderboardMainController");
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  Settle(*page);
  Widgets::DataView::IModel* view = pagetest::DataViews::Find("OL_SS_LeaderboardDV");
  EXPECT_EQ(page->GetPageSize(), 7);
  ASSERT_EQ(pagetest::RowsOf(view, "Source"), 7u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Row<int>(view, i, "Num"), i + 1);
    // Index 0 is rank 1 with 9 titles, and index 6 is rank 7 with 3.
    EXPECT_EQ(Row<unsigned>(view, i, "Champs"), static_cast<unsigned>(9 - i));
    EXPECT_EQ(Row<unsigned>(view, i, "Golds"), 5u);
    EXPECT_EQ(Row<unsigned>(view, i, "Silvers"), 4u);
    EXPECT_EQ(Row<unsigned>(view, i, "Bronzes"), 3u);
    EXPECT_EQ(Text(Row<TextLib::TextEntry>(view, i, "Player")), "rider" + std::to_string(i + 1));
  }
  // Not on the board: his own titles and medals, without a place.
  EXPECT_TRUE(ValueAt<bool>(view, "MyRowVisible"));
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "MyRow/Num") == TextLib::TextEntry::FromKey("EMPTY_STRING", 0));
  // The player isn't on the service's board, so these numbers can only come from the local
  // statistics set above, unpacked from their halves.
  EXPECT_EQ(ValueAt<unsigned>(view, "MyRow/Champs"), 1u);
  EXPECT_EQ(ValueAt<unsigned>(view, "MyRow/Golds"), 6u);
  EXPECT_EQ(ValueAt<unsigned>(view, "MyRow/Silvers"), 7u);
  EXPECT_EQ(ValueAt<unsigned>(view, "MyRow/Bronzes"), 2u);
  EXPECT_EQ(Text(ValueAt<TextLib::TextEntry>(view, "MyRow/Player")), "me");

  // Index 6 is the last of seven rows. The next page starts at 7, below the total of 9, and holds
  // the two riders that are left, the second of them with rank 9.
  pagetest::Change(OL_BaseLeaderboardMainController::kDataList, 6);
  pagetest::Act(*page, "DOWN_PRESSED");
  page->Update(1.0f / 60.0f);
  Settle(*page);
  EXPECT_EQ(page->GetPageStart(), 7);
  ASSERT_EQ(pagetest::RowsOf(view, "Source"), 2u);
  EXPECT_EQ(Row<int>(view, 1, "Num"), 9);
}

}  // namespace leaderboard_pages_tests
