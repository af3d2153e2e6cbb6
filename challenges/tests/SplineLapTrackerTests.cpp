// The ghost's lap tracking along the track spline (the start mark, laps counted forward and back),
// and the challenges' race side: trajectory built and handed to the ghost's observers, frames with
// the play component's race distance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "challenges/ChallengeRaceSide.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomTrajectory.h"
#include "challenges/SplineLapTracker.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace {

using playtest::V3;
constexpr float kLoop = 1000.0f;

// The point at fraction f of the 1000-unit loop (f 1 is the start again); its samples lie 1 unit
// apart, as the nearest-sample search wants.
V3 OnLoop(float f) {
  const float radius = kLoop / (2.0f * 3.14159265f);
  const float a = 2.0f * 3.14159265f * f;
  return {radius * std::cos(a), 0.0f, radius * std::sin(a)};
}

class SplineLapTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    playtest::BuildSpline(loop, playtest::LoopPoints(1000, kLoop), true, "Loop");
    playtest::BuildSpline(line, playtest::LinePoints(101, 1.0f), false, "Line");
  }
  // Moves the tracker from fraction a to b of the loop in steps of about a metre.
  void Ride(SplineLapTracker& tracker, float a, float b) {
    const int steps = int(std::fabs(b - a) * kLoop);
    for (int i = 1; i <= steps; ++i) tracker.Update(OnLoop(a + (b - a) * float(i) / float(steps)));
  }
  CZL_SampledSpline loop;
  CZL_SampledSpline line;
};

TEST_F(SplineLapTrackerTest, TheStartMarkIsAFullLapAwayOnAClosedSplineAndZeroOrBehindOnAnOpenOne) {
  SplineLapTracker::StartMark mark;
  EXPECT_EQ(mark.GetDistance(), 0.0f);
  EXPECT_EQ(mark.GetTag(), 1);
  CZL_CurveFollower follower;
  EXPECT_EQ(mark.DistanceFrom(follower), 0.0f);  // on no spline

  struct Case {
    bool closed;
    float distanceToEnd;
    float mark;
    float expected;
  };
  const Case cases[] = {
      {true, 300.0f, 300.0f, kLoop},    // on the mark: a whole lap to go
      {true, 400.0f, 300.0f, 100.0f},   // the mark ahead
      {true, 200.0f, 300.0f, 900.0f},   // passed: through the end of the lap
      {false, 30.0f, 30.0f, 0.0f},      // on the mark
      {false, 20.0f, 30.0f, -10.0f},    // past it
      {false, 50.0f, 30.0f, 20.0f},
  };
  for (const Case& c : cases) {
    follower.Spline = c.closed ? &loop : &line;
    follower.DistanceToEnd = c.distanceToEnd;
    mark.Set(c.mark, 1);
    // The loop's length is its chord sum, a little short of 1000.
    const float expected = c.closed && c.distanceToEnd <= c.mark ? c.expected - kLoop + loop.Length : c.expected;
    EXPECT_NEAR(mark.DistanceFrom(follower), expected, 1e-3f)
        << c.closed << " " << c.distanceToEnd << " " << c.mark;
  }
  mark.Set(5.0f, 7);
  mark.Reset();
  EXPECT_EQ(mark.GetDistance(), 0.0f);
  EXPECT_EQ(mark.GetTag(), 1);
}

TEST_F(SplineLapTrackerTest, PassingTheFinishOfAClosedSplineCountsLapsForwardAndBack) {
  SplineLapTracker tracker;
  tracker.Update(OnLoop(0.5f));  // before Init: nothing
  EXPECT_FALSE(tracker.IsTracking());
  tracker.Init(&loop, OnLoop(0.9f), 0.0f);
  EXPECT_TRUE(tracker.IsTracking());
  EXPECT_EQ(tracker.CurrentLap, -1);
  EXPECT_EQ(tracker.GetStartMark().GetTag(), 1);
  Ride(tracker, 0.9f, 0.98f);
  EXPECT_EQ(tracker.CurrentLap, -1);
  EXPECT_NEAR(tracker.GetDistanceToMark(), 20.0f, 6.0f);  // the line 20 units ahead
  Ride(tracker, 0.98f, 1.1f);
  EXPECT_EQ(tracker.CurrentLap, 0);  // the first pass of the line
  Ride(tracker, 1.1f, 2.2f);
  EXPECT_EQ(tracker.CurrentLap, 1);
  Ride(tracker, 2.2f, 1.9f);  // back across the line
  EXPECT_EQ(tracker.CurrentLap, 0);
  // A jump of less than 80 % of a lap is not a pass.
  tracker.Update(OnLoop(1.5f));
  EXPECT_EQ(tracker.CurrentLap, 0);
}

