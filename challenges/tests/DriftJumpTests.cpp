// The drift and jump manoeuvres on a tracked vehicle whose physics state the tests set by hand: wheels,
// pose, speed, drift angle, and a test AI component for the target speed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "challenges/DriftManouver.h"
#include "challenges/JumpManouver.h"
#include "challenges/tests/ManouverPhysicsSupport.h"

namespace {

using challengetest::Calls;
using challengetest::MakeParams;
using challengetest::MakeSettings;
using challengetest::ManouverPhysicsTest;
using challengetest::Phases;
using challengetest::RegistryCalls;

// ---- drift

class DriftTest : public ManouverPhysicsTest {
 protected:
  // The multipliers are all 1, so a drifting frame of 0.25 s earns 10 x 0.25 = 2.5 points, the
  // unit behind the expected values below. A test then changes one factor and sees its effect
  // alone.
  DriftManouver& Build(float minDriftTime = 0.0f) {
    auto* p = MakeParams<DriftManouver::Params>("Drift", true);
    p->MinRoadCurvature = 0.01f;
    p->MinRoadCurvatureFrontDist = 4.0f;  // two samples
    p->MinRoadCurvatureRearDist = 4.0f;
    p->StraightRoadMult = 1.0f;
    m_v.params.Manouvers.PushBack(p);
    auto* s = MakeSettings<DriftManouver::Settings>("Drift", 1.0f);
    s->CounterSettings = Phases({{0.0f, 10.0f, 1.0f}, {100.0f, 10.0f, 1.0f}});
    s->MinDriftTime = minDriftTime;
    s->BadDriftSpeed = 0.5f;
    s->GoodDriftSpeed = 1.0f;
    s->BadDriftSpeedMult = 1.0f;
    s->GoodDriftSpeedMult = 1.0f;
    s->BadDriftAngle = 0.0f;
    s->GoodDriftAngle = 90.0f;
    s->BadDriftAngleMult = 1.0f;
    s->GoodDriftAngleMult = 1.0f;
    s->BadDriftTimeMult = 1.0f;
    s->GoodDriftTimeMult = 1.0f;
    s->PostDamageDelay = 2.0f;
    m_v.settings.ManouverSettings.PushBack(s);
    m_v.Build();
    return *m_v.At<DriftManouver>(0);
  }
  // Gives the very object handed to the manoeuvre, so a change made after Build takes effect in
  // the next frame. The cast is unchecked and relies on the drift settings being the first entry.
  DriftManouver::Settings& Settings() {
    return *static_cast<DriftManouver::Settings*>(m_v.settings.ManouverSettings[0]);
  }
  DriftManouver::Params& Params() { return *static_cast<DriftManouver::Params*>(m_v.params.Manouvers[0]); }
  void Slide(bool on) {
    // The vehicle slides when the cosine of its drift angle is below the minimum: 0.5 is below
    // 0.9, while 1 means no angle at all.
    Physics().m_minCosDriftAngle = 0.9f;
    Physics().m_cosDriftAngle = on ? 0.5f : 1.0f;
  }
};

TEST_F(DriftTest, TheDriftTestOfThePhysicsComponent) {
  CZL_PhysicsComponent& p = Physics();
  const struct {
    int gear;
    float speed, minCos, cos;
    bool drifting;
  } cases[] = {
      {1, 10.0f, 0.9f, 0.5f, true},   {-1, 10.0f, 0.9f, 0.5f, false}, {1, 1.0f, 0.9f, 0.5f, false},
      {1, 10.0f, 0.5f, 0.5f, false},  {1, 10.0f, 0.9f, NAN, false},
  };
  // The first row drifts, and the others each change one thing: reverse gear, too little speed, a
  // cosine equal to the minimum, and a cosine that is not a number. The last two fail because the
  // test is a strict less-than, which is false for NaN.
  for (const auto& c : cases) {
    p.GetEngine().m_sData.iGear = static_cast<std::int8_t>(c.gear);
    p.m_fSpeed = c.speed;
    p.m_minCosDriftAngle = c.minCos;
    p.m_cosDriftAngle = c.cos;
    EXPECT_EQ(p.IsDrifting(), c.drifting) << c.gear << " " << c.speed << " " << c.minCos;
  }
}

TEST_F(DriftTest, TheFirstSecondEarnsNothingAndAFollowingDriftScoresAtOnce) {
  DriftManouver& m = Build(1.0f);
  Slide(true);
  // Three frames make 0.75 s, still short of the minimum drift time of 1 s.
  Frames(m, 3);
  EXPECT_TRUE(m.IsDrifting());
  EXPECT_EQ(m.GetCounter().GetPotentialIncrement(), 0.0f);
  Frames(m, 5);  // from 1.0 s on: 5 frames of 2.5
  EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), 12.5f);
  Slide(false);
  Frames(m, 1);
  // Ending the drift banks whole points only, so 12.5 becomes 12.
  EXPECT_EQ(m_v.Points("Drift"), 12.0f);
  EXPECT_EQ(m.GetCurrentDriftTime(), 0.0f);
  // The accumulator is still running, so the next drift belongs to the same streak and need not
  // wait out the first second again.
  EXPECT_GT(m.GetCounter().GetAccumulator(), 0.0f);
  Slide(true);
  Frames(m, 1);
  EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), 2.5f);
  // The total spans both drifts: 8 + 1 frames of 0.25 s. The current drift time above went back to
  // 0 in between.
  EXPECT_FLOAT_EQ(m.GetTotalDriftTime(), 2.25f);
}

