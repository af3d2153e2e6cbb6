// The tessellated terrain: the three index lists of the grid tile, the grid set-up from the height-map
// targets, which terrain objects the pass takes, the patch and cell choice around the camera and the
// ring draw of the near terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/TessellatedHMesh.h"
#include "renderlib/passes/TerrainPasses.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace terrain_pass_tests {

using namespace RenderLib;

// Deleter for reference-counted objects: it gives back one reference instead of deleting. The
// unique_ptr skips its deleter for null, so the check here matters only when the functor is called
// directly.
template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
// A Ref takes over the one reference that NewObject or a Create call hands out. Wrapping a
// borrowed pointer, such as the result of a getter, would release a reference the test does not
// own; lend the object out with get() instead.
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// Twice the signed area of a triangle of grid vertices (x = column, z = row).
struct Tile {
  // Both count cells, not vertices: a row holds across + 1 vertices, and an index runs along the
  // columns first.
  int across, down;
  // With 64 cells across, a row has 65 vertices, so vertex 66 gives x = 66 % 65 = 1 and z = 66 /
  // 65 = 1.
  void Position(KIV::uint32 v, double& x, double& z) const {
    x = static_cast<double>(v % static_cast<KIV::uint32>(across + 1));
    z = static_cast<double>(v / static_cast<KIV::uint32>(across + 1));
  }
  // The sign tells the winding: (0,0), (0,1), (1,0) gives 0 * 0 - 1 * 1 = -1, the direction the
  // index lists are expected to have. A degenerate triangle gives 0 and so fails a strict
  // comparison with zero.
  double Cross(const std::vector<KIV::uint32>& idx, size_t t) const {
    double ax, az, bx, bz, cx, cz;
    Position(idx[t], ax, az);
    Position(idx[t + 1], bx, bz);
    Position(idx[t + 2], cx, cz);
    return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
  }
  // Holds only for triangles of negative winding: the point must not lie on the positive side of
  // any of the three edges. A point exactly on an edge counts as inside, so two triangles sharing
  // that edge would both claim it; sample points have to stay off the edges.
  bool Inside(const std::vector<KIV::uint32>& idx, size_t t, double px, double pz) const {
    double x[3], z[3];
    for (int k = 0; k < 3; ++k) Position(idx[t + static_cast<size_t>(k)], x[k], z[k]);
    for (int k = 0; k < 3; ++k) {
      const int n = (k + 1) % 3;
      if ((x[n] - x[k]) * (pz - z[k]) - (z[n] - z[k]) * (px - x[k]) > 0.0) return false;
    }
    return true;
  }
};

