/*
 * Gathers the week's facts from the season, query, participants and teams modules into one
 * published record, then lets the content modules write from it. Two event indexes run through the
 * fill: `prev`, the last ended event that has results, and `cur`, the season's current event. What
 * happened last weekend is read through `prev` and the player's own history entry, while the
 * coming weekend and the transfer window belong to the present. Rider positions count from 0
 * throughout, so 0 is the winner or leader. The fill has to finish before content is generated,
 * and the first-win marks change only after that.
 */
#include "career/CareerTextNewsGenerationState.h"

#include "career/CareerConfig.h"
#include "career/CareerMetadataOwner.h"
#include "career/CareerModuleInterfaces.h"
#include "career/CareerPlayerData.h"
#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID CareerTextNewsGenerationState::s_ClassID("CareerTextNewsGenerationState", &ProceedState::s_ClassID);

namespace {

const CObjectId kMX1("MX1");
const CObjectId kMX2("MX2");
// The player's rows in standings and sessions are recognised by comparing rider ids with this one.
const CObjectId kPlayerRider("CUSTOM_PILOT");

// The standings are read for this many riders.
constexpr int kStandingsEntries = 100;
// A leader this many points ahead of the second, or fewer, is in a fight for the title...
constexpr KIV::uint32 kFightMaxLead = 49;
// ...unless the two are this close or level.
constexpr KIV::uint32 kFightMinLead = 2;
// Race-2 finishing times this close (seconds) are a short gap.
constexpr float kShortGap = 2.0f;

// A negative index means no event and gives the empty id. Without the check, -1 would be cast to
// unsigned and ask for item 4294967295.
CObjectId SeasonWeekendAt(ICareerSeasonInfoModule& season, KIV::int32 index) {
  if (index < 0) return CObjectId();
  return DB::GetCareerSeasonItemId(season.GetSeasonId(), static_cast<KIV::uint32>(index));
}

// Decided after the event; before the season's first event nothing is (the queries read -1 as the
// standings of now).
bool IsDecidedAfter(ICareerDynamicQueriesModule& queries, const CObjectId& category, KIV::int32 eventIndex) {
  return eventIndex >= 0 && queries.IsChampionshipDecided(category, eventIndex);
}

// True for a single event, the one that settled the title. If it was settled at event 15, then 15
// gives true because 14 was still open, and 16 gives false because 15 was already decided. For
// event 0 the one before is -1, which counts as undecided.
bool BecameDecidedAt(ICareerDynamicQueriesModule& queries, const CObjectId& category, KIV::int32 eventIndex) {
  return IsDecidedAfter(queries, category, eventIndex) && !IsDecidedAfter(queries, category, eventIndex - 1);
}

// A session winner who is also the weekend's winner; nobody when either is unknown.
bool IsRaceWonByWeekendWinner(ICareerDynamicQueriesModule& queries, const CObjectId& category, const ClassID& session) {
  const CObjectId raceWinner = queries.GetSessionRiderAt(category, 0, session);
  // The empty check comes first because two unknown riders would otherwise compare equal and pass
  // as a winner.
  return !raceWinner.IsEmpty() && raceWinner == queries.GetWeekendRiderAt(category, 0, -1);
}

}  // namespace

// The limit is inclusive: 1800.0 and 1802.0 are a short gap, 1800.0 and 1802.5 are not. The order
// of the arguments matters, since swapped times give a negative difference, which also passes.
bool CareerTextNewsGenerationState::IsShortGap(float ahead, float behind) {
  return ahead > 0.0f && behind > 0.0f && behind - ahead <= kShortGap;
}

// The record is looked up again at each run, so a career published since the last one is picked
// up. Facts and content depend on it; the statistics and the base class's step do not, and the
// base call stays last so that the flow moves on with the news already written.
void CareerTextNewsGenerationState::Proceed() {
  const KIV::MetadataQuery query(GameData::kCareerTextNewsEntry, nullptr);
  KIV::MetadataQueryResult result;
  if (query.Execute(result) && !result.IsEmpty()) {
    // The cast is not checked at run time: whatever is published under this name has to be a
    // CareerMetadataOwner.
    m_pTextNews = static_cast<TextNews::CareerMetadataOwner*>(result.GetResult(0));
  } else {
    m_pTextNews = nullptr;
  }
  if (TextNews::CareerMetadataOwner* facts = m_pTextNews) {
    FillFacts(*facts);
    GenerateContent();
    // After the content: the week of a first win is still told as the first.
    if (!facts->m_bMX1FirstWinAlreadyReached) facts->m_bMX1FirstWinAlreadyReached = facts->m_bLastMX1GPWonByPlayer;
    // The mark is only ever raised here, never lowered, so a later weekend without a win leaves it
    // set.
    if (!facts->m_bMX2FirstWinAlreadyReached) facts->m_bMX2FirstWinAlreadyReached = facts->m_bLastMX2GPWonByPlayer;
  }
  if (auto* stats = FindModuleOf<IGameStatsModule>(GetMacroController())) stats->UpdateCareerStats();
  ProceedState::Proceed();
}

