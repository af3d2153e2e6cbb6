// The engine and gearbox on their own: tuning normalisation, torque laws, integration, the clutch
// exchange, gear requests and damage.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/events/Subscriber.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TurboCharger.h"

namespace engine_tests {

using namespace Physics;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetProperties(&record);
    engine.Reset();
  }
  // Engine speed and gear set directly, no change running.
  void Run(float rps, int gear) {
    // Engaging the gear also sets the gear ratio, which the clutch tests read right after this.
    // The shift time is zeroed last because a running one makes the next non-immediate request
    // fail.
    engine.EngageGear(gear);
    engine.m_sData.fRps = rps;
    engine.m_sData.fShiftTime = 0.0f;
  }

  // The engine reads this record through a pointer, so tests change tuning in place, often with no
  // second SetProperties. It must outlive the engine, which the order of declaration ensures.
  Engine::Properties record;
  Engine engine;
};

TEST_F(EngineTest, DefaultRecordGivesTheSpeedsAndThePeak) {
  // Engine speeds are in rad/s, rpm x 2 pi / 60: 1500 rpm is 157.08, 8500 is 890.12, 11050 is
  // 1157.15 and the torque peak at 7000 is 733.04.
  EXPECT_NEAR(engine.m_rpsIdle, 157.0796f, 1e-3f);
  EXPECT_NEAR(engine.m_rpsLimiter, 890.1179f, 1e-3f);
  EXPECT_NEAR(engine.m_rpsOverRev, 1157.153f, 1e-2f);
  EXPECT_NEAR(engine.m_fMaxTorqueRps, 733.04f, 1e-2f);
  EXPECT_EQ(record.fRpmAutoLimiter, 8500.0f);
  EXPECT_EQ(record.fMaxTorque, 500.0f);
  EXPECT_EQ(engine.GetNumGears(), 6);
  // After a reset the box is in neutral, which has ratio 0. Code that divides by the ratio has to
  // handle neutral first.
  EXPECT_NEAR(engine.m_fGearRatio, 0.0f, 1e-6f);
}

