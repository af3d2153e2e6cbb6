// Skid trails: the vertex ring of 2 M + 4, the staging ring of 24, retraction against staged and
// written points, the swap of mesh lists, the world's skid materials and the overlay object.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamelib/world/BoundedPointRing.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/OverlayObj.h"
#include "gamelib/world/SkidTrail.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"

namespace skidtrail_tests {

class TestSource : public DeviceResourceSource {
 public:
  TestSource() : DeviceResourceSource(&device) {}
  KIV::ITexture* LoadTexture(const char* path, const char* group) override {
    lastGroup = group;
    ++textureLoads;
    return KIV::NewObject<KIV::ITexture2d>(path, 4, 4, 1, 0);
  }
  KIV::EffectWrapper* LoadEffect(const char*) override {
    KIV::EffectWrapper* effect = KIV::NewObject<KIV::EffectWrapper>();
    effect->Parse("technique TexturedVertexColor 1\n");
    return effect;
  }
  KIV::CRenderDevice device;
  const char* lastGroup = "";
  int textureLoads = 0;
};

KIV::IVertexBuffer* Buffer(SkidTrail& trail, int list) {
  return trail.GetOverlay()->GetFirstMesh(list)->GetVertexBufferAt(0);
}

void Position(KIV::IVertexBuffer* buffer, int index, float out[3]) {
  const VertexLayout layout(buffer);
  layout.GetPosition(buffer->GetData() + static_cast<size_t>(index) * layout.GetStride(), out);
}

void AddPair(SkidTrail& trail, float x) {
  const float p[2][3] = {{x, 0, 1}, {x, 0, -1}};
  const float uv[2][2] = {{0, 0}, {1, 0}};
  const float c[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  const float n[2][3] = {{0, 1, 0}, {0, 1, 0}};
  const float t[2][3] = {{1, 0, 0}, {1, 0, 0}};
  trail.AddPairPoints(p, uv, c, n, t);
}

class SkidTrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SkidTrail::Config config;
    config.segments = 10;
    config.texture = "Mud";
    ASSERT_TRUE(trail.Setup(&source, nullptr, config));
  }
  void Sync() {
    trail.Flush();
    trail.Commit();
  }
  TestSource source;
  SkidTrail trail;
};

TEST_F(SkidTrailTest, SetupMakesTwoListsOfTwoMPlusFourVerticesAndTheFurrowMaterial) {
  EXPECT_EQ(trail.GetVertexCount(), 24u);
  for (int list = 0; list < 2; ++list) EXPECT_EQ(Buffer(trail, list)->GetNumElements(), 24u);
  KIV::COverlayObj* overlay = trail.GetOverlay();
  EXPECT_STREQ(overlay->GetName(), "SkidOverlay");
  EXPECT_EQ(overlay->GetFlags() & 9u, 9u);
  EXPECT_EQ(overlay->GetDrawSetting(), 3u);
  KIV::Material* material = overlay->GetFirstMesh(0)->GetMaterialAt(0);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material, overlay->GetFirstMesh(1)->GetMaterialAt(0));
  EXPECT_STREQ(material->GetName(), "SkidFurrow");
  EXPECT_EQ(material->GetTechniqueName(), "TexturedVertexColor");
  ASSERT_NE(material->GetTexture(KIV::Hash32("DiffuseMap")), nullptr);
  EXPECT_STREQ(material->GetTexture(KIV::Hash32("DiffuseMap"))->GetName(), "Gfx\\Pictures\\Mud.dds");
  EXPECT_STREQ(material->GetTexture(KIV::Hash32("NormalMap"))->GetName(), "Gfx\\Pictures\\Mud_n.dds");
  EXPECT_EQ(trail.GetPointRing().GetCapacity(), 24u);
}