TEST(TerrainIndicesTest, EachListCoversTheTileOnceWithOneWinding) {
  struct Case {
    int across, down, step;
    // Zero means that the count is not compared; the geometric checks still run. The full list
    // needs two triangles a cell: 64 * 64 * 6 = 24576.
    size_t indices;
  };
  const Case cases[] = {
      {64, 64, 1, 24576}, {64, 64, 2, 6906}, {64, 64, 4, 2298}, {65, 65, 4, 0}, {20, 20, 4, 0}, {20, 20, 2, 0},
  };
  for (const Case& c : cases) {
    std::vector<KIV::uint32> idx;
    BuildTerrainIndices(c.across, c.down, c.step, idx);
    const std::string label = std::to_string(c.across) + " step " + std::to_string(c.step);
    if (c.indices != 0) {
      EXPECT_EQ(idx.size(), c.indices) << label;
    }
    // Fatal, because the loops below read three indices from each t and would run past the end of
    // a list with a partial triangle.
    ASSERT_EQ(idx.size() % 3, 0u) << label;
    const Tile tile{c.across, c.down};
    double area = 0.0;
    bool oneWinding = true;
    for (size_t t = 0; t < idx.size(); t += 3) {
      const double cross = tile.Cross(idx, t);
      oneWinding = oneWinding && cross < 0.0;
      // Correct triangles have a negative cross product, so subtracting builds a positive sum,
      // twice the covered area. A flipped triangle lowers it.
      area -= cross;
    }
    EXPECT_TRUE(oneWinding) << label;
    EXPECT_DOUBLE_EQ(area / 2.0, static_cast<double>(c.across) * c.down) << label;
    // Two points of every cell lie in exactly one triangle.
    const std::pair<double, double> points[2] = {{0.3137, 0.6071}, {0.7219, 0.1853}};
    // Two counters a cell, one for each sample point. The area sum alone would miss an overlap
    // that makes up for a hole of equal size; counting the hits finds both. The sample fractions
    // lie off the cell's sides and off both of its diagonals.
    std::vector<int> hits(static_cast<size_t>(c.across * c.down * 2), 0);
    for (size_t t = 0; t < idx.size(); t += 3) {
      double x[3], z[3];
      for (int k = 0; k < 3; ++k) tile.Position(idx[t + static_cast<size_t>(k)], x[k], z[k]);
      // The triangle's bounding box in whole cells limits the search. Vertices lie on integers, so
      // the upper bound is exclusive: a triangle from column 2 to column 6 touches cells 2 to 5.
      const int cx0 = static_cast<int>(std::min({x[0], x[1], x[2]})), cx1 = static_cast<int>(std::max({x[0], x[1], x[2]}));
      const int cz0 = static_cast<int>(std::min({z[0], z[1], z[2]})), cz1 = static_cast<int>(std::max({z[0], z[1], z[2]}));
      for (int r = cz0; r < cz1; ++r) {
        for (int col = cx0; col < cx1; ++col) {
          for (int q = 0; q < 2; ++q) {
            if (tile.Inside(idx, t, col + points[q].first, r + points[q].second)) ++hits[static_cast<size_t>((r * c.across + col) * 2 + q)];
          }
        }
      }
    }
    int badCells = 0;
    // Zero hits mean a hole and two or more an overlap; either makes the entry bad.
    for (int h : hits) badCells += h == 1 ? 0 : 1;
    EXPECT_EQ(badCells, 0) << label;
  }
}

TEST(TerrainIndicesTest, TheQuarterDensityLatticeStartsAtHalfTheMargin) {
  // 65 cells with step 4: margins 2 and 3, lattice columns 2, 6, ..., 62.
  std::vector<KIV::uint32> idx;
  // Sixteen lattice columns four cells apart span 60 of the 65 cells, and the 5 left over are
  // split into 2 before and 3 after.
  BuildTerrainIndices(65, 65, 4, idx);
  const std::set<KIV::uint32> used(idx.begin(), idx.end());
  // 65 cells across make 66 vertices a row, so row 2, column 6 is vertex 138.
  auto V = [](int r, int c) { return static_cast<KIV::uint32>(r * 66 + c); };
  for (int c = 2; c <= 62; c += 4) EXPECT_TRUE(used.count(V(2, c))) << "lattice column " << c;
  // Row 2 is the first lattice row. Vertices between lattice columns, and those between column 62
  // and the border, must stay unused there, or the list would be denser than the step asks for.
  for (int c : {3, 4, 5, 63, 64}) EXPECT_FALSE(used.count(V(2, c))) << "column " << c;
  // The first and last rows keep every vertex although the inside is coarse, so a neighbour of
  // full density along that edge meets it vertex for vertex, without gaps.
  for (int c = 0; c <= 65; ++c) EXPECT_TRUE(used.count(V(0, c)) && used.count(V(65, c))) << "border column " << c;
}

