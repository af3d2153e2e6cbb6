/*
 * Works out how large a scroll bar's middle part must be, as a share of its bounding box, from the
 * wanted share for the whole bar. That wanted share is set directly or derived from a window size
 * and a value range read from the target. Either way it passes through SetTargetCoef, which raises
 * it to the minimum the two end pieces need and calls Refresh. Refresh publishes the result and
 * the range left for scrolling, then sends the finished event. The three widgets measured are
 * found through names stored under fixed keys.
 */
#include "widgets/behaviours/ComputeScrollCoefBehaviour.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "widgets/behaviours/BoundPropertyKey.h"

namespace Widgets {

namespace {

struct ScrollCoefNames {
  CObjectId refresh{"RefreshScrollCoef"}, recompute{"RecomputeTargetCoef"}, finished{"ScrollCoefRefreshFinish"},
      windowChanged{"WindowSizeChanged"}, box{"KeyBoundingBox"}, start{"KeyBarStart"}, end{"KeyBarEnd"};
};
const ScrollCoefNames& ScrollCoefN() {
  static const ScrollCoefNames s_names;
  return s_names;
}

// Builds the class id and the action names during static initialisation.
[[maybe_unused]] const bool g_scrollCoefIdsBuilt = (ComputeScrollCoefBehaviourClassId(), ScrollCoefN(), true);

}  // namespace

const ClassID& ComputeScrollCoefBehaviourClassId() {
  static const ClassID s_id("ComputeScrollCoefBehaviour", &BehaviourClassId());
  return s_id;
}

ComputeScrollCoefBehaviour::ComputeScrollCoefBehaviour(const char* name, View* ownerView)
    : TBehaviour(name, ownerView) {
  m_targetCoefProperty.BindSetter(this, &ComputeScrollCoefBehaviour::SetTargetCoef);
  m_targetCoefProperty.BindGetter(this, &ComputeScrollCoefBehaviour::GetTargetCoef);
  m_windowSizeProperty.BindSetter(this, &ComputeScrollCoefBehaviour::SetWindowSize);
  m_windowSizeProperty.BindGetter(this, &ComputeScrollCoefBehaviour::GetWindowSize);
  for (DataView::IModelBinder* property : std::initializer_list<DataView::IModelBinder*>{
           &m_targetCoefProperty, &computeCoef, &isVertical, &minValueName, &maxValueName, &coefByItem,
           &m_windowSizeProperty, &minCoefName, &maxCoefName}) {
    RegisterElement(property);
  }
}

// The registered properties are members, so they leave the element list before they are destroyed.
ComputeScrollCoefBehaviour::~ComputeScrollCoefBehaviour() { ClearElements(); }

void ComputeScrollCoefBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, ComputeScrollCoefBehaviourClassId(),
                            {{"IsVertical", "false"}, {"TargetCoef", "50.0"}, {"ComputeCoef", "50.0"},
                             {"MinValueName", ""}, {"MaxValueName", ""}, {"MinCoefName", ""}, {"MaxCoefName", ""},
                             {"CoefByItem", "0"}, {"WindowSize", "5.0"}});
  using Key = GSetPropretyFunctor1<ComputeScrollCoefBehaviour, Parameters>;
  // This key takes a pair and fills a map, so it has its own functor instead of a bound property.
  if (auto* f = NewSetFunctor<Key>(&ComputeScrollCoefBehaviour::SetObjectAtKey)) {
    r.InsertProperty(ComputeScrollCoefBehaviourClassId().GetId(), "SetObjectAtKey", f, CPropertiesRegister::kNullValue);
  }
}

// Takes exactly two non-empty items, a key and a widget name; a repeated key replaces the earlier
// name.
void ComputeScrollCoefBehaviour::SetObjectAtKey(const Parameters& items) {
  if (items.Count() != 2 || items[0].IsEmpty() || items[1].IsEmpty()) return;
  m_keys.InsertOrAssign(CObjectId(items[0].c_str()), Text(items[1].c_str()));
}

Widget* ComputeScrollCoefBehaviour::FindKeyWidget(const char* key) {
  Widget* target = GetTarget(0);
  const Text* name = m_keys.Find(CObjectId(key));
  if (target == nullptr || name == nullptr) return nullptr;
  UIElement* found = target->FindChild(name->c_str(), true);
  if (found == nullptr || !found->IsA(WidgetClassId())) return nullptr;
  auto* widget = static_cast<Widget*>(found);
  // A widget without a placed object counts as missing, so callers measure only widgets that are
  // on display.
  return widget->GetPlacedObject() != nullptr ? widget : nullptr;
}

