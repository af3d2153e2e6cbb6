// The career's season information and dynamic queries modules on the sample database: a new career's
// season played event by event as the career's controller will play it (the history booked, the
// events left, the standings and places read back), the title's decision and clinch points at the
// first, middle and last event, the team's objective, the live results of the player's weekend, and
// what both modules answer without their data or their neighbours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/CareerTeamsModule.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/services/ParticipantsModule.h"

namespace career_module_tests {

using namespace GameData;

using careerplay::kMX1, careerplay::kMX2, careerplay::kPlayerRider, careerplay::Player, careerplay::Rider;

// The sample career on the sample database (its first season's middle weekend is MX2's alone,
// between the two MX1 weekends), with a second season record and a team level whose first pair asks
// for more average points than a new player has.
class CareerModulesTest : public careerplay::CareerSampleTest {
 protected:
  void EditDatabase() override {
    InsertBeforeClose("Career/DB_CareerTeamLevels.xml", "</CareerTeamLevels>",
                      "  <CareerTeamLevel Key=\"CTL_DEMANDING\">"
                      "<RequestedPointsByAveragePoints AveragePoints_Val=\"30\" RequestedPoints_Val=\"70\"/>"
                      "<RequestedPointsByAveragePoints AveragePoints_Val=\"50\" RequestedPoints_Val=\"60\"/>"
                      "</CareerTeamLevel>\n  <CareerTeamLevel Key=\"CTL_EMPTY\"/>\n");
    Replace("Career/DB_CareerTeams.xml", "<CareerTeamLevel_Key>CTL_PRIVATE</CareerTeamLevel_Key>",
            "<CareerTeamLevel_Key>CTL_DEMANDING</CareerTeamLevel_Key>");
  }
};

// A career with its modules registered with a controller as the career's controller registers them:
// the player and both career rosters as participants, the player in TEAM_VORTA (MX1).
struct Career : careerplay::CareerBase {
  Career() { Start({&queries, &season, &profileModule, &participants, &results}); }
};

// ---- a season played

TEST_F(CareerModulesTest, ANewCareersSeasonIsPlayedEventByEventAndBookedInThePlayersHistory) {
  Career career;
  CareerSeasonInfoModule& season = career.season;
  CareerDynamicQueriesModule& queries = career.queries;
  ASSERT_TRUE(career.config.PrepareNewSeason());
  career.config.NewSeasonReset();
  EXPECT_EQ(season.GetSeasonId(), CObjectId("CS_FIRST"));
  EXPECT_EQ(season.GetCurrentEventIndex(), -1);
  EXPECT_FALSE(season.IsSeasonEnded());
  EXPECT_TRUE(queries.IsDebutSeason());
  EXPECT_EQ(season.GetCurrentCategoryId(), kMX1);
  EXPECT_TRUE(season.IsEventInCategoryChampionship(kMX1, 0));
  EXPECT_FALSE(season.IsEventInCategoryChampionship(kMX1, 1)) << "the middle weekend is MX2's";
  EXPECT_TRUE(season.IsEventInCategoryChampionship(kMX2, 1));
  EXPECT_TRUE(season.IsTransferWindowEvent(2)) << "the season record's window, after its last event";
  EXPECT_EQ(queries.GetRemainingEventCount(-1), 0u) << "no event yet";

  // The first event: the player's. The debut season's objective comes from the factory level for
  // no points yet.
  ASSERT_TRUE(career.NextPlayerEvent());
  EXPECT_EQ(season.GetCurrentEventIndex(), 0);
  ASSERT_TRUE(season.AddCurrentEventInfo());
  EXPECT_EQ(season.GetTeamPointsObjective(), 40u);
  EXPECT_TRUE(season.GetActualSpecialOpponentId().IsEmpty()) << "no teams module to choose one";
  EXPECT_FALSE(season.IsEventEnded(CObjectId("WE_ALDORIA")));
  EXPECT_EQ(queries.GetRemainingEventCount(-1), 3u);
  EXPECT_EQ(queries.GetLastEndedEventIndex(), -1);
  CObjectId window;
  EXPECT_FALSE(season.GetCurrentTransferWindow(window));
  ASSERT_NO_FATAL_FAILURE(career.SkipPlayerSessions());
  season.CompleteCurrentEventInfo(true);
  career.config.PlayOtherCategories();

  const CareerSeasonEventInfo* first = season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->m_bIsEventEnded);
  EXPECT_EQ(first->m_oTeamId, CObjectId("TEAM_VORTA"));
  // What was booked is what the weekend's and the races' results say of the player.
  KIV::uint32 weekendPos = 0, race1Pos = 0, race2Pos = 0;
  ASSERT_TRUE(queries.FindWeekendPositionOfRider(weekendPos, kPlayerRider, kMX1, -1));
  ASSERT_TRUE(queries.FindSessionPositionOfRider(race1Pos, kPlayerRider, kMX1, queries.GetRaceContainerId(0)));
  ASSERT_TRUE(queries.FindSessionPositionOfRider(race2Pos, kPlayerRider, kMX1, queries.GetRaceContainerId(1)));
  EXPECT_EQ(first->m_uiPlayerWeekendPos, weekendPos);
  EXPECT_EQ(first->m_uiPlayerRace1Pos, race1Pos);
  EXPECT_EQ(first->m_uiPlayerRace2Pos, race2Pos);
  EXPECT_EQ(static_cast<KIV::int32>(weekendPos), queries.GetWeekendPosition(Player(), kMX1, -1));
  EXPECT_EQ(queries.GetWeekendRiderAt(kMX1, static_cast<int>(weekendPos), -1), kPlayerRider);
  EXPECT_EQ(queries.GetSessionRiderAt(kMX1, static_cast<int>(race1Pos), queries.GetRaceContainerId(0)), kPlayerRider);
  // The player's sessions were skipped: the weekend ran race 2 without him.
  EXPECT_TRUE(queries.IsRiderRetiredInSession(kMX1, kPlayerRider, queries.GetRaceContainerId(1)));
  EXPECT_TRUE(first->m_bIsPlayerRetiredFromRace2);
  EXPECT_EQ(queries.GetSessionTimeAt(kMX1, 99, queries.GetRaceContainerId(0)), 0.0f) << "no such place";
  EXPECT_EQ(queries.GetRemainingEventCount(-1), 2u) << "the first event has ended";
  EXPECT_EQ(queries.GetLastEndedEventIndex(), 0);
  EXPECT_EQ(queries.GetLastEndedEventIndexWithResults(), 0);
  EXPECT_EQ(queries.GetTeamOfEvent(0), CObjectId("TEAM_VORTA"));
  EXPECT_EQ(queries.GetCategoryOfEvent(0), kMX1);

