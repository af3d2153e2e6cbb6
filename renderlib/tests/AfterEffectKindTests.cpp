// The after-effect kinds beyond bloom and the mixer: heat shimmer, depth of field, motion blur,
// haze, ambient occlusion and its depth inverter, upscaler, flares, rain, drops and vignetting,
// each in a world whose render-target manager has the groups it needs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "gamelibs/textures/DrawTexturedQuad.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/HeatDistorsionMaterial.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_DepthInverter.h"
#include "renderlib/afx/ZL_DepthOfField.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/afx/ZL_Fog.h"
#include "renderlib/afx/ZL_MotionBlur.h"
#include "renderlib/afx/ZL_Rain.h"
#include "renderlib/afx/ZL_Ssao.h"
#include "renderlib/afx/ZL_Upscaler.h"
#include "renderlib/passes/DepthAfterEffectPasses.h"
#include "renderlib/passes/HeatDistortionPass.h"
#include "renderlib/passes/LensAfterEffectPasses.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace afx_kind_tests {

using namespace RenderLib;

// Gives back one reference instead of deleting, since these objects are counted. A Ref adds no
// reference of its own, so the pointer put in it must bring one, as the results of the Create
// calls here do.
template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// The inner part of the target configuration; SetUp wraps it in the RenderTargetConfig element.
// The tests look targets up by number and expect passes to find their groups, so taking a section
// out can make an Initialize return -1 or a target come back null. AfxGlows alone has an absolute
// size, 64 by 32.
constexpr const char* kAllGroups =
    "<RenderTargetSection RenderTargetGroup=\"AuxiliaryTargets\" Enabled=\"true\" SizeBehaviour=\"ScreenPercentage\" Width=\"50\" Height=\"50\"/>"
    "<RenderTargetSection RenderTargetGroup=\"BloomAndDOF\" Enabled=\"true\" SizeBehaviour=\"ScreenPercentage\" Width=\"50\" Height=\"50\"/>"
    "<RenderTargetSection RenderTargetGroup=\"RadialGlow\" Enabled=\"true\" SizeBehaviour=\"ScreenPercentage\" Width=\"50\" Height=\"50\"/>"
    "<RenderTargetSection RenderTargetGroup=\"SSAO\" Enabled=\"true\" SizeBehaviour=\"ScreenPercentage\" Width=\"100\" Height=\"100\"/>"
    "<RenderTargetSection RenderTargetGroup=\"AfxGlows\" Enabled=\"true\" SizeBehaviour=\"AbsoluteValue\" Width=\"64\" Height=\"32\"/>"
    "<RenderTargetSection RenderTargetGroup=\"WindshieldDropsAndDirt\" Enabled=\"true\" SizeBehaviour=\"ScreenPercentage\" Width=\"33\" Height=\"33\"/>";

// Gives each test an engine, a target manager with the optional groups made, a world attached to
// that manager and a camera. Members are destroyed in reverse order of declaration, so the camera,
// the world and the targets go while the engine that made their resources still exists. Keep the
// engine first.
class AfterEffectKindTest : public xmltest::XmlFolderTest {
 protected:
  // The order matters: the base class sets up the folder first, the configuration is there before
  // the manager is told its path, and the world is attached once the targets exist. A failed
  // ASSERT here makes gtest skip the test body, so no test runs on half a setup.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Targets.xml", std::string("<?xml version=\"1.0\"?>\n<RenderTargetConfig>") + kAllGroups +
                                             "</RenderTargetConfig>\n"));
    RenderTargetParams params;
    params.width = 1280;
    params.height = 720;
    params.force16x9 = true;
    params.configPath = "Targets.xml";
    targets.Configure(params);
    ASSERT_TRUE(targets.CreateTargets(&engine));
    world.Attach(nullptr, &targets);
    Write("Media/Shaders/HeatDistortion.fx", "technique HeatDistortion 1\nparam g_NoiseTexture\n");
  }
  // Detaches the world from the engine and the targets while both are alive and the folder is
  // still in place, before the members themselves are destroyed.
  void TearDown() override {
    world.Attach(nullptr, nullptr);
    xmltest::XmlFolderTest::TearDown();
  }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }
  // A 4 x 4 texture in the world's list under the name.
  void AddWorldTexture(const char* name) {
    // The Ref gives back the creation reference when the function returns, so later look-ups rely
    // on the list keeping the texture. Textures are found again by their position: the first one
    // added in a test is GetAt(0).
    Ref<KIV::ITexture> texture(Device()->CreateTexture(0, name, 4, 4, 1, 0, 0));
    world.GetTextures().Add(texture.get());
  }
  void PlaceCamera(float x, float y, float z) {
    // The position sits in elements 12 to 14, the last row, with no rotation. The tests read world
    // matrices the same way: element 13 is y.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    camera->SetLocalMatrix(m);
  }
  // Counts the indexed draws since the log was last cleared, not those of the latest render.
  // Entries for other calls are passed over.
  int Draws() {
    int draws = 0;
    for (const auto& call : Device()->GetDrawLog()) draws += call.call == "DrawIndexedPrimitive" ? 1 : 0;
    return draws;
  }
  // Hands a pass a set with the given input, first colour target and depth-stencil, any of which
  // may be null. Which of them are set is what makes some passes choose their work, such as the
  // flares measuring on a depth target alone.
  static void SetTargets(CWorldRenderSection& pass, KIV::CRenderDevice* device, KIV::ITexture* input,
                         KIV::ITexture* colour, KIV::ITexture* depthStencil) {
    RenderTargetSet set;
    // The set's destructor releases its members, and they are written here without counting. These
    // references pay for that release; without them it would use up the one the caller's Ref still
    // holds.
    for (KIV::ITexture* t : {input, colour, depthStencil}) {
      if (t != nullptr) t->AddRef();
    }
    set.inputColour = input;
    set.colour[0] = colour;
    set.colourCount = colour != nullptr ? 1 : 0;
    set.depthStencil = depthStencil;
    pass.SetInputTargets(device, set);
  }

  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  Base3dWorld world{"W"};
  Ref<KIV::CCamera> camera{KIV::CCameraManager::Create(0, 0)};
};