TEST_F(DriftTest, TheSpeedFactorRunsFromBadToGoodRatio) {
  DriftManouver& m = Build();
  Settings().BadDriftSpeedMult = 0.5f;
  Settings().GoodDriftSpeedMult = 2.0f;
  Slide(true);
  // The figures fit a target speed of 10. At 7.5 the ratio is 0.75, halfway from 0.5 to 1, so the
  // factor is 0.5 + 0.5 x 1.5 = 1.25 and the frame earns 2.5 x 1.25 = 3.125. Ratios outside the
  // two bounds are held at the nearer one.
  const struct {
    float speed, t, potential;
  } cases[] = {{2.0f, 0.0f, 1.25f}, {5.0f, 0.0f, 1.25f}, {7.5f, 0.5f, 3.125f}, {20.0f, 1.0f, 5.0f}};
  for (const auto& c : cases) {
    // Each row must start from nothing, or the expected amounts would add up.
    m.GetCounter().ResetStreak();
    Physics().m_fSpeed = c.speed;
    Frames(m, 1);
    EXPECT_FLOAT_EQ(m.GetSpeedFactor(), c.t) << c.speed;
    EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), c.potential) << c.speed;
  }
}

TEST_F(DriftTest, AStraightStretchIsScaledByStraightRoadMult) {
  CZL_SampledSpline spline;
  playtest::BuildSpline(spline, playtest::LinePoints(20, 2.0f), false, "Line");
  for (int i = 0; i < spline.SampleCount; ++i) spline.Sample[i].InvRadius = 0.0f;
  // The vehicle sits on sample 10 of points 2 apart, so the window of 4 each way covers samples 8
  // to 11.
  m_v.vehicle.play->GetFollower().AttachAtSample(&spline, &spline.Sample[10], nullptr, spline.Sample[10].Point);
  DriftManouver& m = Build();
  Params().StraightRoadMult = 0.5f;
  Slide(true);
  // The window runs from two samples behind up to (not including) two ahead.
  const struct {
    int bend;
    float potential;
  } cases[] = {{-1, 1.25f}, {8, 2.5f}, {11, 2.5f}, {12, 1.25f}, {7, 1.25f}};
  for (const auto& c : cases) {
    // The bend is negative on purpose: its size of 0.02 counts against the minimum of 0.01,
    // whichever way the road turns. Row -1 matches no sample and leaves the whole line straight.
    for (int i = 0; i < spline.SampleCount; ++i) spline.Sample[i].InvRadius = i == c.bend ? -0.02f : 0.0f;
    m.GetCounter().ResetStreak();
    Frames(m, 1);
    EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), c.potential) << c.bend;
  }
}

TEST_F(DriftTest, DamageAbortsTellsThePendingLossAndBlocksDriftsForTheDelay) {
  DriftManouver& m = Build();
  RegistryCalls aborted("Race/Manouvers/Drift/DriftAborted");
  Slide(true);
  Frames(m, 4);
  ASSERT_GT(m.GetCounter().GetPotentialIncrement(), 0.0f);
  Damage(0.5f);  // under the threshold: nothing
  EXPECT_EQ(aborted.count, 0);
  // The loss is told once, and both the pending points and the total drift time go back to 0.
  Damage(5.0f);
  EXPECT_EQ(aborted.count, 1);
  EXPECT_EQ(m.GetCounter().GetPotentialIncrement(), 0.0f);
  EXPECT_EQ(m.GetTotalDriftTime(), 0.0f);
  Frames(m, 7);  // 1.75 s of the 2 s delay
  EXPECT_FALSE(m.IsDrifting());
  // The first of these frames completes the 2 s, so both of them drift and earn 2 x 2.5 = 5, the
  // total checked at the end.
  Frames(m, 2);
  EXPECT_TRUE(m.IsDrifting());
  Slide(false);
  Frames(m, 1);
  // The drift has ended and its points are banked, so this damage has nothing to take away.
  Damage(5.0f);  // nothing pending: no event
  EXPECT_EQ(aborted.count, 1);
  EXPECT_EQ(m_v.Points("Drift"), 5.0f);  // two frames after the delay
}

