/*
 * Turns values and race events into what HUD widgets show, through six small behaviours that work
 * independently of one another. The lap, lap time and speed behaviours write to a label when a
 * bound property is set or, for lap times, when a subscribed event arrives. The start light and
 * flag behaviours translate race events into actions sent with SendEvent. The bar pointer first
 * waits in Update until its bar can be measured, and from then on moves its pointer whenever the
 * value is set. Where handlers are used, the destructors make them leave their events.
 */
#include "widgets/hud/ValueBehaviours.h"

#include <cmath>
#include <cstdio>

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/controls/Progress.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
// The comma expression builds the six class ids during static initialization; the values are
// discarded and the constant itself is just true.
[[maybe_unused]] const bool g_valueBehaviourIdsBuilt =
    (CheckLapBehaviourClassId(), CheckValidTimeBehaviourClassId(), SpeedBehaviourClassId(),
     SemaphoreBehaviourClassId(), FlagsBehaviourClassId(), BarPointerBehaviourClassId(), true);

// Metres per second to the two read-outs; the mile factor is the one the HUD has always shown.
constexpr float kMsToKmh = 3.6f;
constexpr float kMsToMph = 2.2374146f;

const KIV::LogContext& HudValueLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}

// A value that is no number, or out of int range, shows as 0 rather than as an undefined cast.
KIV::int32 TruncatedReadout(float value) {
  // The limit 2147483520 is the largest float below 2 to the power 31; casting a float beyond the
  // int range is undefined in C++. The cast cuts towards zero, so 99.9 reads 99 and -0.5 reads 0.
  if (!std::isfinite(value) || value >= 2147483520.0f || value <= -2147483520.0f) return 0;
  return static_cast<KIV::int32>(value);
}

}  // namespace

const ClassID& CheckLapBehaviourClassId() {
  static const ClassID s_id("CheckLapBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& CheckValidTimeBehaviourClassId() {
  static const ClassID s_id("CheckValidTimeBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& SpeedBehaviourClassId() {
  static const ClassID s_id("SpeedBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& SemaphoreBehaviourClassId() {
  static const ClassID s_id("SemaphoreBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& FlagsBehaviourClassId() {
  static const ClassID s_id("FlagsBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& BarPointerBehaviourClassId() {
  static const ClassID s_id("BarPointerBehaviour", &BehaviourClassId());
  return s_id;
}

// ---- lap counter

CheckLapBehaviour::CheckLapBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  maxNumLap.BindSetter(this, &CheckLapBehaviour::SetMaxNumLap);
  maxNumLap.BindGetter(this, &CheckLapBehaviour::GetMaxNumLap);
  currentLap.BindSetter(this, &CheckLapBehaviour::SetCurrentLap);
  currentLap.BindGetter(this, &CheckLapBehaviour::GetCurrentLap);
  RegisterElement(&maxNumLap);
  RegisterElement(&currentLap);
}

CheckLapBehaviour::~CheckLapBehaviour() { ClearElements(); }

void CheckLapBehaviour::SetCurrentLap(int lap) {
  m_currentLap = lap;
  Label* label = GetTarget(0);
  if (label == nullptr) return;
  // The label stops at the maximum while m_currentLap keeps the real number: with a maximum of 3,
  // lap 4 shows as 3.
  label->GetText().SetInt(lap < m_maxNumLap ? lap : m_maxNumLap, 0);
  label->Refresh();
}

void CheckLapBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, CheckLapBehaviourClassId(), {{"MaxNumLap", "0"}, {"CurrentLap", "0"}});
}

// ---- valid lap time

CheckValidTimeBehaviour::CheckValidTimeBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  // Both texts get an entry before the properties are bound, so a Refresh that comes before either
  // text is set has something to write.
  m_text = TextLib::TextEntry::FromKey("EMPTY_STRING", 0);
  m_invalidText = TextLib::TextEntry::FromKey("EMPTY_STRING", 0);
  condition.BindSetter(this, &CheckValidTimeBehaviour::SetCondition);
  condition.BindGetter(this, &CheckValidTimeBehaviour::GetCondition);
  text.BindSetter(this, &CheckValidTimeBehaviour::SetText);
  text.BindGetter(this, &CheckValidTimeBehaviour::GetTextValue);
  invalidText.BindSetter(this, &CheckValidTimeBehaviour::SetInvalidText);
  invalidText.BindGetter(this, &CheckValidTimeBehaviour::GetInvalidText);
  RegisterElement(&condition);
  RegisterElement(&text);
  RegisterElement(&invalidText);
  // Binding only names the method to call; the subscription waits for SetEventPathToCheck to
  // supply a path.
  m_lapHandler.Bind(this, &CheckValidTimeBehaviour::OnEndLap);
}

CheckValidTimeBehaviour::~CheckValidTimeBehaviour() {
  m_lapHandler.Leave();
  ClearElements();
}

// An empty path ends the subscription, so a page can switch the lap time display off by clearing
// the property.
void CheckValidTimeBehaviour::SetEventPathToCheck(const Text& path) {
  if (path.IsEmpty()) {
    m_lapHandler.Leave();
    return;
  }
  m_lapHandler.Subscribe(path.c_str(), CAbsRace::EndLapEventParams::GetMetadata());
}

// "Reset" clears the condition and so brings back the invalid text, also over a lap time left by
// OnEndLap. The result is true for other actions as well.
bool CheckValidTimeBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  static const CObjectId s_reset("Reset");
  if (action == s_reset) {
    m_condition = false;
    Refresh();
  }
  return true;
}

