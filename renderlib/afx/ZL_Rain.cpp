#include "renderlib/afx/ZL_Rain.h"

#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

KIV::Metadata::Class* CZL_Rain::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  return DescribeClass<C, 25, kNotCreatable>({"RenderLib::CZL_Rain::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", AFX_MEMBER(C, Active));
    static const char* const kSpeeds[4] = {"RainSpeeds_1", "RainSpeeds_2", "RainSpeeds_3", "RainSpeeds_4"};
    static const char* const kIntensities[4] = {"RainIntensitys_1", "RainIntensitys_2", "RainIntensitys_3",
                                                "RainIntensitys_4"};
    static const char* const kScales[4] = {"RainScales_1", "RainScales_2", "RainScales_3", "RainScales_4"};
    static const char* const kDirections[4] = {"RainDirections_1", "RainDirections_2", "RainDirections_3",
                                               "RainDirections_4"};
    // The fourth distance's name is the one the data uses.
    static const char* const kDistances[4] = {"RainDistances_1", "RainDistances_2", "RainDistances_3",
                                              "vRainDistances_4"};
    for (int i = 0; i < 4; ++i) p.Add<GReal>(kSpeeds[i], offsetof(C, RainSpeeds) + i * sizeof(float), sizeof(float));
    for (int i = 0; i < 4; ++i)
      p.Add<GReal>(kIntensities[i], offsetof(C, RainIntensitys) + i * sizeof(float), sizeof(float));
    for (int i = 0; i < 4; ++i)
      p.Add<GVector2>(kScales[i], offsetof(C, RainScales) + i * sizeof(KIV::GVector2), sizeof(KIV::GVector2));
    for (int i = 0; i < 4; ++i)
      p.Add<GVector3>(kDirections[i], offsetof(C, RainDirections) + i * sizeof(KIV::GVector3), sizeof(KIV::GVector3));
    for (int i = 0; i < 4; ++i)
      p.Add<GReal>(kDistances[i], offsetof(C, RainDistances) + i * sizeof(float), sizeof(float));
    p.Add<GReal>("LightingDensity", AFX_MEMBER(C, LightingDensity));
    p.Add<GReal>("LightingAmbient", AFX_MEMBER(C, LightingAmbient));
    p.Add<GReal>("m_fMistIntensity", AFX_MEMBER(C, MistIntensity));
    p.Add<GReal>("m_fMistDensity", AFX_MEMBER(C, MistDensity));
  });
}

}  // namespace RenderLib
