#pragma once
// The rider animation's tuning, read once from "Data\AnimationParams.xml" into one record that every
// rider shares. The keys are the property names (the file's own words); keys missing from the file
// keep the defaults below, and a missing file leaves every default.
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace GCLib::rideranim {

enum EZL_AlignType : KIV::int32 {
  EZL_AlignNone = 0,
  EZL_AlignToVelocity = 1,
  EZL_AlignToLeft = 2,
  EZL_AlignToRight = 3,
  EZL_AlignToUp = 4,
  EZL_AlignToTest = 5,
  EZL_AlignToTest2 = 6,
  EZL_AlignToVector = 7,
  EZL_MyAlign0 = 8,
};
const KIV::Metadata::Enum* GetEnumMetadata(EZL_AlignType);

struct AnimRiderParams {
  float Elevation_Damper = 0.0f;
  float ChangeGear_Damper = 0.0f;  // blend rate of the clutch value
  float Vel_Anim_Prepare_Curve = 0.0f;
  KIV::int32 Lean_Anim_Damper = 5;       // averaging window of the rider lean, samples
  KIV::int32 Bike_Lean_Anim_Damper = 1;  // averaging window of the bike lean, samples
  static KIV::Metadata::Class* GetMetadata();
};

struct AKITAnimType {
  CObjectId name;
  KIV::int32 value = 0;
  static KIV::Metadata::Class* GetMetadata();
};

struct AnimRiderComponentSpeedSetup {
  CObjectId ForcedAnim = CObjectId::FromUInt64(0);
  KIV::GVector3 SpeedMinLimit{0, 0, 0};
  KIV::GVector3 SpeedMaxLimit{0, 0, 0};
  KIV::GVector3 SpeedFactor{1, 1, 1};
  EZL_AlignType AlignType = EZL_AlignNone;
  float AlignSpeed = 0.0f;
  float AlignSpeedY = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct AnimRiderComponentSpeedSetupContainer {
  AnimRiderComponentSpeedSetup SpeedSetup[8];
  static KIV::Metadata::Class* GetMetadata();
};

struct AnimationParams {
  static constexpr const char* kFileName = "Data\\AnimationParams.xml";
  static constexpr int kMaxAnimTypes = 16;

  bool m_bLoaded = false;
  std::string m_loadRefusal;
  KIV::int32 Ver = 0;
  float Skid_Limit_Angle = 0.0f;  // radians; the slide angle that maps to a full skid
  float Elevation_Damper_With_Help = 0.0f;
  AnimRiderParams AI;
  AnimRiderParams Player;
  float Max_DiffTime_From_First_For_AnimLose = 0.0f;
  float Upper_Limit_For_Fora_Gamba = 0.0f;
  float Max_Dist_From_Curve_For_Fora_Gamba = 0.0f;
  float Min_Inv_Radius_For_Gamba_Fora = 0.0f;
  float RiderBikeDecoupleFactor = 0.0f;
  float RiderBikeDecoupleAngleLimit = 0.0f;  // its cosine once loaded
  float TargetLeanBlendFactor = 0.0f;
  float TuckInPressTime = 0.0f;
  float TuckInReleaseTime = 0.0f;
  float TuckInPressSpeed = 10000.0f;
  float TuckInReleaseSpeed = 10000.0f;
  KIV::int32 AKIT_MaxLodIndexWithIK = 1;
  KIV::int32 AKIT_MaxLodIndexWithSkinning = 3;
  KIV::int32 AKIT_TotalWinAnimTypes = 4;
  KIV::int32 AKIT_TotalLoseAnimTypes = 4;
  KIV::int32 AKIT_TotalStartingGridAnimTypes = 4;
  KIV::int32 AKIT_TotalTerminaleGiuAnimTypes = 2;
  KIV::int32 AKIT_TotalTerminaleSuAnimTypes = 2;
  // Up to 16 entries count (more in the file are read and never looked at).
  KIV::CGrowableArray<AKITAnimType> AKIT_TurnTypes;
  KIV::CGrowableArray<AKITAnimType> AKIT_Fallypes;
  AnimRiderComponentSpeedSetupContainer Fall;

  static KIV::Metadata::Class* GetMetadata();
  // The shared record.
  static AnimationParams& Get();
  // Reads the file the first time (a missing or broken file leaves the defaults); later calls do
  // nothing.
  void Load();
  // The file of that name instead (tests, tools); sets the loaded flag like Load.
  void LoadFrom(const char* path);
  // Why the last load refused its file: "the rider animation settings \"<path>\" are refused: \"<field
  // path>\" is not a finite number" (the values read stay until the race load ends); "" otherwise.
  const std::string& GetLoadRefusal() const { return m_loadRefusal; }
  // The value of the first of the first 16 entries named id; fallback when none is.
  static KIV::int32 LookupAnimType(const KIV::CGrowableArray<AKITAnimType>& table, KIV::uint64 id, KIV::int32 fallback);
};

}  // namespace GCLib::rideranim
