#pragma once
// RenderLib::CZL_Bloom: the bloom, halo, colour look-up and eye-adaptation controller of one viewport.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/render/Manager.h"
#include "renderlib/afx/ColorCorrectionGroup.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_Bloom;
class CObject3d;
class ITexture;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class ParticleToTextureRenderSection;

class CZL_Bloom : public CZL_AbstractAfx {
 public:
  // The "NoLight" values hold when the camera looks away from the dominant light.
  struct BloomParamGroup {
    bool BloomEnable = false;
    bool UserSourceEnabled = false;
    bool ParticleSource = false;  // unreflected
    bool LuminanceInterpolation = false;
    bool SkyMultiplierEnable = false;
    float PreMultiplierLimit = 1000.0f;  // unreflected: the third value of the pre-multiplier call
    float UserSourceMultiplier = 1.0f;
    float PreMultiplier = 1.0f;
    float SkyMultiplier = 1.0f;
    float ParticleMultiplier = 0.0f;
    float BlurringTexelStep = 1.0f;
    float Start = 0.67f;
    float GammaExp = 2.0f;
    float Desat = 0.6f;
    float Strength = 3.0f;
    float StartNoLight = 0.67f;
    float GammaExpNoLight = 2.0f;
    float DesatNoLight = 0.6f;
    float StrengthNoLight = 3.0f;

    void BlendTowards(const BloomParamGroup& other, float t);
    void CopyLayered(const BloomParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  struct HaloParamGroup {
    bool HaloEnable = false;
    float HaloSource = 2.0f;  // unreflected
    float DownsampleMultiplier = 1.3f;
    float FirstLevelMultiplier = 0.1f;
    float LastLevelMultiplier = 10.0f;
    float MultipliersLinearity = 5.0f;
    KIV::int32 NumberOfLevels = -1;

    void BlendTowards(const HaloParamGroup& other, float t);
    void CopyLayered(const HaloParamGroup& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  struct CLUTParamGroup {
    bool CLUTEnable = false;
    bool LuminanceInterpolation = false;
    bool SkyExposureEnabled = false;
    KIV::GColor WhiteBalance = KIV::GColor::FromPacked(0xffffffffu);
    float FirstTextureWeight = 1.0f;
    KIV::GString CLUTTexture;
    KIV::GString CLUTSecondTexture;
    float GammaInputMin = 0.0f;
    float GammaInputMax = 1.0f;
    float GammaOutputMin = 0.0f;
    float GammaOutputMax = 1.0f;
    float Exposure = 1.0f;
    float SkyExposure = 1.0f;
    float Luminosity = 0.0f;
    float Contrast = 1.1f;
    float Gamma = 1.3f;
    float Desat = 0.1f;
    float ExposureNoLight = 1.0f;
    float SkyExposureNoLight = 1.0f;
    float LuminosityNoLight = 0.0f;
    float ContrastNoLight = 1.1f;
    float GammaNoLight = 1.3f;
    float DesatNoLight = 0.1f;

    // The combining pass then mixes this layer's table (weight 1 - t) with the other's (weight t).
    void BlendTowards(const CLUTParamGroup& other, float t);
    void CopyLayered(const CLUTParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  struct LuminanceParamGroup {
    bool LuminanceEnable = false;
    bool ToneMappingEnableLDRonly = false;
    float ToneMappedLuminance = 0.4f;
    float ToneMappingCorrectionLDRonly = 1.0f;
    float SceneLuminanceWeight = 1.0f;
    float SkyWeight = 0.0f;
    float LightDirectionThreshold = 0.2f;
    float Delay = 0.5f;
    float Minimum = 0.0f;
    float Maximum = 1.0f;

    void BlendTowards(const LuminanceParamGroup& other, float t);
    void CopyLayered(const LuminanceParamGroup& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  // One unit in memory: the configuration, the combining pass and the controller hold it alike.
  struct BloomBlock {
    BloomParamGroup Bloom;
    HaloParamGroup Halo;
    CLUTParamGroup CLUT;
    ColorCorrectionGroup ColorCorrection;
    LuminanceParamGroup Luminance;

    void BlendTowards(const BloomBlock& other, float t);
    void CopyLayered(const BloomBlock& other);
  };

  ~CZL_Bloom() override;
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  // A reset requested by a camera cut reaches the next applied configuration.
  void Update() override;

  // The scene's particle-to-texture section (the world's; it outlives the controllers).
  void SetUserSource(const ParticleToTextureRenderSection* section);
  const ParticleToTextureRenderSection* GetUserSource() const { return m_pParticleSection; }
  bool HasParticleSource() const;
  // Marks the look-up textures for a reload when their names changed.
  void SetCLUTTextureNames();
  // Moves the smoothed light factor towards the light seen from the camera.
  void UpdateLightFactor(const KIV::GVector3& lightDirection);

  // Held engine objects.
  void SetEffect(KIV::AFX_EffectBased_Bloom* effect);
  KIV::AFX_EffectBased_Bloom* GetEffect() const { return m_pEffect; }
  void SetCamera(KIV::CCamera* camera);
  void SetLight(KIV::CObject3d* light);
  KIV::CObject3d* GetLight() const { return m_pLight; }
  // The colour tables are looked up here by the hash of their names (not held: the world's).
  void SetTextureList(const KIV::TManager<KIV::ITexture>* textures) { m_pTextures = textures; }

  float GetLightFactor() const { return m_fLightFactor; }
  float GetRetention() const { return m_fRetention; }
  float GetLDRExposure() const { return m_fLDRExposure; }
  float GetExposureRatio() const { return m_fExposureRatio; }
  bool AreCLUTTexturesChanged() const { return m_bCLUTChanged; }

  // A new configuration: the group, its look-up textures looked at again, and the camera's forward
  // axis the glare is measured against.
  void SetParams(const BloomBlock& params, const KIV::GVector3& cameraForward) {
    m_Params = params;
    m_CameraForward = cameraForward;
    SetCLUTTextureNames();
  }
  const KIV::GVector3& GetCameraForward() const { return m_CameraForward; }
  // The next applied configuration restarts the bloom's history.
  void Restart() { m_bPendingReset = true; }

  BloomBlock m_Params;
  KIV::GVector3 m_CameraForward{0.0f, 0.0f, 1.0f};
  const void* m_pLighting = nullptr;  // the world's lighting data
  bool m_bReset = true;
  bool m_bPendingReset = true;
  bool m_bLDRToneMapping = false;

 private:
  void ResolveColourTables(KIV::uint32 viewport);

  KIV::AFX_EffectBased_Bloom* m_pEffect = nullptr;
  KIV::CCamera* m_pCamera = nullptr;
  KIV::CObject3d* m_pLight = nullptr;
  const ParticleToTextureRenderSection* m_pParticleSection = nullptr;
  bool m_bCLUTChanged = false;
  const KIV::TManager<KIV::ITexture>* m_pTextures = nullptr;
  int m_iTextureCountSeen = 0;
  KIV::uint32 m_loadStates[2] = {0, 0};
  KIV::GString m_requestedNames[2];
  float m_fRetention = 0.0f;
  float m_fLightFactor = 1.0f;
  float m_fLDRExposure = 1.0f;
  float m_fExposureRatio = 1.0f;
};

}  // namespace RenderLib
