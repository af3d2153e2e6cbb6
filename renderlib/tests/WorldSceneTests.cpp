// Scenes made from the world XML's "Scene" records: their passes in record order, their viewports
// from the owner's cameras, the split-screen walk, the enable masks of their entries, the
// visibility bytes their passes get, and the world's frame around them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/scene/WorldScene.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/HeightMap.h"
#include "kiv/meta/Class.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

constexpr KIV::uint32 kRecordingKind = 0x7E570010u;

// A pass that writes what it was called with: its name, the viewport, the camera's viewport height
// and whether it got visibility bytes.
class RecordingPass : public CWorldRenderSection {
 public:
  RecordingPass() : CWorldRenderSection("", kRecordingKind) {}
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility, int, float,
             float) override {
    char line[160];
    std::snprintf(line, sizeof line, "Draw %s %d h%d %s", GetName().c_str(), viewport,
                  camera != nullptr ? camera->GetViewport()[3] : -1, visibility != nullptr ? "bytes" : "null");
    device->LogCall(line);
    lastVisibility = visibility;
    return 1;
  }
  int UpdateVisibility(const std::vector<KIV::CCamera*>&, float, float) override {
    ++visibilityUpdates;
    return 1;
  }
  int visibilityUpdates = 0;
  const KIV::uint8* lastVisibility = nullptr;
};

class WorldSceneTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    CWorldRenderSection::GetRegistry()->Register(kRecordingKind,
                                                 [] { return static_cast<CWorldRenderSection*>(MemNew<RecordingPass>()); });
    RenderTargetParams params;
    params.width = 64;
    params.height = 64;
    targets.Configure(params);
    targets.CreateTargets(&engine);
    KIV::SViewport full;
    full.width = 64;
    full.height = 64;
    targets.SetViewport(full);
  }
  void TearDown() override {
    if (world != nullptr) world->Release();
    CWorldRenderSection::GetRegistry()->Unregister(kRecordingKind);
    xmltest::XmlFolderTest::TearDown();
  }
  // A world of recording passes P1, P2, P3 and the split markers, with the scenes given.
  void Load(const std::string& scenes, int viewports = 1) {
    std::string body;
    for (const char* name : {"P1", "P2", "P3"}) {
      body += std::string("<WorldRenderSection WRSectionName=\"") + name + "\"><ClassId>0x7E570010</ClassId></WorldRenderSection>";
    }
    body += "<WorldRenderSection ClassId=\"SplitScreen\" WRSectionName=\"Split\"/>";
    body += "<WorldRenderSection ClassId=\"SplitScreen\" WRSectionName=\"Split2\"/>";
    Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\">" + body + scenes + "</WorldXmlConfig>");
    world = KIV::NewObject<Base3dWorld>("W");
    world->Attach(&engine, &targets);
    ASSERT_TRUE(world->LoadConfiguration("World.xml", "", "", viewports));
  }
  std::vector<KIV::CCamera*> Cameras(int count) {
    std::vector<KIV::CCamera*> cameras;
    for (int i = 0; i < count; ++i) {
      KIV::CCamera* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
      camera->SetViewport(0, 0, 64, 64, 0.0f, 1.0f);
      camera->SetProjPerspectiveDeg(60.0f, 1.0f, 0.1f, 100.0f);
      cameras.push_back(camera);
    }
    return cameras;
  }
  static void Release(std::vector<KIV::CCamera*>& cameras) {
    for (KIV::CCamera*& camera : cameras) KIV::SafeRelease(camera);
  }
  // The lines of one render that start with the prefix.
  std::vector<std::string> Lines(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& line : device.GetCallLog()) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }
  int RenderFrame() {
    device.ClearCallLog();
    return world->Render(&device, nullptr, 1.0f / 60.0f);
  }

  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  KIV::CRenderDevice device;
  Base3dWorld* world = nullptr;
};

