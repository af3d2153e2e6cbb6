/*
 * Models the rider as a point mass held to the bike by a spring and damper, and derives falls and
 * the drawn pose from it. Update stores the spring force, runs the fall test on it and puts the
 * reaction on the bike; PostUpdate then moves the mass with that stored force, so the two must run
 * in this order. The drawn pose follows the mass and blends to a fixed attachment point when the
 * bike hardly moves. Large forces or angles end in a fall, smaller ones in a timed lean reduction.
 */
#include "physics/pilot/ZERider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/RagdollLimitControl.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(ZERider, "ZERider")
PHYSICS_STATIC_CLASS_ID(ZERider::Properties, "ZERider::Properties")

namespace {

constexpr float kZEPi = 3.14159265f;
// Below this speed (m/s) a bike with no wheel on the ground is resting on its body: no jump is
// flown at walking pace.
constexpr float kLyingSpeed = 1.0f;

// Unit vector and length of an offset; a zero offset gives a zero direction and length.
void SplitOffset(const KIV::GVector3& offset, KIV::GVector3& direction, float& length) {
  length = std::sqrt(LengthSquared(offset));
  direction = length > 0.0f ? offset * (1.0f / length) : KIV::GVector3{};
}

// m / length limited to lo..hi; no share along an offset of zero length.
float OffsetShare(float m, float length, float lo, float hi) {
  // The negated test also turns away a NaN length, and it keeps the division below from a zero
  // one. With m 0.3 and length 0.2 the ratio 1.5 is cut to hi.
  if (!(length > 0.0f)) return 0.0f;
  return std::clamp(m / length, lo, hi);
}

// Rotation only: callers add the body's position themselves.
KIV::GVector3 BodyToWorld(const KIV::GMatrix& pose, const KIV::GVector3& v) { return FromRows(pose, v); }

}  // namespace

VehicleElement* ZERider::Properties::CreateElement(Vehicle* vehicle) {
  ZERider* rider = MemNew<ZERider>();
  // Attached before it is returned, so the caller gets a rider that already has its vehicle and
  // record, or null when none could be made.
  if (rider != nullptr) rider->Attach(vehicle, this);
  return rider;
}

VehicleElement::Properties* ZERider::Properties::Clone() const { return MemNew<Properties>(*this); }

// One shared default record stands in when m_properties is not of this class, so callers can use
// the reference without a check.
const ZERider::Properties& ZERider::CastZEProperties() const {
  static const Properties s_defaults;
  const Properties* p = KIV::CachedDynamicCast<const Properties>(m_properties);
  return p != nullptr ? *p : s_defaults;
}

void ZERider::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // Reset looks up an element only while its pointer is null. Without this clearing, a rider
  // attached to another vehicle would keep using the elements of the former one.
  m_inputHandler = nullptr;
  m_bikeInputHandler = nullptr;
  m_ragdollLimitControl = nullptr;
  Rider::Attach(vehicle, properties);
}

void ZERider::Reset() {
  Rider::Reset();
  // Without a vehicle m_resetDone is not set here, so an Update that finds it false tries the
  // reset again.
  if (m_vehicle == nullptr) return;
  const Properties& p = ZEProperties();
  if (m_inputHandler == nullptr) m_inputHandler = m_vehicle->FindElementById(CObjectId("InputHandler"));
  // Null when the element is of another class; DetectFall then decides nothing.
  m_bikeInputHandler = dynamic_cast<const BikeInputHandler*>(m_inputHandler);
  if (m_ragdollLimitControl == nullptr) m_ragdollLimitControl = m_vehicle->FindElementById(CObjectId("RagdollLimitControl"));
  if (auto* limit = dynamic_cast<RagdollLimitControl*>(m_ragdollLimitControl)) limit->Unregister(this);
  m_syncedCode = 0;
  m_syncedCodeTime = 0.0f;
  // Must come before the rest position and velocity, which both read the rows of m_transformation.
  UpdateRiderFrame();
  // The sag at which the spring carries the rider's weight. With gravity 10, mass 80 and stiffness
  // 16000 it is 0.05: starting that far below the rest point, the spring pulls up with 800, just
  // the weight, and the rider does not bounce after a reset. A zero stiffness gives no sag instead
  // of a division by zero.
  m_staticDeflection = p.Stiffness != 0.0f ? Gravity() * p.Mass / p.Stiffness : 0.0f;
  m_position = ComputeRestPosition();
  m_position.y -= m_staticDeflection;
  m_speed = ComputeRestVelocity(m_position);
  m_interpolateTime = 0.0f;
  m_resetDone = true;
  const CIReference& body = m_vehicle->m_reference;
  m_transformation = body.m_pose;
  SetRow(m_transformation, 3, m_position);
  // A zero offset counts as not set. One given through SetGfxOffset, or worked out by an earlier
  // reset, is kept.
  if (m_gfxOffset.x == 0.0f && m_gfxOffset.y == 0.0f && m_gfxOffset.z == 0.0f) m_gfxOffset = m_vehicle->m_vCM + p.GfxOffset;
  // UpdateGraphicPose projects on these unit directions and divides by these lengths, so a change
  // of the physics offsets in the record shows there only after the next reset.
  SplitOffset(p.DeltaFrontPhysicsOffset, m_deltaFrontDirection, m_deltaFrontLength);
  SplitOffset(p.DeltaRearPhysicsOffset, m_deltaRearDirection, m_deltaRearLength);
  SplitOffset(p.DeltaSidePhysicsOffset, m_deltaSideDirection, m_deltaSideLength);
  m_deltaPos = KIV::GVector3{};
}

