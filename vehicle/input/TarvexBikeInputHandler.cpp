/*
 * Turns slip, braking, throttle and slide angle into one instability value, runs the inherited
 * update, then pulls the yaw rate towards that of a steady turn, less so the more unstable the
 * bike is. The steering, clutch and apply methods each run an inherited version first and then
 * adjust the shared driver actions in place, so the order of the calls inside them matters. Attach
 * must come before Reset, which reads the vehicle and the properties. The network methods put the
 * inherited state before this class's own, and a failed read brings the earlier state back.
 */
#include "vehicle/input/TarvexBikeInputHandler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleEvents.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/input/BraskBikeInputHandler.h"
#include "vehicle/input/HandlerSupport.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "genericlib/math/Smorzer.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(TarvexBikeInputHandler, "TarvexBikeInputHandler")
PHYSICS_STATIC_CLASS_ID(TarvexBikeInputHandler::Properties, "TarvexBikeInputHandler::Properties")

namespace {

constexpr const char* kTcsChangedEvent = "Race/TCSChanged";

// Sends the float's 32 bits unchanged; ReadOwnNetState takes them back with ReadFloat.
void WriteReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }

}  // namespace

// Attach goes first because Reset reads the vehicle and the properties it stores. A failed
// allocation returns null.
VehicleElement* TarvexBikeInputHandler::Properties::CreateElement(Vehicle* vehicle) {
  auto* handler = MemNew<TarvexBikeInputHandler>();
  if (handler != nullptr) {
    handler->Attach(vehicle, this);
    handler->Reset();
  }
  return handler;
}

VehicleElement::Properties* TarvexBikeInputHandler::Properties::Clone() const { return MemNew<Properties>(*this); }

// These members are inherited, so they are assigned in the body; an initialiser list could not
// name them.
TarvexBikeInputHandler::TarvexBikeInputHandler() {
  m_instability = 0.0f;
  m_helpForceTorqueBalance = 0.0f;
  m_helpFactor = 0.3f;
  m_helpLimit = 1.0f;
  m_burnoutBalance = 0.0f;
  m_frontLoad = 100.0f;
  m_dryFrontGrip = 1.0f;
}

TarvexBikeInputHandler::~TarvexBikeInputHandler() { DeclareVehicleEvent(m_tcsEvent, nullptr); }

// Properties of another type give null here. Update then does nothing at all, while steering and
// clutch keep just their inherited behaviour.
void TarvexBikeInputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  HandlebarBikeInputHandler::Attach(vehicle, properties);
  m_tarvexProperties = dynamic_cast<Properties*>(properties);
}

void TarvexBikeInputHandler::Reset() {
  HandlebarBikeInputHandler::Reset();
  m_handlebar = m_handlebarSpeed = 0.0f;
  m_handlebarAcceleration = m_tarvexProperties != nullptr ? m_tarvexProperties->HandlebarAcceleration : 1.0f;
  DeclareVehicleEvent(m_tcsEvent, kTcsChangedEvent);
  // Cleared before the lookup, so a vehicle without a configuration or box settings ends with null
  // and StepTcs does nothing. m_tcsLevel then keeps its earlier value.
  m_tcsSetting = nullptr;
  const auto* component = dynamic_cast<const CZL_PhysicsComponent*>(m_vehicle);
  const CVehicleCfg* config = component != nullptr ? component->GetConfig() : nullptr;
  if (config != nullptr && config->m_pBoxSettings != nullptr) {
    m_tcsSetting = config->m_pBoxSettings->FindSetting(CObjectId("TCS"));
    if (m_tcsSetting != nullptr) m_tcsLevel = static_cast<KIV::uint16>(m_tcsSetting->GetValue());
  }
}

