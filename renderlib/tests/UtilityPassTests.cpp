// The small passes the world strings together, the world's global parameters, the viewport cameras
// the configuration makes and the shared draw loop of the passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/Object.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/MaterialBindingList.h"
#include "renderlib/passes/UtilityPasses.h"
#include "renderlib/scene/RenderItem.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

// Both steps can give null: the registry for an id it can't serve, the cast for a section of
// another type, since dynamic_cast passes a null through. The caller owns the section and gives it
// back with MemDelete.
template <class T>
T* Make(KIV::uint32 classId) {
  return dynamic_cast<T*>(CWorldRenderSection::GetRegistry()->Create(classId));
}

TEST(UtilityPassTest, TheWorldRegistersEveryUtilityKindUnderItsClassId) {
  // The world isn't named again below. It is built for its effect on the registry, so it has to
  // stand before the first Create.
  Base3dWorld world("W");
  // The type in a dynamic_cast is fixed at compile time, so each row brings its own check. The
  // lambdas capture nothing and so convert to the plain function pointer held here.
  struct Case {
    KIV::uint32 id;
    bool (*is)(CWorldRenderSection*);
  } const kCases[] = {
      {0xBE811119u, [](CWorldRenderSection* s) { return dynamic_cast<DefaultRenderSection*>(s) != nullptr; }},
      {0x72ECBF8Eu, [](CWorldRenderSection* s) { return dynamic_cast<ClearRenderSection*>(s) != nullptr; }},
      {0xB91F27B7u, [](CWorldRenderSection* s) { return dynamic_cast<NoFlagRenderSection*>(s) != nullptr; }},
      {0x5CF624C0u, [](CWorldRenderSection* s) { return dynamic_cast<SplitScreenRenderSection*>(s) != nullptr; }},
      {0xCC79C4D9u,
       [](CWorldRenderSection* s) { return dynamic_cast<BlitTextureToViewportRenderSection*>(s) != nullptr; }},
      {0xDB3C4933u, [](CWorldRenderSection* s) { return dynamic_cast<ScreenCaptureRenderSection*>(s) != nullptr; }},
      {0x39484B03u, [](CWorldRenderSection* s) { return dynamic_cast<OutlineRenderSection*>(s) != nullptr; }},
      {0x915C2637u,
       [](CWorldRenderSection* s) { return dynamic_cast<GlowsRenderSection*>(s) != nullptr && s->GetClassId() == 0x915C2637u; }},
      {0x915CBABEu, [](CWorldRenderSection* s) { return dynamic_cast<GlowsRenderSectionNoClear*>(s) != nullptr; }},
  };
  for (const Case& c : kCases) {
    CWorldRenderSection* section = CWorldRenderSection::GetRegistry()->Create(c.id);
    // An assertion and not an expectation, because the next line calls through the pointer.
    ASSERT_NE(section, nullptr) << std::hex << c.id;
    EXPECT_EQ(section->GetClassId(), c.id);
    // The cast would also accept a class derived from the one named. The id compared above is what
    // tells such a class from its base.
    EXPECT_TRUE(c.is(section)) << std::hex << c.id;
    MemDelete(section);
  }
  // The screen passes answer the screen query, the others do not.
  auto* blit = Make<BlitTextureToViewportRenderSection>(0xCC79C4D9u);
  auto* clear = Make<ClearRenderSection>(0x72ECBF8Eu);
  EXPECT_TRUE(blit->IsScreenPass());
  EXPECT_FALSE(clear->IsScreenPass());
  MemDelete(blit);
  MemDelete(clear);
}

