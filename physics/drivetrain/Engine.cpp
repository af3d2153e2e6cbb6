/*
 * Simulates an engine with its gearbox, clutch and optional turbocharger. SetProperties comes
 * first; after that ComputeTorque turns throttle and speed into torque, Integrate applies the
 * torque to the engine speed, and ApplyClutch exchanges momentum with the wheels. m_sData carries
 * the state between these steps and is what the net methods transfer. Gear changes go through
 * RequestGear, which may refuse, and m_fGearRatio is a cached product that has to follow the gear.
 * Reset clears the running state and Repair the damage, so a fresh engine needs both.
 */
#include "physics/drivetrain/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

namespace {

constexpr float kDefaultCurve[19] = {0.66f, 0.66f, 0.77f, 0.83f, 0.86f, 0.88f, 0.9f, 0.9f, 0.9f, 0.91f,
                                     0.93f, 0.95f, 0.98f, 0.99f, 1.0f,  0.98f, 0.94f, 0.84f, 0.72f};
// Indexed by gear + 1: reverse, neutral, then first to sixth. Times the default final ratio of
// 2.1, first gear gives 8.82 and reverse -6.09.
constexpr float kDefaultRatios[Engine::kRatioCount] = {-2.9f, 0.0f, 4.2f, 3.0f, 2.0f, 1.52f, 1.33f, 1.18f};
constexpr float kDefaultUpPoints[8] = {-1.0f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 1000.0f, 0.0f};
constexpr float kDefaultDownPoints[7] = {0.1f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.0f};

}  // namespace

void Engine::Properties::SetDefaults() {
  iNumGears = 6;
  fRpmIdle = 1500.0f;
  fRpmLimiter = 8500.0f;
  // Negative values here are markers that SetProperties resolves: the auto limiter becomes the
  // limiter, and the over-rev speed becomes 1.3 times the limiter, 11050 for 8500.
  fRpmAutoLimiter = -1.0f;
  fRpmOverRev = -1.0f;
  fMaxTorque = 500.0f;
  for (auto& curve : engineMappings) {
    // Points past the 19 listed ones are held at 0.6.
    for (int i = 0; i < kCurvePoints; ++i) curve[i] = i < 19 ? kDefaultCurve[i] : 0.6f;
  }
  defaultEngineMapping = 0;
  fNeutralReleaseThrottle = 0.8f;
  fReleaseThrottle = 0.4f;
  fChangeDownThrottle = 0.0f;
  // A negative value selects the plain throttle blend in ComputeTorque.
  zeroTorqueThrottle = -1.0f;
  fFinalRatio = 2.1f;
  std::copy(std::begin(kDefaultRatios), std::end(kDefaultRatios), afGearRatios);
  std::copy(std::begin(kDefaultUpPoints), std::end(kDefaultUpPoints), changeUpPoints);
  std::copy(std::begin(kDefaultDownPoints), std::end(kDefaultDownPoints), changeDownPoints);
  std::fill(std::begin(changeDownPointsWithThrottle), std::end(changeDownPointsWithThrottle), 0.0f);
  hasReverse = true;
  fShiftTime = 0.2f;
  fInertia = 0.02f;
  fBackfireTorqueThreshold = 200.0f;
  fBackfireTorqueDeltaDown = 70.0f;
  fBackfireTimeThreshold = 2.5f;
  bBackfireGearUp = false;
  bBackfireGearDown = false;
  fBackfireMinRpm = 3000.0f;
  fBackfireChance = 1.0f;
  fBackfireEffectChance = 1.0f;
  hasTurbo = false;
  turboCharger = TurboCharger::Properties();
  allowOverRevsOnDownShift = false;
  extraShiftTimeWhenBroken = 0.4f;
  waitTimeForSkippedGear = 0.3f;
  automaticGearOverrideTime = 5.0f;
  overRevChangeRpmThreshold = 8500.0f;
  overRevChangeOverrideTime = 5.0f;
  // Zero marks the curves as not yet normalised; leaving an old peak here would make SetProperties
  // skip the division for the fresh curves.
  normalisedPeak = 0.0f;
}

Engine::Engine() = default;

Engine::~Engine() { RemoveTurboCharger(); }

void Engine::RemoveTurboCharger() {
  if (m_turboCharger == nullptr) return;
  MemDelete(m_turboCharger);
  m_turboCharger = nullptr;
  // With pressure 1 the effective throttle in ComputeTorque equals the throttle itself; a value
  // left by the turbocharger would go on scaling the torque.
  m_intakeManifoldPressure = 1.0f;
}

