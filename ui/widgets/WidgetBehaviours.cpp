/*
 * Describes the concrete behaviours for reflection: each class gets an identifier hashed from its
 * name and a GetMetadata that ties page-file keys to field offsets. GetMetadata passes the
 * parent's description along, so asking for a derived class first obtains the descriptions up to
 * WidgetBehaviour. Keys of a parent, such as "Parameter", are therefore not listed again by the
 * classes derived from it.
 */
#include "ui/widgets/WidgetBehaviours.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"

namespace UI {

// The macro argument is both the class and, through #NAME, the hashed text, so renaming a class
// changes its identifier. Each class needs its own GetClassId override, or its objects would
// report the parent's identifier.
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

const KIV::Metadata::Enum* GetEnumMetadata(WidgetVisibleBehaviour::UpdateValueLogic) {
  using V = WidgetVisibleBehaviour;
  // Each item pairs a spelling with its enumerator, so the order of the table carries no meaning,
  // but a renamed string no longer matches files that use the old one.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"UpdateValueSet", V::UpdateValueSet},       {"UpdateValueAnd", V::UpdateValueAnd},
      {"UpdateValueOr", V::UpdateValueOr},         {"UpdateValueSetNot", V::UpdateValueSetNot},
      {"UpdateValueAndNot", V::UpdateValueAndNot}, {"UpdateValueOrNot", V::UpdateValueOrNot},
  };
  // The item count is written by hand and has to follow kItems. Both objects are static, so the
  // returned pointer stays valid after the call.
  static const KIV::Metadata::Enum s_enum("UI::WidgetVisibleBehaviour::UpdateValueLogic", kItems, 6);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// A Query is a record with keys of its own, so the property gets Query's class description as its
// type handler. The offset counts from the start of the behaviour that holds it.
void AddQuery(ClassProperties& p, const char* name, size_t offset) {
  p.Add<Query>(name, offset, sizeof(Query)).SetTypeHandler(Query::GetMetadata());
}
}  // namespace

// The behaviours have virtual functions, so offsetof on them is only conditionally supported and
// the compiler's warning is silenced around these methods. Single, non-virtual inheritance keeps
// each offset the same for every object of the class.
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
  // The parent is the bool parameter class, so a page sets "Parameter" and "Logic" on the same
  // object.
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
        // The rotations are registered with the angle unit, unlike the plain numbers below, so the
        // kind of unit belongs to the property and not to the field's GReal type.
        p.AddUnit<GReal>("MaxRotationX", offsetof(B, MaxRotationX), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.AddUnit<GReal>("MaxRotationY", offsetof(B, MaxRotationY), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.AddUnit<GReal>("MaxRotationZ", offsetof(B, MaxRotationZ), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.Add<GColor>("FirstColor", offsetof(B, FirstColor), sizeof(GColor));
        p.Add<GColor>("SecondColor", offsetof(B, SecondColor), sizeof(GColor));
        // The key is "Query" although the field is m_Query; files depend on the key, so the field
        // can be renamed freely.
        AddQuery(p, "Query", offsetof(B, m_Query));
        p.Add<GReal>("MinValue", offsetof(B, MinValue), sizeof(GReal));
        p.Add<GReal>("MaxValue", offsetof(B, MaxValue), sizeof(GReal));
        p.Add<GReal>("Linearity", offsetof(B, Linearity), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

}  // namespace UI
