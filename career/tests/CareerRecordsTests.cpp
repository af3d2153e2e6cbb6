// The career records on the sample database: the text-news facts and their "NotValidData" ids, a new
// career's season, player and teams, the player's history and team changes, the season's events, and
// the safe buffer and the whole record through a save and back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "career/CareerConfig.h"
#include "db/CrossLookups.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "db/CareerLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "savesystem/stream/Serializer.h"

namespace {

using namespace GameData;
using TextNews::CareerMetadataOwner;
using TextNews::InvalidDataId;

// The sample career races MX1 and MX2; a season without events completes what the tests need.
class CareerTest : public gdtest::SampleDbTest {
 protected:
  // The season records added here and the MX2 weekend added below give the tests what the sample
  // tables lack: a season that has nothing to walk and one whose single event is raced by both
  // championships at once.
  void EditDatabase() override {
    // CS_EMPTY lists no weekend, so advancing it from index -1 ends it with the index still at -1.
    // CS_SHARED lists just WE_ALDORIA, which is why MX2 needs that weekend in its own calendar
    // too.
    InsertBeforeClose("Career/DB_CareerSeasons.xml", "</CareerSeasons>",
                      "  <CareerSeason Key=\"CS_EMPTY\"/>\n"
                      "  <CareerSeason Key=\"CS_SHARED\"><CareerEventsList Weekend_Key=\"WE_ALDORIA\"/></CareerSeason>\n");
    // Both classes race the first weekend of the shared season.
    std::ifstream in("Data/DB/DB_Championships.xml");
    std::stringstream all;
    all << in.rdbuf();
    // The table is read whole and the reader closed before the same path is opened again for
    // truncation.
    in.close();
    std::string xml = all.str();
    const std::string mx2 = "<Championship Key=\"CHAMP_MX2\"";
    // The inner search finds the championship's opening tag and the outer one the end of that
    // line, so the insert at `at + 1` makes the new weekend the first child of the record. This
    // relies on the tag standing on a line of its own with its children on the lines after it.
    const size_t at = xml.find('\n', xml.find(mx2));
    xml.insert(at + 1, "    <WeekendConf Weekend_Key=\"WE_ALDORIA\" MaxLaps_Val=\"1\" WeekendSessionCalendar=\"CAL_STANDARD\"/>\n");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // table is complete on disk when the method returns.
    std::ofstream("Data/DB/DB_Championships.xml", std::ios::trunc) << xml;
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // A new season takes its random seed from this clock, which is how a test can expect 123456789
    // in `m_iRandomSeed`. The lambda captures nothing, so it leaves no object behind that would
    // have to outlive the test.
    SetModeSeedClock([]() -> long long { return 123456789; });
  }
  void TearDown() override {
    // The clock is process-wide state, not a member of the fixture, so it is taken back here or
    // the next test in the same run would inherit the fixed seed.
    SetModeSeedClock(nullptr);
    gdtest::SampleDbTest::TearDown();
  }

  // Saving takes two passes over the same object: the first measures it, the second writes into a
  // buffer of exactly that size. The career must not change between them. The checks are EXPECTs
  // because a fatal assertion can't be used in a function that returns a value.
  static std::vector<KIV::uint8> Save(CareerConfig& config, SaveSystem::SerializerContext& context) {
    const KIV::int32 size = context.CalculateSize(CareerConfig::GetMetadata(), &config);
    EXPECT_GT(size, 0);
    // A failed measurement may be zero or negative. Clamping it gives an empty vector, where a
    // direct cast of a negative size would ask for an enormous one.
    std::vector<KIV::uint8> bytes(static_cast<size_t>(size > 0 ? size : 0));
    EXPECT_EQ(context.Serialize(CareerConfig::GetMetadata(), &config, bytes.data(), static_cast<KIV::uint32>(size)), 0);
    return bytes;
  }
};

// ---- text-news facts

TEST(CareerFactsTest, AResetHidesEveryIdAndKeepsTheSeasonAndFirstWinFlags) {
  // Each field gets a value that differs from what the reset should leave, so a field that is
  // skipped shows up. Three outcomes are told apart: ids and indexes go to their "nothing" values,
  // flags go to their defaults, and the flags that outlast a single generation stay as they were.
  CareerMetadataOwner facts;
  facts.m_iCurrentChampPosition = 3;
  facts.m_oCurrentCategoryId = CObjectId("MX1");
  facts.m_bTutorialAvailable = false;
  facts.m_bChampionshipFight = true;
  facts.m_bIsSeasonEnded = true;
  facts.m_bMX1FirstWinAlreadyReached = true;
  facts.m_bMX2FirstWinAlreadyReachedOld = true;
  facts.Reset();
  // The literal text is compared here instead of `InvalidDataId()`, so the spelling of the
  // placeholder is pinned as well as its use.
  for (const CObjectId* id : {&facts.m_oLastRacedEventCategoryId, &facts.m_oLastRacedEventTrackId,
                              &facts.m_oCurrentCategoryId, &facts.m_oMX1ChampWinnerId, &facts.m_oMX2ChampWinnerId,
                              &facts.m_oLastRacedWeekendId, &facts.m_oCurrentWeekendId}) {
    EXPECT_EQ(*id, CObjectId("NotValidData"));
  }
  EXPECT_EQ(facts.m_iPreviousAvailableEventIndex, -1);
  EXPECT_EQ(facts.m_iCurrentChampPosition, -1);
  EXPECT_EQ(facts.m_iFinalChampPosition, -1);
  // The default of this flag is true, unlike the fight flag below it, so clearing all flags alike
  // would fail here.
  EXPECT_TRUE(facts.m_bTutorialAvailable);
  EXPECT_FALSE(facts.m_bChampionshipFight);
  // These three were set to true before the reset and have to survive it.
  EXPECT_TRUE(facts.m_bIsSeasonEnded);
  EXPECT_TRUE(facts.m_bMX1FirstWinAlreadyReached);
  EXPECT_TRUE(facts.m_bMX2FirstWinAlreadyReachedOld);
}

// Null ids are replaced by the placeholder while an id that is already set passes through
// unchanged, so the call belongs after the facts have been filled.
TEST(CareerFactsTest, AFillLeavesNoNullIdAndKeepsTheIdsItSet) {
  CareerMetadataOwner facts;
  facts.m_oCurrentWeekendId = CObjectId("WE_ALDORIA");
  facts.m_oMX1ChampWinnerId = CObjectId();
  facts.m_oLastRacedEventTrackId = CObjectId();
  facts.HideNullIds();
  EXPECT_EQ(facts.m_oCurrentWeekendId, CObjectId("WE_ALDORIA"));
  EXPECT_EQ(facts.m_oMX1ChampWinnerId, InvalidDataId());
  EXPECT_EQ(facts.m_oLastRacedEventTrackId, InvalidDataId());
  // If the placeholder were itself the null id, the two checks above would pass without anything
  // having been replaced.
  EXPECT_NE(InvalidDataId(), CObjectId());
}

// The count and the properties at the start, at index 13 and at the end (34, one below the count
// of 35) fix the order of the class. A fact added, removed or moved has to be matched by new
// numbers here.
TEST(CareerFactsTest, TheFactsClassNamesEveryFactInOrder) {
  const KIV::Metadata::Class* cls = CareerMetadataOwner::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), "TextNews::CareerMetadataOwner");
  ASSERT_EQ(cls->GetPropertyCount(), 35);
  EXPECT_STREQ(cls->GetPropertyByIndex(0)->GetName(), "m_iPreviousAvailableEventIndex");
  EXPECT_STREQ(cls->GetPropertyByIndex(13)->GetName(), "m_oCurrentWeekendId");
  EXPECT_STREQ(cls->GetPropertyByIndex(34)->GetName(), "m_bMX2FirstWinAlreadyReachedOld");
}