// The first number of the logged clear is a sum of bits, 1 for colour and 2 for depth, so both
// targets give 3. With neither bound no clear reaches the device at all, yet Render still answers
// 1.
TEST(UtilityPassTest, ClearTouchesOnlyTheBoundKindsOfTarget) {
  KIV::CRenderDevice device;
  KIV::ITexture2d colour("C", 4, 4, 1, 0);
  KIV::ITexture2d depth("D", 4, 4, 1, 0);
  struct Case {
    bool colour, depth;
    const char* line;  // the clear written, or none
  } const kCases[] = {
      {true, true, "Clear 3 00000000 1 0"},
      {false, true, "Clear 2 00000000 1 0"},
      {true, false, "Clear 1 00000000 1 0"},
      {false, false, nullptr},
  };
  for (const Case& c : kCases) {
    // A new pass and a new set for each case, so that no target bound by one case is still there
    // for the next.
    ClearRenderSection pass;
    RenderTargetSet set;
    if (c.colour) {
      // The textures live on the test's stack and are used by several cases. The set gets a
      // reference of its own, so a release by whoever takes the set over can't use up the test's.
      colour.AddRef();
      set.colour[0] = &colour;
      set.colourCount = 1;
    }
    if (c.depth) {
      depth.AddRef();
      set.depthStencil = &depth;
    }
    pass.SetInputTargets(&device, set);
    // Emptied after the targets are set and just before Render, so the count of one entry below
    // covers the calls of Render alone.
    device.ClearCallLog();
    EXPECT_EQ(pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f), 1);
    const std::vector<std::string> log = device.GetCallLog();
    if (c.line == nullptr) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], c.line);
    }
  }
}

// The pulse starts at 0 and steps before it is read, so entry i holds 5 * (i + 1): entry 0 is 5
// and entry 49 is 250. Entry 50 would be 255 but reads 0, so 255 itself never shows, and entry 51
// starts over at 5.
TEST(UtilityPassTest, TheNoFlagPulseStepsByFiveAndWrapsAt255) {
  NoFlagRenderSection pass;
  KIV::CRenderDevice device;
  std::vector<int> pulses;
  for (int i = 0; i < 52; ++i) {
    pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f);
    pulses.push_back(pass.GetPulse());
  }
  EXPECT_EQ(pulses[0], 5);
  EXPECT_EQ(pulses[1], 10);
  EXPECT_EQ(pulses[49], 250);
  EXPECT_EQ(pulses[50], 0);
  EXPECT_EQ(pulses[51], 5);
  // Without the drawing bit the pulse stands still.
  pass.SetAllowedMask(1);
  // The mask asks for bits 1 and 2 while bit 1 alone is allowed, so the drawing bit, 2, stays off.
  // The pulse then keeps the 5 of the last frame that drew.
  pass.SetMask(3);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetPulse(), 5);
}

// A no-flag pass over objects placed along x, sharing one mesh; drawnAt renders a frame and gives the
// x of each object drawn, in order.
class NoFlagPassTest : public ::testing::Test {
 protected:
  // The pass lets go of its objects first, then the test drops its creation reference to each, and
  // the mesh they share goes last. The body runs before the members are destroyed, so the pass is
  // still whole here.
  ~NoFlagPassTest() override {
    pass.RemoveAll();
    for (KIV::CObject3d* object : made) object->Release();
    mesh->Release();
  }
  // Makes an object without handing it to the pass. Its x goes into element 12, the start of the
  // translation row, which is where DrawnAt reads it back. The list made keeps the creation
  // reference, in order of creation, so tests can reach an object as made[i].
  KIV::CObject3d* Make(const char* name, float x, bool withMesh) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    object->SetLocalMatrix(at);
    if (withMesh) object->SetMesh(mesh);
    made.push_back(object);
    return object;
  }
  KIV::CObject3d* Add(const char* name, float x, bool withMesh) {
    KIV::CObject3d* object = Make(name, x, withMesh);
    EXPECT_TRUE(pass.AddObject(object));
    return object;
  }
  // Each frame gets its own device, so a result holds the draws of one Render and nothing from the
  // frame before. The log carries other calls too, hence the filter by name. It works while the
  // device keeps logs, so a test that turns them off has to turn them on again first.
  std::vector<float> DrawnAt() {
    KIV::CRenderDevice device;
    device.ClearDrawLog();
    EXPECT_EQ(pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f), 1);
    std::vector<float> xs;
    for (const auto& call : device.GetDrawLog()) {
      if (call.call == "DrawIndexedPrimitive") xs.push_back(call.world[12]);
    }
    return xs;
  }
  // One pass serves all frames of a test, so anything it remembers from an earlier frame is put to
  // the proof by the next one. The framework builds a new fixture for each test.
  NoFlagRenderSection pass;
  // All meshed objects share this mesh, so a draw can be told from another by its world matrix
  // alone.
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Mesh");
  std::vector<KIV::CObject3d*> made;
};

