/*
 * Turns a participant's shared player record into what the game asks about him: a vehicle
 * configuration, a rider id and a display name. The information add-on reads no rider from its own
 * record; it asks its owner for a VehicleInfoAddOn, so its answer depends on one being attached to
 * the same participant. Until SetPlayerData supplies a record, the player data add-on gives a null
 * rider and fills nothing.
 */
#include "gamedata/online/OLPlayerAddOns.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/VehicleConfigurations.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/VehicleCfg.h"

namespace ONLINE {

const ClassID OLPlayerDataAddOn::s_ClassID("OLPlayerDataAddOn", &GameData::VehicleInfoAddOn::s_ClassID);

namespace {
// Bit masks tested against the owner's flags: flags of 10 (2 + 8) mean both computer-controlled
// and not local.
constexpr KIV::uint8 kOLFlagAI = 2;
constexpr KIV::uint8 kOLFlagNotLocal = 8;
}  // namespace

const CObjectId& OLPlayerDataAddOn::GetRiderId() const {
  static const CObjectId s_null;
  if (!m_PlayerData) return s_null;
  // The method returns a reference, so the id is copied into a member; the next call or a Reset
  // changes what an earlier caller still refers to.
  PilotIdCache = m_PlayerData->PilotId;
  return PilotIdCache;
}

void OLPlayerDataAddOn::FillVehicleInfo(const ParticipantId& source, CVehicleCfg& config) const {
  const PlayerData* data = m_PlayerData.Get();
  if (data == nullptr) return;
  DB::IPilot* pilot = GameData::FindPilot(data->PilotId);
  if (pilot == nullptr) return;
  const bool custom = GameData::IsCustomPilotId(pilot->GetId());
  const DB::Team* team = DB::FindTeam(custom ? data->TeamId : pilot->GetTeamId());
  // The last early return stands above the first write to config; a new check that can fail
  // belongs up here too.
  if (team == nullptr) return;

  const ParticipantId owner = m_pOwner != nullptr ? m_pOwner->GetId() : GetEmptyParticipant();
  GameData::FillVehicleConfiguration(&config, owner, pilot->GetId(), *team, pilot->GetVehicleId());
  if (custom) config.GfxPilot = DB::GetPilotGameEntity(CObjectId("CUSTOM_PILOT"));
  config.m_OwnerId = source;
  config.m_StatusFlags = GetStatusFlags();
  config.NickName.Assign(data->Name.c_str());
  config.m_PlayerInfo.m_Name.Assign(data->Name.c_str());

  // Without an owner both marks are false, and the configuration describes a local human with
  // player index 0.
  const bool ai = m_pOwner != nullptr && m_pOwner->HasAllFlagBits(kOLFlagAI);
  const bool notLocal = m_pOwner != nullptr && m_pOwner->HasAllFlagBits(kOLFlagNotLocal);
  config.m_PlayerInfo.m_ParticipantKey = data->Key;
  config.m_PlayerInfo.m_bComputerControlled = ai;
  config.m_PlayerInfo.LocalPlayer = !notLocal;
  config.m_PlayerInfo.LocalReplica = data->Extra != 0;
  GameData::FillCustomRiderDetails(data->PilotId, config);
  config.PlayerIndex = ai || notLocal ? -1 : 0;
}

}  // namespace ONLINE

namespace GameData {

const ClassID OLParticipantInfoAddOn::s_ClassID("OLParticipantInfoAddOn", &BaseParticipantInfoAddOn::s_ClassID);

ParticipantInfo OLParticipantInfoAddOn::GetParticipantInfo() const {
  ParticipantInfo info;
  const auto* vehicle = m_pOwner != nullptr ? m_pOwner->FindAddOn<VehicleInfoAddOn>() : nullptr;
  if (vehicle != nullptr) {
    info.m_RiderId = vehicle->GetRiderId();
    info.m_StatusFlags = vehicle->GetStatusFlags();
  }
  return info;
}

void OLParticipantInfoAddOn::SetPlayerData(const ONLINE::PlayerDataRef& data) {
  // The member is tested after the assignment, so an empty reference also clears the name shown.
  m_PlayerData.Assign(data);
  DisplayName.SetLiteral(m_PlayerData ? m_PlayerData->Name.c_str() : u"");
}

ParticipantAddOn* CreateOLPlayerDataAddOn() { return MemNew<ONLINE::OLPlayerDataAddOn>(); }
ParticipantAddOn* CreateOLParticipantInfoAddOn() { return MemNew<OLParticipantInfoAddOn>(); }

bool ParticipantsList::AttachOLPlayerDataAddOns() { return AttachAddOnKind(&CreateOLPlayerDataAddOn); }
bool ParticipantsList::AttachOLParticipantInfoAddOns() { return AttachAddOnKind(&CreateOLParticipantInfoAddOn); }

}  // namespace GameData
