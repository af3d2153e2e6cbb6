/*
 * Describes the members of WeatherStatus and CZL_ChallengeSettings as named properties, each with
 * a type, an offset and a size. Both GetMetadata methods pass DescribeClass a callback that fills
 * the property slots in order, using a local macro that derives the details from the member
 * itself. An array at the end calls both methods during static initialisation.
 */
#include "gamelib/race/ChallengeSettings.h"

#include <cstddef>

#include "gamelib/race/WeatherStatus.h"
#include "genericlib/meta/DescribeClass.h"

KIV::Metadata::Class* WeatherStatus::GetMetadata() {
  using R = WeatherStatus;
  // The 9 is the number of property slots and matches the nine entries below; adding or removing
  // an entry means changing it too.
  return DescribeClass<R, 9>({"WeatherStatus"}, [](ClassProperties& p) {
    int i = 0;
// The property's name is the member's own spelling, so renaming a member also renames its
// property. Each slot is sized as one GReal, so this macro suits single values, not arrays.
#define ZEPH_WEATHER_PROPERTY(name) MakeProperty<GReal>(p[i++], #name, offsetof(R, name), sizeof(GReal), false)
    ZEPH_WEATHER_PROPERTY(Cloudiness);
    ZEPH_WEATHER_PROPERTY(Wind);
    ZEPH_WEATHER_PROPERTY(Rainfall);
    ZEPH_WEATHER_PROPERTY(AsphaltWet);
    ZEPH_WEATHER_PROPERTY(TrackWet);
    ZEPH_WEATHER_PROPERTY(SplineWet);
    ZEPH_WEATHER_PROPERTY(AsphaltRubber);
    ZEPH_WEATHER_PROPERTY(AirTemperature);
    ZEPH_WEATHER_PROPERTY(AsphaltTemperature);
#undef ZEPH_WEATHER_PROPERTY
  });
}

// The section base time, the section entries and m_Ids get no property here, so this description
// does not cover them.
KIV::Metadata::Class* CZL_ChallengeSettings::GetMetadata() {
  using R = CZL_ChallengeSettings;
  return DescribeClass<R, 36>({"CZL_ChallengeSettings"}, [](ClassProperties& p) {
    int i = 0;
// The size is taken from the member rather than from T, which lets one macro serve both single
// values and arrays. T still has to be chosen by hand to agree with the member's declared type.
#define ZEPH_CHALLENGE_PROPERTY(T, name) MakeProperty<T>(p[i++], #name, offsetof(R, name), sizeof(R::name), false)
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckOvertakeSuffered);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckPosition);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckBraking);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckFall);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckDistanceFromSpline);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckCarCondition);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckAcrobatics);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckTime);
    ZEPH_CHALLENGE_PROPERTY(GBool, NotifyPartialLap);
    ZEPH_CHALLENGE_PROPERTY(GBool, RunningStart);
    ZEPH_CHALLENGE_PROPERTY(GBool, CustomFinishLine);
    ZEPH_CHALLENGE_PROPERTY(GBool, CustomStartPosition);
    ZEPH_CHALLENGE_PROPERTY(GBool, DrawSectors);
    ZEPH_CHALLENGE_PROPERTY(GUInt8, DamageType);
    ZEPH_CHALLENGE_PROPERTY(GUInt8, Position);
    ZEPH_CHALLENGE_PROPERTY(GReal, InitialDamage);
    ZEPH_CHALLENGE_PROPERTY(GReal, InitialTyreWear);
    ZEPH_CHALLENGE_PROPERTY(GReal, MinCarCondition);
    ZEPH_CHALLENGE_PROPERTY(GReal, MaxDamageSuffered);
    ZEPH_CHALLENGE_PROPERTY(GReal, MaxDistanceFromSpline);
    ZEPH_CHALLENGE_PROPERTY(GReal, MaxSecondsBraking);
    ZEPH_CHALLENGE_PROPERTY(GReal, RunningTime);
    ZEPH_CHALLENGE_PROPERTY(GReal, FinishLineDistance);
    ZEPH_CHALLENGE_PROPERTY(GReal, MaxRaceTime);
    ZEPH_CHALLENGE_PROPERTY(GInt, Sectors);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckSpeed);
    ZEPH_CHALLENGE_PROPERTY(GBool, CheckLastCheckPointPassed);
    // An array of 29 floats described by its element type: the size passed is 29 * 4 = 116 bytes,
    // not 4.
    ZEPH_CHALLENGE_PROPERTY(GReal, StartPosition);
    ZEPH_CHALLENGE_PROPERTY(GBool, GhostRecorder);
    ZEPH_CHALLENGE_PROPERTY(GBool, GhostPlayer);
    ZEPH_CHALLENGE_PROPERTY(GReal, GfxLeftStartSignDelta);
    ZEPH_CHALLENGE_PROPERTY(GReal, GfxRightStartSignDelta);
    ZEPH_CHALLENGE_PROPERTY(GReal, GfxLeftEndSignDelta);
    ZEPH_CHALLENGE_PROPERTY(GReal, GfxRightEndSignDelta);
#undef ZEPH_CHALLENGE_PROPERTY
    // Here the type itself carries the array length, so the 260 must stay equal to the length of
    // the GhostFilename member.
    MakeProperty<GChar[260]>(p[i++], "GhostFilename", offsetof(R, GhostFilename), sizeof(R::GhostFilename), false);
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedChallengeSettingsClasses[];
// A const array at namespace scope has internal linkage by default; the extern declaration above
// gives this one external linkage.
const KIV::Metadata::Class* const g_forcedChallengeSettingsClasses[] = {
    WeatherStatus::GetMetadata(),
    CZL_ChallengeSettings::GetMetadata()};
