/*
 * Turns a text into textured glyph quads and into a size for the widget that shows it. Bind fills
 * Text from a query or the dictionary and measures a size when the widget has none; Draw measures
 * the text, lays it out and hands the quads to the renderer. Two caches serve Draw, the measured
 * text with its font and the quads with their placement, and renewing the first drops the second.
 * Bind and Draw both get their font from GetFont, which clears the measured font when the look-up
 * is repeated.
 */
#include "ui/widgets/TextWidget.h"

#include <cstddef>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "ui/widgets/SameBits.h"

namespace UI {

const KIV::Metadata::Enum* GetEnumMetadata(HorizontalAlignment) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"AlignLeft", AlignLeft}, {"AlignCenter", AlignCenter}, {"AlignRight", AlignRight}};
  static const KIV::Metadata::Enum s_enum("UI::HorizontalAlignment", kItems, 3);
  return &s_enum;
}

// The name AlignCenter stands for AlignMiddle here: both enums are unscoped in one namespace, and
// HorizontalAlignment already has an AlignCenter.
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

namespace {

// The sum of the advances: the kerning with the previous character, then the glyph's own advance;
// characters without a glyph add nothing. last receives the glyph of the last character (or null).
float MeasureAdvances(const Font& font, const KIV::TString<char16_t>& text, const Font::Glyph** last, float* height) {
  float width = 0.0f;
  float tallest = 0.0f;
  const Font::Glyph* glyph = nullptr;
  const float spacing = font.GetSpacing().x;
  const bool met = font.IsMetFont();
  const int n = text.Length();
  for (int i = 0; i < n; ++i) {
    glyph = font.FindGlyph(text[i]);
    if (glyph == nullptr) continue;
    // LayOutQuads steps by the same kerning and advance, so the two must change together or
    // aligned text misses its place. Advances of 10 and 12 with a kerning of -1 give 21.
    if (i > 0) width += font.GetKerning(text[i - 1], text[i]);
    width += glyph->GetAdvance(spacing, met);
    if (glyph->GetSize().y > tallest) tallest = glyph->GetSize().y;
  }
  // Null if the last character has no glyph, even when earlier ones had one.
  if (last != nullptr) *last = glyph;
  if (height != nullptr) *height = tallest;
  return width;
}

}  // namespace

void TextWidget::SetText(const char* text) {
  Text.Clear();
  if (text == nullptr) return;
  // Going through unsigned char keeps high bytes in range: 0xE9 becomes U+00E9, where a signed
  // char would widen to 0xFFE9.
  for (const char* p = text; *p != '\0'; ++p) Text.Append(static_cast<char16_t>(static_cast<unsigned char>(*p)));
}

UI::Font* TextWidget::GetFont() {
  // The kept pointer holds no reference: a font deleted (and maybe another made at its address)
  // since the look-up changes the stamp, so both the pointer and the measure are taken again.
  const KIV::uint64 stamp = FontManager::GetChangeStamp();
  // A failed look-up is kept as well: null is returned until the id or the stamp changes.
  if (Font.ToUInt64() != m_FontId || stamp != m_FontStamp) {
    Resources* resources = Resources::GetInstance();
    m_pFont = resources != nullptr ? resources->FindFont(Font) : nullptr;
    m_FontId = Font.ToUInt64();
    m_FontStamp = stamp;
    // Draw compares its font with this pointer, so null forces a new measure even if the new font
    // has the old address.
    m_pMeasuredFont = nullptr;
  }
  return m_pFont;
}

// A target of another widget class is accepted: the cast gives null and only the Widget fields are
// copied. Measure and quads are not copied; a new clone makes its own at its first Draw.
Widget* TextWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<TextWidget>();
  if (target == nullptr) return nullptr;
  if (TextWidget* copy = dynamic_cast<TextWidget*>(target); copy != nullptr) {
    copy->Text = Text;
    copy->DynamicQuery = DynamicQuery;
    copy->TextQuery.SetText(TextQuery.GetText());
    copy->Font = Font;
    copy->Scale = Scale;
  }
  return Widget::Clone(target);
}

