// The career's teams and rewards modules on the sample database, with the modules registered as the
// career's controller registers them and the season played by the records' own steps: the teams'
// interest at the edges of each band, the offers and firing decision of a transfer window for each
// offer filter, the special opponent of the first and of later events, the teams' previous-season
// places, and the rewards of an event booked into the reputation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerRewardsModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/CareerTeamsModule.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/Ran0Random.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/services/ParticipantsModule.h"

namespace career_teams_tests {

using namespace GameData;

using careerplay::kMX1, careerplay::kMX2, careerplay::kPlayerRider, careerplay::Player, careerplay::Rider;

// Identifiers are hashes: the names the tests meet, read back.
std::string NameOf(const CObjectId& id) {
  // The list has to hold the ids that the expectations below spell out. An id that is missing here
  // reads back as "(other)", so a mismatch would not say which team or rider was met.
  static const char* const kNames[] = {"TEAM_VORTA", "TEAM_KESTREL", "TEAM_ORSK", "TEAM_PELLA", "TEAM_VORTA_MX2",
                                       "TEAM_KESTREL_MX2", "PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05",
                                       "PIL_07", "PIL_08", "PIL_09", "PIL_10", "PIL_11", "PIL_12", "PIL_13",
                                       "PIL_17", "PIL_18"};
  // An empty id gets its own name, so a missing opponent or team can be told apart in a failure
  // from an id the list does not know.
  if (id.IsEmpty()) return "(none)";
  for (const char* name : kNames) {
    if (id == CObjectId(name)) return name;
  }
  return "(other)";
}
// Keeps the order and any duplicates of the offers, so comparing the result with a list of names
// checks both the ranking and that no team is offered twice.
std::vector<std::string> Names(const KIV::CGrowableArray<CObjectId>& ids) {
  std::vector<std::string> names;
  for (const CObjectId& id : ids) names.push_back(NameOf(id));
  return names;
}

// The 1-based places 15 to 24 are rewarded 15 to 24 (weekend and championship), the team's objective
// the same or its negative.
constexpr int kFirstBackPlace = 15;
// The array length and the loops of Items and TeamItems all use this count. Entry i belongs to
// place 15 + i, so entry 0 is place 15 and entry 9 is place 24.
constexpr int kBackPlaces = 10;
// Each reward equals its own 1-based place and no two are alike. A lookup that is one place off
// therefore yields a different number: place 17 read as 18 gives 18 instead of 17.
constexpr int kBackRewards[kBackPlaces] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// The sample career with every official team a career team, the interest levels most interested
// first (hiring at TIL_MEDIUM, firing at TIL_LOW), a second season and a transfer window for each
// offer filter.
class CareerTeamsTest : public careerplay::CareerSampleTest {
 protected:
  // Builds the tables the tests count on. The expected offers depend on the order of the teams
  // here, and the expected interest on the order of the levels inside each team, so moving an
  // entry changes results even if its values stay the same.
  void EditDatabase() override {
    Write("Career/DB_CareerTeamInterestLevels.xml",
          "<CareerTeamInterestLevels>\n"
          "  <CareerTeamInterestLevel Key=\"TIL_HIGH\"/>\n"
          "  <CareerTeamInterestLevel Key=\"TIL_MEDIUM\"/>\n"
          "  <CareerTeamInterestLevel Key=\"TIL_LOW\"/>\n"
          "</CareerTeamInterestLevels>\n");
    // TEAM_PELLA has no interest entry and so is interested at no reputation, while
    // TEAM_KESTREL_MX2 is at its highest level from 0 on. TEAM_VORTA asks for a balance of at
    // least 0 at its two upper levels, and TEAM_ORSK for 2 at its highest.
    Write("Career/DB_CareerTeams.xml",
          "<CareerTeams>\n" +
              Team("TEAM_VORTA_MX2", "CTL_FACTORY", Interest("TIL_MEDIUM", 0)) +
              Team("TEAM_VORTA", "CTL_FACTORY",
                   Interest("TIL_HIGH", 5000, 0) + Interest("TIL_MEDIUM", 2000, 0) + Interest("TIL_LOW", 0)) +
              Team("TEAM_KESTREL", "CTL_PRIVATE", Interest("TIL_MEDIUM", 1000) + Interest("TIL_LOW", 0)) +
              Team("TEAM_ORSK", "CTL_FACTORY", Interest("TIL_HIGH", 3000, 2) + Interest("TIL_MEDIUM", 1500)) +
              Team("TEAM_PELLA", "CTL_PRIVATE", "") + Team("TEAM_KESTREL_MX2", "CTL_PRIVATE", Interest("TIL_HIGH", 0)) +
              "</CareerTeams>\n");
    // The first season's middle weekend is MX2's alone.
    Replace("Career/DB_CareerSeasons.xml", "<CareerEventsList Weekend_Key=\"WE_BRENNLAND\">",
            "<CareerEventsList Weekend_Key=\"WE_SAMPLETRACK\"/>\n    <CareerEventsList Weekend_Key=\"WE_BRENNLAND\">");
    // This pattern ends its weekend tags with "/>", whereas the replacement before it looks for an
    // opening tag that ends in ">". The two edits therefore match different text, and this one
    // takes WE_SAMPLETRACK out of a season that ends with both weekends.
    Replace("Career/DB_CareerSeasons.xml",
            "<CareerEventsList Weekend_Key=\"WE_SAMPLETRACK\"/><CareerEventsList Weekend_Key=\"WE_BRENNLAND\"/></CareerSeason>",
            "<CareerEventsList Weekend_Key=\"WE_BRENNLAND\"/></CareerSeason>");
    // Rewards for the back of the field, where the skipped weekends put the player: a place read one
    // off would take its neighbour's.
    Replace("Career/DB_CareerWeekendPositionRewards.xml", "<CareerPositionToRewardItems Position=\"5\" Reward=\"50\"/>",
            "<CareerPositionToRewardItems Position=\"5\" Reward=\"50\"/>" + Items(kBackRewards));
    // The championship gets the same ten rewards as the weekend, placed after the entry for place
    // 10. Places 11 to 13 have no entry of their own, which ChampionshipReward below takes into
    // account.
    Replace("Career/DB_CareerChampionshipPositionRewards.xml",
            "<CareerPositionToRewardItems Position=\"10\" Reward=\"100\"/>",
            "<CareerPositionToRewardItems Position=\"10\" Reward=\"100\"/>" + Items(kBackRewards));
    Replace("Career/DB_CareerTeamRewards.xml", "ObjectiveFailed_Val=\"-800\"/>",
            "ObjectiveFailed_Val=\"-800\"/>" + TeamItems(kBackRewards));
    // The mid-season window offers one first-class team, in table order.
    Replace("Career/DB_CareerTransferWindows.xml",
            "<Amount_Val>2</Amount_Val><CategoryFilter_Key>MX1</CategoryFilter_Key><TeamInterestFilter_Key>"
            "SortByBestTeamInterestLevel</TeamInterestFilter_Key>",
            "<CategoryFilter_Key>MX1</CategoryFilter_Key>");
    // Each window isolates one behaviour. TW_RANKED has rules for up to 11 teams but a limit of 3,
    // TW_TWICE repeats one rule, and TW_CLOSED has a limit of 0 although its rule asks for 5. None
    // of them checks for a change of category; the cases use TW_MIDSEASON for that.
    InsertBeforeClose("Career/DB_CareerTransferWindows.xml", "</CareerTransferWindows>",
                      Window("TW_RANKED", 3, false,
                             Rule(1, "", "CurrentTeam", "") + Rule(1, "", "", "SortByBestTeamInterestLevel") +
                                 Rule(9, "MX1", "SortByBestTeamLevel", "")) +
                          Window("TW_TWICE", 5, false, Rule(1, "MX1", "", "") + Rule(1, "MX1", "", "")) +
                          Window("TW_CLOSED", 0, false, Rule(5, "", "", "")) +
                          Window("TW_LEVEL", 5, false, Rule(5, "", "CurrentTeamLevel", "")) +
                          Window("TW_CATEGORIES", 5, false, Rule(5, "SortByBestCategory", "", "")) +
                          Window("TW_SHUFFLED", 9, false, Rule(9, "SortRandomly", "", "")));
  }
  // Taking the array by reference to exactly kBackPlaces entries makes a list of another length a
  // compile error, so the loop cannot run past its end.
  static std::string Items(const int (&rewards)[kBackPlaces]) {
    std::string xml;
    for (int i = 0; i < kBackPlaces; ++i) {
      xml += "<CareerPositionToRewardItems Position=\"" + std::to_string(kFirstBackPlace + i) + "\" Reward=\"" +
             std::to_string(rewards[i]) + "\"/>";
    }
    return xml;
  }
  // Achieved: the reward, failed: its negative.
  static std::string TeamItems(const int (&rewards)[kBackPlaces]) {
    // Entry i gives, for place 15 + i, the reward and its negative. Place 16, for example, becomes
    // 16 when the objective is achieved and -16 when it failed, so the sign shows which column was
    // read.
    std::string xml;
    for (int i = 0; i < kBackPlaces; ++i) {
      xml += "<CareerTeamRewardByPos Pos_Val=\"" + std::to_string(kFirstBackPlace + i) + "\" ObjectiveAchieved_Val=\"" +
             std::to_string(rewards[i]) + "\" ObjectiveFailed_Val=\"" + std::to_string(-rewards[i]) + "\"/>";
    }
    return xml;
  }
  // A delta of -1000 stands for "write no minimum balance", which leaves the team to the default
  // minimum. Interest("TIL_LOW", 0) thus sets only a reputation, while Interest("TIL_HIGH", 5000,
  // 0) also asks for a balance of at least 0.
  static std::string Interest(const char* level, int reputation, int delta = -1000) {
    std::string xml = std::string("<TeamInterestConvTable CareerTeamInterestLevel_Key=\"") + level +
                      "\"><MinReputation_Val>" + std::to_string(reputation) + "</MinReputation_Val>";
    if (delta != -1000) xml += "<MinDefeatedSpecOppDelta_Val>" + std::to_string(delta) + "</MinDefeatedSpecOppDelta_Val>";
    return xml + "</TeamInterestConvTable>";
  }
  static std::string Team(const char* team, const char* level, const std::string& interest) {
    return std::string("  <CareerTeam Team_Key=\"") + team + "\"><CareerTeamLevel_Key>" + level +
           "</CareerTeamLevel_Key>" + interest + "</CareerTeam>\n";
  }
  // An empty string leaves its filter out of the rule. The first character of each filter is read
  // without a check of the pointer, so a caller passes "" and not null for no filter.
  static std::string Rule(int amount, const char* category, const char* team, const char* interest) {
    std::string xml = "<CareerTransferOfferRule><Amount_Val>" + std::to_string(amount) + "</Amount_Val>";
    if (*category != 0) xml += std::string("<CategoryFilter_Key>") + category + "</CategoryFilter_Key>";
    if (*team != 0) xml += std::string("<TeamFilter_Key>") + team + "</TeamFilter_Key>";
    if (*interest != 0) xml += std::string("<TeamInterestFilter_Key>") + interest + "</TeamInterestFilter_Key>";
    return xml + "</CareerTransferOfferRule>";
  }
  // The rules are written in the order given, which is the order in which their offers are
  // expected. The limit covers the whole window, on top of the amount each rule allows.
  static std::string Window(const char* key, int max, bool check, const std::string& rules) {
    return std::string("  <CareerTransferWindow Key=\"") + key + "\"><MaxTeamOffersNum_Val>" + std::to_string(max) +
           "</MaxTeamOffersNum_Val>" + rules + "<CategoryChangeCheck_Val>" + (check ? "yes" : "no") +
           "</CategoryChangeCheck_Val></CareerTransferWindow>\n";
  }
  // Replaces the whole file, so nothing of the sample's table is left. The stream is a temporary
  // that closes at the end of the statement, which means the text is on disk before the next edit
  // opens a file. The path is relative to the working directory.
  static void Write(const std::string& file, const std::string& body) {
    std::ofstream("Data/DB/" + file, std::ios::trunc) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << body;
  }
};

// A career with its modules registered with a controller as the career's controller registers them:
// the player and both career rosters as participants, the teams, rewards and player-choices modules
// too, the player in TEAM_VORTA (MX1).
struct Career : careerplay::CareerBase {
  // These members can be set up from config because the base class, which holds it, is constructed
  // before them.
  CareerTeamsModule teams;
  CareerRewardsModule rewards;
  DefaultPlayerChoicesModule choices{&config.m_oPlayerChoices};

