#pragma once
// GraphicModule::CameraObserverModule: every frame the game world learns which bike the race camera
// looks at (its chassis box and world matrix), so the vegetation and particles can keep clear of it.
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/render/BoundingBox.h"

class CAbsRace;
class CGameWorld;
class CZL_BaseVehicle;

namespace GCLib {
class GraphicComponentInterface;
}
namespace KIV {
class CObject3d;
}

namespace GraphicModule {

class CameraObserverModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kCameraObserverModule;
  // The occluder the world makes around the observed bike.
  static constexpr float kRadiusFactor = 0.6f;
  static constexpr float kHeightFactor = 0.7f;

  struct Entry {
    CZL_BaseVehicle* vehicle = nullptr;
    KIV::CObject3d* item = nullptr;                      // the chassis (else the main object)
    GCLib::GraphicComponentInterface* component = nullptr;  // the "Vehicle" child
    KIV::CAABoundingBox box;                             // the "CHASSIS" object's local box
  };

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  void OnRaceSet(CAbsRace* race) override;
  bool IsReady() const override { return m_pWorld != nullptr || m_pRace != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float time, float deltaTime) override;

  // False for a vehicle whose slot-0 component has no "Vehicle" child.
  bool AddVehicle(CZL_BaseVehicle* vehicle);
  void RemoveVehicle(const CZL_BaseVehicle* vehicle);
  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  void SetRace(CAbsRace* race) { m_pRace = race; }
  int GetEntryCount() const { return m_Entries.Count(); }
  const Entry* FindEntry(const CZL_BaseVehicle* vehicle);
  // What the camera follows, when not the race camera manager's (tests).
  void SetObservedOverride(CZL_BaseVehicle* vehicle) { m_pOverride = vehicle; }

  static void Register();

 private:
  CGameWorld* m_pWorld = nullptr;
  CAbsRace* m_pRace = nullptr;
  CZL_BaseVehicle* m_pOverride = nullptr;
  KIV::CGrowableArray<Entry> m_Entries;
  int m_iCached = 0;
  KIV::uint32 m_uFrames = 0;
};

}  // namespace GraphicModule
