// The online statistics helper: leaderboard reads queued one after another on the statistics
// manager against a local HTTP server, the observers told how each ended, the queue dropped after a
// failure, and the leaderboard requests turned into read queries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/IObject.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_System.h"
#include "net/StatsReadRequest.h"
#include "net/StatsReadResults.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LoopbackServer.h"
#include "online/OnlineStatsHelper.h"
#include "online/StatsReadingHelper.h"
#include "raknet/TCPInterface.h"

namespace {

namespace fs = std::filesystem;
using NetTests::LoopbackServer;
using ONLINE::LeaderboardRequest;
using ONLINE::OnlineStatsHelper;

// A leaderboard table's reader: one table, ranked by KEY0, whatever its request asks.
class TableReader : public ONLINE::StatsReadingHelper {
 public:
  TableReader(OnlineStatsHelper& helper, KIV::int32 table, std::vector<std::string>& log)
      : m_helper(helper), m_table(table), m_log(log) {}
  // BuildReadQuery starts the query afresh, so the table id, column and order have to be added
  // after it; set earlier, they would be lost.
  void PrepareRequest(NET::StatsReadRequest& query) override {
    m_helper.BuildReadQuery(query, m_request);
    query.AddTableId(m_table);
    query.AddColumn(0, "KEY0", 0);
    // The 0 is what the request shows as _orderBy(KEY0,ascending); a freshly built query is
    // descending.
    query.SetOrder(0, 0);
    m_log.push_back("prepare " + std::to_string(m_table));
  }
  void OnResults(const NET::StatsReadResults* results, KIV::int32) override {
    // A null result is kept as -1, so it can be told from a read that succeeded with an empty
    // table, which gives 0.
    m_rows = results != nullptr ? results->m_rows.Count() : -1;
    m_log.push_back("rows " + std::to_string(m_table));
  }
  void OnFailure() override { m_log.push_back("failed " + std::to_string(m_table)); }
  void ClearResults() override {
    m_rows = 0;
    m_log.push_back("cleared " + std::to_string(m_table));
  }

  OnlineStatsHelper& m_helper;
  KIV::int32 m_table;
  std::vector<std::string>& m_log;
  LeaderboardRequest m_request;
  int m_rows = -1;
};

// Keeps the (code, id) pairs in order of arrival. The tests expect code 1 for a finished read and
// code 2 for a failed one, followed by a single 3 once the queue behind it is dropped.
class Notes : public IObject {
 public:
  void OnNotify(IObject*, int code, int id) override { notes.push_back({code, id}); }
  std::vector<std::pair<int, int>> notes;
};

std::string Ok(const std::string& body) {
  // The length tells the client where the body ends: {"CustomTableRows":[]} is announced as 22
  // bytes.
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class StatsHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    // The process id keeps test processes running side by side out of each other's folder.
    m_dir = fs::temp_directory_path() / ("zeph_stats_helper_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::current_path(m_dir);
    static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0))->GetPCProfile()->SetAccountData("rider", "", "pw");
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
  }
  // The working directory is put back before the folder is deleted; otherwise the process would
  // stand in a removed directory and the next SetUp could not read its current path.
  void TearDown() override {
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  void UseServer(const LoopbackServer& server) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns. A second call replaces the earlier host.
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nSTATS_HOST = " << server.Host() << "\n";
  }
  // Frames of the statistics manager until the helper's queue is empty (at most 5 s).
  void Run(OnlineStatsHelper& helper) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      helper.GetStatsManager().Update();
      // The pause gives the server time to answer. The busy check below covers a manager still at
      // work after the queue has emptied. Reaching the time limit is not an error here; the
      // caller's expectations then fail instead.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while ((helper.GetQueuedCount() > 0 || helper.GetStatsManager().IsBusy()) &&
             std::chrono::steady_clock::now() < limit);
  }
  fs::path m_old, m_dir;
};

