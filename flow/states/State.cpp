/*
 * Drives one menu state through entry, one step per update, and leaving. The machine calls Enter
 * and Leave; between them Tick picks a virtual handler by m_iPhase, which the derived states move
 * on themselves. Behaviours created from the descriptor run beside the state, and because a label
 * raised during a walk can leave the state, a walk counter delays their destruction. The property
 * setters fill the transition, trigger and history lists, from which the named events are fired.
 */
#include "flow/states/State.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "flow/states/StateBehaviour.h"
#include "flow/states/StateDataPackageHandler.h"
#include "genericlib/descriptors/Descriptor.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"

const ClassID State::s_ClassID("State", nullptr);

static float g_fMenuFrameRate = 60.0f;

void State::SetMenuFrameRate(float framesPerSecond) { g_fMenuFrameRate = framesPerSecond; }
float State::GetMenuFrameRate() { return g_fMenuFrameRate; }

KIV::Metadata::Class* SStateNameParam::GetMetadata() {
  return DescribeClass<SStateNameParam, 1, kNotCreatable>({"SStateNameParam"}, [](ClassProperties& p) {
    p.Add<CObjectId>("StateName", offsetof(SStateNameParam, StateName), sizeof(CObjectId), false);
  });
}

// Start-up object: the record's class exists before main.
[[maybe_unused]] static KIV::Metadata::Class* const g_pSStateNameParamMetadata = SStateNameParam::GetMetadata();

State::State(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : m_oId(name), m_szName(name != nullptr ? name : ""), m_pLabelHandler(labelHandler), m_pMacroController(controller) {
  // Without a registry both nodes stay null, and FireEnterNode and FireExitNode then do nothing.
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  m_pEnterNode = registry->AcquireNode("State/Enter", 0, false);
  if (m_pEnterNode != nullptr) m_pEnterNode->SetParams(SStateNameParam::GetMetadata());
  m_pExitNode = registry->AcquireNode("State/Exit", 0, false);
  if (m_pExitNode != nullptr) m_pExitNode->SetParams(SStateNameParam::GetMetadata());
}

State::~State() {
  // Behaviours still present here are destroyed without OnExit; only Leave calls that.
  for (StateBehaviour* behaviour : m_Behaviours) StateBehaviour::Destroy(behaviour);
  m_Behaviours.Free();
  for (StateBehaviour* behaviour : m_RetiredBehaviours) StateBehaviour::Destroy(behaviour);
  m_RetiredBehaviours.Free();
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->ReleaseNode(m_pEnterNode);
    registry->ReleaseNode(m_pExitNode);
    registry->ReleaseNode(m_pNamedEventNode);
  }
  m_pEnterNode = nullptr;
  m_pExitNode = nullptr;
  m_pNamedEventNode = nullptr;
}

void State::OnModalTransition(const char* /*label*/, const char* /*target*/, int /*mode*/, int /*depth*/) {}
void State::OnTransitionTaken(const char* /*label*/) {}
void State::OnArrive(const char* /*label*/, bool /*isBack*/) {}
void State::HandleAction(const char* /*name*/) {}
void State::SetMacroController(CMacroController* controller) { m_pMacroController = controller; }
void State::OnCreated() {}
void State::OnLeaving() {}

void State::SetMachine(MenuFSM* machine) {
  if (machine == nullptr) return;
  CZL_ZFSMMenuTransitionBehaviour& shared = CZL_ZFSMMenuTransitionBehaviour::GetShared();
  // The behaviour is one object shared by the states, so the machine set last is the one it holds.
  shared.SetMachine(machine);
  m_pTransitionBehaviour = &shared;
}

void State::FireExitEvents() { FireNamedEvents("OnExit"); }

void State::SaveLeftPage() {
  if (!HasDataPackageHandler()) return;
  if (StateDataPackageHandler* handler = GetDataPackageHandler()) handler->SavePage();
}

void State::CreateBehaviours() {
  if (m_pDescriptor == nullptr) return;
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  const CObjectId& behaviourId = StateBehaviour::s_ClassID.GetId();
  // Behaviours are created, and later run, in the order of their descriptor entries. One that
  // cannot be created is skipped and the others still work.
  for (int i = 0; i < m_pDescriptor->GetPropertyCount(); ++i) {
    const PropertyData* entry = m_pDescriptor->GetProperty(i);
    if (entry == nullptr || entry->GetName() != behaviourId) continue;
    StateBehaviour* behaviour = factory->CreateStateBehaviour(entry);
    if (behaviour == nullptr) continue;
    behaviour->SetListener(m_pLabelHandler);
    behaviour->SetContext(m_pMacroController);
    // The list owns the behaviour; if it cannot take it, nothing else would ever destroy it.
    if (!m_Behaviours.PushBack(behaviour)) StateBehaviour::Destroy(behaviour);
  }
}

