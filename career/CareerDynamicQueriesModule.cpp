/*
 * Answers questions about a career season: its events, the riders and points at a place, the place
 * of a rider, the title race and the player's past teams and opponents. Most queries let
 * ReadStandings, ReadWeekend or ReadSession fill a local EventResult and then pick one entry from
 * it. Results name participants, not riders, so the participants module translates between the
 * two. An event index of -1 stands for the current event, and places count from 0. Nothing is kept
 * between calls, and a missing season module gives a neutral answer such as zero, false or the
 * null id.
 */
#include "career/CareerDynamicQueriesModule.h"

#include "career/CareerPlayerData.h"
#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID CareerDynamicQueriesModule::s_ClassID("CareerDynamicQueriesModule",
                                                    &ICareerDynamicQueriesModule::s_ClassID);

namespace {

// The value that stands for no place: the position queries return it when the results cannot be
// read, and the rider queries leave it in their out parameter when they return false.
KIV::uint32 QueryMaxPosition() { return static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount()); }

// The points of a race win and of a second place; a weekend races twice.
KIV::uint32 RaceWinPoints() { return DB::GetPointsForPosition(0); }
KIV::uint32 RaceSecondPoints() { return DB::GetPointsForPosition(1); }

// Tests against the entries in use, not the size the result was set up with, so a place beyond the
// last filled entry is refused like a negative one.
bool IsUsedEntry(const GameData::EventResult& result, int index) { return index >= 0 && index < result.GetUsedCount(); }

}  // namespace

// Looked up again on each call and may be null; the callers or the Read helpers test it before
// use.
ICareerSeasonInfoModule* CareerDynamicQueriesModule::Season() { return FindModuleOf<ICareerSeasonInfoModule>(handler); }

IParticipantsModule* CareerDynamicQueriesModule::Participants() { return FindModuleOf<IParticipantsModule>(handler); }

bool CareerDynamicQueriesModule::ReadStandings(ICareerSeasonInfoModule* season, const CObjectId& categoryId,
                                               KIV::int32 eventIndex, GameData::EventResult& out) {
  // The table is set up before the season is tested, so the caller holds an initialised result
  // even when false comes back. True says only that the season was asked, not that the table has
  // entries. The setup also fixes which getter fits: GetChampItem is used on standings,
  // GetWeekendItem on weekends and GetQuickRaceItemResults on sessions.
  out.InitForChampionship(kResultParticipants);
  if (season == nullptr) return false;
  season->GetChampionshipResult(categoryId, out, eventIndex);
  return true;
}

bool CareerDynamicQueriesModule::ReadWeekend(ICareerSeasonInfoModule* season, const CObjectId& categoryId,
                                             KIV::int32 eventIndex, GameData::EventResult& out) {
  out.InitForWeekend(kResultParticipants);
  if (season == nullptr) return false;
  season->GetWeekendResult(categoryId, out, eventIndex);
  return true;
}

bool CareerDynamicQueriesModule::ReadSession(ICareerSeasonInfoModule* season, const CObjectId& categoryId,
                                             const ClassID& sessionId, GameData::EventResult& out) {
  // Sized by the most members a race can have, not by kResultParticipants as the two tables above.
  // There is no event index either: category and session alone select the result.
  out.InitQuickRaceResults(DB::GetRaceMaxMembersCount());
  if (season == nullptr) return false;
  season->GetSessionResult(categoryId, sessionId, out);
  return true;
}

const GameData::CareerSeasonEventInfo* CareerDynamicQueriesModule::EventInfoOf(ICareerSeasonInfoModule* season,
                                                                               KIV::int32 eventIndex) {
  // Only -1 has a meaning among the negative indices. Anything lower is refused here, since the
  // cast below would turn it into a huge table index.
  if (season == nullptr || eventIndex < -1) return nullptr;
  CObjectId weekend;
  if (eventIndex == -1) {
    // The season may have no current event yet, and then there is no weekend to ask for.
    if (season->GetCurrentEventIndex() < 0) return nullptr;
    weekend = season->GetCurrentEventWeekendId();
  } else {
    weekend = DB::GetCareerSeasonItemId(season->GetSeasonId(), static_cast<KIV::uint32>(eventIndex));
  }
  // The season table gave no weekend for this index, so there is no id to search the event entries
  // with.
  if (weekend.IsEmpty()) return nullptr;
  return season->FindEventInfo(weekend);
}

