#pragma once
// Physics::BraskHandlebarInputHandler: the Brask handler that steers through the handlebar. The
// steer demand becomes a lean target; the lean controller's roll torque becomes the side force the
// front tyre must give and the bar angle at which it gives it; a steady steer for the present lean
// takes over at low speed, the bars follow the lean at walking pace, and a help force pulls the
// bike towards the demanded side force.
#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"
#include "vehicle/input/BraskBikeInputHandler.h"

namespace Physics {

class BraskHandlebarInputHandler : public BraskBikeInputHandler, public VehicleCollisionsObserver {
 public:
  class Properties;

  BraskHandlebarInputHandler();
  ~BraskHandlebarInputHandler() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;
  void UpdateSteering() override;
  // Collision help is never started here.
  void OnCollision(const CollisionInfo&) override {}
  void OnCollisionEnded(const CollisionInfo&) override {}

  // The steer that brings the lean to target within the reference limit.
  float LeanSteer(float target, float limit);
  // The bar angle at which the front tyre gives the side force F.
  float FrontSteer(const KIV::GVector3& F);
  // The bar angle that holds the present rider lean.
  float SteadySteer(float limit) const;
  // arcsin of the vertical component of (travel x heading).
  float YawAngle() const;

  Properties* HandlebarProperties() const { return m_handlebarProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_desiredSlipAngle = 0.0f;                  // "DesiredSlipAngle"
  float m_desiredSideForce = 0.0f;                  // "DesiredSideForce"
  float m_desiredTorqueOnZ = 0.0f;                  // "DesiredTorqueOnZ"
  float m_counterSteerParamA = 0.0f;                // "SteadySteerCounterSteerParamA"
  float m_counterSteerParamB = 0.0f;                // "SteadySteerCounterSteerParamB"
  float m_collisionHelpFactorRemainingTime = 0.0f;  // "CollisionHelpFactorRemainingTime"
  float m_collisionPenaltyLean = 0.0f;              // "CollisionPenaltyLean"

 private:
  float CollisionShare() const;

  Properties* m_handlebarProperties = nullptr;
  SubscriberHelper<VehicleCollisionsObserver> m_collisionSubscription;
};

class BraskHandlebarInputHandler::Properties : public BraskBikeInputHandler::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float SteerFactor = 1.0f;
  float HelpFactor = 0.3f;
  float CollisionHelpFactor = 0.0f;
  float CollisionHelpFactorTime = 0.0f;
  float CollisionHelpFactorImpulseBike = 0.0f;
  float CollisionHelpFactorImpulseObject = 0.0f;
  float CollisionLeanPenaltyThreshold = 1.5707964f;
  float SteadySteerLowSpeedThreshold = 2.0f;
  float SteadySteerHighSpeedThreshold = 10.0f;
  float SteadySteerLowSpeedFactor = 0.0f;
  float SteadySteerHighSpeedFactor = 1.0f;
  float SteadySteerSteerFactor = 1.0f;
  float SteadySteerCounterSteerFactor = 0.0f;
  float SteadySteerCounterSteerSpeed = 0.0f;
  float SteadySteerCounterSteerStart = 0.0f;
  float SteadySteerCounterSteerFull = 0.0f;
  float WheelieSteerReduction = 0.0f;
  float LeanMaxAcceleration = 0.0f;
  float LeanMaxSpeed = 0.0f;
  float LeanK = 200.0f;
  float LeanDamp = 80.0f;
  float DesiredLeanSmorz = 0.977f;
};

}  // namespace Physics
