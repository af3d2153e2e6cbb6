#pragma once
// Utils::IndexedIdentifiableObject: a record that carries an identifier and an index. It is the
// reflected parent of the records that are looked up both ways (physics materials, collision shapes,
// constraints), reflected as "Utils::IndexedIdentifiableObject" with the properties "Id" and "Index".
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Utils {

struct IndexedIdentifiableObject {
  CObjectId Id;
  KIV::int32 Index = 0;

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace Utils

// The forced metadata of the record (start-up object).
extern KIV::Metadata::Class* g_pIndexedIdentifiableObjectMetadata;
