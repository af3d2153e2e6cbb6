// A world's environment settings: defaults, what the loader makes of a record it reads, and the
// sample track's files loaded by the world end to end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/tests/AfxTestSupport.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;
using Env = SceneEnvSettings;

TEST(SceneEnvSettingsTest, NewRecordHoldsTheEnvironmentDefaults) {
  const Env env;
  EXPECT_FLOAT_EQ(env.m_sCamera.fVerticalFOVDeg, 60.0f);
  EXPECT_FLOAT_EQ(env.m_sCamera.fNearPlane, 1.0f);
  EXPECT_FLOAT_EQ(env.m_sCamera.fFarPlane, 1000.0f);
  EXPECT_FLOAT_EQ(env.m_sDynamicReflection.fPerturbationReduction, 0.6f);
  EXPECT_EQ(env.m_pWorldSettingContainer, nullptr);
  EXPECT_EQ(env.m_sAfxSettings.szClimateStatus[0], '\0');
  const Env::SShadowParams& shadow = env.m_sShadowSettings;
  EXPECT_EQ(shadow.m_cascadeNumSplits, 3);
  EXPECT_FLOAT_EQ(shadow.GetCascadeNear(1), 8.0f);
  EXPECT_FLOAT_EQ(shadow.GetCascadeNear(2), 45.0f);
  EXPECT_FLOAT_EQ(shadow.CascadeViewports[4], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(shadow.CascadeViewports[8], 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(shadow.CascadeViewports[10], 1.0f / 3.0f);
  const afxtest::Values values = afxtest::Dump(env);
  const std::pair<const char*, const char*> kDefaults[] = {
      {"PerformanceData.EnvironmentPerformanceData.FacesPerFrame", "6"},
      {"PerformanceData.FrameRateRecovery.PVSMaxThreshold", "40"},
      {"PerformanceData.FrameRateRecovery.LODReductionFactor", "0.5"},
      {"PerformanceData.GrassPerformaceSettings.fShadowRadius", "25"},
      {"PerformanceData.WaterSimulation.MaxWaveDepth", "-0.2"},
      {"Dirt.Mud.GlossinessLevel", "60"},
      {"Dirt.Dust.EnvLevel", "0.1"},
      {"Dirt.Scratch.SpecularLevel", "1.2"},
      {"Dirt.Morph.Hardness", "1"},
      {"CrewDirt.Scratch", "0xFFFFFFFF"},
      {"m_sSky.RedMultNoLight", "-1"},
      {"DynamicSky.SkyAmbientColorHigh", "0xFF19140A"},
      {"DynamicSky.TerrainAmbientColor", "0xFF141414"},
      {"DynamicSky.m_LongitudeSubdivision", "18"},
      {"Outline.InsideColor", "0xB45ABE3C"},
      {"Outline.OutlineColor", "0xFF0000FF"},
      {"PerVertexFog.FogColor", "0xFF9C9C7E"},
      {"m_sDynamicReflection.BlurAmountPlatform3", "3"},
      {"m_sDynamicReflection.Perturbation_Min_Max_Range_0_1[1]", "0.2"},
      {"m_sShadowSettings.CascadeAlphaThresholds[3]", "220"},
      {"m_sShadowSettings.AmbientColorForDiffuseCubemap", "0x00404040"},
      {"m_sShadowSettings.FOVDependentResolutionAdjustFactors[6]", "80"},
      {"m_sShadowSettings.StaticShadowMaxHeight", "1e+07"},
      {"Terrain.Deformation.CosineParams", "4,0.75,0.25,0"},
      {"Terrain.HorizonColor", "0xFF050C19"},
  };
  for (const auto& [path, expected] : kDefaults) {
    auto it = values.find(path);
    ASSERT_NE(it, values.end()) << path;
    EXPECT_EQ(it->second, expected) << path;
  }
}

TEST(SceneEnvSettingsTest, GroupsBuiltAloneKeepTheirOwnDefaults) {
  auto* camera = static_cast<Env::SCamera*>(Env::SCamera::GetMetadata()->CreateInstance());
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->fFarPlane, 0.0f);
  EXPECT_FLOAT_EQ(camera->GetVerticalFOVDeg(), 60.0f) << "0 means 60 degrees";
  Env::SCamera::GetMetadata()->GetInstancer()->Destroy(camera);
  auto* reflection =
      static_cast<Env::SDynamicReflection*>(Env::SDynamicReflection::GetMetadata()->CreateInstance());
  ASSERT_NE(reflection, nullptr);
  EXPECT_FLOAT_EQ(reflection->fPerturbationReduction, 0.5f);
  Env::SDynamicReflection::GetMetadata()->GetInstancer()->Destroy(reflection);
  EXPECT_EQ(CubeEnvMappingPerformanceData::GetMetadata()->GetInstancer(), nullptr);
  EXPECT_NE(SFramerateRecovery::GetMetadata()->GetInstancer(), nullptr);
  const char* const kOrder[] = {"Lighting",      "PerformanceData", "Dirt",          "CrewDirt",
                                "m_sCamera",     "m_sSky",          "DynamicSky",    "Outline",
                                "PerVertexFog",  "m_sDynamicReflection", "WindSettings", "m_sShadowSettings",
                                "m_sAfxSettings", "Terrain",        "WorldSettingContainer"};
  const KIV::Metadata::Class* cls = Env::GetMetadata();
  ASSERT_EQ(cls->GetPropertyCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_STREQ(cls->GetPropertyAt(i)->GetName(), kOrder[i]);
}

TEST(SceneEnvSettingsTest, NormalizeFillsNoLightSkyAndResetsANearZeroReflection) {
  Env env;
  env.m_sSky.fDiffuseMultiplierRed = 0.8f;
  env.m_sSky.fDiffuseMultiplierGreen = 0.7f;
  env.m_sSky.GreenMultNoLight = 0.1f;
  env.m_sDynamicReflection.fReflectionCameraFarPlane = 0.0f;
  env.m_sDynamicReflection.fReflectionAmount = 0.9f;
  env.m_sDynamicReflection.BlurEnablePlatform2 = false;
  env.m_sDynamicReflection.Perturbation_Water_Range_0_1 = 2.0f;
  env.Normalize();
  EXPECT_FLOAT_EQ(env.m_sSky.RedMultNoLight, 0.8f);
  EXPECT_FLOAT_EQ(env.m_sSky.GreenMultNoLight, 0.1f);
  EXPECT_FLOAT_EQ(env.m_sSky.BlueMultNoLight, 0.0f) << "the full-light default is 0";
  const Env::SDynamicReflection& r = env.m_sDynamicReflection;
  EXPECT_FLOAT_EQ(r.fPerturbationReduction, 0.5f);
  EXPECT_FLOAT_EQ(r.fReflectionAmount, 0.6f);
  EXPECT_FLOAT_EQ(r.fFresnelReflRelevance, 0.3f);
  EXPECT_FLOAT_EQ(r.fReflectionCameraFarPlane, 100.0f);
  EXPECT_FLOAT_EQ(r.ReflectionFadingStart, 0.8f);
  EXPECT_TRUE(r.BlurEnablePlatform2);
  EXPECT_FLOAT_EQ(r.BlurAmountPlatform3, 3.0f);
  EXPECT_FLOAT_EQ(r.Perturbation_Min_Max_Range_0_1[0], 0.01f);
  EXPECT_FLOAT_EQ(r.Perturbation_Water_Range_0_1, 0.25f);

  Env kept;
  kept.m_sDynamicReflection.fReflectionCameraFarPlane = 0.002f;
  kept.m_sDynamicReflection.fReflectionAmount = 0.9f;
  kept.Normalize();
  EXPECT_FLOAT_EQ(kept.m_sDynamicReflection.fReflectionAmount, 0.9f);
}

TEST(SceneEnvSettingsTest, VisibilityThresholdsFitInAByte) {
  const std::pair<int, int> kCases[][2] = {{{300, 255}, {40, 40}}, {{-5, 0}, {-1, 0}}, {{10, 10}, {256, 255}}};
  for (const auto& c : kCases) {
    SFramerateRecovery recovery;
    recovery.PVSMinThreshold = c[0].first;
    recovery.PVSMaxThreshold = c[1].first;
    recovery.LimitThresholds();
    EXPECT_EQ(recovery.PVSMinThreshold, c[0].second);
    EXPECT_EQ(recovery.PVSMaxThreshold, c[1].second);
  }
}

class EnvFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
};

TEST_F(EnvFileTest, ClimateTextIsCutToItsFieldAndNothingPastIt) {
  struct Guarded {
    Env::SAfxSettings afx;
    char after[8];
  } guarded;
  std::memset(guarded.after, 'x', sizeof guarded.after);
  Write("Afx.xml", "<?xml version=\"1.0\"?><Afx szClimateStatus=\"HeavyRainstorm\"/>");
  XmlMetadataReader reader;
  ASSERT_NE(reader.ReadFile("Afx.xml", &guarded.afx, Env::SAfxSettings::GetMetadata()), nullptr);
  EXPECT_STREQ(guarded.afx.szClimateStatus, "HeavyRa");
  for (char c : guarded.after) EXPECT_EQ(c, 'x');
}

// The sample track's files in a game folder of their own.
class SampleWorldTest : public EnvFileTest {
 protected:
  void SetUp() override {
    EnvFileTest::SetUp();
    const char* testData = std::getenv("ZEPH_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    const std::filesystem::path game =
        (std::filesystem::absolute(testData) / ".." / ".." / ".." / "data").lexically_normal();
    for (const char* file : {"Data/EnvSettingsDataLayout.xml", "Data/Env/Default.xml", "Data/Env/SampleTrack_ENV.xml",
                             "Data/Tracks/SampleTrack/SampleTrack_World.xml",
                             "Data/Tracks/SampleTrack/SampleTrack_WorldSettings.xml"}) {
      Write(file, ReadHost((game / file).string()));
    }
  }
  static constexpr const char* kWorld = "Data\\Tracks\\SampleTrack\\SampleTrack_World.xml";
  static constexpr const char* kEnv = "Data\\Tracks\\SampleTrack\\..\\..\\Env\\SampleTrack_ENV.xml";
  static constexpr const char* kSettings = "Data\\Tracks\\SampleTrack\\SampleTrack_WorldSettings.xml";
};

TEST_F(SampleWorldTest, WorldXmlListsTheRacePassesAndScenes) {
  Base3dWorld world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, "", "", 1));
  const sWorldXmlConfigXML* config = world.GetWorldConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_STREQ(config->GetWorldName(), "SampleTrack");
  EXPECT_EQ(world.GetNameId(), KIV::Hash64("SampleTrack"));
  EXPECT_TRUE(config->IsStaticCategory("grass"));
  EXPECT_TRUE(config->IsDynamicCategory("Rider"));
  const sWorldSceneXML* race = config->FindScene("RACE");
  ASSERT_NE(race, nullptr);
  int marks = 0;
  for (const sRenderSectionNameXML& entry : race->RenderSectionName) {
    for (const sWorldRenderSectionXML& section : config->WorldRenderSection) {
      if (std::strcmp(section.WRSectionName, entry.Name) == 0 &&
          static_cast<KIV::uint32>(section.ClassId) == 0x5CF624C0u) {
        ++marks;
      }
    }
  }
  EXPECT_EQ(marks, 2) << "the race scene's split-screen marks";
  EXPECT_STREQ(race->RenderSectionName[0].Name, "ClearSection");
  EXPECT_EQ(static_cast<KIV::uint32>(config->WorldRenderSection[config->WorldRenderSection.Count() - 1].ClassId),
            kFinalCopyClassId);
  for (const char* type : {"Shadowmap", "ShadowMapLowRes", "Heightmap", "Reflection", "Reflection_SkyOnly", "EnvMap",
                           "RearviewMirror", "WaterDrop", "PhotoMode"}) {
    EXPECT_NE(config->FindScene(type), nullptr) << type;
  }
  EXPECT_FALSE(world.LoadConfiguration("Data\\NoSuchWorld.xml", "", "", 1));
  EXPECT_EQ(world.GetWorldConfig(), nullptr);
}

