/*
 * Keeps one online rider per category in a list of pairs, and one nation, inside data owned
 * elsewhere. Reads search the list by key; writes reuse the key's pair or claim a free one,
 * without growing the list. Without data, reads give the null id and writes do nothing.
 */
#include "modules/choices/OnlinePlayerChoicesModule.h"

#include "gamedata/online/OLCustomData.h"
#include "kiv/core/LogContext.h"

const ClassID OnlinePlayerChoicesModule::s_ClassID("OnlinePlayerChoicesModule", &IOnlinePlayerChoices::s_ClassID);

// The result refers to the stored pair, so a later write to that pair changes it.
const CObjectId& OnlinePlayerChoicesModule::GetSelectedPilot(const CObjectId& key) {
  if (m_pData == nullptr) return ModuleNullId();
  for (const GameData::PilotTuple& pair : m_pData->m_OlSelectedPilots.PilotsArray) {
    if (pair.Category == key) return pair.Pilot;
  }
  return ModuleNullId();
}

void OnlinePlayerChoicesModule::SetSelectedPilot(const CObjectId& key, const CObjectId& pilot) {
  if (m_pData == nullptr) return;
  KIV::CGrowableArray<GameData::PilotTuple>& pairs = m_pData->m_OlSelectedPilots.PilotsArray;
  GameData::PilotTuple* target = nullptr;
  // The whole list is searched for the key before a free pair is considered. With the pairs (free,
  // A), a write for A must reach the second; taking the first usable one would store A twice.
  for (GameData::PilotTuple& pair : pairs) {
    if (pair.Category == key) {
      target = &pair;
      break;
    }
  }
  for (int i = 0; target == nullptr && i < pairs.Count(); ++i) {
    if (pairs[i].Category.IsEmpty()) target = &pairs[i];
  }
  if (target == nullptr) {
    static const KIV::LogContext log("/GAME/MODULES/CHOICES");
    log.Warning("the online rider list is full (%d pairs): the rider of a new key is not kept", pairs.Count());
    return;
  }
  // Writing the key as well is what claims a free pair; for a pair found by its key it changes
  // nothing.
  target->Category = key;
  target->Pilot = pilot;
}

const CObjectId& OnlinePlayerChoicesModule::GetSelectedNation() {
  return m_pData != nullptr ? m_pData->OlSelectedNation : ModuleNullId();
}

void OnlinePlayerChoicesModule::SetSelectedNation(const CObjectId& id) {
  if (m_pData != nullptr) m_pData->OlSelectedNation = id;
}