// ---- registry and target groups ----------------------------------------------------------------

TEST_F(AfterEffectKindTest, TheWorldMakesEveryKindUnderItsClassId) {
  // The class id asked for, and a check that the object made is of the matching type. The
  // dynamic_cast yields null for an unrelated type, which turns a wrong registration into a
  // failure.
  struct Case {
    KIV::uint32 id;
    std::function<bool(CWorldRenderSection*)> is;
  };
  // Some ids are easily swapped: depth of field ends in 0A and the depth inverter in 0B, while
  // motion blur ends in CC and rain in CD. The type check catches two such entries registered the
  // wrong way round.
  const Case cases[] = {
      {0x98E0F7F7u, [](CWorldRenderSection* s) { return dynamic_cast<HeatDistortionRenderSection*>(s) != nullptr; }},
      {0xAA218E0Au, [](CWorldRenderSection* s) { return dynamic_cast<DofRenderSection*>(s) != nullptr; }},
      {0xA9F8BBCCu, [](CWorldRenderSection* s) { return dynamic_cast<MotionBlurRenderSection*>(s) != nullptr; }},
      {0xD243ED08u, [](CWorldRenderSection* s) { return dynamic_cast<FogRenderSection*>(s) != nullptr; }},
      {0xCCC3ED08u, [](CWorldRenderSection* s) { return dynamic_cast<SsaoRenderSection*>(s) != nullptr; }},
      {0xAA218E0Bu, [](CWorldRenderSection* s) { return dynamic_cast<DepthInverterRenderSection*>(s) != nullptr; }},
      {0x423CE660u, [](CWorldRenderSection* s) { return dynamic_cast<UpscalerRenderSection*>(s) != nullptr; }},
      {0x6F94FDF5u, [](CWorldRenderSection* s) { return dynamic_cast<FlareRenderSection*>(s) != nullptr; }},
      {0xA9F8BBCDu, [](CWorldRenderSection* s) { return dynamic_cast<RainRenderSection*>(s) != nullptr; }},
      {0xA031572Bu, [](CWorldRenderSection* s) { return dynamic_cast<WaterDropRenderSection*>(s) != nullptr; }},
      {0xAE1234EFu, [](CWorldRenderSection* s) { return dynamic_cast<VignettingRenderSection*>(s) != nullptr; }},
  };
  for (const Case& c : cases) {
    // The caller owns what the registry makes and frees it with MemDelete. The pass is never
    // initialised here, so its class id has to be right from construction.
    CWorldRenderSection* made = CWorldRenderSection::GetRegistry()->Create(c.id);
    ASSERT_NE(made, nullptr) << std::hex << c.id;
    EXPECT_TRUE(c.is(made)) << std::hex << c.id;
    EXPECT_EQ(made->GetClassId(), c.id);
    MemDelete(made);
  }
}

TEST_F(AfterEffectKindTest, KindsThatNeedATargetGroupRefuseAWorldWithoutIt) {
  Base3dWorld bare("Bare");  // no render-target manager
  DofRenderSection dof;
  SsaoRenderSection ssao;
  DepthInverterRenderSection inverter;
  FlareRenderSection flare;
  WaterDropRenderSection drops;
  // The list's type is spelled out because the addresses have five different types, from which the
  // loop could not deduce one. Each pass is refused by the bare world and then initialised in the
  // full one, so a refusal must leave the object fit for another try.
  for (CWorldRenderSection* pass : std::initializer_list<CWorldRenderSection*>{&dof, &ssao, &inverter, &flare, &drops}) {
    EXPECT_EQ(pass->Initialize(Device(), &bare), -1) << std::hex << pass->GetClassId();
    EXPECT_EQ(pass->Initialize(Device(), &world), 1) << std::hex << pass->GetClassId();
  }
  // The depth inverter writes the dynamic-reflection blur and reads the after-effect depth.
  auto* engineInverter = static_cast<KIV::AFX_EffectBased_DepthInverter*>(inverter.GetEngineEffect(0));
  // The casts from GetEngineEffect are static and check nothing, so a null effect has to stop the
  // test before it is read.
  ASSERT_NE(engineInverter, nullptr);
  EXPECT_EQ(engineInverter->GetTarget(), targets.GetTarget(24));
  EXPECT_EQ(engineInverter->GetInputDepth(), targets.GetTarget(6));
  EXPECT_FALSE(engineInverter->GetFlag(0));
  EXPECT_FALSE(engineInverter->GetFlag(1));
  // The drops effect is the drop manager's, given the lens targets.
  auto* engineDrops = static_cast<KIV::AFX_EffectBased_WaterDrops*>(drops.GetEngineEffect(0));
  ASSERT_NE(engineDrops, nullptr);
  EXPECT_EQ(engineDrops, drops.GetDropManager().GetEffect());
  EXPECT_EQ(engineDrops->GetDropsTarget(), targets.GetTarget(56));
  EXPECT_EQ(engineDrops->GetDirtTarget(), targets.GetTarget(57));
  // The flares read target 18 when the manager has made it and fall back to target 19 otherwise.
  // The expected value follows the same choice, so the check holds for either.
  EXPECT_EQ(flare.GetDepthTexture(), targets.GetTarget(18) != nullptr ? targets.GetTarget(18) : targets.GetTarget(19));
}

