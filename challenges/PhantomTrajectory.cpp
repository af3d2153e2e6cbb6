/*
 * Turns a recorded ghost run into a list of poses for drawing its trail. Build walks the recording
 * at a fixed time step, blends the two frames around each moment, lays the result on the terrain
 * when a follower has a valid height, and drops samples too close to the last kept one. The step,
 * spacing and jump height come from a configuration read from XML.
 */
#include "challenges/PhantomTrajectory.h"

#include <cmath>
#include <cstddef>

#include "gamelib/replay/VehicleReplay.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/terrain/Terrain.h"

namespace {

constexpr const char* kConfigurationFile = "Data/PhantomSplineConfiguration.xml";

KIV::GVector3 Row(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Poses keep one vector per row: right, up and forward in rows 0 to 2 with w 0, and the position
// in row 3 with w 1.
void SetRow(KIV::GMatrix& m, int row, const KIV::GVector3& v, float w) {
  m.m[row][0] = v.x;
  m.m[row][1] = v.y;
  m.m[row][2] = v.z;
  m.m[row][3] = w;
}

// A control held by both frames, or by the nearer one.
bool Blended(bool a, bool b, float u) { return (a && b) || (a && u <= 0.5f) || (b && u >= 0.5f); }

}  // namespace

bool ReadPhantomSplineConfiguration(const char* path, PhantomSplineConfiguration& config) {
  // Reading goes into a copy, so a failed read leaves the caller's configuration untouched.
  PhantomSplineConfiguration read = config;
  XmlMetadataReader reader;
  if (path == nullptr || reader.ReadFile(path, &read, PhantomSplineConfiguration::GetMetadata()) == nullptr) {
    return false;
  }
  // Written as a negation so that a NaN is replaced too, along with zero and negative values.
  if (!(read.samplesTimeDistance > 0.0f)) read.samplesTimeDistance = 0.5f;
  config = read;
  return true;
}

const PhantomSplineConfiguration& LoadPhantomSplineConfiguration() {
  // Read once, by the first caller; a caller on another thread waits for it.
  static const PhantomSplineConfiguration s_config = [] {
    PhantomSplineConfiguration config;
    // The result is ignored on purpose: after a failure the structure's default values are used,
    // and the file is not tried again.
    ReadPhantomSplineConfiguration(kConfigurationFile, config);
    return config;
  }();
  return s_config;
}

PhantomTrajectory::Sample PhantomTrajectory::Interpolate(const SinglePlayerGhostState& a,
                                                          const SinglePlayerGhostState& b, float u) const {
  Sample sample;
  const KIV::GQuaternion orientation = KIV::GQuaternion::Slerp(a.Orientation, b.Orientation, u);
  orientation.ToMatrix(sample.pose);
  const KIV::GVector3 position{a.Position.x + (b.Position.x - a.Position.x) * u,
                               a.Position.y + (b.Position.y - a.Position.y) * u,
                               a.Position.z + (b.Position.z - a.Position.z) * u};
  for (int row = 0; row < 3; ++row) sample.pose.m[row][3] = 0.0f;
  SetRow(sample.pose, 3, position, 1.0f);
  // A control held in one frame only lasts up to and including the midpoint on that frame's side:
  // with throttle in a alone, u = 0.5 still sets the flag and u = 0.6 does not. The time is not
  // set here; Build fills it in.
  sample.flags = static_cast<KIV::uint8>((Blended(a.m_bThrottle, b.m_bThrottle, u) ? kThrottle : 0u) |
                                         (Blended(a.m_bFrontBrake, b.m_bFrontBrake, u) ? kFrontBrake : 0u) |
                                         (Blended(a.m_bRearBrake, b.m_bRearBrake, u) ? kRearBrake : 0u));
  sample.raceDistance = a.m_fRaceDistance + (b.m_fRaceDistance - a.m_fRaceDistance) * u;
  return sample;
}

PhantomTrajectory::Sample PhantomTrajectory::InterpolateOnGround(const SinglePlayerGhostState& a,
                                                                  const SinglePlayerGhostState& b, float u,
                                                                  CollisionLib::TerrainFollower& follower) const {
  Sample sample = Interpolate(a, b, u);
  // The recorded position is kept aside, because row 3 is overwritten with the ground point below
  // and the jump test needs the original height.
  const KIV::GVector3 position = Row(sample.pose, 3);
  follower.MoveTo(position);
  const KIV::GVector3 normal = follower.GetNormal();
  KIV::GVector3 right;
  KIV::GVector3 forward;
  Row(sample.pose, 2).Cross(right, normal);
  // For unit vectors this length is the sine of the angle between forward and normal, so the limit
  // is about 0.06 degrees. Below it, normalising would divide by almost nothing and give a
  // meaningless axis.
  if (right.Length() < 0.001f) {
    // Forward along the normal: build the frame from the right axis instead.
    Row(sample.pose, 0).Cross(forward, normal);
    forward.Normalize();
    forward.Cross(right, normal);
  } else {
    right.Normalize();
    // The result is the recorded forward direction flattened into the ground plane. It needs no
    // normalising, being the product of two perpendicular unit vectors.
    normal.Cross(forward, right);
  }
  SetRow(sample.pose, 0, right, 0.0f);
  SetRow(sample.pose, 1, normal, 0.0f);
  SetRow(sample.pose, 2, forward, 0.0f);
  const KIV::GVector3 ground = follower.GetPosition();
  SetRow(sample.pose, 3, ground, 1.0f);
  // The sample itself stays on the ground; a jump survives only as this flag. Recorded at height
  // 2.0 over ground at 1.2, with minJumpHeight 0.5, the gap of 0.8 sets it.
  if (position.y - ground.y > m_config.minJumpHeight) sample.flags |= kAirborne;
  return sample;
}

void PhantomTrajectory::Build(const replay::VehicleReplay<SinglePlayerGhostState>& recording,
                              CollisionLib::Terrain* terrain) {
  m_Samples.Clear();
  // Taken before the early return, so even an empty trajectory carries the version of the
  // recording it was built from.
  m_uVersion = recording.GetVersion();
  const KIV::int32 count = recording.GetFrameCount();
  const KIV::uint32 rate = recording.GetFramesPerSecond();
  // Blending needs a pair of frames, and a rate of 0 would spoil the division below.
  if (count < 2 || rate == 0) return;
  m_Samples.Reserve(count);
  const double frameTime = 1.0 / rate;
  // The step must be positive: with 0, s would never advance and the loop would not end.
  const double step = m_config.samplesTimeDistance > 0.0f ? m_config.samplesTimeDistance : 0.5;
  const SinglePlayerGhostState* first = recording.GetFrame(0);
  CollisionLib::TerrainFollower* follower =
      terrain != nullptr && first != nullptr ? terrain->CreateFollowerAt(first->Position.x, first->Position.z) : nullptr;
  const float minDistance2 = m_config.minSamplesSpaceDistance * m_config.minSamplesSpaceDistance;

  KIV::int32 index = 0;
  // index only moves forward and marks the frame at or before s. With 11 frames at 10 per second
  // and a step of 0.25, s = 0.25 gives index 2 and u = 0.5. At s = 1.0 the strict comparison keeps
  // index 9 with u = 1, so the last frame is still used; 1.25 ends the loop.
  for (double s = 0.0;; s += step) {
    while (index < count - 1 && s > (index + 1) * frameTime) ++index;
    if (index >= count - 1) break;
    const SinglePlayerGhostState* a = recording.GetFrame(index);
    const SinglePlayerGhostState* b = recording.GetFrame(index + 1);
    const float u = static_cast<float>((s - index * frameTime) / frameTime);
    Sample sample = follower != nullptr && follower->HasValidHeight() ? InterpolateOnGround(*a, *b, u, *follower)
                                                                     : Interpolate(*a, *b, u);
    sample.time = static_cast<float>(s);
    if (!m_Samples.IsEmpty()) {
      KIV::GVector3 d;
      // Measured from the last kept sample, not the last tried one, so slow riding still adds up.
      // With a minimum of 1 and moves of 0.4, the samples at 0.4 and 0.8 are dropped and the one
      // at 1.2 is kept. Kept samples are therefore unevenly spaced in time, and each needs its own
      // time value.
      Row(sample.pose, 3).Subtract(Row(m_Samples[m_Samples.Count() - 1].pose, 3), d);
      if (!(d.LengthSquared() > minDistance2)) continue;
    }
    m_Samples.PushBack(sample);
  }
  delete follower;  // terrains make their followers with new
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PhantomSplineConfiguration::GetMetadata() {
  using C = PhantomSplineConfiguration;
  // The 3 equals the number of properties added, whose names are the ones looked up when the XML
  // is read.
  return DescribeClass<C, 3>({"PhantomSplineConfiguration"}, [](ClassProperties& p) {
    p.Add<GReal>("samplesTimeDistance", offsetof(C, samplesTimeDistance), sizeof(GReal));
    p.Add<GReal>("minSamplesSpaceDistance", offsetof(C, minSamplesSpaceDistance), sizeof(GReal));
    p.Add<GReal>("minJumpHeight", offsetof(C, minJumpHeight), sizeof(GReal));
  });
}

#pragma GCC diagnostic pop
