#pragma once
// PauseDialogController: the page controller of the in-race pause menu. Making it pauses the race
// and switches to the pause camera; its actions resume, retire, restart, quick-restart or leave
// the race, switch the menu music and the pad vibration, and hand the chosen label to the menu
// state, whose machine takes the transition. The race stays paused until an action resumes it or
// the flow leaves the race: the page's end does not resume it.
//
// Events: "UI/Race/Pause/Enter" when the page is made, "UI/Race/Pause/Exit" when it goes,
// "UI/Race/Pause/Resume" on "BACK" and "LEAVE_TO_BOX".
#include "flow/controllers/ViewController.h"
#include "genericlib/events/EventRegistry.h"

class BaseRaceMacroController;

const ClassID& PauseDialogControllerClassId();  // "PauseDialogController", parent "ViewController"

class PauseDialogController : public ViewController {
 public:
  explicit PauseDialogController(const ViewControllerCreationArgs& args);
  ~PauseDialogController() override;

  const ClassID& GetClassID() const override { return PauseDialogControllerClassId(); }
  // Fills "PauseDataView" ("IsInPitLane", "ShowResults") for a one-player race.
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  BaseRaceMacroController* GetRaceMacroController() const { return m_pRace; }

 private:
  void ResetPadsToFirst();
  // "CONFIRM_VIBRATION" turns pad slot 0's vibration on, "VIBRATION_NO" off; other names nothing.
  static void ApplyVibration(const ActionName& name);

  BaseRaceMacroController* m_pRace = nullptr;
  EventRegistry::EventNode* m_pEnterNode = nullptr;
  EventRegistry::EventNode* m_pExitNode = nullptr;
  EventRegistry::EventNode* m_pResumeNode = nullptr;
};

class CFSMFactory;
// The race screens' page controllers under their class identifiers.
void RegisterRaceScreenControllers(CFSMFactory* factory);
