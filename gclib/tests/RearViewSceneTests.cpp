// The rear-view mirror: its camera looks back from the first view's camera, and its static pass draws only
// the static objects the visibility world sees from there that are marked as mirror casters.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gclib/menuworld/RearViewScene.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/UtilityPasses.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace rearview_tests {

template <class T>
struct Released {
  void operator()(T* object) const { KIV::SafeRelease(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

class RearViewTest : public xmltest::XmlFolderTest {
 protected:
  void Configure(bool rearView) {
    ASSERT_TRUE(MakeImage("Targets.xml", std::string("<?xml version=\"1.0\"?>\n<RenderTargetConfig><RenderTargetSection "
                                                     "RenderTargetGroup=\"RearView\" Enabled=\"") +
                                             (rearView ? "true" : "false") +
                                             "\" SizeBehaviour=\"AbsoluteValue\" Width=\"128\" Height=\"128\"/></RenderTargetConfig>\n"));
    RenderLib::RenderTargetParams params;
    params.width = 1280;
    params.height = 720;
    params.configPath = "Targets.xml";
    targets.Configure(params);
    ASSERT_TRUE(targets.CreateTargets(&engine));
    world.Attach(nullptr, &targets);
  }
  void TearDown() override {
    world.SetSourceWorld(nullptr);
    world.Attach(nullptr, nullptr);
    xmltest::XmlFolderTest::TearDown();
  }
  // A static object of the track at z with a bounding sphere of radius 1.
  KIV::CObject3d* Static(const char* name, float z, bool caster) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    object->SetLocalMatrix(m);
    object->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
    object->SetProperty("KIV_Category", "static");
    if (caster) object->SetFlags(CRearViewScene::kMirrorCasterBit);
    track->GetObjects().Add(object);
    owned.emplace_back(object);
    return object;
  }
  // A mirror of the world, both masks on, shown by one view whose camera stands at the origin (kept in
  // `camera`); null when the scene cannot be set up.
  Ref<CRearViewScene> OneCameraScene() {
    Ref<CRearViewScene> scene(KIV::NewObject<CRearViewScene>());
    if (!scene->Initialize(engine.GetRenderDevice(), nullptr, &targets, &world, nullptr)) return nullptr;
    scene->SetMask(3);
    camera = Ref<KIV::CCamera>(KIV::CCameraManager::Create(0, 0));
    scene->ApplyCameras({camera.get()});
    return scene;
  }
  // The render side's step (camera, query) then the next update's (mask).
  void Frame(CRearViewScene& scene) {
    scene.UpdateSections();
    scene.UpdateVisibility(0.0f, 0.016f);
  }

  KIV::CEngine engine;
  RenderLib::PrivateRenderTargetManager targets;
  RenderLib::Base3dWorld world{"Race"};
  Ref<KIV::CWorld> track{KIV::NewObject<KIV::CWorld>("Track")};
  std::vector<Ref<KIV::CObject3d>> owned;
  Ref<KIV::CCamera> camera;  // OneCameraScene's view camera
};

TEST_F(RearViewTest, TheRegistryMakesTheMirrorOnlyForWorldsThatEnableIt) {
  Configure(false);
  Ref<RenderLib::CWorldScene> made(RenderLib::CWorldScene::GetRegistry()->Create(CRearViewScene::kClassId));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), KIV::Hash32("RearviewMirror"));
  EXPECT_FALSE(made->Initialize(engine.GetRenderDevice(), nullptr, &targets, &world, nullptr));
}