// ---- a new career

TEST_F(CareerTest, ANewCareerPublishesItselfAndItsFactsUntilItGoes) {
  {
    // The inner scope ends the career's life, so the lookups after it see the registry once the
    // destructor has run. The two entry pointers belong to this scope; the names are looked up
    // afresh afterwards.
    CareerConfig config;
    const auto* data = KIV::MetadataRegistry::GetEntry("Career.Data");
    const auto* facts = KIV::MetadataRegistry::GetEntry("Career.TextNews");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(facts, nullptr);
    // The entry has to point at the live object itself, so that whoever reads through the registry
    // sees the career's current values.
    EXPECT_EQ(data->m_pObject, &config);
    EXPECT_EQ(facts->m_pObject, &config.GetTextNews());
    EXPECT_EQ(config.GetTextNews().m_oCurrentCategoryId, InvalidDataId());
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Career.Data"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Career.TextNews"), nullptr);
}

TEST_F(CareerTest, ANewSeasonHasAChampionshipForEachCareerCategoryAndEveryTeamAState) {
  CareerConfig config;
  const CareerSeason& season = config.m_oCareerSeason;
  EXPECT_EQ(season.m_eState, CareerSeason::eNone);
  EXPECT_EQ(season.m_iCurrentCareerEventIndex, -1);
  EXPECT_EQ(season.m_iRandomSeed, 123456789);
  EXPECT_EQ(season.m_aoCareerChampionshipDataList[0].m_oCategoryId, CObjectId("MX1"));
  EXPECT_EQ(season.m_aoCareerChampionshipDataList[1].m_oCategoryId, CObjectId("MX2"));
  EXPECT_NE(season.m_aoCareerChampionshipDataList[0].m_pChampionshipContainer, nullptr);
  // Each category owns a container of its own. One shared between them would let the weekend of
  // one championship overwrite the other's.
  EXPECT_NE(season.m_aoCareerChampionshipDataList[1].m_pChampionshipContainer,
            season.m_aoCareerChampionshipDataList[0].m_pChampionshipContainer);

  const auto& states = config.m_oCareerTeamsData.m_aCareerTeamsState;
  // The state array has a fixed 100 slots, of which the first five are taken, one for each career
  // team. The empty id in slot 5 shows where the used part ends, so code that walks the array has
  // to expect empty slots.
  ASSERT_EQ(states.Count(), 100);
  ASSERT_EQ(DB::GetCareerTeamCount(), 5);
  EXPECT_EQ(states[0].m_oTeamId, CObjectId("TEAM_VORTA"));
  EXPECT_EQ(states[1].m_oTeamId, CObjectId("TEAM_KESTREL"));
  EXPECT_EQ(states[2].m_oTeamId, CObjectId("TEAM_ORSK"));
  EXPECT_EQ(states[3].m_oTeamId, CObjectId("MX2_Riga_Motocross_Team"));
  EXPECT_EQ(states[4].m_oTeamId, CObjectId("TEAM_KESTREL_MX2"));
  EXPECT_TRUE(states[5].m_oTeamId.IsEmpty());
  // 31 is also what is read for a team that has no state at all, as the next test shows with
  // TEAM_PELLA, so a fresh team and an unknown one give the same answer.
  EXPECT_EQ(states[0].m_uiPrevSeasonBestPilotFinalPos, 31u);
  EXPECT_EQ(config.m_oCareerPlayerData.m_aoEventInfoHistory.Count(), 18);
  EXPECT_EQ(config.m_oCareerMailsData.m_aoMails.Count(), 15);
  EXPECT_EQ(config.m_oCareerSocialNetworkData.m_aoPosts.Count(), 20);
}

// A team gets a state only if it has a career record. Other teams and the null id give a null
// pointer, so the result of `AddTeam` has to be tested before use, while reading the position of
// such a team is allowed and gives 31.
TEST_F(CareerTest, TeamStatesAreOnlyForCareerTeams) {
  CareerTeamsData teams;
  EXPECT_EQ(teams.AddTeam(CObjectId("TEAM_VORTA")), teams.FindTeamState(CObjectId("TEAM_VORTA")));
  EXPECT_EQ(teams.AddTeam(CObjectId("TEAM_PELLA")), nullptr) << "a team without career record";
  EXPECT_EQ(teams.AddTeam(CObjectId()), nullptr);
  teams.SetPrevSeasonBestPilotFinalPos(CObjectId("TEAM_KESTREL"), 4);
  EXPECT_EQ(teams.GetPrevSeasonBestPilotFinalPos(CObjectId("TEAM_KESTREL")), 4u);
  EXPECT_EQ(teams.GetPrevSeasonBestPilotFinalPos(CObjectId("TEAM_PELLA")), 31u);
}

// ---- the player's career

