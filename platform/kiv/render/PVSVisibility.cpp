/*
 * Tests a world's cells and its registered objects against one view. Update copies the frustum and
 * the viewer position and refills the cell flags. GetVisibleRange later tests registered objects
 * against that copy, so the view is that of the last update, while object matrices and the
 * threshold are read at the time of the call. The cell flags play no part in the object test.
 */
#include "kiv/render/PVSVisibility.h"

#include <cmath>

#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace KIV {

CPVSVisibility::CPVSVisibility(CWorld* world) : m_world(world) {
  if (m_world != nullptr) m_world->AddRef();
}

CPVSVisibility::~CPVSVisibility() {
  if (m_world != nullptr) m_world->Release();
}

void CPVSVisibility::Update(CCamera* camera) {
  if (camera == nullptr) return;
  if (camera->IsFrustumDirty() || camera->IsProjMatrixDirty() || !camera->GetWorldFrustum().IsBuilt()) {
    camera->UpdateWorldFrustum();
  }
  const float* world = camera->GetWorldMatrix();
  const float viewer[3] = {world[12], world[13], world[14]};
  Update(camera->GetWorldFrustum(), viewer);
}

void CPVSVisibility::Update(const CFrustum& frustum, const float viewer[3]) {
  ++m_updates;
  m_frustum = frustum;
  // A null viewer counts as the origin.
  for (int i = 0; i < 3; ++i) m_viewer[i] = viewer != nullptr ? viewer[i] : 0.0f;
  const uint32 cells = m_world != nullptr ? m_world->GetCellCount() : 0u;
  m_visible.assign(cells, 0);
  for (uint32 cell = 0; cell < cells; ++cell) {
    const CBoundingSphere* sphere = m_world->GetCellSphere(cell);
    m_visible[cell] = frustum.IsSphereVisible(sphere->centre, sphere->radius) ? 1 : 0;
  }
}

int CPVSVisibility::FindIndex(const CWorld* world, const CObject3d* object) {
  if (world == nullptr || object == nullptr) return -1;
  TManager<CObject3d>& objects = const_cast<CWorld*>(world)->GetObjects(0);
  for (int i = 0; i < objects.GetSize(); ++i) {
    if (objects.GetAt(i) == object) return i;
  }
  return -1;
}

int CPVSVisibility::GetIndexCount(const CWorld* world) {
  return world != nullptr ? const_cast<CWorld*>(world)->GetObjects(0).GetSize() : 0;
}

bool CPVSVisibility::RegisterObject(int index, const CObject3d* object) {
  if (index < 0 || object == nullptr) return false;
  // Slots skipped over are filled with null, which counts as unregistered: index 5 in an empty
  // list makes six slots, five of them null.
  if (static_cast<size_t>(index) >= m_registered.size()) m_registered.resize(static_cast<size_t>(index) + 1, nullptr);
  m_registered[static_cast<size_t>(index)] = object;
  return true;
}

bool CPVSVisibility::IsRegistered(int index) const {
  return index >= 0 && static_cast<size_t>(index) < m_registered.size() && m_registered[static_cast<size_t>(index)] != nullptr;
}

void CPVSVisibility::GetVisibleRange(const uint32* indices, int count, std::vector<uint32>& out) const {
  if (m_updates == 0 || indices == nullptr) return;
  const float limit = GetVisibleDistance();
  for (int i = 0; i < count; ++i) {
    const uint32 index = indices[i];
    if (index >= m_registered.size() || m_registered[index] == nullptr) continue;
    const CObject3d* object = m_registered[index];
    // An unbuilt frustum rejects nothing here, so distance alone decides.
    if (m_frustum.IsBuilt() && !object->IsVisible(m_frustum)) continue;
    float world[16];
    object->ComputeWorldMatrix(world);
    const float* s = object->GetLocalBoundingSphere();
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
      // The sphere's centre as a row vector times the matrix, whose translation is at 12 to 14.
      const float centre = s[0] * world[c] + s[1] * world[4 + c] + s[2] * world[8 + c] + world[12 + c];
      d2 += (centre - m_viewer[c]) * (centre - m_viewer[c]);
    }
    const float scale = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    // At threshold 255 the limit is 500: with the centre 520 away and radius 10, scale 3 gives 490
    // and stays, scale 1 gives 510 and is skipped.
    if (std::sqrt(d2) - s[3] * scale > limit) continue;
    out.push_back(index);
  }
}

int CPVSVisibility::GetVisibleCellCount() const {
  int count = 0;
  // The flags are 0 or 1, so their sum is the count.
  for (uint8 v : m_visible) count += v;
  return count;
}

}  // namespace KIV
