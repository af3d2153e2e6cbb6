// The statistics upload after a time-attack run and the download of "playerstats.dat": a new best
// time kept locally at once, written to its track and class's leaderboard on a local HTTP server and
// the statistics saved into the user storage and read back; the runs that are not uploaded, the
// retry dialog when the network or the write fails, the local best coming back when the player gives
// up, and damaged blobs that leave the statistics as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/ModuleInterfaces.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/errors/ErrorModule.h"
#include "modules/online/OnlineModule.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/core/Hash.h"
#include "net/BitStream.h"
#include "net/CRN_System.h"
#include "net/PC_TUSTask.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LoopbackServer.h"
#include "online/CZL_OnlineManager.h"
#include "online/LoginModule.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"
#include "online/stats/OL_LeaderboardErrorContextStateBehaviour.h"
#include "online/stats/OL_StatsDownloadFromTUSBehaviour.h"
#include "online/stats/OnlineSprintSeasonStatUpload.h"
#include "online/stats/OnlineTimeStatUpload.h"
#include "online/stats/TimeAttackStatUpload.h"
#include "raknet/TCPInterface.h"

namespace stat_upload_tests {

namespace fs = std::filesystem;
using NetTests::LoopbackServer;
using ONLINE::LoginModule;

constexpr const char* kRouteHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Destination and mask are both zero, which matches every address; this line is what makes the
// table one with a network.
constexpr const char* kDefaultRoute = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
const std::string kAccepted = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
const std::string kServerError = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
const CObjectId kTrack("TRK_BRENNLAND_QUARRY");

// The tests need its statistics helper, its observers and its Update, so it builds no session.
class TestOnlineManager : public ONLINE::OnlineManagerBase {
 public:
  TestOnlineManager() : OnlineManagerBase(nullptr, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

// The sample database, the player's profile signed in on a local server that accepts the sign-in
// and answers the statistics updates as the case says, the user storage in the test's folder with
// "playerstats.dat" registered, the profile's statistics registered, and the online manager.
class StatUploadTest : public dbtest::DbFolderTest {
 protected:
  // The order matters: the database and the route file come before the login, and the login before
  // the statistics are registered. The tests then start with a signed-in profile and an empty
  // statistics container.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    fs::create_directories("Data/DB");
    fs::create_directories("user");
    // The sample data is copied because the database is opened by a path relative to the test's
    // own folder.
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    WriteRoutes(true);
    LoginModule::SetRouteTableFile((fs::current_path() / "route").c_str());
    m_userFolder = (fs::current_path() / "user").string();
    SetUserStorageFolder(m_userFolder.c_str());
    MainDataArchiveModified = false;
    // The reply is looked up at each request through this, so a test can change m_updateReply
    // after the set-up and the next update gets the new answer.
    m_server = std::make_unique<LoopbackServer>([this](int s, const std::string& request) {
      const bool update = request.find("customTable/update") != std::string::npos;
      LoopbackServer::Write(s, update ? m_updateReply : kAccepted);
      return true;
    });
    // The host is known once the server exists, so the settings file is written after it and
    // before the sign-in needs it.
    std::ofstream("Data/BackEnd.ini") << "[BACKEND]\nSTATS_HOST = " << m_server->Host()
                                      << "\nUSER_STORAGE_KEY_1 = Sorrel\nUSER_STORAGE_KEY_2 = Gantry\n";
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
    // The profile manager is a singleton, so one left by an earlier test is destroyed before a new
    // one is asked for.
    CZL_ProfileMng::DestroyInstance();
    m_profiles = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
    m_profiles->GetPCProfile()->SetAccountData("rider", "rider@example.org", "s3cret");
    m_profiles->SetActiveUser(0);
    // The file is registered under the hash of kStatsFile, while StoredBlob asks for the hash of
    // the literal name. The two names must stay equal or the tests will not find the file.
    m_profiles->GetPCTitleStorage()->RegisterFile(KIV::Hash64(ONLINE::CZL_OnlineManager::kStatsFile), u"playerstats.dat");
    m_manager = std::make_unique<TestOnlineManager>();
    ONLINE::SetLoginOnlineManager(m_manager.get());
    m_module = std::make_unique<LoginModule>();
    ASSERT_EQ(m_module->Login(false, 0, 0, true), 1);
    // Login returns before the sign-in has finished; the frames carry its requests until none is
    // pending.
    RunFrames([&] { return !m_profiles->IsUploadPending(); });
    ASSERT_TRUE(m_module->IsSignedIn());
    // The code under test finds the statistics through the registry and writes straight into
    // m_stats. The address must therefore stay the same for the whole test, which is why tests
    // reset it by assignment.
    dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &m_stats,
                                            ZEPHStats::StatsContainer::GetMetadata());
  }
  // Taken down from the users to what they use: the registry lets go of m_stats, the login module
  // goes before the manager, the manager's global pointer is cleared before the manager is
  // destroyed, and the server goes after the network system that talks to it.
  void TearDown() override {
    dblib::GetStatisticsRegistry().Unregister(&m_stats);
    m_module.reset();
    ONLINE::SetLoginOnlineManager(nullptr);
    m_manager.reset();
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    m_server.reset();
    // The route file, the storage folder and the archive flag are global settings, so they are put
    // back for the next test.
    LoginModule::SetRouteTableFile(nullptr);
    SetUserStorageFolder("");
    MainDataArchiveModified = false;
    dbtest::DbFolderTest::TearDown();
  }
  void WriteRoutes(bool withDefault) {
    std::ofstream("route") << kRouteHeader << (withDefault ? kDefaultRoute : "");
  }
  // Frames of the profile manager, the online manager and the step (at most 5 s of wall time).
  void RunFrames(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      m_profiles->Update();
      m_manager->GetStatsHelper().GetStatsManager().Update();
      // The step runs after both managers, so a flow's Update sees what arrived in the same frame.
      if (step) step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  KIV::uint64 LocalBest(const CObjectId& category = GameDataIds::kMX1) const {
    KIV::uint64 value = 0;
    // A failed read marks the test as failed but still returns 0, so a 0 counts as an empty best
    // only when no failure is reported with it.
    EXPECT_TRUE(ONLINE::ReadLocalBestTime(m_stats, kTrack, category, value));
    return value;
  }
  // The blob the user storage holds, read back through it.
  std::vector<KIV::uint8> StoredBlob() {
    auto result = std::make_shared<TUSBufferedFileResult>();
    result->Clear();
    m_profiles->GetTitleStorage()->ReadUserFile(KIV::Hash64("playerstats.dat"), result);
    RunFrames([&] { return result->m_done != 0; });
    // A failed read gives an empty vector, and this is how the tests tell that no statistics were
    // stored.
    if (result->m_error != 0) return {};
    return std::vector<KIV::uint8>(result->m_data, result->m_data + result->m_lengthRead);
  }
  // The leaderboard writes (the profile's sign-in is an update too, without a KEY column).
  std::vector<std::string> Updates() const {
    std::vector<std::string> updates;
    // Both the sign-in and the leaderboard writes go to customTable/update. Counting without the
    // KEY0 test would add the sign-in of SetUp to each result.
    for (const std::string& request : m_server->Requests()) {
      if (request.find("customTable/update") != std::string::npos && request.find("\"KEY0\"") != std::string::npos) {
        updates.push_back(request);
      }
    }
    return updates;
  }

  std::string m_updateReply = kAccepted;
  std::string m_userFolder;
  std::unique_ptr<LoopbackServer> m_server;
  CZL_PCProfileMng* m_profiles = nullptr;
  std::unique_ptr<TestOnlineManager> m_manager;
  std::unique_ptr<LoginModule> m_module;
  ZEPHStats::StatsContainer m_stats;
};

TEST_F(StatUploadTest, ANewBestTimeGoesToItsLeaderboardAndTheStatisticsAreSavedAndReadBack) {
  const DB::Vehicle* vehicle = DB::FindVehicleByNumber(2);
  // The expected value is packed from the same time, vehicle and simulation level that the flow is
  // given, so the local table and the request can be compared with one number.
  const KIV::uint64 packed = ONLINE::PackTimeStatsValue(95.25f, vehicle, DB::GetSimulationLevelAt(1));
  m_stats.m_oOnlineStats.EndedRaces = 12;
  {
    TimeAttackStatUpload flow;
    flow.SetLoginModule(m_module.get());
    flow.OnNewTime(kTrack, vehicle, GameDataIds::kMX1, DB::GetSimulationLevelAt(1), 95.25f);
    EXPECT_EQ(LocalBest(), packed) << "the local table has the new best at once";
    flow.Start();
    EXPECT_EQ(flow.GetState(), TimeAttackStatUpload::kStart);
    // The flow moves on by one Update per frame: it checks the network, writes the leaderboard row
    // and then saves the statistics, waiting for the frames in between.
    RunFrames([&] { return flow.IsOver(); }, [&] { flow.Update(); });
    ASSERT_TRUE(flow.IsOver());
    EXPECT_FALSE(flow.IsPending());
    EXPECT_EQ(flow.GetHelper().GetResult(), StatUploadFlowHelper::kWritten);
  }
  // The flow has been destroyed by now. Its end puts the earlier best back when the upload did not
  // succeed, so this check is made after the scope.
  EXPECT_EQ(LocalBest(), packed) << "an uploaded best stays";
  const std::vector<std::string> updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  // The table id is looked up in the database instead of being written here, so the test follows
  // the sample data's binding of track and class.
  const DB::OLLeaderboardBinding* binding = DB::FindOLLeaderboardBinding(kTrack, GameDataIds::kMX1);
  ASSERT_NE(binding, nullptr);
  EXPECT_NE(updates[0].find("\"__customTableId\":" + std::to_string(binding->m_RakNetId)), std::string::npos);
  EXPECT_NE(updates[0].find("\"KEY0\":" + std::to_string(packed)), std::string::npos) << updates[0];
  EXPECT_NE(updates[0].find("\"STAT_NICK\":\"rider\""), std::string::npos);

  // The saved blob: version 3, then the statistics; read into a fresh profile they are the same.
  const std::vector<KIV::uint8> blob = StoredBlob();
  // The blob is a 32-bit version followed by the statistics, whose size is given in bits: 4 bytes
  // plus kSerializedBits / 8. The version's low byte comes first, so blob[0] holds the 3.
  ASSERT_EQ(blob.size(), 4u + ZEPHStats::OnlineStats::kSerializedBits / 8);
  EXPECT_EQ(blob[0], 3);
  const ZEPHStats::StatsContainer saved = m_stats;
  // The live statistics are emptied in place, so whatever the checks below find can only have come
  // from the blob.
  m_stats = ZEPHStats::StatsContainer();
  ASSERT_TRUE(OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(blob.data(), static_cast<KIV::uint32>(blob.size())));
  EXPECT_EQ(LocalBest(), packed);
  EXPECT_EQ(m_stats.m_oOnlineStats.EndedRaces, 12);
  EXPECT_EQ(m_stats.m_oOnlineStats.m_aTracks[1].m_Values[0], saved.m_oOnlineStats.m_aTracks[1].m_Values[0]);
}

// The online game modes' statistics save: "playerstats.dat" through the player's storage, reported
// written, read back whole by the download; a copy one byte short is refused and changes nothing.
TEST_F(StatUploadTest, TheOnlineModuleSavesTheStatisticsBlobThatTheDownloadReadsBackWhole) {
  struct Ends {
    void Success() { heard.push_back("success"); }
    void Failed() { heard.push_back("failed"); }
    std::vector<std::string> heard;
  } ends;
  // Both ends are subscribed before the upload starts, so the list shows that success came once
  // and that no failure came with it.
  RegistryMethodHandler<Ends, void> success;
  success.Bind(&ends, &Ends::Success);
  success.Subscribe(OnlineModule::kWriteSuccessEvent);
  RegistryMethodHandler<Ends, void> failed;
  failed.Bind(&ends, &Ends::Failed);
  failed.Subscribe(OnlineModule::kWriteFailedEvent);

  m_stats.m_oOnlineStats.EndedRaces = 7;
  m_stats.m_oOnlineStats.SSRaceWins = 3;
  // A negative number and a value that uses all 64 bits, in a late track's slot, show that signs,
  // the upper half and the far end of the blob are kept.
  m_stats.m_oOnlineStats.SS_evo_Points = -40;
  m_stats.m_oOnlineStats.m_aTracks[17].m_Values[5] = 0x1122334455667788ull;
  const ZEPHStats::StatsContainer saved = m_stats;
  OnlineModule module;
  module.UploadPlayerStats();
  EXPECT_TRUE(module.HasStatsWriteIssued());
  // The call merely queues the write. It ends during the frames below, and the success event comes
  // from there too.
  EXPECT_FALSE(module.HasStatsWriteEnded()) << "the write runs as a task of the storage";
  RunFrames([&] { return module.HasStatsWriteEnded(); });
  EXPECT_EQ(ends.heard, std::vector<std::string>{"success"});

  const TUSFileResult& sent = module.GetStatsUpload();
  ASSERT_EQ(sent.m_writeLength, 4u + ZEPHStats::OnlineStats::kSerializedBits / 8);
  // The rest of the fixed-size buffer is zero, so nothing left from earlier use lies behind the
  // blob.
  for (KIV::uint32 i = sent.m_writeLength; i < TUSFileResult::kBufferBytes; ++i) ASSERT_EQ(sent.m_data[i], 0) << i;
  const std::vector<KIV::uint8> blob = StoredBlob();
  ASSERT_EQ(blob, std::vector<KIV::uint8>(sent.m_data, sent.m_data + sent.m_writeLength));
  EXPECT_EQ(blob[0], 3);

  m_stats = ZEPHStats::StatsContainer();
  m_stats.m_oOnlineStats.EndedRaces = 99;
  // With one byte less, the reader could still fill nearly all fields. EndedRaces staying at 99
  // shows that the size is settled before anything is copied into the live statistics.
  EXPECT_FALSE(OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(blob.data(), static_cast<KIV::uint32>(blob.size() - 1)));
  EXPECT_EQ(m_stats.m_oOnlineStats.EndedRaces, 99) << "a blob cut short changes nothing";
  ASSERT_TRUE(OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(blob.data(), static_cast<KIV::uint32>(blob.size())));
  EXPECT_EQ(m_stats.m_oOnlineStats.EndedRaces, 7);
  EXPECT_EQ(m_stats.m_oOnlineStats.SSRaceWins, 3);
  EXPECT_EQ(m_stats.m_oOnlineStats.SS_evo_Points, -40);
  EXPECT_EQ(m_stats.m_oOnlineStats.m_aTracks[17].m_Values[5], saved.m_oOnlineStats.m_aTracks[17].m_Values[5]);
}

TEST_F(StatUploadTest, RunsThatAreNotANewBestOnAClassWithATableAreNotUploaded) {
  // The stored time is 80 s, so a time has to lie above 60 and below 80 to be kept: 79.5 and
  // 60.001 pass, 60, 80 and 85 do not.
  const KIV::uint64 stored = ONLINE::PackTimeStatsValue(80.0f, nullptr, nullptr);
  struct Case {
    const char* what;
    CObjectId track;
    CObjectId category;
    float seconds;
    bool kept;
  };
  const Case cases[] = {
      {"a faster time", kTrack, GameDataIds::kMX1, 79.5f, true},
      {"just over a minute", kTrack, GameDataIds::kMX1, 60.001f, true},
      {"a minute exactly", kTrack, GameDataIds::kMX1, 60.0f, false},
      {"the stored time again", kTrack, GameDataIds::kMX1, 80.0f, false},
      {"a slower time", kTrack, GameDataIds::kMX1, 85.0f, false},
      {"a class without a table", kTrack, CObjectId("Any"), 70.0f, false},
      {"a track without a record", CObjectId("NoSuchTrack"), GameDataIds::kMX1, 70.0f, false},
      {"a damaged time", kTrack, GameDataIds::kMX1, NAN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A kept case changes the table, so the stored time is written again before each one. The
    // order of the cases does not matter here.
    ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, stored));
    TimeAttackStatUpload flow;
    // A NaN compares false with any number. A check written as "refuse when 60 or less" would let
    // it through, while "refuse unless above 60" stops it.
    flow.OnNewTime(c.track, nullptr, c.category, nullptr, c.seconds);
    EXPECT_EQ(flow.IsPending(), c.kept);
    // LocalBest reads kTrack and kMX1 whatever the case offered, so a time for an unknown track or
    // class must not land in this entry either.
    EXPECT_EQ(LocalBest() != stored, c.kept);
    flow.Start();
    EXPECT_EQ(flow.IsOver(), !c.kept) << "a flow with nothing to upload is over at its start";
  }
  TimeAttackStatUpload disabled;
  disabled.SetEnabled(false);
  // 61 s would be kept by an enabled flow, since the table holds 80 s again after the last case.
  // The refusal therefore comes from the switch alone.
  disabled.OnNewTime(kTrack, nullptr, GameDataIds::kMX1, nullptr, 61.0f);
  EXPECT_FALSE(disabled.IsPending());
  EXPECT_TRUE(Updates().empty());
}

// Without a network route, or when the service refuses the write, the player is asked once whether
// to retry; giving up ends the flow and the local table gets its earlier best back.
TEST_F(StatUploadTest, AFailedUploadAsksToRetryAndGivingUpRestoresTheEarlierBest) {
  const KIV::uint64 stored = ONLINE::PackTimeStatsValue(80.0f, nullptr, nullptr);
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "the service refuses the write" : "no network route");
    WriteRoutes(network);
    // Without a route the server would still accept the write, so the failure of the first round
    // can come from the route check only. In the second round the route is there and the reply is
    // the failure.
    m_updateReply = network ? kServerError : kAccepted;
    ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX2, stored));
    {
      TimeAttackStatUpload flow;
      flow.SetLoginModule(m_module.get());
      flow.OnNewTime(kTrack, nullptr, GameDataIds::kMX2, nullptr, 70.0f);
      flow.Start();
      if (!network) {
        // Two updates without any frame of the managers are enough to reach the question, which
        // shows that no request was sent and waited for.
        flow.Update();
        flow.Update();
        EXPECT_EQ(flow.GetState(), TimeAttackStatUpload::kAskRetry) << "the network is checked first";
      }
      RunFrames([&] { return flow.GetHelper().IsDialogPending(); }, [&] { flow.Update(); });
      ASSERT_TRUE(flow.GetHelper().IsDialogPending());
      EXPECT_EQ(flow.GetState(), TimeAttackStatUpload::kAskRetry);
      // An update without an answer must not ask again or go on by itself.
      flow.Update();
      EXPECT_EQ(flow.GetState(), TimeAttackStatUpload::kAskRetry) << "it waits for the answer";

      // "RETRY" starts again from the network check.
      flow.GetHelper().GetDialogResponse().SetResponse(CObjectId("RETRY"), KIV::GVariant());
      flow.Update();
      EXPECT_FALSE(flow.GetHelper().IsDialogPending());
      EXPECT_EQ(flow.GetState(), TimeAttackStatUpload::kStart);
      RunFrames([&] { return flow.GetHelper().IsDialogPending(); }, [&] { flow.Update(); });
      // The cause of the failure is still there, so the retry goes through the whole flow and ends
      // at the same question.
      ASSERT_TRUE(flow.GetHelper().IsDialogPending()) << "the second try fails the same way";

      flow.GetHelper().GetDialogResponse().SetResponse(CObjectId("CANCEL"), KIV::GVariant());
      flow.Update();
      EXPECT_TRUE(flow.IsOver());
      // After the refusal the flow is over but still holds the undelivered time. This is what
      // tells its end to put the earlier best back.
      EXPECT_TRUE(flow.IsPending());
      EXPECT_NE(LocalBest(GameDataIds::kMX2), stored) << "kept until the flow goes";
    }
    // The new 70 s was in the table as long as the flow lived; its destruction brought the 80 s
    // back.
    EXPECT_EQ(LocalBest(GameDataIds::kMX2), stored);
    EXPECT_TRUE(StoredBlob().empty()) << "no statistics are saved for a best the service was not given";
  }
  // The round without a route sent nothing. The round with the refused write sent one request at
  // first and one after RETRY, which makes two.
  EXPECT_EQ(Updates().size(), 2u) << "the two tries of the refused write";
}

