// One viewport's whole controller set driven for one frame by two fixture configurations blended at
// 0.25; the values the engine effects received are compared with a fixture table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/afx/ZL_DepthInverter.h"
#include "renderlib/afx/ZL_Upscaler.h"
#include "renderlib/tests/AfxTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;

// Reads configurations through the real XML path: the base fixture supplies the image the reader
// opens by name, and the configuration's own metadata drives the parsing.
class AfxFrameTest : public xmltest::XmlFolderTest {
 protected:
  // Puts the fixture text in place as an image under the same name, then lets the reader open it.
  // The reader returns the object it was given on success, which is what the comparison checks.
  // The checks are EXPECT, since the ASSERT macros cannot be used in a function that returns a
  // value; after a failure the test goes on with whatever the configuration holds.
  CZL_AfterEffectsConfig Read(const char* name) {
    CZL_AfterEffectsConfig config;
    EXPECT_TRUE(MakeImage(name, afxtest::ReadTestData(name)));
    XmlMetadataReader reader;
    EXPECT_EQ(reader.ReadFile(name, &config, CZL_AfterEffectsConfig::GetMetadata()), &config);
    return config;
  }
};

template <class T>
T* Make() {
  // The cast is unchecked, so T must be exactly the class the manager builds for T::kKind. The
  // caller owns the reference it gets and releases it at the end of the test.
  return static_cast<T*>(KIV::AfterFXManager::Create(T::kKind));
}

// Formats one recorded operation the way the fixture table writes it, for example 0x6d0762c8 "Op"
// 0.5 1. The key slicing in the test relies on the operation being enclosed by the first two
// quotes.
std::string Line(const KIV::AfterFXBase& effect, const std::string& operation) {
  std::ostringstream out;
  char kind[16];
  std::snprintf(kind, sizeof(kind), "0x%08x", effect.GetKind());
  out << kind << " \"" << operation << "\"";
  for (float v : effect.GetLast(operation.c_str())) out << " " << v;
  return out.str();
}

