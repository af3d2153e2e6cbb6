// Height-map and multi-height-map terrains: their files, sampling and followers.
#include <cmath>
#include <functional>
#include <memory>

#include "net/BitStream.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "physics/tests/TerrainTestSupport.h"

namespace heightmap_tests {

using CollisionLib::HeighMapTerrain;
using CollisionLib::HeightSample;
using CollisionLib::MultiHeighMapTerrain;

// A 5 x 3 grid over x 0..10, z 0..6, heights -2..6: a sample is 2 m wide in x and in z.
trackmake::HeightGrid SmallGrid() {
  trackmake::HeightGrid grid;
  grid.materials = {{"ground", "DIRT"}, {"road", "TARMAC"}};
  grid.width = 5;
  grid.depth = 3;
  grid.boxMin[0] = 0.0f;
  grid.boxMin[1] = -2.0f;
  grid.boxMin[2] = 0.0f;
  grid.boxMax[0] = 10.0f;
  grid.boxMax[1] = 6.0f;
  grid.boxMax[2] = 6.0f;
  // 15 samples are 5 columns by 3 rows. The full height is 32767, so 16384 gives -2 + 8 * 16384 /
  // 32767, a shade over 2; the checks on it therefore allow 1e-3.
  grid.samples.assign(15, 16384);  // half height: y = 2
  return grid;
}

// The file bytes die when this returns, so whatever the terrain needs later it must have copied
// while loading.
bool Load(HeighMapTerrain& terrain, const trackmake::HeightGrid& grid) {
  const std::vector<uint8_t> bytes = trackmake::WriteHmt(grid);
  return terrain.LoadFromBuffer(bytes.data(), bytes.size());
}

// The material catalogue is a singleton. It is set up afresh before each test and destroyed after
// it, so that materials do not carry over from one test to the next.
class HeightMapTest : public ::testing::Test {
 protected:
  void SetUp() override { terraintest::ResetCatalogue(); }
  void TearDown() override { KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance(); }
};

TEST_F(HeightMapTest, SamplesGiveHeightMaterialAndTheBorders) {
  trackmake::HeightGrid grid = SmallGrid();
  // The low 15 bits are the height and bit 15 picks the material: 0x8000 is height 0 with material
  // 1, the TARMAC entry.
  grid.samples[0] = 0x8000;  // (0, 0): minimum y, second material
  grid.samples[1] = 32767;   // (1, 0): maximum y
  HeighMapTerrain terrain;
  ASSERT_TRUE(Load(terrain, grid));
  EXPECT_EQ(terrain.GetBoxMax().y, 6.0f);
  HeightSample sample;
  // The result tells whether the position is off the grid: false is inside, true is beyond a
  // border. The sample is filled in through the last argument.
  EXPECT_FALSE(terrain.SampleSurface(0.0f, 0.0f, sample));
  EXPECT_FLOAT_EQ(sample.height, -2.0f);
  EXPECT_EQ(sample.material, terraintest::CatalogueMaterial("TARMAC"));
  EXPECT_FALSE(terrain.SampleSurface(2.0f, 0.0f, sample));
  EXPECT_NEAR(sample.height, 6.0f, 1e-3f);
  EXPECT_EQ(sample.material, terraintest::CatalogueMaterial("DIRT"));
  // x = 1 lies midway between column 0 at -2 and column 1 at 6, hence (-2 + 6) / 2 = 2. The slope
  // up along x tips the normal towards negative x.
  EXPECT_FALSE(terrain.SampleSurface(1.0f, 0.0f, sample));
  EXPECT_NEAR(sample.height, 2.0f, 1e-3f) << "half way between";
  EXPECT_LT(sample.normal.x, 0.0f) << "the ground rises along x";

  // Half a sample before the grid truncates to column 0; one and a half is outside.
  HeightSample before;
  // -1 / 2 m is -0.5, which truncates to column 0, while -3 / 2 m is -1.5 and truncates to -1.
  // Inside, the border normal points straight up; outside, it points back towards the grid.
  EXPECT_FALSE(terrain.SampleSurface(-1.0f, 1.0f, before));
  EXPECT_EQ(before.borderNormal.y, 1.0f);
  HeightSample outside;
  EXPECT_TRUE(terrain.SampleSurface(-3.0f, 1.0f, outside));
  EXPECT_EQ(outside.borderNormal.x, 1.0f);
  // Row 7 / 2 truncates to 3, one past the last row 2, so the way back is along negative z.
  EXPECT_TRUE(terrain.SampleSurface(5.0f, 7.0f, outside));
  EXPECT_EQ(outside.borderNormal.z, -1.0f);
  // Converting a NaN or 1e30 to an integer is undefined in C++, so the position has to be limited
  // before it becomes an index.
  EXPECT_TRUE(terrain.SampleSurface(std::nanf(""), 1e30f, outside)) << "no position is too far to clamp";
}

TEST_F(HeightMapTest, FollowersStandOnTheGrid) {
  HeighMapTerrain terrain;
  ASSERT_TRUE(Load(terrain, SmallGrid()));
  std::unique_ptr<CollisionLib::TerrainFollower> follower(terrain.CreateFollower());
  EXPECT_FLOAT_EQ(follower->GetPosition().x, 5.0f) << "at the middle of the box";
  EXPECT_NEAR(follower->GetPosition().y, 2.0f, 1e-3f);
  EXPECT_TRUE(follower->IsOnTerrain());
  EXPECT_EQ(follower->GetTriangleIndex(), 0);
  EXPECT_FALSE(follower->HasValidHeight()) << "height maps carry no track values";

  // MoveTo reports like SampleSurface: false on the grid, true beyond it. The height difference is
  // ground minus position, here 2 - 10 = -8.
  EXPECT_FALSE(follower->MoveTo({3.0f, 10.0f, 3.0f}));
  EXPECT_EQ(follower->GetPosition().y, 10.0f) << "a point above the ground keeps its y";
  EXPECT_NEAR(follower->GetHeightDifference(), 2.0f - 10.0f, 1e-3f);
  // A point below the ground is lifted onto it, from -5 to 2.
  EXPECT_FALSE(follower->MoveTo({3.0f, -5.0f, 3.0f}));
  EXPECT_NEAR(follower->GetPosition().y, 2.0f, 1e-3f);
  EXPECT_TRUE(follower->MoveTo({30.0f, 0.0f, 3.0f}));
  EXPECT_EQ(follower->GetBorderNormal().x, -1.0f);

  NET::BitStream stream;
  // Brought back onto the grid first, as the last move had left it. Both forms then go into one
  // stream and must be read back in the same order.
  follower->MoveTo({4.0f, 0.0f, 1.0f});
  follower->WriteState(stream);
  follower->WriteCompressed(stream);
  // The length counts bits: three values of 32 for the full state and three of 24 for the
  // compressed one, 168 in all.
  EXPECT_EQ(stream.GetLength(), 3u * 32u + 3u * 24u);
  stream.SetPosition(0);
  // The copy starts somewhere else, so a read that did nothing would fail the check.
  std::unique_ptr<CollisionLib::TerrainFollower> copy(terrain.CreateFollowerAt(9.0f, 5.0f));
  copy->ReadState(stream);
  EXPECT_EQ(copy->GetPosition().x, 4.0f);
  // Moved away again so that the compressed read has to bring it back by itself; with fewer bits
  // it is held to a tolerance, not to equality.
  copy->MoveTo({9.0f, 0.0f, 5.0f});
  copy->ReadCompressed(stream);
  EXPECT_NEAR(copy->GetPosition().x, 4.0f, 0.01f);
  CollisionLib::TerrainFollowerState state;
  copy->MoveTo({9.0f, 0.0f, 5.0f});
  copy->SaveState(state);
  std::unique_ptr<CollisionLib::TerrainFollower> clone(copy->Clone());
  EXPECT_EQ(clone->GetPosition().x, 9.0f);
  EXPECT_EQ(clone->GetMaterial(), copy->GetMaterial());
  // The state saved from the copy goes into another follower of the same terrain, which takes over
  // its position.
  follower->LoadState(state);
  EXPECT_EQ(follower->GetPosition().z, 5.0f);
}

// Files whose samples carry K material bits are normalised to 15 height bits and bit 15.
TEST_F(HeightMapTest, MaterialBitsAreNormalised) {
  struct Case {
    uint32_t bits;
    uint16_t stored;
    uint16_t expected;
  };
  // The top K bits of a stored sample are the material, the rest the height. With K = 2, 0x5234
  // splits into material 1 and height 0x1234; the height doubles to 0x2468 and bit 15 is set,
  // giving 0xA468. With K = 16 no height bits remain, so the height is 0.
  const Case cases[] = {
      {0, 0xFFFE, 0x7FFF},           // no material bits: 16 height bits halved
      {1, 0x8123, 0x8123},           // the memory form
      {2, 0x4000 | 0x1234, 0x8000 | (0x1234 << 1)},  // material 1, 14 height bits doubled
      {2, 0x8000 | 0x0004, 0x0008},  // material 2: only its lowest bit counts
      {16, 0xFFFF, 0x8000},
  };
  for (const Case& c : cases) {
    trackmake::HeightGrid grid = SmallGrid();
    grid.materialBits = c.bits;
    // Index 7 is row 1 * 5 columns + column 2, the sample read back as (2, 1).
    grid.samples[7] = c.stored;
    HeighMapTerrain terrain;
    ASSERT_TRUE(Load(terrain, grid)) << c.bits;
    EXPECT_EQ(terrain.GetSample(2, 1), c.expected) << "K = " << c.bits;
  }
}

TEST_F(HeightMapTest, UnsoundFilesFail) {
  struct Case {
    const char* what;
    std::function<void(trackmake::HeightGrid&)> change;
  };
  // Each change spoils one property. Where the width or depth shrinks, the samples are resized to
  // match, so that the sample count is not what fails the file.
  const Case cases[] = {
      {"one column", [](trackmake::HeightGrid& g) { g.width = 1, g.samples.resize(3); }},
      {"one row", [](trackmake::HeightGrid& g) { g.depth = 1, g.samples.resize(5); }},
      {"an empty box", [](trackmake::HeightGrid& g) { g.boxMax[0] = 0.0f; }},
      {"a reversed box", [](trackmake::HeightGrid& g) { g.boxMax[2] = -1.0f; }},
      {"bit 15 with one material", [](trackmake::HeightGrid& g) { g.materials.resize(1), g.samples[3] = 0x8001; }},
      {"17 material bits", [](trackmake::HeightGrid& g) { g.materialBits = 17; }},
      {"more samples than the file", [](trackmake::HeightGrid& g) { g.width = 5000; }},
  };
  for (const Case& c : cases) {
    trackmake::HeightGrid grid = SmallGrid();
    c.change(grid);
    HeighMapTerrain terrain;
    EXPECT_FALSE(Load(terrain, grid)) << c.what;
    EXPECT_FALSE(terrain.IsLoaded()) << c.what;
    HeightSample sample;
    // A terrain that failed to load can still be asked: every position counts as outside.
    EXPECT_TRUE(terrain.SampleSurface(1.0f, 1.0f, sample)) << c.what;
  }
  // Fixed fields: version, format, sample width; and a cut file.
  std::vector<uint8_t> bytes = trackmake::WriteHmt(SmallGrid());
  // The grid follows 8 header bytes and two materials of 128 bytes, so it starts at 264 and the
  // bytes changed are 3, 267 and 271.
  const size_t grid = 8 + 2 * 128;
  for (size_t at : {size_t(3), grid + 3, grid + 7}) {
    std::vector<uint8_t> changed = bytes;
    // Flipping a bit alters the field whatever it held, and a fresh copy each time leaves one
    // wrong field per load.
    changed[at] ^= 0x02;
    HeighMapTerrain terrain;
    EXPECT_FALSE(terrain.LoadFromBuffer(changed.data(), changed.size())) << at;
  }
  HeighMapTerrain terrain;
  EXPECT_FALSE(terrain.LoadFromBuffer(bytes.data(), bytes.size() - 1));
}

// Two by two tiles of 2 x 2 cells of 1 m from (0, 0, 0); tile 3 missing. Each tile is flat at its
// base height.
trackmake::MultiHeightGrid Tiles() {
  trackmake::MultiHeightGrid grid;
  grid.materials = {{"ground", "SAND"}};
  grid.cellsX = grid.cellsZ = 2;
  grid.tilesX = grid.tilesZ = 2;
  grid.kept = 77;
  grid.boxSize[0] = grid.boxSize[2] = 4.0f;
  grid.boxSize[1] = 10.0f;
  // Tiles run along x first: tile 1 is the neighbour in x, tile 2 the one in z, and tile 3 the far
  // corner. All samples are 0, so each present tile lies at its base whatever its range.
  const float bases[4] = {1.0f, 2.0f, 3.0f, 0.0f};
  for (int t = 0; t < 4; ++t) {
    trackmake::HeightTile tile;
    tile.present = t != 3;
    tile.base = bases[t];
    tile.range = 1.0f;
    tile.samples.assign(4, 0);
    grid.tiles.push_back(tile);
  }
  return grid;
}

// The counterpart for tiled terrains; the two overloads are told apart by terrain and grid type.
bool Load(MultiHeighMapTerrain& terrain, const trackmake::MultiHeightGrid& grid) {
  const std::vector<uint8_t> bytes = trackmake::WriteMht(grid);
  return terrain.LoadFromBuffer(bytes.data(), bytes.size());
}

TEST_F(HeightMapTest, MultiHeightMapsJoinTheirTiles) {
  MultiHeighMapTerrain terrain;
  ASSERT_TRUE(Load(terrain, Tiles()));
  EXPECT_EQ(terrain.GetTileCount(), 4);
  EXPECT_EQ(terrain.GetPresentTileCount(), 3);
  EXPECT_EQ(terrain.GetKeptValue(), 77u);
  EXPECT_EQ(terrain.GetBoxMax().x, 4.0f);
  HeightSample sample;
  EXPECT_FALSE(terrain.SampleSurfaceDetailed(0.5f, 0.5f, sample));
  EXPECT_FLOAT_EQ(sample.height, 1.0f);
  EXPECT_EQ(sample.material, terraintest::CatalogueMaterial("SAND"));
  // The last column of tile 0 repeats the first column of tile 1 (2 m): the tile's range widens.
  EXPECT_FALSE(terrain.SampleSurfaceDetailed(1.5f, 0.5f, sample));
  // Between the sample of 1 m at x = 1 and the repeated column of 2 m at x = 2 the middle is 1.5
  // m.
  EXPECT_NEAR(sample.height, 1.5f, 1e-3f);
  EXPECT_NEAR(sample.normal.x, -sample.normal.y, 1e-3f) << "rising 1 m over the 1 m cell";
  // Over the missing tile the heights are zero.
  EXPECT_FALSE(terrain.SampleSurfaceDetailed(2.5f, 2.5f, sample));
  EXPECT_EQ(sample.height, 0.0f);
  EXPECT_EQ(sample.classValue, 0.0f);

  std::unique_ptr<CollisionLib::TerrainFollower> follower(terrain.CreateFollower());
  // The centre of the whole box would be x = 2, where the tiles meet; tile 0 covers 0 to 2, so its
  // centre is 1.
  EXPECT_FLOAT_EQ(follower->GetPosition().x, 1.0f) << "the centre of the first present tile";
  EXPECT_FLOAT_EQ(follower->GetPosition().z, 1.0f);
  EXPECT_TRUE(follower->MoveTo({-3.0f, 0.0f, 1.0f}));
}

TEST_F(HeightMapTest, ClassBitsRaiseTheGroundByTheDeformationScale) {
  trackmake::MultiHeightGrid grid = Tiles();
  // The top two bits hold the class and the 14 below them the height, so the ground itself stays
  // at tile 0's base of 1 m.
  grid.tiles[0].samples = {0xC000, 0xC000, 0xC000, 0xC000};  // class 3: value 1.0
  MultiHeighMapTerrain terrain;
  ASSERT_TRUE(Load(terrain, grid));
  terrain.SetDeformationScale(0.25f);
  std::unique_ptr<CollisionLib::TerrainFollower> follower(terrain.CreateFollowerAt(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(follower->GetPosition().y, 5.0f) << "made at the middle of the box's height";
  // The follower was made at y = 5, above the ground, and would keep that height. Starting far
  // below makes it settle on the surface: 1 + 1.0 * 0.25 = 1.25.
  follower->MoveTo({0.5f, -100.0f, 0.5f});
  auto* multi = static_cast<CollisionLib::MultiHeightmapTerrainFollower*>(follower.get());
  EXPECT_FLOAT_EQ(multi->GetClassValue(), 1.0f);
  EXPECT_FLOAT_EQ(multi->GetScaledClassValue(), 0.25f);
  EXPECT_FLOAT_EQ(follower->GetPosition().y, 1.25f);
  NET::BitStream stream;
  follower->WriteState(stream);
  // Two 32-bit values more than the three a plain height-map follower writes.
  EXPECT_EQ(stream.GetLength(), 5u * 32u);

  // Samples with other bit counts are rescaled to 14 height bits (their class bits go).
  grid = Tiles();
  // Without class and extra bits all 16 bits are height, so 0xFFFF is the top of the range, 1 + 1
  // = 2 m, and must not be read as class 3.
  grid.classBits = 0;
  grid.extraBits = 0;
  grid.tiles[0].samples = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // Loading into the same terrain replaces the earlier grid; the follower made on that grid is not
  // used after this.
  ASSERT_TRUE(Load(terrain, grid));
  HeightSample sample;
  terrain.SampleSurfaceDetailed(0.5f, 0.5f, sample);
  EXPECT_NEAR(sample.height, 2.0f, 1e-3f) << "the top of tile 0's range";
  EXPECT_EQ(sample.classValue, 0.0f);
}

TEST_F(HeightMapTest, UnsoundMultiHeightMapsFail) {
  struct Case {
    const char* what;
    std::function<void(trackmake::MultiHeightGrid&)> change;
  };
  // Each change breaks one rule and leaves the rest of the grid as it was: 10 class bits and 7
  // extra bits make 17, one more than a sample holds, and 4000 tiles along x are claimed while
  // four are supplied.
  const Case cases[] = {
      {"grid version 0", [](trackmake::MultiHeightGrid& g) { g.gridVersion = 0; }},
      {"class and extra bits above 16", [](trackmake::MultiHeightGrid& g) { g.classBits = 10, g.extraBits = 7; }},
      {"no cells", [](trackmake::MultiHeightGrid& g) { g.cellsX = 0; }},
      {"an empty box", [](trackmake::MultiHeightGrid& g) { g.boxSize[2] = 0.0f; }},
      {"more tiles than the file", [](trackmake::MultiHeightGrid& g) { g.tilesX = 4000; }},
  };
  for (const Case& c : cases) {
    trackmake::MultiHeightGrid grid = Tiles();
    c.change(grid);
    MultiHeighMapTerrain terrain;
    EXPECT_FALSE(Load(terrain, grid)) << c.what;
    EXPECT_FALSE(terrain.IsLoaded()) << c.what;
  }
  std::vector<uint8_t> bytes = trackmake::WriteMht(Tiles());
  MultiHeighMapTerrain terrain;
  // One byte short is enough to refuse the file. The same terrain object is then tried again with
  // a full-length file whose version byte is changed.
  EXPECT_FALSE(terrain.LoadFromBuffer(bytes.data(), bytes.size() - 1));
  bytes[3] = 2;
  EXPECT_FALSE(terrain.LoadFromBuffer(bytes.data(), bytes.size()));
}

}  // namespace heightmap_tests
