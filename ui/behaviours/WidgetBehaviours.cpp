/*
 * Drives widgets from values looked up in the metadata registry, one step per Update. The
 * parameter classes turn a query into an address; the visible, shake and pulse classes call that
 * base Update first and then act on the flag stored there. The address is kept between frames
 * while the value behind it is read afresh, and attaching or detaching drops it. The effect class
 * stands apart and runs its own query each frame. The GetMetadata functions at the end tie
 * property names to member offsets, so names and members must be changed together.
 */
#include "ui/behaviours/WidgetBehaviours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/core/SeedClock.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/Widget.h"

namespace UI {

// The id is the hash of the class name as spelled here, computed on first use and then returned by
// reference. Renaming a class therefore changes its id.
#define UI_DEFINE_BEHAVIOUR_ID(NAME)                          \
  const KIV::uint64& NAME::StaticClassId() {                  \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME);       \
    return s_id;                                              \
  }                                                           \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_BEHAVIOUR_ID(WidgetParameterBehaviour)
UI_DEFINE_BEHAVIOUR_ID(WidgetBoolParameterBehaviour)
UI_DEFINE_BEHAVIOUR_ID(WidgetVisibleBehaviour)
UI_DEFINE_BEHAVIOUR_ID(ShakeEffectBehaviour)
UI_DEFINE_BEHAVIOUR_ID(PulseEffectBehaviour)
UI_DEFINE_BEHAVIOUR_ID(EffectTransformBehaviour)

#undef UI_DEFINE_BEHAVIOUR_ID

namespace {

// Runs the parameter until it yields something; the first result's address, or null.
const void* ResolveParameter(Query& parameter, KIV::MetadataQueryResult& result, const void* resolved) {
  // A found address is handed straight back, so the query stops running after its first success.
  // With no query set the null passes through as well.
  if (resolved != nullptr || !parameter.IsSet()) return resolved;
  // Results of an earlier failed try are dropped, so item 0 belongs to this run.
  result.Clear();
  if (!parameter.Execute(result, KIV::MetadataRegistry::GetInstance())) return nullptr;
  return result.GetVoidPtr(0);
}

std::int64_t SeedMicroseconds() { return KIV::SeedTimeMicroseconds(); }
// One source for all shake behaviours. It is never null, because SetSeedSource puts the default in
// place of null, so Update calls it without a test.
ShakeEffectBehaviour::SeedSource g_seedSource = &SeedMicroseconds;

}  // namespace

// ---- parameters ----

void WidgetParameterBehaviour::Attach(Widget* widget) {
  WidgetBehaviour::Attach(widget);
  // Forces the next Update to resolve again instead of reading through an address found for the
  // previous attachment.
  m_pValue = nullptr;
}

void WidgetParameterBehaviour::Detach() {
  WidgetBehaviour::Detach();
  m_pValue = nullptr;
}

void WidgetParameterBehaviour::Update(float) { m_pValue = ResolveParameter(Parameter, m_Result, m_pValue); }

void WidgetBoolParameterBehaviour::Attach(Widget* widget) {
  WidgetBehaviour::Attach(widget);
  m_pValue = nullptr;
}

void WidgetBoolParameterBehaviour::Detach() {
  WidgetBehaviour::Detach();
  m_pValue = nullptr;
}

void WidgetBoolParameterBehaviour::Update(float) {
  m_pValue = static_cast<const bool*>(ResolveParameter(Parameter, m_Result, m_pValue));
}

// ---- visibility ----

void WidgetVisibleBehaviour::Update(float frameTime) {
  // Must come first: GetFlag reads the address this call stores. It also runs without an owner, so
  // the flag may already be resolved when that test returns.
  WidgetBoolParameterBehaviour::Update(frameTime);
  Widget* owner = GetWidget();
  if (owner == nullptr) return;
  const bool p = GetFlag();
  // The And and Or forms feed the current state back in, so their result lasts: once
  // UpdateValueAnd has hidden the widget, a true flag gives true && false and it stays hidden
  // until something else shows it. An unresolved flag counts as false, so UpdateValueSet hides and
  // UpdateValueSetNot shows.
  const bool v = owner->Visible;
  switch (Logic) {
    case UpdateValueSet: owner->Visible = p; break;
    case UpdateValueAnd: owner->Visible = p && v; break;
    case UpdateValueOr: owner->Visible = p || v; break;
    case UpdateValueSetNot: owner->Visible = !p; break;
    case UpdateValueAndNot: owner->Visible = !p && v; break;
    case UpdateValueOrNot: owner->Visible = !p || v; break;
    default: break;  // an unknown logic leaves the widget as it is
  }
}

// ---- shake ----

void ShakeEffectBehaviour::SetSeedSource(SeedSource source) {
  g_seedSource = source != nullptr ? source : &SeedMicroseconds;
}

