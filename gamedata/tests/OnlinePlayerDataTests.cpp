// The online player record on the wire, its two add-ons and the list of players who left.
#include <gtest/gtest.h>

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "vehicle/VehicleCfg.h"

namespace {

using GameData::OLGameModeConf;
using GameData::OLParticipantInfoAddOn;
using ONLINE::OLPlayerDataAddOn;
using ONLINE::PlayerData;
using oltest::Hex;
using oltest::MakePlayer;

class OnlinePlayerDataTest : public gdtest::SampleDbTest {
 protected:
  // A custom rider of the profile, so that "CUSTOM_PILOT" is found like any rider.
  void SetUp() override {
    // The base class is set up before the profile is registered and torn down after it is
    // withdrawn, so the registration lies wholly within its lifetime.
    gdtest::SampleDbTest::SetUp();
    m_custom.SetTeamKey(CObjectId("TEAM_VORTA"));
    m_custom.XLastId = 900;
    // The array stores the address of m_custom, and the registration the address of the array.
    // Both are members of the fixture, so they stay valid until TearDown has withdrawn them.
    m_profile.PushBack(&m_custom);
    GameData::RegisterDynamicPilotArray(&m_profile);
  }
  void TearDown() override {
    // Without this the global lookup would keep a pointer to an array that dies with the fixture,
    // and the next test would search it.
    GameData::UnregisterDynamicPilotArray(&m_profile);
    gdtest::SampleDbTest::TearDown();
  }

  // The team differs on purpose from TEAM_VORTA, the custom rider's own team, so a test can tell
  // which of the two was used.
  static void FillCustomLook(PlayerData& data) {
    data.PilotId = CObjectId("CUSTOM_PILOT");
    data.TeamId = CObjectId("TEAM_KESTREL");
    data.NationId = CObjectId("NAT_BRENNLAND");
    data.HelmetIndex = 1;
    data.ColorIndex = 1;
    data.RaceNumber = 99;
    data.RidingStyleIndex = 1;
    data.FontIndex = 0;
  }
  // Several values fill their bits completely: 8191 takes 13, 65535 takes 16, 8388607 takes 23,
  // 16383 takes 14, 2047 takes 11 and 0x7FFFFFF takes 27. A field written one bit too narrow would
  // lose the top bit and show up in ExpectSameStats.
  static void FillStats(PlayerData& data) {
    data.SimulationLevelId = CObjectId("SIM_PRO");
    data.Level = 42;
    data.RetireRate = 100;
    data.EndedChamp = 8191;
    data.EndedRaces = 1234;
    data.RaceVictories = 77;
    data.ChampVictories = 5;
    data.PolePositions = 9;
    data.Falls = 65535;
    data.SecondsPlayed = 8388607;
    data.SSRaces = 16383;
    data.SSCompletedChamps = 3;
    data.SSRaceWins = 12;
    data.SSClimbedDivisions = 2047;
    data.SSRetroDivisions = 1;
    data.CoveredMeters = 123456789;
    data.SS_evo_Points = 1000;
    data.SS_evo_Division = 4;
    data.SS_evo_Races = 60;
    data.SSSafeWord3 = 0x7FFFFFF;
    data.SSSafeWord2 = 0x1234;
    data.SSSafeWord1 = 0x5678;
  }
  // Compares just what FillStats sets. The look is left to the tests, because it travels only with
  // a custom rider.
  static void ExpectSameStats(const PlayerData& a, const PlayerData& b) {
    EXPECT_EQ(a.SimulationLevelId, b.SimulationLevelId);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.RetireRate, b.RetireRate);
    EXPECT_EQ(a.EndedChamp, b.EndedChamp);
    EXPECT_EQ(a.EndedRaces, b.EndedRaces);
    EXPECT_EQ(a.RaceVictories, b.RaceVictories);
    EXPECT_EQ(a.ChampVictories, b.ChampVictories);
    EXPECT_EQ(a.PolePositions, b.PolePositions);
    EXPECT_EQ(a.Falls, b.Falls);
    EXPECT_EQ(a.SecondsPlayed, b.SecondsPlayed);
    EXPECT_EQ(a.SSRaces, b.SSRaces);
    EXPECT_EQ(a.SSCompletedChamps, b.SSCompletedChamps);
    EXPECT_EQ(a.SSRaceWins, b.SSRaceWins);
    EXPECT_EQ(a.SSClimbedDivisions, b.SSClimbedDivisions);
    EXPECT_EQ(a.SSRetroDivisions, b.SSRetroDivisions);
    EXPECT_EQ(a.CoveredMeters, b.CoveredMeters);
    EXPECT_EQ(a.SS_evo_Points, b.SS_evo_Points);
    EXPECT_EQ(a.SS_evo_Division, b.SS_evo_Division);
    EXPECT_EQ(a.SS_evo_Races, b.SS_evo_Races);
    EXPECT_EQ(a.SSSafeWord3, b.SSSafeWord3);
    EXPECT_EQ(a.SSSafeWord2, b.SSSafeWord2);
    EXPECT_EQ(a.SSSafeWord1, b.SSSafeWord1);
  }

