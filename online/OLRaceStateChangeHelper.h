#pragma once
// OLRaceStateChangeHelper: the sprint season's part in its races. It follows each race it is handed
// from its set-up until it is left; when the race asks for its change of state (notification 252),
// the race is switched to its "Game" state.
#include "genericlib/IObject.h"
#include "modules/ModuleInterfaces.h"

class OLRaceStateChangeHelper : public IGameModeRaceBehaviourModule, public IObject {
 public:
  static const ClassID s_ClassID;  // "OLRaceStateChangeHelper", parent "IGameModeRaceBehaviourModule"
  static constexpr int kNoteStateChange = 252;
  static constexpr const char* kGameState = "Game";

  ~OLRaceStateChangeHelper() override { DetachRace(); }
  const ClassID& GetClassID() const override { return s_ClassID; }
  void AttachRace(CAbsRace& race, GameData::EventContainer* event) override;
  void DetachRace() override;
  void OnRaceResultsFinal() override {}
  void OnNotify(IObject* source, int code, int argument) override;
  CAbsRace* GetRace() const { return m_pRace; }

 private:
  CAbsRace* m_pRace = nullptr;
};
