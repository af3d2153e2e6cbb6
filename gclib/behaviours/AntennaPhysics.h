#pragma once
// The antennas' swing: each antenna has a longitudinal and a lateral damped spring, driven by how far
// its reference point moved along the vehicle's forward and side axes; the spring's deflection bends the
// antenna's bones. AntennaPhysicData is the tuning record an antenna reads ("GCLib::AntennaPhysicData").
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace GCLib {

struct AntennaPhysicData {
  float LongitudinalBounds = 0.1f;
  float LongitudinalStiffness = 50.0f;
  float LongitudinalFriction = 3.0f;
  float LateralBounds = 0.1f;
  float LateralStiffness = 50.0f;
  float LateralFriction = 5.0f;
  float Mass = 0.5f;

  // Values that would make the step infinite or undefined (a mass of 0 or less, non-finite values,
  // negative bounds, stiffness or friction) take those of previous, with a warning; true when all
  // were kept.
  bool KeepSound(const AntennaPhysicData& previous);
  static KIV::Metadata::Class* GetMetadata();
};

// One axis of an antenna.
struct AntennaSpring {
  float x = 0.0f;  // deflection
  float v = 0.0f;
  float a = 0.0f;
  float m = 1.0f;
  float k = 1.0f;
  float c = 1.0f;
  float b = 0.0f;  // bound of the deflection
  float f = 0.15915494f;  // sqrt(k / m) / (2 pi): the largest time step taken

  // Mass, stiffness, friction and bound; f follows. A mass of 0 or less keeps the current one.
  void Set(float mass, float stiffness, float friction, float bound);
  void Restart() { x = v = a = 0.0f; }
};

// One step of the spring towards the move u over t seconds; a step that leaves the finite numbers
// puts the spring at rest.
void SpringStep(AntennaSpring& s, float u, float t);

}  // namespace GCLib
