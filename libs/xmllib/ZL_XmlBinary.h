#pragma once
// The precomputed binary image of an XML document (".bml").
//
// The whole node tree in one block of 32-bit little-endian fields and UTF-16 strings, with offsets
// counted from the start of the structure they stand in, so that loading is one read and building the
// elements needs no parsing. There is no magic number and no version field.
//
//   image header (12 bytes): 0 | 12 (header size; the root record follows at 12) | node record count
//   node record:  0 | name offset (36, 0 = no name) | size of the record with everything up to the next
//                 sibling | node type (libxml2's number when 1..20, else 0) | text offset (0 = none) |
//                 attribute count | first attribute offset (0 = none) | child count | first child
//                 offset (0 = none) | name string block | attribute records | text block | child records
//   attribute:    record size | 0 | name string block | value string block
//   string block: byte count N | N bytes: UTF-16LE units, a zero unit, and one more zero unit when
//                 needed to make N a multiple of 4 (the empty string is a block of 8 bytes)
// An element's text is a child record of type 3 named "text", as in the parsed tree. The writer can
// also make four-byte characters (N = 4 x length + 4); the readers read only the two-byte form.
//
// The reader checks every count, size and offset of an image against the image before it builds
// anything (CZL_XmlChunkHeader::CheckImage); after that the accessors below trust the records.
#include "kiv/core/Types.h"

namespace ZLXmlBinary {

inline constexpr int kHeaderSize = 12;
inline constexpr int kRecordHeaderSize = 36;
inline constexpr int kAttributeHeaderSize = 8;
// Deepest nesting an image may have (libxml2 itself refuses documents nested deeper than 256).
inline constexpr int kMaxDepth = 1024;
// Limits of the writer, in UTF-16 units: longer attribute names, attribute values and texts are
// refused.
inline constexpr int kMaxAttributeName = 1023;
inline constexpr int kMaxTextLength = 15359;

inline KIV::uint32 Read32(const KIV::uint8* p) {
  return static_cast<KIV::uint32>(p[0]) | (static_cast<KIV::uint32>(p[1]) << 8) |
         (static_cast<KIV::uint32>(p[2]) << 16) | (static_cast<KIV::uint32>(p[3]) << 24);
}
inline void Write32(KIV::uint8* p, KIV::uint32 value) {
  p[0] = static_cast<KIV::uint8>(value);
  p[1] = static_cast<KIV::uint8>(value >> 8);
  p[2] = static_cast<KIV::uint8>(value >> 16);
  p[3] = static_cast<KIV::uint8>(value >> 24);
}

// Bytes of a string block of length UTF-16 units.
inline int StringBlockSize(int length, bool fourByteChars) {
  const int n = fourByteChars ? 4 * length + 4 : ((2 * length + 2 + 3) & ~3);
  return 4 + n;
}

// Writes the string block of a UTF-8 text (length: its UTF-16 units) at out, which has room for
// capacity bytes. The bytes written, or -1 when the block does not fit.
int WriteStringBlock(KIV::uint8* out, int capacity, const char* utf8, int length, bool fourByteChars);

}  // namespace ZLXmlBinary

// Read access to the node records of a checked image.
class CZL_XmlChunkHeader {
 public:
  enum Field : int {
    kReserved = 0,
    kNameOffset = 4,
    kSize = 8,
    kNodeType = 12,
    kTextOffset = 16,
    kAttributeCount = 20,
    kFirstAttribute = 24,
    kChildCount = 28,
    kFirstChild = 32,
  };

  static KIV::uint32 Field32(const KIV::uint8* record, Field field) { return ZLXmlBinary::Read32(record + field); }
  static int GetSize(const KIV::uint8* record) { return static_cast<int>(Field32(record, kSize)); }
  static int GetNodeType(const KIV::uint8* record) { return static_cast<int>(Field32(record, kNodeType)); }
  static int GetChildCount(const KIV::uint8* record) {
    return Field32(record, kFirstChild) == 0 ? 0 : static_cast<int>(Field32(record, kChildCount));
  }
  static const KIV::uint8* GetFirstChild(const KIV::uint8* record) {
    const KIV::uint32 offset = Field32(record, kFirstChild);
    return offset == 0 ? nullptr : record + offset;
  }
  static const KIV::uint8* GetNextSibling(const KIV::uint8* record) { return record + GetSize(record); }

  // The characters of the name block; the empty text without a name.
  static const char16_t* GetName(const KIV::uint8* record);
  // Copies the name block (at most outSize bytes, always terminated); a short buffer is logged.
  static void GetTagName(const KIV::uint8* record, char16_t* out, int outSize);
  // The characters of the text block; the empty text without one.
  static const char16_t* GetText(const KIV::uint8* record);
  static bool HasText(const KIV::uint8* record) { return Field32(record, kTextOffset) != 0; }
  static int GetAttributeCount(const KIV::uint8* record);
  // Null when there are no attributes or index is out of range.
  static const char16_t* GetAttributeName(const KIV::uint8* record, int index);
  // The value of the first attribute whose name equals name exactly (wide, or Latin-1 when
  // latin1Name), or null when there is none.
  static const char16_t* FindAttribute(const KIV::uint8* record, const void* name, bool latin1Name);

  // Checks a whole image: header, every record, attribute and string block inside the image and inside
  // its parent, offsets aligned, strings terminated, nesting bounded, and the header's record count
  // equal to the records found. On failure reason describes the first fault.
  static bool CheckImage(const KIV::uint8* image, int size, int* recordCount, const char** reason);

 private:
  static const char16_t* StringAt(const KIV::uint8* block) { return reinterpret_cast<const char16_t*>(block + 4); }
};
