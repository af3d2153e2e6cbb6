// The online quick race and sprint season: the season's standing after a race, the grid the host
// orders, and what travels to a joining player.
#include <gtest/gtest.h>

#include "career/stats/ZEPHStats.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLQuickRaceGameModeConf.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "net/BitStream.h"

namespace {

using GameData::OLGameModeConf;
using GameData::OLQuickRaceGameModeConf;
using GameData::OLSprintSeasonGameModeConf;
using GameData::SprintSeasonState;
using oltest::MakePlayer;

class OnlineRaceModeTest : public gdtest::SampleDbTest {};

// One race of a season: the standing before it, the local player's result, and what the update
// must make of them. A Standing is written {division, races, points}, so {1, 1, 25} is division 1
// after one race with 25 points. Divisions count up from 0; with three of them, 2 is the top.
struct SeasonCase {
  const char* name;
  SprintSeasonState::Standing before;
  bool finished;   // not a DNF
  bool timeValid;
  KIV::int32 position;
  int divisionCount;
  // Expected:
  KIV::int32 outcome;
  SprintSeasonState::Standing after;
  KIV::int32 gained;
  bool highlight;
  int climbed, retro, completed;
};

// Divisions of 4 races: promotion at 60 points, relegation below 20.
TEST_F(OnlineRaceModeTest, TheSeasonStandingMovesAfterEachRace) {
  // The promotion row runs 40 + 22 = 62, which reaches 60 after race 2 of 4, so the season stops
  // there and the next division starts at no races and no points. After a fourth race, 20 + 11 =
  // 31 lies between the marks and repeats the division, while 0 + 11 = 11 is below 20 and
  // relegates.
  const SeasonCase cases[] = {
      {"a win goes on mid-season", {1, 0, 0}, true, true, 0, 3, SprintSeasonState::kGoesOn, {1, 1, 25}, 25, true, 0, 0, 0},
      {"an invalid time gains nothing but counts a race", {1, 1, 10}, true, false, 0, 3, SprintSeasonState::kGoesOn, {1, 2, 10}, 0, false, 0, 0, 0},
      {"a DNF gains nothing", {1, 1, 10}, false, true, 3, 3, SprintSeasonState::kGoesOn, {1, 2, 10}, 0, false, 0, 0, 0},
      {"an unlisted place gains the default", {1, 0, 0}, true, true, 15, 3, SprintSeasonState::kGoesOn, {1, 1, 0}, 0, false, 0, 0, 0},
      {"promotion points before the last race promote at once", {0, 1, 40}, true, true, 1, 3, SprintSeasonState::kPromoted, {1, 0, 0}, 22, true, 1, 0, 0},
      {"top division: promotion keeps it and completes the championship", {2, 3, 40}, true, true, 0, 3, SprintSeasonState::kPromoted, {2, 0, 0}, 25, true, 0, 0, 1},
      {"a season ending between the marks starts again", {1, 3, 20}, true, true, 9, 3, SprintSeasonState::kSeasonOver, {1, 0, 0}, 11, false, 0, 0, 0},
      {"below the demotion points at the end relegates", {1, 3, 0}, true, true, 9, 3, SprintSeasonState::kRelegated, {0, 0, 0}, 11, false, 0, 1, 0},
      {"the lowest division keeps a relegated player", {0, 3, 0}, true, true, 9, 3, SprintSeasonState::kRelegated, {0, 0, 0}, 11, false, 0, 0, 0},
  };
  // Filled by hand, so the marks the rows rely on do not depend on the sample database.
  DB::SprintSeasonDivision division;
  division.m_NumRaces = 4;
  division.m_PromotionPoints = 60;
  division.m_DemotionPoints = 20;
  for (const SeasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new configuration and new statistics for each row keep the division counters at 0 or 1.
    OLSprintSeasonGameModeConf conf;
    ZEPHStats::OnlineStats stats;
    // The update works out After from Before and the local race item, so both are set before the
    // call.
    conf.GetSeasonState().Before = c.before;
    GameData::QuickRaceItemResults& race = conf.GetLocalRaceItem();
    race.m_DidNotFinish = !c.finished;
    race.IsTimeValid = c.timeValid;
    race.Position = c.position;
    conf.UpdateSeasonEvolution(stats, division, c.divisionCount);
    const SprintSeasonState& state = conf.GetSeasonState();
    EXPECT_EQ(state.Outcome, c.outcome);
    EXPECT_EQ(state.After, c.after);
    EXPECT_EQ(state.PointsGained, c.gained);
    // A race counts for points only when it was finished and its time is valid; one that fails
    // either test still uses up one of the season's races.
    EXPECT_EQ(state.Counted, c.finished && c.timeValid);
    EXPECT_EQ(state.Highlight, c.highlight);
    // A promotion from the top division raises the completed championships instead of the climbed
    // divisions, and a relegation from the lowest raises nothing, because the division does not
    // change.
    EXPECT_EQ(stats.SSClimbedDivisions, c.climbed);
    EXPECT_EQ(stats.SSRetroDivisions, c.retro);
    EXPECT_EQ(stats.SSCompletedChamps, c.completed);
    // The saved standing is the new one.
    EXPECT_EQ(stats.SS_evo_Division, c.after.Division);
    EXPECT_EQ(stats.SS_evo_Races, c.after.Races);
    EXPECT_EQ(stats.SS_evo_Points, c.after.Points);
  }
}

TEST_F(OnlineRaceModeTest, PodiumsCountInTheirOwnHalvesOfTheMedalWords) {
  DB::SprintSeasonDivision division;
  // Ten races and a mark of 1000 keep all five races within one season; a promotion or a season's
  // end would set the points back to 0 and spoil the sum checked at the end.
  division.m_NumRaces = 10;
  division.m_PromotionPoints = 1000;
  division.m_DemotionPoints = 0;
  OLSprintSeasonGameModeConf conf;
  ZEPHStats::OnlineStats stats;
  // Starts with 3 in the high half and 7 in the low one, so that a count which spilled over or
  // overwrote its neighbour would show. One win makes 4, two second places make 9.
  stats.SS_evo_safevar1 = static_cast<KIV::int32>((3u << 16) | 7u);
  // Fourth place, position 3, is there to show that it adds points but no medal.
  for (KIV::int32 position : {0, 1, 1, 2, 3}) {
    conf.GetLocalRaceItem().IsTimeValid = true;
    conf.GetLocalRaceItem().Position = position;
    conf.UpdateSeasonEvolution(stats, division, 3);
    // Carries the standing on to the next race; without this each update would start again from
    // the same Before and the points would not add up.
    conf.GetSeasonState().Before = conf.GetSeasonState().After;
  }
  EXPECT_EQ(static_cast<KIV::uint32>(stats.SS_evo_safevar1), (4u << 16) | 9u);  // gold high, silver low
  EXPECT_EQ(static_cast<KIV::uint32>(stats.SS_evo_safevar2), 1u << 16);          // bronze high
  EXPECT_EQ(conf.GetSeasonState().After.Points, 25 + 22 + 22 + 20 + 18);
}

TEST_F(OnlineRaceModeTest, TheQuickRaceGridPutsPlayersFirstByKeyAndLeavesOutThoseWhoLeft) {
  OLQuickRaceGameModeConf conf;
  ONLINE::IGameModeConfAccess& access = conf.GetAccess();
  // Added out of key order, so the order of the grid cannot come from the order of joining.
  for (KIV::uint64 key : {KIV::uint64{40}, KIV::uint64{10}, KIV::uint64{30}}) {
    access.AddPlayer(MakePlayer(key, u"P", "PILOT_A", key == 10));
  }
  GameData::ParticipantsList* list = conf.GetParticipantsList();
  // Key 5 is lower than any player's, so its last place on the grid shows that AI riders come
  // after the players whatever their keys.
  GameData::Participant* ai = list->AddParticipant(ParticipantId(KIV::uint64{5}));
  ai->flags = OLGameModeConf::kFlagAI;
  // Outside a weekend a player who leaves is gone; kept but marked, he takes no grid place either.
  list->FindParticipant(ParticipantId(KIV::uint64{30}))->FindAddOn<GameData::OLParticipantInfoAddOn>()->HasLeft = 1;
  access.BuildGrid();
  const KIV::CGrowableArray<ParticipantId>* grid = access.GetParticipantList();
  // Two of the three players and the AI rider; an assertion, because the lines below index the
  // grid.
  ASSERT_EQ(grid->Count(), 3);
  EXPECT_EQ((*grid)[0].GetKey(), 10u);
  EXPECT_EQ((*grid)[1].GetKey(), 40u);
  EXPECT_EQ((*grid)[2].GetKey(), 5u);

  // A newly made record with the same key is enough to remove the player: he is matched by key,
  // not by the record he was added with.
  access.RemovePlayer(MakePlayer(40, u"P", "PILOT_A"));
  EXPECT_EQ(list->FindParticipant(ParticipantId(KIV::uint64{40})), nullptr);
  EXPECT_EQ(conf.GetSessionInfo()->GameModeId, GameDataIds::kOnlineQuickRace);
  EXPECT_FALSE(access.IsQuickRaceRunning());
}

TEST_F(OnlineRaceModeTest, AJoiningPlayerReadsWhoLeftAndAShortStreamChangesNothing) {
  OLQuickRaceGameModeConf host;
  host.GetAccess().AddPlayer(MakePlayer(7, u"Gone", "PILOT_A"));
  host.GetParticipantsList()->FindParticipant(ParticipantId(KIV::uint64{7}))
      ->FindAddOn<GameData::OLParticipantInfoAddOn>()->HasLeft = 1;
  NET::BitStream stream;
  host.GetAccess().WriteState(stream);
  host.GetAccess().WriteQualifyingResults(stream);  // no qualifying: one bit

  OLQuickRaceGameModeConf client;
  // Writing left the position at the end of the stream, so it goes back to the start before the
  // client reads.
  stream.SetPosition(0);
  // The two reads follow the order of the two writes on one stream; the qualifying results begin
  // where the state ends.
  ASSERT_TRUE(client.GetAccess().ReadState(stream));
  EXPECT_TRUE(client.GetAccess().ReadQualifyingResults(stream));
  // The client was never given this player, so he can only have come from the stream.
  EXPECT_NE(client.GetParticipantsList()->FindParticipant(ParticipantId(KIV::uint64{7})), nullptr);

  NET::BitStream empty;
  OLQuickRaceGameModeConf other;
  // An empty stream is refused and leaves the participants list as it was.
  EXPECT_FALSE(other.GetAccess().ReadState(empty));
  EXPECT_EQ(other.GetParticipantsList()->GetUsed(), 0);
}

TEST_F(OnlineRaceModeTest, TheSprintSeasonClearsItsParticipantsAndTheirRiders) {
  OLSprintSeasonGameModeConf conf;
  ONLINE::PlayerDataRef remote = MakePlayer(9, u"R", "CUSTOM_PILOT");
  conf.GetAccess().AddPlayer(remote);
  conf.GetAccess().AddPlayer(MakePlayer(3, u"L", "PILOT_A", true));
  // Remote rider slot 0 belongs to the remote player. Checked before the clear, since otherwise
  // the null owner expected afterwards could be one that was never set.
  ASSERT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(KIV::uint64{9}));
  conf.ClearParticipants();
  EXPECT_EQ(conf.GetParticipantsList()->GetUsed(), 0);
  // Clearing frees the rider slot as well as the list; a slot left behind would still name a
  // player who is gone.
  EXPECT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(CObjectId()));
  EXPECT_EQ(conf.GetSessionInfo()->GameModeId, GameDataIds::kOnlineSeason);
}

}  // namespace
