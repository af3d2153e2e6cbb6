// The malus and stunt manoeuvres: their extra counters bank into the manoeuvre's results.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cameralib/race/RaceViewManager.h"
#include "challenges/MalusManouver.h"
#include "challenges/StuntManouver.h"
#include "challenges/tests/ManouverPhysicsSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"

namespace {

using challengetest::MakeParams;
using challengetest::MakeSettings;
using challengetest::ManouverPhysicsTest;
using challengetest::Phases;
using challengetest::Raise;


// Sets up the one manoeuvre that takes points away. Calls to Frames without a step length advance
// 0.25 s per frame, so 20 frames are 5 s.
class MalusTest : public ManouverPhysicsTest {
 protected:
  // Parameters and settings share the name "Malus" and are both queued before m_v.Build(), which
  // creates the manoeuvre from them. The two speeds are points per second, counted once the
  // tolerance of 2 s has passed.
  MalusManouver& Build() {
    m_v.params.Manouvers.PushBack(MakeParams<MalusManouver::Params>("Malus", true));
    auto* s = MakeSettings<MalusManouver::Settings>("Malus");
    s->RewindMalus.PushBack(-50.0f);
    s->RewindMalus.PushBack(-100.0f);
    s->WrongWayMalusSpeed = -20.0f;
    s->WrongWayTolerance = 2.0f;
    s->ReverseMalusSpeed = -10.0f;
    s->ReverseTolerance = 2.0f;
    m_v.settings.ManouverSettings.PushBack(s);
    m_v.Build();
    // The race's views, whose rewind flag holds the penalty back (the race owns them).
    m_views = MemNew<CZL_RaceViewManger>();
    m_race.race->SetRaceViews(m_views);
    return *m_v.At<MalusManouver>(0);
  }
  CZL_RaceViewManger* m_views = nullptr;
};

// The totals add up as -50, then -50 - 100 = -150, then -150 - 100 = -250: the third rewind reuses
// the last entry. The counter stops at 2, the length of the list.
TEST_F(MalusTest, RewindsCostTheListInOrderThenItsLastEntry) {
  MalusManouver& m = Build();
  const float expected[] = {-50.0f, -150.0f, -250.0f};
  for (float total : expected) {
    Raise("Race/Rewind");
    // The event just marks the rewind; the points are taken in the following frame.
    EXPECT_TRUE(m.IsRewindPending());
    Frames(m, 1);
    EXPECT_EQ(m_v.Points("Malus"), total);
  }
  EXPECT_EQ(m.GetRewindCount(), 2u);
}

// The pending rewind must survive the frames in which the flag is up and be charged once, in the
// first frame after it drops.
TEST_F(MalusTest, ARewindPenaltyWaitsForTheViewManagersFlag) {
  MalusManouver& m = Build();
  m_views->SetRewinding(true);
  Raise("Race/Rewind");
  Frames(m, 3);
  EXPECT_EQ(m_v.Points("Malus"), 0.0f);
  m_views->SetRewinding(false);
  Frames(m, 1);
  EXPECT_EQ(m_v.Points("Malus"), -50.0f);
}

// At a speed of 10 the wrong way lasts 5 s, of which 2 s are tolerated: (5 - 2) * -20 = -60.
// Nothing reaches the results while the flag is raised.
TEST_F(MalusTest, TheWrongWayPastTheToleranceCostsAndIsBankedWhenTheFlagDrops) {
  MalusManouver& m = Build();
  const struct {
    float speed, points;
  } cases[] = {{10.0f, -60.0f}, {2.0f, 0.0f}};
  for (const auto& c : cases) {
    m.Reset();
    Physics().m_fSpeed = c.speed;
    m_wrongWay.raised = true;
    Frames(m, 20);  // 5 s
    Raise("Race/Rewind");  // does not abort the malus
    EXPECT_EQ(m_v.Points("Malus"), 0.0f);
    // The rewind raised above is still waiting for its frame, so this has to come before the next
    // call to Frames.
    m_v.settings.ManouverSettings[0]->Clear();  // no rewind penalty in this test
    m_wrongWay.raised = false;
    Frames(m, 1);
    EXPECT_NEAR(m_v.Points("Malus"), c.points, 1.0f) << c.speed;
    EXPECT_FALSE(m.IsRunning());
  }
}

// The tolerance starts afresh with each spell in reverse. The second spell costs (3 - 2) * -10 =
// -10; had the first 1.5 s been carried over, it would have been -25.
TEST_F(MalusTest, ReverseWithinTheToleranceIsFreeAndBeyondItIsBankedAtTheEnd) {
  MalusManouver& m = Build();
  Physics().GetEngine().m_sData.iGear = -1;
  Frames(m, 6);  // 1.5 s
  Physics().GetEngine().m_sData.iGear = 1;
  Frames(m, 1);
  EXPECT_EQ(m_v.Points("Malus"), 0.0f);
  Physics().GetEngine().m_sData.iGear = -1;
  Frames(m, 12);  // 3 s: four frames past the tolerance
  EXPECT_TRUE(m.IsRunning());
  // Banks the spell while the bike is still in reverse, so an unfinished malus is not lost at the
  // end of the race.
  m.OnRaceEnd();
  EXPECT_EQ(m_v.Points("Malus"), -10.0f);
}

class StuntTest : public ManouverPhysicsTest {
 protected:
  // Set in the constructor because gtest runs it before SetUp.
  StuntTest() { m_wheelCount = 4; }
  StuntManouver& Build() {
    auto* p = MakeParams<StuntManouver::Params>("Stunt", true);
    p->ActivationMessagePath = "Race/Pole";
    p->MinWheelieSpeed = 18.0f;  // 5 m/s
    m_v.params.Manouvers.PushBack(p);
    auto* s = MakeSettings<StuntManouver::Settings>("Stunt");
    s->PoleHitBonus = 100.0f;
    s->PoleHitImpulse = 1.0f;
    // The third number of a phase is what the counter loses per second. A pole hit adds an impulse
    // of 1 and so lasts a second by itself; the roll phases drain at 0.1.
    s->PoleActionCounterSettings = Phases({{0.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 1.0f}});
    s->RollActionCounterSettings = Phases({{0.0f, 0.0f, 0.1f}, {5.0f, 0.0f, 0.1f}});
    s->WheelieActionCounterSettings = Phases({{0.0f, 10.0f, 1.0f}});
    s->WheelieScoreSpeed = 1.0f;
    s->MinWheelieTime = 1.0f;
    s->RolloverImpulse = 1.0f;
    s->RolloverStart = {Tilt(60.0f), 100.0f};
    // Computed through the same Tilt calls as the poses in the test, so a move from 60 to 120
    // degrees falls exactly on the threshold and not to one side of it by rounding.
    s->RolloverStep = {std::fabs(Tilt(120.0f) - Tilt(60.0f)), 50.0f};
    m_v.settings.ManouverSettings.PushBack(s);
    m_v.Build();
    return *m_v.At<StuntManouver>(0);
  }
  // The tilt the manoeuvre measures for an up axis leaning by degrees.
  static float Tilt(float degrees) { return KIV::AngleTo(Up(degrees), {0.0f, 1.0f, 0.0f}) * 57.2957763671875f; }
  // A unit vector tipped towards +x: 0 degrees gives (0, 1, 0), 90 gives (1, 0, 0) and 180 gives
  // (0, -1, 0).
  static KIV::GVector3 Up(float degrees) {
    const float r = degrees / 57.2957763671875f;
    return {std::sin(r), std::cos(r), 0.0f};
  }
  // Writes just the up row of the pose. The other rows keep their values, which is enough for a
  // tilt measured from the up axis.
  void Lean(float degrees) {
    const KIV::GVector3 up = Up(degrees);
    KIV::GMatrix& pose = Physics().m_reference.m_pose;
    pose.m[1][0] = up.x;
    pose.m[1][1] = up.y;
    pose.m[1][2] = up.z;
  }
  // On lifts wheels 0 and 1 and keeps 2 and 3 down; off puts all four on the ground.
  void Wheelie(bool on) {
    for (KIV::uint32 i = 0; i < 4; ++i) Physics().GetWheel(i)->m_bOnGround = !on || i >= 2;
  }
};

TEST_F(StuntTest, TwoPoleHitsCloseTogetherBankTogetherWhenTheCounterEmpties) {
  StuntManouver& m = Build();
  Raise("Race/Pole/Vehicle_0");
  Frames(m, 1, 0.5f);
  Raise("Race/Pole/Vehicle_0");
  Frames(m, 2, 0.5f);
  EXPECT_EQ(m_v.Points("Stunt"), 0.0f);
  EXPECT_FLOAT_EQ(m.GetPoleCounter().GetPotentialIncrement(), 200.0f);
  Frames(m, 1, 0.5f);  // 2 s after the first hit
  EXPECT_EQ(m_v.Points("Stunt"), 200.0f);
  EXPECT_FALSE(m.IsRunning());
}

// 30 degrees is below the start angle and pays nothing, 60 reaches it and pays 100. The step to
// 120 equals the step threshold and adds nothing; at 180 one step of 50 follows.
TEST_F(StuntTest, ARolloverPaysItsStartAndThenAStepOnlyBeyondTheStepThreshold) {
  StuntManouver& m = Build();
  const struct {
    float lean, potential;
    bool started;
  } steps[] = {{30.0f, 0.0f, false}, {60.0f, 100.0f, true}, {120.0f, 100.0f, true}, {180.0f, 150.0f, true}};
  for (const auto& s : steps) {
    Lean(s.lean);
    // Short frames keep the slowly draining counter alive through all four poses.
    Frames(m, 1, 0.01f);
    EXPECT_FLOAT_EQ(m.GetRollCounter().GetPotentialIncrement(), s.potential) << s.lean;
    EXPECT_EQ(m.IsRollStarted(), s.started) << s.lean;
  }
  EXPECT_FLOAT_EQ(m.GetLastAngle(), Tilt(180.0f));
  Raise("Race/Damage");  // never ends a stunt
  Raise("Race/Respawn/Vehicle_0");
  EXPECT_EQ(m_v.Points("Stunt"), 150.0f);
  EXPECT_FALSE(m.IsRollStarted());
}

// The first wheelie lasts 0.75 s, under the minimum of 1 s, and is dropped. The second spends 2 s
// at 4 m/s, below the 5 m/s needed to score, so its time grows but its potential stays at 0; the
// last second at 10 m/s brings the 10 points.
TEST_F(StuntTest, AShortWheelieBanksNothingAndASlowOneOnlyCountsItsTime) {
  StuntManouver& m = Build();
  Wheelie(true);
  Frames(m, 3);  // 0.75 s
  Wheelie(false);
  Frames(m, 1);
  EXPECT_EQ(m_v.Points("Stunt"), 0.0f);
  Physics().m_fSpeed = 4.0f;
  Wheelie(true);
  Frames(m, 8);
  EXPECT_FLOAT_EQ(m.GetWheelieTime(), 2.0f);
  EXPECT_EQ(m.GetWheelieCounter().GetPotentialIncrement(), 0.0f);
  Physics().m_fSpeed = 10.0f;
  Frames(m, 4);  // 1 s scoring at 10
  Wheelie(false);
  Frames(m, 1);
  EXPECT_EQ(m_v.Points("Stunt"), 10.0f);
}

}  // namespace
