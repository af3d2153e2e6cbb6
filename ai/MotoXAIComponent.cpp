/*
 * Drives a motocross bike by writing steering, throttle, brake and rider lean into its vehicle's
 * input. The base class holds the look-ahead, grip and landing helpers; the derived class adds the
 * mode switches, the pit lane, overtaking, jumps and the start. Update refreshes the air timers
 * and the next jump, runs the base step and then adds the start alignment. The driving methods
 * share fields: steering leaves its angle for the throttle control, and the target side belongs to
 * the current spline and is cleared when that changes. Optional parts are checked for null before
 * use.
 */
#include "ai/MotoXAIComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ai/AIConfig.h"
#include "ai/AIStateSupport.h"
#include "ai/MotoXAIFSM.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/play/MarkerList.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/CachedCast.h"
#include "net/BitStream.h"
#include "physics/input/WheelieHandler.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

namespace {

const CObjectId kIdeal("AIIdealSpline");
const CObjectId kStarting("AIStartingSpline");
const CObjectId kPaddock("AIPaddockSpline");
const CObjectId kChange("AIChangeSpline");
const CObjectId kGuidance("AIGuidanceSpline");

// Speeds are in metres per second: these are 30 and 60 km/h.
constexpr float kPitLimiterSpeed = 8.333334f;
constexpr float kPitApproachCap = 16.666668f;

// Unit horizontal direction, unit Z when too short.
GVector3 FlatUnit(const GVector3& v) {
  const float l2 = v.x * v.x + v.z * v.z;
  // The limit is on the squared length, so vectors shorter than about 0.32 count as having no
  // direction.
  if (l2 <= 0.1f) return {0.0f, 0.0f, 1.0f};
  const float l = std::sqrt(l2);
  return {v.x / l, 0.0f, v.z / l};
}

// The signed angle from heading to aim (negative when heading.z * aim.x - heading.x * aim.z >= 0).
float SignedAngle(const GVector3& heading, const GVector3& aim) {
  // Both vectors are expected as flat unit vectors. Rounding can push their product just past 1,
  // where acos has no result, hence the clamp. A heading along Z with an aim along X gives minus a
  // quarter turn.
  const float angle = std::acos(std::clamp(heading.x * aim.x + heading.z * aim.z, -1.0f, 1.0f));
  return heading.z * aim.x - heading.x * aim.z >= 0.0f ? -angle : angle;
}

// A paddock range holds x.
bool InRange(const AutodriveZoneList::AutodriveZoneRange& r, float x) {
  // Distances count down to the spline's end, so a plain range starts at the larger value: 300 to
  // 200 holds 250. On a closed spline a start of 50 and an end of 900 wraps round the finish and
  // holds 30 and 950. An open range with its start not above its end holds nothing.
  const float s0 = r.StartDistance, s1 = r.EndDistance;
  if (!(r.Closed || s0 > s1)) return false;
  if (s0 > s1) return s0 >= x && x >= s1;
  return x <= s0 || x >= s1;
}

}  // namespace

// The share of the way from lo to hi, held between 0 and 1: 15 between 10 and 30 gives 0.25.
float MotoXRamp(float x, float lo, float hi) {
  // Equal (or crossed) bounds: a step at the bound, never 0/0.
  if (!(hi > lo)) return x >= lo ? 1.0f : 0.0f;
  return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}

// ==== MotoXBaseAIComponent ====

const KIV::uint64& MotoXBaseAIComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("MotoXBaseAIComponent");
  return s_id;
}

MotoXBaseAIComponent::~MotoXBaseAIComponent() {
  delete m_pLandingFollower;  // terrains make their followers with new
  m_pLandingFollower = nullptr;
}

void MotoXBaseAIComponent::Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count,
                                const CZL_SplineLinkTable* network, const GVector3& startPosition) {
  CZL_AIComponent::Init(race, splines, count, network, startPosition);
  // The landing follower walks the terrain it was made by, which Init may have replaced (and the old
  // one freed): the next landing makes one on the race's terrain. Dropped here even when the terrain
  // is the same, as a new one may be made at the old one's address.
  delete m_pLandingFollower;
  m_pLandingFollower = nullptr;
  // The debug settings can keep the rider on its spline (no change zone sends it back to the ideal
  // line); off when the key is missing.
  bool force = false;
  m_bForceSpline = DebugIni.GetBool("SKIP_MENU", "FORCE_SPLINE", force) && force;
  m_vAimPoint = GVector3{0.0f, 0.0f, 0.0f};
}

void MotoXBaseAIComponent::Reset() {
  m_bLeaveAcceleration = false;
  m_fLastTargetAngle = 0.0f;
  CZL_AIComponent::Reset();
}

// Only samples with a radius over 100 m are replaced, and only when the ground normal is tilted
// enough. The sign of the curve is kept, with an exact 0 counted as negative.
float MotoXBaseAIComponent::CurvatureForSpeed(const CZL_SplineInfo& sample, float normalY) const {
  const AI_Parameters* params = GetParams();
  if (params != nullptr && !(normalY > params->NormalLimit) && std::fabs(sample.InvRadius) < 0.01f) {
    // A slope on a near-straight counts as a curve of the fake radius.
    return sample.InvRadius > 0.0f ? params->FakePendenceInvRadius : -params->FakePendenceInvRadius;
  }
  return sample.InvRadius;
}

void MotoXBaseAIComponent::LimitBrakesToGrip() {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  Physics::Vehicle::Input& in = physics->m_sInput;
  if (in.cFrontBrake == 0 && in.cRearBrake == 0) return;
  // A leaned bike spends tan(lean) g of its tyres' grip on the corner, and full brakes take about
  // the front tyre's whole grip: the brakes get at most the share the corner leaves (the straight
  // line between the two, on the safe side of the grip circle). Braking hard while leaned puts the
  // rider on the ground and the riders behind him too.
  const float share = std::max(BrakeShareLeftByLean(*physics), 0.0f);
  if (!(share < 1.0f)) return;
  // Both brakes are scaled by the same share, so their balance stays: with a share of 0.5 a full
  // 127 becomes 64.
  in.cFrontBrake = KIV::uint8(std::lround(float(in.cFrontBrake) * share));
  in.cRearBrake = KIV::uint8(std::lround(float(in.cRearBrake) * share));
}

// Matches another vehicle's speed with either the throttle or the front brake. Below 3 m/s the
// brake is left alone, so following a stopped vehicle does not hold this one still, and
// m_bLeaveAcceleration keeps the throttle as it was.
void MotoXBaseAIComponent::FollowSpeedOf(const Physics::Vehicle& other) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  if (other.m_fSpeed > physics->m_fSpeed) {
    if (!m_bLeaveAcceleration) physics->m_sInput.cThrottle = KIV::uint8(ThrottleFromSpeed(0.02f, other.m_fSpeed));
  } else if (physics->m_fSpeed > 3.0f) {
    physics->m_sInput.cFrontBrake = KIV::uint8(BrakeFromSpeed(other.m_fSpeed));
  }
}

// The track data has no respawn zones, so no place qualifies; the checks only narrow the zones.
bool MotoXBaseAIComponent::MayRespawnHere(bool checkFirst, bool checkSecond) const {
  (void)checkFirst;
  (void)checkSecond;
  return false;
}

// A fixed number of nodes plus a share of the speed: 3 nodes and a factor of 0.2 at 20 m/s give 7.
// The paddock count applies to a player as well as to an AI rider, while the speed factor still
// depends on who drives.
float MotoXBaseAIComponent::GetLookAheadNodes() const {
  const AI_Parameters* params = GetParams();
  if (params == nullptr) return 0.0f;
  const bool human = IsHumanDriven();
  float nodes;
  if (m_CurrentSplineId == kPaddock) {
    nodes = float(params->AINodesAtSpeedZero_Pitlane);
  } else if (!human) {
    nodes = float(params->AINodesAtSpeedZero);
    if (m_CurrentSplineId == kStarting) nodes += float(params->AINodesAtSpeedZero_RaceStart);
  } else {
    nodes = float(params->PlayerNodesAtSpeedZero);
  }
  const AI_TargetDistance& distance = human ? params->PlayerTargetDistance : params->AITargetDistance;
  // The wet factor counts as unset at 0 or below, and the dry one then serves for rain too.
  const float k = distance.SpeedFactorWet > 0.0f && IsWetRace() ? distance.SpeedFactorWet : distance.SpeedFactor;
  const CZL_PhysicsComponent* physics = GetPhysics();
  return nodes + k * (physics != nullptr ? physics->m_fSpeed : 0.0f);
}

void MotoXBaseAIComponent::SetTerrain(CollisionLib::Terrain* terrain) {
  CZL_AIComponent::SetTerrain(terrain);
  // The old follower walks the old terrain; dropping it makes LandingFollower create one on the
  // new terrain when it is next needed.
  delete m_pLandingFollower;
  m_pLandingFollower = nullptr;
}

// Made on first use and kept for later predictions. It starts at the current spline sample, which
// lies near the bike, and is null while there is no terrain.
CollisionLib::TerrainFollower* MotoXBaseAIComponent::LandingFollower() {
  if (m_pLandingFollower == nullptr && m_pTerrain != nullptr) {
    const CZL_SplineInfo* sample = m_Follower.GetCurrentSample();
    const GVector3 at = sample != nullptr ? sample->Point : m_Follower.GetPosition();
    m_pLandingFollower = m_pTerrain->CreateFollowerAt(at.x, at.z);
  }
  return m_pLandingFollower;
}

