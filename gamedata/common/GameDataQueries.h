#pragma once
// Questions that game modes, menus and the online layer ask of the database and of the player's
// profile: session flags of a weekend, riders by number, the custom rider's look in a vehicle
// configuration, career team interest, medal texts, race-session counting. None keeps state of its
// own beyond the medal texts.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CVehicleCfg;

namespace DB {
class IPilot;
}
namespace TextLib {
class TextEntry;
}

namespace GameData {

// The option set's flag for a session that the set and the sequence both hold; false otherwise.
bool IsGateSelectionRequired(const CObjectId& sequenceId, const CObjectId& optionSetId, const CObjectId& sessionId);
bool IsEndRaceCutSceneRequired(const CObjectId& sequenceId, const CObjectId& optionSetId, const CObjectId& sessionId);

// The first custom rider with the numeric id (registered lists in order), else the database rider;
// null when neither.
DB::IPilot* FindPilotByNumber(KIV::int32 number);
// Every registered custom rider with the key puts its look into the configuration's rider block.
void FillCustomRiderDetails(const CObjectId& riderId, CVehicleCfg& config);

// The first interest level (database order) whose entry in the team's table the reputation and the
// defeated-opponents delta reach; the null id for an unknown team or when none is reached.
CObjectId GetCareerTeamInterestLevel(const CObjectId& careerTeamId, KIV::int32 reputation, KIV::int32 delta);
// The minimum reputation of the team's entry for the hiring level; -1 without team or entry.
KIV::int32 GetTeamHiringReputation(const CObjectId& careerTeamId);
// True for an unknown level.
bool IsAtOrAboveFiringThreshold(const CObjectId& levelId);
// False for an unknown level.
bool IsAtOrBelowHiringThreshold(const CObjectId& levelId);

int GetSimulationLevelIndex(const CObjectId& simulationLevelId);

// The race sessions among the sessions of the sequence that the option set enables.
KIV::uint32 CountEnabledRaceSessions(const CObjectId& sequenceId, const CObjectId& optionSetId);
// The session's position among those race sessions (0 for the first); -1 when it is not one of them.
int GetEnabledRaceSessionIndex(const CObjectId& sequenceId, const CObjectId& optionSetId, const CObjectId& sessionId);

}  // namespace GameData

// "GOLD" for 0, "SILVER" for 1, "BRONZE" for any other index.
const TextLib::TextEntry& GetMedalText(int index);
