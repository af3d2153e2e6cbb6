/*
 * Builds the statistics tree, clears its race row, finds the tree in the statistics registry and
 * describes its records to the metadata. The constructors lay out one row per championship track
 * for each category and for the career, so the track list must be available before a container is
 * made. The metadata functions mark each member they describe as saved.
 * HVRRallyStats::RecomputeAll then derives each category's stage totals from its track rows, which
 * makes those rows the source and the totals a result.
 */
#include "career/stats/GameStats.h"

#include <cstddef>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace GameStats {

namespace {

// The championship track list, the same one the profile's other statistics rows follow.
KIV::CGrowableArray<CObjectId> ChampionshipTracks() {
  KIV::CGrowableArray<CObjectId> tracks;
  GameData::CollectAllChampionshipTracks(tracks);
  return tracks;
}

}  // namespace

// Sized by the database's whole track count, not by the championship list the other rows follow.
// With a count of 0 or less the array is left as it was constructed.
AchGateStats::AchGateStats() {
  const int tracks = DB::GetTrackCount();
  if (tracks > 0) m_aTracks.Resize(tracks);
}

CategoryStats::CategoryStats(const CObjectId& categoryId) : Id(categoryId) {
  const KIV::CGrowableArray<CObjectId> tracks = ChampionshipTracks();
  // When the rows cannot be allocated the category still exists with its id, but without track
  // rows, and RecomputeAll then gives it totals of 0.
  if (!General.Tracks.Resize(tracks.Count())) return;
  for (int i = 0; i < tracks.Count(); ++i) {
    const DB::Track* record = DB::FindTrack(tracks[i]);
    // A listed track without a database record keeps its row under the null id, so row i still
    // stands for entry i of the list. Dropping the row would shift the ones after it.
    General.Tracks[i].Id = record != nullptr ? record->m_Key : CObjectId();
  }
}

// The order fixes the indexes: MX1 is 0, MX2 is 1, MX1 Elite is 2 and the any-category entry is 3.
// Each entry builds its own set of track rows. The any-category entry is not summed from the other
// three; its totals come from its own rows.
GlobalStats::GlobalStats() {
  for (const CObjectId& category : {GameDataIds::kMX1, GameDataIds::kMX2, GameDataIds::kMX1Elite, GameDataIds::kAnyCategory}) {
    CategoriesStats.PushBack(CategoryStats(category));
  }
}

// Works field by field, so a new field needs its own line here to be cleared between races.
// GameMode keeps its value.
void RaceStats::Reset() {
  Pilot = 0;
  Track = 0;
  Vehicle = 0;
  TrackTime = TrackRecord();
  PlayerFinished = false;
  IsAloneOnline = false;
  HasCrossedFinishLine = false;
  HasCrossedBeforeBeingAlone = false;
  HumanHasBestLap = false;
  IsOnline = false;
  // The two start positions are cleared to -1, unlike Position and MaxPosition, which go to 0. A
  // test for a cleared start position must therefore look for -1.
  HumanStartPosition = -1;
  HumanStartPositionReverse = -1;
  Checkpoints = 0;
  Position = 0;
  MaxPosition = 0;
  LapTime = 0.0f;
  // Cleared with the rest, but absent from the class description below, so it does not get the
  // saved flag.
  m_uiUnreflected = 0;
  DistanceRun = 0.0f;
  LongestSkid = 0.0f;
  LongestJump = 0.0f;
  HighestJump = 0.0f;
  WheelieTime = 0.0f;
  StoppieTime = 0.0f;
  JumpTime = 0.0f;
  RanDistance = 0.0f;
  VehicleDamaged = false;
  Scrubs = 0;
  Holeshots = 0;
  Laps = 0;
  Falls = 0;
  MaxVelocity = 0.0f;
  Category = 0;
}

// The number of rows is a constant; the length of the track array inside each row comes from the
// database, through the AchGateStats constructor.
AchievementStats::AchievementStats() { m_GateSelectionStats.Resize(kGateSelectionRows); }

// Rows take their ids straight from the list, without the database lookup CategoryStats makes, so
// a track without a record keeps its id here. If the allocation fails the career has no rows and
// FindCareerTrack finds nothing.
CareerStats::CareerStats() {
  const KIV::CGrowableArray<CObjectId> tracks = ChampionshipTracks();
  if (!aoTracks.Resize(tracks.Count())) return;
  for (int i = 0; i < tracks.Count(); ++i) aoTracks[i].Id = tracks[i];
}

