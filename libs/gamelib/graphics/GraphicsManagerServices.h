#pragma once
// What the vehicle graphic manager reaches of the graphic components, their behaviours, behaviour
// inputs and items, of the race cameras and of the vehicles' physics. With nothing installed a
// vehicle has no graphic entries, no wheel items and no reflection, and the drawn splines keep their
// centre.
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CAbsRace;
class CGameWorld;
class CZL_BaseVehicle;
class CZL_GraphicsManager;
namespace GCLib {
class GraphicBehaviourInterface;
class BehaviourInput;
class GraphicComponentInterface;
class GraphicItem;
}  // namespace GCLib
namespace KIV {
class CCamera;
class CObject3d;
}  // namespace KIV

namespace GraphicsManagerServices {

// One wheel's binding to its graphic item.
struct WheelBinding {
  int wheel = 0;
  GCLib::GraphicItem* item = nullptr;  // null when no item with the wanted tag was left
  float scale = 1.0f;
};

class IGraphicsManagerAccess {
 public:
  virtual ~IGraphicsManagerAccess() = default;
  // Each operation answers "nothing there" unless overridden, so an access serves only what it knows.

  // Components.
  virtual int GetChildCount(GCLib::GraphicComponentInterface*) { return 0; }
  // The component's sub-component of that role ("Vehicle", "Driver"); the component itself unless
  // overridden.
  virtual GCLib::GraphicComponentInterface* GetSubComponent(GCLib::GraphicComponentInterface* component, const CObjectId&) {
    return component;
  }
  virtual GCLib::GraphicComponentInterface* GetChild(GCLib::GraphicComponentInterface*, int) { return nullptr; }
  // The class of the component's behaviour input; 0 when none is set.
  virtual KIV::uint64 GetInputClassId(GCLib::GraphicComponentInterface*) { return 0; }
  // The behaviour input of the class for the view count (from the behaviour-input registry), or null.
  virtual GCLib::BehaviourInput* CreateBehaviourInput(KIV::uint64, int) { return nullptr; }
  virtual void DestroyBehaviourInput(GCLib::BehaviourInput*) {}
  // state: 0 on, 1 off, 2 on with every other group of the component off.
  virtual int SetBehaviourGroup(GCLib::GraphicComponentInterface*, const CObjectId&, int) { return 0; }
  virtual void ResetComponent(GCLib::GraphicComponentInterface*) {}
  virtual void UpdateInput(GCLib::BehaviourInput*, float, float, KIV::CCamera* const*, int) {}
  virtual void UpdateComponent(GCLib::GraphicComponentInterface*, GCLib::BehaviourInput*) {}

  // Behaviours: every behaviour of the component (an empty group), or those of one group.
  virtual int GetBehaviourCount(GCLib::GraphicComponentInterface*, const CObjectId&) { return 0; }
  virtual GCLib::GraphicBehaviourInterface* GetBehaviour(GCLib::GraphicComponentInterface*, const CObjectId&, int) { return nullptr; }
  virtual KIV::uint32 GetBehaviourClassId(GCLib::GraphicBehaviourInterface*) { return 0; }
  virtual void AttachBehaviour(GCLib::GraphicBehaviourInterface*, CZL_BaseVehicle&) {}
  // The class's link (physics vehicle, another component, the world, camera or dirt data).
  virtual void LinkBehaviour(GCLib::GraphicBehaviourInterface*, KIV::uint32, CZL_BaseVehicle&, CZL_GraphicsManager&) {}
  virtual void DetachBehaviour(GCLib::GraphicBehaviourInterface*) {}
  virtual void ClearBehaviourLinks(GCLib::GraphicBehaviourInterface*, KIV::uint32) {}

  // Items and wheels.
  virtual int GetItemCount(GCLib::GraphicComponentInterface*) { return 0; }
  virtual GCLib::GraphicItem* GetItem(GCLib::GraphicComponentInterface*, int) { return nullptr; }
  virtual bool ItemHasTag(GCLib::GraphicItem*, const char*) { return false; }
  // The "Vehicle" sub-component's "BONE_DRIVER" and "BONE_NECK" entries into the physics vehicle.
  virtual void StoreRiderBones(CZL_BaseVehicle&, GCLib::GraphicComponentInterface*) {}
  virtual void ClearWheelList(GCLib::GraphicComponentInterface*) {}
  // Fills the record from its item (the four-wheel or the two-wheel rule) and appends it.
  virtual void AddWheelBinding(GCLib::GraphicComponentInterface*, WheelBinding&, bool) {}
  virtual void HandWheelBindings(CZL_BaseVehicle&, const WheelBinding*, int) {}

  // The vehicle's physics: wheel count (-1 without a physics vehicle), steering flag, position.
  virtual int GetWheelCount(CZL_BaseVehicle&) { return -1; }
  virtual bool IsWheelSteering(CZL_BaseVehicle&, int) { return false; }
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