// Each module is optional and is skipped when the controller has none. They run after FillFacts so
// that they find this week's facts and not the last run's.
void CareerTextNewsGenerationState::GenerateContent() {
  CMacroController* controller = GetMacroController();
  if (auto* magazine = FindModuleOf<ICareerMagazineModule>(controller)) magazine->GenerateMagazine();
  if (auto* mails = FindModuleOf<ICareerMailsModule>(controller)) {
    // Clearing comes before generating; the other way round it would act on the mails just made.
    mails->ClearMails();
    mails->SetNotification(true);
    mails->GenerateMails();
  }
  if (auto* social = FindModuleOf<ICareerSocialNetworkModule>(controller)) {
    social->SetNotification(true);
    social->GenerateFeeds();
  }
}

// Starts from a reset record, so a fact that no branch below sets keeps its reset value and not
// last week's. HideNullIds runs on both ways out, after the last id has been written.
void CareerTextNewsGenerationState::FillFacts(TextNews::CareerMetadataOwner& facts) {
  facts.Reset();
  CMacroController* controller = GetMacroController();
  auto* queries = FindModuleOf<ICareerDynamicQueriesModule>(controller);
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(controller);
  if (queries == nullptr || season == nullptr) {
    facts.HideNullIds();
    return;
  }

  // The season.
  facts.m_bIsDebutSeason = queries->IsDebutSeason();
  facts.m_bIsSeasonEnded = season->IsSeasonEnded();
  const KIV::int32 prev = queries->GetLastEndedEventIndexWithResults();
  const KIV::int32 cur = season->GetCurrentEventIndex();
  const CObjectId category = season->GetCurrentCategoryId();
  facts.m_iPreviousAvailableEventIndex = prev;
  facts.m_oLastRacedWeekendId = SeasonWeekendAt(*season, prev);
  facts.m_oCurrentWeekendId = SeasonWeekendAt(*season, cur);
  facts.m_oCurrentCategoryId = category;

  // The championships.
  facts.m_bIsMX1ChampMathWon = BecameDecidedAt(*queries, kMX1, prev);
  facts.m_bIsMX2ChampMathWon = BecameDecidedAt(*queries, kMX2, prev);
  facts.m_bIsChampAlreadyWon = queries->IsChampionshipDecided(category, cur);
  if (!facts.m_bIsChampAlreadyWon) {
    // The call needs somewhere to put a points figure; it is not used here.
    KIV::uint32 points = 0;
    facts.m_bPlayerCanWinChamp = queries->CanRiderStillWinChampionshipNow(kPlayerRider, category, points);
  }
  if (facts.m_bIsMX1ChampMathWon) facts.m_oMX1ChampWinnerId = queries->GetChampionshipRiderAt(kMX1, 0, cur);
  if (facts.m_bIsMX2ChampMathWon) facts.m_oMX2ChampWinnerId = queries->GetChampionshipRiderAt(kMX2, 0, cur);
  if (auto* participants = FindModuleOf<IParticipantsModule>(controller)) {
    GameData::EventResult standings;
    standings.InitForChampionship(kStandingsEntries);
    // The table has to be initialised for a championship before the season module fills it, and it
    // holds the standings after `prev` for the player's current category.
    season->GetChampionshipResult(category, standings, prev);
    for (int i = 0; i < standings.GetUsedCount(); ++i) {
      const GameData::ItemResults* item = standings.GetItem(i);
      if (item != nullptr && participants->GetRiderId(item->GetParticipant()) == kPlayerRider) {
        // The row index is the position, counted from 0. A player not found among the rows read
        // leaves the reset value.
        facts.m_iCurrentChampPosition = i;
        break;
      }
    }
    // Both rows are taken only when the table has at least two riders; a lone leader has nobody to
    // fight.
    const GameData::ChampItemResults* leader = standings.GetUsedCount() >= 2 ? standings.GetChampItem(0) : nullptr;
    const GameData::ChampItemResults* second = standings.GetUsedCount() >= 2 ? standings.GetChampItem(1) : nullptr;
    if (leader != nullptr && second != nullptr) {
      // Unsigned: a table whose second has more points than its leader is no fight.
      const KIV::uint32 lead = leader->ChampPoints - second->ChampPoints;
      // Both ends are inclusive: leads of 2 and 49 are a fight, 1 and 50 are not. With 248 points
      // against 250 the subtraction wraps to 4294967294, far above the upper limit.
      facts.m_bChampionshipFight = lead >= kFightMinLead && lead <= kFightMaxLead;
    }
  }
  if (facts.m_bIsSeasonEnded) facts.m_iFinalChampPosition = facts.m_iCurrentChampPosition;

  // The last raced weekend, from the player's history.
  const GameData::CareerSeasonEventInfo* entry =
      facts.m_oLastRacedWeekendId.IsEmpty() ? nullptr : season->FindEventInfo(facts.m_oLastRacedWeekendId);
  if (entry != nullptr) {
    // The category comes from the team he rode for at that event, not from his current one. After
    // a move from an MX2 team to an MX1 team, last weekend's win still counts as an MX2 win.
    facts.m_oLastRacedEventCategoryId = GameData::FindOfficialChampionshipCategoryOfTeam(entry->m_oTeamId);
    facts.m_oLastRacedEventTrackId = DB::GetWeekendTrackId(entry->m_oWeekendId);
    // At most one of the two flags below can be true, since the category is either MX1 or MX2.
    const bool gpWon = entry->m_uiPlayerWeekendPos == 0;
    facts.m_bLastMX1GPWonByPlayer = gpWon && facts.m_oLastRacedEventCategoryId == kMX1;
    facts.m_bLastMX2GPWonByPlayer = gpWon && facts.m_oLastRacedEventCategoryId == kMX2;
    facts.m_bLastRacedEventRaceOneWon = entry->m_uiPlayerRace1Pos == 0;
    facts.m_bLastRacedEventRaceTwoWon = entry->m_uiPlayerRace2Pos == 0;
    facts.m_bMX1RaceOneWonByGPWinner =
        IsRaceWonByWeekendWinner(*queries, kMX1, GameData::ContainerClass::Race1Container);
    facts.m_bMX1RaceTwoWonByGPWinner =
        IsRaceWonByWeekendWinner(*queries, kMX1, GameData::ContainerClass::Race2Container);
    facts.m_bLastRacedEventRaceOneRetired = entry->m_bIsPlayerRetiredFromRace1;
    facts.m_bLastRacedEventRaceTwoRetired = entry->m_bIsPlayerRetiredFromRace2;
  }

  // The transfer window of the coming event.
  CObjectId window;
  // Fills `window` when the coming event has one; the id is then passed on to the offers.
  facts.m_bRaceBeforeTransferWindow = season->GetCurrentTransferWindow(window);
  if (facts.m_bRaceBeforeTransferWindow) {
    if (auto* teams = FindModuleOf<ICareerTeamsModule>(controller)) {
      // The offers must be generated before they are counted, because the list kept by the teams
      // module lasts from one window to the next and would otherwise still be the old one.
      teams->GenerateOffers(window);
      facts.m_iUnlockedTeamCount = teams->GetOffers().Count();
    }
  }

  if (entry != nullptr) {
    // The player's finishing position serves as the index into that weekend's results, so this
    // reads the points of his own row.
    facts.m_uiLastRacedWeekendPoints = queries->GetWeekendPointsAt(
        facts.m_oLastRacedEventCategoryId, static_cast<int>(entry->m_uiPlayerWeekendPos), prev);

    // The race-2 gaps to the riders just ahead and just behind the player.
    const CObjectId& lastCategory = facts.m_oLastRacedEventCategoryId;
    const ClassID& race2 = GameData::ContainerClass::Race2Container;
    KIV::uint32 position = 0;
    if (!queries->IsRiderRetiredInSession(lastCategory, kPlayerRider, race2) &&
        !queries->FindWeekendItemOfRider(lastCategory, kPlayerRider, prev) &&
        queries->FindSessionPositionOfRider(position, kPlayerRider, lastCategory, race2)) {
      const int p = static_cast<int>(position);
      const float own = queries->GetSessionTimeAt(lastCategory, p, race2);
      // The race winner has nobody ahead: p - 1 would be -1, so the flag keeps its reset value.
      if (p > 0) facts.m_bShortGapFromPrevious = IsShortGap(queries->GetSessionTimeAt(lastCategory, p - 1, race2), own);
      facts.m_bShortGapFromNext = IsShortGap(own, queries->GetSessionTimeAt(lastCategory, p + 1, race2));
    }
  }

  facts.HideNullIds();
}
