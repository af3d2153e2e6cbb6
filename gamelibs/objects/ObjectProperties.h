#pragma once
// The named properties that level data sets on 3D objects, read and assigned through the object's
// user data (a KIV::PropertyCollection):
//   "CollidableObject"  collision class letter ("A" 0, "B" 1, ...; a boolean gives 0)
//   "PhyType"           "Deformable1" marks deformable objects
//   "PhyTrigger"        "Breakable" marks the trigger object of a breakable group
//   "KIV_Category"      category name that render passes and effects select objects by
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
class GVariant;
struct GMatrix;
struct InstanceRecord;
}  // namespace KIV

// -1 when the object has no "CollidableObject" of type boolean or string (or its text is empty).
int GetCollidableObjectClass(const KIV::CObject3d* object);
bool IsDeformableObject3d(const KIV::CObject3d* object);
bool HasPhyTriggerProperty(const KIV::CObject3d* object);

// With a category set already: whether it equals the text (case ignored); otherwise sets it.
bool AssignObject3dCategory(KIV::CObject3d* object, const char* text);
// Sets (or replaces) the category.
bool SetObject3dCategory(KIV::CObject3d* object, const char* text);
// With the property set already: whether it equals the value; otherwise sets it.
bool AssignObject3dProperty(KIV::CObject3d* object, const char* name, const KIV::GVariant& value);
// Whether the object's category is one of the names (case ignored; null or empty names skipped).
bool HasCategoryInList(const KIV::CObject3d* object, const char* const* names, int count);

// One instance's matrix from its record by the instance flags (0x40 full matrix; otherwise
// rotation 0x2, translation 0x1, scale 0x4, or translation with uniform scale 0x800). False (and the
// identity) when the flags name no transform part.
bool InstanceDataToMatrix(KIV::uint32 flags, const KIV::InstanceRecord& data, KIV::GMatrix& matrix);
