/*
 * Layers one complete set of after-effect parameters onto another and publishes its groups as
 * metadata properties. BlendTowards sorts the weight into three cases: a full copy, no change, or
 * a blend that each group carries out by its own rules. The table at the end requests the metadata
 * during static initialisation, with the whole record last, after the groups it refers to.
 */
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

// Goes group by group instead of assigning the record, because a group may hold on to some of its
// own values: the bloom block keeps its BlurringTexelStep and its colour-table names. A new group
// needs a line here and one in BlendTowards.
void CZL_AfterEffectsConfig::CopyLayered(const CZL_AfterEffectsConfig& o) {
  Drops.CopyLayered(o.Drops);
  Dirt.CopyLayered(o.Dirt);
  Dof.CopyLayered(o.Dof);
  Haze.CopyLayered(o.Haze);
  Heat.CopyLayered(o.Heat);
  Bloom.CopyLayered(o.Bloom);
  MotionBlur.CopyLayered(o.MotionBlur);
  Rain.CopyLayered(o.Rain);
  Flare.CopyLayered(o.Flare);
  Mixer.CopyLayered(o.Mixer);
  Ssao.CopyLayered(o.Ssao);
  Vignetting.CopyLayered(o.Vignetting);
}

void CZL_AfterEffectsConfig::BlendTowards(const CZL_AfterEffectsConfig& o, float t) {
  // The copy is more than a blend with weight 1: it can switch a flag such as ColorCorrEnabled
  // off, which a blend never does.
  if (t > kCopyThreshold) {
    CopyLayered(o);
    return;
  }
  // Also refuses a NaN weight.
  if (!(t > kNoChangeThreshold)) return;
  // From here on a flag can change fully at a small weight: with t = 0.01, BloomEnable is already
  // on if the other layer has it on.
  Drops.BlendTowards(o.Drops, t);
  Dirt.BlendTowards(o.Dirt, t);
  Dof.BlendTowards(o.Dof, t);
  Haze.BlendTowards(o.Haze, t);
  Heat.BlendTowards(o.Heat, t);
  Bloom.BlendTowards(o.Bloom, t);
  MotionBlur.BlendTowards(o.MotionBlur, t);
  Rain.BlendTowards(o.Rain, t);
  Flare.BlendTowards(o.Flare, t);
  Mixer.BlendTowards(o.Mixer, t);
  Ssao.BlendTowards(o.Ssao, t);
  Vignetting.BlendTowards(o.Vignetting, t);
}

KIV::Metadata::Class* CZL_AfterEffectsConfig::GetMetadata() {
  using C = CZL_AfterEffectsConfig;
  using Block = CZL_Bloom::BloomBlock;
  return DescribeClass<C, 15>({"RenderLib::CZL_AfterEffectsConfig"}, [](ClassProperties& p) {
    // The bloom block is not a property itself. Its five groups are listed directly, so each
    // offset is the block's place in the record plus the group's place in the block. Mixer and
    // m_Id have no entry in this list.
    const size_t bloom = offsetof(C, Bloom);
    p.Add<CZL_Bloom::BloomParamGroup>("BloomParams", bloom + offsetof(Block, Bloom), sizeof(Block::Bloom));
    p.Add<CZL_Bloom::HaloParamGroup>("Halo", bloom + offsetof(Block, Halo), sizeof(Block::Halo));
    p.Add<CZL_Bloom::CLUTParamGroup>("CLUT", bloom + offsetof(Block, CLUT), sizeof(Block::CLUT));
    p.Add<ColorCorrectionGroup>("ColorCorrection", bloom + offsetof(Block, ColorCorrection),
                                sizeof(Block::ColorCorrection));
    p.Add<CZL_Bloom::LuminanceParamGroup>("Luminance", bloom + offsetof(Block, Luminance), sizeof(Block::Luminance));
    p.Add<CZL_Fog::HazeParamGroup>("Haze", AFX_MEMBER(C, Haze));
    p.Add<CZL_Heat::HeatSettings>("Heat", AFX_MEMBER(C, Heat));
    p.Add<CZL_DepthOfField::SZL_Params>("Dof", AFX_MEMBER(C, Dof));
    p.Add<CZL_MotionBlur::SZL_Params>("MotionBlur", AFX_MEMBER(C, MotionBlur));
    p.Add<CZL_DropManager::WaterParamGroup>("Drops", AFX_MEMBER(C, Drops));
    p.Add<CZL_DropManager::DirtParamGroup>("Dirt", AFX_MEMBER(C, Dirt));
    p.Add<CZL_Flare::SZL_Params>("Flare", AFX_MEMBER(C, Flare));
    p.Add<CZL_Ssao::SZL_Params>("Ssao", AFX_MEMBER(C, Ssao));
    p.Add<VignettingRenderSection::VignettingParams>("Vignetting", AFX_MEMBER(C, Vignetting));
    p.Add<CZL_Rain::SZL_Params>("Rain", AFX_MEMBER(C, Rain));
  });
}

// The after-effect records' classes exist before the first camera file is read.
static const KIV::Metadata::Class* const g_forcedAfterEffectClasses[] = {
    VignettingRenderSection::VignettingParams::GetMetadata(),
    ColorCorrectionGroup::GetMetadata(),
    CZL_Ssao::SZL_Params::GetMetadata(),
    CZL_Bloom::BloomParamGroup::GetMetadata(),
    CZL_Bloom::HaloParamGroup::GetMetadata(),
    CZL_Bloom::CLUTParamGroup::GetMetadata(),
    CZL_Bloom::LuminanceParamGroup::GetMetadata(),
    CZL_DepthOfField::SZL_Params::GetMetadata(),
    CZL_DropManager::WaterParamGroup::GetMetadata(),
    CZL_DropManager::DirtParamGroup::GetMetadata(),
    CZL_Flare::Flare::GetMetadata(),
    CZL_Flare::SZL_Params::GetMetadata(),
    CZL_Fog::HazeParamGroup::GetMetadata(),
    CZL_Heat::HeatSettings::GetMetadata(),
    CZL_MotionBlur::SZL_Params::GetMetadata(),
    CZL_Rain::SZL_Params::GetMetadata(),
    CZL_AfterEffectsConfig::GetMetadata(),
};

}  // namespace RenderLib
