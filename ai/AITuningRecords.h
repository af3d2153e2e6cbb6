#pragma once
// The per-rider, per-track and per-difficulty tuning of the AI riders, and the debug records the AI
// components fill. AIConfig loads the rider skills, the difficulty levels and the track record.
//
// Every record is reflected under its own name; property order is member order. Members without a
// property are kept with their initial values for the code that reads them.
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

// Destroys a record made through its class's instancer (the reader makes owned records that way).
template <class T>
void DestroyAIRecord(T* record) {
  if (record != nullptr) T::GetMetadata()->GetInstancer()->Destroy(record);
}

struct SZL_AIPerformanceModifier {
  GReal StartDistance = -1.0f;
  GReal EndDistance = -1.0f;
  GReal GripModifier = 1.0f;
  GReal DecModifier = 1.0f;
  GReal WetGripModifier = 1.0f;
  GReal WetDecModifier = 1.0f;
  GBool IsJump = false;
  GBool m_bDecrementGrip = false;

  static KIV::Metadata::Class* GetMetadata();
};

struct CAIPerformanceModifiersSet {
  CObjectId SplineId;
  KIV::CGrowableArray<SZL_AIPerformanceModifier*> PerfModifier;  // owned
  CAIPerformanceModifiersSet() = default;
  CAIPerformanceModifiersSet(const CAIPerformanceModifiersSet&) = delete;
  CAIPerformanceModifiersSet& operator=(const CAIPerformanceModifiersSet&) = delete;
  ~CAIPerformanceModifiersSet();

  static KIV::Metadata::Class* GetMetadata();
};

struct SZL_AIJumpSpeedInfo {
  GReal dummy = 0.0f;
  GInt m_iReserved0 = 0;
  GInt m_iReserved1 = 0;
  GInt m_iReserved2 = 0;
  GInt m_iReserved3 = 0;
  GInt m_iReserved4 = 0;
  GInt m_iReserved5 = 0;
  GInt m_iReserved6 = 0;
  GInt m_iReserved7 = 0;
  GInt m_iReserved8 = 0;
  GInt m_iReserved9 = 0;
  GInt m_iReserved10 = 0;
  GInt m_iReserved11 = 0;
  GInt m_iReserved12 = 0;
  GInt m_iReserved13 = 0;
  GInt m_iReserved14 = 0;
  GInt m_iReserved15 = 0;
  GInt m_iReserved16 = 0;
  GInt m_iReserved17 = 0;
  GInt m_iReserved18 = 0;
  GInt m_iReserved19 = 0;

  static KIV::Metadata::Class* GetMetadata();
};

struct CAIJumpSpeedInfo {
  KIV::CGrowableArray<SZL_AIJumpSpeedInfo> Entries;

  static KIV::Metadata::Class* GetMetadata();
};

struct Track_AIConfig {
  GReal PitLaneSplineEnterSpeed = -1.0f;
  GReal PitLaneSplineExitSpeed = -1.0f;
  GReal TireGripBoostWet = 1.0f;
  GReal TireGripBoost = 1.0f;
  GReal AvgSpeed_CompleteRace_Tweak = 1.0f;
  GReal SafeZoneStart = -1.0f;
  GReal SafeZoneEnd = -1.0f;
  GReal ForceNearTargetStart = -1.0f;
  GReal ForceNearTargetEnd = -1.0f;
  GReal NodesAtSpeedZeroInNearTargetMode = -1.0f;
  GReal Target_SpeedFactorInNearTargetMode = -1.0f;
  GReal ExponentialInNearTargetMode = -1.0f;
  GReal NoTargetErrorsStart = -1.0f;
  GReal NoTargetErrorsEnd = -1.0f;
  GReal DangerMultStartRace = -1.0f;
  GReal NonDangerMultStartRace = -1.0f;
  GBool UseAlignToTargetSpeedOnStart = false;
  GReal AlignToTargetSpeedPercentage = 1.0f;
  GReal SteerCollisionTimeLimitOnStart = -1.0f;
  GReal SpeedCollisionTimeLimitOnStart = -1.0f;
  KIV::CGrowableArray<CAIPerformanceModifiersSet*> PerfModifiers;  // owned
  KIV::MapArray<CObjectId, CAIJumpSpeedInfo*, CObjectIdLess> JumpSpeedInfo;  // owned
  GReal m_fLineStraightBlend = 2.0f;
  GReal m_fLineCurveBlend = 2.5f;
  GReal m_fLineSmoothing = 0.6f;
  GReal m_fLineCornerSmoothing = 0.6f;
  GReal m_fLineMaxSegmentLength = 35.0f;
  GInt m_iLinePasses = 8;
  GReal m_fLineStraightInvRadius = 0.008f;
  Track_AIConfig() = default;
  Track_AIConfig(const Track_AIConfig&) = delete;
  Track_AIConfig& operator=(const Track_AIConfig&) = delete;
  ~Track_AIConfig();
  
