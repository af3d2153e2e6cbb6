// The binary image of a document: the writer (from a parsed tree), the checks of the reader, and the
// elements answering from their records.
#include "xmllib/ZL_XmlBinary.h"

#include <libxml/tree.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "genericlib/PathHelpers.h"
#include "genericlib/files/EnFile.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/TString.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlLog.h"
#include "xmllib/ZL_XmlText.h"

// The readers hand out the UTF-16 strings of an image in place.
static_assert(std::endian::native == std::endian::little, "binary XML images are read in place as UTF-16LE");

namespace ZLXmlBinary {

// Writes one string block: a 32-bit byte count, then the characters, a terminator and padding.
// length counts UTF-16 units, not bytes. The whole block is checked against capacity first, so a
// result of -1 means that nothing was written.
int WriteStringBlock(KIV::uint8* out, int capacity, const char* utf8, int length, bool fourByteChars) {
  const int blockSize = StringBlockSize(length, fourByteChars);
  if (out == nullptr || capacity < blockSize) return -1;
  // The count covers everything after itself, padding included: a block of 12 bytes stores 8.
  // Readers reach whatever follows the block by adding 4 plus this count.
  Write32(out, static_cast<KIV::uint32>(blockSize - 4));
  KIV::uint8* p = out + 4;
  // Stores one unit low byte first. In four-byte mode each unit, a surrogate half too, takes a
  // cell of its own with two zero bytes on top.
  const auto put = [&p, fourByteChars](KIV::uint32 unit) {
    p[0] = static_cast<KIV::uint8>(unit);
    p[1] = static_cast<KIV::uint8>(unit >> 8);
    if (fourByteChars) {
      p[2] = 0;
      p[3] = 0;
      p += 4;
    } else {
      p += 2;
    }
  };
  int written = 0;
  if (utf8 != nullptr) {
    while (*utf8 != '\0' && written < length) {
      const KIV::uint32 cp = ZLXmlText::DecodeUtf8(utf8);
      // A code point above the 16-bit range becomes a surrogate pair. U+1F600 less 0x10000 is
      // 0xF600: its upper bits give 0xD83D and its low ten bits 0xDE00.
      if (cp >= 0x10000) {
        // With a single unit left the text ends here, because half a pair would not be valid
        // UTF-16.
        if (written + 2 > length) break;
        put(0xD800 + ((cp - 0x10000) >> 10));
        put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        written += 2;
      } else {
        put(cp);
        ++written;
      }
    }
  }
  // Terminator and padding.
  std::memset(p, 0, static_cast<size_t>(out + blockSize - p));
  return blockSize;
}

}  // namespace ZLXmlBinary

using ZLXmlBinary::Read32;
using ZLXmlBinary::Write32;

// --- record look-ups

const char16_t* CZL_XmlChunkHeader::GetName(const KIV::uint8* record) {
  // Offsets are counted from the start of the record, where its own fixed part lies, so 0 is free
  // to mean "no name". The caller then gets an empty string, never null.
  const KIV::uint32 offset = Field32(record, kNameOffset);
  return offset == 0 ? u"" : StringAt(record + offset);
}

// Copies the name out of the image. outSize is in bytes, not characters; room for less than one
// character leaves out untouched.
void CZL_XmlChunkHeader::GetTagName(const KIV::uint8* record, char16_t* out, int outSize) {
  if (out == nullptr || outSize < 2) return;
  const KIV::uint32 offset = Field32(record, kNameOffset);
  if (offset == 0) {
    out[0] = 0;
    return;
  }
  const KIV::uint8* block = record + offset;
  int bytes = static_cast<int>(Read32(block));
  // The block's count includes its padding, so the warning can appear although the characters
  // alone would fit. With outSize 16 and a block of 24 bytes, 16 bytes are copied and out[7] is
  // then overwritten with the terminator.
  if (bytes > outSize) {
    XmlLibLog().Warning("buffer di scrittura sottodimensionato!");
    bytes = outSize;
  }
  std::memcpy(out, block + 4, static_cast<size_t>(bytes));
  out[outSize / 2 - 1] = 0;
}