TEST_F(StatUploadTest, ABlobThatIsDamagedOrOfAnotherVersionLeavesTheStatisticsAsTheyWere) {
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, 0x1234));
  m_stats.m_oOnlineStats.Falls = 4;
  NET::BitStream stream;
  // The good blob holds 0x1234 and 4 falls. The live statistics are then changed to 0x5678 and 9,
  // so a refused blob that was copied even in part would show in one of the two.
  ASSERT_TRUE(TimeAttackStatUpload::WriteStatsBlob(stream));
  std::vector<KIV::uint8> good(stream.GetData(), stream.GetData() + stream.GetByteLength());
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, 0x5678));
  m_stats.m_oOnlineStats.Falls = 9;
  std::vector<KIV::uint8> otherVersion = good;
  // Only the version byte differs, so the refusal can come from nothing but the version.
  otherVersion[0] = 2;
  struct Case {
    const char* what;
    std::vector<KIV::uint8> bytes;
  };
  const Case cases[] = {
      {"cut short before its version", {3, 0}},
      {"another version", otherVersion},
      {"statistics cut short", std::vector<KIV::uint8>(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three cases fail at different points: two bytes do not hold a 32-bit version, the
    // version is not 3, and the statistics end one byte early.
    EXPECT_FALSE(OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(c.bytes.data(), static_cast<KIV::uint32>(c.bytes.size())));
    EXPECT_EQ(LocalBest(), 0x5678u);
    EXPECT_EQ(m_stats.m_oOnlineStats.Falls, 9);
  }
  // The undamaged blob loads through the same call, which shows that the refusals above come from
  // the damage and not from the set-up.
  ASSERT_TRUE(OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(good.data(), static_cast<KIV::uint32>(good.size())));
  EXPECT_EQ(LocalBest(), 0x1234u);
  EXPECT_EQ(m_stats.m_oOnlineStats.Falls, 4);
}

// The download on an online menu state: it reads the stored blob into the statistics when the
// player is logged in, and ends without reading when he is not.
TEST_F(StatUploadTest, TheDownloadLoadsTheStoredBlobOnlyForALoggedInPlayer) {
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, 0xABCD));
  NET::BitStream stream;
  ASSERT_TRUE(TimeAttackStatUpload::WriteStatsBlob(stream));
  auto write = std::make_shared<TUSBufferedFileResult>();
  write->Clear();
  // The storage takes its data from the result's fixed buffer, so the stream is copied there and
  // its length given separately.
  for (KIV::uint32 i = 0; i < stream.GetByteLength(); ++i) write->m_data[i] = stream.GetData()[i];
  write->m_writeLength = stream.GetByteLength();
  m_profiles->GetTitleStorage()->WriteUserFile(KIV::Hash64("playerstats.dat"), write);
  // The write has to be finished before the download starts, or the read could find no file.
  RunFrames([&] { return write->m_done != 0; });
  ASSERT_EQ(write->m_error, 0);
  // The live best is cleared after the blob was stored, so 0xABCD can come back by way of the
  // download alone.
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, 0));

  CMacroController context(nullptr);
  {
    // No login module on the state: nothing is read.
    OL_StatsDownloadFromTUSBehaviour download;
    download.SetContext(&context);
    download.OnEnter();
    // Being done straight from OnEnter keeps the menu state from waiting for a download that never
    // started.
    EXPECT_TRUE(download.IsDone());
    EXPECT_FALSE(download.IsDownloading());
  }
  context.AddModule(m_module.get());
  // Declared after the context, so it is destroyed before the context it points to.
  OL_StatsDownloadFromTUSBehaviour download;
  download.SetContext(&context);
  download.OnEnter();
  EXPECT_TRUE(download.IsDownloading());
  RunFrames([&] { return download.IsDone(); }, [&] { download.Update(); });
  EXPECT_TRUE(download.IsDone());
  EXPECT_FALSE(download.IsDownloading());
  EXPECT_EQ(LocalBest(), 0xABCDu);
  // The fixture owns the login module, so it is taken out of the local context before that goes.
  context.RemoveModule(m_module.get());
}