  GameData::DynamicPilot m_custom;
  GameData::PilotArray m_profile;
};

// The brief form adds up to 32 + 64 + 1 + 64 = 161 bits without a name; "Ann" adds an 8-bit length
// and three 16-bit units, 56 bits, giving 217. The full form takes 92 bits more for a custom rider
// than for one named by number, and an unknown rider is sent in the shorter form.
TEST_F(OnlinePlayerDataTest, FormsHaveTheirSizes) {
  struct Case {
    const char* pilot;
    const char16_t* name;
    bool omitted;
    bool brief;
    KIV::uint32 bits;
  } cases[] = {
      {"CUSTOM_PILOT", u"Rider", false, false, 657},
      {"PIL_01", u"Rider", false, false, 565},
      {"NO_SUCH_RIDER", u"Rider", false, false, 565},
      {"CUSTOM_PILOT", u"Rider", true, true, 161},
      {"PIL_01", u"Ann", false, true, 217},
  };
  for (const Case& c : cases) {
    PlayerData data;
    data.PilotId = CObjectId(c.pilot);
    data.Name.Assign(c.name);
    data.NameOmitted = c.omitted;
    NET::BitStream stream;
    if (c.brief) {
      data.SerializeBrief(stream);
    } else {
      data.Serialize(stream);
    }
    // The length is counted in bits, not bytes, so a single flag too many is noticed.
    EXPECT_EQ(stream.GetLength(), c.bits) << c.pilot << (c.brief ? " brief" : " full");
  }
}

TEST_F(OnlinePlayerDataTest, BriefFormIsLaidOutBitForBit) {
  PlayerData data;
  data.Key = 0x0102030405060708ull;
  data.PilotId = CObjectId("CUSTOM_PILOT");
  data.NameOmitted = true;
  data.Name.Assign(u"Kept");
  NET::BitStream stream;
  data.SerializeBrief(stream);
  // After four zero bytes comes the key, lowest byte first. The omission flag is the top bit of CF
  // and pushes the rider's id one bit along, so the id ends in the top bit of the last byte: 161
  // bits in 21 bytes.
  EXPECT_EQ(Hex(stream), "00 00 00 00 08 07 06 05 04 03 02 01 CF D3 58 72 44 D9 35 AC 80");

  PlayerData read;
  read.Name.Assign(u"Before");
  // Writing leaves the position at the end of the stream, so it must go back to 0 before reading.
  stream.SetPosition(0);
  read.DeserializeBrief(stream);
  ASSERT_FALSE(stream.HasFailed());
  EXPECT_EQ(read.Key, data.Key);
  EXPECT_EQ(read.PilotId, data.PilotId);
  EXPECT_TRUE(read.NameOmitted);
  EXPECT_TRUE(read.Name == u"Before") << "no name travels";

  // The second round leaves NameOmitted alone, so the name is written and must replace the
  // reader's empty one.
  PlayerData named;
  named.Name.Assign(u"Ann");
  named.PilotId = CObjectId("PIL_02");
  NET::BitStream second;
  named.SerializeBrief(second);
  PlayerData back;
  second.SetPosition(0);
  back.DeserializeBrief(second);
  EXPECT_TRUE(back.Name == u"Ann");
  EXPECT_EQ(back.PilotId, CObjectId("PIL_02"));
}

