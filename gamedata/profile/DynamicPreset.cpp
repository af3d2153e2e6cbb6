/*
 * Stores the player's set-ups as lists of setting pairs and joins them with the database's set-ups
 * in one index range. The lasting state sits in Data; the display name is a separate text entry,
 * which SetEmpty, SetKeyAndName and Assign refresh as their last step. DynamicPresetAddon fills
 * its slots by copying the first set-up of the combined range and then marking them empty. The
 * lookups reach the player's slots through one global pointer, which is kept here but not owned.
 */
#include "gamedata/profile/DynamicPreset.h"

#include <cstdio>

#include "db/LookupSupport.h"
#include "db/Tables.h"
#include "genericlib/text/FixedText.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace GameData {

namespace {

KIV::CGrowableArray<DynamicPreset>* g_pPlayerPresets = nullptr;

// The text manager's text of the entry; null without manager or text.
const char16_t* ResolveText(TextLib::TextEntry& entry) {
  TextsManager* manager = TextLib::GetTextsManager();
  return manager != nullptr ? manager->GetBuiltText(&entry) : nullptr;
}

const char16_t kNoText[] = u"";

}  // namespace

// Built on the first call, so the identifier is ready even for code that runs during static
// initialisation.
const CObjectId& DynamicPreset::TempPresetId() {
  static const CObjectId s_id("TempPreset");
  return s_id;
}

void DynamicPreset::CopyText(char16_t (&field)[kTextSize], const char16_t* text) { CopyFixedText(field, text); }

DynamicPreset::DynamicPreset() { SetEmpty(true); }

DynamicPreset::DynamicPreset(const DynamicPreset& other) : DB::IIdealSettings(other), Data(other.Data), m_DisplayName(other.m_DisplayName) {}

DynamicPreset& DynamicPreset::operator=(const DynamicPreset& other) {
  if (&other != this) {
    Data = other.Data;
    m_DisplayName.Assign(other.m_DisplayName);
  }
  return *this;
}

KIV::int32 DynamicPreset::IndexOf(const CObjectId& key) const {
  for (int i = 0; i < Data.Settings.Count(); ++i) {
    if (Data.Settings[i].GetId() == key) return i;
  }
  return 0;
}

// The result points into Data.Settings, so it must not be kept across CopySettings, which clears
// and resizes that array.
DB::IIdealSettingPair* DynamicPreset::Find(const CObjectId& key) const {
  for (const CustomIdealSettingPair& pair : Data.Settings) {
    if (pair.GetId() == key) return const_cast<CustomIdealSettingPair*>(&pair);
  }
  return nullptr;
}

DB::IIdealSettingPair* DynamicPreset::GetAt(KIV::uint32 index) const {
  // Tested while still unsigned: a caller's -1 arrives as 4294967295 and gives null instead of a
  // negative array index.
  if (index >= GetCount()) return nullptr;
  return const_cast<CustomIdealSettingPair*>(&Data.Settings[static_cast<int>(index)]);
}

void DynamicPreset::SetKeyAndName(const CObjectId& key, const char16_t* name) {
  Data.Key = key;
  if (name == nullptr) {
    TextsManager* manager = TextLib::GetTextsManager();
    name = manager != nullptr ? manager->GetString("CUSTOM_PRESET", 0) : nullptr;
  }
  CopyText(Data.Name, name != nullptr ? name : kNoText);
  m_DisplayName.Clear();
  // The literal goes in first and the refresh may replace it: an empty slot ends up showing
  // "EMPTY_SLOT", while a filled one keeps this name.
  m_DisplayName.SetLiteral(Data.Name);
  UpdateDisplayName();
}

void DynamicPreset::SetEmpty(bool empty) {
  Data.Empty = empty;
  UpdateDisplayName();
}

void DynamicPreset::UpdateDisplayName() {
  const char* placeholder = nullptr;
  // The temporary key is tested before the flag, so the working copy shows "CAR_PRESET_CUSTOM"
  // even while it is empty.
  if (Data.Key == TempPresetId()) {
    placeholder = "CAR_PRESET_CUSTOM";
  } else if (Data.Empty) {
    placeholder = "EMPTY_SLOT";
  }
  // Without a placeholder the display name stays as its last writer left it; SetKeyAndName and
  // Assign write it before they come here.
  if (placeholder == nullptr) return;
  m_DisplayName.Clear();
  m_DisplayName.SetKeyName(placeholder, 0);
}

void DynamicPreset::CopySettings(const DB::IIdealSettings& settings) {
  const KIV::uint32 count = settings.GetCount();
  // Assign and AssignFrom return early for the object itself, because this clear would wipe the
  // source's pairs before they are read.
  Data.Settings.Clear();
  Data.Settings.Resize(static_cast<int>(count));
  for (int i = 0; i < Data.Settings.Count(); ++i) {
    CustomIdealSettingPair& own = Data.Settings[i];
    if (const DB::IIdealSettingPair* pair = settings.GetAt(static_cast<KIV::uint32>(i))) {
      own.Key = pair->GetId();
      own.Value = pair->GetValue();
      own.m_AIValue = pair->GetAIValue();
    }
  }
}