// Counts the events of one path.
struct EventCounter {
  // The handler keeps a pointer to this object, so a counter must stay where it was constructed
  // and not be copied or moved.
  explicit EventCounter(const char* path) {
    handler.Subscribe(path);
    handler.Bind(this, &EventCounter::On);
  }
  void On() { ++count; }
  int count = 0;
  RegistryMethodHandler<EventCounter, void> handler;
};

// A read that is not answered in 30 s ends the download and is cancelled: the stored blob never
// reaches the statistics afterwards, and the error module raises the login's generic error.
TEST_F(StatUploadTest, ADownloadWithoutAnAnswerEndsAfterThirtySecondsAndIsCancelled) {
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, 0xABCD));
  NET::BitStream stream;
  ASSERT_TRUE(TimeAttackStatUpload::WriteStatsBlob(stream));
  auto write = std::make_shared<TUSBufferedFileResult>();
  write->Clear();
  for (KIV::uint32 i = 0; i < stream.GetByteLength(); ++i) write->m_data[i] = stream.GetData()[i];
  write->m_writeLength = stream.GetByteLength();
  m_profiles->GetTitleStorage()->WriteUserFile(KIV::Hash64("playerstats.dat"), write);
  RunFrames([&] { return write->m_done != 0; });
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, 0));

  // The manual clock is switched on before OnEnter, so the download's start is taken from it and
  // the 30 s pass without waiting.
  Stopwatch::UseManualClock(true);
  CMacroController context(nullptr);
  context.AddModule(m_module.get());
  ErrorModule errors;
  context.AddModule(&errors);
  // Subscribed before the download begins, so the count covers the whole of its life.
  EventCounter raised("ERROR/Login/GenericError");
  {
    OL_StatsDownloadFromTUSBehaviour download;
    download.SetContext(&context);
    download.OnEnter();
    ASSERT_TRUE(download.IsDownloading());
    // RunFrames is not called from here on, so the queued read gets no answer and the time limit
    // is the one thing that can end the download.
    EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 1u) << "no frame has run the read";
    // One microsecond short of the limit the download is still waiting; the next one brings it
    // exactly to the limit, which already counts as too late.
    Stopwatch::AdvanceManualClock(OL_StatsDownloadFromTUSBehaviour::kTimeoutMicroseconds - 1);
    download.Update();
    EXPECT_FALSE(download.IsDone());
    EXPECT_EQ(raised.count, 0);
    Stopwatch::AdvanceManualClock(1);
    download.Update();
    EXPECT_TRUE(download.IsDone());
    EXPECT_EQ(raised.count, 1);
    EXPECT_FALSE(download.IsDownloading());
    EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 0u) << "the read is cancelled";
    // A frame after the end would run the read if it were still queued, and the stored 0xABCD
    // would turn up in the check of the local best.
    m_profiles->Update();
  }
  // The clock setting is shared by all stopwatches, so later tests need the real clock back.
  Stopwatch::UseManualClock(false);
  EXPECT_EQ(LocalBest(), 0u) << "the cancelled read loaded nothing";
  EXPECT_EQ(raised.count, 1) << "once";
  // The modules are taken out in the reverse order of being added, before the context and the
  // error module are destroyed.
  context.RemoveModule(&errors);
  context.RemoveModule(m_module.get());
}

