#pragma once
// The participant add-ons of an online session: the player data add-on turns a player's record into
// the vehicle configuration of his bike; the participant information add-on gives the participant
// its display name and tells whether its player has left. Both hold the participant's shared player
// record.
#include "gamedata/online/PlayerData.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "genericlib/text/TextEntry.h"

namespace ONLINE {

class OLPlayerDataAddOn : public GameData::VehicleInfoAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Reset() override { PilotIdCache = CObjectId(); }
  // Rider, team (the record's own for a custom rider), bike and graphic entities, the participant,
  // the record's name and key, the human / remote / replica marks and the custom rider's look; a
  // rider or team the database lacks leaves the configuration untouched. Only the local human gets
  // player index 0.
  void FillVehicleInfo(const ParticipantId& source, CVehicleCfg& config) const override;
  // The record's rider (kept in PilotIdCache); the null id without a record.
  const CObjectId& GetRiderId() const override;

  void SetPlayerData(const PlayerDataRef& data) { m_PlayerData.Assign(data); }
  const PlayerDataRef& GetPlayerData() const { return m_PlayerData; }

  static const ClassID s_ClassID;  // "OLPlayerDataAddOn"

  mutable CObjectId PilotIdCache;

 private:
  PlayerDataRef m_PlayerData;
};

}  // namespace ONLINE

namespace GameData {

class OLParticipantInfoAddOn : public BaseParticipantInfoAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  // The add-on keeps its record, name and left mark when its participant is reset.
  void Reset() override {}
  // The owner's vehicle information (rider, status byte); an empty record without one.
  ParticipantInfo GetParticipantInfo() const override;
  const TextLib::TextEntry& GetDisplayName() const { return DisplayName; }

  // Stores the shared record and shows its name, literally.
  void SetPlayerData(const ONLINE::PlayerDataRef& data);
  const ONLINE::PlayerDataRef& GetPlayerData() const { return m_PlayerData; }

  static const ClassID s_ClassID;  // "OLParticipantInfoAddOn"

 private:
  ONLINE::PlayerDataRef m_PlayerData;
  TextLib::TextEntry DisplayName;
};

// The creators the online configurations give their participants lists: a new add-on from the
// engine allocator, null without memory.
ParticipantAddOn* CreateOLPlayerDataAddOn();
ParticipantAddOn* CreateOLParticipantInfoAddOn();

}  // namespace GameData
