#pragma once
// The game director: the top machine of the game flow. Its states are the phases of play (the intro
// and start-up flow, the main menu, the online menu, the game-mode configuration, the race) and a
// quit dialog that can open over any of them. Each phase runs a menu machine built from data; the
// label with which the menu machine ends becomes an event of the director, and the transition tables
// built here decide which phase follows and with which entry label.
#include <atomic>
#include <cstdint>

#include "flow/fsm/FSMMachine.h"
#include "flow/menu/FSMMenuState.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "app/VEKSettings.h"
#include "app/director/DirectorObservers.h"
#include "app/director/GameStageLog.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"

// The online controller marks its lifetime here; the game-mode state's profile and invite exits go
// back to the online menu while it lives.
void SetOnlineControllerAlive(bool alive);
bool IsOnlineControllerAlive();
bool IsOnlineControllerAliveCondition(CFSMState* state);

class AsyncMessageResponse;
class CMacroController;
class DynamicMetadataClass;

// Creates the controller of a phase from the information package it was entered with (engine
// allocator); null when it could not be made.
using DirectorControllerCreator = CMacroController* (*)(DynamicMetadataClass* package);
// The start-up phase's controller.
DirectorControllerCreator DirectorInitPhaseControllerCreator();
// The main menu's controller.
DirectorControllerCreator DirectorMainMenuControllerCreator();
// The online menus' controller.
DirectorControllerCreator DirectorOnlineControllerCreator();
// The controller of an offline race.
DirectorControllerCreator DirectorOfflineRaceControllerCreator();
// The controller of an online race.
DirectorControllerCreator DirectorOnlineRaceControllerCreator();
// The game mode's controller of that class name; null for the modes whose controllers are not part of
// the game yet (their menu machines run without one).
DirectorControllerCreator DirectorGameModeControllerCreator(const char* controllerClass);

class CZL_GDController : public CFSMMachine {
 public:
  class CProceed : public CFSMState {
   public:
    // Posts "PROCEED" on tag 0 of the state's machine, priority 1.
    void Proceed();
  };

  virtual void Update(float time, float elapsed);
  virtual void UpdatePresentation(float time, float elapsed);
};

// The quit dialog: a global state of the director. It asks the player through its dialog ("YES",
// "NO" or "CANCEL") and raises the answer on the director's machine.

class QuitGameDialog : public CFSMState {
 public:
  QuitGameDialog();
  ~QuitGameDialog() override;
  void SetDialogName(const char* name) { m_szDialogName.Assign(name != nullptr ? name : ""); }
  const char* GetDialogName() const { return m_szDialogName.c_str(); }
  // The dialog is on screen from its entry to its exit (the window bridge asks no second time); a
  // running race stands still meanwhile.
  void OnEnter(const char* label, DynamicMetadataClass* package) override;
  // The race it held paused runs on unless the window's quit dialog still holds it; leaving the
  // dialog with the director's quit flag set asks the application to exit.
  void OnExit() override;
  // An answer "YES", "NO" or "CANCEL" becomes the event of that name (priority 1, tag 0).
  void Update(float elapsed) override;
  AsyncMessageResponse* GetResponse() const { return m_pResponse; }

 private:
  FSMText128 m_szDialogName;
  AsyncMessageResponse* m_pResponse = nullptr;
  // The dialog holds the race paused (HoldRaceForQuitDialog).
  bool m_bHoldsTheRace = false;
};

// The director's own subscriber to its menu-state events: it tells the menu automation which menu
// machine runs.
class TempObserver : public FSMMenuStateEventsObserver {
 public:
  void OnMenuFSMEntered(const char* fsmName) override;
  void OnMenuFSMExited(const char* fsmName) override;
};

class CGDController : public CZL_GDController {
 public:
  static constexpr int kRacePhaseRunning = 2;

