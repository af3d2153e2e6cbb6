#pragma once
// RenderLib::VignettingRenderSection: darkens the borders of each viewport.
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
};

}  // namespace RenderLib
