#pragma once
// ResourceManagement::ResourceDescription: how resources of one type are built (the graphic
// resource manager makes one per described type). Resources keep a pointer to the description they
// were built from and find their dependencies by its identifier.
#include "genericlib/CObjectId.h"

namespace ResourceManagement {

struct ResourceDescription {
  CObjectId id;  // hash of the type name
};

}  // namespace ResourceManagement
