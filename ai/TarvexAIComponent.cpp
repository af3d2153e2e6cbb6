/*
 * Runs a road-racing rider's weekend on top of the bike AI. Each frame it starts or ends the
 * warm-up lap, applies the track's zones and then runs the base update. Skipped time arrives
 * separately, as an event that adds to the time on track and ends in a generated lap or a trip to
 * the box. The pit calls settle laps and spline first and force the state machine's next state
 * afterwards. Status flags split the human and computer paths, and random choices use the stream
 * given to the last Update.
 */
#include "ai/TarvexAIComponent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "ai/AIParameters.h"
#include "ai/AIStateSupport.h"
#include "ai/TarvexAIFSM.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/play/MarkerList.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/vehicle/VectorMath.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

namespace tarvex_ai {

// The guidance spline and the two change splines together count as the main line in
// IsOnMainSpline. The paddock spline is the pit road, which has its own speed limits and respawn
// rule.
const CObjectId kGuidance("AIGuidanceSpline");
const CObjectId kChange("AIChangeSpline");
const CObjectId kChange2("AIChangeSpline2");
const CObjectId kPaddock("AIPaddockSpline");
// A human's way out of the box: OnEnterBox and LeaveBoxCommon both place the bike on this spline's
// first sample.
const CObjectId kPlayerOut("AIPlayerPitOut");

}  // namespace tarvex_ai

TarvexAIComponent::TarvexAIComponent() = default;

TarvexAIComponent::~TarvexAIComponent() = default;

// The id is computed on the first call. The array at the end of this file calls GetMetadata during
// static initialisation, so the id must not depend on another global being ready.
const KIV::uint64& TarvexAIComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("TarvexAIComponent");
  return s_id;
}

const CObjectId& TarvexAIComponent::PaddockSplineId() { return tarvex_ai::kPaddock; }

// Without an owner or a configuration this gives 0, so every bit test fails and the rider counts
// as neither human-driven nor computer-ridden.
KIV::uint8 TarvexAIComponent::StatusFlags() const {
  const CZL_BaseVehicle* owner = GetOwner();
  const CVehicleCfg* config = owner != nullptr ? owner->GetConfig() : nullptr;
  return config != nullptr ? config->Flags : 0;
}

// Advances the caller's random state through the stored pointer, although the method is const.
// Without a stream it gives 0.5, the middle of whatever range the caller scales it to.
float TarvexAIComponent::Uniform() const { return m_pRandom != nullptr ? Ran0Random::NextFloatBelowOne(*m_pRandom) : 0.5f; }

void TarvexAIComponent::Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count,
                             const CZL_SplineLinkTable* network, const GVector3& startPosition) {
  CZL_BikeAIComponent::Init(race, splines, count, network, startPosition);
  m_TimeSkippedHandler.Subscribe("Race/Session/TimeSkipped", CAbsRace::RaceEventParams::GetMetadata());
  m_TimeSkippedHandler.Bind(this, &TarvexAIComponent::OnTimeSkipped);
  // Without a registry the event node keeps its null default from the header.
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pTechnicalProblemEvent, "Race/Vehicle/TechnicalProblem");
  }
  m_bNearTarget = false;
}

void TarvexAIComponent::BuildStateMachine() { TarvexAIFSM::Build(*this); }

// Picks the time on track that one generated lap costs. With a minimum of 80, a maximum of 100 and
// a draw of 0.25 the threshold is 80 + 0.25 * 20 = 85. Without parameters the old threshold stays.
void TarvexAIComponent::DrawLapTimeThreshold() {
  const AI_Parameters* p = GetParams();
  if (p == nullptr) return;
  const QualifyingBehaviourParams& q = p->QualifyingBehaviour;
  m_fLapTimeThreshold = q.MinTimeOnTrackToGenerateTime + Uniform() * (q.MaxTimeOnTrackToGenerateTime - q.MinTimeOnTrackToGenerateTime);
}

