#include "db/statistics/StatisticsRecords.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

// The records derive a polymorphic base; g++ gives the right member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace dblib {

const KIV::uint64* StatisticId() {
  static const KIV::uint64 s_id = KIV::Hash64("Statistic");
  return &s_id;
}

#define DBLIB_STATS_CLASS(Record, Name, Count)                                                                 \
  static KIV::Metadata::ActionContainer<Record> s_actions;                                                     \
  static KIV::Metadata::Class s_class(sizeof(Record), nullptr, 0, Name, nullptr, 0, nullptr, nullptr, &s_actions); \
  static KIV::Metadata::Property p[Count];                                                                     \
  static bool s_filled = false;                                                                                \
  if (s_filled) return &s_class;                                                                               \
  s_filled = true;                                                                                             \
  using R = Record;                                                                                            \
  int n = 0;
#define DBLIB_FIELD(Type, Member) MakeProperty<Type>(p[n++], #Member, offsetof(R, Member), sizeof(R::Member), false)
#define DBLIB_ARRAY(Type, Member) MakeArrayProperty<Type>(p[n++], #Member, offsetof(R, Member), sizeof(R::Member), false)
#define DBLIB_STATS_END()     \
  s_class.SetProperties(p, n); \
  return &s_class;

KIV::Metadata::Class* PilotStats::GetMetadata() {
  DBLIB_STATS_CLASS(PilotStats, "PilotStats", 3)
  DBLIB_FIELD(GUInt64, Id);
  DBLIB_FIELD(GInt, Won);
  DBLIB_FIELD(GInt, Raced);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* TeamStats::GetMetadata() {
  DBLIB_STATS_CLASS(TeamStats, "TrackStats", 2)
  DBLIB_FIELD(GUInt64, Id);
  DBLIB_FIELD(GInt, HumanWonRaces);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* TrackStats::GetMetadata() {
  DBLIB_STATS_CLASS(TrackStats, "TrackStats", 4)
  DBLIB_FIELD(GUInt64, Id);
  DBLIB_ARRAY(PilotStats, Pilots);
  DBLIB_FIELD(GInt, iRacedTimes);
  DBLIB_FIELD(GInt, HumanWon);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* Weekend::GetMetadata() {
  DBLIB_STATS_CLASS(Weekend, "Weekend", 7)
  DBLIB_FIELD(GUInt64, Track);
  DBLIB_FIELD(GInt, RacesWon);
  DBLIB_FIELD(GInt, WonPoints);
  DBLIB_FIELD(GInt, Superpole);
  DBLIB_FIELD(GInt, FastestLapsInRaces);
  DBLIB_FIELD(GBool, Race1Won);
  DBLIB_FIELD(GBool, Race2Won);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* ChampionshipStats::GetMetadata() {
  DBLIB_STATS_CLASS(ChampionshipStats, "ChampionshipStats", 15)
  DBLIB_ARRAY(Weekend, Weekends);
  DBLIB_FIELD(GInt, RemainingWeekends);
  DBLIB_FIELD(GInt, CurrWeekend);
  DBLIB_FIELD(GChar[260], DifficultyLevel);
  DBLIB_FIELD(GInt, RankingPostion);
  DBLIB_FIELD(GUInt64, Pilot);
  DBLIB_FIELD(GBool, Aid_Abs);
  DBLIB_FIELD(GBool, Aid_Esp);
  DBLIB_FIELD(GBool, Aid_Tcs);
  DBLIB_FIELD(GBool, Finished);
  DBLIB_FIELD(GChar[260], VehicleCategory);
  DBLIB_FIELD(GBool, TiresWearEnabled);
  DBLIB_FIELD(GBool, BikeDamagesEnabled);
  DBLIB_FIELD(GBool, RulesEnabled);
  DBLIB_FIELD(GBool, IsOfficialChampionship);
  DBLIB_STATS_END()
}

#undef DBLIB_STATS_CLASS
#undef DBLIB_FIELD
#undef DBLIB_ARRAY
#undef DBLIB_STATS_END

namespace {
// The classes are built before the game runs, so that queries can name them from the first frame.
const bool s_statisticsClassesBuilt = [] {
  PilotStats::GetMetadata();
  TeamStats::GetMetadata();
  TrackStats::GetMetadata();
  Weekend::GetMetadata();
  ChampionshipStats::GetMetadata();
  return true;
}();
}  // namespace

}  // namespace dblib

#pragma GCC diagnostic pop
