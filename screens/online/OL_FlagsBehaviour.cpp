/*
 * Translates race events of the local rider's vehicle into widget actions. Configuration entries
 * arrive through the "ActionByEvent" property and build two lists: the actions, one per entry, and
 * the event subscriptions, one per distinct path. When an event fires, OnFlagEvent filters by
 * vehicle and then walks the actions for that path.
 */
#include "screens/online/OL_FlagsBehaviour.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/hud/HudRaceReading.h"

namespace Widgets {

namespace {
// Calling the function during static initialisation builds the class id then, without waiting for
// a first widget to ask for it.
[[maybe_unused]] const bool g_olFlagsIdsBuilt = (OL_FlagsBehaviourClassId(), true);

const KIV::LogContext& OnlineFlagsLog() {
  static const KIV::LogContext log("/UI/ONLINE/HUD");
  return log;
}
}  // namespace

const ClassID& OL_FlagsBehaviourClassId() {
  static const ClassID s_id("OL_FlagsBehaviour", &BehaviourClassId());
  return s_id;
}

OL_FlagsBehaviour::OL_FlagsBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {}

OL_FlagsBehaviour::~OL_FlagsBehaviour() {
  // The handlers are bound to this object, so they leave their events before it goes away.
  for (auto& handler : m_handlers) handler->Leave();
  m_handlers.clear();
}

void OL_FlagsBehaviour::AddActionByEvent(const Entry& entry) {
  if (entry.Count() < 2 || entry[0].IsEmpty()) return;
  const CObjectId path(entry[0].c_str());
  bool subscribed = false;
  // A path already in the list has its handler. With actions A and B on one path, a single handler
  // sends A, B; a second handler would run OnFlagEvent twice and send A, B, A, B.
  for (const Action& action : m_actions) subscribed = subscribed || action.event == path;
  m_actions.push_back(Action{path, CObjectId(entry[1].c_str()), entry[1]});
  if (subscribed) return;
  auto handler = std::make_unique<Handler>();
  handler->Bind(this, &OL_FlagsBehaviour::OnFlagEvent);
  handler->Subscribe(entry[0].c_str(), CAbsRace::VehicleEventParams::GetMetadata());
  m_handlers.push_back(std::move(handler));
}

void OL_FlagsBehaviour::OnFlagEvent(CAbsRace::VehicleEventParams& params, EventRegistry::EventNode* node) {
  if (node == nullptr) return;
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  const CZL_BaseVehicle* vehicle = manager != nullptr ? manager->GetItem(params.m_iVehicleIndex) : nullptr;
  // An index with no vehicle, or a race without a vehicle manager, is treated like another rider's
  // event and dropped.
  if (vehicle == nullptr || !vehicle->IsLocalHuman()) return;
  for (const Action& action : m_actions) {
    if (action.event != node->PathId) continue;
    OnlineFlagsLog().Info("flags: %s for vehicle %d", action.name.c_str(), params.m_iVehicleIndex);
    SendEvent(action.action, NoValue());
  }
}

void OL_FlagsBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = OL_FlagsBehaviour;
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<Self, Entry>>(&Self::AddActionByEvent)) {
    r.InsertProperty(OL_FlagsBehaviourClassId().GetId(), "ActionByEvent", f, CPropertiesRegister::kNullValue);
  }
}

}  // namespace Widgets
