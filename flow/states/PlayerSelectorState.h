#pragma once
// PlayerSelectorState: a ProceedState that chooses a player on entry. It selects "CurrentPlayer" with
// the player-selection service, passes it the players to add and then those to remove, and raises
// "PROCEED_PLAYER<n>" with the player the service then reports, before proceeding as a ProceedState.
// Without the service it only proceeds.
#include "flow/states/ProceedState.h"

class PlayerSelectorState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "PlayerSelectorState", parent ProceedState
  static constexpr int kMaxPlayers = 8;

  PlayerSelectorState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : ProceedState(labelHandler, name, controller) {}

  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetCurrentPlayer(unsigned int player);
  // Values past the eighth are ignored.
  void AddPlayer(unsigned int player);
  void RemovePlayer(unsigned int player);

  bool HasCurrentPlayer() const { return m_bHasCurrentPlayer; }
  KIV::uint32 GetCurrentPlayer() const { return m_uCurrentPlayer; }
  int GetAddCount() const { return m_iAddCount; }
  int GetRemoveCount() const { return m_iRemoveCount; }

 protected:
  void OnEnterHook() override;

 private:
  bool m_bHasCurrentPlayer = false;
  KIV::uint32 m_uCurrentPlayer = 0;
  KIV::uint32 m_Add[kMaxPlayers] = {};
  KIV::uint32 m_Remove[kMaxPlayers] = {};
  int m_iAddCount = 0;
  int m_iRemoveCount = 0;
};
