// The shadow passes on their render targets: refused without their group, the manager started on the
// targets with the pass's alpha threshold, the no-shadow texture when shadows are off, and the map
// handed to the render-target manager for the receivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderTargets.h"
#include "renderlib/passes/VisibilityPasses.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace shadow_setup_tests {

using namespace RenderLib;

template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

class ShadowSetUpTest : public xmltest::XmlFolderTest {
 protected:
  void Configure(bool hiRes, bool lowRes) {
    const std::string groups =
        std::string("<ShadowRenderTargetSection RenderTargetGroup=\"Shadow\" Enabled=\"") + (hiRes ? "true" : "false") +
        "\" SizeBehaviour=\"AbsoluteValue\" Width=\"2304\" Height=\"768\" ShadowmappingMode=\"CascadedUniform\" "
        "DepthBits=\"24\" Blurring=\"false\"/>"
        "<ShadowRenderTargetSection RenderTargetGroup=\"LowResShadow\" Enabled=\"" +
        (lowRes ? "true" : "false") +
        "\" SizeBehaviour=\"AbsoluteValue\" Width=\"512\" Height=\"512\" ShadowmappingMode=\"LiSPSM\" DepthBits=\"24\" "
        "Blurring=\"true\"/>";
    ASSERT_TRUE(MakeImage("Targets.xml", "<?xml version=\"1.0\"?>\n<RenderTargetConfig>" + groups + "</RenderTargetConfig>\n"));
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

  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  Base3dWorld world{"W"};
  Ref<KIV::CCamera> camera{KIV::CCameraManager::Create(0, 0)};
};

TEST_F(ShadowSetUpTest, EachKindNeedsItsOwnTargetGroup) {
  Configure(true, false);
  ShadowRenderSection hiRes;
  ShadowLowResRenderSection lowRes;
  EXPECT_EQ(hiRes.Initialize(Device(), &world), 1);
  EXPECT_EQ(lowRes.Initialize(Device(), &world), -1);
  EXPECT_TRUE(hiRes.GetManager().IsInitialized());
  EXPECT_EQ(hiRes.GetManager().GetShadowMap(), targets.GetTarget(35));
  EXPECT_EQ(hiRes.GetManager().GetShadowmappingMode(), kShadowCascadedUniform);
  EXPECT_FALSE(hiRes.GetManager().IsBlurring());
}

TEST_F(ShadowSetUpTest, TheLowResolutionKindBlursOnItsWorkBuffer) {
  Configure(false, true);
  ShadowLowResRenderSection lowRes;
  ASSERT_EQ(lowRes.Initialize(Device(), &world), 1);
  EXPECT_EQ(lowRes.GetManager().GetShadowMap(), targets.GetTarget(39));
  EXPECT_TRUE(lowRes.GetManager().IsBlurring());
  EXPECT_EQ(lowRes.GetManager().GetBlurWorkBuffer(), targets.GetTarget(41));
}

TEST_F(ShadowSetUpTest, TheAlphaThresholdIsTheLastAlphaRefOverrideWithinOneByte) {
  Configure(true, true);
  struct Case {
    std::vector<RenderStateItem> states;
    KIV::uint8 expected;
  };
  const Case cases[] = {
      {{}, 16},
      {{{0, 21, 300}}, 255},
      {{{0, 21, 90}, {0, 33, 1}, {0, 21, 40}}, 40},
      {{{0, 21, static_cast<KIV::uint32>(-5)}}, 0},  // a negative value does not wrap to a large one
  };
  for (const Case& c : cases) {
    ShadowRenderSection pass;
    pass.SetRenderStates(c.states);
    ASSERT_EQ(pass.Initialize(Device(), &world), 1);
    EXPECT_EQ(pass.GetManager().GetAlphaThreshold(), c.expected) << c.states.size();
  }
}

TEST_F(ShadowSetUpTest, WithShadowsOffTheNoShadowTextureIsTheMapAndThePassStops) {
  Configure(true, true);
  ShadowRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  pass.SetMask(3);
  pass.SetViewportCount(1, &world);
  KIV::ITexture* noShadow = targets.GetTarget(ShadowRenderSection::kNoShadowTarget);
  ASSERT_NE(noShadow, nullptr);

  // Shadows on and the pass drawing: the device's map is left for the pass.
  Device()->SetShadowmap(nullptr);
  pass.Refresh();
  EXPECT_EQ(Device()->GetShadowmap(), nullptr);
  // Not drawing (bit 1 off): the no-shadow texture.
  pass.SetMask(1);
  pass.Refresh();
  EXPECT_EQ(Device()->GetShadowmap(), noShadow);

  pass.SetMask(3);
  Device()->SetShadowmap(nullptr);
  world.SetAfterEffectSwitch(Base3dWorld::kSwitchShadow, false);
  pass.Refresh();
  EXPECT_EQ(Device()->GetShadowmap(), noShadow);
  EXPECT_EQ(pass.GetActiveMask(), 0u);
}

TEST_F(ShadowSetUpTest, ARenderPublishesTheMapToItsViewportAndTheSlotsAfterTheLast) {
  Configure(true, true);
  targets.SetViewportCount(3);
  ShadowRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  pass.SetViewportCount(1, &world);
  camera->SetViewport(0, 0, 640, 720, 0.0f, 1.0f);
  ASSERT_EQ(pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  EXPECT_EQ(pass.GetManager().GetRenderFlags(), ShadowRenderSection::kRenderFlags);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(targets.GetViewportShadowTexture(v, false), targets.GetTarget(35)) << v;
  // The left half of a 1280-wide scene, in thirds for the cascades.
  EXPECT_FLOAT_EQ(pass.GetManager().GetNormalizedViewport()[2], 0.5f);
  EXPECT_FLOAT_EQ(pass.GetManager().GetCascade(1)->viewport[0], 0.0f + 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(pass.GetManager().GetShadingData().splits[2], 150.0f);
}

TEST_F(ShadowSetUpTest, TheFovLimiterNarrowsTheShadowCameraOnly) {
  Configure(true, true);
  ShadowRenderSection pass;
  ASSERT_EQ(pass.Initialize(Device(), &world), 1);
  pass.SetViewportCount(1, &world);
  // A 90 degree wide view (half width = near) is limited to tan 35 of the near distance.
  camera->SetProjPerspectiveDeg(60.0f, 1.7320508f, 1.0f, 500.0f);
  const float wide = camera->GetFrustumParams()[0];
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(camera->GetFrustumParams()[0], wide);
  EXPECT_NEAR(pass.GetShadowCamera()->GetFrustumParams()[0], 0.7002075f, 1e-5f);
  EXPECT_NEAR(pass.GetShadowCamera()->GetFrustumParams()[2], camera->GetFrustumParams()[2] * 0.7002075f / wide, 1e-5f);
}

}  // namespace shadow_setup_tests
