#pragma once
// RenderLib::CZL_Flare: lens flares and the radial sun glow of one viewport.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/render/Manager.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_Flare;
class ITexture;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class CZL_Flare : public CZL_AbstractAfx {
 public:
  static constexpr int kMaxFlares = 32;

  struct Flare {
    static constexpr int kNameSize = 32;
    char TxtName[kNameSize] = {};
    float Pos = 0.0f;
    float Size = 0.0f;
    KIV::GColor Color;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct SZL_Params {
    bool GlowActive = false;
    bool FlaresActive = false;
    bool RadialGlowActive = false;
    bool RadialGlowBlurActive = true;
    float FadeTime = 3.0f;
    float OccluderSize = 0.03f;
    float RadialGlowFadeTime = 0.2f;
    float RadialGlowOccluderSize = 0.05f;
    float RadialGlowUnoccludedIntensity = 0.5f;
    float RadialGlowOccludedIntensity = 1.5f;
    float RadialGlowRadius = 0.4f;
    float RadialGlowZThreshold = 0.5f;
    KIV::GColor RadialGlowColorStart = KIV::GColor::FromPacked(0xff32e6ffu);
    KIV::GColor RadialGlowColorEnd = KIV::GColor::FromPacked(0xff1966ffu);
    Flare Flares[kMaxFlares];
    KIV::int32 NumFlare = 0;

    // "NumFlare" as a count of entries: 0 to 32.
    int UsedFlareCount() const { return NumFlare < 0 ? 0 : (NumFlare > kMaxFlares ? kMaxFlares : NumFlare); }
    void BlendTowards(const SZL_Params& other, float t);
    // The four flags and the eight numbers.
    void CopyLayered(const SZL_Params& other);
    // The world's copy: flags, numbers and colours, then the other's used flares only, then "NumFlare".
    void CopyUsedFlares(const SZL_Params& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  ~CZL_Flare() override;
  void Advance(KIV::CCamera*, float) override {}
  // Places the sun source, measures its occlusion and renders; the camera-cut flag is spent.
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  // The cut requested during the frame becomes the next frame's; changed parameters rebuild the
  // flare list and the glow settings of the effect.
  void Update() override;
  // The sun source: the camera position pulled back along the light to near the far plane.
  void SourcePosition(KIV::CCamera* camera, float out[3]) const;
  // The occlusion pass: the same source, the cut flag kept.
  void RenderOcclusion(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport);

  // The effect of this viewport (held); its flare slot is added here.
  void SetEffect(KIV::AFX_EffectBased_Flare* effect);
  KIV::AFX_EffectBased_Flare* GetEffect() const { return m_pEffect; }
  // Where flare textures are looked up by the hash of their names (not held: the world's).
  void SetTextureList(const KIV::TManager<KIV::ITexture>* textures) { m_pTextures = textures; }
  const KIV::TManager<KIV::ITexture>* GetTextureList() const { return m_pTextures; }
  int GetFlareSlot() const { return m_iFlareSlot; }
  int GetBuiltFlareCount() const { return m_iBuiltFlares; }
  bool IsCameraCut() const { return m_bCameraCut; }

  void SetParams(const SZL_Params& params) {
    m_Params = params;
    m_bParamsChanged = true;
  }
  void SetLightDirection(const KIV::GVector3& direction) { m_LightDirection = direction; }
  void SetFrameTime(float frameTime) { m_fFrameTime = frameTime; }
  // The next frame starts without the previous one's occlusion history.
  void Restart() { m_bCameraCutRequest = true; }

  SZL_Params m_Params;
  bool m_bParamsChanged = false;  // set by the world whenever it writes new parameters
  KIV::GVector3 m_LightDirection{1.0f, 0.0f, 0.0f};
  float m_fFrameTime = 0.0f;
  bool m_bCameraCutRequest = false;
  bool m_bForceGlow = false;

 private:

  int m_iBuiltFlares = 0;
  int m_iFlareSlot = 0;
  const KIV::TManager<KIV::ITexture>* m_pTextures = nullptr;
  KIV::AFX_EffectBased_Flare* m_pEffect = nullptr;
  bool m_bCameraCut = false;
};

}  // namespace RenderLib
