/*
 * Builds the profile's statistics records, derives their totals from track rows, converts the
 * online counters to and from a fixed-size bit form, and describes the members that are saved.
 * Constructors size the row arrays from the database's track list, so the records depend on that
 * data at construction. A change to a placing, pole or race count starts in a track row; the
 * matching recompute then overwrites the total above it. Saving and the network form are
 * independent: the metadata functions list what is saved, while Serialize and Deserialize each
 * spell out the same field order by hand.
 */
#include "career/stats/ZEPHStats.h"

#include <cstddef>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "net/BitStream.h"

// The records derive polymorphic bases; g++ gives the right member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace ZEPHStats {

const CObjectId& AnyCategoryId() { return GameDataIds::kAnyCategory; }
const CObjectId& MX1CategoryId() { return GameDataIds::kMX1; }
const CObjectId& MX2CategoryId() { return GameDataIds::kMX2; }

// ---- track rows

void FillTrackRows(TrackRows& rows) {
  // Career, category and achievement rows all come from this one collection call, which is what
  // makes equal indices mean the same track in each of them.
  KIV::CGrowableArray<CObjectId> tracks;
  GameData::CollectAllChampionshipTracks(tracks);
  // Without the right row count the loop below would index rows that do not exist, so a failed
  // resize ends here with no track assigned.
  if (!rows.Resize(tracks.Count())) return;
  // Only the identifier is written. The loop clears no counters, so calling this on rows already
  // in use is not a reset.
  for (int i = 0; i < tracks.Count(); ++i) rows[i].m_oTrackId = tracks[i];
}

// A linear search that hands out the address of the stored row, so writing through the result
// changes the statistics themselves. A track outside the list gives null, which callers have to
// check before counting anything.
TrackStats* FindTrackRow(TrackRows& rows, const CObjectId& trackId) {
  for (TrackStats& row : rows) {
    if (row.m_oTrackId == trackId) return &row;
  }
  return nullptr;
}

TrackStats* GetTrackRowAt(TrackRows& rows, int index) {
  // With 3 rows, indices 0 to 2 give a row, while -1 and 3 give null.
  return index >= 0 && index < rows.Count() ? &rows[index] : nullptr;
}

namespace {

// Sums of one row field, written into the totals.
template <class Field>
KIV::GInt SumRows(const TrackRows& rows, Field field) {
  // The field is a pointer to member, so one loop serves every counter of a row. Rows holding 2, 0
  // and 3 give 5, and an empty array gives 0.
  KIV::GInt sum = 0;
  for (const TrackStats& row : rows) sum += row.*field;
  return sum;
}

}  // namespace

// ---- categories and career

CategoryStats::CategoryStats(const CObjectId& categoryId) : m_oCategoryId(categoryId) { FillTrackRows(m_aoTrackStats); }

// The sum replaces the old total instead of being added to it, so calling this twice gives the
// same result as calling it once.
void CategoryStats::RecomputeRacedTimes() { m_uiRacedTimes = SumRows(m_aoTrackStats, &TrackStats::m_uiRacedTimes); }
void CategoryStats::RecomputePolePositions() {
  m_uiPolePositions = SumRows(m_aoTrackStats, &TrackStats::m_uiPolePositions);
}
// The placing has to be entered in the track's row before this call. If one row's wins go from 1
// to 2 and another row holds 3, the total becomes 5; a win added straight to the total would be
// lost here.
void CategoryStats::RecomputeRacePlacings() {
  m_uiRaceWon = SumRows(m_aoTrackStats, &TrackStats::m_uiRaceWon);
  m_uiRaceSecond = SumRows(m_aoTrackStats, &TrackStats::m_uiRaceSecond);
  m_uiRaceThird = SumRows(m_aoTrackStats, &TrackStats::m_uiRaceThird);
}
// Grand prix placings have their own row counters, so recomputing the race placings leaves these
// three totals as they were, and the reverse.
void CategoryStats::RecomputeGPPlacings() {
  m_uiGPWon = SumRows(m_aoTrackStats, &TrackStats::m_uiGPWon);
  m_uiGPSecond = SumRows(m_aoTrackStats, &TrackStats::m_uiGPSecond);
  m_uiGPThird = SumRows(m_aoTrackStats, &TrackStats::m_uiGPThird);
}

