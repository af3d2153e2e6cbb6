#pragma once
// One line per stage of play the director goes through, under the log context "/GAME/STAGE":
// "stage: start-up", "stage: main menu", "stage: quick race", "stage: race loading", "stage: race",
// "stage: results", "stage: quit". A stage is told once when it begins (the menu states a stage walks
// through, such as a page shown again, do not repeat it). The race adds its own lines under the same
// context while it runs (the leader, his lap and the race time every 30 s of race time).
#include "flow/menu/MenuInterfaces.h"

class GameStageLog : public FSMMenuStateEventsObserver {
 public:
  // The stage a menu state begins, or null when the state begins none.
  static const char* StageOfMenuState(const char* fsmName, const CObjectId& state);

  // Tells the stage when it differs from the last one told.
  void Enter(const char* stage);
  const char* GetStage() const { return m_pStage; }

  void OnStateEntered(const FSMMenuStateEvent& event) override;

 private:
  const char* m_pStage = nullptr;
};