TEST_F(DriftTest, NoDriftInTheAirTheWrongWayOrBackwards) {
  DriftManouver& m = Build();
  Slide(true);
  // One obstacle at a time is raised and removed again before the next, so each refusal has a
  // single cause. The last frame shows that none of them lingers.
  SetGround(false, 1.0f);
  Frames(m, 1);
  EXPECT_FALSE(m.IsDrifting());
  SetGround(true);
  m_wrongWay.raised = true;
  Frames(m, 1);
  EXPECT_FALSE(m.IsDrifting());
  m_wrongWay.raised = false;
  // The gear and the slide are unchanged, only the velocity now points against the vehicle's
  // facing.
  Physics().m_reference.m_linearVelocity = {0.0f, 0.0f, -1.0f};
  Frames(m, 1);
  EXPECT_FALSE(m.IsDrifting());
  Physics().m_reference.m_linearVelocity = {0.0f, 0.0f, 10.0f};
  Frames(m, 1);
  EXPECT_TRUE(m.IsDrifting());
}

// ---- jump

class JumpTest : public ManouverPhysicsTest {
 protected:
  JumpManouver& Build() {
    m_v.params.Manouvers.PushBack(MakeParams<JumpManouver::Params>("Jump", true));
    auto* s = MakeSettings<JumpManouver::Settings>("Jump");
    s->CounterSettings = Phases({{0.0f, 10.0f, 1.0f}});
    // The entries rise by angle, and the last one not above the landing roll gives the multiplier:
    // -10 falls under the -20 entry and gets 1, while 25 falls under the 20 entry and gets 0.
    s->RollBonus.PushBack({-90.0f, 0.0f});
    s->RollBonus.PushBack({-20.0f, 1.0f});
    s->RollBonus.PushBack({20.0f, 0.0f});
    m_v.settings.ManouverSettings.PushBack(s);
    m_v.Build();
    JumpManouver& m = *m_v.At<JumpManouver>(0);
    m.SubscribeLandingEvaluated(&m_evaluated.handler);
    m.SubscribeLandingScored(&m_scored.handler);
    return m;
  }
  // Rolled by degrees about the forward axis.
  void Roll(float degrees) {
    const float r = degrees / 57.2957763671875f;
    // Only the four elements of a turn about the forward axis are written, as absolute values.
    // Calls do not add up, and a roll of 0 puts the vehicle upright again.
    KIV::GMatrix& pose = Physics().m_reference.m_pose;
    pose.m[0][0] = std::cos(r);
    pose.m[0][1] = std::sin(r);
    pose.m[1][0] = -std::sin(r);
    pose.m[1][1] = std::cos(r);
  }
  // Take-off frame, four airborne frames (10 points pending), then the touch-down.
  void Fly(JumpManouver& m, float landingRoll = 0.0f) {
    SetGround(false, 1.0f);
    Frames(m, 5);
    // The roll is set before the touch-down frame because that frame reads it for the multiplier.
    Roll(landingRoll);
    SetGround(true);
    Frames(m, 1);
    // Levelled again so that the next flight does not inherit this landing's roll.
    Roll(0.0f);
  }
  Calls m_evaluated;
  Calls m_scored;
};

TEST_F(JumpTest, ALiftUnderTheMinimumHeightStartsNoFlight) {
  JumpManouver& m = Build();
  // The minimum height lies between the two lifts: 0.4 stays below it for all three frames, 0.6
  // starts the flight in one.
  SetGround(false, 0.4f);
  Frames(m, 3);
  EXPECT_FALSE(m.IsInFlight());
  SetGround(false, 0.6f);
  Frames(m, 1);
  EXPECT_TRUE(m.IsInFlight());
}

