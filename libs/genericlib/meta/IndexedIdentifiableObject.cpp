#include "genericlib/meta/IndexedIdentifiableObject.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

namespace Utils {

KIV::Metadata::Class* IndexedIdentifiableObject::GetMetadata() {
  static KIV::Metadata::ActionContainer<IndexedIdentifiableObject> s_actions;
  static KIV::Metadata::Class s_class(sizeof(IndexedIdentifiableObject), nullptr, 0, "Utils::IndexedIdentifiableObject",
                                      nullptr, 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "Id", offsetof(IndexedIdentifiableObject, Id), sizeof(CObjectId), false);
    MakeProperty<GInt>(s_properties[1], "Index", offsetof(IndexedIdentifiableObject, Index), sizeof(KIV::int32), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

}  // namespace Utils

KIV::Metadata::Class* g_pIndexedIdentifiableObjectMetadata = Utils::IndexedIdentifiableObject::GetMetadata();