void CheckValidTimeBehaviour::SetCondition(bool on) {
  m_condition = on;
  Refresh();
}

void CheckValidTimeBehaviour::SetText(const TextLib::TextEntry& entry) {
  if (!(entry == m_text)) m_text = entry;
  // The label is written even when the entry is unchanged, because OnEndLap may have put a time
  // there since the last Refresh.
  Refresh();
}

void CheckValidTimeBehaviour::SetInvalidText(const TextLib::TextEntry& entry) {
  if (!(entry == m_invalidText)) m_invalidText = entry;
  Refresh();
}

void CheckValidTimeBehaviour::Refresh() {
  if (Label* label = GetTarget(0)) label->SetTextEntry(m_condition ? m_text : m_invalidText);
}

// The time goes straight to the label and touches neither m_text nor m_condition, so the next
// Refresh replaces it. A lap marked valid whose time is not finite is shown with the invalid text.
void CheckValidTimeBehaviour::OnEndLap(CAbsRace::EndLapEventParams& params) {
  Label* label = GetTarget(0);
  if (label == nullptr) return;
  if (params.lapValid && std::isfinite(params.lapTime)) {
    TextLib::TextEntry::SetTimeSeconds(label->GetText(), params.lapTime, 3, "TIME_FORMAT", 0);
  } else {
    label->SetTextEntry(m_invalidText);
  }
}

void CheckValidTimeBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = CheckValidTimeBehaviour;
  r.RegisterProperty<Self, Text>("EventPathToCheck", &Self::SetEventPathToCheck, "");
  RegisterBoundPropertyKeys(r, CheckValidTimeBehaviourClassId(),
                            {{"Condition", "false"}, {"Text", CPropertiesRegister::kNullValue},
                             {"InvalidText", CPropertiesRegister::kNullValue}});
}

// ---- speed

SpeedBehaviour::SpeedBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  isKmh.BindSetter(this, &SpeedBehaviour::SetIsKmh);
  isKmh.BindGetter(this, &SpeedBehaviour::GetIsKmh);
  value.BindSetter(this, &SpeedBehaviour::SetValue);
  value.BindGetter(this, &SpeedBehaviour::GetValue);
  RegisterElement(&isKmh);
  RegisterElement(&value);
}

SpeedBehaviour::~SpeedBehaviour() { ClearElements(); }

void SpeedBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, SpeedBehaviourClassId(), {{"IsKmh", "true"}, {"Value", "0"}});
}

// The value is in metres per second whatever unit is shown, and it is kept even without a label. A
// speed of 20.5 reads 73 in km/h (73.8 cut) or 45 in mph (45.87 cut).
void SpeedBehaviour::SetValue(float metresPerSecond) {
  m_value = metresPerSecond;
  Label* label = GetTarget(0);
  if (label == nullptr) return;
  const KIV::int32 readout = TruncatedReadout(metresPerSecond * (m_isKmh ? kMsToKmh : kMsToMph));
  // The speed comes every frame but its read-out changes seldom, and formatting it is most of the
  // cost. A label that shows its text is refreshed as a changed text whatever the entry's mark says
  // (and the refresh clears that mark), so the same digits need not be written again. Parameters are
  // substituted again only when the mark is set, so an entry with any is always written.
  TextLib::TextEntry& entry = label->GetText();
  // The entry is rewritten if the label has no edit text yet, if the entry has parameters, or if
  // its digits differ. Going from 20.5 to 20.52 m/s still reads 73 km/h, so just the refresh below
  // runs.
  if (label->GetEditText() == nullptr || !entry.GetParams().IsEmpty() || !entry.HoldsInt(readout)) {
    entry.SetInt(readout, 0);
  }
  label->Refresh();
}

