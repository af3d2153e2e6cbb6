// Session search: the request text, found hosts read from rows, the session formats, and whole
// searches against the loopback HTTP server, with the refusals of bad replies and bad rows.
#include <gtest/gtest.h>
#include <jansson.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "net/tests/LogCapture.h"
#include "net/tests/LoopbackServer.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/OnlineServiceRequest.h"
#include "net/session/CRN_NetHost.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_NetSessionCreateFormat.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "net/session/CRN_SessionSearch.h"
#include "raknet/RakString.h"
#include "raknet/TCPInterface.h"

namespace {

using NET::CRN_NetHost;
using NET::CRN_NetHostList;
using NET::CRN_NetSessionQueryFormat;
using NET::CRN_SessionSearch;
using NET::NetAttribute;
using NET::NetSessionSearch;
using NetTests::LoopbackServer;

// Begins with "&" because it is joined directly after the hint's number. The expected texts below
// and the request checked in the exchange test both use it, so a change to the excluded columns is
// made here once.
constexpr const char* kExclude = "&__excludeCols=__city,__cityLon,__cityLat,__timeoutSec,__geoIP,__gameId";

// Fixes the log category, so a test declares one before the search and reads the collected text
// back from Stop().
struct NetworkLogCapture : NetTests::LogCapture {
  NetworkLogCapture() : LogCapture("/LIBS/NETWORK") {}
};

// Returns a new reference that the caller has to release with json_decref. JSON_DECODE_ANY lets a
// bare value such as "row" through, which the refusal cases need as a row that is not an object.
// The check is not fatal: on bad text the failure is recorded and null is returned.
json_t* Parse(const char* text) {
  json_error_t error;
  json_t* value = json_loads(text, JSON_REJECT_DUPLICATES | JSON_DECODE_ANY, &error);
  EXPECT_NE(value, nullptr) << text << ": " << error.text;
  return value;
}

TEST(SearchRequestText, IsAGetOfTheGamesRowsWithTheHostHeaderOnly) {
  struct Case {
    const char* host;
    const char* gameId;
    uint32_t wanted;
    std::string expected;
  };
  // In the last case 0x90000000 is 2415919104, which printed as a signed 32-bit number would be
  // -1879048192. The expected hint is 256, so the bound has to be applied while the count is still
  // unsigned.
  const Case cases[] = {
      {"mm.host", "Trelmo", 20,
       std::string("GET /testServer?__gameId=Trelmo&_minResultsHint=20") + kExclude + " HTTP/1.1\r\nHost: mm.host\r\n\r\n"},
      {"127.0.0.1:8080", "G", 1,
       std::string("GET /testServer?__gameId=G&_minResultsHint=1") + kExclude + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n"},
      // The hint is bounded by the rows a search reads, and never printed negative.
      {"mm.host", "G", 0x90000000u,
       std::string("GET /testServer?__gameId=G&_minResultsHint=256") + kExclude + " HTTP/1.1\r\nHost: mm.host\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NET::OnlineServiceRequest::FormGetRequestText(c.host,
                                                            CRN_SessionSearch::FormPathAndQuery(c.gameId, c.wanted).c_str()),
              c.expected)
        << c.host << " " << c.wanted;
  }
  struct Url {
    const char* url;
    const char* extra;
    const char* expected;
  };
  // The host ends at the first slash and the rest is the path; without a slash the path is "/". An
  // extra header gives the same text with or without its own line end. An empty host or a line
  // break inside the URL gives an empty text, since the break would otherwise start a header line
  // of its own.
  const Url urls[] = {
      {"mm.host", "", "GET / HTTP/1.1\r\nHost: mm.host\r\n\r\n"},
      {"mm.host/a?b=c", "X-A: 1", "GET /a?b=c HTTP/1.1\r\nHost: mm.host\r\nX-A: 1\r\n\r\n"},
      {"mm.host/a", "X-A: 1\r\n", "GET /a HTTP/1.1\r\nHost: mm.host\r\nX-A: 1\r\n\r\n"},
      {"/testServer", "", ""},
      {"mm.host/test\r\nX-Evil: 1", "", ""},
  };
  for (const Url& u : urls) EXPECT_EQ(RakNet::RakString::FormatForGET(u.url, u.extra).Text(), u.expected) << u.url;
}

TEST(FoundHost, ReadsItsRow) {
  // The id is written signed, as JSON integers are read here: -6066930334832433271 has the same 64
  // bits as 0xABCDEF0123456789. FILLEDPUBLIC is left out on purpose: the filled count then reads
  // 1, while the free count is still the full 8.
  json_t* row = Parse(
      "{\"__rowId\":-6066930334832433271,\"TOTALPUBLIC\":8,\"TOTALPRIVATE\":2,\"FILLEDPRIVATE\":1,"
      "\"mi_eSessionMatchType\":2,\"m_bStarted\":true,\"GS_SYS_KEY_SESSION_NAME\":\"R\xC3\xA9mi\","
      "\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"speed\":1.5,\"off\":false,\"none\":null,\"list\":[1]}");
  CRN_NetHost host(row);
  json_decref(row);  // the host keeps its own reference
  EXPECT_EQ(host.GetRowId(), 0xABCDEF0123456789ull);
  EXPECT_EQ(host.GetTotalPublic(), 8);
  EXPECT_EQ(host.GetTotalPrivate(), 2);
  EXPECT_EQ(host.GetFilledPublic(), 1) << "the host itself counts";
  EXPECT_EQ(host.GetFreePublic(), 8) << "but not in the free slots";
  EXPECT_EQ(host.GetFilledPrivate(), 1);
  EXPECT_EQ(host.GetFreePrivate(), 1);
  // One public, the host itself, and one private.
  EXPECT_EQ(host.GetFilledTotal(), 2);
  EXPECT_EQ(host.GetMatchType(), 2);
  EXPECT_EQ(host.GetGameMode(), -1) << "no game mode in the row";
  EXPECT_TRUE(host.IsStarted());
  EXPECT_EQ(host.GetExtraInfo(), -1);
  int length = 0;
  // The length comes back in UTF-16 units, not in bytes: the name is five bytes of UTF-8 and four
  // units here.
  const char16_t* name = host.GetName(length);
  EXPECT_EQ(std::u16string(name, static_cast<size_t>(length)), u"R\u00e9mi");

  // One variable serves all the lookups, so each of them has to replace what the last one left.
  // After "off" it holds an integer 0, and the loop below then expects no value at all for a null,
  // an array and an absent key.
  NetAttribute value;
  host.GetAttribute(value, "GS_SYS_KEY_MAPNAME");
  ASSERT_NE(value.GetText(), nullptr);
  EXPECT_STREQ(value.GetText(), "Dunes");
  host.GetAttribute(value, "TOTALPUBLIC");
  EXPECT_EQ(value.GetType(), NetAttribute::kInt64);
  EXPECT_EQ(value.GetInt64Value(), 8);
  host.GetAttribute(value, "speed");
  EXPECT_EQ(value.GetType(), NetAttribute::kFloat);
  EXPECT_FLOAT_EQ(value.GetFloatValue(), 1.5f);
  // Booleans arrive as 64-bit integers, false as 0, so a stored false still counts as a value,
  // unlike a null.
  host.GetAttribute(value, "off");
  EXPECT_EQ(value.GetType(), NetAttribute::kInt64);
  EXPECT_EQ(value.GetInt64Value(), 0);
  for (const char* empty : {"none", "list", "absent"}) {
    host.GetAttribute(value, empty);
    EXPECT_FALSE(value.HasValue()) << empty;
  }
  EXPECT_EQ(host.GetAttributeInt32("TOTALPUBLIC"), 8);
  EXPECT_EQ(host.GetAttributeInt64("__rowId"), static_cast<int64_t>(0xABCDEF0123456789ull));
  EXPECT_EQ(host.GetAttributeFlag("m_bStarted"), 1);
  // The typed getter gives 0 for an absent key, the same as for a stored 0. Where the difference
  // matters, GetAttribute with HasValue() tells them apart.
  EXPECT_EQ(host.GetAttributeInt32("absent"), 0);

  // 4294967295 has all 32 bits set and reads as -1 in a signed int, the value that stands for no
  // game mode. The started flag is a number here instead of a boolean, and both forms are
  // accepted.
  json_t* other = Parse("{\"__rowId\":5,\"FILLEDPUBLIC\":3,\"TOTALPUBLIC\":4,\"mi_uiGameMode\":4294967295,\"m_bStarted\":0}");
  CRN_NetHost second(other);
  json_decref(other);
  EXPECT_EQ(second.GetFilledPublic(), 3);
  EXPECT_EQ(second.GetFreePublic(), 1);
  EXPECT_EQ(second.GetGameMode(), -1) << "none, as the row publishes it unsigned";
  EXPECT_FALSE(second.IsStarted());
  // A host without a name gives a pointer to an empty text, not null, so it can be read without a
  // check.
  EXPECT_EQ(second.GetName(length)[0], u'\0');
  EXPECT_EQ(length, 0);
}

TEST(FoundHost, RowsThatCannotBeAHostAreRefusedWithTheReason) {
  // One byte above the limit of 255; the accepted row below has a text of exactly 255.
  const std::string longText(256, 'x');
  struct Case {
    std::string row;
    const char* why;  // null: accepted
  };
  // The limits are tested on both sides: 1024 slots pass and 1025 fail, a name of 31 characters
  // passes and one of 32 fails. 1e3 is refused although it is a whole number, because JSON reads
  // it as a real. An absent total counts as 0, so one filled private slot without TOTALPRIVATE is
  // already above it, while a host with every slot filled is accepted. For the id, 0 and -1 both
  // mean none.
  const Case cases[] = {
      {"{\"__rowId\":7}", nullptr},
      {"{\"__rowId\":7,\"TOTALPUBLIC\":1024,\"mi_uiGameMode\":3,\"m_bStarted\":false,"
       "\"GS_SYS_KEY_SESSION_NAME\":\"" + std::string(31, 'n') + "\",\"t\":\"" + std::string(255, 't') + "\"}",
       nullptr},
      {"[1,2]", "not an object"},
      {"\"row\"", "not an object"},
      {"{}", "no host id"},
      {"{\"__rowId\":\"7\"}", "no host id"},
      {"{\"__rowId\":0}", "no host id"},
      {"{\"__rowId\":-1}", "no host id"},
      {"{\"__rowId\":7.5}", "no host id"},
      {"{\"__rowId\":7,\"TOTALPUBLIC\":\"8\"}", "\"TOTALPUBLIC\" is not an integer"},
      {"{\"__rowId\":7,\"FILLEDPUBLIC\":-1}", "\"FILLEDPUBLIC\" is out of range"},
      {"{\"__rowId\":7,\"TOTALPRIVATE\":1025}", "\"TOTALPRIVATE\" is out of range"},
      {"{\"__rowId\":7,\"FILLEDPRIVATE\":1e3}", "\"FILLEDPRIVATE\" is not an integer"},
      // More players than slots: negative free slots.
      {"{\"__rowId\":7,\"TOTALPUBLIC\":2,\"FILLEDPUBLIC\":3}", "\"FILLEDPUBLIC\" is above \"TOTALPUBLIC\""},
      {"{\"__rowId\":7,\"FILLEDPRIVATE\":1}", "\"FILLEDPRIVATE\" is above \"TOTALPRIVATE\""},
      {"{\"__rowId\":7,\"TOTALPUBLIC\":2,\"FILLEDPUBLIC\":2,\"TOTALPRIVATE\":1,\"FILLEDPRIVATE\":1}", nullptr},
      {"{\"__rowId\":7,\"mi_eSessionMatchType\":4294967296}", "\"mi_eSessionMatchType\" is out of range"},
      {"{\"__rowId\":7,\"mi_uiGameMode\":[3]}", "\"mi_uiGameMode\" is not an integer"},
      {"{\"__rowId\":7,\"m_bStarted\":\"yes\"}", "\"m_bStarted\" is not a flag"},
      {"{\"__rowId\":7,\"GS_SYS_KEY_SESSION_NAME\":12}", "\"GS_SYS_KEY_SESSION_NAME\" is not a text"},
      {"{\"__rowId\":7,\"GS_SYS_KEY_SESSION_NAME\":\"" + std::string(32, 'n') + "\"}",
       "\"GS_SYS_KEY_SESSION_NAME\" is longer than 31 characters"},
      {"{\"__rowId\":7,\"GS_SYS_KEY_MAPNAME\":\"" + longText + "\"}", "\"GS_SYS_KEY_MAPNAME\" is longer than 255 bytes"},
  };
  // The reason is looked for inside the message, so the text around it may change without breaking
  // a case. For accepted rows the message is not looked at.
  for (const Case& c : cases) {
    json_t* row = Parse(c.row.c_str());
    std::string why;
    EXPECT_EQ(CRN_NetHost::CheckRow(row, why), c.why == nullptr) << c.row;
    if (c.why != nullptr) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.row << ": " << why;
    }
    json_decref(row);
  }
  // Names count characters, not bytes: 31 two-byte characters fit.
  std::string name;
  // This makes 62 bytes for 31 characters, so a limit that counted bytes would refuse the name.
  for (int i = 0; i < 31; ++i) name += "\xC3\xA9";
  json_t* row = Parse(("{\"__rowId\":7,\"GS_SYS_KEY_SESSION_NAME\":\"" + name + "\"}").c_str());
  std::string why;
  EXPECT_TRUE(CRN_NetHost::CheckRow(row, why)) << why;
  json_decref(row);
}

