/*
 * Sends a race option change to the primary options, to the saved entry of the selected context
 * and to the secondary options, and answers reads from the primary options alone. The setters hand
 * two small functions to Write, one for a race options object and one for the context set, and
 * Write decides which targets exist. SelectContext connects the module to a set; before that,
 * changes reach only the race options. The objects are held by plain pointers that this class does
 * not delete, so they have to outlive their use here.
 */
#include "modules/options/DefaultRaceOptionsModule.h"

#include "db/RaceLookups.h"
#include "gamedata/options/RaceOptions.h"

const ClassID DefaultRaceOptionsModule::s_ClassID("DefaultRaceOptionsModule", &IRaceOptionsModule::s_ClassID);

// The context set starts out null through its initializer in the class, so Write skips the
// per-context step until SelectContext supplies a set.
DefaultRaceOptionsModule::DefaultRaceOptionsModule(GameData::RaceOptions* primary, GameData::RaceOptions* secondary)
    : m_pPrimary(primary), m_pSecondary(secondary) {}

// Only the pointers change. No values are copied into the new objects, and the selected context
// and its set stay as they are.
void DefaultRaceOptionsModule::SetRaceOptions(GameData::RaceOptions* primary, GameData::RaceOptions* secondary) {
  m_pPrimary = primary;
  m_pSecondary = secondary;
}

void DefaultRaceOptionsModule::SelectContext(const CObjectId& contextId, GameData::RaceOptionsContextSettingsSet* set) {
  // Stored before the guard, so GetContextId gives the new id even when there are no race options
  // to fill.
  m_ContextId = contextId;
  if (m_pPrimary == nullptr || set == nullptr) return;
  m_pContextSet = set;
  // A saved entry wins. Returning here keeps the defaults below from overwriting what was stored
  // for this context.
  if (const GameData::RaceOptionsSettings* saved = set->FindSettings(contextId)) {
    m_pPrimary->ApplyContextSettings(saved);
    return;
  }
  // The entry is created now so that a later FindSettings for the same id can return it and the
  // player's changes have somewhere to go.
  set->AddContextFromDefaults(contextId);
  m_pPrimary->ApplyDefaultContext(DB::FindDefaultRaceOptionsContext(contextId));
}

// A template because each lambda has its own type. The first function may be called twice, for the
// primary and then the secondary options, so it must give the same result each time; the second
// runs at most once, with the selected context id. Example: SetLapsCount(5) puts 5 in the primary
// options, then in the set under m_ContextId, then in the secondary options.
template <class Apply, class ApplyContext>
void DefaultRaceOptionsModule::Write(Apply apply, ApplyContext applyContext) {
  // The primary options are required: without them neither the set nor the secondary options are
  // written.
  if (m_pPrimary == nullptr) return;
  apply(*m_pPrimary);
  if (m_pContextSet != nullptr) applyContext(*m_pContextSet, m_ContextId);
  if (m_pSecondary != nullptr) apply(*m_pSecondary);
}

namespace {
// Not kept per context.
const auto kNoContext = [](GameData::RaceOptionsContextSettingsSet&, const CObjectId&) {};
}  // namespace

// Traction help and ESC reach both race options objects, but kNoContext does nothing when Write
// calls it, so the set gets no value for them.
void DefaultRaceOptionsModule::SetTractionHelp(bool value) {
  Write([value](GameData::RaceOptions& o) { o.SetTractionHelp(value); }, kNoContext);
}
void DefaultRaceOptionsModule::SetESC(bool value) {
  Write([value](GameData::RaceOptions& o) { o.SetESC(value); }, kNoContext);
}
// Without race options both of these getters answer false.
bool DefaultRaceOptionsModule::GetTractionHelp() { return m_pPrimary != nullptr && m_pPrimary->TractionHelp; }
bool DefaultRaceOptionsModule::GetESC() { return m_pPrimary != nullptr && m_pPrimary->ESC; }

void DefaultRaceOptionsModule::SetRaceLengthPercentage(float value) {
  Write([value](GameData::RaceOptions& o) { o.SetRaceLengthPercentage(value); },
        [value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetRaceLengthPercentage(value, c); });
}
float DefaultRaceOptionsModule::GetRaceLengthPercentage() { return m_pPrimary != nullptr ? m_pPrimary->RaceLengthPercentage : 0.0f; }

// The count has two sources. When the options force laps, the stored number is returned and both
// ids are ignored; otherwise the database derives it from the length percentage, the category and
// the weekend.
KIV::int32 DefaultRaceOptionsModule::GetLapsCount(const CObjectId& categoryId, const CObjectId& weekendId) {
  if (m_pPrimary == nullptr) return 0;
  if (m_pPrimary->IsForcingLaps()) return m_pPrimary->GetLapsCount();
  return DB::GetChampionshipWeekendLaps(m_pPrimary->RaceLengthPercentage, categoryId, weekendId);
}
// GetLapsCount hands this stored number back only while IsForcingLaps is true.
void DefaultRaceOptionsModule::SetLapsCount(KIV::int32 value) {
  Write([value](GameData::RaceOptions& o) { o.SetLapsCount(value); },
        [value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetLapsCount(value, c); });
}

