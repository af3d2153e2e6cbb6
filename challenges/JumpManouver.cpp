/*
 * Follows a flight through a small state machine held in m_bInFlight and m_bSpoiled. Update
 * detects the take-off, measures height and distance while the wheels are off the ground and feeds
 * the action counter a rate made from them. The touch-down goes to Land, which turns the bike's
 * attitude into a factor and commits the potential points with it. Damage, respawn and abort
 * arrive between updates and change the same flags, so the next Update carries on from the state
 * they leave.
 */
#include "challenges/JumpManouver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "challenges/ManouverTracker.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr float kJumpRadToDeg = 57.2957763671875f;
const KIV::GVector3 kJumpWorldUp{0.0f, 1.0f, 0.0f};

// Zeroes y when dropY is set and z otherwise. The vector is taken by value, so the caller's copy
// keeps its component.
KIV::GVector3 Flattened(KIV::GVector3 v, bool dropY) {
  (dropY ? v.y : v.z) = 0.0f;
  return v;
}

}  // namespace

const CObjectId& JumpManouver::Params::StaticClassID() {
  static const CObjectId s_id("JumpManouverParams");
  return s_id;
}
const CObjectId& JumpManouver::Settings::StaticClassID() {
  static const CObjectId s_id("JumpManouverSettings");
  return s_id;
}
const CObjectId& JumpManouver::StaticClassID() {
  static const CObjectId s_id("JumpManouver");
  return s_id;
}

Manouver* JumpManouver::Params::CreateManouver() const { return MemNew<JumpManouver>(); }

void JumpManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  Reset();
}

void JumpManouver::Reset() {
  Manouver::Reset();
  m_fJumpLength = 0.0f;
  m_fJumpHeight = 0.0f;
  m_bInFlight = false;
  m_fLastJumpLength = 0.0f;
  m_fLastJumpHeight = 0.0f;
  m_fLastLandingRoll = 0.0f;
  m_fLastLandingPitch = 0.0f;
  m_fLastLandingYaw = 0.0f;
  m_fLastJumpDuration = 0.0f;
}

void JumpManouver::Update(float dt) {
  // Settings of another record type fail the dynamic_cast and come back null; the update then does
  // nothing, not even feeding the counter.
  const Settings* s = OwnSettings();
  CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  if (s == nullptr || vehicle == nullptr) return;
  // Wrong-way riding and reversing block only a new take-off; a flight already running goes on.
  const bool canTakeOff = !IsWrongWayRaised() && !IsReversing();

  // The lowest wheel's height above its contact; a wheel on the ground makes it 0.
  float h = 100000.0f;
  // Stops at the first grounded wheel, since nothing can be lower than 0. A wheel that reads below
  // its contact point also counts as 0.
  for (KIV::uint32 i = 0; i < vehicle->GetNumWheels() && h > 0.0f; ++i) {
    const Physics::Wheel& wheel = *vehicle->GetWheel(i);
    if (wheel.m_bOnGround) {
      h = 0.0f;
    } else {
      h = std::min(h, std::max(0.0f, wheel.m_vPos.y - wheel.m_sContact.m_positionBump.y));
    }
  }

  // A spoiled flight scores nothing more and ends at the touch-down (not at once, which would let a
  // new flight start in mid-air).
  const bool inAir = m_bInFlight ? AreAllWheelsOffGround() : h > s->JumpMinHeight;

  // Stays false on the take-off update, so scoring begins one update later, when there is a
  // distance to measure.
  bool airborne = false;
  const CIReference& frame = vehicle->m_reference;
  if (inAir && m_bSpoiled) {
    // Nothing until the touch-down.
  } else if (inAir) {
    if (m_bInFlight) {
      if (h > m_fJumpHeight) m_fJumpHeight = h;
      KIV::GVector3 along;
      // The distance is the straight line in all three dimensions from the point where the flight
      // was recognised, so climbing and falling count towards it too.
      frame.m_position.Subtract(m_vTakeOff, along);
      m_fJumpLength = along.Length();
      // Copied on each flying update because Land zeroes the running values; the copies still
      // describe the jump after it has ended.
      m_fLastJumpLength = m_fJumpLength;
      m_fLastJumpHeight = m_fJumpHeight;
      airborne = true;
    } else if (canTakeOff && frame.GetAxis(1).Dot(kJumpWorldUp) > 0.3f && vehicle->m_fSpeed > 0.5f && CanScore()) {
      m_bInFlight = true;
      m_vTakeOff = frame.m_position;
    }
  } else if (m_bInFlight) {
    // A spoiled flight ends here without Land, so no landing events are raised and nothing is
    // committed.
    if (m_bSpoiled) {
      m_bInFlight = false;
      m_bSpoiled = false;
    } else {
      Land(*s);
    }
  }

  // With all multipliers at 1, a height of 2 and a length of 10 give a rate of 12. Rates below 1
  // are raised to 1, so a small hop still earns at the base rate.
  const double rate =
      (static_cast<double>(s->JumpHeightMultiplier) * m_fJumpHeight +
       static_cast<double>(s->JumpLengthMultiplier) * m_fJumpLength) *
      s->PointsMultiplier;
  const float factor = rate > 1.0 ? static_cast<float>(rate) : 1.0f;
  const bool scoring = m_bInFlight && airborne;
  // Runs after the flight logic, so on the landing update Land has already committed the potential
  // before the counter is told that scoring has stopped.
  m_oActionCounter.Update(scoring, dt, factor, !scoring);
}