  // The standings after it: the leader has the most points, the player is where his rider is.
  const KIV::uint32 leaderPoints = queries.GetChampionshipPointsAt(kMX1, 0, -1);
  EXPECT_GT(leaderPoints, 0u);
  EXPECT_EQ(leaderPoints, queries.GetWeekendPointsAt(kMX1, 0, -1)) << "after one weekend, its points";
  EXPECT_GE(leaderPoints, queries.GetChampionshipPointsAt(kMX1, 1, -1));
  KIV::uint32 standing = 0;
  ASSERT_TRUE(queries.FindChampionshipPositionOfRider(standing, kPlayerRider, kMX1, -1));
  EXPECT_EQ(static_cast<KIV::int32>(standing), queries.GetChampionshipPosition(Player(), kMX1, -1));
  EXPECT_EQ(queries.GetChampionshipPointsAt(kMX1, static_cast<int>(standing), -1),
            queries.GetWeekendPointsAt(kMX1, static_cast<int>(weekendPos), -1));
  EXPECT_FALSE(queries.IsChampionshipDecided(kMX1, -1)) << "at most one weekend's points between them";

  // The middle event is MX2's alone: the player's season walks past it to the last one.
  ASSERT_TRUE(career.NextPlayerEvent());
  EXPECT_EQ(season.GetCurrentEventIndex(), 2);
  EXPECT_GT(career.Standings(kMX2).GetUsedCount(), 0) << "MX2 raced its weekend";
  EXPECT_EQ(queries.FindEndedEventIndex(1), 0) << "the player has no entry for the middle event";
  EXPECT_EQ(queries.GetLastEndedEventIndex(), 2) << "the current event has no entry yet";
  ASSERT_TRUE(season.AddCurrentEventInfo());
  EXPECT_EQ(queries.GetLastEndedEventIndex(), 1);
  EXPECT_EQ(queries.GetRemainingEventCount(-1), 1u);
  EXPECT_EQ(queries.GetRemainingEventCount(1), 2u) << "the middle event counts itself without an entry";
  EXPECT_FALSE(queries.IsLastSeasonEvent());
  ASSERT_TRUE(season.GetCurrentTransferWindow(window));
  EXPECT_EQ(window, CObjectId("TW_MIDSEASON"));
  ASSERT_NO_FATAL_FAILURE(career.SkipPlayerSessions());
  season.CompleteCurrentEventInfo(true);
  career.config.PlayOtherCategories();
  EXPECT_TRUE(queries.IsLastSeasonEvent());
  EXPECT_EQ(queries.GetRemainingEventCount(2), 0u);
  EXPECT_EQ(queries.GetLastEndedEventIndexWithResults(), 2);
  // Standings after an earlier event are the stored ones, also while the live results hold the
  // player's weekend: the first event's leader had no more than one weekend's points.
  EXPECT_LE(queries.GetChampionshipPointsAt(kMX1, 0, 0), 2 * DB::GetPointsForPosition(0));
  EXPECT_GE(queries.GetChampionshipPointsAt(kMX1, 0, -1), queries.GetChampionshipPointsAt(kMX1, 0, 0));
  const CareerSeasonEventInfo* last = season.FindEventInfo(CObjectId("WE_BRENNLAND"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(season.GetAverageWeekendPosition(), (first->m_uiPlayerWeekendPos + last->m_uiPlayerWeekendPos) / 2);
  EXPECT_EQ(season.GetAverageEventPoints(),
            (first->GetEventPoints() + season.FindEventInfo(CObjectId("WE_BRENNLAND"))->GetEventPoints()) / 2);

  EXPECT_FALSE(career.NextPlayerEvent());
  EXPECT_TRUE(season.IsSeasonEnded());
}

// ---- the title

TEST_F(CareerModulesTest, TheTitleIsDecidedAndClinchedByTheEventsLeft) {
  // W = 25, S = 22 on the sample points: an event is worth at most 50.
  ASSERT_EQ(DB::GetPointsForPosition(0), 25u);
  ASSERT_EQ(DB::GetPointsForPosition(1), 22u);
  enum Stage { kFirstStarted, kFirstEnded, kMiddle, kLastStarted, kLastEnded };
  struct Case {
    const char* what;
    KIV::uint32 leader, second;
    const char* asking;  // "Player0" (the player leads when first) or a rider of the standings
    bool decided;
    bool canWin;
    KIV::uint32 points;
  };
  struct StageCases {
    Stage stage;
    KIV::uint32 remaining;
    std::vector<Case> cases;
  };
  // The player is entry 0 unless asking names PIL_01, the second.
  const StageCases stages[] = {
      {kFirstStarted, 3,
       {{"a lead of 150 with three events left", 200, 50, "leader", false, true, 1},
        {"a lead of 151 is out of reach", 201, 50, "leader", true, false, 0},
        {"three events left: the second gets no answer", 150, 140, "second", false, false, 0}}},
      {kFirstEnded, 2,
       {{"two second places beat all the rival can score", 150, 60, "leader", false, true, 11},
        {"a lead of 40 clinches nothing at once", 100, 60, "leader", false, false, 0},
        {"a tie is not decided while events remain", 80, 80, "leader", false, false, 0}}},
      {kMiddle, 2, {{"the player's pause counts the event itself", 150, 60, "leader", false, true, 11}}},
      {kLastStarted, 1,
       {{"the last event: two seconds are enough", 100, 60, "leader", false, true, 11},
        {"a lead of 3 needs a win and a second", 100, 97, "leader", false, true, 47},
        {"a tie needs two wins", 100, 100, "leader", false, true, 50},
        {"the second can still take it with two wins", 100, 95, "second", false, true, 50},
        {"six points behind is too many", 100, 94, "second", false, false, 0},
        {"a lead of 51 is decided", 151, 100, "leader", true, false, 0},
        {"a lead of 50 is not", 150, 100, "leader", false, true, 1}}},
      {kLastEnded, 0,
       {{"no event left: any lead decides", 101, 100, "leader", true, false, 0},
        {"no event left: a tie does not", 100, 100, "leader", false, false, 0}}},
  };

  Career career;
  CareerSeasonInfoModule& season = career.season;
  CareerDynamicQueriesModule& queries = career.queries;
  ASSERT_TRUE(career.config.PrepareNewSeason());
  career.config.NewSeasonReset();
  for (const StageCases& stage : stages) {
    switch (stage.stage) {
      case kFirstStarted:
      case kLastStarted:
        ASSERT_TRUE(career.NextPlayerEvent());
        ASSERT_TRUE(season.AddCurrentEventInfo());
        break;
      case kFirstEnded:
      case kLastEnded:
        season.CompleteCurrentEventInfo(false);
        break;
      case kMiddle:
        ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
        ASSERT_FALSE(career.config.IsPlayerEventInChampionship());
        break;
    }
    ASSERT_EQ(queries.GetRemainingEventCount(-1), stage.remaining) << "stage " << stage.stage;
    for (const Case& c : stage.cases) {
      const bool playerSecond = std::string(c.asking) == "second";
      EventResult& standings = career.Standings(kMX1);
      standings.ResetItems();
      const ParticipantId first = playerSecond ? Rider("PIL_01") : Player();
      const ParticipantId second = playerSecond ? Player() : Rider("PIL_01");
      ASSERT_TRUE(standings.AddParticipant(first));
      ASSERT_TRUE(standings.AddParticipant(second));
      ASSERT_TRUE(standings.AddParticipant(Rider("PIL_02")));
      standings.GetChampItem(0)->ChampPoints = c.leader;
      standings.GetChampItem(1)->ChampPoints = c.second;
      standings.GetChampItem(2)->ChampPoints = 0;
      EXPECT_EQ(queries.IsChampionshipDecided(kMX1, -1), c.decided) << c.what;
      KIV::uint32 points = 999;
      EXPECT_EQ(queries.CanStillWinChampionshipNow(Player(), kMX1, points), c.canWin) << c.what;
      if (c.canWin) {
        EXPECT_EQ(points, c.points) << c.what;
      }
      // The same asked by rider, through the participants.
      KIV::uint32 byRider = 999;
      EXPECT_EQ(queries.CanRiderStillWinChampionshipNow(kPlayerRider, kMX1, byRider), c.canWin) << c.what;
      if (c.canWin) {
        EXPECT_EQ(byRider, c.points) << c.what;
      }
      EXPECT_EQ(queries.GetChampionshipRiderAt(kMX1, 0, -1), playerSecond ? CObjectId("PIL_01") : kPlayerRider);
    }
  }
  // A rider out of the standings, and standings of one rider, never win it.
  KIV::uint32 points = 0;
  EXPECT_FALSE(queries.CanStillWinChampionshipNow(Rider("PIL_07"), kMX1, points));
  EXPECT_FALSE(queries.CanRiderStillWinChampionshipNow(CObjectId("NO_SUCH_RIDER"), kMX1, points));
  career.Standings(kMX1).ResetItems();
  career.Standings(kMX1).AddParticipant(Player());
  EXPECT_FALSE(queries.IsChampionshipDecided(kMX1, -1));
}

// A table whose leader has fewer points than his second is not sorted: it decides nothing.
TEST_F(CareerModulesTest, AnUnsortedTableDecidesNothing) {
  Career career;
  ASSERT_TRUE(career.config.PrepareNewSeason());
  ASSERT_TRUE(career.NextPlayerEvent());
  EventResult& standings = career.Standings(kMX1);
  standings.ResetItems();
  standings.AddParticipant(Player());
  standings.AddParticipant(Rider("PIL_01"));
  standings.GetChampItem(0)->ChampPoints = 10;
  standings.GetChampItem(1)->ChampPoints = 300;
  EXPECT_FALSE(career.queries.IsChampionshipDecided(kMX1, -1));
}

// ---- the team's objective

TEST_F(CareerModulesTest, TheTeamsObjectiveComesFromItsLevelOrFromWhatClinchesTheTitle) {
  struct Level {
    const char* team;
    KIV::uint32 average;
    KIV::uint32 objective;
  };
  const Level levels[] = {
      {"TEAM_VORTA", 0, 40},     {"TEAM_VORTA", 19, 40},   {"TEAM_VORTA", 20, 60},
      {"TEAM_VORTA", 500, 60},   {"TEAM_KESTREL", 0, 60},  // no pair qualifies: the last pair's
      {"TEAM_KESTREL", 40, 70},  {"TEAM_KESTREL", 60, 70},  // the largest of those qualifying, not the last
      {"NO_SUCH_TEAM", 10, 0},
  };
  for (const Level& l : levels) {
    EXPECT_EQ(CareerSeasonInfoModule::TeamLevelObjective(CObjectId(l.team), l.average), l.objective)
        << l.team << " at " << l.average;
  }

  // Past the debut season the standings decide: a leader who can clinch at this event is asked for
  // what clinches it; one who cannot yet gets his level's objective.
  struct Case {
    const char* what;
    KIV::uint32 leader, second;
    KIV::uint32 objective;
  };
  const Case cases[] = {
      {"the leader can clinch with 11 points", 190, 50, 11},
      {"the leader cannot clinch yet", 100, 60, 40},
  };
  for (const Case& c : cases) {
    Career career;
    career.config.IncrementCompletedSeasonCount();
    ASSERT_TRUE(career.config.PrepareNewSeason());
    career.config.NewSeasonReset();
    ASSERT_EQ(career.season.GetSeasonId(), CObjectId("CS_SECOND"));
    ASSERT_FALSE(career.queries.IsDebutSeason());
    ASSERT_TRUE(career.NextPlayerEvent());
    EventResult& standings = career.Standings(kMX1);
    standings.AddParticipant(Player());
    standings.AddParticipant(Rider("PIL_01"));
    standings.GetChampItem(0)->ChampPoints = c.leader;
    standings.GetChampItem(1)->ChampPoints = c.second;
    ASSERT_TRUE(career.season.AddCurrentEventInfo()) << c.what;
    EXPECT_EQ(career.season.GetTeamPointsObjective(), c.objective) << c.what;
  }
  // Past the last season record the career keeps playing the last one.
  Career veteran;
  for (int i = 0; i < 5; ++i) veteran.config.IncrementCompletedSeasonCount();
  ASSERT_TRUE(veteran.config.PrepareNewSeason());
  EXPECT_EQ(veteran.season.GetSeasonId(), CObjectId("CS_SECOND"));
}

// ---- the special opponent and the results of other categories

// A teams module whose choices and counts the test sets and reads.
const ClassID& TestTeamsClass() {
  static const ClassID id("TestCareerTeamsModule", &ICareerTeamsModule::s_ClassID);
  return id;
}

TEST_F(CareerModulesTest, TheSpecialOpponentIsTheRiderOfTheCurrentEventAndHisResultGoesToHisTeam) {
  struct Teams : public CareerTeamsModule {
    const ClassID& GetClassID() const override { return TestTeamsClass(); }
    std::vector<std::string> calls;
    CObjectId chosen{"PIL_02"};
    void AddVictoryAgainstSpecialOpp(const CObjectId& team) override {
      calls.push_back(team == GetPilotTeamId(CObjectId("PIL_02")) ? "victory" : "victory over another team");
    }
    void AddDefeatAgainstSpecialOpp(const CObjectId& team) override {
      calls.push_back(team == GetPilotTeamId(CObjectId("PIL_02")) ? "defeat" : "defeat by another team");
    }
    CObjectId ChooseSpecialOpponent() override { return chosen; }
  } teams;
  Career career;
  career.controller.AddModule(&teams);
  CareerDynamicQueriesModule& queries = career.queries;
  ASSERT_TRUE(career.config.PrepareNewSeason());
  career.config.NewSeasonReset();
  EXPECT_TRUE(queries.GetSpecialOpponentOfEvent(-1).IsEmpty()) << "no current event";
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_TRUE(career.season.AddCurrentEventInfo());
  EXPECT_EQ(career.season.GetActualSpecialOpponentId(), CObjectId("PIL_02"));
  EXPECT_EQ(queries.GetSpecialOpponentOfEvent(-1), CObjectId("PIL_02"));
  EXPECT_EQ(queries.GetSpecialOpponentOfEvent(0), CObjectId("PIL_02"));
  EXPECT_TRUE(queries.GetSpecialOpponentOfEvent(-2).IsEmpty());
  EXPECT_EQ(queries.GetSpecialOpponentTeamOfEvent(-1), GetPilotTeamId(CObjectId("PIL_02")));
  EXPECT_TRUE(queries.IsSpecialOpponent(Rider("PIL_02")));
  EXPECT_FALSE(queries.IsSpecialOpponent(Rider("PIL_01")));
  EXPECT_FALSE(queries.IsSpecialOpponent(GetEmptyParticipant()));
  ASSERT_NO_FATAL_FAILURE(career.SkipPlayerSessions());
  career.season.CompleteCurrentEventInfo(true);
  const CareerSeasonEventInfo* info = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(info, nullptr);
  KIV::uint32 opponentPos = 0;
  ASSERT_TRUE(queries.FindWeekendPositionOfRider(opponentPos, CObjectId("PIL_02"), kMX1, -1));
  EXPECT_EQ(info->m_uiSpecialOpponentWeekendPos, opponentPos);
  ASSERT_EQ(teams.calls.size(), 1u);
  EXPECT_EQ(teams.calls[0], info->IsSpecialOpponentBeaten() ? "victory" : "defeat");

  // The results of the other category are its own stored ones, though the results module holds the
  // player's championship.
  career.config.PlayOtherCategories();
  ASSERT_TRUE(career.NextPlayerEvent());
  EXPECT_EQ(career.season.GetCurrentEventIndex(), 2);
  const CObjectId mx2Leader = queries.GetChampionshipRiderAt(kMX2, 0, -1);
  EXPECT_FALSE(mx2Leader.IsEmpty());
  KIV::uint32 inMx1 = 0;
  EXPECT_FALSE(queries.FindChampionshipPositionOfRider(inMx1, mx2Leader, kMX1, -1)) << "an MX2 rider";
  EXPECT_EQ(inMx1, static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount()));
  const EventContainer::EventParticipants* mx2 = career.season.GetChampionshipParticipants(kMX2);
  ASSERT_NE(mx2, nullptr);
  EXPECT_FALSE(mx2->Contains(Player()));
  EXPECT_EQ(career.season.GetChampionshipParticipants(CObjectId("NO_CATEGORY")), nullptr);
}

TEST_F(CareerModulesTest, BothUnclassifiedCountsADefeatAgainstTheOpponentsTeam) {
  struct Teams : public CareerTeamsModule {
    const ClassID& GetClassID() const override { return TestTeamsClass(); }
    int victories = 0, defeats = 0;
    void AddVictoryAgainstSpecialOpp(const CObjectId&) override { ++victories; }
    void AddDefeatAgainstSpecialOpp(const CObjectId&) override { ++defeats; }
    CObjectId ChooseSpecialOpponent() override { return CObjectId("NOT_RACING"); }
  } teams;
  Career career;
  career.controller.AddModule(&teams);
  ASSERT_TRUE(career.config.PrepareNewSeason());
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_TRUE(career.season.AddCurrentEventInfo());
  // Nothing raced: neither rider is classified.
  career.season.CompleteCurrentEventInfo(true);
  const CareerSeasonEventInfo* info = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(info, nullptr);
  const KIV::uint32 max = static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount());
  EXPECT_EQ(info->m_uiPlayerWeekendPos, max);
  EXPECT_EQ(info->m_uiSpecialOpponentWeekendPos, max);
  EXPECT_EQ(teams.victories, 0);
  EXPECT_EQ(teams.defeats, 1);
  career.season.CompleteCurrentEventInfo(false);  // the rewards' pass counts nothing
  EXPECT_EQ(teams.defeats, 1);
}

