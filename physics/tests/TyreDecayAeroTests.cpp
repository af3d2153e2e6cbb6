// Tyre temperature and wear and the grip factor they give, the anti-roll bar's load transfer and
// the aerodynamic forces of the body and the rider, on the sample bike and buggy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/aids/AerodynamicEffect.h"
#include "physics/tests/BikeTestSupport.h"
#include "physics/wheels/AntiRollBar.h"
#include "physics/wheels/TyreDecay.h"

namespace tyre_decay_aero_tests {

using namespace Physics;
using namespace physics_math;

class TyreDecayTest : public biketest::BikeTest {
 protected:
  TyreDecay* Decay() { return dynamic_cast<TyreDecay*>(Bike().FindElementById(CObjectId("TyreDecay"))); }
};

TEST(TyreGripFactor, FollowsTemperatureAndTread) {
  struct Case {
    float temperature, wear, expected;
    const char* what;
  } cases[] = {
      {60.0f, 3.5f, 1.0f, "at its temperature with full tread: 1.02 clamped to 1"},
      {30.0f, 3.5f, 0.7404f, "thirty degrees below"},
      {160.0f, 3.5f, 0.5f, "a hundred above: clamped to 0.5"},
      {60.0f, 1.5f, 0.5f, "tread 0.5 below the limit with factor 2 halves it"},
      {30.0f, 1.5f, 0.3702f, "cold and worn multiply"},
  };
  // In the last case 0.7404 * 0.5 = 0.3702. The floor of 0.5 therefore limits the temperature part
  // alone, before the tread multiplies it, and the product may go lower.
  for (const Case& c : cases) {
    // Reference 60 degrees, temperature factor 1, tread limit 2, tread factor 2.
    EXPECT_NEAR(TyreDecay::ComputeGripFactor(c.temperature, c.wear, 60.0f, 1.0f, 2.0f, 2.0f), c.expected, 1e-4f)
        << c.what;
  }
}

TEST_F(TyreDecayTest, StatusesStartFromTheTyreAndTheDrivenWheelsTakeTheTractiveFactors) {
  // Set before Build(), because the statuses take their decay factors from whether the wheel is
  // driven.
  m_tuning.m_front.bTractive = false;
  Build();
  TyreDecay* decay = Decay();
  ASSERT_NE(decay, nullptr);
  ASSERT_EQ(decay->m_tyreStatus.Count(), 2);
  const TyreProperties::DecayProperties& d = Bike().GetWheel(0)->GetCurrentTerrainTyreProperties().m_decay;
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(decay->GetStatus(i)->Temperature, d.fTemperature) << i;
    // Wear holds the tread that is left and not the amount lost: it starts at the full thickness
    // and falls.
    EXPECT_FLOAT_EQ(decay->GetStatus(i)->Wear, d.fSpess) << i;
    // In spite of its name this is a fraction, 1 for a new tyre.
    EXPECT_FLOAT_EQ(decay->GetStatus(i)->WearPercentage, 1.0f) << i;
  }
  EXPECT_FLOAT_EQ(decay->GetStatus(0)->TemperatureDecayFactor, 1.0f) << "free front wheel";
  EXPECT_FLOAT_EQ(decay->GetStatus(0)->WearDecayFactor, 1.0f);
  EXPECT_FLOAT_EQ(decay->GetStatus(1)->TemperatureDecayFactor, 1.2f) << "driven rear wheel";
  EXPECT_FLOAT_EQ(decay->GetStatus(1)->WearDecayFactor, 1.5f);
}

TEST_F(TyreDecayTest, PreUpdateWritesTheFactorIntoTheWheel) {
  Build();
  TyreDecay* decay = Decay();
  ASSERT_NE(decay, nullptr);
  // Only the rear tyre is cooled, to thirty degrees below its reference; the front one keeps its
  // starting temperature and so its full grip.
  decay->m_tyreStatus[1].Temperature = 30.0f;
  decay->PreUpdate();
  // The same number as in the thirty-degree case of the grip factor test. PreUpdate() puts it both
  // in the wheel, where it affects the grip, and in the status.
  EXPECT_NEAR(Bike().GetWheel(1)->m_fTireDistanceEfficiency, 0.7404f, 1e-4f);
  EXPECT_NEAR(decay->GetStatus(1)->GripFactor, 0.7404f, 1e-4f);
  EXPECT_FLOAT_EQ(Bike().GetWheel(0)->m_fTireDistanceEfficiency, 1.0f);
}

