#pragma once
// Physics::BraskBikeInputHandler: the bike input handler of the Brask control model. On top of the
// bike handler it costs rear grip when the throttle opens faster than a follower tracks, lets the
// lean limits follow the terrain's bank, builds each brake up over a set time and splits the
// braking between the brakes by the rider's fore-aft position, and pitches the bike with the
// rider's weight (pushing it sideways in the air). It is the base of the handlebar handler.
#include "genericlib/math/GVector.h"
#include "physics/input/BikeInputHandler.h"

namespace Physics {

class BraskBikeInputHandler : public BikeInputHandler {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  // The state update: grip loss, lean limits (dynamic with the bank), lean, steer reduction.
  void MeasureVehicle() override;
  // Built-up brakes, then the split by the rider's position, then the bike handler's stage.
  void UpdateBrakes(float stepTime) override;
  void GenerateRiderForce() override;
  // The bike handler's states, taken whole or not at all.
  void ReadNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;

  Properties* BraskProperties() const { return m_braskProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_rightLeanLimit = 0.0f;              // "RightLeanLimit"
  float m_leftLeanLimit = 0.0f;               // "LeftLeanLimit"
  float m_throttleTimer = 0.0f;               // "ThrottleTimer"
  float m_mainBrakeReactionTime = 0.0f;       // "MainBrakeReactionTime"
  float m_secondaryBrakeReactionTime = 0.0f;  // "SecondaryBrakeReactionTime"

 private:
  Properties* m_braskProperties = nullptr;  // the element's record, typed; null for another record
};

class BraskBikeInputHandler::Properties : public BikeInputHandler::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // The whole record (a plain element is what the record creates: only its handlebar form steers).
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float RiderForce = 200.0f;
  float RiderForceAirborne = 0.0f;
  float RiderForceTorqueFactor = 0.0f;
  float RiderForceMinSpeed = -1.0f;
  float RiderForceMaxSpeed = 0.0f;
  float UphillForceMultiplier = 0.0f;
  float UphillSpeedThreshold = 0.0f;
  KIV::GVector3 RiderForceApplicationPoint{0.0f, 0.2f, 0.5f};
  float LoseGripFactor = 0.0f;
  float LoseGripSlipRatioLimit = 1.0f;
  float LoseGripMinSpeed = 100.0f;
  float LoseGripMaxSpeed = 200.0f;
  bool UseDynamicLeanLimit = false;
  float DynamicMaxLeanLimit = 0.1f;
  float DynamicMinLeanLimit = 1.5707964f;
  float FrontBrakeRiderPos = -2.0f;
  float RearBrakeRiderPos = -1.5f;
  float FullMainBrakeTime = 0.0f;
  float FullSecondaryBrakeTime = 0.0f;
};

// clamp01((x - a) / (b - a)); equal bounds make a step at a.
float BraskRamp(float x, float a, float b);
// arccos with the argument's last ten-thousandth taken as the limit.
float BraskLimitedAcos(float x);

}  // namespace Physics
