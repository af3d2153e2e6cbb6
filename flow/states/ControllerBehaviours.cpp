/*
 * Connects events, actions and page entry or exit to labels, race states and view configurations,
 * as listed in the controller parameters. SetControllerParams has to come before OnEnter, because
 * without parameters the value readers find nothing. OnEnter splits "left : right" texts with
 * SplitPair; two of the behaviours store them in maps keyed by 64-bit identifiers, which their
 * event and action handlers search later, while ViewConfiguratorBehaviour passes its pairs on to a
 * service. Input that matches no entry changes nothing.
 */
#include "flow/states/ControllerBehaviours.h"

#include <cstring>

#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/states/StateServices.h"
#include "kiv/core/LogContext.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "modules/ModuleInterfaces.h"

const ClassID EventToTransitionBehaviour::s_ClassID("EventToTransitionBehaviour", &ViewControllerClassId());
const ClassID RaceChangeStateBehaviour::s_ClassID("RaceChangeStateBehaviour", &ViewControllerClassId());
const ClassID ViewConfiguratorBehaviour::s_ClassID("ViewConfiguratorBehaviour", &ViewControllerClassId());

static const KIV::LogContext& EventToTransitionLog() {
  static const KIV::LogContext log("/UI/Behaviour/EventToTransitionBehaviour");
  return log;
}

static const KIV::LogContext& RaceChangeStateLog() {
  static const KIV::LogContext log("/UI/Behaviour/RaceChangeStateBehaviour");
  return log;
}

static constexpr const char* kEventConvertedPath = "UI/EventConverted";

namespace MenuStates {

// out is emptied first, so callers can reuse one vector and ignore the result without seeing
// values of the previous parameter. Values that are not strings are skipped, so true can come with
// an empty out.
bool ControllerBehaviourBase::GetTextValues(const char* name, std::vector<std::string>& out) const {
  out.clear();
  if (m_pControllerParams == nullptr || name == nullptr) return false;
  const KIV::CGrowableArray<KIV::GVariant>* values = m_pControllerParams->Find(CObjectId(name));
  if (values == nullptr) return false;
  for (const KIV::GVariant& value : *values) {
    if (value.GetType() == KIV::kVariantString) out.push_back(value.GetString().c_str());
  }
  return true;
}

// Works like GetTextValues, but takes only values whose type is an object identifier.
bool ControllerBehaviourBase::GetIdValues(const char* name, std::vector<CObjectId>& out) const {
  out.clear();
  if (m_pControllerParams == nullptr || name == nullptr) return false;
  const KIV::CGrowableArray<KIV::GVariant>* values = m_pControllerParams->Find(CObjectId(name));
  if (values == nullptr) return false;
  for (const KIV::GVariant& value : *values) {
    if (value.GetType() == KIV::kVariantObjectId) out.push_back(value.GetId());
  }
  return true;
}

// "A/B[x]/C" gives the identifier of "A/B/C", and "A/B[x" that of "A/B". A part ends at the first
// closing bracket, so brackets do not nest: "A[b[c]d]" becomes "Ad]". A null path is treated as an
// empty one.
CObjectId EventPathId(const char* path) {
  std::string stripped;
  for (const char* at = path != nullptr ? path : ""; *at != '\0'; ++at) {
    if (*at != '[') {
      stripped.push_back(*at);
      continue;
    }
    const char* close = std::strchr(at, ']');
    if (close == nullptr) break;
    // Moves onto the closing bracket; the loop's own step then passes it.
    at = close;
  }
  return CObjectId(stripped.c_str());
}

// Trims spaces and tabs only; line breaks stay. For two spaces, "Go" and one space, first is 2 and
// last is 3, so 2 characters are taken. Text with nothing else in it gives an empty string.
std::string TrimmedText(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// "a : b:c" gives "a" and "b:c", since later colons belong to the right side. Either side may come
// out empty with the result still true; without a colon both outputs keep their old contents.
bool SplitPair(const std::string& text, std::string& left, std::string& right) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  left = TrimmedText(text.substr(0, colon));
  right = TrimmedText(text.substr(colon + 1));
  return true;
}

}  // namespace MenuStates

// --- EventToTransitionBehaviour

EventToTransitionBehaviour::EventToTransitionBehaviour(const ViewControllerCreationArgs& args)
    : ControllerBehaviourBase(args) {}

EventToTransitionBehaviour::~EventToTransitionBehaviour() {
  // Cleared here rather than left to member destruction, so the handlers bound to this object go
  // before the nodes are released.
  m_PathHandlers.clear();
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->ReleaseNode(m_pConvertedNode);
    registry->ReleaseNode(m_pLastEventNode);
  }
}

