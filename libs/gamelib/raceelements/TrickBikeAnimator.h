#pragma once
// TrickBikeAnimator: while the rider performs an animated trick the bike follows the trick animation
// instead of the physics. The bike body moves with the animated bike node, the handlebar turns with
// the handlebar node, the vehicle's forces are silenced and its input handler is switched off until
// the trick ends. A rider who falls during the trick leaves the bike to the physics.
//
// Runs inside the vehicle's step.
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/VehicleElement.h"

namespace GCLib {
class RiderAnimationsBehaviour;
}
namespace Physics {
class Rider;
}

class TrickBikeAnimator : public Physics::VehicleElement, public Physics::VehicleRespawnObserver {
 public:
  class Properties;

  TrickBikeAnimator();
  ~TrickBikeAnimator() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // After every element of the vehicle exists: the tricks, rider and input-handler elements.
  void Reset() override;
  void Update() override;
  void OnRespawn() override;

  bool IsAnimating() const { return m_animating; }
  const KIV::GMatrix& GetBaseTransform() const { return m_baseTransform; }
  // The handlebar's animated turn, kept here until the vehicle's steering carries an offset.
  float GetSteeringOffset() const { return m_steeringOffset; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  void ResolveAnimation();
  bool IsOwnedByRaceVehicle() const;
  // The rider's transform without its translation (the identity without a rider).
  KIV::GMatrix RiderBase() const;

  Physics::VehicleElement* m_tricks = nullptr;        // "TRICKS", not owned
  Physics::Rider* m_rider = nullptr;                  // "Rider", not owned
  Physics::VehicleElement* m_inputHandler = nullptr;  // "InputHandler", not owned
  GCLib::RiderAnimationsBehaviour* m_animation = nullptr;
  int m_bikeNode = -1;
  int m_handleNode = -1;
  bool m_firstUpdate = true;
  bool m_animating = false;
  KIV::GMatrix m_baseTransform = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_previousBikeNode = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_previousHandleNode = KIV::GMatrix::IDENTITY;
  float m_previousHandleAngle = 0.0f;
  float m_steeringOffset = 0.0f;
  SubscriberHelper<Physics::VehicleRespawnObserver> m_respawnSubscription;
};

class TrickBikeAnimator::Properties : public Physics::VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  Physics::VehicleElement* CreateElement(Physics::Vehicle* vehicle) override;
  Physics::VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Unused = 0.0f;  // read by nothing
};
