// Fuzz target of the after-effect and lighting readers: any bytes served as XML (bit 0 of the first
// byte: as text, otherwise as a binary image) and read by the metadata reader, as a scene lighting
// (bit 1) or as an after-effect configuration. A configuration is then layered onto the defaults by
// a weight from the second byte and drives one frame of a viewport's controllers, then one frame of
// the world's after-effect passes (two viewports, on targets with and without a depth-stencil).
// Nothing may crash, hang or read out of bounds.
#include <cstdint>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/passes/AfterEffectPasses.h"
#include "renderlib/passes/DepthAfterEffectPasses.h"
#include "renderlib/passes/LensAfterEffectPasses.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "renderlib/scene/SceneLighting.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace RenderLib;

// Creates an effect by its type's kKind, which is what makes the downcast valid. The caller owns
// the returned reference.
template <class T>
T* Make() {
  return static_cast<T*>(KIV::AfterFXManager::Create(T::kKind));
}

// Drives the controllers directly, without a world or passes. It writes their public fields
// instead of using the setters, so it also has to do by hand what a setter would otherwise
// trigger.
void OneFrame(const CZL_AfterEffectsConfig& config) {
  // Declared first, so it is destroyed last, after the controllers below have let go of their
  // effects.
  KIV::CRenderDevice device;
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  KIV::CObject3d* light = KIV::NewObject<KIV::CObject3d>("Sun");
  KIV::ITexture* sprite = device.CreateTexture(0, "waterdrop", 8, 8, 1, 0, 0);
  KIV::TManager<KIV::ITexture> textures;
  textures.Add(sprite);
  KIV::SViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  const KIV::GVector3 lightDirection{0.3f, -0.9f, 0.3f};

  CZL_Flare flare;
  CZL_Bloom bloom;
  CZL_AfxMixer mixer;
  CZL_Rain rain;
  CZL_MotionBlur blur;
  CZL_Ssao ssao;
  CZL_DepthOfField dof;
  CZL_DropManager drops;
  KIV::AFX_EffectBased_Flare* flareEffect = Make<KIV::AFX_EffectBased_Flare>();
  KIV::AFX_EffectBased_Bloom* bloomEffect = Make<KIV::AFX_EffectBased_Bloom>();
  KIV::AFX_EffectBased_Mixer* mixerEffect = Make<KIV::AFX_EffectBased_Mixer>();
  KIV::AFX_EffectBased_Rain* rainEffect = Make<KIV::AFX_EffectBased_Rain>();
  KIV::AFX_EffectBased_MotionBlur* blurEffect = Make<KIV::AFX_EffectBased_MotionBlur>();
  KIV::AFX_EffectBased_Ssao* ssaoEffect = Make<KIV::AFX_EffectBased_Ssao>();
  KIV::AFX_EffectBased_DOF* dofEffect = Make<KIV::AFX_EffectBased_DOF>();
  flare.SetEffect(flareEffect);
  flare.SetTextureList(&textures);
  bloom.SetEffect(bloomEffect);
  bloom.SetTextureList(&textures);
  bloom.SetCamera(camera);
  bloom.SetLight(light);
  mixer.SetEffect(mixerEffect);
  // The mixer gets the same flare and bloom effects as their own controllers, so it works on the
  // state those leave behind.
  mixer.SetFlareEffect(flareEffect);
  mixer.SetBloomEffect(bloomEffect);
  rain.SetEffect(rainEffect);
  blur.SetEffect(blurEffect);
  ssao.SetEffect(ssaoEffect);
  dof.SetEffect(dofEffect);
  // Initialize has to come first: the drop manager makes its own effect, and GetEffect is
  // dereferenced two lines on.
  drops.Initialize();
  drops.SeedLayers(1);
  drops.GetEffect()->SetDropSprite(sprite);
  bloomEffect->SetLuminanceWeight(0, 0.4f);

  flare.m_Params.CopyUsedFlares(config.Flare);
  // Raised by hand because the parameters were written straight into the field.
  flare.m_bParamsChanged = true;
  flare.m_LightDirection = lightDirection;
  bloom.m_Params = config.Bloom;
  bloom.UpdateLightFactor(lightDirection);
  bloom.SetCLUTTextureNames();
  mixer.m_Params.Haze = config.Haze;
  mixer.m_Params.Bloom = config.Bloom;
  mixer.m_Params.Flare.CopyUsedFlares(config.Flare);
  mixer.m_Params.Dof = config.Dof;
  // Matches the two mixer Render calls of each frame below: one from the controller loop, one
  // after it.
  mixer.m_iCombiningSections = 2;
  rain.m_Params = config.Rain;
  blur.m_Params = config.MotionBlur;
  ssao.m_Params = config.Ssao;
  dof.m_Params = config.Dof;
  drops.m_WaterParams = config.Drops;
  drops.m_DirtParams = config.Dirt;
  drops.m_fFrameTime = 1.0f / 60.0f;
  drops.m_fRequestedSplash = 1.0f;

  // The mixer stands last, so flare and bloom have rendered before it in the same frame.
  CZL_AbstractAfx* controllers[] = {&flare, &bloom, &rain, &blur, &ssao, &dof, &drops, &mixer};
  // Two frames, because the second runs on what Update left behind: the motion blur, for example,
  // asks for its history reset in the first Update, so only the second Render follows it.
  for (int frame = 0; frame < 2; ++frame) {
    for (CZL_AbstractAfx* c : controllers) c->Advance(camera, 1.0f / 60.0f);
    for (CZL_AbstractAfx* c : controllers) c->Render(&device, camera, &viewport, 0, 1);
    mixer.Render(&device, camera, &viewport, 0, 1);
    // Update runs after all rendering; the motion blur shifts its displacement there, and an
    // earlier call would change what Render sees.
    for (CZL_AbstractAfx* c : controllers) c->Update();
  }

  // Drops only the references that Make returned. The controllers still hold their own until they
  // go out of scope.
  for (KIV::AfterFXBase* effect : std::initializer_list<KIV::AfterFXBase*>{
           flareEffect, bloomEffect, mixerEffect, rainEffect, blurEffect, ssaoEffect, dofEffect})
    effect->Release();
  sprite->Release();
  light->Release();
  camera->Release();
}

