#pragma once
// State: the base of every state of a menu machine (MenuFSM).
//
// A menu state is created by class name from its state descriptor (CFSMFactory::CreateState), which
// then applies the descriptor's properties to it ("Transition", "Tag", "EventOnEnter", ...). The
// machine drives it by phases, one step per machine update (Tick):
//
//   0 done        not entered, or fully left
//   1 entry requested   -> OnEnter
//   3 entering    waiting for its view or layers  -> UpdateEntering
//   4 exit requested    -> OnExit
//   6 exiting     waiting for its view or layers to go  -> UpdateExiting
//   7 active      -> Update, then the behaviours' Update
//
// The machine enters a state with Enter (phase 1 and OnEnter at once) and leaves it by clearing its
// active flag (Leave); the state's own Update then asks for its exit. Labels the state raises go to
// its label handler (the machine), which handles them at once.
#include "flow/menu/MenuInterfaces.h"
#include "flow/menu/MenuTexts.h"
#include "genericlib/text/CsvList.h"
#include "genericlib/ClassID.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Publisher.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CMacroController;
class CZL_ZDefaultTransitionBehaviour;
class Descriptor;
class MenuFSM;
class StateBehaviour;
class StateDataPackageHandler;

// The parameter record of "State/Enter" and "State/Exit".
struct SStateNameParam {
  CObjectId StateName;

  static KIV::Metadata::Class* GetMetadata();
};

class State {
 public:
  using PropertyRoot = State;
  static const ClassID s_ClassID;  // "State", no parent

  enum Flag : KIV::uint32 {
    kFlagForwardsActions = 2,      // actions of the machine go to the state's view
    kFlagInternalDialog = 4,       // entered on top of the current state
    kFlagNoBackHistory = 8,        // never put in the back history
    kFlagExplicitBackHistory = 16  // replaces the back history by its "SetBackHistory" names
  };
  enum Phase : KIV::int32 {
    kPhaseDone = 0,
    kPhaseEntryRequested = 1,
    kPhaseEntering = 3,
    kPhaseExitRequested = 4,
    kPhaseExiting = 6,
    kPhaseActive = 7
  };

  // One transition of the state, from "Transition" (or the modal transitions of the layered states).
  struct TransitionRecord {
    FSMText64 label;
    FSMText64 condition;  // the name of a machine parameter, or empty
    bool negate = false;
    FSMText64 target;
    bool modal = false;
    bool enterModal = false;
    bool popup = false;
  };
  struct NamedTrigger {
    FSMText64 name;
    KIV::CGrowableArray<FSMText64> paths;
  };

