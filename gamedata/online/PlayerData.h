#pragma once
// ONLINE::PlayerData: how a player of an online session is described to the other peers: the rider
// he races (a database rider or his own custom rider with its look), his simulation and profile
// levels, his retire rate and his online statistics.
//
// The full form's body (after the header of BasePlayerData), all in NET::BitStream order:
//   custom-rider bit;
//   custom:     team number (4 raw bytes, -1 for a team the database lacks), HelmetIndex (8 raw
//               bytes), ColorIndex (8 bits), RaceNumber (7), RidingStyleIndex (3), FontIndex (3),
//               nation index (7);
//   not custom: rider number (4 raw bytes, -1 for a rider nobody has);
//   SimulationLevelId (8 raw bytes), Level (7), RetireRate (7), EndedChamp, EndedRaces,
//   RaceVictories, ChampVictories, PolePositions (13 each), Falls (16), SecondsPlayed (23), SSRaces,
//   SSCompletedChamps, SSRaceWins (14 each), SSClimbedDivisions, SSRetroDivisions (11 each),
//   CoveredMeters, SS_evo_Points, SS_evo_Division, SS_evo_Races, SSSafeWord3, SSSafeWord2,
//   SSSafeWord1 (27 each). Height is never sent.
// The brief form's identity is PilotId as 8 raw bytes.
#include "genericlib/CObjectId.h"
#include "net/ConnectionRef.h"
#include "online/records/BasePlayerData.h"

namespace ONLINE {

class PlayerData : public BasePlayerData {
 public:
  PlayerData() = default;
  // Every member; the copy is marked local and its Extra cleared.
  PlayerData(const PlayerData& other) = default;
  PlayerData& operator=(const PlayerData&) = delete;
  ~PlayerData() override;

  // Takes the other record's rider, look, levels and statistics and its base members, but keeps
  // EndedRaces, RaceVictories and PolePositions.
  virtual void Assign(const PlayerData& other);

  CObjectId PilotId;
  CObjectId SimulationLevelId;
  CObjectId NationId;
  KIV::uint8 Level = 0;
  KIV::uint8 RetireRate = 0;
  KIV::uint8 Height = 0;
  KIV::uint8 RaceNumber = 0;
  KIV::uint8 RidingStyleIndex = 0;
  KIV::uint8 FontIndex = 0;
  KIV::uint8 ColorIndex = 0;
  CObjectId TeamId;
  KIV::uint64 HelmetIndex = 0;
  KIV::uint16 RaceVictories = 0;
  KIV::uint16 ChampVictories = 0;
  KIV::uint32 SecondsPlayed = 0;
  KIV::uint16 PolePositions = 0;
  KIV::uint16 Falls = 0;
  KIV::uint32 CoveredMeters = 0;
  KIV::uint16 SSRaceWins = 0;
  KIV::uint16 SSClimbedDivisions = 0;
  KIV::uint16 SSRetroDivisions = 0;
  KIV::uint16 EndedRaces = 0;
  KIV::uint16 EndedChamp = 0;
  KIV::uint16 SSRaces = 0;
  KIV::uint16 SSCompletedChamps = 0;
  KIV::uint32 SS_evo_Races = 0;
  KIV::uint32 SS_evo_Division = 0;
  KIV::uint32 SS_evo_Points = 0;
  KIV::uint32 SSSafeWord3 = 0;
  KIV::uint32 SSSafeWord2 = 0;
  KIV::uint32 SSSafeWord1 = 0;

 protected:
  void WriteBody(NET::BitStream& stream) const override;
  // All fields are read before any is stored: a stream that runs out changes nothing. A team,
  // rider or nation the database lacks leaves its id as it was.
  void ReadBody(const NET::BitStream& stream) override;
  void WriteIdentity(NET::BitStream& stream) const override;
  void ReadIdentity(const NET::BitStream& stream) override;
};

// The shared player record: one counter for every holder, the last one frees it.
using PlayerDataRef = NET::TConnectionRef<PlayerData>;

// A new empty record in a handle of its own; an empty handle without memory.
PlayerDataRef MakePlayerData();
// A new record made by copy construction from the source.
PlayerDataRef MakePlayerData(const PlayerData& source);

}  // namespace ONLINE
