#pragma once
// Identifier and category tests of the vehicle components (their numeric routines are
// genericlib/math/NumericRoutines.h).
#include "genericlib/CObjectId.h"
#include "genericlib/math/NumericRoutines.h"

namespace KIV {
class CObject3d;
}

// True when the object's "KIV_Category" equals text, ignoring case; false for a null object.
bool HasCategory(const char* text, const KIV::CObject3d* object);
// False only for the identifier of the empty name.
bool IsValidId(const CObjectId& id);
