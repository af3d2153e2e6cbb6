/*
 * Draws a label's text straight onto a GTK drawing area and paints nothing behind it. Each "draw"
 * signal reads the label's style, text, font and colour afresh: the style becomes text flags, the
 * prefixes are stripped, and the flags then steer a Pango layout that is clipped to the widget.
 * Nothing is cached between draws, and assigning m_TextColor does not itself request one.
 */
#include "launcher/TransparentStatic.h"

#include <gtk/gtk.h>

#include "launcher/TextConvert.h"

namespace Vestibule {

unsigned TransparentStaticTextFlags(uint32_t style) {
  unsigned flags = 0;
  if (style & kSsRight) flags |= kDtRight;
  if (style & kSsCenter) flags |= kDtCenter;
  if (style & kSsCenterImage) flags |= kDtVCenter | kDtSingleLine;
  if (style & kSsNoPrefix) flags |= kDtNoPrefix;
  // Either ellipsis bit also brings the word ellipsis: kSsEndEllipsis alone gives 0x48000.
  if (style & kSsEllipsisMask) {
    flags |= kDtWordEllipsis;
    if (style & kSsEndEllipsis) flags |= kDtEndEllipsis;
    if (style & kSsPathEllipsis) flags |= kDtPathEllipsis;
  }
  // Wrapping is the default and is lost as soon as one bit of this mask is set; kSsCenterImage and
  // both ellipsis bits are among them. Style 0x1 gives 0x11, centred and wrapped.
  if ((style & 0xC20Cu) == 0) flags |= kDtWordBreak;
  return flags;
}

PrefixedText ProcessPrefixes(std::u16string_view text) {
  PrefixedText result;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the '&' and keeps the unit after it. "A&&B &C" becomes "A&B C" with index 4
    // underlined; a '&' at the very end has nothing to mark and stays as text.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') result.underlined.push_back(result.text.size());
    }
    result.text.push_back(text[i]);
  }
  return result;
}

}  // namespace Vestibule

CTransparentStatic::~CTransparentStatic() { DestroyWindow(); }

int CTransparentStatic::OnDrawThunk(GtkWidget* widget, void* cairo, void* self) {
  const CTransparentStatic& label = *static_cast<CTransparentStatic*>(self);
  cairo_t* cr = static_cast<cairo_t*>(cairo);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  const unsigned flags = Vestibule::TransparentStaticTextFlags(label.GetStyle());

  std::u16string shown = label.GetWindowText();
  std::vector<size_t> underlined;
  if (!(flags & Vestibule::kDtNoPrefix)) {
    Vestibule::PrefixedText processed = Vestibule::ProcessPrefixes(shown);
    shown = std::move(processed.text);
    underlined = std::move(processed.underlined);
  }
  if (flags & Vestibule::kDtSingleLine) {
    // Replaces unit for unit, so the indices in underlined still fit the text. A "\r\n" pair
    // becomes two spaces.
    for (char16_t& c : shown) {
      if (c == u'\r' || c == u'\n') c = u' ';
    }
  }
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
  const std::string utf8 = Vestibule::Utf16ToUtf8(shown);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  if (const Vestibule::LauncherFont* font = label.GetFont()) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font->family.c_str());
    // An absolute size is given in Pango units, so the font's pixel height is scaled.
    pango_font_description_set_absolute_size(description, font->height * PANGO_SCALE);
    pango_font_description_set_weight(description, font->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
  }
  if (!underlined.empty()) {
    PangoAttrList* attributes = pango_attr_list_new();
    // Pango counts bytes while the indices count UTF-16 units, so each prefix is converted to
    // measure it. In "éa", index 1 covers bytes 2 to 3.
    for (size_t index : underlined) {
      // Byte offsets of the UTF-8 text.
      const size_t start = Vestibule::Utf16ToUtf8(std::u16string_view(shown).substr(0, index)).size();
      const size_t end = Vestibule::Utf16ToUtf8(std::u16string_view(shown).substr(0, index + 1)).size();
      PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      underline->start_index = static_cast<guint>(start);
      underline->end_index = static_cast<guint>(end);
      // The list takes ownership of the attribute, so only the list is released below.
      pango_attr_list_insert(attributes, underline);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_width(layout, width * PANGO_SCALE);
  // Centring wins when both alignment bits are set.
  pango_layout_set_alignment(layout, (flags & Vestibule::kDtCenter)  ? PANGO_ALIGN_CENTER
                                     : (flags & Vestibule::kDtRight) ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT);
  if (flags & Vestibule::kDtWordBreak) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  } else {
    // One line per paragraph: a line that does not fit is cut at the edge, or shortened with an
    // ellipsis.
    pango_layout_set_height(layout, 0);
  }
  if (flags & Vestibule::kDtPathEllipsis) {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
  } else if (flags & (Vestibule::kDtEndEllipsis | Vestibule::kDtWordEllipsis)) {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  } else if (!(flags & Vestibule::kDtWordBreak)) {
    // Pango would wrap at a set width, so the limit is removed when the text may neither wrap nor
    // be shortened. Alignment then no longer refers to the widget's width, which is why x is
    // worked out below.
    pango_layout_set_width(layout, -1);
  }
  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  int y = 0;
  if ((flags & Vestibule::kDtVCenter) && (flags & Vestibule::kDtSingleLine)) y = (height - textHeight) / 2;
  int x = 0;
  // With a width set, Pango has already aligned the lines inside it and x must stay 0. Without
  // one, a centred text of 140 pixels in a width of 100 starts at -20 and is cut evenly at both
  // sides.
  if (pango_layout_get_width(layout) < 0) {
    if (flags & Vestibule::kDtCenter) {
      x = (width - textWidth) / 2;
    } else if (flags & Vestibule::kDtRight) {
      x = width - textWidth;
    }
  }
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  const Vestibule::LauncherColor colour = label.m_TextColor;
  cairo_set_source_rgb(cr, Vestibule::LauncherRed(colour) / 255.0, Vestibule::LauncherGreen(colour) / 255.0,
                       Vestibule::LauncherBlue(colour) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
  // TRUE ends the signal's emission, so no later "draw" handler runs for this widget.
  return TRUE;
}

GtkWidget* CTransparentStatic::CreateWidget() {
  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(OnDrawThunk), this);
  return area;
}