// The context is part of the key, so one action name can have different entries in different
// contexts.
EventToTransitionBehaviour::ActionKey EventToTransitionBehaviour::KeyOf(const std::string& action,
                                                                        const CObjectId& context) {
  return ActionKey(CObjectId(action.c_str()).ToUInt64(), context.ToUInt64());
}

void EventToTransitionBehaviour::Raise(const std::string& label) {
  // An empty label stands for no label: OnPathEvent passes one when nothing is listed, and a pair
  // such as "Name :" produces one.
  if (label.empty()) return;
  EventToTransitionLog().Info("label %s", label.c_str());
  SendAction(label.c_str());
}

void EventToTransitionBehaviour::OnEventConverted(const char* name) {
  if (name == nullptr) return;
  const auto found = m_EventLabels.find(CObjectId(name).ToUInt64());
  if (found != m_EventLabels.end()) Raise(found->second);
}

void EventToTransitionBehaviour::OnPathEvent(EventRegistry::EventNode* node) {
  if (node == nullptr) return;
  // The search relies on PathId matching what EventPathId produced when the maps were filled, that
  // is, the path without its bracketed parts.
  const KIV::uint64 id = node->PathId.ToUInt64();
  // Copied: the label may leave the state and take this behaviour's maps with it.
  const auto label = m_EventLabels.find(id);
  const std::string toRaise = label != m_EventLabels.end() ? label->second : std::string();
  const auto action = m_EventActions.find(id);
  const std::string toProcess = action != m_EventActions.end() ? action->second : std::string();
  // The action goes before the label, because raising the label may leave the state.
  if (!toProcess.empty()) ProcessAction(ActionName(toProcess.c_str()), KIV::GVariant(), CObjectId());
  Raise(toRaise);
}

// Keeps one handler per identifier. A path listed for both a transition and an action is
// subscribed once, and OnPathEvent then looks in both maps. The subscription gets the path with
// its brackets; only the key leaves them out.
void EventToTransitionBehaviour::SubscribePath(const std::string& path) {
  const KIV::uint64 id = MenuStates::EventPathId(path.c_str()).ToUInt64();
  if (m_PathHandlers.count(id) != 0) return;
  auto handler = std::make_unique<RegistryMethodHandlerMultiple<EventToTransitionBehaviour>>();
  handler->Subscribe(path.c_str());
  handler->Bind(this, &EventToTransitionBehaviour::OnPathEvent);
  m_PathHandlers[id] = std::move(handler);
}

// "Popup # OnClose : UI/Closed" is split at the colon first, then the left side at the hash,
// giving context "Popup", action "OnClose" and right side "UI/Closed". Texts without a colon are
// skipped.
void EventToTransitionBehaviour::ReadActionPairs(const char* parameter, bool toEvent) {
  std::vector<std::string> values;
  GetTextValues(parameter, values);
  for (const std::string& value : values) {
    std::string left;
    std::string right;
    if (!MenuStates::SplitPair(value, left, right)) continue;
    // "context # action": the context is the identifier of the part before the "#".
    CObjectId context;
    const size_t hash = left.find('#');
    if (hash != std::string::npos) {
      context = CObjectId(MenuStates::TrimmedText(left.substr(0, hash)).c_str());
      left = MenuStates::TrimmedText(left.substr(hash + 1));
    }
    // Without a hash the context is a default-made identifier, so the entry matches only an action
    // whose source equals that value.
    const ActionKey key = KeyOf(left, context);
    // Events add up, so one action can fire several in the order listed; for labels the last pair
    // with the same key wins.
    if (toEvent) {
      m_ActionEvents[key].push_back(right);
    } else {
      m_ActionLabels[key] = right;
    }
  }
}

void EventToTransitionBehaviour::OnEnter() {
  m_ConvertedHandler.Subscribe(kEventConvertedPath);
  m_ConvertedHandler.Bind(this, &EventToTransitionBehaviour::OnEventConverted);
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    // The null check keeps a repeated entry from acquiring a second node, as the destructor
    // releases just one.
    if (m_pConvertedNode == nullptr) m_pConvertedNode = registry->AcquireNode(kEventConvertedPath, 0, false);
  }
  std::vector<std::string> values;
  std::string left;
  std::string right;
  GetTextValues("EventIdToTransition", values);
  for (const std::string& value : values) {
    // Event names and event paths share m_EventLabels, so a later pair with the same identifier
    // replaces the earlier label.
    if (MenuStates::SplitPair(value, left, right)) m_EventLabels[CObjectId(left.c_str()).ToUInt64()] = right;
  }
  GetTextValues("EventPathToTransition", values);
  for (const std::string& value : values) {
    if (!MenuStates::SplitPair(value, left, right)) continue;
    SubscribePath(left);
    m_EventLabels[MenuStates::EventPathId(left.c_str()).ToUInt64()] = right;
  }
  GetTextValues("EventPathToAction", values);
  for (const std::string& value : values) {
    if (!MenuStates::SplitPair(value, left, right)) continue;
    SubscribePath(left);
    m_EventActions[MenuStates::EventPathId(left.c_str()).ToUInt64()] = right;
  }
  ReadActionPairs("ActionToEvent", true);
  ReadActionPairs("ActionToTransition", false);
  // Comes last because it searches the maps filled above. The context is the behaviour's own name,
  // so an entry written "EventToTransitionBehaviour # OnInit : Label" raises its label at entry.
  HandleAction(ActionName("OnInit"), KIV::GVariant(), CObjectId("EventToTransitionBehaviour"));
}

