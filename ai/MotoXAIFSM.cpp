/*
 * Drives a motocross rider through named states: a state writes throttle, brakes, steer and body
 * weight, mostly through the driving operations of its MotoXAIComponent, and then names the state
 * that should follow. Build creates the states, gives them their links to component, physics and
 * play component, and attaches the shared transitions to those that use them. States refer to one
 * another by name and pass data on through the component: target vehicle, overtake side, followed
 * spline, respawn sample, start clock and blocked counter. A step that stores such data therefore
 * has to come before the change of state that relies on it. Within a step the order of calls also
 * matters, because a later write to the vehicle's input replaces an earlier one.
 */
#include "ai/MotoXAIFSM.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ai/AIStateSupport.h"
#include "ai/AIConfig.h"
#include "ai/MotoXAIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayElement.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/playelements/BurningStart.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/math/Ran0Random.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "physics/vehicle/VectorMath.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

// Writing goes through a BitRun while ReadState takes its values straight from the stream, so a
// state's WriteFields and ReadState must name the same fields in the same order and with the same
// types.
void MotoXAIState::WriteState(NET::BitStream& stream) {
  NET::BitRun run(stream);
  WriteFields(run);
}

namespace MotoXAIFSM {
using namespace ai_state;
namespace {

// The default-constructed id is what EvaluateTransitions returns when the rider is to remain in
// his present state.
const CObjectId kStay;
const CObjectId kIdeal("AIIdealSpline");
const CObjectId kStarting("AIStartingSpline");
const CObjectId kPaddock("AIPaddockSpline");
const CObjectId kChange("AIChangeSpline");

// Wipes the whole input record, so a caller that wants throttle, brakes or weight has to set them
// afterwards. A null vehicle is accepted.
void ClearInput(CZL_PhysicsComponent* p) {
  if (p != nullptr) p->m_sInput.Clear();
}

// ---- transitions ----

class ToOutOfTrack : public MotoXAITransition {
 public:
  ToOutOfTrack() : MotoXAITransition("OutOfTrack") {}
  // The margin differs from the -0.5 with which StateOutOfTrack decides that he is back, so
  // entering and leaving do not share one threshold.
  bool Condition() override { return m_pComponent->IsOutOfTrack(-1.0f); }
};

class ToRaceFinished : public MotoXAITransition {
 public:
  ToRaceFinished() : MotoXAITransition("RaceFinished") {}
  bool Condition() override { return Finished(m_pPhysics); }
};

class ToRecover : public MotoXAITransition {
 public:
  ToRecover() : MotoXAITransition("Recover") {}
  bool Condition() override {
    const float dt = m_pComponent->GetDt();
    // BlockedCheck_Count is a time, turned here into whole frames: 2.0 at a step of 0.03 gives
    // 66.7, floored to 66. A step of zero gives 0 frames instead of a division by zero.
    const int frames = dt > 0.0f ? int(std::floor(Params(*m_pComponent).BlockedCheck_Count / dt)) : 0;
    return m_pComponent->IsBlockedFor(frames) && m_pPhysics != nullptr && m_pPhysics->IsInWorld();
  }
};

class ToAvoid : public MotoXAITransition {
 public:
  ToAvoid() : MotoXAITransition("Avoid") {}
  bool Condition() override {
    // During the start alignment the component already steers and brakes for nearby riders, so
    // this transition stays out of it.
    if (m_pComponent->IsInStartAlignment()) return false;
    const CZL_PhysicsComponent* other = m_pComponent->FindVehicleToAvoid();
    if (other == nullptr) return false;
    // The test has a side effect: StateAvoid reads the target vehicle in its OnEnter to choose a
    // side, so it must be stored before true is returned.
    m_pComponent->SetTargetVehicle(other);
    return true;
  }
};

class ToFlying : public MotoXAITransition {
 public:
  ToFlying() : MotoXAITransition("Flying") {}
  bool Condition() override { return m_pComponent->AreAllWheelsOffGround(); }
};

// ---- states ----

class PlainState : public MotoXAIState {
 public:
  // Serves the states that need a name but no driving: its Update leaves the vehicle's input as it
  // finds it.
  explicit PlainState(const char* name) : MotoXAIState(name) {}
  void Update() override {}
};

// A transition with the state's three links.
void Add(GameFSMState& state, MotoXAITransition* transition, MotoXAIComponent& c, CZL_PhysicsComponent* physics,
         CZL_PlayComponent* play) {
  // The links must be set before the transition can be tested, since the conditions use
  // m_pComponent without a null check.
  transition->Init(&c, physics, play);
  state.AddTransition(transition);
}

// Laps per try in [MinLapsPerTry, MaxLapsPerTry).
int DrawLapsPerTry(const QualifyingBehaviourParams& q, KIV::int32& state) {
  // With bounds 2 and 5 the index is drawn from 3 values and the result is 2, 3 or 4.
  return q.MinLapsPerTry + RandomIndex(state, q.MaxLapsPerTry - q.MinLapsPerTry);
}

// Shared by the two states from which a computer rider can turn into the pits, the racing line and
// the overtake. Both objects hold their own lap number, so a new draw in one leaves the other's
// unchanged; that is why LapsPerTry asks for a state name.
class StateAIDriving : public MotoXAIState {
 public:
  explicit StateAIDriving(const char* name) : MotoXAIState(name) {}
  int GetLapsPerTry() const { return m_iLapsPerTry; }
  void Init(void* component, void* physics, void* play) override {
    // The base Init comes first because the lines below already read m_pComponent.
    MotoXAIState::Init(component, physics, play);
    // The first try's laps from the race's own generator of them (lent for the component's Init).
    if (KIV::int32* random = m_pComponent->GetLapsPerTryRandom()) {
      m_iLapsPerTry = DrawLapsPerTry(Params(*m_pComponent).QualifyingBehaviour, *random);
    } else {
      // Without a generator the lower bound is used, so the number is set in either case.
      m_iLapsPerTry = Params(*m_pComponent).QualifyingBehaviour.MinLapsPerTry;
    }
  }

