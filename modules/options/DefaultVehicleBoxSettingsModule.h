#pragma once
// During a race: the set-up values the local players choose in the pit box, applied to their bikes.
// It holds each local player's (0 and 1) vehicle configuration and the race vehicle it belongs to.
#include "modules/ModuleInterfaces.h"

class CZL_BaseVehicle;

class DefaultVehicleBoxSettingsModule : public IVehicleBoxSettingsModule {
 public:
  static const ClassID s_ClassID;  // "DefaultVehicleBoxSettingsModule", parent "IVehicleBoxSettingsModule"
  static constexpr int kPlayers = 2;

  const ClassID& GetClassID() const override { return s_ClassID; }

  // Also finds the player's race vehicle ("Player0", "Player1").
  void AttachVehicle(CVehicleCfg* config, int playerIndex) override;
  // Tyres: "FrontTyres" / "RearTyres" 0 soft slick, 1 hard slick, 2 wet (other values change
  // nothing); any other id sets the set-up value the configuration has. Then the bike's physics is
  // built again from the configuration.
  void ApplySettings(const BoxSettingList* settings, int playerIndex) override;
  BoxSettings::Setting* GetSetting(const CObjectId& id, int playerIndex) override;
  BoxSettings::Setting* CopySettingToPreset(const CObjectId& id, IPlayerChoices* choices, int playerIndex) override;

  // The race's box settings (the race controller makes it global while its race runs); null outside.
  static IVehicleBoxSettingsModule* GetGlobal();
  static void SetGlobal(IVehicleBoxSettingsModule* module);

  CVehicleCfg* GetBoundConfig(int playerIndex) const;
  CZL_BaseVehicle* GetBoundVehicle(int playerIndex) const;

 private:
  CVehicleCfg* m_pConfigs[kPlayers] = {};
  CZL_BaseVehicle* m_pVehicles[kPlayers] = {};
};
