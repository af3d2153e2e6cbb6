/*
 * Turns database rows, fixed choices and number ranges into the number and text pairs of an
 * option's values. FillValue and GetCount ask the attached rule when there is one, and otherwise
 * the filler's own FillOwnValue and GetOwnCount. Those two must agree: an index at or past the own
 * count is answered with false and the value stays untouched. Database rows are stored by the hash
 * of their key, while privacy, yes/no, range and race length entries store plain numbers. A filler
 * owns its rule, and the search decorator also owns the filler it wraps.
 */
#include "screens/online/OL_MatchParamsDataViewOptionFiller.h"

#include "db/DBLookups.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/TextEntry.h"
#include "screens/online/MatchParamsDataView.h"

using Widgets::DataView::OptionInfo;
using Widgets::DataView::OptionValue;

namespace {

// A list with no value at this index is skipped, so a short list loses entries instead of being
// read through null.
void FillInto(const OptionInfo& option, KIV::uint32 index,
              const auto& fill) {
  if (OptionValue* value = option.GetValue(index)) fill(*value, index);
}

bool SetKeyValue(OptionValue& value, KIV::uint32 number, const char* key) {
  value.Set(number, TextLib::TextEntry::FromKey(key, 0));
  return true;
}

}  // namespace

// Runs over the rule's own count. A false from FillValue is dropped here, so an index that fails
// leaves its slot as it was and the loop goes on.
void OL_MatchParamsDataViewOptionFillerRule::FillAll(OptionInfo& option) const {
  const KIV::uint32 count = GetCount();
  for (KIV::uint32 i = 0; i < count; ++i) {
    FillInto(option, i, [this](OptionValue& value, KIV::uint32 index) { FillValue(value, index); });
  }
}

// The rule is deleted with the filler, so it must come from new and belong to one filler only.
OL_MatchParamsDataViewOptionFiller::~OL_MatchParamsDataViewOptionFiller() { delete m_pRule; }

bool OL_MatchParamsDataViewOptionFiller::FillValue(OptionValue& value, KIV::uint32 index) const {
  return m_pRule != nullptr ? m_pRule->FillValue(value, index) : FillOwnValue(value, index);
}

// The base answers false for any index; a filler that relies on a rule alone need not override it.
bool OL_MatchParamsDataViewOptionFiller::FillOwnValue(OptionValue&, KIV::uint32) const { return false; }

void OL_MatchParamsDataViewOptionFiller::FillAll(OptionInfo& option) const {
  const KIV::uint32 count = GetOwnCount();
  for (KIV::uint32 i = 0; i < count; ++i) {
    FillInto(option, i, [this](OptionValue& value, KIV::uint32 index) { FillValue(value, index); });
  }
}

KIV::uint32 OL_MatchParamsDataViewOptionFiller::GetCount() const {
  return m_pRule != nullptr ? m_pRule->GetCount() : GetOwnCount();
}

// The filler takes ownership. Attaching the same rule again must return early, since the delete
// below would otherwise free the rule about to be stored. Null detaches the rule and brings the
// own list back.
void OL_MatchParamsDataViewOptionFiller::AttachRule(OL_MatchParamsDataViewOptionFillerRule* rule) {
  if (rule == m_pRule) return;
  delete m_pRule;
  if (rule != nullptr) rule->SetFiller(this);
  m_pRule = rule;
}

bool OL_MatchParamsLobbyModeFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  const DB::NamedDescribed* mode = DB::GetOLLobbyModeAt(index);
  if (mode == nullptr) return false;
  value.Set(mode->m_Key.GetHash(), mode->m_Name);
  return true;
}

KIV::uint32 OL_MatchParamsLobbyModeFiller::GetOwnCount() const {
  return static_cast<KIV::uint32>(DB::GetOLLobbyModeCount());
}

// A count of zero or less gives an empty list; a negative one cast directly to unsigned would
// become a huge loop bound.
KIV::uint32 OL_MatchParamsLobbyModeBasedOnConfigFillerRule::GetCount() const {
  const int count = DB::GetOLMatchParamsConfigItemCount(m_ConfigId);
  return count > 0 ? static_cast<KIV::uint32>(count) : 0u;
}

