#pragma once
// MenuFSM: a menu flow (main menu, set-up of a game mode, online lobby...) built from an FSM
// descriptor and driven by labels.
//
// A label ("BACK", "PROCEED", "EXIT_TO_QUICKRACE") raised by a page, a state, a behaviour or a macro
// controller is looked up in the current state's transitions. A transition's target is a state of
// the machine (the machine switches to it once the current state has finished leaving), one of the
// machine's exit transitions (the flow leaves: the machine goes to its idle state, which hands the
// exit transition to the game-flow state that owns the machine), or nothing. "BACK" without a
// transition goes back through the history. Transitions may be guarded by the machine's boolean
// parameters, may open and close modal levels, and named labels jump to a state directly.
//
// A label that names no state and no exit transition is not handled (the answer is false), and an
// exit transition that does not fit the game director's event (31 characters) is refused with an
// error before the flow leaves.
#include "flow/menu/MenuInterfaces.h"
#include "flow/menu/MenuTexts.h"
#include "flow/states/DefaultState.h"
#include "genericlib/ClassID.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Publisher.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"

class CMacroController;
class DynamicMetadataClass;

class MenuFSM : public IFSMTransitionHandler, public IFSMLabelHandler, public IFSMParameterHandler {
 public:
  using PropertyRoot = MenuFSM;
  static const ClassID s_ClassID;  // "MenuFSM", no parent

  // The idle state "__Idle__" (through which the flow hands an exit transition over) and the blank
  // state "__Blank__" (which closes the layers first).
  class IdleState : public DefaultState {
   public:
    IdleState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller, bool blank)
        : DefaultState(labelHandler, name, controller), m_bBlank(blank) {}

    void SetHandOver(const char* transition) { m_szHandOver.Assign(transition != nullptr ? transition : ""); }
    const char* GetHandOver() const { return m_szHandOver.c_str(); }
    void SetHandOverHandler(IFSMTransitionHandler* handler) { m_pHandOverHandler = handler; }
    IFSMTransitionHandler* GetHandOverHandler() const { return m_pHandOverHandler; }
    bool IsBlank() const { return m_bBlank; }

   protected:
    void OnEnterHook() override;
    void OnUpdateHook() override;

   private:
    void HandOver();

