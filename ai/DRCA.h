#pragma once
// DRCA ("DRCA"): the collision avoidance of the bike AI riders. Gather takes every rider between the
// rear detection limit and 100 m ahead; PlanLateral turns the riders about to be reached into blocked
// lateral intervals and moves the owner's target side to the free side (or adapts the reference
// speed to a blocking rider); AvoidVelocityObstacles tests the riders ahead against a collision cone
// and corrects the steering input and the reference speed when a collision is near.
//
// Lateral positions are minus the vehicle's offset from its spline sample, so they grow towards the
// border given by "RightDistance". The interval tables are fixed arrays of the race's 29 vehicles.
#include "ai/CollisionAvoidanceProcessor.h"

struct AI_Parameters;

class DRCA : public CollisionAvoidanceProcessor {
 public:
  static constexpr int kMaxIntervals = 29;
  static constexpr float kMinAlignedSpeed = 11.111112f;  // 40 km/h

  DRCA() = default;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void SetOwner(CZL_BikeAIComponent* owner) override;
  void Gather() override;
  void PlanLateral(float dt) override;
  void AvoidVelocityObstacles(float dt) override;

  // The race time is still below the avoidance's AggressivityMaxRaceTime.
  bool IsRaceStartPhase() const;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Reflected, in this order.
  bool m_bDrawDebug = false;
  float m_fTimeToReach = 0.0f;
  bool m_roadIsBlocked = false;
  KIV::int32 m_iLeftBlockingVehicles = 0;
  KIV::int32 m_iRightBlockingVehicles = 0;
  float m_repulsion = 0.0f;

 private:
  const AI_Parameters* Params() const;
  float m_Low[kMaxIntervals] = {};
  float m_High[kMaxIntervals] = {};
};

// clamp((clamp(t, lo, hi) - lo) / (hi - lo), 0, 1); with hi not above lo a step at lo (1 from it on).
float AvoidancePhase(float t, float lo, float hi);
