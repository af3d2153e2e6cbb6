/*
 * Describes the rider animation's tuning records to the metadata system and fills the shared one
 * from XML. The GetMetadata functions each build a static class and its property table on the
 * first pass and hand back the same class afterwards. LoadFrom passes the AnimationParams class to
 * the XML reader, checks the numbers that were read, then turns one angle into its cosine. Load
 * wraps that in a run-once flag kept in the record, so Load has to come before the values are
 * used. LookupAnimType then searches the loaded name tables.
 */
#include "gclib/rideranimation/RiderAnimationParams.h"

#include <cmath>
#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"

namespace GCLib::rideranim {

namespace {

// Like MakeProperty for a GReal, but tagged kXmlAngle so that the member is handled as an angle
// and not as a plain number. The code using these members takes them as radians.
void Angle(KIV::Metadata::Property& p, const char* name, size_t offset) {
  MakeUnitProperty<GReal>(p, name, offset, sizeof(GReal), KIV::Metadata::kXmlAngle, false);
}

}  // namespace

// The argument is unnamed and never read: its type alone picks this overload, so any EZL_AlignType
// value gives the same table.
const KIV::Metadata::Enum* GetEnumMetadata(EZL_AlignType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"EZL_AlignNone", 0},     {"EZL_AlignToVelocity", 1}, {"EZL_AlignToLeft", 2},
      {"EZL_AlignToRight", 3},  {"EZL_AlignToUp", 4},       {"EZL_AlignToTest", 5},
      {"EZL_AlignToTest2", 6},  {"EZL_AlignToVector", 7},   {"EZL_MyAlign0", 8},
  };
  // The 9 is the length of kItems, written by hand: a new enumerator needs its row above and a
  // higher count here.
  static const KIV::Metadata::Enum s_enum("RiderAnimationsBehaviour::EZL_AlignType", kItems, 9);
  return &s_enum;
}

KIV::Metadata::Class* AnimRiderParams::GetMetadata() {
  // constinit means this needs no run-time construction, so it is ready even when a start-up
  // object of another source file calls in first. The function-local statics below serve the same
  // end, being made on the first call.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  // Made without properties; SetProperties attaches them below, once the table is filled.
  static KIV::Metadata::Class s_class(sizeof(AnimRiderParams), nullptr, 0, "RiderAnimationsBehaviour::AnimRiderParams",
                                      nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[5];
  if (build.First()) {
    using R = AnimRiderParams;
    MakeProperty<GReal>(s_p[0], "Elevation_Damper", offsetof(R, Elevation_Damper), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[1], "ChangeGear_Damper", offsetof(R, ChangeGear_Damper), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[2], "Vel_Anim_Prepare_Curve", offsetof(R, Vel_Anim_Prepare_Curve), sizeof(GReal), false);
    // The type argument, offset and sizeof describe raw memory, so they must match the member's
    // declaration: the two averaging windows are integers, the three values before them floats.
    MakeProperty<GInt>(s_p[3], "Lean_Anim_Damper", offsetof(R, Lean_Anim_Damper), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[4], "Bike_Lean_Anim_Damper", offsetof(R, Bike_Lean_Anim_Damper), sizeof(GInt), false);
    s_class.SetProperties(s_p, 5);
  }
  return &s_class;
}

// The element type of AKIT_TurnTypes and AKIT_Fallypes: a name held as an id, which LookupAnimType
// compares, and the number it stands for.
KIV::Metadata::Class* AKITAnimType::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AKITAnimType), nullptr, 0, "RiderAnimationsBehaviour::AKITAnimType",
                                      nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[2];
  if (build.First()) {
    MakeProperty<CObjectId>(s_p[0], "name", offsetof(AKITAnimType, name), sizeof(CObjectId), false);
    MakeProperty<GInt>(s_p[1], "value", offsetof(AKITAnimType, value), sizeof(GInt), false);
    s_class.SetProperties(s_p, 2);
  }
  return &s_class;
}