  // The teams module is bound to its record before Start registers the modules. The callback gives
  // the choices module the game mode, without which a rule that sorts by category finds no teams.
  // completedSeasons selects the season: 0 is the debut, 1 the second one.
  explicit Career(int completedSeasons = 0) {
    teams.Bind(&config.m_oCareerTeamsData);
    Start({&queries, &season, &teams, &rewards, &profileModule, &participants, &results, &choices},
          [this] { choices.SetGameMode(CObjectId("Career")); }, completedSeasons);
  }
};

// ---- interest

TEST_F(CareerTeamsTest, ATeamsInterestIsTheFirstLevelWhoseReputationAndBalanceThePlayerReaches) {
  struct Case {
    const char* team;
    KIV::uint32 reputation;
    int victories, defeats;
    const char* level;  // null: none
  };
  // The reputations come in pairs on both sides of a threshold, such as 1999 and 2000. With
  // TEAM_VORTA at 5000 and one defeat the balance is -1, which fails the minimum of 0 at TIL_HIGH
  // and TIL_MEDIUM, so the search goes on to TIL_LOW, which sets no minimum of its own.
  const Case cases[] = {
      {"TEAM_VORTA", 1999, 0, 0, "TIL_LOW"},     {"TEAM_VORTA", 2000, 0, 0, "TIL_MEDIUM"},
      {"TEAM_VORTA", 4999, 0, 0, "TIL_MEDIUM"},  {"TEAM_VORTA", 5000, 0, 0, "TIL_HIGH"},
      {"TEAM_VORTA", 5000, 0, 1, "TIL_LOW"},     // a balance below zero fails a minimum of 0
      {"TEAM_VORTA", 5000, 3, 3, "TIL_HIGH"},    {"TEAM_ORSK", 3000, 2, 0, "TIL_HIGH"},
      {"TEAM_ORSK", 3000, 3, 2, "TIL_MEDIUM"},   // balance 1, short of 2
      {"TEAM_ORSK", 1500, 0, 5, "TIL_MEDIUM"},   // the default minimum balance (-30)
      {"TEAM_ORSK", 1499, 0, 0, nullptr},        {"TEAM_PELLA", 50000, 9, 0, nullptr},  // no table at all
      {"NO_SUCH_TEAM", 50000, 0, 0, nullptr},
  };
  // Each case starts a career of its own, since victories and defeats add up and would otherwise
  // carry over into the next case.
  for (const Case& c : cases) {
    Career career;
    ASSERT_TRUE(career.StartSeason());
    career.season.SetReputation(c.reputation);
    const CObjectId team(c.team);
    for (int i = 0; i < c.victories; ++i) career.teams.AddVictoryAgainstSpecialOpp(team);
    for (int i = 0; i < c.defeats; ++i) career.teams.AddDefeatAgainstSpecialOpp(team);
    // A team without a career record has nowhere to keep results, so what is added for
    // NO_SUCH_TEAM reads back as 0. TEAM_PELLA does have a record: it counts its 9 victories and
    // is still not interested.
    const bool known = DB::FindCareerTeam(team) != nullptr;
    EXPECT_EQ(career.teams.GetVictoriesAgainstSpecialOpp(team), known ? static_cast<KIV::uint32>(c.victories) : 0u);
    EXPECT_EQ(career.teams.GetSpecialOppBalance(team), known ? c.victories - c.defeats : 0);
    EXPECT_EQ(career.teams.GetTeamInterestLevel(team), c.level != nullptr ? CObjectId(c.level) : CObjectId())
        << c.team << " at " << c.reputation << " with " << c.victories << "-" << c.defeats;
  }
  // Without the season module there is no reputation to judge by.
  CareerTeamsModule alone;
  // TEAM_KESTREL_MX2 asks for a reputation of just 0, so an empty answer here comes from the
  // absent season module and not from a threshold that was missed.
  EXPECT_TRUE(alone.GetTeamInterestLevel(CObjectId("TEAM_KESTREL_MX2")).IsEmpty());
}

// ---- a transfer window's offers

TEST_F(CareerTeamsTest, AWindowsRulesOfferTheInterestedTeamsAndTheirTeamLetsThePlayerGoOnlyWithAnOffer) {
  // The offers are compared in order. For TEAM_KESTREL in TW_RANKED, rule one gives the current
  // team, rule two TEAM_KESTREL_MX2 at TIL_HIGH, and rule three TEAM_VORTA. That makes three, so
  // the window is full before TEAM_ORSK, though it would hire him as well.
  struct Case {
    const char* what;
    const char* team;  // the player's team, set in the running season (from TEAM_VORTA)
    KIV::uint32 reputation;
    const char* window;
    int completedSeasons;
    std::vector<std::string> offers;
    bool fired;
  };
  // At 2500 every team but TEAM_PELLA is interested enough to hire (TEAM_KESTREL_MX2 the most).
  const Case cases[] = {
      {"one MX1 team, the player's own left out", "TEAM_KESTREL", 2500, "TW_MIDSEASON", 0, {"TEAM_VORTA"}, false},
      {"the current team, then the most interested, then by team level within MX1", "TEAM_KESTREL", 2500, "TW_RANKED",
       0, {"TEAM_KESTREL", "TEAM_KESTREL_MX2", "TEAM_VORTA"}, false},
      {"the current team is offered only when it would hire him", "TEAM_PELLA", 2500, "TW_RANKED", 0,
       {"TEAM_KESTREL_MX2", "TEAM_KESTREL", "TEAM_VORTA"}, true},
      {"a team two rules select is offered once and counted once", "TEAM_KESTREL", 2500, "TW_TWICE", 0,
       {"TEAM_VORTA", "TEAM_ORSK"}, false},
      {"no offers in a closed window", "TEAM_KESTREL", 2500, "TW_CLOSED", 0, {}, false},
      {"teams of the player's team level", "TEAM_KESTREL", 2500, "TW_LEVEL", 0, {"TEAM_KESTREL_MX2"}, false},
      {"the career mode's categories in order", "TEAM_KESTREL", 2500, "TW_CATEGORIES", 0,
       {"TEAM_VORTA", "TEAM_ORSK", "TEAM_VORTA_MX2", "TEAM_KESTREL_MX2"}, false},
      {"a team without any interest fires the player", "TEAM_PELLA", 2500, "TW_MIDSEASON", 0, {"TEAM_VORTA"}, true},
      {"a fired player without offers keeps his team", "TEAM_PELLA", 0, "TW_MIDSEASON", 0, {}, false},
      {"the lowest interest fires", "TEAM_KESTREL", 500, "TW_LEVEL", 0, {"TEAM_KESTREL_MX2"}, true},
      {"an unknown window offers nothing and fires nobody", "TEAM_PELLA", 2500, "NO_SUCH_WINDOW", 0, {}, false},
      {"a player without a team", "", 2500, "TW_MIDSEASON", 0, {"TEAM_VORTA"}, true},
      {"the starting team has no career record", "MX2_Riga_Motocross_Team", 2500, "TW_TWICE", 0,
       {"TEAM_VORTA", "TEAM_KESTREL"}, true},
      // TEAM_VORTA_MX2 is a change of category from TEAM_VORTA.
      {"after a change of category the window keeps him in it", "TEAM_VORTA_MX2", 2500, "TW_MIDSEASON", 1,
       {"TEAM_KESTREL_MX2"}, false},
      {"not in the first season", "TEAM_VORTA_MX2", 2500, "TW_MIDSEASON", 0, {"TEAM_VORTA"}, false},
      {"not for a window without the check", "TEAM_VORTA_MX2", 2500, "TW_TWICE", 1, {"TEAM_VORTA", "TEAM_KESTREL"},
       false},
  };
  // The team is set after the season has started, so the career still knows TEAM_VORTA as the one
  // before. In a second season a switch to TEAM_VORTA_MX2 then counts as a change of category, and
  // the window's MX1 filter gives way to MX2.
  for (const Case& c : cases) {
    Career career(c.completedSeasons);
    ASSERT_TRUE(career.StartSeason()) << c.what;
    career.season.SetCurrentTeam(CObjectId(c.team));
    career.season.SetReputation(c.reputation);
    // Confirms that the season took the team even when the id is empty or has no career record.
    // Otherwise those cases would quietly test TEAM_VORTA.
    ASSERT_EQ(career.season.GetCurrentTeamId(), CObjectId(c.team));
    career.teams.GenerateOffers(CObjectId(c.window));
    EXPECT_EQ(Names(career.teams.GetOffers()), c.offers) << c.what;
    // Being fired takes two things: a current team that is not interested enough, and at least one
    // offer. TEAM_PELLA at reputation 0 meets the first but no team would hire him, so the
    // expected value is false.
    EXPECT_EQ(career.teams.IsFiredByCurrentTeam(), c.fired) << c.what;
  }
}

TEST_F(CareerTeamsTest, ANewWindowForgetsThePreviousOffersAndASortByCategoryNeedsTheGameMode) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  career.season.SetCurrentTeam(CObjectId("TEAM_PELLA"));
  career.season.SetReputation(2500);
  career.teams.GenerateOffers(CObjectId("TW_MIDSEASON"));
  // One offer and a firing have to be there first, or the checks after the closed window would
  // hold even if nothing were cleared.
  ASSERT_EQ(career.teams.GetOffers().Count(), 1);
  ASSERT_TRUE(career.teams.IsFiredByCurrentTeam());
  // The limit of 0 leaves no offers, and without an offer the player is not fired, although
  // TEAM_PELLA still has no interest in him.
  career.teams.GenerateOffers(CObjectId("TW_CLOSED"));
  EXPECT_EQ(career.teams.GetOffers().Count(), 0);
  EXPECT_FALSE(career.teams.IsFiredByCurrentTeam());
  // Without the player's choices no category is the game mode's: the rule finds nothing.
  career.controller.RemoveModule(&career.choices);
  // In the previous test this window gives a TEAM_KESTREL player four offers at the same
  // reputation, so the empty list is due to the removed choices module.
  career.teams.GenerateOffers(CObjectId("TW_CATEGORIES"));
  EXPECT_EQ(career.teams.GetOffers().Count(), 0);
  // Without any module: no offers, nobody fired.
  CareerTeamsModule alone;
  alone.GenerateOffers(CObjectId("TW_MIDSEASON"));
  EXPECT_EQ(alone.GetOffers().Count(), 0);
  EXPECT_FALSE(alone.IsFiredByCurrentTeam());
}

