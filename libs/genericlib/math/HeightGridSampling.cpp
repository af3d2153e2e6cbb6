/*
 * Turns a world position into a terrain height. Each axis is converted to grid units and split
 * into a cell and a fraction, the cell's four corners are fetched from its tile, and heights and
 * detail pattern are blended bilinearly with the same fractions.
 */
#include "genericlib/math/HeightGridSampling.h"

#include <cmath>

namespace cameralib {

int HeightGridCell(float g, int cells, float& fraction, bool& outside) {
  // Written as a negated range test so that a NaN also enters here, before the conversion to int,
  // which is undefined for such values.
  if (!(g > -1.0e9f && g < 1.0e9f)) {  // far away or not a number
    fraction = 0.0f;
    outside = true;
    return g > 0.0f ? (cells >= 2 ? cells - 2 : 0) : 0;
  }
  fraction = g - std::floor(g);
  int cell = static_cast<int>(g);
  if (cell < 0) {
    cell = 0;
    // outside is set but never cleared here, so one flag can gather both axes; the caller starts
    // it at false.
    outside = true;
  } else if (cell >= cells - 1) {
    // With cells = 8, g = 7.25 gives cell 6 and keeps the fraction 0.25.
    cell = cells >= 2 ? cells - 2 : 0;
    outside = true;
  }
  return cell;
}

void GetTerrainCellSamples(const CZL_HeightGrid& grid, int cellX, int cellZ, float heights[4], float pattern[4]) {
  // Zeroed first, so every early return below reads as a missing tile.
  for (int i = 0; i < 4; ++i) heights[i] = pattern[i] = 0.0f;
  if (grid.cellsPerTileX <= 0 || grid.cellsPerTileZ <= 0 || grid.tiles == nullptr || cellX < 0 || cellZ < 0) return;
  const int tileX = cellX / grid.cellsPerTileX, inX = cellX % grid.cellsPerTileX;
  const int tileZ = cellZ / grid.cellsPerTileZ, inZ = cellZ % grid.cellsPerTileZ;
  if (tileX >= grid.tilesPerRow || tileZ >= grid.tileRows) return;
  const CZL_HeightTile* tile = grid.tiles[tileX + tileZ * grid.tilesPerRow];
  if (tile == nullptr || tile->samples == nullptr) return;
  // The extra sample per row keeps the right-hand corners of a tile's last cell inside the same
  // tile.
  const int stride = grid.cellsPerTileX + 1;
  const int i = stride * inZ + inX;
  const KIV::uint16 corners[4] = {tile->samples[i], tile->samples[i + 1], tile->samples[i + stride],
                                  tile->samples[i + stride + 1]};
  for (int c = 0; c < 4; ++c) {
    heights[c] = tile->baseHeights[c] + tile->heightScale * float(corners[c] & 0x3FFF) / 16384.0f;
  }
  // Only the first corner selects the pattern: 0x6000 means pattern 1 and height fraction 8192 /
  // 16384 = 0.5.
  const float* record = grid.detailPatterns[corners[0] >> 14];
  for (int c = 0; c < 4; ++c) pattern[c] = record[c];
}

bool SampleTerrainHeight(const CZL_HeightGrid& grid, float x, float z, float& height) {
  bool outside = false;
  float fx = 0.0f, fz = 0.0f;
  const int cx = HeightGridCell((x - grid.origin[0]) * grid.inverseCellSizeX, grid.cellsX, fx, outside);
  const int cz = HeightGridCell((z - grid.origin[2]) * grid.inverseCellSizeZ, grid.cellsZ, fz, outside);
  float h[4], p[4];
  GetTerrainCellSamples(grid, cx, cz, h, p);
  const float a = h[0] + (h[1] - h[0]) * fx;
  const float b = h[2] + (h[3] - h[2]) * fx;
  const float p0 = p[0] + (p[1] - p[0]) * fx;
  const float p1 = p[2] + (p[3] - p[2]) * fx;
  height = a + (b - a) * fz + grid.detailScale * (p0 + (p1 - p0) * fz);
  return outside;
}

}  // namespace cameralib
