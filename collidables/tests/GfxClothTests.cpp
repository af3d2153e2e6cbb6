// The cloth graphics groups: their mesh sizes, the source points of whole and torn cloths, the two
// rows of the ribbon shapes, the tiles, the parked empty places and the half floats of the vertices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "collidables/ClothManager.h"
#include "collidables/GfxClothGroup.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/OverlayObj.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"

namespace {

using PhysicsAnimators::ClothManager;
using Cloth = ClothManager::ClothInstance;
using V3 = KIV::GVector3;

class StandingPole : public Physics::Object {
 public:
  explicit StandingPole(float x) {
    m_matrix = KIV::GMatrix::IDENTITY;
    m_matrix.m[3][0] = x;
  }
  void GetMatrix(KIV::GMatrix& out) const override { out = m_matrix; }

 private:
  KIV::GMatrix m_matrix;
};

TEST(ClothHalf, RoundsToNearestEvenAndSaturates) {
  const struct {
    float value;
    KIV::uint16 half;
  } cases[] = {{0.0f, 0x0000},     {1.0f, 0x3C00},        {-2.0f, 0xC000},       {1.00048828125f, 0x3C00},
               {1.00146484375f, 0x3C02}, {65504.0f, 0x7BFF}, {131040.0f, 0x7FFF}, {-200000.0f, 0xFFFF},
               {5.9604644775390625e-08f, 0x0001}, {0.5f, 0x3800}};
  for (const auto& c : cases) EXPECT_EQ(ClothHalf(c.value), c.half) << c.value;
}

class GfxClothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Physics::CollisionCategory* pole = Physics::CollisionCategoryTable::FindOrAdd(CObjectId("GfxClothTestPole"));
    ASSERT_NE(pole, nullptr);
    auto* dictionary = static_cast<ClothManager::ClothDictionary*>(
        ClothManager::ClothDictionary::GetMetadata()->GetInstancer()->Create());
    ClothManager::ClothProperties type;
    type.Flag = "Banner";
    type.ObjectCollisionBehaviourTypeId = CObjectId("GfxClothTestPole");
    type.HorizontalSteps = 4;
    type.VerticalSteps = 2;
    dictionary->Cloth.PushBack(type);
    PhysicsAnimators::InstallClothDictionary(dictionary, "test");
    m_cloths.Resize(3);
    for (int i = 0; i < 4; ++i) {
      m_poles[i].body = MemNew<StandingPole>(4.0f * static_cast<float>(i));
      m_poles[i].userValue = static_cast<KIV::uint32>(10 + i);
    }
    m_reference = KIV::NewObject<KIV::CObject3d>("BannerRef");
    const float lo[3] = {-2.0f, 0.0f, -0.01f}, hi[3] = {2.0f, 1.0f, 0.01f};
    objtest::Ref<KIV::CMesh> mesh(objtest::MakeMesh("BannerRef", lo, hi));
    m_reference->SetMesh(mesh);
    m_reference->SetLocalBoundingBox(lo, hi);
    m_world.GetObjects().Add(m_reference);
  }
  void TearDown() override {
    m_cloths.Free();
    KIV::SafeRelease(m_reference);
    PhysicsAnimators::InstallClothDictionary(nullptr, nullptr);
  }
  void Hang(int index, int poleA, int poleB) {
    m_cloths[index].Init(0, &m_poles[poleA], &m_poles[poleB], 0, &m_pair, true);
  }
  GfxClothGroup::Params MakeParams(int appearance = 0) const {
    GfxClothGroup::Params p;
    p.name = "Banner";
    p.ReferenceObject = CObjectId("BannerRef");
    p.appearance = appearance;
    p.GfxSize = {1.0f, 1.0f};
    p.UVTileColoumRow = {1.0f, 1.0f};
    return p;
  }
  // The bytes of vertex i of the current mesh.
  static const KIV::uint8* MeshVertex(const GfxClothGroup& group, int i) {
    return group.GetObject()->GetFirstMesh(group.GetObject()->GetCurrentList())->GetVertexBufferAt(0)->GetData() + 32 * i;
  }
  // The position of mesh vertex i of the current mesh.
  static V3 MeshPoint(const GfxClothGroup& group, int i) {
    float p[3];
    std::memcpy(p, MeshVertex(group, i), 12);
    return {p[0], p[1], p[2]};
  }
  // A frame: the logic side's update, then the synchronisation point, after which the engine swaps the
  // game-side and render-side indices. Gives the slot that the update filled, and whether it filled it.
  static int Frame(GfxClothGroup& group, bool* dirty = nullptr) {
    GfxClothGroup::Syncronizer* sync = group.GetSyncronizer();
    group.Update();
    const int filled = sync->GetSlot();
    if (dirty != nullptr) *dirty = group.GetSourceSlot(filled).dirty;
    sync->Run();
    sync->SetBufferIndices(sync->GetBufferIndex(1), sync->GetBufferIndex(0));
    return filled;
  }

  CGameWorld m_world;
  KIV::CObject3d* m_reference = nullptr;
  KIV::CGrowableArray<Cloth> m_cloths;
  CollidablePoolSlot m_poles[4];
  ClothManager::ResolvedAttachPair m_pair{{0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
};

TEST_F(GfxClothTest, WithoutItsReferenceObjectAGroupHasNothingToDraw) {
  GfxClothGroup group;
  GfxClothGroup::Params params = MakeParams();
  params.ReferenceObject = CObjectId("Nowhere");
  EXPECT_FALSE(group.Init(&m_world, 5, 3, 4, &m_cloths, params));
  EXPECT_EQ(group.GetObject(), nullptr);
  group.Start();
  group.Update();
  EXPECT_EQ(m_world.GetObjects().GetSize(), 1);
}

TEST_F(GfxClothTest, EachAppearanceSizesItsMeshForTheGroupsCloths) {
  const struct {
    int appearance;
    int vertices, triangles;
  } cases[] = {{ClothManager::Normal, 65, 96}, {ClothManager::Star, 130, 192}, {ClothManager::VPrism, 78, 120}};
  for (const auto& c : cases) {
    GfxClothGroup group;
    ASSERT_TRUE(group.Init(&m_world, 11, 5, 3, &m_cloths, MakeParams(c.appearance)));
    EXPECT_EQ(group.GetPointsPerMeshRow(), 13) << "two more than the cloth's points";
    EXPECT_EQ(group.GetMeshVerticesPerCloth(), c.vertices);
    EXPECT_EQ(group.GetTrianglesPerCloth(), c.triangles);
    for (int list = 0; list < 2; ++list) {
      KIV::CMesh* mesh = group.GetObject()->GetFirstMesh(list);
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(mesh->GetVertexBufferAt(0)->GetStride(), 32u);
      EXPECT_EQ(mesh->GetVertexBufferAt(0)->GetNumElements(), 3u * c.vertices);
      EXPECT_EQ(mesh->GetIndexBuffer()->GetIndexCount(), 3u * 3u * c.triangles);
      // Every index names a vertex of the mesh.
      for (KIV::uint32 i = 0; i < mesh->GetIndexBuffer()->GetIndexCount(); ++i) {
        ASSERT_LT(mesh->GetIndexBuffer()->GetIndex(i), 3u * c.vertices);
      }
    }
    EXPECT_STREQ(group.GetObject()->GetProperty("KIV_Category"), "GfxCloth");
    EXPECT_STREQ(group.GetObject()->GetProperty("DoNotCastDynamicShadow"), "true");
  }
}

TEST_F(GfxClothTest, ShownClothsAreCopiedWithTheirExtraVerticesAndTheRestIsParked) {
  GfxClothGroup group;
  ASSERT_TRUE(group.Init(&m_world, 5, 3, 3, &m_cloths, MakeParams()));
  group.Start();
  EXPECT_EQ(m_world.GetObjects().GetSize(), 2) << "the group's object joined the world";
  Hang(0, 0, 1);
  Hang(1, 1, 2);
  ASSERT_TRUE(m_cloths[1].Tear(1));
  group.Update();
  ASSERT_EQ(group.GetDrawList().Count(), 2);
  ASSERT_NE(group.GetSyncronizer(), nullptr) << "without an engine the world keeps the synchroniser";
  const GfxClothGroup::SourceSlot& slot = group.GetSourceSlot(group.GetSyncronizer()->GetSlot());
  EXPECT_TRUE(slot.dirty);
  const int a = 7, perCloth = 7 * 3;
  auto at = [&](int cloth, int row, int column) {
    const GfxClothGroup::SourceVertex& v = slot.vertices[cloth * perCloth + row * a + column];
    return V3{v.x, v.y, v.z};
  };
  auto same = [](const V3& p, const V3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
  for (int row = 0; row < 3; ++row) {
    // Whole: its five points, then the last twice more.
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(same(at(0, row, j), m_cloths[0].GetPoint(row, j)));
    EXPECT_TRUE(same(at(0, row, 5), m_cloths[0].GetPoint(row, 4)));
    EXPECT_TRUE(same(at(0, row, 6), m_cloths[0].GetPoint(row, 4)));
    // Torn at column 1: points 0, 1, then 1 and 2 again at the tear, then 2 to 4.
    const int order[7] = {0, 1, 1, 2, 2, 3, 4};
    for (int j = 0; j < 7; ++j) EXPECT_TRUE(same(at(1, row, j), m_cloths[1].GetPoint(row, order[j]))) << row << " " << j;
  }
  for (int i = 2 * perCloth; i < slot.vertices.Count(); ++i) {
    EXPECT_EQ(slot.vertices[i].x, GfxClothGroup::kParked);
    EXPECT_EQ(slot.vertices[i].y, GfxClothGroup::kParked);
  }

  // The synchronisation point writes the other mesh from the slot.
  const int before = group.GetObject()->GetCurrentList();
  group.GetSyncronizer()->Run();
  EXPECT_NE(group.GetObject()->GetCurrentList(), before);
  EXPECT_TRUE(same(MeshPoint(group, perCloth + 3), m_cloths[1].GetPoint(0, 2)));
  EXPECT_EQ(MeshPoint(group, 2 * perCloth).x, GfxClothGroup::kParked);
  group.Stop();
  EXPECT_EQ(m_world.GetObjects().GetSize(), 1);
}

// Each filling of a slot is written to a mesh once: when the cloths come to rest, the drawn mesh
// keeps the last pose instead of going back to the older pose of the slot not refilled.
TEST_F(GfxClothTest, ClothsAtRestKeepTheirLastDrawnPose) {
  GfxClothGroup group;
  ASSERT_TRUE(group.Init(&m_world, 5, 3, 1, &m_cloths, MakeParams()));
  group.Start();
  ASSERT_NE(group.GetSyncronizer(), nullptr);
  auto frame = [&] { Frame(group); };
  Hang(0, 0, 1);
  frame();
  m_cloths[0].GetPoint(0, 2).y += 1.0f;
  m_cloths[0].SetActivated(true);
  frame();
  const int list = group.GetObject()->GetCurrentList();
  const float moved = m_cloths[0].GetPoint(0, 2).y;
  ASSERT_EQ(MeshPoint(group, 2).y, moved);
  m_cloths[0].SetActivated(false);
  for (const char* when : {"first frame at rest", "second frame at rest"}) {
    frame();
    EXPECT_EQ(group.GetObject()->GetCurrentList(), list) << when;
    EXPECT_EQ(MeshPoint(group, 2).y, moved) << when;
  }
}

// A mesh is written only where it differs from its slot: attributes while neither the slot nor its
// texture coordinates changed since the mesh was written from it, places parked in both. Whatever
// the cloths do, after each synchronisation the mesh holds what a whole write from its slot gives:
// the plain sheet its slot's positions and attributes; a ribbon the attributes of the source point
// each of its rows follows, rows whose offsets cancel about those points, and its parked places parked.
TEST_F(GfxClothTest, EveryWrittenMeshHoldsItsSlotAsAWholeWriteWouldGiveIt) {
  KIV::uint8 directions[16];
  for (int k = 0; k < 8; ++k) {
    const KIV::uint16 half = ClothHalf(k == 0 || k == 5 || k == 7 ? 1.0f : 0.0f);
    std::memcpy(directions + 2 * k, &half, 2);
  }
  const int a = 7, capacity = 3;
  const struct {
    int appearance;
    std::vector<bool> fromSecondRow;  // per ribbon row; empty: the plain sheet, vertex for vertex
  } cases[] = {{ClothManager::Normal, {}},
               {ClothManager::Star, {false, true, false, true}},
               {ClothManager::VPrism, {false, true, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appearance);
    for (Cloth& cloth : m_cloths) cloth.Deactivate();
    GfxClothGroup group;
    ASSERT_TRUE(group.Init(&m_world, 5, 3, capacity, &m_cloths, MakeParams(c.appearance)));
    group.Start();
    ASSERT_NE(group.GetSyncronizer(), nullptr);
    auto attributesFrom = [&](int i, const GfxClothGroup::SourceVertex& v, const char* when) {
      const KIV::uint8* vertex = MeshVertex(group, i);
      KIV::uint16 halves[2];
      std::memcpy(halves, vertex + 28, sizeof halves);
      ASSERT_EQ(std::memcmp(vertex + 12, directions, sizeof directions), 0) << when << ": vertex " << i;
      ASSERT_EQ(halves[0], ClothHalf(v.u)) << when << ": vertex " << i;
      ASSERT_EQ(halves[1], ClothHalf(v.v)) << when << ": vertex " << i;
    };
    auto frame = [&](const char* when) {
      bool dirty = false;
      const int written = Frame(group, &dirty);
      if (!dirty) return;
      const GfxClothGroup::SourceSlot& slot = group.GetSourceSlot(written);
      if (c.fromSecondRow.empty()) {
        for (int i = 0; i < slot.vertices.Count(); ++i) {
          const GfxClothGroup::SourceVertex& v = slot.vertices[i];
          const V3 p = MeshPoint(group, i);
          ASSERT_TRUE(p.x == v.x && p.y == v.y && p.z == v.z) << when << ": vertex " << i;
          attributesFrom(i, v, when);
        }
        return;
      }
      const int perSource = slot.vertices.Count() / capacity;
      for (int place = 0; place < capacity; ++place) {
        const bool parked = place >= group.GetDrawList().Count();
        for (int j = 0; j < a; ++j) {
          V3 drawn{0, 0, 0}, followed{0, 0, 0};
          for (int row = 0; row < static_cast<int>(c.fromSecondRow.size()); ++row) {
            const int i = place * group.GetMeshVerticesPerCloth() + row * a + j;
            const GfxClothGroup::SourceVertex& v = slot.vertices[place * perSource + (c.fromSecondRow[row] ? a : 0) + j];
            attributesFrom(i, v, when);
            const V3 p = MeshPoint(group, i);
            if (parked) {
              ASSERT_EQ(p.x, GfxClothGroup::kParked) << when << ": vertex " << i;
              ASSERT_EQ(p.y, GfxClothGroup::kParked) << when << ": vertex " << i;
            }
            drawn = {drawn.x + p.x, drawn.y + p.y, drawn.z + p.z};
            followed = {followed.x + v.x, followed.y + v.y, followed.z + v.z};
          }
          if (parked) continue;
          ASSERT_NEAR(drawn.x, followed.x, 1e-4f) << when << ": place " << place << " column " << j;
          ASSERT_NEAR(drawn.y, followed.y, 1e-4f) << when << ": place " << place << " column " << j;
          ASSERT_NEAR(drawn.z, followed.z, 1e-4f) << when << ": place " << place << " column " << j;
        }
      }
    };
    auto move = [&](int cloth) {
      m_cloths[cloth].GetPoint(0, 2).y += 0.5f;
      m_cloths[cloth].SetActivated(true);
    };
    Hang(0, 0, 1);
    frame("first shown");
    for (const char* when : {"moving", "moving on", "still moving"}) {
      move(0);
      frame(when);
    }
    Hang(1, 2, 3);
    frame("a second cloth shown");
    move(1);
    frame("both moving");
    m_cloths[0].Deactivate();
    frame("the first gone: the second takes its place");
    move(1);
    frame("one place parked again");
    move(1);
    frame("one place parked for a second frame");
    m_cloths[1].Deactivate();
    frame("all parked");
    frame("nothing to draw");
    Hang(0, 0, 3);
    frame("shown again between farther poles");
    move(0);
    frame("moving again");
    move(0);
    frame("moving again on");
  }
}

// Texture coordinates belong to the cloth a place holds: both slots give a cloth its own, the one
// filled in the frame it was shown and the other, and a cloth moved up a place by one gone takes its
// own along.
TEST_F(GfxClothTest, EachSlotGivesEveryPlaceTheTextureCoordinatesOfItsCloth) {
  GfxClothGroup group;
  ASSERT_TRUE(group.Init(&m_world, 5, 3, 2, &m_cloths, MakeParams()));
  group.Start();
  ASSERT_NE(group.GetSyncronizer(), nullptr);
  const int perCloth = 7 * 3;
  auto frame = [&] { return Frame(group); };
  auto u = [&](int slot, int place) { return group.GetSourceSlot(slot).vertices[place * perCloth + 1].u; };
  Hang(0, 0, 1);
  Hang(1, 0, 3);  // twice as far apart: other coordinates
  const int first = frame();
  const float near = u(first, 0), far = u(first, 1);
  ASSERT_NE(near, far);
  for (int k = 0; k < 2; ++k) m_cloths[k].SetActivated(true);
  const int second = frame();
  ASSERT_NE(second, first);
  EXPECT_EQ(u(second, 0), near) << "the slot filled after the cloths were shown";
  EXPECT_EQ(u(second, 1), far) << "the slot filled after the cloths were shown";
  m_cloths[0].Deactivate();
  for (const char* when : {"the far cloth moved up a place", "and in the other slot"}) {
    m_cloths[1].SetActivated(true);
    EXPECT_EQ(u(frame(), 0), far) << when;
  }
}

// A cloth hung again in the same place between frames, without a frame seeing it gone, is another
// cloth: both slots compute its coordinates again.
TEST_F(GfxClothTest, AClothHungAgainInItsPlaceGetsItsNewCoordinatesInBothSlots) {
  GfxClothGroup group;
  ASSERT_TRUE(group.Init(&m_world, 5, 3, 2, &m_cloths, MakeParams()));
  group.Start();
  ASSERT_NE(group.GetSyncronizer(), nullptr);
  auto u = [&](int slot) { return group.GetSourceSlot(slot).vertices[1].u; };
  Hang(0, 0, 1);
  const int first = Frame(group);
  m_cloths[0].SetActivated(true);
  const int second = Frame(group);
  ASSERT_NE(first, second);
  const float near = u(first);
  ASSERT_EQ(u(second), near);
  m_cloths[0].Deactivate();
  Hang(0, 0, 3);
  const int hung = Frame(group);
  EXPECT_NE(u(hung), near) << "the frame it was hung in";
  const float far = u(hung);
  m_cloths[0].SetActivated(true);
  const int next = Frame(group);
  ASSERT_NE(next, hung);
  EXPECT_EQ(u(next), far) << "the other slot";
}

// The halves of u, v are kept beside each source vertex between writes: a cloth shown again with
// other texture coordinates must still get its new ones converted.
TEST_F(GfxClothTest, TheMeshCarriesTheHalvesOfTheTextureCoordinatesAsTheyNowAre) {
  GfxClothGroup group;
  ASSERT_TRUE(group.Init(&m_world, 5, 3, 1, &m_cloths, MakeParams()));
  const int perCloth = 7 * 3;
  auto written = [&](const char* when) {
    group.UpdateMesh(0);
    const KIV::uint8* data = group.GetObject()->GetFirstMesh(group.GetObject()->GetCurrentList())->GetVertexBufferAt(0)->GetData();
    const GfxClothGroup::SourceSlot& slot = group.GetSourceSlot(0);
    for (int i = 0; i < perCloth; ++i) {
      KIV::uint16 halves[2];
      std::memcpy(halves, data + 32 * i + 28, sizeof halves);
      EXPECT_EQ(halves[0], ClothHalf(slot.vertices[i].u)) << when << " " << i;
      EXPECT_EQ(halves[1], ClothHalf(slot.vertices[i].v)) << when << " " << i;
    }
    return slot.vertices[1].u;
  };
  Hang(0, 0, 1);
  group.Update();
  const float near = written("first shown");
  m_cloths[0].Deactivate();
  group.Update();
  Hang(0, 0, 3);
  group.Update();
  const float far = written("shown again between farther poles");
  EXPECT_NE(near, far) << "the coordinates changed";
  EXPECT_EQ(written("written again unchanged"), far);
}

TEST_F(GfxClothTest, WithoutExtraColumnsATornClothIsDrawnWhole) {
  GfxClothGroup group;
  GfxClothGroup::Params params = MakeParams();
  params.extraColumns = false;
  ASSERT_TRUE(group.Init(&m_world, 5, 3, 2, &m_cloths, params));
  Hang(0, 0, 1);
  ASSERT_TRUE(m_cloths[0].Tear(1));
  group.Update();
  const GfxClothGroup::SourceSlot& slot = group.GetSourceSlot(0);
  for (int row = 0; row < 3; ++row) {
    for (int j = 0; j < 5; ++j) EXPECT_EQ(slot.vertices[row * 5 + j].x, m_cloths[0].GetPoint(row, j).x);
  }
}

TEST_F(GfxClothTest, RibbonShapesUseOnlyTheFirstTwoRows) {
  for (int appearance : {static_cast<int>(ClothManager::Star), static_cast<int>(ClothManager::VPrism)}) {
    GfxClothGroup group;
    ASSERT_TRUE(group.Init(&m_world, 5, 3, 1, &m_cloths, MakeParams(appearance)));
    Hang(0, 0, 1);
    group.Update();
    group.UpdateMesh(0);
    std::vector<V3> first;
    for (int i = 0; i < group.GetMeshVerticesPerCloth(); ++i) first.push_back(MeshPoint(group, i));
    m_cloths[0].GetPoint(2, 2).y += 5.0f;  // the third row only
    group.FillSource(false, 0);
    group.UpdateMesh(0);
    for (int i = 0; i < group.GetMeshVerticesPerCloth(); ++i) {
      const V3 p = MeshPoint(group, i);
      EXPECT_EQ(p.y, first[i].y) << appearance << " " << i;
    }
    // The ribbon's rows lie round the cloth's first two rows.
    EXPECT_NE(MeshPoint(group, 0).y, 1e11f);
  }
}

TEST_F(GfxClothTest, TilesFollowThePoleAndOneByOneMeansNone) {
  GfxClothGroup::Params params = MakeParams();
  params.UVTileColoumRow = {4.0f, 2.0f};
  GfxClothGroup tiled;
  ASSERT_TRUE(tiled.Init(&m_world, 5, 3, 3, &m_cloths, params));
  Hang(0, 0, 1);
  tiled.Update();
  const float u = tiled.GetSourceSlot(0).vertices[0].u, v = tiled.GetSourceSlot(0).vertices[0].v;
  EXPECT_LT(u, 1.0f);
  EXPECT_LT(v, 1.0f);
  // Another cloth shown first, then the same pole's cloth again: the same tile.
  m_cloths[0].Deactivate();
  tiled.Update();
  Hang(1, 2, 3);
  Hang(0, 0, 1);
  tiled.Update();
  const GfxClothGroup::SourceSlot& slot = tiled.GetSourceSlot(0);
  bool found = false;
  for (int c = 0; c < 2; ++c) {
    if (tiled.GetDrawList()[c] == &m_cloths[0]) {
      found = true;
      EXPECT_FLOAT_EQ(slot.vertices[c * 21].u, u);
      EXPECT_FLOAT_EQ(slot.vertices[c * 21].v, v);
    }
  }
  EXPECT_TRUE(found);

  GfxClothGroup plain;
  ASSERT_TRUE(plain.Init(&m_world, 5, 3, 3, &m_cloths, MakeParams()));
  plain.Update();
  // Untiled: u runs from the offset with the cloth's row length over the reference size.
  EXPECT_FLOAT_EQ(plain.GetSourceSlot(0).vertices[0].u, 0.0f);
}

}  // namespace