void ZERider::SetSpringEnabled(bool on) {
  if (on == m_springEnabled) return;
  m_springEnabled = on;
  // The mass starts again at the rest point and at its velocity, so the first spring force is not
  // built from a stale distance.
  if (on && m_vehicle != nullptr) {
    m_position = ComputeRestPosition();
    m_speed = ComputeRestVelocity(m_position);
  }
}

// The point the spring pulls the mass to, in world space. It moves with the rider's demands, so
// leaning back or to a side shifts the load on the bike. Needs a vehicle.
KIV::GVector3 ZERider::ComputeRestPosition() const {
  const Properties& p = ZEProperties();
  // The front term is subtracted because forward positions are negative: at -0.5 half the front
  // offset is added.
  KIV::GVector3 o = m_riderPosition > 0.0f ? p.PhysicsOffset + p.DeltaRearPhysicsOffset * m_riderPosition
                                           : p.PhysicsOffset - p.DeltaFrontPhysicsOffset * m_riderPosition;
  o = o - p.DeltaSidePhysicsOffset * m_riderWeight;
  const CIReference& body = m_vehicle->m_reference;
  // The same offset is turned once by the bike's pose and once by the rider's lagging frame. A
  // StablePositionBlend of 0 follows the bike, 1 the rider's frame, and 0.5 lies halfway.
  const KIV::GVector3 a = BodyToWorld(body.m_pose, o);
  const KIV::GVector3 b = BodyToWorld(m_transformation, o);
  return body.m_position + a + (b - a) * p.StablePositionBlend;
}

KIV::GVector3 ZERider::ComputeRestVelocity(const KIV::GVector3& point) const {
  const CIReference& body = m_vehicle->m_reference;
  // Velocity of a point fixed to the turning bike: the linear velocity plus the share of the
  // rotation at that distance from the body's position.
  KIV::GVector3 v = body.m_linearVelocity + Cross(body.m_angularVelocity, point - body.m_position);
  // Across the bike the rider moves with the body.
  const KIV::GVector3 right = Row(m_transformation, 0);
  // Swaps the component along the right axis for the body's own. If rolling gives the point 3
  // across the bike while the body moves at 1, the result is 1, so the damper does not act on the
  // roll's sideways speed. The axis must have unit length.
  return v + right * Dot(right, body.m_linearVelocity - v);
}

void ZERider::Update() {
  if (!m_resetDone) Reset();
  if (m_isFallen || m_vehicle == nullptr) return;
  UpdateRiderFrame();
  // With the spring off the bike carries no rider load, and the fall test below is skipped as
  // well.
  if (!m_springEnabled) return;
  const Properties& p = ZEProperties();
  const KIV::GVector3 rest = ComputeRestPosition();
  const KIV::GVector3 w = ComputeRestVelocity(rest);
  const KIV::GVector3 d = rest - m_position;
  m_force = d * p.Stiffness + (w - m_speed) * p.Damp;
  CIReference& body = m_vehicle->m_reference;
  // The stretch in the bike's axes: side, up and forward.
  m_deltaPos = {Dot(body.GetAxis(0), d), Dot(body.GetAxis(1), d), Dot(body.GetAxis(2), d)};
  // Comes before the force reaches the bike: DetectFall takes m_force by reference and zeroes it
  // on a fall, so the lines below then add nothing.
  if (m_fallDetection) DetectFall(m_force);
  // Near standstill only the vertical part loads the bike, so the spring's level pull cannot push
  // or tip a standing one. The mass itself still gets the full force in PostUpdate.
  if (m_vehicle->m_fSpeed < 1.0f) {
    body.AddForceAtPoint(rest, KIV::GVector3{0.0f, -m_force.y, 0.0f});
  } else {
    body.AddForceAtPoint(rest, -m_force);
  }
}