TEST_F(AfterEffectKindTest, BloomWorksInTheBloomTargetsAndReadsTheGlowsAndHaloAsItsControllersAsk) {
  BloomRenderSection bloom;
  // The controllers come with SetViewportCount: GetBloom(0) and GetBloom(1) are used only after it
  // has been called with 2.
  bloom.Initialize(Device(), &world);
  bloom.SetViewportCount(2, &world);
  auto* effect = static_cast<KIV::AFX_EffectBased_Bloom*>(bloom.GetEngineEffect(0));
  ASSERT_NE(effect, nullptr);
  using B = KIV::AFX_EffectBased_Bloom;
  EXPECT_EQ(effect->GetWorkTarget(B::kSlotAux1), targets.GetTarget(45));
  EXPECT_EQ(effect->GetWorkTarget(B::kSlotAux2), targets.GetTarget(46));
  EXPECT_EQ(effect->GetWorkTarget(B::kSlotTable), targets.GetTarget(50));
  EXPECT_EQ(effect->GetWorkTarget(B::kSlotLuminance + 2), targets.GetTarget(49));
  // Without these two checks a missing target would be null on both sides of the comparisons
  // below, and a bloom that bound nothing would pass.
  ASSERT_NE(targets.GetTarget(43), nullptr);
  ASSERT_NE(targets.GetTarget(44), nullptr);
  // Viewport 0 asks for the glows and viewport 1 for the halo, so a pass that mixed up viewports
  // or sources would show it.
  bloom.GetBloom(0)->m_Params.Bloom.UserSourceEnabled = true;
  bloom.GetBloom(1)->m_Params.Halo.HaloEnable = true;
  Ref<KIV::ITexture> scene(Device()->CreateTexture(0, "Scene", 64, 64, 1, 0, 0));
  SetTargets(bloom, Device(), scene.get(), nullptr, nullptr);
  bloom.BindInputs();
  EXPECT_EQ(effect->GetInputTexture(), scene.get());
  // The first argument is the source and the second the viewport: source 0 is the glows and source
  // 1 the halo. Each viewport gets just the source its own controller asked for, and the other
  // stays null.
  EXPECT_EQ(effect->GetUserSource(0, 0), targets.GetTarget(43)) << "the glows for viewport 0";
  EXPECT_EQ(effect->GetUserSource(1, 0), nullptr);
  EXPECT_EQ(effect->GetUserSource(0, 1), nullptr);
  EXPECT_EQ(effect->GetUserSource(1, 1), targets.GetTarget(44)) << "the halo for viewport 1";
  EXPECT_EQ(effect->GetUserSource(2, 1), nullptr);
  EXPECT_EQ(effect->GetUserSourceType(2, 1), 0);
}

// ---- heat --------------------------------------------------------------------------------------

TEST_F(AfterEffectKindTest, HeatWithoutItsEffectFileIsRefused) {
  // Replaces the effect file SetUp wrote with an empty one. The file still exists, so the refusal
  // comes from its content.
  Write("Media/Shaders/HeatDistortion.fx", "");
  HeatDistortionRenderSection heat;
  EXPECT_EQ(heat.Initialize(Device(), &world), -1);
}

TEST_F(AfterEffectKindTest, HeatStaysAtBitZeroUntilItsTexturesAppear) {
  HeatDistortionRenderSection heat;
  ASSERT_EQ(heat.Initialize(Device(), &world), 1);
  ASSERT_NE(heat.GetMaterial(), nullptr);
  ASSERT_NE(heat.GetMesh(), nullptr);
  // One quad as a strip of four vertices. The stride is six floats of four bytes, 24 in all.
  EXPECT_EQ(heat.GetMesh()->GetIndexBuffer()->GetIndexCount(), 4u);
  EXPECT_EQ(heat.GetMesh()->GetPrimitiveType(), HeatDistortionRenderSection::kQuadStrip);
  EXPECT_EQ(heat.GetMesh()->GetVertexBufferAt(0)->GetStride(), 24u) << "x, y, z, w, u, v";
  EXPECT_EQ(heat.GetMesh()->GetMaterialAt(0), heat.GetMaterial());
  EXPECT_TRUE(heat.AreTexturesPending());
  // The fields are position, strength, the two scales, speed, whether the source is ambient, and
  // the distance within which it is drawn. In the mask, bit 0 means switched on and bit 1 means
  // there is something to draw, so 1 is a pass that is on but idle and 3 is one that draws.
  heat.AddHeatSource(HeatSource{{0, 0, 5}, 1.0f, {1, 1}, 1.0f, false, 50.0f});
  heat.Refresh();
  EXPECT_EQ(heat.GetActiveMask(), 1u) << "a source but no textures";

  // The shared mask stands in for both masks; the noises are both needed.
  AddWorldTexture("HeatMask");
  AddWorldTexture("HeatNoise01");
  // A refresh uses up the sources added before it, so one is added again before the next check.
  // Otherwise the mask would be 1 for lack of a source and would say nothing about the textures.
  heat.AddHeatSource(HeatSource{{0, 0, 5}, 1.0f, {1, 1}, 1.0f, false, 50.0f});
  heat.Refresh();
  EXPECT_EQ(heat.GetActiveMask(), 1u);
  // The last texture needed. The refresh below looks again, finds the full set and moves the mask
  // from 1 to 3.
  AddWorldTexture("HeatNoise02");
  heat.AddHeatSource(HeatSource{{0, 0, 5}, 1.0f, {1, 1}, 1.0f, false, 50.0f});
  heat.Refresh();
  EXPECT_FALSE(heat.AreTexturesPending());
  EXPECT_EQ(heat.GetActiveMask(), 3u);
  heat.Refresh();
  EXPECT_EQ(heat.GetActiveMask(), 1u) << "no source this frame: nothing to draw";
  // With bit 0 cleared a refresh must not set bit 1, even with a source and the textures there.
  // Otherwise the pass would switch itself back on.
  heat.SetMask(0);
  heat.AddHeatSource(HeatSource{{0, 0, 5}, 1.0f, {1, 1}, 1.0f, false, 50.0f});
  heat.Refresh();
  EXPECT_EQ(heat.GetActiveMask(), 0u) << "switched off by the world (split screen) it stays off";
}

