/*
 * Forwards each end step to the target within the same call, its value unchanged. Nothing is
 * queued, so a step that comes before SetTarget is lost, and the target must be reset before it is
 * destroyed.
 */
#include "modules/online/OnlineRaceEventModule.h"

const ClassID OnlineRaceEventModule::s_ClassID("OnlineRaceEventModule", &IRaceEventModule::s_ClassID);

void OnlineRaceEventModule::OnRaceCompleted(KIV::int32 value) {
  if (m_pTarget != nullptr) m_pTarget->OnRaceCompleted(value);
}

void OnlineRaceEventModule::OnRaceAbandoned(KIV::int32 value) {
  if (m_pTarget != nullptr) m_pTarget->OnRaceAbandoned(value);
}

void OnlineRaceEventModule::OnRaceOver() {
  if (m_pTarget != nullptr) m_pTarget->OnRaceOver();
}

void OnlineRaceEventModule::OnRaceFinished() {
  if (m_pTarget != nullptr) m_pTarget->OnRaceFinished();
}

void OnlineRaceEventModule::UpdateRaceParticipants() {
  if (m_pTarget != nullptr) m_pTarget->SnapshotRaceParticipants();
}
