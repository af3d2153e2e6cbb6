#pragma once
// The race's list of vehicle camera targets: the managers walk from one rider's target to the next
// (in race order once the race runs) and fall back on the first human rider's.
#include "cameralib/BaseTarget.h"

class CAbsRace;
class CZL_BaseVehicle;

class CZL_HvrTargetList : public cameralib::CZL_BaseTargetList {
 public:
  CZL_HvrTargetList();
  ~CZL_HvrTargetList() override;

  void SetRace(CAbsRace* race) { m_pRace = race; }
  CAbsRace* GetRace() const { return m_pRace; }

  // The race's participant count (0 without a race).
  int GetCount() const override;
  // Participant index's target while its vehicle is visible, else null.
  cameralib::CZL_BaseTarget* GetTarget(int index) const override;
  // The next (previous) visible participant's target: in race order while the race clock runs,
  // by index before the start, wrapping at both ends; the default target when none is visible.
  cameralib::CZL_BaseTarget* GetNextTarget(const cameralib::CZL_BaseTarget* target) const override;
  cameralib::CZL_BaseTarget* GetPreviousTarget(const cameralib::CZL_BaseTarget* target) const override;
  // The first human participant's target; null without one.
  cameralib::CZL_BaseTarget* GetDefaultTarget() const override;

  // "Rewind": 1 while the race's camera holder rewinds.
  float GetRewind() const;

 private:
  class RewindVar;
  cameralib::CZL_BaseTarget* Step(const cameralib::CZL_BaseTarget* target, int direction) const;
  CZL_BaseVehicle* VehicleOf(int participant) const;

  CAbsRace* m_pRace = nullptr;  // not owned
  RewindVar* m_pRewind = nullptr;
};
