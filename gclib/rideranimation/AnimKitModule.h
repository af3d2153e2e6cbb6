#pragma once
// GraphicModule::AnimKitModule: steps every actor instance of the animation kit once per frame and
// keeps the per-vehicle joint matrices that the riders write. While it lives it is published in the
// metadata registry as "GraphicsManager.Modules.AnimKit", so cameras and effects reach the matrices
// by the paths "GraphicsManager.Modules.AnimKit/JointWorldMatrix" (and "SecondJointWorldMatrix").
#include "animation/mcore/Matrix.h"
#include "gclib/modules/GraphicModule.h"

namespace KIV::Metadata {
class Class;
}

namespace GraphicModule {

class AnimKitModule : public IGraphicModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kAnimKitModule;
  static constexpr int kVehicleSlots = 16;
  static constexpr const char* kRegistryName = "GraphicsManager.Modules.AnimKit";

  AnimKitModule();
  ~AnimKitModule() override;
  static void Register();
  static KIV::Metadata::Class* GetMetadata();

  // A world set (code 4) attaches the module; other notifications are ignored.
  void OnNotify(const HandleParams& params) override;
  bool IsReady() const override { return m_pAttached != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float time, float deltaTime) override;
  // Advances the kit's actor instances: a step below -2 s counts as 0, any other as its magnitude.
  void Step(float timeStep);

  float GetTimeStep() const { return m_TimeStep; }
  MCore::Matrix JointWorldMatrix[kVehicleSlots];
  MCore::Matrix SecondJointWorldMatrix[kVehicleSlots];

 private:
  const void* m_pAttached = nullptr;
  float m_TimeStep = 0.0f;
};

}  // namespace GraphicModule