TEST_F(EngineTest, MaxTorqueInterpolatesTheCurve) {
  struct Case {
    float rpm;
    float torque;
  };
  // Speeds past the end of the curve hold its last value, 300, and a negative speed gives no
  // torque. At 750 rpm the result lies between two curve points.
  const Case cases[] = {{750.0f, 357.5f}, {19500.0f, 300.0f}, {30000.0f, 300.0f}, {-10.0f, 0.0f},
                        {0.0f, 330.0f},   {7000.0f, 500.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(engine.GetMaxTorque(c.rpm * Engine::kRpmToRps), c.torque, 0.05f) << c.rpm;
  }
  engine.SetPowerLoss(0.25f);
  // A loss of 0.25 leaves 0.75 x 500 = 375. The loss of 2 that follows must stop at zero torque
  // and not turn negative.
  EXPECT_NEAR(engine.GetMaxTorque(7000.0f * Engine::kRpmToRps), 375.0f, 0.05f);
  engine.SetPowerLoss(2.0f);
  EXPECT_EQ(engine.GetMaxTorque(7000.0f * Engine::kRpmToRps), 0.0f);
}

TEST(EngineRecord, CurvesOfASharedRecordAreNormalisedOnce) {
  // Absolute torques in the file with fMaxTorque 0: the peak becomes the torque, the curves fractions.
  Engine::Properties record;
  for (auto& curve : record.engineMappings) {
    for (float& v : curve) v = 0.05f;
  }
  // The highest point, still below the floor of 0.1 used for the peak.
  record.engineMappings[1][10] = 0.08f;
  record.fMaxTorque = 0.0f;
  Engine first;
  Engine second;
  first.SetProperties(&record);
  second.SetProperties(&record);
  // The peak is at least 0.1, so no point reaches 0.99 of it: 0.7 of the limiter.
  EXPECT_NEAR(first.m_fMaxTorqueRps, 0.7f * first.m_rpsLimiter, 1e-3f);
  // Checked after both engines were given the record. With the floor as peak, 0.05 / 0.1 = 0.5 and
  // 0.08 / 0.1 = 0.8, and the second SetProperties must leave these fractions alone.
  EXPECT_NEAR(record.fMaxTorque, 0.1f, 1e-6f);
  EXPECT_NEAR(record.engineMappings[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(record.engineMappings[1][10], 0.8f, 1e-6f);
  EXPECT_EQ(first.GetMaxTorque(10.0f * Engine::kCurveStep), second.GetMaxTorque(10.0f * Engine::kCurveStep));
}

TEST(EngineRecord, GearCountIsClampedAndNegativeReleaseBecomesZero) {
  Engine::Properties record;
  record.fNeutralReleaseThrottle = -1.0f;
  record.fReleaseThrottle = -0.5f;
  Engine engine;
  record.iNumGears = 9;
  engine.SetProperties(&record);
  EXPECT_EQ(engine.GetNumGears(), 6);
  EXPECT_EQ(record.fNeutralReleaseThrottle, 0.0f);
  EXPECT_EQ(record.fReleaseThrottle, 0.0f);
  // Changed without calling SetProperties again: GetNumGears works from the live record and clamps
  // on each call, so 9 reads as 6 and 0 as 1.
  record.iNumGears = 0;
  EXPECT_EQ(engine.GetNumGears(), 1);
  // A gear beyond the box is refused, not indexed.
  EXPECT_FALSE(engine.RequestGear(7, true));
}

TEST_F(EngineTest, TorqueFollowsThrottleReleaseAndLimiter) {
  const float rps = 5000.0f * Engine::kRpmToRps;
  const float T = engine.GetMaxTorque(rps);
  struct Case {
    int gear;
    float throttle;
    float k;
  };
  // Linear blend (z < 0): full throttle 1, closed -r (0.8 in neutral, 0.4 in gear).
  const Case cases[] = {{0, 1.0f, 1.0f}, {0, 0.0f, -0.8f}, {1, 0.0f, -0.4f}, {1, 0.5f, 0.05f}};
  // Closed throttle gives minus the release value. The half-throttle row works out as 0.5 x 0.5 -
  // 0.5 x 0.4 = 0.05, and it comes last because the old-torque check at the end of the test relies
  // on it.
  for (const Case& c : cases) {
    Run(rps, c.gear);
    engine.m_fThrottle = c.throttle;
    engine.ComputeTorque();
    EXPECT_NEAR(engine.m_sData.fTorque, T * c.k, 1e-2f) << c.gear << " " << c.throttle;
  }
  // Above the limiter the engine brakes whatever the throttle.
  Run(engine.m_rpsLimiter + 1.0f, 1);
  engine.m_fThrottle = 1.0f;
  engine.ComputeTorque();
  EXPECT_LT(engine.m_sData.fTorque, 0.0f);
  EXPECT_EQ(engine.m_exhaustManifoldPressure, 0.0f);
  // The old torque is the result of the previous ComputeTorque, here the last row of the table.
  // Setting speed and gear by hand in between does not disturb it.
  EXPECT_NEAR(engine.m_fOldTorque, T * 0.05f, 1e-2f);
}

TEST_F(EngineTest, ZeroTorqueThrottleShapesTheCurveAndOneDividesByNothing) {
  const float rps = 5000.0f * Engine::kRpmToRps;
  const float T = engine.GetMaxTorque(rps);
  struct Case {
    float z;
    float throttle;
    float k;
  };
  // Below z the braking fades in proportion: at 0.1 of 0.2 half of the release value 0.4 is left,
  // -0.2. Above z the throttle counts from z upwards: (0.6 - 0.2) / 0.8 = 0.5, and 0.5 x 0.6 =
  // 0.3. With z at 1 or more there is no range above it to divide by.
  const Case cases[] = {{0.2f, 0.6f, 0.3f},  {0.2f, 0.1f, -0.2f}, {0.2f, 1.0f, 1.0f},
                        {1.0f, 1.0f, 1.0f},  {1.0f, 0.5f, -0.2f}, {1.5f, 0.75f, -0.2f}};
  for (const Case& c : cases) {
    record.zeroTorqueThrottle = c.z;
    Run(rps, 1);
    engine.m_fThrottle = c.throttle;
    engine.ComputeTorque();
    // A division by 1 - z at z = 1 would give infinity or NaN, which this reports plainly before
    // the value is compared.
    EXPECT_TRUE(std::isfinite(engine.m_sData.fTorque));
    EXPECT_NEAR(engine.m_sData.fTorque, T * c.k, 1e-2f) << c.z << " " << c.throttle;
  }
}

TEST_F(EngineTest, ChangeIntoSecondNeitherDrivesNorBrakes) {
  Run(5000.0f * Engine::kRpmToRps, 1);
  // The request is not immediate, so it leaves the shift timer running. The torque below is
  // computed in the middle of the change, at full throttle and below the limiter.
  ASSERT_TRUE(engine.RequestGear(2, false));
  engine.m_fThrottle = 1.0f;
  engine.ComputeTorque();
  EXPECT_EQ(engine.m_sData.fTorque, 0.0f);
  // A change into first keeps the normal torque.
  Run(5000.0f * Engine::kRpmToRps, 0);
  ASSERT_TRUE(engine.RequestGear(1, false));
  engine.ComputeTorque();
  EXPECT_GT(engine.m_sData.fTorque, 0.0f);
}

TEST_F(EngineTest, IntegrationClampsAndCountsTimeOverTheLimiter) {
  Run(engine.m_rpsIdle, 0);
  engine.m_sData.fTorque = 10.0f;
  engine.Integrate(0.01f);
  // A torque of 10 over 0.01 s gives 5 rad/s, which means the default inertia is 0.02.
  EXPECT_NEAR(engine.m_sData.fRps, engine.m_rpsIdle + 5.0f, 1e-3f);
  engine.m_sData.fTorque = -1000.0f;
  engine.Integrate(0.1f);
  // The step alone would take off 1000 x 0.1 / 0.02 = 5000 rad/s; the speed stops at idle instead
  // of going negative.
  EXPECT_EQ(engine.m_sData.fRps, engine.m_rpsIdle);
  engine.m_sData.fTorque = 1e6f;
  engine.Integrate(0.1f);
  EXPECT_EQ(engine.m_sData.fRps, engine.m_rpsOverRev);
  EXPECT_TRUE(engine.m_bIsRpsOverLimiter);
  engine.Integrate(0.1f);
  // Both steps count, including the one in which the speed first passed the limiter: 0.1 + 0.1.
  EXPECT_NEAR(engine.m_sData.overLimitTime, 0.2f, 1e-5f);
  // Without a positive inertia torque does not move the flywheel.
  record.fInertia = 0.0f;
  Run(500.0f, 1);
  // The huge torque from above is still set, so an unguarded division by the zero inertia would
  // show at once. At 500 rad/s the engine is under the limiter again and the time counted over it
  // goes back to 0.
  engine.Integrate(0.1f);
  EXPECT_EQ(engine.m_sData.fRps, 500.0f);
  EXPECT_EQ(engine.m_sData.overLimitTime, 0.0f);
}

TEST_F(EngineTest, ClutchConservesMomentum) {
  const float I = 2.0f;
  const float L = 40.0f;  // transmission at 20 rad/s
  Run(600.0f, 1);
  const float r = engine.m_fGearRatio;
  // The transmission's momentum is divided by the gear ratio to express it at the engine. In this
  // form the sum stays constant through the exchange, while the plain sum of the two momenta does
  // not.
  const float before = record.fInertia * engine.m_sData.fRps + L / r;
  // Fully open: nothing exchanged.
  engine.m_sData.clutch = 1.0f;
  // The clutch value runs from 0, closed, to 1, fully open.
  EXPECT_EQ(engine.ApplyClutch(L, I), L);
  EXPECT_EQ(engine.m_sData.fRps, 600.0f);
  // Closed: both end at the common speed, momentum (seen at the engine) kept.
  engine.m_sData.clutch = 0.0f;
  const float after = engine.ApplyClutch(L, I);
  EXPECT_NEAR(engine.m_sData.fRps, after / I * r, 1e-2f);
  EXPECT_NEAR(record.fInertia * engine.m_sData.fRps + after / r, before, 1e-3f);
  // Half closed still conserves.
  Run(600.0f, 1);
  engine.m_sData.clutch = 0.5f;
  const float half = engine.ApplyClutch(L, I);
  EXPECT_NEAR(record.fInertia * engine.m_sData.fRps + half / r, before, 1e-3f);
  // The closed result serves as the common speed. A half-closed clutch has not pulled the engine
  // all the way down to it.
  EXPECT_GT(engine.m_sData.fRps, after / I * r);
  // Neutral leaves the transmission alone; a stopped engine brings it to rest.
  Run(600.0f, 0);
  EXPECT_EQ(engine.ApplyClutch(L, I), L);
  // Neutral is still engaged here, so the stopped engine has to be handled before the neutral case
  // that returns the momentum unchanged.
  engine.m_sData.gearState |= Engine::kStoppedBit;
  EXPECT_EQ(engine.ApplyClutch(L, I), 0.0f);
}

TEST_F(EngineTest, ClutchNeverStallsTheEngine) {
  // A heavy transmission at rest would pull a locked engine below idle: the clutch slips instead.
  Run(200.0f, 1);
  engine.m_sData.clutch = 0.0f;
  // Seen through the ratio of 8.82 the load is 500 / 77.8 = 6.4 against the engine's 0.02, so
  // locking them would leave the engine below 1 rad/s. The transfer stops at idle, and the
  // transmission gets just what the engine gave up.
  const float after = engine.ApplyClutch(0.0f, 500.0f);
  EXPECT_NEAR(engine.m_sData.fRps, engine.m_rpsIdle, 1e-2f);
  EXPECT_GT(after, 0.0f);
}

TEST_F(EngineTest, GearRequestsAndTheShiftTimer) {
  Run(300.0f, 0);
  EXPECT_TRUE(engine.RequestGear(1, false));
  EXPECT_NEAR(engine.m_sData.fShiftTime, 0.2f, 1e-6f);
  // Within the shift time a second request is refused, unless immediate.
  EXPECT_FALSE(engine.RequestGear(2, false));
  EXPECT_EQ(engine.GetGear(), 1);
  EXPECT_TRUE(engine.RequestGear(2, true));
  // Asking for the gear already engaged is refused even when immediate.
  EXPECT_FALSE(engine.RequestGear(2, true));
  // A down-shift that would over-rev is refused; allowed when the tuning says so.
  engine.m_sData.fRps = 1100.0f;
  // At the same road speed first gear turns the engine faster than second, and 1100 rad/s is
  // already close to the over-rev speed of 1157.
  EXPECT_FALSE(engine.RequestGear(1, true));
  record.allowOverRevsOnDownShift = true;
  EXPECT_TRUE(engine.RequestGear(1, true));
  // Out of neutral the only way down is reverse; without reverse it is refused.
  Run(300.0f, 0);
  EXPECT_TRUE(engine.RequestGear(-1, true));
  EXPECT_NEAR(engine.m_fGearRatio, -2.9f * 2.1f, 1e-5f);
  record.hasReverse = false;
  EXPECT_FALSE(engine.RequestGear(0, true));
  Run(300.0f, 0);
  EXPECT_FALSE(engine.RequestGear(-1, true));
  // The timer runs down in the integration.
  EXPECT_TRUE(engine.RequestGear(1, true));
  // The step of 0.3 s is longer than the 0.2 s left, so the timer must stop at zero and not run
  // negative.
  engine.Integrate(0.3f);
  EXPECT_EQ(engine.m_sData.fShiftTime, 0.0f);
}

// Counts gearbox notifications, so a test can tell one event from a repeated one.
class SkipCounter : public GearboxEventsObserver {
 public:
  void OnGearSkipped() override { ++count; }
  int count = 0;
};

TEST_F(EngineTest, BrokenGearGivesNeutralAndOneEvent) {
  SkipCounter counter;
  // Declared after the counter, the subscription is destroyed first, while both the observer and
  // the engine's publisher still exist.
  SubscriberHelper<GearboxEventsObserver> subscription(&counter);
  subscription.Subscribe(&engine.GetGearboxPublisher());
  engine.SetBlockedGear(1);  // first and the top gear cannot break
  engine.SetBlockedGear(6);
  EXPECT_EQ(engine.GetBrokenGear(), 0);
  engine.SetBlockedGear(3);
  Run(500.0f, 2);
  // The refused request still changes state: the box drops to neutral, a longer shift time of 0.3
  // s starts and the observers are told once. Callers cannot read false as nothing happened.
  EXPECT_FALSE(engine.RequestGear(3, true));
  EXPECT_EQ(engine.GetGear(), 0);
  EXPECT_NEAR(engine.m_sData.fShiftTime, 0.3f, 1e-6f);
  EXPECT_EQ(counter.count, 1);
  // Gear 4 is sound, but the timer started by the broken gear is still running, so this is refused
  // without a second event.
  EXPECT_FALSE(engine.RequestGear(4, false));
  EXPECT_EQ(counter.count, 1);
  // A reset keeps the damage, a repair clears it.
  engine.SetSynchronizerDamage(1.0f);
  engine.SetPowerLoss(0.5f);
  engine.Reset();
  EXPECT_EQ(engine.GetBrokenGear(), 3);
  EXPECT_EQ(engine.m_sData.fTorqueEfficiency, 0.5f);
  // Synchroniser damage 1 makes a change last 0.6 s.
  EXPECT_TRUE(engine.RequestGear(1, true));
  EXPECT_NEAR(engine.m_sData.fShiftTime, 0.6f, 1e-6f);
  engine.Repair();
  EXPECT_EQ(engine.GetBrokenGear(), 0);
  EXPECT_EQ(engine.m_sData.fTorqueEfficiency, 1.0f);
  EXPECT_EQ(engine.m_sData.gearboxSynchronizerDamage, 0.0f);
}

TEST_F(EngineTest, SetGearPicksTheGearBelowThePeakAndMatchesTheSpeed) {
  struct Case {
    float transmission;
    int gear;
  };
  // First gear ratio 8.82: 733 / 8.82 = 83 rad/s; above it the box climbs.
  const Case cases[] = {{10.0f, 1}, {100.0f, 2}, {150.0f, 3}, {1000.0f, 6}};
  for (const Case& c : cases) {
    engine.Reset();
    engine.SetGear(c.transmission);
    EXPECT_EQ(engine.GetGear(), c.gear) << c.transmission;
    // The engine is set to the speed the gear demands, so there is no slip left for the clutch to
    // take up.
    EXPECT_NEAR(engine.m_sData.fRps, engine.m_fGearRatio * c.transmission, 1e-2f);
  }
}

TEST_F(EngineTest, ShiftBackfireIsArmedByTheTuning) {
  record.bBackfireGearUp = true;
  Run(300.0f, 1);
  engine.EngageGear(2);
  EXPECT_TRUE(engine.m_gearShiftBackfire);
  // Cleared by hand so that the down-shift is judged on its own: with just the up-shift option set
  // it must not arm the flag.
  engine.m_gearShiftBackfire = false;
  engine.EngageGear(1);
  EXPECT_FALSE(engine.m_gearShiftBackfire);
  // Reverse counts as an up-shift.
  engine.EngageGear(-1);
  EXPECT_TRUE(engine.m_gearShiftBackfire);
  engine.Reset();
  EXPECT_FALSE(engine.m_gearShiftBackfire);
}

TEST_F(EngineTest, FullStateTravelsWholeWithItsTurbocharger) {
  record.hasTurbo = true;
  // Given again because the turbocharger is created here and SetUp ran before hasTurbo was set.
  engine.SetProperties(&record);
  Run(700.0f, 3);
  engine.m_sData.clutch = 0.3f;
  engine.m_sData.fShiftTime = 0.1f;
  engine.m_sData.fTorque = 200.0f;
  engine.m_sData.fTorqueEfficiency = 0.8f;
  engine.m_sData.gearboxSynchronizerDamage = 0.5f;
  engine.m_sData.currentMapping = 1;
  engine.SetBlockedGear(2);
  engine.m_sData.gearState |= Engine::kStoppedBit;
  engine.m_sData.overLimitTime = 0.4f;
  engine.m_turboCharger->m_turbineRPM = 90000.0f;
  engine.m_turboCharger->SetEfficiencyLoss(0.25f);
  NET::BitStream stream;
  engine.WriteNetState(stream);
  // Six floats, three bytes, the stopped flag and the time over the limiter, followed by the
  // turbocharger's two floats: 313 bits in all. A change to what is written must be matched in the
  // reader.
  EXPECT_EQ(stream.GetLength(), 6u * 32u + 3u * 8u + 1u + 32u + 2u * 32u);

  stream.SetPosition(0);
  Engine other;
  // The receiver needs a record with a turbocharger before it reads. The stream's last 64 bits
  // belong to the turbine and must have somewhere to go.
  other.SetProperties(&record);
  other.ReadNetState(stream);
  ASSERT_FALSE(stream.HasFailed());
  // Exact comparison is right here, since the full state carries floats in all their 32 bits.
  EXPECT_EQ(other.m_sData.fRps, 700.0f);
  EXPECT_EQ(other.m_sData.clutch, 0.3f);
  EXPECT_EQ(other.m_sData.fTorqueEfficiency, 0.8f);
  EXPECT_EQ(other.GetGear(), 3);
  EXPECT_EQ(other.m_fGearRatio, engine.m_fGearRatio) << "the ratio follows the gear read";
  EXPECT_EQ(other.GetBrokenGear(), 2);
  EXPECT_TRUE(other.IsStopped());
  EXPECT_EQ(other.m_sData.overLimitTime, 0.4f);
  EXPECT_EQ(other.m_turboCharger->m_turbineRPM, 90000.0f);
  EXPECT_EQ(other.m_turboCharger->m_efficiency, 0.75f);
}

TEST_F(EngineTest, CompactStateIsQuantised) {
  Run(8000.0f, -1);
  engine.m_sData.clutch = 1.0f;
  engine.SetSynchronizerDamage(0.5f);
  engine.SetBlockedGear(3);
  for (bool extended : {false, true}) {
    NET::BitStream stream;
    engine.WriteCompactNetState(stream, extended);
    EXPECT_EQ(stream.GetLength(), extended ? 16u + 36u : 16u);
    stream.SetPosition(0);
    Engine other;
    other.SetProperties(&record);
    // Set before reading, so the later check can show that the read keeps the receiver's own
    // stopped bit while replacing the gear beside it.
    other.m_sData.gearState = Engine::kStoppedBit;
    other.ReadCompactNetState(stream, extended);
    ASSERT_FALSE(stream.HasFailed());
    // 8000 / 16000 x 63 = 31.5 is cut to 31, which reads back as about 7873. That is far over the
    // over-rev speed, so the compact read does not clamp to the tuning.
    EXPECT_NEAR(other.m_sData.fRps, 31.0f * 16000.0f / 63.0f, 1e-2f) << "6 bits over 0..16000";
    EXPECT_EQ(other.m_sData.clutch, 1.0f);
    EXPECT_EQ(other.GetGear(), -1) << "4-bit two's complement";
    EXPECT_NEAR(other.m_fGearRatio, -2.9f * 2.1f, 1e-5f);
    EXPECT_TRUE(other.IsStopped()) << "the stopped bit is not carried";
    EXPECT_EQ(other.GetBrokenGear(), extended ? 3 : 0);
    // The extended form holds the damage in 16 bits: 0.5 x 65535 = 32767.5 is cut to 32767. The
    // short form leaves the receiver's value at 0.
    EXPECT_NEAR(other.m_sData.gearboxSynchronizerDamage, extended ? 32767.0f / 65535.0f : 0.0f, 1e-6f);
  }
}

TEST_F(EngineTest, AStateThatDoesNotFitTheGearboxChangesNothing) {
  Run(500.0f, 2);
  NET::BitStream good;
  engine.WriteNetState(good);
  // Gear 9 of a six-gear box, then a record cut short.
  NET::BitStream bad;
  bad.CopyFrom(good);
  // The gear byte comes right after the six leading floats, at bit 192. Reordering the fields in
  // the full state would make this overwrite something else.
  bad.SetPosition(6 * 32);
  bad.WriteInt8Bits(9, 8);
  bad.SetPosition(0);
  Engine other;
  other.SetProperties(&record);
  other.Reset();
  // The speed and the other floats are read before the gear proves bad, so the reader has to hold
  // them back until the whole record is accepted.
  other.ReadNetState(bad);
  EXPECT_TRUE(bad.HasFailed());
  EXPECT_EQ(other.GetGear(), 0);
  EXPECT_EQ(other.m_sData.fRps, 0.0f);
  // This copy ends within the leading floats, before the gear is reached, so running out of data
  // must be caught as well as a bad value.
  NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(good.GetData(), 10);
  other.ReadNetState(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_EQ(other.m_sData.fRps, 0.0f);
  NET::BitStream compact;
  compact.WriteUIntBits(0, 12);
  // 7 is the largest value that four signed bits can hold, so it survives the stream intact and
  // must be refused against the gear count.
  compact.WriteInt8Bits(7, 4);  // gear 7
  compact.SetPosition(0);
  other.ReadCompactNetState(compact, false);
  EXPECT_TRUE(compact.HasFailed());
  EXPECT_EQ(other.GetGear(), 0);
}

TEST(EngineMetadata, RecordKeysInOrder) {
  const char* const keys[] = {"iNumGears", "fRpmIdle", "fRpmLimiter", "fRpmAutoLimiter", "fRpmOverRev",
                              "fMaxTorque", "engineMappings", "defaultEngineMapping",
                              "fNeutralReleaseThrottle", "fReleaseThrottle", "fChangeDownThrottle",
                              "zeroTorqueThrottle", "fFinalRatio", "afGearRatios", "hasReverse", "fShiftTime",
                              "fInertia", "fBackfireTorqueThreshold", "fBackfireTorqueDeltaDown",
                              "fBackfireTimeThreshold", "bBackfireGearUp", "bBackfireGearDown", "fBackfireMinRpm",
                              "fBackfireChance", "fBackfireEffectChance", "hasTurbo", "allowOverRevsOnDownShift",
                              "automaticGearOverrideTime", "overRevChangeOverrideTime", "overRevChangeRpmThreshold"};
  KIV::Metadata::Class* meta = Engine::Properties::GetMetadata();
  // A fatal check, so a shorter property list ends the test before the loop asks for entries that
  // do not exist.
  ASSERT_EQ(meta->GetPropertyCount(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_STREQ(meta->GetPropertyAt(i)->GetName(), keys[i]);
  // Index 6 is engineMappings: the two-dimensional curve table counts as one property with 120
  // elements.
  EXPECT_EQ(meta->GetPropertyAt(6)->GetCount(), 120);
}

}  // namespace engine_tests
