#pragma once
// GraphicModule::WaterInteractionModule: every frame the world's water pass gets every bike's wheel
// contacts (x, y, z and the bike's speed), so the surface a bike rides through makes waves.
#include <vector>

#include "gclib/modules/GraphicModule.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class CGameWorld;
class CZL_BaseVehicle;

namespace GraphicModule {

class WaterInteractionModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kWaterInteractionModule;
  // The entries a vehicle without physics reserves.
  static constexpr int kDefaultWheels = 4;

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  bool IsReady() const override { return m_pWorld != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float time, float deltaTime) override;

  // The vehicle and one zero entry per wheel of its physics vehicle (four without one).
  void AddVehicle(CZL_BaseVehicle* vehicle);
  // The vehicle and the entries it reserved go; the others keep their order.
  void RemoveVehicle(const CZL_BaseVehicle* vehicle);
  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  const std::vector<KIV::GVector4>& GetEntries() const { return m_Entries; }
  // Fills the entries; the world's pass gets them in Update.
  void FillEntries();

  static void Register();

 private:
  CGameWorld* m_pWorld = nullptr;
  KIV::CGrowableArray<CZL_BaseVehicle*> m_Vehicles;
  std::vector<KIV::GVector4> m_Entries;
  std::vector<int> m_Reserved;  // entries each vehicle reserved when it came, in m_Vehicles' order
  KIV::uint32 m_uFrames = 0;
};

}  // namespace GraphicModule