// Returns a pointer into the image, valid only as long as the image is. A record without text
// gives an empty string.
const char16_t* CZL_XmlChunkHeader::GetText(const KIV::uint8* record) {
  const KIV::uint32 offset = Field32(record, kTextOffset);
  return offset == 0 ? u"" : StringAt(record + offset);
}

// The stored count matters only when there is a first attribute. CheckImage skips the attributes
// of a record whose offset is 0, so a count found there has not been verified and must not be
// used.
int CZL_XmlChunkHeader::GetAttributeCount(const KIV::uint8* record) {
  return Field32(record, kFirstAttribute) == 0 ? 0 : static_cast<int>(Field32(record, kAttributeCount));
}

const char16_t* CZL_XmlChunkHeader::GetAttributeName(const KIV::uint8* record, int index) {
  const int count = GetAttributeCount(record);
  if (index < 0 || index >= count) return nullptr;
  const KIV::uint8* attribute = record + Field32(record, kFirstAttribute);
  // Attributes differ in size, so there is no direct indexing: index 2 is reached by adding the
  // sizes of attributes 0 and 1.
  for (int i = 0; i < index; ++i) attribute += Read32(attribute);
  return StringAt(attribute + ZLXmlBinary::kAttributeHeaderSize);
}

// Looks an attribute up by name and returns its value inside the image. latin1Name tells how name
// is read, as char or as char16_t, and must match what the caller passes. Null means no such
// attribute, while an empty value gives an empty string; of two attributes with the same name the
// first wins.
const char16_t* CZL_XmlChunkHeader::FindAttribute(const KIV::uint8* record, const void* name, bool latin1Name) {
  const int count = GetAttributeCount(record);
  const KIV::uint8* attribute = count > 0 ? record + Field32(record, kFirstAttribute) : nullptr;
  for (int i = 0; i < count; ++i, attribute += Read32(attribute)) {
    const KIV::uint8* nameBlock = attribute + ZLXmlBinary::kAttributeHeaderSize;
    const char16_t* attributeName = StringAt(nameBlock);
    const bool equal = latin1Name ? ZLXmlText::EqualsLatin1(attributeName, static_cast<const char*>(name))
                                  : KIV::StrCmp16(attributeName, static_cast<const char16_t*>(name)) == 0;
    // The value block follows the name block directly. If the name's count is 8, the value block
    // begins 12 bytes after the start of the name block.
    if (equal) return StringAt(nameBlock + 4 + Read32(nameBlock));
  }
  return nullptr;
}

// --- the reader's checks

namespace {

// Walks an image recursively from its root record and verifies each offset, size and terminator
// before it is followed. The look-ups of CZL_XmlChunkHeader do no range checks of their own and
// rely on this walk having succeeded.
struct ZLXmlImageChecker {
  const KIV::uint8* image;
  KIV::uint32 size;
  KIV::uint32 records = 0;
  const char* reason = nullptr;

  bool Fail(const char* why) {
    // The first reason is kept, so the message names the place where the check stopped.
    if (reason == nullptr) reason = why;
    return false;
  }

  // A string block at pos that must end by limit; its whole length goes to blockLength.
  bool String(KIV::uint32 pos, KIV::uint32 limit, KIV::uint32* blockLength) {
    if (pos % 4 != 0) return Fail("misaligned string block");
    // pos > limit is tested first because the values are unsigned: limit - pos would otherwise
    // wrap to a huge number and pass. The later range checks keep the same order.
    if (pos > limit || limit - pos < 4) return Fail("string block outside its record");
    const KIV::uint32 n = Read32(image + pos);
    // With 12 bytes left from pos, the count may be 4 or 8; 12 would run past the limit by the
    // size of the count itself.
    if (n < 4 || n % 4 != 0 || n > limit - pos - 4) return Fail("string block size out of range");
    const KIV::uint8* units = image + pos + 4;
    // Steps by whole 16-bit units. The bytes 61 00 00 01 hold two zeros side by side, but they
    // belong to different units and are no terminator.
    for (KIV::uint32 i = 0; i + 1 < n; i += 2) {
      if (units[i] == 0 && units[i + 1] == 0) {
        *blockLength = 4 + n;
        return true;
      }
    }
    return Fail("string without terminator");
  }

