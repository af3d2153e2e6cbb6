#pragma once
// BikeDamageModule: the damage of the bikes kept from one session of the weekend to the next: the
// bikes on the first three places of the race's standings write the state of every part of their
// damage component into a record at a session's end, and the bikes on those places read it back
// (the parc ferme shows the podium's bikes as they came in).
#include <vector>

#include "modules/ModuleInterfaces.h"

class CAbsRace;

class BikeDamageModule : public IBikeDamageModule {
 public:
  static const ClassID s_ClassID;  // "BikeDamageModule", parent "IBikeDamageModule"
  static constexpr int kVehicles = 3;

  // One vehicle's damage: the component's state as it writes it, and two counters (the bytes the
  // state took, the stores since the last clear). A record with no store holds nothing to restore.
  struct DamageRecord {
    std::vector<KIV::uint8> state;
    KIV::int32 bytes = 0;
    KIV::int32 stores = 0;
  };

  const ClassID& GetClassID() const override { return s_ClassID; }
  void StoreDamage() override;
  void RestoreDamage() override;
  void ClearDamage() override;
  const DamageRecord& GetRecord(int vehicle) const { return m_Records[vehicle]; }

  // Tests: the race (the current race otherwise).
  void SetRace(CAbsRace* race) { m_pRace = race; }

 private:
  CAbsRace* Race() const;

  DamageRecord m_Records[kVehicles];
  CAbsRace* m_pRace = nullptr;
};