TEST_F(RearViewTest, TheCameraLooksBackFromTheMirrorObjectWithTheMirrorsView) {
  Configure(true);
  Ref<CRearViewScene> scene(KIV::NewObject<CRearViewScene>());
  ASSERT_TRUE(scene->Initialize(engine.GetRenderDevice(), nullptr, &targets, &world, nullptr));
  ASSERT_NE(scene->GetMirrorCamera(), nullptr);
  EXPECT_EQ(scene->GetTarget(0), targets.GetTarget(20));
  EXPECT_EQ(scene->GetTarget(1), targets.GetTarget(21));
  EXPECT_EQ(scene->GetTarget(2), targets.GetTarget(22));
  EXPECT_FLOAT_EQ(scene->GetMirrorCamera()->GetPerspective()[0], 90.0f);
  EXPECT_EQ(scene->GetStaticFirst(), -1);

  // No view yet: nothing to hang on, the camera keeps its first projection.
  scene->SetMask(3);
  scene->PrepareFrame();
  EXPECT_EQ(scene->GetReference(), nullptr);
  EXPECT_FLOAT_EQ(scene->GetMirrorCamera()->GetPerspective()[0], 90.0f);

  // The first view's camera hangs under a rig: the mirror takes its world placement, turned back.
  Ref<KIV::CCamera> rig(KIV::CCameraManager::Create(0, 0));
  const float rigAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 7, 1};
  rig->SetLocalMatrix(rigAt);
  Ref<KIV::CCamera> eye(KIV::CCameraManager::Create(0, 0));
  const float viewAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
  eye->SetLocalMatrix(viewAt);
  eye->SetParent(rig.get());
  Ref<KIV::CCamera> second(KIV::CCameraManager::Create(0, 0));
  scene->ApplyCameras({eye.get(), second.get()});
  scene->PrepareFrame();
  EXPECT_EQ(scene->GetReference(), eye.get());
  const float* local = scene->GetMirrorCamera()->GetLocalMatrix();
  const float expected[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 3, 1, 7, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(local[i], expected[i]) << i;
  const float* view = scene->GetMirrorCamera()->GetPerspective();
  EXPECT_FLOAT_EQ(view[0], 60.0f);
  EXPECT_FLOAT_EQ(view[1], 1.51f);
  EXPECT_FLOAT_EQ(view[2], 0.5f);
  EXPECT_FLOAT_EQ(view[3], 150.0f);
  EXPECT_EQ(scene->GetMirrorCamera()->GetViewport()[2], 128);

  // The view moves on: the mirror follows at the next frame.
  const float moved[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1};
  eye->SetLocalMatrix(moved);
  scene->PrepareFrame();
  EXPECT_FLOAT_EQ(local[8], -1.0f);
  EXPECT_FLOAT_EQ(local[12], 3.0f);
  EXPECT_EQ(scene->GetPlacedFrames(), 2);
  eye->SetParent(nullptr);
}

TEST_F(RearViewTest, OnlySeenMirrorCastersShowAndWithoutVisibilityDataNothingStaticDoes) {
  Configure(true);
  KIV::CObject3d* lamp = KIV::NewObject<KIV::CObject3d>("Lamp");  // not static: outside the range
  track->GetObjects().Add(lamp);
  owned.emplace_back(lamp);
  Static("BehindCaster", -10.0f, true);
  Static("BehindPlain", -12.0f, false);   // seen, but no bit 22
  Static("AheadCaster", 10.0f, true);     // not in the mirror
  world.SetSourceWorld(track.get());
  world.SetHasPVSWorld(true);

  Ref<CRearViewScene> scene = OneCameraScene();
  ASSERT_NE(scene, nullptr);
  for (int f = 0; f < 3; ++f) Frame(*scene);

  EXPECT_EQ(scene->GetStaticFirst(), 1);
  EXPECT_EQ(scene->GetStaticLast(), 3);
  EXPECT_EQ(scene->GetVisibleObjects(), (std::vector<KIV::uint32>{1, 2}));
  EXPECT_EQ(scene->GetFilteredObjects(), (std::vector<KIV::uint32>{1}));
  EXPECT_EQ(scene->GetStaticMask(), (std::vector<KIV::uint8>{1, 0, 0}));

  // Without visibility data the range goes and the mask draws nothing.
  world.SetHasPVSWorld(false);
  Frame(*scene);
  EXPECT_EQ(scene->GetStaticFirst(), -1);
  EXPECT_EQ(scene->GetStaticMask(), (std::vector<KIV::uint8>{0, 0, 0}));
  EXPECT_TRUE(scene->GetFilteredObjects().empty());
}

