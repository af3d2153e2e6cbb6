/*
 * Drives a spring that follows the steer angle of the vehicle's first steering wheel, with a
 * random shake on top. Reset looks up the front wheels and the steering range, and Update needs
 * them before it can move the spring. Each Update picks stiffness, damping and target from one of
 * three cases (direct mode, a front wheel off the ground, normal driving) and hands them to
 * Advance, which takes one spring step. The spring's state is what both net forms carry; the full
 * form adds the shake's frame counter.
 */
#include "physics/aids/GraphicSteeringWheel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Wheel.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(GraphicSteeringWheel, "GraphicSteeringWheel")
PHYSICS_STATIC_CLASS_ID(GraphicSteeringWheel::Properties, "GraphicSteeringWheel::Properties")

namespace {

// One full turn: the compact position covers a turn either way.
constexpr float kGfxWheelTwoPi = 6.2831853f;
constexpr float kGfxWheelVelocityScale = 16777215.0f;  // 2^24 - 1

}  // namespace

VehicleElement* GraphicSteeringWheel::Properties::CreateElement(Vehicle* vehicle) {
  auto* element = MemNew<GraphicSteeringWheel>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* GraphicSteeringWheel::Properties::Clone() const { return MemNew<Properties>(*this); }

// These are starting gains; Advance replaces them on each step.
GraphicSteeringWheel::GraphicSteeringWheel() { m_spring.Setup(9000.0f, 700.0f); }

void GraphicSteeringWheel::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // Update reads this copy, and a null record or one of another class leaves it unchanged.
  if (const auto* record = dynamic_cast<const Properties*>(properties)) m_ownProperties = *record;
}

void GraphicSteeringWheel::Reset() {
  m_shake = 0.0f;
  // At 0 the first shaken update draws a new value at once.
  m_frameCounter = 0;
  m_spring.position = 0.0f;
  m_leftFrontWheel = m_rightFrontWheel = nullptr;
  m_steeringRange = 0.0f;
  if (m_vehicle == nullptr) return;
  // Wheels 0 and 2 are the front pair of a car; anything with fewer wheels leaves the element inert.
  if (m_vehicle->GetNumWheels() >= 3) {
    m_leftFrontWheel = m_vehicle->GetWheel(0);
    m_rightFrontWheel = m_vehicle->GetWheel(2);
  }
  // Copied here, so a later change of the vehicle's maximum steer goes unseen until the next
  // Reset.
  m_steeringRange = m_vehicle->m_fMaxSteer;
}

void GraphicSteeringWheel::Advance(float k, float c, float target) {
  // New parameters keep the position and velocity.
  m_spring.Setup(k, c);
  // The step length is a constant, so the motion depends on the number of updates and not on
  // measured time.
  m_spring.Step(target, kSpringStep);
}

void GraphicSteeringWheel::Update() {
  if (m_vehicle == nullptr || m_leftFrontWheel == nullptr || m_rightFrontWheel == nullptr) {
    return;
  }
  const Properties& P = m_ownProperties;
  const Wheel* steered = m_vehicle->GetSteeringWheel(0);
  const float a = steered != nullptr ? steered->m_sData.fSteer : 0.0f;
  // Direct mode follows the steer angle without shake. It returns before the counter is touched,
  // so no random number is drawn.
  if (m_directMode) {
    Advance(P.DirectK, P.DirectDamp, a);
    return;
  }
  const Wheel& left = *m_leftFrontWheel;
  const Wheel& right = *m_rightFrontWheel;
  // One front wheel in the air is enough for the low-grip gains and no shake, as load and grip are
  // then not taken from the pair.
  if (!left.m_bOnGround || !right.m_bOnGround) {
    Advance(P.LowGripK, P.LowGripDamp, a);
    return;
  }
  const float load = left.m_fLoad + right.m_fLoad;
  const float low = P.LowLoadPercentage * P.HighLoad;
  const float span = P.HighLoad - low;
  // Share of the load range reached: with HighLoad 8000 and LowLoadPercentage 0.25, low is 2000
  // and span 6000, so a load of 5000 gives 0.5. A span of 0 becomes a step instead of a division
  // by 0.
  const float f = span != 0.0f ? std::clamp((load - low) / span, 0.0f, 1.0f) : (load > low ? 1.0f : 0.0f);
  const float peak = (left.GetCurrentTerrainTyreProperties().m_grip.sideGrip.peakValue +
                      right.GetCurrentTerrainTyreProperties().m_grip.sideGrip.peakValue) *
                     0.5f;
  // The mean side grip peak of the two tyres maps 1.2 to 0 and 1.6 to 1, so a peak of 1.4 gives
  // 0.5 and gains midway between low and high grip.
  const float g = std::clamp((peak - 1.2f) / 0.4f, 0.0f, 1.0f);
  const float k = P.LowGripK + (P.HighGripK - P.LowGripK) * g;
  const float d = P.LowGripDamp + (P.HighGripDamp - P.LowGripDamp) * g;
  const float lock = m_steeringRange != 0.0f ? std::fabs(a) / std::fabs(m_steeringRange) : 0.0f;
  // Damping grows with the steer angle and reaches MaxDamp at full lock. A steering range of 0
  // counts as no lock.
  const float c = d + (P.MaxDamp - d) * lock;
  // A heavier front axle moves the base amplitude from MaxAmplitude towards MinAmplitude, and the
  // low-grip extra fades out as g reaches 1.
  const float amplitude = P.MaxAmplitude + (P.MinAmplitude - P.MaxAmplitude) * f +
                          P.SkidExtraAmplitude * (left.m_fSideSlip + right.m_fSideSlip) * 0.5f +
                          P.LowGripExtraAmplitude * (1.0f - g);
  // A drawn value is held while the counter runs down: TotFrames = 3 means one update that draws
  // and three that reuse the value.
  if (m_frameCounter > 0) {
    --m_frameCounter;
  } else {
    m_frameCounter = P.TotFrames;
    // The vehicle's own generator: the exhaust's backfire draws share the sequence.
    m_shake = 2.0f * Ran0Random::NextFloatBelowOne(m_vehicle->m_sData.iRandSeed) - 1.0f;
  }
  const float speed = m_vehicle->m_fSpeed;
  // Fades the shake in with speed: at MinSpeed 5 a speed of 2 gives 0.4, and a standing vehicle
  // has none. A MinSpeed of 0 gives the full shake as soon as the vehicle moves.
  const float reach = P.MinSpeed > 0.0f ? std::clamp(speed / P.MinSpeed, 0.0f, 1.0f) : (speed > 0.0f ? 1.0f : 0.0f);
  // The shake moves the spring's target and not its position, so the spring smooths the jumps
  // between draws.
  Advance(k, c, a + m_shake * amplitude * reach);
}

