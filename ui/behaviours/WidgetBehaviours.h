#pragma once
// The widget behaviours a page file can attach: a flag or value named by Parameter shows or hides the
// widget, shakes it or pulses its colour; a game value moves, tints and turns it. Parameters are
// resolved against the global registry, retried every frame until found and then kept until the next
// attach; an unresolved flag reads false.
#include <cstdint>

#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/WidgetBehaviour.h"

namespace KIV {
namespace Metadata {
class Enum;
}
}  // namespace KIV

namespace UI {

#define UI_DECLARE_BEHAVIOUR_CLASS(NAME)                 \
 public:                                                 \
  const KIV::uint64& GetClassId() const override;        \
  static KIV::Metadata::Class* GetMetadata();            \
  static const KIV::uint64& StaticClassId();

// A behaviour whose Parameter names a value of any type; derived classes read it as they need.
class WidgetParameterBehaviour : public WidgetBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(WidgetParameterBehaviour)
  void Attach(Widget* widget) override;
  void Detach() override;
  void Update(float frameTime) override;

  // The resolved value, null until the parameter is found.
  const void* GetValue() const { return m_pValue; }
  const KIV::MetadataQueryResult& GetResult() const { return m_Result; }

  Query Parameter;

 private:
  KIV::MetadataQueryResult m_Result;
  const void* m_pValue = nullptr;
};

class WidgetBoolParameterBehaviour : public WidgetBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(WidgetBoolParameterBehaviour)
  void Attach(Widget* widget) override;
  void Detach() override;
  void Update(float frameTime) override;

  // The flag: the byte at the resolved address, false while unresolved.
  bool GetFlag() const { return m_pValue != nullptr && *reinterpret_cast<const KIV::uint8*>(m_pValue) != 0; }
  bool IsResolved() const { return m_pValue != nullptr; }

  Query Parameter;

 private:
  KIV::MetadataQueryResult m_Result;
  const bool* m_pValue = nullptr;
};

class WidgetVisibleBehaviour : public WidgetBoolParameterBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(WidgetVisibleBehaviour)
  enum UpdateValueLogic : KIV::int32 {
    UpdateValueSet = 0,
    UpdateValueAnd,
    UpdateValueOr,
    UpdateValueSetNot,
    UpdateValueAndNot,
    UpdateValueOrNot,
  };
  void Update(float frameTime) override;

  UpdateValueLogic Logic = UpdateValueSet;
};
const KIV::Metadata::Enum* GetEnumMetadata(WidgetVisibleBehaviour::UpdateValueLogic);

// While the flag holds the widget jumps to a random offset within Offset / 2 of its rest position
// every MinTime to MaxTime seconds; it returns exactly to rest when the flag drops.
class ShakeEffectBehaviour : public WidgetBoolParameterBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(ShakeEffectBehaviour)
  void Update(float frameTime) override;

  const KIV::GVector3& GetAppliedOffset() const { return m_Applied; }
  // The seed of each jolt's draws: the performance counter in microseconds unless replaced (null
  // restores it).
  using SeedSource = std::int64_t (*)();
  static void SetSeedSource(SeedSource source);

  KIV::GReal MinTime = 0.1f;
  KIV::GReal MaxTime = 0.1f;
  KIV::GReal Offset = 10.0f;

 private:
  float m_TimeLeft = 0.0f;
  KIV::GVector3 m_Applied{0.0f, 0.0f, 0.0f};
};

// While the flag holds the widget's colour swings between Color1 and Color2 (sin of the time held
// times Frequency); otherwise it is white.
class PulseEffectBehaviour : public WidgetBoolParameterBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(PulseEffectBehaviour)
  void Update(float frameTime) override;

  KIV::GReal Frequency = 1.0f;
  KIV::GColor Color1{255, 255, 255, 255};
  KIV::GColor Color2{255, 255, 255, 255};

 private:
  float m_Elapsed = 0.0f;
};

// A game value mapped to a factor t in [0, 1] (MinValue to MaxValue, raised to Linearity) places the
// widget at MaxOffset x t, tints it from FirstColor to SecondColor and, on a transform widget, turns
// it to MaxRotation x t.
class EffectTransformBehaviour : public WidgetBehaviour {
  UI_DECLARE_BEHAVIOUR_CLASS(EffectTransformBehaviour)
  void Update(float frameTime) override;

  float GetFactor() const { return m_Factor; }
  // The factor of a value, as Update computes it.
  static float Factor(float value, float minValue, float maxValue, float linearity);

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

 private:
  float m_Factor = 0.0f;
  KIV::MetadataQueryResult m_Result;
};

#undef UI_DECLARE_BEHAVIOUR_CLASS

}  // namespace UI
