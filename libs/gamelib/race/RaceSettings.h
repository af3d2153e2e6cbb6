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
  // holds, unless it borrows them.
  ~CAbsRaceSettings();
  CAbsRaceSettings(const CAbsRaceSettings&) = delete;
  CAbsRaceSettings& operator=(const CAbsRaceSettings&) = delete;

  bool IsOnlineRace() const { return (RaceType & EOnlineRace) != 0; }
  bool IsTimeAttack() const { return (RaceType & ETimeAttack) != 0; }
  // The participant's configuration, or null past the list.
  CVehicleCfg* GetParticipant(int index) const {
    return index >= 0 && index < Partecipant.Count() ? Partecipant[index] : nullptr;
  }

  // Every member of source. The participants' configurations, the race elements' settings and the
  // challenge rules stay source's: this record borrows them from now on (what it owned is deleted).
  void CopyFrom(const CAbsRaceSettings& source);
  // Appends a race element's settings record, borrowed or owned as the other entries; a record whose
  // "Id" is the empty name, or one the list holds already, is not added (false).
  bool AddRaceElement(::RaceElement::Settings* settings);
  // Empties the "RaceElement" list without deleting its records (the caller owns them).
  void ForgetRaceElements() { m_RaceElements.Clear(); }
  bool OwnsEntries() const { return m_bOwnsEntries; }
  // From now on the entries are another's (the game mode's records): what was owned is deleted first.
  void BorrowEntries();

  static KIV::Metadata::Class* GetMetadata();

  CObjectId GameMode;
  void* m_pGameConfig = nullptr;  // the game configuration, null until the game files are managed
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
  // Not reflected: set by the online set-ups for races run with real vehicles (else remote riders
  // are phantoms).
  bool OnlineRealVehicles = false;
  bool UseLowFreqWorld = true;
  bool SimulateAllPhysicsObjects = false;
  KIV::int32 DifficultyLevel = 0;
  float DamageMultiplier = 1.0f;
  float GraphicalDamageMultiplier = 1.0f;
  float DamageImpulseMultiplier = 1.0f;
  float DamageWreckMultiplier = 1.0f;  // not reflected
  float AIDamageMultiplier = 1.0f;
  float AIGraphicalDamageMultiplier = 1.0f;
  float AIDamageImpulseMultiplier = 0.0f;
  float AIDamageWreckMultiplier = 1.0f;  // not reflected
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

 private:
  // Deletes the configurations, element settings and challenge rules when owned; empties the lists.
  void ReleaseEntries();

  // False once the entries are another record's (CopyFrom): the game mode keeps them.
  bool m_bOwnsEntries = true;
};

// The program's one race settings record: the race controller makes it afresh when a race starts
// and has the game mode's session fill it; the next race is built from it.
CAbsRaceSettings& GetRaceSettingsRecord();
// A freshly initialised record in the same place (what it owned is deleted, what it borrowed let go).
void ResetRaceSettingsRecord();