void EventToTransitionBehaviour::HandleAction(const ActionName& name, const KIV::GVariant& argument,
                                              const CObjectId& source) {
  EventToTransitionLog().Debug("action %s (context %016llx)", name.c_str(), static_cast<unsigned long long>(source.ToUInt64()));
  const ActionKey key = KeyOf(name.c_str(), source);
  const auto events = m_ActionEvents.find(key);
  if (events != m_ActionEvents.end()) {
    // A copy, because a fired event may run handlers that change the map while the loop is still
    // going through the list.
    const std::vector<std::string> paths = events->second;
    EventRegistry* registry = EventRegistry::GetInstance();
    for (const std::string& path : paths) {
      if (registry == nullptr) break;
      if (EventRegistry::EventNode* node = registry->AssignNode(m_pLastEventNode, path.c_str())) node->Fire(nullptr, nullptr);
    }
  }
  const auto label = m_ActionLabels.find(key);
  if (label != m_ActionLabels.end()) {
    const std::string toRaise = label->second;
    Raise(toRaise);
    // A label uses the action up. An action that only fired events, or matched nothing, still goes
    // on to the base class.
    return;
  }
  ViewController::HandleAction(name, argument, source);
}

// --- RaceChangeStateBehaviour

RaceChangeStateBehaviour::RaceChangeStateBehaviour(const ViewControllerCreationArgs& args)
    : ControllerBehaviourBase(args) {}

// The common end of converted events, path events and actions. An unlisted key or the absence of a
// current race leaves everything as it is.
void RaceChangeStateBehaviour::Apply(const CObjectId& key) {
  const auto found = m_RaceStates.find(key.ToUInt64());
  if (found == m_RaceStates.end()) return;
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  RaceChangeStateLog().Info("race state %016llx", static_cast<unsigned long long>(found->second.ToUInt64()));
  race->SetRaceState(found->second);
}

void RaceChangeStateBehaviour::OnEventConverted(const char* name) {
  if (name != nullptr) Apply(CObjectId(name));
}

void RaceChangeStateBehaviour::OnPathEvent(EventRegistry::EventNode* node) {
  if (node != nullptr) Apply(node->PathId);
}

void RaceChangeStateBehaviour::OnEnter() {
  m_ConvertedHandler.Subscribe(kEventConvertedPath);
  m_ConvertedHandler.Bind(this, &RaceChangeStateBehaviour::OnEventConverted);
  std::vector<std::string> values;
  // The action list is read only when the event parameter is absent; one that is present but holds
  // no texts still hides it. Pairs from either list land in the same map and so answer events and
  // actions alike.
  if (!GetTextValues("RaceChangeStateFromEvent", values)) GetTextValues("RaceChangeStateFromAction", values);
  for (const std::string& value : values) {
    std::string name;
    std::string state;
    if (!MenuStates::SplitPair(value, name, state)) continue;
    const CObjectId id(name.c_str());
    m_RaceStates[id.ToUInt64()] = CObjectId(state.c_str());
    // A repeated name has already replaced its state above and needs no second handler: after "A :
    // s1" and "A : s2" there is one handler, and it applies s2.
    if (m_Handlers.count(id.ToUInt64()) != 0) continue;
    auto handler = std::make_unique<RegistryMethodHandlerMultiple<RaceChangeStateBehaviour>>();
    handler->Subscribe(name.c_str());
    handler->Bind(this, &RaceChangeStateBehaviour::OnPathEvent);
    m_Handlers[id.ToUInt64()] = std::move(handler);
  }
}

// Uses only the first identifier of the parameter. Without a race or a value, stored keeps what it
// had.
void RaceChangeStateBehaviour::ApplyParameter(const char* parameter, CObjectId& stored) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  std::vector<CObjectId> ids;
  GetIdValues(parameter, ids);
  if (ids.empty()) return;
  stored = ids.front();
  race->SetRaceState(stored);
}

