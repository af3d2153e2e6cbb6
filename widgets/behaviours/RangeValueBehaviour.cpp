#include "widgets/behaviours/RangeValueBehaviour.h"

#include <cmath>
#include <cstdint>

#include "flow/properties/SetPropertyFunctor.h"

namespace Widgets {

namespace {

struct Names {
  CObjectId pause{"PauseRangeModifier"}, start{"StartRangeModifier"}, inc{"RangeInc"}, dec{"RangeDec"},
      setMin{"SetMinValue"}, setMinPlusStep{"SetMinPlusStepValue"}, check{"RangeCheck"},
      compare{"CheckIfEgualTarget"};
};
const Names& Events() {
  static const Names s_names;
  return s_names;
}

[[maybe_unused]] const bool g_rangeIdsBuilt =
    (RangeValueBehaviourClassId(), RangeIntValueBehaviourClassId(), RangeUIntValueBehaviourClassId(),
     RangeRealValueBehaviourClassId(), RangeVec2YValueBehaviourClassId(), Events(), true);

// Toward zero, held inside the 32-bit range (a float past it has no integer meaning here).
std::int64_t Truncate(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int64_t>(value);
}

// Signed arithmetic wraps at 32 bits like the machine's, without undefined overflow.
KIV::int32 Wrap32(std::int64_t value) { return static_cast<KIV::int32>(static_cast<std::uint32_t>(value)); }

template <class V>
V AddStep(V value, float step, bool up) {
  if constexpr (std::is_floating_point_v<V>) {
    return up ? value + step : value - step;
  } else if constexpr (std::is_signed_v<V>) {
    const std::int64_t s = Truncate(step);
    return Wrap32(up ? std::int64_t{value} + s : std::int64_t{value} - s);
  } else {
    const auto s = static_cast<V>(Truncate(step));
    return up ? static_cast<V>(value + s) : static_cast<V>(value - s);
  }
}

template <class V>
V AddOffset(V value, float offset) {
  return AddStep(value, offset, true);
}

}  // namespace

const ClassID& RangeValueBehaviourClassId() {
  static const ClassID s_id("RangeValueBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& RangeIntValueBehaviourClassId() {
  static const ClassID s_id("RangeIntValueBehaviour", &RangeValueBehaviourClassId());
  return s_id;
}
const ClassID& RangeUIntValueBehaviourClassId() {
  static const ClassID s_id("RangeUIntValueBehaviour", &RangeValueBehaviourClassId());
  return s_id;
}
const ClassID& RangeRealValueBehaviourClassId() {
  static const ClassID s_id("RangeRealValueBehaviour", &RangeValueBehaviourClassId());
  return s_id;
}
const ClassID& RangeVec2YValueBehaviourClassId() {
  static const ClassID s_id("RangeVec2YValueBehaviour", &RangeValueBehaviourClassId());
  return s_id;
}

RangeValueBehaviour::RangeValueBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  for (DataView::IModelBinder* property :
       std::initializer_list<DataView::IModelBinder*>{&externalStepSize, &stepSize, &truncValue, &loop, &rangeValueName,
                                                      &maxValueName, &minValueName, &maxValueOffset, &minValueOffset,
                                                      &rangeTargetName}) {
    RegisterElement(property);
  }
}

RangeValueBehaviour::~RangeValueBehaviour() { ClearElements(); }

void RangeValueBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Text = KIV::TString<char>;
  using R = RangeValueBehaviour;
  const char* const none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<R, Text>("ExternalStepSize", &R::SetExternalStepSize, none);
  r.RegisterProperty<R, float>("StepSize", &R::SetStepSize, none);
  r.RegisterProperty<R, bool>("TruncValue", &R::SetTruncValue, none);
  r.RegisterProperty<R, bool>("Loop", &R::SetLoop, none);
  r.RegisterProperty<R, Text>("RangeTargetName", &R::SetRangeTargetName, none);
  r.RegisterProperty<R, Text>("RangeValueName", &R::SetRangeValueName, none);
  r.RegisterProperty<R, Text>("MaxValueName", &R::SetMaxValueName, none);
  r.RegisterProperty<R, Text>("MinValueName", &R::SetMinValueName, none);
  r.RegisterProperty<R, float>("MaxValueOffset", &R::SetMaxValueOffset, none);
  r.RegisterProperty<R, float>("MinValueOffset", &R::SetMinValueOffset, none);
}