// The pass draws each of its objects that has a mesh, in the list's order, at the object's world
// product; an object without a mesh draws nothing. An object added, given a mesh, stripped of it or
// taken out after a frame is drawn as it then is from the next frame on.
TEST_F(NoFlagPassTest, DrawsEveryObjectWithAMeshAtItsWorldMatrix) {
  Add("a", 1.0f, true);
  KIV::CObject3d* bare = Add("bare", 2.0f, false);
  Add("c", 3.0f, true);
  EXPECT_EQ(DrawnAt(), (std::vector<float>{1.0f, 3.0f}));
  Add("d", 4.0f, true);
  EXPECT_EQ(DrawnAt(), (std::vector<float>{1.0f, 3.0f, 4.0f}));
  // The bare object was added between a and c, so once it has a mesh its 2 appears in the middle
  // and not at the end.
  bare->SetMesh(mesh);
  EXPECT_EQ(DrawnAt(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  // made[0] is a. It stays in the pass's list and merely stops being drawn, unlike the removal of
  // bare that follows.
  made[0]->SetMesh(nullptr);
  EXPECT_EQ(DrawnAt(), (std::vector<float>{2.0f, 3.0f, 4.0f}));
  EXPECT_TRUE(pass.RemoveObject(bare));
  EXPECT_EQ(DrawnAt(), (std::vector<float>{3.0f, 4.0f}));
  pass.RemoveAll();
  EXPECT_TRUE(DrawnAt().empty());
}

// With or without a log the device is left at the world matrix of the last object drawn: a bare object
// after it, or one stripped of its mesh, moves it nowhere.
TEST_F(NoFlagPassTest, TheDeviceEndsAtTheLastDrawnObjectWithOrWithoutTheLog) {
  Add("a", 1.0f, true);
  KIV::CObject3d* c = Add("c", 3.0f, true);
  Add("d", 4.0f, true);
  // Added last and without a mesh: a loop that set the transform before looking for a mesh would
  // end at 5 and not at 4.
  Add("bare", 5.0f, false);
  const auto endsAt = [&](bool logs) {
    // The switch is static and so shared by all devices. It is set before the device is made and
    // put back right after the frame, so that later tests find their logs.
    KIV::CRenderDevice::SetLogsKept(logs);
    KIV::CRenderDevice device;
    EXPECT_EQ(pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f), 1);
    KIV::CRenderDevice::SetLogsKept(true);
    float world[16];
    device.GetTransform(0, world);
    return world[12];
  };
  for (bool logs : {false, true}) EXPECT_EQ(endsAt(logs), 4.0f) << "logs " << logs;
  // made[2] is d, so the last object with a mesh is now c at 3. Taking c out below leaves a at 1,
  // though the bare object is still behind it in the list.
  made[2]->SetMesh(nullptr);
  for (bool logs : {false, true}) EXPECT_EQ(endsAt(logs), 3.0f) << "logs " << logs;
  EXPECT_TRUE(pass.RemoveObject(c));
  for (bool logs : {false, true}) EXPECT_EQ(endsAt(logs), 1.0f) << "logs " << logs;
}

// A change of the list alone, with no mesh set since the last frame, moves the objects the pass draws:
// an object meshed before that frame and added after it, and a meshed object taken out ahead of a bare one.
TEST_F(NoFlagPassTest, AListChangeWithoutAMeshChangeIsDrawnFromTheNextFrame) {
  KIV::CObject3d* a = Add("a", 1.0f, true);
  Add("bare", 2.0f, false);
  Add("c", 3.0f, true);
  // Make and not Add: the object has its mesh before the first frame but is not in the pass. The
  // later AddObject is then the sole change between the two frames, with no SetMesh to give it
  // away.
  KIV::CObject3d* late = Make("late", 4.0f, true);
  EXPECT_EQ(DrawnAt(), (std::vector<float>{1.0f, 3.0f}));
  EXPECT_TRUE(pass.AddObject(late));
  EXPECT_EQ(DrawnAt(), (std::vector<float>{1.0f, 3.0f, 4.0f}));
  // With a gone the list starts with the bare object, so positions remembered from the last frame
  // would each be off by one.
  EXPECT_TRUE(pass.RemoveObject(a));
  EXPECT_EQ(DrawnAt(), (std::vector<float>{3.0f, 4.0f}));
}

// A thickness of 2 gives 1 / 8.1 with either sign, and 0 gives 10, which is 1 / 0.1. The divisor
// is thus still 0.1 at zero thickness, and the result stays finite there.
TEST(UtilityPassTest, OutlineAlphaPowerIgnoresTheSignOfTheThickness) {
  EXPECT_FLOAT_EQ(OutlineRenderSection::AlphaPower(-2.0f), 1.0f / 8.1f);
  EXPECT_FLOAT_EQ(OutlineRenderSection::AlphaPower(2.0f), 1.0f / 8.1f);
  EXPECT_FLOAT_EQ(OutlineRenderSection::AlphaPower(0.0f), 10.0f);
}

TEST(UtilityPassTest, OutlineAndGlowsRefuseAWorldWithoutTheirTargets) {
  Base3dWorld world("W");  // attached to no targets
  OutlineRenderSection outline;
  GlowsRenderSection glows;
  // The refusal comes back as the value -1, where the Render calls in these tests answer 1.
  EXPECT_EQ(outline.Initialize(nullptr, &world), -1);
  EXPECT_EQ(glows.Initialize(nullptr, &world), -1);
}

TEST(UtilityPassTest, AScreenCaptureIsOneShotAndSwitchesItselfOff) {
  KIV::CRenderDevice device;
  ScreenCaptureRenderSection pass;
  // No capture asked: off, nothing drawn.
  EXPECT_EQ(pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f), 1);
  // Tests bit 2 alone, the one that lets the pass draw. What the other bits hold before a request
  // is left open.
  EXPECT_EQ(pass.GetActiveMask() & 2u, 0u);
  struct Receiver : ScreenCaptureRenderSection::IReceiver {
    int calls = 0;
    void OnCaptured(KIV::ITexture*) override { ++calls; }
  } receiver;
  auto* capture = KIV::NewObject<KIV::ITexture2d>("Capture", 8u, 8u, 1u, 0u);
  // The request itself turns the pass on: the active mask becomes 3, bits 1 and 2, with no call to
  // set a mask. The render that delivers the texture clears bit 2 again.
  pass.RequestCapture(capture, nullptr, &receiver);
  EXPECT_EQ(pass.GetActiveMask(), 3u);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(receiver.calls, 1);
  EXPECT_EQ(pass.GetActiveMask() & 2u, 0u);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(receiver.calls, 1) << "the texture was dropped";
  // Gives up the reference from NewObject, which the test held throughout so that the texture
  // outlives the pass's use of it.
  capture->Release();
}