 protected:
  // Looks up the weekend element again on entry, so PitLaneDue can test a plain flag in each step.
  // A derived state has to call this from its OnEnter, or the flag keeps its old value.
  void OnEnterDriving() {
    const CAbsRace* race = m_pComponent->GetRace();
    const RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
    m_bInWeekendSession = fsm != nullptr && fsm->GetElements().FindElement(CObjectId("WeekendSessionBehaviour")) != nullptr;
  }
  // In a weekend session a computer rider who has ridden his laps for this try takes the next way
  // into the pit lane; a new number of laps is drawn for the next try.
  bool PitLaneDue() {
    if (!m_bInWeekendSession || m_pPlay == nullptr) return false;
    const CZL_BaseVehicle* owner = m_pComponent->GetOwner();
    if (owner != nullptr && owner->IsLocalHuman()) return false;
    const QualifyingBehaviourParams& q = Params(*m_pComponent).QualifyingBehaviour;
    // The laps of a try count from the mark set when he last left the pits. With 3 laps per try
    // and a mark of 4 he is due once the lap is greater than 7, that is from 8 on.
    if (!(m_iLapsPerTry + m_pPlay->OnExitPitLapsDone < m_pPlay->GetLap())) return false;
    const CZL_SplineLinkTable* links = m_pComponent->GetNetwork();
    const CZL_SampledSpline* spline = m_pPlay->GetFollower().GetSpline();
    const CZL_SplineInfo* at = m_pPlay->GetFollower().GetCurrentSample();
    if (links == nullptr || spline == nullptr || at == nullptr) return false;
    // The search starts from the sample he is at now. A due rider who is not near a suitable link
    // simply gets false and asks again at the next evaluation, so he rides on until he reaches
    // one.
    const CZL_SplineLink* link = links->FindLinkToSpline(kPaddock, spline, spline->IndexOf(at), q.PitlaneSplineDelta);
    // The link must lead into the pit lane, not out of it.
    if (link == nullptr || link->SplineA != spline) return false;
    // Drawn only after a link has been found, so the failed attempts on the way there use up no
    // random numbers. A true result has thereby already replaced the lap number, and the caller
    // must act on it.
    if (KIV::int32* random = m_pComponent->GetRandom()) m_iLapsPerTry = DrawLapsPerTry(q, *random);
    return true;
  }

  bool m_bInWeekendSession = false;
  int m_iLapsPerTry = 0;
};

// The normal ride of a computer rider. Its ways out are tried in a fixed order: overtake, scrub,
// pit lane, and then the shared transitions attached in Build.
class StateFollowRacingLine : public StateAIDriving {
 public:
  StateFollowRacingLine() : StateAIDriving("FollowRacingLine") {}
  void OnEnter() override {
    OnEnterDriving();
    m_bScrubAllowed = true;
  }
  void Update() override {
    // This may put the rider on another spline, so the target sample is fetched after it and not
    // before.
    m_pComponent->TrackChangeSplines();
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->ThrottleBrakeControl(target, 1.0f);
    m_pComponent->SteerToTarget(target, 0.0f);
    m_pComponent->Autorider();
    // Allows a new scrub draw once the next jump is farther away than the minimum distance. After
    // a refusal the rider is thus not asked again for the jump he is approaching.
    if (m_pComponent->m_fNextJumpDistance > Params(*m_pComponent).TrelmoNewParams.ScrubMinDistance) {
      m_bScrubAllowed = true;
    }
  }
  CObjectId EvaluateTransitions() override {
    const CZL_PhysicsComponent* ahead = m_pComponent->VehicleAhead();
    if (ahead != nullptr && !m_pComponent->IsInStartAlignment() && m_pComponent->ShouldOvertake(*ahead)) {
      // StateOvertake takes its opponent from the component, so he is stored before the change of
      // state.
      m_pComponent->SetTargetVehicle(ahead);
      return CObjectId("Overtake");
    }
    if (m_bScrubAllowed && m_pComponent->CanScrub()) {
      // A rider without a skill record counts as certain to scrub, with a probability of 1.
      const float probability = m_pComponent->m_pDriverSkills != nullptr ? m_pComponent->m_pDriverSkills->ScrubProbability
                                                                         : 1.0f;
      // With a probability of 0.3 a draw of 0.2 starts the scrub, while 0.5 turns it down and
      // clears the permission. Without clearing it, a new draw in each step would make a scrub
      // almost certain in the end.
      if (probability > Draw(*m_pComponent)) return CObjectId("Scrub");
      m_bScrubAllowed = false;
    }
    if (PitLaneDue()) return CObjectId("InPitLane");
    return NextState();
  }
  void WriteFields(NET::BitRun& run) override { run.Bit(m_bScrubAllowed); }
  void ReadState(const NET::BitStream& stream) override { m_bScrubAllowed = stream.ReadBit(); }

 private:
  bool m_bScrubAllowed = true;
};

// Rides the starting line while keeping the rider's place across the track, so that a field
// starting side by side does not converge on one line. The place is kept as a fraction of the
// width, 0 at the left border and 1 at the right, and turned back into a distance at the current
// target sample.
class StateFollowStartSpline : public MotoXAIState {
 public:
  StateFollowStartSpline() : MotoXAIState("FollowStartSpline") {}
  void OnEnter() override {
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    const float lateral = m_pPlay != nullptr ? m_pPlay->SideDistanceFromSpline : 0.0f;
    // The middle of the track serves when there is no sample or the sample has no width, which
    // also avoids a division by zero.
    m_fRelativeSide = 0.5f;
    if (target != nullptr && target->RightDistance + target->LeftDistance > 0.0f) {
      // With 4 to the left border, 6 to the right and a lateral offset of 1, the fraction is (4 -
      // 1) / 10 = 0.3.
      m_fRelativeSide = (target->LeftDistance - lateral) / (target->RightDistance + target->LeftDistance);
    }
    m_pComponent->m_fTargetSide = lateral;
  }
  // The offset belongs to the starting line; it is cleared so that the following states do not
  // inherit it.
  void OnExit() override { m_pComponent->m_fTargetSide = 0.0f; }
  void Update() override {
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->ThrottleBrakeControl(target, 1.0f);
    if (target != nullptr) {
      // The inverse of the formula in OnEnter: 4 - 10 * 0.3 gives the offset of 1 again, and where
      // the track narrows to 2 on the left and 3 on the right it becomes 2 - 5 * 0.3 = 0.5.
      m_pComponent->SteerToTarget(target, target->LeftDistance - (target->RightDistance + target->LeftDistance) * m_fRelativeSide);
    }
    m_pComponent->Autorider();
    const float since = m_pComponent->GetClock() - m_pComponent->GetStartClock();
    // Holds the weight at -127 for the first moments after the start. It has to follow Autorider,
    // whose own choice of weight it replaces.
    if (m_pPhysics != nullptr && since < Params(*m_pComponent).FollowStartSplineParam.OverrideDriverTime) {
      m_pPhysics->m_sInput.cDriver = -127;
    }
  }
  CObjectId EvaluateTransitions() override {
    // The state ends at the end of the starting line, and also when something else has already put
    // the rider on another spline.
    if (m_pComponent->GetCurrentSplineId() == kStarting && !m_pComponent->IsEndReached()) return NextState();
    if (m_pComponent->HasChangeSplines()) {
      const CZL_CurveFollower* best = nullptr;
      float bestDistance = 0.0f;
      for (const CZL_CurveFollower* f : m_pComponent->GetChangeFollowers()) {
        const CZL_SplineInfo* s = f->GetCurrentSample();
        if (s == nullptr) continue;
        // Looks for the change line closest to the border on the rider's own side. At a fraction
        // of 0.3, lines with left distances of 2 and 5 are compared and the one at 2 wins; on a
        // tie the first one found stays.
        const float d = m_fRelativeSide < 0.5f ? s->LeftDistance : s->RightDistance;
        if (best == nullptr || d < bestDistance) {
          best = f;
          bestDistance = d;
        }
      }
      // When no follower has a current sample the spline is left as it is, and the rider still
      // goes on to FollowRacingLine.
      if (best != nullptr && best->GetSpline() != nullptr) m_pComponent->SetSpline(best->GetSpline()->Id, false);
    } else {
      m_pComponent->SetSpline(kIdeal, false);
    }
    return CObjectId("FollowRacingLine");
  }
  void WriteFields(NET::BitRun& run) override { run.Real(m_fRelativeSide); }
  void ReadState(const NET::BitStream& stream) override { m_fRelativeSide = stream.ReadFloat(); }

