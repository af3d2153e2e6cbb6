// The height-map passes: what their objects make of the map's rectangle and height range, refusing a
// world without height-map targets, the card's generation and the processor's three-slot rotation.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <string>

#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/RenderTargets.h"
#include "renderlib/passes/HeightmapPasses.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/world/HeightMap.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace heightmap_pass_tests {

using namespace RenderLib;

// Deleter for reference-counted objects: it gives back one reference instead of deleting, so the
// object lives on while something else holds it.
template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
// Takes over the reference that NewObject or Create returns and adds none. A borrowed pointer must
// not be put in one, or it would be released once too often.
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// Heights rise along x; the packed sample is the cell's x index from -100 m.
class SlopeHeightMap : public IHeightMap {
 public:
  // The map has no state, so a new instance is a full copy. The caller receives its creation
  // reference.
  IHeightMap* Clone() const override { return KIV::NewObject<SlopeHeightMap>(); }
  float GetHeight(float x, float) const override { return 0.5f * x; }
  // The fraction is cut off: x = 0 gives 0x7000 + 100 and x = 15.5 gives 0x7000 + 115. x must not
  // lie below -100 by a metre or more, since a negative float has no defined conversion to an
  // unsigned type.
  KIV::uint64 GetEncodedSample(float x, float) const override { return 0x7000u + static_cast<KIV::uint64>(x + 100.0f); }
  const KIV::GVector2& GetHeightRange() const override {
    // Static because the method returns a reference, which has to outlive the call. The pair is
    // the lowest height and the extent above it, not a minimum and a maximum.
    static const KIV::GVector2 kRange{-3.0f, 12.0f};
    return kRange;
  }
};

// An object at (x, 0, z) whose mesh box spans the given extents around its origin.
Ref<KIV::CObject3d> MakeObject(float x, float z, const float minimum[3], const float maximum[3]) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("ground"));
  // This reference ends with the function, so the returned object depends on the one it holds to
  // its mesh.
  Ref<KIV::CMesh> mesh(KIV::NewObject<KIV::CMesh>("groundMesh", 4u));
  mesh->GetBoundingBox().Set(minimum, maximum);
  object->SetMesh(mesh.get());
  object->SetLocalBoundingBox(minimum, maximum);
  // The translation sits in elements 12 to 14, the last row of the matrix.
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
  object->SetLocalMatrix(m);
  return object;
}

// Fixture with an engine, render targets and a world in a temporary folder. Tests that only add
// objects to a pass need no Configure; a pass that is initialized needs it first.
class HeightmapPassTest : public xmltest::XmlFolderTest {
 protected:
  // Writes the target configuration, creates the targets and attaches them to the world. Two cells
  // a metre give cells of 0.5 m, and the tests below expect 240 cells, 120 m, a side and a
  // look-ahead of 100/120, so a change to these attributes changes their numbers.
  void Configure(bool heightmapOn) {
    const std::string group = std::string("<HeightmapRenderTargetSection RenderTargetGroup=\"Heightmap\" Enabled=\"") +
                              (heightmapOn ? "true" : "false") +
                              "\" CellsPerMeter=\"2\" GridSize=\"10\" Range=\"100\" MediumResGridSwitch=\"60\" "
                              "LowResGridSwitch=\"120\"/>";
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
  // The world lets go of the targets before the base class tears down and before the members are
  // destroyed.
  void TearDown() override {
    world.Attach(nullptr, nullptr);
    xmltest::XmlFolderTest::TearDown();
  }
  void WriteEffect() {
    Write("Media/Shaders/Heightmap.fx",
          "technique NormalsGenPhy 1\ntechnique NormalsGenPhyNoDeform 1\nparam g_mWorld\nparam g_HeightMapRunTimeSampler\n"
          "param g_HeightMapRunTimeTxSizeInvSize\nparam g_HeightMapRunTimeStartAndRange\n"
          "param g_HeightMapRunTimeRectWS\nparam g_HeightMapNormalStrength\n");
  }
  // Looking along +z from (x, 2, z).
  void PlaceCamera(float x, float z) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 2, z, 1};
    camera->SetLocalMatrix(m);
  }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }

  // Members are destroyed in reverse order, so the camera and the world go before the targets, and
  // the engine with its device goes last.
  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  Base3dWorld world{"W"};
  Ref<KIV::CCamera> camera{KIV::CCameraManager::Create(0, 0)};
};

