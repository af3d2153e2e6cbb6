// A world's environment settings: defaults, what the loader makes of a record it reads, and the
// sample track's files loaded by the world end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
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
#include "kiv/render/Camera.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/scene/Lighting.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/passes/UtilityPasses.h"
#include "genericlib/MemoryHelpers.h"
#include "renderlib/tests/AfxTestSupport.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;
using Env = SceneEnvSettings;

// Some fields are read directly; the rest go through afxtest::Dump, whose map is looked up by
// dotted property path and gives each value as text. Renaming a property, or changing how a value
// is printed, therefore breaks this test even when the default itself is unchanged.
TEST(SceneEnvSettingsTest, NewRecordHoldsTheEnvironmentDefaults) {
  const Env env;
  EXPECT_FLOAT_EQ(env.m_sCamera.fVerticalFOVDeg, 60.0f);
  EXPECT_FLOAT_EQ(env.m_sCamera.fNearPlane, 1.0f);
  EXPECT_FLOAT_EQ(env.m_sCamera.fFarPlane, 1000.0f);
  // The group starts at 0.6 inside a whole record but at 0.5 when it is built alone, which the
  // next test checks. The two defaults are separate and must not be merged.
  EXPECT_FLOAT_EQ(env.m_sDynamicReflection.fPerturbationReduction, 0.6f);
  EXPECT_EQ(env.m_pWorldSettingContainer, nullptr);
  EXPECT_EQ(env.m_sAfxSettings.szClimateStatus[0], '\0');
  const Env::SShadowParams& shadow = env.m_sShadowSettings;
  EXPECT_EQ(shadow.m_cascadeNumSplits, 3);
  EXPECT_FLOAT_EQ(shadow.GetCascadeNear(1), 8.0f);
  EXPECT_FLOAT_EQ(shadow.GetCascadeNear(2), 45.0f);
  // The viewport values are fractions in thirds, in step with the three splits expected above.
  EXPECT_FLOAT_EQ(shadow.CascadeViewports[4], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(shadow.CascadeViewports[8], 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(shadow.CascadeViewports[10], 1.0f / 3.0f);
  const afxtest::Values values = afxtest::Dump(env);
  // Expected values are text, so the notation counts too: colours are eight hex digits with alpha
  // first, a large float prints as 1e+07, and array elements are addressed by an index in
  // brackets.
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
    // This has to be a fatal check: a missing path gives the end iterator, which the next line
    // would dereference.
    ASSERT_NE(it, values.end()) << path;
    EXPECT_EQ(it->second, expected) << path;
  }
}

// A group created through its own metadata gets the group's own defaults, without the values that
// the whole record puts on top. The test also pins down which groups can be created alone and the
// order in which the record lists its properties.
TEST(SceneEnvSettingsTest, GroupsBuiltAloneKeepTheirOwnDefaults) {
  // CreateInstance is used through a cast to the concrete type, and the object goes back to the
  // instancer of the same class below rather than to delete.
  auto* camera = static_cast<Env::SCamera*>(Env::SCamera::GetMetadata()->CreateInstance());
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->fFarPlane, 0.0f);
  // The field stays 0 and the getter supplies the fallback, so code that reads the field directly
  // would not see 60.
  EXPECT_FLOAT_EQ(camera->GetVerticalFOVDeg(), 60.0f) << "0 means 60 degrees";
  Env::SCamera::GetMetadata()->GetInstancer()->Destroy(camera);
  auto* reflection =
      static_cast<Env::SDynamicReflection*>(Env::SDynamicReflection::GetMetadata()->CreateInstance());
  ASSERT_NE(reflection, nullptr);
  EXPECT_FLOAT_EQ(reflection->fPerturbationReduction, 0.5f);
  Env::SDynamicReflection::GetMetadata()->GetInstancer()->Destroy(reflection);
  // Without an instancer this class has no way to be created alone through its metadata, unlike
  // the recovery class on the next line.
  EXPECT_EQ(CubeEnvMappingPerformanceData::GetMetadata()->GetInstancer(), nullptr);
  EXPECT_NE(SFramerateRecovery::GetMetadata()->GetInstancer(), nullptr);
  // Properties are compared by position, so adding, removing or moving one in the record means
  // changing this list and the count of 15.
  const char* const kOrder[] = {"Lighting",      "PerformanceData", "Dirt",          "CrewDirt",
                                "m_sCamera",     "m_sSky",          "DynamicSky",    "Outline",
                                "PerVertexFog",  "m_sDynamicReflection", "WindSettings", "m_sShadowSettings",
                                "m_sAfxSettings", "Terrain",        "WorldSettingContainer"};
  const KIV::Metadata::Class* cls = Env::GetMetadata();
  // The count is checked fatally first because the loop indexes all fifteen positions.
  ASSERT_EQ(cls->GetPropertyCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_STREQ(cls->GetPropertyAt(i)->GetName(), kOrder[i]);
}

// Normalize applies two separate rules. A negative no-light sky multiplier takes the full-light
// one of the same channel, and a reflection camera far plane close to 0 resets the entire
// reflection group, including values that were set on purpose.
TEST(SceneEnvSettingsTest, NormalizeFillsNoLightSkyAndResetsANearZeroReflection) {
  Env env;
  env.m_sSky.fDiffuseMultiplierRed = 0.8f;
  env.m_sSky.fDiffuseMultiplierGreen = 0.7f;
  // A no-light value that is not negative counts as given. Green therefore keeps 0.1 although its
  // full-light value is 0.7, while red, left at its default of -1, becomes 0.8.
  env.m_sSky.GreenMultNoLight = 0.1f;
  // This zero triggers the reset. The three edits after it are there to show that they are
  // discarded with the rest of the group.
  env.m_sDynamicReflection.fReflectionCameraFarPlane = 0.0f;
  env.m_sDynamicReflection.fReflectionAmount = 0.9f;
  env.m_sDynamicReflection.BlurEnablePlatform2 = false;
  env.m_sDynamicReflection.Perturbation_Water_Range_0_1 = 2.0f;
  env.Normalize();
  EXPECT_FLOAT_EQ(env.m_sSky.RedMultNoLight, 0.8f);
  EXPECT_FLOAT_EQ(env.m_sSky.GreenMultNoLight, 0.1f);
  EXPECT_FLOAT_EQ(env.m_sSky.BlueMultNoLight, 0.0f) << "the full-light default is 0";
  const Env::SDynamicReflection& r = env.m_sDynamicReflection;
  // The reset yields 0.5, the default of a group built alone, and not the 0.6 that a new record
  // starts with.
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
  // 0.002 is small but already counts as a real distance, so the group is left alone and the
  // edited reflection amount survives.
  kept.m_sDynamicReflection.fReflectionCameraFarPlane = 0.002f;
  kept.m_sDynamicReflection.fReflectionAmount = 0.9f;
  kept.Normalize();
  EXPECT_FLOAT_EQ(kept.m_sDynamicReflection.fReflectionAmount, 0.9f);
}

TEST(SceneEnvSettingsTest, VisibilityThresholdsFitInAByte) {
  // Each case is a minimum and a maximum, and each of those is a pair of the value put in and the
  // value expected back.
  const std::pair<int, int> kCases[][2] = {{{300, 255}, {40, 40}}, {{-5, 0}, {-1, 0}}, {{10, 10}, {256, 255}}};
  for (const auto& c : kCases) {
    SFramerateRecovery recovery;
    recovery.PVSMinThreshold = c[0].first;
    recovery.PVSMaxThreshold = c[1].first;
    // The two thresholds are limited to 0..255 independently. In the first case the minimum 300
    // becomes 255 while the maximum stays 40, so the call does not put them in order.
    recovery.LimitThresholds();
    EXPECT_EQ(recovery.PVSMinThreshold, c[0].second);
    EXPECT_EQ(recovery.PVSMaxThreshold, c[1].second);
  }
}

class EnvFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The option is set on the shared XML manager, so it applies to the reads that follow in the
    // test and not to one document.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
};