// The shared targets of the passes, made once (the built-in groups).
RenderLib::PrivateRenderTargetManager* Targets() {
  // The function-local static runs the lambda once, on the first call. Engine and targets are
  // never deleted and are shared by all later inputs, so a frame must not leave them tied to its
  // own world.
  static RenderLib::PrivateRenderTargetManager* targets = [] {
    static KIV::CEngine* engine = new KIV::CEngine();
    auto* made = new RenderLib::PrivateRenderTargetManager();
    RenderLib::RenderTargetParams params;
    params.width = 320;
    params.height = 180;
    made->Configure(params);
    made->CreateTargets(engine);
    return made;
  }();
  return targets;
}

void SetTargets(CWorldRenderSection& pass, KIV::CRenderDevice* device, KIV::ITexture* colour, KIV::ITexture* depth) {
  RenderTargetSet set;
  // One reference for each slot filled below: colour is listed twice because it serves as both
  // input and output. Nothing here releases them again, so they go along with the set. Null
  // entries are skipped.
  for (KIV::ITexture* t : {colour, colour, depth}) {
    if (t != nullptr) t->AddRef();
  }
  set.inputColour = colour;
  set.colour[0] = colour;
  // A missing colour target gives a count of 0, so the null in slot 0 is not counted as a target.
  set.colourCount = colour != nullptr ? 1 : 0;
  set.depthStencil = depth;
  pass.SetInputTargets(device, set);
}

