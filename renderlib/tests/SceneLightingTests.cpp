// The lighting records of a scene: defaults and reading by property name.
#include <gtest/gtest.h>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Instancer.h"
#include "renderlib/scene/SceneLighting.h"
#include "renderlib/tests/AfxTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using RenderLib::SceneLighting;

// Dump flattens the record into a map from dotted property path to printed text, so these checks
// compare strings. A default that prints differently, say 1.0 instead of 1, fails as surely as a
// changed value.
TEST(SceneLightingTest, DefaultsAsPrinted) {
  const SceneLighting lighting;
  EXPECT_EQ(lighting.CustomLightings.Count(), 0);
  // Capacity need only reach the reserve, so an array that rounds its allocation up still passes,
  // while the count must stay 0.
  EXPECT_GE(lighting.CustomLightings.Capacity(), SceneLighting::kReservedCustomLightings);
  const afxtest::Values values = afxtest::Dump(lighting);
  // The -1 values of DominantLight are defaults too. They mark a light colour or intensity that
  // was not given, which a plain 0 could not be told apart from a black light.
  const std::pair<const char*, const char*> kDefaults[] = {
      {"DefaultLighting.AmbientLighting.ConstantAmbient.Color", "0,0,0,0"},
      {"DefaultLighting.AmbientLighting.AmbientProbeMultipliers.Ambient6XMultSide", "1,1,1"},
      {"DefaultLighting.AmbientLighting.ForcedAmbientProbes.Ambient6XBiasNegY", "0,0,0"},
      {"DefaultLighting.AmbientLighting.SphericalHarmonics.Multiplier", "1"},
      {"DefaultLighting.AmbientLighting.SkyLight.Color", "0,0,0,1"},
      {"DefaultLighting.AmbientLighting.AmbientOcclusionColor", "1,1,1,1"},
      {"DefaultLighting.AmbientLighting.ForceAmbientProbes", "false"},
      {"DefaultLighting.AmbientModulation.RgbMultiplier", "1,1,1"},
      {"DefaultLighting.DominantLight.DiffuseColor", "-1,-1,-1,-1"},
      {"DefaultLighting.DominantLight.Intensity", "-1"},
      {"DefaultLighting.DominantLight.IntensityMultiplierForDynamic", "1"},
      {"DefaultLighting.EnvironmentReflections.EnvModifier", "1,1,1,1"},
      {"DefaultLighting.SpecularIntensity.SpecularIntensity", "1"},
      {"DefaultLighting.DiffuseTextureModifier", "1,0,0,0"},
      {"DefaultLighting.NormalmapStrength", "1"},
      {"LightingFromTexture.SourceLightsParams.OverrideIntensityHDR", "500,500,500"},
      {"LightingFromTexture.SourceLightsParams.OverrideAttenParams", "1,0,0.15,0"},
      {"LightingFromTexture.SourceLightsParams.OverrideConeParams", "0.4,0.85"},
      {"LightingFromTexture.SourceLightsParams.OverrideConeParamsEnabled", "true"},
      {"LightingFromTexture.SourceLightsParams.MaxNumLights", "16"},
      {"LightingFromTexture.SourceLightsParams.DistanceThreshold", "400"},
      {"LightingFromTexture.AmbientLight", "0.05,0.05,0.05,1"},
  };
  for (const auto& [path, expected] : kDefaults) {
    auto it = values.find(path);
    // The assertion ends the test on a missing path, before the next check would read through the
    // end iterator.
    ASSERT_NE(it, values.end()) << path;
    EXPECT_EQ(it->second, expected) << path;
  }
  // SHController has metadata but no instancer, and CustomLighting derives its metadata from
  // Lighting, which is how a variant can be read with the same property names as the default
  // lighting.
  EXPECT_EQ(RenderLib::SHController::GetMetadata()->GetInstancer(), nullptr);
  EXPECT_EQ(RenderLib::CustomLighting::GetMetadata()->GetParent(), RenderLib::Lighting::GetMetadata());
}