// The text has 14 characters and the field keeps the first 7 plus the terminator. The guard bytes
// sit behind the settings object, so a copy that ran on would change them.
TEST_F(EnvFileTest, ClimateTextIsCutToItsFieldAndNothingPastIt) {
  struct Guarded {
    Env::SAfxSettings afx;
    char after[8];
  } guarded;
  // The fill is not zero, so a terminator written one byte too far would show up as well.
  std::memset(guarded.after, 'x', sizeof guarded.after);
  Write("Afx.xml", "<?xml version=\"1.0\"?><Afx szClimateStatus=\"HeavyRainstorm\"/>");
  XmlMetadataReader reader;
  // The reader fills the caller's object in place, guided by the metadata passed with it. A null
  // result means the read failed.
  ASSERT_NE(reader.ReadFile("Afx.xml", &guarded.afx, Env::SAfxSettings::GetMetadata()), nullptr);
  EXPECT_STREQ(guarded.afx.szClimateStatus, "HeavyRa");
  for (char c : guarded.after) EXPECT_EQ(c, 'x');
}

// The sample track's files in a game folder of their own.
class SampleWorldTest : public EnvFileTest {
 protected:
  // The files are copied into the test's own folder, so a test may overwrite one of them, as the
  // broken layout test does, without touching the source data.
  void SetUp() override {
    EnvFileTest::SetUp();
    const char* testData = std::getenv("ZEPH_TEST_DATA");
    // getenv gives null when the variable is not set. A fatal failure in SetUp keeps the test body
    // from running, so no test goes on without its files.
    ASSERT_NE(testData, nullptr);
    // The data folder is found three levels above the test data folder. lexically_normal removes
    // the ".." parts from the text of the path without looking at the disk.
    const std::filesystem::path game =
        (std::filesystem::absolute(testData) / ".." / ".." / ".." / "data").lexically_normal();
    for (const char* file : {"Data/EnvSettingsDataLayout.xml", "Data/Env/Default.xml", "Data/Env/SampleTrack_ENV.xml",
                             "Data/Tracks/SampleTrack/SampleTrack_World.xml",
                             "Data/Tracks/SampleTrack/SampleTrack_WorldSettings.xml"}) {
      Write(file, ReadHost((game / file).string()));
    }
  }
  static constexpr const char* kWorld = "Data\\Tracks\\SampleTrack\\SampleTrack_World.xml";
  // The path deliberately climbs out of the track folder with "..", so loading it also exercises
  // paths that are not in their shortest form.
  static constexpr const char* kEnv = "Data\\Tracks\\SampleTrack\\..\\..\\Env\\SampleTrack_ENV.xml";
  static constexpr const char* kSettings = "Data\\Tracks\\SampleTrack\\SampleTrack_WorldSettings.xml";
};