// The configuration through the world into a scene of every after-effect pass, one frame.
void PassFrame(const CZL_AfterEffectsConfig& config) {
  KIV::CRenderDevice device;
  auto* world = KIV::NewObject<Base3dWorld>("Fuzz");
  world->Attach(nullptr, Targets());
  // Registered under these names before the passes initialise, since Initialize is handed the
  // world they belong to.
  for (const char* name : {"waterdrop", "dirtdrop", "rain", "noise", "random_normals", "SampleCLUT"}) {
    KIV::ITexture* texture = device.CreateTexture(0, name, 4, 4, 1, 0, 0);
    world->GetTextures().Add(texture);
    // Drops the creation reference; the world's texture list keeps the texture.
    texture->Release();
  }
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  KIV::ITexture* colour = device.CreateTexture(0, "Colour", 32, 32, 1, 0, 0);
  KIV::ITexture* depth = device.CreateTexture(0, "Depth", 32, 32, 1, 0, 0);
  DofRenderSection dof;
  MotionBlurRenderSection blur;
  FogRenderSection fog;
  SsaoRenderSection ssao;
  DepthInverterRenderSection inverter;
  UpscalerRenderSection upscaler;
  FlareRenderSection flare;
  RainRenderSection rain;
  WaterDropRenderSection drops;
  VignettingRenderSection vignetting;
  BloomRenderSection bloom;
  AfxMixerRenderSection mixer;
  CWorldRenderSection* passes[] = {&dof,  &blur,  &fog,   &ssao,       &inverter, &upscaler,
                                   &flare, &rain, &drops, &vignetting, &bloom,    &mixer};
  for (CWorldRenderSection* pass : passes) {
    // A pass that reports -1 stays in the list with a zero mask, so the viewport setup and the
    // frame calls below still run on it.
    if (pass->Initialize(&device, world) == -1) pass->SetMask(0);
    pass->SetViewportCount(2, world);
    pass->OnViewportsChanged();
  }
  // The getters may return null, for instance after a failed Initialize, so each controller is
  // tested before use. Vignetting takes its values by viewport index instead.
  for (int v = 0; v < 2; ++v) {
    if (CZL_DepthOfField* c = dof.GetDof(v)) c->SetParams(config.Dof);
    if (CZL_MotionBlur* c = blur.GetBlur(v)) c->SetParams(config.MotionBlur);
    if (CZL_Fog* c = fog.GetFog(v)) c->SetParams(config.Haze);
    if (CZL_Flare* c = flare.GetFlare(v)) c->SetParams(config.Flare);
    if (CZL_Rain* c = rain.GetRain(v)) c->SetParams(config.Rain);
    if (CZL_Bloom* c = bloom.GetBloom(v)) c->SetParams(config.Bloom, KIV::GVector3{0.0f, 0.0f, 1.0f});
    if (CZL_AfxMixer* c = mixer.GetMixer(v)) c->SetParams(config.Mixer);
    vignetting.SetViewportParams(v, config.Vignetting);
  }
  // Ambient occlusion has one controller for the whole pass, so it is set outside the viewport
  // loop.
  if (CZL_Ssao* c = ssao.GetSsao()) c->SetParams(config.Ssao);
  drops.GetDropManager().SetWaterParams(config.Drops, true);
  drops.GetDropManager().m_DirtParams = config.Dirt;
  // Both viewports look through the same camera; the list has one entry for each.
  const std::vector<KIV::CCamera*> cameras = {camera, camera};
  for (int frame = 0; frame < 2; ++frame) {
    for (CWorldRenderSection* pass : passes) {
      // Frame 0 runs without a depth-stencil and frame 1 with one, so every pass meets both cases
      // and the change between them. Targets are set anew each frame, before Refresh and Render.
      SetTargets(*pass, &device, colour, frame == 1 ? depth : nullptr);
      pass->Refresh();
      pass->UpdateVisibility(cameras, 0.0f, 1.0f / 60.0f);
      for (int v = 0; v < 2; ++v) pass->Render(&device, camera, v, nullptr, 0, 0.0f, 1.0f / 60.0f);
    }
  }
  depth->Release();
  colour->Release();
  camera->Release();
  // Detaches the shared targets before the world is released, because they outlive it and serve
  // the next input.
  world->Attach(nullptr, nullptr);
  world->Release();
}

}  // namespace

// libFuzzer calls this once, before the first input, so the file layer is started a single time
// per process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

// Runs many times in one process, so the options and the file layer, which outlive a call, are set
// or reset each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes are needed for the flags and the weight; exactly two leave an empty document. The
  // upper limit is 1 MiB, which bounds the time spent on one input.
  if (size < 2 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 1) != 0;
  const bool lighting = (data[0] & 2) != 0;
  // Maps 0..255 to -0.1..1.1, so weights slightly outside 0..1 are tried as well: byte 0 gives
  // -0.1, 128 about 0.5 and 255 gives 1.1.
  const float t = static_cast<float>(data[1]) / 255.0f * 1.2f - 0.1f;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  // The XML manager is a shared instance, so the text bit left by the previous input is cleared
  // first; the other options are kept. A first byte of 3 means text and lighting, 0 a binary
  // configuration.
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  // The name served depends on the mode, while the reads below ask for Afx.xml in both modes. If
  // serving fails, the input is dropped, but the reset at the end still runs.
  if (fuzzsupport::ServeFromRam(text ? "Afx.xml" : "Afx.bml", data + 2, size - 2)) {
    XmlMetadataReader reader;
    if (lighting) {
      SceneLighting scene;
      reader.ReadFile("Afx.xml", &scene, SceneLighting::GetMetadata());
    } else {
      CZL_AfterEffectsConfig read;
      // Null means that nothing usable was read; the frames are skipped then.
      if (reader.ReadFile("Afx.xml", &read, CZL_AfterEffectsConfig::GetMetadata()) != nullptr) {
        CZL_AfterEffectsConfig config;
        // Starts from a default configuration, so this frame sees defaults mixed with the input.
        config.BlendTowards(read, t);
        OneFrame(config);
        // The unblended values run too, because layering can hold some back: rain passes on
        // nothing but its Active switch.
        OneFrame(read);
        PassFrame(read);
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
