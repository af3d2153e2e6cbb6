#pragma once
// The motocross rider's AI components. MotoXBaseAIComponent ("MotoXBaseAIComponent") adds the
// motocross speed profile (slopes count as curves), the look-ahead of the starting and pit-lane
// splines and a gentler speed following; MotoXAIComponent ("MotoXAIComponent", made by its class
// name) drives the rider through MotoXAIFSM: start gate, racing line, jumps and scrubs, overtaking,
// avoiding, recovery, respawn and the pit lane. For a human rider it takes over during running starts
// and pit-lane rides and hands back.
#include "ai/AIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"

class MarkerList;
struct TrelmoNewParams;
namespace CollisionLib {
class TerrainFollower;
}

class MotoXBaseAIComponent : public CZL_AIComponent {
 public:
  MotoXBaseAIComponent() = default;
  ~MotoXBaseAIComponent() override;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  void Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count, const CZL_SplineLinkTable* network,
            const KIV::GVector3& startPosition) override;
  void Reset() override;
  void FollowSpeedOf(const Physics::Vehicle& other) override;
  // The landing follower walks the terrain it was made by: it is let go with any new terrain, even
  // one at the old one's address.
  void SetTerrain(CollisionLib::Terrain* terrain) override;
  float GetLookAheadNodes() const override;
  // The motocross rider may always be respawned; where he is only inside the track's respawn zones,
  // and no track defines any.
  bool MayRespawn() const override { return true; }
  bool MayRespawnHere(bool checkFirst, bool checkSecond) const override;

  bool GetForceSpline() const { return m_bForceSpline; }
  void SetForceSpline(bool force) { m_bForceSpline = force; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bLeaveAcceleration = false;
  float m_fLastTargetAngle = 0.0f;

  // A computer rider's braking (the speed plan's, the avoiding one's), held within the grip his
  // lean leaves.
  void LimitBrakesToGrip();

 protected:
  float CurvatureForSpeed(const CZL_SplineInfo& sample, float normalY) const override;
  CollisionLib::TerrainFollower* LandingFollower();

  bool m_bForceSpline = false;
  CollisionLib::TerrainFollower* m_pLandingFollower = nullptr;  // owned, made on first use
};

class MotoXAIComponent : public MotoXBaseAIComponent {
 public:
  struct Landing {
    float time = 0.0f;
    KIV::GVector3 point;
    KIV::GVector3 normal{0.0f, 1.0f, 0.0f};
    float verticalSpeed = 0.0f;
  };

