// Online statistics rows and tables: the packed best-time and medal values, rows filled from a
// leaderboard read (bad columns make a row invalid), the local best-time table of the profile's
// statistics, and leaderboard pages read page by page from a local HTTP server into a table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "career/stats/ZEPHStats.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "gamedata/GameDataIds.h"
#include "net/BitStream.h"
#include "net/CRN_System.h"
#include "net/StatsReadRequest.h"
#include "net/StatsReadResults.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/tests/LoopbackServer.h"
#include "online/OnlineStatsHelper.h"
#include "online/StatsReadingHelper.h"
#include "online/records/OnlineGameStatsContainer.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"
#include "raknet/TCPInterface.h"

namespace stats_rows_tests {

namespace fs = std::filesystem;
using namespace ONLINE;

// A leaderboard row as a read hands it over: nick, rank and one column.
NET::StatsReadResults::Row ResultRow(const char* nick, KIV::uint32 rank, const NET::NetAttribute* column0) {
  NET::StatsReadResults::Row row;
  // Widening char by char is right for plain ASCII nicks only, and no length is checked, so the
  // nick must fit m_nick.
  for (int i = 0; nick[i] != 0; ++i) row.m_nick[i] = static_cast<char16_t>(nick[i]);
  row.m_nickHash = NET::StatsReadResults::NickHash(nick);
  row.m_rank = rank;
  // A null column leaves the row without fields, which the tests use for a reply that lacks the
  // value altogether.
  if (column0 != nullptr) row.m_fields.PushBack(NET::CStatField(*column0, 0));
  return row;
}

NET::NetAttribute Int64(KIV::uint64 value) {
  NET::NetAttribute attribute;
  // The cast keeps the bits as they are. Packed times have bit 63 clear, so they stay positive as
  // signed values.
  attribute.SetInt64(static_cast<KIV::int64>(value));
  return attribute;
}

// The sample database, for the vehicles, simulation levels and tracks.
class SampleDb : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    // The base class goes first, since the relative paths below depend on the folder it prepares.
    dbtest::DbFolderTest::SetUp();
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    // The parse option is set before the database is created and loaded, so that it holds for the
    // sample files read there.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    // Stops a test here if the load brought nothing, before it goes on to use vehicle 2 through a
    // null pointer.
    ASSERT_NE(DB::FindVehicleByNumber(2), nullptr);
  }
};