TEST_F(StatsHelperTest, QueuedReadsRunOneAfterAnotherAndEachIsReported) {
  std::atomic<int> answered{0};
  LoopbackServer server([&](int s, const std::string& request) {
    // Only table 2 is given a row, so a row count of 1 in the second reader cannot have come from
    // the first reply.
    const bool second = request.find("\"__customTableId\":2") != std::string::npos;
    LoopbackServer::Write(s, Ok(second ? R"({"CustomTableRows":[{"STAT_NICK":"a","__aggregator0":"1"}]})"
                                       : R"({"CustomTableRows":[]})"));
    ++answered;
    return true;
  });
  UseServer(server);
  OnlineStatsHelper helper;
  Notes notes;
  helper.AddObserver(&notes);
  std::vector<std::string> log;
  auto first = std::make_shared<TableReader>(helper, 1, log);
  auto second = std::make_shared<TableReader>(helper, 2, log);
  helper.AddRequest(first, 0);
  helper.AddRequest(second, 0);
  // No Update has run yet: adding to an empty queue prepares the read at once, while a later one
  // is prepared only when its turn comes.
  EXPECT_EQ(log, (std::vector<std::string>{"prepare 1"})) << "the second waits for the first";
  // The read under way still counts as queued until it has ended, hence 2 and not 1.
  EXPECT_EQ(helper.GetQueuedCount(), 2u);
  Run(helper);
  EXPECT_EQ(log, (std::vector<std::string>{"prepare 1", "rows 1", "prepare 2", "rows 2"}));
  EXPECT_EQ(first->m_Result, 1);
  EXPECT_EQ(second->m_Result, 1);
  EXPECT_EQ(second->m_rows, 1);
  EXPECT_EQ(notes.notes, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}})) << "each read has its own id";
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("\"__customTableId\":1"), std::string::npos);
  EXPECT_NE(requests[0].find("_orderBy(KEY0,ascending)"), std::string::npos) << "the reader's order";
  // The reader's m_request was never touched, so 48 is the count that LeaderboardRequest itself
  // starts with.
  EXPECT_NE(requests[0].find("_limit(48)"), std::string::npos) << "a fresh request's count";
  // The observer is a local declared after the helper and so is destroyed before it; taking it off
  // the list first leaves the helper no pointer to a dead object.
  helper.RemoveObserver(&notes);
}

TEST_F(StatsHelperTest, AFailedReadIsReportedOnceAndDropsTheReadsBehindIt) {
  // The HTTP exchange itself succeeds with status 200; it is the body that cannot be parsed, and
  // this must count as a failed read too.
  LoopbackServer server(NetTests::Reply(Ok("this is not JSON")));
  UseServer(server);
  OnlineStatsHelper helper;
  Notes notes;
  helper.AddObserver(&notes);
  std::vector<std::string> log;
  auto first = std::make_shared<TableReader>(helper, 1, log);
  // Stands for rows left from an earlier read, so the 0 expected below proves that ClearResults
  // ran.
  first->m_rows = 5;
  helper.AddRequest(first, 0);
  helper.AddRequest(std::make_shared<TableReader>(helper, 2, log), 0);
  helper.AddRequest(std::make_shared<TableReader>(helper, 3, log), 0);
  Run(helper);
  // The reader is cleared before it is told of the failure, so OnFailure already sees an empty
  // result. Readers 2 and 3 leave no entry at all: they are dropped without being prepared,
  // cleared or told.
  EXPECT_EQ(log, (std::vector<std::string>{"prepare 1", "cleared 1", "failed 1"}));
  EXPECT_EQ(first->m_Result, 0);
  EXPECT_EQ(first->m_rows, 0);
  // The 3 comes once and carries the failed read's id, although two reads were dropped behind it.
  EXPECT_EQ(notes.notes, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}}));
  EXPECT_EQ(helper.GetQueuedCount(), 0u);
  EXPECT_EQ(server.Requests().size(), 1u);

  // The helper goes on with the next read queued.
  helper.AddRequest(std::make_shared<TableReader>(helper, 4, log), 0);
  EXPECT_EQ(log.back(), "prepare 4");
  helper.RemoveObserver(&notes);
}

