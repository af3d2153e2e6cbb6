#include "gamelib/race/RaceSettings.h"

#include <cstddef>

#include "gamelib/race/ChallengeSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleCfg.h"

CAbsRaceSettings::CAbsRaceSettings() : Weather("Clear") { Partecipant.Reserve(kMaxVehicles); }

CAbsRaceSettings::~CAbsRaceSettings() {
  for (CVehicleCfg* config : Partecipant) MemDeleteTagged(config, 0, "", 0, "");
  Partecipant.Free();
  for (::RaceElement::Settings* settings : m_RaceElements) MemDeleteTagged(settings, 0, "", 0, "");
  m_RaceElements.Free();
  MemDeleteTagged(ChallengeSettings, 0, "", 0, "");
}

KIV::Metadata::Class* CAbsRaceSettings::GetMetadata() {
  using R = CAbsRaceSettings;
  return DescribeClass<R, 41>({"RaceSettings"}, [](ClassProperties& p) {
    int i = 0;
    // The flagged properties are the ones the race's set-up keeps (the metadata layer's flag 4).
    auto add = [&](KIV::Metadata::Property& property, bool flagged) {
      ++i;
      property.SetFlag(KIV::Metadata::kPropertySaved, flagged);
    };
#define ZEPH_SETTING(T, xml, member, flagged) \
  add(MakeProperty<T>(p[i], xml, offsetof(R, member), sizeof(R::member), false), flagged)
    ZEPH_SETTING(CObjectId, "GameMode", GameMode, false);
    ZEPH_SETTING(GInt, "NumVehicles", NumVehicles, true);
    ZEPH_SETTING(GInt, "NumGhosts", NumGhosts, true);
    ZEPH_SETTING(GInt, "NumRewind", NumRewind, true);
    ZEPH_SETTING(GBool, "Ghost", Ghost, false);
    ZEPH_SETTING(GReal, "MaxRaceTime", MaxRaceTime, true);
    ZEPH_SETTING(GReal, "MaxRaceExtraTime", MaxRaceExtraTime, false);
    ZEPH_SETTING(EStartType, "EStartType", StartType, true);
    ZEPH_SETTING(ERaceType, "RaceType", RaceType, true);
    ZEPH_SETTING(GBool, "LapSync", LapSync, false);
    ZEPH_SETTING(GBool, "AllowVehicleCollision", AllowVehicleCollision, true);
    ZEPH_SETTING(GBool, "UseFullEvolvePredictedWorld", UseFullEvolvePredictedWorld, true);
    ZEPH_SETTING(GBool, "UseInputPrediction", UseInputPrediction, true);
    ZEPH_SETTING(GBool, "UseLowFreqWorld", UseLowFreqWorld, true);
    ZEPH_SETTING(GBool, "SimulateAllPhysicsObjects", SimulateAllPhysicsObjects, true);
    ZEPH_SETTING(GInt, "DifficultyLevel", DifficultyLevel, true);
    ZEPH_SETTING(GReal, "DamageMultiplier", DamageMultiplier, true);
    ZEPH_SETTING(GReal, "GraphicalDamageMultiplier", GraphicalDamageMultiplier, true);
    ZEPH_SETTING(GReal, "DamageImpulseMultiplier", DamageImpulseMultiplier, true);
    ZEPH_SETTING(GReal, "AIDamageMultiplier", AIDamageMultiplier, false);
    ZEPH_SETTING(GReal, "AIGraphicalDamageMultiplier", AIGraphicalDamageMultiplier, false);
    ZEPH_SETTING(GReal, "AIDamageImpulseMultiplier", AIDamageImpulseMultiplier, false);
    ZEPH_SETTING(CObjectId, "Weather", Weather, true);
    ZEPH_SETTING(GBool, "WetCondition", WetCondition, true);
    ZEPH_SETTING(GReal, "AirTemperature", AirTemperature, false);
    ZEPH_SETTING(GReal, "AsphaltTemperature", AsphaltTemperature, false);
    ZEPH_SETTING(GBool, "TrajectoryHelp", TrajectoryHelp, false);
    ZEPH_SETTING(GBool, "EnglishUnits", EnglishUnits, false);
    ZEPH_SETTING(GInt, "InputMode", InputMode, false);
    ZEPH_SETTING(GBool, "TelemetryEnabled", TelemetryEnabled, false);
    ZEPH_SETTING(GBool, "ShowDriverName", ShowDriverName, false);
    ZEPH_SETTING(GBool, "ShowPhantoms", ShowPhantoms, false);
    ZEPH_SETTING(CZL_ChallengeSettings*, "ChallengeSettings", ChallengeSettings, false);
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    ZEPH_SETTING(GChar[260], "Terrains", Terrains, true);
    ZEPH_SETTING(CObjectId, "Track", Track, true);
    ZEPH_SETTING(CObjectId, "TyresCatalog", TyresCatalog, true);
#undef ZEPH_SETTING
    add(MakeArrayProperty<CVehicleCfg*>(p[i], "Partecipant", offsetof(R, Partecipant), sizeof(R::Partecipant), false),
        true);
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GBool>(p[i], "AutoOptimizeMainSpline", offsetof(R, AutoOptimizeMainSpline), sizeof(GBool), false),
        false);
    add(MakeArrayProperty<::RaceElement::Settings*>(p[i], "RaceElement", offsetof(R, m_RaceElements),
                                                    sizeof(R::m_RaceElements), false),
        false);
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GInt>(p[i], "SplitScreenPlayers", offsetof(R, SplitScreenPlayers), sizeof(GInt), false), false);
    add(MakeProperty<CObjectId>(p[i], "Category", offsetof(R, Category), sizeof(CObjectId), false), false);
  });
}
