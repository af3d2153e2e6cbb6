#pragma once
// RenderLib::CZL_AfterEffectsConfig: every after-effect parameter group of a view in one record.
// Cameras fill it from XML by property name and layer configurations with BlendTowards.
#include "genericlib/CObjectId.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_DepthOfField.h"
#include "renderlib/afx/ZL_DropManager.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/afx/ZL_Fog.h"
#include "renderlib/afx/ZL_Heat.h"
#include "renderlib/afx/ZL_MotionBlur.h"
#include "renderlib/afx/ZL_Rain.h"
#include "renderlib/afx/ZL_Ssao.h"

namespace RenderLib {

class CZL_AfterEffectsConfig {
 public:
  // Thresholds of BlendTowards: above the first the other layer is copied, at or below the second
  // nothing changes.
  static constexpr float kCopyThreshold = 0.999999f;
  static constexpr float kNoChangeThreshold = 0.000001f;

  CObjectId m_Id;
  CZL_DropManager::WaterParamGroup Drops;
  CZL_DropManager::DirtParamGroup Dirt;
  CZL_DepthOfField::SZL_Params Dof;
  CZL_Fog::HazeParamGroup Haze;
  CZL_Heat::HeatSettings Heat;
  CZL_Bloom::BloomBlock Bloom;
  CZL_MotionBlur::SZL_Params MotionBlur;
  CZL_Rain::SZL_Params Rain;
  CZL_Flare::SZL_Params Flare;
  CZL_AfxMixer::MixerParams Mixer;  // the base of the combining pass's record
  CZL_Ssao::SZL_Params Ssao;
  VignettingRenderSection::VignettingParams Vignetting;

  // Layers other onto this configuration with weight t (the identifier is never touched).
  void BlendTowards(const CZL_AfterEffectsConfig& other, float t);
  static KIV::Metadata::Class* GetMetadata();

 private:
  void CopyLayered(const CZL_AfterEffectsConfig& other);
};

}  // namespace RenderLib