  // An offset of a record field: 0, or inside the record after its fixed part.
  bool Offset(KIV::uint32 offset, KIV::uint32 recordSize, const char* what) {
    // An offset below the header size would make the record's own fields pass for a string, an
    // attribute or a child.
    if (offset != 0 && (offset < static_cast<KIV::uint32>(ZLXmlBinary::kRecordHeaderSize) || offset >= recordSize)) {
      return Fail(what);
    }
    return true;
  }

  // Checks one record and everything below it. limit is the end of the parent, or of the image for
  // the root, so a child can never reach beyond the record that holds it.
  bool Record(KIV::uint32 pos, KIV::uint32 limit, int depth) {
    // The depth limit bounds this recursion, and with it that of AttachBinaryData, which descends
    // through the same records.
    if (depth > ZLXmlBinary::kMaxDepth) return Fail("records nested too deeply");
    if (pos % 4 != 0) return Fail("misaligned record");
    if (pos > limit || limit - pos < static_cast<KIV::uint32>(ZLXmlBinary::kRecordHeaderSize)) {
      return Fail("record outside its parent");
    }
    const KIV::uint8* record = image + pos;
    const KIV::uint32 recordSize = Read32(record + CZL_XmlChunkHeader::kSize);
    if (recordSize < static_cast<KIV::uint32>(ZLXmlBinary::kRecordHeaderSize) || recordSize % 4 != 0 ||
        recordSize > limit - pos) {
      return Fail("record size out of range");
    }
    // Cannot overflow: recordSize was just limited to what remains before limit.
    const KIV::uint32 end = pos + recordSize;
    KIV::uint32 length = 0;

    const KIV::uint32 nameOffset = Read32(record + CZL_XmlChunkHeader::kNameOffset);
    if (!Offset(nameOffset, recordSize, "name offset out of range")) return false;
    // The length is needed only for an attribute's name, where it locates the value; for names and
    // texts of records it is ignored.
    if (nameOffset != 0 && !String(pos + nameOffset, end, &length)) return false;
    const KIV::uint32 textOffset = Read32(record + CZL_XmlChunkHeader::kTextOffset);
    if (!Offset(textOffset, recordSize, "text offset out of range")) return false;
    if (textOffset != 0 && !String(pos + textOffset, end, &length)) return false;

    const KIV::uint32 firstAttribute = Read32(record + CZL_XmlChunkHeader::kFirstAttribute);
    if (!Offset(firstAttribute, recordSize, "attribute offset out of range")) return false;
    if (firstAttribute != 0) {
      const KIV::uint32 count = Read32(record + CZL_XmlChunkHeader::kAttributeCount);
      KIV::uint32 at = pos + firstAttribute;
      // A wildly large count does no harm to the loop: each attribute uses up at least kSmallest
      // bytes, so it fails at the record's end long before the count is reached.
      for (KIV::uint32 i = 0; i < count; ++i) {
        // Two string blocks take at least 16 bytes, since each has 4 bytes of count and at least 4
        // of content.
        constexpr KIV::uint32 kSmallest = ZLXmlBinary::kAttributeHeaderSize + 16;
        if (at % 4 != 0 || at > end || end - at < kSmallest) return Fail("attribute outside its record");
        const KIV::uint32 attributeSize = Read32(image + at);
        if (attributeSize < kSmallest || attributeSize % 4 != 0 || attributeSize > end - at) {
          return Fail("attribute size out of range");
        }
        const KIV::uint32 attributeEnd = at + attributeSize;
        KIV::uint32 nameLength = 0;
        if (!String(at + ZLXmlBinary::kAttributeHeaderSize, attributeEnd, &nameLength)) return false;
        if (!String(at + ZLXmlBinary::kAttributeHeaderSize + nameLength, attributeEnd, &length)) return false;
        // Continues from the attribute's own size, not from the end of its value, which is also
        // how the look-ups step.
        at = attributeEnd;
      }
    }

    const KIV::uint32 childCount = Read32(record + CZL_XmlChunkHeader::kChildCount);
    const KIV::uint32 firstChild = Read32(record + CZL_XmlChunkHeader::kFirstChild);
    if (!Offset(firstChild, recordSize, "child offset out of range")) return false;
    // The reverse is accepted: an offset with a count of 0 is simply not followed.
    if (childCount != 0 && firstChild == 0) return Fail("children without a first child");
    if (firstChild != 0) {
      KIV::uint32 at = pos + firstChild;
      for (KIV::uint32 i = 0; i < childCount; ++i) {
        if (!Record(at, end, depth + 1)) return false;
        // The child's size may be added without another check, since Record has just confirmed
        // that it ends within this record.
        at += Read32(image + at + CZL_XmlChunkHeader::kSize);
      }
    }
    // Counts the record after its children, so a finished walk holds the total of the whole tree,
    // root included.
    ++records;
    return true;
  }
};

}  // namespace

