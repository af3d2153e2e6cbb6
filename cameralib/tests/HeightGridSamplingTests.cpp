// Sampling of a tiled height grid.
#include <gtest/gtest.h>

#include <vector>

#include "genericlib/math/HeightGridSampling.h"

namespace heightgrid_tests {

using cameralib::CZL_HeightGrid;
using cameralib::CZL_HeightTile;

// Two tiles of 2 x 2 cells side by side, the second missing; cells of 1 m from the origin (10, 0, 20).
class HeightGridTest : public ::testing::Test {
 protected:
  // The tile holds 3 x 3 samples, indexed row * 3 + column. The low 14 bits are the height: 0x2000
  // is 8192 / 16384 = 0.5 and reads as 5 + 4 x 0.5 = 7. The top two bits choose the detail
  // pattern: 0x8000 gives 2 and 0x4000 gives 1.
  void SetUp() override {
    // Row length 3: corner samples of the first tile, heights base 5 + 4 x fraction.
    m_samples = {0x0000, 0x8000 | 0x2000, 0x3FFF, 0x1000, 0x4000 | 0x2000, 0x1000, 0x0000, 0x0000, 0x0000};
    m_tile.baseHeights[0] = m_tile.baseHeights[1] = m_tile.baseHeights[2] = m_tile.baseHeights[3] = 5.0f;
    m_tile.heightScale = 4.0f;
    // Tile and grid hold raw pointers into the fixture's vectors, so these must not be resized
    // after this point.
    m_tile.samples = m_samples.data();
    m_tiles = {&m_tile, nullptr};
    m_grid.cellsPerTileX = m_grid.cellsPerTileZ = 2;
    m_grid.tiles = m_tiles.data();
    m_grid.tilesPerRow = 2;
    m_grid.tileRows = 1;
    m_grid.cellsX = 4;
    m_grid.cellsZ = 2;
    m_grid.inverseCellSizeX = m_grid.inverseCellSizeZ = 1.0f;
    m_grid.origin[0] = 10.0f;
    m_grid.origin[2] = 20.0f;
    // Pattern p holds the value p at its four corners, so a pattern value read back names the
    // pattern that was chosen.
    for (int p = 0; p < 4; ++p) {
      for (int c = 0; c < 4; ++c) m_grid.detailPatterns[p][c] = float(p);
    }
  }
  std::vector<uint16_t> m_samples;
  CZL_HeightTile m_tile;
  std::vector<CZL_HeightTile*> m_tiles;
  CZL_HeightGrid m_grid;
};

// Corners come in the order (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1): cell (0, 0) reads
// samples 0, 1, 3 and 4.
TEST_F(HeightGridTest, CellSamplesReadTheTilesCornersAndPattern) {
  float h[4], p[4];
  cameralib::GetTerrainCellSamples(m_grid, 0, 0, h, p);
  EXPECT_FLOAT_EQ(h[0], 5.0f) << "sample 0x0000 is the base";
  EXPECT_FLOAT_EQ(h[1], 7.0f);
  EXPECT_FLOAT_EQ(h[2], 6.0f);
  EXPECT_FLOAT_EQ(h[3], 7.0f) << "the pattern bits do not count in the height";
  EXPECT_EQ(p[0], 0.0f);
  cameralib::GetTerrainCellSamples(m_grid, 1, 0, h, p);
  EXPECT_FLOAT_EQ(h[1], 5.0f + 4.0f * 16383.0f / 16384.0f) << "sample 0x3FFF";
  cameralib::GetTerrainCellSamples(m_grid, 1, 1, h, p);
  EXPECT_EQ(p[0], 1.0f) << "pattern 1 from the first corner";
  cameralib::GetTerrainCellSamples(m_grid, 2, 0, h, p);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h[i] + p[i], 0.0f) << "a missing tile";
  cameralib::GetTerrainCellSamples(m_grid, 9, 0, h, p);
  EXPECT_EQ(h[0], 0.0f) << "beyond the tiles reads as missing";
}

// The return value tells whether the point was clamped, not whether a tile was found: a missing
// tile gives height 0 and false.
TEST_F(HeightGridTest, HeightsInterpolateAndClampAtTheBorders) {
  float height = 0.0f;
  EXPECT_FALSE(cameralib::SampleTerrainHeight(m_grid, 10.5f, 20.0f, height));
  EXPECT_FLOAT_EQ(height, 6.0f);
  EXPECT_FALSE(cameralib::SampleTerrainHeight(m_grid, 12.5f, 20.5f, height)) << "over the missing tile";
  EXPECT_EQ(height, 0.0f);
  EXPECT_FALSE(cameralib::SampleTerrainHeight(m_grid, 9.5f, 20.0f, height)) << "less than a cell before: cell 0";
  EXPECT_FLOAT_EQ(height, 6.0f) << "weighted by gx - floor(gx) = 0.5";
  EXPECT_TRUE(cameralib::SampleTerrainHeight(m_grid, 8.5f, 20.0f, height));
  EXPECT_FLOAT_EQ(height, 6.0f);
  // gx = 3 lies past the last cell allowed, cellsX - 2 = 2.
  EXPECT_TRUE(cameralib::SampleTerrainHeight(m_grid, 13.0f, 20.0f, height)) << "at the last cell line";
  m_grid.detailScale = 2.0f;
  // gx = 1, gz = 0.5 lies between samples 1 and 4, both 7 high; sample 1 carries pattern 2.
  EXPECT_FALSE(cameralib::SampleTerrainHeight(m_grid, 11.0f, 20.5f, height));
  EXPECT_FLOAT_EQ(height, 7.0f + 2.0f * 2.0f) << "plus the detail pattern (2) of the cell's first corner";
  EXPECT_TRUE(cameralib::SampleTerrainHeight(m_grid, 10.5f, 21.0f, height)) << "the last cell row counts as outside";
}

}  // namespace heightgrid_tests
