// The culled geometry passes: their kinds in the registry and the per-viewport visibility they keep.
#include <gtest/gtest.h>

#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/VisibilityPasses.h"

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
    EXPECT_NE(dynamic_cast<PVSRenderSection*>(section), nullptr);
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

}  // namespace
