#include "modules/results/GameStatsModule.h"

#include "career/stats/RaceStatsObserver.h"
#include "career/stats/ZEPHStats.h"
#include "db/conditions/Achievements.h"
#include "db/conditions/UnlockableItems.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"

const ClassID GameStatsModule::s_ClassID("GameStatsModule", &IGameStatsModule::s_ClassID);

namespace {
const CObjectId kLocalPlayer("Player0");
}  // namespace

GameStatsModule::GameStatsModule(RaceStatsObserver* observer, ZEPHStats::StatsContainer* container)
    : m_pObserver(observer), m_pContainer(container) {}

const CObjectId& GameStatsModule::CurrentCategory() {
  const CObjectId* category = m_pChoices != nullptr ? m_pChoices->GetCategoryId() : nullptr;
  return category != nullptr ? *category : ModuleNullId();
}

ZEPHStats::TrackStats* GameStatsModule::GetSortedTrackStats(const char* trackName) {
  if (m_pContainer == nullptr || trackName == nullptr) return nullptr;
  ZEPHStats::CategoryStats* category = m_pContainer->m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(CurrentCategory());
  return category != nullptr ? category->FindTrack(CObjectId(trackName)) : nullptr;
}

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
  if (m_pObserver != nullptr && choices != nullptr) m_pObserver->SetCategory(CurrentCategory());
}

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
  const int place = PlayerPlace(GameData::ContainerClass::RaceEventContainer);
  if (place > 0) m_pObserver->SetRaceResult(place, true, false);
  m_pObserver->UpdateCategoryStats();
}

void GameStatsModule::RecordQualifying() {
  if (m_pObserver == nullptr) return;
  const int place = PlayerPlace(GameData::ContainerClass::UniqueQualifyingContainer);
  if (place > 0) m_pObserver->SetRaceResult(place, true, true);
}

void GameStatsModule::BeginCareerStep(int index, ICareerQueryProvider* queries, ICareerStepInfo* career) {
  m_Index = index;
  m_pQueries = queries;
  m_pCareer = career;
  m_bActive = true;
  if (m_pObserver != nullptr) m_pObserver->SetCareerMode(true);
}

void GameStatsModule::EndCareerStep() {
  m_bActive = false;
  if (m_pObserver != nullptr) m_pObserver->SetCareerMode(false);
}

void GameStatsModule::UpdateCareerStats() {
  if (!m_bActive || m_pQueries == nullptr || m_pCareer == nullptr || m_pContainer == nullptr) return;
  ZEPHStats::CareerStats& career = m_pContainer->m_oSinglePlayerStats.m_oCareerStats;
  auto holds = [this](const char* query) {
    bool value = false;
    return m_pQueries->QueryBool(query, value) && value;
  };
  if (!holds("SeasonStartedBool")) return;
  ++(holds("TeamObjectiveReachedBool") ? career.m_uiRaceObjectiveWon : career.m_uiRaceObjectiveLost);
  ++(holds("SpecialOpponentDefeatedBool") ? career.m_uiSpecialOpponentWon : career.m_uiSpecialOpponentLost);
  if (holds("SeasonEndedBool")) ++career.m_uiSeasonsEnded;
  CObjectId champion;
  if (m_pQueries->QueryId("IsChampWonByPlayerInCategoryId", champion)) {
    if (champion == ZEPHStats::MX1CategoryId()) ++career.m_uiMX1WonChampionships;
    if (champion == ZEPHStats::MX2CategoryId()) ++career.m_uiMX2WonChampionships;
  }
  if (holds("PlayerHasChangedTeamBool")) {
    ++career.m_uiTeamChanges;
    if (m_pCareer->WasDismissed()) ++career.m_uiTeamDismisses;
  }
}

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
