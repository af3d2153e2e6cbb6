/*
 * Turns one frame of raw control bytes into the bytes the vehicle receives, using one of four
 * device tuning sets. Filter shapes the six axes through their dead zones and curves, runs the
 * steer value through a damped oscillator, then limits how fast throttle and brakes may change.
 * The oscillator and the three limited levels carry over from call to call, so Filter depends on
 * its call history as well as its input. SelectSet must have picked a set before the tuning
 * counts; until then built-in defaults apply and the oscillator is bypassed.
 */
#include "vehicle/InputFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "physics/world/World.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

KIV::Metadata::Class* InputFilter::AxisFilterProperties::GetMetadata() {
  using T = AxisFilterProperties;
  return DescribeClass<T, 3>({"InputFilter::AxisFilterProperties"}, [](ClassProperties& p) {
    p.Add<GReal>("LowDeadZone", offsetof(T, LowDeadZone), sizeof(GReal));
    p.Add<GReal>("HighDeadZone", offsetof(T, HighDeadZone), sizeof(GReal));
    p.Add<GReal>("Linearity", offsetof(T, Linearity), sizeof(GReal));
  });
}

KIV::Metadata::Class* InputFilter::Properties::GetMetadata() {
  using T = Properties;
  // The 18 is the axis array plus the seventeen reals below, so a new property changes the count
  // too.
  return DescribeClass<T, 18>({"InputFilter::Properties"}, [](ClassProperties& p) {
    p.Add<AxisFilterProperties>("AxesProperties", offsetof(T, AxesProperties), sizeof(T::AxesProperties));
// The member's own name becomes the property name, so renaming a member also renames it in the
// data.
#define ZEPH_FILTER_REAL(name) p.Add<GReal>(#name, offsetof(T, name), sizeof(GReal))
    ZEPH_FILTER_REAL(SteerK);
    ZEPH_FILTER_REAL(SteerDamp);
    ZEPH_FILTER_REAL(SteerLinearity);
    ZEPH_FILTER_REAL(SteerSpeedResponseFactor);
    ZEPH_FILTER_REAL(SteerSpeedMultiplier);
    ZEPH_FILTER_REAL(SteerMultiplier);
    ZEPH_FILTER_REAL(ExtraSteerAngle);
    ZEPH_FILTER_REAL(OverSteerMultiplier);
    ZEPH_FILTER_REAL(RealigningOverSteerMultiplier);
    ZEPH_FILTER_REAL(SteerBrakeMultiplier);
    ZEPH_FILTER_REAL(CountersteerSpeedMultiplier);
    ZEPH_FILTER_REAL(ThrottleMaxDeltaPerSecondUp);
    ZEPH_FILTER_REAL(ThrottleMaxDeltaPerSecondDown);
    ZEPH_FILTER_REAL(BrakeMaxDeltaPerSecondUp);
    ZEPH_FILTER_REAL(BrakeMaxDeltaPerSecondDown);
    ZEPH_FILTER_REAL(HandBrakeMaxDeltaPerSecondUp);
    ZEPH_FILTER_REAL(HandBrakeMaxDeltaPerSecondDown);
#undef ZEPH_FILTER_REAL
  });
}

void InputFilter::SetDeviceProperties(const Properties (&blocks)[kDeviceCount]) {
  for (int device = 0; device < kDeviceCount; ++device) m_deviceProperties[device] = blocks[device];
  // A new vehicle's blocks: the selected set is taken up again whole.
  const int selected = m_selected;
  // Without this reset SelectSet would see the same index and return early, leaving shapers and
  // oscillator on the old blocks. If no set was selected, SelectSet(-1) does nothing and none
  // stays selected.
  m_selected = -1;
  SelectSet(selected);
}

