/*
 * Runs the front-wheel help and the scrub detection of a bike handler, with the network and
 * reflection code for their state. MeasureVehicle turns the rider's demands, the speed and the
 * airborne flag into scrub flags and timers, and can estimate the ground's bank. Update applies
 * the rider's force first and then ApplyFrontHelp, which compares m_desiredSideForce with the
 * front tyre's real side force and adds a force and a torque to the vehicle's body. Tuning comes
 * from the record reached through ZEProperties, so Attach must have accepted a record of this
 * class before measuring or helping. The net methods carry the scrub state after the base class's
 * own fields, in an order that writers and readers share.
 */
#include "physics/input/ZEBikeBaseInputHandler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

// The class identifiers carry no namespace, while the metadata names further down start with
// "Physics::". The two are separate strings, and GetMetadata passes the identifier on as a 64-bit
// number.
PHYSICS_STATIC_CLASS_ID(ZEBikeBaseInputHandler, "ZEBikeBaseInputHandler")
PHYSICS_STATIC_CLASS_ID(ZEBikeBaseInputHandler::Properties, "ZEBikeBaseInputHandler::Properties")

namespace {

// (x - lo) / (hi - lo) limited to 0..1; equal bounds make a step at lo.
float ZEBlend(float x, float lo, float hi) {
  // Bounds given in reverse order work too and make a falling ramp: x = 2 between lo = 5 and hi =
  // 1 gives -3 / -4 = 0.75.
  const float span = hi - lo;
  // Without this case equal bounds would divide by zero. The comparison is strict, so x equal to
  // the shared bound still gives 0.
  if (span == 0.0f) return x > lo ? 1.0f : 0.0f;
  const float t = (x - lo) / span;
  // The comparison with zero comes first so that a NaN, which fails it, ends as 0 and does not
  // spread into the factors blended with it.
  return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// Does not limit t itself; ApplyFrontHelp passes a t from ZEBlend, which is already within 0..1.
float ZELerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// The record acts as the factory of its handler and hands itself over, so the new element works
// with this very record and not with a clone.
VehicleElement* ZEBikeBaseInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  return NewBikeInputHandler<ZEBikeBaseInputHandler>(vehicle, this);
}

// Copies through the copy constructor, so a field added to the record is cloned without a change
// here. The three scrub records are held by value and are therefore not shared between the clones.
VehicleElement::Properties* ZEBikeBaseInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

// The cast is unchecked and the pointer is dereferenced at once. It relies on Attach, which sets
// m_handlerProperties to null when the record is of another class, so call this only on a handler
// with a fitting record.
ZEBikeBaseInputHandler::Properties& ZEBikeBaseInputHandler::ZEProperties() const {
  return *static_cast<Properties*>(m_handlerProperties);
}

void ZEBikeBaseInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  BikeInputHandler::Attach(vehicle, properties);
  // The cast also yields null for a null record, so both cases end here, and the counter-steer
  // parameters keep the values they had.
  if (dynamic_cast<Properties*>(properties) == nullptr) {
    // Another record class drives no handler of this kind.
    m_handlerProperties = nullptr;
    return;
  }
  const Properties& p = ZEProperties();
  const float a = p.SteadySteerCounterSteerStart;
  float b = p.SteadySteerCounterSteerFull;
  // Keeps the divisor below positive when start and full coincide or are swapped. With the
  // record's defaults, both 0, b becomes 0.01745, which gives A = 343.8 and B = -3.
  if (a >= b) b = a + 0.017453292f;  // one degree
  // A and B describe the line A * x + B that runs from -3 at the start angle to +3 at the full
  // angle, the steep middle part of a sigmoid. For a = 0.2 and b = 0.5, A is 20 and B is -7: 0.2
  // maps to -3 and 0.5 to +3. Both are worked out only on attaching, so a later change to the two
  // angles in the record needs a new Attach.
  m_steadySteerCounterSteerParamA = 6.0f / (b - a);
  m_steadySteerCounterSteerParamB = -3.0f * (b + a) / (b - a);
}

