// The elements of a document: typed access to names, attributes and texts, answered from the binary
// record when the element has one, else from the wrapped libxml2 node.
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlBinary.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlLog.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// The empty text of both kinds (one zero unit reads as "" narrow and wide).
alignas(4) const char16_t kZLXmlEmpty[2] = {0, 0};

// Conversion buffer sizes of the arguments.
constexpr int kZLXmlHasAttributeName = 255;
// A value whose UTF-8 form does not fit here makes SetAttribute return false instead of storing a
// shortened value.
constexpr int kZLXmlValueBuffer = 4096;
// Narrow results of binary records are cut at 254 characters.
constexpr int kZLXmlNarrowResult = 255;
// Numbers are read from at most this many characters of the text.
constexpr int kZLXmlNumberText = 128;

// Folds ASCII letters alone, so the result does not depend on the locale. The terminators are
// compared like other characters: "TRUE" matches "true", while "true " fails where the space meets
// the '\0'.
bool ZLXmlEqualsNoCase(const char* a, const char* b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (;; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
    if (*a == '\0') return true;
  }
}

// Spelled out rather than calling isspace, which depends on the locale and is undefined for
// negative char values such as Latin-1 letters where char is signed.
bool ZLXmlIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The argument (UTF-16 or Latin-1) as UTF-8; false when it had to be cut.
bool ZLXmlArgToUtf8(const void* arg, bool wide, char* out, int outSize) {
  // Set before the call so that the flag has a value even if the converter writes it just when it
  // cuts.
  bool complete = true;
  if (wide) {
    ZLXmlText::Utf16ToUtf8(static_cast<const char16_t*>(arg), out, outSize, &complete);
  } else {
    ZLXmlText::Latin1ToUtf8(static_cast<const char*>(arg), out, outSize, &complete);
  }
  return complete;
}

// Gives the getters a non-null result when there is nothing to return. outSize is in bytes, so a
// wide terminator needs 2; a buffer too small for one is left untouched and the shared constant is
// returned. Callers must therefore use the returned pointer, not assume it equals out.
const void* ZLXmlEmptyResult(void* out, int outSize, bool wide) {
  if (out == nullptr) return kZLXmlEmpty;
  if (wide && outSize >= 2) {
    static_cast<char16_t*>(out)[0] = 0;
    return out;
  }
  if (!wide && outSize >= 1) {
    static_cast<char*>(out)[0] = '\0';
    return out;
  }
  return kZLXmlEmpty;
}

}  // namespace

// --- list

CZL_AbsXmlList::~CZL_AbsXmlList() = default;

// The list is intrusive: it links elements through their own m_pNext, so an element can be in one
// list at a time. m_pNext of the new element is not cleared here; it must already be null, as Init
// leaves it, or walks would run past m_last.
void CZL_XmlList::Append(CZL_XmlElement* element) {
  if (element == nullptr) return;
  ++m_count;
  if (m_last == nullptr) {
    m_first = element;
  } else {
    m_last->m_pNext = element;
  }
  m_last = element;
}

// Forgets the elements without destroying them or clearing their m_pNext links.
void CZL_XmlList::Reset() {
  m_count = 0;
  m_first = nullptr;
  m_last = nullptr;
}

// --- abstract element

CZL_AbsXmlElement::~CZL_AbsXmlElement() = default;

void CZL_AbsXmlElement::Init(_xmlNode*, CZL_XmlDoc*, bool) {}

// Defined by exclusion, so it is also true for CDATA nodes, entity references and an element with
// neither node nor record. Code that needs a real element node has to test the libxml2 type as
// well.
bool CZL_AbsXmlElement::IsElement() { return !IsText() && !IsComment(); }

// --- element

CZL_XmlElement::~CZL_XmlElement() = default;

// Puts the element back to an unlinked state: no parent, no children, no next sibling. The output
// area is borrowed from the document, so an element without a document has none, and getters
// called without a buffer then fall back to the empty text.
void CZL_XmlElement::Init(_xmlNode* node, CZL_XmlDoc* document, bool wrapsNode) {
  CZL_AbsXmlElement::Init(node, document, wrapsNode);
  m_childCount = 0;
  m_pNode = node;
  m_pParent = nullptr;
  m_children.Reset();
  m_pDocument = document;
  m_pNext = nullptr;
  m_pOutput = document != nullptr ? document->GetOutputArea() : nullptr;
  m_outputCapacity = kOutputCapacity;
  // With no record the getters answer from m_pNode; once one is set, it takes precedence over the
  // node.
  m_pBinRecord = nullptr;
}