TEST_F(SampleWorldTest, EnvironmentIsLayeredPublishedAndAppliedToTheTargetedMaterials) {
  Base3dWorld world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  EXPECT_EQ(world.GetEnvironmentTag(), "@sampletrack");
  EXPECT_EQ(world.GetEnvironmentDataName(), "SampleTrack_ENV");
  SceneEnvSettings* env = world.GetEnvironment();
  ASSERT_NE(env, nullptr);
  EXPECT_FLOAT_EQ(env->m_sCamera.fNearPlane, 1.0f) << "from the default layer";
  EXPECT_FLOAT_EQ(env->m_sCamera.fFarPlane, 1800.0f) << "from the track layer";
  EXPECT_TRUE(env->PerformanceData.FrameRateRecovery.Enabled);
  EXPECT_EQ(env->PerformanceData.FrameRateRecovery.PVSMinThreshold, 10);
  EXPECT_EQ(env->PerformanceData.EnvironmentPerformanceData.FacesPerFrame, 2);
  EXPECT_EQ(env->Lighting.CustomLightings.Count(), 1);
  EXPECT_FLOAT_EQ(env->m_sSky.RedMultNoLight, 0.3f);
  EXPECT_FLOAT_EQ(env->m_sSky.GreenMultNoLight, 0.95f) << "a negative no-light multiplier takes the full-light one";
  EXPECT_STREQ(env->m_sAfxSettings.szClimateStatus, "Sunny");
  EXPECT_FLOAT_EQ(env->WindSettings.GrassFlex, 0.35f);
  EXPECT_FLOAT_EQ(env->Terrain.Deformation.PressureThatDigsToMax, 5000.0f);
  EXPECT_EQ(env->Terrain.GetWorld(), &world);

  // Published by path.
  EXPECT_EQ(world.GetEnvironmentEntryName(), "World.SampleTrack.EnvSettings");
  KIV::MetadataQuery query("World.SampleTrack.EnvSettings/m_sCamera/fFarPlane", nullptr);
  KIV::MetadataQueryResult result;
  ASSERT_TRUE(query.Execute(result));
  EXPECT_EQ(result.GetResult(0), &env->m_sCamera.fFarPlane);

  // The two settings colour the materials of their categories.
  ASSERT_NE(env->m_pWorldSettingContainer, nullptr);
  ASSERT_EQ(env->m_pWorldSettingContainer->Settings.Count(), 2);
  auto* light = dynamic_cast<WorldLighSettings*>(env->m_pWorldSettingContainer->Settings[0]);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->Ambient.ToPacked(), 0xFF3C4650u);
  EXPECT_EQ(light->TargetCategories.Count(), 2);
  const KIV::uint32 internalAmbient = KIV::g_aInternalMaterialParamDesc[0].semantic;
  KIV::TManager<KIV::CObject3d> objects;
  std::vector<KIV::Material*> materials;
  for (const char* category : {"Track", "Fence", "Vehicle"}) {
    KIV::Material* material = KIV::NewObject<KIV::Material>(category);
    material->DeclareParam(WorldLighSettings::kAmbientParam, 16);
    material->DeclareParam(internalAmbient, 16);
    KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("mesh", 3u);
    mesh->AddMaterial(material);
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(category);
    object->SetProperty("KIV_Category", category);
    object->SetMesh(mesh);
    objects.Add(object);
    mesh->Release();
    object->Release();
    materials.push_back(material);
  }
  ASSERT_TRUE(world.TransferResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  world.SyncRenderState();
  const auto value = [](KIV::Material* material, KIV::uint32 id) {
    float v[4] = {-1, -1, -1, -1};
    const int index = material->GetParamIndex(id);
    material->GetParamByIndex(index, v, sizeof v);
    return std::vector<float>(v, v + 4);
  };
  // The fence takes the light setting's ambient 0xFF3C4650; the track too, then the terrain's own
  // (applied after the container); the bike the other setting's.
  const std::vector<float> fenceAmbient{0x50 / 255.0f, 0x46 / 255.0f, 0x3C / 255.0f, 1.0f};
  EXPECT_EQ(value(materials[1], WorldLighSettings::kAmbientParam), fenceAmbient);
  EXPECT_EQ(value(materials[0], WorldLighSettings::kAmbientParam), (std::vector<float>{0.2f, 0.2f, 0.2f, 1.0f}));
  EXPECT_EQ(value(materials[2], WorldLighSettings::kAmbientParam), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(value(materials[2], internalAmbient), (std::vector<float>{0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 1.0f}));
  EXPECT_EQ(value(materials[0], internalAmbient), (std::vector<float>{0, 0, 0, 0})) << "eAllBut Track";
  ASSERT_TRUE(world.RemoveResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(materials[0]->GetRefCount(), 2) << "the settings let go of the materials";
  for (KIV::Material* material : materials) material->Release();
}

TEST_F(SampleWorldTest, NewEnvironmentReplacesThePublishedOneAndBadDataKeepsIt) {
  auto world = std::make_unique<Base3dWorld>("w");
  ASSERT_TRUE(world->LoadConfiguration(kWorld, kEnv, "", 1));
  SceneEnvSettings* first = world->GetEnvironment();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->m_pWorldSettingContainer, nullptr) << "no file: an empty container";
  EXPECT_EQ(first->m_pWorldSettingContainer->Settings.Count(), 0);
  world->LoadEnvironment("Data\\Env\\Default.xml");
  SceneEnvSettings* second = world->GetEnvironment();
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(second->m_sCamera.fFarPlane, 1000.0f);
  EXPECT_EQ(world->GetEnvironmentTag(), "@default");
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("World.SampleTrack.EnvSettings");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, second);
  Write("Data/EnvSettingsDataLayout.xml", "<LayerConfig");
  world->LoadEnvironment("Data\\Env\\SampleTrack_ENV.xml");
  EXPECT_EQ(world->GetEnvironment(), second);
  world.reset();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("World.SampleTrack.EnvSettings"), nullptr);
}

}  // namespace

