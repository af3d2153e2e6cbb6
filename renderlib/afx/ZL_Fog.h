#pragma once
// RenderLib::CZL_Fog: the haze parameters of one viewport (the combining pass draws the haze).
#include "genericlib/math/GColor.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_Fog : public CZL_AbstractAfx {
 public:
  struct HazeParamGroup {
    bool HazeActive = false;
    KIV::GColor NearColor = KIV::GColor::FromPacked(0xffa6c8cdu);
    KIV::GColor FarColor = KIV::GColor::FromPacked(0xffa6a6a6u);
    float NearStrength = 0.2f;
    float NearDesat = 0.0f;
    float FarStrength = 0.5f;
    float FarDesat = 0.0f;
    float DeadZone = 5.0f;
    float NearDist = 100.0f;
    float FarDist = 300.0f;
    float HorizonNearHeight = 3000.0f;
    float FalloffNearRangeFromHorizon = 300.0f;
    float HorizonHeight = 3000.0f;
    float FalloffRangeFromHorizon = 300.0f;
    bool AbsoluteHorizonHeight = false;

    void BlendTowards(const HazeParamGroup& other, float t);
    // Only the flag: the horizon values do not follow a layer copy.
    void CopyLayered(const HazeParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  // The combining pass draws the haze; the world keeps this group in step with the configuration.
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice*, KIV::CCamera*, KIV::SViewport*, KIV::uint32, KIV::uint32) override {}
  void Update() override {}

  void SetParams(const HazeParamGroup& params) { m_Params = params; }

  HazeParamGroup m_Params;
};

}  // namespace RenderLib
