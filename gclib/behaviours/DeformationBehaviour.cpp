#include "gclib/behaviours/DeformationBehaviour.h"

#include <cmath>
#include <vector>

#include "collidables/DeformableElement.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleDeformation.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& DeformationLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Deformation");
  return log;
}

// The bone whose rest translation is nearest to the point, -1 when none is nearer than the start.
int NearestBone(const KIV::CSkeleton& skeleton, const KIV::GVector3& point) {
  int best = -1;
  float bestDistance = DeformationBehaviour::kBoneSearchStart;
  for (int bone = 0; bone < skeleton.GetBoneCount(); ++bone) {
    const float* t = skeleton.GetBoneTranslation(bone);
    if (t == nullptr) continue;
    const float dx = point.x - t[0], dy = point.y - t[1], dz = point.z - t[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = bone;
    }
  }
  return best;
}

}  // namespace

DeformationBehaviour::~DeformationBehaviour() { ReleaseElements(); }

void DeformationBehaviour::ReleaseElements() {
  for (DeformableElement* element : m_Elements) element->Release();
  m_Elements.Clear();
}

void DeformationBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return ClearGameObject();
  m_iVehicle = physics->Index;
  SetVehicle(physics);
  BindDeformation(&physics->m_deformation);
}

void DeformationBehaviour::ClearGameObject() {
  // The elements belong to the vehicle's data: they go with the vehicle.
  ReleaseElements();
  m_pVehicle = nullptr;
  m_iVehicle = -1;
}

void DeformationBehaviour::BindDeformation(Physics::VehicleDeformation* deformation) {
  if (deformation == nullptr) return;
  ReleaseElements();
  int mapped = 0;
  for (GraphicItem* item : m_GraphicItems) {
    if (item == nullptr) continue;
    for (int o = 0; o < item->GetObjectCount(); ++o) {
      KIV::CObject3d* object = item->GetObject(o);
      DeformableElement* element = deformation->FindElement(object);
      if (element == nullptr) continue;
      element->AddRef();
      element->SetOwner(deformation);
      m_Elements.PushBack(element);
      if (object->GetControllerById(KIV::SkinController::kClassId) == nullptr || m_pVehicle == nullptr) continue;
      const KIV::CSkeleton* skeleton = element->GetSkeleton();
      const int points = deformation->GetCount();
      if (skeleton == nullptr || skeleton->GetBoneCount() != points) {
        DeformationLog().Warning("vehicle %d: \"%s\" has %d bone(s) for %d deformation point(s): the binding stops there",
                                 m_iVehicle, object->GetName(), skeleton != nullptr ? skeleton->GetBoneCount() : 0, points);
        return;
      }
      const KIV::GVector3& reference = deformation->GetReferencePosition();
      std::vector<int> bones(static_cast<size_t>(points));
      for (int i = 0; i < points; ++i) {
        const KIV::GVector3& p = deformation->GetPoints()[i];
        bones[static_cast<size_t>(i)] = NearestBone(*skeleton, KIV::GVector3{p.x + reference.x, p.y + reference.y, p.z + reference.z});
      }
      element->SetBoneMapping(bones.data(), points);
      ++mapped;
    }
  }
  if (!m_Elements.IsEmpty()) {
    DeformationLog().Info("vehicle %d: %d deformable element(s) bound, %d skeleton(s) mapped to %d point(s)", m_iVehicle,
                          m_Elements.Count(), mapped, deformation->GetCount());
  }
}

void DeformationBehaviour::Update(BehaviourInput*) {
  if (m_pVehicle == nullptr) return;
  Physics::VehicleDeformation& deformation = m_pVehicle->m_deformation;
  if (deformation.GetCount() == 0) return;
  const bool changed = deformation.TakeChanged();
  if (!changed && !m_bRestart) return;
  for (DeformableElement* element : m_Elements) {
    ApplyDeformationOffsets(element, deformation.GetOffsets(), deformation.GetCount());
  }
  m_bRestart = false;
}

void DeformationBehaviour::Reset() {
  // Each element gets as many zero offsets as it maps points.
  std::vector<KIV::GVector3> zeros;
  for (DeformableElement* element : m_Elements) {
    const int count = element->GetBoneMapping().Count();
    if (count == 0) continue;
    zeros.assign(static_cast<size_t>(count), KIV::GVector3{0.0f, 0.0f, 0.0f});
    ApplyDeformationOffsets(element, zeros.data(), count);
  }
  m_bRestart = true;
}

}  // namespace GCLib
