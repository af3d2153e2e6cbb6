#pragma once
// KIV::CLODModel3d: a 3D object with levels of detail; headless, it keeps the meshes of its levels
// and gives the world matrix that places them.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

class KIV_API CLODModel3d : public CObject3d {
 public:
  static constexpr uint32 kClassId = 0x1B0D7E31u;
  explicit CLODModel3d(const char* name = "") : CObject3d(name, kClassId) {}

  // The local matrices of the object and its parents combined (row vectors: local first).
  void GetWorldMatrix(float* out) const;
};

// 4 x 4 row-major matrices.
KIV_API void MultiplyMatrix(const float* a, const float* b, float* out);
// False (out untouched) for a singular matrix.
KIV_API bool InvertMatrix(const float* m, float* out);

}  // namespace KIV
