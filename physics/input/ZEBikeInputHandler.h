#pragma once
// Physics::ZEBikeInputHandler: the complete motocross bike handler. On top of the lean and
// steering law it limits how fast the handlebar may swing, cuts the throttle when leaned over,
// with the rear wheel in the air and after a hard landing, splits the braking by the rider's
// fore-and-aft position, forces the rider forward on steep climbs and applies the rider's body
// forces (a pitch torque, a yaw torque and, in the air, a side push).
#include "physics/input/ZEBikeBaseInputHandler.h"
#include "genericlib/math/Smorzer.h"

namespace Physics {

class ZEBikeInputHandler : public ZEBikeBaseInputHandler {
 public:
  class Properties;

  ZEBikeInputHandler();
  ~ZEBikeInputHandler() override;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Keeps a copy of the record for this handler's own keys.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  void ShapeRiderDemand() override;
  void UpdateThrottle() override;
  void UpdateBrakes(float stepTime) override;
  void UpdateSteering() override;
  void GenerateRiderForce() override;

  const Properties& OwnProperties() const { return *m_ownProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  ConstantAccelerationMover m_handlebarSmoother;  // the rate-limited steering angle and its rate
  float m_currentBrakeBalance = -1.0f;            // "CurrentBrakeBalance": the rear share, -1 when off

 private:
  Properties* m_ownProperties;  // owned copy of the record
};

class ZEBikeInputHandler::Properties : public ZEBikeBaseInputHandler::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float HandlebarAcceleration = 10.0f;
  float HandlebarSpeed = 4.0f;
  float ThrottleReductionMinModifier = 1.0f;
  float ThrottleReductionMaxModifier = 1.0f;
  float ThrottleReductionLeanMinThreshold = 0.0f;
  float ThrottleReductionLeanMaxThreshold = 1.5707964f;
  float ThrottleReductionSpeedThreshold = 0.0f;
  float AirborneThrottleFactor = 0.0f;
  float LandingThrottleFactor = 1.0f;
  float RiderForce = 0.0f;
  float RiderForceAirborne = 0.0f;
  float RiderFrontForceFactor = 0.0f;
  float RiderFrontForceAirborneFactor = 0.0f;
  float RiderSideForceFactor = 0.0f;
  float RiderSideForceAirborneFactor = 0.0f;
  float RiderForceFactor = 0.0f;
  float RiderScrubForceFactor = 0.0f;
  float RiderForceMinSpeed = 0.0f;
  float RiderForceMaxSpeed = 5.0f;
  float UphillPitchThreshold = 1.5707964f;
  float UphillSpeedThreshold = 0.0f;
  float UphillDriverPosition = -1.0f;
  KIV::GVector3 RiderForceApplicationPoint{0.0f, 0.2f, 0.5f};
  bool EnableBrakeBalance = true;
  float FrontBrakeRiderPos = -1.1f;
  float RearBrakeRiderPos = -0.8f;
};

}  // namespace Physics
