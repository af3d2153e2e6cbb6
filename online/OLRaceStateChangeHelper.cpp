/*
 * Observes one race at a time and, while that race is still the current one, answers its
 * change-of-state note by switching it to kGameState.
 */
#include "online/OLRaceStateChangeHelper.h"

#include "gamelib/AbsRace/AbsRace.h"

const ClassID OLRaceStateChangeHelper::s_ClassID("OLRaceStateChangeHelper", &IGameModeRaceBehaviourModule::s_ClassID);

void OLRaceStateChangeHelper::AttachRace(CAbsRace& race, GameData::EventContainer* /*event*/) {
  // At most one race is observed, and the same race handed over twice is not observed twice.
  DetachRace();
  race.AddObserver(this);
  m_pRace = &race;
}

void OLRaceStateChangeHelper::DetachRace() {
  // A race already gone took this observer out of its list itself.
  if (m_pRace != nullptr && m_pRace == GetCurrentRace()) m_pRace->RemoveObserver(this);
  m_pRace = nullptr;
}

void OLRaceStateChangeHelper::OnNotify(IObject* source, int code, int /*argument*/) {
  if (code != kNoteStateChange || m_pRace == nullptr || source != static_cast<IObject*>(m_pRace)) return;
  if (m_pRace != GetCurrentRace()) return;
  m_pRace->SetRaceState(CObjectId(kGameState));
}
