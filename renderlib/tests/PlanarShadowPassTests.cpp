// The lamps by the start light a small diffuse cube map around the viewport's point of interest; the
// materials that sample it switch to their lamp-lit technique while the pass lives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialData.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/PlanarShadowPass.h"

namespace {

using namespace RenderLib;
using Pass = PlanarShadowRenderSection;

template <class T>
struct PlanarReleased {
  void operator()(T* object) const { KIV::SafeRelease(object); }
};
template <class T>
using PlanarRef = std::unique_ptr<T, PlanarReleased<T>>;

class PlanarShadowPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(effect->Parse("technique MainTechnique 1\ntechnique LightingFromTextureTechnique 1\n"));
    lit->BindEffect(effect.get(), 0);
    lit->DeclareResource(Pass::kCubeMapResource);
    lit->SetTechniqueByName("MainTechnique");
    mesh->AddMaterial(lit.get());
    mesh->AddMaterial(plain.get());
    PlanarRef<KIV::CObject3d> gate(KIV::NewObject<KIV::CObject3d>("StartGate"));
    gate->SetMesh(mesh.get());
    world.GetObjects(0).Add(gate.get());
  }
  // The hardware device outlives the test: its capability word is put back.
  void TearDown() override { Device()->SetCapabilityWord(0x40000000u); }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }
  // A lamp at (x, 3, z) shining along its z axis.
  void AddLamp(const char* name, float x, float z) {
    PlanarRef<KIV::CObject3d> lamp(KIV::NewObject<KIV::CObject3d>(name, Pass::kLampClass));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 3, z, 1};
    lamp->SetLocalMatrix(m);
    world.GetObjects(0).Add(lamp.get());
  }
  PlanarRef<KIV::CCamera> CameraAt(float x, float z) {
    PlanarRef<KIV::CCamera> camera(KIV::CCameraManager::Create(0, 0));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 1, z, 1};
    camera->SetLocalMatrix(m);
    return camera;
  }

  KIV::CEngine engine;
  Base3dWorld world{"W"};
  PlanarRef<KIV::EffectWrapper> effect{KIV::NewObject<KIV::EffectWrapper>()};
  PlanarRef<KIV::Material> lit{KIV::NewObject<KIV::Material>("lit")};
  PlanarRef<KIV::Material> plain{KIV::NewObject<KIV::Material>("plain")};
  PlanarRef<KIV::CMesh> mesh{KIV::NewObject<KIV::CMesh>("GateMesh", 24)};
};

TEST_F(PlanarShadowPassTest, SwitchedOffThePassBuildsAndDrawsNothing) {
  AddLamp("LampA", 5, 0);
  Pass pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  PlanarRef<KIV::CCamera> camera = CameraAt(0, 0);
  EXPECT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 1.0f / 60.0f), 1);
  EXPECT_FALSE(pass.GetCubeMapManager().IsInitialized());
  EXPECT_TRUE(pass.GetLightEntries().empty());
  EXPECT_EQ(Device()->GetLightingMap(), nullptr);
  EXPECT_EQ(lit->GetTechniqueName(), "MainTechnique");
}