// The order here is the record's format: ReadState has to take the same fields in the same order,
// after the base part.
void MotoXBaseAIComponent::WriteFields(NET::BitRun& run) const {
  CZL_AIComponent::WriteFields(run);
  run.Bit(m_bLeaveAcceleration);
  run.Real(m_fLastTargetAngle);
}

void MotoXBaseAIComponent::ReadState(NET::BitStream& stream) {
  CZL_AIComponent::ReadState(stream);
  if (stream.HasFailed()) return;
  // Read into locals and stored only once both values arrived, so a record cut short does not
  // leave one of them new and the other old.
  const bool leave = stream.ReadBit();
  const float angle = stream.ReadFloat();
  if (stream.HasFailed()) return;
  m_bLeaveAcceleration = leave;
  m_fLastTargetAngle = angle;
}

// ==== MotoXAIComponent ====

const KIV::uint64& MotoXAIComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("MotoXAIComponent");
  return s_id;
}

const TrelmoNewParams* MotoXAIComponent::Trelmo() const {
  const AI_Parameters* params = GetParams();
  return params != nullptr ? &params->TrelmoNewParams : nullptr;
}

float MotoXAIComponent::LateralPosition() const {
  const CZL_PlayComponent* play = GetPlay();
  return play != nullptr ? play->SideDistanceFromSpline : 0.0f;
}

void MotoXAIComponent::Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count,
                            const CZL_SplineLinkTable* network, const GVector3& startPosition) {
  MotoXBaseAIComponent::Init(race, splines, count, network, startPosition);
  m_TimeSkippedHandler.Subscribe("Race/Session/TimeSkipped", CAbsRace::RaceEventParams::GetMetadata());
  m_TimeSkippedHandler.Bind(this, &MotoXAIComponent::OnTimeSkipped);
}

// Stands in for laps that are not simulated while time is skipped. The time adds up, and once it
// passes the drawn wait a lap is generated and a new wait drawn. With a wait of 90, two skips of
// 50 generate one lap and the spare 10 are dropped. Time in the pit lane does not count.
void MotoXAIComponent::OnTimeSkipped(CAbsRace::RaceEventParams& params) {
  if (m_bInPitLane) return;
  m_fTimeSkippedWhileOnTrack += params.fTime;
  CZL_BaseVehicle* owner = GetOwner();
  const CVehicleCfg* config = owner != nullptr ? owner->GetConfig() : nullptr;
  if (config == nullptr || (config->Flags & 0x20) == 0) return;
  if (!(m_fTimeSkippedWhileOnTrack > m_fTargetWaitTimeOnTrack)) return;
  // Cleared before the generator is looked up, so the wait starts again even when the race has
  // none.
  m_fTimeSkippedWhileOnTrack = 0.0f;
  RaceFsm* fsm = m_pRace != nullptr ? m_pRace->GetRaceFsm() : nullptr;
  if (fsm != nullptr) {
    if (auto* generator = dynamic_cast<ResultGenerator*>(fsm->GetElements().FindElement(CObjectId("ResultGenerator")))) {
      generator->GenerateLap(owner, true);
    }
  }
  DrawTargetWait();
}

void MotoXAIComponent::BuildStateMachine() { MotoXAIFSM::Build(*this); }

// Draws evenly between the two limits. Without a random source it takes the middle: 60 and 100
// give 80.
void MotoXAIComponent::DrawTargetWait() {
  const AI_Parameters* params = GetParams();
  if (params == nullptr) return;
  const float lo = params->QualifyingBehaviour.MinTimeOnTrackToGenerateTime;
  const float hi = params->QualifyingBehaviour.MaxTimeOnTrackToGenerateTime;
  const float r = m_pRandom != nullptr ? Ran0Random::NextFloatBelowOne(*m_pRandom) : 0.5f;
  m_fTargetWaitTimeOnTrack = lo + (hi - lo) * r;
}

void MotoXAIComponent::Reset() {
  m_iLastRiderPos = 0;
  m_fTargetSide = 0.0f;
  m_fTimeInAir = 0.0f;
  m_bWasThrottleReleasedInAir = false;
  m_bOverrideLeanInAir = false;
  m_fStartBrakeTime = 0.0f;
  m_bApplyBrakesAtStart = false;
  m_fLastRiderAidPosition = 0.0f;
  m_fLastOutput = 0.0f;
  m_fTimeSkippedWhileOnTrack = 0.0f;
  m_fJumpThrottleMult = 1.0f;
  // A negative distance stands for no jump ahead; CanScrub and OvertakeSteer test for it.
  m_fNextJumpDistance = -1.0f;
  m_fNextJumpOrientationError = 0.0f;
  // With a random source present this takes one number from it, so each reset also moves the
  // sequence on.
  DrawTargetWait();
  MotoXBaseAIComponent::Reset();
  SetSpline(kStarting, false);
}

// ---- mode switches ----

void MotoXAIComponent::SetHumanControlled() { m_FSM.ForceState("HumanControlled"); }

// Chooses the state by how far the race has come. In a running race the rider joins on the ideal
// line or the starting spline; before the start he waits in his box or on the grid.
void MotoXAIComponent::StartAIDriving() {
  const bool started = m_pRace != nullptr && m_pRace->RaceStarted;
  if (started) {
    const CZL_PlayComponent* play = GetPlay();
    const CZL_SampledSpline* on = play != nullptr ? play->GetFollower().GetSpline() : nullptr;
    // A vehicle on the guidance spline goes to the ideal line; any other, or one without a play
    // component, takes the starting spline.
    if (on != nullptr && on->Id == kGuidance) {
      SetSpline(kIdeal, false);
      m_FSM.ForceState("FollowRacingLine");
    } else {
      SetSpline(kStarting, false);
      m_FSM.ForceState("FollowStartSpline");
    }
    return;
  }
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  if (settings != nullptr && settings->StartType == EBox) {
    m_FSM.ForceState("InBox");
    return;
  }
  m_FSM.ForceState("OnStartGrid");
  // The grid state has to be current before this, as the signal goes to whichever state is
  // current.
  if (GameFSMState* state = m_FSM.GetCurrentState()) state->OnStartSignal();
}

// Hands the bike to the AI for a limited time and starts that timer at 0. The followers are moved
// to the bike's position before the change spline is selected; the two points they report are not
// needed here.
void MotoXAIComponent::TakeControl(float duration) {
  CZL_AIComponent::TakeControl(duration);
  m_bTemporaryControl = true;
  m_fTemporaryControlTimer = 0.0f;
  m_fTemporaryControlDuration = duration;
  m_bMoveTargetAtStart = false;
  m_FSM.ForceState("FollowRacingLine");
  if (const CZL_PhysicsComponent* physics = GetPhysics()) {
    GVector3 a, b;
    ResetFollowersAt(physics->m_reference.m_position, a, b);
  }
  SetSpline(kChange, true);
}

void MotoXAIComponent::SetRemoteGhost() {
  m_FSM.ForceState("RemoteGhost");
  SetRemote(true);
}

// A second request while one is pending is ignored. Without a sample the rider comes back where
// his play follower stands, and the sample is set before the waiting state is entered.
void MotoXAIComponent::RequestRespawn(const CZL_SplineInfo* sample, int value) {
  if (IsWaitingToRespawn()) return;
  // A player who starts in his box is put there without the box state, whose exit takes a rider
  // out: put back on the track, he leaves the box first, or his bike would stay switched off.
  static const CObjectId kInBoxState("InBox");
  const GameFSMState* current = m_FSM.GetCurrentState();
  if (m_bInBox && (current == nullptr || current->GetNameId() != kInBoxState)) {
    OnLeaveBox(m_pRace != nullptr && m_pRace->RaceStarted);
  }
  const CZL_PlayComponent* play = GetPlay();
  SetRespawnSample(sample != nullptr ? sample : (play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr),
                   value);
  m_FSM.ForceState("WaitToRespawn");
}

// Clears what belongs to riding and switches the vehicle off. OnLeaveBox is the counterpart that
// switches it on again.
void MotoXAIComponent::OnEnterBox() {
  FireVehicleEvent(m_pEnterPitEvent, m_iOwnIndex);
  m_bInBox = true;
  m_fTargetSide = 0.0f;
  m_fPreTurnLegOutAmount = 0.0f;
  m_fPreTurnFootOutAmount = 0.0f;
  if (CZL_BaseVehicle* owner = GetOwner()) owner->SetActive(false);
}

// Puts the bike on its spline first and activates it afterwards, so that it does not run for a
// moment at its old place. Into a running race it joins on the ideal line with fresh play data;
// otherwise it goes to the starting spline, which is forced so that it is set again even when
// already current.
void MotoXAIComponent::OnLeaveBox(bool toRace) {
  m_iBlockedCounter = 0;
  FireVehicleEvent(m_pExitPitEvent, m_iOwnIndex);
  m_bInBox = false;
  m_fTargetSide = 0.0f;
  CZL_PlayComponent* play = GetPlay();
  CZL_PhysicsComponent* physics = GetPhysics();
  if (toRace) {
    if (play != nullptr) play->Reset();
    if (physics != nullptr) physics->RespawnVehicleOnSpline(true, 0, nullptr, nullptr);
    SetSpline(kIdeal, false);
  } else {
    if (physics != nullptr) physics->RespawnVehicleOnSpline(false, 0, nullptr, nullptr);
    SetSpline(kStarting, true);
  }
  if (CZL_BaseVehicle* owner = GetOwner()) owner->SetActive(true);
  RideIdlePlayerOutOfBox();
}

