/*
 * Turns the result of one career event into four signed reputation rewards and adds their sum to
 * the player's reputation. ComputeRewards books the event's places, gets the player's positions
 * from the queries module, looks up the base rewards in the career tables and moves them by random
 * draws in Spread. ApplyRewards works from the rewards stored by the last computation, so it has
 * to run after ComputeRewards. Both read the career configuration values and use a
 * default-constructed record when none is configured.
 */
#include "career/CareerRewardsModule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "db/CareerLookups.h"
#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/GameModeConfigs.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "modules/Module.h"

const ClassID CareerRewardsModule::s_ClassID("CareerRewardsModule", &ICareerRewardsModule::s_ClassID);

KIV::Metadata::Class* CareerRewardsModule::EventOutcome::GetMetadata() {
  using R = EventOutcome;
  // The 2 matches the two properties added below, so a new property needs both an Add and a higher
  // count.
  return DescribeClass<R, 2>({"CareerRewardsModule::EventOutcome"}, [](ClassProperties& p) {
    p.Add<GBool>("m_bTeamObjectiveAchieved", offsetof(R, m_bTeamObjectiveAchieved), sizeof(R::m_bTeamObjectiveAchieved));
    p.Add<GBool>("m_bSpecialOpponentBeaten", offsetof(R, m_bSpecialOpponentBeaten), sizeof(R::m_bSpecialOpponentBeaten));
  });
}

namespace {

// The scale that keeps a draw of the generator below 1 (0.9999 in single precision).
constexpr double kSpreadDrawScale = 0.9998999834060669;

// A rider missing from a result stands at the largest position: rewarded as last, not as first.
KIV::int32 PositionOrLast(KIV::int32 position) {
  // With a maximum of, say, 20 opponents, -1 becomes 20, while 0, the leader's position, passes
  // unchanged.
  return position < 0 ? static_cast<KIV::int32>(DB::GetRaceMaxOpponentsCount()) : position;
}

}  // namespace

// Draws a whole number d within the bounds, adds it to the reward and stops the sum at zero if it
// would change sides. With reward 10, bounds -5 and 5 and r = 0.95, width is 11, the scaled
// product is about 10.4, d is -5 + 10 = 5 and the result is 15.
KIV::int32 CareerRewardsModule::Spread(KIV::int32 reward, KIV::int32 min, KIV::int32 max, KIV::int32& seed) {
  const KIV::int32 lo = std::min(min, max);
  const float r = Ran0Random::NextFloat(seed);
  // The ran0 scheme XORs its seed with the mask, so a seed equal to the mask would become a zero
  // state that yields zero on each draw. Moving it down by one keeps later draws going.
  if (seed == Ran0Random::kMask) seed = Ran0Random::kMask - 1;
  const float scaled = static_cast<float>(static_cast<double>(r) * kSpreadDrawScale);
  // The cast widens max before the subtraction, because bounds far apart would overflow 32 bits.
  const float width = static_cast<float>(static_cast<KIV::int64>(max) - lo + 1);
  const KIV::int64 d = lo + static_cast<KIV::int64>(std::trunc(static_cast<double>(scaled) * static_cast<double>(width)));
  const KIV::int64 n = std::clamp<KIV::int64>(reward + d, INT32_MIN, INT32_MAX);
  // A reward of 3 with d = -5 gives 0, not -2. A reward of zero falls to the next line, so it can
  // still turn negative but not positive.
  if (reward > 0) return n < 0 ? 0 : static_cast<KIV::int32>(n);
  return n > 0 ? 0 : static_cast<KIV::int32>(n);
}

KIV::uint32 CareerRewardsModule::BoundedReputation(KIV::uint32 reputation, KIV::int32 total, KIV::int32 min,
                                                   KIV::int32 max) {
  // Signed 64-bit arithmetic lets a loss larger than the reputation go below zero instead of
  // wrapping: 50 with a total of -80 gives -30, which a minimum of 0 lifts to 0.
  KIV::int64 s = static_cast<KIV::int64>(reputation) + total;
  if (s < min) {
    s = min;
  } else if (s > max) {
    s = max;
  }
  // The reputation is unsigned: a negative minimum must not wrap it to a huge value.
  return static_cast<KIV::uint32>(std::clamp<KIV::int64>(s, 0, 0xFFFFFFFFll));
}

KIV::int32 CareerRewardsModule::GetTotalReward() {
  // Casting the first term makes the whole sum 64-bit, so four large rewards saturate at the int32
  // limits instead of overflowing.
  const KIV::int64 total = static_cast<KIV::int64>(m_iTeamReward) + m_iSpecialOpponentReward + m_iPositionReward +
                           m_iChampionshipReward;
  return static_cast<KIV::int32>(std::clamp<KIV::int64>(total, INT32_MIN, INT32_MAX));
}

