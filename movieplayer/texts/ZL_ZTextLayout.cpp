/*
 * Splits a text into tokens, places their glyphs line by line in a box and aligns the result;
 * colour, rectangle and dialog helpers build on or accompany this. LayoutText moves a pen over the
 * text while NextTextToken picks the measuring function for what stands at the pen and reports the
 * characters consumed, glyphs emitted, width and line breaks. Glyph positions stay relative to the
 * text block until the last token is placed, since scale and alignment depend on the widest line.
 * A second pass then writes the final positions. Without a glyph buffer the same steps only
 * measure.
 */
#include "movieplayer/texts/ZL_ZTextLayout.h"

#include <cmath>
#include <vector>

#include "genericlib/text/TextEntry.h"
#include "movieplayer/display/ColorTransform.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "ui/fonts/FontManager.h"

namespace ZTextLayout {

namespace {

// Stores a copy of the glyph, which lets LayoutText rescale its size and corners later without
// changing the font's own. A null out means measuring only.
void Place(ZTextGlyph* out, const UI::Font::Glyph& glyph, float x, float y) {
  if (out == nullptr) return;
  out->glyph = glyph;
  out->x = x;
  out->y = y;
  out->line = 0;
}

// Takes a pointer because a 13 counts as white space only when no 10 follows; the pair 13 10 is a
// line break.
bool IsSpaceCharacter(const char16_t* c) { return *c == 9 || *c == 32 || (*c == 13 && c[1] != 10); }

}  // namespace

float Advance(const UI::Font& font, const UI::Font::Glyph& glyph) {
  return glyph.GetAdvance(font.GetSpacing().x, font.IsMetFont());
}

// A glyph with another code, should the lookup return one, counts as missing.
const UI::Font::Glyph* ExactGlyph(const UI::Font& font, KIV::uint32 code) {
  const UI::Font::Glyph* glyph = font.FindGlyph(code);
  return glyph != nullptr && glyph->code == code ? glyph : nullptr;
}

bool IsWordCharacter(char16_t c) { return c != 0 && c != 9 && c != 10 && c != 13 && c != 32 && c != kMarker; }

// Takes a whole run of breaks at once: 10, 13 10, 10 gives 4 characters consumed and 3 breaks. A
// 13 without a 10 ends the run.
int CountLineBreaks(const char16_t* text, int* breaks) {
  int consumed = 0;
  int n = 0;
  for (;;) {
    if (text[consumed] == 10) {
      consumed += 1;
    } else if (text[consumed] == 13 && text[consumed + 1] == 10) {
      consumed += 2;
    } else {
      break;
    }
    ++n;
  }
  if (breaks != nullptr) *breaks = n;
  return consumed;
}

void MeasureWord(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token) {
  float width = 0.0f;
  int i = 0;
  int emitted = 0;
  for (; IsWordCharacter(text[i]); ++i) {
    const UI::Font::Glyph* glyph = font.FindGlyph(text[i]);
    // A character without a glyph is still consumed but takes no room and emits nothing.
    if (glyph == nullptr) continue;
    const float advance = Advance(font, *glyph);
    if (width + advance > pen.widthLeft && !pen.noWrap) {
      // An untouched line has its full width left. With a box of 100 and glyphs 10 wide, a
      // 13-letter word is cut after 10 letters there.
      if (std::fabs(pen.widthLeft - pen.boxWidth) < 0.001f) {
        // The line holds nothing else: the word is cut before this character.
        token->consumed = i;
        token->width = width;
        token->emitted = emitted;
      } else {
        // The line already holds something, so nothing is consumed and the whole word is measured
        // again on the next line. Glyphs already placed for it are overwritten then, as none are
        // reported as emitted.
        token->consumed = 0;
        token->width = 0.0f;
        token->emitted = 0;
      }
      token->lineBreaks = 1;
      return;
    }
    Place(out != nullptr ? out + emitted : nullptr, *glyph, pen.x + width, pen.y);
    ++emitted;
    width += advance;
  }
  token->consumed = i;
  token->width = width;
  token->emitted = emitted;
}

void MeasureSpaces(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token) {
  int n = 0;
  while (IsSpaceCharacter(text + n)) ++n;
  token->consumed = n;
  // A font without a space glyph gives its spaces no width (and nothing to draw).
  const UI::Font::Glyph* space = ExactGlyph(font, 32);
  if (space == nullptr) return;
  const float advance = Advance(font, *space);
  // Tabs and lone 13s are placed as space glyphs too, one per character.
  for (int i = 0; i < n; ++i) Place(out != nullptr ? out + i : nullptr, *space, pen.x + advance * static_cast<float>(i), pen.y);
  token->emitted = n;
  token->width = advance * static_cast<float>(n);
  // White space that runs past the end of the line takes no room.
  if (token->width > pen.widthLeft && !pen.noWrap) token->width = 0.0f;
}

void SkipColourMarker(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token) {
  int close = 1;
  while (text[close] != 0 && text[close] != kMarker) ++close;
  // An unclosed marker is skipped alone and the characters after it are laid out as text. A closed
  // one swallows everything up to its partner: with 3 characters between them, 5 are consumed.
  if (text[close] != kMarker) {
    token->consumed = 1;
    return;
  }
  token->consumed = close + 1;
  // Without a glyph for the marker the text keeps its colour.
  const UI::Font::Glyph* glyph = ExactGlyph(font, kMarker);
  if (glyph == nullptr) return;
  Place(out, *glyph, pen.x, pen.y);
  // The marker's glyph takes no width; the flag lets it be told apart from the glyphs that are
  // drawn.
  if (out != nullptr) out->glyph.inlineMarker = 1;
  token->emitted = 1;
}

void NextTextToken(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token) {
  *token = Token();
  if (text == nullptr || *text == 0) {
    token->end = true;
    return;
  }
  if (*text == 10 || (*text == 13 && text[1] == 10)) {
    // On a line that may not wrap, a break is dropped one character at a time and the text runs
    // on.
    if (pen.noWrap) {
      token->consumed = 1;
    } else {
      token->consumed = CountLineBreaks(text, &token->lineBreaks);
    }
    return;
  }
  if (IsSpaceCharacter(text)) {
    MeasureSpaces(text, font, pen, out, token);
  } else if (*text == kMarker) {
    SkipColourMarker(text, font, pen, out, token);
  } else {
    MeasureWord(text, font, pen, out, token);
  }
}

}  // namespace ZTextLayout