// ---- the player's team and reputation

TEST_F(CareerModulesTest, ATeamChangeReachesTheProfileAndAReputationChangeIsAnnounced) {
  Career career;
  EXPECT_EQ(career.season.GetCurrentTeamId(), CObjectId("TEAM_VORTA"));
  EXPECT_EQ(career.profile.GetCustomPilot().GetTeamId(), CObjectId("TEAM_VORTA"));
  career.season.SetCurrentTeam(CObjectId("TEAM_VORTA_MX2"));
  EXPECT_EQ(career.season.GetCurrentCategoryId(), kMX2);
  EXPECT_EQ(career.season.GetCategoryChangesCountInCurrentSeason(), 1u);
  EXPECT_EQ(career.profile.GetCustomPilot().GetTeamId(), CObjectId("TEAM_VORTA_MX2"));
  EXPECT_TRUE(career.season.GetChampionshipParticipants(kMX2)->Contains(Player()));

  careerplay::EventCount heard(CareerSeasonInfoModule::kReputationChangedEvent);
  career.season.SetReputation(1234);
  EXPECT_EQ(career.season.GetReputation(), 1234u);
  EXPECT_EQ(heard.count, 1);
  CareerSeasonInfoModule unbound;
  unbound.SetReputation(99);
  EXPECT_EQ(heard.count, 1) << "no player data, no announcement";
}

