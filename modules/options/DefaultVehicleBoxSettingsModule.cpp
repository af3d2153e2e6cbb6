/*
 * Pairs each local player's configuration with a vehicle of the running race, writes chosen set-up
 * values into that configuration and then has the vehicle's physics take them over. AttachVehicle
 * has to come first: ApplySettings needs both the configuration and the vehicle, while reading a
 * setting needs only the configuration. A separate global pointer lets other code reach the module
 * in use.
 */
#include "modules/options/DefaultVehicleBoxSettingsModule.h"

#include "gamedata/profile/DynamicPreset.h"
#include <cstdio>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const ClassID DefaultVehicleBoxSettingsModule::s_ClassID("DefaultVehicleBoxSettingsModule",
                                                        &IVehicleBoxSettingsModule::s_ClassID);

namespace {
const CObjectId kFrontTyres("FrontTyres");
const CObjectId kRearTyres("RearTyres");
// The position in this array is the value a tyre setting carries, so reordering it changes what
// existing values select. Value 1 picks HardSlick.
const CObjectId kTyreCompounds[] = {CObjectId("SoftSlick"), CObjectId("HardSlick"), CObjectId("Wet")};
// Must equal the length of the array above, since ApplySettings uses it as the bound before
// indexing.
constexpr KIV::int32 kTyreCompoundCount = 3;
IVehicleBoxSettingsModule* g_pGlobalBoxSettings = nullptr;
}  // namespace

IVehicleBoxSettingsModule* DefaultVehicleBoxSettingsModule::GetGlobal() { return g_pGlobalBoxSettings; }
void DefaultVehicleBoxSettingsModule::SetGlobal(IVehicleBoxSettingsModule* module) { g_pGlobalBoxSettings = module; }

// A bad index and an unbound player both give null, so callers need a single check.
CVehicleCfg* DefaultVehicleBoxSettingsModule::GetBoundConfig(int playerIndex) const {
  return playerIndex >= 0 && playerIndex < kPlayers ? m_pConfigs[playerIndex] : nullptr;
}

CZL_BaseVehicle* DefaultVehicleBoxSettingsModule::GetBoundVehicle(int playerIndex) const {
  return playerIndex >= 0 && playerIndex < kPlayers ? m_pVehicles[playerIndex] : nullptr;
}

// A null configuration or a bad index is ignored and leaves the earlier binding in place.
void DefaultVehicleBoxSettingsModule::AttachVehicle(CVehicleCfg* config, int playerIndex) {
  if (config == nullptr || playerIndex < 0 || playerIndex >= kPlayers) return;
  m_pConfigs[playerIndex] = config;
  // Cleared before the lookup, so that without a race or a vehicle manager the new configuration
  // is not paired with the previous vehicle.
  m_pVehicles[playerIndex] = nullptr;
  const CAbsRace* race = GetCurrentRace();
  const CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (vehicles == nullptr) return;
  char name[16];
  // The text is at most 7 characters here, because the index was already limited to 0 or 1.
  std::snprintf(name, sizeof name, "Player%d", playerIndex);
  m_pVehicles[playerIndex] = vehicles->FindVehicle(CObjectId(name));
}

void DefaultVehicleBoxSettingsModule::ApplySettings(const BoxSettingList* settings, int playerIndex) {
  CVehicleCfg* config = GetBoundConfig(playerIndex);
  CZL_BaseVehicle* vehicle = GetBoundVehicle(playerIndex);
  BoxSettings* box = config != nullptr ? config->GetBoxSettings() : nullptr;
  // Everything is tested before the loop, so a missing part means no entry is written at all.
  if (box == nullptr || settings == nullptr || vehicle == nullptr) return;
  for (const BoxSettingValue& entry : *settings) {
    const bool front = entry.Id == kFrontTyres;
    if (front || entry.Id == kRearTyres) {
      // Skips just this entry; the rest of the list still applies. With three compounds, 2 is
      // accepted and 3 is skipped.
      if (entry.Value < 0 || entry.Value >= kTyreCompoundCount) continue;
      if (front) {
        config->SetFrontTyre(kTyreCompounds[entry.Value]);
      } else {
        config->SetRearTyre(kTyreCompounds[entry.Value]);
      }
      // Tyre ids are finished here and never reach the set-up values below.
      continue;
    }
    // Limited to the setting's range; an id the set-up does not have is skipped.
    box->SetValue(entry.Id, entry.Value);
  }
  // Done once after the loop, so all the entries take effect together instead of one rebuild for
  // each.
  if (CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent()) physics->ReapplySettings();
}

// Returns the setting itself and not a copy, so a change made through the pointer changes the
// player's configuration.
BoxSettings::Setting* DefaultVehicleBoxSettingsModule::GetSetting(const CObjectId& id, int playerIndex) {
  CVehicleCfg* config = GetBoundConfig(playerIndex);
  BoxSettings* box = config != nullptr ? config->GetBoxSettings() : nullptr;
  return box != nullptr ? box->FindSetting(id) : nullptr;
}

BoxSettings::Setting* DefaultVehicleBoxSettingsModule::CopySettingToPreset(const CObjectId& id, IPlayerChoices* choices,
                                                                          int playerIndex) {
  BoxSettings::Setting* setting = GetSetting(id, playerIndex);
  if (setting == nullptr) return nullptr;
  if (choices != nullptr) {
    if (GameData::DynamicPreset* preset = choices->GetPlayerPreset(0)) {
      // The preset stores two numbers for an id and both are written together. The existing
      // m_AIValue is read first and passed back so that it survives; an id not yet in the preset
      // gets -1. Example: a setting at 7 with a stored pair whose m_AIValue is 4 is written as 7
      // and 4.
      const GameData::CustomIdealSettingPair* pair = static_cast<const GameData::CustomIdealSettingPair*>(preset->Find(id));
      GameData::SetPresetSettingValue(*preset, id, setting->GetValue(), pair != nullptr ? pair->m_AIValue : -1);
    }
  }
  // Returned even when there were no choices or no preset to write to.
  return setting;
}