// Runs the checker from the root record, which starts right after the image header. recordCount is
// written only on success, and reason may be null.
bool CZL_XmlChunkHeader::CheckImage(const KIV::uint8* image, int size, int* recordCount, const char** reason) {
  const char* dummy = nullptr;
  if (reason == nullptr) reason = &dummy;
  *reason = nullptr;
  if (image == nullptr || size < ZLXmlBinary::kHeaderSize + ZLXmlBinary::kRecordHeaderSize) {
    *reason = "image too small for a root record";
    return false;
  }
  ZLXmlImageChecker checker{image, static_cast<KIV::uint32>(size)};
  if (!checker.Record(ZLXmlBinary::kHeaderSize, checker.size, 0)) {
    *reason = checker.reason;
    return false;
  }
  // The writer fills in this count last, over an initial 0. A good tree has at least one record,
  // so an image whose writing stopped halfway does not pass.
  if (Read32(image + 8) != checker.records) {
    *reason = "record count of the header does not match the records";
    return false;
  }
  if (recordCount != nullptr) *recordCount = static_cast<int>(checker.records);
  return true;
}

// --- elements

int CZL_XmlElement::PrecomputeBinaryData(KIV::uint8* destination, int capacityLeft, int* written, bool fourByteChars) {
  // Writes this element and its subtree at destination and returns the number of records, or -1.
  // written receives the bytes used and stays 0 on failure.
  if (written != nullptr) *written = 0;
  if (m_pNode == nullptr) {
    XmlLibLog().Error("m_poWrElement nullo!");
    return -1;
  }
  const char* file = m_pDocument != nullptr ? m_pDocument->GetFileName() : "";
  const auto full = [file]() {
    XmlLibLog().Error("binary image of %s: out of room", file);
    return -1;
  };
  // Room for the whole fixed part is secured here, which lets the field writes below go without
  // checks of their own.
  if (destination == nullptr || capacityLeft < ZLXmlBinary::kRecordHeaderSize) return full();
  Write32(destination + CZL_XmlChunkHeader::kReserved, 0);
  // The name block always comes first after the fixed part, and is written even when the name is
  // empty.
  Write32(destination + CZL_XmlChunkHeader::kNameOffset, ZLXmlBinary::kRecordHeaderSize);
  int pos = ZLXmlBinary::kRecordHeaderSize;

  const char* name = m_pNode->name != nullptr ? reinterpret_cast<const char*>(m_pNode->name) : "";
  int n = ZLXmlBinary::WriteStringBlock(destination + pos, capacityLeft - pos, name,
                                        ZLXmlText::Utf16LengthOfUtf8(name), fourByteChars);
  if (n < 0) return full();
  pos += n;

  // 1. Attributes, in document order.
  int attributeCount = 0;
  int firstAttribute = 0;
  // Only an element node carries an attribute list in libxml2.
  if (m_pNode->type == XML_ELEMENT_NODE) {
    for (xmlAttrPtr attribute = m_pNode->properties; attribute != nullptr; attribute = attribute->next) {
      const char* attributeName = attribute->name != nullptr ? reinterpret_cast<const char*>(attribute->name) : "";
      // libxml2 returns an allocated copy with entities resolved, which is why every way out of
      // this loop frees it.
      xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
      const char* valueText = value != nullptr ? reinterpret_cast<const char*>(value) : "";
      const int nameLength = ZLXmlText::Utf16LengthOfUtf8(attributeName);
      const int valueLength = ZLXmlText::Utf16LengthOfUtf8(valueText);
      if (nameLength > ZLXmlBinary::kMaxAttributeName || valueLength > ZLXmlBinary::kMaxTextLength) {
        XmlLibLog().Error("binary image of %s: attribute %s is too long", file, attributeName);
        xmlFree(value);
        return -1;
      }
      const int start = pos;
      if (capacityLeft - pos < ZLXmlBinary::kAttributeHeaderSize) {
        xmlFree(value);
        return full();
      }
      pos += ZLXmlBinary::kAttributeHeaderSize;
      n = ZLXmlBinary::WriteStringBlock(destination + pos, capacityLeft - pos, attributeName, nameLength, fourByteChars);
      if (n >= 0) {
        pos += n;
        n = ZLXmlBinary::WriteStringBlock(destination + pos, capacityLeft - pos, valueText, valueLength, fourByteChars);
      }
      xmlFree(value);
      if (n < 0) return full();
      pos += n;
      // The size is known only once both strings are written, so it goes back into the space
      // reserved at start.
      Write32(destination + start, static_cast<KIV::uint32>(pos - start));
      Write32(destination + start + 4, 0);
      if (attributeCount == 0) firstAttribute = start;
      ++attributeCount;
    }
  }
  // Without attributes both fields are 0, which GetAttributeCount and the checker read as "none".
  Write32(destination + CZL_XmlChunkHeader::kAttributeCount, static_cast<KIV::uint32>(attributeCount));
  Write32(destination + CZL_XmlChunkHeader::kFirstAttribute, static_cast<KIV::uint32>(firstAttribute));

  // 2. Node type and text.
  const int type = static_cast<int>(m_pNode->type);
  Write32(destination + CZL_XmlChunkHeader::kNodeType, static_cast<KIV::uint32>(type >= 1 && type <= 20 ? type : 0));
  if (m_pNode->content != nullptr) {
    const char* content = reinterpret_cast<const char*>(m_pNode->content);
    const int length = ZLXmlText::Utf16LengthOfUtf8(content);
    if (length > ZLXmlBinary::kMaxTextLength) {
      XmlLibLog().Error("binary image of %s: a text of %d characters is longer than %d", file, length,
                        ZLXmlBinary::kMaxTextLength);
      return -1;
    }
    n = ZLXmlBinary::WriteStringBlock(destination + pos, capacityLeft - pos, content, length, fourByteChars);
    if (n < 0) return full();
    Write32(destination + CZL_XmlChunkHeader::kTextOffset, static_cast<KIV::uint32>(pos));
    pos += n;
  } else {
    Write32(destination + CZL_XmlChunkHeader::kTextOffset, 0);
  }

  // 3. Children, each with everything below it.
  Write32(destination + CZL_XmlChunkHeader::kChildCount, static_cast<KIV::uint32>(m_childCount));
  // The children start right behind the text, at the current position. The loop below must write
  // exactly m_childCount records, since readers step through that many.
  Write32(destination + CZL_XmlChunkHeader::kFirstChild, static_cast<KIV::uint32>(m_childCount > 0 ? pos : 0));
  int records = 1;
  for (CZL_XmlElement* child = m_children.GetFirst(); child != nullptr; child = child->m_pNext) {
    int childWritten = 0;
    const int childRecords = child->PrecomputeBinaryData(destination + pos, capacityLeft - pos, &childWritten, fourByteChars);
    if (childRecords < 0) return -1;
    // Each child is placed directly after the one before it, so siblings need no offsets: a
    // child's size leads to the next.
    pos += childWritten;
    records += childRecords;
  }

  // Written last because the size takes in all the children.
  Write32(destination + CZL_XmlChunkHeader::kSize, static_cast<KIV::uint32>(pos));
  if (written != nullptr) *written = pos;
  // The readers only read two-byte characters: a four-byte image is for other readers.
  if (!fourByteChars) m_pBinRecord = destination;
  return records;
}

