// The after-effect passes' common frame (activation, input binding, saved device state, controller
// lifetimes) and the mixer pass that composes each viewport's final image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "kiv/render/DirectionalLight.h"
#include "renderlib/passes/AfterEffectPasses.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "renderlib/world/WorldConfigXml.h"

namespace afx_pass_tests {

using namespace RenderLib;
using Mixer = KIV::AFX_EffectBased_Mixer;

// A unique_ptr with this deleter owns one reference to a texture rather than the object itself:
// letting go calls Release, so the texture lives on while others still hold references.
struct TextureReleased {
  void operator()(KIV::ITexture* texture) const {
    if (texture != nullptr) texture->Release();
  }
};
using TextureRef = std::unique_ptr<KIV::ITexture, TextureReleased>;

class AfterEffectPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pass.Initialize(&device, &world);
    pass.SetViewportCount(2, &world);
    RenderTargetSet set;
    // The set gets a reference of its own for each texture, so a Release made through it cannot
    // use up the one held by the fixture's TextureRef.
    colour->AddRef();
    set.inputColour = colour.get();
    depth->AddRef();
    set.inputDepth = depth.get();
    pass.SetInputTargets(&device, set);
  }
  // The cast is unchecked and holds because the fixture's pass is the mixer pass.
  Mixer* EngineMixer(int viewport) const { return static_cast<Mixer*>(pass.GetEngineEffect(viewport)); }

  // The declaration order matters: the device creates the textures and so must be constructed
  // before them, and pass comes last so that it is destroyed first, while the world, the textures
  // and the device still exist.
  KIV::CRenderDevice device;
  Base3dWorld world{"W"};
  TextureRef colour{device.CreateTexture(0, "SceneColour", 64, 64, 1, 0, 0)};
  TextureRef depth{device.CreateTexture(0, "SceneDepth", 64, 64, 1, 0, 0)};
  AfxMixerRenderSection pass;
};

TEST_F(AfterEffectPassTest, TheWorldRegistersTheMixerUnderItsClassId) {
  CWorldRenderSection* made = CWorldRenderSection::GetRegistry()->Create(0x26D07A82u);
  // dynamic_cast yields null for a null pointer as well as for another type, so this one check
  // covers an unregistered id and a wrong class. The section was not handed to a world, so the
  // test deletes it itself.
  EXPECT_NE(dynamic_cast<AfxMixerRenderSection*>(made), nullptr);
  MemDelete(made);
}

TEST_F(AfterEffectPassTest, TheWorldDisablesAnAfterEffectWhoseSwitchIsOff) {
  // The switch has to be off before the section is created, because the disabled state is read
  // straight after CreateRenderSection with no refresh in between.
  world.SetAfterEffectSwitch(Base3dWorld::kSwitchMixer, false);
  sWorldRenderSectionXML record;
  record.ClassId = static_cast<KIV::GInt>(SectionClass::kAfxMixer);
  auto* mixer = dynamic_cast<AfxMixerRenderSection*>(world.CreateRenderSection(record));
  ASSERT_NE(mixer, nullptr);
  EXPECT_TRUE(mixer->IsDisabled());
  record.ClassId = static_cast<KIV::GInt>(SectionClass::kBloom);
  // The bloom section comes from the same world while the mixer switch is still off, which shows
  // that one effect's switch does not disable another.
  auto* bloom = dynamic_cast<BloomRenderSection*>(world.CreateRenderSection(record));
  ASSERT_NE(bloom, nullptr);
  EXPECT_FALSE(bloom->IsDisabled()) << "the bloom switch is on";
}

TEST_F(AfterEffectPassTest, ADisabledPassRendersNothingAndBindsNothing) {
  pass.SetDisabled(true);
  pass.Refresh();
  EXPECT_EQ(pass.GetActiveMask(), 0u);
  // Clearing the log here leaves out whatever the set-up and the refresh wrote, so an empty log
  // afterwards speaks for Render alone. Render still returns 1 when the pass is disabled.
  device.ClearCallLog();
  EXPECT_EQ(pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.016f), 1);
  EXPECT_EQ(EngineMixer(0)->GetRenderCount(), 0);
  EXPECT_EQ(EngineMixer(0)->GetInputTexture(Mixer::kInputColour), nullptr);
  EXPECT_TRUE(device.GetCallLog().empty());

  pass.SetDisabled(false);
  pass.Refresh();
  // 3 is binary 11, the two low bits, matching the two viewports made in SetUp.
  EXPECT_EQ(pass.GetActiveMask(), 3u) << "the mixer is always on while enabled";
}

