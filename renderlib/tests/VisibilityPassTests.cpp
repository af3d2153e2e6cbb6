// The culled geometry passes: their kinds in the registry and the per-viewport visibility they keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/World.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/VisibilityPasses.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/scene/WorldScene.h"

namespace {

using namespace RenderLib;

TEST(VisibilityPassTest, TheWorldRegistersTheCulledKindsUnderTheirClassIds) {
  Base3dWorld world("W");
  struct Case {
    KIV::uint32 id;
    bool pvs;
  } const kCases[] = {{0x0C9C58E9u, true},  {0x93A35542u, true},  {0x93A35543u, true}, {0x9A43A223u, true},
                      {0xCFCA7A30u, false}, {0xE047585Fu, false}, {0xFA196B0Fu, false}};
  for (const Case& c : kCases) {
    CWorldRenderSection* section = CWorldRenderSection::GetRegistry()->Create(c.id);
    ASSERT_NE(section, nullptr) << std::hex << c.id;
    EXPECT_EQ(section->GetClassId(), c.id);
    if (c.id != SectionClass::kParticle) {
      EXPECT_NE(dynamic_cast<PVSRenderSection*>(section), nullptr);
    }
    EXPECT_EQ(IsPVSRenderSection(section), c.pvs) << std::hex << c.id;
    MemDelete(section);
  }
}

KIV::CObject3d* At(float x, float z) {
  auto* object = KIV::NewObject<KIV::CObject3d>("O");
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
  object->SetLocalMatrix(m);
  object->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
  return object;
}

TEST(VisibilityPassTest, EachViewportSeesOnlyWhatLiesInItsFrustum) {
  PVSRenderSection pass;
  auto* ahead = At(0.0f, 10.0f);
  auto* behind = At(0.0f, -10.0f);
  auto* hidden = At(0.0f, 20.0f);
  hidden->SetFlags(KIV::CObject3d::kFlagHidden);
  for (auto* object : {ahead, behind, hidden}) ASSERT_TRUE(pass.AddObject(object));
  // Viewport 0 looks down +z, viewport 1 down -z (turned half round about y).
  auto* front = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  auto* back = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  for (auto* camera : {front, back}) camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  back->SetLocalMatrix(turned);
  for (auto* camera : {front, back}) camera->UpdateWorldFrustum();
  ASSERT_EQ(pass.UpdateVisibility({front, back}, 0.0f, 0.0f), 1);
  EXPECT_EQ(pass.GetVisibility(0), (std::vector<KIV::uint8>{1, 0, 0}));
  EXPECT_EQ(pass.GetVisibility(1), (std::vector<KIV::uint8>{0, 1, 0}));
  // An object added after the update waits for the next one.
  auto* late = At(1.0f, 12.0f);
  ASSERT_TRUE(pass.AddObject(late));
  EXPECT_EQ(pass.CountVisible(0), 1);
  pass.UpdateVisibility({front, back}, 0.0f, 0.0f);
  EXPECT_EQ(pass.CountVisible(0), 2);
  EXPECT_TRUE(pass.GetVisibility(2).empty());
  pass.RemoveAll();
  for (auto* object : {ahead, behind, hidden, late}) object->Release();
  front->Release();
  back->Release();
}

// Twelve instanced LOD models in view: after the frame that classifies them (nothing seen before),
// each frame prepares the models of one round-robin slot; a model that leaves the view is prepared
// every frame until it has been unseen for a whole frame, a static one never.
TEST(VisibilityPassTest, InstancedLODModelsArePreparedOneSlotOfFivePerFrame) {
  PVSRenderSection pass;
  pass.SetMask(3);
  std::vector<KIV::CInstancingLODModel3d*> models;
  for (int i = 0; i < 12; ++i) {
    auto* model = KIV::NewObject<KIV::CInstancingLODModel3d>("grove");
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10.0f + i, 1};
    model->SetLocalMatrix(m);
    model->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 0.5f);
    ASSERT_TRUE(pass.AddObject(model));
    models.push_back(model);
  }
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  camera->UpdateWorldFrustum();
  auto frame = [&]() {
    std::vector<int> before;
    for (auto* model : models) before.push_back(model->GetPrepareCount());
    pass.UpdateVisibility({camera}, 0.0f, 0.0f);
    pass.SetObjectsChanged(false);
    pass.UpdateObjectLists();
    std::vector<int> prepared;
    for (size_t i = 0; i < models.size(); ++i) {
      if (models[i]->GetPrepareCount() > before[i]) prepared.push_back(static_cast<int>(i));
    }
    return prepared;
  };
  EXPECT_TRUE(frame().empty()) << "nothing was seen the frame before";
  for (int slot = 1; slot < 5; ++slot) frame();  // slots 1 to 4
  EXPECT_EQ(frame(), (std::vector<int>{0, 5, 10}));
  EXPECT_EQ(frame(), (std::vector<int>{1, 6, 11}));
  // Model 3 leaves the view: prepared the next frame (seen before, unseen now), then no more.
  float away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -50.0f, 1};
  models[3]->SetLocalMatrix(away);
  models[7]->SetStatic(true);
  EXPECT_EQ(frame(), (std::vector<int>{2, 3}));
  EXPECT_EQ(frame(), (std::vector<int>{8}));  // slot 3: model 3 unseen twice, 7 static
  pass.RemoveAll();
  for (auto* model : models) model->Release();
  camera->Release();
}