TEST_F(AfterEffectKindTest, HeatDrawsTheSourcesCloserThanTheirDistanceOneFrameAfterTheyCame) {
  // Added before the pass is made, so nothing is pending from the start. The order fixes the
  // positions checked below: the ambient mask is 0, the particle mask 1 and the two noises 2 and
  // 3.
  for (const char* name : {"HeatMaskAmbient", "HeatMaskParticle", "HeatNoise01", "HeatNoise02"}) AddWorldTexture(name);
  sWorldRenderSectionXML record;
  record.ClassId = static_cast<KIV::GInt>(SectionClass::kHeatDistortion);
  // The world makes, initialises and keeps this pass, so the test does not free it. World sources
  // reach it through AddHeatSource, unlike in the test above, where they are given to the pass
  // directly.
  auto* heat = dynamic_cast<HeatDistortionRenderSection*>(world.CreateRenderSection(record));
  ASSERT_NE(heat, nullptr) << "made and initialised by the world";
  EXPECT_FALSE(heat->AreTexturesPending());
  Ref<KIV::ITexture> scene(Device()->CreateTexture(0, "Scene", 64, 64, 1, 0, 0));
  SetTargets(*heat, Device(), scene.get(), nullptr, nullptr);
  PlaceCamera(0.0f, 0.0f, 0.0f);

  // Through the world: a source without strength or size is ignored.
  const float atTen[3] = {0.0f, 0.0f, 10.0f};
  // Both points are 10 from the camera at the origin: here the square root of 36 + 64. The source
  // at atTen has a limit of 10.0 and 10 < 10.0 fails, so it is not drawn; the one here has 10.5
  // and is.
  const float near[3] = {0.0f, 6.0f, 8.0f};
  world.AddHeatSource(atTen, 0.7f, 1.0f, 1.0f, 2.0f, false, 10.0f);  // exactly at its distance
  world.AddHeatSource(near, 0.3f, 2.0f, 0.5f, 3.0f, true, 10.5f);
  // This source has no strength and the next no width. Both are dropped when added, which is why
  // two sources, not four, are held after the refresh.
  world.AddHeatSource(near, 0.0f, 2.0f, 0.5f, 3.0f, true, 10.5f);
  world.AddHeatSource(near, 0.3f, 0.0f, 0.5f, 3.0f, true, 10.5f);
  Device()->ClearDrawLog();
  // This render comes before the refresh, so there is nothing to draw yet, but its frame time of
  // 0.5 still counts towards the time scale checked below.
  heat->Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.5f);
  EXPECT_EQ(Draws(), 0) << "the sources of this frame are drawn after the refresh";
  heat->Refresh();
  ASSERT_EQ(heat->GetDrawnSources().size(), 2u);
  EXPECT_EQ(heat->GetActiveMask(), 3u);
  heat->Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.5f);
  EXPECT_EQ(Draws(), 1) << "the source at exactly its distance is not drawn";
  KIV::IHeatDistorsionMaterial* material = heat->GetMaterial();
  // The material keeps the values of the quad drawn last. As one source is drawn, they are those
  // of the source at near: strength 0.3, scales 2.0 and 0.5, speed 3.0.
  EXPECT_FLOAT_EQ(material->GetStrength(), 0.3f);
  EXPECT_FLOAT_EQ(material->GetSpeed(), 3.0f);
  EXPECT_FLOAT_EQ(material->GetScale()[0], 2.0f);
  EXPECT_FLOAT_EQ(material->GetScale()[1], 0.5f);
  // Two renders of 0.5 have run: 0.8 * 0.5 + 0.8 * 0.5 = 0.8. Had the render that drew nothing
  // been left out, this would be 0.4.
  EXPECT_FLOAT_EQ(material->GetTimeScale(), 0.8f) << "0.8 of each render's frame time, summed";
  EXPECT_FLOAT_EQ(material->GetWorldTransform()[13], 6.0f);
  EXPECT_EQ(material->GetMaskTexture(), world.GetTextures().GetAt(0)) << "an ambient source takes the ambient mask";
  EXPECT_EQ(material->GetNoiseTexture(1), world.GetTextures().GetAt(3));
  EXPECT_EQ(material->GetSceneTexture(), scene.get()) << "the scene the quads bend";

  world.ClearHeatSources();
  heat->Refresh();
  EXPECT_TRUE(heat->GetDrawnSources().empty());
  EXPECT_EQ(heat->GetActiveMask(), 1u);

  // The world's passes made again after it emptied: its sources go to the new heat pass.
  world.ApplyClear();
  ASSERT_EQ(world.GetSectionCount(), 0);
  // Added while the world has no heat pass, so it is not kept for the one made next. The same
  // source added after the pass exists is the one found below.
  world.AddHeatSource(near, 0.3f, 2.0f, 0.5f, 3.0f, true, 10.5f);
  auto* again = dynamic_cast<HeatDistortionRenderSection*>(world.CreateRenderSection(record));
  ASSERT_NE(again, nullptr);
  world.AddHeatSource(near, 0.3f, 2.0f, 0.5f, 3.0f, true, 10.5f);
  again->Refresh();
  EXPECT_EQ(again->GetDrawnSources().size(), 1u) << "only the source added after the pass came";
}

// ---- depth-based -------------------------------------------------------------------------------

TEST_F(AfterEffectKindTest, DepthOfFieldSharesOneEffectOverItsTargetsAndWakesWithAViewport) {
  DofRenderSection dof;
  ASSERT_EQ(dof.Initialize(Device(), &world), 1);
  // Both controllers work on the one effect, which is told the number of viewports: its last
  // Initialize got 2.
  dof.SetViewportCount(2, &world);
  auto* effect = static_cast<KIV::AFX_EffectBased_DOF*>(dof.GetEngineEffect(0));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(dof.GetEngineEffect(1), nullptr) << "one shared effect, given for viewport 0";
  EXPECT_EQ(dof.GetDof(1)->GetEffect(), effect);
  EXPECT_EQ(effect->GetLast("Initialize"), std::vector<float>{2.0f});
  EXPECT_EQ(effect->GetWorkTarget(KIV::AFX_EffectBased_DOF::kSlotDownsampled), targets.GetTarget(46));
  EXPECT_EQ(effect->GetWorkTarget(KIV::AFX_EffectBased_DOF::kSlotBlur2), targets.GetTarget(53));
  dof.Refresh();
  EXPECT_EQ(dof.GetActiveMask(), 0u);
  // Only viewport 1 is active, yet the whole pass wakes, as the effect is shared. While none is
  // active the mask is 0, not the 1 an idle heat pass has.
  dof.GetDof(1)->m_Params.Active = true;
  dof.Refresh();
  EXPECT_EQ(dof.GetActiveMask(), 3u);
  // The viewport is still active here, so the 0 shows that disabling the pass outweighs its
  // controllers.
  dof.SetDisabled(true);
  dof.Refresh();
  EXPECT_EQ(dof.GetActiveMask(), 0u);
}