TEST_F(AfterEffectPassTest, ViewportZeroBindsTheInputsAndTheOthersReuseThem) {
  pass.Refresh();
  // Viewport 1 is drawn first on purpose: it renders but finds no inputs, because the binding
  // happens in the call for viewport 0. A frame that needs its inputs therefore has to start with
  // viewport 0.
  pass.Render(&device, nullptr, 1, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(EngineMixer(1)->GetRenderCount(), 1);
  EXPECT_EQ(EngineMixer(1)->GetInputTexture(Mixer::kInputColour), nullptr) << "viewport 1 binds nothing";

  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.016f);
  for (int v = 0; v < 2; ++v) {
    EXPECT_EQ(EngineMixer(v)->GetInputTexture(Mixer::kInputColour), colour.get()) << v;
    EXPECT_EQ(EngineMixer(v)->GetInputTexture(Mixer::kInputDepth), depth.get()) << v;
  }
  EXPECT_EQ(EngineMixer(0)->GetRenderCount(), 1);
}

TEST_F(AfterEffectPassTest, ANullCameraStillSavesAndRestoresTheDeviceState) {
  pass.Refresh();
  // The two values are set before the render so that finding them unchanged afterwards shows they
  // were put back or left alone.
  device.SetRenderState(KIV::eRenderStateBlend, 33, 5);
  device.SetRenderState(KIV::eRenderStateMisc, 43, 7);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.016f);
  // Without this count the state checks below would also pass if a null camera made the pass
  // return early.
  EXPECT_EQ(EngineMixer(0)->GetRenderCount(), 1);
  EXPECT_EQ(device.GetRenderState(KIV::eRenderStateBlend, 33), 5u);
  EXPECT_EQ(device.GetRenderState(KIV::eRenderStateMisc, 43), 7u);
}

TEST_F(AfterEffectPassTest, ChangingTheViewportCountRecreatesEveryController) {
  // 9 is a marker that differs from the 1 a new controller starts with, so the value tells a kept
  // controller from a recreated one.
  for (int v = 0; v < 2; ++v) pass.GetMixer(v)->m_iCombiningSections = 9;
  pass.SetViewportCount(2, &world);
  EXPECT_EQ(pass.GetMixer(0)->m_iCombiningSections, 9) << "the same count keeps the controllers";

  // Going from two viewports to one replaces even the controller of viewport 0: its 9 is gone, and
  // settings made on a controller are lost with it. An index past the new count gives null.
  pass.SetViewportCount(1, &world);
  ASSERT_EQ(pass.GetEffectCount(), 1);
  EXPECT_EQ(pass.GetViewportCount(), 1);
  EXPECT_EQ(pass.GetMixer(0)->m_iCombiningSections, 1) << "a new controller";
  EXPECT_EQ(pass.GetMixer(1), nullptr);
  ASSERT_NE(EngineMixer(0), nullptr);
  EXPECT_EQ(pass.GetMixer(0)->GetEffect(), EngineMixer(0));
  EXPECT_EQ(EngineMixer(0)->GetCallCount("Initialize"), 1);
}

TEST_F(AfterEffectPassTest, TheRefreshEndsEachControllersFrame) {
  pass.Refresh();
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(pass.GetMixer(0)->GetRenderCalls(), 1);
  // The mixer picks its work by how many times it has been rendered in the frame, so a count left
  // over from the last frame would make the next first call look like a later one.
  pass.Refresh();
  EXPECT_EQ(pass.GetMixer(0)->GetRenderCalls(), 0);
}

TEST_F(AfterEffectPassTest, TheHeatNoisesReachTheMixersOnceBothExist) {
  TextureRef first(device.CreateTexture(0, "HeatNoise01", 4, 4, 1, 0, 0));
  TextureRef second(device.CreateTexture(0, "HeatNoise02", 4, 4, 1, 0, 0));
  // With one of the two textures present nothing is bound, not even the one that was found; the
  // pass stays pending and looks again at the next refresh.
  world.GetTextures().Add(first.get());
  pass.Refresh();
  EXPECT_TRUE(pass.IsNoisePending());
  EXPECT_EQ(EngineMixer(0)->GetInputTexture(Mixer::kInputNoise0), nullptr);

  world.GetTextures().Add(second.get());
  pass.Refresh();
  EXPECT_FALSE(pass.IsNoisePending());
  for (int v = 0; v < 2; ++v) {
    EXPECT_EQ(EngineMixer(v)->GetInputTexture(Mixer::kInputNoise0), first.get());
    EXPECT_EQ(EngineMixer(v)->GetInputTexture(Mixer::kInputNoise1), second.get());
  }
  // The world belongs to the fixture and outlives the two local textures, so its list is emptied
  // before their references are released.
  world.GetTextures().RemoveAll();
}

TEST_F(AfterEffectPassTest, EveryMixerTakesTheLightOfTheLightingCategory) {
  KIV::CDirectionalLight* light = world.GetLights(pass.GetLightingCategory(), false);
  ASSERT_NE(light, nullptr);
  // SetUp has already created the controllers, so this shows that SetViewportCount alone does not
  // hand out the light.
  EXPECT_EQ(pass.GetMixer(1)->GetLight(), nullptr) << "none before the viewports are told";
  pass.OnViewportsChanged();
  for (int v = 0; v < 2; ++v) EXPECT_EQ(pass.GetMixer(v)->GetLight(), light) << v;
}