// Returns the running state to its start values but leaves the two counter-steer parameters alone,
// since they depend on the record and not on the ride.
void ZEBikeBaseInputHandler::Reset() {
  BikeInputHandler::Reset();
  const Suspension* fork = m_vehicle != nullptr ? m_vehicle->GetSuspension(0) : nullptr;
  const float g = m_vehicle != nullptr ? m_vehicle->GetGravity() : Vehicle::kDefaultGravity;
  // This load later serves as the floor for the front wheel's load in ApplyFrontHelp. Without a
  // vehicle or a front suspension the rest load counts as zero, and the gravity term alone
  // remains, about 368 for a gravity of 9.81.
  m_frontLoad = g * 37.5f + (fork != nullptr ? fork->m_restLoad : 0.0f);
  // These two restart at the same values as the member initialisers, not at the record's
  // HelpFactor and HelpLimit. ApplyFrontHelp replaces them on its first full pass.
  m_helpFactor = 0.3f;
  m_helpLimitFactor = 1.0f;
  m_inputLean = m_leanSmorzer = m_deltaLean = 0.0f;
  m_instabilityMultiplierX = m_instabilityMultiplierY = m_instabilityForceMultiplier = 0.0f;
  m_angularAcceleration = m_desiredSideForce = m_desiredSlipAngle = m_desiredTorqueOnZ = 0.0f;
  m_actualSideForce = m_idealSideForce = m_appliedSideForce = 0.0f;
  m_theoreticalSideForceLimit = m_sideForceLimit = 0.0f;
  m_desiredSteer = m_steadyStateSteer = m_outputSteer = 0.0f;
  // The frame restarts as the unit axes z, y and x. ApplyFrontHelp projects the traction on the
  // side vector and scales it to a force, so the vector has to stay of unit length.
  m_frontVelocityDirection = {0.0f, 0.0f, 1.0f};
  m_frontVelocityUp = {0.0f, 1.0f, 0.0f};
  m_frontVelocitySide = {1.0f, 0.0f, 0.0f};
  m_timeInAir = m_timeInScrub = m_scrubInputLimit = 0.0f;
  // A reset handler is armed at once, without asking for the weight demand to be released first.
  m_canScrub = true;
  m_isDoingScrub = m_isPreparingScrub = false;
}

void ZEBikeBaseInputHandler::Update() {
  // When the rider's forces do not apply, the front help is dropped as well, and nothing is added
  // to the body here.
  if (!RiderForcesApply()) return;
  GenerateRiderForce();
  ApplyFrontHelp();
}

void ZEBikeBaseInputHandler::MeasureVehicle() {
  BikeInputHandler::MeasureVehicle();
  const Properties& p = ZEProperties();
  const float dt = m_vehicle->GetStepTime();
  // In the air no new scrub can start. m_isDoingScrub, m_canScrub and m_scrubInputLimit keep what
  // the last step on the ground left in them, so a scrub begun before take-off carries on through
  // the jump.
  if (m_isAirborne) {
    m_timeInAir += dt;
    m_timeInScrub = 0.0f;
    // The preparation goes on only for the first ScrubTime of the flight. With ScrubTime = 0.3 it
    // ends once the air time reaches 0.3; with the default of 0 it is already over on the first
    // airborne step.
    m_isPreparingScrub = m_isDoingScrub && m_timeInAir < p.ScrubTime;
    return;
  }
  m_timeInAir = 0.0f;
  // The handler is locked after a preparation that ran out. Any scrub state is cleared here, and
  // the step that sees the weight demand released only arms the handler; a demand is looked at
  // from the next grounded step.
  if (!m_canScrub) {
    m_timeInScrub = 0.0f;
    m_scrubInputLimit = 0.0f;
    m_isDoingScrub = m_isPreparingScrub = false;
    // The weight demand must be released before a new scrub.
    m_canScrub = std::fabs(m_originalWeight) < 0.1f;
  } else {
    // The product asks for steering and weight to the same side and for enough of both: a weight
    // of 0.6 needs a steer above about 0.167. The 0.5 needed to start lies well above the 0.1 that
    // rearms, so a demand hovering around one value cannot switch the scrub on and off.
    const bool demand = p.EnableScrub && m_vehicle->m_fSpeed > p.ScrubMinSpeed && std::fabs(m_originalDriver) < 0.5f &&
                        std::fabs(m_originalWeight) > 0.5f && m_originalSteer * m_originalWeight > 0.1f;
    // The demand must hold without a break; a single step without it restarts the count from zero.
    m_timeInScrub = demand ? m_timeInScrub + dt : 0.0f;
    // Refreshed on each armed step on the ground, so after take-off it still holds the weight
    // demand of the last such step.
    m_scrubInputLimit = m_originalWeight;
    // The rider has to leave the ground before the count reaches ScrubPrepTime, or the scrub is
    // lost and the weight must be released. With a step of 0.01 and a limit of 0.025, the counts
    // 0.01 and 0.02 pass and 0.03 locks the handler. With a limit of 0 the test fails even at a
    // count of 0, so no scrub starts.
    m_canScrub = m_timeInScrub < p.ScrubPrepTime;
    // Uses the m_canScrub just computed, so the step on which the time runs out already ends the
    // scrub. On the ground the two flags are equal; they can part only in the air.
    m_isDoingScrub = m_isPreparingScrub = demand && m_canScrub;
  }
  // Skipped in the air by the early return above, so this method leaves the last bank in place
  // during a jump.
  if (p.ComputeTerrainLean) m_terrainLean = ComputeTerrainLean(p.TerrainLeanBalance);
}