TEST_F(WorldSceneTest, AScenesPassesFollowItsRecordAndItJoinsAtTheNextSynchronisation) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P2\"/><RenderSectionName Name=\"Missing\"/>"
       "<RenderSectionName Name=\"P1\"/></Scene>"
       "<Scene Type=\"Mirror\" ClassId=\"RearviewMirror\"><RenderSectionName Name=\"P1\"/></Scene>");
  world->CreateScene("Nothing", "X", nullptr);
  world->CreateScene("main", "MainScene", nullptr);
  world->CreateScene("Mirror", "MirrorScene", nullptr);  // a kind nobody registered: no scene
  EXPECT_EQ(world->GetSceneCount(), 0) << "queued";
  world->SyncRenderState();
  ASSERT_EQ(world->GetSceneCount(), 1);
  CWorldScene* scene = world->FindScene(KIV::Hash64("MainScene"));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetClassId(), KIV::Hash32("Default"));
  EXPECT_EQ(scene->GetConfiguredName(), "Main");
  ASSERT_EQ(scene->GetSectionCount(), 2);
  EXPECT_EQ(scene->GetSectionAt(0)->GetName(), "P2");
  EXPECT_EQ(scene->GetSectionAt(1)->GetName(), "P1");
  EXPECT_EQ(scene->GetSectionEntry(2), nullptr);
  EXPECT_EQ(scene->GetSectionEntry(-1), nullptr);
  // Not enabled yet: nothing renders.
  EXPECT_EQ(RenderFrame(), 1);
  EXPECT_TRUE(Lines("Pass").empty());
}

