/*
 * Tracks a vehicle's progress through the gates of a checkpoint challenge and, separately, times
 * the finish-line animation. Init looks up the challenge element and the event node; Update then
 * turns the follower's distance into a next checkpoint with FindNext and compares it with
 * CurrentTargetChkId. A change that counts goes to Pass, which retargets through SetTarget, fires
 * the event and raises Counter, while the first target after Reset goes to SetTarget alone.
 * Without a challenge element the counter stays idle. The GetMetadata methods describe the fields,
 * and the table at the end calls them at start-up.
 */
#include "gamelib/playelements/CheckpointsCounter.h"

#include <cmath>
#include <cstddef>

#include "genericlib/math/CameraMath.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElementManager.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "kiv/core/LogContext.h"
#include "gamelib/RaceLogContexts.h"

namespace {
const KIV::LogContext g_checkpointsLog("/GAME/CHECKPOINTS");
}  // namespace

const KIV::LogContext& CheckpointsLog() { return g_checkpointsLog; }

namespace {
// Serves FindNext twice, as the starting gap of its search and as the limit on d for its fallback,
// so a checkpoint 99999 or more ahead is not found.
constexpr float kNoCheckpoint = 99999.0f;
constexpr float kPostInset = 2.0f;  // the posts stand this far inside the track borders
}  // namespace

// ---- CheckpointsCounter ----

const CObjectId& CheckpointsCounter::Params::StaticClassID() {
  // Built on the first call, so the start-up table below gets a valid id whatever the order of
  // initialisation.
  static const CObjectId s_id("CheckpointsCounterParams");
  return s_id;
}

const CObjectId& CheckpointsCounter::StaticClassID() {
  static const CObjectId s_id("CheckpointsCounter");
  return s_id;
}

CheckpointsCounter::~CheckpointsCounter() {
  // The null path detaches this counter from its node; the guard covers a registry that does not
  // exist.
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pEvent, nullptr);
}

void CheckpointsCounter::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                              const PlayElement::Settings* settings, const PlayElement::Params* params) {
  // Has to run first: the lines below read the play component and the params through the base
  // class.
  PlayElement::Init(component, vehicle, ai, settings, params);
  NextCheckpointMatrix = KIV::GMatrix::IDENTITY;
  const KIV::TString<char>& name = ParamsAs<Params>().CheckpointChallengeElementName;
  m_EventPath = "Race/Checkpoint/";
  m_EventPath += name.c_str();
  m_EventPath += "/";
  // The vehicle's name keeps the paths of different riders apart; with no vehicle the path stops
  // at the slash.
  const CZL_BaseVehicle* owner = m_pPlayComponent != nullptr ? m_pPlayComponent->GetVehicle() : nullptr;
  if (owner != nullptr) m_EventPath += owner->UniqueName.c_str();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    if (events->AssignNode(m_pEvent, m_EventPath.c_str()) != nullptr) m_pEvent->SetParams(CheckPointEventParams::GetMetadata());
  }
  const CAbsRace* race = GetCurrentRace();
  const RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
  const CObjectId id = name.IsEmpty() ? CObjectId() : CObjectId(name.c_str());
  // The cast leaves null when the element is absent or of another kind, and Update, FindNext and
  // SetTarget test for that. The element is borrowed and not freed here.
  m_pChallenge = fsm != nullptr ? dynamic_cast<const CheckpointChallengeElement*>(fsm->GetElements().FindElement(id)) : nullptr;
}

// The target of -1 makes a later Update choose a gate without counting a pass, and the cleared
// flag makes it place the opening gate again. The challenge and the event node are kept, and the
// posts hold their old values until SetTarget runs.
void CheckpointsCounter::Reset() {
  Counter = 0;
  CurrentTargetChkId = -1;
  NextCheckpointMatrix = KIV::GMatrix::IDENTITY;
  m_bMatrixReady = false;
  if (CAbsVehicleResults* results = m_pPlayComponent != nullptr ? m_pPlayComponent->GetResults() : nullptr) {
    results->iNOfSectors = 0;
  }
}