TEST_F(StatsHelperTest, CancellingTheReadsOfAClosingPageEmptiesTheQueue) {
  LoopbackServer server([](int, const std::string&) { return false; });  // never answers
  UseServer(server);
  OnlineStatsHelper helper;
  Notes notes;
  helper.AddObserver(&notes);
  std::vector<std::string> log;
  helper.AddRequest(std::make_shared<TableReader>(helper, 1, log), 0);
  helper.AddRequest(std::make_shared<TableReader>(helper, 2, log), 0);
  // One frame lets the manager take up the first read, so the cancel meets a read under way as
  // well as one still waiting.
  helper.GetStatsManager().Update();
  ASSERT_TRUE(helper.CancelReads());
  helper.CancelAll();
  EXPECT_EQ(helper.GetQueuedCount(), 0u);
  // Further frames would bring out a late result or a start of the second read, if the cancel had
  // left either behind.
  for (int i = 0; i < 5; ++i) helper.GetStatsManager().Update();
  EXPECT_TRUE(notes.notes.empty()) << "nothing cancelled is reported";
  // With nothing left to cancel the call answers false, so its result tells whether there was a
  // read to stop.
  EXPECT_FALSE(helper.CancelReads());
  helper.RemoveObserver(&notes);
}

TEST(StatsHelperQuery, EachLeaderboardKindBecomesItsReadQuery) {
  OnlineStatsHelper helper;
  struct Case {
    const char* name;
    KIV::int32 kind;
    KIV::int32 variant;
    KIV::int32 pageSize;
    KIV::uint64 offset;
    std::vector<KIV::int64> rowIds;
  };
  // Every case gets the same request (count 30, start 7, ids 11 and 12), so the differences come
  // from the kind alone. A range takes the count and the start; listed players take the number of
  // ids as page size, 2, and ignore the start; the remaining kinds have offset 0 as well.
  const Case cases[] = {
      {"a range", LeaderboardRequest::kRange, 0, 30, 7, {}},
      {"listed players", LeaderboardRequest::kListedPlayers, 2, 2, 0, {11, 12}},
      {"the listed mode", LeaderboardRequest::kListedMode, 2, 101, 0, {}},
      {"around the player, who has no numeric id", LeaderboardRequest::kAroundPlayer, 1, 30, 0, {-1}},
      {"a text", LeaderboardRequest::kText, 4, 30, 0, {}},
  };
  for (const Case& c : cases) {
    LeaderboardRequest request;
    request.m_Kind = c.kind;
    request.m_Count = 30;
    request.m_Start = 7;
    request.m_IdCount = 2;
    request.m_Ids[0] = 11;
    request.m_Ids[1] = 12;
    NET::StatsReadRequest query;
    // Table 99 and the ascending order are leftovers put in on purpose: after the build they must
    // read -1 and 1 again.
    query.AddTableId(99);
    query.m_descending = 0;
    helper.BuildReadQuery(query, request);
    EXPECT_EQ(query.m_variant, c.variant) << c.name;
    EXPECT_EQ(query.m_pageSize, c.pageSize) << c.name;
    EXPECT_EQ(query.m_offset, c.offset) << c.name;
    EXPECT_EQ(query.m_customTableId, -1) << c.name << ": the query starts afresh";
    EXPECT_EQ(query.m_descending, 1) << c.name;
    // Asserted rather than expected, because the loop below indexes m_rowIds up to this count.
    ASSERT_EQ(query.m_rowIds.Count(), static_cast<int>(c.rowIds.size())) << c.name;
    for (size_t i = 0; i < c.rowIds.size(); ++i) EXPECT_EQ(query.m_rowIds[static_cast<int>(i)], c.rowIds[i]) << c.name;
  }
  LeaderboardRequest tooMany;
  tooMany.m_Kind = LeaderboardRequest::kListedPlayers;
  // The count is a plain field that can claim more ids than m_Ids has room for, so the build has
  // to stop at kMaxIds instead of trusting it.
  tooMany.m_IdCount = 500;
  NET::StatsReadRequest query;
  helper.BuildReadQuery(query, tooMany);
  EXPECT_EQ(query.m_rowIds.Count(), LeaderboardRequest::kMaxIds) << "no more ids than the request holds";
}

}  // namespace
