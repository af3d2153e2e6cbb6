/*
 * Answers the race's graphics manager calls by forwarding them to graphic components, behaviours,
 * items and the vehicle's physics. The one shared object keeps no state of its own: each call
 * works on the pointers it is given, and a null component, behaviour, item or input gives a
 * neutral answer or does nothing. The installer has to run before the manager's calls can arrive
 * here. For a frame, UpdateInput fills the time and views of an input, which UpdateComponent then
 * hands to the component.
 */
#include "gclib/component/ComponentAccess.h"

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {
// "Every behaviour of the component" is asked for with the empty name.
bool IsAllBehaviours(const CObjectId& group) { return group.ToUInt64() == kEmptyNameId; }
}  // namespace

// Built at the first call and kept until the program ends, so the pointer handed over by
// InstallComponentAccess stays valid while the game runs.
ComponentAccess& ComponentAccess::Instance() {
  static ComponentAccess access;
  return access;
}

void InstallComponentAccess() { GraphicsManagerServices::SetGraphicsManagerAccess(&ComponentAccess::Instance()); }

int ComponentAccess::GetChildCount(GraphicComponentInterface* component) {
  return component != nullptr ? component->GetChildCount() : 0;
}

GraphicComponentInterface* ComponentAccess::GetChild(GraphicComponentInterface* component, int index) {
  return component != nullptr && index >= 0 && index < component->GetChildCount() ? component->GetChild(index) : nullptr;
}

KIV::uint64 ComponentAccess::GetInputClassId(GraphicComponentInterface* component) {
  return component != nullptr ? component->GetInputClassId() : 0;
}

BehaviourInput* ComponentAccess::CreateBehaviourInput(KIV::uint64 classId, int viewCount) {
  // The GCLib:: qualifier is needed: unqualified, the name would find this member first and the
  // call would recurse without end.
  return GCLib::CreateBehaviourInput(classId, viewCount);
}

// The input is gone after this call, so the caller must drop its pointer; null is accepted, since
// delete ignores it.
void ComponentAccess::DestroyBehaviourInput(BehaviourInput* input) { delete input; }

int ComponentAccess::SetBehaviourGroup(GraphicComponentInterface* component, const CObjectId& group, int state) {
  return component != nullptr && component->SetGroupActive(group.ToUInt64(), state) ? 1 : 0;
}

void ComponentAccess::ResetComponent(GraphicComponentInterface* component) {
  if (component != nullptr) component->Reset();
}

void ComponentAccess::UpdateInput(BehaviourInput* input, float time, float step, KIV::CCamera* const* views, int count) {
  if (input == nullptr) return;
  input->m_fTime = time;
  input->m_fTimeStep = step;
  input->SetViews(views, count);
}

void ComponentAccess::UpdateComponent(GraphicComponentInterface* component, BehaviourInput* input) {
  if (component == nullptr) return;
  // Behaviours are attached on the first update that finds them unattached, and before Update
  // runs, so no separate attach call is needed.
  if (!component->AreBehavioursAttached()) component->AttachBehaviours();
  component->Update(input);
}

int ComponentAccess::GetBehaviourCount(GraphicComponentInterface* component, const CObjectId& group) {
  if (component == nullptr) return 0;
  // The empty name counts the whole component; a name that matches no group counts 0.
  if (IsAllBehaviours(group)) return component->GetBehaviourCount();
  const BehaviourGroup* found = component->FindGroup(group.ToUInt64());
  return found != nullptr ? found->behaviours.Count() : 0;
}

// The index is relative to the list the group selects, so it must be paired with a
// GetBehaviourCount made for the same group.
GraphicBehaviourInterface* ComponentAccess::GetBehaviour(GraphicComponentInterface* component, const CObjectId& group,
                                                         int index) {
  if (component == nullptr) return nullptr;
  if (IsAllBehaviours(group)) return component->GetBehaviourAt(index);
  const BehaviourGroup* found = component->FindGroup(group.ToUInt64());
  return found != nullptr && index >= 0 && index < found->behaviours.Count() ? found->behaviours[index] : nullptr;
}

