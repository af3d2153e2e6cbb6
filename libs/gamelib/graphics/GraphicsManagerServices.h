#pragma once
// What the vehicle graphic manager reaches besides the graphic components (which it calls itself):
// the class-specific links of behaviours, the rider bones of the physics vehicle,
// the named models' objects, the race cameras and the followed vehicle's position. With nothing
// installed no behaviour is linked, no bones reach the physics vehicle, no vehicle has a
// reflection, and the drawn splines keep their centre.
#include <vector>

#include "kiv/core/Types.h"
#include "physics/wheels/Suspension.h"

class CAbsRace;
class CZL_BaseVehicle;
class CZL_GraphicsManager;
namespace GCLib {
class GraphicBehaviourInterface;
class GraphicComponentInterface;
class GraphicItem;
}  // namespace GCLib
namespace KIV {
class CObject3d;
}  // namespace KIV

namespace GraphicsManagerServices {

// One wheel's binding to its graphic item, with the mount and size measured from the item (the
// record's unmeasured defaults, radius -1, without an item or its objects).
struct WheelBinding {
  int wheel = 0;
  GCLib::GraphicItem* item = nullptr;  // null when no item with the wanted tag was left
  float scale = 1.0f;
  Physics::SuspensionGeometry geometry;
};

class IGraphicsManagerAccess {
 public:
  virtual ~IGraphicsManagerAccess() = default;
  // Each operation answers "nothing there" unless overridden, so an access serves only what it knows.

  // The class's link (physics vehicle, another component, the world, camera or dirt data), and its
  // undoing.
  virtual void LinkBehaviour(GCLib::GraphicBehaviourInterface*, KIV::uint32, CZL_BaseVehicle&, CZL_GraphicsManager&) {}
  virtual void ClearBehaviourLinks(GCLib::GraphicBehaviourInterface*, KIV::uint32) {}

  // The "Vehicle" sub-component's "BONE_DRIVER" and "BONE_NECK" entries into the physics vehicle.
  virtual void StoreRiderBones(CZL_BaseVehicle&, GCLib::GraphicComponentInterface*) {}

  // The followed vehicle's physics position.
  virtual bool GetVehiclePosition(CZL_BaseVehicle&, float[3]) { return false; }

  // The 3D objects of the component's model of that name ("Vehicle"); none without such a model.
  virtual void CollectModelObjects(GCLib::GraphicComponentInterface*, const char*, std::vector<KIV::CObject3d*>&) {}

  // Race camera 0: whether the race has it, the vehicle it follows (or null), its camera kind.
  virtual bool HasRaceCamera(CAbsRace&) { return false; }
  virtual CZL_BaseVehicle* GetFollowedVehicle(CAbsRace&) { return nullptr; }
  virtual int GetCameraKind(CAbsRace&) { return 0; }
};

IGraphicsManagerAccess* GetGraphicsManagerAccess();
void SetGraphicsManagerAccess(IGraphicsManagerAccess* access);

}  // namespace GraphicsManagerServices
