#pragma once
// The stamp of the whole object hierarchy: every change of a parent link anywhere (a child added to an
// object, detached from it, or let go with all its parent's children or with its parent) takes the next
// value of one counter shared by all 3D objects. What a walk of a hierarchy found while the stamp held
// a value still holds while the stamp holds the same value.
#include "kiv/core/Types.h"

namespace KIV {

KIV_API uint64 HierarchyStamp();

}  // namespace KIV
