/*
 * Adapts the list-based category test to a single text and expresses identifier validity through
 * IsEmpty.
 */
#include "vehicle/NumericRoutines.h"

#include "gamelibs/objects/ObjectProperties.h"

bool HasCategory(const char* text, const KIV::CObject3d* object) {
  return object != nullptr && text != nullptr && HasCategoryInList(object, &text, 1);
}

bool IsValidId(const CObjectId& id) { return !id.IsEmpty(); }