TEST_F(AfterEffectKindTest, MotionBlurRunsOnTheAlphaMaskEvenWhileInactive) {
  struct Case {
    bool alphaMask;
    bool active;
    KIV::uint32 mask;
  };
  // Three of the four combinations: neither flag gives 0, and either one alone is enough for 3.
  for (const Case& c : {Case{false, false, 0u}, Case{true, false, 3u}, Case{false, true, 3u}}) {
    MotionBlurRenderSection blur;
    // Set before Initialize and SetViewportCount, so that the effects and controllers made there
    // start with the mode. The checks below read it from both the effect and the controller of
    // viewport 1.
    blur.SetAlphaMask(c.alphaMask);
    blur.Initialize(Device(), &world);
    blur.SetViewportCount(2, &world);
    auto* effect = static_cast<KIV::AFX_EffectBased_MotionBlur*>(blur.GetEngineEffect(1));
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect, blur.GetEngineEffect(0)) << "one effect per viewport";
    EXPECT_EQ(effect->GetAlphaMaskMode(), c.alphaMask);
    EXPECT_EQ(blur.GetBlur(1)->AlphaMaskMode, c.alphaMask);
    blur.GetBlur(0)->m_Params.Active = c.active;
    blur.Refresh();
    EXPECT_EQ(blur.GetActiveMask(), c.mask) << c.alphaMask << c.active;
  }
}

TEST_F(AfterEffectKindTest, TheFogPassNeverDraws) {
  FogRenderSection fog;
  fog.Initialize(Device(), &world);
  fog.SetViewportCount(1, &world);
  // The haze is on and has strength, so the mask of 0 below cannot come from idle parameters.
  fog.GetFog(0)->m_Params.HazeActive = true;
  fog.GetFog(0)->m_Params.NearStrength = 1.0f;
  fog.Refresh();
  EXPECT_EQ(fog.GetActiveMask(), 0u);
  // Cleared after the setup, so that any call in the log must come from the render itself.
  Device()->ClearCallLog();
  fog.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_TRUE(Device()->GetCallLog().empty());
}

TEST_F(AfterEffectKindTest, AnUpscalerWithoutBothTexturesNeverMakesItsController) {
  Ref<KIV::ITexture> small(Device()->CreateTexture(0, "Small", 640, 360, 1, 0, 0));
  Ref<KIV::ITexture> large(Device()->CreateTexture(0, "Large", 1280, 720, 1, 0, 0));
  struct Case {
    KIV::ITexture* input;
    KIV::ITexture* colour;
  };
  // Either texture missing on its own is enough to keep the controller from being made.
  for (const Case& c : {Case{nullptr, large.get()}, Case{small.get(), nullptr}}) {
    UpscalerRenderSection upscaler;
    upscaler.Initialize(Device(), &world);
    SetTargets(upscaler, Device(), c.input, c.colour, nullptr);
    // The mask starts at 1 so that a refresh changing it would show in either direction, to 0 or
    // to 3.
    upscaler.SetMask(1);
    // The second frame shows that a later render with the same targets does not make the
    // controller either.
    for (int frame = 0; frame < 2; ++frame) {
      upscaler.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
      upscaler.Refresh();
    }
    EXPECT_EQ(upscaler.GetUpscaler(), nullptr);
    EXPECT_EQ(upscaler.GetActiveMask(), 1u) << "the mask is left alone without a controller";
  }
  UpscalerRenderSection upscaler;
  upscaler.Initialize(Device(), &world);
  SetTargets(upscaler, Device(), small.get(), large.get(), nullptr);
  Device()->ClearCallLog();
  upscaler.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  ASSERT_NE(upscaler.GetUpscaler(), nullptr);
  EXPECT_EQ(upscaler.GetEngineEffect(0)->GetRenderCount(), 1) << "made and drawn in the same render";
  // The controller exists from here on, so the refresh sets bit 1 by its Active flag: 1 while
  // inactive, 3 while active.
  upscaler.GetUpscaler()->Active = false;
  upscaler.SetMask(1);
  upscaler.Refresh();
  EXPECT_EQ(upscaler.GetActiveMask(), 1u);
  upscaler.GetUpscaler()->Active = true;
  upscaler.Refresh();
  EXPECT_EQ(upscaler.GetActiveMask(), 3u);
}

TEST_F(AfterEffectKindTest, AmbientOcclusionReadsTheInvertedDepthAndFindsItsSamplingTextureLoadedLater) {
  DepthInverterRenderSection inverter;
  SsaoRenderSection ssao;
  ASSERT_EQ(inverter.Initialize(Device(), &world), 1);
  ASSERT_EQ(ssao.Initialize(Device(), &world), 1);
  auto* effect = static_cast<KIV::AFX_EffectBased_Ssao*>(ssao.GetEngineEffect(0));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(ssao.GetEngineEffect(1), nullptr);
  EXPECT_EQ(effect->GetLast("Initialize"), (std::vector<float>{1280.0f, 720.0f})) << "the scene target's size";
  // No texture named random_normals is in the world yet. Initialize succeeds all the same and
  // leaves the slot null.
  EXPECT_EQ(effect->GetRandomNormals(), nullptr);

  ssao.Refresh();
  // The inverter is switched off by hand, while the occlusion has not been switched on yet. Each
  // pass follows its own switch, and both masks are 0.
  inverter.GetInverter()->SetActive(false);
  inverter.Refresh();
  EXPECT_EQ(ssao.GetActiveMask(), 0u);
  EXPECT_EQ(inverter.GetActiveMask(), 0u);
  ssao.GetSsao()->m_Params.SsaoActive = true;
  inverter.GetInverter()->SetActive(true);
  AddWorldTexture("random_normals");
  ssao.Refresh();
  inverter.Refresh();
  EXPECT_EQ(ssao.GetActiveMask(), 3u);
  EXPECT_EQ(inverter.GetActiveMask(), 3u);
  // The pass is made with the world, before the track's textures come: the texture loaded since is
  // found at the next refresh, without a reload request.
  EXPECT_EQ(effect->GetRandomNormals(), world.GetTextures().GetAt(0));
  // The texture was found although no reload was asked for, so the refresh looks by itself while
  // the slot is empty.
  EXPECT_FALSE(ssao.GetSsao()->m_bReload);

  PlaceCamera(0.0f, 0.0f, 0.0f);
  ssao.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetInputDepth(), targets.GetTarget(58));
  EXPECT_EQ(effect->GetRenderCount(), 1);
}

