/*
 * Keeps one process-wide pointer to the participants query: null until set, replaced by a later
 * call, never deleted here.
 */
#include "modules/results/ParticipantsQueryAccess.h"

namespace {
IParticipantsQueryAccess* g_pParticipantsQueryAccess = nullptr;
}  // namespace

void SetParticipantsQueryAccess(IParticipantsQueryAccess* access) { g_pParticipantsQueryAccess = access; }
IParticipantsQueryAccess* GetParticipantsQueryAccess() { return g_pParticipantsQueryAccess; }