class TerrainPassTest : public xmltest::XmlFolderTest {
 protected:
  // Must run before a pass is initialised. The grid side is given in metres and there are two
  // cells to a metre, so "10" makes 20 cells. The targets are created before the world is attached
  // to them.
  void Configure(const char* gridSize) {
    const std::string group = std::string("<HeightmapRenderTargetSection RenderTargetGroup=\"Heightmap\" Enabled=\"true\" "
                                          "CellsPerMeter=\"2\" GridSize=\"") +
                              gridSize + "\" Range=\"100\" MediumResGridSwitch=\"60\" LowResGridSwitch=\"120\"/>";
    ASSERT_TRUE(MakeImage("Targets.xml", "<?xml version=\"1.0\"?>\n<RenderTargetConfig>" + group + "</RenderTargetConfig>\n"));
    RenderTargetParams params;
    params.width = 1280;
    params.height = 720;
    params.force16x9 = true;
    params.configPath = "Targets.xml";
    targets.Configure(params);
    ASSERT_TRUE(targets.CreateTargets(&engine));
    world.Attach(nullptr, &targets);
  }
  void TearDown() override {
    // The world drops the targets before the folder's own clean-up; the next Configure attaches
    // them again.
    world.Attach(nullptr, nullptr);
    xmltest::XmlFolderTest::TearDown();
  }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }
  // Builds one terrain patch with an x/z footprint and a height from 0 to 1. The patches all share
  // the fixture's single material, so a parameter set on that material holds for every tile, and a
  // cell's material can be compared by pointer.
  Ref<KIV::CMesh> Patch(const std::string& name, float x0, float z0, float x1, float z1) {
    Ref<KIV::CMesh> mesh(KIV::NewObject<KIV::CMesh>(name.c_str(), 9u));
    const float minimum[3] = {x0, 0.0f, z0}, maximum[3] = {x1, 1.0f, z1};
    mesh->GetBoundingBox().Set(minimum, maximum);
    mesh->AddMaterial(material.get());
    Ref<KIV::CIndexBuffer> indices(KIV::NewObject<KIV::CIndexBuffer>(24u, KIV::CIndexBuffer::kFormatIndex16));
    mesh->SetIndexBuffer(indices.get());
    return mesh;
  }
  // A 40 m tile around its origin: the whole tile at the coarse level, its quarters (20 m) at the fine one.
  Ref<KIV::CLODModel3d> TerrainTile(float x, float z) {
    Ref<KIV::CLODModel3d> tile(KIV::NewObject<KIV::CLODModel3d>("tile", KIV::CLODModel3d::kRuntimeClassId));
    // The quarters go in with x first, then z: low/low, high/low, low/high, high/high. The node
    // masks depend on this order, quarter q being bit 1 + q and the root bit 0. Each temporary Ref
    // gives up its reference at the end of the statement, so the patch then lives by the tile's
    // hold on it.
    tile->AddLevel(0.0f, Patch("q0", -20, -20, 0, 0).get());
    tile->AddLevelMesh(0, Patch("q1", 0, -20, 20, 0).get());
    tile->AddLevelMesh(0, Patch("q2", -20, 0, 0, 20).get());
    tile->AddLevelMesh(0, Patch("q3", 0, 0, 20, 20).get());
    tile->AddLevel(100.0f, Patch("root", -20, -20, 20, 20).get());
    Ref<KIV::TessellatedHMeshController> controller(KIV::NewObject<KIV::TessellatedHMeshController>());
    // The rectangle is in the tile's own coordinates and matches the root patch; the matrix below
    // moves the tile into the world. The level count matches the two levels added above.
    controller->SetRect(-20.0f, -20.0f, 20.0f, 20.0f);
    controller->SetLODCount(2);
    tile->SetController(controller.get());
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
    tile->SetLocalMatrix(m);
    return tile;
  }
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    ASSERT_TRUE(effect->Parse("technique MainTechnique 1\ntechnique DisplaceTechnique 1\ntechnique DisplaceRTTechniqueOpt 1\n"
                              "technique DisplaceRTTechniqueOptNMapPS 1\nparam g_mWorld\n"));
    material->BindEffect(effect.get(), 0);
  }

  // Declared first and so destroyed last: the targets created on this engine, the world and the
  // Refs all go before it.
  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  Base3dWorld world{"W"};
  Ref<KIV::EffectWrapper> effect{KIV::NewObject<KIV::EffectWrapper>()};
  Ref<KIV::Material> material{KIV::NewObject<KIV::Material>("terrain")};
  Ref<KIV::CCamera> camera{KIV::CCameraManager::Create(0, 0)};
};

// 10 m at two cells a metre give 20 cells a side, hence 21 * 21 = 441 vertices and 20 * 20 * 6 =
// 2400 indices in the densest list. So few vertices leave all three lists at 16 bits.
TEST_F(TerrainPassTest, TheGridTileFollowsTheHeightMapGroup) {
  Configure("10");
  TessellablePVSRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  EXPECT_EQ(pass.GetGridCells(), 20);
  EXPECT_FLOAT_EQ(pass.GetTileWidth(), 10.0f);
  EXPECT_FLOAT_EQ(pass.GetOuterRange(), 80.0f);
  ASSERT_NE(pass.GetGridMesh(), nullptr);
  EXPECT_EQ(pass.GetGridMesh()->GetVertexBufferAt(0)->GetNumElements(), 21u * 21u);
  EXPECT_EQ(pass.GetIndexBuffer(0)->GetIndexCount(), 20u * 20u * 6u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pass.GetIndexBuffer(i)->Is32Bit());
}

