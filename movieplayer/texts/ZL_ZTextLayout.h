#pragma once
// The text layout of the movie player's edit texts: line breaking, alignment, shrink to fit and colour
// markers (character 247, a colour name, 247), and the small helpers that texts and the dialogs use.
//
// A laid-out text is an array of glyph copies with their positions; one character gives at most one
// glyph, so a buffer of the text's length always holds the layout.
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "ui/fonts/Font.h"

struct ColorTransform;
class CZL_ZDialogModel;
class CZL_ZTextDictionary;
namespace UI {
class FontManager;
}
namespace TextLib {
class TextEntry;
}

// One laid-out character: the font's glyph copied, where the layout put it and on which line.
struct ZTextGlyph {
  UI::Font::Glyph glyph;
  float x = 0.0f;
  float y = 0.0f;
  KIV::int32 line = 0;
};

namespace ZTextLayout {

constexpr char16_t kMarker = 247;

// The pen of the line being filled, as the token measures see it.
struct Pen {
  float x = 0.0f;
  float y = 0.0f;
  float widthLeft = 0.0f;
  float boxWidth = 0.0f;
  bool noWrap = false;
};

// What one token did: characters consumed, width taken, line breaks asked for, glyphs written.
struct Token {
  bool end = false;
  int consumed = 0;
  float width = 0.0f;
  int lineBreaks = 0;
  int emitted = 0;
};

// The advance of a glyph of the font: width + bearing + letter spacing (times the glyph's height for a
// table font).
float Advance(const UI::Font& font, const UI::Font::Glyph& glyph);
// The font's glyph of code itself, or null: the font's stand-in for a missing code does not count.
const UI::Font::Glyph* ExactGlyph(const UI::Font& font, KIV::uint32 code);
// False for 0, tab, LF, CR, space and the marker.
bool IsWordCharacter(char16_t c);

// The run of LF and CR LF pairs at text: the characters it takes (1 per LF, 2 per CR LF), the breaks
// in breaks.
int CountLineBreaks(const char16_t* text, int* breaks);
// The tokens; out (may be null) receives the glyphs at the pen.
void MeasureWord(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token);
void MeasureSpaces(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token);
void SkipColourMarker(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token);
void NextTextToken(const char16_t* text, const UI::Font& font, const Pen& pen, ZTextGlyph* out, Token* token);

}  // namespace ZTextLayout

// Lays the text out in the box with the font. v: 1 centre, 3 top, 4 bottom; h: 0 left, 1 centre,
// 2 right. A scale hint of 0 shrinks an over-wide text to fit (rewrapping a box of two lines or more
// up to five times in a box 1.25 times wider each time, then scaling x only); any other hint is the
// scale used. Glyphs go to buffer when given (room for the text's length). True when it fits.
bool LayoutText(const char16_t* text, const ZRect& box, const UI::Font* font, KIV::int32 v, KIV::int32 h,
                ZRect* boundsOut, ZTextGlyph* buffer, KIV::uint32* countOut, float scaleHint, float* scaleOut);

// The corners reordered so that x0 <= x1 and y0 <= y1.
void NormalizeRect(ZRect* rect);
// 1 (top anchor) gives 3, 2 (bottom anchor) 4, anything else 1 (centre).
KIV::int32 VerticalTextAlignFromAnchor(KIV::uint8 anchor);
// The packed colour (bytes 0..3 blue, green, red, alpha) through the transform, each channel
// min(255, max(0, add + ((mult * c) >> 8))).
KIV::uint32 ApplyColorTransform(const ColorTransform& cx, KIV::uint32 colour);

// The bounds of the dialog text laid out in the model's box; empty without the model's font.
ZRect MeasureDialogText(const TextLib::TextEntry& entry, const CZL_ZTextDictionary* dictionary,
                        UI::FontManager* fonts, const CZL_ZDialogModel& model);
// Whether the model shows the text with that many buttons.
bool DialogTextFits(const CZL_ZDialogModel& model, const TextLib::TextEntry& entry,
                    const CZL_ZTextDictionary* dictionary, KIV::uint32 buttonsNeeded, UI::FontManager* fonts);
