#pragma once
// Small pieces the game's bike input handlers share.
#include <algorithm>
#include <cmath>

#include "net/BitStream.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/World.h"

namespace Physics {

inline float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// v at unit length; the zero vector stays zero.
inline KIV::GVector3 NormalisedOrZero(const KIV::GVector3& v) {
  const float length = std::sqrt(physics_math::LengthSquared(v));
  return length > 0.0f ? physics_math::operator*(v, 1.0f / length) : KIV::GVector3{};
}

// The simulation's step (1/60 s without a world).
inline float StepTimeOf(const Vehicle* vehicle) {
  const World* world = vehicle != nullptr ? vehicle->GetWorld() : nullptr;
  return world != nullptr ? world->GetFixedTimeStep() : 1.0f / 60.0f;
}

// Network-state reads that take a whole state or none: a stream that runs out leaves the handler as
// it was (its state is written aside first and read back).
template <class Write, class Read>
void ReadWholeNetState(NET::BitStream& stream, Write&& write, Read&& read) {
  NET::BitStream before;
  write(before);
  before.SetPosition(0);
  read(stream);
  if (stream.HasFailed()) read(before);
}

}  // namespace Physics