void MotoXAIComponent::SetSpline(const CObjectId& id, bool force) {
  // The side is an offset from the spline, so the old value would be a different place on a new
  // one. The test has to come before the base call, which changes the current id.
  if (id != m_CurrentSplineId || force) m_fTargetSide = 0.0f;
  CZL_AIComponent::SetSpline(id, force);
}

void MotoXAIComponent::EnterPitLane(bool mark) {
  (void)mark;
  SetInPitLane(true);
  // SetSpline clears the side only on a change or when forced; this covers a rider who is already
  // on the paddock spline.
  m_fTargetSide = 0.0f;
  SetSpline(kPaddock, false);
}

void MotoXAIComponent::ExitPitLane() {
  SetInPitLane(false);
  m_fTargetSide = 0.0f;
  SetSpline(kIdeal, false);
}

// ---- pit lane ----

bool MotoXAIComponent::IsInPitZone(bool checkSides, bool requireZone) const {
  const AutodriveZoneList::AutodriveZoneRange* zone = ai_state::PitLaneZone();
  if (zone == nullptr) return false;
  // An AI rider is judged by his sample index on the line he follows. Once he is on the paddock
  // spline the answer is no, so he does not enter a second time.
  if (IsAIDriven()) {
    if (m_CurrentSplineId == kPaddock) return false;
    const int index = FollowerIndex();
    return index >= zone->StartSample && index <= zone->EndSample;
  }
  // A player is measured against the paddock spline by his position. With both flags off, finding
  // a nearest sample is enough for a yes.
  const CZL_SampledSpline* paddock = FindSpline(kPaddock);
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (paddock == nullptr || physics == nullptr) return false;
  const CZL_SplineInfo* nearest = paddock->FindNearestSample(physics->m_reference.m_position);
  if (nearest == nullptr) return false;
  const bool inside = InRange(*zone, nearest->EndDistance);
  if (requireZone && !inside) return false;
  if (!checkSides) return true;
  const GVector3 d = physics->m_reference.m_position - nearest->Point;
  const float lateral = Dot(d, nearest->Side);
  // Half the bike's width is taken from both sides, so the whole bike has to fit between the
  // borders and not just its centre.
  return lateral < nearest->RightDistance - HalfWidth() && -lateral < nearest->LeftDistance - HalfWidth();
}

bool MotoXAIComponent::IsInPaddockArea() const {
  const AutodriveZoneList::AutodriveZoneRange* zone = ai_state::PitLaneZone();
  const CZL_SampledSpline* paddock = FindSpline(kPaddock);
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (zone == nullptr || paddock == nullptr || physics == nullptr) return false;
  const CZL_SplineInfo* nearest = paddock->FindNearestSample(physics->m_reference.m_position);
  // True once the nearest sample is past the middle of the zone: for a zone from 300 to 200 the
  // middle is 250, so 240 counts and 260 does not.
  return nearest != nullptr && nearest->EndDistance < 0.5f * (zone->StartDistance + zone->EndDistance);
}

void MotoXAIComponent::GetSampleSpeedOverride(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample,
                                              float& speed, float& maxSpeed) const {
  (void)speed;
  // Other splines keep their speeds; on the paddock spline just the upper limit is changed.
  if (spline.Id != kPaddock || spline.SampleCount <= 0) return;
  const AutodriveZoneList::AutodriveZoneRange* zone = ai_state::PitLaneZone();
  if (zone == nullptr) return;
  // The ideal line's dry speed where the paddock spline starts and ends. While the paddock spline is
  // prepared the ideal line and its table stay as they are, so an end whose point did not move
  // (the preparation lifts each sample onto the terrain as it reaches it) has the speed found before.
  const bool preparing = (m_uSplinePreparation & 1u) != 0;
  auto idealAt = [&](const CZL_SplineInfo& end, IdealEndSpeed& kept) {
    // The kept speed is used only for the same preparation run, the same end sample and a point
    // with the same bits. The low bit of the counter tells that a preparation is running.
    if (preparing && kept.preparation == m_uSplinePreparation && kept.end == &end &&
        std::memcmp(&kept.point, &end.Point, sizeof end.Point) == 0) {
      return kept.speed;
    }
    const CZL_SampledSpline* ideal = FindSpline(kIdeal);
    const SpeedTable* table = FindParamsById(kIdeal);
    // Used when the ideal line, its table or a positive entry is not there.
    float v = kPitApproachCap;
    if (ideal != nullptr && table != nullptr) {
      const CZL_SplineInfo* nearest = ideal->FindNearestSample(end.Point);
      // The distance between the pointers is the sample's index, which also selects its entry in
      // the speed table; it is checked against the table's own length.
      const long index = nearest != nullptr ? long(nearest - ideal->Sample) : -1;
      if (index >= 0 && index < table->count && table->Row(0)[index] > 0.0f) v = table->Row(0)[index];
    }
    if (preparing) kept = IdealEndSpeed{m_uSplinePreparation, &end, end.Point, v};
    return v;
  };
  const float idealStart = idealAt(spline.Sample[0], m_idealEndSpeeds[0]);
  const float idealEnd = idealAt(spline.Sample[spline.SampleCount - 1], m_idealEndSpeeds[1]);
  maxSpeed = PitLimit(spline, sample, zone->StartDistance, zone->EndDistance, idealStart, idealEnd);
}

// Slows evenly to the limiter speed before the zone, holds it inside and speeds up evenly behind
// it. With the first sample at 500, a zone from 300 to 200 and an ideal speed of 40, the start
// speed is cut to 16.67, and at 400, half way to the zone, the limit is 12.5.
float MotoXAIComponent::PitLimit(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float zoneA,
                                 float zoneB, float idealStart, float idealEnd) {
  // The limiter zone runs from s1 to s0 by distance from the end (s0 > s1: driving towards s1).
  const float s0 = std::max(zoneA, zoneB);
  const float s1 = std::min(zoneA, zoneB);
  const float x = sample.EndDistance;
  if (x <= s0 && x >= s1) return kPitLimiterSpeed;
  const CZL_SplineInfo& first = spline.Sample[0];
  const CZL_SplineInfo& last = spline.Sample[spline.SampleCount - 1];
  if (x > s0) {
    const float start = std::clamp(idealStart, kPitLimiterSpeed, kPitApproachCap);
    const float span = first.EndDistance - s0;
    // A spline that begins at the zone has no stretch to slow down on, so the limiter speed
    // applies at once.
    const float t = span > 0.0f ? std::clamp((first.EndDistance - x) / span, 0.0f, 1.0f) : 1.0f;
    return start + (kPitLimiterSpeed - start) * t;
  }
  const float end = std::clamp(idealEnd, kPitLimiterSpeed, kPitApproachCap);
  const float span = s1 - last.EndDistance;
  const float t = span > 0.0f ? std::clamp((s1 - x) / span, 0.0f, 1.0f) : 1.0f;
  return kPitLimiterSpeed + (end - kPitLimiterSpeed) * t;
}

// ---- driving ----

KIV::int8 MotoXAIComponent::ComputeSteer(const CZL_SplineInfo* target, float side) {
  // Aims at the target point shifted sideways, turns the heading error into a steering share and,
  // before a jump, mixes in a correction towards the jump's direction. It changes m_fTargetSide,
  // so each call moves the side on by another step and it is not a plain query.
  const TrelmoNewParams* t = Trelmo();
  const CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* params = GetParams();
  if (target == nullptr || t == nullptr || physics == nullptr) return 0;
  // The side follows its demand by at most 0.1 a call.
  if (std::fabs(side - m_fTargetSide) <= 0.1f) {
    m_fTargetSide = side;
  } else {
    m_fTargetSide += side > m_fTargetSide ? 0.1f : -0.1f;
  }
  const float border = params != nullptr ? params->SteerBorderLimit : 0.0f;
  // The limits are stretched to include 0, so the spline itself stays allowed where the track is
  // narrower than the border limit.
  const float lo = std::min(0.0f, border - target->LeftDistance);
  const float hi = std::max(0.0f, target->RightDistance - border);
  m_fTargetSide = std::clamp(m_fTargetSide, lo, hi);
  const GVector3 aim = m_vTargetPoint + target->Side * m_fTargetSide;
  m_vAimPoint = aim;
  // At low speed the bike turns along the spline's direction and at high speed towards the aim
  // point; in between the two are mixed.
  const float k = MotoXRamp(physics->m_fSpeed, t->TargetInterpMinSpeed, t->TargetInterpMaxSpeed);
  const GVector3 toAim = aim - physics->m_reference.m_position;
  const GVector3 direction = FlatUnit(toAim * k + target->Tangent * (1.0f - k));
  const GVector3 heading = FlatUnit(physics->m_reference.GetAxis(2));
  const float angle = SignedAngle(heading, direction);
  // ThrottleBrakeControl reads this angle to slow down for the turn, so the steering has to be
  // computed before it within a frame.
  m_fLastTargetAngle = angle;
  // Errors below AngleDiffMin give no steering and those above AngleDiffMax give full lock. With
  // limits of 0.02 and 0.22, an error of 0.12 gives half.
  float steer = (angle < 0.0f ? -1.0f : 1.0f) * MotoXRamp(std::fabs(angle), t->AngleDiffMin, t->AngleDiffMax);
  steer = std::clamp(steer, -1.0f, 1.0f);
  if (!AreAllWheelsOffGround() && m_bHasNextJump) {
    const float d = m_fNextJumpDistance;
    const float w = d > t->JumpMaxDistance ? 0.0f : MotoXRamp(d, 0.0f, t->JumpMaxDistance);
    const float b = MotoXRamp(NarrowerBorderDistance(), t->JumpDistBorderMin, t->JumpDistBorderMax);
    // The jump's share grows as it comes nearer and shrinks near a border. With a JumpMaxDistance
    // of 40, a jump 10 m ahead and plenty of room, the weight is 0.75 and the normal steering
    // keeps 0.25.
    const float weight = d > t->JumpMaxDistance ? 0.0f : b * (1.0f - w);
    const float error = m_fNextJumpOrientationError;
    if (!(weight <= 0.0f && std::fabs(error) < 1e-10f)) {
      const float u = std::clamp((error < 0.0f ? -1.0f : 1.0f) *
                                     MotoXRamp(std::fabs(error), t->JumpAngleDiffMin, t->JumpAngleDiffMax) *
                                     t->JumpAlignControlK,
                                 -1.0f, 1.0f);
      steer = (1.0f - weight) * steer + weight * u;
    }
  }
  m_fLastOutput = steer;
  return KIV::int8(std::lround(steer * 127.0f));
}