TEST(MaterialBindingListTest, ASemanticAndKindAreBoundOnce) {
  MaterialBindingList list;
  EXPECT_EQ(list.AddFloat(0, 0x100u, 1.0f), 0);
  EXPECT_EQ(list.AddVector4(1, 0x200u, KIV::GVector4{}), 1);
  EXPECT_EQ(list.Capacity(), 16) << "the first append grows the array to 16";
  // An entry is known by its first two arguments together, and 0 with 0x100 is taken. The match
  // sits at index 0, yet the answer is 1, the last index of the two entries, so the result doesn't
  // tell where the match is. The new value 2.0 adds nothing to the count.
  EXPECT_EQ(list.AddFloat(0, 0x100u, 2.0f), 1) << "no new entry; the last index";
  EXPECT_EQ(list.AddFloat(2, 0x100u, 2.0f), 2) << "another kind is another binding";
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.GetAt(0)->enabled);
  EXPECT_TRUE(list.GetAt(0)->notRegistered);
  // Three of the four calls above added an entry, at 0 to 2. An index equal to the count gives
  // null.
  EXPECT_EQ(list.GetAt(3), nullptr);
}

TEST(CameraTest, PerspectiveProjectionAndFrustum) {
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  EXPECT_NEAR(camera->GetVerticalFOVDeg(), 60.0f, 1e-3f);
  // Has to follow the projection, since the frustum is made from it, and come before the
  // visibility checks below that read it.
  camera->UpdateWorldFrustum();
  const float* p = camera->GetProjMatrix();
  // The vertical scale is one over the tangent of half the field of view: half of 60 degrees is pi
  // / 6, which gives about 1.732.
  EXPECT_NEAR(p[5], 1.0f / std::tan(3.14159265f / 6.0f), 1e-4f);
  // A 1 here carries the view z into w, so points ahead have positive z.
  EXPECT_FLOAT_EQ(p[11], 1.0f);
  // The camera looks down +z: an object ahead is seen, one behind or beyond the far plane is not.
  struct Case {
    float z, x;
    bool seen;
  } const kCases[] = {{10.0f, 0.0f, true}, {-10.0f, 0.0f, false}, {200.0f, 0.0f, false}, {10.0f, 50.0f, false},
                      {10.0f, 10.5f, true}};
  // At z 10 the view reaches 10 * tan(30°), about 5.77, up and down, and 16 / 9 of that, about
  // 10.26, to each side. A centre at x 10.5 lies just outside, but its sphere of radius 1 reaches
  // in, so it is seen; at x 50 it doesn't. At z 200 it is far past the far plane at 100.
  for (const Case& c : kCases) {
    KIV::CObject3d object("O");
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.x, 0, c.z, 1};
    object.SetLocalMatrix(m);
    // The sphere is centred on the object's own origin, so the translation set above is its centre
    // in the world.
    object.SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(object.IsVisible(camera->GetWorldFrustum()), c.seen) << c.z << " " << c.x;
  }
  camera->Release();
}