void ZERider::PostUpdate() {
  Rider::PostUpdate();
  if (m_isFallen || m_vehicle == nullptr) return;
  const Properties& p = ZEProperties();
  const float dt = StepLength();
  if (m_springEnabled) {
    // A zero mass gets no spring acceleration rather than a division by zero; gravity still pulls
    // it.
    const float inverseMass = p.Mass != 0.0f ? 1.0f / p.Mass : 0.0f;
    m_speed.x += m_force.x * inverseMass * dt;
    m_speed.y += (m_force.y * inverseMass - Gravity()) * dt;
    m_speed.z += m_force.z * inverseMass * dt;
    // Uses the speed just updated, not the one from the start of the step. This order keeps a
    // stiff spring from gaining energy as it would with the old speed.
    m_position = m_position + m_speed * dt;
  } else {
    // Without the spring the mass is carried along at the rest point, and the force is cleared so
    // that no old value is left for readers.
    m_position = ComputeRestPosition();
    m_speed = ComputeRestVelocity(m_position);
    m_force = KIV::GVector3{};
  }
  // The weight of the attached pose moves between 0 and 1 at 2 per second, so a full change takes
  // half a second. Riding with the spring on lowers it; standing or a disabled spring raises it.
  if (m_springEnabled && m_vehicle->m_fSpeed > 0.3f) {
    m_interpolateTime = std::max(0.0f, m_interpolateTime - 2.0f * dt);
  } else {
    m_interpolateTime = std::min(1.0f, m_interpolateTime + 2.0f * dt);
  }
  // The blend works on the pose built just before it, and the copy for drawing is taken after
  // both.
  UpdateGraphicPose();
  BlendToAttachedPose();
  m_graphicTransformation = m_transformation;

  // The remaining time counts through the hold and then the fade. With reduction 0.6, hold 0.5 and
  // fade 0.4 it starts at 0.9: the share stays clamped to 1 and the value at 0.6 until 0.4 is
  // left, at 0.2 the value is 0.8, and it ends at 1. A fade of 0.01 or less is skipped, which also
  // avoids dividing by zero.
  if (m_currentLeanReductionTime > 0.0f) {
    if (m_leanReductionExtraTime > 0.01f) {
      const float share = std::clamp(m_currentLeanReductionTime / m_leanReductionExtraTime, 0.0f, 1.0f);
      m_leanReduction = 1.0f + (m_totalLeanReduction - 1.0f) * share;
    } else {
      m_leanReduction = m_totalLeanReduction;
    }
    m_currentLeanReductionTime -= dt;
  } else {
    m_leanReductionKind = kLeanReductionNone;
    m_leanReduction = m_totalLeanReduction = 1.0f;
    m_currentLeanReductionTime = m_leanReductionTime = m_leanReductionExtraTime = m_totalLeanReductionTime = 0.0f;
  }
  // A code taken by ReadNetState runs out on the local clock, even if no further state arrives.
  if (m_syncedCodeTime > 0.0f) {
    m_syncedCodeTime -= dt;
  } else {
    m_syncedCode = 0;
    m_syncedCodeTime = 0.0f;
  }
}

// Overwrites a reduction already running, so DetectFall calls it only when there is none. Needs a
// vehicle for the semi-fall hooks; a landing calls no hook.
void ZERider::StartLeanReduction(KIV::int32 kind, float reduction, float holdTime, float fadeTime) {
  m_leanReductionKind = kind;
  m_totalLeanReduction = reduction;
  m_currentLeanReductionTime = m_totalLeanReductionTime = holdTime + fadeTime;
  m_leanReductionTime = holdTime;
  m_leanReductionExtraTime = fadeTime;
  if (kind == kLeanReductionSemiHighSide) {
    m_vehicle->OnSemiHighSide();
  } else if (kind == kLeanReductionSemiLowSide || kind == kLeanReductionHighSpeedSemiLowSide) {
    m_vehicle->OnSemiLowSide();
  }
}

