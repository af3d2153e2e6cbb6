/*
 * Bends a vehicle's skinned body by passing the offsets of the physics deformation data to
 * deformable elements. SetGameObject runs the set-up in a fixed order: it stores the physics, lets
 * the data gain elements for skinned objects, then binds those elements and maps offset points to
 * bones. Update hands the offsets over when the data reports a change or a reset is pending.
 * m_Elements holds one counted reference per bound element, taken in BindDeformation and given
 * back in ReleaseElements.
 */
#include "gclib/behaviours/DeformationBehaviour.h"

#include <algorithm>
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
    // A bone without a translation is passed over but keeps its number, so the result is still an
    // index into the skeleton.
    if (t == nullptr) continue;
    const float dx = point.x - t[0], dy = point.y - t[1], dz = point.z - t[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The strict comparison keeps the lowest index on a tie: distances 0.4, 0.2 and 0.2 give bone
    // 1.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = bone;
    }
  }
  return best;
}

}  // namespace

DeformationBehaviour::~DeformationBehaviour() { ReleaseElements(); }

// Gives back the reference BindDeformation took for each element; emptying the list keeps a second
// call from releasing them twice.
void DeformationBehaviour::ReleaseElements() {
  for (DeformableElement* element : m_Elements) element->Release();
  m_Elements.Clear();
}

void DeformationBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return ClearGameObject();
  m_iVehicle = physics->Index;
  // The vehicle must be stored before BindDeformation, which maps no bones while m_pVehicle is
  // null.
  SetVehicle(physics);
  // The elements have to be in the data before the binding, because BindDeformation looks them up
  // and creates none.
  const int added = AddSkinnedObjects(&physics->m_deformation);
  BindDeformation(&physics->m_deformation);
  if (m_Elements.IsEmpty()) {
    DeformationLog().Info("vehicle %d: nothing to bend: no skinned object among %d item(s) (%d element(s) added, %d point(s))",
                          m_iVehicle, m_GraphicItems.Count(), added, physics->m_deformation.GetCount());
  }
}

int DeformationBehaviour::AddSkinnedObjects(Physics::VehicleDeformation* deformation) const {
  if (deformation == nullptr) return 0;
  int added = 0;
  for (GraphicItem* item : m_GraphicItems) {
    if (item == nullptr) continue;
    for (int o = 0; o < item->GetObjectCount(); ++o) {
      KIV::CObject3d* object = item->GetObject(o);
      if (object == nullptr || object->GetControllerById(KIV::SkinController::kClassId) == nullptr) continue;
      // An object the data already deforms is left alone, so handing over the same vehicle again
      // adds no second element for it.
      if (deformation->FindElement(object) != nullptr) continue;
      DeformableElement* element = DeformableElement::Create(object);
      if (element == nullptr) continue;
      if (deformation->AddElement(element)) ++added;
      element->Release();  // the data keeps its own reference
    }
  }
  return added;
}

void DeformationBehaviour::ClearGameObject() {
  // The elements belong to the vehicle's data: they go with the vehicle.
  ReleaseElements();
  m_pVehicle = nullptr;
  m_iVehicle = -1;
}

void DeformationBehaviour::BindDeformation(Physics::VehicleDeformation* deformation) {
  // Null returns before the release, so elements bound earlier stay bound.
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
      // An element without a skin controller, or bound while no vehicle is set, stays in the list
      // but gets no bone mapping here.
      if (object->GetControllerById(KIV::SkinController::kClassId) == nullptr || m_pVehicle == nullptr) continue;
      const KIV::CSkeleton* skeleton = element->GetSkeleton();
      const int points = deformation->GetCount();
      // The mapping needs as many bones as points. On a mismatch the element just listed stays
      // without a new mapping, the objects after it are not bound, and the closing log line is
      // skipped.
      if (skeleton == nullptr || skeleton->GetBoneCount() != points) {
        DeformationLog().Warning("vehicle %d: \"%s\" has %d bone(s) for %d deformation point(s): the binding stops there",
                                 m_iVehicle, object->GetName(), skeleton != nullptr ? skeleton->GetBoneCount() : 0, points);
        return;
      }
      const KIV::GVector3& reference = deformation->GetReferencePosition();
      std::vector<int> bones(static_cast<size_t>(points));
      for (int i = 0; i < points; ++i) {
        const KIV::GVector3& p = deformation->GetPoints()[i];
        // Adding the reference position brings the point into the frame of the bone translations:
        // point (1, 0, 0) with reference (0, 0.5, 0) is searched at (1, 0.5, 0). A result of -1
        // goes into the mapping as it is.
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
  // Leaving here keeps a pending restart, since m_bRestart is cleared further down.
  if (deformation.GetCount() == 0) return;
  // Taken ahead of the restart test, so the call is made even when a reset alone would force the
  // pass.
  const bool changed = deformation.TakeChanged();
  if (!changed && !m_bRestart) return;
  int applied = 0;
  for (DeformableElement* element : m_Elements) {
    if (ApplyDeformationOffsets(element, deformation.GetOffsets(), deformation.GetCount())) ++applied;
  }
  m_bRestart = false;
  if (applied == 0) return;
  // What the body shows: the largest offset handed over, and the farthest any bone of the first
  // bent skeleton moved (its compiled palette).
  float largest = 0.0f;
  for (int i = 0; i < deformation.GetCount(); ++i) {
    const KIV::GVector3& o = deformation.GetOffsets()[i];
    largest = std::max(largest, std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z));
  }
  float moved = 0.0f;
  int bones = 0;
  for (DeformableElement* element : m_Elements) {
    const KIV::CSkeleton* skeleton = element->GetSkeleton();
    // An element mapped for a different number of points is no measure of this bend; the first one
    // that fits is measured and ends the loop.
    if (skeleton == nullptr || element->GetBoneMapping().Count() != deformation.GetCount()) continue;
    bones = skeleton->GetBoneCount();
    std::vector<float> palette(static_cast<size_t>(bones) * 16);
    skeleton->CompileSkinMatrixPalette(palette.data());
    for (int b = 0; b < bones; ++b) {
      const float* m = &palette[static_cast<size_t>(b) * 16];
      // Each matrix takes 16 floats with its translation in 12 to 14: a translation of (0.03, 0,
      // 0.04) counts as 0.05 m.
      moved = std::max(moved, std::sqrt(m[12] * m[12] + m[13] * m[13] + m[14] * m[14]));
    }
    break;
  }
  // The second test lets the return to a straight body be logged once: after 0.12 a largest offset
  // of 0 is still told, the next 0 is not.
  if (largest > 0.0f || m_fLoggedLargest > 0.0f) {
    DeformationLog().Info("vehicle %d: the body is bent by %d point(s) on %d element(s): largest offset %.3f m, a bone of %d moved "
                          "%.3f m",
                          m_iVehicle, deformation.GetCount(), applied, largest, bones, moved);
  }
  m_fLoggedLargest = largest;
}

// Only the elements are zeroed, not the vehicle's data. The restart flag then makes the next
// Update bend the body again even if the data reports no change.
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
