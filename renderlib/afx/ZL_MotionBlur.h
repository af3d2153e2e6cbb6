#pragma once
// RenderLib::CZL_MotionBlur: the motion-blur controller of one viewport.
namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_MotionBlur {
 public:
  struct SZL_Params {
    bool Active = false;
    bool TargetModeSpeed = false;
    float Desaturation = 0.0f;
    float ZThreshold = 1.0f;
    bool Smooth = true;
    float Smoothness = 0.1f;
    float Strength = 0.1f;
    float MaxVelocity = 0.25f;

    void BlendTowards(const SZL_Params& other, float t);
    void CopyLayered(const SZL_Params& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };
};

}  // namespace RenderLib