void MotoXAIComponent::SteerToTarget(const CZL_SplineInfo* target, float side) {
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->m_sInput.cSteer = ComputeSteer(target, side);
}

// Looks the list up again only when the spline or the manager's stamp has changed. A missing list
// is not remembered, so it is searched for on each call until there is one.
const MarkerList* MotoXAIComponent::JumpList() {
  const CZL_PlayManager* manager = CZL_PlayManager::GetCurrent();
  if (manager == nullptr) return nullptr;
  KeptJumps& kept = m_KeptJumps;
  const KIV::uint64 id = m_CurrentSplineId.ToUInt64();
  const KIV::uint32 stamp = manager->GetJumpListsStamp();
  if (kept.list == nullptr || kept.stamp != stamp || kept.splineId != id) {
    kept = KeptJumps{stamp, id, manager->FindMarkerList(m_CurrentSplineId)};
  }
  return kept.list;
}

// The fields are cleared first, so each early return below means that there is no jump ahead.
void MotoXAIComponent::UpdateNextJump() {
  m_bHasNextJump = false;
  m_bNextJumpScrub = false;
  m_fNextJumpDistance = -1.0f;
  m_fNextJumpOrientationError = 0.0f;
  const MarkerList* jumps = JumpList();
  const CZL_SplineInfo* sample = m_Follower.GetCurrentSample();
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (jumps == nullptr || sample == nullptr || physics == nullptr) return;
  float d = 0.0f;
  const MarkerList::Entry* next = jumps->FindNext(sample->EndDistance, d);
  if (next == nullptr) return;
  // A negative distance means the jump found lies behind. On a closed spline it comes round again:
  // -50 on a length of 1500 is 1450 ahead. On an open one it is gone.
  if (d < 0.0f) {
    const CZL_SampledSpline* spline = m_Follower.GetSpline();
    if (spline == nullptr || !spline->Closed) return;
    d += spline->Length;
  }
  m_bHasNextJump = true;
  m_bNextJumpScrub = next->ScrubJump;
  m_fNextJumpDistance = d;
  m_fNextJumpOrientationError = SignedAngle(FlatUnit(physics->m_reference.GetAxis(2)), FlatUnit(next->Direction));
}

// Sets throttle and front brake from the speed, the steering angle and last frame's inputs, in
// that order, so the rate limits apply to the final demand.
void MotoXAIComponent::ThrottleBrakeControl(const CZL_SplineInfo* target, float speedFactor) {
  (void)target;
  CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* p = GetParams();
  if (physics == nullptr || p == nullptr) return;
  const float v = physics->m_fSpeed;
  const float T = m_fTargetSpeed * speedFactor;
  // Four rising speeds split the range. With a target of 20 and deltas of 2, 1, 3 and 8 they are
  // 18, 21, 23 and 28: at 19.5 the throttle is half open, at 22 the bike rolls and at 25.5 it
  // brakes by half. The max calls keep the order whatever the parameters are.
  const float s1 = std::max(T - p->ThrottleAccelInterpolationDeltaSpeed, 0.0f);
  const float s2 = std::max(T + p->ThrottleDecelInterpolationDeltaSpeed, s1 + 1e-10f);
  const float s3 = std::max(T + p->BrakeInterpolationMinDeltaSpeed, s2 + 1e-10f);
  const float s4 = std::max(T + p->BrakeInterpolationMaxDeltaSpeed, s3 + 1e-10f);
  float throttle = 0.0f, brake = 0.0f;
  if (v < s2) {
    throttle = 1.0f - MotoXRamp(v, s1, s2);
  } else if (v > s3) {
    brake = MotoXRamp(v, s3, s4);
  }
  const float angle = std::fabs(m_fLastTargetAngle);
  if (v > 5.0f) {
    // A growing heading error first closes the throttle. Once that is complete, braking begins, or
    // braking already under way is strengthened by up to double.
    const float a = MotoXRamp(angle, p->ThrottleStartInterpolationDeltaAngle, p->ThrottleEndInterpolationDeltaAngle);
    if (a < 1.0f) {
      throttle *= 1.0f - a;
    } else {
      throttle = 0.0f;
      const float h = MotoXRamp(angle, p->ThrottleEndInterpolationDeltaAngle, p->BrakeEndInterpolationDeltaAngle);
      brake = brake == 0.0f ? h : std::clamp((h + 1.0f) * brake, 0.0f, 1.0f);
    }
  } else if (T > 2.0f && brake == 0.0f) {
    // Nearly standing still, the rider opens fully whatever the angle, or a bike facing the wrong
    // way would get no drive to turn with.
    throttle = 1.0f;
  }
  // Rate limits against the last frame's inputs; unset brake speeds do not limit.
  const float dt = m_fDt;
  const float lastThrottle = float(m_PreviousInput.cThrottle) / 127.0f;
  const float lastBrake = float(m_PreviousInput.cFrontBrake) / 127.0f;
  // With an opening speed of 4 and a step of 0.02 s the throttle rises by at most 0.08 a frame.
  throttle = std::clamp(throttle, lastThrottle - p->ThrottleCloseSpeed * dt, lastThrottle + p->ThrottleOpenSpeed * dt);
  const AutoBrakePars& help = p->AIBrakeHelp;
  if (help.BrakePressureSpeed > 0.0f) brake = std::min(brake, lastBrake + help.BrakePressureSpeed * dt);
  if (help.BrakeReleaseSpeed > 0.0f) brake = std::max(brake, lastBrake - help.BrakeReleaseSpeed * dt);
  physics->m_sInput.cThrottle = KIV::uint8(std::lround(std::clamp(throttle, 0.0f, 1.0f) * 127.0f));
  physics->m_sInput.cFrontBrake = KIV::uint8(std::lround(std::clamp(brake, 0.0f, 1.0f) * 127.0f));
  // Done last, because it scales the brake bytes just written; a player's brakes are not reduced.
  if (IsAIDriven()) LimitBrakesToGrip();
}

// Steps the bike's free flight forward under gravity alone, 30 steps to the second, until it is at
// or below the ground. On the ground it just returns the current position.
MotoXAIComponent::Landing MotoXAIComponent::PredictLanding() {
  Landing landing;
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return landing;
  landing.point = physics->m_reference.m_position;
  if (!AreAllWheelsOffGround()) return landing;
  const float g = physics->GetGravity();
  GVector3 position = physics->m_reference.m_position;
  GVector3 velocity = physics->m_reference.m_linearVelocity;
  CollisionLib::TerrainFollower* follower = LandingFollower();
  const CZL_SplineInfo* sample = m_Follower.GetCurrentSample();
  // The height used where the terrain gives none: that of the spline sample, or 1 m below the bike
  // without a sample.
  const float plane = sample != nullptr ? sample->Point.y : position.y - 1.0f;
  constexpr float kStep = 1.0f / 30.0f;
  for (float t = 0.0f; t < 20.0f; t += kStep) {
    // The velocity is updated before the position, so each step already falls with its own gain in
    // speed.
    velocity.y -= g * kStep;
    position = position + velocity * kStep;
    // Starts from the plane again on each step, so a height from an earlier place is not carried
    // over a hole in the terrain.
    float ground = plane;
    if (follower != nullptr) {
      follower->MoveTo(position);
      if (follower->HasValidHeight()) {
        ground = follower->GetPosition().y;
        landing.normal = follower->GetNormal();
      }
    }
    if (position.y <= ground) {
      landing.time = t + kStep;
      landing.point = {position.x, ground, position.z};
      landing.verticalSpeed = velocity.y;
      return landing;
    }
  }
  // No ground within 20 s: the last point reached is returned with the full time.
  landing.time = 20.0f;
  landing.point = position;
  landing.verticalSpeed = velocity.y;
  return landing;
}

