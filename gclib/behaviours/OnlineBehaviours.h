#pragma once
// Behaviours of bikes that are not simulated here in full:
// GCLib::OnlineInterpolatedBehaviour draws a remote bike at its smoothed pose, the interpolator taking
// up the jumps between received states; GCLib::SetUpdatePhysicPositionBehaviour puts every item at
// the input's physics matrix.
#include <memory>

#include "gclib/behaviours/GraphicBehaviour.h"

class CZL_GraphicsInterpolator;

namespace Physics {
class Vehicle;
}

namespace GCLib {

class OnlineInterpolatedBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xDD2C4919u;

  OnlineInterpolatedBehaviour();
  ~OnlineInterpolatedBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // The game object is the bike (CZL_BaseVehicle); its physics is what the interpolator follows.
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override { m_pVehicle = nullptr; }
  void Reset() override;
  void Update(BehaviourInput* input) override;

  CZL_GraphicsInterpolator* GetInterpolator() const { return m_pInterpolator.get(); }
  const Physics::Vehicle* GetVehicle() const { return m_pVehicle; }

 private:
  std::unique_ptr<CZL_GraphicsInterpolator> m_pInterpolator;
  const Physics::Vehicle* m_pVehicle = nullptr;
};

class SetUpdatePhysicPositionBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x54C373A6u;

  KIV::uint32 GetClassId() const override { return kClassId; }
  void Update(BehaviourInput* input) override;
  // Runs only with an input from now on.
  void SetInputConditions() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS; }
};

// Registers the effect, dynamic parameter, rider, level-of-detail and online behaviours.
void RegisterRiderAndEffectBehaviours();

}  // namespace GCLib