TEST_F(SampleWorldTest, WorldXmlListsTheRacePassesAndScenes) {
  Base3dWorld world("w");
  // The environment and settings paths are empty here: the world file loads without either of
  // them.
  ASSERT_TRUE(world.LoadConfiguration(kWorld, "", "", 1));
  const sWorldXmlConfigXML* config = world.GetWorldConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_STREQ(config->GetWorldName(), "SampleTrack");
  // The world's name comes from the XML, not from the "w" given to the constructor, and the id is
  // the hash of that XML name.
  EXPECT_EQ(world.GetNameId(), KIV::Hash64("SampleTrack"));
  EXPECT_TRUE(config->IsStaticCategory("grass"));
  EXPECT_TRUE(config->IsDynamicCategory("Rider"));
  // A scene holds only section names; the sections themselves are listed once in the
  // configuration. The loops below join the two by name and count those of one class.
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
  // The final copy has to be the last section in the world's list.
  EXPECT_EQ(static_cast<KIV::uint32>(config->WorldRenderSection[config->WorldRenderSection.Count() - 1].ClassId),
            kFinalCopyClassId);
  for (const char* type : {"Shadowmap", "ShadowMapLowRes", "Heightmap", "Reflection", "Reflection_SkyOnly", "EnvMap",
                           "RearviewMirror", "WaterDrop", "PhotoMode"}) {
    EXPECT_NE(config->FindScene(type), nullptr) << type;
  }
  // A failed load does not fall back to the previous configuration: the world ends up with none.
  // Pointers such as config and race must not be used after this call.
  EXPECT_FALSE(world.LoadConfiguration("Data\\NoSuchWorld.xml", "", "", 1));
  EXPECT_EQ(world.GetWorldConfig(), nullptr);
}

// Follows the environment through the whole chain: the default layer, the track layer over it,
// normalisation, publication in the metadata registry, and finally the settings container writing
// parameters into materials chosen by category.
TEST_F(SampleWorldTest, EnvironmentIsLayeredPublishedAndAppliedToTheTargetedMaterials) {
  Base3dWorld world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  // The tag is "@" and the environment's file name in lower case without its _ENV ending.
  // Default.xml, which has no such ending, gives "@default" in a later test.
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
  // The terrain settings keep a pointer back to the world that loaded them.
  EXPECT_EQ(env->Terrain.GetWorld(), &world);

  // Published by path.
  EXPECT_EQ(world.GetEnvironmentEntryName(), "World.SampleTrack.EnvSettings");
  // The part before the slash is the registry entry and the parts after it are property names,
  // followed one level at a time.
  KIV::MetadataQuery query("World.SampleTrack.EnvSettings/m_sCamera/fFarPlane", nullptr);
  KIV::MetadataQueryResult result;
  ASSERT_TRUE(query.Execute(result));
  // The query returns the address of the live field and not a copy, so a write through it would
  // change the environment in use.
  EXPECT_EQ(result.GetResult(0), &env->m_sCamera.fFarPlane);

  // The two settings colour the materials of their categories.
  ASSERT_NE(env->m_pWorldSettingContainer, nullptr);
  ASSERT_EQ(env->m_pWorldSettingContainer->Settings.Count(), 2);
  // The container stores its settings through a base type, so the concrete class has to be checked
  // before the light's own fields are read.
  auto* light = dynamic_cast<WorldLighSettings*>(env->m_pWorldSettingContainer->Settings[0]);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->Ambient.ToPacked(), 0xFF3C4650u);
  EXPECT_EQ(light->TargetCategories.Count(), 2);
  const KIV::uint32 internalAmbient = KIV::g_aInternalMaterialParamDesc[0].semantic;
  KIV::TManager<KIV::CObject3d> objects;
  std::vector<KIV::Material*> materials;
  // There is one object per category, and each material declares both ambient parameters, so the
  // checks can tell which setting wrote to which parameter.
  for (const char* category : {"Track", "Fence", "Vehicle"}) {
    KIV::Material* material = KIV::NewObject<KIV::Material>(category);
    // 16 bytes are the four floats of one colour.
    material->DeclareParam(WorldLighSettings::kAmbientParam, 16);
    material->DeclareParam(internalAmbient, 16);
    KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("mesh", 3u);
    mesh->AddMaterial(material);
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(category);
    // The category is an ordinary object property, and the settings pick their target materials by
    // it.
    object->SetProperty("KIV_Category", category);
    object->SetMesh(mesh);
    objects.Add(object);
    // The local references to the mesh and the object are dropped because their holders keep them
    // alive. The material's reference is kept on purpose, so it can still be inspected and counted
    // after the removal.
    mesh->Release();
    object->Release();
    materials.push_back(material);
  }
  ASSERT_TRUE(world.TransferResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  world.SyncRenderState();
  const auto value = [](KIV::Material* material, KIV::uint32 id) {
    // Starting from -1 separates a parameter that could not be read from one that really holds
    // zeros, which some checks below expect.
    float v[4] = {-1, -1, -1, -1};
    const int index = material->GetParamIndex(id);
    material->GetParamByIndex(index, v, sizeof v);
    return std::vector<float>(v, v + 4);
  };
  // The fence takes the light setting's ambient 0xFF3C4650; the track too, then the terrain's own
  // (applied after the container); the bike the other setting's.
  const std::vector<float> fenceAmbient{0x50 / 255.0f, 0x46 / 255.0f, 0x3C / 255.0f, 1.0f};
  // The packed colour has red in its lowest byte, so 0xFF3C4650 unpacks to 0x50, 0x46, 0x3C and
  // then alpha 0xFF.
  EXPECT_EQ(value(materials[1], WorldLighSettings::kAmbientParam), fenceAmbient);
  EXPECT_EQ(value(materials[0], WorldLighSettings::kAmbientParam), (std::vector<float>{0.2f, 0.2f, 0.2f, 1.0f}));
  // The vehicle is outside the light setting's categories, so this parameter keeps its zeros. The
  // other setting writes the internal ambient parameter instead, as the next check shows.
  EXPECT_EQ(value(materials[2], WorldLighSettings::kAmbientParam), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(value(materials[2], internalAmbient), (std::vector<float>{0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 1.0f}));
  EXPECT_EQ(value(materials[0], internalAmbient), (std::vector<float>{0, 0, 0, 0})) << "eAllBut Track";
  ASSERT_TRUE(world.RemoveResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  // One of the two is the reference kept by this test, which the next line releases; the other is
  // the mesh's. A higher count would mean a setting still held the material.
  EXPECT_EQ(materials[0]->GetRefCount(), 2) << "the settings let go of the materials";
  for (KIV::Material* material : materials) material->Release();
}

// A successful load swaps the environment under the same registry name, while a failed one leaves
// the current environment in place. The world sits in a unique_ptr so that it can be destroyed
// before the last check.
TEST_F(SampleWorldTest, NewEnvironmentReplacesThePublishedOneAndBadDataKeepsIt) {
  auto world = std::make_unique<Base3dWorld>("w");
  ASSERT_TRUE(world->LoadConfiguration(kWorld, kEnv, "", 1));
  SceneEnvSettings* first = world->GetEnvironment();
  ASSERT_NE(first, nullptr);
  // Code that walks the container can rely on it being there even when no settings file is named.
  ASSERT_NE(first->m_pWorldSettingContainer, nullptr) << "no file: an empty container";
  EXPECT_EQ(first->m_pWorldSettingContainer->Settings.Count(), 0);
  // The old environment is replaced by this call, so first must not be used from here on.
  world->LoadEnvironment("Data\\Env\\Default.xml");
  SceneEnvSettings* second = world->GetEnvironment();
  ASSERT_NE(second, nullptr);
  // 1000 is the default layer's far plane. The track's 1800 is gone, so a new load starts afresh
  // and does not build on the environment it replaces.
  EXPECT_FLOAT_EQ(second->m_sCamera.fFarPlane, 1000.0f);
  EXPECT_EQ(world->GetEnvironmentTag(), "@default");
  // The entry is named after the world and not after the environment file, so its name stays the
  // same while the object behind it changes.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("World.SampleTrack.EnvSettings");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, second);
  // The layout file is left as an unfinished tag, so loading fails although the environment file
  // itself is intact.
  Write("Data/EnvSettingsDataLayout.xml", "<LayerConfig");
  world->LoadEnvironment("Data\\Env\\SampleTrack_ENV.xml");
  EXPECT_EQ(world->GetEnvironment(), second);
  // Destroying the world must also remove its registry entry, which would otherwise point at a
  // destroyed environment.
  world.reset();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("World.SampleTrack.EnvSettings"), nullptr);
}

}  // namespace

