// The one-piece height grid of the race cameras: bilinear sampling, clamping into the grid, the 15-bit
// samples, and agreement with the tiled grid of the terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cameralib/HeightGrid.h"
#include "genericlib/math/HeightGridSampling.h"

namespace one_piece_height_grid_tests {

using cameralib::HeightGrid;

// 4 x 3 samples from the origin (100, 200), 2 cells per world unit, sample unit 0.5, height scale 2,
// base 10: a sample s reads as 10 + s.
const std::vector<KIV::uint16> kSamples = {
    4, 8, 12, 16,    // row 0
    6, 10, 14, 18,   // row 1
    0, 20, 40, 60,   // row 2
};

HeightGrid MakeGrid(const std::vector<KIV::uint16>& samples = kSamples) {
  HeightGrid grid;
  grid.width = 4;
  grid.depth = 3;
  grid.samples = samples.data();
  grid.originX = 100.0f;
  grid.originZ = 200.0f;
  grid.xScale = 2.0f;
  grid.zScale = 2.0f;
  grid.sampleUnit = 0.5f;
  grid.heightScale = 2.0f;
  grid.baseHeight = 10.0f;
  return grid;
}

TEST(OnePieceHeightGridTest, PointsInsideAndAtTheBorders) {
  const HeightGrid grid = MakeGrid();
  struct Case {
    const char* name;
    float x, z;
    float height;
    bool clamped;
  };
  const Case cases[] = {
      {"the origin", 100.0f, 200.0f, 14.0f, false},
      {"half a cell along x", 100.25f, 200.0f, 16.0f, false},
      {"the middle of the first cell", 100.25f, 200.25f, 17.0f, false},
      // gx = -0.5 truncates to cell 0 and keeps the fraction 1 + gx = 0.5.
      {"half a cell before the origin", 99.75f, 200.0f, 16.0f, false},
      // gx = 4.5: the last cell (ix = 2) with the point's own fraction 0.5.
      {"beyond the last column", 102.25f, 200.0f, 24.0f, true},
      // gx = -1.5: clamped to cell 0 with the fraction 0.5.
      {"more than a cell before the origin", 99.25f, 200.0f, 16.0f, true},
      // gz = 2: the row cell clamps to 1 with the fraction 0, so row 1 is read.
      {"on the last row", 100.0f, 201.0f, 16.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float height = -1.0f;
    EXPECT_EQ(grid.SampleHeight(c.x, c.z, height), c.clamped);
    EXPECT_FLOAT_EQ(height, c.height);
  }
}

TEST(OnePieceHeightGridTest, TheTopBitOfASampleIsNotHeight) {
  std::vector<KIV::uint16> marked = kSamples;
  marked[0] |= 0x8000;
  const HeightGrid plain = MakeGrid(), top = MakeGrid(marked);
  float a = 0.0f, b = 0.0f;
  plain.SampleHeight(100.1f, 200.1f, a);
  top.SampleHeight(100.1f, 200.1f, b);
  EXPECT_EQ(a, b);
  top.SampleHeight(100.0f, 200.0f, b);
  EXPECT_FLOAT_EQ(b, 14.0f);
}

TEST(OnePieceHeightGridTest, GridsTooSmallOrUnreadablePointsAnswerSafely) {
  const std::vector<KIV::uint16> one = {7};
  HeightGrid narrow = MakeGrid(one);
  narrow.width = 1;
  narrow.depth = 1;
  float height = 0.0f;
  EXPECT_TRUE(narrow.SampleHeight(100.0f, 200.0f, height));
  EXPECT_EQ(height, 10.0f);
  HeightGrid empty = MakeGrid();
  empty.samples = nullptr;
  EXPECT_TRUE(empty.SampleHeight(100.0f, 200.0f, height));
  EXPECT_EQ(height, 10.0f);
  const HeightGrid grid = MakeGrid();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(grid.SampleHeight(nan, 200.0f, height));
  EXPECT_TRUE(std::isfinite(height));
  EXPECT_TRUE(grid.SampleHeight(1.0e30f, -1.0e30f, height));
  EXPECT_TRUE(std::isfinite(height));
}

// The tiled grid of one tile holding the same heights answers the same heights and clamping.
TEST(OnePieceHeightGridTest, TheTiledGridAgrees) {
  // Tiled samples are 14-bit fractions of the tile's height scale: s / 16384 x scale.
  std::vector<KIV::uint16> tileSamples = kSamples;
  cameralib::CZL_HeightTile tile;
  for (float& base : tile.baseHeights) base = 10.0f;
  tile.heightScale = 16384.0f;  // one world unit per 14-bit step, as 0.5 x 2 below
  tile.samples = tileSamples.data();
  cameralib::CZL_HeightTile* tiles[1] = {&tile};
  cameralib::CZL_HeightGrid tiled;
  tiled.cellsPerTileX = 3;
  tiled.cellsPerTileZ = 2;
  tiled.tiles = tiles;
  tiled.tilesPerRow = tiled.tileRows = 1;
  tiled.cellsX = 4;  // the sample counts: both layouts clamp to count - 2
  tiled.cellsZ = 3;
  tiled.inverseCellSizeX = tiled.inverseCellSizeZ = 2.0f;
  tiled.origin[0] = 100.0f;
  tiled.origin[2] = 200.0f;
  const HeightGrid grid = MakeGrid();
  for (float x = 98.6f; x < 103.0f; x += 0.37f) {
    for (float z = 198.9f; z < 202.0f; z += 0.29f) {
      float a = 0.0f, b = 0.0f;
      const bool ca = grid.SampleHeight(x, z, a);
      const bool cb = cameralib::SampleTerrainHeight(tiled, x, z, b);
      EXPECT_EQ(ca, cb) << x << "," << z;
      EXPECT_NEAR(a, b, 1e-3f) << x << "," << z;
    }
  }
}

}  // namespace one_piece_height_grid_tests