// Called from Update once the vehicle is known to exist, which is why the tracker and vehicle are
// used here without a null test.
void JumpManouver::Land(const Settings& s) {
  CZL_PhysicsComponent* vehicle = m_pTracker->GetVehicle();
  const CIReference& frame = vehicle->m_reference;
  // Cleared so that the peak-height comparison of the next flight starts from 0 after a landing.
  m_fJumpLength = 0.0f;
  m_fJumpHeight = 0.0f;

  // The first grounded wheel supplies the ground normal, so pitch is judged against the slope
  // landed on; world up stands in if no wheel reports contact.
  KIV::GVector3 normal = kJumpWorldUp;
  for (KIV::uint32 i = 0; i < vehicle->GetNumWheels(); ++i) {
    const Physics::Wheel& wheel = *vehicle->GetWheel(i);
    if (wheel.m_bOnGround) {
      normal = wheel.m_sContact.m_normal;
      break;
    }
  }
  const float pitch = KIV::AngleTo(Flattened(frame.GetAxis(1), false), Flattened(normal, false)) * kJumpRadToDeg;
  const float side = frame.GetAxis(0).y;
  float roll = 90.0f;
  // The ends are handled apart so that rounding cannot push asin outside its domain. Between them
  // the sign is kept: a side axis with y = 0.5 gives 30 degrees, and -0.5 gives -30.
  if (side < -0.9999f) {
    roll = -90.0f;
  } else if (!(side > 0.9999f)) {
    roll = std::asin(side) * kJumpRadToDeg;
  }
  // Yaw compares the bike's heading with the track's direction in the horizontal plane. Without a
  // play component or a current spline sample it stays 0 and is looked up as a perfectly aligned
  // landing.
  float yaw = 0.0f;
  const CZL_PlayComponent* play = m_pTracker->GetPlayComponent();
  const CZL_SplineInfo* sample = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
  if (sample != nullptr) {
    yaw = KIV::AngleTo(Flattened(frame.GetAxis(2), true), Flattened(sample->Tangent, true)) * kJumpRadToDeg;
  }

  if (vehicle->m_fSpeed < 0.1f || IsWrongWayRaised()) {
    m_LandingMultiplier = 0.0f;
  } else {
    // The three factors multiply, so 1.5, 1.2 and 1 give 1.8, and a 0 from any one of them loses
    // the whole jump.
    m_LandingMultiplier = LookupThresholdValue(s.RollBonus, roll) *
                          (LookupThresholdValue(s.PitchBonus, pitch) * LookupThresholdValue(s.YawBonus, yaw));
  }
  // Handlers told here can read the new landing multiplier, but the last roll, pitch, yaw and
  // duration still belong to the previous landing.
  LandingEvaluated.Emit(nullptr);
  m_fLastLandingRoll = roll;
  // The accumulator is read before CommitPotential so that the duration is that of the flight
  // being banked.
  m_fLastJumpDuration = m_oActionCounter.GetAccumulator();
  m_fLastLandingPitch = pitch;
  m_fLastLandingYaw = yaw;
  m_oActionCounter.CommitPotential(m_LandingMultiplier);
  LandingScored.Emit(nullptr);
  // Cleared after both events, so IsInFlight still answers true while their handlers run.
  m_bInFlight = false;
  m_bSpoiled = false;
}

