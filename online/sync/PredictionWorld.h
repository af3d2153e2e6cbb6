#pragma once
// PredictionWorld: a private physics simulation in which each locally owned rider has a copy of its
// bike. To send where a rider will be over the next half second, the copy takes the real bike's
// full state and inputs and is stepped ahead, a state recorded every PredictionBuffer::Spacing()
// steps, until four are filled. The stepping is bounded by time, not steps: a budget per frame
// shared by every rider and one per call, so a fill may span several frames.
//
// Main thread only.
#include <functional>
#include <vector>

#include "kiv/core/Types.h"
#include "physics/splines/CurveFollower.h"

class CZL_PhysicsComponent;
class CZL_SampledSpline;
class PhysicsSimulation;
namespace CollisionLib {
class Terrain;
}
namespace Physics {
class Vehicle;
}

// The states of one prediction fill.
struct PredictionBuffer {
  static constexpr int kCapacity = 4;
  static constexpr float kHorizon = 0.5f;  // s

  int m_Count = 0;
  int m_StepsLeft = 0;
  KIV::uint32 m_StepFrame = 0;
  KIV::uint32 m_StartFrame = 0;
  int m_Spacing = 10;

  // Steps between states: the horizon over three intervals at the fixed step.
  void SetTimeStep(float step);
  bool IsFull() const { return m_Count >= kCapacity; }
  bool IsEmpty() const { return m_Count == 0; }
  void Restart(KIV::uint32 frame) {
    m_Count = 0;
    m_StepsLeft = 0;
    m_StepFrame = frame;
    m_StartFrame = frame;
  }
  void Clear() {
    m_Count = 0;
    m_StartFrame = 0;
  }
};

// Records the copy as the buffer's next state (index m_Count, frame m_StepFrame).
class IPredictionFiller {
 public:
  virtual ~IPredictionFiller() = default;
  virtual void Fill(const PredictionBuffer& buffer, const Physics::Vehicle& copy) = 0;
};

class PredictionWorld {
 public:
  static constexpr KIV::int64 kBudgetMicroseconds = 9000;
  static constexpr int kBodies = 40;
  // Fewer steps than this left for the last state: a call past its own budget finishes the fill.
  static constexpr int kFinishingSteps = 5;
  static constexpr int kSplineLookAhead = 6;

  using Clock = std::function<KIV::int64()>;

  PredictionWorld();
  ~PredictionWorld();
  PredictionWorld(const PredictionWorld&) = delete;
  PredictionWorld& operator=(const PredictionWorld&) = delete;

  // Once per race: a simulation of kBodies bodies at the race's step on its terrain (the world
  // factory's second world switched off meanwhile); the settings' "UseFullEvolvePredictedWorld" and
  // "UseInputPrediction". False when no simulation could be made.
  bool Create(CollisionLib::Terrain* terrain, float timeStep, bool fullEvolve, bool inputPrediction);
  void Destroy();
  bool IsCreated() const { return m_pSimulation != nullptr; }
  // The spline the copies follow for the steering prediction (may be null).
  void SetSpline(const CZL_SampledSpline* spline) { m_pSpline = spline; }
  // A copy of the real bike (its physics description, the wet condition, the terrain); its index,
  // or -1 when none could be made.
  int AddVehicle(CZL_PhysicsComponent* real, bool wet);
  // Every copy takes its real bike's state again (the race proper starts).
  void ResyncAll();
  void SetFrameBudget(KIV::int64 microseconds) { m_FrameBudget = microseconds; }
  KIV::int64 GetFrameBudget() const { return m_FrameBudget; }
  // The clock the budgets are measured with (microseconds); the default is the performance counter.
  void SetClock(Clock clock) { m_Clock = std::move(clock); }

  // Carries the copy's fill on at frame f within the call's budget (see the class comment).
  void Predict(KIV::int64 callBudget, KIV::uint32 frame, PredictionBuffer& buffer, int index, IPredictionFiller& filler);

  int GetVehicleCount() const { return static_cast<int>(m_Items.size()); }
  Physics::Vehicle* GetCopy(int index) const;
  float GetTimeStep() const { return m_fTimeStep; }

  // The steering (-127..127) towards the point, seen from the heading, for a bike whose two steering
  // constants are given; 0 when either is 0.
  static int SteeringTowards(float headingX, float headingZ, float dirX, float dirZ, float maxSteer, float linearity);

 private:
  struct Item {
    CZL_PhysicsComponent* m_pReal = nullptr;
    CZL_PhysicsComponent* m_pCopy = nullptr;  // owned
    CZL_CurveFollower m_Follower;
  };
  bool Resync(Item& item);
  void PredictSteering(Item& item, const PredictionBuffer& buffer);

  PhysicsSimulation* m_pSimulation = nullptr;  // owned
  CollisionLib::Terrain* m_pTerrain = nullptr;
  const CZL_SampledSpline* m_pSpline = nullptr;
  std::vector<Item*> m_Items;  // owned
  KIV::int64 m_FrameBudget = kBudgetMicroseconds;
  float m_fTimeStep = 1.0f / 60.0f;
  bool m_bFullEvolve = false;
  bool m_bInputPrediction = false;
  Clock m_Clock;
};
