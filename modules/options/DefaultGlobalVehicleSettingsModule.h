#pragma once
// The player's own bike set-up slots (the set-up preset add-on of the main-menu configuration, not
// owned). While the module lives the slots are the global player set-ups that the set-up lookups
// reach after the database's.
#include "modules/ModuleInterfaces.h"

namespace GameData {
class DynamicPresetAddon;
}

class DefaultGlobalVehicleSettingsModule : public IDefaultGlobalVehicleSettingsModule {
 public:
  static const ClassID s_ClassID;  // "DefaultGlobalVehicleSettingsModule", parent "IDefaultGlobalVehicleSettingsModule"
  static const char* const kStoredPresetKey;  // "CUSTOM_PRESET"

  explicit DefaultGlobalVehicleSettingsModule(GameData::DynamicPresetAddon* presets);
  ~DefaultGlobalVehicleSettingsModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  int GetPresetCount() override;
  int GetUsedPresetCount() override;
  GameData::DynamicPreset* GetUsedPreset(int n) override;
  bool DeleteUsedPreset(int n) override;
  bool DeletePreset(int index) override;
  GameData::DynamicPreset* FindPreset(const CObjectId& id) override;
  GameData::DynamicPreset* GetPreset(int index) override;
  bool HasPreset(const CObjectId& id) override;
  bool IsPresetEmpty(const CObjectId& id) override;
  bool SavePresetAt(int index, const DB::IIdealSettings& preset, const char16_t* name) override;
  bool SavePresetByKey(const CObjectId& key, const DB::IIdealSettings& preset, const char16_t* name) override;

 private:
  // The slot index of the n-th slot that is not empty; -1 past the last.
  int UsedSlotIndex(int n);
  bool SaveIntoSlot(GameData::DynamicPreset* slot, const DB::IIdealSettings& preset, const char16_t* name);

  GameData::DynamicPresetAddon* m_pPresets;
};
