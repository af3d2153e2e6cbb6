#pragma once
// Physics::HandlebarBikeInputHandler steers a bike through its handlebar as a rider does: the
// steering demand sets a lean target ("RiderLean"), a lean controller gives the roll acceleration
// that reaches it, that acceleration becomes the side force the front tyre must produce, and the
// steering angle is the one at which the tyre, with its grip and load, produces it (counter-steering
// falls out of this). In the force pass a help force pulls the tyre's actual side force towards the
// desired one within its grip. At walking pace the bars follow the bike's lean.
#include "physics/input/BikeInputHandler.h"

namespace Physics {

class HandlebarBikeInputHandler : public BikeInputHandler {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // A record of another class drives no handler of this kind.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  // The rider's forces, then the help force at the front wheel.
  void Update() override;
  void UpdateSteering() override;

  // The lean limit of this step (step 1 of the steering).
  virtual float ComputeLeanLimit();
  // The steering angle that brings the lean to target within limit.
  virtual float ComputeSteerAngle(float target, float limit);
  // The steering angle at which the front tyre gives the side force F.
  virtual float ComputeSlipSteer(float F);
  virtual void ApplyHelpForce();

  // The root of the distance to b shrinks by x; a value within x^2 of b lands on it.
  static float SoftDeadZone(float a, float b, float x);

  Properties& HandlebarProperties() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_instability = 0.0f;             // "Instability": kept for derived handlers
  float m_frontLoad = 100.0f;             // N
  float m_dryFrontGrip = 1.0f;            // side grip peak of the tyre's dry entry
  float m_helpForceTorqueBalance = 0.0f;  // "HelpForceTorqueBalance"
  float m_helpFactor = 0.3f;              // "HelpFactor"
  float m_helpLimit = 1.0f;               // "HelpLimit"
  float m_burnoutBalance = 0.0f;          // "BurnoutBalance"
  KIV::GVector3 m_sideDirection{1.0f, 0.0f, 0.0f};
  float m_desiredSlipAngle = 0.0f;        // "DesiredSlipAngle"
  float m_desiredSideForce = 0.0f;        // "DesiredSideForce"
  float m_actualSideForce = 0.0f;         // "ActualSideForce"
  float m_desiredTorqueOnZ = 0.0f;        // "DesiredTorqueOnZ"

 protected:
  // The rear contact's side, flattened and normalised, pointing to the bike's right.
  KIV::GVector3 FlatRearSide() const;
};

class HandlebarBikeInputHandler::Properties : public BikeInputHandler::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float HelpFactor = 0.3f;
  float HelpLimit = 1.0f;
  float HelpForceTorqueBalance = 0.0f;
  float FrontHelpSlipFactor = 0.0f;
  float RearHelpSlipFactor = 0.0f;
  float ThrottleHelpReduction = 0.0f;
  float BrakeHelpReduction = 0.0f;
  float WheelieSteerReduction = 0.0f;
  float LeanAcceleration = 0.0f;
  float LeanAccelerationTime = 0.018f;
  float LeanAccelerationSpeedTime = 0.0003f;
  float LeanMaxAcceleration = 0.0f;
  float LeanMaxSpeed = 0.0f;
  float LeanK = 200.0f;
  float LeanDamp = 80.0f;
  float DesiredLeanSmorz = 0.0f;
  float LeanBaseTimeFactor = 0.88f;
  float LeanProgressionMinSpeedThreshold = 2.0f;
  float LeanProgressionMaxSpeedThreshold = 5.0f;
  float LeanProgressionTimeLowFactor = 0.4f;
  float LeanProgressionTimeHighFactor = 0.4f;
  float LeanRaisedTimeFactor = 0.2f;
  float LeanSpeedTimeFactor = 0.005f;
  float BrakeTimeFactor = 0.0f;
  float LeanLeanTimeFactor = 1.0f;
  float LeanLowSpeedTimeFactor = 1.0f;
  float LeanMultiplierTimeFactor = 8.0f;
  float StoppieLeanFactor = 1.0f;
  float StoppieLeanBlendFactor = 0.1f;
  float ThrottleLeanDeltaAngle = 0.0f;
  float BrakeLeanDeltaAngle = 0.0f;
  float BurnoutSpeedThreshold = 15.0f;
  float BurnoutMinHelpForceTorqueBalance = 0.3f;
  float BurnoutMaxHelpForceTorqueBalance = 0.8f;
  float HelpReductionSpeedThreshold = 5.0f;
  float HelpReductionMinSpeedThreshold = 2.0f;
};

}  // namespace Physics
