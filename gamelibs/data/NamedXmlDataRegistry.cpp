/*
 * Loads XML files of typed, nested records into a store by name, shared through GetInstance.
 * LoadFile walks the root's elements, and ReadNode fills one record and calls itself for the
 * nested ones. Typed values pass through a FileReader, which parses each into a variant and then
 * checks that the whole text fits the type. A refusal marks the file as bad but reading goes on,
 * so one load logs the later errors too. The records reach the store after the walk, and only if
 * nothing was refused.
 */
#include "gamelibs/data/NamedXmlDataRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

constexpr int kTextSize = 64;  // names and values of at most 63 characters

const KIV::LogContext& RegistryLog() {
  static const KIV::LogContext log("/LIBS/NAMED_XML_DATA");
  return log;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without its leading and trailing spaces, as [begin, end).
void Trim(const char* text, const char*& begin, const char*& end) {
  // Both results point into text and last no longer than it does. A text of spaces alone gives
  // begin == end.
  begin = text;
  while (*begin != '\0' && IsSpace(*begin)) ++begin;
  end = begin + std::strlen(begin);
  while (end > begin && IsSpace(end[-1])) --end;
}

// A whole integer of the type's width: decimal with an optional sign, or 0x-hexadecimal as a bit
// pattern. The variant's own reader takes the leading number of any text ("12abc" as 12) and wraps
// values past the width.
bool WholeInteger(const char* begin, const char* end, bool isSigned, int bits) {
  bool negative = false;
  // The sign is taken off here because from_chars accepts no plus, and no minus for an unsigned
  // type.
  if (begin < end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  uint64_t magnitude = 0;
  // A bare "0x" is too short to count as hexadecimal; it is read as decimal, stops at the 'x' and
  // is refused.
  const bool hex = end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X');
  const std::from_chars_result r = std::from_chars(hex ? begin + 2 : begin, end, magnitude, hex ? 16 : 10);
  // Refuses an empty text, a number past 64 bits and leftover characters: "12abc" stops at 'a',
  // short of end.
  if (r.ec != std::errc() || r.ptr != end) return false;
  // The 64-bit case is tested first because shifting a 64-bit value by 64 is undefined. As a bit
  // pattern, 0xFFFFFFFF passes even for a signed 32-bit type.
  if (hex) return !negative && (bits == 64 || magnitude <= (uint64_t{1} << bits) - 1);
  if (!isSigned) return !negative && (bits == 64 || magnitude <= (uint64_t{1} << bits) - 1);
  // The negative side reaches one further: with 32 bits the limit is 2147483648, so -2147483648
  // passes and 2147483648 is refused.
  const uint64_t limit = uint64_t{1} << (bits - 1);
  return negative ? magnitude <= limit : magnitude < limit;
}

bool WholeFloat(const char* begin, const char* end) {
  if (begin < end && *begin == '+') ++begin;
  double value = 0;
  const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars also reads "inf" and "nan", hence the finite test. Parsing as double lets 1e39 be
  // read and then refused for exceeding the largest float.
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value) &&
         std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool WholeDouble(const char* begin, const char* end) {
  if (begin < end && *begin == '+') ++begin;
  double value = 0;
  const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// Ignores ASCII case in the text only, so word must be given in lower case.
bool SameWord(const char* begin, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(end - begin) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = begin[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Whether the whole text is a value of the type; texts of other types (strings, ids) always are.
bool WholeValue(const char* text, KIV::eVariantType type) {
  const char* begin = nullptr;
  const char* end = nullptr;
  Trim(text, begin, end);
  switch (type) {
    case KIV::kVariantBool:
      // Besides the four words, any finite number passes as a bool.
      return SameWord(begin, end, "true") || SameWord(begin, end, "false") || SameWord(begin, end, "yes") ||
             SameWord(begin, end, "no") || WholeDouble(begin, end);
    case KIV::kVariantInt: return WholeInteger(begin, end, true, 32);
    case KIV::kVariantInt64: return WholeInteger(begin, end, true, 64);
    case KIV::kVariantUInt: return WholeInteger(begin, end, false, 32);
    case KIV::kVariantUInt64: return WholeInteger(begin, end, false, 64);
    case KIV::kVariantReal: return WholeFloat(begin, end);
    case KIV::kVariantDouble: return WholeDouble(begin, end);
    case KIV::kVariantVector2:
    case KIV::kVariantVector3:
    case KIV::kVariantVector4: {
      const int count = type == KIV::kVariantVector2 ? 2 : type == KIV::kVariantVector3 ? 3 : 4;
      for (int i = 0; i < count; ++i) {
        // Every component but the last ends at a comma, and the last takes all that remains. For a
        // vector2, "1" fails for want of a comma, and "1,2,3" fails because "2,3" is not one
        // number.
        const char* comma = i + 1 < count ? static_cast<const char*>(std::memchr(begin, ',', end - begin)) : end;
        if (comma == nullptr) return false;
        const char* itemBegin = nullptr;
        const char* itemEnd = nullptr;
        // Copied because Trim needs a terminated text, and this piece ends at a comma.
        const std::string item(begin, comma);
        Trim(item.c_str(), itemBegin, itemEnd);
        if (!WholeFloat(itemBegin, itemEnd)) return false;
        begin = i + 1 < count ? comma + 1 : end;
      }
      return true;
    }
    default: return true;
  }
}

const char* TypeName(KIV::eVariantType type) {
  switch (type) {
    case KIV::kVariantBool: return "bool";
    case KIV::kVariantInt: return "int";
    case KIV::kVariantInt64: return "int64";
    case KIV::kVariantUInt: return "uint";
    case KIV::kVariantUInt64: return "uint64";
    case KIV::kVariantReal: return "real";
    case KIV::kVariantDouble: return "double";
    case KIV::kVariantVector2: return "vector2";
    case KIV::kVariantVector3: return "vector3";
    case KIV::kVariantVector4: return "vector4";
    default: return "typed";
  }
}

// Where a file's values are read: a value that is not wholly of its type is refused, naming the
// file, the record and the field, and the file is not taken.
class FileReader {
 public:
  // Keeps the pointer, not a copy, so the name must outlive the reader.
  explicit FileReader(const char* fileName) : file(fileName) {}

  const char* file;
  // Goes from true to false and never back, so one bad value decides for the whole file.
  bool ok = true;

  void Read(KIV::GVariant& value, const char* text, KIV::eVariantType type, const char* record, const char* field) {
    // The value is stored before it is checked; a refused one is dropped with the rest of the
    // file's records.
    value.FromString(text, type);
    const char* begin = nullptr;
    const char* end = nullptr;
    Trim(text, begin, end);
    // An empty or blank text is not an error, so a missing attribute leaves whatever FromString
    // makes of "".
    if (begin == end || WholeValue(text, type)) return;
    Refuse(text, type, record, field);
  }

  // A type name that is not a variant type's.
  void CheckType(const char* typeName, const char* record, const char* field) {
    // A missing type attribute arrives as an empty name and is accepted.
    if (typeName[0] == '\0' || KIV::GVariant::String2Type(typeName) != KIV::kVariantNone) return;
    RegistryLog().Error("%s: record \"%s\", field \"%s\": \"%s\" is not a value type", file, record, field, typeName);
    ok = false;
  }

 private:
  void Refuse(const char* text, KIV::eVariantType type, const char* record, const char* field) {
    RegistryLog().Error("%s: record \"%s\", field \"%s\": \"%s\" is not a %s value", file, record, field, text,
                        TypeName(type));
    ok = false;
  }
};

bool IsTag(CZL_XmlElement* node, const char16_t* tag) {
  if (!node->IsElement()) return false;
  const char16_t* name = node->GetNameW();
  return name != nullptr && ZLXmlText::EqualsNoCaseAscii(name, tag);
}

// The attribute's text, empty when absent; at most size - 1 bytes.
const char* AttributeText(CZL_XmlElement* node, const char16_t* name, char* out, int size) {
  // Terminated before the lookup, so callers can use the buffer whether or not the attribute
  // exists. The returned pointer is that same buffer and changes when it is reused.
  out[0] = '\0';
  if (node->HasAttribute(name)) ZLXmlText::Utf16ToLatin1(node->GetAttributeW(name), out, size);
  return out;
}

// A typed value from the node's "key", "type" and "value".
NamedXmlDataRegistry::Attribute TypedAttribute(CZL_XmlElement* node, FileReader& reader, const char* record) {
  NamedXmlDataRegistry::Attribute attribute;
  char text[kTextSize];
  attribute.name = AttributeText(node, u"key", text, sizeof text);
  char type[kTextSize];
  AttributeText(node, u"type", type, sizeof type);
  // The name is read before the type and value because error messages use it as the field.
  reader.CheckType(type, record, attribute.name.c_str());
  char value[1024];
  reader.Read(attribute.value, AttributeText(node, u"value", value, sizeof value), KIV::GVariant::String2Type(type),
              record, attribute.name.c_str());
  return attribute;
}

void ReadNode(CZL_XmlElement* node, NamedXmlDataRegistry::Element& record, FileReader& reader) {
  char16_t wide[kTextSize];
  char text[kTextSize];
  // Declared attributes (copied in by the parent) take the node's XML attribute of their name.
  for (NamedXmlDataRegistry::Attribute& attribute : record.attributes) {
    ZLXmlText::Latin1ToUtf16(attribute.name.c_str(), wide, kTextSize);
    // Without the XML attribute, the record keeps the value copied from the declaration.
    if (!node->HasAttribute(wide)) continue;
    // The declaration fixes the type; the node supplies only new text for it.
    const KIV::eVariantType type = attribute.value.GetType();
    reader.Read(attribute.value, AttributeText(node, wide, text, sizeof text), type, record.name.c_str(),
                attribute.name.c_str());
  }
  char type[kTextSize];
  AttributeText(node, u"type", type, sizeof type);
  // A "struct" node has no value of its own. The comparison is case-sensitive, unlike the tag
  // names.
  if (std::strcmp(type, "struct") != 0) {
    reader.CheckType(type, record.name.c_str(), "type");
    char value[1024];
    reader.Read(record.value, AttributeText(node, u"value", value, sizeof value), KIV::GVariant::String2Type(type),
                record.name.c_str(), "value");
  }
  // Filled in document order, so a declaration reaches only the sibling elements that come after
  // it. The list is local to this call, so deeper levels don't inherit it.
  KIV::CGrowableArray<NamedXmlDataRegistry::Attribute> declarations;
  for (CZL_XmlElement* child = node->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (IsTag(child, u"childattributes")) {
      for (CZL_XmlElement* item = child->GetFirstChild(); item != nullptr; item = item->GetNext()) {
        if (IsTag(item, u"attribute")) declarations.PushBack(TypedAttribute(item, reader, record.name.c_str()));
      }
    } else if (IsTag(child, u"attribute")) {
      record.attributes.PushBack(TypedAttribute(child, reader, record.name.c_str()));
    } else if (IsTag(child, u"element")) {
      NamedXmlDataRegistry::Element element;
      element.name = AttributeText(child, u"key", text, sizeof text);
      for (const NamedXmlDataRegistry::Attribute& declared : declarations) element.attributes.PushBack(declared);
      // Stored before its content is read, so the recursion fills the record in place. The
      // reference from Back() holds because the nested call grows that record's own children, not
      // this array.
      record.children.PushBack(std::move(element));
      ReadNode(child, record.children.Back(), reader);
    }
  }
}

}  // namespace

const NamedXmlDataRegistry::Attribute* NamedXmlDataRegistry::Element::FindAttribute(const char* attributeName) const {
  // The first match wins. Attributes declared by the parent come before the node's own, so they
  // are found first when names are equal.
  for (const Attribute& attribute : attributes) {
    if (attribute.name == attributeName) return &attribute;
  }
  return nullptr;
}

NamedXmlDataRegistry& NamedXmlDataRegistry::GetInstance() {
  static NamedXmlDataRegistry s_instance;
  return s_instance;
}

bool NamedXmlDataRegistry::LoadFile(const char* fileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  // A null name, a missing manager or a document that can't be opened all return false, with
  // nothing to close.
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) return false;
  bool loaded = manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
  if (loaded) {
    // Read whole before any record is replaced: a file with a bad value changes nothing.
    FileReader reader{fileName};
    std::map<Name, Element, Less> read;
    char key[kTextSize];
    for (CZL_XmlElement* node = doc->GetRoot()->GetFirstChild(); node != nullptr; node = node->GetNext()) {
      if (!IsTag(node, u"element")) continue;
      // A key repeated within the file finds the same entry, which is then reset, so the last
      // element with that key wins. The call also fills key, which the name is taken from below.
      Element& record = read[Name(AttributeText(node, u"key", key, sizeof key))];
      record = Element();
      record.name = key;
      ReadNode(node, record, reader);
    }
    loaded = reader.ok;
    if (loaded) {
      // Replaces whole records by name without merging them; records this file doesn't name stay
      // as they were.
      for (auto& entry : read) m_records[entry.first] = std::move(entry.second);
    }
  }
  // Reached after a failed read or a refused value too, so an opened document is always closed.
  manager->Close(doc);
  return loaded;
}

NamedXmlDataRegistry::Element& NamedXmlDataRegistry::Get(const char* name) {
  // An unknown name adds an empty record, after which Contains reports it as present. Null counts
  // as the empty name.
  return m_records[Name(name != nullptr ? name : "")];
}

bool NamedXmlDataRegistry::Contains(const char* name) const {
  // Looks up without adding, so it can test a name before Get would create it.
  return m_records.find(Name(name != nullptr ? name : "")) != m_records.end();
}
