/*
 * Drives the road bike through named states: a state's Update writes the vehicle's input record,
 * mostly through the component's steering and throttle laws, and its EvaluateTransitions names the
 * next state or returns kStay. Build creates the states, binds them to one component, physics and
 * play component, and hands them to the machine. The states pass data through the component: the
 * target vehicle is set before Overtake, BlueFlag or Avoid is named, because those states steer by
 * it. Most of them accept null physics, play component or target sample and then do less. Timed
 * states count their own frames and compare the count with Frames(c, x).
 */
#include "ai/BikeAIFSM.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/AIStateSupport.h"
#include "ai/AIParameters.h"
#include "ai/BikeAIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "genericlib/math/Ran0Random.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;

namespace BikeAIFSM {
using namespace ai_state;
namespace {

// The default-built id a state returns when it names no successor.
const CObjectId kStay;


// ---- transitions ----

class ToRaceFinished : public BikeAITransition {
 public:
  // The string given to the base is the name of the state the transition leads to, so it must
  // match that state's own name.
  ToRaceFinished() : BikeAITransition("RaceFinished") {}
  bool Condition() override { return Finished(m_pPhysics); }
};

// Shared by the driving states; Build also adds it to Flying, so a bike blocked while off its
// wheels can still recover.
class ToRecover : public BikeAITransition {
 public:
  ToRecover() : BikeAITransition("Recover") {}
  bool Condition() override {
    return BlockedInWorld(*m_pComponent, m_pPhysics);
  }
};

// Shared by the driving states and, through Build, by RaceFinished, so a finished bike still
// dodges others.
class ToAvoid : public BikeAITransition {
 public:
  ToAvoid() : BikeAITransition("Avoid") {}
  bool Condition() override { return TargetVehicleToAvoid(*m_pComponent); }
};

class ToFlying : public BikeAITransition {
 public:
  ToFlying() : BikeAITransition("Flying") {}
  bool Condition() override { return m_pComponent->AreAllWheelsOffGround(); }
};

// Last in the driving states' list. The request is a flag on the component, so it stays pending
// while states without this transition run.
class ToRetire : public BikeAITransition {
 public:
  ToRetire() : BikeAITransition("Retiring") {}
  bool Condition() override { return m_pComponent->m_bRetireRequest; }
};

// ---- states ----

class CountingState : public BikeAIState {
 public:
  explicit CountingState(const char* name) : BikeAIState(name) {}
  // Restarts the count on entry; a derived state that overrides OnEnter has to reset the counter
  // itself, as Recover and WaitToRespawn do.
  void OnEnter() override { m_iCounter = 0; }

