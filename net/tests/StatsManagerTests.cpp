// The online statistics manager: batches of table updates against a local HTTP server, their one
// report, and the update bodies with their field metadata.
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
#include "net/CRN_NetStatsWriteTask.h"
#include "net/CRN_System.h"
#include "net/StatsWriteSet.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LoopbackServer.h"
#include "raknet/TCPInterface.h"

namespace {

namespace fs = std::filesystem;
using NET::CRN_NetStatsManager;
using NET::CRN_NetStatsWriteTask;
using NET::CWriteStatField;
using NET::NetAttribute;
using NET::StatsRowDescriptor;
using NET::StatsWriteSet;
using NetTests::LoopbackServer;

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
  for (size_t i = 0; i < sizeof nick / sizeof nick[0]; ++i) row.m_nick[i] = nick[i];
  return row;
}

// The body of a request text, parsed.
json_t* Body(const std::string& request) {
  const size_t at = request.find("\r\n\r\n");
  if (at == std::string::npos) return nullptr;
  return json_loads(request.c_str() + at + 4, 0, nullptr);
}

class StatsManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    m_dir = fs::temp_directory_path() / ("zeph_stats_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::current_path(m_dir);
    WriteHost("");
    auto* profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
    profiles->GetPCProfile()->SetAccountData("rider", "", "pw");
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
  }
  void TearDown() override {
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  void WriteHost(const std::string& host) {
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nSTATS_HOST = " << host << "\n";
  }
  // Frames until the manager is idle (at most 5 s of wall time).
  void Run(CRN_NetStatsManager& manager) {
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
  set.m_fields.PushBack(Field(7, 42, 1, 10, CWriteStatField::kPutLast));
  set.m_fields.PushBack(Field(3, 42, 2, 20, CWriteStatField::kPutMax));
  set.m_fields.PushBack(Field(9, 41, 3, 30, CWriteStatField::kPutMax));  // another row: not written
  set.m_fields.PushBack(Field(7, 42, 4, -1, CWriteStatField::kPutMin));
  CRN_NetStatsManager manager;
  int32_t slot = 99;
  manager.WriteStats(&set, &slot);
  EXPECT_TRUE(manager.IsBusy());
  EXPECT_EQ(manager.GetQueuedCount(), 2u);
  // The first update's success reports nothing.
  for (int i = 0; i < 400 && server.Requests().size() < 2; ++i) {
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
  json_t* first = Body(requests[0]);
  json_t* second = Body(requests[1]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(json_integer_value(json_object_get(first, "__customTableId")), 3);
  EXPECT_EQ(json_integer_value(json_object_get(second, "__customTableId")), 7);
  EXPECT_STREQ(json_string_value(json_object_get(second, "__fieldMetadata")), "KEY1(_putLast)KEY4(_putMin)");
  EXPECT_EQ(json_integer_value(json_object_get(second, "KEY4")), 4294967295) << "32 bits taken as unsigned";
  EXPECT_EQ(json_object_get(second, "KEY3"), nullptr);
  EXPECT_STREQ(json_string_value(json_object_get(second, "STAT_NICK")), "Rider\xc3\xa9");
  json_decref(first);
  json_decref(second);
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
    LoopbackServer::Write(s, calls++ == 0 ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                          : "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
    return true;
  });
  WriteHost(server.Host());
  StatsWriteSet set;
  set.AddRow(Row(1));
  for (int32_t table : {1, 2, 3}) set.m_fields.PushBack(Field(table, 1, 1, table, CWriteStatField::kPutMax));
  CRN_NetStatsManager manager;
  int32_t slot = 99;
  manager.WriteStats(&set, &slot);
  Run(manager);
  EXPECT_EQ(slot, -1);
  EXPECT_FALSE(manager.IsBusy());
  EXPECT_EQ(manager.GetQueuedCount(), 0u);
  EXPECT_EQ(server.Requests().size(), 2u) << "the third table is never sent";
  // The connection layer was restarted: the next batch gets through.
  calls = 0;
  StatsWriteSet next;
  next.AddRow(Row(1));
  next.m_fields.PushBack(Field(5, 1, 1, 5, CWriteStatField::kPutMax));
  manager.WriteStats(&next, &slot);
  Run(manager);
  EXPECT_EQ(slot, 0);
}

TEST_F(StatsManager, BatchesThatCannotBeSentFailAtOnceOrAreIgnored) {
  CRN_NetStatsManager manager;
  int32_t slot = 99;
  manager.WriteStats(nullptr, &slot);
  EXPECT_EQ(slot, -1) << "no set";

  StatsWriteSet twoRows;
  twoRows.AddRow(Row(1));
  twoRows.AddRow(Row(2));
  twoRows.m_fields.PushBack(Field(1, 1, 1, 1, 1));
  slot = 99;
  manager.WriteStats(&twoRows, &slot);
  EXPECT_EQ(slot, 99) << "not one row: ignored";
  EXPECT_FALSE(manager.IsBusy());

  StatsWriteSet noField;
  noField.AddRow(Row(3));
  noField.m_fields.PushBack(Field(1, 4, 1, 1, 1));
  manager.WriteStats(&noField, &slot);
  EXPECT_EQ(slot, -1) << "no field of the row";

  struct Case {
    const char* name;
    int fields;
    bool empty;
    const char* host;
  };
  for (const Case& c : {Case{"33 fields", 33, false, "127.0.0.1:9"}, Case{"a field without value", 1, true, "127.0.0.1:9"},
                        Case{"no host set", 1, false, ""}}) {
    WriteHost(c.host);
    StatsWriteSet set;
    set.AddRow(Row(5));
    for (int i = 0; i < c.fields && !c.empty; ++i) set.m_fields.PushBack(Field(1, 5, i, i, 1));
    if (c.empty) {
      CWriteStatField none;
      none.SetCustomTableId(1);
      none.SetRowId(5);
      set.m_fields.PushBack(none);
    }
    slot = 99;
    manager.WriteStats(&set, &slot);
    manager.Update();
    EXPECT_EQ(slot, -1) << c.name;
    EXPECT_FALSE(manager.IsBusy()) << c.name;
  }
}

TEST(StatsUpdateBody, MetadataFollowsEachFieldsMerge) {
  ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
  static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0))->GetPCProfile()->SetAccountData("r", "", "p");
  struct Case {
    const char* name;
    std::vector<CWriteStatField> fields;
    const char* metadata;
  };
  CWriteStatField text = Field(1, 1, 2, 0, CWriteStatField::kPutMin);
  text.SetText("fast");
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
    ASSERT_NE(document, nullptr) << c.name;
    EXPECT_STREQ(json_string_value(json_object_get(document, "__fieldMetadata")), c.metadata) << c.name;
    json_decref(document);
  }
  CZL_ProfileMng::DestroyInstance();
  RakNet::CRN_System::Destroy();
}

}  // namespace
