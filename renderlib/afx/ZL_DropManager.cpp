/*
 * Simulates water drops and dirt splats on the camera lens and stamps them into the effect's
 * textures. Update comes first: it latches the requested values, moves the wiper segments and
 * carries out a pending reset. Render then steps both layers from the camera's movement, draws the
 * enabled ones with the wiper quads on top, and composes the result if asked to. Both layers share
 * one effect and one pair of segments, which belong to the manager. A slot with a negative size is
 * free, and a layer's count must follow every birth and every freed drop.
 */
#include "renderlib/afx/ZL_DropManager.h"

#include <cmath>

#include "genericlib/math/Ran0Random.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/afx/AfterFX.h"
#include "os/PerformanceCounter.h"
#include "physics/common/NormalDeviate.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// The switches ignore t, and KillWhenExitBounds is simply taken from the other layer, even at a
// small t. TextureCount, AirDensity and WaterDropName are left out here and in CopyLayered, so
// they stay as the target layer has them.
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

// TextureCount and DirtDropName are not layered, here or in CopyLayered; the target keeps its own.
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
  // The number in the template arguments equals the count of properties added below, 24 here and
  // 12 for the dirt group. Change both together.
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

namespace {

// Distances and speeds are compared squared, which spares a root per drop. On a lens running from
// -1 to 1 both ways, 0.02 is a reach of about 0.14 and 0.3 a top speed of about 0.55.
constexpr float kWipeDistanceSquared = 0.02f;
constexpr float kWaterStreakThreshold = 0.00007f;
constexpr float kSpeedLimitSquared = 0.3f;
constexpr float kMovingSpeedSquared = 0.000005f;

// The microsecond clock, or the engine's fixed clock (its start) in reproducible runs.
KIV::int32 SeedFromClock() {
  if (KIV::CEngine::GetStandInOptions().m_fixedStep) return 0;
  return static_cast<KIV::int32>(static_cast<KIV::uint32>(static_cast<uint64_t>(os::GetPerformanceTimeMicroseconds())));
}

// Drops to be born this frame from the wanted amount h (fraction carried on); limited to the free slots.
int TakeBirths(double h, float& carry, int count) {
  // Values no data can mean (not finite, beyond any capacity) give no births.
  if (!(h > -1.0e9 && h < 1.0e9)) h = 0.0;
  // With h = 3.7 and two free slots, n is 3, the carry becomes 0.7 and 2 is returned; the birth
  // that found no room is dropped, not carried. A negative h can give a negative result, which the
  // callers treat as no births.
  int n = static_cast<int>(h);
  carry = static_cast<float>(h - n);
  const int room = CZL_DropManager::kLayerCapacity - count;
  return n < room ? n : room;
}

// Projects the point on the segment and clamps to its ends. For a segment from (0,0) to (1,0) and
// the point (2,0), t is 2, clamped to 1, and the result is 1. A segment of no length is measured
// from its first point.
float SegmentDistanceSquared(float px, float py, const CZL_DropManager::WiperSegment& s) {
  const float dx = s.x2 - s.x1;
  const float dy = s.y2 - s.y1;
  const float length = dx * dx + dy * dy;
  float t = length > 0.0f ? ((px - s.x1) * dx + (py - s.y1) * dy) / length : 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const float ex = s.x1 + t * dx - px;
  const float ey = s.y1 + t * dy - py;
  return ex * ex + ey * ey;
}

// Call it only for a drop in use: a second call for the same slot would lower the count again, and
// TakeBirths would then see room that is not there.
void FreeDrop(CZL_DropManager::DropLayer& layer, CZL_DropManager::LensDrop& drop) {
  drop.size = -1.0f;
  --layer.count;
}

// A new drop in a free slot; false (slot left free) for a size that is not above 0.
bool BirthDrop(CZL_DropManager::DropLayer& layer, CZL_DropManager::LensDrop& drop, float size, int textureCount) {
  // Written as a negation so that a size that is not a number is refused too. The caller has
  // already set the position, which does no harm in a slot that stays free.
  if (!(size > 0.0f)) return false;
  drop.vx = drop.vy = 0.0f;
  drop.age = 0.0f;
  drop.size = size;
  drop.left = 0.0f;
  drop.right = 1.0f;
  if (textureCount > 1) {
    // Picks one column of a texture strip. With 4 columns and a draw of 0.6, the product 2.4 gives
    // column 2, so the drop uses the range 0.5 to 0.75. The clamps keep a rounded product inside
    // the strip.
    int column = static_cast<int>(layer.Uniform() * static_cast<float>(textureCount));
    if (column < 0) column = 0;
    if (column > textureCount - 1) column = textureCount - 1;
    drop.left = static_cast<float>(column) / static_cast<float>(textureCount);
    drop.right = drop.left + 1.0f / static_cast<float>(textureCount);
  }
  drop.top = 0.0f;
  drop.bottom = 1.0f;
  ++layer.count;
  return true;
}

}  // namespace

