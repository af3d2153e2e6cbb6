/*
 * Watches one vehicle for leaving the track and coming back with an advantage. Update runs Detect,
 * which waits for an exit, stores its place, time and sample, and then hands over to
 * DetectOffTrack until the vehicle is back between the edges. The return is judged by setting the
 * straight line and the time taken against the distance along the AI's spline and the ride time
 * EstimateRideTime works out from the speed profile. A positive severity is a cut: it is counted
 * in the results and, unless the vehicle is flagged remote, fired as an event.
 */
#include "gamelib/play/flags/CutTrackDetector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// Every speed of the estimate stays at or above this, so no segment divides by zero.
constexpr float kMinEstimateSpeed = 1.0f;
// How wet the asphalt of the current race is, within [0, 1] (dry without a race).
float CutTrackAsphaltWet() {
  const CAbsRace* race = GetCurrentRace();
  const float wet = race != nullptr ? race->GetWeatherStatus().AsphaltWet : 0.0f;
  // std::clamp would hand a NaN straight through and spoil every blended speed, so a value that is
  // not finite counts as dry.
  return std::isfinite(wet) ? std::clamp(wet, 0.0f, 1.0f) : 0.0f;
}

float DistanceBetween(const KIV::GVector3& a, const KIV::GVector3& b) {
  KIV::GVector3 d;
  a.Subtract(b, d);
  return d.Length();
}
}  // namespace

// A function-local static is built on first call, so the start-up array at the end of the file can
// use the id whatever order the files' globals are initialised in.
const CObjectId& CutTrackDetector::Params::StaticClassID() {
  static const CObjectId s_id("CutTrackDetectorParams");
  return s_id;
}

const CObjectId& CutTrackDetector::StaticClassID() {
  static const CObjectId s_id("CutTrackDetector");
  return s_id;
}

CutTrackDetector::~CutTrackDetector() {
  if (m_pCutEvent != nullptr) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pCutEvent, nullptr);
  }
}

const CutTrackDetector::Params& CutTrackDetector::Config() const { return ParamsAs<Params>(); }

// The event can still be null afterwards, with no registry or a failed assignment; Update then
// counts cuts without firing.
void CutTrackDetector::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                            const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pCutEvent, "Race/Vehicle/CutTrack");
    if (m_pCutEvent != nullptr) m_pCutEvent->SetParams(TrackCutEventParams::GetMetadata());
  }
}

void CutTrackDetector::Reset() {
  WasOutOfTrack = false;
  ExitPoint.SetZero();
  ExitDistanceFromEnd = ExitRaceTime = ExitSpeed = 0.0f;
  VerifyCutIsOnStraight = CutOnStraight = InvalidateCutCheck = IgnoreFirstCut = false;
  m_pExitSample = m_pLastSample = nullptr;
  m_iExitIndex = -1;
  m_iLastIndex = 0;
}

bool CutTrackDetector::IsOffTrackBeyond(float distance) const {
  return m_pPlayComponent != nullptr && m_pPlayComponent->IsOutsideTrackEdges(distance);
}

// Detect must run on each step, since it also carries the excursion's state. The count is raised
// before the remote check, so a remote vehicle's cut still reaches its results here while no event
// is fired for it.
void CutTrackDetector::Update(float, CZL_BaseVehicle* const*, int) {
  const float severity = Detect();
  if (severity <= 0.0f || m_pPlayComponent == nullptr) return;
  if (CAbsVehicleResults* results = m_pPlayComponent->GetResults()) ++results->iNOfCuts;
  if (m_pVehicle != nullptr && (m_pVehicle->m_uiFlags & CZL_PhysicsComponent::kFlagRemote) != 0) return;
  if (m_pCutEvent == nullptr) return;
  TrackCutEventParams params(m_pPlayComponent->VehicleIndex);
  params.m_fCutSeverity = severity;
  m_pCutEvent->Fire(TrackCutEventParams::GetMetadata(), &params);
}

