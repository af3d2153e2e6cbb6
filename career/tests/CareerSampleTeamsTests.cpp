// The shipped career team tables as a player meets them: a new career's starting team and category,
// and the transfer window's decision after a strong and after a poor season.
#include <gtest/gtest.h>

#include "career/CareerConfig.h"
#include "career/CareerPlayerData.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/CareerTeamsModule.h"
#include "career/tests/CareerPlaySupport.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"

namespace career_sample_teams_tests {

using namespace GameData;
using careerplay::kMX1;
using careerplay::kMX2;

class CareerSampleTeamsTest : public careerplay::CareerPlayTest {};

TEST_F(CareerSampleTeamsTest, ANewCareersPlayerRidesForTheStartingTeamInItsCategory) {
  // The options object and the profile are locals that the config points to, so they are declared
  // ahead of it and outlive it.
  GameData::Options options;
  GameData::MyZEProfileData profile;
  GameData::CareerConfig config;
  config.SetOptions(&options);
  config.m_pMyZEProfileData = &profile;
  config.m_oParticipantsList.AddParticipant(careerplay::Player());
  for (const char* roster : {"ROSTER_MX1", "ROSTER_MX2"}) {
    // An unknown roster id gives a null roster, which the loop condition turns into no riders
    // added. The career assertions further down then still run, with a shorter participants list.
    const DB::IRoster* r = DB::FindRoster(CObjectId(roster));
    for (KIV::uint32 i = 0; r != nullptr && i < r->GetCount(); ++i) {
      config.m_oParticipantsList.AddParticipant(ParticipantId::ParticipantIdFromId(r->GetAt(i)->GetId()));
    }
  }
  config.StartCareer(true);
  ASSERT_TRUE(config.PrepareNewSeason());
  config.NewSeasonReset();

  // The expected team comes from the same constant the career uses, so a changed starting team
  // needs no edit here. Looking it up in the database proves that the constant names a team the
  // shipped tables really hold.
  const CObjectId team(CareerPlayerData::kStartingTeam);
  EXPECT_EQ(config.m_oCareerPlayerData.m_oCurrentTeamId, team);
  ASSERT_NE(DB::FindTeam(team), nullptr);
  EXPECT_EQ(config.GetPlayerCategory(), kMX2);
  EXPECT_EQ(config.m_oPlayerChoices.CategoryId, kMX2);
  EventContainer::EventParticipants* mx2 = config.m_oCareerSeason.GetChampionshipParticipants(kMX2);
  ASSERT_NE(mx2, nullptr);
  EXPECT_TRUE(mx2->Contains(careerplay::Player())) << "the player races his category's championship";
  EXPECT_FALSE(config.m_oCareerSeason.GetChampionshipParticipants(kMX1)->Contains(careerplay::Player()));

  // His team keeps him at his starting reputation.
  CareerSeasonInfoModule season;
  // Both modules are bound to parts of the config, so they work on the career prepared above, not
  // on a copy. Locals go in reverse order: the controller first, then the modules it points to,
  // then the config.
  CareerTeamsModule teams;
  CMacroController controller{nullptr};
  season.Bind(&config.m_oCareerPlayerData, &config.m_oCareerSeason);
  teams.Bind(&config.m_oCareerTeamsData);
  controller.AddModule(&season);
  controller.AddModule(&teams);
  const CObjectId level = teams.GetTeamInterestLevel(team);
  EXPECT_FALSE(level.IsEmpty());
  EXPECT_FALSE(GameData::IsAtOrAboveFiringThreshold(level));
}

TEST_F(CareerSampleTeamsTest, AStrongSeasonKeepsTheFactoryRiderAndAPoorOneGetsHimFired) {
  const KIV::uint32 start = static_cast<KIV::uint32>(DB::GetCareerCfgValues()->m_StartingReputation);
  // The title and the first place of every weekend of the season, against nothing earned.
  KIV::uint32 strong = start + static_cast<KIV::uint32>(DB::GetChampionshipPositionReward(kMX1, 0));
  // The number of weekends is not fixed here: the walk ends at the first empty item id. A season
  // of three items adds the first-place reward three times on top of the starting reputation and
  // the title reward.
  const CObjectId seasonId = DB::GetCareerSeasonIdAt(0);
  for (KIV::uint32 i = 0; !DB::GetCareerSeasonItemId(seasonId, i).IsEmpty(); ++i) {
    strong += static_cast<KIV::uint32>(DB::GetWeekendPositionReward(kMX1, 0));
  }
  struct Case {
    const char* what;
    KIV::uint32 reputation;
    bool fired;
  };
  // Only the reputation differs between the cases. The starting value, enough for the starting
  // team in the test above, is too little for the team this career rides for.
  const Case cases[] = {{"a strong season", strong, false}, {"a poor season", start, true}};
  for (const Case& c : cases) {
    // Each case plays in a career of its own, so no offers or reputation carry over from the case
    // before.
    careerplay::Career career;
    ASSERT_TRUE(career.StartSeason());
    CareerTeamsModule teams;
    teams.Bind(&career.config.m_oCareerTeamsData);
    career.controller.AddModule(&teams);
    // The reputation has to be in place before the offers are generated, as the decision for the
    // window is drawn from it.
    career.season.SetReputation(c.reputation);
    teams.GenerateOffers(CObjectId("TW_MIDSEASON"));
    EXPECT_EQ(teams.IsFiredByCurrentTeam(), c.fired) << c.what << " " << c.reputation;
    EXPECT_GT(teams.GetOffers().Count(), 0) << c.what << ": the other teams of his class offer him a ride";
    // The module dies before the career that holds the controller, so it is taken out first. The
    // checks between adding and removing it are EXPECTs, which lets a failing case still reach
    // this line.
    career.controller.RemoveModule(&teams);
  }
}

}  // namespace career_sample_teams_tests