namespace {

// Frames of a given length through the world's update and synchronisation.
void RecoveryFrames(RenderLib::Base3dWorld& world, float frameTime, int count) {
  // One frame is an update followed by a synchronisation, in that order.
  for (int i = 0; i < count; ++i) {
    // Both values are set anew for each frame, so nothing the update might do to them carries over
    // into the next one.
    float time = 0.0f, step = frameTime;
    world.Update(time, step);
    world.SyncRenderState();
  }
}

TEST_F(SampleWorldTest, SlowFramesRaiseTheRecoveryFactorAndFiftyFastOnesLetItDecay) {
  KIV::CEngine engine;
  Base3dWorld* world = KIV::NewObject<Base3dWorld>("w");
  // The world is attached to the engine before it loads its configuration, and it is released
  // while the engine still exists.
  world->Attach(&engine, nullptr);
  ASSERT_TRUE(world->LoadConfiguration(kWorld, kEnv, kSettings, 1));
  ASSERT_TRUE(world->GetEnvironment()->PerformanceData.FrameRateRecovery.Enabled);
  world->SetEnabledAll(3);
  // 40 ms frames: the first only marks the run, then the factor climbs 0.8, 0.96 and is held at 1.
  const float climb[] = {0.0f, 0.8f, 0.96f, 1.0f};
  // The expected values fit a growth of 1.2 a frame after the jump to 0.8: 0.8 * 1.2 = 0.96, and
  // 0.96 * 1.2 = 1.152 is cut to 1.
  for (float expected : climb) {
    RecoveryFrames(*world, 0.04f, 1);
    EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), expected);
  }
  // Slow frames count downwards, one for each of the four frames above.
  EXPECT_EQ(world->GetFrameRateRecoveryCounter(), -4);
  // At 30 frames a second the factor holds for 49 frames and decays from the 50th on.
  RecoveryFrames(*world, 1.0f / 30.0f, 49);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 1.0f);
  RecoveryFrames(*world, 1.0f / 30.0f, 1);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 0.99f);
  RecoveryFrames(*world, 1.0f / 30.0f, 1);
  // Once decay has begun, each further fast frame multiplies the factor by 0.99, without another
  // wait of 50 frames.
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 0.99f * 0.99f);
  // Switched off, the factor is 0 at the next frame.
  world->GetEnvironment()->PerformanceData.FrameRateRecovery.Enabled = false;
  // The frame is a slow one on purpose: with recovery enabled it would push the factor up, so the
  // zero can only come from the switch.
  RecoveryFrames(*world, 0.04f, 1);
  EXPECT_FLOAT_EQ(world->GetFrameRateRecoveryFactor(), 0.0f);
  world->Release();
}

}  // namespace

// ---- the environment reaches the global parameters and the lights --------------------------------

