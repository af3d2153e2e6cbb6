// The adjacency-map follower: walking, borders, smoothing, the serialised forms and the lifecycle.
#include <bit>
#include <memory>

#include "net/BitStream.h"
#include "physics/tests/TerrainTestSupport.h"

namespace adjfollower_tests {

using terraintest::Flat;
using terraintest::GridMesh;
using terraintest::LoadMesh;

// Gives each test its own material catalogue. Loaded maps keep pointers into it, so it is
// destroyed in TearDown, which runs after the test body's maps and followers have gone out of
// scope.
class AdjFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override { terraintest::ResetCatalogue(); }
  void TearDown() override { KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance(); }

  // Puts the follower straight on a chosen triangle with no search, so that a test controls where
  // its walk begins. The follower refers to the map, which has to live longer; the tests declare
  // the map first.
  std::unique_ptr<CZL_AdjMapFollower> FollowerOn(CZL_AdjMap& map, int triangle) {
    auto follower = std::make_unique<CZL_AdjMapFollower>();
    follower->PlaceOnTriangle(triangle, &map);
    return follower;
  }
};

TEST_F(AdjFollowerTest, ANewFollowerHasNoGround) {
  CZL_AdjMapFollower follower;
  EXPECT_EQ(std::bit_cast<uint32_t>(follower.GetTrackValue()), 0xCE56048Cu);
  EXPECT_FALSE(follower.HasValidHeight());
  EXPECT_FALSE(follower.IsOnTerrain());
  EXPECT_EQ(follower.GetMaterial(), nullptr);
  // 0 rather than the (0, 1, 0) the base class starts with; the border normal below keeps the base
  // default.
  EXPECT_EQ(follower.GetNormal().y, 0.0f) << "the normal of the empty triangle copy";
  EXPECT_EQ(follower.GetBorderNormal().y, 1.0f);
  EXPECT_FALSE(follower.MoveTo({1.0f, 0.0f, 1.0f})) << "without a map nothing moves";
  EXPECT_EQ(follower.GetLastWalkEnd(), CollisionLib::TerrainFollower::WalkEnd::kLost);
}

