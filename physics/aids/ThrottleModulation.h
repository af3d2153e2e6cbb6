#pragma once
// The throttle cut shared by the traction and launch controls: the driven wheels' spin and the
// modulation that follows it. Internal to the two aids.
#include "physics/vehicle/Vehicle.h"

namespace Physics {
namespace throttle_aid {

struct Tuning {
  float threshold;   // spin above which the aid may cut
  float downFactor;  // spin growth that triggers a further cut
  float upFactor;    // spin decay that allows a partial recovery
  float minimum;     // lowest modulation
  float upSmoothing;
  float downSmoothing;
  float weight;      // share of the cut applied to the throttle
  bool needsGear;    // the traction control acts only in gear
};

// The largest longitudinal slip of the driven wheels while the throttle exceeds the front brake,
// else 0.
float MeasureSpin(const Vehicle& vehicle);

// One step of the modulation M against the previous spin, applied to the vehicle's throttle; the
// new spin becomes the previous one. Answers whether the aid intervenes (M below 1).
bool Update(Vehicle& vehicle, const Tuning& tuning, float& modulation, float& previousSpin);

}  // namespace throttle_aid
}  // namespace Physics