TEST(SessionFormats, AttributeEqualityByKind) {
  const char text[] = "Dunes";
  struct Case {
    NetAttribute a, b;
    bool equal;
    const char* name;
  };
  // Kinds are compared before values: a 64-bit 3 is not equal to a 32-bit 3. Two 64-bit values
  // that differ just in their second word are unequal, so both words count. The two equal texts
  // are built with different last arguments, which therefore play no part in equality. NaN is
  // unequal to itself, as in floating-point arithmetic, and two empty attributes do not match
  // either.
  const Case cases[] = {
      {NetAttribute(int32_t{3}), NetAttribute(int32_t{3}), true, "int32"},
      {NetAttribute(int32_t{3}), NetAttribute(int32_t{4}), false, "int32 values"},
      {NetAttribute(3u, 0u), NetAttribute(int32_t{3}), false, "int64 and int32"},
      {NetAttribute(3u, 1u), NetAttribute(3u, 1u), true, "int64"},
      {NetAttribute(3u, 1u), NetAttribute(3u, 2u), false, "int64 high words"},
      {NetAttribute(1.5f), NetAttribute(1.5f), true, "float"},
      {NetAttribute(std::nanf("")), NetAttribute(std::nanf("")), false, "NaN"},
      {NetAttribute(text, sizeof text, false), NetAttribute("Dunes", 6, true), true, "text"},
      {NetAttribute(text, sizeof text, false), NetAttribute("Dune", 5, true), false, "text values"},
      {NetAttribute(), NetAttribute(), false, "empty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NET::CNetSessionQueryFormatBase::AttributesEqual(c.a, c.b), c.equal) << c.name;
  }
  CRN_NetSessionQueryFormat query;
  EXPECT_TRUE(query.Matches(NetAttribute(int32_t{2}), NetAttribute(int32_t{2})));
  // A comparator replaces the default equality instead of adding to it. Afterwards a float 1.0
  // matches an integer 2, and the pair of equal integers that passed above fails.
  query.SetComparator([](const NetAttribute& a, const NetAttribute&) { return a.GetType() == NetAttribute::kFloat; });
  EXPECT_TRUE(query.Matches(NetAttribute(1.0f), NetAttribute(int32_t{2})));
  EXPECT_FALSE(query.Matches(NetAttribute(int32_t{2}), NetAttribute(int32_t{2})));
}

TEST(SessionFormats, DefaultsTableBoundsAndCopies) {
  NET::CRN_NetSessionCreateFormat create;
  EXPECT_EQ(create.m_matchType, 2);
  EXPECT_EQ(create.m_reserved, -1);
  // The same value that a found host reports when its row has no game mode.
  EXPECT_EQ(create.m_gameMode, -1);
  EXPECT_EQ(create.m_flagB, 1);
  EXPECT_EQ(create.m_joinInProgress + create.m_flagC + create.m_hostPrivateSlot + create.m_secondCreateFlag, 0);
  EXPECT_EQ(create.m_totalPublic + create.m_totalPrivate, 0);
  EXPECT_FALSE(create.AddAttribute(std::string(32, 'k').c_str(), NetAttribute(int32_t{1}))) << "a cut key names another";
  EXPECT_FALSE(create.AddAttribute("", NetAttribute(int32_t{1})));
  // Fills the table to its limit exactly. The two refused keys above must not have taken a place,
  // or the last of these 64 adds would fail.
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(create.AddAttribute(("key" + std::to_string(i)).c_str(), NetAttribute(int32_t{i})));
  }
  EXPECT_FALSE(create.AddAttribute("key64", NetAttribute(int32_t{64}))) << "64 entries at most";
  create.m_totalPublic = 12;
  create.m_secondCreateFlag = 1;
  // The copy has to carry both the attribute table and the plain fields. The last entry is checked
  // to show that the whole table came over.
  NET::CRN_NetSessionCreateFormat copy(create);
  ASSERT_EQ(copy.GetCount(), 64);
  EXPECT_STREQ(copy.GetEntry(63).key.c_str(), "key63");
  EXPECT_EQ(copy.GetEntry(63).attribute.GetInt32Value(), 63);
  EXPECT_EQ(copy.m_totalPublic, 12);
  EXPECT_EQ(copy.m_secondCreateFlag, 1);

  CRN_NetSessionQueryFormat query;
  EXPECT_EQ(query.m_gameMode, -1);
  EXPECT_EQ(query.m_maxPlayers, 0u);
  // The size 6 counts the terminating zero of the five letters.
  query.AddAttribute("GS_SYS_KEY_MAPNAME", NetAttribute("Dunes", 6, false));
  ASSERT_NE(query.Find("GS_SYS_KEY_MAPNAME"), nullptr);
  EXPECT_EQ(query.Find("other"), nullptr);
  query.Clear();
  EXPECT_EQ(query.GetCount(), 0);
}

