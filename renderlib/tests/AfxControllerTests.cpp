// The per-viewport after-effect controllers against the headless engine effects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "kiv/render/Camera.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/ParticleToTextureRenderSection.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_DepthInverter.h"
#include "renderlib/afx/ZL_DepthOfField.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/afx/ZL_MotionBlur.h"
#include "renderlib/afx/ZL_Rain.h"
#include "renderlib/afx/ZL_Ssao.h"
#include "renderlib/afx/ZL_Upscaler.h"

namespace {

using namespace RenderLib;

// Lets a unique_ptr hold one reference to a counted engine object and give it back with Release.
template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// The new object's first reference passes straight to the Ref. The static_cast relies on kKind
// selecting exactly the class T.
template <class T>
Ref<T> MakeEffect() {
  return Ref<T>(static_cast<T*>(KIV::AfterFXManager::Create(T::kKind)));
}

class AfxControllerTest : public ::testing::Test {
 protected:
  // The camera is made by a member initializer, before SetUp runs. A fatal failure here makes
  // gtest skip the test body, so the tests can use the camera without checking it.
  void SetUp() override { ASSERT_NE(camera, nullptr); }
  // Camera at a position, looking along +z (identity rotation).
  void PlaceCamera(float x, float y, float z) {
    // The translation sits in the last row, elements 12 to 14, and the third row is the viewing
    // direction.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    camera->SetLocalMatrix(m);
  }

  KIV::CRenderDevice device;
  Ref<KIV::CCamera> camera{KIV::CCameraManager::Create(0, 0)};
  KIV::SViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
};

TEST_F(AfxControllerTest, ManagerMakesTheTenKindsAndNothingElse) {
  const KIV::uint32 kKinds[] = {0xd45c47be, 0xef1a881b, 0xef1a881c, 0xf606413a, 0xf49e0d23,
                                0x913c9feb, 0x6d0762c8, 0x3ebd5587, 0x1e3ddf92, 0xd759bd15};
  for (KIV::uint32 kind : kKinds) {
    Ref<KIV::AfterFXBase> effect(KIV::AfterFXManager::Create(kind));
    ASSERT_NE(effect, nullptr) << std::hex << kind;
    // The effect must report the id it was created with, which catches an id that leads to the
    // wrong class.
    EXPECT_EQ(effect->GetKind(), kind);
  }
  // An unknown id gives null rather than some default effect, so callers have to check the result.
  EXPECT_EQ(KIV::AfterFXManager::Create(0x12345678u), nullptr);
  // A render leaves one line on the device.
  Ref<KIV::AFX_EffectBased_DOF> dof = MakeEffect<KIV::AFX_EffectBased_DOF>();
  dof->SetMode(5);
  dof->Render(&device, camera.get(), &viewport, 1, 2);
  ASSERT_EQ(device.GetCallLog().size(), 1u);
  // The log line holds the kind, then the 1 passed to Render, then the mode 5 set above.
  EXPECT_EQ(device.GetCallLog()[0], "AFX 0xd45c47be 1 5");
}

TEST_F(AfxControllerTest, NullDeviceOrCameraLeavesTheCheckedControllersUntouched) {
  Ref<KIV::AFX_EffectBased_DOF> dofEffect = MakeEffect<KIV::AFX_EffectBased_DOF>();
  Ref<KIV::AFX_EffectBased_MotionBlur> blurEffect = MakeEffect<KIV::AFX_EffectBased_MotionBlur>();
  Ref<KIV::AFX_EffectBased_Ssao> ssaoEffect = MakeEffect<KIV::AFX_EffectBased_Ssao>();
  Ref<KIV::AFX_EffectBased_Rain> rainEffect = MakeEffect<KIV::AFX_EffectBased_Rain>();
  Ref<KIV::AFX_EffectBased_DepthInverter> inverterEffect = MakeEffect<KIV::AFX_EffectBased_DepthInverter>();
  // The controllers are declared after the effect references and so are destroyed before them,
  // giving back their own references while the effects still exist.
  CZL_DepthOfField dof;
  dof.SetEffect(dofEffect.get());
  dof.m_Params.Active = true;
  CZL_MotionBlur blur;
  blur.SetEffect(blurEffect.get());
  blur.m_Params.Active = true;
  blur.m_Params.TargetModeSpeed = true;
  CZL_Ssao ssao;
  ssao.SetEffect(ssaoEffect.get());
  ssao.m_Params.SsaoActive = true;
  CZL_Rain rain;
  rain.SetEffect(rainEffect.get());
  CZL_DepthInverter inverter;
  inverter.SetEffect(inverterEffect.get());
  CZL_AbstractAfx* controllers[] = {&dof, &blur, &ssao, &rain, &inverter};
  KIV::AfterFXBase* effects[] = {dofEffect.get(), blurEffect.get(), ssaoEffect.get(), rainEffect.get(),
                                 inverterEffect.get()};
  for (int i = 0; i < 5; ++i) {
    // Each controller gets one call without a device and one without a camera. The complete call
    // that follows shows that nothing else kept it from rendering.
    controllers[i]->Render(nullptr, camera.get(), &viewport, 0, 1);
    controllers[i]->Render(&device, nullptr, &viewport, 0, 1);
    EXPECT_EQ(effects[i]->GetRenderCount(), 0) << i;
    controllers[i]->Render(&device, camera.get(), &viewport, 0, 1);
    EXPECT_EQ(effects[i]->GetRenderCount(), 1) << i;
  }
  // A count of 1 after three calls means the two incomplete ones did not even pass on parameters:
  // the null check comes before any write to the effect.
  EXPECT_EQ(dofEffect->GetCallCount("SetIntensity"), 1);
  EXPECT_EQ(blurEffect->GetCallCount("SetParameters"), 1);
  EXPECT_EQ(ssaoEffect->GetCallCount("SetSettings"), 1);
  EXPECT_EQ(rainEffect->GetCallCount("SetMistDensity"), 1);
  // One reference belongs to the test and the other was taken by SetEffect.
  EXPECT_EQ(dofEffect->GetRefCount(), 2) << "the controller holds one reference";
}

TEST_F(AfxControllerTest, DepthOfFieldFocusAndInactiveLeavesTheSharedEffect) {
  Ref<KIV::AFX_EffectBased_DOF> effect = MakeEffect<KIV::AFX_EffectBased_DOF>();
  CZL_DepthOfField dof;
  dof.SetEffect(effect.get());
  dof.m_fTargetDistance = 12.0f;
  dof.Render(&device, camera.get(), &viewport, 0, 1);
  // An inactive controller has to return before it writes to the effect, as other controllers may
  // be using the same one.
  EXPECT_EQ(effect->GetRenderCount(), 0) << "inactive";
  dof.m_Params.Active = true;
  dof.Render(&device, camera.get(), &viewport, 1, 2);
  // With UseCameraTarget on, which is the default, the first value is the target distance of 12.
  EXPECT_EQ(effect->GetLast("SetFocusRange"), (std::vector<float>{12.0f, 5.0f, 50.0f, 1.0f}));
  dof.m_Params.UseCameraTarget = false;
  dof.Render(&device, camera.get(), &viewport, 1, 2);
  // With the camera target off, the first value falls back to the focus plane distance of 5,
  // although m_fTargetDistance is still 12.
  EXPECT_FLOAT_EQ(effect->GetLast("SetFocusRange")[0], 5.0f);
}

TEST_F(AfxControllerTest, MotionBlurScalesItsValuesAndRestartsHistoryOnce) {
  Ref<KIV::AFX_EffectBased_MotionBlur> effect = MakeEffect<KIV::AFX_EffectBased_MotionBlur>();
  // The constructor's true lets this controller render although its Active flag is off.
  CZL_MotionBlur blur(true);
  blur.SetEffect(effect.get());
  blur.Render(&device, camera.get(), &viewport, 0, 1);
  const std::vector<float>& values = effect->GetLast("SetParameters");
  ASSERT_EQ(values.size(), 8u);
  EXPECT_FLOAT_EQ(values[0], 2.0f);
  EXPECT_FLOAT_EQ(values[5], 1.0f) << "strength x 10";
  // The default maximum velocity is 0.25, and 0.25 x 0.1 = 0.025.
  EXPECT_FLOAT_EQ(values[6], 0.025f) << "velocity x 0.1";
  EXPECT_FLOAT_EQ(values[7], 1.0f) << "running while inactive";
  EXPECT_EQ(effect->GetCamera(), camera.get());

  PlaceCamera(10.0f, 2.0f, 3.0f);
  blur.m_Params.TargetModeSpeed = true;
  blur.m_TargetDisplacement = {1.0f, 0.0f, 0.5f};
  blur.Update();
  blur.Update();
  // A new controller starts with a history restart pending. The first Update passes it on and
  // clears it, so the second adds no call.
  EXPECT_EQ(effect->GetCallCount("SetResetHistory"), 1);
  blur.Render(&device, camera.get(), &viewport, 0, 1);
  // The view of the camera moved back by the previous displacement: translation -(9, 2, 2.5).
  const std::vector<float>& view = effect->GetLast("SetPreviousViewMatrix");
  ASSERT_EQ(view.size(), 16u);
  // With no rotation the view translation is the negated position: 10 - 1, 2 - 0 and 3 - 0.5, each
  // with its sign turned.
  EXPECT_FLOAT_EQ(view[12], -9.0f);
  EXPECT_FLOAT_EQ(view[13], -2.0f);
  EXPECT_FLOAT_EQ(view[14], -2.5f);
}

TEST_F(AfxControllerTest, RainLayersAndLightning) {
  Ref<KIV::AFX_EffectBased_Rain> effect = MakeEffect<KIV::AFX_EffectBased_Rain>();
  CZL_Rain rain;
  rain.SetEffect(effect.get());
  rain.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_FLOAT_EQ(effect->GetLast("SetLightningDensity")[0], 0.0f) << "t = 0 gives no flash";
  EXPECT_FLOAT_EQ(effect->GetLast("SetLightningAmbient")[0], 0.0f);
  // The values come from the fourth rain layer, whose default distance is 60; layers are numbered
  // from 0 here.
  EXPECT_EQ(effect->GetLast("SetRainScale 3"), (std::vector<float>{8.0f, 1.0f, 60.0f}));
  EXPECT_EQ(effect->GetLast("SetRainDirection 0"), (std::vector<float>{0.15f, -1.0f, 0.0f, 20.0f, 0.2f}));
  rain.Advance(camera.get(), 0.5f);
  rain.Advance(camera.get(), 0.5f);
  EXPECT_FLOAT_EQ(rain.m_fTime, 1.0f);
  // The effect receives the length of the step, 0.5, while the running total of 1.0 stays in the
  // controller.
  EXPECT_EQ(effect->GetLast("Update"), (std::vector<float>{0.0f, 0.5f}));
  // sin(2) + sin(1) + sin(3) - 1.5 = 0.3919...
  EXPECT_NEAR(CZL_Rain::LightningAt(1.0f), 0.391888f, 1e-5f);
  rain.Render(&device, camera.get(), &viewport, 0, 1);
  // The density is scaled by the strength of the flash at m_fTime, here 1: 0.005 x 0.391888 is
  // about 0.00196. Without the two Advance calls the time would still be 0 and there would be no
  // flash.
  EXPECT_NEAR(effect->GetLast("SetLightningDensity")[0], 0.005f * 0.391888f, 1e-7f);
  EXPECT_FLOAT_EQ(effect->GetLast("SetLightningAmbient")[0], 0.05f);
  EXPECT_FLOAT_EQ(CZL_Rain::LightningAt(13.175f), 1.0f) << "clamped above (1.039)";
  EXPECT_FLOAT_EQ(CZL_Rain::LightningAt(1.5f), 0.0f) << "clamped below";
}

TEST(LitInterpolationFactorTest, Cases) {
  // With luminance off the result is the light alone. With it on, the light is multiplied by the
  // weight, and a range first maps the weight from lo..hi to 0..1 and clamps it: weight 2 in 0..1
  // counts as 1, giving 0.8. When lo equals hi there is nothing to divide by, so the range acts as
  // a step: below 0.3 gives 0, and from 0.3 on the light passes in full.
  struct Case {
    bool luminance;
    float weight, light;
    bool range;
    float lo, hi, expected;
  } const kCases[] = {
      {false, 0.3f, 0.8f, true, 0.0f, 1.0f, 0.8f},  {true, 0.5f, 0.8f, false, 0.0f, 1.0f, 0.4f},
      {true, 0.5f, 0.8f, true, 0.0f, 1.0f, 0.4f},   {true, 2.0f, 0.8f, true, 0.0f, 1.0f, 0.8f},
      {true, -1.0f, 0.8f, true, 0.0f, 1.0f, 0.0f},  {true, 0.2f, 1.0f, true, 0.3f, 0.3f, 0.0f},
      {true, 0.3f, 1.0f, true, 0.3f, 0.3f, 1.0f},   {true, 0.6f, 0.5f, true, 0.3f, 0.3f, 0.5f},
  };
  for (const Case& c : kCases) {
    EXPECT_FLOAT_EQ(LitInterpolationFactor(c.luminance, c.weight, c.light, c.range, c.lo, c.hi), c.expected)
        << c.weight << " " << c.lo << " " << c.hi;
  }
}

TEST_F(AfxControllerTest, BloomLightFactorFollowsTheLightSeenFromTheCamera) {
  CZL_Bloom bloom;
  bloom.SetCamera(camera.get());
  bloom.m_Params.Luminance.LuminanceEnable = true;
  const KIV::GVector3 down{0.0f, -1.0f, 0.0f};
  // The light is at right angles to the view, so the target lies midway between 0.2, for a light
  // from behind, and 1: 0.2 + 0.5 x 0.8 = 0.6. The reset sets the retention to 0, so this value is
  // reached at once.
  bloom.UpdateLightFactor(down);  // fresh controller: reset
  EXPECT_FLOAT_EQ(bloom.GetLightFactor(), 0.6f);
  EXPECT_FLOAT_EQ(bloom.GetRetention(), 0.0f);

  // Looking into the light gives 1, away from it the threshold; "Delay" retains the old factor.
  const KIV::GVector3 behind{0.0f, 0.0f, 1.0f};
  bloom.UpdateLightFactor(behind);
  EXPECT_FLOAT_EQ(bloom.GetRetention(), 0.5f);
  // Half of the old factor is kept: 0.5 x 0.2 + 0.5 x 0.6 = 0.4.
  EXPECT_FLOAT_EQ(bloom.GetLightFactor(), 0.5f * 0.2f + 0.5f * 0.6f);
  bloom.m_Params.Luminance.Delay = 0.0f;
  // The vector is the direction in which the light travels, so -z runs against the camera's +z
  // view and the camera faces the light.
  const KIV::GVector3 ahead{0.0f, 0.0f, -1.0f};
  bloom.UpdateLightFactor(ahead);
  EXPECT_FLOAT_EQ(bloom.GetLightFactor(), 1.0f) << "no delay jumps to the target";

  // A camera cut: the pending reset reaches the next applied configuration.
  bloom.m_Params.Luminance.Delay = 0.9f;
  // This Update uses up the reset left from construction, so the one requested next is what the
  // check below sees.
  bloom.Update();  // pending reset of construction
  bloom.m_bPendingReset = true;
  bloom.Update();
  bloom.UpdateLightFactor(behind);
  // Without the reset, a delay of 0.9 would give 0.9 x 1 + 0.1 x 0.2 = 0.92.
  EXPECT_FLOAT_EQ(bloom.GetLightFactor(), 0.2f);

  // A camera looking straight down sees the light from everywhere alike.
  float m[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  camera->SetLocalMatrix(m);
  bloom.m_Params.Luminance.LuminanceEnable = false;
  bloom.UpdateLightFactor(behind);
  // The factor goes from 0.2 to 1 in one call, although Delay is still 0.9.
  EXPECT_FLOAT_EQ(bloom.GetLightFactor(), 1.0f);
}

TEST_F(AfxControllerTest, BloomNamesTablesAndRendersItsParameters) {
  Ref<KIV::AFX_EffectBased_Bloom> effect = MakeEffect<KIV::AFX_EffectBased_Bloom>();
  Ref<KIV::CObject3d> light(KIV::NewObject<KIV::CObject3d>("Sun"));
  KIV::TManager<KIV::ITexture> tables;
  // The controller finds this table by its name and uses it for any name that is not in the list.
  Ref<KIV::ITexture> neutral(device.CreateTexture(0, "NeutralRGBTable", 16, 16, 1, 0, 0));
  Ref<KIV::ITexture> day(device.CreateTexture(0, "clut_day", 16, 16, 1, 0, 0));
  tables.Add(neutral.get());
  tables.Add(day.get());

  CZL_Bloom bloom;
  bloom.SetEffect(effect.get());
  bloom.SetTextureList(&tables);
  bloom.m_Params.CLUT.CLUTTexture = "clut_day";
  bloom.m_Params.CLUT.CLUTSecondTexture = "clut_missing";
  // Writing the names into m_Params is not enough: this call compares them with the previous ones
  // and marks the tables as changed.
  bloom.SetCLUTTextureNames();
  EXPECT_TRUE(bloom.AreCLUTTexturesChanged());
  bloom.Render(&device, camera.get(), &viewport, 0, 1);
  // The tables are bound although nothing is rendered, so their lookup comes before the check for
  // a light.
  EXPECT_EQ(effect->GetCLUTTexture(0, 0), day.get());
  EXPECT_EQ(effect->GetCLUTTexture(1, 0), neutral.get()) << "a missing table is the neutral one";
  EXPECT_EQ(effect->GetRenderCount(), 0) << "no light";
  bloom.SetCLUTTextureNames();
  EXPECT_FALSE(bloom.AreCLUTTexturesChanged()) << "same names";

  bloom.SetLight(light.get());
  bloom.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetRenderCount(), 0) << "everything off";

  // Only the luminance on: mode 0, the average luminance is measured.
  bloom.m_Params.Luminance.LuminanceEnable = true;
  bloom.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetRenderCount(), 1);
  EXPECT_FLOAT_EQ(effect->GetLast("SetViewportMode")[0], 0.0f);
  EXPECT_EQ(effect->GetCallCount("ComputeAverageLuminance"), 1);