float ZEBikeBaseInputHandler::ComputeTerrainLean(float balance) const {
  (void)balance;  // the two contacts weigh equally
  const Wheel* front = m_vehicle->GetWheel(0);
  const Wheel* rear = m_vehicle->GetWheel(1);
  if (front == nullptr || rear == nullptr) return 0.0f;
  // Adding both contact normals before normalising gives the mean direction of the ground under
  // the bike.
  const KIV::GVector3 n = NormalisedOrZero(front->m_sContact.m_normal + rear->m_sContact.m_normal);
  KIV::GVector3 s = front->m_sContact.m_side + rear->m_sContact.m_side;
  // Takes the part along n out of the summed side vectors, so that s lies in the mean ground plane
  // and is at right angles to n. The cross product below needs this to be a unit vector.
  s = NormalisedOrZero(s - n * Dot(s, n));
  // The cross product of side and normal points along the bike, so its y part is the sine of the
  // slope in the direction of travel.
  const float w = Cross(s, n).y;
  // The cap keeps the root below at 0.447 or more, so the division stays finite on a near-vertical
  // face.
  const float q = std::clamp(w * w, 0.0f, 0.8f);
  // Dividing by the cosine of the slope leaves the bank alone. On ground that only banks by 0.2
  // rad, w is 0 and s.y is 0.199, which gives 0.2 back; on a 30 degree climb w is 0.5 and the
  // divisor 0.866. The sign follows the side vector's y part.
  return LimitedAsin(s.y / std::sqrt(1.0f - q));
}

