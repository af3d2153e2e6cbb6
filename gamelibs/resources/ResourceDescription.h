#pragma once
// ResourceManagement::ResourceDescription: how resources of one type are built, read from a
// resource-list file by the graphic resource manager: the files a resource loads, the request
// parameters it needs, the sub-resources it depends on and the constructor that builds it.
// Resources keep a pointer to the description they were built from and find their dependencies by
// its identifier.
#include <utility>
#include <vector>

#include "gamelibs/resources/ResourceFiles.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"

namespace ResourceManagement {

struct ResourceDescription {
  // A sub-resource: its type and how its parameter is made from the parent's.
  struct Component {
    CObjectId typeId;
    // Sorted by key: the key takes the parent's attribute under the name id.
    std::vector<std::pair<CObjectId, CObjectId>> idParams;
    // Sorted by key: the key takes the text.
    std::vector<std::pair<CObjectId, KIV::GString>> textParams;
  };

  ResourceDescription(const CObjectId& typeId = CObjectId()) : id(typeId) {}  // NOLINT: built from its id

  CObjectId id;  // hash of the type name
  KIV::GString typeName;
  CObjectId commandId;
  std::vector<CObjectId> requiredParams;
  ResourceFiles files;
  std::vector<Component> components;
  std::vector<std::pair<CObjectId, KIV::GString>> attributes;  // sorted by id

  // The text stored under an attribute id, or a shared empty text.
  const KIV::GString& GetAttribute(const CObjectId& name) const;
  // The type id of the component at index, or the empty id.
  CObjectId GetComponentTypeId(int index) const;
};

}  // namespace ResourceManagement
