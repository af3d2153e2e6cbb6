/*
 * Decides which teams want the player, turns a transfer window's rules into offers and picks the
 * special opponent. A team's interest comes from the reputation and its balance against special
 * opponents, and it drives both the hiring test on candidates and the firing test on the current
 * team. GenerateOffers passes a new candidate list through ApplyFilters for each rule and gathers
 * the results in m_aOffers; ChooseSpecialOpponent uses the same filters to find a first rival.
 * Counts, old positions and the random seed live in the teams data behind m_pTeamsData, which may
 * be null.
 */
#include "career/CareerTeamsModule.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "career/CareerTeamsData.h"
#include "db/CareerLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/math/Ran0Random.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID CareerTeamsModule::s_ClassID("CareerTeamsModule", &ICareerTeamsModule::s_ClassID);

namespace {

// The keys from here to SortByBestCategory are compared with the filter ids of the offer rules.
// Each is a function-local static, built on first use, so it does not depend on the order in which
// globals are initialised.
const CObjectId& SortRandomly() {
  static const CObjectId id("SortRandomly");
  return id;
}
const CObjectId& SortByBestTeamInterestLevel() {
  static const CObjectId id("SortByBestTeamInterestLevel");
  return id;
}
const CObjectId& CurrentTeam() {
  static const CObjectId id("CurrentTeam");
  return id;
}
const CObjectId& SortByBestTeamLevel() {
  static const CObjectId id("SortByBestTeamLevel");
  return id;
}
const CObjectId& CurrentTeamLevel() {
  static const CObjectId id("CurrentTeamLevel");
  return id;
}
const CObjectId& CurrentCategory() {
  static const CObjectId id("CurrentCategory");
  return id;
}
const CObjectId& MX1() {
  static const CObjectId id("MX1");
  return id;
}
const CObjectId& MX2() {
  static const CObjectId id("MX2");
  return id;
}
const CObjectId& SortByBestCategory() {
  static const CObjectId id("SortByBestCategory");
  return id;
}
const CObjectId& CareerGameMode() {
  static const CObjectId id("Career");
  return id;
}

// The scale that keeps a draw of the generator below 1 (0.9999 in single precision).
constexpr double kOpponentDrawScale = 0.9998999834060669;

// An unknown team gives the null id, which TeamLevelIndex turns into -1, so sorting by level drops
// that team.
CObjectId TeamLevelOf(const CObjectId& teamId) {
  const DB::CareerTeam* team = DB::FindCareerTeam(teamId);
  return team != nullptr ? team->m_TeamLevel : CObjectId();
}

// The level's place in the interest table, most interested first; -1 for an unknown level.
int InterestRank(const CObjectId& levelId) {
  if (levelId.IsEmpty()) return -1;
  const int count = DB::GetCareerTeamInterestLevelCount();
  for (int i = 0; i < count; ++i) {
    if (DB::GetCareerTeamInterestLevelIdAt(static_cast<KIV::uint32>(i)) == levelId) return i;
  }
  return -1;
}

// The level's row in the level table, -1 when unknown. Lower rows come first when teams are sorted
// by best level, so the order of that table matters.
int TeamLevelIndex(const CObjectId& levelId) {
  if (levelId.IsEmpty()) return -1;
  const int count = DB::GetCareerTeamLevelCount();
  for (int i = 0; i < count; ++i) {
    const DB::CareerTeamLevel* level = DB::GetCareerTeamLevelAt(static_cast<KIV::uint32>(i));
    if (level != nullptr && level->m_Key == levelId) return i;
  }
  return -1;
}

// Orders the list by a rank (stable within a rank); entries without a rank (-1) are dropped.
template <class Rank>
void OrderByRank(std::vector<CObjectId>& teams, Rank rank) {
  // Each rank is worked out once before sorting, because a rank may scan several tables. Teams A,
  // B, C, D with ranks 2, -1, 0, 2 come out as C, A, D.
  std::vector<std::pair<int, CObjectId>> ranked;
  ranked.reserve(teams.size());
  for (const CObjectId& team : teams) {
    const int r = rank(team);
    if (r >= 0) ranked.emplace_back(r, team);
  }
  // The sort has to be stable: ApplyFilters sorts several times and relies on ties keeping the
  // order of the step before.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  teams.clear();
  for (const auto& entry : ranked) teams.push_back(entry.second);
}

template <class Keep>
void KeepIf(std::vector<CObjectId>& teams, Keep keep) {
  teams.erase(std::remove_if(teams.begin(), teams.end(), [&](const CObjectId& team) { return !keep(team); }),
              teams.end());
}

}  // namespace

// ---- the records against the special opponents