int Engine::GetNumGears() const {
  if (m_psProperties == nullptr) return 0;
  // More than six gears would index past the eight ratios.
  return std::clamp(m_psProperties->iNumGears, 1, kMaxGears);
}

// Neutral has ratio 0 and reverse a negative one, and callers test for both. A gear outside the
// table also gives 0 and so acts like neutral.
float Engine::RatioOf(int gear) const {
  const int index = gear + 1;
  if (m_psProperties == nullptr || index < 0 || index >= kRatioCount) return 0.0f;
  return m_psProperties->afGearRatios[index] * m_psProperties->fFinalRatio;
}

// Binds the tuning record and derives the engine's own limits from it. The record is kept by
// pointer and also written to: negative settings are replaced and the curves normalised in place.
// It must therefore outlive the binding, and engines that share it see the changes.
void Engine::SetProperties(Properties* p) {
  m_psProperties = p;
  if (p == nullptr) {
    RemoveTurboCharger();
    return;
  }
  if (p->fNeutralReleaseThrottle < 0.0f) p->fNeutralReleaseThrottle = 0.0f;
  if (p->fReleaseThrottle < 0.0f) p->fReleaseThrottle = 0.0f;
  if (p->fRpmAutoLimiter < 0.0f) p->fRpmAutoLimiter = p->fRpmLimiter;
  m_rpsIdle = p->fRpmIdle * kRpmToRps;
  m_rpsLimiter = p->fRpmLimiter * kRpmToRps;
  m_rpsAutoLimiter = p->fRpmAutoLimiter * kRpmToRps;
  m_rpsOverRev = p->fRpmOverRev < 0.0f ? m_rpsLimiter * 1.3f : p->fRpmOverRev * kRpmToRps;

  // The curves are divided by their peak once; a record bound again keeps its normalised curves.
  const bool normalised = p->normalisedPeak > 0.0f;
  float peak = 1.0f;
  if (!normalised) {
    // The floor of 0.1 keeps an all-zero curve from causing a division by zero.
    peak = 0.1f;
    for (const auto& curve : p->engineMappings) {
      for (float v : curve) peak = std::max(peak, v);
    }
  }
  // Found anew at each binding, even for normalised curves, because it belongs to the engine and
  // not to the record. It becomes the speed of the first point above 99% of the peak, taking the
  // mappings in order; in the default curve that is point 14, since 0.99 at point 13 is not above
  // the bound.
  m_fMaxTorqueRps = -1.0f;
  for (auto& curve : p->engineMappings) {
    for (int i = 0; i < kCurvePoints; ++i) {
      // The comparison uses the raw value, so it has to come before the division below.
      if (m_fMaxTorqueRps < 0.0f && curve[i] > 0.99f * peak) m_fMaxTorqueRps = static_cast<float>(i) * kCurveStep;
      if (!normalised) curve[i] /= peak;
    }
  }
  // Reached when no point comes near the peak, as with a curve that lies wholly under the 0.1
  // floor.
  if (m_fMaxTorqueRps < 0.0f) m_fMaxTorqueRps = 0.7f * m_rpsLimiter;
  if (!normalised) {
    // A maximum torque of 0 means that the curves hold absolute torques: a curve peaking at 400 is
    // divided by 400 and the 400 moves into fMaxTorque, so the product stays the same.
    if (p->fMaxTorque == 0.0f) p->fMaxTorque = peak;
    p->normalisedPeak = peak;
  }
  // The ratios may differ in the new record while the gear stays, so the cached ratio is
  // refreshed.
  m_fGearRatio = RatioOf(m_sData.iGear);
  if (p->hasTurbo) {
    // An existing turbocharger is kept with its state when another turbo record is bound; only its
    // properties are replaced.
    if (m_turboCharger == nullptr) m_turboCharger = MemNew<TurboCharger>(this);
    if (m_turboCharger != nullptr) m_turboCharger->SetProperties(&p->turboCharger);
  } else {
    RemoveTurboCharger();
  }
}

