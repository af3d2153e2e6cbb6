#include "renderlib/afx/ZL_DropManager.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

void CZL_DropManager::WaterParamGroup::BlendTowards(const WaterParamGroup& o, float t) {
  Lerp(SpeedExitFactor, o.SpeedExitFactor, t);
  Lerp(Friction, o.Friction, t);
  Lerp(InclinationNewDrops, o.InclinationNewDrops, t);
  Lerp(SpeedNewDrops, o.SpeedNewDrops, t);
  Lerp(StillNewDrops, o.StillNewDrops, t);
  Lerp(SplashNewDrops, o.SplashNewDrops, t);
  Lerp(MaxSize, o.MaxSize, t);
  Lerp(MinSize, o.MinSize, t);
  Lerp(Gravity, o.Gravity, t);
  Or(DoRender, o.DoRender);
  Or(DoDropBorn, o.DoDropBorn);
  Or(KillAllOnReset, o.KillAllOnReset);
  Lerp(Alpha, o.Alpha, t);
  Lerp(SpecularExp, o.SpecularExp, t);
  Lerp(SpecularPower, o.SpecularPower, t);
  Lerp(NormalPersistence, o.NormalPersistence, t);
  Lerp(AlphaPersistence, o.AlphaPersistence, t);
  Lerp(DistortionConstant, o.DistortionConstant, t);
  Lerp(Noise, o.Noise, t);
  KillWhenExitBounds = o.KillWhenExitBounds;
  Lerp(MaxLife, o.MaxLife, t);
}

void CZL_DropManager::WaterParamGroup::CopyLayered(const WaterParamGroup& o) {
  SpeedExitFactor = o.SpeedExitFactor;
  Friction = o.Friction;
  InclinationNewDrops = o.InclinationNewDrops;
  SpeedNewDrops = o.SpeedNewDrops;
  StillNewDrops = o.StillNewDrops;
  SplashNewDrops = o.SplashNewDrops;
  MaxSize = o.MaxSize;
  MinSize = o.MinSize;
  Gravity = o.Gravity;
  DoRender = o.DoRender;
  DoDropBorn = o.DoDropBorn;
  KillAllOnReset = o.KillAllOnReset;
  Alpha = o.Alpha;
  SpecularExp = o.SpecularExp;
  SpecularPower = o.SpecularPower;
  NormalPersistence = o.NormalPersistence;
  AlphaPersistence = o.AlphaPersistence;
  DistortionConstant = o.DistortionConstant;
  Noise = o.Noise;
  KillWhenExitBounds = o.KillWhenExitBounds;
  MaxLife = o.MaxLife;
}

void CZL_DropManager::DirtParamGroup::BlendTowards(const DirtParamGroup& o, float t) {
  Lerp(StillNewDrops, o.StillNewDrops, t);
  Lerp(SplashNewDrops, o.SplashNewDrops, t);
  Lerp(MinSize, o.MinSize, t);
  Lerp(MaxSize, o.MaxSize, t);
  Or(DoRender, o.DoRender);
  Or(DoDropBorn, o.DoDropBorn);
  Or(KillAllOnReset, o.KillAllOnReset);
  Lerp(Alpha, o.Alpha, t);
  Lerp(Decay, o.Decay, t);
  Lerp(MaxLife, o.MaxLife, t);
}

void CZL_DropManager::DirtParamGroup::CopyLayered(const DirtParamGroup& o) {
  StillNewDrops = o.StillNewDrops;
  SplashNewDrops = o.SplashNewDrops;
  MinSize = o.MinSize;
  MaxSize = o.MaxSize;
  DoRender = o.DoRender;
  DoDropBorn = o.DoDropBorn;
  KillAllOnReset = o.KillAllOnReset;
  Alpha = o.Alpha;
  Decay = o.Decay;
  MaxLife = o.MaxLife;
}

