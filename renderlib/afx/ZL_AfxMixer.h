#pragma once
// RenderLib::CZL_AfxMixer: the combining pass of one viewport.
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_DepthOfField.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/afx/ZL_Fog.h"

namespace RenderLib {

class CZL_AfxMixer {
 public:
  // The combining pass's own record (unreflected).
  struct MixerParams {
    CZL_Fog::HazeParamGroup Haze;
    CZL_Bloom::BloomBlock Bloom;
    CZL_Flare::SZL_Params Flare;
    CZL_DepthOfField::SZL_Params Dof;

    void BlendTowards(const MixerParams& other, float t);
    void CopyLayered(const MixerParams& other);
  };
};

}  // namespace RenderLib
