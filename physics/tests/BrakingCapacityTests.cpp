// How hard the sample bike can brake: its brakes, its tyres' grip and the load braking moves onto the
// front wheel each set the limit in turn, and the bike on the test ground brakes no harder than that.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/input/ZEBikeInputHandler.h"
#include "physics/tests/BikeTestSupport.h"

namespace braking_capacity_tests {

using namespace Physics;

constexpr float kRideStep = 1.0f / 120.0f;

class BrakingCapacityTest : public biketest::BikeTest {
 protected:
  // The test tuning's bike with its rider: 98 + 75 kg, the pair's centre of mass 0.745 m up and
  // 0.657 m ahead of the rear wheel on a 1.45 m wheelbase; 2400 N front and 1600 N rear brake.
  static constexpr float kMass = 98.0f + 75.0f;
  static constexpr float kHeight = (98.0f * 0.55f + 75.0f * 1.0f) / kMass;
  static constexpr float kFrontShare = (98.0f * 0.7f + 75.0f * 0.6f) / kMass / 1.45f;
  static constexpr float kBrakes = 2400.0f + 1600.0f;
};

TEST_F(BrakingCapacityTest, BrakesGripOrTheLiftOfTheRearWheelSetTheLimit) {
  Build();
  ASSERT_FALSE(HasFatalFailure());
  const Vehicle& bike = Bike();
  const float g = bike.GetGravity();
  const float pitchOver = g * (1.0f - kFrontShare) * 1.45f / kHeight;
  struct Case {
    const char* what;
    float grip, main;
    float expected;
  };
  const Case cases[] = {
      // Little grip: both tyres slide before either brake is at full force; the load moving forward
      // changes nothing when both wheels brake.
      {"grip-limited", 0.6f, 1.0f, 0.6f * g},
      // A light pull: the brakes' own force, whatever the tyres would hold.
      {"brake-limited", 1.25f, 0.25f, 0.25f * kBrakes / kMass},
      // Grip and force to spare: the rear wheel leaves the ground first.
      {"pitch-limited", 1.25f, 1.0f, pitchOver},
      {"pitch-limited, any grip", 10.0f, 1.0f, pitchOver},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(bike.GetMaxBrakingDeceleration(c.grip, c.main, 0.0f), c.expected, 0.02f) << c.what;
  }
  // No grip, no brake demand or a grip that is no number: no braking at all.
  EXPECT_EQ(bike.GetMaxBrakingDeceleration(0.0f), 0.0f);
  EXPECT_EQ(bike.GetMaxBrakingDeceleration(1.25f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(bike.GetMaxBrakingDeceleration(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_F(BrakingCapacityTest, TheRearBrakeAloneGetsTheRearTyresGripAndWornBrakesLess) {
  m_tuning.m_rear.brake.parkingBrakeForce = 1000.0f;
  Build();
  ASSERT_FALSE(HasFatalFailure());
  Vehicle& bike = Bike();
  const float g = bike.GetGravity();
  // The pedal alone: the rear tyre's grip under a load the braking takes away from it.
  const float lever = kHeight / 1.45f;
  const float rearOnly = 1.25f * g * (1.0f - kFrontShare) / (1.0f + 1.25f * lever);
  EXPECT_NEAR(bike.GetMaxBrakingDeceleration(1.25f, 0.0f, 1.0f), rearOnly, 0.02f);
  EXPECT_LT(rearOnly, 0.5f * g);
  // Brakes at half their efficiency: a brake-limited stop takes half the deceleration.
  bike.SetWheelEfficiency(0.5f);
  EXPECT_NEAR(bike.GetMaxBrakingDeceleration(1.25f, 0.1f, 0.0f), 0.5f * 0.1f * kBrakes / kMass, 0.02f);
  bike.SetWheelEfficiency(1.0f);
  EXPECT_EQ(bike.GetMaxBrakingDeceleration(1.25f), 0.0f) << "no brake left";
}

// On the test ground, the rider seated and the lever part way (the brakes' share of the demand
// without the rider's balance): the bike slows from 14 to 6 m/s at about the deceleration counted.
TEST_F(BrakingCapacityTest, TheBikeOnTheGroundBrakesAsCounted) {
  auto* handler = Record<ZEBikeInputHandler::Properties>("InputHandler");
  ASSERT_NE(handler, nullptr);
  handler->EnableBrakeBalance = false;
  Build(false, kRideStep);
  ASSERT_FALSE(HasFatalFailure());
  Vehicle& bike = Bike();
  Vehicle::Input input{};
  input.cFrontBrake = 50;
  const float capacity = bike.GetMaxBrakingDeceleration(1.25f, 50.0f / 127.0f, 0.0f);
  EXPECT_GT(capacity, 4.0f);
  EXPECT_LT(capacity, 0.39f * kBrakes / kMass) << "the rear tyre unloads before its brake is at full force";
  bike.SetInitialSpeed(16.0f);
  const Vehicle::Input coast{};
  for (int i = 0; i < 60; ++i) Step(coast);  // settled on its wheels
  int steps = 0;
  bool timing = false;
  for (int i = 0; i < 20 * 120 && bike.m_fSpeed > 6.0f; ++i) {
    Step(input);
    if (!timing && bike.m_fSpeed <= 14.0f) timing = true;
    if (timing) ++steps;
  }
  ASSERT_TRUE(timing);
  ASSERT_LE(bike.m_fSpeed, 6.0f) << "the bike stopped braking";
  const float measured = 8.0f / (float(steps) * kRideStep);
  EXPECT_NEAR(measured, capacity, 0.2f * capacity);
  EXPECT_FALSE(bike.IsRiderFallen());
}

}  // namespace braking_capacity_tests