void TarvexBikeInputHandler::Update() {
  if (m_vehicle == nullptr || m_tarvexProperties == nullptr) return;
  Vehicle& v = *m_vehicle;
  // A bike being pushed back gets the inherited update alone: its instability stays frozen and its
  // yaw rate is not corrected here.
  if (v.m_isBeingPushedBack) {
    HandlebarBikeInputHandler::Update();
    return;
  }
  const Properties& T = *m_tarvexProperties;
  const DriverActions& A = *m_actions;
  const Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  const float slip = (front != nullptr ? front->m_fSlip : 0.0f) + (rear != nullptr ? rear->m_fSlip : 0.0f);
  // Falls from 1 with no slide to 0 at InstabilityMaxAngle: with 0.15, an angle of 0.06 gives 0.6.
  // A zero maximum avoids the division and makes any positive angle count as a full slide.
  const float a = T.InstabilityMaxAngle != 0.0f ? Clamp01(1.0f - m_speedDirectionAngle / T.InstabilityMaxAngle)
                                                 : (m_speedDirectionAngle > 0.0f ? 0.0f : 1.0f);
  const float s = Clamp01(1.0f - slip * T.InstabilitySlipFactor);
  const float b = Clamp01(1.0f - A.MainBrake * T.InstabilityBrakeFactor);
  const float t = Clamp01(1.0f - A.Throttle * T.InstabilityThrottleFactor);
  // The four stability shares multiply, so a single one at 0 makes the target 1. With s 0.8, a 0.5
  // and no brake or throttle effect the target is 0.6.
  const float target = 1.0f - s * b * t * a;
  // Moves a fraction of the gap per call, not per second; a factor of 1 jumps straight to the
  // target. From 0.2 towards 0.6 with an up factor of 0.5 the result is 0.4.
  m_instability += (target - m_instability) * (m_instability > target ? T.InstabilityDownFactor : T.InstabilityUpFactor);

  HandlebarBikeInputHandler::Update();

  CIReference& body = v.m_reference;
  const float speed = v.m_fSpeed;
  // The speed floor keeps the division below away from zero. The weight grows from 0 at speed 3,
  // so the correction sets in without a jump, unless InstabilityMaxSpeed is 0 or less, which gives
  // the full span at once.
  if (speed > 3.0f) {
    const float span = T.InstabilityMaxSpeed > 0.0f ? std::min((speed - 3.0f) / T.InstabilityMaxSpeed, 1.0f) : 1.0f;
    // Realism 0.5, instability 0.2 and speed 53 with a maximum of 100 give 0.5 * 0.8 * 0.5 = 0.2.
    // Realism 1 gives 0 and leaves the yaw rate alone.
    const float w = (1.0f - T.Realism) * (1.0f - m_instability) * span;
    KIV::GVector3 omega = body.m_angularVelocity;
    // In a steady turn speed times yaw rate equals gravity times tan(lean), which gives the rate
    // blended in here. For gravity 9.81, tan(lean) 1 and speed 20 it is -0.49. Roll and pitch
    // components stay as they were.
    omega.y = (1.0f - w) * omega.y - std::tan(m_riderLean) * v.GetGravity() * w / speed;
    body.SetAngularVelocity(omega);
  }
  if (m_fakeAccelerationFactor != 0.0f && A.MainBrake < 0.1f) {
    body.m_force = body.m_force + body.GetAxis(2) * (A.Throttle * m_fakeAccelerationFactor);
  }
}

// Needs a vehicle; UpdateSteering checks for one before calling.
float TarvexBikeInputHandler::SteadySteer() const {
  const Vehicle& v = *m_vehicle;
  const float speed = v.m_fSpeed;
  // The radius formula shrinks to nothing near standstill, so here the steer is just the lean's
  // share of its limit times the maximum steer.
  if (speed < 1.0f) return m_leanLimit != 0.0f ? m_riderLean / m_leanLimit * v.m_fMaxSteer : 0.0f;
  // An almost upright bike steers straight; this also keeps tan(lean) from being zero in the next
  // division.
  if (std::fabs(m_riderLean) <= 0.001f) return 0.0f;
  float q = 0.0f;
  // Radius of the turn that balances the lean: speed 20, gravity 9.81 and tan(lean) 1 give 400 /
  // 9.81 = 40.8. The sign follows the lean and carries on into the steer angle.
  const float radius = speed * speed / (std::tan(m_riderLean) * v.GetGravity());
  if (std::fabs(radius) > 0.001f) {
    // The angle that fits the wheelbase to the radius, plus half the angle between travel and
    // heading.
    q = std::atan(v.m_wheelbase / radius) +
        0.5f * LimitedAsin(Cross(v.m_travelDirection, v.m_reference.GetAxis(2)).y);
  }
  const Wheel* front = v.GetWheel(0);
  const float upY = v.m_reference.GetAxis(1).y;
  // A leaning bike needs more bar angle for the same turn on the ground: an up component of 0.5
  // doubles it.
  if (front != nullptr && front->m_bOnGround && upY != 0.0f) q /= upY;
  return q;
}