TEST_F(JumpTest, TheLandingRollPicksTheMultiplier) {
  JumpManouver& m = Build();
  // The points column is a running total: the first landing banks 10, the two with multiplier 0
  // add nothing, and the last brings it to 20.
  const struct {
    float roll, multiplier, points;
  } cases[] = {{-10.0f, 1.0f, 10.0f}, {25.0f, 0.0f, 10.0f}, {-30.0f, 0.0f, 10.0f}, {0.0f, 1.0f, 20.0f}};
  for (const auto& c : cases) {
    Fly(m, c.roll);
    EXPECT_FALSE(m.IsInFlight());
    EXPECT_NEAR(m.GetLastLandingRoll(), c.roll, 0.01f);
    EXPECT_EQ(m.GetLandingMultiplier(), c.multiplier) << c.roll;
    EXPECT_EQ(m_v.Points("Jump"), c.points) << c.roll;
  }
  // A landing with multiplier 0 is still evaluated and scored, so the observers hear of all four.
  EXPECT_EQ(m_evaluated.count, 4);
  EXPECT_EQ(m_scored.count, 4);
  EXPECT_FLOAT_EQ(m.GetLastJumpHeight(), 1.0f);
}

TEST_F(JumpTest, ASlowOrWrongWayLandingBanksNothing) {
  JumpManouver& m = Build();
  SetGround(false, 1.0f);
  Frames(m, 5);
  // The speed drops only for the landing frame, after the flight has gathered its points, so it is
  // the landing that is refused.
  Physics().m_fSpeed = 0.05f;
  SetGround(true);
  Frames(m, 1);
  EXPECT_EQ(m_v.Points("Jump"), 0.0f);
  // Speed is restored so that the second flight fails for the wrong way alone.
  Physics().m_fSpeed = 10.0f;
  SetGround(false, 1.0f);
  Frames(m, 5);
  m_wrongWay.raised = true;
  SetGround(true);
  Frames(m, 1);
  EXPECT_EQ(m_v.Points("Jump"), 0.0f);
  // Observers are told of both landings although neither banks anything.
  EXPECT_EQ(m_scored.count, 2);
}

TEST_F(JumpTest, DamageInFlightSpoilsItWithoutTellingTheObservers) {
  JumpManouver& m = Build();
  SetGround(false, 1.0f);
  Frames(m, 3);
  Damage(0.1f);
  EXPECT_TRUE(m.IsSpoiled());
  Frames(m, 2);
  // The spoiled flight stays open until the touch-down. Otherwise the vehicle, still high, would
  // start a new flight and earn again.
  EXPECT_TRUE(m.IsInFlight());  // no new flight in mid-air
  EXPECT_EQ(m.GetCounter().GetPotentialIncrement(), 0.0f);
  SetGround(true);
  Frames(m, 1);
  EXPECT_FALSE(m.IsInFlight());
  EXPECT_FALSE(m.IsSpoiled());
  EXPECT_EQ(m_v.Points("Jump"), 0.0f);
  // Coming down from a spoiled flight only clears its state, with no landing to evaluate.
  EXPECT_EQ(m_evaluated.count, 0);
  Damage(0.1f);  // on the ground: nothing to spoil
  EXPECT_FALSE(m.IsSpoiled());
}

TEST_F(JumpTest, TheRaceEndingInFlightLosesItAndARespawnBanksItWhole) {
  JumpManouver& m = Build();
  SetGround(false, 1.0f);
  Frames(m, 5);
  // The respawn closes the flight without a landing, so no roll is judged and the 10 pending
  // points are banked at multiplier 1.
  Raise("Race/Respawn/Vehicle_0");
  EXPECT_EQ(m_v.Points("Jump"), 10.0f);
  EXPECT_EQ(m.GetLandingMultiplier(), 1.0f);
  EXPECT_FALSE(m.IsInFlight());
  Frames(m, 5);  // still high: a new flight
  EXPECT_TRUE(m.IsRunning());
  // The new flight has points pending again, and the unchanged total below shows that they are
  // dropped.
  m.OnRaceEnd();
  EXPECT_FALSE(m.IsInFlight());
  EXPECT_EQ(m_v.Points("Jump"), 10.0f);
}

TEST_F(JumpTest, TheRateGrowsWithHeightAndLength) {
  JumpManouver& m = Build();
  SetGround(false, 1.0f);
  // The take-off frame earns nothing but fixes the point from which the length is measured.
  Frames(m, 1);
  Physics().m_reference.m_position = {0.0f, 0.0f, 3.0f};
  SetGround(false, 2.0f);
  Frames(m, 1);  // (2 + 3) x 10 x 0.25
  EXPECT_FLOAT_EQ(m.GetJumpLength(), 3.0f);
  EXPECT_FLOAT_EQ(m.GetCounter().GetPotentialIncrement(), 12.5f);
}

}  // namespace