// ---- lens and weather --------------------------------------------------------------------------

TEST_F(AfterEffectKindTest, FlareEntriesWithoutAColourTargetDrawOnlyForTheRadialGlow) {
  FlareRenderSection flare;
  ASSERT_EQ(flare.Initialize(Device(), &world), 1);
  flare.SetViewportCount(2, &world);
  SceneSectionEntry withColour;
  withColour.outputColour = kColorDefault;
  SceneSectionEntry occlusion;  // no output colour: the occlusion measure
  // With the pass's mask at 1, an entry with a colour target gives 1 whether or not the glow is
  // on. The entry without one gives 3 once the glow is on, even though the pass's mask lacks bit
  // 1.
  flare.SetMask(1);
  EXPECT_EQ(flare.MatchesFlags(withColour), 1u);
  EXPECT_EQ(flare.MatchesFlags(occlusion), 1u) << "without the radial glow the drawing bit goes";
  // One of the two viewports is enough, both for the entry and for the refresh below.
  flare.GetFlare(1)->m_Params.RadialGlowActive = true;
  EXPECT_EQ(flare.MatchesFlags(occlusion), 3u) << "the radial glow keeps the entry's own mask";
  EXPECT_EQ(flare.MatchesFlags(withColour), 1u);
  flare.Refresh();
  EXPECT_EQ(flare.GetActiveMask(), 3u);
  flare.GetFlare(1)->m_Params.RadialGlowActive = false;
  flare.Refresh();
  // With no controller active the refresh clears the mask entirely, including bit 0.
  EXPECT_EQ(flare.GetActiveMask(), 0u);
  auto* effect = static_cast<KIV::AFX_EffectBased_Flare*>(flare.GetEngineEffect(1));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetLast("Initialize"), std::vector<float>{2.0f});
  EXPECT_EQ(effect->GetCallCount("AddFlareEffect"), 1) << "the controller's slot";
}

TEST_F(AfterEffectKindTest, FlaresMeasureTheSunOnADepthTargetThenDrawTheOccludersAndBlurRectangles) {
  FlareRenderSection flare;
  ASSERT_EQ(flare.Initialize(Device(), &world), 1);
  flare.SetViewportCount(1, &world);
  flare.GetFlare(0)->m_Params.RadialGlowActive = true;
  flare.GetFlare(0)->m_Params.RadialGlowBlurActive = true;
  // Tells the controller its parameters have changed, so that the refresh passes them on to the
  // effect. The mode read below depends on it.
  flare.GetFlare(0)->m_bParamsChanged = true;
  flare.Refresh();
  ASSERT_EQ(flare.GetActiveMask(), 3u);
  auto* effect = static_cast<KIV::AFX_EffectBased_Flare*>(flare.GetEngineEffect(0));
  // Bit 1 is the radial glow and bit 2 its blur: 2 + 4 = 6.
  EXPECT_EQ(effect->GetMode(), 6u) << "radial glow and its blur";
  Ref<KIV::CObject3d> occluder(KIV::NewObject<KIV::CObject3d>("Tree"));
  ASSERT_TRUE(flare.AddOccluder(occluder.get()));
  PlaceCamera(0.0f, 0.0f, 0.0f);

  Ref<KIV::ITexture> depth(Device()->CreateTexture(0, "Depth", 64, 64, 1, 0, 0));
  // A depth target without a colour target makes the next render a measure of the sun. It has to
  // come before the drawing renders, since it is what lets the occluders be drawn.
  SetTargets(flare, Device(), nullptr, nullptr, depth.get());
  flare.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetCallCount("RenderOcclusion"), 1);
  EXPECT_EQ(effect->GetRenderCount(), 0) << "the depth pass only measures";

  // Without any target the pass draws. The first such render uses up the measure and draws the
  // occluders; the second finds no new measure and leaves them out.
  SetTargets(flare, Device(), nullptr, nullptr, nullptr);
  flare.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetRenderCount(), 1);
  EXPECT_EQ(effect->GetCallCount("DrawOccluders"), 1) << "the sun was measured this frame";
  EXPECT_FALSE(effect->HasOccluderCallback()) << "the callback is taken back";
  EXPECT_EQ(effect->GetDepthTexture(), flare.GetDepthTexture());
  EXPECT_EQ(effect->GetCallCount("SetBlurViewport 0"), 1);
  EXPECT_EQ(effect->GetMode(), 6u) << "blur asked: bit 2 set, bit 0 cleared";
  flare.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetCallCount("DrawOccluders"), 1) << "no new measure, no occluders";

  // On a colour target the glow's bit 1 is off for the render only.
  Ref<KIV::ITexture> colour(Device()->CreateTexture(0, "Colour", 64, 64, 1, 0, 0));
  SetTargets(flare, Device(), nullptr, colour.get(), nullptr);
  flare.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  // Two renders without targets and this one with a colour target make 3; the measuring render is
  // not counted. The mode is 4 while this one draws, 6 without bit 1, and must be 6 again
  // afterwards.
  EXPECT_EQ(effect->GetRenderCount(), 3);
  EXPECT_EQ(effect->GetMode(), 6u);
}

