/*
 * Defines plain data records whose scalar fields all carry in-class defaults, so a default-built
 * record holds no uninitialised number or flag. The small records come first because AI_Parameters
 * stores them by value and needs their complete types. Several record types appear twice in it,
 * once for the AI and once for the human side, and such a pair shares its defaults but not its
 * storage. Each record also offers a static GetMetadata that returns a class descriptor. Nothing
 * here checks ranges or resolves unset values, so that is left to the code that uses the fields.
 */
#pragma once
// AI_Parameters: the tuning of every AI rider of a race, one nested record per behaviour. AIConfig
// holds the active set, built from the constructor defaults and the layered parameter files.
// -1 stands for "not set" in several records; their readers fall back to another value.
#include "ai/AITuningRecords.h"

// One element of FallEvents::LowSideEntry. The default probability is 0, so an entry that sets
// only its radius contributes no chance of a fall until Probability is raised too.
struct FallEventsLowSideEntry {
  GReal MaxRadius = 100.0f;
  GReal Probability = 0.0f;

  // Static, so it needs no instance and adds nothing to the size of the record.
  static KIV::Metadata::Class* GetMetadata();
};

// Instantiated twice in AI_Parameters, as HumanCollisionParams and AICollisionParams, so a value
// meant for both kinds of opponent has to be set in both.
struct CZL_AI_CollParameters {
  GReal CollisionWidth = 0.0f;
  GReal Aggressiveness = 0.0f;
  GReal SaveguardTime = 0.0f;
  GReal LateralForecastSecs = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// One element of the ten-entry Rubberband array. The gaps default to 0 and the multipliers to 1,
// and a factor of 1 leaves a speed unchanged, so an untouched entry is neutral.
struct AIRubberbandPars {
  GReal MinGap = 0.0f;
  GReal MaxGap = 0.0f;
  GReal MinGap_SpeedMult = 1.0f;
  GReal MaxGap_SpeedMult = 1.0f;
  GReal StraightSpeedMult = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// Used for both AIBrakeHelp and PlayerBrakeHelp. Every numeric field starts at -1, so a
// default-built record is entirely unset and its numbers must not go into a calculation before the
// fallback has been applied.
struct AutoBrakePars {
  GReal IdealSpeedMultiplier = -1.0f;
  GReal ThrottleInterpolationMinDelta = -1.0f;
  GReal ThrottleInterpolationMaxDelta = -1.0f;
  GReal BrakeInterpolationMinDelta = -1.0f;
  GReal BrakeInterpolationMaxDelta = -1.0f;
  GReal BrakePressureSpeed = -1.0f;
  GReal BrakeReleaseSpeed = -1.0f;
  GReal TimeToLookAheadForSpeed = -1.0f;
  GReal Handbrake_MinSpeed = -1.0f;
  // An inverse radius grows as the curve tightens: a radius of 50 gives 0.02 and a radius of 20
  // gives 0.05. A minimum on it therefore selects curves at least that tight.
  GReal Handbrake_MinCurveInvRadius = -1.0f;
  GReal Handbrake_MinSideDist = -1.0f;
  GReal Handbrake_TimeBeforeCurve = -1.0f;
  GReal Handbrake_SpeedMultBeforeCurve = -1.0f;
  GReal Handbrake_TimeBeforeCurveToIncreaseSpeed = -1.0f;
  // A flag has no spare value to mean unset, so an explicit false cannot be told from the default,
  // unlike the numeric fields around it.
  GBool Handbrake_UseClutch = false;
  GReal Handbrake_MaxBrakeTime = -1.0f;
  GReal Handbrake_AngleReleaseTolerance = -1.0f;
  GReal Handbrake_MaxThrottle = -1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// The same three names also exist directly in AI_Parameters. They are separate storage, so
// changing CustomRallyPars leaves the outer fields as they were.
struct CustomRallyParams {
  GReal RallyCurveSteerMult = 0.0f;
  GReal RallyHandbrakeSpeed = 0.0f;
  GReal RallyThrottleAndHandBrakeInvRadius = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// Used for both PlayerAutorider and AIAutoRider. Unlike the brake help records, its defaults are
// real working values and none of them is -1, so a field left out of the tuning still takes effect
// as written here.
struct AutoriderPars {
  GReal AutoriderDeadzone = 0.1f;
  GBool ApplyHumanHelpInAir = true;
  GBool ApplyHumanHelpOnGround = true;
  GReal AutoRiderWheelieMin = 0.0f;
  GReal AutoRiderWheelieMax = 0.5f;
  // Minimum and maximum are both 0.5 here, so the default range is a single point. Code that
  // divides by the width of the range must handle zero; the stoppie release pair below has the
  // same shape.
  GReal AutoRiderWheelieGasReleaseMin = 0.5f;
  GReal AutoRiderWheelieGasReleaseMax = 0.5f;
  GReal AutoRiderStoppieMin = 0.0f;
  GReal AutoRiderStoppieMax = 0.5f;
  GReal AutoRiderStoppieBrakeReleaseMin = 0.5f;
  GReal AutoRiderStoppieBrakeReleaseMax = 0.5f;
  GReal AutoRiderForcedWheelieMin = 0.0f;
  GReal AutoRiderForcedWheelieMax = 0.5f;
  GReal AutoRiderForcedWheelieGasReleaseMin = 0.5f;
  // The forced variants reach 1.0 where the unforced release range ends at 0.5, so the two sets of
  // limits are not interchangeable.
  GReal AutoRiderForcedWheelieGasReleaseMax = 1.0f;
  GReal AutoRiderForcedWheeliePitchSpeedMult = 0.0f;
  GReal AutoRiderForcedStoppieMin = 0.0f;
  GReal AutoRiderForcedStoppieMax = 0.5f;
  GReal AutoRiderForcedStoppieBrakeReleaseMin = 0.5f;
  GReal AutoRiderForcedStoppieBrakeReleaseMax = 1.0f;
  GReal AutoRiderForcedStoppiePitchSpeedMult = 0.0f;
  GReal AutoRiderTuckInThrottleThreshold = 0.5f;
  GReal AutoRiderTuckInFrontBrakeThreshold = 0.5f;
  GReal AutoRiderTuckInSpeedThreshold = 0.0f;
  GReal AutoRiderTuckInLeanThreshold = 0.8f;
  GReal AutoRiderTuckInDriverThreshold = 0.4f;
  GReal AutoRiderPitchLimitOnHill = 1.0f;
  GReal AutoRiderMaxSpeedOnHill = 0.0f;
  GReal AutoRiderTerrainNormalLimitOnHill = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// All fields start unset, including the speed and angle limits. Set both ends of a Min/Max pair
// together, because one real value beside a -1 does not form a usable range.
struct CounterSteerPars {
  GReal MinSpeedToActivate = -1.0f;
  // -1 is also the cosine of 180 degrees, so a threshold at exactly that angle looks the same as
  // an unset one. Cosines fall as angles grow: 0.9 is about 26 degrees and 0.5 is 60.
  GReal DriftCosTreshold = -1.0f;
  GReal MinAngleDiff = -1.0f;
  GReal MaxAngleDiff = -1.0f;
  GReal MinSpeed = -1.0f;
  GReal MaxSpeed = -1.0f;
  GReal CounterSteerMinMult = -1.0f;
  GReal MinThrottleMult = -1.0f;
  GReal TargetAngleSteerFactor = -1.0f;
  GReal DecaySpeed = -1.0f;
  GReal SteerFunctionWindow = -1.0f;
  GReal SteerFunctionSteepness = -1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct RoadAlignmentPars {
  GReal SteeringSpeed = -1.0f;
  GReal DirectionAngleMult = -1.0f;
  GReal TargetAngleSteerFactor = -1.0f;
  GReal MinSteerHelpFactor = -1.0f;
  GReal MaxSteerHelpFactor = -1.0f;
  GReal SteerRestrictionMinSpeed = -1.0f;
  GReal SteerRestrictionMaxSpeed = -1.0f;
  GReal CurveMinInvRadius = -1.0f;
  // The four amounts cover straight or curve combined with oversteer or understeer. Each is unset
  // on its own, so filling in one case does not supply the other three.
  GReal SteerRestrictionAmount_StraightOversteer = -1.0f;
  GReal SteerRestrictionAmount_StraightUndersteer = -1.0f;
  GReal SteerRestrictionAmount_CurveOversteer = -1.0f;
  GReal SteerRestrictionAmount_CurveUndersteer = -1.0f;
  GReal LateralForceMult = -1.0f;
  GReal LateralForce_MinSpeed = -1.0f;
  GReal LateralForce_MaxDirectionError = -1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// Most fields hold usable defaults, while the few at -1 are unset, so the two kinds must be told
// apart field by field rather than for the record as a whole.
struct AvoidancePars {
  GReal AggressivityMinRaceTime = 0.0f;
  GReal AggressivityMaxRaceTime = 0.0f;
  GReal MinOvertakeLateralDistance = 0.0f;
  GReal MaxOvertakeLateralDistance = 10.0f;
  GReal MinOvertakeRearDetection = 0.0f;
  GReal MaxOvertakeRearDetection = -1.0f;
  GReal WidthMultiplier = 1.0f;
  GReal GroupRepulsionBorder = 1.7f;
  GReal GroupDetecionWidth = 2.0f;
  GReal GroupDetecionLength = 2.0f;
  GReal SpreadingSpeed = 100.0f;
  GReal GroupRepulsionSpeed = 1.0f;
  GReal MaxDistTargetFromSidePosWhenAwayFromSpline = 3.0f;
  GInt MinGroupRepulseN = 2;
  GInt MaxGroupRepulseN = 4;
  GReal BlockingObsacleWidth = 0.3f;
  GReal BlockingObsacleDetectionFrontalDistance = 3.0f;
  GReal DistanceFromBlockedBorder = 0.0f;
  GReal BlockingObstacleMaxCollisionTime = 2.0f;
  GReal BorderAvoidanceFactor = 0.0f;
  GReal MaxDistFromSpline = 100.0f;
  GReal StartRaceTimeThrottleFactor = 0.0f;
  GReal FakeStartHelpIntensityForFirst = 0.0f;
  GReal FakeStartHelpIntensityForLast = 0.0f;
  // The block from here to SteerCollisionTimeLimit is repeated in AvoidanceParsSafeMode, apart
  // from the two StartRace multipliers. The types are unrelated, so a default changed here does
  // not carry over.
  GReal TMin = 2.0f;
  GReal TMax = 2.0f;
  GReal AdditionalRadius = 2.0f;
  GReal ForwardAccelerationThreshold = 2.0f;
  GReal HeadingRateThreshold = 2.0f;
  GReal SteerMult = 2.0f;
  GReal SpeedMult = 2.0f;
  GReal DangerMult = 2.0f;
  GReal NonDangerMult = 2.0f;
  // Both StartRace multipliers start unset, while their ordinary counterparts start at 2. A real 0
  // is therefore different from leaving them alone.
  GReal DangerMultStartRace = -1.0f;
  GReal NonDangerMultStartRace = -1.0f;
  GReal SpeedCollisionTimeLimit = 2.0f;
  GReal SteerCollisionTimeLimit = 2.0f;
  GBool AlignToBordeWhenOutOfTrack = false;
  GBool SlowlyRealignToSplineWhenOutOfMaxDistance = false;

  static KIV::Metadata::Class* GetMetadata();
};

// Stands beside AvoidancePars in AI_Parameters instead of deriving from it, so both sets are
// present at once and each has to be tuned separately.
struct AvoidanceParsSafeMode {
  GReal TMin = 2.0f;
  GReal TMax = 2.0f;
  GReal AdditionalRadius = 2.0f;
  GReal ForwardAccelerationThreshold = 2.0f;
  GReal HeadingRateThreshold = 2.0f;
  GReal SteerMult = 2.0f;
  GReal SpeedMult = 2.0f;
  GReal DangerMult = 2.0f;
  GReal NonDangerMult = 2.0f;
  GReal SpeedCollisionTimeLimit = 2.0f;
  GReal SteerCollisionTimeLimit = 2.0f;
  GReal ExtraSafetySpeed = 0.0f;
  GReal SafetyArea = 5.0f;
  GReal SafeOvertakeLateralDistance = 3.0f;
  GBool ForceSafeMode = false;
  GBool ForcedSafeModeOn = false;
  // The four distances shrink from 20 to 5 and the multipliers with the same digits shrink from
  // 0.89 to 0.62, so distance 11 is paired with 0.78. Keep both series in the same order when
  // retuning, or a nearer step would carry a larger multiplier than a farther one.
  GReal SafetyDistance1 = 20.0f;
  GReal SafetyDistance2 = 11.0f;
  GReal SafetyDistance3 = 8.0f;
  GReal SafetyDistance4 = 5.0f;
  GReal SafetyDistance1mult = 0.89f;
  GReal SafetyDistance2mult = 0.78f;
  GReal SafetyDistance3mult = 0.66f;
  GReal SafetyDistance4mult = 0.62f;
  // Unset here, whereas the field of the same name in AvoidancePars defaults to 100.
  GReal MaxDistFromSpline = -1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct RiderAnimationParams {
  // As an inverse radius, 0.005 corresponds to a radius of 200, so wider curves fall below this
  // minimum.
  GReal PreTurnLegOutMinCurveInvRadius = 0.005f;
  GReal PreTurnLegOutMinCurveLength = 2.0f;
  GReal PreTurnLegOutMaxLean = 1.0f;
  GReal PreTurnLegOutMaxOutOfTrack = 5.0f;
  GReal PreTurnLegOutMaxDistFromCurve = 100.0f;
  GReal PreTurnLegOutMinSpeed = 1.0f;
  GReal PreTurnLegOutReturnTime = 1.0f;
  GReal PreTurnFootOutProbability = 0.0f;
  GReal PreTurnFootOutMaxLean = 1.0f;
  GReal PelvisForwardMinCurveInvRadius = 0.005f;
  GReal PelvisForwardMinCurveLength = 2.0f;
  GReal PelvisForwardMaxLean = 1.0f;
  GReal PelvisForwardMaxDistFromCurve = 100.0f;
  GReal PelvisForwardMinSpeed = 0.0f;
  GReal PelvisForwardMaxSpeed = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct QualifyingBehaviourParams {
  GReal MinWaitInPit = 1.0f;
  GReal MaxWaitInPit = 60.0f;
  GInt MinLapsPerTry = 2;
  GInt MaxLapsPerTry = 6;
  GReal MinTimeOnTrackToGenerateTime = 1.0f;
  GReal MaxTimeOnTrackToGenerateTime = 0.0f;
  GInt PitlaneSplineDelta = 5;
  GReal PitlaneSpeed = 5.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// Random falls need more than the flag: it starts false, and the chances themselves sit in the
// LowSideEntry elements, whose probability starts at 0.
struct FallEvents {
  GBool EnableRandomFalls = false;
  GReal EvaluationFrequency = 1.0f;
  GReal LeanLimitThreshold = 0.0f;
  KIV::CGrowableArray<FallEventsLowSideEntry> LowSideEntry;

  static KIV::Metadata::Class* GetMetadata();
};

struct WarmUpLapParams {
  // The maximum is declared before the minimum, the reverse of the usual order in these records.
  // Brace initialisation follows declaration order, so {0.3f, 0.6f} would set the maximum to 0.3.
  GReal MaxSpeedMultiplierInWarmUpLap = 0.6f;
  GReal MinSpeedMultiplierInWarmUpLap = 0.3f;
  GReal StartTimeOffsetBetweenRiders = 0.0f;
  GBool ReduceOvertakesInWarmUp = false;

  static KIV::Metadata::Class* GetMetadata();
};

struct AI_TargetDistance {
  GReal SpeedFactor = 0.0f;
  // An exponent of 1 leaves its base unchanged, so the default adds no curvature.
  GReal SpeedFactorExponential = 1.0f;
  GReal SpeedFactorWet = -1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct ExtraBehavioursParams {
  GReal LineCrossMaxTime = 0.0f;
  GReal LineCrossMaxDistance = 0.0f;
  GReal VehicleBrokenMaxTime = 0.0f;
  GReal VehicleBrokenWaitTime = 0.0f;
  GReal HumanVehicleBrokenWaitTime = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct FollowStartSplineParam {
  // Tiny but not zero, so dividing an elapsed time by it gives a finite result: 0.016 / 0.0001 is
  // 160, which means the alignment is over within one ordinary frame.
  GReal AlignmentDuration = 0.0001f;
  GReal MinPercentageDistance = 0.0f;
  GReal OverrideDriverTime = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

struct TrelmoNewParams {
  GReal AngleDiffMin = 0.0f;
  // Angles in this record are in radians: 0.7853982 is pi / 4, or 45 degrees, and the pitch
  // maximum of 0.19634955 is pi / 16, or 11.25 degrees.
  GReal AngleDiffMax = 0.7853982f;
  GReal JumpAngleDiffMin = 0.0f;
  GReal JumpAngleDiffMax = 0.7853982f;
  GReal TargetInterpMinSpeed = 0.0f;
  GReal TargetInterpMaxSpeed = 10.0f;
  GReal JumpMaxDistance = 35.0f;
  GReal JumpAlignControlK = 1.0f;
  GReal JumpDistBorderMin = 1.0f;
  GReal JumpDistBorderMax = 2.0f;
  GReal JumpAngleAlignMin = 0.0f;
  GReal JumpAngleAlignMax = 0.7853982f;
  GReal JumpSpeedOnAlignMin = 0.0f;
  GReal JumpSpeedOnAlignMax = 10.0f;
  // These bounds are curvatures, so the smaller number is the wider curve: 0.01 is a radius of 100
  // and 0.045 is a radius of about 22.
  GReal JumpThrottleCurvMin = 0.01f;
  GReal JumpThrottleCurvMax = 0.045f;
  GReal JumpThrottleMinMult = 0.45f;
  GReal JumpAlignTimeToLandMin = 0.5f;
  GReal MaxLandingSteer = 1.0f;
  GReal YawRangeMinAngle = 0.0f;
  GReal YawRangeMaxAngle = 0.7853982f;
  GReal YawRangeMin = 0.0f;
  GReal YawRangeMax = 1.0f;
  GReal YawModifier = 1.0f;
  GReal PitchRangeMinAngle = 0.0f;
  GReal PitchRangeMaxAngle = 0.19634955f;
  GReal IdealSplineFrontThreshold = 40.0f;
  GReal IdealSplineRearThreshold = -1.0f;
  GInt IdealSplineMinNumBlockingVehicles = 2;
  GReal IdealSplineMaxDeltaSpeed = 0.0f;
  GBool EnableScrub = true;
  GReal ScrubMinDistance = 0.0f;
  GReal ScrubMaxDistance = 10.0f;
  GReal ScrubMaxAngle = 3.14f;
  GReal ScrubMinSpeed = 5.0f;
  GReal ScrubMinTime = 0.0f;
  GReal ScrubMaxTime = 5.0f;
  GReal VehicleRadius = 1.0f;
  GReal MinBrakingTimeThreshold = 0.5f;
  GReal BrakeFactor = 0.1f;
  GReal MinSpeedToKeep = 5.0f;
  GReal OvertakeDeltaPosition = 1.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// Several members have the same name as their type, such as FallEvents. Their types are written
// with a leading :: because inside the class the plain name refers to the member.
struct AI_Parameters {
  GInt FollowerNOfNodes = 0;
  GReal BlockedCheck_Count = 0.0f;
  GReal MinDistanceCovered = 5.0f;
  GReal MinSpeedBlocked = 2.0f;
  GReal OutOfTrack_Self = 0.0f;
  GReal SplineThrottle_MultTreshold = 0.0f;
  GReal SplineBrake_MultTreshold = 0.0f;
  GReal AIGetTarget_SpeedFactor_RaceStart = 0.0f;
  GReal AIGetTarget_SpeedFactorExponential_RaceStart = 1.0f;
  GReal AngleSteerFactor = 0.0f;
  GReal AngleSteerMultInAir = 0.0f;
  GReal LeanToleranceInAir = 1.0f;
  GReal MinVerticalSpeed = 13.888889f;
  GReal LeanFactorInAir = 1.0f;
  GReal FollowSplineTarget_Treshold = 0.0f;
  GReal LeaveAccAngle = 0.0f;
  GInt AINodesAtSpeedZero = 0;
  GInt AINodesAtSpeedZero_RaceStart = 0;
  GInt AINodesAtSpeedZero_Pitlane = 0;
  GInt PlayerNodesAtSpeedZero = 0;
  GReal LowSteer_Speed1 = 0.0f;
  GReal LowSteer_Speed2 = 0.0f;
  GReal LowSteer_Mult = 1.0f;
  GReal SteerHelpAmount = 0.0f;
  GReal ThrottleHelpAmount = 0.0f;
  GReal SteerAdjustmentLimit = 0.0f;
  GReal DetectFallTreshold = 0.0f;
  GReal RaceFinishedBrakeDelay = 0.0f;
  GReal LeaveDefense_Distance = 0.0f;
  GReal DefenseDistance = 0.0f;
  GReal NoDefenseTime = 0.0f;
  GReal OutOfTrackOpponent = 0.0f;
  GReal OvertakeDistance = 0.0f;
  GReal AvoidDistance = 0.0f;
  GReal ComputeOvertake_VehicleLen = 0.0f;
  GReal ComputeOvertake_SideDistanceTreshold = 0.0f;
  GReal ComputeOvertake_MinLateralDistance = 0.0f;
  GReal ComputeOvertake_MinDistance = 0.0f;
  GReal Def_Steer_Mult = 0.0f;
  GReal SideDistFactorHuman = 0.0f;
  GReal SideDistFactorCpu = 0.0f;
  GReal Overt_Lateral_Offs = 0.0f;
  GReal Overt_Steer_Mult_Human = 0.0f;
  GReal Overt_Steer_Mult = 0.0f;
  GReal IncSteerFactor = 0.0f;
  GReal GoDown_InvRadius_Treshold = 0.0f;
  GReal Recover_Count = 0.0f;
  GReal Brake_Count = 0.0f;
  // Each PID group starts with zero gains, and a PID controller with zero gains outputs zero, so a
  // loop contributes nothing until it is tuned. The integral gain depends on accumulated error, so
  // change it with MaxError in mind.
  GReal PID_SteerLateralProportional = 0.0f;
  GReal PID_SteerLateralIntegral = 0.0f;
  GReal PID_SteerLateralDerivative = 0.0f;
  GReal PID_SteerLateralMaxError = 0.0f;
  // Large enough to act as no limit for steering-sized outputs. The throttle and brake group has
  // no such field.
  GReal PID_SteerLateralMaxDeltaOutput = 9999.0f;
  GReal PID_SteerVelocityProportional = 0.0f;
  GReal PID_SteerVelocityIntegral = 0.0f;
  GReal PID_SteerVelocityDerivative = 0.0f;
  GReal PID_SteerVelocityMaxError = 0.0f;
  GReal PID_SteerVelocityMaxDeltaOutput = 9999.0f;
  GReal PID_SteerDirectionProportional = 0.0f;
  GReal PID_SteerDirectionIntegral = 0.0f;
  GReal PID_SteerDirectionDerivative = 0.0f;
  GReal PID_SteerDirectionMaxError = 0.0f;
  GReal PID_SteerDirectionMaxDeltaOutput = 9999.0f;
  GReal PID_SteerLeanProportional = 0.0f;
  GReal PID_SteerLeanIntegral = 0.0f;
  GReal PID_SteerLeanDerivative = 0.0f;
  GReal PID_SteerLeanMaxError = 0.0f;
  GReal PID_SteerLeanMaxDeltaOutput = 9999.0f;
  GReal PID_SteerLeanVelocityProportional = 0.0f;
  GReal PID_SteerLeanVelocityIntegral = 0.0f;
  GReal PID_SteerLeanVelocityDerivative = 0.0f;
  GReal PID_SteerLeanVelocityMaxError = 0.0f;
  GReal PID_SteerLeanVelocityMaxDeltaOutput = 9999.0f;
  GReal PID_ThrottleBrakeProportional = 0.0f;
  GReal PID_ThrottleBrakeIntegral = 0.0f;
  GReal PID_ThrottleBrakeDerivative = 0.0f;
  GReal PID_ThrottleBrakeMaxError = 0.0f;
  GReal BurningStart_MinDelay = 0.0f;
  GReal BadStart_MaxDelay = 1.0f;
  GReal StartAccelMinTime = 1.0f;
  GReal StartAccelMaxTime = 1.0f;
  GReal StartDecelMinTime = 1.0f;
  GReal StartDecelMaxTime = 1.0f;
  GReal StartIdleMinTime = 1.0f;
  GReal StartIdleMaxTime = 1.0f;
  GReal ThrottleAccelInterpolationDeltaSpeed = 0.0001f;
  GReal ThrottleOpenSpeed = 1.0f;
  GReal ThrottleCloseSpeed = 1.0f;
  ::CZL_AI_CollParameters HumanCollisionParams;
  ::CZL_AI_CollParameters AICollisionParams;
  ::AIRubberbandPars Rubberband[10];
  GReal RubberbandMinActivationDelay = 0.0f;
  GReal RubberbandMaxActivationDelay = 0.0f;
  // An upper bound on inverse radius admits curves that are wide enough: 1.0 admits any radius of
  // 1 or more, while 0.01 would admit only 100 or more.
  GReal RubberbandMaxInvRadius = 1.0f;
  GReal SteerBorderLimit = 0.5f;
  GReal SteerErrorStraightMaxInvRadius = 0.01f;
  GReal MaxStraightSplineTargetError = 0.01f;
  GReal MaxCurveSplineTargetError = 0.01f;
  GReal SplineTargetErrorMovementSpeed = 0.01f;
  GReal MinDecelerationMultiplier = 1.0f;
  GReal MaxDecelerationMultiplier = 1.0f;
  GReal FakePendenceInvRadius = 0.0f;
  GReal NormalLimit = 0.0f;
  GReal StartingMinDelay = 0.0f;
  GReal StartingMaxDelay = 0.0f;
  GBool MoveTargetAtStart = false;
  GReal TimeToCloseThrottleInAir = 0.0f;
  GReal TimeToOpenThrottleBeforeLanding = 0.0f;
  GReal RallyCurveSteerMult = 0.0f;
  GReal RallyHandbrakeSpeed = 0.0f;
  GReal RallyThrottleAndHandBrakeInvRadius = 0.0f;
  ::AutoBrakePars AIBrakeHelp;
  ::AutoBrakePars PlayerBrakeHelp;
  ::CounterSteerPars CounterSteer;
  ::RoadAlignmentPars RoadAlignmentHelp;
  ::AvoidancePars Avoidance;
  ::AvoidanceParsSafeMode AvoidanceSafeMode;
  ::RiderAnimationParams RiderAnimation;
  ::QualifyingBehaviourParams QualifyingBehaviour;
  ::WarmUpLapParams WarmUpLapBehaviour;
  ::FallEvents FallEvents;
  ::ExtraBehavioursParams ExtraBehaviours;
  ::CustomRallyParams CustomRallyPars;
  ::AutoriderPars PlayerAutorider;
  ::AutoriderPars AIAutoRider;
  // Null until a track configuration is attached. Because this object owns it, code that replaces
  // the pointer must first dispose of the old one, and nothing else may delete it.
  Track_AIConfig* TrackAIConfig = nullptr;  // owned
  ::AI_TargetDistance AITargetDistance;
  ::AI_TargetDistance PlayerTargetDistance;
  ::TrelmoNewParams TrelmoNewParams;
  GReal SpeedReduction = 1.0f;
  // Unset by default, while the general SpeedReduction is 1 and so neutral. Do not multiply by
  // this value before checking it, since -1 would reverse the sign of a speed.
  GReal SpeedReductionWet = -1.0f;
  ::FollowStartSplineParam FollowStartSplineParam;
  GReal ThrottleDecelInterpolationDeltaSpeed = 0.0001f;
  // Pi radians is the largest possible difference between two directions, so this default lies at
  // the very end of the range; the start and end values coincide.
  GReal ThrottleStartInterpolationDeltaAngle = 3.1415927f;
  GReal ThrottleEndInterpolationDeltaAngle = 3.1415927f;
  GReal BrakeInterpolationMinDeltaSpeed = 0.0001f;
  GReal BrakeInterpolationMaxDeltaSpeed = 0.0001f;
  GReal BrakeEndInterpolationDeltaAngle = 3.1415927f;
  GBool UseNewHandling = false;
  GReal AutoCountersteer_Duration = 0.0f;
  GReal AutoCountersteer_Angle = 0.0f;
  GReal AutoCountersteer_TargetAngleSteerFactor = 0.0f;
  GReal ScrubRightJumpAnticipation = 0.0f;
  GReal ScrubRightLandAnticipation = 0.0f;
  GReal ScrubEarlyJumpAnticipation = 0.0f;
  GReal ScrubEarlyLandAnticipation = 0.0f;
  GReal ScrubLateJumpAnticipation = 0.0f;
  GReal ScrubLateLandAnticipation = 0.0f;
  GReal ProbabilityEarlyJumpAnticipation = 0.0f;
  GReal ProbabilityLateJumpAnticipation = 0.0f;
  GReal ProbabilityEarlyLandAnticipation = 0.0f;
  GReal ProbabilityLateLandAnticipation = 0.0f;
  GReal ProbabilityScrubbingSuccess = 0.0f;
  GReal ProbabilityScrubbing = 0.0f;
  GReal MaxAngleToTargetDifference = 3.1415927f;
  GReal ScrubMinSpeed = 0.0f;
  GReal ScrubActivationDelay = 0.0f;
  GInt NumAIToIgnoreActivationDelay = 0;
  GReal AutoBrake_ThrottleReductionFactor = 1.0f;
  GReal AutoBrake_Amount = 1.0f;
  GReal AutoBrake_HandbrakeSpeed = 0.0f;
  GReal AutoBrake_MaxBlend = 1.0f;
  GReal AutoBrake_HandBrakeMinInvRadius = 0.07f;
  // The in-class defaults apply to each member that the constructor's initialiser list does not
  // name, and the constructor body runs after them and can still overwrite them.
  AI_Parameters();
  // A member-wise copy would leave two objects owning one TrackAIConfig. Deleting the copy also
  // suppresses the implicit move, so pass this object by reference or pointer.
  AI_Parameters(const AI_Parameters&) = delete;
  AI_Parameters& operator=(const AI_Parameters&) = delete;
  // With the body kept out of the header, Track_AIConfig can remain an incomplete type here; the
  // definition needs the full type to destroy it properly.
  ~AI_Parameters();

  static KIV::Metadata::Class* GetMetadata();
};
