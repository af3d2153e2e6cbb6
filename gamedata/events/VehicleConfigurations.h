#pragma once
// Vehicle configurations filled from the database: who rides, for which team, on which bike, with
// the graphic entities and physics properties the database binds to them.
#include "gamelib/race/ParticipantId.h"
#include "genericlib/CObjectId.h"

class CVehicleCfg;

namespace DB {
struct Team;
class IPilot;
}  // namespace DB

namespace GameData {

// Rider, team and vehicle with their graphic entities and physics properties, and the participant;
// nothing for a null configuration.
void FillVehicleConfiguration(CVehicleCfg* config, const ParticipantId& participant, const CObjectId& riderKey,
                              const DB::Team& team, const CObjectId& vehicleKey);

// The rider (custom riders first) and the rider's team, both known, or false.
bool FindPilotAndTeam(const CObjectId& riderKey, DB::IPilot*& pilot, const DB::Team*& team);

}  // namespace GameData