// Builds the element tree over an image: each element keeps a pointer to its record and copies no
// text. The records must have passed CheckImage, since the counts and offsets are used unchecked.
// False means that an element could not be made or added; the tree is then incomplete.
bool CZL_XmlElement::AttachBinaryData(const KIV::uint8* record, CZL_XmlDoc* document) {
  m_pBinRecord = record;
  m_pDocument = document;
  const int count = CZL_XmlChunkHeader::GetChildCount(record);
  const KIV::uint8* childRecord = CZL_XmlChunkHeader::GetFirstChild(record);
  for (int i = 0; i < count; ++i) {
    CZL_XmlElement* child = document->NewElement(nullptr, false);
    if (child == nullptr || !AddChild(child) || !child->AttachBinaryData(childRecord, document)) return false;
    childRecord = CZL_XmlChunkHeader::GetNextSibling(childRecord);
  }
  return true;
}

// Drops the record pointers of the whole subtree. When writing fails, children that were already
// finished point into the image although their parent does not, so the root alone is not enough.
void CZL_XmlElement::ClearBinaryData() {
  m_pBinRecord = nullptr;
  for (CZL_XmlElement* child = m_children.GetFirst(); child != nullptr; child = child->m_pNext) child->ClearBinaryData();
}

// --- documents

