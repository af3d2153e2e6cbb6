// The phantom trajectory: resampling a recorded ghost, the control flags between frames, the pose on
// the ground, and its configuration file.
#include <gtest/gtest.h>

#include <cmath>

#include "challenges/PhantomTrajectory.h"
#include "gamelib/replay/GhostReplay.h"
#include "physics/terrain/Terrain.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Flat ground at a height, its normal given by the test.
class FlatGround : public CollisionLib::TerrainFollower {
 public:
  // The normal and the track value are members of the base class, set once here. The normal is
  // stored as given, so the test has to pass one of unit length.
  FlatGround(float height, KIV::GVector3 normal) : m_height(height) {
    m_normal = normal;
    m_trackValue = 0.0f;
  }
  // Keeps x and z and replaces y with the ground's height, so the height of the point asked for
  // has no influence on the answer.
  bool MoveTo(const KIV::GVector3& point) override {
    m_position = {point.x, m_height, point.z};
    return false;
  }
  bool Locate(const KIV::GVector3& point) override { return MoveTo(point); }
  void WriteState(NET::BitStream&) const override {}
  void ReadState(const NET::BitStream&) override {}
  void WriteCompressed(NET::BitStream&) const override {}
  void ReadCompressed(const NET::BitStream&) override {}
  // Saving and loading do nothing, so a caller that saves, moves and restores finds this follower
  // at the place of its last move.
  CollisionLib::TerrainFollowerState& SaveState(CollisionLib::TerrainFollowerState& s) const override { return s; }
  void LoadState(const CollisionLib::TerrainFollowerState&) override {}
  void CopyFrom(const CollisionLib::TerrainFollower&) override {}
  bool IsOnTerrain() const override { return true; }
  void Reset() override {}
  void Initalize(const KIV::GVector3&, int) override {}
  int GetTriangleIndex() const override { return 0; }
  void MoveTowardsTriangleCentre() override {}

 private:
  float m_height;
};

// The race distance is set equal to x, so a blended distance can be checked with the same numbers
// as a blended position.
SinglePlayerGhostState Frame(float x, float y = 0.0f, bool throttle = false, bool front = false, bool rear = false) {
  SinglePlayerGhostState f;
  f.Position = {x, y, 0.0f};
  f.m_bThrottle = throttle;
  f.m_bFrontBrake = front;
  f.m_bRearBrake = rear;
  f.m_fRaceDistance = x;
  return f;
}

// frames frames at 60 a second along x at speed m/s.
void Record(GhostReplay& replay, int frames, float speed, KIV::uint32 rate = 60) {
  // A failed assertion leaves only this helper, not the test that called it. The capacity is at
  // least one, so a recording of no frames still has a buffer.
  ASSERT_TRUE(replay.SetCapacity(frames > 0 ? frames : 1));
  replay.SetFramesPerSecond(rate);
  // The spacing always assumes 60 frames a second, whatever rate was set above. At 1.5 m/s, frame
  // 60 lies at 1.5 m and frame 180 at 4.5 m.
  for (int i = 0; i < frames; ++i) *replay.GetBuffer()->Append() = Frame(speed * float(i) / 60.0f);
}

// With the default half-second step the 3 s give seven candidates, from 0 to 4.5 m in steps of
// 0.75 m. One at 0.75 m from the last kept sample is dropped and one at 1.5 m is kept, which
// leaves four. The distance is measured from the last kept sample, not the last candidate;
// otherwise all after the first would be dropped.
TEST(PhantomTrajectoryTest, SamplesEveryStepAndDropsThoseTooCloseToTheLastKept) {
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  GhostReplay replay;
  Record(replay, 181, 1.5f);  // 3 s, 4.5 m: a sample every 0.75 m
  trajectory.Build(replay, nullptr);
  const auto& samples = trajectory.GetSamples();
  ASSERT_EQ(samples.Count(), 4);
  const float expected[] = {0.0f, 1.5f, 3.0f, 4.5f};
  for (int i = 0; i < 4; ++i) {
    // Row 3 of the pose matrix holds the position, with 1 in its last column.
    EXPECT_NEAR(samples[i].pose.m[3][0], expected[i], 1e-4f);
    EXPECT_EQ(samples[i].pose.m[3][3], 1.0f);
    // Build was given no terrain, so no sample can be marked as airborne.
    EXPECT_EQ(samples[i].flags & PhantomTrajectory::kAirborne, 0);
  }
  EXPECT_EQ(trajectory.GetVersion(), 4u);
}

