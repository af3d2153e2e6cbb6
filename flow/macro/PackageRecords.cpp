/*
 * Passes a record's address through a package: the property's accessor finds the slot inside the
 * package's instance, and store and read copy one pointer into or out of it.
 */
#include "flow/macro/PackageRecords.h"

#include <cstring>

#include "flow/fsm/DynamicMetadataClass.h"
#include "kiv/meta/Property.h"

bool DeclarePackageRecord(DynamicMetadataClass* package, const char* name, const KIV::Metadata::Class* recordClass) {
  if (package == nullptr || name == nullptr) return false;
  // A property already there under this name counts as declared, whatever its class or flags.
  if (package->FindProperty(name) != nullptr) return true;
  KIV::Metadata::Property property(name, KIV::Metadata::kXmlStruct);
  property.SetClass(recordClass);
  // PackageRecordSlot turns away a property that is not indirect.
  property.SetFlag(KIV::Metadata::kPropertyIndirect, true);
  property.SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
  return package->AddProperty(property) != 0;
}

static void* PackageRecordSlot(const DynamicMetadataClass* package, const char* name) {
  if (package == nullptr || name == nullptr || package->GetInstance() == nullptr) return nullptr;
  const KIV::Metadata::Property* property = package->FindProperty(name);
  if (property == nullptr || !property->IsIndirect() || property->GetAccessor() == nullptr) return nullptr;
  return property->GetAccessor()->GetPointer(package->GetInstance(), 0);
}

bool StorePackageRecord(DynamicMetadataClass* package, const char* name, const void* record) {
  void* slot = PackageRecordSlot(package, name);
  if (slot == nullptr) return false;
  // Copies the pointer itself, not what it points at, so the record must outlive its readers.
  std::memcpy(slot, &record, sizeof record);
  return true;
}

// The result is untyped and drops the const it was stored with; callers must know the record's
// class.
void* ReadPackageRecord(const DynamicMetadataClass* package, const char* name) {
  void* slot = PackageRecordSlot(package, name);
  if (slot == nullptr) return nullptr;
  void* record = nullptr;
  std::memcpy(&record, slot, sizeof record);
  return record;
}