TEST(CareerReputationTest, TheStartingReputationStaysInItsBounds) {
  // `r` is the random draw handed in as a number from 0 up to but not including 1, which makes the
  // result repeatable and lets the ends of the range be tested directly.
  struct Case {
    const char* what;
    KIV::int32 start, randMin, randMax, minimum;
    float r;
    KIV::uint32 expected;
  };
  // The expected values follow from the start plus the draw: 1000 - 100 = 900 at the bottom, 1000
  // + 100 = 1100 at the top, 1000 + 50 = 1050 with equal bounds. With swapped bounds even a draw
  // of 0.5 gives the smaller bound, 900. 10 - 100 = -90 is lifted to the minimum of 500, and
  // -5000, which lies above its minimum of -10000, becomes 0 because the result is unsigned.
  const Case cases[] = {
      {"lowest draw", 1000, -100, 100, 0, 0.0f, 900},
      {"highest draw stays below max + 1", 1000, -100, 100, 0, 0.99999f, 1100},
      {"equal bounds", 1000, 50, 50, 0, 0.7f, 1050},
      {"swapped bounds draw from the smaller", 1000, 100, -100, 0, 0.5f, 900},
      {"the minimum floors it", 10, -100, 0, 500, 0.0f, 500},
      {"a negative result never wraps", -5000, 0, 0, -10000, 0.5f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartingReputation(c.start, c.randMin, c.randMax, c.minimum, c.r), c.expected) << c.what;
  }
}

TEST_F(CareerTest, ANewCareerStartsInTheStartingTeamWithASampleReputation) {
  // The player data is used on its own here, with no career around it: the reset takes the team
  // and the reputation from the database.
  CareerPlayerData player;
  player.ResetForNewCareer();
  EXPECT_EQ(player.m_oCurrentTeamId, CObjectId("MX2_Riga_Motocross_Team"));
  // Sample values: 1000 and a draw in [-100, 100].
  EXPECT_GE(player.m_uiCurrentReputation, 900u);
  // A range is checked and not one number, so the test holds whichever value the draw gives.
  EXPECT_LE(player.m_uiCurrentReputation, 1100u);
}

// Answers the player data's question for the current weekend. The player data is given its
// address, so a test moves to another weekend by assigning `weekend`, without setting the getter
// again.
struct WeekendGetter : KIV::GRetFunctor<CObjectId> {
  CObjectId weekend;
  CObjectId Call() override { return weekend; }
};

// Entries are added for whatever weekend the getter names at that moment, and a result is accepted
// only while the getter still names the weekend of the newest entry. The test fills the history,
// overflows it, then tries a result for an old weekend and for the newest one.
TEST_F(CareerTest, TheHistoryTakesEighteenEventsAndResultsOnlyForTheCurrentOne) {
  CareerPlayerData player;
  WeekendGetter current;
  player.SetCurrentWeekendGetter(&current);
  player.m_oCurrentTeamId = CObjectId("TEAM_VORTA");
  player.m_uiCurrentReputation = 1500;
  // Every slot is filled under a different weekend id, WE_0 to WE_17, so the entry for one weekend
  // can't be mistaken for another.
  for (int i = 0; i < CareerPlayerData::kHistorySize; ++i) {
    current.weekend = CObjectId(("WE_" + std::to_string(i)).c_str());
    ASSERT_TRUE(player.AddEventInfo(20, CObjectId("PIL_02"))) << i;
  }
  // The nineteenth event is refused: the count stays at 18, and the newest entry is still the one
  // for WE_17, so nothing is dropped or overwritten to make room.
  EXPECT_FALSE(player.AddEventInfo(20, CObjectId()));
  EXPECT_EQ(player.m_uiEventInfoItemsCount, 18u);
  // This is a reference into the array and not a copy, so the checks after `SetEventResult` see
  // the entry as it was changed.
  const CareerSeasonEventInfo& last = player.m_aoEventInfoHistory[17];
  EXPECT_EQ(last.m_oWeekendId, current.weekend);
  EXPECT_EQ(last.m_uiReputationBeforeEvent, 1500u);
  EXPECT_EQ(last.m_oActualSpecialOpponentId, CObjectId("PIL_02"));
  // Until a result is set, the weekend position holds the maximum number of opponents, which keeps
  // an unraced event from looking like a win at position 0.
  EXPECT_EQ(last.m_uiPlayerWeekendPos, static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount()));

  const CObjectId lastWeekend = current.weekend;
  current.weekend = CObjectId("WE_0");
  // WE_0 is in the history, at index 0, and is refused all the same: the weekend is compared with
  // the newest entry only and not searched for.
  EXPECT_FALSE(player.SetEventResult(0, 0, 0, 5, false, false)) << "not the last entry's weekend";
  EXPECT_FALSE(player.m_aoEventInfoHistory[0].m_bIsEventEnded);
  current.weekend = lastWeekend;
  // Positions count from 0, so the first race is a win and earns the points of position 0. The
  // second race ended in position 2 but the last flag marks it as not finished, so it earns
  // nothing.
  ASSERT_TRUE(player.SetEventResult(0, 2, 1, 5, false, true));
  EXPECT_TRUE(last.m_bIsEventEnded);
  EXPECT_EQ(last.GetRace1Points(), DB::GetPointsForPosition(0));
  EXPECT_EQ(last.GetRace2Points(), 0u) << "retired";
  EXPECT_TRUE(last.IsSpecialOpponentBeaten());
}

// Records both career events in the order they arrive, so a test can check the order as well as
// the number. The handlers are bound to this object's address, so it has to stay where it was
// constructed while they are subscribed.
struct EventLog {
  std::vector<std::string> events;
  CareerPlayerData::CategoryChangedEventParams lastChange;
  RegistryMethodHandler<EventLog, CareerPlayerData::TeamChangedEventParams> team;
  RegistryMethodHandler<EventLog, CareerPlayerData::CategoryChangedEventParams> category;
  EventLog() {
    team.Subscribe("GameLogic/Career/TeamChanged");
    team.Bind(this, &EventLog::OnTeam);
    category.Subscribe("GameLogic/Career/PlayerCategoryChanged");
    category.Bind(this, &EventLog::OnCategory);
  }
  void OnTeam(CareerPlayerData::TeamChangedEventParams& p) {
    // The category id goes into the entry as its number, and the test builds its expected string
    // the same way, so one comparison covers both the event and its payload.
    events.push_back("team " + std::to_string(p.CategoryId.ToUInt64()));
  }
  void OnCategory(CareerPlayerData::CategoryChangedEventParams& p) {
    events.push_back("category");
    // The parameters arrive by reference for the length of the call, so they are copied for the
    // checks made later.
    lastChange = p;
  }
};

