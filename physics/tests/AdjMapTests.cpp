// The adjacency map: its file in every version, the faults its loader refuses, and the segment trace.
#include <cstring>

#include "genericlib/SharedBufferMemoryAllocator.h"
#include "physics/tests/TerrainTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace adjmap_tests {

using terraintest::Flat;
using terraintest::GridMesh;
using terraintest::LoadMesh;
using trackmake::kBorderLink;

// Tests drive one path: a mesh built in memory by trackmake is written as an .adj image, a
// CZL_AdjMap loads it, and the getters are compared with the mesh. Loading resolves material names
// through the MaterialsCatalog singleton, so state would leak from one test to the next. The
// fixture therefore fills the catalogue anew before a test and destroys it afterwards.
class AdjMapTest : public ::testing::Test {
 protected:
  void SetUp() override { terraintest::ResetCatalogue(); }
  void TearDown() override { KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance(); }
};

// Puts four little-endian bytes together, lowest first: 05 FF 0F 00 gives 0xFFF05. A byte is
// widened to uint32_t before its shift, so that a top byte of 0x80 or more never reaches the sign
// bit of an int. The caller must make sure that at + 3 lies inside the image.
uint32_t ReadLE32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Every version stores a border its own way and loads it as link 0xFFF00 + material.
TEST_F(AdjMapTest, BorderLinksOfEveryVersionLoadAlike) {
  trackmake::AdjMesh mesh = GridMesh(1, 1, 1.0f, Flat, {}, 5);
  struct Case {
    int version;
    uint32_t stored;
  };
  // The low byte is the border material, 5, in all the forms; they differ in how many one bits
  // stand above it. Versions 1 to 3 fill 30 bits, version 4 fills 18 and version 5 fills 20, which
  // is already the form the loaded map uses.
  const Case cases[] = {{1, 0x3FFFFF05u}, {2, 0x3FFFFF05u}, {3, 0x3FFFFF05u}, {4, 0x3FF05u}, {5, 0xFFF05u}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = trackmake::WriteAdj(mesh, c.version);
    // The first triangle's edge 1 is a border: it follows the header, the box and the vertices.
    const size_t firstTriangle = 28 + (c.version >= 2 ? 24 : 0) + 4 + 4 * 8;
    // The offset is 64 in version 1 (28 + 4 + 32) and 88 from version 2 on, where the box adds 24
    // bytes. The 4 is the vertex count and 4 * 8 the four vertices of a single cell. Link 1 is the
    // second word of the triangle record, hence the + 4.
    EXPECT_EQ(ReadLE32(bytes, firstTriangle + 4), c.stored) << "version " << c.version;
    CZL_AdjMap map;
    ASSERT_EQ(map.LoadFromBuffer(bytes.data(), bytes.size(), false), 0) << "version " << c.version;
    EXPECT_EQ(map.GetVersion(), c.version);
    EXPECT_EQ(map.GetTriangle(0).links[1], 0xFFF05u) << "version " << c.version;
    EXPECT_EQ(map.GetTriangle(0).links[0], 1u);
    EXPECT_EQ(map.GetTriangle(0).GetBorderMaterialIndex(), 5);
    EXPECT_EQ(map.GetBoxMax().x, c.version >= 2 ? 1.0f : 0.0f) << "version 1 has no box";
  }
}