// The shuffle draws from the process's generator: the same start gives the same order, and over
// many starts every candidate comes first.
TEST_F(CareerTeamsTest, ARandomRuleShufflesTheCandidatesFromTheProcessGenerator) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  career.season.SetCurrentTeam(CObjectId("TEAM_KESTREL"));
  career.season.SetReputation(2500);
  // The names are in alphabetical order because the offers are sorted before they are compared
  // with them. TEAM_PELLA is absent for lack of interest and TEAM_KESTREL as the player's own
  // team. The window allows 9 offers, so its limit cuts none of the four.
  const std::vector<std::string> all = {"TEAM_KESTREL_MX2", "TEAM_ORSK", "TEAM_VORTA", "TEAM_VORTA_MX2"};
  std::set<std::string> firsts;
  for (unsigned start = 1; start <= 40; ++start) {
    std::srand(start);
    career.teams.GenerateOffers(CObjectId("TW_SHUFFLED"));
    std::vector<std::string> offers = Names(career.teams.GetOffers());
    // The first call has used up numbers from the generator, so it has to be set back to the same
    // start before the second call can give the same order.
    std::srand(start);
    career.teams.GenerateOffers(CObjectId("TW_SHUFFLED"));
    EXPECT_EQ(Names(career.teams.GetOffers()), offers) << start;
    ASSERT_EQ(offers.size(), all.size()) << "the player's own team is never offered by another rule";
    // The first offer is noted before the sort below, which destroys the drawn order.
    firsts.insert(offers.front());
    std::sort(offers.begin(), offers.end());
    EXPECT_EQ(offers, all);
  }
  EXPECT_EQ(firsts.size(), all.size());
  // The generator belongs to the whole process, so this leaves it in a fixed state that does not
  // depend on how many starts the loop tried.
  std::srand(1999);
}