void CZL_DropManager::DropLayer::Empty() {
  for (LensDrop& drop : drops) {
    drop.x = drop.y = drop.vx = drop.vy = 0.0f;
    drop.size = -1.0f;
  }
  count = 0;
}

// Every draw advances the layer's own state, so adding, removing or reordering draws changes all
// later drops of a reproducible run.
float CZL_DropManager::DropLayer::Uniform() { return Ran0Random::NextFloatBelowOne(random); }

// The first active blade within reach carries the drop to its outer point (x2, y2), stops it and
// halves it. A drop that stays within reach is halved again at each step, 0.8 to 0.4 to 0.2, so it
// shrinks away instead of vanishing at once.
bool CZL_DropManager::DropLayer::Wipe(LensDrop& drop) const {
  if (segments == nullptr) return false;
  for (int i = 0; i < 2; ++i) {
    const WiperSegment& s = segments[i];
    if (!s.active || !(SegmentDistanceSquared(drop.x, drop.y, s) < kWipeDistanceSquared)) continue;
    drop.x = s.x2;
    drop.y = s.y2;
    drop.vx = drop.vy = 0.0f;
    drop.size *= 0.5f;
    return true;
  }
  return false;
}

// A threshold of 0 or less turns trails off, which is how dirt is drawn. All stamps of the call,
// trails included, share one budget; once it is exceeded, the drops in later slots are not drawn
// this time.
void CZL_DropManager::DropLayer::Draw(float threshold, float alpha) const {
  if (count == 0 || effect == nullptr) return;
  int stamps = 0;
  auto stamp = [&](const LensDrop& d, float px, float py) {
    // Lens positions from -1 to 1 become texture positions from 0 to 1.
    effect->DrawDrop((px + 1.0f) * 0.5f, (py + 1.0f) * 0.5f, d.left, d.top, d.right, d.bottom, alpha, d.size * 0.05f);
    return ++stamps > kMaxStamps;
  };
  for (const LensDrop& d : drops) {
    if (!(d.size > 0.0f)) continue;
    const float speed = d.vx * d.vx + d.vy * d.vy;
    if (threshold > 0.0f && speed > threshold) {
      // A trail behind a fast drop.
      const double steps = std::sqrt(static_cast<double>(speed) / threshold);
      // Compared before the cast, because a huge quotient would not fit an int. At 16 times the
      // threshold k is 4, so last is 2 and the ghosts lie a quarter and a half of the velocity
      // behind the drop. With k = 1 there is still one ghost, a full velocity behind.
      int k = steps < static_cast<double>(kMaxStamps) ? static_cast<int>(steps) : kMaxStamps;
      if (k < 1) k = 1;
      const float step = 1.0f / static_cast<float>(k);
      const int last = k - 2 > 1 ? k - 2 : 1;
      for (int j = 1; j <= last; ++j) {
        if (stamp(d, d.x - d.vx * step * j, d.y - d.vy * step * j)) return;
      }
    }
    if (stamp(d, d.x, d.y)) return;
  }
}

CZL_DropManager::CZL_DropManager() {
  m_Water.random = SeedFromClock();
  m_Dirt.random = SeedFromClock();
}

CZL_DropManager::~CZL_DropManager() { Release(); }

void CZL_DropManager::SeedLayers(KIV::int32 seed) {
  m_Water.random = seed;
  m_Dirt.random = seed;
}

// Can be called again, since the old effect is released first. The layers only borrow the effect
// and the segments. Blades are forgotten here, so SetWipers has to come afterwards.
void CZL_DropManager::Initialize() {
  KIV::SafeRelease(m_pEffect);
  m_pEffect = static_cast<KIV::AFX_EffectBased_WaterDrops*>(
      KIV::AfterFXManager::Create(KIV::AFX_EffectBased_WaterDrops::kKind));
  for (DropLayer* layer : {&m_Water, &m_Dirt}) {
    layer->segments = m_Segments;
    layer->effect = m_pEffect;
    layer->Empty();
  }
  m_pBlades[0] = m_pBlades[1] = nullptr;
}

void CZL_DropManager::Release() {
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pExtra[0]);
  KIV::SafeRelease(m_pExtra[1]);
  // The layers' borrowed pointers would dangle once the effect is released; Draw tests them for
  // null.
  m_Water.effect = m_Dirt.effect = nullptr;
  m_pBlades[0] = m_pBlades[1] = nullptr;
}

