#pragma once
// CZL_BikeAIComponent ("BikeAIComponent", made by its class name): the AI component of a road bike.
// On the base's racing-line target it adds the steering law (heading, velocity and lean PIDs), the
// throttle and brake laws that hold the frame's target speed, the riding aids that also help human
// riders (wheelie and stoppie control with ABS switching, rider weight, tuck-in), the leg-out before
// corners, the opponent tests of the overtaking and blue-flag states, its collision avoidance (DRCA)
// and the bike state machine BikeAIFSM.
//
// Every law writes the vehicle's input record and tolerates missing parts (no ABS element, no target
// sample, no play component). Main thread only.
#include "ai/AIComponent.h"

class DRCA;
namespace Physics {
class VehicleElement;
}

// The play component of a race vehicle, or null.
const CZL_PlayComponent* PlayComponentOf(const CZL_PhysicsComponent& vehicle);
// Side . (position - Point) of the vehicle's current spline sample (its play component's); 0 without.
float SplineOffsetOf(const CZL_PhysicsComponent& vehicle);

class CZL_BikeAIComponent : public CZL_AIComponent {
 public:
  static constexpr float k70Kmh = 19.444445f;

  CZL_BikeAIComponent();
  ~CZL_BikeAIComponent() override;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;
  void Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count, const CZL_SplineLinkTable* network,
            const KIV::GVector3& startPosition) override;
  void SetHumanControlled() override;
  void StartAIDriving() override;
  void TakeControl(float duration) override;
  void SetRemoteGhost() override;
  void Update(KIV::int32* random, float dt) override;
  // The steering demand (-127..127) towards the target; the side argument is not read.
  KIV::int8 ComputeSteer(const CZL_SplineInfo* target, float side) override;
  void Reset() override;
  void RequestRespawn(const CZL_SplineInfo* sample, int value) override;
  void BuildStateMachine() override;
  void UpdateRiderHints(KIV::int32* random) override;
  virtual void SetSafeMode(bool on) { m_bSafeMode = on; }
  virtual bool IsSafeMode() const { return m_bSafeMode; }
  virtual void SetNoTargetErrorsMode(bool on) { m_bNoTargetErrorsMode = on; }
  virtual bool IsNoTargetErrorsMode() const { return m_bNoTargetErrorsMode; }
  // Throttle towards speed v (with the rubber band), then the brake help.
  virtual void DriveToSpeed(float v);

  // ---- the laws the states run ----
  void ApplySteer(const CZL_SplineInfo* target, float factor);
  void ApplySteerOvertake(const CZL_SplineInfo* target, const CZL_PhysicsComponent& opponent, int side);
  void ApplySteerBlueFlag(const CZL_SplineInfo* target);
  void ApplyThrottle(const CZL_SplineInfo* target, float factor);
  void ApplyBrakeHelp(float x);
  void ApplyRidingAids();
  void LimitSpeed(float v, float k);
  void ClearControls();
  bool ShouldOvertake(const CZL_PhysicsComponent& opponent) const;
  bool ShouldStopOvertaking(const CZL_PhysicsComponent& opponent) const;
  int ChooseOvertakeSide(const CZL_PhysicsComponent& opponent) const;
  bool ShouldYieldToBlueFlag(const CZL_PhysicsComponent& opponent) const;
  bool ShouldEndBlueFlag(const CZL_PhysicsComponent& opponent) const;
  bool IsInCorridorAhead(const CZL_PhysicsComponent& opponent, float halfWidth) const;
  void RunCollisionAvoidance(float dt);

  // The lean of the circle through the vehicle, tangent to u, that reaches the aim point (0 for a
  // straight aim or a radius within 5 m).
  float ComputeArcLean(const KIV::GVector3& u) const;
  // The wheelie and stoppie control on throttle t, brake k and rider input w; true when it acted.
  bool WheelieStoppieControl(float& t, float& k, float& w);
  // Whether the race-data flags and the distance put the rider just past the finish line.
  bool IsNearFinishLine() const;

  // ---- vehicle reads ----
  // The bike's current lean (radians) from its input handler; 0 without one.
  float GetLeanAngle() const;
  // |lean| / the largest lean; 0 without an input handler.
  float GetNormalisedLean() const;
  // The bike's reference pitch (the wheelie limit), at least 0.0001.
  float GetReferencePitch() const;
  // Side . (position - Point) of the vehicle's current sample.
  float LateralOffset() const;
  // The signed along-track distance to the opponent (positive: ahead).
  float GapTo(const CZL_PhysicsComponent& other) const { return TrackGapTo(other); }
  // The vehicle's "ABS" element, or null.
  Physics::VehicleElement* GetABSElement() const;
  bool GetABSDefault() const { return m_bABSDefault; }
  bool IsRaceWeekend() const { return m_bRaceWeekend; }
  float GetAirborneTime() const { return m_fAirborneTime; }
  bool IsThrottleClosedInAir() const { return m_bThrottleClosedInAir; }
  float GetSmoothedRiderInput() const { return m_fSmoothedRiderInput; }
  KIV::int8 GetLastDriver() const { return m_iLastDriver; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Reflected, in this order.
  PIDController m_SteerLeanDir;
  PIDController m_SteerLeanSpeedDir;
  PIDController m_ThrottleBrakeController;
  bool m_bCouldFall = false;
  float m_fTargetSide = 0.0f;
  float m_fBaseTargetSide = 0.0f;
  float m_accelEstimated = 0.0f;
  float m_kRefSpeedAdjustForThrottle = 0.5f;
  DRCA* m_pCollisionAvoidance = nullptr;  // owned
  bool m_bSafeMode = false;
  bool m_bNoTargetErrorsMode = false;

 private:
  const AI_Parameters& Params() const;
  // The PID running state of the three bike PIDs and the avoidance back to zero.
  void ResetBikePids();

  bool m_bABSDefault = false;
  float m_fAirborneTime = 0.0f;
  bool m_bThrottleClosedInAir = false;
  float m_fSmoothedRiderInput = 0.0f;
  KIV::int8 m_iLastDriver = 0;
  // The factor the throttle law scaled its output by in the last frame (1 when it did not run) and
  // in this one: the law ramps from its own last throttle, not from the scaled byte, or a factor
  // below 1 would hold it near zero.
  float m_fLastThrottleFactor = 1.0f;
  float m_fThrottleFactor = 1.0f;
  float m_fSpare = 0.0f;
  bool m_bRaceWeekend = false;
};