TEST_F(HeightmapPassTest, TheFirstMeshSetsTheRectangleAndEveryObjectTheHeightRange) {
  HeightmapGenRenderSectionGPU pass;
  EXPECT_FALSE(pass.IsRectSet());
  // The x extent of 10.5 gives a start of -5 and a width of 10, as fractions are cut off. The
  // height range starts 1 below the box's bottom, 2 - 1 = 1, and is 2 larger than its height, 5 +
  // 2 = 7.
  const float min1[3] = {-5.25f, 2.0f, -3.0f}, max1[3] = {5.25f, 7.0f, 3.0f};
  Ref<KIV::CObject3d> first = MakeObject(0.0f, 0.0f, min1, max1);
  ASSERT_TRUE(pass.AddObject(first.get()));
  EXPECT_FLOAT_EQ(pass.GetRect()[0], -5.0f);
  EXPECT_FLOAT_EQ(pass.GetRect()[1], -3.0f);
  EXPECT_FLOAT_EQ(pass.GetRect()[2], 10.0f);
  EXPECT_FLOAT_EQ(pass.GetRect()[3], 6.0f);
  EXPECT_FLOAT_EQ(pass.GetHeightStart(), 1.0f);
  EXPECT_FLOAT_EQ(pass.GetHeightSize(), 7.0f);

  // A second, larger and higher object moves the range but not the rectangle.
  const float min2[3] = {-40.0f, -1.0f, -40.0f}, max2[3] = {40.0f, 9.0f, 40.0f};
  // The boxes now reach from -1 to 9 together, so the range starts at -2 and its size is 10 + 2 =
  // 12.
  Ref<KIV::CObject3d> second = MakeObject(100.0f, 0.0f, min2, max2);
  ASSERT_TRUE(pass.AddObject(second.get()));
  EXPECT_FLOAT_EQ(pass.GetRect()[2], 10.0f);
  EXPECT_FLOAT_EQ(pass.GetHeightStart(), -2.0f);
  EXPECT_FLOAT_EQ(pass.GetHeightSize(), 12.0f);
  // The deformator receives both objects, also the one that did not change the rectangle.
  EXPECT_EQ(pass.GetDeformator().GetObjectCount(), 2);
}

// The object list is kept from one call to the next: each call holds the pass's objects as they are
// then, in their order, and none from an earlier call.
TEST_F(HeightmapPassTest, TheObjectListHoldsThePassesObjectsAsTheyAreAtEachCall) {
  HeightmapGenRenderSectionGPU pass;
  EXPECT_TRUE(pass.ObjectPointers().empty());
  const float minimum[3] = {-1.0f, 0.0f, -1.0f}, maximum[3] = {1.0f, 1.0f, 1.0f};
  Ref<KIV::CObject3d> first = MakeObject(0.0f, 0.0f, minimum, maximum);
  Ref<KIV::CObject3d> second = MakeObject(10.0f, 0.0f, minimum, maximum);
  ASSERT_TRUE(pass.AddObject(first.get()));
  EXPECT_EQ(pass.ObjectPointers(), (std::vector<KIV::CObject3d*>{first.get()}));
  // The same call again, with nothing added: a list that was not emptied first would now hold the
  // object twice.
  EXPECT_EQ(pass.ObjectPointers(), (std::vector<KIV::CObject3d*>{first.get()}));
  ASSERT_TRUE(pass.AddObject(second.get()));
  EXPECT_EQ(pass.ObjectPointers(), (std::vector<KIV::CObject3d*>{first.get(), second.get()}));
}

