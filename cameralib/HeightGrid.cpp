/*
 * Maps a world point to grid units, finds its cell and fraction on each axis, and blends the
 * cell's corners into a height.
 */
#include "cameralib/HeightGrid.h"

#include "genericlib/math/HeightGridSampling.h"

namespace cameralib {

bool HeightGrid::SampleHeight(float x, float z, float& height) const {
  if (width < 2 || depth < 2 || samples == nullptr) {
    height = baseHeight;
    return true;
  }
  const auto gx = static_cast<float>((static_cast<double>(x) - originX) * xScale);
  const auto gz = static_cast<float>((static_cast<double>(z) - originZ) * zScale);
  bool clamped = false;
  float fx = 0.0f, fz = 0.0f;
  // The cell index must leave room for the neighbour at index + 1, which is read below.
  const int ix = HeightGridCell(gx, width, fx, clamped);
  const int iz = HeightGridCell(gz, depth, fz, clamped);
  const auto h = [this](int i, int j) {
    return static_cast<float>(samples[j * width + i] & 0x7FFF) * sampleUnit;
  };
  // Rows 0, 10 and 20, 30 with fx 0.5 and fz 0.25 give a = 5, b = 25 and v = 10.
  const float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * fx;
  const float b = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * fx;
  const float v = a + (b - a) * fz;
  height = v * heightScale + baseHeight;
  return clamped;
}

}  // namespace cameralib
