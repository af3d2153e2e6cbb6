#pragma once
// CZL_GameFileMng: the game configuration of "Data\GameConfig.xml" and the per-vehicle records of
// "Data\Game_Vehicles.xml", loaded once at start-up and read by the race, the vehicles and the screens.
#include "gamelib/config/GameConfig.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"

class CZL_XmlElement;

class CZL_GameFileMng : public KIV::TSingleton<CZL_GameFileMng> {
 public:
  static constexpr const char* kGameConfigFile = "Data\\GameConfig.xml";
  static constexpr const char* kVehiclesFile = "Data\\Game_Vehicles.xml";

  CZL_GameFileMng();
  virtual ~CZL_GameFileMng();
  CZL_GameFileMng(const CZL_GameFileMng&) = delete;
  CZL_GameFileMng& operator=(const CZL_GameFileMng&) = delete;

  // Both files; false when either could not be read (the records keep what they had).
  bool LoadGameFiles();
  // Reads every child of the file's root whose tag is tag (ignoring case) into the configuration.
  bool ReadGameConfig(const char* path, const char* tag);
  // The same into the vehicle records.
  bool ReadVehicles(const char* path, const char* tag);
  // One "Vehicle" element: found or created under the hash of its "key", then its "Cockpit" children.
  void ReadVehicle(CZL_XmlElement* element);

  CZL_GameConfig* GetGameConfig() const { return m_pGameConfig; }
  // The record of a vehicle key, or null.
  const CZL_GameConfig::VehicleRecord* FindVehicle(const CObjectId& key) const { return m_Vehicles.Find(key); }
  int GetVehicleCount() const { return m_Vehicles.Count(); }

 private:
  CZL_GameConfig* m_pGameConfig;  // owned
  KIV::MapArray<CObjectId, CZL_GameConfig::VehicleRecord, CObjectIdLess> m_Vehicles;
};
