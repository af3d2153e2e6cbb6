/*
 * Applies a stored choice of players to the selection service on entry, raises a label naming the
 * resulting player, then runs the ProceedState entry. The setters only store values, which are
 * kept, so a later entry applies them again.
 */
#include "flow/states/PlayerSelectorState.h"

#include <cstdio>

#include "flow/states/StateServices.h"

const ClassID PlayerSelectorState::s_ClassID("PlayerSelectorState", &ProceedState::s_ClassID);

void PlayerSelectorState::SetCurrentPlayer(unsigned int player) {
  m_bHasCurrentPlayer = true;
  m_uCurrentPlayer = player;
}

void PlayerSelectorState::AddPlayer(unsigned int player) {
  if (m_iAddCount < kMaxPlayers) m_Add[m_iAddCount++] = player;
}

void PlayerSelectorState::RemovePlayer(unsigned int player) {
  if (m_iRemoveCount < kMaxPlayers) m_Remove[m_iRemoveCount++] = player;
}

void PlayerSelectorState::OnEnterHook() {
  MenuStates::IPlayerSelectionAccess* access = MenuStates::GetPlayerSelectionAccess();
  MenuStates::IPlayerSelectionService* service =
      access != nullptr ? access->FindService(GetMacroController()) : nullptr;
  if (service != nullptr) {
    if (m_bHasCurrentPlayer) service->SelectPlayer(m_uCurrentPlayer);
    for (int i = 0; i < m_iAddCount; ++i) service->ApplyPlayer(m_Add[i]);
    for (int i = 0; i < m_iRemoveCount; ++i) service->ApplyPlayer(m_Remove[i]);
    char label[32];
    // Read after the calls above, so the label reflects them: a service reporting player 2 gives
    // "PROCEED_PLAYER2".
    std::snprintf(label, sizeof(label), "PROCEED_PLAYER%d", static_cast<int>(service->GetSelectedPlayer()));
    RaiseLabel(label);
  }
  ProceedState::OnEnterHook();
}
