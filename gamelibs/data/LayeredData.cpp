/*
 * Reads object data from XML into class-shaped trees of text and lays several such trees over one
 * target object, so that a later layer overrides just the members it names. A content takes its
 * slots from a reflected class; reading fills them with copied texts and child contents, following
 * external files, and applying parses those texts into the object. The blender instead collects
 * reals and colours with their destinations and moves them part of the way. The manager builds the
 * layer list, links parents, resolves paths and caches open documents. A content needs its class
 * before its file is read, and parents are applied before their children.
 */
#include "gamelibs/data/LayeredData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "genericlib/StringTokenizer.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/meta/MakeProperty.h"
#include "genericlib/text/TextReplacer.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TextCodec.h"
#include "kiv/meta/TypeHandlers.h"
#include "libxml/tree.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"
#include "gamelibs/GameLibraryLogs.h"

// The context is a function static, so it is built on first use and start-up code of another
// source file can log through it whatever the initialisation order.
const KIV::LogContext& LayeredDataLog() {
  static const KIV::LogContext log("/LIBS/LAYERED_DATA");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_layeredDataLogAtStartUp = LayeredDataLog();

namespace LayeredData {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

namespace {

const KIV::LogContext& Log() {
  return ::LayeredDataLog();
}

constexpr int kNameSize = 1024;        // property names, wide
constexpr int kValueSize = 2048;       // attribute values, bytes
constexpr int kKeyTextSize = 1024;     // identifier values formatted to text
constexpr size_t kDirectNameSize = 255; // attribute names the element calls take whole

// A null text is read as an empty one, so out ends up empty and callers can pass the result of
// GetAttributeW without testing it.
void Narrow(const char16_t* text, char* out, int size) { ZLXmlText::Utf16ToLatin1(text != nullptr ? text : u"", out, size); }

// The loop stops at the first difference or at the end of tag, so the last comparison is true only
// when both texts end together: "Car" against "Cars" stops at the terminator and 's' and gives
// false.
bool SameName(const char16_t* tag, const char16_t* name) {
  while (*tag != 0 && *tag == *name) {
    ++tag;
    ++name;
  }
  return *tag == *name;
}

// The libxml2 node of a parsed element of a wide document: names and texts are then read in UTF-8
// straight from the node. Null for elements of binary images (and narrow documents), which take the
// element's own calls.
xmlNode* ParsedNode(CZL_XmlElement* element) {
  const CZL_XmlDoc* doc = element->GetDocument();
  if (element->GetBinaryRecord() != nullptr || doc == nullptr || !doc->IsWide()) return nullptr;
  return element->GetNode();
}

// ParsedNode of an element that IsElement (neither text nor comment), told by the node's type.
xmlNode* ParsedElementNode(CZL_XmlElement* element) {
  xmlNode* node = ParsedNode(element);
  return node != nullptr && node->type != XML_TEXT_NODE && node->type != XML_COMMENT_NODE ? node : nullptr;
}

// A UTF-8 text narrowed as the element calls narrow it (UTF-16 in the element's output area, then
// Latin-1), without the round trip when the text is short ASCII.
void NarrowUtf8(const char* utf8, char* out, int size) {
  // Counts the leading ASCII bytes. ASCII has the same bytes in UTF-8 and Latin-1, so a text that
  // is ASCII to its end can be copied as it is; n < size leaves room for the terminator that n + 1
  // includes.
  size_t n = 0;
  while (utf8[n] != '\0' && static_cast<unsigned char>(utf8[n]) < 0x80) ++n;
  if (utf8[n] == '\0' && n < static_cast<size_t>(size)) {
    std::memcpy(out, utf8, n + 1);
    return;
  }
  char16_t wide[CZL_XmlElement::kOutputCapacity / 2];
  ZLXmlText::Utf8ToUtf16(utf8, wide, CZL_XmlElement::kOutputCapacity / 2);
  ZLXmlText::Utf16ToLatin1(wide, out, size);
}

// A UTF-8 text that NarrowUtf8 would copy unchanged (ASCII, shorter than size): its length, else -1.
int AsciiLength(const char* utf8, int size) {
  // With size 4, "abc" gives 3, while "abcd" gives -1 because its terminator would not fit. The
  // bound is tested before the byte, so at most size bytes are looked at however long the text is.
  int n = 0;
  while (n < size && utf8[n] != '\0' && static_cast<unsigned char>(utf8[n]) < 0x80) ++n;
  return n < size && utf8[n] == '\0' ? n : -1;
}

// The text ChildText gives for child, straight from the parsed node when NarrowUtf8 would copy it
// unchanged: its characters and length; null (ChildText then narrows it) otherwise.
const char* AsciiChildText(CZL_XmlElement* child, int size, int* length) {
  // Only the first child of the element counts. No child, or a first child that is not text, gives
  // an empty text of length 0, which differs from null: null sends the caller to ChildText. The
  // returned characters belong to the node, so they have to be copied before the document is
  // closed.
  CZL_XmlElement* text = child->GetFirstChild();
  if (text == nullptr) {
    *length = 0;
    return "";
  }
  const xmlNode* node = ParsedNode(text);
  if (node == nullptr) return nullptr;
  if (node->type != XML_TEXT_NODE) {
    *length = 0;
    return "";
  }
  const char* content = node->content != nullptr ? reinterpret_cast<const char*>(node->content) : "";
  *length = AsciiLength(content, size);
  return *length >= 0 ? content : nullptr;
}

// "/" as "\" and upper-cased: the form in which two spellings of one path compare equal.
Path Normalised(const char* path) {
  // Serves comparison only: "data/a.xml" and "DATA\A.XML" both become "DATA\A.XML". Files are
  // opened with the path as it was before this call.
  Path result(path);
  result.Replace('/', '\\');
  result.ToUpperCase();
  return result;
}

}  // namespace

PathHook::~PathHook() = default;

// --- DataContent

// What one read shares down its elements: the external files being read, outermost first (a file
// met again is not read a second time), the wide property names of each class met (converted once
// per read, not once per element), and the child indices of the elements being read, one per depth.
struct DataContent::ReadChain {
  struct Names {
    std::vector<std::u16string> wide;
    std::vector<std::string> utf8;  // the same names, to compare with parsed nodes
    std::vector<char> present;      // the slot has a property
    std::vector<char> isRecord;
  };
  // The children of one element grouped by slot: those of slot i are children[start[i]] up to
  // children[start[i + 1]], in document order.
  struct ChildIndex {
    std::vector<int> start;
    std::vector<int> cursor;
    std::vector<CZL_XmlElement*> children;
    std::vector<std::pair<int, CZL_XmlElement*>> matches;
    std::vector<int> hits;  // the slots the last parsed tag names
  };

  // The tables are indexed by slot number, so slots has to be the slot count of a content that
  // already has class cls.
  const Names& NamesOf(const Class* cls, int slots);
  ChildIndex& IndexChildren(CZL_XmlElement* element, const Names& names);
  // Has to be called once for each IndexChildren, after the last use of the returned index; the
  // next element at this depth then overwrites the same vectors instead of allocating new ones.
  void ReleaseIndex() { --depth; }

  KIV::CGrowableArray<Path> files;
  std::unordered_map<const Class*, Names> names;
  const Class* lastClass = nullptr;  // the class NamesOf answered last, and its entry
  // Points into names. An unordered_map does not move its entries when it grows, so the pointer,
  // and the reference a caller holds while its children are read, survive the arrival of new
  // classes.
  Names* lastNames = nullptr;
  // Held by pointer so that an index in use at an outer depth keeps its address when a deeper
  // element makes this vector grow.
  std::vector<std::unique_ptr<ChildIndex>> indices;
  int depth = 0;
};

const DataContent::ReadChain::Names& DataContent::ReadChain::NamesOf(const Class* cls, int slots) {
  // Siblings are mostly of one class: the map is searched when the class changes.
  if (cls != lastClass || lastNames == nullptr) {
    lastClass = cls;
    lastNames = &names[cls];
  }
  Names& entry = *lastNames;
  // The size tells whether the entry is filled: a new one is empty and is built below, and a class
  // without properties needs no tables at all.
  if (static_cast<int>(entry.wide.size()) == slots) return entry;
  entry.wide.assign(slots, std::u16string());
  entry.utf8.assign(slots, std::string());
  entry.present.assign(slots, 0);
  entry.isRecord.assign(slots, 0);
  char16_t name[kNameSize];
  // One UTF-16 unit takes at most three bytes in UTF-8, so a full name buffer fits.
  char utf8[kNameSize * 3];
  for (int i = 0; i < slots; ++i) {
    const Property* property = cls->GetPropertyByIndex(i);
    // A slot without a property keeps present at 0, so its empty name is never matched with a tag.
    if (property == nullptr) continue;
    ZLXmlText::Latin1ToUtf16(property->GetName(), name, kNameSize);
    ZLXmlText::Utf16ToUtf8(name, utf8, sizeof utf8);
    entry.wide[i] = name;
    entry.utf8[i] = utf8;
    entry.present[i] = 1;
    entry.isRecord[i] = IsRecordProperty(*property) ? 1 : 0;
  }
  return entry;
}

// A counting sort that keeps document order. For slots a, b, c and children b1, a1, b2, the counts
// give start = 0, 1, 2, 0 and the running sum 0, 1, 3, 3; children then becomes a1, b1, b2, so
// slot b owns positions 1 and 2 and slot c owns none. The depth taken here stays in use until
// ReleaseIndex.
DataContent::ReadChain::ChildIndex& DataContent::ReadChain::IndexChildren(CZL_XmlElement* element, const Names& table) {
  if (depth == static_cast<int>(indices.size())) indices.push_back(std::make_unique<ChildIndex>());
  ChildIndex& index = *indices[depth++];
  const int slots = static_cast<int>(table.wide.size());
  index.start.assign(slots + 1, 0);
  index.matches.clear();
  index.matches.reserve(static_cast<size_t>(element->GetChildCount()));
  // Sibling tags of a parsed document mostly repeat, and libxml2 keeps one copy of each name per
  // document: a tag at the address of the previous one names the same slots.
  const char* lastTag = nullptr;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    // Parsed children are told apart by their node's type, without the element's virtual calls.
    if (const xmlNode* node = ParsedNode(child)) {
      if (node->type == XML_TEXT_NODE || node->type == XML_COMMENT_NODE) continue;
      const char* tag = node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
      if (tag != lastTag) {
        lastTag = tag;
        index.hits.clear();
        // All slots are tried, without stopping at the first match: when two properties share a
        // name, the child is listed under both.
        for (int i = 0; i < slots; ++i) {
          const char* name = table.utf8[i].c_str();
          if (table.present[i] != 0 && tag[0] == name[0] && std::strcmp(tag, name) == 0) index.hits.push_back(i);
        }
      }
      for (const int i : index.hits) {
        index.matches.emplace_back(i, child);
        // The count goes one place to the right, so that after the running sum start[i] is the
        // first position of slot i and start[i + 1] its end.
        ++index.start[i + 1];
      }
      continue;
    }
    if (!child->IsElement()) continue;
    // The name may live in the document's scratch area: it is used up before the next call.
    const char16_t* tag = child->GetNameW();
    if (tag == nullptr) continue;
    for (int i = 0; i < slots; ++i) {
      if (table.present[i] == 0 || !SameName(tag, table.wide[i].c_str())) continue;
      index.matches.emplace_back(i, child);
      ++index.start[i + 1];
    }
  }
  for (int i = 0; i < slots; ++i) index.start[i + 1] += index.start[i];
  // The cursors are the write positions and move on as children are placed; start itself stays as
  // it is because the caller reads its ranges from it.
  index.cursor.assign(index.start.begin(), index.start.end() - 1);
  index.children.resize(index.matches.size());
  for (const auto& match : index.matches) index.children[index.cursor[match.first]++] = match.second;
  return index;
}

DataContent::DataContent() = default;

DataContent::DataContent(const Class* cls) { SetClass(cls); }

// Clear has to come first: it hands reusable children back to m_spares, and the loop after it
// deletes them together with the older spares.
DataContent::~DataContent() {
  Clear();
  for (DataContent* spare : m_spares) delete spare;
  m_spares.Free();
  m_slots.Free();
}

// Gives a child without values, from m_spares when there is one. A new child comes back without a
// class, which ResizeChildren sets afterwards; a spare gets cls here, and if it already had that
// class its slots are kept as they are.
DataContent* DataContent::TakeSpare(const Class* cls) {
  if (m_spares.IsEmpty()) {
    DataContent* child = new DataContent();
    // Marks the child as made here, so Release keeps it for later. Children handed in through
    // AddChild do not get this mark from AddChild and are deleted unless they already carry it.
    child->m_reusable = true;
    return child;
  }
  DataContent* child = m_spares.Back();
  m_spares.PopBack();
  // A spare holds no values; it starts again as a new child would.
  child->m_externalFile = Path();
  child->SetClass(cls);
  return child;
}

// Ends the parent's use of a child it owns. The caller has to drop its own pointer, since the
// child is now either deleted or waiting in m_spares for another slot.
void DataContent::Release(DataContent* child) {
  if (!child->m_reusable) {
    delete child;
    return;
  }
  child->Clear();
  m_spares.PushBack(child);
}

// Decides how a slot is used everywhere in this code: a property whose class has properties of its
// own holds child contents, while one without such a class holds text.
bool DataContent::IsRecordProperty(const Property& property) {
  const Class* cls = property.GetClass();
  return cls != nullptr && cls->GetTotalProperties() > 0;
}

// Setting the class that is already set keeps all values, so a repeated call costs nothing. A
// different class drops the values and rebuilds the slots, one for each property index of the
// class, which means slot numbers found earlier no longer apply.
void DataContent::SetClass(const Class* cls) {
  if (cls == m_class) return;
  // Values of the old class would be read with the new class's properties: release them first.
  Clear();
  m_class = cls;
  const int total = cls != nullptr ? cls->GetTotalProperties() : 0;
  m_slots.Clear();
  if (m_slots.Capacity() < total) m_slots.Reserve(total);
  m_slots.Resize(total);
  for (int i = 0; i < total; ++i) m_slots[i].property = cls->GetPropertyByIndex(i);
  // Stays -1 for a class without an identifier. GetValueText(-1) gives null, so ApplyCollection
  // treats such a content as one without a key.
  m_identifierIndex = -1;
  const Property* identifier = cls != nullptr ? cls->GetIdentifierProperty() : nullptr;
  for (int i = 0; identifier != nullptr && i < total; ++i) {
    if (cls->GetPropertyByIndex(i) == identifier) {
      m_identifierIndex = i;
      break;
    }
  }
}

const Property* DataContent::GetProperty(int index) const {
  return index >= 0 && index < m_slots.Count() ? m_slots[index].property : nullptr;
}

// outIndex is set to -1 when nothing is found, but outIsRecord is written only on success, so a
// caller has to give it a starting value. With repeated names the lowest index wins.
const Property* DataContent::FindProperty(const char* name, int* outIndex, bool* outIsRecord) const {
  if (outIndex != nullptr) *outIndex = -1;
  if (name == nullptr) return nullptr;
  for (int i = 0; i < m_slots.Count(); ++i) {
    const Property* property = GetProperty(i);
    if (property == nullptr || std::strcmp(property->GetName(), name) != 0) continue;
    if (outIndex != nullptr) *outIndex = i;
    if (outIsRecord != nullptr) *outIsRecord = IsRecordProperty(*property);
    return property;
  }
  return nullptr;
}

void DataContent::SetValueText(int index, const char* text) {
  if (index < 0 || index >= m_slots.Count()) return;
  SetSlotText(m_slots[index], text);
}

// Null means "no value" and is not the same as an empty text: Apply passes over a slot without a
// value and leaves the target's member alone, while an empty text counts as a value.
void DataContent::SetSlotText(Slot& slot, const char* text) {
  if (text == nullptr) {
    if (slot.heap != nullptr) delete[] slot.heap;
    slot.heap = nullptr;
    slot.hasInline = false;
    return;
  }
  SetSlotText(slot, text, std::strlen(text));
}

// The old heap text is freed before the copy, so text must not point into this slot. Texts shorter
// than kInlineSize live in the slot itself, the strict comparison leaving one byte for the
// terminator, and only longer ones are allocated.
void DataContent::SetSlotText(Slot& slot, const char* text, size_t length) {
  if (slot.heap != nullptr) delete[] slot.heap;
  slot.heap = nullptr;
  slot.hasInline = false;
  if (length < static_cast<size_t>(Slot::kInlineSize)) {
    std::memcpy(slot.inlineText, text, length);
    slot.inlineText[length] = '\0';
    slot.hasInline = true;
    return;
  }
  slot.heap = new char[length + 1];
  std::memcpy(slot.heap, text, length);
  slot.heap[length] = '\0';
}

// Refuses unknown names and record properties, whose values are child contents. A null text is
// accepted, and it removes the value.
bool DataContent::SetValueTextByName(const char* name, const char* text) {
  int index = -1;
  bool isRecord = false;
  if (FindProperty(name, &index, &isRecord) == nullptr || isRecord) return false;
  SetValueText(index, text);
  return true;
}

// Null covers both an index out of range and a slot without a value. The pointer lasts until the
// slot's text is next set or cleared.
const char* DataContent::GetValueText(int index) const {
  return index >= 0 && index < m_slots.Count() ? m_slots[index].Text() : nullptr;
}

// Shrinks and grows at the end, so the first children stay in place with the values they hold. A
// negative count or an index without a property changes nothing.
void DataContent::ResizeChildren(int propertyIndex, int count) {
  const Property* property = GetProperty(propertyIndex);
  if (property == nullptr || count < 0) return;
  Slot& slot = m_slots[propertyIndex];
  if (slot.children == nullptr) slot.children = new KIV::CGrowableArray<DataContent*>();
  KIV::CGrowableArray<DataContent*>& children = *slot.children;
  while (children.Count() > count) {
    Release(children.Back());
    children.PopBack();
  }
  if (children.Count() < count) {
    children.Reserve(count);
    while (children.Count() < count) children.PushBack(TakeSpare(property->GetClass()));
  }
  // Children fresh from TakeSpare still lack a class; those that have one, perhaps a more specific
  // one found while reading, are not touched.
  for (DataContent* child : children) {
    if (child->GetClass() == nullptr) child->SetClass(property->GetClass());
  }
}

// On success the slot owns child and releases it in ClearSlot. When the index has no property the
// child is not stored and stays with the caller.
void DataContent::AddChild(int index, DataContent* child) {
  const Property* property = GetProperty(index);
  if (property == nullptr || child == nullptr) return;
  Slot& slot = m_slots[index];
  if (slot.children == nullptr) slot.children = new KIV::CGrowableArray<DataContent*>();
  if (child->GetClass() == nullptr) child->SetClass(property->GetClass());
  slot.children->PushBack(child);
}

int DataContent::GetChildCount(int index) const {
  if (index < 0 || index >= m_slots.Count() || m_slots[index].children == nullptr) return 0;
  return m_slots[index].children->Count();
}

// GetChildCount answers 0 for a bad index or a slot without a list, so the one comparison with it
// also guards the lookups below.
DataContent* DataContent::GetChild(int index, int n) const {
  if (n < 0 || n >= GetChildCount(index)) return nullptr;
  return (*m_slots[index].children)[n];
}

// Expects a valid index. The children go through Release, so their memory may be kept for the next
// read, while the list itself is deleted.
void DataContent::ClearSlot(int index) {
  Slot& slot = m_slots[index];
  if (slot.children != nullptr) {
    for (DataContent* child : *slot.children) Release(child);
    delete slot.children;
    slot.children = nullptr;
  }
  SetSlotText(slot, nullptr);
}

// Removes the values but keeps the class and the slots, so the content can be read again without
// another SetClass.
void DataContent::Clear() {
  for (int i = 0; i < m_slots.Count(); ++i) ClearSlot(i);
}

// The content needs its class before this call; without one, an element that names no external
// file is accepted but nothing is stored. The chain lasts for this one read, so the name tables
// and indices are shared by the nested elements and then dropped.
bool DataContent::ReadXml(CZL_XmlElement* element, PathHook* pathHook) {
  ReadChain chain;
  // The including document counts as read: a file naming itself is not read again.
  if (element != nullptr && element->GetDocument() != nullptr && element->GetDocument()->GetFileName()[0] != '\0') {
    chain.files.PushBack(Normalised(element->GetDocument()->GetFileName()));
  }
  return ReadElement(element, pathHook, chain);
}

void DataContent::ReadAttribute(xmlNode* node, CZL_XmlElement* element, int slot, const char* utf8Name,
                                const char16_t* wideName) {
  // The value libxml2 would give: the first attribute of that name outside any namespace.
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    const char* name = reinterpret_cast<const char*>(attribute->name);
    if (attribute->ns != nullptr || name == nullptr || name[0] != utf8Name[0] || std::strcmp(name, utf8Name) != 0) {
      continue;
    }
    const xmlNode* text = attribute->children;
    if (text == nullptr) return;  // empty
    char value[kValueSize];
    if (text->next == nullptr && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE)) {
      const char* content = text->content != nullptr ? reinterpret_cast<const char*>(text->content) : "";
      const int length = AsciiLength(content, kValueSize);
      if (length >= 0) {
        // An empty attribute sets nothing and leaves any value the slot already has.
        if (length > 0) SetSlotText(m_slots[slot], content, static_cast<size_t>(length));
        return;
      }
      NarrowUtf8(content, value, sizeof value);
    } else {
      // A value made of several nodes has to be put together by libxml2, so it is fetched through
      // the element instead of from the single text node.
      Narrow(element->GetAttributeW(wideName), value, sizeof value);  // entity references
    }
    if (value[0] != '\0') SetValueText(slot, value);
    return;
  }
}