KIV::CObject3d* Named(const char* name, float x, float z) {
  KIV::CObject3d* object = At(x, z);
  object->SetName(name);
  return object;
}

// The query sees a registered object in its frustum whose near side lies within the visible
// distance: 1000 m at threshold 0, 500 m at 255.
TEST(VisibilityPassTest, ThePVSQuerySeesRegisteredObjectsInItsFrustumWithinTheThresholdsDistance) {
  KIV::CWorld* track = KIV::CWorldManager::Create(KIV::CPVSWorld::kClassId);
  KIV::CObject3d* objects[] = {Named("Near", 0, 10), Named("Far", 0, 700), Named("Behind", 0, -10)};
  for (auto* object : objects) ASSERT_TRUE(track->GetObjects(0).Add(object));
  EXPECT_EQ(KIV::CPVSVisibility::FindIndex(track, objects[1]), 1);
  KIV::CObject3d* stranger = At(0, 5);
  EXPECT_EQ(KIV::CPVSVisibility::FindIndex(track, stranger), -1);
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  camera->SetProjPerspectiveDeg(60.0f, 1.0f, 1.0f, 2000.0f);
  KIV::CPVSVisibility query(track);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(query.RegisterObject(i, objects[i]));
  EXPECT_FALSE(query.RegisterObject(-1, stranger));
  const KIV::uint32 all[] = {0, 1, 2, 7};  // 7: never registered
  std::vector<KIV::uint32> seen;
  query.GetVisibleRange(all, 4, seen);
  EXPECT_TRUE(seen.empty()) << "nothing before the first update";
  struct Case {
    KIV::uint8 threshold;
    std::vector<KIV::uint32> seen;
  } const kCases[] = {{0, {0, 1}}, {40, {0, 1}}, {255, {0}}};
  for (const Case& c : kCases) {
    query.SetVisibilityThreshold(c.threshold);
    query.Update(camera);
    seen.clear();
    query.GetVisibleRange(all, 4, seen);
    EXPECT_EQ(seen, c.seen) << int(c.threshold);
  }
  stranger->Release();
  camera->Release();
  track->Release();
  for (auto* object : objects) object->Release();
}

