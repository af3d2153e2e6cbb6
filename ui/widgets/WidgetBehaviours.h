/*
 * Holds the settings of each behaviour as public fields that reflection fills by offset. The
 * classes override only GetClassId, so Attach, Detach, Update and OnPageNotify run as
 * WidgetBehaviour defines them. Visibility, shake and pulse take their query from the bool
 * parameter class, while the transform derives from the base and carries its own.
 */
#pragma once
// The widget behaviours a page file can attach: parameter, visibility and effect behaviours. Their
// reflected keys and defaults are complete here; what they do each frame comes with the behaviour layer.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/WidgetBehaviour.h"

namespace UI {

// Leaves the access at public, so the fields declared after it in each class are public too, as
// the offsetof calls in the descriptions need.
#define UI_DECLARE_BEHAVIOUR_CLASS(NAME)                 \
 public:                                                 \
  const KIV::uint64& GetClassId() const override;        \
  static KIV::Metadata::Class* GetMetadata();            \
  static const KIV::uint64& StaticClassId();

class WidgetParameterBehaviour : public WidgetBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(WidgetParameterBehaviour)
  Query Parameter;
};

class WidgetBoolParameterBehaviour : public WidgetBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(WidgetBoolParameterBehaviour)
  Query Parameter;
};

class WidgetVisibleBehaviour : public WidgetBoolParameterBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(WidgetVisibleBehaviour)
  enum UpdateValueLogic : KIV::int32 {
    UpdateValueSet = 0,
    UpdateValueAnd,
    UpdateValueOr,
    // The negated forms repeat the order of the plain ones, three higher: UpdateValueAnd is 1 and
    // UpdateValueAndNot is 4.
    UpdateValueSetNot,
    UpdateValueAndNot,
    UpdateValueOrNot,
  };
  UpdateValueLogic Logic = UpdateValueSet;
};
const KIV::Metadata::Enum* GetEnumMetadata(WidgetVisibleBehaviour::UpdateValueLogic);

class ShakeEffectBehaviour : public WidgetBoolParameterBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(ShakeEffectBehaviour)
  KIV::GReal MinTime = 0.1f;
  // Equal to MinTime by default, so the two span a range only once a page sets one of them.
  KIV::GReal MaxTime = 0.1f;
  KIV::GReal Offset = 10.0f;
};

class PulseEffectBehaviour : public WidgetBoolParameterBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(PulseEffectBehaviour)
  KIV::GReal Frequency = 1.0f;
  KIV::GColor Color1{255, 255, 255, 255};
  // Same as Color1 until a page sets either.
  KIV::GColor Color2{255, 255, 255, 255};
};

class EffectTransformBehaviour : public WidgetBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(EffectTransformBehaviour)
  KIV::GVector3 MaxOffset{0.0f, 0.0f, 0.0f};
  KIV::GReal MaxRotationX = 0.0f;
  KIV::GReal MaxRotationY = 0.0f;
  KIV::GReal MaxRotationZ = 0.0f;
  KIV::GColor FirstColor{255, 255, 255, 255};
  KIV::GColor SecondColor{255, 255, 255, 255};
  Query m_Query;  // key "Query"
  KIV::GReal MinValue = 0.0f;
  KIV::GReal MaxValue = 1.0f;
  KIV::GReal Linearity = 1.0f;
};

#undef UI_DECLARE_BEHAVIOUR_CLASS

}  // namespace UI
