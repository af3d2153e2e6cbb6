#include "ui/widgets/TextWidget.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"

namespace UI {

const KIV::Metadata::Enum* GetEnumMetadata(HorizontalAlignment) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"AlignLeft", AlignLeft}, {"AlignCenter", AlignCenter}, {"AlignRight", AlignRight}};
  static const KIV::Metadata::Enum s_enum("UI::HorizontalAlignment", kItems, 3);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(VerticalAlignment) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"AlignTop", AlignTop}, {"AlignCenter", AlignMiddle}, {"AlignBottom", AlignBottom}};
  static const KIV::Metadata::Enum s_enum("UI::VerticalAlignment", kItems, 3);
  return &s_enum;
}

const KIV::uint64& TextWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("TextWidget");
  return s_id;
}
const KIV::uint64& TextWidget::GetClassId() const { return StaticClassId(); }

const KIV::uint64& LocalizedTextWidget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("LocalizedTextWidget");
  return s_id;
}
const KIV::uint64& LocalizedTextWidget::GetClassId() const { return StaticClassId(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TextWidget::GetMetadata() {
  using T = TextWidget;
  return DescribeClass<T, 7>({"TextWidget", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.Add<GWString>("Text", offsetof(T, Text), sizeof(GWString));
    p.Add<Query>("TextQuery", offsetof(T, TextQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
    p.Add<GBool>("DynamicQuery", offsetof(T, DynamicQuery), sizeof(GBool));
    p.Add<CObjectId>("Font", offsetof(T, Font), sizeof(CObjectId));
    p.Add<GReal>("Scale", offsetof(T, Scale), sizeof(GReal));
    p.AddEnum<HorizontalAlignment>("HorizontalAlignment", offsetof(T, m_HorizontalAlignment), sizeof(HorizontalAlignment));
    p.AddEnum<VerticalAlignment>("VerticalAlignment", offsetof(T, m_VerticalAlignment), sizeof(VerticalAlignment));
  });
}

KIV::Metadata::Class* LocalizedTextWidget::GetMetadata() {
  using L = LocalizedTextWidget;
  return DescribeClass<L, 2>({"LocalizedTextWidget", TextWidget::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GString>("TextEntry", offsetof(L, TextEntry), sizeof(GString));
                               p.Add<GInt>("TextEntryRow", offsetof(L, TextEntryRow), sizeof(GInt));
                             });
}

#pragma GCC diagnostic pop

}  // namespace UI
