#pragma once
// RenderLib::CZL_Flare: lens flares and the radial sun glow of one viewport.
#include "genericlib/math/GColor.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_Flare {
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
};

}  // namespace RenderLib
