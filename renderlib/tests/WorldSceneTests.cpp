// Scenes made from the world XML's "Scene" records: their passes in record order, their viewports
// from the owner's cameras, the split-screen walk, the enable masks of their entries, the
// visibility bytes their passes get, and the world's frame around them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/World.h"
#include "kiv/render/afx/AfterFX.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/ParticleToTextureRenderSection.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/passes/VisibilityPasses.h"
#include "renderlib/passes/WaterPasses.h"
#include "kiv/render/WaterMesh.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/scene/WorldScene.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "renderlib/world/WorldConfigXml.h"
#include "renderlib/world/HeightMap.h"
#include "kiv/meta/Class.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

constexpr KIV::uint32 kRecordingKind = 0x7E570010u;

// A pass that writes what it was called with: its name, the viewport, the camera's viewport height
// and whether it got visibility bytes, which it reads for each of its objects as the drawing passes do.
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
    seen.clear();
    if (visibility != nullptr) seen.assign(visibility, visibility + GetObjects().GetSize());
    return 1;
  }
  int UpdateVisibility(const std::vector<KIV::CCamera*>&, float, float) override {
    ++visibilityUpdates;
    return 1;
  }
  int visibilityUpdates = 0;
  const KIV::uint8* lastVisibility = nullptr;
  std::vector<KIV::uint8> seen;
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
  void Load(const std::string& scenes, int viewports = 1, const std::string& sections = "") {
    std::string body = sections;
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
  // The resolve flags of each pass line of one render, in walk order.
  std::string RenderedResolveFlags() {
    RenderFrame();
    std::string flags;
    for (const std::string& line : Lines("Pass")) flags += line.substr(line.rfind(' ') + 1) + " ";
    return flags;
  }

  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  KIV::CRenderDevice device;
  Base3dWorld* world = nullptr;
};

TEST_F(WorldSceneTest, AScenesPassesFollowItsRecordAndItJoinsAtTheNextSynchronisation) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P2\"/><RenderSectionName Name=\"Missing\"/>"
       "<RenderSectionName Name=\"P1\"/></Scene>"
       "<Scene Type=\"Mirror\" ClassId=\"UnregisteredKind\"><RenderSectionName Name=\"P1\"/></Scene>");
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
  // A child of the object ahead, drawn by the root pass only: its byte takes its root's answer, so
  // the groups serve runs of three and two bytes.
  auto* child = KIV::NewObject<KIV::CObject3d>("Child");
  ahead->AddChild(child);
  world->FindRenderSection("P1")->AddObject(child);
  world->SyncRenderState();
  RenderFrame();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  EXPECT_EQ(scene->GetGroupCount(0), 2) << "one group per object serves both passes";
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], (std::vector<KIV::uint8>{1, 0, 1}));
  EXPECT_EQ(scene->GetSectionEntry(1)->visibility[0], (std::vector<KIV::uint8>{1, 0}));
  // The camera turned round: every byte follows.
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  cameras[0]->SetLocalMatrix(turned);
  world->SyncRenderState();
  RenderFrame();
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], (std::vector<KIV::uint8>{0, 1, 0}));
  EXPECT_EQ(scene->GetSectionEntry(1)->visibility[0], (std::vector<KIV::uint8>{0, 1}));
  for (const char* name : {"P1", "P2"}) world->FindRenderSection(name)->RemoveAll();
  child->Release();
  ahead->Release();
  behind->Release();
  Release(cameras);
}

// A pass that draws its objects in view or not (as the pass without flags does): the culling makes
// no group for it, and an object that only it holds is never tested.
class BlindPass : public RecordingPass {
 public:
  bool ReadsVisibility() const override { return false; }
};
constexpr KIV::uint32 kBlindKind = 0x7E570011u;

TEST_F(WorldSceneTest, APassThatReadsNoAnswersGetsNoGroupsAndTheOthersStillGetTheirs) {
  CWorldRenderSection::GetRegistry()->Register(kBlindKind, [] { return static_cast<CWorldRenderSection*>(MemNew<BlindPass>()); });
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" VisibilityCheckType=\"EachObject\"/>"
       "<RenderSectionName Name=\"Blind\" VisibilityCheckType=\"RootObject\"/></Scene>",
       1, "<WorldRenderSection WRSectionName=\"Blind\"><ClassId>0x7E570011</ClassId></WorldRenderSection>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  // Ahead of the camera (+z) and behind it; both passes hold the first two, the blind one a third.
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
  const float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  auto* ahead = KIV::NewObject<KIV::CObject3d>("Ahead");
  auto* behind = KIV::NewObject<KIV::CObject3d>("Behind");
  auto* blindOnly = KIV::NewObject<KIV::CObject3d>("BlindOnly");
  ahead->SetLocalMatrix(at);
  behind->SetLocalMatrix(back);
  blindOnly->SetLocalMatrix(at);
  CWorldRenderSection* p1 = world->FindRenderSection("P1");
  CWorldRenderSection* blind = world->FindRenderSection("Blind");
  ASSERT_NE(blind, nullptr);
  for (KIV::CObject3d* object : {ahead, behind}) {
    p1->AddObject(object);
    blind->AddObject(object);
  }
  blind->AddObject(blindOnly);
  world->SyncRenderState();
  RenderFrame();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetGroupCount(0), 2) << "the objects of the pass that reads its answers";
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], (std::vector<KIV::uint8>{1, 0}));
  // The blind pass still draws with bytes for each of its objects, none of them written.
  auto* recorded = static_cast<BlindPass*>(blind);
  EXPECT_NE(recorded->lastVisibility, nullptr);
  EXPECT_EQ(recorded->seen, (std::vector<KIV::uint8>{0, 0, 0}));
  // The camera turned round: the other pass's bytes follow.
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  cameras[0]->SetLocalMatrix(turned);
  world->SyncRenderState();
  RenderFrame();
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], (std::vector<KIV::uint8>{0, 1}));
  p1->RemoveAll();
  blind->RemoveAll();
  ahead->Release();
  behind->Release();
  blindOnly->Release();
  Release(cameras);
  CWorldRenderSection::GetRegistry()->Unregister(kBlindKind);
}

