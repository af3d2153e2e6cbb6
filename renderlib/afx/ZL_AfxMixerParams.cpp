/*
 * Layers the four groups of the combining pass's record, each by its own rules for blending and
 * copying.
 */
#include "renderlib/afx/ZL_AfxMixer.h"

namespace RenderLib {

void CZL_AfxMixer::MixerParams::BlendTowards(const MixerParams& o, float t) {
  Haze.BlendTowards(o.Haze, t);
  Bloom.BlendTowards(o.Bloom, t);
  Flare.BlendTowards(o.Flare, t);
  Dof.BlendTowards(o.Dof, t);
}

void CZL_AfxMixer::MixerParams::CopyLayered(const MixerParams& o) {
  Haze.CopyLayered(o.Haze);
  Bloom.CopyLayered(o.Bloom);
  Flare.CopyLayered(o.Flare);
  Dof.CopyLayered(o.Dof);
}

}  // namespace RenderLib