TEST_F(AfterEffectKindTest, RainTakesItsTexturesAtTheFirstRenderOnly) {
  RainRenderSection rain;
  rain.Initialize(Device(), &world);
  rain.SetViewportCount(2, &world);
  // Only the noise is there at the first render. The rain texture is held back to show that it is
  // not looked for again.
  AddWorldTexture("noise");
  rain.Refresh();
  EXPECT_EQ(rain.GetActiveMask(), 0u);
  // Although inactive, this render does the one look-up, and so settles which textures the effect
  // has. Heat and ambient occlusion differ: they look again at a refresh until they have theirs.
  rain.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  auto* effect = static_cast<KIV::AFX_EffectBased_Rain*>(rain.GetEngineEffect(1));
  EXPECT_EQ(effect->GetNoiseTexture(), world.GetTextures().GetAt(0));
  EXPECT_EQ(effect->GetRainTexture(), nullptr);
  EXPECT_EQ(effect->GetRenderCount(), 0) << "inactive: textures only";
  AddWorldTexture("rain");
  // Viewport 1 alone is active, which is enough to wake the pass.
  rain.GetRain(1)->m_Params.Active = true;
  rain.Refresh();
  EXPECT_EQ(rain.GetActiveMask(), 3u);
  PlaceCamera(0.0f, 0.0f, 0.0f);
  rain.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetRainTexture(), nullptr) << "no second look-up";
  EXPECT_EQ(effect->GetDepthSource(), targets.GetTarget(6));
}

TEST(WaterDropLightTest, TheLightIsTurnedIntoViewSpaceAndStraightAwayBecomesTowards) {
  // The vector is multiplied as a row, so the view's first three rows are weighted by x, y and z.
  // The last row, the 5, 6, 7 of the second matrix, must not count, as a light direction has no
  // position.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float yaw[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1};  // 90 degrees about y
  struct Case {
    const float* view;
    float in[3];
    float out[3];
  };
  // The turned vector is compared with (0, 0, -1) before it is normalised: (0, 0, -1) becomes (0,
  // 0, 1), but (0, 0, -2) does not match and ends as (0, 0, -1). With yaw, (0, 1, 1) gives row 1
  // plus row 2, (1, 1, 0), which is 0.7071 in x and y once normalised.
  const Case cases[] = {
      {identity, {0, 0, -1}, {0, 0, 1}},
      {identity, {0, 0, -2}, {0, 0, -1}},
      {identity, {3, 0, 4}, {0.6f, 0, 0.8f}},
      {yaw, {1, 0, 0}, {0, 0, 1}},  // (0, 0, -1) once turned
      {yaw, {0, 1, 1}, {0.70710678f, 0.70710678f, 0}},
      {yaw, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    float out[3];
    WaterDropRenderSection::LightInViewSpace(c.in, c.view, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f) << c.in[0] << c.in[1] << c.in[2] << " " << i;
  }
}

TEST_F(AfterEffectKindTest, DropsGoOnTheWindscreenObjectsOnADepthTarget) {
  AddWorldTexture("waterdrop");
  WaterDropRenderSection drops;
  ASSERT_EQ(drops.Initialize(Device(), &world), 1);
  // A pass whose drop manager has not been told to render gets 0. Setting DoRender is enough to
  // bring it to 3, before there is any windscreen.
  drops.Refresh();
  EXPECT_EQ(drops.GetActiveMask(), 0u) << "nothing rendered by default";
  CZL_DropManager& manager = drops.GetDropManager();
  manager.m_WaterParams.DoRender = true;
  drops.Refresh();
  ASSERT_EQ(drops.GetActiveMask(), 3u);

  Ref<KIV::CObject3d> windscreen(KIV::NewObject<KIV::CObject3d>("Windscreen"));
  // The mesh's name is what the device log shows, so the entry for Glass below proves that the
  // drops went on this object.
  Ref<KIV::CMesh> glass(KIV::CMeshManager::Create("Glass"));
  windscreen->SetMesh(glass.get());
  // Places the windscreen at (1, 2, 3). The effect's RenderOnMesh call must report the same three
  // numbers, which shows that the object's own matrix was used.
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  windscreen->SetLocalMatrix(at);
  manager.SetExtraReferences(windscreen.get(), nullptr);
  Ref<KIV::ITexture> scene(Device()->CreateTexture(0, "Scene", 64, 64, 1, 0, 0));
  Ref<KIV::ITexture> depth(Device()->CreateTexture(0, "Depth", 64, 64, 1, 0, 0));
  // The depth target makes the pass draw on the windscreen, and the scene becomes the effect's
  // input texture.
  SetTargets(drops, Device(), scene.get(), nullptr, depth.get());
  PlaceCamera(0.0f, 0.0f, 0.0f);
  Device()->ClearCallLog();
  drops.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  auto* effect = static_cast<KIV::AFX_EffectBased_WaterDrops*>(drops.GetEngineEffect(0));
  EXPECT_EQ(effect->GetDropSprite(), world.GetTextures().GetAt(0));
  EXPECT_EQ(effect->GetInputTexture(), scene.get());
  EXPECT_EQ(effect->GetLast("RenderOnMesh"), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  const std::vector<std::string> log = Device()->GetCallLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "AFX drops on Glass"), log.end());
  EXPECT_EQ(effect->GetRenderCount(), 0) << "no full-screen drops with a windscreen";
}