// Unlike the mixer fixture, this one also announces the viewports, so the controllers have their
// light when a test begins, and it sets no input targets.
class BloomPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pass.Initialize(&device, &world);
    pass.SetViewportCount(2, &world);
    pass.OnViewportsChanged();
  }
  // Asking for viewport 0 is enough, since both viewports use the same effect.
  KIV::AFX_EffectBased_Bloom* Effect() const { return static_cast<KIV::AFX_EffectBased_Bloom*>(pass.GetEngineEffect(0)); }

  KIV::CRenderDevice device;
  Base3dWorld world{"W"};
  BloomRenderSection pass;
};

TEST_F(BloomPassTest, TheViewportsShareOneEffectAndTakeTheLightOfTheLightingCategory) {
  ASSERT_NE(Effect(), nullptr);
  EXPECT_EQ(pass.GetEngineEffect(1), Effect());
  // The first value follows the viewport count: it is 2 here and 1 after the pass is cut to a
  // single viewport, while the second stays 3.
  EXPECT_EQ(Effect()->GetLast("Initialize"), (std::vector<float>{2.0f, 3.0f}));
  for (int v = 0; v < 2; ++v) {
    ASSERT_NE(pass.GetBloom(v), nullptr);
    EXPECT_EQ(pass.GetBloom(v)->GetEffect(), Effect());
    EXPECT_EQ(pass.GetBloom(v)->GetLight(), world.GetLights(pass.GetLightingCategory(), false)) << v;
  }
}

TEST_F(BloomPassTest, ActiveOnlyWithALightAndSomePartOn) {
  pass.Refresh();
  EXPECT_EQ(pass.GetActiveMask(), 0u) << "every part off";
  // One part switched on in the controller of viewport 1 activates both viewports, giving mask 3.
  pass.GetBloom(1)->m_Params.Halo.HaloEnable = true;
  pass.Refresh();
  EXPECT_EQ(pass.GetActiveMask(), 3u);
  // Controller 0 still has its light but no part on, and controller 1 has a part on but no light.
  // The mask drops to 0 because neither has both.
  pass.GetBloom(1)->SetLight(nullptr);
  pass.Refresh();
  EXPECT_EQ(pass.GetActiveMask(), 0u) << "no light";
}

TEST_F(BloomPassTest, OnlyLuminanceStillRunsAndWritesTheWorldsViewportValues) {
  pass.GetBloom(0)->m_Params.Luminance.LuminanceEnable = true;
  // The headless effect hands back this preset weight as its measurement, and rendering viewport 0
  // carries the 0.4 on into the world's light factor.
  Effect()->SetLuminanceWeight(0, 0.4f);
  pass.Refresh();
  ASSERT_EQ(pass.GetActiveMask(), 3u);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(Effect()->GetCallCount("ComputeAverageLuminance"), 1);
  EXPECT_EQ(Effect()->GetLast("SetViewportMode"), (std::vector<float>{0.0f, 0.0f})) << "mode 0";
  EXPECT_FLOAT_EQ(world.GetViewportLightFactor(0), 0.4f);
  EXPECT_FLOAT_EQ(world.GetViewportExposure(0), pass.GetBloom(0)->GetExposureRatio());
  EXPECT_FLOAT_EQ(world.GetViewportLightFactor(1), 1.0f) << "viewport 1 not drawn";
}

TEST_F(BloomPassTest, UserSourcesFollowTheControllersSwitchesAndACutResetsTheViewport) {
  pass.GetBloom(0)->m_Params.Bloom.UserSourceEnabled = true;
  pass.GetBloom(1)->m_Params.Halo.HaloEnable = true;
  pass.Refresh();
  // The flag is set for viewport 1, so of the two renders below just the second causes a Reset,
  // and it carries the value 1.
  pass.SetViewportFlag(1, 1);
  pass.Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.016f);
  pass.Render(&device, nullptr, 1, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(Effect()->GetCallCount("Reset"), 1);
  EXPECT_EQ(Effect()->GetLast("Reset"), (std::vector<float>{1.0f}));
  // Without a render-target manager's targets the sources stay empty: the types still follow.
  EXPECT_EQ(Effect()->GetUserSourceType(2, 0), 0);
  EXPECT_EQ(Effect()->GetUserSource(1, 0), nullptr);
}

TEST_F(BloomPassTest, OneViewportLessRecreatesTheEffectAndControllers) {
  // This setting is the marker here: finding it off after the count changes shows that the
  // controller is a new one.
  pass.GetBloom(0)->m_Params.Bloom.BloomEnable = true;
  pass.SetViewportCount(1, &world);
  ASSERT_EQ(pass.GetEffectCount(), 1);
  EXPECT_FALSE(pass.GetBloom(0)->m_Params.Bloom.BloomEnable);
  EXPECT_EQ(Effect()->GetLast("Initialize"), (std::vector<float>{1.0f, 3.0f}));
  EXPECT_EQ(pass.GetBloom(0)->GetLight(), nullptr) << "the light comes with the next viewport change";
}

}  // namespace afx_pass_tests
