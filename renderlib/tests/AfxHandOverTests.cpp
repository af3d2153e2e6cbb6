// What the world hands the after-effect controllers of its scenes: a viewport's pending
// configuration group by group (the depth of field and fog only while switched on), the camera
// focus and motion, the restarts of a new view, and the main light's direction for the flares.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/RenderDevice.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/afx/ZL_DepthInverter.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace afx_hand_over_tests {

using namespace RenderLib;
namespace SC = SectionClass;

// An after-effect pass of a kind: one controller of type C per viewport.
template <class C>
class ControllerPass : public CWorldRenderSection {
 public:
  explicit ControllerPass(KIV::uint32 kind) : CWorldRenderSection("", kind) {}
  ~ControllerPass() override { Clear(); }
  // Rebuilds the whole set whenever the count is set, even to the same number, so controller
  // pointers fetched earlier dangle afterwards. The base class is told first; then the old
  // controllers are deleted and one default-constructed C is made per viewport.
  void SetViewportCount(int count, Base3dWorld* world) override {
    CWorldRenderSection::SetViewportCount(count, world);
    Clear();
    for (int v = 0; v < count; ++v) controllers.push_back(new C());
  }
  // An index outside the current set gives null, which the fixture's Controller passes on as null.
  CZL_AbstractAfx* GetEffect(int viewport) const override {
    return viewport >= 0 && static_cast<size_t>(viewport) < controllers.size() ? controllers[static_cast<size_t>(viewport)]
                                                                               : nullptr;
  }
  // The pass owns its controllers through plain pointers. Emptying the vector after the deletes
  // lets SetViewportCount and the destructor both call this without deleting anything twice.
  void Clear() {
    for (CZL_AbstractAfx* controller : controllers) delete controller;
    controllers.clear();
  }
  std::vector<CZL_AbstractAfx*> controllers;
};

// One row serves both sides of the set-up: id and creator go into the section registry, while id
// and name go into the world's XML.
struct Kind {
  KIV::uint32 id;
  const char* name;
  CWorldRenderSection::Registry::Creator creator;
};

template <class C, KIV::uint32 Id>
CWorldRenderSection* Make() {
  // The id is a template argument rather than a parameter, so each instantiation is a plain
  // function without arguments that fits the registry's creator pointer.
  return MemNew<ControllerPass<C>>(Id);
}

// Drives the registration, the generated XML and the restoring in TearDown. The vignetting row
// makes the real section instead of a ControllerPass, and its cast gives the lambda the return
// type a creator must have.
const Kind kKinds[] = {
    {SC::kMotionBlur, "MotionBlur", &Make<CZL_MotionBlur, SC::kMotionBlur>},
    {SC::kRain, "Rain", &Make<CZL_Rain, SC::kRain>},
    {SC::kFog, "Fog", &Make<CZL_Fog, SC::kFog>},
    {SC::kBloom, "Bloom", &Make<CZL_Bloom, SC::kBloom>},
    {SC::kDepthOfField, "Dof", &Make<CZL_DepthOfField, SC::kDepthOfField>},
    {SC::kDepthInverter, "DepthInverter", &Make<CZL_DepthInverter, SC::kDepthInverter>},
    {SC::kWaterDrop, "WaterDrops", &Make<CZL_DropManager, SC::kWaterDrop>},
    {SC::kFlare, "Flare", &Make<CZL_Flare, SC::kFlare>},
    {SC::kSsao, "Ssao", &Make<CZL_Ssao, SC::kSsao>},
    {SC::kAfxMixer, "Mixer", &Make<CZL_AfxMixer, SC::kAfxMixer>},
    {SC::kHeatDistortion, "Heat", &Make<CZL_Heat, SC::kHeatDistortion>},
    {SC::kVignetting, "Vignetting", [] { return static_cast<CWorldRenderSection*>(MemNew<VignettingRenderSection>("")); }},
};

// Builds a world with one scene, one camera and one viewport, whose after-effect passes come from
// kKinds. The tests then write settings through the world and read them back from the controllers
// in the scene's slots. The registry is shared beyond a single test, so its former creators are
// saved and put back.
class AfxHandOverTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // Set before the configuration is loaded, because the class ids below are written as element
    // text, not as attributes.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    for (const Kind& kind : kKinds) {
      // The former creator has to be looked up before Register replaces it. A null entry records
      // that the kind had none.
      saved.push_back(CWorldRenderSection::GetRegistry()->Find(kind.id));
      CWorldRenderSection::GetRegistry()->Register(kind.id, kind.creator);
    }
    RenderTargetParams params;
    params.width = 64;
    params.height = 64;
    targets.Configure(params);
    targets.CreateTargets(&engine);
    KIV::SViewport full;
    full.width = 64;
    full.height = 64;
    targets.SetViewport(full);

    std::string sections, names;
    for (const Kind& kind : kKinds) {
      // The longest row, DepthInverter, comes to about 100 characters, so 200 leave room; snprintf
      // would cut a longer one and break the XML.
      char line[200];
      std::snprintf(line, sizeof line,
                    "<WorldRenderSection WRSectionName=\"%s\"><ClassId>0x%08X</ClassId></WorldRenderSection>", kind.name,
                    kind.id);
      sections += line;
      names += std::string("<RenderSectionName Name=\"") + kind.name + "\"/>";
    }
    // A second drop pass without a row in kKinds. The tests expect its slot to hold a
    // CZL_DropManager of its own, separate from the one of WaterDrops.
    sections += "<WorldRenderSection WRSectionName=\"WaterDropsCockpit\"><ClassId>0xA031572B</ClassId></WorldRenderSection>";
    names += "<RenderSectionName Name=\"WaterDropsCockpit\"/>";
    Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\">" + sections + "<Scene Type=\"Main\">" +
                           names + "</Scene></WorldXmlConfig>");
    world = KIV::NewObject<Base3dWorld>("W");
    world->Attach(&engine, &targets);
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // the world for null.
    ASSERT_TRUE(world->LoadConfiguration("World.xml", "", "", 1));
    KIV::CCamera* camera = world->GetCurrentCamera(0);
    ASSERT_NE(camera, nullptr);
    std::vector<KIV::CCamera*> cameras = {camera};
    // One camera in the list gives the scene the single viewport that is asserted below and that
    // Controller addresses as 0.
    world->CreateScene("Main", "Main", &cameras);
    world->SetEnabledAll(3);
    world->SyncRenderState();
    world->SyncRenderState();
    scene = world->FindScene("Main");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetViewportCount(), 1);
  }
  void TearDown() override {
    // The world goes first, while the engine and the targets it was attached to still exist; those
    // are members and outlive TearDown.
    if (world != nullptr) world->Release();
    for (size_t i = 0; i < saved.size(); ++i) {
      // Entry i of saved belongs to row i of kKinds. A former creator is registered again, and a
      // kind that had none is removed, so later tests find the registry as it was.
      if (saved[i] != nullptr) {
        CWorldRenderSection::GetRegistry()->Register(kKinds[i].id, saved[i]);
      } else {
        CWorldRenderSection::GetRegistry()->Unregister(kKinds[i].id);
      }
    }
    xmltest::XmlFolderTest::TearDown();
  }
  template <class C>
  C* Controller(int slot) {
    // Null both when the slot has no controller and when it holds another type. Tests that
    // dereference the result directly therefore rely on the slot being filled as kKinds sets it
    // up.
    return dynamic_cast<C*>(scene->GetAfterEffectController(slot, 0));
  }
  // A configuration whose every group differs from the defaults.
  static CZL_AfterEffectsConfig Marked() {
    // The marks have to differ from what untouched controllers hold: the tests see 0.1 for the
    // blur strength, 0.6 for the depth of field intensity and 100 for the fog distance, against
    // 0.7, 0.9 and 123 here.
    CZL_AfterEffectsConfig c;
    c.MotionBlur.Active = true;
    c.MotionBlur.Strength = 0.7f;
    c.Rain.MistIntensity = 0.9f;
    c.Haze.NearDist = 123.0f;
    c.Haze.HazeActive = true;
    c.Bloom.Bloom.PreMultiplier = 1.5f;
    c.Dof.Intensity = 0.9f;
    c.Ssao.SsaoActive = true;
    c.Drops.Gravity = 0.6f;
    c.Flare.FadeTime = 7.0f;
    // With both switches on, the mixer must end up with 123 and 0.9 instead of these. With the
    // depth of field switched off, its 0.3 is what remains.
    c.Mixer.Haze.NearDist = 77.0f;  // the groups' own values win over the mixer record's
    c.Mixer.Dof.Intensity = 0.3f;
    c.Heat.AmbientSpeed = 2.0f;
    c.Vignetting.VignettingActive = true;
    c.Vignetting.Extent = 0.8f;
    return c;
  }

  KIV::CEngine engine;
  PrivateRenderTargetManager targets;
  // Holds the reference released in TearDown; the scene below is found through the world and is
  // not released here.
  Base3dWorld* world = nullptr;
  CWorldScene* scene = nullptr;
  // Former creators in the order of kKinds, null where a kind had none.
  std::vector<CWorldRenderSection::Registry::Creator> saved;
  using S = CWorldScene;
};