// A blend needs two frames, so recordings of none and of one give nothing. A hundred frames at a
// rate of zero give nothing either, since they cannot be placed in time.
TEST(PhantomTrajectoryTest, TooFewFramesOrNoFrameRateGiveNoTrajectory) {
  const struct {
    int frames;
    KIV::uint32 rate;
  } cases[] = {{0, 60}, {1, 60}, {100, 0}};
  for (const auto& c : cases) {
    PhantomTrajectory trajectory(PhantomSplineConfiguration{});
    GhostReplay replay;
    Record(replay, c.frames, 10.0f, c.rate);
    trajectory.Build(replay, nullptr);
    EXPECT_EQ(trajectory.GetSamples().Count(), 0) << c.frames << " " << c.rate;
  }
}

// A control held only in the first frame counts up to and including u = 0.5, and one held only in
// the second counts from 0.5 on. The middle belongs to both halves, so at 0.5 either frame is
// enough.
TEST(PhantomTrajectoryTest, AControlHeldByOneFrameCountsOnItsHalf) {
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  const struct {
    bool a, b;
    float u;
    bool held;
  } cases[] = {{true, true, 0.7f, true},  {true, false, 0.5f, true}, {true, false, 0.6f, false},
               {false, true, 0.5f, true}, {false, true, 0.4f, false}, {false, false, 0.5f, false}};
  for (const auto& c : cases) {
    // The brakes are set as well, the rear one in the first frame and the front one in the second,
    // but the mask below picks out the throttle bit alone. The race distance runs from 0 to 2, so
    // u = 0.7 gives 1.4.
    const auto sample = trajectory.Interpolate(Frame(0.0f, 0.0f, c.a, false, c.a), Frame(2.0f, 0.0f, c.b, c.b), c.u);
    EXPECT_EQ((sample.flags & PhantomTrajectory::kThrottle) != 0, c.held) << c.a << c.b << c.u;
    EXPECT_FLOAT_EQ(sample.raceDistance, 2.0f * c.u);
  }
}

// The ground lies at 1.0, so the frames are 0.1 and 0.3 above it, on either side of the default
// jump height. The pose is put at ground height in both cases; only the flag tells that the second
// vehicle was in the air.
TEST(PhantomTrajectoryTest, OnTheGroundThePoseStandsOnItAndIsAirborneAboveTheJumpHeight) {
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  FlatGround ground(1.0f, {0.0f, 1.0f, 0.0f});
  const struct {
    float height;
    bool airborne;
  } cases[] = {{1.1f, false}, {1.3f, true}};
  for (const auto& c : cases) {
    const auto sample = trajectory.InterpolateOnGround(Frame(0.0f, c.height), Frame(2.0f, c.height), 0.5f, ground);
    EXPECT_FLOAT_EQ(sample.pose.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(sample.pose.m[3][1], 1.0f);
    EXPECT_EQ((sample.flags & PhantomTrajectory::kAirborne) != 0, c.airborne) << c.height;
    EXPECT_FLOAT_EQ(sample.pose.m[1][1], 1.0f);  // up along the normal
    // Taken without its sign: the axis in row 0 has to lie along x, but may point either way.
    EXPECT_NEAR(std::fabs(sample.pose.m[0][0]), 1.0f, 1e-5f);
  }
}

class PhantomConfigurationTest : public xmltest::XmlFolderTest {};

// A time step of zero would never advance the sampling, so the reader keeps the default of 0.5 for
// it while taking the other two values from the file.
TEST_F(PhantomConfigurationTest, TheFileIsReadAndANonPositiveTimeStepKeepsHalfASecond) {
  ASSERT_TRUE(MakeImage("Spline.xml", R"(<?xml version="1.0"?>
<PhantomSplineConfiguration samplesTimeDistance="0" minSamplesSpaceDistance="2" minJumpHeight="0.5"/>)"));
  PhantomSplineConfiguration config;
  EXPECT_TRUE(ReadPhantomSplineConfiguration("Spline.xml", config));
  EXPECT_EQ(config.samplesTimeDistance, 0.5f);
  EXPECT_EQ(config.minSamplesSpaceDistance, 2.0f);
  EXPECT_EQ(config.minJumpHeight, 0.5f);
  // The 9 is no default, so it shows that a failed read leaves the caller's configuration as it
  // was.
  PhantomSplineConfiguration untouched;
  untouched.minJumpHeight = 9.0f;
  EXPECT_FALSE(ReadPhantomSplineConfiguration("Missing.xml", untouched));
  EXPECT_EQ(untouched.minJumpHeight, 9.0f);
}

}  // namespace
