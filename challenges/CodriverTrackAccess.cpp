/*
 * Answers the co-driver's questions by asking the play component, the play manager or the current
 * race afresh on each call; nothing is cached. A missing link in the chain gives a neutral answer
 * (0, false or null) instead of a failure.
 */
#include "challenges/CodriverTrackAccess.h"

#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "physics/splines/SampledSpline.h"
#include "physics/drivetrain/Engine.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

float CodriverPlayTrackAccess::GetDistanceTravelled() const {
  if (m_pPlay == nullptr) return 0.0f;
  const float toEnd = m_pPlay->GetFollower().GetDistanceToEnd();
  const CZL_SampledSpline* spline = m_pPlay->GetMainSpline();
  // On a closed spline of 3000 m with 2600 m left to the end, the result is 400.
  if (spline != nullptr && spline->Closed) return spline->Length - toEnd;
  // With the start 5000 m before the finish and the finish 200 m before the spline's end, 5200 m
  // left gives 0 at the start and 4700 m left gives 500.
  return m_pPlay->StartPosDistanceFromFinish + m_pPlay->FinishLineDistanceFromEnd - toEnd;
}

bool CodriverPlayTrackAccess::ArePaceNotesMuted() const { return m_pPlay != nullptr && m_pPlay->ArePaceNotesMuted(); }

bool CodriverPlayTrackAccess::IsReversing() const {
  const CZL_PhysicsComponent* physics = m_pPlay != nullptr ? m_pPlay->GetPhysics() : nullptr;
  // Gear -1 is reverse; the chosen gear decides, not the direction of motion.
  return physics != nullptr && physics->GetEngine().m_sData.iGear == -1;
}

float CodriverPlayTrackAccess::GetSpeed() const { return m_pPlay != nullptr ? m_pPlay->GetSpeed() : 0.0f; }

float CodriverPlayTrackAccess::GetMainSplineLength() const {
  const CZL_SampledSpline* spline = m_pPlay != nullptr ? m_pPlay->GetMainSpline() : nullptr;
  return spline != nullptr ? spline->Length : 0.0f;
}

bool CodriverPlayTrackAccess::HasMainSpline() const { return m_pPlay != nullptr && m_pPlay->GetMainSpline() != nullptr; }

bool CodriverPlayTrackAccess::IsMainSplineClosed() const {
  const CZL_SampledSpline* spline = m_pPlay != nullptr ? m_pPlay->GetMainSpline() : nullptr;
  return spline != nullptr && spline->Closed;
}

bool CodriverPlayTrackAccess::IsInIgnoredZone(float distanceToEnd) const {
  const CZL_PlayManager* manager = CZL_PlayManager::GetCurrent();
  return manager != nullptr && manager->IsInIgnorePaceNotesZone(distanceToEnd);
}

bool CodriverPlayTrackAccess::IsLastStageOfRally() const {
  // dynamic_cast of a null pointer is null, so having no race and having a race of another kind
  // both end in false.
  auto* race = dynamic_cast<CRace*>(GetCurrentRace());
  return race != nullptr && race->GetSplitTimes().m_bFlag;
}

int CodriverPlayTrackAccess::GetCurrentSector() const {
  const CZL_SplineInfo* sample = m_pPlay != nullptr ? m_pPlay->GetFollower().GetCurrentSample() : nullptr;
  // Sector 0 is never above a controller's last handled sector, so no standing is worked out from
  // it.
  return sample != nullptr ? sample->CheckpointSector : 0;
}

const SplitTimeTable* CodriverPlayTrackAccess::GetSplitTimes() const {
  auto* race = dynamic_cast<CRace*>(GetCurrentRace());
  return race != nullptr ? &race->GetSplitTimes() : nullptr;
}

bool CodriverPlayTrackAccess::IsOnlineRace() const {
  const CAbsRace* race = GetCurrentRace();
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  return settings != nullptr && settings->IsOnlineRace();
}