TEST_F(OnlinePlayerDataTest, BriefNameLongerThanTheFieldIsRefused) {
  // Header, then a name of 40 units: more than the 31 the field holds.
  NET::BitStream stream;
  // The record is written by hand in the order of the brief form: 32 bits, key, omission flag,
  // length, units, rider. All 40 units are really there, so the failure comes from the length and
  // not from a stream that ends early.
  stream.WriteRaw32(0);
  stream.WriteUInt64(5);
  stream.WriteBit(false);
  stream.WriteUInt8(40);
  for (int i = 0; i < 40; ++i) stream.WriteRaw16(u'x');
  stream.WriteUInt64(CObjectId("PIL_01").ToUInt64());
  PlayerData read;
  read.Name.Assign(u"Old");
  stream.SetPosition(0);
  read.DeserializeBrief(stream);
  // A refused name fails the stream, and the reader keeps its old name and rider.
  EXPECT_TRUE(stream.HasFailed());
  EXPECT_TRUE(read.Name == u"Old");
  EXPECT_NE(read.PilotId, CObjectId("PIL_01"));

  // 31 units fit exactly.
  NET::BitStream fits;
  fits.WriteRaw32(0);
  fits.WriteUInt64(5);
  fits.WriteBit(false);
  fits.WriteUInt8(31);
  for (int i = 0; i < 31; ++i) fits.WriteRaw16(u'y');
  fits.WriteUInt64(CObjectId("PIL_01").ToUInt64());
  fits.SetPosition(0);
  // The same reader is used again, so the 31 units must also replace the name "Old" that the
  // refusal left behind.
  read.DeserializeBrief(fits);
  EXPECT_FALSE(fits.HasFailed());
  EXPECT_EQ(read.Name.Length(), 31);
}

// Team and nation travel as numbers and are turned back into ids on reading, so both sides need
// the same database. The reader starts empty, which means every value checked below came through
// the stream.
TEST_F(OnlinePlayerDataTest, FullFormCarriesTheCustomLookThroughDatabaseNumbers) {
  PlayerData sent;
  sent.Key = 77;
  sent.BaseValue = 3;
  FillCustomLook(sent);
  FillStats(sent);
  NET::BitStream stream;
  sent.Serialize(stream);

  PlayerData read;
  stream.SetPosition(0);
  read.Deserialize(stream);
  ASSERT_FALSE(stream.HasFailed());
  EXPECT_EQ(read.Key, 77u);
  EXPECT_EQ(read.BaseValue, 3u);
  EXPECT_EQ(read.PilotId, CObjectId("CUSTOM_PILOT"));
  EXPECT_EQ(read.TeamId, CObjectId("TEAM_KESTREL")) << "by the team's number";
  EXPECT_EQ(read.NationId, CObjectId("NAT_BRENNLAND")) << "by the nation's index";
  EXPECT_EQ(read.HelmetIndex, 1u);
  EXPECT_EQ(read.ColorIndex, 1);
  EXPECT_EQ(read.RaceNumber, 99);
  EXPECT_EQ(read.RidingStyleIndex, 1);
  ExpectSameStats(read, sent);

  // The team's number is its numeric column, not a hash.
  stream.SetPosition(98);
  // Bit 98 follows 32 bits, the 64-bit key and two flags. For a custom rider the team's number
  // stands there; for a database rider the next test finds the rider's number in the same place.
  EXPECT_EQ(stream.ReadUInt32(), 2u);
}