// The career owns a separate set of rows. It shares the track order with the categories but none
// of their counters.
CareerStats::CareerStats() { FillTrackRows(m_aoTrackStats); }

// Reads the career's own rows only. A race counted in both a category and the career needs the row
// change and the recompute on both sides.
void CareerStats::RecomputeRacedTimes() { m_uiRacedTimes = SumRows(m_aoTrackStats, &TrackStats::m_uiRacedTimes); }
void CareerStats::RecomputePolePositions() {
  m_uiPolePositions = SumRows(m_aoTrackStats, &TrackStats::m_uiPolePositions);
}
void CareerStats::RecomputeRacePlacings() {
  m_uiRaceWon = SumRows(m_aoTrackStats, &TrackStats::m_uiRaceWon);
  m_uiRaceSecond = SumRows(m_aoTrackStats, &TrackStats::m_uiRaceSecond);
  m_uiRaceThird = SumRows(m_aoTrackStats, &TrackStats::m_uiRaceThird);
}
void CareerStats::RecomputeGPPlacings() {
  m_uiGPWon = SumRows(m_aoTrackStats, &TrackStats::m_uiGPWon);
  m_uiGPSecond = SumRows(m_aoTrackStats, &TrackStats::m_uiGPSecond);
  m_uiGPThird = SumRows(m_aoTrackStats, &TrackStats::m_uiGPThird);
}

// The order of the appends sets the indices that GetCategoryAt takes: 0 for Any, 1 for MX1, 2 for
// MX2. Each record builds its own full set of track rows before it is copied in.
AllGameModesStats::AllGameModesStats() {
  AddCategory(CategoryStats(AnyCategoryId()));
  AddCategory(CategoryStats(MX1CategoryId()));
  AddCategory(CategoryStats(MX2CategoryId()));
}

// An unknown category gives null; there is no fallback to the Any record. The result points into
// the array, so changes made through it are kept.
CategoryStats* AllGameModesStats::FindCategory(const CObjectId& categoryId) {
  for (CategoryStats& category : m_aoCategoryStats) {
    if (category.m_oCategoryId == categoryId) return &category;
  }
  return nullptr;
}

CategoryStats* AllGameModesStats::GetCategoryAt(int index) {
  return index >= 0 && index < m_aoCategoryStats.Count() ? &m_aoCategoryStats[index] : nullptr;
}

// ---- race

void RaceStats::Reset() {
  // The member initialisers run once per object, while this runs again for later races. A new
  // per-race member therefore needs a line here as well, or it carries the last race's value into
  // the next one.
  m_uiPilot = 0;
  m_uiTrack = 0;
  m_uiVehicle = 0;
  m_bPlayerFinished = false;
  m_bIsAloneOnline = false;
  m_bHasCrossedFinishLine = false;
  m_bHasCrossedBeforeBeingAlone = false;
  m_bHumanHasBestLap = false;
  // Both start positions return to -1, not 0, matching their initial values, while m_iPosition and
  // m_iMaxPosition below return to 0.
  m_iHumanStartPosition = -1;
  m_iHumanStartPositionReverse = -1;
  m_iCheckpoints = 0;
  m_iPosition = 0;
  m_iMaxPosition = 0;
  m_fLapTime = 0.0f;
  m_fRacedTime = 0.0f;
  m_fDistanceRun = 0.0f;
  m_fLongestSkid = 0.0f;
  m_fLongestJump = 0.0f;
  m_fHighestJump = 0.0f;
  m_fWheelieTime = 0.0f;
  m_fStoppieTime = 0.0f;
  m_fJumpTime = 0.0f;
  m_fRanDistance = 0.0f;
  m_bVehicleDamaged = false;
  m_uiScrubs = 0;
  m_uiHoleshots = 0;
  m_uiLaps = 0;
  m_iFalls = 0;
  m_fMaxVelocity = 0.0f;
  m_uiCategory = 0;
  // This is the per-race figure. The similarly named m_fOverallTotalRacedKMs is left out on
  // purpose, as clearing it would lose the total built up over earlier races.
  m_fTotalRacedKMs = 0.0f;
}

