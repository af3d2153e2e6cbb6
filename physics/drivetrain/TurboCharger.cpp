/*
 * Turns exhaust pressure into turbine speed and turbine speed into the engine's intake pressure,
 * with state passed through fields of the engine. SetProperties must bind a record first, since
 * the three per-step methods return at once without one or without an engine. Update moves the
 * speed, UpdateIntakePressure reads it, and UpdateAntiLag overwrites the exhaust pressure that a
 * later Update reads.
 */
#include "physics/drivetrain/TurboCharger.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/drivetrain/Engine.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

TurboCharger::TurboCharger(Engine* engine) : m_engine(engine) {}

std::int32_t& TurboCharger::AntiLagSeed() {
  static std::int32_t s_seed = kAntiLagStartSeed;
  return s_seed;
}

// The three derived values are computed only here, while the other tuning is read from the record
// at each step. With the default record they become 1.0, 0.7 and 0.7. Null unbinds the record and
// leaves them as they were.
void TurboCharger::SetProperties(Properties* p) {
  m_properties = p;
  if (p == nullptr) return;
  m_fullBoostPressure = 1.0f + p->m_powerGainPercentage;
  m_zeroBoostPressure = 1.0f - p->m_powerReductionPercentage;
  m_limiterFraction = 1.0f - p->m_RPMLossAtLimiter;
}

void TurboCharger::UpdateIntakePressure() {
  if (m_properties == nullptr || m_engine == nullptr) return;
  const float top = m_properties->m_maxRPM;
  const float share = top > 0.0f ? m_turbineRPM / top : 0.0f;
  // Linear between the two pressures: with the defaults, a turbine at half speed gives 0.7 + 0.3 *
  // 0.5 = 0.85.
  m_engine->m_intakeManifoldPressure = m_zeroBoostPressure + (m_fullBoostPressure - m_zeroBoostPressure) * share;
}

void TurboCharger::Update(float dt) {
  if (m_properties == nullptr || m_engine == nullptr) return;
  const Properties& p = *m_properties;
  const float e = m_efficiency;
  const float lo = p.m_minExhaustPressure;
  const float hi = p.m_maxExhaustPressure;
  // Degenerate pressures (lo >= 1, hi at 0 or 1) would divide by nothing: the turbine then sees no
  // pressure range and rests.
  float x = lo < 1.0f ? std::clamp((e * e * m_engine->m_exhaustManifoldPressure - lo) / (1.0f - lo), 0.0f, 1.0f) : 0.0f;
  float y;
  if (x <= hi) {
    y = hi > 0.0f ? x / hi : 0.0f;
  } else {
    // Past hi the speed share falls from 1 to the limiter fraction at x = 1. With the defaults, x
    // = 0.8 gives 0.7 + 0.3 * (-0.2) / (-0.4) = 0.85.
    y = hi != 1.0f ? m_limiterFraction + p.m_RPMLossAtLimiter * (x - 1.0f) / (hi - 1.0f) : 1.0f;
  }
  // Efficiency acts twice: squared on the pressure above, and here as a ceiling on the speed
  // share.
  y = std::clamp(y, 0.0f, e);
  const float target = p.m_maxRPM * y;
  // At inertia 10 and a dt of 1/60 s, a tenth of the gap closes per step. Zero inertia leaves the
  // speed unchanged.
  if (p.m_turbineInertia > 0.0f) m_turbineRPM += (target - m_turbineRPM) / p.m_turbineInertia * dt * 60.0f;
  // A dt * 60 above the inertia overshoots the target, so the result is clamped; the inner max
  // keeps the bounds ordered if the record's maximum is negative.
  m_turbineRPM = std::clamp(m_turbineRPM, 0.0f, std::max(0.0f, p.m_maxRPM));
}

void TurboCharger::UpdateAntiLag() {
  if (m_properties == nullptr || m_engine == nullptr) return;
  const Properties& p = *m_properties;
  Engine& engine = *m_engine;
  if (!p.hasAntiLag || !(engine.m_fThrottle < p.m_maxThrottleForAntiLag)) {
    engine.m_antiLagIntervention = 0.0f;
    engine.m_exhaustFlame = false;
    return;
  }
  const float target = p.m_minExhaustPressure + (p.m_maxExhaustPressure - p.m_minExhaustPressure) * 0.08f;
  // Read before the pressure is overwritten below; otherwise the intervention would come out as
  // zero. With the defaults the target is 0.324, so a pressure of 0.162 gives 0.5.
  const float pressure = engine.m_exhaustManifoldPressure;
  engine.m_antiLagIntervention = target > 0.0f ? 1.0f - std::min(pressure / target, 1.0f) : 0.0f;
  // The draw is taken only when the first two conditions hold, as the flag's rule reads left to right.
  engine.m_exhaustFlame = engine.m_antiLagIntervention > 0.0f &&
                          engine.m_sData.fRps * Engine::kRpsToRpm > p.m_antilagFlameMinRpm &&
                          Ran0Random::NextFloatBelowOne(AntiLagSeed()) > 0.98f;
  engine.m_exhaustManifoldPressure = target;
}

// Replaces the efficiency instead of adding to earlier losses: 0.25 gives 0.75 however often it is
// set.
void TurboCharger::SetEfficiencyLoss(float loss) { m_efficiency = std::clamp(1.0f - loss, 0.0f, 1.0f); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TurboCharger::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 10>({"Physics::TurboCharger::Properties"}, [](ClassProperties& c) {
    c.Add<GReal>("m_turbineInertia", PHYSICS_MEMBER(P, m_turbineInertia));
    c.Add<GReal>("m_turbineFriction", PHYSICS_MEMBER(P, m_turbineFriction));
    c.Add<GReal>("m_powerReductionPercentage", PHYSICS_MEMBER(P, m_powerReductionPercentage));
    c.Add<GReal>("m_powerGainPercentage", PHYSICS_MEMBER(P, m_powerGainPercentage));
    c.Add<GReal>("m_minExhaustPressure", PHYSICS_MEMBER(P, m_minExhaustPressure));
    c.Add<GReal>("m_maxExhaustPressure", PHYSICS_MEMBER(P, m_maxExhaustPressure));
    c.Add<GReal>("m_RPMLossAtLimiter", PHYSICS_MEMBER(P, m_RPMLossAtLimiter));
    c.Add<GReal>("m_maxRPM", PHYSICS_MEMBER(P, m_maxRPM));
    c.Add<GReal>("m_maxThrottleForAntiLag", PHYSICS_MEMBER(P, m_maxThrottleForAntiLag));
    c.Add<GReal>("m_antilagFlameMinRpm", PHYSICS_MEMBER(P, m_antilagFlameMinRpm));
  });
}

KIV::Metadata::Class* TurboCharger::GetMetadata() {
  using T = TurboCharger;
  return DescribeClass<T, 3>({"Physics::TurboCharger"}, [](ClassProperties& c) {
    c.Add<Properties*>("m_properties", PHYSICS_MEMBER(T, m_properties));
    c.Add<GReal>("m_turbineRPM", PHYSICS_MEMBER(T, m_turbineRPM));
    c.Add<GReal>("m_efficiency", PHYSICS_MEMBER(T, m_efficiency));
  });
}

#pragma GCC diagnostic pop

}  // namespace Physics
