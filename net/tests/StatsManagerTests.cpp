// The online statistics manager: batches of table updates against a local HTTP server, their one
// report, and the update bodies with their field metadata; table reads (a page, the page around the
// player), the rows they hand the listener and the replies they refuse.
#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_NetStatsManager.h"
#include "net/CRN_NetStatsReadNeighborsImpl.h"
#include "net/CRN_NetStatsWriteTask.h"
#include "net/CRN_System.h"
#include "net/StatsReadRequest.h"
#include "net/StatsReadResults.h"
#include "net/StatsWriteSet.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LoopbackServer.h"
#include "online/Stopwatch.h"
#include "raknet/TCPInterface.h"

namespace {

namespace fs = std::filesystem;
using NET::CRN_NetStatsManager;
using NET::CRN_NetStatsWriteTask;
using NET::CWriteStatField;
using NET::NetAttribute;
using NET::StatsReadRequest;
using NET::StatsReadResults;
using NET::StatsRowDescriptor;
using NET::StatsWriteSet;
using NetTests::LoopbackServer;

// `row` ties the field to the StatsRowDescriptor with the same id. A batch leaves out fields whose
// row id differs, which some tests use on purpose.
CWriteStatField Field(int32_t table, int64_t row, int32_t column, int32_t value, int32_t merge) {
  CWriteStatField field;
  field.SetCustomTableId(table);
  field.SetRowId(row);
  field.SetColumn(column);
  field.SetInt32(value);
  field.SetMergeOperation(merge);
  return field;
}

StatsRowDescriptor Row(int64_t id) {
  StatsRowDescriptor row;
  row.m_rowId = id;
  const char16_t nick[] = u"Rider\u00e9";
  // The count from `sizeof` includes the terminating zero, so the nick is copied together with its
  // end.
  for (size_t i = 0; i < sizeof nick / sizeof nick[0]; ++i) row.m_nick[i] = nick[i];
  return row;
}

// The body of a request text, parsed.
json_t* Body(const std::string& request) {
  // Headers and body are parted by an empty line, hence the 4 characters skipped below. Null means
  // no body or no valid JSON; otherwise the caller owns the document and has to release it.
  const size_t at = request.find("\r\n\r\n");
  if (at == std::string::npos) return nullptr;
  return json_loads(request.c_str() + at + 4, 0, nullptr);
}

class StatsManager : public ::testing::Test {
 protected:
  // Gives a test its own folder, account and connection layer. The account's "rider" and "pw" and
  // the two back-end ids are what the request bodies are later compared with.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    m_dir = fs::temp_directory_path() / ("zeph_stats_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::current_path(m_dir);
    // The file exists from the start, with an empty host. Tests that need a server write its
    // address afterwards, and it still takes effect although CRN_System already exists by then.
    WriteHost("");
    auto* profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
    profiles->GetPCProfile()->SetAccountData("rider", "", "pw");
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
  }
  // The folder is left before it is removed, and the profile and the connection layer are
  // destroyed so that the next test begins without them.
  void TearDown() override {
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  void WriteHost(const std::string& host) {
    // Replaces the whole file, and the temporary stream closes it at the end of the statement, so
    // a manager called next reads the complete new host.
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nSTATS_HOST = " << host << "\n";
  }
  // Frames until the manager is idle (at most 5 s of wall time).
  void Run(CRN_NetStatsManager& manager) {
    // Wall time, because the answers come over a real connection. If time runs out the manager is
    // still busy, and the caller's checks on its result fail.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    manager.Update();
    while (manager.IsBusy() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      manager.Update();
    }
  }
  fs::path m_old, m_dir;
};

TEST_F(StatsManager, OneUpdatePerTableInAscendingOrderAndOneReportAfterTheLast) {
  LoopbackServer server(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  WriteHost(server.Host());
  StatsWriteSet set;
  set.AddRow(Row(42));
  // Four fields in the table order 7, 3, 9, 7 make two updates. Both fields of table 7 go into
  // one, table 9 drops out because its row is 41, and table 3 is sent first.
  set.m_fields.PushBack(Field(7, 42, 1, 10, CWriteStatField::kPutLast));
  set.m_fields.PushBack(Field(3, 42, 2, 20, CWriteStatField::kPutMax));
  set.m_fields.PushBack(Field(9, 41, 3, 30, CWriteStatField::kPutMax));  // another row: not written
  set.m_fields.PushBack(Field(7, 42, 4, -1, CWriteStatField::kPutMin));
  CRN_NetStatsManager manager;
  // 99 is neither the 0 of success nor the -1 of failure, so it shows that nothing has been
  // reported. The manager writes through the pointer later, so the variable has to live until
  // then.
  int32_t slot = 99;
  manager.WriteStats(&set, &slot);
  EXPECT_TRUE(manager.IsBusy());
  EXPECT_EQ(manager.GetQueuedCount(), 2u);
  // The first update's success reports nothing.
  for (int i = 0; i < 400 && server.Requests().size() < 2; ++i) {
    // Driven by hand and not through Run, which would return after the report and miss the time
    // between the two updates.
    manager.Update();
    // Until the second table's request has reached the server its answer cannot have come back.
    if (server.Requests().size() < 2) {
      EXPECT_EQ(slot, 99);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Run(manager);
  EXPECT_EQ(slot, 0);
  EXPECT_FALSE(manager.IsBusy());

  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The documents are parsed from what the server received, so the checks cover the text that was
  // really sent.
  json_t* first = Body(requests[0]);
  json_t* second = Body(requests[1]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(json_integer_value(json_object_get(first, "__customTableId")), 3);
  EXPECT_EQ(json_integer_value(json_object_get(second, "__customTableId")), 7);
  EXPECT_STREQ(json_string_value(json_object_get(second, "__fieldMetadata")), "KEY1(_putLast)KEY4(_putMin)");
  EXPECT_EQ(json_integer_value(json_object_get(second, "KEY4")), 4294967295) << "32 bits taken as unsigned";
  // Column 3 belonged to the field of row 41 and must not slip into an update of row 42.
  EXPECT_EQ(json_object_get(second, "KEY3"), nullptr);
  EXPECT_STREQ(json_string_value(json_object_get(second, "STAT_NICK")), "Rider\xc3\xa9");
  json_decref(first);
  json_decref(second);
  // Compares the raw text, which fixes the order of the members as well as their values. It stops
  // where the hash begins, so the hash itself is not compared.
  EXPECT_NE(requests[0].find("{\"__devId\":\"Trelmo\",\"__appId\":\"TrelmoApp\",\"__customTableId\":3,"
                             "\"__userId\":\"rider\",\"__userPw\":\"pw\",\"__timeToLiveSec\":0,"
                             "\"__timeToIdleSec\":2419200,\"__key\":\"Rider\xc3\xa9\",\"STAT_NICK\":\"Rider\xc3\xa9\","
                             "\"__mergeMode\":\"MERGE_ADD_IF_NOT_EXISTING\",\"__protocol\":0,\"KEY2\":20,"
                             "\"__fieldMetadata\":\"KEY2(_putMax)\",\"__hash\":\""),
            std::string::npos)
      << requests[0];
}

TEST_F(StatsManager, AFailedSecondUpdateFailsTheBatchAndDropsTheRest) {
  std::atomic<int> calls{0};
  LoopbackServer server([&](int s, const std::string&) {
    // The counter is read before it is raised: the first request gets 200 and the later ones 500,
    // until the test sets the counter back.
    LoopbackServer::Write(s, calls++ == 0 ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                          : "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
    return true;
  });
  WriteHost(server.Host());
  StatsWriteSet set;
  set.AddRow(Row(1));
  // One field in each of three tables makes three updates, so a failure of the second leaves one
  // that must be dropped.
  for (int32_t table : {1, 2, 3}) set.m_fields.PushBack(Field(table, 1, 1, table, CWriteStatField::kPutMax));
  CRN_NetStatsManager manager;
  int32_t slot = 99;
  manager.WriteStats(&set, &slot);
  Run(manager);
  // The batch has one result for all its tables. The first update did succeed, but that is not
  // reported separately.
  EXPECT_EQ(slot, -1);
  EXPECT_FALSE(manager.IsBusy());
  EXPECT_EQ(manager.GetQueuedCount(), 0u);
  EXPECT_EQ(server.Requests().size(), 2u) << "the third table is never sent";
  // The connection layer was restarted: the next batch gets through.
  calls = 0;
  StatsWriteSet next;
  next.AddRow(Row(1));
  next.m_fields.PushBack(Field(5, 1, 1, 5, CWriteStatField::kPutMax));
  // The slot still holds -1 from the failed batch, so the 0 below has to come from this one.
  manager.WriteStats(&next, &slot);
  Run(manager);
  EXPECT_EQ(slot, 0);
}

TEST_F(StatsManager, BatchesThatCannotBeSentFailAtOnceOrAreIgnored) {
  CRN_NetStatsManager manager;
  int32_t slot = 99;
  // This failure is written before WriteStats returns; no Update is needed.
  manager.WriteStats(nullptr, &slot);
  EXPECT_EQ(slot, -1) << "no set";

  StatsWriteSet twoRows;
  twoRows.AddRow(Row(1));
  twoRows.AddRow(Row(2));
  twoRows.m_fields.PushBack(Field(1, 1, 1, 1, 1));
  slot = 99;
  // Unlike the failures around it, a set with two rows does not touch the slot. A caller that
  // waits for a result would see no change.
  manager.WriteStats(&twoRows, &slot);
  EXPECT_EQ(slot, 99) << "not one row: ignored";
  EXPECT_FALSE(manager.IsBusy());

  StatsWriteSet noField;
  noField.AddRow(Row(3));
  // The field names row 4 while the set holds row 3, so after sorting by row there is nothing to
  // write.
  noField.m_fields.PushBack(Field(1, 4, 1, 1, 1));
  manager.WriteStats(&noField, &slot);
  EXPECT_EQ(slot, -1) << "no field of the row";

  // `fields` is the count of ordinary fields. With `empty` set they are replaced by a single field
  // that has no value.
  struct Case {
    const char* name;
    int fields;
    bool empty;
    const char* host;
  };
  // The first two cases name a host so that the missing host cannot be what fails them. The 33
  // fields share table 1 and so end up in one update, which is too many for it.
  for (const Case& c : {Case{"33 fields", 33, false, "127.0.0.1:9"}, Case{"a field without value", 1, true, "127.0.0.1:9"},
                        Case{"no host set", 1, false, ""}}) {
    WriteHost(c.host);
    StatsWriteSet set;
    set.AddRow(Row(5));
    for (int i = 0; i < c.fields && !c.empty; ++i) set.m_fields.PushBack(Field(1, 5, i, i, 1));
    if (c.empty) {
      // Table and row are set, so the field is taken into the batch, and it is the missing value
      // that makes the update fail.
      CWriteStatField none;
      none.SetCustomTableId(1);
      none.SetRowId(5);
      set.m_fields.PushBack(none);
    }
    // Set back for each case, or the -1 of the case before would satisfy the check.
    slot = 99;
    manager.WriteStats(&set, &slot);
    manager.Update();
    EXPECT_EQ(slot, -1) << c.name;
    EXPECT_FALSE(manager.IsBusy()) << c.name;
  }
}

// Builds bodies without sending them. It runs without the fixture, so it has to create the
// connection layer and the account itself and remove both at the end.
TEST(StatsUpdateBody, MetadataFollowsEachFieldsMerge) {
  ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
  static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0))->GetPCProfile()->SetAccountData("r", "", "p");
  struct Case {
    const char* name;
    std::vector<CWriteStatField> fields;
    const char* metadata;
  };
  // The field asks for the minimum and then gets a text. The expected `_putLast` shows that the
  // kind of value wins over the requested merge.
  CWriteStatField text = Field(1, 1, 2, 0, CWriteStatField::kPutMin);
  text.SetText("fast");
  // No merge is set on this field, so the expected `_putMax` is also what a new field stands for.
  CWriteStatField real;
  real.SetValue(NetAttribute(1.5f));
  real.SetColumn(3);
  const Case cases[] = {
      {"merge 0 is the maximum", {Field(1, 1, 5, 1, 0)}, "KEY5(_putMax)"},
      {"a text is always the last", {text}, "KEY2(_putLast)"},
      {"pieces join without a separator", {Field(1, 1, 1, 1, 1), Field(1, 1, 4, 1, 2)}, "KEY1(_putLast)KEY4(_putMax)"},
      {"a real", {real}, "KEY3(_putMax)"},
  };
  for (const Case& c : cases) {
    CRN_NetStatsWriteTask task(1, Row(1));
    for (const CWriteStatField& f : c.fields) task.AddField(f);
    std::string body;
    ASSERT_TRUE(task.BuildBody(body)) << c.name;
    json_t* document = json_loads(body.c_str(), 0, nullptr);
    // An ASSERT leaves the test at once, so the null document is not read below.
    ASSERT_NE(document, nullptr) << c.name;
    EXPECT_STREQ(json_string_value(json_object_get(document, "__fieldMetadata")), c.metadata) << c.name;
    json_decref(document);
  }
  CZL_ProfileMng::DestroyInstance();
  RakNet::CRN_System::Destroy();
}

// ---- reads

std::string Ok(const std::string& body) {
  // The length is counted in bytes, as HTTP wants it, and `size()` gives exactly that for UTF-8
  // text too.
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Answers each request with the next reply of the list (the last one again past its end).
LoopbackServer::Answer Replies(std::vector<std::string> replies) {
  // The counter is shared because the returned function may be copied. Copies with counters of
  // their own would begin the list again.
  auto next = std::make_shared<std::atomic<size_t>>(0);
  return [replies, next](int s, const std::string&) {
    const size_t at = (*next)++;
    // With three replies the requests get numbers 0, 1, 2 and then 2 again. An empty reply writes
    // nothing, which to the reader looks like a connection closed without an answer.
    LoopbackServer::Write(s, replies[std::min(at, replies.size() - 1)]);
    // True lets the connection be closed after the reply. The time-limit test returns false to
    // hold it open.
    return true;
  };
}

struct ReadRecorder : NET::IStatsReadListener {
  void OnStatsComplete(int32_t s, const StatsReadResults* r, int32_t d) override {
    ++calls;
    status = s;
    detail = d;
    // The results are copied because the test looks at them after the manager is gone. A report
    // without results leaves the old copy in place, so `calls` and `status` have to be checked
    // too.
    if (r != nullptr) results = *r;
  }
  int calls = 0;
  int32_t status = 99;
  int32_t detail = 0;
  StatsReadResults results;
};

// Table 12, columns KEY0 and KEY3 (defaults 5 and 6 in columns 0 and 3), ranked by KEY0, best first.
StatsReadRequest ReadRequest(int32_t variant, uint64_t offset, int32_t pageSize) {
  StatsReadRequest request;
  // EXPECT is used because ASSERT needs a function that returns nothing.
  EXPECT_EQ(request.AddTableId(12), 0);
  EXPECT_TRUE(request.AddColumn(0, "KEY0", 0));
  EXPECT_TRUE(request.AddColumn(3, "KEY3", 0));
  // Each default names its column by number, 0 and 3, and not by its position in the list of
  // columns. Row checks rely on this difference.
  request.m_columnDefaults.PushBack({0, 5});
  request.m_columnDefaults.PushBack({3, 6});
  // Variant 0 reads the page at `offset`; variant 1 reads the page around the player and works out
  // the offset itself.
  request.m_variant = variant;
  request.m_offset = offset;
  request.m_pageSize = pageSize;
  return request;
}

std::string SearchExpression(const std::string& request) {
  json_t* body = Body(request);
  // A missing body or member becomes a readable text, so a failed comparison shows what was wrong.
  // The expression is copied before the document that owns it is released.
  if (body == nullptr) return "(no body)";
  const char* text = json_string_value(json_object_get(body, "__searchExpression"));
  std::string expression = text != nullptr ? text : "(none)";
  json_decref(body);
  return expression;
}

class StatsRead : public StatsManager {
 protected:
  // Reads once against a server giving the replies; the listener's record.
  ReadRecorder Read(const StatsReadRequest& request, std::vector<std::string> replies) {
    LoopbackServer server(Replies(std::move(replies)));
    // A new server is started for each read, so the host has to be written again before the
    // manager reads.
    WriteHost(server.Host());
    ReadRecorder recorder;
    CRN_NetStatsManager manager;
    manager.ReadStats(&request, &recorder);
    Run(manager);
    // Saved in the fixture because the server and its list end with this function.
    requests = server.Requests();
    return recorder;
  }
  std::vector<std::string> requests;
};

TEST_F(StatsRead, APageOfRowsReachesTheListenerColumnByColumn) {
  // The three rows differ on purpose: one key in lower case, one nick that is a number, one column
  // left out, and a column that nobody asked for.
  const std::string rows =
      R"({"CustomTableRows":[)"
      R"({"STAT_NICK":"Ann\u00e9","key0":1200,"KEY3":"gold","__aggregator0":"57"},)"
      R"({"STAT_NICK":42,"KEY0":1.5,"__aggregator0":"58"},)"
      R"({"STAT_NICK":"Cy","KEY0":true,"KEY3":false,"Other":3,"__aggregator0":"59"}]})";
  const ReadRecorder read = Read(ReadRequest(0, 20, 10), {Ok(rows)});
  ASSERT_EQ(read.calls, 1);
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.detail, 1);
  const StatsReadResults& r = read.results;
  EXPECT_EQ(r.m_customTableId, 12);
  // The rows say 57, 58 and 59, so the total is taken over again with every row and the last one
  // stands.
  EXPECT_EQ(r.m_totalCount, 59u) << "the last row's count";
  ASSERT_EQ(r.m_columns.Count(), 2);
  EXPECT_STREQ(r.m_columns[1].m_name, "KEY3");
  ASSERT_EQ(r.m_rows.Count(), 3);

  const StatsReadResults::Row& ann = r.m_rows[0];
  EXPECT_EQ(std::u16string(ann.m_nick), u"Ann\u00e9");
  EXPECT_EQ(ann.m_nickHash, StatsReadResults::NickHash("Ann\xc3\xa9"));
  // A rank is the offset plus the row's place, counted from 1: 20 + 0 + 1 = 21, and 22 for the row
  // after it.
  EXPECT_EQ(ann.m_rank, 21u) << "offset 20, first row";
  ASSERT_EQ(ann.m_fields.Count(), 2);
  EXPECT_EQ(ann.m_fields[0].GetType(), NetAttribute::kInt64) << "names match whatever their case";
  EXPECT_EQ(ann.m_fields[0].GetInt64Value(), 1200);
  EXPECT_STREQ(ann.m_fields[1].GetText(), "gold");
  EXPECT_EQ(ann.m_fields[1].GetColumn(), 1) << "a matched field takes its column's index";

  const StatsReadResults::Row& number = r.m_rows[1];
  EXPECT_EQ(std::u16string(number.m_nick), u"42") << "an integer nick is its decimal text";
  EXPECT_EQ(number.m_rank, 22u);
  // The type follows the JSON value and not the column. The same column is a 64-bit integer in the
  // first row, a float here and a 32-bit integer in the third.
  EXPECT_EQ(number.m_fields[0].GetType(), NetAttribute::kFloat);
  EXPECT_FLOAT_EQ(number.m_fields[0].GetFloatValue(), 1.5f);
  EXPECT_EQ(number.m_fields[1].GetType(), NetAttribute::kInt64) << "an absent column keeps its default";
  EXPECT_EQ(number.m_fields[1].GetInt64Value(), 6);
  // An untouched default keeps its own column number 3, while a matched field carries index 1 for
  // the same column. Code that reads the rows has to expect both.
  EXPECT_EQ(number.m_fields[1].GetColumn(), 3);

  const StatsReadResults::Row& cy = r.m_rows[2];
  // True and false arrive as the 32-bit integers 1 and 0, so they can be told from real numbers,
  // which are 64 bits wide.
  EXPECT_EQ(cy.m_fields[0].GetType(), NetAttribute::kInt32);
  EXPECT_EQ(cy.m_fields[0].GetInt32Value(), 1);
  EXPECT_EQ(cy.m_fields[1].GetInt32Value(), 0);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("POST /customTable/search ", 0), 0u) << requests[0];
  // Equal values are ordered by nick, so the rows have a fixed order and pages do not overlap. The
  // nick is requested in front of the two columns.
  EXPECT_NE(requests[0].find("{\"__devId\":\"Trelmo\",\"__appId\":\"TrelmoApp\",\"__customTableId\":12,"
                             "\"__searchExpression\":\"_origin(0),_offset(20),_orderBy(KEY0,descending),"
                             "_orderBy(STAT_NICK,ascending),_includeAggregator(KEY0,count),_limit(10)\","
                             "\"__limitFields\":\"STAT_NICK,KEY0,KEY3\"}"),
            std::string::npos)
      << requests[0];
  EXPECT_EQ(requests[0].find("__hash"), std::string::npos) << "searches are not signed";
}

TEST_F(StatsRead, AnAscendingTableAndAnEmptyReplyGiveAnEmptyPage) {
  StatsReadRequest request = ReadRequest(0, 0, 5);
  // Orders by KEY2, which is not among the columns read. Turning the order to ascending also turns
  // the order of the nicks, to descending.
  request.SetOrder(2, 0);
  // For a plain page a 200 without a body counts as success with no rows. The first step of the
  // neighbours read treats the same reply as a failure.
  const ReadRecorder read = Read(request, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  ASSERT_EQ(read.calls, 1);
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.results.m_rows.Count(), 0);
  EXPECT_EQ(read.results.m_customTableId, 12);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(SearchExpression(requests[0]),
            "_origin(0),_offset(0),_orderBy(KEY2,ascending),_orderBy(STAT_NICK,descending),"
            "_includeAggregator(KEY2,count),_limit(5)");
}

TEST_F(StatsRead, RepliesThatAreNotTheExpectedRowsFailTheRead) {
  const std::string longNick(64, 'n');
  const std::string longText(256, 't');
  // A row is added to the result before its members are read, so the bad row itself is counted: a
  // good row and a bad one keep 2. Errors found before the rows are walked keep 0.
  struct Case {
    const char* name;
    std::string reply;
    int rowsKept;  // rows of the partly filled result
  };
  const Case cases[] = {
      {"not JSON", Ok("{\"CustomTableRows\":["), 0},
      {"a member twice", Ok(R"({"CustomTableRows":[],"CustomTableRows":[]})"), 0},
      {"a JSON array", Ok("[]"), 0},
      {"no rows member", Ok(R"({"Rows":[]})"), 0},
      {"rows not an array", Ok(R"({"CustomTableRows":{}})"), 0},
      {"rows past the page", Ok(R"({"CustomTableRows":[{},{},{}]})"), 0},
      {"a row not an object", Ok(R"({"CustomTableRows":[7]})"), 1},
      {"a nick of the wrong type", Ok(R"({"CustomTableRows":[{"STAT_NICK":1.5,"__aggregator0":"1"}]})"), 1},
      {"no nick", Ok(R"({"CustomTableRows":[{"__aggregator0":"1"}]})"), 1},
      {"a count that is a number", Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","__aggregator0":1}]})"), 1},
      {"a count that is not decimal", Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","__aggregator0":"1x"}]})"), 1},
      {"a count past 64 bits",
       Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","__aggregator0":"99999999999999999999"}]})"), 1},
      {"an over-long nick", Ok(R"({"CustomTableRows":[{"STAT_NICK":")" + longNick + R"(","__aggregator0":"1"}]})"), 1},
      {"an over-long text",
       Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","KEY3":")" + longText + R"(","__aggregator0":"1"}]})"), 1},
      {"a column holding an array", Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","KEY0":[1],"__aggregator0":"1"}]})"), 1},
      {"a real past a float", Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","KEY0":1e300,"__aggregator0":"1"}]})"), 1},
      {"a good row, then a bad one",
       Ok(R"({"CustomTableRows":[{"STAT_NICK":"a","__aggregator0":"2"},{"STAT_NICK":null,"__aggregator0":"2"}]})"), 2},
      {"an error status without a body", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", 0},
      {"the connection closed without a reply", "", 0},
  };
  for (const Case& c : cases) {
    // The page size is 2, so the case with three empty rows is refused for their number before any
    // of them is added.
    const ReadRecorder read = Read(ReadRequest(0, 0, 2), {c.reply});
    ASSERT_EQ(read.calls, 1) << c.name;
    EXPECT_EQ(read.status, -1) << c.name;
    // The listener gets the partly filled result together with the failure, so it must not take
    // rows in the result for success.
    EXPECT_EQ(read.results.m_rows.Count(), c.rowsKept) << c.name;
  }
}