// ---- achievements

AchievementStats::AchievementStats() {
  KIV::CGrowableArray<CObjectId> tracks;
  GameData::CollectAllChampionshipTracks(tracks);
  // A failed resize skips only the track rows; the unlockable rows below are still built.
  if (m_aoRaceWonTracks.Resize(tracks.Count())) {
    for (int i = 0; i < tracks.Count(); ++i) m_aoRaceWonTracks[i].m_oTrackId = tracks[i];
  }
  const int types = DB::GetUnlockableTypeCount();
  // The count comes from the database and may be 0, in which case the array stays empty and
  // FindUnlockableItem returns null for every identifier.
  if (types > 0 && m_aoUnlockableItems.Resize(types)) {
    for (int i = 0; i < types; ++i) {
      const DB::UnlockableType* type = DB::GetUnlockableTypeAt(static_cast<KIV::uint32>(i));
      // A missing type keeps its row with a default identifier instead of closing the gap, so row
      // i still stands for type i. If type 1 of 3 is missing, type 2 is still in row 2.
      if (type != nullptr) m_aoUnlockableItems[i].m_oUnlockableTypeId = type->m_Key;
    }
  }
}

// The loop does not stop at a match, so the last matching row wins, whereas FindTrackRow returns
// the first. The two rules differ only when an identifier occurs more than once.
AchievementRaceWonStats* AchievementStats::FindRaceWonTrack(const CObjectId& trackId) {
  AchievementRaceWonStats* found = nullptr;
  for (AchievementRaceWonStats& row : m_aoRaceWonTracks) {
    if (row.m_oTrackId == trackId) found = &row;
  }
  return found;
}

// Searches to the end as FindRaceWonTrack does, so a later duplicate hides an earlier one.
AchievementUnlockableItemStats* AchievementStats::FindUnlockableItem(const CObjectId& typeId) {
  AchievementUnlockableItemStats* found = nullptr;
  for (AchievementUnlockableItemStats& row : m_aoUnlockableItems) {
    if (row.m_oUnlockableTypeId == typeId) found = &row;
  }
  return found;
}

// ---- online counters

void OnlineStats::Serialize(NET::BitStream& stream) const {
  // The widths written before the track rows must add up to the 480 bits in kSerializedBits: 64
  // for these two words, 112 for seven 16-bit counters, 112 for the next four values, 80 for five
  // more 16-bit counters, 16 for two bytes and 96 for the last three words. Changing a field or
  // its width means changing that constant and Deserialize too.
  stream.WriteUInt32(m_uiHeader0);
  stream.WriteUInt32(m_uiHeader1);
  for (KIV::GInt16 value : {EndedRaces, RaceVictories, PolePositions, BestLaps, EndedChamp, ChampVictories, CompletedLaps}) {
    // The cast keeps the bit pattern, so a counter of -1 travels as 65535 and the cast back on
    // reading restores -1.
    stream.WriteUInt16(static_cast<KIV::uint16>(value));
  }
  stream.WriteUInt32(static_cast<KIV::uint32>(CoveredMeters));
  // Falls is a 16-bit value between 32-bit ones. Moving it into the 16-bit group above would shift
  // the fields after it for a reader that expects this order.
  stream.WriteUInt16(static_cast<KIV::uint16>(Falls));
  stream.WriteUInt32(static_cast<KIV::uint32>(SecondsPlayed));
  stream.WriteUInt32(static_cast<KIV::uint32>(DefeatedPlayers));
  for (KIV::GInt16 value : {SSRaces, SSRaceWins, SSCompletedChamps, SSClimbedDivisions, SSRetroDivisions}) {
    stream.WriteUInt16(static_cast<KIV::uint16>(value));
  }
  stream.WriteUInt8(SS_evo_Division);
  stream.WriteUInt8(SS_evo_Races);
  stream.WriteUInt32(static_cast<KIV::uint32>(SS_evo_Points));
  stream.WriteUInt32(static_cast<KIV::uint32>(SS_evo_safevar1));
  stream.WriteUInt32(static_cast<KIV::uint32>(SS_evo_safevar2));
  for (const OnlineStatsTrack& row : m_aTracks) {
    // 18 rows of six 64-bit values add 6912 bits, which brings the whole form to 7392 bits.
    for (KIV::uint64 value : row.m_Values) stream.WriteUInt64(value);
  }
}

