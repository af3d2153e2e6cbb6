#pragma once
// cameralib::HeightGrid: a one-piece grid of 16-bit height samples (the low 15 bits hold the height)
// that the race camera manager asks for the ground height under a point. The tiled grid of the
// terrain (CZL_HeightGrid) is another layout; both clamp a point into the grid the same way.
#include "kiv/core/Types.h"

namespace cameralib {

class HeightGrid {
 public:
  // Writes the height at the world point (x, z) and answers true when the point had to be clamped
  // into the grid. The height blends the four samples of the point's cell bilinearly; a grid with
  // fewer than two samples along an axis, or without samples, answers the base height and true.
  bool SampleHeight(float x, float z, float& height) const;

  KIV::int32 width = 0;  // samples along x
  KIV::int32 depth = 0;  // samples along z
  const KIV::uint16* samples = nullptr;  // width x depth, row by row (z major); not owned
  float originX = 0.0f;     // world x of sample column 0
  float baseHeight = 0.0f;  // added to every result
  float originZ = 0.0f;     // world z of sample row 0
  float xScale = 1.0f;      // grid cells per world unit along x
  float zScale = 1.0f;      // grid cells per world unit along z
  float heightScale = 1.0f;  // applied to the interpolated height
  float sampleUnit = 1.0f;   // world height of one step of a 15-bit sample
};

}  // namespace cameralib
