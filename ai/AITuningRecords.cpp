/*
 * Gives the AI tuning and debug records their run-time descriptions and the few methods that need
 * code. Each GetMetadata lists a record's properties by name, offset and size, so generic code can
 * reach the members without knowing the C++ type. Records held by pointer are created and
 * destroyed through the instancer of their class, and the destructors here walk the owning
 * containers to give them back. The constants at the end call the descriptions during static
 * initialisation, which puts the classes in place before normal code asks for them. A change to a
 * record's members therefore has to be matched in its description, and for owned pointers in the
 * destructor too.
 */
#include "ai/AITuningRecords.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

// The array holds raw pointers, so its own destruction would leave the modifiers allocated; each
// one is handed back here. This ownership is also why the type cannot be copied: two sets with the
// same pointers would destroy each modifier twice.
CAIPerformanceModifiersSet::~CAIPerformanceModifiersSet() {
  // Null entries need no test here, because DestroyAIRecord ignores them.
  for (SZL_AIPerformanceModifier* modifier : PerfModifier) DestroyAIRecord(modifier);
}

Track_AIConfig::~Track_AIConfig() {
  // Only the sets are destroyed here; the modifiers inside a set belong to that set and go with
  // its own destructor.
  for (CAIPerformanceModifiersSet* set : PerfModifiers) DestroyAIRecord(set);
  // The map owns its values but holds its keys in place, so only the value of each entry is handed
  // back.
  for (auto& entry : JumpSpeedInfo) DestroyAIRecord(entry.value);
}

GReal Track_AIConfig::GetTireGripBoost(GInt) const { return TireGripBoostWet; }

// More than a lookup: a miss appends to PerfModifiers, so do not call this while iterating over
// that array. The returned set stays owned by the config and must not be destroyed by the caller.
// Since the array stores pointers, growing it moves the pointers and not the sets, and a set
// returned earlier keeps its address.
CAIPerformanceModifiersSet* Track_AIConfig::GetPerfModifiersSet(const CObjectId& splineId) {
  for (CAIPerformanceModifiersSet* set : PerfModifiers) {
    // Null entries are skipped. With duplicate ids the earliest wins: for sets A, B, A a request
    // for A returns the first, and the third is not reached through this method.
    if (set != nullptr && set->SplineId == splineId) return set;
  }
  // Made through the record's instancer, as the reader makes the sets it reads (the destructor
  // frees them the same way).
  auto* set = static_cast<CAIPerformanceModifiersSet*>(CAIPerformanceModifiersSet::GetMetadata()->GetInstancer()->Create());
  if (set == nullptr) return nullptr;
  // The id is set before the set joins the array, so the next call for the same spline finds this
  // set and does not make another.
  set->SplineId = splineId;
  // Room is secured before the append so that running out of memory shows up here, while the new
  // set can still be given back.
  if (PerfModifiers.Count() == PerfModifiers.Capacity()) {
    // Capacity doubles, with a floor of 16. An empty array asks for 16, since 0 * 2 is not above
    // 16; a full one of 16 asks for 32, then 64. Without the floor an empty array would ask for 0
    // and gain no room.
    const int grown = PerfModifiers.Count() * 2 > 16 ? PerfModifiers.Count() * 2 : 16;
    if (!PerfModifiers.Reserve(grown)) {
      // The array does not hold the set yet, so the config's destructor would not reach it; it has
      // to be destroyed before leaving. PerfModifiers keeps its earlier entries.
      DestroyAIRecord(set);
      return nullptr;
    }
  }
  // From here the config owns the set and its destructor will free it.
  PerfModifiers.PushBack(set);
  return set;
}

// Unlike GetPerfModifiersSet this does not add anything on a miss. The result points into
// FavouriteTracks, which stores its entries by value, so it must not be kept across a change to
// that array.
const DriverFavouriteTrack* Driver_AIConfig::FindFavouriteTrack(const CObjectId& trackId) const {
  for (const DriverFavouriteTrack& track : FavouriteTracks) {
    if (track.TrackId == trackId) return &track;
  }
  // Null tells the caller that the rider has no special values for this track.
  return nullptr;
}

