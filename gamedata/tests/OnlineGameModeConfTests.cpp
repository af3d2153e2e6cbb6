// The online configuration base: players joining, changing and leaving, and the remote riders'
// records that stand for their custom riders.
#include <gtest/gtest.h>

#include "db/ProfileLookups.h"
#include "db/records/ProfileRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLTrackDominationGameModeConf.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "kiv/meta/Class.h"

namespace {

using GameData::OLGameModeConf;
using GameData::OLParticipantInfoAddOn;
using oltest::MakePlayer;

// Follows players through the online configuration, where adding, updating and removing them keeps
// the participants list and the slots for remote custom riders in step. A remote player arriving
// with "CUSTOM_PILOT" is lent a slot's record: his PilotId is rewritten to that record's id, which
// the general pilot lookup then finds. The tests read the outcome back through slot owners,
// participant flags and add-ons. The records are registered while a configuration exists, and each
// test builds its own.
class OnlineConfTest : public gdtest::SampleDbTest {};

// The looks are given as indices into database tables, nation and team as ids. The record made
// from this data holds ids throughout, so the indices have to be resolved when the player is
// added.
ONLINE::PlayerDataRef RemoteCustom(KIV::uint64 key, const char16_t* name) {
  ONLINE::PlayerDataRef player = MakePlayer(key, name, "CUSTOM_PILOT");
  player->ColorIndex = 1;
  player->HelmetIndex = 0;
  player->FontIndex = 0;
  player->RidingStyleIndex = 1;
  player->RaceNumber = 44;
  player->Height = 175;
  player->NationId = CObjectId("NAT_BRENNLAND");
  player->TeamId = CObjectId("TEAM_KESTREL");
  return player;
}

TEST_F(OnlineConfTest, RemoteCustomRiderGetsARecordFoundByItsId) {
  oltest::TestRaceConf conf;
  ONLINE::PlayerDataRef player = RemoteCustom(100, u"Remy");
  conf.AddPlayer(player);
  // AddPlayer writes the new id back into the caller's player data. Ids count from 1 and slots
  // from 0, so slot 0 holds "REMOTE_CUSTOM_PILOT1".
  EXPECT_EQ(player->PilotId, CObjectId("REMOTE_CUSTOM_PILOT1"));
  // The cast is right only because this id names one of the configuration's own records; the
  // address is compared with slot 0 before anything is read through it.
  auto* rider = static_cast<GameData::DynamicPilot*>(GameData::FindPilot(CObjectId("REMOTE_CUSTOM_PILOT1")));
  ASSERT_EQ(rider, conf.GetRemoteCustomRider(0));
  EXPECT_EQ(rider->Color, DB::GetColorAt(1)->m_Key);
  EXPECT_EQ(rider->HelmetId, DB::GetHelmetAt(0)->m_Key);
  EXPECT_EQ(rider->Font, DB::GetRiderFontAt(0)->m_Key);
  EXPECT_EQ(rider->RidingStyleId, DB::GetRidingStyleAt(1)->m_Key);
  EXPECT_EQ(rider->NationKey, CObjectId("NAT_BRENNLAND"));
  EXPECT_EQ(rider->TeamKey, CObjectId("TEAM_KESTREL"));
  // The player data set here names no vehicle; it follows from the team.
  EXPECT_EQ(rider->GetVehicleId(), GameData::GetTeamVehicleId(CObjectId("TEAM_KESTREL")));
  EXPECT_EQ(rider->RaceNumber, 44);
  EXPECT_EQ(rider->Height, 175);
  EXPECT_EQ(KIV::StrCmp16(rider->NickName, u"Remy"), 0);
  EXPECT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(KIV::uint64{100}));

  GameData::Participant* participant = conf.GetParticipantsList()->FindParticipant(ParticipantId(KIV::uint64{100}));
  ASSERT_NE(participant, nullptr);
  // The comparison is exact, so a stray extra bit would fail as well as a missing one.
  EXPECT_EQ(participant->flags, OLGameModeConf::kFlagHuman | OLGameModeConf::kFlagNotLocal);
  EXPECT_EQ(participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->GetRiderId(), CObjectId("REMOTE_CUSTOM_PILOT1"));

