/*
 * Scores the time spent at or above a target speed. Each Update reads the speed of the tracker's
 * vehicle, decides whether the run goes on, and passes that with a speed-dependent factor to the
 * action counter inherited from Manouver. When the run is not going on, the counter's potential
 * points are committed, provided scoring is allowed. Init and Reset both bring the total time back
 * to zero.
 */
#include "challenges/SpeedManouver.h"

#include <cstddef>

#include "challenges/ManouverTracker.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const CObjectId& SpeedManouver::Params::StaticClassID() {
  static const CObjectId s_id("SpeedManouverParams");
  return s_id;
}
const CObjectId& SpeedManouver::Settings::StaticClassID() {
  static const CObjectId s_id("SpeedManouverSettings");
  return s_id;
}
const CObjectId& SpeedManouver::StaticClassID() {
  static const CObjectId s_id("SpeedManouver");
  return s_id;
}

Manouver* SpeedManouver::Params::CreateManouver() const { return MemNew<SpeedManouver>(); }

void SpeedManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  // This virtual call reaches the Reset below, which also clears the base state through
  // Manouver::Reset.
  Reset();
}

void SpeedManouver::Reset() {
  Manouver::Reset();
  TotalTimeAboveTargetSpeed = 0.0f;
}

void SpeedManouver::Update(float dt) {
  const auto* settings = dynamic_cast<const Settings*>(m_poSettings);
  const CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  // Without settings of the right type or a vehicle the step is skipped entirely, so neither the
  // counter nor the total time moves.
  if (settings == nullptr || vehicle == nullptr) return;
  const float speed = vehicle->m_fSpeed;
  // Reaching MinTargetSpeed exactly is enough. Riding the wrong way or in reverse ends the run at
  // any speed.
  const bool above = static_cast<double>(speed) - settings->MinTargetSpeed >= 0.0 && !IsWrongWayRaised() &&
                     !IsReversing();

  float factor = 1.0f;
  const bool canScore = CanScore();
  if (above && canScore) {
    // The place of the speed between the two target speeds picks the factor between MinSpeedMult
    // and MaxSpeedMult. Outside a scoring run the factor stays 1.
    const double t = Lerp01(speed, settings->MinTargetSpeed, settings->MaxTargetSpeed);
    factor = static_cast<float>(Blend(settings->MinSpeedMult, settings->MaxSpeedMult, t));
  }
  // Called in every step that gets this far, also when scoring is not allowed, so the counter sees
  // both the run and its end.
  m_oActionCounter.Update(above, dt, factor, !above);
  if (above) {
    // This time does not depend on CanScore and adds up over several runs until the next Reset.
    TotalTimeAboveTargetSpeed = static_cast<float>(static_cast<double>(TotalTimeAboveTargetSpeed) + dt);
  } else if (canScore) {
    // Comes after the counter's update, so the end of the run is known to the counter before its
    // points are banked.
    m_oActionCounter.CommitPotential(1.0f);
  }
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SpeedManouver::Params::GetMetadata() {
  using P = SpeedManouver::Params;
  return DescribeClass<P, 1>(
      {"SpeedManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(P, Dummy), sizeof(GReal)); });
}

KIV::Metadata::Class* SpeedManouver::Settings::GetMetadata() {
  using S = SpeedManouver::Settings;
  // The 4 matches the number of properties added below; a new setting needs both changed.
  return DescribeClass<S, 4>(
      {"SpeedManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("MinTargetSpeed", offsetof(S, MinTargetSpeed), sizeof(GReal));
        p.Add<GReal>("MaxTargetSpeed", offsetof(S, MaxTargetSpeed), sizeof(GReal));
        p.Add<GReal>("MinSpeedMult", offsetof(S, MinSpeedMult), sizeof(GReal));
        p.Add<GReal>("MaxSpeedMult", offsetof(S, MaxSpeedMult), sizeof(GReal));
      });
}

KIV::Metadata::Class* SpeedManouver::GetMetadata() {
  using M = SpeedManouver;
  return DescribeClass<M, 1>({"SpeedManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("TotalTimeAboveTargetSpeed", offsetof(M, TotalTimeAboveTargetSpeed),
                                            sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop
