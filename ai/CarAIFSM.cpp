/*
 * Defines the car's driving modes as state objects and builds the machine that switches between
 * them by name. A state's Update writes control bytes, mostly through CZL_CarAIComponent's
 * steering, speed and assist methods, and its EvaluateTransitions names the next state or passes
 * on NextState(). The AI's usual path is "OnStartGrid", "FollowSpline", "RaceFinished", "Park",
 * "EndPark", with "Flying" as a side step. State objects are created once and entered repeatedly,
 * so counters restart in OnEnter or OnStartSignal.
 */
#include "ai/CarAIFSM.h"

#include <algorithm>
#include <cmath>

#include "ai/AIStateSupport.h"
#include "ai/AIParameters.h"
#include "ai/CarAIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/track/Markers.h"
#include "genericlib/math/Ran0Random.h"
#include "physics/vehicle/VectorMath.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

namespace CarAIFSM {
using namespace ai_state;
namespace {

const CObjectId kStay;

// The forward coordinate, in the vehicle's frame, of point - from.
float Forward(const CZL_PhysicsComponent& p, const GVector3& point, const GVector3& from) {
  const GVector3 d = point - from;
  const GVector3& f = p.m_reference.GetAxis(2);
  return d.x * f.x + d.y * f.y + d.z * f.z;
}

// The normal AI drive. Steer and throttle are laid down first, since the assists read those bytes
// and modify them; counter-steer comes last because it adds to the final steer and cuts the final
// throttle.
class StateFollowSpline : public CarAIState {
 public:
  StateFollowSpline() : CarAIState("FollowSpline") {}
  void Update() override {
    CZL_CarAIComponent& c = *m_pComponent;
    c.SteerToTarget();
    c.ControlSpeedOnSpline(c.GetTargetSample());
    c.ApplyBrakeAssist(1.0f);
    c.ApplyCounterSteerAssist();
    const float dt = c.GetDt();
    // The parameter is in seconds and is divided by the frame time, hence the test for a positive
    // dt. A value of 3 at 0.02 s per frame needs about 155 blocked frames.
    if (dt > 0.0f && m_pPhysics != nullptr &&
        c.IsBlockedFor(int((Params(c).BlockedCheck_Count + 0.1f) / dt))) {
      m_pPhysics->RespawnVehicleOnSpline(true, 5, nullptr, nullptr);
      // Without this the old count would still stand in the next frame and respawn the car again.
      c.ClearBlockedCounter();
    }
  }
  CObjectId EvaluateTransitions() override {
    // Tested before the wheels, so a car that crosses the finish in the air goes to
    // "RaceFinished", not to "Flying".
    if (Finished(m_pPhysics)) return CObjectId("RaceFinished");
    if (m_pComponent->AreAllWheelsOffGround()) return CObjectId("Flying");
    return NextState();
  }
};

// Keeps steering along the line for RaceFinishedBrakeDelay without writing throttle or brake, then
// leaves the stopping to "Park".
class StateRaceFinished : public CarAIState {
 public:
  StateRaceFinished() : CarAIState("RaceFinished") {}
  void OnEnter() override { m_iCounter = 0; }
  void Update() override {
    ++m_iCounter;
    m_pComponent->SteerToTarget();
  }
  CObjectId EvaluateTransitions() override {
    if (float(m_iCounter) > Frames(*m_pComponent, Params(*m_pComponent).RaceFinishedBrakeDelay)) return CObjectId("Park");
    return NextState();
  }

 private:
  int m_iCounter = 0;
};

// The player's inputs are already in m_sInput; assists change them only when their level is above
// 0. Steering help runs before the brake assist, which compares the steer byte with the side of
// the next curve.
class StateHumanControlled : public CarAIState {
 public:
  StateHumanControlled() : CarAIState("HumanControlled") {}
  void OnEnter() override { m_fLastHandbrakeTime = 0.0f; }
  void Update() override {
    CZL_CarAIComponent& c = *m_pComponent;
    const float autobrake = c.AssistLevel("Autobrake");
    if (c.AssistLevel("SteeringAssistance") > 0.0f) {
      c.ApplyRoadAlignmentHelp();
      c.ApplyCounterSteerAssist();
    }
    if (autobrake > 0.0f) c.ApplyBrakeAssist(autobrake);
    if (m_pPhysics != nullptr && m_pPhysics->m_sInput.cRearBrake != 0) m_fLastHandbrakeTime = c.GetClock();
  }
  CObjectId EvaluateTransitions() override {
    if (Finished(m_pPhysics)) {
      // From here on the AI drives the player's car. The flag also makes ApplyBrakeAssist use the
      // AI's parameters, and the blocked count starts afresh for the new driver.
      m_pPhysics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
      m_pComponent->ClearBlockedCounter();
      return CObjectId("RaceFinished");
    }
    return NextState();
  }

 private:
  float m_fLastHandbrakeTime = 0.0f;
};

// Writes no controls. Once the remote run is marked finished, the AI takes the car over and drives
// it out like any finished car.
class StateRemoteGhost : public CarAIState {
 public:
  StateRemoteGhost() : CarAIState("RemoteGhost") {}
  void Update() override {}
  CObjectId EvaluateTransitions() override {
    if (m_pComponent->m_bRemoteFinished) {
      m_pComponent->TakeOverByAI();
      m_pComponent->ClearBlockedCounter();
      return CObjectId("RaceFinished");
    }
    return NextState();
  }
};

// Holds the request made by RequestRespawn for a quarter of a second, places the car, and returns
// it to the player or the AI according to its flags.
class StateWaitToRespawn : public CarAIState {
 public:
  StateWaitToRespawn() : CarAIState("WaitToRespawn") {}
  void OnEnter() override {
    if (CAbsRace* race = m_pComponent->GetRace()) race->Notify(240, m_pPhysics != nullptr ? m_pPhysics->Index : 0);
    m_iCounter = 0;
  }
  void Update() override { ++m_iCounter; }
  CObjectId EvaluateTransitions() override {
    CZL_CarAIComponent& c = *m_pComponent;
    if (!(float(m_iCounter) > Frames(c, 0.25f))) return NextState();
    if (const CZL_SplineInfo* point = c.GetRespawnSample()) {
      if (m_pPhysics != nullptr) {
        // The sample must belong to the spline passed with it. RequestRespawn takes its default
        // sample from the play component's follower, so that follower's spline comes first.
        const CZL_SampledSpline* spline = m_pPlay != nullptr ? m_pPlay->GetFollower().GetSpline() : c.GetCurrentSpline();
        m_pPhysics->RespawnVehicleOnSpline(true, c.GetRespawnValue(), point, spline);
        // Has to follow the respawn, because it reads the position the car was just moved to.
        if (m_pPlay != nullptr) m_pPlay->UpdateFollowerTo(m_pPhysics->m_reference.m_position);
      }
      // Clears the request even when there is no physics to move, so a later visit cannot reuse an
      // old point.
      c.SetRespawnSample(nullptr, 0);
    }
    // A car without physics counts as not human and goes to "FollowSpline".
    const bool human = m_pPhysics != nullptr && (m_pPhysics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
    return CObjectId(human ? "HumanControlled" : "FollowSpline");
  }

 private:
  int m_iCounter = 0;
};

// Full front brake while still steering, down to a speed of 10; "EndPark" brakes the rest.
class StatePark : public CarAIState {
 public:
  StatePark() : CarAIState("Park") {}
  void Update() override {
    if (m_pPhysics == nullptr) return;
    const CZL_SplineInfo* current = m_pPlay != nullptr ? m_pPlay->GetFollower().GetCurrentSample() : nullptr;
    // On the last 20 units of the spline the wheels are set straight instead of following the
    // target.
    if (current != nullptr && current->EndDistance < 20.0f) {
      m_pPhysics->m_sInput.cSteer = 0;
    } else {
      m_pComponent->SteerToTarget();
    }
    m_pPhysics->m_sInput.cFrontBrake = 127;
  }
  CObjectId EvaluateTransitions() override { return Speed(m_pPhysics) < 10.0f ? CObjectId("EndPark") : NextState(); }
};

// A held pose rather than a manoeuvre: the same bytes are rewritten each frame, and throttle and
// front brake are left alone. It names no transition itself; CZL_CarAIComponent::Park is the way
// in.
class StateParked : public CarAIState {
 public:
  StateParked() : CarAIState("Parked") {}
  void Update() override {
    if (m_pPhysics == nullptr) return;
    Physics::Vehicle::Input& in = m_pPhysics->m_sInput;
    in.bShiftUp = in.bShiftDown = in.bReverse = 0;
    in.cRearBrake = 127;
    in.cSteer = 127;
    in.cClutch = 127;
  }
};

// Rolls up to the first "StartingGrid" marker, stops there and gives the car to the player.
class StateApproachStart : public CarAIState {
 public:
  StateApproachStart() : CarAIState("ApproachStart") {}
  void Init(void* component, void* physics, void* playComponent) override {
    // The base call comes first, since the race lookup below already uses m_pComponent.
    CarAIState::Init(component, physics, playComponent);
    m_bHasGridPoint = false;
    const CAbsRace* race = m_pComponent->GetRace();
    const MarkerSection* grid = race != nullptr ? race->FindMarkerSection("StartingGrid") : nullptr;
    if (grid != nullptr && grid->Point.Count() > 0) {
      m_vGridPoint = grid->Point[0].Position;
      m_bHasGridPoint = true;
    }
  }
  // Without a grid position the car stops where it was asked to approach and hands back.
  void OnEnter() override {
    if (!m_bHasGridPoint && m_pPhysics != nullptr) m_vGridPoint = m_pPhysics->m_reference.m_position;
  }
  void Update() override {
    m_pComponent->SteerToTarget();
    if (m_pPhysics == nullptr) return;
    // Where the car will be in half a second at its present velocity; measuring from there makes
    // it slow down in time.
    const GVector3 ahead = m_pPhysics->m_reference.m_position + m_pPhysics->m_reference.m_linearVelocity * 0.5f;
    // The limit shrinks with the remaining distance. With the point 10 ahead and a speed of 4, the
    // predicted gap is 8 and the limit 32; at 3 ahead the gap is 1 and the limit 4. A point behind
    // the prediction gives 0, which brakes.
    m_pComponent->LimitSpeed(std::max(0.0f, 4.0f * Forward(*m_pPhysics, m_vGridPoint, ahead)), 1.0f);
  }
  CObjectId EvaluateTransitions() override {
    // The distance is signed, so having rolled past the point also satisfies it; the car must in
    // addition be almost still, below about 0.139.
    if (m_pPhysics != nullptr && Forward(*m_pPhysics, m_vGridPoint, m_pPhysics->m_reference.m_position) < 3.0f &&
        m_pPhysics->m_fSpeed < 0.5f * 0.2777778f) {
      return CObjectId("HumanControlled");
    }
    return NextState();
  }
  const GVector3& GetGridPoint() const { return m_vGridPoint; }