 private:
  float m_fRelativeSide = 0.0f;
};

// Keeps the bike rolling at a reduced pace after the finish. The one transition Build attaches is
// the one to Avoid, and StateAvoid returns here because it checks for a finished race first.
class StateRaceFinished : public MotoXAIState {
 public:
  StateRaceFinished() : MotoXAIState("RaceFinished") {}
  void Update() override {
    // The starting line ends, so a rider who finishes on it has to be moved to a line that goes
    // on.
    if (m_pComponent->GetCurrentSplineId() == kStarting && m_pComponent->IsEndReached()) {
      m_pComponent->SetSpline(kChange, true);
    }
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->SteerToTarget(target, 0.0f);
    if (m_pPhysics == nullptr) return;
    // With the wheel raised by 0.2 or more, the state gives no throttle or brake command and puts
    // the weight at -127; below that it drives with a speed factor of 0.8 and neutral weight.
    if (m_pPhysics->m_fWheelRaise < 0.2f) {
      m_pComponent->ThrottleBrakeControl(target, 0.8f);
      m_pPhysics->m_sInput.cDriver = 0;
    } else {
      m_pPhysics->m_sInput.cDriver = -127;
    }
  }
};

// Leaves the riding to the player while the component keeps up the spline, watches for the pit
// zone and applies the aids that are switched on. The player loses control here in two cases: the
// race is finished, or he rides into the pit lane.
class StateHumanControlled : public MotoXAIState {
 public:
  StateHumanControlled() : MotoXAIState("HumanControlled") {}
  void OnEnter() override {
    if (m_pPhysics != nullptr) m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  }
  void Update() override {
    // Changes to the ideal line a little before the starting line runs out, so that the follower
    // does not stop at its end.
    if (m_pComponent->GetCurrentSplineId() == kStarting && m_pComponent->GetFollower().GetDistanceToEnd() < 4.0f) {
      m_pComponent->SetSpline(kIdeal, false);
    }
    // Inside the paddock area the bike is put back on the track; elsewhere in the pit zone it is
    // only marked as being in the pit lane. EvaluateTransitions acts on that mark. A bike that is
    // just being respawned is left out.
    if (!Respawning(m_pPhysics) && m_pComponent->IsInPitZone(true, true)) {
      if (m_pComponent->IsInPaddockArea()) {
        if (m_pPhysics != nullptr) m_pPhysics->RespawnVehicleOnSpline(false, 0, nullptr, nullptr);
      } else {
        m_pComponent->SetInPitLane(true);
      }
    }
    // The player's riding aids, as his vehicle's aid list has them switched on.
    if (m_pComponent->AssistLevel("AutoRider") > 0.0f) m_pComponent->Autorider();
    if (m_pComponent->AssistLevel("AirThrottleControl") > 0.0f && m_pComponent->AreAllWheelsOffGround()) {
      m_pComponent->CloseThrottleInAir(m_pComponent->PredictLanding().time);
    }
    // Before the race the player's bike stands still.
    if (InPreRacePhase(*m_pComponent)) {
      // Placed last so that it also wipes what the aids above have written.
      ClearInput(m_pPhysics);
    }
  }
  CObjectId EvaluateTransitions() override {
    if (Finished(m_pPhysics)) {
      // RaceFinished drives the bike itself, so control passes to the computer before the change
      // of state.
      m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
      m_pComponent->ClearBlockedCounter();
      return CObjectId("RaceFinished");
    }
    // The vehicle's flag is its wrong-way flag: while it is up the player is not driven down the pits.
    const VehicleFlag* flag = m_pPlay != nullptr ? m_pPlay->GetWrongWayFlag() : nullptr;
    if ((flag == nullptr || !flag->IsRaised()) && m_pComponent->IsInPitLane()) return CObjectId("InPitLane");
    return kStay;
  }
};

// Covers the wait at the gate: revving before the start, full throttle at lights out, and a
// reaction delay before the rider moves off. OnStartSignal prepares the state for a new start, and
// m_bStarted makes sure the start is registered once.
class StateOnStartGrid : public MotoXAIState {
 public:
  StateOnStartGrid() : MotoXAIState("OnStartGrid") {}
  void OnStartSignal() override {
    m_fRevTimer = 0.0f;
    // With the idle time at 0 the first revving step already satisfies the end-of-idle test, so
    // new times are drawn at once.
    m_fAccelerateTime = m_fDecelerateTime = m_fIdleTime = 0.0f;
    m_bAccelerating = m_bDecelerating = false;
    m_bStarted = false;
    m_pComponent->m_fStartBrakeTime = 0.0f;
    m_pComponent->m_bApplyBrakesAtStart = false;
    // The launch windows need a rider record and the vehicle's burning-start rating, whose largest
    // timing error bounds them. Starts are normal (no draw is taken for them), except that a rider
    // alone against one other offline tries a burning start.
    if (m_pComponent->m_pDriverSkills == nullptr || m_pPlay == nullptr) return;
    const PlayElement* element = m_pPlay->FindPlayElement(CObjectId("BurningStart"));
    const auto* rating = element != nullptr ? dynamic_cast<const BurningStart::Params*>(element->GetParams()) : nullptr;
    if (rating == nullptr) return;
    const CAbsRace* race = m_pComponent->GetRace();
    const bool duel = m_pComponent->GetVehicleCount() == 2 && !(race != nullptr && race->IsOnlineRace());
    // With a burning share of 1, any draw up to 1 lands in the early window and the late one is
    // not reached.
    if (duel) m_pComponent->DrawStartLaunch(rating->MaxTimeError, 1.0f, 1.0f);
  }
  void Update() override {
    // The input starts empty in each step, so throttle, brakes and weight must be set again below
    // for as long as they are to last.
    ClearInput(m_pPhysics);
    if (m_pPhysics == nullptr) return;
    const AI_Parameters& p = Params(*m_pComponent);
    if (!m_bStarted && RaceStarted(*m_pComponent)) {
      m_bStarted = true;
      // The start clock is the zero point for the reaction delay and also for the weight override
      // in StateFollowStartSpline.
      m_pComponent->SetStartClock(m_pComponent->GetClock());
      const float aggression = m_pComponent->m_pDriverSkills != nullptr ? m_pComponent->m_pDriverSkills->AggressivenessOnStart
                                                                        : 1.0f;
      // More aggression shortens the longest possible delay. With limits of 0.1 and 0.5 and an
      // aggression of 0.75 it is 0.1 + 0.25 * 0.4 = 0.2, and a draw of 0.5 makes it 0.1. Because
      // the draw scales the whole sum, the result can be shorter than StartingMinDelay. A human
      // gets no delay.
      m_fReactionDelay = Human(m_pPhysics) ? 0.0f
                                           : Draw(*m_pComponent) *
                                                 (p.StartingMinDelay + (1.0f - aggression) * (p.StartingMaxDelay - p.StartingMinDelay));
    }
    Physics::Vehicle::Input& in = m_pPhysics->m_sInput;
    if (InRacePhase(*m_pComponent, RacePhaseIds::GateSelection) || InRacePhase(*m_pComponent, RacePhaseIds::BoxState)) {
      // No revving while the gate is chosen or the rider is in the box.
    } else if (LightsOut(*m_pComponent)) {
      in.cThrottle = 127;
    } else {
      // A rev cycle: accelerate, decelerate, idle; then new times.
      m_fRevTimer += m_pComponent->GetDt();
      // Neither flag set means idle. The three times are drawn together when idling ends, so the
      // idle time drawn here applies to the pause after this rev. The timer restarts with each
      // phase and therefore measures just the current one.
      if (!m_bAccelerating && !m_bDecelerating && m_fRevTimer >= m_fIdleTime) {
        m_fAccelerateTime = Uniform(*m_pComponent, p.StartAccelMinTime, p.StartAccelMaxTime);
        m_fDecelerateTime = Uniform(*m_pComponent, p.StartDecelMinTime, p.StartDecelMaxTime);
        m_fIdleTime = Uniform(*m_pComponent, p.StartIdleMinTime, p.StartIdleMaxTime);
        m_bAccelerating = true;
        m_fRevTimer = 0.0f;
      }
      if (m_bAccelerating && m_fRevTimer >= m_fAccelerateTime) {
        m_bAccelerating = false;
        m_bDecelerating = true;
        m_fRevTimer = 0.0f;
      }
      if (m_bDecelerating && m_fRevTimer >= m_fDecelerateTime) {
        m_bDecelerating = false;
        m_fRevTimer = 0.0f;
      }
      if (m_bAccelerating) in.cThrottle = 127;
    }
    // The brakes are added on top of the throttle chosen above, so a launch hold can keep the bike
    // in place under full throttle.
    if (m_pComponent->m_bApplyBrakesAtStart) {
      in.cFrontBrake = 127;
      in.cRearBrake = 127;
    }
    in.cDriver = -127;
  }
  CObjectId EvaluateTransitions() override {
    if (!m_bStarted || !RaceStarted(*m_pComponent)) return kStay;
    // The comparison is strict: even with a delay of 0 the rider stays for the step in which the
    // start was registered and leaves once the clock has moved on.
    if (!(m_pComponent->GetClock() > m_pComponent->GetStartClock() + m_fReactionDelay)) return kStay;
    // Standing at the gate must not count as being stuck, or the next state could send him
    // straight to Recover.
    m_pComponent->ClearBlockedCounter();
    return m_pComponent->GetCurrentSplineId() == kStarting ? CObjectId("FollowStartSpline") : CObjectId("FollowRacingLine");
  }
  void WriteFields(NET::BitRun& run) override {
    run.Reals({m_fReactionDelay, m_fRevTimer, m_fAccelerateTime, m_fDecelerateTime, m_fIdleTime});
    run.Bit(m_bAccelerating);
    run.Bit(m_bDecelerating);
  }
  void ReadState(const NET::BitStream& stream) override {
    m_fReactionDelay = stream.ReadFloat();
    m_fRevTimer = stream.ReadFloat();
    m_fAccelerateTime = stream.ReadFloat();
    m_fDecelerateTime = stream.ReadFloat();
    m_fIdleTime = stream.ReadFloat();
    m_bAccelerating = stream.ReadBit();
    m_bDecelerating = stream.ReadBit();
  }

