#pragma once
// CZL_CarAIComponent ("CarAIComponent", made by its class identifier): the AI component of a
// four-wheeled car. It steers with two PIDs towards the racing-line target through a smoothed
// lateral offset, holds the target speed on the throttle, and runs the car's assists: the brake and
// handbrake assist, the counter-steer assist and the base's road-alignment help. The same component
// supervises a player's car: in "HumanControlled" it only applies the player's assists on top of the
// player's inputs. Its machine is CarAIFSM. Main thread only.
#include "ai/AIComponent.h"

class CZL_CarAIComponent : public CZL_AIComponent {
 public:
  static constexpr KIV::uint32 kFramesSinceHandbrakeCap = 99999;

  CZL_CarAIComponent() = default;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;
  void SetHumanControlled() override;
  void StartAIDriving() override;
  void TakeControl(float duration) override;
  void SetRemoteGhost() override;
  void Update(KIV::int32* random, float dt) override;
  // The base slot: the car's own law with the side as the requested lateral offset.
  KIV::int8 ComputeSteer(const CZL_SplineInfo* target, float side) override {
    return KIV::int8(ComputeSteer(target, 0.0f, side));
  }
  // -127..127 towards target moved sideways by the smoothed offset; factor is not read.
  int ComputeSteer(const CZL_SplineInfo* target, float factor, float lateralOffset);
  void Reset() override;
  void RequestRespawn(const CZL_SplineInfo* sample, int value) override;
  void Park();
  void BuildStateMachine() override;

  // ---- the laws the states run ----
  // The throttle of "FollowSpline" towards the frame's target speed, then one brake assist.
  void ControlSpeedOnSpline(const CZL_SplineInfo* target);
  // The steer byte towards the AI target.
  void SteerToTarget();
  // Throttle k (0..1) below speed v, full brake above 1.1 v.
  void LimitSpeed(float v, float k);
  void ClearControls();
  void ApplyBrakeAssist(float amount);
  void ApplyCounterSteerAssist();

  // ---- reads the assists use ----
  // The sample of largest |InvRadius| of the current curve, or of the next one on a straight; null
  // on a straight that runs to the end of an open spline.
  const CZL_SplineInfo* FindApex() const;
  // 0 when the next curve turns left (positive InvRadius), 1 when it turns right or none follows.
  int NextCurveSide() const;

  float GetSmoothedLateralOffset() const { return m_fLateralOffset; }
  KIV::uint32 GetHandbrakeFrames() const { return m_uiHandbrakeFrames; }
  bool IsHandbrakeEngaged() const { return m_bHandbrakeEngaged; }
  KIV::uint32 GetHandbrakeCurveId() const { return m_uiHandbrakeCurveId; }
  KIV::uint32 GetFramesSinceHandbrake() const { return m_uiFramesSinceHandbrake; }
  // The curve identifier of an apex sample: its index on the follower's spline, counted from 1.
  KIV::uint32 CurveIdOf(const CZL_SplineInfo* apex) const;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Reflected, in this order (with the ten road-alignment diagnostics below).
  KIV::int32 m_iCurSteer = 0;
  float CounterSteer_Usage = 0.0f;
  float CounterSteer_TargetSteerLeft = 0.0f;
  float CounterSteer_TargetSteerRight = 0.0f;
  float CounterSteer_TargetThrottle = 0.0f;
  float RoadAlignment_BorderVicinity = 0.0f;
  float RoadAlignment_OriginalSteerLeft = 0.0f;
  float RoadAlignment_OriginalSteerRight = 0.0f;
  float RoadAlignment_BestSteerLeft = 0.0f;
  float RoadAlignment_BestSteerRight = 0.0f;
  float RoadAlignment_SteerAfterRestrictionLeft = 0.0f;
  float RoadAlignment_SteerAfterRestrictionRight = 0.0f;
  float RoadAlignment_SteerAfterAidLeft = 0.0f;
  float RoadAlignment_SteerAfterAidRight = 0.0f;
  float RoadAlignment_LateralForce = 0.0f;

 protected:
  const AI_Parameters& Params() const;

  // Hides the base's measured offset on purpose: this one is the offset the steering aims at.
  float m_fLateralOffset = 0.0f;
  KIV::uint32 m_uiHandbrakeFrames = 0;
  bool m_bHandbrakeEngaged = false;
  KIV::uint32 m_uiHandbrakeCurveId = 0;
  KIV::uint32 m_uiFramesSinceHandbrake = 0;
};