void RaceChangeStateBehaviour::EnterSubControllers() {
  ViewController::EnterSubControllers();
  // The race state changes only after the base class has entered the sub-controllers; on exit too,
  // the base call comes first.
  ApplyParameter("RaceChangeStateOnEnter", m_oOnEnter);
}

void RaceChangeStateBehaviour::ExitSubControllers() {
  ViewController::ExitSubControllers();
  ApplyParameter("RaceChangeStateOnExit", m_oOnExit);
}

// The action's name is turned into an identifier and searched like an event name; the argument
// plays no part.
void RaceChangeStateBehaviour::OnAction(const ActionName& name, const KIV::GVariant& /*argument*/) {
  Apply(CObjectId(name.c_str()));
}

// --- ViewConfiguratorBehaviour

ViewConfiguratorBehaviour::~ViewConfiguratorBehaviour() {
  MenuStates::IViewConfiguratorAccess* access = MenuStates::GetViewConfiguratorAccess();
  // The list is empty unless OnEnter found the service and registered at least one pair, so there
  // may be nothing to give back.
  if (access == nullptr || m_pService == nullptr || m_RegisteredEvents.empty()) return;
  KIV::CGrowableArray<CObjectId> events;
  for (const CObjectId& id : m_RegisteredEvents) events.PushBack(id);
  access->UnregisterEvents(m_pService, events);
}

void ViewConfiguratorBehaviour::OnEnter() {
  CMacroController* controller = GetMacroController();
  // Looked up before anything else, since ApplyEach and the destructor both depend on this
  // pointer; without the service the parameters are not read at all.
  m_pService = controller != nullptr ? controller->FindModule(IViewConfiguratorModule::s_ClassID) : nullptr;
  MenuStates::IViewConfiguratorAccess* access = MenuStates::GetViewConfiguratorAccess();
  if (m_pService == nullptr || access == nullptr) return;
  std::vector<std::string> values;
  std::string left;
  std::string right;
  GetTextValues("ViewConfigurationFromEventId", values);
  for (const std::string& value : values) {
    if (!MenuStates::SplitPair(value, left, right)) continue;
    const CObjectId event(left.c_str());
    access->RegisterEvent(m_pService, event, CObjectId(right.c_str()));
    m_RegisteredEvents.push_back(event);
  }
  GetTextValues("ViewConfigurationFromEventPath", values);
  for (const std::string& value : values) {
    if (!MenuStates::SplitPair(value, left, right)) continue;
    access->RegisterEventPath(m_pService, left.c_str(), CObjectId(right.c_str()));
    // Paths are remembered as identifiers next to the plain events, so the destructor gives both
    // back in one UnregisterEvents call.
    m_RegisteredEvents.push_back(CObjectId(left.c_str()));
  }
  // Listed configurations are applied after the registrations and the inline ones last, so where
  // both touch the same thing the inline one comes later.
  ApplyEach("ViewConfigurationDB");
  GetTextValues("ViewConfigurationInline", values);
  for (const std::string& value : values) access->ApplyInlineConfiguration(m_pService, value.c_str());
}

// Applies the identifiers in the order listed, repeats included. A missing parameter leaves the
// list empty and nothing is applied.
void ViewConfiguratorBehaviour::ApplyEach(const char* parameter) {
  MenuStates::IViewConfiguratorAccess* access = MenuStates::GetViewConfiguratorAccess();
  if (m_pService == nullptr || access == nullptr) return;
  std::vector<CObjectId> ids;
  GetIdValues(parameter, ids);
  for (const CObjectId& id : ids) access->ApplyConfiguration(m_pService, id);
}

void ViewConfiguratorBehaviour::EnterSubControllers() {
  ViewController::EnterSubControllers();
  ApplyEach("ViewConfigurationOnEnter");
}

void ViewConfiguratorBehaviour::ExitSubControllers() {
  ViewController::ExitSubControllers();
  ApplyEach("ViewConfigurationOnExit");
}

// --- registration

void RegisterControllerBehaviours() {
  // The factory has to exist before this call; without one nothing is registered and nothing is
  // reported.
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  factory->RegisterViewController(&ViewController::Create<EventToTransitionBehaviour>,
                                  EventToTransitionBehaviour::s_ClassID.GetId());
  factory->RegisterViewController(&ViewController::Create<RaceChangeStateBehaviour>,
                                  RaceChangeStateBehaviour::s_ClassID.GetId());
  factory->RegisterViewController(&ViewController::Create<ViewConfiguratorBehaviour>,
                                  ViewConfiguratorBehaviour::s_ClassID.GetId());
}