TEST_F(StatsRead, TheNeighboursReadFindsThePlayerThenHisRankThenThePageAroundHim) {
  // The three replies are used in this order: the player's own value, the count that gives his
  // rank, and the page itself.
  const std::string own = Ok(R"({"CustomTableRows":[{"KEY0":1500}]})");
  const std::string rank = Ok(R"({"CustomTableRows":[{"__aggregator0":"12"}]})");
  const std::string page = Ok(R"({"CustomTableRows":[{"STAT_NICK":"x","KEY0":1600,"__aggregator0":"40"},)"
                              R"({"STAT_NICK":"rider","KEY0":1500,"__aggregator0":"40"}]})");
  // The offset 999 must have no effect, since the centred offset 6 takes its place in the last
  // request.
  const ReadRecorder read = Read(ReadRequest(1, 999, 10), {own, rank, page});
  ASSERT_EQ(read.calls, 1);
  EXPECT_EQ(read.status, 0);
  ASSERT_EQ(read.results.m_rows.Count(), 2);
  EXPECT_EQ(read.results.m_rows[0].m_rank, 7u) << "rank count 12, page 10: offset 6";
  EXPECT_EQ(std::u16string(read.results.m_rows[1].m_nick), u"rider");
  EXPECT_EQ(read.results.m_totalCount, 40u);

  ASSERT_EQ(requests.size(), 3u);
  // The nick comes from the account that SetUp entered, not from the read request.
  EXPECT_EQ(SearchExpression(requests[0]), "STAT_NICK.eq(rider)");
  EXPECT_NE(requests[0].find("\"__limitFields\":\"KEY0\""), std::string::npos) << requests[0];
  // The 1500 from the first reply goes into the second request. One row is enough here, because
  // only its count is read, and that count of 12 becomes the rank.
  EXPECT_EQ(SearchExpression(requests[1]),
            "_origin(0),STAT_NICK.le(rider),KEY0.eq(1500),KEY0.gt(1500),_and,_or,_orderBy(KEY0,descending),"
            "_orderBy(STAT_NICK,ascending),_includeAggregator(KEY0,count),_limit(1)");
  EXPECT_NE(requests[1].find("\"__limitFields\":\"InvalidField\""), std::string::npos) << requests[1];
  EXPECT_EQ(SearchExpression(requests[2]),
            "_origin(0),_offset(6),_orderBy(KEY0,descending),_orderBy(STAT_NICK,ascending),"
            "_includeAggregator(KEY0,count),_limit(10)");
}