bool OL_MatchParamsLobbyModeBasedOnConfigFillerRule::FillValue(OptionValue& value, KIV::uint32 index) const {
  const DB::NamedDescribed* mode = DB::GetOLMatchParamsConfigLobbyModeAt(m_ConfigId, index);
  if (mode == nullptr) return false;
  value.Set(mode->m_Key.GetHash(), mode->m_Name);
  return true;
}

// Reads the pairs anew on each call, so the index is checked against the list as it is now.
bool OL_MatchParamsCategoryFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  KIV::CGrowableArray<DB::CategoryRoster> pairs;
  DB::GetCategoryRostersOfGameMode(CObjectId(kGameMode), pairs);
  if (index >= static_cast<KIV::uint32>(pairs.Count())) return false;
  const DB::Category* category = DB::FindCategory(pairs[static_cast<int>(index)].m_Category);
  if (category == nullptr) return false;
  value.Set(category->m_Key.GetHash(), category->m_Name);
  return true;
}

void OL_MatchParamsCategoryFiller::FillAll(OptionInfo& option) const {
  // One read of the pairs for the whole list.
  KIV::CGrowableArray<DB::CategoryRoster> pairs;
  DB::GetCategoryRostersOfGameMode(CObjectId(kGameMode), pairs);
  // The pair's index is also the slot's index. If pair 1 of 3 has no category, slot 1 stays as it
  // was and pair 2 still goes to slot 2; nothing moves up.
  for (int i = 0; i < pairs.Count(); ++i) {
    const DB::Category* category = DB::FindCategory(pairs[i].m_Category);
    OptionValue* value = option.GetValue(static_cast<unsigned>(i));
    if (category != nullptr && value != nullptr) value->Set(category->m_Key.GetHash(), category->m_Name);
  }
}

KIV::uint32 OL_MatchParamsCategoryFiller::GetOwnCount() const {
  const int count = DB::CountCategoryRostersOfGameMode(CObjectId(kGameMode));
  return count > 0 ? static_cast<KIV::uint32>(count) : 0u;
}

// The level count serves as the index of the extra entry. With 3 levels, indexes 0 to 2 are
// levels, 3 is the free entry and 4 fails.
bool OL_MatchParamsSimulationLevelFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  const KIV::uint32 levels = static_cast<KIV::uint32>(DB::GetSimulationLevelCount());
  if (index == levels) return SetKeyValue(value, CObjectId(kFree).GetHash(), kFree);
  if (index > levels) return false;
  const DB::SimulationLevel* level = DB::GetSimulationLevelAt(index);
  if (level == nullptr) return false;
  value.Set(level->m_Key.GetHash(), level->m_Text);
  return true;
}

// The added one is the free entry, which FillOwnValue serves at the index equal to the level
// count.
KIV::uint32 OL_MatchParamsSimulationLevelFiller::GetOwnCount() const {
  return static_cast<KIV::uint32>(DB::GetSimulationLevelCount()) + 1;
}

bool OL_MatchParamsTrackSelectionPolicyFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  const DB::NamedDescribed* policy = DB::GetOLStageSelectionPolicyAt(index);
  if (policy == nullptr) return false;
  value.Set(policy->m_Key.GetHash(), policy->m_Name);
  return true;
}

KIV::uint32 OL_MatchParamsTrackSelectionPolicyFiller::GetOwnCount() const {
  return static_cast<KIV::uint32>(DB::GetOLStageSelectionPolicyCount());
}

bool OL_MatchParamsAILevelFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  const KIV::uint32 levels = static_cast<KIV::uint32>(DB::GetAiDifficultyCount());
  // The number comes from the null identifier and not from the "NO_AI" text, so code comparing
  // stored numbers must use CObjectId().GetHash().
  if (index == levels) return SetKeyValue(value, CObjectId().GetHash(), "NO_AI");
  if (index > levels) return false;
  const DB::AiDifficulty* level = DB::GetAiDifficultyAt(index);
  if (level == nullptr) return false;
  value.Set(level->m_Key.GetHash(), level->m_Text);
  return true;
}

