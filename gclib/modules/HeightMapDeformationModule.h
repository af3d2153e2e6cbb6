#pragma once
// GraphicModule::HeightMapDeformationModule: the bikes dig ruts into the deformable terrain. One
// engine brush per wheel follows the wheel while it touches the ground, and lifts when the wheel
// leaves it (or jumps too far in one step); the race's evolving track deformation sets how deep the
// height-map pass draws them.
#include <memory>

#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/render/Heightmap.h"

class CAbsRace;
class CGameWorld;
class CZL_BaseVehicle;
class RaceElement;

namespace RenderLib {
class HeightmapGenRenderSectionGPU;
}

namespace GraphicModule {

// Where the module reads the race's global deformation from.
class IDeformationDataSource {
 public:
  virtual ~IDeformationDataSource() = default;
  virtual float GetValue() = 0;
  virtual bool IsAvailable() = 0;
};

// No race: nothing to read.
class DeformationDataSourceNull : public IDeformationDataSource {
 public:
  float GetValue() override { return 0.0f; }
  bool IsAvailable() override { return false; }
};

// The race's evolving-track-deformation element, found once it exists.
class DeformationDataSource : public IDeformationDataSource {
 public:
  explicit DeformationDataSource(CAbsRace* race) : m_pRace(race) {}
  float GetValue() override;
  bool IsAvailable() override;

 private:
  CAbsRace* m_pRace;
  RaceElement* m_pElement = nullptr;  // the race's
};

class HeightMapDeformationModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kHeightMapDeformationModule;
  static constexpr float kNotHanded = 1e10f;
  static constexpr float kMaxDistance = 5.0f;
  static constexpr float kMinDistance = 0.1f;
  static constexpr float kNormaliser = 4500.0f;

  // The engine's point and the module's own values for it.
  struct DeformationPoint : KIV::BrushPoint {
    float normaliser = kNormaliser;
    float ratio = 0.0f;
    float deformation = 0.0f;
  };

  HeightMapDeformationModule();
  ~HeightMapDeformationModule() override;

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnWorldCleared() override;
  void OnRaceSet(CAbsRace* race) override;
  // Ready once a deformator is bound, or when the world draws no deformable height map at all.
  bool IsReady() const override;
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Reset() override;
  void Update(float time, float deltaTime) override;
  // The race's global deformation goes to the height-map pass once, when the race has it.
  virtual void HandGlobalDeformation();

  void AddVehicle(CZL_BaseVehicle* vehicle);
  void RemoveVehicle(const CZL_BaseVehicle* vehicle);
  void SetWorld(CGameWorld* world);
  void SetRace(CAbsRace* race);
  // The height-map generation pass the ruts are drawn by, and its deformator.
  void SetSection(RenderLib::HeightmapGenRenderSectionGPU* section);
  void SetDataSource(std::unique_ptr<IDeformationDataSource> source) { m_pSource = std::move(source); }

  KIV::HeightmapDeformator* GetDeformator() const { return m_pDeformator; }
  int GetVehicleCount() const { return m_Vehicles.Count(); }
  int GetBrushCount() const { return m_Brushes.Count(); }
  KIV::Brush* GetBrush(int index) const { return index >= 0 && index < m_Brushes.Count() ? m_Brushes[index] : nullptr; }
  // kNotHanded until the pass got the race's value.
  float GetHandedDeformation() const { return m_fGlobal; }

  static void Register();

 private:
  // Brushes for every wheel of the vehicles that have none yet, in vehicle and wheel order.
  void MakeBrushes();
  // The world's first height-map generation pass and its deformator.
  void BindSection();

  struct VehicleEntry {
    CZL_BaseVehicle* vehicle = nullptr;
    int firstBrush = -1;  // none made yet
    int brushes = 0;
  };

  CGameWorld* m_pWorld = nullptr;
  RenderLib::HeightmapGenRenderSectionGPU* m_pSection = nullptr;  // the world's
  KIV::HeightmapDeformator* m_pDeformator = nullptr;             // the section's
  KIV::CGrowableArray<VehicleEntry> m_Vehicles;
  KIV::CGrowableArray<KIV::Brush*> m_Brushes;  // the deformator's, in vehicle and wheel order
  std::unique_ptr<IDeformationDataSource> m_pSource;
  float m_fGlobal = kNotHanded;
  KIV::uint32 m_uFrames = 0;
};

}  // namespace GraphicModule