TEST_F(AfterEffectKindTest, RectangularVignettingWithOnlyLeftDarkensOnlyTheLeftBorder) {
  VignettingRenderSection vignetting;
  vignetting.Initialize(Device(), &world);
  vignetting.SetViewportCount(2, &world);
  auto* effect = vignetting.GetEngineEffect();
  ASSERT_NE(effect, nullptr);
  VignettingRenderSection::VignettingParams rectangular;
  rectangular.VignettingActive = true;
  rectangular.Rectangular = true;
  // Just the left side is on. All four sides share the one start and extent set below, so the
  // sides can differ only through these switches.
  rectangular.Left = true;
  rectangular.Right = rectangular.Top = rectangular.Bottom = false;
  rectangular.Start = 0.1f;
  rectangular.Extent = 0.3f;
  // The colour reaches the effect as fractions of 255: 255 becomes 1.0 and the alpha of 51 becomes
  // 51 / 255 = 0.2.
  rectangular.Color = KIV::GColor(255, 0, 0, 51);
  vignetting.Refresh();
  EXPECT_EQ(vignetting.GetActiveMask(), 0u) << "no viewport vignetted";
  vignetting.SetViewportParams(0, rectangular);
  vignetting.Refresh();
  EXPECT_EQ(vignetting.GetActiveMask(), 3u);
  vignetting.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetMode(), 2u);
  // Four starts followed by four extents, the left side first. A side that is off keeps its start
  // of 0.1 but gets an extent of 0, so it darkens nothing.
  EXPECT_EQ(effect->GetLast("SetFreeRectParameters"),
            (std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f, 0.3f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(effect->GetLast("SetColor"), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.2f}));
  EXPECT_EQ(effect->GetLast("Render"), (std::vector<float>{0.0f, 2.0f}));

  VignettingRenderSection::VignettingParams radial;
  // The radial kind is the default: Rectangular is not set, and the mode goes from 2 to 0. The
  // start and extent compared below are the defaults too.
  radial.VignettingActive = true;
  vignetting.SetViewportParams(1, radial);
  vignetting.Render(Device(), camera.get(), 1, nullptr, 0, 0.0f, 0.016f);
  EXPECT_EQ(effect->GetMode(), 0u);
  EXPECT_EQ(effect->GetLast("SetRadialParameters"), (std::vector<float>{radial.Start, radial.Extent}));
  vignetting.SetDisabled(true);
  // Rendered before the refresh clears the mask, so Render has to heed the disabled flag itself.
  // The count stays at 2, the rectangular render and the radial one.
  vignetting.Render(Device(), camera.get(), 1, nullptr, 0, 0.0f, 0.016f);
  vignetting.Refresh();
  EXPECT_EQ(vignetting.GetActiveMask(), 0u);
  EXPECT_EQ(effect->GetRenderCount(), 2) << "a disabled pass draws nothing";
  // Going from 2 to 3 viewports adds an inactive entry at the end and must not reset the ones
  // already set.
  vignetting.SetViewportCount(3, &world);
  ASSERT_NE(vignetting.GetViewportParams(2), nullptr);
  EXPECT_FALSE(vignetting.GetViewportParams(2)->VignettingActive);
  EXPECT_TRUE(vignetting.GetViewportParams(0)->Rectangular) << "growing keeps the entries";
}

// ---- the drawing helpers the passes use -----------------------------------------------------------

TEST(AfterEffectDrawingTest, ATextureRectGoesFromItsSourceToItsDestination) {
  KIV::CRenderDevice device;
  Ref<KIV::ITexture> texture(device.CreateTexture(0, "Sprite", 8, 8, 1, 0, 0));
  // The source runs from (0.25, 0) to (0.75, 0.5) and the destination from (0, 0.5) to (1, 1),
  // both with y downwards. In clip space x is 2x - 1 and y is 1 - 2y, so the destination's corners
  // become (-1, 0) and (1, -1), held by vertices 0 and 3.
  DrawTextureRect(&device, texture.get(), 0.25f, 0.0f, 0.75f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0xFF00FF00u, 1, false, nullptr);
  const std::vector<KIV::CRenderDevice::DrawCall> draws = device.GetDrawLog();
  ASSERT_EQ(draws.size(), 1u);
  const auto& quad = draws[0].vertices;
  ASSERT_EQ(quad.size(), 4u);
  // The destination's lower half of the target (clip space y from 0 down to -1)...
  EXPECT_FLOAT_EQ(quad[0].x, -1.0f);
  EXPECT_FLOAT_EQ(quad[0].y, 0.0f);
  EXPECT_FLOAT_EQ(quad[3].x, 1.0f);
  EXPECT_FLOAT_EQ(quad[3].y, -1.0f);
  // ...shows the source rectangle of the texture.
  EXPECT_FLOAT_EQ(quad[0].s, 0.25f);
  EXPECT_FLOAT_EQ(quad[0].t, 0.0f);
  EXPECT_FLOAT_EQ(quad[3].s, 0.75f);
  EXPECT_FLOAT_EQ(quad[3].t, 0.5f);
  EXPECT_EQ(draws[0].colour, 0xFF00FF00u);
}

TEST(AfterEffectDrawingTest, AnObjectListIsDrawnBlendedAndTheStatesComeBack) {
  KIV::CRenderDevice device;
  KIV::TManager<KIV::CObject3d> objects;
  // Run first, while the device's log is still empty, so nothing needs clearing before the real
  // list.
  RenderObjectList(&device, 0, objects);
  EXPECT_TRUE(device.GetDrawLog().empty()) << "an empty list draws nothing";

  Ref<KIV::CMesh> mesh(KIV::CMeshManager::Create("Tree"));
  Ref<KIV::CObject3d> first(KIV::NewObject<KIV::CObject3d>("First"));
  Ref<KIV::CObject3d> second(KIV::NewObject<KIV::CObject3d>("Second"));
  // Both objects share one mesh, so the two draws can be told apart only by their world matrices.
  first->SetMesh(mesh.get());
  second->SetMesh(mesh.get());
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  second->SetLocalMatrix(at);
  objects.Add(first.get());
  objects.Add(second.get());
  // Blending is set to 0 beforehand, so that the 1 seen during the draws and the 0 read afterwards
  // show the state being changed and put back.
  device.SetRenderState(KIV::eRenderStateBlend, 33, 0);
  RenderObjectList(&device, 0, objects);
  std::vector<KIV::CRenderDevice::DrawCall> draws;
  for (const auto& call : device.GetDrawLog()) {
    if (call.call == "DrawIndexedPrimitive") draws.push_back(call);
  }
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].states.at(33u), 1u) << "blending on while the list draws";
  // The log keys its states by group and number, with the group in the upper 16 bits.
  EXPECT_EQ(draws[1].states.at((KIV::eRenderStateMisc << 16) | 43u), 0xFu) << "all four channels written";
  EXPECT_FLOAT_EQ(draws[1].world[12], 4.0f) << "each object at its own place";
  EXPECT_EQ(device.GetRenderState(KIV::eRenderStateBlend, 33), 0u);
  // Emptied while the Refs still hold the objects. The list was declared before them and so is
  // destroyed after them.
  objects.RemoveAll();
}

}  // namespace afx_kind_tests