KIV::Metadata::Class* CZL_DropManager::WaterParamGroup::GetMetadata() {
  using C = WaterParamGroup;
  return DescribeClass<C, 24, kNotCreatable>({"RenderLib::CZL_DropManager::WaterParamGroup"}, [](ClassProperties& p) {
    p.Add<GReal>("SpeedExitFactor", AFX_MEMBER(C, SpeedExitFactor));
    p.Add<GReal>("Friction", AFX_MEMBER(C, Friction));
    p.Add<GReal>("InclinationNewDrops", AFX_MEMBER(C, InclinationNewDrops));
    p.Add<GReal>("SpeedNewDrops", AFX_MEMBER(C, SpeedNewDrops));
    p.Add<GReal>("StillNewDrops", AFX_MEMBER(C, StillNewDrops));
    p.Add<GReal>("SplashNewDrops", AFX_MEMBER(C, SplashNewDrops));
    p.Add<GInt>("TextureCount", AFX_MEMBER(C, TextureCount));
    p.Add<GReal>("MaxSize", AFX_MEMBER(C, MaxSize));
    p.Add<GReal>("MinSize", AFX_MEMBER(C, MinSize));
    p.Add<GReal>("Gravity", AFX_MEMBER(C, Gravity));
    p.Add<GReal>("AirDensity", AFX_MEMBER(C, AirDensity));
    p.Add<GBool>("DoRender", AFX_MEMBER(C, DoRender));
    p.Add<GBool>("DoDropBorn", AFX_MEMBER(C, DoDropBorn));
    p.Add<GBool>("KillAllOnReset", AFX_MEMBER(C, KillAllOnReset));
    p.Add<GReal>("Alpha", AFX_MEMBER(C, Alpha));
    p.Add<GReal>("SpecularExp", AFX_MEMBER(C, SpecularExp));
    p.Add<GReal>("SpecularPower", AFX_MEMBER(C, SpecularPower));
    p.Add<GReal>("NormalPersistence", AFX_MEMBER(C, NormalPersistence));
    p.Add<GReal>("AlphaPersistence", AFX_MEMBER(C, AlphaPersistence));
    p.Add<GReal>("DistortionConstant", AFX_MEMBER(C, DistortionConstant));
    p.Add<GReal>("Noise", AFX_MEMBER(C, Noise));
    p.Add<GBool>("KillWhenExitBounds", AFX_MEMBER(C, KillWhenExitBounds));
    p.Add<GReal>("MaxLife", AFX_MEMBER(C, MaxLife));
    p.Add<GString>("WaterDropName", AFX_MEMBER(C, WaterDropName));
  });
}

KIV::Metadata::Class* CZL_DropManager::DirtParamGroup::GetMetadata() {
  using C = DirtParamGroup;
  return DescribeClass<C, 12, kNotCreatable>({"RenderLib::CZL_DropManager::DirtParamGroup"}, [](ClassProperties& p) {
    p.Add<GReal>("StillNewDrops", AFX_MEMBER(C, StillNewDrops));
    p.Add<GReal>("SplashNewDrops", AFX_MEMBER(C, SplashNewDrops));
    p.Add<GReal>("MinSize", AFX_MEMBER(C, MinSize));
    p.Add<GReal>("MaxSize", AFX_MEMBER(C, MaxSize));
    p.Add<GInt>("TextureCount", AFX_MEMBER(C, TextureCount));
    p.Add<GBool>("DoRender", AFX_MEMBER(C, DoRender));
    p.Add<GBool>("DoDropBorn", AFX_MEMBER(C, DoDropBorn));
    p.Add<GBool>("KillAllOnReset", AFX_MEMBER(C, KillAllOnReset));
    p.Add<GReal>("Alpha", AFX_MEMBER(C, Alpha));
    p.Add<GReal>("Decay", AFX_MEMBER(C, Decay));
    p.Add<GReal>("MaxLife", AFX_MEMBER(C, MaxLife));
    p.Add<GString>("DirtDropName", AFX_MEMBER(C, DirtDropName));
  });
}

}  // namespace RenderLib