// Registered as "RiderAnimationsBehaviour::SpeedSetup", not under its C++ name; a search by class
// name has to use that string.
KIV::Metadata::Class* AnimRiderComponentSpeedSetup::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AnimRiderComponentSpeedSetup), nullptr, 0,
                                      "RiderAnimationsBehaviour::SpeedSetup", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[7];
  if (build.First()) {
    using R = AnimRiderComponentSpeedSetup;
    MakeProperty<CObjectId>(s_p[0], "ForcedAnim", offsetof(R, ForcedAnim), sizeof(CObjectId), false);
    MakeProperty<GVector3>(s_p[1], "SpeedMinLimit", offsetof(R, SpeedMinLimit), sizeof(GVector3), false);
    MakeProperty<GVector3>(s_p[2], "SpeedMaxLimit", offsetof(R, SpeedMaxLimit), sizeof(GVector3), false);
    MakeProperty<GVector3>(s_p[3], "SpeedFactor", offsetof(R, SpeedFactor), sizeof(GVector3), false);
    MakeEnumProperty<EZL_AlignType>(s_p[4], "AlignType", offsetof(R, AlignType), sizeof(EZL_AlignType), false);
    MakeProperty<GReal>(s_p[5], "AlignSpeed", offsetof(R, AlignSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[6], "AlignSpeedY", offsetof(R, AlignSpeedY), sizeof(GReal), false);
    s_class.SetProperties(s_p, 7);
  }
  return &s_class;
}