TEST_F(StatsRead, TheNeighboursReadOfAPlayerWithoutARowSucceedsEmptyAndBadStepsFailIt) {
  // No row for the player is an ordinary result and not an error: the listener gets success, the
  // table id and an empty page.
  const ReadRecorder none = Read(ReadRequest(1, 0, 10), {Ok(R"({"CustomTableRows":[]})")});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.results.m_rows.Count(), 0);
  EXPECT_EQ(none.results.m_customTableId, 12);
  EXPECT_EQ(requests.size(), 1u) << "no rank and no page without his row";

  const std::string own = Ok(R"({"CustomTableRows":[{"KEY0":1500}]})");
  // `sent` is the number of requests made until the failure, which shows that a bad step stops the
  // ones after it.
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    size_t sent;
  };
  // A nick must lead to exactly one row, and its key has to be a number because it is written into
  // the next search. The rank, in contrast, has to be a text, as the counts in a page are.
  const Case cases[] = {
      {"an empty reply to his row", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, 1},
      {"two rows for him", {Ok(R"({"CustomTableRows":[{"KEY0":1},{"KEY0":2}]})")}, 1},
      {"a key that is a text", {Ok(R"({"CustomTableRows":[{"KEY0":"1500"}]})")}, 1},
      {"no rows member", {Ok(R"({"Rows":[]})")}, 1},
      {"a rank that is a number", {own, Ok(R"({"CustomTableRows":[{"__aggregator0":12}]})")}, 2},
      {"no rank row", {own, Ok(R"({"CustomTableRows":[]})")}, 2},
      {"a page that is not JSON", {own, Ok(R"({"CustomTableRows":[{"__aggregator0":"3"}]})"), Ok("{")}, 3},
  };
  for (const Case& c : cases) {
    const ReadRecorder read = Read(ReadRequest(1, 0, 10), c.replies);
    EXPECT_EQ(read.status, -1) << c.name;
    EXPECT_EQ(requests.size(), c.sent) << c.name;
  }
}