// Returns the severity of a cut completed in this step, or -1 for no cut. The checks below also
// cover DetectOffTrack and EstimateRideTime, which use the spline, vehicle and play component
// without testing them again.
float CutTrackDetector::Detect() {
  // The excursion is measured on the AI's spline: without an AI component there is none.
  const CZL_CurveFollower* follower = FlagAI::GetFollower(m_pAI);
  if (follower == nullptr || follower->GetSpline() == nullptr || follower->GetCurrentSample() == nullptr ||
      m_pVehicle == nullptr || m_pPlayComponent == nullptr) {
    return -1.0f;
  }
  if (WasOutOfTrack) return DetectOffTrack(*follower);
  const Params& config = Config();
  // An excursion starts only beyond CutLateralDist but ends at the edge itself (distance 0), so
  // with a positive CutLateralDist a vehicle running along the edge does not flip between the two
  // states. None starts in the pit lane.
  if (IsOffTrackBeyond(config.CutLateralDist) && !FlagAI::IsInPitLane(m_pAI)) {
    WasOutOfTrack = true;
    ExitPoint = m_pVehicle->m_reference.m_position;
    ExitDistanceFromEnd = follower->GetDistanceToEnd();
    ExitRaceTime = m_pPlayComponent->RaceTime;
    ExitSpeed = std::max(m_pPlayComponent->GetSpeed(), kMinEstimateSpeed);
    m_pExitSample = m_pLastSample = follower->GetCurrentSample();
    m_iExitIndex = m_iLastIndex = follower->GetSpline()->IndexOf(m_pExitSample);
    VerifyCutIsOnStraight = false;
    // Starts true unless the exit is already wide on a corner; later samples can only clear it. If
    // it is still set on the return, the excursion is not a cut.
    CutOnStraight = !IsWideOnCorner(m_pExitSample);
  }
  return -1.0f;
}