// ---- start lights

SemaphoreBehaviour::SemaphoreBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_phaseHandler.Bind(this, &SemaphoreBehaviour::OnPhase);
  m_phaseHandler.Subscribe("Race/Semaphore/Phases", SemaphoreRaceState::SemaphoreEventParams::GetMetadata());
}

SemaphoreBehaviour::~SemaphoreBehaviour() { m_phaseHandler.Leave(); }

void SemaphoreBehaviour::OnPhase(SemaphoreRaceState::SemaphoreEventParams& params) {
  // Phase 2 is sent as SemaphorePhase_2. The fixed part takes 15 characters and an int at most 11,
  // so the name and its terminator fit in 32.
  char action[32];
  std::snprintf(action, sizeof(action), "SemaphorePhase_%d", params.m_iSemaphorePhase);
  SendEvent(CObjectId(action), NoValue());
}

// ---- flags

FlagsBehaviour::FlagsBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  target.BindSetter(this, &FlagsBehaviour::SetTarget);
  target.BindGetter(this, &FlagsBehaviour::GetTargetParticipant);
  RegisterElement(&target);
}

FlagsBehaviour::~FlagsBehaviour() {
  ClearElements();
  for (auto& entry : m_handlers) {
    // The map owns its handlers through raw pointers. Each must leave its event before it is
    // deleted, or the event would still lead to freed memory.
    entry.second->Leave();
    delete entry.second;
  }
  m_handlers.clear();
}

// The first text is the event path, the second the action to send; further texts are ignored, and
// an entry with fewer than two or with an empty path is dropped.
void FlagsBehaviour::AddActionByEvent(const Entry& entry) {
  if (entry.Count() < 2 || entry[0].IsEmpty()) return;
  const CObjectId path(entry[0].c_str());
  // The id is what gets sent, the text is kept for the log line. Adding a path again replaces its
  // action.
  m_actions[path.ToUInt64()] = Action{CObjectId(entry[1].c_str()), entry[1]};
  // One handler per path is enough, since the action is looked up when the event arrives. A second
  // subscription would send the action twice.
  if (m_handlers.count(path.ToUInt64()) != 0) return;
  auto* handler = new Handler();
  handler->Bind(this, &FlagsBehaviour::OnFlagEvent);
  handler->Subscribe(entry[0].c_str(), CAbsRace::VehicleEventParams::GetMetadata());
  m_handlers[path.ToUInt64()] = handler;
}

// All paths share this method, so the node's path id tells which event came in and selects the
// action. Events about participants other than m_target are ignored.
void FlagsBehaviour::OnFlagEvent(CAbsRace::VehicleEventParams& params, EventRegistry::EventNode* node) {
  if (node == nullptr || !(params.m_ParticipantId == m_target)) return;
  auto found = m_actions.find(node->PathId.ToUInt64());
  if (found == m_actions.end()) return;
  HudValueLog().Info("flags: %s for vehicle %d", found->second.name.c_str(), params.m_iVehicleIndex);
  SendEvent(found->second.id, NoValue());
}

void FlagsBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = FlagsBehaviour;
  RegisterBoundPropertyKeys(r, FlagsBehaviourClassId(), {{"Target", CPropertiesRegister::kNullValue}});
  // ActionByEvent goes in through a functor because its setter takes a whole entry of texts and
  // has no bound property behind it.
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<Self, Entry>>(&Self::AddActionByEvent)) {
    r.InsertProperty(FlagsBehaviourClassId().GetId(), "ActionByEvent", f, CPropertiesRegister::kNullValue);
  }
}

// ---- bar pointer

BarPointerBehaviour::BarPointerBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  pointerValue.BindSetter(this, &BarPointerBehaviour::SetPointerValue);
  pointerValue.BindGetter(this, &BarPointerBehaviour::GetPointerValue);
  targetBar.BindSetter(this, &BarPointerBehaviour::SetTargetBar);
  targetBar.BindGetter(this, &BarPointerBehaviour::GetTargetBar);
  targetPointer.BindSetter(this, &BarPointerBehaviour::SetTargetPointer);
  targetPointer.BindGetter(this, &BarPointerBehaviour::GetTargetPointer);
  RegisterElement(&pointerValue);
  RegisterElement(&targetBar);
  RegisterElement(&targetPointer);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