 private:
  float m_fReactionDelay = 0.0f;
  float m_fRevTimer = 0.0f;
  float m_fAccelerateTime = 0.0f;
  float m_fDecelerateTime = 0.0f;
  float m_fIdleTime = 0.0f;
  bool m_bAccelerating = false;
  bool m_bDecelerating = false;
  bool m_bStarted = false;
};

// A state whose record is one frame counter.
class CountingState : public MotoXAIState {
 public:
  explicit CountingState(const char* name) : MotoXAIState(name) {}
  void WriteFields(NET::BitRun& run) override { run.UInt32(m_uiFrames); }
  void ReadState(const NET::BitStream& stream) override { m_uiFrames = stream.ReadUInt32(); }

 protected:
  // Converts with the current step length, so the value is a true time as long as the step stays
  // constant: 30 frames at 0.02 are 0.6 seconds.
  float Seconds() const { return float(m_uiFrames) * m_pComponent->GetDt(); }
  KIV::uint32 m_uiFrames = 0;
};

// A passing state: the respawn happens on entry, and the first evaluation already hands the rider
// on to the player or to the racing line.
class StateRecover : public CountingState {
 public:
  StateRecover() : CountingState("Recover") {}
  void OnEnter() override {
    m_uiFrames = 0;
    // Without this the counter would still hold the blocked time, and ToRecover could fire again
    // right after the return to the racing line.
    m_pComponent->ClearBlockedCounter();
    if (m_pPhysics != nullptr) m_pPhysics->RespawnVehicleOnSpline(false, 0, nullptr, nullptr);
  }
  void Update() override {
    ++m_uiFrames;
    if (m_pPhysics != nullptr) m_pPhysics->m_sInput.cDriver = 127;
  }
  CObjectId EvaluateTransitions() override {
    return Human(m_pPhysics) ? CObjectId("HumanControlled") : CObjectId("FollowRacingLine");
  }
};

// Carries the rider past the target vehicle stored in the component. It derives from
// StateAIDriving for the pit-lane check, so it keeps a frame counter of its own.
class StateOvertake : public StateAIDriving {
 public:
  StateOvertake() : StateAIDriving("Overtake") {}
  void OnEnter() override {
    OnEnterDriving();
    m_uiFrames = 0;
    if (const CZL_PhysicsComponent* other = m_pComponent->GetTargetVehicle()) {
      // The side must be chosen first, because the change line is picked for that side.
      m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*other));
      m_pComponent->PickOvertakeChangeSpline(m_pComponent->GetOvertakeSide());
    }
  }
  void Update() override {
    ++m_uiFrames;
    const CZL_PhysicsComponent* other = m_pComponent->GetTargetVehicle();
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    const float dt = m_pComponent->GetDt();
    // The side is reconsidered every two seconds, which follows an opponent who moves across
    // without swerving in each step. The change line picked on entry is not chosen again here.
    if (other != nullptr && dt > 0.0f && float(m_uiFrames) * dt >= 2.0f) {
      m_uiFrames = 0;
      m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*other));
    }
    if (other == nullptr || m_pPhysics == nullptr) {
      m_pComponent->SteerToTarget(target, 0.0f);
      m_pComponent->ThrottleBrakeControl(target, 1.0f);
    } else {
      Pass(*other, target);
    }
    // The riding aid holds the bike's wheelies and stoppies in a pass as on the line.
    m_pComponent->Autorider();
  }
  CObjectId EvaluateTransitions() override {
    const CZL_PhysicsComponent* other = m_pComponent->GetTargetVehicle();
    if (other == nullptr) return CObjectId("FollowRacingLine");
    const float gap = CZL_AIComponent::GapVia(m_pComponent->GetPlay(), *other);
    const AI_Parameters& p = Params(*m_pComponent);
    // The pass ends when the gap falls below -6, when it exceeds the safety distance by more than
    // 2, or when the opponent is over 10 faster and beyond the avoid distance. With a safety
    // distance of 12 the second case begins above 14.
    if (gap < -6.0f || gap > m_pComponent->SafetyDistance(*other) + 2.0f ||
        (other->m_fSpeed > Speed(m_pPhysics) + 10.0f && gap > p.AvoidDistance)) {
      return CObjectId("FollowRacingLine");
    }
    if (PitLaneDue()) return CObjectId("InPitLane");
    return NextState();
  }
  void WriteFields(NET::BitRun& run) override { run.UInt32(m_uiFrames); }
  void ReadState(const NET::BitStream& stream) override { m_uiFrames = stream.ReadUInt32(); }

 private:
  // The push past the other bike, and his speed while he is in the way.
  void Pass(const CZL_PhysicsComponent& other, const CZL_SplineInfo* target) {
    m_pComponent->OvertakeSteer(target, other, m_pComponent->GetOvertakeSide());
    const AI_Parameters& p = Params(*m_pComponent);
    const CZL_AI_CollParameters& coll = Human(&other) ? p.HumanCollisionParams : p.AICollisionParams;
    const float speed = m_pPhysics->m_fSpeed;
    const GVector3 rel = other.m_reference.m_position - m_pPhysics->m_reference.m_position;
    const float ahead = Dot(rel, m_pPhysics->m_reference.GetAxis(2));
    const float lateral = std::fabs(Dot(rel, m_pPhysics->m_reference.GetAxis(0)));
    // The opponent is in the way when he is in front by less than one second of travel and the
    // distance between the two positions sideways is under the collision width. At a speed of 15,
    // a bike 12 ahead counts and one 16 ahead does not.
    const bool corridor = speed > 4.17f && ahead > 0.0f && ahead < speed && lateral < coll.CollisionWidth;
    // Matching the opponent's speed replaces the speed plan only while the plan wants to go
    // faster. When it asks for less, for example before a curve, ThrottleBrakeControl must keep
    // control or the rider would arrive too fast.
    if (corridor && m_pComponent->GetCurrentTargetSpeed() > speed) {
      m_pComponent->FollowSpeedOf(other);
    } else {
      m_pComponent->ThrottleBrakeControl(target, 1.0f);
    }
  }

  KIV::uint32 m_uiFrames = 0;
};