float CutTrackDetector::DetectOffTrack(const CZL_CurveFollower& follower) {
  const bool inPitLane = FlagAI::IsInPitLane(m_pAI);
  // Touching the pit lane while off track spoils the whole excursion. The flag stays set until the
  // vehicle is back on track outside the pit lane, where it is cleared and that return is dropped.
  if (inPitLane && !InvalidateCutCheck) {
    InvalidateCutCheck = true;
    return -1.0f;
  }
  const CZL_SampledSpline& spline = *follower.GetSpline();
  const CZL_SplineInfo* current = follower.GetCurrentSample();
  if (current != m_pLastSample) {
    // The unsigned test below lets steps of -1, 0 and +1 pass as 0, 1 and 2; a step of +2 gives 3,
    // and -2 wraps to a huge number. Crossing the seam from the last sample to the first therefore
    // also asks for the second pass.
    const int index = spline.IndexOf(current);
    // A skipped sample or a step back: the re-entry pass tests every sample again.
    if (!VerifyCutIsOnStraight && static_cast<KIV::uint32>(index - m_iLastIndex + 1) > 2u) VerifyCutIsOnStraight = true;
    m_pLastSample = current;
    m_iLastIndex = index;
    if (CutOnStraight && IsWideOnCorner(current)) CutOnStraight = false;
  }
  if (IsOffTrackBeyond(0.0f) || inPitLane) return -1.0f;

  WasOutOfTrack = false;
  if (InvalidateCutCheck) {
    InvalidateCutCheck = false;
    return -1.0f;
  }
  // Distance to the end falls while riding, so a negative difference means the seam was crossed:
  // exit at 50, return at 950, Length 1000 gives 100. Riding backwards from 500 to 520 gives 980,
  // over half the spline, and is dropped.
  float along = ExitDistanceFromEnd - follower.GetDistanceToEnd();
  if (along < 0.0f) along += spline.Length;
  if (along > 0.5f * spline.Length || IgnoreFirstCut) return -1.0f;
  const float straight = DistanceBetween(ExitPoint, m_pVehicle->m_reference.m_position);
  float estimated = 0.0f;
  // Must come before CutOnStraight is read below: the estimate's walk over the samples may clear
  // that flag.
  if (!EstimateRideTime(follower, estimated)) return -1.0f;
  const float actual = m_pPlayComponent->RaceTime - ExitRaceTime;
  // A divisor of 0.1 or less gives ratio 0, which passes any positive threshold, so test1 then
  // rests on its distance and time limits. Example: 200 along, 120 straight, 8 s estimated and 6 s
  // taken give ratios 0.6 and 0.75, with 80 and 2 s gained.
  const float timeRatio = estimated > 0.1f ? actual / estimated : 0.0f;
  const float spaceRatio = along > 0.1f ? straight / along : 0.0f;
  const float spaceGained = along - straight;
  const float timeGained = estimated - actual;

  const Params& config = Config();
  // Any one test is enough. The first wants all four of its conditions, the second large gains in
  // both space and time, the third a very large gain in space alone. A limit of 0 switches off the
  // second or third test.
  const bool test1 = straight > config.CutMinDistance && spaceRatio < config.CutSpaceTreshold &&
                     timeGained > config.CutMinTimeGained && timeRatio < config.CutTimeTreshold;
  const bool test2 = config.CutSpaceGainedLimit != 0.0f && config.CutTimeGainedLimit != 0.0f &&
                     spaceGained > config.CutSpaceGainedLimit && timeGained > config.CutTimeGainedLimit;
  const bool test3 = config.CutMaxSpaceGainedLimit != 0.0f && spaceGained > config.CutMaxSpaceGainedLimit;
  if (CutOnStraight || !(test1 || test2 || test3)) return -1.0f;
  const VehicleFlag* wrongWay = m_pPlayComponent->GetWrongWayFlag();
  if (wrongWay != nullptr && wrongWay->IsRaised()) return -1.0f;
  // The third test ignores time, so timeGained may be negative there; CutMinTimeGained stands in
  // as the severity and has to be above 0 for Update to count the cut.
  return test3 ? config.CutMinTimeGained : timeGained;
}

// Gravity times the share of tractive wheels times their summed grip: with gravity 9.81, one
// tractive wheel of two and a grip of 1.2 this is about 5.9. Without a tractive wheel it is 0, and
// the estimate then never accelerates.
float CutTrackDetector::GripAcceleration() const {
  const KIV::uint32 wheels = m_pVehicle->GetNumWheels();
  if (wheels == 0) return 0.0f;
  KIV::uint32 tractive = 0;
  float grip = 0.0f;
  for (KIV::uint32 i = 0; i < wheels; ++i) {
    const Physics::Wheel* wheel = m_pVehicle->GetWheel(i);
    if (wheel == nullptr || wheel->m_poProperties == nullptr || !wheel->m_poProperties->bTractive) continue;
    ++tractive;
    grip += wheel->m_longitudinalGripPeak * wheel->m_fTireDistanceEfficiency;
  }
  return m_pVehicle->GetGravity() * (float(tractive) / float(wheels)) * grip;
}