TEST_F(OnlinePlayerDataTest, FullFormNamesDatabaseRidersByNumber) {
  PlayerData sent;
  sent.PilotId = CObjectId("PIL_01");
  FillStats(sent);
  NET::BitStream stream;
  sent.Serialize(stream);
  stream.SetPosition(98);
  // 101 is the number the database gives PIL_01; on reading it is looked up to get the id back.
  EXPECT_EQ(stream.ReadUInt32(), 101u);
  stream.SetPosition(0);
  PlayerData read;
  stream.SetPosition(0);
  read.Deserialize(stream);
  EXPECT_EQ(read.PilotId, CObjectId("PIL_01"));
  ExpectSameStats(read, sent);

  // A rider nobody has goes out as -1 and leaves the reader's rider as it was.
  PlayerData unknown;
  unknown.PilotId = CObjectId("NO_SUCH_RIDER");
  NET::BitStream second;
  unknown.Serialize(second);
  second.SetPosition(98);
  EXPECT_EQ(second.ReadUInt32(), 0xFFFFFFFFu);
  second.SetPosition(0);
  PlayerData kept;
  // The reader begins with another rider, so an id that was wrongly overwritten or cleared would
  // be seen. An unknown number is no stream failure: the rest of the record is still read.
  kept.PilotId = CObjectId("PIL_03");
  second.SetPosition(0);
  kept.Deserialize(second);
  EXPECT_FALSE(second.HasFailed());
  EXPECT_EQ(kept.PilotId, CObjectId("PIL_03"));

  // The profile's custom riders come first by number.
  PlayerData byProfile;
  byProfile.PilotId = CObjectId("CUSTOM_PILOT");
  NET::BitStream third;
  // Serialize sends CUSTOM_PILOT with his look and not by number, so a form naming him by number
  // has to be written by hand. 900 is the number the fixture gave the profile's rider.
  third.WriteRaw32(0);
  third.WriteUInt64(1);
  third.WriteBit(false);
  third.WriteBit(false);
  third.WriteRaw32(900);
  // So far 130 bits are written. The form measures 565 bits in FormsHaveTheirSizes, which leaves
  // 435, and 480 zero bits are enough for them.
  for (int i = 0; i < 60; ++i) third.WriteUInt8(0);
  PlayerData found;
  third.SetPosition(0);
  found.Deserialize(third);
  EXPECT_FALSE(third.HasFailed());
  EXPECT_EQ(found.PilotId, CObjectId("CUSTOM_PILOT"));
}

// The team's number sits near the front and is still in the shortened buffer, yet the reader's
// team stays empty. A record is taken over only once it has been read to its end, so a failed read
// leaves no half-filled data.
TEST_F(OnlinePlayerDataTest, TruncatedFullFormChangesNothing) {
  PlayerData sent;
  FillCustomLook(sent);
  FillStats(sent);
  NET::BitStream stream;
  sent.Serialize(stream);
  const NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength() - 2);
  PlayerData read;
  cut.SetPosition(0);
  read.Deserialize(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_EQ(read.TeamId, CObjectId());
  EXPECT_EQ(read.Level, 0);
  EXPECT_EQ(read.SSSafeWord1, 0u);
}

// Assign and the copy constructor follow different rules. Assign leaves EndedRaces, RaceVictories
// and PolePositions at the target's 1, 2 and 3 and takes Extra and IsLocal from the source; the
// copy takes EndedRaces as well, but sets Extra to 0 and IsLocal to true.
TEST_F(OnlinePlayerDataTest, AssignKeepsThreeCountersAndCopyMarksLocal) {
  PlayerData source;
  FillCustomLook(source);
  FillStats(source);
  source.Key = 9;
  source.Name.Assign(u"Source");
  source.Extra = 1;
  source.IsLocal = false;
  source.Height = 180;
  PlayerData target;
  target.EndedRaces = 1;
  target.RaceVictories = 2;
  target.PolePositions = 3;
  target.Assign(source);
  EXPECT_EQ(target.EndedRaces, 1);
  EXPECT_EQ(target.RaceVictories, 2);
  EXPECT_EQ(target.PolePositions, 3);
  EXPECT_EQ(target.Falls, source.Falls);
  EXPECT_EQ(target.Height, 180);
  EXPECT_EQ(target.TeamId, source.TeamId);
  EXPECT_EQ(target.Key, 9u);
  EXPECT_TRUE(target.Name == u"Source");
  EXPECT_EQ(target.Extra, 1);
  EXPECT_FALSE(target.IsLocal);

  const PlayerData copy(source);
  EXPECT_TRUE(copy.IsLocal);
  EXPECT_EQ(copy.Extra, 0);
  EXPECT_EQ(copy.EndedRaces, source.EndedRaces);
  EXPECT_TRUE(copy.Name == u"Source");
}

// Inherits the registered custom rider, so the fill can be tested with a profile rider as well as
// with database riders.
class OnlineVehicleFillTest : public OnlinePlayerDataTest {
 protected:
  // A participant of a list with the online add-ons, holding the record, with the flags.
  void Fill(const ONLINE::PlayerDataRef& player, KIV::uint8 flags, CVehicleCfg& config) {
    GameData::ParticipantsList list(2);
    // The add-ons are attached before the participant is added, so that he has them when they are
    // looked up.
    list.AttachOLPlayerDataAddOns();
    list.AttachOLParticipantInfoAddOns();
    GameData::Participant* participant = list.AddParticipant(ParticipantId(player->Key));
    participant->AddFlagBits(flags);
    auto* addOn = participant->FindAddOn<OLPlayerDataAddOn>();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->GetRiderId(), CObjectId()) << "no record yet";
    addOn->SetPlayerData(player);
    EXPECT_EQ(addOn->GetRiderId(), player->PilotId);
    // The list dies with this method and its add-ons with it. The callers look at the
    // configuration afterwards, so it has to stand without them.
    addOn->FillVehicleInfo(ParticipantId(CObjectId("SOURCE")), config);
  }
};

