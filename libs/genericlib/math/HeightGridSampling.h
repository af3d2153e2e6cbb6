#pragma once
// Read-only sampling of a tiled height grid (the grid of a multi-height-map terrain): the corner
// heights and detail pattern of one cell, and the height of the surface at a world position. Cameras
// that keep above the ground, the graphics' height-map adapter and the terrain's own queries use it.
#include "kiv/core/Types.h"

namespace cameralib {

// A tile: base heights per corner lane, a height scale and (cells per tile x + 1) samples per row.
// A sample holds the height fraction in bits 0-13 (value / 16384) and the detail pattern in 14-15.
struct CZL_HeightTile {
  float baseHeights[4] = {0, 0, 0, 0};
  float heightScale = 0.0f;
  KIV::uint16* samples = nullptr;
};

struct CZL_HeightGrid {
  KIV::int32 cellsPerTileX = 0;
  KIV::int32 cellsPerTileZ = 0;
  CZL_HeightTile** tiles = nullptr;  // row by row, null where a tile has no data
  KIV::int32 tilesPerRow = 0;
  KIV::int32 tileRows = 0;
  KIV::int32 cellsX = 0;  // grid-wide
  KIV::int32 cellsZ = 0;
  float inverseCellSizeX = 0.0f;  // cells per world unit
  float inverseCellSizeZ = 0.0f;
  float detailScale = 0.0f;
  float origin[3] = {0, 0, 0};
  float detailPatterns[4][4] = {};
};

// Corner heights (x0,z0), (x1,z0), (x0,z1), (x1,z1) of the grid cell and its detail pattern; zeros
// over a missing tile. Callers clamp the cell; a cell outside the tiles reads as a missing tile.
void GetTerrainCellSamples(const CZL_HeightGrid& grid, int cellX, int cellZ, float heights[4], float pattern[4]);

// The surface height at (x, z); true when the position was clamped into the grid (the fractions of
// the unclamped position still weight the border cell).
bool SampleTerrainHeight(const CZL_HeightGrid& grid, float x, float z, float& height);

// The cell of one axis: gx truncated towards zero, clamped to [0, cells - 2] (outside set when
// clamped), and the fraction gx - floor(gx). Positions too far away to count clamp as well.
int HeightGridCell(float g, int cells, float& fraction, bool& outside);

}  // namespace cameralib