// The culling writes a group's bytes only when its answer is not the one they hold: frame after
// frame, with runs of answers that stand and single ones that change, and when the groups are made
// anew over the same objects with a pass's bytes new, every byte must hold its object's answer.
TEST_F(WorldSceneTest, EveryFrameTheBytesHoldTheirObjectsAnswersWrittenOrKept) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" VisibilityCheckType=\"EachObject\"/>"
       "<RenderSectionName Name=\"P2\" VisibilityCheckType=\"EachObject\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  // Ten objects, more than one run of eight groups, ahead of the camera (+z) or behind it.
  std::vector<KIV::CObject3d*> objects;
  std::vector<bool> ahead;
  const auto place = [&](size_t i, bool inFront) {
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, inFront ? 10.0f : -10.0f, 1};
    objects[i]->SetLocalMatrix(at);
    ahead[i] = inFront;
  };
  for (size_t i = 0; i < 10; ++i) {
    objects.push_back(KIV::NewObject<KIV::CObject3d>("Object"));
    ahead.push_back(false);
    place(i, i % 3 == 0);
    world->FindRenderSection("P1")->AddObject(objects[i]);
  }
  bool facing = true;  // the camera looks down +z
  const auto frame = [&]() {
    world->SyncRenderState();
    RenderFrame();
  };
  frame();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));  // joined at the first synchronisation
  ASSERT_NE(scene, nullptr);
  const auto bytesHold = [&](const char* what, int entry) {
    SCOPED_TRACE(what);
    std::vector<KIV::uint8> want;
    for (size_t i = 0; i < objects.size(); ++i) want.push_back(ahead[i] == facing ? 1 : 0);
    EXPECT_EQ(scene->GetSectionEntry(entry)->visibility[0], want);
  };
  const auto bytesFollow = [&](const char* what, int entry) {
    frame();
    bytesHold(what, entry);
  };
  bytesHold("first frame", 0);
  bytesFollow("nothing moved", 0);
  place(2, true);  // within the first run
  place(9, true);  // after the runs
  bytesFollow("two objects crossed", 0);
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  cameras[0]->SetLocalMatrix(turned);
  facing = false;
  bytesFollow("the camera turned", 0);
  // The second pass takes the same objects: the groups are made again as they were, and the pass's
  // new bytes must get the answers the groups already gave.
  for (KIV::CObject3d* object : objects) world->FindRenderSection("P2")->AddObject(object);
  scene->ReleaseObjectLists();
  bytesFollow("the groups made anew", 1);
  bytesFollow("and for the first pass", 0);
  for (const char* name : {"P1", "P2"}) world->FindRenderSection(name)->RemoveAll();
  for (KIV::CObject3d* object : objects) object->Release();
  Release(cameras);
}

// Objects given to a pass after its groups were made, with no release of the object lists: the
// pass still gets one byte per object, each with its object's answer.
TEST_F(WorldSceneTest, APassGivenObjectsAfterItsGroupsWereMadeGetsBytesForEveryObject) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" VisibilityCheckType=\"EachObject\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  // The camera looks down +z.
  const auto placed = [](const char* name, float z) {
    auto* object = KIV::NewObject<KIV::CObject3d>(name);
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    object->SetLocalMatrix(at);
    return object;
  };
  std::vector<KIV::CObject3d*> objects = {placed("Ahead", 10.0f)};
  auto* pass = static_cast<RecordingPass*>(world->FindRenderSection("P1"));
  pass->AddObject(objects[0]);
  world->SyncRenderState();
  RenderFrame();
  ASSERT_EQ(pass->seen, (std::vector<KIV::uint8>{1}));
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetGroupCount(0), 1);

  objects.push_back(placed("AlsoAhead", 20.0f));
  objects.push_back(placed("Behind", -10.0f));
  pass->AddObject(objects[1]);
  pass->AddObject(objects[2]);
  world->SyncRenderState();
  RenderFrame();
  EXPECT_EQ(pass->seen, (std::vector<KIV::uint8>{1, 1, 0})) << "the new objects are culled with the old";
  EXPECT_EQ(scene->GetGroupCount(0), 3);

  pass->RemoveObject(objects[1]);
  world->SyncRenderState();
  RenderFrame();
  EXPECT_EQ(pass->seen, (std::vector<KIV::uint8>{1, 0})) << "a removed object's byte goes with it";
  EXPECT_EQ(scene->GetGroupCount(0), 2);
  pass->RemoveAll();
  for (KIV::CObject3d* object : objects) object->Release();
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

