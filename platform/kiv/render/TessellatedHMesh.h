#pragma once
// The engine's controller of a terrain tile drawn as a tessellated height mesh: the tile's rectangle
// in the object's frame and the depth of its patch pyramid (one LOD level per depth).
#include "kiv/core/Types.h"
#include "kiv/render/Controller.h"

namespace KIV {

class CLODModel3d;

class KIV_API TessellatedHMeshController : public Controller {
 public:
  static constexpr uint32 kClassId = 0xC25E0264u;
  TessellatedHMeshController() : Controller(kClassId) {}
  // (x0, z0, x1, z1) in the object's frame.
  void SetRect(float x0, float z0, float x1, float z1) {
    m_rect[0] = x0;
    m_rect[1] = z0;
    m_rect[2] = x1;
    m_rect[3] = z1;
  }
  const float* GetRect() const { return m_rect; }
  void SetLODCount(int count) { m_lodCount = count; }
  int GetLODCount() const { return m_lodCount; }
  // Puts each level's patches in their pyramid order (by name here).
  static void SortModelMeshes(CLODModel3d* model);

 private:
  float m_rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int m_lodCount = 1;
};

}  // namespace KIV
