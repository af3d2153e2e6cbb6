// The scenes that render somewhere else than to the screen: the environment cube map a few faces a
// frame around the point its owner moves, and the dynamic reflection with the clouds' shadows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/World.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/scene/EnvMapScene.h"
#include "renderlib/scene/ReflectionScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

template <class T>
struct SceneReleased {
  void operator()(T* object) const { KIV::SafeRelease(object); }
};
template <class T>
using SceneRef = std::unique_ptr<T, SceneReleased<T>>;

class EnvMapSceneTest : public xmltest::XmlFolderTest {
 protected:
  void Configure(bool environment, bool reflection) {
    const auto group = [](const char* name, bool on) {
      return std::string("<RenderTargetSection RenderTargetGroup=\"") + name + "\" Enabled=\"" + (on ? "true" : "false") +
             "\" SizeBehaviour=\"AbsoluteValue\" Width=\"64\" Height=\"64\"/>";
    };
    ASSERT_TRUE(MakeImage("Targets.xml", "<?xml version=\"1.0\"?>\n<RenderTargetConfig>" + group("Environment", environment) +
                                             group("DynamicReflection", reflection) + "</RenderTargetConfig>\n"));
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
    world.Attach(nullptr, nullptr);
    xmltest::XmlFolderTest::TearDown();
  }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }
  // The faces the next selections choose, one mask per frame.
  static std::vector<int> Masks(CEnvMapScene& scene, int frames) {
    std::vector<int> masks;
    for (int i = 0; i < frames; ++i) {
      scene.SelectFaces();
      masks.push_back(scene.GetWriteMask());
    }
    return masks;
  }

  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  Base3dWorld world{"W"};
};

TEST_F(EnvMapSceneTest, TheFacesPerFrameChooseOneTwoThreeOrAllSixFacesInTurn) {
  struct Case {
    int facesPerFrame;
    std::vector<int> masks;
  } const kCases[] = {
      {1, {1 << 1, 1 << 2, 1 << 3, 1 << 4, 1 << 5, 1 << 0, 1 << 1}},
      {2, {0x12, 0x24, 0x09, 0x12}},  // faces k and k + 3
      {4, {0x2A, 0x15, 0x2A}},
      {6, {63, 63}},
      {9, {63}},
  };
  for (const Case& c : kCases) {
    // A counted object, as the world makes it: its frame commands hold it until they are done.
    SceneRef<CEnvMapScene> sceneHolder(KIV::NewObject<CEnvMapScene>());
    CEnvMapScene& scene = *sceneHolder;
    scene.SetFacePeriod(Base3dWorld::EnvMapFacePeriod(c.facesPerFrame));
    EXPECT_EQ(Masks(scene, static_cast<int>(c.masks.size())), c.masks) << c.facesPerFrame << " faces per frame";
  }
  // Six frames of one face each render every face once.
  // A counted object, as the world makes it: its frame commands hold it until they are done.
  SceneRef<CEnvMapScene> sceneHolder(KIV::NewObject<CEnvMapScene>());
  CEnvMapScene& scene = *sceneHolder;
  scene.SetFacePeriod(6);
  int all = 0;
  for (int mask : Masks(scene, 6)) {
    EXPECT_EQ(all & mask, 0);
    all |= mask;
  }
  EXPECT_EQ(all, 63);
}

