/*
 * Adapts the shared input step to cars. HandleReverse and UpdateSteering override stages of the
 * base class's input pass and edit the actions record that pass has just filled: one leaves a
 * reverse request that the gear, throttle and brake stages then obey, the other turns the steering
 * demand into an angle. Update stands apart from that pass and adds a yaw torque to the body,
 * reading the same record, so it counts on Steer already being an angle.
 */
#include "physics/input/CarInputHandler.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(CarInputHandler, "CarInputHandler")
PHYSICS_STATIC_CLASS_ID(CarInputHandler::Properties, "CarInputHandler::Properties")

CarInputHandler::Properties::Properties() {
  AutomaticTransmission = true;
  JoinedBrakes = false;
  // These two count even with JoinedBrakes off, because UpdateBrakes also joins the brakes when
  // both demands exceed 0.95: 1 and 0 then put the stronger demand on the main brake and none on
  // the other.
  JoinedBrakesFrontModifier = 1.0f;
  JoinedBrakesRearModifier = 0.0f;
  HighClutchReductionRate = 10.0f;
  LowClutchReductionRate = 10.0f;
  ErrorAmplification = 2.0f;
  ClutchChangeSpeed = 8.0f;
  ChangeDownSpeedThreshold = 8.0f;
  ChangeUpSpeedFactor = 0.9f;
  StartRpmClamp = 1.0f;
  ChangeDownThrottle = 0.5f;
}

VehicleElement* CarInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  CarInputHandler* handler = MemNew<CarInputHandler>();
  // Reset with the vehicle's other elements once the tuning is applied.
  if (handler != nullptr) handler->Attach(vehicle, this);
  return handler;
}

VehicleElement::Properties* CarInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

void CarInputHandler::Reset() {
  InputHandler::Reset();
  m_reverseTimer = 0.0f;
}

void CarInputHandler::HandleReverse(float dt) {
  if (!IsAutomaticIdle()) return;
  DriverActions& a = *m_actions;
  const DrivingSituation& s = *m_situation;
  const int gear = GetEngine().GetGear();
  // Braking in a forward gear holds the timer at 0.5, and it runs down only while the brake stays
  // pressed out of gear; with a dt of 0.01 that takes about 50 steps. Releasing the brake clears
  // it, so a new press at rest requests reverse at once.
  if (!s.IsBraking) {
    m_reverseTimer = 0.0f;
  } else if (gear > 0) {
    m_reverseTimer = 0.5f;
  } else if (m_reverseTimer > 0.0f) {
    m_reverseTimer -= dt;
  }
  // The "Standard" tuning drives without the brake-pedal reverse.
  if ((m_vehicle->m_uiFlags & Vehicle::kFlagStandardTuning) != 0) return;
  if (gear == -1) {
    a.InReverse = s.IsBraking;
  } else if (gear == 0) {
    a.InReverse = !s.IsAccelerating && s.IsAtLowSpeed && s.IsBraking && m_reverseTimer <= 0.0f &&
                  !s.IsUsingSecondaryBrake;
  }
}

void CarInputHandler::UpdateSteering() {
  m_actions->Steer *= m_situation->IsGoingBackwards ? m_vehicle->m_fBackMaxSteer : m_vehicle->m_fMaxSteer;
}

void CarInputHandler::Update() {
  if (m_vehicle == nullptr || m_actions == nullptr || m_vehicle->CountWheelsOnGround() == 0) return;
  const Properties* p = dynamic_cast<Properties*>(m_handlerProperties);
  if (p == nullptr || (p->TurnControlTorqueFactor == 0.0f && p->SpeedBasedTurnDamping == 0.0f)) return;
  CIReference& body = m_vehicle->m_reference;
  const KIV::GVector3& up = body.GetAxis(1);
  const float v = m_vehicle->m_fSpeed;
  // Both terms of the controller fade in with speed: 25 gives half strength, 50 and above full
  // strength.
  const float g = std::clamp(v / 50.0f, 0.0f, 1.0f);
  const float s = m_actions->Steer;
  // The first term opposes the gap between the actual yaw rate and the rate asked for by steering
  // and speed; the second pushes into the turn with the throttle.
  const float yaw = (physics_math::Dot(body.m_angularVelocity, up) - p->TurnControlSpeedFactor * s * v) *
                        (-p->SpeedBasedTurnDamping * g) +
                    s * p->TurnControlTorqueFactor * m_actions->Throttle * g;
  body.m_torque = body.m_torque + up * yaw;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CarInputHandler::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 3>(
      {"Physics::CarInputHandler::Properties", InputHandler::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("SpeedBasedTurnDamping", PHYSICS_MEMBER(P, SpeedBasedTurnDamping));
        c.Add<GReal>("TurnControlSpeedFactor", PHYSICS_MEMBER(P, TurnControlSpeedFactor));
        c.Add<GReal>("TurnControlTorqueFactor", PHYSICS_MEMBER(P, TurnControlTorqueFactor));
      });
}

KIV::Metadata::Class* CarInputHandler::GetMetadata() {
  using C = CarInputHandler;
  return DescribeClass<C, 1, kNotCreatable>(
      {"Physics::CarInputHandler", InputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<GReal>("ReverseTimer", PHYSICS_MEMBER(C, m_reverseTimer)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
