/*
 * Layers one colour-correction record onto another and describes the record's members for the
 * metadata system.
 */
#include "renderlib/afx/ColorCorrectionGroup.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// The values follow the weight but the flag does not: with t = 0.25, a Brightness of 1 against 2
// becomes 1.25, while ColorCorrEnabled is on as soon as either layer has it on. CopyLayered, by
// contrast, can also switch the flag off.
void ColorCorrectionGroup::BlendTowards(const ColorCorrectionGroup& o, float t) {
  Or(ColorCorrEnabled, o.ColorCorrEnabled);
  Lerp(Brightness, o.Brightness, t);
  Lerp(Contrast, o.Contrast, t);
  Lerp(Hue, o.Hue, t);
  Lerp(Saturation, o.Saturation, t);
  Lerp(BrightnessNoLight, o.BrightnessNoLight, t);
  Lerp(ContrastNoLight, o.ContrastNoLight, t);
  Lerp(HueNoLight, o.HueNoLight, t);
  Lerp(SaturationNoLight, o.SaturationNoLight, t);
}

KIV::Metadata::Class* ColorCorrectionGroup::GetMetadata() {
  using C = ColorCorrectionGroup;
  // The 9 equals the number of Add calls below.
  return DescribeClass<C, 9, kNotCreatable>({"ColorCorrectionGroup"}, [](ClassProperties& p) {
    p.Add<GBool>("ColorCorrEnabled", AFX_MEMBER(C, ColorCorrEnabled));
    p.Add<GReal>("Brightness", AFX_MEMBER(C, Brightness));
    p.Add<GReal>("Contrast", AFX_MEMBER(C, Contrast));
    p.Add<GReal>("Hue", AFX_MEMBER(C, Hue));
    p.Add<GReal>("Saturation", AFX_MEMBER(C, Saturation));
    p.Add<GReal>("BrightnessNoLight", AFX_MEMBER(C, BrightnessNoLight));
    p.Add<GReal>("ContrastNoLight", AFX_MEMBER(C, ContrastNoLight));
    p.Add<GReal>("HueNoLight", AFX_MEMBER(C, HueNoLight));
    p.Add<GReal>("SaturationNoLight", AFX_MEMBER(C, SaturationNoLight));
  });
}

}  // namespace RenderLib