// Decides whether arguments and results are char16_t or char. Without a document the answer is
// wide.
bool CZL_XmlElement::IsWide() const { return m_pDocument == nullptr || m_pDocument->IsWide(); }

// Picks the caller's buffer or, when out is null, the element's own area. The capacity is in bytes
// for both widths and is 0 when there is no area, so callers have to check it before writing.
void* CZL_XmlElement::OutputArea(void* out, int outSize, int* capacity) const {
  if (out != nullptr) {
    *capacity = outSize;
    return out;
  }
  *capacity = m_pOutput != nullptr ? m_outputCapacity : 0;
  return m_pOutput;
}

// Always converts into a buffer. Without a caller's buffer the result lies in the element's output
// area and lasts until the next call that writes there; a caller that needs two results at once
// must pass its own buffers.
const void* CZL_XmlElement::ResultFromUtf8(const char* utf8, void* out, int outSize) const {
  int capacity = 0;
  void* area = OutputArea(out, outSize, &capacity);
  const bool wide = IsWide();
  // There must be room for at least a terminator, which takes two bytes when wide.
  if (area == nullptr || capacity < (wide ? 2 : 1)) return kZLXmlEmpty;
  if (wide) {
    ZLXmlText::Utf8ToUtf16(utf8, static_cast<char16_t*>(area), capacity / 2);
  } else {
    ZLXmlText::Utf8ToLatin1(utf8, static_cast<char*>(area), capacity);
  }
  return area;
}

// For a wide document without a buffer this hands out the pointer into the record itself, with no
// copy, so the result lives as long as the record and must not be written to. A narrow document
// needs a conversion in either case.
const void* CZL_XmlElement::ResultFromImage(const char16_t* text, void* out, int outSize, bool logShortBuffer) const {
  if (IsWide()) {
    if (out == nullptr) return text;
    const int units = outSize / 2;
    if (units <= 0) return kZLXmlEmpty;
    char16_t* dest = static_cast<char16_t*>(out);
    int length = ZLXmlText::Utf16Length(text);
    // With outSize 10 there are 5 units: a text of 8 is cut to 4 plus the terminator, or to 3 if
    // the fourth unit is the first half of a surrogate pair.
    if (length + 1 > units) {
      if (logShortBuffer) XmlLibLog().Warning("buffer di scrittura sottodimensionato!");
      length = units - 1;
      // A cut never leaves half of a surrogate pair.
      if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    }
    std::memcpy(dest, text, sizeof(char16_t) * static_cast<size_t>(length));
    dest[length] = 0;
    return out;
  }
  int capacity = 0;
  void* area = OutputArea(out, outSize, &capacity);
  if (area == nullptr || capacity < 1) return kZLXmlEmpty;
  // The cap applies to larger caller's buffers too, so a long narrow text can come back shorter
  // from a record than from a node, where ResultFromUtf8 uses the full capacity.
  if (capacity > kZLXmlNarrowResult) capacity = kZLXmlNarrowResult;
  ZLXmlText::Utf16ToLatin1(text, static_cast<char*>(area), capacity);
  return area;
}

// Record types are compared with libxml2's constants, so both sources must use the same numbering.
// 0 is no libxml2 type and means that there is neither record nor node.
int CZL_XmlElement::NodeType() const {
  if (m_pBinRecord != nullptr) return CZL_XmlChunkHeader::GetNodeType(m_pBinRecord);
  if (m_pNode != nullptr) return static_cast<int>(m_pNode->type);
  return 0;
}

bool CZL_XmlElement::IsText() { return NodeType() == XML_TEXT_NODE; }

bool CZL_XmlElement::IsComment() { return NodeType() == XML_COMMENT_NODE; }

// Works on the libxml2 node, so an element without one returns false. A null value stores an empty
// attribute; it does not remove an existing one.
bool CZL_XmlElement::SetAttribute(const void* name, const void* value) {
  if (m_pNode == nullptr || m_pDocument == nullptr || name == nullptr) return false;
  const bool wide = IsWide();
  // Name and value must both be alive for xmlSetProp, so they need separate buffers: the
  // document's conversion area and the stack.
  char* nameUtf8 = m_pDocument->GetConversionArea();
  char valueUtf8[kZLXmlValueBuffer];
  // A cut name would address a different attribute, so the call is refused before the node is
  // touched.
  if (!ZLXmlArgToUtf8(name, wide, nameUtf8, kOutputCapacity) ||
      !ZLXmlArgToUtf8(value != nullptr ? value : kZLXmlEmpty, wide, valueUtf8, sizeof valueUtf8)) {
    XmlLibLog().Error("attribute too long for %s: not set", m_pDocument->GetFileName());
    return false;
  }
  // xmlSetProp replaces an attribute of the same name or adds a new one, and copies the value, so
  // the buffers can be reused afterwards.
  return xmlSetProp(m_pNode, reinterpret_cast<const xmlChar*>(nameUtf8), reinterpret_cast<const xmlChar*>(valueUtf8)) !=
         nullptr;
}