// A follower walks across a slope and reports the plane's height, material and track value.
TEST_F(AdjFollowerTest, MoveToWalksAcrossTheMesh) {
  // All triangles lie in one plane, so the expected height is 0.5x + 0.25z whichever triangle is
  // reached. Cells from column 2 on use material 2, the others material 0.
  trackmake::AdjMesh mesh = GridMesh(4, 4, 1.0f, [](float x, float z) { return 0.5f * x + 0.25f * z; },
                                     [](int x, int) { return x >= 2 ? 2 : 0; });
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    // The track value equals the triangle's number, which lets one comparison show that value and
    // triangle belong together.
    mesh.triangles[t].hasTrackValue = true;
    mesh.triangles[t].trackValue = float(t);
  }
  mesh.triangles[20].flags |= CZL_StcTriangle::kSurfaceFlag;
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, mesh));
  std::unique_ptr<CollisionLib::TerrainFollower> follower(map.CreateFollower());
  ASSERT_TRUE(follower->IsOnTerrain());
  EXPECT_EQ(follower->GetTriangleIndex(), 0);

  // The point lies in cell 2 * 4 + 3 = 11, so in triangle 22 or 23. Its ground is 1.8 + 0.675 =
  // 2.475, and the height difference is ground minus point, -7.525 here, negative for a point
  // above the ground.
  EXPECT_FALSE(follower->MoveTo({3.6f, 10.0f, 2.7f}));
  EXPECT_EQ(follower->GetLastWalkEnd(), CollisionLib::TerrainFollower::WalkEnd::kReached);
  const int cell = 2 * 4 + 3;  // (3, 2)
  EXPECT_TRUE(follower->GetTriangleIndex() == 2 * cell || follower->GetTriangleIndex() == 2 * cell + 1);
  EXPECT_FLOAT_EQ(follower->GetPosition().x, 3.6f);
  EXPECT_FLOAT_EQ(follower->GetPosition().y, 0.5f * 3.6f + 0.25f * 2.7f);
  EXPECT_FLOAT_EQ(follower->GetHeightDifference(), follower->GetPosition().y - 10.0f);
  EXPECT_EQ(follower->GetMaterial(), terraintest::CatalogueMaterial("SAND"));
  EXPECT_EQ(follower->GetTrackValue(), float(follower->GetTriangleIndex()));
  EXPECT_TRUE(follower->HasValidHeight());
  EXPECT_NEAR(follower->GetNormal().x, -0.5f * follower->GetNormal().y, 1e-5f);

  // Back on the first cells: dirt, and the surface flag of triangle 20 where it stands on it.
  EXPECT_FALSE(follower->MoveTo({0.8f, 0.0f, 0.1f}));
  EXPECT_EQ(follower->GetTriangleIndex(), 0);
  EXPECT_EQ(follower->GetMaterial(), terraintest::CatalogueMaterial("DIRT"));
  EXPECT_EQ(follower->GetSurfaceFlag(), 0);
  EXPECT_FALSE(follower->MoveTo({2.8f, 0.0f, 2.1f}));  // lower triangle of cell (2, 2)
  EXPECT_EQ(follower->GetTriangleIndex(), 20);
  EXPECT_EQ(follower->GetSurfaceFlag(), 1);

  CZL_AdjMapFollower* adj = static_cast<CZL_AdjMapFollower*>(follower.get());
  EXPECT_FALSE(adj->MoveTo({2.9f, 0.0f, 2.05f})) << "inside the current triangle: no step";
  EXPECT_EQ(adj->GetBorderMaterial(), -1);
  // Locate answers true for found, whereas MoveTo answers true for a border stop. (0.2, 3.9) is in
  // the upper half of cell 12, hence triangle 25.
  EXPECT_TRUE(follower->Locate({0.2f, 0.0f, 3.9f}));
  EXPECT_EQ(follower->GetTriangleIndex(), 2 * 12 + 1);
  // A failed Locate does not keep the old place: the triangle becomes -1 and the height 0, which
  // is why LocateOrStay saves the state.
  EXPECT_FALSE(follower->Locate({-1.0f, 0.0f, 3.9f}));
  EXPECT_EQ(follower->GetTriangleIndex(), -1);
  EXPECT_EQ(follower->GetPosition().y, 0.0f);
}

TEST_F(AdjFollowerTest, ABorderStopsTheWalkJustInside) {
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, GridMesh(3, 3, 1.0f, Flat, {}, 7)));
  // The walk from the middle cell towards z = 5 has to leave the 3 by 3 mesh over its edge at z =
  // 3; the 7 given to GridMesh comes back as the border material.
  auto follower = FollowerOn(map, 8);  // cell (1, 1)
  EXPECT_TRUE(follower->MoveTo({1.5f, 0.0f, 5.0f}));
  EXPECT_EQ(follower->GetLastWalkEnd(), CollisionLib::TerrainFollower::WalkEnd::kBorder);
  EXPECT_EQ(follower->GetBorderMaterial(), 7);
  // 0.03 from where it crossed the edge z = 3, towards the triangle's centroid.
  EXPECT_LT(follower->GetPosition().z, 3.0f - 0.02f);
  // Only part of the 0.03 is along z, as the centroid lies off to the side of the crossing point;
  // hence a range and not one value.
  EXPECT_GE(follower->GetPosition().z, 3.0f - 0.0301f);
  EXPECT_NEAR(follower->GetBorderNormal().z, -1.0f, 1e-6f) << "pointing back into the mesh";
  EXPECT_EQ(follower->GetBorderNormal().y, 0.0f);
  EXPECT_TRUE(follower->IsInsideTriangle(follower->GetPosition().x, follower->GetPosition().z));
  EXPECT_FALSE(follower->MoveTo({1.5f, 0.0f, 1.5f}));
  EXPECT_EQ(follower->GetLastWalkEnd(), CollisionLib::TerrainFollower::WalkEnd::kReached);
  EXPECT_EQ(follower->GetBorderMaterial(), -1);
}

