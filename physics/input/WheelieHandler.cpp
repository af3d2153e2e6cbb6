/*
 * Helps the rider hold a wheelie by adding a pitch torque while the rear wheel is on the ground.
 * Update takes speed and the driver demand, derives an angle limit from the speed, and has
 * ControlPitch run the shared angle controller about the side axis. The result is faded out over a
 * second speed range before it is added to the body. The bike handler is looked up in Reset, so
 * Update does nothing until that has run.
 */
#include "physics/input/WheelieHandler.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/input/ZEBikeBaseInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(WheelieHandler, "WheelieHandler")
PHYSICS_STATIC_CLASS_ID(WheelieHandler::Properties, "WheelieHandler::Properties")

namespace {

// Rises from 0 at lo to 1 at hi and is clamped outside. Equal bounds would divide by zero, so they
// give a step instead: 0 up to lo, 1 above it.
float WheelieBlend(float x, float lo, float hi) {
  const float span = hi - lo;
  if (span == 0.0f) return x > lo ? 1.0f : 0.0f;
  return std::clamp((x - lo) / span, 0.0f, 1.0f);
}

}  // namespace

VehicleElement* WheelieHandler::Properties::CreateElement(Vehicle* vehicle) {
  WheelieHandler* handler = MemNew<WheelieHandler>();
  // MemNew's result is tested before use, so a failed creation returns null. The handler goes on
  // reading this record through the pointer it gets.
  if (handler != nullptr) handler->Attach(vehicle, this);
  return handler;
}

VehicleElement::Properties* WheelieHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

void WheelieHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // Null for a record of another class, which makes Update return at once.
  m_wheelieProperties = dynamic_cast<Properties*>(properties);
}

void WheelieHandler::Reset() {
  // Looked up once per Reset and then kept, so a replaced "InputHandler" element needs another
  // Reset.
  m_inputHandler = m_vehicle != nullptr ? m_vehicle->FindElementById(CObjectId("InputHandler")) : nullptr;
  m_wheelie = AngleControllerState{};
  m_helpFactor = 0.0f;
}

ZEBikeBaseInputHandler* WheelieHandler::GetBikeHandler() const {
  return dynamic_cast<ZEBikeBaseInputHandler*>(m_inputHandler);
}

float WheelieHandler::ControlPitch(float input, float limit, const SmorzerProperties& record) {
  // The controller aims at -input * limit, so the limit is stored negated to show it with the same
  // sign as the target for a positive demand.
  return RunAngleController(*m_vehicle, 0, input, limit, -limit, record, m_wheelie);
}