// A back-end system with its TCP interface started, in a folder whose "Data/BackEnd.ini" names the
// loopback server as the match-making host.
class SessionSearchExchange : public ::testing::Test {
 protected:
  // The working folder is changed before the system is created, so that the relative path
  // "Data/BackEnd.ini" leads into the test's own folder. The process id in the folder name keeps
  // test processes running side by side apart.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() / ("zeph_ssearch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "Data");
    std::filesystem::current_path(m_dir);
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "key"));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
  }
  // The system goes first, while its folder still exists. The old working folder is restored
  // before the removal, since otherwise the next test would start in a folder that is gone.
  // googletest also calls this when a check in SetUp has failed.
  void TearDown() override {
    RakNet::CRN_System::Destroy();
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }
  // Replaces the whole file. The stream is a temporary, so the text is written and the file closed
  // when the statement ends, before a search can read it. One test calls this again after the
  // system has been in use and expects the next search to see the new host.
  void UseHost(const std::string& host) {
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nMATCHMAKING_HOST = " << host << "\n";
  }
  // Updates once per 5 ms until the search ends (at most 5 s of wall time).
  static int Finish(CRN_SessionSearch& search) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int state = search.Update();
    while (state == NetSessionSearch::kRunning && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      state = search.Update();
    }
    return state;
  }
  // The length is that of the body as given, so a body cut off in the middle of its JSON still
  // arrives as a complete HTTP reply and fails in the parser, not in the transfer.
  static LoopbackServer::Answer Rows(const std::string& body) {
    return NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
  // Its address serves as the owner passed to Search(); the number itself is not used.
  int m_owner = 0;
};

