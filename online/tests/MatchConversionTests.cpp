// The game's match converter over the sample database and online tables: a hosted match read back
// from its session row for each match type and mode, the search query and its filter text, the
// refusal of damaged found sessions, track names, property updates; and searches run by the game's
// search manager through the match-maker.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/GameDataIds.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "online/CZL_OnlineManager.h"
#include "online/CZL_OnlineSearchManager.h"
#include "online/MatchData.h"
#include "online/RN_MatchToSessionConverter.h"
#include "online/tests/FakeMatchMaker.h"

namespace match_conversion_tests {

using ONLINE::FoundSession;
using ONLINE::MatchData;
using ONLINE::RN_MatchToSessionConverter;
using ONLINE::SessionFormat;
using onlinetest::FakeMatchMaker;
using onlinetest::kHostId;

// A match's "track" element holds the hash of the track's record key. The expected numbers are
// therefore computed from keys such as "TRK_ALDORIA_HILLS" here, and the tests contain no literal
// hashes to keep in step with the sample database.
KIV::uint32 TrackNumber(const char* key) { return CObjectId(key).GetHash(); }

// The value is stored as unsigned whatever kind the element had. The ASSERT leaves this helper
// only: with a missing key the test is marked failed but its body runs on, so a later mismatch may
// be just a consequence of the first failure.
void SetValue(MatchData& match, const char* key, KIV::uint32 value) {
  KVElement* element = match.FindElement(key);
  ASSERT_NE(element, nullptr) << key;
  element->value.SetUInt(value);
}

// The key has to be an element of the "MatchData" record, because the element is used without a
// test for null. An unset value comes back as 0xFFFFFFFF.
KIV::uint32 Value(const MatchData& match, const char* key) { return match.FindElement(key)->value.GetUInt(); }

// Null means the attribute is absent, which lets a test tell "not sent" from "sent with another
// text".
const char* Text(const SessionFormat& format, const char* key) {
  const NET::NetAttribute* attribute = format.Find(key);
  return attribute != nullptr ? attribute->GetText() : nullptr;
}

// What the service lists for a hosted session: its row's attributes and the header words.
FoundSession RowOf(const SessionFormat& create) {
  FoundSession found;
  // The create format keeps the player limit, the match type and the mode code in members of their
  // own, while FoundSessionToMatch looks for them among the attributes. They are added under the
  // converter's keys; without the match type or the mode the row would be refused.
  found.m_Attributes = create;
  found.m_Attributes.Set(RN_MatchToSessionConverter::kTotalPublicKey, NET::NetAttribute(create.m_PlayerLimit));
  found.m_Attributes.Set(RN_MatchToSessionConverter::kMatchTypeKey, NET::NetAttribute(create.m_MatchType));
  found.m_Attributes.Set(RN_MatchToSessionConverter::kGameModeCodeKey, NET::NetAttribute(create.m_GameModeCode));
  return found;
}

// The sample database (for the tracks) and the shipped online tables.
class ConversionTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    // The registry is a process-wide singleton, so records left by an earlier test would hide the
    // files copied below. It is cleared before loading and again in TearDown.
    NamedXmlDataRegistry::GetInstance().Clear();
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    for (const char* file : {"Online.xml", "OnlineToPlatform.xml"}) fs::copy(fs::path(ZEPH_SAMPLE_DATA) / file, fs::path("Data") / file);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The steps build on each other: the database is created over the copied folder, then its
    // contents are listed and loaded, and the online tables follow. A fatal failure in SetUp makes
    // gtest skip the test body, so no test runs on half-loaded tables.
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    ASSERT_TRUE(NamedXmlDataRegistry::GetInstance().LoadFile("Data\\OnlineToPlatform.xml"));
    ASSERT_TRUE(MatchData::LoadRecords());
  }
  void TearDown() override {
    NamedXmlDataRegistry::GetInstance().Clear();
    dbtest::DbFolderTest::TearDown();
  }

  RN_MatchToSessionConverter m_converter;
};