// A thin sliver between two triangles: the walk goes through it without stepping back over the edge
// it came in by.
TEST_F(AdjFollowerTest, AWalkCrossesASliverWithoutTurningBack) {
  trackmake::AdjMesh mesh;
  // c and d lie 0.0001 apart, so triangles 1 and 3, which share the edge between them, are almost
  // without width.
  const uint32_t a = mesh.AddVertex(0, 0), b = mesh.AddVertex(0, 2), c = mesh.AddVertex(1, 1);
  const uint32_t d = mesh.AddVertex(1.0001f, 1.0f), e = mesh.AddVertex(2, 0), f = mesh.AddVertex(2, 2);
  mesh.AddTriangle(a, b, c, 0, 0, 0);
  mesh.AddTriangle(a, c, d, 0, 0, 0);  // the sliver side
  mesh.AddTriangle(a, d, e, 0, 0, 0);
  mesh.AddTriangle(b, d, c, 0, 0, 0);
  mesh.AddTriangle(b, f, d, 0, 0, 0);
  mesh.AddTriangle(d, f, e, 0, 0, 0);
  mesh.LinkEdges([](uint32_t, int) { return 1u; });
  mesh.materials.push_back({"m", "DIRT"});
  mesh.names.push_back("DIRT");
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, mesh));
  auto follower = FollowerOn(map, 0);
  // The target has z = 1 like c and d, so the path meets the slivers at their narrow ends, where
  // the edge just entered is easily mistaken for the way out. Triangle 5 is d, f, e on the far
  // side; the second walk goes back.
  EXPECT_FALSE(follower->MoveTo({1.9f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(follower->GetPosition().x, 1.9f);
  EXPECT_EQ(follower->GetTriangleIndex(), 5);
  EXPECT_FALSE(follower->MoveTo({0.1f, 0.0f, 1.0f}));
  EXPECT_EQ(follower->GetTriangleIndex(), 0);
}

// Links that send a walk round in circles end it, lost, on the centroid; a search afresh finds the
// ground where there is some and leaves the follower where it stood where there is none.
TEST_F(AdjFollowerTest, LoopingLinksEndTheWalk) {
  trackmake::AdjMesh mesh = GridMesh(1, 1, 1.0f, Flat);
  mesh.triangles[0].links[1] = 0;  // edge 1 of triangle 0 leads back into itself
  mesh.triangles[0].flags = (mesh.triangles[0].flags & ~0xCu) | (2u << 2);
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, mesh));
  auto follower = FollowerOn(map, 0);
  const KIV::GVector3 centre = follower->GetPosition();
  // The way to x = 1.5 leads over edge 1 and so back into triangle 0 again and again. MoveTo
  // returns false just as for an arrival, so the position and the walk end are what show that the
  // walk gave up.
  EXPECT_FALSE(follower->MoveTo({1.5f, 0.0f, 0.3f}));
  EXPECT_FLOAT_EQ(follower->GetPosition().x, centre.x);
  EXPECT_FLOAT_EQ(follower->GetPosition().z, centre.z);
  EXPECT_EQ(follower->GetBorderMaterial(), -1);
  EXPECT_EQ(follower->GetLastWalkEnd(), CollisionLib::TerrainFollower::WalkEnd::kLost) << "not the reached point";

  EXPECT_FALSE(follower->LocateOrStay({1.5f, 0.0f, 0.3f})) << "beyond the mesh";
  EXPECT_EQ(follower->GetTriangleIndex(), 0);
  EXPECT_FLOAT_EQ(follower->GetPosition().x, centre.x);
  EXPECT_FLOAT_EQ(follower->GetPosition().z, centre.z);
  // The altered link does not hinder this search: (0.2, 0.8) is in the upper triangle, number 1.
  EXPECT_TRUE(follower->LocateOrStay({0.2f, 0.0f, 0.8f}));
  EXPECT_EQ(follower->GetTriangleIndex(), 1);
  EXPECT_FLOAT_EQ(follower->GetPosition().x, 0.2f);
}