TEST_F(WorldSceneTest, ViewportsLieInAGrid) {
  struct Case {
    int cameras;
    std::vector<std::vector<float>> rects;  // x, width, y, height
  } const kCases[] = {
      {1, {{0, 1, 0, 1}}},
      {2, {{0, 1, 0, 0.5f}, {0, 1, 0.5f, 0.5f}}},
      {3, {{0, 1.0f / 3, 0, 1}, {1.0f / 3, 1.0f / 3, 0, 1}, {2.0f / 3, 1.0f / 3, 0, 1}}},
      {4, {{0, 0.5f, 0, 0.5f}, {0.5f, 0.5f, 0, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
  };
  for (const Case& c : kCases) {
    auto* scene = KIV::NewObject<CDefaultWorldScene>();
    scene->m_bSupportSplitScreen = true;
    std::vector<KIV::CCamera*> cameras = Cameras(c.cameras);
    scene->ApplyCameras(cameras);
    ASSERT_EQ(scene->GetViewportCount(), c.cameras);
    for (int v = 0; v < c.cameras; ++v) {
      const CWorldScene::Viewport* viewport = scene->GetViewport(v);
      const std::vector<float>& r = c.rects[static_cast<size_t>(v)];
      EXPECT_FLOAT_EQ(viewport->x, r[0]) << c.cameras << " " << v;
      EXPECT_FLOAT_EQ(viewport->width, r[1]) << c.cameras << " " << v;
      EXPECT_FLOAT_EQ(viewport->y, r[2]) << c.cameras << " " << v;
      EXPECT_FLOAT_EQ(viewport->height, r[3]) << c.cameras << " " << v;
    }
    Release(cameras);
    scene->Release();
  }
  // Without split-screen support two cameras give one viewport, the first camera's.
  auto* scene = KIV::NewObject<CDefaultWorldScene>();
  std::vector<KIV::CCamera*> cameras = Cameras(2);
  scene->ApplyCameras(cameras);
  ASSERT_EQ(scene->GetViewportCount(), 1);
  EXPECT_EQ(scene->GetCameras()[0], cameras[0]);
  EXPECT_FLOAT_EQ(scene->GetViewport(0)->height, 1.0f);
  Release(cameras);
  scene->Release();
}

TEST_F(WorldSceneTest, TheSplitBlockIsWalkedOncePerViewportInItsHalf) {
  Load("<Scene Type=\"Race\" SupportSplitScreen=\"true\"><RenderSectionName Name=\"P1\"/><RenderSectionName Name=\"Split\"/>"
       "<RenderSectionName Name=\"P2\"/><RenderSectionName Name=\"Split2\"/><RenderSectionName Name=\"P3\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(2);
  world->CreateScene("Race", "RaceScene", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  EXPECT_EQ(RenderFrame(), 1);
  EXPECT_EQ(Lines("Draw"), (std::vector<std::string>{"Draw P1 0 h64 bytes", "Draw P2 0 h32 bytes", "Draw P2 1 h32 bytes",
                                                     "Draw P3 0 h64 bytes"}));
  const std::vector<std::string> passes = Lines("Pass");
  ASSERT_EQ(passes.size(), 7u);
  EXPECT_EQ(passes[1].find("Pass RaceScene Split 0x5CF624C0 viewport 0"), 0u);
  EXPECT_EQ(passes[3].find("Pass RaceScene Split 0x5CF624C0 viewport 1"), 0u);
  EXPECT_EQ(passes[5].find("Pass RaceScene Split2 0x5CF624C0 viewport 0"), 0u);
  // Two runs give one log.
  const std::vector<std::string> first = device.GetCallLog();
  world->SyncRenderState();
  RenderFrame();
  EXPECT_EQ(device.GetCallLog(), first);
  Release(cameras);
}

TEST_F(WorldSceneTest, EntryMasksSplitTheVisibilityUpdateFromTheDrawing) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" VisibilityCheckType=\"SkipVisibility\"/>"
       "<RenderSectionName Name=\"P2\" VisibilityCheckType=\"EachObject\"/><RenderSectionName Name=\"P3\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  scene->SetRenderSectionEnabled(0, 1);   // visibility only
  scene->SetRenderSectionEnabled(2, 0);   // neither
  scene->SetRenderSectionEnabled(7, 0);   // no such entry: ignored
  world->SyncRenderState();
  float time = 0.0f, dt = 1.0f / 60.0f;
  EXPECT_EQ(world->Update(time, dt), 1);
  auto* p1 = static_cast<RecordingPass*>(world->FindRenderSection("P1"));
  auto* p2 = static_cast<RecordingPass*>(world->FindRenderSection("P2"));
  auto* p3 = static_cast<RecordingPass*>(world->FindRenderSection("P3"));
  EXPECT_EQ(p1->visibilityUpdates, 1);
  EXPECT_EQ(p2->visibilityUpdates, 1);
  EXPECT_EQ(p3->visibilityUpdates, 0);
  RenderFrame();
  EXPECT_EQ(Lines("Draw"), (std::vector<std::string>{"Draw P2 0 h64 bytes"}));
  Release(cameras);
}

TEST_F(WorldSceneTest, OneFrustumTestPerObjectFillsEveryPassThatDrawsIt) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" VisibilityCheckType=\"RootObject\"/>"
       "<RenderSectionName Name=\"P2\" VisibilityCheckType=\"EachObject\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  // The camera looks down +z: the first object is ahead, the second behind.
  auto* ahead = KIV::NewObject<KIV::CObject3d>("Ahead");
  auto* behind = KIV::NewObject<KIV::CObject3d>("Behind");
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
  const float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  ahead->SetLocalMatrix(at);
  behind->SetLocalMatrix(back);
  for (const char* name : {"P1", "P2"}) {
    world->FindRenderSection(name)->AddObject(ahead);
    world->FindRenderSection(name)->AddObject(behind);
  }
  world->SyncRenderState();
  RenderFrame();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  EXPECT_EQ(scene->GetGroupCount(0), 2) << "one group per object serves both passes";
  for (int entry = 0; entry < 2; ++entry) {
    const std::vector<KIV::uint8>& bytes = scene->GetSectionEntry(entry)->visibility[0];
    EXPECT_EQ(bytes, (std::vector<KIV::uint8>{1, 0})) << entry;
  }
  for (const char* name : {"P1", "P2"}) world->FindRenderSection(name)->RemoveAll();
  ahead->Release();
  behind->Release();
  Release(cameras);
}

TEST_F(WorldSceneTest, TheBackBufferIsTheSceneTargetWithoutUpscalingAndTheLastPassIsCopied) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" OutputRenderTarget=\"COLOR_DEFAULT\"/>"
       "<RenderSectionName Name=\"P2\" InputRenderTarget=\"COLOR_DEFAULT\" OutputRenderTarget=\"COLOR_BACKBUFFER\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetSectionEntry(1)->outputColour, 2);
  EXPECT_EQ(scene->GetSectionEntry(1)->inputColour, 1);
  RenderFrame();
  const std::vector<std::string> log = device.GetCallLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Scene Main");
  EXPECT_EQ(log.back(), "EndScene Main");
  EXPECT_EQ(Lines("FinalCopy").size(), 1u) << "the scene target without multisampling onto target 3";
  Release(cameras);
}

TEST_F(WorldSceneTest, TheSynchronisationWritesCameraZerosProjectionTermsAndTheFovOverride) {
  Load("<Scene Type=\"Main\" FovOverride=\"55\"><RenderSectionName Name=\"P1\"/></Scene>");
  world->SetCurrentCamera(nullptr, 0);
  world->CreateScene("Main", "Main", nullptr);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  const float* terms = world->GetProjectionTerms();
  EXPECT_EQ(std::vector<float>(terms, terms + 4), (std::vector<float>{0.0f, 1.0f, 1.0f, 1.0f})) << "no camera";
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  for (float ignored : {-1.0f, 0.0f}) {
    world->SetFovOverride(ignored);
    world->SyncRenderState();
    EXPECT_FLOAT_EQ(scene->m_fFovOverride, 55.0f) << ignored;
  }
  world->SetFovOverride(30.0f);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(scene->m_fFovOverride, 30.0f);
  // A scene without viewports draws nothing and answers 1.
  EXPECT_EQ(RenderFrame(), 1);
  EXPECT_TRUE(Lines("Pass").empty());
}

TEST_F(WorldSceneTest, InTheQAModeASceneMayEndWithThePassWithoutFlags) {
  for (bool qa : {false, true}) {
    SCOPED_TRACE(qa);
    if (qa) Write("data/OfficQA.qaf", "[CONFIG]\n");
    ResetOfficialQAModeForTests();
    if (world != nullptr) world->Release();
    world = nullptr;
    Load("<Scene Type=\"Main\" AddNoFlagRenderSection=\"true\"><RenderSectionName Name=\"P1\"/></Scene>");
    CWorldRenderSection* noFlag = world->FindRenderSection(KIV::Hash64("RenderSectionNoFlag"));
    EXPECT_EQ(noFlag != nullptr, qa);
    world->CreateScene("Main", "Main", nullptr);
    world->SyncRenderState();
    CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetSectionCount(), qa ? 2 : 1);
    if (qa) {
      EXPECT_EQ(scene->GetSectionAt(1), noFlag);
      EXPECT_EQ(scene->GetSectionEntry(1)->visibilityCheck, kRootObject);
      std::vector<CWorldRenderSection*> filed;
      world->GetSectionsByFlag("RENDERSECTIONNOFLAG", filed);
      EXPECT_EQ(filed, (std::vector<CWorldRenderSection*>{noFlag}));
    }
  }
  ResetOfficialQAModeForTests();
}

TEST(WorldDebugCameraTest, TheRecordIsReflectedAndAnIdleDebugCameraChangesNothing) {
  KIV::Metadata::Class* meta = Base3dWorld::EngrabberData::GetMetadata();
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetName(), "Base3DWorld_EngrabberData");
  Base3dWorld world("W");
  EXPECT_EQ(world.GetEngrabberData().CameraIndex, -1);
  KIV::CCamera* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  world.SetCurrentCamera(camera, 0);
  camera->Release();
  world.GetEngrabberData().CameraIndex = 5;  // beyond the last camera: every camera is fed
  float time = 0.0f, dt = 1.0f / 60.0f;
  EXPECT_EQ(world.Update(time, dt), 1);
  EXPECT_FALSE(world.GetDebugCamera().IsActive());
  EXPECT_FLOAT_EQ(world.GetEngrabberData().DegFocal, 0.0f);
}

TEST(WorldHeightMapTest, AWorldStartsFlat) {
  Base3dWorld world("W");
  IHeightMap* heights = world.GetHeightMap();
  ASSERT_NE(heights, nullptr);
  EXPECT_FLOAT_EQ(heights->GetHeight(12.0f, -3.0f), 0.0f);
  EXPECT_EQ(heights->GetEncodedSample(1.0f, 1.0f), 0u);
  EXPECT_EQ(&heights->GetHeightRange(), &heights->GetHeightRange()) << "one shared range";
  IHeightMap* copy = heights->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, heights);
  copy->Release();
}

}  // namespace
