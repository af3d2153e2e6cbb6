/*
 * Scores pole hits, wheelies and rollovers, each with its own action counter beside the one
 * inherited from Manouver. OnActivation feeds the pole counter, while Update measures the
 * vehicle's tilt for rollovers, times wheelies and lets the pole and roll counters run down,
 * committing each when it empties. The counters report their points to handlers that are bound in
 * the constructor and subscribed in Init. Tilt, roll axis and wheelie time are kept between steps,
 * so Reset, Abort and OnRespawn have to clear what belongs to a broken-off stunt.
 */
#include "challenges/StuntManouver.h"

#include <cmath>
#include <cstddef>

#include "challenges/ManouverTracker.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr float kStuntRadToDeg = 57.2957763671875f;
// One divided by 3.6: 36 km/h becomes 10 m/s.
constexpr float kKmhToMs = 0.2777777910232544f;

}  // namespace

const CObjectId& StuntManouver::Params::StaticClassID() {
  static const CObjectId s_id("StuntManouverParams");
  return s_id;
}
const CObjectId& StuntManouver::Settings::StaticClassID() {
  static const CObjectId s_id("StuntManouverSettings");
  return s_id;
}
const CObjectId& StuntManouver::StaticClassID() {
  static const CObjectId s_id("StuntManouver");
  return s_id;
}

Manouver* StuntManouver::Params::CreateManouver() const { return MemNew<StuntManouver>(); }

StuntManouver::StuntManouver() {
  // Bound before Init hands the handlers' addresses to the counters. They are members, so those
  // addresses hold for the life of this object.
  for (auto& handler : m_extraPointsHandlers) handler.Bind(this, &StuntManouver::HandleExtraPoints);
}

void StuntManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  // Without settings of its own type the counters keep the settings they had, but they are still
  // subscribed and reset.
  if (const Settings* s = OwnSettings()) {
    m_oPoleActionCounter.SetSettings(s->PoleActionCounterSettings);
    m_oWheelieActionCounter.SetSettings(s->WheelieActionCounterSettings);
    m_oRollActionCounter.SetSettings(s->RollActionCounterSettings);
  }
  m_oPoleActionCounter.SubscribePoints(&m_extraPointsHandlers[0]);
  m_oWheelieActionCounter.SubscribePoints(&m_extraPointsHandlers[1]);
  m_oRollActionCounter.SubscribePoints(&m_extraPointsHandlers[2]);
  Reset();
}

void StuntManouver::Reset() {
  Manouver::Reset();
  m_bStartedRoll = false;
  m_bReverseAngle = false;
  // A zero axis makes the dot product in Update zero, so no reversal is reported until a roll step
  // has stored a real axis.
  m_vPrevAxis.SetZero();
  m_fLastAngle = 0.0f;
  m_fWheelieTime = 0.0f;
  m_oPoleActionCounter.Reset();
  m_oWheelieActionCounter.Reset();
  m_oRollActionCounter.Reset();
}

void StuntManouver::OnActivation() {
  const Settings* s = OwnSettings();
  if (s == nullptr || IsWrongWayRaised() || IsReversing() || !CanScore()) return;
  // The value adds to the points waiting to be banked and the impulse keeps the combo alive;
  // DrainCombo banks them once the accumulator has run out.
  m_oPoleActionCounter.AddPotentialAndAccumulate(s->PoleHitBonus, s->PoleHitImpulse);
}

// Runs an idle step on the counter and banks its points in the step where the accumulator falls
// from above zero to exactly zero. From 0.02 to 0 it commits and answers true; in the next step it
// starts at 0 and answers false, so one combo is not banked twice.
bool StuntManouver::DrainCombo(ActionCounter& counter, float dt) {
  const float before = counter.GetAccumulator();
  counter.Update(false, dt, 0.0f, false);
  if (!(before > 0.0f) || counter.GetAccumulator() != 0.0f) return false;
  counter.CommitPotential(1.0f);
  return true;
}