// The slow counterpart of AsciiChildText, with the same rule: only a first child that is text
// counts, and value is left empty otherwise.
void DataContent::ChildText(CZL_XmlElement* child, char* value, int size) {
  value[0] = '\0';
  CZL_XmlElement* text = child->GetFirstChild();
  if (text == nullptr || !text->IsText()) return;
  if (ParsedNode(text) != nullptr) {
    const char* content = text->GetRawContent();
    NarrowUtf8(content != nullptr ? content : "", value, size);
  } else {
    Narrow(text->GetTextW(), value, size);
  }
}

namespace {

// Whether the element names an external file: from the node itself for parsed documents without a
// document type (which could add a default attribute), else through the element.
bool HasExternalFile(CZL_XmlElement* element) {
  const xmlNode* node = ParsedElementNode(element);
  if (node == nullptr || (node->doc != nullptr && (node->doc->intSubset != nullptr || node->doc->extSubset != nullptr))) {
    return element->HasAttribute(u"ExternalFile");
  }
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    const char* name = reinterpret_cast<const char*>(attribute->name);
    if (name != nullptr && name[0] == 'E' && std::strcmp(name, "ExternalFile") == 0) return true;
  }
  return false;
}

}  // namespace

// Turns repeated child elements into the list form ApplyText splits again: children with the texts
// 1, 2 and 3 are stored as "1;2;3".
void DataContent::JoinChildTexts(CZL_XmlElement* const* children, int count, int slot) {
  // Short lists are joined on the stack; a longer one moves to a growing string.
  char joined[kValueSize];
  int used = 0;
  Path spilled;
  bool spill = false;
  char buffer[kValueSize];
  for (int n = 0; n < count; ++n) {
    int length = 0;
    const char* value = AsciiChildText(children[n], kValueSize, &length);
    if (value == nullptr) {
      ChildText(children[n], buffer, sizeof buffer);
      value = buffer;
      length = static_cast<int>(std::strlen(buffer));
    }
    const int separator = n > 0 ? 1 : 0;
    // Using >= keeps one byte free for the terminator. With 2040 bytes used and a next text of 10,
    // 2040 + 1 + 10 reaches the limit of 2048, so the 2040 bytes move to the string and the rest
    // is appended there.
    if (!spill && used + separator + length >= kValueSize) {
      spilled = Path(joined, used);
      spill = true;
    }
    if (spill) {
      if (separator != 0) spilled.Append(";");
      spilled.Append(value);
      continue;
    }
    if (separator != 0) joined[used++] = ';';
    std::memcpy(joined + used, value, static_cast<size_t>(length));
    used += length;
  }
  joined[used] = '\0';
  if (spill) {
    SetValueText(slot, spilled.c_str());
  } else {
    SetSlotText(m_slots[slot], joined, static_cast<size_t>(used));
  }
}

