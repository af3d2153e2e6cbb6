// The reflection of the class-wide object table (kept apart: its map property helpers are not the
// vehicle model's).
#include <cstddef>

// The map helpers take offsets inside the table's entries, which hold polymorphic records.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#include "collidables/CollidableObjectManager.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"

KIV::Metadata::Class* CollidableObjectManager::CollidableObjectProperties::GetMetadata() {
  using C = CollidableObjectManager::CollidableObjectProperties;
  return DescribeClass<C, 1, kNotCreatable>(
      {"CollidableObjectManager::CollidableObjectProperties", nullptr, 0, nullptr}, [](ClassProperties& p) {
        MakeMapProperty<CollidableObjectTable>(p.Next(), "PropertyMap", offsetof(C, PropertyMap), false);
      });
}
#pragma GCC diagnostic pop
