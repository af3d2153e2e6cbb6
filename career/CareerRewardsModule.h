#pragma once
// CareerRewardsModule: the reputation an event of the player's category earns (the championship,
// the weekend place, the result against the special opponent, the team's points objective), each
// reward from the career tables with a random spread that never changes its sign. The values live
// from one computation to the next and are not saved.
#include "career/CareerModuleInterfaces.h"

namespace KIV::Metadata {
class Class;
}

class CareerRewardsModule : public ICareerRewardsModule {
 public:
  static const ClassID s_ClassID;  // "CareerRewardsModule", parent "ICareerRewardsModule"
  static constexpr const char* kTeamObjectiveAchievedEvent = "GameLogic/Career/TeamObjectiveAchieved";

  CareerRewardsModule() = default;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void ComputeRewards() override;
  void ApplyRewards() override;
  bool IsChampionshipRewarded() override { return m_bChampionshipRewarded; }
  bool HasBeatenSpecialOpponent() override { return m_Outcome.m_bSpecialOpponentBeaten; }
  bool IsTeamObjectiveAchieved() override { return m_Outcome.m_bTeamObjectiveAchieved; }
  KIV::int32 GetChampionshipReward() override { return m_iChampionshipReward; }
  KIV::int32 GetPositionReward() override { return m_iPositionReward; }
  KIV::int32 GetSpecialOpponentReward() override { return m_iSpecialOpponentReward; }
  KIV::int32 GetTeamReward() override { return m_iTeamReward; }
  KIV::int32 GetTotalReward() override;
  KIV::uint32 GetReputationBefore() override { return m_uiReputationBefore; }
  KIV::uint32 GetReputationAfter() override { return m_uiReputationAfter; }

  // The reward moved by a draw in [min, max] (bounds in either order) on the seed, kept on its side of
  // zero: a positive reward never turns negative, a zero or negative one never positive.
  static KIV::int32 Spread(KIV::int32 reward, KIV::int32 min, KIV::int32 max, KIV::int32& seed);
  // The reputation after adding the total, within the bounds (and never below zero).
  static KIV::uint32 BoundedReputation(KIV::uint32 reputation, KIV::int32 total, KIV::int32 min, KIV::int32 max);

  // What the last computation found of the event's two objectives, read by the career's questions
  // ("TeamObjectiveReachedBool", "SpecialOpponentDefeatedBool") through the registry entry the
  // career publishes it under.
  struct EventOutcome {
    bool m_bTeamObjectiveAchieved = false;
    bool m_bSpecialOpponentBeaten = false;
    static KIV::Metadata::Class* GetMetadata();
  };
  static constexpr const char* kOutcomeEntry = "Career.Rewards";
  EventOutcome* GetOutcomeRecord() { return &m_Outcome; }

 private:
  bool m_bApplied = false;
  bool m_bChampionshipRewarded = false;
  EventOutcome m_Outcome;
  KIV::int32 m_iChampionshipReward = 0;
  KIV::int32 m_iPositionReward = 0;
  KIV::int32 m_iSpecialOpponentReward = 0;
  KIV::int32 m_iTeamReward = 0;
  KIV::uint32 m_uiReputationBefore = 0;
  KIV::uint32 m_uiReputationAfter = 0;
};