void CZL_XmlDoc::FreeImage() {
  // A buffer supplied by the caller is only forgotten, never freed; m_ownsImage tells the two
  // apart.
  if (m_pDataBuff != nullptr && m_ownsImage) {
    KIV::IAllocator::Instance()->FreeAligned(m_pDataBuff, "", 0, "", KIV::kAllocAligned);
  }
  m_pDataBuff = nullptr;
  m_dataSize = 0;
  m_dataCapacity = 0;
  m_ownsImage = false;
}

// Provides room for size bytes and leaves m_dataSize at 0 on success; the caller sets it once the
// content is there. With kOptionCallerImage nothing is allocated.
bool CZL_XmlDoc::PrepareImage(int size, const char* what) {
  const CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  const bool callerImage = manager != nullptr && (manager->GetOptions() & CZL_AbsXmlMng::kOptionCallerImage) != 0;
  if (callerImage) {
    // The caller's buffer is used as it is, and only when it is big enough.
    if (m_pDataBuff == nullptr || m_dataCapacity < size) {
      XmlLibLog().Error("%s (%s: %d bytes needed)", what, m_fileName, size);
      return false;
    }
    m_dataSize = 0;
    return true;
  }
  // The old image goes first, so a failed allocation leaves the document with no image at all.
  FreeImage();
  m_pDataBuff = static_cast<KIV::uint8*>(
      KIV::IAllocator::Instance()->AllocateAligned(static_cast<size_t>(size), 32, "", 0, "", KIV::kAllocAligned));
  if (m_pDataBuff == nullptr) {
    XmlLibLog().Error("%s", what);
    return false;
  }
  m_dataCapacity = size;
  m_ownsImage = true;
  return true;
}

