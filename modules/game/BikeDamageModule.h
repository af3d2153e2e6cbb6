#pragma once
// BikeDamageModule: the dirt of the bikes kept from one session of the weekend to the next: the
// bikes at the first three places of the race's vehicle table save the levels of their dirty parts
// at a session's end and get them back when the next one starts.
#include <vector>

#include "modules/ModuleInterfaces.h"

class CAbsRace;

class BikeDamageModule : public IBikeDamageModule {
 public:
  static const ClassID s_ClassID;  // "BikeDamageModule", parent "IBikeDamageModule"
  static constexpr int kVehicles = 3;

  // One vehicle's dirt: the levels of each part slot, and its two counters (parts saved, saves).
  struct Snapshot {
    std::vector<float> levels;
    KIV::int32 parts = 0;
    KIV::int32 saves = 0;
  };

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SaveDamage() override;
  void RestoreDamage() override;
  void ClearDamage() override;
  const Snapshot& GetSnapshot(int vehicle) const { return m_Snapshots[vehicle]; }

  // Tests: the race (the current race otherwise).
  void SetRace(CAbsRace* race) { m_pRace = race; }

 private:
  CAbsRace* Race() const;

  Snapshot m_Snapshots[kVehicles];
  CAbsRace* m_pRace = nullptr;
};
