/*
 * Runs a single clean-up of absent participants when a menu state is entered, then reports itself
 * done.
 */
#include "screens/online/OL_HideDisconnectedPlayerBehaviour.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/MemoryHelpers.h"
#include "online/race/NetRaceMng.h"
#include "screens/online/OnlineRaceHudAccess.h"

const ClassID OL_HideDisconnectedPlayerBehaviour::s_ClassID("OL_HideDisconnectedPlayerBehaviour",
                                                            &StateBehaviour::s_ClassID);

StateBehaviour* OL_HideDisconnectedPlayerBehaviour::Create() { return MemNew<OL_HideDisconnectedPlayerBehaviour>(); }

void OL_HideDisconnectedPlayerBehaviour::OnEnter() {
  if (GetCurrentRace() != nullptr) {
    if (ONLINE::NetRaceMng* manager = Screens::GetCurrentNetRaceManager()) manager->DeactivateAbsentParticipants();
  }
  // Set even when there is no race or manager, so a state that waits for IsDone is not held up.
  m_bDone = true;
}