namespace {

float SignOf(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// sign(e) * |e|^exponent
float Curved(float e, float exponent) { return SignOf(e) * std::pow(std::fabs(e), exponent); }

// Clamps, then truncates: 0.5 gives 63, and 1 or more gives 127, which also fits a signed byte.
KIV::uint8 UnsignedByte(float v) { return static_cast<KIV::uint8>(std::clamp(v, 0.0f, 1.0f) * 127.0f); }

}  // namespace

// Sorts the equation by the sign of q = K - D²/4. With K = 100, D = 12 gives sigma -6, q 64 and
// omega 8 (under-damped); D = 25 gives q -56.25 and roots -5 and -20 (over-damped); D = 20 gives q
// 0 (critical). Value and rate are kept, so a new set takes over mid-motion.
void InputFilter::Oscillator::Derive(float stiffness, float damping) {
  k = stiffness;
  damp = damping;
  if (k == 0.0f) {
    kind = kBypassed;
    return;
  }
  sigma = -damp * 0.5f;
  const float q = k - damp * damp * 0.25f;
  if (q > 0.0f) {
    kind = kUnderDamped;
    omega = std::sqrt(q);
  } else if (q < 0.0f) {
    kind = kOverDamped;
    rootA = sigma + std::sqrt(-q);
    rootB = sigma - std::sqrt(-q);
  } else {
    kind = kCritical;
  }
}

// Solves the motion exactly for a target held constant during h, so the result does not degrade
// with long frames as a numeric integration would.
float InputFilter::Oscillator::Step(float target, float h) {
  if (kind == kBypassed) {
    value = target;
    rate = 0.0f;
    acceleration = 0.0f;
    return value;
  }
  if (!(h > 0.0f)) return value;  // no time passes
  const float oldRate = rate;
  {
    const float y0 = value - target;
    const float v0 = rate;
    float y = 0.0f;
    float v = 0.0f;
    if (kind == kUnderDamped) {
      // b is chosen so that the solution starts with rate v0: sigma * y0 + omega * b = v0.
      const float b = (v0 - sigma * y0) / omega;
      const float decay = std::exp(sigma * h);
      const float c = std::cos(omega * h);
      const float s = std::sin(omega * h);
      y = decay * (y0 * c + b * s);
      v = decay * ((sigma * y0 + omega * b) * c + (sigma * b - omega * y0) * s);
    } else if (kind == kOverDamped) {
      // c1 and c2 split the start state over the two roots: they sum to y0, and rootA * c1 + rootB
      // * c2 equals v0.
      const float c1 = (v0 - rootB * y0) / (rootA - rootB);
      const float c2 = y0 - c1;
      const float ea = std::exp(rootA * h);
      const float eb = std::exp(rootB * h);
      y = c1 * ea + c2 * eb;
      v = rootA * c1 * ea + rootB * c2 * eb;
    } else {
      const float slope = v0 - sigma * y0;
      const float decay = std::exp(sigma * h);
      y = (y0 + slope * h) * decay;
      v = (slope + sigma * (y0 + slope * h)) * decay;
    }
    value = target + y;
    rate = v;
  }
  acceleration = (rate - oldRate) / h;
  return value;
}

const InputFilter::Properties& InputFilter::Selected() const {
  static const Properties kDefaults;
  return m_selected >= 0 ? m_deviceProperties[m_selected] : kDefaults;
}

void InputFilter::ShapeAxes(const Properties& set) {
  for (int axis = 0; axis < kAxisCount; ++axis) {
    const AxisFilterProperties& p = set.AxesProperties[axis];
    m_shapers[axis].SetBounds(p.LowDeadZone, p.HighDeadZone);
    m_shapers[axis].GetCurve().SetExponent(p.Linearity);
  }
}

void InputFilter::SelectSet(int index) {
  if (index < 0 || index >= kDeviceCount || index == m_selected) return;
  m_selected = index;
  const Properties& set = m_deviceProperties[index];
  m_steer.Derive(set.SteerK, set.SteerDamp);
  ShapeAxes(set);
}

void InputFilter::SetProperties(int index, const Properties& properties) {
  if (index < 0 || index >= kDeviceCount) return;
  m_deviceProperties[index] = properties;
  if (index == m_selected) ShapeAxes(properties);
}

float InputFilter::RateLimited(float previous, float next, float up, float down, float dt) {
  return next > previous ? std::min(next, previous + up * dt) : std::max(next, previous - down * dt);
}

// Returns a steering angle, not a fraction. The base limit shrinks with speed: at standstill atan2
// gives about 1.57 for a positive wheelbase, while a wheelbase of 1.4 with scaled = 10 gives
// atan2(2.1, 100), about 0.021.
float InputFilter::SpeedDependentStep(float e, int brake, float dt) {
  const Properties& P = Selected();
  const Physics::Vehicle& v = *m_vehicle;
  m_rawSteer = e;
  const float speed = v.m_fSpeed;
  // The world is in metres: its scale is 1.
  const float scaled = P.SteerSpeedMultiplier * speed;
  float limit = std::atan2(v.m_wheelbase * 1.5f, scaled * scaled) * P.SteerMultiplier + P.ExtraSteerAngle;
  // The brake is the shaped level in 0..127, before its rate limit.
  if (brake > 10) limit *= P.SteerBrakeMultiplier;
  const KIV::GVector3& velocity = v.m_reference.m_linearVelocity;
  const KIV::GVector3 heading = v.m_reference.GetAxis(2);
  const float ground = velocity.x * velocity.x + velocity.z * velocity.z;
  const float side = heading.z * velocity.x - heading.x * velocity.z;  // (heading x velocity).y
  // Steering against the sideways slide may widen the limit up to a multiple of the slip angle.
  // The ground test also keeps length above 1, so the division below is well defined.
  if (ground > 1.0f && SignOf(side) == -SignOf(e) && e != 0.0f) {
    const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const float dot = (velocity.x * heading.x + velocity.y * heading.y + velocity.z * heading.z) / length;
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float beta = std::acos(std::clamp(dot, -1.0f, 1.0f));
    const float yaw = v.m_reference.m_angularVelocity.y;
    const float m = SignOf(yaw) == SignOf(e) ? P.OverSteerMultiplier : P.RealigningOverSteerMultiplier;
    limit = std::max(limit, beta * m);
  }
  // Comes after the additions and the slide widening, so none of them can exceed the vehicle's own
  // maximum.
  limit = std::min(limit, v.m_fMaxSteer);
  m_steeringLimit = limit;
  const float curved = Curved(e, P.SteerLinearity);
  const float target = curved * limit;
  // With a threshold of 0, a steer already beyond its target, such as 0.3 against 0.1, also gets
  // the countersteer speed.
  const bool overshoot = P.CountersteerThreshold == 0.0f && std::fabs(m_steer.value) > std::fabs(target);
  const bool against = SignOf(m_steer.value) == -SignOf(target) && m_steer.value != 0.0f &&
                       std::fabs(curved) >= P.CountersteerThreshold;
  const float g = overshoot || against ? P.CountersteerSpeedMultiplier : 1.0f;
  const float j = std::clamp(speed * 0.01f, 0.0f, 1.0f);
  // Response is tuned by stretching time, not by altering the oscillator's constants. At speed 50,
  // j is 0.5, so a response factor of 0.4 scales dt by 0.7. Unless the oscillator is bypassed, a
  // scaled step of 0 holds the steering where it is.
  return m_steer.Step(target, dt * g * (P.SteerSpeedResponseFactor * j + (1.0f - j)));
}

Physics::Vehicle::Input InputFilter::Filter(const Physics::Vehicle::Input& in, float dt) {
  const Properties& P = Selected();
  Physics::Vehicle::Input out = in;
  // Throttle and brakes: 0..127.
  KIV::uint8* levels[3] = {&out.cThrottle, &out.cFrontBrake, &out.cRearBrake};
  for (int axis = 0; axis < 3; ++axis) {
    *levels[axis] = UnsignedByte(m_shapers[axis].Evaluate(*levels[axis] / 127.0f));
  }
  // Steer and the two signed controls keep their sign.
  KIV::int8* signedAxes[3] = {&out.cSteer, &out.cDriver, &out.cWeight};
  // The shapers see magnitudes only, and the sign is put back afterwards. Index kSteer + i relies
  // on the steer, driver and weight controls matching axes 3, 4 and 5.
  for (int i = 0; i < 3; ++i) {
    const float raw = *signedAxes[i];
    const float shaped = m_shapers[kSteer + i].Evaluate(std::fabs(raw) / 127.0f);
    *signedAxes[i] = static_cast<KIV::int8>(SignOf(raw) * static_cast<float>(UnsignedByte(shaped)));
  }

  const float e = out.cSteer / 127.0f;
  float steer = 0.0f;
  // The oscillator holds an angle in the first branch and a fraction of full steer in the second,
  // so its saved value only has meaning together with this mode.
  if (m_speedDependentSteering && m_vehicle != nullptr) {
    const float maxAngle = m_vehicle->m_fMaxSteer;
    const float angle = SpeedDependentStep(e, out.cFrontBrake, dt);
    steer = maxAngle != 0.0f ? angle / maxAngle : 0.0f;
  } else {
    steer = m_steer.Step(Curved(e, P.SteerLinearity), dt);
  }
  // An under-damped oscillator can overshoot its target, hence the clamp. Full steer comes out as
  // 126, half as 63.
  out.cSteer = static_cast<KIV::int8>(std::clamp(steer, -1.0f, 1.0f) * 126.0f);

  // The limiter works on the stored float, not the byte: at 0.5 per second and dt 0.01 a step is
  // 0.005, less than one byte step of 1/127, and would be lost to truncation.
  m_throttle = RateLimited(m_throttle, out.cThrottle / 127.0f, P.ThrottleMaxDeltaPerSecondUp,
                           P.ThrottleMaxDeltaPerSecondDown, dt);
  m_brake = RateLimited(m_brake, out.cFrontBrake / 127.0f, P.BrakeMaxDeltaPerSecondUp, P.BrakeMaxDeltaPerSecondDown, dt);
  m_handBrake = RateLimited(m_handBrake, out.cRearBrake / 127.0f, P.HandBrakeMaxDeltaPerSecondUp,
                            P.HandBrakeMaxDeltaPerSecondDown, dt);
  out.cThrottle = UnsignedByte(m_throttle);
  out.cFrontBrake = UnsignedByte(m_brake);
  out.cRearBrake = UnsignedByte(m_handBrake);
  return out;
}

namespace {
// Initialising this array registers both classes at start-up, the axis record before the one that
// embeds it.
[[maybe_unused]] const KIV::Metadata::Class* const g_InputFilterClasses[] = {
    InputFilter::AxisFilterProperties::GetMetadata(),
    InputFilter::Properties::GetMetadata(),
};
}  // namespace
