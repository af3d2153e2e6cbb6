#include "widgets/behaviours/NumberAnimationBehaviour.h"

#include <cmath>

#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
struct NumberAnimationNames {
  CObjectId changed{"AnimNumberChanged"}, pause{"PauseRequest"}, resume{"ResumeRequest"}, start{"StartAnimNumber"},
      stop{"StopAnimNumber"};
};
const NumberAnimationNames& NumberAnimationN() {
  static const NumberAnimationNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_numberAnimationIdsBuilt = (NumberAnimationBehaviourClassId(), NumberAnimationN(), true);
}  // namespace

const ClassID& NumberAnimationBehaviourClassId() {
  static const ClassID s_id("NumberAnimationBehaviour", &BehaviourClassId());
  return s_id;
}

NumberAnimationBehaviour::NumberAnimationBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&value);
  RegisterElement(&stepSize);
  RegisterElement(&targetProperty);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

NumberAnimationBehaviour::~NumberAnimationBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
}

void NumberAnimationBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  Widget* target = GetTarget(0);
  const Text& path = targetProperty.GetStored();
  if (path.IsEmpty() || target == nullptr) return;
  float current = 0.0f;
  if (!GetPropertyValue<float>(target, path.c_str(), &current)) return;
  const float goal = value.GetStored();
  if (current == goal || m_paused) {
    if (m_animating) SendEvent(NumberAnimationN().stop, NoValue());
    m_animating = false;
    return;
  }
  if (!m_animating) SendEvent(NumberAnimationN().start, NoValue());
  m_animating = true;
  // A step that is no number moves nothing (the shown number never becomes NaN).
  const double step = std::isfinite(stepSize.GetStored()) ? stepSize.GetStored() : 0.0;
  float next = current;
  if (goal > current) {
    next = static_cast<float>(static_cast<double>(current) + step);
    if (next > goal) next = goal;
  } else if (goal < current) {
    next = static_cast<float>(static_cast<double>(current) - step);
    if (next < goal) next = goal;
  }
  m_writing = true;
  SetPropertyValue<float>(target, path.c_str(), next);
  m_lastWritten = next;
  m_hasLastWritten = true;
  m_writing = false;
}

void NumberAnimationBehaviour::OnNumberChanged() {
  Widget* target = GetTarget(0);
  const Text& path = targetProperty.GetStored();
  float current = 0.0f;
  if (path.IsEmpty() || target == nullptr || !GetPropertyValue<float>(target, path.c_str(), &current)) return;
  value.Set(current);
  if (m_hasLastWritten) {
    // The shown number goes back to what was shown and counts from there.
    m_writing = true;
    SetPropertyValue<float>(target, path.c_str(), m_lastWritten);
    m_writing = false;
  } else {
    m_lastWritten = current;
    m_hasLastWritten = true;
  }
}

bool NumberAnimationBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  const NumberAnimationNames& n = NumberAnimationN();
  if (action == n.changed && !m_writing) {
    OnNumberChanged();
  } else if (action == n.pause) {
    m_paused = true;
  } else if (action == n.resume) {
    m_paused = false;
  }
  return false;
}

void NumberAnimationBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, NumberAnimationBehaviourClassId(), {{"Value", "0"}, {"StepSize", "1"}, {"TargetProperty", ""}});
}

}  // namespace Widgets
