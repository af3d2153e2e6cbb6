/*
 * Clears the lobby's chosen track on entry if it is still the voting placeholder. The checks go
 * from the online module through the current event and the host role to the lobby's player choice,
 * and the first that fails ends the entry with nothing changed.
 */
#include "online/behaviours/OL_ResetVotingStateBehaviour.h"

#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID OL_ResetVotingStateBehaviour::s_ClassID("OL_ResetVotingStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_ResetVotingStateBehaviour::Create() { return MemNew<OL_ResetVotingStateBehaviour>(); }

void OL_ResetVotingStateBehaviour::OnEnter() {
  const IOnlineModule* online = FindModuleOf<IOnlineModule>(m_pContext);
  if (online == nullptr) return;
  // A weekend in progress keeps the track its races were voted on.
  GameData::EventContainer* event = online->GetCurrentEventContainer();
  // A null event passes this test, as there is then no weekend to protect.
  if (event != nullptr && event->FindActiveContainer(GameData::ContainerClass::WeekendContainer) != nullptr) return;
  if (!online->IsHost()) return;
  const IOnlineLobbyModule* lobby = FindModuleOf<IOnlineLobbyModule>(m_pContext);
  GameData::OLPlayerChoice* choice = lobby != nullptr ? lobby->GetPlayerChoice() : nullptr;
  // A track that was really chosen fails the comparison and is kept.
  if (choice != nullptr && choice->TrackId == CObjectId(kVotingTrack)) choice->TrackId = CObjectId();
}