TEST_F(SkidTrailTest, FlushWritesStagedPointsIntoTheWrittenListAndCommitSwaps) {
  AddPair(trail, 5.0f);
  EXPECT_EQ(trail.GetStagedCount(0), 2u);
  Sync();
  float p[3];
  Position(Buffer(trail, 0), 0, p);
  EXPECT_FLOAT_EQ(p[0], 5.0f);
  EXPECT_FLOAT_EQ(p[2], 1.0f);
  Position(Buffer(trail, 0), 1, p);
  EXPECT_FLOAT_EQ(p[2], -1.0f);
  // Closing degenerate vertices repeat the last point.
  Position(Buffer(trail, 0), 2, p);
  EXPECT_FLOAT_EQ(p[2], -1.0f);
  EXPECT_EQ(trail.GetOverlay()->GetFlags() & 1u, 0u);
  EXPECT_EQ(trail.GetCurrentList(), 1);
  EXPECT_EQ(trail.GetOverlay()->GetCurrentList(), 0);
  // The list drawn during the first synchronisation catches up at the next one.
  Sync();
  Position(Buffer(trail, 1), 0, p);
  EXPECT_FLOAT_EQ(p[0], 5.0f);
  EXPECT_EQ(trail.GetStagedCount(0), 0u);
  EXPECT_EQ(trail.GetStagedCount(1), 0u);
}

TEST_F(SkidTrailTest, MoreThanTwentyFourStagedPointsOverwriteTheOldest) {
  for (int i = 0; i < 13; ++i) AddPair(trail, static_cast<float>(i));  // 26 points
  EXPECT_EQ(trail.GetStagedCount(0), 24u);
  const SkidTrail::StagedPoint& oldest = trail.GetStagedPoint(static_cast<int>(trail.GetReadPosition(0)));
  EXPECT_FLOAT_EQ(oldest.position[0], 1.0f);
  Sync();
  float p[3];
  Position(Buffer(trail, 0), 20, p);  // the eleventh pair written (the first one was lost)
  EXPECT_FLOAT_EQ(p[0], 11.0f);
}

TEST_F(SkidTrailTest, RetractionBelowTheStagedCountOnlyMovesTheWritePosition) {
  for (int i = 0; i < 3; ++i) AddPair(trail, static_cast<float>(i));
  trail.RequestRetraction(2);
  trail.Commit();
  // The lists swapped; each keeps its rewind count.
  EXPECT_EQ(trail.GetStagedCount(0), 4u);
  EXPECT_EQ(trail.GetWritePosition(), 4u);
  EXPECT_EQ(trail.GetRewindCount(0), 0u);
  EXPECT_EQ(trail.GetRewindCount(1), 0u);
}

TEST_F(SkidTrailTest, RetractionBeyondTheStagedCountRewindsWrittenVerticesByTheExcess) {
  for (int i = 0; i < 3; ++i) AddPair(trail, static_cast<float>(i + 1));
  Sync();  // list 0 holds six vertices, list 1 still has them staged
  AddPair(trail, 9.0f);
  trail.RequestRetraction(4);
  trail.Commit();
  EXPECT_EQ(trail.GetStagedCount(0), 0u);
  EXPECT_EQ(trail.GetRewindCount(0), 2u);
  EXPECT_EQ(trail.GetStagedCount(1), 4u);
  EXPECT_EQ(trail.GetRewindCount(1), 0u);
  // List 0 is written next: its head moves back by two and the retracted vertices collapse.
  Sync();
  EXPECT_EQ(trail.GetVertexHead(0), 4u);
  float a[3], b[3];
  Position(Buffer(trail, 0), 4, a);
  Position(Buffer(trail, 0), 5, b);
  EXPECT_FLOAT_EQ(a[0], b[0]);
  EXPECT_FLOAT_EQ(a[2], b[2]);
  Sync();  // list 1 writes its four staged points
  EXPECT_EQ(trail.GetVertexHead(1), 4u);
}