int CareerDynamicQueriesModule::IndexOfRider(IParticipantsModule* participants, const GameData::EventResult& result,
                                             const CObjectId& riderId) {
  // The null rider would match every participant the participants module cannot name.
  if (participants == nullptr || riderId.IsEmpty()) return -1;
  for (int i = 0; i < result.GetUsedCount(); ++i) {
    const GameData::ItemResults* item = result.GetItem(i);
    // The index returned is the rider's place in the result, counted from 0, and the first match
    // wins. Empty entries are passed over but still count as places.
    if (item != nullptr && participants->GetRiderId(item->GetParticipant()) == riderId) return i;
  }
  return -1;
}

// ---- the season's events

bool CareerDynamicQueriesModule::IsDebutSeason() {
  ICareerSeasonInfoModule* season = Season();
  return season != nullptr && DB::IsFirstCareerSeason(season->GetSeasonId());
}

// True once the current event has ended and no other follows. With 10 events and current index 9
// the count is 1 until the event's entry is marked as ended, then 0. The count is also 0 without a
// season module or a current event, so those cases answer true too.
bool CareerDynamicQueriesModule::IsLastSeasonEvent() { return GetRemainingEventCount(-1) == 0; }

KIV::int32 CareerDynamicQueriesModule::GetLastEndedEventIndex() {
  ICareerSeasonInfoModule* season = Season();
  if (season == nullptr) return -1;
  const KIV::int32 current = season->GetCurrentEventIndex();
  const GameData::CareerSeasonEventInfo* info = season->FindEventInfo(season->GetCurrentEventWeekendId());
  // An event still running does not count, so the one before it is named: current index 4 gives 3,
  // and index 0 gives -1 for none. The earlier event's own entry is not looked at here;
  // FindEndedEventIndex is the one that checks each entry.
  return info == nullptr || info->m_bIsEventEnded ? current : current - 1;
}

KIV::int32 CareerDynamicQueriesModule::GetLastEndedEventIndexWithResults() {
  ICareerSeasonInfoModule* season = Season();
  return season != nullptr ? FindEndedEventIndex(season->GetCurrentEventIndex()) : -1;
}

KIV::int32 CareerDynamicQueriesModule::FindEndedEventIndex(KIV::int32 eventIndex) {
  ICareerSeasonInfoModule* season = Season();
  if (season == nullptr) return -1;
  // A negative index is handed back as it is, so the -1 of a season without a current event passes
  // through. Unlike in the other event queries, -1 is not replaced by the current event here.
  if (eventIndex < 0) return eventIndex;
  const CObjectId seasonId = season->GetSeasonId();
  // Walks back from the given event, which counts itself, to the nearest one marked as ended. If
  // events 5 and 4 have not ended and 3 has, a start at 5 gives 3. Indices without a weekend or an
  // event entry are stepped over.
  for (KIV::int32 i = eventIndex; i >= 0; --i) {
    const CObjectId weekend = DB::GetCareerSeasonItemId(seasonId, static_cast<KIV::uint32>(i));
    if (weekend.IsEmpty()) continue;
    const GameData::CareerSeasonEventInfo* info = season->FindEventInfo(weekend);
    if (info != nullptr && info->m_bIsEventEnded) return i;
  }
  return -1;
}

KIV::uint32 CareerDynamicQueriesModule::GetRemainingEventCount(KIV::int32 eventIndex) {
  ICareerSeasonInfoModule* season = Season();
  if (season == nullptr) return 0;
  // Only -1 is replaced by the current event; any other negative index falls to the test below and
  // gives 0.
  const KIV::int32 from = eventIndex == -1 ? season->GetCurrentEventIndex() : eventIndex;
  if (from < 0) return 0;
  const CObjectId seasonId = season->GetSeasonId();
  const KIV::int32 count = DB::GetCareerSeasonEventCount(seasonId);
  // Keeps the subtraction below from going negative before it is cast to unsigned.
  if (from >= count) return 0;
  // Every later event remains; the event itself only while its entry is missing or not ended.
  KIV::uint32 remaining = static_cast<KIV::uint32>(count - 1 - from);
  const GameData::CareerSeasonEventInfo* info =
      season->FindEventInfo(DB::GetCareerSeasonItemId(seasonId, static_cast<KIV::uint32>(from)));
  // With 10 events and index 7, events 8 and 9 remain, which makes 2; event 7 itself raises that
  // to 3 until it is marked as ended.
  if (info == nullptr || !info->m_bIsEventEnded) ++remaining;
  return remaining;
}