// ---- without data or neighbours

TEST_F(CareerModulesTest, WithoutDataOrNeighboursTheModulesGiveTheirNeutralAnswers) {
  const KIV::uint32 max = static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount());
  CareerSeasonInfoModule season;  // unbound
  EXPECT_TRUE(season.GetSeasonId().IsEmpty());
  EXPECT_EQ(season.GetCurrentEventIndex(), -1);
  EXPECT_FALSE(season.IsSeasonEnded());
  EXPECT_EQ(season.GetAverageWeekendPosition(), max);
  EXPECT_EQ(season.GetAverageEventPoints(), 0u);
  EXPECT_FALSE(season.AddCurrentEventInfo());
  EXPECT_EQ(season.FindEventInfo(CObjectId("WE_ALDORIA")), nullptr);
  CObjectId window("UNTOUCHED");
  EXPECT_FALSE(season.GetCurrentTransferWindow(window));
  EXPECT_EQ(window, CObjectId("UNTOUCHED"));

  CareerDynamicQueriesModule queries;  // no handler
  KIV::uint32 position = 0, points = 0;
  EXPECT_FALSE(queries.IsDebutSeason());
  EXPECT_TRUE(queries.IsLastSeasonEvent());
  EXPECT_EQ(queries.GetLastEndedEventIndex(), -1);
  EXPECT_EQ(queries.GetRemainingEventCount(0), 0u);
  EXPECT_EQ(&queries.GetRaceContainerId(7), &ContainerClass::QuickRaceContainer);
  EXPECT_EQ(queries.GetChampionshipPosition(Player(), kMX1, -1), static_cast<KIV::int32>(max));
  EXPECT_FALSE(queries.FindChampionshipPositionOfRider(position, kPlayerRider, kMX1, -1));
  EXPECT_EQ(position, max);
  EXPECT_FALSE(queries.CanStillWinChampionshipNow(Player(), kMX1, points));
  EXPECT_TRUE(queries.GetTeamOfEvent(-1).IsEmpty());

  // Player data but no history: the largest position and no points; without a dynamic-queries
  // module no history entry is added.
  CareerConfig config;
  CareerSeasonInfoModule bound;
  bound.Bind(&config.m_oCareerPlayerData, &config.m_oCareerSeason);
  EXPECT_EQ(bound.GetAverageWeekendPosition(), max);
  EXPECT_EQ(bound.GetAverageEventPoints(), 0u);
  ASSERT_TRUE(config.PrepareNewSeason());
  ASSERT_EQ(config.AdvanceSeason(), CareerSeason::eInProgress);
  EXPECT_FALSE(bound.AddCurrentEventInfo());
  EXPECT_EQ(config.m_oCareerPlayerData.m_uiEventInfoItemsCount, 0u);
}