// Each case is converted twice: the hosted match into a create format, and the row made from that
// format back into a fresh match. What the second match holds shows which values survive the trip
// and which are deliberately left to the searcher.
TEST_F(ConversionTest, AHostedMatchReadsBackFromItsSessionRow) {
  struct Case {
    KIV::int32 matchType;
    KIV::int32 mode;
    KIV::int32 serviceCode;
    const char* track;  // null: none chosen
    const char* mapName;
    KIV::uint32 readTrack;
  };
  const KIV::uint32 undefined = RN_MatchToSessionConverter::UndefinedStageNumber();
  // The service code is the game mode counted from 101, so 102 becomes 1 and 103 becomes 2. An
  // unset track is shown as "UNDEF", while the random and invalid tracks are shown as "UNDEFINED
  // STAGE"; on the way back all three give the same undefined stage number.
  const Case cases[] = {
      {1, 101, 0, "TRK_ALDORIA_HILLS", "aldoria_hills", TrackNumber("TRK_ALDORIA_HILLS")},
      {1, 102, 1, "TRK_BRENNLAND_QUARRY", "brennland_quarry", TrackNumber("TRK_BRENNLAND_QUARRY")},
      {2, 103, 2, "SampleTrack", "sample_track", TrackNumber("SampleTrack")},
      {2, 101, 0, nullptr, "UNDEF", undefined},
      // A vote decides the track: the session shows none, and reads back as the undefined stage.
      {1, 102, 1, "RANDOM_TRACK", "UNDEFINED STAGE", undefined},
      {1, 101, 0, "INVALID_TRACK", "UNDEFINED STAGE", undefined},
  };
  FakeMatchMaker host(kHostId);
  host.GetLocalEntry()->m_Name = u"A host whose name is longer than the service shows";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.track != nullptr ? c.track : " no track"));
    MatchData hosted;
    // The create record goes in first, because the values set after it must win. The limit of 12
    // expected below comes from this record, as the test sets no "maxplayers" itself.
    hosted.ApplyCreateRecord();
    hosted.m_ValueA = c.matchType;
    hosted.m_ValueB = c.mode;
    if (c.track != nullptr) SetValue(hosted, "track", TrackNumber(c.track));
    SetValue(hosted, "category", 0x1234u);
    SetValue(hosted, "game_version", 0x01000001u);
    SetValue(hosted, "ss_level", 7);
    SetValue(hosted, "privacy", 1);

    SessionFormat create;
    m_converter.MatchToCreateFormat(&host, hosted, create);
    EXPECT_EQ(create.m_MatchType, c.matchType);
    EXPECT_EQ(create.m_GameModeCode, c.serviceCode);
    EXPECT_EQ(create.m_PlayerLimit, 12) << "from the create record";
    EXPECT_EQ(create.m_SearchWord, 0);
    ASSERT_NE(Text(create, "GS_SYS_KEY_MAPNAME"), nullptr);
    EXPECT_STREQ(Text(create, "GS_SYS_KEY_MAPNAME"), c.mapName);
    EXPECT_STREQ(Text(create, "GS_SYS_KEY_SESSION_NAME"), "A host whose name is longer tha") << "31 characters";
    ASSERT_NE(create.Find("CATEGORY"), nullptr);
    EXPECT_EQ(create.Find("CATEGORY")->GetInt32Value(), 0x1234);
    // The limit travels in m_PlayerLimit and not as an attribute. RowOf puts it into the row as
    // the total of public slots, and from there it returns as "maxplayers" 12.
    EXPECT_EQ(create.Find("maxplayers"), nullptr);
    EXPECT_EQ(create.Find("TRACK"), nullptr) << "the track travels by its name only";

    // The reading match starts with a match type and a version that differ from the hosted ones.
    // That way the test can see that 99 is overwritten with the row's type, while 0x02000000 is
    // not replaced by the host's 0x01000001.
    MatchData found;
    found.m_ValueA = 99;
    SetValue(found, "game_version", 0x02000000u);
    ASSERT_TRUE(m_converter.FoundSessionToMatch(RowOf(create), found));
    EXPECT_EQ(found.m_ValueA, c.matchType);
    EXPECT_EQ(found.m_ValueB, c.mode);
    EXPECT_EQ(Value(found, "track"), c.readTrack);
    EXPECT_EQ(Value(found, "maxplayers"), 12u);
    EXPECT_EQ(Value(found, "category"), 0x1234u);
    EXPECT_EQ(Value(found, "ss_level"), 7u);
    EXPECT_EQ(Value(found, "privacy"), 1u);
    EXPECT_EQ(Value(found, "collisions"), 1u);
    EXPECT_EQ(Value(found, "game_version"), 0x02000000u) << "the searcher keeps its own version";
  }
}

