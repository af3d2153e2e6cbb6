#pragma once
// Readers shared by the bitmap fonts of the game (CGfxFont) and of the UI library: the ".met" glyph
// rectangle lines, the ".spc" spacing value and the attribute helpers of the ".fnt" XML description.
//
// ".met": text lines ended by a carriage return (line feeds are ignored anywhere), each
// "%d %d %d %d %d #": character code, then x0, y0, x1, y1 of the glyph rectangle in texture pixels;
// a line with fewer than five numbers or a negative one is skipped, and a line that fills the line
// buffer is dropped and its rest read as a new line.
// ".spc": at most the first 260 bytes; the first line is skipped and the rest read as one fraction.
#include "genericlib/files/EnFile.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace FontFiles {

// Longest ".met" line and most bytes read of a ".spc" file.
inline constexpr int kLineSize = 260;

struct MetLine {
  int code, x0, y0, x1, y1;
};

// All five numbers present, none negative, and a code of 16 bits.
bool ParseMetLine(const char* line, MetLine& out);

// Calls take(line) for every valid line from where the file stands, until take answers false.
template <class Take>
void ForEachMetLine(CEnFile& file, Take take) {
  char line[kLineSize];
  int length = 0;
  for (int c = file.GetChar(); c != -1; c = file.GetChar()) {
    if (c == '\n') continue;
    if (c == '\r') {
      line[length] = '\0';
      length = 0;
      MetLine parsed;
      if (ParseMetLine(line, parsed) && !take(parsed)) return;
      continue;
    }
    line[length++] = static_cast<char>(c);
    if (length == kLineSize - 1) length = 0;
  }
}

// False when the file cannot be opened; else true with the value, 0 when none could be read.
bool ReadSpcValue(const char* path, float& value);

// ".fnt" elements by name, exactly or ignoring ASCII case.
bool IsNamed(CZL_XmlElement* element, const char* name, bool ignoreCase = false);
CZL_XmlElement* ChildNamed(CZL_XmlElement* parent, const char* name, bool ignoreCase = false);
// The attribute as Latin-1 text; false when the element has none of that name (or it is empty when
// nonEmpty is set).
bool Attribute(CZL_XmlElement* element, const char16_t* name, char* out, int size, bool nonEmpty = false);
// A whole decimal integer attribute.
bool IntAttribute(CZL_XmlElement* element, const char16_t* name, int* out);

// A "chars" child with all nine attributes, and a "kernings" child with all three.
struct FntChar {
  int id, x, y, width, height, xoffset, yoffset, xadvance, page;
};
bool ReadFntChar(CZL_XmlElement* element, FntChar& out);
struct FntKerning {
  int first, second, amount;
};
bool ReadFntKerning(CZL_XmlElement* element, FntKerning& out);

}  // namespace FontFiles