void MotoXAIComponent::CloseThrottleInAir(float timeToLanding) {
  const AI_Parameters* p = GetParams();
  CZL_PhysicsComponent* physics = GetPhysics();
  if (m_bWasThrottleReleasedInAir || p == nullptr || physics == nullptr) return;
  // The share of the flight already done: 0.6 s in the air with 0.9 s to go is 0.4. The throttle
  // is closed between the two parameters, which are shares as well. A rider who has already
  // released it in this flight is left alone.
  const float f = m_fTimeInAir / std::max(m_fTimeInAir + timeToLanding, 0.0001f);
  if (p->TimeToCloseThrottleInAir <= f && f < p->TimeToOpenThrottleBeforeLanding) physics->m_sInput.cThrottle = 0;
}

void MotoXAIComponent::LimitLandingSteer(float timeToLanding) {
  const TrelmoNewParams* t = Trelmo();
  CZL_PhysicsComponent* physics = GetPhysics();
  if (t == nullptr || physics == nullptr || !(timeToLanding < t->JumpAlignTimeToLandMin)) return;
  // Takes effect shortly before touchdown: a MaxLandingSteer of 0.3 holds the steering within 38
  // of 127.
  const float limit = t->MaxLandingSteer * 127.0f;
  physics->m_sInput.cSteer = KIV::int8(std::lround(std::clamp(float(physics->m_sInput.cSteer), -limit, limit)));
}

void MotoXAIComponent::AlignToLanding(const GVector3& normal) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const GVector3& side = physics->m_reference.GetAxis(0);
  const GVector3& up = physics->m_reference.GetAxis(1);
  // Removes the sideways part of the ground normal, so that just the pitch difference is left to
  // correct. A normal that points along the side axis leaves nothing to align to and ends the
  // method.
  GVector3 n = normal - side * Dot(normal, side);
  const float length = std::sqrt(Dot(n, n));
  if (length < 1e-6f) return;
  n = n * (1.0f / length);
  const float s = Dot(Cross(n, up), side);
  const float theta = s > 0.9999f ? 1.5707964f : (s < -0.9999f ? -1.5707964f : std::asin(s));
  const float sign = theta > 0.0f ? 1.0f : (theta < 0.0f ? -1.0f : 0.0f);
  // The rider's lean grows with the angle and is full from 0.5 radians on: 0.25 gives 64 against
  // the sign of the error.
  physics->m_sInput.cDriver = KIV::int8(std::lround(-sign * std::min(std::fabs(theta) / 0.5f, 1.0f) * 127.0f));
}

bool MotoXAIComponent::IsOutOfTrack(float margin) const {
  const CZL_PlayComponent* play = GetPlay();
  return play != nullptr && (play->GetLeftMargin() < margin || play->GetRightMargin() < margin);
}

bool MotoXAIComponent::IsNearBorder(float margin) const { return IsOutOfTrack(margin); }

bool MotoXAIComponent::CanScrub() const {
  const TrelmoNewParams* t = Trelmo();
  const CZL_PhysicsComponent* physics = GetPhysics();
  const CZL_PlayComponent* play = GetPlay();
  if (t == nullptr || physics == nullptr || play == nullptr || !m_bHasNextJump || !m_bNextJumpScrub) return false;
  // The jump has to be marked for it, near, straight ahead and approached fast enough. The
  // distance test also shuts out the -1 for no jump, and the lap test keeps the rider from doing
  // it while the lap counter is 0.
  return t->EnableScrub && std::fabs(m_fNextJumpOrientationError) < t->ScrubMaxAngle && m_fNextJumpDistance >= 0.0f &&
         m_fNextJumpDistance < t->ScrubMinDistance && physics->m_fSpeed > t->ScrubMinSpeed && play->GetLap() > 0;
}

const CZL_PhysicsComponent* MotoXAIComponent::VehicleAhead() const {
  const CZL_PlayComponent* play = GetPlay();
  // Position 0 is the leader, who has nobody in front.
  if (play == nullptr || play->GetPosition() <= 0) return nullptr;
  const CZL_PhysicsComponent* other = GetVehicle(play->m_iVehicleAhead);
  return other != GetPhysics() ? other : nullptr;
}

bool MotoXAIComponent::IsInStartAlignment() const {
  const AI_Parameters* p = GetParams();
  // Counts from the start clock and not from the race clock's zero.
  return p != nullptr && IsAIDriven() && m_fClock - m_fStartClock < p->FollowStartSplineParam.AlignmentDuration;
}

float MotoXAIComponent::SafetyDistance(const CZL_PhysicsComponent& other) const {
  const AI_Parameters* p = GetParams();
  if ((other.m_uiFlags & CZL_PhysicsComponent::kFlagHuman) == 0) return p != nullptr ? p->OvertakeDistance : 0.0f;
  // A slow player is reacted to from much further away, 100 m in place of 40.
  return other.m_fSpeed < 5.0f ? 100.0f : 40.0f;
}

bool MotoXAIComponent::ShouldOvertake(const CZL_PhysicsComponent& other) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  const AI_Parameters* p = GetParams();
  if (own == nullptr || p == nullptr) return false;
  if ((other.m_uiFlags & (0x8 | 0x40)) != 0 || (own->m_uiFlags & 0x400) != 0) return false;
  const float g = TrackGapTo(other);
  const bool human = (other.m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
  // A player close ahead is passed even when he is the faster one at the moment.
  const bool near = human && g >= 0.0f && g < p->AvoidDistance;
  const CZL_BaseVehicle* otherOwner = other.GetOwner();
  const auto* otherPlay =
      otherOwner != nullptr ? KIV::CachedDynamicCast<const CZL_PlayComponent>(otherOwner->GetPlayComponent()) : nullptr;
  const float otherLateral = otherPlay != nullptr ? otherPlay->SideDistanceFromSpline : 0.0f;
  // The other has to be ahead, within the safety distance and less than 3 m to the side; further
  // apart than that there is nothing to steer round.
  return std::fabs(LateralPosition() - otherLateral) < 3.0f && g >= 0.0f && g < SafetyDistance(other) &&
         (own->m_fSpeed > other.m_fSpeed || near);
}

bool MotoXAIComponent::IsInChangeZone() const {
  const CZL_PlayManager* manager = CZL_PlayManager::GetCurrent();
  const CZL_PlayComponent* play = GetPlay();
  const CZL_SplineInfo* at = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
  if (manager == nullptr || at == nullptr) return false;
  for (const AutodriveZoneList::AutodriveZoneRange& zone : manager->GetChangeZones().GetZones()) {
    if (InRange(zone, at->EndDistance)) return true;
  }
  return false;
}

// Brings a rider back to the ideal line inside a change zone, as long as fewer slow riders are
// around him than IdealSplineMinNumBlockingVehicles.
void MotoXAIComponent::TrackChangeSplines() {
  const AI_Parameters* p = GetParams();
  const CZL_PhysicsComponent* own = GetPhysics();
  if (p == nullptr || own == nullptr || m_bForceSpline || m_CurrentSplineId == kIdeal || !IsInChangeZone()) return;
  const TrelmoNewParams& t = p->TrelmoNewParams;
  int blocking = 0;
  const CZL_PlayComponent* play = GetPlay();  // once for the field (TrackGapTo's lookup)
  for (int i = 0; i < m_iVehicleCount; ++i) {
    const CZL_PhysicsComponent* other = m_ppVehicles[i];
    if (i == m_iOwnIndex || other == nullptr || other == own) continue;
    const float gap = GapVia(play, *other);
    if (gap < t.IdealSplineRearThreshold || gap > t.IdealSplineFrontThreshold) continue;
    float speed = other->m_fSpeed;
    const CZL_BaseVehicle* owner = other->GetOwner();
    if (const auto* ai = owner != nullptr ? KIV::CachedDynamicCast<const CZL_AIComponent>(owner->GetAIComponent()) : nullptr) {
      // The lower of actual and intended speed counts, so a rider about to brake is seen early.
      // With an own speed of 25, one riding 24 but aiming for 18 is 7 slower and blocks at a limit
      // of 5.
      speed = std::min(speed, ai->GetCurrentTargetSpeed());
    }
    if (own->m_fSpeed - speed > t.IdealSplineMaxDeltaSpeed) ++blocking;
  }
  if (blocking < t.IdealSplineMinNumBlockingVehicles) SetSpline(kIdeal, false);
}

void MotoXAIComponent::PickOvertakeChangeSpline(int side) {
  const AI_Parameters* p = GetParams();
  const CZL_PhysicsComponent* own = GetPhysics();
  const CZL_SplineInfo* at = m_Follower.GetCurrentSample();
  if (p == nullptr || own == nullptr || at == nullptr || !HasChangeSplines() || m_CurrentSplineId == kStarting ||
      !IsInChangeZone()) {
    return;
  }
  // The aim lies beside the bike on the passing side; side 1 goes against the side vector, as in
  // OvertakeSteer.
  const float shift = side == 1 ? -p->TrelmoNewParams.OvertakeDeltaPosition : p->TrelmoNewParams.OvertakeDeltaPosition;
  const GVector3 aim = own->m_reference.m_position + at->Side * shift;
  const CZL_CurveFollower* best = nullptr;
  float bestDistance = 0.0f;
  for (const CZL_CurveFollower* f : GetChangeFollowers()) {
    if (f == nullptr || f->GetSpline() == nullptr) continue;
    const GVector3 d = f->GetPosition() - aim;
    // The squared distance is enough to compare, and the first follower wins a tie.
    const float distance = Dot(d, d);
    if (best == nullptr || distance < bestDistance) {
      best = f;
      bestDistance = distance;
    }
  }
  if (best != nullptr) SetSpline(best->GetSpline()->Id, false);
}