// The query runs at every call while DynamicQuery is set, otherwise only while Text is empty. A
// Size.x of 0 marks a size still to be measured; running the query sets it, even when no result
// comes back. Without a font the size is left alone, so a later Bind can still measure it.
void TextWidget::Bind(const KIV::MetadataRegistryContext* context) {
  if (TextQuery.IsSet() && (DynamicQuery || Text.IsEmpty())) {
    KIV::MetadataQueryResult result;
    Text.Clear();
    if (TextQuery.Execute(result, context) && result.GetNumOfResults() > 0) {
      const KIV::Metadata::Property* property = result.GetProperty();
      const void* value = result.GetVoidPtr(0);
      // A wide string is copied as it is; other types are turned into narrow text in a 512-byte
      // buffer and go through SetText.
      if (property != nullptr && value != nullptr &&
          property->GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<KIV::GWString>::Instance()) {
        Text = *static_cast<const KIV::GWString*>(value);
      } else {
        char text[512];
        if (QueryResultText(result, text, sizeof text)) SetText(text);
      }
    }
    Size = KIV::GVector3{0.0f, 0.0f, 0.0f};
  }
  const UI::Font* font = GetFont();
  if (font == nullptr || Size.x != 0.0f) return;
  const UI::Font::Glyph* last = nullptr;
  float width = MeasureAdvances(*font, Text, &last, nullptr);
  // Advances of 50, a last offset of 2 and a scale of 2 give a width of 104.
  if (last != nullptr) width += last->GetOffset().x;
  Size = KIV::GVector3{width * Scale, static_cast<float>(font->GetLineHeight()) * Scale, 0.0f};
}

// Gathers what the quads depend on besides text and font. A new field that moves or resizes a quad
// must be added here, or Draw would reuse outdated quads. Color is absent because it goes to the
// renderer at each draw.
TextWidget::Placement TextWidget::CurrentPlacement() const {
  Placement placement;
  placement.scale = Scale;
  placement.position = Position;
  placement.width = Size.x;
  placement.height = Size.y;
  placement.horizontal = m_HorizontalAlignment;
  placement.vertical = m_VerticalAlignment;
  return placement;
}

// Reads m_MeasuredText and its measures, not Text, so Draw brings those up to date first.
template <class Visit>
bool TextWidget::LayOutQuads(const UI::Font& font, const Placement& placement, Visit visit) const {
  const float scale = placement.scale;
  const float width = m_fMeasuredWidth * scale;
  const float height = m_fMeasuredHeight * scale;
  float x = placement.position.x, y = placement.position.y;
  const float z = placement.position.z;
  // In a widget 100 wide, a text 60 wide shifts by 20 when centred and by 40 when aligned right; a
  // text wider than the widget gets a negative shift and sticks out. Down is negative y, so the
  // vertical shift is subtracted.
  if (placement.horizontal == AlignCenter) x += (placement.width - width) * 0.5f;
  else if (placement.horizontal == AlignRight) x += placement.width - width;
  if (placement.vertical == AlignMiddle) y -= (placement.height - height) * 0.5f;
  else if (placement.vertical == AlignBottom) y -= placement.height - height;
  const float spacing = font.GetSpacing().x;
  const bool met = font.IsMetFont();
  const int length = m_MeasuredText.Length();
  for (int i = 0; i < length; ++i) {
    const UI::Font::Glyph* glyph = font.FindGlyph(m_MeasuredText[i]);
    if (glyph == nullptr) continue;
    if (i > 0) x += font.GetKerning(m_MeasuredText[i - 1], m_MeasuredText[i]) * scale;
    const float W = glyph->GetSize().x * scale, H = glyph->GetSize().y * scale;
    const float ox = x + glyph->GetOffset().x * scale, oy = y - glyph->GetOffset().y * scale;
    // Top left, bottom left, top right, bottom right; GetUV is read with the same index, so this
    // order ties each corner to its texture point.
    const KIV::GVector3 corners[4] = {{ox, oy, z}, {ox, oy - H, z}, {ox + W, oy, z}, {ox + W, oy - H, z}};
    GlyphQuad quad;
    for (int c = 0; c < 4; ++c) {
      const float uv[2] = {glyph->GetUV(c).x, glyph->GetUV(c).y};
      quad.corners[c] = PrepareVertex(corners[c].x, corners[c].y, corners[c].z, uv);
    }
    quad.texture = glyph->GetTexture();
    if (!visit(quad)) return false;
    // The glyph's offset moved only its own quad; the pen goes on by the advance alone.
    x += glyph->GetAdvance(spacing, met) * scale;
  }
  return true;
}

