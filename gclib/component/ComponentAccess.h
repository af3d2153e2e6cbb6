#pragma once
// The graphic components' side of the race's vehicle graphic manager: children, input classes and
// behaviour inputs, behaviour groups, resets, the per-frame input and update, behaviours and items.
// Start-up installs it; the vehicle-only operations (wheels, rider bones, named models) and the
// cameras and physics keep the access's defaults until their owners install theirs.
#include "gamelib/graphics/GraphicsManagerServices.h"

namespace GCLib {

class ComponentAccess : public GraphicsManagerServices::IGraphicsManagerAccess {
 public:
  static ComponentAccess& Instance();

  int GetChildCount(GraphicComponentInterface* component) override;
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
};

// Installs the access for the race's graphic manager.
void InstallComponentAccess();

}  // namespace GCLib