const void* CZL_XmlElement::GetName(void* out, int outSize) {
  if (m_pBinRecord != nullptr) {
    const char16_t* name = CZL_XmlChunkHeader::GetName(m_pBinRecord);
    if (IsWide() && out != nullptr) {
      if (outSize < 2) return kZLXmlEmpty;
      CZL_XmlChunkHeader::GetTagName(m_pBinRecord, static_cast<char16_t*>(out), outSize);
      return out;
    }
    return ResultFromImage(name, out, outSize, true);
  }
  if (m_pNode != nullptr) {
    return ResultFromUtf8(m_pNode->name != nullptr ? reinterpret_cast<const char*>(m_pNode->name) : "", out, outSize);
  }
  return ZLXmlEmptyResult(out, outSize, IsWide());
}

// The caller must have checked that there is a record. The last argument tells the lookup whether
// the name is narrow.
const char16_t* CZL_XmlElement::FindImageAttribute(const void* name) const {
  return CZL_XmlChunkHeader::FindAttribute(m_pBinRecord, name, !IsWide());
}

// The return value says whether the question could be answered from a record, not whether the
// attribute exists: a missing attribute gives true with a null *text. On false *text is left
// unset, and the caller has to take the GetAttribute route.
bool CZL_XmlElement::FindAttributeW(const char16_t* name, const char16_t** text) {
  if (m_pBinRecord == nullptr || !IsWide()) return false;
  *text = name != nullptr && IsElement() ? FindImageAttribute(name) : nullptr;
  return true;
}

bool CZL_XmlElement::HasAttribute(const void* name) {
  if (name == nullptr || !IsElement()) return false;
  if (m_pBinRecord != nullptr) return FindImageAttribute(name) != nullptr;
  if (m_pNode == nullptr) return false;
  char nameUtf8[kZLXmlHasAttributeName];
  ZLXmlArgToUtf8(name, IsWide(), nameUtf8, sizeof nameUtf8);
  return xmlHasProp(m_pNode, reinterpret_cast<const xmlChar*>(nameUtf8)) != nullptr;
}

// A missing attribute and an empty one both give the empty text; HasAttribute tells them apart.
const void* CZL_XmlElement::GetAttribute(const void* name, void* out, int outSize) {
  const bool wide = IsWide();
  if (name == nullptr || !IsElement()) return ZLXmlEmptyResult(out, outSize, wide);
  if (m_pBinRecord != nullptr) {
    const char16_t* value = FindImageAttribute(name);
    if (value == nullptr) return ZLXmlEmptyResult(out, outSize, wide);
    return ResultFromImage(value, out, outSize, false);
  }
  if (m_pNode == nullptr || m_pDocument == nullptr) return ZLXmlEmptyResult(out, outSize, wide);
  char* nameUtf8 = m_pDocument->GetConversionArea();
  if (!ZLXmlArgToUtf8(name, wide, nameUtf8, kOutputCapacity)) return ZLXmlEmptyResult(out, outSize, wide);
  // xmlGetProp returns an allocated copy. It has to stay until ResultFromUtf8 has converted it and
  // must then go back through xmlFree.
  xmlChar* value = xmlGetProp(m_pNode, reinterpret_cast<const xmlChar*>(nameUtf8));
  if (value == nullptr) return ZLXmlEmptyResult(out, outSize, wide);
  const void* result = ResultFromUtf8(reinterpret_cast<const char*>(value), out, outSize);
  xmlFree(value);
  return result;
}

// The kind is tested first, so asking a comment for its text, or a text for its comment, gives the
// empty text rather than the other kind's content.
const void* CZL_XmlElement::TextOfKind(bool comment, void* out, int outSize) {
  const bool wide = IsWide();
  if (comment ? !IsComment() : !IsText()) return ZLXmlEmptyResult(out, outSize, wide);
  if (m_pBinRecord != nullptr) return ResultFromImage(CZL_XmlChunkHeader::GetText(m_pBinRecord), out, outSize, false);
  if (m_pNode != nullptr && m_pNode->content != nullptr) {
    return ResultFromUtf8(reinterpret_cast<const char*>(m_pNode->content), out, outSize);
  }
  return ZLXmlEmptyResult(out, outSize, wide);
}