// Objects of the track world go through the viewport's query, the others through the frustum;
// failing the masks keeps either kind unseen; the thresholds pick the query's distance.
TEST(VisibilityPassTest, ThePassAsksTheViewportsQueryForTheTracksObjectsAndTheFrustumForTheRest) {
  KIV::CWorld* track = KIV::CWorldManager::Create(KIV::CPVSWorld::kClassId);
  KIV::CObject3d* known[] = {Named("Near", 0, 10), Named("Far", 0, 700), Named("Behind", 0, -10),
                             Named("Marked", 0, 20)};
  known[3]->SetFlags(0x40u);
  for (auto* object : known) ASSERT_TRUE(track->GetObjects(0).Add(object));
  KIV::CObject3d* unknownAhead = At(0, 30);
  KIV::CObject3d* unknownBehind = At(0, -30);
  Base3dWorld world("W");
  world.SetSourceWorld(track);
  CWorldScene scene;
  ASSERT_TRUE(scene.Initialize(nullptr, nullptr, nullptr, &world, ""));
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  camera->SetProjPerspectiveDeg(60.0f, 1.0f, 1.0f, 2000.0f);
  camera->UpdateWorldFrustum();
  const std::vector<KIV::CCamera*> cameras = {camera};
  scene.ApplyCameras(cameras);
  scene.SetMask(1);
  ASSERT_EQ(scene.UpdateVisibility(0.0f, 0.0f), 1);
  ASSERT_NE(scene.GetPVSVisibility(0), nullptr);

  PVSRenderSection pass;
  pass.SetScene(&scene);
  pass.SetExcludeMask(0x40u);
  // Object positions 0..5: the four track objects in reverse, then the two unknown ones.
  for (KIV::CObject3d* object : {known[3], known[2], known[1], known[0], unknownAhead, unknownBehind}) {
    ASSERT_TRUE(pass.AddObject(object));
  }
  ASSERT_EQ(pass.UpdateVisibility(cameras, 0.0f, 0.0f), 1);
  EXPECT_TRUE(pass.IsPrepared());
  EXPECT_EQ(pass.GetRegistered(), (std::vector<KIV::uint32>{2, 1, 0}));
  EXPECT_EQ(pass.GetFailedMask(), (std::vector<int>{0}));
  EXPECT_EQ(pass.GetUnknown(), (std::vector<int>{4, 5}));
  EXPECT_EQ(pass.GetVisibleList(0), (std::vector<KIV::uint32>{1, 0}));
  EXPECT_EQ(pass.GetVisibility(0), (std::vector<KIV::uint8>{0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(scene.GetPVSVisibility(0)->GetVisibilityThreshold(), 0) << "the lower threshold without recovery";

  // Thresholds of 255 shorten the query's distance to 500 m: the far object drops out.
  pass.SetVisibilityThresholds(255, 255);
  pass.UpdateVisibility(cameras, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetVisibility(0), (std::vector<KIV::uint8>{0, 0, 0, 1, 1, 0}));

  // A hidden track object leaves the picture; removing an object rebuilds the classification.
  known[0]->SetFlags(KIV::CObject3d::kFlagHidden);
  ASSERT_TRUE(pass.RemoveObject(unknownBehind));
  EXPECT_FALSE(pass.IsPrepared());
  pass.UpdateVisibility(cameras, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetUnknown(), (std::vector<int>{4}));
  EXPECT_EQ(pass.GetVisibility(0), (std::vector<KIV::uint8>{0, 0, 0, 0, 1}));

  pass.RemoveAll();
  scene.ReleaseVisibility();
  world.SetSourceWorld(nullptr);
  for (auto* object : known) object->Release();
  unknownAhead->Release();
  unknownBehind->Release();
  track->Release();
  camera->Release();
}

// On the world's scheduler the viewports see what they see inline, frame after frame, while
// objects come and go between the frames.
TEST(VisibilityPassTest, OnAWorkerEachViewportSeesWhatItSeesInline) {
  Base3dWorld world("W");
  ASSERT_TRUE(world.AreSchedulersStarted());
  world.SetVisibilityUseWorker(true);
  ASSERT_TRUE(world.VisibilityUsesWorker());
  PVSRenderSection threaded, inlined;
  ASSERT_EQ(threaded.Initialize(nullptr, &world), 1);
  auto* front = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  auto* back = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  for (auto* camera : {front, back}) camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  back->SetLocalMatrix(turned);
  for (auto* camera : {front, back}) camera->UpdateWorldFrustum();
  std::vector<KIV::CObject3d*> riders;
  for (int frame = 0; frame < 40; ++frame) {
    // A rider joins every frame, alternately ahead of and behind the cameras; every fifth leaves.
    KIV::CObject3d* rider = At(static_cast<float>(frame % 3), frame % 2 == 0 ? 5.0f + frame : -5.0f - frame);
    riders.push_back(rider);
    ASSERT_TRUE(threaded.AddObject(rider));
    ASSERT_TRUE(inlined.AddObject(rider));
    if (frame % 5 == 4) {
      ASSERT_TRUE(threaded.RemoveObject(riders[static_cast<size_t>(frame) / 2]));
      ASSERT_TRUE(inlined.RemoveObject(riders[static_cast<size_t>(frame) / 2]));
    }
    ASSERT_EQ(threaded.UpdateVisibility({front, back}, 0.0f, 0.0f), 1);
    ASSERT_EQ(inlined.UpdateVisibility({front, back}, 0.0f, 0.0f), 1);
    for (int v = 0; v < 2; ++v) {
      ASSERT_EQ(threaded.GetVisibility(v), inlined.GetVisibility(v)) << "frame " << frame << " viewport " << v;
    }
    EXPECT_EQ(threaded.CountVisible(0) + threaded.CountVisible(1), threaded.GetObjects().GetSize());
  }
  EXPECT_EQ(threaded.GetWorkerRuns(), 40);
  EXPECT_EQ(inlined.GetWorkerRuns(), 0);
  threaded.RemoveAll();
  inlined.RemoveAll();
  for (auto* rider : riders) rider->Release();
  front->Release();
  back->Release();
}

TEST(VisibilityPassTest, AnExcludeMaskMatchStaysInvisible) {
  PVSRenderSection pass;
  auto* plain = At(0.0f, 10.0f);
  auto* marked = At(0.0f, 10.0f);
  marked->SetFlags(0x40u);
  ASSERT_TRUE(pass.AddObject(plain));
  ASSERT_TRUE(pass.AddObject(marked));
  pass.SetExcludeMask(0x40u);
  pass.UpdateVisibility({nullptr}, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetVisibility(0), (std::vector<KIV::uint8>{1, 0}));
  pass.SetExcludeMask(0);
  pass.SetIncludeMask(0x40u);
  pass.UpdateVisibility({nullptr}, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetVisibility(0), (std::vector<KIV::uint8>{0, 1}));
  pass.RemoveAll();
  plain->Release();
  marked->Release();
}

TEST(VisibilityPassTest, GrassDropsItsShadowsFromTheRadiusOnAndGetsThemBackWhenTheModeIsOff) {
  auto* effect = KIV::NewObject<KIV::EffectWrapper>();
  ASSERT_TRUE(effect->Parse("technique Grass 1\ntechnique Grass_NoShadows 1\n"));
  GrassPVSRenderSection pass;
  std::vector<KIV::CObject3d*> objects;
  std::vector<KIV::Material*> materials;
  for (float z : {29.9f, 30.0f}) {
    auto* material = KIV::NewObject<KIV::Material>();
    material->BindEffect(effect, 0);
    ASSERT_TRUE(material->SetTechniqueByName("Grass"));
    auto* mesh = KIV::NewObject<KIV::CMesh>("M", 3u);
    mesh->AddMaterial(material);
    auto* object = At(0.0f, z);
    object->SetMesh(mesh);
    mesh->Release();
    ASSERT_TRUE(pass.AddObject(object));
    objects.push_back(object);
    materials.push_back(material);
  }
  EXPECT_EQ(pass.UnshadowedOf("Grass"), "Grass_NoShadows");
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  KIV::CRenderDevice device;
  pass.SetDistanceMode(true, 30.0f);
  pass.Render(&device, camera, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(materials[0]->GetTechniqueName(), "Grass");
  EXPECT_EQ(materials[1]->GetTechniqueName(), "Grass_NoShadows");
  pass.SetDistanceMode(false, 30.0f);
  pass.Render(&device, camera, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(materials[1]->GetTechniqueName(), "Grass");
  pass.RemoveAll();
  for (auto* object : objects) object->Release();
  for (auto* material : materials) material->Release();
  effect->Release();
  camera->Release();
}

TEST(ShadowPassTest, TheDefaultsMakeThreeCascadesSideBySide) {
  KIV::CShadowmapManager manager;
  const SceneEnvSettings::SShadowParams defaults;
  const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  ShadowRenderSection::SetManagerParams(manager, defaults, whole, 1.0f);
  ASSERT_EQ(manager.GetCascadeCount(), 3);
  const float expected[3][2] = {{0.0f, 8.0f}, {8.0f, 45.0f}, {45.0f, 150.0f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(manager.GetCascade(i)->nearDistance, expected[i][0]);
    EXPECT_FLOAT_EQ(manager.GetCascade(i)->farDistance, expected[i][1]);
    EXPECT_NEAR(manager.GetCascade(i)->viewport[0], static_cast<float>(i) / 3.0f, 1e-6f);
    EXPECT_NEAR(manager.GetCascade(i)->viewport[2], 1.0f / 3.0f, 1e-6f);
  }
  EXPECT_EQ(manager.GetAlphaThreshold(), 128);
}

TEST(ShadowPassTest, RangeMultiplierViewportAndOutOfRangeValues) {
  const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  {
    // The depth-range multiplier scales every cascade; the alpha threshold keeps its low byte.
    KIV::CShadowmapManager manager;
    SceneEnvSettings::SShadowParams params;
    params.m_uiAlphaThreshold = 300;
    ShadowRenderSection::SetManagerParams(manager, params, whole, 2.0f);
    EXPECT_EQ(manager.GetAlphaThreshold(), 44);
    EXPECT_FLOAT_EQ(manager.GetCascade(1)->nearDistance, 16.0f);
    EXPECT_FLOAT_EQ(manager.GetCascade(2)->farDistance, 300.0f);
  }
  {
    // The right half of a split screen: the map's viewport is placed in it.
    KIV::CShadowmapManager manager;
    const SceneEnvSettings::SShadowParams params;
    const float right[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    ShadowRenderSection::SetManagerParams(manager, params, right, 1.0f);
    EXPECT_FLOAT_EQ(manager.GetNormalizedViewport()[0], 0.5f);
    EXPECT_FLOAT_EQ(manager.GetNormalizedViewport()[2], 0.5f);
    EXPECT_FLOAT_EQ(manager.GetNormalizedViewport()[3], 1.0f);
  }
  // A cascade count outside 1..4 is limited to it (the cascade arrays hold four).
  for (const auto& c : {std::pair<int, int>{0, 1}, {-3, 1}, {4, 4}, {9, 4}}) {
    KIV::CShadowmapManager manager;
    SceneEnvSettings::SShadowParams params;
    params.m_cascadeNumSplits = c.first;
    ShadowRenderSection::SetManagerParams(manager, params, whole, 1.0f);
    EXPECT_EQ(manager.GetCascadeCount(), c.second) << c.first;
    EXPECT_FLOAT_EQ(manager.GetCascade(manager.GetCascadeCount() - 1)->farDistance,
                    params.CascadeViewFarDistances[manager.GetCascadeCount() - 1]);
  }
}

TEST(ShadowPassTest, EachFrameGeneratesTheCascadesAndDrawsTheCastersIntoEach) {
  ShadowRenderSection pass;
  KIV::CRenderDevice device;
  EXPECT_EQ(pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f), 1);
  EXPECT_EQ(pass.GetManager().GetGenerationCount(), 1);
  EXPECT_EQ(pass.GetManager().GetCascadeCount(), 3);
}

// Each cascade draws the casters the viewport sees and the entry's filter lets through, the same
// items with the same transforms, and none at all when the filter lets nothing through.
TEST(ShadowPassTest, EveryCascadeDrawsTheSameCasters) {
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  camera->UpdateWorldFrustum();
  struct Case {
    const char* what;
    std::vector<KIV::uint8> filter;  // empty: none
    std::vector<float> drawnAt;      // the z of each caster drawn into a cascade, in draw order
  } const kCases[] = {
      {"no filter", {}, {10.0f, 30.0f}},
      {"the filter drops the nearer one", {0, 1, 1}, {30.0f}},
      {"the filter drops both", {0, 0, 1}, {}},
  };
  for (const Case& c : kCases) {
    ShadowRenderSection pass;
    pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0));
    pass.SetMask(3);
    std::vector<KIV::CObject3d*> casters;
    for (float z : {10.0f, 30.0f, -10.0f}) {  // the last one behind the camera
      KIV::CObject3d* caster = At(0.0f, z);
      KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("M", 3u);
      KIV::Material* material = KIV::NewObject<KIV::Material>("Mat");
      mesh->AddMaterial(material);
      caster->SetMesh(mesh);
      material->Release();
      mesh->Release();
      ASSERT_TRUE(pass.AddObject(caster));
      casters.push_back(caster);
    }
    pass.UpdateObjectLists();
    pass.UpdateVisibility({camera}, 0.0f, 0.0f);
    KIV::CRenderDevice device;
    device.ClearDrawLog();
    ASSERT_EQ(pass.Render(&device, camera, 0, c.filter.empty() ? nullptr : c.filter.data(), 0, 0.0f, 0.0f), 1) << c.what;
    const int cascades = pass.GetManager().GetCascadeCount();
    ASSERT_EQ(cascades, 3) << c.what;
    std::vector<float> drawn;
    for (const auto& call : device.GetDrawLog()) {
      if (call.call == "DrawIndexedPrimitive") drawn.push_back(call.world[14]);
    }
    std::vector<float> expected;
    for (int i = 0; i < cascades; ++i) expected.insert(expected.end(), c.drawnAt.begin(), c.drawnAt.end());
    EXPECT_EQ(drawn, expected) << c.what;
    pass.RemoveAll();
    for (KIV::CObject3d* caster : casters) caster->Release();
  }
  camera->Release();
}

// What the world writes for a viewport is rendered only after the next refresh; the viewport scale
// is kept across the swap, the rest starts over.
TEST(ShadowPassTest, TheWriteEntryIsRenderedAfterTheSwap) {
  ShadowRenderSection pass;
  pass.SetViewportCount(2, nullptr);
  SceneEnvSettings::SShadowParams params;
  params.m_cascadeNumSplits = 2;
  pass.SetShadowParams(1, params);
  pass.GetWriteData(1)->m_fViewportScale = 0.5f;
  pass.GetWriteData(1)->m_fZRangeMultiplier = 2.0f;
  pass.SetShadowParams(2, params);  // no such viewport
  KIV::CRenderDevice device;
  pass.Render(&device, nullptr, 1, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetManager().GetCascadeCount(), 3) << "still the defaults";
  pass.Refresh();
  pass.Render(&device, nullptr, 1, nullptr, 0, 0.0f, 0.0f);
  const KIV::CShadowmapManager& manager = pass.GetManager();
  EXPECT_EQ(manager.GetCascadeCount(), 2);
  EXPECT_FLOAT_EQ(manager.GetCascade(1)->farDistance, 90.0f);
  const float* viewport = manager.GetNormalizedViewport();
  EXPECT_FLOAT_EQ(viewport[2], 1.0f) << "the width stays";
  EXPECT_FLOAT_EQ(viewport[3], 0.5f);
  EXPECT_FLOAT_EQ(manager.GetCascade(0)->viewport[3], 0.5f);
  const ShadowRenderSection::SShadowData* next = pass.GetWriteData(1);
  EXPECT_FALSE(next->m_bUseShadowParams);
  EXPECT_FLOAT_EQ(next->m_fViewportScale, 0.5f);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetManager().GetCascadeCount(), 3) << "viewport 0 has its own entries";
}

// Near the plane's point the first cascade is centred on the camera's distance to it (default first
// cascade 8 m long), and the second then starts where the first did.
TEST(ShadowPassTest, TheFirstCascadeIsCentredOnTheInterestPoint) {
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  camera->SetProjPerspectiveDeg(60.0f, 1.0f, 0.5f, 500.0f);
  camera->UpdateWorldFrustum();
  struct Case {
    const char* what;
    float pointZ;
    bool moveBack, valid;
    float first[2], secondNear;
  } const kCases[] = {
      {"20 ahead", 20.0f, true, true, {16.0f, 24.0f}, 0.0f},
      {"without moving the second back", 20.0f, false, true, {16.0f, 24.0f}, 8.0f},
      {"2 ahead: the start stays at 0", 2.0f, true, true, {0.0f, 6.0f}, 0.0f},
      {"beyond the fading distance 150", 160.0f, true, true, {0.0f, 8.0f}, 8.0f},
      {"behind the camera", -20.0f, true, true, {0.0f, 8.0f}, 8.0f},
      {"no valid plane", 20.0f, true, false, {0.0f, 8.0f}, 8.0f},
  };
  for (const Case& c : kCases) {
    ShadowRenderSection pass;
    ShadowRenderSection::SShadowData entry;
    entry.m_oShadowPlane.m_vPoint[2] = c.pointZ;
    entry.m_oShadowPlane.m_bValid = c.valid;
    entry.m_CascadeOptions.m_moveBackSecondCascadeNear = c.moveBack;
    pass.ApplyShadowParams(camera, entry);
    const KIV::CShadowmapManager& manager = pass.GetManager();
    EXPECT_FLOAT_EQ(manager.GetCascade(0)->nearDistance, c.first[0]) << c.what;
    EXPECT_FLOAT_EQ(manager.GetCascade(0)->farDistance, c.first[1]) << c.what;
    EXPECT_FLOAT_EQ(manager.GetCascade(1)->nearDistance, c.secondNear) << c.what;
    EXPECT_FLOAT_EQ(manager.GetCascade(1)->farDistance, 45.0f) << c.what;
  }
  camera->Release();
}

// The corners' lowest and highest value along an axis.
std::pair<float, float> BodySpan(const KIV::SimpleConvexBody& body, int axis) {
  float low = body.GetPoint(0)[axis], high = low;
  for (int i = 1; i < KIV::SimpleConvexBody::kCorners; ++i) {
    low = std::min(low, body.GetPoint(i)[axis]);
    high = std::max(high, body.GetPoint(i)[axis]);
  }
  return {low, high};
}

// The shadow camera is fitted around a box standing on the plane's point from "m_fOOBBBottom" to
// "m_fOOBBTop" along its normal; without a plane around the casters, or the camera without casters.
TEST(ShadowPassTest, TheInterestBodyStandsOnThePlaneOrHoldsTheCastersOrTheCamera) {
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 1, 20, 1};
  camera->SetLocalMatrix(at);
  KIV::CAABoundingBox none;
  none.Reset();
  const float low[3] = {-3, 0, -4}, high[3] = {6, 2, 8};
  const KIV::CAABoundingBox casters(low, high);

  ShadowRenderSection::SShadowData entry;
  entry.m_bUseShadowParams = true;
  entry.m_oShadowParams.m_fOOBBSide = 40.0f;
  entry.m_oShadowPlane.m_bValid = true;
  entry.m_oShadowPlane.m_vPoint[1] = 2.0f;
  entry.m_oShadowPlane.m_vNormal[1] = 3.0f;  // not of unit length: normalised
  KIV::SimpleConvexBody body;
  ShadowRenderSection::ComputeInterestBody(entry, camera, casters, body);
  ASSERT_TRUE(body.IsValid());
  EXPECT_NEAR(BodySpan(body, 1).first, 2.0f - 5.0f, 1e-4f);
  EXPECT_NEAR(BodySpan(body, 1).second, 2.0f + 30.0f, 1e-4f);
  EXPECT_NEAR(BodySpan(body, 0).second - BodySpan(body, 0).first, 40.0f, 1e-3f);
  EXPECT_NEAR(BodySpan(body, 2).first, -20.0f, 1e-3f);
  // A tilted normal tilts the box: its corners no longer share the plane point's height.
  entry.m_oShadowPlane.m_vNormal[0] = 3.0f;
  ShadowRenderSection::ComputeInterestBody(entry, camera, casters, body);
  EXPECT_GT(BodySpan(body, 1).second - BodySpan(body, 1).first, 35.0f + 1.0f);
  // A normal along the camera's view still orients the box.
  entry.m_oShadowPlane.m_vNormal[0] = 0.0f;
  entry.m_oShadowPlane.m_vNormal[1] = 0.0f;
  entry.m_oShadowPlane.m_vNormal[2] = 1.0f;
  ShadowRenderSection::ComputeInterestBody(entry, camera, casters, body);
  EXPECT_NEAR(BodySpan(body, 2).first, -5.0f, 1e-4f);
  for (int i = 0; i < KIV::SimpleConvexBody::kCorners; ++i) EXPECT_TRUE(std::isfinite(body.GetPoint(i)[0]));

  // Not in use (or no valid plane): the casters' bounds, then the camera's box of the defaults.
  entry.m_bUseShadowParams = false;
  ShadowRenderSection::ComputeInterestBody(entry, camera, casters, body);
  EXPECT_EQ(BodySpan(body, 0), std::make_pair(-3.0f, 6.0f));
  EXPECT_EQ(BodySpan(body, 2), std::make_pair(-4.0f, 8.0f));
  ShadowRenderSection::ComputeInterestBody(entry, camera, none, body);
  EXPECT_EQ(BodySpan(body, 0), std::make_pair(10.0f - 5000.0f, 10.0f + 5000.0f));
  EXPECT_EQ(BodySpan(body, 1), std::make_pair(1.0f - 5.0f, 1.0f + 30.0f));
  camera->Release();
}

// Each update computes the write entry's body from its viewport's camera; the render hands the
// manager that body, the receivers body when the owner supplied one, and the plane as clip plane.
TEST(ShadowPassTest, TheRenderGeneratesAroundTheInterestBodyForTheSuppliedReceivers) {
  auto* camera = KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0);
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
  camera->SetLocalMatrix(at);
  ShadowRenderSection pass;
  pass.SetViewportCount(1, nullptr);
  pass.SetMask(3);
  KIV::SimpleConvexBody receivers;
  const float low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
  receivers.Set(low, high);
  pass.SetReceiversBody(0, receivers);
  pass.GetWriteData(0)->m_oShadowPlane.m_bValid = true;
  pass.GetWriteData(0)->m_oShadowPlane.m_vPoint[1] = 2.0f;
  pass.UpdateVisibility({camera}, 0.0f, 0.0f);
  ASSERT_TRUE(pass.GetWriteData(0)->m_interestBody.IsValid());
  EXPECT_EQ(BodySpan(pass.GetWriteData(0)->m_interestBody, 0).first, 100.0f - 5000.0f) << "around the camera";
  pass.Refresh();
  KIV::CRenderDevice device;
  pass.Render(&device, camera, 0, nullptr, 0, 0.0f, 0.0f);
  const KIV::CShadowmapManager& manager = pass.GetManager();
  EXPECT_EQ(BodySpan(manager.GetInterestBody(), 0).first, 100.0f - 5000.0f);
  EXPECT_EQ(BodySpan(manager.GetReceiversBody(), 0), std::make_pair(0.0f, 1.0f));
  ASSERT_NE(manager.GetClipPlane(), nullptr);
  EXPECT_FLOAT_EQ(manager.GetClipPlane()[1], 1.0f);
  EXPECT_FLOAT_EQ(manager.GetClipPlane()[3], -2.0f);
  // The next frame's entry starts without receivers or plane: the interest body serves for both.
  pass.Refresh();
  pass.Render(&device, camera, 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(BodySpan(manager.GetReceiversBody(), 0).first, 100.0f - 5000.0f);
  EXPECT_EQ(manager.GetClipPlane(), nullptr);
  camera->Release();
}

// Objects marked not to cast dynamic shadows stay out of the shadow pass (and only those).
TEST(ShadowPassTest, ObjectsMarkedNotToCastAreRefused) {
  struct Case {
    const char* what;
    KIV::GVariant value;
    bool added;
  };
  KIV::GVariant yes, no, one, zero, text, other;
  yes.SetBool(true);
  no.SetBool(false);
  one.SetInt(1);
  zero.SetInt(0);
  text.SetString("True");
  other.SetString("no");
  const Case kCases[] = {{"bool true", yes, false},   {"bool false", no, true}, {"int 1", one, false},
                         {"int 0", zero, true},       {"text True", text, false}, {"text no", other, true}};
  for (const Case& c : kCases) {
    ShadowRenderSection pass;
    KIV::CObject3d* object = At(0, 0);
    auto* properties = KIV::NewObject<KIV::PropertyCollection>();
    properties->Insert("DoNotCastDynamicShadow", c.value);
    object->SetUserData(properties);
    properties->Release();
    EXPECT_EQ(pass.AddObject(object), c.added) << c.what;
    EXPECT_EQ(pass.GetObjects().GetSize(), c.added ? 1 : 0) << c.what;
    pass.RemoveAll();
    object->Release();
  }
  ShadowRenderSection pass;
  KIV::CObject3d* plain = At(0, 0);
  EXPECT_TRUE(pass.AddObject(plain)) << "no property";
  pass.RemoveAll();
  plain->Release();
}

}  // namespace