// Searches the rows in order and gives the first match, or null for a track outside the
// championship list, so callers must test the result. The pointer leads into aoTracks itself:
// writes through it change the statistics, and it must not be kept across a resize of the array.
TrackStats* StatsContainer::FindCareerTrack(const CObjectId& trackId) {
  for (TrackStats& row : m_oCareerStats.aoTracks) {
    if (row.Id == trackId) return &row;
  }
  return nullptr;
}

StatsContainer* FindStatsContainer() {
  // The cast is unchecked: it relies on kStatsContainerId being registered for a StatsContainer
  // and nothing else. A null from the registry stays null.
  return static_cast<StatsContainer*>(dblib::GetStatisticsRegistry().Find(kStatsContainerId));
}

// ---- metadata: every reflected member is saved with the profile

namespace {

KIV::Metadata::Property& Saved(KIV::Metadata::Property& property) {
  property.SetFlag(KIV::Metadata::kPropertySaved, true);
  return property;
}

// Base class for the records described with an id of their own. The four described by name alone
// (AchTrackStats, AchGateStats, AchievementStats and CareerStats) do not use it.
const KIV::Metadata::Class* StatisticBase() { return dblib::Statistic::GetMetadata(); }

}  // namespace

// Needs the alias R and the parameter p in scope. The member's C++ name becomes the property name,
// so renaming a member renames its property too. In TrackStats, GS_FIELD(GInt, Won) becomes
// Saved(p.Add<GInt>("Won", offsetof(R, Won), sizeof(R::Won))).
#define GS_FIELD(Type, Member) Saved(p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member)))
// Type is the element type here, while offset and size are those of the array member as a whole.
#define GS_ARRAY(Type, Member) Saved(p.AddArray<Type>(#Member, offsetof(R, Member), sizeof(R::Member)))

KIV::Metadata::Class* PilotStats::GetMetadata() {
  using R = PilotStats;
  // As in the other descriptions, the template number equals the count of members listed: 4 here.
  // Adding or removing a line means changing it as well.
  return DescribeClass<R, 4>({"GameStats::PilotStats", StatisticBase(), kPilotStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(GUInt64, Id);
    GS_FIELD(GInt, RacedTimes);
    GS_FIELD(GInt, Won);
    GS_FIELD(GReal, DistanceRun);
  });
}

KIV::Metadata::Class* VehicleStats::GetMetadata() {
  using R = VehicleStats;
  return DescribeClass<R, 4>({"GameStats::VehicleStats", StatisticBase(), kVehicleStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(GUInt64, Id);
    GS_FIELD(GInt, RacedTimes);
    GS_FIELD(GInt, Won);
    GS_FIELD(GReal, DistanceRun);
  });
}

KIV::Metadata::Class* TrackRecord::GetMetadata() {
  using R = TrackRecord;
  return DescribeClass<R, 3>({"GameStats::TrackRecord", StatisticBase(), kTrackRecordId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(GChar[kNameChars], PlayerName);
    GS_FIELD(GUInt64, UsedCar);
    GS_FIELD(GReal, RecordTime);
  });
}

// This row serves both the categories and the career. RecomputeAll reads RacedTimes, Won, Second,
// Third and PolePositions from the category rows; the GP and CH pole counts do not enter its
// totals.
KIV::Metadata::Class* TrackStats::GetMetadata() {
  using R = TrackStats;
  return DescribeClass<R, 8>({"GameStats::TrackStats", StatisticBase(), kTrackStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(CObjectId, Id);
    GS_FIELD(GInt, RacedTimes);
    GS_FIELD(GInt, Won);
    GS_FIELD(GInt, Second);
    GS_FIELD(GInt, Third);
    GS_FIELD(GInt, PolePositionsGP);
    GS_FIELD(GInt, PolePositionsCH);
    GS_FIELD(GInt, PolePositions);
  });
}

KIV::Metadata::Class* RallyStats::GetMetadata() {
  using R = RallyStats;
  return DescribeClass<R, 4>({"GameStats::RallyStats", StatisticBase(), kRallyStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(CObjectId, Id);
    GS_FIELD(GInt, RacedTimes);
    GS_FIELD(GInt, Won);
    GS_FIELD(GInt, StagesRaced);
  });
}

KIV::Metadata::Class* SingleTrackRecordStats::GetMetadata() {
  using R = SingleTrackRecordStats;
  return DescribeClass<R, 2>({"GameStats::SingleTrackRecordStats", StatisticBase(), kSingleTrackRecordStatsId, nullptr},
                             [](ClassProperties& p) {
                               GS_FIELD(GUInt64, Id);
                               GS_ARRAY(TrackRecord, Records);
                             });
}