// Full-throttle torque at a speed, interpolated linearly between curve points and scaled by the
// maximum torque and the remaining efficiency. With default tuning and no power loss, halfway
// between points 13 (0.99) and 14 (1.0) gives 0.995 * 500 = 497.5.
float Engine::GetMaxTorque(float rps) const {
  if (m_psProperties == nullptr) return 0.0f;
  const float x = rps / kCurveStep;
  // Written negated so that NaN also returns here, before the conversion to an index.
  if (!(x >= 0.0f)) return 0.0f;
  const float* curve = m_psProperties->engineMappings[std::min<int>(m_sData.currentMapping, kCurveCount - 1)];
  const float scale = m_psProperties->fMaxTorque * m_sData.fTorqueEfficiency;
  // Beyond the curve the last value holds; this also keeps curve[i + 1] below inside the array.
  if (x >= static_cast<float>(kCurvePoints - 1)) return scale * curve[kCurvePoints - 1];
  const int i = static_cast<int>(x);
  const float f = x - static_cast<float>(i);
  return (curve[i] * (1.0f - f) + curve[i + 1] * f) * scale;
}

float Engine::GetReleaseThrottle() const {
  if (m_psProperties == nullptr) return 0.0f;
  return m_sData.iGear == 0 ? m_psProperties->fNeutralReleaseThrottle : m_psProperties->fReleaseThrottle;
}

void Engine::ComputeTorque() {
  if (m_psProperties == nullptr) return;
  // Runs before the intake pressure is read, so a change it makes counts in this step, and before
  // the stopped test, so it also happens with a stopped engine.
  if (m_turboCharger != nullptr) m_turboCharger->UpdateIntakePressure();
  if (IsStopped()) return;
  const Properties& p = *m_psProperties;
  m_fOldTorque = m_sData.fTorque;
  const float t = m_fThrottle;
  const float e = m_intakeManifoldPressure * t;
  const float r = GetReleaseThrottle();
  const float z = p.zeroTorqueThrottle;
  const float T = GetMaxTorque(m_sData.fRps);
  // The limiter is tested first and so wins over a running gear change: above it the engine brakes
  // with the release share of its torque, whatever the throttle.
  if (m_sData.fRps > m_rpsLimiter) {
    m_sData.fTorque = -T * r;
    m_exhaustManifoldPressure = 0.0f;
  } else if (m_sData.fShiftTime > 0.001f && m_sData.iGear > 1) {
    // During a shift into second or higher the throttle is ignored. With the default
    // fChangeDownThrottle of 0 the torque is simply cut; shifts into first, neutral or reverse
    // keep the normal blend.
    m_sData.fTorque = -T * p.fChangeDownThrottle;
    m_exhaustManifoldPressure = 0.0f;
  } else {
    float k;
    if (z < 0.0f) {
      // Blends from engine braking to drive. With r = 0.4 and pressure 1, throttle 0 gives -0.4,
      // throttle 0.5 gives -0.4 + 0.5 * 0.9 = 0.05, and full throttle gives 1.
      k = -r + t * (e + r);
    } else if (z >= 1.0f) {
      // No zero crossing below full throttle: the blend of z < 1 has no width here.
      k = t >= 1.0f ? e : -r * (1.0f - t / z);
    } else if (t >= z) {
      // Here z is the throttle at which the torque crosses zero. With z = 0.2, r = 0.4 and
      // pressure 1, throttle 0.1 falls to the branch below and gives -0.2, 0.2 gives 0, and 0.6
      // gives 0.6 * 0.4 / 0.8 = 0.3.
      k = e * (t - z) / (1.0f - z);
    } else {
      k = z > 0.0f ? -r * (1.0f - t / z) : -r;
    }
    m_sData.fTorque = T * k;
    m_exhaustManifoldPressure = m_rpsLimiter > 0.0f ? e * m_sData.fRps / m_rpsLimiter : 0.0f;
  }
  if (m_turboCharger != nullptr) m_turboCharger->UpdateAntiLag();
}

// Advances turbocharger, shift timer and engine speed by dt, using the torque that ComputeTorque
// left. The turbocharger is updated even while the engine is stopped.
void Engine::Integrate(float dt) {
  if (m_psProperties == nullptr) return;
  if (m_turboCharger != nullptr) m_turboCharger->Update(dt);
  if (IsStopped()) return;
  if (m_sData.fShiftTime > 0.0f) m_sData.fShiftTime = std::max(0.0f, m_sData.fShiftTime - dt);
  // Without a positive inertia the torque cannot accelerate the flywheel; only the clutch moves it.
  if (m_psProperties->fInertia > 0.0f) m_sData.fRps += m_sData.fTorque * dt / m_psProperties->fInertia;
  // Taken before the clamping below, from the speed the torque really reached. The time over the
  // limiter starts again from 0 as soon as one step ends under it.
  m_bIsRpsOverLimiter = m_sData.fRps >= m_rpsLimiter;
  m_sData.overLimitTime = m_bIsRpsOverLimiter ? m_sData.overLimitTime + dt : 0.0f;
  // The engine cannot stall here: idle is the floor, which also lifts the speed of 0 that Reset
  // leaves.
  if (m_sData.fRps < m_rpsIdle) {
    m_sData.fRps = m_rpsIdle;
  } else if (m_sData.fRps > m_rpsOverRev) {
    m_sData.fRps = m_rpsOverRev;
  }
}