// The order of the tests is their rank: lean, pitch, a requested fall, then the forces, and the
// first that holds names the kind. A limit of zero or less switches its test off. The force is
// zeroed when the rider falls.
void ZERider::DetectFall(KIV::GVector3& force) {
  if (m_isFallen || m_vehicle == nullptr) return;
  // The lean and travel measurements come from the bike's input handler; without one no fall is
  // decided.
  const BikeInputHandler* handler = m_bikeInputHandler;
  if (handler == nullptr) return;
  const Properties& p = ZEProperties();
  const CIReference& body = m_vehicle->m_reference;
  // Part of the ground's own slope is taken off the lean: lean 1.0 on terrain 0.4 with a factor of
  // 0.5 counts as 0.8.
  const float c = std::fabs(handler->m_currentLean - handler->m_terrainLean * p.FallTerrainLeanReduction);
  const float s = handler->m_speedDirectionAngle;
  const float v = m_vehicle->m_fSpeed;
  // No wheel on the ground at a standstill is a bike lying on its side, not one in the air: read as
  // airborne, its rider stayed on it until the AI's blocked test put it back, and no fall was seen.
  const bool airborne = handler->m_isAirborne && !(v < kLyingSpeed);
  const float F = std::sqrt(LengthSquared(force));
  const KIV::GVector3& u = body.GetAxis(1);
  const KIV::GVector3& f = body.GetAxis(2);

  KIV::uint32 kind = kFallNone;
  bool fall = false;
  if (p.FallLeanLimit > 0.0f && c > p.FallLeanLimit && !airborne) {
    kind = kFallLoSide;
    fall = true;
  }
  if (!fall && p.FallPitchLimit > 0.0f && !airborne) {
    // Pitch counts only when one of the first two wheels is near the ground, so a jump may pitch
    // freely; a start height of zero or less drops this condition. The front wheel's radius serves
    // for both wheels. With wheel y 0.9, radius 0.3 and bump y 0.1 the height is 0.2, which passes
    // a start height of 0.5. Without a front wheel the condition cannot be met.
    const float e = p.FallPitchLimitStartCheckHeight;
    bool test = e <= 0.0f;
    const Wheel* front = m_vehicle->GetWheel(0);
    if (!test && front != nullptr) {
      for (KIV::uint32 i = 0; i < 2 && !test; ++i) {
        const Wheel* wheel = m_vehicle->GetWheel(i);
        if (wheel == nullptr) continue;
        const float h = wheel->m_vPos.y - 2.0f * front->m_fWheelRadius - wheel->m_sContact.m_positionBump.y;
        test = e > h;
      }
    }
    if (test) {
      // The arcsine alone cannot tell an upright bike from one turned over, so the up axis
      // decides. A forward y of 0.5 is 30 degrees upright and 150 degrees upside down.
      const float a = std::fabs(LimitedAsin(f.y));
      const float pitch = u.y > 0.0f ? a : kZEPi - a;
      if (pitch > p.FallPitchLimit) {
        // Turned over with the side axis the nearer to vertical, the bike rolled over its side (a
        // lean too steep, missed while its wheels were off the ground), not over its tail or nose.
        const KIV::GVector3& r = body.GetAxis(0);
        if (u.y <= 0.0f && std::fabs(r.y) > std::fabs(f.y)) {
          kind = kFallLoSide;
        } else {
          kind = f.y > 0.0f ? kFallWheelie : kFallStoppie;
        }
        fall = true;
      }
    }
  }
  if (!fall && m_fallRequested) {
    // RequestFall sets only the flag, so the kind is whatever m_fallKind already holds.
    kind = m_fallKind;
    fall = true;
  }
  // At or below this speed only lean, pitch or a request can bring the rider down, and no lean
  // reduction starts.
  if (!fall && v > p.FallMinSpeed) {
    if (p.FallForceLimit > 0.0f && F > p.FallForceLimit) {
      kind = kFallHiSide;
      // Compared as squares, which spares a root.
      fall = true;
    } else if (p.FallHorizontalForceLimit > 0.0f &&
               force.x * force.x + force.z * force.z > p.FallHorizontalForceLimit * p.FallHorizontalForceLimit) {
      kind = kFallHiSide;
      fall = true;
    } else if (p.FallAngularSpeedLimit > 0.0f && std::sqrt(LengthSquared(body.m_angularVelocity)) > p.FallAngularSpeedLimit) {
      kind = kFallHiSide;
      fall = true;
    } else if (p.FallVerticalForceLimit > 0.0f && std::fabs(force.y) > p.FallVerticalForceLimit) {
      kind = kFallCollision;
      fall = true;
    } else if (p.FallSideAngle > 0.0f) {
      // FallSideAngle also gates the lean reductions: with it at zero neither landings nor
      // semi-falls are looked at. A slide beyond the angle but with too little force starts
      // nothing.
      if (s > p.FallSideAngle) {
        if (F > p.FallSideForceLimit) {
          // The same slide throws an upright bike over the high side and drops a deeply leaned one
          // on its low side.
          kind = c > p.FallHighSideThresholdAngle ? kFallLoSide : kFallHiSide;
          fall = true;
        }
      } else if (m_leanReductionKind == kLeanReductionNone) {
        // Reached only while no reduction runs, so a lasting slide does not restart the timer at
        // each step. A hard landing goes before a semi-fall.
        if (p.LandingForceLimit > 0.0f && std::fabs(force.y) > p.LandingForceLimit) {
          StartLeanReduction(kLeanReductionLanding, p.LandingLeanReduction, p.LandingLeanReductionTime,
                             p.LandingLeanReductionExtraTime);
        } else if (p.SemiFallSideAngle > 0.0f && s > p.SemiFallSideAngle && m_vehicle->m_fThrottle < 0.5f) {
          // A milder slide with the throttle under half: deep lean gives a semi low side, split by
          // speed into two sets of values, and less lean a semi high side.
          if (c > p.SemiHighSideThresholdAngle) {
            if (v < p.SemiLowSideSpeedThreshold) {
              StartLeanReduction(kLeanReductionSemiLowSide, p.SemiLowSideLeanReduction, p.SemiLowSideLeanReductionTime,
                                 p.SemiLowSideLeanReductionExtraTime);
            } else {
              StartLeanReduction(kLeanReductionHighSpeedSemiLowSide, p.HighSpeedSemiLowSideLeanReduction,
                                 p.HighSpeedSemiLowSideLeanReductionTime, p.HighSpeedSemiLowSideLeanReductionExtraTime);
            }
          } else {
            StartLeanReduction(kLeanReductionSemiHighSide, p.SemiHighSideLeanReduction, p.SemiHighSideLeanReductionTime,
                               p.SemiHighSideLeanReductionExtraTime);
          }
        }
      }
    }
  }
  if (!fall) return;
  m_fallKind = kind;
  // The roll is put on the bike before StartFall lets the rider go.
  if (kind == kFallHiSide) ApplyHighSideRoll();
  force = KIV::GVector3{};  // no reaction on the bike in the step of the fall
  StartFall();
}