// GoogleTest groups tests by fixture class, so this empty subclass gives the file tests their own
// suite name while keeping the folder helpers of XmlFolderTest.
class SceneLightingFileTest : public xmltest::XmlFolderTest {};

TEST_F(SceneLightingFileTest, VariantsReadWithTheirCategories) {
  ASSERT_TRUE(MakeImage("SceneLighting.xml", afxtest::ReadTestData("SceneLighting.xml")));
  XmlMetadataReader reader;
  // With a null target the reader makes the object itself. The cast fits because the metadata
  // passed in is SceneLighting's own, so both must be changed together.
  auto* lighting = static_cast<SceneLighting*>(reader.ReadFile("SceneLighting.xml", nullptr, SceneLighting::GetMetadata()));
  ASSERT_NE(lighting, nullptr);
  EXPECT_FLOAT_EQ(lighting->DefaultLighting.CloudShadowIntensity, 0.5f);
  EXPECT_TRUE(lighting->DefaultLighting.AmbientLighting.ForceAmbientProbes);
  EXPECT_FLOAT_EQ(lighting->DefaultLighting.AmbientLighting.SphericalHarmonics.Multiplier, 2.0f);
  EXPECT_FLOAT_EQ(lighting->DefaultLighting.AmbientLighting.SkyLight.Color.z, 0.4f);
  // A light given only by its direction keeps the "not given" colour and intensity.
  EXPECT_FLOAT_EQ(lighting->DefaultLighting.DominantLight.Direction.y, -1.0f);
  EXPECT_FLOAT_EQ(lighting->DefaultLighting.DominantLight.Intensity, -1.0f);
  EXPECT_FLOAT_EQ(lighting->DefaultLighting.DominantLight.DiffuseColor.w, -1.0f);
  // The count is asserted before the elements are read, as the checks below index entries 0 and 1.
  ASSERT_EQ(lighting->CustomLightings.Count(), 2);
  EXPECT_EQ(lighting->CustomLightings[0].Category, CObjectId("Tunnel"));
  EXPECT_FLOAT_EQ(lighting->CustomLightings[0].DominantLight.Intensity, 2.0f);
  EXPECT_FLOAT_EQ(lighting->CustomLightings[0].CloudShadowIntensity, 1.0f) << "variants start from the defaults";
  // An entry with an empty category is still kept, in its place after the Tunnel one.
  EXPECT_TRUE(lighting->CustomLightings[1].Category.IsEmpty());
  EXPECT_FLOAT_EQ(lighting->CustomLightings[1].NormalmapStrength, 0.25f);
  EXPECT_EQ(lighting->LightingFromTexture.SourceLights.MaxNumLights, 4);
  EXPECT_FLOAT_EQ(lighting->LightingFromTexture.AmbientLight.x, 0.1f);
  // The reader created this record, so it goes back through the instancer of the same metadata and
  // not through delete.
  SceneLighting::GetMetadata()->GetInstancer()->Destroy(lighting);
}

// Here the caller supplies the record. The reader fills it in place and returns the same address,
// so it stays on the stack and needs no Destroy.
TEST_F(SceneLightingFileTest, NoEntriesLeaveAnEmptyVariantArray) {
  ASSERT_TRUE(MakeImage("SceneLightingEmpty.xml", afxtest::ReadTestData("SceneLightingEmpty.xml")));
  SceneLighting lighting;
  XmlMetadataReader reader;
  ASSERT_EQ(reader.ReadFile("SceneLightingEmpty.xml", &lighting, SceneLighting::GetMetadata()), &lighting);
  EXPECT_EQ(lighting.CustomLightings.Count(), 0);
  // The strength of 2 differs from the default of 1, which proves that the file was read and that
  // the count of 0 is not just an untouched record.
  EXPECT_FLOAT_EQ(lighting.DefaultLighting.NormalmapStrength, 2.0f);
}

}  // namespace
