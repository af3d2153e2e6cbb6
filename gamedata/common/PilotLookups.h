#pragma once
// Riders by id over the database and the dynamic riders the game data holds (the player's custom
// riders, an online session's remote riders), and the team, roster and category questions built on
// that lookup. A registered dynamic rider shadows a database rider of the same id.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace DB {
struct Category;
class IPilot;
struct Vehicle;
struct VehiclesConstructor;
}  // namespace DB

namespace GameData {

class PlayerChoice;

using PilotArray = KIV::CGrowableArray<DB::IPilot*>;

// The registry keeps the arrays, not owning them, in registration order; an owner unregisters its
// array before the array goes away.
void RegisterDynamicPilotArray(PilotArray* array);
// Removes the first entry of the array; nothing when absent.
void UnregisterDynamicPilotArray(PilotArray* array);
int GetDynamicPilotArrayCount();
// The registered array at index, in registration order; null past the end.
PilotArray* GetDynamicPilotArrayAt(int index);

// The first registered dynamic rider of the id, else the database rider; null when none.
DB::IPilot* FindPilot(const CObjectId& pilotId);
// The database rider at a global index (null past the end), or the last registered dynamic rider
// with its id.
DB::IPilot* GetPilotAt(int index);
const CObjectId& GetPilotTeamId(const CObjectId& pilotId);
const CObjectId& GetPilotVehicleId(const CObjectId& pilotId);
const DB::Vehicle* FindPilotVehicle(const CObjectId& pilotId);
const DB::VehiclesConstructor* FindPilotVehicleConstructor(const CObjectId& pilotId);

// Clears out, then the id of every rider of GetPilotAt whose team is the team; nothing without out.
void CollectTeamPilots(const CObjectId& teamId, KIV::CGrowableArray<CObjectId>* out);
const CObjectId& GetTeamVehicleId(const CObjectId& teamId);
const DB::Vehicle* FindTeamVehicle(const CObjectId& teamId);
const DB::VehiclesConstructor* FindTeamVehicleConstructor(const CObjectId& teamId);

// True when a fixed entry of the roster names a rider of the team.
bool IsTeamFixedInRoster(const CObjectId& teamId, const CObjectId& rosterId);
// Clears out, then the team of each entry's rider of the game mode's roster for the category, in
// roster order, each team once.
void CollectRosterTeams(const CObjectId& gameModeId, const CObjectId& categoryId, KIV::CGrowableArray<CObjectId>& out);
void CollectOfficialRosterTeams(const CObjectId& categoryId, KIV::CGrowableArray<CObjectId>& out);
int CountRosterTeams(const CObjectId& gameModeId, const CObjectId& categoryId);
int CountOfficialRosterTeams(const CObjectId& categoryId);
// The first category of the database whose roster in the game mode holds the team; the null id when
// none.
CObjectId FindCategoryOfTeamInGameMode(const CObjectId& gameModeId, const CObjectId& teamId);
CObjectId FindOfficialChampionshipCategoryOfTeam(const CObjectId& teamId);
// The same for "Official_Championship" (the team of each roster rider through FindPilot).
CObjectId FindCategoryOfTeam(const CObjectId& teamId);
// The category records of the three questions above; null when none.
const DB::Category* FindCategoryRecordOfTeam(const CObjectId& teamId);
const DB::Category* FindCategoryRecordOfTeamInGameMode(const CObjectId& gameModeId, const CObjectId& teamId);
const DB::Category* FindOfficialChampionshipCategoryRecordOfTeam(const CObjectId& teamId);
// The entry count of the category's "Official_Championship" roster; 0 without one.
int GetOfficialChampionshipRosterSize(const CObjectId& categoryId);
// Clears out, then the official roster teams of the category that have a career team record.
void CollectCareerTeamsOfCategory(const CObjectId& categoryId, KIV::CGrowableArray<CObjectId>& out);

// Clears out, then the team's riders of the career performance levels, best first (equal values keep
// the database order); the custom rider only withCustom. Nothing without out.
void GetTeamPilotsByPerformance(const CObjectId& teamId, KIV::CGrowableArray<CObjectId>* out, bool withCustom);

// Chooses, among the rosters that may serve the choice's category, one where the player's rider (or,
// for a custom rider, the team) and the given rider can race, and stores it as the choice's RosterId;
// the choice stays as it was when none can. generatorState is a Ran0Random state.
void PickRandomRaceRoster(PlayerChoice& choice, KIV::int32& generatorState, const CObjectId& pilotId);

}  // namespace GameData
