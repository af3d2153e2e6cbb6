// The sample track's scene objects from the game folder: the scene pack loads through the graphic
// resource pool, its objects register as collidable objects, and its light probes light the start
// straight.
#include <gtest/gtest.h>

#include "collidables/CollidableObjectManager.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/LightProbeSet.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "physics/tests/GameFolderPhysicsTests.h"

namespace {

using ResourceManagement::ResourcesManager;

class SampleSceneTest : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LightProbeSet::RegisterType());
    ASSERT_TRUE(m_pool.Init(&m_engine, 8));
    m_handle = m_pool.GetOrLoadPack("Data\\Tracks\\SampleTrack\\SampleTrack_scene.bin", true, false);
    ASSERT_NE(m_handle, ResourcesManager::kInvalidHandle);
    m_pack = m_pool.AcquireResource(m_handle);
    ASSERT_NE(m_pack, nullptr);
  }
  void TearDown() override {
    KIV::SafeRelease(m_pack);
    if (m_handle != ResourcesManager::kInvalidHandle) m_pool.ReleaseResource(m_handle);
    GameFolderTest::TearDown();
  }
  KIV::CObject3d* Find(const char* name) { return m_pack->GetObjects(0).Find(KIV::Hash64(name)); }

  KIV::CEngine m_engine;
  ResourcesManager m_pool;
  KIV::uint64 m_handle = ResourcesManager::kInvalidHandle;
  KIV::CResourcePack* m_pack = nullptr;
};

TEST_F(SampleSceneTest, RegisteringTheSceneGivesItsCollidableObjects) {
  CollidableObjectManager manager;
  KIV::TManager<KIV::CObject3d>& objects = m_pack->GetObjects(0);
  for (int i = 0; i < objects.GetCount(); ++i) {
    EXPECT_TRUE(manager.RegisterObject3d(KIV::CRenderDevice::GetDefault(), objects.GetAt(i))) << objects.GetAt(i)->GetName();
  }
  // The root, two fences, two banners, the crate with three planks, the flag and ten cones.
  EXPECT_EQ(manager.GetObjects().Count(), 20);

  EXPECT_EQ(GetCollidableObjectClass(Find("FenceLeft")), 0);
  EXPECT_EQ(GetCollidableObjectClass(Find("BannerStart")), 0);
  const char* fences[] = {"fence"};
  EXPECT_TRUE(HasCategoryInList(Find("FenceRight"), fences, 1));
  // A fence's box comes from its level-0 mesh.
  CDeformableCollidableObj3d* fence = FindDeformableOf(Find("FenceLeft"));
  ASSERT_NE(fence, nullptr);
  EXPECT_FALSE(fence->GetCollisionBox().IsEmpty());
  EXPECT_FLOAT_EQ(fence->GetCollisionBox().GetMax()[1], 1.2f);

  // The crate triggers its group of three hidden planks.
  CDeformableCollidableObj3d* crate = FindDeformableOf(Find("Crate"));
  ASSERT_NE(crate, nullptr);
  ASSERT_GE(crate->GetGroupIndex(), 0);
  EXPECT_EQ(manager.GetGroupObjectCount(crate->GetGroupIndex()), 3);
  EXPECT_FALSE(FindDeformableOf(Find("CratePlankTop"))->IsVisible());
  crate->MarkBroken(0);
  manager.Update(KIV::CRenderDevice::GetDefault());
  EXPECT_EQ(Find("CratePlankSide")->GetFlags() & 1u, 0u);
  EXPECT_EQ(Find("Crate")->GetFlags() & 1u, 1u);

  // The flag deforms through its morph-point material.
  CDeformableCollidableObj3d* flag = FindDeformableOf(Find("StartFlag"));
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(flag->GetMorphData(), nullptr);
  EXPECT_EQ(flag->GetMorphData()->m_kind, 1u);
  EXPECT_EQ(flag->GetGroupIndex(), -1);  // no joint materials: no deformable group

  // The cones: one object per instance, each at its own place.
  KIV::CObject3d* cones = Find("Cones");
  int coneObjects = 0;
  for (CDeformableCollidableObj3d* o : manager.GetObjects()) {
    if (o->GetObject3d() != cones) continue;
    ++coneObjects;
    const float z = 24.0f + 4.0f * static_cast<float>((o->GetInstanceId() - 1) % 5);
    EXPECT_FLOAT_EQ(o->GetCurrentTransform().m[3][2], z) << o->GetInstanceId();
  }
  EXPECT_EQ(coneObjects, 10);
}

TEST_F(SampleSceneTest, LightProbesOfTheStartStraight) {
  auto* probes = static_cast<LightProbeSet*>(m_pack->FindTypedObject(LightProbeSet::kTypeId));
  ASSERT_NE(probes, nullptr);
  EXPECT_EQ(probes->GetPointCount(), 4);
  KIV::SHLighting lighting;
  KIV::GVector4 ambient[6];
  // Near the gate only the probe at z = 20 lies in the box.
  probes->UpdateProbes(&lighting, KIV::GVector3{1, 1, 24}, ambient);
  ASSERT_EQ(lighting.GetLights().size(), 1u);
  EXPECT_FLOAT_EQ(lighting.GetLights()[0].coefficients[0][0], 0.2f);
  EXPECT_FLOAT_EQ(ambient[0].x, 80.0f / 255.0f);
  // Halfway to the next one both share the colours.
  probes->UpdateProbes(&lighting, KIV::GVector3{1, 1, 30}, ambient);
  EXPECT_FLOAT_EQ(ambient[0].x, 100.0f / 255.0f);
  EXPECT_FLOAT_EQ(ambient[5].z, 115.0f / 255.0f);
}

}  // namespace
