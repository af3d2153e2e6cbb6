/*
 * Carries the outcome of sessions, weekends, career steps and unlocks into the statistics
 * container and the race observer, and keeps each track's list of best times. SetContext has to
 * supply the choices, results and options before the methods that read them can do anything, and
 * BeginCareerStep and EndCareerStep bracket the time in which career counters may change. Results
 * are fetched by event class, searched for the local player and passed on as places counted from
 * 1. Pieces that are absent make a method return early or skip that part. Achievement checks run
 * after the container has been updated.
 */
#include "modules/results/GameStatsModule.h"

#include "career/stats/RaceStatsObserver.h"
#include "career/stats/ZEPHStats.h"
#include "db/conditions/Achievements.h"
#include "db/conditions/UnlockableItems.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "career/CareerModuleInterfaces.h"
#include "career/PortalsManager.h"
#include "career/stats/GameStats.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/results/ParticipantsQueryAccess.h"

const ClassID GameStatsModule::s_ClassID("GameStatsModule", &IGameStatsModule::s_ClassID);

namespace {
// The participant id under which the local player is looked up in event results. IsLocalPlayer
// takes another way and compares rider ids.
const CObjectId kLocalPlayer("Player0");
}  // namespace

// Either pointer may be null; the methods test them before use.
GameStatsModule::GameStatsModule(RaceStatsObserver* observer, ZEPHStats::StatsContainer* container)
    : m_pObserver(observer), m_pContainer(container) {}

// Returns a reference, never null: without choices or a chosen category it is the shared null id,
// which callers can pass straight to a lookup.
const CObjectId& GameStatsModule::CurrentCategory() {
  const CObjectId* category = m_pChoices != nullptr ? m_pChoices->GetCategoryId() : nullptr;
  return category != nullptr ? *category : ModuleNullId();
}

ZEPHStats::TrackStats* GameStatsModule::GetSortedTrackStats(const char* trackName) {
  if (m_pContainer == nullptr || trackName == nullptr) return nullptr;
  ZEPHStats::CategoryStats* category = m_pContainer->m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(CurrentCategory());
  return category != nullptr ? category->FindTrack(CObjectId(trackName)) : nullptr;
}

// The list is cleared before the checks, so a missing container or category gives an empty list
// and not the previous one. Rows are read until GetTrackAt returns null, and the caller receives
// the category's row pointers, not copies.
void GameStatsModule::GetTrackStats(KIV::CGrowableArray<ZEPHStats::TrackStats*>& out) {
  out.Clear();
  if (m_pContainer == nullptr) return;
  ZEPHStats::CategoryStats* category = m_pContainer->m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(CurrentCategory());
  if (category == nullptr) return;
  for (int i = 0; ZEPHStats::TrackStats* row = category->GetTrackAt(i); ++i) out.PushBack(row);
}

void GameStatsModule::SetContext(IPlayerChoices* choices, IInRaceResults* results, IParticipantsModule* participants,
                                 IRaceOptionsModule* raceOptions) {
  m_pChoices = choices;
  m_pResults = results;
  m_pParticipants = participants;
  m_pRaceOptions = raceOptions;
  // Comes after the assignments because CurrentCategory reads m_pChoices. Null choices leave the
  // observer's category as it was.
  if (m_pObserver != nullptr && choices != nullptr) m_pObserver->SetCategory(CurrentCategory());
}

// The place counted from 1, so index 0 gives 1. A result of 0 means no place: no results module,
// no such event, or the player is not in it. Callers must test for it before recording.
int GameStatsModule::PlayerPlace(const ClassID& eventId) {
  if (m_pResults == nullptr) return 0;
  GameData::EventResult result;
  if (!m_pResults->GetEventResult(eventId, &result, true)) return 0;
  const int index = result.IndexOfParticipant(ParticipantId(kLocalPlayer));
  return index >= 0 ? index + 1 : 0;
}

void GameStatsModule::RecordWeekendResult() {
  if (m_pObserver == nullptr) return;
  const int place = PlayerPlace(GameData::ContainerClass::WeekendContainer);
  if (place > 0) m_pObserver->UpdateWeekendPlacing(place);
}