namespace {

// One row gives the dominant light's settings followed by what both lights must show. In the
// settings, negative numbers and a zero direction stand for "not given" and select the fallback.
struct LightCase {
  const char* what;
  KIV::GVector4 color;
  float intensity;
  float multiplier;
  KIV::GVector3 direction;
  // Packed with alpha in the top byte, then blue, green and red: {1, 0.5, 0, 1} is 0xFF007FFF,
  // where 0.5 * 255 = 127.5 is cut to 0x7F.
  KIV::uint32 expectedColor;
  float expectedIntensity;
  // The intensity times the dynamic multiplier, so 2 and 0.5 give 1.
  float expectedDynamic;
  KIV::GVector3 expectedForward;  // normalised
  // Names the axis that the up vector should lean towards; the exact up vector is not compared.
  KIV::GVector3 expectedUp;
};

TEST_F(SampleWorldTest, FacesPerFrameGivesTheEnvironmentMapPeriod) {
  Base3dWorld world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  // The period is 6 faces divided by the faces per frame, rounded up: 5 a frame still needs 2
  // frames. Values below 1 count as 1, and values above 6 give a period of 1.
  const struct {
    int faces;
    int period;
  } cases[] = {{-3, 6}, {0, 6}, {1, 6}, {2, 3}, {3, 2}, {5, 2}, {6, 1}, {40, 1}};
  for (const auto& c : cases) {
    world.GetEnvironment()->PerformanceData.EnvironmentPerformanceData.FacesPerFrame = c.faces;
    world.ApplyEnvironment();
    EXPECT_EQ(world.GetEnvMapFacePeriod(), c.period) << c.faces << " faces per frame";
  }
  // There are eight cases with one application each, so loading the configuration does not itself
  // count as a refresh.
  EXPECT_EQ(world.GetEnvironmentRefreshCount(), 8);
}

TEST_F(SampleWorldTest, TheDefaultDominantLightConfiguresBothLightsWithItsFallbacks) {
  // The length of (1, -1, 1) is the square root of 3, so each component of the normalised
  // direction is s in size.
  const float s = 1.0f / std::sqrt(3.0f);
  // The same for (0, -1, 0.1), whose squared length is 1 + 0.01.
  const float r = 1.0f / std::sqrt(1.01f);
  // The white fallback needs more than one negative channel: {2, -0.5, 0.25, 1} is clamped channel
  // by channel to FF, 00 and 3F, while a colour with red, green and blue all at -1 turns white
  // whatever its alpha is.
  const LightCase cases[] = {
      {"nothing given: white, 1.0, along (1, -1, 1)", {-1, -1, -1, -1}, -1, -1, {0, 0, 0}, 0xFFFFFFFFu, 1, 1,
       {s, -s, s}, {0, 1, 0}},
      {"bytes of the colour, dynamic scaled", {1, 0.5f, 0, 1}, 2, 0.5f, {0, 0, 3}, 0xFF007FFFu, 2, 1, {0, 0, 1},
       {0, 1, 0}},
      {"only alpha given: still white", {-1, -1, -1, 0.2f}, 1, 1, {1, 0, 0}, 0xFFFFFFFFu, 1, 1, {1, 0, 0}, {0, 1, 0}},
      {"an out-of-range channel is clamped", {2, -0.5f, 0.25f, 1}, 1, 1, {1, 0, 0}, 0xFF3F00FFu, 1, 1, {1, 0, 0},
       {0, 1, 0}},
      {"straight down: up is X", {1, 1, 1, 1}, 1, 1, {0, -5, 0}, 0xFFFFFFFFu, 1, 1, {0, -1, 0}, {1, 0, 0}},
      {"near vertical leaning to Z: up is Z", {1, 1, 1, 1}, 1, 1, {0, -1, 0.1f}, 0xFFFFFFFFu, 1, 1,
       {0, -r, 0.1f * r}, {0, 0, 1}},
  };
  for (const LightCase& c : cases) {
    // Each case gets a fresh world, because the lights are made when first asked for and must pick
    // up the values edited just before.
    Base3dWorld world("w");
    ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
    LightProperties& light = world.GetEnvironment()->Lighting.DefaultLighting.DominantLight;
    light.DiffuseColor = c.color;
    light.Intensity = c.intensity;
    light.IntensityMultiplierForDynamic = c.multiplier;
    light.Direction = c.direction;
    KIV::CDirectionalLight* first = world.GetMainLight();
    // The flag selects the second light of the pair, the one for dynamic objects. Asking for it
    // creates no further pair, as the count below confirms.
    KIV::CDirectionalLight* dynamic = world.GetLights(Base3dWorld::kDefaultLightId, true);
    ASSERT_NE(first, nullptr) << c.what;
    ASSERT_NE(dynamic, nullptr) << c.what;
    EXPECT_NE(first, dynamic) << c.what;
    EXPECT_EQ(world.GetLightCount(), 1) << c.what << ": one pair per id";
    EXPECT_EQ(first->GetClassID(), 0xD15EC710u);
    EXPECT_EQ(first->GetColor(), c.expectedColor) << c.what;
    EXPECT_EQ(dynamic->GetColor(), c.expectedColor) << c.what;
    EXPECT_FLOAT_EQ(first->GetIntensity(), c.expectedIntensity) << c.what;
    EXPECT_FLOAT_EQ(dynamic->GetIntensity(), c.expectedDynamic) << c.what;
    const float expectedForward[3] = {c.expectedForward.x, c.expectedForward.y, c.expectedForward.z};
    const float expectedUp[3] = {c.expectedUp.x, c.expectedUp.y, c.expectedUp.z};
    // Both lights of the pair share the direction; only their intensities may differ.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(first->GetForward()[i], expectedForward[i], 1e-5f) << c.what << " forward " << i;
      EXPECT_NEAR(dynamic->GetForward()[i], expectedForward[i], 1e-5f) << c.what << " forward " << i;
    }
    // The up row is the named axis made orthogonal to the forward one: it leans the named way.
    float dot = 0.0f, lean = 0.0f;
    for (int i = 0; i < 3; ++i) {
      // For the slanted default direction the up vector can lean on Y by about 0.82 at most, so
      // the test asks for a right angle and a clear lean and not for the axis itself.
      dot += first->GetUp()[i] * first->GetForward()[i];
      lean += first->GetUp()[i] * expectedUp[i];
    }
    EXPECT_NEAR(dot, 0.0f, 1e-5f) << c.what;
    EXPECT_GT(lean, 0.1f) << c.what;
  }
}