KIV::uint32 ComponentAccess::GetBehaviourClassId(GraphicBehaviourInterface* behaviour) {
  return behaviour != nullptr ? behaviour->GetClassId() : 0;
}

void ComponentAccess::AttachBehaviour(GraphicBehaviourInterface* behaviour, CZL_BaseVehicle& vehicle) {
  if (behaviour != nullptr) behaviour->SetGameObject(&vehicle);
}

void ComponentAccess::DetachBehaviour(GraphicBehaviourInterface* behaviour) {
  if (behaviour != nullptr) behaviour->ClearGameObject();
}

int ComponentAccess::GetItemCount(GraphicComponentInterface* component) {
  return component != nullptr ? component->GetGraphicItemCount() : 0;
}

GraphicItem* ComponentAccess::GetItem(GraphicComponentInterface* component, int index) {
  return component != nullptr ? component->GetGraphicItem(index) : nullptr;
}

bool ComponentAccess::ItemHasTag(GraphicItem* item, const char* tag) {
  return item != nullptr && item->HasTag(KIV::Hash64(tag != nullptr ? tag : ""));
}

// Falls back to the component itself when no child has the role, so the result is null only for a
// null component.
GraphicComponentInterface* ComponentAccess::GetSubComponent(GraphicComponentInterface* component, const CObjectId& role) {
  if (component == nullptr) return nullptr;
  GraphicComponentInterface* sub = component->FindChildByRole(role.ToUInt64());
  return sub != nullptr ? sub : component;
}

void ComponentAccess::ClearWheelList(GraphicComponentInterface* component) {
  // The cast gives null for a null component and for one that is no vehicle, so both are ignored.
  if (auto* vehicle = dynamic_cast<GraphicComponentVehicle*>(component)) vehicle->ClearWheelRecords();
}

void ComponentAccess::AddWheelBinding(GraphicComponentInterface* component, GraphicsManagerServices::WheelBinding& binding,
                                      bool) {
  auto* vehicle = dynamic_cast<GraphicComponentVehicle*>(component);
  if (vehicle == nullptr) return;
  GraphicComponentVehicle::WheelRecord record;
  record.wheel = binding.wheel;
  record.item = binding.item;
  // With no item the loop is skipped and the record is still added, with its initial radius.
  for (int i = 0; binding.item != nullptr && i < binding.item->GetObjectCount(); ++i) {
    const KIV::CObject3d* object = binding.item->GetObject(i);
    const KIV::CMesh* mesh = object != nullptr && object->GetMeshCount() > 0 ? object->GetMeshAt(0) : nullptr;
    if (mesh == nullptr || mesh->GetBoundingBox().IsEmpty()) continue;
    // Only each object's first mesh is measured, along axis 1: a box from -0.30 to 0.35 gives
    // 0.325. The largest value is kept, so a smaller part of the wheel cannot shrink the radius.
    const float half = 0.5f * (mesh->GetBoundingBox().GetMax()[1] - mesh->GetBoundingBox().GetMin()[1]);
    if (half > record.radius) record.radius = half;
  }
  vehicle->AddWheelRecord(record);
}

int ComponentAccess::GetWheelCount(CZL_BaseVehicle& vehicle) {
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  // -1 tells a vehicle without physics from one whose physics has 0 wheels.
  return physics != nullptr ? static_cast<int>(physics->GetNumWheels()) : -1;
}

bool ComponentAccess::IsWheelSteering(CZL_BaseVehicle& vehicle, int wheel) {
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  // Negative indices are rejected before the cast, which would turn -1 into 4294967295.
  if (physics == nullptr || wheel < 0) return false;
  const Physics::Wheel* w = physics->GetWheel(static_cast<KIV::uint32>(wheel));
  // Wheels are matched by address against steering wheels 0 and 1. The null test comes first so
  // that a missing wheel cannot equal an empty steering entry.
  return w != nullptr && (physics->GetSteeringWheel(0) == w || physics->GetSteeringWheel(1) == w);
}

}  // namespace GCLib