// A rewind longer than the strip's end: the retracted vertices collapse onto the new head's point,
// and the end, with nothing staged, joins the point before the head to the collapsed ones; every
// vertex of the list is as modelled, with the device's logs and without.
TEST(SkidTrail, ARewindOfSevenCollapsesOntoTheNewHeadAndTheEndJoinsThePointBeforeIt) {
  for (const bool logs : {true, false}) {
    SCOPED_TRACE(logs ? "logs kept" : "no logs");
    KIV::CRenderDevice::SetLogsKept(logs);
    TestSource source;
    SkidTrail trail;
    SkidTrail::Config config;
    config.segments = 10;
    ASSERT_TRUE(trail.Setup(&source, nullptr, config));
    for (int i = 0; i < 8; ++i) AddPair(trail, static_cast<float>(i + 1));
    trail.Flush();  // list 0: points 0 to 15, the end at 16 to 19
    trail.Commit();
    trail.RequestRetraction(7);
    trail.Commit();  // list 0 had nothing staged: it rewinds all seven
    ASSERT_EQ(trail.GetCurrentList(), 0);
    ASSERT_EQ(trail.GetRewindCount(0), 7u);
    trail.Flush();
    KIV::CRenderDevice::SetLogsKept(true);
    EXPECT_EQ(trail.GetVertexHead(0), 9u);
    const auto point = [](int i) { return std::vector<float>{static_cast<float>(i / 2 + 1), 0.0f, i % 2 == 0 ? 1.0f : -1.0f}; };
    const std::vector<float> zero = {0.0f, 0.0f, 0.0f};
    for (int v = 0; v < 24; ++v) {
      std::vector<float> expected = zero;
      if (v <= 8) expected = point(v);
      else if (v <= 10) expected = point(8);   // the end's newest: the point before the head
      else if (v <= 15) expected = point(9);   // collapsed onto the head's point
      else if (v <= 17) expected = point(15);  // the first flush's end
      float p[3];
      Position(Buffer(trail, 0), v, p);
      EXPECT_EQ(std::vector<float>(p, p + 3), expected) << "vertex " << v;
    }
  }
}

KIV::uint32 ColourAt(KIV::IVertexBuffer* buffer, int index) {
  const VertexLayout layout(buffer);
  EXPECT_TRUE(layout.HasColour());
  // PositionTexColour ends each vertex with its colour.
  KIV::uint32 argb = 0;
  std::memcpy(&argb, buffer->GetData() + static_cast<size_t>(index + 1) * layout.GetStride() - 4, 4);
  return argb;
}

TEST_F(SkidTrailTest, BothListsGetTheStagedColourPackedAsTheLayoutPacksFloats) {
  const float p[2][3] = {{1, 0, 1}, {1, 0, -1}};
  const float uv[2][2] = {{0, 0}, {1, 0}};
  const float c[2][4] = {{1.0f, 0.5f, 0.0f, 0.25f}, {-3.0f, 2.0f, 0.2f, 1.0f}};
  const float n[2][3] = {{0, 1, 0}, {0, 1, 0}};
  const float t[2][3] = {{1, 0, 0}, {1, 0, 0}};
  trail.AddPairPoints(p, uv, c, n, t);
  Sync();
  Sync();
  for (int list = 0; list < 2; ++list) {
    EXPECT_EQ(ColourAt(Buffer(trail, list), 0), 0x40FF8000u) << list;
    EXPECT_EQ(ColourAt(Buffer(trail, list), 1), 0xFF00FF33u) << list;
  }
  EXPECT_EQ(VertexLayout::PackColour(c[0]), 0x40FF8000u);
}