void GameStatsModule::RecordSession() {
  if (m_pObserver == nullptr) return;
  if (m_pResults != nullptr) {
    GameData::EventResult result;
    if (m_pResults->GetEventResult(GameData::ContainerClass::RaceEventContainer, &result, true)) {
      const int index = result.IndexOfParticipant(ParticipantId(kLocalPlayer));
      // A retired or black-flagged player is classified at the back without having crossed the
      // line: his place must not count as a race run to its end.
      const GameData::QuickRaceItemResults* item = index >= 0 ? result.GetQuickRaceItemResults(index) : nullptr;
      // A participant without an item counts as having crossed the line; only a retirement or
      // black flag in an existing item says otherwise.
      const bool crossed = item == nullptr || (!item->Retired && !item->BlackFlag);
      if (index >= 0) m_pObserver->SetRaceResult(index + 1, crossed, false);
    }
  }
  // Runs after the result has been handed over, and also when no result was found.
  m_pObserver->UpdateCategoryStats();
}

void GameStatsModule::RecordQualifying() {
  if (m_pObserver == nullptr) return;
  const int place = PlayerPlace(GameData::ContainerClass::UniqueQualifyingContainer);
  // The last argument marks the result as qualifying; RecordSession passes false there.
  if (place > 0) m_pObserver->SetRaceResult(place, true, true);
}

// The three modules are borrowed for the length of the career step. The active flag, together with
// the news and teams pointers, is what lets UpdateCareerStats count.
void GameStatsModule::BeginCareerStep(TextNews::CareerMetadataOwner* facts, ITextNewsManagerModule* news,
                                      ICareerTeamsModule* teams) {
  m_pFacts = facts;
  m_pNews = news;
  m_pTeams = teams;
  m_bActive = true;
  if (m_pObserver != nullptr) m_pObserver->SetCareerMode(true);
}

void GameStatsModule::EndCareerStep() {
  // The career's modules go with it: nothing of it may be asked afterwards.
  m_pFacts = nullptr;
  m_pNews = nullptr;
  m_pTeams = nullptr;
  m_bActive = false;
  if (m_pObserver != nullptr) m_pObserver->SetCareerMode(false);
}

// Adds to running totals and remembers nothing about earlier calls, so calling it twice in the
// same news state counts everything twice.
void GameStatsModule::UpdateCareerStats() {
  if (!m_bActive || m_pNews == nullptr || m_pTeams == nullptr || m_pContainer == nullptr) return;
  ZEPHStats::CareerStats& career = m_pContainer->m_oSinglePlayerStats.m_oCareerStats;
  ITextNewsManagerModule& news = *m_pNews;
  const auto holds = [&news](const char* question) { return news.TestBool(CObjectId(question), true); };
  // Only the objectives wait for the season's start; the season's end, a title and a team change
  // count whenever they are told.
  if (holds("SeasonStartedBool")) {
    // Each objective raises exactly one of its two counters once the season has started. With the
    // team objective reached and the special opponent not defeated, m_uiRaceObjectiveWon and
    // m_uiSpecialOpponentLost each go up by one.
    ++(holds("TeamObjectiveReachedBool") ? career.m_uiRaceObjectiveWon : career.m_uiRaceObjectiveLost);
    ++(holds("SpecialOpponentDefeatedBool") ? career.m_uiSpecialOpponentWon : career.m_uiSpecialOpponentLost);
  }
  if (holds("SeasonEndedBool")) ++career.m_uiSeasonsEnded;
  const CObjectId championOf("IsChampWonByPlayerInCategoryId");
  // The two categories are tested separately, so one call can count both titles.
  if (news.TestOther(championOf, ZEPHStats::MX1CategoryId())) ++career.m_uiMX1WonChampionships;
  if (news.TestOther(championOf, ZEPHStats::MX2CategoryId())) ++career.m_uiMX2WonChampionships;
  if (holds("PlayerHasChangedTeamBool")) {
    ++career.m_uiTeamChanges;
    // A dismissal is counted inside the team change, never by itself, so each one also adds to
    // m_uiTeamChanges.
    if (m_pTeams->IsFiredByCurrentTeam()) ++career.m_uiTeamDismisses;
  }
}

