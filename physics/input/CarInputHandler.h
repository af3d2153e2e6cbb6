#pragma once
// Physics::CarInputHandler: the input handler of four-wheeled vehicles. The steering demand is
// scaled by the vehicle's steering limit (its own when reversing); in automatic mode braking at a
// standstill selects reverse and the car then drives backwards on the brake pedal; an optional yaw
// controller damps the rotation towards a rate set by steering and speed.
#include "physics/input/InputHandler.h"

namespace Physics {

class CarInputHandler : public InputHandler {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Reset() override;
  void Update() override;
  void HandleReverse(float stepTime) override;
  void UpdateSteering() override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_reverseTimer = 0.0f;  // "ReverseTimer": the wait before braking at rest selects reverse
};

class CarInputHandler::Properties : public InputHandler::Properties {
 public:
  Properties();
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float SpeedBasedTurnDamping = 0.0f;
  float TurnControlSpeedFactor = 0.0f;
  float TurnControlTorqueFactor = 0.0f;
};

}  // namespace Physics