// ---- the special opponent

TEST_F(CareerTeamsTest, TheFirstEventsOpponentIsTheSecondBestRiderOfAnotherTeamOfThePlayersLevel) {
  struct Case {
    const char* team;
    const char* opponent;  // null: none
  };
  const Case cases[] = {
      {"TEAM_VORTA", "PIL_12"},       // the other MX1 factory team: TEAM_ORSK (PIL_11 is its best)
      {"TEAM_KESTREL", "PIL_18"},     // the other MX1 private team: TEAM_PELLA
      {"TEAM_VORTA_MX2", nullptr},    // the only MX2 factory team
      {"", nullptr},                  // no team, no category
      {"MX2_Riga_Motocross_Team", nullptr},
  };
  // The opponent is chosen while the event's record is created, so the team has to be set and the
  // season moved to in progress before AddCurrentEventInfo. Creating the record succeeds even when
  // no opponent can be found.
  for (const Case& c : cases) {
    Career career;
    ASSERT_TRUE(career.StartSeason());
    career.season.SetCurrentTeam(CObjectId(c.team));
    ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
    // The season module asks the teams module when the event starts.
    ASSERT_TRUE(career.season.AddCurrentEventInfo()) << c.team;
    EXPECT_EQ(career.season.GetActualSpecialOpponentId(), c.opponent != nullptr ? CObjectId(c.opponent) : CObjectId())
        << c.team;
  }
  CareerTeamsModule alone;
  EXPECT_TRUE(alone.ChooseSpecialOpponent().IsEmpty());
}

