#pragma once
// GCLib::LeverBehaviour: the two handlebar levers of the graphic item "Levers" ("LEVER_L" and
// "LEVER_R") turn about their Y axis with the rider's controls: the left one by the clutch (30
// degrees when fully pulled), the right one by the front brake (-30 degrees), each from its rest
// matrix.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "genericlib/math/GMatrix.h"

namespace KIV {
class CObject3d;
}
namespace Physics {
class Vehicle;
}

namespace GCLib {

class LeverBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xB33715A4u;
  static constexpr float kTurnDegrees = 30.0f;

  ~LeverBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // False without both lever objects in the "Levers" item.
  bool Attach(GraphicComponentInterface* component) override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override { m_pVehicle = nullptr; }
  void Update(BehaviourInput* input) override;

  void SetVehicle(const Physics::Vehicle* vehicle) { m_pVehicle = vehicle; }
  // The clutch (0 engaged, 1 open) and the front brake of the vehicle, both clamped to 0..1.
  static float LeftLeverValue(const Physics::Vehicle& vehicle);
  static float RightLeverValue(const Physics::Vehicle& vehicle);
  KIV::CObject3d* GetLever(int side) const { return m_pLevers[side]; }

 private:
  // Both levers of the item or none; a lever that is another object takes its rest matrix.
  bool FindLevers();

  const Physics::Vehicle* m_pVehicle = nullptr;
  int m_iVehicle = -1;  // the vehicle's index, for the log
  // Found again once the items have changed, and counted, so that a removed lever is not freed under
  // the behaviour and a new object cannot take a kept lever's address.
  KIV::CObject3d* m_pLevers[2] = {nullptr, nullptr};
  KIV::GMatrix m_Rest[2] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY};
  TurnedObject m_Turned[2];
  // The log notes each pull and release of the right lever, read back from its object.
  bool m_bPulled = false;
  bool m_bReadBack = false;
};

}  // namespace GCLib