float Engine::ApplyClutch(float L, float I) {
  if (IsStopped()) {
    m_fClutchSlip = 0.0f;
    return 0.0f;
  }
  const float r = m_fGearRatio;
  if (m_psProperties == nullptr || m_sData.iGear == 0 || r == 0.0f || !(I > 0.0f)) {
    m_fClutchSlip = 0.0f;
    return L;
  }
  const float inertia = std::max(0.0f, m_psProperties->fInertia);
  // The driven side is converted to engine terms: inertia by the ratio squared, speed by the
  // ratio. Inertia 0.02, I = 2, r = 10 and L = 20 give Iw = 0.02 and ww = 100. At engine speed 400
  // the difference is 300, split into m = 150 and d = 150. A closed clutch then leaves the engine
  // at 250 and L at 50, which is wheel speed 25, or 250 at the engine.
  const float Iw = I / (r * r);
  const float ww = (L / I) * r;
  const float delta = m_sData.fRps - ww;
  const float k = Iw / (inertia + Iw);
  const float m = k * delta;
  const float d = delta - m;
  float c = 1.0f - m_sData.clutch;
  // Limits the engagement to what brings the engine down to idle exactly, so slow wheels cannot
  // drag it lower; the wheels then receive the same reduced share.
  if (m != 0.0f && m_sData.fRps - c * m < m_rpsIdle) c = std::max(0.0f, (m_sData.fRps - m_rpsIdle) / m);
  c = std::clamp(c, 0.0f, 1.0f);
  m_sData.fRps -= c * m;
  if (m_sData.fRps < m_rpsIdle) m_sData.clutch = 1.0f;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  m_sData.fRps = std::clamp(m_sData.fRps, m_rpsIdle, std::max(m_rpsIdle, m_rpsOverRev));
  return L + c * d * I / r;
}

// Returns true only if gear g was engaged by this call; false covers a refusal, the gear already
// being in, and a broken gear. An immediate request drops the running shift time but still has to
// pass the other tests.
bool Engine::RequestGear(int g, bool immediate) {
  if (m_psProperties == nullptr || IsStopped()) return false;
  const Properties& p = *m_psProperties;
  if (m_sData.iGear < 0 && !p.hasReverse) return false;
  if (g < -1 || g > GetNumGears() || (g < 0 && !p.hasReverse)) return false;
  if (immediate) m_sData.fShiftTime = 0.0f;
  if (m_sData.fShiftTime >= 0.0001f) return false;
  const int broken = GetBrokenGear();
  // Asking for the broken gear drops the gearbox into neutral and starts a wait, so this refusal
  // does change the state. The first and the top gear are exempt, which matches what
  // SetBlockedGear accepts.
  if (g > 1 && g < GetNumGears() && g == broken) {
    m_sData.iGear = 0;
    m_fGearRatio = RatioOf(0);
    m_sData.fShiftTime = p.waitTimeForSkippedGear;
    m_gearboxPublisher.Notify([](GearboxEventsObserver& o) { o.OnGearSkipped(); });
    return false;
  }
  if (g == m_sData.iGear) return false;
  if (g < m_sData.iGear && !p.allowOverRevsOnDownShift) {
    // The engine speed gear g would give at the present drivetrain speed; out of neutral only
    // reverse lies below, and its negative ratio always passes.
    bool accepted;
    if (m_fGearRatio == 0.0f) {
      accepted = RatioOf(g) < 0.0f;
    } else {
      // With default tuning, going from second (3.0) to first (4.2) multiplies the speed by 1.4:
      // 8000 rpm would become 11200, above 11050, and is refused, while 7500 becomes 10500 and
      // passes.
      accepted = m_rpsOverRev > RatioOf(g) * m_sData.fRps / m_fGearRatio;
    }
    if (!accepted) return false;
  }
  EngageGear(g);
  // Set after the gear is in, so the new gear counts at once and the timer only holds off the next
  // request and the torque. With defaults and a damage of 0.5 it is 0.2 + 0.4 * 0.5 = 0.4.
  m_sData.fShiftTime = p.fShiftTime + p.extraShiftTimeWhenBroken * m_sData.gearboxSynchronizerDamage;
  return true;
}