const void* CZL_XmlElement::GetText(void* out, int outSize) { return TextOfKind(false, out, outSize); }

const void* CZL_XmlElement::GetComment(void* out, int outSize) { return TextOfKind(true, out, outSize); }

// The unit depends on the source: UTF-16 units for a record, UTF-8 bytes for a node. The
// one-letter text "è" gives 1 from a record and 2 from a node.
int CZL_XmlElement::GetTextLength() {
  if (m_pBinRecord != nullptr) return ZLXmlText::Utf16Length(CZL_XmlChunkHeader::GetText(m_pBinRecord));
  if (m_pNode != nullptr && m_pNode->content != nullptr) {
    return static_cast<int>(std::strlen(reinterpret_cast<const char*>(m_pNode->content)));
  }
  return 0;
}

// Returns the node's own UTF-8 content without conversion, whatever the document's width. The node
// keeps ownership, and an element that has just a record gives null.
const char* CZL_XmlElement::GetRawContent() {
  return m_pNode != nullptr ? reinterpret_cast<const char*>(m_pNode->content) : nullptr;
}

const char16_t* CZL_XmlElement::GetBinaryText() {
  return m_pBinRecord != nullptr ? CZL_XmlChunkHeader::GetText(m_pBinRecord) : nullptr;
}

// Null means that there is no child, which is what makes the typed getters keep their default. A
// first child that is not a text gives the empty text instead, so GetInt then returns 0 and not
// its default.
const void* CZL_XmlElement::FirstChildText() {
  CZL_XmlElement* child = GetFirstChild();
  return child != nullptr ? child->GetText(nullptr, 0) : nullptr;
}

// Leaves the buffer untouched when it returns false. The text is read by this element's width, so
// the child must belong to a document of the same width.
bool CZL_XmlElement::FirstChildNarrow(char* buffer, int size) {
  const void* text = FirstChildText();
  if (text == nullptr) return false;
  if (IsWide()) {
    ZLXmlText::Utf16ToLatin1(static_cast<const char16_t*>(text), buffer, size);
  } else {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", static_cast<const char*>(text));
  }
  return true;
}

// Returns the first child's text without one pair of enclosing quotes. The result is the
// document's text or the output area, not out; out receives a copy if the text and its terminator
// fit and is otherwise left unchanged.
const void* CZL_XmlElement::GetString(void* out, int outSize) {
  const bool wide = IsWide();
  const void* text = FirstChildText();
  if (text == nullptr) text = kZLXmlEmpty;
  void* scratch = m_pOutput;
  if (wide) {
    const char16_t* result = static_cast<const char16_t*>(text);
    int length = ZLXmlText::Utf16Length(result);
    // The length test keeps a lone quote from counting as both ends, which would make the inner
    // length -1. For "abc" in quotes the length is 5 and the inner length 3.
    if (length > 1 && result[0] == u'"' && result[length - 1] == u'"' && scratch != nullptr) {
      // The quotes are left out of a copy; the document keeps its text.
      int inner = length - 2;
      // The capacity is in bytes; half of it less one unit leaves room for the terminator.
      if (inner > m_outputCapacity / 2 - 1) inner = m_outputCapacity / 2 - 1;
      char16_t* copy = static_cast<char16_t*>(scratch);
      // The child's text may itself have been converted into this area, and then source and target
      // overlap by all but one unit; memcpy would be undefined there.
      std::memmove(copy, result + 1, sizeof(char16_t) * static_cast<size_t>(inner));
      copy[inner] = 0;
      result = copy;
      length = inner;
    }
    if (out != nullptr && length < outSize) {
      std::memcpy(out, result, sizeof(char16_t) * static_cast<size_t>(length + 1));
    }
    return result;
  }
  const char* result = static_cast<const char*>(text);
  int length = static_cast<int>(std::strlen(result));
  if (length > 1 && result[0] == '"' && result[length - 1] == '"' && scratch != nullptr) {
    int inner = length - 2;
    if (inner > m_outputCapacity - 1) inner = m_outputCapacity - 1;
    char* copy = static_cast<char*>(scratch);
    std::memmove(copy, result + 1, static_cast<size_t>(inner));
    copy[inner] = '\0';
    result = copy;
    length = inner;
  }
  if (out != nullptr && length < outSize) std::memcpy(out, result, static_cast<size_t>(length + 1));
  return result;
}

