#pragma once
// The rules of the next race or weekend as the player set them (GameData::RaceOptions), and the
// choices remembered per game context (quick race, championship, online ...) in a small table of
// settings keyed by the context id (GameData::RaceOptionsContextSettingsSet).
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}
namespace DB {
struct DefaultRaceOptionsContext;
}

namespace GameData {

struct RaceOptionsSettings {
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 AiDifficulty = 0;
  float RaceLengthPercentage = 0.15f;
  CObjectId WeekendSession{"SESSION_SET_RACE"};
  CObjectId WeatherCondition{"RANDOM"};
  CObjectId BikeDamage;
  CObjectId TechProblem;
  bool TyreWear = false;
  KIV::int32 RewindsCount = 0;
  bool DisciplinaryFlags = false;
  KIV::int32 LapsCount = 0;
  bool ForceLaps = false;
};

class RaceOptions {
 public:
  RaceOptions() = default;

  // These three raise the changed flag when the value differs.
  void SetTractionHelp(bool value);
  void SetESC(bool value);
  void SetAiDifficulty(KIV::int32 value);
  // Clears the force-laps flag.
  void SetRaceLengthPercentage(float value);
  // Sets the force-laps flag.
  void SetLapsCount(KIV::int32 value);
  void SetTyreWear(bool value) { TyreWear = value; }
  void SetRewindsCount(KIV::int32 value) { RewindsCount = value; }
  void SetDisciplinaryFlags(bool value) { DisciplinaryFlags = value; }
  void SetTechProblem(const CObjectId& id) { TechProblem = id; }
  void SetBikeDamage(const CObjectId& id) { BikeDamage = id; }
  void SetWeekendSession(const CObjectId& id) { WeekendSession = id; }
  void SetWeatherCondition(const CObjectId& id) { WeatherCondition = id; }

  // A remembered entry / a default context of the database; nothing for null.
  void ApplyContextSettings(const RaceOptionsSettings* settings);
  void ApplyDefaultContext(const DB::DefaultRaceOptionsContext* record);

  bool IsChanged() const { return m_bChanged; }
  void ClearChanged() { m_bChanged = false; }
  KIV::int32 GetLapsCount() const { return m_LapsCount; }
  bool IsForcingLaps() const { return m_bForceLaps; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 m_Reserved = 0;
  bool TractionHelp = true;
  bool ESC = true;
  KIV::int32 AiDifficulty = 0;
  float RaceLengthPercentage = 0.15f;
  KIV::int32 m_LapsCount = 0;
  bool m_bForceLaps = false;
  CObjectId WeekendSession{"SESSION_SET_RACE"};
  CObjectId WeatherCondition{"RANDOM"};
  CObjectId TechProblem;
  CObjectId BikeDamage{"OFF"};
  bool TyreWear = false;
  KIV::int32 RewindsCount = 6;
  bool DisciplinaryFlags = false;
  bool m_bChanged = false;
  bool CollisionsEnabled = true;
};

class RaceOptionsContextSettingsSet {
 public:
  struct RaceOptionsContextSettings {
    // A free entry with the defaults of a new set.
    RaceOptionsContextSettings() = default;
    static KIV::Metadata::Class* GetMetadata();

    CObjectId ContextId;  // the null id marks a free entry
    GameData::RaceOptionsSettings RaceOptionsSettings;
  };

  static constexpr int kEntries = 10;

  RaceOptionsContextSettingsSet();

  RaceOptionsSettings* FindSettings(const CObjectId& contextId);
  // Claims the first free entry for the context (false when it has one or none is free) and fills
  // it from the database's default context when there is one.
  bool AddContextFromDefaults(const CObjectId& contextId);

  // Each does nothing when no entry has the context.
  void SetAiDifficulty(KIV::int32 value, const CObjectId& contextId);
  void SetRaceLengthPercentage(float value, const CObjectId& contextId);
  void SetLapsCount(KIV::int32 value, const CObjectId& contextId);
  void SetWeekendSession(const CObjectId& value, const CObjectId& contextId);
  void SetWeatherCondition(const CObjectId& value, const CObjectId& contextId);
  void SetBikeDamage(const CObjectId& value, const CObjectId& contextId);
  void SetTechProblem(const CObjectId& value, const CObjectId& contextId);
  void SetTyreWear(bool value, const CObjectId& contextId);
  void SetRewindsCount(KIV::int32 value, const CObjectId& contextId);
  void SetDisciplinaryFlags(bool value, const CObjectId& contextId);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<RaceOptionsContextSettings> RaceOptionsContextSettingsArray;
};

}  // namespace GameData
