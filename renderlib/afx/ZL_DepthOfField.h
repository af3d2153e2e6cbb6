#pragma once
// RenderLib::CZL_DepthOfField: the depth-of-field controller of one viewport.
#include "kiv/meta/BasicTypes.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_DepthOfField {
 public:
  struct SZL_Params {
    bool Active = false;
    bool UseCameraTarget = true;
    float Intensity = 0.6f;
    float FocusPlaneDistance = 5.0f;
    float FocusRange = 5.0f;
    float MinToMaxOutOfFocusRange = 50.0f;
    bool HeatEnabled = false;
    float HeatSpeed = 0.03f;
    float HeatSlide = 0.03f;
    float HeatStrength = 0.015f;

    void BlendTowards(const SZL_Params& other, float t);
    void CopyLayered(const SZL_Params& other);
    static KIV::Metadata::Class* GetMetadata();
  };
};

}  // namespace RenderLib