TEST_F(TyreDecayTest, AWheelInTheAirOrWithADegenerateTyreKeepsItsStatus) {
  Build();
  for (int i = 0; i < 30; ++i) Step();
  TyreDecay* decay = Decay();
  ASSERT_NE(decay, nullptr);
  Wheel& front = *Bike().GetWheel(0);
  Wheel& rear = *Bike().GetWheel(1);
  ASSERT_TRUE(front.m_bOnGround);
  // Both tyres are set cold, so that a tyre that did exchange heat would visibly change.
  decay->m_tyreStatus[0].Temperature = decay->m_tyreStatus[1].Temperature = 20.0f;
  front.m_bOnGround = false;
  // The wheel's current record is edited directly. No Step() follows, so the edit is still in
  // place when PostUpdate() reads it.
  rear.m_currentTerrainTyreProperties.m_decay.fKcons = 0.0f;
  // Copies are taken, because GetStatus() returns a pointer to the live status that PostUpdate()
  // may change.
  const TyreDecay::TyreStatus before[2] = {*decay->GetStatus(0), *decay->GetStatus(1)};
  decay->PostUpdate();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(decay->GetStatus(i)->Temperature, before[i].Temperature) << i;
    EXPECT_EQ(decay->GetStatus(i)->Wear, before[i].Wear) << i;
  }
  // On the ground with a sound record the tyre warms towards the ground.
  front.m_bOnGround = true;
  decay->PostUpdate();
  EXPECT_GT(decay->GetStatus(0)->Temperature, 20.0f);
  // The rear record still has its zero fKcons here, so the update must leave that tyre with a
  // usable number.
  EXPECT_FALSE(std::isnan(decay->GetStatus(1)->Temperature));
}

// Tyres that start at the air's temperature warm over a minute's ride, wear by their slip, and the
// grip factor rises with them.
TEST_F(TyreDecayTest, TyresWarmAndWearOverAMinutesRide) {
  Build();
  TyreDecay* decay = Decay();
  ASSERT_NE(decay, nullptr);
  const float air = m_world->GetWeather().airTemperature;
  for (TyreDecay::TyreStatus& s : decay->m_tyreStatus) s.Temperature = air;
  const float spess = Bike().GetWheel(1)->GetCurrentTerrainTyreProperties().m_decay.fSpess;
  Vehicle::Input input{};
  input.cThrottle = 60;
  // One step is needed for the grip factor to be computed from the cold temperature just set.
  Step(input);
  const float coldGrip = decay->GetStatus(1)->GripFactor;
  EXPECT_LT(coldGrip, 0.6f);
  for (int i = 0; i < 60 * 60; ++i) {
    // The throttle opens below a speed of 12 and closes above it, which holds the bike near that
    // speed for 3600 steps, a minute at sixty steps a second.
    input.cThrottle = Bike().m_fSpeed < 12.0f ? 60 : 0;
    Step(input);
  }
  // After a fall the bike would no longer be riding, and the temperatures and wear below would say
  // nothing.
  ASSERT_FALSE(Rider()->IsFallen());
  const TyreDecay::TyreStatus& rear = *decay->GetStatus(1);
  EXPECT_GT(rear.Temperature, air + 10.0f);
  EXPECT_LT(rear.Wear, spess);
  EXPECT_NEAR(rear.WearPercentage, rear.Wear / spess, 1e-6f);
  EXPECT_GT(rear.GripFactor, coldGrip + 0.2f);
  const TyreProperties::DecayProperties& d = Bike().GetWheel(1)->GetCurrentTerrainTyreProperties().m_decay;
  // The tyre has gone on warming and wearing since the last factor was written, so the factor is
  // renewed before it is compared with one computed from the present status.
  decay->PreUpdate();
  EXPECT_FLOAT_EQ(Bike().GetWheel(1)->m_fTireDistanceEfficiency, TyreDecay::ComputeGripFactor(rear.Temperature, rear.Wear, d.fTemperature,
                                                                d.fTempFactor, d.fSpessLimit, d.fSpessFactor));
}

// ---- Anti-roll bar

class AntiRollBarTest : public biketest::BikeTest {};