KIV::Metadata::Class* TracksRecordStats::GetMetadata() {
  using R = TracksRecordStats;
  return DescribeClass<R, 1>({"GameStats::TracksRecordStats", StatisticBase(), kTracksRecordStatsId, nullptr},
                             [](ClassProperties& p) { GS_ARRAY(SingleTrackRecordStats, TrackRecords); });
}

KIV::Metadata::Class* AchTrackStats::GetMetadata() {
  using R = AchTrackStats;
  // The registered name differs from the C++ type name, so a search by name has to use this
  // string.
  return DescribeClass<R, 3>({"AchChampCompleted"}, [](ClassProperties& p) {
    GS_FIELD(CObjectId, trackId);
    GS_FIELD(GBool, m_bCompleted);
    GS_FIELD(GBool, m_bOfficial);
  });
}

KIV::Metadata::Class* AchGateStats::GetMetadata() {
  using R = AchGateStats;
  return DescribeClass<R, 2>({"AchGateStats"}, [](ClassProperties& p) {
    GS_ARRAY(CObjectId, m_aTracks);
    GS_FIELD(GInt, m_TracksCount);
  });
}

// RacedStages, WonStages, the second and third place counts, DifferentRacedStages,
// StageVictoryPercentage and TotalPolePositions are saved although they are derived. RecomputeAll
// overwrites them from Tracks, so a value written to them directly lasts only until its next run.
KIV::Metadata::Class* GenericStats::GetMetadata() {
  using R = GenericStats;
  return DescribeClass<R, 26>({"GameStats::GenericStats", StatisticBase(), kGenericStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(GInt, StageInARowWithoutDamage);
    GS_FIELD(GInt, StageWonInARow);
    GS_FIELD(GInt, DistanceRun);
    GS_FIELD(GReal, WheelieTime);
    GS_FIELD(GReal, StoppieTime);
    GS_FIELD(GReal, JumpTime);
    GS_FIELD(GInt, RacedTime);
    GS_FIELD(GReal, LongestSkid);
    GS_FIELD(GReal, LongestJump);
    GS_FIELD(GReal, HighestJump);
    GS_FIELD(GInt, GreenSectors);
    GS_FIELD(GInt, UsedRespawns);
    GS_ARRAY(TrackStats, Tracks);
    GS_ARRAY(PilotStats, Pilots);
    GS_ARRAY(VehicleStats, Vehicles);
    GS_FIELD(GInt, RacedStages);
    GS_FIELD(GInt, WonStages);
    GS_FIELD(GInt, SecondPositionStages);
    GS_FIELD(GInt, ThirdPositionStages);
    GS_FIELD(GInt, DifferentRacedStages);
    GS_FIELD(GReal, StageVictoryPercentage);
    GS_FIELD(GUInt64, FavouriteStage);
    GS_FIELD(GUInt64, FavouriteCar);
    GS_FIELD(GUInt64, FavouriteDriver);
    GS_FIELD(GUInt64, FavouriteSurface);
    GS_FIELD(GInt, TotalPolePositions);
  });
}

// RecomputeAll does not touch these rally figures; whoever changes Rallies has to keep the counts
// and the percentage in step.
KIV::Metadata::Class* SinglePlayerExtendedStats::GetMetadata() {
  using R = SinglePlayerExtendedStats;
  return DescribeClass<R, 10>(
      {"GameStats::SinglePlayerExtendedStats", StatisticBase(), kSinglePlayerExtendedStatsId, nullptr},
      [](ClassProperties& p) {
        GS_FIELD(GInt, RallyWonInARow);
        GS_FIELD(GInt, CompletedChamps);
        GS_FIELD(GInt, ChampsWon);
        GS_FIELD(GInt, ChampsPoints);
        GS_ARRAY(RallyStats, Rallies);
        GS_FIELD(GInt, RacedRallies);
        GS_FIELD(GInt, WonRallies);
        GS_FIELD(GInt, DifferentRacedRallies);
        GS_FIELD(GReal, RallyVictoryPercentage);
        GS_FIELD(GUInt64, FavouriteRally);
      });
}

KIV::Metadata::Class* CategoryStats::GetMetadata() {
  using R = CategoryStats;
  // Registered with an underscore where GameStats::GenericStats has a double colon; GlobalStats
  // and StatsContainer follow the same spelling.
  return DescribeClass<R, 3>({"GameStats_CategoryStats", StatisticBase(), kCategoryStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(CObjectId, Id);
    GS_FIELD(GenericStats, General);
    GS_FIELD(SinglePlayerExtendedStats, SinglePlayerOnlyStats);
  });
}