// The query's lists are kept from one frame to the next: a frame shows what its own camera sees, not
// what the frames before it saw.
TEST_F(RearViewTest, EachFrameShowsOnlyWhatItsOwnQuerySees) {
  Configure(true);
  KIV::CObject3d* first = Static("BehindCaster", -10.0f, true);
  Static("BehindPlain", -12.0f, false);
  KIV::CObject3d* last = Static("AheadCaster", 10.0f, true);
  world.SetSourceWorld(track.get());
  world.SetHasPVSWorld(true);
  Ref<CRearViewScene> scene = OneCameraScene();
  ASSERT_NE(scene, nullptr);
  for (int f = 0; f < 3; ++f) Frame(*scene);
  ASSERT_EQ(scene->GetVisibleObjects(), (std::vector<KIV::uint32>{0, 1}));
  ASSERT_EQ(scene->GetFilteredObjects(), (std::vector<KIV::uint32>{0}));

  // The seen caster goes ahead and the unseen one behind: the next frame has the other one alone.
  const float ahead[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
  const float behind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  first->SetLocalMatrix(ahead);
  last->SetLocalMatrix(behind);
  Frame(*scene);
  EXPECT_EQ(scene->GetVisibleObjects(), (std::vector<KIV::uint32>{1, 2}));
  EXPECT_EQ(scene->GetFilteredObjects(), (std::vector<KIV::uint32>{2}));

  // Nothing in the mirror: the lists empty rather than keep the last frame's.
  first->SetLocalMatrix(ahead);
  last->SetLocalMatrix(ahead);
  const float plainAhead[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 12, 1};
  track->GetObjects().GetAt(1)->SetLocalMatrix(plainAhead);
  Frame(*scene);
  EXPECT_TRUE(scene->GetVisibleObjects().empty());
  EXPECT_TRUE(scene->GetFilteredObjects().empty());
}

// The scene's object groups point at the static pass's bytes: the mask is written over them, and a mask
// of another count (the pass took an object the scene was not told of) makes the groups anew, so the
// next culling writes bytes that are still the pass's.
TEST_F(RearViewTest, TheMaskLeavesTheStaticPassesBytesWhereTheCullingWritesThem) {
  Configure(true);
  KIV::CObject3d* behind = Static("BehindCaster", -10.0f, true);
  KIV::CObject3d* ahead = Static("AheadCaster", 10.0f, true);
  world.SetSourceWorld(track.get());
  world.SetHasPVSWorld(true);
  RenderLib::DefaultRenderSection pass;  // outlives the scene, which keeps its entry
  pass.SetName(CRearViewScene::kStaticSectionName);
  ASSERT_TRUE(pass.AddObject(behind));
  ASSERT_TRUE(pass.AddObject(ahead));
  Ref<CRearViewScene> scene = OneCameraScene();
  ASSERT_NE(scene, nullptr);
  std::vector<RenderLib::SceneSectionEntry> entries(1);
  entries[0].section = &pass;
  entries[0].visibilityCheck = RenderLib::kEachObject;
  scene->AddEntries(entries);

  const auto culled = [&](std::initializer_list<const KIV::CObject3d*> objects) {
    scene->CullObjects(0);
    const KIV::CFrustum& frustum = scene->GetViewport(0)->render->GetWorldFrustum();
    std::vector<KIV::uint8> answers;
    for (const KIV::CObject3d* object : objects) answers.push_back(object->IsVisible(frustum) ? 1 : 0);
    return answers;
  };
  for (int f = 0; f < 3; ++f) Frame(*scene);
  EXPECT_EQ(scene->GetStaticMask(), (std::vector<KIV::uint8>{1, 0}));
  std::vector<KIV::uint8> want = culled({behind, ahead});
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], want);
  ASSERT_EQ(scene->GetGroupCount(0), 2);

  KIV::CObject3d* late = Static("LateCaster", -12.0f, true);
  ASSERT_TRUE(pass.AddObject(late));
  Frame(*scene);
  EXPECT_EQ(scene->GetStaticMask().size(), 3u);
  want = culled({behind, ahead, late});
  EXPECT_EQ(scene->GetGroupCount(0), 3);
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], want);

  // A mask of the same count is written over the bytes the culling left: the next culling writes
  // every group's answer again, not only the answers that changed since.
  Frame(*scene);
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], scene->GetStaticMask());
  ASSERT_NE(scene->GetStaticMask(), want) << "the mask must differ from the answers for the rewrite to show";
  EXPECT_EQ(culled({behind, ahead, late}), want);
  EXPECT_EQ(scene->GetSectionEntry(0)->visibility[0], want);
  EXPECT_EQ(scene->GetGroupCount(0), 3);
  pass.RemoveAll();
}