void DynamicPreset::Assign(const DynamicPreset& other) {
  if (&other == this) return;
  Data.Key = other.GetId();
  m_DisplayName.Assign(other.GetName());
  CopySettings(other);
  Data.Empty = other.Data.Empty;
  const auto copyIfSet = [](char16_t (&field)[kTextSize], const char16_t (&source)[kTextSize]) {
    // An empty source text keeps the old one: a slot with a Track text still has it after taking
    // over a set-up whose Track is empty. Call ClearTexts first where old texts must not survive.
    if (source[0] != u'\0') CopyText(field, source);
  };
  copyIfSet(Data.Name, other.Data.Name);
  copyIfSet(Data.Category, other.Data.Category);
  copyIfSet(Data.Track, other.Data.Track);
  copyIfSet(Data.Weather, other.Data.Weather);
  copyIfSet(Data.Date, other.Data.Date);
  copyIfSet(Data.Time, other.Data.Time);
  // Key and Empty now come from the source, so a temporary or empty source has its copied name
  // replaced by the placeholder.
  UpdateDisplayName();
}

void DynamicPreset::AssignFrom(const DB::IIdealSettings& settings) {
  if (&settings == this) return;
  Data.Key = settings.GetId();
  m_DisplayName.Assign(settings.GetName());
  CopySettings(settings);
  // The text is resolved from the object's own copy of the name, so the assignment above has to
  // come first. With no text manager the result is null: the set-up counts as empty and Name keeps
  // its old content.
  const char16_t* text = ResolveText(m_DisplayName);
  Data.Empty = text == nullptr || text[0] == u'\0';
  if (!Data.Empty) CopyText(Data.Name, text);
}

void DynamicPreset::ClearTexts() {
  for (char16_t* field : {Data.Name, Data.Category, Data.Track, Data.Weather, Data.Date, Data.Time}) field[0] = u'\0';
  Data.Empty = false;
}

bool DynamicPreset::SetSettingValue(const CObjectId& key, KIV::int32 value, KIV::int32 aiValue) {
  for (CustomIdealSettingPair& pair : Data.Settings) {
    if (pair.Key != key) continue;
    pair.Value = value;
    pair.m_AIValue = aiValue;
    return true;
  }
  return false;
}

bool SetPresetSettingValue(DynamicPreset& preset, const CObjectId& key, KIV::int32 value, KIV::int32 aiValue) {
  return preset.SetSettingValue(key, value, aiValue);
}

CObjectId DynamicPresetAddon::SlotKey(int index) {
  char name[32];
  // Index 3 gives "CUSTOM_PRESET_03". The longest possible int still fits: 14 characters, 11 for
  // the number and the terminator make 26 of the 32.
  std::snprintf(name, sizeof name, "CUSTOM_PRESET_%02d", index);
  return CObjectId(name);
}

DynamicPresetAddon::DynamicPresetAddon(int slots) {
  Addons.Resize(slots > 0 ? slots : 0);
  for (int i = 0; i < Addons.Count(); ++i) {
    DynamicPreset& slot = Addons[i];
    // AssignFrom overwrites key, name and Empty, so the two calls below must follow it; only the
    // pairs remain from the copied set-up. With no set-up at index 0 the slot starts without
    // pairs.
    if (const DB::IIdealSettings* first = GetIdealSettingsAt(0)) slot.AssignFrom(*first);
    slot.SetEmpty(true);
    slot.SetKeyAndName(SlotKey(i), nullptr);
  }
}

bool DynamicPresetAddon::ResetPreset(int index) {
  DynamicPreset* slot = GetAt(index);
  if (slot == nullptr) return false;
  // ClearTexts sets Empty to false, so SetEmpty(true) has to come after it. SetKeyAndName then
  // refreshes the display name with the flag already set.
  slot->ClearTexts();
  slot->SetEmpty(true);
  slot->SetKeyAndName(SlotKey(index), nullptr);
  return true;
}

DynamicPreset* DynamicPresetAddon::GetAt(int index) { return index >= 0 && index < Addons.Count() ? &Addons[index] : nullptr; }

// Only the address is kept: the array has to outlive its registration, or be withdrawn with null
// first.
void SetPlayerPresets(KIV::CGrowableArray<DynamicPreset>* slots) { g_pPlayerPresets = slots; }
KIV::CGrowableArray<DynamicPreset>* GetPlayerPresets() { return g_pPlayerPresets; }

int CountDatabaseSetups() { return DB::lookup::Count(&DB::DataBaseMng::m_pIdealSettingsList); }

DB::IIdealSettings* GetIdealSettingsAt(int index) {
  if (index < 0) return nullptr;
  const int databaseCount = CountDatabaseSetups();
  if (index < databaseCount) return DB::lookup::At(&DB::DataBaseMng::m_pIdealSettingsList, static_cast<KIV::uint32>(index));
  KIV::CGrowableArray<DynamicPreset>* slots = g_pPlayerPresets;
  if (slots == nullptr) return nullptr;
  // With 5 database set-ups, index 7 is slot 2. A player slot's combined index therefore shifts
  // when the database's count changes.
  const int slot = index - databaseCount;
  return slot < slots->Count() ? &(*slots)[slot] : nullptr;
}

DB::IIdealSettings* FindIdealSettings(const CObjectId& key) {
  // Slots are searched before the database, the reverse of the index order, so a slot whose key
  // equals a database key wins.
  if (KIV::CGrowableArray<DynamicPreset>* slots = g_pPlayerPresets) {
    for (DynamicPreset& preset : *slots) {
      if (preset.GetId() == key) return &preset;
    }
  }
  return DB::lookup::Find(&DB::DataBaseMng::m_pIdealSettingsList, key);
}

}  // namespace GameData
