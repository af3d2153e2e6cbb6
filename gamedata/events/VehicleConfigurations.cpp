/*
 * Copies the keys of a rider, team and bike into a vehicle configuration, next to the graphic
 * entities and physics properties looked up from those same keys; the pilot and team lookup
 * supplies the team record such a fill needs.
 */
#include "gamedata/events/VehicleConfigurations.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "vehicle/VehicleCfg.h"

namespace GameData {

void FillVehicleConfiguration(CVehicleCfg* config, const ParticipantId& participant, const CObjectId& riderKey,
                              const DB::Team& team, const CObjectId& vehicleKey) {
  if (config == nullptr) return;
  config->Pilot = riderKey;
  config->GfxPilot = DB::GetPilotGameEntity(riderKey);
  config->Team = team.m_Key;
  config->GfxTeam = DB::GetTeamGameEntity(team.m_Key);
  config->ParticipantHash = participant;
  config->Vehicle = vehicleKey;
  config->GfxVehicle = DB::GetVehicleGameEntity(vehicleKey);
  config->PhysicsVehicleProperties = DB::GetVehiclePhysicsProperties(vehicleKey);
}

bool FindPilotAndTeam(const CObjectId& riderKey, DB::IPilot*& pilot, const DB::Team*& team) {
  pilot = FindPilot(riderKey);
  // A missing rider leaves the team null too, so the team alone tells whether both were found.
  team = pilot != nullptr ? DB::FindTeam(pilot->GetTeamId()) : nullptr;
  return team != nullptr;
}

}  // namespace GameData