// ---- the leaderboard's error context

class Labels : public IFSMTransitionHandler {
 public:
  // Labels are collected instead of moving a state machine, so the test can count what the
  // behaviour sends.
  void PostLabel(const char* label) override { posted.push_back(label); }
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
  std::vector<std::string> posted;
};

TEST(LeaderboardErrorContext, ShowsTheOnlineErrorsAndSendsErrorWhileItExists) {
  ErrorModule errors;
  CMacroController context(nullptr);
  context.AddModule(&errors);
  Labels labels;
  {
    // The inner scope ends the behaviour while the error module and the label list live on, so the
    // checks after it can see what it leaves behind.
    OL_LeaderboardErrorContextStateBehaviour behaviour;
    behaviour.SetContext(&context);
    behaviour.SetListener(&labels);
    behaviour.OnEnter();
    EXPECT_TRUE(behaviour.IsDone()) << "done at once";
    ASSERT_EQ(errors.GetContexts().size(), 1u);
    const ErrorContext& shown = behaviour.GetErrorContext();
    EXPECT_EQ(shown.GetId(), CObjectId("TimeAttackOnlineLeaderboard"));
    EXPECT_EQ(shown.GetHandlerCount(), 8);
    struct Case {
      const char* error;
      const char* text;  // null: shown without a dialog
    };
    const Case cases[] = {
        {"Error_Online_Service_Generic", "DIALOG_OL_SERVICE_LOST"},
        {"Error_Online_Service_Kicked", "DIALOG_OL_KICKED"},
        {"Error_Online_Stats_Generic", "DIALOG_OL_SERVICE_LOST"},
        {"Error_Online_Stats_System", nullptr},
    };
    for (const Case& c : cases) {
      // Finding a handler shows that the error is handled; the cast then shows how.
      // Error_Online_Stats_System has a handler that is not a blocking dialog, so it must be found
      // and the cast must give null.
      ErrorHandler* handler = shown.FindById(CObjectId(c.error));
      ASSERT_NE(handler, nullptr) << c.error;
      const auto* dialog = dynamic_cast<const BlockingDialogErrorHandler*>(handler);
      EXPECT_EQ(dialog != nullptr, c.text != nullptr) << c.error;
      if (dialog != nullptr) {
        EXPECT_EQ(dialog->GetDialog(), CObjectId("OL_DIALOG_ERROR"));
        EXPECT_STREQ(dialog->GetTextKey(), c.text) << c.error;
      }
    }
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/Service", nullptr, nullptr);
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/Join", nullptr, nullptr);
    EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/Stats", nullptr, nullptr);
    // Three events were raised and two labels are expected, so a behaviour that sent ERROR for any
    // posted error would fail here.
    EXPECT_EQ(labels.posted, (std::vector<std::string>{"ERROR", "ERROR"}));
  }
  EXPECT_TRUE(errors.GetContexts().empty()) << "the context leaves the module with the behaviour";
  EventRegistry::GetInstance()->RaiseEvent("ERROR_POST/Online/Service", nullptr, nullptr);
  // The Service event is raised again after the behaviour is gone. The count staying at 2 shows
  // that its subscription ended with it and that no call goes to a destroyed object.
  EXPECT_EQ(labels.posted.size(), 2u);
  context.RemoveModule(&errors);
}