TEST_F(SkidTrailTest, AListGivenAnotherBufferIsWrittenWithThatBuffersLayout) {
  AddPair(trail, 1.0f);
  Sync();
  AddPair(trail, 1.5f);
  Sync();  // both lists have written into their first buffers, list 1 four points
  AddPair(trail, 2.0f);
  Sync();
  // List 1 takes a buffer whose vertices start with the colour: its positions lie 4 bytes further.
  static const KIV::VertexElement kSwapped[] = {{KIV::kVertexTypeColor, KIV::kVertexUsageColor, 0},
                                                {KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                                {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                                KIV::kVertexElementEnd};
  KIV::IVertexBuffer* swapped = source.CreateVertexBuffer(0, trail.GetVertexCount(), kSwapped);
  ASSERT_NE(swapped, nullptr);
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Swapped");
  mesh->AddVertexBuffer(swapped);
  swapped->Release();
  KIV::CMesh*& first = trail.GetOverlay()->GetMeshes(1)[0];
  first->Release();
  first = mesh;
  Sync();  // list 1 writes the points it missed
  float q[3];
  Position(Buffer(trail, 1), 4, q);
  EXPECT_FLOAT_EQ(q[0], 2.0f);
  EXPECT_FLOAT_EQ(q[2], 1.0f);
}

TEST_F(SkidTrailTest, TheOldestMarksGoOnlyWhenTheRingWraps) {
  // Odd rounds write list 0 (its own points and the ones it missed): 18 vertices after round 9.
  float p[3];
  for (int round = 1; round <= 9; ++round) {
    AddPair(trail, static_cast<float>(round));
    Sync();
  }
  EXPECT_EQ(trail.GetVertexHead(0), 18u);
  Position(Buffer(trail, 0), 0, p);
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  for (int round = 10; round <= 13; ++round) {
    AddPair(trail, static_cast<float>(round));
    Sync();
  }
  EXPECT_EQ(trail.GetVertexHead(0), 2u);
  Position(Buffer(trail, 0), 0, p);
  EXPECT_FLOAT_EQ(p[0], 13.0f);
}

TEST_F(SkidTrailTest, ResetRequestClearsBothListsAndTheRing) {
  AddPair(trail, 3.0f);
  Sync();
  trail.RequestReset();
  trail.Commit();
  float p[3];
  Position(Buffer(trail, 0), 0, p);
  EXPECT_FLOAT_EQ(p[0], 0.0f);
  EXPECT_EQ(trail.GetVertexHead(0), 0u);
  EXPECT_EQ(trail.GetStagedCount(1), 0u);
  EXPECT_FLOAT_EQ(trail.GetPointRing().GetSphere().radius, 1.0f);
}

TEST(SkidTrail, ReferenceObjectMaterialIsTakenFromTheItemList) {
  TestSource source;
  KIV::TManager<KIV::CObject3d> items;
  KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>("FurrowRef");
  KIV::CMesh* mesh = KIV::CMeshManager::Create("m");
  KIV::Material* material = KIV::NewObject<KIV::Material>("Own");
  mesh->AddMaterial(material);
  object->SetMesh(mesh);
  items.Add(object);
  SkidTrail trail;
  SkidTrail::Config config;
  config.segments = 2;
  config.referenceObject = CObjectId("FurrowRef");
  ASSERT_TRUE(trail.Setup(&source, &items, config));
  EXPECT_EQ(trail.GetOverlay()->GetFirstMesh(0)->GetMaterialAt(0), material);
  EXPECT_EQ(source.textureLoads, 0);
  material->Release();
  mesh->Release();
  object->Release();
}

// A full staging buffer holds three times a two-segment ring: the flush wraps it, staged point i going
// to (head + i) % n and the strip closed at the new head, as a per-point modulo would place them.
TEST(SkidTrail, AFlushOfMoreStagedPointsThanTheRingHoldsWrapsItPointByPoint) {
  TestSource source;
  SkidTrail trail;
  SkidTrail::Config config;
  config.segments = 2;
  ASSERT_TRUE(trail.Setup(&source, nullptr, config));
  AddPair(trail, 100.0f);  // both lists write it, leaving their heads past it
  for (int sync = 0; sync < 2; ++sync) {
    trail.Flush();
    trail.Commit();
  }
  for (int i = 0; i < 12; ++i) AddPair(trail, static_cast<float>(i));
  const int list = trail.GetCurrentList();
  const KIV::uint32 staged = SkidTrail::kStagingSize;
  ASSERT_EQ(trail.GetStagedCount(list), staged);
  const KIV::uint32 n = trail.GetVertexCount();
  ASSERT_EQ(n, 8u);
  const KIV::uint32 start = trail.GetVertexHead(list);
  ASSERT_NE(start, 0u);  // the wrap starts mid-ring

  float expected[8][3];
  for (KIV::uint32 i = 0; i < staged; ++i) {
    const float point[3] = {static_cast<float>(i / 2), 0.0f, i % 2 == 0 ? 1.0f : -1.0f};
    std::memcpy(expected[(start + i) % n], point, sizeof point);
  }
  const KIV::uint32 head = (start + staged) % n;
  const float last[3] = {11.0f, 0.0f, -1.0f};
  float ahead[3];
  std::memcpy(ahead, expected[(head + 5) % n], sizeof ahead);
  for (KIV::uint32 k = 0; k < 4; ++k) std::memcpy(expected[(head + k) % n], k < 2 ? last : ahead, sizeof last);

  trail.Flush();
  EXPECT_EQ(trail.GetVertexHead(list), head);
  for (KIV::uint32 v = 0; v < n; ++v) {
    float p[3];
    Position(Buffer(trail, list), static_cast<int>(v), p);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], expected[v][c]) << "vertex " << v << " axis " << c;
  }
}