// The player moves from no category to MX1, then within MX1, then from MX1 to MX2. All of these
// are team changes, but only the last has a known category on both sides that differ, so only it
// raises the counters.
TEST_F(CareerTest, ATeamChangeCountsACategoryChangeOnlyBetweenTwoKnownCategories) {
  CareerPlayerData player;
  EventLog log;
  player.m_oCurrentTeamId = CObjectId("TEAM_NOBODY");  // no category in the sample data
  player.ChangeTeam(CObjectId("TEAM_VORTA"));
  const std::string mx1 = "team " + std::to_string(CObjectId("MX1").ToUInt64());
  // The team event is raised with the new category even though the old team has none, and no
  // category event follows it.
  EXPECT_EQ(log.events, std::vector<std::string>{mx1});
  EXPECT_EQ(player.m_uiCategoryChangesCount, 0u);

  player.ChangeTeam(CObjectId("TEAM_KESTREL"));
  EXPECT_EQ(player.m_uiCategoryChangesCount, 0u) << "same category";

  // The log is emptied so that the size checked below counts the events of this one change: first
  // the team, then the category.
  log.events.clear();
  player.ChangeTeam(CObjectId("TEAM_VORTA_MX2"));
  EXPECT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events.back(), "category");
  EXPECT_EQ(log.lastChange.PrevCategoryId, CObjectId("MX1"));
  EXPECT_EQ(log.lastChange.CurrentCategoryId, CObjectId("MX2"));
  EXPECT_EQ(player.m_uiCategoryChangesCount, 1u);
  EXPECT_EQ(player.m_uiCategoryChangesCountInCurrentSeason, 1u);
  // A new season clears only the counter of the current season; the career's total stays at 1.
  player.StartSeason();
  EXPECT_EQ(player.m_uiCategoryChangesCountInCurrentSeason, 0u);
  EXPECT_EQ(player.m_uiCategoryChangesCount, 1u);
}

// Nothing here calls the season after the player has joined MX1: the change of team on the player
// data is enough to take him out of one championship and put him in the other. Both sides are
// checked, as a rider left in two championships would be counted in both.
TEST_F(CareerTest, TheSeasonMovesThePlayerBetweenChampionshipsWhenHisCategoryChanges) {
  CareerConfig config;
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GetPlayerId(0));
  ASSERT_TRUE(config.m_oCareerSeason.AddChampionshipParticipant(CObjectId("MX1"), player));
  // The team is assigned directly to give the player a known category without raising an event.
  // Without it the change below would have no previous category and would not count as a change
  // between two.
  config.m_oCareerPlayerData.m_oCurrentTeamId = CObjectId("TEAM_VORTA");
  config.m_oCareerPlayerData.ChangeTeam(CObjectId("TEAM_VORTA_MX2"));
  EXPECT_FALSE(config.m_oCareerSeason.GetChampionshipParticipants(CObjectId("MX1"))->Contains(player));
  EXPECT_TRUE(config.m_oCareerSeason.GetChampionshipParticipants(CObjectId("MX2"))->Contains(player));
}

// ---- the season's events

TEST_F(CareerTest, TheSeasonWalksItsEventsToItsEnd) {
  struct Case {
    const char* what;
    const char* season;
    KIV::int32 index;
    CareerSeason::EState state, expected;
    KIV::int32 expectedIndex;
  };
  // CS_FIRST has three events, indexes 0 to 2. From 1 the season moves to 2; from 2 there is no
  // next event, so the state becomes ended and the index stays at 2, still naming the last event.
  // An unknown season is left exactly as it was, which differs from an empty one: that one ends.
  const Case cases[] = {
      {"count - 2 moves to the last event", "CS_FIRST", 1, CareerSeason::eInProgress, CareerSeason::eInProgress, 2},
      {"the last event ends the season", "CS_FIRST", 2, CareerSeason::eInProgress, CareerSeason::eEnded, 2},
      {"before the first event", "CS_FIRST", -1, CareerSeason::eInProgress, CareerSeason::eInProgress, 0},
      {"a season without events ends at once", "CS_EMPTY", -1, CareerSeason::eInProgress, CareerSeason::eEnded, -1},
      {"an unknown season never moves", "CS_NONE", 0, CareerSeason::eInProgress, CareerSeason::eInProgress, 0},
  };
  for (const Case& c : cases) {
    // A new career for each case keeps the index and state of one case out of the next.
    CareerConfig config;
    CareerSeason& season = config.m_oCareerSeason;
    season.m_oCareerSeasonId = CObjectId(c.season);
    season.m_iCurrentCareerEventIndex = c.index;
    season.m_eState = c.state;
    EXPECT_EQ(config.AdvanceSeason(), c.expected) << c.what;
    EXPECT_EQ(season.m_iCurrentCareerEventIndex, c.expectedIndex) << c.what;
  }
  // Only a season in progress is moved. In the two other states the call returns the state it
  // found and leaves the index at 0, so advancing a finished season again does no harm.
  for (CareerSeason::EState idle : {CareerSeason::eNone, CareerSeason::eEnded}) {
    CareerConfig config;
    config.m_oCareerSeason.m_oCareerSeasonId = CObjectId("CS_FIRST");
    config.m_oCareerSeason.m_iCurrentCareerEventIndex = 0;
    config.m_oCareerSeason.m_eState = idle;
    EXPECT_EQ(config.AdvanceSeason(), idle);
    EXPECT_EQ(config.m_oCareerSeason.m_iCurrentCareerEventIndex, 0);
  }
}

