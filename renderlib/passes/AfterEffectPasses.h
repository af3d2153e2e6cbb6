#pragma once
// The full-screen after-effect passes. Each viewport of a pass has one controller holding that
// viewport's parameters (copied in by the world) and usually one engine effect. The common base
// draws through the viewport's controller inside a saved device state, advances the controllers with
// the frame step and ends their frame at the refresh.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/WorldRenderSection.h"

namespace KIV {
class AfterFXBase;
class AFX_EffectBased_Bloom;
class AFX_EffectBased_Mixer;
}  // namespace KIV

namespace RenderLib {

class CZL_AfxMixer;
class CZL_Bloom;

class IAfterEffectRenderSection : public CWorldRenderSection {
 public:
  explicit IAfterEffectRenderSection(KIV::uint32 classId) : CWorldRenderSection("", classId) {}

  virtual int GetEffectCount() const { return 1; }
  // The viewport's controller (null out of range); the engine effect it drives.
  CZL_AbstractAfx* GetEffect(int viewport) const override = 0;
  virtual KIV::AfterFXBase* GetEngineEffect(int viewport) const = 0;
  // Gives the engine effects the textures they read; viewport 0 does it for the frame.
  virtual void BindInputs() {}

  // Nothing unless bit 1 of the active mask is set; otherwise the viewport's controller renders
  // inside a saved device state (viewport 0 binds the inputs first).
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // Each camera's controller advances by the step.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // Ends every controller's frame, then the base's refresh.
  void Refresh() override;
  bool IsScreenPass() const override { return true; }

  // While set the pass's active mask stays 0 (the world's switch of the kind is off).
  void SetDisabled(bool disabled) { m_bDisabled = disabled; }
  bool IsDisabled() const { return m_bDisabled; }

 protected:
  // The allowed bits limited to 0..3 when the pass is enabled and wants to draw, else 0.
  void SetActivation(bool wantsToDraw) { SetMask(!m_bDisabled && wantsToDraw ? 3u : 0u); }

 private:
  bool m_bDisabled = false;
};

// Composes the final image of each viewport from the scene colour and the other passes' results.
class AfxMixerRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kAfxMixer;
  static constexpr KIV::uint32 kEngineEffectId = 0x6D0762C8u;
  AfxMixerRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~AfxMixerRenderSection() override;

  int GetEffectCount() const override { return static_cast<int>(m_viewports.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_AfxMixer* GetMixer(int viewport) const;
  // A controller and an engine mixer per viewport, all made again when the count changes.
  void SetViewportCount(int count, Base3dWorld* world) override;
  void BindInputs() override;
  // Binds the heat noises once the world holds both; always active unless disabled.
  void Refresh() override;
  // Every controller takes the light of the pass's lighting category.
  void OnViewportsChanged() override;
  bool IsNoisePending() const { return !m_bNoiseBound; }

 private:
  struct Viewport {
    CZL_AfxMixer* controller = nullptr;
    KIV::AFX_EffectBased_Mixer* effect = nullptr;  // counted
  };
  void ReleaseViewports();
  std::vector<Viewport> m_viewports;
  bool m_bNoiseBound = false;
};

// Bloom, halo, colour tables and eye adaptation: one shared engine effect, a controller per viewport.
class BloomRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kBloom;
  static constexpr KIV::uint32 kEngineEffectId = 0x913C9FEBu;
  BloomRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~BloomRenderSection() override;

  int GetEffectCount() const override { return static_cast<int>(m_controllers.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_Bloom* GetBloom(int viewport) const;
  void SetViewportCount(int count, Base3dWorld* world) override;
  void BindInputs() override;
  // A camera cut resets the viewport's history; after the draw the world gets the viewport's light
  // factor and exposure.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // Active while some controller has a light and any of its parts is on.
  void Refresh() override;
  // Every controller takes the light of the pass's lighting category.
  void OnViewportsChanged() override;

 private:
  void ReleaseControllers();
  KIV::AFX_EffectBased_Bloom* m_pEffect = nullptr;  // counted
  std::vector<CZL_Bloom*> m_controllers;
};

// The creators of the after-effect kinds in the section registry, each once per process.
void RegisterAfterEffectPasses();

}  // namespace RenderLib