// Triangles that carry a track value move to the front in version 2 and 3 files, and every link
// follows them.
TEST_F(AdjMapTest, OldTrackValuesReorderTheTrianglesAndRewireTheirLinks) {
  trackmake::AdjMesh mesh = GridMesh(2, 2, 1.0f, [](float x, float z) { return x + 2.0f * z; });
  mesh.triangles[3].hasTrackValue = true;
  mesh.triangles[3].trackValue = 0.5f;
  mesh.triangles[7].hasTrackValue = true;
  mesh.triangles[7].trackValue = 2.0f;
  for (int version : {2, 3}) {
    CZL_AdjMap map;
    ASSERT_TRUE(LoadMesh(map, mesh, version));
    // Two of the eight triangles carry a value, so the values fill indices 0 and 1 in their old
    // order, and index 2 already answers with the no-value constant.
    ASSERT_EQ(map.GetTrackValueCount(), 2);
    EXPECT_EQ(map.GetTrackValue(0), 0.5f);
    EXPECT_EQ(map.GetTrackValue(1), 2.0f);
    EXPECT_EQ(map.GetTrackValue(2), CollisionLib::kNoGroundValue);
    // Twelve bytes are the three vertex indices, which identify a triangle wherever it ends up.
    // The move is a swap: old 3 and old 0 change places, then old 7 and old 1, so the displaced
    // triangles are found at 3 and 7.
    EXPECT_EQ(std::memcmp(map.GetTriangle(0).vertices, mesh.triangles[3].vertices, 12), 0);
    EXPECT_EQ(std::memcmp(map.GetTriangle(1).vertices, mesh.triangles[7].vertices, 12), 0);
    EXPECT_EQ(std::memcmp(map.GetTriangle(3).vertices, mesh.triangles[0].vertices, 12), 0);
    EXPECT_EQ(std::memcmp(map.GetTriangle(7).vertices, mesh.triangles[1].vertices, 12), 0);
    for (int t = 0; t < map.GetTriangleCount(); ++t) {
      const CZL_StcTriangle& tri = map.GetTriangle(t);
      for (int e = 0; e < 3; ++e) {
        // A border link holds 0xFFF00 plus a material, not a triangle index, so it must be skipped
        // before the link is used to fetch a neighbour.
        if (tri.IsBorder(e)) continue;
        const CZL_StcTriangle& n = map.GetTriangle(int(tri.links[e]));
        // Two neighbours run along their shared edge in opposite directions, so the neighbour's
        // edge starts at the vertex where this one ends. For e = 2 that end is vertex 0, which the
        // % 3 wraps to. A link left pointing at a triangle's old place would fail one of the two
        // checks below.
        const int back = tri.NeighbourEdge(e);
        EXPECT_EQ(n.links[back], uint32_t(t)) << "triangle " << t << " edge " << e;
        EXPECT_EQ(n.vertices[back], tri.vertices[(e + 1) % 3]) << "the shared edge, seen from the other side";
      }
    }
  }
  // Version 4 on keeps the order and reads its value list.
  mesh.triangles[0].hasTrackValue = true;
  // Triangle 0 gets a value as well, so the marked triangles are now 0, 3 and 7. Finding 2.0 still
  // at index 7 shows that nothing was moved to the front.
  mesh.triangles[0].trackValue = 1.5f;
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, mesh, 4));
  EXPECT_EQ(map.GetTrackValueCount(), 8);
  EXPECT_EQ(map.GetTrackValue(0), 1.5f);
  EXPECT_EQ(map.GetTrackValue(7), 2.0f);
}

TEST_F(AdjMapTest, MaterialsResolveAgainstTheCatalogue) {
  // Two cells in a row give four triangles: 0 and 1 use material 1, 2 and 3 use material 2. That
  // is why triangle 2 below is the one that shows the LAVA fallback. The last argument is the
  // border material.
  trackmake::AdjMesh mesh = GridMesh(2, 1, 1.0f, Flat, [](int x, int) { return x == 0 ? 1 : 2; }, 3);
  mesh.materials[2].physicsName = "LAVA";  // unknown to the catalogue: its first material
  mesh.names.push_back("tarmac");          // matched without regard to case
  mesh.names.push_back("NOTHING");         // no record: the first record
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, mesh));
  EXPECT_EQ(map.GetNameCount(), 6);
  char name[64];
  ASSERT_TRUE(map.GetName(4, name, sizeof name));
  EXPECT_STREQ(name, "tarmac");
  ASSERT_TRUE(map.GetName(-1, name, sizeof name));
  EXPECT_STREQ(name, "BORDER");
  EXPECT_FALSE(map.GetName(6, name, sizeof name));
  EXPECT_EQ(map.GetTriangleMaterial(0), terraintest::CatalogueMaterial("TARMAC"));
  EXPECT_EQ(map.GetTriangleMaterial(2), terraintest::CatalogueMaterial("DIRT")) << "LAVA falls back";
  EXPECT_EQ(map.GetEntryMaterial(4), terraintest::CatalogueMaterial("TARMAC"));
  EXPECT_EQ(map.GetEntryMaterial(5), terraintest::CatalogueMaterial("DIRT"));
  EXPECT_EQ(map.GetEntryMaterial(99), map.GetEntryMaterial(0)) << "beyond the list: entry 0";
  EXPECT_EQ(map.GetBorderMaterial(0), terraintest::CatalogueMaterial("GRASS")) << "border material 3";
}