TEST_F(CareerTeamsTest, LaterOpponentsAreDrawnFromTheFourAheadOfThePlayerOrTheFirstFive) {
  // One event is played and completed first, because the choice uses the standings only once an
  // ended event has results. Before that, the rule for the first event would apply. The standings
  // are then overwritten case by case.
  Career career;
  ASSERT_TRUE(career.StartSeason());
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  career.season.CompleteCurrentEventInfo(true);
  career.config.PlayOtherCategories();
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_GE(career.queries.GetLastEndedEventIndexWithResults(), 0);

  // Standings of twelve MX1 riders with the player placed at the case's index.
  const char* riders[] = {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_07",
                          "PIL_08", "PIL_09", "PIL_10", "PIL_11", "PIL_12", "PIL_13"};
  struct Case {
    int playerAt;  // -1: not in the standings
    std::set<std::string> window;
  };
  // Places count from 0. With the player at 10 the four ahead are 6 to 9, which are riders[6] to
  // riders[9], or PIL_08 to PIL_11. At 0 there is no one ahead, so the draw takes the other four
  // of the first five.
  const Case cases[] = {
      {0, {"PIL_01", "PIL_02", "PIL_03", "PIL_04"}},
      {4, {"PIL_01", "PIL_02", "PIL_03", "PIL_04"}},
      {5, {"PIL_02", "PIL_03", "PIL_04", "PIL_05"}},
      {10, {"PIL_08", "PIL_09", "PIL_10", "PIL_11"}},  // places 6 to 9
      {12, {"PIL_10", "PIL_11", "PIL_12", "PIL_13"}},  // last
      {-1, {"PIL_10", "PIL_11", "PIL_12", "PIL_13"}},  // the last four
  };
  for (const Case& c : cases) {
    EventResult& standings = career.Standings(kMX1);
    standings.ResetItems();
    int next = 0;
    // There are 13 places for twelve riders and the player. When the player is left out, the
    // riders run out at place 12 and that pass adds nobody, which leaves twelve entries.
    for (int place = 0; place < 13; ++place) {
      if (place == c.playerAt) {
        ASSERT_TRUE(standings.AddParticipant(Player()));
      } else if (next < 12) {
        ASSERT_TRUE(standings.AddParticipant(Rider(riders[next++])));
      }
    }
    std::set<std::string> drawn;
    // The set has to equal the window exactly, so the draws must reach all four riders and no
    // other. If the four are equally likely, the chance that 200 draws miss one of them is
    // negligible.
    for (int i = 0; i < 200; ++i) {
      // The seed lives in the career's saved record and not in the module. If it did not change,
      // the next choice would repeat this one.
      const KIV::int32 before = career.config.m_oCareerTeamsData.m_iRandomSeed;
      const CObjectId opponent = career.teams.ChooseSpecialOpponent();
      EXPECT_NE(career.config.m_oCareerTeamsData.m_iRandomSeed, before) << "the draw is stored";
      drawn.insert(NameOf(opponent));
    }
    EXPECT_EQ(drawn, c.window) << "player at " << c.playerAt;
  }
  // A draw whose generator step lands on zero moves the seed off the mask.
  career.config.m_oCareerTeamsData.m_iRandomSeed = Ran0Random::kMask;
  career.teams.ChooseSpecialOpponent();
  // Left on the mask, the seed would make each later draw start from the same point. The result is
  // fixed at one below the mask, so the sequence goes on and can still be repeated.
  EXPECT_EQ(career.config.m_oCareerTeamsData.m_iRandomSeed, Ran0Random::kMask - 1);
  // Nobody but the player: no one to draw.
  career.Standings(kMX1).ResetItems();
  // The player is taken out of the candidates, so standings that hold just him give an empty id
  // instead of making him his own opponent.
  career.Standings(kMX1).AddParticipant(Player());
  EXPECT_TRUE(career.teams.ChooseSpecialOpponent().IsEmpty());
}