// The custom rider belongs to TEAM_VORTA but the record says TEAM_KESTREL, and the record must win
// for both the id and the team's game entity. The id passed in as "SOURCE" becomes the owner,
// while the participant's key comes from the record.
TEST_F(OnlineVehicleFillTest, CustomRiderRacesForTheRecordsTeam) {
  ONLINE::PlayerDataRef player = MakePlayer(0x55, u"Ann", "CUSTOM_PILOT");
  player->TeamId = CObjectId("TEAM_KESTREL");
  player->Extra = 1;
  CVehicleCfg config;
  Fill(player, OLGameModeConf::kFlagHuman | OLGameModeConf::kFlagNotLocal, config);
  EXPECT_EQ(config.Pilot, CObjectId("CUSTOM_PILOT"));
  EXPECT_EQ(config.Team, CObjectId("TEAM_KESTREL")) << "not the rider's own team";
  EXPECT_EQ(config.GfxPilot, DB::GetPilotGameEntity(CObjectId("CUSTOM_PILOT")));
  EXPECT_EQ(config.GfxTeam, DB::GetTeamGameEntity(CObjectId("TEAM_KESTREL")));
  EXPECT_EQ(config.ParticipantHash, ParticipantId(KIV::uint64{0x55}));
  EXPECT_EQ(config.m_OwnerId, ParticipantId(CObjectId("SOURCE")));
  EXPECT_TRUE(config.NickName == u"Ann");
  EXPECT_TRUE(config.m_PlayerInfo.m_Name == u"Ann");
  EXPECT_EQ(config.m_PlayerInfo.m_ParticipantKey, 0x55u);
  EXPECT_FALSE(config.m_PlayerInfo.LocalPlayer) << "a remote rider";
  EXPECT_TRUE(config.m_PlayerInfo.LocalReplica);
  EXPECT_FALSE(config.m_PlayerInfo.m_bComputerControlled);
  EXPECT_EQ(config.PlayerIndex, -1);
  EXPECT_TRUE(config.m_CustomRider.m_bCustom) << "the profile's custom rider's look";
}

// The last case separates two fields that look alike: an AI rider without the not-local flag
// counts as LocalPlayer but still gets index -1. Index 0 takes a human who is local as well.
TEST_F(OnlineVehicleFillTest, OnlyTheLocalHumanGetsPlayerIndexZero) {
  struct Case {
    KIV::uint8 flags;
    KIV::int32 index;
    bool localPlayer;
    bool ai;
  } cases[] = {
      {OLGameModeConf::kFlagHuman, 0, true, false},
      {OLGameModeConf::kFlagHuman | OLGameModeConf::kFlagNotLocal, -1, false, false},
      {OLGameModeConf::kFlagAI, -1, true, true},
  };
  for (const Case& c : cases) {
    ONLINE::PlayerDataRef player = MakePlayer(0x66, u"Bo", "PIL_01");
    CVehicleCfg config;
    Fill(player, c.flags, config);
    EXPECT_EQ(config.Team, CObjectId("TEAM_VORTA")) << "the database rider's own team";
    // The flags are an 8-bit type, which a stream would print as a character; the conversion makes
    // a failure show the number.
    EXPECT_EQ(config.PlayerIndex, c.index) << int(c.flags);
    EXPECT_EQ(config.m_PlayerInfo.LocalPlayer, c.localPlayer) << int(c.flags);
    EXPECT_EQ(config.m_PlayerInfo.m_bComputerControlled, c.ai) << int(c.flags);
  }

  // A team the database lacks leaves the configuration untouched.
  ONLINE::PlayerDataRef teamless = MakePlayer(0x67, u"Cy", "CUSTOM_PILOT");
  teamless->TeamId = CObjectId("NO_SUCH_TEAM");
  CVehicleCfg untouched;
  Fill(teamless, OLGameModeConf::kFlagHuman, untouched);
  // A local human would have received index 0, so -1 together with the empty rider shows that the
  // fill stopped before writing anything.
  EXPECT_EQ(untouched.Pilot, CObjectId());
  EXPECT_EQ(untouched.PlayerIndex, -1);
}

