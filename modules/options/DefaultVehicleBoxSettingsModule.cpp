#include "modules/options/DefaultVehicleBoxSettingsModule.h"

#include "gamedata/profile/DynamicPreset.h"
#include "modules/options/OptionsAccess.h"
#include "vehicle/VehicleCfg.h"

const ClassID DefaultVehicleBoxSettingsModule::s_ClassID("DefaultVehicleBoxSettingsModule",
                                                        &IVehicleBoxSettingsModule::s_ClassID);

namespace {
const CObjectId kFrontTyres("FrontTyres");
const CObjectId kRearTyres("RearTyres");
const CObjectId kTyreCompounds[] = {CObjectId("SoftSlick"), CObjectId("HardSlick"), CObjectId("Wet")};
constexpr KIV::int32 kTyreCompoundCount = 3;
}  // namespace

CVehicleCfg* DefaultVehicleBoxSettingsModule::GetBoundConfig(int playerIndex) const {
  return playerIndex >= 0 && playerIndex < kPlayers ? m_pConfigs[playerIndex] : nullptr;
}

void DefaultVehicleBoxSettingsModule::BindVehicleConfig(CVehicleCfg* config, int playerIndex) {
  if (playerIndex < 0 || playerIndex >= kPlayers) return;
  m_pConfigs[playerIndex] = config;
  IOptionsRaceAccess* race = GetOptionsRaceAccess();
  m_Vehicles[playerIndex] = race != nullptr ? race->FindPlayerVehicle(playerIndex) : -1;
}

void DefaultVehicleBoxSettingsModule::ApplySettings(const BoxSettingList* settings, int playerIndex) {
  CVehicleCfg* config = GetBoundConfig(playerIndex);
  if (config == nullptr || settings == nullptr || m_Vehicles[playerIndex] < 0) return;
  for (const BoxSettingValue& entry : *settings) {
    const bool front = entry.Id == kFrontTyres;
    if (front || entry.Id == kRearTyres) {
      if (entry.Value < 0 || entry.Value >= kTyreCompoundCount) continue;
      if (front) {
        config->SetFrontTyre(kTyreCompounds[entry.Value]);
      } else {
        config->SetRearTyre(kTyreCompounds[entry.Value]);
      }
      continue;
    }
    if (BoxSettings* box = config->GetBoxSettings()) box->SetValue(entry.Id, entry.Value);
  }
  if (IOptionsRaceAccess* race = GetOptionsRaceAccess()) race->RebuildVehiclePhysics(m_Vehicles[playerIndex]);
}

BoxSettings::Setting* DefaultVehicleBoxSettingsModule::FindSetting(const CObjectId& id, int playerIndex) {
  CVehicleCfg* config = GetBoundConfig(playerIndex);
  BoxSettings* box = config != nullptr ? config->GetBoxSettings() : nullptr;
  return box != nullptr ? box->FindSetting(id) : nullptr;
}

BoxSettings::Setting* DefaultVehicleBoxSettingsModule::CopySettingToPreset(const CObjectId& id, IPlayerChoices* choices,
                                                                          int playerIndex) {
  BoxSettings::Setting* setting = FindSetting(id, playerIndex);
  if (setting == nullptr) return nullptr;
  if (choices != nullptr) {
    if (GameData::DynamicPreset* preset = choices->GetPlayerPreset(0)) {
      const GameData::CustomIdealSettingPair* pair = static_cast<const GameData::CustomIdealSettingPair*>(preset->Find(id));
      GameData::SetPresetSettingValue(*preset, id, setting->GetValue(), pair != nullptr ? pair->m_AIValue : -1);
    }
  }
  return setting;
}
