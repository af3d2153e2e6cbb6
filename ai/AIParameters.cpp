/*
 * Describes a family of tuning records to the KIV reflection system, so that their fields can be
 * reached by name, type, offset and size. Each GetMetadata hands DescribeClass a class name, a
 * property count and a lambda that registers the fields, and none of this needs an instance.
 * AI_Parameters is the root: it holds seventeen of the other eighteen records by value, and the
 * last one, FallEventsLowSideEntry, through an array inside FallEvents. It also owns one
 * separately created object, made in its constructor and released in its destructor. The globals
 * at the end call every GetMetadata defined here during static initialisation.
 */
#include "ai/AIParameters.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

// TrackAIConfig is the only member this body assigns. The nested records are held by value, so the
// language has already constructed them when the body starts, and whatever the numeric fields
// begin with comes from the class definition.
AI_Parameters::AI_Parameters() {
  // static_cast makes no run-time check, so the type in the cast must be the type whose metadata
  // makes the instance. Both say Track_AIConfig here; if the field is ever given another class,
  // change the two together. The metadata is asked for while an AI_Parameters is being built, so
  // it has to be usable by then, which matters for objects built during static initialisation.
  TrackAIConfig = static_cast<Track_AIConfig*>(Track_AIConfig::GetMetadata()->CreateInstance());
}

// The field is a raw pointer, so nothing else in this class's own code releases what it points to.
// The call takes whatever the field holds at that moment, not necessarily the object the
// constructor made: code that replaces the pointer must deal with the old object first, and two
// records must not end up holding the same pointer. The nested records need no line here, because
// members held by value are destroyed after this body ends.
AI_Parameters::~AI_Parameters() { DestroyAIRecord(TrackAIConfig); }

// The registered class name is LowSideEntry, shorter than the C++ name. FallEvents registers its
// array property under the same string, so that one word names both the element class and the
// property that holds the elements. They are two separate literals, and changing one leaves the
// other as it was.
KIV::Metadata::Class* FallEventsLowSideEntry::GetMetadata() {
  // The second template argument equals the number of properties the lambda registers: 2 for the
  // two Add calls here, and the same match holds in the other records. Change both together, so a
  // third field in this record means 3. The lambda captures nothing; it works only on the
  // ClassProperties it is given and on compile-time constants.
  return DescribeClass<FallEventsLowSideEntry, 2>({"LowSideEntry"}, [](ClassProperties& p) {
    // One entry ties a C++ type, a name, a byte offset and a size together. offsetof follows the
    // member when the struct layout changes, and it stops compiling when the member is renamed.
    // The string is separate text that the compiler does not compare with the member, so a rename
    // needs its own decision about whether the name seen by data should change too.
    p.Add<GReal>("MaxRadius", offsetof(FallEventsLowSideEntry, MaxRadius), sizeof(GReal));
    p.Add<GReal>("Probability", offsetof(FallEventsLowSideEntry, Probability), sizeof(GReal));
  });
}

// Registered as CollisionParameters, which differs from the C++ name. This record and
// FallEventsLowSideEntry are the two with such a difference; the other seventeen classes here are
// registered under their C++ names. A search by string has to use the registered form.
KIV::Metadata::Class* CZL_AI_CollParameters::GetMetadata() {
  return DescribeClass<CZL_AI_CollParameters, 4>({"CollisionParameters"}, [](ClassProperties& p) {
    // The type is written twice, as the template argument and inside sizeof, and neither is taken
    // from the member itself. If CollisionWidth got another type in the header, this line would
    // still compile and go on describing a GReal, so edit both places along with the declaration.
    p.Add<GReal>("CollisionWidth", offsetof(CZL_AI_CollParameters, CollisionWidth), sizeof(GReal));
    p.Add<GReal>("Aggressiveness", offsetof(CZL_AI_CollParameters, Aggressiveness), sizeof(GReal));
    p.Add<GReal>("SaveguardTime", offsetof(CZL_AI_CollParameters, SaveguardTime), sizeof(GReal));
    p.Add<GReal>("LateralForecastSecs", offsetof(CZL_AI_CollParameters, LateralForecastSecs), sizeof(GReal));
  });
}

// This describes one element. AI_Parameters holds ten of them in a fixed array, so a field added
// here is multiplied by ten there: five reals give 50 values in every AI_Parameters, and a sixth
// would give 60.
KIV::Metadata::Class* AIRubberbandPars::GetMetadata() {
  return DescribeClass<AIRubberbandPars, 5>({"AIRubberbandPars"}, [](ClassProperties& p) {
    // The gap limits and their multipliers belong together by name only: MinGap with
    // MinGap_SpeedMult, MaxGap with MaxGap_SpeedMult. Registration stores no link between them and
    // no order between the minimum and the maximum, so code or data that sets one has to keep its
    // partner in mind.
    p.Add<GReal>("MinGap", offsetof(AIRubberbandPars, MinGap), sizeof(GReal));
    p.Add<GReal>("MaxGap", offsetof(AIRubberbandPars, MaxGap), sizeof(GReal));
    p.Add<GReal>("MinGap_SpeedMult", offsetof(AIRubberbandPars, MinGap_SpeedMult), sizeof(GReal));
    p.Add<GReal>("MaxGap_SpeedMult", offsetof(AIRubberbandPars, MaxGap_SpeedMult), sizeof(GReal));
    p.Add<GReal>("StraightSpeedMult", offsetof(AIRubberbandPars, StraightSpeedMult), sizeof(GReal));
  });
}

// One type serves two members of AI_Parameters, AIBrakeHelp and PlayerBrakeHelp. A field added or
// removed here changes both, while their values stay apart: setting BrakeReleaseSpeed in one does
// not touch the other.
KIV::Metadata::Class* AutoBrakePars::GetMetadata() {
  return DescribeClass<AutoBrakePars, 18>({"AutoBrakePars"}, [](ClassProperties& p) {
    p.Add<GReal>("IdealSpeedMultiplier", offsetof(AutoBrakePars, IdealSpeedMultiplier), sizeof(GReal));
    p.Add<GReal>("ThrottleInterpolationMinDelta", offsetof(AutoBrakePars, ThrottleInterpolationMinDelta),
                 sizeof(GReal));
    p.Add<GReal>("ThrottleInterpolationMaxDelta", offsetof(AutoBrakePars, ThrottleInterpolationMaxDelta),
                 sizeof(GReal));
    p.Add<GReal>("BrakeInterpolationMinDelta", offsetof(AutoBrakePars, BrakeInterpolationMinDelta), sizeof(GReal));
    p.Add<GReal>("BrakeInterpolationMaxDelta", offsetof(AutoBrakePars, BrakeInterpolationMaxDelta), sizeof(GReal));
    p.Add<GReal>("BrakePressureSpeed", offsetof(AutoBrakePars, BrakePressureSpeed), sizeof(GReal));
    p.Add<GReal>("BrakeReleaseSpeed", offsetof(AutoBrakePars, BrakeReleaseSpeed), sizeof(GReal));
    p.Add<GReal>("TimeToLookAheadForSpeed", offsetof(AutoBrakePars, TimeToLookAheadForSpeed), sizeof(GReal));
    p.Add<GReal>("Handbrake_MinSpeed", offsetof(AutoBrakePars, Handbrake_MinSpeed), sizeof(GReal));
    p.Add<GReal>("Handbrake_MinCurveInvRadius", offsetof(AutoBrakePars, Handbrake_MinCurveInvRadius), sizeof(GReal));
    p.Add<GReal>("Handbrake_MinSideDist", offsetof(AutoBrakePars, Handbrake_MinSideDist), sizeof(GReal));
    p.Add<GReal>("Handbrake_TimeBeforeCurve", offsetof(AutoBrakePars, Handbrake_TimeBeforeCurve), sizeof(GReal));
    p.Add<GReal>("Handbrake_SpeedMultBeforeCurve", offsetof(AutoBrakePars, Handbrake_SpeedMultBeforeCurve),
                 sizeof(GReal));
    // The name Handbrake_TimeBeforeCurve, registered a little earlier, is the beginning of this
    // one. Anything that searches these properties by text has to compare whole names, because a
    // match on the first part alone would find both.
    p.Add<GReal>("Handbrake_TimeBeforeCurveToIncreaseSpeed",
                 offsetof(AutoBrakePars, Handbrake_TimeBeforeCurveToIncreaseSpeed), sizeof(GReal));
    // The single GBool among eighteen properties; the other seventeen are GReal. The size must be
    // that of GBool as well: if GReal is the wider type, using its size here would take in bytes
    // that belong to whatever follows the flag.
    p.Add<GBool>("Handbrake_UseClutch", offsetof(AutoBrakePars, Handbrake_UseClutch), sizeof(GBool));
    p.Add<GReal>("Handbrake_MaxBrakeTime", offsetof(AutoBrakePars, Handbrake_MaxBrakeTime), sizeof(GReal));
    p.Add<GReal>("Handbrake_AngleReleaseTolerance", offsetof(AutoBrakePars, Handbrake_AngleReleaseTolerance),
                 sizeof(GReal));
    p.Add<GReal>("Handbrake_MaxThrottle", offsetof(AutoBrakePars, Handbrake_MaxThrottle), sizeof(GReal));
  });
}

// The three property names here are also registered directly on AI_Parameters, which in addition
// holds one of these records as CustomRallyPars. RallyHandbrakeSpeed, for example, therefore
// exists twice in each AI_Parameters, at two offsets, and writing one copy leaves the other
// unchanged. Check which of the two a piece of code reads before changing a value.
KIV::Metadata::Class* CustomRallyParams::GetMetadata() {
  return DescribeClass<CustomRallyParams, 3>({"CustomRallyParams"}, [](ClassProperties& p) {
    p.Add<GReal>("RallyCurveSteerMult", offsetof(CustomRallyParams, RallyCurveSteerMult), sizeof(GReal));
    p.Add<GReal>("RallyHandbrakeSpeed", offsetof(CustomRallyParams, RallyHandbrakeSpeed), sizeof(GReal));
    p.Add<GReal>("RallyThrottleAndHandBrakeInvRadius", offsetof(CustomRallyParams, RallyThrottleAndHandBrakeInvRadius),
                 sizeof(GReal));
  });
}