// Two lamps by the start: the first render builds the lamps' entries, hands the cube map to the
// device and the material that can sample it; each viewport's box sits at its interest point; the
// lamps are sorted nearest the camera first; the pass's end gives the materials back.
TEST_F(PlanarShadowPassTest, TheFirstRenderBuildsTheLampsLightingAndTheEndRestoresTheMaterials) {
  AddLamp("LampFar", 40, 0);
  AddLamp("LampNear", 4, 0);
  {
    Pass pass;
    ASSERT_EQ(pass.Initialize(Device(), &world), 1);
    pass.GetLightingConfig().Enabled = true;
    const float focus[3] = {2.0f, 0.5f, 10.0f};
    pass.SetInterestPoint(0, focus);
    EXPECT_FLOAT_EQ(pass.GetInterestPlane(0)[1], 1.0f);
    EXPECT_FLOAT_EQ(pass.GetInterestPlane(0)[3], -0.5f);
    PlanarRef<KIV::CCamera> camera = CameraAt(0, 0);
    ASSERT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 1.0f / 60.0f), 1);

    ASSERT_TRUE(pass.GetCubeMapManager().IsInitialized());
    ASSERT_EQ(pass.GetLightEntries().size(), 2u);
    const Pass::LightEntry& far = pass.GetLightEntries()[0];
    EXPECT_FLOAT_EQ(far.position[0], 40.0f);
    EXPECT_FLOAT_EQ(far.reciprocalRange, 1.0f / 100.0f);
    EXPECT_NEAR(far.coneCosine, std::cos(75.0f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_FLOAT_EQ(far.direction[2], 1.0f);
    // The next frame takes the lamps nearest the camera first.
    ASSERT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 1.0f / 60.0f), 1);
    EXPECT_EQ(pass.GetSortedEntries().front()->position[0], 4.0f);
    EXPECT_EQ(pass.GetLightingConfig().MaxLights, 2);
    EXPECT_EQ(pass.GetCubeLights().size(), 2u);
    // The pass's lighting options reached the cube map.
    const KIV::DiffuseCubeMapManager& cube = pass.GetCubeMapManager();
    EXPECT_TRUE(cube.IsHDREnabled());
    EXPECT_EQ(cube.GetLightSelectionMode(), 1);
    EXPECT_EQ(cube.GetNumActiveLights(), 16);
    EXPECT_FLOAT_EQ(cube.GetLightsDistanceThreshold(), 400.0f);
    EXPECT_EQ(cube.GetOverrideLightAttribsFlags(), 7u);
    EXPECT_FLOAT_EQ(cube.GetOverrideLightAttribs().intensityHDR.x, 500.0f);
    EXPECT_EQ(cube.GetInitParams().size, 32u);
    EXPECT_EQ(cube.GetInitParams().flags & 1u, 1u);
    EXPECT_EQ(cube.GetLastLightCount(), 2);
    // The device samples the cube map in the box at the interest point.
    EXPECT_EQ(Device()->GetLightingMap(), cube.GetCubeMap());
    EXPECT_FLOAT_EQ(Device()->GetLightingMapWorld()[12], 2.0f);
    EXPECT_FLOAT_EQ(Device()->GetLightingMapWorld()[14], 10.0f);
    // Only the material that knows the cube map and the technique is switched.
    ASSERT_EQ(pass.GetPatchedMaterials().size(), 1u);
    EXPECT_EQ(pass.GetPatchedMaterials()[0], lit.get());
    EXPECT_EQ(lit->GetTechniqueName(), "LightingFromTextureTechnique");
    EXPECT_EQ(lit->GetTexture(Pass::kCubeMapResource), cube.GetCubeMap());
    EXPECT_EQ(plain->GetTechniqueName(), "");
  }
  EXPECT_EQ(lit->GetTechniqueName(), "MainTechnique");
  EXPECT_EQ(lit->GetTexture(Pass::kCubeMapResource), nullptr);
  EXPECT_EQ(Device()->GetLightingMap(), nullptr);
}

TEST_F(PlanarShadowPassTest, WithoutLampsTheCubeMapIsStillBuiltAndNoLightIsKept) {
  Pass pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  pass.GetLightingConfig().Enabled = true;
  PlanarRef<KIV::CCamera> camera = CameraAt(0, 0);
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 1.0f / 60.0f);
  EXPECT_TRUE(pass.GetCubeMapManager().IsInitialized());
  EXPECT_EQ(pass.GetLightingConfig().MaxLights, 0);
  EXPECT_TRUE(pass.GetLightEntries().empty());
}

// A frame time of 0 moves no fade but switches the lamps on; a device without filtered float textures
// gets the plain cube map.
TEST_F(PlanarShadowPassTest, AStillFrameSwitchesTheLampsOnAndAPlainDeviceGetsThePlainCube) {
  AddLamp("LampA", 5, 0);
  Device()->SetCapabilityWord(0);
  Pass pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  pass.GetLightingConfig().Enabled = true;
  PlanarRef<KIV::CCamera> camera = CameraAt(0, 0);
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);  // builds the entries
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  ASSERT_EQ(pass.GetLightEntries().size(), 1u);
  const Pass::LightEntry& entry = pass.GetLightEntries()[0];
  EXPECT_EQ(entry.fade[0], 1.0f);
  EXPECT_EQ(entry.fade[1], 1.0f);
  EXPECT_EQ(entry.active[0], 1);
  EXPECT_EQ(entry.active[1], 1);
  EXPECT_EQ(pass.GetCubeMapManager().GetInitParams().flags & 1u, 0u);
}

TEST_F(PlanarShadowPassTest, TheVisorAndTheMechanicAreNeverTakenIn) {
  Pass pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  for (const char* name : {"visiera_A", "mechanic_00"}) {
    PlanarRef<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>(name));
    EXPECT_FALSE(pass.AddObject(object.get())) << name;
  }
  PlanarRef<KIV::CObject3d> rider(KIV::NewObject<KIV::CObject3d>("rider_body"));
  EXPECT_TRUE(pass.AddObject(rider.get()));
}