// ---- the records against the opponents and the previous season

TEST_F(CareerTeamsTest, ASeasonsResultsReachTheOpponentsTeamAndItsEndStoresEachTeamsBestPlace) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  // Completing the event with true passes the duel on to the opponent's team. PIL_12 rides for
  // TEAM_ORSK, so exactly one of that team's two counters becomes 1.
  career.season.CompleteCurrentEventInfo(true);
  const CareerSeasonEventInfo* info = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_oActualSpecialOpponentId, CObjectId("PIL_12"));
  const CObjectId orsk("TEAM_ORSK");
  EXPECT_EQ(career.teams.GetVictoriesAgainstSpecialOpp(orsk), info->IsSpecialOpponentBeaten() ? 1u : 0u);
  EXPECT_EQ(career.teams.GetDefeatsAgainstSpecialOpp(orsk), info->IsSpecialOpponentBeaten() ? 0u : 1u);
  career.config.PlayOtherCategories();
  // Plays the remaining events of the player's category. The other categories are simulated after
  // each one, so their standings are complete as well when the best places are stored.
  while (career.NextPlayerEvent()) {
    ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
    career.season.CompleteCurrentEventInfo(true);
    career.config.PlayOtherCategories();
  }
  ASSERT_TRUE(career.season.IsSeasonEnded());

  // Has to run after the last event and before the count of completed seasons goes up: the places
  // come from the standings of the season that is still current. The module keeps answering
  // kNoPosition in the debut season, so the stored values are read from the record below.
  career.teams.StorePrevSeasonBestPositions();
  EXPECT_EQ(career.teams.GetPrevSeasonBestPilotFinalPos(orsk), CareerTeamsModule::kNoPosition) << "the debut season";
  // Each team's best place is the first standings entry of one of its riders, in each category.
  for (const CObjectId& category : {kMX1, kMX2}) {
    EventResult standings;
    standings.InitForChampionship(32);
    career.season.GetChampionshipResult(category, standings, -1);
    // With more than one entry, a stored place that is simply left at 0 cannot pass for all teams.
    ASSERT_GT(standings.GetUsedCount(), 1);
    // Holds the teams already seen. The standings run from best to worst, so the first rider met
    // of a team gives its best place and the team's later riders are skipped.
    std::set<KIV::uint64> met;
    for (int i = 0; i < standings.GetUsedCount(); ++i) {
      const CObjectId team = GetPilotTeamId(career.participants.GetRiderId(standings.GetItem(i)->GetParticipant()));
      // The career keeps no state of a team without career record (the starting team here).
      if (team.IsEmpty() || career.config.m_oCareerTeamsData.FindTeamState(team) == nullptr) continue;
      if (!met.insert(team.ToUInt64()).second) continue;
      EXPECT_EQ(career.config.m_oCareerTeamsData.GetPrevSeasonBestPilotFinalPos(team), static_cast<KIV::uint32>(i))
          << NameOf(team);
    }
    EXPECT_FALSE(met.empty());
  }

  // The next season answers them; its records against the opponents start again.
  const KIV::uint32 orskBest = career.config.m_oCareerTeamsData.GetPrevSeasonBestPilotFinalPos(orsk);
  EXPECT_LT(orskBest, CareerTeamsModule::kNoPosition);
  career.config.IncrementCompletedSeasonCount();
  ASSERT_TRUE(career.StartSeason());
  EXPECT_EQ(career.teams.GetPrevSeasonBestPilotFinalPos(orsk), orskBest);
  EXPECT_EQ(career.teams.GetPrevSeasonBestPilotFinalPos(CObjectId("NO_SUCH_TEAM")), CareerTeamsModule::kNoPosition);
  // The place survives the change of season but the duel counters do not: they cover one season.
  EXPECT_EQ(career.teams.GetVictoriesAgainstSpecialOpp(orsk) + career.teams.GetDefeatsAgainstSpecialOpp(orsk), 0u);
}

// ---- rewards