const ClassID& CareerDynamicQueriesModule::GetRaceContainerId(int raceIndex) {
  if (raceIndex == 0) return GameData::ContainerClass::Race1Container;
  if (raceIndex == 1) return GameData::ContainerClass::Race2Container;
  // Any index other than 0 or 1 means the quick race, negative ones included.
  return GameData::ContainerClass::QuickRaceContainer;
}

// ---- entries at a place

KIV::uint32 CareerDynamicQueriesModule::GetChampionshipPointsAt(const CObjectId& categoryId, int index,
                                                                KIV::int32 eventIndex) {
  ICareerSeasonInfoModule* season = Season();
  // The participants module is not needed to read the points, but without it the answer is 0 as
  // well.
  if (season == nullptr || Participants() == nullptr) return 0;
  GameData::EventResult standings;
  ReadStandings(season, categoryId, eventIndex, standings);
  const GameData::ChampItemResults* item = IsUsedEntry(standings, index) ? standings.GetChampItem(index) : nullptr;
  return item != nullptr ? item->ChampPoints : 0u;
}

KIV::uint32 CareerDynamicQueriesModule::GetWeekendPointsAt(const CObjectId& categoryId, int index,
                                                           KIV::int32 eventIndex) {
  GameData::EventResult weekend;
  if (!ReadWeekend(Season(), categoryId, eventIndex, weekend)) return 0;
  const GameData::WeekendItemResults* item = IsUsedEntry(weekend, index) ? weekend.GetWeekendItem(index) : nullptr;
  return item != nullptr ? item->GetTotalPoints() : 0u;
}

CObjectId CareerDynamicQueriesModule::GetChampionshipRiderAt(const CObjectId& categoryId, int index,
                                                             KIV::int32 eventIndex) {
  IParticipantsModule* participants = Participants();
  GameData::EventResult standings;
  // Both modules are needed: the season fills the table and the participants module turns the
  // entry's participant into a rider. The test order spares reading the table when no rider could
  // be named. The weekend and session versions below work the same way.
  if (participants == nullptr || !ReadStandings(Season(), categoryId, eventIndex, standings)) return CObjectId();
  const GameData::ItemResults* item = IsUsedEntry(standings, index) ? standings.GetItem(index) : nullptr;
  return item != nullptr ? participants->GetRiderId(item->GetParticipant()) : CObjectId();
}

CObjectId CareerDynamicQueriesModule::GetWeekendRiderAt(const CObjectId& categoryId, int index, KIV::int32 eventIndex) {
  IParticipantsModule* participants = Participants();
  GameData::EventResult weekend;
  if (participants == nullptr || !ReadWeekend(Season(), categoryId, eventIndex, weekend)) return CObjectId();
  const GameData::ItemResults* item = IsUsedEntry(weekend, index) ? weekend.GetItem(index) : nullptr;
  return item != nullptr ? participants->GetRiderId(item->GetParticipant()) : CObjectId();
}

CObjectId CareerDynamicQueriesModule::GetSessionRiderAt(const CObjectId& categoryId, int index,
                                                        const ClassID& sessionId) {
  IParticipantsModule* participants = Participants();
  GameData::EventResult session;
  if (participants == nullptr || !ReadSession(Season(), categoryId, sessionId, session)) return CObjectId();
  const GameData::ItemResults* item = IsUsedEntry(session, index) ? session.GetItem(index) : nullptr;
  return item != nullptr ? participants->GetRiderId(item->GetParticipant()) : CObjectId();
}

// ---- places of a participant or rider

KIV::int32 CareerDynamicQueriesModule::GetChampionshipPosition(const ParticipantId& participant,
                                                               const CObjectId& categoryId, KIV::int32 eventIndex) {
  GameData::EventResult standings;
  if (!ReadStandings(Season(), categoryId, eventIndex, standings)) return static_cast<KIV::int32>(QueryMaxPosition());
  // Passed on unchanged. A negative index means the participant is not in the table, as
  // CanStillWinChampionship reads it, while QueryMaxPosition above means the table could not be
  // read. Callers have to expect both.
  return standings.IndexOfParticipant(participant);
}