// Each damaged image fails, and the map that read its header is left empty.
TEST_F(AdjMapTest, DamagedFilesFailAndLeaveNoHalfReadMesh) {
  const trackmake::AdjMesh good = GridMesh(2, 2, 1.0f, Flat);
  const std::vector<uint8_t> image = trackmake::WriteAdj(good, 5);
  // Counts back from the end of the image: four material records of 128 bytes, then a 31-byte name
  // block. The block is a 2-byte name count, five 2-byte offsets (four names and the end) and 19
  // characters without terminators. A change to the names that GridMesh writes moves this position
  // and must be followed here.
  const size_t nameBlockAt = image.size() - 4 * 128 - (2 + 2 * 5 + 4 + 6 + 4 + 5);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  // Comes to 128: header, box, vertex count and the nine vertices of a 2 x 2 grid. Within a
  // triangle the links start at + 0, the packed word is at + 28 and the vertex indices start at +
  // 32. The packed word holds three 2-bit neighbour edge numbers and, from bit 6, the material
  // record.
  const size_t firstTriangle = 28 + 24 + 4 + 9 * 8;
  // Several cases sit just past the last valid value, so they catch a check that is off by one:
  // link 8 with eight triangles, vertex 9 with nine vertices, record 4 with four records, edge
  // number 3 where 0 to 2 exist.
  const Case cases[] = {
      {"version 0", [](std::vector<uint8_t>& b) { b[8] = 0; }},
      {"version 6", [](std::vector<uint8_t>& b) { b[8] = 6; }},
      {"no triangles", [&](std::vector<uint8_t>& b) { put32(b, 16, 0); }},
      {"more triangles than the file holds", [&](std::vector<uint8_t>& b) { put32(b, 16, 0x100000u - 1); }},
      {"a huge vertex count", [&](std::vector<uint8_t>& b) { put32(b, 52, 0x0FFFFFFFu); }},
      {"a negative material count", [&](std::vector<uint8_t>& b) { put32(b, 24, 0xFFFFFFFFu); }},
      {"a neighbour beyond the triangles", [&](std::vector<uint8_t>& b) { put32(b, firstTriangle, 8); }},
      {"a border beyond 255", [&](std::vector<uint8_t>& b) { put32(b, firstTriangle + 4, 0xFFF00u + 0x100u); }},
      {"a vertex beyond the vertices", [&](std::vector<uint8_t>& b) { put32(b, firstTriangle + 32, 9); }},
      {"a material record beyond the materials", [&](std::vector<uint8_t>& b) { put32(b, firstTriangle + 28, 4u << 6); }},
      {"a neighbour's edge number 3", [&](std::vector<uint8_t>& b) { b[firstTriangle + 28] |= 0x03; }},
      {"a name block too small for its count", [&](std::vector<uint8_t>& b) { b[nameBlockAt] = 40; }},
      {"offsets out of order", [&](std::vector<uint8_t>& b) { b[nameBlockAt + 4] = 30; }},
      {"an offset outside the block", [&](std::vector<uint8_t>& b) { b[nameBlockAt + 10] = 200; }},
      {"truncated in the materials", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"truncated in the triangles", [&](std::vector<uint8_t>& b) { b.resize(firstTriangle + 50); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = image;
    c.damage(bytes);
    CZL_AdjMap map;
    // The map first holds a good mesh. Starting from an empty one, the zero counts below would
    // prove nothing about the failed load clearing it.
    ASSERT_TRUE(LoadMesh(map, good));
    EXPECT_EQ(map.LoadFromBuffer(bytes.data(), bytes.size(), false), -1) << c.what;
    EXPECT_EQ(map.GetTriangleCount(), 0) << c.what;
    EXPECT_EQ(map.GetVertexCount(), 0) << c.what;
    EXPECT_EQ(map.GetMaterialRecordCount(), 0) << c.what;
    // A follower made from the emptied map must still be usable: it reports no terrain and refuses
    // to move.
    std::unique_ptr<CollisionLib::TerrainFollower> follower(map.CreateFollower());
    EXPECT_FALSE(follower->IsOnTerrain()) << c.what;
    EXPECT_FALSE(follower->MoveTo({0.5f, 0.0f, 0.5f})) << c.what;
  }
  // A wrong magic leaves the map as it was.
  std::vector<uint8_t> bytes = image;
  bytes[0] = 'X';
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, good));
  EXPECT_EQ(map.LoadFromBuffer(bytes.data(), bytes.size(), false), -1);
  EXPECT_EQ(map.GetTriangleCount(), 8);
}