TEST_F(AdjFollowerTest, SmoothingBlendsQuadrilateralsBilinearly) {
  struct Corner {
    float x, z;
  };
  const Corner points[] = {{0.5f, 0.5f}, {0.2f, 0.7f}, {0.9f, 0.1f}, {0.3f, 0.25f}, {0.99f, 0.98f}};
  // A tilted plane: the blend is the plane.
  CZL_AdjMap planar;
  ASSERT_TRUE(LoadMesh(planar, GridMesh(1, 1, 1.0f, [](float x, float z) { return 1.0f + 2.0f * x - z; })));
  // Corner heights 0 (0,0), 1 (1,0), 3 (0,1), 8 (1,1): the triangles' planes differ from the blend.
  const float h[2][2] = {{0.0f, 3.0f}, {1.0f, 8.0f}};
  CZL_AdjMap bent;
  ASSERT_TRUE(LoadMesh(bent, GridMesh(1, 1, 1.0f, [&](float x, float z) { return h[int(x)][int(z)]; })));
  // Each triangle of the cell is tried with all the points, including those over the other half,
  // since both have to give the same blend of the four corners.
  for (int t = 0; t < 2; ++t) {
    CZL_AdjMapFollower plane(&planar.GetTriangle(t), {}, &planar);
    CZL_AdjMapFollower quad(&bent.GetTriangle(t), {}, &bent);
    EXPECT_TRUE(quad.IsSmoothing());
    for (const Corner& p : points) {
      EXPECT_NEAR(plane.GetHeightAt(p.x, p.z), 1.0f + 2.0f * p.x - p.z, 1e-5f);
      // At (0.5, 0.5) this is 0.5 * 0.5 + 5.5 * 0.5 = 3.
      const float bilinear = (h[0][0] * (1 - p.x) + h[1][0] * p.x) * (1 - p.z) + (h[0][1] * (1 - p.x) + h[1][1] * p.x) * p.z;
      EXPECT_NEAR(quad.GetHeightAt(p.x, p.z), bilinear, 1e-4f) << p.x << ", " << p.z;
    }
    quad.SetSmoothing(false);
    // Without smoothing the height comes from the triangle alone: midway along the diagonal from 0
    // to 8 it is 4, where the blend gave 3.
    EXPECT_NEAR(quad.GetHeightAt(0.5f, 0.5f), 4.0f, 1e-5f) << "the diagonal's plane height";
  }
  // A skewed quadrilateral (not a parallelogram) takes the other way to its blend parameters.
  trackmake::AdjMesh skew = GridMesh(1, 1, 1.0f, [](float x, float z) { return x * z; });
  skew.vertices[2 * 3] = 1.6f;  // corner (1, 1) moves to (1.6, 1.4)
  skew.vertices[2 * 3 + 1] = 1.4f;
  CZL_AdjMap skewed;
  ASSERT_TRUE(LoadMesh(skewed, skew));
  CZL_AdjMapFollower quad(&skewed.GetTriangle(0), {}, &skewed);
  EXPECT_NEAR(quad.GetHeightAt(0.0f, 0.0f), skewed.GetTriangle(0).HeightAt(0.0f, 0.0f), 1e-4f) << "a corner";
  const float middle = quad.GetHeightAt(0.65f, 0.6f);
  EXPECT_TRUE(std::isfinite(middle));
}