// The online modes' records: what OfferTime keeps, and what one Flush sends.
class StatusRecorder : public IObject {
 public:
  // Other notifications of the manager are ignored. In the tests below the value is 1 for a write
  // that succeeded and 0 for one that failed.
  void OnNotify(IObject*, int code, int value) override {
    if (code == ONLINE::OnlineManagerBase::kNoteOnlineStatus) statuses.push_back(value);
  }
  std::vector<int> statuses;
};

TEST_F(StatUploadTest, AnOnlineBestTimeIsKeptOnlyWhenStrictlyBetterAndAboveAMinute) {
  const KIV::uint64 stored = ONLINE::PackTimeStatsValue(90.0f, nullptr, nullptr);
  // The stored 90 s is written once, not for each case. The kept case has to stay last, because
  // after it the table holds 60.001 s and the cases before it would no longer mean what their
  // names say.
  ASSERT_TRUE(ONLINE::WriteLocalBestTime(m_stats, kTrack, GameDataIds::kMX1, stored));
  struct Case {
    const char* what;
    CObjectId track;
    CObjectId category;
    float seconds;
    bool kept;
  };
  const Case cases[] = {
      {"exactly a minute", kTrack, GameDataIds::kMX1, 60.0f, false},
      {"equal to the stored best", kTrack, GameDataIds::kMX1, 90.0f, false},
      {"slower", kTrack, GameDataIds::kMX1, 91.0f, false},
      {"a class without a table slot", kTrack, CObjectId("MX3"), 70.0f, false},
      {"an unknown track", CObjectId("TRK_NOWHERE"), GameDataIds::kMX1, 70.0f, false},
      {"just over a minute", kTrack, GameDataIds::kMX1, 60.001f, true},
  };
  for (const Case& c : cases) {
    OnlineTimeStatUpload record;
    // The empty vehicle and simulation level ids find no record, so the value expected below is
    // packed with null for both.
    record.OfferTime(c.track, CObjectId(), c.category, CObjectId(), c.seconds);
    EXPECT_EQ(record.IsPending(), c.kept) << c.what;
    EXPECT_EQ(LocalBest(), c.kept ? ONLINE::PackTimeStatsValue(c.seconds, nullptr, nullptr) : stored) << c.what;
  }
}

