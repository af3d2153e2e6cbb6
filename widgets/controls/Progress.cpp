/*
 * Keeps a value inside a range and shows it as a sliding bar, a clip frame or a pair of turning
 * masks. In Progress, SetRangeValue and SetCoef keep the value and its 0 to 1 coefficient in step
 * by calling each other, while Update does the drawing. An "UPDATE_NEEDED" notification leads to
 * Update, and "UPDATE_FINISHED" fires the changed event. An update that fails for want of clips
 * stays pending and is tried again as clips arrive. CircularProgressBar is separate and redraws in
 * each of its value setters.
 */
#include "widgets/controls/Progress.h"

#include <cmath>
#include <string>

#include "movieplayer/characters/ZL_ZCharacter.h"

#include <cmath>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {

// T is the type the property holds and G the type the setter takes; they differ for "Range", which
// is passed by const reference.
template <class Owner, class T, class G>
DataView::IModelBinder* Bound(Owner* owner, const char* name, void (Owner::*setter)(G)) {
  auto* property = new DataView::UIInterfaceProperty<T, G>(name);
  property->BindSetter(owner, setter);
  return property;
}

// A bound property that also answers its current value (the owner's getter).
template <class Owner>
DataView::IModelBinder* BoundReadable(Owner* owner, const char* name, void (Owner::*setter)(float),
                                      float (Owner::*getter)()) {
  auto* property = new DataView::UIInterfaceProperty<float, float>(name);
  property->BindSetter(owner, setter);
  property->BindGetter(owner, getter);
  return property;
}

// NaN fails both comparisons and comes back unchanged, so SetCoef rejects it before calling this.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// v + delta, or the next representable value in that direction when delta is lost in v's precision,
// so that the two ends of a range never meet.
float Step(float v, float delta) {
  const float moved = v + delta;
  if (moved != v) return moved;
  // Example: at 67108864 neighbouring floats are 8 apart, so adding 1 changes nothing and the
  // result is 67108872 instead.
  return std::nextafter(v, delta > 0.0f ? HUGE_VALF : -HUGE_VALF);
}

}  // namespace

KIV::Metadata::Class* ProgressEventParam::GetMetadata() {
  using R = ProgressEventParam;
  return DescribeClass<R, 2>({"ProgressEventParam"}, [](ClassProperties& p) {
    p.Add<GChar*>("m_szName", offsetof(R, m_szName), sizeof(R::m_szName));
    p.Add<GReal>("m_fValue", offsetof(R, m_fValue), sizeof(R::m_fValue));
  });
}

const ClassID& ProgressClassId() {
  static const ClassID s_id("Progress", &WidgetClassId());
  return s_id;
}
const ClassID& CircularProgressBarClassId() {
  static const ClassID s_id("CircularProgressBar", &WidgetClassId());
  return s_id;
}
const ClassID& Progress::StaticClassId() { return ProgressClassId(); }
const ClassID& CircularProgressBar::StaticClassId() { return CircularProgressBarClassId(); }

// ---- Progress

Progress::Progress(const char* name, View* ownerView) : Widget(name, ownerView) {
  // Without a registry both nodes stay null, and Fire then does nothing.
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    m_pSelected = registry->AcquireNode("UI/PROGRESS/SELECTED", 0, false);
    m_pChanged = registry->AcquireNode("UI/PROGRESS/CHANGED", 0, false);
  }
}

Progress::~Progress() {
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->ReleaseNode(m_pChanged);
    registry->ReleaseNode(m_pSelected);
  }
}

void Progress::SetRangeMin(float value) {
  if (!std::isfinite(value)) return;
  m_min = value;
  // With the maximum at 100, setting a minimum of 150 stores 99. Keeping m_min below m_max is what
  // lets SetRangeValue divide by the span.
  if (!(m_min < m_max)) m_min = Step(m_max, -1.0f);
  Raise("ProgressMinChanged");
}

void Progress::SetRangeMax(float value) {
  if (!std::isfinite(value)) return;
  // An excluded maximum is stored one lower: 10 becomes 9. With a minimum of 0, a maximum of 1
  // would become 0 and close the range, so the next line moves it back to 1.
  m_max = m_maxExclude ? Step(value, -1.0f) : value;
  if (!(m_min < m_max)) m_max = Step(m_min, 1.0f);
  Raise("ProgressMaxChanged");
}