KIV::int32 CareerDynamicQueriesModule::GetWeekendPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                                          KIV::int32 eventIndex) {
  GameData::EventResult weekend;
  if (!ReadWeekend(Season(), categoryId, eventIndex, weekend)) return static_cast<KIV::int32>(QueryMaxPosition());
  return weekend.IndexOfParticipant(participant);
}

KIV::int32 CareerDynamicQueriesModule::GetSessionPosition(const ParticipantId& participant, const CObjectId& categoryId,
                                                          const ClassID& sessionId) {
  GameData::EventResult session;
  if (Participants() == nullptr || !ReadSession(Season(), categoryId, sessionId, session)) {
    return static_cast<KIV::int32>(QueryMaxPosition());
  }
  return session.IndexOfParticipant(participant);
}

float CareerDynamicQueriesModule::GetSessionTimeAt(const CObjectId& categoryId, int index, const ClassID& sessionId) {
  GameData::EventResult session;
  if (!ReadSession(Season(), categoryId, sessionId, session)) return 0.0f;
  const GameData::QuickRaceItemResults* item = IsUsedEntry(session, index) ? session.GetQuickRaceItemResults(index) : nullptr;
  // Zero covers a missing season module and an unused place alike, so it should be read as no
  // time.
  return item != nullptr ? item->TotalTime : 0.0f;
}

bool CareerDynamicQueriesModule::FindWeekendItemOfRider(const CObjectId& categoryId, const CObjectId& riderId,
                                                        KIV::int32 eventIndex) {
  // Its one caller skips its own work on true; the entry is looked up and the answer stays false.
  GameData::EventResult weekend;
  if (ReadWeekend(Season(), categoryId, eventIndex, weekend)) IndexOfRider(Participants(), weekend, riderId);
  return false;
}

bool CareerDynamicQueriesModule::IsRiderRetiredInSession(const CObjectId& categoryId, const CObjectId& riderId,
                                                         const ClassID& sessionId) {
  GameData::EventResult session;
  if (!ReadSession(Season(), categoryId, sessionId, session)) return false;
  const int index = IndexOfRider(Participants(), session, riderId);
  const GameData::QuickRaceItemResults* item = index >= 0 ? session.GetQuickRaceItemResults(index) : nullptr;
  // False also covers a rider who is not in the session's result, so it does not prove that he
  // finished.
  return item != nullptr && item->Retired;
}

bool CareerDynamicQueriesModule::FindChampionshipPositionOfRider(KIV::uint32& position, const CObjectId& riderId,
                                                                 const CObjectId& categoryId, KIV::int32 eventIndex) {
  // Written before anything can fail, so the caller has a defined value even when the answer is
  // false.
  position = QueryMaxPosition();
  GameData::EventResult standings;
  if (!ReadStandings(Season(), categoryId, eventIndex, standings)) return false;
  const int index = IndexOfRider(Participants(), standings, riderId);
  // The -1 for a rider not found must not reach the unsigned cast below, where it would become
  // 4294967295 and replace the no-place value.
  if (index < 0) return false;
  position = static_cast<KIV::uint32>(index);
  return true;
}

bool CareerDynamicQueriesModule::FindWeekendPositionOfRider(KIV::uint32& position, const CObjectId& riderId,
                                                            const CObjectId& categoryId, KIV::int32 eventIndex) {
  position = QueryMaxPosition();
  GameData::EventResult weekend;
  if (!ReadWeekend(Season(), categoryId, eventIndex, weekend)) return false;
  const int index = IndexOfRider(Participants(), weekend, riderId);
  if (index < 0) return false;
  position = static_cast<KIV::uint32>(index);
  return true;
}

bool CareerDynamicQueriesModule::FindSessionPositionOfRider(KIV::uint32& position, const CObjectId& riderId,
                                                            const CObjectId& categoryId, const ClassID& sessionId) {
  position = QueryMaxPosition();
  GameData::EventResult session;
  if (!ReadSession(Season(), categoryId, sessionId, session)) return false;
  const int index = IndexOfRider(Participants(), session, riderId);
  if (index < 0) return false;
  position = static_cast<KIV::uint32>(index);
  return true;
}

// ---- the title

