/*
 * Manages the player's vehicle setting presets as a row of slots, each either empty or used. Some
 * methods take a slot index, others a position counted among the used slots alone, which
 * UsedSlotIndex converts. Saving fills an existing slot and deleting resets one, so neither adds
 * or removes slots here. The addon is not owned and must outlive the module.
 */
#include "modules/options/DefaultGlobalVehicleSettingsModule.h"

#include "gamedata/profile/DynamicPreset.h"

const ClassID DefaultGlobalVehicleSettingsModule::s_ClassID("DefaultGlobalVehicleSettingsModule",
                                                           &IDefaultGlobalVehicleSettingsModule::s_ClassID);
const char* const DefaultGlobalVehicleSettingsModule::kStoredPresetKey = "CUSTOM_PRESET";

DefaultGlobalVehicleSettingsModule::DefaultGlobalVehicleSettingsModule(GameData::DynamicPresetAddon* presets)
    : m_pPresets(presets) {
  // Publishes the list through SetPlayerPresets; a module made without an addon clears what was
  // published before.
  GameData::SetPlayerPresets(m_pPresets != nullptr ? &m_pPresets->Addons : nullptr);
}

DefaultGlobalVehicleSettingsModule::~DefaultGlobalVehicleSettingsModule() {
  // Withdraws the list only if it is still the published one, so a list set since by another
  // module stays.
  if (m_pPresets != nullptr && GameData::GetPlayerPresets() == &m_pPresets->Addons) GameData::SetPlayerPresets(nullptr);
}

int DefaultGlobalVehicleSettingsModule::GetPresetCount() { return m_pPresets != nullptr ? m_pPresets->GetCount() : 0; }

int DefaultGlobalVehicleSettingsModule::GetUsedPresetCount() {
  int used = 0;
  for (int i = 0; i < GetPresetCount(); ++i) used += m_pPresets->GetAt(i)->IsEmpty() ? 0 : 1;
  return used;
}

// Turns a position among used slots into a slot index, or -1. With slots used, empty, used, n = 1
// passes slot 0, skips slot 1 and returns 2; n = 2 finds nothing.
int DefaultGlobalVehicleSettingsModule::UsedSlotIndex(int n) {
  if (n < 0) return -1;
  for (int i = 0; i < GetPresetCount(); ++i) {
    if (m_pPresets->GetAt(i)->IsEmpty()) continue;
    if (n-- == 0) return i;
  }
  return -1;
}

GameData::DynamicPreset* DefaultGlobalVehicleSettingsModule::GetUsedPreset(int n) {
  const int index = UsedSlotIndex(n);
  return index >= 0 ? m_pPresets->GetAt(index) : nullptr;
}

bool DefaultGlobalVehicleSettingsModule::DeleteUsedPreset(int n) {
  const int index = UsedSlotIndex(n);
  return index >= 0 && m_pPresets->ResetPreset(index);
}

bool DefaultGlobalVehicleSettingsModule::DeletePreset(int index) {
  GameData::DynamicPreset* slot = GetPreset(index);
  // An empty slot counts as nothing to delete, so the result is false and no reset is made.
  if (slot == nullptr || slot->IsEmpty()) return false;
  return m_pPresets->ResetPreset(index);
}

GameData::DynamicPreset* DefaultGlobalVehicleSettingsModule::FindPreset(const CObjectId& id) {
  for (int i = 0; i < GetPresetCount(); ++i) {
    if (m_pPresets->GetAt(i)->GetId() == id) return m_pPresets->GetAt(i);
  }
  return nullptr;
}

GameData::DynamicPreset* DefaultGlobalVehicleSettingsModule::GetPreset(int index) {
  return m_pPresets != nullptr ? m_pPresets->GetAt(index) : nullptr;
}

bool DefaultGlobalVehicleSettingsModule::HasPreset(const CObjectId& id) { return FindPreset(id) != nullptr; }

// An unknown id gives false just as a used preset does; HasPreset tells the two apart.
bool DefaultGlobalVehicleSettingsModule::IsPresetEmpty(const CObjectId& id) {
  const GameData::DynamicPreset* preset = FindPreset(id);
  return preset != nullptr && preset->IsEmpty();
}

bool DefaultGlobalVehicleSettingsModule::SaveIntoSlot(GameData::DynamicPreset* slot, const DB::IIdealSettings& preset,
                                                      const char16_t* name) {
  if (slot == nullptr) return false;
  // The source may be the slot itself, when a preset is saved in place; its settings are then
  // already there.
  if (&preset != slot) slot->CopySettings(preset);
  // The slot takes this fixed key whichever way it was found, so the key given to SavePresetByKey
  // selects the slot but is not stored.
  slot->SetKeyAndName(CObjectId(kStoredPresetKey), name);
  // From here the slot counts as used, which moves the used positions of the slots after it up by
  // one if it was empty.
  slot->SetEmpty(false);
  slot->UpdateDisplayName();
  return true;
}

bool DefaultGlobalVehicleSettingsModule::SavePresetAt(int index, const DB::IIdealSettings& preset, const char16_t* name) {
  return SaveIntoSlot(GetPreset(index), preset, name);
}

bool DefaultGlobalVehicleSettingsModule::SavePresetByKey(const CObjectId& key, const DB::IIdealSettings& preset,
                                                         const char16_t* name) {
  return SaveIntoSlot(FindPreset(key), preset, name);
}