  // Lit and unlit values mixed by the light factor (1 at construction) and the measured weight.
  bloom.m_Params.Bloom.BloomEnable = true;
  bloom.m_Params.Bloom.LuminanceInterpolation = true;
  // With 1 for lit and 0 for unlit, the mixed value is the interpolation factor itself: light 1 x
  // weight 0.25 = 0.25.
  bloom.m_Params.Bloom.Start = 1.0f;
  bloom.m_Params.Bloom.StartNoLight = 0.0f;
  effect->SetLuminanceWeight(0, 0.25f);
  bloom.m_Params.CLUT.CLUTEnable = true;
  bloom.m_Params.CLUT.SkyExposureEnabled = true;
  // Equal lit and unlit exposures take the light factor out of the result: the exposure is 2, the
  // correction is its inverse 0.5 and the ratio is 2.
  bloom.m_Params.CLUT.SkyExposure = 2.0f;
  bloom.m_Params.CLUT.SkyExposureNoLight = 2.0f;
  bloom.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_FLOAT_EQ(effect->GetLast("SetViewportMode")[0], 3.0f);
  EXPECT_FLOAT_EQ(effect->GetLast("SetBloomParameters")[0], 0.25f);
  EXPECT_FLOAT_EQ(effect->GetLast("SetCLUTParameters")[4], 4.0f) << "mode + 1";
  EXPECT_FLOAT_EQ(effect->GetLast("SetExposureCorrection")[0], 0.5f);
  EXPECT_FLOAT_EQ(bloom.GetExposureRatio(), 2.0f);
  EXPECT_EQ(effect->GetLast("SetPreMultiplier"), (std::vector<float>{1.0f, 1.0f, 1000.0f, 0.0f}));