KIV::Metadata::Class* GlobalStats::GetMetadata() {
  using R = GlobalStats;
  return DescribeClass<R, 2>({"GameStats_GlobalStats", StatisticBase(), kGlobalStatsId, nullptr}, [](ClassProperties& p) {
    GS_ARRAY(CategoryStats, CategoriesStats);
    GS_FIELD(GInt, NumOfWonStars);
  });
}

KIV::Metadata::Class* RaceStats::GetMetadata() {
  using R = RaceStats;
  return DescribeClass<R, 32>({"GameStats::RaceStats", StatisticBase(), kRaceStatsId, nullptr}, [](ClassProperties& p) {
    GS_FIELD(GUInt64, Pilot);
    GS_FIELD(GUInt64, Track);
    GS_FIELD(GUInt64, Vehicle);
    GS_FIELD(TrackRecord, TrackTime);
    GS_FIELD(GBool, PlayerFinished);
    GS_FIELD(CObjectId, GameMode);
    GS_FIELD(GBool, IsOnline);
    GS_FIELD(GBool, IsAloneOnline);
    GS_FIELD(GBool, HasCrossedFinishLine);
    GS_FIELD(GBool, HasCrossedBeforeBeingAlone);
    GS_FIELD(GBool, HumanHasBestLap);
    GS_FIELD(GInt, HumanStartPosition);
    GS_FIELD(GInt, HumanStartPositionReverse);
    GS_FIELD(GInt, MaxPosition);
    GS_FIELD(GInt, Checkpoints);
    GS_FIELD(GInt, Position);
    GS_FIELD(GReal, LapTime);
    GS_FIELD(GReal, DistanceRun);
    GS_FIELD(GReal, LongestSkid);
    GS_FIELD(GReal, LongestJump);
    GS_FIELD(GReal, HighestJump);
    GS_FIELD(GBool, VehicleDamaged);
    GS_FIELD(GInt, Scrubs);
    GS_FIELD(GInt, Holeshots);
    GS_FIELD(GInt, Laps);
    GS_FIELD(GInt, Falls);
    GS_FIELD(GReal, MaxVelocity);
    GS_FIELD(GReal, WheelieTime);
    GS_FIELD(GReal, StoppieTime);
    GS_FIELD(GReal, JumpTime);
    GS_FIELD(GReal, RanDistance);
    GS_FIELD(GUInt64, Category);
  });
}

KIV::Metadata::Class* AchievementStats::GetMetadata() {
  using R = AchievementStats;
  // The types given here decide how a member is described, not its prefix: many m_ui members are
  // GInt, and the hashes are GUInt64.
  return DescribeClass<R, 35>({"AchievementStats"}, [](ClassProperties& p) {
    GS_FIELD(GBool, m_bIsCustomChamp);
    GS_FIELD(GInt, m_uiHvrAccademyCompletedChallenges);
    GS_FIELD(GInt, m_uiCompletedRaces);
    GS_FIELD(GInt, m_uiEndedLaps);
    GS_FIELD(GReal, m_fTotalPlayedTime);
    GS_FIELD(GReal, m_fTotalRacedKilometers);
    GS_FIELD(GInt, m_uiTotalStartPressed);
    GS_FIELD(GInt, m_uiTotalCheckpoints);
    GS_FIELD(GInt, m_uiTotalFalls);
    GS_FIELD(GInt, m_uiTotalScrubs);
    GS_FIELD(GInt, m_uiTotalHolesShots);
    GS_FIELD(GInt, m_uiTotalBurningStarts);
    GS_FIELD(GInt, m_uiCompletedSingleStages);
    GS_FIELD(GInt, m_uiCompletedSameChampRallies);
    GS_FIELD(GInt, m_uiCompletedOfficialHvrChamps);
    GS_FIELD(GInt, m_uiWonOfficialHvrChamps);
    GS_FIELD(GInt, m_uiCareerTeamTargetCount);
    GS_FIELD(GInt, m_uiCareerCrewTargetCount);
    GS_FIELD(GInt, m_uiSingleStagePartyCompleted);
    GS_FIELD(GUInt64, m_uiModeHash);
    GS_FIELD(GUInt64, m_uiRaceTypeHash);
    GS_FIELD(GInt, m_iOpponentsSkill);
    GS_FIELD(GUInt64, m_durationPreset);
    GS_ARRAY(AchTrackStats, m_aTrackStats);
    GS_ARRAY(AchGateStats, m_GateSelectionStats);
    GS_ARRAY(GInt16, m_a_TA_TrackRecords);
    GS_FIELD(GInt, m_ui_TA_TrackRecords_Count);
    GS_ARRAY(GBool, m_aUnlockedLevels);
    GS_FIELD(GChar[kTeamNameChars], m_szCustomTeamName);
    GS_FIELD(GInt, m_iCareerEventToComplete);
    GS_FIELD(GInt, m_iOnlineRankLevel);
    GS_FIELD(GInt, m_iOnlineRaceExperience);
    GS_FIELD(GInt, m_iOnlineRaces);
    GS_FIELD(GInt, m_iPlayerCount);
    GS_FIELD(GInt, m_iLeadingPlayerCount);
  });
}