TEST_F(AfxFrameTest, BlendedConfigurationsDriveOneFrame) {
  CZL_AfterEffectsConfig config = Read("AfxConfigA.xml");
  config.BlendTowards(Read("AfxConfigB.xml"), 0.25f);

  KIV::CRenderDevice device;
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  // An identity matrix except for elements 12 to 14, which put the camera at (2, 1, -3).
  const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 1, -3, 1};
  camera->SetLocalMatrix(placed);
  KIV::SViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  KIV::TManager<KIV::ITexture> textures;
  const char* const kTextures[] = {"clut_day", "clut_night", "NeutralRGBTable", "flare_ring", "waterdrop"};
  for (const char* name : kTextures) {
    KIV::ITexture* texture = device.CreateTexture(0, name, 16, 16, 1, 0, 0);
    textures.Add(texture);
    // Gives up the creating reference once the texture is in the list; the list then has to keep
    // it alive for the lookups by name further down.
    texture->Release();
  }
  KIV::CObject3d* light = KIV::NewObject<KIV::CObject3d>("Sun");
  // Already of unit length: 0.36 + 0.64 = 1.
  const KIV::GVector3 lightDirection{0.6f, -0.8f, 0.0f};

  KIV::AFX_EffectBased_DOF* dofEffect = Make<KIV::AFX_EffectBased_DOF>();
  KIV::AFX_EffectBased_MotionBlur* blurEffect = Make<KIV::AFX_EffectBased_MotionBlur>();
  KIV::AFX_EffectBased_Ssao* ssaoEffect = Make<KIV::AFX_EffectBased_Ssao>();
  KIV::AFX_EffectBased_Rain* rainEffect = Make<KIV::AFX_EffectBased_Rain>();
  KIV::AFX_EffectBased_Flare* flareEffect = Make<KIV::AFX_EffectBased_Flare>();
  KIV::AFX_EffectBased_Bloom* bloomEffect = Make<KIV::AFX_EffectBased_Bloom>();
  KIV::AFX_EffectBased_Mixer* mixerEffect = Make<KIV::AFX_EffectBased_Mixer>();
  KIV::AFX_EffectBased_DepthInverter* inverterEffect = Make<KIV::AFX_EffectBased_DepthInverter>();
  bloomEffect->SetLuminanceWeight(0, 0.5f);
  flareEffect->SetRadialGlowValue(0.75f);

  CZL_Heat heat;
  CZL_Fog fog;
  CZL_DepthInverter inverter;
  CZL_DepthOfField dof;
  CZL_MotionBlur blur;
  CZL_Ssao ssao;
  CZL_Rain rain;
  CZL_Flare flare;
  CZL_Bloom bloom;
  CZL_AfxMixer mixer;
  CZL_DropManager drops;
  // The heat and fog controllers get no effect here, so they add no lines to the compared table.
  inverter.SetEffect(inverterEffect);
  dof.SetEffect(dofEffect);
  blur.SetEffect(blurEffect);
  ssao.SetEffect(ssaoEffect);
  rain.SetEffect(rainEffect);
  flare.SetEffect(flareEffect);
  flare.SetTextureList(&textures);
  bloom.SetEffect(bloomEffect);
  bloom.SetTextureList(&textures);
  bloom.SetCamera(camera);
  bloom.SetLight(light);
  mixer.SetEffect(mixerEffect);
  mixer.SetFlareEffect(flareEffect);
  mixer.SetBloomEffect(bloomEffect);
  drops.Initialize();
  // A fixed seed makes the drop layers repeat from run to run, which a comparison with stored
  // numbers needs.
  drops.SeedLayers(99);
  // Comes after Initialize, because the sprite is set on the drop manager's own effect.
  drops.GetEffect()->SetDropSprite(textures.Find(CObjectId("waterdrop").ToUInt64()));

  // What the world writes into the controllers for this viewport.
  heat.m_Settings = config.Heat;
  fog.m_Params = config.Haze;
  // The fog pass keeps its values but draws no haze; the mixer receives the same group below with
  // its switch untouched.
  fog.m_Params.HazeActive = false;
  inverter.Active = config.Ssao.SsaoActive;
  dof.m_Params = config.Dof;
  dof.m_fTargetDistance = 14.0f;
  blur.m_Params = config.MotionBlur;
  ssao.m_Params = config.Ssao;
  rain.m_Params = config.Rain;
  flare.m_Params.CopyUsedFlares(config.Flare);
  flare.m_bParamsChanged = true;
  flare.m_LightDirection = lightDirection;
  flare.m_fFrameTime = 1.0f / 60.0f;
  bloom.m_Params = config.Bloom;
  // Needs the camera, light and parameters set above, and has to run before the mixer copies the
  // light factor.
  bloom.UpdateLightFactor(lightDirection);
  bloom.SetCLUTTextureNames();
  // The whole mixer record goes in first and the separate groups overwrite their parts of it. In
  // the reverse order the record's own haze, bloom, flare and depth of field would win.
  mixer.m_Params = config.Mixer;
  mixer.m_Params.Haze = config.Haze;
  mixer.m_Params.Bloom = config.Bloom;
  mixer.m_Params.Flare.CopyUsedFlares(config.Flare);
  mixer.m_Params.Dof = config.Dof;
  mixer.m_fLightFactor = bloom.GetLightFactor();
  drops.m_WaterParams = config.Drops;
  drops.m_DirtParams = config.Dirt;
  drops.m_fFrameTime = 1.0f / 60.0f;

  // The mixer stands last because the final entry of the device log is expected to be its call.
  // Each phase runs over the whole array before the next one starts.
  CZL_AbstractAfx* controllers[] = {&heat, &fog, &inverter, &dof, &blur, &ssao, &rain, &flare, &bloom, &drops, &mixer};
  for (CZL_AbstractAfx* c : controllers) c->Advance(camera, 1.0f / 60.0f);
  for (CZL_AbstractAfx* c : controllers) c->Render(&device, camera, &viewport, 0, 1);
  for (CZL_AbstractAfx* c : controllers) c->Update();
  mixer.m_fLDRExposure = bloom.GetLDRExposure();

  const KIV::AfterFXBase* effects[] = {inverterEffect, dofEffect, blurEffect, ssaoEffect, rainEffect,
                                       flareEffect,    bloomEffect, mixerEffect, drops.GetEffect()};
  std::map<std::string, std::string> actual;
  for (const KIV::AfterFXBase* effect : effects) {
    for (const std::string& operation : effect->GetOperations()) {
      const std::string line = Line(*effect, operation);
      // The key runs from the start through the second quote: in 0x6d0762c8 "Op" 1 2 the quotes
      // are at 11 and 14, so the first 15 characters are taken. Having the kind in it keeps
      // equally named operations of different effects apart.
      actual[line.substr(0, line.find('"', line.find('"') + 1) + 1)] = line;
    }
  }
  // Prints the recorded values in the table's own format, sorted by key, before any comparison can
  // stop the test.
  if (std::getenv("ZEPH_PRINT_AFX_TABLE") != nullptr) {
    for (const auto& [key, line] : actual) std::printf("%s\n", line.c_str());
  }

  // Each fixture line: kind, "operation", the values of its last call.
  std::istringstream table(afxtest::ReadTestData("AfxFrameExpected.txt"));
  std::string line;
  int checked = 0;
  // The check runs from the table to the recording: a table line without a recorded operation
  // fails, while a recorded operation absent from the table goes unnoticed.
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string key = line.substr(0, line.find('"', line.find('"') + 1) + 1);
    auto it = actual.find(key);
    ASSERT_NE(it, actual.end()) << key;
    std::istringstream want(line.substr(key.size()));
    std::istringstream got(it->second.substr(key.size()));
    float w = 0.0f;
    float g = 0.0f;
    int values = 0;
    while (want >> w) {
      ASSERT_TRUE(static_cast<bool>(got >> g)) << line << "\n got " << it->second;
      // The tolerance is absolute near zero and relative for large values: 0.0001 for an expected
      // 0, 0.01 for an expected 99.
      EXPECT_NEAR(g, w, 1e-4f * (1.0f + std::fabs(w))) << line << "\n got " << it->second;
      ++values;
    }
    EXPECT_FALSE(static_cast<bool>(got >> g)) << "more values than the table: " << it->second;
    ++checked;
  }
  // Keeps an empty or shortened table from passing without having compared anything.
  EXPECT_GT(checked, 40);
  // Every effect rendered once; the combining pass did everything in its single call.
  const std::vector<std::string> log = device.GetCallLog();
  // Nine is the length of the effects array: the eight made here and the drop manager's own.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("AFX ", 0) == 0; }), 9);
  // 0x3d is 61 in decimal, the number that also ends the expected log line.
  EXPECT_EQ(mixerEffect->GetMode(), 0x3du);
  EXPECT_EQ(device.GetCallLog().back(), "AFX 0x6d0762c8 0 61");

  // Balances the Make calls. The drop manager's effect is left out because it was only borrowed
  // through GetEffect.
  for (KIV::AfterFXBase* effect : std::initializer_list<KIV::AfterFXBase*>{
           dofEffect, blurEffect, ssaoEffect, rainEffect, flareEffect, bloomEffect, mixerEffect, inverterEffect})
    effect->Release();
  light->Release();
  camera->Release();
}

}  // namespace