// Works out how far the tyre's side force falls short of the one asked for, limits that by the
// tyre's grip, and adds it to the body as a torque and a separately scaled force. It accumulates
// into the body's totals, so each further call in a step adds the help again.
void ZEBikeBaseInputHandler::ApplyFrontHelp() {
  const float desired = m_desiredSideForce;
  // An exact zero means that no side force is asked for. The help values and debug vectors then
  // keep those of the last full pass.
  if (desired == 0.0f) return;
  Wheel* front = m_vehicle->GetWheel(0);
  const Wheel* rear = m_vehicle->GetWheel(1);
  if (front == nullptr || rear == nullptr) return;
  const Properties& R = ZEProperties();
  const DriverActions& A = *m_actions;
  const DrivingSituation& S = *m_situation;
  // At low speed t is 0 and the record's Max values apply; at high speed t is 1 and the plain ones
  // do. With the default thresholds 0 and 5, a speed of 2.5 gives t = 0.5 and, with the other
  // defaults, h = 1 + (0.3 - 1) * 0.5 = 0.65.
  const float t = ZEBlend(m_vehicle->m_fSpeed, R.HelpReductionMinSpeedThreshold, R.HelpReductionMaxSpeedThreshold);
  float k = 1.0f - R.FrontHelpSlipFactor * front->m_fSlip - R.RearHelpSlipFactor * rear->m_fSlip;
  // Large slip can drive k below zero, which would turn the help against the demand. Written as a
  // negated test, it also catches NaN.
  if (!(k > 0.0f)) k = 0.0f;
  // Slip, throttle and brake weaken only the high-speed end of this blend; MaxHelpFactor is not
  // reduced by them.
  float h = ZELerp(R.MaxHelpFactor,
                   k * (1.0f - A.Throttle * R.ThrottleHelpReduction) * R.HelpFactor * (1.0f - A.MainBrake * R.BrakeHelpReduction),
                   t);
  // In these states the tyres cannot be relied on for the side force, so h is raised to at least
  // 1, which makes the ideal force the desired one in full.
  if (!front->m_bOnGround || !rear->m_bOnGround || S.IsDoingBurnout || S.IsGoingBackwards) h = std::max(h, 1.0f);
  float l = ZELerp(R.MaxHelpLimit, R.HelpLimit, t);
  float x = ZELerp(R.MaxInstabilityMultiplierX, R.InstabilityMultiplierX, t);
  float y = ZELerp(R.MaxInstabilityMultiplierY, R.InstabilityMultiplierY, t);
  float f = ZELerp(R.MaxInstabilityForceMultiplier, R.InstabilityForceMultiplier, t);
  // In the air the limit may only grow and the shares may only shrink. With the airborne shares at
  // their default of 0 and no negative shares in the record, just the roll torque is left: no
  // push, no yaw and no pitch.
  if (m_isAirborne) {
    l = std::max(l, R.AirborneHelpLimit);
    x = std::min(x, R.AirborneInstabilityMultiplierX);
    y = std::min(y, R.AirborneInstabilityMultiplierY);
    f = std::min(f, R.AirborneInstabilityForceMultiplier);
  } else if (S.IsDoingBurnout) {
    x = std::max(x, 1.0f);
    y = std::max(y, 1.0f);
  }
  m_helpFactor = h;
  m_helpLimitFactor = l;
  m_instabilityMultiplierX = x;
  m_instabilityMultiplierY = y;
  m_instabilityForceMultiplier = f;
  const float actual = Dot(front->m_vTraction, m_frontVelocitySide);
  m_actualSideForce = actual;
  const float peak = front->GetCurrentTerrainTyreProperties().m_grip.sideGrip.peakValue;
  // The larger of the two loads is used, so a front wheel that is light or off the ground still
  // leaves room for help. With a peak of 1.2, m_frontLoad = 400 and no wheel load, the limit is
  // 480 before the factor l.
  m_theoreticalSideForceLimit = peak * std::max(m_frontLoad, front->m_fLoad);
  const float L = m_theoreticalSideForceLimit * l;
  m_sideForceLimit = L;
  // Moves from the real force to the desired one by h: with h = 0.3, a real force of 200 and a
  // desired one of 500, the ideal is 290.
  m_idealSideForce = (1.0f - h) * actual + h * desired;
  // std::clamp needs its lower bound not above its upper one, so the sign of L is dropped.
  const float limit = std::fabs(L);
  // The tyre already supplies the actual force, so it is taken off and only the rest is added: 290
  // - 200 = 90 with the default factor of 1. The clamp bounds this added part, not its sum with
  // the tyre's force.
  m_appliedSideForce = std::clamp(m_idealSideForce - R.ActualSideForceFactor * actual, -limit, limit);

  CIReference& body = m_vehicle->m_reference;
  const KIV::GVector3 V = m_frontVelocitySide * m_appliedSideForce;
  // The lever arm runs from the body's position to the wheel's position, so the debug application
  // point below is an offset from the body and not a place in the world.
  const KIV::GVector3 r = front->m_vPos - body.m_position;
  const KIV::GVector3 T = Cross(r, V);
  const KIV::GVector3& X = body.GetAxis(0);
  const KIV::GVector3& Y = body.GetAxis(1);
  // The roll part keeps its full value; yaw and pitch only their shares.
  const KIV::GVector3 torque = T - Y * ((1.0f - y) * Dot(Y, T)) - X * ((1.0f - x) * Dot(X, T));
  // The push has its own share f, independent of the torque's. With f = 0 the bike is rolled by
  // the help without being shoved sideways.
  const KIV::GVector3 force = V * f;
  body.m_torque = body.m_torque + torque;
  body.m_force = body.m_force + force;
  m_debugHelpForceApplicationPoint = r;
  m_debugHelpForce = force;
  m_debugHelpTorque = torque;
}

// ---- State

void ZEBikeBaseInputHandler::WriteNetState(NET::BitStream& stream) {
  BikeInputHandler::WriteNetState(stream);
  {
    // The inner braces end the run's lifetime before the flags are written, which keeps the three
    // reals ahead of the flags in the stream. The template argument equals the number of reals.
    NET::FieldRun<3> run(stream);
    run.Reals({m_timeInAir, m_timeInScrub, m_scrubInputLimit});
  }
  // The bits stand in the order in which ReadNetState takes them: can, doing, preparing. An armed
  // handler in a scrub that is past its preparation gives 6, read back as 1, 1, 0.
  stream.WriteFlags((m_canScrub ? 4u : 0u) | (m_isDoingScrub ? 2u : 0u) | (m_isPreparingScrub ? 1u : 0u), 3);
}

// Lists the same fields in the same order as WriteNetState, but into a run the caller owns. A
// field added to one has to be added to the other and to ReadNetState.
void ZEBikeBaseInputHandler::WriteNetFields(NET::BitRun& run) const {
  BikeInputHandler::WriteNetFields(run);
  run.Reals({m_timeInAir, m_timeInScrub, m_scrubInputLimit});
  run.Flags((m_canScrub ? 4u : 0u) | (m_isDoingScrub ? 2u : 0u) | (m_isPreparingScrub ? 1u : 0u), 3);
}