// Turns the rear wheel's sideways speed into a roll of the bike; without a rear wheel the spin
// stays as it is.
void ZERider::ApplyHighSideRoll() {
  const Wheel* rear = m_vehicle->GetWheel(1);
  if (rear == nullptr) return;
  CIReference& body = m_vehicle->m_reference;
  const KIV::GVector3 f = body.GetAxis(2);
  const float h = m_vehicle->m_vCM.y;
  const float roll = h * -Dot(rear->m_vSide, rear->m_vSpeed);
  // Replaces the spin about the forward axis and leaves the rest alone. With height 0.6 and side
  // speed -5 the roll is 3; a bike already rolling at 1 gets 2 more.
  body.m_angularVelocity = body.m_angularVelocity + f * (roll - Dot(f, body.m_angularVelocity));
}

// Turns the mass's offset from its neutral point into a drawn position and pitch. The part along
// each physics direction is taken out and replaced by the matching graphic offset, scaled by how
// far along the mass is. Reads the rows UpdateRiderFrame leaves in m_transformation, so that has
// to run first.
void ZERider::UpdateGraphicPose() {
  const Properties& p = ZEProperties();
  const CIReference& body = m_vehicle->m_reference;
  const KIV::GVector3 r = body.GetAxis(0);
  const KIV::GVector3 u = body.GetAxis(1);
  const KIV::GVector3 f = body.GetAxis(2);
  const KIV::GVector3 q = m_position - body.m_position;
  KIV::GVector3 d = KIV::GVector3{Dot(r, q), Dot(u, q), Dot(f, q)} - p.PhysicsOffset;
  float a = p.NeutralGfxAngle;
  const bool moving = m_vehicle->m_fSpeed > 0.3f;
  if (d.z >= 0.0f) {
    // With a front length of 0.2 and the mass 0.1 along it, k is 0.5: half the graphic offset and
    // an angle halfway to the front one. The whole projection is removed even where k is clamped,
    // so the excess does not reach the pose.
    const float m = Dot(d, m_deltaFrontDirection);
    const float k = OffsetShare(m, m_deltaFrontLength, 0.0f, 1.0f);
    d = d - m_deltaFrontDirection * m;
    if (moving) {
      d = d + p.DeltaFrontGfxOffset * k;
      a = a + (p.DeltaFrontGfxAngle - a) * k;
    }
  } else {
    const float m = Dot(d, m_deltaRearDirection);
    float share = m_deltaRearLength > 0.0f ? m / m_deltaRearLength : 0.0f;
    // Facing down a slope the mass falls back less into the rear pose: at an up y of 0.5 the share
    // is halved, and upside down it is zero.
    if (f.y < 0.0f) share *= std::max(u.y, 0.0f);  // nose down
    const float k = std::clamp(share, 0.0f, 1.0f);
    d = d - m_deltaRearDirection * m;
    if (moving) {
      d = d + p.DeltaRearGfxOffset * k;
      a = a + (p.DeltaRearGfxAngle - a) * k;
    }
  }
  {
    const float m = Dot(d, m_deltaSideDirection);
    // One offset serves both sides, so the share runs from -1 to 1 and a negative one mirrors it.
    const float k = OffsetShare(m, m_deltaSideLength, -1.0f, 1.0f);
    d = d - m_deltaSideDirection * m;
    if (moving) d = d + p.DeltaSideGfxOffset * k;
  }
  const float upLimit = std::fabs(p.DeltaUpGfxOffset);
  // The sag is added back so a resting rider is drawn unmoved: with the mass 0.05 low and a sag of
  // 0.05 the sum is 0. The limit is made positive above because clamp needs its lower bound not
  // above the upper.
  const float y = std::clamp((m_staticDeflection + d.y) * p.DeltaUpGfxFactor, -upLimit, upLimit);
  d.y = moving ? y : 0.0f;
  KIV::GVector3 l = m_gfxOffset - m_vehicle->m_vCM + d;
  // The drawn rider does not sink below the saddle. The missing height becomes forward pitch, one
  // radian per unit: 0.1 too low adds 0.1, up to GfxMaxLandingAngle.
  if (p.GfxSaddleHeight > l.y) {
    a += std::min(p.GfxSaddleHeight - l.y, p.GfxMaxLandingAngle);
    l.y = p.GfxSaddleHeight;
  }
  m_localPosition = l;
  m_localHeight = l.y;
  // The pitch about the rider's own lateral axis, applied before the rider frame.
  const float ca = std::cos(a);
  const float sa = std::sin(a);
  // Both rows are copied first, since each new row is made from both old ones. A positive angle
  // tips the up axis forward.
  const KIV::GVector3 up = Row(m_transformation, 1);
  const KIV::GVector3 forward = Row(m_transformation, 2);
  SetRow(m_transformation, 1, up * ca + forward * sa);
  SetRow(m_transformation, 2, up * -sa + forward * ca);
  KIV::GVector3 translation;
  // The place comes from the bike's pose, while the rotation rows stay those of the rider's frame.
  KIV::GMatrix::TransformCoord(translation, l, body.m_pose);
  SetRow(m_transformation, 3, translation);
}

