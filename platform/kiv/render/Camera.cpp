#include "kiv/render/Camera.h"

#include <cstring>

#include "kiv/render/RenderDevice.h"

namespace KIV {

void CCamera::SetViewport(int x, int y, int width, int height, float minDepth, float maxDepth) {
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
  m_depth[0] = minDepth;
  m_depth[1] = maxDepth;
}

void CCamera::BeginUpdate(CRenderDevice* device) {
  if (device == nullptr) return;
  device->GetViewport(m_savedViewport);
  device->SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
  device->Record("BeginCameraUpdate", GetName());
}

void CCamera::EndUpdate(CRenderDevice* device) {
  if (device == nullptr) return;
  device->Record("EndCameraUpdate", GetName());
  device->SetViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}

void CCamera::SetProjMatrix(const float* matrix) {
  if (matrix != nullptr) std::memcpy(m_projection, matrix, sizeof m_projection);
}

void CCamera::SetFrustumParams(const float* params) {
  if (params != nullptr) std::memcpy(m_frustum, params, sizeof m_frustum);
}

CCamera* CCameraManager::Create(uint32 classId, uint32) { return NewObject<CCamera>(classId); }

}  // namespace KIV