// ---- State

void GraphicSteeringWheel::WriteNetState(NET::BitStream& stream) {
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_spring.velocity));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_spring.position));
  // The cast keeps the bit pattern, and ReadNetState casts it back.
  stream.WriteUInt32(static_cast<KIV::uint32>(m_frameCounter));
}

void GraphicSteeringWheel::ReadNetState(NET::BitStream& stream) {
  const float velocity = stream.ReadFloat();
  const float position = stream.ReadFloat();
  const KIV::int32 counter = static_cast<KIV::int32>(stream.ReadUInt32());
  // Checked before anything is stored: an infinity or NaN in the spring would carry over into each
  // later step. The old state stays on failure.
  if (stream.HasFailed() || !std::isfinite(velocity) || !std::isfinite(position)) return;
  m_spring.velocity = velocity;
  m_spring.position = position;
  m_frameCounter = counter;
}

void GraphicSteeringWheel::WriteCompactNetState(NET::BitStream& stream) {
  stream.WriteQuantizedFloat(std::max(m_spring.velocity, 0.0f), 0.0f, 100.0f, 24);
  stream.WriteQuantizedFloat(m_spring.position, -kGfxWheelTwoPi, kGfxWheelTwoPi, 16);
}

void GraphicSteeringWheel::ReadCompactNetState(NET::BitStream& stream) {
  // 24 bits and then 16, the widths and order of WriteCompactNetState.
  const KIV::uint32 velocity = stream.ReadUIntBits(24);
  const KIV::uint16 position = stream.ReadUInt16Bits(16);
  if (stream.HasFailed()) return;
  m_spring.velocity = static_cast<float>(velocity) * 100.0f / kGfxWheelVelocityScale;
  // Raw 0 becomes -2 pi and raw 65535 becomes +2 pi, in steps of about 0.0002 rad.
  m_spring.position = static_cast<float>(position) * (2.0f * kGfxWheelTwoPi) / 65535.0f - kGfxWheelTwoPi;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GraphicSteeringWheel::Properties::GetMetadata() {
  using P = Properties;
  // The 15 matches the properties added below.
  return DescribeClass<P, 15>(
      {"Physics::GraphicSteeringWheel::Properties", VehicleElement::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("MinAmplitude", PHYSICS_MEMBER(P, MinAmplitude));
        c.Add<GReal>("MaxAmplitude", PHYSICS_MEMBER(P, MaxAmplitude));
        c.Add<GReal>("SkidExtraAmplitude", PHYSICS_MEMBER(P, SkidExtraAmplitude));
        c.Add<GReal>("LowGripExtraAmplitude", PHYSICS_MEMBER(P, LowGripExtraAmplitude));
        c.Add<GReal>("HighLoad", PHYSICS_MEMBER(P, HighLoad));
        c.Add<GReal>("LowLoadPercentage", PHYSICS_MEMBER(P, LowLoadPercentage));
        c.Add<GInt>("TotFrames", PHYSICS_MEMBER(P, TotFrames));
        c.Add<GReal>("LowGripK", PHYSICS_MEMBER(P, LowGripK));
        c.Add<GReal>("HighGripK", PHYSICS_MEMBER(P, HighGripK));
        c.Add<GReal>("DirectK", PHYSICS_MEMBER(P, DirectK));
        c.Add<GReal>("LowGripDamp", PHYSICS_MEMBER(P, LowGripDamp));
        c.Add<GReal>("HighGripDamp", PHYSICS_MEMBER(P, HighGripDamp));
        c.Add<GReal>("DirectDamp", PHYSICS_MEMBER(P, DirectDamp));
        c.Add<GReal>("MaxDamp", PHYSICS_MEMBER(P, MaxDamp));
        c.Add<GReal>("MinSpeed", PHYSICS_MEMBER(P, MinSpeed));
      });
}

KIV::Metadata::Class* GraphicSteeringWheel::GetMetadata() {
  using E = GraphicSteeringWheel;
  return DescribeClass<E, 1>({"Physics::GraphicSteeringWheel", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               // The tuning copy is the one property described here; the spring
                               // and the shake are not reflected.
                               c.Add<Properties>("Properties1", PHYSICS_MEMBER(E, m_ownProperties));
                             });
}

#pragma GCC diagnostic pop

}  // namespace Physics
