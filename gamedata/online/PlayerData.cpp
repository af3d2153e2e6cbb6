/*
 * Turns a player record into bits for the other peers and back, and copies and allocates such
 * records. WriteBody and ReadBody are mirror images: the stream carries no field names, so both
 * must keep the same order and widths. Database rows travel as numbers or indexes, which the
 * receiver looks up in its own database. ReadBody parses into locals first and stores after the
 * stream has proved complete. The two MakePlayerData functions build records in network memory and
 * hand them out in counted handles.
 */
#include "gamedata/online/PlayerData.h"

#include <new>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "net/BitStream.h"

namespace ONLINE {

namespace {

// Ids that need no database lookup, such as the simulation level, travel as their 64-bit value.
void WriteObjectId(NET::BitStream& stream, const CObjectId& id) { stream.WriteUInt64(id.ToUInt64()); }
CObjectId ReadObjectId(const NET::BitStream& stream) { return CObjectId::FromUInt64(stream.ReadUInt64()); }

// The statistics block (fields 9 to 30 of the body).
struct PlayerStatsFields {
  CObjectId simulationLevel;
  // Held at 32 bits, as the stream returns them, and narrowed when stored in the record.
  KIV::uint32 level, retireRate, endedChamp, endedRaces, raceVictories, champVictories, polePositions, falls,
      secondsPlayed, ssRaces, ssCompletedChamps, ssRaceWins, ssClimbedDivisions, ssRetroDivisions, coveredMeters,
      evoPoints, evoDivision, evoRaces, safeWord3, safeWord2, safeWord1;
};

}  // namespace

PlayerData::~PlayerData() = default;

// The leading bit tells the reader which of the two rider forms follows. Changing a width, or
// moving a line, here without the same change in ReadBody shifts all the fields after it.
void PlayerData::WriteBody(NET::BitStream& stream) const {
  const bool custom = GameData::IsCustomPilotId(PilotId);
  stream.WriteBit(custom);
  if (custom) {
    const DB::Team* team = DB::FindTeam(TeamId);
    // An unknown team goes out as -1, that is 0xFFFFFFFF, which the cast in ReadBody turns back
    // into -1.
    stream.WriteRaw32(static_cast<KIV::uint32>(team != nullptr ? team->m_XLastId : -1));
    stream.WriteUInt64(HelmetIndex);
    stream.WriteUInt8(ColorIndex);
    stream.WriteUIntBits(RaceNumber, 7);
    stream.WriteUIntBits(RidingStyleIndex, 3);
    stream.WriteUIntBits(FontIndex, 3);
    // The nation goes as its place in the nation table, so both peers need the same table order.
    // Seven bits give indexes 0 to 127.
    stream.WriteUIntBits(static_cast<KIV::uint32>(DB::GetNationIndex(NationId)), 7);
  } else {
    const DB::IPilot* pilot = GameData::FindPilot(PilotId);
    stream.WriteRaw32(static_cast<KIV::uint32>(pilot != nullptr ? pilot->GetXLastId() : -1));
  }
  WriteObjectId(stream, SimulationLevelId);
  stream.WriteUIntBits(Level, 7);
  stream.WriteUIntBits(RetireRate, 7);
  // The widths set the largest value that can be sent: 13 bits reach 8191, 14 reach 16383 and 11
  // reach 2047.
  stream.WriteUIntBits(EndedChamp, 13);
  stream.WriteUIntBits(EndedRaces, 13);
  stream.WriteUIntBits(RaceVictories, 13);
  stream.WriteUIntBits(ChampVictories, 13);
  stream.WriteUIntBits(PolePositions, 13);
  stream.WriteUIntBits(Falls, 16);
  // 23 bits reach 8388607 seconds, about 2330 hours of play.
  stream.WriteUIntBits(SecondsPlayed, 23);
  stream.WriteUIntBits(SSRaces, 14);
  stream.WriteUIntBits(SSCompletedChamps, 14);
  stream.WriteUIntBits(SSRaceWins, 14);
  stream.WriteUIntBits(SSClimbedDivisions, 11);
  stream.WriteUIntBits(SSRetroDivisions, 11);
  // 27 bits reach 134217727, here about 134217 km.
  stream.WriteUIntBits(CoveredMeters, 27);
  stream.WriteUIntBits(SS_evo_Points, 27);
  stream.WriteUIntBits(SS_evo_Division, 27);
  stream.WriteUIntBits(SS_evo_Races, 27);
  stream.WriteUIntBits(SSSafeWord3, 27);
  stream.WriteUIntBits(SSSafeWord2, 27);
  stream.WriteUIntBits(SSSafeWord1, 27);
}

void PlayerData::ReadBody(const NET::BitStream& stream) {
  const bool custom = stream.ReadBit();
  KIV::int32 number = 0;
  KIV::uint64 helmet = 0;
  KIV::uint32 color = 0, raceNumber = 0, ridingStyle = 0, font = 0, nation = 0;
  if (custom) {
    number = static_cast<KIV::int32>(stream.ReadUInt32());
    helmet = stream.ReadUInt64();
    color = stream.ReadUInt8();
    raceNumber = stream.ReadUIntBits(7);
    ridingStyle = stream.ReadUIntBits(3);
    font = stream.ReadUIntBits(3);
    nation = stream.ReadUIntBits(7);
  } else {
    number = static_cast<KIV::int32>(stream.ReadUInt32());
  }
  // This block has the same layout for both rider forms, so it is read outside the branch.
  PlayerStatsFields f{};
  f.simulationLevel = ReadObjectId(stream);
  f.level = stream.ReadUIntBits(7);
  f.retireRate = stream.ReadUIntBits(7);
  f.endedChamp = stream.ReadUIntBits(13);
  f.endedRaces = stream.ReadUIntBits(13);
  f.raceVictories = stream.ReadUIntBits(13);
  f.champVictories = stream.ReadUIntBits(13);
  f.polePositions = stream.ReadUIntBits(13);
  f.falls = stream.ReadUIntBits(16);
  f.secondsPlayed = stream.ReadUIntBits(23);
  f.ssRaces = stream.ReadUIntBits(14);
  f.ssCompletedChamps = stream.ReadUIntBits(14);
  f.ssRaceWins = stream.ReadUIntBits(14);
  f.ssClimbedDivisions = stream.ReadUIntBits(11);
  f.ssRetroDivisions = stream.ReadUIntBits(11);
  f.coveredMeters = stream.ReadUIntBits(27);
  f.evoPoints = stream.ReadUIntBits(27);
  f.evoDivision = stream.ReadUIntBits(27);
  f.evoRaces = stream.ReadUIntBits(27);
  f.safeWord3 = stream.ReadUIntBits(27);
  f.safeWord2 = stream.ReadUIntBits(27);
  f.safeWord1 = stream.ReadUIntBits(27);
  // One check covers the reads above. It has to stay ahead of the first store, or a truncated
  // stream would leave a record half old and half new.
  if (stream.HasFailed()) return;

  if (custom) {
    // A custom rider's id is not sent: the bit alone says it, and the fixed custom id is set here.
    PilotId = GameDataIds::kCustomPilot;
    // -1 is what a sender writes for a team it does not know: it names no team here either.
    if (number != -1) {
      if (const DB::Team* team = DB::FindTeamByNumber(static_cast<KIV::uint32>(number))) TeamId = team->m_Key;
    }
    HelmetIndex = helmet;
    ColorIndex = static_cast<KIV::uint8>(color);
    RaceNumber = static_cast<KIV::uint8>(raceNumber);
    RidingStyleIndex = static_cast<KIV::uint8>(ridingStyle);
    FontIndex = static_cast<KIV::uint8>(font);
    // An index without a nation gives null, and the previous nation stays.
    if (const DB::Nation* found = DB::GetNationAt(nation)) NationId = found->m_Key;
  } else if (number != -1) {
    // A database rider brings no look: team, helmet, colour, number, style, font and nation keep
    // their earlier values.
    if (const DB::IPilot* pilot = GameData::FindPilotByNumber(number)) PilotId = pilot->GetId();
  }
  SimulationLevelId = f.simulationLevel;
  // The narrowing casts from here on lose nothing, as 7 bits fit a uint8 and the widest field
  // stored in a uint16 has 16.
  Level = static_cast<KIV::uint8>(f.level);
  RetireRate = static_cast<KIV::uint8>(f.retireRate);
  EndedChamp = static_cast<KIV::uint16>(f.endedChamp);
  EndedRaces = static_cast<KIV::uint16>(f.endedRaces);
  RaceVictories = static_cast<KIV::uint16>(f.raceVictories);
  ChampVictories = static_cast<KIV::uint16>(f.champVictories);
  PolePositions = static_cast<KIV::uint16>(f.polePositions);
  Falls = static_cast<KIV::uint16>(f.falls);
  SecondsPlayed = f.secondsPlayed;
  SSRaces = static_cast<KIV::uint16>(f.ssRaces);
  SSCompletedChamps = static_cast<KIV::uint16>(f.ssCompletedChamps);
  SSRaceWins = static_cast<KIV::uint16>(f.ssRaceWins);
  SSClimbedDivisions = static_cast<KIV::uint16>(f.ssClimbedDivisions);
  SSRetroDivisions = static_cast<KIV::uint16>(f.ssRetroDivisions);
  CoveredMeters = f.coveredMeters;
  SS_evo_Points = f.evoPoints;
  SS_evo_Division = f.evoDivision;
  SS_evo_Races = f.evoRaces;
  SSSafeWord3 = f.safeWord3;
  SSSafeWord2 = f.safeWord2;
  SSSafeWord1 = f.safeWord1;
}

void PlayerData::WriteIdentity(NET::BitStream& stream) const { WriteObjectId(stream, PilotId); }

void PlayerData::ReadIdentity(const NET::BitStream& stream) {
  const CObjectId id = ReadObjectId(stream);
  // The id is stored after the check, so a failed read keeps the old rider.
  if (!stream.HasFailed()) PilotId = id;
}

// Copies member by member into an existing record. A new member has to be added by hand here,
// while the defaulted copy constructor picks it up by itself.
void PlayerData::Assign(const PlayerData& other) {
  if (&other == this) return;
  PilotId = other.PilotId;
  SimulationLevelId = other.SimulationLevelId;
  NationId = other.NationId;
  Level = other.Level;
  RetireRate = other.RetireRate;
  Height = other.Height;
  RaceNumber = other.RaceNumber;
  RidingStyleIndex = other.RidingStyleIndex;
  FontIndex = other.FontIndex;
  ColorIndex = other.ColorIndex;
  TeamId = other.TeamId;
  HelmetIndex = other.HelmetIndex;
  EndedChamp = other.EndedChamp;
  ChampVictories = other.ChampVictories;
  Falls = other.Falls;
  SecondsPlayed = other.SecondsPlayed;
  SSRaces = other.SSRaces;
  SSCompletedChamps = other.SSCompletedChamps;
  SSRaceWins = other.SSRaceWins;
  SSClimbedDivisions = other.SSClimbedDivisions;
  SSRetroDivisions = other.SSRetroDivisions;
  CoveredMeters = other.CoveredMeters;
  SS_evo_Points = other.SS_evo_Points;
  SS_evo_Races = other.SS_evo_Races;
  SS_evo_Division = other.SS_evo_Division;
  SSSafeWord3 = other.SSSafeWord3;
  SSSafeWord2 = other.SSSafeWord2;
  SSSafeWord1 = other.SSSafeWord1;
  // From here on these are the base's members, taken over as they are, the local mark and Extra
  // included.
  Key = other.Key;
  BaseValue = other.BaseValue;
  Name = other.Name;
  IsLocal = other.IsLocal;
  NameOmitted = other.NameOmitted;
  Extra = other.Extra;
}

// The record is built in place in a block from the network allocator, and the handle takes it
// over. Callers must test the handle, as it is empty when the allocation fails.
PlayerDataRef MakePlayerData() {
  void* block = NET::Alloc(sizeof(PlayerData));
  return block != nullptr ? PlayerDataRef(new (block) PlayerData()) : PlayerDataRef(nullptr);
}

PlayerDataRef MakePlayerData(const PlayerData& source) {
  void* block = NET::Alloc(sizeof(PlayerData));
  // Copy construction also takes EndedRaces, RaceVictories and PolePositions, which Assign leaves
  // alone.
  return block != nullptr ? PlayerDataRef(new (block) PlayerData(source)) : PlayerDataRef(nullptr);
}

}  // namespace ONLINE