void OnlineStats::Deserialize(const NET::BitStream& stream) {
  // Peers send this: a short form is refused before anything is read.
  if (stream.HasFailed() || stream.GetRemainingBits() < kSerializedBits) {
    // The function returns nothing, so the failed mark on the stream is how a caller learns that
    // the data was refused.
    stream.MarkFailed();
    return;
  }
  // Reading goes into a temporary, so a failure halfway through cannot leave this record with a
  // mix of old and new counters.
  OnlineStats read;
  read.m_uiHeader0 = stream.ReadUInt32();
  read.m_uiHeader1 = stream.ReadUInt32();
  // The list holds addresses so that the loop can assign to the members. Their order has to match
  // the list in Serialize, because the stream carries no field names to tell two 16-bit values
  // apart.
  for (KIV::GInt16* value : {&read.EndedRaces, &read.RaceVictories, &read.PolePositions, &read.BestLaps,
                             &read.EndedChamp, &read.ChampVictories, &read.CompletedLaps}) {
    *value = static_cast<KIV::GInt16>(stream.ReadUInt16());
  }
  read.CoveredMeters = static_cast<KIV::GInt>(stream.ReadUInt32());
  read.Falls = static_cast<KIV::GInt16>(stream.ReadUInt16());
  read.SecondsPlayed = static_cast<KIV::GInt>(stream.ReadUInt32());
  read.DefeatedPlayers = static_cast<KIV::GInt>(stream.ReadUInt32());
  for (KIV::GInt16* value : {&read.SSRaces, &read.SSRaceWins, &read.SSCompletedChamps, &read.SSClimbedDivisions,
                             &read.SSRetroDivisions}) {
    *value = static_cast<KIV::GInt16>(stream.ReadUInt16());
  }
  read.SS_evo_Division = stream.ReadUInt8();
  read.SS_evo_Races = stream.ReadUInt8();
  read.SS_evo_Points = static_cast<KIV::GInt>(stream.ReadUInt32());
  read.SS_evo_safevar1 = static_cast<KIV::GInt>(stream.ReadUInt32());
  read.SS_evo_safevar2 = static_cast<KIV::GInt>(stream.ReadUInt32());
  // The row count is fixed by the array on both sides and is not sent, so changing kTrackRows
  // changes the format.
  for (OnlineStatsTrack& row : read.m_aTracks) {
    for (KIV::uint64& value : row.m_Values) value = stream.ReadUInt64();
  }
  // A read can still fail after the size check. The current counters then stay, since the copy
  // below is the only write to this record.
  if (stream.HasFailed()) return;
  *this = read;
}

