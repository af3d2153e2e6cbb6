// The race world's height map over the multi-height-map terrain: heights, the packed height and wave
// sample, the shared range, the copies; and the sample track's own terrain read back along its centre
// line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "gclib/terrain/MultiHeightMapTerrainAdapter.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "TerrainWriter.h"
#include "TrackBuilder.h"

namespace terrainadapter_tests {

using GameLib::MultiHeightMapTerrainAdapter;

// One tile of 2 x 2 cells over x, z in [0, 4], its box from y = 10 to 10 + boxHeight; every sample
// reads base 10 + range x fraction.
bool LoadFlatTile(CollisionLib::MultiHeighMapTerrain& terrain, float range, KIV::uint16 sample, float boxHeight) {
  trackmake::MultiHeightGrid grid;
  grid.materials.push_back({"Dirt", "Dirt"});
  grid.cellsX = grid.cellsZ = 2;
  grid.tilesX = grid.tilesZ = 1;
  grid.boxMin[0] = 0.0f;
  grid.boxMin[1] = 10.0f;
  grid.boxMin[2] = 0.0f;
  grid.boxSize[0] = grid.boxSize[2] = 4.0f;
  grid.boxSize[1] = boxHeight;
  trackmake::HeightTile tile;
  tile.range = range;
  tile.base = 10.0f;
  tile.samples.assign(4, sample);
  grid.tiles.push_back(tile);
  const std::vector<uint8_t> bytes = trackmake::WriteMht(grid);
  return terrain.LoadFromBuffer(bytes.data(), bytes.size());
}

TEST(TerrainAdapterTest, PacksTheHeightCodeUnderTheWave) {
  CollisionLib::MultiHeighMapTerrain terrain;
  ASSERT_TRUE(LoadFlatTile(terrain, 20.0f, 8192, 20.0f));  // heights 20 in a box of 10 to 30
  auto* adapter = KIV::NewObject<MultiHeightMapTerrainAdapter>(&terrain);
  EXPECT_FLOAT_EQ(adapter->GetHeight(1.0f, 1.0f), 20.0f);
  const KIV::GVector2& range = adapter->GetHeightRange();
  EXPECT_FLOAT_EQ(range.x, 10.0f);
  EXPECT_FLOAT_EQ(range.y, 20.0f);
  // At x = 0 the wave is its middle value 7, as for a disabled adapter.
  EXPECT_EQ(adapter->GetPackedSample(0.0f, 1.0f), 2047 + 0x7000);
  EXPECT_EQ(adapter->GetEncodedSample(0.0f, 1.0f), 2047u + 0x7000u);
  // A quarter period on: the crest (14).
  EXPECT_EQ(adapter->GetPackedSample(0.25f, 1.0f), 2047 + (14 << 12));
  adapter->SetEnabled(false);
  EXPECT_EQ(adapter->GetPackedSample(0.25f, 1.0f), 2047 + 0x7000);
  // No number for a position: the ground reads 0, never a NaN.
  EXPECT_EQ(adapter->GetHeight(std::nanf(""), 1.0f), 0.0f);

  // The copy reads the same ground with the default switches.
  adapter->SetWavePeriod(3.0f);
  adapter->SetWavePhase(1.0f);
  auto* copy = static_cast<MultiHeightMapTerrainAdapter*>(adapter->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTerrain(), &terrain);
  EXPECT_TRUE(copy->IsEnabled());
  EXPECT_FLOAT_EQ(copy->GetWavePeriod(), 0.5f);
  EXPECT_FLOAT_EQ(copy->GetWavePhase(), 0.0f);
  EXPECT_EQ(copy->GetRefCount(), 1);
  copy->Release();
  adapter->Release();
}

TEST(TerrainAdapterTest, HeightCodesStayInTheirTwelveBits) {
  struct Case {
    float range;
    KIV::uint16 sample;
    float boxHeight;
    int code;
  };
  const Case cases[] = {
      {40.0f, 8192, 20.0f, 4095},  // exactly the box's top
      {80.0f, 8192, 20.0f, 4095},  // above the box: clamped
      {20.0f, 0, 20.0f, 0},        // its bottom
      {20.0f, 8192, 0.0f, 0},      // a flat box has no span to divide by
  };
  for (const Case& c : cases) {
    CollisionLib::MultiHeighMapTerrain terrain;
    ASSERT_TRUE(LoadFlatTile(terrain, c.range, c.sample, c.boxHeight));
    MultiHeightMapTerrainAdapter adapter(&terrain);
    adapter.SetEnabled(false);
    EXPECT_EQ(adapter.GetPackedSample(1.0f, 1.0f), c.code + 0x7000) << c.range << " " << c.boxHeight;
  }
  MultiHeightMapTerrainAdapter none(nullptr);
  EXPECT_EQ(none.GetHeight(1.0f, 1.0f), 0.0f);
  EXPECT_EQ(none.GetPackedSample(0.0f, 0.0f), 0x7000);
}

#if defined(ZEPH_SAMPLE_TRACK)
// The sample track's ground as the race would load it from a multi-height map: along the centre line
// the height map answers the racing surface's height.
TEST(TerrainAdapterTest, TheSampleTrackGroundIsReadAlongItsCentreLine) {
  std::ifstream in(ZEPH_SAMPLE_TRACK);
  std::stringstream text;
  text << in.rdbuf();
  trackmake::TrackDescription description;
  std::string error;
  ASSERT_TRUE(trackmake::ParseTrack(text.str(), description, error)) << error;
  trackmake::TrackBuilder builder(description);
  const trackmake::MultiHeightGrid grid = trackmake::BuildMultiHeightGrid(builder.BuildMesh(), 1.0f, 64);
  const std::vector<uint8_t> bytes = trackmake::WriteMht(grid);
  CollisionLib::MultiHeighMapTerrain terrain;
  ASSERT_TRUE(terrain.LoadFromBuffer(bytes.data(), bytes.size()));
  MultiHeightMapTerrainAdapter adapter(&terrain);
  const auto& centre = builder.GetCentreLine();
  ASSERT_GT(centre.size(), 50u);
  int checked = 0;
  for (size_t i = 0; i < centre.size(); i += centre.size() / 25) {
    const trackmake::CentreSample& s = centre[i];
    EXPECT_NEAR(adapter.GetHeight(s.x, s.z), s.height, 0.25f) << "at " << s.distance << " m";
    const int code = adapter.GetPackedSample(s.x, s.z) & 0x0FFF;
    const KIV::GVector2& range = adapter.GetHeightRange();
    EXPECT_NEAR(range.x + range.y * static_cast<float>(code) / 4095.0f, s.height, 0.25f + range.y / 4095.0f);
    ++checked;
  }
  EXPECT_GE(checked, 25);
}
#endif

}  // namespace terrainadapter_tests