  // Tone mapping: a measured weight equal to the tone-mapped luminance needs no exposure change.
  bloom.m_Params.Luminance.ToneMappingEnableLDRonly = true;
  // The target equals the measured weight, so the exposure factor is 0.25 / 0.25 = 1.
  bloom.m_Params.Luminance.ToneMappedLuminance = 0.25f;
  bloom.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetLast("SetLDRToneMapping"), (std::vector<float>{1.0f, 1.0f, 0.0f}));
  device.SetRenderingHDR(true);
  bloom.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_FLOAT_EQ(effect->GetLast("SetLDRToneMapping")[0], 0.0f) << "an HDR device maps tones itself";
  // On an HDR device the first value drops to 0, but the factor is still passed on, here with
  // 0.001 added to the divisor: 0.25 / 0.251, about 0.996.
  EXPECT_NEAR(effect->GetLast("SetLDRToneMapping")[1], 0.25f / 0.251f, 1e-6f);
  device.SetRenderingHDR(false);

  // The particle source counts only in frames where its section drew.
  ParticleToTextureRenderSection particles("Particles");
  bloom.m_Params.Bloom.ParticleSource = true;
  bloom.SetUserSource(&particles);
  // The switch is on and a section is attached, yet the source does not count until that section
  // has drawn in this frame.
  EXPECT_FALSE(bloom.HasParticleSource());
  particles.SetRenderedThisFrame(true);
  EXPECT_TRUE(bloom.HasParticleSource());
  // particles is declared after bloom and so destroyed before it; detaching it keeps bloom from
  // holding a pointer to a section that is gone.
  bloom.SetUserSource(nullptr);
}