class StateAvoid : public CountingState {
 public:
  StateAvoid() : CountingState("Avoid") {}
  void OnEnter() override {
    m_uiFrames = 0;
    // The side is chosen for the bike he avoids: the one kept from passing another bike may lie
    // across this one's path.
    if (const CZL_PhysicsComponent* other = m_pComponent->GetTargetVehicle()) {
      m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*other));
    }
  }
  void Update() override {
    ++m_uiFrames;
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    if (const CZL_PhysicsComponent* other = m_pComponent->GetTargetVehicle()) {
      m_pComponent->OvertakeSteer(target, *other, m_pComponent->GetOvertakeSide());
    } else {
      m_pComponent->SteerToTarget(target, 0.0f);
    }
    if (m_pPhysics == nullptr) return;
    m_pPhysics->m_sInput.cDriver = 127;
    // At a speed of 4 or less this state stops applying the brakes, so avoiding does not insist on
    // bringing the bike to a halt.
    if (m_pPhysics->m_fSpeed > 4.0f) {
      m_pPhysics->m_sInput.cFrontBrake = 127;
      m_pPhysics->m_sInput.cRearBrake = 127;
      // Full brakes on a leaned bike put the rider on the ground in front of the rider behind.
      if (m_pComponent->IsAIDriven()) m_pComponent->LimitBrakesToGrip();
    }
    const CZL_PhysicsComponent* ahead = m_pComponent->VehicleAhead();
    // A different bike ahead that can be overtaken becomes the new target, and its side is chosen
    // with it, since the old side was meant for the other bike. StateOvertake then continues with
    // this target.
    if (ahead != nullptr && ahead != m_pComponent->GetTargetVehicle() && m_pComponent->ShouldOvertake(*ahead)) {
      m_pComponent->SetTargetVehicle(ahead);
      m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*ahead));
    }
  }
  CObjectId EvaluateTransitions() override {
    const float dt = m_pComponent->GetDt();
    // Brake_Count is a time as well: 0.5 at a step of 0.02 is 25 frames, so he may leave from
    // frame 26 on.
    const float limit = dt > 0.0f ? Params(*m_pComponent).Brake_Count / dt : 0.0f;
    // Both conditions have to be met before he leaves: the minimum braking time is over and no
    // vehicle is left to avoid.
    if (float(m_uiFrames) <= limit || m_pComponent->FindVehicleToAvoid() != nullptr) return NextState();
    if (Finished(m_pPhysics)) return CObjectId("RaceFinished");
    if (m_pComponent->GetTargetVehicle() == nullptr) return CObjectId("FollowRacingLine");
    return CObjectId("Overtake");
  }
};