void Progress::SetRange(const KIV::GVector2& range) {
  SetRangeMin(range.x);
  SetRangeMax(range.y);
}

void Progress::SetRangeValue(float value) {
  if (!std::isfinite(value)) return;
  m_value = value;
  m_shown = value;
  const float c = (value - m_min) / (m_max - m_min);
  // Example with range 0 to 100 and coefficient 0: a value of 150 gives c = 1.5, SetCoef clamps it
  // to 1 and calls back with 100. That inner call finds c equal to m_coef and stops, so the value
  // ends at 100 with one notification. A change of 0.001 or less in the coefficient stores the
  // value but announces nothing.
  if (std::fabs(c - m_coef) > 0.001f) {
    SetCoef(c);
    Raise("ProgressValueChanged");
  }
}

void Progress::SetCoef(float coef) {
  if (std::isnan(coef)) return;
  // Stored before SetRangeValue is called, so that the call back finds no difference and the two
  // methods do not keep calling each other. For the same reason a change made through the
  // coefficient raises no "ProgressValueChanged" from there.
  m_coef = Clamp(coef, 0.0f, 1.0f);
  const float v = m_min + m_coef * (m_max - m_min);
  if (std::fabs(v - m_value) > 0.001f && m_canUpdateValue) SetRangeValue(v);
}

void Progress::SetObjectName(const DataView::StringArray<256>& entries) {
  for (const auto& entry : entries) {
    const std::string text(entry.c_str());
    // Splits at the first comma, and roles must match exactly, spaces and case included. Unknown
    // roles are ignored, and a later entry for the same role replaces an earlier one.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) continue;
    const std::string role = text.substr(0, comma);
    const std::string name = text.substr(comma + 1);
    if (role.empty() || name.empty()) continue;
    if (role == "Bar") m_barName = name.c_str();
    if (role == "BoundingBox") m_boxName = name.c_str();
  }
  // Forgetting the earlier find lets LocateChildren ask for an update again for the newly named
  // elements.
  m_located = false;
  LocateChildren();
}

bool Progress::LocateChildren() {
  const auto widgetNamed = [this](const KIV::TString<char>& name) -> Widget* {
    UIElement* found = FindChild(name.c_str(), true);
    // The type is checked before the cast, so an element of that name that is not a widget counts
    // as missing.
    return found != nullptr && found->IsA(WidgetClassId()) ? static_cast<Widget*>(found) : nullptr;
  };
  m_pBar = widgetNamed(m_barName);
  m_pBox = widgetNamed(m_boxName);
  const bool located = m_pBar != nullptr && m_pBox != nullptr;
  // Told once, when both are first there (the update it asks for locates nothing again).
  if (located && !m_located) {
    // Must be set before the notification, which runs Update at once; UpdateBar would otherwise
    // come back here and raise it again without end.
    m_located = true;
    RaiseNotification(CObjectId("UPDATE_NEEDED"));
  }
  m_located = located;
  return located;
}

bool Progress::UpdateBar() {
  if (!m_located && !LocateChildren()) return false;
  if (m_pBox == nullptr || m_pBar == nullptr || m_pBox->GetPlacedObject() == nullptr) return false;
  ZRect box;
  m_pBox->GetBounds(&box);
  const float width = box.x1 - box.x0, height = box.y1 - box.y0;
  const float span = m_max - m_min;
  const float c = span != 0.0f ? (m_shown - m_min) / span : 0.0f;
  // The upper limit is applied last, so it wins if the two limits cross.
  float clamped = c < m_minCoef ? m_minCoef : c;
  if (clamped > m_maxCoef) clamped = m_maxCoef;
  if (!std::isfinite(clamped) || !std::isfinite(width) || !std::isfinite(height)) return false;
  if (m_vertical) {
    // A vertical bar moves from 0 at empty to the box's full height: 200 high at 0.25 gives y =
    // 50. The value is pulled back to the limit only when the difference exceeds 0.01.
    m_pBar->SetPosition(KIV::GVector2{0.0f, height * clamped});
    if (std::fabs(std::fabs(clamped) - std::fabs(c)) > 0.01f && m_canUpdateValue) SetRangeValue(m_min + clamped * span);
  } else {
    // A horizontal bar starts one full width to the left and reaches 0 when full: 200 wide at 0.25
    // gives x = -150. With a minimum coefficient of 0.1 and a range of 0 to 100, a shown value of
    // 5 is then raised to 10.
    m_pBar->SetPosition(KIV::GVector2{-width * (1.0f - clamped), 0.0f});
    if (clamped != c && m_canUpdateValue) SetRangeValue(m_min + clamped * span);
  }
  return true;
}

