/*
 * Fills row 0 of a box for the vehicle named by a configurable race event and runs the box's
 * timer. The two event handlers differ only in the time they pass on, and both end in
 * FillAndStart, which writes the row, announces it and starts the timer. Update then advances that
 * timer until the time-out, or the end action stops it first. No event is heard until a path has
 * been set.
 */
#include "widgets/hud/CommonFillOverprintBehaviour.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/controls/Label.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
// Builds both class ids at start-up by calling their functions from a static initialiser.
[[maybe_unused]] const bool g_commonFillIdsBuilt =
    (CommonFillOverprintBehaviourClassId(), EndLapOverprintBehaviourClassId(), true);
}  // namespace

const ClassID& CommonFillOverprintBehaviourClassId() {
  static const ClassID s_id("CommonFillOverprintBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& EndLapOverprintBehaviourClassId() {
  // The parent id comes from a function call and not from a global, so it is built before this one
  // whatever the order of initialisation.
  static const ClassID s_id("EndLapOverprintBehaviour", &CommonFillOverprintBehaviourClassId());
  return s_id;
}

// The handler is only bound here; SetEventPath subscribes it. A null view is accepted and just
// means that the behaviour is not added to one.
CommonFillOverprintBehaviour::CommonFillOverprintBehaviour(const char* name, View* ownerView)
    : TBehaviour(name, ownerView) {
  RegisterElement(&targetIndex);
  m_fillHandler.Bind(this, &CommonFillOverprintBehaviour::OnFillEvent);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

// Undoes the constructor: the view lets go of the behaviour first, then events stop, and the
// elements are cleared last.
CommonFillOverprintBehaviour::~CommonFillOverprintBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  m_fillHandler.Leave();
  ClearElements();
}

void CommonFillOverprintBehaviour::SetTitleField(const TitleList& list) {
  // The label name and the text key are useful only as a pair, so a list with fewer than two
  // entries leaves the earlier pair untouched. Further entries are ignored.
  if (list.Count() < 2) return;
  m_titleLabel = list[0].c_str();
  m_titleKey = list[1].c_str();
}

void CommonFillOverprintBehaviour::SetEventPath(const Text& path) {
  // An empty path switches the event off, so the box can be silenced by configuration.
  if (path.IsEmpty()) {
    m_fillHandler.Leave();
    return;
  }
  m_fillHandler.Subscribe(path.c_str(), CAbsRace::VehicleEventParams::GetMetadata());
}

bool CommonFillOverprintBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  // Stops the timer only; the row keeps its contents. The false result is the same for every
  // action.
  if (action == Hud::HudEndActionId()) m_timer.Stop();
  return false;
}

// Without a target widget nothing happens at all: no event is sent and the timer stays as it was.
// Otherwise the order matters, as the movie must be told only after title and row are written, and
// the display time should count from then.
void CommonFillOverprintBehaviour::FillAndStart(int vehicleIndex, const char* timeField, float lapTime) {
  FastWidget* widget = GetTarget(0);
  if (widget == nullptr) return;
  if (!m_titleLabel.IsEmpty()) {
    UIElement* title = widget->FindChildOfClass(m_titleLabel.c_str(), LabelClassId(), true);
    if (title != nullptr) static_cast<Label*>(title)->SetTextKey(m_titleKey.c_str(), 0);
  }
  Hud::RowFill fill;
  fill.prefix = m_prefix.c_str();
  fill.positionField = m_positionField.c_str();
  fill.nameField = m_nameField.c_str();
  fill.timeField = timeField;
  fill.lapTime = lapTime;
  fill.targetIndex = targetIndex.GetStored();
  Hud::FillHudRow(widget, Hud::CurrentVehicleManager(), 0, vehicleIndex, fill);
  SendEvent(Hud::HudFillDataFinishedId(), NoValue());
  m_timer.Start();
}

void CommonFillOverprintBehaviour::OnFillEvent(CAbsRace::VehicleEventParams& params) {
  // The empty field name means that no lap time is wanted, so the zero is just a filler.
  FillAndStart(params.m_iVehicleIndex, "", 0.0f);
}

void CommonFillOverprintBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  // The timer is started even with the default of -1, but it is not advanced then, so the box
  // stays open until the end action. The negated test also excludes a NaN.
  if (GetTarget(0) == nullptr || !(m_timeout > 0.0f)) return;
  m_timer.Update(*this, frameTime, m_timeout);
}

void CommonFillOverprintBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = CommonFillOverprintBehaviour;
  r.RegisterProperty<Self, Text>("Prefix", &Self::SetPrefix, "");
  r.RegisterProperty<Self, Text>("NamePilotField", &Self::SetNamePilotField, "");
  r.RegisterProperty<Self, Text>("PositionField", &Self::SetPositionField, "");
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<Self, TitleList>>(&Self::SetTitleField)) {
    r.InsertProperty(CommonFillOverprintBehaviourClassId().GetId(), "TitleField", f, CPropertiesRegister::kNullValue);
  }
  r.RegisterProperty<Self, Text>("EventPath", &Self::SetEventPath, "");
  RegisterBoundPropertyKeys(r, CommonFillOverprintBehaviourClassId(), {{"TargetIndex", "-1"}});
  r.RegisterProperty<Self, float>("Timeout", &Self::SetTimeout, "-1");
}

// ---- end of lap

EndLapOverprintBehaviour::EndLapOverprintBehaviour(const char* name, View* ownerView)
    : CommonFillOverprintBehaviour(name, ownerView) {
  // This handler is separate from the base's, so both event paths may be set; each one fills the
  // same row 0.
  m_lapHandler.Bind(this, &EndLapOverprintBehaviour::OnEndLapEvent);
}

// Runs before the base destructor, so the lap event is cut off while m_timeField still exists.
EndLapOverprintBehaviour::~EndLapOverprintBehaviour() { m_lapHandler.Leave(); }

void EndLapOverprintBehaviour::SetEventPathTime(const Text& path) {
  if (path.IsEmpty()) {
    m_lapHandler.Leave();
    return;
  }
  m_lapHandler.Subscribe(path.c_str(), CAbsRace::EndLapEventParams::GetMetadata());
}

void EndLapOverprintBehaviour::OnEndLapEvent(CAbsRace::EndLapEventParams& params) {
  // The lap time is taken from the event itself and not looked up in the vehicle's results.
  FillAndStart(params.m_iVehicleIndex, m_timeField.c_str(), params.lapTime);
}

// Registers just the two additional keys; the shared ones are registered by the base class.
void EndLapOverprintBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = EndLapOverprintBehaviour;
  r.RegisterProperty<Self, Text>("TimeField", &Self::SetTimeField, "");
  r.RegisterProperty<Self, Text>("EventPathTime", &Self::SetEventPathTime, "");
}

}  // namespace Widgets