// ---- PVS queries and after-effect controllers ----------------------------------------------------

namespace {

TEST_F(WorldSceneTest, APVSQueryIsMadeOverTheSourceWorldAndAimedPerViewport) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  float time = 0.0f, step = 1.0f / 60.0f;
  world->Update(time, step);
  EXPECT_EQ(scene->GetPVSVisibility(0), nullptr) << "no PVS world yet";

  // A track with one cell ahead of the camera (looking down +z) and one behind it.
  KIV::CWorld* track = KIV::CWorldManager::Create(KIV::CPVSWorld::kClassId);
  KIV::CBoundingSphere ahead, behind;
  ahead.Set(0.0f, 0.0f, 10.0f, 1.0f);
  behind.Set(0.0f, 0.0f, -10.0f, 1.0f);
  track->AddCell(ahead);
  track->AddCell(behind);
  world->SetSourceWorld(track);
  world->Update(time, step);
  KIV::CPVSVisibility* pvs = scene->GetPVSVisibility(0);
  ASSERT_NE(pvs, nullptr);
  EXPECT_EQ(pvs->GetWorld(), track);
  world->Update(time, step);
  EXPECT_EQ(scene->GetPVSVisibility(0), pvs) << "made once";

  scene->AimViewportQuery(0, cameras[0], nullptr, 2.5f, 40);
  EXPECT_FLOAT_EQ(pvs->GetCameraHeight(), 2.5f);
  EXPECT_EQ(pvs->GetVisibilityThreshold(), 40);
  EXPECT_TRUE(pvs->IsCellVisible(0));
  EXPECT_FALSE(pvs->IsCellVisible(1));
  EXPECT_TRUE(scene->GetViewport(0)->pvsUpdated);
  // From a fixed viewer: the camera's frustum, the viewer's position; a negative height is kept out.
  const float viewer[3] = {5.0f, 1.0f, -3.0f};
  scene->AimViewportQuery(0, cameras[0], viewer, -1.0f, 200);
  EXPECT_FLOAT_EQ(pvs->GetCameraHeight(), 2.5f);
  EXPECT_EQ(pvs->GetVisibilityThreshold(), 200);
  EXPECT_FLOAT_EQ(pvs->GetViewerPosition()[0], 5.0f);
  EXPECT_EQ(pvs->GetUpdateCount(), 2);
  scene->AimViewportQuery(1, cameras[0], nullptr, 1.0f, 1);  // no such viewport
  EXPECT_EQ(pvs->GetUpdateCount(), 2);
  world->SyncRenderState();
  EXPECT_FALSE(scene->GetViewport(0)->pvsUpdated) << "cleared by the next refresh";

  // A new source world (or none) drops the queries made over the old one.
  const int references = track->GetRefCount();
  world->SetSourceWorld(nullptr);
  EXPECT_EQ(scene->GetPVSVisibility(0), nullptr);
  EXPECT_EQ(track->GetRefCount(), references - 2) << "the world's and the query's";
  track->Release();
  Release(cameras);
}

constexpr KIV::uint32 kMixer = SectionClass::kAfxMixer;
constexpr KIV::uint32 kFlare = SectionClass::kFlare;
constexpr KIV::uint32 kBloom = SectionClass::kBloom;

// An after-effect pass of a test kind: one controller of its kind per viewport.
template <KIV::uint32 Kind>
class ControllerPass : public CWorldRenderSection {
 public:
  ControllerPass() : CWorldRenderSection("", Kind) {}
  ~ControllerPass() override { Clear(); }
  void SetViewportCount(int count, Base3dWorld* world) override {
    CWorldRenderSection::SetViewportCount(count, world);
    Clear();
    for (int v = 0; v < count; ++v) {
      if constexpr (Kind == kMixer) {
        controllers.push_back(new CZL_AfxMixer());
      } else if constexpr (Kind == kFlare) {
        auto* flare = new CZL_Flare();
        KIV::AFX_EffectBased_Flare* effect = KIV::NewObject<KIV::AFX_EffectBased_Flare>();
        flare->SetEffect(effect);
        effect->Release();
        controllers.push_back(flare);
      } else {
        auto* bloom = new CZL_Bloom();
        KIV::AFX_EffectBased_Bloom* effect = KIV::NewObject<KIV::AFX_EffectBased_Bloom>();
        bloom->SetEffect(effect);
        effect->Release();
        controllers.push_back(bloom);
      }
    }
  }
  CZL_AbstractAfx* GetEffect(int viewport) const override {
    return viewport >= 0 && static_cast<size_t>(viewport) < controllers.size() ? controllers[static_cast<size_t>(viewport)]
                                                                               : nullptr;
  }
  void Clear() {
    for (CZL_AbstractAfx* controller : controllers) delete controller;
    controllers.clear();
  }
  std::vector<CZL_AbstractAfx*> controllers;
};