  MotoXAIComponent() = default;
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  void Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count, const CZL_SplineLinkTable* network,
            const KIV::GVector3& startPosition) override;
  void SetHumanControlled() override;
  void StartAIDriving() override;
  void TakeControl(float duration) override;
  void SetRemoteGhost() override;
  void Update(KIV::int32* random, float dt) override;
  KIV::int8 ComputeSteer(const CZL_SplineInfo* target, float side) override;
  void Reset() override;
  void RequestRespawn(const CZL_SplineInfo* sample, int value) override;
  void OnEnterBox() override;
  void OnLeaveBox(bool toRace) override;
  void BuildStateMachine() override;
  void SetSpline(const CObjectId& id, bool force) override;
  bool IsInPitZone(bool checkSides, bool requireZone) const override;
  bool IsInPaddockArea() const override;
  void GetSampleSpeedOverride(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float& speed,
                              float& maxSpeed) const override;
  void UpdateRiderHints(KIV::int32* random) override;

  // The paddock spline's speed limit at a sample: the limiter inside the zone (two distances from the
  // end), blended from and back to the ideal line's speeds (each at most the approach cap) outside.
  static float PitLimit(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float zoneA, float zoneB,
                        float idealStart, float idealEnd);

  // ---- driving operations of the states ----
  void SteerToTarget(const CZL_SplineInfo* target, float side);
  void ThrottleBrakeControl(const CZL_SplineInfo* target, float speedFactor);
  void UpdateNextJump();
  // The jump list of the followed spline, kept while the current play manager's jump-list stamp (no
  // two managers share one, and each clear of the lists renews it; a build refills them where they
  // are) and the spline stay the same; a spline without a list is asked for each step.
  const MarkerList* JumpList();
  Landing PredictLanding();
  void CloseThrottleInAir(float timeToLanding);
  void LimitLandingSteer(float timeToLanding);
  void AlignToLanding(const KIV::GVector3& normal);
  bool IsNearBorder(float margin) const;
  bool IsOutOfTrack(float margin) const;
  bool CanScrub() const;
  bool ShouldOvertake(const CZL_PhysicsComponent& other) const;
  // Inside one of the play manager's change zones, off the ideal line and not forced to a line:
  // back to the ideal line unless enough slower riders are just ahead.
  void TrackChangeSplines();
  // Inside one of the play manager's change zones (by the play component's current sample).
  bool IsInChangeZone() const;
  // For an overtake on side 1 (0): the change line whose follower is nearest to the vehicle moved
  // "OvertakeDeltaPosition" toward -Side (+Side), inside a change zone and off the starting line.
  void PickOvertakeChangeSpline(int side);
  // The rider's weight against wheelies and stoppies ("AIAutoRider", or "PlayerAutorider" for a
  // human, who keeps his own lean); in the air, against the nose's pitch.
  void Autorider();
  void DecayRiderAid();
  int ChooseOvertakeSide(const CZL_PhysicsComponent& other) const;
  void OvertakeSteer(const CZL_SplineInfo* target, const CZL_PhysicsComponent& other, int side);
  float SafetyDistance(const CZL_PhysicsComponent& other) const;
  void SetSteerAndWeight(float x);
  // The launch of the gate: with draw r, r <= burning holds the brakes for a time of the early window
  // below the element's largest time error L, r > burning + normal for one of the late window above
  // it; otherwise no hold.
  void DrawStartLaunch(float maxTimeError, float burning, float normal);
  void EnterPitLane(bool mark);
  void ExitPitLane();
  // The vehicle ahead in the ranking, or null.
  const CZL_PhysicsComponent* VehicleAhead() const;
  bool IsInStartAlignment() const;
  // The first seconds after the start: steer away from and brake for the riders about to be hit.
  void StartAlignment();

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Reflected, in this order.
  KIV::int8 m_iLastRiderPos = 0;
  float m_fTargetSide = 0.0f;
  float m_fTimeInAir = 0.0f;
  bool m_bWasThrottleReleasedInAir = false;
  bool m_bOverrideLeanInAir = false;
  float m_fStartBrakeTime = 0.0f;
  bool m_bApplyBrakesAtStart = false;
  float m_fLastRiderAidPosition = 0.0f;
  float m_fLastOutput = 0.0f;
  float m_fTargetWaitTimeOnTrack = 0.0f;
  float m_fTimeSkippedWhileOnTrack = 0.0f;
  float m_fJumpThrottleMult = 1.0f;
  float m_fNextJumpDistance = -1.0f;
  float m_fNextJumpOrientationError = 0.0f;

 private:
  // The ideal line's speed near one end of the paddock spline, kept for the preparation that found
  // it: every sample of the spline asks for both ends.
  struct IdealEndSpeed {
    KIV::uint32 preparation = 0;
    const CZL_SplineInfo* end = nullptr;
    KIV::GVector3 point;
    float speed = 0.0f;
  };
  mutable IdealEndSpeed m_idealEndSpeeds[2];
  const TrelmoNewParams* Trelmo() const;
  // The offset from the line, from one lookup of the play component (0 without one).
  float LateralPosition() const;
  float HalfWidth() const { return m_vBoxSize.x * 0.5f; }
  void DrawTargetWait();
  // "Race/Session/TimeSkipped": a rider on the track long enough gets a generated lap.
  void OnTimeSkipped(CAbsRace::RaceEventParams& params);

  struct KeptJumps {
    KIV::uint32 stamp = 0;
    KIV::uint64 splineId = 0;
    const MarkerList* list = nullptr;
  };
  KeptJumps m_KeptJumps;

  bool m_bHasNextJump = false;
  bool m_bNextJumpScrub = false;
  RegistryMethodHandler<MotoXAIComponent, CAbsRace::RaceEventParams> m_TimeSkippedHandler;
};

// An interpolation between two bounds; equal bounds are a step at the bound.
float MotoXRamp(float x, float lo, float hi);
