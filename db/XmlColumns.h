#pragma once
// The XML access of the database tables: opening a table file and the column readers every record
// reader uses.
//
// Column readers answer whether they took the column; an absent column (or one whose text a bool
// reader does not know) leaves the member as it was. Attribute readers look up an attribute of the
// record element; element readers are given one child and take it when its tag equals the column
// name ignoring ASCII case.
//
// Limits: keys and strings hold at most 1023 characters after narrowing, text names at most 127. A
// longer text is refused with an error naming the file and the column, never cut: two long keys with
// a common beginning would otherwise merge into one. A refused key is counted (CountRefusedKeys) so
// that the table does not store the record it belongs to.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlDoc;
class CZL_XmlElement;

namespace TextLib {
class TextEntry;
}

namespace DB {

static constexpr int kMaxKeyLength = 1023;
static constexpr int kMaxTextNameLength = 127;

// Opens and parses the file through the XML manager; the document with *root set, or null (root
// unchanged) when the file is missing or does not parse.
CZL_XmlDoc* OpenXmlDocument(const char* path, CZL_XmlElement** root);
// Releases a document of OpenXmlDocument; null is accepted.
void CloseXmlDocument(CZL_XmlDoc* document);

// True for a child that is an element (not a comment, not a text node).
bool IsRecordElement(CZL_XmlElement* element);
// The first child element and the next sibling element (comments and text nodes skipped); null at
// the end.
CZL_XmlElement* FirstChildElement(CZL_XmlElement* element);
CZL_XmlElement* NextChildElement(CZL_XmlElement* element);

// Calls take(child) for every child element, in document order.
template <class Take>
void ForEachChild(CZL_XmlElement* element, Take take) {
  for (CZL_XmlElement* child = FirstChildElement(element); child != nullptr; child = NextChildElement(child)) {
    take(child);
  }
}
// The element's tag equals name exactly (the record tags) or ignoring ASCII case (the columns).
bool TagIs(CZL_XmlElement* element, const char16_t* name);
bool TagIsNoCase(CZL_XmlElement* element, const char16_t* name);

bool ReadKeyAttribute(CObjectId& out, CZL_XmlElement* element, const char16_t* name);
bool ReadStringAttribute(KIV::TString<char>& out, CZL_XmlElement* element, const char16_t* name);
bool ReadIntAttribute(KIV::int32& out, CZL_XmlElement* element, const char16_t* name);
bool ReadFloatAttribute(float& out, CZL_XmlElement* element, const char16_t* name);
bool ReadBoolAttribute(bool& out, CZL_XmlElement* element, const char16_t* name);

bool ReadKeyElement(CObjectId& out, CZL_XmlElement* child, const char16_t* name);
bool ReadStringElement(KIV::TString<char>& out, CZL_XmlElement* child, const char16_t* name);
bool ReadFloatElement(float& out, CZL_XmlElement* child, const char16_t* name);
bool ReadBoolElement(bool& out, CZL_XmlElement* child, const char16_t* name);
// The attributes "entry" (the text name) and "row" of the child. A child without one of them, or
// with a name over the limit, is taken but leaves the entry unchanged (logged).
bool ReadTextEntryElement(TextLib::TextEntry& out, CZL_XmlElement* child, const char16_t* name);

// Refused keys since the last reset, on this thread (the loading thread resets it per record; a
// table read inside a record puts the outer record's count back when it is done).
void ResetRefusedKeys(int count = 0);
int CountRefusedKeys();

}  // namespace DB

// The child's integer value when its tag equals name ignoring ASCII case (0 for a text that is no
// number); false and out unchanged otherwise.
bool ReadXmlIntIfNamed(KIV::int32& out, CZL_XmlElement* child, const char16_t* name);