// The player's nick is written into the search expression: one that would change the expression is
// refused before anything is sent.
TEST_F(StatsRead, TheNeighboursReadRefusesANickThatWouldChangeTheSearch) {
  // Put between the brackets of `STAT_NICK.eq(...)`, the first nick would give
  // `STAT_NICK.eq(x),_or,KEY0.gt(0)`, a search with a second condition. The others bring a lone
  // comma, a bracket and a line break.
  for (const char* nick : {"x),_or,KEY0.gt(0", "a,b", "open(", "line\nbreak"}) {
    SCOPED_TRACE(nick);
    requests.clear();
    static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::FindInstance())->GetPCProfile()->SetAccountData(nick, "", "pw");
    // The reply would lead to an empty success if it were asked for, so the -1 can only come from
    // the refusal.
    const ReadRecorder read = Read(ReadRequest(1, 0, 10), {Ok(R"({"CustomTableRows":[]})")});
    EXPECT_EQ(read.status, -1);
    // The text after `<<` is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(requests.empty()) << requests.front();
  }
}

TEST(StatsNeighbours, ThePageIsCentredOnThePlayersRank) {
  struct Case {
    uint64_t rankCount;
    int32_t pageSize;
    uint64_t offset;
  };
  // The expected offsets follow rank - pageSize / 2 - 1, held at 0: 12 - 5 - 1 = 6 and 7 - 5 - 1 =
  // 1. Rank 3 would give -3, which in unsigned numbers becomes a huge offset, so small ranks have
  // to be caught first.
  for (const Case& c : {Case{3, 10, 0}, Case{5, 10, 0}, Case{6, 10, 0}, Case{7, 10, 1}, Case{12, 10, 6},
                        Case{1, 1, 0}, Case{2, 1, 1}}) {
    EXPECT_EQ(NET::CRN_NetStatsReadNeighborsImpl::CentredOffset(c.rankCount, c.pageSize), c.offset)
        << c.rankCount << " in pages of " << c.pageSize;
  }
}

