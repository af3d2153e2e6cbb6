/*
 * Passes an action that reaches the target on to as many as four receivers, found by the incoming
 * action's id in four separate maps. The descriptor setters fill the maps, and HandleAction then
 * serves the matches in a fixed order: controller action, behaviour action, movie transition,
 * registry event. What goes out is the configured name and value, not the value that came with the
 * action. HandleAction returns false even after a match, so the action is not consumed.
 */
#include "widgets/behaviours/ControllerActionBehaviour.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {

const KIV::LogContext& ControllerActionLog() {
  static const KIV::LogContext log("/UI/Behaviour/ControllerActionBehaviour");
  return log;
}

// The transition kind of actions handed to the movie's transitions.
constexpr KIV::int32 kControllerActionTransition = 60;

// Runs during static initialization, so the class id exists before the first behaviour asks for
// it.
[[maybe_unused]] const bool g_controllerActionIdBuilt = (ControllerActionBehaviourClassId(), true);

}  // namespace

const ClassID& ControllerActionBehaviourClassId() {
  static const ClassID s_id("ControllerActionBehaviour", &BehaviourClassId());
  return s_id;
}

bool ControllerActionBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  // Copies first: the controller may leave the menu state, and the page with this behaviour may go
  // with it before the later steps run.
  const Entry* found[4] = {m_actions.Find(action), m_propagate.Find(action), m_fsm.Find(action), m_global.Find(action)};
  // One action may stand in several maps and each match is served below; only an action found in
  // none of them ends here.
  if (found[0] == nullptr && found[1] == nullptr && found[2] == nullptr && found[3] == nullptr) return false;
  Entry entries[4];
  // From here on the found pointers serve only as flags. Reading through them after a call to the
  // controller could touch a map that is already gone.
  for (int i = 0; i < 4; ++i) {
    if (found[i] != nullptr) entries[i] = *found[i];
  }
  // A missing view or controller drops only the steps that need it; the registry event depends on
  // neither.
  View* view = GetOwnerView();
  IActionController* controller = view != nullptr ? view->GetController() : nullptr;
  const CObjectId viewId = view != nullptr ? view->GetViewId() : CObjectId();
  CZL_ZFlashFile* movie = view != nullptr ? view->GetFlashFile() : nullptr;
  if (found[0] != nullptr && controller != nullptr) {
    ControllerActionLog().Info("%s to the controller", entries[0].name.c_str());
    controller->OnAction(IActionController::ActionName(entries[0].name.c_str()), entries[0].value, viewId);
  }
  if (found[1] != nullptr && controller != nullptr) {
    controller->OnBehaviourAction(IActionController::ActionName(entries[1].name.c_str()), entries[1].value, viewId);
  }
  if (found[2] != nullptr) {
    if (CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr) {
      transitions->AddTransition(entries[2].name.c_str(), kControllerActionTransition, nullptr, CObjectId());
    }
  }
  if (found[3] != nullptr) RaiseGlobal(entries[3]);
  return false;
}

// Without a query the event carries neither type nor parameters. With one, the query runs on each
// call and not when the entry is added; if it fails or finds nothing, no event is raised.
void ControllerActionBehaviour::RaiseGlobal(const Entry& entry) {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr || entry.name.IsEmpty()) return;
  if (entry.query.IsEmpty()) {
    registry->RaiseEvent(entry.name.c_str(), nullptr, nullptr);
    return;
  }
  const KIV::MetadataQuery query(entry.query.c_str(), nullptr);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result) || result.Count() == 0) return;
  const KIV::Metadata::Property* property = result.GetProperty();
  const KIV::Metadata::Class* type = property != nullptr ? property->GetClass() : nullptr;
  // Only the first result goes out, even if the query finds more. The type is null when the result
  // has no property.
  registry->RaiseEvent(entry.name.c_str(), type, result.GetResult(0));
}

// Serves the propagate and FSM keys. A list of fewer than two items is dropped silently, and an
// optional third item is kept as a string: "A", "B", "5" stores the name B with the string 5 under
// the id of A.
void ControllerActionBehaviour::AddText(EntryMap& map, const DataView::StringArray<32>& items) {
  if (items.Count() < 2) return;
  Entry entry;
  entry.name = items[1].c_str();
  if (items.Count() >= 3) entry.value.SetString(items[2].c_str());
  map.Insert(CObjectId(items[0].c_str()), entry);
}

// Unlike AddText, this accepts a type name as fourth item. Two items leave the value empty, three
// store it as a string, and four or more parse the third item as the type named by the fourth.
void ControllerActionBehaviour::AddAction(const DataView::StringArray<32>& items) {
  if (items.Count() < 2) return;
  Entry entry;
  entry.name = items[1].c_str();
  if (items.Count() == 3) {
    entry.value.SetString(items[2].c_str());
  } else if (items.Count() >= 4 && !entry.value.FromString(items[2].c_str(), items[3].c_str())) {
    // A value its type cannot read is no value.
    entry.value = KIV::GVariant();
  }
  m_actions.Insert(CObjectId(items[0].c_str()), entry);
}

void ControllerActionBehaviour::AddPropagateAction(const DataView::StringArray<32>& items) { AddText(m_propagate, items); }
void ControllerActionBehaviour::AddFSMAction(const DataView::StringArray<32>& items) { AddText(m_fsm, items); }

void ControllerActionBehaviour::AddGlobalAction(const DataView::StringArray<128>& items) {
  if (items.Count() < 2) return;
  Entry entry;
  entry.name = items[1].c_str();
  // Kept as plain text; nothing checks it until RaiseGlobal builds the query.
  if (items.Count() >= 3) entry.query = items[2].c_str();
  m_global.Insert(CObjectId(items[0].c_str()), entry);
}

void ControllerActionBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Short = GSetPropretyFunctor1<ControllerActionBehaviour, DataView::StringArray<32>>;
  using Long = GSetPropretyFunctor1<ControllerActionBehaviour, DataView::StringArray<128>>;
  const CObjectId& c = ControllerActionBehaviourClassId().GetId();
  // These three setters share one signature, so one table can hold them. AddGlobalAction takes
  // another array type and needs its own functor below.
  const struct {
    const char* key;
    Short::Setter setter;
  } keys[] = {
      {"AddAction", &ControllerActionBehaviour::AddAction},
      {"AddPropagateAction", &ControllerActionBehaviour::AddPropagateAction},
      {"AddFSMAction", &ControllerActionBehaviour::AddFSMAction},
  };
  for (const auto& key : keys) {
    // If no functor can be made, only this key stays unregistered; the loop goes on with the
    // others.
    if (auto* functor = NewSetFunctor<Short>(key.setter)) r.InsertProperty(c, key.key, functor, CPropertiesRegister::kNullValue);
  }
  if (auto* functor = NewSetFunctor<Long>(&ControllerActionBehaviour::AddGlobalAction)) {
    r.InsertProperty(c, "AddGlobalAction", functor, CPropertiesRegister::kNullValue);
  }
}

}  // namespace Widgets