// The entry is found by the item's type, so an item marks the entry of its type. True means the
// item and the container exist, even when no entry matches. The mark is set before the achievement
// check so that the check can see it.
bool GameStatsModule::MarkItemUnlocked(const CObjectId& itemId) {
  const DB::UnlockableItem* item = DB::FindUnlockableItem(itemId);
  if (item == nullptr || m_pContainer == nullptr) return false;
  if (ZEPHStats::AchievementUnlockableItemStats* entry = m_pContainer->m_oAchievementStats.FindUnlockableItem(item->m_Type)) {
    entry->m_bUnlockAchieved = true;
  }
  DB::CheckAchievements("ITEM_UNLOCKED", false);
  return true;
}

void GameStatsModule::ForwardToObserver(int code, int value) {
  if (m_pObserver != nullptr) m_pObserver->OnNotify(m_pObserver->GetRace(), code, value);
}

void GameStatsModule::SetStatsGameMode(const CObjectId& gameMode) {
  if (m_pObserver != nullptr) m_pObserver->SetGameMode(gameMode);
}

// ---- track records and the race's statistics hooks ---------------------------------------------

void GameStatsModule::SortTrackRecords(KIV::CGrowableArray<GameStats::TrackRecord>& records) {
  // Insertion: each record passes only the records of strictly greater time before it.
  for (int i = 1; i < records.Count(); ++i) {
    // The strict comparison leaves equal times in their order. Callers insert at index 0, so a new
    // 60 put before 58, 60 and 61 ends as second, ahead of the older 60.
    for (int j = i; j > 0 && records[j - 1].RecordTime > records[j].RecordTime; --j) {
      GameStats::TrackRecord swap = records[j - 1];
      records[j - 1] = records[j];
      records[j] = swap;
    }
  }
}

// Gives the list of the track the race is on. A non-null result implies that race is set as well,
// so callers test only the list; on null, race may or may not be set. The casts rely on each
// registry id naming an object of that type.
GameStats::SingleTrackRecordStats* GameStatsModule::FindCurrentTrackRecords(GameStats::StatsContainer*& race) {
  dblib::StatisticsRegistry& registry = dblib::GetStatisticsRegistry();
  race = static_cast<GameStats::StatsContainer*>(registry.Find(GameStats::kStatsContainerId));
  auto* tracks = static_cast<GameStats::TracksRecordStats*>(registry.Find(GameStats::kTracksRecordStatsId));
  if (race == nullptr || tracks == nullptr) return nullptr;
  // As many lists as the database has tracks are searched.
  const int searched = DB::GetTrackCount() < tracks->TrackRecords.Count() ? DB::GetTrackCount() : tracks->TrackRecords.Count();
  for (int i = 0; i < searched; ++i) {
    if (tracks->TrackRecords[i].Id == race->Race.Track) return &tracks->TrackRecords[i];
  }
  return nullptr;
}

void GameStatsModule::AddTrackRecord(const char16_t* playerName) {
  GameStats::StatsContainer* race = nullptr;
  GameStats::SingleTrackRecordStats* list = FindCurrentTrackRecords(race);
  if (list == nullptr) return;
  // The name in narrow characters, at most its first 19.
  GameStats::TrackRecord& candidate = race->Race.TrackTime;
  int length = 0;
  for (; playerName != nullptr && playerName[length] != 0 && length < GameStats::kNameChars - 1; ++length) {
    // Codes from 0x100 up do not fit a narrow character and become a question mark; those below
    // keep their value.
    candidate.PlayerName[length] = static_cast<char>(playerName[length] < 0x100 ? playerName[length] : '?');
  }
  // Clears the rest of the buffer, which ends the string and removes what a longer earlier name
  // left behind. A null name leaves it empty.
  for (int i = length; i < GameStats::kNameChars; ++i) candidate.PlayerName[i] = '\0';
  // Inserted at the front so that it wins ties in the sort. Trimming afterwards drops the slowest
  // times, which may be the new one.
  list->Records.Insert(0, candidate);
  SortTrackRecords(list->Records);
  while (list->Records.Count() > kTrackRecordCount) list->Records.EraseAt(list->Records.Count() - 1);
}