namespace {

// Frames of a given length through the world's update and synchronisation.
void RecoveryFrames(RenderLib::Base3dWorld& world, float frameTime, int count) {
  for (int i = 0; i < count; ++i) {
    float time = 0.0f, step = frameTime;
    world.Update(time, step);
    world.SyncRenderState();
  }
}

TEST_F(SampleWorldTest, SlowFramesRaiseTheRecoveryFactorAndFiftyFastOnesLetItDecay) {
  KIV::CEngine engine;
  Base3dWorld* world = KIV::NewObject<Base3dWorld>("w");
  world->Attach(&engine, nullptr);
  ASSERT_TRUE(world->LoadConfiguration(kWorld, kEnv, kSettings, 1));
  ASSERT_TRUE(world->GetEnvironment()->PerformanceData.FrameRateRecovery.Enabled);
  world->SetEnabledAll(3);
  // 40 ms frames: the first only marks the run, then the factor climbs 0.8, 0.96 and is held at 1.
  const float climb[] = {0.0f, 0.8f, 0.96f, 1.0f};
  for (float expected : climb) {
    RecoveryFrames(*world, 0.04f, 1);
    EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), expected);
  }
  EXPECT_EQ(world->GetFrameRateRecoveryCounter(), -4);
  // At 30 frames a second the factor holds for 49 frames and decays from the 50th on.
  RecoveryFrames(*world, 1.0f / 30.0f, 49);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 1.0f);
  RecoveryFrames(*world, 1.0f / 30.0f, 1);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 0.99f);
  RecoveryFrames(*world, 1.0f / 30.0f, 1);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 0.99f * 0.99f);
  // Switched off, the factor is 0 at the next frame.
  world->GetEnvironment()->PerformanceData.FrameRateRecovery.Enabled = false;
  RecoveryFrames(*world, 0.04f, 1);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 0.0f);
  world->Release();
}

}  // namespace
