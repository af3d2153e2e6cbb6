#pragma once
// UI::TextWidget: a line of text in a bitmap font, from Text or from what TextQuery yields, scaled and
// aligned inside the widget's rectangle. UI::LocalizedTextWidget takes its text from the text
// dictionary entry it names when it has no Text of its own.
// The reflected keys and defaults are complete here; measuring and drawing come with the text layer.
#include "kiv/core/TString.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace UI {

enum HorizontalAlignment : KIV::int32 { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
// Values of UI::VerticalAlignment: AlignTop 0, AlignCenter 1, AlignBottom 2.
enum VerticalAlignment : KIV::int32 { AlignTop = 0, AlignMiddle = 1, AlignBottom = 2 };

const KIV::Metadata::Enum* GetEnumMetadata(HorizontalAlignment);
const KIV::Metadata::Enum* GetEnumMetadata(VerticalAlignment);

class TextWidget : public Widget {
 public:
  TextWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~TextWidget() override = default;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char16_t> Text;
  Query TextQuery;
  KIV::GBool DynamicQuery = true;
  CObjectId Font;
  KIV::GReal Scale = 1.0f;
  HorizontalAlignment m_HorizontalAlignment = AlignLeft;  // key "HorizontalAlignment"
  VerticalAlignment m_VerticalAlignment = AlignTop;       // key "VerticalAlignment"
};

class LocalizedTextWidget : public TextWidget {
 public:
  LocalizedTextWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~LocalizedTextWidget() override = default;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> TextEntry;
  KIV::GInt TextEntryRow = 0;
};

}  // namespace UI