void TarvexAIComponent::Reset() {
  m_bAvoidanceLock = 0;  // set by the first racing-line entry, cleared only here
  // The base reset runs before the spline, timer and threshold are set, so the values chosen here
  // are the ones that stand.
  CZL_BikeAIComponent::Reset();
  m_fTimeOnTrack = 0.0f;
  DrawLapTimeThreshold();
  SetSpline(tarvex_ai::kGuidance, true);
  m_bNearTarget = false;
}

// ---- per frame ----

void TarvexAIComponent::Update(KIV::int32* random, float dt) {
  // Stored before anything else because StartWarmUp draws its speed factor and start offset
  // through Uniform in this same frame.
  m_pRandom = random;
  const bool warmUpPhase = ai_state::InRacePhase(*this, ai_state::RacePhaseIds::WarmUpLap);
  // m_bWarmUp turns the phase into two edges. StartWarmUp therefore runs once per phase and cannot
  // save the reduced speed factor over the original one.
  if (warmUpPhase && !m_bWarmUp) {
    StartWarmUp();
  } else if (!warmUpPhase && m_bWarmUp) {
    EndWarmUp();
  }
  // Zones are set before the base update, so whatever runs in it sees the modes for this frame's
  // position.
  UpdateTrackZones();
  CZL_BikeAIComponent::Update(random, dt);
}

// Zones are given as distances to the finish line, so the start is the larger number. With start
// 500 and end 300, a distance of 400 is inside while exactly 500 or 300 is outside. A zone whose
// start is not above its end matches nothing. Without a track configuration or play component the
// modes keep their last values.
void TarvexAIComponent::UpdateTrackZones() {
  const AI_Parameters* p = GetParams();
  const Track_AIConfig* t = p != nullptr ? p->TrackAIConfig : nullptr;
  const CZL_PlayComponent* play = GetPlay();
  if (t == nullptr || play == nullptr) return;
  const float d = play->DistanceFromFinishLine;
  // A zone with a negative start is off.
  auto in = [d](float start, float end) { return start >= 0.0f && end < d && d < start; };
  SetSafeMode(in(t->SafeZoneStart, t->SafeZoneEnd));
  m_bNearTarget = in(t->ForceNearTargetStart, t->ForceNearTargetEnd);
  SetNoTargetErrorsMode(in(t->NoTargetErrorsStart, t->NoTargetErrorsEnd));
}

void TarvexAIComponent::StartWarmUp() {
  TakeOverByAI();
  CZL_PlayComponent* play = GetPlay();
  // Held for the whole warm-up lap; EndWarmUp clears it again, as it switches damage back on.
  if (play != nullptr) play->SkipPlayRules = true;
  const AI_Parameters* p = GetParams();
  const WarmUpLapParams w = p != nullptr ? p->WarmUpLapBehaviour : WarmUpLapParams{};
  // Kept for EndWarmUp, which puts the rider's own factor back.
  m_fSavedSpeedFactor = m_fSpeedMultiplier;
  float factor = w.MinSpeedMultiplierInWarmUpLap + Uniform() * (w.MaxSpeedMultiplierInWarmUpLap - w.MinSpeedMultiplierInWarmUpLap);
  // Written as a negated range test so that NaN also falls to 0.6. A range of 0.5 to 0.7 with a
  // draw of 0.25 gives 0.55, which passes.
  if (!(factor >= 0.0f && factor <= 1.0f)) factor = 0.6f;
  m_fSpeedMultiplier = factor;
  const int slot = play != nullptr ? std::max(play->GetGridSlot(), 0) : 0;
  // Riders leave in rows of three, with a spread of up to a quarter of the spacing either way.
  // Slot 7 with a spacing of 2 is in row 7 / 3 = 2, so it starts at 4, give or take 0.5. The front
  // row can get a negative offset, which simply means no wait.
  m_fWarmUpStartOffset =
      float(slot / 3) * w.StartTimeOffsetBetweenRiders + (Uniform() - 0.5f) * w.StartTimeOffsetBetweenRiders * 0.5f;
  if (DamageComponent* damage = ai_state::DamageOf(this)) damage->SetEnabled(false);
  m_FSM.ForceState("WarmUpLap");
  m_bWarmUp = true;
}