namespace {

// The points of the first two standings entries; false with fewer than two.
bool TopTwoPoints(const GameData::EventResult& standings, KIV::uint32& first, KIV::uint32& second) {
  // A lead needs a rival, so a table with a single entry never counts as decided and nobody in it
  // is told what clinches the title.
  if (standings.GetUsedCount() < 2) return false;
  const GameData::ChampItemResults* a = standings.GetChampItem(0);
  const GameData::ChampItemResults* b = standings.GetChampItem(1);
  if (a == nullptr || b == nullptr) return false;
  first = a->ChampPoints;
  second = b->ChampPoints;
  return true;
}

// More lead than the events left can give back. A table whose first entry has fewer points than its
// second is not sorted: its negative lead decides nothing (unsigned, it would wrap to a huge lead).
bool IsLeadDecisive(KIV::uint32 first, KIV::uint32 second, KIV::uint32 remaining) {
  if (first < second) return false;
  // Two wins per remaining event are the most a rival can gain. If a win gave 25 points and 2
  // events were left, that is 100: a lead of 101 decides the title, a lead of 100 does not,
  // because the rival could still draw level.
  return first - second > remaining * 2u * RaceWinPoints();
}

}  // namespace

bool CareerDynamicQueriesModule::IsChampionshipDecided(const CObjectId& categoryId, KIV::int32 eventIndex) {
  GameData::EventResult standings;
  KIV::uint32 first = 0;
  KIV::uint32 second = 0;
  if (!ReadStandings(Season(), categoryId, eventIndex, standings) || !TopTwoPoints(standings, first, second)) return false;
  // The same event index goes to the standings and to the count, so that points and remaining
  // events belong to the same moment. When the count is 0, a lead of one point is enough.
  return IsLeadDecisive(first, second, GetRemainingEventCount(eventIndex));
}

// Works out how many points from the coming event's two races secure the title whatever the rival
// does. It tries three pairs of results, from the weakest own result to the strongest, and reports
// the first that suffices. False covers a title already decided, a participant not in the table
// and a title that the coming event cannot secure; points is then left untouched.
bool CareerDynamicQueriesModule::CanStillWinChampionship(const ParticipantId& participant, const CObjectId& categoryId,
                                                         KIV::uint32& points, KIV::int32 eventIndex) {
  GameData::EventResult standings;
  KIV::uint32 first = 0;
  KIV::uint32 second = 0;
  if (!ReadStandings(Season(), categoryId, eventIndex, standings) || !TopTwoPoints(standings, first, second)) return false;
  const KIV::uint32 remaining = GetRemainingEventCount(eventIndex);
  if (IsLeadDecisive(first, second, remaining)) return false;
  const int index = standings.IndexOfParticipant(participant);
  // Besides having nothing left to win, a count of 0 would make the unsigned remaining - 1 below
  // wrap around.
  if (index < 0 || remaining == 0) return false;
  // With more than the coming event left, only the leader can be told what clinches it.
  if (remaining > 1 && index != 0) return false;
  const GameData::ChampItemResults* own = standings.GetChampItem(index);
  if (own == nullptr) return false;
  const KIV::uint32 p = own->ChampPoints;
  // The rival is the leader, or the second entry when the participant leads himself.
  const KIV::uint32 h = index == 0 ? second : first;
  const KIV::uint32 w = RaceWinPoints();
  const KIV::uint32 s = RaceSecondPoints();
  // The most the rival can still collect after the coming event: with 3 events left and 25 points
  // for a win, 2 * 2 * 25 = 100. It is 0 when the coming event is the last.
  const KIV::uint32 after = (remaining - 1) * 2u * w;
  // Two second places are enough even if the rival wins both races. Take 25 points for a win, 20
  // for a second place and one event left: 200 points against 185 give 240 > 235.
  if (p + 2 * s > h + 2 * w + after) {
    // One point more than the rival's best total, so 235 - 200 + 1 = 36 in that example. For a
    // leader this cannot wrap below zero, because a lead larger than the rival's possible gain has
    // already returned as decisive.
    points = h + 2 * w + after - p + 1;
    return true;
  }
  // One win and one second place for each side, which comes down to p > h + after. With 200
  // against 195 the first test fails at 240 > 245, this one holds at 245 > 240, and points becomes
  // 45.
  if (p + s + w > h + s + w + after) {
    points = w + s;
    return true;
  }
  // The participant wins both races and the rival comes second twice. This is how a pursuer can
  // pass in the last event: 190 against 195 gives 240 > 235, and points becomes 50.
  if (p + 2 * w > h + 2 * s + after) {
    points = 2 * w;
    return true;
  }
  return false;
}

