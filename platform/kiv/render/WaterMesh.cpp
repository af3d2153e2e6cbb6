/*
 * Holds the simulation switch shared by all water controllers, and each surface's rectangle with
 * its test for positions inside.
 */
#include "kiv/render/WaterMesh.h"

#include <atomic>

#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace {
std::atomic<bool> s_simulation{true};
}  // namespace

bool WaterMeshController::IsSimulationEnabled() { return s_simulation.load(); }

void WaterMeshController::SetSimulationEnabled(bool on) { s_simulation = on; }

// Only checks that the object carries a water controller; nothing is stored.
bool WaterMeshController::AddFromObject(CObject3d* object) {
  return object != nullptr && object->GetController(kClassId) != nullptr;
}

void WaterMeshController::SetArea(float x0, float z0, float x1, float z1, float value) {
  m_area[0] = x0;
  m_area[1] = z0;
  m_area[2] = x1;
  m_area[3] = z1;
  m_value = value;
}

bool WaterMeshController::Sees(const float p[3]) const {
  // Height is ignored and the edges count as inside; SetArea does not sort its corners, so x0 and
  // z0 must be the smaller ones.
  return p[0] >= m_area[0] && p[0] <= m_area[2] && p[2] >= m_area[1] && p[2] <= m_area[3];
}

}  // namespace KIV