template <KIV::uint32 Kind>
CWorldRenderSection* MakeControllerPass() {
  return MemNew<ControllerPass<Kind>>();
}
CWorldRenderSection* MakeParticlePass() { return MemNew<ParticleToTextureRenderSection>(""); }

TEST_F(WorldSceneTest, AfterEffectSlotsHoldEachViewportsControllersAndTheMixerGetsItsInputs) {
  // The test kinds stand in for the after-effect passes; whatever was registered comes back after.
  const KIV::uint32 kinds[] = {kMixer, kFlare, kBloom, SectionClass::kParticleToTexture};
  const CWorldRenderSection::Registry::Creator creators[] = {&MakeControllerPass<kMixer>, &MakeControllerPass<kFlare>,
                                                             &MakeControllerPass<kBloom>, &MakeParticlePass};
  CWorldRenderSection::Registry::Creator saved[4];
  for (int i = 0; i < 4; ++i) {
    saved[i] = CWorldRenderSection::GetRegistry()->Find(kinds[i]);
    CWorldRenderSection::GetRegistry()->Register(kinds[i], creators[i]);
  }
  const auto record = [](const char* name, KIV::uint32 kind) {
    char line[200];
    std::snprintf(line, sizeof line, "<WorldRenderSection WRSectionName=\"%s\"><ClassId>0x%08X</ClassId></WorldRenderSection>",
                  name, kind);
    return std::string(line);
  };
  std::string sections = record("Mix1", kMixer) + record("Mix2", kMixer) + record("Flare", kFlare) +
                         record("Bloom", kBloom) + record("Particles", SectionClass::kParticleToTexture);
  Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\">" + sections +
                         "<Scene Type=\"Main\" SupportSplitScreen=\"true\"><RenderSectionName Name=\"Particles\"/>"
                         "<RenderSectionName Name=\"Bloom\"/><RenderSectionName Name=\"Flare\"/>"
                         "<RenderSectionName Name=\"Mix1\"/><RenderSectionName Name=\"Mix2\"/></Scene></WorldXmlConfig>");
  world = KIV::NewObject<Base3dWorld>("W");
  world->Attach(&engine, &targets);
  ASSERT_TRUE(world->LoadConfiguration("World.xml", "", "", 2));
  std::vector<KIV::CCamera*> cameras = Cameras(2);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();  // the scene joins; its passes and viewports follow on the scenes' queue
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->GetViewportCount(), 2);

  EXPECT_EQ(scene->GetAfterEffectSection(CWorldScene::kSlotMixer)->GetName(), "Mix1") << "the first of its class";
  EXPECT_EQ(scene->GetAfterEffectController(CWorldScene::kSlotParticleToTexture, 0), nullptr) << "a slot without controllers";
  for (int v = 0; v < 2; ++v) {
    auto* mixer = dynamic_cast<CZL_AfxMixer*>(scene->GetAfterEffectController(CWorldScene::kSlotMixer, v));
    auto* flare = dynamic_cast<CZL_Flare*>(scene->GetAfterEffectController(CWorldScene::kSlotFlare, v));
    auto* bloom = dynamic_cast<CZL_Bloom*>(scene->GetAfterEffectController(CWorldScene::kSlotBloom, v));
    ASSERT_NE(mixer, nullptr) << v;
    ASSERT_NE(flare, nullptr) << v;
    ASSERT_NE(bloom, nullptr) << v;
    EXPECT_EQ(mixer, scene->GetAfterEffectSection(CWorldScene::kSlotMixer)->GetEffect(v));
    EXPECT_EQ(mixer->m_iCombiningSections, 2) << "two mixer passes in the scene";
    EXPECT_EQ(mixer->GetFlareEffect(), flare->GetEffect()) << v;
    EXPECT_EQ(mixer->GetBloomEffect(), bloom->GetEffect()) << v;
    EXPECT_EQ(bloom->GetUserSource(), scene->GetAfterEffectSection(CWorldScene::kSlotParticleToTexture));
  }
  // Each refresh hands the same inputs again: the mixer holds one reference on each.
  KIV::AFX_EffectBased_Flare* flareEffect =
      dynamic_cast<CZL_Flare*>(scene->GetAfterEffectController(CWorldScene::kSlotFlare, 0))->GetEffect();
  const int references = flareEffect->GetRefCount();
  world->SyncRenderState();
  EXPECT_EQ(flareEffect->GetRefCount(), references);

  // One camera: the slots keep their passes, the controllers follow the new count.
  std::vector<KIV::CCamera*> one = Cameras(1);
  scene->SetCamera(one);
  world->SyncRenderState();
  EXPECT_EQ(scene->GetViewportCount(), 1);
  EXPECT_NE(scene->GetAfterEffectController(CWorldScene::kSlotMixer, 0), nullptr);
  EXPECT_EQ(scene->GetAfterEffectController(CWorldScene::kSlotMixer, 1), nullptr);

  world->Release();
  world = nullptr;
  for (int i = 0; i < 4; ++i) {
    if (saved[i] != nullptr) CWorldRenderSection::GetRegistry()->Register(kinds[i], saved[i]);
    else CWorldRenderSection::GetRegistry()->Unregister(kinds[i]);
  }
  Release(cameras);
  Release(one);
}

}  // namespace