KIV::uint32 CareerTeamsModule::GetVictoriesAgainstSpecialOpp(const CObjectId& teamId) {
  const GameData::CareerTeamState* state = m_pTeamsData != nullptr ? m_pTeamsData->FindTeamState(teamId) : nullptr;
  return state != nullptr ? state->m_uiVictoriesAgainstSpecialOpp : 0u;
}

KIV::uint32 CareerTeamsModule::GetDefeatsAgainstSpecialOpp(const CObjectId& teamId) {
  const GameData::CareerTeamState* state = m_pTeamsData != nullptr ? m_pTeamsData->FindTeamState(teamId) : nullptr;
  return state != nullptr ? state->m_uiDefeatsAgainstSpecialOpp : 0u;
}

KIV::int32 CareerTeamsModule::GetSpecialOppBalance(const CObjectId& teamId) {
  // The unsigned difference wraps and the cast brings it back as a signed number: 1 victory and 3
  // defeats give -2.
  return static_cast<KIV::int32>(GetVictoriesAgainstSpecialOpp(teamId) - GetDefeatsAgainstSpecialOpp(teamId));
}

void CareerTeamsModule::AddVictoryAgainstSpecialOpp(const CObjectId& teamId) {
  // A team without a state is skipped, so its result is not counted anywhere.
  if (GameData::CareerTeamState* state = m_pTeamsData != nullptr ? m_pTeamsData->FindTeamState(teamId) : nullptr) {
    ++state->m_uiVictoriesAgainstSpecialOpp;
  }
}

void CareerTeamsModule::AddDefeatAgainstSpecialOpp(const CObjectId& teamId) {
  if (GameData::CareerTeamState* state = m_pTeamsData != nullptr ? m_pTeamsData->FindTeamState(teamId) : nullptr) {
    ++state->m_uiDefeatsAgainstSpecialOpp;
  }
}

// ---- the previous season

void CareerTeamsModule::StorePrevSeasonBestPositions() {
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  IParticipantsModule* participants = FindModuleOf<IParticipantsModule>(handler);
  // The positions come from the standings as they are now, so this has to run while they still
  // show the season that is ending.
  if (m_pTeamsData == nullptr || season == nullptr || participants == nullptr) return;
  KIV::CGrowableArray<DB::CategoryRoster> categories;
  DB::GetCategoryRostersOfGameMode(CareerGameMode(), categories);
  for (const DB::CategoryRoster& category : categories) {
    GameData::EventResult standings;
    standings.InitForChampionship(kStandingsParticipants);
    season->GetChampionshipResult(category.m_Category, standings, -1);
    std::vector<CObjectId> met;
    for (int i = 0; i < standings.GetUsedCount(); ++i) {
      const GameData::ItemResults* item = standings.GetItem(i);
      if (item == nullptr) continue;
      const CObjectId rider = participants->GetRiderId(item->GetParticipant());
      const CObjectId& team = GameData::GetPilotTeamId(rider);
      // The standings are read from the top, so the first rider met of a team is its best one and
      // later team mates are skipped. With riders of teams A, B, A in the first three places, A
      // gets 0 and B gets 1.
      if (team.IsEmpty() || std::find(met.begin(), met.end(), team) != met.end()) continue;
      met.push_back(team);
      // Positions are stored counting from 0. A team with no rider in any standings keeps the
      // value it had.
      m_pTeamsData->SetPrevSeasonBestPilotFinalPos(team, static_cast<KIV::uint32>(i));
    }
  }
}

KIV::uint32 CareerTeamsModule::GetPrevSeasonBestPilotFinalPos(const CObjectId& teamId) {
  ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  // In the debut season there is no previous one to report, so the stored value is not even looked
  // at.
  if (m_pTeamsData == nullptr || queries == nullptr || queries->IsDebutSeason()) return kNoPosition;
  return m_pTeamsData->GetPrevSeasonBestPilotFinalPos(teamId);
}

// ---- interest, hiring and firing

CObjectId CareerTeamsModule::GetTeamInterestLevel(const CObjectId& teamId) {
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (season == nullptr) return CObjectId();
  // Worked out on each call and not stored, so a change of reputation or balance shows at once.
  return GameData::GetCareerTeamInterestLevel(teamId, static_cast<KIV::int32>(season->GetReputation()),
                                              GetSpecialOppBalance(teamId));
}

// ---- the offers of a transfer window

CareerTeamsModule::TeamList CareerTeamsModule::CandidateTeams() {
  TeamList teams;
  const int count = DB::GetCareerTeamCount();
  for (int i = 0; i < count; ++i) {
    const DB::CareerTeam* team = DB::GetCareerTeamAt(static_cast<KIV::uint32>(i));
    // Lower interest levels mean more interest, so hiring asks for a level at or below its
    // threshold, while the firing test in GenerateOffers asks for one at or above its own.
    if (team != nullptr && GameData::IsAtOrBelowHiringThreshold(GetTeamInterestLevel(team->GetId()))) teams.push_back(team->GetId());
  }
  return teams;
}