TEST_F(StatUploadTest, TwoBetterOnlineTimesBeforeAFlushSendTheLaterOnceToItsLeaderboard) {
  StatusRecorder recorder;
  m_manager->AddObserver(&recorder);
  OnlineTimeStatUpload record;
  const DB::Vehicle* vehicle = DB::FindVehicleByNumber(2);
  ASSERT_NE(vehicle, nullptr);
  record.OfferTime(kTrack, vehicle->m_Key, GameDataIds::kMX1, CObjectId(), 120.5f);
  // The second time is compared with the 120.5 s that the first put into the table. It is better,
  // so it replaces the waiting value instead of joining it.
  record.OfferTime(kTrack, vehicle->m_Key, GameDataIds::kMX1, CObjectId(), 110.25f);
  const KIV::uint64 packed = ONLINE::PackTimeStatsValue(110.25f, vehicle, nullptr);
  EXPECT_EQ(record.GetValue(), packed);
  record.Flush();
  EXPECT_FALSE(record.IsPending()) << "cleared before the write goes";
  // Nothing is pending any more, so the second call must not send the row again.
  record.Flush();
  // The manager's own Update is passed as the step, because RunFrames by itself updates just its
  // statistics manager.
  RunFrames([&] { return !recorder.statuses.empty(); }, [&] { m_manager->Update(0.0f); });
  EXPECT_EQ(recorder.statuses, std::vector<int>{1}) << "written, once";
  const std::vector<std::string> updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  const DB::OLLeaderboardBinding* binding = DB::FindOLLeaderboardBinding(kTrack, GameDataIds::kMX1);
  ASSERT_NE(binding, nullptr);
  EXPECT_NE(updates[0].find("\"__customTableId\":" + std::to_string(binding->m_RakNetId)), std::string::npos);
  EXPECT_NE(updates[0].find("\"KEY0\":" + std::to_string(packed)), std::string::npos) << updates[0];
  // The recorder is a local of the test while the manager lives until TearDown, so it is removed
  // before it goes out of scope.
  m_manager->RemoveObserver(&recorder);
}