class WorldCameraTest : public xmltest::XmlFolderTest {
 protected:
  // The configuration holds nothing but the root element and a name, so what the tests find beyond
  // that comes from defaults. The base set-up goes first because the file is written through the
  // fixture, and the parse option is set before any load.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\"/>");
  }
};

TEST_F(WorldCameraTest, TheConfigurationMakesOneCameraPerViewport) {
  // A new world for each count, so the second round can't count a camera left by the first.
  for (int viewports : {1, 2}) {
    Base3dWorld world("W");
    ASSERT_TRUE(world.LoadConfiguration("World.xml", "", "", viewports));
    ASSERT_EQ(world.GetNumberOfCameras(), viewports);
    KIV::CCamera* first = world.GetCurrentCamera(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetClassID(), Base3dWorld::kCameraClassId);
    EXPECT_NEAR(first->GetVerticalFOVDeg(), 60.0f, 1e-3f) << "an environment without a field of view";
    if (viewports == 2) {
      KIV::CCamera* second = world.GetCurrentCamera(1);
      // The second viewport has a camera object of its own. It shares the field of view of the
      // first, not the pointer.
      EXPECT_NE(second, first);
      EXPECT_NEAR(second->GetVerticalFOVDeg(), 60.0f, 1e-3f) << "a copy of camera 0";
    }
  }
}

TEST_F(WorldCameraTest, APassTakesTheLightingOfItsCategory) {
  Base3dWorld world("W");
  ASSERT_TRUE(world.LoadConfiguration("World.xml", "", "", 1));
  SceneEnvSettings* environment = world.GetEnvironment();
  ASSERT_NE(environment, nullptr);
  CustomLighting vehicle;
  // The lighting is filed under an object id made from the name, while the pass is given the
  // 64-bit hash of the same name. Both have to come from the same spelling for the pass to find
  // it.
  vehicle.Category = CObjectId("Vehicle");
  ASSERT_TRUE(environment->Lighting.CustomLightings.PushBack(vehicle));
  DefaultRenderSection pass;
  pass.SetLightingCategory(KIV::Hash64("Vehicle"));
  // The category is turned into a lighting here, which is why the call is repeated after each
  // change of category below.
  pass.AttachLighting(&world);
  // Compares addresses: the pass points into the environment's own list, not at the local vehicle,
  // so the environment has to outlive that use.
  EXPECT_EQ(pass.GetLighting(), &environment->Lighting.CustomLightings[0]);
  pass.SetLightingCategory(KIV::Hash64("Track"));  // no such lighting: the default one
  pass.AttachLighting(&world);
  EXPECT_EQ(pass.GetLighting(), &environment->Lighting.DefaultLighting);
  // Without a world the pass lets go of the earlier lighting and doesn't fall back on the default
  // one.
  pass.AttachLighting(nullptr);
  EXPECT_EQ(pass.GetLighting(), nullptr);
}

