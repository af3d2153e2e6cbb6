#pragma once
// RenderLib::CZL_Rain: the rain controller of one viewport (four layers, lightning and mist).
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_Rain {
 public:
  struct SZL_Params {
    bool Active = false;
    float RainSpeeds[4] = {20.0f, 10.0f, 20.0f, 40.0f};
    float RainIntensitys[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    KIV::GVector2 RainScales[4] = {{0.1f, 0.025f}, {1.0f, 0.1f}, {4.0f, 0.2f}, {8.0f, 1.0f}};
    KIV::GVector3 RainDirections[4] = {{0.15f, -1.0f, 0.0f}, {0.25f, -1.0f, 0.0f}, {0.25f, -1.0f, 0.0f}, {-0.01f, -1.0f, 0.0f}};
    float RainDistances[4] = {0.0f, 2.0f, 8.0f, 60.0f};
    float LightingDensity = 0.005f;
    float LightingAmbient = 0.05f;
    float MistIntensity = 0.35f;
    float MistDensity = 0.035f;

    // Only "Active" takes part in layering.
    void BlendTowards(const SZL_Params& other, float) { Active = Active || other.Active; }
    void CopyLayered(const SZL_Params& other) { Active = other.Active; }
    static KIV::Metadata::Class* GetMetadata();
  };
};

}  // namespace RenderLib