// A box without extent (an empty mesh's, -infinity wide) or one beyond the integers gives no
// rectangle and converts nothing out of range (no invalid-operation flag raised).
TEST_F(HeightmapPassTest, BoundsRoundAwayFromZeroBeforeTruncatingAndRefuseNoOrEndlessExtent) {
  // One box with the expected return value and rectangle. Where the box is refused, the expected
  // values are the 7s put in beforehand, so the output must stay untouched.
  struct Case {
    float minX, maxX, minZ, maxZ;
    bool taken;
    int expected[4];
  };
  // Beyond the largest 32-bit integer, 2147483647, so converting it would raise the
  // invalid-operation flag.
  const float huge = 3.0e9f;
  const Case cases[] = {
      {-5.25f, 5.25f, -3.0f, 3.0f, true, {-5, -3, 10, 6}},
      {0.0f, 0.99995f, 0.0f, 2.0f, true, {0, -1, 1, 2}},  // 0.99995 + 0.0001 reaches 1
      {0.0f, 0.0f, 0.0f, 0.0f, true, {0, 0, 0, 0}},
      {-huge, huge, -1.0f, 1.0f, false, {7, 7, 7, 7}},
      {-1.0f, 1.0f, -huge, huge, false, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    const float minimum[3] = {c.minX, 0.0f, c.minZ}, maximum[3] = {c.maxX, 1.0f, c.maxZ};
    int out[4] = {7, 7, 7, 7};
    // Floating-point flags stay raised until they are cleared, so without this one bad case would
    // fail all the later ones.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(HeightmapGenRenderSectionBase::BoundsToRect(KIV::CAABoundingBox(minimum, maximum), out), c.taken) << c.maxX;
    EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << c.maxX;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.expected[k]) << c.maxX << " value " << k;
  }
  int out[4] = {7, 7, 7, 7};
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(HeightmapGenRenderSectionBase::BoundsToRect(KIV::CAABoundingBox(), out)) << "an empty box";
  EXPECT_FALSE(std::fetestexcept(FE_INVALID));
  EXPECT_EQ(out[2], 7);
}

// An object whose mesh has no vertices (its box empty) sets no rectangle; the next object's does.
TEST_F(HeightmapPassTest, AMeshWithoutExtentLeavesTheRectangleToTheNextObject) {
  HeightmapGenRenderSectionGPU pass;
  Ref<KIV::CObject3d> empty(KIV::NewObject<KIV::CObject3d>("marker"));
  Ref<KIV::CMesh> none(KIV::NewObject<KIV::CMesh>("markerMesh", 4u));
  empty->SetMesh(none.get());
  std::feclearexcept(FE_ALL_EXCEPT);
  // The object is accepted although its box is empty. Only the rectangle stays unset, which lets
  // the next object claim it.
  ASSERT_TRUE(pass.AddObject(empty.get()));
  EXPECT_FALSE(std::fetestexcept(FE_INVALID));
  EXPECT_FALSE(pass.IsRectSet());
  const float minimum[3] = {-2.0f, 0.0f, -1.0f}, maximum[3] = {2.0f, 1.0f, 1.0f};
  Ref<KIV::CObject3d> ground = MakeObject(0.0f, 0.0f, minimum, maximum);
  ASSERT_TRUE(pass.AddObject(ground.get()));
  ASSERT_TRUE(pass.IsRectSet());
  EXPECT_FLOAT_EQ(pass.GetRect()[0], -2.0f);
  EXPECT_FLOAT_EQ(pass.GetRect()[2], 4.0f);
}

TEST_F(HeightmapPassTest, BothKindsRefuseAWorldWithoutHeightMapTargets) {
  Configure(false);
  // The effect is present, so the processor pass can only be refused for its missing targets.
  WriteEffect();
  HeightmapGenRenderSectionGPU gpu;
  HeightmapGenRenderSectionPhysics physics;
  EXPECT_EQ(gpu.Initialize(Device(), &world), -1);
  EXPECT_EQ(physics.Initialize(Device(), &world), -1);
}