// Used for two members of AI_Parameters, PlayerAutorider and AIAutoRider, so the 29 properties
// stand for 58 stored values in each AI_Parameters. Code that needs different behaviour for the
// two should set different values, not add a second set of fields here.
KIV::Metadata::Class* AutoriderPars::GetMetadata() {
  return DescribeClass<AutoriderPars, 29>({"AutoriderPars"}, [](ClassProperties& p) {
    p.Add<GReal>("AutoriderDeadzone", offsetof(AutoriderPars, AutoriderDeadzone), sizeof(GReal));
    // The two help flags are separate GBool members with their own offsets, not bits of one mask.
    // The four combinations, from both off to both on, can be stored, and changing one flag needs
    // no read of the other.
    p.Add<GBool>("ApplyHumanHelpInAir", offsetof(AutoriderPars, ApplyHumanHelpInAir), sizeof(GBool));
    p.Add<GBool>("ApplyHumanHelpOnGround", offsetof(AutoriderPars, ApplyHumanHelpOnGround), sizeof(GBool));
    p.Add<GReal>("AutoRiderWheelieMin", offsetof(AutoriderPars, AutoRiderWheelieMin), sizeof(GReal));
    p.Add<GReal>("AutoRiderWheelieMax", offsetof(AutoriderPars, AutoRiderWheelieMax), sizeof(GReal));
    p.Add<GReal>("AutoRiderWheelieGasReleaseMin", offsetof(AutoriderPars, AutoRiderWheelieGasReleaseMin),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderWheelieGasReleaseMax", offsetof(AutoriderPars, AutoRiderWheelieGasReleaseMax),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderStoppieMin", offsetof(AutoriderPars, AutoRiderStoppieMin), sizeof(GReal));
    p.Add<GReal>("AutoRiderStoppieMax", offsetof(AutoriderPars, AutoRiderStoppieMax), sizeof(GReal));
    p.Add<GReal>("AutoRiderStoppieBrakeReleaseMin", offsetof(AutoriderPars, AutoRiderStoppieBrakeReleaseMin),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderStoppieBrakeReleaseMax", offsetof(AutoriderPars, AutoRiderStoppieBrakeReleaseMax),
                 sizeof(GReal));
    // The forced set repeats the plain wheelie and stoppie fields and adds a pitch speed
    // multiplier to each half. That gives 4 and 4 plain fields and 5 and 5 forced ones, 18
    // together; with the 3 entries at the top, 5 TuckIn entries and 3 OnHill entries the total is
    // 29. A new limit meant for both sets needs its own entry in each, and the count rises by as
    // many.
    p.Add<GReal>("AutoRiderForcedWheelieMin", offsetof(AutoriderPars, AutoRiderForcedWheelieMin), sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedWheelieMax", offsetof(AutoriderPars, AutoRiderForcedWheelieMax), sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedWheelieGasReleaseMin", offsetof(AutoriderPars, AutoRiderForcedWheelieGasReleaseMin),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedWheelieGasReleaseMax", offsetof(AutoriderPars, AutoRiderForcedWheelieGasReleaseMax),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedWheeliePitchSpeedMult", offsetof(AutoriderPars, AutoRiderForcedWheeliePitchSpeedMult),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedStoppieMin", offsetof(AutoriderPars, AutoRiderForcedStoppieMin), sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedStoppieMax", offsetof(AutoriderPars, AutoRiderForcedStoppieMax), sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedStoppieBrakeReleaseMin",
                 offsetof(AutoriderPars, AutoRiderForcedStoppieBrakeReleaseMin), sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedStoppieBrakeReleaseMax",
                 offsetof(AutoriderPars, AutoRiderForcedStoppieBrakeReleaseMax), sizeof(GReal));
    p.Add<GReal>("AutoRiderForcedStoppiePitchSpeedMult", offsetof(AutoriderPars, AutoRiderForcedStoppiePitchSpeedMult),
                 sizeof(GReal));
    // The five TuckIn thresholds are independent numbers. Registration says nothing about how they
    // are combined or on which side of a threshold a value counts, so look at the code that reads
    // them before changing one.
    p.Add<GReal>("AutoRiderTuckInThrottleThreshold", offsetof(AutoriderPars, AutoRiderTuckInThrottleThreshold),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderTuckInFrontBrakeThreshold", offsetof(AutoriderPars, AutoRiderTuckInFrontBrakeThreshold),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderTuckInSpeedThreshold", offsetof(AutoriderPars, AutoRiderTuckInSpeedThreshold),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderTuckInLeanThreshold", offsetof(AutoriderPars, AutoRiderTuckInLeanThreshold), sizeof(GReal));
    p.Add<GReal>("AutoRiderTuckInDriverThreshold", offsetof(AutoriderPars, AutoRiderTuckInDriverThreshold),
                 sizeof(GReal));
    p.Add<GReal>("AutoRiderPitchLimitOnHill", offsetof(AutoriderPars, AutoRiderPitchLimitOnHill), sizeof(GReal));
    p.Add<GReal>("AutoRiderMaxSpeedOnHill", offsetof(AutoriderPars, AutoRiderMaxSpeedOnHill), sizeof(GReal));
    p.Add<GReal>("AutoRiderTerrainNormalLimitOnHill", offsetof(AutoriderPars, AutoRiderTerrainNormalLimitOnHill),
                 sizeof(GReal));
  });
}

// Property names are registered on their own class, so they need not be unique across records.
// TargetAngleSteerFactor appears both here and in RoadAlignmentPars, and MinSpeed and MaxSpeed are
// equally general. Quote the owning record together with the field name, since the field name
// alone does not say which value is meant.
KIV::Metadata::Class* CounterSteerPars::GetMetadata() {
  return DescribeClass<CounterSteerPars, 12>({"CounterSteerPars"}, [](ClassProperties& p) {
    // MinSpeedToActivate and the later MinSpeed are two different members with their own offsets.
    // A change to one has no effect on the other, even where the same number is wanted in both.
    p.Add<GReal>("MinSpeedToActivate", offsetof(CounterSteerPars, MinSpeedToActivate), sizeof(GReal));
    p.Add<GReal>("DriftCosTreshold", offsetof(CounterSteerPars, DriftCosTreshold), sizeof(GReal));
    // The angle limits are registered with plain Add, so no unit marker goes with them.
    // TrelmoNewParams passes its angles through AddUnit with kXmlAngle instead. Moving these two
    // to AddUnit would alter how the property is described, so the values already stored for them
    // would have to be checked against the marker.
    p.Add<GReal>("MinAngleDiff", offsetof(CounterSteerPars, MinAngleDiff), sizeof(GReal));
    p.Add<GReal>("MaxAngleDiff", offsetof(CounterSteerPars, MaxAngleDiff), sizeof(GReal));
    p.Add<GReal>("MinSpeed", offsetof(CounterSteerPars, MinSpeed), sizeof(GReal));
    p.Add<GReal>("MaxSpeed", offsetof(CounterSteerPars, MaxSpeed), sizeof(GReal));
    p.Add<GReal>("CounterSteerMinMult", offsetof(CounterSteerPars, CounterSteerMinMult), sizeof(GReal));
    p.Add<GReal>("MinThrottleMult", offsetof(CounterSteerPars, MinThrottleMult), sizeof(GReal));
    p.Add<GReal>("TargetAngleSteerFactor", offsetof(CounterSteerPars, TargetAngleSteerFactor), sizeof(GReal));
    p.Add<GReal>("DecaySpeed", offsetof(CounterSteerPars, DecaySpeed), sizeof(GReal));
    p.Add<GReal>("SteerFunctionWindow", offsetof(CounterSteerPars, SteerFunctionWindow), sizeof(GReal));
    p.Add<GReal>("SteerFunctionSteepness", offsetof(CounterSteerPars, SteerFunctionSteepness), sizeof(GReal));
  });
}

// Fifteen GReal entries, with no flag or integer among them. A help or restriction is therefore
// tuned here only through numbers; there is no separate on and off switch in this record.
KIV::Metadata::Class* RoadAlignmentPars::GetMetadata() {
  return DescribeClass<RoadAlignmentPars, 15>({"RoadAlignmentPars"}, [](ClassProperties& p) {
    p.Add<GReal>("SteeringSpeed", offsetof(RoadAlignmentPars, SteeringSpeed), sizeof(GReal));
    p.Add<GReal>("DirectionAngleMult", offsetof(RoadAlignmentPars, DirectionAngleMult), sizeof(GReal));
    p.Add<GReal>("TargetAngleSteerFactor", offsetof(RoadAlignmentPars, TargetAngleSteerFactor), sizeof(GReal));
    p.Add<GReal>("MinSteerHelpFactor", offsetof(RoadAlignmentPars, MinSteerHelpFactor), sizeof(GReal));
    p.Add<GReal>("MaxSteerHelpFactor", offsetof(RoadAlignmentPars, MaxSteerHelpFactor), sizeof(GReal));
    p.Add<GReal>("SteerRestrictionMinSpeed", offsetof(RoadAlignmentPars, SteerRestrictionMinSpeed), sizeof(GReal));
    p.Add<GReal>("SteerRestrictionMaxSpeed", offsetof(RoadAlignmentPars, SteerRestrictionMaxSpeed), sizeof(GReal));
    p.Add<GReal>("CurveMinInvRadius", offsetof(RoadAlignmentPars, CurveMinInvRadius), sizeof(GReal));
    // The four restriction amounts cover a two by two choice: straight or curve, and oversteer or
    // understeer. They are four independent values, so a change meant for curves has to be made in
    // both Curve entries. A third road shape would add two entries, one for each steering case,
    // and raise the count from 15 to 17.
    p.Add<GReal>("SteerRestrictionAmount_StraightOversteer",
                 offsetof(RoadAlignmentPars, SteerRestrictionAmount_StraightOversteer), sizeof(GReal));
    p.Add<GReal>("SteerRestrictionAmount_StraightUndersteer",
                 offsetof(RoadAlignmentPars, SteerRestrictionAmount_StraightUndersteer), sizeof(GReal));
    p.Add<GReal>("SteerRestrictionAmount_CurveOversteer",
                 offsetof(RoadAlignmentPars, SteerRestrictionAmount_CurveOversteer), sizeof(GReal));
    p.Add<GReal>("SteerRestrictionAmount_CurveUndersteer",
                 offsetof(RoadAlignmentPars, SteerRestrictionAmount_CurveUndersteer), sizeof(GReal));
    p.Add<GReal>("LateralForceMult", offsetof(RoadAlignmentPars, LateralForceMult), sizeof(GReal));
    p.Add<GReal>("LateralForce_MinSpeed", offsetof(RoadAlignmentPars, LateralForce_MinSpeed), sizeof(GReal));
    p.Add<GReal>("LateralForce_MaxDirectionError", offsetof(RoadAlignmentPars, LateralForce_MaxDirectionError),
                 sizeof(GReal));
  });
}

// The 39 properties are 35 GReal, 2 GInt and 2 GBool. Twelve of the names come back in
// AvoidanceParsSafeMode, which has its own storage for them, so a change to a value here does not
// carry over to that record.
KIV::Metadata::Class* AvoidancePars::GetMetadata() {
  return DescribeClass<AvoidancePars, 39>({"AvoidancePars"}, [](ClassProperties& p) {
    p.Add<GReal>("AggressivityMinRaceTime", offsetof(AvoidancePars, AggressivityMinRaceTime), sizeof(GReal));
    p.Add<GReal>("AggressivityMaxRaceTime", offsetof(AvoidancePars, AggressivityMaxRaceTime), sizeof(GReal));
    p.Add<GReal>("MinOvertakeLateralDistance", offsetof(AvoidancePars, MinOvertakeLateralDistance), sizeof(GReal));
    p.Add<GReal>("MaxOvertakeLateralDistance", offsetof(AvoidancePars, MaxOvertakeLateralDistance), sizeof(GReal));
    p.Add<GReal>("MinOvertakeRearDetection", offsetof(AvoidancePars, MinOvertakeRearDetection), sizeof(GReal));
    p.Add<GReal>("MaxOvertakeRearDetection", offsetof(AvoidancePars, MaxOvertakeRearDetection), sizeof(GReal));
    p.Add<GReal>("WidthMultiplier", offsetof(AvoidancePars, WidthMultiplier), sizeof(GReal));
    p.Add<GReal>("GroupRepulsionBorder", offsetof(AvoidancePars, GroupRepulsionBorder), sizeof(GReal));
    p.Add<GReal>("GroupDetecionWidth", offsetof(AvoidancePars, GroupDetecionWidth), sizeof(GReal));
    p.Add<GReal>("GroupDetecionLength", offsetof(AvoidancePars, GroupDetecionLength), sizeof(GReal));
    p.Add<GReal>("SpreadingSpeed", offsetof(AvoidancePars, SpreadingSpeed), sizeof(GReal));
    p.Add<GReal>("GroupRepulsionSpeed", offsetof(AvoidancePars, GroupRepulsionSpeed), sizeof(GReal));
    p.Add<GReal>("MaxDistTargetFromSidePosWhenAwayFromSpline",
                 offsetof(AvoidancePars, MaxDistTargetFromSidePosWhenAwayFromSpline), sizeof(GReal));
    // The two group sizes are GInt, unlike the reals around them, and the template argument has to
    // say so. Where both types are 32 bits wide and the real is an IEEE single, the integer 3 read
    // as a real comes out near 4.2e-45, so a wrong type here changes the value without any error.
    p.Add<GInt>("MinGroupRepulseN", offsetof(AvoidancePars, MinGroupRepulseN), sizeof(GInt));
    p.Add<GInt>("MaxGroupRepulseN", offsetof(AvoidancePars, MaxGroupRepulseN), sizeof(GInt));
    // Names are spelled letter for letter like their members: BlockingObsacle begins the width and
    // the detection distance, BlockingObstacle the collision time. The compiler checks the
    // spelling inside offsetof but not in the string, so a string typed differently still builds
    // and shows up only when something looks the property up by name.
    p.Add<GReal>("BlockingObsacleWidth", offsetof(AvoidancePars, BlockingObsacleWidth), sizeof(GReal));
    p.Add<GReal>("BlockingObsacleDetectionFrontalDistance",
                 offsetof(AvoidancePars, BlockingObsacleDetectionFrontalDistance), sizeof(GReal));
    p.Add<GReal>("DistanceFromBlockedBorder", offsetof(AvoidancePars, DistanceFromBlockedBorder), sizeof(GReal));
    p.Add<GReal>("BlockingObstacleMaxCollisionTime", offsetof(AvoidancePars, BlockingObstacleMaxCollisionTime),
                 sizeof(GReal));
    p.Add<GReal>("BorderAvoidanceFactor", offsetof(AvoidancePars, BorderAvoidanceFactor), sizeof(GReal));
    p.Add<GReal>("MaxDistFromSpline", offsetof(AvoidancePars, MaxDistFromSpline), sizeof(GReal));
    p.Add<GReal>("StartRaceTimeThrottleFactor", offsetof(AvoidancePars, StartRaceTimeThrottleFactor), sizeof(GReal));
    p.Add<GReal>("FakeStartHelpIntensityForFirst", offsetof(AvoidancePars, FakeStartHelpIntensityForFirst),
                 sizeof(GReal));
    p.Add<GReal>("FakeStartHelpIntensityForLast", offsetof(AvoidancePars, FakeStartHelpIntensityForLast),
                 sizeof(GReal));
    // From here to SteerCollisionTimeLimit the entries run parallel to AvoidanceParsSafeMode,
    // except for DangerMultStartRace and NonDangerMultStartRace, which only this record has. That
    // makes 11 shared names out of 13, and MaxDistFromSpline above is the twelfth. When one of the
    // shared fields gets a new meaning, look at both records.
    p.Add<GReal>("TMin", offsetof(AvoidancePars, TMin), sizeof(GReal));
    p.Add<GReal>("TMax", offsetof(AvoidancePars, TMax), sizeof(GReal));
    p.Add<GReal>("AdditionalRadius", offsetof(AvoidancePars, AdditionalRadius), sizeof(GReal));
    p.Add<GReal>("ForwardAccelerationThreshold", offsetof(AvoidancePars, ForwardAccelerationThreshold), sizeof(GReal));
    p.Add<GReal>("HeadingRateThreshold", offsetof(AvoidancePars, HeadingRateThreshold), sizeof(GReal));
    p.Add<GReal>("SteerMult", offsetof(AvoidancePars, SteerMult), sizeof(GReal));
    p.Add<GReal>("SpeedMult", offsetof(AvoidancePars, SpeedMult), sizeof(GReal));
    p.Add<GReal>("DangerMult", offsetof(AvoidancePars, DangerMult), sizeof(GReal));
    p.Add<GReal>("NonDangerMult", offsetof(AvoidancePars, NonDangerMult), sizeof(GReal));
    p.Add<GReal>("DangerMultStartRace", offsetof(AvoidancePars, DangerMultStartRace), sizeof(GReal));
    p.Add<GReal>("NonDangerMultStartRace", offsetof(AvoidancePars, NonDangerMultStartRace), sizeof(GReal));
    p.Add<GReal>("SpeedCollisionTimeLimit", offsetof(AvoidancePars, SpeedCollisionTimeLimit), sizeof(GReal));
    p.Add<GReal>("SteerCollisionTimeLimit", offsetof(AvoidancePars, SteerCollisionTimeLimit), sizeof(GReal));
    // The two flags come last, after the reals, but their place in the list says nothing about
    // their place in memory. The position in the struct comes from offsetof alone.
    p.Add<GBool>("AlignToBordeWhenOutOfTrack", offsetof(AvoidancePars, AlignToBordeWhenOutOfTrack), sizeof(GBool));
    p.Add<GBool>("SlowlyRealignToSplineWhenOutOfMaxDistance",
                 offsetof(AvoidancePars, SlowlyRealignToSplineWhenOutOfMaxDistance), sizeof(GBool));
  });
}

// The record lists its fields in full, including the twelve names shared with AvoidancePars, and
// takes each offset from its own type. Do not copy a line across without changing the type inside
// offsetof: TMin exists in both classes, so the line would still compile, yet it would give the
// position in the wrong struct.
KIV::Metadata::Class* AvoidanceParsSafeMode::GetMetadata() {
  return DescribeClass<AvoidanceParsSafeMode, 25>({"AvoidanceParsSafeMode"}, [](ClassProperties& p) {
    p.Add<GReal>("TMin", offsetof(AvoidanceParsSafeMode, TMin), sizeof(GReal));
    p.Add<GReal>("TMax", offsetof(AvoidanceParsSafeMode, TMax), sizeof(GReal));
    p.Add<GReal>("AdditionalRadius", offsetof(AvoidanceParsSafeMode, AdditionalRadius), sizeof(GReal));
    p.Add<GReal>("ForwardAccelerationThreshold", offsetof(AvoidanceParsSafeMode, ForwardAccelerationThreshold),
                 sizeof(GReal));
    p.Add<GReal>("HeadingRateThreshold", offsetof(AvoidanceParsSafeMode, HeadingRateThreshold), sizeof(GReal));
    p.Add<GReal>("SteerMult", offsetof(AvoidanceParsSafeMode, SteerMult), sizeof(GReal));
    p.Add<GReal>("SpeedMult", offsetof(AvoidanceParsSafeMode, SpeedMult), sizeof(GReal));
    p.Add<GReal>("DangerMult", offsetof(AvoidanceParsSafeMode, DangerMult), sizeof(GReal));
    p.Add<GReal>("NonDangerMult", offsetof(AvoidanceParsSafeMode, NonDangerMult), sizeof(GReal));
    p.Add<GReal>("SpeedCollisionTimeLimit", offsetof(AvoidanceParsSafeMode, SpeedCollisionTimeLimit), sizeof(GReal));
    p.Add<GReal>("SteerCollisionTimeLimit", offsetof(AvoidanceParsSafeMode, SteerCollisionTimeLimit), sizeof(GReal));
    p.Add<GReal>("ExtraSafetySpeed", offsetof(AvoidanceParsSafeMode, ExtraSafetySpeed), sizeof(GReal));
    p.Add<GReal>("SafetyArea", offsetof(AvoidanceParsSafeMode, SafetyArea), sizeof(GReal));
    p.Add<GReal>("SafeOvertakeLateralDistance", offsetof(AvoidanceParsSafeMode, SafeOvertakeLateralDistance),
                 sizeof(GReal));
    // ForceSafeMode and ForcedSafeModeOn are two separate flags with nearly the same name.
    // Registration does not tie them together, so setting one does not set the other; take care to
    // name the one that the reading code tests.
    p.Add<GBool>("ForceSafeMode", offsetof(AvoidanceParsSafeMode, ForceSafeMode), sizeof(GBool));
    p.Add<GBool>("ForcedSafeModeOn", offsetof(AvoidanceParsSafeMode, ForcedSafeModeOn), sizeof(GBool));
    // Four distances and four multipliers are matched by the digit in their names, SafetyDistance2
    // with SafetyDistance2mult and so on. They are single members, not an array like Rubberband in
    // AI_Parameters, so reach them by name and do not step from one to the next by size. A fifth
    // step needs two new entries and takes the count from 25 to 27.
    p.Add<GReal>("SafetyDistance1", offsetof(AvoidanceParsSafeMode, SafetyDistance1), sizeof(GReal));
    p.Add<GReal>("SafetyDistance2", offsetof(AvoidanceParsSafeMode, SafetyDistance2), sizeof(GReal));
    p.Add<GReal>("SafetyDistance3", offsetof(AvoidanceParsSafeMode, SafetyDistance3), sizeof(GReal));
    p.Add<GReal>("SafetyDistance4", offsetof(AvoidanceParsSafeMode, SafetyDistance4), sizeof(GReal));
    p.Add<GReal>("SafetyDistance1mult", offsetof(AvoidanceParsSafeMode, SafetyDistance1mult), sizeof(GReal));
    p.Add<GReal>("SafetyDistance2mult", offsetof(AvoidanceParsSafeMode, SafetyDistance2mult), sizeof(GReal));
    p.Add<GReal>("SafetyDistance3mult", offsetof(AvoidanceParsSafeMode, SafetyDistance3mult), sizeof(GReal));
    p.Add<GReal>("SafetyDistance4mult", offsetof(AvoidanceParsSafeMode, SafetyDistance4mult), sizeof(GReal));
    p.Add<GReal>("MaxDistFromSpline", offsetof(AvoidanceParsSafeMode, MaxDistFromSpline), sizeof(GReal));
  });
}

// The fifteen entries fall into three groups by prefix: 7 for PreTurnLegOut, 2 for PreTurnFootOut
// and 6 for PelvisForward. The groups store their limits separately even where the endings agree.
KIV::Metadata::Class* RiderAnimationParams::GetMetadata() {
  return DescribeClass<RiderAnimationParams, 15>({"RiderAnimationParams"}, [](ClassProperties& p) {
    p.Add<GReal>("PreTurnLegOutMinCurveInvRadius", offsetof(RiderAnimationParams, PreTurnLegOutMinCurveInvRadius),
                 sizeof(GReal));
    p.Add<GReal>("PreTurnLegOutMinCurveLength", offsetof(RiderAnimationParams, PreTurnLegOutMinCurveLength),
                 sizeof(GReal));
    p.Add<GReal>("PreTurnLegOutMaxLean", offsetof(RiderAnimationParams, PreTurnLegOutMaxLean), sizeof(GReal));
    p.Add<GReal>("PreTurnLegOutMaxOutOfTrack", offsetof(RiderAnimationParams, PreTurnLegOutMaxOutOfTrack),
                 sizeof(GReal));
    p.Add<GReal>("PreTurnLegOutMaxDistFromCurve", offsetof(RiderAnimationParams, PreTurnLegOutMaxDistFromCurve),
                 sizeof(GReal));
    p.Add<GReal>("PreTurnLegOutMinSpeed", offsetof(RiderAnimationParams, PreTurnLegOutMinSpeed), sizeof(GReal));
    p.Add<GReal>("PreTurnLegOutReturnTime", offsetof(RiderAnimationParams, PreTurnLegOutReturnTime), sizeof(GReal));
    p.Add<GReal>("PreTurnFootOutProbability", offsetof(RiderAnimationParams, PreTurnFootOutProbability), sizeof(GReal));
    p.Add<GReal>("PreTurnFootOutMaxLean", offsetof(RiderAnimationParams, PreTurnFootOutMaxLean), sizeof(GReal));
    // MinCurveInvRadius, MinCurveLength, MaxLean, MaxDistFromCurve and MinSpeed repeat endings
    // used by the PreTurnLegOut group, but they are fields of their own. To move a lean limit for
    // both groups, PreTurnLegOutMaxLean and PelvisForwardMaxLean must both be set. MaxSpeed exists
    // only for this group.
    p.Add<GReal>("PelvisForwardMinCurveInvRadius", offsetof(RiderAnimationParams, PelvisForwardMinCurveInvRadius),
                 sizeof(GReal));
    p.Add<GReal>("PelvisForwardMinCurveLength", offsetof(RiderAnimationParams, PelvisForwardMinCurveLength),
                 sizeof(GReal));
    p.Add<GReal>("PelvisForwardMaxLean", offsetof(RiderAnimationParams, PelvisForwardMaxLean), sizeof(GReal));
    p.Add<GReal>("PelvisForwardMaxDistFromCurve", offsetof(RiderAnimationParams, PelvisForwardMaxDistFromCurve),
                 sizeof(GReal));
    p.Add<GReal>("PelvisForwardMinSpeed", offsetof(RiderAnimationParams, PelvisForwardMinSpeed), sizeof(GReal));
    p.Add<GReal>("PelvisForwardMaxSpeed", offsetof(RiderAnimationParams, PelvisForwardMaxSpeed), sizeof(GReal));
  });
}

// Waiting times, laps and track times are kept as pairs of a minimum and a maximum, which makes
// six of the eight entries; the two Pitlane values stand alone. Both ends of a pair are ordinary
// properties, so they can be written one at a time, and a reader may need both before the range
// makes sense.
KIV::Metadata::Class* QualifyingBehaviourParams::GetMetadata() {
  return DescribeClass<QualifyingBehaviourParams, 8>({"QualifyingBehaviourParams"}, [](ClassProperties& p) {
    p.Add<GReal>("MinWaitInPit", offsetof(QualifyingBehaviourParams, MinWaitInPit), sizeof(GReal));
    p.Add<GReal>("MaxWaitInPit", offsetof(QualifyingBehaviourParams, MaxWaitInPit), sizeof(GReal));
    // The lap limits are GInt and the waiting times above them GReal, so a lap limit holds whole
    // numbers only. The same goes for PitlaneSplineDelta further down, while PitlaneSpeed next to
    // it is real.
    p.Add<GInt>("MinLapsPerTry", offsetof(QualifyingBehaviourParams, MinLapsPerTry), sizeof(GInt));
    p.Add<GInt>("MaxLapsPerTry", offsetof(QualifyingBehaviourParams, MaxLapsPerTry), sizeof(GInt));
    p.Add<GReal>("MinTimeOnTrackToGenerateTime", offsetof(QualifyingBehaviourParams, MinTimeOnTrackToGenerateTime),
                 sizeof(GReal));
    p.Add<GReal>("MaxTimeOnTrackToGenerateTime", offsetof(QualifyingBehaviourParams, MaxTimeOnTrackToGenerateTime),
                 sizeof(GReal));
    p.Add<GInt>("PitlaneSplineDelta", offsetof(QualifyingBehaviourParams, PitlaneSplineDelta), sizeof(GInt));
    p.Add<GReal>("PitlaneSpeed", offsetof(QualifyingBehaviourParams, PitlaneSpeed), sizeof(GReal));
  });
}

// The count of 4 takes the whole LowSideEntry array as one property. It stays at 4 however many
// entries the array holds at run time; only a new member of FallEvents changes it.
KIV::Metadata::Class* FallEvents::GetMetadata() {
  return DescribeClass<FallEvents, 4>({"FallEvents"}, [](ClassProperties& p) {
    p.Add<GBool>("EnableRandomFalls", offsetof(FallEvents, EnableRandomFalls), sizeof(GBool));
    p.Add<GReal>("EvaluationFrequency", offsetof(FallEvents, EvaluationFrequency), sizeof(GReal));
    p.Add<GReal>("LeanLimitThreshold", offsetof(FallEvents, LeanLimitThreshold), sizeof(GReal));
    // AddArray takes the element type as its template argument, but the size is that of the
    // CGrowableArray object and not of its contents. With no entries or with three, sizeof gives
    // the same number, since it is fixed at compile time. The fields of one entry, MaxRadius and
    // Probability, are described by FallEventsLowSideEntry, so a new field for an entry belongs
    // there and not in this list.
    p.AddArray<FallEventsLowSideEntry>("LowSideEntry", offsetof(FallEvents, LowSideEntry),
                                       sizeof(KIV::CGrowableArray<FallEventsLowSideEntry>));
  });
}

// The maximum multiplier is registered ahead of the minimum, the reverse of the pairs in
// QualifyingBehaviourParams. Each entry carries its own name and offset, so the values are not
// mixed up by this; a reader who goes by position instead of by name would be.
KIV::Metadata::Class* WarmUpLapParams::GetMetadata() {
  return DescribeClass<WarmUpLapParams, 4>({"WarmUpLapParams"}, [](ClassProperties& p) {
    p.Add<GReal>("MaxSpeedMultiplierInWarmUpLap", offsetof(WarmUpLapParams, MaxSpeedMultiplierInWarmUpLap),
                 sizeof(GReal));
    p.Add<GReal>("MinSpeedMultiplierInWarmUpLap", offsetof(WarmUpLapParams, MinSpeedMultiplierInWarmUpLap),
                 sizeof(GReal));
    p.Add<GReal>("StartTimeOffsetBetweenRiders", offsetof(WarmUpLapParams, StartTimeOffsetBetweenRiders),
                 sizeof(GReal));
    p.Add<GBool>("ReduceOvertakesInWarmUp", offsetof(WarmUpLapParams, ReduceOvertakesInWarmUp), sizeof(GBool));
  });
}

// AI_Parameters holds two of these, AITargetDistance and PlayerTargetDistance, for six values in
// total. The race start factors AIGetTarget_SpeedFactor_RaceStart and
// AIGetTarget_SpeedFactorExponential_RaceStart are not part of this record; they are fields of
// AI_Parameters itself.
KIV::Metadata::Class* AI_TargetDistance::GetMetadata() {
  return DescribeClass<AI_TargetDistance, 3>({"AI_TargetDistance"}, [](ClassProperties& p) {
    p.Add<GReal>("SpeedFactor", offsetof(AI_TargetDistance, SpeedFactor), sizeof(GReal));
    p.Add<GReal>("SpeedFactorExponential", offsetof(AI_TargetDistance, SpeedFactorExponential), sizeof(GReal));
    p.Add<GReal>("SpeedFactorWet", offsetof(AI_TargetDistance, SpeedFactorWet), sizeof(GReal));
  });
}

// VehicleBrokenWaitTime and HumanVehicleBrokenWaitTime are stored side by side as two values.
// There is no matching Human field for VehicleBrokenMaxTime, so that limit has a single value in
// this record.
KIV::Metadata::Class* ExtraBehavioursParams::GetMetadata() {
  return DescribeClass<ExtraBehavioursParams, 5>({"ExtraBehavioursParams"}, [](ClassProperties& p) {
    p.Add<GReal>("LineCrossMaxTime", offsetof(ExtraBehavioursParams, LineCrossMaxTime), sizeof(GReal));
    p.Add<GReal>("LineCrossMaxDistance", offsetof(ExtraBehavioursParams, LineCrossMaxDistance), sizeof(GReal));
    p.Add<GReal>("VehicleBrokenMaxTime", offsetof(ExtraBehavioursParams, VehicleBrokenMaxTime), sizeof(GReal));
    p.Add<GReal>("VehicleBrokenWaitTime", offsetof(ExtraBehavioursParams, VehicleBrokenWaitTime), sizeof(GReal));
    p.Add<GReal>("HumanVehicleBrokenWaitTime", offsetof(ExtraBehavioursParams, HumanVehicleBrokenWaitTime),
                 sizeof(GReal));
  });
}

// AI_Parameters has a member with exactly the name of this type. That is legal, but inside
// AI_Parameters the bare name then means the member, which is why the type is written with a
// leading :: where it is registered there.
KIV::Metadata::Class* FollowStartSplineParam::GetMetadata() {
  return DescribeClass<FollowStartSplineParam, 3>({"FollowStartSplineParam"}, [](ClassProperties& p) {
    p.Add<GReal>("AlignmentDuration", offsetof(FollowStartSplineParam, AlignmentDuration), sizeof(GReal));
    p.Add<GReal>("MinPercentageDistance", offsetof(FollowStartSplineParam, MinPercentageDistance), sizeof(GReal));
    p.Add<GReal>("OverrideDriverTime", offsetof(FollowStartSplineParam, OverrideDriverTime), sizeof(GReal));
  });
}

// Of the 42 properties, 18 go through AddUnit, 11 of them as angles and 7 as speeds, and 24 go
// through plain Add. Both calls count towards the template argument in the same way. Apart from
// one GInt and one GBool the fields are GReal.
KIV::Metadata::Class* TrelmoNewParams::GetMetadata() {
  return DescribeClass<TrelmoNewParams, 42>({"TrelmoNewParams"}, [](ClassProperties& p) {
    // AddUnit takes the same name, offset and size as Add, and then a unit marker. The member
    // stays a GReal of the same size, so the marker adds to the description and does not alter the
    // layout. Choose it by what the field holds: kXmlAngle goes with the angle fields and
    // kXmlSpeed with the speed fields of this record.
    p.AddUnit<GReal>("AngleDiffMin", offsetof(TrelmoNewParams, AngleDiffMin), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("AngleDiffMax", offsetof(TrelmoNewParams, AngleDiffMax), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("JumpAngleDiffMin", offsetof(TrelmoNewParams, JumpAngleDiffMin), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("JumpAngleDiffMax", offsetof(TrelmoNewParams, JumpAngleDiffMax), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("TargetInterpMinSpeed", offsetof(TrelmoNewParams, TargetInterpMinSpeed), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    p.AddUnit<GReal>("TargetInterpMaxSpeed", offsetof(TrelmoNewParams, TargetInterpMaxSpeed), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    // Distances, factors and times in this record carry no marker and use plain Add. A new speed
    // or angle field should follow the AddUnit entries instead, or it will be described
    // differently from its neighbours.
    p.Add<GReal>("JumpMaxDistance", offsetof(TrelmoNewParams, JumpMaxDistance), sizeof(GReal));
    p.Add<GReal>("JumpAlignControlK", offsetof(TrelmoNewParams, JumpAlignControlK), sizeof(GReal));
    p.Add<GReal>("JumpDistBorderMin", offsetof(TrelmoNewParams, JumpDistBorderMin), sizeof(GReal));
    p.Add<GReal>("JumpDistBorderMax", offsetof(TrelmoNewParams, JumpDistBorderMax), sizeof(GReal));
    p.AddUnit<GReal>("JumpAngleAlignMin", offsetof(TrelmoNewParams, JumpAngleAlignMin), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("JumpAngleAlignMax", offsetof(TrelmoNewParams, JumpAngleAlignMax), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("JumpSpeedOnAlignMin", offsetof(TrelmoNewParams, JumpSpeedOnAlignMin), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    p.AddUnit<GReal>("JumpSpeedOnAlignMax", offsetof(TrelmoNewParams, JumpSpeedOnAlignMax), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    p.Add<GReal>("JumpThrottleCurvMin", offsetof(TrelmoNewParams, JumpThrottleCurvMin), sizeof(GReal));
    p.Add<GReal>("JumpThrottleCurvMax", offsetof(TrelmoNewParams, JumpThrottleCurvMax), sizeof(GReal));
    p.Add<GReal>("JumpThrottleMinMult", offsetof(TrelmoNewParams, JumpThrottleMinMult), sizeof(GReal));
    p.Add<GReal>("JumpAlignTimeToLandMin", offsetof(TrelmoNewParams, JumpAlignTimeToLandMin), sizeof(GReal));
    p.Add<GReal>("MaxLandingSteer", offsetof(TrelmoNewParams, MaxLandingSteer), sizeof(GReal));
    p.AddUnit<GReal>("YawRangeMinAngle", offsetof(TrelmoNewParams, YawRangeMinAngle), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("YawRangeMaxAngle", offsetof(TrelmoNewParams, YawRangeMaxAngle), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    // YawRangeMin and YawRangeMax are plain numbers, while YawRangeMinAngle and YawRangeMaxAngle
    // just above them are marked as angles. Dropping or adding the ending Angle therefore picks
    // another field with another kind of value. Pitch has only the two angle entries, with no
    // plain range and no modifier.
    p.Add<GReal>("YawRangeMin", offsetof(TrelmoNewParams, YawRangeMin), sizeof(GReal));
    p.Add<GReal>("YawRangeMax", offsetof(TrelmoNewParams, YawRangeMax), sizeof(GReal));
    p.Add<GReal>("YawModifier", offsetof(TrelmoNewParams, YawModifier), sizeof(GReal));
    p.AddUnit<GReal>("PitchRangeMinAngle", offsetof(TrelmoNewParams, PitchRangeMinAngle), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("PitchRangeMaxAngle", offsetof(TrelmoNewParams, PitchRangeMaxAngle), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    p.Add<GReal>("IdealSplineFrontThreshold", offsetof(TrelmoNewParams, IdealSplineFrontThreshold), sizeof(GReal));
    p.Add<GReal>("IdealSplineRearThreshold", offsetof(TrelmoNewParams, IdealSplineRearThreshold), sizeof(GReal));
    // The only integer in this record. It sits in a group that mixes three kinds of entry: two
    // plain reals before it and a real with a speed marker after it, so do not copy the call from
    // a neighbouring line without checking the type.
    p.Add<GInt>("IdealSplineMinNumBlockingVehicles", offsetof(TrelmoNewParams, IdealSplineMinNumBlockingVehicles),
                sizeof(GInt));
    p.AddUnit<GReal>("IdealSplineMaxDeltaSpeed", offsetof(TrelmoNewParams, IdealSplineMaxDeltaSpeed), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    p.Add<GBool>("EnableScrub", offsetof(TrelmoNewParams, EnableScrub), sizeof(GBool));
    p.Add<GReal>("ScrubMinDistance", offsetof(TrelmoNewParams, ScrubMinDistance), sizeof(GReal));
    p.Add<GReal>("ScrubMaxDistance", offsetof(TrelmoNewParams, ScrubMaxDistance), sizeof(GReal));
    p.AddUnit<GReal>("ScrubMaxAngle", offsetof(TrelmoNewParams, ScrubMaxAngle), sizeof(GReal),
                     KIV::Metadata::kXmlAngle);
    // AI_Parameters has a ScrubMinSpeed of its own, registered with plain Add and therefore
    // without this speed marker. The two are separate values, and a number copied from one to the
    // other should be checked for its unit first.
    p.AddUnit<GReal>("ScrubMinSpeed", offsetof(TrelmoNewParams, ScrubMinSpeed), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    p.Add<GReal>("ScrubMinTime", offsetof(TrelmoNewParams, ScrubMinTime), sizeof(GReal));
    p.Add<GReal>("ScrubMaxTime", offsetof(TrelmoNewParams, ScrubMaxTime), sizeof(GReal));
    p.Add<GReal>("VehicleRadius", offsetof(TrelmoNewParams, VehicleRadius), sizeof(GReal));
    p.Add<GReal>("MinBrakingTimeThreshold", offsetof(TrelmoNewParams, MinBrakingTimeThreshold), sizeof(GReal));
    p.Add<GReal>("BrakeFactor", offsetof(TrelmoNewParams, BrakeFactor), sizeof(GReal));
    p.AddUnit<GReal>("MinSpeedToKeep", offsetof(TrelmoNewParams, MinSpeedToKeep), sizeof(GReal),
                     KIV::Metadata::kXmlSpeed);
    p.Add<GReal>("OvertakeDeltaPosition", offsetof(TrelmoNewParams, OvertakeDeltaPosition), sizeof(GReal));
  });
}

// The 163 entries are 133 GReal, 6 GInt, 2 GBool, 20 single nested records, 1 array of records and
// 1 pointer. A nested record counts once, whatever it contains: AIBrakeHelp adds 1 here although
// AutoBrakePars has 18 properties. So a new field in a nested type changes the count of that type
// and leaves 163 alone.
KIV::Metadata::Class* AI_Parameters::GetMetadata() {
  return DescribeClass<AI_Parameters, 163>({"AI_Parameters"}, [](ClassProperties& p) {
    p.Add<GInt>("FollowerNOfNodes", offsetof(AI_Parameters, FollowerNOfNodes), sizeof(GInt));
    // Registered as GReal in spite of the ending Count, as are Recover_Count and Brake_Count
    // further down, so these three can hold fractions. FollowerNOfNodes just above is a true GInt.
    p.Add<GReal>("BlockedCheck_Count", offsetof(AI_Parameters, BlockedCheck_Count), sizeof(GReal));
    p.Add<GReal>("MinDistanceCovered", offsetof(AI_Parameters, MinDistanceCovered), sizeof(GReal));
    p.Add<GReal>("MinSpeedBlocked", offsetof(AI_Parameters, MinSpeedBlocked), sizeof(GReal));
    p.Add<GReal>("OutOfTrack_Self", offsetof(AI_Parameters, OutOfTrack_Self), sizeof(GReal));
    p.Add<GReal>("SplineThrottle_MultTreshold", offsetof(AI_Parameters, SplineThrottle_MultTreshold), sizeof(GReal));
    p.Add<GReal>("SplineBrake_MultTreshold", offsetof(AI_Parameters, SplineBrake_MultTreshold), sizeof(GReal));
    p.Add<GReal>("AIGetTarget_SpeedFactor_RaceStart", offsetof(AI_Parameters, AIGetTarget_SpeedFactor_RaceStart),
                 sizeof(GReal));
    p.Add<GReal>("AIGetTarget_SpeedFactorExponential_RaceStart",
                 offsetof(AI_Parameters, AIGetTarget_SpeedFactorExponential_RaceStart), sizeof(GReal));
    p.Add<GReal>("AngleSteerFactor", offsetof(AI_Parameters, AngleSteerFactor), sizeof(GReal));
    p.Add<GReal>("AngleSteerMultInAir", offsetof(AI_Parameters, AngleSteerMultInAir), sizeof(GReal));
    p.Add<GReal>("LeanToleranceInAir", offsetof(AI_Parameters, LeanToleranceInAir), sizeof(GReal));
    p.Add<GReal>("MinVerticalSpeed", offsetof(AI_Parameters, MinVerticalSpeed), sizeof(GReal));
    p.Add<GReal>("LeanFactorInAir", offsetof(AI_Parameters, LeanFactorInAir), sizeof(GReal));
    p.Add<GReal>("FollowSplineTarget_Treshold", offsetof(AI_Parameters, FollowSplineTarget_Treshold), sizeof(GReal));
    p.Add<GReal>("LeaveAccAngle", offsetof(AI_Parameters, LeaveAccAngle), sizeof(GReal));
    // Four integer node counts: a general one for the AI, one for the race start, one for the pit
    // lane and one for the player. They are independent fields, so a change to AINodesAtSpeedZero
    // does not reach the two AI variants; set those as well if they should move with it.
    p.Add<GInt>("AINodesAtSpeedZero", offsetof(AI_Parameters, AINodesAtSpeedZero), sizeof(GInt));
    p.Add<GInt>("AINodesAtSpeedZero_RaceStart", offsetof(AI_Parameters, AINodesAtSpeedZero_RaceStart), sizeof(GInt));
    p.Add<GInt>("AINodesAtSpeedZero_Pitlane", offsetof(AI_Parameters, AINodesAtSpeedZero_Pitlane), sizeof(GInt));
    p.Add<GInt>("PlayerNodesAtSpeedZero", offsetof(AI_Parameters, PlayerNodesAtSpeedZero), sizeof(GInt));
    p.Add<GReal>("LowSteer_Speed1", offsetof(AI_Parameters, LowSteer_Speed1), sizeof(GReal));
    p.Add<GReal>("LowSteer_Speed2", offsetof(AI_Parameters, LowSteer_Speed2), sizeof(GReal));
    p.Add<GReal>("LowSteer_Mult", offsetof(AI_Parameters, LowSteer_Mult), sizeof(GReal));
    p.Add<GReal>("SteerHelpAmount", offsetof(AI_Parameters, SteerHelpAmount), sizeof(GReal));
    p.Add<GReal>("ThrottleHelpAmount", offsetof(AI_Parameters, ThrottleHelpAmount), sizeof(GReal));
    p.Add<GReal>("SteerAdjustmentLimit", offsetof(AI_Parameters, SteerAdjustmentLimit), sizeof(GReal));
    p.Add<GReal>("DetectFallTreshold", offsetof(AI_Parameters, DetectFallTreshold), sizeof(GReal));
    p.Add<GReal>("RaceFinishedBrakeDelay", offsetof(AI_Parameters, RaceFinishedBrakeDelay), sizeof(GReal));
    p.Add<GReal>("LeaveDefense_Distance", offsetof(AI_Parameters, LeaveDefense_Distance), sizeof(GReal));
    p.Add<GReal>("DefenseDistance", offsetof(AI_Parameters, DefenseDistance), sizeof(GReal));
    p.Add<GReal>("NoDefenseTime", offsetof(AI_Parameters, NoDefenseTime), sizeof(GReal));
    p.Add<GReal>("OutOfTrackOpponent", offsetof(AI_Parameters, OutOfTrackOpponent), sizeof(GReal));
    p.Add<GReal>("OvertakeDistance", offsetof(AI_Parameters, OvertakeDistance), sizeof(GReal));
    p.Add<GReal>("AvoidDistance", offsetof(AI_Parameters, AvoidDistance), sizeof(GReal));
    p.Add<GReal>("ComputeOvertake_VehicleLen", offsetof(AI_Parameters, ComputeOvertake_VehicleLen), sizeof(GReal));
    p.Add<GReal>("ComputeOvertake_SideDistanceTreshold", offsetof(AI_Parameters, ComputeOvertake_SideDistanceTreshold),
                 sizeof(GReal));
    p.Add<GReal>("ComputeOvertake_MinLateralDistance", offsetof(AI_Parameters, ComputeOvertake_MinLateralDistance),
                 sizeof(GReal));
    p.Add<GReal>("ComputeOvertake_MinDistance", offsetof(AI_Parameters, ComputeOvertake_MinDistance), sizeof(GReal));
    p.Add<GReal>("Def_Steer_Mult", offsetof(AI_Parameters, Def_Steer_Mult), sizeof(GReal));
    p.Add<GReal>("SideDistFactorHuman", offsetof(AI_Parameters, SideDistFactorHuman), sizeof(GReal));
    p.Add<GReal>("SideDistFactorCpu", offsetof(AI_Parameters, SideDistFactorCpu), sizeof(GReal));
    p.Add<GReal>("Overt_Lateral_Offs", offsetof(AI_Parameters, Overt_Lateral_Offs), sizeof(GReal));
    p.Add<GReal>("Overt_Steer_Mult_Human", offsetof(AI_Parameters, Overt_Steer_Mult_Human), sizeof(GReal));
    p.Add<GReal>("Overt_Steer_Mult", offsetof(AI_Parameters, Overt_Steer_Mult), sizeof(GReal));
    p.Add<GReal>("IncSteerFactor", offsetof(AI_Parameters, IncSteerFactor), sizeof(GReal));
    p.Add<GReal>("GoDown_InvRadius_Treshold", offsetof(AI_Parameters, GoDown_InvRadius_Treshold), sizeof(GReal));
    p.Add<GReal>("Recover_Count", offsetof(AI_Parameters, Recover_Count), sizeof(GReal));
    p.Add<GReal>("Brake_Count", offsetof(AI_Parameters, Brake_Count), sizeof(GReal));
    // The controller settings come in groups with the same endings. Lateral, Velocity, Direction,
    // Lean and LeanVelocity each have five: Proportional, Integral, Derivative, MaxError and
    // MaxDeltaOutput. ThrottleBrake has the first four, so the block holds 5 times 5 plus 4, or 29
    // entries. Each group has its own storage, and a new setting for every controller means six
    // new entries and 169 as the count.
    p.Add<GReal>("PID_SteerLateralProportional", offsetof(AI_Parameters, PID_SteerLateralProportional), sizeof(GReal));
    p.Add<GReal>("PID_SteerLateralIntegral", offsetof(AI_Parameters, PID_SteerLateralIntegral), sizeof(GReal));
    p.Add<GReal>("PID_SteerLateralDerivative", offsetof(AI_Parameters, PID_SteerLateralDerivative), sizeof(GReal));
    p.Add<GReal>("PID_SteerLateralMaxError", offsetof(AI_Parameters, PID_SteerLateralMaxError), sizeof(GReal));
    p.Add<GReal>("PID_SteerLateralMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerLateralMaxDeltaOutput),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerVelocityProportional", offsetof(AI_Parameters, PID_SteerVelocityProportional),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerVelocityIntegral", offsetof(AI_Parameters, PID_SteerVelocityIntegral), sizeof(GReal));
    p.Add<GReal>("PID_SteerVelocityDerivative", offsetof(AI_Parameters, PID_SteerVelocityDerivative), sizeof(GReal));
    p.Add<GReal>("PID_SteerVelocityMaxError", offsetof(AI_Parameters, PID_SteerVelocityMaxError), sizeof(GReal));
    p.Add<GReal>("PID_SteerVelocityMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerVelocityMaxDeltaOutput),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerDirectionProportional", offsetof(AI_Parameters, PID_SteerDirectionProportional),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerDirectionIntegral", offsetof(AI_Parameters, PID_SteerDirectionIntegral), sizeof(GReal));
    p.Add<GReal>("PID_SteerDirectionDerivative", offsetof(AI_Parameters, PID_SteerDirectionDerivative), sizeof(GReal));
    p.Add<GReal>("PID_SteerDirectionMaxError", offsetof(AI_Parameters, PID_SteerDirectionMaxError), sizeof(GReal));
    p.Add<GReal>("PID_SteerDirectionMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerDirectionMaxDeltaOutput),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanProportional", offsetof(AI_Parameters, PID_SteerLeanProportional), sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanIntegral", offsetof(AI_Parameters, PID_SteerLeanIntegral), sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanDerivative", offsetof(AI_Parameters, PID_SteerLeanDerivative), sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanMaxError", offsetof(AI_Parameters, PID_SteerLeanMaxError), sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerLeanMaxDeltaOutput), sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanVelocityProportional", offsetof(AI_Parameters, PID_SteerLeanVelocityProportional),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanVelocityIntegral", offsetof(AI_Parameters, PID_SteerLeanVelocityIntegral),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanVelocityDerivative", offsetof(AI_Parameters, PID_SteerLeanVelocityDerivative),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanVelocityMaxError", offsetof(AI_Parameters, PID_SteerLeanVelocityMaxError),
                 sizeof(GReal));
    p.Add<GReal>("PID_SteerLeanVelocityMaxDeltaOutput", offsetof(AI_Parameters, PID_SteerLeanVelocityMaxDeltaOutput),
                 sizeof(GReal));
    // This group ends at MaxError and has no MaxDeltaOutput, unlike the five steering groups. Code
    // that handles the groups alike by building names from the endings has to allow for that.
    p.Add<GReal>("PID_ThrottleBrakeProportional", offsetof(AI_Parameters, PID_ThrottleBrakeProportional),
                 sizeof(GReal));
    p.Add<GReal>("PID_ThrottleBrakeIntegral", offsetof(AI_Parameters, PID_ThrottleBrakeIntegral), sizeof(GReal));
    p.Add<GReal>("PID_ThrottleBrakeDerivative", offsetof(AI_Parameters, PID_ThrottleBrakeDerivative), sizeof(GReal));
    p.Add<GReal>("PID_ThrottleBrakeMaxError", offsetof(AI_Parameters, PID_ThrottleBrakeMaxError), sizeof(GReal));
    p.Add<GReal>("BurningStart_MinDelay", offsetof(AI_Parameters, BurningStart_MinDelay), sizeof(GReal));
    p.Add<GReal>("BadStart_MaxDelay", offsetof(AI_Parameters, BadStart_MaxDelay), sizeof(GReal));
    p.Add<GReal>("StartAccelMinTime", offsetof(AI_Parameters, StartAccelMinTime), sizeof(GReal));
    p.Add<GReal>("StartAccelMaxTime", offsetof(AI_Parameters, StartAccelMaxTime), sizeof(GReal));
    p.Add<GReal>("StartDecelMinTime", offsetof(AI_Parameters, StartDecelMinTime), sizeof(GReal));
    p.Add<GReal>("StartDecelMaxTime", offsetof(AI_Parameters, StartDecelMaxTime), sizeof(GReal));
    p.Add<GReal>("StartIdleMinTime", offsetof(AI_Parameters, StartIdleMinTime), sizeof(GReal));
    p.Add<GReal>("StartIdleMaxTime", offsetof(AI_Parameters, StartIdleMaxTime), sizeof(GReal));
    p.Add<GReal>("ThrottleAccelInterpolationDeltaSpeed", offsetof(AI_Parameters, ThrottleAccelInterpolationDeltaSpeed),
                 sizeof(GReal));
    p.Add<GReal>("ThrottleOpenSpeed", offsetof(AI_Parameters, ThrottleOpenSpeed), sizeof(GReal));
    p.Add<GReal>("ThrottleCloseSpeed", offsetof(AI_Parameters, ThrottleCloseSpeed), sizeof(GReal));
    // Two members share the type CZL_AI_CollParameters. The property name here is the member's
    // name, and the class name CollisionParameters belongs to the type, so neither can stand in
    // for the other in a search. The size covers the whole record with its four reals and any
    // padding.
    p.Add<CZL_AI_CollParameters>("HumanCollisionParams", offsetof(AI_Parameters, HumanCollisionParams),
                                 sizeof(CZL_AI_CollParameters));
    p.Add<CZL_AI_CollParameters>("AICollisionParams", offsetof(AI_Parameters, AICollisionParams),
                                 sizeof(CZL_AI_CollParameters));
    // Both the template argument and sizeof name the whole array, so the size is ten times that of
    // one AIRubberbandPars and the ten elements share one property. The length is written out
    // twice on this line and is not taken from the member. If the array in the header becomes
    // longer or shorter, change both tens here as well.
    p.Add<AIRubberbandPars[10]>("Rubberband", offsetof(AI_Parameters, Rubberband), sizeof(AIRubberbandPars[10]));
    p.Add<GReal>("RubberbandMinActivationDelay", offsetof(AI_Parameters, RubberbandMinActivationDelay), sizeof(GReal));
    p.Add<GReal>("RubberbandMaxActivationDelay", offsetof(AI_Parameters, RubberbandMaxActivationDelay), sizeof(GReal));
    p.Add<GReal>("RubberbandMaxInvRadius", offsetof(AI_Parameters, RubberbandMaxInvRadius), sizeof(GReal));
    p.Add<GReal>("SteerBorderLimit", offsetof(AI_Parameters, SteerBorderLimit), sizeof(GReal));
    p.Add<GReal>("SteerErrorStraightMaxInvRadius", offsetof(AI_Parameters, SteerErrorStraightMaxInvRadius),
                 sizeof(GReal));
    p.Add<GReal>("MaxStraightSplineTargetError", offsetof(AI_Parameters, MaxStraightSplineTargetError), sizeof(GReal));
    p.Add<GReal>("MaxCurveSplineTargetError", offsetof(AI_Parameters, MaxCurveSplineTargetError), sizeof(GReal));
    p.Add<GReal>("SplineTargetErrorMovementSpeed", offsetof(AI_Parameters, SplineTargetErrorMovementSpeed),
                 sizeof(GReal));
    p.Add<GReal>("MinDecelerationMultiplier", offsetof(AI_Parameters, MinDecelerationMultiplier), sizeof(GReal));
    p.Add<GReal>("MaxDecelerationMultiplier", offsetof(AI_Parameters, MaxDecelerationMultiplier), sizeof(GReal));
    p.Add<GReal>("FakePendenceInvRadius", offsetof(AI_Parameters, FakePendenceInvRadius), sizeof(GReal));
    p.Add<GReal>("NormalLimit", offsetof(AI_Parameters, NormalLimit), sizeof(GReal));
    p.Add<GReal>("StartingMinDelay", offsetof(AI_Parameters, StartingMinDelay), sizeof(GReal));
    p.Add<GReal>("StartingMaxDelay", offsetof(AI_Parameters, StartingMaxDelay), sizeof(GReal));
    p.Add<GBool>("MoveTargetAtStart", offsetof(AI_Parameters, MoveTargetAtStart), sizeof(GBool));
    p.Add<GReal>("TimeToCloseThrottleInAir", offsetof(AI_Parameters, TimeToCloseThrottleInAir), sizeof(GReal));
    p.Add<GReal>("TimeToOpenThrottleBeforeLanding", offsetof(AI_Parameters, TimeToOpenThrottleBeforeLanding),
                 sizeof(GReal));
    // These three reals are fields of AI_Parameters itself. They sit beside the CustomRallyPars
    // record below, which has properties of the same names, so a full path is needed to tell them
    // apart.
    p.Add<GReal>("RallyCurveSteerMult", offsetof(AI_Parameters, RallyCurveSteerMult), sizeof(GReal));
    p.Add<GReal>("RallyHandbrakeSpeed", offsetof(AI_Parameters, RallyHandbrakeSpeed), sizeof(GReal));
    p.Add<GReal>("RallyThrottleAndHandBrakeInvRadius", offsetof(AI_Parameters, RallyThrottleAndHandBrakeInvRadius),
                 sizeof(GReal));
    // The record is stored inside AI_Parameters, not behind a pointer, so this offset is the start
    // of the record and a field's own offset is added to it. A field added to AutoBrakePars makes
    // both copies larger and can move the members after them; offsetof picks that up on a rebuild,
    // but positions noted down elsewhere would be out of date.
    p.Add<AutoBrakePars>("AIBrakeHelp", offsetof(AI_Parameters, AIBrakeHelp), sizeof(AutoBrakePars));
    p.Add<AutoBrakePars>("PlayerBrakeHelp", offsetof(AI_Parameters, PlayerBrakeHelp), sizeof(AutoBrakePars));
    p.Add<CounterSteerPars>("CounterSteer", offsetof(AI_Parameters, CounterSteer), sizeof(CounterSteerPars));
    p.Add<RoadAlignmentPars>("RoadAlignmentHelp", offsetof(AI_Parameters, RoadAlignmentHelp),
                             sizeof(RoadAlignmentPars));
    p.Add<AvoidancePars>("Avoidance", offsetof(AI_Parameters, Avoidance), sizeof(AvoidancePars));
    p.Add<AvoidanceParsSafeMode>("AvoidanceSafeMode", offsetof(AI_Parameters, AvoidanceSafeMode),
                                 sizeof(AvoidanceParsSafeMode));
    p.Add<RiderAnimationParams>("RiderAnimation", offsetof(AI_Parameters, RiderAnimation),
                                sizeof(RiderAnimationParams));
    p.Add<QualifyingBehaviourParams>("QualifyingBehaviour", offsetof(AI_Parameters, QualifyingBehaviour),
                                     sizeof(QualifyingBehaviourParams));
    p.Add<WarmUpLapParams>("WarmUpLapBehaviour", offsetof(AI_Parameters, WarmUpLapBehaviour), sizeof(WarmUpLapParams));
    // The leading :: is needed. AI_Parameters has a member called FallEvents, and inside its
    // member functions that name hides the type of the same name, so a bare FallEvents would not
    // work as a template argument. Inside offsetof the member is what is wanted, so there it
    // stands without ::. TrelmoNewParams and FollowStartSplineParam below are written the same way
    // for the same reason.
    p.Add<::FallEvents>("FallEvents", offsetof(AI_Parameters, FallEvents), sizeof(::FallEvents));
    p.Add<ExtraBehavioursParams>("ExtraBehaviours", offsetof(AI_Parameters, ExtraBehaviours),
                                 sizeof(ExtraBehavioursParams));
    p.Add<CustomRallyParams>("CustomRallyPars", offsetof(AI_Parameters, CustomRallyPars), sizeof(CustomRallyParams));
    p.Add<AutoriderPars>("PlayerAutorider", offsetof(AI_Parameters, PlayerAutorider), sizeof(AutoriderPars));
    p.Add<AutoriderPars>("AIAutoRider", offsetof(AI_Parameters, AIAutoRider), sizeof(AutoriderPars));
    // The only property here that is a pointer: the size is that of the pointer, 8 bytes on a
    // typical 64-bit platform, and not that of Track_AIConfig. It is also the only one with an
    // explicit fourth argument and a flag set on the result. kPropertyOwned agrees with the
    // constructor and destructor, which create and release the object, so keep the flag and those
    // two in step if ownership ever moves.
    p.Add<Track_AIConfig*>("TrackAIConfig", offsetof(AI_Parameters, TrackAIConfig), sizeof(Track_AIConfig*), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<AI_TargetDistance>("AITargetDistance", offsetof(AI_Parameters, AITargetDistance), sizeof(AI_TargetDistance));
    p.Add<AI_TargetDistance>("PlayerTargetDistance", offsetof(AI_Parameters, PlayerTargetDistance),
                             sizeof(AI_TargetDistance));
    p.Add<::TrelmoNewParams>("TrelmoNewParams", offsetof(AI_Parameters, TrelmoNewParams), sizeof(::TrelmoNewParams));
    p.Add<GReal>("SpeedReduction", offsetof(AI_Parameters, SpeedReduction), sizeof(GReal));
    p.Add<GReal>("SpeedReductionWet", offsetof(AI_Parameters, SpeedReductionWet), sizeof(GReal));
    p.Add<::FollowStartSplineParam>("FollowStartSplineParam", offsetof(AI_Parameters, FollowStartSplineParam),
                                    sizeof(::FollowStartSplineParam));
    p.Add<GReal>("ThrottleDecelInterpolationDeltaSpeed", offsetof(AI_Parameters, ThrottleDecelInterpolationDeltaSpeed),
                 sizeof(GReal));
    p.Add<GReal>("ThrottleStartInterpolationDeltaAngle", offsetof(AI_Parameters, ThrottleStartInterpolationDeltaAngle),
                 sizeof(GReal));
    p.Add<GReal>("ThrottleEndInterpolationDeltaAngle", offsetof(AI_Parameters, ThrottleEndInterpolationDeltaAngle),
                 sizeof(GReal));
    // Similar names exist in AutoBrakePars, without the ending Speed: BrakeInterpolationMinDelta
    // and BrakeInterpolationMaxDelta. Those belong to the AIBrakeHelp and PlayerBrakeHelp records,
    // while this pair is held once by AI_Parameters itself.
    p.Add<GReal>("BrakeInterpolationMinDeltaSpeed", offsetof(AI_Parameters, BrakeInterpolationMinDeltaSpeed),
                 sizeof(GReal));
    p.Add<GReal>("BrakeInterpolationMaxDeltaSpeed", offsetof(AI_Parameters, BrakeInterpolationMaxDeltaSpeed),
                 sizeof(GReal));
    p.Add<GReal>("BrakeEndInterpolationDeltaAngle", offsetof(AI_Parameters, BrakeEndInterpolationDeltaAngle),
                 sizeof(GReal));
    p.Add<GBool>("UseNewHandling", offsetof(AI_Parameters, UseNewHandling), sizeof(GBool));
    p.Add<GReal>("AutoCountersteer_Duration", offsetof(AI_Parameters, AutoCountersteer_Duration), sizeof(GReal));
    p.Add<GReal>("AutoCountersteer_Angle", offsetof(AI_Parameters, AutoCountersteer_Angle), sizeof(GReal));
    p.Add<GReal>("AutoCountersteer_TargetAngleSteerFactor",
                 offsetof(AI_Parameters, AutoCountersteer_TargetAngleSteerFactor), sizeof(GReal));
    // Three timings, Right, Early and Late, each have a Jump and a Land value, which makes six
    // entries. The list goes through them timing by timing, with Jump before Land.
    p.Add<GReal>("ScrubRightJumpAnticipation", offsetof(AI_Parameters, ScrubRightJumpAnticipation), sizeof(GReal));
    p.Add<GReal>("ScrubRightLandAnticipation", offsetof(AI_Parameters, ScrubRightLandAnticipation), sizeof(GReal));
    p.Add<GReal>("ScrubEarlyJumpAnticipation", offsetof(AI_Parameters, ScrubEarlyJumpAnticipation), sizeof(GReal));
    p.Add<GReal>("ScrubEarlyLandAnticipation", offsetof(AI_Parameters, ScrubEarlyLandAnticipation), sizeof(GReal));
    p.Add<GReal>("ScrubLateJumpAnticipation", offsetof(AI_Parameters, ScrubLateJumpAnticipation), sizeof(GReal));
    p.Add<GReal>("ScrubLateLandAnticipation", offsetof(AI_Parameters, ScrubLateLandAnticipation), sizeof(GReal));
    // Four probabilities for Early and Late, each for Jump and Land. Here the two Jump entries
    // come first and then the two Land entries, an order different from that of the anticipation
    // times above, so match them by name. Right has no probability of its own among these fields;
    // nothing stored here makes the Early and Late values add up to a given sum.
    p.Add<GReal>("ProbabilityEarlyJumpAnticipation", offsetof(AI_Parameters, ProbabilityEarlyJumpAnticipation),
                 sizeof(GReal));
    p.Add<GReal>("ProbabilityLateJumpAnticipation", offsetof(AI_Parameters, ProbabilityLateJumpAnticipation),
                 sizeof(GReal));
    p.Add<GReal>("ProbabilityEarlyLandAnticipation", offsetof(AI_Parameters, ProbabilityEarlyLandAnticipation),
                 sizeof(GReal));
    p.Add<GReal>("ProbabilityLateLandAnticipation", offsetof(AI_Parameters, ProbabilityLateLandAnticipation),
                 sizeof(GReal));
    p.Add<GReal>("ProbabilityScrubbingSuccess", offsetof(AI_Parameters, ProbabilityScrubbingSuccess), sizeof(GReal));
    p.Add<GReal>("ProbabilityScrubbing", offsetof(AI_Parameters, ProbabilityScrubbing), sizeof(GReal));
    p.Add<GReal>("MaxAngleToTargetDifference", offsetof(AI_Parameters, MaxAngleToTargetDifference), sizeof(GReal));
    // Plain Add, so this value has no unit marker, while the property of the same name inside the
    // TrelmoNewParams member is marked as a speed. The two can hold different numbers at the same
    // time.
    p.Add<GReal>("ScrubMinSpeed", offsetof(AI_Parameters, ScrubMinSpeed), sizeof(GReal));
    p.Add<GReal>("ScrubActivationDelay", offsetof(AI_Parameters, ScrubActivationDelay), sizeof(GReal));
    p.Add<GInt>("NumAIToIgnoreActivationDelay", offsetof(AI_Parameters, NumAIToIgnoreActivationDelay), sizeof(GInt));
    // The AutoBrake_ entries are fields of AI_Parameters, not part of the AutoBrakePars type, and
    // so there is one set of them, not one each for the AI and the player. Mind the capitals as
    // well: AutoBrake_HandbrakeSpeed and AutoBrake_HandBrakeMinInvRadius write the middle word
    // differently, just as their members do.
    p.Add<GReal>("AutoBrake_ThrottleReductionFactor", offsetof(AI_Parameters, AutoBrake_ThrottleReductionFactor),
                 sizeof(GReal));
    p.Add<GReal>("AutoBrake_Amount", offsetof(AI_Parameters, AutoBrake_Amount), sizeof(GReal));
    p.Add<GReal>("AutoBrake_HandbrakeSpeed", offsetof(AI_Parameters, AutoBrake_HandbrakeSpeed), sizeof(GReal));
    p.Add<GReal>("AutoBrake_MaxBlend", offsetof(AI_Parameters, AutoBrake_MaxBlend), sizeof(GReal));
    p.Add<GReal>("AutoBrake_HandBrakeMinInvRadius", offsetof(AI_Parameters, AutoBrake_HandBrakeMinInvRadius),
                 sizeof(GReal));
  });
}

// Start-up object: the class is known by name before any data is read.
extern KIV::Metadata::Class* const g_pAI_ParametersMetadata;
// A const object at namespace scope has internal linkage by default in C++, so the extern
// declaration just before it is what lets other source files refer to this pointer; keep the two
// lines together and of the same type. The initialiser calls a function and so may run at
// start-up. Within this source file the order is fixed: AI_Parameters is described first, then the
// table below. Between source files no such order is promised.
KIV::Metadata::Class* const g_pAI_ParametersMetadata = AI_Parameters::GetMetadata();

// Start-up objects: the parameter records the AI's data names, known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedAIParameterRecordClasses[];
// Building the table is what makes the calls, and the entries of a braced list are evaluated from
// first to last, so FallEventsLowSideEntry is described before FallEvents, which uses it. The
// length comes from the list: 18 records, which is every class described here except
// AI_Parameters, whose pointer is the global above. A new record type needs a line here too, since
// its GetMetadata is not called at start-up by this table otherwise.
const KIV::Metadata::Class* const g_forcedAIParameterRecordClasses[] = {
    FallEventsLowSideEntry::GetMetadata(),
    CZL_AI_CollParameters::GetMetadata(),
    AIRubberbandPars::GetMetadata(),
    AutoBrakePars::GetMetadata(),
    CustomRallyParams::GetMetadata(),
    AutoriderPars::GetMetadata(),
    CounterSteerPars::GetMetadata(),
    RoadAlignmentPars::GetMetadata(),
    AvoidancePars::GetMetadata(),
    AvoidanceParsSafeMode::GetMetadata(),
    RiderAnimationParams::GetMetadata(),
    QualifyingBehaviourParams::GetMetadata(),
    FallEvents::GetMetadata(),
    WarmUpLapParams::GetMetadata(),
    AI_TargetDistance::GetMetadata(),
    ExtraBehavioursParams::GetMetadata(),
    FollowStartSplineParam::GetMetadata(),
    TrelmoNewParams::GetMetadata(),
};
