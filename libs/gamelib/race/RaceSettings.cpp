#include "gamelib/race/RaceSettings.h"

#include <cstddef>

#include "gamelib/race/ChallengeSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/MakeProperty.h"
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
  static KIV::Metadata::ActionContainer<R> s_actions;
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "RaceSettings", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_p[41];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    int i = 0;
    // The flagged properties are the ones the race's set-up keeps (the metadata layer's flag 4).
    auto add = [&](KIV::Metadata::Property& property, bool flagged) {
      ++i;
      property.SetFlag(KIV::Metadata::kPropertySaved, flagged);
    };
#define ZEPH_SETTING(T, xml, member, flagged) \
  add(MakeProperty<T>(s_p[i], xml, offsetof(R, member), sizeof(R::member), false), flagged)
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
    s_p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    ZEPH_SETTING(GChar[260], "Terrains", Terrains, true);
    ZEPH_SETTING(CObjectId, "Track", Track, true);
    ZEPH_SETTING(CObjectId, "TyresCatalog", TyresCatalog, true);
#undef ZEPH_SETTING
    add(MakeArrayProperty<CVehicleCfg*>(s_p[i], "Partecipant", offsetof(R, Partecipant), sizeof(R::Partecipant), false),
        true);
    s_p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GBool>(s_p[i], "AutoOptimizeMainSpline", offsetof(R, AutoOptimizeMainSpline), sizeof(GBool), false),
        false);
    add(MakeArrayProperty<::RaceElement::Settings*>(s_p[i], "RaceElement", offsetof(R, m_RaceElements),
                                                    sizeof(R::m_RaceElements), false),
        false);
    s_p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GInt>(s_p[i], "SplitScreenPlayers", offsetof(R, SplitScreenPlayers), sizeof(GInt), false), false);
    add(MakeProperty<CObjectId>(s_p[i], "Category", offsetof(R, Category), sizeof(CObjectId), false), false);
    s_class.SetProperties(s_p, i);
  }
  return &s_class;
}
