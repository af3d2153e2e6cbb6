#pragma once
// The graphic components' side of the race's vehicle graphic manager: children, input classes and
// behaviour inputs, behaviour groups, resets, the per-frame input and update, behaviours and items.
// Start-up installs it; it also binds the bike's wheels (the physics vehicle's wheels and the vehicle
// component's wheel list). Rider bones, named models and the cameras keep the access's defaults until
// their owners install theirs.
#include "gamelib/graphics/GraphicsManagerServices.h"

namespace GCLib {

class ComponentAccess : public GraphicsManagerServices::IGraphicsManagerAccess {
 public:
  static ComponentAccess& Instance();

  int GetChildCount(GraphicComponentInterface* component) override;
  GraphicComponentInterface* GetSubComponent(GraphicComponentInterface* component, const CObjectId& role) override;
  GraphicComponentInterface* GetChild(GraphicComponentInterface* component, int index) override;
  KIV::uint64 GetInputClassId(GraphicComponentInterface* component) override;
  BehaviourInput* CreateBehaviourInput(KIV::uint64 classId, int viewCount) override;
  void DestroyBehaviourInput(BehaviourInput* input) override;
  int SetBehaviourGroup(GraphicComponentInterface* component, const CObjectId& group, int state) override;
  void ResetComponent(GraphicComponentInterface* component) override;
  void UpdateInput(BehaviourInput* input, float time, float step, KIV::CCamera* const* views, int count) override;
  void UpdateComponent(GraphicComponentInterface* component, BehaviourInput* input) override;
  int GetBehaviourCount(GraphicComponentInterface* component, const CObjectId& group) override;
  GraphicBehaviourInterface* GetBehaviour(GraphicComponentInterface* component, const CObjectId& group, int index) override;
  KIV::uint32 GetBehaviourClassId(GraphicBehaviourInterface* behaviour) override;
  void AttachBehaviour(GraphicBehaviourInterface* behaviour, CZL_BaseVehicle& vehicle) override;
  void DetachBehaviour(GraphicBehaviourInterface* behaviour) override;
  int GetItemCount(GraphicComponentInterface* component) override;
  GraphicItem* GetItem(GraphicComponentInterface* component, int index) override;
  bool ItemHasTag(GraphicItem* item, const char* tag) override;
  void ClearWheelList(GraphicComponentInterface* component) override;
  // The record's radius is the one measured on the item: the largest half height of its objects'
  // meshes.
  void AddWheelBinding(GraphicComponentInterface* component, GraphicsManagerServices::WheelBinding& binding,
                       bool fourWheels) override;
  int GetWheelCount(CZL_BaseVehicle& vehicle) override;
  bool IsWheelSteering(CZL_BaseVehicle& vehicle, int wheel) override;
};

// Installs the access for the race's graphic manager.
void InstallComponentAccess();

}  // namespace GCLib