class StateOutOfTrack : public MotoXAIState {
 public:
  StateOutOfTrack() : MotoXAIState("OutOfTrack") {}
  void Update() override {
    if (m_pPhysics != nullptr) m_pPhysics->m_sInput.cDriver = 127;
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->SteerToTarget(target, 0.0f);
    // Rides back toward the line at a reduced speed factor of 0.7.
    m_pComponent->ThrottleBrakeControl(target, 0.7f);
  }
  CObjectId EvaluateTransitions() override {
    if (!m_pComponent->IsOutOfTrack(-0.5f)) return CObjectId("FollowRacingLine");
    return NextState();
  }
};

class StateFlying : public MotoXAIState {
 public:
  StateFlying() : MotoXAIState("Flying") {}
  void Update() override {
    // One prediction serves the throttle, the alignment and the steering limit, so all three work
    // toward the same landing.
    const MotoXAIComponent::Landing landing = m_pComponent->PredictLanding();
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->SteerToTarget(target, 0.0f);
    m_pComponent->ThrottleBrakeControl(target, 1.0f);
    // The corrections for the flight come after the normal steering and throttle commands because
    // they adjust what those have written.
    m_pComponent->CloseThrottleInAir(landing.time);
    m_pComponent->AlignToLanding(landing.normal);
    m_pComponent->LimitLandingSteer(landing.time);
  }
  CObjectId EvaluateTransitions() override {
    // One wheel touching the ground is enough to end the flight.
    if (!m_pComponent->AreAllWheelsOffGround()) return CObjectId("FollowRacingLine");
    return NextState();
  }
};

// Holds steer and weight to one side through a jump. The direction is fixed on entry; a value of 0
// means that none could be found, and the first evaluation then returns to the racing line.
class StateScrub : public MotoXAIState {
 public:
  StateScrub() : MotoXAIState("Scrub") {}
  void OnEnter() override {
    m_fTime = 0.0f;
    m_fDirection = 0.0f;
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    if (m_pPhysics == nullptr || target == nullptr) return;
    const GVector3& f = m_pPhysics->m_reference.GetAxis(2);
    const GVector3& t = target->Tangent;
    // A vector that points almost straight up or down has no usable heading on the ground plane,
    // so the direction stays 0.
    if (f.x * f.x + f.z * f.z < 1e-8f || t.x * t.x + t.z * t.z < 1e-8f) return;
    // The sign tells to which side of the bike the track runs. Facing (0, 0, 1) with a tangent of
    // (0.1, 0, 1), the product is -0.1 and the direction becomes 1. A parallel tangent gives 0 and
    // thus -1.
    const float cross = f.x * t.z - f.z * t.x;
    m_fDirection = cross < 0.0f ? 1.0f : -1.0f;
  }
  void Update() override {
    m_fTime += m_pComponent->GetDt();
    m_pComponent->SetSteerAndWeight(m_fDirection);
    // The throttle is handled here only once the bike is airborne.
    if (m_pComponent->AreAllWheelsOffGround()) {
      const MotoXAIComponent::Landing landing = m_pComponent->PredictLanding();
      m_pComponent->ThrottleBrakeControl(m_pComponent->GetTargetSample(), 1.0f);
      m_pComponent->CloseThrottleInAir(landing.time);
    }
  }
  CObjectId EvaluateTransitions() override {
    const TrelmoNewParams& t = Params(*m_pComponent).TrelmoNewParams;
    if (m_fDirection == 0.0f) return CObjectId("FollowRacingLine");
    // The minimum time keeps the scrub alive while the wheels are still on the ground before
    // take-off. With limits of 0.3 and 1.5, a bike on the ground stays in the state at 0.2 and
    // leaves at 0.4, while one still in the air leaves after 1.5.
    if (m_fTime > t.ScrubMaxTime || (m_fTime > t.ScrubMinTime && !m_pComponent->AreAllWheelsOffGround())) {
      return CObjectId("FollowRacingLine");
    }
    return kStay;
  }
  float GetDirection() const { return m_fDirection; }

 private:
  float m_fTime = 0.0f;
  float m_fDirection = 1.0f;
};

class StateWaitToRespawn : public CountingState {
 public:
  StateWaitToRespawn() : CountingState("WaitToRespawn") {}
  void OnEnter() override {
    if (CAbsRace* race = m_pComponent->GetRace()) race->Notify(240, m_pPhysics != nullptr ? m_pPhysics->Index : 0);
    m_uiFrames = 0;
  }
  void Update() override {
    ++m_uiFrames;
    // The rider stands still on purpose, so the time must not add up as being blocked.
    m_pComponent->ClearBlockedCounter();
    ClearInput(m_pPhysics);
  }
  CObjectId EvaluateTransitions() override {
    // At a step of 0.02 this holds for 12 frames (0.24) and lets go at the 13th (0.26).
    if (Seconds() < 0.25f) return kStay;
    // The sample is optional: without one the bike is not moved, and the state still ends below.
    if (const CZL_SplineInfo* sample = m_pComponent->GetRespawnSample()) {
      if (m_pPhysics != nullptr) {
        // The play component's track spline; without one, the rider's own.
        const CZL_SampledSpline* spline =
            m_pPlay != nullptr ? m_pPlay->GetFollower().GetSpline() : m_pComponent->GetCurrentSpline();
        m_pPhysics->RespawnVehicleOnSpline(m_pComponent->GetRespawnValue() != 0, 0, sample, spline);
      }
      // The request is used up here; left in place, it would be carried out again at the next
      // wait.
      m_pComponent->SetRespawnSample(nullptr, 0);
    }
    m_pComponent->SetSpline(m_pComponent->GetCurrentSplineId(), true);
    if (Human(m_pPhysics)) return CObjectId("HumanControlled");
    if (m_pComponent->GetCurrentSplineId() == kStarting) return CObjectId("FollowStartSpline");
    return CObjectId("FollowRacingLine");
  }
};

