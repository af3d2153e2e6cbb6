#pragma once
// RenderLib::CZL_DropManager: water drops and dirt splats on the lens of one viewport.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_DropManager {
 public:
  struct WaterParamGroup {
    float SpeedExitFactor = 6.0f;
    float Friction = 0.1f;
    float InclinationNewDrops = 5.0f;
    float SpeedNewDrops = 5.0f;
    float StillNewDrops = 5.0f;
    float SplashNewDrops = 10.0f;
    KIV::int32 TextureCount = 1;
    float MaxSize = 2.0f;
    float MinSize = 0.3f;
    float Gravity = 0.2f;
    float AirDensity = 0.0f;  // read by nothing
    bool DoRender = false;
    bool DoDropBorn = false;
    bool KillAllOnReset = false;
    float Alpha = 1.0f;
    float SpecularExp = 50.0f;
    float SpecularPower = 0.8f;
    float NormalPersistence = 0.05f;
    float AlphaPersistence = 0.1f;
    float DistortionConstant = 0.2f;
    float Noise = 0.008f;
    bool KillWhenExitBounds = true;
    float MaxLife = 0.0f;
    KIV::GString WaterDropName{"waterdrop"};

    void BlendTowards(const WaterParamGroup& other, float t);
    void CopyLayered(const WaterParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  struct DirtParamGroup {
    float StillNewDrops = 0.0f;
    float SplashNewDrops = 100.0f;
    float MinSize = 1.0f;
    float MaxSize = 2.0f;
    KIV::int32 TextureCount = 1;
    bool DoRender = false;
    bool DoDropBorn = false;
    bool KillAllOnReset = false;
    float Alpha = 1.0f;
    float Decay = 0.01f;
    float MaxLife = -1.0f;
    KIV::GString DirtDropName{"dirtdrop"};

    void BlendTowards(const DirtParamGroup& other, float t);
    void CopyLayered(const DirtParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };
};

}  // namespace RenderLib