TEST_F(CareerTest, EachChampionshipHoldsTheSeasonsWeekendsOfItsCategory) {
  CareerConfig config;
  CareerSeason& season = config.m_oCareerSeason;
  // The season id has to be set before the calendars are built, because each championship takes
  // only those of its weekends that the season races.
  season.m_oCareerSeasonId = CObjectId("CS_FIRST");
  for (CareerSeason::CareerChampionshipData& entry : season.m_aoCareerChampionshipDataList) {
    season.BuildChampionshipConfig(entry);
  }
  const auto* mx1 = season.FindChampionshipData(CObjectId("MX1"));
  const auto* mx2 = season.FindChampionshipData(CObjectId("MX2"));
  ASSERT_NE(mx1, nullptr);
  ASSERT_NE(mx2, nullptr);
  EXPECT_EQ(mx1->m_oChampionshipContainerConfig.GetWeekendCount(), 2u);
  EXPECT_EQ(mx1->m_oChampionshipContainerConfig.GetWeekendAt(1), CObjectId("WE_BRENNLAND"));
  // One of the two is the WE_ALDORIA line that `EditDatabase` adds to the MX2 championship.
  ASSERT_EQ(mx2->m_oChampionshipContainerConfig.GetWeekendCount(), 2u) << "the two MX2 weekends the season races";
  EXPECT_EQ(mx2->m_oChampionshipContainerConfig.GetWeekendAt(0), CObjectId("WE_ALDORIA"));
  EXPECT_EQ(mx2->m_oChampionshipContainerConfig.GetWeekendAt(1), CObjectId("WE_SAMPLETRACK"));
  EXPECT_EQ(season.GetEventWeekendId(2), CObjectId("WE_BRENNLAND"));
  // An index past either end gives the empty id, so callers can ask for the weekend at index -1,
  // before the season's first event.
  EXPECT_TRUE(season.GetEventWeekendId(3).IsEmpty());
  EXPECT_TRUE(season.GetEventWeekendId(-1).IsEmpty());
  // The place in the season and the place in the championship differ: season event 2 is the second
  // weekend of MX1, index 1. Event 1 is raced by MX2 alone, so MX1 answers -1.
  EXPECT_EQ(season.IndexOfEventInChampionship(mx1, 2), 1);
  EXPECT_EQ(season.IndexOfEventInChampionship(mx1, 1), -1);
  EXPECT_TRUE(season.IsEventInChampionship(CObjectId("MX2"), 0));
  EXPECT_TRUE(season.IsEventInChampionship(CObjectId("MX2"), 1));
  EXPECT_FALSE(season.IsEventInChampionship(CObjectId("MX2"), 2));
  EXPECT_FALSE(season.IsCurrentEventInChampionship(mx1)) << "index -1";
  season.m_iCurrentCareerEventIndex = 0;
  config.m_oCareerPlayerData.m_oCurrentTeamId = CObjectId("TEAM_VORTA");
  EXPECT_TRUE(config.IsPlayerEventInChampionship());
  // Having the event in the player's calendar is not the same as racing it: the weekend runs only
  // once a player session has been started.
  EXPECT_FALSE(config.IsPlayerWeekendRunning());
  // Each window is an id paired with the index of a season event, and the question is answered by
  // that index alone.
  season.m_aoTransferWindowsEventIndexList.PushBack({CObjectId("TW_MIDSEASON"), 1});
  EXPECT_TRUE(season.IsTransferWindowEvent(1));
  EXPECT_FALSE(season.IsTransferWindowEvent(0));
}

// ---- the championships' riders and events

// The participants a career holds: the player and the riders of both career rosters (the career's
// controller makes them; here the test does).
void AddCareerParticipants(CareerConfig& config) {
  // This has to run before the championships are filled, because a roster rider who is not in this
  // list is left out of his championship.
  config.m_oParticipantsList.AddParticipant(ParticipantId::ParticipantIdFromId(GetPlayerId(0)));
  for (const char* roster : {"ROSTER_MX1", "ROSTER_MX2"}) {
    const DB::IRoster* r = DB::FindRoster(CObjectId(roster));
    // A fatal assertion leaves only this helper and not the test that called it, so the test goes
    // on with fewer riders.
    ASSERT_NE(r, nullptr);
    for (KIV::uint32 i = 0; i < r->GetCount(); ++i) {
      config.m_oParticipantsList.AddParticipant(ParticipantId::ParticipantIdFromId(r->GetAt(i)->GetId()));
    }
  }
}

// Returns the rider of every participant marked as champion, in list order, passing over
// participants without the vehicle add-on. Comparing the result with a list of one checks both
// that the right rider is marked and that no one else is.
std::vector<CObjectId> MarkedRiders(const CareerConfig& config) {
  std::vector<CObjectId> out;
  for (int i = 0; i < config.m_oParticipantsList.GetUsed(); ++i) {
    const auto* info = config.m_oParticipantsList.GetParticipant(i)->FindAddOn<DefaultVehicleInfoAddOn>();
    if (info != nullptr && info->m_bChampion) out.push_back(info->GetRiderId());
  }
  return out;
}

TEST_F(CareerTest, EachRosterRiderJoinsHisCategorysChampionshipAndThePlayerHis) {
  CareerConfig config;
  MyZEProfileData profile;
  // The player's rider id comes from the profile's custom pilot, so the profile is linked before
  // the career starts.
  config.m_pMyZEProfileData = &profile;
  AddCareerParticipants(config);
  // PIL_03 is still on the MX1 roster but no longer a participant, which shows that being on the
  // roster is not enough to join.
  config.m_oParticipantsList.RemoveParticipant(ParticipantId::ParticipantIdFromId(CObjectId("PIL_03")));
  config.m_oCareerPlayerData.m_oCurrentTeamId = CObjectId("TEAM_VORTA");
  // The player's team, set just above, decides both the category in his choices and the
  // championship he joins, so it has to be in place before this call.
  config.StartCareer(false);
  EXPECT_EQ(config.m_oPlayerChoices.CategoryId, CObjectId("MX1"));
  const EventContainer::EventParticipants* mx1 = config.m_oCareerSeason.GetChampionshipParticipants(CObjectId("MX1"));
  const EventContainer::EventParticipants* mx2 = config.m_oCareerSeason.GetChampionshipParticipants(CObjectId("MX2"));
  ASSERT_NE(mx1, nullptr);
  ASSERT_NE(mx2, nullptr);
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GetPlayerId(0));
  EXPECT_TRUE(mx1->Contains(player));
  EXPECT_FALSE(mx2->Contains(player));
  EXPECT_TRUE(mx1->Contains(ParticipantId::ParticipantIdFromId(CObjectId("PIL_01"))));
  EXPECT_FALSE(mx1->Contains(ParticipantId::ParticipantIdFromId(CObjectId("PIL_03")))) << "not a career participant";
  // This makes sure MX2 has riders at all; in an empty championship the checks for absent riders
  // would prove nothing.
  EXPECT_GT(mx2->Size, 0u);
  EXPECT_FALSE(mx2->Contains(ParticipantId::ParticipantIdFromId(CObjectId("PIL_01"))));
  const Participant* me = config.m_oParticipantsList.FindParticipant(player);
  // Only the tested bit is compared, so other flags may be set on the same participant.
  EXPECT_EQ(me->flags & 0x01, 0x01);
  EXPECT_EQ(me->FindAddOn<DefaultVehicleInfoAddOn>()->GetRiderId(), profile.GetCustomPilot().GetId());
  const Participant* rider = config.m_oParticipantsList.FindParticipant(ParticipantId::ParticipantIdFromId(CObjectId("PIL_02")));
  EXPECT_EQ(rider->flags & 0x02, 0x02);
  EXPECT_EQ(rider->FindAddOn<DefaultVehicleInfoAddOn>()->GetRiderId(), CObjectId("PIL_02"));
}