// The blades are not held. They are read in later Update and RenderDrops calls, so they must live
// until they are replaced here or cleared by Release.
void CZL_DropManager::SetWipers(const WiperBlade* first, const WiperBlade* second) {
  m_pBlades[0] = first;
  m_pBlades[1] = second;
}

// A null argument leaves the earlier reference in place; only Release lets go of both.
void CZL_DropManager::SetExtraReferences(KIV::Object* first, KIV::Object* second) {
  if (first != nullptr) AfxHold(m_pExtra[0], first);
  if (second != nullptr) AfxHold(m_pExtra[1], second);
}

void CZL_DropManager::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport,
                             KIV::uint32 index, KIV::uint32 count) {
  if (!WaterOn() && !DirtOn()) return;
  if (device == nullptr) return;
  int saved[4];
  device->GetViewport(saved);
  KIV::uint32 width = 0;
  KIV::uint32 height = 0;
  device->GetTargetSize(width, height);
  // When the viewport covers only part of the target, say 640 by 360 of 1280 by 720, it is widened
  // for the clear so that the borders are cleared as well. The saved viewport is put back before
  // the drops are drawn.
  if (saved[0] != 0 || saved[1] != 0 || saved[2] != static_cast<int>(width) || saved[3] != static_cast<int>(height)) {
    device->SetViewport(0, 0, static_cast<int>(width), static_cast<int>(height));
    device->ClearRenderTarget(1, 0xff000000u, 1.0f, 0);
  }
  device->SetViewport(saved[0], saved[1], saved[2], saved[3]);
  RenderDrops(device, camera);
  // Without composing, the drops are still simulated and stamped; only the final draw is left out.
  if (m_bComposing && m_pEffect != nullptr) m_pEffect->Render(device, camera, viewport, index, count);
  device->SetViewport(saved[0], saved[1], saved[2], saved[3]);
}

void CZL_DropManager::RenderDrops(KIV::CRenderDevice* device, KIV::CCamera* camera) {
  if (m_pEffect == nullptr || m_pEffect->GetDropSprite() == nullptr || device == nullptr) return;
  const bool water = WaterOn();
  const bool dirt = DirtOn();
  // Both layers are stepped even if only one is shown. The early return above also skips this, so
  // without a sprite the drops stand still.
  Simulate(camera);
  float quads[2][4][2] = {};
  for (int i = 0; i < 2; ++i) {
    const WiperSegment& s = m_Segments[i];
    if (!s.active) continue;
    const bool forward = m_pBlades[i] != nullptr && m_pBlades[i]->direction > 0.0f;
    // The quad is the area a blade swept during the last Update, between its old and new
    // positions. Both orders run round the corners the same way but start at opposite ones,
    // depending on the blade's direction. The y values change sign because lens y grows the way
    // positive gravity pulls.
    const float order[2][4][2] = {{{s.x1, s.y1}, {s.px1, s.py1}, {s.px2, s.py2}, {s.x2, s.y2}},
                                  {{s.px2, s.py2}, {s.x2, s.y2}, {s.x1, s.y1}, {s.px1, s.py1}}};
    for (int c = 0; c < 4; ++c) {
      quads[i][c][0] = order[forward ? 0 : 1][c][0];
      quads[i][c][1] = -order[forward ? 0 : 1][c][1];
    }
  }
  auto wipe = [&]() {
    for (int i = 0; i < 2; ++i) {
      if (m_Segments[i].active) m_pEffect->RenderWiper(device, quads[i][0], quads[i][1], quads[i][2], quads[i][3]);
    }
  };
  m_pEffect->SetDropParameters(m_fVisibility, m_WaterParams.SpecularExp, m_WaterParams.SpecularPower,
                               m_WaterParams.DistortionConstant, m_WaterParams.NormalPersistence,
                               m_WaterParams.AlphaPersistence, m_DirtParams.Decay, (water ? 1u : 0u) | (dirt ? 2u : 0u));
  if (water) {
    m_pEffect->BeginDropUpdate(device, 1);
    m_Water.Draw(kWaterStreakThreshold, m_WaterParams.Alpha);
    // The wiper quads go in after the stamps and before the update ends, so they also act on drops
    // stamped just now.
    wipe();
    m_pEffect->EndDropUpdate();
  }
  if (dirt) {
    m_pEffect->BeginDropUpdate(device, 2);
    m_Dirt.Draw(-1.0f, m_DirtParams.Alpha);
    wipe();
    m_pEffect->EndDropUpdate();
  }
}

