/*
 * Fill copies the finished reward figures into the view and works out no reward itself. Amounts
 * and reached flags come from the rewards module, the team's points target and the opponent's
 * identity from the season module, and places from the dynamic queries. The places arrive counted
 * from zero and are raised by one for display. The three modules and the view must be present
 * before the first value is written, so a failed Fill leaves the view untouched.
 */
#include "screens/career/CareerRewardsController.h"

#include "db/DBLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerRewardsController::StaticClassId() {
  static const Screens::PageClassId id("CareerRewardsController");
  return id;
}

bool CareerRewardsController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* rewards = Screens::FindPageModule<ICareerRewardsModule>(macro);
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (rewards == nullptr || season == nullptr || queries == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  const unsigned before = rewards->GetReputationBefore();
  const unsigned after = rewards->GetReputationAfter();
  // The animated total starts at the old reputation, the same number as "ReputationBeforeRewards",
  // which leaves the page a range to count through up to "ReputationAfterRewards".
  Screens::SetValue(view, "AnimatedTotalReputation", before);
  Screens::SetValue(view, "ReputationBeforeRewards", before);
  Screens::SetValue(view, "ReputationAfterRewards", after);
  // The total is the module's own figure and is not derived from after minus before, so a change
  // to one does not carry over to the other.
  const int total = rewards->GetTotalReward();
  Screens::SetValue(view, "TotReputationRewarded", total);

  const CObjectId category = season->GetCurrentCategoryId();
  const ParticipantId player = CareerPages::LocalPlayer();
  // The category and the player's participant id are fetched once and reused for the championship
  // query below, so both places concern the same rider and category. An index of 0 is shown as
  // place 1.
  const int weekendPosition = queries->GetWeekendPosition(player, category, -1) + 1;
  Screens::SetValue(view, "WeekendPosition", weekendPosition);
  Screens::SetValue(view, "WeekendPositionRewardValue", static_cast<int>(rewards->GetPositionReward()));

  const unsigned teamPoints = season->GetTeamPointsObjective();
  Screens::SetValue(view, "TeamObjPoints", teamPoints);
  Screens::SetValue(view, "TeamRewardValue", static_cast<int>(rewards->GetTeamReward()));
  Screens::SetValue(view, "TeamObjAchieved", rewards->IsTeamObjectiveAchieved());

  const CObjectId opponentId = season->GetActualSpecialOpponentId();
  // An opponent that cannot be found costs the page just his three name fields. His place, reward
  // and reached flag are still written below.
  if (const DB::IPilot* opponent = GameData::FindPilot(opponentId)) {
    Screens::SetValue(view, "SpOpponentCompleteName", opponent->GetCompleteName());
    Screens::SetValue(view, "SpOpponentShortName", opponent->GetShortName());
    Screens::SetValue(view, "SpOpponentSurname", opponent->GetSurname());
  }
  // The opponent is known by his rider id, whereas the query takes a participant, hence the
  // conversion. His place is counted like the player's, so index 4 becomes place 5 and the two can
  // be compared.
  const int opponentPosition =
      queries->GetWeekendPosition(ParticipantId::ParticipantIdFromId(opponentId), category, -1) + 1;
  Screens::SetValue(view, "SpOpponentWeekendPosition", opponentPosition);
  Screens::SetValue(view, "SpOpponentRewardValue", static_cast<int>(rewards->GetSpecialOpponentReward()));
  Screens::SetValue(view, "SpOpponentObjAchieved", rewards->HasBeatenSpecialOpponent());

  // The flag also decides whether the championship query runs at all, and the page receives it so
  // that it can tell a real place from the filler one.
  const bool champEnabled = rewards->IsChampionshipRewarded();
  Screens::SetValue(view, "ChampPositionObjEnabled", champEnabled);
  // Without the objective the page shows a place no rider can hold.
  const int champPosition = champEnabled ? queries->GetChampionshipPosition(player, category, -1) + 1
                                         : static_cast<int>(DB::GetRaceMaxOpponentsCount()) + 1;
  Screens::SetValue(view, "ChampPosition", champPosition);
  Screens::SetValue(view, "ChampPositionRewardValue", static_cast<int>(rewards->GetChampionshipReward()));
  CareerPages::Log().Info("rewards: reputation %u -> %u (%+d), weekend place %d (%+d), team objective %u point(s)%s "
                          "(%+d), special opponent place %d%s (%+d), championship place %d%s (%+d)",
                          before, after, total, weekendPosition, static_cast<int>(rewards->GetPositionReward()),
                          teamPoints, rewards->IsTeamObjectiveAchieved() ? " reached" : " missed",
                          static_cast<int>(rewards->GetTeamReward()), opponentPosition,
                          rewards->HasBeatenSpecialOpponent() ? " beaten" : " not beaten",
                          static_cast<int>(rewards->GetSpecialOpponentReward()), champPosition,
                          champEnabled ? "" : " (no objective)", static_cast<int>(rewards->GetChampionshipReward()));
  return true;
}