// The fallback works field by field: the category's direction and multiplier are kept, while its
// negative intensity and colour are taken from the default lighting.
TEST_F(SampleWorldTest, ACategoryLightingTakesWhatItLeavesOutFromTheDefaultOne) {
  Base3dWorld world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  SceneEnvSettings* env = world.GetEnvironment();
  LightProperties& base = env->Lighting.DefaultLighting.DominantLight;
  base.DiffuseColor = KIV::GVector4{0, 0, 1, 1};
  base.Intensity = 3.0f;
  base.IntensityMultiplierForDynamic = 2.0f;
  base.Direction = KIV::GVector3{0, 0, 1};
  CustomLighting custom;
  custom.Category = CObjectId::FromUInt64(0x1234u);
  custom.DominantLight.Intensity = -1.0f;
  custom.DominantLight.IntensityMultiplierForDynamic = 0.5f;
  // Alpha is given but red, green and blue are not, so the whole colour still comes from the
  // default lighting.
  custom.DominantLight.DiffuseColor = KIV::GVector4{-1, -1, -1, 1};
  custom.DominantLight.Direction = KIV::GVector3{1, 0, 0};
  // The entry goes to the end of the list, behind the one the sample track already has. The later
  // edit therefore goes to the last element and not to the local variable.
  ASSERT_TRUE(env->Lighting.CustomLightings.PushBack(custom));

  KIV::CDirectionalLight* dynamic = world.GetLights(0x1234u, true);
  KIV::CDirectionalLight* first = world.GetLights(0x1234u, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_FLOAT_EQ(first->GetIntensity(), 3.0f) << "the default lighting's intensity";
  // The borrowed intensity is combined with the category's own multiplier: 3 * 0.5 = 1.5.
  EXPECT_FLOAT_EQ(dynamic->GetIntensity(), 1.5f) << "the category's own multiplier";
  EXPECT_EQ(first->GetColor(), 0xFFFF0000u) << "the default lighting's blue";
  EXPECT_FLOAT_EQ(first->GetForward()[0], 1.0f) << "the category's own direction";

  // A refresh reconfigures every pair already made.
  env->Lighting.CustomLightings[env->Lighting.CustomLightings.Count() - 1].DominantLight.Intensity = 7.0f;
  // The category now has an intensity of its own, so 7 replaces the 3 that it borrowed before.
  world.ApplyEnvironment();
  EXPECT_FLOAT_EQ(first->GetIntensity(), 7.0f);
  // Lights are reconfigured in place, so a pointer obtained earlier stays valid over a refresh.
  EXPECT_EQ(world.GetLights(0x1234u, false), first) << "the pair is kept";
}

// A world that takes a pass the sample world XML does not list.
struct WorldWithExtraPass : Base3dWorld {
  explicit WorldWithExtraPass(const char* name) : Base3dWorld(name) {}
  using Base3dWorld::InsertSection;
};

TEST_F(SampleWorldTest, TheOutlinePassTakesTheEnvironmentsLookAtEachRefresh) {
  WorldWithExtraPass world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  auto* outline = MemNew<OutlineRenderSection>();
  ASSERT_NE(outline, nullptr);
  // The section is inserted after loading and is not freed here; from now on the pointer is used
  // only to look at it.
  world.InsertSection(outline);  // the world owns it
  // This is a reference into the live environment, so the edits below change what the next
  // application reads.
  SceneEnvSettings::SOutline& look = world.GetEnvironment()->Outline;
  look.Use5x5Kernel = false;
  look.Blur = true;
  look.Thickness = 1.5f;
  // The components are given as red, green, blue and alpha, and the pass receives them divided by
  // 255: 51 becomes 0.2 and 102 becomes 0.4.
  look.InsideColor = KIV::GColor(255, 0, 51, 102);
  look.OutlineColor = KIV::GColor(0, 255, 0, 255);
  world.ApplyEnvironment();
  const OutlineRenderSection::Settings& settings = outline->GetSettings();
  EXPECT_FALSE(settings.Use5x5Kernel);
  EXPECT_TRUE(settings.Blur);
  EXPECT_FLOAT_EQ(settings.Thickness, 1.5f);
  const float inside[4] = {1.0f, 0.0f, 0.2f, 0.4f};
  const float line[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(settings.InsideColor[i], inside[i]) << "inside channel " << i;
    EXPECT_FLOAT_EQ(settings.OutlineColor[i], line[i]) << "outline channel " << i;
  }
  // A later change reaches the pass at the next refresh.
  look.Thickness = 0.25f;
  world.ApplyEnvironment();
  EXPECT_FLOAT_EQ(outline->GetSettings().Thickness, 0.25f);
}

// The dynamic objects' lighting record: what the environment says of the sky light, the ambient
// modulation, the shadows and the occlusion; its counter moves only when an application changes it.
TEST_F(SampleWorldTest, TheEnvironmentRecordTakesTheLightingAndItsCounterMovesOnlyOnAChange) {
  Base3dWorld world("w");
  // Zero is kept for a world that has applied nothing, so a reader can start from it and still
  // notice the first real version.
  EXPECT_EQ(world.GetEnvironmentCounter(), 0) << "nothing applied yet";
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  SceneEnvSettings* env = world.GetEnvironment();
  ASSERT_NE(env, nullptr);
  Lighting& lighting = env->Lighting.DefaultLighting;
  lighting.AmbientLighting.SkyLight.Color = KIV::GVector4{0.1f, 0.2f, 0.3f, 1.0f};
  lighting.AmbientModulation.RgbMultiplier = KIV::GVector3{0.5f, 0.6f, 0.7f};
  lighting.AmbientModulation.RgbBias = 0.05f;
  // Both shadow values are on a scale of 0 to 255 and arrive in the record as fractions: 51 / 255
  // = 0.2 and 102 / 255 = 0.4.
  env->m_sShadowSettings.ShadowColorIntensity = 51;
  env->m_sShadowSettings.MaxScreenSpaceOcclusion = 102;
  world.ApplyEnvironment();
  const int first = world.GetEnvironmentCounter();
  // The exact number is not tested, because worlds made earlier in the same process can already
  // have moved it on.
  EXPECT_GT(first, 0);
  const EnvironmentRecord& record = world.GetEnvironmentRecord();
  // The order in the record is the sky colour in 0 to 3, the ambient multiplier in 4 to 6 and the
  // bias in 7.
  const float lightingWanted[8] = {0.1f, 0.2f, 0.3f, 1.0f, 0.5f, 0.6f, 0.7f, 0.05f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(record.m_Lighting[i], lightingWanted[i]) << "lighting " << i;
  EXPECT_FLOAT_EQ(record.m_Extra[0], 0.2f);
  EXPECT_FLOAT_EQ(record.m_Extra[1], 0.4f);
  // Applying again without an edit must leave the counter alone, or readers that compare it would
  // redo their work for nothing.
  world.ApplyEnvironment();
  EXPECT_EQ(world.GetEnvironmentCounter(), first) << "the same values are no new version";
  lighting.AmbientModulation.RgbBias = 0.0f;
  world.ApplyEnvironment();
  const int second = world.GetEnvironmentCounter();
  EXPECT_GT(second, first);
  EXPECT_FLOAT_EQ(world.GetEnvironmentRecord().m_Lighting[7], 0.0f);
  // The next race's world: its first version is none the last world gave (a bike's behaviour that
  // applied that one would take the new world's values for old).
  Base3dWorld next("w2");
  ASSERT_TRUE(next.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  next.ApplyEnvironment();
  // Versions have to keep rising from one world to the next, so the numbering cannot start again
  // with each world.
  EXPECT_GT(next.GetEnvironmentCounter(), second);
}

// The position of a row is part of the contract, since the kGp constants and GetGlobalParameter
// address parameters by index. The test fixes the order first and then checks the values that
// reach the setters.
TEST_F(SampleWorldTest, TheGlobalParametersFollowTheTableAndTakeTheEnvironment) {
  Base3dWorld world("w");
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 1));
  // One semantic appears twice, with scopes 0 and 1, so a row is identified by both columns
  // together and not by its semantic alone.
  const struct {
    KIV::uint32 semantic;
    KIV::int32 scope;
  } table[] = {{0x729320CCu, 2}, {0x5018EAB8u, 2}, {0x482E9E8Fu, 2}, {0x148ACCF4u, 2}, {0x6A76627Du, 2},
               {0x6B0FCF91u, 2}, {0x53F6F73Bu, 2}, {0x4AD7E4EFu, 2}, {0x06C86816u, 2}, {0x483A33A9u, 2},
               {0x40815291u, 1}, {KIV::Hash32("g_ViewportInfo") & 0x7FFFFFFFu, 2}, {0x4D5D681Bu, 2},
               {0x219CBFCBu, 0}, {0x535329EBu, 0}, {0x012E0385u, 0}, {0x012E0385u, 1}, {0x3B47A986u, 2}};
  // A row added on one side only is caught here, before the loop indexes the table.
  ASSERT_EQ(std::size(table), static_cast<size_t>(Base3dWorld::kGlobalParameterCount));
  for (int i = 0; i < Base3dWorld::kGlobalParameterCount; ++i) {
    MaterialBinding* binding = world.GetGlobalParameters().GetAt(i);
    ASSERT_NE(binding, nullptr) << i;
    EXPECT_EQ(binding->semantic, table[i].semantic) << "row " << i;
    EXPECT_EQ(binding->kind, table[i].scope) << "row " << i;
    EXPECT_EQ(world.GetGlobalParameter(i), binding);
  }
  SceneEnvSettings* env = world.GetEnvironment();
  env->m_sShadowSettings.ShadowColorIntensity = 51;
  env->m_sDynamicReflection.fReflectionAmount = 0.42f;
  env->Lighting.DefaultLighting.AmbientModulation.RgbMultiplier = KIV::GVector3{0.5f, 0.25f, 2.0f};
  env->Lighting.DefaultLighting.AmbientModulation.RgbBias = 0.1f;
  world.ApplyEnvironment();
  // The cast is not checked at run time, so the caller must name a row whose setter really holds a
  // float. The same goes for the four-component version below.
  const auto value = [&](int which) {
    return static_cast<MaterialParameterSetter<float>*>(world.GetGlobalParameter(which)->setter.get())->GetValue();
  };
  const auto vector4 = [&](int which) {
    return static_cast<MaterialParameterSetter<KIV::GVector4>*>(world.GetGlobalParameter(which)->setter.get())
        ->GetValue();
  };
  // The stored 51 is handed over as 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(value(Base3dWorld::kGpShadowColorIntensity), 0.2f);
  EXPECT_FLOAT_EQ(value(Base3dWorld::kGpReflectionAmount), 0.42f);
  const auto perturbation =
      static_cast<MaterialParameterSetter<KIV::GVector2>*>(world.GetGlobalParameter(0)->setter.get())->GetValue();
  EXPECT_FLOAT_EQ(perturbation.x, env->m_sDynamicReflection.fPerturbationReduction);
  EXPECT_FLOAT_EQ(perturbation.y, 0.1f);
  // Static and dynamic objects have separate rows but take the same modulation, with the
  // multiplier in x, y and z and the bias in w.
  for (int which : {Base3dWorld::kGpAmbientModulationStatic, Base3dWorld::kGpAmbientModulationDynamic}) {
    const KIV::GVector4 m = vector4(which);
    EXPECT_FLOAT_EQ(m.x, 0.5f);
    EXPECT_FLOAT_EQ(m.z, 2.0f);
    EXPECT_FLOAT_EQ(m.w, 0.1f);
  }
}

TEST_F(SampleWorldTest, TheRenderDeviceTakesTheDynamicShadowFading) {
  KIV::CEngine engine;
  Base3dWorld* world = KIV::NewObject<Base3dWorld>("w");
  // The fading values end up in the engine's render device, so this test needs a world attached to
  // an engine.
  world->Attach(&engine, nullptr);
  ASSERT_TRUE(world->LoadConfiguration(kWorld, kEnv, kSettings, 1));
  world->GetEnvironment()->m_sShadowSettings.m_dynamicShadowFadingParams[0] = 77.0f;
  // Besides its other work, this call has to hand the edited shadow fading to the device; the test
  // makes no separate call to apply the environment.
  world->ResetAllEffects();
  ASSERT_NE(engine.GetRenderDevice(), nullptr);
  EXPECT_FLOAT_EQ(engine.GetRenderDevice()->GetDynamicShadowFadingParams()[0], 77.0f);
  world->Release();
}

TEST_F(SampleWorldTest, FocusDistanceIsMeasuredFromTheViewportCamera) {
  Base3dWorld world("w");
  // The last argument is 2 here, which makes 0 and 1 the valid viewport indices.
  ASSERT_TRUE(world.LoadConfiguration(kWorld, kEnv, kSettings, 2));
  KIV::CCamera* camera = world.GetCurrentCamera(1);
  ASSERT_NE(camera, nullptr);
  // The camera's position is in the last row of the matrix: (10, 2, -4).
  const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 2, -4, 1};
  camera->SetLocalMatrix(placed);
  const float focus[3] = {1, 2, 3}, direction[3] = {0, 0, 1}, velocity[3] = {0, 0, 30};
  const struct {
    float target[3];
    float distance;
  } cases[] = {{{10, 2, -4}, 0.0f}, {{13, 6, -4}, 5.0f}, {{10, 2, 8}, 12.0f}};
  for (const auto& c : cases) {
    // The distance runs from the camera to the target and not to the focus point: (13, 6, -4) is
    // (3, 4, 0) away, which gives 5. The focus point is only recorded.
    world.SetViewportFocus(1, focus, c.target, direction, velocity);
    EXPECT_FLOAT_EQ(world.GetViewportFocusDistance(1), c.distance);
  }
  const ViewportRecord* record = world.GetViewportRecord(1);
  EXPECT_TRUE(record->focusSet);
  EXPECT_FLOAT_EQ(record->focusPoint[2], 3.0f);
  // Setting the focus of one viewport must leave the other's record untouched.
  EXPECT_FALSE(world.GetViewportRecord(0)->focusSet);
  // Viewports outside the records are ignored by every viewport operation.
  for (int viewport : {-1, 2, 9}) {
    world.SetViewportFocus(viewport, focus, focus, direction, velocity);
    world.PrepareView(viewport);
    world.ApplyViewportSettings(viewport);
    EXPECT_FLOAT_EQ(world.GetViewportFocusDistance(viewport), 0.0f);
  }
}