TEST_F(CareerTest, TheLeaderMarkFollowsLastYearThenThePreviousSeasonThenTheStandings) {
  struct Case {
    const char* what;
    KIV::int32 eventIndex;
    KIV::uint32 completedSeasons;
    const char* marked;
  };
  // PIL_05 leads the previous season's results and PIL_02 the current standings, so PIL_04 can
  // only come from the database. It is used with up to one completed season. With two, the
  // previous season's results take over at event 0, and once event index 1 is reached the current
  // standings do.
  const Case cases[] = {
      {"a first career season", 0, 0, "PIL_04"},
      {"one season completed", -1, 1, "PIL_04"},
      {"two seasons completed", 0, 2, "PIL_05"},
      {"after the first event", 1, 2, "PIL_02"},
  };
  for (const Case& c : cases) {
    CareerConfig config;
    AddCareerParticipants(config);
    config.m_oCareerPlayerData.m_oCurrentTeamId = CObjectId("TEAM_VORTA");
    config.FillChampionshipParticipants();
    CareerSeason::CareerChampionshipData* mx1 = config.m_oCareerSeason.FindChampionshipData(CObjectId("MX1"));
    // A results list with a single participant has him in first place, so no race needs to be
    // played to make a leader.
    mx1->m_oCareerChampResults.AddParticipant(ParticipantId::ParticipantIdFromId(CObjectId("PIL_02")));
    mx1->m_oPrevSeasonCareerChampResults.AddParticipant(ParticipantId::ParticipantIdFromId(CObjectId("PIL_05")));
    config.m_oCareerSeason.m_iCurrentCareerEventIndex = c.eventIndex;
    config.m_oCareerPlayerData.m_uiCompletedSeasonCount = c.completedSeasons;
    config.MarkChampionshipLeader();
    EXPECT_EQ(MarkedRiders(config), std::vector<CObjectId>{CObjectId(c.marked)}) << c.what;
  }
}

// The order is the one a played event follows: advance the season, run the other categories, then
// start the player's session. The test checks after each step which championship has moved and
// which has not.
TEST_F(CareerTest, ThePlayersEventStopsAtHisFirstSessionAndTheOtherCategoryPlaysItsWhole) {
  CareerConfig config;
  Options options;
  config.SetOptions(&options);
  AddCareerParticipants(config);
  config.m_oCareerPlayerData.m_oCurrentTeamId = CObjectId("TEAM_VORTA");
  config.StartCareer(false);
  CareerSeason& season = config.m_oCareerSeason;
  // The season is swapped for the shared one after the career has started, so the calendars are
  // built again and the containers prepared from them, in that order. Until both are done the
  // containers don't match the new season.
  season.m_oCareerSeasonId = CObjectId("CS_SHARED");
  season.m_eState = CareerSeason::eInProgress;
  for (auto& entry : season.m_aoCareerChampionshipDataList) season.BuildChampionshipConfig(entry);
  season.PrepareContainers();
  // The result tells three situations apart: -1 when there is no event to start, 0 when a session
  // waits for the player and, as the career helpers use it, 2 when the weekend has ended.
  EXPECT_EQ(config.StartPlayerSession(), -1) << "no event yet";

  ASSERT_EQ(config.AdvanceSeason(), CareerSeason::eInProgress);
  ASSERT_EQ(season.GetCurrentEventWeekendId(), CObjectId("WE_ALDORIA"));
  ChampionshipContainer* mx1 = season.GetChampionshipContainer(CObjectId("MX1"));
  ChampionshipContainer* mx2 = season.GetChampionshipContainer(CObjectId("MX2"));
  config.PlayOtherCategories();
  EXPECT_EQ(mx1->CurrentState, FSM_IDLE) << "the player's championship is left alone";
  EXPECT_FALSE(IsEventRunning(mx2, ContainerClass::WeekendContainer)) << "MX2's weekend is over";
  // A weekend that never began would not be running either. That the championship has left its
  // idle state shows that it was really played.
  EXPECT_NE(mx2->CurrentState, FSM_IDLE);

  // What the screens read of it: the weekend's result and the standings after it, also asked of a later
  // event (the nearest earlier one the championship races).
  for (KIV::int32 event : {0, 3}) {
    EventResult weekend, standings;
    // A results object is set up for its purpose and its capacity before it is copied into; the
    // weekend and the standings use different set-ups.
    weekend.InitForWeekend(32);
    standings.InitForChampionship(32);
    ASSERT_TRUE(season.CopyWeekendResult(CObjectId("MX2"), event, weekend)) << event;
    ASSERT_TRUE(season.CopyStandings(CObjectId("MX2"), event, standings)) << event;
    EXPECT_GT(weekend.GetUsedCount(), 0) << event;
    // After one weekend the standings hold the same riders as that weekend, and its winner leads
    // them.
    EXPECT_EQ(standings.GetUsedCount(), weekend.GetUsedCount()) << event;
    EXPECT_EQ(standings.IndexOfParticipant(weekend.GetItem(0)->m_Participant), 0) << "the winner leads";
  }
  EventResult none;
  none.InitForWeekend(32);
  EXPECT_FALSE(season.CopyWeekendResult(CObjectId("MX1"), -1, none)) << "the player's weekend has not started";
  // An unknown category is answered with false and not with an empty success, so a caller has to
  // look at the return value before reading the results.
  EXPECT_FALSE(season.CopyStandings(CObjectId("NO_CATEGORY"), 0, none));

  EXPECT_EQ(config.StartPlayerSession(), 0) << "a session waits for the player";
  EXPECT_TRUE(config.IsPlayerWeekendRunning());
  EXPECT_EQ(config.m_oPlayerChoices.CategoryId, CObjectId("MX1"));
  // The simulated weekend has put the MX2 riders in their standings.
  const EventResult& mx2Standings = season.FindChampionshipData(CObjectId("MX2"))->m_oCareerChampResults;
  EXPECT_GT(mx2Standings.GetUsedCount(), 0);
  // A negative index means the participant is not in the list: the player gets no place in the
  // standings of a category he doesn't race.
  EXPECT_LT(mx2Standings.IndexOfParticipant(ParticipantId::ParticipantIdFromId(GetPlayerId(0))), 0);
}