KIV::Metadata::Class* CareerStats::GetMetadata() {
  using R = CareerStats;
  return DescribeClass<R, 15>({"CareerStats"}, [](ClassProperties& p) {
    GS_FIELD(GInt, iLastUpdateEventIndex);
    GS_FIELD(GInt, uiTarvexAllCatsWonCount);
    GS_FIELD(GInt, uiTarvexChampWonCount);
    GS_FIELD(GInt, uiTarvex2ChampWonCount);
    GS_FIELD(GInt, uiTarvex3ChampWonCount);
    GS_FIELD(GInt, uiSeasonEndedCount);
    GS_FIELD(GInt, uiTeamObjectiveWonCount);
    GS_FIELD(GInt, uiTeamObjectiveLostCount);
    GS_FIELD(GInt, uiPersonalObjectiveWonCount);
    GS_FIELD(GInt, uiPersonalObjectiveLostCount);
    GS_FIELD(GInt, uiRaceFirstPosCount);
    GS_FIELD(GInt, uiRaceSecondPosCount);
    GS_FIELD(GInt, uiRaceThirdPosCount);
    GS_FIELD(GInt, uiFalls);
    GS_ARRAY(TrackStats, aoTracks);
  });
}

KIV::Metadata::Class* StatsContainer::GetMetadata() {
  using R = StatsContainer;
  return DescribeClass<R, 4>({"GameStats_StatsContainer", StatisticBase(), kStatsContainerId, nullptr},
                             [](ClassProperties& p) {
                               GS_FIELD(RaceStats, Race);
                               GS_FIELD(AchievementStats, m_oAchievementStats);
                               GS_FIELD(GlobalStats, m_GameStats);
                               GS_FIELD(CareerStats, m_oCareerStats);
                             });
}

#undef GS_FIELD
#undef GS_ARRAY

namespace {
// TracksRecordStats is named separately because it is not a member of StatsContainer, whose
// description covers the race, achievement, global and career parts.
[[maybe_unused]] const KIV::Metadata::Class* const g_GameStatsClasses[] = {
    StatsContainer::GetMetadata(), TracksRecordStats::GetMetadata()};
}  // namespace

}  // namespace GameStats

// ---- companions

void HVRRallyStats::RecomputeAll() {
  // Without a registered container nothing happens, and the refresh counter does not move either.
  GameStats::StatsContainer* container = GameStats::FindStatsContainer();
  if (container == nullptr) return;
  ++m_uiRefreshes;
  for (GameStats::CategoryStats& category : container->m_GameStats.CategoriesStats) {
    GameStats::GenericStats& general = category.General;
    // The totals start from 0 on every run, so repeated calls give the same result instead of
    // adding the rows again.
    general.RacedStages = general.WonStages = general.SecondPositionStages = general.ThirdPositionStages = 0;
    general.DifferentRacedStages = general.TotalPolePositions = 0;
    for (const GameStats::TrackStats& row : general.Tracks) {
      general.RacedStages += row.RacedTimes;
      general.WonStages += row.Won;
      general.SecondPositionStages += row.Second;
      general.ThirdPositionStages += row.Third;
      general.TotalPolePositions += row.PolePositions;
      // Counts tracks raced at least once, not races: rows with 4, 0 and 6 races add 2 here and 10
      // to RacedStages.
      if (row.RacedTimes > 0) ++general.DifferentRacedStages;
    }
    // A fraction despite its name: 3 wins in 10 races give 0.3, not 30. The casts avoid integer
    // division, which would give 0 there, and the test avoids dividing by zero for a category not
    // yet raced.
    general.StageVictoryPercentage =
        general.RacedStages > 0 ? static_cast<float>(general.WonStages) / static_cast<float>(general.RacedStages) : 0.0f;
  }
}

#pragma GCC diagnostic pop