// Without the device's logs a trail stages and writes its points' positions alone: over pairs, quads,
// a retraction and more points than the ring holds, every list's positions, heads, ring and sphere
// stay those of a trail under kept logs, while the rest of each vertex keeps what the reset wrote.
TEST(SkidTrail, WithoutLogsATrailWritesThePositionsItWritesWithThem) {
  struct Run {
    TestSource source;
    SkidTrail trail;
  };
  const auto setUp = [](Run& run) {
    SkidTrail::Config config;
    config.segments = 10;
    config.texture = "Mud";
    ASSERT_TRUE(run.trail.Setup(&run.source, nullptr, config));
  };
  Run logged, unlogged;
  setUp(logged);
  setUp(unlogged);
  const float quad[4][3] = {{0, 0, 1}, {0, 0, -1}, {0.5f, 0, 1}, {0.5f, 0, -1}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float colours[4][4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 1, 0, 0.5f}};
  const float normals[4][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  const float tangents[4][3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  for (int frame = 0; frame < 12; ++frame) {
    for (Run* run : {&logged, &unlogged}) {
      KIV::CRenderDevice::SetLogsKept(run == &logged);
      SkidTrail& trail = run->trail;
      if (frame == 0) trail.AddQuadPoints(quad, uv, colours, normals, tangents);
      for (int pair = 0; pair < frame % 4 + 1; ++pair) AddPair(trail, static_cast<float>(frame) + 0.25f * static_cast<float>(pair));
      if (frame == 5) trail.RequestRetraction(3);
      trail.Flush();
      trail.Commit();
      KIV::CRenderDevice::SetLogsKept(true);
    }
    for (int list = 0; list < 2; ++list) {
      ASSERT_EQ(unlogged.trail.GetVertexHead(list), logged.trail.GetVertexHead(list)) << "frame " << frame;
      ASSERT_EQ(unlogged.trail.GetReadPosition(list), logged.trail.GetReadPosition(list));
      for (KIV::uint32 v = 0; v < logged.trail.GetVertexCount(); ++v) {
        float a[3], b[3];
        Position(Buffer(logged.trail, list), static_cast<int>(v), a);
        Position(Buffer(unlogged.trail, list), static_cast<int>(v), b);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "frame " << frame << ", list " << list << ", vertex " << v;
        EXPECT_EQ(ColourAt(Buffer(unlogged.trail, list), static_cast<int>(v)), 0u);
      }
    }
    const KIV::CBoundingSphere& a = logged.trail.GetPointRing().GetSphere();
    const KIV::CBoundingSphere& b = unlogged.trail.GetPointRing().GetSphere();
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << frame;
    ASSERT_EQ(unlogged.trail.GetOverlay()->GetFlags(), logged.trail.GetOverlay()->GetFlags());
  }
  EXPECT_NE(ColourAt(Buffer(logged.trail, 0), 0), 0u) << "the logged trail wrote its colours";
}

// Without the device's logs a list given a buffer of another layout takes the positions where that
// layout has them: a position behind the colour in a shorter vertex gets the points a logged trail
// writes there, and a buffer without one is left as it was, while the head moves on as with logs.
TEST(SkidTrail, WithoutLogsAListGivenAnotherLayoutWritesPositionsWhereItHasThem) {
  static const KIV::VertexElement kColourPosition[] = {{KIV::kVertexTypeColor, KIV::kVertexUsageColor, 0},
                                                       {KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                                       KIV::kVertexElementEnd};
  static const KIV::VertexElement kNoPosition[] = {{KIV::kVertexTypeColor, KIV::kVertexUsageColor, 0},
                                                   {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                                   KIV::kVertexElementEnd};
  struct Run {
    TestSource source;
    SkidTrail trail;
  };
  for (const KIV::VertexElement* elements : {kColourPosition, kNoPosition}) {
    const bool hasPosition = elements == kColourPosition;
    SCOPED_TRACE(hasPosition ? "position behind the colour" : "no position");
    Run logged, unlogged;
    for (Run* run : {&logged, &unlogged}) {
      SkidTrail::Config config;
      config.segments = 3;
      ASSERT_TRUE(run->trail.Setup(&run->source, nullptr, config));
      AddPair(run->trail, 100.0f);
      run->trail.Flush();
      run->trail.Commit();
      KIV::IVertexBuffer* other = run->source.CreateVertexBuffer(0, run->trail.GetVertexCount(), elements);
      ASSERT_NE(other, nullptr);
      KIV::CMesh* mesh = KIV::CMeshManager::Create("Other");
      mesh->AddVertexBuffer(other);
      other->Release();
      KIV::CMesh*& first = run->trail.GetOverlay()->GetMeshes(1)[0];
      first->Release();
      first = mesh;
    }
    const KIV::uint32 n = logged.trail.GetVertexCount();
    const std::vector<KIV::uint8> untouched(Buffer(unlogged.trail, 1)->GetData(),
                                            Buffer(unlogged.trail, 1)->GetData() + n * VertexLayout(Buffer(unlogged.trail, 1)).GetStride());
    // Enough pairs that the ten-vertex ring of list 1 wraps within one flush.
    for (int frame = 0; frame < 6; ++frame) {
      for (Run* run : {&logged, &unlogged}) {
        KIV::CRenderDevice::SetLogsKept(run == &logged);
        for (int pair = 0; pair < frame + 1; ++pair) AddPair(run->trail, static_cast<float>(frame) + 0.125f * static_cast<float>(pair));
        run->trail.Flush();
        run->trail.Commit();
        KIV::CRenderDevice::SetLogsKept(true);
      }
      for (int list = 0; list < 2; ++list) {
        ASSERT_EQ(unlogged.trail.GetVertexHead(list), logged.trail.GetVertexHead(list)) << "frame " << frame << ", list " << list;
        ASSERT_EQ(unlogged.trail.GetReadPosition(list), logged.trail.GetReadPosition(list));
        for (KIV::uint32 v = 0; v < n; ++v) {
          float a[3], b[3];
          Position(Buffer(logged.trail, list), static_cast<int>(v), a);
          Position(Buffer(unlogged.trail, list), static_cast<int>(v), b);
          ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "frame " << frame << ", list " << list << ", vertex " << v;
        }
      }
    }
    float p[3];
    Position(Buffer(unlogged.trail, 1), static_cast<int>((unlogged.trail.GetVertexHead(1) + n - 1) % n), p);
    if (hasPosition) {
      EXPECT_FLOAT_EQ(p[0], 4.5f) << "the newest point list 1 took, at frame 4";
    } else {
      KIV::IVertexBuffer* buffer = Buffer(unlogged.trail, 1);
      EXPECT_EQ(std::memcmp(buffer->GetData(), untouched.data(), untouched.size()), 0) << "nothing written into it";
    }
  }
}

TEST(SkidTrail, TrailWithoutSetupIgnoresPointsAndSynchronisation) {
  SkidTrail trail;
  AddPair(trail, 1.0f);
  trail.Flush();
  trail.Commit();
  EXPECT_EQ(trail.GetPointRing().GetCapacity(), 0u);
}

TEST(BoundedPointRing, CapacityZeroIgnoresPointsAndTheRingWrapsAtItsCapacity) {
  BoundedPointRing ring;
  const float p[3] = {5, 0, 0};
  ring.Add(p, false);
  EXPECT_EQ(ring.GetWriteIndex(), 0u);
  ring.Resize(3);
  EXPECT_FLOAT_EQ(ring.GetSphere().radius, 1.0f);
  for (int i = 0; i < 4; ++i) {
    const float q[3] = {static_cast<float>(10 * (i + 1)), 0, 0};
    ring.Add(q, false);
  }
  EXPECT_EQ(ring.GetWriteIndex(), 1u);
  EXPECT_FLOAT_EQ(ring.GetPoint(0).v[0], 40.0f);
  // Growing held every point; a refit fits the three that are left.
  EXPECT_GE(ring.GetSphere().radius, 10.0f);
  ring.Refit();
  EXPECT_FLOAT_EQ(ring.GetSphere().centre[0], 30.0f);
  EXPECT_FLOAT_EQ(ring.GetSphere().radius, 10.0f);
  ring.Free();
}

TEST(OverlayObj, NewMeshesAreNeverCulledAndIndexBuffersMayBeShared) {
  TestSource source;
  KIV::COverlayObj* overlay = KIV::NewObject<KIV::COverlayObj>("o");
  ASSERT_TRUE(overlay->CreateMeshes("m", nullptr, 7));
  EXPECT_FLOAT_EQ(overlay->GetLocalBoundingSphere()[3], 1000000.0f);
  ASSERT_TRUE(overlay->AddIndexBuffers(&source, 6, false));
  EXPECT_EQ(overlay->GetFirstMesh(0)->GetIndexBuffer(), overlay->GetFirstMesh(1)->GetIndexBuffer());
  KIV::COverlayObj* separate = KIV::NewObject<KIV::COverlayObj>("s");
  separate->CreateMeshes("m", nullptr, 7);
  ASSERT_TRUE(separate->AddIndexBuffers(&source, 6, true));
  EXPECT_NE(separate->GetFirstMesh(0)->GetIndexBuffer(), separate->GetFirstMesh(1)->GetIndexBuffer());
  ASSERT_TRUE(overlay->CreateVertexBuffers(&source, 8));
  overlay->Render(&source.device);
  const auto log = source.device.GetDrawLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().call, "DrawPrimitive");
  EXPECT_EQ(log.back().states.at(43), 0u);
  overlay->Release();
  separate->Release();
}

TEST(GameWorldSkid, MaterialsOfSkidObjectsJoinOnceWithWhiteColours) {
  CGameWorld* world = static_cast<CGameWorld*>(CGameWorld::Create());
  KIV::TManager<KIV::CObject3d> objects;
  KIV::Material* shared = KIV::NewObject<KIV::Material>("Dirt");
  KIV::Material* other = KIV::NewObject<KIV::Material>("Grass");
  KIV::CObject3d* a = KIV::NewObject<KIV::CObject3d>("a");
  KIV::CObject3d* b = KIV::NewObject<KIV::CObject3d>("b");
  KIV::CObject3d* plain = KIV::NewObject<KIV::CObject3d>("c");
  KIV::CMesh* ma = KIV::CMeshManager::Create("ma");
  KIV::CMesh* mb = KIV::CMeshManager::Create("mb");
  ma->AddMaterial(shared);
  mb->AddMaterial(shared);
  mb->AddMaterial(other);
  a->SetMesh(ma);
  b->SetMesh(mb);
  plain->SetMesh(mb);
  a->SetProperty("Skid", "1");
  b->SetProperty("Skid", "1");
  for (KIV::CObject3d* o : {a, b, plain}) objects.Add(o);
  world->TransferResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(world->GetSkidMaterials().GetSize(), 2);
  ASSERT_EQ(world->GetSkidColours().size(), 2u);
  for (KIV::uint32 colour : world->GetSkidColours()) EXPECT_EQ(colour, 0xFFFFFFFFu);
  objects.RemoveAll();
  for (KIV::NamedObject* o : std::initializer_list<KIV::NamedObject*>{a, b, plain, ma, mb, shared, other}) o->Release();
  world->Release();
}

}  // namespace skidtrail_tests