// ---- the safe buffer and the save

TEST_F(CareerTest, TheSafeBufferRestoresOnlyWhatItHolds) {
  CareerConfig source;
  source.GetTextNews().m_bMX1FirstWinAlreadyReached = true;
  // Mail 14 is the last of the 15, so a block cut one short would lose it. Mail 4 stays unread, so
  // a shift by one from mail 3 would show as well.
  source.m_oCareerMailsData.m_aoMails[3].m_bRead = true;
  source.m_oCareerMailsData.m_aoMails[14].m_bRead = true;
  StartingGrid grid = source.m_oPlayerChoices.GetStartingGrid();
  ASSERT_GT(grid.Count(), 1);
  // Two riders get positions that are easy to recognise, one of them negative so that the sign has
  // to survive the buffer.
  grid[0] = {CObjectId("PIL_03"), 7};
  grid[1] = {CObjectId("PIL_01"), -2};
  source.m_oPlayerChoices.SetStartingGrid(grid);
  grid.Free();
  std::vector<KIV::uint8> written(CareerConfig::kSafeBufferSize);
  source.WriteSafeBuffer(written.data(), CareerConfig::kSafeBufferSize);
  // The first block is a 15-character tag and two flag bytes, 17 in all, with the 15-character
  // mails tag right after it: 32 bytes. The literal is split after `\x00` because a hex escape
  // takes in every hex digit that follows, and the `C` and `a` of the next tag would be read as
  // part of it.
  ASSERT_EQ(std::memcmp(written.data(), "CareerFirstWins\x01\x00" "CareerMailsRead", 32), 0);

  enum Edit { kAsWritten, kZeros, kOtherCount, kNoFirstWins, kHugeCount };
  struct Case {
    const char* what;
    Edit edit;
    bool firstWin, mailRead, pairs;
  };
  const Case cases[] = {
      {"as written", kAsWritten, true, true, true},
      {"an old save's zeros", kZeros, false, false, false},
      {"another pair count", kOtherCount, true, true, false},
      {"mails without the first wins", kNoFirstWins, false, true, true},
      {"a count past the buffer", kHugeCount, true, true, false},
  };
  // The pairs start after the first-wins block of 17 bytes, the mails tag of 15 and one read byte
  // for each of the 15 mails, at offset 47. A count of four bytes comes first, then 12 bytes for
  // each pair.
  const KIV::uint32 pairsAt = 17 + 15 + 15;
  for (const Case& c : cases) {
    std::vector<KIV::uint8> buffer = written;
    if (c.edit == kZeros) std::fill(buffer.begin(), buffer.end(), 0);
    // The stored count is now one less than the number of slots the loading career has. The pairs
    // are then left out as a whole, while the flags and mails before them are still restored.
    if (c.edit == kOtherCount) buffer[pairsAt] = static_cast<KIV::uint8>(buffer[pairsAt] - 1);
    // Removing the first 17 bytes moves the mails tag to the front. The mails and the pairs are
    // still found, so the blocks are located by their tags and not by fixed offsets from the
    // start.
    if (c.edit == kNoFirstWins) buffer.erase(buffer.begin(), buffer.begin() + 17);
    if (c.edit == kHugeCount) {
      CareerConfig probe;
      const KIV::uint32 slots = static_cast<KIV::uint32>(probe.m_oPlayerChoices.GetStartingGrid().Count());
      // The count still names every slot, but the buffer ends one pair early. With 10 slots it
      // would be 47 + 4 + 12 * 9 = 159 bytes where 171 are needed. The reader has to check the
      // length before it takes any pair, since even the first two, which are present, must not be
      // restored.
      buffer.resize(pairsAt + 4 + 12 * (slots - 1));  // one slot short
    }
    // Each case loads into a new career, so a value that the buffer doesn't supply shows its
    // default.
    CareerConfig loaded;
    loaded.ReadSafeBuffer(buffer.data(), static_cast<KIV::uint32>(buffer.size()));
    EXPECT_EQ(loaded.GetTextNews().m_bMX1FirstWinAlreadyReached, c.firstWin) << c.what;
    // This flag was not set in the source. It checks that the two neighbouring flag bytes are not
    // swapped or both taken from the first.
    EXPECT_FALSE(loaded.GetTextNews().m_bMX2FirstWinAlreadyReached) << c.what;
    EXPECT_EQ(loaded.m_oCareerMailsData.m_aoMails[3].m_bRead, c.mailRead) << c.what;
    EXPECT_EQ(loaded.m_oCareerMailsData.m_aoMails[14].m_bRead, c.mailRead) << c.what;
    EXPECT_FALSE(loaded.m_oCareerMailsData.m_aoMails[4].m_bRead) << c.what;
    const StartingGrid& pairs = loaded.m_oPlayerChoices.GetStartingGrid();
    // The id and the position are joined into one answer, so a case that expects no pairs passes
    // as soon as either of them differs.
    EXPECT_EQ(pairs[0].Partecipant == CObjectId("PIL_03") && pairs[0].Pos == 7, c.pairs) << c.what;
    EXPECT_EQ(pairs[1].Pos == -2, c.pairs) << c.what;
  }
}

