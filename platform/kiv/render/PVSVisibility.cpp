#include "kiv/render/PVSVisibility.h"

#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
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
  for (int i = 0; i < 3; ++i) m_viewer[i] = viewer != nullptr ? viewer[i] : 0.0f;
  const uint32 cells = m_world != nullptr ? m_world->GetCellCount() : 0u;
  m_visible.assign(cells, 0);
  for (uint32 cell = 0; cell < cells; ++cell) {
    const CBoundingSphere* sphere = m_world->GetCellSphere(cell);
    m_visible[cell] = frustum.IsSphereVisible(sphere->centre, sphere->radius) ? 1 : 0;
  }
}

int CPVSVisibility::GetVisibleCellCount() const {
  int count = 0;
  for (uint8 v : m_visible) count += v;
  return count;
}

}  // namespace KIV