TEST_F(StatsRead, AReadWithoutAnAnswerFailsAfterItsTimeLimit) {
  LoopbackServer server([](int, const std::string&) { return false; });  // holds the connection, says nothing
  WriteHost(server.Host());
  // The manual clock is switched on before the read starts, so that its limit is measured on this
  // clock and the test need not wait.
  Stopwatch::UseManualClock(true);
  ReadRecorder recorder;
  CRN_NetStatsManager manager;
  const StatsReadRequest request = ReadRequest(0, 0, 10);
  manager.ReadStats(&request, &recorder);
  // Starts the read. Without this frame the time added below would pass before the read had begun
  // to count.
  manager.Update();
  // The clock counts microseconds: 14,999,000 is 1 ms short of the limit, and the next step of
  // 1,000 reaches 15 s exactly.
  Stopwatch::AdvanceManualClock(14'999'000);
  manager.Update();
  EXPECT_EQ(recorder.calls, 0) << "a page has 15 s";
  Stopwatch::AdvanceManualClock(1'000);
  manager.Update();
  // The clock's mode is global, so it goes back to real time before the checks, for the sake of
  // the tests that follow.
  Stopwatch::UseManualClock(false);
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.status, -1);
}

TEST_F(StatsRead, AWriteQueuedBehindAReadStillRunsAndCancelledReadsReportNothing) {
  // Tells reads from writes by the path, as both kinds reach the same server through one manager.
  LoopbackServer server([](int s, const std::string& request) {
    LoopbackServer::Write(s, request.find("customTable/search") != std::string::npos
                                 ? Ok(R"({"CustomTableRows":[]})")
                                 : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    return true;
  });
  WriteHost(server.Host());
  CRN_NetStatsManager manager;
  ReadRecorder recorder;
  const StatsReadRequest request = ReadRequest(0, 0, 10);
  manager.ReadStats(&request, &recorder);
  StatsWriteSet set;
  set.AddRow(Row(1));
  set.m_fields.PushBack(Field(4, 1, 1, 1, CWriteStatField::kPutMax));
  int32_t slot = 99;
  // Queued while the read is still waiting, so the two kinds of work have to take turns on one
  // manager.
  manager.WriteStats(&set, &slot);
  Run(manager);
  EXPECT_EQ(recorder.status, 0);
  EXPECT_EQ(slot, 0) << "the write behind the read was not left waiting";

  EXPECT_FALSE(manager.CancelReads()) << "nothing to cancel";
  manager.ReadStats(&request, &recorder);
  // Two reads are needed: after the Update below one is running and one still waits, and the
  // cancel has to remove both.
  manager.ReadStats(&request, &recorder);
  manager.Update();  // the first read is running
  EXPECT_TRUE(manager.CancelReads());
  EXPECT_EQ(manager.GetQueuedCount(), 0u);
  // Updates once more after the cancel, which gives a read that was not fully dropped the chance
  // to report and fail the check.
  Run(manager);
  EXPECT_EQ(recorder.calls, 1) << "cancelled reads are not reported";
}

}  // namespace