TEST_F(EnvMapSceneTest, TheSceneRendersTheReadFacesAroundThePositionOfTheFrameBefore) {
  Configure(true, false);
  // A counted object, as the world makes it: its frame commands hold it until they are done.
  SceneRef<CEnvMapScene> sceneHolder(KIV::NewObject<CEnvMapScene>());
  CEnvMapScene& scene = *sceneHolder;
  ASSERT_TRUE(scene.Initialize(Device(), nullptr, &targets, &world, nullptr));
  scene.SetMask(3);
  SceneRef<KIV::CCamera> camera(KIV::CCameraManager::Create(0, 0));
  scene.ApplyCameras({camera.get()});
  scene.SetFacePeriod(3);
  scene.SetEnvMapPosition(KIV::GVector3{4.0f, 1.0f, 20.0f});
  EXPECT_EQ(scene.UpdateVisibility(0.0f, 0.016f), 1);
  const int chosen = scene.GetWriteMask();
  EXPECT_EQ(chosen, 0x12);
  // Before the swap the first frame's render draws the initial all-faces mask at the origin.
  scene.UpdateSections();
  EXPECT_EQ(scene.GetReadMask(), chosen);
  EXPECT_FLOAT_EQ(scene.GetReadBox().GetCenter().z, 20.0f);
  Device()->ClearCallLog();
  EXPECT_EQ(scene.Render(Device(), 0.0f, 0.016f), 1);
  EXPECT_EQ(scene.GetCubeMapManager().GetLastRenderedFaces(), 2);
  EXPECT_EQ(scene.GetCubeMapManager().GetFaceRenderCount(1), 1);
  EXPECT_EQ(scene.GetCubeMapManager().GetFaceRenderCount(4), 1);
  EXPECT_EQ(scene.GetCubeMapManager().GetFaceRenderCount(0), 0);
  EXPECT_FLOAT_EQ(Device()->GetEnvReflCenterWorld()[0], 4.0f);
  EXPECT_FLOAT_EQ(Device()->GetEnvReflCenterWorld()[2], 20.0f);
  // A camera cut renders all six at once.
  scene.SetCameraCut(0);
  scene.UpdateVisibility(0.0f, 0.016f);
  EXPECT_EQ(scene.GetWriteMask(), 63);
}

TEST_F(EnvMapSceneTest, WithoutCastersInTheTrackNoFaceVisibilityIsComputed) {
  Configure(true, false);
  SceneRef<KIV::CWorld> track(KIV::NewObject<KIV::CWorld>("Track"));
  SceneRef<KIV::CObject3d> ground(KIV::NewObject<KIV::CObject3d>("Ground"));
  track->GetObjects().Add(ground.get());
  world.SetSourceWorld(track.get());
  // A counted object, as the world makes it: its frame commands hold it until they are done.
  SceneRef<CEnvMapScene> sceneHolder(KIV::NewObject<CEnvMapScene>());
  CEnvMapScene& scene = *sceneHolder;
  ASSERT_TRUE(scene.Initialize(Device(), nullptr, &targets, &world, nullptr));
  scene.SetMask(3);
  SceneRef<KIV::CCamera> camera(KIV::CCameraManager::Create(0, 0));
  scene.ApplyCameras({camera.get()});
  for (int frame = 0; frame < 4; ++frame) {
    scene.UpdateVisibility(0.0f, 0.016f);
    scene.UpdateSections();
    scene.Render(Device(), 0.0f, 0.016f);
  }
  EXPECT_EQ(scene.GetStaticFirst(), 0);
  EXPECT_EQ(scene.GetStaticLast(), 0);
  EXPECT_EQ(scene.GetFaceVisibilityRuns(), 0);
  EXPECT_GT(scene.GetCubeMapManager().GetFaceRenderCount(0) + scene.GetCubeMapManager().GetFaceRenderCount(3), 0);
  world.SetSourceWorld(nullptr);
}

TEST_F(EnvMapSceneTest, ACasterNeedsTheEnvCastCategoryABoxAndAMesh) {
  SceneRef<KIV::CMesh> mesh(KIV::NewObject<KIV::CMesh>("M", 4u));
  const float lo[3] = {-1, 0, -1}, hi[3] = {1, 1, 1};
  SceneRef<KIV::CObject3d> plain(KIV::NewObject<KIV::CObject3d>("Plain"));
  plain->SetMesh(mesh.get());
  plain->SetLocalBoundingBox(lo, hi);
  EXPECT_FALSE(CEnvMapScene::IsEnvMapCaster(plain.get()));
  plain->SetFlags(CEnvMapScene::kEnvCastBit);
  EXPECT_TRUE(CEnvMapScene::IsEnvMapCaster(plain.get()));
  SceneRef<KIV::CObject3d> boxless(KIV::NewObject<KIV::CObject3d>("Boxless"));
  boxless->SetMesh(mesh.get());
  boxless->SetFlags(CEnvMapScene::kEnvCastBit);
  EXPECT_FALSE(CEnvMapScene::IsEnvMapCaster(boxless.get()));
  EXPECT_FALSE(CEnvMapScene::IsEnvMapCaster(nullptr));
}