// Walks the spline from the exit sample to the current one and adds up the time per segment,
// keeping the speed within the profile and the grip. False means no estimate is possible; true
// with 0 seconds means there was nothing to walk.
bool CutTrackDetector::EstimateRideTime(const CZL_CurveFollower& follower, float& seconds) {
  seconds = 0.0f;
  const CZL_SampledSpline& spline = *follower.GetSpline();
  const float* dry = nullptr;
  const float* wet = nullptr;
  int count = 0;
  // Without a profile for the spline the estimate (and with it the cut) is left out.
  if (!FlagAI::GetSpeedProfile(m_pAIComponent, spline, dry, wet, count)) return false;
  const float asphaltWet = CutTrackAsphaltWet();
  const auto reference = [&](int index) {
    // Blends the two profiles by wetness: dry 60, wet 40 and wetness 0.5 give 50.
    const int j = std::clamp(index, 0, count - 1);
    return dry[j] + (wet[j] - dry[j]) * asphaltWet;
  };
  const CZL_SplineInfo* current = follower.GetCurrentSample();
  const CZL_SplineInfo* m = m_pExitSample;
  // With 0 seconds the caller's timeGained is minus the time taken, so no time is seen as gained.
  if (m == nullptr || spline.IndexOf(m) < 0 || spline.IndexOf(m) >= spline.SampleCount || m == current) return true;
  const float grip = GripAcceleration();
  float v = std::max(m_pPlayComponent->GetSpeed(), kMinEstimateSpeed);
  float r = reference(spline.IndexOf(m));
  float t = 0.0f;
  // The step limit ends the walk after one round of a closed spline if the current sample is never
  // met.
  for (int step = 0; step < spline.SampleCount; ++step) {
    // The second pass for samples skipped while off track; it measures them from the vehicle's
    // position on its return.
    if (VerifyCutIsOnStraight && CutOnStraight && IsWideOnCorner(m)) CutOnStraight = false;
    v = std::max(std::min(v, r), kMinEstimateSpeed);
    const CZL_SplineInfo* next = m->GetNeighbour(spline, 1);
    if (next == nullptr) break;
    const bool last = m == current;
    const float from = last ? follower.GetDistanceToEnd() : (m == m_pExitSample ? ExitDistanceFromEnd : m->EndDistance);
    float length = from - next->EndDistance;
    // Across the seam the next sample's EndDistance jumps up, for example from 5 to 1000, and the
    // difference turns negative; the distance between the two points replaces it.
    if (length <= 0.0f) length = DistanceBetween(next->Point, m->Point);
    r = reference(spline.IndexOf(next));
    float dt;
    if (r + 1.0f > v) {
      // Cornering uses up part of the grip and only the rest can accelerate: InvRadius 0.01 at
      // speed 30 takes 9, and of a grip of 15 that leaves sqrt(225 - 81) = 12. When cornering
      // needs more than the grip, nothing is left and the speed is held.
      const float lateral = m->InvRadius * v * v;
      const float a = std::sqrt(std::max(0.0f, grip * grip - lateral * lateral));
      if (a > 0.1f) {
        dt = (std::sqrt(std::max(0.0f, v * v + 4.0f * a * length)) - v) / (2.0f * a);
        v += a * dt;
      } else {
        dt = length / v;
      }
    } else {
      // The next sample is slower by 1 or more, so the whole segment is ridden at 1 below its
      // reference: arriving at 50 before a 40 gives 39.
      v = std::max(std::min(v, r - 1.0f), kMinEstimateSpeed);
      dt = length / v;
    }
    t += dt;
    if (last) break;
    m = next;
  }
  seconds = t;
  return true;
}

