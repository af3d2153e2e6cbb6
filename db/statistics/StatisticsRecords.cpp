/*
 * Describes the statistics records to the engine's reflection system. Each GetMetadata hands
 * DescribeClass a class name and a lambda that adds the record's members as properties, each with
 * a name, an offset and a size. Records that contain other records refer to them by type, so the
 * descriptions form a tree with GlobalStats at its root. A static initializer at the end asks for
 * that root before main code needs it. The helper macros exist only within this file and are
 * undefined after the last record.
 */
#include "db/statistics/StatisticsRecords.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

// The records derive a polymorphic base; g++ gives the right member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace dblib {

// Hashes the same text as Statistic::GetClassIdValue() but keeps its own copy, so the two agree in
// value and not in address. Compare what the pointer refers to, never the pointers. The static is
// set on the first call, which makes the function usable during start-up.
const KIV::uint64* StatisticId() {
  static const KIV::uint64 s_id = KIV::Hash64("Statistic");
  return &s_id;
}

// Each record's description: its fields in order, named after their members.
#define DBLIB_STATS_CLASS(Record, Name, Count) \
  using R = Record;                            \
  return DescribeClass<Record, Count, kNotCreatable>({Name}, [](ClassProperties& p) {
// The member's spelling becomes the property name, so renaming a member also renames what queries
// must ask for. R is the alias set by DBLIB_STATS_CLASS, which is why this macro works only
// between that macro and DBLIB_STATS_END.
#define DBLIB_FIELD(Type, Member) p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member))
// Type is the element type, while the offset and size are those of the array object inside the
// record, not of the elements it holds.
#define DBLIB_ARRAY(Type, Member) p.AddArray<Type>(#Member, offsetof(R, Member), sizeof(R::Member))
// Closes the lambda and the DescribeClass call that DBLIB_STATS_CLASS leaves open, so the two must
// be used as a pair.
#define DBLIB_STATS_END() \
  });