// Needs all three widgets and leaves the output untouched on failure. Extents are taken along the
// scrolling axis only.
bool ComputeScrollCoefBehaviour::ReadGeometry(Geometry* out) {
  Widget* box = FindKeyWidget("KeyBoundingBox");
  Widget* start = FindKeyWidget("KeyBarStart");
  Widget* end = FindKeyWidget("KeyBarEnd");
  if (box == nullptr || start == nullptr || end == nullptr) return false;
  ZRect b, s, e;
  box->GetBounds(&b);
  start->GetBounds(&s);
  end->GetBounds(&e);
  const bool vertical = isVertical.GetStored();
  const auto extent = [vertical](const ZRect& r) { return vertical ? r.y1 - r.y0 : r.x1 - r.x0; };
  out->box = extent(b);
  out->start = extent(s);
  out->end = extent(e);
  // Tests both axes whatever the orientation. A geometry that is not empty thus has a box extent
  // other than zero, which the divisions in MinimumCoef and Refresh rely on.
  out->empty = b.x1 - b.x0 == 0.0f || b.y1 - b.y0 == 0.0f;
  return true;
}

// The share taken by the two ends plus a margin of 0.01: ends of 10 and 10 in a box of 200 give 20
// / 200 + 0.01 = 0.11. Without geometry it is 0.
float ComputeScrollCoefBehaviour::MinimumCoef() {
  Geometry g;
  if (!ReadGeometry(&g)) return 0.0f;
  if (g.empty) return 0.01f;
  return (g.start + g.end) / g.box + 0.01f;
}

// Only a lower limit is applied here; the cap at 1 belongs to RecomputeTargetCoef.
void ComputeScrollCoefBehaviour::SetTargetCoef(float coef) {
  m_targetCoef = coef;
  const float minimum = MinimumCoef();
  if (minimum > m_targetCoef) m_targetCoef = minimum;
  Refresh();
}

void ComputeScrollCoefBehaviour::Refresh() {
  Geometry g;
  if (!ReadGeometry(&g) || g.empty) return;
  // Takes the ends out of the wanted share. For a box of 200, ends of 10 each and a target of 0.5:
  // (100 - 20) / 200 = 0.4 for the middle part.
  const float coef = (m_targetCoef * g.box - g.end - g.start) / g.box;
  computeCoef.Set(coef);
  if (Widget* target = GetTarget(0)) {
    // What the whole bar leaves free. In the same example it is (200 - (20 + 80)) / 200 = 0.5. A
    // bar that fills the box would leave 0, so at least 0.01 is kept.
    float free = (g.box - (g.start + g.end + g.box * coef)) / g.box;
    if (free < 0.01f) free = 0.01f;
    // The results of both writes are ignored: a property that is missing or of another type is
    // skipped.
    SetPropertyValue<float>(target, minCoefName.GetStored().c_str(), 0.0f);
    SetPropertyValue<float>(target, maxCoefName.GetStored().c_str(), free);
  }
  SendEvent(ScrollCoefN().finished, NoValue());
}

void ComputeScrollCoefBehaviour::RecomputeTargetCoef() {
  Widget* target = GetTarget(0);
  if (target == nullptr) return;
  float minimum = 0.0f;
  float maximum = 0.0f;
  // Both limits must exist, hold a value and be of type float; otherwise the current coefficient
  // stays.
  if (!GetPropertyValue<float>(target, minValueName.GetStored().c_str(), &minimum) ||
      !GetPropertyValue<float>(target, maxValueName.GetStored().c_str(), &maximum)) {
    return;
  }
  // A range that is empty or reversed has no share to give (and would divide by zero).
  if (m_windowSize == 0.0f || !(maximum > minimum)) return;
  // The visible share of the range: a window of 5 over values from 0 to 20 gives 0.25. A window
  // larger than the range is capped at 1.
  float coef = m_windowSize / (maximum - minimum);
  if (coef > 1.0f) coef = 1.0f;
  SetTargetCoef(coef);
}

// The coefficient is brought up to date before the event is sent. The event goes out even when the
// recomputation stopped early.
void ComputeScrollCoefBehaviour::SetWindowSize(float size) {
  m_windowSize = size;
  RecomputeTargetCoef();
  SendEvent(ScrollCoefN().windowChanged, NoValue());
}

// The first action measures the widgets again with the current target share; the second derives
// that share anew from the value range, then refreshes.
bool ComputeScrollCoefBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == ScrollCoefN().refresh) {
    Refresh();
  } else if (action == ScrollCoefN().recompute) {
    RecomputeTargetCoef();
  }
  return false;
}

}  // namespace Widgets