BarPointerBehaviour::~BarPointerBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
}

void BarPointerBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, BarPointerBehaviourClassId(),
                            {{"PointerValue", "0"},
                             {"TargetBar", CPropertiesRegister::kNullValue},
                             {"TargetPointer", CPropertiesRegister::kNullValue}});
}

// With bar "Speed" and pointer "Needle" the paths are Speed.PROGRESS_Bar and Speed.Needle, so the
// pointer is looked up under the same parent as the bar. Both setters rebuild both paths, which
// lets the two names arrive in either order.
void BarPointerBehaviour::BuildPaths() {
  char path[320];
  std::snprintf(path, sizeof(path), "%s.PROGRESS_Bar", m_bar.c_str());
  m_barPath = path;
  std::snprintf(path, sizeof(path), "%s.%s", m_bar.c_str(), m_pointer.c_str());
  m_pointerPath = path;
}

void BarPointerBehaviour::SetPointerValue(float v) {
  m_value = v;
  // Before the bar is measured its first placing takes the value.
  if (m_measured && ReadRange()) PlacePointer();
}

void BarPointerBehaviour::SetTargetBar(const Text& bar) {
  m_bar = bar;
  BuildPaths();
  PlacePointer();
}

void BarPointerBehaviour::SetTargetPointer(const Text& pointer) {
  m_pointer = pointer;
  BuildPaths();
  PlacePointer();
}

bool BarPointerBehaviour::ReadRange() {
  Widget* widget = GetTarget(0);
  if (widget == nullptr) return false;
  UIElement* bar = FindByDottedPath(widget, m_barPath.c_str());
  // If the dotted path leads nowhere, the whole string is tried as the name of a progress child.
  // The dotted search does not ask for a class, hence the IsA test before the cast. On failure
  // m_min and m_max keep their values.
  if (bar == nullptr) bar = widget->FindChildOfClass(m_barPath.c_str(), ProgressClassId(), true);
  if (bar == nullptr || !bar->IsA(ProgressClassId())) return false;
  auto* progress = static_cast<Progress*>(bar);
  m_min = progress->GetRangeMin();
  m_max = progress->GetRangeMax();
  return true;
}

void BarPointerBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  if (m_measured) return;
  Widget* widget = GetTarget(0);
  if (widget == nullptr) return;
  // Counts the updates that had a target widget up to the successful measurement; the log line
  // below reports it.
  ++m_attempts;
  if (!ReadRange()) return;
  UIElement* bar = FindByDottedPath(widget, m_barPath.c_str());
  UIElement* area = bar != nullptr ? bar->FindChildOfClass("BB_Area", WidgetClassId(), true) : nullptr;
  // Without an area that has a clip there are no bounds to take, so the behaviour stays unmeasured
  // and tries again on the next update.
  if (area == nullptr || static_cast<Widget*>(area)->GetClip() == nullptr) return;
  ZRect bounds;
  static_cast<Widget*>(area)->GetBounds(&bounds);
  const float width = bounds.x1 - bounds.x0;
  if (!(width > 0.0f)) return;
  // The width must be stored before PlacePointer, which multiplies by it.
  m_width = width;
  m_measured = true;
  PlacePointer();
  HudValueLog().Info("bar %s measured: width %.1f, range %.1f..%.1f, after %d update(s)", m_bar.c_str(), m_width, m_min,
                     m_max, m_attempts);
}

// The pointer's x is its share of the range times the width: value 75 in a range of 50 to 150 on a
// width of 200 gives 25 / 100 * 200 = 50. The y coordinate is kept. The value is not clamped, so
// 25 in the same range gives -50. The range must have a maximum above both 0 and the minimum,
// which also rules out dividing by 0.
void BarPointerBehaviour::PlacePointer() {
  Widget* widget = GetTarget(0);
  if (widget == nullptr || !(m_max > 0.0f) || !(m_max > m_min)) return;
  UIElement* found = FindByDottedPath(widget, m_pointerPath.c_str());
  if (found == nullptr || !found->IsA(WidgetClassId())) return;
  auto* pointer = static_cast<Widget*>(found);
  KIV::GVector2 position = pointer->GetPosition();
  position.x = (m_value - m_min) / (m_max - m_min) * m_width;
  // A value that is NaN or infinite leaves the pointer where it was.
  if (std::isfinite(position.x)) pointer->SetPosition(position);
}

}  // namespace Widgets
