/*
 * Plain value records that nest into one tree under GlobalStats, partly as direct members and
 * partly as growable arrays of records. The rider, team and track records derive from Statistic
 * and so carry a virtual table; the others have no base. Each record declares a static GetMetadata
 * whose definition lists the members by hand, so a member added here stays invisible to queries
 * until it is listed there too. Numbers start at zero and flags at false, except for the
 * championship ranking.
 */
#pragma once
// The library's statistics records, reflected so that the query conditions can read them. Their
// metadata classes are built at start-up; nothing creates these records by name.
#include "db/statistics/StatisticsRegistry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
// A forward declaration is enough, since only pointers to Class appear in this header.
class Class;
}
}  // namespace KIV

namespace dblib {

// The identifier of "Statistic", the registered identifier of the rider, team and track records.
const KIV::uint64* StatisticId();

struct RaceLapStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GReal BrakeTime = 0.0f;
  KIV::GReal MaxSpeed = 0.0f;
  KIV::GReal LapTime = 0.0f;
  KIV::GReal MinSpeed = 0.0f;
  KIV::GReal TrajectoryDistance = 0.0f;
  KIV::GReal SkidTime = 0.0f;
};

struct PilotStats : Statistic {
  // The same identifier comes back from every rider, team and track record. StatisticsRegistry
  // keeps one entry per identifier, so registering a PilotStats and then a TrackStats leaves only
  // the TrackStats registered.
  const KIV::uint64* GetId() const override { return StatisticId(); }
  static KIV::Metadata::Class* GetMetadata();
  // A field of this one record, unrelated to GetId(), whose value is shared by the whole class.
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

struct VehicleSettingsPreset {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Id = 0;
  KIV::GInt TimesUsed = 0;
};

struct PilotRaceStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 HumanTireHash = 0;
  KIV::GReal DistanceFromPrevious = 0.0f;
  KIV::GReal DistanceFromNext = 0.0f;
  KIV::GReal DamagePercent = 0.0f;
  KIV::GReal WingInclination = 0.0f;
  KIV::GBool Aid_Abs = false;
  KIV::GBool Aid_Esp = false;
  KIV::GBool Aid_Tcs = false;
};

struct TrackStats : Statistic {
  const KIV::uint64* GetId() const override { return StatisticId(); }
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Id = 0;
  // Each track record has its own list, so a rider's counts are kept per track and a total has to
  // be summed over the tracks.
  KIV::CGrowableArray<PilotStats> Pilots;
  KIV::GInt iRacedTimes = 0;
  KIV::GInt HumanWon = 0;
};

// A different type from DB::Weekend, which is the record read from XML; this one holds results.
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

struct ChallengeStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 CategoryHash = 0;
  KIV::GInt WonBronzes = 0;
  KIV::GInt WonSilvers = 0;
  KIV::GInt WonGolds = 0;
  KIV::GInt WonPlatinums = 0;
};

struct RaceStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GUInt64 Pilot = 0;
  KIV::GUInt64 Track = 0;
  KIV::GInt Position = 0;
  // BrakeTime, MaxSpeed, TrajectoryDistance and SkidTime also exist in the Lap member below. They
  // are separate storage, and nothing in these types keeps the two sets in step.
  KIV::GReal BrakeTime = 0.0f;
  KIV::GInt Laps = 0;
  // The text is stored inside the record, zero-filled at first, with room for 259 characters and a
  // terminator. Copying a RaceStats copies all five buffers in full.
  KIV::GChar RaceType[260] = {};
  KIV::GChar DifficultyLevel[260] = {};
  KIV::GChar Weather[260] = {};
  KIV::GChar WeatherType[260] = {};
  KIV::GChar VehicleCategory[260] = {};
  KIV::GReal MaxSpeed = 0.0f;
  KIV::GReal TrajectoryDistance = 0.0f;
  KIV::GReal SkidTime = 0.0f;
  PilotRaceStats HumanPilot;
  RaceLapStats Lap;
};

struct ChampionshipStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GInt RemainingWeekends = 0;
  KIV::GInt CurrWeekend = 0;
  KIV::GChar DifficultyLevel[260] = {};
  // The one number here that does not start at zero, so a test against zero does not recognise a
  // record that was never filled.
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

struct GenericStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GInt WonInARowWithoutFall = 0;
  KIV::GInt WonInARow = 0;
  KIV::CGrowableArray<TrackStats> Tracks;
  KIV::CGrowableArray<TeamStats> Teams;
};

struct CareerStats {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GInt Empty = 0;
  // Independent of GlobalStats::Championship: same type, separate records.
  KIV::CGrowableArray<ChampionshipStats> Championships;
};

// Everything the library keeps about the player's races, championships, career and challenges.
struct GlobalStats {
  static KIV::Metadata::Class* GetMetadata();
  GenericStats General;
  RaceStats Race;
  ChampionshipStats Championship;
  CareerStats Career;
  KIV::GInt OnlineQuickraceWon = 0;
  KIV::GInt OnlineChampionshipWon = 0;
  KIV::GInt OnlineTimeAttackWon = 0;
  KIV::GInt ReversedOrderWonRaces = 0;
  KIV::GInt WonDecorations = 0;
  KIV::GInt DecorationsToWin = 0;
  KIV::CGrowableArray<ChallengeStats> Challenges;
  KIV::GInt PlayedChallenges = 0;
  KIV::CGrowableArray<VehicleSettingsPreset> SettingsPresets;
  KIV::GChar RealismMode[260] = {};
  KIV::GReal HumanRanDistance = 0.0f;
};

}  // namespace dblib