// An external file, if it can be read, stands in for the whole element: its root is read into this
// same content and the element's own attributes and children are passed over. If it cannot be
// read, the element is read as though it named no file.
bool DataContent::ReadElement(CZL_XmlElement* element, PathHook* pathHook, ReadChain& chain) {
  if (element == nullptr) return false;
  if (HasExternalFile(element)) {
    char written[kValueSize];
    Narrow(element->GetAttributeW(u"ExternalFile"), written, sizeof written);
    if (written[0] != '\0') {
      Path path(written);
      if (pathHook != nullptr) pathHook->Before(path);
      path.Replace('/', '\\');
      // Leading separators are dropped because the path is taken from the folder of the including
      // document: "/cars/a.xml" named in "DATA\LAYERS\base.xml" becomes "DATA\LAYERS\cars\a.xml".
      int skip = 0;
      while (path.c_str()[skip] == '\\') ++skip;
      if (skip > 0) path = Path(path.c_str() + skip);
      CZL_XmlDoc* doc = element->GetDocument();
      if (doc != nullptr && doc->GetFileName()[0] != '\0') {
        Path including(doc->GetFileName());
        including.Replace('/', '\\');
        const int slash = including.FindLast('\\');
        if (slash >= 0) {
          Path full(including.c_str(), slash + 1);
          full.Append(path);
          path = full;
          // After runs only when a folder was put in front. When the including document has no
          // file name, or a name without a folder, the path is opened as Before left it.
          if (pathHook != nullptr) pathHook->After(path);
        }
      }
      if (ReadExternal(path.c_str(), pathHook, chain)) {
        // Set after ReadExternal because reading the external root goes through this same content
        // and resets the field. It keeps the text as written, not the full path.
        m_externalFile = Path(written);
        return true;
      }
    }
  }
  m_externalFile = Path();
  if (m_class == nullptr) return true;
  // The element may call for another class than the declared one. This has to come before the name
  // tables and the child index, as both use the slot numbers of the final class.
  SetClass(XmlMetadataReader::GetElementClass(element, m_class));

  const ReadChain::Names& names = chain.NamesOf(m_class, m_slots.Count());
  // The element's children grouped by the property their tag names, in document order: one pass
  // over the children and one tag conversion per child, whatever the number of properties.
  ReadChain::ChildIndex& index = chain.IndexChildren(element, names);
  // Attributes are read from the node itself unless a document type could add defaults to them.
  xmlNode* node = ParsedElementNode(element);
  if (node != nullptr && node->doc != nullptr && (node->doc->intSubset != nullptr || node->doc->extSubset != nullptr)) {
    node = nullptr;
  }
  char value[kValueSize];
  for (int slot = 0; slot < m_slots.Count(); ++slot) {
    const Property* property = GetProperty(slot);
    if (property == nullptr) continue;
    const char16_t* name = names.wide[slot].c_str();
    const int first = index.start[slot];
    const int count = index.start[slot + 1] - first;
    if (!names.isRecord[slot]) {
      // Names of kDirectNameSize bytes or more go through the element's calls, so that the result
      // for them is the one those calls give.
      if (node != nullptr && names.utf8[slot].size() < kDirectNameSize) {
        ReadAttribute(node, element, slot, names.utf8[slot].c_str(), name);
      } else if (element->HasAttribute(name)) {
        Narrow(element->GetAttributeW(name), value, sizeof value);
        if (value[0] != '\0') SetValueText(slot, value);
      }
      // Child elements are handled after the attribute, so when a property is given both ways the
      // child wins. Unlike an empty attribute, an empty child element does set an empty text.
      if (count == 0) continue;
      if (count == 1) {
        int length = 0;
        if (const char* text = AsciiChildText(index.children[first], kValueSize, &length)) {
          SetSlotText(m_slots[slot], text, static_cast<size_t>(length));
        } else {
          ChildText(index.children[first], value, sizeof value);
          SetValueText(slot, value);
        }
        continue;
      }
      JoinChildTexts(index.children.data() + first, count, slot);
      continue;
    }
    if (count == 0) continue;
    ResizeChildren(slot, count);
    for (int n = 0; n < count; ++n) {
      DataContent* content = GetChild(slot, n);
      if (content == nullptr) continue;
      if (content->GetClass() == nullptr) content->SetClass(property->GetClass());
      // The recursion takes the next depth of the chain, so index and names of this element stay
      // valid through the loop.
      content->ReadElement(index.children[first + n], pathHook, chain);
    }
  }
  // The early returns above happen before IndexChildren, so this is the one place where the depth
  // has to be given back.
  chain.ReleaseIndex();
  return true;
}

