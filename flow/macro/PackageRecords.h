#pragma once
// Records that the macro controllers hand from one game phase to the next in a state's data package:
// each a property of the package's class holding a pointer to a record that its writer owns (the
// options of the main menu, the parameters of a menu machine ...).
#include "kiv/core/Types.h"

class DynamicMetadataClass;
namespace KIV::Metadata {
class Class;
}

// Adds the property (a record of that class, held by pointer) once; false when it could not be added.
bool DeclarePackageRecord(DynamicMetadataClass* package, const char* name, const KIV::Metadata::Class* recordClass);
// Points the package's property at the record; false when the package has no such property or no
// data yet.
bool StorePackageRecord(DynamicMetadataClass* package, const char* name, const void* record);
// The record the property points at; null when the package has no such property, no data, or the
// property points nowhere.
void* ReadPackageRecord(const DynamicMetadataClass* package, const char* name);