// The camera's movement is the difference from the last simulated position, stored only after both
// steps. With no camera nothing is stored, so the next step sees the whole distance covered since.
void CZL_DropManager::Simulate(KIV::CCamera* camera) {
  if (camera == nullptr) return;
  const float* m = camera->GetWorldMatrix();
  const KIV::GVector3 position{m[12], m[13], m[14]};
  const KIV::GVector3 d{position.x - m_PreviousCameraPosition.x, position.y - m_PreviousCameraPosition.y,
                        position.z - m_PreviousCameraPosition.z};
  StepWater(m_fFrameTime, m_fSplash, d, m);
  StepDirt(m_fFrameTime, m_fSplash);
  m_PreviousCameraPosition = position;
}

void CZL_DropManager::StepWater(float dt, float splash, const KIV::GVector3& d, const float* m) {
  const WaterParamGroup& p = m_WaterParams;
  DropLayer& layer = m_Water;
  // The movement is resolved along the three axes of the camera's matrix by dot products. Only
  // forward movement and a forward axis with positive y count towards births.
  const float dxr = m[0] * d.x + m[1] * d.y + m[2] * d.z;
  const float dyu = m[4] * d.x + m[5] * d.y + m[6] * d.z;
  const float dzf = m[8] * d.x + m[9] * d.y + m[10] * d.z;
  // Friction 0 gives 1 (no damping), 1 gives 0.5 and 2 gives 0.2. The factor is applied to the
  // velocity once per step.
  const float damp = 1.0f / (p.Friction * p.Friction + 1.0f);
  const float incl = m[9] > 0.0f ? m[9] : 0.0f;
  const float fwd = dzf > 0.0f ? dzf : 0.0f;

  int n = 0;
  if (p.DoDropBorn) {
    const double g = NormalDeviate(layer.random);
    // The random factor is never below 0.01. With g = 0 it is 0.51, so SpeedNewDrops 10 and a
    // forward movement of 0.4 want 2.04 drops: two are born and 0.04 is carried, if nothing else
    // adds to it.
    const double h = (std::fabs(g + 1.0) * 0.5 + 0.01) * (p.SpeedNewDrops * fwd + p.InclinationNewDrops * incl) +
                     p.SplashNewDrops * splash + p.StillNewDrops + layer.carry;
    n = TakeBirths(h, layer.carry, layer.count);
  }
  const float e = p.SpeedExitFactor * dt * fwd;
  const float gdt = p.Gravity * dt;
  const float ddt = damp * dt;

  for (LensDrop& drop : layer.drops) {
    if (drop.size >= 0.0f) {
      layer.Wipe(drop);
      // A drop with nothing left of it is gone (its motion divides by its size).
      if (!(drop.size > 0.0f)) {
        FreeDrop(layer, drop);
        continue;
      }
      const float k = dt / drop.size;
      // Forward movement pushes a drop away from the lens centre, harder the further out it is,
      // and small drops react more strongly.
      drop.vx += (e * drop.x + ddt * dxr) * k;
      // The size cancels out of the gravity term, leaving Gravity * dt * dt for drops of any size.
      drop.vy += (e * drop.y + ddt * dyu) * k + gdt * drop.size * k;
      const float speed = drop.vx * drop.vx + drop.vy * drop.vy;
      if (speed > kSpeedLimitSquared) {
        const float scale = std::sqrt(kSpeedLimitSquared / speed);
        drop.vx *= scale;
        drop.vy *= scale;
      }
      // Slower drops stick where they are: they neither move nor jitter, and draw no random
      // numbers, but their velocity still builds up until they break loose.
      if (speed >= kMovingSpeedSquared) {
        drop.x += dt * drop.vx;
        drop.y += dt * drop.vy;
        const float r1 = layer.Uniform();
        const float r2 = layer.Uniform();
        const float amplitude = p.Noise / drop.size;
        drop.y += (r1 - 0.5f) * amplitude;
        drop.x += (r2 - 0.5f) * amplitude;
      }
      drop.vx *= damp;
      drop.vy *= damp;
      drop.age += dt;
      // A MaxLife of 0 or less means no age limit for water.
      const bool old = p.MaxLife > 0.0f && drop.age > p.MaxLife;
      const bool out = p.KillWhenExitBounds && (std::fabs(drop.x) >= 1.0f || std::fabs(drop.y) >= 1.0f);
      if (old || out) FreeDrop(layer, drop);
    } else if (n > 0) {
      drop.x = 2.0f * layer.Uniform() - 1.0f;
      drop.y = 2.0f * layer.Uniform() - 1.0f;
      // The draw starts near 0.01, not at MinSize, so small results pile up at the minimum. With
      // sizes from 0.2 to 1, a draw of 0.5 gives 0.41, while 0.1 gives 0.09, which is raised to
      // 0.2.
      float size = (p.MaxSize - p.MinSize) * layer.Uniform() + 0.01f;
      if (size < p.MinSize) {
        size = p.MinSize;
      } else if (size > p.MaxSize) {
        size = p.MaxSize;
      }
      BirthDrop(layer, drop, size, p.TextureCount);
      // A refused birth uses up its turn too.
      --n;
    }
  }
}