void CareerTeamsModule::ApplyFilters(TeamList& teams, const CObjectId& categoryKey, const CObjectId& teamKey,
                                     const CObjectId& interestKey) {
  // The steps run in a fixed order: shuffle, interest, team, category. As the sorts are stable,
  // the last one applied is the main order and earlier ones settle ties: with best category and
  // best interest both asked for, teams are grouped by category and ordered by interest inside
  // each group.
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  const CObjectId current = season != nullptr ? season->GetCurrentTeamId() : CObjectId();
  const CObjectId category = season != nullptr ? season->GetCurrentCategoryId() : CObjectId();

  if (categoryKey == SortRandomly() || teamKey == SortRandomly() || interestKey == SortRandomly()) {
    // The career's shuffles draw from the process-wide generator seeded at start-up.
    for (size_t i = 1; i < teams.size(); ++i) {
      // Each team is swapped with one at index 0 to i, itself included. One random key in any of
      // the three filters shuffles the whole list, and two or three still shuffle it once.
      std::swap(teams[i], teams[static_cast<size_t>(std::rand()) % (i + 1)]);
    }
  }
  if (interestKey == SortByBestTeamInterestLevel()) {
    OrderByRank(teams, [this](const CObjectId& team) { return InterestRank(GetTeamInterestLevel(team)); });
  }
  if (teamKey == CurrentTeam()) {
    // The current team stays just when it is already in the list, so in an offer run a team that
    // would not hire the player makes no renewal offer.
    const bool listed = !current.IsEmpty() && std::find(teams.begin(), teams.end(), current) != teams.end();
    teams.clear();
    if (listed) teams.push_back(current);
  } else {
    // Every other team key, the random one included, removes the current team.
    KeepIf(teams, [&](const CObjectId& team) { return team != current; });
    if (teamKey == SortByBestTeamLevel()) {
      OrderByRank(teams, [](const CObjectId& team) { return TeamLevelIndex(TeamLevelOf(team)); });
    } else if (teamKey == CurrentTeamLevel()) {
      const CObjectId level = TeamLevelOf(current);
      KeepIf(teams, [&](const CObjectId& team) { return TeamLevelOf(team) == level; });
    }
  }
  if (categoryKey == CurrentCategory()) {
    KeepIf(teams, [&](const CObjectId& team) { return GameData::FindOfficialChampionshipCategoryOfTeam(team) == category; });
  } else if (categoryKey == MX1() || categoryKey == MX2()) {
    KeepIf(teams, [&](const CObjectId& team) { return GameData::FindOfficialChampionshipCategoryOfTeam(team) == categoryKey; });
  } else if (categoryKey == SortByBestCategory()) {
    CObjectId gameMode;
    if (IPlayerChoices* choices = FindModuleOf<IPlayerChoices>(handler)) choices->GetGameModeId(gameMode);
    KIV::CGrowableArray<DB::CategoryRoster> categories;
    DB::GetCategoryRostersOfGameMode(gameMode, categories);
    // The rank is the category's place in the game mode's roster list; teams whose category is not
    // in it are dropped.
    OrderByRank(teams, [&](const CObjectId& team) {
      const CObjectId teamCategory = GameData::FindOfficialChampionshipCategoryOfTeam(team);
      for (int i = 0; i < categories.Count(); ++i) {
        if (categories[i].m_Category == teamCategory) return i;
      }
      return -1;
    });
  }
}

void CareerTeamsModule::GenerateOffers(const CObjectId& transferWindowId) {
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  // The firing test comes first, but its result stands only if the rules below produce an offer.
  m_bFired = season != nullptr && GameData::IsAtOrAboveFiringThreshold(GetTeamInterestLevel(season->GetCurrentTeamId()));
  // Each call replaces the earlier offers, so an unknown window leaves the list empty.
  m_aOffers.Clear();
  const DB::CareerTransferWindow* window = DB::FindCareerTransferWindow(transferWindowId);
  if (window != nullptr) {
    // The lock needs all three: the window checks for changes, the player has already changed
    // category this season, and this is not the first season of the table. It then replaces the
    // category filter of every rule by the current category.
    const bool categoryLocked = window->m_CategoryChangeCheck && season != nullptr &&
                                season->GetCategoryChangesCountInCurrentSeason() != 0 &&
                                season->GetSeasonId() != DB::GetCareerSeasonIdAt(0);
    const int max = window->m_MaxTeamOffers;
    for (const DB::CareerTransferOfferRule* rule : window->m_CareerTransferOfferRule.m_Entries) {
      if (rule == nullptr) continue;
      // Built again for each rule, because ApplyFilters removes teams from the list it is given.
      TeamList teams = CandidateTeams();
      ApplyFilters(teams, categoryLocked ? CurrentCategory() : rule->m_CategoryFilter, rule->m_TeamFilter,
                   rule->m_TeamInterestFilter);
      KIV::int32 added = 0;
      for (const CObjectId& team : teams) {
        // The window's maximum cuts across the rules: with a maximum of 3 and two rules of 2
        // offers each, the first adds 2 and the second just 1.
        if (m_aOffers.Count() >= max || added >= rule->m_Amount) break;
        // A team already offered by an earlier rule does not count towards this rule's amount; the
        // next team in the list takes its place.
        if (m_aOffers.Find(team) >= 0) continue;
        m_aOffers.PushBack(team);
        ++added;
      }
    }
  }
  // Nobody is let go without a team to go to; an unknown window offers nothing either.
  if (m_aOffers.IsEmpty()) m_bFired = false;
}