bool CareerDynamicQueriesModule::CanRiderStillWinChampionship(const CObjectId& riderId, const CObjectId& categoryId,
                                                              KIV::uint32& points, KIV::int32 eventIndex) {
  IParticipantsModule* participants = Participants();
  if (Season() == nullptr || participants == nullptr) return false;
  // Stays the empty participant when the rider id is null or no participant has that rider, and is
  // passed on like that.
  ParticipantId found = GetEmptyParticipant();
  if (!riderId.IsEmpty()) {
    const int count = participants->GetParticipantCount();
    for (int i = 0; i < count; ++i) {
      const GameData::Participant* participant = participants->GetParticipant(i);
      // The search goes through the participants module's own list, not the standings, and stops
      // at the first match. A null rider is kept out above because it would equal the id of a
      // participant without a known rider.
      if (participant != nullptr && participants->GetRiderId(participant->GetId()) == riderId) {
        found = participant->GetId();
        break;
      }
    }
  }
  return CanStillWinChampionship(found, categoryId, points, eventIndex);
}

bool CareerDynamicQueriesModule::CanStillWinChampionshipNow(const ParticipantId& participant,
                                                            const CObjectId& categoryId, KIV::uint32& points) {
  // With -1 the season module gets that index for the standings, and GetRemainingEventCount counts
  // from the current event.
  return CanStillWinChampionship(participant, categoryId, points, -1);
}

bool CareerDynamicQueriesModule::CanRiderStillWinChampionshipNow(const CObjectId& riderId, const CObjectId& categoryId,
                                                                 KIV::uint32& points) {
  return CanRiderStillWinChampionship(riderId, categoryId, points, -1);
}

// ---- the player's history

bool CareerDynamicQueriesModule::IsSpecialOpponent(const ParticipantId& participant) {
  ICareerSeasonInfoModule* season = Season();
  IParticipantsModule* participants = Participants();
  if (season == nullptr || participants == nullptr) return false;
  const CObjectId opponent = season->GetActualSpecialOpponentId();
  // Without the emptiness test, a participant with no known rider would match when the season has
  // no special opponent.
  return !opponent.IsEmpty() && participants->GetRiderId(participant) == opponent;
}

CObjectId CareerDynamicQueriesModule::GetSpecialOpponentOfEvent(KIV::int32 eventIndex) {
  const GameData::CareerSeasonEventInfo* info = EventInfoOf(Season(), eventIndex);
  // Reads the opponent stored in that event's entry, whereas IsSpecialOpponent asks the season for
  // the present one.
  return info != nullptr ? info->m_oActualSpecialOpponentId : CObjectId();
}

CObjectId CareerDynamicQueriesModule::GetSpecialOpponentTeamOfEvent(KIV::int32 eventIndex) {
  const CObjectId rider = GetSpecialOpponentOfEvent(eventIndex);
  // The event entry supplies only the rider; his team comes from the pilot lookup, not from the
  // entry.
  return rider.IsEmpty() ? CObjectId() : GameData::GetPilotTeamId(rider);
}

CObjectId CareerDynamicQueriesModule::GetCategoryOfEvent(KIV::int32 eventIndex) {
  const GameData::CareerSeasonEventInfo* info = EventInfoOf(Season(), eventIndex);
  // The entry stores no category for this query to read; it is derived from the team recorded for
  // the event.
  return info != nullptr ? GameData::FindOfficialChampionshipCategoryOfTeam(info->m_oTeamId) : CObjectId();
}

CObjectId CareerDynamicQueriesModule::GetTeamOfEvent(KIV::int32 eventIndex) {
  ICareerSeasonInfoModule* season = Season();
  if (season == nullptr) return CObjectId();
  // The current team comes straight from the season, so it is known even when the current event
  // has no entry. GetCategoryOfEvent does need that entry for -1.
  if (eventIndex == -1) return season->GetCurrentTeamId();
  const GameData::CareerSeasonEventInfo* info = EventInfoOf(season, eventIndex);
  return info != nullptr ? info->m_oTeamId : CObjectId();
}
