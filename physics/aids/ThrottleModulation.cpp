/*
 * Measures the spin of the driven wheels and turns it into a modulation that scales the throttle
 * in place; the caller keeps the modulation and the previous spin between calls.
 */
#include "physics/aids/ThrottleModulation.h"

#include <algorithm>

namespace Physics {
namespace throttle_aid {

float MeasureSpin(const Vehicle& vehicle) {
  float s = 0.0f;
  if (!(vehicle.m_fThrottle > vehicle.m_fFrontBrake)) return s;
  for (KIV::uint32 i = 0; i < vehicle.GetNumWheels(); ++i) {
    const Wheel& wheel = *vehicle.GetWheel(i);
    if (wheel.m_poProperties != nullptr && wheel.m_poProperties->bTractive) s = std::max(s, wheel.m_fLongitudinalSlip);
  }
  return s;
}

bool Update(Vehicle& vehicle, const Tuning& t, float& m, float& previousSpin) {
  const float s = MeasureSpin(vehicle);
  // Full release is the target unless a branch below picks another, so touching a brake also lets
  // the cut fade out.
  float f = 1.0f;
  if (vehicle.m_fThrottle > 0.001f && vehicle.m_fFrontBrake < 0.001f && vehicle.m_fRearBrake < 0.001f &&
      (!t.needsGear || vehicle.GetEngine().GetGear() != 0)) {
    if (s > t.threshold && s > t.downFactor * previousSpin) {
      f = m * 0.5f;
    } else if (s < t.upFactor * previousSpin) {
      f = m * 0.5f + 0.5f;
    }
  }
  if (f > m) {
    // Smoothing is the share of the old distance kept: from 0 towards 1, a value of 0.25 gives
    // 0.75, and 0 jumps straight to the target.
    m = f + (m - f) * t.upSmoothing;
    // Smoothing alone only approaches 1, so without this snap the aid would go on reporting that
    // it intervenes.
    if (m > 0.999f) m = 1.0f;
  } else if (f < m) {
    m = f + (m - f) * t.downSmoothing;
    if (m < t.minimum + 0.001f) m = t.minimum;
  }
  vehicle.m_fThrottle *= 1.0f + (m - 1.0f) * t.weight;
  previousSpin = s;
  return m != 1.0f;
}

}  // namespace throttle_aid
}  // namespace Physics