bool GameStatsModule::GetTrackRecordPosition(int& position) {
  GameStats::StatsContainer* race = nullptr;
  GameStats::SingleTrackRecordStats* list = FindCurrentTrackRecords(race);
  if (list == nullptr) return false;
  // Works on a copy, so asking for the position does not change the stored list.
  KIV::CGrowableArray<GameStats::TrackRecord> copy = list->Records;
  GameStats::TrackRecord probe;
  probe.UsedCar = GameStats::kNullId;
  probe.RecordTime = race->Race.TrackTime.RecordTime;
  // The same insert and sort as AddTrackRecord, so ties fall the same way: against stored times of
  // 58 and 60, a new 60 gets position 2.
  copy.Insert(0, probe);
  SortTrackRecords(copy);
  const int size = copy.Count();
  if (size >= kTrackRecordCount) copy.EraseAt(copy.Count() - 1);
  for (int i = 0; i < copy.Count(); ++i) {
    const GameStats::TrackRecord& record = copy[i];
    // The probe is told apart from stored records by its empty name, null car and matching time
    // together, since the time alone could belong to another record.
    if (record.PlayerName[0] == '\0' && record.UsedCar == GameStats::kNullId && record.RecordTime == probe.RecordTime) {
      position = i + 1;
      return true;
    }
  }
  // The time has no place in the list; position is then the number of entries with the probe
  // included. When no list was found, position is left untouched.
  position = size;
  return false;
}

bool GameStatsModule::IsLocalPlayer(const ParticipantId& participant) {
  IParticipantsQueryAccess* participants = GetParticipantsQueryAccess();
  if (participants == nullptr || m_pChoices == nullptr) return false;
  const CObjectId rider = participants->GetRiderId(handler, participant);
  // An empty rider id is refused first, otherwise an unknown participant would match an unset
  // pilot.
  return !rider.IsEmpty() && rider == m_pChoices->GetPilotId(0);
}

void GameStatsModule::OnWeekendEnd() {
  CAbsRace* race = GetCurrentRace();
  if (m_pChoices == nullptr || m_pRaceOptions == nullptr || race == nullptr || m_pObserver == nullptr) return;
  // (The observer's session state is cleared here once it offers that step.)
  IParticipantsQueryAccess* participants = GetParticipantsQueryAccess();
  if (participants == nullptr || !participants->HasParticipants(handler)) return;
  const CObjectId& sequence = m_pChoices->GetWeekendSessionSequenceId();
  const CObjectId& sessionSet = m_pRaceOptions->GetWeekendSession();
  const int index = GameData::GetEnabledRaceSessionIndex(sequence, sessionSet, m_pChoices->GetCurrentWeekendSessionId());
  // Goes on only after the last enabled race session: with two races, index 0 returns and index 1
  // continues, as 1 + 1 equals 2. The negative test has to come first, because -1 + 1 would equal
  // the count when no race is enabled.
  if (index < 0 || static_cast<KIV::uint32>(index + 1) != GameData::CountEnabledRaceSessions(sequence, sessionSet)) return;
  if (m_pResults == nullptr || !m_pResults->HoldsEvent(GameData::ContainerClass::WeekendContainer, true)) return;
  GameData::EventResult weekend;
  weekend.InitForWeekend(32);
  if (!m_pResults->RunResultGenerator(GameData::ContainerClass::WeekendContainer, &weekend, 0)) return;
  for (int i = 0; i < weekend.GetUsedCount(); ++i) {
    const GameData::ItemResults* item = weekend.GetItem(i);
    if (item != nullptr && IsLocalPlayer(item->GetParticipant())) {
      // The list order is the weekend's order, so the index plus one is the place. If the player
      // is not in the list, nothing is recorded.
      m_pObserver->UpdateWeekendPlacing(i + 1);
      return;
    }
  }
}

