#pragma once
// RenderLib::VignettingRenderSection: darkens the borders of each viewport.
#include <vector>

#include "genericlib/math/GColor.h"
#include "renderlib/WorldRenderSection.h"

namespace KIV {
class AFX_EffectBased_Vignetting;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class VignettingRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = 0xAE1234EFu;

  struct VignettingParams {
    bool VignettingActive = false;
    bool Rectangular = false;
    bool Left = true;
    bool Right = true;
    bool Top = false;
    bool Bottom = false;
    KIV::GColor Color = KIV::GColor::FromPacked(0xc8000000u);
    float Start = -0.1f;
    float Extent = 0.4f;

    void BlendTowards(const VignettingParams& other, float t);
    void CopyLayered(const VignettingParams& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr KIV::uint32 kEngineEffectId = 0x7815EBEFu;

  explicit VignettingRenderSection(const char* name = "") : CWorldRenderSection(name, kClassId) {}
  ~VignettingRenderSection() override;

  // The engine effect made again and the parameter list grown to the count.
  void SetViewportCount(int count, Base3dWorld* world) override;
  // Nothing unless the viewport's vignetting is on and the pass is enabled.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  bool IsScreenPass() const override { return true; }
  // Drawn while some viewport's vignetting is on and the pass is enabled.
  void Refresh() override;
  KIV::AFX_EffectBased_Vignetting* GetEngineEffect() const { return m_pEffect; }
  void SetDisabled(bool disabled) { m_bDisabled = disabled; }
  bool IsDisabled() const { return m_bDisabled; }

  // One entry per viewport (the list grows to the index; a negative index is ignored).
  void SetViewportParams(int viewport, const VignettingParams& params) {
    if (viewport < 0) return;
    if (static_cast<size_t>(viewport) >= m_viewportParams.size()) m_viewportParams.resize(static_cast<size_t>(viewport) + 1);
    m_viewportParams[static_cast<size_t>(viewport)] = params;
  }
  const VignettingParams* GetViewportParams(int viewport) const {
    return viewport >= 0 && static_cast<size_t>(viewport) < m_viewportParams.size()
               ? &m_viewportParams[static_cast<size_t>(viewport)]
               : nullptr;
  }
  bool IsAnyViewportActive() const {
    for (const VignettingParams& params : m_viewportParams) {
      if (params.VignettingActive) return true;
    }
    return false;
  }

 private:
  std::vector<VignettingParams> m_viewportParams;
  KIV::AFX_EffectBased_Vignetting* m_pEffect = nullptr;  // counted
  bool m_bDisabled = false;
};

}  // namespace RenderLib
