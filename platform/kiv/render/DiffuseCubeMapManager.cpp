/*
 * Chooses the lamps that light a small cube texture and records the box they were chosen around.
 * Initialize creates the texture, and without it Render returns 0 and changes nothing. Render
 * filters the lamps by distance, sorts them, keeps their number and rebuilds the box matrix.
 */
#include "kiv/render/DiffuseCubeMapManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

DiffuseCubeMapManager::~DiffuseCubeMapManager() { SafeRelease(m_cube); }

bool DiffuseCubeMapManager::Initialize(CRenderDevice* device, const SInitParams& params, void*) {
  if (device == nullptr || params.size == 0 || params.size > 1024) return false;
  ITexture* cube = device->CreateTexture(0, "DiffuseLightingCubeMap", params.size, params.size, 1, 0, 0);
  if (cube == nullptr) return false;
  // The old cube goes only once the new one exists, so a failed call keeps the earlier cube and
  // settings.
  SafeRelease(m_cube);
  m_cube = cube;
  m_params = params;
  return true;
}

int DiffuseCubeMapManager::Render(CRenderDevice* device, const std::vector<CObject3d*>& lights,
                                  const COOBoundingBox& box) {
  if (m_cube == nullptr) return 0;
  const GVector3& c = box.GetCenter();
  // The lamps within the threshold, nearest first, up to the active count.
  std::vector<std::pair<float, const CObject3d*>> near;
  // Squared distances avoid a root: a threshold of 5 gives 25, and a lamp offset by (3,4,0) is
  // just accepted.
  const float limit = m_distanceThreshold * m_distanceThreshold;
  for (const CObject3d* light : lights) {
    if (light == nullptr) continue;
    float world[16];
    light->ComputeWorldMatrix(world);
    const float dx = world[12] - c.x, dy = world[13] - c.y, dz = world[14] - c.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Lamps with a NaN or infinite distance are dropped, so the sort compares finite numbers only.
    if (std::isfinite(d2) && d2 <= limit) near.emplace_back(d2, light);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Five lamps in range with an active count of 3 give 3; the default count of 0 uses none.
  m_lastLights = std::min(static_cast<int>(near.size()), m_activeLights);
  for (int r = 0; r < 3; ++r) {
    const GVector3& axis = box.GetAxis(r);
    const float e = box.GetExtent(r);
    m_boxMatrix[r * 4 + 0] = axis.x * e;
    m_boxMatrix[r * 4 + 1] = axis.y * e;
    m_boxMatrix[r * 4 + 2] = axis.z * e;
    m_boxMatrix[r * 4 + 3] = 0.0f;
  }
  m_boxMatrix[12] = c.x;
  m_boxMatrix[13] = c.y;
  m_boxMatrix[14] = c.z;
  m_boxMatrix[15] = 1.0f;
  ++m_renders;
  if (device != nullptr && CRenderDevice::LogsKept()) device->LogCall("DiffuseCubeMap " + std::to_string(m_lastLights) + " lights");
  return m_lastLights;
}

}  // namespace KIV