void Engine::EngageGear(int g) {
  if (m_psProperties != nullptr) {
    // Compared as unsigned bytes: reverse counts as 255, so asking for it counts as an up-shift.
    const unsigned to = static_cast<std::uint8_t>(g);
    const unsigned from = static_cast<std::uint8_t>(m_sData.iGear);
    // First to second counts as up, but neutral to first does not. Leaving reverse (255) for first
    // counts as down, and going into neutral never triggers either case.
    if ((m_psProperties->bBackfireGearUp && to > 1 && to > from) ||
        (m_psProperties->bBackfireGearDown && to != 0 && to < from)) {
      m_gearShiftBackfire = true;
    }
  }
  m_sData.iGear = static_cast<std::int8_t>(g);
  m_fGearRatio = RatioOf(g);
}

// Picks a gear for the drivetrain speed w by trying them upwards until the engine would turn below
// its peak-torque speed. If that speed is 700 and w is 100, the default first gear gives 882 and
// second 630, so second is kept. The engine speed is then matched to w, without the idle limit.
void Engine::SetGear(float w) {
  const int gears = GetNumGears();
  for (int g = 1; g <= gears; ++g) {
    RequestGear(g, true);
    if (m_fMaxTorqueRps > m_fGearRatio * w) break;
  }
  m_sData.fRps = m_fGearRatio * w;
}

// Returns to neutral with the stopped bit cleared. The broken gear, torque efficiency and
// synchronizer damage survive; Repair clears those.
void Engine::Reset() {
  m_sData.gearState &= static_cast<std::uint8_t>(~kStoppedBit);
  m_sData.fRps = 0.0f;
  m_sData.clutch = 0.0f;
  m_sData.fShiftTime = 0.0f;
  m_sData.fTorque = 0.0f;
  m_sData.iGear = 0;
  m_sData.currentMapping = 0;
  m_sData.overLimitTime = 0.0f;
  m_bIsRpsOverLimiter = false;
  m_fOldTorque = 0.0f;
  m_fBackfireTimeAccumulator = 0.0f;
  m_loadPercentage = 0.0f;
  m_gearShiftBackfire = false;
  m_exhaustFlame = false;
  m_intakeManifoldPressure = 1.0f;
  m_antiLagIntervention = 1.0f;
  if (m_psProperties != nullptr) m_fGearRatio = RatioOf(0);
}

void Engine::Repair() {
  // Only the broken-gear bits are cleared, so a stopped engine stays stopped.
  m_sData.gearState &= static_cast<std::uint8_t>(~kBrokenGearMask);
  m_sData.fTorqueEfficiency = 1.0f;
  m_sData.gearboxSynchronizerDamage = 0.0f;
  if (m_turboCharger != nullptr) m_turboCharger->Repair();
}

// ---- State transfer

namespace {

// Sends the exact 32 bits, so the full state arrives without rounding.
void WriteEngineReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

float ReadEngineReal(NET::BitStream& stream) {
  const float value = stream.ReadFloat();
  // The value is still returned; callers finish reading and test HasFailed before they use
  // anything.
  if (!std::isfinite(value)) stream.MarkFailed();
  return value;
}

constexpr float kCompactMaxRps = 16000.0f;
constexpr float kCompactMaxTurbineRpm = 150000.0f;

}  // namespace

// The field order must match ReadNetState. Whether a turbocharger follows is not sent, so both
// ends need the same hasTurbo setting, or the reader loses its place in the stream.
void Engine::WriteNetState(NET::BitStream& stream) const {
  NET::FieldRun<6> run(stream);
  run.Reals({m_sData.fRps, m_sData.clutch, m_sData.fShiftTime, m_sData.fTorque, m_sData.fTorqueEfficiency,
             m_sData.gearboxSynchronizerDamage});
  run.Flush();
  // The gear, the mapping and the broken gear: three bytes in order, as one 24-bit field, and the
  // stopped bit after them.
  stream.WriteUIntBitsAndBit(KIV::uint32(static_cast<std::uint8_t>(m_sData.iGear)) |
                                 KIV::uint32(static_cast<std::uint8_t>(m_sData.currentMapping)) << 8 |
                                 KIV::uint32(static_cast<std::uint8_t>(GetBrokenGear())) << 16,
                             24, IsStopped());
  WriteEngineReal(stream, m_sData.overLimitTime);
  if (m_turboCharger != nullptr) {
    WriteEngineReal(stream, m_turboCharger->m_turbineRPM);
    WriteEngineReal(stream, m_turboCharger->m_efficiency);
  }
}

