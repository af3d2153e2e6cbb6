#pragma once
// Which sessions of a weekend the player plays: a weekend-session set of the database names them, the
// weekend's session sequence orders them; the sessions the set leaves out are simulated.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace GameData {

// Empties out, then appends each entry of the sequence, in sequence order, that the set lists (once
// each, however often the set names it). An unknown sequence or set gives nothing.
void GetEnabledWeekendSessions(KIV::CGrowableArray<CObjectId>& out, const CObjectId& sequenceId,
                               const CObjectId& optionSetId);
// The session's position among the enabled sessions; 0 when it is not enabled (as for the first).
int GetEnabledWeekendSessionIndex(const CObjectId& sequenceId, const CObjectId& optionSetId,
                                  const CObjectId& sessionId);
// Empties out, then the sets the game mode offers, in record order; nothing without out.
void GetAvailableRaceSessionSets(KIV::CGrowableArray<CObjectId>* out, const CObjectId& gameModeId);

}  // namespace GameData