TEST_F(TerrainPassTest, AGridSideOutsideOneTo1024CellsIsRefused) {
  for (const char* size : {"0.25", "600"}) {  // 0.5 and 1200 cells
    // The framework has already run SetUp once, so each round first undoes the set-up before it
    // and starts with a fresh folder for its own Targets.xml. The last SetUp is matched by the
    // framework's TearDown.
    TearDown();
    SetUp();
    Configure(size);
    TessellablePVSRenderSection pass;
    EXPECT_EQ(pass.Initialize(Device(), &world), -1) << size;
  }
}

TEST(TerrainIndexBufferTest, SixtyFiveThousandVerticesTake32BitIndices) {
  KIV::CEngine engine;
  // 255 by 255 cells have 256 * 256 = 65536 vertices, while 254 by 255 have 255 * 256 = 65280. The
  // highest index of the wide grid, 65535, would still fit in 16 bits, yet the switch to 32 bits
  // is expected at that vertex count.
  Ref<KIV::CIndexBuffer> wide(TessellablePVSRenderSection::CreateGridIndexBuffer(engine.GetRenderDevice(), 255, 255));
  Ref<KIV::CIndexBuffer> narrow(TessellablePVSRenderSection::CreateGridIndexBuffer(engine.GetRenderDevice(), 254, 255));
  ASSERT_TRUE(wide && narrow);
  EXPECT_TRUE(wide->Is32Bit());
  EXPECT_FALSE(narrow->Is32Bit());
  EXPECT_EQ(wide->GetIndex(wide->GetIndexCount() - 1), 256u * 256u - 1u);
}

TEST_F(TerrainPassTest, OnlyTessellatedLODModelsAreTerrainAndTheirOffsetsWrap) {
  Configure("10");
  TessellablePVSRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  Ref<KIV::CObject3d> plain(KIV::NewObject<KIV::CObject3d>("plain"));
  EXPECT_FALSE(pass.AddObject(plain.get()));
  Ref<KIV::CLODModel3d> bare(KIV::NewObject<KIV::CLODModel3d>("bare", KIV::CLODModel3d::kRuntimeClassId));
  bare->AddLevel(0.0f, Patch("p", 0, 0, 20, 20).get());
  EXPECT_FALSE(pass.AddObject(bare.get())) << "no height-mesh controller";
  // A patch narrower than half a height-map cell spans no cell: refused, not divided by.
  Ref<KIV::CLODModel3d> thin = TerrainTile(0.0f, 0.0f);
  Ref<KIV::CLODModel3d> thinTile(KIV::NewObject<KIV::CLODModel3d>("thin", KIV::CLODModel3d::kRuntimeClassId));
  thinTile->AddLevel(0.0f, Patch("a", 0, 0, 0.2f, 1).get());
  // The controller is borrowed from a full tile, so its absence cannot be the reason for the
  // refusal; what is left is the patch's width, 0.2 m against cells of 0.5 m.
  thinTile->SetController(thin->GetController(KIV::TessellatedHMeshController::kClassId));
  EXPECT_FALSE(pass.AddObject(thinTile.get()));
  EXPECT_EQ(pass.GetObjects().GetSize(), 0);

  const float offsets[4] = {2.25f, -1.5f, 7.0f, 8.0f};
  // Set before the tile is added, because AddObject is what wraps the values.
  material->SetParameter(0x22261E2Cu, offsets);
  Ref<KIV::CLODModel3d> tile = TerrainTile(0.0f, 0.0f);
  ASSERT_TRUE(pass.AddObject(tile.get()));
  EXPECT_EQ(pass.GetLODCount(), 2);
  // The span is the width of a fine patch, 20 m, not that of the whole 40 m tile. In cells it is
  // 20 / 0.5 = 40, and 240 / 40 gives the six cells a side.
  EXPECT_FLOAT_EQ(pass.GetTileSpan(), 20.0f);
  EXPECT_EQ(pass.GetTerrainCellsPerSide(), 6);  // a 240-cell height map of 0.5 m in 20 m spans
  float v[4];
  ASSERT_TRUE(material->GetParameter(0x22261E2Cu, v));
  // Wrapping drops the whole part and keeps the sign: 2.25 becomes 0.25 and -1.5 becomes -0.5, not
  // 0.5. The third value passes through unchanged.
  EXPECT_FLOAT_EQ(v[0], 0.25f);
  EXPECT_FLOAT_EQ(v[1], -0.5f);
  EXPECT_FLOAT_EQ(v[2], 7.0f);
  EXPECT_FALSE(pass.AddObject(tile.get())) << "held already";
  EXPECT_TRUE(pass.RemoveObject(tile.get()));
  EXPECT_EQ(pass.GetTerrainCount(), 0);
}

