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
class Behaviour;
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

  // Components.
  virtual int GetChildCount(GCLib::GraphicComponentInterface* component) = 0;
  virtual GCLib::GraphicComponentInterface* GetChild(GCLib::GraphicComponentInterface* component, int index) = 0;
  // The class of the component's behaviour input; 0 when none is set.
  virtual KIV::uint64 GetInputClassId(GCLib::GraphicComponentInterface* component) = 0;
  // The behaviour input of the class for the view count (from the behaviour-input registry), or null.
  virtual GCLib::BehaviourInput* CreateBehaviourInput(KIV::uint64 classId, int viewCount) = 0;
  virtual void DestroyBehaviourInput(GCLib::BehaviourInput* input) = 0;
  // state: 0 on, 1 off, 2 on with every other group of the component off.
  virtual int SetBehaviourGroup(GCLib::GraphicComponentInterface* component, const CObjectId& group, int state) = 0;
  virtual void ResetComponent(GCLib::GraphicComponentInterface* component) = 0;
  virtual void UpdateInput(GCLib::BehaviourInput* input, float time, float step, KIV::CCamera* const* cameras,
                           int cameraCount) = 0;
  virtual void UpdateComponent(GCLib::GraphicComponentInterface* component, GCLib::BehaviourInput* input) = 0;

  // Behaviours: every behaviour of the component (an empty group), or those of one group.
  virtual int GetBehaviourCount(GCLib::GraphicComponentInterface* component, const CObjectId& group) = 0;
  virtual GCLib::Behaviour* GetBehaviour(GCLib::GraphicComponentInterface* component, const CObjectId& group,
                                         int index) = 0;
  virtual KIV::uint32 GetBehaviourClassId(GCLib::Behaviour* behaviour) = 0;
  virtual void AttachBehaviour(GCLib::Behaviour* behaviour, CZL_BaseVehicle& vehicle) = 0;
  // The class's link (physics vehicle, another component, the world, camera or dirt data).
  virtual void LinkBehaviour(GCLib::Behaviour* behaviour, KIV::uint32 classId, CZL_BaseVehicle& vehicle,
                             CZL_GraphicsManager& manager) = 0;
  virtual void DetachBehaviour(GCLib::Behaviour* behaviour) = 0;
  virtual void ClearBehaviourLinks(GCLib::Behaviour* behaviour, KIV::uint32 classId) = 0;

  // Items and wheels.
  virtual int GetItemCount(GCLib::GraphicComponentInterface* component) = 0;
  virtual GCLib::GraphicItem* GetItem(GCLib::GraphicComponentInterface* component, int index) = 0;
  virtual bool ItemHasTag(GCLib::GraphicItem* item, const char* tag) = 0;
  // The "Vehicle" sub-component's "BONE_DRIVER" and "BONE_NECK" entries into the physics vehicle.
  virtual void StoreRiderBones(CZL_BaseVehicle& vehicle, GCLib::GraphicComponentInterface* component) = 0;
  virtual void ClearWheelList(GCLib::GraphicComponentInterface* component) = 0;
  // Fills the record from its item (the four-wheel or the two-wheel rule) and appends it.
  virtual void AddWheelBinding(GCLib::GraphicComponentInterface* component, WheelBinding& binding,
                               bool fourWheels) = 0;
  virtual void HandWheelBindings(CZL_BaseVehicle& vehicle, const WheelBinding* bindings, int count) = 0;

  // The vehicle's physics: wheel count (-1 without a physics vehicle), steering flag, position.
  virtual int GetWheelCount(CZL_BaseVehicle& vehicle) = 0;
  virtual bool IsWheelSteering(CZL_BaseVehicle& vehicle, int wheel) = 0;
  virtual bool GetVehiclePosition(CZL_BaseVehicle& vehicle, float out[3]) = 0;

  // The 3D objects of the component's model of that name ("Vehicle"); none without such a model.
  virtual void CollectModelObjects(GCLib::GraphicComponentInterface* component, const char* model,
                                   std::vector<KIV::CObject3d*>& objects) {
    (void)component;
    (void)model;
    (void)objects;
  }

  // Race camera 0: whether the race has it, the vehicle it follows (or null), its camera kind.
  virtual bool HasRaceCamera(CAbsRace& race) = 0;
  virtual CZL_BaseVehicle* GetFollowedVehicle(CAbsRace& race) = 0;
  virtual int GetCameraKind(CAbsRace& race) = 0;
};

IGraphicsManagerAccess* GetGraphicsManagerAccess();
void SetGraphicsManagerAccess(IGraphicsManagerAccess* access);

}  // namespace GraphicsManagerServices