void ShakeEffectBehaviour::Update(float frameTime) {
  WidgetBoolParameterBehaviour::Update(frameTime);
  Widget* owner = GetWidget();
  if (owner == nullptr) return;
  // Takes back only the offset added here, so movement by other code during the shake survives.
  // Zeroing m_Applied makes the same subtraction harmless on later frames. m_TimeLeft is left
  // alone, so a flag that soon returns first waits out the rest of the old interval.
  if (!GetFlag()) {
    owner->Position.x -= m_Applied.x;
    owner->Position.y -= m_Applied.y;
    owner->Position.z -= m_Applied.z;
    m_Applied = KIV::GVector3{0.0f, 0.0f, 0.0f};
    return;
  }
  // The timer starts at 0, so the first flagged frame with a positive frameTime takes it below
  // zero and jolts at once; a frameTime of 0 does not.
  m_TimeLeft -= frameTime;
  if (m_TimeLeft >= 0.0f) return;
  // The low 32 bits of the seed start one sequence, drawn from in a fixed order: interval, x, y.
  // Changing the order changes the jolt that a given seed produces.
  std::int32_t state = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_seedSource()));
  // With MinTime 0.1 and MaxTime 0.3 a draw of 0.5 waits 0.2. The time is assigned, not added, so
  // a late frame's overshoot is not carried over.
  m_TimeLeft = Ran0Random::NextFloat(state) * (MaxTime - MinTime) + MinTime;
  // The old offset comes off before the new one goes on; otherwise the jolts would add up and the
  // widget would drift.
  owner->Position.x -= m_Applied.x;
  owner->Position.y -= m_Applied.y;
  owner->Position.z -= m_Applied.z;
  // Centres the draw on zero: 0.75 with Offset 10 gives 2.5, and 0.25 gives -2.5.
  const float dx = (Ran0Random::NextFloat(state) - 0.5f) * Offset;
  const float dy = (Ran0Random::NextFloat(state) - 0.5f) * Offset;
  m_Applied = KIV::GVector3{dx, dy, 0.0f};
  owner->Position.x += m_Applied.x;
  owner->Position.y += m_Applied.y;
}

// ---- pulse ----

void PulseEffectBehaviour::Update(float frameTime) {
  WidgetBoolParameterBehaviour::Update(frameTime);
  Widget* owner = GetWidget();
  if (owner == nullptr) return;
  // White is written whenever the flag is down, so a colour set elsewhere does not last while this
  // behaviour updates.
  KIV::GColor colour(255, 255, 255, 255);
  if (GetFlag()) {
    // Not reset when the flag drops, so the next pulse continues from the phase where the last one
    // stopped.
    m_Elapsed += frameTime;
    // Moves the sine from [-1, 1] to [0, 1]. Frequency is an angular rate: at 1 a full swing takes
    // 2 pi, about 6.28, and at time 0 the colour is halfway.
    const float t = std::sin(m_Elapsed * Frequency) * 0.5f + 0.5f;
    colour = KIV::GColor::Lerp(Color1, Color2, t);
  }
  owner->Color = colour;
}

// ---- effect ----

float EffectTransformBehaviour::Factor(float value, float minValue, float maxValue, float linearity) {
  float t;
  if (std::isnan(value)) {
    t = 1.0f;
  } else if (maxValue == minValue) {
    // What the clamp makes of the division, without dividing.
    t = value >= minValue ? 1.0f : 0.0f;
  } else {
    // For example 5 in the range 0 to 20 gives 0.25, and a Linearity of 2 then makes it 0.0625. A
    // reversed range works too: 2 between 10 and 0 gives -8 / -10 = 0.8. Infinity over infinity
    // yields NaN, which counts as 1.
    t = (value - minValue) / (maxValue - minValue);
    t = std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f);
  }
  float r = std::pow(t, linearity);
  // Written as a negated test so that NaN, which fails every ordered comparison, is caught along
  // with infinity, such as 0 raised to a negative Linearity.
  if (!(r <= 1.0f)) r = 1.0f;  // an infinite or undefined power
  return r;
}

void EffectTransformBehaviour::Update(float) {
  Widget* owner = GetWidget();
  if (owner == nullptr) return;
  // Starts from 0 each frame: with no query or a failed one the factor is that of 0, not the last
  // good value.
  float v = 0.0f;
  if (m_Query.IsSet()) {
    m_Result.Clear();
    if (m_Query.Execute(m_Result, KIV::MetadataRegistry::GetInstance())) {
      const KIV::Metadata::Property* property = m_Result.GetProperty();
      const void* value = m_Result.GetVoidPtr(0);
      // A GReal property is read directly as a float; other types, and results without a property
      // or an address, go through the general conversion.
      if (property != nullptr && value != nullptr &&
          property->GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<KIV::GReal>::Instance()) {
        v = *static_cast<const float*>(value);
      } else {
        QueryResultFloat(m_Result, v);
      }
    }
  }
  const float t = Factor(v, MinValue, MaxValue, Linearity);
  m_Factor = t;
  // An all-zero MaxOffset leaves the position to others. Otherwise the position is replaced, not
  // shifted, so a factor of 0 puts the widget at the origin.
  if (MaxOffset.x != 0.0f || MaxOffset.y != 0.0f || MaxOffset.z != 0.0f) {
    owner->Position = KIV::GVector3{MaxOffset.x * t, MaxOffset.y * t, MaxOffset.z * t};
  }
  owner->Color = KIV::GColor::Lerp(FirstColor, SecondColor, t);
  // Compares the exact class id, which makes the cast valid; a derived widget reporting its own id
  // is not turned. As with the offset, a zero maximum leaves its angle untouched.
  if (owner->GetClassId() == TransformWidget::StaticClassId()) {
    TransformWidget* turn = static_cast<TransformWidget*>(owner);
    if (MaxRotationX != 0.0f) turn->X_Angle = MaxRotationX * t;
    if (MaxRotationY != 0.0f) turn->Y_Angle = MaxRotationY * t;
    if (MaxRotationZ != 0.0f) turn->Z_Angle = MaxRotationZ * t;
  }
}