// Refuses files still open further out, which stops files that include each other. The key is
// taken off the chain after reading, so two siblings may name the same file and both get it.
bool DataContent::ReadExternal(const char* path, PathHook* pathHook, ReadChain& chain) {
  const Path key = Normalised(path);
  for (const Path& open : chain.files) {
    if (open == key) {
      Log().Warning("\"%s\" is already being read: the external file is not read again", path);
      return false;
    }
  }
  // The outermost document counts too when it has a file name, since ReadXml put it on the chain.
  if (chain.files.Count() >= kMaxExternalDepth) {
    Log().Warning("external files nested deeper than %d: \"%s\" is not read", kMaxExternalDepth, path);
    return false;
  }
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr ? manager->OpenDocument(path, true) : nullptr;
  if (doc == nullptr) return false;
  bool result = manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
  if (result) {
    chain.files.PushBack(key);
    result = ReadElement(doc->GetRoot(), pathHook, chain);
    chain.files.PopBack();
  }
  // Closed on success as well as on failure. The slots hold copies of the texts, so nothing in the
  // content points into the document afterwards.
  manager->Close(doc);
  return result;
}

// Writes only the slots that hold something, which lets contents be applied one over another: if a
// base sets two members and the next content sets one of them, the other keeps the base's value. A
// null target is replaced by a new instance of the content's class, so the caller has to take the
// returned pointer.
void* DataContent::Apply(void* target, const CollectionMergeMode* mergeMode) const {
  if (m_class == nullptr) return target;
  if (target == nullptr) target = m_class->CreateInstance();
  if (target == nullptr) return nullptr;
  for (int index = 0; index < m_slots.Count(); ++index) {
    const Slot& slot = m_slots[index];
    const Property* property = GetProperty(index);
    if (property == nullptr) continue;
    if (IsRecordProperty(*property)) {
      if (slot.children != nullptr) ApplyCollection(*property, *slot.children, target, mergeMode);
    } else if (slot.Text() != nullptr) {
      ApplyText(*property, slot.Text(), target);
    }
  }
  return target;
}

namespace {

// The items of a ';' list (one more than its separators), and its length when asked.
int ItemCount(const char* text, size_t* length = nullptr) {
  int items = 1;
  size_t n = 0;
  for (; text[n] != '\0'; ++n) items += text[n] == ';' ? 1 : 0;
  if (length != nullptr) *length = n;
  return items;
}

// Text to value as Property::ParseValue gives it. Reals and texts, the most common members, take
// their handlers' own conversions directly, without the dispatch.
void ParseInto(const Property& property, void* element, const char* text) {
  static const KIV::Metadata::Type* const real = KIV::Metadata::MetadataTypeHandler<KIV::GReal>::Instance();
  static const KIV::Metadata::Type* const string = KIV::Metadata::MetadataTypeHandler<KIV::GString>::Instance();
  const KIV::Metadata::Type* handler = property.GetTypeHandler();
  if (handler == real) {
    float value = 0.0f;
    // A text that is not a number leaves the member as it was.
    if (KIV::Metadata::TextCodec::ParseFloat(text, &value)) std::memcpy(element, &value, sizeof value);
  } else if (handler == string) {
    static_cast<KIV::GString*>(element)->Assign(text);
  } else {
    property.ParseValue(element, text);
  }
}

}  // namespace

void DataContent::ApplyText(const Property& property, const char* text, void* target) const {
  // Tested before Resize, so a read-only property keeps its size as well as its values.
  if (property.GetAccessor() != nullptr && property.GetAccessor()->IsReadOnly()) return;
  size_t length = 0;
  const int items = ItemCount(text, &length);
  property.Resize(target, items);
  // A single item too long for a token takes the loop below, which cuts it to kTokenSize - 1
  // characters. An empty text goes there too and parses nothing, as the loop ends at once.
  if (items == 1 && length > 0 && length < CStringTokenizer::kTokenSize) {
    // One whole item: what the tokenizer would give is the text itself.
    void* element = property.GetDataPtr(target, 0);
    if (element != nullptr) ParseInto(property, element, text);
    return;
  }
  // The items as the tokenizer splits them (runs of ';' give no empty items, an item keeps its
  // first kTokenSize - 1 characters), without its fixed buffers.
  char token[CStringTokenizer::kTokenSize];
  const char* p = text;
  while (*p == ';') ++p;
  for (int n = 0; *p != '\0' && n < items; ++n) {
    const char* end = p;
    while (*end != '\0' && *end != ';') ++end;
    const size_t length = std::min(static_cast<size_t>(end - p), sizeof token - 1);
    std::memcpy(token, p, length);
    token[length] = '\0';
    void* element = property.GetDataPtr(target, n);
    if (element != nullptr) ParseInto(property, element, token);
    // Skipping the whole run of separators is what keeps empty items out: "a;;b" gives "a" and
    // then "b", stored in neighbouring elements.
    p = end;
    while (*p == ';') ++p;
  }
}

namespace {

// The element object of a collection slot: the pointed-to object of pointer properties.
void* ElementObject(const Property& property, void* slot) {
  if (slot == nullptr) return nullptr;
  return property.IsIndirect() ? *static_cast<void**>(slot) : slot;
}

// Gives the number that ApplyCollection compares with Hash64 of a child's key text. A CObjectId
// gives its stored number, so matching relies on that number being the hash of the same text;
// other types are formatted to text and hashed.
KIV::uint64 ElementKey(const Property& identifier, const void* element) {
  const void* value = identifier.GetDataPtr(element, 0);
  if (value == nullptr) return KIV::Hash64("");
  if (identifier.GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance()) {
    return static_cast<const CObjectId*>(value)->ToUInt64();
  }
  if (identifier.GetTypeHandler() == KIV::Metadata::MetadataTypeHandler<KIV::GString>::Instance()) {
    // The text PrintValue would give, unless it would cut it.
    const KIV::GString& name = *static_cast<const KIV::GString*>(value);
    if (name.Length() < kKeyTextSize) return KIV::Hash64(name.c_str());
  }
  char text[kKeyTextSize];
  if (!identifier.PrintValue(value, text, sizeof text) && text[0] == '\0') text[0] = '\0';
  return KIV::Hash64(text);
}

// Whether content of class cls may be written into an element that property holds: an embedded
// element is exactly the structure class, so a content of a derived class would write past it.
bool Fits(const Property& property, const Class* cls, void* object) {
  // The element's class has to be the content's class or derived from it, so a base-class content
  // may go over a derived object but not the other way round. A null object always fits, because
  // Apply will then create one of the content's own class.
  const Class* structure = property.GetClass();
  if (cls == nullptr || structure == nullptr) return false;
  if (object == nullptr) return true;
  const Class* actual = property.IsIndirect() ? structure->ResolveType(object, nullptr) : structure;
  return actual->IsA(cls);
}

}  // namespace

// Works in three steps: choose a position for each child, resize the collection once, then apply
// the children. With existing ids A, B and children B, C, the positions are 1 and 2 and the
// collection grows to 3; A is not touched. The target's count is read again after Resize, as it
// may differ from the one asked for.
void DataContent::ApplyCollection(const Property& property, const KIV::CGrowableArray<DataContent*>& children,
                                  void* target, const CollectionMergeMode* mergeMode) const {
  const Class* structure = property.GetClass();
  const int n = children.Count();
  int existing = property.GetCount(target);
  const CollectionMergeMode mode = mergeMode != nullptr ? *mergeMode : eMergeByIds;
  // The pointed-to objects are destroyed before the resize, since afterwards their addresses would
  // be gone. They go through the instancer of their actual class, which may be derived from the
  // declared one.
  if (mode == eFullReplace) {
    if (property.IsIndirect()) {
      for (int i = 0; i < existing; ++i) {
        void** slot = static_cast<void**>(property.GetDataPtr(target, i));
        if (slot == nullptr || *slot == nullptr) continue;
        const Class* actual = structure->ResolveType(*slot, nullptr);
        if (actual->GetInstancer() != nullptr) actual->GetInstancer()->Destroy(*slot);
        *slot = nullptr;
      }
    }
    // When the property refuses to become empty, existing stays and the children are laid over the
    // elements that remain.
    if (property.Resize(target, 0)) existing = 0;
  }
  KIV::CGrowableArray<int> targets;
  targets.Reserve(n);
  int total = existing;
  const Property* identifier = structure->GetIdentifierProperty();
  if (identifier != nullptr) {
    // The existing elements' keys with their positions, sorted: of a repeated key the last position
    // is found (one block instead of a map node per element).
    std::vector<std::pair<KIV::uint64, int>> positions;
    positions.reserve(static_cast<size_t>(existing));
    for (int i = 0; i < existing; ++i) {
      const void* element = ElementObject(property, property.GetDataPtr(target, i));
      if (element != nullptr) positions.emplace_back(ElementKey(*identifier, element), i);
    }
    std::sort(positions.begin(), positions.end());
    for (const DataContent* child : children) {
      const char* key = child->GetValueText(child->GetIdentifierIndex());
      int position = -1;
      if (key != nullptr) {
        const KIV::uint64 hash = KIV::Hash64(key);
        // Pairs sort by hash and then by position, and INT_MAX is above any position, so the entry
        // just before the bound is the last one with this hash. With (h, 0) and (h, 4) the bound
        // falls after (h, 4) and position 4 is used.
        const auto after = std::upper_bound(positions.begin(), positions.end(), std::make_pair(hash, INT_MAX));
        if (after != positions.begin() && (after - 1)->first == hash) position = (after - 1)->second;
      }
      // A child without a key, or with one not found, gets a new place at the end. positions is
      // not extended, so two children with the same new key get two elements.
      targets.PushBack(position >= 0 ? position : total++);
    }
  } else {
    // Without an identifier children and elements pair up by index: two children over five
    // elements change the first two and leave the other three.
    for (int j = 0; j < n; ++j) targets.PushBack(j);
    if (n > total) total = n;
  }
  if (total != property.GetCount(target)) property.Resize(target, total);
  const int count = property.GetCount(target);
  if (property.IsIndirect()) {
    // Slots added by the resize have to be null, as a null object is what makes Apply create an
    // instance instead of writing through the pointer.
    for (int i = existing; i < count; ++i) {
      void** slot = static_cast<void**>(property.GetDataPtr(target, i));
      if (slot != nullptr) *slot = nullptr;
    }
  }
  for (int j = 0; j < n && j < count; ++j) {
    void* slot = targets[j] < count ? property.GetDataPtr(target, targets[j]) : nullptr;
    if (slot == nullptr) continue;
    void* object = ElementObject(property, slot);
    // An embedded element has no pointer of its own, so the slot address itself is tested.
    if (!Fits(property, children[j]->GetClass(), property.IsIndirect() ? object : slot)) {
      Log().Warning("a \"%s\" entry of another class is not applied", property.GetName());
      continue;
    }
    if (!property.IsIndirect() && object == nullptr) continue;
    void* result = children[j]->Apply(object, mergeMode);
    // Apply returns either the object it was given or the one it created; storing it hands a new
    // object to the collection.
    if (property.IsIndirect()) *static_cast<void**>(slot) = result;
  }
}

// --- reflection

const KIV::Metadata::Enum* DataContent::GetMergeModeEnum() {
  // The count passed to s_enum has to match the number of items here, and the names are the
  // spellings of the modes in data.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"eFullReplace", eFullReplace}, {"eMergeByIds", eMergeByIds}};
  static const KIV::Metadata::Enum s_enum(KIV::Hash64("LayeredData::DataContent::CollectionMergeMode"), kItems, 2);
  return &s_enum;
}

// The overload is picked by the argument's type; its value is not used.
const KIV::Metadata::Enum* GetEnumMetadata(DataContent::CollectionMergeMode) { return DataContent::GetMergeModeEnum(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Yields two arguments, the offset and the size of a member. offsetof is only conditionally
// supported for types that are not standard layout, hence the warning switched off around its
// uses.
#define LAYERED_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// The pattern of the GetMetadata functions here: the class and its properties are statics, and the
// guard lets only the first call fill them in. The array size, the filled entries and the count
// given to SetProperties have to agree when a property is added.
Class* DataContent::ApplyOptions::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ApplyOptions> s_instancer;
  static Class s_class(sizeof(ApplyOptions), nullptr, 0, "DataContentApplyOptions", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[1];
  if (build.First()) {
    MakeProperty<CollectionMergeMode>(s_properties[0], "CollectionMergeMode",
                                      LAYERED_MEMBER(ApplyOptions, mergeMode), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

Class* DataContent::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<DataContent> s_instancer;
  static Class s_class(sizeof(DataContent), nullptr, 0, "DataContent", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[1];
  if (build.First()) {
    // Describes the class pointer alone; the slots are built from that class at run time and are
    // not reflected.
    MakeProperty<Class*>(s_properties[0], "Class", LAYERED_MEMBER(DataContent, m_class), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

Class* DataLayer::Config::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Config> s_instancer;
  static Class s_class(sizeof(Config), nullptr, 0, "LayerConfig", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[3];
  if (build.First()) {
    // Name and Parent are ids, which LoadLayers compares to link the layers; File is kept as
    // written and resolved when the layer is read.
    MakeProperty<CObjectId>(s_properties[0], "Name", LAYERED_MEMBER(Config, Name), false);
    MakeProperty<CObjectId>(s_properties[1], "Parent", LAYERED_MEMBER(Config, Parent), false);
    MakeProperty<GString>(s_properties[2], "File", LAYERED_MEMBER(Config, File), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

Class* DataManager::ExternalFileEntry::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<ExternalFileEntry> s_instancer;
  static Class s_class(sizeof(ExternalFileEntry), nullptr, 0, "ExternalFileEntry", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[2];
  if (build.First()) {
    MakeProperty<GString>(s_properties[0], "DataPath", LAYERED_MEMBER(ExternalFileEntry, DataPath), false);
    MakeProperty<GString>(s_properties[1], "FileName", LAYERED_MEMBER(ExternalFileEntry, FileName), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

Class* DataManager::LayerConfig::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<LayerConfig> s_instancer;
  static Class s_class(sizeof(LayerConfig), nullptr, 0, "LayerConfig", nullptr, 0, nullptr, &s_instancer, nullptr);
  static Property s_properties[3];
  if (build.First()) {
    MakeProperty<DataContent::ApplyOptions>(s_properties[0], "ApplyDataOptions", LAYERED_MEMBER(LayerConfig, applyDataOptions), false);
    // An array of pointers, so the entries are separate objects that the LayerConfig destructor
    // has to destroy.
    MakeArrayProperty<DataLayer::Config*>(s_properties[1], "Layer", LAYERED_MEMBER(LayerConfig, layers), false);
    MakeArrayProperty<ExternalFileEntry>(s_properties[2], "ExternalFileEntry",
                                         LAYERED_MEMBER(LayerConfig, externalFiles), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

#undef LAYERED_MEMBER
#pragma GCC diagnostic pop

// Uses the instancer that the class metadata names for Config, as the entries are owned here
// through plain pointers. LoadLayers copies what it needs into the layers before the layout goes
// away.
DataManager::LayerConfig::~LayerConfig() {
  for (DataLayer::Config* config : layers) {
    if (config != nullptr) DataLayer::Config::GetMetadata()->GetInstancer()->Destroy(config);
  }
}

// --- ContentBlender

template <class T>
void ContentBlender::Grow(KIV::CGrowableArray<T>& array) {
  if (array.Count() < array.Capacity()) return;
  const int twice = array.Count() * 2;
  array.Reserve(twice > 16 ? twice : 16);
}

// Replaces the previous capture. The entries hold addresses inside target, so target must stay
// alive, and its arrays must not be resized, for as long as Blend is used.
void ContentBlender::Capture(const DataContent& content, void* target) {
  m_floats.Clear();
  m_colors.Clear();
  Collect(content, target);
}

// Walks the content beside the target and descends into embedded records. Records pair with
// elements by index, not by identifier as in ApplyCollection, and pointer properties are left out.
void ContentBlender::Collect(const DataContent& content, void* target) {
  if (target == nullptr || content.GetClass() == nullptr) return;
  for (int index = 0; index < content.m_slots.Count(); ++index) {
    const DataContent::Slot& slot = content.m_slots[index];
    const Property* property = content.GetProperty(index);
    if (property == nullptr) continue;
    if (DataContent::IsRecordProperty(*property)) {
      if (slot.children == nullptr || property->IsIndirect()) continue;
      const int count = property->GetCount(target);
      for (int i = 0; i < slot.children->Count() && i < count; ++i) {
        void* element = property->GetDataPtr(target, i);
        // The same class rule as in Fits, tested before going down so that the child's properties
        // are only used on an element that has them.
        if (element != nullptr && property->GetClass()->IsA((*slot.children)[i]->GetClass())) {
          Collect(*(*slot.children)[i], element);
        }
      }
      continue;
    }
    if (slot.Text() == nullptr || property->IsIndirect()) continue;
    const bool isReal = property->GetXmlType() == KIV::Metadata::kXmlReal;
    const bool isColor = property->GetXmlType() == KIV::Metadata::kXmlColor;
    if (!isReal && !isColor) continue;
    const int items = ItemCount(slot.Text());
    // The target's array gets its final size now, before element addresses are taken, so capturing
    // can already change the target even if Blend is never called.
    property->Resize(target, items);
    CStringTokenizer tokens(slot.Text(), ";");
    for (int n = 0; !tokens.atEnd && n < items; ++n, tokens.Next()) {
      void* element = property->GetDataPtr(target, n);
      if (element == nullptr) continue;
      if (isReal) {
        float value = 0.0f;
        property->ParseValue(&value, tokens.token);
        Grow(m_floats);
        // The destination is written as a float later on, so this relies on kXmlReal members being
        // floats.
        m_floats.PushBack({value, static_cast<float*>(element)});
      } else {
        ColorTarget entry{{0, 0, 0, 0}, static_cast<KIV::uint8*>(element)};
        property->ParseValue(entry.value, tokens.token);
        Grow(m_colors);
        m_colors.PushBack(entry);
      }
    }
  }
}

// Moves from the present value of the destination, not from a remembered start, so calls add up:
// from 0 to 8 with factor 0.5, the first call gives 4 and the second 6.
void ContentBlender::Blend(float factor) {
  for (FloatTarget& entry : m_floats) {
    const float current = *entry.destination;
    // Positive infinity on either side leaves the destination as it is, since interpolating with
    // it would give infinity or no number at all.
    if (std::isinf(current) && current > 0.0f) continue;
    if (std::isinf(entry.value) && entry.value > 0.0f) continue;
    const double d = current;
    *entry.destination = static_cast<float>(d + (static_cast<double>(entry.value) - d) * factor);
  }
  // The factor as a 16.16 fixed-point number. From 10 to 20 with factor 0.5, a is 32768 and the
  // step is 10 * 32768 / 65536 = 5, giving 15. The division cuts toward zero, so a difference of 1
  // at that factor does not move.
  const KIV::int32 a = static_cast<KIV::int32>(factor * 65536.0f);
  for (ColorTarget& entry : m_colors) {
    KIV::uint8* d = entry.destination;
    const KIV::uint8* t = entry.value;
    for (int c = 0; c < 4; ++c) {
      const KIV::int32 step = (static_cast<KIV::int32>(t[c]) - static_cast<KIV::int32>(d[c])) * a / 65536;
      d[c] = static_cast<KIV::uint8>((d[c] + step) & 0xFF);
    }
  }
}

// --- DataLayer

DataLayer::~DataLayer() = default;

void DataLayer::Clear() { m_content.Clear(); }

// Copies names only; the parent pointer is set by the manager, which knows the other layers.
void DataLayer::SetConfig(const Config& config) {
  m_name = config.Name;
  m_parentName = config.Parent;
  m_file = Path(config.File.c_str());
}

// Applies the outermost ancestor first and this layer last, so the nearer layer wins. The parent's
// m_resolvedData is put back because its result here belongs to the child's object, not to an
// application of the parent itself.
void* DataLayer::ApplyChain(void* target, const DataContent::CollectionMergeMode* mergeMode) {
  if (m_parent != nullptr) {
    void* saved = m_parent->m_resolvedData;
    target = m_parent->ApplyChain(target, mergeMode);
    m_parent->m_resolvedData = saved;
  }
  m_resolvedData = m_content.Apply(target, mergeMode);
  return m_resolvedData;
}

// --- DataManager

DataManager::DataManager() : m_pathKeys(new TextReplacer(true, 16)), m_writtenKeys(new TextReplacer(false, 16)) {
  m_layers.Reserve(16);
}

DataManager::~DataManager() {
  ClearLayers();
  m_registeredFiles.Free();
  m_pathKeys->Clear();
  delete m_pathKeys;
  delete m_writtenKeys;
  ReleaseDocuments();
}

// Keys have to be added here and not to one replacer alone, or Resolve would find that its two
// forms differ and give up the written spelling.
void DataManager::AddPathKey(const char* name, const char* value) {
  m_pathKeys->AddKey(name, value);
  m_writtenKeys->AddKey(name, value);
}

// The key gets the path without one trailing separator, so "TRACKS/X/" is entered as "TRACKS/X";
// m_trackPath keeps the text as given.
void DataManager::SetTrackPath(const char* path) {
  m_trackPath = Path(path != nullptr ? path : "");
  Path key(m_trackPath);
  if (!key.IsEmpty()) {
    const char last = key.c_str()[key.Length() - 1];
    if (last == '\\' || last == '/') key = Path(key.c_str(), key.Length() - 1);
  }
  AddPathKey("Track", key.c_str());
}

// Makes a base path that is not empty end in a separator, because Resolve and LoadLayers append
// file names straight to it.
void DataManager::SetBasePath(const char* path) {
  m_basePath = Path(path != nullptr ? path : "");
  if (!m_basePath.IsEmpty()) {
    const char last = m_basePath.c_str()[m_basePath.Length() - 1];
    if (last != '\\' && last != '/') m_basePath.Append("\\");
  }
}

bool DataManager::ResolvePath(Path& path) const { return Resolve(path, nullptr); }

// Brings path to the upper-case full form used for comparing and as cache key. With the base
// "D:\GAME\", "cars/a.xml" becomes "D:\GAME\CARS\A.XML", and written receives
// "D:\GAME\cars\a.xml". Both are already changed when an overlong path is refused.
bool DataManager::Resolve(Path& path, Path* written) const {
  if (m_pathHook != nullptr) m_pathHook->Before(path);
  path.Replace('/', '\\');
  Path asWritten;
  // With a hook in place no second form is kept, since the hook changes only path; written is then
  // the same as the resolved path.
  if (written != nullptr && m_pathHook == nullptr) {
    asWritten = path;
    m_writtenKeys->Apply(asWritten);
  }
  m_pathKeys->Apply(path);
  // A path with a colon already names its drive and gets no base in front.
  if (!path.IsEmpty() && path.Find(":") < 0) {
    Path full(m_basePath);
    full.Append(path);
    path = full;
    if (!asWritten.IsEmpty()) {
      Path fullWritten(m_basePath);
      fullWritten.Append(asWritten);
      asWritten = fullWritten;
    }
  }
  path.ToUpperCase();
  if (m_pathHook != nullptr) m_pathHook->After(path);
  if (written != nullptr) {
    *written = path;
    if (!asWritten.IsEmpty()) {
      Path upper(asWritten);
      upper.ToUpperCase();
      // The written form is used only if it differs from path in nothing but letter case;
      // otherwise it might name another file.
      if (upper == path) *written = asWritten;
    }
  }
  if (path.Length() > kMaxPathLength) {
    Log().Warning("path of %d characters refused: \"%.64s...\"", path.Length(), path.c_str());
    return false;
  }
  return true;
}

// Expects a path that has been through ResolvePath, as the cache compares the text exactly as it
// is given. The document stays owned by the cache and must not be closed by the caller.
CZL_XmlDoc* DataManager::GetDocument(const Path& resolvedPath) { return OpenCached(resolvedPath, resolvedPath); }

// The key comes from the resolved path and the file is opened by openPath, so different spellings
// of one file share a document. Failures are not remembered, and the next call tries again.
CZL_XmlDoc* DataManager::OpenCached(const Path& resolvedPath, const Path& openPath) {
  const KIV::uint64 key = CObjectId(resolvedPath.c_str()).ToUInt64();
  const auto found = m_documents.find(key);
  if (found != m_documents.end()) return found->second;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr ? manager->OpenDocument(openPath.c_str(), true) : nullptr;
  if (doc == nullptr) return nullptr;
  if (!manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    manager->Close(doc);
    return nullptr;
  }
  m_documents[key] = doc;
  return doc;
}

// Documents handed out by GetDocument are no longer valid after this. Layer contents are not
// affected, as they hold copies of their texts.
void DataManager::ReleaseDocuments() {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  for (auto& entry : m_documents) {
    if (manager != nullptr) manager->Close(entry.second);
  }
  m_documents.clear();
}

// The old layers are dropped before the new file is looked at, so after a failure the manager has
// none. Layer files are not read here; that waits for LoadPendingLayers or ApplyLayer.
bool DataManager::LoadLayers(const char* fileName, bool skipExistenceCheck) {
  m_layoutFile = Path(fileName != nullptr ? fileName : "");
  ClearLayers();
  Path full(m_layoutFile);
  if (full.Find(":") < 0) {
    full = m_basePath;
    full.Append(m_layoutFile);
  }
  if (!skipExistenceCheck && !FileExists(full.c_str())) return false;
  XmlMetadataReader reader;
  LayerConfig* layout = static_cast<LayerConfig*>(reader.ReadFile(full.c_str(), nullptr, LayerConfig::GetMetadata()));
  if (layout == nullptr) return false;
  for (DataLayer::Config* config : layout->layers) {
    if (config == nullptr) continue;
    DataLayer* layer = new DataLayer();
    layer->SetConfig(*config);
    m_layers.PushBack(layer);
  }
  // Linking is a second pass because a layer may name a parent that comes later in the file. A
  // parent name that is not found gives null, which makes the layer a root.
  for (DataLayer* layer : m_layers) {
    layer->m_manager = this;
    if (layer->m_parentName == CObjectId()) continue;
    DataLayer* parent = FindLayer(layer->m_parentName);
    // A link that closes a cycle would make every application endless: the layer stays a root.
    for (DataLayer* up = parent; up != nullptr; up = up->m_parent) {
      if (up == layer) {
        Log().Warning("layer parents form a cycle in \"%s\": a parent link is dropped", full.c_str());
        parent = nullptr;
        break;
      }
    }
    layer->m_parent = parent;
  }
  m_mergeMode = layout->applyDataOptions.mergeMode;
  LayerConfig::GetMetadata()->GetInstancer()->Destroy(layout);
  return true;
}

// Deletes the layers, including those given to AddLayer, so pointers from FindLayer or AddLayer
// end here.
void DataManager::ClearLayers() {
  for (DataLayer* layer : m_layers) {
    layer->Clear();
    delete layer;
  }
  m_layers.Clear();
}

// The manager takes ownership of the layer. Its parent is looked up among the layers added so far,
// so parents have to be added before their children.
DataLayer* DataManager::AddLayer(DataLayer* layer) {
  if (layer == nullptr) return nullptr;
  layer->m_manager = this;
  if (layer->m_parentName != CObjectId()) layer->m_parent = FindLayer(layer->m_parentName);
  m_layers.PushBack(layer);
  RegisterFile(layer->m_file.c_str());
  return layer;
}

DataLayer* DataManager::FindLayer(CObjectId name) const {
  for (DataLayer* layer : m_layers) {
    if (layer->m_name == name) return layer;
  }
  return nullptr;
}

bool DataManager::RegisterFile(const char* file) {
  Path resolved(file != nullptr ? file : "");
  ResolvePath(resolved);
  // Given the unresolved name, because IsFileRegistered resolves its argument itself and then
  // compares in the same form as the stored one.
  if (IsFileRegistered(file)) return false;
  m_registeredFiles.PushBack(resolved);
  return true;
}

bool DataManager::IsFileRegistered(const char* file) const {
  Path resolved(file != nullptr ? file : "");
  ResolvePath(resolved);
  for (const Path& registered : m_registeredFiles) {
    if (registered == resolved) return true;
  }
  return false;
}

// The content needs its class by now, since reading without one stores no values. On failure
// m_loaded stays false, so the layer is tried again at the next chance.
bool DataManager::ReadLayer(DataLayer& layer) {
  Path path(layer.m_file);
  Path written;
  if (!Resolve(path, &written)) return false;
  CZL_XmlDoc* doc = OpenCached(path, written);
  if (doc == nullptr) return false;
  layer.m_content.ReadXml(doc->GetRoot(), m_pathHook);
  layer.m_loaded = true;
  return true;
}

// Makes the files be read again on next use. A layer with m_keepContent holds on to its values
// meanwhile, and what the new read does not mention stays as it was.
void DataManager::Reset() {
  ReleaseDocuments();
  for (DataLayer* layer : m_layers) {
    layer->m_loaded = false;
    if (!layer->m_keepContent) layer->Clear();
  }
}

// Sets no class, so contents are read with the class they already have. A layer that fails does
// not stop the others; the result tells whether at least one was read.
bool DataManager::LoadPendingLayers() {
  bool any = false;
  for (DataLayer* layer : m_layers) {
    if (!layer->m_loaded && ReadLayer(*layer)) any = true;
  }
  return any;
}

// Loads what is missing along the parent chain, then applies from the root down. If the root sets
// a member to 10 and this layer sets it to 12, the object ends with 12. The object may be created
// on the way, so the caller has to use the returned pointer.
void* DataManager::ApplyLayer(DataLayer* layer, const Class* cls, void* target) {
  if (layer == nullptr) return target;
  for (DataLayer* up = layer; up != nullptr; up = up->m_parent) {
    if (up->m_loaded) continue;
    // Comes before the read because the class decides which tags and attributes are kept.
    up->m_content.SetClass(cls);
    ReadLayer(*up);
  }
  if (layer->m_parent != nullptr) {
    void* saved = layer->m_parent->m_resolvedData;
    target = layer->m_parent->ApplyChain(target, &m_mergeMode);
    layer->m_parent->m_resolvedData = saved;
  }
  layer->m_resolvedData = layer->m_content.Apply(target, &m_mergeMode);
  return layer->m_resolvedData;
}

// An unknown name gives target back unchanged, which may be null.
void* DataManager::ApplyLayerByName(CObjectId name, const Class* cls, void* target) {
  DataLayer* layer = FindLayer(name);
  return layer != nullptr ? ApplyLayer(layer, cls, target) : target;
}

}  // namespace LayeredData

namespace LayeredData {

// Start-up objects: the layout and content classes exist before anything reads a layout.
extern const KIV::Metadata::Class* const g_forcedLayeredDataClasses[];
// The extern declaration above gives the array external linkage, which a const object at namespace
// scope would not have by itself. Filling it calls the GetMetadata functions at start-up.
const KIV::Metadata::Class* const g_forcedLayeredDataClasses[] = {
    DataContent::GetMetadata(), DataContent::ApplyOptions::GetMetadata(), DataLayer::Config::GetMetadata(),
    DataManager::LayerConfig::GetMetadata(), DataManager::ExternalFileEntry::GetMetadata()};

}  // namespace LayeredData