// Words other than true and false, such as "1" or "yes", keep the default, as does an element
// without children.
bool CZL_XmlElement::GetBool(bool def, bool* out) {
  char text[64];
  bool value = def;
  if (FirstChildNarrow(text, sizeof text)) {
    if (ZLXmlEqualsNoCase(text, "true")) {
      value = true;
    } else if (ZLXmlEqualsNoCase(text, "false")) {
      value = false;
    }
  }
  if (out != nullptr) *out = value;
  return value;
}

// The default is for an element without children. A text without a leading number gives 0, and
// "12abc" gives 12.
int CZL_XmlElement::GetInt(int def, int* out) {
  char text[kZLXmlNumberText];
  int value = def;
  if (FirstChildNarrow(text, sizeof text)) {
    // A 32-bit long saturates at the int range.
    const long long parsed = std::strtoll(text, nullptr, 10);
    // "3000000000" becomes 2147483647. Numbers beyond 64 bits are already held at the long long
    // limits by strtoll and end at the same int limits.
    value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : static_cast<int>(parsed);
  }
  if (out != nullptr) *out = value;
  return value;
}

unsigned CZL_XmlElement::GetUInt(unsigned def, unsigned* out) {
  char text[kZLXmlNumberText];
  unsigned value = def;
  if (FirstChildNarrow(text, sizeof text)) {
    // As a 32-bit unsigned long: a magnitude past the range saturates, a '-' negates modulo 2^32.
    const char* p = text;
    while (ZLXmlIsSpace(*p)) ++p;
    bool negative = false;
    // The sign is taken off by hand because strtoull would negate in 64 bits: "-1" would become
    // 2^64 - 1 and be mistaken for a number past the range.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    value = 0;
    // strtoull would accept further blanks or a second sign here, so a text like "+-5" has to stop
    // at 0.
    if (*p >= '0' && *p <= '9') {
      // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
      // look like a new one.
      errno = 0;
      const unsigned long long magnitude = std::strtoull(p, nullptr, 10);
      if (errno == ERANGE || magnitude > UINT_MAX) {
        value = UINT_MAX;
      } else {
        // "-1" gives 4294967295 and "-5" gives 4294967291.
        value = negative ? 0u - static_cast<unsigned>(magnitude) : static_cast<unsigned>(magnitude);
      }
    }
  }
  if (out != nullptr) *out = value;
  return value;
}

// Takes strtoull's rules as they are: "-1" gives 2^64 - 1, and a number past the range gives the
// largest value.
KIV::uint64 CZL_XmlElement::GetUInt64(KIV::uint64 def, KIV::uint64* out) {
  char text[kZLXmlNumberText];
  KIV::uint64 value = def;
  if (FirstChildNarrow(text, sizeof text)) value = std::strtoull(text, nullptr, 10);
  if (out != nullptr) *out = value;
  return value;
}

// strtod reads the decimal separator of the current C locale, so "1.5" needs a locale that uses
// the point; otherwise reading stops after the 1.
float CZL_XmlElement::GetFloat(float def, float* out) {
  char text[kZLXmlNumberText];
  float value = def;
  if (FirstChildNarrow(text, sizeof text)) value = static_cast<float>(std::strtod(text, nullptr));
  if (out != nullptr) *out = value;
  return value;
}

// Reads the text through GetString, so a quoted colour works too. Out is written on failure as
// well.
bool CZL_XmlElement::GetColor(KIV::uint32* out) {
  char text[100];
  const void* result = GetString(nullptr, 0);
  if (IsWide()) {
    ZLXmlText::Utf16ToLatin1(static_cast<const char16_t*>(result), text, sizeof text);
  } else {
    std::snprintf(text, sizeof text, "%s", static_cast<const char*>(result));
  }
  int r = 0, g = 0, b = 0, a = 0;
  // A blank in the format matches any amount of white space or none, so "255,128,0" works. A blank
  // before a comma does not match: "255 , 128, 0" stops after one number and fails.
  const int count = std::sscanf(text, "%d, %d, %d, %d", &r, &g, &b, &a);
  KIV::uint32 color;
  bool ok = true;
  // Keeps the low 8 bits without clamping: 256 becomes 0 and -1 becomes 255.
  const auto byte = [](int v) { return static_cast<KIV::uint32>(v) & 0xFFu; };
  if (count == 3) {
    // Three numbers are red, green and blue with full alpha: "255, 128, 0" gives 0xFFFF8000.
    color = 0xFF000000u + (byte(r) << 16) + (byte(g) << 8) + byte(b);
  } else if (count == 4) {
    // Alpha comes last in the text but goes into the top byte: "255, 128, 0, 64" gives 0x40FF8000.
    color = (byte(a) << 24) + (byte(r) << 16) + (byte(g) << 8) + byte(b);
  } else {
    color = 0xFFFFFFFFu;
    ok = false;
  }
  if (out != nullptr) *out = color;
  return ok;
}