// The argument is unnamed and only selects the overload by enum type. The item count passed below
// must match the table.
const KIV::Metadata::Enum* GetEnumMetadata(WidgetVisibleBehaviour::UpdateValueLogic) {
  using V = WidgetVisibleBehaviour;
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"UpdateValueSet", V::UpdateValueSet},       {"UpdateValueAnd", V::UpdateValueAnd},
      {"UpdateValueOr", V::UpdateValueOr},         {"UpdateValueSetNot", V::UpdateValueSetNot},
      {"UpdateValueAndNot", V::UpdateValueAndNot}, {"UpdateValueOrNot", V::UpdateValueOrNot},
  };
  static const KIV::Metadata::Enum s_enum("UI::WidgetVisibleBehaviour::UpdateValueLogic", kItems, 6);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
void AddQuery(ClassProperties& p, const char* name, size_t offset) {
  p.Add<Query>(name, offset, sizeof(Query)).SetTypeHandler(Query::GetMetadata());
}
}  // namespace

KIV::Metadata::Class* WidgetParameterBehaviour::GetMetadata() {
  using B = WidgetParameterBehaviour;
  return DescribeClass<B, 1>({"WidgetParameterBehaviour", WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { AddQuery(p, "Parameter", offsetof(B, Parameter)); });
}

KIV::Metadata::Class* WidgetBoolParameterBehaviour::GetMetadata() {
  using B = WidgetBoolParameterBehaviour;
  return DescribeClass<B, 1>({"WidgetBoolParameterBehaviour", WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { AddQuery(p, "Parameter", offsetof(B, Parameter)); });
}

KIV::Metadata::Class* WidgetVisibleBehaviour::GetMetadata() {
  using B = WidgetVisibleBehaviour;
  // Names the flag behaviour as base, whose description holds Parameter, so only Logic is added
  // here.
  return DescribeClass<B, 1>(
      {"WidgetVisibleBehaviour", WidgetBoolParameterBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) { p.AddEnum<UpdateValueLogic>("Logic", offsetof(B, Logic), sizeof(UpdateValueLogic)); });
}

KIV::Metadata::Class* ShakeEffectBehaviour::GetMetadata() {
  using B = ShakeEffectBehaviour;
  return DescribeClass<B, 3>(
      {"ShakeEffectBehaviour", WidgetBoolParameterBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("MinTime", offsetof(B, MinTime), sizeof(GReal));
        p.Add<GReal>("MaxTime", offsetof(B, MaxTime), sizeof(GReal));
        p.Add<GReal>("Offset", offsetof(B, Offset), sizeof(GReal));
      });
}

KIV::Metadata::Class* PulseEffectBehaviour::GetMetadata() {
  using B = PulseEffectBehaviour;
  return DescribeClass<B, 3>(
      {"PulseEffectBehaviour", WidgetBoolParameterBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("Frequency", offsetof(B, Frequency), sizeof(GReal));
        p.Add<GColor>("Color1", offsetof(B, Color1), sizeof(GColor));
        p.Add<GColor>("Color2", offsetof(B, Color2), sizeof(GColor));
      });
}

KIV::Metadata::Class* EffectTransformBehaviour::GetMetadata() {
  using B = EffectTransformBehaviour;
  return DescribeClass<B, 11>(
      {"EffectTransformBehaviour", WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GVector3>("MaxOffset", offsetof(B, MaxOffset), sizeof(GVector3));
        p.AddUnit<GReal>("MaxRotationX", offsetof(B, MaxRotationX), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.AddUnit<GReal>("MaxRotationY", offsetof(B, MaxRotationY), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.AddUnit<GReal>("MaxRotationZ", offsetof(B, MaxRotationZ), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.Add<GColor>("FirstColor", offsetof(B, FirstColor), sizeof(GColor));
        p.Add<GColor>("SecondColor", offsetof(B, SecondColor), sizeof(GColor));
        // The key differs from the member's name, so page files depend on this string.
        AddQuery(p, "Query", offsetof(B, m_Query));
        p.Add<GReal>("MinValue", offsetof(B, MinValue), sizeof(GReal));
        p.Add<GReal>("MaxValue", offsetof(B, MaxValue), sizeof(GReal));
        p.Add<GReal>("Linearity", offsetof(B, Linearity), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

}  // namespace UI