TEST_F(CareerTest, ACareerReadsBackFromItsSaveBitForBit) {
  SaveSystem::SerializerRegistry registry;
  // The career is full of object ids, so their serializer is registered before the context is used
  // to measure or write anything.
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  CareerConfig career;
  career.StartCareer(true);
  career.m_bStarted = true;
  CareerSeason& season = career.m_oCareerSeason;
  season.m_oCareerSeasonId = CObjectId("CS_FIRST");
  season.m_eState = CareerSeason::eInProgress;
  // Index 2 of CS_FIRST is WE_BRENNLAND, the weekend the getter below names. The two have to
  // agree: the history entry is written under the getter's weekend and looked up after the load
  // under the season's.
  season.m_iCurrentCareerEventIndex = 2;
  season.m_aoTransferWindowsEventIndexList.PushBack({CObjectId("TW_MIDSEASON"), 2});
  for (auto& entry : season.m_aoCareerChampionshipDataList) season.BuildChampionshipConfig(entry);
  WeekendGetter weekend;
  weekend.weekend = CObjectId("WE_BRENNLAND");
  career.m_oCareerPlayerData.SetCurrentWeekendGetter(&weekend);
  ASSERT_TRUE(career.m_oCareerPlayerData.AddEventInfo(12, CObjectId("PIL_04")));
  ASSERT_TRUE(career.m_oCareerPlayerData.SetEventResult(2, 3, 2, 6, false, false));
  career.m_oCareerTeamsData.FindTeamState(CObjectId("TEAM_KESTREL"))->m_uiVictoriesAgainstSpecialOpp = 3;
  std::strcpy(career.m_oCareerSaveCheckpointData.m_szCheckpointName, "AfterRewards");
  career.m_oFSMParameters.m_bGoToMagazine = true;
  career.m_oCareerMailsData.m_iSeed = 77;
  career.m_oCareerMailsData.m_aoMails[0].m_bRead = true;
  career.GetTextNews().m_bMX2FirstWinAlreadyReached = true;
  // The career's own pre-save action runs before it is measured and written, the same order that
  // is used for the second save at the end.
  ASSERT_TRUE(CareerConfig::GetMetadata()->GetAction("OnPreSave")->Invoke(&career));
  const std::vector<KIV::uint8> bytes = Save(career, context);
  // Saving must not use up the live career: the player goes on with this object, so its container
  // still has to know both weekends.
  EXPECT_EQ(season.GetChampionshipContainer(CObjectId("MX1"))->GetWeekendCount(), 2u) << "its calendar kept";

  CareerConfig loaded;
  // The bytes are verified against the new career before they are loaded into it. The answer is
  // kept and checked after the load, so a failed verification doesn't hide what the load itself
  // would show.
  const bool verified = context.Verify(CareerConfig::GetMetadata(), &loaded, const_cast<KIV::uint8*>(bytes.data()),
                             static_cast<KIV::uint32>(bytes.size()));
  // The const is cast away because the call takes a plain pointer. The bytes have to come through
  // unchanged, as the second save is compared with them.
  ASSERT_EQ(context.Deserialize(CareerConfig::GetMetadata(), &loaded, const_cast<KIV::uint8*>(bytes.data()),
                                static_cast<KIV::uint32>(bytes.size())),
            0);
  // The containers' links to their calendars come back with the load itself.
  for (const auto& entry : loaded.m_oCareerSeason.m_aoCareerChampionshipDataList) {
    if (entry.m_pChampionshipContainer == nullptr) continue;
    // The link has to lead to the calendar inside the loaded entry. An address carried over from
    // the saved career would point into that other object.
    EXPECT_EQ(entry.m_pChampionshipContainer->m_pChampionshipConfig, &entry.m_oChampionshipContainerConfig);
  }
  ASSERT_TRUE(CareerConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(&loaded));
  EXPECT_TRUE(verified);

  EXPECT_TRUE(loaded.m_bStarted);
  EXPECT_EQ(loaded.m_oCareerSeason.m_oCareerSeasonId, CObjectId("CS_FIRST"));
  EXPECT_EQ(loaded.m_oCareerSeason.m_eState, CareerSeason::eInProgress);
  EXPECT_EQ(loaded.m_oCareerSeason.GetCurrentEventWeekendId(), CObjectId("WE_BRENNLAND"));
  ASSERT_EQ(loaded.m_oCareerSeason.m_aoTransferWindowsEventIndexList.Count(), 1);
  const auto* mx1 = loaded.m_oCareerSeason.FindChampionshipData(CObjectId("MX1"));
  ASSERT_NE(mx1, nullptr);
  EXPECT_EQ(mx1->m_oChampionshipContainerConfig.GetWeekendCount(), 2u);
  ASSERT_NE(mx1->m_pChampionshipContainer, nullptr);
  EXPECT_EQ(mx1->m_pChampionshipContainer->GetWeekendCount(), 2u);
  EXPECT_EQ(loaded.m_oCareerPlayerData.m_oCurrentTeamId, CObjectId("MX2_Riga_Motocross_Team"));
  EXPECT_EQ(loaded.m_oCareerPlayerData.m_uiCurrentReputation, career.m_oCareerPlayerData.m_uiCurrentReputation);
  EXPECT_EQ(loaded.m_oCareerPlayerData.m_uiEventInfoItemsCount, 1u);
  ASSERT_EQ(loaded.m_oCareerPlayerData.m_aoEventInfoHistory.Count(), 18);
  const CareerSeasonEventInfo& info = loaded.m_oCareerPlayerData.m_aoEventInfoHistory[0];
  EXPECT_EQ(info.m_oWeekendId, CObjectId("WE_BRENNLAND"));
  EXPECT_TRUE(info.m_bIsEventEnded);
  EXPECT_EQ(info.m_uiPlayerRace2Pos, 3u);
  EXPECT_EQ(info.m_oActualSpecialOpponentId, CObjectId("PIL_04"));
  // After the load the player data follows the loaded season's current weekend.
  EXPECT_EQ(loaded.m_oCareerPlayerData.GetActualSpecialOpponent(), CObjectId("PIL_04"));
  EXPECT_EQ(loaded.m_oCareerTeamsData.FindTeamState(CObjectId("TEAM_KESTREL"))->m_uiVictoriesAgainstSpecialOpp, 3u);
  EXPECT_STREQ(loaded.m_oCareerSaveCheckpointData.m_szCheckpointName, "AfterRewards");
  EXPECT_TRUE(loaded.m_oFSMParameters.m_bGoToMagazine);
  EXPECT_EQ(loaded.m_oCareerMailsData.m_iSeed, 77);
  EXPECT_TRUE(loaded.m_oCareerMailsData.m_aoMails[0].m_bRead);
  EXPECT_TRUE(loaded.GetTextNews().m_bMX2FirstWinAlreadyReached);
  // The other flag was never set, so the pair has not been mixed up on the way.
  EXPECT_FALSE(loaded.GetTextNews().m_bMX1FirstWinAlreadyReached);

  // Saved again, the loaded career writes the very same bytes.
  ASSERT_TRUE(CareerConfig::GetMetadata()->GetAction("OnPreSave")->Invoke(&loaded));
  // Comparing whole saves also covers the serialized properties that have no check of their own
  // above: a value lost or altered by the load would give different bytes here.
  EXPECT_EQ(Save(loaded, context), bytes);
}

}  // namespace
