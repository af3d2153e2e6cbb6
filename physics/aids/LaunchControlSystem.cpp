/*
 * Eases the throttle during a start by running the shared throttle_aid::Update step, but only
 * while a chain of start conditions holds; otherwise the modulation returns to 1 and the throttle
 * is left alone. Two values live from step to step, the last measured spin and the modulation, and
 * the network methods pass on just these. The stepping is shared through ThrottleModulation and
 * the stream layout through TractionControlSystem, so a change in either place reaches both aids.
 */
#include "physics/aids/LaunchControlSystem.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/aids/ThrottleModulation.h"
#include "physics/aids/TractionControlSystem.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(LaunchControlSystem, "LaunchControlSystem")
PHYSICS_STATIC_CLASS_ID(LaunchControlSystem::Properties, "LaunchControlSystem::Properties")

VehicleElement* LaunchControlSystem::Properties::CreateElement(Vehicle* vehicle) {
  LaunchControlSystem* element = MemNew<LaunchControlSystem>();
  // The record attaches itself, so the element starts with the tuning of the object that created
  // it. A failed allocation is returned as null.
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* LaunchControlSystem::Properties::Clone() const { return MemNew<Properties>(*this); }

void LaunchControlSystem::PreUpdate() {
  const auto* p = dynamic_cast<const Properties*>(m_properties);
  if (m_vehicle == nullptr || p == nullptr) return;
  Vehicle& v = *m_vehicle;
  const Engine& engine = v.GetEngine();
  // The comparisons are strict, so a value exactly on a threshold keeps the aid out: with
  // SpeedThreshold 5 it works at 4.9 m/s but not at 5. Traction control needs a clutch value of
  // exactly 0, so with a ClutchThreshold of 0 or more no single clutch value lets both aids cut.
  const bool works = p->Intensity > 0.0f && v.m_fFrontBrake < 0.9f && engine.GetGear() == 1 &&
                     engine.m_sData.clutch > p->ClutchThreshold &&
                     engine.m_sData.fRps * Engine::kRpsToRpm > p->RpmThreshold && v.m_fSpeed < p->SpeedThreshold;
  if (!works) {
    // The cut is dropped at once, without smoothing. m_previousSpin keeps the value of the last
    // working step and is what the next one compares against.
    m_throttleModulation = 1.0f;
    m_isIntervening = false;
    return;
  }
  // Tuning is filled by position, up smoothing before down, the reverse of the order in this
  // record; swapped floats would still compile. needsGear is false because first gear was checked
  // above.
  const throttle_aid::Tuning tuning{p->SlipThreshold, p->DownMultiplier, p->UpMultiplier, p->Min,
                                    p->UpSmorzer,     p->DownSmorzer,    p->Intensity,    false};
  m_isIntervening = throttle_aid::Update(v, tuning, m_throttleModulation, m_previousSpin);
}

void LaunchControlSystem::SetActive(bool active) {
  ElectronicControlUnit::SetActive(active);
  // Only switching off clears the state; switching on carries on from what is there.
  if (active) return;
  m_previousSpin = 0.0f;
  m_throttleModulation = 1.0f;
  m_isIntervening = false;
}

void LaunchControlSystem::WriteNetState(NET::BitStream& stream) {
  WriteThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}
void LaunchControlSystem::ReadNetState(NET::BitStream& stream) {
  // The helper's result can be dropped because a failed stream leaves both members unchanged.
  // m_isIntervening is not sent, as PreUpdate works it out again.
  ReadThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}
void LaunchControlSystem::WriteCompactNetState(NET::BitStream& stream) {
  WriteCompactThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}
void LaunchControlSystem::ReadCompactNetState(NET::BitStream& stream) {
  ReadCompactThrottleAidState(stream, m_previousSpin, m_throttleModulation);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* LaunchControlSystem::Properties::GetMetadata() {
  using P = Properties;
  // The 10 equals the number of properties registered below, so adding or removing one means
  // changing it too.
  return DescribeClass<P, 10>({"Physics::LaunchControlSystem::Properties", VehicleElement::Properties::GetMetadata(),
                               GetStaticClassID().ToUInt64()},
                              [](ClassProperties& c) {
                                c.Add<GReal>("Intensity", PHYSICS_MEMBER(P, Intensity));
                                // Takes its slot through c.Next() instead of c.Add, and still
                                // counts as one of the ten.
                                MakeSpeedProperty(c.Next(), "SpeedThreshold", PHYSICS_MEMBER(P, SpeedThreshold));
                                c.Add<GReal>("ClutchThreshold", PHYSICS_MEMBER(P, ClutchThreshold));
                                c.Add<GReal>("RpmThreshold", PHYSICS_MEMBER(P, RpmThreshold));
                                c.Add<GReal>("SlipThreshold", PHYSICS_MEMBER(P, SlipThreshold));
                                c.Add<GReal>("DownMultiplier", PHYSICS_MEMBER(P, DownMultiplier));
                                c.Add<GReal>("UpMultiplier", PHYSICS_MEMBER(P, UpMultiplier));
                                c.Add<GReal>("Min", PHYSICS_MEMBER(P, Min));
                                c.Add<GReal>("DownSmorzer", PHYSICS_MEMBER(P, DownSmorzer));
                                c.Add<GReal>("UpSmorzer", PHYSICS_MEMBER(P, UpSmorzer));
                              });
}

KIV::Metadata::Class* LaunchControlSystem::GetMetadata() {
  using E = LaunchControlSystem;
  return DescribeClass<E, 3>(
      {"Physics::LaunchControlSystem", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        // Both flags are published with an "m_b" prefix, unlike the same flags in
        // TractionControlSystem, so a lookup by name must use the spelling of the right class.
        c.Add<GBool>("m_bIsActive", PHYSICS_MEMBER(E, m_isActive));
        c.Add<GBool>("m_bIsIntervening", PHYSICS_MEMBER(E, m_isIntervening));
        c.Add<GReal>("ThrottleModulation", PHYSICS_MEMBER(E, m_throttleModulation));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