TEST_F(CareerModulesTest, TheTransferWindowOfTheCurrentEventIsTheFirstListedForIt) {
  Career career;
  ASSERT_TRUE(career.config.PrepareNewSeason());
  CareerSeason& season = career.config.m_oCareerSeason;
  season.m_aoTransferWindowsEventIndexList.PushBack({CObjectId("TW_SECOND"), 0});
  season.m_aoTransferWindowsEventIndexList.PushBack({CObjectId("TW_THIRD"), 0});
  ASSERT_TRUE(career.NextPlayerEvent());
  CObjectId window;
  ASSERT_TRUE(career.season.GetCurrentTransferWindow(window));
  EXPECT_EQ(window, CObjectId("TW_SECOND"));
}

TEST(CareerModuleClassesTest, EachModuleIsAKindOfItsInterfaceAndOfIModule) {
  EXPECT_TRUE(CareerSeasonInfoModule::s_ClassID.IsA(ICareerSeasonInfoModule::s_ClassID));
  EXPECT_TRUE(CareerSeasonInfoModule::s_ClassID.IsA(IModule::s_ClassID));
  EXPECT_FALSE(ICareerSeasonInfoModule::s_ClassID.IsA(CareerSeasonInfoModule::s_ClassID));
  EXPECT_TRUE(CareerDynamicQueriesModule::s_ClassID.IsA(ICareerDynamicQueriesModule::s_ClassID));
  EXPECT_TRUE(CareerDynamicQueriesModule::s_ClassID.IsA(IModule::s_ClassID));
  EXPECT_EQ(CareerSeasonInfoModule::s_ClassID.GetId(), CObjectId("CareerSeasonInfoModule"));
  EXPECT_EQ(ICareerDynamicQueriesModule::s_ClassID.GetId(), CObjectId("ICareerDynamicQueriesModule"));
}

}  // namespace career_module_tests