namespace {

// A 16-bit half of a packed word (shift 0 or 16) plus one, unless it passed 14999.
void IncrementHalf(KIV::GInt& word, int shift) {
  // Working on an unsigned copy keeps the shifts and masks free of sign extension.
  KIV::uint32 bits = static_cast<KIV::uint32>(word);
  const KIV::uint32 half = (bits >> shift) & 0xFFFFu;
  // 14999 still goes up to 15000, and 15000 stays. A half already above the limit is left alone,
  // not pulled back to it.
  if (half > static_cast<KIV::uint32>(OnlineStats::kPackedCounterLimit - 1)) return;
  // Clears one half and puts the new count in its place, leaving the other half intact. With word
  // 0x00020005 and shift 16, the half is 2 and the result is 0x00030005. The limit keeps half + 1
  // far below 65536, so nothing carries into the neighbouring half.
  bits = (bits & ~(0xFFFFu << shift)) | ((half + 1) << shift);
  word = static_cast<KIV::GInt>(bits);
}

}  // namespace

// Counts in the upper 16 bits only; whatever the lower half of this word holds is preserved.
void OnlineStats::IncrementSafevar1High() { IncrementHalf(SS_evo_safevar1, 16); }
// Shares its word with IncrementSafevar2High. Each half has its own limit, so one can stand at
// 15000 while the other still counts.
void OnlineStats::IncrementSafevar2Low() { IncrementHalf(SS_evo_safevar2, 0); }
void OnlineStats::IncrementSafevar2High() { IncrementHalf(SS_evo_safevar2, 16); }

StatsContainer* FindStatsContainer() {
  // The cast is unchecked and relies on the record registered under this identifier being a
  // StatsContainer. A null lookup result stays null through the cast.
  return static_cast<StatsContainer*>(dblib::GetStatisticsRegistry().Find(kStatsContainerId));
}

// ---- metadata: every reflected member is saved with the profile

namespace {

// Returns the same property it was given, so the macros below can wrap the Add call directly and
// further settings could be chained.
KIV::Metadata::Property& Saved(KIV::Metadata::Property& property) {
  property.SetFlag(KIV::Metadata::kPropertySaved, true);
  return property;
}

}  // namespace

// Expects a property list named p and an alias R for the record in the surrounding scope. The
// property takes its name from the member's spelling, so renaming a member also renames its
// published property.
#define ZS_FIELD(Type, Member) Saved(p.Add<Type>(#Member, offsetof(R, Member), sizeof(R::Member)))
#define ZS_NAMED(Type, Name, Member) Saved(p.Add<Type>(Name, offsetof(R, Member), sizeof(R::Member)))
// Type names the element type here, while the offset and size are those of the array object
// itself, not of its elements.
#define ZS_ARRAY(Type, Member) Saved(p.AddArray<Type>(#Member, offsetof(R, Member), sizeof(R::Member)))

// Each function below lists one record's saved members. A member that is missing from its list
// keeps working in memory but is not saved with the profile.
KIV::Metadata::Class* TrackStats::GetMetadata() {
  using R = TrackStats;
  return DescribeClass<R, 9>({"ZEPHStats::TrackStats", dblib::Statistic::GetMetadata(), kTrackStatsId, nullptr},
                             [](ClassProperties& p) {
                               ZS_FIELD(CObjectId, m_oTrackId);
                               ZS_FIELD(GInt, m_uiRacedTimes);
                               ZS_FIELD(GInt, m_uiRaceWon);
                               ZS_FIELD(GInt, m_uiRaceSecond);
                               ZS_FIELD(GInt, m_uiRaceThird);
                               ZS_FIELD(GInt, m_uiGPWon);
                               ZS_FIELD(GInt, m_uiGPSecond);
                               ZS_FIELD(GInt, m_uiGPThird);
                               ZS_FIELD(GInt, m_uiPolePositions);
                             });
}

