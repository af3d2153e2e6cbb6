#pragma once
// The lens and weather after-effects: sun flares with the radial glow, rain streaks, and water and
// dirt drops on the lens or the windscreen.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/ZL_DropManager.h"
#include "renderlib/passes/AfterEffectPasses.h"

namespace KIV {
class AFX_EffectBased_Flare;
class AFX_EffectBased_Rain;
class AFX_EffectBased_WaterDrops;
class CObject3d;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class CZL_Flare;
class CZL_Rain;

// A controller and an engine flare effect per viewport. Its scene entries without an output colour
// target measure the sun's occlusion; the others draw the flares and the glow.
class FlareRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kFlare;
  static constexpr KIV::uint32 kEngineEffectId = 0xF49E0D23u;
  FlareRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~FlareRenderSection() override;

  // -1 without the radial-glow and auxiliary targets.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  int GetEffectCount() const override { return static_cast<int>(m_viewports.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_Flare* GetFlare(int viewport) const;
  void SetViewportCount(int count, Base3dWorld* world) override;
  void BindInputs() override;
  // An entry naming an output colour target follows the active mask; the others keep their
  // drawing bit while some viewport wants the radial glow.
  using CWorldRenderSection::MatchesFlags;
  KIV::uint32 MatchesFlags(const SceneSectionEntry& entry) const override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void Refresh() override;

  // The depth the occlusion is measured against: the half-scene depth-stencil, else the half depth.
  KIV::ITexture* GetDepthTexture() const { return m_pDepthHalf != nullptr ? m_pDepthHalf : m_pDepth; }
  // Objects in front of the sun drawn into the occlusion (held).
  bool AddOccluder(KIV::CObject3d* object) { return m_occluders.Add(object); }
  void RenderOccluders(KIV::CRenderDevice* device);
  bool IsBlurRequested(int viewport) const;

 private:
  struct Viewport {
    bool occlusionPending = false;
    bool blur = false;
    int shownFlares = 0;  // the lens flares the log last reported
    KIV::SViewport rect;
    CZL_Flare* controller = nullptr;
    KIV::AFX_EffectBased_Flare* effect = nullptr;  // counted
  };
  void Release();
  bool WantsRadialGlow() const;
  std::vector<Viewport> m_viewports;
  KIV::TManager<KIV::CObject3d> m_occluders;
  KIV::CRenderDevice* m_pDevice = nullptr;
  KIV::ITexture* m_pDepth = nullptr;      // counted
  KIV::ITexture* m_pDepthHalf = nullptr;  // counted
};

// A controller and an engine rain effect per viewport.
class RainRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kRain;
  static constexpr KIV::uint32 kEngineEffectId = 0xEF1A881Cu;
  RainRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~RainRenderSection() override;

  int GetEffectCount() const override { return static_cast<int>(m_viewports.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_Rain* GetRain(int viewport) const;
  void SetViewportCount(int count, Base3dWorld* world) override;
  void BindInputs() override;
  // The first call hands "rain" and "noise" to every effect (once, found or not).
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void Refresh() override;

 private:
  struct Viewport {
    CZL_Rain* controller = nullptr;
    KIV::AFX_EffectBased_Rain* effect = nullptr;  // counted
  };
  void Release();
  std::vector<Viewport> m_viewports;
  bool m_bTexturesBound = false;
};

// One drop manager for the frame; needs the windscreen drop and dirt targets.
class WaterDropRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kWaterDrop;
  WaterDropRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~WaterDropRenderSection() override;

  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_DropManager& GetDropManager() { return m_drops; }
  void BindInputs() override;
  // On a target with a depth-stencil the drops go on the windscreen objects; otherwise over the
  // whole view.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // Active while the water or the dirt is drawn; the controllers refresh once per rendered frame.
  void Refresh() override;
  // The world's light direction seen from the camera: normalised, and straight at the lens when it
  // points exactly away from it.
  static void LightInViewSpace(const float lightDirection[3], const float view[16], float out[3]);

 private:
  CZL_DropManager m_drops;
  KIV::AFX_EffectBased_WaterDrops* m_pEffect = nullptr;  // counted
  bool m_bSpritesBound = false;
  bool m_bRefreshDone = false;
};

}  // namespace RenderLib