const ClassID& AIDebugInfo::GetClassID() const {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The null second argument means there is no parent id.
  static const ClassID s_id("AIDebugInfo", nullptr);
  return s_id;
}

const ClassID& BikeAIDebugInfo::GetClassID() const {
  // The temporary AIDebugInfo serves only to call the virtual method and is gone after this
  // statement. The address stays good because it is that of the static id inside
  // AIDebugInfo::GetClassID, not of a part of the temporary.
  static const ClassID s_id("BikeAIDebugInfo", &AIDebugInfo().GetClassID());
  return s_id;
}

// The debug records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SZL_AIPerformanceModifier::GetMetadata() {
  // The number in the template arguments is the count of properties the lambda fills in, here
  // eight. The same holds for every description below, so adding or removing a property means
  // changing both.
  return DescribeClass<SZL_AIPerformanceModifier, 8>({"SZL_AIPerformanceModifier"}, [](ClassProperties& p) {
    p.Add<GReal>("StartDistance", offsetof(SZL_AIPerformanceModifier, StartDistance), sizeof(GReal));
    p.Add<GReal>("EndDistance", offsetof(SZL_AIPerformanceModifier, EndDistance), sizeof(GReal));
    p.Add<GReal>("GripModifier", offsetof(SZL_AIPerformanceModifier, GripModifier), sizeof(GReal));
    p.Add<GReal>("DecModifier", offsetof(SZL_AIPerformanceModifier, DecModifier), sizeof(GReal));
    p.Add<GReal>("WetGripModifier", offsetof(SZL_AIPerformanceModifier, WetGripModifier), sizeof(GReal));
    p.Add<GReal>("WetDecModifier", offsetof(SZL_AIPerformanceModifier, WetDecModifier), sizeof(GReal));
    p.Add<GBool>("IsJump", offsetof(SZL_AIPerformanceModifier, IsJump), sizeof(GBool));
    p.Add<GBool>("m_bDecrementGrip", offsetof(SZL_AIPerformanceModifier, m_bDecrementGrip), sizeof(GBool));
  });
}