void TarvexAIComponent::EndWarmUp() {
  m_fSpeedMultiplier = m_fSavedSpeedFactor;
  if (CZL_PlayComponent* play = GetPlay()) play->SkipPlayRules = false;
  // Computer riders, and riders told to hold position, stay with the AI after the lap. The rest go
  // back to human control.
  if ((StatusFlags() & 0x20) != 0 || m_bHoldPosition) {
    StartAIDriving();
  } else {
    HandBackToHuman();
    SetHumanControlled();
  }
  if (DamageComponent* damage = ai_state::DamageOf(this)) damage->SetEnabled(true);
  m_bWarmUp = false;
}

void TarvexAIComponent::OnTimeSkipped(CAbsRace::RaceEventParams& params) {
  if (m_bInBox) return;  // time in the box does not count
  m_fTimeOnTrack += params.fTime;
  // Time adds up for human riders too, but the steps below are for computer riders. The total must
  // exceed the threshold; an equal value still waits.
  if ((StatusFlags() & 0x20) == 0 || !(m_fTimeOnTrack > m_fLapTimeThreshold)) return;
  // The total is zeroed rather than reduced by the threshold, so one event yields at most one lap
  // however much time it skips.
  m_fTimeOnTrack = 0.0f;
  const AI_Parameters* p = GetParams();
  const int maxLaps = p != nullptr ? p->QualifyingBehaviour.MaxLapsPerTry : 0;
  const CZL_PlayComponent* play = GetPlay();
  const int done = play != nullptr ? std::max(play->GetHighestLap(), 0) : 0;
  const int atExit = play != nullptr ? play->OnExitPitLapsDone : 0;
  // Laps are counted from the last pit exit. With 3 laps per try and 5 laps done at the exit, a
  // rider with 7 laps gets another one generated, and with 8 he goes to the box.
  if (done < maxLaps + atExit) {
    RaceFsm* fsm = m_pRace != nullptr ? m_pRace->GetRaceFsm() : nullptr;
    if (fsm != nullptr) {
      // The cast gives null when the element is absent or of another type. No lap is generated
      // then, but a new threshold is still drawn.
      if (auto* generator = dynamic_cast<ResultGenerator*>(fsm->GetElements().FindElement(CObjectId("ResultGenerator")))) {
        generator->GenerateLap(GetOwner(), true);
      }
    }
    DrawLapTimeThreshold();
  } else {
    OnEnterBox();
  }
}

void TarvexAIComponent::RequestRespawn(const CZL_SplineInfo* sample, int value) {
  // A request made while one is pending is dropped, so the first request's sample and value stand.
  if (IsWaitingToRespawn()) return;
  if (sample == nullptr) {
    sample = m_Follower.GetCurrentSample();
    const CZL_SampledSpline* paddock = FindSpline(tarvex_ai::kPaddock);
    const AutodriveZoneList::AutodriveZoneRange* zone = ai_state::PitLaneZone();
    if (m_bInPitLane && paddock != nullptr && zone != nullptr) {
      // The paddock sample at the zone's start; a value outside the spline keeps the current sample.
      for (int i = 0; i < paddock->SampleCount; ++i) {
        const CZL_SplineInfo* s = paddock->GetSample(i);
        // EndDistance falls along the spline, so the first match is the first sample at or past
        // the zone's start. For a start of 120 and samples at 130, 125, 118 and 110 it is the one
        // at 118.
        if (s->EndDistance <= zone->StartDistance && zone->StartDistance <= paddock->Length) {
          sample = s;
          break;
        }
      }
    }
  }
  // Stored before the state is forced: WaitToRespawn reads the sample and value after its delay
  // and then clears them.
  SetRespawnSample(sample, value);
  // The bike is about to be put somewhere else, so the controllers must not carry what they hold
  // from the old place into the new one.
  m_SteerSpeedDir.Reset();
  m_SteerLateralDist.Reset();
  m_SteerLeanDir.Reset();
  m_SteerLeanSpeedDir.Reset();
  m_ThrottleBrakeController.Reset();
  m_FSM.ForceState("WaitToRespawn");
}

// ---- splines and zones ----