void ZERider::BlendToAttachedPose() {
  if (!(m_interpolateTime > 0.0f)) return;
  const float t = std::min(m_interpolateTime, 1.0f);
  const CIReference& body = m_vehicle->m_reference;
  const KIV::GVector3 attached = body.m_position + FromRows(body.m_pose, m_gfxOffset - m_vehicle->m_vCM);
  // Rotation is blended only while moving; below this speed just the position goes to the
  // attachment point.
  if (m_vehicle->m_fSpeed > 0.3f) {
    KIV::GQuaternion q = KIV::GQuaternion::Slerp(m_transformation.ToQuaternion(), body.m_pose.ToQuaternion(), t);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The matrix needs a unit quaternion; one of zero length leaves the rotation unblended.
    if (n > 0.0f) {
      q.x /= n;
      q.y /= n;
      q.z /= n;
      q.w /= n;
      // Kept aside and put back, so that the conversion changes the rotation only.
      const KIV::GVector3 translation = Row(m_transformation, 3);
      q.ToMatrix(m_transformation);
      SetRow(m_transformation, 3, translation);
    }
  }
  const KIV::GVector3 translation = Row(m_transformation, 3);
  // At t 1 the rider sits exactly on the attachment point, at 0.25 a quarter of the way there.
  SetRow(m_transformation, 3, translation + (attached - translation) * t);
}

void ZERider::OnVehicleMoved(const KIV::GMatrix& delta, const KIV::GVector3& oldPosition) {
  (void)delta;
  if (m_vehicle == nullptr) return;
  // Keeps the mass's world offset from the bike, so a sudden move does not stretch the spring:
  // from x 10 to 100, a rider at 10.2 goes to 100.2. The vehicle must already hold its new
  // position. The offset is not turned with the bike.
  m_position = m_position - oldPosition + m_vehicle->m_reference.m_position;
  if (!m_isFallen) {
    UpdateRiderFrame();
    UpdateGraphicPose();
  }
}

void ZERider::WriteNetState(NET::BitStream& stream) {
  // The base's pose, its other fields and the synced code in one run where the stream has room for a
  // gathering run, which the whole record fits in; else through the stream's writers.
  {
    // The inner block ends the run's life before the stream's own writers are used. Both ways must
    // put out the same fields in the same order, because ReadNetState knows one layout.
    NET::BitRun run(stream);
    if (run.IsGathering()) {
      WriteNetPose(run);
      Rider::WriteNetFields(run);
      run.UInt8(m_syncedCode);
      run.Real(m_syncedCodeTime);
      return;
    }
  }
  WriteNetPose(stream);
  Rider::WriteNetFields(stream);
  stream.WriteUInt8(m_syncedCode);
  // Sent as the float's raw bits, which ReadFloat takes back.
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_syncedCodeTime));
}

