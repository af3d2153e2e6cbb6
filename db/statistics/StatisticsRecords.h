#pragma once
// The library's statistics records, reflected so that the query conditions can read them. Their
// metadata classes are built at start-up; nothing creates these records by name.
#include "db/statistics/StatisticsRegistry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace dblib {

// The identifier of "Statistic", the registered identifier of the rider, team and track records.
const KIV::uint64* StatisticId();

struct PilotStats : Statistic {
  const KIV::uint64* GetId() const override { return StatisticId(); }
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Id = 0;
  KIV::GInt Won = 0;
  KIV::GInt Raced = 0;
};

// Registered as "TrackStats": saved statistics may rely on the name.
struct TeamStats : Statistic {
  const KIV::uint64* GetId() const override { return StatisticId(); }
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Id = 0;
  KIV::GInt HumanWonRaces = 0;
};

struct TrackStats : Statistic {
  const KIV::uint64* GetId() const override { return StatisticId(); }
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Id = 0;
  KIV::CGrowableArray<PilotStats> Pilots;
  KIV::GInt iRacedTimes = 0;
  KIV::GInt HumanWon = 0;
};

struct Weekend {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Track = 0;
  KIV::GInt RacesWon = 0;
  KIV::GInt Superpole = 0;
  KIV::GInt WonPoints = 0;
  KIV::GInt FastestLapsInRaces = 0;
  KIV::GBool Race1Won = false;
  KIV::GBool Race2Won = false;
};

struct ChampionshipStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GInt RemainingWeekends = 0;
  KIV::GInt CurrWeekend = 0;
  KIV::GChar DifficultyLevel[260] = {};
  KIV::GInt RankingPostion = 999;
  KIV::CGrowableArray<Weekend> Weekends;
  KIV::GUInt64 Pilot = 0;
  KIV::GBool Aid_Abs = false;
  KIV::GBool Aid_Esp = false;
  KIV::GBool Aid_Tcs = false;
  KIV::GBool Finished = false;
  KIV::GBool TiresWearEnabled = false;
  KIV::GBool BikeDamagesEnabled = false;
  KIV::GBool RulesEnabled = false;
  KIV::GBool IsOfficialChampionship = false;
  KIV::GChar VehicleCategory[260] = {};
};

}  // namespace dblib