bool Progress::OfferChild(CZL_ZPlacedObj* object) {
  // The base goes first so that the children have had their chance to take the clip before their
  // placed objects are tested.
  const bool taken = Widget::OfferChild(object);
  if (m_pBar == nullptr || m_pBox == nullptr || m_pBar->GetPlacedObject() == nullptr || m_pBox->GetPlacedObject() == nullptr) {
    LocateChildren();
  }
  if (m_needsUpdate) Update();
  return taken;
}

void Progress::OnPlacedObjInit() {
  Widget::OnPlacedObjInit();
  LocateChildren();
  if (m_needsUpdate) Update();
}

bool Progress::Update() {
  if (m_frameProgress) {
    // The cast drops the fraction: 20 frames at 0.52 give frame 10, and frame 20 needs a
    // coefficient of 1. A frame equal to the last one queued is not queued again.
    const int frame = static_cast<int>(static_cast<float>(m_frameNumber) * m_coef);
    if (frame != m_lastFrame) {
      m_lastFrame = frame;
      QueueGoToFrame(static_cast<KIV::uint16>(frame < 0 ? 0 : frame), nullptr, GetMovie(), true);
    }
    m_needsUpdate = false;
    return true;
  }
  // Bar mode slides the "Bar" role's clip in the "BoundingBox" role's; without the two there is
  // nothing to move.
  const bool done = UpdateBar();
  // A failed update stays pending, and OfferChild and OnPlacedObjInit try it again.
  m_needsUpdate = !done;
  return done;
}

void Progress::Fire(EventRegistry::EventNode* node) {
  if (node == nullptr) return;
  ProgressEventParam param;
  param.m_szName = GetName();
  param.m_fValue = m_value;
  // The parameter block is a local, so it is valid only during this call.
  node->Fire(ProgressEventParam::GetMetadata(), &param);
}

void Progress::RaiseNotification(const CObjectId& notification) {
  // The bar reacts at once, before the base passes the notification on.
  ReactToNotification(notification);
  Widget::RaiseNotification(notification);
}

void Progress::AfterDelivery(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) {
  Widget::AfterDelivery(action, value, sender);
  // The bar's behaviours answer it through its queue: those answers act as the bar's own
  // notifications do, which acted when raised.
  if (sender != GetElementId()) ReactToNotification(action);
}

void Progress::ReactToNotification(const CObjectId& notification) {
  static const CObjectId s_updateFinished("UPDATE_FINISHED"), s_selected("SELECTED"), s_updateNeeded("UPDATE_NEEDED");
  if (notification == s_updateFinished) {
    // Finishing an update without a new value fires nothing. The very low starting value of
    // m_lastFired lets the first ordinary value through.
    if (m_value != m_lastFired) {
      m_lastFired = m_value;
      Fire(m_pChanged);
    }
  } else if (notification == s_selected) {
    Fire(m_pSelected);
  } else if (notification == s_updateNeeded) {
    Update();
  }
}