TEST_F(SessionSearchExchange, RowsBecomeHostsThatPassTheQuery) {
  // Rows 11 and 17 have 6 + 2 and 7 + 1 slots, exactly the 8 allowed, and pass. In row 14 the
  // number 4294967300 is 2^32 + 4: cut to 32 bits it would be 4 and match by mistake.
  const std::string body =
      "{\"GET\":["
      "{\"__rowId\":11,\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"custom\":4,\"mi_uiGameMode\":1,\"TOTALPUBLIC\":6,"
      "\"TOTALPRIVATE\":2,\"GS_SYS_KEY_SESSION_NAME\":\"Ana\"},"
      "{\"__rowId\":12,\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"custom\":4,\"mi_uiGameMode\":1,\"TOTALPUBLIC\":12},"  // too big
      "{\"__rowId\":13,\"GS_SYS_KEY_MAPNAME\":\"Quarry\",\"custom\":4,\"mi_uiGameMode\":1},"                    // track
      "{\"__rowId\":14,\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"custom\":4294967300,\"mi_uiGameMode\":1},"           // high word
      "{\"__rowId\":15,\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"custom\":4},"                                        // no mode
      "{\"__rowId\":16,\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"mi_uiGameMode\":1},"                                 // no custom
      "{\"__rowId\":17,\"GS_SYS_KEY_MAPNAME\":\"Dunes\",\"custom\":4,\"mi_uiGameMode\":1,\"TOTALPUBLIC\":7,"
      "\"TOTALPRIVATE\":1}"
      "]}";
  LoopbackServer server(Rows(body));
  UseHost(server.Host());
  CRN_NetSessionQueryFormat query;
  query.AddAttribute("GS_SYS_KEY_MAPNAME", NetAttribute("Dunes", 6, false));
  // The query holds a 32-bit 4, while integers of a row are read as 64-bit, and the default
  // equality refuses mixed kinds. The search therefore has to bring both to one kind before it
  // compares them, without losing the row's high word.
  query.AddAttribute("custom", NetAttribute(int32_t{4}));
  query.m_gameMode = 1;
  query.m_maxPlayers = 8;
  CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  ASSERT_EQ(search.Search(&m_owner, &query, 20, &list, nullptr), 0);
  // The refusal must leave the running search alone: it still finishes below, and the server sees
  // a single request.
  EXPECT_EQ(search.Search(&m_owner, &query, 20, &list, nullptr), 2) << "one search at a time";
  EXPECT_EQ(Finish(search), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetHost(0)->GetRowId(), 11u);
  EXPECT_EQ(list->GetHost(1)->GetRowId(), 17u);
  int length = 0;
  EXPECT_EQ(std::u16string(list->GetHost(0)->GetName(length)), u"Ana");
  // A finished search is idle again without a Reset(), unlike a failed one.
  EXPECT_EQ(search.GetState(), CRN_SessionSearch::kIdle);
  // The list and its hosts belong to the caller once handed over, so each test that receives a
  // list releases it this way.
  CRN_NetHostList::DestroyWithHosts(list);

  const std::vector<std::string> received = server.Requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], std::string("GET /testServer?__gameId=Trelmo&_minResultsHint=20") + kExclude +
                             " HTTP/1.1\r\nHost: " + server.Host() + "\r\n\r\n");
}