TEST_F(SampleDb, BestTimesPackIntoOneValueThatReadsBack) {
  const DB::Vehicle* second = DB::FindVehicleByNumber(2);
  const DB::SimulationLevel* pro = DB::GetSimulationLevelAt(1);
  struct Case {
    float seconds;
    const DB::Vehicle* vehicle;
    const DB::SimulationLevel* level;
    KIV::uint64 packed;
    float readBack;
  };
  // The low 7 bits hold the vehicle number, the level starts at bit 7 and the time is stored as
  // its distance from 16777215 ms. For the first case that is 16777215 - 61234 = 16715981, shifted
  // up by 39.
  const Case cases[] = {
      // 61.234 s on vehicle 2 at level 1: 16777215 - 61234 in bits 39-62.
      {61.234f, second, pro, (KIV::uint64{16777215 - 61234} << 39) | (1u << 7) | 2u, 61.234f},
      // No vehicle stores 127; the fractions round to the nearest thousandth.
      {90.0004f, nullptr, nullptr, (KIV::uint64{16777215 - 90000} << 39) | 127u, 90.0f},
      {90.0006f, nullptr, nullptr, (KIV::uint64{16777215 - 90001} << 39) | 127u, 90.001f},
      // Near 16777 s a float is about 2 ms wide: 16777.215 is 16777214 ms, one from the packed limit.
      {16777.215f, second, nullptr, (KIV::uint64{1} << 39) | 2u, 16777.214f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const KIV::uint64 packed = PackTimeStatsValue(c.seconds, c.vehicle, c.level);
    EXPECT_EQ(packed, c.packed);
    EXPECT_EQ(packed >> 63, 0u) << "the top bit stays clear, so the service's signed column sorts it";
    EXPECT_FLOAT_EQ(TimeOfPackedValue(packed), c.readBack);
    // The key is passed low half first. The time lies wholly in the high half: bits 39-62 of the
    // value are bits 7-30 there, so swapped halves would give a wrong time.
    const OnlineTimeStatsRow row = OnlineTimeStatsRow::OnlineTimeStatsRowFromKey(
        static_cast<KIV::uint32>(packed), static_cast<KIV::uint32>(packed >> 32));
    EXPECT_FLOAT_EQ(row.Time, c.readBack);
    // A null level is packed as 0 and therefore reads back as level 0; unlike the vehicle, it has
    // no value of its own for "none".
    EXPECT_EQ(row.SimulationLevel, c.level == pro ? 1 : 0);
    EXPECT_EQ(row.GetSimulationLevel(), DB::GetSimulationLevelAt(row.SimulationLevel));
    // No vehicle is looked up as number 0, which no sample vehicle has.
    EXPECT_EQ(row.Vehicle, c.vehicle);
    EXPECT_TRUE(row.IsValid);
  }
  // 60.5 s stores 16716715 and 60.501 s stores 16716714, so a descending sort puts the fastest
  // first.
  EXPECT_GT(PackTimeStatsValue(60.5f, nullptr, nullptr), PackTimeStatsValue(60.501f, nullptr, nullptr))
      << "a faster time packs to a larger value";
  // An all-zero key is no distance from the limit, which is 16777215 ms: an unset record looks
  // like the slowest time there is and is turned away by the validity check, not by a special case
  // for zero.
  const OnlineTimeStatsRow zero = OnlineTimeStatsRow::OnlineTimeStatsRowFromKey(0, 0);
  EXPECT_FLOAT_EQ(zero.Time, 16777.215f);
  EXPECT_EQ(zero.Vehicle, nullptr);
  EXPECT_FALSE(IsValidLeaderboardTime(zero.Time));
}

TEST(OnlineStatsRows, LeaderboardTimesMustBePositiveAndKeepASecondUnderTheLimit) {
  struct Case {
    float seconds;
    bool valid;
  };
  // NaN fails every ordered comparison, so a check that only rejects values at or below zero would
  // let it through. Infinity and 1e30 do not fit an integer of milliseconds, and converting them
  // would be undefined, so the range has to hold for them as well.
  const Case cases[] = {
      {0.0f, false}, {-1.0f, false}, {NAN, false}, {INFINITY, false}, {0.001f, true}, {60.0f, true},
      // Near the limit the float's milliseconds step by two: 16776214 + 1000 stays under 16777215,
      // the next float up (16776216 ms) is past it.
      {16776.2148f, true}, {16776.2168f, false}, {16777.215f, false}, {1e30f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidLeaderboardTime(c.seconds), c.valid) << c.seconds;
}

TEST(OnlineStatsRows, MedalsPackChampionshipsFirst) {
  const KIV::uint64 value = PackSprintSeasonValue(1, 2, 3, 4);
  // Each count takes 16 bits, championships at the top: 1 << 48, 2 << 32, 3 << 16 and 4.
  EXPECT_EQ(value, 0x0001000200030004ull);
  // The closest pair there is: 0x0001000000000000 against 0x0000FFFFFFFFFFFF, one apart. No number
  // of lower medals can outweigh a championship as long as each count fits its 16 bits.
  EXPECT_GT(PackSprintSeasonValue(1, 0, 0, 0), PackSprintSeasonValue(0, 0xFFFF, 0xFFFF, 0xFFFF));
  const OnlineSprintSeasonStatsRow row = OnlineSprintSeasonStatsRow::OnlineSprintSeasonStatsRowFromKey(
      static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32));
  EXPECT_EQ(row.GetChamps(), 1);
  EXPECT_EQ(row.GetGolds(), 2);
  EXPECT_EQ(row.GetSilvers(), 3);
  EXPECT_EQ(row.GetBronzes(), 4);
  EXPECT_TRUE(row.IsValid);
  // A zero key makes the row invalid here, although four counts of 0 are possible for a rider
  // without medals; the way the row is filled decides, not the value alone.
  EXPECT_FALSE(OnlineSprintSeasonStatsRow::OnlineSprintSeasonStatsRowFromKey(0, 0).IsValid);
  // The same zero read from the service keeps the row valid.
  const NET::NetAttribute zero = Int64(0);
  OnlineSprintSeasonStatsRow read;
  read.FillFromResult(ResultRow("rider", 3, &zero), 0);
  EXPECT_TRUE(read.IsValid);
}

TEST_F(SampleDb, ARowReadFromTheServiceIsValidOnlyWithAUsablePackedTime) {
  const KIV::uint64 good = PackTimeStatsValue(75.5f, DB::FindVehicleByNumber(1), nullptr);
  NET::NetAttribute text;
  text.SetText("75.5");
  const NET::NetAttribute zero = Int64(0), packed = Int64(good), empty;
  struct Case {
    const char* what;
    const NET::NetAttribute* column;  // null: a row without columns
    int attribute;
    bool valid;
  };
  // The index counts the row's columns from 0. A row without columns is read as the value 0, which
  // decodes to 16777.215 s and fails as the all-zero value does.
  const Case cases[] = {
      {"a packed time", &packed, 0, true},
      {"an all-zero value (16777.215 s)", &zero, 0, false},
      {"an empty column", &empty, 0, false},
      {"a text where the value belongs", &text, 0, false},
      {"an index past the columns", &packed, 3, false},
      {"no columns: the value 0", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnlineTimeStatsRow row;
    // A time that would pass for a real one: the valid case must replace it with 75.5.
    row.Time = 12.0f;
    row.FillFromResult(ResultRow("A rider", 17, c.column), c.attribute);
    EXPECT_EQ(row.IsValid, c.valid);
    // Rank, name and user id are filled whatever the column holds; a bad value costs the row its
    // validity but not its identity.
    EXPECT_EQ(row.Rank, 17);
    EXPECT_EQ(std::u16string(row.GetName()), u"A rider");
    EXPECT_EQ(row.UserId, NET::StatsReadResults::NickHash("A rider")) << "the service keys its rows by the nick";
    // Time and vehicle are checked for a valid row only, so callers should look at IsValid before
    // using them.
    if (c.valid) {
      EXPECT_FLOAT_EQ(row.Time, 75.5f);
      EXPECT_EQ(row.Vehicle, DB::FindVehicleByNumber(1));
    }
  }
}

TEST(OnlineStatsRows, RowsCopyAllTheirMembersAndKeepTheirStreamForm) {
  OnlineTimeStatsRow row;
  row.UserId = 0x1122334455667788ull;
  row.SetName(u"Rider");
  row.Rank = 9;
  row.IsValid = true;
  row.Time = 70.25f;
  row.SimulationLevel = 2;
  OnlineTimeStatsRow copy(row), assigned;
  assigned = row;
  // Copy construction and assignment are separate paths, so both go through the same checks. A
  // member added to the row needs a value above and a line here, or its loss in a copy goes
  // unnoticed.
  for (const OnlineTimeStatsRow* r : {&copy, &assigned}) {
    EXPECT_EQ(r->UserId, row.UserId);
    EXPECT_EQ(std::u16string(r->GetName()), u"Rider");
    EXPECT_EQ(r->Rank, 9);
    EXPECT_TRUE(r->IsValid);
    EXPECT_FLOAT_EQ(r->Time, 70.25f);
    EXPECT_EQ(r->SimulationLevel, 2);
  }
  NET::BitStream stream;
  row.Serialize(stream);
  // 140 whole bytes and a single bit, 1121 bits in all, so the form does not end on a byte
  // boundary. Writer and reader must agree on this length, so a changed member type shows up here.
  EXPECT_EQ(stream.GetLength(), (4u + 8u + 128u) * 8u + 1u);
  OnlineTimeStatsRow back;
  // Writing leaves the position at the end; without going back to 0 there would be nothing to
  // read.
  stream.SetPosition(0);
  back.Deserialize(stream);
  EXPECT_EQ(back.UserId, row.UserId);
  EXPECT_EQ(back.Rank, 9);
  EXPECT_TRUE(back.IsValid);
}

TEST_F(SampleDb, TheLocalBestTimesKeepSevenSlotsPerTrackOfWhichMX1AndMX2AreUsed) {
  ZEPHStats::StatsContainer stats;
  const CObjectId second = CObjectId("TRK_BRENNLAND_QUARRY");
  // The flat index worked out below depends on this track being number 1, so the test stops if the
  // sample data orders the tracks otherwise.
  ASSERT_EQ(DB::GetTrackIndex(second), 1);
  EXPECT_EQ(ClassSlotOfCategory(GameDataIds::kMX1), 0);
  EXPECT_EQ(ClassSlotOfCategory(GameDataIds::kMX2), 1);
  EXPECT_EQ(ClassSlotOfCategory(CObjectId("Any")), -1);
  ASSERT_TRUE(WriteLocalBestTime(stats, second, GameDataIds::kMX2, 0xABCDull));
  // Track 1, slot 1: value 8 of the flat table, the third value of the second row.
  EXPECT_EQ(stats.m_oOnlineStats.m_aTracks[1].m_Values[2], 0xABCDull);
  // The 7 is a marker: a successful read overwrites it, even with the 0 of a slot never written,
  // while a failed read must leave it alone.
  KIV::uint64 value = 7;
  EXPECT_TRUE(ReadLocalBestTime(stats, second, GameDataIds::kMX2, value));
  EXPECT_EQ(value, 0xABCDull);
  // A slot without a time still answers true with value 0, so the caller has to test the value as
  // well as the result.
  EXPECT_TRUE(ReadLocalBestTime(stats, second, GameDataIds::kMX1, value));
  EXPECT_EQ(value, 0u);
  value = 7;
  EXPECT_FALSE(ReadLocalBestTime(stats, CObjectId("NoSuchTrack"), GameDataIds::kMX1, value));
  EXPECT_FALSE(ReadLocalBestTime(stats, second, CObjectId("Any"), value));
  EXPECT_FALSE(WriteLocalBestTime(stats, CObjectId("NoSuchTrack"), GameDataIds::kMX1, 1));
  EXPECT_EQ(value, 7u) << "nothing is read for a track or class without a place";
}

// Rows as a read hands them over, one valid packed time each but where noted.
NET::StatsReadResults Page(std::initializer_list<std::pair<KIV::uint32, bool>> ranks, KIV::uint32 total) {
  NET::StatsReadResults results;
  // The total is the size of the whole leaderboard, given apart from the rows, which are just one
  // page of it.
  results.m_totalCount = total;
  for (const auto& [rank, valid] : ranks) {
    // Rank r gets 60 + r seconds, so rank 13 reads back as 73 s. An invalid row gets the value 0,
    // which decodes to a time past the limit.
    const NET::NetAttribute value = Int64(valid ? PackTimeStatsValue(60.0f + static_cast<float>(rank), nullptr, nullptr) : 0);
    // The nick comes from the rank, so two rows of equal rank also share a user id; the sorted
    // test relies on that.
    const std::string nick = "r" + std::to_string(rank);
    results.m_rows.PushBack(ResultRow(nick.c_str(), rank, &value));
  }
  return results;
}

TEST(OnlineStatsTables, AnUnsortedFillKeepsTheServiceOrderAndTheTablesTotal) {
  OnlineTimeStatsContainer table(128);
  EXPECT_EQ(table.GetFirstRank(), 0);
  EXPECT_EQ(table.GetLastRank(), 0);
  EXPECT_EQ(table.GetRowByRank(1), nullptr);
  // Fill answers the number of rows it was handed, 3, not the number it kept, which is 2.
  EXPECT_EQ(table.Fill(Page({{11, true}, {12, false}, {13, true}}, 250), false, 0), 3);
  EXPECT_EQ(table.GetRowCount(), 2) << "the invalid row is dropped";
  EXPECT_EQ(table.GetTotalCount(), 250u);
  // The index is zero-based and taken from the first kept row: rank 11 gives 10.
  EXPECT_EQ(table.GetFirstIndex(), 10);
  EXPECT_EQ(table.GetFirstRank(), 11);
  EXPECT_EQ(table.GetLastRank(), 13);
  // Rank 12 lies between the first and last rank and is still not contained, so a test against
  // those two alone would be wrong.
  EXPECT_FALSE(table.ContainsRank(12));
  ASSERT_NE(table.GetRowByRank(13), nullptr);
  EXPECT_FLOAT_EQ(table.GetRowByRank(13)->Time, 73.0f);
  EXPECT_EQ(table.GetRowByRank(12), nullptr);
  EXPECT_EQ(table.GetTimeRowAt(2), nullptr);
  EXPECT_EQ(table.GetSprintSeasonRowAt(0), nullptr) << "a time table holds no medal rows";

  // Every row invalid: none kept, the total still the service's, the first index 0.
  table.Fill(Page({{5, false}, {6, false}}, 40), false, 0);
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.GetTotalCount(), 40u);
  EXPECT_EQ(table.GetFirstIndex(), 0);
}

TEST(OnlineStatsTables, ASortedFillOrdersTheRowsButTheRankListKeepsTheArrivalOrder) {
  OnlineTimeStatsContainer table(128);
  // The ranks arrive as 5, 3, 4, 3. Time rises with rank in these rows, so an order by time and
  // one by rank come out the same.
  table.Fill(Page({{5, true}, {3, true}, {4, true}, {3, true}}, 999), true, 0);
  ASSERT_EQ(table.GetRowCount(), 4);
  EXPECT_EQ(table.GetTotalCount(), 4u) << "a sorted fill counts the rows it kept";
  const KIV::int32 order[] = {3, 3, 4, 5};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.GetTimeRowAt(i)->Rank, order[i]) << i;
  // First and last rank follow arrival, 5 and then 3, so after a sorted fill the first can be
  // larger than the last and the pair is no range to loop over.
  EXPECT_EQ(table.GetFirstRank(), 5);
  EXPECT_EQ(table.GetLastRank(), 3);
  // A sorted fill starts at index 0; it is not worked out from a rank as in the unsorted case,
  // where rank 5 would give 4.
  EXPECT_EQ(table.GetFirstIndex(), 0);
  // A rank's lookup answers a row of that rank, not the row at the rank's place of arrival.
  for (KIV::int32 rank : {3, 4, 5}) {
    ASSERT_NE(table.GetRowByRank(rank), nullptr) << rank;
    EXPECT_EQ(table.GetRowByRank(rank)->Rank, rank);
  }
  EXPECT_EQ(table.GetRowByRank(3), table.GetTimeRowAt(0));
  // Two rows of one user: the first in row order answers.
  const KIV::uint64 user = table.GetTimeRowAt(0)->UserId;
  // Both rows of rank 3 carry the nick r3 and so the same user id.
  EXPECT_EQ(table.FindRowByUser(user), table.GetTimeRowAt(0));
  EXPECT_EQ(table.GetRankOfUser(user), 3);
  // An unknown user gives -1, whereas an empty table's first rank is 0; the two need separate
  // checks.
  EXPECT_EQ(table.GetRankOfUser(12345), -1);
  table.Clear();
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.GetFirstRank(), 0);
}