TEST_F(TerrainPassTest, TheCameraRegionPicksPatchesAndCellsThatTheRingsDrawTheNextFrame) {
  Configure("10");
  TessellablePVSRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  Ref<KIV::CLODModel3d> tile = TerrainTile(0.0f, 0.0f);
  ASSERT_TRUE(pass.AddObject(tile.get()));
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 2, 10, 1};
  camera->SetLocalMatrix(m);

  // The region is the tile's high quarter: the root is split and only quarter 3 kept (bit 1 + 3).
  pass.SetRegionOfInterest({0.0f, 0.0f, 20.0f, 20.0f});
  // The parity is taken before the update, since it names the buffer that UpdateVisibility is
  // about to write; Refresh then moves on to the other one.
  const int written = pass.GetParity();
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetNodeMask(written, 0), 1u << 4);
  const std::vector<TessellablePVSRenderSection::Cell>& cells = pass.GetCells(written);
  int assigned = 0;
  for (const auto& cell : cells) assigned += cell.material != nullptr ? 1 : 0;
  EXPECT_EQ(assigned, 1);
  EXPECT_EQ(cells[1 * 6 + 1].material, material.get());  // column 1, row 1 of the tile's cells
  // The region starts at this cell's own corner, so the offset is 0. With the 40 m region below,
  // the cell starts 20 m in, and 20 / 40 gives 0.5.
  EXPECT_FLOAT_EQ(cells[1 * 6 + 1].offset[0], 0.0f);

  // The region covering the whole tile keeps the root (bit 0) and assigns all four of its cells.
  pass.Refresh();
  pass.SetRegionOfInterest({-20.0f, -20.0f, 20.0f, 20.0f});
  const int second = pass.GetParity();
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetNodeMask(second, 0), 1u);
  EXPECT_FLOAT_EQ(pass.GetCells(second)[1 * 6 + 1].offset[0], 0.5f);  // s = 1/2 per cell from the region's corner
  EXPECT_EQ(pass.GetNodeMask(written, 0), 1u << 4) << "the other parity is left for the draw";

  // The draw reads the parity written before the last refresh: the quarter's cell and patch.
  pass.SetRegionOfInterest({0.0f, 0.0f, 20.0f, 20.0f});
  // This Refresh returns to the first parity, the update fills it with the quarter's choice, and
  // the Refresh after that makes it the one the draw reads. Without the second Refresh the draw
  // would take the whole-tile choice instead.
  pass.Refresh();
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  pass.Refresh();
  const float heightMap[4] = {-20.0f, -20.0f, 120.0f, 120.0f};
  Device()->SetHeightMapRectWorldSpace(heightMap);
  // Clears earlier calls, so the draws counted below come from this Render alone.
  Device()->ClearDrawLog();
  EXPECT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  // Medium square (-40..60) around 5 m ahead of the camera holds the cell: the full-density ring
  // draws it, the half-density ring excludes it and the outer ring's inner square is the whole map.
  EXPECT_EQ(pass.GetRingCellsDrawn(0), 1);
  EXPECT_EQ(pass.GetRingCellsDrawn(1), 0);
  EXPECT_EQ(pass.GetRingCellsDrawn(2), 0);
  EXPECT_EQ(pass.GetPatchesDrawn(), 1);
  EXPECT_FLOAT_EQ(Device()->GetTessellationUVScaleOffset()[0], 0.25f);
  EXPECT_FLOAT_EQ(Device()->GetHeightMapTessellationFading()[0], 80.0f);
  int draws = 0;
  for (const auto& call : Device()->GetDrawLog()) draws += call.call == "DrawIndexedPrimitive" ? 1 : 0;
  // One draw for the ring's single cell and one for the single patch.
  EXPECT_EQ(draws, 2);
}