// The two stream forms read back what was written; the compact one clamps to its ranges.
TEST_F(AdjFollowerTest, StreamFormsRoundTripAndClamp) {
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, GridMesh(2, 2, 1.0f, Flat, [](int x, int) { return x; }, 4)));
  auto source = FollowerOn(map, 0);
  // Leaves over x = 0 so that a border stop is written too. The ground is 0 and the point's height
  // -500, which makes the height difference 500 and gives the compact form something to clamp.
  EXPECT_TRUE(source->MoveTo({-3.0f, -500.0f, 0.5f}));
  ASSERT_EQ(source->GetBorderMaterial(), 4);
  const int triangle = source->GetTriangleIndex();

  NET::BitStream full;
  source->WriteState(full);
  // Nine words of 32 bits: one triangle index, three for the position, one height difference,
  // three for the border normal and one border material.
  EXPECT_EQ(full.GetLength(), 9u * 32u);
  CZL_AdjMapFollower copy;
  copy.PlaceOnTriangle(3, &map);
  full.SetPosition(0);
  copy.ReadState(full);
  EXPECT_EQ(copy.GetTriangleIndex(), triangle);
  EXPECT_EQ(copy.GetPosition().x, source->GetPosition().x);
  EXPECT_EQ(copy.GetHeightDifference(), source->GetHeightDifference());
  EXPECT_EQ(copy.GetBorderMaterial(), 4);
  EXPECT_EQ(copy.GetBorderNormal().x, source->GetBorderNormal().x);
  EXPECT_EQ(copy.GetMaterial(), source->GetMaterial());

  source->Initalize({30000.0f, -20000.0f, -25000.0f}, triangle);
  EXPECT_EQ(source->GetPosition().x, 30000.0f) << "Initalize takes the point as it is";
  NET::BitStream compact;
  source->WriteCompressed(compact);
  // 200 bits against 288 for the full form; the 72 of the position are what
  // WritePositionCompressed writes.
  EXPECT_EQ(compact.GetLength(), 32u + 16u + 32u + 3u * 24u + 3u * 16u);
  CZL_AdjMapFollower clamped;
  clamped.PlaceOnTriangle(3, &map);
  compact.SetPosition(0);
  clamped.ReadCompressed(compact);
  EXPECT_EQ(clamped.GetPosition().x, 20000.0f);
  EXPECT_EQ(clamped.GetPosition().y, -10000.0f);
  EXPECT_EQ(clamped.GetPosition().z, -20000.0f);
  EXPECT_EQ(clamped.GetHeightDifference(), 100.0f) << "a height difference of 500 clamps";
  EXPECT_EQ(clamped.GetTriangleIndex(), triangle);
  EXPECT_NEAR(clamped.GetBorderNormal().x, source->GetBorderNormal().x, 1e-4f);

  // A triangle index that the map does not have leaves the reader on no triangle.
  NET::BitStream bad;
  // The mesh has 8 triangles, numbered 0 to 7. Eight zero words complete the nine of the full
  // form, so the index is what makes the reader leave its triangle.
  bad.WriteUInt32(1000);
  for (int i = 0; i < 8; ++i) bad.WriteUInt32(0);
  bad.SetPosition(0);
  clamped.ReadState(bad);
  EXPECT_FALSE(clamped.IsOnTerrain());
}