  // The phase states. Their entries choose the menu machine and, once the macro controllers exist,
  // the controller of the phase.
  class CInitState : public FSMMenuState {
   public:
    void OnEnter(const char* label, DynamicMetadataClass* package) override;
    // The init menu machine's "IsTextCheckEnabled": in official QA mode the QA settings' switch
    // (on when the key is missing), otherwise off.
    void SetupTextCheck();
    static bool IsTextCheckEnabled();
  };
  class CMainMenu : public FSMMenuState {
   public:
    void OnEnter(const char* label, DynamicMetadataClass* package) override;
    void OnExit() override;
    bool MapExitLabel(const char* label, FSMText64& out) override;
  };
  class COnline : public CMainMenu {
   public:
    void OnEnter(const char* label, DynamicMetadataClass* package) override;
    bool MapExitLabel(const char* label, FSMText64& out) override;
  };
  class CGameModeConf : public CMainMenu {
   public:
    void OnEnter(const char* label, DynamicMetadataClass* package) override;
    bool MapExitLabel(const char* label, FSMText64& out) override;
  };
  class CRaceState : public FSMMenuState {
   public:
    void OnEnter(const char* label, DynamicMetadataClass* package) override;
    void OnExit() override { FSMMenuState::OnExit(); }
    bool MapExitLabel(const char* label, FSMText64& out) override;
  };
  // The start-game step of the init phase: a member of the init-phase controller (defined with it).
  class CStartGame;
  // Under the quit dialog: sends the machine back to the phase that was current when it opened.
  class CBackTracer : public CZL_GDController::CProceed {
   public:
    void OnEnter(const char* label, DynamicMetadataClass* package) override;
    // Gives the phase its menu back when its menu machine went idle handing the quit over.
    void OnExit() override;
  };

  CGDController();
  ~CGDController() override;
  CGDController(const CGDController&) = delete;
  CGDController& operator=(const CGDController&) = delete;

  // Loads the descriptor lists, builds the machine and starts it: the first Tick enters "IntroFlow".
  void Init() override;
  // The states and transitions of the director. False (with an error) when a state or a transition
  // could not be made; the machine must not be started then.
  bool BuildTopFSM();

  void Update(float time, float elapsed) override;
  void UpdatePresentation(float time, float elapsed) override;

  bool SetQuitAllowed(bool allowed) {
    m_bQuitAllowed = allowed;
    return m_bQuitAllowed;
  }
  bool IsQuitAllowed() const { return m_bQuitAllowed; }
  void SetQuitRequested() { m_iQuitRequested.store(1); }
  bool IsQuitRequested() const { return m_iQuitRequested.load() != 0; }
  int GetRacePhase() const { return m_iRacePhase; }
  void SetRacePhase(int phase) { m_iRacePhase = phase; }
  PublisherHelper<FSMMenuStateEventsObserver>& GetMenuStatePublisher() { return m_MenuStatePublisher; }
  // The stages of play told under "/GAME/STAGE".
  GameStageLog& GetStageLog() { return m_StageLog; }
  CVEK_GameModel& GetGameModel() { return m_GameModel; }
  const MusicObserver& GetMusicObserver() const { return m_MusicObserver; }

  // The state of that name (one of the seven the director builds), or null.
  CFSMState* FindDirectorState(const char* name) const;

  static bool QuitAllowedCondition(CFSMState* state);
  static bool QuitAnswerCondition(CFSMState* state, const char* label, uintptr_t value);

  // The class registrations done during Init, in the order they run there.
  void RegisterViewControllers();
  void RegisterCareerViewControllers();
  void RegisterStatesAndBehaviours();
  void RegisterCareerStates();

 private:
  void DestroyStates();

  int m_iRacePhase = 0;
  CVEK_GameModel m_GameModel;
  bool m_bQuitAllowed = false;
  std::atomic<int> m_iQuitRequested{0};
  PublisherHelper<FSMMenuStateEventsObserver> m_MenuStatePublisher{8};
  SubscriberHelper<FSMMenuStateEventsObserver> m_TempSubscription{&m_TempObserver};
  TempObserver m_TempObserver;
  GameStageLog m_StageLog;
  SubscriberHelper<FSMMenuStateEventsObserver> m_StageSubscription{&m_StageLog};
  MusicObserver m_MusicObserver;
  SubscriberHelper<FSMMenuStateEventsObserver> m_MusicSubscription{&m_MusicObserver};
  void* m_pMenuWorld = nullptr;

  CInitState* m_pIntroFlow = nullptr;
  CMainMenu* m_pMainMenu = nullptr;
  COnline* m_pOnline = nullptr;
  CGameModeConf* m_pGameModeConf = nullptr;
  CRaceState* m_pRace = nullptr;
  QuitGameDialog* m_pQuitDialog = nullptr;
  CBackTracer* m_pBackTracer = nullptr;
};

// The transition behaviour through which the 2D movie player asks the director for its transitions.
class CZL_ZFSMTransitionBehaviour : public CZL_ZDefaultTransitionBehaviour {
 public:
  explicit CZL_ZFSMTransitionBehaviour(CFSMMachine* machine) : m_pMachine(machine) {}
  // 0: no transition takes the label now; 1: it stays inside the current state (a global target, the
  // current state or below it); 2: it leaves the current state.
  int CanGoTo(const char* label) override;
  bool RaiseLabel(const char* label) override;

 private:
  CFSMMachine* m_pMachine;
};