// The record is counted by reference. Three holders are expected inside the block: the local
// variable and the two add-ons of the participant.
TEST_F(OnlinePlayerDataTest, SharedRecordLivesWhileAnyAddOnHoldsIt) {
  ONLINE::PlayerDataRef player = MakePlayer(1, u"Dee", "PIL_01");
  {
    GameData::ParticipantsList list(1);
    list.AttachOLPlayerDataAddOns();
    list.AttachOLParticipantInfoAddOns();
    GameData::Participant* participant = list.AddParticipant(ParticipantId(KIV::uint64{1}));
    participant->FindAddOn<OLPlayerDataAddOn>()->SetPlayerData(player);
    auto* info = participant->FindAddOn<OLParticipantInfoAddOn>();
    info->SetPlayerData(player);
    EXPECT_EQ(player.UseCount(), 3);
    const char16_t* shown = info->GetDisplayName().GetText(nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(KIV::StrCmp16(shown, u"Dee"), 0);
    EXPECT_EQ(info->GetParticipantInfo().m_RiderId, CObjectId("PIL_01"));
  }
  // Leaving the block destroys the list, and with it both add-ons must give up their references.
  EXPECT_EQ(player.UseCount(), 1) << "the list's add-ons let go";
}

class OnlineLeftPlayersTest : public OnlinePlayerDataTest {};

// The host has three players and marks 11 and 12 as left. The peer knows only player 10, himself,
// and after reading must hold three participants, the two who left being flagged as remote humans.
TEST_F(OnlineLeftPlayersTest, HostsListGivesThePeerTheSameLeftPlayersNamed) {
  oltest::TestRaceConf host;
  host.AddPlayer(MakePlayer(10, u"Stays", "PIL_01"));
  host.AddPlayer(MakePlayer(11, u"Gone", "PIL_02"));
  host.AddPlayer(MakePlayer(12, u"Away", "CUSTOM_PILOT"));
  GameData::ParticipantsList* list = host.GetParticipantsList();
  for (KIV::uint64 key : {KIV::uint64{11}, KIV::uint64{12}}) {
    // Leaving is recorded in the info add-on; the participant himself stays in the host's list.
    list->FindParticipant(ParticipantId(key))->FindAddOn<OLParticipantInfoAddOn>()->HasLeft = 1;
  }
  NET::BitStream stream;
  host.WriteParticipants(stream);

  oltest::TestRaceConf peer;
  peer.AddPlayer(MakePlayer(10, u"Stays", "PIL_01", true));
  stream.SetPosition(0);
  ASSERT_TRUE(peer.ReadPlayerDataList(stream));
  GameData::ParticipantsList* received = peer.GetParticipantsList();
  ASSERT_EQ(received->GetUsed(), 3);
  const char16_t* names[] = {u"Gone", u"Away"};
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the peer's own player, so the received ones start at 1 and keep the order in
    // which the host added them.
    GameData::Participant* participant = received->GetParticipant(i + 1);
    EXPECT_EQ(participant->GetId(), ParticipantId(KIV::uint64(11 + i)));
    EXPECT_TRUE(participant->HasAllFlagBits(OLGameModeConf::kFlagHuman | OLGameModeConf::kFlagNotLocal));
    auto* info = participant->FindAddOn<OLParticipantInfoAddOn>();
    EXPECT_EQ(info->HasLeft, 1);
    EXPECT_EQ(KIV::StrCmp16(info->GetDisplayName().GetText(nullptr), names[i]), 0);
    auto* data = participant->FindAddOn<OLPlayerDataAddOn>();
    EXPECT_EQ(data->GetPlayerData().Get(), info->GetPlayerData().Get()) << "one record, two owners";
    // Two references mean that just the two add-ons hold the record and reading has kept none for
    // itself.
    EXPECT_EQ(data->GetPlayerData().UseCount(), 2);
  }
  // Player 12 joined the host as CUSTOM_PILOT, an id that at the peer stands for the peer's own
  // profile rider. The name that arrives is the one the host gave him as a remote rider.
  EXPECT_EQ(received->GetParticipant(2)->FindAddOn<OLPlayerDataAddOn>()->GetRiderId(),
            CObjectId("REMOTE_CUSTOM_PILOT1"))
      << "the host's record had its remote rider";
}