KIV::Metadata::Class* RaceLapStats::GetMetadata() {
  DBLIB_STATS_CLASS(RaceLapStats, "RaceLapStats", 6)
  DBLIB_FIELD(GReal, BrakeTime);
  DBLIB_FIELD(GReal, MaxSpeed);
  DBLIB_FIELD(GReal, LapTime);
  DBLIB_FIELD(GReal, MinSpeed);
  DBLIB_FIELD(GReal, TrajectoryDistance);
  DBLIB_FIELD(GReal, SkidTime);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* VehicleSettingsPreset::GetMetadata() {
  DBLIB_STATS_CLASS(VehicleSettingsPreset, "VehicleSettingsPreset", 2)
  DBLIB_FIELD(GUInt64, Id);
  DBLIB_FIELD(GInt, TimesUsed);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* PilotRaceStats::GetMetadata() {
  DBLIB_STATS_CLASS(PilotRaceStats, "PilotRaceStats", 8)
  DBLIB_FIELD(GUInt64, HumanTireHash);
  DBLIB_FIELD(GReal, DistanceFromPrevious);
  DBLIB_FIELD(GReal, DistanceFromNext);
  DBLIB_FIELD(GReal, DamagePercent);
  DBLIB_FIELD(GReal, WingInclination);
  DBLIB_FIELD(GBool, Aid_Abs);
  DBLIB_FIELD(GBool, Aid_Esp);
  DBLIB_FIELD(GBool, Aid_Tcs);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* ChallengeStats::GetMetadata() {
  DBLIB_STATS_CLASS(ChallengeStats, "ChallengeStats", 5)
  DBLIB_FIELD(GUInt64, CategoryHash);
  DBLIB_FIELD(GInt, WonBronzes);
  DBLIB_FIELD(GInt, WonSilvers);
  DBLIB_FIELD(GInt, WonGolds);
  DBLIB_FIELD(GInt, WonPlatinums);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* RaceStats::GetMetadata() {
  DBLIB_STATS_CLASS(RaceStats, "RaceStats", 16)
  DBLIB_FIELD(GUInt64, Pilot);
  DBLIB_FIELD(GUInt64, Track);
  DBLIB_FIELD(GInt, Position);
  DBLIB_FIELD(GReal, BrakeTime);
  DBLIB_FIELD(GInt, Laps);
  // The length is part of the property type and repeats the one in the member's declaration;
  // change both together.
  DBLIB_FIELD(GChar[260], RaceType);
  DBLIB_FIELD(GChar[260], DifficultyLevel);
  DBLIB_FIELD(GChar[260], Weather);
  DBLIB_FIELD(GChar[260], WeatherType);
  DBLIB_FIELD(GChar[260], VehicleCategory);
  DBLIB_FIELD(GReal, MaxSpeed);
  DBLIB_FIELD(GReal, TrajectoryDistance);
  DBLIB_FIELD(GReal, SkidTime);
  // A nested record is a single property here, placed at its offset in RaceStats. Its own fields
  // are described by PilotRaceStats::GetMetadata, and the same holds for Lap below.
  DBLIB_FIELD(PilotRaceStats, HumanPilot);
  DBLIB_FIELD(RaceLapStats, Lap);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* GenericStats::GetMetadata() {
  DBLIB_STATS_CLASS(GenericStats, "GenericStats", 4)
  DBLIB_FIELD(GInt, WonInARowWithoutFall);
  DBLIB_FIELD(GInt, WonInARow);
  // The elements are whole TrackStats records, each with its own list of riders, so the
  // description goes three levels deep from here: GenericStats, TrackStats, PilotStats.
  DBLIB_ARRAY(TrackStats, Tracks);
  DBLIB_ARRAY(TeamStats, Teams);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* CareerStats::GetMetadata() {
  DBLIB_STATS_CLASS(CareerStats, "CareerStats", 2)
  DBLIB_FIELD(GInt, Empty);
  // The element type is the same one GlobalStats uses for its single Championship, so a field
  // added to ChampionshipStats shows up in both places.
  DBLIB_ARRAY(ChampionshipStats, Championships);
  DBLIB_STATS_END()
}

KIV::Metadata::Class* GlobalStats::GetMetadata() {
  DBLIB_STATS_CLASS(GlobalStats, "GlobalStats", 15)
  DBLIB_FIELD(GenericStats, General);
  DBLIB_FIELD(RaceStats, Race);
  DBLIB_FIELD(ChampionshipStats, Championship);
  DBLIB_FIELD(CareerStats, Career);
  DBLIB_ARRAY(ChallengeStats, Challenges);
  DBLIB_FIELD(GInt, OnlineQuickraceWon);
  DBLIB_FIELD(GInt, OnlineChampionshipWon);
  DBLIB_FIELD(GInt, OnlineTimeAttackWon);
  DBLIB_FIELD(GInt, ReversedOrderWonRaces);
  DBLIB_FIELD(GInt, PlayedChallenges);
  DBLIB_ARRAY(VehicleSettingsPreset, SettingsPresets);
  DBLIB_FIELD(GInt, WonDecorations);
  DBLIB_FIELD(GInt, DecorationsToWin);
  DBLIB_FIELD(GReal, HumanRanDistance);
  DBLIB_FIELD(GChar[260], RealismMode);
  DBLIB_STATS_END()
}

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
  // WonPoints is listed before Superpole although the struct declares them the other way round.
  // That is harmless to the offsets, since each is taken from the named member and not from its
  // position in this list.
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
  // Runs during dynamic initialization, whose order between source files is not fixed, so whatever
  // it calls has to be ready on first use. The returned class is not needed; the constant is there
  // to give the call a place to run.
  GlobalStats::GetMetadata();  // and every record it holds
  return true;
}();
}  // namespace

}  // namespace dblib

#pragma GCC diagnostic pop
