#pragma once
// GraphicModule::BenderVolumeModule: every frame the world gets a box around the local player's bike,
// turned and placed with the bike's body, that bends the vegetation it passes through.
#include "gclib/modules/GraphicModule.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class CGameWorld;
class CZL_BaseVehicle;

namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GraphicModule {

class BenderVolumeModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kBenderVolumeModule;

  // Reflected as "Module".
  struct Config {
    static KIV::Metadata::Class* GetMetadata();
    float m_LengthScale = 1.0f;
    float m_WidthScale = 1.0f;
    KIV::GVector3 m_Offset{0.0f, 0.0f, 0.0f};
    bool m_DebugRender = false;  // read and kept
  };
  // What the world gets.
  struct Volume {
    bool active = false;
    float halfExtents[3] = {1.0f, 1.0f, 1.0f};  // width, height, length
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  };

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  bool IsReady() const override { return m_pWorld != nullptr && m_pVehicle != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // Every vehicle is a candidate; the local player's one is kept and measured (its "Vehicle" child's
  // chassis object), now or at the first update that finds it marked.
  void AddVehicle(CZL_BaseVehicle* vehicle);
  static bool IsLocalPlayer(const CZL_BaseVehicle* vehicle);
  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  // The volume of this frame: inactive with unit extents while the vehicle has no physics body.
  Volume ComputeVolume() const;
  const Config& GetConfig() const { return m_Config; }
  const float* GetHalfExtents() const { return m_afHalf; }
  const KIV::GVector3& GetLocalCentre() const { return m_vCentre; }
  CZL_BaseVehicle* GetVehicle() const { return m_pVehicle; }

  static void Register();

 private:
  CGameWorld* m_pWorld = nullptr;
  void TakeVehicle(CZL_BaseVehicle* vehicle);

  KIV::CGrowableArray<CZL_BaseVehicle*> m_Candidates;
  CZL_BaseVehicle* m_pVehicle = nullptr;
  KIV::CObject3d* m_pChassis = nullptr;  // held by the component
  float m_afHalf[3] = {1.0f, 1.0f, 1.0f};
  KIV::GVector3 m_vCentre{0.0f, 0.0f, 0.0f};
  Config m_Config;
  KIV::uint32 m_uFrames = 0;
};

}  // namespace GraphicModule