KIV::uint32 OL_MatchParamsAILevelFiller::GetOwnCount() const {
  return static_cast<KIV::uint32>(DB::GetAiDifficultyCount()) + 1;
}

// Index and stored number are the same here, unlike in the yes/no filler below.
bool OL_MatchParamsPrivacyFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  if (index > 1) return false;
  return SetKeyValue(value, index, index == 0 ? "OL_PRIVACY_SETTINGS_OPEN" : "OL_PRIVACY_SETTINGS_PRIVATE");
}

// The list order is the reverse of the numbers: index 0 is "YES" and stores 1, index 1 is "NO" and
// stores 0. Code must not take the index for the value.
bool OL_MatchParamsYesNoFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  if (index > 1) return false;
  return SetKeyValue(value, index == 0 ? 1u : 0u, index == 0 ? "YES" : "NO");
}

bool OL_MatchParamsRangeFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  if (index >= GetOwnCount()) return false;
  // The index check above keeps index * step within maximum - minimum, so the sum neither passes
  // the maximum nor wraps. When the count falls back to 1, only index 0 gets here and gives the
  // minimum.
  const KIV::uint32 number = m_uMin + index * m_uStep;
  TextLib::TextEntry text;
  text.SetInt(static_cast<KIV::int32>(number), 0);
  value.Set(number, text);
  return true;
}

KIV::uint32 OL_MatchParamsRangeFiller::GetOwnCount() const {
  // A zero step would divide by zero, and a reversed range wrap around to billions of entries.
  if (m_uStep == 0 || m_uMax < m_uMin) return 1;
  // The division rounds down, so a maximum that is off the step is not offered: 0 to 10 by 4 gives
  // 10 / 4 + 1 = 3 entries, 0, 4 and 8. For 5 to 20 by 5 it gives 4 entries, the last being 20.
  return (m_uMax - m_uMin) / m_uStep + 1;
}

// The order of this list is the order of the entries, and GetOwnCount follows its size, so a
// length can be added here alone.
OL_MatchParamsRaceLengthFiller::OL_MatchParamsRaceLengthFiller() {
  for (KIV::uint32 laps : {3u, 5u, 10u, 20u}) m_aValues.PushBack(laps);
}

bool OL_MatchParamsRaceLengthFiller::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  if (index >= GetOwnCount()) return false;
  const KIV::uint32 number = m_aValues[static_cast<int>(index)];
  // The text is a key with a parameter, so the lap number is put in by name and the wording around
  // it stays with the localised text.
  TextLib::TextEntry text = TextLib::TextEntry::FromKey("OL_RACE_LENGTH", 0);
  text.SetParamUInt(TextLib::TextEntry::ParamName(u"value"), number);
  value.Set(number, text);
  return true;
}

// The wrapped filler goes with the decorator, and its destructor in turn deletes its own rule.
OL_MatchParamsSearchFilterFillerDecorator::~OL_MatchParamsSearchFilterFillerDecorator() { delete m_pWrapped; }

// Index 0 is the extra entry and the rest move down by one. Around the privacy filler, index 2
// becomes wrapped index 1 and stores 1, the private choice. FillValue is called rather than
// FillOwnValue, so a rule attached to the wrapped filler still applies.
bool OL_MatchParamsSearchFilterFillerDecorator::FillOwnValue(OptionValue& value, KIV::uint32 index) const {
  if (index == 0) return SetKeyValue(value, NotImportantNumber(), kNotImportantText);
  return m_pWrapped != nullptr && m_pWrapped->FillValue(value, index - 1);
}

// Uses the wrapped GetCount to match the FillValue call above, rule included. Without a wrapped
// filler the list is the extra entry alone.
KIV::uint32 OL_MatchParamsSearchFilterFillerDecorator::GetOwnCount() const {
  return (m_pWrapped != nullptr ? m_pWrapped->GetCount() : 0u) + 1;
}
