#include "ai/AITuningRecords.h"

#include <cstddef>

#include "genericlib/meta/MapProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

CAIPerformanceModifiersSet::~CAIPerformanceModifiersSet() {
  for (SZL_AIPerformanceModifier* modifier : PerfModifier) DestroyAIRecord(modifier);
}

Track_AIConfig::~Track_AIConfig() {
  for (CAIPerformanceModifiersSet* set : PerfModifiers) DestroyAIRecord(set);
  for (auto& entry : JumpSpeedInfo) DestroyAIRecord(entry.value);
}

GReal Track_AIConfig::GetTireGripBoost(GInt) const { return TireGripBoostWet; }

const DriverFavouriteTrack* Driver_AIConfig::FindFavouriteTrack(const CObjectId& trackId) const {
  for (const DriverFavouriteTrack& track : FavouriteTracks) {
    if (track.TrackId == trackId) return &track;
  }
  return nullptr;
}

const ClassID& AIDebugInfo::GetClassID() const {
  static const ClassID s_id("AIDebugInfo", nullptr);
  return s_id;
}

const ClassID& BikeAIDebugInfo::GetClassID() const {
  static const ClassID s_id("BikeAIDebugInfo", &AIDebugInfo().GetClassID());
  return s_id;
}

// The debug records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SZL_AIPerformanceModifier::GetMetadata() {
  static KIV::Metadata::ActionContainer<SZL_AIPerformanceModifier> s_actions;
  static KIV::Metadata::InstancerImpl<SZL_AIPerformanceModifier> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(SZL_AIPerformanceModifier), nullptr, 0, "SZL_AIPerformanceModifier", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[8];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "StartDistance", offsetof(SZL_AIPerformanceModifier, StartDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "EndDistance", offsetof(SZL_AIPerformanceModifier, EndDistance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "GripModifier", offsetof(SZL_AIPerformanceModifier, GripModifier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "DecModifier", offsetof(SZL_AIPerformanceModifier, DecModifier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "WetGripModifier", offsetof(SZL_AIPerformanceModifier, WetGripModifier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "WetDecModifier", offsetof(SZL_AIPerformanceModifier, WetDecModifier), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[6], "IsJump", offsetof(SZL_AIPerformanceModifier, IsJump), sizeof(GBool), false);
    MakeProperty<GBool>(s_properties[7], "m_bDecrementGrip", offsetof(SZL_AIPerformanceModifier, m_bDecrementGrip), sizeof(GBool), false);
    s_class.SetProperties(s_properties, 8);
  }
  return &s_class;
}

KIV::Metadata::Class* CAIPerformanceModifiersSet::GetMetadata() {
  static KIV::Metadata::ActionContainer<CAIPerformanceModifiersSet> s_actions;
  static KIV::Metadata::InstancerImpl<CAIPerformanceModifiersSet> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(CAIPerformanceModifiersSet), nullptr, 0, "CAIPerformanceModifiersSet", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "SplineId", offsetof(CAIPerformanceModifiersSet, SplineId), sizeof(CObjectId), false);
    MakeArrayProperty<SZL_AIPerformanceModifier*>(s_properties[1], "PerfModifier", offsetof(CAIPerformanceModifiersSet, PerfModifier), sizeof(KIV::CGrowableArray<SZL_AIPerformanceModifier*>), false).SetFlag(KIV::Metadata::kPropertyOwned, true);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* SZL_AIJumpSpeedInfo::GetMetadata() {
  static KIV::Metadata::ActionContainer<SZL_AIJumpSpeedInfo> s_actions;
  static KIV::Metadata::InstancerImpl<SZL_AIJumpSpeedInfo> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(SZL_AIJumpSpeedInfo), nullptr, 0, "CAIJumpSpeedInfo", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "dummy", offsetof(SZL_AIJumpSpeedInfo, dummy), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* CAIJumpSpeedInfo::GetMetadata() {
  static KIV::Metadata::ActionContainer<CAIJumpSpeedInfo> s_actions;
  static KIV::Metadata::InstancerImpl<CAIJumpSpeedInfo> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(CAIJumpSpeedInfo), nullptr, 0, "CAIJumpSpeedInfo", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeArrayProperty<SZL_AIJumpSpeedInfo>(s_properties[0], "", offsetof(CAIJumpSpeedInfo, Entries), sizeof(KIV::CGrowableArray<SZL_AIJumpSpeedInfo>), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* Track_AIConfig::GetMetadata() {
  static KIV::Metadata::ActionContainer<Track_AIConfig> s_actions;
  static KIV::Metadata::InstancerImpl<Track_AIConfig> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(Track_AIConfig), nullptr, 0, "Track_AIConfig", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[22];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "PitLaneSplineEnterSpeed", offsetof(Track_AIConfig, PitLaneSplineEnterSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "PitLaneSplineExitSpeed", offsetof(Track_AIConfig, PitLaneSplineExitSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "TireGripBoostWet", offsetof(Track_AIConfig, TireGripBoostWet), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "TireGripBoost", offsetof(Track_AIConfig, TireGripBoost), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "AvgSpeed_CompleteRace_Tweak", offsetof(Track_AIConfig, AvgSpeed_CompleteRace_Tweak), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "SafeZoneStart", offsetof(Track_AIConfig, SafeZoneStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "SafeZoneEnd", offsetof(Track_AIConfig, SafeZoneEnd), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "ForceNearTargetStart", offsetof(Track_AIConfig, ForceNearTargetStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "ForceNearTargetEnd", offsetof(Track_AIConfig, ForceNearTargetEnd), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "NodesAtSpeedZeroInNearTargetMode", offsetof(Track_AIConfig, NodesAtSpeedZeroInNearTargetMode), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "Target_SpeedFactorInNearTargetMode", offsetof(Track_AIConfig, Target_SpeedFactorInNearTargetMode), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "ExponentialInNearTargetMode", offsetof(Track_AIConfig, ExponentialInNearTargetMode), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "NoTargetErrorsStart", offsetof(Track_AIConfig, NoTargetErrorsStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "NoTargetErrorsEnd", offsetof(Track_AIConfig, NoTargetErrorsEnd), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[14], "DangerMultStartRace", offsetof(Track_AIConfig, DangerMultStartRace), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[15], "NonDangerMultStartRace", offsetof(Track_AIConfig, NonDangerMultStartRace), sizeof(GReal), false);
    MakeProperty<GBool>(s_properties[16], "UseAlignToTargetSpeedOnStart", offsetof(Track_AIConfig, UseAlignToTargetSpeedOnStart), sizeof(GBool), false);
    MakeProperty<GReal>(s_properties[17], "AlignToTargetSpeedPercentage", offsetof(Track_AIConfig, AlignToTargetSpeedPercentage), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[18], "SteerCollisionTimeLimitOnStart", offsetof(Track_AIConfig, SteerCollisionTimeLimitOnStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[19], "SpeedCollisionTimeLimitOnStart", offsetof(Track_AIConfig, SpeedCollisionTimeLimitOnStart), sizeof(GReal), false);
    MakeArrayProperty<CAIPerformanceModifiersSet*>(s_properties[20], "PerfModifiers", offsetof(Track_AIConfig, PerfModifiers), sizeof(KIV::CGrowableArray<CAIPerformanceModifiersSet*>), false).SetFlag(KIV::Metadata::kPropertyOwned, true);
    MakeMapProperty<KIV::MapArray<CObjectId, CAIJumpSpeedInfo*, CObjectIdLess>, true>(s_properties[21], "JumpSpeedInfo", offsetof(Track_AIConfig, JumpSpeedInfo), false);
    s_class.SetProperties(s_properties, 22);
  }
  return &s_class;
}

KIV::Metadata::Class* DriverFavouriteTrack::GetMetadata() {
  static KIV::Metadata::ActionContainer<DriverFavouriteTrack> s_actions;
  static KIV::Metadata::InstancerImpl<DriverFavouriteTrack> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(DriverFavouriteTrack), nullptr, 0, "FavouriteTrack", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "TrackId", offsetof(DriverFavouriteTrack, TrackId), sizeof(CObjectId), false);
    MakeProperty<GReal>(s_properties[1], "RacePerformance", offsetof(DriverFavouriteTrack, RacePerformance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "TimeGenerationMin", offsetof(DriverFavouriteTrack, TimeGenerationMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "TimeGenerationMax", offsetof(DriverFavouriteTrack, TimeGenerationMax), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* Driver_AIConfig::GetMetadata() {
  static KIV::Metadata::ActionContainer<Driver_AIConfig> s_actions;
  static KIV::Metadata::InstancerImpl<Driver_AIConfig> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(Driver_AIConfig), nullptr, 0, "Driver_AIConfig", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[16];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "DriverId", offsetof(Driver_AIConfig, DriverId), sizeof(CObjectId), false);
    MakeProperty<GReal>(s_properties[1], "RacePerformance", offsetof(Driver_AIConfig, RacePerformance), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "Aggressivity", offsetof(Driver_AIConfig, Aggressivity), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "Fighting", offsetof(Driver_AIConfig, Fighting), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "Smoothness", offsetof(Driver_AIConfig, Smoothness), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "Braking", offsetof(Driver_AIConfig, Braking), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "Lowside", offsetof(Driver_AIConfig, Lowside), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "Highside", offsetof(Driver_AIConfig, Highside), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "WetTrackSkill", offsetof(Driver_AIConfig, WetTrackSkill), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "PreTurnFootOutProbability", offsetof(Driver_AIConfig, PreTurnFootOutProbability), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "TimeGenerationMin", offsetof(Driver_AIConfig, TimeGenerationMin), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "TimeGenerationMax", offsetof(Driver_AIConfig, TimeGenerationMax), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "BrakingError", offsetof(Driver_AIConfig, BrakingError), sizeof(GReal), false);
    MakeArrayProperty<DriverFavouriteTrack>(s_properties[13], "FavouriteTracks", offsetof(Driver_AIConfig, FavouriteTracks), sizeof(KIV::CGrowableArray<DriverFavouriteTrack>), false);
    MakeProperty<GReal>(s_properties[14], "AggressivenessOnStart", offsetof(Driver_AIConfig, AggressivenessOnStart), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[15], "ScrubProbability", offsetof(Driver_AIConfig, ScrubProbability), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 16);
  }
  return &s_class;
}

KIV::Metadata::Class* DriverSkillList::GetMetadata() {
  static KIV::Metadata::ActionContainer<DriverSkillList> s_actions;
  static KIV::Metadata::InstancerImpl<DriverSkillList> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(DriverSkillList), nullptr, 0, "DriverSkillList", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<Driver_AIConfig>(s_properties[0], "DefaultSkills", offsetof(DriverSkillList, DefaultSkills), sizeof(Driver_AIConfig), false);
    MakeArrayProperty<Driver_AIConfig>(s_properties[1], "Driver", offsetof(DriverSkillList, Driver), sizeof(KIV::CGrowableArray<Driver_AIConfig>), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* AIDifficultyModifiers::GetMetadata() {
  static KIV::Metadata::ActionContainer<AIDifficultyModifiers> s_actions;
  static KIV::Metadata::InstancerImpl<AIDifficultyModifiers> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AIDifficultyModifiers), nullptr, 0, "AIDifficultyModifiers", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "RacePerformanceModifier", offsetof(AIDifficultyModifiers, RacePerformanceModifier), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "TimeGenerationModifier", offsetof(AIDifficultyModifiers, TimeGenerationModifier), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* AIDebugInfo::GetMetadata() {
  static KIV::Metadata::ActionContainer<AIDebugInfo> s_actions;
  static KIV::Metadata::InstancerImpl<AIDebugInfo> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(AIDebugInfo), nullptr, 0, "AIDebugInfo", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[20];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeGetterProperty<ClassID, AIDebugInfo>(s_properties[0], "ClassID", &AIDebugInfo::GetClassID, false);
    MakeProperty<GChar*>(s_properties[1], "StateName", offsetof(AIDebugInfo, StateName), sizeof(GChar*), false);
    MakeProperty<GReal>(s_properties[2], "LeftSteer", offsetof(AIDebugInfo, LeftSteer), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "RightSteer", offsetof(AIDebugInfo, RightSteer), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "Throttle", offsetof(AIDebugInfo, Throttle), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "FrontBrake", offsetof(AIDebugInfo, FrontBrake), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[6], "RearBrake", offsetof(AIDebugInfo, RearBrake), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[7], "DriverUp", offsetof(AIDebugInfo, DriverUp), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[8], "DriverDown", offsetof(AIDebugInfo, DriverDown), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[9], "DistanceFromEnd", offsetof(AIDebugInfo, DistanceFromEnd), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[10], "DistanceFromFinish", offsetof(AIDebugInfo, DistanceFromFinish), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[11], "CurrentCurveRadius", offsetof(AIDebugInfo, CurrentCurveRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[12], "CurrentMaxCurveRadius", offsetof(AIDebugInfo, CurrentMaxCurveRadius), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[13], "SplineLeftDist", offsetof(AIDebugInfo, SplineLeftDist), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[14], "SplineRightDist", offsetof(AIDebugInfo, SplineRightDist), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[15], "LeftRespawnDist", offsetof(AIDebugInfo, LeftRespawnDist), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[16], "RightRespawnDist", offsetof(AIDebugInfo, RightRespawnDist), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[17], "SplineSideDist", offsetof(AIDebugInfo, SplineSideDist), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[18], "ReferenceSpeed", offsetof(AIDebugInfo, ReferenceSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[19], "CurrentSpeed", offsetof(AIDebugInfo, CurrentSpeed), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 20);
  }
  return &s_class;
}

KIV::Metadata::Class* BikeAIDebugInfo::GetMetadata() {
  static KIV::Metadata::ActionContainer<BikeAIDebugInfo> s_actions;
  static KIV::Metadata::InstancerImpl<BikeAIDebugInfo> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(BikeAIDebugInfo), nullptr, 0, "BikeAIDebugInfo", AIDebugInfo::GetMetadata(), 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[6];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "Wheelie", offsetof(BikeAIDebugInfo, Wheelie), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[1], "Stoppie", offsetof(BikeAIDebugInfo, Stoppie), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[2], "BikeLeanLeft", offsetof(BikeAIDebugInfo, BikeLeanLeft), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[3], "BikeLeanRight", offsetof(BikeAIDebugInfo, BikeLeanRight), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[4], "RiderLeanLeft", offsetof(BikeAIDebugInfo, RiderLeanLeft), sizeof(GReal), false);
    MakeProperty<GReal>(s_properties[5], "RiderLeanRight", offsetof(BikeAIDebugInfo, RiderLeanRight), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

// Start-up objects: the classes are known by name before any data is read.
[[maybe_unused]] static KIV::Metadata::Class* const g_pDriverSkillListMetadata = DriverSkillList::GetMetadata();
[[maybe_unused]] static KIV::Metadata::Class* const g_pAIDifficultyModifiersMetadata = AIDifficultyModifiers::GetMetadata();
[[maybe_unused]] static KIV::Metadata::Class* const g_pTrack_AIConfigMetadata = Track_AIConfig::GetMetadata();
[[maybe_unused]] static KIV::Metadata::Class* const g_pBikeAIDebugInfoMetadata = BikeAIDebugInfo::GetMetadata();