  // Lookups that find nothing give the null id, the rest of the record is filled.
  ONLINE::PlayerDataRef odd = RemoteCustom(101, u"Odd");
  odd->ColorIndex = 200;
  odd->TeamId = CObjectId("NO_SUCH_TEAM");
  conf.AddPlayer(odd);
  GameData::DynamicPilot* second = conf.GetRemoteCustomRider(1);
  EXPECT_EQ(second->Color, CObjectId());
  EXPECT_EQ(second->TeamKey, CObjectId());
  EXPECT_EQ(second->RaceNumber, 44);
}

// The track domination runs no event: its players come and go at once, an abort or an event's end
// changes nothing, and its choice is its own.
TEST_F(OnlineConfTest, TheTrackDominationKeepsOnlyItsPlayersAndItsChoice) {
  GameData::OLTrackDominationGameModeConf conf;
  EXPECT_TRUE(conf.GetClassId().IsA(OLGameModeConf::s_ClassID));
  ASSERT_NE(conf.GetPlayerChoice(), nullptr);
  // Two calls must give the same object; otherwise the track written through one call further down
  // would be lost to the next.
  EXPECT_EQ(conf.GetPlayerChoice(), conf.GetPlayerChoice());
  ASSERT_NE(conf.GetCurrentRaceEventCell(), nullptr);
  // The accessor returns the address of the cell that holds the race event. The cell itself
  // exists, and its content is null because no event runs.
  EXPECT_EQ(*conf.GetCurrentRaceEventCell(), nullptr);
  ONLINE::PlayerDataRef player = RemoteCustom(7, u"Seven");
  conf.AddPlayer(player);
  ASSERT_TRUE(conf.GetParticipantsList()->Contains(ParticipantId(KIV::uint64{7})));
  EXPECT_EQ(player->PilotId, CObjectId("REMOTE_CUSTOM_PILOT1"));
  conf.GetPlayerChoice()->TrackId = CObjectId("TRACK_SAND");
  conf.AbortEvent();
  conf.OnEventFinished(false);
  conf.EndEvent();
  EXPECT_TRUE(conf.GetParticipantsList()->Contains(ParticipantId(KIV::uint64{7})));
  EXPECT_EQ(conf.GetPlayerChoice()->TrackId, CObjectId("TRACK_SAND"));
  conf.RemovePlayer(player);
  EXPECT_FALSE(conf.GetParticipantsList()->Contains(ParticipantId(KIV::uint64{7}))) << "no event keeps him";
  // Leaving the list also frees the rider slot, and a free slot's owner is the participant id made
  // from the null id.
  EXPECT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(CObjectId()));
}

TEST_F(OnlineConfTest, SlotsAreKeptReleasedAndRunOut) {
  oltest::TestRaceConf conf;
  ONLINE::PlayerDataRef first = RemoteCustom(1, u"One");
  ONLINE::PlayerDataRef second = RemoteCustom(2, u"Two");
  conf.AddPlayer(first);
  conf.AddPlayer(second);
  EXPECT_EQ(second->PilotId, CObjectId("REMOTE_CUSTOM_PILOT2"));

  // The first leaves and comes back: his slot was free again.
  conf.RemovePlayer(first);
  EXPECT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(CObjectId()));
  EXPECT_FALSE(conf.GetParticipantsList()->Contains(ParticipantId(KIV::uint64{1})));
  ONLINE::PlayerDataRef back = RemoteCustom(1, u"One");
  conf.AddPlayer(back);
  // Slot 1 is still held by the second player, and slots 0 and 2 onwards are free. He gets slot 0,
  // so the search takes the lowest free slot and does not go on from the last one used.
  EXPECT_EQ(back->PilotId, CObjectId("REMOTE_CUSTOM_PILOT1"));

  // Updating keeps his own slot; switching to a database rider frees it.
  back->PilotId = CObjectId("CUSTOM_PILOT");
  conf.UpdatePlayer(back);
  EXPECT_EQ(back->PilotId, CObjectId("REMOTE_CUSTOM_PILOT1"));
  back->PilotId = CObjectId("PIL_01");
  conf.UpdatePlayer(back);
  EXPECT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(CObjectId()));
  // The change of rider already freed the slot, so releasing again finds nothing and reports
  // false.
  EXPECT_FALSE(conf.ReleaseRemoteCustomRider(ParticipantId(KIV::uint64{1})));

  // Local players and players whose BaseValue is 4 bind nothing.
  ONLINE::PlayerDataRef local = MakePlayer(50, u"Me", "CUSTOM_PILOT", true);
  conf.AddPlayer(local);
  EXPECT_EQ(local->PilotId, CObjectId("CUSTOM_PILOT"));
  ONLINE::PlayerDataRef spectator = RemoteCustom(51, u"Watcher");
  spectator->BaseValue = 4;
  conf.AddPlayer(spectator);
  EXPECT_EQ(spectator->PilotId, CObjectId("CUSTOM_PILOT"));

  // Nine more fill the eleven slots; the twelfth remote custom rider keeps "CUSTOM_PILOT".
  for (KIV::uint64 key = 60; key < 70; ++key) conf.AddPlayer(RemoteCustom(key, u"Many"));
  for (int i = 0; i < OLGameModeConf::kRemoteCustomRiders; ++i) {
    EXPECT_NE(conf.GetRemoteCustomRiderOwner(i), ParticipantId(CObjectId())) << i;
  }
  ONLINE::PlayerDataRef late = RemoteCustom(70, u"Late");
  conf.AddPlayer(late);
  EXPECT_EQ(late->PilotId, CObjectId("CUSTOM_PILOT"));
  // Asking for a slot directly gives the null id when none is free. AddPlayer does not pass that
  // id on, which is why the player above kept his own.
  EXPECT_EQ(conf.AssignRemoteCustomRider(ParticipantId(KIV::uint64{70}), *late.Get()), CObjectId());
}

