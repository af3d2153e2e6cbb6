#pragma once
// CutTrackDetector: decides whether a rider who left the track and came back gained an unfair
// advantage. At the exit it records where, when and on which sample of the AI's spline; at the
// re-entry it estimates how long riding the track would have taken and compares time and distance.
// A cut counts in the results and raises "Race/Vehicle/CutTrack"; the penalty flags decide the rest.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GVector.h"

class CZL_CurveFollower;
class CZL_SampledSpline;
class CZL_SplineInfo;

class CutTrackDetector : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, CutTrackDetector> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float CutMinDistance = 0.0f;
    float CutTimeTreshold = 1.0f;
    float CutSpaceTreshold = 1.0f;
    float CutLateralDist = 0.0f;
    float CutMinTimeGained = 0.0f;
    float StraightMaxRadius = 200.0f;
    float SharpestCornerRadiusForCuts = 10.0f;
    float CutSpaceGainedLimit = 10.0f;
    float CutTimeGainedLimit = -1.0f;
    float CutMaxSpaceGainedLimit = 200.0f;
    float OutOfTrackDistanceMultiplier = 1.0f;
    float OutOfTrackExtraAllowedDistance = 0.1f;
  };

  struct TrackCutEventParams : CAbsRace::VehicleEventParams {
    explicit TrackCutEventParams(int vehicleIndex) : VehicleEventParams(vehicleIndex) {}
    static KIV::Metadata::Class* GetMetadata();
    float m_fCutSeverity = 0.0f;
  };

  CutTrackDetector() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~CutTrackDetector() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;

  // The severity of a cut in seconds, or -1 when this step reports none.
  float Detect();
  // The rider passes the corner at sample wider than the corner test allows (false on a straight).
  bool IsWideOnCorner(const CZL_SplineInfo* sample) const;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool WasOutOfTrack = false;
  KIV::GVector3 ExitPoint;
  float ExitDistanceFromEnd = 0.0f;
  float ExitRaceTime = 0.0f;
  float ExitSpeed = 0.0f;
  bool VerifyCutIsOnStraight = false;
  bool CutOnStraight = false;
  bool InvalidateCutCheck = false;
  bool IgnoreFirstCut = false;

 private:
  const Params& Config() const;
  float DetectOffTrack(const CZL_CurveFollower& follower);
  // The time riding the AI spline from the exit sample to the current one; false without a profile.
  bool EstimateRideTime(const CZL_CurveFollower& follower, float& seconds);
  // The vehicle's along-track acceleration limit from its tractive wheels' grip.
  float GripAcceleration() const;
  bool IsOffTrackBeyond(float distance) const;

  const CZL_SplineInfo* m_pExitSample = nullptr;
  KIV::int32 m_iExitIndex = -1;
  const CZL_SplineInfo* m_pLastSample = nullptr;
  KIV::int32 m_iLastIndex = 0;
  EventRegistry::EventNode* m_pCutEvent = nullptr;
};