void ZERider::ReadNetState(NET::BitStream& stream) {
  Rider::ReadNetState(stream);
  const KIV::uint8 code = stream.ReadUInt8();
  const float time = stream.ReadFloat();
  // Checked after both reads, so a record that ends early leaves the former code and time
  // together.
  if (stream.HasFailed()) return;
  m_syncedCode = code;
  m_syncedCodeTime = time;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZERider::Properties::GetMetadata() {
  using P = Properties;
  // The count is the number of properties added below; adding or removing one means changing it
  // too.
  return DescribeClass<P, 61>(
      {"Physics::ZERider::Properties", Rider::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Stiffness", PHYSICS_MEMBER(P, Stiffness));
        c.Add<GReal>("Damp", PHYSICS_MEMBER(P, Damp));
        c.Add<GVector3>("DeltaFrontPhysicsOffset", PHYSICS_MEMBER(P, DeltaFrontPhysicsOffset));
        c.Add<GVector3>("DeltaRearPhysicsOffset", PHYSICS_MEMBER(P, DeltaRearPhysicsOffset));
        c.Add<GVector3>("DeltaSidePhysicsOffset", PHYSICS_MEMBER(P, DeltaSidePhysicsOffset));
        c.Add<GVector3>("GfxOffset", PHYSICS_MEMBER(P, GfxOffset));
        c.Add<GVector3>("GfxAnimOffset", PHYSICS_MEMBER(P, GfxAnimOffset));
        c.Add<GReal>("GfxSaddleHeight", PHYSICS_MEMBER(P, GfxSaddleHeight));
        // Angle and speed entries take the next slot through c.Next(), so they count towards the
        // total like the others.
        MakeAngleProperty(c.Next(), "NeutralGfxAngle", PHYSICS_MEMBER(P, NeutralGfxAngle));
        MakeAngleProperty(c.Next(), "GfxMaxLandingAngle", PHYSICS_MEMBER(P, GfxMaxLandingAngle));
        c.Add<GVector3>("DeltaFrontGfxOffset", PHYSICS_MEMBER(P, DeltaFrontGfxOffset));
        MakeAngleProperty(c.Next(), "DeltaFrontGfxAngle", PHYSICS_MEMBER(P, DeltaFrontGfxAngle));
        c.Add<GVector3>("DeltaRearGfxOffset", PHYSICS_MEMBER(P, DeltaRearGfxOffset));
        MakeAngleProperty(c.Next(), "DeltaRearGfxAngle", PHYSICS_MEMBER(P, DeltaRearGfxAngle));
        c.Add<GVector3>("DeltaSideGfxOffset", PHYSICS_MEMBER(P, DeltaSideGfxOffset));
        MakeAngleProperty(c.Next(), "DeltaSideGfxAngle", PHYSICS_MEMBER(P, DeltaSideGfxAngle));
        c.Add<GReal>("DeltaUpGfxFactor", PHYSICS_MEMBER(P, DeltaUpGfxFactor));
        c.Add<GReal>("DeltaUpGfxOffset", PHYSICS_MEMBER(P, DeltaUpGfxOffset));
        MakeSpeedProperty(c.Next(), "FallMinSpeed", PHYSICS_MEMBER(P, FallMinSpeed));
        c.Add<GReal>("FallAngularSpeedLimit", PHYSICS_MEMBER(P, FallAngularSpeedLimit));
        c.Add<GReal>("FallForceLimit", PHYSICS_MEMBER(P, FallForceLimit));
        MakeAngleProperty(c.Next(), "FallSideAngle", PHYSICS_MEMBER(P, FallSideAngle));
        c.Add<GReal>("FallSideForceLimit", PHYSICS_MEMBER(P, FallSideForceLimit));
        c.Add<GReal>("BumpForceTrigger", PHYSICS_MEMBER(P, BumpForceTrigger));
        c.Add<GReal>("FallHorizontalForceLimit", PHYSICS_MEMBER(P, FallHorizontalForceLimit));
        c.Add<GReal>("FallVerticalForceLimit", PHYSICS_MEMBER(P, FallVerticalForceLimit));
        MakeAngleProperty(c.Next(), "FallLeanLimit", PHYSICS_MEMBER(P, FallLeanLimit));
        c.Add<GReal>("FallTerrainLeanReduction", PHYSICS_MEMBER(P, FallTerrainLeanReduction));
        MakeAngleProperty(c.Next(), "FallPitchLimit", PHYSICS_MEMBER(P, FallPitchLimit));
        c.Add<GReal>("FallPitchLimitStartCheckHeight", PHYSICS_MEMBER(P, FallPitchLimitStartCheckHeight));
        MakeAngleProperty(c.Next(), "FallHighSideThresholdAngle", PHYSICS_MEMBER(P, FallHighSideThresholdAngle));
        MakeAngleProperty(c.Next(), "SemiHighSideThresholdAngle", PHYSICS_MEMBER(P, SemiHighSideThresholdAngle));
        MakeAngleProperty(c.Next(), "SemiFallSideAngle", PHYSICS_MEMBER(P, SemiFallSideAngle));
        MakeSpeedProperty(c.Next(), "SemiLowSideSpeedThreshold", PHYSICS_MEMBER(P, SemiLowSideSpeedThreshold));
        c.Add<GReal>("SemiLowSideLeanReduction", PHYSICS_MEMBER(P, SemiLowSideLeanReduction));
        c.Add<GReal>("SemiLowSideLeanReductionTime", PHYSICS_MEMBER(P, SemiLowSideLeanReductionTime));
        c.Add<GReal>("SemiLowSideLeanReductionExtraTime", PHYSICS_MEMBER(P, SemiLowSideLeanReductionExtraTime));
        c.Add<GReal>("HighSpeedSemiLowSideLeanReduction", PHYSICS_MEMBER(P, HighSpeedSemiLowSideLeanReduction));
        c.Add<GReal>("HighSpeedSemiLowSideLeanReductionTime", PHYSICS_MEMBER(P, HighSpeedSemiLowSideLeanReductionTime));
        c.Add<GReal>("HighSpeedSemiLowSideLeanReductionExtraTime",
                     PHYSICS_MEMBER(P, HighSpeedSemiLowSideLeanReductionExtraTime));
        c.Add<GReal>("SemiHighSideLeanReduction", PHYSICS_MEMBER(P, SemiHighSideLeanReduction));
        c.Add<GReal>("SemiHighSideLeanReductionTime", PHYSICS_MEMBER(P, SemiHighSideLeanReductionTime));
        c.Add<GReal>("SemiHighSideLeanReductionExtraTime", PHYSICS_MEMBER(P, SemiHighSideLeanReductionExtraTime));
        c.Add<GReal>("LandingForceLimit", PHYSICS_MEMBER(P, LandingForceLimit));
        c.Add<GReal>("LandingLeanReduction", PHYSICS_MEMBER(P, LandingLeanReduction));
        c.Add<GReal>("LandingLeanReductionTime", PHYSICS_MEMBER(P, LandingLeanReductionTime));
        c.Add<GReal>("LandingLeanReductionExtraTime", PHYSICS_MEMBER(P, LandingLeanReductionExtraTime));
        c.Add<GReal>("StablePositionBlend", PHYSICS_MEMBER(P, StablePositionBlend));
        c.Add<GBool>("EnableCollisionDetection", PHYSICS_MEMBER(P, EnableCollisionDetection));
        c.Add<GReal>("CollisionImpulseThreshold", PHYSICS_MEMBER(P, CollisionImpulseThreshold));
        c.Add<GReal>("FrontCollisionImpulseThreshold", PHYSICS_MEMBER(P, FrontCollisionImpulseThreshold));
        c.Add<GReal>("RearCollisionImpulseThreshold", PHYSICS_MEMBER(P, RearCollisionImpulseThreshold));
        c.Add<GReal>("SideCollisionImpulseThreshold", PHYSICS_MEMBER(P, SideCollisionImpulseThreshold));
        c.Add<GReal>("BumpCollisionImpulseThreshold", PHYSICS_MEMBER(P, BumpCollisionImpulseThreshold));
        c.Add<GReal>("FrontAngleThreshold", PHYSICS_MEMBER(P, FrontAngleThreshold));
        c.Add<GReal>("FrontCollisionTime", PHYSICS_MEMBER(P, FrontCollisionTime));
        c.Add<GReal>("RearCollisionTime", PHYSICS_MEMBER(P, RearCollisionTime));
        c.Add<GReal>("SideCollisionTime", PHYSICS_MEMBER(P, SideCollisionTime));
        c.Add<GReal>("BumpCollisionTime", PHYSICS_MEMBER(P, BumpCollisionTime));
        c.Add<GBool>("UseClutchChangingUp", PHYSICS_MEMBER(P, UseClutchChangingUp));
        c.Add<GBool>("UseClutchChangingDown", PHYSICS_MEMBER(P, UseClutchChangingDown));
      });
}

KIV::Metadata::Class* ZERider::GetMetadata() {
  using E = ZERider;
  // Besides its own fields this describes the force and lean reduction fields declared in Rider.
  // The count again matches the entries.
  return DescribeClass<E, 9>(
      {"Physics::ZERider", Rider::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.Add<GVector3>("Force", PHYSICS_MEMBER(E, m_force));
        c.Add<GReal>("InterpolateTime", PHYSICS_MEMBER(E, m_interpolateTime));
        c.Add<GReal>("LeanReduction", PHYSICS_MEMBER(E, m_leanReduction));
        c.Add<GReal>("TotalLeanReduction", PHYSICS_MEMBER(E, m_totalLeanReduction));
        c.Add<GReal>("CurrentLeanReductionTime", PHYSICS_MEMBER(E, m_currentLeanReductionTime));
        c.Add<GReal>("LeanReductionTime", PHYSICS_MEMBER(E, m_leanReductionTime));
        c.Add<GReal>("LeanReductionExtraTime", PHYSICS_MEMBER(E, m_leanReductionExtraTime));
        c.Add<GReal>("TotalLeanReductionTime", PHYSICS_MEMBER(E, m_totalLeanReductionTime));
        c.Add<GVector3>("DeltaPos", PHYSICS_MEMBER(E, m_deltaPos));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
