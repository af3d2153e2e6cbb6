/*
 * Resizes one clip to a fraction of another's size, the fraction being read from a bound property
 * of the target. The setters only store names and drop cached pointers; UpdateScale does the
 * lookups and the scaling. It is reached by a refresh action, by Update, or by the draw hook that
 * Update installs on the handle's clip once there is one. While that hook is in place, Update
 * leaves the work to PreDraw.
 */
#include "widgets/behaviours/CoefScaleBehaviour.h"

#include <cmath>
#include <cstring>

#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/core/FastWidget.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
struct CoefScaleNames {
  CObjectId refresh{"RefreshScaleHandle"}, finished{"ScaleHandleRefreshFinish"}, x{"X"}, y{"Y"}, xy{"XY"};
};
const CoefScaleNames& CoefScaleN() {
  static const CoefScaleNames s_names;
  return s_names;
}
// Builds the class id and the action names during static initialisation.
[[maybe_unused]] const bool g_coefScaleIdsBuilt = (CoefScaleBehaviourClassId(), CoefScaleN(), true);

bool CoefScaleHasHash(const KIV::TString<char>& name) { return std::strchr(name.c_str(), '#') != nullptr; }
// A scale of 0 counts as 0.01 so that sizes can be divided by it and a handle never vanishes.
float CoefScaleNonZero(float value) { return value == 0.0f ? 0.01f : value; }
}  // namespace

const ClassID& CoefScaleBehaviourClassId() {
  static const ClassID s_id("CoefScaleBehaviour", &BehaviourClassId());
  return s_id;
}

// The properties are members lent to the element list, and the view is told of this behaviour; the
// destructor undoes both.
CoefScaleBehaviour::CoefScaleBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_coefProperty.BindSetter(this, &CoefScaleBehaviour::SetCoefName);
  m_coefProperty.BindGetter(this, &CoefScaleBehaviour::GetCoefName);
  m_handleProperty.BindSetter(this, &CoefScaleBehaviour::SetHandleName);
  m_handleProperty.BindGetter(this, &CoefScaleBehaviour::GetHandleName);
  m_targetProperty.BindSetter(this, &CoefScaleBehaviour::SetTargetName);
  m_targetProperty.BindGetter(this, &CoefScaleBehaviour::GetTargetName);
  for (DataView::IModelBinder* p : std::initializer_list<DataView::IModelBinder*>{
           &axeToScale, &m_coefProperty, &m_handleProperty, &m_targetProperty, &forceCache}) {
    RegisterElement(p);
  }
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

CoefScaleBehaviour::~CoefScaleBehaviour() {
  // The hook goes with the page: the behaviour, its handle and the handle's movie are destroyed
  // together, so the clip is not told (it may already be gone).
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
}

// Dropping the cached pointer forces a new lookup under the new name, and clearing m_updatedOnce
// lets Update try again while there is no clip. The two setters below follow the same rule.
void CoefScaleBehaviour::SetCoefName(Text name) {
  m_coefName = name;
  m_coefHash = CoefScaleHasHash(name);
  m_pCoef = nullptr;
  m_updatedOnce = false;
}
void CoefScaleBehaviour::SetHandleName(Text name) {
  m_handleName = name;
  m_handleHash = CoefScaleHasHash(name);
  m_pHandle = nullptr;
  m_updatedOnce = false;
}
void CoefScaleBehaviour::SetTargetName(Text name) {
  m_targetName = name;
  m_targetHash = CoefScaleHasHash(name);
  m_pTarget = nullptr;
  m_updatedOnce = false;
}

// The cast relies on the class id given to the search; a null result passes through unchanged.
FastWidget* CoefScaleBehaviour::Lookup(const Text& name) {
  UIElement* target = GetTarget(0);
  if (target == nullptr || name.IsEmpty()) return nullptr;
  return static_cast<FastWidget*>(target->FindChildOfClass(name.c_str(), FastWidgetClassId(), true));
}

bool CoefScaleBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == CoefScaleN().refresh) UpdateScale();
  return false;
}

void CoefScaleBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  CZL_ZPlacedObj* clip = m_pHandle != nullptr ? m_pHandle->GetPlacedObject() : nullptr;
  if (clip == nullptr) {
    // m_updatedOnce is set only after a coefficient was read. An unreadable one is therefore
    // retried at each Update, while a handle that was not found waits for a new name or a refresh
    // action.
    if (!m_updatedOnce) UpdateScale();
    return;
  }
  // A clip has one draw hook. A free one is taken, and scaling then happens in PreDraw; one held
  // by another object is left alone, and the scaling is done here instead.
  IZL_ZInterfaceD* hook = clip->GetDrawInterface();
  if (hook == nullptr) {
    SetPlacedObj(clip);
    clip->SetDrawInterface(this);
  } else if (hook != this) {
    UpdateScale();
  }
}

// Returns true even when UpdateScale stopped early.
bool CoefScaleBehaviour::PreDraw(float) {
  UpdateScale();
  return true;
}

bool CoefScaleBehaviour::UpdateScale() {
  // Hidden first, so that each early return below leaves the handle invisible; it is shown again
  // only once both clips are known.
  if (m_pHandle != nullptr) m_pHandle->SetVisible(false);
  UIElement* target = GetTarget(0);
  if (target == nullptr) return false;
  const bool cache = forceCache.GetStored();
  // A name without "#" is looked up until found and then kept. With "#" and no forced cache the
  // pointer stays null, and the value is read by path further down.
  if (m_pCoef == nullptr && (!m_coefHash || cache)) m_pCoef = FindPropertyByPath(target, m_coefName.c_str());
  float coef = 0.0f;
  bool read = false;
  if (auto* cached = dynamic_cast<DataView::UIInterfaceProperty<float>*>(m_pCoef)) {
    read = cached->HasValue();
    if (read) coef = cached->Get();
  } else {
    read = GetPropertyValue<float>(target, m_coefName.c_str(), &coef);
  }
  // A coefficient that is no number scales nothing.
  if (!read || !std::isfinite(coef)) return false;
  if (m_pTarget == nullptr || (m_targetHash && !cache)) m_pTarget = Lookup(m_targetName);
  if (m_pHandle == nullptr || (m_handleHash && !cache)) m_pHandle = Lookup(m_handleName);
  m_updatedOnce = true;
  if (m_pTarget == nullptr || m_pHandle == nullptr || m_pTarget->GetPlacedObject() == nullptr ||
      m_pHandle->GetPlacedObject() == nullptr) {
    return false;
  }
  m_pHandle->SetVisible(true);
  ZRect reference;
  ZRect handle;
  m_pTarget->GetBounds(&reference);
  m_pHandle->GetBounds(&handle);
  const KIV::GVector2 scale = m_pHandle->GetScale();
  // Starting from the current scale keeps an axis that is not selected as it is.
  float sx = scale.x;
  float sy = scale.y;
  // These are sizes at the current scale, so dividing by that scale gives the unscaled size. With
  // a target 200 wide, a handle 80 wide at scale 2 and a coefficient of 0.25: 80 / 2 = 40, then
  // 200 / 40 * 0.25 = 1.25, which makes the handle 50 wide, a quarter of the target.
  const float w = handle.x1 - handle.x0;
  const float h = handle.y1 - handle.y0;
  const CoefScaleNames& n = CoefScaleN();
  const CObjectId& axes = axeToScale.GetStored();
  // Any other axis name selects neither axis: the scale is left alone, but the finished event is
  // still sent.
  const bool scaleX = axes == n.x || axes == n.xy;
  const bool scaleY = axes == n.y || axes == n.xy;
  // A handle of no extent along an axis cannot be sized along it.
  if (scaleX && w != 0.0f) sx = CoefScaleNonZero((reference.x1 - reference.x0) / (w / CoefScaleNonZero(scale.x)) * coef);
  if (scaleY && h != 0.0f) sy = CoefScaleNonZero((reference.y1 - reference.y0) / (h / CoefScaleNonZero(scale.y)) * coef);
  if (scaleX || scaleY) m_pHandle->SetScale(sx, sy);
  SendEvent(n.finished, NoValue());
  return true;
}

// The key names must equal the names of the registered properties, because each key finds its
// property by that name.
void CoefScaleBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, CoefScaleBehaviourClassId(),
                            {{"AxeToScale", "X"}, {"CoefPropertyName", ""}, {"HandleObjectName", ""},
                             {"TargetObjectName", ""}, {"ForceCache", "false"}});
}

}  // namespace Widgets
