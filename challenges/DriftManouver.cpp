/*
 * Scores drifting. Each Update decides whether the vehicle is drifting, advances the drift timers
 * and feeds the action counter with a factor made from angle, speed and road curvature. When a
 * drift ends, the points gathered so far are committed with a multiplier for its length; Abort
 * drops them instead. Damage starts a delay during which no drift is recognised. Phase changes and
 * aborted drifts are passed on as events through nodes taken in Init and given up in the
 * destructor.
 */
#include "challenges/DriftManouver.h"

#include <cmath>
#include <cstddef>

#include "ai/AIComponent.h"
#include "challenges/ManouverTracker.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr const char* kPhasePath = "Race/Manouvers/Drift/PhaseUpdated";
constexpr const char* kAbortedPath = "Race/Manouvers/Drift/DriftAborted";
constexpr double kDriftRadToDeg = 57.2957763671875;

}  // namespace

// A function-local static is built on first use, so the id is ready even when another static
// initialiser asks for it.
const CObjectId& DriftManouver::Params::StaticClassID() {
  static const CObjectId s_id("DriftManouverParams");
  return s_id;
}
const CObjectId& DriftManouver::Settings::StaticClassID() {
  static const CObjectId s_id("DriftManouverSettings");
  return s_id;
}
const CObjectId& DriftManouver::StaticClassID() {
  static const CObjectId s_id("DriftManouver");
  return s_id;
}

Manouver* DriftManouver::Params::CreateManouver() const { return MemNew<DriftManouver>(); }

// The registry is looked up again because it may not exist at this point; the nodes are then left
// alone.
DriftManouver::~DriftManouver() {
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pPhaseNode, nullptr);
    events->AssignNode(m_pAbortedNode, nullptr);
  }
}

void DriftManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // The parameter type can only be declared on a node that was obtained. It matches the record
    // OnPhaseUpdate fires; the aborted event carries no record.
    if (events->AssignNode(m_pPhaseNode, kPhasePath) != nullptr) {
      m_pPhaseNode->SetParams(ActionCounter::PhaseUpdateParams::GetMetadata());
    }
    events->AssignNode(m_pAbortedNode, kAbortedPath);
  }
  Reset();
}

void DriftManouver::Reset() {
  Manouver::Reset();
  CurrentDriftTime = 0.0f;
  m_fTotalDriftTime = 0.0f;
  m_fInhibitPoints = 0.0f;
  m_bDrifting = false;
  // Despite their names, CurrentSpeed, CurrentDriftAngle and LastDriftTime hold the interpolation
  // position between the "bad" and "good" settings, written by the three factor methods below.
  CurrentSpeed = 0.0f;
  CurrentDriftAngle = 0.0f;
  LastDriftTime = 0.0f;
}

// Rates the speed relative to the AI's target speed: 30 against a target of 40 gives a ratio of
// 0.75, which is placed between BadDriftSpeed and GoodDriftSpeed. Those two settings are therefore
// ratios, not speeds.
double DriftManouver::SpeedFactor(const Settings& s, float speed) {
  const CZL_AIComponent* ai = GetAIComponent();
  double ref = ai != nullptr ? static_cast<double>(ai->GetTargetSpeed(0.5f, true)) * 3.6 : 0.0;
  // Avoids division by zero without an AI component or target speed, and the negated test also
  // catches NaN. The ratio then becomes huge for a moving vehicle.
  if (!(ref > 0.0001)) ref = 0.0001;
  const double t = Lerp01(static_cast<double>(speed) * 3.6 / ref, s.BadDriftSpeed, s.GoodDriftSpeed);
  CurrentSpeed = static_cast<float>(t);
  return Blend(s.BadDriftSpeedMult, s.GoodDriftSpeedMult, t);
}

// Converts the cosine to degrees before rating it: 0.5 becomes 60. Values near or beyond 1 and -1
// are mapped to 0 and pi directly, because rounding can push a cosine outside the range acos
// accepts.
double DriftManouver::AngleFactor(const Settings& s, float cosAngle) {
  double angle = 0.0;
  if (cosAngle < -0.9999f) {
    angle = 3.14159265358979;
  } else if (!(cosAngle > 0.9999f)) {
    angle = std::acos(static_cast<double>(cosAngle));
  }
  const double t = Lerp01(angle * kDriftRadToDeg, s.BadDriftAngle, s.GoodDriftAngle);
  CurrentDriftAngle = static_cast<float>(t);
  return Blend(s.BadDriftAngleMult, s.GoodDriftAngleMult, t);
}

double DriftManouver::TimeMultiplier(const Settings& s) {
  const double t = Lerp01(CurrentDriftTime, s.BadDriftTime, s.GoodDriftTime);
  LastDriftTime = static_cast<float>(t);
  return Blend(s.BadDriftTimeMult, s.GoodDriftTimeMult, t);
}