 private:
  GVector3 m_vGridPoint;
  bool m_bHasGridPoint = false;
};

// Brakes until the speed is down to 1, then stops writing inputs.
class StateEndPark : public CarAIState {
 public:
  StateEndPark() : CarAIState("EndPark") {}
  void Update() override {
    if (m_pPhysics != nullptr && m_pPhysics->m_fSpeed > 1.0f) m_pPhysics->m_sInput.cFrontBrake = 127;
  }
};

// Recovers from a slide with exaggerated steering: rear brake for the first 0.75 s, full throttle
// after that.
class StateCounterSteer : public CarAIState {
 public:
  StateCounterSteer() : CarAIState("CounterSteer") {}
  void OnEnter() override { m_iCounter = 0; }
  void Update() override {
    ++m_iCounter;
    m_pComponent->SteerToTarget();
    if (m_pPhysics == nullptr) return;
    Physics::Vehicle::Input& in = m_pPhysics->m_sInput;
    // Doubles what SteerToTarget has just written, so it must come after it. 50 becomes 100, while
    // -70 stops at -127; computing in int avoids overflow of the byte.
    in.cSteer = KIV::int8(std::clamp(2 * int(in.cSteer), -127, 127));
    if (float(m_iCounter) < Frames(*m_pComponent, 0.75f)) {
      in.cRearBrake = 127;
    } else {
      in.cThrottle = 127;
    }
  }
  CObjectId EvaluateTransitions() override {
    if (m_pPhysics == nullptr) return NextState();
    const GVector3& v = m_pPhysics->m_velocityDirection;
    const GVector3& h = m_pPhysics->m_reference.GetAxis(2);
    // Cross product of travel direction and heading. For unit vectors its length is the sine of
    // the angle between them, so the limit of 0.01 on the square means a sine of 0.1, nearly 6
    // degrees.
    const GVector3 x{v.y * h.z - v.z * h.y, v.z * h.x - v.x * h.z, v.x * h.y - v.y * h.x};
    if (m_pPhysics->m_fSpeed < 15.0f || x.x * x.x + x.y * x.y + x.z * x.z <= 0.01f) return CObjectId("FollowSpline");
    return NextState();
  }

 private:
  int m_iCounter = 0;
};

// Steers but gives no throttle or brake; one wheel back on the ground is enough to return to
// "FollowSpline".
class StateFlying : public CarAIState {
 public:
  StateFlying() : CarAIState("Flying") {}
  void Update() override { m_pComponent->SteerToTarget(); }
  CObjectId EvaluateTransitions() override {
    return m_pComponent->AreAllWheelsOffGround() ? NextState() : CObjectId("FollowSpline");
  }
};

// Holds the car on both brakes while the throttle plays with the engine, until the race has
// started and the clock has passed the car's own m_fStartDelay.
class StateOnStartGrid : public CarAIState {
 public:
  StateOnStartGrid() : CarAIState("OnStartGrid") {}
  void OnStartSignal() override {
    // With idle time and both phase flags at 0, the next call of Rev draws a new cycle straight
    // away.
    m_fTimer = m_fAccelerate = m_fRelease = m_fIdle = 0.0f;
    m_fAccelerating = m_fReleasing = 0.0f;
  }
  void Update() override {
    CZL_CarAIComponent& c = *m_pComponent;
    // Rev writes the throttle only while accelerating, so the release and idle phases rely on this
    // clearing to get 0.
    c.ClearControls();
    if (m_pPhysics == nullptr) return;
    Physics::Vehicle::Input& in = m_pPhysics->m_sInput;
    if (LastLight()) {
      in.cThrottle = 127;
    } else {
      Rev(c, in);
    }
    in.cFrontBrake = 127;
    in.cRearBrake = 127;
    in.cDriver = -127;
    // Taken after the last write, so the copy holds the complete input of this frame.
    m_pPhysics->m_sInputCopy = in;
  }
  CObjectId EvaluateTransitions() override {
    CZL_CarAIComponent& c = *m_pComponent;
    const CAbsRace* race = c.GetRace();
    if (race != nullptr && race->GetOldRaceState() == ERaceState_RaceStarted && c.GetClock() > c.m_fStartDelay) {
      c.ClearBlockedCounter();
      return CObjectId("FollowSpline");
    }
    return NextState();
  }

