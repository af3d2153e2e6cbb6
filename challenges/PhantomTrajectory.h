#pragma once
// PhantomTrajectory: a recorded ghost's path resampled at a fixed time step and laid on the ground,
// for drawing. Each sample keeps the pose, the rider's controls and whether the bike was in the air.
// The sampling is configured once per run by "Data/PhantomSplineConfiguration.xml".
#include "challenges/Phantom.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace CollisionLib {
class Terrain;
class TerrainFollower;
}  // namespace CollisionLib
namespace replay {
template <class T>
class VehicleReplay;
}

struct PhantomSplineConfiguration {
  float samplesTimeDistance = 0.5f;      // seconds between samples
  float minSamplesSpaceDistance = 1.0f;  // metres: a closer sample is dropped
  float minJumpHeight = 0.2f;            // metres above the ground: airborne
  static KIV::Metadata::Class* GetMetadata();
};

// Reads the file into config; a "samplesTimeDistance" of 0 or less keeps 0.5 (the sampling would
// never advance). False (config unchanged) when the file cannot be read.
bool ReadPhantomSplineConfiguration(const char* path, PhantomSplineConfiguration& config);
// The program's configuration, read from "Data/PhantomSplineConfiguration.xml" on the first call
// (the defaults when the file is missing or unreadable).
const PhantomSplineConfiguration& LoadPhantomSplineConfiguration();

class PhantomTrajectory {
 public:
  static constexpr KIV::uint8 kThrottle = 1u;
  static constexpr KIV::uint8 kFrontBrake = 2u;
  static constexpr KIV::uint8 kRearBrake = 4u;
  static constexpr KIV::uint8 kAirborne = 8u;

  struct Sample {
    KIV::GMatrix pose;  // rows: right, up, forward axes, position (fourth word 1)
    KIV::uint8 flags = 0;
    float raceDistance = 0.0f;
    float time = 0.0f;  // seconds into the recording
  };

  explicit PhantomTrajectory(const PhantomSplineConfiguration& config) : m_config(config) {}
  PhantomTrajectory() : PhantomTrajectory(LoadPhantomSplineConfiguration()) {}

  // Resamples the recording (its position untouched); on the terrain's ground when one is given and
  // its follower stands on valid ground. Fewer than two frames, or a frame rate of 0, give no sample.
  void Build(const replay::VehicleReplay<SinglePlayerGhostState>& recording, CollisionLib::Terrain* terrain);
  // The pose between frames a and b at u (0..1): orientation blended, position linear, never airborne.
  Sample Interpolate(const SinglePlayerGhostState& a, const SinglePlayerGhostState& b, float u) const;
  // The same pose laid on the ground under it, up along the ground normal; airborne when the pose
  // is more than "minJumpHeight" above the ground.
  Sample InterpolateOnGround(const SinglePlayerGhostState& a, const SinglePlayerGhostState& b, float u,
                             CollisionLib::TerrainFollower& follower) const;

  const KIV::CGrowableArray<Sample>& GetSamples() const { return m_Samples; }
  KIV::uint32 GetVersion() const { return m_uVersion; }
  const PhantomSplineConfiguration& GetConfiguration() const { return m_config; }

 private:
  PhantomSplineConfiguration m_config;
  KIV::CGrowableArray<Sample> m_Samples;
  KIV::uint32 m_uVersion = 0;
};