void CZL_DropManager::StepDirt(float dt, float splash) {
  const DirtParamGroup& p = m_DirtParams;
  DropLayer& layer = m_Dirt;
  int n = 0;
  // Dirt ignores the camera. With StillNewDrops 0.25 and no splash, the carry grows to one whole
  // splat every fourth step.
  if (p.DoDropBorn) n = TakeBirths(static_cast<double>(p.StillNewDrops) + layer.carry + p.SplashNewDrops * splash,
                                   layer.carry, layer.count);
  for (LensDrop& drop : layer.drops) {
    if (drop.size >= 0.0f) {
      // A negative life keeps a splat one update; the effect's texture keeps it fading.
      if (p.MaxLife < 0.0f) {
        FreeDrop(layer, drop);
      } else {
        layer.Wipe(drop);
        drop.age += dt;
        if (p.MaxLife > 0.0f && drop.age > p.MaxLife) FreeDrop(layer, drop);
      }
    }
    // Tested apart from the branch above, so a slot freed in this pass can take a new splat at
    // once.
    if (drop.size < 0.0f && n > 0) {
      drop.x = 2.0f * layer.Uniform() - 1.0f;
      drop.y = 2.0f * layer.Uniform() - 1.0f;
      BirthDrop(layer, drop, p.MinSize + (p.MaxSize - p.MinSize) * layer.Uniform(), p.TextureCount);
      --n;
    }
  }
}

// Requested values take effect only here, so one frame's simulation and drawing see the same
// splash and visibility.
void CZL_DropManager::Update() {
  m_fSplash = m_fRequestedSplash;
  m_fVisibility = m_fRequestedVisibility;
  m_CurrentMask = m_RequestedMask;
  if (m_WaterParams.DoRender || m_DirtParams.DoRender) {
    for (int i = 0; i < 2; ++i) {
      const WiperBlade* blade = m_pBlades[i];
      WiperSegment& s = m_Segments[i];
      if (blade == nullptr || !blade->active) {
        s.active = false;
        continue;
      }
      s.active = true;
      // The old ends must be saved before the new ones overwrite them; RenderDrops builds the
      // swept quad from both.
      s.px1 = s.x1;
      s.py1 = s.y1;
      s.px2 = s.x2;
      s.py2 = s.y2;
      const float c = std::cos(blade->angle);
      const float sn = std::sin(blade->angle);
      // Rotates the blade's ends about its pivot, with the angle in radians. For pivot (0,1),
      // start (0,-0.5) and a quarter turn, the new start is (0.5,1).
      s.x1 = blade->pivot[0] + (blade->start[0] * c - blade->start[1] * sn);
      s.y1 = blade->pivot[1] + (blade->start[1] * c + blade->start[0] * sn);
      s.x2 = blade->pivot[0] + (blade->end[0] * c - blade->end[1] * sn);
      s.y2 = blade->pivot[1] + (blade->end[1] * c + blade->end[0] * sn);
    }
  }
  if (m_bReset) ResetDrops();
}

// Runs once per request. Drops are stopped in any case, but they keep their place, size and age
// unless their layer has KillAllOnReset.
void CZL_DropManager::ResetDrops() {
  m_bReset = false;
  // The next update sees no camera jump.
  m_PreviousCameraPosition = m_ResetCameraPosition;
  const bool killAll[2] = {m_WaterParams.KillAllOnReset, m_DirtParams.KillAllOnReset};
  DropLayer* layers[2] = {&m_Water, &m_Dirt};
  for (int i = 0; i < 2; ++i) {
    for (LensDrop& drop : layers[i]->drops) {
      drop.vx = drop.vy = 0.0f;
      if (killAll[i]) drop.size = -1.0f;
    }
    if (killAll[i]) {
      // The count has to fall with the sizes, or TakeBirths would find too little room; clearing
      // the carry drops any birth still owed.
      layers[i]->count = 0;
      layers[i]->carry = 0.0f;
    }
  }
}

}  // namespace RenderLib