// No attitude is looked up here, so the last roll, pitch and yaw keep the values of the latest
// landing. Clearing the flags stops the next Update from landing the same flight again.
void JumpManouver::OnRespawn() {
  LandingEvaluated.Emit(nullptr);
  m_fLastJumpDuration = m_oActionCounter.GetAccumulator();
  m_LandingMultiplier = 1.0f;
  m_oActionCounter.CommitPotential(1.0f);
  LandingScored.Emit(nullptr);
  m_bInFlight = false;
  m_bSpoiled = false;
}

void JumpManouver::OnDamage(const DamageComponent::DamageEventParams& params) {
  // The comparison is strict: damage equal to the threshold leaves the flight intact. Damage
  // outside a flight is ignored.
  if (!m_bInFlight || m_poSettings == nullptr || !(params.m_fDamageQuote > m_poSettings->DamageThreshold)) return;
  // m_bInFlight stays set on purpose of the state machine: Update holds the spoiled flight until a
  // wheel touches down.
  m_bSpoiled = true;
  m_LandingMultiplier = 0.0f;
  m_oActionCounter.ResetStreak();
}

// Drops the flight at once and raises no landing events, unlike a respawn.
void JumpManouver::Abort() {
  m_oActionCounter.ResetStreak();
  m_LandingMultiplier = 0.0f;
  m_bInFlight = false;
  m_bSpoiled = false;
}

// The flag keeps this true on the take-off update, before any points accrue, and through the rest
// of a spoiled flight.
bool JumpManouver::IsRunning() const { return Manouver::IsRunning() || m_bInFlight; }

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* JumpManouver::Params::GetMetadata() {
  using P = JumpManouver::Params;
  return DescribeClass<P, 1>(
      {"JumpManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(P, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* JumpManouver::Settings::GetMetadata() {
  using S = JumpManouver::Settings;
  // The 7 matches the entries added below, four numbers and three threshold arrays; a new field
  // needs both an entry and a higher count.
  return DescribeClass<S, 7>(
      {"JumpManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("PointsMultiplier", offsetof(S, PointsMultiplier), sizeof(GReal));
        p.Add<GReal>("JumpMinHeight", offsetof(S, JumpMinHeight), sizeof(GReal));
        p.Add<GReal>("JumpHeightMultiplier", offsetof(S, JumpHeightMultiplier), sizeof(GReal));
        p.Add<GReal>("JumpLengthMultiplier", offsetof(S, JumpLengthMultiplier), sizeof(GReal));
        p.AddArray<ActionCounter::Threshold>("PitchBonus", offsetof(S, PitchBonus), sizeof(S::PitchBonus));
        p.AddArray<ActionCounter::Threshold>("YawBonus", offsetof(S, YawBonus), sizeof(S::YawBonus));
        p.AddArray<ActionCounter::Threshold>("RollBonus", offsetof(S, RollBonus), sizeof(S::RollBonus));
      });
}

KIV::Metadata::Class* JumpManouver::GetMetadata() {
  using M = JumpManouver;
  // Describes the measured values only; the flight flags and the take-off position are not among
  // the entries.
  return DescribeClass<M, 9>({"JumpManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_fJumpLength", offsetof(M, m_fJumpLength), sizeof(GReal));
                               p.Add<GReal>("m_fJumpHeight", offsetof(M, m_fJumpHeight), sizeof(GReal));
                               p.Add<GReal>("m_LandingMultiplier", offsetof(M, m_LandingMultiplier), sizeof(GReal));
                               p.Add<GReal>("m_fLastJumpLength", offsetof(M, m_fLastJumpLength), sizeof(GReal));
                               p.Add<GReal>("m_fLastJumpHeight", offsetof(M, m_fLastJumpHeight), sizeof(GReal));
                               p.Add<GReal>("m_fLastLandingRoll", offsetof(M, m_fLastLandingRoll), sizeof(GReal));
                               p.Add<GReal>("m_fLastLandingPitch", offsetof(M, m_fLastLandingPitch), sizeof(GReal));
                               p.Add<GReal>("m_fLastLandingYaw", offsetof(M, m_fLastLandingYaw), sizeof(GReal));
                               p.Add<GReal>("m_fLastJumpDuration", offsetof(M, m_fLastJumpDuration), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop
