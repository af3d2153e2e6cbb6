/*
 * Describes the Id and Index record to the engine's reflection; the class is built on the first
 * call and handed out again afterwards.
 */
#include "genericlib/meta/IndexedIdentifiableObject.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

namespace Utils {

KIV::Metadata::Class* IndexedIdentifiableObject::GetMetadata() {
  // The 2 must cover the Add calls below; a third would abort the program.
  return DescribeClass<IndexedIdentifiableObject, 2, kNotCreatable>(
      {"Utils::IndexedIdentifiableObject"}, [](ClassProperties& p) {
        p.Add<CObjectId>("Id", offsetof(IndexedIdentifiableObject, Id), sizeof(CObjectId));
        p.Add<GInt>("Index", offsetof(IndexedIdentifiableObject, Index), sizeof(KIV::int32));
      });
}

}  // namespace Utils

KIV::Metadata::Class* g_pIndexedIdentifiableObjectMetadata = Utils::IndexedIdentifiableObject::GetMetadata();
