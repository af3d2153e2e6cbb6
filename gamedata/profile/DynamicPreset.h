#pragma once
// The player's own bike set-ups: named lists of setting pairs of the same kind as the database's
// set-ups. The player keeps ten slots of them (GameData::DynamicPresetAddon, saved with the
// profile); each local player's current set-up is a working copy of the same class. A lookup by
// index (GetIdealSettingsAt) runs over the database's set-ups first and the registered player slots
// after them, so screens list both kinds in one sequence.
#include "db/records/RiderRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class CustomIdealSettingPair : public DB::IIdealSettingPair {
 public:
  void Read(CZL_XmlElement*) override {}
  KIV::int32 GetAIValue() const override { return m_AIValue; }
  KIV::int32 GetValue() const override { return Value; }
  const CObjectId& GetId() const override { return Key; }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId Key;
  KIV::int32 Value = 0;
  KIV::int32 m_AIValue = -1;  // not saved: filled only when pairs are copied from another set-up
};

class DynamicPreset : public DB::IIdealSettings {
 public:
  static constexpr int kTextSize = 32;

  // The saved part of a set-up.
  struct DynamicPresetData {
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Key;
    char16_t Name[kTextSize] = {};
    char16_t Category[kTextSize] = {};
    char16_t Track[kTextSize] = {};
    char16_t Weather[kTextSize] = {};
    char16_t Date[kTextSize] = {};
    char16_t Time[kTextSize] = {};
    KIV::CGrowableArray<CustomIdealSettingPair> Settings;
    bool Empty = false;
  };

  // Key null, no pairs, empty texts, then SetEmpty(true).
  DynamicPreset();
  // Every member, the display name included; the display name is not worked out again.
  DynamicPreset(const DynamicPreset& other);
  DynamicPreset& operator=(const DynamicPreset& other);
  ~DynamicPreset() override = default;

  void Read(CZL_XmlElement*) override {}
  // Position of the first pair with the key; 0 when none has it (tell the two apart with Find).
  KIV::int32 IndexOf(const CObjectId& key) const override;
  DB::IIdealSettingPair* Find(const CObjectId& key) const override;
  KIV::uint32 GetCount() const override { return static_cast<KIV::uint32>(Data.Settings.Count()); }
  DB::IIdealSettingPair* GetAt(KIV::uint32 index) const override;
  const TextLib::TextEntry& GetName() const override { return m_DisplayName; }
  const CObjectId& GetId() const override { return Data.Key; }

  // Name is the given text, or the text of "CUSTOM_PRESET" for null; the display name shows it.
  void SetKeyAndName(const CObjectId& key, const char16_t* name);
  void SetEmpty(bool empty);
  bool IsEmpty() const { return Data.Empty; }
  // The display name: "CAR_PRESET_CUSTOM" for the temporary set-up, "EMPTY_SLOT" for an empty slot,
  // else the name. Neither Name nor the Empty flag changes: an empty slot stays empty whatever its
  // placeholder text reads.
  void UpdateDisplayName();
  // From another player set-up: texts only where the other's are not empty.
  void Assign(const DynamicPreset& other);
  // From any set-up (a database one): key, display name and pairs; Name and Empty from the text
  // the name resolves to.
  void AssignFrom(const DB::IIdealSettings& settings);
  void CopySettings(const DB::IIdealSettings& settings);
  void ClearTexts();
  // The first pair with the key takes both values; false when none has it.
  bool SetSettingValue(const CObjectId& key, KIV::int32 value, KIV::int32 aiValue);

  // Copies a zero-terminated text into a field, cut to kTextSize - 1 characters.
  static void CopyText(char16_t (&field)[kTextSize], const char16_t* text);

  static const CObjectId& TempPresetId();
  static KIV::Metadata::Class* GetMetadata();

  DynamicPresetData Data;
  TextLib::TextEntry m_DisplayName;
};

// The player's set-up slots.
class DynamicPresetAddon {
 public:
  // Each slot starts with the pairs of the first set-up of the combined list, empty, keyed
  // "CUSTOM_PRESET_%02d" with its index.
  explicit DynamicPresetAddon(int slots);

  // False (nothing changes) past the last slot; otherwise texts cleared, empty, keyed again. The
  // slot keeps its pairs.
  bool ResetPreset(int index);
  // Null past the end.
  DynamicPreset* GetAt(int index);
  int GetCount() const { return Addons.Count(); }

  // The key of slot index: the identifier of "CUSTOM_PRESET_%02d".
  static CObjectId SlotKey(int index);
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<DynamicPreset> Addons;
};

// The global set of player set-ups that the lookup below reaches (the vehicle-settings module
// registers the profile's slots while it exists); null clears it.
void SetPlayerPresets(KIV::CGrowableArray<DynamicPreset>* slots);
KIV::CGrowableArray<DynamicPreset>* GetPlayerPresets();

// The number of set-ups of the database (every content package).
int CountDatabaseSetups();

// The database set-up at index (over every content package), else the player slot at index minus
// the database's count when slots are registered; null past both.
DB::IIdealSettings* GetIdealSettingsAt(int index);
// The registered player slot with the key (the first), else the database set-up; null when neither.
DB::IIdealSettings* FindIdealSettings(const CObjectId& key);

// The custom set-up's first pair with the key takes the values; false when none has it.
bool SetPresetSettingValue(DynamicPreset& preset, const CObjectId& key, KIV::int32 value, KIV::int32 aiValue);

}  // namespace GameData