TEST_F(StatUploadTest, AnOnlineTimeWithoutALeaderboardIsReportedWrittenAtOnceAndAFailedWriteIsNotRetried) {
  StatusRecorder recorder;
  m_manager->AddObserver(&recorder);
  // The sample database binds no table to this track: the empty request counts as written.
  const CObjectId unbound("TRK_ALDORIA_HILLS");
  // The track has to exist: OfferTime refuses an unknown one, and the test would then say nothing
  // about a track without a table.
  ASSERT_NE(DB::FindTrack(unbound), nullptr);
  OnlineTimeStatUpload record;
  // The check on the binding keeps this part from failing if the sample data gets a table for the
  // track.
  if (DB::FindOLLeaderboardBinding(unbound, GameDataIds::kMX2) == nullptr) {
    record.OfferTime(unbound, CObjectId(), GameDataIds::kMX2, CObjectId(), 100.0f);
    ASSERT_TRUE(record.IsPending());
    record.Flush();
    // No frame has run since Flush, so the status was sent from within the call.
    EXPECT_EQ(recorder.statuses, std::vector<int>{1}) << "at once";
    EXPECT_EQ(record.GetRequest().m_rows.Count(), 0);
  }
  // A write the service refuses: the online status says so, and nothing is sent again.
  recorder.statuses.clear();
  // The sign-in was answered during SetUp, so this reply reaches the leaderboard write alone.
  m_updateReply = kServerError;
  OnlineTimeStatUpload failing;
  failing.OfferTime(kTrack, CObjectId(), GameDataIds::kMX2, CObjectId(), 100.0f);
  failing.Flush();
  RunFrames([&] { return !recorder.statuses.empty(); }, [&] { m_manager->Update(0.0f); });
  EXPECT_EQ(recorder.statuses, std::vector<int>{0});
  EXPECT_FALSE(failing.IsPending());
  KIV::uint64 kept = 0;
  ASSERT_TRUE(ONLINE::ReadLocalBestTime(m_stats, kTrack, GameDataIds::kMX2, kept));
  // Here a failed write does not bring the earlier best back, unlike the time-attack flow when the
  // player gives up.
  EXPECT_EQ(kept, ONLINE::PackTimeStatsValue(100.0f, nullptr, nullptr)) << "the local table keeps the new time";
  m_manager->RemoveObserver(&recorder);
}