TEST_F(SplineLapTrackerTest, AnOpenSplineStartsAtLapZeroAndNeverWraps) {
  SplineLapTracker tracker;
  tracker.Init(&line, {0.0f, 0.0f, 5.0f}, 0.0f);
  EXPECT_EQ(tracker.CurrentLap, 0);
  for (int z = 6; z <= 100; ++z) tracker.Update({0.0f, 0.0f, float(z)});
  EXPECT_EQ(tracker.CurrentLap, 0);
  EXPECT_LE(tracker.GetDistanceToMark(), 1.0f);
}

// ---- the race side ----------------------------------------------------------------------------

class TrajectoryWatcher : public PhantomEventsObserver {
 public:
  void OnTrajectorySet(const CObjectId& participant) override { told.push_back(participant); }
  std::vector<CObjectId> told;
};

TEST(ChallengeRaceSideTest, TheGhostGetsItsBuiltTrajectoryAndTellsItsObservers) {
  ChallengeRaceSide& side = ChallengeRaceSide::Current();
  CVehicleCfg participant;
  participant.ParticipantHash = ParticipantId(CObjectId("Ghost"));
  Phantom* ghost = CreatePhantom(&participant, SinglePlayerGhostStateFactory());
  ASSERT_NE(ghost, nullptr);
  TrajectoryWatcher watcher;
  SubscriberHelper<PhantomEventsObserver> subscription(&watcher);
  subscription.Subscribe(&ghost->GetPublisher());

  GhostReplay run;
  ASSERT_TRUE(run.SetCapacity(121));
  run.SetFramesPerSecond(60);
  for (int i = 0; i < 121; ++i) {
    SinglePlayerGhostState* frame = run.GetBuffer()->Append();
    frame->Position = {0.0f, 0.0f, 0.1f * float(i)};  // 6 m/s for 2 s
    frame->m_bThrottle = true;
  }
  void* builder = side.CreateTrajectoryBuilder(*ghost);
  ASSERT_NE(builder, nullptr);
  side.BuildTrajectory(builder, run, nullptr);
  side.SetTrajectory(*ghost, builder);
  ASSERT_EQ(ghost->GetTrajectory(), builder);
  const PhantomTrajectory& trajectory = *ghost->GetTrajectory();
  EXPECT_EQ(trajectory.GetSamples().Count(), 5);  // every 0.5 s, 3 m apart
  EXPECT_EQ(trajectory.GetSamples()[0].flags & PhantomTrajectory::kThrottle, PhantomTrajectory::kThrottle);
  ASSERT_EQ(watcher.told.size(), 1u);
  EXPECT_EQ(watcher.told[0], CObjectId("Ghost"));
  subscription.UnsubscribeAll();
  ghost->SetTrajectory(nullptr);
  side.DestroyTrajectoryBuilder(builder);
  DeletePhantom(ghost);
}

TEST(ChallengeRaceSideTest, LapTrackingFollowsTheGhostsStateAndAFrameTakesTheRaceDistance) {
  ChallengeRaceSide& side = ChallengeRaceSide::Current();
  CZL_SampledSpline loop;
  playtest::BuildSpline(loop, playtest::LoopPoints(1000, kLoop), true, "Loop");
  Phantom* ghost = CreatePhantom(nullptr, SinglePlayerGhostStateFactory());
  ASSERT_NE(ghost, nullptr);
  side.InitLapTracking(*ghost, loop, OnLoop(0.95f));
  EXPECT_EQ(ghost->CurrentLap, -1);
  for (int i = 1; i <= 100; ++i) {
    ghost->GetState()->Position = OnLoop(0.95f + 0.001f * float(i));
    side.UpdateLapTracking(*ghost);
  }
  EXPECT_EQ(ghost->CurrentLap, 0);
  EXPECT_NEAR(side.GetLapTrackingDistance(*ghost), 950.0f, 6.0f);
  DeletePhantom(ghost);

  playtest::PlayVehicle<> rider(0);
  rider.physics->m_reference.m_position = {1.0f, 2.0f, 3.0f};
  rider.physics->m_fThrottle = 1.0f;
  rider.play->RaceDistance = 123.5f;
  SinglePlayerGhostState frame;
  side.CaptureGhostFrame(frame, *rider.vehicle);
  EXPECT_FLOAT_EQ(frame.m_fRaceDistance, 123.5f);
  EXPECT_TRUE(frame.m_bThrottle);
  EXPECT_FALSE(frame.m_bFrontBrake);
}

}  // namespace