TEST_F(OnlineConfTest, ReAddingAPlayerKeepsHisParticipantButRebuildsItsFlags) {
  oltest::TestRaceConf conf;
  conf.AddPlayer(MakePlayer(5, u"A", "PIL_01"));
  conf.AddPlayer(MakePlayer(6, u"B", "PIL_02"));
  GameData::ParticipantsList* list = conf.GetParticipantsList();
  GameData::Participant* before = list->GetParticipant(0);
  // The AI flag and the HasLeft mark are set by hand, so that it shows whether adding the player
  // again clears them.
  before->AddFlagBits(OLGameModeConf::kFlagAI);
  before->FindAddOn<OLParticipantInfoAddOn>()->HasLeft = 1;
  // Same key 5, but with a new name and now local: the key alone decides that this is the
  // participant already in the list.
  conf.AddPlayer(MakePlayer(5, u"A again", "PIL_01", true));
  EXPECT_EQ(list->GetUsed(), 2);
  // The object itself is kept, so pointers to this participant stay valid when a player is added
  // again.
  EXPECT_EQ(list->GetParticipant(0), before);
  EXPECT_EQ(before->flags, OLGameModeConf::kFlagHuman) << "the AI flag is lost, a local player is not marked remote";
  auto* info = before->FindAddOn<OLParticipantInfoAddOn>();
  EXPECT_EQ(info->HasLeft, 0);
  EXPECT_EQ(KIV::StrCmp16(info->GetDisplayName().GetText(nullptr), u"A again"), 0);
}

TEST_F(OnlineConfTest, RemoveLeftParticipantsTakesOnlyThoseWhoLeft) {
  oltest::TestRaceConf conf;
  for (KIV::uint64 key = 1; key <= 4; ++key) conf.AddPlayer(MakePlayer(key, u"P", "PIL_01"));
  GameData::ParticipantsList* list = conf.GetParticipantsList();
  // Takes the keys 1, 2 and 4 and leaves 3. The two neighbours at the front matter: a loop that
  // removed index 0 and then moved on to index 1 would step over the entry that had shifted down.
  for (int index : {0, 1, 3}) list->GetParticipant(index)->FindAddOn<OLParticipantInfoAddOn>()->HasLeft = 1;
  conf.RemoveLeftParticipants();
  ASSERT_EQ(list->GetUsed(), 1);
  EXPECT_EQ(list->GetParticipant(0)->GetId(), ParticipantId(KIV::uint64{3}));

  list->GetParticipant(0)->FindAddOn<OLParticipantInfoAddOn>()->HasLeft = 1;
  conf.RemoveLeftParticipants();
  EXPECT_EQ(list->GetUsed(), 0) << "a list whose players all left is emptied";
}