namespace {

// Tokens that take nothing and only break the line (a character wider than the box) end once the
// last line is reached; past this many in a row the line is taken as the last (a box too tall, or
// a font without height, would never get there).
constexpr int kMaxEmptyBreaks = 256;

}  // namespace

// Each emitted glyph uses up at least one character, so a buffer with one glyph per character of
// the text is large enough. The return value judges widths only: text with too many lines shows up
// as an overlong last line, because wrapping stops there. Empty text or a null font returns true
// with empty bounds.
bool LayoutText(const char16_t* text, const ZRect& box, const UI::Font* font, KIV::int32 v, KIV::int32 h,
                ZRect* boundsOut, ZTextGlyph* buffer, KIV::uint32* countOut, float scaleHint, float* scaleOut) {
  using namespace ZTextLayout;
  KIV::uint32 count = 0;
  if (countOut != nullptr) *countOut = 0;
  if (boundsOut != nullptr) *boundsOut = ZRect();
  if (scaleOut != nullptr) *scaleOut = 1.0f;
  if (text == nullptr || *text == 0 || font == nullptr) return true;

  const float boxWidth = box.x1 - box.x0;
  const float boxHeight = box.y1 - box.y0;
  const float lineHeight = font->GetSpacing().y + static_cast<float>(font->GetLineHeight());
  float wrapWidth = boxWidth;
  std::vector<float> lineWidths;
  int retries = 0;
  bool shrunk = false;
  bool fits = true;
  int lineIndex = 0;
  float widest = 0.0f;
  for (;;) {
    count = 0;
    lineIndex = 0;
    widest = 0.0f;
    lineWidths.assign(1, 0.0f);
    Pen pen;
    pen.boxWidth = wrapWidth;
    pen.widthLeft = wrapWidth;
    // A box lower than two lines holds a single line, which must take all the text.
    pen.noWrap = boxHeight < 2.0f * lineHeight;
    float remaining = boxHeight;
    int emptyBreaks = 0;
    const char16_t* p = text;
    for (;;) {
      Token token;
      NextTextToken(p, *font, pen, buffer != nullptr ? buffer + count : nullptr, &token);
      if (token.end) break;
      if (buffer != nullptr) {
        for (int i = 0; i < token.emitted; ++i) buffer[count + static_cast<KIV::uint32>(i)].line = lineIndex;
      }
      pen.x += token.width;
      pen.widthLeft -= token.width;
      p += token.consumed;
      // The count moves on only by the emitted glyphs, so the next token writes over those of a
      // word that was pushed to the next line.
      count += static_cast<KIV::uint32>(token.emitted);
      const float lineWidth = wrapWidth - pen.widthLeft;
      if (lineWidth > widest) widest = lineWidth;
      lineWidths[static_cast<std::size_t>(lineIndex)] = lineWidth;
      emptyBreaks = token.consumed == 0 ? emptyBreaks + 1 : 0;
      if (token.lineBreaks > 0) {
        const int n = token.lineBreaks;
        pen.widthLeft = wrapWidth;
        pen.x = 0.0f;
        pen.y += static_cast<float>(n) * lineHeight;
        remaining -= static_cast<float>(n) * lineHeight;
        // With less than two line heights left, the current line is the last. A box 50 high with
        // lines of 20 has 30 left after one break, so its second line no longer wraps.
        if (remaining < 2.0f * lineHeight || emptyBreaks > kMaxEmptyBreaks) pen.noWrap = true;
        lineIndex += n;
        lineWidths.resize(static_cast<std::size_t>(lineIndex) + 1, 0.0f);
      }
    }
    fits = true;
    if (widest > wrapWidth) {
      // A given scale hint is final: the text is not laid out again at another width.
      if (std::fabs(scaleHint) > 0.001f) {
        fits = false;
        break;
      }
      shrunk = true;
      fits = false;
      // Retrying with a wider wrap moves words up from the overlong last line, at the price of a
      // narrower scale. From 100 the width grows to about 305 in five steps. A single-line box
      // gains nothing, as it never wraps.
      if (retries < 5 && boxHeight >= 2.0f * lineHeight) {
        wrapWidth *= 1.25f;
        ++retries;
        continue;
      }
    }
    break;
  }

  const float totalHeight = static_cast<float>(lineIndex + 1) * lineHeight;
  float scale = 1.0f;
  float blockWidth = widest;
  if (widest > wrapWidth && std::fabs(scaleHint) > 0.001f) {
    scale = scaleHint;
    blockWidth = widest * scaleHint;
  }
  if (shrunk) {
    blockWidth = boxWidth;
    // Only widths are scaled; line heights stay. If a retry at 125 ends with a widest line of 120
    // in a box of 100, the scale is 100 / 120, about 0.83, and the text counts as fitting.
    scale = widest > 0.0f ? boxWidth / widest : 1.0f;
  }

  float y0 = box.y0;
  if (v == CZL_ZPlayerCfg::kCentered) {
    y0 = box.y0 + (boxHeight - totalHeight) * 0.5f;
  } else if (v == CZL_ZPlayerCfg::kBottom) {
    y0 = box.y0 + boxHeight - totalHeight;
  }
  float x0 = box.x0;
  if (h == CZL_ZPlayerCfg::kCentered) {
    x0 = box.x0 + (boxWidth - blockWidth) * 0.5f;
  } else if (h == CZL_ZPlayerCfg::kRight) {
    x0 = box.x0 + boxWidth - blockWidth;
  }

  if (buffer != nullptr) {
    for (KIV::uint32 i = 0; i < count; ++i) {
      ZTextGlyph& g = buffer[i];
      float x = g.x;
      if (i > 0) x += font->GetKerning(buffer[i - 1].glyph.code, g.glyph.code);
      x = x * scale + x0;
      // Shorter lines are shifted within the block, whose left edge is x0. In a centred box 200
      // wide, lines of 120 and 80 give x0 = 40, and the second line moves 20 further to 60.
      const float lineWidth = lineWidths[static_cast<std::size_t>(g.line)];
      if (h == CZL_ZPlayerCfg::kCentered) {
        x += (blockWidth - lineWidth * scale) * 0.5f;
      } else if (h == CZL_ZPlayerCfg::kRight) {
        x += blockWidth - lineWidth * scale;
      }
      g.x = x;
      g.y += y0;
      const float width = g.glyph.size.x * scale;
      // The right-hand corners must follow the scaled width, or the quad would keep its unscaled
      // shape.
      g.glyph.size.x = width;
      g.glyph.positions[2] = {width, 0.0f};
      g.glyph.positions[3] = {width, g.glyph.size.y};
    }
  }
  if (boundsOut != nullptr) *boundsOut = ZRect{x0, y0, x0 + blockWidth, y0 + totalHeight};
  if (countOut != nullptr) *countOut = count;
  if (scaleOut != nullptr) *scaleOut = scale;
  return fits;
}