void TextWidget::Draw(MT_Renderer* renderer) {
  const UI::Font* font = GetFont();
  if (font == nullptr || renderer == nullptr) return;
  const int length = Text.Length();
  // The lengths are compared first, so memcmp reads no further than both texts reach.
  if (font != m_pMeasuredFont || length != m_MeasuredText.Length() ||
      std::memcmp(Text.c_str(), m_MeasuredText.c_str(), sizeof(char16_t) * static_cast<size_t>(length)) != 0) {
    m_fMeasuredWidth = MeasureAdvances(*font, Text, nullptr, &m_fMeasuredHeight);
    m_MeasuredText = Text;
    m_pMeasuredFont = font;
    m_bQuadsValid = false;
  }
  const Placement placement = CurrentPlacement();
  if (!m_bQuadsValid || !SameBits(placement, m_QuadPlacement)) {
    m_QuadCorners.Clear();
    m_QuadTextures.Clear();
    // A refused PushBack ends the layout and leaves m_bQuadsValid false, so partly filled arrays
    // are not drawn.
    m_bQuadsValid = LayOutQuads(*font, placement, [this](const GlyphQuad& quad) {
      for (const PreparedVertex& corner : quad.corners) {
        if (!m_QuadCorners.PushBack(corner)) return false;
      }
      return m_QuadTextures.PushBack(quad.texture);
    });
    m_QuadPlacement = placement;
  }
  const auto draw = [&](const GlyphQuad& quad) {
    renderer->DrawPreparedQuad(quad.corners, Color, quad.texture);
    return true;
  };
  if (m_bQuadsValid) {
    // The glyphs of one texture in a row go to the renderer together.
    const int n = m_QuadTextures.Count();
    // Textures A, A, B, A give three calls with 2, 1 and 1 quads. Only neighbours are joined,
    // which keeps the glyphs in drawing order.
    for (int q = 0, end = 0; q < n; q = end) {
      end = q + 1;
      while (end < n && m_QuadTextures[end] == m_QuadTextures[q]) ++end;
      renderer->DrawPreparedQuads(&m_QuadCorners[4 * q], static_cast<KIV::uint32>(end - q), Color, m_QuadTextures[q]);
    }
    return;
  }
  // Without room to keep them all, every quad is drawn as laid out and laid out again next time.
  LayOutQuads(*font, placement, draw);
}

// Allocates its own class before calling TextWidget::Clone, which would otherwise create a plain
// TextWidget.
Widget* LocalizedTextWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<LocalizedTextWidget>();
  if (target == nullptr) return nullptr;
  if (LocalizedTextWidget* copy = dynamic_cast<LocalizedTextWidget*>(target); copy != nullptr) {
    copy->TextEntry = TextEntry;
    copy->TextEntryRow = TextEntryRow;
  }
  return TextWidget::Clone(target);
}

// Text is filled before TextWidget::Bind so that it can be measured there. A TextQuery that is set
// still replaces it while DynamicQuery is on. Once Text is filled, later calls do not ask the
// dictionary.
void LocalizedTextWidget::Bind(const KIV::MetadataRegistryContext* context) {
  if (Text.IsEmpty()) {
    if (TextsManager* texts = TextLib::GetTextsManager(); texts != nullptr) {
      const char16_t* text = texts->GetString(TextEntry.c_str(), static_cast<KIV::uint32>(TextEntryRow));
      if (text != nullptr) Text = text;
    }
  }
  TextWidget::Bind(context);
}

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
    // The alignment keys leave out the m_ prefix of their members.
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