TEST_F(AfxHandOverTest, EachGroupOfAPendingConfigurationReachesItsSlotsController) {
  ASSERT_NE(Controller<CZL_DropManager>(S::kSlotWaterDropCockpit), nullptr);
  const CZL_AfterEffectsConfig config = Marked();
  world->SetViewportPendingSettings(0, &config, nullptr);
  // Setting the pending configuration changes no controller yet; the blur still has its initial
  // 0.1 until SyncRenderState runs.
  EXPECT_EQ(Controller<CZL_MotionBlur>(S::kSlotMotionBlur)->m_Params.Strength, 0.1f) << "taken at the synchronisation";
  world->SyncRenderState();
  EXPECT_EQ(world->GetViewportRecord(0)->pendingAfterEffects, nullptr) << "consumed";

  EXPECT_FLOAT_EQ(Controller<CZL_MotionBlur>(S::kSlotMotionBlur)->m_Params.Strength, 0.7f);
  EXPECT_FLOAT_EQ(Controller<CZL_Rain>(S::kSlotRain)->m_Params.MistIntensity, 0.9f);
  EXPECT_FLOAT_EQ(Controller<CZL_Fog>(S::kSlotFog)->m_Params.NearDist, 123.0f);
  EXPECT_FLOAT_EQ(Controller<CZL_Bloom>(S::kSlotBloom)->m_Params.Bloom.PreMultiplier, 1.5f);
  EXPECT_FLOAT_EQ(Controller<CZL_DepthOfField>(S::kSlotDof)->m_Params.Intensity, 0.9f);
  EXPECT_TRUE(Controller<CZL_Ssao>(S::kSlotSsao)->m_Params.SsaoActive);
  // The configuration has no group for the inverter. It follows the ambient occlusion switch,
  // which Marked turns on.
  EXPECT_TRUE(Controller<CZL_DepthInverter>(S::kSlotDepthInverter)->Active);
  EXPECT_FLOAT_EQ(Controller<CZL_Heat>(S::kSlotHeatDistortion)->m_Settings.AmbientSpeed, 2.0f);
  // The fog controller takes the distance of 123 from the group but not its active switch, which
  // is on in the configuration.
  EXPECT_FALSE(Controller<CZL_Fog>(S::kSlotFog)->m_Params.HazeActive) << "the mixer draws the haze";
  // The mixer combines the groups: the haze, the bloom block, the flare and the depth of field.
  const CZL_AfxMixer::MixerParams& mixed = Controller<CZL_AfxMixer>(S::kSlotMixer)->m_Params;
  EXPECT_TRUE(mixed.Haze.HazeActive);
  // 123 comes from the configuration's own haze group; the mixer record carried 77.
  EXPECT_FLOAT_EQ(mixed.Haze.NearDist, 123.0f);
  EXPECT_FLOAT_EQ(mixed.Bloom.Bloom.PreMultiplier, 1.5f);
  EXPECT_FLOAT_EQ(mixed.Flare.FadeTime, 7.0f);
  EXPECT_FLOAT_EQ(mixed.Dof.Intensity, 0.9f);
  auto* flare = Controller<CZL_Flare>(S::kSlotFlare);
  EXPECT_FLOAT_EQ(flare->m_Params.FadeTime, 7.0f);
  EXPECT_TRUE(flare->m_bParamsChanged);
  EXPECT_EQ(flare->GetTextureList(), &world->GetTextures()) << "lens flares are looked up among the world's textures";
  auto* drops = Controller<CZL_DropManager>(S::kSlotWaterDrop);
  auto* cockpit = Controller<CZL_DropManager>(S::kSlotWaterDropCockpit);
  // If both slots shared one manager, the opposite composing flags checked below could not both
  // hold.
  ASSERT_NE(drops, cockpit);
  EXPECT_FLOAT_EQ(drops->m_WaterParams.Gravity, 0.6f);
  EXPECT_FLOAT_EQ(cockpit->m_WaterParams.Gravity, 0.6f);
  EXPECT_TRUE(drops->m_bComposing) << "the first drop manager composes";
  EXPECT_FALSE(cockpit->m_bComposing);
  auto* vignetting = dynamic_cast<VignettingRenderSection*>(scene->GetAfterEffectSection(S::kSlotVignetting));
  ASSERT_NE(vignetting, nullptr);
  ASSERT_NE(vignetting->GetViewportParams(0), nullptr);
  EXPECT_FLOAT_EQ(vignetting->GetViewportParams(0)->Extent, 0.8f);
  // Only this one bit is tested while the pass is on; after the plain configuration the whole mask
  // must be 0.
  EXPECT_EQ(vignetting->GetActiveMask() & 2u, 2u) << "an active viewport switches the pass on";
  // The active blur keeps the passes' motion output on.
  EXPECT_FALSE(world->FindRenderSection("Fog")->IsMotionBlurOff(0));

  // A configuration without vignetting or blur switches both off.
  CZL_AfterEffectsConfig plain;
  // Goes through the same pending route, so switching off also takes effect only at the next
  // synchronisation. The blur state is read from the Fog pass to show that it reaches other
  // sections as well as the blur controller.
  world->SetViewportPendingSettings(0, &plain, nullptr);
  world->SyncRenderState();
  EXPECT_EQ(vignetting->GetActiveMask(), 0u);
  EXPECT_TRUE(world->FindRenderSection("Fog")->IsMotionBlurOff(0));
}