TEST_F(SessionSearchExchange, AnOpenQueryTakesEveryGoodRowAndSkipsTheBadOnesWithALogLine) {
  // The member is spelled "get" here, "GET" elsewhere and "Get" in a later test: its case does not
  // matter, and the unknown member "other" is passed over. Rows are numbered from 0 in the log, so
  // the text "row" is row 1.
  std::string body = "{\"other\":1,\"get\":[{\"__rowId\":1},\"row\",{\"__rowId\":2,\"TOTALPUBLIC\":\"many\"},"
                     "{\"__rowId\":3,\"m_bStarted\":true},{\"TOTALPUBLIC\":4}]}";
  LoopbackServer server(Rows(body));
  UseHost(server.Host());
  // Left at its defaults, with game mode -1, 0 players and no attributes, the query sets no
  // condition.
  CRN_NetSessionQueryFormat query;
  CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  NetworkLogCapture log;
  ASSERT_EQ(search.Search(&m_owner, &query, 5, &list, nullptr), 0);
  EXPECT_EQ(Finish(search), 0);
  const std::string text = log.Stop();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetHost(0)->GetRowId(), 1u);
  EXPECT_EQ(list->GetHost(1)->GetRowId(), 3u);
  EXPECT_TRUE(list->GetHost(1)->IsStarted());
  EXPECT_NE(text.find("row 1 skipped: not an object"), std::string::npos) << text;
  EXPECT_NE(text.find("row 2 skipped: \"TOTALPUBLIC\" is not an integer"), std::string::npos) << text;
  EXPECT_NE(text.find("row 4 skipped: no host id"), std::string::npos) << text;
  CRN_NetHostList::DestroyWithHosts(list);
}