TEST_F(EnvMapSceneTest, WithoutItsTargetGroupsNeitherSceneStarts) {
  Configure(false, false);
  CEnvMapScene envMap;
  CReflectionScene reflection;
  EXPECT_FALSE(envMap.Initialize(Device(), nullptr, &targets, &world, nullptr));
  EXPECT_FALSE(reflection.Initialize(Device(), nullptr, &targets, &world, "BestReflection"));
  EXPECT_EQ(envMap.Render(Device(), 0.0f, 0.016f), 1);
}

TEST_F(EnvMapSceneTest, TheReflectionTakesItsTargetsByQualityAndGrowsTheShadowBuffersByPowersOfTwo) {
  Configure(false, true);
  for (const char* params : {"BestReflection", "bestreflection", "BESTREFLECTION"}) {
    // A counted object, as the world makes it: its frame commands hold it until they are done.
    SceneRef<CReflectionScene> sceneHolder(KIV::NewObject<CReflectionScene>());
    CReflectionScene& scene = *sceneHolder;
    ASSERT_TRUE(scene.Initialize(Device(), nullptr, &targets, &world, params)) << params;
    EXPECT_EQ(scene.GetQuality(), 1);
    const int ids[4] = {scene.GetTextureId(0), scene.GetTextureId(1), scene.GetTextureId(2), scene.GetTextureId(3)};
    EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{28, 29, 31, 30})) << params;
  }
  // A counted object, as the world makes it: its frame commands hold it until they are done.
  SceneRef<CReflectionScene> sceneHolder(KIV::NewObject<CReflectionScene>());
  CReflectionScene& scene = *sceneHolder;
  ASSERT_TRUE(scene.Initialize(Device(), nullptr, &targets, &world, nullptr));
  EXPECT_EQ(scene.GetQuality(), 2);
  EXPECT_EQ(scene.GetTextureId(0), 23);
  EXPECT_EQ(scene.GetTexture(0), targets.GetTarget(23));
  EXPECT_EQ(scene.GetTextureId(2), 27);
  // A request switches the set at the next synchronisation step.
  scene.RequestQuality(1);
  scene.UpdateSections();
  EXPECT_EQ(scene.GetTextureId(0), 28);
  EXPECT_EQ(scene.GetRequestedQuality(), 0);
  // Five clouds: room for eight; up to eight need no new buffers.
  ASSERT_TRUE(scene.ReserveCloudShadows(Device(), 5));
  EXPECT_EQ(scene.GetCloudShadowCapacity(), 8);
  ASSERT_NE(scene.GetCloudShadowVertices(), nullptr);
  EXPECT_EQ(scene.GetCloudShadowVertices()->GetNumElements(), 32u);
  EXPECT_EQ(scene.GetCloudShadowIndices()->GetIndexCount(), 48u);
  const KIV::IVertexBuffer* kept = scene.GetCloudShadowVertices();
  for (int clouds = 6; clouds <= 8; ++clouds) {
    ASSERT_TRUE(scene.ReserveCloudShadows(Device(), clouds));
    EXPECT_EQ(scene.GetCloudShadowVertices(), kept);
  }
  ASSERT_TRUE(scene.ReserveCloudShadows(Device(), 9));
  EXPECT_EQ(scene.GetCloudShadowCapacity(), 16);
}

}  // namespace