TEST_F(SampleWorldTest, TheEnvironmentIsAppliedWhenRenderingStartsAndOnRequestOnly) {
  KIV::CEngine engine;
  Base3dWorld* world = KIV::NewObject<Base3dWorld>("w");
  world->Attach(&engine, nullptr);
  ASSERT_TRUE(world->LoadConfiguration(kWorld, kEnv, kSettings, 1));
  world->SetEnabledAll(3);
  // Three frames but one application, so the environment is not applied again on each frame.
  RecoveryFrames(*world, 0.02f, 3);
  EXPECT_EQ(world->GetEnvironmentRefreshCount(), 1) << "once, when rendering started";
  world->GetEnvironment()->m_sDynamicReflection.fReflectionAmount = 0.9f;
  // Editing the environment does not by itself reach the parameters; the request makes a following
  // frame apply it.
  world->RequestEnvironmentRefresh();
  RecoveryFrames(*world, 0.02f, 2);
  EXPECT_EQ(world->GetEnvironmentRefreshCount(), 2);
  // The request is used up by the application, so the second of the two frames does not repeat it.
  EXPECT_FALSE(world->IsEnvironmentRefreshRequested());
  EXPECT_FLOAT_EQ(static_cast<MaterialParameterSetter<float>*>(
                      world->GetGlobalParameter(Base3dWorld::kGpReflectionAmount)->setter.get())
                      ->GetValue(),
                  0.9f);
  world->SetEnabledAll(0);
  // A frame runs while rendering is off, so the world goes through the off state before it is
  // switched on again.
  RecoveryFrames(*world, 0.02f, 1);
  world->SetEnabledAll(3);
  RecoveryFrames(*world, 0.02f, 2);
  EXPECT_EQ(world->GetEnvironmentRefreshCount(), 3) << "rendering switched on again";
  world->Release();
}

}  // namespace
