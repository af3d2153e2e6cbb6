// The wheels' geometry measured from the vehicle's model at race set-up.
#include <cmath>

#include "gclib/component/GraphicItem.h"
#include "gclib/component/WheelItemLink.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/RenderObjects.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Suspension.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// Made on first use, so no other file's start-up order matters to it.
const KIV::LogContext& WheelGeometryLog() {
  static const KIV::LogContext log("/GAME/VEHICLES/WHEELGEOMETRY");
  return log;
}

// The object of that name below a root (the root included), depth first.
KIV::CObject3d* WheelFindNamedBelow(KIV::CObject3d* object, KIV::uint64 nameId) {
  // A null root or child simply ends that branch. The search stops at the first match, so with
  // duplicate names the one met first, parents before children, wins.
  if (object == nullptr) return nullptr;
  if (object->GetNameId() == nameId) return object;
  for (int i = 0; i < object->GetChildCount(); ++i) {
    if (KIV::CObject3d* found = WheelFindNamedBelow(object->GetChildAt(i), nameId)) return found;
  }
  return nullptr;
}

// The item's object tagged with the name, else the one of that name among the item's objects and
// their children.
KIV::CObject3d* WheelFindObject(const GCLib::GraphicItem* item, const char* name) {
  if (item == nullptr) return nullptr;
  const KIV::uint64 id = KIV::Hash64(name);
  // The item's own tag wins over a name match, so the tree is searched only when the tag is
  // absent.
  if (KIV::CObject3d* tagged = item->FindObject3dById(id)) return tagged;
  for (int i = 0; i < item->GetObjectCount(); ++i) {
    if (KIV::CObject3d* found = WheelFindNamedBelow(item->GetObject(i), id)) return found;
  }
  return nullptr;
}

// For objects whose absence deserves a warning. It still returns null then, so callers must test
// the result before measuring; optional markers go through WheelFindObject, which stays silent.
KIV::CObject3d* WheelRequireObject(const GCLib::GraphicItem* item, const char* name) {
  KIV::CObject3d* object = WheelFindObject(item, name);
  if (object == nullptr) {
    WheelGeometryLog().Warning("the wheel item \"%s\" has no object \"%s\": its measures stay unset",
                               item != nullptr ? item->GetName().c_str() : "", name);
  }
  return object;
}

// Elements 12 to 14 of the local matrix hold the translation, so the result is relative to the
// object's parent, not to the world. The object must not be null.
KIV::GVector3 WheelTranslationOf(const KIV::CObject3d* object) {
  const float* m = object->GetLocalMatrix();
  return KIV::GVector3{m[12], m[13], m[14]};
}

// The pitch of the local matrix's z axis (its third row).
float WheelPitchOf(const KIV::CObject3d* object) {
  const float* m = object->GetLocalMatrix();
  return DirectionToEuler(KIV::GVector3{m[8], m[9], m[10]}).x;
}

// The object's box in the world: its own box, else the boxes of its meshes; false when it has none.
bool WheelWorldBox(const KIV::CObject3d* object, float minimum[3], float maximum[3]) {
  KIV::CAABoundingBox local;
  // An object's own box hides those of its meshes; the meshes are merged only when it has none.
  if (object->HasBoundingBox()) {
    local.Set(object->GetBoundingBoxMin(), object->GetBoundingBoxMax());
  } else {
    for (int i = 0; i < object->GetMeshCount(); ++i) {
      if (const KIV::CMesh* mesh = object->GetMeshAt(i)) local.Merge(mesh->GetBoundingBox());
    }
  }
  // Tested before the transform, so the outputs stay unwritten when false is returned.
  if (local.IsEmpty()) return false;
  float world[16];
  object->ComputeWorldMatrix(world);
  // The transformed box is again aligned to the world axes, so a rotated object can measure larger
  // than it is.
  const KIV::CAABoundingBox box = local.Transformed(world);
  for (int k = 0; k < 3; ++k) {
    minimum[k] = box.GetMin()[k];
    maximum[k] = box.GetMax()[k];
  }
  return true;
}

// Radius and width from the dimension object's box: its height is the wheel's diameter.
void WheelMeasureBox(const GCLib::GraphicItem* item, const char* name, Physics::SuspensionGeometry& geometry,
                     WheelItemLink& link) {
  const KIV::CObject3d* object = WheelRequireObject(item, name);
  float minimum[3];
  float maximum[3];
  if (object == nullptr) return;
  if (!WheelWorldBox(object, minimum, maximum)) {
    WheelGeometryLog().Warning("the wheel object \"%s\" has no bounding box: the wheel keeps its size", name);
    return;
  }
  // Height is taken along y and width along x. A box from y 0.02 to 0.68 and x -0.12 to 0.12 gives
  // radius 0.33 and width 0.24.
  geometry.radius = (maximum[1] - minimum[1]) * 0.5f;
  geometry.width = maximum[0] - minimum[0];
  link.m_fRadius = geometry.radius;
}

}  // namespace