 private:
  // The lights exist, count more than one phase and show their last one.
  bool LastLight() const {
    const CAbsRace* race = m_pComponent->GetRace();
    const auto* lights = race != nullptr ? dynamic_cast<const SemaphoreRaceState*>(race->GetSemaphoreState()) : nullptr;
    return lights != nullptr && lights->GetPhaseCount() > 1 && lights->GetCurrentPhase() == lights->GetPhaseCount() - 1;
  }
  float Draw(const CZL_CarAIComponent& c, float lo, float hi) const {
    // Without a random source the middle of the range is used: 0.2 to 0.6 gives 0.4.
    const float r = c.GetRandom() != nullptr ? Ran0Random::NextFloatBelowOne(*c.GetRandom()) : 0.5f;
    return lo + r * (hi - lo);
  }
  // Cycles through accelerate, release and idle, with new lengths drawn at the start of each
  // cycle. The timer restarts at 0 on each change, so time beyond a phase's end is dropped, not
  // carried over.
  void Rev(const CZL_CarAIComponent& c, Physics::Vehicle::Input& in) {
    m_fTimer += c.GetDt();
    if (m_fAccelerating != 0.0f) {
      in.cThrottle = 127;
      if (m_fTimer >= m_fAccelerate) {
        m_fTimer = 0.0f;
        m_fAccelerating = 0.0f;
        m_fReleasing = 1.0f;
      }
    } else if (m_fReleasing != 0.0f) {
      if (m_fTimer >= m_fRelease) {
        m_fTimer = 0.0f;
        m_fReleasing = 0.0f;
      }
    } else if (m_fTimer >= m_fIdle) {
      const AI_Parameters& p = Params(c);
      m_fTimer = 0.0f;
      m_fAccelerate = Draw(c, p.StartAccelMinTime, p.StartAccelMaxTime);
      m_fRelease = Draw(c, p.StartDecelMinTime, p.StartDecelMaxTime);
      m_fIdle = Draw(c, p.StartIdleMinTime, p.StartIdleMaxTime);
      m_fAccelerating = 1.0f;
      in.cThrottle = 127;  // the new cycle accelerates in the frame it is drawn
    }
  }

  float m_fTimer = 0.0f, m_fAccelerate = 0.0f, m_fRelease = 0.0f, m_fIdle = 0.0f;
  // Phase flags kept as 0 or 1; at most one of them is set.
  float m_fAccelerating = 0.0f, m_fReleasing = 0.0f;
};

}  // namespace

// Safe to repeat in effect, as the machine is cleared first. Each state gets its component,
// physics and play pointers through Init before it is added, and components that are absent at
// this moment are passed on as null.
void Build(CZL_CarAIComponent& component) {
  GameFSM& fsm = component.GetFSM();
  fsm.Clear();
  CZL_PhysicsComponent* physics = component.GetPhysics();
  CZL_PlayComponent* play = component.GetPlay();
  // Created in this order, listed in the order of kStateNames.
  GameFSMState* follow = new StateFollowSpline();
  GameFSMState* finished = new StateRaceFinished();
  GameFSMState* human = new StateHumanControlled();
  GameFSMState* ghost = new StateRemoteGhost();
  GameFSMState* respawn = new StateWaitToRespawn();
  GameFSMState* park = new StatePark();
  GameFSMState* parked = new StateParked();
  GameFSMState* approach = new StateApproachStart();
  GameFSMState* endPark = new StateEndPark();
  GameFSMState* counter = new StateCounterSteer();
  GameFSMState* flying = new StateFlying();
  GameFSMState* grid = new StateOnStartGrid();
  for (GameFSMState* state : {follow, finished, human, ghost, respawn, park, approach, endPark, parked, counter, flying, grid}) {
    state->Init(&component, physics, play);
    fsm.AddState(state);
  }
  // Has to come last: it forces "HumanControlled" by name, which must be in the machine by then.
  component.SetHumanControlled();
}

}  // namespace CarAIFSM