bool RangeValueBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  const Names& e = Events();
  if (action == e.pause) {
    m_paused = true;
  } else if (action == e.start) {
    m_paused = false;
  } else if (action == e.check) {
    Check();
  } else if (action == e.compare) {
    CompareWithTarget();
  } else if (!m_paused) {
    if (action == e.inc) {
      Increment();
    } else if (action == e.dec) {
      Decrement();
    } else if (action == e.setMin) {
      SetToMinimum();
    } else if (action == e.setMinPlusStep) {
      SetToMinimum();
      Increment();
    }
  }
  return false;
}

float RangeValueBehaviour::GetStep(UIElement* target) const {
  float step = stepSize.GetStored();
  int external = 0;
  const char* name = externalStepSize.GetStored().c_str();
  if (name[0] != '\0' && GetPropertyValue<int>(target, name, &external)) step += static_cast<float>(external);
  return step;
}

void RangeValueBehaviour::Finished(const char* event) { SendEvent(CObjectId(event), NoValue()); }

// ---- the arithmetic of each variant

template <class V>
V TRangeValueBehaviour<V>::Wrap(V v, V minimum, V maximum) {
  if constexpr (kReal) {
    const V d = maximum - minimum + 1;
    if (!(d > 0)) return v;
    if (v > maximum) v -= std::ceil((v - maximum) / d) * d;
    if (v < minimum) v += std::ceil((minimum - v) / d) * d;
    return v;
  } else {
    // Wide, so that the distance and the steps never overflow; the loops' result in one step each.
    using Wide = std::conditional_t<std::is_signed_v<V>, std::int64_t, std::uint64_t>;
    const Wide lo = minimum;
    const Wide hi = maximum;
    if (hi + 1 <= lo) return v;  // no length: left as it is
    const Wide d = hi - lo + 1;
    Wide w = v;
    if (w > hi) w -= (w - hi + d - 1) / d * d;
    if (w < lo) w += (lo - w + d - 1) / d * d;
    return static_cast<V>(w);
  }
}

template <class V>
typename TRangeValueBehaviour<V>::Range TRangeValueBehaviour<V>::ReadRange(UIElement* target) const {
  Range range{V(0), kReal ? V(0) : V(99999999)};
  V read{};
  if (ReadNumber(target, minValueName.GetStored().c_str(), &read)) range.minimum = read;
  if (ReadNumber(target, maxValueName.GetStored().c_str(), &read)) range.maximum = read;
  range.minimum = AddOffset(range.minimum, minValueOffset.GetStored());
  range.maximum = AddOffset(range.maximum, maxValueOffset.GetStored());
  return range;
}

template <class V>
bool TRangeValueBehaviour<V>::CannotWrap(const Range& range) const {
  if (!loop.GetStored()) return false;
  if constexpr (kReal) {
    return !(range.maximum - range.minimum + 1 >= 0);
  } else {
    return static_cast<std::int64_t>(range.maximum) + 1 < static_cast<std::int64_t>(range.minimum);
  }
}

template <class V>
V TRangeValueBehaviour<V>::ClampOrWrap(V v, const Range& range) const {
  const bool wrap = loop.GetStored();
  if (range.minimum > v) v = wrap ? Wrap(v, range.minimum, range.maximum) : range.minimum;
  if (v > range.maximum) v = wrap ? Wrap(v, range.minimum, range.maximum) : range.maximum;
  return v;
}

template <class V>
void TRangeValueBehaviour<V>::Step(bool up) {
  UIElement* target = GetTarget(0);
  V value{};
  if (target == nullptr || !ReadValue(target, &value)) return;
  const Range range = ReadRange(target);
  V v = AddStep(value, GetStep(target), up);
  if constexpr (kReal) {
    if (truncValue.GetStored()) v = std::floor(v);
  }
  if (!CannotWrap(range)) WriteValue(target, ClampOrWrap(v, range));
  Finished(up ? "RangeIncFinished" : "RangeDecFinished");
}