TEST_F(AntiRollBarTest, TheCompressionDifferenceMovesLoadFromOneSideToTheOther) {
  // Bar indices, compressions of suspensions 0 and 1, the loads they get.
  struct Case {
    int a, b;
    float c0, c1, load0, load1;
  } cases[] = {
      {0, 1, 0.06f, 0.02f, 800.0f, -800.0f},
      {1, 0, 0.06f, 0.02f, 800.0f, -800.0f},  // x changes sign with the order, the transfer does not
      {1, 0, 0.02f, 0.06f, -800.0f, 800.0f},
      {0, 1, 0.04f, 0.04f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    AntiRollBar::Properties& bar = AddRecord<AntiRollBar::Properties>("Bar");
    bar.Stiffness = 20000.0f;
    bar.Wheels.PushBack(c.a);
    bar.Wheels.PushBack(c.b);
    Build();
    auto* element = dynamic_cast<AntiRollBar*>(Bike().FindElementById(CObjectId("Bar")));
    ASSERT_NE(element, nullptr);
    Suspension& s0 = *Bike().GetSuspension(0);
    Suspension& s1 = *Bike().GetSuspension(1);
    s0.m_backupable.m_compression = c.c0;
    s1.m_backupable.m_compression = c.c1;
    // The loads are cleared and Update() is called on the bar alone, so what the suspensions hold
    // afterwards is the bar's share.
    s0.m_load = s1.m_load = 0.0f;
    element->Update();
    // The load is the stiffness times the difference in compression: 20000 * (0.06 - 0.02) = 800
    // on the more compressed side, and the same amount is taken from the other.
    EXPECT_NEAR(s0.m_load, c.load0, 0.05f) << c.a << c.b << " " << c.c0;
    EXPECT_NEAR(s1.m_load, c.load1, 0.05f) << c.a << c.b << " " << c.c0;
  }
}

TEST_F(AntiRollBarTest, ABarWithoutTwoValidIndicesDoesNothing) {
  // The lists are empty, one index short, with an index beyond the bike's two suspensions, and
  // with a negative index.
  const std::vector<std::vector<int>> lists = {{}, {0}, {0, 7}, {-1, 1}};
  for (const std::vector<int>& list : lists) {
    AntiRollBar::Properties& bar = AddRecord<AntiRollBar::Properties>("Bar");
    bar.Stiffness = 20000.0f;
    for (int i : list) bar.Wheels.PushBack(i);
    Build();
    auto* element = dynamic_cast<AntiRollBar*>(Bike().FindElementById(CObjectId("Bar")));
    ASSERT_NE(element, nullptr);
    // A valid bar would move 20000 * 0.1 = 2000 with these compressions, so the zero loads below
    // are not due to a lack of difference.
    Bike().GetSuspension(0)->m_backupable.m_compression = 0.1f;
    Bike().GetSuspension(1)->m_backupable.m_compression = 0.0f;
    Bike().GetSuspension(0)->m_load = Bike().GetSuspension(1)->m_load = 0.0f;
    element->Update();
    EXPECT_EQ(Bike().GetSuspension(0)->m_load, 0.0f) << list.size();
    EXPECT_EQ(Bike().GetSuspension(1)->m_load, 0.0f) << list.size();
  }
}

TEST_F(AntiRollBarTest, TheElementKeepsItsOwnCopyOfTheRecord) {
  AntiRollBar::Properties& bar = AddRecord<AntiRollBar::Properties>("Bar");
  bar.Stiffness = 5000.0f;
  bar.Wheels.PushBack(0);
  bar.Wheels.PushBack(1);
  Build();
  auto* element = dynamic_cast<AntiRollBar*>(Bike().FindElementById(CObjectId("Bar")));
  ASSERT_NE(element, nullptr);
  // The record is changed after Build(); the element has to go on with the 5000 and the two wheels
  // it was built with.
  bar.Stiffness = 1.0f;
  bar.Wheels.Clear();
  EXPECT_FLOAT_EQ(element->GetOwnProperties().Stiffness, 5000.0f);
  EXPECT_EQ(element->GetOwnProperties().Wheels.Count(), 2);
  EXPECT_EQ(element->GetBoundClassId(), AntiRollBar::Properties::GetStaticClassID());
}

// ---- Aerodynamics

TEST(DriverDragFactor, FollowsTheRidersPositionAndTuck) {
  DriverAerodynamicEffect::Properties defaults;
  // With the default record the rider's position has no effect. The tuck alone takes the factor in
  // a straight line from 3 to 1, so half a tuck gives 2.
  for (float p : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
    EXPECT_FLOAT_EQ(DriverAerodynamicEffect::DragFactor(defaults, p, 0.0f), 3.0f) << p;
    EXPECT_FLOAT_EQ(DriverAerodynamicEffect::DragFactor(defaults, p, 1.0f), 1.0f) << p;
    EXPECT_FLOAT_EQ(DriverAerodynamicEffect::DragFactor(defaults, p, 0.5f), 2.0f) << p;
  }
  DriverAerodynamicEffect::Properties shaped;
  // The position blends from the neutral 3 towards 4 when raised or 2 when lowered: half raised is
  // 3.5 and half lowered 2.5. The tuck then blends that result towards 1, so fully lowered and
  // half tucked is halfway from 2 to 1, that is 1.5.
  shaped.fAirDragUp = 4.0f;
  shaped.fAirDragDown = 2.0f;
  EXPECT_FLOAT_EQ(DriverAerodynamicEffect::DragFactor(shaped, 0.5f, 0.0f), 3.5f) << "raised";
  EXPECT_FLOAT_EQ(DriverAerodynamicEffect::DragFactor(shaped, -0.5f, 0.0f), 2.5f) << "lowered";
  EXPECT_FLOAT_EQ(DriverAerodynamicEffect::DragFactor(shaped, -1.0f, 0.5f), 1.5f) << "lowered and half tucked";
}

class AerodynamicsTest : public biketest::BikeTest {
 protected:
  // The body moving forward at speed with nothing in its accumulators.
  void Move(float speed, float slipstream) {
    CIReference& body = Bike().m_reference;
    // The velocity and the vehicle's own speed are separate values, so both are set to describe
    // the same motion.
    body.m_linearVelocity = body.GetAxis(2) * speed;
    Bike().m_fSpeed = speed;
    Bike().m_fSlipstream = slipstream;
    // Clearing the accumulators keeps the force of the previous case out of the next reading.
    body.m_force = body.m_torque = KIV::GVector3{};
  }
};

TEST_F(AerodynamicsTest, LiftGrowsWithTheSquareOfTheSpeedAndTheSlipstream) {
  AddRecord<AerodynamicEffect::Properties>("Aero").Lift = 2.0f;
  Build();
  auto* aero = dynamic_cast<AerodynamicEffect*>(Bike().FindElementById(CObjectId("Aero")));
  ASSERT_NE(aero, nullptr);
  const KIV::GVector3 up = Bike().m_reference.GetAxis(1);
  struct Case {
    float speed, slipstream, expected;
  } cases[] = {{0.0f, 1.0f, 0.0f}, {10.0f, 1.0f, -200.0f}, {10.0f, 0.5f, -100.0f}, {20.0f, 1.0f, -800.0f}};
  for (const Case& c : cases) {
    Move(c.speed, c.slipstream);
    aero->Update();
    // The force along the up axis is -Lift * speed² * slipstream: -2 * 100 * 0.5 = -100 in the
    // third case. A positive Lift therefore presses the body down.
    EXPECT_NEAR(Dot(Bike().m_reference.m_force, up), c.expected, 1e-2f) << c.speed << " " << c.slipstream;
    EXPECT_NEAR(LengthSquared(Bike().m_reference.m_torque), 0.0f, 1e-9f) << "at the centre of mass";
  }
}

TEST_F(AerodynamicsTest, TheRidersDragOpposesTheMotionAndFollowsHisTuck) {
  Build();
  auto* drag = dynamic_cast<DriverAerodynamicEffect*>(Bike().FindElementById(CObjectId("DriverAerodynamics")));
  ASSERT_NE(drag, nullptr);
  // The drag needs the rider element for his position and tuck, and the cases below write to them
  // through this pointer.
  ASSERT_NE(drag->m_rider, nullptr) << "found at reset";
  const KIV::GVector3 forward = Bike().m_reference.GetAxis(2);
  struct Case {
    float speed, slipstream, position, tuck, factor;
  } cases[] = {
      {0.0f, 1.0f, 0.0f, 0.0f, 3.0f},  {10.0f, 1.0f, 0.0f, 0.0f, 3.0f}, {10.0f, 0.5f, 0.0f, 0.0f, 3.0f},
      {10.0f, 1.0f, 1.0f, 0.0f, 3.2f}, {10.0f, 1.0f, -1.0f, 0.0f, 2.8f}, {10.0f, 1.0f, 0.0f, 1.0f, 1.2f},
  };
  for (const Case& c : cases) {
    Move(c.speed, c.slipstream);
    drag->m_rider->m_riderPosition = c.position;
    drag->m_rider->m_tuckedIn = c.tuck;
    drag->Update();
    // The force is the factor times 0.1 times the squared speed times the slipstream, against the
    // motion: 3 * 0.1 * 100 = 30 at speed 10, and 15 in half a slipstream. The bike's own record
    // gives 3.2 raised, 2.8 lowered and 1.2 tucked.
    EXPECT_NEAR(Dot(Bike().m_reference.m_force, forward), -c.factor * 0.1f * c.speed * c.speed * c.slipstream, 1e-3f)
        << c.speed << " " << c.position << " " << c.tuck;
  }
}

TEST_F(AerodynamicsTest, WithoutARiderTheDragDoesNothing) {
  // The record is removed before Build(), so the bike is made without a rider and the drag element
  // finds none.
  RemoveRecords("Rider");
  Build();
  auto* drag = dynamic_cast<DriverAerodynamicEffect*>(Bike().FindElementById(CObjectId("DriverAerodynamics")));
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->m_rider, nullptr);
  // With a rider this speed would give a drag of 30, so the zero force below comes from his
  // absence.
  Move(10.0f, 1.0f);
  drag->Update();
  EXPECT_EQ(LengthSquared(Bike().m_reference.m_force), 0.0f);
}

}  // namespace tyre_decay_aero_tests