TEST_F(AfxControllerTest, MixerSplitsItsWorkBetweenTwoCombiningSections) {
  Ref<KIV::AFX_EffectBased_Mixer> effect = MakeEffect<KIV::AFX_EffectBased_Mixer>();
  CZL_AfxMixer mixer;
  mixer.SetEffect(effect.get());
  // With two combining sections the controller expects two renders per frame and uses its call
  // count to tell the first from the second.
  mixer.m_iCombiningSections = 2;
  mixer.m_Params.Bloom.Bloom.BloomEnable = true;
  mixer.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetMode(), 8u) << "without particles, depth of field or haze the first call is the main one";
  mixer.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetMode(), 0u);
  // The second call reaches the effect even though its mode is 0.
  EXPECT_EQ(effect->GetRenderCount(), 2);
  // Update ends the frame by setting the count back to 0; without it the next render would be
  // taken for a third call.
  mixer.Update();
  EXPECT_EQ(mixer.GetRenderCalls(), 0);

  // With haze the first call draws it and the second is the main one.
  mixer.m_Params.Haze.HazeActive = true;
  mixer.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetMode(), 0x20u);
  mixer.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(effect->GetMode(), 8u);
  // The fog values are sent in one of the two haze calls, and not at all in the earlier frame
  // without haze.
  EXPECT_EQ(effect->GetCallCount("SetFogFalloff"), 1);

  // Without an effect only the count advances.
  CZL_AfxMixer bare;
  // The count has to move on even when there is no effect, as it decides which part of the work
  // the next call does.
  bare.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_EQ(bare.GetRenderCalls(), 1);
}

TEST_F(AfxControllerTest, FlareCutReachesRenderOneFrameLaterAndFlaresRebuildOnCount) {
  Ref<KIV::AFX_EffectBased_Flare> effect = MakeEffect<KIV::AFX_EffectBased_Flare>();
  KIV::TManager<KIV::ITexture> textures;
  Ref<KIV::ITexture> ring(device.CreateTexture(0, "flare_ring", 8, 8, 1, 0, 0));
  textures.Add(ring.get());
  CZL_Flare flare;
  flare.SetEffect(effect.get());
  flare.SetTextureList(&textures);
  // At the origin the source position checked below is the bare offset from the camera.
  PlaceCamera(0.0f, 0.0f, 0.0f);

  // The request travels in steps: this first render does not see it, Update takes it over, the
  // occlusion pass and the next render both see 1, and that render uses it up, so the one after
  // sees 0.
  flare.m_bCameraCutRequest = true;
  flare.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_FLOAT_EQ(effect->GetLast("CheckOcclusion")[1], 0.0f);
  flare.Update();
  flare.RenderOcclusion(&device, camera.get(), &viewport);
  EXPECT_FLOAT_EQ(effect->GetLast("RenderOcclusion")[1], 1.0f);
  flare.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_FLOAT_EQ(effect->GetLast("CheckOcclusion")[1], 1.0f);
  flare.Render(&device, camera.get(), &viewport, 0, 1);
  EXPECT_FLOAT_EQ(effect->GetLast("CheckOcclusion")[1], 0.0f);
  // The sun source: pulled back along the light to 0.98 of the far plane (1000).
  EXPECT_EQ(effect->GetLast("SetRadialGlowSourcePosition"), (std::vector<float>{-980.0f, 0.0f, 0.0f}));

  std::strcpy(flare.m_Params.Flares[0].TxtName, "flare_ring");
  // Colour bytes reach the effect as fractions of 255, so 51 becomes 0.2.
  flare.m_Params.Flares[0].Color = KIV::GColor(255, 0, 51, 255);
  std::strcpy(flare.m_Params.Flares[1].TxtName, "flare_unknown");
  flare.m_Params.NumFlare = 2;
  flare.m_Params.OccluderSize = 0.0f;
  // Update applies changed parameters when this flag is set, so it has to be raised again after
  // each edit.
  flare.m_bParamsChanged = true;
  flare.Update();
  EXPECT_EQ(effect->GetFlareCount(flare.GetFlareSlot()), 1) << "a flare without its texture is left out";
  EXPECT_EQ(effect->GetLast("AddFlare"), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.2f, 1.0f, 0.0f, 0.0f}));
  // A size of 0 is raised to the smallest occluder size, 0.01.
  EXPECT_FLOAT_EQ(effect->GetLast("SetFlareOccluderData")[2], 0.01f);
  EXPECT_EQ(effect->GetMode(), 4u);
  // Changing a flare without changing the count does not rebuild.
  flare.m_Params.Flares[0].Size = 3.0f;
  flare.m_bParamsChanged = true;
  flare.Update();
  // The single removal comes from the first build. The new Size does not reach the effect until
  // the flare count changes too.
  EXPECT_EQ(effect->GetCallCount("RemoveAllFlares"), 1);
  flare.m_Params.NumFlare = 99;
  flare.m_bParamsChanged = true;
  flare.Update();
  // 99 is limited to the 32 entries of the array. This number follows the requested count, not the
  // flares added: most of these entries have no texture and are left out.
  EXPECT_EQ(flare.GetBuiltFlareCount(), 32);
  flare.m_Params.NumFlare = 0;
  flare.m_bParamsChanged = true;
  flare.Update();
  // A count of 0 is a change like any other and empties the slot.
  EXPECT_EQ(effect->GetFlareCount(flare.GetFlareSlot()), 0);
}

