/*
 * Filters a weekend's session sequence by an option set and looks up positions in the result. The
 * index lookup rebuilds the filtered list on each call, so it keeps no state and agrees with
 * GetEnabledWeekendSessions.
 */
#include "gamedata/options/WeekendSessionSets.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"

namespace GameData {

namespace {
// Null items are skipped; the order inside the set has no effect.
bool SetListsSession(const DB::OptionWeekendSessionSet& set, const CObjectId& sessionId) {
  for (const DB::OptionWeekendSessionSetItem* item : set.m_Items.m_Entries) {
    if (item != nullptr && item->m_Key == sessionId) return true;
  }
  return false;
}
}  // namespace

void GetEnabledWeekendSessions(KIV::CGrowableArray<CObjectId>& out, const CObjectId& sequenceId,
                               const CObjectId& optionSetId) {
  out.Clear();
  const DB::WeekendSessionsSequence* sequence = DB::FindWeekendSessionsSequence(sequenceId);
  const DB::OptionWeekendSessionSet* set = DB::FindOptionWeekendSessionSet(optionSetId);
  if (sequence == nullptr || set == nullptr) return;
  // The sequence drives the loop: sequence A, B, C with a set listing C, A gives A, C.
  for (const DB::WeekendSessionConf* conf : sequence->m_Sessions.m_Entries) {
    if (conf != nullptr && SetListsSession(*set, conf->m_Key)) out.PushBack(conf->m_Key);
  }
}

int GetEnabledWeekendSessionIndex(const CObjectId& sequenceId, const CObjectId& optionSetId,
                                  const CObjectId& sessionId) {
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledWeekendSessions(enabled, sequenceId, optionSetId);
  const int index = enabled.Find(sessionId);
  // A result of 0 does not prove that the session is enabled; search the list itself to tell.
  return index >= 0 ? index : 0;
}

void GetAvailableRaceSessionSets(KIV::CGrowableArray<CObjectId>* out, const CObjectId& gameModeId) {
  if (out == nullptr) return;
  out->Clear();
  const DB::GameMode* mode = DB::FindGameMode(gameModeId);
  if (mode == nullptr) return;
  for (const CObjectId& set : mode->m_RaceSessionSets) out->PushBack(set);
}

}  // namespace GameData