// Adds the folder fixture to the catalogue handling, for tests that load by path. The catalogue is
// set up last and destroyed first, the reverse order of the base fixture.
class AdjMapFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    terraintest::ResetCatalogue();
  }
  void TearDown() override {
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    XmlFolderTest::TearDown();
  }
};

TEST_F(AdjMapFileTest, ReloadReadsTheGeometryAndKeepsTheMaterials) {
  trackmake::AdjMesh mesh = GridMesh(1, 1, 1.0f, Flat, [](int, int) { return 1; });
  ASSERT_TRUE(trackmake::SaveFile("Tracks/T.adj", trackmake::WriteAdj(mesh, 5)));
  CZL_AdjMap map;
  EXPECT_EQ(map.Load("Tracks\\T.adj"), 0);
  EXPECT_EQ(map.GetTriangle(0).HeightAt(0.5f, 0.5f), 0.0f);
  // The pointer itself is kept, because Reload must leave the material records where they are.
  // Code that holds such a pointer across a reload depends on this.
  const CollisionLib::TerrainMaterial* before = map.GetMaterialRecord(1);

  trackmake::AdjMesh raised = GridMesh(1, 1, 1.0f, [](float, float) { return 3.0f; }, [](int, int) { return 1; });
  // The file now names another material, so the TARMAC found after Reload can come only from the
  // first load.
  raised.materials[1].physicsName = "SAND";
  ASSERT_TRUE(trackmake::SaveFile("Tracks/T.adj", trackmake::WriteAdj(raised, 5)));
  EXPECT_TRUE(map.Reload());
  EXPECT_FLOAT_EQ(map.GetTriangle(0).HeightAt(0.5f, 0.5f), 3.0f) << "the new geometry";
  EXPECT_EQ(map.GetMaterialRecord(1), before);
  EXPECT_STREQ(map.GetMaterialRecord(1)->physicsName, "TARMAC") << "the first load's materials";
  EXPECT_EQ(map.GetTriangleMaterial(0), terraintest::CatalogueMaterial("TARMAC"));

  EXPECT_EQ(map.Load("Tracks/Missing.adj"), -1);
  EXPECT_EQ(map.GetTriangleCount(), 2) << "a file that does not open leaves the map";
}

// A road strip 8 m wide along x: tarmac in the middle 4 m, grass beside, borders outside.
trackmake::AdjMesh RoadStrip() {
  // Cells of 2 m make rows 1 and 2 cover z from 2 to 6, with grass from 0 to 2 and from 6 to 8. A
  // line from z = 4 thus meets the grass after 2 m and the border after 4 m, both ways.
  trackmake::AdjMesh mesh = GridMesh(4, 4, 2.0f, Flat, [](int, int z) { return z == 1 || z == 2 ? 1 : 3; }, 2);
  return mesh;
}