TEST_F(StatUploadTest, TheSprintSeasonStandingPacksChampionshipsAndMedalsIntoItsTable) {
  StatusRecorder recorder;
  m_manager->AddObserver(&recorder);
  ZEPHStats::OnlineStats& online = m_stats.m_oOnlineStats;
  online.SSCompletedChamps = 2;
  // The medals are 3 gold, 1 silver and 2 bronze beside 2 championships. Three different medal
  // counts let a mix-up of their counters show in the packed value.
  online.IncrementSafevar1High();  // gold
  online.IncrementSafevar1High();
  online.IncrementSafevar1High();
  online.IncrementSafevar2Low();  // silver
  online.IncrementSafevar2High();  // bronze
  online.IncrementSafevar2High();
  OnlineSprintSeasonStatUpload record;
  EXPECT_FALSE(record.IsPending());
  // Flush sends what Capture took, not the live counters; without a capture there is nothing to
  // send even though the counters are set.
  record.Flush();
  EXPECT_TRUE(Updates().empty()) << "nothing before a capture";
  record.Capture();
  ASSERT_TRUE(record.IsPending());
  EXPECT_EQ(record.GetValue(), ONLINE::PackSprintSeasonValue(2, 3, 1, 2));
  record.Flush();
  RunFrames([&] { return !recorder.statuses.empty(); }, [&] { m_manager->Update(0.0f); });
  EXPECT_EQ(recorder.statuses, std::vector<int>{1});
  const std::vector<std::string> updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  // The season has one table of its own, so its binding is found without a track or a class.
  const DB::OLLeaderboardBinding* binding = DB::FindSprintSeasonLeaderboardBinding();
  ASSERT_NE(binding, nullptr);
  EXPECT_NE(updates[0].find("\"__customTableId\":" + std::to_string(binding->m_RakNetId)), std::string::npos);
  EXPECT_NE(updates[0].find("\"KEY0\":" + std::to_string(ONLINE::PackSprintSeasonValue(2, 3, 1, 2))), std::string::npos);
  m_manager->RemoveObserver(&recorder);
}

TEST_F(StatUploadTest, WithoutAnActiveUserTheOnlineRequestKeepsItsEarlierContent) {
  OnlineTimeStatUpload record;
  record.OfferTime(kTrack, CObjectId(), GameDataIds::kMX1, CObjectId(), 100.0f);
  // This fills the request with one row and the 100 s value, which the rest of the test compares
  // against.
  record.Flush();
  ASSERT_EQ(record.GetRequest().m_rows.Count(), 1);
  m_profiles->ClearActiveUser();
  record.OfferTime(kTrack, CObjectId(), GameDataIds::kMX1, CObjectId(), 95.0f);
  // The 95 s is a better time and is offered as usual, but with no active user the request is not
  // filled again. Building it halfway would have left other fields or no value at all.
  record.Flush();
  ASSERT_EQ(record.GetRequest().m_fields.Count(), 1);
  // The field holds a signed 64-bit number, so it is cast back before it is compared with the
  // packed unsigned value.
  EXPECT_EQ(static_cast<KIV::uint64>(record.GetRequest().m_fields[0].GetInt64Value()),
            ONLINE::PackTimeStatsValue(100.0f, nullptr, nullptr))
      << "the earlier request stands";
  // The user is made active again, so TearDown finds the profile as the other tests leave it.
  m_profiles->SetActiveUser(0);
}

}  // namespace stat_upload_tests
