/*
 * Turns the text of XML attributes and elements into typed record members. A reader first finds
 * its text, by attribute name or by comparing the child's tag, and then converts it; keys, strings
 * and text names go through one narrowing step that refuses text over the limit. Columns that are
 * found are reported to CZL_XmlReadTrace on the way. Refused keys also raise a per-thread counter,
 * through which the loading code learns that a record must not be stored.
 */
#include "db/XmlColumns.h"

#include "db/DBLog.h"
#include "genericlib/TextHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

namespace DB {

// A function-local static is built on the first call, so code that logs during the static
// initialisation of another source file still gets a finished context.
const KIV::LogContext& DatabaseLog() {
  static const KIV::LogContext log("/DB");
  return log;
}

const KIV::LogContext& RaceStatsInfoLog() {
  static const KIV::LogContext log("/DB/RaceStatsInfo");
  return log;
}

const KIV::LogContext& ConsistencyLog() {
  static const KIV::LogContext log("/DB/Consistency");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext* const g_databaseLogs[] = {&DatabaseLog(), &RaceStatsInfoLog(),
                                                                         &ConsistencyLog()};

namespace {

// Kept per thread, so tables loading on two threads do not mix their counts. KeyFromText is the
// one place that raises it.
thread_local int t_refusedKeys = 0;

const char* FileOf(CZL_XmlElement* element) {
  CZL_XmlDoc* document = element != nullptr ? element->GetDocument() : nullptr;
  return document != nullptr ? document->GetFileName() : "?";
}

// Logs a text over its limit, naming the file and the column.
void ReportTooLong(CZL_XmlElement* element, const char16_t* column, int limit) {
  char name[128];
  if (WStrToMultiByte(column, name, sizeof name) < 0) name[0] = '\0';
  DatabaseLog().Error("%s: column \"%s\" is longer than %d characters and is refused", FileOf(element), name, limit);
}

// The wide text narrowed into buffer (kMaxKeyLength + 1 bytes); false, logged, when it is too long.
bool NarrowColumn(const char16_t* text, char* buffer, int size, CZL_XmlElement* element, const char16_t* column) {
  // Null counts as empty text and narrows to an empty string, which is a success. A negative
  // result means the text did not fit.
  if (WStrToMultiByte(text != nullptr ? text : u"", buffer, size) >= 0) return true;
  // size includes the terminating zero, so a buffer of 1024 bytes reports a limit of 1023.
  ReportTooLong(element, column, size - 1);
  return false;
}

// out is assigned after the whole text has been narrowed, so a refused key leaves the old value in
// place. Callers get false for an absent key as well; the counter tells the two cases apart.
bool KeyFromText(CObjectId& out, const char16_t* text, CZL_XmlElement* element, const char16_t* column) {
  char buffer[kMaxKeyLength + 1];
  if (!NarrowColumn(text, buffer, sizeof buffer, element, column)) {
    ++t_refusedKeys;
    return false;
  }
  out.FromName(buffer);
  return true;
}

// A refused string is logged but not counted, so it does not keep its record out of the table.
bool StringFromText(KIV::TString<char>& out, const char16_t* text, CZL_XmlElement* element, const char16_t* column) {
  char buffer[kMaxKeyLength + 1];
  if (!NarrowColumn(text, buffer, sizeof buffer, element, column)) return false;
  out = buffer;
  return true;
}

// "yes"/"true" and "no"/"false" in any case; false for any other text.
bool BoolFromText(bool& out, const char16_t* text) {
  if (text == nullptr) return false;
  if (WStrCompareNoCase(text, u"yes") == 0 || WStrCompareNoCase(text, u"true") == 0) {
    out = true;
    return true;
  }
  if (WStrCompareNoCase(text, u"no") == 0 || WStrCompareNoCase(text, u"false") == 0) {
    out = false;
    return true;
  }
  return false;
}

// The attribute's text, or null when the element is null or lacks it.
const char16_t* AttributeText(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || name == nullptr || !element->HasAttribute(name)) return nullptr;
  // Reached when the attribute exists, so a column that was asked for but is absent does not
  // appear in the trace.
  CZL_XmlReadTrace::TookAttribute(element, name);
  return element->GetAttributeW(name);
}

}  // namespace

CZL_XmlDoc* OpenXmlDocument(const char* path, CZL_XmlElement** root) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || root == nullptr) return nullptr;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) return nullptr;
  // A table file may be absent (a content package need not bring every table): no report.
  if (!manager->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    // The document was already opened, so this path has to close it too. *root is still untouched.
    manager->Close(document);
    return nullptr;
  }
  *root = document->GetRoot();
  return document;
}

void CloseXmlDocument(CZL_XmlDoc* document) {
  if (document == nullptr) return;
  if (CZL_XmlMng* manager = CZL_XmlMng::GetInstance()) manager->Close(document);
}

bool IsRecordElement(CZL_XmlElement* element) { return element != nullptr && element->IsElement(); }

// With the children comment, text, Pilot, the comment fails IsRecordElement and NextChildElement
// walks on to Pilot.
CZL_XmlElement* FirstChildElement(CZL_XmlElement* element) {
  CZL_XmlElement* child = element != nullptr ? element->GetFirstChild() : nullptr;
  return IsRecordElement(child) || child == nullptr ? child : NextChildElement(child);
}

CZL_XmlElement* NextChildElement(CZL_XmlElement* element) {
  CZL_XmlElement* next = element != nullptr ? element->GetNext() : nullptr;
  while (next != nullptr && !IsRecordElement(next)) next = next->GetNext();
  return next;
}

// A match is recorded in the read trace, so call this to take an element, not merely to look at
// its tag. Case matters: "pilot" does not match u"Pilot".
bool TagIs(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || name == nullptr || WStrCompare(element->GetNameW(), name) != 0) return false;
  CZL_XmlReadTrace::TookElement(element);
  return true;
}

bool TagIsNoCase(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || name == nullptr || WStrCompareNoCase(element->GetNameW(), name) != 0) return false;
  CZL_XmlReadTrace::TookElement(element);
  return true;
}

bool ReadKeyAttribute(CObjectId& out, CZL_XmlElement* element, const char16_t* name) {
  const char16_t* text = AttributeText(element, name);
  return text != nullptr && KeyFromText(out, text, element, name);
}

bool ReadStringAttribute(KIV::TString<char>& out, CZL_XmlElement* element, const char16_t* name) {
  const char16_t* text = AttributeText(element, name);
  return text != nullptr && StringFromText(out, text, element, name);
}

bool ReadIntAttribute(KIV::int32& out, CZL_XmlElement* element, const char16_t* name) {
  const char16_t* text = AttributeText(element, name);
  if (text == nullptr) return false;
  out = WStrToInt(text);
  return true;
}

bool ReadFloatAttribute(float& out, CZL_XmlElement* element, const char16_t* name) {
  const char16_t* text = AttributeText(element, name);
  if (text == nullptr) return false;
  out = static_cast<float>(GenericLib::ZLwcstod(text, nullptr));
  return true;
}

bool ReadBoolAttribute(bool& out, CZL_XmlElement* element, const char16_t* name) {
  return BoolFromText(out, AttributeText(element, name));
}

bool ReadKeyElement(CObjectId& out, CZL_XmlElement* child, const char16_t* name) {
  if (!TagIsNoCase(child, name)) return false;
  return KeyFromText(out, child->GetStringW(), child, name);
}

bool ReadStringElement(KIV::TString<char>& out, CZL_XmlElement* child, const char16_t* name) {
  if (!TagIsNoCase(child, name)) return false;
  return StringFromText(out, child->GetStringW(), child, name);
}

bool ReadFloatElement(float& out, CZL_XmlElement* child, const char16_t* name) {
  if (!TagIsNoCase(child, name)) return false;
  out = child->GetFloat(out);
  return true;
}

bool ReadBoolElement(bool& out, CZL_XmlElement* child, const char16_t* name) {
  if (!TagIsNoCase(child, name)) return false;
  return BoolFromText(out, child->GetStringW());
}

bool ReadTextEntryElement(TextLib::TextEntry& out, CZL_XmlElement* child, const char16_t* name) {
  if (!TagIsNoCase(child, name)) return false;
  // The row is checked first: the entry text lives in the document's scratch buffer.
  const bool hasRow = child->HasAttribute(u"row");
  if (hasRow) CZL_XmlReadTrace::TookAttribute(child, u"row");
  const char16_t* entry = AttributeText(child, u"entry");
  char keyName[kMaxTextNameLength + 1];
  if (entry == nullptr || !hasRow) {
    char column[128];
    if (WStrToMultiByte(name, column, sizeof column) < 0) column[0] = '\0';
    DatabaseLog().Error("%s: text column \"%s\" lacks \"entry\" or \"row\"", FileOf(child), column);
    // The tag matched, so the column counts as taken although out keeps its value; false would say
    // that the child is another column.
    return true;
  }
  // A refused text name does not raise the refused-key count, so it does not cost the table the
  // record.
  if (!NarrowColumn(entry, keyName, sizeof keyName, child, name)) return true;
  // entry is already copied into keyName, so this lookup may overwrite the scratch buffer. The
  // cast keeps the low 16 bits: 7 stays 7, 65537 becomes 1.
  const KIV::uint16 row = static_cast<KIV::uint16>(WStrToInt(child->GetAttributeW(u"row")));
  out.SetKey(CObjectId(keyName), row);
  return true;
}

// The argument lets a nested table read restore the outer count: with 1 refusal outside, it saves
// 1, resets to 0 for its own records and finishes with ResetRefusedKeys(1).
void ResetRefusedKeys(int count) { t_refusedKeys = count; }
int CountRefusedKeys() { return t_refusedKeys; }

}  // namespace DB

bool ReadXmlIntIfNamed(KIV::int32& out, CZL_XmlElement* child, const char16_t* name) {
  if (!DB::TagIsNoCase(child, name)) return false;
  out = child->GetInt(out);
  return true;
}
