/*
 * Turns an array of point offsets into bone poses for the skin of one 3D object. The mapping set
 * through SetBoneMapping says which bone an offset belongs to, so it must be set first, with as
 * many entries as there are offsets; ApplyDeformationOffsets then averages per bone. The element
 * holds a counted reference to the object from construction to destruction.
 */
#include "collidables/DeformableElement.h"

#include <cmath>
#include <vector>

#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"

DeformableElement* DeformableElement::Create(KIV::CObject3d* object) {
  if (object == nullptr) return nullptr;
  return KIV::NewObject<DeformableElement>(object);
}

DeformableElement::DeformableElement(KIV::CObject3d* object) : m_pObject(object) {
  if (m_pObject != nullptr) m_pObject->AddRef();
}

DeformableElement::~DeformableElement() { KIV::SafeRelease(m_pObject); }

void DeformableElement::SetBoneMapping(const int* bones, int count) {
  m_BoneOfPoint.Clear();
  if (bones == nullptr || count <= 0) return;
  m_BoneOfPoint.Resize(count);
  for (int i = 0; i < count; ++i) m_BoneOfPoint[i] = bones[i];
}

KIV::CSkeleton* DeformableElement::GetSkeleton() const {
  if (m_pObject == nullptr) return nullptr;
  auto* skin = static_cast<KIV::SkinController*>(m_pObject->GetControllerById(KIV::SkinController::kClassId));
  return skin != nullptr ? skin->GetSkeleton(0) : nullptr;
}

bool ApplyDeformationOffsets(DeformableElement* element, const KIV::GVector3* offsets, int count) {
  if (element == nullptr || offsets == nullptr || count <= 0) return false;
  KIV::CSkeleton* skeleton = element->GetSkeleton();
  const KIV::CGrowableArray<int>& mapping = element->GetBoneMapping();
  if (skeleton == nullptr || mapping.Count() != count) return false;
  const int bones = skeleton->GetBoneCount();
  std::vector<KIV::GVector3> sum(static_cast<size_t>(bones));
  std::vector<int> points(static_cast<size_t>(bones), 0);
  for (int i = 0; i < count; ++i) {
    const int bone = mapping[i];
    const KIV::GVector3& o = offsets[i];
    // A skipped point enters neither the sum nor the count, so a NaN offset does not spoil the
    // mean of the bone's other points.
    if (bone < 0 || bone >= bones || !std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z)) continue;
    KIV::GVector3& s = sum[static_cast<size_t>(bone)];
    s.x += o.x;
    s.y += o.y;
    s.z += o.z;
    ++points[static_cast<size_t>(bone)];
  }
  for (int bone = 0; bone < bones; ++bone) {
    // An identity matrix whose elements 12 to 14 take the translation. Two points with x offsets
    // 0.1 and 0.3 move their bone by 0.2. A bone without points gets the plain identity, which
    // clears an earlier bend.
    float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int n = points[static_cast<size_t>(bone)];
    if (n > 0) {
      const KIV::GVector3& s = sum[static_cast<size_t>(bone)];
      pose[12] = s.x / static_cast<float>(n);
      pose[13] = s.y / static_cast<float>(n);
      pose[14] = s.z / static_cast<float>(n);
    }
    skeleton->SetJointPose(bone, pose);
  }
  return true;
}
