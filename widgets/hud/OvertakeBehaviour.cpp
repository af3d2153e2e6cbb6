/*
 * Shows who overtook whom in a small box with two rows. Setting the target scope subscribes the
 * handler to that scope's overtake event; when it fires, both rows are filled, the movie is told
 * that the data is ready, and the box timer starts. The per-frame update then drives the timer
 * until the time-out passes or the movie sends its end action.
 */
#include "widgets/hud/OvertakeBehaviour.h"

#include <cstdio>

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
const KIV::LogContext& OvertakeLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}
[[maybe_unused]] const bool g_overtakeIdsBuilt = (OvertakeBehaviourClassId(), true);
}  // namespace

const ClassID& OvertakeBehaviourClassId() {
  static const ClassID s_id("OvertakeBehaviour", &BehaviourClassId());
  return s_id;
}

// The handler is bound to its method here but listens to nothing until SetTarget gives it a path.
OvertakeBehaviour::OvertakeBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&targetIndex);
  m_overtakeHandler.Bind(this, &OvertakeBehaviour::OnOvertake);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

OvertakeBehaviour::~OvertakeBehaviour() {
  // The view and the event registry must both let go of this object before its members are
  // destroyed.
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  m_overtakeHandler.Leave();
  ClearElements();
}

void OvertakeBehaviour::SetTarget(const Text& scope) {
  char path[192];
  // Scope "HUD" listens to "UI/HUD/Race/Vehicle/Overtake". When the path does not fit, the earlier
  // subscription is dropped too, so the box does not go on following the old scope.
  const int n = std::snprintf(path, sizeof(path), "UI/%s/Race/Vehicle/Overtake", scope.c_str());
  if (n < 0 || n >= static_cast<int>(sizeof(path))) {
    m_overtakeHandler.Leave();
    return;
  }
  m_overtakeHandler.Subscribe(path, CAbsRace::VehiclePairEventParams::GetMetadata());
}

bool OvertakeBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == Hud::HudEndActionId()) m_timer.Stop();
  return false;
}

void OvertakeBehaviour::OnOvertake(CAbsRace::VehiclePairEventParams& params) {
  FastWidget* widget = GetTarget(0);
  if (widget == nullptr) return;
  Hud::RowFill fill;
  // The row fill only borrows these strings, so it must not outlive this call. Its time field
  // stays empty, which leaves the time label alone.
  fill.prefix = m_prefix.c_str();
  fill.positionField = m_positionField.c_str();
  fill.nameField = m_nameField.c_str();
  fill.targetIndex = targetIndex.GetStored();
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  Hud::FillHudRow(widget, manager, 1, params.m_iVehicleIndex, fill);
  Hud::FillHudRow(widget, manager, 0, params.secondVehicleIndex, fill);
  OvertakeLog().Info("overtake box: vehicle %d passes vehicle %d", params.m_iVehicleIndex, params.secondVehicleIndex);
  SendEvent(Hud::HudFillDataFinishedId(), NoValue());
  // Only stopping the timer zeroes its elapsed time: an overtake that arrives while the box runs
  // replaces the rows but does not extend the time.
  m_timer.Start();
}

void OvertakeBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  if (GetTarget(0) == nullptr) return;
  m_timer.Update(*this, frameTime, m_timeout);
}

void OvertakeBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = OvertakeBehaviour;
  r.RegisterProperty<Self, Text>("Prefix", &Self::SetPrefix, "");
  r.RegisterProperty<Self, Text>("NamePilotField", &Self::SetNamePilotField, "");
  r.RegisterProperty<Self, Text>("PositionField", &Self::SetPositionField, "");
  r.RegisterProperty<Self, Text>("Target", &Self::SetTarget, "");
  // The default of -1 is not positive, so a box without this key stays until the movie ends it.
  r.RegisterProperty<Self, float>("Timeout", &Self::SetTimeout, "-1");
}

}  // namespace Widgets