TEST_F(RearViewTest, ATrackWithoutStaticObjectsKeepsSeekingAndShowsNothing) {
  Configure(true);
  KIV::CObject3d* dynamic = KIV::NewObject<KIV::CObject3d>("Bike");
  dynamic->SetFlags(CRearViewScene::kMirrorCasterBit);
  track->GetObjects().Add(dynamic);
  owned.emplace_back(dynamic);
  world.SetSourceWorld(track.get());
  world.SetHasPVSWorld(true);
  Ref<CRearViewScene> scene(KIV::NewObject<CRearViewScene>());
  ASSERT_TRUE(scene->Initialize(engine.GetRenderDevice(), nullptr, &targets, &world, nullptr));
  scene->SetMask(3);
  for (int f = 0; f < 2; ++f) Frame(*scene);
  EXPECT_EQ(scene->GetStaticFirst(), -1);
  EXPECT_TRUE(scene->GetStaticMask().empty());
  // A static object arriving later is found on the next frame.
  Static("Late", -10.0f, true);
  Frame(*scene);
  EXPECT_EQ(scene->GetStaticFirst(), 1);
  EXPECT_EQ(scene->GetStaticLast(), 1);
}

TEST_F(RearViewTest, TheMirrorsTaskAimsTheViewsQueryOnlyUnderTheScenesLock) {
  Configure(true);
  Static("BehindCaster", -10.0f, true);
  Static("AheadCaster", 10.0f, true);
  world.SetSourceWorld(track.get());
  world.SetHasPVSWorld(true);
  Ref<CRearViewScene> scene(KIV::NewObject<CRearViewScene>());
  ASSERT_TRUE(scene->Initialize(engine.GetRenderDevice(), nullptr, &targets, &world, nullptr));
  scene->SetMask(3);
  Ref<KIV::CCamera> view(KIV::CCameraManager::Create(0, 0));
  scene->ApplyCameras({view.get()});
  for (int f = 0; f < 2; ++f) Frame(*scene);
  KIV::CPVSVisibility* query = scene->GetPVSVisibility(0);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(world.AreSchedulersStarted()) << "the task must run on the world's scheduler";
  ASSERT_EQ(scene->GetFilteredObjects(), (std::vector<KIV::uint32>{0}));

  // A visibility pass of the scene holds the lock and aims the shared query at the view's camera
  // while the mirror's task is due: the task neither aims nor reads it until the pass is done.
  {
    std::lock_guard<std::recursive_mutex> pass(scene->GetLock());
    const int aims = query->GetUpdateCount();
    scene->PrepareFrame();
    scene->AimViewportQuery(0, view.get(), nullptr, -1.0f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(query->GetUpdateCount(), aims + 1) << "the mirror aimed the query while a pass held it";
  }
  // Then the task aims it at the mirror camera and reads what lies behind the view.
  scene->UpdateVisibility(0.0f, 0.016f);
  EXPECT_EQ(scene->GetFilteredObjects(), (std::vector<KIV::uint32>{0}));
  EXPECT_EQ(scene->GetStaticMask(), (std::vector<KIV::uint8>{1, 0}));
}

}  // namespace rearview_tests
