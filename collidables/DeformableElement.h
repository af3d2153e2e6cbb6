#pragma once
// DeformableElement: one 3D object that shows a vehicle's body bend. It belongs to the vehicle's
// deformation data (its owner), holds the object, and maps each of the data's offset points to the
// skin bone that point moves (filled when a deformation behaviour binds it).
//
// ApplyDeformationOffsets moves the bones of the element's object by the offsets through that
// mapping: each bone is translated by the mean offset of the points mapped to it; a bone no point
// maps to stays at rest.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/render/Object.h"

namespace KIV {
class CObject3d;
class CSkeleton;
}  // namespace KIV

namespace Physics {
class VehicleDeformation;
}

class DeformableElement : public KIV::Object {
 public:
  // One reference for the caller; a reference to the object is held. Null for a null object.
  static DeformableElement* Create(KIV::CObject3d* object);
  explicit DeformableElement(KIV::CObject3d* object);
  ~DeformableElement() override;

  KIV::CObject3d* GetObject3d() const { return m_pObject; }
  Physics::VehicleDeformation* GetOwner() const { return m_pOwner; }
  void SetOwner(Physics::VehicleDeformation* owner) { m_pOwner = owner; }

  // Entry i: the bone offset point i moves, -1 for none.
  const KIV::CGrowableArray<int>& GetBoneMapping() const { return m_BoneOfPoint; }
  void SetBoneMapping(const int* bones, int count);
  void ClearBoneMapping() { m_BoneOfPoint.Clear(); }
  // The first skeleton of the object's skin controller, or null.
  KIV::CSkeleton* GetSkeleton() const;

 private:
  KIV::CObject3d* m_pObject = nullptr;
  Physics::VehicleDeformation* m_pOwner = nullptr;
  KIV::CGrowableArray<int> m_BoneOfPoint;
};

// Moves the element's bones by the offsets (count of them, one per offset point); false, nothing
// moved, without an element, a skeleton or a mapping of that count.
bool ApplyDeformationOffsets(DeformableElement* element, const KIV::GVector3* offsets, int count);
