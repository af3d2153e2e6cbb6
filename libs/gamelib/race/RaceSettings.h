#pragma once
// CAbsRaceSettings: what kind of race to run, with whom, on which track and under which rules. The
// game modes fill it, the race registers it as "Race.Settings"; its property names are the keys of
// the race files and of data bindings.
#include "gamelib/elements/RaceElement.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ChallengeSettings;
class CVehicleCfg;

class CAbsRaceSettings {
 public:
  static constexpr int kMaxVehicles = 29;

  CAbsRaceSettings();
  // Deletes the participants' configurations, the race elements' settings and the challenge rules it
  // holds.
  ~CAbsRaceSettings();
  CAbsRaceSettings(const CAbsRaceSettings&) = delete;
  CAbsRaceSettings& operator=(const CAbsRaceSettings&) = delete;

  bool IsOnlineRace() const { return (RaceType & EOnlineRace) != 0; }
  bool IsTimeAttack() const { return (RaceType & ETimeAttack) != 0; }
  // The participant's configuration, or null past the list.
  CVehicleCfg* GetParticipant(int index) const {
    return index >= 0 && index < Partecipant.Count() ? Partecipant[index] : nullptr;
  }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId GameMode;
  KIV::int32 NumVehicles = 0;
  KIV::int32 NumGhosts = 0;
  KIV::int32 NumRewind = 0;
  bool Ghost = false;
  float MaxRaceTime = -1.0f;       // 0 or less: no time limit
  float MaxRaceExtraTime = -1.0f;  // negative: no extra time
  EStartType StartType = ENone;
  ERaceType RaceType = EStandard;
  bool LapSync = false;
  bool AllowVehicleCollision = true;
  bool UseFullEvolvePredictedWorld = false;
  bool UseInputPrediction = false;
  bool UseLowFreqWorld = true;
  bool SimulateAllPhysicsObjects = false;
  KIV::int32 DifficultyLevel = 0;
  float DamageMultiplier = 1.0f;
  float GraphicalDamageMultiplier = 1.0f;
  float DamageImpulseMultiplier = 1.0f;
  float AIDamageMultiplier = 1.0f;
  float AIGraphicalDamageMultiplier = 1.0f;
  float AIDamageImpulseMultiplier = 0.0f;
  CObjectId Weather;
  bool WetCondition = false;
  float AirTemperature = 20.0f;
  float AsphaltTemperature = 22.0f;
  bool TrajectoryHelp = false;
  bool EnglishUnits = false;
  KIV::int32 InputMode = 0;
  bool TelemetryEnabled = false;
  bool ShowDriverName = false;
  bool ShowPhantoms = true;
  // Owned: read with the settings, or handed over by the challenge element that makes them.
  CZL_ChallengeSettings* ChallengeSettings = nullptr;
  char Terrains[260] = {};
  CObjectId Track;
  CObjectId TyresCatalog;
  KIV::CGrowableArray<CVehicleCfg*> Partecipant;  // owned, in vehicle order
  bool AutoOptimizeMainSpline = false;
  KIV::CGrowableArray<::RaceElement::Settings*> m_RaceElements;  // owned ("RaceElement")
  KIV::int32 SplitScreenPlayers = 1;
  CObjectId Category;
};
