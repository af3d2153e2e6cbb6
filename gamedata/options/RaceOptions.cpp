/*
 * Holds the options of a race and a fixed set of option entries, one per context. Race length is
 * either a percentage or a lap count: setting one selects it through a force-laps flag, so the
 * later call wins. The Apply methods copy a whole context into the live options through the
 * setters, while the context set finds an entry by id and edits it in place.
 */
#include "gamedata/options/RaceOptions.h"

#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"

namespace GameData {

void RaceOptions::SetTractionHelp(bool value) {
  // Compared before the assignment, as afterwards no difference would be left. Setting an equal
  // value does not clear a change noted earlier.
  if (TractionHelp != value) m_bChanged = true;
  TractionHelp = value;
}

void RaceOptions::SetESC(bool value) {
  if (ESC != value) m_bChanged = true;
  ESC = value;
}

void RaceOptions::SetAiDifficulty(KIV::int32 value) {
  if (AiDifficulty != value) m_bChanged = true;
  AiDifficulty = value;
}

void RaceOptions::SetRaceLengthPercentage(float value) {
  RaceLengthPercentage = value;
  m_bForceLaps = false;
}

void RaceOptions::SetLapsCount(KIV::int32 value) {
  m_LapsCount = value;
  m_bForceLaps = true;
}

void RaceOptions::ApplyContextSettings(const RaceOptionsSettings* settings) {
  if (settings == nullptr) return;
  SetAiDifficulty(settings->AiDifficulty);
  SetRaceLengthPercentage(settings->RaceLengthPercentage);
  WeatherCondition = settings->WeatherCondition;
  WeekendSession = settings->WeekendSession;
  SetTechProblem(settings->TechProblem);
  SetBikeDamage(settings->BikeDamage);
  SetTyreWear(settings->TyreWear);
  SetDisciplinaryFlags(settings->DisciplinaryFlags);
  // Must follow SetRaceLengthPercentage, which turns forced laps off. With 50 percent, ForceLaps
  // true and LapsCount 5, the result is 5 forced laps; in the reverse order the percentage would
  // win.
  if (settings->ForceLaps) SetLapsCount(settings->LapsCount);
}

// Tech problems are not part of what is copied here, so that option keeps its value.
void RaceOptions::ApplyDefaultContext(const DB::DefaultRaceOptionsContext* record) {
  if (record == nullptr) return;
  SetRaceLengthPercentage(record->m_RaceLengthPercentage);
  WeekendSession = record->m_RaceSessions;
  SetAiDifficulty(record->m_AiDifficulty);
  WeatherCondition = record->m_WeatherCondition;
  // After the percentage for the same reason as in ApplyContextSettings.
  if (record->m_ForceIntLaps) SetLapsCount(record->m_LapsCount);
  SetBikeDamage(record->m_BikeDamagePreset);
  SetTyreWear(record->m_TyreWearEnabled);
  SetDisciplinaryFlags(record->m_DisciplinaryFlags);
}

RaceOptionsContextSettingsSet::RaceOptionsContextSettingsSet() { RaceOptionsContextSettingsArray.Resize(kEntries); }

// Free entries carry the empty id, so searching for the empty id returns the first free one, if
// any.
RaceOptionsSettings* RaceOptionsContextSettingsSet::FindSettings(const CObjectId& contextId) {
  for (RaceOptionsContextSettings& entry : RaceOptionsContextSettingsArray) {
    if (entry.ContextId == contextId) return &entry.RaceOptionsSettings;
  }
  return nullptr;
}

// False means either that the context is already there or that no entry is free.
bool RaceOptionsContextSettingsSet::AddContextFromDefaults(const CObjectId& contextId) {
  if (FindSettings(contextId) != nullptr) return false;
  for (RaceOptionsContextSettings& entry : RaceOptionsContextSettingsArray) {
    if (!entry.ContextId.IsEmpty()) continue;
    entry.ContextId = contextId;
    // Without a default record the entry is still claimed and the result is true; its settings
    // stay as they were.
    if (const DB::DefaultRaceOptionsContext* record = DB::FindDefaultRaceOptionsContext(contextId)) {
      RaceOptionsSettings& s = entry.RaceOptionsSettings;
      s.AiDifficulty = record->m_AiDifficulty;
      s.RaceLengthPercentage = record->m_RaceLengthPercentage;
      s.WeatherCondition = record->m_WeatherCondition;
      s.WeekendSession = record->m_RaceSessions;
      s.BikeDamage = record->m_BikeDamagePreset;
      s.TyreWear = record->m_TyreWearEnabled;
      s.DisciplinaryFlags = record->m_DisciplinaryFlags;
      s.ForceLaps = false;
      if (record->m_ForceIntLaps) {
        s.ForceLaps = true;
        // Copied only when laps are forced; otherwise the entry's old count stays, unused while
        // ForceLaps is false.
        s.LapsCount = record->m_LapsCount;
      }
      s.RewindsCount = 0;
    }
    return true;
  }
  return false;
}

// Defines a setter that changes one context's entry and does nothing for an unknown context. Body
// may hold several statements split by semicolons, but a comma outside parentheses would end the
// macro argument.
#define GAMEDATA_CONTEXT_SETTER(Name, Type, Body)                                        \
  void RaceOptionsContextSettingsSet::Name(Type value, const CObjectId& contextId) {     \
    if (RaceOptionsSettings* s = FindSettings(contextId)) { Body; }                      \
  }

// Among these, the percentage and lap setters also switch ForceLaps, keeping the rule that the
// last one set decides the race length.
GAMEDATA_CONTEXT_SETTER(SetAiDifficulty, KIV::int32, s->AiDifficulty = value)
GAMEDATA_CONTEXT_SETTER(SetRaceLengthPercentage, float, s->RaceLengthPercentage = value; s->ForceLaps = false)
GAMEDATA_CONTEXT_SETTER(SetLapsCount, KIV::int32, s->LapsCount = value; s->ForceLaps = true)
GAMEDATA_CONTEXT_SETTER(SetWeekendSession, const CObjectId&, s->WeekendSession = value)
GAMEDATA_CONTEXT_SETTER(SetWeatherCondition, const CObjectId&, s->WeatherCondition = value)
GAMEDATA_CONTEXT_SETTER(SetBikeDamage, const CObjectId&, s->BikeDamage = value)
GAMEDATA_CONTEXT_SETTER(SetTechProblem, const CObjectId&, s->TechProblem = value)
GAMEDATA_CONTEXT_SETTER(SetTyreWear, bool, s->TyreWear = value)
GAMEDATA_CONTEXT_SETTER(SetRewindsCount, KIV::int32, s->RewindsCount = value)
GAMEDATA_CONTEXT_SETTER(SetDisciplinaryFlags, bool, s->DisciplinaryFlags = value)

#undef GAMEDATA_CONTEXT_SETTER

}  // namespace GameData
