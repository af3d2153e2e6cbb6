/*
 * Defines the three element-kind identifiers and keeps the program-wide table that finds a
 * property entry's sub-descriptor by the entry's address.
 */
#include "flow/factory/FSMDescriptors.h"

#include <functional>

#include "genericlib/descriptors/PropertyData.h"
#include "kiv/core/MapArray.h"

const CObjectId FSMDescriptor::s_Kind("FSM");
const CObjectId StateDescriptor::s_Kind("State");
const CObjectId LabelDescriptor::s_Kind("Label");

namespace {

// Owns the sub-descriptors until exit.
struct FSMSubDescriptorTable {
  KIV::MapArray<const PropertyData*, Descriptor*, std::less<const PropertyData*>> entries;

  ~FSMSubDescriptorTable() {
    for (auto& entry : entries) Descriptor::Delete(entry.value);
    entries.Free();
  }
};

FSMSubDescriptorTable& FSMSubDescriptors() {
  static FSMSubDescriptorTable s_table;
  return s_table;
}

}  // namespace

const Descriptor* GetPropertySubDescriptor(const PropertyData* entry) {
  if (entry == nullptr) return nullptr;
  Descriptor* const* found = FSMSubDescriptors().entries.Find(entry);
  return found != nullptr ? *found : nullptr;
}

bool SetPropertySubDescriptor(const PropertyData* entry, Descriptor* subDescriptor) {
  // The descriptor is taken over on every path, even a refused one, so the caller must not delete
  // it or use it after a false result.
  if (entry == nullptr) {
    Descriptor::Delete(subDescriptor);
    return false;
  }
  auto& entries = FSMSubDescriptors().entries;
  if (Descriptor** found = entries.Find(entry)) {
    // Giving an entry the descriptor it already has must not destroy it.
    if (*found != subDescriptor) Descriptor::Delete(*found);
    *found = subDescriptor;
    return true;
  }
  if (entries.InsertOrAssign(entry, subDescriptor) == nullptr) {
    Descriptor::Delete(subDescriptor);
    return false;
  }
  return true;
}
