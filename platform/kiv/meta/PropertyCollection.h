#pragma once
// KIV::PropertyCollection: named values (KIV::GVariant) kept as an engine object, the user data of
// 3D objects. Entries are found by the 64-bit hash of their name (KIV::Hash64); inserting a name
// again replaces its value. KIV::CUserDataRegistry creates user-data objects by class.
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Object.h"

namespace KIV {

class KIV_API PropertyCollection : public Object {
 public:
  static constexpr uint32 kClassId = 0xEE682440u;

  struct Entry {
    uint64 nameId;
    std::string name;
    GVariant value;
  };

  uint32 GetClassID() const { return kClassId; }
  // Null when absent.
  const GVariant* Find(uint64 nameId) const;
  const GVariant* Find(const char* name) const;
  // Inserts or replaces; false when the value could not be copied.
  bool Insert(const char* name, const GVariant& value);
  bool Remove(uint64 nameId);
  // Gives back the room that the entries do not use.
  void Shrink() { m_entries.shrink_to_fit(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  size_t GetCapacity() const { return m_entries.capacity(); }
  const Entry& GetAt(int index) const { return m_entries[static_cast<size_t>(index)]; }

 private:
  std::vector<Entry> m_entries;
};

class KIV_API CUserDataRegistry {
 public:
  // A new user-data object of the class with one reference; null for an unknown class.
  static Object* Create(uint32 classId);
};

}  // namespace KIV