// Without a current race or any of the three context modules nothing is reported, not even to the
// portals. A missing observer skips only the result.
void GameStatsModule::ReportSessionLaps() {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || m_pChoices == nullptr || m_pRaceOptions == nullptr || m_pResults == nullptr) return;
  const CAbsVehicleData* human = race->GetLocalPlayerData(0);
  const CAbsVehicleResults* results = human != nullptr ? human->Results : nullptr;
  const int laps = results != nullptr ? results->iLap + 1 : 0;
  const bool sessionFlag = results != nullptr && results->bFinish;
  // The current session id is translated through the database before the comparison, because the
  // container's id is not a session id of the weekend.
  const bool singleQualifying =
      DB::GetWeekendSessionId(m_pChoices->GetCurrentWeekendSessionId()) == GameData::ContainerClass::UniqueQualifyingContainer.GetId();
  if (m_pObserver != nullptr) m_pObserver->SetRaceResult(laps, sessionFlag, singleQualifying);
  PortalsManager::GetInstance().NotifyRace(true);
}

void GameStatsModule::OnRaceWon(const CObjectId& raceId, bool flag) {
  if (flag) return;
  if (m_pContainer != nullptr) {
    if (ZEPHStats::AchievementRaceWonStats* row = m_pContainer->m_oAchievementStats.FindRaceWonTrack(raceId)) {
      // Set before the check below so that the check can see this win. Neither needs the context
      // modules, so both happen even when the weekend part returns early.
      row->m_bRaceWonAchieved = true;
    }
  }
  DB::CheckAchievements("PLAYER_WON_A_RACE", false);
  if (m_pChoices == nullptr || m_pRaceOptions == nullptr || m_pResults == nullptr) return;
  const CObjectId& sequence = m_pChoices->GetWeekendSessionSequenceId();
  const CObjectId& sessionSet = m_pRaceOptions->GetWeekendSession();
  // The weekend's single qualifying: the first enabled session that is no race.
  KIV::CGrowableArray<CObjectId> sessions;
  GameData::GetEnabledWeekendSessions(sessions, sequence, sessionSet);
  // Both indices count all enabled sessions, as GetSessionResult expects, while raceIndex further
  // down is a race session index. For qualifying, race, race they are 0 and 1, and raceIndex is 1
  // in the second race.
  int qualifyingIndex = -1;
  int firstRaceIndex = -1;
  for (int i = 0; i < sessions.Count(); ++i) {
    const bool isRace = DB::IsARaceSession(sessions[i]);
    if (!isRace && qualifyingIndex < 0) qualifyingIndex = i;
    if (isRace && firstRaceIndex < 0) firstRaceIndex = i;
  }
  if (qualifyingIndex < 0) return;
  GameData::EventResult qualifying;
  qualifying.InitUniqueQualifyingResults(32);
  if (!m_pResults->GetSessionResult(GameData::ContainerClass::WeekendContainer, &qualifying, qualifyingIndex, true)) return;
  const GameData::ItemResults* pole = qualifying.GetItem(0);
  const int raceIndex = GameData::GetEnabledRaceSessionIndex(sequence, sessionSet, m_pChoices->GetCurrentWeekendSessionId());
  EventRegistry* events = EventRegistry::GetInstance();
  // Needs a race after the first one. The current win is given by the call itself, so what remains
  // to show is that the player also took the first race and the top of qualifying.
  if (raceIndex > 0 && pole != nullptr && firstRaceIndex >= 0) {
    GameData::EventResult firstRace;
    firstRace.InitRace1Results(32);
    if (m_pResults->GetSessionResult(GameData::ContainerClass::WeekendContainer, &firstRace, firstRaceIndex, true)) {
      const GameData::ItemResults* winner = firstRace.GetItem(0);
      if (winner != nullptr && IsLocalPlayer(winner->GetParticipant()) && IsLocalPlayer(pole->GetParticipant()) &&
          events != nullptr) {
        events->RaiseEvent("RaceAchievement/PerfectWeekend", nullptr, nullptr);
      }
    }
  }
  // The last place of a full field: with 22 members it is index 21. If qualifying has no item
  // there, the event is not raised.
  const int last = static_cast<int>(DB::GetRaceMaxMembersCount()) - 1;
  const GameData::ItemResults* back = last >= 0 ? qualifying.GetItem(last) : nullptr;
  if (back != nullptr && IsLocalPlayer(back->GetParticipant()) && events != nullptr) {
    events->RaiseEvent("RaceAchievement/GreatComeback", nullptr, nullptr);
  }
}
