#pragma once
// RenderLib::VignettingRenderSection: darkens the borders of each viewport.
#include <vector>

#include "genericlib/math/GColor.h"
#include "renderlib/WorldRenderSection.h"

namespace KIV::Metadata {
class Class;
}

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

  explicit VignettingRenderSection(const char* name) : CWorldRenderSection(name, kClassId) {}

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
};

}  // namespace RenderLib