namespace {

// A window of samples as a count: ceil(distance / 2), bounded by the spline (NaN counts as 0).
long SampleSteps(float distance, int count) {
  // One sample is counted for every 2 units of distance, rounded up: 25 gives 12.5 and so 13
  // samples.
  const double steps = std::ceil(static_cast<double>(distance) * 0.5);
  if (!(steps > 0.0)) return 0;
  // Compared as double before the cast, so a huge distance cannot overflow the integer.
  return steps < count ? static_cast<long>(steps) : count;
}

}  // namespace

// Looks for a bend around the vehicle: one sample in the window curved more than MinRoadCurvature
// gives the full factor 1.0. Otherwise, or when the spline or the current sample is missing, the
// road counts as straight.
double DriftManouver::CurvatureFactor(const Params& p) const {
  const CZL_PlayComponent* play = m_pTracker != nullptr ? m_pTracker->GetPlayComponent() : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetFollower().GetSpline() : nullptr;
  const CZL_SplineInfo* current = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
  if (spline == nullptr || current == nullptr || spline->SampleCount <= 0) return p.StraightRoadMult;
  const long n = spline->SampleCount;
  const long index = spline->IndexOf(current);
  if (index < 0 || index >= n) return p.StraightRoadMult;
  const long back = SampleSteps(p.MinRoadCurvatureRearDist, int(n));
  const long front = SampleSteps(p.MinRoadCurvatureFrontDist, int(n));
  // Behind the first sample of an open spline the window starts at it.
  long start = index - back;
  // On a closed spline of 100 samples, index 3 with back 5 gives -2 and wraps to 98. back is at
  // most n, so one addition is enough.
  if (start < 0) start = spline->Closed ? start + n : 0;
  long end = index + front;
  // end is exclusive. On a closed spline index 97 with front 5 gives 102 and wraps to 2; exactly n
  // becomes 0, the value i takes when it wraps. On an open spline end may lie past the last
  // sample, and the break below stops the walk.
  if (spline->Closed && end >= n) end -= n;
  for (long i = start, steps = 0; i != end && steps < n; ++steps) {
    // The absolute value treats left and right bends alike. InvRadius is the reciprocal of the
    // radius, so a larger value is a tighter bend: 0.02 means a radius of 50.
    if (std::fabs(spline->Sample[i].InvRadius) > p.MinRoadCurvature) return 1.0;
    if (++i == n) {
      if (!spline->Closed) break;
      i = 0;
    }
  }
  return p.StraightRoadMult;
}

void DriftManouver::Update(float dt) {
  const Settings* s = OwnSettings();
  const Params* p = OwnParams();
  const CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  if (s == nullptr || p == nullptr || vehicle == nullptr) return;
  // The last step may carry the delay slightly below zero, which is why the test below is <= 0 and
  // not equality.
  if (m_fInhibitPoints > 0.0f) m_fInhibitPoints = static_cast<float>(static_cast<double>(m_fInhibitPoints) - dt);
  const bool wasDrifting = m_bDrifting;
  // The velocity component along the body's axis 2; the drift test below tolerates it down to
  // -0.8, so a slight backward slide does not end a drift.
  const float d = vehicle->m_reference.GetAxis(2).Dot(vehicle->m_reference.m_linearVelocity);
  m_bDrifting = m_fInhibitPoints <= 0.0f && !IsWrongWayRaised() && !IsReversing() && vehicle->IsDrifting() &&
                vehicle->m_fSpeed > 1.0f && d >= -0.8f && !AreAllWheelsOffGround();
  if (m_bDrifting) {
    CurrentDriftTime = static_cast<float>(static_cast<double>(CurrentDriftTime) + dt);
    m_fTotalDriftTime = static_cast<float>(static_cast<double>(m_fTotalDriftTime) + dt);
  } else {
    // Runs only on the update in which a drift ends. It must come before CurrentDriftTime is
    // cleared, since TimeMultiplier rates that very time.
    if (wasDrifting) m_oActionCounter.CommitPotential(static_cast<float>(TimeMultiplier(*s)));
    CurrentDriftTime = 0.0f;
  }
  // A drift that follows closely on another scores at once.
  const bool longEnough = CurrentDriftTime >= s->MinDriftTime || m_oActionCounter.GetAccumulator() > 0.0f;
  // The factors multiply: 1.5 for angle, 0.8 for speed and 1.0 for a bend give 1.2. They are
  // computed without a drift too, so CurrentDriftAngle and CurrentSpeed stay up to date.
  const double factor =
      AngleFactor(*s, vehicle->m_cosDriftAngle) * SpeedFactor(*s, vehicle->m_fSpeed) * CurvatureFactor(*p);
  // A young drift runs its timers without scoring: at 0.3 with MinDriftTime 0.5 and an empty
  // accumulator, scoring stays false.
  const bool scoring = m_bDrifting && longEnough && CanScore();
  m_oActionCounter.Update(scoring, dt, static_cast<float>(factor), !scoring);
}