void CareerRewardsModule::ComputeRewards() {
  // Results are cleared before the modules are looked up, so a handler lacking one of them leaves
  // zero rewards rather than those of the previous event.
  m_bApplied = false;
  m_bChampionshipRewarded = false;
  m_Outcome.m_bSpecialOpponentBeaten = false;
  m_Outcome.m_bTeamObjectiveAchieved = false;
  m_iChampionshipReward = 0;
  m_iPositionReward = 0;
  m_iSpecialOpponentReward = 0;
  m_iTeamReward = 0;
  ICareerDynamicQueriesModule* queries = FindModuleOf<ICareerDynamicQueriesModule>(handler);
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  ICareerTeamsModule* teams = FindModuleOf<ICareerTeamsModule>(handler);
  if (queries == nullptr || season == nullptr || teams == nullptr) return;

  // The event's places are booked; the special opponent was counted when the event ended.
  season->CompleteCurrentEventInfo(false);
  m_uiReputationBefore = season->GetReputation();
  const CObjectId category = season->GetCurrentCategoryId();
  const CObjectId team = season->GetCurrentTeamId();
  const CObjectId opponent = season->GetActualSpecialOpponentId();
  const CObjectId opponentTeam = GameData::GetPilotTeamId(opponent);
  const ParticipantId player = ParticipantId::ParticipantIdFromId(GameData::GetPlayerId(0));

  const KIV::int32 championship = PositionOrLast(queries->GetChampionshipPosition(player, category, -1));
  const KIV::int32 weekend = PositionOrLast(queries->GetWeekendPosition(player, category, -1));
  // Preset to last place, the value that stands if the query does not write one for the opponent.
  KIV::uint32 opponentWeekend = static_cast<KIV::uint32>(DB::GetRaceMaxOpponentsCount());
  queries->FindWeekendPositionOfRider(opponentWeekend, opponent, category, -1);
  const KIV::uint32 objective = season->GetTeamPointsObjective();
  const KIV::uint32 points = queries->GetWeekendPointsAt(category, weekend, -1);
  const bool last = queries->IsLastSeasonEvent();
  const KIV::int32 event = season->GetCurrentEventIndex();

  // Before the first event nothing was decided (event -1 would read the current standings).
  const bool decidedBefore = event > 0 && queries->IsChampionshipDecided(category, event - 1);
  const bool decidedNow = event >= 0 && queries->IsChampionshipDecided(category, event) && !decidedBefore &&
                          championship == 0;
  // The championship pays at one event per season: to a leading player when the title is decided,
  // to others at the last event. If the title falls at event 9 of 0 to 11, a leader is paid at 9;
  // at 10 and 11 decidedBefore is true, and the last-event case excludes position 0.
  m_bChampionshipRewarded = !queries->IsDebutSeason() && (decidedNow || (last && championship != 0));
  if (m_bChampionshipRewarded) m_iChampionshipReward = DB::GetChampionshipPositionReward(category, championship);
  m_iPositionReward = DB::GetWeekendPositionReward(category, weekend);
  // The comparison is strict, so a player and an opponent who are both put last do not count as a
  // win for the player.
  m_Outcome.m_bSpecialOpponentBeaten = static_cast<KIV::uint32>(weekend) < opponentWeekend;
  m_iSpecialOpponentReward = DB::GetCareerSpOpponentReward(category, team, opponentTeam, m_Outcome.m_bSpecialOpponentBeaten);
  // An objective of 0 is met even without points.
  m_Outcome.m_bTeamObjectiveAchieved = points >= objective;
  m_iTeamReward = DB::GetCareerTeamReward(category, team, m_Outcome.m_bTeamObjectiveAchieved, weekend);

  const DB::CareerCfgValues* configured = DB::GetCareerCfgValues();
  const DB::CareerCfgValues defaults;
  const DB::CareerCfgValues& v = configured != nullptr ? *configured : defaults;
  // One seed runs through all the draws by reference, so adding, removing or reordering a draw
  // changes those after it.
  KIV::int32 seed = static_cast<KIV::int32>(GameData::ModeSeedMicroseconds());
  // A championship reward of zero skips its draw, since Spread could push it below zero. The other
  // three rewards are spread even when they are zero.
  if (m_bChampionshipRewarded && m_iChampionshipReward != 0) {
    m_iChampionshipReward =
        Spread(m_iChampionshipReward, v.m_ChampRewReputationRandMin, v.m_ChampRewReputationRandMax, seed);
  }
  m_iPositionReward = Spread(m_iPositionReward, v.m_PosRewReputationRandMin, v.m_PosRewReputationRandMax, seed);
  m_iSpecialOpponentReward =
      Spread(m_iSpecialOpponentReward, v.m_SpOppRewReputationRandMin, v.m_SpOppRewReputationRandMax, seed);
  m_iTeamReward = Spread(m_iTeamReward, v.m_TeamRewReputationRandMin, v.m_TeamRewReputationRandMax, seed);

  // Raised last, so a listener that asks this module for its rewards finds the final values.
  if (m_Outcome.m_bTeamObjectiveAchieved) {
    if (EventRegistry* events = EventRegistry::GetInstance()) {
      events->RaiseEvent(kTeamObjectiveAchievedEvent, nullptr, nullptr);
    }
  }
}

void CareerRewardsModule::ApplyRewards() {
  ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(handler);
  if (season == nullptr) return;
  const DB::CareerCfgValues* configured = DB::GetCareerCfgValues();
  const DB::CareerCfgValues defaults;
  const DB::CareerCfgValues& v = configured != nullptr ? *configured : defaults;
  // The sum starts from the reputation the season holds now, not from m_uiReputationBefore.
  season->SetReputation(BoundedReputation(season->GetReputation(), GetTotalReward(), v.m_MinReputation,
                                          v.m_MaxReputation));
  // Read back from the season module, so the value reported is the one it holds after the change.
  m_uiReputationAfter = season->GetReputation();
  m_bApplied = true;
}