TEST_F(ConversionTest, TheQueryAsksForTheSearchableValuesAndFiltersOnTheServer) {
  MatchData search;
  search.m_ValueA = 1;
  search.m_ValueB = 102;
  SetValue(search, "privacy", 3);
  SetValue(search, "ss_level", 5);
  SetValue(search, "category", 0x77);
  SetValue(search, "qualifying", 1);
  SessionFormat query;
  // A limit left over from an earlier search is planted here. The conversion has to write the
  // field even when the match asks for no limit, or this search would still be restricted to 16
  // players.
  query.m_PlayerLimit = 16;
  m_converter.MatchToQueryFormat(nullptr, search, query);
  EXPECT_EQ(query.m_MatchType, 1);
  EXPECT_EQ(query.m_GameModeCode, 1);
  EXPECT_EQ(query.m_PlayerLimit, 0) << "no limit asked: any size, not the last search's";
  // Terms are joined with " and ", with the game mode last as its service code: mode 102 gives 1.
  // The category is missing from the text although it is sent as an attribute, so a search value
  // is not automatically a filter term.
  EXPECT_EQ(query.m_Filter, "PRIVACY=3 and SS_LEVEL=5 and GS_SYS_KEY_GAMEMODE=1");
  EXPECT_EQ(query.m_Comparison, &NET::CNetSessionQueryFormatBase::AttributesEqual);
  ASSERT_EQ(query.m_Attributes.size(), 3u) << "privacy, ss_level, category; unset and unsearchable ones stay out";
  EXPECT_EQ(query.Find("CATEGORY")->GetInt32Value(), 0x77) << "searched for, not filtered";
  EXPECT_EQ(query.Find("GAME_VERSION"), nullptr) << "a searchable value not set";
  EXPECT_EQ(query.Find("QUALIFYING"), nullptr);
  EXPECT_EQ(query.Find("GS_SYS_KEY_MAPNAME"), nullptr) << "no track chosen";

  // Mode 100 stands for any mode: the code becomes -1 and the filter loses its mode term. The same
  // query object is converted again on purpose, so attributes of the first conversion must be
  // gone, as PRIVACY shows once its value is all ones, the mark for "not set".
  search.m_ValueB = 100;
  SetValue(search, "maxplayers", 8);
  SetValue(search, "track", TrackNumber("TRK_ALDORIA_HILLS"));
  SetValue(search, "privacy", 0xFFFFFFFFu);
  m_converter.MatchToQueryFormat(nullptr, search, query);
  EXPECT_EQ(query.m_GameModeCode, -1) << "any mode";
  EXPECT_EQ(query.m_Filter, "SS_LEVEL=5");
  EXPECT_EQ(query.m_PlayerLimit, 8);
  EXPECT_EQ(query.Find("PRIVACY"), nullptr);
  EXPECT_STREQ(Text(query, "GS_SYS_KEY_MAPNAME"), "aldoria_hills");
}

TEST_F(ConversionTest, AKeyWithoutAServiceNameIsNotSent) {
  // This reference points into the registry itself, so the edit changes the name table the
  // converter uses. It does not leak into other tests, since TearDown clears the registry and
  // SetUp loads the file again.
  KIV::CGrowableArray<KVElement>& names = NamedXmlDataRegistry::GetInstance().Get("game_to_platform").children;
  for (KVElement& entry : names) {
    if (entry.name == "ss_level") entry.value.SetString("");
  }
  MatchData search;
  search.m_ValueB = 101;
  SetValue(search, "privacy", 0);
  SetValue(search, "ss_level", 5);
  SessionFormat query;
  m_converter.MatchToQueryFormat(nullptr, search, query);
  // A value of 0 is a real request and gives a term, for privacy as well as for the mode code of
  // 101. Only the all-ones value means that nothing was asked.
  EXPECT_EQ(query.m_Filter, "PRIVACY=0 and GS_SYS_KEY_GAMEMODE=0") << "no term of an empty name";
  EXPECT_EQ(query.m_Attributes.size(), 1u);
}