// The count can't be worked out from a 32-bit byte size. 0x40000000 records of 8 bytes make 2^33,
// which wraps to 0, and 0x10000001 records of 48 wrap to 48 bytes, which would pass for a single
// record. No records or no stride still means one instance, so a mesh with an empty instance
// buffer doesn't vanish.
TEST(DrawLoopTest, AnInstanceBufferDrawsOneInstancePerRecordAndOneWithoutRecords) {
  struct Case {
    KIV::uint32 records;
    KIV::uint32 stride;
    KIV::uint32 instances;
  };
  // The last two: records times stride pass 2^32 bytes, and the count stays the records'.
  const Case cases[] = {{4u, 16u, 4u},          {1u, 64u, 1u},          {4u, 0u, 1u},
                        {0u, 16u, 1u},          {0u, 0u, 1u},           {0x40000000u, 8u, 0x40000000u},
                        {0x10000001u, 48u, 0x10000001u}};
  for (const Case& c : cases) {
    EXPECT_EQ(CWorldRenderSection::InstanceCount(c.records, c.stride), c.instances)
        << c.records << " records of " << c.stride << " bytes";
  }
}

TEST(DrawLoopTest, AnInstancedMeshWithoutAStrideIsDrawnOnce) {
  KIV::CRenderDevice device;
  DefaultRenderSection pass;
  auto* mesh = KIV::NewObject<KIV::CMesh>("M", 3u);
  // Four records with a stride of 0, the case for which InstanceCount answers 1.
  auto* instances = KIV::NewObject<KIV::IVertexBuffer>(4u, 0u);
  mesh->SetInstanceBuffer(instances);
  // The draw below still needs the buffer, so from here on the mesh has to be the one that holds
  // it.
  instances->Release();
  RenderItem item;
  item.mesh = mesh;
  // Shares the mesh of the first item, so the one draw counted below also shows that a disabled
  // item is passed over.
  RenderItem hidden;
  hidden.mesh = mesh;
  hidden.enabled = 0;
  RenderItem* items[] = {&item, &hidden};
  RenderList list{2, items};
  device.ClearDrawLog();
  EXPECT_EQ(pass.DrawPrimitiveList(&list, &device, false), 1);
  int draws = 0;
  for (const auto& call : device.GetDrawLog()) draws += call.call == "DrawIndexedPrimitive" ? 1 : 0;
  EXPECT_EQ(draws, 1);
  mesh->Release();
}

