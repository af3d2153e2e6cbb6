#pragma once
// GameModeMacroController: the base of the controllers of the game modes (quick race, championship,
// time attack, real events, career, online). It turns the labels that leave its menu machine into
// the director's transitions, hands the race its session key, and picks the flow up again when the
// director comes back from a race ("FromRace", "FromRace_Forced", "FromRace_RetiredFromEvent",
// "FromRace_ForcedToMain" send the stored return label).
//
// The menu machine's parameters survive the controller in the state's package ("FSMParams"): they
// are restored at construction and replayed into the machine when its parameter handler is attached.
#include "flow/macro/MacroController.h"

class GameModeMacroController : public CMacroController {
 public:
  // "GameModeMacroController", parent CMacroController.
  static const ClassID s_ClassID;

  explicit GameModeMacroController(DynamicMetadataClass* context);
  // Fires "GameModeMacroController/Destroyed".
  ~GameModeMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // Keeps the handler and writes every kept parameter into it.
  void SetParameterHandler(IFSMParameterHandler* handler) override;
  // The entry label: a return from a race sends the return label; the exit transition stays. True.
  bool ClearExitTransition(const char* entryLabel) override;
  // "START_GAME": StartGame, the machine stays (false). "EXIT_TO_RACE": ExitToRace writes the
  // transition (true). Any other label: the base behaviour.
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // Adds "FSMParams" (the menu machine's parameters, held by pointer), then "ExitTransition".
  void DeclareExitTransitionProperty(DynamicMetadataClass* record) override;
  // Points "FSMParams" at the menu machine's parameters, then writes the exit transition.
  void StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) override;

  // What the game modes fill in.
  virtual void StartGame() {}
  virtual void ExitToRace(FSMText64& /*out*/) {}
  virtual void SendReturnLabel() {}
  virtual void OnReturnFromRace(const char* /*label*/) {}
  virtual void OnGameModeHook() {}
  virtual bool NeedsGameModeSave(const char* /*label*/) { return false; }
  // The championship check after an event: 1 when this event won the championship, 2 when it was
  // already won, anything else when it is not won. The modes without a championship never win one.
  virtual int CheckChampionshipWon() { return 0; }

  const FSMParameterList& GetParameters() const { return m_Parameters; }
  const char* GetReturnLabel() const { return m_szReturnLabel.c_str(); }

 protected:
  FSMText64 m_szReturnLabel;
  FSMParameterList m_Parameters;
};

// Copies the "FSMParams" list a package points at into `into`: exactly the stored entries (the
// storage grows to their count when it is smaller). False, with `into` emptied, without such a list.
bool RestoreFSMParameters(const DynamicMetadataClass* package, FSMParameterList& into);
// Writes every parameter of the list into the handler (nothing without one).
void ReplayFSMParameters(const FSMParameterList& parameters, IFSMParameterHandler* handler);