KIV::Metadata::Class* CategoryStats::GetMetadata() {
  using R = CategoryStats;
  return DescribeClass<R, 18>(
      {"ZEPHStats::CategoryStats", dblib::Statistic::GetMetadata(), kCategoryStatsId, nullptr}, [](ClassProperties& p) {
        ZS_FIELD(CObjectId, m_oCategoryId);
        ZS_FIELD(GInt, m_uiRaceWon);
        ZS_FIELD(GInt, m_uiRaceSecond);
        ZS_FIELD(GInt, m_uiRaceThird);
        ZS_FIELD(GInt, m_uiGPWon);
        ZS_FIELD(GInt, m_uiGPSecond);
        ZS_FIELD(GInt, m_uiGPThird);
        // Track rows hold no falls, times, distances or records, so no recompute can rebuild these
        // values; the saved figure is the only source. The placings, poles and race count are
        // saved too, but can be summed again from the rows.
        ZS_FIELD(GInt, m_uiFalls);
        ZS_FIELD(GInt, m_uiPolePositions);
        ZS_FIELD(GInt, m_uiRacedTimes);
        // Easily confused with m_uiRacedTimes above: that one is a whole count summed from the
        // rows, this one a real-valued time with no row behind it.
        ZS_FIELD(GReal, m_fRacedTime);
        ZS_FIELD(GInt, m_uiDistanceRun);
        ZS_FIELD(GReal, m_fWheelieTime);
        ZS_FIELD(GReal, m_fStoppieTime);
        ZS_FIELD(GReal, m_fLongestSkid);
        ZS_FIELD(GReal, m_fLongestJump);
        ZS_FIELD(GReal, m_fHighestJump);
        ZS_ARRAY(TrackStats, m_aoTrackStats);
      });
}

KIV::Metadata::Class* CareerStats::GetMetadata() {
  using R = CareerStats;
  return DescribeClass<R, 20>(
      {"ZEPHStats::CareerStats", dblib::Statistic::GetMetadata(), kCareerStatsId, nullptr}, [](ClassProperties& p) {
        ZS_FIELD(GInt, m_uiRaceWon);
        ZS_FIELD(GInt, m_uiRaceSecond);
        ZS_FIELD(GInt, m_uiRaceThird);
        ZS_FIELD(GInt, m_uiGPWon);
        ZS_FIELD(GInt, m_uiGPSecond);
        ZS_FIELD(GInt, m_uiGPThird);
        // From the objectives to the team changes, none of these counters has a counterpart in the
        // track rows. They are kept by direct counting, and the recompute functions leave them
        // alone.
        ZS_FIELD(GInt, m_uiRaceObjectiveWon);
        ZS_FIELD(GInt, m_uiRaceObjectiveLost);
        ZS_FIELD(GInt, m_uiSpecialOpponentWon);
        ZS_FIELD(GInt, m_uiSpecialOpponentLost);
        ZS_FIELD(GInt, m_uiSeasonsEnded);
        ZS_FIELD(GInt, m_uiFalls);
        ZS_FIELD(GInt, m_uiHoleshots);
        ZS_FIELD(GInt, m_uiMX1WonChampionships);
        ZS_FIELD(GInt, m_uiMX2WonChampionships);
        ZS_FIELD(GInt, m_uiTeamDismisses);
        ZS_FIELD(GInt, m_uiTeamChanges);
        ZS_FIELD(GInt, m_uiPolePositions);
        ZS_FIELD(GInt, m_uiRacedTimes);
        ZS_ARRAY(TrackStats, m_aoTrackStats);
      });
}

// The class identifier hashes the spelling with the s, so it cannot be obtained by hashing the
// published name.
KIV::Metadata::Class* AllGameModesStats::GetMetadata() {
  using R = AllGameModesStats;
  // Registered without the s after Mode, as saved profiles know it.
  return DescribeClass<R, 1>({"ZEPHStats::AllGameModeStats", dblib::Statistic::GetMetadata(), kAllGameModesStatsId, nullptr},
                             [](ClassProperties& p) { ZS_ARRAY(CategoryStats, m_aoCategoryStats); });
}

KIV::Metadata::Class* SinglePlayerStats::GetMetadata() {
  using R = SinglePlayerStats;
  return DescribeClass<R, 2>(
      {"ZEPHStats::SinglePlayerStats", dblib::Statistic::GetMetadata(), kSinglePlayerStatsId, nullptr},
      [](ClassProperties& p) {
        ZS_FIELD(CareerStats, m_oCareerStats);
        ZS_FIELD(AllGameModesStats, m_oAllGameModesStats);
      });
}

