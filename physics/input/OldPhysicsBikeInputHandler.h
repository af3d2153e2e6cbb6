#pragma once
// Physics::OldPhysicsBikeInputHandler: the simplest bike handler. A smoothed "DesiredLean" follows the
// steering byte of the control record; a spring-damper roll torque pulls the bike's lean towards it,
// a yaw torque proportional to it turns the bike, and the steering angle follows it with a
// speed-dependent gain and a counter-steer term. No tyre-force model.
#include "physics/input/BikeInputHandler.h"

namespace Physics {

class OldPhysicsBikeInputHandler : public BikeInputHandler {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Keeps the record as this handler's typed record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  // The desired lean, the roll and yaw torques, then the rider's forces.
  void Update() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  void UpdateSteering() override;

  void UpdateDesiredLean();
  void ApplyLeanTorques();

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_desiredLean = 0.0f;  // "DesiredLean"
  Properties* m_oldProperties = nullptr;  // the record, typed; null for a record of another class
};

class OldPhysicsBikeInputHandler::Properties : public BikeInputHandler::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float OldLeanParameter = 2000.0f;
  float OldLeanDampParameter = 120.0f;
  float OldSteerParameter = 9.83f;
  float BrakeLeaveTrajectory = 0.0f;
  float CountersteerFactor = 0.0f;
  float FrontBrakeBackSmorzerMult = 1.0f;
  float LeanSmorzOut = 0.983f;
  float LeanBrakeSmorzOutCoeff = 0.0f;
  float LeanSmorzBack = 0.987f;
  float LeanSmorzHard = 1.0f;
  float LeanThreshold = 0.95f;
  float HardLeanSpeed1 = 1000.0f;  // m/s: no fade unless the tuning gives one
  float HardLeanSpeed2 = 1000.0f;
  float LowSpeedSteerCoeff = 5.0f;
  float SteerFactor = 0.8f;
  float SteerLinearity = 1.0f;
  float SteerSmorzer = 0.9f;
  float SteerLowSpeedThreshold = 3.6f;
  float SteerHighSpeedThreshold = 36.0f;
  float LeanAnimSmorzer = 0.93f;
};

}  // namespace Physics
