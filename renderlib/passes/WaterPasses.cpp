/*
 * Simulates the water surface under a given position and draws it ahead of the pass's other
 * objects. Two slots keep simulation and drawing apart: SelectWaterObject fills the simulated slot
 * and moves its mesh on with the collected wheels, Refresh prepares that mesh and swaps the slots,
 * and Render draws the rendered slot. Wheel positions must therefore be added before the selection
 * that is to use them, and Refresh must follow the selection before its result can be drawn.
 */
#include "renderlib/passes/WaterPasses.h"

#include <algorithm>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/WaterMesh.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/world/Base3dWorld.h"

namespace RenderLib {

namespace {

// Falls back to default-constructed settings when there is no world or no environment. They are
// static, so the returned reference stays valid after the call.
const SWaterSimulation& WaterSettings(const Base3dWorld* world) {
  static const SWaterSimulation kOff;
  const SceneEnvSettings* env = world != nullptr ? world->GetEnvironment() : nullptr;
  return env != nullptr ? env->PerformanceData.WaterSimulation : kOff;
}

}  // namespace

KIV::WaterMeshController* WaterInteractionRenderSection::ControllerOf(const KIV::CObject3d* object) {
  return object != nullptr ? dynamic_cast<KIV::WaterMeshController*>(object->GetController(KIV::WaterMeshController::kClassId))
                           : nullptr;
}

bool WaterInteractionRenderSection::AddObject(KIV::CObject3d* object) {
  const SWaterSimulation& settings = WaterSettings(GetWorld());
  if (object != nullptr && settings.EnableSimulation && KIV::WaterMeshController::IsSimulationEnabled()) {
    m_bHasWater = true;
    // Contains is asked before the base add below, so it tells whether the object was in the pass
    // already; adding it a second time does not put it on the water list twice.
    if (KIV::WaterMeshController::AddFromObject(object) && !Contains(object)) {
      if (KIV::WaterMeshController* controller = ControllerOf(object)) {
        controller->SetMaxWaveDepth(settings.MaxWaveDepth);
        controller->SetMaxWaveHeight(settings.MaxWaveHeight);
        m_water.push_back(object);
      }
    }
  }
  return DefaultRenderSection::AddObject(object);
}

// The list, the slots and the log's pointer are plain pointers, so each has to forget the object
// before the base lets go of it.
bool WaterInteractionRenderSection::RemoveObject(KIV::CObject3d* object) {
  m_water.erase(std::remove(m_water.begin(), m_water.end(), object), m_water.end());
  if (m_lastPicked == object) m_lastPicked = nullptr;
  for (KIV::CObject3d*& slot : m_slots) {
    if (slot == object) slot = nullptr;
  }
  return DefaultRenderSection::RemoveObject(object);
}

void WaterInteractionRenderSection::RemoveAll() {
  m_water.clear();
  m_lastPicked = nullptr;
  m_slots[0] = m_slots[1] = nullptr;
  DefaultRenderSection::RemoveAll();
}

void WaterInteractionRenderSection::AddWheelPosition(const float position[3]) {
  m_wheels.insert(m_wheels.end(), position, position + 3);
}

void WaterInteractionRenderSection::SelectWaterObject(KIV::CObject3d* object, float time) {
  if (object == nullptr) return;
  float world[16];
  object->ComputeWorldMatrix(world);
  // Elements 12 to 14 of the world matrix are its translation, so the object's origin is the
  // position tested.
  SelectWaterObject(world + 12, time);
}

// Needs bit 0 of the active mask and at least one water surface; otherwise it returns with the
// slots untouched and no new frame for Refresh.
void WaterInteractionRenderSection::SelectWaterObject(const float position[3], float time) {
  if ((GetActiveMask() & 1u) == 0 || m_water.empty() || position == nullptr) return;
  m_bNewFrame = true;
  // The slot still holds a surface from an earlier frame. Cleared first, it stays null when no
  // surface sees the position, and after the swap nothing extra is drawn.
  m_slots[m_simulated] = nullptr;
  KIV::WaterMeshController* best = nullptr;
  for (KIV::CObject3d* water : m_water) {
    KIV::WaterMeshController* controller = ControllerOf(water);
    if (controller == nullptr || !controller->Sees(position)) continue;
    // The comparison is strict, so on equal values the surface added first wins. With values 3, 1
    // and 1 the second surface is taken.
    if (best == nullptr || controller->GetValue() < best->GetValue()) {
      best = controller;
      m_slots[m_simulated] = water;
    }
  }
  KIV::CObject3d* rendered = m_slots[m_rendered];
  // The draw is leaving this surface for another one or for none, so its old wheel contacts are
  // dropped and do not come back when it is picked again.
  if (rendered != nullptr && rendered != m_slots[m_simulated]) {
    if (KIV::WaterMeshController* controller = ControllerOf(rendered)) controller->ResetWheelPositions();
  }
  // Logs only when the pick changes, not in each frame.
  if (m_slots[m_simulated] != m_lastPicked) {
    m_lastPicked = m_slots[m_simulated];
    if (m_lastPicked != nullptr) {
      RenderLibLog().Info("water pass %s: simulates \"%s\" under (%.2f, %.2f, %.2f) with %d wheel contact(s)",
                          GetName().c_str(), m_lastPicked->GetName(), position[0], position[1], position[2],
                          static_cast<int>(m_wheels.size() / 3));
    } else {
      RenderLibLog().Info("water pass %s: no surface under (%.2f, %.2f, %.2f) after %d simulated frame(s)",
                          GetName().c_str(), position[0], position[1], position[2], m_simulatedFrames);
    }
  }
  if (best != nullptr && best->IsMeshPrepared()) {
    const SWaterSimulation& settings = WaterSettings(GetWorld());
    // The wheels go in before UpdateMesh, so this step of the waves already includes them. The
    // depth and height limits are read anew, so changed settings reach surfaces added earlier.
    best->SetWheelPositions(m_wheels);
    best->SetMaxWaveDepth(settings.MaxWaveDepth);
    best->SetMaxWaveHeight(settings.MaxWaveHeight);
    best->UpdateMesh(time);
    ++m_simulatedFrames;
  }
  // Contacts count for one selection only, even when no surface took them.
  m_wheels.clear();
}

void WaterInteractionRenderSection::Refresh() {
  DefaultRenderSection::Refresh();
  // Without a selection since the last swap the slots stay, and the last surface goes on being
  // drawn.
  if (!m_bNewFrame) return;
  if (KIV::WaterMeshController* controller = ControllerOf(m_slots[m_simulated])) controller->PrepareToRender();
  m_rendered = m_simulated;
  // The index flips between 0 and 1: after simulating slot 0, slot 0 is drawn and slot 1 is free
  // for the next selection.
  m_simulated ^= 1;
  m_bNewFrame = false;
}

int WaterInteractionRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                          const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  if ((GetActiveMask() & 2u) == 0) return 1;
  m_surfacesDrawn = 0;
  KIV::CObject3d* surface = m_slots[m_rendered];
  KIV::WaterMeshController* controller = ControllerOf(surface);
  // The flags are kept from before the hidden bit is set, so an object that was hidden already
  // stays hidden after the draw.
  const KIV::uint32 flags = surface != nullptr ? surface->GetFlags() : 0;
  if (controller != nullptr && controller->IsMeshPrepared() && device != nullptr) {
    float world[16];
    surface->ComputeWorldMatrix(world);
    device->SetTransform(0, world);
    const KIV::CMesh* mesh = surface->GetMesh();
    device->DrawIndexedPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 0, mesh != nullptr ? mesh->GetVertexCount() : 0,
                                 0, 2);
    ++m_surfacesDrawn;
    surface->SetFlags(flags | KIV::CObject3d::kFlagHidden);
    RENDERLIB_DEBUG("water pass %s: viewport %d draws \"%s\" with %d wheel(s) in its waves", GetName().c_str(), viewport,
                    surface->GetName(), static_cast<int>(controller->GetWheelPositions().size() / 3));
  }
  const int result = DefaultRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
  // A count above 0 means the block above ran, so surface is not null here.
  if (m_surfacesDrawn > 0) surface->SetFlags(flags);
  return result;
}

}  // namespace RenderLib
