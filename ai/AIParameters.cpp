#include "ai/AIParameters.h"

#include <cstddef>

#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

AI_Parameters::AI_Parameters() {
  TrackAIConfig = static_cast<Track_AIConfig*>(Track_AIConfig::GetMetadata()->CreateInstance());
}

AI_Parameters::~AI_Parameters() { DestroyAIRecord(TrackAIConfig); }

KIV::Metadata::Class* FallEventsLowSideEntry::GetMetadata() {
  static KIV::Metadata::ActionContainer<FallEventsLowSideEntry> s_actions;
  static KIV::Metadata::InstancerImpl<FallEventsLowSideEntry> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(FallEventsLowSideEntry), nullptr, 0, "LowSideEntry", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "MaxRadius", offsetof(FallEventsLowSideEntry, MaxRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "Probability", offsetof(FallEventsLowSideEntry, Probability), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* CZL_AI_CollParameters::GetMetadata() {
  static KIV::Metadata::ActionContainer<CZL_AI_CollParameters> s_actions;
  static KIV::Metadata::InstancerImpl<CZL_AI_CollParameters> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(CZL_AI_CollParameters), nullptr, 0, "CollisionParameters", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "CollisionWidth", offsetof(CZL_AI_CollParameters, CollisionWidth), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "Aggressiveness", offsetof(CZL_AI_CollParameters, Aggressiveness), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "SaveguardTime", offsetof(CZL_AI_CollParameters, SaveguardTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "LateralForecastSecs", offsetof(CZL_AI_CollParameters, LateralForecastSecs), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* AIRubberbandPars::GetMetadata() {
  static KIV::Metadata::ActionContainer<AIRubberbandPars> s_actions;
  static KIV::Metadata::InstancerImpl<AIRubberbandPars> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AIRubberbandPars), nullptr, 0, "AIRubberbandPars", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[5];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "MinGap", offsetof(AIRubberbandPars, MinGap), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "MaxGap", offsetof(AIRubberbandPars, MaxGap), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "MinGap_SpeedMult", offsetof(AIRubberbandPars, MinGap_SpeedMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "MaxGap_SpeedMult", offsetof(AIRubberbandPars, MaxGap_SpeedMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "StraightSpeedMult", offsetof(AIRubberbandPars, StraightSpeedMult), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* AutoBrakePars::GetMetadata() {
  static KIV::Metadata::ActionContainer<AutoBrakePars> s_actions;
  static KIV::Metadata::InstancerImpl<AutoBrakePars> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AutoBrakePars), nullptr, 0, "AutoBrakePars", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[18];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "IdealSpeedMultiplier", offsetof(AutoBrakePars, IdealSpeedMultiplier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "ThrottleInterpolationMinDelta", offsetof(AutoBrakePars, ThrottleInterpolationMinDelta), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "ThrottleInterpolationMaxDelta", offsetof(AutoBrakePars, ThrottleInterpolationMaxDelta), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "BrakeInterpolationMinDelta", offsetof(AutoBrakePars, BrakeInterpolationMinDelta), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "BrakeInterpolationMaxDelta", offsetof(AutoBrakePars, BrakeInterpolationMaxDelta), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "BrakePressureSpeed", offsetof(AutoBrakePars, BrakePressureSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "BrakeReleaseSpeed", offsetof(AutoBrakePars, BrakeReleaseSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "TimeToLookAheadForSpeed", offsetof(AutoBrakePars, TimeToLookAheadForSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "Handbrake_MinSpeed", offsetof(AutoBrakePars, Handbrake_MinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "Handbrake_MinCurveInvRadius", offsetof(AutoBrakePars, Handbrake_MinCurveInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "Handbrake_MinSideDist", offsetof(AutoBrakePars, Handbrake_MinSideDist), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "Handbrake_TimeBeforeCurve", offsetof(AutoBrakePars, Handbrake_TimeBeforeCurve), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "Handbrake_SpeedMultBeforeCurve", offsetof(AutoBrakePars, Handbrake_SpeedMultBeforeCurve), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "Handbrake_TimeBeforeCurveToIncreaseSpeed", offsetof(AutoBrakePars, Handbrake_TimeBeforeCurveToIncreaseSpeed), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[14], "Handbrake_UseClutch", offsetof(AutoBrakePars, Handbrake_UseClutch), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[15], "Handbrake_MaxBrakeTime", offsetof(AutoBrakePars, Handbrake_MaxBrakeTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[16], "Handbrake_AngleReleaseTolerance", offsetof(AutoBrakePars, Handbrake_AngleReleaseTolerance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[17], "Handbrake_MaxThrottle", offsetof(AutoBrakePars, Handbrake_MaxThrottle), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 18);
  }
  return &s_class;
}

KIV::Metadata::Class* CustomRallyParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<CustomRallyParams> s_actions;
  static KIV::Metadata::InstancerImpl<CustomRallyParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(CustomRallyParams), nullptr, 0, "CustomRallyParams", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "RallyCurveSteerMult", offsetof(CustomRallyParams, RallyCurveSteerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "RallyHandbrakeSpeed", offsetof(CustomRallyParams, RallyHandbrakeSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "RallyThrottleAndHandBrakeInvRadius", offsetof(CustomRallyParams, RallyThrottleAndHandBrakeInvRadius), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* AutoriderPars::GetMetadata() {
  static KIV::Metadata::ActionContainer<AutoriderPars> s_actions;
  static KIV::Metadata::InstancerImpl<AutoriderPars> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AutoriderPars), nullptr, 0, "AutoriderPars", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[29];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "AutoriderDeadzone", offsetof(AutoriderPars, AutoriderDeadzone), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[1], "ApplyHumanHelpInAir", offsetof(AutoriderPars, ApplyHumanHelpInAir), sizeof(GBool), false);
    MakeProperty<GBool>(s_properties[2], "ApplyHumanHelpOnGround", offsetof(AutoriderPars, ApplyHumanHelpOnGround), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[3], "AutoRiderWheelieMin", offsetof(AutoriderPars, AutoRiderWheelieMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "AutoRiderWheelieMax", offsetof(AutoriderPars, AutoRiderWheelieMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "AutoRiderWheelieGasReleaseMin", offsetof(AutoriderPars, AutoRiderWheelieGasReleaseMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "AutoRiderWheelieGasReleaseMax", offsetof(AutoriderPars, AutoRiderWheelieGasReleaseMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "AutoRiderStoppieMin", offsetof(AutoriderPars, AutoRiderStoppieMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "AutoRiderStoppieMax", offsetof(AutoriderPars, AutoRiderStoppieMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "AutoRiderStoppieBrakeReleaseMin", offsetof(AutoriderPars, AutoRiderStoppieBrakeReleaseMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "AutoRiderStoppieBrakeReleaseMax", offsetof(AutoriderPars, AutoRiderStoppieBrakeReleaseMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "AutoRiderForcedWheelieMin", offsetof(AutoriderPars, AutoRiderForcedWheelieMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "AutoRiderForcedWheelieMax", offsetof(AutoriderPars, AutoRiderForcedWheelieMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "AutoRiderForcedWheelieGasReleaseMin", offsetof(AutoriderPars, AutoRiderForcedWheelieGasReleaseMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[14], "AutoRiderForcedWheelieGasReleaseMax", offsetof(AutoriderPars, AutoRiderForcedWheelieGasReleaseMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[15], "AutoRiderForcedWheeliePitchSpeedMult", offsetof(AutoriderPars, AutoRiderForcedWheeliePitchSpeedMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[16], "AutoRiderForcedStoppieMin", offsetof(AutoriderPars, AutoRiderForcedStoppieMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[17], "AutoRiderForcedStoppieMax", offsetof(AutoriderPars, AutoRiderForcedStoppieMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[18], "AutoRiderForcedStoppieBrakeReleaseMin", offsetof(AutoriderPars, AutoRiderForcedStoppieBrakeReleaseMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[19], "AutoRiderForcedStoppieBrakeReleaseMax", offsetof(AutoriderPars, AutoRiderForcedStoppieBrakeReleaseMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[20], "AutoRiderForcedStoppiePitchSpeedMult", offsetof(AutoriderPars, AutoRiderForcedStoppiePitchSpeedMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[21], "AutoRiderTuckInThrottleThreshold", offsetof(AutoriderPars, AutoRiderTuckInThrottleThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[22], "AutoRiderTuckInFrontBrakeThreshold", offsetof(AutoriderPars, AutoRiderTuckInFrontBrakeThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[23], "AutoRiderTuckInSpeedThreshold", offsetof(AutoriderPars, AutoRiderTuckInSpeedThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[24], "AutoRiderTuckInLeanThreshold", offsetof(AutoriderPars, AutoRiderTuckInLeanThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[25], "AutoRiderTuckInDriverThreshold", offsetof(AutoriderPars, AutoRiderTuckInDriverThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[26], "AutoRiderPitchLimitOnHill", offsetof(AutoriderPars, AutoRiderPitchLimitOnHill), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[27], "AutoRiderMaxSpeedOnHill", offsetof(AutoriderPars, AutoRiderMaxSpeedOnHill), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[28], "AutoRiderTerrainNormalLimitOnHill", offsetof(AutoriderPars, AutoRiderTerrainNormalLimitOnHill), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 29);
  }
  return &s_class;
}

KIV::Metadata::Class* CounterSteerPars::GetMetadata() {
  static KIV::Metadata::ActionContainer<CounterSteerPars> s_actions;
  static KIV::Metadata::InstancerImpl<CounterSteerPars> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(CounterSteerPars), nullptr, 0, "CounterSteerPars", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[12];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "MinSpeedToActivate", offsetof(CounterSteerPars, MinSpeedToActivate), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "DriftCosTreshold", offsetof(CounterSteerPars, DriftCosTreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "MinAngleDiff", offsetof(CounterSteerPars, MinAngleDiff), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "MaxAngleDiff", offsetof(CounterSteerPars, MaxAngleDiff), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "MinSpeed", offsetof(CounterSteerPars, MinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "MaxSpeed", offsetof(CounterSteerPars, MaxSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "CounterSteerMinMult", offsetof(CounterSteerPars, CounterSteerMinMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "MinThrottleMult", offsetof(CounterSteerPars, MinThrottleMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "TargetAngleSteerFactor", offsetof(CounterSteerPars, TargetAngleSteerFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "DecaySpeed", offsetof(CounterSteerPars, DecaySpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "SteerFunctionWindow", offsetof(CounterSteerPars, SteerFunctionWindow), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "SteerFunctionSteepness", offsetof(CounterSteerPars, SteerFunctionSteepness), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 12);
  }
  return &s_class;
}

KIV::Metadata::Class* RoadAlignmentPars::GetMetadata() {
  static KIV::Metadata::ActionContainer<RoadAlignmentPars> s_actions;
  static KIV::Metadata::InstancerImpl<RoadAlignmentPars> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(RoadAlignmentPars), nullptr, 0, "RoadAlignmentPars", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[15];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "SteeringSpeed", offsetof(RoadAlignmentPars, SteeringSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "DirectionAngleMult", offsetof(RoadAlignmentPars, DirectionAngleMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "TargetAngleSteerFactor", offsetof(RoadAlignmentPars, TargetAngleSteerFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "MinSteerHelpFactor", offsetof(RoadAlignmentPars, MinSteerHelpFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "MaxSteerHelpFactor", offsetof(RoadAlignmentPars, MaxSteerHelpFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "SteerRestrictionMinSpeed", offsetof(RoadAlignmentPars, SteerRestrictionMinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "SteerRestrictionMaxSpeed", offsetof(RoadAlignmentPars, SteerRestrictionMaxSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "CurveMinInvRadius", offsetof(RoadAlignmentPars, CurveMinInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "SteerRestrictionAmount_StraightOversteer", offsetof(RoadAlignmentPars, SteerRestrictionAmount_StraightOversteer), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "SteerRestrictionAmount_StraightUndersteer", offsetof(RoadAlignmentPars, SteerRestrictionAmount_StraightUndersteer), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "SteerRestrictionAmount_CurveOversteer", offsetof(RoadAlignmentPars, SteerRestrictionAmount_CurveOversteer), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "SteerRestrictionAmount_CurveUndersteer", offsetof(RoadAlignmentPars, SteerRestrictionAmount_CurveUndersteer), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "LateralForceMult", offsetof(RoadAlignmentPars, LateralForceMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "LateralForce_MinSpeed", offsetof(RoadAlignmentPars, LateralForce_MinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[14], "LateralForce_MaxDirectionError", offsetof(RoadAlignmentPars, LateralForce_MaxDirectionError), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 15);
  }
  return &s_class;
}

KIV::Metadata::Class* AvoidancePars::GetMetadata() {
  static KIV::Metadata::ActionContainer<AvoidancePars> s_actions;
  static KIV::Metadata::InstancerImpl<AvoidancePars> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AvoidancePars), nullptr, 0, "AvoidancePars", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[39];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "AggressivityMinRaceTime", offsetof(AvoidancePars, AggressivityMinRaceTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "AggressivityMaxRaceTime", offsetof(AvoidancePars, AggressivityMaxRaceTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "MinOvertakeLateralDistance", offsetof(AvoidancePars, MinOvertakeLateralDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "MaxOvertakeLateralDistance", offsetof(AvoidancePars, MaxOvertakeLateralDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "MinOvertakeRearDetection", offsetof(AvoidancePars, MinOvertakeRearDetection), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "MaxOvertakeRearDetection", offsetof(AvoidancePars, MaxOvertakeRearDetection), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "WidthMultiplier", offsetof(AvoidancePars, WidthMultiplier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "GroupRepulsionBorder", offsetof(AvoidancePars, GroupRepulsionBorder), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "GroupDetecionWidth", offsetof(AvoidancePars, GroupDetecionWidth), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "GroupDetecionLength", offsetof(AvoidancePars, GroupDetecionLength), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "SpreadingSpeed", offsetof(AvoidancePars, SpreadingSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "GroupRepulsionSpeed", offsetof(AvoidancePars, GroupRepulsionSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "MaxDistTargetFromSidePosWhenAwayFromSpline", offsetof(AvoidancePars, MaxDistTargetFromSidePosWhenAwayFromSpline), sizeof(GReal), false);
    MakeProperty<GInt>(s_properties[13], "MinGroupRepulseN", offsetof(AvoidancePars, MinGroupRepulseN), sizeof(GInt), false);
    MakeProperty<GInt>(s_properties[14], "MaxGroupRepulseN", offsetof(AvoidancePars, MaxGroupRepulseN), sizeof(GInt), false);
    MakeProperty<GReal>(s_properties[15], "BlockingObsacleWidth", offsetof(AvoidancePars, BlockingObsacleWidth), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[16], "BlockingObsacleDetectionFrontalDistance", offsetof(AvoidancePars, BlockingObsacleDetectionFrontalDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[17], "DistanceFromBlockedBorder", offsetof(AvoidancePars, DistanceFromBlockedBorder), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[18], "BlockingObstacleMaxCollisionTime", offsetof(AvoidancePars, BlockingObstacleMaxCollisionTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[19], "BorderAvoidanceFactor", offsetof(AvoidancePars, BorderAvoidanceFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[20], "MaxDistFromSpline", offsetof(AvoidancePars, MaxDistFromSpline), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[21], "StartRaceTimeThrottleFactor", offsetof(AvoidancePars, StartRaceTimeThrottleFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[22], "FakeStartHelpIntensityForFirst", offsetof(AvoidancePars, FakeStartHelpIntensityForFirst), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[23], "FakeStartHelpIntensityForLast", offsetof(AvoidancePars, FakeStartHelpIntensityForLast), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[24], "TMin", offsetof(AvoidancePars, TMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[25], "TMax", offsetof(AvoidancePars, TMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[26], "AdditionalRadius", offsetof(AvoidancePars, AdditionalRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[27], "ForwardAccelerationThreshold", offsetof(AvoidancePars, ForwardAccelerationThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[28], "HeadingRateThreshold", offsetof(AvoidancePars, HeadingRateThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[29], "SteerMult", offsetof(AvoidancePars, SteerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[30], "SpeedMult", offsetof(AvoidancePars, SpeedMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[31], "DangerMult", offsetof(AvoidancePars, DangerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[32], "NonDangerMult", offsetof(AvoidancePars, NonDangerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[33], "DangerMultStartRace", offsetof(AvoidancePars, DangerMultStartRace), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[34], "NonDangerMultStartRace", offsetof(AvoidancePars, NonDangerMultStartRace), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[35], "SpeedCollisionTimeLimit", offsetof(AvoidancePars, SpeedCollisionTimeLimit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[36], "SteerCollisionTimeLimit", offsetof(AvoidancePars, SteerCollisionTimeLimit), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[37], "AlignToBordeWhenOutOfTrack", offsetof(AvoidancePars, AlignToBordeWhenOutOfTrack), sizeof(GBool), false);
    MakeProperty<GBool>(s_properties[38], "SlowlyRealignToSplineWhenOutOfMaxDistance", offsetof(AvoidancePars, SlowlyRealignToSplineWhenOutOfMaxDistance), sizeof(GBool), false);
    s_class.SetProperties(s_properties, 39);
  }
  return &s_class;
}

KIV::Metadata::Class* AvoidanceParsSafeMode::GetMetadata() {
  static KIV::Metadata::ActionContainer<AvoidanceParsSafeMode> s_actions;
  static KIV::Metadata::InstancerImpl<AvoidanceParsSafeMode> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AvoidanceParsSafeMode), nullptr, 0, "AvoidanceParsSafeMode", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[25];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "TMin", offsetof(AvoidanceParsSafeMode, TMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "TMax", offsetof(AvoidanceParsSafeMode, TMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "AdditionalRadius", offsetof(AvoidanceParsSafeMode, AdditionalRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "ForwardAccelerationThreshold", offsetof(AvoidanceParsSafeMode, ForwardAccelerationThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "HeadingRateThreshold", offsetof(AvoidanceParsSafeMode, HeadingRateThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "SteerMult", offsetof(AvoidanceParsSafeMode, SteerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "SpeedMult", offsetof(AvoidanceParsSafeMode, SpeedMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "DangerMult", offsetof(AvoidanceParsSafeMode, DangerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "NonDangerMult", offsetof(AvoidanceParsSafeMode, NonDangerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "SpeedCollisionTimeLimit", offsetof(AvoidanceParsSafeMode, SpeedCollisionTimeLimit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "SteerCollisionTimeLimit", offsetof(AvoidanceParsSafeMode, SteerCollisionTimeLimit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "ExtraSafetySpeed", offsetof(AvoidanceParsSafeMode, ExtraSafetySpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "SafetyArea", offsetof(AvoidanceParsSafeMode, SafetyArea), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "SafeOvertakeLateralDistance", offsetof(AvoidanceParsSafeMode, SafeOvertakeLateralDistance), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[14], "ForceSafeMode", offsetof(AvoidanceParsSafeMode, ForceSafeMode), sizeof(GBool), false);
    MakeProperty<GBool>(s_properties[15], "ForcedSafeModeOn", offsetof(AvoidanceParsSafeMode, ForcedSafeModeOn), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[16], "SafetyDistance1", offsetof(AvoidanceParsSafeMode, SafetyDistance1), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[17], "SafetyDistance2", offsetof(AvoidanceParsSafeMode, SafetyDistance2), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[18], "SafetyDistance3", offsetof(AvoidanceParsSafeMode, SafetyDistance3), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[19], "SafetyDistance4", offsetof(AvoidanceParsSafeMode, SafetyDistance4), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[20], "SafetyDistance1mult", offsetof(AvoidanceParsSafeMode, SafetyDistance1mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[21], "SafetyDistance2mult", offsetof(AvoidanceParsSafeMode, SafetyDistance2mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[22], "SafetyDistance3mult", offsetof(AvoidanceParsSafeMode, SafetyDistance3mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[23], "SafetyDistance4mult", offsetof(AvoidanceParsSafeMode, SafetyDistance4mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[24], "MaxDistFromSpline", offsetof(AvoidanceParsSafeMode, MaxDistFromSpline), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 25);
  }
  return &s_class;
}

KIV::Metadata::Class* RiderAnimationParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<RiderAnimationParams> s_actions;
  static KIV::Metadata::InstancerImpl<RiderAnimationParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(RiderAnimationParams), nullptr, 0, "RiderAnimationParams", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[15];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "PreTurnLegOutMinCurveInvRadius", offsetof(RiderAnimationParams, PreTurnLegOutMinCurveInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "PreTurnLegOutMinCurveLength", offsetof(RiderAnimationParams, PreTurnLegOutMinCurveLength), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "PreTurnLegOutMaxLean", offsetof(RiderAnimationParams, PreTurnLegOutMaxLean), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "PreTurnLegOutMaxOutOfTrack", offsetof(RiderAnimationParams, PreTurnLegOutMaxOutOfTrack), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "PreTurnLegOutMaxDistFromCurve", offsetof(RiderAnimationParams, PreTurnLegOutMaxDistFromCurve), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "PreTurnLegOutMinSpeed", offsetof(RiderAnimationParams, PreTurnLegOutMinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "PreTurnLegOutReturnTime", offsetof(RiderAnimationParams, PreTurnLegOutReturnTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "PreTurnFootOutProbability", offsetof(RiderAnimationParams, PreTurnFootOutProbability), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "PreTurnFootOutMaxLean", offsetof(RiderAnimationParams, PreTurnFootOutMaxLean), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "PelvisForwardMinCurveInvRadius", offsetof(RiderAnimationParams, PelvisForwardMinCurveInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "PelvisForwardMinCurveLength", offsetof(RiderAnimationParams, PelvisForwardMinCurveLength), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "PelvisForwardMaxLean", offsetof(RiderAnimationParams, PelvisForwardMaxLean), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "PelvisForwardMaxDistFromCurve", offsetof(RiderAnimationParams, PelvisForwardMaxDistFromCurve), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "PelvisForwardMinSpeed", offsetof(RiderAnimationParams, PelvisForwardMinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[14], "PelvisForwardMaxSpeed", offsetof(RiderAnimationParams, PelvisForwardMaxSpeed), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 15);
  }
  return &s_class;
}

KIV::Metadata::Class* QualifyingBehaviourParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<QualifyingBehaviourParams> s_actions;
  static KIV::Metadata::InstancerImpl<QualifyingBehaviourParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(QualifyingBehaviourParams), nullptr, 0, "QualifyingBehaviourParams", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[8];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "MinWaitInPit", offsetof(QualifyingBehaviourParams, MinWaitInPit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "MaxWaitInPit", offsetof(QualifyingBehaviourParams, MaxWaitInPit), sizeof(GReal), false);
    MakeProperty<GInt>(s_properties[2], "MinLapsPerTry", offsetof(QualifyingBehaviourParams, MinLapsPerTry), sizeof(GInt), false);
    MakeProperty<GInt>(s_properties[3], "MaxLapsPerTry", offsetof(QualifyingBehaviourParams, MaxLapsPerTry), sizeof(GInt), false);
    MakeProperty<GReal>(s_properties[4], "MinTimeOnTrackToGenerateTime", offsetof(QualifyingBehaviourParams, MinTimeOnTrackToGenerateTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "MaxTimeOnTrackToGenerateTime", offsetof(QualifyingBehaviourParams, MaxTimeOnTrackToGenerateTime), sizeof(GReal), false);
    MakeProperty<GInt>(s_properties[6], "PitlaneSplineDelta", offsetof(QualifyingBehaviourParams, PitlaneSplineDelta), sizeof(GInt), false);
    MakeProperty<GReal>(s_properties[7], "PitlaneSpeed", offsetof(QualifyingBehaviourParams, PitlaneSpeed), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 8);
  }
  return &s_class;
}

KIV::Metadata::Class* FallEvents::GetMetadata() {
  static KIV::Metadata::ActionContainer<FallEvents> s_actions;
  static KIV::Metadata::InstancerImpl<FallEvents> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(FallEvents), nullptr, 0, "FallEvents", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GBool>(s_properties[0], "EnableRandomFalls", offsetof(FallEvents, EnableRandomFalls), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[1], "EvaluationFrequency", offsetof(FallEvents, EvaluationFrequency), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "LeanLimitThreshold", offsetof(FallEvents, LeanLimitThreshold), sizeof(GReal), false);
    MakeArrayProperty<FallEventsLowSideEntry>(s_properties[3], "LowSideEntry", offsetof(FallEvents, LowSideEntry), sizeof(KIV::CGrowableArray<FallEventsLowSideEntry>), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* WarmUpLapParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<WarmUpLapParams> s_actions;
  static KIV::Metadata::InstancerImpl<WarmUpLapParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(WarmUpLapParams), nullptr, 0, "WarmUpLapParams", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "MaxSpeedMultiplierInWarmUpLap", offsetof(WarmUpLapParams, MaxSpeedMultiplierInWarmUpLap), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "MinSpeedMultiplierInWarmUpLap", offsetof(WarmUpLapParams, MinSpeedMultiplierInWarmUpLap), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "StartTimeOffsetBetweenRiders", offsetof(WarmUpLapParams, StartTimeOffsetBetweenRiders), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[3], "ReduceOvertakesInWarmUp", offsetof(WarmUpLapParams, ReduceOvertakesInWarmUp), sizeof(GBool), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* AI_TargetDistance::GetMetadata() {
  static KIV::Metadata::ActionContainer<AI_TargetDistance> s_actions;
  static KIV::Metadata::InstancerImpl<AI_TargetDistance> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AI_TargetDistance), nullptr, 0, "AI_TargetDistance", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "SpeedFactor", offsetof(AI_TargetDistance, SpeedFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "SpeedFactorExponential", offsetof(AI_TargetDistance, SpeedFactorExponential), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "SpeedFactorWet", offsetof(AI_TargetDistance, SpeedFactorWet), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* ExtraBehavioursParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<ExtraBehavioursParams> s_actions;
  static KIV::Metadata::InstancerImpl<ExtraBehavioursParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ExtraBehavioursParams), nullptr, 0, "ExtraBehavioursParams", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[5];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "LineCrossMaxTime", offsetof(ExtraBehavioursParams, LineCrossMaxTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "LineCrossMaxDistance", offsetof(ExtraBehavioursParams, LineCrossMaxDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "VehicleBrokenMaxTime", offsetof(ExtraBehavioursParams, VehicleBrokenMaxTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "VehicleBrokenWaitTime", offsetof(ExtraBehavioursParams, VehicleBrokenWaitTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "HumanVehicleBrokenWaitTime", offsetof(ExtraBehavioursParams, HumanVehicleBrokenWaitTime), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* FollowStartSplineParam::GetMetadata() {
  static KIV::Metadata::ActionContainer<FollowStartSplineParam> s_actions;
  static KIV::Metadata::InstancerImpl<FollowStartSplineParam> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(FollowStartSplineParam), nullptr, 0, "FollowStartSplineParam", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[3];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "AlignmentDuration", offsetof(FollowStartSplineParam, AlignmentDuration), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "MinPercentageDistance", offsetof(FollowStartSplineParam, MinPercentageDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "OverrideDriverTime", offsetof(FollowStartSplineParam, OverrideDriverTime), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* TrelmoNewParams::GetMetadata() {
  static KIV::Metadata::ActionContainer<TrelmoNewParams> s_actions;
  static KIV::Metadata::InstancerImpl<TrelmoNewParams> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(TrelmoNewParams), nullptr, 0, "TrelmoNewParams", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[42];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeUnitProperty<GReal>(s_properties[0], "AngleDiffMin", offsetof(TrelmoNewParams, AngleDiffMin), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[1], "AngleDiffMax", offsetof(TrelmoNewParams, AngleDiffMax), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[2], "JumpAngleDiffMin", offsetof(TrelmoNewParams, JumpAngleDiffMin), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[3], "JumpAngleDiffMax", offsetof(TrelmoNewParams, JumpAngleDiffMax), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[4], "TargetInterpMinSpeed", offsetof(TrelmoNewParams, TargetInterpMinSpeed), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeUnitProperty<GReal>(s_properties[5], "TargetInterpMaxSpeed", offsetof(TrelmoNewParams, TargetInterpMaxSpeed), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeProperty<GReal>(s_properties[6], "JumpMaxDistance", offsetof(TrelmoNewParams, JumpMaxDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "JumpAlignControlK", offsetof(TrelmoNewParams, JumpAlignControlK), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "JumpDistBorderMin", offsetof(TrelmoNewParams, JumpDistBorderMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "JumpDistBorderMax", offsetof(TrelmoNewParams, JumpDistBorderMax), sizeof(GReal), false);
    MakeUnitProperty<GReal>(s_properties[10], "JumpAngleAlignMin", offsetof(TrelmoNewParams, JumpAngleAlignMin), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[11], "JumpAngleAlignMax", offsetof(TrelmoNewParams, JumpAngleAlignMax), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[12], "JumpSpeedOnAlignMin", offsetof(TrelmoNewParams, JumpSpeedOnAlignMin), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeUnitProperty<GReal>(s_properties[13], "JumpSpeedOnAlignMax", offsetof(TrelmoNewParams, JumpSpeedOnAlignMax), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeProperty<GReal>(s_properties[14], "JumpThrottleCurvMin", offsetof(TrelmoNewParams, JumpThrottleCurvMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[15], "JumpThrottleCurvMax", offsetof(TrelmoNewParams, JumpThrottleCurvMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[16], "JumpThrottleMinMult", offsetof(TrelmoNewParams, JumpThrottleMinMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[17], "JumpAlignTimeToLandMin", offsetof(TrelmoNewParams, JumpAlignTimeToLandMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[18], "MaxLandingSteer", offsetof(TrelmoNewParams, MaxLandingSteer), sizeof(GReal), false);
    MakeUnitProperty<GReal>(s_properties[19], "YawRangeMinAngle", offsetof(TrelmoNewParams, YawRangeMinAngle), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[20], "YawRangeMaxAngle", offsetof(TrelmoNewParams, YawRangeMaxAngle), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeProperty<GReal>(s_properties[21], "YawRangeMin", offsetof(TrelmoNewParams, YawRangeMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[22], "YawRangeMax", offsetof(TrelmoNewParams, YawRangeMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[23], "YawModifier", offsetof(TrelmoNewParams, YawModifier), sizeof(GReal), false);
    MakeUnitProperty<GReal>(s_properties[24], "PitchRangeMinAngle", offsetof(TrelmoNewParams, PitchRangeMinAngle), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[25], "PitchRangeMaxAngle", offsetof(TrelmoNewParams, PitchRangeMaxAngle), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeProperty<GReal>(s_properties[26], "IdealSplineFrontThreshold", offsetof(TrelmoNewParams, IdealSplineFrontThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[27], "IdealSplineRearThreshold", offsetof(TrelmoNewParams, IdealSplineRearThreshold), sizeof(GReal), false);
    MakeProperty<GInt>(s_properties[28], "IdealSplineMinNumBlockingVehicles", offsetof(TrelmoNewParams, IdealSplineMinNumBlockingVehicles), sizeof(GInt), false);
    MakeUnitProperty<GReal>(s_properties[29], "IdealSplineMaxDeltaSpeed", offsetof(TrelmoNewParams, IdealSplineMaxDeltaSpeed), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeProperty<GBool>(s_properties[30], "EnableScrub", offsetof(TrelmoNewParams, EnableScrub), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[31], "ScrubMinDistance", offsetof(TrelmoNewParams, ScrubMinDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[32], "ScrubMaxDistance", offsetof(TrelmoNewParams, ScrubMaxDistance), sizeof(GReal), false);
    MakeUnitProperty<GReal>(s_properties[33], "ScrubMaxAngle", offsetof(TrelmoNewParams, ScrubMaxAngle), sizeof(GReal), KIV::Metadata::kXmlAngle, false);
    MakeUnitProperty<GReal>(s_properties[34], "ScrubMinSpeed", offsetof(TrelmoNewParams, ScrubMinSpeed), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeProperty<GReal>(s_properties[35], "ScrubMinTime", offsetof(TrelmoNewParams, ScrubMinTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[36], "ScrubMaxTime", offsetof(TrelmoNewParams, ScrubMaxTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[37], "VehicleRadius", offsetof(TrelmoNewParams, VehicleRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[38], "MinBrakingTimeThreshold", offsetof(TrelmoNewParams, MinBrakingTimeThreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[39], "BrakeFactor", offsetof(TrelmoNewParams, BrakeFactor), sizeof(GReal), false);
    MakeUnitProperty<GReal>(s_properties[40], "MinSpeedToKeep", offsetof(TrelmoNewParams, MinSpeedToKeep), sizeof(GReal), KIV::Metadata::kXmlSpeed, false);
    MakeProperty<GReal>(s_properties[41], "OvertakeDeltaPosition", offsetof(TrelmoNewParams, OvertakeDeltaPosition), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 42);
  }
  return &s_class;
}

KIV::Metadata::Class* AI_Parameters::GetMetadata() {
  static KIV::Metadata::ActionContainer<AI_Parameters> s_actions;
  static KIV::Metadata::InstancerImpl<AI_Parameters> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AI_Parameters), nullptr, 0, "AI_Parameters", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[163];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GInt>(s_properties[0], "FollowerNOfNodes", offsetof(AI_Parameters, FollowerNOfNodes), sizeof(GInt), false);
    MakeProperty<GReal>(s_properties[1], "BlockedCheck_Count", offsetof(AI_Parameters, BlockedCheck_Count), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "MinDistanceCovered", offsetof(AI_Parameters, MinDistanceCovered), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "MinSpeedBlocked", offsetof(AI_Parameters, MinSpeedBlocked), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "OutOfTrack_Self", offsetof(AI_Parameters, OutOfTrack_Self), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "SplineThrottle_MultTreshold", offsetof(AI_Parameters, SplineThrottle_MultTreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "SplineBrake_MultTreshold", offsetof(AI_Parameters, SplineBrake_MultTreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "AIGetTarget_SpeedFactor_RaceStart", offsetof(AI_Parameters, AIGetTarget_SpeedFactor_RaceStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "AIGetTarget_SpeedFactorExponential_RaceStart", offsetof(AI_Parameters, AIGetTarget_SpeedFactorExponential_RaceStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "AngleSteerFactor", offsetof(AI_Parameters, AngleSteerFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "AngleSteerMultInAir", offsetof(AI_Parameters, AngleSteerMultInAir), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "LeanToleranceInAir", offsetof(AI_Parameters, LeanToleranceInAir), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "MinVerticalSpeed", offsetof(AI_Parameters, MinVerticalSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "LeanFactorInAir", offsetof(AI_Parameters, LeanFactorInAir), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[14], "FollowSplineTarget_Treshold", offsetof(AI_Parameters, FollowSplineTarget_Treshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[15], "LeaveAccAngle", offsetof(AI_Parameters, LeaveAccAngle), sizeof(GReal), false);
    MakeProperty<GInt>(s_properties[16], "AINodesAtSpeedZero", offsetof(AI_Parameters, AINodesAtSpeedZero), sizeof(GInt), false);
    MakeProperty<GInt>(s_properties[17], "AINodesAtSpeedZero_RaceStart", offsetof(AI_Parameters, AINodesAtSpeedZero_RaceStart), sizeof(GInt), false);
    MakeProperty<GInt>(s_properties[18], "AINodesAtSpeedZero_Pitlane", offsetof(AI_Parameters, AINodesAtSpeedZero_Pitlane), sizeof(GInt), false);
    MakeProperty<GInt>(s_properties[19], "PlayerNodesAtSpeedZero", offsetof(AI_Parameters, PlayerNodesAtSpeedZero), sizeof(GInt), false);
    MakeProperty<GReal>(s_properties[20], "LowSteer_Speed1", offsetof(AI_Parameters, LowSteer_Speed1), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[21], "LowSteer_Speed2", offsetof(AI_Parameters, LowSteer_Speed2), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[22], "LowSteer_Mult", offsetof(AI_Parameters, LowSteer_Mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[23], "SteerHelpAmount", offsetof(AI_Parameters, SteerHelpAmount), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[24], "ThrottleHelpAmount", offsetof(AI_Parameters, ThrottleHelpAmount), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[25], "SteerAdjustmentLimit", offsetof(AI_Parameters, SteerAdjustmentLimit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[26], "DetectFallTreshold", offsetof(AI_Parameters, DetectFallTreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[27], "RaceFinishedBrakeDelay", offsetof(AI_Parameters, RaceFinishedBrakeDelay), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[28], "LeaveDefense_Distance", offsetof(AI_Parameters, LeaveDefense_Distance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[29], "DefenseDistance", offsetof(AI_Parameters, DefenseDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[30], "NoDefenseTime", offsetof(AI_Parameters, NoDefenseTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[31], "OutOfTrackOpponent", offsetof(AI_Parameters, OutOfTrackOpponent), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[32], "OvertakeDistance", offsetof(AI_Parameters, OvertakeDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[33], "AvoidDistance", offsetof(AI_Parameters, AvoidDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[34], "ComputeOvertake_VehicleLen", offsetof(AI_Parameters, ComputeOvertake_VehicleLen), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[35], "ComputeOvertake_SideDistanceTreshold", offsetof(AI_Parameters, ComputeOvertake_SideDistanceTreshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[36], "ComputeOvertake_MinLateralDistance", offsetof(AI_Parameters, ComputeOvertake_MinLateralDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[37], "ComputeOvertake_MinDistance", offsetof(AI_Parameters, ComputeOvertake_MinDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[38], "Def_Steer_Mult", offsetof(AI_Parameters, Def_Steer_Mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[39], "SideDistFactorHuman", offsetof(AI_Parameters, SideDistFactorHuman), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[40], "SideDistFactorCpu", offsetof(AI_Parameters, SideDistFactorCpu), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[41], "Overt_Lateral_Offs", offsetof(AI_Parameters, Overt_Lateral_Offs), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[42], "Overt_Steer_Mult_Human", offsetof(AI_Parameters, Overt_Steer_Mult_Human), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[43], "Overt_Steer_Mult", offsetof(AI_Parameters, Overt_Steer_Mult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[44], "IncSteerFactor", offsetof(AI_Parameters, IncSteerFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[45], "GoDown_InvRadius_Treshold", offsetof(AI_Parameters, GoDown_InvRadius_Treshold), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[46], "Recover_Count", offsetof(AI_Parameters, Recover_Count), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[47], "Brake_Count", offsetof(AI_Parameters, Brake_Count), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[48], "PID_SteerLateralProportional", offsetof(AI_Parameters, PID_SteerLateralProportional), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[49], "PID_SteerLateralIntegral", offsetof(AI_Parameters, PID_SteerLateralIntegral), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[50], "PID_SteerLateralDerivative", offsetof(AI_Parameters, PID_SteerLateralDerivative), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[51], "PID_SteerLateralMaxError", offsetof(AI_Parameters, PID_SteerLateralMaxError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[52], "PID_SteerLateralMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerLateralMaxDeltaOutput), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[53], "PID_SteerVelocityProportional", offsetof(AI_Parameters, PID_SteerVelocityProportional), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[54], "PID_SteerVelocityIntegral", offsetof(AI_Parameters, PID_SteerVelocityIntegral), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[55], "PID_SteerVelocityDerivative", offsetof(AI_Parameters, PID_SteerVelocityDerivative), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[56], "PID_SteerVelocityMaxError", offsetof(AI_Parameters, PID_SteerVelocityMaxError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[57], "PID_SteerVelocityMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerVelocityMaxDeltaOutput), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[58], "PID_SteerDirectionProportional", offsetof(AI_Parameters, PID_SteerDirectionProportional), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[59], "PID_SteerDirectionIntegral", offsetof(AI_Parameters, PID_SteerDirectionIntegral), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[60], "PID_SteerDirectionDerivative", offsetof(AI_Parameters, PID_SteerDirectionDerivative), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[61], "PID_SteerDirectionMaxError", offsetof(AI_Parameters, PID_SteerDirectionMaxError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[62], "PID_SteerDirectionMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerDirectionMaxDeltaOutput), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[63], "PID_SteerLeanProportional", offsetof(AI_Parameters, PID_SteerLeanProportional), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[64], "PID_SteerLeanIntegral", offsetof(AI_Parameters, PID_SteerLeanIntegral), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[65], "PID_SteerLeanDerivative", offsetof(AI_Parameters, PID_SteerLeanDerivative), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[66], "PID_SteerLeanMaxError", offsetof(AI_Parameters, PID_SteerLeanMaxError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[67], "PID_SteerLeanMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerLeanMaxDeltaOutput), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[68], "PID_SteerLeanVelocityProportional", offsetof(AI_Parameters, PID_SteerLeanVelocityProportional), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[69], "PID_SteerLeanVelocityIntegral", offsetof(AI_Parameters, PID_SteerLeanVelocityIntegral), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[70], "PID_SteerLeanVelocityDerivative", offsetof(AI_Parameters, PID_SteerLeanVelocityDerivative), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[71], "PID_SteerLeanVelocityMaxError", offsetof(AI_Parameters, PID_SteerLeanVelocityMaxError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[72], "PID_SteerLeanVelocityMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerLeanVelocityMaxDeltaOutput), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[73], "PID_ThrottleBrakeProportional", offsetof(AI_Parameters, PID_ThrottleBrakeProportional), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[74], "PID_ThrottleBrakeIntegral", offsetof(AI_Parameters, PID_ThrottleBrakeIntegral), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[75], "PID_ThrottleBrakeDerivative", offsetof(AI_Parameters, PID_ThrottleBrakeDerivative), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[76], "PID_ThrottleBrakeMaxError", offsetof(AI_Parameters, PID_ThrottleBrakeMaxError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[77], "BurningStart_MinDelay", offsetof(AI_Parameters, BurningStart_MinDelay), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[78], "BadStart_MaxDelay", offsetof(AI_Parameters, BadStart_MaxDelay), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[79], "StartAccelMinTime", offsetof(AI_Parameters, StartAccelMinTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[80], "StartAccelMaxTime", offsetof(AI_Parameters, StartAccelMaxTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[81], "StartDecelMinTime", offsetof(AI_Parameters, StartDecelMinTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[82], "StartDecelMaxTime", offsetof(AI_Parameters, StartDecelMaxTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[83], "StartIdleMinTime", offsetof(AI_Parameters, StartIdleMinTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[84], "StartIdleMaxTime", offsetof(AI_Parameters, StartIdleMaxTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[85], "ThrottleAccelInterpolationDeltaSpeed", offsetof(AI_Parameters, ThrottleAccelInterpolationDeltaSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[86], "ThrottleOpenSpeed", offsetof(AI_Parameters, ThrottleOpenSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[87], "ThrottleCloseSpeed", offsetof(AI_Parameters, ThrottleCloseSpeed), sizeof(GReal), false);
    MakeProperty<CZL_AI_CollParameters>(s_properties[88], "HumanCollisionParams", offsetof(AI_Parameters, HumanCollisionParams), sizeof(CZL_AI_CollParameters), false);
    MakeProperty<CZL_AI_CollParameters>(s_properties[89], "AICollisionParams", offsetof(AI_Parameters, AICollisionParams), sizeof(CZL_AI_CollParameters), false);
    MakeProperty<AIRubberbandPars[10]>(s_properties[90], "Rubberband", offsetof(AI_Parameters, Rubberband), sizeof(AIRubberbandPars[10]), false);
    MakeProperty<GReal>(s_properties[91], "RubberbandMinActivationDelay", offsetof(AI_Parameters, RubberbandMinActivationDelay), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[92], "RubberbandMaxActivationDelay", offsetof(AI_Parameters, RubberbandMaxActivationDelay), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[93], "RubberbandMaxInvRadius", offsetof(AI_Parameters, RubberbandMaxInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[94], "SteerBorderLimit", offsetof(AI_Parameters, SteerBorderLimit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[95], "SteerErrorStraightMaxInvRadius", offsetof(AI_Parameters, SteerErrorStraightMaxInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[96], "MaxStraightSplineTargetError", offsetof(AI_Parameters, MaxStraightSplineTargetError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[97], "MaxCurveSplineTargetError", offsetof(AI_Parameters, MaxCurveSplineTargetError), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[98], "SplineTargetErrorMovementSpeed", offsetof(AI_Parameters, SplineTargetErrorMovementSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[99], "MinDecelerationMultiplier", offsetof(AI_Parameters, MinDecelerationMultiplier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[100], "MaxDecelerationMultiplier", offsetof(AI_Parameters, MaxDecelerationMultiplier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[101], "FakePendenceInvRadius", offsetof(AI_Parameters, FakePendenceInvRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[102], "NormalLimit", offsetof(AI_Parameters, NormalLimit), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[103], "StartingMinDelay", offsetof(AI_Parameters, StartingMinDelay), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[104], "StartingMaxDelay", offsetof(AI_Parameters, StartingMaxDelay), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[105], "MoveTargetAtStart", offsetof(AI_Parameters, MoveTargetAtStart), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[106], "TimeToCloseThrottleInAir", offsetof(AI_Parameters, TimeToCloseThrottleInAir), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[107], "TimeToOpenThrottleBeforeLanding", offsetof(AI_Parameters, TimeToOpenThrottleBeforeLanding), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[108], "RallyCurveSteerMult", offsetof(AI_Parameters, RallyCurveSteerMult), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[109], "RallyHandbrakeSpeed", offsetof(AI_Parameters, RallyHandbrakeSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[110], "RallyThrottleAndHandBrakeInvRadius", offsetof(AI_Parameters, RallyThrottleAndHandBrakeInvRadius), sizeof(GReal), false);
    MakeProperty<AutoBrakePars>(s_properties[111], "AIBrakeHelp", offsetof(AI_Parameters, AIBrakeHelp), sizeof(AutoBrakePars), false);
    MakeProperty<AutoBrakePars>(s_properties[112], "PlayerBrakeHelp", offsetof(AI_Parameters, PlayerBrakeHelp), sizeof(AutoBrakePars), false);
    MakeProperty<CounterSteerPars>(s_properties[113], "CounterSteer", offsetof(AI_Parameters, CounterSteer), sizeof(CounterSteerPars), false);
    MakeProperty<RoadAlignmentPars>(s_properties[114], "RoadAlignmentHelp", offsetof(AI_Parameters, RoadAlignmentHelp), sizeof(RoadAlignmentPars), false);
    MakeProperty<AvoidancePars>(s_properties[115], "Avoidance", offsetof(AI_Parameters, Avoidance), sizeof(AvoidancePars), false);
    MakeProperty<AvoidanceParsSafeMode>(s_properties[116], "AvoidanceSafeMode", offsetof(AI_Parameters, AvoidanceSafeMode), sizeof(AvoidanceParsSafeMode), false);
    MakeProperty<RiderAnimationParams>(s_properties[117], "RiderAnimation", offsetof(AI_Parameters, RiderAnimation), sizeof(RiderAnimationParams), false);
    MakeProperty<QualifyingBehaviourParams>(s_properties[118], "QualifyingBehaviour", offsetof(AI_Parameters, QualifyingBehaviour), sizeof(QualifyingBehaviourParams), false);
    MakeProperty<WarmUpLapParams>(s_properties[119], "WarmUpLapBehaviour", offsetof(AI_Parameters, WarmUpLapBehaviour), sizeof(WarmUpLapParams), false);
    MakeProperty<::FallEvents>(s_properties[120], "FallEvents", offsetof(AI_Parameters, FallEvents), sizeof(::FallEvents), false);
    MakeProperty<ExtraBehavioursParams>(s_properties[121], "ExtraBehaviours", offsetof(AI_Parameters, ExtraBehaviours), sizeof(ExtraBehavioursParams), false);
    MakeProperty<CustomRallyParams>(s_properties[122], "CustomRallyPars", offsetof(AI_Parameters, CustomRallyPars), sizeof(CustomRallyParams), false);
    MakeProperty<AutoriderPars>(s_properties[123], "PlayerAutorider", offsetof(AI_Parameters, PlayerAutorider), sizeof(AutoriderPars), false);
    MakeProperty<AutoriderPars>(s_properties[124], "AIAutoRider", offsetof(AI_Parameters, AIAutoRider), sizeof(AutoriderPars), false);
    MakeProperty<Track_AIConfig*>(s_properties[125], "TrackAIConfig", offsetof(AI_Parameters, TrackAIConfig), sizeof(Track_AIConfig*), false).SetFlag(KIV::Metadata::kPropertyOwned, true);
    MakeProperty<AI_TargetDistance>(s_properties[126], "AITargetDistance", offsetof(AI_Parameters, AITargetDistance), sizeof(AI_TargetDistance), false);
    MakeProperty<AI_TargetDistance>(s_properties[127], "PlayerTargetDistance", offsetof(AI_Parameters, PlayerTargetDistance), sizeof(AI_TargetDistance), false);
    MakeProperty<::TrelmoNewParams>(s_properties[128], "TrelmoNewParams", offsetof(AI_Parameters, TrelmoNewParams), sizeof(::TrelmoNewParams), false);
    MakeProperty<GReal>(s_properties[129], "SpeedReduction", offsetof(AI_Parameters, SpeedReduction), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[130], "SpeedReductionWet", offsetof(AI_Parameters, SpeedReductionWet), sizeof(GReal), false);
    MakeProperty<::FollowStartSplineParam>(s_properties[131], "FollowStartSplineParam", offsetof(AI_Parameters, FollowStartSplineParam), sizeof(::FollowStartSplineParam), false);
    MakeProperty<GReal>(s_properties[132], "ThrottleDecelInterpolationDeltaSpeed", offsetof(AI_Parameters, ThrottleDecelInterpolationDeltaSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[133], "ThrottleStartInterpolationDeltaAngle", offsetof(AI_Parameters, ThrottleStartInterpolationDeltaAngle), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[134], "ThrottleEndInterpolationDeltaAngle", offsetof(AI_Parameters, ThrottleEndInterpolationDeltaAngle), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[135], "BrakeInterpolationMinDeltaSpeed", offsetof(AI_Parameters, BrakeInterpolationMinDeltaSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[136], "BrakeInterpolationMaxDeltaSpeed", offsetof(AI_Parameters, BrakeInterpolationMaxDeltaSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[137], "BrakeEndInterpolationDeltaAngle", offsetof(AI_Parameters, BrakeEndInterpolationDeltaAngle), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[138], "UseNewHandling", offsetof(AI_Parameters, UseNewHandling), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[139], "AutoCountersteer_Duration", offsetof(AI_Parameters, AutoCountersteer_Duration), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[140], "AutoCountersteer_Angle", offsetof(AI_Parameters, AutoCountersteer_Angle), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[141], "AutoCountersteer_TargetAngleSteerFactor", offsetof(AI_Parameters, AutoCountersteer_TargetAngleSteerFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[142], "ScrubRightJumpAnticipation", offsetof(AI_Parameters, ScrubRightJumpAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[143], "ScrubRightLandAnticipation", offsetof(AI_Parameters, ScrubRightLandAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[144], "ScrubEarlyJumpAnticipation", offsetof(AI_Parameters, ScrubEarlyJumpAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[145], "ScrubEarlyLandAnticipation", offsetof(AI_Parameters, ScrubEarlyLandAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[146], "ScrubLateJumpAnticipation", offsetof(AI_Parameters, ScrubLateJumpAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[147], "ScrubLateLandAnticipation", offsetof(AI_Parameters, ScrubLateLandAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[148], "ProbabilityEarlyJumpAnticipation", offsetof(AI_Parameters, ProbabilityEarlyJumpAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[149], "ProbabilityLateJumpAnticipation", offsetof(AI_Parameters, ProbabilityLateJumpAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[150], "ProbabilityEarlyLandAnticipation", offsetof(AI_Parameters, ProbabilityEarlyLandAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[151], "ProbabilityLateLandAnticipation", offsetof(AI_Parameters, ProbabilityLateLandAnticipation), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[152], "ProbabilityScrubbingSuccess", offsetof(AI_Parameters, ProbabilityScrubbingSuccess), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[153], "ProbabilityScrubbing", offsetof(AI_Parameters, ProbabilityScrubbing), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[154], "MaxAngleToTargetDifference", offsetof(AI_Parameters, MaxAngleToTargetDifference), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[155], "ScrubMinSpeed", offsetof(AI_Parameters, ScrubMinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[156], "ScrubActivationDelay", offsetof(AI_Parameters, ScrubActivationDelay), sizeof(GReal), false);
    MakeProperty<GInt>(s_properties[157], "NumAIToIgnoreActivationDelay", offsetof(AI_Parameters, NumAIToIgnoreActivationDelay), sizeof(GInt), false);
    MakeProperty<GReal>(s_properties[158], "AutoBrake_ThrottleReductionFactor", offsetof(AI_Parameters, AutoBrake_ThrottleReductionFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[159], "AutoBrake_Amount", offsetof(AI_Parameters, AutoBrake_Amount), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[160], "AutoBrake_HandbrakeSpeed", offsetof(AI_Parameters, AutoBrake_HandbrakeSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[161], "AutoBrake_MaxBlend", offsetof(AI_Parameters, AutoBrake_MaxBlend), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[162], "AutoBrake_HandBrakeMinInvRadius", offsetof(AI_Parameters, AutoBrake_HandBrakeMinInvRadius), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 163);
  }
  return &s_class;
}

// Start-up object: the class is known by name before any data is read.
[[maybe_unused]] static KIV::Metadata::Class* const g_pAI_ParametersMetadata = AI_Parameters::GetMetadata();