TEST_F(OnlineConfTest, ConstructionRegistersTheRidersAndDestructionLeavesOptionsOffline) {
  // Counts are compared with this starting value, so arrays registered by others do not matter.
  const int before = GameData::GetDynamicPilotArrayCount();
  // Lives outside the inner block because the configuration's destructor writes to it, and the
  // checks after the block read it.
  GameData::Options options;
  options.ResizePlayerOptions(2);
  {
    oltest::TestRaceConf conf;
    // The riders are registered together as one array, so the count rises by one and not by the
    // number of slots.
    EXPECT_EQ(GameData::GetDynamicPilotArrayCount(), before + 1);
    EXPECT_EQ(conf.GetParticipantsList()->GetMax(), OLGameModeConf::kParticipantSlots);
    EXPECT_EQ(conf.GetRemoteCustomRider(10)->GetId(), CObjectId("REMOTE_CUSTOM_PILOT11"));
    EXPECT_NE(GameData::FindPilot(CObjectId("REMOTE_CUSTOM_PILOT11")), nullptr);
    // The keys are given again, and every record freed.
    conf.AddPlayer(RemoteCustom(3, u"C"));
    // Spoils one key by hand to show that the next call sets keys by slot position: slot 2 is
    // "REMOTE_CUSTOM_PILOT3" again.
    conf.GetRemoteCustomRider(2)->Key = CObjectId("SOMETHING_ELSE");
    GameData::AssignRemoteCustomPilotKeys(conf);
    EXPECT_EQ(conf.GetRemoteCustomRider(2)->GetId(), CObjectId("REMOTE_CUSTOM_PILOT3"));
    // Giving the keys again also drops the owners; slot 0 had been taken by player 3 just before.
    EXPECT_EQ(conf.GetRemoteCustomRiderOwner(0), ParticipantId(CObjectId()));
    conf.m_pOptions = &options;
    // Both flags are switched on so that the destructor's switching them off can be seen.
    for (int i = 0; i < 2; ++i) options.GetPlayerOptions(i)->m_bIsOnline = true;
  }
  EXPECT_EQ(GameData::GetDynamicPilotArrayCount(), before);
  // The lookup must not return a record of a configuration that is gone.
  EXPECT_EQ(GameData::FindPilot(CObjectId("REMOTE_CUSTOM_PILOT11")), nullptr);
  EXPECT_FALSE(options.GetPlayerOptions(0)->m_bIsOnline);
  EXPECT_FALSE(options.GetPlayerOptions(1)->m_bIsOnline);

  const KIV::Metadata::Class* meta = OLGameModeConf::GetMetadata();
  EXPECT_STREQ(meta->GetName(), "GameData::OLGameModeConf");
  EXPECT_EQ(meta->GetPropertyCount(), 1);
}

// Needs no database, so it uses a plain test and not the fixture.
TEST(OnlineRaceConfTest, RunningTestsFollowTheAttachedTree) {
  oltest::TestRaceConf conf;
  EXPECT_FALSE(conf.IsWeekendRunning()) << "no tree attached";
  GameData::WeekendContainer weekend;
  GameData::OLUniqueQualifyingContainer qualifying;
  GameData::OnlineQuickRaceContainer race;
  conf.m_pRoot = &weekend;
  // The weekend is in FSM_EVENT while its session is in FSM_MAIN, and together they make both the
  // weekend and the qualifying count as running.
  weekend.CurrentState = FSM_EVENT;
  weekend.EventInProgress = &qualifying;
  qualifying.CurrentState = FSM_MAIN;
  EXPECT_TRUE(conf.IsWeekendRunning());
  EXPECT_TRUE(conf.IsUniqueQualifyingRunning());
  EXPECT_FALSE(conf.IsUniqueQualifyingCompleted());
  EXPECT_FALSE(conf.IsQuickRaceRunning());

  qualifying.CurrentState = FSM_END;
  // A qualifying counts as completed through the weekend's EventEnded link and its own end state,
  // and it still does while the race runs.
  weekend.EventEnded = &qualifying;
  weekend.EventInProgress = &race;
  race.CurrentState = FSM_MAIN;
  EXPECT_FALSE(conf.IsUniqueQualifyingRunning());
  EXPECT_TRUE(conf.IsUniqueQualifyingCompleted());
  EXPECT_TRUE(conf.IsQuickRaceRunning());
  // The sessions are declared after the weekend and destroyed before it, so its links to them are
  // cut first.
  weekend.EventInProgress = nullptr;
  weekend.EventEnded = nullptr;
}

}  // namespace
