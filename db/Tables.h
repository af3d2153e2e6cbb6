#pragma once
// The table classes of the game database, each a content-package table of one record type.
#include "db/ContentList.h"
#include "db/records/KitRecords.h"
#include "db/records/RiderRecords.h"

namespace DB {

#define DB_DECLARE_TABLE(Table, Stored) \
  class Table : public ContentList<Stored> { \
   public: \
    Table(); \
  }

DB_DECLARE_TABLE(DataContentList, DataContent);
DB_DECLARE_TABLE(AiDifficultyList, AiDifficulty);
DB_DECLARE_TABLE(AudioKitList, AudioKit);
DB_DECLARE_TABLE(AutoBrakesPresetList, AutoBrakesPreset);
DB_DECLARE_TABLE(BikeDamagePresetList, BikeDamagePreset);
DB_DECLARE_TABLE(CategoryList, Category);
DB_DECLARE_TABLE(ChampionshipList, Championship);
DB_DECLARE_TABLE(IdealSettingsList, IIdealSettings);
DB_DECLARE_TABLE(RosterList, IRoster);
DB_DECLARE_TABLE(GameEntityPilotList, GameEntity);
DB_DECLARE_TABLE(GameEntityTrackList, GameEntity);
DB_DECLARE_TABLE(GameEntityTeamList, GameEntity);
DB_DECLARE_TABLE(GameEntityVehicleList, GameEntityVehicle);
DB_DECLARE_TABLE(ButtonListGroup, ButtonList);

#undef DB_DECLARE_TABLE

class PilotList : public ContentList<IPilot> {
 public:
  PilotList();
  // The global index of the first rider with the key; 0 when none.
  int GetIndexById(const CObjectId& key) const { return GetRecordIndex(key); }
  // The first rider whose external identifier is value; null when none.
  IPilot* FindByXLastId(KIV::int32 value) const;
};

}  // namespace DB