// The scene's lighting block replaces the pass's own; only the enabled overrides are written.
TEST_F(PlanarShadowPassTest, TheScenesLightingReachesTheCubeMapWithItsEnabledOverridesOnly) {
  Pass pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  pass.GetLightingConfig().Enabled = true;
  PlanarRef<KIV::CCamera> camera = CameraAt(0, 0);
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 1.0f / 60.0f);
  LightingFromTexture lighting;
  lighting.SourceLights.MaxNumLights = 4;
  lighting.SourceLights.DistanceThreshold = 50.0f;
  lighting.SourceLights.OverrideIntensityHDR = KIV::GVector3{10.0f, 20.0f, 30.0f};
  lighting.SourceLights.OverrideConeParamsEnabled = false;
  lighting.SourceLights.OverrideConeParams = KIV::GVector2{0.9f, 0.95f};
  pass.SetSourceLighting(lighting);
  pass.ApplySourceLighting();
  const KIV::DiffuseCubeMapManager& cube = pass.GetCubeMapManager();
  EXPECT_EQ(cube.GetNumActiveLights(), 4);
  EXPECT_FLOAT_EQ(cube.GetLightsDistanceThreshold(), 50.0f);
  EXPECT_EQ(cube.GetOverrideLightAttribsFlags(), 3u);
  EXPECT_FLOAT_EQ(cube.GetOverrideLightAttribs().intensityHDR.y, 20.0f);
  EXPECT_FLOAT_EQ(cube.GetOverrideLightAttribs().coneParams.x, 0.4f);  // the value set before stays
}

// A surface whose effect reads the lamps' light entries (as the start gate's lamp-lit effect does)
// gets the pass's list in that slot: the lamps nearest the camera first, re-sorted as the camera
// moves, as many lit as the pass lights; a clone of the material reads the same list, and the
// pass's end takes it away again.
TEST_F(PlanarShadowPassTest, ALampLitMaterialReadsTheLampsNearestTheCameraFirstEveryFrame) {
  PlanarRef<KIV::EffectWrapper> lampLit(KIV::NewObject<KIV::EffectWrapper>());
  ASSERT_TRUE(lampLit->Parse("technique MainTechnique 1\ntechnique LightingFromTextureTechnique 1\n"
                             "resource 0x62C89401\nresource 0x083B39DA\n"));
  PlanarRef<KIV::Material> gate(KIV::NewObject<KIV::Material>("gate"));
  gate->BindEffect(lampLit.get(), 0);
  ASSERT_GE(gate->GetResourceIndex(Pass::kLightEntriesResource), 0);
  ASSERT_GE(gate->GetResourceIndex(Pass::kCubeMapResource), 0);
  mesh->AddMaterial(gate.get());
  AddLamp("LampWest", -30, 0);
  AddLamp("LampStart", 6, 0);
  AddLamp("LampEast", 50, 0);
  PlanarRef<KIV::Material> copy;
  {
    Pass pass;
    ASSERT_EQ(pass.Initialize(Device(), &world), 1);
    pass.GetLightingConfig().Enabled = true;
    const auto entriesAt = [&](float x, float z) {
      PlanarRef<KIV::CCamera> camera = CameraAt(x, z);
      EXPECT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 1.0f / 60.0f), 1);
      const auto* list = dynamic_cast<const Pass::LightEntryList*>(
          KIV::GetMaterialDataResource(gate.get(), Pass::kLightEntriesResource));
      std::vector<float> xs;
      if (list == nullptr) return xs;
      EXPECT_EQ(list, pass.GetLightEntryList());
      EXPECT_EQ(list->GetLitCount(), 3);
      for (const Pass::LightEntry& entry : list->GetEntries()) xs.push_back(entry.position[0]);
      return xs;
    };
    EXPECT_EQ(entriesAt(0, 0), (std::vector<float>{6, -30, 50}));
    EXPECT_EQ(entriesAt(45, 0), (std::vector<float>{50, 6, -30}));
    EXPECT_EQ(entriesAt(-25, 5), (std::vector<float>{-30, 6, 50}));
    const auto* list = pass.GetLightEntryList();
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->GetEntries()[0].cameraDistance2, 5.0f * 5.0f + 2.0f * 2.0f + 5.0f * 5.0f);
    EXPECT_FLOAT_EQ(list->GetEntries()[0].reciprocalRange, 1.0f / 100.0f);
    EXPECT_EQ(gate->GetTechniqueName(), "LightingFromTextureTechnique");
    EXPECT_EQ(gate->GetTexture(Pass::kCubeMapResource), pass.GetCubeMapManager().GetCubeMap());
    copy.reset(gate->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(KIV::GetMaterialDataResource(copy.get(), Pass::kLightEntriesResource), list);
    // The material that reads neither resource is left alone.
    EXPECT_EQ(KIV::GetMaterialDataResource(plain.get(), Pass::kLightEntriesResource), nullptr);
  }
  EXPECT_EQ(KIV::GetMaterialDataResource(gate.get(), Pass::kLightEntriesResource), nullptr);
  EXPECT_EQ(gate->GetTechniqueName(), "MainTechnique");
  // The clone still holds the last list it was given; the list lives as long as it does.
  const auto* kept = dynamic_cast<const Pass::LightEntryList*>(
      KIV::GetMaterialDataResource(copy.get(), Pass::kLightEntriesResource));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetEntries().size(), 3u);
}

}  // namespace
