/*
 * Loads records from XML files into per-package groups and answers key and index lookups over
 * them. LoadPackage opens the document and finds the table's element, LoadElement turns its
 * matching children into records through the function pointers of the table's format, and Store
 * places them by the repeat rule. The lookups walk the groups in map order, so adding or removing
 * records can shift indices, while replacing or removing them ends the life of pointers handed out
 * earlier. DisciplinaryFlagsIdList follows the same pattern with keys held by value, without a
 * format or a destroy step.
 */
#include "db/ContentList.h"

#include "db/DBLog.h"
#include "db/XmlColumns.h"
#include "genericlib/TextHelpers.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// The element whose children are the records: the root, or with an element name the root's first
// child of that name (ignoring ASCII case). Null when there is none.
CZL_XmlElement* TableElement(CZL_XmlElement* root, const char* elementName) {
  if (root == nullptr || elementName == nullptr) return root;
  // The document's tag names are UTF-16, so the name is widened before the search.
  char16_t name[256];
  MultiByteToWStr(name, elementName, 256);
  return root->FindChild(name);
}

// Opens the file and hands the table's element to load; false when there is none.
template <class Load>
bool LoadTableFile(const char* path, const char* elementName, Load load) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = OpenXmlDocument(path, &root);
  if (document == nullptr) return false;
  CZL_XmlElement* element = TableElement(root, elementName);
  // load must take what it needs from the elements now, because the document is closed right
  // after. The result tells only that the element was found: a file whose records were all refused
  // still gives true.
  if (element != nullptr) load(element);
  CloseXmlDocument(document);
  return element != nullptr;
}

}  // namespace

ContentListBase::~ContentListBase() {
  for (auto& package : m_Packages) DestroyRecords(package.value);
  m_Packages.Free();
}

void ContentListBase::DestroyRecords(Records& records) {
  // The array holds untyped pointers, so freeing it alone would leave the records behind; the
  // format's destroy has to run on them first.
  for (void* record : records) m_Format.destroy(record);
  records.Free();
}

bool ContentListBase::LoadPackage(const char* path, const CObjectId& package, const char* elementName) {
  return LoadTableFile(path, elementName, [&](CZL_XmlElement* element) { LoadElement(element, package); });
}

void ContentListBase::LoadElement(CZL_XmlElement* element, const CObjectId& package) {
  if (element == nullptr) return;
  // The refused-key count is shared with nested loads, as when an element is loaded while another
  // table's record is being read. It is saved here and put back at the end: an outer record with 1
  // refused key is still dropped after an inner load has reset the count.
  const int outerRefused = CountRefusedKeys();
  for (CZL_XmlElement* child = FirstChildElement(element); child != nullptr; child = NextChildElement(child)) {
    if (!TagIs(child, m_Format.recordTag)) {
      ReadOtherElement(child);
      continue;
    }
    void* record = m_Format.create();
    if (record == nullptr) {
      DatabaseLog().Error("out of memory for a record of %s", child->GetDocument()->GetFileName());
      // Leaves the loop, not the method, so the outer count is still restored; records stored
      // before the failure stay in the table.
      break;
    }
    ResetRefusedKeys();
    m_Format.read(record, child);
    if (CountRefusedKeys() != 0) {
      // A key over its limit cannot be told from others: the record would merge with another.
      m_Format.destroy(record);
      continue;
    }
    // Store takes over the record and may destroy it, so it must not be used after this call.
    Store(record, package);
  }
  ResetRefusedKeys(outerRefused);
}

bool ContentListBase::Store(void* record, const CObjectId& package) {
  // The search for an equal key covers the groups of all packages, not just the one being loaded;
  // append tables skip it.
  if (m_Format.repeat != RepeatRule::kAppend) {
    const CObjectId& key = m_Format.keyOf(record);
    for (auto& group : m_Packages) {
      for (void*& slot : group.value) {
        if (m_Format.keyOf(slot) != key) continue;
        if (m_Format.repeat == RepeatRule::kIgnore) {
          m_Format.destroy(record);
          return false;
        }
        // key may refer into the new record, so only the old one is destroyed here. The slot is
        // reused, which keeps the record's global index as it was.
        m_Format.destroy(slot);
        slot = record;
        return true;
      }
    }
  }
  Records* records = m_Packages.GetOrInsert(package);
  if (records == nullptr || !records->PushBack(record)) {
    DatabaseLog().Error("out of memory for the records of a package");
    m_Format.destroy(record);
    return false;
  }
  return true;
}

void ContentListBase::RemovePackage(const CObjectId& package) {
  const int index = m_Packages.IndexOf(package);
  if (index < 0) return;
  DestroyRecords(m_Packages[index].value);
  m_Packages.EraseAt(index);
}

int ContentListBase::CountRecords() const {
  int count = 0;
  for (const auto& group : m_Packages) count += group.value.Count();
  return count;
}

// Takes each group's size off the index until it falls inside one. With groups of 3 and 2 records,
// index 4 becomes 1 and gives the second record of the second group; index 5 becomes 2, then 0,
// and ends as null.
void* ContentListBase::GetRecordPtrAt(KIV::uint32 index) const {
  for (const auto& group : m_Packages) {
    const KIV::uint32 size = static_cast<KIV::uint32>(group.value.Count());
    if (index < size) return group.value[static_cast<int>(index)];
    index -= size;
  }
  return nullptr;
}

void* ContentListBase::FindRecordPtr(const CObjectId& key) const {
  for (const auto& group : m_Packages) {
    for (void* record : group.value) {
      if (m_Format.keyOf(record) == key) return record;
    }
  }
  return nullptr;
}

// A result of 0 means either the first record or a missing key; a caller that must tell them apart
// can ask FindRecordPtr.
int ContentListBase::GetRecordIndex(const CObjectId& key) const {
  int index = 0;
  for (const auto& group : m_Packages) {
    for (void* record : group.value) {
      if (m_Format.keyOf(record) == key) return index;
      ++index;
    }
  }
  return 0;
}

void* ContentListBase::FindRecordIf(bool (*test)(const void*, const void*), const void* context) const {
  for (const auto& group : m_Packages) {
    for (void* record : group.value) {
      if (test(record, context)) return record;
    }
  }
  return nullptr;
}

// --- disciplinary flags

DisciplinaryFlagsIdList::~DisciplinaryFlagsIdList() {
  for (auto& package : m_Packages) package.value.Free();
  m_Packages.Free();
}

bool DisciplinaryFlagsIdList::LoadPackage(const char* path, const CObjectId& package, const char* elementName) {
  return LoadTableFile(path, elementName, [&](CZL_XmlElement* element) { LoadElement(element, package); });
}

void DisciplinaryFlagsIdList::LoadElement(CZL_XmlElement* element, const CObjectId& package) {
  for (CZL_XmlElement* child = FirstChildElement(element); child != nullptr; child = NextChildElement(child)) {
    if (!TagIs(child, u"DisciplinaryFlag_Key")) continue;
    CObjectId key;
    // The key is checked before GetOrInsert, so a file that only repeats known keys adds no empty
    // group for its package.
    if (!ReadKeyElement(key, child, u"DisciplinaryFlag_Key") || Contains(key)) continue;
    KIV::CGrowableArray<CObjectId>* keys = m_Packages.GetOrInsert(package);
    if (keys == nullptr || !keys->PushBack(key)) {
      DatabaseLog().Error("out of memory for the disciplinary flags");
      return;
    }
  }
}

void DisciplinaryFlagsIdList::RemovePackage(const CObjectId& package) {
  const int index = m_Packages.IndexOf(package);
  if (index < 0) return;
  m_Packages[index].value.Free();
  m_Packages.EraseAt(index);
}

int DisciplinaryFlagsIdList::Count() const {
  int count = 0;
  for (const auto& group : m_Packages) count += group.value.Count();
  return count;
}

bool DisciplinaryFlagsIdList::Contains(const CObjectId& key) const {
  for (const auto& group : m_Packages) {
    if (group.value.Find(key) >= 0) return true;
  }
  return false;
}

// Returned by value, so the key stays usable after its package is dropped.
CObjectId DisciplinaryFlagsIdList::GetIdAt(KIV::uint32 index) const {
  for (const auto& group : m_Packages) {
    const KIV::uint32 size = static_cast<KIV::uint32>(group.value.Count());
    if (index < size) return group.value[static_cast<int>(index)];
    index -= size;
  }
  return CObjectId();
}

}  // namespace DB