// Describes the per-race values as well as the overall ones, so the last race's figures are saved
// until the next Reset clears them.
KIV::Metadata::Class* RaceStats::GetMetadata() {
  using R = RaceStats;
  return DescribeClass<R, 40>({"ZEPHStats::RaceStats", dblib::Statistic::GetMetadata(), kRaceStatsId, nullptr},
                              [](ClassProperties& p) {
                                ZS_FIELD(GUInt64, m_uiPilot);
                                ZS_FIELD(GUInt64, m_uiTrack);
                                ZS_FIELD(GUInt64, m_uiVehicle);
                                ZS_FIELD(GBool, m_bPlayerFinished);
                                ZS_FIELD(CObjectId, m_oGameMode);
                                ZS_FIELD(GBool, m_bIsAloneOnline);
                                ZS_FIELD(GBool, m_bHasCrossedFinishLine);
                                ZS_FIELD(GBool, m_bHasCrossedBeforeBeingAlone);
                                ZS_FIELD(GBool, m_bHumanHasBestLap);
                                ZS_FIELD(GBool, m_bIsOnline);
                                ZS_FIELD(GInt, m_iHumanStartPosition);
                                ZS_FIELD(GInt, m_iHumanStartPositionReverse);
                                ZS_FIELD(GInt, m_iCheckpoints);
                                ZS_FIELD(GInt, m_iPosition);
                                ZS_FIELD(GInt, m_iMaxPosition);
                                ZS_FIELD(GReal, m_fLapTime);
                                ZS_FIELD(GReal, m_fRacedTime);
                                ZS_FIELD(GReal, m_fDistanceRun);
                                ZS_FIELD(GReal, m_fLongestSkid);
                                ZS_FIELD(GReal, m_fLongestJump);
                                ZS_FIELD(GReal, m_fHighestJump);
                                ZS_FIELD(GReal, m_fWheelieTime);
                                ZS_FIELD(GReal, m_fStoppieTime);
                                ZS_FIELD(GReal, m_fJumpTime);
                                ZS_FIELD(GReal, m_fRanDistance);
                                ZS_FIELD(GBool, m_bVehicleDamaged);
                                ZS_FIELD(GInt, m_uiScrubs);
                                ZS_FIELD(GInt, m_uiHoleshots);
                                ZS_FIELD(GInt, m_uiLaps);
                                ZS_FIELD(GInt, m_iFalls);
                                ZS_FIELD(GReal, m_fMaxVelocity);
                                ZS_FIELD(GUInt64, m_uiCategory);
                                ZS_FIELD(GReal, m_fTotalRacedKMs);
                                // The overall totals are listed in a different order from their
                                // declaration. That does no harm, because each property carries
                                // its own offset.
                                ZS_FIELD(GReal, m_fOverallJumpTime);
                                ZS_FIELD(GReal, m_fOverallTotalRacedKMs);
                                ZS_FIELD(GReal, m_fOverallRaceTime);
                                ZS_FIELD(GInt, m_uiOverallHoleshots);
                              });
}

KIV::Metadata::Class* AchievementRaceWonStats::GetMetadata() {
  using R = AchievementRaceWonStats;
  return DescribeClass<R, 2>(
      {"ZEPHStats::AchievementRaceWonStats", dblib::Statistic::GetMetadata(), kAchievementRaceWonStatsId, nullptr},
      [](ClassProperties& p) {
        // The identifier is saved beside the flag, so a stored row can be matched by track through
        // FindRaceWonTrack and does not depend on its position.
        ZS_FIELD(CObjectId, m_oTrackId);
        ZS_FIELD(GBool, m_bRaceWonAchieved);
      });
}