void DriftManouver::Abort() {
  // Tested before the streak is reset, and fired only if there were points to lose.
  if (m_oActionCounter.GetPotentialIncrement() > 0.0f && m_pAbortedNode != nullptr) {
    m_pAbortedNode->Fire(nullptr, nullptr);
  }
  m_oActionCounter.ResetStreak();
  // Cleared so that the next Update does not see a drift that just ended and commit a potential
  // for it.
  m_bDrifting = false;
  m_fInhibitPoints = 0.0f;
  // Takes the unfinished drift back out of the total: 12 in total with 3 in the current drift
  // leaves 9. CurrentDriftTime must still hold its value here.
  m_fTotalDriftTime = static_cast<float>(static_cast<double>(m_fTotalDriftTime) - CurrentDriftTime);
  CurrentDriftTime = 0.0f;
}

void DriftManouver::OnDamage(const DamageComponent::DamageEventParams& params) {
  Manouver::OnDamage(params);
  const Settings* s = OwnSettings();
  // Only damage strictly above the threshold counts. A further hit restarts the delay instead of
  // adding to it. The timer acts in the next Update, where m_bDrifting stays false while it is
  // above zero.
  if (s != nullptr && params.m_fDamageQuote > s->DamageThreshold) m_fInhibitPoints = s->PostDamageDelay;
}

void DriftManouver::OnPhaseUpdate(const ActionCounter::PhaseUpdateParams& params) {
  if (m_pPhaseNode == nullptr) return;
  // Fire is given a non-const pointer, so it gets a local copy and the caller's record stays
  // untouched. The copy lives only until this method returns.
  ActionCounter::PhaseUpdateParams copy = params;
  m_pPhaseNode->Fire(ActionCounter::PhaseUpdateParams::GetMetadata(), &copy);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DriftManouver::Params::GetMetadata() {
  using P = DriftManouver::Params;
  // Naming the base record's metadata as parent links these four properties to those of
  // Manouver::Params.
  return DescribeClass<P, 4>(
      {"DriftManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("MinRoadCurvature", offsetof(P, MinRoadCurvature), sizeof(GReal));
        p.Add<GReal>("MinRoadCurvatureFrontDist", offsetof(P, MinRoadCurvatureFrontDist), sizeof(GReal));
        p.Add<GReal>("MinRoadCurvatureRearDist", offsetof(P, MinRoadCurvatureRearDist), sizeof(GReal));
        p.Add<GReal>("StraightRoadMult", offsetof(P, StraightRoadMult), sizeof(GReal));
      });
}

KIV::Metadata::Class* DriftManouver::Settings::GetMetadata() {
  using S = DriftManouver::Settings;
  // The speed, angle and time ratings each use a bad and a good limit plus a multiplier for each,
  // all reachable here by name.
  return DescribeClass<S, 14>(
      {"DriftManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("MinDriftTime", offsetof(S, MinDriftTime), sizeof(GReal));
        p.Add<GReal>("GoodDriftSpeed", offsetof(S, GoodDriftSpeed), sizeof(GReal));
        p.Add<GReal>("BadDriftSpeed", offsetof(S, BadDriftSpeed), sizeof(GReal));
        p.Add<GReal>("BadDriftSpeedMult", offsetof(S, BadDriftSpeedMult), sizeof(GReal));
        p.Add<GReal>("GoodDriftSpeedMult", offsetof(S, GoodDriftSpeedMult), sizeof(GReal));
        p.Add<GReal>("GoodDriftAngle", offsetof(S, GoodDriftAngle), sizeof(GReal));
        p.Add<GReal>("BadDriftAngle", offsetof(S, BadDriftAngle), sizeof(GReal));
        p.Add<GReal>("BadDriftAngleMult", offsetof(S, BadDriftAngleMult), sizeof(GReal));
        p.Add<GReal>("GoodDriftAngleMult", offsetof(S, GoodDriftAngleMult), sizeof(GReal));
        p.Add<GReal>("GoodDriftTime", offsetof(S, GoodDriftTime), sizeof(GReal));
        p.Add<GReal>("BadDriftTime", offsetof(S, BadDriftTime), sizeof(GReal));
        p.Add<GReal>("BadDriftTimeMult", offsetof(S, BadDriftTimeMult), sizeof(GReal));
        p.Add<GReal>("GoodDriftTimeMult", offsetof(S, GoodDriftTimeMult), sizeof(GReal));
        p.Add<GReal>("PostDamageDelay", offsetof(S, PostDamageDelay), sizeof(GReal));
      });
}

KIV::Metadata::Class* DriftManouver::GetMetadata() {
  using M = DriftManouver;
  // Exposes the running state, not the tuning: timers, the damage delay and the latest ratings.
  // m_bDrifting is not among them.
  return DescribeClass<M, 6>({"DriftManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("CurrentDriftTime", offsetof(M, CurrentDriftTime), sizeof(GReal));
                               p.Add<GReal>("m_fTotalDriftTime", offsetof(M, m_fTotalDriftTime), sizeof(GReal));
                               p.Add<GReal>("m_fInhibitPoints", offsetof(M, m_fInhibitPoints), sizeof(GReal));
                               p.Add<GReal>("CurrentSpeed", offsetof(M, CurrentSpeed), sizeof(GReal));
                               p.Add<GReal>("CurrentDriftAngle", offsetof(M, CurrentDriftAngle), sizeof(GReal));
                               p.Add<GReal>("LastDriftTime", offsetof(M, LastDriftTime), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop
