/*
 * Builds the rider's state machine and holds its states. Each state's Update turns the component's
 * targets into bike controls, and its EvaluateTransitions names the next state or returns the
 * empty id to stay. Most riding states test their own conditions first and then fall back on
 * StateAIDriving, which adds pit entry and the shared exits. A full pit visit runs EnterPit,
 * EnterBox, InBox, ExitBox and ExitPit. The states pass target vehicle, lateral side and pit flags
 * to one another through the component, so a state that changes them has to leave them fit for the
 * next.
 */
#include "ai/TarvexAIFSM.h"

#include <algorithm>
#include <cmath>

#include "ai/AIStateSupport.h"
#include "ai/AIParameters.h"
#include "ai/BikeAIFSM.h"
#include "ai/TarvexAIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace TarvexAIFSM {
using namespace ai_state;
namespace {

// The default id, returned by EvaluateTransitions to mean no change of state.
const CObjectId kStay;

// Null when there is no play component, no such element or one of another type. The states keep
// the pointer and test it before use.
VehicleFlag* FlagOf(const CZL_PlayComponent* play, const char* name) {
  return play != nullptr ? dynamic_cast<VehicleFlag*>(play->FindPlayElement(CObjectId(name))) : nullptr;
}
const CZL_SplineInfo* Current(const TarvexAIComponent& c) { return c.GetFollower().GetCurrentSample(); }
// The state before this one, or the racing line.
CObjectId Previous(const GameFSMState& s) {
  // A state with no predecessor has the empty id here, which would read as staying put; the racing
  // line takes its place.
  return s.GetPreviousStateId() != CObjectId() ? s.GetPreviousStateId() : CObjectId("FollowRacingLine");
}
void ToAI(CZL_PhysicsComponent* p) {
  if (p != nullptr) p->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
}
void Drive(TarvexAIComponent& c, float throttle) {
  c.ApplySteer(c.GetTargetSample(), 1.0f);
  c.ApplyThrottle(c.GetTargetSample(), throttle);
  c.ApplyRidingAids();
}
// Re-placed on the paddock road in the pit lane, else on the play component's spline.
void Replace(TarvexAIComponent& c, CZL_PhysicsComponent* p, CZL_PlayComponent* play, const CZL_SplineInfo* at, int kind) {
  if (p == nullptr) return;
  // One flag picks both the spline and the respawn mode, so the bike is not placed by pit rules on
  // the racing spline or the other way round.
  const bool pit = c.IsInPitLane();
  const CZL_SampledSpline* spline =
      pit ? c.FindSpline(TarvexAIComponent::PaddockSplineId()) : (play != nullptr ? play->GetFollower().GetSpline() : nullptr);
  p->RespawnVehicleOnSpline(pit, kind, at, spline);
  // The follower moves to the spline the bike was placed on; otherwise the rider would go on
  // steering for the old one.
  if (spline != nullptr) c.SetSpline(spline->Id, true);
}
// Releases gears, reverse and steering so that only the full rear brake acts on them. Called every
// frame by the states that park a bike, since the inputs are written anew each time.
void HoldStopped(CZL_PhysicsComponent* p) {
  if (p == nullptr) return;
  Physics::Vehicle::Input& in = p->m_sInput;
  in.bShiftUp = in.bShiftDown = in.bReverse = 0;
  in.cSteer = 0;
  in.cRearBrake = 127;
  in.bRespawn = 127;
}

// ---- transitions ----

class ToRaceFinished : public TarvexAITransition {
 public:
  ToRaceFinished() : TarvexAITransition("RaceFinished") {}
  bool Condition() override {
    // A wrecked rider does not go on to the finished state, which would have him ride on; a
    // vehicle without a damage component passes.
    const DamageComponent* d = DamageOf(m_pComponent);
    return Finished(m_pPhysics) && (d == nullptr || !d->IsWrecked());
  }
};
class ToRecover : public TarvexAITransition {
 public:
  ToRecover() : TarvexAITransition("Recover") {}
  bool Condition() override {
    // In follow mode a blocked bike is left where it is.
    return BlockedInWorld(*m_pComponent, m_pPhysics) && !m_pComponent->m_bFollowMode;
  }
};
class ToAvoid : public TarvexAITransition {
 public:
  ToAvoid() : TarvexAITransition("Avoid") {}
  bool Condition() override { return TargetVehicleToAvoid(*m_pComponent); }
};
class ToWrecked : public TarvexAITransition {
 public:
  ToWrecked() : TarvexAITransition("Wrecked") {}
  bool Condition() override {
    // Entered on a technical problem, not on the wrecked mark that ToRaceFinished tests.
    const DamageComponent* d = DamageOf(m_pComponent);
    return d != nullptr && d->GetHasTechnicalProblems();
  }
};

// ---- states ----

// A state that counts frames, its count carried in the state record (held below 2^30 when read).
class RecordedCounterState : public TarvexAIState {
 public:
  explicit RecordedCounterState(const char* name) : TarvexAIState(name) {}
  void WriteState(NET::BitStream& stream) override { stream.WriteUInt32(KIV::uint32(m_iCounter)); }
  void ReadState(const NET::BitStream& stream) override {
    const KIV::uint32 v = stream.ReadUInt32();
    // The bound also covers values that would turn negative as an int, and it leaves room for
    // further increments without overflow. A failed read keeps the old count.
    if (!stream.HasFailed()) m_iCounter = int(std::min<KIV::uint32>(v, 1u << 30));
  }

 protected:
  int m_iCounter = 0;
};

// The normal riding state. It rides the guidance line and leaves it for a rider to pass or to let
// by, before the exits shared by all driving states are considered.
class StateFollowRacingLine : public StateAIDriving {
 public:
  StateFollowRacingLine() : StateAIDriving("FollowRacingLine") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    m_pBlueFlag = FlagOf(m_pPlay, "BlueFlag");
    m_pComponent->m_bAvoidanceLock = 1;
    m_pComponent->SetAimPoint(m_pComponent->GetTargetPoint());
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    c.ApplySteer(c.GetTargetSample(), 1.0f);
    // Collision avoidance waits until the field has spread out after the start: with a start time
    // of 10 and a delay of 3 it begins once the clock passes 13.
    if (!c.m_bFollowMode && c.GetClock() - c.m_fStartTime > c.m_fStartAvoidanceTimeAfterStart) c.RunCollisionAvoidance(c.GetDt());
    c.ApplyThrottle(c.GetTargetSample(), 1.0f);
    c.ApplyRidingAids();
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    if (m_pPlay != nullptr) {
      const CZL_PhysicsComponent* ahead = Neighbour(c, m_pPlay->m_iVehicleAhead);
      if (ahead != nullptr && !c.m_bFollowMode && c.m_bAvoidanceLock == 0 && c.ShouldOvertake(*ahead)) {
        c.SetTargetVehicle(ahead);
        return CObjectId("Overtake");
      }
      // The debug switch can raise the flag but not lower a real one here. Even then the rider
      // yields only if there is someone behind to yield to.
      const bool raised = (m_pBlueFlag != nullptr && m_pBlueFlag->IsRaised()) || (c.m_UseDebugBlueFlag && c.m_DebugBlueFlagOn);
      const CZL_PhysicsComponent* behind = Neighbour(c, m_pPlay->m_iVehicleBehind);
      if (raised && behind != nullptr && c.ShouldYieldToBlueFlag(*behind)) {
        // The target must be set before the change, because BlueFlag reads it on entry to choose
        // its side.
        c.SetTargetVehicle(behind);
        return CObjectId("BlueFlag");
      }
    }
    return StateAIDriving::EvaluateTransitions();
  }

 private:
  VehicleFlag* m_pBlueFlag = nullptr;
};

// Moves aside for a lapping rider, at reduced throttle, until the component says the yielding is
// over.
class StateBlueFlag : public StateAIDriving {
 public:
  StateBlueFlag() : StateAIDriving("BlueFlag") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle();
    m_bSide = o != nullptr && m_pComponent->ChooseBlueFlagSide(*o);
    m_iCounter = 0;
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    // The side chosen on entry holds for half a second. The counter is not reset after that, so
    // the side is then chosen afresh every frame.
    if (float(++m_iCounter) > Frames(c, 0.5f) && c.GetTargetVehicle() != nullptr) m_bSide = c.ChooseBlueFlagSide(*c.GetTargetVehicle());
    c.MoveToBlueFlagSide(m_bSide);
    Drive(c, 0.85f);
  }
  // Without this the next state would keep riding off the line on the blue-flag side.
  void OnExit() override { m_pComponent->m_fTargetSide = m_pComponent->m_fBaseTargetSide = 0.0f; }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    const CZL_PhysicsComponent* o = c.GetTargetVehicle();
    if (o == nullptr || c.ShouldEndBlueFlag(*o)) return CObjectId("FollowRacingLine");
    // When the debug switch is in use and off, it ends the state even if the real flag is still
    // raised.
    if (c.m_UseDebugBlueFlag && !c.m_DebugBlueFlagOn) return CObjectId("FollowRacingLine");
    return StateAIDriving::EvaluateTransitions();
  }

 private:
  int m_iCounter = 0;
  bool m_bSide = false;
};

// Rides past the target vehicle on a chosen side. It ends when the target is gone or the component
// decides to stop.
class StateOvertake : public StateAIDriving {
 public:
  StateOvertake() : StateAIDriving("Overtake") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    m_iCounter = 0;
    if (const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle()) m_pComponent->SetOvertakeSide(m_pComponent->ChooseOvertakeSide(*o));
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    const CZL_PhysicsComponent* o = c.GetTargetVehicle();
    // With no target there is nothing to steer around, so the rider drives normally for this frame
    // and the transition check below sends him back to the racing line.
    if (o == nullptr) {
      Drive(c, 1.0f);
      return;
    }
    // The side is reconsidered every two seconds rather than every frame, which keeps the rider
    // from switching back and forth beside the target.
    if (float(++m_iCounter) > Frames(c, 2.0f)) {
      c.SetOvertakeSide(c.ChooseOvertakeSide(*o));
      m_iCounter = 0;
    }
    c.ApplySteerOvertake(c.GetTargetSample(), *o, c.GetOvertakeSide());
    c.ApplyThrottle(c.GetTargetSample(), 1.0f);
    c.ApplyRidingAids();
  }
  CObjectId EvaluateTransitions() override {
    const CZL_PhysicsComponent* o = m_pComponent->GetTargetVehicle();
    if (o == nullptr || m_pComponent->ShouldStopOvertaking(*o)) return CObjectId("FollowRacingLine");
    return StateAIDriving::EvaluateTransitions();
  }

 private:
  int m_iCounter = 0;
};

// Brakes or steers clear of an obstacle with the step shared with the bike machine. It has none of
// the driving states' shared exits, so a pit entry cannot interrupt it.
class StateAvoid : public TarvexAIState {
 public:
  StateAvoid() : TarvexAIState("Avoid") {}
  void OnEnter() override { m_iCounter = 0; }
  void Update() override {
    ++m_iCounter;
    BikeAIFSM::AvoidStep(*m_pComponent, m_pPhysics, m_pPlay);
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    // Two conditions hold the rider here: the minimum time from the parameters, and a vehicle that
    // still has to be avoided.
    if (float(m_iCounter) <= Frames(c, Params(c).Brake_Count) || c.FindVehicleToAvoid() != nullptr) return kStay;
    if (Finished(m_pPhysics)) return CObjectId("RaceFinished");
    // A target vehicle still set means the pass was interrupted, so it is resumed. Otherwise the
    // rider goes back to the warm-up lap or to the racing line.
    if (c.GetTargetVehicle() != nullptr && !c.m_bFollowMode) return CObjectId("Overtake");
    return CObjectId(c.IsWarmUp() ? "WarmUpLap" : "FollowRacingLine");
  }

 private:
  int m_iCounter = 0;
};

// Puts a blocked bike back on its spline and then returns to the state it came from.
class StateRecover : public TarvexAIState {
 public:
  StateRecover() : TarvexAIState("Recover") {}
  void OnEnter() override {
    m_iCounter = 0;
    // Counting starts over from the new position, so time spent stuck at the old one is not held
    // against the rider.
    m_pComponent->ClearBlockedCounter();
    Replace(*m_pComponent, m_pPhysics, m_pPlay, nullptr, 3);
  }
  void Update() override {
    ++m_iCounter;
    if (m_pPhysics == nullptr) return;
    m_pPhysics->m_sInput.cDriver = 127;
    m_pPhysics->m_sInput.bReverse = 1;
  }
  // There is no waiting condition: the replacement happened on entry, so the first evaluation
  // already leaves.
  CObjectId EvaluateTransitions() override { return Previous(*this); }

 private:
  int m_iCounter = 0;
};

// Holds the rider without controls for a quarter of a second and then carries out the respawn that
// RequestRespawn stored.
class StateWaitToRespawn : public RecordedCounterState {
 public:
  StateWaitToRespawn() : RecordedCounterState("WaitToRespawn") {}
  void OnEnter() override {
    if (CAbsRace* race = m_pComponent->GetRace()) race->Notify(240, m_pPhysics != nullptr ? m_pPhysics->Index : 0);
    m_iCounter = 0;
    m_pComponent->m_bRespawning = true;
  }
  // Cleared on exit rather than in the transition, so a state forced from outside ends the
  // respawning mark as well.
  void OnExit() override { m_pComponent->m_bRespawning = false; }
  void Update() override {
    ++m_iCounter;
    m_pComponent->ClearControls();
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    // Until the delay is over nothing is moved; the stored sample must stay set for that long.
    if (!(float(m_iCounter) > Frames(c, 0.25f))) return kStay;
    Replace(c, m_pPhysics, m_pPlay, c.GetRespawnSample(), c.GetRespawnValue());
    // Emptied after use, so the next request starts without this one's place.
    c.SetRespawnSample(nullptr, 0);
    return Previous(*this);
  }
};

// The human rides. The state adds assists, watches for the pit lane and hands over to the AI at
// the finish.
class StateHumanControlled : public TarvexAIState {
 public:
  StateHumanControlled() : TarvexAIState("HumanControlled") {}
  void OnEnter() override {
    if (m_pPhysics != nullptr) m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    m_pComponent->m_fTargetSide = m_pComponent->m_fBaseTargetSide = 0.0f;
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    // A fallen rider is neither put back nor sent down the pit lane until he is up again.
    if (!RiderFallen(m_pPhysics) && c.IsInPitZone(true, true)) {
      // A rider in the second half of the pit road is put back on the track. In the first half he
      // is marked as in the pit lane, which the transition check below turns into EnterPit.
      if (c.IsInPaddockArea()) {
        if (m_pPhysics != nullptr) m_pPhysics->RespawnVehicleOnSpline(false, 0, nullptr, nullptr);
      } else {
        c.SetInPitLane(true);
      }
    }
    const float autobrake = c.AssistLevel("Autobrake");
    if (autobrake > 0.0f) c.ApplyBrakeHelp(autobrake);
    if (c.AssistLevel("SteeringAssistance") > 0.0f) c.ApplyRoadAlignmentHelp();
    // The returned steering value is not used, so the human's own steering stands.
    c.ComputeSteer(c.GetTargetSample(), 0.0f);
    c.ApplyRidingAids();
    // Comes last so that it also wipes what the assists above have written: on the grid and during
    // the preview the bike must not react.
    if (InRacePhase(c, RacePhaseIds::OnStartGrid) || InRacePhase(c, RacePhaseIds::TrackPreview)) c.ClearControls();
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    if (Finished(m_pPhysics)) {
      // RaceFinished does not switch the control flags itself, so the AI has to be given control
      // before the change.
      ToAI(m_pPhysics);
      c.ClearBlockedCounter();
      return CObjectId("RaceFinished");
    }
    const VehicleFlag* wrongWay = m_pPlay != nullptr ? m_pPlay->GetWrongWayFlag() : nullptr;
    // Riding the wrong way blocks the pit entry. The exit mark does so too, because a rider just
    // leaving is still in the pit lane and would be sent straight back in.
    if (!(wrongWay != nullptr && wrongWay->IsRaised()) && c.IsInPitLane() && !c.m_bPitExit) return CObjectId("EnterPit");
    if (c.m_bRetireRequest) {
      if (CAbsRace* race = c.GetRace()) race->Notify(200, 0);
      return CObjectId("Retiring");
    }
    // The remaining exits are those bound in Build, for this state the one to Wrecked.
    return NextState();
  }
};

// Another machine's rider. Only the riding aids run here until this machine is told to take him
// over.
class StateRemoteGhost : public TarvexAIState {
 public:
  StateRemoteGhost() : TarvexAIState("RemoteGhost") {}
  void Update() override { m_pComponent->ApplyRidingAids(); }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    if (c.IsInBox()) {
      // Repeated each frame while he is in the box, so the vehicle is kept inactive there.
      if (CZL_BaseVehicle* owner = c.GetOwner()) owner->SetActive(false);
    }
    if (c.m_bLocalTakeOver == 0) return kStay;
    c.TakeOverByAI();
    c.ClearBlockedCounter();
    m_bFlag = 0;
    return CObjectId("FollowRacingLine");
  }

 private:
  KIV::uint8 m_bFlag = 0;
};

// Waits on the grid, plays with the throttle and lets the rider go when the race has started.
class StateOnStartGrid : public TarvexAIState {
 public:
  StateOnStartGrid() : TarvexAIState("OnStartGrid") {}
  // Entering and a new start signal both begin the rev pattern from nothing, so a restart does not
  // continue the old one.
  void OnEnter() override { OnStartSignal(); }
  void OnStartSignal() override {
    m_Revs.Clear();
    m_fStartDelay = 0.0f;
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    c.ClearControls();
    if (m_pPhysics == nullptr) return;
    const CAbsRace* race = c.GetRace();
    // No start delay is drawn: the rider goes with the race's start.
    if (c.m_fStartTime == 0.0f && race != nullptr && race->GetOldRaceState() == ERaceState_RaceStarted) c.m_fStartTime = c.GetClock();
    Physics::Vehicle::Input& in = m_pPhysics->m_sInput;
    if (!InRacePhase(c, RacePhaseIds::GateSelection) && !InRacePhase(c, RacePhaseIds::BoxState)) {
      // Full throttle once the lights are out, the rev pattern before that. During gate selection
      // and in the box the throttle stays cleared.
      in.cThrottle = LightsOut(c) ? 127 : m_Revs.Step(c, c.GetDt());
    }
    in.cDriver = -127;
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    const CAbsRace* race = c.GetRace();
    // Update stores the current clock as the start time, so the strict comparison holds the rider
    // until the clock has moved on.
    if (race != nullptr && race->GetOldRaceState() == ERaceState_RaceStarted && c.GetClock() > c.m_fStartTime) {
      c.ClearBlockedCounter();
      // The rider keeps his grid line.
      if (m_pPlay != nullptr) c.m_fTargetSide = -m_pPlay->SideDistanceFromSpline;
      return CObjectId("FollowRacingLine");
    }
    return kStay;
  }
  void WriteState(NET::BitStream& stream) override {
    // Two marks share one float: accelerating adds 1 and decelerating adds 2, so both together
    // travel as 3. ReadState takes them apart by the same bits.
    const float flags = float((m_Revs.accelerating ? 1 : 0) | (m_Revs.decelerating ? 2 : 0));
    for (float v : {m_fStartDelay, m_Revs.clock, m_Revs.accelerate, m_Revs.decelerate, m_Revs.idle, flags}) {
      AIWriteFloat(stream, v);
    }
  }
  void ReadState(const NET::BitStream& stream) override {
    float v[6];
    // All six values are read and checked before any is stored. A record that fails a test
    // therefore leaves the whole state as it was rather than half changed.
    for (float& x : v) x = stream.ReadFloat();
    if (stream.HasFailed()) return;
    for (float x : v) {
      if (!std::isfinite(x)) return;
    }
    // The flags travel as a float of 0 to 3: anything else is no record of ours.
    if (!(v[5] >= 0.0f && v[5] <= 3.0f)) return;
    m_fStartDelay = v[0];
    m_Revs.clock = v[1];
    m_Revs.accelerate = v[2];
    m_Revs.decelerate = v[3];
    m_Revs.idle = v[4];
    const int flags = int(v[5]);
    m_Revs.accelerating = (flags & 1) != 0;
    m_Revs.decelerating = (flags & 2) != 0;
  }

 private:
  float m_fStartDelay = 0.0f;
  BikeAIFSM::StartRevs m_Revs;
};

// Waits in the box. Computer riders leave after a drawn time, which runs both with the frames and
// with skipped time; others stay until something outside calls LeaveBox.
class StateInBox : public TarvexAIState {
 public:
  StateInBox() : TarvexAIState("InBox") {}
  void OnEnter() override {
    TarvexAIComponent& c = *m_pComponent;
    const QualifyingBehaviourParams& q = Params(c).QualifyingBehaviour;
    // With a minimum of 10, a maximum of 30 and a draw of 0.25 the wait is 15.
    m_fWait = q.MinWaitInPit + c.Uniform() * (q.MaxWaitInPit - q.MinWaitInPit);
    m_fWaited = 0.0f;
    c.SetInBoxFlag(true);
    if (m_pPlay != nullptr) m_pPlay->MarkPitExit();
    if (CZL_BaseVehicle* owner = c.GetOwner()) owner->SetActive(false);
    m_Handler.Subscribe("Race/Session/TimeSkipped", CAbsRace::RaceEventParams::GetMetadata());
    // Bound for the stay in the box only. The component's own handler ignores skipped time while
    // the box flag is set, so the two do not both count it.
    m_Handler.Bind(this, &StateInBox::OnTimeSkipped);
  }
  void OnExit() override {
    m_pComponent->SetInBoxFlag(false);
    // Unbinding stops the event from reaching a state that is no longer active, which could
    // otherwise send a rider out of the box while he is on the track.
    m_Handler.Bind(nullptr, &StateInBox::OnTimeSkipped);
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    // Waiting does not count until the race has started, so nobody leaves early.
    if (c.GetRace() == nullptr || !c.GetRace()->RaceStarted) return;
    if (CZL_BaseVehicle* owner = c.GetOwner()) owner->SetActive(false);
    m_fWaited += c.GetDt();
    // In running time the rider drives out through the pit lane. In the handler below, where time
    // was skipped, he is put straight back on the track.
    if ((c.StatusFlags() & 0x20) != 0 && m_fWaited >= m_fWait) c.LeaveBox(1);
  }
  // The way out is LeaveBox, which forces the next state, so nothing needs to be evaluated here.
  CObjectId EvaluateTransitions() override { return kStay; }
  void OnTimeSkipped(CAbsRace::RaceEventParams& params) {
    m_fWaited += params.fTime;
    if ((m_pComponent->StatusFlags() & 0x20) != 0 && m_fWaited >= m_fWait) m_pComponent->LeaveBox(2);
  }
  // The time already waited is recorded, but not the drawn wait, which is chosen anew on entry.
  void WriteState(NET::BitStream& stream) override { AIWriteFloat(stream, m_fWaited); }
  void ReadState(const NET::BitStream& stream) override {
    const float v = stream.ReadFloat();
    if (!stream.HasFailed() && std::isfinite(v)) m_fWaited = v;
  }
  float GetWait() const { return m_fWait; }

 private:
  float m_fWait = 0.0f;
  float m_fWaited = 0.0f;
  RegistryMethodHandler<StateInBox, CAbsRace::RaceEventParams> m_Handler;
};

// Rides the pit road and looks for the point where the line to the box branches off. Without a box
// to go to it is only a ride through the pit lane.
class StateEnterPit : public StateAIDriving {
 public:
  StateEnterPit() : StateAIDriving("EnterPit") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    TarvexAIComponent& c = *m_pComponent;
    c.m_fTargetSide = c.m_fBaseTargetSide = 0.0f;
    m_fClock = 0.0f;
    // Read after the base OnEnter, which works out whether this is a race weekend. Outside one
    // there is no box stop.
    m_bBox = m_bRaceWeekend;
    m_BoxId = CObjectId();
    if (m_bBox) {
      // The box line is kept by its id: the spline object under it may be reloaded on the way.
      const CZL_SampledSpline* box = (c.StatusFlags() & 0x01) == 0 ? c.ChooseBoxEntry(true)
                                                                    : c.FindSpline(CObjectId("AIPlayerPitIn"));
      if (box != nullptr) m_BoxId = box->Id;
      // When the chosen box spline does not exist, the stop becomes a ride-through.
      m_bBox = box != nullptr;
    }
    c.SetInPitLane(true);
    // Done after the box choice; from here the rider follows the pit road until a link to the box
    // line is found.
    c.SetSpline(TarvexAIComponent::PaddockSplineId(), false);
  }
  void Update() override {
    Drive(*m_pComponent, 1.0f);
    m_fClock += m_pComponent->GetDt();
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    const bool online = c.GetRace() != nullptr && c.GetRace()->IsOnlineRace();
    // The ride-through goes on to ExitPit at the first evaluation, which then rides the rest of
    // the pit road.
    if (!m_bBox) return CObjectId("ExitPit");
    if (online && c.IsLocalHumanParticipant()) {
      // A local human online is not driven to a box line: he is put in the box after three seconds
      // on the pit road.
      if (m_fClock > 3.0f) c.OnEnterBox();
      return StateAIDriving::EvaluateTransitions();
    }
    const CZL_SampledSpline* guidance = c.FindSpline(CZL_AIComponent::GuidanceSplineId());
    const CZL_SplineLinkTable* links = c.GetNetwork();
    if (guidance != nullptr && links != nullptr && m_pPhysics != nullptr) {
      const CZL_SplineInfo* nearest = guidance->FindNearestSample(m_pPhysics->m_reference.m_position);
      // Looks four samples ahead so that the link is taken before the bike has passed it. No
      // nearest sample gives -1, which skips the search.
      const int index = nearest != nullptr ? guidance->IndexOf(nearest) + 4 : -1;
      // The guidance line is closed, so the index wraps: with 1000 samples, 998 + 4 becomes 2. The
      // lower bound of 1 avoids a division by zero on an empty spline.
      if (index >= 0 && links->FindLinkToSpline(m_BoxId, guidance, index % std::max(guidance->SampleCount, 1), 0) != nullptr) {
        c.SetSpline(m_BoxId, false);
        return CObjectId("EnterBox");
      }
    }
    // On the paddock road the box's own line branches off it.
    if (links != nullptr && m_pPhysics != nullptr) {
      if (const CZL_SampledSpline* road = c.FindSpline(TarvexAIComponent::PaddockSplineId())) {
        const CZL_SplineInfo* nearest = road->FindNearestSample(m_pPhysics->m_reference.m_position);
        // The same look-ahead on the pit road, but without wrapping, since this road has a
        // beginning and an end.
        if (nearest != nullptr && links->FindLinkToSpline(m_BoxId, road, road->IndexOf(nearest) + 4, 0) != nullptr) {
          c.SetSpline(m_BoxId, false);
          return CObjectId("EnterBox");
        }
      }
    }
    return StateAIDriving::EvaluateTransitions();
  }

 private:
  float m_fClock = 0.0f;
  CObjectId m_BoxId;  // set while m_bBox
  bool m_bBox = false;
};

// Brings the bike down the box line and parks it near the end.
class StateEnterBox : public StateAIDriving {
 public:
  StateEnterBox() : StateAIDriving("EnterBox") {}
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    const CZL_SplineInfo* s = Current(c);
    // Without a sample the distance counts as huge, so the rider rolls on at half throttle instead
    // of parking at once.
    const float a = s != nullptr ? s->EndDistance : 1e9f;
    if (a < 10.0f) {
      if (EventRegistry* events = EventRegistry::GetInstance()) {
        EventRegistry::EventNode* node = nullptr;
        events->AssignNode(node, "Race/Vehicle/PitParkingFinished");
        c.RaiseVehicleEvent(node);
      }
      c.OnEnterBox();
      // OnEnterBox has already forced InBox and made the vehicle inactive, so no further controls
      // may be written in this frame.
      return;
    }
    // The last stretch, from 12 down to 10 before the end, is taken at a crawl; at 11 the speed is
    // limited, at 13 half throttle still applies.
    if (a < 12.0f) {
      c.LimitSpeed(1.0f, 0.5f);
    } else {
      c.ApplyThrottle(c.GetTargetSample(), 0.5f);
    }
    c.ApplySteer(c.GetTargetSample(), 1.0f);
    c.ApplyRidingAids();
  }
};

// Drives from the box along its exit line to the pit road.
class StateExitBox : public StateAIDriving {
 public:
  StateExitBox() : StateAIDriving("ExitBox") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    TarvexAIComponent& c = *m_pComponent;
    c.m_fTargetSide = c.m_fBaseTargetSide = 0.0f;
    // InBox made the vehicle inactive on every frame, so it has to be switched on again before it
    // can drive.
    if (CZL_BaseVehicle* owner = c.GetOwner()) owner->SetActive(true);
    c.SetInPitLane(true);
  }
  void Update() override { Drive(*m_pComponent, 1.0f); }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    const CZL_SplineInfo* s = Current(c);
    // Joins the pit road 8 before the exit line ends, while there is still line ahead to steer by.
    if (s != nullptr && s->EndDistance < 8.0f) {
      c.SetInBoxFlag(false);
      c.SetSpline(TarvexAIComponent::PaddockSplineId(), false);
      return CObjectId("ExitPit");
    }
    return StateAIDriving::EvaluateTransitions();
  }
};

// Rides the rest of the pit road and hands the rider back to the track, or to the human.
class StateExitPit : public StateAIDriving {
 public:
  StateExitPit() : StateAIDriving("ExitPit") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    // Keeps HumanControlled from reading the pit-lane mark as a new entry. Both ways out of this
    // state clear it.
    m_pComponent->m_bPitExit = true;
  }
  void Update() override { Drive(*m_pComponent, 1.0f); }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    if (c.IsLocalHumanParticipant() && !c.m_bHoldPosition) {
      // The human gets the bike back as soon as he is out of the limited zone, even if he is still
      // on the pit road. Width is not tested, so running wide does not end it early.
      if (c.IsInPitZone(false, true)) return StateAIDriving::EvaluateTransitions();
      c.HandBackToHuman();
      c.SetInPitLane(false);
      c.m_bPitExit = false;
      c.SetSpline(CZL_AIComponent::GuidanceSplineId(), false);
      return CObjectId("HumanControlled");
    }
    // The target search finds the racing line where the paddock road's look-ahead runs out.
    if (!c.IsEndReached()) return StateAIDriving::EvaluateTransitions();
    // The pit marks are cleared and the racing line set before the change, so the next state
    // starts with ordinary track conditions.
    c.SetInPitLane(false);
    c.m_bPitExit = false;
    c.SetSpline(CZL_AIComponent::GuidanceSplineId(), false);
    return CObjectId("FollowRacingLine");
  }
};

// Sends the riders round in staggered order, each after his own start offset.
class StateWarmUpLap : public StateAIDriving {
 public:
  StateWarmUpLap() : StateAIDriving("WarmUpLap") {}
  void OnEnter() override {
    StateAIDriving::OnEnter();
    TarvexAIComponent& c = *m_pComponent;
    c.SetSpline(CZL_AIComponent::GuidanceSplineId(), false);
    // The entry time becomes the start time, so the offset and the avoidance delay below both
    // count from here.
    c.m_fStartTime = c.GetClock();
    if (m_pPlay != nullptr) c.m_fTargetSide = -m_pPlay->SideDistanceFromSpline;
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    const float since = c.GetClock() - c.m_fStartTime;
    // With an offset of 4 nothing is driven until more than 4 seconds have passed. With an
    // avoidance delay of 3, collision avoidance follows after 7.
    if (!(since > c.GetWarmUpStartOffset())) return;
    c.ApplySteer(c.GetTargetSample(), 1.0f);
    if (!c.m_bFollowMode && since > c.GetWarmUpStartOffset() + c.m_fStartAvoidanceTimeAfterStart) c.RunCollisionAvoidance(c.GetDt());
    c.ApplyThrottle(c.GetTargetSample(), 1.0f);
    c.ApplyRidingAids();
  }
  CObjectId EvaluateTransitions() override {
    TarvexAIComponent& c = *m_pComponent;
    // Standing on the grid would count as being blocked, so the count is kept at zero until three
    // seconds after the rider's own start.
    if (c.GetClock() - c.m_fStartTime < c.GetWarmUpStartOffset() + 3.0f) c.ClearBlockedCounter();
    return StateAIDriving::EvaluateTransitions();
  }
};

// Takes a bike with a technical problem to the edge of the track and stops it there.
class StateWrecked : public StateAIDriving {
 public:
  StateWrecked() : StateAIDriving("Wrecked") {}
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    if (m_pPhysics == nullptr) return;
    const CZL_SplineInfo* target = c.GetTargetSample();
    // Above this speed the bike stays on its line and only slows down; turning off for the border
    // starts once it is below 25.
    if (m_pPhysics->m_fSpeed < 25.0f && target != nullptr) {
      // Makes for the border with less room. Side points left, so the right border is the negative
      // one.
      const float b = c.LeftBorderDistance() > c.RightBorderDistance() ? -target->RightDistance : target->LeftDistance;
      const KIV::GVector3 point{target->Point.x + target->Side.x * (b - m_pPhysics->m_fSideToCMDistance), target->Point.y,
                                target->Point.z + target->Side.z * (b - m_pPhysics->m_fSideToCMDistance)};
      c.SetRetirePoint(point);
      c.SetAimPoint(point);
      m_pPhysics->m_sInput.cSteer = c.ComputeSteer(nullptr, 0.0f);
    } else {
      c.ApplySteer(target, 1.0f);
    }
    // Within half a metre of a border the bike is braked to a stop; further in it keeps rolling at
    // a limited speed so that it can reach the edge.
    if (c.NarrowerBorderDistance() < 0.5f) {
      // Standing still here is intended, so the blocked count is cleared; the shared exit to
      // Recover would otherwise put the bike back on the track.
      c.ClearBlockedCounter();
      HoldStopped(m_pPhysics);
      // The bike must be nearly stopped before the next state takes over, and a rider who has
      // finished stays here.
      if (!Finished(m_pPhysics) && m_pPhysics->m_fSpeed < Params(c).MinSpeedBlocked) c.GoToPostWrecked();
    } else {
      c.LimitSpeed(10.0f, 0.8f);
    }
  }
};

// Holds the stopped bike for a while and then takes a computer rider out of view, or reports the
// technical problem for anyone else.
class StatePostWrecked : public RecordedCounterState {
 public:
  StatePostWrecked() : RecordedCounterState("PostWrecked") {}
  void OnEnter() override {
    m_pComponent->m_fTargetSide = m_pComponent->m_fBaseTargetSide = 0.0f;
    m_iCounter = 0;
  }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    HoldStopped(m_pPhysics);
    const bool ai = (c.StatusFlags() & 0x20) != 0;
    const ExtraBehavioursParams& e = Params(c).ExtraBehaviours;
    // Humans and computer riders have separate waiting times. The count stops once the wait is
    // over, and from then on the branch below runs on every frame.
    if (!(float(m_iCounter) > Frames(c, ai ? e.VehicleBrokenWaitTime : e.HumanVehicleBrokenWaitTime))) {
      ++m_iCounter;
      return;
    }
    if (ai) {
      if (CZL_BaseVehicle* owner = c.GetOwner()) owner->SetActive(false);
    } else {
      c.RaiseVehicleEvent(c.GetTechnicalProblemEvent());
    }
  }
  // A final state: the rider leaves it only when another one is forced.
  CObjectId EvaluateTransitions() override { return kStay; }
};

class StateRaceFinished : public TarvexAIState {
 public:
  StateRaceFinished() : TarvexAIState("RaceFinished") {}
  void OnEnter() override { m_pComponent->SetSpeedMultiplier(0.8f); }
  // Sets the plain factor of 1, not the one that was in use before the finish.
  void OnExit() override { m_pComponent->SetSpeedMultiplier(1.0f); }
  void Update() override {
    TarvexAIComponent& c = *m_pComponent;
    c.ApplySteer(c.GetTargetSample(), 1.0f);
    c.RunCollisionAvoidance(c.GetDt());
    c.ApplyThrottle(c.GetTargetSample(), 1.0f);
    c.ApplyRidingAids();
  }
};

}  // namespace

// Binds the exits shared by all driving states. The old list is cleared first, so a second Init
// does not leave two copies of each.
void StateAIDriving::Init(void* component, void* physics, void* playComponent) {
  TarvexAIState::Init(component, physics, playComponent);
  ClearTransitions();
  AddBoundTransition<ToRaceFinished>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToRecover>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToAvoid>(*this, m_pComponent, m_pPhysics, m_pPlay);
  AddBoundTransition<ToWrecked>(*this, m_pComponent, m_pPhysics, m_pPlay);
}

// Derived states that override this have to call it, since the weekend mark, the ride-through flag
// and AI control all come from here.
void StateAIDriving::OnEnter() {
  const CAbsRace* race = m_pComponent->GetRace();
  const RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
  m_bRaceWeekend = fsm != nullptr && fsm->GetElements().FindElement(CObjectId("WeekendSessionBehaviour")) != nullptr;
  m_pRideThroughFlag = FlagOf(m_pPlay, "RideThroughFlag");
  ToAI(m_pPhysics);
}

// Adds pit entry ahead of the bound exits. Derived states call it last, after their own
// conditions.
CObjectId StateAIDriving::EvaluateTransitions() {
  TarvexAIComponent& c = *m_pComponent;
  const CZL_SampledSpline* spline = c.GetFollower().GetSpline();
  const CZL_SplineLinkTable* links = c.GetNetwork();
  // Half of the main line's length separates the start of the lap from its end: with 5000, a pit
  // link counts only when less than 2500 remain to the finish line.
  const CZL_SampledSpline* main = m_pPlay != nullptr ? m_pPlay->GetMainSpline() : spline;
  if (spline != nullptr && links != nullptr && m_pPlay != nullptr && main != nullptr &&
      links->FindLinkToSpline(TarvexAIComponent::PaddockSplineId(), spline, c.FollowerIndex(), 0) != nullptr &&
      m_pPlay->DistanceFromFinishLine < 0.5f * main->Length) {
    const int maxLaps = Params(c).QualifyingBehaviour.MaxLapsPerTry;
    // With 3 laps per try and 5 laps at the last exit, the rider comes in once his highest lap is
    // above 8. A local human is not called in this way, but a raised ride-through flag applies to
    // him too.
    const bool weekend = m_bRaceWeekend && m_pPlay->GetHighestLap() > maxLaps + m_pPlay->OnExitPitLapsDone &&
                         !c.IsLocalHumanParticipant();
    if (weekend || (m_pRideThroughFlag != nullptr && m_pRideThroughFlag->IsRaised())) return CObjectId("EnterPit");
  }
  return NextState();
}

// Creates the states, initialises them and registers them, and picks the starting state at the
// end. The names given in the constructors are the ids that transitions return.
void Build(TarvexAIComponent& component) {
  GameFSM& fsm = component.GetFSM();
  CZL_PhysicsComponent* physics = component.GetPhysics();
  CZL_PlayComponent* play = component.GetPlay();
  // Init takes a void pointer, which has to hold the type the state casts back to. The shared
  // states expect the bike class, so the conversion is made here, while the real type is still
  // known.
  auto* bike = static_cast<CZL_BikeAIComponent*>(&component);
  GameFSMState* states[] = {new StateFollowRacingLine(), new StateRaceFinished(), new StateHumanControlled(),
                            new StateRemoteGhost(),      new StateOnStartGrid(),  new StateRecover(),
                            new StateOvertake(),         new StateAvoid(),        new StateBlueFlag(),
                            new StateWaitToRespawn(),    new StateInBox(),        BikeAIFSM::CreateState("Retiring"),
                            BikeAIFSM::CreateState("Eliminated"), new StateEnterPit(), new StateEnterBox(),
                            new StateExitBox(),          new StateExitPit(),      new StateWarmUpLap(),
                            new StateWrecked(),          new StatePostWrecked()};
  for (GameFSMState* state : states) {
    const CObjectId name = state->GetNameId();
    // The shared bike states keep the bike component.
    state->Init(name == CObjectId("Retiring") || name == CObjectId("Eliminated") ? static_cast<void*>(bike)
                                                                               : static_cast<void*>(&component),
                physics, play);
    // This state and RaceFinished are not driving states, so they lack the shared exits and get
    // the one they need here.
    if (name == CObjectId("HumanControlled")) AddBoundTransition<ToWrecked>(*state, &component, physics, play);
    if (name == CObjectId("RaceFinished")) AddBoundTransition<ToAvoid>(*state, &component, physics, play);
    fsm.AddState(state);
  }
  // Must follow the loop, because the state it selects has to be registered first.
  component.SetHumanControlled();
  component.SetSpline(CZL_AIComponent::GuidanceSplineId(), false);
}

}  // namespace TarvexAIFSM