KIV::Metadata::Class* CAIPerformanceModifiersSet::GetMetadata() {
  return DescribeClass<CAIPerformanceModifiersSet, 2>({"CAIPerformanceModifiersSet"}, [](ClassProperties& p) {
    p.Add<CObjectId>("SplineId", offsetof(CAIPerformanceModifiersSet, SplineId), sizeof(CObjectId));
    // The elements are pointers, and the owned flag states in the description what the destructor
    // does in code: the modifiers belong to the set. The two must agree.
    p.AddArray<SZL_AIPerformanceModifier*>("PerfModifier", offsetof(CAIPerformanceModifiersSet, PerfModifier),
                                           sizeof(KIV::CGrowableArray<SZL_AIPerformanceModifier*>), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* SZL_AIJumpSpeedInfo::GetMetadata() {
  // The registered name differs from the C++ type's and is shared with the next record. Code that
  // needs this exact class should go through the type's GetMetadata, as the name alone does not
  // tell the two apart. The reserved members have no property.
  return DescribeClass<SZL_AIJumpSpeedInfo, 1>({"CAIJumpSpeedInfo"}, [](ClassProperties& p) {
    p.Add<GReal>("dummy", offsetof(SZL_AIJumpSpeedInfo, dummy), sizeof(GReal));
  });
}

KIV::Metadata::Class* CAIJumpSpeedInfo::GetMetadata() {
  return DescribeClass<CAIJumpSpeedInfo, 1>({"CAIJumpSpeedInfo"}, [](ClassProperties& p) {
    // Entries are stored by value, so there is no owned flag and no destructor to write for them.
    p.AddArray<SZL_AIJumpSpeedInfo>("", offsetof(CAIJumpSpeedInfo, Entries),
                                    sizeof(KIV::CGrowableArray<SZL_AIJumpSpeedInfo>));
  });
}

KIV::Metadata::Class* Track_AIConfig::GetMetadata() {
  // The line-shaping members at the end of the record, from m_fLineStraightBlend on, have no
  // property here, so generic code working from this description does not see them.
  return DescribeClass<Track_AIConfig, 22>({"Track_AIConfig"}, [](ClassProperties& p) {
    p.Add<GReal>("PitLaneSplineEnterSpeed", offsetof(Track_AIConfig, PitLaneSplineEnterSpeed), sizeof(GReal));
    p.Add<GReal>("PitLaneSplineExitSpeed", offsetof(Track_AIConfig, PitLaneSplineExitSpeed), sizeof(GReal));
    p.Add<GReal>("TireGripBoostWet", offsetof(Track_AIConfig, TireGripBoostWet), sizeof(GReal));
    p.Add<GReal>("TireGripBoost", offsetof(Track_AIConfig, TireGripBoost), sizeof(GReal));
    p.Add<GReal>("AvgSpeed_CompleteRace_Tweak", offsetof(Track_AIConfig, AvgSpeed_CompleteRace_Tweak), sizeof(GReal));
    p.Add<GReal>("SafeZoneStart", offsetof(Track_AIConfig, SafeZoneStart), sizeof(GReal));
    p.Add<GReal>("SafeZoneEnd", offsetof(Track_AIConfig, SafeZoneEnd), sizeof(GReal));
    p.Add<GReal>("ForceNearTargetStart", offsetof(Track_AIConfig, ForceNearTargetStart), sizeof(GReal));
    p.Add<GReal>("ForceNearTargetEnd", offsetof(Track_AIConfig, ForceNearTargetEnd), sizeof(GReal));
    p.Add<GReal>("NodesAtSpeedZeroInNearTargetMode", offsetof(Track_AIConfig, NodesAtSpeedZeroInNearTargetMode),
                 sizeof(GReal));
    p.Add<GReal>("Target_SpeedFactorInNearTargetMode", offsetof(Track_AIConfig, Target_SpeedFactorInNearTargetMode),
                 sizeof(GReal));
    p.Add<GReal>("ExponentialInNearTargetMode", offsetof(Track_AIConfig, ExponentialInNearTargetMode), sizeof(GReal));
    p.Add<GReal>("NoTargetErrorsStart", offsetof(Track_AIConfig, NoTargetErrorsStart), sizeof(GReal));
    p.Add<GReal>("NoTargetErrorsEnd", offsetof(Track_AIConfig, NoTargetErrorsEnd), sizeof(GReal));
    p.Add<GReal>("DangerMultStartRace", offsetof(Track_AIConfig, DangerMultStartRace), sizeof(GReal));
    p.Add<GReal>("NonDangerMultStartRace", offsetof(Track_AIConfig, NonDangerMultStartRace), sizeof(GReal));
    p.Add<GBool>("UseAlignToTargetSpeedOnStart", offsetof(Track_AIConfig, UseAlignToTargetSpeedOnStart), sizeof(GBool));
    p.Add<GReal>("AlignToTargetSpeedPercentage", offsetof(Track_AIConfig, AlignToTargetSpeedPercentage), sizeof(GReal));
    p.Add<GReal>("SteerCollisionTimeLimitOnStart", offsetof(Track_AIConfig, SteerCollisionTimeLimitOnStart),
                 sizeof(GReal));
    p.Add<GReal>("SpeedCollisionTimeLimitOnStart", offsetof(Track_AIConfig, SpeedCollisionTimeLimitOnStart),
                 sizeof(GReal));
    p.AddArray<CAIPerformanceModifiersSet*>("PerfModifiers", offsetof(Track_AIConfig, PerfModifiers),
                                            sizeof(KIV::CGrowableArray<CAIPerformanceModifiersSet*>), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    // The map property is written straight into its slot by index. Twenty plain properties and the
    // PerfModifiers array take slots 0 to 20, which leaves 21, the last of the 22. A property
    // added before it moves this index as well as the count.
    MakeMapProperty<KIV::MapArray<CObjectId, CAIJumpSpeedInfo*, CObjectIdLess>, true>(
        p[21], "JumpSpeedInfo", offsetof(Track_AIConfig, JumpSpeedInfo), false);
  });
}

KIV::Metadata::Class* DriverFavouriteTrack::GetMetadata() {
  // Registered as "FavouriteTrack", without the prefix of the C++ type; renaming the type must
  // leave this string alone if data refers to it.
  return DescribeClass<DriverFavouriteTrack, 4>({"FavouriteTrack"}, [](ClassProperties& p) {
    p.Add<CObjectId>("TrackId", offsetof(DriverFavouriteTrack, TrackId), sizeof(CObjectId));
    p.Add<GReal>("RacePerformance", offsetof(DriverFavouriteTrack, RacePerformance), sizeof(GReal));
    p.Add<GReal>("TimeGenerationMin", offsetof(DriverFavouriteTrack, TimeGenerationMin), sizeof(GReal));
    p.Add<GReal>("TimeGenerationMax", offsetof(DriverFavouriteTrack, TimeGenerationMax), sizeof(GReal));
  });
}

KIV::Metadata::Class* Driver_AIConfig::GetMetadata() {
  return DescribeClass<Driver_AIConfig, 16>({"Driver_AIConfig"}, [](ClassProperties& p) {
    p.Add<CObjectId>("DriverId", offsetof(Driver_AIConfig, DriverId), sizeof(CObjectId));
    p.Add<GReal>("RacePerformance", offsetof(Driver_AIConfig, RacePerformance), sizeof(GReal));
    p.Add<GReal>("Aggressivity", offsetof(Driver_AIConfig, Aggressivity), sizeof(GReal));
    p.Add<GReal>("Fighting", offsetof(Driver_AIConfig, Fighting), sizeof(GReal));
    p.Add<GReal>("Smoothness", offsetof(Driver_AIConfig, Smoothness), sizeof(GReal));
    p.Add<GReal>("Braking", offsetof(Driver_AIConfig, Braking), sizeof(GReal));
    p.Add<GReal>("Lowside", offsetof(Driver_AIConfig, Lowside), sizeof(GReal));
    p.Add<GReal>("Highside", offsetof(Driver_AIConfig, Highside), sizeof(GReal));
    p.Add<GReal>("WetTrackSkill", offsetof(Driver_AIConfig, WetTrackSkill), sizeof(GReal));
    p.Add<GReal>("PreTurnFootOutProbability", offsetof(Driver_AIConfig, PreTurnFootOutProbability), sizeof(GReal));
    p.Add<GReal>("TimeGenerationMin", offsetof(Driver_AIConfig, TimeGenerationMin), sizeof(GReal));
    p.Add<GReal>("TimeGenerationMax", offsetof(Driver_AIConfig, TimeGenerationMax), sizeof(GReal));
    p.Add<GReal>("BrakingError", offsetof(Driver_AIConfig, BrakingError), sizeof(GReal));
    p.AddArray<DriverFavouriteTrack>("FavouriteTracks", offsetof(Driver_AIConfig, FavouriteTracks),
                                     sizeof(KIV::CGrowableArray<DriverFavouriteTrack>));
    // A reserved member lies between this one and ScrubProbability in the record. The gap does no
    // harm, as each property takes its place from offsetof and not from the property before it.
    p.Add<GReal>("AggressivenessOnStart", offsetof(Driver_AIConfig, AggressivenessOnStart), sizeof(GReal));
    p.Add<GReal>("ScrubProbability", offsetof(Driver_AIConfig, ScrubProbability), sizeof(GReal));
  });
}

KIV::Metadata::Class* DriverSkillList::GetMetadata() {
  return DescribeClass<DriverSkillList, 2>({"DriverSkillList"}, [](ClassProperties& p) {
    // The default rider is a whole Driver_AIConfig embedded in the list, not a pointer, so it
    // exists even when the Driver array is empty.
    p.Add<Driver_AIConfig>("DefaultSkills", offsetof(DriverSkillList, DefaultSkills), sizeof(Driver_AIConfig));
    p.AddArray<Driver_AIConfig>("Driver", offsetof(DriverSkillList, Driver),
                                sizeof(KIV::CGrowableArray<Driver_AIConfig>));
  });
}

KIV::Metadata::Class* AIDifficultyModifiers::GetMetadata() {
  // Two of the five modifiers are described. The scrub and start ones have no property and begin
  // at 1.
  return DescribeClass<AIDifficultyModifiers, 2>({"AIDifficultyModifiers"}, [](ClassProperties& p) {
    p.Add<GReal>("RacePerformanceModifier", offsetof(AIDifficultyModifiers, RacePerformanceModifier), sizeof(GReal));
    p.Add<GReal>("TimeGenerationModifier", offsetof(AIDifficultyModifiers, TimeGenerationModifier), sizeof(GReal));
  });
}

KIV::Metadata::Class* AIDebugInfo::GetMetadata() {
  return DescribeClass<AIDebugInfo, 20>({"AIDebugInfo"}, [](ClassProperties& p) {
    // Read through a method and not an offset, since the id is not stored in the record.
    // GetClassID is virtual, so a BikeAIDebugInfo seen through this base property reports its own
    // id.
    p.AddGetter<ClassID, AIDebugInfo>("ClassID", &AIDebugInfo::GetClassID);
    // The record holds a pointer to the text, not the text itself, and it is null until a state
    // name is set. Whoever sets it must keep the characters alive as long as the record may be
    // read.
    p.Add<GChar*>("StateName", offsetof(AIDebugInfo, StateName), sizeof(GChar*));
    p.Add<GReal>("LeftSteer", offsetof(AIDebugInfo, LeftSteer), sizeof(GReal));
    p.Add<GReal>("RightSteer", offsetof(AIDebugInfo, RightSteer), sizeof(GReal));
    p.Add<GReal>("Throttle", offsetof(AIDebugInfo, Throttle), sizeof(GReal));
    p.Add<GReal>("FrontBrake", offsetof(AIDebugInfo, FrontBrake), sizeof(GReal));
    p.Add<GReal>("RearBrake", offsetof(AIDebugInfo, RearBrake), sizeof(GReal));
    p.Add<GReal>("DriverUp", offsetof(AIDebugInfo, DriverUp), sizeof(GReal));
    p.Add<GReal>("DriverDown", offsetof(AIDebugInfo, DriverDown), sizeof(GReal));
    p.Add<GReal>("DistanceFromEnd", offsetof(AIDebugInfo, DistanceFromEnd), sizeof(GReal));
    p.Add<GReal>("DistanceFromFinish", offsetof(AIDebugInfo, DistanceFromFinish), sizeof(GReal));
    p.Add<GReal>("CurrentCurveRadius", offsetof(AIDebugInfo, CurrentCurveRadius), sizeof(GReal));
    p.Add<GReal>("CurrentMaxCurveRadius", offsetof(AIDebugInfo, CurrentMaxCurveRadius), sizeof(GReal));
    p.Add<GReal>("SplineLeftDist", offsetof(AIDebugInfo, SplineLeftDist), sizeof(GReal));
    p.Add<GReal>("SplineRightDist", offsetof(AIDebugInfo, SplineRightDist), sizeof(GReal));
    p.Add<GReal>("LeftRespawnDist", offsetof(AIDebugInfo, LeftRespawnDist), sizeof(GReal));
    p.Add<GReal>("RightRespawnDist", offsetof(AIDebugInfo, RightRespawnDist), sizeof(GReal));
    p.Add<GReal>("SplineSideDist", offsetof(AIDebugInfo, SplineSideDist), sizeof(GReal));
    p.Add<GReal>("ReferenceSpeed", offsetof(AIDebugInfo, ReferenceSpeed), sizeof(GReal));
    p.Add<GReal>("CurrentSpeed", offsetof(AIDebugInfo, CurrentSpeed), sizeof(GReal));
  });
}

KIV::Metadata::Class* BikeAIDebugInfo::GetMetadata() {
  // Passing the base class's metadata makes that description exist first and links the two, so the
  // six properties here are just those the bike record adds to the twenty of AIDebugInfo.
  return DescribeClass<BikeAIDebugInfo, 6>({"BikeAIDebugInfo", AIDebugInfo::GetMetadata()}, [](ClassProperties& p) {
    p.Add<GReal>("Wheelie", offsetof(BikeAIDebugInfo, Wheelie), sizeof(GReal));
    p.Add<GReal>("Stoppie", offsetof(BikeAIDebugInfo, Stoppie), sizeof(GReal));
    p.Add<GReal>("BikeLeanLeft", offsetof(BikeAIDebugInfo, BikeLeanLeft), sizeof(GReal));
    p.Add<GReal>("BikeLeanRight", offsetof(BikeAIDebugInfo, BikeLeanRight), sizeof(GReal));
    p.Add<GReal>("RiderLeanLeft", offsetof(BikeAIDebugInfo, RiderLeanLeft), sizeof(GReal));
    p.Add<GReal>("RiderLeanRight", offsetof(BikeAIDebugInfo, RiderLeanRight), sizeof(GReal));
  });
}

#pragma GCC diagnostic pop

// Start-up objects: the classes are known by name before any data is read.
extern KIV::Metadata::Class* const g_pDriverSkillListMetadata;
// A const at namespace scope is local to its file unless declared extern first, so the declaration
// above is what lets other files link to this pointer. Initialisers in one file run from top to
// bottom, but the order between files is not fixed, so another file's start-up object must not
// count on this one being set.
KIV::Metadata::Class* const g_pDriverSkillListMetadata = DriverSkillList::GetMetadata();
extern KIV::Metadata::Class* const g_pAIDifficultyModifiersMetadata;
KIV::Metadata::Class* const g_pAIDifficultyModifiersMetadata = AIDifficultyModifiers::GetMetadata();
extern KIV::Metadata::Class* const g_pTrack_AIConfigMetadata;
KIV::Metadata::Class* const g_pTrack_AIConfigMetadata = Track_AIConfig::GetMetadata();
extern KIV::Metadata::Class* const g_pBikeAIDebugInfoMetadata;
KIV::Metadata::Class* const g_pBikeAIDebugInfoMetadata = BikeAIDebugInfo::GetMetadata();

// Start-up objects: the tuning records of the AI's data, the two jump-speed records each under its own
// pointer although both carry the name "CAIJumpSpeedInfo".
extern const KIV::Metadata::Class* const g_forcedAITuningRecordClasses[];
// Each entry is a call, so building the array is what runs the descriptions. A new record that is
// reached only through data should be added here. BikeAIDebugInfo is absent because its own
// pointer above already covers it.
const KIV::Metadata::Class* const g_forcedAITuningRecordClasses[] = {
    SZL_AIPerformanceModifier::GetMetadata(),
    CAIPerformanceModifiersSet::GetMetadata(),
    SZL_AIJumpSpeedInfo::GetMetadata(),
    CAIJumpSpeedInfo::GetMetadata(),
    DriverFavouriteTrack::GetMetadata(),
    Driver_AIConfig::GetMetadata(),
    AIDebugInfo::GetMetadata(),
};