void WheelieHandler::Update() {
  const ZEBikeBaseInputHandler* H = GetBikeHandler();
  if (H == nullptr || m_vehicle == nullptr || m_wheelieProperties == nullptr) return;
  const Rider* rider = H->GetRider();
  // Returns before the clearing below, so the displayed state keeps its last values.
  if (rider == nullptr || rider->IsFallen()) return;
  const Properties& P = *m_wheelieProperties;
  const Wheel* rear = m_vehicle->GetWheel(1);
  const float s = m_vehicle->m_fSpeed;
  const float d = H->m_originalDriver;
  // Wheel 1 has to touch the ground, and both speed and demand must exceed their minimum; a value
  // equal to it is not enough. Written as negated comparisons, the tests also stop on NaN.
  if (rear == nullptr || !rear->m_bOnGround || !(s > P.MinSpeed) || !(d > P.MinDriver)) {
    m_wheelie = AngleControllerState{};
    m_helpFactor = 0.0f;
    return;
  }
  // t moves the angle limit from WheelieHighLimit at low speed to WheelieLowLimit at high speed.
  // With limits 0.8 and 0.4 over speeds of 10 to 30, a speed of 20 gives 0.6.
  const float t = WheelieBlend(s, P.HelpMinSpeed, P.HelpMaxSpeed);
  const float limit = P.WheelieHighLimit + (P.WheelieLowLimit - P.WheelieHighLimit) * t;
  const float tau = ControlPitch(d, limit, P.WheelieSmorzer);
  // Takes the help away as speed rises: over a range of 10 to 20, a speed of 15 halves the torque
  // and from 20 up nothing is added. The fade comes after the controller, so m_wheelie.torque does
  // not show it.
  const float f = WheelieBlend(s, P.InstabilityMinSpeed, P.InstabilityMaxSpeed);
  CIReference& body = m_vehicle->m_reference;
  body.m_torque = body.m_torque + body.GetAxis(0) * ((1.0f - f) * tau);
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* WheelieHandler::SmorzerProperties::GetMetadata() {
  using S = SmorzerProperties;
  // The 8 must match the number of entries AddAngleControllerProperties adds.
  return DescribeClass<S, 8, kNotCreatable>({"Physics::WheelieHandler::SmorzerProperties", nullptr, 0},
                                            [](ClassProperties& c) {
                                              AddAngleControllerProperties(c);
                                            });
}

KIV::Metadata::Class* WheelieHandler::Properties::GetMetadata() {
  using P = Properties;
  // Nine entries, with the nested controller record counted as one.
  return DescribeClass<P, 9>(
      {"Physics::WheelieHandler::Properties", VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        MakeSpeedProperty(c.Next(), "MinSpeed", PHYSICS_MEMBER(P, MinSpeed));
        c.Add<GReal>("MinDriver", PHYSICS_MEMBER(P, MinDriver));
        MakeSpeedProperty(c.Next(), "InstabilityMinSpeed", PHYSICS_MEMBER(P, InstabilityMinSpeed));
        MakeSpeedProperty(c.Next(), "InstabilityMaxSpeed", PHYSICS_MEMBER(P, InstabilityMaxSpeed));
        MakeSpeedProperty(c.Next(), "HelpMinSpeed", PHYSICS_MEMBER(P, HelpMinSpeed));
        MakeSpeedProperty(c.Next(), "HelpMaxSpeed", PHYSICS_MEMBER(P, HelpMaxSpeed));
        MakeAngleProperty(c.Next(), "WheelieHighLimit", PHYSICS_MEMBER(P, WheelieHighLimit));
        MakeAngleProperty(c.Next(), "WheelieLowLimit", PHYSICS_MEMBER(P, WheelieLowLimit));
        c.Add<SmorzerProperties>("WheelieSmorzer", PHYSICS_MEMBER(P, WheelieSmorzer));
      });
}

KIV::Metadata::Class* WheelieHandler::GetMetadata() {
  using E = WheelieHandler;
  // Not creatable by reflection; the record's CreateElement makes the handler. The nine entries
  // are the eight controller readings and m_helpFactor.
  return DescribeClass<E, 9, kNotCreatable>(
      {"Physics::WheelieHandler", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        MakeAngleProperty(c.Next(), "Wheelie", PHYSICS_MEMBER(E, m_wheelie.angle));
        c.Add<GReal>("WheelieSpeed", PHYSICS_MEMBER(E, m_wheelie.rate));
        MakeAngleProperty(c.Next(), "WheelieLimit", PHYSICS_MEMBER(E, m_wheelie.limit));
        MakeAngleProperty(c.Next(), "WheelieInput", PHYSICS_MEMBER(E, m_wheelie.input));
        MakeAngleProperty(c.Next(), "WheelieTarget", PHYSICS_MEMBER(E, m_wheelie.target));
        c.Add<GReal>("WheelieAcceleration", PHYSICS_MEMBER(E, m_wheelie.acceleration));
        c.Add<GReal>("ClampedWheelieAcceleration", PHYSICS_MEMBER(E, m_wheelie.clampedAcceleration));
        c.Add<GReal>("DesiredTorque", PHYSICS_MEMBER(E, m_wheelie.torque));
        c.Add<GReal>("HelpFactor", PHYSICS_MEMBER(E, m_helpFactor));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