TEST(CareerRewardsSpreadTest, ASpreadMovesARewardWithinItsBoundsAndNeverAcrossZero) {
  struct Case {
    const char* what;
    KIV::int32 reward, min, max;
    KIV::int32 lowest, highest;  // of every value reached
  };
  // The spread is added first and the result is then held on its own side of zero. For 30 with -50
  // to -20 the sums run from -20 to 10, and those below zero become 0. A reward of 0 counts as the
  // lower side, so it can fall to -5 but not rise.
  const Case cases[] = {
      {"both ways", 100, -5, 5, 95, 105},
      {"a zero reward only goes down", 0, -5, 5, -5, 0},
      {"a penalty never turns into a reward", -10, 0, 20, -10, 0},
      {"a reward never turns into a penalty", 30, -50, -20, 0, 10},
      {"swapped bounds: always the maximum", 100, 10, 3, 103, 103},
      {"no spread", -400, 0, 0, -400, -400},
  };
  for (const Case& c : cases) {
    KIV::int32 lowest = INT32_MAX, highest = INT32_MIN;
    // Spread takes the seed by reference and changes it, so each pass uses a fresh one. The factor
    // sets the starts apart, and the largest, 2000 * 7919 = 15838000, fits in 32 bits.
    for (KIV::int32 start = 1; start <= 2000; ++start) {
      KIV::int32 seed = start * 7919;
      const KIV::int32 value = CareerRewardsModule::Spread(c.reward, c.min, c.max, seed);
      // Holds for the cases without a range too: a number is drawn even when it cannot alter the
      // reward, so the sequence moves on in the same way.
      EXPECT_NE(seed, start * 7919) << "the seed advances";
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
    // The extremes must be met exactly, which shows that both bounds belong to the range. For 100
    // with -5 to 5, both 95 and 105 have to turn up.
    EXPECT_EQ(lowest, c.lowest) << c.what;
    EXPECT_EQ(highest, c.highest) << c.what;
  }
}

TEST(CareerRewardsSpreadTest, TheReputationStaysWithinTheCareersBounds) {
  struct Case {
    KIV::uint32 reputation;
    KIV::int32 total, min, max;
    KIV::uint32 after;
  };
  // The sum has to be formed in a type wider than 32 bits. As a signed 32-bit number, 4000000000
  // would be negative and end at the lower bound instead of 2147483647. With a minimum of -100, 10
  // - 50 = -40 is within the bounds but still becomes 0, as the reputation is unsigned.
  const Case cases[] = {
      {10, -50, 0, 50000, 0},           {10, -10, 0, 50000, 0},          {10, -9, 0, 50000, 1},
      {49990, 10, 0, 50000, 50000},     {49990, 11, 0, 50000, 50000},    {49990, 9, 0, 50000, 49999},
      {1000, 0, 2000, 50000, 2000},     // the clamp also without a reward
      {10, -50, -100, 50000, 0},        // a negative minimum does not wrap the unsigned reputation
      {4000000000u, 5, 0, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CareerRewardsModule::BoundedReputation(c.reputation, c.total, c.min, c.max), c.after)
        << c.reputation << " + " << c.total;
  }
}

// The rewards of the fixture's tables for a 0-based place (MX1, factory team).
KIV::int32 PositionReward(KIV::int32 w) {
  // A place without an entry takes the reward of the next listed place. Index 3 (place 4) gets the
  // 50 of place 5, and indexes 5 to 13 get the 15 of place 15. From index 14 the reward is w + 1,
  // up to 24 at index 23, and past the table it is 0. Change this together with kBackRewards.
  if (w >= kFirstBackPlace - 1) return w < kFirstBackPlace - 1 + kBackPlaces ? w + 1 : 0;
  return w == 0 ? 500 : w == 1 ? 300 : w <= 4 ? 50 : kFirstBackPlace;
}
// Follows the same rule for gaps: index 1 to 4 share 300 or -800, index 5 to 13 give 15 or -15,
// and index 14 to 23 give w + 1 with the sign of the outcome. Only the front places have amounts
// that differ between success and failure.
KIV::int32 TeamReward(KIV::int32 w, bool achieved) {
  KIV::int32 reward = 0;
  if (w >= kFirstBackPlace - 1) {
    reward = w < kFirstBackPlace - 1 + kBackPlaces ? w + 1 : 0;
  } else if (w >= 5) {
    reward = kFirstBackPlace;
  } else {
    return w == 0 ? (achieved ? 1000 : -500) : (achieved ? 300 : -800);
  }
  return achieved ? reward : -reward;
}
// Indexes 3 to 9 share the 100 of place 10 and indexes 10 to 13 take the 15 of place 15. From
// there the reward is c + 1 until the table ends at index 23.
KIV::int32 ChampionshipReward(KIV::int32 c) {
  if (c >= kFirstBackPlace - 1) return c < kFirstBackPlace - 1 + kBackPlaces ? c + 1 : 0;
  return c == 0 ? 3000 : c == 1 ? 2000 : c == 2 ? 1000 : c <= 9 ? 100 : kFirstBackPlace;
}

TEST_F(CareerTeamsTest, AnEventsRewardsComeFromItsPlacesAndAreAddedToTheReputation) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  career.season.SetReputation(1000);
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  // The listener has to exist before the rewards are computed, since the event is sent during
  // ComputeRewards.
  careerplay::EventCount heard(CareerRewardsModule::kTeamObjectiveAchievedEvent);

  CareerRewardsModule& rewards = career.rewards;
  // CompleteCurrentEventInfo is not called beforehand: the computation itself closes the event's
  // record. It does not touch the reputation, which changes only in ApplyRewards.
  rewards.ComputeRewards();
  // The event's places were booked, the opponent's result not counted.
  const CareerSeasonEventInfo* info = career.season.FindEventInfo(CObjectId("WE_ALDORIA"));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->m_bIsEventEnded);
  EXPECT_EQ(career.teams.GetVictoriesAgainstSpecialOpp(CObjectId("TEAM_ORSK")) +
                career.teams.GetDefeatsAgainstSpecialOpp(CObjectId("TEAM_ORSK")),
            0u);

  // Both positions count from 0, and the lower one is the better. The expected values are worked
  // out from the queries rather than written as constants, because the simulated results decide
  // them.
  const KIV::int32 w = career.queries.GetWeekendPosition(Player(), kMX1, -1);
  ASSERT_GE(w, 0);
  KIV::uint32 wo = 0;
  ASSERT_TRUE(career.queries.FindWeekendPositionOfRider(wo, CObjectId("PIL_12"), kMX1, -1));
  const bool beaten = static_cast<KIV::uint32>(w) < wo;
  const bool achieved = career.queries.GetWeekendPointsAt(kMX1, w, -1) >= career.season.GetTeamPointsObjective();
  EXPECT_EQ(rewards.GetReputationBefore(), 1000u);
  EXPECT_FALSE(rewards.IsChampionshipRewarded()) << "the debut season";
  EXPECT_EQ(rewards.GetChampionshipReward(), 0);
  // Restricts the test to the places whose rewards are all different. Nearer the front several
  // places share one amount, and a place read one off could go unnoticed.
  ASSERT_GE(w, kFirstBackPlace - 1) << "the skipped weekend puts the player at the back";
  EXPECT_EQ(rewards.GetPositionReward(), PositionReward(w)) << "place " << w;
  EXPECT_EQ(rewards.HasBeatenSpecialOpponent(), beaten);
  EXPECT_EQ(rewards.GetSpecialOpponentReward(), beaten ? 400 : -400) << "factory against factory";
  EXPECT_EQ(rewards.IsTeamObjectiveAchieved(), achieved);
  EXPECT_EQ(rewards.GetTeamReward(), TeamReward(w, achieved));
  EXPECT_EQ(heard.count, achieved ? 1 : 0);
  const KIV::int32 total = rewards.GetTotalReward();
  // The championship part is left out of the sum because it was checked to be 0 above.
  EXPECT_EQ(total, rewards.GetPositionReward() + rewards.GetSpecialOpponentReward() + rewards.GetTeamReward());

  rewards.ApplyRewards();
  const KIV::uint32 once = CareerRewardsModule::BoundedReputation(1000, total, 0, 50000);
  EXPECT_EQ(career.season.GetReputation(), once);
  EXPECT_EQ(rewards.GetReputationAfter(), once);
  // Applying does not use up the rewards: a second call adds the same total to the reputation
  // reached by the first. A caller therefore applies them once for each computation.
  rewards.ApplyRewards();
  EXPECT_EQ(career.season.GetReputation(), CareerRewardsModule::BoundedReputation(once, total, 0, 50000))
      << "applied twice, added twice";
}

