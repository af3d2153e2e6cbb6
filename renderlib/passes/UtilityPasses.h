#pragma once
// The small passes the world XML strings around its geometry passes: a plain sorted draw, a clear,
// the pulsing no-flag pass, the split-screen marker, the blit of a texture over the viewport and the
// one-frame screen capture built on it, the outline and the glows (with and without clearing).
#include "kiv/core/Types.h"
#include "renderlib/WorldRenderSection.h"

namespace KIV {
class EffectWrapper;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class PrivateRenderTargetManager;

class DefaultRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kDefault;
  explicit DefaultRenderSection(KIV::uint32 classId = kClassId) : CWorldRenderSection("", classId) {}
  // The plug-in's list for the camera, drawn (low-quality levels applied around it); 1 when nothing
  // was drawn.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
};

class ClearRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kClear;
  ClearRenderSection() : CWorldRenderSection("", kClassId) {}
  // Colour (to transparent black) when a colour target is bound, depth (1.0) and stencil (0) when a
  // depth-stencil is.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
};

class NoFlagRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kNoFlag;
  NoFlagRenderSection() : CWorldRenderSection("", kClassId) {}
  // Each draw steps the pulse by 5 (modulo 255) and blends the objects by it.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // It draws every listed object with a mesh, in view or not.
  bool ReadsVisibility() const override { return false; }
  KIV::uint8 GetPulse() const { return m_pulse; }

 private:
  KIV::uint8 m_pulse = 0;
  // The positions of the listed objects that have a mesh, learnt at these counts of the list's and
  // the meshes' changes: most listed objects have none, and the draw walk passes them by.
  std::vector<int> m_meshed;
  KIV::uint64 m_meshedAtListChanges = ~0ull;
  KIV::uint64 m_meshedAtMeshChanges = ~0ull;
};

class SplitScreenRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kSplitScreen;
  SplitScreenRenderSection() : CWorldRenderSection("", kClassId) {}
};

class BlitTextureToViewportRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kBlitTextureToViewport;
  explicit BlitTextureToViewportRenderSection(KIV::uint32 classId = kClassId) : CWorldRenderSection("", classId) {}
  // The input colour over the whole viewport, then the depth copy the bound depth asks for.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  bool IsScreenPass() const override { return true; }

 protected:
  void Blit(KIV::CRenderDevice* device, KIV::ITexture* source);
};

class ScreenCaptureRenderSection : public BlitTextureToViewportRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kScreenCapture;
  // Told the texture the frame came from once the capture is done.
  class IReceiver {
   public:
    virtual ~IReceiver() = default;
    virtual void OnCaptured(KIV::ITexture* source) = 0;
  };
  ScreenCaptureRenderSection() : BlitTextureToViewportRenderSection(kClassId) {}
  ~ScreenCaptureRenderSection() override;
  // Asks for one capture into the texture (and the second one when given); switches the pass on.
  void RequestCapture(KIV::ITexture* texture, KIV::ITexture* second, IReceiver* receiver);
  // Without a capture texture the pass switches itself off and draws nothing.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

 private:
  void Drop();
  KIV::ITexture* m_pCapture = nullptr;  // counted
  KIV::ITexture* m_pSecond = nullptr;   // counted
  IReceiver* m_pReceiver = nullptr;
};

class OutlineRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kOutline;
  struct Settings {
    bool Use5x5Kernel = true;
    bool Blur = false;
    float Thickness = 0.8f;
    float InsideColor[4] = {1.0f, 0.0f, 0.0f, 0.8f};
    float OutlineColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  };
  OutlineRenderSection() : CWorldRenderSection("", kClassId) {}
  ~OutlineRenderSection() override;
  // -1 without the auxiliary targets or the outline effect.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  Settings& GetSettings() { return m_settings; }
  // 1 / (|thickness| x 4 + 0.1).
  static float AlphaPower(float thickness);

 private:
  Settings m_settings;
  KIV::EffectWrapper* m_pEffect = nullptr;  // counted
};

class GlowsRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kGlows;
  GlowsRenderSection() : GlowsRenderSection(kClassId, true) {}
  // -1 unless the glow targets are enabled.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void Refresh() override;
  void UpdateObjectLists() override;
  bool ClearsFirst() const { return m_bClear; }
  KIV::ITexture* GetBoundDepth() const { return m_pDepth; }

 protected:
  GlowsRenderSection(KIV::uint32 classId, bool clear) : CWorldRenderSection("", classId), m_bClear(clear) {}

 private:
  void RebindDepth();
  bool m_bClear;
  bool m_bRebind = false;
  KIV::ITexture* m_pDepth = nullptr;  // the last depth given to the materials (not counted)
};

class GlowsRenderSectionNoClear : public GlowsRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kGlowsNoClear;
  GlowsRenderSectionNoClear() : GlowsRenderSection(kClassId, false) {}
};

// The creators of the kinds above in the section registry, each once per process.
void RegisterUtilityPasses();

}  // namespace RenderLib
