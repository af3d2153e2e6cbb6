// The after-effect configuration of a view: defaults, reading by property name, layer copy and blend.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/xml/XmlMetadataReader.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/tests/AfxTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using RenderLib::CZL_AfterEffectsConfig;
using RenderLib::CZL_Flare;

// The defaults are compared as printed text, looked up by property path, so a renamed property
// fails as much as a changed value does. Numbered rain properties count from 1 while the arrays
// count from 0: Rain.vRainDistances_4 is RainDistances[3].
TEST(AfterEffectsConfigTest, DefaultsAsPrinted) {
  const CZL_AfterEffectsConfig config;
  EXPECT_TRUE(config.m_Id.IsEmpty());
  const afxtest::Values values = afxtest::Dump(config);
  const std::pair<const char*, const char*> kDefaults[] = {
      {"Drops.SpeedExitFactor", "6"},        {"Drops.MinSize", "0.3"},
      {"Drops.AirDensity", "0"},             {"Drops.KillWhenExitBounds", "true"},
      {"Drops.Noise", "0.008"},              {"Drops.WaterDropName", "waterdrop"},
      {"Dirt.SplashNewDrops", "100"},        {"Dirt.MaxLife", "-1"},
      {"Dirt.DirtDropName", "dirtdrop"},     {"Dof.UseCameraTarget", "true"},
      {"Dof.HeatStrength", "0.015"},         {"Haze.NearColor", "0xFFA6C8CD"},
      {"Haze.FarColor", "0xFFA6A6A6"},       {"Haze.HorizonNearHeight", "3000"},
      {"Heat.AmbientMaxVisibleSpeed", "10"}, {"Heat.ParticleMaxVisibleSpeed", "1.5"},
      {"BloomParams.Start", "0.67"},         {"BloomParams.StrengthNoLight", "3"},
      {"Halo.DownsampleMultiplier", "1.3"},  {"Halo.NumberOfLevels", "-1"},
      {"CLUT.WhiteBalance", "0xFFFFFFFF"},   {"CLUT.Contrast", "1.1"},
      {"CLUT.GammaNoLight", "1.3"},          {"CLUT.CLUTTexture", ""},
      {"ColorCorrection.Saturation", "1"},   {"ColorCorrection.HueNoLight", "0"},
      {"Luminance.ToneMappedLuminance", "0.4"}, {"Luminance.Delay", "0.5"},
      {"MotionBlur.Smooth", "true"},         {"MotionBlur.MaxVelocity", "0.25"},
      {"Flare.RadialGlowBlurActive", "true"}, {"Flare.RadialGlowColorStart", "0xFF32E6FF"},
      {"Flare.RadialGlowColorEnd", "0xFF1966FF"}, {"Flare.Flares[31].TxtName", ""},
      {"Ssao.DepthSoftness", "64"},          {"Ssao.SphereScaleOnFarPlane", "10"},
      {"Vignetting.Color", "0xC8000000"},    {"Vignetting.Start", "-0.1"},
      {"Vignetting.Left", "true"},           {"Rain.RainSpeeds_4", "40"},
      {"Rain.RainScales_1", "0.1,0.025"},    {"Rain.RainDirections_1", "0.15,-1,0"},
      {"Rain.vRainDistances_4", "60"},       {"Rain.m_fMistDensity", "0.035"},
  };
  for (const auto& [path, expected] : kDefaults) {
    auto it = values.find(path);
    // The assertion ends the test at a missing path, because the next check dereferences the
    // iterator.
    ASSERT_NE(it, values.end()) << path;
    EXPECT_EQ(it->second, expected) << path;
  }
  // The unreflected members start as their tables say.
  EXPECT_FLOAT_EQ(config.Bloom.Bloom.PreMultiplierLimit, 1000.0f);
  // These members do not appear in the dump, so they are read directly from the object.
  EXPECT_FLOAT_EQ(config.Bloom.Halo.HaloSource, 2.0f);
  EXPECT_FLOAT_EQ(config.Ssao.DistanceScalingSecond, 20.0f);
  EXPECT_FLOAT_EQ(config.Mixer.Dof.FocusPlaneDistance, 5.0f);
  // This is the same colour as the printed Haze.NearColor, reached here through the Mixer group.
  EXPECT_EQ(config.Mixer.Haze.NearColor.ToPacked(), 0xffa6c8cdu);
}