TEST_F(SessionSearchExchange, AtMost256RowsAreRead) {
  std::string body = "{\"GET\":[";
  // Ids start at 1, so the host at index 255 must be row 256, which shows that the first rows are
  // kept and in their order.
  for (int i = 0; i < 300; ++i) body += (i ? ",{\"__rowId\":" : "{\"__rowId\":") + std::to_string(i + 1) + "}";
  body += "]}";
  LoopbackServer server(Rows(body));
  UseHost(server.Host());
  CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  NetworkLogCapture log;
  // A null query is allowed and lets every good row through, like an open one.
  ASSERT_EQ(search.Search(&m_owner, nullptr, 300, &list, nullptr), 0);
  EXPECT_EQ(Finish(search), 0);
  EXPECT_NE(log.Stop().find("the reply has 300 rows, the 44 beyond the first 256 are ignored"), std::string::npos);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 256);
  EXPECT_EQ(list->GetHost(255)->GetRowId(), 256u);
  CRN_NetHostList::DestroyWithHosts(list);
  // The hint is bounded by the same 256 as the rows read, although 300 were asked for.
  EXPECT_NE(server.Requests().at(0).find("_minResultsHint=256&"), std::string::npos);
}

TEST_F(SessionSearchExchange, BadRepliesFailTheSearch) {
  struct Case {
    const char* name;
    LoopbackServer::Answer answer;
    const char* logged;
  };
  // The first four bodies arrive whole and are refused for their content. A repeated member is
  // reported as not being JSON, because the parser itself rejects it. The last case closes the
  // connection without writing anything.
  const Case cases[] = {
      {"not JSON", Rows("{\"GET\":[{\"__rowId\":1}"), "is not JSON"},
      {"not an object", Rows("[{\"__rowId\":1}]"), "is not a JSON object"},
      {"duplicate members", Rows("{\"GET\":[],\"GET\":[]}"), "is not JSON"},
      {"rows not an array", Rows("{\"GET\":{\"__rowId\":1}}"), "\"GET\" is not an array of rows"},
      {"no body", Rows(""), "has no body"},
      {"server error", NetTests::Reply("HTTP/1.1 500 Oops\r\nContent-Length: 9\r\n\r\n{\"GET\":[]}"), "no usable reply"},
      {"closed without a reply", [](int, const std::string&) { return true; }, "no usable reply"},
  };
  for (const Case& c : cases) {
    LoopbackServer server(c.answer);
    UseHost(server.Host());
    CRN_SessionSearch search;
    NET::CNetHostListBase* list = nullptr;
    NetworkLogCapture log;
    // Search() still succeeds here, as the request could be sent; the failure shows up later
    // through Update().
    ASSERT_EQ(search.Search(&m_owner, nullptr, 20, &list, nullptr), 0) << c.name;
    EXPECT_EQ(Finish(search), 2) << c.name;
    EXPECT_NE(log.Stop().find(c.logged), std::string::npos) << c.name << ": " << log.Stop();
    EXPECT_EQ(list, nullptr) << c.name;
    // The failure is kept and reported again by each further Update() until Reset() makes the
    // object idle.
    EXPECT_EQ(search.Update(), 2) << c.name << ": stays failed";
    search.Reset();
    EXPECT_EQ(search.GetState(), CRN_SessionSearch::kIdle);
  }
}

