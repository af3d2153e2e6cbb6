#pragma once
// FSMMenuState: a state of the game director's machine that runs one menu flow (MenuFSM) together
// with the macro controller of its phase.
//
// The director's game-flow states derive it: on entry they create their controller and build the
// menu machine named by the state (BuildMenuFSM); every frame the state updates the menu machine, the
// controller and the layers. When the menu flow leaves with an exit transition, the machine's idle
// state hands it to this state (ProcessLabel), which maps it (MapExitLabel) and posts it on the
// director's machine with priority 1. The director notifies its observers with kGoIdleCode to send the
// menu machine idle.
#include "flow/fsm/FSMState.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/menu/MenuTexts.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"

class CMacroController;
class MenuFSM;
class State;

class FSMMenuState : public CFSMState, public IFSMTransitionHandler, public MenuFSMEventsObserver {
 public:
  static constexpr int kGoIdleCode = 0xBADF00D;

  FSMMenuState();
  // Destroys the menu machine and the controller it still holds.
  ~FSMMenuState() override;

  // The FSM descriptor the state runs (63 characters).
  void SetFSMName(const char* name) { m_szFSMName.Assign(name != nullptr ? name : ""); }
  const char* GetFSMName() const { return m_szFSMName.c_str(); }
  void SetMacroController(CMacroController* controller) { m_pMacroController = controller; }
  CMacroController* GetMacroController() const { return m_pMacroController; }
  MenuFSM* GetMenuFSM() const { return m_pMenuFSM; }
  void SetAltEntry(const CObjectId& entry) { m_oAltEntry = entry; }
  const CObjectId& GetAltEntry() const { return m_oAltEntry; }
  bool IsReleasedOnExit() const { return m_bReleaseOnExit; }
  // The director's publisher of menu-state events, shared by all its game-flow states.
  void SetMenuStatePublisher(Publisher<FSMMenuStateEventsObserver>* publisher) { m_pMenuStatePublisher = publisher; }

  // Builds the menu machine from the FSM descriptor of the state's FSM name, wires it to the
  // controller, the layers and this state, and starts it when asked. No machine (with an error) when
  // the factory has no FSM of that name or cannot create it.
  void BuildMenuFSM(bool start);
  // Starts the machine built without starting (at the state's alternative entry when it has one).
  void StartMenuFSM();
  // The menu machine goes back to the layers; when it is idle it goes back ("BACK") and the answer is
  // null, otherwise its current state.
  State* ReenterMenu();
  void AttachToLayerManager();
  // The menu machine is destroyed at the next exit; the information package is emptied.
  void ReleaseMenuOnExit();
  void DestroyMacroController();

  // CFSMState hooks.
  void OnEnter(const char* parameter, DynamicMetadataClass* package) override;
  void OnExit() override;
  void Update(float elapsed) override;

  // Turns a label that leaves the menu machine into the director's event: the base copies it.
  virtual bool MapExitLabel(const char* label, FSMText64& out);

  // IFSMTransitionHandler: only ProcessLabel does something (the mapped label goes to the director).
  void PostLabel(const char* label) override;
  void ProcessLabel(const char* label) override;
  void SendAction(const char* action) override;

  // IObject: kGoIdleCode from the director sends the menu machine idle.
  void OnNotify(IObject* source, int a, int b) override;

  // MenuFSMEventsObserver: passed on to the director's observers with the FSM name.
  void OnStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                      const FSMTagList& toTags) override;
  void OnStateEntered(const CObjectId& state, const FSMTagList& tags) override;
  void OnBackStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& toTags,
                          const FSMTagList& fromTags) override;
  void OnTransitionRequested(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                             const FSMTagList& toTags) override;
  void OnStateExited(const CObjectId& state, const FSMTagList& tags) override;
  void OnBackRequested(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                       const FSMTagList& toTags) override;

 protected:
  void DestroyMenuFSM();
  template <class Call>
  void NotifyMenuStateObservers(Call&& call);
  FSMMenuStateEvent MakeEvent(const CObjectId& state, const CObjectId& from, const CObjectId& to,
                              const FSMTagList* fromTags, const FSMTagList* toTags);

  CMacroController* m_pMacroController = nullptr;
  MenuFSM* m_pMenuFSM = nullptr;
  FSMText64 m_szFSMName;
  CObjectId m_oAltEntry;
  bool m_bReleaseOnExit = false;
  SubscriberHelper<MenuFSMEventsObserver> m_MenuSubscription;
  Publisher<FSMMenuStateEventsObserver>* m_pMenuStatePublisher = nullptr;
};