std::string Ok(const std::string& body) {
  // The header promises the whole body. The last test relies on this: cut in half, the reply is
  // shorter than announced.
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A best-time page's reader: a range of ranks of one table, read into its table.
class TimePageReader : public StatsReadingHelper {
 public:
  explicit TimePageReader(OnlineStatsHelper& helper) : m_helper(helper), m_table(128) {}
  void PrepareRequest(NET::StatsReadRequest& query) override {
    m_helper.BuildReadQuery(query, m_request);
    query.AddTableId(4);
    query.AddColumn(0, "KEY0", 0);
    // Packed times grow as the ride gets faster, so the best come first only in descending order,
    // which is the 1 here.
    query.SetOrder(0, 1);
  }
  void OnResults(const NET::StatsReadResults* results, KIV::int32) override {
    // Unsorted, so the rows stay in the service's order and the total stays the service's 25; a
    // sorted fill would report the rows of this page instead.
    if (results != nullptr) m_table.Fill(*results, false, 0);
  }
  void OnFailure() override { ++m_failures; }
  void ClearResults() override { m_table.Clear(); }

  OnlineStatsHelper& m_helper;
  LeaderboardRequest m_request;
  OnlineTimeStatsContainer m_table;
  int m_failures = 0;
};

class StatsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    // Taken before the change of directory below, since TearDown has to leave the temporary folder
    // before it can delete it.
    m_old = fs::current_path();
    m_dir = fs::temp_directory_path() / ("zeph_stats_pages_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::current_path(m_dir);
    static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0))->GetPCProfile()->SetAccountData("rider", "", "pw");
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
  }
  void TearDown() override {
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  void UseServer(const NetTests::LoopbackServer& server) {
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nSTATS_HOST = " << server.Host() << "\n";
  }
  // Queues the reader and runs frames until the read has ended or 5 seconds are over. The helper
  // shares ownership, so one reader can be queued again for its next page once the call returns.
  void Read(OnlineStatsHelper& helper, const std::shared_ptr<TimePageReader>& reader) {
    helper.AddRequest(reader, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      helper.GetStatsManager().Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while ((helper.GetQueuedCount() > 0 || helper.GetStatsManager().IsBusy()) &&
             std::chrono::steady_clock::now() < limit);
  }
  fs::path m_old, m_dir;
};

// The service's rows for ranks [first, first + count) of a table of `total` best times: rank r rode
// 60 + r seconds; `bad` (a rank) holds a text in its time column.
std::string ServicePage(int first, int count, int total, int bad) {
  std::string rows;
  // Ranks past the total are left out, so the last page is short: first 21, count 10, total 25
  // gives 21 to 25.
  for (int rank = first; rank < first + count && rank <= total; ++rank) {
    if (!rows.empty()) rows += ",";
    // The bad value is a quoted text, so the reply stays valid JSON and just this column has the
    // wrong type. Ranks start at 1, so a bad of 0 damages no row.
    const std::string value = rank == bad ? "\"fast\""
                                          : std::to_string(PackTimeStatsValue(60.0f + static_cast<float>(rank),
                                                                              nullptr, nullptr));
    // The total is repeated in each row as a text. KEY0 is a bare integer far above 2^53, so a
    // parser going through double would lose its low bits, where vehicle and level are.
    rows += "{\"STAT_NICK\":\"rider" + std::to_string(rank) + "\",\"__aggregator0\":\"" + std::to_string(total) +
            "\",\"KEY0\":" + value + "}";
  }
  return "{\"CustomTableRows\":[" + rows + "]}";
}

TEST_F(StatsPages, ALeaderboardIsReadPageByPageIntoItsTable) {
  NetTests::LoopbackServer server([](int s, const std::string& request) {
    // The page the request asks for: "_offset(N)" when it has one.
    const size_t at = request.find("_offset(");
    // 8 is the length of "_offset(", and stoi stops at the closing bracket. A request without an
    // offset counts as the first page.
    const int offset = at == std::string::npos ? 0 : std::stoi(request.substr(at + 8));
    // Offsets count from 0 and ranks from 1: offset 20 starts at rank 21. The page size of 10
    // matches the count the reader asks for below.
    NetTests::LoopbackServer::Write(s, Ok(ServicePage(offset + 1, 10, 25, 13)));
    return true;
  });
  UseServer(server);
  OnlineStatsHelper helper;
  auto reader = std::make_shared<TimePageReader>(helper);
  reader->m_request.m_Count = 10;
  struct Step {
    int start;
    int rows;       // kept
    int firstRank;  // of the table
    int lastRank;
  };
  // The second page is served with 10 rows and keeps 9, yet still runs from rank 11 to 20, as the
  // dropped rank 13 is at neither end.
  const Step pages[] = {{0, 10, 1, 10}, {10, 9, 11, 20}, {20, 5, 21, 25}};
  for (const Step& page : pages) {
    SCOPED_TRACE(page.start);
    reader->m_request.m_Start = page.start;
    Read(helper, reader);
    const OnlineTimeStatsContainer& table = reader->m_table;
    EXPECT_EQ(reader->m_failures, 0);
    EXPECT_EQ(table.GetTotalCount(), 25u);
    EXPECT_EQ(table.GetRowCount(), page.rows) << "rank 13's damaged time drops its row only";
    EXPECT_EQ(table.GetFirstIndex(), page.start);
    EXPECT_EQ(table.GetFirstRank(), page.firstRank);
    EXPECT_EQ(table.GetLastRank(), page.lastRank);
    for (int rank = page.firstRank; rank <= page.lastRank; ++rank) {
      const OnlineTimeStatsRow* row = table.GetRowByRank(rank);
      if (rank == 13) {
        // The gap must not shift the ranks behind it: 14 to 20 are still found with their own
        // times.
        EXPECT_EQ(row, nullptr);
        continue;
      }
      ASSERT_NE(row, nullptr) << rank;
      EXPECT_FLOAT_EQ(row->Time, 60.0f + static_cast<float>(rank));
      EXPECT_EQ(std::u16string(row->GetName()), KIV::TString<char16_t>::FromUtf8(("rider" + std::to_string(rank)).c_str()).c_str());
    }
  }
  // One request per page: the damaged row causes no second try.
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(StatsPages, AReplyCutShortFailsTheReadAndEmptiesTheTable) {
  int calls = 0;
  NetTests::LoopbackServer server([&](int s, const std::string&) {
    const std::string whole = Ok(ServicePage(1, 10, 25, 0));
    // The first call gets the full page, later ones half of it, with the header still announcing
    // the full length.
    NetTests::LoopbackServer::Write(s, calls++ == 0 ? whole : whole.substr(0, whole.size() / 2));
    return true;
  });
  UseServer(server);
  OnlineStatsHelper helper;
  auto reader = std::make_shared<TimePageReader>(helper);
  reader->m_request.m_Count = 10;
  Read(helper, reader);
  // The table must hold rows before the second read; otherwise finding it empty afterwards would
  // prove nothing.
  ASSERT_EQ(reader->m_table.GetRowCount(), 10);
  Read(helper, reader);
  EXPECT_EQ(reader->m_failures, 1);
  EXPECT_EQ(reader->m_table.GetRowCount(), 0) << "no rows of the earlier page are left to be shown as this one";
}

}  // namespace stats_rows_tests
