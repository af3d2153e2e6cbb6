// The turbocharger and the transmission tree on their own: boost and anti-lag, the wheel leaf, the
// differential's torque split, locking torque and state, and building a tree from its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/drivetrain/TurboCharger.h"
#include "physics/world/World.h"
#include "physics/wheels/Wheel.h"

namespace drivetrain_tests {

using namespace Physics;

// ---- Turbocharger

class TurboTest : public ::testing::Test {
 protected:
  // The engine creates its turbocharger in SetProperties when the record's hasTurbo is set, so the
  // flag must come first. A fatal failure here makes gtest skip the test body, which keeps Turbo()
  // from dereferencing null.
  void SetUp() override {
    record.hasTurbo = true;
    engine.SetProperties(&record);
    engine.Reset();
    ASSERT_NE(engine.m_turboCharger, nullptr);
  }
  TurboCharger& Turbo() { return *engine.m_turboCharger; }

  // The engine keeps a pointer to this record, so tests can change a tuning value in place and the
  // engine sees it. Declared before the engine, the record is also destroyed after it.
  Engine::Properties record;
  Engine engine;
};

TEST_F(TurboTest, IntakePressureRunsFromNoBoostToFullBoost) {
  struct Case {
    float turbineRpm;
    float gain;
    float pressure;
  };
  // With no gain the pressure is 0.7 + 0.3 x rpm / 150000, so half speed gives 0.7 + 0.15 = 0.85.
  // At full speed a gain of 0.2 raises 1.0 to 1.2.
  const Case cases[] = {{0.0f, 0.0f, 0.7f}, {150000.0f, 0.0f, 1.0f}, {75000.0f, 0.0f, 0.85f}, {150000.0f, 0.2f, 1.2f}};
  for (const Case& c : cases) {
    record.turboCharger.m_powerGainPercentage = c.gain;
    engine.SetProperties(&record);
    Turbo().m_turbineRPM = c.turbineRpm;
    Turbo().UpdateIntakePressure();
    EXPECT_NEAR(engine.m_intakeManifoldPressure, c.pressure, 1e-5f) << c.turbineRpm << " " << c.gain;
  }
}

TEST_F(TurboTest, TheTorqueLawSeesTheBoostedThrottle) {
  engine.EngageGear(1);
  engine.m_sData.fRps = 500.0f;
  engine.m_fThrottle = 1.0f;
  engine.ComputeTorque();
  const float peak = engine.GetMaxTorque(500.0f);
  EXPECT_NEAR(engine.m_sData.fTorque, 0.7f * peak, 1e-2f) << "a cold turbine takes 30 %";
  // The test sets the turbine speed alone. ComputeTorque has to bring the intake pressure up to
  // date itself, otherwise the second result would still be the 70 % one.
  Turbo().m_turbineRPM = 150000.0f;
  engine.ComputeTorque();
  EXPECT_NEAR(engine.m_sData.fTorque, peak, 1e-2f);
}

TEST_F(TurboTest, TurbineFollowsTheExhaustPressureWithItsLag) {
  struct Case {
    float pressure;
    float efficiency;
    float target;  // turbine speed the step moves towards
  };
  // x = (e^2 P - 0.3) / 0.7, then x / 0.6 below the maximum pressure, else down to 0.7 at 1.
  const Case cases[] = {{0.3f, 1.0f, 0.0f},
                        {0.6f, 1.0f, 150000.0f * (0.3f / 0.7f) / 0.6f},
                        {0.72f, 1.0f, 150000.0f},
                        {1.0f, 1.0f, 150000.0f * 0.7f},
                        {1.0f, 0.5f, 0.0f},  // 0.25 of the pressure: below the minimum
                        {1.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    // Each row starts from a standing turbine, so the gap equals the target and the speed after
    // one step is a tenth of it.
    Turbo().m_turbineRPM = 0.0f;
    Turbo().SetEfficiencyLoss(1.0f - c.efficiency);
    engine.m_exhaustManifoldPressure = c.pressure;
    Turbo().Update(1.0f / 60.0f);
    // One step of 1/60 s closes a tenth of the gap (inertia 10, scaled by 60).
    EXPECT_NEAR(Turbo().m_turbineRPM, c.target / 10.0f, 2.0f) << c.pressure << " " << c.efficiency;
  }
}

TEST_F(TurboTest, EfficiencyZeroStopsASpinningTurbine) {
  Turbo().m_turbineRPM = 100000.0f;
  Turbo().SetEfficiencyLoss(1.0f);
  // Each step leaves nine tenths of the speed when the target is zero. 100000 rpm drops under 100
  // after about 66 steps, so 200 leave a wide margin.
  for (int i = 0; i < 200; ++i) {
    // Full pressure is put back before each step, so the spin-down can come from the lost
    // efficiency and not from a lack of exhaust gas.
    engine.m_exhaustManifoldPressure = 1.0f;
    Turbo().Update(1.0f / 60.0f);
  }
  EXPECT_LT(Turbo().m_turbineRPM, 100.0f);
  // Repairing the engine reaches through to its turbocharger and restores the efficiency lost
  // above.
  engine.Repair();
  EXPECT_EQ(Turbo().GetEfficiency(), 1.0f);
}

TEST_F(TurboTest, AntiLagActsOnlyBelowItsThrottle) {
  engine.EngageGear(1);
  engine.m_sData.fRps = 500.0f;
  // The lowest value, 0.25, already counts as open enough for the anti-lag to stay out.
  for (float throttle : {0.25f, 0.6f, 1.0f}) {
    engine.m_fThrottle = throttle;
    // Raised by hand so that the check below proves ComputeTorque clears the flag, and does not
    // merely find it at its starting value.
    engine.m_exhaustFlame = true;
    engine.ComputeTorque();
    EXPECT_EQ(engine.m_antiLagIntervention, 0.0f) << throttle;
    EXPECT_FALSE(engine.m_exhaustFlame) << throttle;
  }
  engine.m_fThrottle = 0.0f;
  engine.ComputeTorque();
  // This comes to 0.324, just above the 0.3 at which the turbine gets no drive at all.
  const float target = 0.3f + 0.3f * 0.08f;
  EXPECT_NEAR(engine.m_exhaustManifoldPressure, target, 1e-6f)
      << "the anti-lag holds its pressure target";
  EXPECT_NEAR(engine.m_antiLagIntervention, 1.0f, 1e-6f) << "closed throttle: the engine gave no pressure";
}

TEST_F(TurboTest, WithTheThrottleClosedTheTurbineSettlesAtTheAntiLagSpeed) {
  engine.EngageGear(1);
  engine.m_sData.fRps = 500.0f;
  engine.m_fThrottle = 0.0f;
  Turbo().m_turbineRPM = 120000.0f;
  // These 20 simulated seconds call nothing on the turbocharger directly, so the two engine calls
  // must also step the turbine.
  for (int i = 0; i < 60 * 20; ++i) {
    engine.ComputeTorque();
    engine.Integrate(1.0f / 60.0f);
    // Engine braking at closed throttle slows the flywheel in Integrate. The speed is put back so
    // that the anti-lag works at one fixed engine speed throughout.
    engine.m_sData.fRps = 500.0f;
  }
  // x = 0.024 / 0.7 = 0.0343, and x / 0.6 = 0.0571 of full speed, about 8571 rpm.
  const float x = (0.3f + 0.3f * 0.08f - 0.3f) / 0.7f;
  EXPECT_NEAR(Turbo().m_turbineRPM, 150000.0f * x / 0.6f, 50.0f);
}

// The flames of one engine idling above the flame speed, step by step.
std::vector<bool> IdleFlames(Engine& engine, int steps) {
  // The caller sets gear, throttle and speed beforehand. Nothing is integrated here, so the speed
  // stays put and each step differs from the last by its random draw.
  std::vector<bool> flames;
  for (int i = 0; i < steps; ++i) {
    engine.ComputeTorque();
    flames.push_back(engine.m_exhaustFlame);
  }
  return flames;
}

TEST_F(TurboTest, EachRaceWorldDrawsTheFlamesAfresh) {
  engine.EngageGear(1);
  engine.m_fThrottle = 0.0f;
  engine.m_sData.fRps = 600.0f;  // 5730 rpm
  record.turboCharger.m_antilagFlameMinRpm = 5000.0f;
  const Physics::World first(nullptr, nullptr, 7);
  const std::vector<bool> firstRace = IdleFlames(engine, 600);
  // Without at least one flame the comparison below would pass on two lists of false and prove
  // nothing.
  ASSERT_NE(std::count(firstRace.begin(), firstRace.end(), true), 0);
  // Constructing a world is the one thing done between the two runs, so it has to be what restarts
  // the sequence of draws.
  const Physics::World second(nullptr, nullptr, 7);
  EXPECT_EQ(IdleFlames(engine, 600), firstRace) << "the second race's flames follow the first's";
}

TEST_F(TurboTest, FlamesNeedTheirMinimumSpeedAndComeRarely) {
  // The seed is shared by all engines and carries over from test to test. Setting it to its start
  // value makes the counts below independent of which tests ran before.
  TurboCharger::AntiLagSeed() = TurboCharger::kAntiLagStartSeed;
  engine.EngageGear(1);
  engine.m_fThrottle = 0.0f;
  engine.m_sData.fRps = 500.0f;  // 4775 rpm
  record.turboCharger.m_antilagFlameMinRpm = 5000.0f;
  int flames = 0;
  for (int i = 0; i < 2000; ++i) {
    engine.ComputeTorque();
    flames += engine.m_exhaustFlame ? 1 : 0;
  }
  EXPECT_EQ(flames, 0) << "below the flame speed";
  record.turboCharger.m_antilagFlameMinRpm = 0.0f;
  // The count is still 0 from the first loop. At one in fifty, 2000 draws give about 40 flames,
  // well inside the bounds of 10 and 100.
  for (int i = 0; i < 2000; ++i) {
    engine.ComputeTorque();
    flames += engine.m_exhaustFlame ? 1 : 0;
  }
  EXPECT_GT(flames, 10);
  EXPECT_LT(flames, 100) << "about one draw in fifty";
}

TEST(TurboRecord, TheEngineMakesKeepsAndRemovesItsTurbocharger) {
  Engine::Properties record;
  Engine engine;
  engine.SetProperties(&record);
  EXPECT_EQ(engine.m_turboCharger, nullptr);
  record.hasTurbo = true;
  record.turboCharger.m_RPMLossAtLimiter = 0.4f;
  engine.SetProperties(&record);
  TurboCharger* turbo = engine.m_turboCharger;
  ASSERT_NE(turbo, nullptr);
  EXPECT_FLOAT_EQ(turbo->m_limiterFraction, 0.6f);
  // A recognisable speed marks this turbine: re-tuning must keep both the object and its running
  // state, where a newly made one would lose the value.
  turbo->m_turbineRPM = 5000.0f;
  engine.SetProperties(&record);
  EXPECT_EQ(engine.m_turboCharger, turbo) << "re-tuning rebinds the same turbine";
  EXPECT_EQ(turbo->m_turbineRPM, 5000.0f);
  record.hasTurbo = false;
  engine.SetProperties(&record);
  EXPECT_EQ(engine.m_turboCharger, nullptr);
  EXPECT_EQ(engine.m_intakeManifoldPressure, 1.0f) << "no boost loss without a turbocharger";
}

// ---- Transmission parts

// A sub-tree with a speed, slip and inertia of its own that records what it is given.
class FakePart : public TransmissionPart {
 public:
  FakePart(float speed, float slip, float inertia) : speed(speed), slip(slip), inertia(inertia) {}
  float GetAngularVelocity() const override { return speed; }
  float GetSlip() const override { return slip; }
  float GetInertia() const override { return inertia; }
  float GetReactionTorque() const override { return -torque; }
  // Torque adds up over the whole test and is not cleared by Update, so the expected values below
  // are running sums. It does not change the speed either, which keeps speed differences fixed
  // between steps.
  void AddTorque(float t) override { torque += t; }
  void SetAngularMomentum(float momentum) override { speed = momentum / inertia; }
  void Update(float) override { ++updates; }

  float speed, slip, inertia;
  float torque = 0.0f;
  int updates = 0;
};

class DifferentialTest : public ::testing::Test {
 protected:
  // The inertias 2 and 6 differ on purpose, so a plain mean can be told from an inertia-weighted
  // one. The returned reference is valid until part is deleted.
  Differential& Make(float speed1 = 0.0f, float slip1 = 0.0f, float speed2 = 0.0f, float slip2 = 0.0f) {
    first = MemNew<FakePart>(speed1, slip1, 2.0f);
    second = MemNew<FakePart>(speed2, slip2, 6.0f);
    part = MemNew<Differential>(&record, first, second);
    return *part;
  }
  void TearDown() override {
    if (part != nullptr) MemDelete(part);
  }

  Differential::Properties record;
  FakePart* first = nullptr;
  FakePart* second = nullptr;
  Differential* part = nullptr;
};

TEST_F(DifferentialTest, DefaultRecordSplitsDrivingTorqueEvenlyAndSendsBrakingToTheFirstItem) {
  Differential& d = Make(10.0f, 0.2f, 20.0f, 0.1f);
  d.AddTorque(100.0f);
  EXPECT_FLOAT_EQ(first->torque, 50.0f);
  EXPECT_FLOAT_EQ(second->torque, 50.0f);
  d.AddTorque(-100.0f);
  // Running sum: 50 from the driving torque, then the whole -100, leaves -50.
  EXPECT_FLOAT_EQ(first->torque, -50.0f);
  EXPECT_FLOAT_EQ(second->torque, 50.0f) << "release balance 0: all engine braking on the first item";
  EXPECT_FLOAT_EQ(d.GetAngularVelocity(), 15.0f) << "the plain mean, whatever the inertias";
  EXPECT_FLOAT_EQ(d.GetInertia(), 8.0f);
  EXPECT_FLOAT_EQ(d.GetSlip(), 0.15f);
}

TEST_F(DifferentialTest, BalanceFollowsTheSlip) {
  struct Case {
    float limit, s1, s2;
    float balance;
  };
  // The balance is the second item's share of the torque, and e is the first item's share of the
  // slip. For 0.3 and 0.1, e = 0.3 / 0.4 = 0.75. In the last row e = 0.1 / 0.4 = 0.25, which is
  // under the limit of 0.3, so the result is 1 - 0.3 = 0.7.
  const Case cases[] = {
      {0.0f, 0.3f, 0.1f, 0.5f},   // no limit: the base
      {0.8f, 0.0f, 0.0f, 0.5f},   // nothing slips: the base
      {0.8f, 0.0f, 0.2f, 0.8f},   // only the second slips: it gets the limit
      {0.8f, 0.2f, 0.0f, 0.2f},   // only the first slips: the second gets 1 - limit
      {0.8f, 0.3f, 0.1f, 0.75f},  // e = 0.75 inside the bounds
      {0.8f, 0.9f, 0.1f, 0.8f},   // e = 0.9 capped at the limit
      {0.8f, 0.0005f, 0.0004f, 0.5f},  // too little slip to tell
      {0.3f, 0.1f, 0.3f, 0.7f},   // limit below 0.5: any e not above it gives 1 - limit
  };
  for (const Case& c : cases) {
    record.BalanceLimit = c.limit;
    Differential& d = Make(0.0f, c.s1, 0.0f, c.s2);
    EXPECT_NEAR(d.ComputeBalance(false), c.balance, 1e-5f) << c.limit << " " << c.s1 << " " << c.s2;
    MemDelete(part);
    // Cleared because TearDown deletes whatever part still points to; after the last row that
    // would be a second delete.
    part = nullptr;
  }
}

TEST_F(DifferentialTest, SmoothingWeighsThePreviousBalance) {
  record.Balance = 0.7f;
  record.SmoothFactor = 0.9f;
  Differential& d = Make();
  d.m_balance = 0.5f;
  d.AddTorque(10.0f);
  // 0.9 x 0.5 + 0.1 x 0.7 = 0.52, and the second item therefore gets 5.2 of the 10.
  EXPECT_NEAR(d.m_balance, 0.52f, 1e-6f);
  EXPECT_NEAR(second->torque, 5.2f, 1e-5f);
  d.AddAngularImpulse(10.0f);
  EXPECT_NEAR(d.m_balance, 0.7f, 1e-6f) << "impulses are split unsmoothed";
}

TEST_F(DifferentialTest, LockingTorqueSlowsTheFasterItem) {
  record.TorqueFactor = 100.0f;
  Differential& d = Make(12.0f, 0.0f, 10.0f, 0.0f);
  d.Update(1.0f / 60.0f);
  // 100 x (12 - 10) = 200, taken from the first item and given to the second, so the pair as a
  // whole gains nothing.
  EXPECT_FLOAT_EQ(d.m_torque, 200.0f);
  EXPECT_FLOAT_EQ(first->torque, -200.0f);
  EXPECT_FLOAT_EQ(second->torque, 200.0f);
  EXPECT_EQ(first->updates, 1);
  record.TorqueExponential = 2.0f;
  first->speed = 8.0f;
  d.Update(1.0f / 60.0f);
  // The difference is now 8 - 10 = -2: its size squared is 4, times 100 is 400, and the sign is
  // put back afterwards. Squaring the signed value would push the wrong way.
  EXPECT_FLOAT_EQ(d.m_torque, -400.0f) << "the sign of the difference, the power of its size";
  record.TorqueFactor = 0.0f;
  d.Update(1.0f / 60.0f);
  // The sum stays at -200 + 400 = 200. The update still reaches both items, as the count of 3
  // shows.
  EXPECT_FLOAT_EQ(first->torque, 200.0f) << "no factor, no locking torque";
  EXPECT_EQ(second->updates, 3);
}

TEST_F(DifferentialTest, MomentumIsSharedByTheBalance) {
  Differential& d = Make(10.0f, 0.0f, 10.0f, 0.0f);
  d.SetAngularMomentum(8.0f * 20.0f);  // 80 more than the 80 it holds
  // The surplus of 80 is halved by the balance of 0.5, and each half is divided by that item's own
  // inertia: 30 and about 16.67 rad/s. The total is 2 x 30 + 6 x 16.67 = 160 again.
  EXPECT_FLOAT_EQ(first->speed, 10.0f + 40.0f / 2.0f);
  EXPECT_FLOAT_EQ(second->speed, 10.0f + 40.0f / 6.0f);
}

TEST_F(DifferentialTest, StateCarriesTheBalance) {
  Differential& d = Make();
  d.m_balance = 0.5f;
  NET::BitStream stream;
  d.WriteCompactNetState(stream);
  EXPECT_EQ(stream.GetLength(), 8u);
  // One byte holds the balance: 0.5 x 255 = 127.5 is cut down to 127, so the compact form does not
  // return exactly 0.5.
  EXPECT_EQ(stream.GetData()[0], 127);
  d.WriteNetState(stream);
  // Zeroed so that the values checked next can come from nowhere but the stream. The reads must
  // follow the order of the writes, compact first.
  d.m_balance = 0.0f;
  stream.SetPosition(0);
  d.ReadCompactNetState(stream);
  EXPECT_FLOAT_EQ(d.m_balance, 127.0f / 255.0f);
  d.ReadNetState(stream);
  EXPECT_FLOAT_EQ(d.m_balance, 0.5f);
  d.ReadNetState(stream);
  EXPECT_TRUE(stream.HasFailed());
  EXPECT_FLOAT_EQ(d.m_balance, 0.5f) << "a short stream leaves the balance";
}

TEST(WheelTransmissionPart, ReadsAndDrivesItsWheel) {
  Wheel wheel;
  Wheel::Properties record;
  record.fInertia = 2.5f;
  wheel.m_poProperties = &record;
  wheel.m_sData.fRotSpeed = 4.0f;
  wheel.m_fSlipRatio = -0.25f;
  WheelTransmissionPart part(&wheel);
  EXPECT_FLOAT_EQ(part.GetAngularVelocity(), 4.0f);
  // The wheel's slip ratio is signed, while the tree works with its size.
  EXPECT_FLOAT_EQ(part.GetSlip(), 0.25f);
  EXPECT_FLOAT_EQ(part.GetInertia(), 2.5f);
  part.AddTorque(30.0f);
  part.AddTorque(-10.0f);
  EXPECT_FLOAT_EQ(wheel.m_fTorque, 20.0f);
  EXPECT_FLOAT_EQ(part.GetReactionTorque(), -20.0f);
  part.AddAngularImpulse(5.0f);
  EXPECT_FLOAT_EQ(wheel.m_sData.fRotSpeed, 6.0f) << "(4 x 2.5 + 5) / 2.5";
  // The record is declared after the wheel and so is destroyed first. Clearing the pointer keeps
  // the wheel from holding a dangling one during its own destruction.
  wheel.m_poProperties = nullptr;
}

}  // namespace drivetrain_tests