// The view direction is Side turned a quarter turn about the vertical, with its height part kept:
// Side (1, 0, 0) looks at p + (0, 0, 1), and Side (0, 0, 1) at p + (-1, 0, 0).
void CheckpointsCounter::GateTransform(const CZL_SplineInfo& sample, KIV::GMatrix& out) {
  const KIV::GVector3& p = sample.Point;
  const KIV::GVector3 target{p.x - sample.Side.z, p.y + sample.Side.y, p.z + sample.Side.x};
  if (sample.Side.Dot(sample.Side) > 0.0f) {
    LookAtFrame::Set(out, p, target, KIV::GVector3{0.0f, 1.0f, 0.0f});
  } else {
    // A sample without a side direction has no gate direction: an unturned gate at its point.
    out = KIV::GMatrix::IDENTITY;
    // Row 3 holds the translation, which SetTarget reads back as the gate's point.
    out.m[3][0] = p.x;
    out.m[3][1] = p.y;
    out.m[3][2] = p.z;
  }
}

int CheckpointsCounter::FindNext(float d) const {
  if (m_pChallenge == nullptr || m_pChallenge->GetCheckpointCount() == 0) return -1;
  float best = kNoCheckpoint;
  int result = -1;
  for (const CheckpointChallengeElement::Checkpoint& entry : m_pChallenge->GetCheckpoints()) {
    const float e = entry.EndDistance;
    // Distances shrink towards the spline's end, so a gate ahead has the smaller value. At d = 500
    // with gates at 800, 450 and 200, the first is behind, the other gaps are 50 and 300, and 450
    // wins. A gate at exactly d counts as reached.
    if (e < d && d - e < best) {
      result = entry.Index;
      best = d - e;
    }
  }
  // With no gate ahead the rider is past the last one, so the first list entry is next, on the
  // coming lap. If d is 99999 or more here, the result stays -1.
  if (result < 0 && d < kNoCheckpoint) result = m_pChallenge->GetCheckpoint(0)->Index;
  return result;
}

// Changes state only and fires nothing. An index that matches no entry, such as -1, still becomes
// the target, but the gate shown is that of the first entry.
void CheckpointsCounter::SetTarget(int index) {
  CurrentTargetChkId = index;
  if (m_pChallenge == nullptr || m_pChallenge->GetCheckpointCount() == 0) return;
  // By the stored index: the entries of an unsorted list are not at their index's position.
  const CheckpointChallengeElement::Checkpoint* entry = m_pChallenge->GetCheckpoint(0);
  for (const CheckpointChallengeElement::Checkpoint& candidate : m_pChallenge->GetCheckpoints()) {
    if (candidate.Index == index) {
      entry = &candidate;
      break;
    }
  }
  const CZL_SplineInfo& s = entry->Sample;
  GateTransform(s, NextCheckpointMatrix);
  const KIV::GVector3 t{NextCheckpointMatrix.m[3][0], NextCheckpointMatrix.m[3][1], NextCheckpointMatrix.m[3][2]};
  const KIV::GVector3 x{NextCheckpointMatrix.m[0][0], NextCheckpointMatrix.m[0][1], NextCheckpointMatrix.m[0][2]};
  // Row 0 is the gate's sideways axis: the left post goes along it and the right post against it.
  // A left border 8 away puts the post 6 from the gate's point.
  const float left = s.LeftDistance - kPostInset;
  const float right = s.RightDistance - kPostInset;
  m_vLeftPos = {t.x + x.x * left, t.y + x.y * left, t.z + x.z * left};
  m_vRightPos = {t.x - x.x * right, t.y - x.y * right, t.z - x.z * right};
}