namespace {

TEST_F(WorldSceneTest, WhileItRendersTheSynchronisationRunsTheWorldsAnimatorsOnTheScaledFrameTime) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\"/></Scene>");
  KIV::CAnimation* animation = KIV::NewObject<KIV::CAnimation>("Wave", 0.25f, 4);
  KIV::CAnimator* looped = KIV::NewObject<KIV::CAnimator>("Flag");
  KIV::CAnimator* once = KIV::NewObject<KIV::CAnimator>("Gate");
  for (KIV::CAnimator* animator : {looped, once}) {
    animator->SetAnimation(animation);
    world->GetAnimators().Add(animator);
  }
  looped->Play(true);
  once->Play(false);
  world->SetTimeScale(0.5f);
  float time = 0.0f, step = 0.2f;
  world->Update(time, step);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(looped->GetCurrentPlayTime(), 0.0f) << "rendering is off";
  world->SetEnabledAll(3);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(looped->GetCurrentPlayTime(), 0.1f);
  world->SyncRenderState();
  world->SyncRenderState();
  EXPECT_NEAR(looped->GetCurrentPlayTime(), 0.05f, 1e-5f) << "a looping animator wraps round";
  EXPECT_FLOAT_EQ(once->GetCurrentPlayTime(), 0.25f) << "any other stops at the end";
  EXPECT_EQ(once->GetState(), 0);
  EXPECT_FALSE(world->IsSkinPalettePending());
  looped->Release();
  once->Release();
  animation->Release();
}

}  // namespace

namespace {

TEST_F(WorldSceneTest, AWorldWithoutANameTakesTheDefaultIdAndABareEnvironmentName) {
  for (const char* header : {"<WorldXmlConfig>", "<WorldXmlConfig WorldName=\"\">"}) {
    Write("World.xml", std::string("<?xml version=\"1.0\"?>") + header + "</WorldXmlConfig>");
    Base3dWorld* unnamed = KIV::NewObject<Base3dWorld>("W");
    unnamed->Attach(&engine, &targets);
    ASSERT_TRUE(unnamed->LoadConfiguration("World.xml", "", "", 1)) << header;
    EXPECT_EQ(unnamed->GetNameId(), 0x33FF64F132C2B49Dull) << header;
    EXPECT_EQ(unnamed->GetEnvironmentDataName(), "_ENV") << header;
    unnamed->Release();
  }
}

}  // namespace

namespace {

TEST_F(WorldSceneTest, TheAnimationStepRunsTheSourceWorldsAnimatorsOnAWorkerAndTheUpdateWaitsForIt) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\"/></Scene>");
  KIV::CWorld* track = KIV::NewObject<KIV::CWorld>("Track");
  KIV::CAnimation* animation = KIV::NewObject<KIV::CAnimation>("Gate", 10.0f, 2);
  KIV::CAnimator* gate = KIV::NewObject<KIV::CAnimator>("Gate");
  gate->SetAnimation(animation);
  track->GetAnimators().Add(gate);
  world->SetSourceWorld(track);  // starts it
  float time = 0.0f, step = 0.25f;
  world->Update(time, step);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(gate->GetCurrentPlayTime(), 0.0f) << "the update bit is off";
  world->SetEnabledAll(1);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(gate->GetCurrentPlayTime(), 0.25f) << "at once";
  world->SetAnimationUseWorker(true);
  for (int frame = 0; frame < 20; ++frame) {
    world->SyncRenderState();
    EXPECT_TRUE(world->IsAnimationPending());
    world->Update(time, step);
    EXPECT_FALSE(world->IsAnimationPending());
    EXPECT_FLOAT_EQ(gate->GetCurrentPlayTime(), 0.25f * static_cast<float>(frame + 2)) << "ended before the update";
  }
  gate->Release();
  animation->Release();
  track->Release();
}

}  // namespace

