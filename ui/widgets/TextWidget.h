#pragma once
// UI::TextWidget: a line of text in a bitmap font, from Text or from what TextQuery yields, scaled and
// aligned inside the widget's rectangle. UI::LocalizedTextWidget takes its text from the text
// dictionary entry it names when it has no Text of its own.
// A text is measured with its font's metrics (advances, kerning, line height) at its first bind, or
// whenever its query gives a new text; a size given by the page is kept and the text aligned in it.
#include "kiv/core/TString.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace UI {

class Font;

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
  // Copies the text, its query, font and scale (not the alignments), then the widget fields.
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  // Text from a narrow (Latin-1) string.
  void SetText(const char* text);
  // The font loaded under Font, looked up again only when Font changes; no reference is taken.
  UI::Font* GetFont();

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char16_t> Text;
  Query TextQuery;
  KIV::GBool DynamicQuery = true;
  CObjectId Font;
  KIV::GReal Scale = 1.0f;
  HorizontalAlignment m_HorizontalAlignment = AlignLeft;  // key "HorizontalAlignment"
  VerticalAlignment m_VerticalAlignment = AlignTop;       // key "VerticalAlignment"

 private:
  UI::Font* m_pFont = nullptr;
  KIV::uint64 m_FontId = 0;
  KIV::uint64 m_FontStamp = 0;  // the font manager's change stamp at the look-up
  // What Draw last measured (unscaled width and tallest glyph) and the text and font it measured:
  // drawn again unchanged, the text is not measured again.
  KIV::TString<char16_t> m_MeasuredText;
  const UI::Font* m_pMeasuredFont = nullptr;
  float m_fMeasuredWidth = 0.0f;
  float m_fMeasuredHeight = 0.0f;
};

class LocalizedTextWidget : public TextWidget {
 public:
  LocalizedTextWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~LocalizedTextWidget() override = default;
  Widget* Clone(Widget* target) const override;
  // Takes the dictionary text while Text is empty, then binds as a text widget.
  void Bind(const KIV::MetadataRegistryContext* context) override;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> TextEntry;
  KIV::GInt TextEntryRow = 0;
};

}  // namespace UI
