#pragma once
// GraphicModule::RiderInputFiller: every frame, copies what the rider animation needs out of each
// vehicle's physics into the GCLib::RiderBehaviourInput of the vehicle's graphic sub-component
// "Driver": visibility per view, the rider's matrix, the bike's speed, lean, brakes, clutch, gear and
// throttle, the rider's position, weight and tuck, the fall state and fall kind, and the slide angle.
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"

class CAbsRace;
class CGameWorld;
class CZL_BaseVehicle;

namespace GCLib {
class RiderBehaviourInput;
}

namespace GraphicModule {

class RiderInputFiller : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kRiderInputFiller;

  struct Entry {
    CZL_BaseVehicle* vehicle = nullptr;
    GCLib::RiderBehaviourInput* input = nullptr;
    bool lastPhysicsFlag = false;
  };

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  void OnRaceSet(CAbsRace* race) override;
  bool IsReady() const override { return !m_Entries.IsEmpty() && m_pWorld != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float time, float deltaTime) override;

  int GetEntryCount() const { return m_Entries.Count(); }
  const Entry& GetEntry(int index) const { return m_Entries[index]; }
  bool HasStarted() const { return m_bStarted; }
  // The fill of one entry for the vehicle's own view index.
  void Fill(Entry& entry, int viewIndex) const;

 private:
  void Add(CZL_BaseVehicle* vehicle, const void* set);
  void Remove(CZL_BaseVehicle* vehicle);

  KIV::CGrowableArray<Entry> m_Entries;
  CGameWorld* m_pWorld = nullptr;
  CAbsRace* m_pRace = nullptr;
  bool m_bStarted = false;
};

// Registers the filler with the module registry (done at start-up; safe to call again).
void RegisterRiderInputFiller();

}  // namespace GraphicModule