TEST_F(TerrainPassTest, ARingSkipsItsInnerRectangleAndCellsOutsideTheArrays) {
  Configure("10");
  TessellablePVSRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  Ref<KIV::CLODModel3d> tile = TerrainTile(0.0f, 0.0f);
  ASSERT_TRUE(pass.AddObject(tile.get()));
  pass.SetRegionOfInterest({-20.0f, -20.0f, 20.0f, 20.0f});
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  pass.Refresh();  // the cells just written are the draw's
  const float origin[2] = {-20.0f, -20.0f};
  const TerrainRect whole{-20.0f, -20.0f, 20.0f, 20.0f};
  // The ring is 40 m wide with 20 m cells, so it holds 2 * 2 = 4 cells, and the default inner
  // rectangle excludes none of them.
  EXPECT_EQ(pass.DrawRing(Device(), 2, origin, whole, TerrainRect(), 20.0f, pass.GetIndexBuffer(0)), 4);
  EXPECT_EQ(pass.DrawRing(Device(), 2, origin, whole, whole, 20.0f, pass.GetIndexBuffer(0)), 0);
  // The inner rectangle covers just the low/low cell, which leaves three.
  EXPECT_EQ(pass.DrawRing(Device(), 2, origin, whole, {-20.0f, -20.0f, 0.0f, 0.0f}, 20.0f, pass.GetIndexBuffer(0)), 3);
  // Far beyond the six cells a side and before the origin: nothing drawn, nothing read out of range.
  EXPECT_EQ(pass.DrawRing(Device(), 2, origin, {-400.0f, -400.0f, 800.0f, 800.0f}, TerrainRect(), 20.0f, pass.GetIndexBuffer(0)), 4);
  // A rectangle with its corners reversed is empty and draws nothing, rather than being put in
  // order.
  EXPECT_EQ(pass.DrawRing(Device(), 2, origin, {20.0f, 20.0f, -20.0f, -20.0f}, TerrainRect(), 20.0f, pass.GetIndexBuffer(0)), 0);
}

TEST_F(TerrainPassTest, TheLookAheadSquaresLeadTheCamera) {
  Configure("10");
  TessellablePVSRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  Ref<KIV::CLODModel3d> tile = TerrainTile(0.0f, 0.0f);
  ASSERT_TRUE(pass.AddObject(tile.get()));  // span 20
  struct Case {
    float direction[3];
    float centre[2];
  };
  // Camera at (0, 5, 0), half a tile 5 m: along the larger axis to the square's side.
  const Case cases[] = {{{0, 0, 1}, {0, 5}}, {{-1, 0, 0.5f}, {-5, 2.5f}}, {{0, -1, 0}, {0, 5}}};
  // Only the x and z parts of the direction count, scaled so that the larger becomes 5 m: (-1,
  // 0.5) gives (-5, 2.5). Looking straight down leaves neither, and the squares then lead along +z
  // as in the first case.
  for (const Case& c : cases) {
    const float position[3] = {0.0f, 5.0f, 0.0f};
    TerrainRect inner, outer;
    pass.ComputeTessellationRects(position, c.direction, inner, outer);
    // The inner square reaches 60 m to each side, the configured medium switch, and is snapped to
    // the 20 m span of the fine patches.
    const TerrainRect expected = TessellablePVSRenderSection::SnapRectToGrid(
        {c.centre[0] - 60.0f, c.centre[1] - 60.0f, c.centre[0] + 60.0f, c.centre[1] + 60.0f}, 20.0f);
    EXPECT_FLOAT_EQ(inner.x0, expected.x0) << c.direction[0];
    EXPECT_FLOAT_EQ(inner.z1, expected.z1) << c.direction[0];
    const TerrainRect far = TessellablePVSRenderSection::SnapRectToGrid(  // low switch 120 limited to the range 100
        {c.centre[0] - 100.0f, c.centre[1] - 100.0f, c.centre[0] + 100.0f, c.centre[1] + 100.0f}, 20.0f);
    EXPECT_FLOAT_EQ(outer.x0, far.x0) << c.direction[0];
    EXPECT_FLOAT_EQ(outer.z1, far.z1) << c.direction[0];
  }
}

}  // namespace terrain_pass_tests