DataView::IModelBinder* Progress::CreateProperty(const CObjectId& id) {
  using P = Progress;
  // The three range properties can also be read back through their binders; the rest are bound
  // with a setter alone. An id not listed here is left to the base.
  if (id == CObjectId("RangeMin")) return BoundReadable<P>(this, "RangeMin", &P::SetRangeMin, &P::ReadRangeMin);
  if (id == CObjectId("RangeMax")) return BoundReadable<P>(this, "RangeMax", &P::SetRangeMax, &P::ReadRangeMax);
  if (id == CObjectId("RangeValue")) return BoundReadable<P>(this, "RangeValue", &P::SetRangeValue, &P::ReadRangeValue);
  if (id == CObjectId("Coef")) return Bound<P, float, float>(this, "Coef", &P::SetCoef);
  if (id == CObjectId("MinCoef")) return Bound<P, float, float>(this, "MinCoef", &P::SetMinCoef);
  if (id == CObjectId("MaxCoef")) return Bound<P, float, float>(this, "MaxCoef", &P::SetMaxCoef);
  if (id == CObjectId("Range")) {
    return Bound<P, KIV::GVector2, const KIV::GVector2&>(this, "Range", &P::SetRange);
  }
  if (id == CObjectId("IsMaxExclude")) return Bound<P, bool, bool>(this, "IsMaxExclude", &P::SetIsMaxExclude);
  if (id == CObjectId("IsVertical")) return Bound<P, bool, bool>(this, "IsVertical", &P::SetIsVertical);
  if (id == CObjectId("IsFrameProgress")) return Bound<P, bool, bool>(this, "IsFrameProgress", &P::SetIsFrameProgress);
  if (id == CObjectId("FrameNumber")) return Bound<P, int, int>(this, "FrameNumber", &P::SetFrameNumber);
  return Widget::CreateProperty(id);
}

// ---- CircularProgressBar

CircularProgressBar::CircularProgressBar(const char* name, View* ownerView) : Widget(name, ownerView) {
  m_pMask1 = new Widget("MOV_Mask01", ownerView);
  m_pMask2 = new Widget("MOV_Mask02", ownerView);
  // A mask that is not accepted as a child is deleted here and its pointer cleared, which is why
  // Refresh tests both pointers.
  if (!AddChild(m_pMask1)) {
    delete m_pMask1;
    m_pMask1 = nullptr;
  }
  if (!AddChild(m_pMask2)) {
    delete m_pMask2;
    m_pMask2 = nullptr;
  }
}

void CircularProgressBar::SetCurrentValue(float value) {
  m_current = value;
  Refresh();
}
void CircularProgressBar::SetMinValue(float value) {
  m_min = value;
  Refresh();
}
void CircularProgressBar::SetMaxValue(float value) {
  m_max = value;
  Refresh();
}

void CircularProgressBar::Refresh() {
  float first = 0.0f, second = 0.0f;
  const float span = m_max - m_min;
  // An empty range (or values that are not numbers) shows an empty ring.
  if (span != 0.0f && std::isfinite(span) && std::isfinite(m_current)) {
    const float f = m_current / span;
    const float e = f < 0.0f ? 0.0f : f;
    // Each mask turns through half the ring, the second starting when the first is done: a
    // fraction of 0.25 gives 90 and 0 degrees, 0.75 gives 180 and 90. Above 1 both stay at 180.
    if (f > 1.0f) {
      first = second = 180.0f;
    } else if (e < 0.5f) {
      first = e * 360.0f;
    } else {
      first = 180.0f;
      second = (e - 0.5f) * 360.0f;
    }
  }
  m_rotation1 = first;
  m_rotation2 = second;
  if (m_pMask1 != nullptr) m_pMask1->SetRotation(first);
  if (m_pMask2 != nullptr) m_pMask2->SetRotation(second);
}

DataView::IModelBinder* CircularProgressBar::CreateProperty(const CObjectId& id) {
  using C = CircularProgressBar;
  if (id == CObjectId("CurrentValue")) return Bound<C, float, float>(this, "CurrentValue", &C::SetCurrentValue);
  if (id == CObjectId("MinValue")) return Bound<C, float, float>(this, "MinValue", &C::SetMinValue);
  if (id == CObjectId("MaxValue")) return Bound<C, float, float>(this, "MaxValue", &C::SetMaxValue);
  return Widget::CreateProperty(id);
}

namespace {
// Builds both class ids during static initialisation, before any bar has to ask for them.
[[maybe_unused]] const bool g_progressIdsBuilt = (ProgressClassId(), CircularProgressBarClassId(), true);
}

}  // namespace Widgets