void ZEBikeBaseInputHandler::ReadNetState(NET::BitStream& stream) {
  BikeInputHandler::ReadNetState(stream);
  const float air = stream.ReadFloat();
  const float scrub = stream.ReadFloat();
  const float limit = stream.ReadFloat();
  const bool can = stream.ReadBit();
  const bool doing = stream.ReadBit();
  const bool preparing = stream.ReadBit();
  // All values are read into locals first, so a stream that ends early leaves this class's fields
  // as they were and not half replaced. The base class has done its own reading by then.
  if (stream.HasFailed()) return;
  m_timeInAir = air;
  m_timeInScrub = scrub;
  m_scrubInputLimit = limit;
  m_canScrub = can;
  m_isDoingScrub = doing;
  m_isPreparingScrub = preparing;
}

// Sends just the two scrub flags. The timers, the input limit and m_canScrub are left out, so on
// the reading side they keep their local values.
void ZEBikeBaseInputHandler::WriteCompactNetState(NET::BitStream& stream) {
  BikeInputHandler::WriteCompactNetState(stream);
  stream.WriteBit(m_isDoingScrub);
  stream.WriteBit(m_isPreparingScrub);
}

void ZEBikeBaseInputHandler::ReadCompactNetState(NET::BitStream& stream) {
  BikeInputHandler::ReadCompactNetState(stream);
  const bool doing = stream.ReadBit();
  const bool preparing = stream.ReadBit();
  if (stream.HasFailed()) return;
  m_isDoingScrub = doing;
  m_isPreparingScrub = preparing;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZEBikeBaseInputHandler::Properties::ScrubProperties::GetMetadata() {
  using S = ScrubProperties;
  // A plain nested record: it has no base metadata and 0 for its identifier, and is reached
  // through the three properties of the outer record that use it.
  return DescribeClass<S, 6, kNotCreatable>({"Physics::ZEBikeBaseInputHandler::Properties::ScrubProperties", nullptr, 0},
                                            [](ClassProperties& c) {
                                              MakeAngleProperty(c.Next(), "LeanLimit", PHYSICS_MEMBER(S, LeanLimit));
                                              c.Add<GReal>("LeanSmorzer", PHYSICS_MEMBER(S, LeanSmorzer));
                                              c.Add<GReal>("Smorzer", PHYSICS_MEMBER(S, Smorzer));
                                              c.Add<GReal>("SteerMultiplier", PHYSICS_MEMBER(S, SteerMultiplier));
                                              c.Add<GReal>("SteerFactor", PHYSICS_MEMBER(S, SteerFactor));
                                              c.Add<GReal>("SteadySteerFactor", PHYSICS_MEMBER(S, SteadySteerFactor));
                                            });
}

KIV::Metadata::Class* ZEBikeBaseInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // Chains to the base record's metadata, so the base's properties are described there and not
  // repeated. Unlike the handler and the scrub record, this one is not marked kNotCreatable.
  return DescribeClass<P, 90>(
      {"Physics::ZEBikeBaseInputHandler::Properties", BikeInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("HelpFactor", PHYSICS_MEMBER(P, HelpFactor));
        c.Add<GReal>("MaxHelpFactor", PHYSICS_MEMBER(P, MaxHelpFactor));
        c.Add<GReal>("FrontHelpSlipFactor", PHYSICS_MEMBER(P, FrontHelpSlipFactor));
        c.Add<GReal>("RearHelpSlipFactor", PHYSICS_MEMBER(P, RearHelpSlipFactor));
        c.Add<GReal>("ThrottleHelpReduction", PHYSICS_MEMBER(P, ThrottleHelpReduction));
        c.Add<GReal>("BrakeHelpReduction", PHYSICS_MEMBER(P, BrakeHelpReduction));
        c.Add<GReal>("HelpLimit", PHYSICS_MEMBER(P, HelpLimit));
        c.Add<GReal>("MaxHelpLimit", PHYSICS_MEMBER(P, MaxHelpLimit));
        c.Add<GReal>("AirborneHelpLimit", PHYSICS_MEMBER(P, AirborneHelpLimit));
        // Speeds and angles go through their own helpers and not through the plain GReal entry, so
        // a new threshold or angle should be added in the same way as its neighbours.
        MakeSpeedProperty(c.Next(), "HelpReductionMinSpeedThreshold", PHYSICS_MEMBER(P, HelpReductionMinSpeedThreshold));
        MakeSpeedProperty(c.Next(), "HelpReductionMaxSpeedThreshold", PHYSICS_MEMBER(P, HelpReductionMaxSpeedThreshold));
        c.Add<GReal>("WheelieSteerReduction", PHYSICS_MEMBER(P, WheelieSteerReduction));
        c.Add<GReal>("InstabilityMultiplierX", PHYSICS_MEMBER(P, InstabilityMultiplierX));
        c.Add<GReal>("MaxInstabilityMultiplierX", PHYSICS_MEMBER(P, MaxInstabilityMultiplierX));
        c.Add<GReal>("InstabilityMultiplierY", PHYSICS_MEMBER(P, InstabilityMultiplierY));
        c.Add<GReal>("MaxInstabilityMultiplierY", PHYSICS_MEMBER(P, MaxInstabilityMultiplierY));
        c.Add<GReal>("InstabilityForceMultiplier", PHYSICS_MEMBER(P, InstabilityForceMultiplier));
        c.Add<GReal>("MaxInstabilityForceMultiplier", PHYSICS_MEMBER(P, MaxInstabilityForceMultiplier));
        c.Add<GReal>("AirborneInstabilityMultiplierX", PHYSICS_MEMBER(P, AirborneInstabilityMultiplierX));
        c.Add<GReal>("AirborneInstabilityMultiplierY", PHYSICS_MEMBER(P, AirborneInstabilityMultiplierY));
        c.Add<GReal>("AirborneInstabilityForceMultiplier", PHYSICS_MEMBER(P, AirborneInstabilityForceMultiplier));
        c.Add<GReal>("LeanAcceleration", PHYSICS_MEMBER(P, LeanAcceleration));
        c.Add<GReal>("LeanAccelerationTime", PHYSICS_MEMBER(P, LeanAccelerationTime));
        c.Add<GReal>("LeanAccelerationSpeedTime", PHYSICS_MEMBER(P, LeanAccelerationSpeedTime));
        c.Add<GReal>("LeanMaxAcceleration", PHYSICS_MEMBER(P, LeanMaxAcceleration));
        c.Add<GReal>("LeanMaxSpeed", PHYSICS_MEMBER(P, LeanMaxSpeed));
        c.Add<GReal>("LeanK", PHYSICS_MEMBER(P, LeanK));
        c.Add<GReal>("LeanDamp", PHYSICS_MEMBER(P, LeanDamp));
        c.Add<GReal>("DesiredLeanSmorz", PHYSICS_MEMBER(P, DesiredLeanSmorz));
        c.Add<GReal>("LeanBaseTimeFactor", PHYSICS_MEMBER(P, LeanBaseTimeFactor));
        MakeSpeedProperty(c.Next(), "LeanProgressionMinSpeedThreshold", PHYSICS_MEMBER(P, LeanProgressionMinSpeedThreshold));
        MakeSpeedProperty(c.Next(), "LeanProgressionMaxSpeedThreshold", PHYSICS_MEMBER(P, LeanProgressionMaxSpeedThreshold));
        c.Add<GReal>("LeanProgressionTimeLowFactor", PHYSICS_MEMBER(P, LeanProgressionTimeLowFactor));
        c.Add<GReal>("LeanProgressionTimeHighFactor", PHYSICS_MEMBER(P, LeanProgressionTimeHighFactor));
        c.Add<GReal>("LeanRaisedTimeFactor", PHYSICS_MEMBER(P, LeanRaisedTimeFactor));
        c.Add<GReal>("LeanSpeedTimeFactor", PHYSICS_MEMBER(P, LeanSpeedTimeFactor));
        c.Add<GReal>("BrakeTimeFactor", PHYSICS_MEMBER(P, BrakeTimeFactor));
        MakeAngleProperty(c.Next(), "LeanAngleMinDelta", PHYSICS_MEMBER(P, LeanAngleMinDelta));
        MakeAngleProperty(c.Next(), "LeanAngleMaxDelta", PHYSICS_MEMBER(P, LeanAngleMaxDelta));
        c.Add<GReal>("LeanAngleMinTimeFactor", PHYSICS_MEMBER(P, LeanAngleMinTimeFactor));
        c.Add<GReal>("LeanAngleMaxTimeFactor", PHYSICS_MEMBER(P, LeanAngleMaxTimeFactor));
        MakeSpeedProperty(c.Next(), "LeanLowSpeedThreshold", PHYSICS_MEMBER(P, LeanLowSpeedThreshold));
        c.Add<GReal>("LeanLowSpeedTimeFactor", PHYSICS_MEMBER(P, LeanLowSpeedTimeFactor));
        c.Add<GReal>("LeanMultiplierTimeFactor", PHYSICS_MEMBER(P, LeanMultiplierTimeFactor));
        c.Add<GReal>("StoppieLeanFactor", PHYSICS_MEMBER(P, StoppieLeanFactor));
        c.Add<GReal>("StoppieLeanBlendFactor", PHYSICS_MEMBER(P, StoppieLeanBlendFactor));
        MakeAngleProperty(c.Next(), "ThrottleLeanDeltaAngle", PHYSICS_MEMBER(P, ThrottleLeanDeltaAngle));
        MakeAngleProperty(c.Next(), "BrakeLeanDeltaAngle", PHYSICS_MEMBER(P, BrakeLeanDeltaAngle));
        c.Add<GReal>("WeightFactor", PHYSICS_MEMBER(P, WeightFactor));
        c.Add<GReal>("SteerFactor", PHYSICS_MEMBER(P, SteerFactor));
        c.Add<GReal>("SteerCorrection", PHYSICS_MEMBER(P, SteerCorrection));
        c.Add<GReal>("DynamicLeanBlendFactor", PHYSICS_MEMBER(P, DynamicLeanBlendFactor));
        MakeAngleProperty(c.Next(), "DynamicMinLeanLimit", PHYSICS_MEMBER(P, DynamicMinLeanLimit));
        MakeAngleProperty(c.Next(), "DynamicMaxLeanLimit", PHYSICS_MEMBER(P, DynamicMaxLeanLimit));
        c.Add<GReal>("TerrainLeanBalance", PHYSICS_MEMBER(P, TerrainLeanBalance));
        c.Add<GReal>("WheelieSteerSmorzer", PHYSICS_MEMBER(P, WheelieSteerSmorzer));
        c.Add<GReal>("WheelieSteerCorrection", PHYSICS_MEMBER(P, WheelieSteerCorrection));
        c.Add<GReal>("AirborneSteerCorrection", PHYSICS_MEMBER(P, AirborneSteerCorrection));
        MakeSpeedProperty(c.Next(), "SteerCorrectionMinSpeedThreshold", PHYSICS_MEMBER(P, SteerCorrectionMinSpeedThreshold));
        MakeSpeedProperty(c.Next(), "SteerCorrectionMaxSpeedThreshold", PHYSICS_MEMBER(P, SteerCorrectionMaxSpeedThreshold));
        c.Add<GReal>("SteerCorrectionMinFactor", PHYSICS_MEMBER(P, SteerCorrectionMinFactor));
        c.Add<GReal>("SteerCorrectionMaxFactor", PHYSICS_MEMBER(P, SteerCorrectionMaxFactor));
        c.Add<GReal>("SteerCorrectionExtraFactor", PHYSICS_MEMBER(P, SteerCorrectionExtraFactor));
        c.Add<GReal>("SteadySteerMultiplier", PHYSICS_MEMBER(P, SteadySteerMultiplier));
        c.Add<GReal>("SteadySteerCounterSteerFactor", PHYSICS_MEMBER(P, SteadySteerCounterSteerFactor));
        MakeSpeedProperty(c.Next(), "SteadySteerCounterSteerSpeed", PHYSICS_MEMBER(P, SteadySteerCounterSteerSpeed));
        MakeAngleProperty(c.Next(), "SteadySteerCounterSteerStart", PHYSICS_MEMBER(P, SteadySteerCounterSteerStart));
        MakeAngleProperty(c.Next(), "SteadySteerCounterSteerFull", PHYSICS_MEMBER(P, SteadySteerCounterSteerFull));
        c.Add<GReal>("WhipMinWeight", PHYSICS_MEMBER(P, WhipMinWeight));
        c.Add<GBool>("EnableScrub", PHYSICS_MEMBER(P, EnableScrub));
        MakeSpeedProperty(c.Next(), "ScrubMinSpeed", PHYSICS_MEMBER(P, ScrubMinSpeed));
        c.Add<GReal>("ScrubPrepTime", PHYSICS_MEMBER(P, ScrubPrepTime));
        c.Add<GReal>("ScrubTime", PHYSICS_MEMBER(P, ScrubTime));
        MakeAngleProperty(c.Next(), "ScrubMaxAngle", PHYSICS_MEMBER(P, ScrubMaxAngle));
        c.Add<GReal>("ScrubLeanFactor", PHYSICS_MEMBER(P, ScrubLeanFactor));
        // The three scrub phases share one layout, so a field added to ScrubProperties and its
        // metadata appears in each of them.
        c.Add<ScrubProperties>("ScrubPrep", PHYSICS_MEMBER(P, ScrubPrep));
        c.Add<ScrubProperties>("ScrubPrepAirborne", PHYSICS_MEMBER(P, ScrubPrepAirborne));
        c.Add<ScrubProperties>("ScrubClosing", PHYSICS_MEMBER(P, ScrubClosing));
        c.Add<GBool>("ComputeTerrainLean", PHYSICS_MEMBER(P, ComputeTerrainLean));
        c.Add<GBool>("UseSimplifiedForces", PHYSICS_MEMBER(P, UseSimplifiedForces));
        c.Add<GReal>("ActualSideForceFactor", PHYSICS_MEMBER(P, ActualSideForceFactor));
      });
}

