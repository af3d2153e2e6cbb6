#pragma once
// Physics::VehicleDeformation: how far the vehicle's body is bent, as the graphics read it: a set of
// offset points (positions in the vehicle's frame, measured from the reference position), the
// current offset of each point, and a changed flag that a writer sets and the reader clears. It also
// keeps the deformable elements (the 3D objects that show the bend) that the graphic set-up binds.
//
// Written on the thread that steps the physics, read by the graphic behaviours after the step.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CObject3d;
}

class DeformableElement;

namespace Physics {

class VehicleDeformation {
 public:
  VehicleDeformation() = default;
  VehicleDeformation(const VehicleDeformation&) = delete;
  VehicleDeformation& operator=(const VehicleDeformation&) = delete;
  ~VehicleDeformation();

  // New offset points, every offset back at zero; marks the data changed.
  void SetPoints(const KIV::GVector3* points, int count);
  int GetCount() const { return m_Points.Count(); }
  const KIV::GVector3* GetPoints() const { return m_Points.Data(); }
  // The current offsets, one per point.
  const KIV::GVector3* GetOffsets() const { return m_Offsets.Data(); }
  // False (nothing changed) unless count equals the point count and every value is finite.
  bool SetOffsets(const KIV::GVector3* offsets, int count);

  bool IsChanged() const { return m_bChanged; }
  // The changed flag as it was; cleared.
  bool TakeChanged() {
    const bool was = m_bChanged;
    m_bChanged = false;
    return was;
  }

  const KIV::GVector3& GetReferencePosition() const { return m_ReferencePosition; }
  void SetReferencePosition(const KIV::GVector3& position) { m_ReferencePosition = position; }

  // The data keeps one reference to each element; an element already kept, or null, is refused.
  bool AddElement(DeformableElement* element);
  // The first element that deforms the object, or null.
  DeformableElement* FindElement(const KIV::CObject3d* object) const;
  int GetElementCount() const { return m_Elements.Count(); }
  void RemoveElements();

 private:
  KIV::CGrowableArray<KIV::GVector3> m_Points;
  KIV::CGrowableArray<KIV::GVector3> m_Offsets;
  KIV::GVector3 m_ReferencePosition{0.0f, 0.0f, 0.0f};
  bool m_bChanged = false;
  KIV::CGrowableArray<DeformableElement*> m_Elements;
};

}  // namespace Physics