// Before any session the weekend's result holds nobody: the player stands at the largest place.
TEST_F(CareerTeamsTest, APlayerMissingFromTheWeekendsResultIsRewardedAsLastNotAsWinner) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  career.season.SetReputation(1000);
  ASSERT_TRUE(career.NextPlayerEvent());
  // Creates the event's record without running a session, so there is an event to reward but no
  // result that holds the player.
  ASSERT_TRUE(career.season.AddCurrentEventInfo());
  ASSERT_EQ(career.queries.GetWeekendPosition(Player(), kMX1, -1), -1);
  career.rewards.ComputeRewards();
  // As an index from 0, the number of opponents is the last place of a full field with the player
  // in it. Had the -1 of the query been used as it is, it would lie ahead of index 0, and the
  // player would beat his opponent.
  const KIV::int32 last = DB::GetRaceMaxOpponentsCount();
  EXPECT_EQ(career.rewards.GetPositionReward(), PositionReward(last));
  EXPECT_FALSE(career.rewards.HasBeatenSpecialOpponent());
  EXPECT_FALSE(career.rewards.IsTeamObjectiveAchieved());
  EXPECT_EQ(career.rewards.GetTeamReward(), TeamReward(last, false));
}

TEST_F(CareerTeamsTest, TheChampionshipRewardsEveryoneButTheLeaderAtTheLastEventOfALaterSeason) {
  Career career(1);
  ASSERT_TRUE(career.StartSeason());
  ASSERT_EQ(career.season.GetSeasonId(), CObjectId("CS_SECOND"));
  // The first event: no title reward while events remain.
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  career.rewards.ComputeRewards();
  EXPECT_FALSE(career.queries.IsLastSeasonEvent());
  EXPECT_FALSE(career.rewards.IsChampionshipRewarded());
  // Finishes the weekend for the other categories before the career moves on to the player's next
  // event.
  career.config.PlayOtherCategories();
  // The last event: the player's final place is rewarded.
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  career.rewards.ComputeRewards();
  ASSERT_TRUE(career.queries.IsLastSeasonEvent());
  const KIV::int32 c = career.queries.GetChampionshipPosition(Player(), kMX1, -1);
  // The leader gets no title reward, so the checks below hold only for an index above 0.
  ASSERT_GT(c, 0) << "the skipped weekends do not make the player the leader";
  EXPECT_TRUE(career.rewards.IsChampionshipRewarded());
  EXPECT_EQ(career.rewards.GetChampionshipReward(), ChampionshipReward(c)) << "place " << c;
  // Here all four parts count, unlike in the debut season, where the title reward is missing from
  // the total.
  EXPECT_EQ(career.rewards.GetTotalReward(), career.rewards.GetChampionshipReward() +
                                                 career.rewards.GetPositionReward() +
                                                 career.rewards.GetSpecialOpponentReward() +
                                                 career.rewards.GetTeamReward());
}

TEST_F(CareerTeamsTest, WithoutItsNeighboursTheRewardsModuleRewardsNothing) {
  Career career;
  ASSERT_TRUE(career.StartSeason());
  career.season.SetReputation(1000);
  ASSERT_TRUE(career.NextPlayerEvent());
  ASSERT_NO_FATAL_FAILURE(career.PlayPlayerEvent());
  career.rewards.ComputeRewards();
  // Some reward has to be there first. Otherwise the zeros after the teams module is removed would
  // not show that the old values were cleared.
  ASSERT_NE(career.rewards.GetPositionReward() + career.rewards.GetSpecialOpponentReward(), 0);
  // Without the teams module the computation stops after clearing the last one's values.
  career.controller.RemoveModule(&career.teams);
  career.rewards.ComputeRewards();
  EXPECT_EQ(career.rewards.GetTotalReward(), 0);
  EXPECT_FALSE(career.rewards.HasBeatenSpecialOpponent());
  EXPECT_FALSE(career.rewards.IsTeamObjectiveAchieved());
  // Applying after a computation that stopped early adds a total of 0, so the reputation stays at
  // 1000 and the earlier event is not paid again.
  career.rewards.ApplyRewards();
  EXPECT_EQ(career.season.GetReputation(), 1000u);
  // No season module: nothing is applied.
  CareerRewardsModule alone;
  // Both calls have to return without a season to read from or write to, and the reputation after
  // them stays at its initial 0.
  alone.ComputeRewards();
  alone.ApplyRewards();
  EXPECT_EQ(alone.GetReputationAfter(), 0u);
}

TEST(CareerTeamsClassesTest, EachModuleIsAKindOfItsInterface) {
  // The checks cover the module's own interface as well as the common base, so a class id declared
  // with the wrong parent is noticed here.
  EXPECT_TRUE(CareerTeamsModule::s_ClassID.IsA(ICareerTeamsModule::s_ClassID));
  EXPECT_TRUE(CareerTeamsModule::s_ClassID.IsA(IModule::s_ClassID));
  EXPECT_TRUE(CareerRewardsModule::s_ClassID.IsA(ICareerRewardsModule::s_ClassID));
  EXPECT_EQ(CareerRewardsModule::s_ClassID.GetId(), CObjectId("CareerRewardsModule"));
}

}  // namespace career_teams_tests
