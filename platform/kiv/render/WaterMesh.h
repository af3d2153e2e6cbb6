#pragma once
// The engine's interactive water surface, headless: a controller on a water object that sees the
// positions inside its rectangle, takes the wheels that touch it and keeps the calls made to it.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Controller.h"

namespace KIV {

class CObject3d;

class KIV_API WaterMeshController : public Controller {
 public:
  static constexpr uint32 kClassId = 0x3E4BE21Fu;
  WaterMeshController() : Controller(kClassId) {}
  // The engine's switch for every water surface (on unless a test turns it off).
  static bool IsSimulationEnabled();
  static void SetSimulationEnabled(bool on);
  // The engine takes an object that carries a water controller.
  static bool AddFromObject(CObject3d* object);

  // The surface's rectangle (x0, z0, x1, z1) in world space and the value that ranks surfaces that
  // overlap (the smallest wins).
  void SetArea(float x0, float z0, float x1, float z1, float value);
  bool Sees(const float position[3]) const;
  float GetValue() const { return m_value; }
  void SetMaxWaveDepth(float depth) { m_maxDepth = depth; }
  void SetMaxWaveHeight(float height) { m_maxHeight = height; }
  float GetMaxWaveDepth() const { return m_maxDepth; }
  float GetMaxWaveHeight() const { return m_maxHeight; }
  // The simulated mesh: prepared once it was handed over for drawing.
  bool IsMeshPrepared() const { return m_prepared; }
  void PrepareToRender() {
    m_prepared = true;
    ++m_prepares;
  }
  int GetPrepareCount() const { return m_prepares; }
  void ResetWheelPositions() {
    m_wheels.clear();
    ++m_resets;
  }
  int GetResetCount() const { return m_resets; }
  void SetWheelPositions(const std::vector<float>& positions) { m_wheels = positions; }
  const std::vector<float>& GetWheelPositions() const { return m_wheels; }
  void UpdateMesh(float time) {
    m_time = time;
    ++m_updates;
  }
  int GetUpdateCount() const { return m_updates; }

 private:
  float m_area[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_value = 0.0f;
  float m_maxDepth = 0.0f;
  float m_maxHeight = 0.0f;
  bool m_prepared = false;
  int m_prepares = 0;
  int m_resets = 0;
  int m_updates = 0;
  float m_time = 0.0f;
  std::vector<float> m_wheels;
};

}  // namespace KIV
