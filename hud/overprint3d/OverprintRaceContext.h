#pragma once
// What the race's overprint data source reads of the running race: the first race camera and the
// vehicle it follows, the race's state, the standings order the walk follows and the riders' bodies.
#include "gclib/overprint/OverprintDataSource.h"

class CAbsRace;

class OverprintRaceContext : public OverprintDataSource::IRaceContext {
 public:
  explicit OverprintRaceContext(CAbsRace* race = nullptr) : m_pRace(race) {}
  void SetRace(CAbsRace* race) { m_pRace = race; }
  CAbsRace* GetRace() const { return m_pRace; }

  CZL_BaseVehicle* GetCameraVehicle() override;
  bool GetCameraView(KIV::GVector3& eye, KIV::GVector3& target) override;
  // The race cameras keep no flags for the walk yet: 0 (the walk stops at the ends of the standings).
  unsigned GetCameraFlags() override { return 0; }
  // The camera's look-back view.
  bool IsReverseView() override;
  int GetRaceState() override;
  CZL_BaseVehicle* WalkVehicle(CZL_BaseVehicle* from, bool ahead, unsigned flags) override;
  int GetVehicleCount() override;
  CZL_BaseVehicle* GetVehicle(int index) override;
  CZL_BaseVehicle* GetHumanVehicle() override;
  bool GetVehicleFrame(CZL_BaseVehicle* vehicle, KIV::GVector3& position, KIV::GVector3& forward) override;

 private:
  CAbsRace* m_pRace = nullptr;
};
