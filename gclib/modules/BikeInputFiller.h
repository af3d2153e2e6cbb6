#pragma once
// GraphicModule::BikeInputFiller: every frame, copies what the bike's graphic behaviours need out of
// each vehicle's physics into the GCLib::BehaviourInputVehicle of the vehicle's graphic sub-component
// "Vehicle": visibility per view, the body matrix (the rigid body's rotation rows, the position less
// the rotated centre of mass; a remote vehicle's external matrix), speed and steering, and one record
// per wheel that the vehicle component's wheel list holds. A bike with a "Cockpit" sub-component (the
// rider's hands) gets its GCLib::CockpitBehaviourInput filled too: the engine's gear and speed, the
// throttle, front brake and clutch, a shift request at each gear change, speed and steering.
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"

class CAbsRace;
class CGameWorld;
class CZL_BaseVehicle;

namespace GCLib {
class BehaviourInputVehicle;
class CockpitBehaviourInput;
class GraphicComponentInterface;
}  // namespace GCLib

namespace GraphicModule {

class BikeInputFiller : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kBikeInputFiller;

  struct Entry {
    CZL_BaseVehicle* vehicle = nullptr;
    GCLib::GraphicComponentInterface* subComponent = nullptr;
    GCLib::BehaviourInputVehicle* input = nullptr;
    bool lastPhysicsFlag = false;
    KIV::int32 viewIndex = 0;
    GCLib::CockpitBehaviourInput* cockpit = nullptr;  // none without a "Cockpit" sub-component
    KIV::int32 lastGear = kNoGear;
  };
  static constexpr KIV::int32 kNoGear = -0x7FFFFFFF;

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  void OnRaceSet(CAbsRace* race) override;
  // Entries and a world.
  bool IsReady() const override { return !m_Entries.IsEmpty() && m_pWorld != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float time, float deltaTime) override;

  int GetEntryCount() const { return m_Entries.Count(); }
  const Entry& GetEntry(int index) const { return m_Entries[index]; }
  // The fill of one entry (the frame's step for each).
  void Fill(Entry& entry) const;
  // The cockpit input's part of it (after the vehicle input's).
  static void FillCockpit(Entry& entry);

 private:
  void Add(CZL_BaseVehicle* vehicle, const void* set);
  void Remove(CZL_BaseVehicle* vehicle);

  KIV::CGrowableArray<Entry> m_Entries;
  CGameWorld* m_pWorld = nullptr;
  CAbsRace* m_pRace = nullptr;
};

// Registers the filler with the module registry (done at start-up; safe to call again).
void RegisterBikeInputFiller();

}  // namespace GraphicModule