KIV::Metadata::Class* AnimRiderComponentSpeedSetupContainer::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AnimRiderComponentSpeedSetupContainer), nullptr, 0,
                                      "RiderAnimationsBehaviour::Fall", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[1];
  if (build.First()) {
    // One property covers the whole fixed array of 8 setups, so its size is that of all eight
    // together. The growable tables in AnimationParams go through MakeArrayProperty instead.
    MakeProperty<AnimRiderComponentSpeedSetup[8]>(s_p[0], "SpeedSetup",
                                                  offsetof(AnimRiderComponentSpeedSetupContainer, SpeedSetup),
                                                  sizeof(AnimRiderComponentSpeedSetup[8]), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

// m_bLoaded and m_loadRefusal get no property here, so reading a file cannot set them.
KIV::Metadata::Class* AnimationParams::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AnimationParams), nullptr, 0, "RiderAnimationsBehaviour::AnimationParams",
                                      nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[27];
  if (build.First()) {
    using R = AnimationParams;
    // Counts the entries as they are made, so the total follows the list by itself. The 26 made
    // here must fit the 27 slots of s_p; a longer list needs a larger array.
    int i = 0;
    MakeProperty<GInt>(s_p[i++], "Ver", offsetof(R, Ver), sizeof(GInt), false);
    Angle(s_p[i++], "Skid_Limit_Angle", offsetof(R, Skid_Limit_Angle));
    MakeProperty<GReal>(s_p[i++], "Elevation_Damper_With_Help", offsetof(R, Elevation_Damper_With_Help), sizeof(GReal), false);
    MakeProperty<AnimRiderParams>(s_p[i++], "AI", offsetof(R, AI), sizeof(AnimRiderParams), false);
    MakeProperty<AnimRiderParams>(s_p[i++], "Player", offsetof(R, Player), sizeof(AnimRiderParams), false);
    MakeProperty<GReal>(s_p[i++], "Max_DiffTime_From_First_For_AnimLose", offsetof(R, Max_DiffTime_From_First_For_AnimLose), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "Upper_Limit_For_Fora_Gamba", offsetof(R, Upper_Limit_For_Fora_Gamba), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "Max_Dist_From_Curve_For_Fora_Gamba", offsetof(R, Max_Dist_From_Curve_For_Fora_Gamba), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "Min_Inv_Radius_For_Gamba_Fora", offsetof(R, Min_Inv_Radius_For_Gamba_Fora), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "RiderBikeDecoupleFactor", offsetof(R, RiderBikeDecoupleFactor), sizeof(GReal), false);
    Angle(s_p[i++], "RiderBikeDecoupleAngleLimit", offsetof(R, RiderBikeDecoupleAngleLimit));
    MakeProperty<GReal>(s_p[i++], "TargetLeanBlendFactor", offsetof(R, TargetLeanBlendFactor), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "TuckInPressTime", offsetof(R, TuckInPressTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "TuckInReleaseTime", offsetof(R, TuckInReleaseTime), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "TuckInPressSpeed", offsetof(R, TuckInPressSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "TuckInReleaseSpeed", offsetof(R, TuckInReleaseSpeed), sizeof(GReal), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_MaxLodIndexWithIK", offsetof(R, AKIT_MaxLodIndexWithIK), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_MaxLodIndexWithSkinning", offsetof(R, AKIT_MaxLodIndexWithSkinning), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_TotalWinAnimTypes", offsetof(R, AKIT_TotalWinAnimTypes), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_TotalLoseAnimTypes", offsetof(R, AKIT_TotalLoseAnimTypes), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_TotalStartingGridAnimTypes", offsetof(R, AKIT_TotalStartingGridAnimTypes), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_TotalTerminaleGiuAnimTypes", offsetof(R, AKIT_TotalTerminaleGiuAnimTypes), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[i++], "AKIT_TotalTerminaleSuAnimTypes", offsetof(R, AKIT_TotalTerminaleSuAnimTypes), sizeof(GInt), false);
    MakeArrayProperty<AKITAnimType>(s_p[i++], "AKIT_TurnTypes", offsetof(R, AKIT_TurnTypes), sizeof(R::AKIT_TurnTypes), false);
    // The string is the key looked for in the file, so its spelling must stay as the data has it,
    // even if the member is renamed.
    MakeArrayProperty<AKITAnimType>(s_p[i++], "AKIT_Fallypes", offsetof(R, AKIT_Fallypes), sizeof(R::AKIT_Fallypes), false);
    MakeProperty<AnimRiderComponentSpeedSetupContainer>(s_p[i++], "Fall", offsetof(R, Fall),
                                                        sizeof(AnimRiderComponentSpeedSetupContainer), false);
    s_class.SetProperties(s_p, i);
  }
  return &s_class;
}

AnimationParams& AnimationParams::Get() {
  static AnimationParams s_params;
  return s_params;
}

// The flag is also set after a failed or refused read, so a missing file is tried once and not
// again on every Attach.
void AnimationParams::Load() {
  if (m_bLoaded) return;
  LoadFrom(kFileName);
}

void AnimationParams::LoadFrom(const char* path) {
  XmlMetadataReader reader;
  m_loadRefusal.clear();
  std::string error;
  // The numbers are checked only when the reader returned something. A file that could not be read
  // therefore leaves m_loadRefusal empty; a refusal means that it was read and held a bad number.
  if (reader.ReadFile(path, this, GetMetadata()) != nullptr && !CheckRecordNumbers(this, GetMetadata(), error)) {
    m_loadRefusal = std::string("the rider animation settings \"") + path + "\" are refused: " + error;
  }
  m_bLoaded = true;
  // Must follow the check, which looks at the angle as read. From here on the field is a cosine:
  // 1.0472 radians becomes about 0.5, and an untouched default of 0 becomes 1. A larger angle
  // gives a smaller value up to half a turn, so comparisons run the other way round.
  RiderBikeDecoupleAngleLimit = std::cos(RiderBikeDecoupleAngleLimit);
}

// A linear search in table order, so the first of two entries with the same name wins. An empty
// table or an unknown id gives the fallback: MapInputs passes 0, so an unlisted fall kind sets
// TypeAnimFall to 0.
KIV::int32 AnimationParams::LookupAnimType(const KIV::CGrowableArray<AKITAnimType>& table, KIV::uint64 id,
                                           KIV::int32 fallback) {
  // With 20 entries count is 16 and entries 16 to 19 are never compared; with 5 it is 5, which
  // keeps the index inside the table.
  const int count = table.Count() < kMaxAnimTypes ? table.Count() : kMaxAnimTypes;
  for (int i = 0; i < count; ++i) {
    if (table[i].name.ToUInt64() == id) return table[i].value;
  }
  return fallback;
}

}  // namespace GCLib::rideranim