TEST_F(HeightmapPassTest, TheCardKindGeneratesAroundTheCameraAndHandsTheDeviceTheMap) {
  Configure(true);
  HeightmapGenRenderSectionGPU pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  EXPECT_FLOAT_EQ(pass.GetManager().GetCellSize()[0], 0.5f);
  // Mask 3 lets the pass draw and mask 1, used at the end, does not: they differ in the bit of
  // value 2.
  pass.SetMask(3);
  // Without objects the rectangle is unset: the device is left without a map.
  EXPECT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  EXPECT_EQ(Device()->GetHeightMap(), nullptr);
  EXPECT_EQ(pass.GetManager().GetGenerations(), 0);

  const float minimum[3] = {-5.0f, 0.0f, -5.0f}, maximum[3] = {5.0f, 1.0f, 5.0f};
  Ref<KIV::CObject3d> ground = MakeObject(0.0f, 0.0f, minimum, maximum);
  ASSERT_TRUE(pass.AddObject(ground.get()));
  PlaceCamera(0.0f, 0.0f);
  // The first Render with a rectangle starts the deformator and generates the map, so the
  // refreshes below find a started deformator.
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_TRUE(pass.GetDeformator().IsInitialized());
  EXPECT_EQ(pass.GetManager().GetGenerations(), 1);
  EXPECT_FLOAT_EQ(pass.GetManager().GetMaxShiftRatioFromCameraPos(), 100.0f / 120.0f);
  EXPECT_TRUE(pass.GetManager().IsAdaptiveHeightMapRange());
  EXPECT_EQ(Device()->GetHeightMap(), targets.GetTarget(kHeightMapTarget));
  EXPECT_FLOAT_EQ(Device()->GetHeightMapRectWorldSpace()[2], 120.0f);  // 240 cells of 0.5 m

  // The deformations are reset once, on the first refresh after the deformator started.
  pass.Refresh();
  pass.Refresh();
  EXPECT_EQ(pass.GetDeformator().GetResets(), 1);
  // Drawing switched off: the device's map is cleared and nothing is generated.
  pass.SetMask(1);
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(Device()->GetHeightMap(), nullptr);
  EXPECT_EQ(pass.GetManager().GetGenerations(), 1);
}

// The same pass is tried three times. A failed Initialize must leave it fit for another attempt,
// and the effect file has to be read again each time.
TEST_F(HeightmapPassTest, TheProcessorKindNeedsItsEffect) {
  Configure(true);
  HeightmapGenRenderSectionPhysics pass;
  EXPECT_EQ(pass.Initialize(Device(), &world), -1);  // no "Heightmap.fx"
  Write("Media/Shaders/Heightmap.fx", "technique NormalsGenPhy 1\nparam g_mWorld\n");
  EXPECT_EQ(pass.Initialize(Device(), &world), -1);  // incomplete: handles missing
  WriteEffect();
  EXPECT_EQ(pass.Initialize(Device(), &world), 1);
  ASSERT_NE(pass.GetRuntimeHeightmap(), nullptr);
  EXPECT_FLOAT_EQ(pass.GetRuntimeHeightmap()->GetLookAheadRatio(), 100.0f / 120.0f);
}

// Fixture for the processor pass, initialized over the slope map. The map pointer is borrowed from
// the pass and valid only as long as the pass is.
class RuntimeHeightmapTest : public HeightmapPassTest {
 protected:
  void SetUp() override {
    HeightmapPassTest::SetUp();
    // The targets, the effect and the world's height map are all in place before Initialize, which
    // fails without the first two.
    Configure(true);
    WriteEffect();
    world.SetHeightMap(slope.get());
    ASSERT_EQ(pass.Initialize(Device(), &world), 1);
    pass.SetMask(3);
    map = pass.GetRuntimeHeightmap();
  }
  // UpdateVisibility writes a slot, Refresh makes it the one to draw and moves writing on to the
  // next, and Render draws it. Without the Refresh, Render would not see the new slot.
  void Frame() {
    pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
    pass.Refresh();
    pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  }

  Ref<SlopeHeightMap> slope{KIV::NewObject<SlopeHeightMap>()};
  HeightmapGenRenderSectionPhysics pass;
  RuntimeHeightmap* map = nullptr;
};

TEST_F(RuntimeHeightmapTest, TheRectangleLiesAheadOfTheCameraOnTheCellGrid) {
  // 240 cells of 0.5 m, look-ahead 100/120 of half the side: the centre 50 m ahead.
  PlaceCamera(10.3f, 0.0f);
  float rect[4];
  // 10.3 m is 20.6 cells, cut to 20 cells or 10 m. The centre lies 60 * 100/120 = 50 m ahead, and
  // the rectangle starts 60 m before the centre on both axes.
  pass.ComputeWorldRect(camera.get(), rect);
  EXPECT_FLOAT_EQ(rect[0], 10.0f - 60.0f);  // 10.3 snapped down to 10
  EXPECT_FLOAT_EQ(rect[1], 50.0f - 60.0f);
  EXPECT_FLOAT_EQ(rect[2], 120.0f);
  EXPECT_FLOAT_EQ(rect[3], 120.0f);
  // Without a camera the rectangle has no size.
  pass.ComputeWorldRect(nullptr, rect);
  EXPECT_FLOAT_EQ(rect[2], 0.0f);
}

