#pragma once
// The water surfaces riders splash through: the engine simulates the surface nearest the player
// (one frame ahead of the draw) and the pass draws it before its other objects.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/UtilityPasses.h"

namespace KIV {
class WaterMeshController;
}

namespace RenderLib {

class WaterInteractionRenderSection : public DefaultRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kWaterInteraction;
  WaterInteractionRenderSection() : DefaultRenderSection(kClassId) {}
  // With the world's "WaterSimulation" on and the engine's simulation enabled, a surface the engine
  // takes joins the water list with the settings' wave depth and height; then the base add.
  bool AddObject(KIV::CObject3d* object) override;
  bool RemoveObject(KIV::CObject3d* object) override;
  void RemoveAll() override;
  // The surface under the object (the smallest value among those that see it) is simulated this
  // frame with the wheels collected since the last selection.
  void SelectWaterObject(KIV::CObject3d* object, float time);
  // The same from a position (the world's first camera).
  void SelectWaterObject(const float position[3], float time);
  void AddWheelPosition(const float position[3]);
  // A simulated frame's mesh is handed to the draw, and the slots swap.
  void Refresh() override;
  // The drawn surface first (then hidden for the base draw), then the other objects.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

  int GetWaterCount() const { return static_cast<int>(m_water.size()); }
  bool HasWaterObjects() const { return m_bHasWater; }
  KIV::CObject3d* GetSimulated() const { return m_slots[m_simulated]; }
  KIV::CObject3d* GetRendered() const { return m_slots[m_rendered]; }
  int GetSurfacesDrawn() const { return m_surfacesDrawn; }
  // Frames whose surface took the wheels and moved on.
  int GetSimulatedFrames() const { return m_simulatedFrames; }

 private:
  static KIV::WaterMeshController* ControllerOf(const KIV::CObject3d* object);
  std::vector<KIV::CObject3d*> m_water;  // the pass holds them
  KIV::CObject3d* m_slots[2] = {nullptr, nullptr};
  int m_simulated = 0;
  int m_rendered = 1;
  bool m_bNewFrame = false;
  bool m_bHasWater = false;
  std::vector<float> m_wheels;
  int m_surfacesDrawn = 0;
  int m_simulatedFrames = 0;
  const KIV::CObject3d* m_lastPicked = nullptr;  // for the log: the surface picked last time
};

}  // namespace RenderLib
