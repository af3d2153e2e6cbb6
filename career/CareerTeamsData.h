#pragma once
// The state the career keeps of every career racing team: its record against the special opponents
// and the best final position of its riders in the previous season.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

struct CareerTeamState {
  static constexpr KIV::uint32 kNoPosition = 31;
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_oTeamId;  // the null id: a free slot
  KIV::uint32 m_uiVictoriesAgainstSpecialOpp = 0;
  KIV::uint32 m_uiDefeatsAgainstSpecialOpp = 0;
  KIV::uint32 m_uiPrevSeasonBestPilotFinalPos = kNoPosition;
};

class CareerTeamsData {
 public:
  static constexpr int kStateCount = 100;

  // kStateCount states, the first ones taking the career teams of the table in its order.
  CareerTeamsData();

  CareerTeamState* FindTeamState(const CObjectId& teamId);
  const CareerTeamState* FindTeamState(const CObjectId& teamId) const;
  // The team's state, made in the first free slot when it has none; null for a team outside the career
  // teams table, the null id or a full list.
  CareerTeamState* AddTeam(const CObjectId& teamId);
  void AddAllCareerTeams();
  void SetPrevSeasonBestPilotFinalPos(const CObjectId& teamId, KIV::uint32 position);
  KIV::uint32 GetPrevSeasonBestPilotFinalPos(const CObjectId& teamId) const;
  void ClearSpecialOpponentRecords();

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<CareerTeamState> m_aCareerTeamsState;
  KIV::int32 m_iRandomSeed = 0;
};

}  // namespace GameData
