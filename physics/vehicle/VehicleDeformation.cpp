/*
 * Stores the bend as two arrays of equal length and hands vehicle elements in and out by reference
 * count. SetPoints fixes the length first, since SetOffsets accepts only a matching count. Bound
 * elements point back here as their owner until RemoveElements, which the destructor also runs.
 */
#include "physics/vehicle/VehicleDeformation.h"

#include <cmath>

#include "collidables/DeformableElement.h"

namespace Physics {

VehicleDeformation::~VehicleDeformation() { RemoveElements(); }

void VehicleDeformation::SetPoints(const KIV::GVector3* points, int count) {
  // Null points or a negative count leave both arrays empty, so the copy loop never reads the
  // pointer.
  if (points == nullptr || count < 0) count = 0;
  m_Points.Clear();
  m_Offsets.Clear();
  m_Points.Resize(count);
  m_Offsets.Resize(count);
  for (int i = 0; i < count; ++i) {
    m_Points[i] = points[i];
    m_Offsets[i] = KIV::GVector3{0.0f, 0.0f, 0.0f};
  }
  m_bChanged = true;
}

bool VehicleDeformation::SetOffsets(const KIV::GVector3* offsets, int count) {
  if (offsets == nullptr || count != m_Points.Count()) return false;
  // Checking every value before writing the first keeps a half-copied set from being left behind.
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(offsets[i].x) || !std::isfinite(offsets[i].y) || !std::isfinite(offsets[i].z)) return false;
  }
  for (int i = 0; i < count; ++i) m_Offsets[i] = offsets[i];
  m_bChanged = true;
  return true;
}

bool VehicleDeformation::AddElement(DeformableElement* element) {
  if (element == nullptr || m_Elements.Find(element) >= 0) return false;
  if (!m_Elements.PushBack(element)) return false;
  // The reference is taken only once the element is stored, so a failed push leaves none to
  // release.
  element->AddRef();
  element->SetOwner(this);
  return true;
}

DeformableElement* VehicleDeformation::FindElement(const KIV::CObject3d* object) const {
  if (object == nullptr) return nullptr;
  for (DeformableElement* element : m_Elements) {
    if (element->GetObject3d() == object) return element;
  }
  return nullptr;
}

void VehicleDeformation::RemoveElements() {
  for (DeformableElement* element : m_Elements) {
    // An element that has since been given another owner keeps it. The link is cut before Release,
    // which may end the element's life.
    if (element->GetOwner() == this) element->SetOwner(nullptr);
    element->Release();
  }
  m_Elements.Clear();
}

}  // namespace Physics
