#pragma once
// Range value behaviours keep a numeric property of their target inside [minimum, maximum] (both
// read from the target's properties by name) and step it up and down on the events "RangeInc",
// "RangeDec", "SetMinValue", "SetMinPlusStepValue"; "RangeCheck" brings it back into range and
// "CheckIfEgualTarget" compares it with a target value. Each answers with an event of its own. The
// four classes do the arithmetic of one value type each: signed, unsigned (in an integer property),
// real, and the y of a 2-vector.
#include <type_traits>

#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"

namespace Widgets {

const ClassID& RangeValueBehaviourClassId();
const ClassID& RangeIntValueBehaviourClassId();
const ClassID& RangeUIntValueBehaviourClassId();
const ClassID& RangeRealValueBehaviourClassId();
const ClassID& RangeVec2YValueBehaviourClassId();

class RangeValueBehaviour : public TBehaviour<UIElementCommon> {
 public:
  RangeValueBehaviour(const char* name, View* ownerView);
  ~RangeValueBehaviour() override;

  const ClassID& GetClassID() const override { return RangeValueBehaviourClassId(); }
  // Always false: the action goes on to the element's other behaviours.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

  virtual void SetToMinimum() = 0;
  virtual void Increment() = 0;
  virtual void Decrement() = 0;
  // True when it wrote a corrected value.
  virtual bool Check() = 0;
  virtual void CompareWithTarget() = 0;

  bool IsPaused() const { return m_paused; }

  // The descriptor keys of the four range behaviours; they set the settings below.
  static const ClassID& StaticClassId() { return RangeValueBehaviourClassId(); }
  static void RegisterProperties(CPropertiesRegister& r);
  void SetExternalStepSize(const KIV::TString<char>& name) { externalStepSize.Set(name); }
  void SetStepSize(float step) { stepSize.Set(step); }
  void SetTruncValue(bool on) { truncValue.Set(on); }
  void SetLoop(bool on) { loop.Set(on); }
  void SetRangeTargetName(const KIV::TString<char>& name) { rangeTargetName.Set(name); }
  void SetRangeValueName(const KIV::TString<char>& name) { rangeValueName.Set(name); }
  void SetMaxValueName(const KIV::TString<char>& name) { maxValueName.Set(name); }
  void SetMinValueName(const KIV::TString<char>& name) { minValueName.Set(name); }
  void SetMaxValueOffset(float offset) { maxValueOffset.Set(offset); }
  void SetMinValueOffset(float offset) { minValueOffset.Set(offset); }

  // The settings, as descriptors give them.
  DataView::UIProperty<KIV::TString<char>> externalStepSize{"ExternalStepSize"};
  DataView::UIProperty<float> stepSize{"StepSize", 1.0f};
  DataView::UIProperty<bool> truncValue{"TruncValue", false};
  DataView::UIProperty<bool> loop{"Loop", false};
  DataView::UIProperty<KIV::TString<char>> rangeValueName{"RangeValueName", KIV::TString<char>("RangeValue")};
  DataView::UIProperty<KIV::TString<char>> maxValueName{"MaxValueName", KIV::TString<char>("RangeMax")};
  DataView::UIProperty<KIV::TString<char>> minValueName{"MinValueName", KIV::TString<char>("RangeMin")};
  DataView::UIProperty<float> maxValueOffset{"MaxValueOffset", 0.0f};
  DataView::UIProperty<float> minValueOffset{"MinValueOffset", 0.0f};
  DataView::UIProperty<KIV::TString<char>> rangeTargetName{"RangeTargetName"};

 protected:
  // "StepSize" plus the target's integer property named by "ExternalStepSize", when it has one.
  float GetStep(UIElement* target) const;
  void Finished(const char* event);

 private:
  bool m_paused = false;
};

// The arithmetic of one variant: V is the value type of the range, Stored the property's type.
template <class V>
class TRangeValueBehaviour : public RangeValueBehaviour {
 public:
  using RangeValueBehaviour::RangeValueBehaviour;

  void SetToMinimum() override;
  void Increment() override { Step(true); }
  void Decrement() override { Step(false); }
  bool Check() override;
  void CompareWithTarget() override;

  // Wraps v into [minimum, maximum] by the range length plus one; a range with maximum more than one
  // below minimum has no length and v is left.
  static V Wrap(V v, V minimum, V maximum);

 protected:
  // A number (minimum, maximum, target) under name, in the range's type; false when unreadable.
  virtual bool ReadNumber(UIElement* target, const char* name, V* out) const = 0;
  // The value under "RangeValueName".
  virtual bool ReadValue(UIElement* target, V* out) const { return ReadNumber(target, rangeValueName.GetStored().c_str(), out); }
  virtual void WriteValue(UIElement* target, V value) = 0;
  static constexpr bool kReal = std::is_floating_point_v<V>;

 private:
  struct Range {
    V minimum;
    V maximum;
  };
  Range ReadRange(UIElement* target) const;
  V ClampOrWrap(V v, const Range& range) const;
  // "Loop" over a range whose maximum lies more than one below its minimum: the value is left.
  bool CannotWrap(const Range& range) const;
  void Step(bool up);
};

class RangeIntValueBehaviour final : public TRangeValueBehaviour<KIV::int32> {
 public:
  using TRangeValueBehaviour::TRangeValueBehaviour;
  const ClassID& GetClassID() const override { return RangeIntValueBehaviourClassId(); }

 protected:
  bool ReadNumber(UIElement* target, const char* name, KIV::int32* out) const override;
  void WriteValue(UIElement* target, KIV::int32 value) override;
};

class RangeUIntValueBehaviour final : public TRangeValueBehaviour<KIV::uint32> {
 public:
  using TRangeValueBehaviour::TRangeValueBehaviour;
  const ClassID& GetClassID() const override { return RangeUIntValueBehaviourClassId(); }

 protected:
  bool ReadNumber(UIElement* target, const char* name, KIV::uint32* out) const override;
  void WriteValue(UIElement* target, KIV::uint32 value) override;
};

class RangeRealValueBehaviour final : public TRangeValueBehaviour<float> {
 public:
  using TRangeValueBehaviour::TRangeValueBehaviour;
  const ClassID& GetClassID() const override { return RangeRealValueBehaviourClassId(); }

 protected:
  bool ReadNumber(UIElement* target, const char* name, float* out) const override;
  void WriteValue(UIElement* target, float value) override;
};

// Steps the y of a 2-vector property; its x is written back as read.
class RangeVec2YValueBehaviour final : public TRangeValueBehaviour<float> {
 public:
  using TRangeValueBehaviour::TRangeValueBehaviour;
  const ClassID& GetClassID() const override { return RangeVec2YValueBehaviourClassId(); }

 protected:
  // The range and target properties are reals, the value property a 2-vector.
  bool ReadNumber(UIElement* target, const char* name, float* out) const override;
  bool ReadValue(UIElement* target, float* out) const override;
  void WriteValue(UIElement* target, float value) override;
};

}  // namespace Widgets