bool TarvexAIComponent::IsOnMainSpline() const {
  return m_CurrentSplineId == tarvex_ai::kGuidance || m_CurrentSplineId == tarvex_ai::kChange ||
         m_CurrentSplineId == tarvex_ai::kChange2;
}

// Both answers come from the paddock sample nearest the bike: its distance to the spline's end
// places the bike along the road, its borders place it across. Without requireZone the position
// along the road is ignored.
bool TarvexAIComponent::IsInPitZone(bool checkWidth, bool requireZone) const {
  const AutodriveZoneList::AutodriveZoneRange* zone = ai_state::PitLaneZone();
  const CZL_SampledSpline* paddock = FindSpline(tarvex_ai::kPaddock);
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (zone == nullptr || paddock == nullptr || physics == nullptr) return false;
  const CZL_SplineInfo* nearest = paddock->FindNearestSample(physics->m_reference.m_position);
  if (nearest == nullptr) return false;
  const float b = nearest->EndDistance, z0 = zone->StartDistance, z1 = zone->EndDistance;
  // With start 200 and end 50 the zone is the stretch between them, so 100 is inside. A closed
  // zone with start 50 and end 200 wraps round the spline's end instead: 30 and 250 are inside and
  // 100 is not. An unclosed zone with its start not above its end contains nothing.
  const bool inside = (zone->Closed || z0 > z1) && (z0 > z1 ? (z1 <= b && b <= z0) : (b <= z0 || b >= z1));
  if (requireZone && !inside) return false;
  if (!checkWidth) return true;
  const float c = physics->m_fSideToCMDistance;
  const GVector3 d = physics->m_reference.m_position - nearest->Point;
  // The bike's offset along Side, which points to the left: a positive value uses up left room
  // below. With 4 on both sides and a half width of 0.5, offsets up to 3.5 either way pass.
  const float h = d.x * nearest->Side.x + d.y * nearest->Side.y + d.z * nearest->Side.z;
  return nearest->RightDistance - c + h >= 0.0f && nearest->LeftDistance - c - h >= 0.0f;
}

// True in the second half of the pit road. HumanControlled uses this to tell a rider who came in
// from the exit end, whom it puts back, from one entering properly.
bool TarvexAIComponent::IsInPaddockArea() const {
  const CZL_SampledSpline* paddock = FindSpline(tarvex_ai::kPaddock);
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (paddock == nullptr || physics == nullptr) return false;
  const CZL_SplineInfo* nearest = paddock->FindNearestSample(physics->m_reference.m_position);
  return nearest != nullptr && nearest->EndDistance < 0.5f * paddock->Length;
}

void TarvexAIComponent::GetSampleSpeedOverride(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample,
                                               float& speed, float& maxSpeed) const {
  (void)speed;
  // The racing line gets no override here; its caller's values stay as they were.
  if (spline.Id == tarvex_ai::kGuidance) return;
  if (spline.Id != tarvex_ai::kPaddock) {
    maxSpeed = kOtherSplineLimit;
    return;
  }
  const AutodriveZoneList::AutodriveZoneRange* zone = ai_state::PitLaneZone();
  if (zone == nullptr || spline.SampleCount <= 0) return;
  const float z0 = zone->StartDistance, z1 = zone->EndDistance, b = sample.EndDistance, L = spline.Length;
  // The racing line's dry speed at the guidance samples nearest the road's ends, capped.
  auto guidanceAt = [&](const CZL_SplineInfo& end) {
    const CZL_SampledSpline* guidance = FindSpline(tarvex_ai::kGuidance);
    const SpeedTable* table = FindParamsById(tarvex_ai::kGuidance);
    float v = kApproachCap;
    if (guidance != nullptr && table != nullptr) {
      const CZL_SplineInfo* nearest = guidance->FindNearestSample(end.Point);
      const int index = nearest != nullptr ? guidance->IndexOf(nearest) : -1;
      // Row 0 holds one speed per guidance sample. A missing row entry or a negative value leaves
      // the cap in place.
      if (index >= 0 && index < table->count && table->Row(0)[index] >= 0.0f) v = table->Row(0)[index];
    }
    return std::min(v, kApproachCap);
  };
  if (z1 < b && b < z0) {
    maxSpeed = kPitLaneLimit;
  } else if (b >= z0) {
    // A zone that starts at the road's length has no approach: the limit holds there.
    const float g = guidanceAt(spline.Sample[0]);
    const float span = L - z0;
    const float f = span > 0.0f ? std::clamp((b - z0) / span, 0.0f, 1.0f) : 0.0f;
    // Slows linearly from racing speed at the road's first sample to the limit at the zone's
    // start. With length 500, zone start 400 and g = 50, a distance of 500 gives 50, 450 gives
    // about 33.3 and 400 gives 16.67.
    maxSpeed = g + (kPitLaneLimit - g) * (1.0f - f);
  } else {
    // A zone that ends at 0 has no exit run: the limit holds there.
    const float h = guidanceAt(spline.Sample[spline.SampleCount - 1]);
    const float f = z1 > 0.0f ? std::clamp(b / z1, 0.0f, 1.0f) : 1.0f;
    // The mirror of the approach: the limit holds at the zone's end and rises to racing speed at
    // the road's last sample. With the end at 100 and h = 50, a distance of 50 gives about 33.3.
    maxSpeed = kPitLaneLimit + (h - kPitLaneLimit) * (1.0f - f);
  }
}