// True when the vehicle is too far outside the edges at a sample that is curved enough. The
// allowance shrinks as the corner tightens, and left and right corners are treated alike.
bool CutTrackDetector::IsWideOnCorner(const CZL_SplineInfo* sample) const {
  if (sample == nullptr || m_pVehicle == nullptr) return false;
  const Params& config = Config();
  // With unusable radii no sample counts as a corner, so CutOnStraight is not cleared and the
  // excursion gives no cut.
  if (config.StraightMaxRadius <= 0.0f || config.SharpestCornerRadiusForCuts <= 0.0f) return false;
  const float straight = 1.0f / config.StraightMaxRadius;
  const float range = 1.0f / config.SharpestCornerRadiusForCuts - straight;
  if (range <= 0.0f) return false;
  // Scales curvature from 0 at StraightMaxRadius to 1 at SharpestCornerRadiusForCuts: with 200 and
  // 50, a radius of 80 gives (0.0125 - 0.005) / 0.015 = 0.5. The negated test below also turns
  // away a NaN.
  float k = (std::fabs(sample->InvRadius) - straight) / range;
  if (!(k > 0.0f)) return false;
  k = std::min(k, 1.0f);
  const CZL_CurveFollower* follower = FlagAI::GetFollower(m_pAI);
  if (follower == nullptr) return false;
  const float half = 0.5f * FlagAI::GetVehicleSize(m_pAIComponent);
  KIV::GVector3 offset;
  m_pVehicle->m_reference.m_position.Subtract(sample->Point, offset);
  const float lateral = follower->GetSide().Dot(offset);
  // Lateral is positive towards the left edge; the larger of the two overshoots is kept, and it is
  // negative between the edges.
  const float outside = std::max(-lateral - sample->RightDistance, lateral - sample->LeftDistance);
  // With half 0.4, multiplier 1 and no extra distance, k = 0.5 needs more than 0.2 outside; k = 1
  // needs only more than 0, and k near 0 almost the full 0.4.
  return (outside + half) * config.OutOfTrackDistanceMultiplier >
         (2.0f - k) * half + config.OutOfTrackExtraAllowedDistance;
}

// Field order and widths must match ReadState. The sample pointers mean nothing to another
// process, so their indices are sent instead.
void CutTrackDetector::WriteFields(NET::BitRun& run) const {
  run.Bit(WasOutOfTrack);
  run.Reals({ExitPoint.x, ExitPoint.y, ExitPoint.z, ExitDistanceFromEnd, ExitRaceTime, ExitSpeed});
  run.UInt32(static_cast<KIV::uint32>(m_iExitIndex));
  run.UInt32(static_cast<KIV::uint32>(m_iLastIndex));
  KIV::uint32 flags = 0;
  for (bool value : {VerifyCutIsOnStraight, CutOnStraight, InvalidateCutCheck, IgnoreFirstCut}) {
    // The first flag ends up in the highest of the four bits: true, false, true, false gives
    // binary 1010.
    flags = flags << 1 | (value ? 1u : 0u);
  }
  run.Flags(flags, 4);
}