 protected:
  int m_iCounter = 0;
};

// The normal driving state, to which most others return. It also handles follow mode, where the
// bike holds a distance to another vehicle instead of racing.
class StateFollowRacingLine : public StateAIDriving {
 public:
  StateFollowRacingLine() : StateAIDriving("FollowRacingLine") {}
  void OnEnter() override {
    // Looked up again on each entry. It stays null without a play component or such an element,
    // and the blue-flag test is then skipped.
    m_pBlueFlag = m_pPlay != nullptr ? dynamic_cast<VehicleFlag*>(m_pPlay->FindPlayElement(CObjectId("BlueFlag"))) : nullptr;
  }
  void Update() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    const CZL_SplineInfo* target = c.GetTargetSample();
    // Kind 1 follows by race distance. With a follow distance of 10, a gap of 12 gives throttle at
    // 0.9, a gap of 8 matches the target's speed, and a gap below 1 brakes.
    if (c.m_bFollowMode && c.m_iFollowKind == 1 && c.m_pFollowTarget != nullptr && m_pPhysics != nullptr) {
      const CZL_PlayComponent* own = m_pPlay;
      const CZL_BaseVehicle* owner = c.m_pFollowTarget->GetOwner();
      const auto* other = owner != nullptr ? dynamic_cast<const CZL_PlayComponent*>(owner->GetPlayComponent()) : nullptr;
      // A missing play component on either side gives a gap of 0, which lands in the braking
      // branch below.
      const float gap = own != nullptr && other != nullptr ? other->RaceDistance - own->RaceDistance : 0.0f;
      if (gap < 1.0f) {
        if (m_pPhysics->m_fSpeed > 1.0f) m_pPhysics->m_sInput.cFrontBrake = 127;
      } else if (gap > std::max(c.m_fFollowDistance, 0.0001f)) {
        // With a follow distance below 1 this branch takes every gap that reaches it, so the speed
        // matching below is not used.
        c.ApplyThrottle(target, 0.9f);
      } else {
        c.FollowSpeedOf(*c.m_pFollowTarget);
      }
    } else if (c.m_bFollowMode && c.m_iFollowKind == 1) {
      // Following without a target, as the start grid sets up for the vehicle of index 1: it rides
      // at a reduced 0.8 and sets the pace.
      c.ApplyThrottle(target, 0.8f);
    } else {
      c.ApplyThrottle(target, 1.0f);
    }
    c.ApplySteer(target, 1.0f);
    // The three driving states run the aids last, after steering and throttle have written this
    // frame's input.
    c.ApplyRidingAids();
  }
  // Overtaking and yielding are tested before the shared list, so in a frame where several apply
  // they win over its entries, RaceFinished included.
  CObjectId EvaluateTransitions() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    if (m_pPlay != nullptr) {
      const CZL_PhysicsComponent* ahead = Neighbour(c, m_pPlay->m_iVehicleAhead);
      if (ahead != nullptr && !c.m_bFollowMode && c.m_bAvoidanceLock == 0 && c.ShouldOvertake(*ahead)) {
        // Set before the state change, because Overtake's OnEnter chooses its side from the target
        // vehicle.
        c.SetTargetVehicle(ahead);
        return CObjectId("Overtake");
      }
      const CZL_PhysicsComponent* behind = Neighbour(c, m_pPlay->m_iVehicleBehind);
      if (m_pBlueFlag != nullptr && m_pBlueFlag->IsRaised() && behind != nullptr && c.ShouldYieldToBlueFlag(*behind)) {
        // Here the target is the vehicle behind; BlueFlag picks its side from it and checks it for
        // when to stop yielding.
        c.SetTargetVehicle(behind);
        return CObjectId("BlueFlag");
      }
    }
    return NextState();
  }

 private:
  VehicleFlag* m_pBlueFlag = nullptr;
};

// Passes the target vehicle on a chosen side, falling back to its speed while it blocks the way.
class StateOvertake : public StateAIDriving {
 public:
  StateOvertake() : StateAIDriving("Overtake") {}
  void OnEnter() override {
    m_iCounter = 0;
    // Without a target the side chosen earlier stays in force.
    if (const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle()) {
      m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*o));
    }
  }
  void Update() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    const CZL_PhysicsComponent* o = c.GetTargetVehicle();
    const CZL_SplineInfo* target = c.GetTargetSample();
    // With no opponent the bike simply follows the line; EvaluateTransitions then leads back to
    // FollowRacingLine.
    if (o == nullptr || m_pPhysics == nullptr) {
      c.ApplyThrottle(target, 1.0f);
      c.ApplySteer(target, 1.0f);
      c.ApplyRidingAids();
      return;
    }
    // The side is held for a while and then chosen afresh, which keeps the bike from switching
    // sides every frame. If Frames gives 120, the new choice comes on the 121st frame.
    if (float(++m_iCounter) > Frames(c, 2.0f)) {
      c.SetOvertakeSide(c.ChooseOvertakeSide(*o));
      m_iCounter = 0;
    }
    c.ApplySteerOvertake(target, *o, c.GetOvertakeSide());
    const AI_Parameters& p = Params(c);
    // The corridor's half width depends on whether the opponent is human or AI, so each kind can
    // be given its own clearance.
    const float w = Human(o) ? p.HumanCollisionParams.CollisionWidth : p.AICollisionParams.CollisionWidth;
    // Matches the opponent's speed only when it is in the corridor and the bike wants to go faster
    // than it does now; otherwise there is nothing to hold back.
    if (c.IsInCorridorAhead(*o, w) && c.GetCurrentTargetSpeed() > m_pPhysics->m_fSpeed) {
      c.FollowSpeedOf(*o);
    } else if (std::fabs(m_pPhysics->m_fSpeed - o->m_fSpeed) > 20.0f) {
      m_pPhysics->m_sInput.cFrontBrake = 127;
    } else {
      c.ApplyThrottle(target, 1.0f);
    }
    c.ApplyRidingAids();
  }
  CObjectId EvaluateTransitions() override {
    const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle();
    if (o == nullptr || m_pComponent->ShouldStopOvertaking(*o)) return CObjectId("FollowRacingLine");
    return NextState();
  }

 private:
  int m_iCounter = 0;
};