// Lets the rider's lean return to the middle at 2 per second, so 0.5 is gone in a quarter of a
// second. The step that would cross 0 ends the aid without writing the input.
void MotoXAIComponent::DecayRiderAid() {
  if (m_fLastRiderAidPosition == 0.0f) return;
  CZL_PhysicsComponent* physics = GetPhysics();
  const float step = 2.0f * std::max(GetDt(), 0.0f);
  const float next = m_fLastRiderAidPosition > 0.0f ? m_fLastRiderAidPosition - step : m_fLastRiderAidPosition + step;
  if (next == 0.0f || (next > 0.0f) != (m_fLastRiderAidPosition > 0.0f)) {
    m_fLastRiderAidPosition = 0.0f;
    return;
  }
  m_fLastRiderAidPosition = next;
  if (physics != nullptr) physics->m_sInput.cDriver = KIV::int8(std::lround(next * 127.0f));
}

// Leans the rider and eases the throttle to hold back wheelies and stoppies on the ground and to
// level the bike in the air. AI and player have separate settings.
void MotoXAIComponent::Autorider() {
  CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* p = GetParams();
  if (physics == nullptr || p == nullptr) return;
  Physics::Vehicle::Input& in = physics->m_sInput;
  const bool ai = IsAIDriven();
  const AutoriderPars& a = ai ? p->AIAutoRider : p->PlayerAutorider;
  if (!ai && (in.cDriver != 0 || in.cWeight != 0)) return;  // the player leans himself
  const float dead = a.AutoriderDeadzone * 127.0f;
  auto write = [&](float position) {
    in.cDriver = KIV::int8(std::lround(std::clamp(position, -1.0f, 1.0f) * 127.0f));
    // Takes the value back from the rounded byte, so the decay later starts from what the bike was
    // really given.
    m_fLastRiderAidPosition = float(in.cDriver) / 127.0f;
  };
  auto gasRelease = [&](float amount, float lo, float hi) {
    // Reduces the throttle by the share reached between lo and hi: half way, 100 becomes 50. An
    // empty range changes nothing.
    if (hi > lo) in.cThrottle = KIV::uint8(std::lround(float(in.cThrottle) * (1.0f - std::clamp((amount - lo) / (hi - lo), 0.0f, 1.0f))));
  };
  // The share of a range; 0 for an empty range.
  auto ratio = [](float value, float lo, float hi) { return hi > lo ? std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f; };
  const GVector3 forward = physics->m_reference.GetAxis(2);
  if (AreAllWheelsOffGround()) {
    if (!ai && !a.ApplyHumanHelpInAir) return;
    if (std::fabs(float(in.cDriver)) <= dead) {
      // Leans against the nose's slope, fully from a forward.y of 0.25 on, which is about 14
      // degrees.
      const float c = std::clamp(-4.0f * forward.y, -1.0f, 1.0f);
      if (c != 0.0f) write(c);
    }
    DecayRiderAid();
    return;
  }
  if (!ai && !a.ApplyHumanHelpOnGround) return;
  // The bike's wheelie limit is its wheelie handler's; without one there is nothing to hold.
  const Physics::WheelieHandler* handler = nullptr;
  const CObjectId& wheelieId = Physics::WheelieHandler::GetStaticClassID();  // asked once, not per element
  for (Physics::VehicleElement* e : physics->GetElements()) {
    if (e != nullptr && e->GetClassID() == wheelieId) {
      handler = static_cast<const Physics::WheelieHandler*>(e);
      break;
    }
  }
  if (handler == nullptr || handler->m_wheelieProperties == nullptr || physics->GetNumWheels() < 2) return;
  float pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
  // asin alone cannot tell a bike that has gone past the vertical: upside down, a result of 1.2
  // stands for 1.94.
  if (physics->m_reference.GetAxis(1).y < 0.0f) pitch = 3.1415927f - pitch;
  const float limit = std::max(handler->m_wheelieProperties->WheelieHighLimit, 0.0001f);
  const Physics::Wheel& front = *physics->GetWheel(0);
  const Physics::Wheel& rear = *physics->GetWheel(1);
  // Each amount is the pitch as a share of the limit and needs the matching wheel off the ground,
  // so riding up a slope on both wheels is not taken for a wheelie. They cannot both be above 0.
  const float wheelie = pitch > 0.0f && !front.m_bOnGround ? std::clamp(pitch / limit, 0.0f, 1.0f) : 0.0f;
  const float stoppie = pitch <= 0.0f && !rear.m_bOnGround ? std::clamp(-pitch / limit, 0.0f, 1.0f) : 0.0f;
  const float normal = std::min(front.m_sContact.m_normal.y, rear.m_sContact.m_normal.y);
  if (normal < a.AutoRiderTerrainNormalLimitOnHill && wheelie > a.AutoRiderPitchLimitOnHill &&
      physics->m_fSpeed < a.AutoRiderMaxSpeedOnHill) {
    return;  // climbing a hill
  }
  // The comparison keeps the sign: a rider leaning the negative way, however far, gets the normal
  // aid, and the branch below serves one leaning clearly the positive way.
  if (float(in.cDriver) < dead) {
    if (wheelie > a.AutoRiderWheelieMin) {
      gasRelease(wheelie, a.AutoRiderWheelieGasReleaseMin, a.AutoRiderWheelieGasReleaseMax);
      const float r = ratio(wheelie, a.AutoRiderWheelieMin, a.AutoRiderWheelieMax);
      if (r != 0.0f) write(-r);
    } else if (stoppie > a.AutoRiderStoppieMin) {
      const float r = ratio(stoppie, a.AutoRiderStoppieMin, a.AutoRiderStoppieMax);
      if (r != 0.0f) write(r);
    } else {
      DecayRiderAid();
    }
    return;
  }
  m_fLastRiderAidPosition = 0.0f;
  if (wheelie > a.AutoRiderForcedWheelieMin) {
    const GVector3& right = physics->m_reference.GetAxis(0);
    const float rate = Dot(physics->m_reference.m_angularVelocity, right);
    // The pitch rate is added in, so the aid reacts to how fast the bike is turning up and not
    // just to how far it has turned.
    const float k = wheelie + a.AutoRiderForcedWheeliePitchSpeedMult * -rate;
    gasRelease(k, a.AutoRiderForcedWheelieGasReleaseMin, a.AutoRiderForcedWheelieGasReleaseMax);
    const float r = ratio(k, a.AutoRiderForcedWheelieMin, a.AutoRiderForcedWheelieMax);
    if (r != 0.0f) write(-r);
  } else {
    DecayRiderAid();
  }
}

int MotoXAIComponent::ChooseOvertakeSide(const CZL_PhysicsComponent& other) const {
  const AI_Parameters* p = GetParams();
  if (p == nullptr) return 0;
  const float g = TrackGapTo(other);
  const CZL_BaseVehicle* otherOwner = other.GetOwner();
  const auto* otherPlay =
      otherOwner != nullptr ? KIV::CachedDynamicCast<const CZL_PlayComponent>(otherOwner->GetPlayComponent()) : nullptr;
  const float A = otherPlay != nullptr ? otherPlay->GetLeftMargin() : 0.0f;
  const float B = otherPlay != nullptr ? otherPlay->GetRightMargin() : 0.0f;
  const float e = otherPlay != nullptr ? otherPlay->SideDistanceFromSpline : 0.0f;
  // Side 1 passes him on his right (towards the right border, away from the side vector), side 0
  // on his left. Alongside, the rider keeps the side he is on: he is right of him when he has less
  // room to the right. Otherwise he passes on the side away from the one the other rides to, unless
  // the other leaves too little room there.
  if (g < p->ComputeOvertake_VehicleLen) return B > RightBorderDistance() ? 1 : 0;
  // More than 2.5 from the spline the other's own side decides; nearer to it he is compared with
  // this rider. At 1 against 0 the answer is side 1, unless he leaves too little room on his right
  // while still far enough ahead.
  if (e > 2.5f || (!(e < -2.5f) && e > LateralPosition())) {
    return !(B < p->ComputeOvertake_MinLateralDistance && g > p->ComputeOvertake_MinDistance) ? 1 : 0;
  }
  return (A < p->ComputeOvertake_MinLateralDistance && g > p->ComputeOvertake_MinDistance) ? 1 : 0;
}