template <class V>
void TRangeValueBehaviour<V>::SetToMinimum() {
  UIElement* target = GetTarget(0);
  V value{};
  if (target == nullptr || !ReadValue(target, &value)) return;
  const Range range = ReadRange(target);
  V v = range.minimum;
  if constexpr (kReal) {
    if (truncValue.GetStored()) v = std::floor(v);
  }
  if (!CannotWrap(range)) WriteValue(target, ClampOrWrap(v, range));
  Finished("SetMinValueFinished");
}

template <class V>
bool TRangeValueBehaviour<V>::Check() {
  UIElement* target = GetTarget(0);
  V v{};
  if (target == nullptr || !ReadValue(target, &v)) return false;
  const Range range = ReadRange(target);
  bool changed = false;
  if (range.minimum > v) {
    v = range.minimum;
    changed = true;
  }
  if (v > range.maximum) {
    v = range.maximum;
    changed = true;
  }
  if constexpr (kReal) {
    if (truncValue.GetStored() && v - std::floor(v) >= V(0.01)) {
      WriteValue(target, std::floor(v));
      return true;
    }
  }
  if (changed) {
    WriteValue(target, v);
    return true;
  }
  Finished("RangeCheckFinished");
  return false;
}

template <class V>
void TRangeValueBehaviour<V>::CompareWithTarget() {
  UIElement* target = GetTarget(0);
  if (target == nullptr) return;
  V goal{};
  if (!ReadNumber(target, rangeTargetName.GetStored().c_str(), &goal)) {
    Finished("NoTarget");
    return;
  }
  V value{};
  if (!ReadValue(target, &value)) return;
  Finished(goal > value ? "NeedIncToEgualTarget" : goal < value ? "NeedDecToEgualTarget" : "EgualTarget");
}

template class TRangeValueBehaviour<KIV::int32>;
template class TRangeValueBehaviour<KIV::uint32>;
template class TRangeValueBehaviour<float>;

// ---- property access of each variant

bool RangeIntValueBehaviour::ReadNumber(UIElement* target, const char* name, KIV::int32* out) const {
  int value = 0;
  if (!GetPropertyValue<int>(target, name, &value)) return false;
  *out = value;
  return true;
}
void RangeIntValueBehaviour::WriteValue(UIElement* target, KIV::int32 value) {
  SetPropertyValue<int>(target, rangeValueName.GetStored().c_str(), value);
}

bool RangeUIntValueBehaviour::ReadNumber(UIElement* target, const char* name, KIV::uint32* out) const {
  int value = 0;
  if (!GetPropertyValue<int>(target, name, &value)) return false;
  *out = static_cast<KIV::uint32>(value);
  return true;
}
void RangeUIntValueBehaviour::WriteValue(UIElement* target, KIV::uint32 value) {
  SetPropertyValue<int>(target, rangeValueName.GetStored().c_str(), static_cast<int>(value));
}

bool RangeRealValueBehaviour::ReadNumber(UIElement* target, const char* name, float* out) const {
  return GetPropertyValue<float>(target, name, out);
}
void RangeRealValueBehaviour::WriteValue(UIElement* target, float value) {
  SetPropertyValue<float>(target, rangeValueName.GetStored().c_str(), value);
}

bool RangeVec2YValueBehaviour::ReadNumber(UIElement* target, const char* name, float* out) const {
  return GetPropertyValue<float>(target, name, out);
}
bool RangeVec2YValueBehaviour::ReadValue(UIElement* target, float* out) const {
  KIV::GVector2 value;
  if (!GetPropertyValue<KIV::GVector2>(target, rangeValueName.GetStored().c_str(), &value)) return false;
  *out = value.y;
  return true;
}
void RangeVec2YValueBehaviour::WriteValue(UIElement* target, float value) {
  KIV::GVector2 vector;
  const char* name = rangeValueName.GetStored().c_str();
  if (!GetPropertyValue<KIV::GVector2>(target, name, &vector)) return;
  vector.y = value;
  SetPropertyValue<KIV::GVector2>(target, name, vector);
}

}  // namespace Widgets