namespace {

// Each synchronisation hands the water pass the first camera's place: the surface under it takes
// the wheels collected since, and a camera that leaves it lets its waves go.
TEST_F(WorldSceneTest, TheAnimationStepSimulatesTheWaterUnderTheFirstCamera) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\"/></Scene>", 1,
       "<WorldRenderSection ClassId=\"WaterInteraction\" WRSectionName=\"Water\"/>");
  auto* water = dynamic_cast<WaterInteractionRenderSection*>(world->FindRenderSection("Water"));
  ASSERT_NE(water, nullptr);
  ASSERT_NE(world->GetEnvironment(), nullptr);
  world->GetEnvironment()->PerformanceData.WaterSimulation.EnableSimulation = true;
  water->SetMask(3);
  KIV::CObject3d* pond = KIV::NewObject<KIV::CObject3d>("Pond");
  KIV::WaterMeshController* surface = KIV::NewObject<KIV::WaterMeshController>();
  surface->SetArea(20, 20, 30, 30, 0.0f);
  pond->SetController(surface);
  ASSERT_TRUE(water->AddObject(pond));
  ASSERT_EQ(water->GetWaterCount(), 1);
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  auto place = [&cameras](float x, float z) {
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 3.0f, z, 1};
    cameras[0]->SetLocalMatrix(matrix);
  };
  const float wheel[3] = {24.0f, 0.0f, 25.0f};
  float time = 0.0f, step = 0.04f;
  auto frame = [&] {
    world->Update(time, step);
    water->AddWheelPosition(wheel);
    world->SyncRenderState();
    water->Refresh();  // the scene's refresh of its passes
  };

  // The world's own first camera stands at the origin, off the pond; then the player's camera is
  // over it but the world's updates are off: nothing is chosen.
  world->SetEnabledAll(1);
  ASSERT_NE(world->GetCurrentCamera(0), nullptr);
  frame();
  EXPECT_EQ(water->GetRendered(), nullptr);
  world->SetCurrentCamera(cameras[0], 0);
  place(25.0f, 25.0f);
  world->SetEnabledAll(0);
  frame();
  EXPECT_EQ(water->GetRendered(), nullptr);

  world->SetEnabledAll(1);
  frame();
  EXPECT_EQ(water->GetRendered(), pond) << "chosen, its mesh handed to the draw";
  EXPECT_EQ(surface->GetUpdateCount(), 0) << "not prepared before the first hand-over";
  frame();
  frame();
  EXPECT_EQ(surface->GetUpdateCount(), 2);
  EXPECT_EQ(water->GetSimulatedFrames(), 2);
  EXPECT_EQ(surface->GetWheelPositions(), std::vector<float>({24.0f, 0.0f, 25.0f})) << "this frame's wheel only";

  place(50.0f, 25.0f);
  frame();
  EXPECT_EQ(surface->GetResetCount(), 1) << "the camera left the pond";
  EXPECT_TRUE(surface->GetWheelPositions().empty());
  EXPECT_EQ(surface->GetUpdateCount(), 2);

  world->SetCurrentCamera(nullptr, 0);
  water->RemoveAll();
  surface->Release();
  pond->Release();
  Release(cameras);
}