KIV::Metadata::Class* ZEBikeBaseInputHandler::GetMetadata() {
  using H = ZEBikeBaseInputHandler;
  return DescribeClass<H, 40, kNotCreatable>(
      {"Physics::ZEBikeBaseInputHandler", BikeInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("FrontLoad", PHYSICS_MEMBER(H, m_frontLoad));
        c.Add<GReal>("HelpFactor", PHYSICS_MEMBER(H, m_helpFactor));
        // The name "HelpLimit" shows the factor l here, not a force; the limit in force units is
        // listed further down as "SideForceLimit".
        c.Add<GReal>("HelpLimit", PHYSICS_MEMBER(H, m_helpLimitFactor));
        c.Add<GReal>("InputLean", PHYSICS_MEMBER(H, m_inputLean));
        c.Add<GReal>("LeanSmorzer", PHYSICS_MEMBER(H, m_leanSmorzer));
        c.Add<GReal>("DeltaLean", PHYSICS_MEMBER(H, m_deltaLean));
        c.Add<GReal>("SteadySteerCounterSteerParamA", PHYSICS_MEMBER(H, m_steadySteerCounterSteerParamA));
        c.Add<GReal>("SteadySteerCounterSteerParamB", PHYSICS_MEMBER(H, m_steadySteerCounterSteerParamB));
        c.Add<GReal>("InstabilityMultiplierX", PHYSICS_MEMBER(H, m_instabilityMultiplierX));
        c.Add<GReal>("InstabilityMultiplierY", PHYSICS_MEMBER(H, m_instabilityMultiplierY));
        c.Add<GReal>("InstabilityForceMultiplier", PHYSICS_MEMBER(H, m_instabilityForceMultiplier));
        c.Add<GReal>("AngularAcceleration", PHYSICS_MEMBER(H, m_angularAcceleration));
        c.Add<GReal>("DesiredSideForce", PHYSICS_MEMBER(H, m_desiredSideForce));
        c.Add<GReal>("DesiredSlipAngle", PHYSICS_MEMBER(H, m_desiredSlipAngle));
        c.Add<GReal>("DesiredTorqueOnZ", PHYSICS_MEMBER(H, m_desiredTorqueOnZ));
        c.Add<GReal>("ActualSideForce", PHYSICS_MEMBER(H, m_actualSideForce));
        c.Add<GReal>("IdealSideForce", PHYSICS_MEMBER(H, m_idealSideForce));
        c.Add<GReal>("AppliedSideForce", PHYSICS_MEMBER(H, m_appliedSideForce));
        c.Add<GReal>("TheoreticalSideForceLimit", PHYSICS_MEMBER(H, m_theoreticalSideForceLimit));
        c.Add<GReal>("SideForceLimit", PHYSICS_MEMBER(H, m_sideForceLimit));
        c.Add<GReal>("DesiredSteer", PHYSICS_MEMBER(H, m_desiredSteer));
        c.Add<GReal>("SteadyStateSteer", PHYSICS_MEMBER(H, m_steadyStateSteer));
        c.Add<GReal>("OutputSteer", PHYSICS_MEMBER(H, m_outputSteer));
        c.Add<GVector3>("FrontVelocityDirection", PHYSICS_MEMBER(H, m_frontVelocityDirection));
        c.Add<GVector3>("FrontVelocityUp", PHYSICS_MEMBER(H, m_frontVelocityUp));
        c.Add<GVector3>("FrontVelocitySide", PHYSICS_MEMBER(H, m_frontVelocitySide));
        c.Add<GReal>("TimeInAir", PHYSICS_MEMBER(H, m_timeInAir));
        c.Add<GReal>("TimeInScrub", PHYSICS_MEMBER(H, m_timeInScrub));
        c.Add<GReal>("ScrubInputLimit", PHYSICS_MEMBER(H, m_scrubInputLimit));
        c.Add<GBool>("CanScrub", PHYSICS_MEMBER(H, m_canScrub));
        c.Add<GBool>("IsDoingScrub", PHYSICS_MEMBER(H, m_isDoingScrub));
        c.Add<GBool>("IsPreparingScrub", PHYSICS_MEMBER(H, m_isPreparingScrub));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