// ---- the special opponent

CObjectId CareerTeamsModule::ChooseSpecialOpponent() {
  ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (queries == nullptr || season == nullptr) return CObjectId();
  const CObjectId category = season->GetCurrentCategoryId();
  CObjectId rider;
  if (queries->GetLastEndedEventIndexWithResults() < 0) {
    // The first event: the second best rider of a random team of the player's team level.
    KIV::CGrowableArray<CObjectId> careerTeams;
    GameData::CollectCareerTeamsOfCategory(category, careerTeams);
    TeamList teams(careerTeams.begin(), careerTeams.end());
    // Keeps teams of the player's team level in random order. The filter also removes the current
    // team, so the first rival does not come from the player's own team list.
    ApplyFilters(teams, SortRandomly(), CurrentTeamLevel(), SortRandomly());
    if (teams.empty()) return CObjectId();
    KIV::CGrowableArray<CObjectId> riders;
    GameData::GetTeamPilotsByPerformance(teams.front(), &riders, true);
    if (riders.IsEmpty()) return CObjectId();
    // A team with a single rider gives that one.
    rider = riders[riders.Count() >= 2 ? 1 : 0];
  } else {
    // Later events: a rider among the four ahead of the player in the standings, or just behind.
    IParticipantsModule* participants = FindModuleOf<IParticipantsModule>(handler);
    GameData::EventResult standings;
    standings.InitForChampionship(kStandingsParticipants);
    season->GetChampionshipResult(category, standings, -1);
    const ParticipantId player = ParticipantId::ParticipantIdFromId(GameData::GetPlayerId(0));
    const int used = standings.GetUsedCount();
    // If the player is not found, the index stays just past the last rider, so the choice falls on
    // the last four of the standings.
    int playerIndex = used;
    for (int i = 0; i < used; ++i) {
      const GameData::ItemResults* item = standings.GetItem(i);
      if (item != nullptr && item->GetParticipant() == player) {
        playerIndex = i;
        break;
      }
    }
    // The window holds five places, the player's included. At index 7 it covers 3 to 7, four
    // riders ahead; at index 2 it covers 0 to 4, so two come from ahead and two from behind.
    const int start = playerIndex > 4 ? playerIndex - 4 : 0;
    const int end = std::min(start + 5, used);
    std::vector<CObjectId> candidates;
    for (int i = start; i < end; ++i) {
      const GameData::ItemResults* item = standings.GetItem(i);
      if (item == nullptr || item->GetParticipant() == player || participants == nullptr) continue;
      candidates.push_back(participants->GetRiderId(item->GetParticipant()));
    }
    if (m_pTeamsData == nullptr) return CObjectId();
    // The draw happens before the check for an empty list, so the seed moves on even when no rival
    // is found.
    const float r = Ran0Random::NextFloat(m_pTeamsData->m_iRandomSeed);
    // The well-known ran0 scheme XORs the seed with this mask, and a seed equal to it becomes
    // zero, a state the generator cannot leave. The seed is therefore moved one below.
    if (m_pTeamsData->m_iRandomSeed == Ran0Random::kMask) m_pTeamsData->m_iRandomSeed = Ran0Random::kMask - 1;
    if (candidates.empty()) return CObjectId();
    // A draw of 0.5 with 4 candidates scales to 1.9998 and picks index 1. The limit on the next
    // line keeps the index inside the list whatever the draw.
    const double scaled = static_cast<double>(r) * kOpponentDrawScale * static_cast<double>(candidates.size());
    const size_t index = std::min(static_cast<size_t>(scaled), candidates.size() - 1);
    rider = candidates[index];
  }
  // A rider without a pilot record is returned as the null id, the same answer as no rival at all.
  const DB::IPilot* pilot = GameData::FindPilot(rider);
  return pilot != nullptr ? pilot->GetId() : CObjectId();
}