KIV::Metadata::Class* AchievementUnlockableItemStats::GetMetadata() {
  using R = AchievementUnlockableItemStats;
  return DescribeClass<R, 2>({"ZEPHStats::AchievementUnlockableItemStats", dblib::Statistic::GetMetadata(),
                              kAchievementUnlockableItemStatsId, nullptr},
                             [](ClassProperties& p) {
                               ZS_FIELD(CObjectId, m_oUnlockableTypeId);
                               ZS_FIELD(GBool, m_bUnlockAchieved);
                             });
}

KIV::Metadata::Class* AchievementStats::GetMetadata() {
  using R = AchievementStats;
  return DescribeClass<R, 4>(
      {"ZEPHStats::AchievementStats", dblib::Statistic::GetMetadata(), kAchievementStatsId, nullptr},
      [](ClassProperties& p) {
        ZS_FIELD(GBool, m_bRacedKilometersAchieved);
        ZS_FIELD(GBool, m_bTimeInAirAchieved);
        ZS_ARRAY(AchievementRaceWonStats, m_aoRaceWonTracks);
        ZS_ARRAY(AchievementUnlockableItemStats, m_aoUnlockableItems);
      });
}

// Covers saving only. A counter added to this list is not sent over the network until Serialize,
// Deserialize and kSerializedBits include it as well.
KIV::Metadata::Class* OnlineStats::GetMetadata() {
  using R = OnlineStats;
  // Published under the older family's name; lookups go by the class identifier.
  return DescribeClass<R, 21>({"GameStats::OnlineStats", dblib::Statistic::GetMetadata(), kOnlineStatsId, nullptr},
                              [](ClassProperties& p) {
                                ZS_FIELD(GInt16, EndedRaces);
                                ZS_FIELD(GInt16, RaceVictories);
                                ZS_FIELD(GInt16, PolePositions);
                                ZS_FIELD(GInt16, BestLaps);
                                ZS_FIELD(GInt16, EndedChamp);
                                ZS_FIELD(GInt16, ChampVictories);
                                ZS_FIELD(GInt16, CompletedLaps);
                                ZS_FIELD(GInt, CoveredMeters);
                                ZS_FIELD(GInt16, Falls);
                                ZS_FIELD(GInt, SecondsPlayed);
                                ZS_FIELD(GInt, DefeatedPlayers);
                                ZS_FIELD(GInt16, SSRaces);
                                ZS_FIELD(GInt16, SSRaceWins);
                                ZS_FIELD(GInt16, SSCompletedChamps);
                                ZS_FIELD(GInt16, SSClimbedDivisions);
                                ZS_FIELD(GInt16, SSRetroDivisions);
                                ZS_FIELD(GUInt8, SS_evo_Division);
                                ZS_FIELD(GUInt8, SS_evo_Races);
                                ZS_FIELD(GInt, SS_evo_Points);
                                ZS_FIELD(GInt, SS_evo_safevar1);
                                ZS_FIELD(GInt, SS_evo_safevar2);
                              });
}

// The four records are held by value, so their offsets lie within the container and a single
// lookup reaches them all. The remaining members describe the running game mode and are left out
// of the list.
KIV::Metadata::Class* StatsContainer::GetMetadata() {
  using R = StatsContainer;
  return DescribeClass<R, 4>(
      {"ZEPHStats::StatsContainer", dblib::Statistic::GetMetadata(), kStatsContainerId, nullptr}, [](ClassProperties& p) {
        ZS_FIELD(RaceStats, m_oRaceStats);
        ZS_FIELD(SinglePlayerStats, m_oSinglePlayerStats);
        ZS_FIELD(AchievementStats, m_oAchievementStats);
        ZS_FIELD(OnlineStats, m_oOnlineStats);
      });
}

#undef ZS_FIELD
#undef ZS_NAMED
#undef ZS_ARRAY

namespace {
// Built before the game runs, so that queries and the save system know them from the first frame.
[[maybe_unused]] const KIV::Metadata::Class* const g_StatsContainerClass = StatsContainer::GetMetadata();
}  // namespace

}  // namespace ZEPHStats

#pragma GCC diagnostic pop