// Each axis is swapped on its own: {10, 0, 4, 8} becomes {4, 0, 10, 8}.
void NormalizeRect(ZRect* rect) {
  if (rect == nullptr) return;
  if (rect->x0 > rect->x1) std::swap(rect->x0, rect->x1);
  if (rect->y0 > rect->y1) std::swap(rect->y0, rect->y1);
}

KIV::int32 VerticalTextAlignFromAnchor(KIV::uint8 anchor) {
  if (anchor == 1) return CZL_ZPlayerCfg::kTop;
  if (anchor == 2) return CZL_ZPlayerCfg::kBottom;
  return CZL_ZPlayerCfg::kCentered;
}

KIV::uint32 ApplyColorTransform(const ColorTransform& cx, KIV::uint32 colour) {
  const auto channel = [](KIV::uint32 c, KIV::int32 mult, KIV::int32 add) -> KIV::uint32 {
    // A multiplier of 256 leaves the channel as it is. For 200 with multiplier 128 and addend 10
    // the result is 10 + 100 = 110. The clamp keeps a value from spilling into the neighbouring
    // channel when they are packed.
    const KIV::int32 value = add + ((mult * static_cast<KIV::int32>(c)) >> 8);
    return static_cast<KIV::uint32>(value < 0 ? 0 : (value > 255 ? 255 : value));
  };
  const KIV::uint32 c0 = channel(colour & 0xFFu, cx.multBlue, cx.addBlue);
  const KIV::uint32 c1 = channel((colour >> 8) & 0xFFu, cx.multGreen, cx.addGreen);
  const KIV::uint32 c2 = channel((colour >> 16) & 0xFFu, cx.multRed, cx.addRed);
  const KIV::uint32 c3 = channel(colour >> 24, cx.multAlpha, cx.addAlpha);
  return c0 | (c1 << 8) | (c2 << 16) | (c3 << 24);
}