// Takes the normal steering to the target and adds a push towards the passing side. The push is
// the product of a base strength, a speed factor and the room left on that side, so any one of
// them at 0 switches it off.
void MotoXAIComponent::OvertakeSteer(const CZL_SplineInfo* target, const CZL_PhysicsComponent& other, int side) {
  CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* p = GetParams();
  if (physics == nullptr || p == nullptr) return;
  physics->m_sInput.cSteer = ComputeSteer(target, 0.0f);
  const bool human = (other.m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
  const CZL_BaseVehicle* otherOwner = other.GetOwner();
  const auto* otherPlay =
      otherOwner != nullptr ? KIV::CachedDynamicCast<const CZL_PlayComponent>(otherOwner->GetPlayComponent()) : nullptr;
  const CZL_SplineInfo* otherSample = otherPlay != nullptr ? otherPlay->GetFollower().GetCurrentSample() : nullptr;
  // A bike askew to its line (the sine of its heading error) takes up more of the track and may turn
  // across: it is passed with a stronger push than one riding along the line.
  float askew = 0.0f;
  if (otherSample != nullptr) {
    const GVector3 n = Cross(other.m_reference.GetAxis(2), otherSample->Tangent);
    askew = std::sqrt(Dot(n, n));
  }
  float a = (human ? p->Overt_Steer_Mult_Human : p->Overt_Steer_Mult) * (1.0f + 0.3f * askew);
  // A fixed strength for a player who is over 20 km/h slower, or when this rider himself is slow.
  if (human && (physics->m_fSpeed - other.m_fSpeed > 5.6f || physics->m_fSpeed < 5.5f)) a = 0.45f;
  const float g = TrackGapTo(other);
  float c = 1.0f;
  if (std::fabs(g) > 5.0f) {
    const float top = m_fTargetSpeed, bottom = m_fTargetSpeed - 2.78f;
    // Away from the other the push fades over the last 10 km/h below the target speed: with a
    // target of 25 it is half at 23.61 and gone above 25. Within 5 m it stays full.
    c = physics->m_fSpeed > top ? 0.0f : (physics->m_fSpeed < bottom ? 1.0f : (top - physics->m_fSpeed) / 2.78f);
  }
  const float f = human ? p->SideDistFactorHuman : p->SideDistFactorCpu;
  const float e = otherPlay != nullptr ? otherPlay->SideDistanceFromSpline : 0.0f;
  const float own = LateralPosition();
  auto clearanceFactor = [&](float clearance) {
    if (clearance < 0.0f) return 0.0f;
    if (m_fOutOfTrackSelf > 0.0f && clearance < m_fOutOfTrackSelf) {
      const float q = clearance / m_fOutOfTrackSelf;
      // The cube makes the push drop quickly near the border: at half the distance an eighth is
      // left.
      return q * q * q;
    }
    return 1.0f;
  };
  // In the last 20 m before a jump the bike has to stay aligned, so the push is held back there
  // except on the starting spline.
  const bool nearJump = m_fNextJumpDistance >= 0.0f && m_fNextJumpDistance < 20.0f && m_CurrentSplineId != kStarting;
  // Side 1 passes him on his right: positive bars steer towards the right border (a lower lateral
  // position; an aim along the side vector, to the left, has a negative angle). The push goes on
  // until the rider is Overt_Lateral_Offs to the right of him, is off while the other is well over
  // to the left already, needs the line to leave 1.5 m on the right and fades with the rider's own
  // room to the right. Side 0 mirrors it. Every part of it reads the side it steers to: pushing one
  // way with the stop rule of the other took a passing rider on to the border. A rider already that
  // far clear of him on the other side is past him as he rides: pushed on, he crossed into him.
  float steer = float(physics->m_sInput.cSteer);
  const bool near = std::fabs(own - e) < p->Overt_Lateral_Offs;
  if (side == 1) {
    // Beside a rider who keeps to the other side the push is raised with his offset: an offset of
    // -1 with a factor of 0.2 lifts 0.5 to 0.7.
    if (f > 0.0f && e < 0.0f && std::fabs(g) < 4.0f) a = std::min(a - f * e, 1.0f);
    if (e > 2.0f || (target != nullptr && target->RightDistance < 1.5f)) a = 0.0f;
    const float k = c * a * clearanceFactor(RightBorderDistance());
    if (near && !nearJump) steer = std::min(steer + 127.0f * k, 127.0f);
  } else {
    if (f > 0.0f && e > 0.0f && std::fabs(g) < 4.0f) a = std::min(a + f * e, 1.0f);
    if (e < -2.0f || (target != nullptr && target->LeftDistance < 1.5f)) a = 0.0f;
    const float k = c * a * clearanceFactor(LeftBorderDistance());
    if (near && !nearJump) steer = std::max(steer - 127.0f * k, -127.0f);
  }
  physics->m_sInput.cSteer = KIV::int8(std::lround(steer));
}

// Decides by chance whether the rider starts early, normally or late around the launch time L.
// With burning at 0.1 and normal at 0.7, a draw of 0.05 is early, 0.5 normal and 0.9 late. A
// normal start leaves the brake time at 0 and the flag off.
void MotoXAIComponent::DrawStartLaunch(float L, float burning, float normal) {
  const AI_Parameters* p = GetParams();
  m_fStartBrakeTime = 0.0f;
  m_bApplyBrakesAtStart = false;
  if (p == nullptr || m_pRandom == nullptr) return;
  // The bounds are kept in order on either side of L even when the parameters lie on the wrong
  // side of it, so an early time does not come after a late one.
  const float earlyLo = std::clamp(p->BurningStart_MinDelay, 0.0f, std::max(L - 0.0001f, 0.0f));
  const float earlyHi = std::max(L - 0.0001f, earlyLo);
  const float lateLo = L + 0.0001f;
  const float lateHi = p->BadStart_MaxDelay > 9999.0f ? 9999.0f : std::max(p->BadStart_MaxDelay, lateLo);
  // The first draw picks the kind of start; a second one for the time is taken just for early and
  // late starts, so the number of draws varies.
  const float r = Ran0Random::NextFloatBelowOne(*m_pRandom);
  if (r <= burning) {
    m_fStartBrakeTime = earlyLo + (earlyHi - earlyLo) * Ran0Random::NextFloatBelowOne(*m_pRandom);
    m_bApplyBrakesAtStart = true;
  } else if (r > burning + normal) {
    m_fStartBrakeTime = lateLo + (lateHi - lateLo) * Ran0Random::NextFloatBelowOne(*m_pRandom);
    m_bApplyBrakesAtStart = true;
  }
}

void MotoXAIComponent::SetSteerAndWeight(float x) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const KIV::int8 value = KIV::int8(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f));
  physics->m_sInput.cSteer = value;
  physics->m_sInput.cWeight = value;
}

// Asks for a leg out when the bike brakes nearly upright, within a speed range, with a long enough
// curve ahead. Both amounts are cleared on each call, so the hint ends as soon as one condition
// fails.
void MotoXAIComponent::UpdateRiderHints(KIV::int32* random) {
  (void)random;
  m_fPreTurnFootOutAmount = 0.0f;
  m_fPreTurnLegOutAmount = 0.0f;
  const CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* p = GetParams();
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (physics == nullptr || p == nullptr || spline == nullptr || m_Follower.GetCurrentSample() == nullptr) return;
  const RiderAnimationParams& a = p->RiderAnimation;
  const Physics::Vehicle::Input& in = physics->m_sInput;
  const bool braking = float(in.cFrontBrake) / 127.0f > 0.001f || float(in.cRearBrake) / 127.0f > 0.001f;
  const float lean = std::asin(std::clamp(physics->m_reference.GetAxis(0).y, -1.0f, 1.0f));
  // The animation limits are in km/h while the vehicle's speed is in m/s.
  const float kmh = physics->m_fSpeed * 3.6f;
  if (!braking || !(std::fabs(lean) < a.PelvisForwardMaxLean) || !(kmh > a.PelvisForwardMinSpeed) ||
      !(kmh < a.PelvisForwardMaxSpeed)) {
    return;
  }
  // A run of curved samples ahead, two metres a sample.
  const int reach = std::max(0, int(a.PelvisForwardMaxDistFromCurve * 0.5f));
  float run = 0.0f;
  for (int k = 1; k <= reach; ++k) {
    bool past = false;
    const CZL_SplineInfo* s = spline->GetSample(StepAlong(*spline, FollowerIndex(), k, past));
    // The end of an open spline stops the search.
    if (past || s == nullptr) break;
    if (std::fabs(s->InvRadius) > a.PelvisForwardMinCurveInvRadius) {
      run += 2.0f;
      // The curved stretch has to be unbroken: for a length of 10 five samples in a row are
      // needed, and a straight one starts the count again.
      if (run >= a.PelvisForwardMinCurveLength) {
        m_fPreTurnLegOutAmount = 1.0f;
        return;
      }
    } else {
      run = 0.0f;
    }
  }
}

// The air timers and the jump fields are refreshed before the base step, so they hold this frame's
// values while it runs. What follows the step works on the inputs as they stand after it.
void MotoXAIComponent::Update(KIV::int32* random, float dt) {
  const StepPlay play(*this);  // through the base step and the start alignment
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics != nullptr) {
    if (AreAllWheelsOffGround()) {
      // 6.35 is 5 percent of the full 127. The flag stays set until the bike touches the ground,
      // even if the player opens up again.
      if (IsHumanDriven() && float(physics->m_sInput.cThrottle) < 6.35f) m_bWasThrottleReleasedInAir = true;
      m_fTimeInAir += dt;
    } else {
      m_bWasThrottleReleasedInAir = false;
      m_bOverrideLeanInAir = false;
      m_fTimeInAir = 0.0f;
    }
  }
  UpdateNextJump();
  MotoXBaseAIComponent::Update(random, dt);
  if (physics != nullptr) m_iLastRiderPos = physics->m_sInput.cDriver;
  // Runs last because it adds to the steering already in the input and may overrule throttle and
  // brake.
  if (IsAIDriven() && IsInStartAlignment()) StartAlignment();
}