TEST_F(AfxControllerTest, UpscalerRendersOnlyBetweenDifferentSizes) {
  Ref<KIV::ITexture> small(device.CreateTexture(0, "Small", 640, 360, 1, 0, 4));
  Ref<KIV::ITexture> big(device.CreateTexture(0, "Big", 1280, 720, 1, 0, 4));
  // A separate texture of the same size shows that the sizes are compared and not the pointers.
  Ref<KIV::ITexture> same(device.CreateTexture(0, "Same", 1280, 720, 1, 0, 4));
  CZL_Upscaler upscaler;
  // Rendering before Initialize must do nothing, as there are no textures to scale between yet.
  upscaler.Render(&device, camera.get(), &viewport, 0, 1);
  upscaler.Initialize(big.get(), same.get(), nullptr);
  upscaler.Render(&device, camera.get(), &viewport, 0, 1);
  // No effect was handed in, so the controller has made its own. The assertion protects the calls
  // through this pointer below.
  ASSERT_NE(upscaler.GetEffect(), nullptr);
  EXPECT_EQ(upscaler.GetEffect()->GetRenderCount(), 0);
  upscaler.Initialize(small.get(), big.get(), nullptr);
  // The camera may be null here, unlike for the controllers that check it: scaling one texture to
  // another needs no view.
  upscaler.Render(&device, nullptr, &viewport, 0, 1);
  EXPECT_EQ(upscaler.GetEffect()->GetRenderCount(), 1);
}

}  // namespace