TEST_F(OnlineLeftPlayersTest, RepeatedKeyMakesOneParticipantAndOversizedCountFails) {
  NET::BitStream stream;
  // The list begins with a 16-bit count, followed by that many records in the brief form.
  stream.WriteRaw16(3);
  for (KIV::uint64 key : {KIV::uint64{20}, KIV::uint64{21}, KIV::uint64{20}}) {
    PlayerData record;
    record.Key = key;
    record.NameOmitted = true;
    record.PilotId = CObjectId("PIL_01");
    record.SerializeBrief(stream);
  }
  oltest::TestRaceConf peer;
  stream.SetPosition(0);
  EXPECT_TRUE(peer.ReadPlayerDataList(stream));
  // Three records with the keys 20, 21 and 20 make two participants. A repeated key is accepted
  // and is no reason to fail the read.
  EXPECT_EQ(peer.GetParticipantsList()->GetUsed(), 2);

  // 200 records announced, room for one: refused before any is made.
  NET::BitStream oversized;
  // The count claims 200 records but only one follows, so the read has to fail on the count and
  // must not keep that one record.
  oversized.WriteRaw16(200);
  PlayerData record;
  record.Key = 30;
  record.NameOmitted = true;
  record.SerializeBrief(oversized);
  oltest::TestRaceConf other;
  oversized.SetPosition(0);
  EXPECT_FALSE(other.ReadPlayerDataList(oversized));
  EXPECT_EQ(other.GetParticipantsList()->GetUsed(), 0);

  // A record keyed like the empty participant makes none: it could never be taken back.
  NET::BitStream emptyKey;
  emptyKey.WriteRaw16(1);
  PlayerData nobody;
  nobody.Key = GetEmptyParticipant().GetKey();
  nobody.NameOmitted = true;
  nobody.SerializeBrief(emptyKey);
  emptyKey.SetPosition(0);
  // Unlike the oversized count this is no failure: the record is read and passed over. AddPlayer
  // applies the same rule to a player added directly.
  EXPECT_TRUE(other.ReadPlayerDataList(emptyKey));
  EXPECT_EQ(other.GetParticipantsList()->GetUsed(), 0);
  other.AddPlayer(MakePlayer(GetEmptyParticipant().GetKey(), u"Nobody", "PIL_01"));
  EXPECT_EQ(other.GetParticipantsList()->GetUsed(), 0);

  NET::BitStream empty;
  empty.WriteRaw16(0);
  empty.SetPosition(0);
  // A count of zero is valid and simply adds nobody.
  EXPECT_TRUE(other.ReadPlayerDataList(empty));
}

// The answer has one entry for each requested id, in the order of the ids: 1 for the AI rider, 0
// for human 40, and 0 for 41, who is not in the list but still appears with his key.
TEST_F(OnlineLeftPlayersTest, FlagListReportsAiRidersAndFalseForAbsentOnes) {
  oltest::TestRaceConf conf;
  conf.AddPlayer(MakePlayer(40, u"Human", "PIL_01"));
  GameData::Participant* ai = conf.GetParticipantsList()->AddParticipant(ParticipantId(CObjectId("PIL_02")));
  ai->AddFlagBits(OLGameModeConf::kFlagAI);
  KIV::CGrowableArray<ParticipantId> ids;
  ids.PushBack(ParticipantId(CObjectId("PIL_02")));
  ids.PushBack(ParticipantId(KIV::uint64{40}));
  ids.PushBack(ParticipantId(KIV::uint64{41}));
  KIV::CGrowableArray<GameData::ParticipantFlagEntry> flags;
  // An entry is put in beforehand to show that the array is emptied first; otherwise the count
  // below would be 4.
  flags.PushBack({});
  conf.CollectParticipantFlags(ids, flags);
  ASSERT_EQ(flags.Count(), 3);
  EXPECT_EQ(flags[0].m_Key, CObjectId("PIL_02").ToUInt64());
  EXPECT_EQ(flags[0].m_Flag, 1);
  EXPECT_EQ(flags[1].m_Flag, 0);
  EXPECT_EQ(flags[2].m_Key, 41u);
  EXPECT_EQ(flags[2].m_Flag, 0);
}

}  // namespace