  // The grip boost every wheel gets when the AI takes over; the selector is not read.
  GReal GetTireGripBoost(GInt selector) const;
  // The performance-modifier set of a spline: the first with that "SplineId", else a new empty one
  // appended to "PerfModifiers". Null only when memory is short.
  CAIPerformanceModifiersSet* GetPerfModifiersSet(const CObjectId& splineId);

  static KIV::Metadata::Class* GetMetadata();
};

// One of a rider's favourite tracks: the values that replace the rider's own there.
struct DriverFavouriteTrack {
  CObjectId TrackId;
  GReal RacePerformance = 1.0f;
  GReal TimeGenerationMin = 1.0f;
  GReal TimeGenerationMax = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct Driver_AIConfig {
  using FavouriteTrack = DriverFavouriteTrack;
  CObjectId DriverId;
  GReal RacePerformance = 1.0f;
  GReal Aggressivity = 1.0f;
  GReal Fighting = 1.0f;
  GReal Smoothness = 1.0f;
  GReal Braking = 1.0f;
  GReal Lowside = 1.0f;
  GReal Highside = 1.0f;
  GReal WetTrackSkill = 1.0f;
  GReal PreTurnFootOutProbability = 1.0f;
  GReal TimeGenerationMin = 1.0f;
  GReal TimeGenerationMax = 1.0f;
  GReal BrakingError = 1.0f;
  KIV::CGrowableArray<DriverFavouriteTrack> FavouriteTracks;
  GReal AggressivenessOnStart = 1.0f;
  GReal m_fReserved0 = 0.1f;
  GReal ScrubProbability = 1.0f;
  GReal m_fReserved1 = 0.0f;
  GReal m_fReserved2 = 0.0f;
  GReal m_fReserved3 = 1.0f;
  GReal m_fReserved4 = 0.0f;
  // The first FavouriteTracks entry of the track, or null.
  const FavouriteTrack* FindFavouriteTrack(const CObjectId& trackId) const;

  static KIV::Metadata::Class* GetMetadata();
};

struct DriverSkillList {
  ::Driver_AIConfig DefaultSkills;
  KIV::CGrowableArray<Driver_AIConfig> Driver;

  static KIV::Metadata::Class* GetMetadata();
};

struct AIDifficultyModifiers {
  GReal RacePerformanceModifier = 1.0f;
  GReal TimeGenerationModifier = 1.0f;
  GReal ScrubProbModifier = 1.0f;
  GReal ScrubSuccessModifier = 1.0f;
  GReal BStartProbModifier = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct AIDebugInfo {
  const GChar* StateName = nullptr;
  GReal LeftSteer = 0.0f;
  GReal RightSteer = 0.0f;
  GReal Throttle = 0.0f;
  GReal FrontBrake = 0.0f;
  GReal RearBrake = 0.0f;
  GReal DriverUp = 0.0f;
  GReal DriverDown = 0.0f;
  GReal DistanceFromEnd = 0.0f;
  GReal DistanceFromFinish = 0.0f;
  GReal CurrentCurveRadius = 0.0f;
  GReal CurrentMaxCurveRadius = 0.0f;
  GReal SplineLeftDist = 0.0f;
  GReal SplineRightDist = 0.0f;
  GReal LeftRespawnDist = 0.0f;
  GReal RightRespawnDist = 0.0f;
  GReal SplineSideDist = 0.0f;
  GReal ReferenceSpeed = 0.0f;
  GReal CurrentSpeed = 0.0f;
  virtual ~AIDebugInfo() = default;
  virtual const ClassID& GetClassID() const;

  static KIV::Metadata::Class* GetMetadata();
};

struct BikeAIDebugInfo : AIDebugInfo {
  GReal Wheelie = 0.0f;
  GReal Stoppie = 0.0f;
  GReal BikeLeanLeft = 0.0f;
  GReal BikeLeanRight = 0.0f;
  GReal RiderLeanLeft = 0.0f;
  GReal RiderLeanRight = 0.0f;
  const ClassID& GetClassID() const override;

  static KIV::Metadata::Class* GetMetadata();
};