TEST_F(AdjFollowerTest, SavedStatesClonesAndResets) {
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, GridMesh(2, 2, 1.0f, Flat, {}, 9)));
  auto follower = FollowerOn(map, 0);
  ASSERT_TRUE(follower->MoveTo({1.5f, 0.0f, -2.0f}));
  CollisionLib::TerrainFollowerState state;
  follower->SaveState(state);
  EXPECT_EQ(state.borderMaterial, 9);
  EXPECT_EQ(state.triangleIndex, follower->GetTriangleIndex());

  CZL_AdjMapFollower restored;
  restored.PlaceOnTriangle(7, &map);
  restored.LoadState(state);
  EXPECT_EQ(restored.GetTriangleIndex(), state.triangleIndex);
  EXPECT_EQ(restored.GetBorderMaterial(), 9);
  EXPECT_EQ(restored.GetPosition().z, follower->GetPosition().z);
  state.borderMaterial = -1;
  // The state keeps the border material in 16 bits; -1 has to come back as -1 and not as 65535.
  restored.LoadState(state);
  EXPECT_EQ(restored.GetBorderMaterial(), -1) << "widened with its sign";

  std::unique_ptr<CollisionLib::TerrainFollower> clone(follower->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTriangleIndex(), follower->GetTriangleIndex());
  EXPECT_EQ(clone->GetPosition().x, follower->GetPosition().x);
  // A clone takes over the place but not the border contact, unlike a saved state, which carries
  // the 9.
  EXPECT_EQ(static_cast<CZL_AdjMapFollower*>(clone.get())->GetBorderMaterial(), -1);

  follower->Reset();
  EXPECT_FALSE(follower->IsOnTerrain());
  EXPECT_EQ(follower->GetPosition().x, 0.0f);
  EXPECT_FALSE(follower->HasValidHeight());
  EXPECT_FALSE(follower->MoveTo({0.5f, 0.0f, 1.5f})) << "a reset follower finds its triangle again";
  EXPECT_TRUE(follower->IsOnTerrain());

  std::unique_ptr<CollisionLib::TerrainFollower> at(map.CreateFollowerAt(1.2f, 0.3f));
  EXPECT_EQ(at->GetTriangleIndex(), 3) << "upper triangle of cell (1, 0)";
  // A follower is returned even when no ground lies under the point, so the caller has to ask
  // whether it stands on the terrain.
  std::unique_ptr<CollisionLib::TerrainFollower> nowhere(map.CreateFollowerAt(9.0f, 9.0f));
  EXPECT_FALSE(nowhere->IsOnTerrain());
  // A search that finds nothing has tried every triangle and keeps the last one's plane.
  const CZL_StcTriangle& last = map.GetTriangle(map.GetTriangleCount() - 1);
  EXPECT_EQ(nowhere->GetNormal().x, last.a);
  EXPECT_EQ(nowhere->GetNormal().y, last.b);
  EXPECT_EQ(nowhere->GetNormal().z, last.c);
}

TEST_F(AdjFollowerTest, WalkToShowsEveryTriangleAndCanStopAtTheSurface) {
  CZL_AdjMap map;
  // Vertices from x = 2 on are raised to 1, so the second cell is a ramp with height x - 1.
  ASSERT_TRUE(LoadMesh(map, GridMesh(4, 1, 1.0f, [](float x, float) { return x >= 2.0f ? 1.0f : 0.0f; })));
  auto follower = FollowerOn(map, 0);
  struct Seen {
    std::vector<int> triangles;
    int stopAt = -1;
  } seen;
  // A lambda without captures converts to a plain function pointer, so its data travels through
  // the user pointer. Returning 2 ends the walk and 0 lets it go on; stopAt starts at -1, which
  // matches no triangle walked.
  auto record = [](void* user, CZL_AdjMapFollower* f, const KIV::GVector3&) {
    auto* s = static_cast<Seen*>(user);
    s->triangles.push_back(f->GetTriangleIndex());
    return f->GetTriangleIndex() == s->stopAt ? 2 : 0;
  };
  EXPECT_FALSE(follower->WalkTo({3.5f, 0.0f, 0.6f}, nullptr, record, &seen, false));
  // The straight way passes triangles 0, 3, 2, 5, 4 and 7; five is the lower limit asked for.
  EXPECT_GE(seen.triangles.size(), 5u);
  EXPECT_EQ(seen.triangles.front(), 0);
  seen.triangles.clear();
  seen.stopAt = 3;
  follower->PlaceOnTriangle(0, &map);
  EXPECT_TRUE(follower->WalkTo({3.5f, 0.0f, 0.6f}, nullptr, record, &seen, false));
  EXPECT_EQ(follower->GetTriangleIndex(), 3);

  // From above the ground, a segment into the raised cells meets their surface.
  follower->PlaceOnTriangle(0, &map);
  follower->MoveTo({0.5f, 0.5f, 0.6f});  // 0.5 above the ground
  // The segment stays at height 0.5 and the ramp reaches that height at x = 1.5, so the walk ends
  // there, short of the target, with no height difference left.
  EXPECT_TRUE(follower->WalkTo({3.5f, 0.5f, 0.6f}, nullptr, nullptr, nullptr, true));
  EXPECT_FLOAT_EQ(follower->GetPosition().y, 0.5f);
  EXPECT_EQ(follower->GetHeightDifference(), 0.0f);
}

}  // namespace adjfollower_tests
