/*
 * Merges one set of heat settings into another and describes the set to the metadata system.
 * BlendTowards mixes by weight and CopyLayered takes the other set over, and both leave the
 * receiving set's two speeds as they are. GetMetadata still exposes those speeds, so they can come
 * from data but not from layering.
 */
#include "renderlib/afx/ZL_Heat.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// Switches are merged without the weight, numbers with it: AmbientStrength 0.005 towards 0.015 at
// t = 0.5 gives 0.01. AmbientSpeed and ParticleSpeed take no part.
void CZL_Heat::HeatSettings::BlendTowards(const HeatSettings& o, float t) {
  Or(AddAmbientHeat, o.AddAmbientHeat);
  Or(AddVehiclesHeat, o.AddVehiclesHeat);
  Lerp(AmbientStrength, o.AmbientStrength, t);
  Lerp(AmbientWidth, o.AmbientWidth, t);
  Lerp(AmbientHeight, o.AmbientHeight, t);
  Lerp(AmbientDistance, o.AmbientDistance, t);
  Lerp(AmbientMaxVisibleSpeed, o.AmbientMaxVisibleSpeed, t);
  Lerp(ParticleStrength, o.ParticleStrength, t);
  Lerp(ParticleWidth, o.ParticleWidth, t);
  Lerp(ParticleHeight, o.ParticleHeight, t);
  Lerp(ParticleMaxVisibleSpeed, o.ParticleMaxVisibleSpeed, t);
  Lerp(ParticleMaxVisibleDistance, o.ParticleMaxVisibleDistance, t);
}

void CZL_Heat::HeatSettings::CopyLayered(const HeatSettings& o) {
  // Saved first because the whole-struct assignment overwrites them. A field added to the struct
  // is copied along unless it is saved here too.
  const float ambientSpeed = AmbientSpeed;
  const float particleSpeed = ParticleSpeed;
  *this = o;
  AmbientSpeed = ambientSpeed;
  ParticleSpeed = particleSpeed;
}

KIV::Metadata::Class* CZL_Heat::HeatSettings::GetMetadata() {
  using C = HeatSettings;
  // 14 matches the number of Add calls below; keep the two in step.
  return DescribeClass<C, 14, kNotCreatable>({"RenderLib::CZL_Heat::HeatSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("AddAmbientHeat", AFX_MEMBER(C, AddAmbientHeat));
    p.Add<GBool>("AddVehiclesHeat", AFX_MEMBER(C, AddVehiclesHeat));
    p.Add<GReal>("AmbientStrength", AFX_MEMBER(C, AmbientStrength));
    p.Add<GReal>("AmbientWidth", AFX_MEMBER(C, AmbientWidth));
    p.Add<GReal>("AmbientHeight", AFX_MEMBER(C, AmbientHeight));
    p.Add<GReal>("AmbientDistance", AFX_MEMBER(C, AmbientDistance));
    p.Add<GReal>("AmbientSpeed", AFX_MEMBER(C, AmbientSpeed));
    p.Add<GReal>("AmbientMaxVisibleSpeed", AFX_MEMBER(C, AmbientMaxVisibleSpeed));
    p.Add<GReal>("ParticleStrength", AFX_MEMBER(C, ParticleStrength));
    p.Add<GReal>("ParticleWidth", AFX_MEMBER(C, ParticleWidth));
    p.Add<GReal>("ParticleHeight", AFX_MEMBER(C, ParticleHeight));
    p.Add<GReal>("ParticleMaxVisibleSpeed", AFX_MEMBER(C, ParticleMaxVisibleSpeed));
    p.Add<GReal>("ParticleMaxVisibleDistance", AFX_MEMBER(C, ParticleMaxVisibleDistance));
    p.Add<GReal>("ParticleSpeed", AFX_MEMBER(C, ParticleSpeed));
  });
}

}  // namespace RenderLib