// The result is a base node count plus a term growing with speed. For a human with 3 nodes at
// rest, factor 0.2, exponent 1 and speed 40 it is 3 + 8 = 11. Computer riders blend from
// race-start values to normal ones as the clock runs.
float TarvexAIComponent::GetLookAheadNodes() const {
  const AI_Parameters* p = GetParams();
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (p == nullptr) return 0.0f;
  const float S = physics != nullptr ? physics->m_fSpeed : 0.0f;
  const bool wet = IsWetRace();
  // A wet factor of 0 or less means none is set, so the dry one applies in the rain as well.
  auto factor = [wet](const AI_TargetDistance& t) { return t.SpeedFactorWet > 0.0f && wet ? t.SpeedFactorWet : t.SpeedFactor; };
  float N = 0.0f, w = 0.0f;
  if (IsHumanDriven()) {
    N = float(p->PlayerNodesAtSpeedZero);
    w = factor(p->PlayerTargetDistance) * std::pow(S, p->PlayerTargetDistance.SpeedFactorExponential);
  } else {
    const AvoidancePars& a = p->Avoidance;
    // Equal times are a step at that time.
    const float span = a.AggressivityMaxRaceTime - a.AggressivityMinRaceTime;
    // Goes from 0 at the earlier time to 1 at the later one: with times 10 and 30, a clock of 15
    // gives 0.25. A race-start count of 2 and a normal one of 6 then give 3 nodes.
    const float c = span > 0.0f ? std::clamp((m_fClock - a.AggressivityMinRaceTime) / span, 0.0f, 1.0f)
                                : (m_fClock >= a.AggressivityMaxRaceTime ? 1.0f : 0.0f);
    const float n0 = p->AINodesAtSpeedZero_RaceStart > 0 ? float(p->AINodesAtSpeedZero_RaceStart) : float(p->AINodesAtSpeedZero);
    N = n0 + (float(p->AINodesAtSpeedZero) - n0) * c;
    const float F = factor(p->AITargetDistance), E = p->AITargetDistance.SpeedFactorExponential;
    const float F0 = p->AIGetTarget_SpeedFactor_RaceStart > 0.0f ? p->AIGetTarget_SpeedFactor_RaceStart : F;
    const float E0 = p->AIGetTarget_SpeedFactorExponential_RaceStart;
    const float w0 = F0 * std::pow(S, E0), w1 = F * std::pow(S, E);
    w = w0 + (w1 - w0) * c;
  }
  const Track_AIConfig* t = p->TrackAIConfig;
  if (m_bNearTarget && t != nullptr) {
    if (t->NodesAtSpeedZeroInNearTargetMode > 0.0f) N = t->NodesAtSpeedZeroInNearTargetMode;
    // The speed term is replaced when both its factor and its exponent are set; one alone leaves
    // the normal term.
    if (t->Target_SpeedFactorInNearTargetMode > 0.0f && t->ExponentialInNearTargetMode > 0.0f) {
      w = t->Target_SpeedFactorInNearTargetMode * std::pow(S, t->ExponentialInNearTargetMode);
    }
  }
  // On change and box splines the base is 4 nodes whatever was chosen above, with the speed term
  // still added.
  if (!m_bFollowMode && m_CurrentSplineId != tarvex_ai::kGuidance && m_CurrentSplineId != tarvex_ai::kPaddock) N = 4.0f;
  const float nodes = N + w;
  // std::pow can overflow, or give infinity for speed 0 with a negative exponent. Such a result
  // becomes 0.
  return std::isfinite(nodes) ? nodes : 0.0f;
}

