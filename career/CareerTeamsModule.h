#pragma once
// CareerTeamsModule: the career teams' view of the player, computed from the career tables, the
// player's reputation and his results against each team's special opponents (kept in the career
// record's teams data, which the career's controller binds). The offers and the firing decision of
// a transfer window live until the next window; they are not saved.
#include <vector>

#include "career/CareerModuleInterfaces.h"

namespace DB {
struct CareerTransferOfferRule;
}
namespace GameData {
class CareerTeamsData;
}

class CareerTeamsModule : public ICareerTeamsModule {
 public:
  static const ClassID s_ClassID;  // "CareerTeamsModule", parent "ICareerTeamsModule"
  // The position of a team without a previous season.
  static constexpr KIV::uint32 kNoPosition = 31;
  // The standings read at the season's end are prepared for this many riders.
  static constexpr int kStandingsParticipants = 32;

  CareerTeamsModule() = default;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Bind(GameData::CareerTeamsData* teamsData) { m_pTeamsData = teamsData; }

  KIV::uint32 GetVictoriesAgainstSpecialOpp(const CObjectId& teamId) override;
  KIV::uint32 GetDefeatsAgainstSpecialOpp(const CObjectId& teamId) override;
  KIV::int32 GetSpecialOppBalance(const CObjectId& teamId) override;
  void AddVictoryAgainstSpecialOpp(const CObjectId& teamId) override;
  void AddDefeatAgainstSpecialOpp(const CObjectId& teamId) override;
  void StorePrevSeasonBestPositions() override;
  KIV::uint32 GetPrevSeasonBestPilotFinalPos(const CObjectId& teamId) override;
  void GenerateOffers(const CObjectId& transferWindowId) override;
  bool IsFiredByCurrentTeam() override { return m_bFired; }
  const KIV::CGrowableArray<CObjectId>& GetOffers() override { return m_aOffers; }
  CObjectId GetTeamInterestLevel(const CObjectId& teamId) override;
  CObjectId ChooseSpecialOpponent() override;

 private:
  using TeamList = std::vector<CObjectId>;
  // The career teams, in table order, interested enough to hire the player.
  TeamList CandidateTeams();
  // An offer rule's filters on a team list, in their order; the category key is the rule's unless
  // the window locks the player's category.
  void ApplyFilters(TeamList& teams, const CObjectId& categoryKey, const CObjectId& teamKey,
                    const CObjectId& interestKey);

  GameData::CareerTeamsData* m_pTeamsData = nullptr;
  KIV::CGrowableArray<CObjectId> m_aOffers;
  bool m_bFired = false;
};