// Lets the vehicle behind through: moves aside at reduced throttle until the component says the
// yielding is over or the target is gone.
class StateBlueFlag : public StateAIDriving {
 public:
  StateBlueFlag() : StateAIDriving("BlueFlag") {}
  void OnEnter() override {
    m_iCounter = 0;
    if (const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle()) {
      m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*o));
    }
  }
  void Update() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    const CZL_PhysicsComponent* o = c.GetTargetVehicle();
    // The increment comes first in the test, so frames count even without a target, and a target
    // that appears later may trigger a new choice at once.
    if (float(++m_iCounter) > Frames(c, 0.5f) && o != nullptr) {
      c.SetOvertakeSide(c.ChooseOvertakeSide(*o));
      m_iCounter = 0;
    }
    const CZL_SplineInfo* target = c.GetTargetSample();
    // A negative distance to either border means the bike is beyond it, so getting back to the
    // line takes priority over making room.
    if (c.LeftBorderDistance() < 0.0f || c.RightBorderDistance() < 0.0f) {
      c.ApplySteer(target, 1.0f);
    } else {
      c.ApplySteerBlueFlag(target);
    }
    c.ApplyThrottle(target, 0.7f);
    c.ApplyRidingAids();
  }
  CObjectId EvaluateTransitions() override {
    const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle();
    if (o == nullptr || m_pComponent->ShouldEndBlueFlag(*o)) return CObjectId("FollowRacingLine");
    return NextState();
  }

 private:
  int m_iCounter = 0;
};

// Brakes and steers around a vehicle. It is not a StateAIDriving, so the shared transition list
// does not apply and the exits below are its own.
class StateAvoid : public CountingState {
 public:
  StateAvoid() : CountingState("Avoid") {}
  void Update() override {
    ++m_iCounter;
    AvoidStep(*m_pComponent, m_pPhysics, m_pPlay);
  }
  CObjectId EvaluateTransitions() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    // Both conditions must clear: the minimum braking time has passed and no vehicle is left to
    // avoid. A finish or retire request waits until then.
    if (float(m_iCounter) <= Frames(c, Params(c).Brake_Count) || c.FindVehicleToAvoid() != nullptr) return kStay;
    if (Finished(m_pPhysics)) return CObjectId("RaceFinished");
    // Follow mode never resumes an overtake; otherwise a remaining target vehicle sends the bike
    // to Overtake, where ShouldStopOvertaking decides whether to go on.
    if (c.GetTargetVehicle() == nullptr || c.m_bFollowMode) return CObjectId("FollowRacingLine");
    return CObjectId("Overtake");
  }
};

// Puts a blocked bike back on the line. The respawn happens on entry, and the state hands over to
// FollowRacingLine at its first evaluation.
class StateRecover : public CountingState {
 public:
  StateRecover() : CountingState("Recover") {}
  void OnEnter() override {
    m_iCounter = 0;
    // Starts the blocked count afresh, so that the old count does not carry over to the respawned
    // bike.
    m_pComponent->ClearBlockedCounter();
    // Back on the racing line, three samples ahead.
    if (m_pPhysics != nullptr) m_pPhysics->RespawnVehicleOnSpline(true, 3, nullptr, nullptr);
  }
  void Update() override {
    ++m_iCounter;
    if (m_pPhysics == nullptr) return;
    m_pPhysics->m_sInput.cDriver = 127;
    m_pPhysics->m_sInput.bReverse = 1;
  }
  CObjectId EvaluateTransitions() override { return CObjectId("FollowRacingLine"); }
};

// Keeps steering and throttle going while no wheel touches the ground, without the riding aids.
// Landing leads to FollowRacingLine even if the bike took off while overtaking.
class StateFlying : public BikeAIState {
 public:
  StateFlying() : BikeAIState("Flying") {}
  void Update() override {
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->ApplySteer(target, 1.0f);
    m_pComponent->ApplyThrottle(target, 1.0f);
  }
  CObjectId EvaluateTransitions() override {
    if (!m_pComponent->AreAllWheelsOffGround()) return CObjectId("FollowRacingLine");
    return NextState();
  }
};

// Rides on after the finish at 0.8 throttle. Its only transition is the ToAvoid that Build adds,
// and Avoid returns here because it tests Finished first.
class StateRaceFinished : public BikeAIState {
 public:
  StateRaceFinished() : BikeAIState("RaceFinished") {}
  void Update() override {
    const CZL_SplineInfo* target = m_pComponent->GetTargetSample();
    m_pComponent->ApplySteer(target, 1.0f);
    if (m_pPhysics == nullptr) return;
    // With the wheel raised to 0.2 or more the throttle law is skipped and the rider input goes to
    // full negative until the wheel comes down.
    if (m_pPhysics->m_fWheelRaise < 0.2f) {
      m_pComponent->ApplyThrottle(target, 0.8f);
      m_pPhysics->m_sInput.cDriver = 0;
    } else {
      m_pPhysics->m_sInput.cDriver = -127;
    }
  }
};

class StateHumanControlled : public BikeAIState {
 public:
  StateHumanControlled() : BikeAIState("HumanControlled") {}
  void Update() override {
    const CZL_BikeAIComponent& c = *m_pComponent;
    // Before the race the player's input is wiped each frame; afterwards this state leaves it
    // alone.
    if (InPreRacePhase(c)) {
      m_pComponent->ClearControls();
    }
  }
  CObjectId EvaluateTransitions() override {
    if (Finished(m_pPhysics)) {
      // The AI rides the bike home.
      m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
      m_pComponent->ClearBlockedCounter();
      return CObjectId("RaceFinished");
    }
    if (m_pComponent->m_bRetireRequest) {
      if (CAbsRace* race = m_pComponent->GetRace()) race->Notify(200, 0);
      return CObjectId("Retiring");
    }
    return kStay;
  }

 private:
  [[maybe_unused]] KIV::uint8 m_bFlag = 0;
};

// Leaves the input record untouched, and waits for the local take-over flag before the AI starts
// driving.
class StateRemoteGhost : public BikeAIState {
 public:
  StateRemoteGhost() : BikeAIState("RemoteGhost") {}
  void Update() override {}
  CObjectId EvaluateTransitions() override {
    if (m_pComponent->m_bLocalTakeOver == 0) return kStay;
    m_pComponent->TakeOverByAI();
    m_pComponent->ClearBlockedCounter();
    return CObjectId("FollowRacingLine");
  }
};

// Holds the bike on the grid, revs it, and fixes its start delay once the race has started.
class StateOnStartGrid : public BikeAIState {
 public:
  StateOnStartGrid() : BikeAIState("OnStartGrid") {}
  void OnEnter() override { Clear(); }
  void OnStartSignal() override { Clear(); }
  void Update() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    // Wipes the previous frame's input first, so that only the values set below remain.
    c.ClearControls();
    if (m_pPhysics == nullptr) return;
    const AI_Parameters& p = Params(c);
    // A start time of 0 means not yet recorded, so the delay and the follow target are set once,
    // on the first frame after the start.
    if (c.m_fStartTime == 0.0f && RaceStarted(c)) {
      c.m_fStartTime = c.GetClock();
      if (c.m_bFollowMode) {
        const CAbsRace* race = c.GetRace();
        const CZL_BaseVehicle* first = race != nullptr ? race->GetVehicleInPosition(0) : nullptr;
        const int index = m_pPhysics->Index;
        if (first != nullptr && first == m_pPhysics->GetOwner()) {
          // The leader waits longest and follows the last vehicle, so the field passes it. With 8
          // vehicles its delay is 2.0, while the vehicle of index 3 waits 0.75 and follows index
          // 2.
          c.m_fStartDelay = 0.25f * float(c.GetVehicleCount());
          c.m_pFollowTarget = c.GetVehicle(c.GetVehicleCount() - 1);
        } else {
          c.m_fStartDelay = 0.25f * float(index);
          c.m_pFollowTarget = index == 1 ? nullptr : c.GetVehicle(index - 1);
        }
      } else {
        c.m_fStartDelay = Draw(c) * p.StartingMaxDelay;
      }
    }
    Physics::Vehicle::Input& in = m_pPhysics->m_sInput;
    if (!InRacePhase(c, RacePhaseIds::GateSelection)) {
      if (LightsOut(c)) {
        in.cThrottle = 127;
      } else {
        Rev(c, p, in);
      }
    }
    if (c.m_bFollowMode) {
      in.cFrontBrake = 127;
      in.cRearBrake = 127;
    }
    in.cDriver = -127;
    // Copied last, so that the copy holds the finished input of this frame.
    m_pPhysics->m_sInputCopy = in;
  }
  CObjectId EvaluateTransitions() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    // Leaves only when the clock is past start plus delay: a start at 30.0 with a delay of 0.75
    // holds the bike until the clock exceeds 30.75.
    if (RaceStarted(c) && c.GetClock() > c.m_fStartTime + c.m_fStartDelay) {
      c.ClearBlockedCounter();
      return CObjectId("Starting");
    }
    return kStay;
  }

 private:
  void Clear() { m_Revs.Clear(); }
  void Rev(const CZL_BikeAIComponent& c, const AI_Parameters& p, Physics::Vehicle::Input& in) {
    (void)p;
    in.cThrottle = m_Revs.Step(c, c.GetDt());
  }

  StartRevs m_Revs;
};

class StateStarting : public BikeAIState {
 public:
  StateStarting() : BikeAIState("Starting") {}
  void OnEnter() override { m_iFrames = m_iSeconds = 0; }
  void Update() override {
    ++m_iFrames;
    if (m_pPhysics == nullptr) return;
    // Full throttle unless the wheel is up and the bike is already moving. A raise of 0.15 still
    // gets full throttle at speed 2, but at speed 10 the throttle is left as it was.
    if (m_pPhysics->m_fWheelRaise < 0.1f || m_pPhysics->m_fSpeed < 3.0f) m_pPhysics->m_sInput.cThrottle = 127;
    m_pPhysics->m_sInput.cDriver = -127;
    m_pPhysics->m_sInputCopy = m_pPhysics->m_sInput;
  }
  CObjectId EvaluateTransitions() override {
    return float(m_iFrames) > Frames(*m_pComponent, 1.0f) ? CObjectId("FollowRacingLine") : kStay;
  }

 private:
  int m_iFrames = 0;
  int m_iSeconds = 0;
};

// Holds the bike with cleared controls for a short time, then carries out the respawn requested on
// the component.
class StateWaitToRespawn : public CountingState {
 public:
  StateWaitToRespawn() : CountingState("WaitToRespawn") {}
  void OnEnter() override {
    if (CAbsRace* race = m_pComponent->GetRace()) race->Notify(240, m_pPhysics != nullptr ? m_pPhysics->Index : 0);
    m_iCounter = 0;
  }
  void Update() override {
    ++m_iCounter;
    m_pComponent->ClearControls();
  }
  CObjectId EvaluateTransitions() override {
    if (!(float(m_iCounter) > Frames(*m_pComponent, 0.25f))) return kStay;
    if (const CZL_SplineInfo* sample = m_pComponent->GetRespawnSample()) {
      if (m_pPhysics != nullptr) {
        // The play component's follower is preferred for the spline; the component's own current
        // spline serves only when there is no play component.
        const CZL_SampledSpline* spline =
            m_pPlay != nullptr ? m_pPlay->GetFollower().GetSpline() : m_pComponent->GetCurrentSpline();
        m_pPhysics->RespawnVehicleOnSpline(true, m_pComponent->GetRespawnValue(), sample, spline);
      }
      // Clears the request so that it is carried out once.
      m_pComponent->SetRespawnSample(nullptr, 0);
    }
    m_pComponent->SetSpline(m_pComponent->GetCurrentSplineId(), true);
    return Human(m_pPhysics) ? CObjectId("HumanControlled") : CObjectId("FollowRacingLine");
  }
};

class StateInBox : public BikeAIState {
 public:
  StateInBox() : BikeAIState("InBox") {}
  void OnEnter() override {
    if (m_pPlay != nullptr) {
      m_pPlay->MarkPitExit();
      m_pPlay->PlaceAtStart();
    }
    if (CZL_BaseVehicle* owner = m_pComponent->GetOwner()) owner->SetActive(false);
    m_pComponent->m_bRubberBandOn = false;
  }
  void Update() override {
    // Repeated each frame, so the vehicle is switched off again if something else activates it
    // while it is in the box.
    if (CZL_BaseVehicle* owner = m_pComponent->GetOwner()) owner->SetActive(false);
  }
};

// Takes the bike to the nearer border, slows it there and passes it to Eliminated. At speed 25 or
// more it stays on the line and only slows down.
class StateRetiring : public BikeAIState {
 public:
  StateRetiring() : BikeAIState("Retiring") {}
  void Update() override {
    CZL_BikeAIComponent& c = *m_pComponent;
    if (m_pPhysics == nullptr) return;
    const CZL_SplineInfo* target = c.GetTargetSample();
    if (m_pPhysics->m_fSpeed < 25.0f && target != nullptr) {
      // Aims for the side with less room: with 8 to the left border and 4 to the right, b is
      // -RightDistance, which lies against the Side vector.
      const float b = c.LeftBorderDistance() > c.RightBorderDistance() ? -target->RightDistance : target->LeftDistance;
      const GVector3 point = target->Point + target->Side * (b - m_pPhysics->m_fSideToCMDistance);
      c.SetRetirePoint(point);
      // Must come before ComputeSteer, which gets no sample here and so has only the aim point to
      // go by.
      c.SetAimPoint(point);
      m_pPhysics->m_sInput.cSteer = c.ComputeSteer(nullptr, 0.0f);
    } else {
      c.ApplySteer(target, 1.0f);
    }
    if (NearBorder()) {
      m_pPhysics->m_sInput.cFrontBrake = 127;
    } else {
      c.LimitSpeed(10.0f, 0.8f);
    }
  }
  CObjectId EvaluateTransitions() override {
    if (const CZL_PhysicsComponent* other = m_pComponent->FindVehicleToAvoid()) {
      // Avoid steers by the target vehicle. When it ends, a driving state follows, and its
      // ToRetire brings the bike back here while the request stands.
      m_pComponent->SetTargetVehicle(other);
      return CObjectId("Avoid");
    }
    if (Speed(m_pPhysics) < 5.0f && NearBorder()) return CObjectId("Eliminated");
    return kStay;
  }

 private:
  bool NearBorder() const {
    return m_pComponent->NarrowerBorderDistance() < 2.0f;
  }
};

// The end state: brakes with the rear wheel down to speed 1, then deactivates the vehicle, after
// which Update does nothing.
class StateEliminated : public BikeAIState {
 public:
  StateEliminated() : BikeAIState("Eliminated") {}
  void Update() override {
    CZL_BaseVehicle* owner = m_pComponent->GetOwner();
    if (m_pPhysics == nullptr || (owner != nullptr && !owner->IsActive)) return;
    if (m_pPhysics->m_fSpeed > 1.0f) {
      m_pPhysics->m_sInput.cRearBrake = 127;
    } else if (owner != nullptr) {
      owner->SetActive(false);
    }
  }
};

}  // namespace

void StateAIDriving::Init(void* component, void* physics, void* playComponent) {
  // The base call comes first because the transitions below are bound to the members it sets.
  BikeAIState::Init(component, physics, playComponent);
  // Empties the list so that a second Init does not add the transitions twice.
  ClearTransitions();
  AddBoundTransition<ToRaceFinished>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToRecover>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToAvoid>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToFlying>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToRetire>(*this, m_pComponent, m_pPhysics, m_pPlay);
}

void StartRevs::Clear() {
  // With clock and idle both 0, the next Step finds the idle time over and draws a new cycle.
  clock = accelerate = decelerate = idle = 0.0f;
  accelerating = decelerating = false;
}

// One cycle is accelerate, decelerate, idle. With draws of 0.5, 0.3 and 0.2 the throttle is 127
// for about 0.5 and then 0 for about 0.5, to the nearest frame.
KIV::uint8 StartRevs::Step(const CZL_BikeAIComponent& c, float dt) {
  const AI_Parameters& p = Params(c);
  clock += dt;
  if (!accelerating && !decelerating && clock >= idle) {
    // All three durations are drawn together, in this order; changing it would hand the
    // generator's numbers to different durations.
    accelerate = Uniform(c, p.StartAccelMinTime, p.StartAccelMaxTime);
    decelerate = Uniform(c, p.StartDecelMinTime, p.StartDecelMaxTime);
    idle = Uniform(c, p.StartIdleMinTime, p.StartIdleMaxTime);
    accelerating = true;
    clock = 0.0f;
  }
  if (accelerating && clock >= accelerate) {
    accelerating = false;
    decelerating = true;
    clock = 0.0f;
  }
  if (decelerating && clock >= decelerate) {
    decelerating = false;
    // The idle time is measured from here, since neither flag is set until the clock reaches it.
    clock = 0.0f;
  }
  return accelerating ? 127 : 0;
}

void AvoidStep(CZL_BikeAIComponent& c, CZL_PhysicsComponent* physics, const CZL_PlayComponent* play) {
  const CZL_SplineInfo* target = c.GetTargetSample();
  if (const CZL_PhysicsComponent* o = c.GetTargetVehicle()) {
    c.ApplySteerOvertake(target, *o, c.GetOvertakeSide());
  } else {
    c.ApplySteer(target, 1.0f);
  }
  if (physics == nullptr) return;
  physics->m_sInput.cDriver = 127;
  // At speed 5 or below the brakes are not written, so the bike can still creep past the obstacle.
  if (physics->m_fSpeed > 5.0f) {
    physics->m_sInput.cFrontBrake = 127;
    physics->m_sInput.cRearBrake = 127;
  }
  if (play != nullptr) {
    // Runs after the steering above, so a new target takes effect from the next frame.
    const CZL_PhysicsComponent* ahead = Neighbour(c, play->m_iVehicleAhead);
    // A new opponent ahead keeps the side chosen.
    if (ahead != nullptr && ahead != c.GetTargetVehicle() && c.ShouldOvertake(*ahead)) c.SetTargetVehicle(ahead);
  }
}

// Knows only these two names; a null or other name gives null. The caller has to Init the new
// state before using it.
GameFSMState* CreateState(const char* name) {
  const std::string n = name != nullptr ? name : "";
  if (n == "Retiring") return new StateRetiring();
  if (n == "Eliminated") return new StateEliminated();
  return nullptr;
}

void Build(CZL_BikeAIComponent& component) {
  GameFSM& fsm = component.GetFSM();
  CZL_PhysicsComponent* physics = component.GetPhysics();
  CZL_PlayComponent* play = component.GetPlay();
  // Keep this order in step with kStateNames, since the state record relies on the numbering it
  // gives.
  GameFSMState* states[] = {new StateFollowRacingLine(), new StateRaceFinished(), new StateHumanControlled(),
                            new StateRemoteGhost(),      new StateOnStartGrid(),  new StateRecover(),
                            new StateOvertake(),         new StateAvoid(),        new StateBlueFlag(),
                            new StateFlying(),           new StateStarting(),     new StateWaitToRespawn(),
                            new StateInBox(),            new StateRetiring(),     new StateEliminated()};
  for (GameFSMState* state : states) {
    // Init precedes the extra transitions, since a state's Init may clear its list, as
    // StateAIDriving's does.
    state->Init(&component, physics, play);
    if (state->GetNameId() == CObjectId("RaceFinished")) AddBoundTransition<ToAvoid>(*state, &component, physics, play);
    if (state->GetNameId() == CObjectId("Flying")) AddBoundTransition<ToRecover>(*state, &component, physics, play);
    fsm.AddState(state);
  }
  // Both calls wait until the machine holds all its states.
  component.SetHumanControlled();
  component.SetSpline(CZL_AIComponent::GuidanceSplineId(), false);
}

}  // namespace BikeAIFSM