// Keeps the vehicle inactive while the rider is in the box. It names no next state itself and gets
// no transition in Build, so the change has to be ordered from outside the state.
class StateInBox : public MotoXAIState {
 public:
  StateInBox() : MotoXAIState("InBox") {}
  void OnEnter() override { m_pComponent->OnEnterBox(); }
  void OnExit() override { m_pComponent->OnLeaveBox(m_pComponent->GetRace() != nullptr && m_pComponent->GetRace()->RaceStarted); }
  void Update() override {
    if (CZL_BaseVehicle* owner = m_pComponent->GetOwner()) owner->SetActive(false);
  }
};

// Rides the pit lane for computer riders and players alike. A player's bike is put under computer
// control on entry and given back on exit, whichever way the state ends.
class StateInPitLane : public MotoXAIState {
 public:
  StateInPitLane() : MotoXAIState("InPitLane") {}
  void OnEnter() override {
    // Has to be read before the control flag changes, because afterwards the vehicle no longer
    // counts as human.
    m_bEnteredByHuman = Human(m_pPhysics);
    if (m_bEnteredByHuman) m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    m_fTime = 0.0f;
    m_pComponent->EnterPitLane(m_bEnteredByHuman);
  }
  void OnExit() override {
    if (m_bEnteredByHuman && m_pPhysics != nullptr) m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    // A computer rider's next try counts its laps from here; without the mark he would take the pit
    // lane again on every lap after his first try.
    if (!m_bEnteredByHuman && m_pPlay != nullptr) m_pPlay->MarkPitExit();
    m_fTime = 0.0f;
    m_pComponent->ExitPitLane();
  }
  void Update() override {
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->ThrottleBrakeControl(target, 1.0f);
    m_pComponent->SteerToTarget(target, 0.0f);
    m_pComponent->Autorider();
    m_fTime += m_pComponent->GetDt();
  }
  CObjectId EvaluateTransitions() override {
    // Leaving for Recover also runs OnExit, which restores a player's control flag, so Recover
    // then sends him to HumanControlled and not to the racing line.
    if (m_pComponent->IsNearBorder(-1.0f)) return CObjectId("Recover");
    if (m_bEnteredByHuman) {
      // A player goes to the box after three seconds, or regains control earlier if he is out of
      // the pit zone. A computer rider stays until the end of the spline.
      if (m_fTime > 3.0f) return CObjectId("InBox");
      if (!m_pComponent->IsInPitZone(false, true)) return CObjectId("HumanControlled");
    }
    if (m_pComponent->IsEndReached()) return m_bEnteredByHuman ? CObjectId("HumanControlled") : CObjectId("FollowRacingLine");
    return kStay;
  }
  void WriteFields(NET::BitRun& run) override { run.Real(m_fTime); }
  void ReadState(const NET::BitStream& stream) override { m_fTime = stream.ReadFloat(); }

 private:
  bool m_bEnteredByHuman = false;
  float m_fTime = 0.0f;
};

}  // namespace

// The component's physics and play links are read once here and copied into states and
// transitions, so they must be in place before this is called.
void Build(MotoXAIComponent& component) {
  GameFSM& fsm = component.GetFSM();
  CZL_PhysicsComponent* physics = component.GetPhysics();
  CZL_PlayComponent* play = component.GetPlay();
  // The order matters for the draws: Init of the racing-line and overtake states takes lap numbers
  // from the same generator, so swapping the two swaps the numbers they get.
  GameFSMState* states[] = {
      new StateFollowRacingLine(), new StateFollowStartSpline(), new StateRaceFinished(),
      new StateHumanControlled(),  new PlainState("RemoteGhost"), new StateOnStartGrid(),
      new StateRecover(),          new StateOvertake(),          new StateAvoid(),
      new StateOutOfTrack(),       new PlainState("Falled"),     new StateFlying(),
      new PlainState("Starting"),  new StateWaitToRespawn(),     new PlainState("Retiring"),
      new PlainState("Eliminated"), new StateInBox(),            new StateInPitLane(),
      new StateScrub()};
  for (GameFSMState* state : states) {
    state->Init(&component, physics, play);
    const CObjectId name = state->GetNameId();
    // States are recognised by name here and in the ids returned by EvaluateTransitions, so a
    // renamed state has to be changed in all these places.
    if (name == CObjectId("FollowRacingLine") || name == CObjectId("Overtake")) {
      Add(*state, new ToOutOfTrack(), component, physics, play);
      Add(*state, new ToRaceFinished(), component, physics, play);
      Add(*state, new ToRecover(), component, physics, play);
      Add(*state, new ToAvoid(), component, physics, play);
      Add(*state, new ToFlying(), component, physics, play);
    } else if (name == CObjectId("RaceFinished")) {
      Add(*state, new ToAvoid(), component, physics, play);
    } else if (name == CObjectId("OutOfTrack") || name == CObjectId("Flying")) {
      // These two can only be cut short by Recover from the shared set; the normal return to the
      // racing line is in their own EvaluateTransitions.
      Add(*state, new ToRecover(), component, physics, play);
    }
    fsm.AddState(state);
  }
  // Comes after the loop, so the states already exist when the component selects its first one.
  component.SetHumanControlled();
  component.SetSpline(kStarting, false);
}

int LapsPerTry(const MotoXAIComponent& component, const char* state) {
  // An unknown name and a state without a lap number both end as a null pointer after the cast,
  // and so both give -1.
  const auto* driving = dynamic_cast<const StateAIDriving*>(component.GetFSM().FindState(CObjectId(state)));
  return driving != nullptr ? driving->GetLapsPerTry() : -1;
}

}  // namespace MotoXAIFSM
