#include "online/session/SprintSeasonSessionModule.h"

#include "online/session/GameModeConfAccess.h"

namespace ONLINE {

const ClassID SprintSeasonSessionModule::s_ClassID("SprintSeasonSessionModule", &BaseGameModeSessionModule::s_ClassID);

bool SprintSeasonSessionModule::RunsStep(KIV::uint64 stepId) {
  if (stepId == s_RaceStep.ToUInt64()) return m_pConfiguration->IsSeasonRaceRunning();
  return true;
}

// A season has no results message.
bool SprintSeasonSessionModule::OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) {
  (void)stream;
  (void)sender;
  return true;
}

}  // namespace ONLINE