void StuntManouver::Update(float dt) {
  const Settings* s = OwnSettings();
  const CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  if (s == nullptr || vehicle == nullptr) return;
  const KIV::GVector3 worldUp{0.0f, 1.0f, 0.0f};
  const KIV::GVector3& up = vehicle->m_reference.GetAxis(1);
  // The angle between the vehicle's up axis and the world's, in degrees: 0 when upright, 180 when
  // upside down.
  const float tilt = KIV::AngleTo(up, worldUp) * kStuntRadToDeg;
  KIV::GVector3 axis;
  up.Cross(axis, worldUp);
  // Negative when the tilt axis points more than 90 degrees away from the one stored at the last
  // scored roll step, as when the vehicle leans over to the other side.
  m_bReverseAngle = axis.Dot(m_vPrevAxis) < 0.0f;
  // Measured from the tilt at the last scored step, not from the last frame, so a slow roll still
  // adds up to a threshold.
  const float delta = std::fabs(tilt - m_fLastAngle);

  bool rolled = false;
  if (!m_bStartedRoll) {
    // Only the start of a roll checks the direction of travel; later steps need just CanScore. The
    // start threshold is met when reached exactly.
    if (!IsWrongWayRaised() && !IsReversing() && delta >= s->RolloverStart.m_fThreshold && CanScore()) {
      m_bStartedRoll = true;
      m_oRollActionCounter.AddPotentialAndAccumulate(s->RolloverStart.Value, s->RolloverImpulse);
      rolled = true;
    }
  } else if (delta > s->RolloverStep.m_fThreshold && CanScore()) {
    m_oRollActionCounter.AddPotentialAndAccumulate(s->RolloverStep.Value, s->RolloverImpulse);
    rolled = true;
  }
  if (rolled) {
    // Moved only by a scored step. Storing them every frame would shrink the difference to one
    // frame's turn.
    m_vPrevAxis = axis;
    m_fLastAngle = tilt;
  }

  // Goes before the counter's update, so a wheelie that has just ended is committed before the
  // counter gets its idle step.
  const bool wheelie = UpdateWheelie(*s, dt);
  m_oWheelieActionCounter.Update(wheelie, dt, wheelie ? s->WheelieScoreSpeed : 0.0f, false);
  DrainCombo(m_oPoleActionCounter, dt);
  // Once the roll combo has run out, the next roll must pass RolloverStart again.
  if (DrainCombo(m_oRollActionCounter, dt)) m_bStartedRoll = false;
}

// Answers whether the wheelie earns points in this step, and banks it when it ends. The tracker is
// used without a test, so call it only after Update has made sure of tracker and vehicle.
bool StuntManouver::UpdateWheelie(const Settings& s, float dt) {
  const CZL_PhysicsComponent* vehicle = m_pTracker->GetVehicle();
  const bool canStunt = !IsWrongWayRaised() && !IsReversing();
  const KIV::uint32 wheels = vehicle->GetNumWheels();
  // Exactly two of four wheels off the ground, whichever two they are. One or three do not count.
  if (wheels == 4 && wheels - vehicle->CountWheelsOnGround() == 2 && canStunt) {
    double time = static_cast<double>(m_fWheelieTime) + dt;
    if (time < 0.0) time = 0.0;
    // The time is held between 0 and 9999 seconds.
    if (time > 9999.0) time = 9999.0;
    m_fWheelieTime = static_cast<float>(time);
    const Params* p = OwnParams();
    // In km/h, converted below; with no parameters the limit is 1 km/h, about 0.28 m/s.
    const float minSpeed = p != nullptr ? p->MinWheelieSpeed : 1.0f;
    // The time keeps running while the speed is too low.
    return m_fWheelieTime >= s.MinWheelieTime && vehicle->m_fSpeed >= minSpeed * kKmhToMs && CanScore();
  }
  // Tested before the time is cleared. With a positive MinWheelieTime the zero then keeps the
  // following steps from committing again.
  if (m_fWheelieTime >= s.MinWheelieTime) m_oWheelieActionCounter.CommitPotential(1.0f);
  m_fWheelieTime = 0.0f;
  return false;
}

// Drops the stunt in progress without committing any counter, unlike Commit.
void StuntManouver::Abort() {
  m_oActionCounter.ResetStreak();
  m_bStartedRoll = false;
  m_bReverseAngle = false;
  m_vPrevAxis.SetZero();
  m_fLastAngle = 0.0f;
  m_fWheelieTime = 0.0f;
}