bool CZL_XmlDoc::PrecomputeBinaryData(bool fourByteChars, void* buffer, int capacity) {
  // A null buffer or a capacity that is not positive selects the default size.
  const int size = buffer != nullptr && capacity > 0 ? capacity : kDefaultImageCapacity;
  const CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager != nullptr && (manager->GetOptions() & CZL_AbsXmlMng::kOptionCallerImage) != 0) {
    if (buffer == nullptr) {
      XmlLibLog().Error("m_pDataBuff non allocato?!");
      return false;
    }
    // Releases an image the document owns and clears m_ownsImage, so the caller's buffer attached
    // next is not freed by FreeImage later.
    FreeImage();
    m_pDataBuff = static_cast<KIV::uint8*>(buffer);
    m_dataCapacity = size;
  } else if (!PrepareImage(size, "m_pDataBuff non allocato?!")) {
    return false;
  }
  if (m_dataCapacity < ZLXmlBinary::kHeaderSize) return false;
  Write32(m_pDataBuff, 0);
  Write32(m_pDataBuff + 4, ZLXmlBinary::kHeaderSize);
  Write32(m_pDataBuff + 8, 0);
  int records = 0;
  int written = 0;
  if (m_pRoot != nullptr) {
    records = m_pRoot->PrecomputeBinaryData(m_pDataBuff + ZLXmlBinary::kHeaderSize,
                                            m_dataCapacity - ZLXmlBinary::kHeaderSize, &written, fourByteChars);
    // The failed element has already logged the cause, so nothing is added to the log here.
    if (records < 0) {
      // No element may keep a record of the unfinished image.
      DetachBinaryData();
      m_dataSize = 0;
      return false;
    }
  }
  // A document without a root yields a bare header, which SaveBinaryData refuses to write.
  m_dataSize = written + ZLXmlBinary::kHeaderSize;
  Write32(m_pDataBuff + 8, static_cast<KIV::uint32>(records));
  return true;
}

// Uses path when one is given, otherwise the document's file name with the extension changed to
// bml. A path of outSize - 1 characters still fits with its terminator; a longer one is refused,
// not cut.
bool CZL_XmlDoc::BinaryFileName(const char* path, char* out, int outSize) const {
  if (path != nullptr && path[0] != '\0') {
    if (static_cast<int>(std::strlen(path)) >= outSize) return false;
    std::memcpy(out, path, std::strlen(path) + 1);
    return true;
  }
  return ChangeExtension(out, outSize, m_fileName, "bml");
}

bool CZL_XmlDoc::SaveBinaryData(const char* path) {
  if (m_pDataBuff == nullptr || m_dataSize <= ZLXmlBinary::kHeaderSize) return false;
  char name[kFileNameSize];
  if (!BinaryFileName(path, name, sizeof name)) {
    XmlLibLog().Error("binary file name of %s too long", m_fileName);
    return false;
  }
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  bool saved = false;
  if (file->Open(name, "wb", 0, false)) {
    saved = file->Write(m_pDataBuff, m_dataSize, 1) == 1;
    // A file written over a longer one must not keep the old tail.
    if (saved) saved = file->Truncate();
    if (saved) XmlLibLog().Info("XML-BIN: generated %s", name);
  }
  file->Release();
  return saved;
}

