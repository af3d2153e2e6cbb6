#pragma once
// RenderLib::CZL_Ssao: the screen-space ambient-occlusion controller.
namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_Ssao {
 public:
  struct SZL_Params {
    bool SsaoActive = false;
    float SphereSizeX = 0.1f;
    float SphereSizeY = 0.1f;
    float SphereSizeZ = 0.1f;
    float SphereScaleOnFarPlane = 10.0f;
    float DistanceScalingSecond = 20.0f;  // unreflected
    float DefaultAperture = 0.4f;
    float DepthSoftness = 64.0f;
    float HighQualityScale = 0.2f;
    float ApertureMultiplier = 1.0f;
    float ApertureAdder = 0.5f;
    float OcclusionRelevance = 0.03f;
    float DistanceRelevance = 0.03f;
    bool FirstSwitch = false;  // unreflected
    bool ShowSsao = false;
    bool SecondSwitch = false;  // unreflected
    bool ThirdSwitch = false;   // unreflected

    void BlendTowards(const SZL_Params& other, float t);
    void CopyLayered(const SZL_Params& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };
};

}  // namespace RenderLib
