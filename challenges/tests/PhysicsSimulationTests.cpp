// The race's physics loop: vehicles listed once, in the order added, inactive race vehicles left alone,
// the race's per-pass updates reaching only race vehicles.
#include <gtest/gtest.h>

#include "challenges/PhysicsSimulation.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace physicssimulation_tests {

TEST(PhysicsSimulationTest, VehiclesJoinOnceAndInactiveOnesAreNotStepped) {
  // Without a world builder the simulation has no world: vehicles move by themselves.
  PhysicsSimulation simulation(PhysicsSimulation::kManagerCapacity);
  Physics::Vehicle bare(CObjectId("none"));
  CZL_PhysicsComponent active(CObjectId("none"), false);
  CZL_PhysicsComponent parked(CObjectId("none"), false);
  CZL_BaseVehicle activeOwner;
  CZL_BaseVehicle parkedOwner;
  active.SetOwner(&activeOwner);
  parked.SetOwner(&parkedOwner);
  parkedOwner.IsActive = false;

  EXPECT_FALSE(simulation.AddVehicle(&bare));
  EXPECT_FALSE(simulation.AddVehicle(&active));
  EXPECT_FALSE(simulation.AddVehicle(&parked));
  EXPECT_TRUE(simulation.AddVehicle(&active));
  ASSERT_EQ(simulation.GetVehicleCount(), 3);
  EXPECT_EQ(simulation.GetVehicle(0), &bare);
  EXPECT_EQ(simulation.GetVehicle(2), &parked);

  for (int i = 0; i < 6; ++i) simulation.Step();
  EXPECT_EQ(simulation.GetStepCount(), 6);
  // Gravity over 0.1 s.
  EXPECT_NEAR(bare.m_reference.m_linearVelocity.y, -0.981f, 1e-3f);
  EXPECT_NEAR(active.m_reference.m_linearVelocity.y, -0.981f, 1e-3f);
  EXPECT_FLOAT_EQ(parked.m_reference.m_linearVelocity.y, 0.0f);

  // One vehicle alone.
  simulation.StepVehicle(&bare);
  EXPECT_NEAR(bare.m_reference.m_linearVelocity.y, -0.981f * 7.0f / 6.0f, 1e-3f);
  EXPECT_NEAR(active.m_reference.m_linearVelocity.y, -0.981f, 1e-3f);

  EXPECT_TRUE(simulation.RemoveVehicle(&bare));
  EXPECT_FALSE(simulation.RemoveVehicle(&bare));
  EXPECT_EQ(simulation.GetVehicle(0), &active);
  simulation.RemoveVehicle(&active);
  simulation.RemoveVehicle(&parked);
}

TEST(PhysicsSimulationTest, CollidableFlagsAndTimeStep) {
  PhysicsSimulation simulation(4);
  EXPECT_TRUE(simulation.AreCollidablesEnabled());
  simulation.SetCollidablesEnabled(false);
  simulation.ActivateCollidables(false);
  EXPECT_FALSE(simulation.AreCollidablesActive());
  simulation.Reset();
  EXPECT_TRUE(simulation.AreCollidablesActive());
  EXPECT_FALSE(simulation.AreCollidablesEnabled());
  EXPECT_FLOAT_EQ(simulation.GetTimeStep(), 1.0f / 60.0f);
  simulation.Step();  // nothing to step: no world, no vehicles
  EXPECT_EQ(simulation.GetStepCount(), 1);
}

}  // namespace physicssimulation_tests

namespace physicssimulation_tests {

TEST(PhysicsSimulationTest, AVehicleGoingAwayLeavesEverySimulation) {
  Physics::Vehicle kept(CObjectId("none"));  // outlives the simulations
  PhysicsSimulation first(4);
  PhysicsSimulation second(4);
  {
    Physics::Vehicle gone(CObjectId("none"));
    first.AddVehicle(&gone);
    first.AddVehicle(&kept);
    second.AddVehicle(&gone);
    PhysicsSimulation::ForgetVehicle(&gone);
  }
  EXPECT_EQ(first.GetVehicleCount(), 1);
  EXPECT_EQ(first.GetVehicle(0), &kept);
  EXPECT_EQ(second.GetVehicleCount(), 0);
  first.Step();  // only the vehicle that is still there
  EXPECT_LT(kept.m_reference.m_linearVelocity.y, 0.0f);
}

}  // namespace physicssimulation_tests