TEST_F(WorldSceneTest, APassThatWritesNoDepthLosesItsLinearDepthTargetAndTheParityCountsSceneReads) {
  Load("<Scene Type=\"Main\"><RenderSectionName Name=\"P1\" OutputRenderTarget=\"COLOR_DEFAULT\" "
       "OutputDepthTarget=\"DEPTH_DEFAULT\"/>"
       "<RenderSectionName Name=\"P2\" InputRenderTarget=\"COLOR_DEFAULT\" OutputRenderTarget=\"COLOR_DEFAULT\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  const SceneSectionEntry& first = *scene->GetSectionEntry(0);
  RenderTargetSet set;
  EXPECT_FALSE(scene->GetSectionTargets(0, first, set));
  ASSERT_NE(set.colour[1], nullptr) << "the scene colour and its linear depth";
  EXPECT_EQ(set.colourCount, 2);
  // Depth writes off, then on again, then off: the last override decides.
  world->FindRenderSection("P1")->SetRenderStates({{1, 2, 0}, {1, 2, 1}, {1, 2, 0}});
  RenderTargetSet trimmed;
  EXPECT_TRUE(scene->GetSectionTargets(0, first, trimmed));
  EXPECT_NE(trimmed.colour[0], nullptr);
  EXPECT_EQ(trimmed.colour[1], nullptr);
  EXPECT_EQ(trimmed.colourCount, 1);
  world->FindRenderSection("P1")->SetRenderStates({{1, 2, 0}, {1, 2, 1}});
  RenderTargetSet kept;
  EXPECT_FALSE(scene->GetSectionTargets(0, first, kept));
  EXPECT_EQ(kept.colourCount, 2);
  EXPECT_TRUE(scene->HasRenderableSections(0));
  // Built over what a set held: the linear depth comes back into the trimmed set, and a scene without
  // a target manager empties the set.
  EXPECT_FALSE(scene->GetSectionTargets(0, first, trimmed));
  EXPECT_EQ(trimmed.colour[1], kept.colour[1]);
  EXPECT_EQ(trimmed.colourCount, 2);
  CWorldScene* bare = KIV::NewObject<CDefaultWorldScene>();
  EXPECT_FALSE(bare->GetSectionTargets(0, first, kept));
  EXPECT_FALSE(kept.HasTargets());
  EXPECT_EQ(kept.colourCount, 0);
  bare->Release();

  // One pass reads and writes the scene target: parity 1; switched off, parity 0 and nothing to render.
  EXPECT_EQ(scene->UpdateSceneColorParity(), 1);
  world->FindRenderSection("P2")->SetMask(0);
  EXPECT_EQ(scene->UpdateSceneColorParity(), 0);
  world->FindRenderSection("P1")->SetMask(0);
  EXPECT_FALSE(scene->HasRenderableSections(0));
  Release(cameras);
}

// The resolve flags of the auto-resolving scene, as its pass lines give them, follow the passes that
// render and their targets from frame to frame.
TEST_F(WorldSceneTest, AutoResolveFollowsThePassesThatRenderAndTheirTargets) {
  Load("<Scene Type=\"Main\" EnableRenderTargetsAutoResolve=\"true\">"
       "<RenderSectionName Name=\"P1\" OutputRenderTarget=\"COLOR_DEFAULT\"/>"
       "<RenderSectionName Name=\"P2\" OutputRenderTarget=\"COLOR_DEFAULT\"/>"
       "<RenderSectionName Name=\"P3\" InputRenderTarget=\"COLOR_DEFAULT\" OutputRenderTarget=\"COLOR_ENVMAP\"/>"
       "</Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->m_bAutoResolve);
  // P1 and P2 write one run that P3 reads: P2 ends it, and P3 is the last pass.
  EXPECT_EQ(RenderedResolveFlags(), "0 31 31 ");
  EXPECT_EQ(RenderedResolveFlags(), "0 31 31 ") << "the same frame again";
  // P2 switched off: P1 ends the run.
  scene->SetRenderSectionEnabled(1, 0);
  world->SyncRenderState();
  EXPECT_EQ(RenderedResolveFlags(), "31 31 ");
  scene->SetRenderSectionEnabled(1, 3);
  world->SyncRenderState();
  EXPECT_EQ(RenderedResolveFlags(), "0 31 31 ");
  // P2 writes a target of its own: P1's run ends before it and P3 reads P1's colour; nothing after P2
  // writes P2's again.
  scene->GetSectionEntry(1)->outputColour = 6;
  EXPECT_EQ(RenderedResolveFlags(), "31 31 31 ");
  scene->GetSectionEntry(1)->outputColour = 1;
  EXPECT_EQ(RenderedResolveFlags(), "0 31 31 ");
  // P3 reads nothing: P2's colour is neither read nor written again, so it still resolves.
  scene->GetSectionEntry(2)->inputColour = 0;
  EXPECT_EQ(RenderedResolveFlags(), "0 31 31 ");
  // P3 writes the same target as well, without reading it: one run to its end.
  scene->GetSectionEntry(2)->outputColour = 1;
  EXPECT_EQ(RenderedResolveFlags(), "0 0 31 ");
  Release(cameras);
}

// The flags of the last frame are given again only while every rendering pass and each of its
// targets are the same: a frame that differs from the last in one of them alone is worked out anew.
TEST_F(WorldSceneTest, AutoResolveIsWorkedOutAgainWhenOneTargetOrTheIndexOfARenderingPassDiffers) {
  Load("<Scene Type=\"Main\" EnableRenderTargetsAutoResolve=\"true\">"
       "<RenderSectionName Name=\"P1\"/><RenderSectionName Name=\"P2\"/><RenderSectionName Name=\"P3\"/></Scene>");
  std::vector<KIV::CCamera*> cameras = Cameras(1);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  CWorldScene* scene = world->FindScene(KIV::Hash64("Main"));
  ASSERT_NE(scene, nullptr);
  // Whether a pass renders, and its output colour and depth and input colour and depth.
  struct Pass {
    bool on;
    KIV::int32 outputColour, outputDepth, inputColour, inputDepth;
  };
  using Passes = std::array<Pass, 3>;
  const auto apply = [&](const Passes& passes) {
    for (size_t i = 0; i < passes.size(); ++i) {
      const Pass& pass = passes[i];
      SceneSectionEntry* entry = scene->GetSectionEntry(static_cast<int>(i));
      scene->SetRenderSectionEnabled(static_cast<int>(i), pass.on ? 3u : 0u);
      entry->outputColour = pass.outputColour;
      entry->outputDepth = pass.outputDepth;
      entry->inputColour = pass.inputColour;
      entry->inputDepth = pass.inputDepth;
    }
    world->SyncRenderState();
  };
  // P1 and P2 write one run of the scene colour and depth that P3 reads.
  // kIdle has kWrite's targets but does not render.
  constexpr Pass kWrite{true, 1, 1, 0, 0}, kIdle{false, 1, 1, 0, 0}, kRead{true, 5, 0, 1, 0};
  const Passes run{kWrite, kWrite, kRead};
  const struct {
    const char* what;
    Passes before, after;
    const char* flagsBefore;
    const char* flagsAfter;
  } rows[] = {
      {"P2 reads P1's colour", run, {kWrite, {true, 1, 1, 1, 0}, kRead}, "0 31 31 ", "31 31 31 "},
      {"P2 reads P1's depth", run, {kWrite, {true, 1, 1, 0, 1}, kRead}, "0 31 31 ", "31 31 31 "},
      {"P2 writes no depth", run, {kWrite, {true, 1, 0, 0, 0}, kRead}, "0 31 31 ", "31 31 31 "},
      {"P2 writes a colour of its own", run, {kWrite, {true, 6, 1, 0, 0}, kRead}, "0 31 31 ", "31 31 31 "},
      // The same targets rendered by P2 in place of P1: P2 now ends the run and takes P1's flags.
      {"the writer is P2 instead of P1", {kWrite, kIdle, kRead}, {kIdle, kWrite, kRead}, "31 31 ", "31 31 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    apply(row.before);
    EXPECT_EQ(RenderedResolveFlags(), row.flagsBefore);
    apply(row.after);
    EXPECT_EQ(RenderedResolveFlags(), row.flagsAfter);
  }
  Release(cameras);
}

// Every update hands each viewport's shadow focus to the shadow pass's entry for the next frame:
// the environment's shadow settings, the focus as the plane, the range multiplier (1 while the
// camera code wrote none) and the cascade words once written.
TEST_F(WorldSceneTest, TheUpdateGivesTheShadowPassEachViewportsFocusForTheNextFrame) {
  Write("World.xml",
        "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\">"
        "<WorldRenderSection ClassId=\"ShadowMap\" WRSectionName=\"Shadow\"/>"
        "<Scene Type=\"Main\" SupportSplitScreen=\"true\"><RenderSectionName Name=\"Shadow\"/></Scene></WorldXmlConfig>");
  world = KIV::NewObject<Base3dWorld>("W");
  world->Attach(&engine, &targets);
  ASSERT_TRUE(world->LoadConfiguration("World.xml", "", "", 2));
  std::vector<KIV::CCamera*> cameras = Cameras(2);
  world->CreateScene("Main", "Main", &cameras);
  world->SetEnabledAll(3);
  world->SyncRenderState();
  auto* shadow = static_cast<ShadowRenderSection*>(world->FindRenderSection(KIV::Hash64("Shadow")));
  ASSERT_NE(shadow, nullptr);
  ASSERT_EQ(shadow->GetShadowViewportCount(), 2);
  world->GetEnvironment()->m_sShadowSettings.m_cascadeNumSplits = 2;
  ViewportRecord* record = world->GetViewportRecord(1);
  const float point[3] = {1.0f, 2.0f, 3.0f};
  for (int c = 0; c < 3; ++c) record->focusPoint[c] = point[c];
  record->focusDirection[1] = 1.0f;
  record->focusSet = true;
  float time = 0.0f, step = 1.0f / 60.0f;
  world->Update(time, step);
  const ShadowRenderSection::SShadowData* written = shadow->GetWriteData(1);
  EXPECT_TRUE(written->m_bUseShadowParams);
  EXPECT_EQ(written->m_oShadowParams.m_cascadeNumSplits, 2);
  EXPECT_TRUE(written->m_oShadowPlane.m_bValid);
  EXPECT_FLOAT_EQ(written->m_oShadowPlane.m_vPoint[2], 3.0f);
  EXPECT_FLOAT_EQ(written->m_oShadowPlane.m_vNormal[1], 1.0f);
  EXPECT_FLOAT_EQ(written->m_fZRangeMultiplier, 1.0f);
  EXPECT_TRUE(written->m_CascadeOptions.m_moveBackSecondCascadeNear) << "the pass's own options";
  EXPECT_FALSE(shadow->GetWriteData(0)->m_oShadowPlane.m_bValid);

  record->shadowRangeMultiplier = 3.0f;
  record->cascadeOptions[0] = 1u;  // centring only
  const float tangent = 0.5f;
  std::memcpy(&record->cascadeOptions[1], &tangent, sizeof tangent);
  world->Update(time, step);
  EXPECT_FLOAT_EQ(written->m_fZRangeMultiplier, 3.0f);
  EXPECT_TRUE(written->m_CascadeOptions.m_centerFirstCascadeOnInterestVolume);
  EXPECT_FALSE(written->m_CascadeOptions.m_moveBackSecondCascadeNear);
  EXPECT_FLOAT_EQ(written->m_CascadeOptions.m_maxShadowHorizHalfFOVTangent, 0.5f);
  // After the swap the pass renders what was written.
  shadow->Refresh();
  EXPECT_EQ(shadow->GetReadData(1)->m_oShadowParams.m_cascadeNumSplits, 2);
  EXPECT_FALSE(shadow->GetWriteData(1)->m_bUseShadowParams);
  Release(cameras);
}

}  // namespace