// Every plug-in's items are drawn at their object's world product, the one they were sorted and
// culled by: a child under a scaled, moved parent at local x parent, an object without a parent at
// its local matrix bit for bit.
TEST(DrawLoopTest, ItemsAreDrawnAtTheirObjectsWorldMatrix) {
  const float parentAt[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
  const float childAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  // The child's matrix times the parent's: the scale of 2 applies to the child's offset before the
  // parent's is added, so x is 1 * 2 + 10 = 12, y is 2 * 2 + 20 = 24 and z is 3 * 2 + 30 = 36. The
  // other order would give 11, 22, 33.
  const float childWorld[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 12, 24, 36, 1};
  // Values such as 0.1, 1 / 3 and 1e-7 have no exact binary form, so a detour through further
  // arithmetic is likely to show in the last bits. The byte comparison below would also catch a
  // zero whose sign changed.
  const float loneAt[16] = {0.1f, 0.7f, 0, 0, -0.7f, 0.1f, 0, 0, 0, 0, 1.0f / 3.0f, 0, 5.3f, -0.9f, 1e-7f, 1};
  KIV::CObject3d* parent = KIV::NewObject<KIV::CObject3d>("Parent");
  KIV::CObject3d* child = KIV::NewObject<KIV::CObject3d>("Child");
  KIV::CObject3d* lone = KIV::NewObject<KIV::CObject3d>("Lone");
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Mesh");
  KIV::Material* material = KIV::NewObject<KIV::Material>("Mat");
  mesh->AddMaterial(material);
  material->Release();
  parent->SetLocalMatrix(parentAt);
  child->SetLocalMatrix(childAt);
  lone->SetLocalMatrix(loneAt);
  child->SetMesh(mesh);
  lone->SetMesh(mesh);
  // From here the references move on: the two objects hold the mesh, the parent holds the child
  // and the list holds the lone object. The test keeps just its reference to the parent.
  mesh->Release();
  parent->AddChild(child);
  child->Release();
  PlugInObjectList objects;
  objects.Add(child);
  objects.Add(lone);
  lone->Release();
  for (KIV::uint32 kind : {CWRSPlugInInterface::kSortId, CWRSPlugInInterface::kPresortId,
                           CWRSPlugInInterface::kRealtimePresortId}) {
    std::unique_ptr<CWRSPlugInInterface> plugIn(CWRSPlugInInterface::Create(kind, 0));
    ASSERT_NE(plugIn, nullptr);
    plugIn->SetObjects(&objects);
    DefaultRenderSection pass;
    KIV::CRenderDevice device;
    device.ClearDrawLog();
    // The list comes from the plug-in and is drawn at once, while the plug-in is still alive.
    ASSERT_EQ(pass.DrawPrimitiveList(plugIn->GetRenderList(nullptr, 0, nullptr, nullptr), &device, false), 1);
    std::vector<KIV::CRenderDevice::DrawCall> draws;
    for (const auto& call : device.GetDrawLog()) {
      if (call.call == "DrawIndexedPrimitive") draws.push_back(call);
    }
    // Two draws are needed before they are indexed. The child was added first, so for each plug-in
    // it is draw 0 and the lone object draw 1.
    ASSERT_EQ(draws.size(), 2u) << kind;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(draws[0].world[i], childWorld[i]) << kind << " child, element " << i;
    EXPECT_EQ(std::memcmp(draws[1].world, loneAt, sizeof loneAt), 0) << kind << " lone object";
  }
  // The list is emptied before the parent goes, as the parent's release may take the child with
  // it.
  objects.RemoveAll();
  parent->Release();
}

// Without a log the loop leaves the device at the world matrix of the last item it drew with an
// object, as it does with one; with the log each draw still records its own item's matrix.
TEST(DrawLoopTest, TheDeviceEndsAtTheLastDrawnItemsWorldMatrixWithOrWithoutTheLog) {
  const float firstAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const float secondAt[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  // Comes after the second object in the list with a scale of its own, so placing it by mistake
  // would show in the final transform.
  const float hiddenAt[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 7, 8, 9, 1};
  KIV::CObject3d* first = KIV::NewObject<KIV::CObject3d>("First");
  KIV::CObject3d* second = KIV::NewObject<KIV::CObject3d>("Second");
  KIV::CObject3d* hidden = KIV::NewObject<KIV::CObject3d>("Hidden");
  first->SetLocalMatrix(firstAt);
  second->SetLocalMatrix(secondAt);
  hidden->SetLocalMatrix(hiddenAt);
  auto* mesh = KIV::NewObject<KIV::CMesh>("M", 3u);
  RenderItem items[4];
  for (RenderItem& item : items) item.mesh = mesh;
  items[0].object = first;
  items[1].object = second;
  items[2].object = hidden;  // disabled: neither drawn nor placed
  items[2].enabled = 0;
  // items[3] has no object and keeps the last placement
  RenderItem* pointers[] = {&items[0], &items[1], &items[2], &items[3]};
  RenderList list{4, pointers};
  DefaultRenderSection pass;
  for (bool logs : {false, true}) {
    KIV::CRenderDevice::SetLogsKept(logs);
    KIV::CRenderDevice device;
    device.ClearDrawLog();
    EXPECT_EQ(pass.DrawPrimitiveList(&list, &device, false), 1);
    float world[16];
    device.GetTransform(0, world);
    // The last enabled item that has an object is the second, so its matrix stays whether or not
    // the draws are logged.
    EXPECT_EQ(std::memcmp(world, secondAt, sizeof world), 0) << "logs " << logs;
    std::vector<KIV::CRenderDevice::DrawCall> draws;
    for (const auto& call : device.GetDrawLog()) {
      if (call.call == "DrawIndexedPrimitive") draws.push_back(call);
    }
    // Three of the four items are enabled: the first, the second and the one without an object,
    // which is drawn at the second's matrix. With logs off nothing is recorded, so the loop goes
    // on before it would index an empty vector.
    ASSERT_EQ(draws.size(), logs ? 3u : 0u);
    if (!logs) continue;
    EXPECT_EQ(std::memcmp(draws[0].world, firstAt, sizeof firstAt), 0);
    EXPECT_EQ(std::memcmp(draws[1].world, secondAt, sizeof secondAt), 0);
    EXPECT_EQ(std::memcmp(draws[2].world, secondAt, sizeof secondAt), 0);
  }
  // The switch is static and outlives this test, so it is left on for those that count draws.
  KIV::CRenderDevice::SetLogsKept(true);
  mesh->Release();
  first->Release();
  second->Release();
  hidden->Release();
}

TEST(DrawLoopTest, TheLowQualityDistanceSendsFarModelsToTheirDistantLevel) {
  // LowQualityDistance 30: a model 40 away takes the distant level, one 20 away the chosen one.
  DefaultRenderSection pass;
  // The limit is given squared, 900. The model at 40 has 1600 and is over it, the one at 20 has
  // 400 and is under.
  pass.SetLowQualityDistanceSquared(30.0f * 30.0f);
  pass.SetLowQualityModels(true);
  pass.SetLodMode(2);  // the default level, 2, is chosen
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  std::vector<KIV::CLODModel3d*> models;
  for (float distance : {40.0f, 20.0f}) {
    auto* model = KIV::NewObject<KIV::CLODModel3d>("L");
    // Five levels, so the distant level 3, one past the chosen 2, exists.
    for (int level = 0; level < 5; ++level) model->AddLevel(10.0f * static_cast<float>(level + 1), nullptr);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, distance, 1};
    model->SetLocalMatrix(m);
    // Starts at 0, which is neither the chosen level nor the distant one, so both the change and
    // the return to it can be seen.
    model->SetActiveLOD(0);
    ASSERT_TRUE(pass.AddObject(model));
    models.push_back(model);
  }
  // Fills the entries read below, so it has to come after both models are in the pass.
  pass.RebuildLODLists();
  ASSERT_EQ(pass.GetLodEntries().size(), 2u);
  EXPECT_EQ(pass.GetLodEntries()[0].chosen, 2);
  EXPECT_EQ(pass.GetLodEntries()[0].distant, 3);
  // The camera was not moved after it was made, so a model's z serves as its distance from it.
  pass.ApplyLowQualityLODs(camera);
  EXPECT_EQ(models[0]->GetActiveLOD(), 3);
  EXPECT_EQ(models[1]->GetActiveLOD(), 2);
  // Gives back the level each model had before, 0, and not the chosen level 2.
  pass.RestoreLODs();
  EXPECT_EQ(models[0]->GetActiveLOD(), 0);
  EXPECT_EQ(models[1]->GetActiveLOD(), 0);
  pass.RemoveAll();
  for (auto* model : models) model->Release();
  camera->Release();
}

TEST(DrawLoopTest, PrecomputedReflectionsKeepAMirrorMatrixPerObject) {
  float m[16];
  // The plane is y - 2 = 0, so y becomes 4 - y while x and z stay. A point at y = 5, three above
  // the plane, goes to -1, three below. The 4 is -2 times the plane's -2 and sits in the
  // translation row.
  CWorldRenderSection::ReflectionMatrixOfPlane(0.0f, 1.0f, 0.0f, -2.0f, m);
  EXPECT_EQ(std::vector<float>(m, m + 16),
            (std::vector<float>{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 4, 0, 1}))
      << "the mirror in y = 2";
  DefaultRenderSection pass;
  // Set before the object is added: its matrix is there straight after AddObject, with no Refresh
  // in between.
  pass.SetReflectionMode(CWorldRenderSection::kReflectionPrecomputed);
  auto* object = KIV::NewObject<KIV::CObject3d>("O");
  ASSERT_TRUE(pass.AddObject(object));
  const float* kept = pass.GetReflectionMatrix(object);
  ASSERT_NE(kept, nullptr);
  EXPECT_FLOAT_EQ(kept[5], -1.0f);
  pass.RequestReflectionRebuild();
  pass.Refresh();
  // Looked up again and not read through kept, since a rebuild may have put the matrix elsewhere.
  EXPECT_NE(pass.GetReflectionMatrix(object), nullptr);
  EXPECT_TRUE(pass.RemoveObject(object));
  EXPECT_EQ(pass.GetReflectionMatrix(object), nullptr);
  // The same object in a pass left in its default mode, which shows that the matrix belongs to the
  // pass and not to the object.
  DefaultRenderSection plain;
  ASSERT_TRUE(plain.AddObject(object));
  EXPECT_EQ(plain.GetReflectionMatrix(object), nullptr) << "only the precomputed mode keeps matrices";
  plain.RemoveAll();
  object->Release();
}

}  // namespace
