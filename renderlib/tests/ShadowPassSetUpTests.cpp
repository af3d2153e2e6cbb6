// The shadow passes on their render targets: refused without their group, the manager started on the
// targets with the pass's alpha threshold, the no-shadow texture when shadows are off, and the map
// handed to the render-target manager for the receivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kiv/engine/Engine.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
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

// Deleter for unique_ptr that gives up a reference with Release instead of calling delete, so an
// object that is still referenced elsewhere is not destroyed under its other holders.
template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
// A Ref adopts the pointer it is built from and adds no reference of its own, so it should be
// given a pointer whose reference the test owns, as from NewObject or Create.
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// Holds an engine, the targets made on it, a world that uses those targets and a camera. Members
// are destroyed in reverse order of declaration, so the engine goes last; keep that order when
// adding one.
class ShadowSetUpTest : public xmltest::XmlFolderTest {
 protected:
  // Each test calls this before it initializes a pass. Both sections are written to the file in
  // any case and the flags change just their Enabled attribute. It returns void because the ASSERT
  // macros leave the function with a plain return.
  void Configure(bool hiRes, bool lowRes) {
    // The high-resolution target is 2304 by 768, three squares of 768 side by side, which matches
    // the thirds that the cascades take. The low-resolution one differs in mode and in having
    // blurring on, so a mix-up of the two shows in the tests.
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
    // The scene width of 1280 is what later makes a viewport of 640 come out as a normalized width
    // of 0.5.
    params.width = 1280;
    params.height = 720;
    params.force16x9 = true;
    params.configPath = "Targets.xml";
    targets.Configure(params);
    ASSERT_TRUE(targets.CreateTargets(&engine));
    // The world gets the targets last, once they exist, and the passes are then initialized with
    // this world.
    world.Attach(nullptr, &targets);
  }
  // Runs before the members are destroyed, so the world lets go of the targets while they are
  // still alive.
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

// With just the high-resolution group enabled, the first pass returns 1 and the other returns -1:
// a pass does not fall back to the other kind's target.
TEST_F(ShadowSetUpTest, EachKindNeedsItsOwnTargetGroup) {
  Configure(true, false);
  ShadowRenderSection hiRes;
  ShadowLowResRenderSection lowRes;
  EXPECT_EQ(hiRes.Initialize(Device(), &world), 1);
  EXPECT_EQ(lowRes.Initialize(Device(), &world), -1);
  EXPECT_TRUE(hiRes.GetManager().IsInitialized());
  // Comparing with the manager's own target pointer proves that the pass uses the existing target
  // and did not create another.
  EXPECT_EQ(hiRes.GetManager().GetShadowMap(), targets.GetTarget(35));
  EXPECT_EQ(hiRes.GetManager().GetShadowmappingMode(), kShadowCascadedUniform);
  EXPECT_FALSE(hiRes.GetManager().IsBlurring());
}

// The mirror case, with the high-resolution group off. The shadow map and the blur buffer are two
// different targets, 39 and 41.
TEST_F(ShadowSetUpTest, TheLowResolutionKindBlursOnItsWorkBuffer) {
  Configure(false, true);
  ShadowLowResRenderSection lowRes;
  ASSERT_EQ(lowRes.Initialize(Device(), &world), 1);
  EXPECT_EQ(lowRes.GetManager().GetShadowMap(), targets.GetTarget(39));
  EXPECT_TRUE(lowRes.GetManager().IsBlurring());
  EXPECT_EQ(lowRes.GetManager().GetBlurWorkBuffer(), targets.GetTarget(41));
}

// The threshold is read after Initialize, so the states have to be set on the pass before that
// call.
TEST_F(ShadowSetUpTest, TheAlphaThresholdIsTheLastAlphaRefOverrideWithinOneByte) {
  Configure(true, true);
  struct Case {
    std::vector<RenderStateItem> states;
    KIV::uint8 expected;
  };
  // The second number of an item selects the state and the third is its value. No item gives 16;
  // 300 is capped at 255; of 90 and 40 the later one wins and the item with state 33 between them
  // is ignored. The -5 is stored as 4294967291, which would become 255 if it were clamped as
  // unsigned.
  const Case cases[] = {
      {{}, 16},
      {{{0, 21, 300}}, 255},
      {{{0, 21, 90}, {0, 33, 1}, {0, 21, 40}}, 40},
      {{{0, 21, static_cast<KIV::uint32>(-5)}}, 0},  // a negative value does not wrap to a large one
  };
  // A fresh pass per case keeps the threshold of one case from carrying over into the next.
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
  // Without this check a null texture would equal an unset shadow map, and the comparisons below
  // could pass without anything having been set.
  ASSERT_NE(noShadow, nullptr);

  // Shadows on and the pass drawing: the device's map is left for the pass.
  Device()->SetShadowmap(nullptr);
  pass.Refresh();
  EXPECT_EQ(Device()->GetShadowmap(), nullptr);
  // Not drawing (bit 1 off): the no-shadow texture.
  pass.SetMask(1);
  pass.Refresh();
  EXPECT_EQ(Device()->GetShadowmap(), noShadow);

  // The mask is put back and the map cleared, so that the texture found afterwards can come from
  // the world's shadow switch alone and not from the previous step.
  pass.SetMask(3);
  Device()->SetShadowmap(nullptr);
  world.SetAfterEffectSwitch(Base3dWorld::kSwitchShadow, false);
  pass.Refresh();
  EXPECT_EQ(Device()->GetShadowmap(), noShadow);
  // Switching shadows off in the world clears the active mask even though the mask set on the pass
  // is still 3.
  EXPECT_EQ(pass.GetActiveMask(), 0u);
}

TEST_F(ShadowSetUpTest, ARenderPublishesTheMapToItsViewportAndTheSlotsAfterTheLast) {
  Configure(true, true);
  // The manager has three viewports but the pass is given one. Viewport 0 is therefore the pass's
  // last, and slots 1 and 2 must receive the map as well.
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
  // Cascade 1 is the second of three, so its viewport starts at one third of the map's width.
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
  // The half width is 1 here: tan 30 is 0.57735, times the aspect of 1.7320508, at a near distance
  // of 1. That is above the limit of tan 35, 0.7002075, so the limiter has to act.
  const float wide = camera->GetFrustumParams()[0];
  pass.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  // The caller's camera must come back unchanged, since the narrowing belongs on the pass's own
  // shadow camera.
  EXPECT_FLOAT_EQ(camera->GetFrustumParams()[0], wide);
  EXPECT_NEAR(pass.GetShadowCamera()->GetFrustumParams()[0], 0.7002075f, 1e-5f);
  // The other extent shrinks by the same factor, about 0.70, so the shadow camera keeps the aspect
  // of the view.
  EXPECT_NEAR(pass.GetShadowCamera()->GetFrustumParams()[2], camera->GetFrustumParams()[2] * 0.7002075f / wide, 1e-5f);
}

// The track's baked ground shadows: one texture over the track's rectangle, or a grid of them.
TEST(SatelliteShadowTest, TheSourceWorldsPropertiesGiveTheTiles) {
  auto vector3 = [](float x, float y, float z) {
    KIV::GVariant v;
    v.SetVector3(x, y, z);
    return v;
  };
  auto text = [](const char* value) {
    KIV::GVariant v;
    v.SetString(value);
    return v;
  };
  auto count = [](KIV::uint32 n) {
    KIV::GVariant v;
    v.SetUInt(n);
    return v;
  };
  struct Case {
    const char* single;  // null: splits
    KIV::uint32 splits;
    size_t tiles;
  };
  // A single texture gives one tile, and n splits give n times n: 3 makes 9 and 64 makes 4096. The
  // last two cases fix the upper limit, as 65 gives no tiles at all instead of being cut down to
  // 64. Zero splits give none either.
  const Case cases[] = {{"TrackShadow", 0, 1}, {nullptr, 3, 9}, {nullptr, 0, 0}, {nullptr, 64, 64 * 64}, {nullptr, 65, 0}};
  for (const Case& c : cases) {
    Base3dWorld world("W");
    Ref<KIV::CWorld> track(KIV::NewObject<KIV::CWorld>("track"));
    Ref<KIV::PropertyCollection> properties(KIV::NewObject<KIV::PropertyCollection>());
    // The corners span 300 in x, from -100 to 200, and 60.5 in z, from -60 to 0.5. The expected
    // rectangles use x and z; the heights 0 and 5 do not appear in them.
    properties->Insert("SatelliteShadowInfVertex", vector3(-100.0f, 0.0f, -60.0f));
    properties->Insert("SatelliteShadowSupVertex", vector3(200.0f, 5.0f, 0.5f));
    if (c.single != nullptr) properties->Insert("SatelliteShadowTexture", text(c.single));
    else properties->Insert("SatelliteShadowTextureSplits", count(c.splits));
    // The properties are put on the track before the world receives it, because the tiles are
    // checked straight after SetSourceWorld.
    track->SetProperties(properties.get());
    world.SetSourceWorld(track.get());
    const auto& tiles = world.GetDynamicShadowData().tiles;
    // Asserted, since the checks below index into the tiles.
    ASSERT_EQ(tiles.size(), c.tiles) << c.splits;
    if (c.single != nullptr) {
      EXPECT_FLOAT_EQ(tiles[0].rect[2], 200.0f);
      // The scale is one over the width of the rectangle, so the full 300 m maps to a texture
      // range of 1.
      EXPECT_FLOAT_EQ(tiles[0].scaleOffset[2], 1.0f / 300.0f);
      EXPECT_FLOAT_EQ(tiles[0].rect[3], -60.0f + 60.5f);
    } else if (c.splits == 3) {
      // Tile (2, 1): the third column, second row of 100 x 20.1666 m tiles.
      const auto& t = tiles[2 * 3 + 1];
      // The index 2 * 3 + 1 = 7 shows that tiles are stored column by column, x first. Column 2
      // starts at -100 + 2 * 100 = 100, and row 1 at -60 + 20.1667 = -39.8333. One tile is 100 m
      // wide, hence the scale of 3 / 300.
      EXPECT_FLOAT_EQ(t.rect[0], 100.0f);
      EXPECT_FLOAT_EQ(t.rect[1], -60.0f + 60.5f / 3.0f);
      EXPECT_FLOAT_EQ(t.scaleOffset[2], 3.0f / 300.0f);
    }
    // Taking the source world away must drop its tiles. It also detaches the track before its Ref
    // releases it at the end of the iteration.
    world.SetSourceWorld(nullptr);
    EXPECT_TRUE(world.GetDynamicShadowData().tiles.empty());
  }
}

}  // namespace shadow_setup_tests