TEST_F(SessionSearchExchange, NothingIsSentForNoResultsOrWithoutAHost) {
  LoopbackServer server(Rows("{\"GET\":[]}"));
  UseHost(server.Host());
  CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  // With no results wanted there is nothing to ask the server, so the empty list is there when
  // Search() returns and no Update() is needed.
  ASSERT_EQ(search.Search(&m_owner, nullptr, 0, &list, nullptr), 0);
  ASSERT_NE(list, nullptr) << "handed over at once";
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(search.GetState(), CRN_SessionSearch::kIdle);
  CRN_NetHostList::DestroyWithHosts(list);
  // Back to null, so that the check further down shows that the refused searches handed over no
  // list.
  list = nullptr;
  EXPECT_EQ(search.Search(nullptr, nullptr, 5, &list, nullptr), 2) << "no owner";

  UseHost("");  // as the shipped file: no service
  NetworkLogCapture log;
  EXPECT_EQ(search.Search(&m_owner, nullptr, 5, &list, nullptr), 2);
  EXPECT_NE(log.Stop().find("session search refused: no match-making host set"), std::string::npos);
  EXPECT_EQ(list, nullptr);
  // Gives a request sent by mistake time to arrive, so that the empty list of requests means
  // something. It covers all three searches of this test.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SessionSearchExchange, ARowReplyDoesNotEndTheSearchAndAnEmptyGetEndsItEmpty) {
  // The first reply belongs to a session row: the search keeps running until its caller gives up.
  {
    // The "POST" member marks the reply as one to a session row, so its "GET" rows must not be
    // taken although they are well formed.
    LoopbackServer server(Rows("{\"POST\":\"ok\",\"GET\":[{\"__rowId\":1}]}"));
    UseHost(server.Host());
    CRN_SessionSearch search;
    NET::CNetHostListBase* list = nullptr;
    ASSERT_EQ(search.Search(&m_owner, nullptr, 5, &list, nullptr), 0);
    // At least half a second of updates, each of which has to report 1, still running, so the
    // reply has time to arrive and be passed over.
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(search.Update(), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Cancel() refuses with 2 and leaves the search waiting; it is Reset() that gives the search
    // up.
    EXPECT_EQ(search.Cancel(), 2);
    EXPECT_EQ(search.GetState(), CRN_SessionSearch::kWaiting) << "a cancel changes nothing";
    EXPECT_EQ(list, nullptr);
    search.Reset();
  }
  // An empty array is a success: the caller gets a list with no hosts, which it still has to
  // release, and not a null pointer.
  LoopbackServer server(Rows("{\"Get\":[]}"));
  UseHost(server.Host());
  CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  ASSERT_EQ(search.Search(&m_owner, nullptr, 5, &list, nullptr), 0);
  EXPECT_EQ(Finish(search), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 0);
  CRN_NetHostList::DestroyWithHosts(list);
}

TEST_F(SessionSearchExchange, AReplyToAnotherRequestIsNotTakenForTheRows) {
  // The answer depends on the method: a request that begins with "GET " gets row 9, any other an
  // empty array. Had the search taken the wrong reply, it would end with 0 hosts instead of 1.
  LoopbackServer server([](int s, const std::string& request) {
    const std::string body = request.rfind("GET ", 0) == 0 ? "{\"GET\":[{\"__rowId\":9}]}" : "{\"GET\":[]}";
    LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return true;
  });
  UseHost(server.Host());
  // Another owner's request goes first; its reply would read as an empty search.
  NET::OnlineServiceRequest other;
  ASSERT_TRUE(other.Transmit(server.Host().c_str(), "testServer", "{}", NET::OnlineServiceRequest::kStatsUpdateTimeout));
  CRN_SessionSearch search;
  NET::CNetHostListBase* list = nullptr;
  ASSERT_EQ(search.Search(&m_owner, nullptr, 5, &list, nullptr), 0);
  EXPECT_EQ(Finish(search), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetHost(0)->GetRowId(), 9u);
  CRN_NetHostList::DestroyWithHosts(list);
  // Both requests reached the server, so the search neither replaced the earlier one nor was
  // dropped because of it.
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
