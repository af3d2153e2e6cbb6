#include "renderlib/VignettingRenderSection.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

void VignettingRenderSection::VignettingParams::BlendTowards(const VignettingParams& o, float t) {
  Or(VignettingActive, o.VignettingActive);
  Or(Rectangular, o.Rectangular);
  Or(Left, o.Left);
  Or(Right, o.Right);
  Or(Top, o.Top);
  Or(Bottom, o.Bottom);
  Color = o.Color;
  Lerp(Start, o.Start, t);
  Lerp(Extent, o.Extent, t);
}

KIV::Metadata::Class* VignettingRenderSection::VignettingParams::GetMetadata() {
  using C = VignettingParams;
  return DescribeClass<C, 9, kNotCreatable>({"RenderLib::VignettingRenderSection::VignettingParams"},
                                            [](ClassProperties& p) {
                                              p.Add<GBool>("VignettingActive", AFX_MEMBER(C, VignettingActive));
                                              p.Add<GBool>("Rectangular", AFX_MEMBER(C, Rectangular));
                                              p.Add<GBool>("Left", AFX_MEMBER(C, Left));
                                              p.Add<GBool>("Right", AFX_MEMBER(C, Right));
                                              p.Add<GBool>("Top", AFX_MEMBER(C, Top));
                                              p.Add<GBool>("Bottom", AFX_MEMBER(C, Bottom));
                                              p.Add<GColor>("Color", AFX_MEMBER(C, Color));
                                              p.Add<GReal>("Start", AFX_MEMBER(C, Start));
                                              p.Add<GReal>("Extent", AFX_MEMBER(C, Extent));
                                            });
}

}  // namespace RenderLib