TEST_F(RuntimeHeightmapTest, EachFrameWritesOneSlotAndTheNextDrawsIt) {
  const float minimum[3] = {-2.0f, 0.0f, -2.0f}, maximum[3] = {2.0f, 3.0f, 2.0f};
  Ref<KIV::CObject3d> ground = MakeObject(0.0f, 40.0f, minimum, maximum);
  ASSERT_TRUE(pass.AddObject(ground.get()));
  PlaceCamera(0.0f, 0.0f);

  // Before the first refresh nothing reaches the device.
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(Device()->GetHeightMap(), nullptr);
  ASSERT_EQ(map->GetCollected().size(), 1u);

  // Slot 0 holds the packed samples around the object's centre (x 0, z 40): cell (120, 100).
  const float* rect = map->GetSlotRect(0);
  EXPECT_FLOAT_EQ(rect[0], -60.0f);
  EXPECT_FLOAT_EQ(rect[1], -10.0f);
  EXPECT_FLOAT_EQ(map->GetWorkTexture(0)->GetTexel(120, 100), static_cast<float>(0x7000u + 100u));
  // Column 151 lies at x = 15.5 and is the last one written, 31 past the centre. The next column
  // still holds zero.
  EXPECT_FLOAT_EQ(map->GetWorkTexture(0)->GetTexel(120 + 31, 100), static_cast<float>(0x7000u + 115u));
  EXPECT_FLOAT_EQ(map->GetWorkTexture(0)->GetTexel(120 + 32, 100), 0.0f);  // beyond the 64 cells
  EXPECT_FLOAT_EQ(map->GetSlotRange(0)[0], -3.0f);  // the world map's range
  EXPECT_FLOAT_EQ(map->GetSlotRange(0)[1], 12.0f);

  // The log is emptied so that the quads counted below come from this Render alone.
  Device()->ClearCallLog();
  pass.Refresh();
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(Device()->GetHeightMap(), targets.GetTarget(kHeightMapTarget));
  EXPECT_FLOAT_EQ(Device()->GetHeightMapRectWorldSpace()[1], -10.0f);
  EXPECT_FLOAT_EQ(Device()->GetHeightMapStartAndRange()[1], 12.0f);
  // One quad per mesh, over the mesh's part of the rectangle.
  int quads = 0;
  for (const std::string& line : Device()->GetCallLog()) {
    if (line.rfind("DrawQuadHelper", 0) == 0) {
      ++quads;
      // The mesh covers x -2 to 2 and z 38 to 42. In parts of the 120 m rectangle that is 58/120 =
      // 0.483333 to 62/120 = 0.516667, and 48/120 = 0.4 to 52/120 = 0.433333.
      EXPECT_EQ(line, "DrawQuadHelper 0.483333 0.4 0.516667 0.433333 uv 0.483333 0.4 0.516667 0.433333");
    }
  }
  EXPECT_EQ(quads, 1);

  // Slot 1 next: the camera moved 10 m forward, the rectangle follows.
  PlaceCamera(0.0f, 10.0f);
  // The camera at z = 10 puts the start at 10 + 50 - 60 = 0. Slot 0 must keep its old rectangle
  // while slot 1 is written and drawn.
  Frame();
  EXPECT_FLOAT_EQ(map->GetSlotRect(1)[1], 0.0f);
  EXPECT_FLOAT_EQ(Device()->GetHeightMapRectWorldSpace()[1], 0.0f);
  EXPECT_FLOAT_EQ(map->GetSlotRect(0)[1], -10.0f);
}