void Engine::ReadNetState(NET::BitStream& stream) {
  // Everything is read into a copy and taken over only once the whole record has passed, so a bad
  // stream leaves the engine as it was.
  SBackupable read = m_sData;
  read.fRps = ReadEngineReal(stream);
  read.clutch = ReadEngineReal(stream);
  read.fShiftTime = ReadEngineReal(stream);
  read.fTorque = ReadEngineReal(stream);
  read.fTorqueEfficiency = ReadEngineReal(stream);
  read.gearboxSynchronizerDamage = ReadEngineReal(stream);
  read.iGear = stream.ReadInt8Bits(8);
  read.currentMapping = stream.ReadUInt8();
  const std::uint8_t broken = stream.ReadUInt8();
  const bool stopped = stream.ReadBit();
  read.overLimitTime = ReadEngineReal(stream);
  float turbine = 0.0f, efficiency = 1.0f;
  if (m_turboCharger != nullptr) {
    turbine = ReadEngineReal(stream);
    efficiency = ReadEngineReal(stream);
  }
  const int gears = m_psProperties != nullptr ? GetNumGears() : 0;
  // Without properties only reverse and neutral pass. The mapping must index an existing curve,
  // and the broken gear must fit its mask so that it cannot set the stopped bit.
  if (read.iGear < -1 || read.iGear > gears || read.currentMapping >= kCurveCount || broken > kBrokenGearMask) {
    stream.MarkFailed();
  }
  if (stream.HasFailed()) return;
  read.gearState = static_cast<std::uint8_t>(broken | (stopped ? kStoppedBit : 0));
  m_sData = read;
  m_fGearRatio = RatioOf(m_sData.iGear);
  if (m_turboCharger != nullptr) {
    m_turboCharger->m_turbineRPM = turbine;
    m_turboCharger->m_efficiency = efficiency;
  }
}

// Coarse variant: speed and clutch get 6 bits each, so speeds lie about 250 apart. Shift time,
// torque, mapping, time over the limiter and the stopped bit are left out, and the receiver keeps
// its own. The extended flag is not sent either and must be the same on both ends.
void Engine::WriteCompactNetState(NET::BitStream& stream, bool extended) const {
  stream.WriteQuantizedFloat(m_sData.fRps, 0.0f, kCompactMaxRps, 6);
  stream.WriteQuantizedFloat(m_sData.clutch, 0.0f, 1.0f, 6);
  // Four signed bits cover -8 to 7, enough for reverse to sixth.
  stream.WriteInt8Bits(m_sData.iGear, 4);
  if (extended) {
    stream.WriteQuantizedFloat(m_sData.fTorqueEfficiency, 0.0f, 1.0f, 16);
    stream.WriteQuantizedFloat(m_sData.gearboxSynchronizerDamage, 0.0f, 1.0f, 16);
    stream.WriteUInt8Bits(static_cast<std::uint8_t>(GetBrokenGear()), 4);
  }
  if (m_turboCharger != nullptr) {
    stream.WriteQuantizedFloat(m_turboCharger->m_turbineRPM, 0.0f, kCompactMaxTurbineRpm, 16);
    stream.WriteQuantizedFloat(m_turboCharger->m_efficiency, 0.0f, 1.0f, 16);
  }
}

void Engine::ReadCompactNetState(NET::BitStream& stream, bool extended) {
  const float rps = stream.ReadQuantizedFloat(0.0f, kCompactMaxRps, 6);
  const float clutch = stream.ReadQuantizedFloat(0.0f, 1.0f, 6);
  const int gear = stream.ReadInt8Bits(4);
  // Preset with the present values, so a record without the extended part writes them back
  // unchanged.
  float efficiency = m_sData.fTorqueEfficiency, damage = m_sData.gearboxSynchronizerDamage;
  std::uint8_t broken = static_cast<std::uint8_t>(GetBrokenGear());
  if (extended) {
    efficiency = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
    damage = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
    broken = stream.ReadUInt8Bits(4);
  }
  float turbine = 0.0f, turboEfficiency = 1.0f;
  if (m_turboCharger != nullptr) {
    turbine = stream.ReadQuantizedFloat(0.0f, kCompactMaxTurbineRpm, 16);
    turboEfficiency = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
  }
  const int gears = m_psProperties != nullptr ? GetNumGears() : 0;
  if (gear < -1 || gear > gears || broken > kBrokenGearMask) stream.MarkFailed();
  if (stream.HasFailed()) return;
  m_sData.fRps = rps;
  m_sData.clutch = clutch;
  m_sData.iGear = static_cast<std::int8_t>(gear);
  m_sData.fTorqueEfficiency = efficiency;
  m_sData.gearboxSynchronizerDamage = damage;
  m_sData.gearState = static_cast<std::uint8_t>((m_sData.gearState & kStoppedBit) | broken);
  m_fGearRatio = RatioOf(gear);
  if (m_turboCharger != nullptr) {
    m_turboCharger->m_turbineRPM = turbine;
    m_turboCharger->m_efficiency = turboEfficiency;
  }
}