// A child that already has a parent is refused, because its single m_pNext cannot serve two lists.
bool CZL_XmlElement::AddChild(CZL_XmlElement* child) {
  if (child == nullptr || child == this || child->m_pParent != nullptr) return false;
  child->m_pParent = this;
  m_children.Append(child);
  ++m_childCount;
  // Outside write mode just the wrappers are linked. The parent test skips a node that already
  // hangs under this one, as when wrapping an existing tree.
  if (m_pDocument != nullptr && m_pDocument->GetMode() == CZL_AbsXmlDoc::kModeWrite && m_pNode != nullptr &&
      child->m_pNode != nullptr && child->m_pNode->parent != m_pNode) {
    // A text node may be merged into a neighbouring text node: the element then wraps the survivor.
    xmlNodePtr added = xmlAddChild(m_pNode, child->m_pNode);
    if (added == nullptr) return false;
    // xmlAddChild frees a text node that it merges, so the old pointer must not be kept.
    child->m_pNode = added;
  }
  return true;
}

int CZL_XmlElement::GetAttributeCount() {
  if (!IsElement()) return 0;
  if (m_pBinRecord != nullptr) return CZL_XmlChunkHeader::GetAttributeCount(m_pBinRecord);
  // IsElement also lets through other node types, and the properties list is meaningful for real
  // element nodes alone.
  if (m_pNode == nullptr || m_pNode->type != XML_ELEMENT_NODE) return 0;
  int count = 0;
  for (xmlAttrPtr attribute = m_pNode->properties; attribute != nullptr; attribute = attribute->next) ++count;
  return count;
}

// The result is char16_t even in a narrow document. From a node it lies in the output area and is
// overwritten by the next result placed there.
const char16_t* CZL_XmlElement::GetAttributeName(int index) {
  if (!IsElement() || index < 0) return nullptr;
  if (m_pBinRecord != nullptr) return CZL_XmlChunkHeader::GetAttributeName(m_pBinRecord, index);
  if (m_pNode == nullptr || m_pNode->type != XML_ELEMENT_NODE || m_pOutput == nullptr) return nullptr;
  xmlAttrPtr attribute = m_pNode->properties;
  for (int i = 0; i < index && attribute != nullptr; ++i) attribute = attribute->next;
  if (attribute == nullptr) return nullptr;
  char16_t* area = static_cast<char16_t*>(m_pOutput);
  ZLXmlText::Utf8ToUtf16(reinterpret_cast<const char*>(attribute->name), area, m_outputCapacity / 2);
  return area;
}

// Walks the list from the start, so a loop over all indices takes quadratic time.
CZL_XmlElement* CZL_XmlElement::GetChild(int index) const {
  if (index < 0 || index >= m_childCount) return nullptr;
  CZL_XmlElement* child = m_children.GetFirst();
  for (int i = 0; i < index && child != nullptr; ++i) child = child->m_pNext;
  return child;
}

// Returns the first direct child whose name matches, ignoring ASCII case. Text and comment
// children take part too: libxml2 names such nodes "text" and "comment".
CZL_XmlElement* CZL_XmlElement::FindChild(const char16_t* name) {
  char16_t wideName[256];
  for (CZL_XmlElement* child = m_children.GetFirst(); child != nullptr; child = child->m_pNext) {
    const void* childName = child->GetName(nullptr, 0);
    if (child->IsWide()) {
      if (ZLXmlText::EqualsNoCaseAscii(static_cast<const char16_t*>(childName), name)) return child;
    } else {
      // The searched name is wide in either case, so a narrow child name is widened before the
      // comparison.
      ZLXmlText::Latin1ToUtf16(static_cast<const char*>(childName), wideName, 256);
      if (ZLXmlText::EqualsNoCaseAscii(wideName, name)) return child;
    }
  }
  return nullptr;
}