    KIV::TString<char> m_szHandOver;
    IFSMTransitionHandler* m_pHandOverHandler = nullptr;
    bool m_bBlank;
  };

  // A state and its two data packages ("InternalDataPackage", "InputDataPackage").
  struct StateRecord {
    State* state = nullptr;
    DynamicMetadataClass* internalPackage = nullptr;
    DynamicMetadataClass* inputPackage = nullptr;
  };

  static constexpr const char* kUnknownTarget = "__UNKNOWN__";
  static constexpr const char* kIdleStateName = "__Idle__";
  static constexpr const char* kBlankStateName = "__Blank__";
  static constexpr const char* kIdleLabel = "@@IDLE@@";
  static constexpr const char* kBlankLabel = "@@BLANK@@";
  // The longest exit transition the game director's machine takes as an event (checked on the
  // transition the controller maps the menu's exit to).
  static constexpr int kMaxExitTransitionLength = 31;

  // Becomes the current menu machine.
  MenuFSM(const char* name, CMacroController* controller);
  MenuFSM(const MenuFSM&) = delete;
  MenuFSM& operator=(const MenuFSM&) = delete;
  // Destroys every state and label; the current-machine reference and the shared transition
  // behaviour forget this machine.
  ~MenuFSM() override;

  // IFSMTransitionHandler: the label is kept for the next Update (a second post replaces it; a label
  // of 64 characters or more is refused), or handled at once.
  void PostLabel(const char* label) override;
  void ProcessLabel(const char* label) override;
  void SendAction(const char* action) override;
  virtual const ClassID& GetClassID() const { return s_ClassID; }
  // Switches to the entry point (or to entry when it is an alternative entry point).
  virtual void Start(const CObjectId& entry);
  virtual void Update(float elapsed);
  virtual void SetMacroController(CMacroController* controller);

  // IFSMLabelHandler.
  void JumpToLabel(const char* label) override;
  bool HasLabel(const char* label) const override { return label != nullptr && FindLabel(label) != nullptr; }
  void PostJumpLabel(const char* label) override;

  // IFSMParameterHandler.
  void SetParameter(const char* name, bool value) override;
  FSMParameterList& GetParameters() override { return m_Parameters; }

  // A label: true when handled.
  bool HandleLabel(const char* label);
  // Goes to the state the label leads to; answers it (an internal dialog state without switching),
  // or null.
  State* GoTo(const char* label);
  // The target text of the label in the state (kUnknownTarget when none applies).
  FSMText64 EvaluateTransition(State* state, const char* label);

  // Takes ownership; the state gets the transitions to the idle and blank states. A state of a name
  // already present replaces (and destroys) the earlier one. False when it could not be stored (the
  // state is then destroyed).
  bool AddState(State* state);
  // Takes ownership; replaces (and destroys) a label of the same name.
  bool AddLabel(FSMLabel* label);
  State* FindState(const char* name) const;
  State* FindStateById(const CObjectId& id) const;
  const StateRecord* FindRecord(const CObjectId& id) const;
  const FSMLabel* FindLabel(const char* name) const;
  bool IsExitTransition(const char* name) const;
  // The state stops being active; its behaviours leave and are destroyed.
  void LeaveState(State* state);
  // Processes "@@IDLE@@" unless the idle state is current.
  void GoIdle();

  // Properties of the descriptors.
  void SetEntryPoint(const CObjectId& id) { m_oEntryPoint = id; }
  void SetAltEntryPoint(const CObjectId& id);
  void SetExitTransition(const KIV::TString<char>& name);
  void SetExitTransitionOnlyBack(const KIV::TString<char>&) {}
  void SetNoEntryPoint(const KIV::TString<char>&) {}

  // The handler of the game-flow state that owns the machine; the idle state receives it at the next
  // request.
  void SetTransitionHandler(IFSMTransitionHandler* handler);
  IFSMTransitionHandler* GetTransitionHandler() const { return m_pTransitionHandler; }

  Publisher<MenuFSMEventsObserver>& GetObservers() { return m_Observers; }
  const CObjectId& GetId() const { return m_oId; }
  const char* GetName() const { return m_szName.c_str(); }
  const CObjectId& GetEntryPoint() const { return m_oEntryPoint; }
  const KIV::CGrowableArray<CObjectId>& GetAltEntryPoints() const { return m_AltEntryPoints; }
  const KIV::CGrowableArray<KIV::TString<char>>& GetExitTransitions() const { return m_ExitTransitions; }
  State* GetCurrentState() const { return m_pCurrentState; }
  State* GetOverlayState() const { return m_pOverlayState; }
  State* GetRequestedState() const { return m_pRequestedState; }
  IdleState* GetIdleState() const { return m_pIdleState; }
  IdleState* GetBlankState() const { return m_pBlankState; }
  const KIV::CGrowableArray<State*>& GetBackHistory() const { return m_BackHistory; }
  const KIV::CGrowableArray<FSMText64>& GetModalStack() const { return m_ModalStack; }
  CMacroController* GetMacroController() const { return m_pMacroController; }
  const char* GetLastLabel() const { return m_szLastLabel.c_str(); }
  bool IsHandingOver() const { return m_bHandingOver; }
  int GetStateCount() const { return m_States.Count(); }

  // The menu machine through which label handling finishes; null when none exists.
  static MenuFSM* GetCurrent() { return s_pCurrent; }

  // The registration of the menu machine and the menu states with the FSM factory: creators, the
  // properties of each class, and the inheritance of the properties of each class's ancestors. Called
  // once by the game director before any menu machine is built.
  static void RegisterStateProperties();

 private:
  void RequestState(State* state);
  void SwitchToState(State* state);
  // Updates the back history for the state; true when this is a back step.
  bool UpdateHistory(State* state);
  // Whether requesting the state goes back through the history.
  bool IsBackStepTo(const State* state) const;
  // The data-package handlers of the old and the new state receive their packages.
  void GivePackages(State* previous, State* state);
  bool IsModalLabel(State* state, const char* label, const State::TransitionRecord** first) const;
  void CloseModalLevels(const char* label);
  bool IsBackLabel(const char* label) const;
  const FSMTagList& TagsOf(const State* state) const;
  static CObjectId IdOf(const State* state);
  void DestroyRecord(StateRecord& record);

  KIV::MapArray<CObjectId, StateRecord, CObjectIdLess> m_States;
  KIV::MapArray<CObjectId, FSMLabel*, CObjectIdLess> m_Labels;
  KIV::CGrowableArray<State*> m_BackHistory;
  CObjectId m_oId;
  KIV::TString<char> m_szName;
  CObjectId m_oEntryPoint;
  KIV::CGrowableArray<CObjectId> m_AltEntryPoints;  // sorted
  State* m_pCurrentState = nullptr;
  State* m_pOverlayState = nullptr;
  State* m_pRequestedState = nullptr;
  IdleState* m_pIdleState = nullptr;
  IdleState* m_pBlankState = nullptr;
  bool m_bRequestNotification = false;
  bool m_bBackStep = false;
  bool m_bHandingOver = false;
  KIV::CGrowableArray<KIV::TString<char>> m_ExitTransitions;
  FSMParameterList m_Parameters;
  CMacroController* m_pMacroController;
  IFSMTransitionHandler* m_pTransitionHandler = nullptr;
  PublisherHelper<MenuFSMEventsObserver> m_Observers;
  FSMText64 m_szLastLabel;
  bool m_bGiveIdleHandler = false;
  int m_iModalKind = 0;
  KIV::CGrowableArray<FSMText64> m_ModalStack;
  EventRegistry::EventNode* m_pTransitionRequestNode = nullptr;
  FSMText64 m_szPostedLabel;
  bool m_bPostedLabel = false;
  FSMText64 m_szPostedJumpLabel;
  bool m_bPostedJumpLabel = false;

  static MenuFSM* s_pCurrent;
};