// Keeps the field apart in the first moments after the start. It predicts when this bike would
// touch each near rider, sums a steering push for each contact due within 5 s and brakes when the
// nearest one is too close.
void MotoXAIComponent::StartAlignment() {
  CZL_PhysicsComponent* own = GetPhysics();
  const TrelmoNewParams* t = Trelmo();
  if (own == nullptr || t == nullptr) return;
  const GVector3& side = own->m_reference.GetAxis(0);
  float steerSum = 0.0f;
  float smallest = 1e30f;
  const CZL_PlayComponent* play = GetPlay();  // once for the field (TrackGapTo's and the clearances' lookup)
  const float left = play != nullptr ? play->GetLeftMargin() : 0.0f;
  const float right = play != nullptr ? play->GetRightMargin() : 0.0f;
  for (int i = 0; i < m_iVehicleCount; ++i) {
    const CZL_PhysicsComponent* other = m_ppVehicles[i];
    if (i == m_iOwnIndex || other == nullptr || other == own) continue;
    if ((other->m_uiFlags & (0x400 | 0x4000)) != 0) continue;
    const float gap = GapVia(play, *other);
    if (!(gap > -1.0f && gap < 100.0f)) continue;
    const GVector3 r3 = own->m_reference.m_position - other->m_reference.m_position;
    const GVector3 v3 = own->m_reference.m_linearVelocity - other->m_reference.m_linearVelocity;
    const float rx = r3.x, rz = r3.z, vx = v3.x, vz = v3.z;
    const float v2 = vx * vx + vz * vz;
    if (v2 <= 0.0f) continue;
    const float R = t->VehicleRadius + 1.0f;
    const float cross = rx * vz - rz * vx;
    // Both bikes are treated as one circle of radius R round the other rider. D at 0 or below
    // means that the straight courses miss it; otherwise the smaller root is the first contact,
    // and it is negative once that has passed.
    const float D = R * R * v2 - cross * cross;
    if (D <= 0.0f) continue;
    float time = (-(vx * rx + vz * rz) - std::sqrt(D)) / v2;
    if (!(time >= 0.0f && time < 5.0f)) continue;
    // A contact right now would divide by zero in the push below.
    if (time == 0.0f) time = 0.0001f;
    const float lateral = r3.x * side.x + r3.z * side.z;
    float m = lateral > 0.0f ? -1.0f : (lateral < 0.0f ? 1.0f : -0.0f);
    // With less than 1.5 m of room on the chosen side the push turns the other way, as the border
    // is then the nearer danger.
    if (m > 0.0f && left < 1.5f) m = -1.0f;
    else if (m <= 0.0f && right < 1.5f) m = 1.0f;
    // The nearer the contact the stronger the push: 0.5 s gives 0.2 and 2 s gives 0.05. Riders on
    // both sides can cancel each other out.
    steerSum += 0.1f / time * m;
    smallest = std::min(smallest, time);
  }
  Physics::Vehicle::Input& in = own->m_sInput;
  // smallest stays huge when no contact was found, so an ordinary threshold does not brake then.
  // Below MinSpeedToKeep the bike keeps rolling.
  if (t->MinBrakingTimeThreshold >= smallest && own->m_fSpeed > t->MinSpeedToKeep) {
    in.cThrottle = 0;
    in.cFrontBrake = KIV::uint8(std::clamp(t->BrakeFactor * 127.0f, 0.0f, 127.0f));
  }
  // The sum can be far above full lock with several riders near, so it is limited before it goes
  // into a signed byte.
  in.cSteer = KIV::int8(std::clamp(float(in.cSteer) + steerSum * 127.0f, -127.0f, 127.0f));
}

// ---- state record ----

void MotoXAIComponent::WriteFields(NET::BitRun& run) const {
  MotoXBaseAIComponent::WriteFields(run);
  // The signed position travels as a byte and ReadState casts it back: -5 is sent as 251. The jump
  // fields are not in the record, as UpdateNextJump works them out again on each update.
  run.UInt8(KIV::uint8(m_iLastRiderPos));
  run.Real(m_fTargetSide);
  run.Real(m_fTimeInAir);
  run.Bit(m_bWasThrottleReleasedInAir);
  run.Bit(m_bOverrideLeanInAir);
  run.Real(m_fStartBrakeTime);
  run.Bit(m_bApplyBrakesAtStart);
  run.Real(m_fLastRiderAidPosition);
  run.Real(m_fTargetWaitTimeOnTrack);
  run.Real(m_fTimeSkippedWhileOnTrack);
}

void MotoXAIComponent::ReadState(NET::BitStream& stream) {
  MotoXBaseAIComponent::ReadState(stream);
  if (stream.HasFailed()) return;
  // The reads follow the order of WriteFields. The fields are set only after all of them
  // succeeded, so a short record leaves this class's values as they were, though the base part may
  // already be stored.
  const KIV::int8 riderPos = KIV::int8(stream.ReadUInt8());
  const float targetSide = stream.ReadFloat();
  const float timeInAir = stream.ReadFloat();
  const bool released = stream.ReadBit();
  const bool overrideLean = stream.ReadBit();
  const float startBrake = stream.ReadFloat();
  const bool applyBrakes = stream.ReadBit();
  const float aid = stream.ReadFloat();
  const float wait = stream.ReadFloat();
  const float skipped = stream.ReadFloat();
  if (stream.HasFailed()) return;
  m_iLastRiderPos = riderPos;
  m_fTargetSide = targetSide;
  m_fTimeInAir = timeInAir;
  m_bWasThrottleReleasedInAir = released;
  m_bOverrideLeanInAir = overrideLean;
  m_fStartBrakeTime = startBrake;
  m_bApplyBrakesAtStart = applyBrakes;
  m_fLastRiderAidPosition = aid;
  m_fTargetWaitTimeOnTrack = wait;
  m_fTimeSkippedWhileOnTrack = skipped;
}

// ---- metadata ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MotoXBaseAIComponent::GetMetadata() {
  using C = MotoXBaseAIComponent;
  return DescribeClass<C, 2, kNotCreatable>(
      {"MotoXBaseAIComponent", CZL_AIComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GBool>("m_bLeaveAcceleration", offsetof(C, m_bLeaveAcceleration), sizeof(GBool));
        p.Add<GReal>("m_fLastTargetAngle", offsetof(C, m_fLastTargetAngle), sizeof(GReal));
      });
}

KIV::Metadata::Class* MotoXAIComponent::GetMetadata() {
  using C = MotoXAIComponent;
  // The count 14 matches the properties added below, and the base class's metadata is passed as
  // the parent.
  return DescribeClass<C, 14>(
      {"MotoXAIComponent", MotoXBaseAIComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<KIV::int8>("m_iLastRiderPos", offsetof(C, m_iLastRiderPos), sizeof(KIV::int8));
        p.Add<GReal>("m_fTargetSide", offsetof(C, m_fTargetSide), sizeof(GReal));
        p.Add<GReal>("m_fTimeInAir", offsetof(C, m_fTimeInAir), sizeof(GReal));
        p.Add<GBool>("m_bWasThrottleReleasedInAir", offsetof(C, m_bWasThrottleReleasedInAir), sizeof(GBool));
        p.Add<GBool>("m_bOverrideLeanInAir", offsetof(C, m_bOverrideLeanInAir), sizeof(GBool));
        p.Add<GReal>("m_fStartBrakeTime", offsetof(C, m_fStartBrakeTime), sizeof(GReal));
        p.Add<GBool>("m_bApplyBrakesAtStart", offsetof(C, m_bApplyBrakesAtStart), sizeof(GBool));
        p.Add<GReal>("m_fLastRiderAidPosition", offsetof(C, m_fLastRiderAidPosition), sizeof(GReal));
        p.Add<GReal>("m_fLastOutput", offsetof(C, m_fLastOutput), sizeof(GReal));
        p.Add<GReal>("m_fTargetWaitTimeOnTrack", offsetof(C, m_fTargetWaitTimeOnTrack), sizeof(GReal));
        p.Add<GReal>("m_fTimeSkippedWhileOnTrack", offsetof(C, m_fTimeSkippedWhileOnTrack), sizeof(GReal));
        p.Add<GReal>("m_fJumpThrottleMult", offsetof(C, m_fJumpThrottleMult), sizeof(GReal));
        p.Add<GReal>("m_fNextJumpDistance", offsetof(C, m_fNextJumpDistance), sizeof(GReal));
        p.Add<GReal>("m_fNextJumpOrientationError", offsetof(C, m_fNextJumpOrientationError), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

// The components' classes are built before the program's entry.
extern const KIV::Metadata::Class* const g_forcedMotoXAIComponentClasses[];
const KIV::Metadata::Class* const g_forcedMotoXAIComponentClasses[] = {
    MotoXBaseAIComponent::GetMetadata(),
    MotoXAIComponent::GetMetadata(),
};