TEST_F(AfxHandOverTest, SwitchedOffDepthOfFieldAndFogKeepTheirValues) {
  // Both switches are turned off before the configuration is queued and synchronised, so the two
  // controllers keep their initial 0.6 and 100 instead of taking 0.9 and 123.
  world->SetAfterEffectSwitch(Base3dWorld::kSwitchDepthOfField, false);
  world->SetAfterEffectSwitch(Base3dWorld::kSwitchFog, false);
  const CZL_AfterEffectsConfig config = Marked();
  world->SetViewportPendingSettings(0, &config, nullptr);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(Controller<CZL_DepthOfField>(S::kSlotDof)->m_Params.Intensity, 0.6f);
  EXPECT_FLOAT_EQ(Controller<CZL_Fog>(S::kSlotFog)->m_Params.NearDist, 100.0f);
  EXPECT_FALSE(Controller<CZL_AfxMixer>(S::kSlotMixer)->m_Params.Haze.HazeActive) << "the mixer leaves its haze out";
  // The group's 0.9 is not copied over the record here, so the 0.3 that Marked wrote into it
  // survives.
  EXPECT_FLOAT_EQ(Controller<CZL_AfxMixer>(S::kSlotMixer)->m_Params.Dof.Intensity, 0.3f)
      << "the mixer record's own depth of field while the switch is off";
  EXPECT_FLOAT_EQ(Controller<CZL_AfxMixer>(S::kSlotMixer)->m_Params.Bloom.Bloom.PreMultiplier, 1.5f);
  EXPECT_FLOAT_EQ(Controller<CZL_MotionBlur>(S::kSlotMotionBlur)->m_Params.Strength, 0.7f) << "the others still take theirs";
}

TEST_F(AfxHandOverTest, SceneAddressedSettingsReachOnlyTheirScene) {
  KIV::CGrowableArray<CZL_AfterEffectsConfig> list;
  CZL_AfterEffectsConfig forMain = Marked();
  // A list entry is matched to a scene by the 64-bit hash of the scene's name, so the id must be
  // built from the same string the scene was created with.
  forMain.m_Id = CObjectId::FromUInt64(KIV::Hash64("Main"));
  CZL_AfterEffectsConfig forNone = Marked();
  forNone.m_Id = CObjectId::FromUInt64(KIV::Hash64("Elsewhere"));
  forNone.MotionBlur.Strength = 0.2f;
  // The entry for the other scene goes in first and has a strength of 0.2, so code that simply
  // took the first entry would fail the check for 0.7.
  list.PushBack(forNone);
  list.PushBack(forMain);
  // No viewport-wide configuration is given, so the 0.7 can only come from the list.
  world->SetViewportPendingSettings(0, nullptr, &list);
  world->SyncRenderState();
  EXPECT_FLOAT_EQ(Controller<CZL_MotionBlur>(S::kSlotMotionBlur)->m_Params.Strength, 0.7f);
  EXPECT_EQ(world->GetViewportRecord(0)->pendingSceneSettings, nullptr);
}

