#pragma once
// GameData::OLGameModeConf: the game data of an online game mode, made by the mode's online macro
// controller when the mode starts. It owns the session's participants list, knows the local
// player's participant and turns the custom riders of remote players into local rider records
// ("REMOTE_CUSTOM_PILOT1" to "REMOTE_CUSTOM_PILOT11") that every rider lookup finds by id.
#include "gamedata/common/PilotLookups.h"
#include "gamedata/online/PlayerData.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class OLPlayerChoice;
class ParticipantsList;
class RaceEvent;

class OLGameModeConf {
 public:
  static constexpr int kRemoteCustomRiders = 11;
  static constexpr int kParticipantSlots = 29;
  // The participant flag values of the online modes.
  static constexpr KIV::uint8 kFlagHuman = 1;
  static constexpr KIV::uint8 kFlagAI = 2;
  static constexpr KIV::uint8 kFlagNotLocal = 8;

  // 29 participant objects, the remote rider records with their keys, the rider array registered
  // with the dynamic riders.
  OLGameModeConf();
  OLGameModeConf(const OLGameModeConf&) = delete;
  OLGameModeConf& operator=(const OLGameModeConf&) = delete;
  // The participants list with its add-ons, then the rider array leaves the registry.
  virtual ~OLGameModeConf();

  virtual const ClassID& GetClassId() const { return s_ClassID; }
  virtual void Activate() = 0;
  virtual void SpareHook() = 0;
  virtual void OnEventFinished(bool aborted) = 0;
  virtual void MarkEventForRewind(KIV::int32 value, bool ignored) = 0;
  virtual void AbortEvent();
  // A player entered the session: his participant (found, its flags cleared, or added) gets the
  // human flag (and the not-local one for a remote player), both add-ons take his record, and his
  // custom rider is bound.
  virtual void AddPlayer(const ONLINE::PlayerDataRef& player);
  virtual void UpdatePlayer(const ONLINE::PlayerDataRef& player);
  // His participant goes, and his remote rider record is released.
  virtual void RemovePlayer(const ONLINE::PlayerDataRef& player);
  virtual OLPlayerChoice* GetPlayerChoice() = 0;
  virtual RaceEvent** GetCurrentRaceEventCell() = 0;
  virtual void EndEvent() {}
  virtual void ReleaseEvent() {}

  // A remote player racing his own custom rider gets a record; a remote player on a database rider
  // frees his. Local players, and players whose BaseValue is 4, change nothing.
  void BindRemoteCustomRider(ONLINE::PlayerData& player);
  // The record already bound to the participant, else the first free one: bound, filled from the
  // player's look and made the player's rider. The null id (nothing changed) when all are taken.
  CObjectId AssignRemoteCustomRider(const ParticipantId& id, ONLINE::PlayerData& player);
  // False when no record is bound to the participant; the record keeps its data.
  bool ReleaseRemoteCustomRider(const ParticipantId& id);

  const ParticipantId& GetLocalParticipantId() const { return m_LocalParticipantId; }
  void SetLocalParticipantId(const ParticipantId& id) { m_LocalParticipantId = id; }
  ParticipantsList* GetParticipantsList() const { return m_pParticipantsList; }
  DynamicPilot* GetRemoteCustomRider(int index);
  const ParticipantId& GetRemoteCustomRiderOwner(int index) const;

  static const ClassID s_ClassID;  // "OLGameModeConf"
  static KIV::Metadata::Class* GetMetadata();

  RaceEvent* m_pCurrentRaceEvent = nullptr;  // borrowed
  // Kept for the online layer; the configurations' own operations do not read them.
  KIV::uint32 m_ReservedWord = 0;
  // The race was closed by its long pre-finish timer; cleared on the way back from the race.
  bool m_bRaceOver = false;
  KIV::int32 m_ReservedIndex = -1;

 private:
  friend void AssignRemoteCustomPilotKeys(OLGameModeConf& configuration);

  ParticipantsList* m_pParticipantsList = nullptr;  // owned
  ParticipantId m_LocalParticipantId;
  PilotArray m_aRemoteCustomRiders;
  KIV::CGrowableArray<DynamicPilot> m_aRemoteCustomRiderRecords;
  KIV::CGrowableArray<ParticipantId> m_aRemoteCustomRiderOwners;
};

// Records 1 to 11 get the keys "REMOTE_CUSTOM_PILOT1" to "REMOTE_CUSTOM_PILOT11"; every record is
// free again.
void AssignRemoteCustomPilotKeys(OLGameModeConf& configuration);

}  // namespace GameData
