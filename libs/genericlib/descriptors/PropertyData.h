#pragma once
// Property entries of descriptors and the shared descriptor string pool.
//
// A descriptor's "Property" elements become PropertyData entries: the identifier of the name, the
// value and path texts, and how the entry merges with the entries of a template (MergeAction). All
// texts are copied once into one process-wide pool that lives until exit, and the entries themselves
// are never destroyed: descriptors, their copies and the sets built while templates are merged share
// entries by pointer.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

// How a template's entry combines with the descriptor's own entry of the same name and path.
enum class MergeAction : KIV::int32 {
  None = 0,
  Add = 1,
  OverwriteByValue = 2,
  Remove = 3,
  RemoveByValue = 4,
};

// The reflected enumeration "MergeAction" (built once).
const KIV::Metadata::Enum* GetEnumMetadata(MergeAction);

// "Add", "OverwriteByValue", "Remove", "RemoveByValue" in any case; anything else (null, "", "None")
// is None.
MergeAction ParseMergeAction(const char* text);

// A copy of text in the descriptor string pool, never freed. Null gives null; "" gives one shared
// empty text (the same pointer every time). When the pool is full the copy comes from the engine
// allocator instead. Safe from any thread.
char* CopyToDescriptorStringPool(const char* text);

// The size of the pool's buffer, allocated on the first copy.
inline constexpr size_t kDescriptorStringPoolSize = 0xCD000;

class PropertyData {
 public:
  PropertyData(const char* name, const char* value, const char* path, MergeAction action);
  PropertyData(const CObjectId& name, const char* value, const char* path, MergeAction action);
  PropertyData(const PropertyData&) = delete;
  PropertyData& operator=(const PropertyData&) = delete;

  // New entries from the engine allocator, kept until exit; null when the allocation fails.
  static PropertyData* New(const char* name, const char* value, const char* path, MergeAction action);
  static PropertyData* New(const CObjectId& name, const char* value, const char* path, MergeAction action);

  // Replaces the value. An equal text changes nothing; a text that is not longer than the current one
  // is written over it in place (the value pointer stays); a longer one becomes a new pooled copy.
  // An entry without a value takes a pooled copy; a null text leaves the entry without a value.
  void SetValue(const char* text);

  const CObjectId& GetName() const { return m_oName; }
  const char* GetValue() const { return m_szValue; }
  const char* GetPath() const { return m_szPath; }
  MergeAction GetMergeAction() const { return m_eMergeAction; }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_oName;
  char* m_szValue = nullptr;
  char* m_szPath = nullptr;
  MergeAction m_eMergeAction = MergeAction::None;
  KIV::uint32 m_uReserved = 0;
  // Every entry made by New stays linked from a program-wide list, so that the entries, which are
  // never freed, are still reachable (leak checkers) after the descriptors that used them are gone.
  PropertyData* m_pNextKept = nullptr;
};

// An ordered list of shared property entries; duplicates of a name are allowed.
class PropertyDataSet {
 public:
  PropertyDataSet() = default;
  PropertyDataSet(const PropertyDataSet&) = delete;
  PropertyDataSet& operator=(const PropertyDataSet&) = delete;
  // Frees the pointer array; the entries stay alive.
  virtual ~PropertyDataSet();

  // Appends an existing entry (null is not appended) and returns it.
  PropertyData* Append(PropertyData* entry);
  // Create an entry and append it; null, and nothing appended, when it cannot be allocated.
  PropertyData* AddProperty(const char* name, const char* value, const char* path, MergeAction action);
  PropertyData* AddPropertyById(const CObjectId& name, const char* value, const char* path, MergeAction action);
  PropertyData* AddPropertyText(const char* name, const char* value, const char* path, const char* mergeAction);

  // Removes the first entry with that name identifier; later entries move down.
  void RemoveById(const CObjectId& name);
  // Removes the first entry with the same name identifier, path text and value text.
  void RemoveExact(const PropertyData& entry);
  // Empties out, then appends the value of every entry of that name, in set order.
  void GetValues(const char* name, KIV::CGrowableArray<const char*>& out) const;

  int GetPropertyCount() const { return m_Properties.Count(); }
  PropertyData* GetProperty(int index) const { return m_Properties[index]; }

  KIV::CGrowableArray<PropertyData*> m_Properties;
};

// Byte comparison of two texts of the pool, either of which may be null (two nulls are equal).
bool DescriptorTextsEqual(const char* a, const char* b);