TEST(AfterEffectsConfigTest, PropertiesInRegistrationOrderAndFlaresFixedAt32) {
  const KIV::Metadata::Class* cls = CZL_AfterEffectsConfig::GetMetadata();
  const char* const kOrder[] = {"BloomParams", "Halo", "CLUT", "ColorCorrection", "Luminance",
                                "Haze", "Heat", "Dof", "MotionBlur", "Drops", "Dirt", "Flare", "Ssao",
                                "Vignetting", "Rain"};
  // The count is asserted first because the loop uses the index of each of the 15 names; a
  // property added in the middle shifts all names after it.
  ASSERT_EQ(cls->GetPropertyCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_STREQ(cls->GetPropertyAt(i)->GetName(), kOrder[i]);
  EXPECT_NE(cls->GetInstancer(), nullptr);
  EXPECT_EQ(CZL_Flare::SZL_Params::GetMetadata()->GetInstancer(), nullptr);
  EXPECT_STREQ(RenderLib::ColorCorrectionGroup::GetMetadata()->GetName(), "ColorCorrectionGroup");

  const CZL_Flare::SZL_Params flare;
  const KIV::Metadata::Property* flares = CZL_Flare::SZL_Params::GetMetadata()->GetProperty("Flares");
  ASSERT_NE(flares, nullptr);
  // The count is the capacity of the array, not the number of flares in use, which NumFlare holds.
  EXPECT_EQ(flares->GetCount(&flare), 32);
  // Entry 5 must lie exactly five Flare sizes after entry 0, which shows that the property steps
  // through the array by whole structs.
  EXPECT_EQ(static_cast<const char*>(flares->GetDataPtr(&flare, 5)) - reinterpret_cast<const char*>(&flare.Flares[0]),
            5 * static_cast<long>(sizeof(CZL_Flare::Flare)));
}

class AfterEffectsFileTest : public xmltest::XmlFolderTest {
 protected:
  // Puts the named test data into the test folder and reads it into a fresh config. The checks are
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  CZL_AfterEffectsConfig Read(const char* name) {
    CZL_AfterEffectsConfig config;
    EXPECT_TRUE(MakeImage(name, afxtest::ReadTestData(name)));
    XmlMetadataReader reader;
    // Getting the same pointer back shows that the reader fills the given object in place and does
    // not make another one.
    EXPECT_EQ(reader.ReadFile(name, &config, CZL_AfterEffectsConfig::GetMetadata()), &config);
    return config;
  }
};

TEST_F(AfterEffectsFileTest, GroupsFilledByPropertyName) {
  const CZL_AfterEffectsConfig a = Read("AfxConfigA.xml");
  EXPECT_TRUE(a.Bloom.Bloom.BloomEnable);
  EXPECT_FLOAT_EQ(a.Bloom.Bloom.PreMultiplier, 1.5f);
  EXPECT_EQ(a.Bloom.Halo.NumberOfLevels, 4);
  EXPECT_EQ(a.Bloom.CLUT.CLUTTexture, KIV::GString("clut_day"));
  EXPECT_EQ(a.Bloom.CLUT.WhiteBalance.ToPacked(), 0u);
  EXPECT_FLOAT_EQ(a.Bloom.ColorCorrection.Hue, 0.2f);
  // The default delay is 0.5, so a 0 here shows that a zero in the file is taken as a value.
  EXPECT_FLOAT_EQ(a.Bloom.Luminance.Delay, 0.0f);
  EXPECT_EQ(a.Haze.NearColor.ToPacked(), 0xff102030u);
  EXPECT_FLOAT_EQ(a.Heat.AmbientSpeed, 2.0f);
  EXPECT_EQ(a.Drops.WaterDropName, KIV::GString("drop_a"));
  EXPECT_FLOAT_EQ(a.Rain.RainSpeeds[1], 12.0f);
  EXPECT_FLOAT_EQ(a.Rain.RainScales[2].x, 5.0f);
  EXPECT_FLOAT_EQ(a.Rain.RainDirections[3].z, 0.5f);
  EXPECT_FLOAT_EQ(a.Rain.RainDistances[3], 80.0f);
  EXPECT_FLOAT_EQ(a.Rain.RainDistances[0], 1.0f);
  EXPECT_FLOAT_EQ(a.Rain.MistIntensity, 0.5f);
  EXPECT_TRUE(a.Vignetting.VignettingActive);
  ASSERT_EQ(a.Flare.NumFlare, 2);
  EXPECT_STREQ(a.Flare.Flares[0].TxtName, "flare_ring");
  EXPECT_EQ(a.Flare.Flares[0].Color.ToPacked(), 0xff0000ffu);
  EXPECT_FLOAT_EQ(a.Flare.Flares[1].Pos, -0.25f);
  // A name longer than its field is cut to 31 characters and the entry after it is untouched.
  EXPECT_STREQ(a.Flare.Flares[1].TxtName, "flare_name_of_forty_characters_");
  EXPECT_FLOAT_EQ(a.Flare.Flares[1].Size, 0.2f);
}

TEST_F(AfterEffectsFileTest, CopyPathAtOneKeepsTheUnlayeredMembers) {
  CZL_AfterEffectsConfig a = Read("AfxConfigA.xml");
  const CZL_AfterEffectsConfig b = Read("AfxConfigB.xml");
  // The id is set so that the copy can be seen to leave it alone.
  a.m_Id = CObjectId("Sunny");
  // Taken before the first blend, so that both weights, 1 and 0.99999, start from the same values.
  CZL_AfterEffectsConfig nearlyOne = a;
  a.BlendTowards(b, 1.0f);
  EXPECT_EQ(a.m_Id, CObjectId("Sunny"));
  // This flag is on in A and off in B. The copy switches it off, whereas a blend at 0.5 leaves it
  // on, so reaching weight 1 can change flags abruptly.
  EXPECT_FALSE(a.Bloom.Bloom.BloomEnable) << "the copy takes flags as they are";
  EXPECT_FLOAT_EQ(a.Bloom.Bloom.BlurringTexelStep, 1.0f);
  EXPECT_FLOAT_EQ(a.Bloom.Bloom.Start, 0.9f);
  EXPECT_FLOAT_EQ(a.Haze.HorizonHeight, 2000.0f) << "horizon values do not follow a copy";
  EXPECT_EQ(a.Bloom.CLUT.CLUTSecondTexture, KIV::GString(""));
  // The copy keeps A's table at full weight; B's clut_night appears as the second table when the
  // blend path runs.
  EXPECT_EQ(a.Bloom.CLUT.CLUTTexture, KIV::GString("clut_day"));
  EXPECT_FLOAT_EQ(a.Bloom.CLUT.FirstTextureWeight, 1.0f);
  EXPECT_FLOAT_EQ(a.Bloom.CLUT.GammaInputMax, 0.9f);
  EXPECT_FLOAT_EQ(a.Heat.AmbientSpeed, 2.0f);
  EXPECT_EQ(a.Bloom.Halo.NumberOfLevels, 2);
  EXPECT_TRUE(a.Rain.Active);
  EXPECT_FLOAT_EQ(a.Rain.LightingDensity, 0.005f) << "rain numbers are never layered";
  EXPECT_EQ(a.Flare.NumFlare, 2);
  EXPECT_STREQ(a.Flare.Flares[0].TxtName, "flare_ring");
  EXPECT_FLOAT_EQ(a.Flare.FadeTime, 1.0f);
  EXPECT_EQ(a.Drops.WaterDropName, KIV::GString("drop_a"));

  // Just below the threshold the blend runs: horizon values move almost all the way.
  nearlyOne.BlendTowards(b, 0.99999f);
  // The height goes from 2000 towards 1000, so at 0.99999 it is 2000 - 999.99 = 1000.01, within
  // the tolerance. The copy path left it at 2000.
  EXPECT_NEAR(nearlyOne.Haze.HorizonHeight, 1000.0f, 0.1f);
  EXPECT_EQ(nearlyOne.Bloom.CLUT.CLUTSecondTexture, KIV::GString("clut_night"));
  // The first table keeps what is left of the weight: 1 - 0.99999 = 0.00001.
  EXPECT_NEAR(nearlyOne.Bloom.CLUT.FirstTextureWeight, 0.00001f, 1e-6f);
}

TEST_F(AfterEffectsFileTest, TinyOrNegativeWeightsChangeNothing) {
  const CZL_AfterEffectsConfig a = Read("AfxConfigA.xml");
  const CZL_AfterEffectsConfig b = Read("AfxConfigB.xml");
  // NaN compares false with everything, so the guard has to ask whether the weight is large enough
  // to blend; asking whether it is too small would let NaN through.
  for (float t : {0.000001f, 0.0f, -0.5f, std::nanf("")}) {
    CZL_AfterEffectsConfig blended = a;
    blended.BlendTowards(b, t);
    EXPECT_EQ(afxtest::Dump(blended), afxtest::Dump(a)) << t;
  }
}

TEST_F(AfterEffectsFileTest, BlendOrsFlagsMixesValuesAndTakesCounts) {
  CZL_AfterEffectsConfig a = Read("AfxConfigA.xml");
  const CZL_AfterEffectsConfig b = Read("AfxConfigB.xml");
  a.BlendTowards(b, 0.5f);
  // Flags are combined with OR, so an effect that is on in either config is on at any blending
  // weight.
  EXPECT_TRUE(a.Bloom.Bloom.BloomEnable);
  EXPECT_TRUE(a.Bloom.Halo.HaloEnable);
  EXPECT_TRUE(a.Haze.HazeActive);
  EXPECT_TRUE(a.Dof.Active);
  EXPECT_TRUE(a.MotionBlur.Active);
  EXPECT_TRUE(a.Drops.DoRender);
  EXPECT_TRUE(a.Dirt.DoRender);
  EXPECT_TRUE(a.Rain.Active);
  EXPECT_TRUE(a.Ssao.SsaoActive);
  // A has 4 levels and B has 2. The result is B's count, not the mean of 3.
  EXPECT_EQ(a.Bloom.Halo.NumberOfLevels, 2);
  // B starts at 0.9, as the copy test shows, so a middle of 0.7 means that A starts at 0.5.
  EXPECT_FLOAT_EQ(a.Bloom.Bloom.Start, 0.7f);
  EXPECT_FLOAT_EQ(a.Bloom.Bloom.BlurringTexelStep, 1.0f);
  EXPECT_EQ(a.Bloom.CLUT.WhiteBalance.ToPacked(), 0x7f7f7f7fu);
  EXPECT_FLOAT_EQ(a.Bloom.CLUT.FirstTextureWeight, 0.5f);
  EXPECT_EQ(a.Bloom.CLUT.CLUTSecondTexture, KIV::GString("clut_night"));
  // Halfway between A's 2000 and B's 1000.
  EXPECT_FLOAT_EQ(a.Haze.HorizonHeight, 1500.0f);
  EXPECT_FLOAT_EQ(a.Heat.AmbientSpeed, 2.0f);
  EXPECT_FLOAT_EQ(a.Rain.LightingDensity, 0.005f);
  EXPECT_FALSE(a.Flare.RadialGlowBlurActive == false) << "a blend never clears a flag";
  EXPECT_EQ(a.Flare.NumFlare, 2);

  // Absolute and relative horizons do not mix.
  CZL_AfterEffectsConfig c = Read("AfxConfigA.xml");
  // The absolute flag is set on a copy of B alone, so the two configs measure their horizon in
  // different ways. Both horizon heights then keep A's values instead of averaging unlike
  // quantities.
  CZL_AfterEffectsConfig absolute = b;
  absolute.Haze.AbsoluteHorizonHeight = true;
  c.BlendTowards(absolute, 0.5f);
  EXPECT_FLOAT_EQ(c.Haze.HorizonHeight, 2000.0f);
  EXPECT_FLOAT_EQ(c.Haze.HorizonNearHeight, 3000.0f);
}

TEST(AfterEffectsConfigTest, WhiteBalanceBlendsByteByByte) {
  // The rows fix the rounding. In each byte the difference times t is cut towards zero before it
  // is added: 0 to 255 at 0.5 gives 0 + 127 = 0x7f, while 255 to 0 gives 255 - 127 = 0x80. In the
  // last row the low byte falls by 63 to 0xc0 and the next rises by 63 to 0x3f.
  struct Case {
    KIV::uint32 from, to;
    float t;
    KIV::uint32 expected;
  } const kCases[] = {
      {0x00000000u, 0xffffffffu, 0.5f, 0x7f7f7f7fu},
      {0xffffffffu, 0x00000000u, 0.5f, 0x80808080u},
      {0x10203040u, 0x10203040u, 0.3f, 0x10203040u},
      {0x000000ffu, 0x0000ff00u, 0.25f, 0x00003fc0u},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(KIV::GColor::Lerp(KIV::GColor::FromPacked(c.from), KIV::GColor::FromPacked(c.to), c.t).ToPacked(), c.expected)
        << std::hex << c.from << " " << c.to;
  }
}

TEST(AfterEffectsConfigTest, WorldCopyOfFlaresTakesOnlyTheUsedEntries) {
  CZL_Flare::SZL_Params source;
  // Positions start at 1 so that a copied entry can be told from an untouched one, which stays at
  // 0.
  for (int i = 0; i < CZL_Flare::kMaxFlares; ++i) source.Flares[i].Pos = static_cast<float>(i + 1);
  source.RadialGlowColorEnd = KIV::GColor::FromPacked(0x11223344u);
  // The counts cover a part of the array, none of it, more than it holds and a negative number.
  for (int numFlare : {3, 0, 40, -2}) {
    // A new target for each count keeps entries copied in an earlier round from hiding a missing
    // copy.
    CZL_Flare::SZL_Params target;
    source.NumFlare = numFlare;
    target.CopyUsedFlares(source);
    // The number of entries copied is held to 0..32: 40 copies 32 and -2 copies none.
    const int used = numFlare < 0 ? 0 : (numFlare > 32 ? 32 : numFlare);
    for (int i = 0; i < CZL_Flare::kMaxFlares; ++i)
      EXPECT_FLOAT_EQ(target.Flares[i].Pos, i < used ? static_cast<float>(i + 1) : 0.0f) << numFlare << " " << i;
    // The count itself is copied as it is, so the target can hold 40 or -2. Code that loops over
    // the flares has to limit it first.
    EXPECT_EQ(target.NumFlare, numFlare);
    EXPECT_EQ(target.RadialGlowColorEnd.ToPacked(), 0x11223344u);
  }
}

}  // namespace