TEST_F(RuntimeHeightmapTest, WithoutPackedSamplesTheObjectsGiveTheRange) {
  map->SetPackedSamples(false);
  const float minimum[3] = {-2.0f, 1.0f, -2.0f}, maximum[3] = {2.0f, 5.0f, 2.0f};
  Ref<KIV::CObject3d> ground = MakeObject(0.0f, 40.0f, minimum, maximum);
  ASSERT_TRUE(pass.AddObject(ground.get()));
  PlaceCamera(0.0f, 0.0f);
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  // The range is taken from the objects' boxes without a margin: it starts at 1 and its size is 5
  // - 1 = 4.
  EXPECT_FLOAT_EQ(map->GetSlotRange(0)[0], 1.0f);
  EXPECT_FLOAT_EQ(map->GetSlotRange(0)[1], 4.0f);
  // Height 0.5 x at x = 1.5 (column 123) in the range 1..5.
  EXPECT_FLOAT_EQ(map->GetWorkTexture(0)->GetTexel(123, 100), (0.75f - 1.0f) / 4.0f);

  // Flat objects keep the stored range (the pass's: box bottom - 1, height + 2).
  const float flatMin[3] = {-2.0f, 1.0f, -2.0f}, flatMax[3] = {2.0f, 1.0f, 2.0f};
  pass.RemoveAll();
  Ref<KIV::CObject3d> flat = MakeObject(0.0f, 40.0f, flatMin, flatMax);
  ASSERT_TRUE(pass.AddObject(flat.get()));
  // No Refresh came in between, so this writes slot 0 again. A flat box has a height of 0, which
  // cannot serve as the divisor for the stored heights.
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(map->GetSlotRange(0)[1], 0.0f + 1.0f);  // stored at creation: (0, 1)
}

TEST_F(RuntimeHeightmapTest, AWorkingTextureThatCannotBeLockedFailsThatFrame) {
  const float minimum[3] = {-2.0f, 0.0f, -2.0f}, maximum[3] = {2.0f, 3.0f, 2.0f};
  Ref<KIV::CObject3d> ground = MakeObject(0.0f, 40.0f, minimum, maximum);
  ASSERT_TRUE(pass.AddObject(ground.get()));
  PlaceCamera(0.0f, 0.0f);
  // The test holds the lock itself, so the pass cannot lock the texture and reports -1.
  ASSERT_NE(map->GetWorkTexture(0)->LockRect(0, nullptr), nullptr);
  EXPECT_EQ(pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f), -1);
  EXPECT_FLOAT_EQ(map->GetSlotRect(0)[2], 120.0f);  // the slot keeps its new rectangle
  map->GetWorkTexture(0)->UnlockRect();
  // Writing has not moved on without a Refresh, so the same slot is tried again and now succeeds.
  EXPECT_EQ(pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f), 1);
}

TEST_F(HeightmapPassTest, TheWorldsTerrainSettingsReachBothKinds) {
  Configure(true);
  WriteEffect();
  // Configure attached the world without an engine, so it is attached again with one before the
  // sections are created.
  world.Attach(&engine, &targets);
  sWorldRenderSectionXML record;
  record.ClassId = static_cast<KIV::GInt>(kSectionClassHeightmap);
  // The cast gives null for a section of another kind, so the checks below also prove that each
  // class id makes its own pass. The pointers are borrowed and not released here.
  auto* gpu = dynamic_cast<HeightmapGenRenderSectionGPU*>(world.CreateRenderSection(record));
  record.ClassId = static_cast<KIV::GInt>(kSectionClassHeightmapPhysics);
  auto* physics = dynamic_cast<HeightmapGenRenderSectionPhysics*>(world.CreateRenderSection(record));
  ASSERT_NE(gpu, nullptr);
  ASSERT_NE(physics, nullptr);
  // One call on the world must reach both sections. The pair's second value is checked on the
  // card's pass and its first, the fading start, on the processor's.
  world.SetHeightmapGenParams(2.5f, KIV::GVector2{0.2f, 0.6f});
  EXPECT_FLOAT_EQ(gpu->GetManager().GetHeightMapNormalStrength(), 2.5f);
  EXPECT_FLOAT_EQ(gpu->GetManager().GetHeightMapDeformFading()[1], 0.6f);
  EXPECT_FLOAT_EQ(physics->GetRuntimeHeightmap()->GetNormalStrength(), 2.5f);
  EXPECT_FLOAT_EQ(physics->GetRuntimeHeightmap()->GetFadingStart(), 0.2f);
}

}  // namespace heightmap_pass_tests