TEST_F(AdjMapTest, TraceSegmentFindsWhereTheTerrainStopsALine) {
  CZL_AdjMap map;
  ASSERT_TRUE(LoadMesh(map, RoadStrip()));
  float forward = 0.0f, backward = 0.0f;
  KIV::GVector3 front, back;
  // A hint of -1 names no starting triangle; the trace finds one and writes it back.
  int hint = -1;
  // Without a pass callback only the road is entered: the grass stops the line 2 m each way.
  ASSERT_TRUE(map.TraceSegment({3.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 1.0f}, forward, backward, hint, nullptr, &front, &back));
  EXPECT_NE(hint, -1);
  EXPECT_NEAR(forward, 2.0f, 0.01f);
  EXPECT_NEAR(backward, 2.0f, 0.01f);
  EXPECT_NEAR(front.z, 6.0f, 0.01f);
  EXPECT_NEAR(back.z, 2.0f, 0.01f);
  // Passing everywhere, the borders stop it; the hint starts the next trace.
  const int started = hint;
  auto everywhere = [](int, const CZL_AdjMap*) { return 1; };
  ASSERT_TRUE(map.TraceSegment({3.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 1.0f}, forward, backward, hint, everywhere, &front, &back));
  EXPECT_EQ(hint, started);
  EXPECT_NEAR(forward, 4.0f, 0.01f);
  EXPECT_NEAR(backward, 4.0f, 0.01f);
  // Along the strip nothing stops it within the map's 8 m... but the ends are borders too.
  ASSERT_TRUE(map.TraceSegment({3.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f}, forward, backward, hint, everywhere, nullptr, nullptr));
  EXPECT_NEAR(forward, 5.0f, 0.01f);
  EXPECT_NEAR(backward, 3.0f, 0.01f);

  // The start point lies outside the 8 m map. The hint and both distances get values that differ
  // from the expected results, so the checks prove that a failed trace writes them: hint -1,
  // distances 1.
  hint = 3;
  forward = backward = 0.0f;
  EXPECT_FALSE(map.TraceSegment({30.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 1.0f}, forward, backward, hint, nullptr, &front, &back));
  EXPECT_EQ(hint, -1);
  EXPECT_EQ(forward, 1.0f);
  EXPECT_EQ(backward, 1.0f);
}

// With a shared buffer installed the map's arrays come from it, and the map's end hands it all back.
TEST_F(AdjMapTest, TheSharedBufferHoldsTheArraysWhenThereIsOne) {
  KIV::CSharedBufferMemoryAllocator* shared = KIV::CSharedBufferMemoryAllocator::GetInstance();
  ASSERT_NE(shared, nullptr);
  ASSERT_FALSE(shared->HasBuffer()) << "nothing gives it a buffer in the game yet";
  {
    CZL_AdjMap map;
    ASSERT_TRUE(LoadMesh(map, GridMesh(2, 2, 1.0f, Flat)));
    EXPECT_FALSE(shared->Contains(map.GetTriangles()));
  }
  std::vector<unsigned char> buffer(1 << 16);
  // The allocator is a singleton and outlives this test, while the buffer is a local vector. It
  // has to be taken out again before the vector goes.
  shared->InstallBuffer(buffer.data(), buffer.size());
  {
    CZL_AdjMap map;
    ASSERT_TRUE(LoadMesh(map, GridMesh(2, 2, 1.0f, Flat)));
    EXPECT_TRUE(shared->Contains(map.GetTriangles()));
    EXPECT_TRUE(shared->Contains(map.GetVertices()));
    EXPECT_GT(shared->GetUsed(), 0u);
  }
  // Checked after the inner scope has closed, since the map's destructor is what gives the memory
  // back.
  EXPECT_EQ(shared->GetUsed(), 0u);
  shared->InstallBuffer(nullptr, 0);
}

}  // namespace adjmap_tests