// ---- pit box ----

const CZL_SampledSpline* TarvexAIComponent::ChooseNumbered(const char* prefix, bool random) const {
  char name[48];
  if (!random) {
    for (int i = 1; i <= kBoxSplines; ++i) {
      std::snprintf(name, sizeof(name), "%s%d", prefix, i);
      if (const CZL_SampledSpline* s = FindSpline(CObjectId(name))) return s;
    }
    return nullptr;
  }
  // Numbers may have gaps, so a draw that hits none is repeated, which gives the existing splines
  // equal chances. The cap ends the search when there are none. Without a random stream every draw
  // is 0.5 * 10 = 5, the spline numbered 6.
  for (int draw = 0; draw < kMaxBoxDraws; ++draw) {
    const int i = std::clamp(int(Uniform() * float(kBoxSplines)), 0, kBoxSplines - 1);
    std::snprintf(name, sizeof(name), "%s%d", prefix, i + 1);
    if (const CZL_SampledSpline* s = FindSpline(CObjectId(name))) return s;
  }
  return nullptr;
}

const CZL_SampledSpline* TarvexAIComponent::ChooseBoxEntry(bool random) const { return ChooseNumbered("AISplinePitIn", random); }

const CZL_SampledSpline* TarvexAIComponent::ChooseBoxExit(bool random) const {
  const CZL_SampledSpline* entry = FindSpline(m_CurrentSplineId);
  if (entry != nullptr) {
    char name[48];
    int n = 0;
    // sscanf returns 1 when the prefix matched and a number followed, so AISplinePitIn3 leads to
    // AISplinePitOut3. If the partner does not exist, the numbered choice at the end decides.
    if (std::sscanf(entry->Name, "AITeammatePitIn%d", &n) == 1) {
      std::snprintf(name, sizeof(name), "AITeammatePitOut%d", n);
      if (const CZL_SampledSpline* s = FindSpline(CObjectId(name))) return s;
    } else if (std::sscanf(entry->Name, "AISplinePitIn%d", &n) == 1) {
      std::snprintf(name, sizeof(name), "AISplinePitOut%d", n);
      if (const CZL_SampledSpline* s = FindSpline(CObjectId(name))) return s;
    }
  }
  return ChooseNumbered("AISplinePitOut", random);
}

void TarvexAIComponent::EnterPitCommon(bool box) {
  RaiseVehicleEvent(m_pEnterPitEvent);
  if (CZL_BaseVehicle* owner = GetOwner()) owner->SetActive(false);
  // For the box, the InBox state sets this flag itself on entry.
  if (!box) m_bInBox = true;
  m_fTimeOnTrack = 0.0f;
  m_fPreTurnLegOutAmount = 0.0f;
  m_fPreTurnFootOutAmount = 0.0f;
  CZL_PlayComponent* play = GetPlay();
  if (play != nullptr && m_pRace != nullptr && m_pRace->RaceStarted) {
    // The pit entry counts as passing the line.
    const int lap = play->GetLap() + 1;
    // With lap 4 and highest lap 7 the result is 5 and 7: the highest lap never drops.
    play->SetLaps(lap, std::max(play->GetHighestLap(), lap));
  }
  if ((StatusFlags() & 0x01) != 0) return;  // a human keeps its own way to the box
  // A rider who drove in is already on his entry spline and keeps it, because ChooseBoxExit later
  // derives the matching exit from it.
  if (m_CurrentSplineId == tarvex_ai::kGuidance) {
    // A rider with both the computer-ridden and the remote bit gets the first existing entry, a
    // choice that needs no random draw.
    const bool random = box && (StatusFlags() & 0x22) != 0x22;
    if (const CZL_SampledSpline* entry = ChooseBoxEntry(random)) SetSpline(entry->Id, true);
  }
}