TEST_F(AfxHandOverTest, TheFocusGivesDistanceAndMotionAndANewViewRestartsTheHistories) {
  KIV::CCamera* camera = world->GetCurrentCamera(0);
  // Moves the camera to (2, 0, 0), away from the focus at the origin, so the two possible starting
  // points for the distance give different results.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
  camera->SetLocalMatrix(matrix);
  // Brings the world matrix up to date with the new local one before the focus call measures from
  // the camera.
  camera->UpdateWorldMatrix();
  const float focus[3] = {0, 0, 0};
  const float target[3] = {2, 3, 4};
  const float direction[3] = {0, 0, 1};
  const float velocity[3] = {30, 0, -15};
  world->SetViewportFocus(0, focus, target, direction, velocity);
  // Measured from the camera, not from the focus: from (2, 0, 0) to (2, 3, 4) is the root of 9 +
  // 16, or 5, whereas from the origin it would be about 5.39. No synchronisation is needed for the
  // value to arrive.
  EXPECT_FLOAT_EQ(Controller<CZL_DepthOfField>(S::kSlotDof)->m_fTargetDistance, 5.0f);
  EXPECT_FLOAT_EQ(Controller<CZL_AfxMixer>(S::kSlotMixer)->m_fTargetDistance, 5.0f);
  auto* blur = Controller<CZL_MotionBlur>(S::kSlotMotionBlur);
  // 30 / 30 = 1 for x, and -15 / 30 = -0.5 for z.
  EXPECT_FLOAT_EQ(blur->m_TargetDisplacement.x, 1.0f) << "the motion per frame at 30 frames a second";
  EXPECT_FLOAT_EQ(blur->m_TargetDisplacement.z, -0.5f);

  auto* bloom = Controller<CZL_Bloom>(S::kSlotBloom);
  auto* flare = Controller<CZL_Flare>(S::kSlotFlare);
  auto* drops = Controller<CZL_DropManager>(S::kSlotWaterDrop);
  // Cleared by hand so that the flags found set afterwards must come from PrepareView.
  blur->m_bReset = false;
  bloom->m_bPendingReset = false;
  flare->m_bCameraCutRequest = false;
  world->PrepareView(0);
  EXPECT_TRUE(blur->m_bReset);
  EXPECT_TRUE(bloom->m_bPendingReset);
  EXPECT_TRUE(flare->m_bCameraCutRequest);
  EXPECT_TRUE(drops->m_bReset);
  EXPECT_FLOAT_EQ(drops->m_ResetCameraPosition.x, 2.0f) << "the drops restart at the camera";
  EXPECT_TRUE(Controller<CZL_DropManager>(S::kSlotWaterDropCockpit)->m_bReset);

  // Cleared once more, since PrepareView has just set it and would hide whether ResetAllEffects
  // does anything.
  blur->m_bReset = false;
  world->ResetAllEffects();
  EXPECT_TRUE(blur->m_bReset);
}

TEST_F(AfxHandOverTest, TheFlaresTakeTheMainLightsDirection) {
  // The light's direction is handed on within this call; the test does not synchronise before
  // reading it.
  world->ApplyEnvironment();
  const float* forward = world->GetMainLight()->GetForward();
  const KIV::GVector3& direction = Controller<CZL_Flare>(S::kSlotFlare)->m_LightDirection;
  EXPECT_FLOAT_EQ(direction.x, forward[0]);
  EXPECT_FLOAT_EQ(direction.y, forward[1]);
  EXPECT_FLOAT_EQ(direction.z, forward[2]);
  // Also rules out an empty match: two zero vectors would pass the three comparisons above.
  EXPECT_LT(direction.y, 0.0f) << "the default light shines downwards";
}

}  // namespace afx_hand_over_tests