void CheckpointsCounter::Pass(int next) {
  // Saved before SetTarget overwrites it, because the event names the gate just passed while its
  // transform and posts belong to the new target.
  const int previous = CurrentTargetChkId;
  SetTarget(next);
  CheckPointEventParams params;
  params.m_iCheckpointId = previous;
  params.Transformation = NextCheckpointMatrix;
  params.LeftPos = m_vLeftPos;
  params.RightPos = m_vRightPos;
  // The record is a local, so its address must not be kept beyond this call.
  if (m_pEvent != nullptr) m_pEvent->Fire(CheckPointEventParams::GetMetadata(), &params);
  if (previous >= 0) {
    ++Counter;
    if (CAbsVehicleResults* results = m_pPlayComponent != nullptr ? m_pPlayComponent->GetResults() : nullptr) {
      // Narrowed to 8 bits: a Counter of 256 is stored as 0, while Counter itself keeps the full
      // value.
      results->iNOfSectors = static_cast<KIV::uint8>(Counter);
    }
  }
}

void CheckpointsCounter::Update(float, CZL_BaseVehicle* const*, int) {
  if (m_pChallenge == nullptr || m_pChallenge->GetCheckpointCount() == 0 || m_pPlayComponent == nullptr) return;
  const CAbsRace* race = GetCurrentRace();
  // Until the race starts the matrix stays at the identity that Init and Reset gave it.
  if (race == nullptr || !race->RaceStarted) return;
  if (!m_bMatrixReady) {
    // Done ahead of the follower tests below, so a gate is in place even while the follower has no
    // sample. The posts are not set here.
    GateTransform(m_pChallenge->GetCheckpoint(0)->Sample, NextCheckpointMatrix);
    m_bMatrixReady = true;
  }
  // A finished vehicle keeps its last target and count.
  if (m_pVehicle != nullptr && (m_pVehicle->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) return;
  const CZL_CurveFollower& follower = m_pPlayComponent->GetFollower();
  const CZL_SampledSpline* spline = follower.GetSpline();
  const CZL_SplineInfo* sample = follower.GetCurrentSample();
  // FindNext compares distances along one spline, so a follower on any other than the guidance
  // spline leaves the target alone.
  if (spline == nullptr || spline->Id != CZL_PlayComponent::GuidanceSplineId() || sample == nullptr) return;
  // A rider on a lap below the highest one reached is covering old ground; skipping it keeps those
  // gates from counting again.
  if (m_pPlayComponent->GetLap() < m_pPlayComponent->GetHighestLap()) return;
  const int next = FindNext(sample->EndDistance);
  // The first target only sets up the gate, since no gate has been passed yet.
  if (CurrentTargetChkId == -1) {
    if (next >= 0) SetTarget(next);
    return;
  }
  // Going from the last gate to the first lowers the index and needs its own test. With 5 gates,
  // target 4 and next 0, 4 < 0 fails but 5 == 4 + 1 holds. Riding back from target 3 to next 2
  // matches no test and changes nothing.
  const bool wrapped = m_pChallenge->GetCheckpointCount() == CurrentTargetChkId + 1 && next == 0;
  if (CurrentTargetChkId < next || next == -1 || wrapped) Pass(next);
}

// ---- AnimPlayElement ----

const CObjectId& AnimPlayElement::Params::StaticClassID() {
  static const CObjectId s_id("AnimPlayElementParams");
  return s_id;
}

const CObjectId& AnimPlayElement::StaticClassID() {
  static const CObjectId s_id("AnimPlayElement");
  return s_id;
}

void AnimPlayElement::Reset() {
  LineCrossTime = 0.0f;
  HasCrossedFinishLine = false;
}

void AnimPlayElement::Update(float dt, CZL_BaseVehicle* const*, int) {
  const CAbsVehicleResults* results = m_pPlayComponent != nullptr ? m_pPlayComponent->GetResults() : nullptr;
  const CAbsRace* race = GetCurrentRace();
  const Params& config = ParamsAs<Params>();
  // The component is read without a test of its own: results is non-null only if the component is,
  // and && stops before the read otherwise.
  const bool holds = results != nullptr && results->bFinish && results->m_bFinishedOnTrack && race != nullptr &&
                     (race->EndRace || race->EndRaceInBox) &&
                     config.LineCrossMaxDistance > m_pPlayComponent->RealDistanceFromFinishLine;
  if (holds) {
    // The time goes on growing past the limit, so the flag stays off once it has expired. With a
    // limit of 3 and steps of 0.5, five updates set it and the sixth, at 3.0, clears it.
    LineCrossTime += dt;
    HasCrossedFinishLine = LineCrossTime < config.LineCrossMaxTime;
  } else {
    // Any broken condition restarts the clock, so moving away and coming back grants the full time
    // again.
    LineCrossTime = 0.0f;
    HasCrossedFinishLine = false;
  }
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CheckpointsCounter::Params::GetMetadata() {
  using P = CheckpointsCounter::Params;
  // The template count matches the number of fields added. offsetof follows a field that moves,
  // but its type tag and name string have to be changed by hand.
  return DescribeClass<P, 1>({"CheckpointsCounterParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GString>("CheckpointChallengeElementName", offsetof(P, CheckpointChallengeElementName),
                                              sizeof(GString));
                             });
}

KIV::Metadata::Class* CheckpointsCounter::CheckPointEventParams::GetMetadata() {
  using P = CheckpointsCounter::CheckPointEventParams;
  // Registered under a name that differs from the C++ one, with no base record or class id. Init
  // gives this record to the node and Pass gives it to Fire, so both describe one layout.
  return DescribeClass<P, 4>({"CheckpointsEventParams"}, [](ClassProperties& p) {
    p.Add<GInt>("m_iCheckpointId", offsetof(P, m_iCheckpointId), sizeof(GInt));
    p.Add<GMatrix>("Transformation", offsetof(P, Transformation), sizeof(GMatrix));
    p.Add<GVector3>("LeftPos", offsetof(P, LeftPos), sizeof(KIV::GVector3));
    p.Add<GVector3>("RightPos", offsetof(P, RightPos), sizeof(KIV::GVector3));
  });
}

KIV::Metadata::Class* CheckpointsCounter::GetMetadata() {
  using E = CheckpointsCounter;
  return DescribeClass<E, 3>({"CheckpointsCounter", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("Counter", offsetof(E, Counter), sizeof(GInt));
                               p.Add<GInt>("CurrentTargetChkId", offsetof(E, CurrentTargetChkId), sizeof(GInt));
                               p.Add<GMatrix>("NextCheckpointMatrix", offsetof(E, NextCheckpointMatrix), sizeof(GMatrix));
                             });
}

KIV::Metadata::Class* AnimPlayElement::Params::GetMetadata() {
  using P = AnimPlayElement::Params;
  return DescribeClass<P, 2>({"AnimPlayElementParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("LineCrossMaxTime", offsetof(P, LineCrossMaxTime), sizeof(GReal));
                               p.Add<GReal>("LineCrossMaxDistance", offsetof(P, LineCrossMaxDistance), sizeof(GReal));
                             });
}

KIV::Metadata::Class* AnimPlayElement::GetMetadata() {
  using E = AnimPlayElement;
  // Both fields are outputs that Update rewrites on each call.
  return DescribeClass<E, 2>({"AnimPlayElement", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("LineCrossTime", offsetof(E, LineCrossTime), sizeof(GReal));
                               p.Add<GBool>("HasCrossedFinishLine", offsetof(E, HasCrossedFinishLine), sizeof(GBool));
                             });
}

// Start-up objects: the play element records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedCheckpointsCounterClasses[];
// A const array at namespace scope would be internal to this file; the extern declaration above
// gives it external linkage.
const KIV::Metadata::Class* const g_forcedCheckpointsCounterClasses[] = {
    CheckpointsCounter::Params::GetMetadata(),
    CheckpointsCounter::GetMetadata(),
    CheckpointsCounter::CheckPointEventParams::GetMetadata(),
    AnimPlayElement::Params::GetMetadata(),
    AnimPlayElement::GetMetadata()};

#pragma GCC diagnostic pop