namespace {

// Lays the model's text out in its box; false for a missing font.
bool LayoutDialogText(const TextLib::TextEntry& entry, const CZL_ZTextDictionary* dictionary, UI::FontManager* fonts,
                      const CZL_ZDialogModel& model, ZRect* bounds, bool* fits) {
  if (fonts == nullptr || model.m_textFont.IsEmpty()) return false;
  UI::Font* font = fonts->GetFont(model.m_textFont.c_str());
  if (font == nullptr) return false;
  // Resolving a copy leaves the caller's entry unchanged. The copy has to outlive the layout,
  // since the text may point into it.
  TextLib::TextEntry temporary(entry);
  const char16_t* text = temporary.Resolve(dictionary);
  // The box starts at the origin, so the bounds come out relative to it. The hint of 1 passed
  // below makes LayoutText report overlong text at its real width instead of squeezing it.
  const ZRect box{0.0f, 0.0f, static_cast<float>(model.m_uTextBoxWidth), static_cast<float>(model.m_uTextBoxHeight)};
  *fits = LayoutText(text, box, font, model.m_iVAlign, model.m_iHAlign, bounds, nullptr, nullptr, 1.0f, nullptr);
  // Balances GetFont above; the text is already laid out and the font no longer needed.
  fonts->ReleaseFont(font->GetId());
  return true;
}

}  // namespace

ZRect MeasureDialogText(const TextLib::TextEntry& entry, const CZL_ZTextDictionary* dictionary, UI::FontManager* fonts,
                        const CZL_ZDialogModel& model) {
  ZRect bounds;
  bool fits = false;
  // An empty rectangle stands for a missing font as well as for empty text.
  if (!LayoutDialogText(entry, dictionary, fonts, model, &bounds, &fits)) return ZRect();
  return bounds;
}

bool DialogTextFits(const CZL_ZDialogModel& model, const TextLib::TextEntry& entry,
                    const CZL_ZTextDictionary* dictionary, KIV::uint32 buttonsNeeded, UI::FontManager* fonts) {
  if (model.m_bHasButtonCount != 0 && model.m_uButtonCount < buttonsNeeded) return false;
  // A model without a text box accepts any text, before a font is even looked up. With a text box,
  // a missing font means the text does not fit.
  if (model.m_bHasTextBox == 0) return true;
  ZRect bounds;
  bool fits = false;
  if (!LayoutDialogText(entry, dictionary, fonts, model, &bounds, &fits)) return false;
  return fits;
}