void StuntManouver::Commit() {
  m_oActionCounter.CommitPotential(1.0f);
  for (ActionCounter* counter : {&m_oPoleActionCounter, &m_oWheelieActionCounter, &m_oRollActionCounter}) {
    // Banks first and ends the streak second, so the points are committed while the streak still
    // stands.
    counter->CommitPotential(1.0f);
    counter->ResetStreak();
  }
}

void StuntManouver::OnRespawn() {
  Commit();
  m_bReverseAngle = false;
  m_vPrevAxis.SetZero();
  // The tilt after the respawn is compared with an upright vehicle, not with the angle of the roll
  // before it.
  m_fLastAngle = 0.0f;
  m_bStartedRoll = false;
}

bool StuntManouver::IsRunning() const {
  for (const ActionCounter* counter : {&m_oActionCounter, &m_oPoleActionCounter, &m_oWheelieActionCounter,
                                       &m_oRollActionCounter}) {
    // Either value is enough: points may still wait to be banked after the accumulator is empty.
    if (counter->GetAccumulator() > 0.0f || counter->GetPotentialIncrement() > 0.0f) return true;
  }
  return false;
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* StuntManouver::Params::GetMetadata() {
  using P = StuntManouver::Params;
  return DescribeClass<P, 1>(
      {"StuntManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GReal>("MinWheelieSpeed", offsetof(P, MinWheelieSpeed), sizeof(GReal)); });
}

KIV::Metadata::Class* StuntManouver::Settings::GetMetadata() {
  using S = StuntManouver::Settings;
  // The 10 matches the properties added below. The thresholds and counter settings go in as whole
  // records with their own types.
  return DescribeClass<S, 10>(
      {"StuntManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("PoleHitBonus", offsetof(S, PoleHitBonus), sizeof(GReal));
        p.Add<GReal>("PoleHitImpulse", offsetof(S, PoleHitImpulse), sizeof(GReal));
        p.Add<GReal>("WheelieScoreSpeed", offsetof(S, WheelieScoreSpeed), sizeof(GReal));
        p.Add<GReal>("MinWheelieTime", offsetof(S, MinWheelieTime), sizeof(GReal));
        p.Add<GReal>("RolloverImpulse", offsetof(S, RolloverImpulse), sizeof(GReal));
        p.Add<ActionCounter::Threshold>("RolloverStart", offsetof(S, RolloverStart), sizeof(ActionCounter::Threshold));
        p.Add<ActionCounter::Threshold>("RolloverStep", offsetof(S, RolloverStep), sizeof(ActionCounter::Threshold));
        p.Add<ActionCounterSettings>("PoleActionCounterSettings", offsetof(S, PoleActionCounterSettings),
                                     sizeof(ActionCounterSettings));
        p.Add<ActionCounterSettings>("WheelieActionCounterSettings", offsetof(S, WheelieActionCounterSettings),
                                     sizeof(ActionCounterSettings));
        p.Add<ActionCounterSettings>("RollActionCounterSettings", offsetof(S, RollActionCounterSettings),
                                     sizeof(ActionCounterSettings));
      });
}

KIV::Metadata::Class* StuntManouver::GetMetadata() {
  using M = StuntManouver;
  // Describes the roll and wheelie state and the three counters, 8 properties in all; the handlers
  // are not among them.
  return DescribeClass<M, 8>({"StuntManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GBool>("m_bReverseAngle", offsetof(M, m_bReverseAngle), sizeof(GBool));
                               p.Add<GVector3>("m_vPrevAxis", offsetof(M, m_vPrevAxis), sizeof(KIV::GVector3));
                               p.Add<GReal>("m_fLastAngle", offsetof(M, m_fLastAngle), sizeof(GReal));
                               p.Add<GReal>("m_fWheelieTime", offsetof(M, m_fWheelieTime), sizeof(GReal));
                               p.Add<GBool>("m_bStartedRoll", offsetof(M, m_bStartedRoll), sizeof(GBool));
                               p.Add<ActionCounter>("m_oPoleActionCounter", offsetof(M, m_oPoleActionCounter),
                                                    sizeof(ActionCounter));
                               p.Add<ActionCounter>("m_oWheelieActionCounter", offsetof(M, m_oWheelieActionCounter),
                                                    sizeof(ActionCounter));
                               p.Add<ActionCounter>("m_oRollActionCounter", offsetof(M, m_oRollActionCounter),
                                                    sizeof(ActionCounter));
                             });
}

#pragma GCC diagnostic pop