void Engine::SetPowerLoss(float loss) {
  // A loss of 0.25 leaves an efficiency of 0.75. The value is set, not accumulated, so a later
  // smaller loss restores power.
  m_sData.fTorqueEfficiency = 1.0f - std::clamp(loss, 0.0f, 1.0f);
}

void Engine::SetBlockedGear(int g) {
  // With six gears only 2 to 5 can be blocked. Passing 0 does not unblock; that takes Repair.
  if (g <= 1 || g >= GetNumGears()) return;
  m_sData.gearState = static_cast<std::uint8_t>((m_sData.gearState & ~kBrokenGearMask) | (g & kBrokenGearMask));
}

// Stored as given; 0 to 1 is the range that the compact state carries.
void Engine::SetSynchronizerDamage(float damage) { m_sData.gearboxSynchronizerDamage = damage; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Engine::Properties::GetMetadata() {
  using P = Properties;
  // The 30 matches the number of Add calls; the two descriptions below give more than they add (10
  // for 9, 20 for 18), so raise it when adding a property here.
  return DescribeClass<P, 30>({"Physics::Engine::Properties"}, [](ClassProperties& c) {
    c.Add<GInt>("iNumGears", PHYSICS_MEMBER(P, iNumGears));
    c.Add<GReal>("fRpmIdle", PHYSICS_MEMBER(P, fRpmIdle));
    c.Add<GReal>("fRpmLimiter", PHYSICS_MEMBER(P, fRpmLimiter));
    c.Add<GReal>("fRpmAutoLimiter", PHYSICS_MEMBER(P, fRpmAutoLimiter));
    c.Add<GReal>("fRpmOverRev", PHYSICS_MEMBER(P, fRpmOverRev));
    c.Add<GReal>("fMaxTorque", PHYSICS_MEMBER(P, fMaxTorque));
    // The curves are described as one flat array, mapping after mapping, which relies on the
    // two-dimensional array being contiguous.
    c.Add<GReal[kCurveCount * kCurvePoints]>("engineMappings", PHYSICS_MEMBER(P, engineMappings));
    c.Add<GInt>("defaultEngineMapping", PHYSICS_MEMBER(P, defaultEngineMapping));
    c.Add<GReal>("fNeutralReleaseThrottle", PHYSICS_MEMBER(P, fNeutralReleaseThrottle));
    c.Add<GReal>("fReleaseThrottle", PHYSICS_MEMBER(P, fReleaseThrottle));
    c.Add<GReal>("fChangeDownThrottle", PHYSICS_MEMBER(P, fChangeDownThrottle));
    c.Add<GReal>("zeroTorqueThrottle", PHYSICS_MEMBER(P, zeroTorqueThrottle));
    c.Add<GReal>("fFinalRatio", PHYSICS_MEMBER(P, fFinalRatio));
    c.Add<GReal[kRatioCount]>("afGearRatios", PHYSICS_MEMBER(P, afGearRatios));
    c.Add<GBool>("hasReverse", PHYSICS_MEMBER(P, hasReverse));
    c.Add<GReal>("fShiftTime", PHYSICS_MEMBER(P, fShiftTime));
    c.Add<GReal>("fInertia", PHYSICS_MEMBER(P, fInertia));
    c.Add<GReal>("fBackfireTorqueThreshold", PHYSICS_MEMBER(P, fBackfireTorqueThreshold));
    c.Add<GReal>("fBackfireTorqueDeltaDown", PHYSICS_MEMBER(P, fBackfireTorqueDeltaDown));
    c.Add<GReal>("fBackfireTimeThreshold", PHYSICS_MEMBER(P, fBackfireTimeThreshold));
    c.Add<GBool>("bBackfireGearUp", PHYSICS_MEMBER(P, bBackfireGearUp));
    c.Add<GBool>("bBackfireGearDown", PHYSICS_MEMBER(P, bBackfireGearDown));
    c.Add<GReal>("fBackfireMinRpm", PHYSICS_MEMBER(P, fBackfireMinRpm));
    c.Add<GReal>("fBackfireChance", PHYSICS_MEMBER(P, fBackfireChance));
    c.Add<GReal>("fBackfireEffectChance", PHYSICS_MEMBER(P, fBackfireEffectChance));
    c.Add<GBool>("hasTurbo", PHYSICS_MEMBER(P, hasTurbo));
    c.Add<GBool>("allowOverRevsOnDownShift", PHYSICS_MEMBER(P, allowOverRevsOnDownShift));
    c.Add<GReal>("automaticGearOverrideTime", PHYSICS_MEMBER(P, automaticGearOverrideTime));
    c.Add<GReal>("overRevChangeOverrideTime", PHYSICS_MEMBER(P, overRevChangeOverrideTime));
    c.Add<GReal>("overRevChangeRpmThreshold", PHYSICS_MEMBER(P, overRevChangeRpmThreshold));
  });
}

KIV::Metadata::Class* Engine::SBackupable::GetMetadata() {
  using S = SBackupable;
  // gearState is not among the properties; the broken gear and the stopped bit travel through the
  // net methods instead.
  return DescribeClass<S, 10>({"Physics::Engine::SBackupable"}, [](ClassProperties& c) {
    c.Add<GReal>("fRps", PHYSICS_MEMBER(S, fRps));
    c.Add<GReal>("clutch", PHYSICS_MEMBER(S, clutch));
    c.Add<GReal>("fShiftTime", PHYSICS_MEMBER(S, fShiftTime));
    c.Add<GReal>("fTorque", PHYSICS_MEMBER(S, fTorque));
    c.Add<GReal>("fTorqueEfficiency", PHYSICS_MEMBER(S, fTorqueEfficiency));
    c.Add<GReal>("gearboxSynchronizerDamage", PHYSICS_MEMBER(S, gearboxSynchronizerDamage));
    c.Add<GInt8>("iGear", PHYSICS_MEMBER(S, iGear));
    c.Add<GUInt8>("currentMapping", PHYSICS_MEMBER(S, currentMapping));
    c.Add<GReal>("overLimitTime", PHYSICS_MEMBER(S, overLimitTime));
  });
}

KIV::Metadata::Class* Engine::GetMetadata() {
  using E = Engine;
  return DescribeClass<E, 20>({"Physics::Engine"}, [](ClassProperties& c) {
    c.Add<SBackupable>("m_sData", PHYSICS_MEMBER(E, m_sData));
    c.Add<GReal>("m_fThrottle", PHYSICS_MEMBER(E, m_fThrottle));
    c.Add<GReal>("m_fGearRatio", PHYSICS_MEMBER(E, m_fGearRatio));
    c.Add<GReal>("m_fClutchSlip", PHYSICS_MEMBER(E, m_fClutchSlip));
    c.Add<GReal>("m_rpsIdle", PHYSICS_MEMBER(E, m_rpsIdle));
    c.Add<GReal>("m_rpsLimiter", PHYSICS_MEMBER(E, m_rpsLimiter));
    c.Add<GReal>("m_rpsAutoLimiter", PHYSICS_MEMBER(E, m_rpsAutoLimiter));
    c.Add<GReal>("m_rpsOverRev", PHYSICS_MEMBER(E, m_rpsOverRev));
    c.Add<GBool>("m_bIsRpsOverLimiter", PHYSICS_MEMBER(E, m_bIsRpsOverLimiter));
    c.Add<GReal>("m_fMaxTorqueRps", PHYSICS_MEMBER(E, m_fMaxTorqueRps));
    c.Add<GReal>("m_fOldTorque", PHYSICS_MEMBER(E, m_fOldTorque));
    c.Add<GReal>("m_fBackfireTimeAccumulator", PHYSICS_MEMBER(E, m_fBackfireTimeAccumulator));
    c.Add<GReal>("m_intakeManifoldPressure", PHYSICS_MEMBER(E, m_intakeManifoldPressure));
    c.Add<GReal>("m_exhaustManifoldPressure", PHYSICS_MEMBER(E, m_exhaustManifoldPressure));
    c.Add<GReal>("m_loadPercentage", PHYSICS_MEMBER(E, m_loadPercentage));
    c.Add<Properties*>("m_psProperties", PHYSICS_MEMBER(E, m_psProperties));
    c.Add<TurboCharger*>("m_turboCharger", PHYSICS_MEMBER(E, m_turboCharger));
    c.Add<GReal>("m_antiLagIntervention", PHYSICS_MEMBER(E, m_antiLagIntervention));
  });
}

#pragma GCC diagnostic pop

}  // namespace Physics