void TarvexBikeInputHandler::UpdateSteering() {
  HandlebarBikeInputHandler::UpdateSteering();
  if (m_tarvexProperties == nullptr || m_vehicle == nullptr) return;
  const Properties& T = *m_tarvexProperties;
  DriverActions& A = *m_actions;
  const float limit = BikeProperties().LeanLimit;
  // A zero lean limit counts as full lean and avoids the division.
  const float k = limit != 0.0f ? std::min(std::fabs(m_currentLean) / limit, 1.0f) : 1.0f;
  // Factors of 0.2 upright and 0.8 at full lean give 0.5 at half lean. With both at 0 the
  // inherited demand passes unchanged.
  const float f = T.SteadySteerFactor + (T.FullLeanSteadySteerFactor - T.SteadySteerFactor) * k;
  A.Steer += (SteadySteer() - A.Steer) * f;
  // The property is read again only inside this branch, so once a zero has been taken over the
  // bars follow the demand directly until Reset reloads the value.
  if (m_handlebarAcceleration > 0.0f) {
    m_handlebarAcceleration = T.HandlebarAcceleration;
    ConstantAccelerationMover follower;
    follower.x = m_handlebar;
    follower.v = m_handlebarSpeed;
    follower.A = m_handlebarAcceleration;
    // The mover is rebuilt on each call, so position and speed must be carried in the members. It
    // advances four step times per call: 1/15 s for a step of 1/60 s.
    follower.MoveTowards(A.Steer, 4.0f * StepTimeOf(m_vehicle));
    m_handlebar = follower.x;
    m_handlebarSpeed = follower.v;
    m_followerState = follower.a;
    A.Steer = m_handlebar;
  }
}

void TarvexBikeInputHandler::UpdateClutch(float stepTime) {
  InputHandler::UpdateClutch(stepTime);
  if (m_tarvexProperties == nullptr || m_situation->IsBraking) return;
  DriverActions& A = *m_actions;
  // A lean speed of 2 with a reduction of 0.2 leaves 60% of the throttle; the floor stops a fast
  // lean from turning it negative. Braking skips both cuts.
  A.Throttle *= std::max(1.0f - std::fabs(m_currentLeanSpeed) * m_tarvexProperties->LeanSpeedThrottleReduction, 0.0f);
  const Wheel* rear = m_vehicle->GetWheel(1);
  if (rear == nullptr || !rear->m_bOnGround) A.Throttle = 0.0f;
}

float TarvexBikeInputHandler::ComputeLaunchClutch(float stepTime) {
  if (m_tarvexProperties == nullptr) return HandlebarBikeInputHandler::ComputeLaunchClutch(stepTime);
  const Properties& T = *m_tarvexProperties;
  const Vehicle& v = *m_vehicle;
  const float speed = v.m_fSpeed;
  // Throttle and brake held together at low speed: the bike is held for a burn-out start.
  if (speed < 5.0f && m_situation->IsAccelerating && m_situation->IsBraking) return 0.0f;
  const Engine& engine = GetEngine();
  const Wheel* rear = v.GetWheel(1);
  const TransmissionPart* transmission = v.GetTransmission();
  if (rear == nullptr || transmission == nullptr || engine.m_psProperties == nullptr) return 0.0f;
  const float R = rear->m_fWheelRadius;
  const float G = engine.m_fGearRatio;
  const float omegaT = transmission->GetAngularVelocity();
  // The transmission's inertia as felt through the gear ratio; a zero ratio contributes nothing.
  const float u = G != 0.0f ? transmission->GetInertia() / (G * G) : 0.0f;
  const float inertia = engine.m_psProperties->fInertia + u;
  // Zero when the transmission stands still. Then x is 0 and c ends at its cap of 0.99.
  const float engineTerm = omegaT != 0.0f && inertia != 0.0f ? (engine.m_sData.fRps - G / omegaT) * u / inertia : 0.0f;
  const float x = R != 0.0f && engineTerm != 0.0f
                      ? ((v.GetGravity() * stepTime + speed + 5.0f) / R - R * rear->m_sData.fRotSpeed) / engineTerm
                      : 0.0f;
  // An x of 0.3 gives 0.7, and 1 or more gives 0. The finite check is needed because clamp would
  // let a NaN through.
  const float c = std::isfinite(x) ? std::clamp(1.0f - x, 0.0f, 0.99f) : 0.0f;
  const float m = 1.0f - BraskRamp(speed, T.ClutchStartReleaseSpeed, T.ClutchEndReleaseSpeed);
  const float demand = m * c;
  // Small demands snap to 0, so the clutch does not hang on a slight remainder: 0.09 becomes 0.
  return demand < 0.1f ? 0.0f : demand;
}