namespace {

// An image that is there but does not read back leaves its reader to a fallback (defaults, an empty
// list) or a failure of its own: either way a broken file, said once a run on standard error.
std::mutex g_damagedLock;
// One entry per damaged image, in order of discovery and guarded by g_damagedLock. Entries are
// never removed, so an index below a count obtained earlier stays valid.
std::vector<std::string> g_damagedDocuments;

void SayDamagedImage(const char* image, const char* document) {
  static std::set<std::string> said;
  const std::lock_guard<std::mutex> guard(g_damagedLock);
  // Repeats are recognised by the image name: a second load of the same image neither prints nor
  // adds an entry, even for another document.
  if (!said.insert(image).second) return;
  g_damagedDocuments.push_back(document);
  std::fprintf(stderr, "zeph: \"%s\" is damaged: its image \"%s\" is there but does not read back as a document\n",
               document, image);
}

}  // namespace

unsigned DamagedXmlImageCount() {
  const std::lock_guard<std::mutex> guard(g_damagedLock);
  return static_cast<unsigned>(g_damagedDocuments.size());
}

// Returns a copy because a reference could dangle as soon as the lock is released and another
// thread adds to the vector. An index past the end gives an empty string.
std::string DamagedXmlImageDocument(unsigned index) {
  const std::lock_guard<std::mutex> guard(g_damagedLock);
  return index < g_damagedDocuments.size() ? g_damagedDocuments[index] : std::string();
}

// A file that cannot be opened counts as absent and fails silently. Once it is open, any failure
// is reported through SayDamagedImage.
bool CZL_XmlDoc::LoadBinaryData(const char* path) {
  char name[kFileNameSize];
  if (!BinaryFileName(path, name, sizeof name)) return false;
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  if (!file->Open(name, "rb", 0, false)) {
    file->Release();
    return false;
  }
  const int size = file->GetSize();
  bool loaded = size > 0 && PrepareImage(size, "m_pDataBuff non allocato?");
  if (loaded) loaded = file->Read(m_pDataBuff, size, 1) != 0;
  file->Release();
  if (!loaded) {
    // A caller's buffer stays attached with its capacity, so it can serve for another load; only
    // its content is declared void.
    if (m_ownsImage) FreeImage();
    m_dataSize = 0;
    SayDamagedImage(name, m_fileName);
    return false;
  }
  // Must be set before BuildFromImage, which checks the image against this size.
  m_dataSize = size;
  if (BuildFromImage()) return true;
  SayDamagedImage(name, m_fileName);
  return false;
}

// Loads from memory by copying, so the document does not depend on data afterwards. A failed check
// is logged but does not enter the list of damaged documents.
bool CZL_XmlDoc::LoadBinaryImage(const void* data, int size) {
  if (data == nullptr || size <= 0 || !PrepareImage(size, "m_pDataBuff non allocato?")) return false;
  std::memcpy(m_pDataBuff, data, static_cast<size_t>(size));
  m_dataSize = size;
  return BuildFromImage();
}

// Turns the image in m_pDataBuff into elements. The check comes before any element is made,
// because from then on offsets are followed without tests.
bool CZL_XmlDoc::BuildFromImage() {
  int records = 0;
  const char* reason = nullptr;
  if (!CZL_XmlChunkHeader::CheckImage(m_pDataBuff, m_dataSize, &records, &reason)) {
    XmlLibLog().Error("damaged binary image %s: %s", m_fileName, reason != nullptr ? reason : "");
    if (m_ownsImage) FreeImage();
    m_dataSize = 0;
    return false;
  }
  // The verified count includes the root, so the pool is asked for exactly one element per record.
  m_pool.PreallocXmlElement(records);
  m_pRoot = NewElement(nullptr, false);
  if (m_pRoot == nullptr || !m_pRoot->AttachBinaryData(m_pDataBuff + ZLXmlBinary::kHeaderSize, this)) {
    XmlLibLog().Error("no room for the elements of %s", m_fileName);
    // The partly built tree is detached from the document, so nobody can take it for a complete
    // one.
    m_pRoot = nullptr;
    return false;
  }
  return true;
}

void CZL_XmlDoc::DetachBinaryData() {
  if (m_pRoot != nullptr) m_pRoot->ClearBinaryData();
}