void State::Enter() {
  // Set before any event or OnEnter runs, because those may lead to Leave. Set afterwards, it
  // would mark a state active that the machine has already left.
  m_bActive = true;
  CreateBehaviours();
  FireNamedEvents("OnEnter");
  if (HasDataPackageHandler()) {
    if (StateDataPackageHandler* handler = GetDataPackageHandler()) handler->PrepareEntry();
  }
  // Must precede OnEnter, which moves the phase on. A SavedState goes from 1 to 3 inside the call;
  // writing 1 afterwards would make the next Tick enter it again.
  m_iPhase = kPhaseEntryRequested;
  OnEnter();
  // The entry may already have left the state (a label raised at once): the behaviours are then gone.
  ++m_iBehaviourWalks;
  // The count is read at each step, so a Leave made by a behaviour, which moves the list out, ends
  // the walk.
  for (int i = 0; i < m_Behaviours.Count(); ++i) m_Behaviours[i]->OnEnter();
  --m_iBehaviourWalks;
  DestroyRetiredBehaviours();
}

void State::Tick() {
  // The phase is read once per call, so a change made by a handler counts from the next update.
  // For a SavedState, Enter ends in phase 3, the first Tick sets 7 and the second is the first to
  // reach Update.
  switch (m_iPhase) {
    case kPhaseEntryRequested:
      OnEnter();
      break;
    case kPhaseEntering:
      UpdateEntering();
      break;
    case kPhaseExitRequested:
      OnExit();
      break;
    case kPhaseExiting:
      UpdateExiting();
      break;
    case kPhaseActive:
      Update();
      ++m_iBehaviourWalks;
      for (int i = 0; i < m_Behaviours.Count(); ++i) m_Behaviours[i]->Update();
      --m_iBehaviourWalks;
      DestroyRetiredBehaviours();
      break;
    default:
      break;
  }
}

void State::Leave() {
  m_bActive = false;
  if (m_Behaviours.IsEmpty()) return;
  // The member list is emptied before any OnExit runs, so a second Leave from inside one returns
  // early and no behaviour gets OnExit twice. Destruction waits for a second loop, so every OnExit
  // runs while its siblings still exist.
  KIV::CGrowableArray<StateBehaviour*> leaving(std::move(m_Behaviours));
  for (StateBehaviour* behaviour : leaving) behaviour->OnExit();
  for (StateBehaviour* behaviour : leaving) {
    // A behaviour may be the one whose call led here: it is destroyed once its call is over.
    if (m_iBehaviourWalks > 0 && m_RetiredBehaviours.PushBack(behaviour)) continue;
    StateBehaviour::Destroy(behaviour);
  }
}

void State::DestroyRetiredBehaviours() {
  // Walks can nest. With a count of 2, the end of the inner walk leaves 1 and destroys nothing;
  // the outer one reaches 0 and clears the list.
  if (m_iBehaviourWalks > 0 || m_RetiredBehaviours.IsEmpty()) return;
  KIV::CGrowableArray<StateBehaviour*> retired(std::move(m_RetiredBehaviours));
  for (StateBehaviour* behaviour : retired) StateBehaviour::Destroy(behaviour);
}

// The result points into m_NamedTriggers, so it must not be kept across a call that may add a
// trigger.
const State::NamedTrigger* State::FindTrigger(const char* name) const {
  for (const NamedTrigger& trigger : m_NamedTriggers) {
    if (MenuLabelsEqual(trigger.name.c_str(), name)) return &trigger;
  }
  return nullptr;
}

void State::FireNamedEvents(const char* trigger) {
  const NamedTrigger* found = FindTrigger(trigger);
  if (found == nullptr) return;
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  // The paths are copied first: a handler may add paths to this very trigger.
  KIV::CGrowableArray<FSMText64> paths(found->paths);
  for (const FSMText64& path : paths) {
    EventRegistry::EventNode* node = registry->AssignNode(m_pNamedEventNode, path.c_str());
    // Named events carry no parameter record, unlike "State/Enter" and "State/Exit".
    if (node != nullptr) node->Fire(nullptr, nullptr);
  }
}