void TarvexAIComponent::OnEnterPit() { EnterPitCommon(false); }

void TarvexAIComponent::OnEnterBox() {
  const bool online = m_pRace != nullptr && m_pRace->IsOnlineRace();
  if (IsLocalHumanParticipant() && !online) {
    const CZL_SampledSpline* out = FindSpline(tarvex_ai::kPlayerOut);
    CZL_PhysicsComponent* physics = GetPhysics();
    if (out != nullptr && physics != nullptr && out->SampleCount > 0) {
      physics->RespawnVehicleOnSpline(true, 0, out->GetSample(0), out);
    }
  }
  EnterPitCommon(true);
  m_FSM.ForceState("InBox");
}

void TarvexAIComponent::LeaveBoxCommon(int kind, bool box) {
  m_iBlockedCounter = 0;
  RaiseVehicleEvent(m_pExitPitEvent);
  DrawLapTimeThreshold();
  if (CZL_BaseVehicle* owner = GetOwner()) owner->SetActive(true);
  CZL_PlayComponent* play = GetPlay();
  if (play != nullptr) {
    play->RestartSectors();
    // Raises the lap to the highest one, so lap 3 with highest 5 becomes 5 before the rider goes
    // out.
    if (play->GetLap() < play->GetHighestLap()) play->SetLaps(play->GetHighestLap(), play->GetHighestLap());
  }
  // Leaving the box in an offline race repairs nothing here; ExitPit and online races do repair,
  // provided damage is switched on.
  if (!box || (m_pRace != nullptr && m_pRace->IsOnlineRace())) {
    if (DamageComponent* damage = ai_state::DamageOf(this)) {
      if (damage->IsEnabled()) damage->RepairAll();
    }
  }
  const bool human = (StatusFlags() & 0x01) != 0;
  CZL_PhysicsComponent* physics = GetPhysics();
  if (kind == 2) {
    m_bInBox = false;
    m_fTargetSide = m_fBaseTargetSide = 0.0f;
    if (human) {
      HandBackToHuman();
      if (box) m_FSM.ForceState("FollowRacingLine");  // no running-start element here
    } else {
      if (play != nullptr) play->PlaceAtStart();
      SetSpline(tarvex_ai::kGuidance, true);
      if (box) m_FSM.ForceState("FollowRacingLine");
    }
  } else if (kind == 0) {
    m_bInBox = false;
    SetSpline(tarvex_ai::kGuidance, true);
    if (human) {
      HandBackToHuman();
      if (box) SetHumanControlled();
    } else if (box) {
      m_FSM.ForceState("OnStartGrid");
    }
  } else {
    const CZL_SampledSpline* exit = nullptr;
    if (human) {
      exit = FindSpline(tarvex_ai::kPlayerOut);
    } else {
      // Must come before SetSpline below, since the exit is derived from the entry spline the
      // rider is still on.
      exit = ChooseBoxExit(box && (StatusFlags() & 0x22) != 0x22);
    }
    if (play != nullptr) play->SetTrackMargins(0.0f, 0.0f);
    if (exit != nullptr) {
      SetSpline(exit->Id, true);
      if (physics != nullptr && exit->SampleCount > 0) physics->RespawnVehicleOnSpline(true, 0, exit->GetSample(0), exit);
    }
    if (box) m_FSM.ForceState("ExitBox");
  }
  // Done last, because the bike may just have been moved and the play component should track the
  // new position.
  if (play != nullptr && physics != nullptr) play->UpdateTracking(physics->m_reference.m_position);
}

void TarvexAIComponent::LeaveBox(int kind) { LeaveBoxCommon(kind, true); }
void TarvexAIComponent::ExitPit(int kind) { LeaveBoxCommon(kind, false); }

// ---- blue flag and wrecks ----

