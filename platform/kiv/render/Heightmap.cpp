/*
 * Keeps the state of the height-map passes and logs their calls without drawing. HeightmapManager
 * must be initialized before GeneratePass1Only, which places the map's rectangle around the camera
 * and asks a provider about each object's deformation. HeightmapDeformator can be that provider's
 * source, through its DataProvider; it also owns the brushes, whose strokes are recorded point by
 * point.
 */
#include "kiv/render/Heightmap.h"

#include <cmath>
#include <cstdio>

#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace {

void Log(CRenderDevice* device, const char* line) {
  if (device != nullptr) device->LogCall(line);
}

}  // namespace

void Brush::AddPoint(const BrushPoint& point) {
  if (!m_bOnGround) ++m_strokes;
  m_bOnGround = true;
  m_position[0] = point.position[0];
  m_position[1] = point.position[1];
  m_last = point;
  // A ring: once kKeptPoints points are in, each new one overwrites the oldest. m_points goes on
  // counting all of them, so it gives both the total and the next slot.
  m_kept[m_points % kKeptPoints] = point;
  ++m_points;
}

void Brush::RaiseFromGround() {
  if (!m_bOnGround) return;
  m_bOnGround = false;
  ++m_raises;
}

std::vector<BrushPoint> Brush::GetKeptPoints() const {
  std::vector<BrushPoint> out;
  const int kept = m_points < kKeptPoints ? m_points : kKeptPoints;
  // Walks the running point numbers, not the slots, to get oldest first. With 70 points added, i
  // runs from 6 to 69 and reads slots 6 to 63, then 0 to 5.
  for (int i = m_points - kept; i < m_points; ++i) out.push_back(m_kept[i % kKeptPoints]);
  return out;
}

HeightmapDeformator::HeightmapDeformator() = default;
HeightmapDeformator::~HeightmapDeformator() = default;

Brush* HeightmapDeformator::CreateBrush() {
  // Each brush has its own allocation, so pointers handed out earlier stay valid when the vector
  // grows.
  m_brushes.push_back(std::make_unique<Brush>());
  return m_brushes.back().get();
}

bool HeightmapDeformator::Initialize() {
  m_initialized = true;
  return true;
}

void HeightmapDeformator::ExecuteAddObject(CObject3d* object) {
  if (object != nullptr) m_objects.push_back(object);
}

void HeightmapDeformator::ExecuteAddObjects(const std::vector<CObject3d*>& objects) {
  for (CObject3d* object : objects) ExecuteAddObject(object);
}

void HeightmapDeformator::UpdateTileRenderTargets(CRenderDevice* device) {
  ++m_tileUpdates;
  Log(device, "HeightmapDeformator::UpdateTileRenderTargets");
}

void HeightmapDeformator::ResetDeformations(CRenderDevice* device) {
  ++m_resets;
  Log(device, "HeightmapDeformator::ResetDeformations");
}

bool HeightmapDeformator::GetDeformationTextureData(CObject3d*, ITexture** texture, int* channel,
                                                    float* uvScaleOffset) const {
  // Each output is optional. The answer is false for every object, so a pass asking through
  // DataProvider counts none as deformed.
  if (texture != nullptr) *texture = nullptr;
  if (channel != nullptr) *channel = 0;
  if (uvScaleOffset != nullptr) {
    for (int i = 0; i < 4; ++i) uvScaleOffset[i] = 0.0f;
  }
  return false;
}

bool HeightmapDeformator::DataProvider::GetData(CObject3d* object, ITexture** texture, int* channel,
                                                float* uvScaleOffset) {
  return m_deformator != nullptr && m_deformator->GetDeformationTextureData(object, texture, channel, uvScaleOffset);
}

bool HeightmapManager::Initialize(CRenderDevice* device, ITexture* heightMap, ITexture* workBuffer, float cellX,
                                  float cellZ, float originX, float originZ, const float startAndRange[2]) {
  // Written as !(x > 0) so that a NaN cell size is refused too. A refusal leaves the earlier state
  // untouched.
  if (device == nullptr || heightMap == nullptr || !(cellX > 0.0f) || !(cellZ > 0.0f)) return false;
  // Both textures are stored without taking a reference, so they must outlive their use here.
  // startAndRange is read without a check and must not be null.
  m_heightMap = heightMap;
  m_workBuffer = workBuffer;
  m_cell[0] = cellX;
  m_cell[1] = cellZ;
  m_origin[0] = originX;
  m_origin[1] = originZ;
  SetHeightMapFixedStartAndRange(startAndRange);
  m_initialized = true;
  Log(device, "HeightmapManager::Initialize");
  return true;
}

void HeightmapManager::ComputeHeightMapWorldRect(CCamera* camera, float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  if (camera == nullptr || !m_initialized) return;
  const float* world = camera->GetWorldMatrix();
  const float w = static_cast<float>(m_heightMap->GetWidth()) * m_cell[0];
  const float d = static_cast<float>(m_heightMap->GetHeight()) * m_cell[1];
  // Half the shorter side times the shift ratio. It is applied along the x and z parts of the
  // camera's forward row, so the shift shrinks as the camera looks up or down.
  const float ahead = m_maxShift * 0.5f * std::fmin(w, d);
  // Snapping to whole cells from the origin makes the rectangle move in cell steps. With 256 cells
  // of 0.5, origin 0, no shift and the camera at x = 10.3, floor(20.6) * 0.5 gives 10, and the
  // rectangle starts at 10 - 64 = -54.
  const float cx = std::floor((world[12] + ahead * world[8] - m_origin[0]) / m_cell[0]) * m_cell[0] + m_origin[0];
  const float cz = std::floor((world[14] + ahead * world[10] - m_origin[1]) / m_cell[1]) * m_cell[1] + m_origin[1];
  out[0] = cx - 0.5f * w;
  out[1] = cz - 0.5f * d;
  out[2] = w;
  out[3] = d;
}

bool HeightmapManager::GeneratePass1Only(CRenderDevice* device, CCamera* camera, HMapDeformDataProvider* provider,
                                         const std::vector<CObject3d*>& objects) {
  if (!m_initialized || camera == nullptr) return false;
  ComputeHeightMapWorldRect(camera, m_rect);
  int deformed = 0;
  for (CObject3d* object : objects) {
    ITexture* texture = nullptr;
    int channel = 0;
    float uv[4];
    if (provider != nullptr && provider->GetData(object, &texture, &channel, uv)) ++deformed;
  }
  // Only the formatting of the log line is skipped here; the rectangle is updated and the provider
  // asked either way.
  if (!CRenderDevice::LogsKept()) return true;
  char line[160];
  std::snprintf(line, sizeof line, "HeightmapManager::GeneratePass1Only %d objects, %d deformed, rect %.1f %.1f %.1f %.1f",
                static_cast<int>(objects.size()), deformed, static_cast<double>(m_rect[0]),
                static_cast<double>(m_rect[1]), static_cast<double>(m_rect[2]), static_cast<double>(m_rect[3]));
  Log(device, line);
  return true;
}

void HeightmapManager::GeneratePass2Only(CRenderDevice* device) {
  ++m_generations;
  Log(device, "HeightmapManager::GeneratePass2Only");
}

}  // namespace KIV