// Keeps one trigger per name and appends to its paths, so two "EventOnEnter" properties fire both
// events in the order given. A path added twice fires twice.
void State::AddTriggerPath(const char* trigger, const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  for (NamedTrigger& existing : m_NamedTriggers) {
    if (MenuLabelsEqual(existing.name.c_str(), trigger)) {
      existing.paths.PushBack(FSMText64(path));
      return;
    }
  }
  NamedTrigger added;
  added.name.Assign(trigger);
  added.paths.PushBack(FSMText64(path));
  m_NamedTriggers.PushBack(std::move(added));
}

void State::AddTransitionRecord(const TransitionRecord& record) { m_Transitions.PushBack(record); }

void State::AddDeclaredName(const char* name) {
  if (name != nullptr && name[0] != '\0') m_DeclaredNames.PushBack(FSMText64(name));
}

bool State::IsDeclaredName(const char* name) const {
  if (name == nullptr) return false;
  for (const FSMText64& declared : m_DeclaredNames) {
    if (declared.Equals(name)) return true;
  }
  return false;
}

// Two values mean label and target, three mean label, condition and target; further values are
// ignored. "Next,!Seen,Intro" gives label "Next", condition "Seen" with negate set, and target
// "Intro".
void State::SetTransition(const CsvStringList<64>& values) {
  if (values.Count() < 2) return;
  TransitionRecord record;
  record.label.Assign(values.GetText(0));
  if (values.Count() == 2) {
    record.target.Assign(values.GetText(1));
  } else {
    const char* condition = values.GetText(1);
    if (condition[0] == '!') {
      record.negate = true;
      ++condition;
    }
    record.condition.Assign(condition);
    record.target.Assign(values.GetText(2));
  }
  AddTransitionRecord(record);
}

void State::SetEventOnTransition(const CsvStringList<64>& values) {
  if (values.Count() != 2) return;
  // Labels share the trigger list with "OnEnter" and "OnExit", so a label with one of those names
  // adds to the entry or exit events.
  AddTriggerPath(values.GetText(0), values.GetText(1));
}

void State::SetNoBackHistory(bool value) {
  // False never clears the flag, so it cannot undo what SetBackHistory has set, whichever property
  // comes first.
  if (value) m_uFlags |= kFlagNoBackHistory;
}

void State::SetTag(const CObjectId& tag) { m_Tags.PushBack(tag); }

void State::SetBackHistory(const CsvStringList<32>& names) {
  // A later list replaces the earlier one, whereas tags accumulate. An empty list still sets both
  // flags.
  m_BackHistoryNames.Clear();
  for (int i = 0; i < names.Count(); ++i) m_BackHistoryNames.PushBack(FSMText32(names.GetText(i)));
  m_uFlags |= kFlagNoBackHistory | kFlagExplicitBackHistory;
}

void State::SetEventOnEnter(const KIV::TString<char>& path) { AddTriggerPath("OnEnter", path.c_str()); }

void State::SetEventOnExit(const KIV::TString<char>& path) { AddTriggerPath("OnExit", path.c_str()); }

// The machine may have left this state by the time the call returns, so a caller must check the
// active flag and phase again before going on.
void State::RaiseLabel(const char* label) {
  if (m_pLabelHandler != nullptr) m_pLabelHandler->ProcessLabel(label);
}

void State::NotifyEntered() {
  if (m_pObservers == nullptr) return;
  const CObjectId id = m_oId;
  const FSMTagList& tags = m_Tags;
  m_pObservers->Notify([&](MenuFSMEventsObserver& observer) { observer.OnStateEntered(id, tags); });
}

void State::NotifyExited() {
  if (m_pObservers == nullptr) return;
  const CObjectId id = m_oId;
  const FSMTagList& tags = m_Tags;
  m_pObservers->Notify([&](MenuFSMEventsObserver& observer) { observer.OnStateExited(id, tags); });
}

void State::FireEnterNode() {
  if (m_pEnterNode == nullptr) return;
  // The record lives on the stack, so a listener that needs the name after the call has to copy
  // it.
  SStateNameParam param{m_oId};
  m_pEnterNode->Fire(SStateNameParam::GetMetadata(), &param);
}

void State::FireExitNode() {
  if (m_pExitNode == nullptr) return;
  SStateNameParam param{m_oId};
  m_pExitNode->Fire(SStateNameParam::GetMetadata(), &param);
}