bool TarvexAIComponent::ChooseBlueFlagSide(const CZL_PhysicsComponent& lapping) const {
  const CZL_SplineInfo* current = m_Follower.GetCurrentSample();
  // A curvature of 0 would divide by zero, so it counts as a radius of 1e9, a straight.
  const float radius = current != nullptr && current->InvRadius != 0.0f ? std::fabs(1.0f / current->InvRadius) : 1e9f;
  const CZL_SplineInfo* sample = m_pTargetSample;
  // In a bend tighter than the limit the rider's own target sample decides. Otherwise the lapping
  // rider's current sample does, if he has one. The side with more room wins.
  if (!(radius < m_BlueFlagStraightDetectionRadius)) {
    const CZL_PlayComponent* other = PlayComponentOf(lapping);
    if (other != nullptr && other->GetFollower().GetCurrentSample() != nullptr) sample = other->GetFollower().GetCurrentSample();
  }
  return sample != nullptr && sample->RightDistance > sample->LeftDistance;
}

void TarvexAIComponent::MoveToBlueFlagSide(bool right) {
  if (m_pTargetSample == nullptr) return;
  // Target sides are positive to the right. With 5 of room on the right the goal is 4.25, and with
  // 4 on the left it is -3.4.
  const float goal = 0.85f * (right ? m_pTargetSample->RightDistance : -m_pTargetSample->LeftDistance);
  // Closes a share of the gap equal to the frame time: at 0.02 s, 2 percent. The upper bound of 1
  // prevents overshooting on a very long frame.
  m_fBaseTargetSide += (goal - m_fBaseTargetSide) * std::min(1.0f * m_fDt, 1.0f);
}

void TarvexAIComponent::GoToPostWrecked() {
  const DamageComponent* damage = ai_state::DamageOf(this);
  // The broken mark needs both a technical problem and a race; the state change below happens
  // either way.
  if (damage != nullptr && damage->GetHasTechnicalProblems() && m_pRace != nullptr) m_bBroken = true;
  m_FSM.ForceState("PostWrecked");
}

// ---- state record ----

void TarvexAIComponent::WriteState(NET::BitStream& stream) const {
  CZL_BikeAIComponent::WriteState(stream);
  AIWriteFloat(stream, m_fTimeOnTrack);
  AIWriteFloat(stream, m_fLapTimeThreshold);
}

void TarvexAIComponent::ReadState(NET::BitStream& stream) {
  CZL_BikeAIComponent::ReadState(stream);
  if (stream.HasFailed()) return;
  // Both values are read and checked before either is stored, so a short or non-finite record
  // leaves the pair as it was. The order must match WriteState.
  const float onTrack = stream.ReadFloat();
  const float threshold = stream.ReadFloat();
  if (stream.HasFailed() || !std::isfinite(onTrack) || !std::isfinite(threshold)) return;
  m_fTimeOnTrack = onTrack;
  m_fLapTimeThreshold = threshold;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TarvexAIComponent::GetMetadata() {
  using C = TarvexAIComponent;
  // The 5 is the number of properties added below, so a new reflected field has to change both.
  return DescribeClass<C, 5>(
      {"TarvexAIComponent", CZL_BikeAIComponent::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GReal>("m_BlueFlagStraightDetectionRadius", offsetof(C, m_BlueFlagStraightDetectionRadius), sizeof(GReal));
        p.Add<GBool>("m_UseDebugBlueFlag", offsetof(C, m_UseDebugBlueFlag), sizeof(GBool));
        p.Add<GBool>("m_DebugBlueFlagOn", offsetof(C, m_DebugBlueFlagOn), sizeof(GBool));
        p.Add<GReal>("m_fStartAvoidanceTimeAfterStart", offsetof(C, m_fStartAvoidanceTimeAfterStart), sizeof(GReal));
        p.Add<GBool>("m_bDummy", offsetof(C, m_bDummy), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop

// A const array at namespace scope has internal linkage by default; this declaration makes it
// external. Its initialiser runs GetMetadata at startup.
extern const KIV::Metadata::Class* const g_forcedTarvexAIComponentClasses[];
const KIV::Metadata::Class* const g_forcedTarvexAIComponentClasses[] = {TarvexAIComponent::GetMetadata()};