void TarvexBikeInputHandler::ApplyToVehicle() {
  BikeInputHandler::ApplyToVehicle();
  if (m_vehicle == nullptr) return;
  const BikeDriverActions& A = BikeActions();
  m_tcsUp = A.TcsUp;
  m_tcsDown = A.TcsDown;
  const float speed = m_vehicle->m_fSpeed;
  if (Wheel* front = m_vehicle->GetWheel(0)) {
    // At standstill with straight bars the factor is 1.3; at speed 40 and steer 0.2 it is 1 + 0.15
    // / 1.6 = 1.094. It reaches 1 at speed 80 without a jump. The plain 1 is written on every
    // other call, so an earlier boost does not stay.
    front->m_brake.m_modulation =
        A.Driver < -0.8f && speed < 80.0f ? 1.0f + 0.3f * (1.0f - speed / 80.0f) / (15.0f * A.Steer * A.Steer + 1.0f)
                                          : 1.0f;
  }
  // Must run before the previous flags are updated, or no press would ever look new.
  StepTcs();
  m_previousTcsUp = m_tcsUp;
  m_previousTcsDown = m_tcsDown;
}

void TarvexBikeInputHandler::StepTcs() {
  if (m_tcsSetting == nullptr) return;
  KIV::int32 level = m_tcsSetting->GetValue();
  const KIV::int32 top = m_tcsSetting->GetProperties() != nullptr ? m_tcsSetting->GetProperties()->numValues : 0;
  bool edge = false;
  // Acts on the press, not the hold, and up wins when both are newly pressed. A press at the end
  // of the range changes no value but still counts as an edge and fires the event.
  if (m_tcsUp && !m_previousTcsUp) {
    edge = true;
    if (level < top) m_tcsSetting->SetValue(++level);
  } else if (m_tcsDown && !m_previousTcsDown) {
    edge = true;
    if (level > 0) m_tcsSetting->SetValue(--level);
  }
  // Taken from the setting on every call, so the level shows what the setting really holds.
  m_tcsLevel = static_cast<KIV::uint16>(m_tcsSetting->GetValue());
  if (!edge || m_tcsEvent == nullptr) return;
  auto* component = dynamic_cast<CZL_PhysicsComponent*>(m_vehicle);
  if (component == nullptr) return;
  const CZL_BaseVehicle* owner = component->GetOwner();
  CAbsRace::VehicleEventParams params(component->Index, owner != nullptr ? owner->GetParticipantObjId() : CObjectId());
  m_tcsEvent->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// ---- network state

void TarvexBikeInputHandler::WriteOwnNetState(NET::BitStream& stream, bool full) const {
  // Order and widths must match ReadOwnNetState exactly; the bars' position and speed go last
  // because the compact form drops them.
  WriteReal(stream, m_instability);
  stream.WriteUInt16(m_tcsLevel);
  for (bool flag : {m_tcsUp, m_tcsDown, m_previousTcsUp, m_previousTcsDown}) stream.WriteBit(flag);
  if (full) {
    WriteReal(stream, m_handlebar);
    WriteReal(stream, m_handlebarSpeed);
  }
}

void TarvexBikeInputHandler::ReadOwnNetState(NET::BitStream& stream, bool full) {
  const float instability = stream.ReadFloat();
  const KIV::uint16 level = stream.ReadUInt16();
  bool flags[4];
  for (bool& flag : flags) flag = stream.ReadBit();
  const float handlebar = full ? stream.ReadFloat() : m_handlebar;
  const float handlebarSpeed = full ? stream.ReadFloat() : m_handlebarSpeed;
  // Everything is read into locals first, so a short stream changes none of these members. Only
  // m_tcsLevel is restored, not the setting; where there is a setting, StepTcs overwrites the
  // level from it.
  if (stream.HasFailed()) return;
  m_instability = instability;
  m_tcsLevel = level;
  m_tcsUp = flags[0];
  m_tcsDown = flags[1];
  m_previousTcsUp = flags[2];
  m_previousTcsDown = flags[3];
  m_handlebar = handlebar;
  m_handlebarSpeed = handlebarSpeed;
}

void TarvexBikeInputHandler::WriteNetState(NET::BitStream& stream) {
  HandlebarBikeInputHandler::WriteNetState(stream);
  WriteOwnNetState(stream, true);
}

void TarvexBikeInputHandler::ReadNetState(NET::BitStream& stream) {
  // The inherited read may already have changed its members when the own part fails, so the whole
  // state is saved and put back.
  ReadWholeNetState(
      stream, [this](NET::BitStream& out) { WriteNetState(out); },
      [this](NET::BitStream& in) {
        HandlebarBikeInputHandler::ReadNetState(in);
        ReadOwnNetState(in, true);
      });
}

void TarvexBikeInputHandler::WriteCompactNetState(NET::BitStream& stream) {
  HandlebarBikeInputHandler::WriteCompactNetState(stream);
  WriteOwnNetState(stream, false);
}

void TarvexBikeInputHandler::ReadCompactNetState(NET::BitStream& stream) {
  // The saved copy must be compact too, since the same compact reader restores it.
  ReadWholeNetState(
      stream, [this](NET::BitStream& out) { WriteCompactNetState(out); },
      [this](NET::BitStream& in) {
        HandlebarBikeInputHandler::ReadCompactNetState(in);
        ReadOwnNetState(in, false);
      });
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TarvexBikeInputHandler::Properties::GetMetadata() {
  using P = Properties;
  // The 14 is the number of properties added below, those made through Next() included; change
  // both together.
  return DescribeClass<P, 14>(
      {"Physics::TarvexBikeInputHandler::Properties", HandlebarBikeInputHandler::Properties::GetMetadata(),
       GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("HandlebarAcceleration", PHYSICS_MEMBER(P, HandlebarAcceleration));
        c.Add<GReal>("Realism", PHYSICS_MEMBER(P, Realism));
        c.Add<GReal>("SteadySteerFactor", PHYSICS_MEMBER(P, SteadySteerFactor));
        c.Add<GReal>("FullLeanSteadySteerFactor", PHYSICS_MEMBER(P, FullLeanSteadySteerFactor));
        MakeSpeedProperty(c.Next(), "InstabilityMaxSpeed", PHYSICS_MEMBER(P, InstabilityMaxSpeed));
        MakeAngleProperty(c.Next(), "InstabilityMaxAngle", PHYSICS_MEMBER(P, InstabilityMaxAngle));
        c.Add<GReal>("InstabilityUpFactor", PHYSICS_MEMBER(P, InstabilityUpFactor));
        c.Add<GReal>("InstabilityDownFactor", PHYSICS_MEMBER(P, InstabilityDownFactor));
        c.Add<GReal>("InstabilityThrottleFactor", PHYSICS_MEMBER(P, InstabilityThrottleFactor));
        c.Add<GReal>("InstabilityBrakeFactor", PHYSICS_MEMBER(P, InstabilityBrakeFactor));
        c.Add<GReal>("InstabilitySlipFactor", PHYSICS_MEMBER(P, InstabilitySlipFactor));
        c.Add<GReal>("LeanSpeedThrottleReduction", PHYSICS_MEMBER(P, LeanSpeedThrottleReduction));
        MakeSpeedProperty(c.Next(), "ClutchStartReleaseSpeed", PHYSICS_MEMBER(P, ClutchStartReleaseSpeed));
        MakeSpeedProperty(c.Next(), "ClutchEndReleaseSpeed", PHYSICS_MEMBER(P, ClutchEndReleaseSpeed));
      });
}

KIV::Metadata::Class* TarvexBikeInputHandler::GetMetadata() {
  using H = TarvexBikeInputHandler;
  return DescribeClass<H, 2, kNotCreatable>(
      {"Physics::TarvexBikeInputHandler", HandlebarBikeInputHandler::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Handlebar", PHYSICS_MEMBER(H, m_handlebar));
        c.Add<GReal>("FakeAccelerationFactor", PHYSICS_MEMBER(H, m_fakeAccelerationFactor));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics

// Start-up objects: the handler and its properties are known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedTarvexBikeInputHandlerClasses[];
// A const array is local to its file by default; the extern declaration above gives it external
// linkage. Its initialisers run the GetMetadata calls at start-up.
const KIV::Metadata::Class* const g_forcedTarvexBikeInputHandlerClasses[] = {
    Physics::TarvexBikeInputHandler::Properties::GetMetadata(),
    Physics::TarvexBikeInputHandler::GetMetadata(),
};