// Measures a car wheel. The three parts (dimension box, brake, tyre) are independent: a missing
// object leaves its own fields as they came in and the others are still filled.
void CZL_BaseVehicleManager::FillCarWheelGeometry(const GCLib::GraphicItem* item, Physics::SuspensionGeometry& geometry,
                                                  const Physics::Suspension* /*suspension*/, WheelItemLink& link) {
  WheelMeasureBox(item, "DUMMY_DIMENSION_WHEEL", geometry, link);
  if (const KIV::CObject3d* brake = WheelRequireObject(item, "BRAKE")) {
    const KIV::GVector3 brakeAt = WheelTranslationOf(brake);
    geometry.rake = WheelPitchOf(brake);
    // brakeAt keeps the brake's position because the y of this copy is replaced below and the
    // difference is needed afterwards.
    geometry.handleToChassisOffset = brakeAt;
    const KIV::CObject3d* maxCompression = WheelFindObject(item, "MAX_COMPRESSION");
    const KIV::CObject3d* minCompression = WheelFindObject(item, "MIN_COMPRESSION");
    if (maxCompression != nullptr) {
      geometry.handleToChassisOffset.y = WheelTranslationOf(maxCompression).y;
    } else {
      // Without the marker, the top of the travel is taken as 0.03 above the brake.
      geometry.handleToChassisOffset.y += 0.03f;
    }
    // Travel needs both markers; -1 is stored when either is missing. With MAX_COMPRESSION at y
    // 0.16 and MIN_COMPRESSION at 0.04 it is 0.12.
    geometry.maxCompression = maxCompression != nullptr && minCompression != nullptr
                                  ? WheelTranslationOf(maxCompression).y - WheelTranslationOf(minCompression).y
                                  : -1.0f;
    // Only y can differ from zero here, as x and z were copied from the brake. A brake at y 0.10
    // with the marker at 0.16 gives (0, 0.06, 0).
    geometry.suspensionToHandleOffset =
        KIV::GVector3{geometry.handleToChassisOffset.x - brakeAt.x, geometry.handleToChassisOffset.y - brakeAt.y,
                      geometry.handleToChassisOffset.z - brakeAt.z};
  }
  if (const KIV::CObject3d* tyre = WheelRequireObject(item, "TYRE")) {
    geometry.spokeToSuspensionOffset = WheelTranslationOf(tyre);
    geometry.armLength = geometry.spokeToSuspensionOffset.Length();
  }
}

// Measures a bike wheel. The tyre offset must be taken first, because both suspension kinds derive
// their arm length from it; the kind then decides which object gives the pivot.
void CZL_BaseVehicleManager::FillBikeWheelGeometry(const GCLib::GraphicItem* item, Physics::SuspensionGeometry& geometry,
                                                   const Physics::Suspension* suspension, WheelItemLink& link) {
  geometry.suspensionToHandleOffset = KIV::GVector3{};
  if (const KIV::CObject3d* tyre = WheelRequireObject(item, "TYRE")) {
    geometry.spokeToSuspensionOffset = WheelTranslationOf(tyre);
    // Dropping the sideways part keeps the arm length in the bike's y-z plane: a tyre at (0.01,
    // -0.3, 0.4) becomes (0, -0.3, 0.4), length 0.5.
    geometry.spokeToSuspensionOffset.x = 0.0f;
  }
  const CObjectId kind = suspension != nullptr ? suspension->GetClassID() : CObjectId();
  if (kind == Physics::BikeSwingArm::GetStaticClassID()) {
    geometry.rake = 0.0f;
    // Despite its name the "RAKE" object gives only a position here; the angle stays at the zero
    // set above.
    if (const KIV::CObject3d* pivot = WheelRequireObject(item, "RAKE")) {
      geometry.handleToChassisOffset = WheelTranslationOf(pivot);
    }
    geometry.armLength = geometry.spokeToSuspensionOffset.Length();
  }
  if (kind == Physics::BikeFork::GetStaticClassID()) {
    if (const KIV::CObject3d* handle = WheelRequireObject(item, "HANDLE")) {
      geometry.rake = WheelPitchOf(handle);
      geometry.handleToChassisOffset = WheelTranslationOf(handle);
      // The fork's pivot is centred sideways, whereas the swing arm's keeps its x.
      geometry.handleToChassisOffset.x = 0.0f;
    }
    // The fork's hub height, signed.
    geometry.armLength = geometry.spokeToSuspensionOffset.y;
  }
  // Done for either suspension kind, and also when there is no suspension.
  WheelMeasureBox(item, "RADIUS", geometry, link);
}
