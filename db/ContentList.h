#pragma once
// The tables of the game database: records grouped by the content package that brought them.
//
// A table keeps its packages in a map sorted by package identifier (high word first); each package
// holds its records in the order they were added. The global order of a table's records, on which
// every index rests, is by package in identifier order, then by position inside the package.
//
// Three rules for a record whose key the table already holds:
//   replace  the new record takes the old one's place, in the package that held it (so dropping the
//            later package does not bring the old record back);
//   append   both are kept;
//   ignore   the later one is dropped (the disciplinary-flag table, whose records are bare keys).
//
// A table owns its records: each is made through the engine allocator and destroyed by the table's
// deleter when it is replaced, when its package is dropped or when the table goes.
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "db/records/SubLists.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

enum class RepeatRule { kReplace, kAppend, kIgnore };

// What differs between tables: the record tag (matched with case), how a record is made, read,
// destroyed and keyed, and the rule for repeated keys.
struct TableFormat {
  const char16_t* recordTag;
  void* (*create)();
  void (*read)(void* record, CZL_XmlElement* element);
  void (*destroy)(void* record);
  const CObjectId& (*keyOf)(const void* record);
  RepeatRule repeat;
};

// The package map and its load and drop, for tables of record pointers.
class ContentListBase : public IDataContentList {
 public:
  using Records = KIV::CGrowableArray<void*>;
  using Packages = KIV::MapArray<CObjectId, Records, CObjectIdLess>;

  explicit ContentListBase(const TableFormat& format) : m_Format(format) {}
  ~ContentListBase() override;
  ContentListBase(const ContentListBase&) = delete;
  ContentListBase& operator=(const ContentListBase&) = delete;

  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override;
  void RemovePackage(const CObjectId& package) override;

  // Reads the records of one element's children (the root of a file, or an element of another
  // table's file) into the package.
  void LoadElement(CZL_XmlElement* element, const CObjectId& package);

  int CountRecords() const;
  // The record at an unsigned global index; null at or past the count.
  void* GetRecordPtrAt(KIV::uint32 index) const;
  // The first record in global order whose key equals key; null when none.
  void* FindRecordPtr(const CObjectId& key) const;
  // The global index of that record; 0 when there is none.
  int GetRecordIndex(const CObjectId& key) const;
  // The first record for which test(record, context) is true; null when none.
  void* FindRecordIf(bool (*test)(const void* record, const void* context), const void* context) const;

  const Packages& GetPackages() const { return m_Packages; }
  const TableFormat& GetFormat() const { return m_Format; }

 protected:
  // A child of a loaded element that is not a record; tables with values of their own read them here.
  virtual void ReadOtherElement(CZL_XmlElement* /*child*/) {}

 private:
  // Puts a new record in by the table's rule; false when it was destroyed instead.
  bool Store(void* record, const CObjectId& package);
  void DestroyRecords(Records& records);

  TableFormat m_Format;
  Packages m_Packages;
};

// A table of records of type T (the stored type: the record interface for riders, rosters and
// set-ups, the record itself for the others).
template <class T>
class ContentList : public ContentListBase {
 public:
  using Record = T;
  using ContentListBase::ContentListBase;

  T* GetAt(KIV::uint32 index) const { return static_cast<T*>(GetRecordPtrAt(index)); }
  // The typed key search, inline: the lookups of the whole game go through it.
  T* Find(const CObjectId& key) const {
    for (const auto& group : GetPackages()) {
      for (void* slot : group.value) {
        T* record = static_cast<T*>(slot);
        if (EntryKey(*record) == key) return record;
      }
    }
    return nullptr;
  }
};

// The format of a table of records R stored as T, read by Reader and keyed by KeyOf.
template <class T, class R, void (*Reader)(R&, CZL_XmlElement*), const CObjectId& (*KeyOf)(const T&)>
TableFormat MakeTableFormat(const char16_t* tag, RepeatRule repeat) {
  return TableFormat{
      tag,
      []() -> void* {
        R* record = MemNew<R>();
        return record != nullptr ? static_cast<void*>(static_cast<T*>(record)) : nullptr;
      },
      [](void* record, CZL_XmlElement* element) { Reader(static_cast<R&>(*static_cast<T*>(record)), element); },
      [](void* record) { MemDelete(static_cast<T*>(record)); },
      [](const void* record) -> const CObjectId& { return KeyOf(*static_cast<const T*>(record)); },
      repeat};
}

// The generic operations over any table.
inline int CountRecords(const ContentListBase& table) { return table.CountRecords(); }
template <class T>
T* GetRecordAt(const ContentList<T>& table, KIV::uint32 index) {
  return table.GetAt(index);
}
template <class T>
T* FindRecordById(const ContentList<T>& table, const CObjectId& key) {
  return table.Find(key);
}
inline int GetRecordIndex(const ContentListBase& table, const CObjectId& key) { return table.GetRecordIndex(key); }

// The table of disciplinary-flag keys: each "DisciplinaryFlag_Key" child of the root gives one key;
// a key that any package already lists is ignored (the first occurrence stays).
class DisciplinaryFlagsIdList : public IDataContentList {
 public:
  using Packages = KIV::MapArray<CObjectId, KIV::CGrowableArray<CObjectId>, CObjectIdLess>;

  DisciplinaryFlagsIdList() = default;
  ~DisciplinaryFlagsIdList() override;
  DisciplinaryFlagsIdList(const DisciplinaryFlagsIdList&) = delete;
  DisciplinaryFlagsIdList& operator=(const DisciplinaryFlagsIdList&) = delete;

  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override;
  void RemovePackage(const CObjectId& package) override;
  void LoadElement(CZL_XmlElement* element, const CObjectId& package);

  int Count() const;
  bool Contains(const CObjectId& key) const;
  // The key at a global index; the null identifier past the end.
  CObjectId GetIdAt(KIV::uint32 index) const;

 private:
  Packages m_Packages;
};

}  // namespace DB
