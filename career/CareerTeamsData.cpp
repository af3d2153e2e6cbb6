/*
 * Keeps the career's team states in an array sized once, where a null team id marks a free slot.
 * The constructor fills it from the career teams table through AddTeam, which is where slots are
 * claimed, and the other methods find a team by a linear search.
 */
#include "career/CareerTeamsData.h"

#include <algorithm>
#include <cstddef>

#include "db/CareerLookups.h"
#include "db/records/CareerRecords.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

CareerTeamsData::CareerTeamsData() {
  m_aCareerTeamsState.Resize(kStateCount);
  AddAllCareerTeams();
}

const CareerTeamState* CareerTeamsData::FindTeamState(const CObjectId& teamId) const {
  // Free slots carry the null id, so without this check a search for it would return one of them
  // as a team.
  if (teamId.IsEmpty()) return nullptr;
  for (const CareerTeamState& state : m_aCareerTeamsState) {
    if (state.m_oTeamId == teamId) return &state;
  }
  return nullptr;
}

CareerTeamState* CareerTeamsData::FindTeamState(const CObjectId& teamId) {
  return const_cast<CareerTeamState*>(static_cast<const CareerTeamsData*>(this)->FindTeamState(teamId));
}

CareerTeamState* CareerTeamsData::AddTeam(const CObjectId& teamId) {
  if (CareerTeamState* state = FindTeamState(teamId)) return state;
  if (teamId.IsEmpty() || DB::FindCareerTeam(teamId) == nullptr) return nullptr;
  for (CareerTeamState& state : m_aCareerTeamsState) {
    if (!state.m_oTeamId.IsEmpty()) continue;
    // The slot is reset before it is claimed, so the new team starts with zero counts and
    // kNoPosition whatever the slot held.
    state = CareerTeamState();
    state.m_oTeamId = teamId;
    return &state;
  }
  return nullptr;
}

void CareerTeamsData::AddAllCareerTeams() {
  // Limited to the slots there are: a table of 120 teams would give 100 states, and the last 20
  // teams would have none.
  const int count = std::min(DB::GetCareerTeamCount(), kStateCount);
  for (int i = 0; i < count; ++i) {
    if (const DB::CareerTeam* team = DB::GetCareerTeamAt(static_cast<KIV::uint32>(i))) AddTeam(team->GetId());
  }
}

void CareerTeamsData::SetPrevSeasonBestPilotFinalPos(const CObjectId& teamId, KIV::uint32 position) {
  // A team without a state is ignored; no slot is made for it here.
  if (CareerTeamState* state = FindTeamState(teamId)) state->m_uiPrevSeasonBestPilotFinalPos = position;
}

KIV::uint32 CareerTeamsData::GetPrevSeasonBestPilotFinalPos(const CObjectId& teamId) const {
  const CareerTeamState* state = FindTeamState(teamId);
  // An unknown team reads the same as one with no stored position.
  return state != nullptr ? state->m_uiPrevSeasonBestPilotFinalPos : CareerTeamState::kNoPosition;
}

// The previous season's positions and the slots themselves are kept.
void CareerTeamsData::ClearSpecialOpponentRecords() {
  for (CareerTeamState& state : m_aCareerTeamsState) {
    state.m_uiVictoriesAgainstSpecialOpp = 0;
    state.m_uiDefeatsAgainstSpecialOpp = 0;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CareerTeamState::GetMetadata() {
  using R = CareerTeamState;
  // The number in the template arguments equals the number of properties added below, so a new
  // field has to change both.
  return DescribeClass<R, 4>({"GameData::CareerTeamState"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oTeamId", offsetof(R, m_oTeamId), sizeof(CObjectId));
    p.Add<GInt>("m_uiVictoriesAgainstSpecialOpp", offsetof(R, m_uiVictoriesAgainstSpecialOpp), sizeof(GInt));
    p.Add<GInt>("m_uiDefeatsAgainstSpecialOpp", offsetof(R, m_uiDefeatsAgainstSpecialOpp), sizeof(GInt));
    p.Add<GInt>("m_uiPrevSeasonBestPilotFinalPos", offsetof(R, m_uiPrevSeasonBestPilotFinalPos), sizeof(GInt));
  });
}

KIV::Metadata::Class* CareerTeamsData::GetMetadata() {
  using R = CareerTeamsData;
  return DescribeClass<R, 2>({"GameData::CareerTeamsData"}, [](ClassProperties& p) {
    p.AddArray<CareerTeamState>("m_aCareerTeamsState", offsetof(R, m_aCareerTeamsState), sizeof(R::m_aCareerTeamsState));
    p.Add<GInt>("m_iRandomSeed", offsetof(R, m_iRandomSeed), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

}  // namespace GameData