// The reference points into the primary options, so it shows later changes and must not be kept
// beyond their life. Copy the id if it has to last.
const CObjectId& DefaultRaceOptionsModule::GetWeekendSession() { return m_pPrimary != nullptr ? m_pPrimary->WeekendSession : ModuleNullId(); }
void DefaultRaceOptionsModule::SetWeekendSession(const CObjectId& id) {
  // The copy gives all the writes the same value even if the argument refers into an object that
  // one of them changes. Capturing it by reference is enough, as Write runs the lambdas before it
  // returns.
  const CObjectId value = id;
  Write([&value](GameData::RaceOptions& o) { o.SetWeekendSession(value); },
        [&value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetWeekendSession(value, c); });
}

// With keepContext true the race options change but the saved entry does not, which lets
// ReloadWeatherFromContext undo the choice. Example: the entry holds A; setting B with keepContext
// gives options B and entry A, and a reload makes the primary options A again.
void DefaultRaceOptionsModule::SetWeatherCondition(const CObjectId& id, bool keepContext) {
  const CObjectId value = id;
  Write([&value](GameData::RaceOptions& o) { o.SetWeatherCondition(value); },
        [&value, keepContext](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) {
          if (!keepContext) s.SetWeatherCondition(value, c);
        });
}
void DefaultRaceOptionsModule::ReloadWeatherFromContext() {
  if (m_pPrimary == nullptr || m_pContextSet == nullptr) return;
  // A context without an entry leaves the current weather alone.
  if (const GameData::RaceOptionsSettings* saved = m_pContextSet->FindSettings(m_ContextId)) {
    m_pPrimary->SetWeatherCondition(saved->WeatherCondition);
  }
}
const CObjectId& DefaultRaceOptionsModule::GetWeatherCondition() {
  return m_pPrimary != nullptr ? m_pPrimary->WeatherCondition : ModuleNullId();
}

void DefaultRaceOptionsModule::SetAiDifficulty(KIV::int32 value) {
  Write([value](GameData::RaceOptions& o) { o.SetAiDifficulty(value); },
        [value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetAiDifficulty(value, c); });
}
KIV::int32 DefaultRaceOptionsModule::GetAiDifficulty() { return m_pPrimary != nullptr ? m_pPrimary->AiDifficulty : 0; }

void DefaultRaceOptionsModule::SetTechProblem(const CObjectId& id) {
  const CObjectId value = id;
  Write([&value](GameData::RaceOptions& o) { o.SetTechProblem(value); },
        [&value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetTechProblem(value, c); });
}
const CObjectId& DefaultRaceOptionsModule::GetTechProblem() { return m_pPrimary != nullptr ? m_pPrimary->TechProblem : ModuleNullId(); }

void DefaultRaceOptionsModule::SetBikeDamage(const CObjectId& id) {
  const CObjectId value = id;
  Write([&value](GameData::RaceOptions& o) { o.SetBikeDamage(value); },
        [&value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetBikeDamage(value, c); });
}
const CObjectId& DefaultRaceOptionsModule::GetBikeDamage() { return m_pPrimary != nullptr ? m_pPrimary->BikeDamage : ModuleNullId(); }

void DefaultRaceOptionsModule::SetTyreWear(bool value) {
  Write([value](GameData::RaceOptions& o) { o.SetTyreWear(value); },
        [value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetTyreWear(value, c); });
}
bool DefaultRaceOptionsModule::GetTyreWear() { return m_pPrimary != nullptr && m_pPrimary->TyreWear; }

void DefaultRaceOptionsModule::SetRewindsCount(KIV::int32 value) {
  Write([value](GameData::RaceOptions& o) { o.SetRewindsCount(value); },
        [value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetRewindsCount(value, c); });
}
KIV::int32 DefaultRaceOptionsModule::GetRewindsCount() { return m_pPrimary != nullptr ? m_pPrimary->RewindsCount : 0; }

void DefaultRaceOptionsModule::SetDisciplinaryFlags(bool value) {
  Write([value](GameData::RaceOptions& o) { o.SetDisciplinaryFlags(value); },
        [value](GameData::RaceOptionsContextSettingsSet& s, const CObjectId& c) { s.SetDisciplinaryFlags(value, c); });
}
bool DefaultRaceOptionsModule::GetDisciplinaryFlags() { return m_pPrimary != nullptr && m_pPrimary->DisciplinaryFlags; }

// Asks the primary options only; without them nothing counts as changed.
bool DefaultRaceOptionsModule::HasChanged() { return m_pPrimary != nullptr && m_pPrimary->IsChanged(); }
