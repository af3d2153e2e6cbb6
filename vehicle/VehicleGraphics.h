#pragma once
// What the vehicle's own components read of its graphics, straight from the graphic component in slot
// 0: the bike's sub-component "Vehicle", the points of its collision shape and the rider's anchor.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class CZL_BaseVehicle;

namespace VehicleGraphics {

// Whether slot 0 holds the bike's graphics (a composite's "Vehicle" child, or the bike's component).
bool HasVehicleItem(const CZL_BaseVehicle& vehicle);
// The corners of the first mesh of the item itemId among the bike's items tagged "COLLISIONSHAPE";
// false when any of it is missing.
bool GetCollisionShapePoints(const CZL_BaseVehicle& vehicle, const CObjectId& itemId,
                             KIV::CGrowableArray<KIV::GVector3>& points);
// The distance of the bike's "BONE_DRIVER" object from the model origin (0 without one).
float GetRiderAnchorDistance(const CZL_BaseVehicle& vehicle);

}  // namespace VehicleGraphics
