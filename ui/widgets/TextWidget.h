#pragma once
// UI::TextWidget: a line of text in a bitmap font, from Text or from what TextQuery yields, scaled and
// aligned inside the widget's rectangle. UI::LocalizedTextWidget takes its text from the text
// dictionary entry it names when it has no Text of its own.
// A text is measured with its font's metrics (advances, kerning, line height) at its first bind, or
// whenever its query gives a new text; a size given by the page is kept and the text aligned in it.
// Drawn again with the same text, font, scale, position, size and alignments, it draws the glyph
// quads it prepared the last time.
#include "kiv/core/TString.h"
#include "ui/render/PreparedVertex.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/Widget.h"

namespace KIV {
class ITexture;
}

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

  // The glyph quads of the last draw and what placed them besides the measured text and font.
  struct GlyphQuad {
    PreparedVertex corners[4];
    KIV::ITexture* texture;
  };
  struct Placement {
    float scale = 0.0f;
    KIV::GVector3 position{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    float height = 0.0f;
    KIV::int32 horizontal = -1;
    KIV::int32 vertical = -1;
  };
  static_assert(sizeof(Placement) == 8 * sizeof(float), "no padding between the fields compared");
  // The placement this draw asks for.
  Placement CurrentPlacement() const;
  // Lays the measured text out from the placement, handing each glyph quad to visit in order; false
  // when visit refused one (the rest are not laid out).
  template <class Visit>
  bool LayOutQuads(const UI::Font& font, const Placement& placement, Visit visit) const;
  // The kept quads: four corners each, and each one's texture.
  KIV::CGrowableArray<PreparedVertex> m_QuadCorners;
  KIV::CGrowableArray<KIV::ITexture*> m_QuadTextures;
  Placement m_QuadPlacement;
  bool m_bQuadsValid = false;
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