// Two kinds of damage are told apart. Without a usable match type or game mode the whole session
// is refused; any other bad value is skipped alone and the rest of the row is still read.
TEST_F(ConversionTest, DamagedFoundSessionsAreRefusedOrTheirBadValuesSkipped) {
  MatchData hosted;
  hosted.ApplyCreateRecord();
  hosted.m_ValueA = 1;
  hosted.m_ValueB = 102;
  SetValue(hosted, "track", TrackNumber("SampleTrack"));
  SetValue(hosted, "category", 5);
  SessionFormat create;
  m_converter.MatchToCreateFormat(nullptr, hosted, create);
  const FoundSession good = RowOf(create);

  const std::string longName(200, 'k');
  struct Case {
    const char* what;
    std::function<void(FoundSession&)> damage;
    bool read;
    KIV::uint32 track;
    KIV::uint32 maxPlayers;
    KIV::uint32 category;
  };
  const KIV::uint32 undefined = RN_MatchToSessionConverter::UndefinedStageNumber();
  const KIV::uint32 sample = TrackNumber("SampleTrack");
  const KIV::uint32 unset = 0xFFFFFFFFu;
  // A bad slot count or category leaves its element unset, while a bad track name gives the
  // undefined stage number. In the refused rows the last three columns are placeholders, because
  // the loop moves on before comparing them.
  const Case cases[] = {
      {"intact", [](FoundSession&) {}, true, sample, 12, 5},
      {"no match type", [](FoundSession& s) { std::erase_if(s.m_Attributes.m_Attributes, [](auto& a) { return a.first == "mi_eSessionMatchType"; }); },
       false, unset, unset, unset},
      {"a 64-bit game mode", [](FoundSession& s) { s.m_Attributes.Set("mi_uiGameMode", NET::NetAttribute(1u, 0u)); },
       false, unset, unset, unset},
      {"an unknown game mode", [](FoundSession& s) { s.m_Attributes.Set("mi_uiGameMode", NET::NetAttribute(7)); },
       false, unset, unset, unset},
      {"a negative slot count", [](FoundSession& s) { s.m_Attributes.Set("TOTALPUBLIC", NET::NetAttribute(-4)); },
       true, sample, unset, 5},
      {"more slots than a peer takes", [](FoundSession& s) { s.m_Attributes.Set("TOTALPUBLIC", NET::NetAttribute(5000)); },
       true, sample, unset, 5},
      {"a track name that is a number", [](FoundSession& s) { s.m_Attributes.Set("GS_SYS_KEY_MAPNAME", NET::NetAttribute(3)); },
       true, undefined, 12, 5},
      {"an over-long track name",
       [&longName](FoundSession& s) {
         NET::NetAttribute name;
         name.SetText(longName.c_str());
         s.m_Attributes.Set("GS_SYS_KEY_MAPNAME", name);
       },
       true, undefined, 12, 5},
      {"no track name", [](FoundSession& s) { std::erase_if(s.m_Attributes.m_Attributes, [](auto& a) { return a.first == "GS_SYS_KEY_MAPNAME"; }); },
       true, undefined, 12, 5},
      {"a track of no record", [](FoundSession& s) {
         NET::NetAttribute name;
         name.SetText("somewhere_else");
         s.m_Attributes.Set("GS_SYS_KEY_MAPNAME", name);
       },
       true, undefined, 12, 5},
      {"a category of the wrong width", [](FoundSession& s) { s.m_Attributes.Set("CATEGORY", NET::NetAttribute(5u, 1u)); },
       true, sample, 12, unset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The damage is done to a copy, so every case starts from the intact row. The match is new as
    // well: a value that was skipped then still shows its unset state and not the result of the
    // case before.
    FoundSession session = good;
    c.damage(session);
    MatchData match;
    ASSERT_EQ(m_converter.FoundSessionToMatch(session, match), c.read);
    if (!c.read) continue;
    EXPECT_EQ(Value(match, "track"), c.track);
    EXPECT_EQ(Value(match, "maxplayers"), c.maxPlayers);
    EXPECT_EQ(Value(match, "category"), c.category);
    EXPECT_EQ(match.m_ValueB, 102);
  }
}

TEST_F(ConversionTest, TrackNamesAndGameModeCodes) {
  // Three outcomes are covered: no choice at all gives "UNDEF", a known track gives the name from
  // its record, and a number that names no playable track, such as 12345, gives "UNDEFINED STAGE".
  const std::pair<KIV::uint32, const char*> names[] = {
      {0xFFFFFFFFu, "UNDEF"},
      {CObjectId().GetHash(), "UNDEF"},
      {GameDataIds::kInvalidTrack.GetHash(), "UNDEFINED STAGE"},
      {GameDataIds::kRandomTrack.GetHash(), "UNDEFINED STAGE"},
      {TrackNumber("TRK_KESTREL_RIDGE"), "kestrel_ridge"},
      {12345u, "UNDEFINED STAGE"},
  };
  for (const auto& [track, name] : names) EXPECT_EQ(RN_MatchToSessionConverter::TrackName(track), name) << track;
  // Both conversions fall back to the first entry, code 0 or mode 101, for input they don't know.
  // The refusal of a found session with an unknown mode therefore cannot rest on this result; the
  // code has to be checked before it is converted.
  const std::pair<KIV::int32, KIV::int32> modes[] = {{101, 0}, {102, 1}, {103, 2}, {100, 0}, {7, 0}};
  for (const auto& [mode, code] : modes) EXPECT_EQ(RN_MatchToSessionConverter::GameModeToServiceCode(mode), code) << mode;
  const std::pair<KIV::int32, KIV::int32> codes[] = {{0, 101}, {1, 102}, {2, 103}, {-1, 101}, {9, 101}};
  for (const auto& [code, mode] : codes) EXPECT_EQ(RN_MatchToSessionConverter::ServiceCodeToGameMode(code), mode) << code;
}

TEST_F(ConversionTest, AChangedElementOfTheHostedMatchBecomesASessionProperty) {
  FakeMatchMaker host(kHostId);
  MatchData match;
  SetValue(match, "track", TrackNumber("TRK_BRENNLAND_QUARRY"));
  SetValue(match, "raceinfo", 0xABCDu);
  EXPECT_TRUE(m_converter.ElementToProperty(&host, *match.FindElement("track")));
  EXPECT_TRUE(m_converter.ElementToProperty(&host, *match.FindElement("raceinfo")));
  EXPECT_FALSE(m_converter.ElementToProperty(&host, *match.FindElement("maxplayers"))) << "not published";
  EXPECT_FALSE(m_converter.ElementToProperty(nullptr, *match.FindElement("raceinfo")));
  // Four calls but two properties: neither the unpublished "maxplayers" nor the call without a
  // match-maker left anything behind.
  ASSERT_EQ(host.m_properties.size(), 2u);
  EXPECT_STREQ(host.m_properties["GS_SYS_KEY_MAPNAME"].GetText(), "brennland_quarry");
  EXPECT_EQ(host.m_properties["RACE_INFO"].GetInt32Value(), 0xABCD);
}

// The game's search manager, as the online manager makes it over a match-maker.
class SearchTest : public ConversionTest {
 public:
  void SetUp() override {
    ConversionTest::SetUp();
    // The fixture keeps a plain pointer to look into the fake and does not delete it. The pointer
    // must not be used once m_manager has been reset.
    m_matchMaker = new FakeMatchMaker(kHostId);
    m_manager = std::make_unique<ONLINE::CZL_OnlineManager>(m_matchMaker);
  }
  void TearDown() override {
    // The manager is destroyed while the database and the registry are still loaded, because
    // ConversionTest::TearDown clears the tables its converter works from.
    m_manager.reset();
    ConversionTest::TearDown();
  }
  FakeMatchMaker* m_matchMaker = nullptr;
  std::unique_ptr<ONLINE::CZL_OnlineManager> m_manager;
};

TEST_F(SearchTest, ASearchAsksTheMatchMakerAndReadsWhatItFound) {
  ONLINE::CZL_OnlineSearchManager* search = m_manager->GetOnlineSearchManager();
  ASSERT_NE(search, nullptr);
  ASSERT_NE(search->GetConverter(), nullptr) << "made with the match-maker";
  MatchData request;
  request.m_ValueA = 1;
  request.m_ValueB = 100;
  SetValue(request, "privacy", 0);
  search->NewSearch(request, 30);
  ASSERT_TRUE(search->StartSearch(true, nullptr));
  EXPECT_EQ(m_matchMaker->m_lastParameter, 30);
  EXPECT_EQ(m_matchMaker->m_lastOrder, &ONLINE::CZL_OnlineManager::CompareSessions);
  EXPECT_EQ(m_matchMaker->m_lastQuery.m_Filter, "PRIVACY=0");
  EXPECT_EQ(m_matchMaker->m_lastQuery.m_GameModeCode, -1);
  // The search manager registers itself as the callback. The test can thus play the service's part
  // and hand it a result list directly.
  ASSERT_EQ(m_matchMaker->m_searchCallback, search);

  MatchData hosted;
  hosted.ApplyCreateRecord();
  hosted.m_ValueA = 1;
  hosted.m_ValueB = 103;
  SetValue(hosted, "track", TrackNumber("TRK_ALDORIA_HILLS"));
  SessionFormat create;
  search->GetConverter()->MatchToCreateFormat(nullptr, hosted, create);
  // Two rows are made from one create format: a good one with a name and a started race, and one
  // whose mode code is replaced by 42, which the converter does not know.
  auto list = std::make_unique<ONLINE::FoundSessionList>();
  list->push_back(RowOf(create));
  list->back().m_Name = u"Rider";
  list->back().m_Started = true;
  list->push_back(RowOf(create));
  list->back().m_Attributes.Set("mi_uiGameMode", NET::NetAttribute(42));
  m_matchMaker->m_searchCallback->OnSearchComplete(0, 0, std::move(list));
  // Both sessions count as results. The bad one is noticed only when FillMatchData converts it, so
  // a caller has to check that return value for each index.
  ASSERT_EQ(search->GetResultCount(), 2);

  MatchData shown;
  ASSERT_TRUE(search->FillMatchData(0, shown));
  EXPECT_EQ(shown.m_ValueB, 103);
  EXPECT_EQ(shown.m_InProgress, 1);
  EXPECT_EQ(Value(shown, "track"), TrackNumber("TRK_ALDORIA_HILLS"));
  const KIV::uint32 before = Value(shown, "track");
  EXPECT_FALSE(search->FillMatchData(1, shown)) << "a session of an unknown mode";
  EXPECT_EQ(shown.m_ValueB, 103) << "the description stays as it was";
  EXPECT_EQ(Value(shown, "track"), before);
}

TEST_F(SearchTest, TheManagersSearchesAndQuickMatchTakeTheGamesOrderAndQuery) {
  MatchData wanted;
  wanted.m_ValueA = 1;
  wanted.m_ValueB = 101;
  SetValue(wanted, "ss_level", 6);
  // This order is passed in only to show that it is not used: the match-maker receives
  // CompareSessions from both calls that are given it.
  auto reversed = [](const FoundSession& a, const FoundSession& b) { return a.m_Value < b.m_Value; };
  ASSERT_TRUE(m_manager->QuickMatch(0, reversed, wanted));
  EXPECT_EQ(m_matchMaker->m_lastOrder, &ONLINE::CZL_OnlineManager::CompareSessions);
  EXPECT_EQ(m_matchMaker->m_lastQuery.m_Filter, "SS_LEVEL=6 and GS_SYS_KEY_GAMEMODE=0");
  EXPECT_EQ(m_manager->GetCreateFormat().m_GameModeCode, 0) << "the create format prepared with the match";
  EXPECT_EQ(m_manager->GetCreateOption(1), 1);
  EXPECT_EQ(m_manager->GetCreateOption(2), 1);

  // Cleared so that the next check can only pass if SearchMatches sets the order itself, and not
  // because QuickMatch left it there.
  m_matchMaker->m_lastOrder = nullptr;
  ASSERT_TRUE(m_manager->SearchMatches(0, reversed));
  EXPECT_EQ(m_matchMaker->m_lastOrder, &ONLINE::CZL_OnlineManager::CompareSessions);
  ASSERT_TRUE(m_manager->SearchWithParameters(4, 9, 1, nullptr));
  EXPECT_EQ(m_matchMaker->m_lastQuery.m_ParameterA, 4);
  EXPECT_EQ(m_matchMaker->m_lastQuery.m_ParameterB, -1);
  EXPECT_EQ(m_matchMaker->m_lastQuery.m_ParameterByte, 1);
  EXPECT_EQ(m_matchMaker->m_transportOption, 1);
}

}  // namespace match_conversion_tests