  // The name gives the identifier (an empty or null name the empty identifier).
  State(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  virtual ~State();
  virtual void OnModalTransition(const char* label, const char* target, int mode, int depth);
  virtual void OnTransitionTaken(const char* label);
  virtual void OnArrive(const char* label, bool isBack);
  // A transition target that is one of the declared names is handled here instead of moving.
  virtual void HandleAction(const char* name);
  virtual void SetMacroController(CMacroController* controller);
  // Takes the shared menu transition behaviour, which then serves the machine.
  virtual void SetMachine(MenuFSM* machine);
  virtual bool HasDataPackageHandler() { return false; }
  virtual StateDataPackageHandler* GetDataPackageHandler() { return nullptr; }
  // Called by the factory once the descriptor's properties are applied.
  virtual void OnCreated();
  virtual void OnEnter() = 0;
  virtual void UpdateEntering() = 0;
  virtual void OnExit() = 0;
  virtual void UpdateExiting() = 0;
  virtual void Update() = 0;
  // Fires the events of the trigger "OnExit".
  virtual void FireExitEvents();
  // Called by the machine after it stored the exit label.
  virtual void OnLeaving();

  // Made current by the machine: active, behaviours created, "OnEnter" events fired, the data-package
  // handler prepared (packages to restore), phase 1 and OnEnter, then the behaviours' OnEnter.
  void Enter();
  // One machine update.
  void Tick();
  // Fires every event path listed under the trigger (labels, "OnEnter", "OnExit"); an unknown trigger
  // fires nothing.
  void FireNamedEvents(const char* trigger);
  // The machine leaves the state: not active any more; the behaviours' OnExit, then they are
  // destroyed.
  void Leave();

  // Properties of the descriptors.
  void SetTransition(const CsvStringList<64>& values);
  void SetEventOnTransition(const CsvStringList<64>& values);
  void SetNoBackHistory(bool value);
  void SetTag(const CObjectId& tag);
  void SetBackHistory(const CsvStringList<32>& names);
  void SetEventOnEnter(const KIV::TString<char>& path);
  void SetEventOnExit(const KIV::TString<char>& path);

  const CObjectId& GetId() const { return m_oId; }
  // The state's name as its descriptor gave it (cut at 63 characters).
  const char* GetName() const { return m_szName.c_str(); }
  const char* GetExitLabel() const { return m_szExitLabel.c_str(); }
  void SetExitLabel(const char* label) { m_szExitLabel.Assign(label != nullptr ? label : ""); }
  IFSMTransitionHandler* GetLabelHandler() const { return m_pLabelHandler; }
  CMacroController* GetMacroController() const { return m_pMacroController; }
  const Descriptor* GetDescriptor() const { return m_pDescriptor; }
  void SetDescriptor(const Descriptor* descriptor) { m_pDescriptor = descriptor; }
  CZL_ZDefaultTransitionBehaviour* GetTransitionBehaviour() const { return m_pTransitionBehaviour; }
  void SetObservers(Publisher<MenuFSMEventsObserver>* observers) { m_pObservers = observers; }
  KIV::uint32 GetFlags() const { return m_uFlags; }
  bool HasFlag(KIV::uint32 flag) const { return (m_uFlags & flag) != 0; }
  const KIV::CGrowableArray<TransitionRecord>& GetTransitions() const { return m_Transitions; }
  const KIV::CGrowableArray<FSMText32>& GetBackHistoryNames() const { return m_BackHistoryNames; }
  const KIV::CGrowableArray<FSMText64>& GetDeclaredNames() const { return m_DeclaredNames; }
  bool IsDeclaredName(const char* name) const;
  const FSMTagList& GetTags() const { return m_Tags; }
  const NamedTrigger* FindTrigger(const char* name) const;
  int GetPhase() const { return m_iPhase; }
  // Not entered, or being left (phases 0, 4, 5 and 6): actions are not taken.
  bool IgnoresActions() const { return m_iPhase == kPhaseDone || (m_iPhase >= kPhaseExitRequested && m_iPhase <= kPhaseExiting); }
  bool IsActive() const { return m_bActive; }
  int GetBehaviourCount() const { return m_Behaviours.Count(); }

  // The menu frame rate (frames per second) by which "WaitSeconds" is turned into frames: 60 at start,
  // the game director sets 30.
  static void SetMenuFrameRate(float framesPerSecond);
  static float GetMenuFrameRate();

 protected:
  void AddTransitionRecord(const TransitionRecord& record);
  void AddDeclaredName(const char* name);
  void AddTriggerPath(const char* trigger, const char* path);
  void AddFlags(KIV::uint32 flags) { m_uFlags |= flags; }
  // Raises a label on the machine (handled at once).
  void RaiseLabel(const char* label);
  // Once the machine has left the state: its data-package handler saves the page.
  void SaveLeftPage();
  void NotifyEntered();
  void NotifyExited();
  void FireEnterNode();
  void FireExitNode();

  CObjectId m_oId;
  FSMText64 m_szName;
  FSMText64 m_szExitLabel;
  IFSMTransitionHandler* m_pLabelHandler;
  CMacroController* m_pMacroController;
  const Descriptor* m_pDescriptor = nullptr;
  CZL_ZDefaultTransitionBehaviour* m_pTransitionBehaviour = nullptr;
  Publisher<MenuFSMEventsObserver>* m_pObservers = nullptr;
  KIV::uint32 m_uFlags = 0;
  KIV::CGrowableArray<TransitionRecord> m_Transitions;
  KIV::CGrowableArray<FSMText32> m_BackHistoryNames;
  KIV::CGrowableArray<NamedTrigger> m_NamedTriggers;
  KIV::CGrowableArray<FSMText64> m_DeclaredNames;
  FSMTagList m_Tags;
  KIV::int32 m_iPhase = kPhaseDone;
  bool m_bActive = false;
  EventRegistry::EventNode* m_pEnterNode = nullptr;
  EventRegistry::EventNode* m_pExitNode = nullptr;
  EventRegistry::EventNode* m_pNamedEventNode = nullptr;

 private:
  void CreateBehaviours();
  void DestroyRetiredBehaviours();

  // Every behaviour child of the descriptor gives one behaviour; all are run and destroyed.
  KIV::CGrowableArray<StateBehaviour*> m_Behaviours;
  // Behaviours left while one of them was running, destroyed once the walk is over.
  KIV::CGrowableArray<StateBehaviour*> m_RetiredBehaviours;
  int m_iBehaviourWalks = 0;
};