// Reads everything into locals first, so a stream that fails part way leaves the running excursion
// untouched.
void CutTrackDetector::ReadState(NET::BitStream& stream) {
  const bool out = stream.ReadBit();
  float values[6];
  for (float& value : values) value = stream.ReadFloat();
  const auto exitIndex = static_cast<KIV::int32>(stream.ReadUInt32());
  const auto lastIndex = static_cast<KIV::int32>(stream.ReadUInt32());
  bool bits[4];
  for (bool& bit : bits) bit = stream.ReadBit();
  if (stream.HasFailed()) return;
  WasOutOfTrack = out;
  ExitPoint.SetComponents(values[0], values[1], values[2]);
  ExitDistanceFromEnd = values[3];
  ExitRaceTime = values[4];
  ExitSpeed = values[5];
  m_iExitIndex = exitIndex;
  m_iLastIndex = lastIndex;
  VerifyCutIsOnStraight = bits[0];
  CutOnStraight = bits[1];
  InvalidateCutCheck = bits[2];
  IgnoreFirstCut = bits[3];
  const CZL_CurveFollower* follower = FlagAI::GetFollower(m_pAI);
  const CZL_SampledSpline* spline = follower != nullptr ? follower->GetSpline() : nullptr;
  // The pointers are looked up again on the AI's present spline; without one they are null, and
  // the estimate then yields 0 seconds.
  m_pExitSample = spline != nullptr ? spline->GetSample(exitIndex) : nullptr;
  m_pLastSample = spline != nullptr ? spline->GetSample(lastIndex) : nullptr;
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CutTrackDetector::Params::GetMetadata() {
  using P = CutTrackDetector::Params;
  // The 12 equals the number of properties added below, as in the other descriptions here; change
  // the two together.
  return DescribeClass<P, 12>(
      {"CutTrackDetectorParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("CutMinDistance", offsetof(P, CutMinDistance), sizeof(GReal));
        p.Add<GReal>("CutTimeTreshold", offsetof(P, CutTimeTreshold), sizeof(GReal));
        p.Add<GReal>("CutSpaceTreshold", offsetof(P, CutSpaceTreshold), sizeof(GReal));
        p.Add<GReal>("CutLateralDist", offsetof(P, CutLateralDist), sizeof(GReal));
        p.Add<GReal>("CutMinTimeGained", offsetof(P, CutMinTimeGained), sizeof(GReal));
        p.Add<GReal>("StraightMaxRadius", offsetof(P, StraightMaxRadius), sizeof(GReal));
        p.Add<GReal>("SharpestCornerRadiusForCuts", offsetof(P, SharpestCornerRadiusForCuts), sizeof(GReal));
        p.Add<GReal>("CutSpaceGainedLimit", offsetof(P, CutSpaceGainedLimit), sizeof(GReal));
        p.Add<GReal>("CutTimeGainedLimit", offsetof(P, CutTimeGainedLimit), sizeof(GReal));
        p.Add<GReal>("CutMaxSpaceGainedLimit", offsetof(P, CutMaxSpaceGainedLimit), sizeof(GReal));
        p.Add<GReal>("OutOfTrackDistanceMultiplier", offsetof(P, OutOfTrackDistanceMultiplier), sizeof(GReal));
        p.Add<GReal>("OutOfTrackExtraAllowedDistance", offsetof(P, OutOfTrackExtraAllowedDistance), sizeof(GReal));
      });
}

KIV::Metadata::Class* CutTrackDetector::TrackCutEventParams::GetMetadata() {
  using R = CutTrackDetector::TrackCutEventParams;
  return DescribeClass<R, 1, kNotCreatable>(
      {"TrackCutEventParams", CAbsRace::VehicleEventParams::GetMetadata(), CObjectId::ValueOfName("TrackCutEventParams")},
      [](ClassProperties& p) { p.Add<GReal>("m_fCutSeverity", offsetof(R, m_fCutSeverity), sizeof(GReal)); });
}

KIV::Metadata::Class* CutTrackDetector::GetMetadata() {
  using E = CutTrackDetector;
  // The sample pointers and their indices are not described here; only WriteFields and ReadState
  // carry the indices.
  return DescribeClass<E, 9>({"CutTrackDetector", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GBool>("WasOutOfTrack", offsetof(E, WasOutOfTrack), sizeof(GBool));
                               p.Add<GVector3>("ExitPoint", offsetof(E, ExitPoint), sizeof(KIV::GVector3));
                               p.Add<GReal>("ExitDistanceFromEnd", offsetof(E, ExitDistanceFromEnd), sizeof(GReal));
                               p.Add<GReal>("ExitRaceTime", offsetof(E, ExitRaceTime), sizeof(GReal));
                               p.Add<GReal>("ExitSpeed", offsetof(E, ExitSpeed), sizeof(GReal));
                               p.Add<GBool>("VerifyCutIsOnStraight", offsetof(E, VerifyCutIsOnStraight), sizeof(GBool));
                               p.Add<GBool>("CutOnStraight", offsetof(E, CutOnStraight), sizeof(GBool));
                               p.Add<GBool>("InvalidateCutCheck", offsetof(E, InvalidateCutCheck), sizeof(GBool));
                               p.Add<GBool>("IgnoreFirstCut", offsetof(E, IgnoreFirstCut), sizeof(GBool));
                             });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedCutTrackDetectorClasses[];
// A const array at namespace scope has internal linkage by default; the extern declaration above
// makes it visible to other files.
const KIV::Metadata::Class* const g_forcedCutTrackDetectorClasses[] = {
    CutTrackDetector::Params::GetMetadata(),
    CutTrackDetector::TrackCutEventParams::GetMetadata(),
    CutTrackDetector::GetMetadata()};

#pragma GCC diagnostic pop
