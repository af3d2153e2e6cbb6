#pragma once
// The pace notes' view of the race through the vehicle's play component and the current race.
#include "challenges/CodriverPacenotesController.h"
#include "challenges/CodriverStandingAccess.h"

class CZL_PlayComponent;

class CodriverPlayTrackAccess : public ICodriverTrackAccess, public ICodriverStandingAccess {
 public:
  explicit CodriverPlayTrackAccess(const CZL_PlayComponent* play) : m_pPlay(play) {}

  // Closed spline: its length less the vehicle's distance to the end; a stage: the start's distance
  // from the finish plus the finish line's distance from the end, less the vehicle's distance to the end.
  float GetDistanceTravelled() const override;
  bool ArePaceNotesMuted() const override;
  bool IsReversing() const override;
  float GetSpeed() const override;
  float GetMainSplineLength() const override;
  bool HasMainSpline() const override;
  bool IsMainSplineClosed() const override;
  bool IsInIgnoredZone(float distanceToEnd) const override;
  bool IsLastStageOfRally() const override;
  int GetCurrentSector() const override;
  const SplitTimeTable* GetSplitTimes() const override;
  bool IsOnlineRace() const override;

 private:
  const CZL_PlayComponent* m_pPlay;
};
