/*
 * Brakes the rotation of the chassis about its own up axis by adding an opposing torque before the
 * step. PreUpdate multiplies a yaw-rate share by a speed share, shapes the product with an
 * exponent and scales the torque by the result. That result stays in m_operationPercentage, from
 * which IsIntervening answers. The tuning is read from the element's own copy, filled in Attach.
 */
#include "physics/aids/StartStabilityControl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(StartStabilityControl, "StartStabilityControl")
PHYSICS_STATIC_CLASS_ID(StartStabilityControl::Properties, "StartStabilityControl::Properties")

VehicleElement* StartStabilityControl::Properties::CreateElement(Vehicle* vehicle) {
  StartStabilityControl* element = MemNew<StartStabilityControl>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* StartStabilityControl::Properties::Clone() const { return MemNew<Properties>(*this); }

// Until it is switched on, the element works with OffIntensity, whose default of 0 makes PreUpdate
// return early.
StartStabilityControl::StartStabilityControl() { m_isActive = false; }

void StartStabilityControl::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // A null record or one of another type leaves the copy as it stood, which on a new element means
  // the defaults.
  if (const auto* p = dynamic_cast<const Properties*>(properties)) m_ownProperties = *p;
  // The base class is given the copy, not the caller's record, so both refer to the tuning that
  // PreUpdate uses.
  VehicleElement::Attach(vehicle, &m_ownProperties);
  // Taken from the caller's record, since the copy would report this class's ID even when a record
  // of another type was passed. Null gives a default ID.
  m_boundClassId = properties != nullptr ? properties->GetClassID() : CObjectId();
}

void StartStabilityControl::PreUpdate() {
  // Cleared before the early returns, so a step that does nothing does not leave the previous
  // share standing and IsIntervening true.
  m_operationPercentage = 0.0f;
  if (m_vehicle == nullptr) return;
  Vehicle& v = *m_vehicle;
  const Properties& p = m_ownProperties;
  const float b = m_isActive ? p.Intensity : p.OffIntensity;
  // Written as negated comparisons so that a NaN intensity or speed also ends here.
  if (!(b > 0.0f) || !(v.m_fSpeed < p.StopSpeed)) return;
  // Fades linearly with speed: at 5 m/s with StopSpeed 20 the share is 0.75.
  const float g = std::clamp(1.0f - v.m_fSpeed / p.StopSpeed, 0.0f, 1.0f);
  CIReference& body = v.m_reference;
  const KIV::GVector3 up = body.GetAxis(1);
  const float omega = Dot(body.m_angularVelocity, up);
  const float rate = std::fabs(omega);
  // Equal start and full yaw rates act as a step past the start.
  const float r = p.MaxDriftSpeed > p.StartDriftSpeed
                      ? std::clamp((rate - p.StartDriftSpeed) / (p.MaxDriftSpeed - p.StartDriftSpeed), 0.0f, 1.0f)
                      : (rate > p.StartDriftSpeed ? 1.0f : 0.0f);
  // With the default rates 0.1 and 0.2, a yaw rate of 0.15 rad/s gives r = 0.5; with g = 0.75 the
  // product is 0.375. Linearity 1 keeps that, Linearity 2 lowers it to about 0.14.
  const float x = r * g;
  // The test for zero matters because pow(0, 0) is 1, which would turn a Linearity of 0 into full
  // operation on a body that is not yawing.
  m_operationPercentage = x > 0.0f ? std::pow(x, p.Linearity) : 0.0f;
  const float inertia = v.GetProperties() != nullptr ? v.GetProperties()->fInertiaY : 0.0f;
  if (m_frameTime > 0.0f) {
    // Added to the torque already gathered, not assigned. Inertia times yaw rate over frame time
    // is the torque that stops the rotation in one frame, so a share of 0.375 at intensity 1 takes
    // away 37.5% of it. Without vehicle properties the inertia is 0 and nothing is added.
    body.m_torque = body.m_torque + up * (m_operationPercentage * b * inertia * (-omega) / m_frameTime);
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* StartStabilityControl::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 6>({"Physics::StartStabilityControl::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GReal>("StartDriftSpeed", PHYSICS_MEMBER(P, StartDriftSpeed));
                               c.Add<GReal>("MaxDriftSpeed", PHYSICS_MEMBER(P, MaxDriftSpeed));
                               c.Add<GReal>("Intensity", PHYSICS_MEMBER(P, Intensity));
                               c.Add<GReal>("OffIntensity", PHYSICS_MEMBER(P, OffIntensity));
                               c.Add<GReal>("Linearity", PHYSICS_MEMBER(P, Linearity));
                               c.Add<GReal>("StopSpeed", PHYSICS_MEMBER(P, StopSpeed));
                             });
}

KIV::Metadata::Class* StartStabilityControl::GetMetadata() {
  using E = StartStabilityControl;
  return DescribeClass<E, 4>(
      {"Physics::StartStabilityControl", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GBool>("IsActive", PHYSICS_MEMBER(E, m_isActive));
        c.Add<Properties>("Properties1", PHYSICS_MEMBER(E, m_ownProperties));
        c.Add<GReal>("FrameTime", PHYSICS_MEMBER(E, m_frameTime));
        c.Add<GReal>("OperationPercentage", PHYSICS_MEMBER(E, m_operationPercentage));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
