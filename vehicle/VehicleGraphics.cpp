/*
 * Answers geometry questions about a vehicle from its graphic component. Each query first resolves
 * the bike's component through BikeGraphics, then looks up a tagged item or a named bone in it; a
 * vehicle without graphics yields false or 0.
 */
#include "vehicle/VehicleGraphics.h"

#include <cmath>

#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace VehicleGraphics {

namespace {

// Prefers a child in the "Vehicle" role; failing that, the slot's component counts only if it is
// itself of the vehicle kind.
GCLib::GraphicComponentInterface* BikeGraphics(const CZL_BaseVehicle& vehicle) {
  GCLib::GraphicComponentInterface* component = vehicle.GetComponentSlot0();
  if (component == nullptr) return nullptr;
  if (GCLib::GraphicComponentInterface* bike = component->FindChildByRole(KIV::Hash64("Vehicle"))) return bike;
  return component->IsKindOf(GCLib::GraphicComponentVehicle::kClassId) ? component : nullptr;
}

}  // namespace

bool HasVehicleItem(const CZL_BaseVehicle& vehicle) { return BikeGraphics(vehicle) != nullptr; }

bool GetCollisionShapePoints(const CZL_BaseVehicle& vehicle, const CObjectId& itemId,
                             KIV::CGrowableArray<KIV::GVector3>& points) {
  GCLib::GraphicComponentInterface* bike = BikeGraphics(vehicle);
  if (bike == nullptr) return false;
  KIV::CGrowableArray<GCLib::GraphicItem*> shapes;
  bike->CollectGraphicItemsWithTag(KIV::Hash64("COLLISIONSHAPE"), shapes);
  const GCLib::GraphicItem* item = nullptr;
  for (const GCLib::GraphicItem* shape : shapes) {
    if (shape->GetId() == itemId.ToUInt64()) {
      item = shape;
      break;
    }
  }
  // Frees just the list; item is a copied pointer and does not point into it.
  shapes.Free();
  if (item == nullptr) return false;
  for (int i = 0; i < item->GetObjectCount(); ++i) {
    const KIV::CObject3d* object = item->GetObject(i);
    const KIV::CMesh* mesh = object != nullptr && object->GetMeshCount() > 0 ? object->GetMeshAt(0) : nullptr;
    // The first object whose first mesh has a non-empty box supplies all the points; later ones
    // are ignored.
    if (mesh == nullptr || mesh->GetBoundingBox().IsEmpty()) continue;
    const float* low = mesh->GetBoundingBox().GetMin();
    const float* high = mesh->GetBoundingBox().GetMax();
    // The three bits of corner choose low or high per axis: 5 (binary 101) is high x, low y, high
    // z. Points are appended to what the caller's array already holds.
    for (int corner = 0; corner < 8; ++corner) {
      points.PushBack({(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1], (corner & 4) ? high[2] : low[2]});
    }
    return true;
  }
  return false;
}

float GetRiderAnchorDistance(const CZL_BaseVehicle& vehicle) {
  GCLib::GraphicComponentInterface* bike = BikeGraphics(vehicle);
  const KIV::CObject3d* anchor = bike != nullptr ? bike->FindObject3d(KIV::Hash64("BONE_DRIVER")) : nullptr;
  if (anchor == nullptr) return 0.0f;
  const float* m = anchor->GetLocalMatrix();
  // Elements 12 to 14 are the translation, so this is the distance from the origin of the anchor's
  // parent space. A missing anchor also gives 0.
  return std::sqrt(m[12] * m[12] + m[13] * m[13] + m[14] * m[14]);
}

}  // namespace VehicleGraphics
