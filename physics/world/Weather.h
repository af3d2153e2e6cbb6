#pragma once
// Physics::WeatherRecord: the world's temperatures and its slowly wandering drift (the offset that
// animated grass and cloth sway by). The drift is driven by the record's own minimal-standard
// generator, so one seed gives one drift.
#include <cstdint>

#include "genericlib/math/GVector.h"

namespace Physics {

struct WeatherRecord {
  explicit WeatherRecord(int32_t seed);

  // Advances the drift by dt seconds; the velocity changes once per second of simulated time.
  void Step(float dt);

  int32_t randomState;
  float airTemperature = 20.0f;
  float groundTemperature = 22.0f;
  float value60 = 60.0f;
  float value1022 = 1022.0f;
  float value09 = 0.9f;
  KIV::GVector3 driftOffset;
  KIV::GVector3 driftVelocity;
  float driftTimer = 0.0f;

 private:
  float DrawComponent();
};

}  // namespace Physics
