// The wheel's force feedback of the play component: the record chosen by the device's maker, the
// per-step spring, damper, constant, airborne and collision forces, and the pauses around them.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayTestSupport.h"
#include "kiv/core/Singleton.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "physics/data/Terrain.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"

namespace playforcefeedback_tests {

using Manager = KIV::TSingleton<ForceFeedbackPropertiesManager>;
using Force = KIV::CInputManager::SForceState;

// The pad index that SetUp connects as a wheel; State and Step use the same one, so the forces
// read back are those the component sent.
constexpr int kWheel = 1;

// Fixture of one bike on two grounded wheels and one connected wheel pad. It leaves the choice of
// a record to the tests: without SetupForceFeedback a Step plays nothing. The input manager keeps
// the last arguments, the active mark and a call count per force, and the tests read these through
// State.
class PlayForceFeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device kind is registered before a pad is connected. A failed ASSERT here ends SetUp and
    // gtest skips the test body.
    ASSERT_TRUE(input.RegisterDeviceKind(4));
    KIV::SInputPadDesc wheel;
    wheel.m_bWheel = true;
    wheel.m_eManufacturer = KIV::kInputManufacturerHeadless;
    ASSERT_TRUE(input.ConnectPad(kWheel, wheel));
    bike.physics->m_wheels = Physics::Wheel::ConstructArray(2);
    bike.physics->m_numWheels = 2;
    for (KIV::uint32 i = 0; i < 2; ++i) {
      bike.physics->GetWheel(i)->m_bOnGround = true;
      // Both wheels point at the fixture's one terrain, so its friction applies to front and rear
      // alike.
      bike.physics->GetWheel(i)->m_terrain = &terrain;
    }
    terrain.forceFeedbackFriction = 0.8f;
    bike.physics->m_reference.ResetToIdentity();
  }
  // The records live in a process-wide singleton. Destroying it keeps one test's records from the
  // next; the spring and damper test counts on finding no manager.
  void TearDown() override { Manager::DestroyInstance(); }

  // Riding forwards (or backwards) at speed along the bike's forward axis.
  void Ride(float speed, bool backwards = false) {
    // The speed stays positive in both directions and only the velocity's sign tells backwards:
    // Ride(25, true) gives speed 25 and velocity -25 along the forward axis.
    bike.physics->m_fSpeed = speed;
    const KIV::GVector3 f = bike.physics->m_reference.GetAxis(2);
    const float s = backwards ? -speed : speed;
    bike.physics->m_reference.m_linearVelocity = {f.x * s, f.y * s, f.z * s};
  }
  Force State(KIV::eEngineInputForce force) const { return input.GetForceState(kWheel, force); }
  void Step(float dt = 0.1f) { bike.play->UpdateForceFeedback(&input, kWheel, dt); }

  KIV::CInputManager input;
  // Declared before bike and so destroyed after it: the wheels' terrain pointers stay valid for
  // the bike's whole life.
  Physics::Terrain terrain;
  playtest::PlayVehicle<> bike{0};
};

TEST_F(PlayForceFeedbackTest, TheMakersRecordElseTheEmptyOneElseTheBuiltInOne) {
  ForceFeedbackPropertiesManager* manager = Manager::GetInstance();
  ForceFeedbackProperties headless;
  headless.deviceId = CObjectId("Headless");
  // Each record changes a different coefficient, so a value found on the wheels tells which record
  // it came from.
  headless.wheelAligningTorqueCoefficients[0] = 0.5f;
  manager->m_properties.InsertOrAssign(headless.deviceId, headless);
  ForceFeedbackProperties fallback;
  fallback.wheelAligningTorqueCoefficients[1] = 0.25f;
  manager->m_properties.InsertOrAssign(CObjectId(), fallback);

  bike.play->SetupForceFeedback(&input, kWheel);
  const ForceFeedbackProperties* chosen = bike.play->GetForceFeedbackProperties();
  // Compares addresses: the component keeps a pointer to the manager's own record, not a copy.
  EXPECT_EQ(chosen, manager->m_properties.Find(CObjectId("Headless")));
  // Choosing a record also writes its aligning torque coefficients to both wheels.
  for (KIV::uint32 i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(bike.physics->GetWheel(i)->m_aligningTorqueCoefficients[0], 0.5f);

  // Another wheel of the same maker under another name shares the record.
  KIV::SInputPadDesc other;
  other.m_bWheel = true;
  other.m_szName = u"Another Wheel";
  other.m_eManufacturer = KIV::kInputManufacturerHeadless;
  ASSERT_TRUE(input.ConnectPad(2, other));
  playtest::PlayVehicle<> second(1);
  second.play->SetupForceFeedback(&input, 2);
  EXPECT_EQ(second.play->GetForceFeedbackProperties(), chosen);

  // A maker without a record of its own, then without the empty record either.
  KIV::SInputPadDesc generic;
  generic.m_bWheel = true;
  generic.m_eManufacturer = KIV::kInputManufacturerGeneric;
  ASSERT_TRUE(input.ConnectPad(3, generic));
  second.play->SetupForceFeedback(&input, 3);
  EXPECT_EQ(second.play->GetForceFeedbackProperties(), manager->m_properties.Find(CObjectId()));
  // The second vehicle still has this record chosen, so the test goes on with the first bike.
  manager->m_properties.Erase(CObjectId());
  // Cleared first, so that the ones checked below can only come from this set-up and not from the
  // earlier record.
  bike.physics->GetWheel(0)->SetAligningTorqueCoefficients(0.0f, 0.0f, 0.0f);
  bike.play->SetupForceFeedback(&input, 3);
  EXPECT_EQ(bike.play->GetForceFeedbackProperties(), &ForceFeedbackPropertiesManager::GetBuiltInProperties());
  const float* c = bike.physics->GetWheel(0)->m_aligningTorqueCoefficients;
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 1.0f);
  EXPECT_FLOAT_EQ(c[2], 1.0f);
}

TEST_F(PlayForceFeedbackTest, SpringAndDamperFollowTheSpeedBands) {
  bike.play->SetupForceFeedback(&input, kWheel);  // no manager: the built-in record, full strength
  // c equals the friction SetUp gives the terrain. It scales the spring but not the damper.
  const float g = 0.6f, k = 0.65f, c = 0.8f;
  struct Case {
    const char* what;
    float speed;
    bool backwards;
    float e;  // the damping share
  } cases[] = {
      {"standing", 0.0f, false, 1.0f},
      {"half the damping speed", 5.0f, false, 0.5f},
      {"between the bands", 50.0f, false, 0.0f},
      {"past the high band", 150.0f, false, 0.5f},
      {"backwards, within the reverse band", 25.0f, true, 0.5f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    Ride(tc.speed, tc.backwards);
    Step();
    // The share e moves strength from spring to damper. Standing, e = 1 gives spring 0 and damper
    // 0.6 * 0.65 = 0.39; at speed 50, e = 0 gives spring 0.4 * 0.65 * 0.8 = 0.208 and damper 0.
    EXPECT_NEAR(State(KIV::kInputForceSpring).m_args[1], (1.0f - tc.e) * (1.0f - g) * k * c, 1e-5f);
    EXPECT_FLOAT_EQ(State(KIV::kInputForceSpring).m_args[2], 1.0f);
    EXPECT_NEAR(State(KIV::kInputForceDamper).m_args[0], g * tc.e * k, 1e-5f);
  }
  EXPECT_TRUE(bike.play->m_Rumble.m_bPlayingForceFeedback);
  // One call per case: no speed band skips the spring or the LEDs.
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, 5u);
  EXPECT_EQ(State(KIV::kInputForceLeds).m_uCalls, 5u);
}

TEST_F(PlayForceFeedbackTest, ZeroLimitsGiveZeroRatiosNeverInfiniteForces) {
  ForceFeedbackProperties zero;
  zero.aligningTorqueLimit = 0.0f;
  zero.maxSpeedForDamping = 0.0f;
  zero.maxSpeedForDampingReverse = 0.0f;
  zero.minSpeedForDamping = 0.0f;
  zero.aligningTorqueExponential = 2.0f;
  // The pad's maker has no record here, so set-up falls back to this one.
  Manager::GetInstance()->m_properties.InsertOrAssign(CObjectId(), zero);
  bike.play->SetupForceFeedback(&input, kWheel);
  bike.physics->GetWheel(0)->m_fAligningTorque = 500.0f;
  // Speed 0 over a zero limit would be 0/0, a NaN, and speed 20 over it an infinity; isfinite
  // rejects both.
  for (float speed : {0.0f, 20.0f}) {
    Ride(speed);
    Step();
    for (KIV::eEngineInputForce f : {KIV::kInputForceSpring, KIV::kInputForceDamper, KIV::kInputForceConstant}) {
      for (float a : State(f).m_args) EXPECT_TRUE(std::isfinite(a)) << "force " << f << " at " << speed;
    }
  }
}

TEST_F(PlayForceFeedbackTest, TheConstantForceCarriesTerrainAndAligningTorque) {
  bike.play->SetupForceFeedback(&input, kWheel);
  bike.physics->GetWheel(0)->m_fAligningTorque = 6000.0f;  // half the built-in limit
  bike.physics->GetWheel(0)->m_fTerrainVibration = 0.5f;
  bike.physics->GetWheel(1)->m_fTerrainVibration = -0.5f;  // cancels the front
  Ride(20.0f);
  Step();
  const float g = 0.6f, k = 0.65f, c = 0.8f;
  // Half the torque limit gives 0.5 * 0.6 * 0.65 * 0.8 = 0.156, with nothing added by the
  // vibrations.
  EXPECT_NEAR(State(KIV::kInputForceConstant).m_args[0], 0.5f * g * k * c, 1e-5f);
  EXPECT_TRUE(State(KIV::kInputForceConstant).m_bActive);
  // Only the wheels on the ground shake it: the rear leaves, the front's vibration builds up.
  bike.physics->GetWheel(1)->m_bOnGround = false;
  Step();
  // About 0.106 after one step; at weight 0.35 it adds about 0.037 to the torque's 0.156.
  const float level = 0.05f * 6.0f * std::pow(0.5f, 1.5f);
  EXPECT_NEAR(bike.play->ForceFeedbackTerrainVibrationStrenght, level, 1e-5f);
  EXPECT_NEAR(State(KIV::kInputForceConstant).m_args[0], level * 0.35f + 0.5f * g * k * c, 1e-5f);
  // Backwards the torque counts half; standing still the constant force stops.
  Ride(20.0f, true);
  bike.physics->GetWheel(0)->m_fTerrainVibration = 0.0f;
  // The level carries over between steps, so it is cleared to leave the torque alone in the next
  // check.
  bike.play->ForceFeedbackTerrainVibrationStrenght = 0.0f;
  Step();
  EXPECT_NEAR(State(KIV::kInputForceConstant).m_args[0], 0.25f * g * k * c, 1e-5f);
  // The torque is still set, so it is the low speed that stops the force; it need not be exactly
  // 0.
  Ride(0.05f);
  Step();
  EXPECT_FALSE(State(KIV::kInputForceConstant).m_bActive);
}

TEST_F(PlayForceFeedbackTest, AirborneWhenBothWheelsLeaveTheGround) {
  bike.play->SetupForceFeedback(&input, kWheel);
  Ride(10.0f);
  bike.physics->GetWheel(0)->m_bOnGround = false;  // a wheelie is not a jump
  Step();
  EXPECT_FALSE(State(KIV::kInputForceAirborne).m_bActive);
  bike.physics->GetWheel(1)->m_bOnGround = false;
  Step();
  EXPECT_TRUE(State(KIV::kInputForceAirborne).m_bActive);
  // One wheel back on the ground is enough to end the force.
  bike.physics->GetWheel(1)->m_bOnGround = true;
  Step();
  EXPECT_FALSE(State(KIV::kInputForceAirborne).m_bActive);
}

TEST_F(PlayForceFeedbackTest, ACollisionPlaysItsForceThenTheTimerHoldsTheContinuousForces) {
  bike.play->SetupForceFeedback(&input, kWheel);
  Ride(10.0f);
  bike.play->FrontCollisionMagnitude = 0.75f;
  // The sign must reach the device unchanged, as the check below expects -0.5.
  bike.play->SideCollisionMagnitude = -0.5f;
  Step();
  EXPECT_FLOAT_EQ(State(KIV::kInputForceFrontalCollision).m_args[0], 0.75f);
  EXPECT_FLOAT_EQ(State(KIV::kInputForceSideCollision).m_args[0], -0.5f);
  // The step consumes both magnitudes, so one hit plays once.
  EXPECT_FLOAT_EQ(bike.play->FrontCollisionMagnitude, 0.0f);
  EXPECT_FLOAT_EQ(bike.play->SideCollisionMagnitude, 0.0f);
  EXPECT_FLOAT_EQ(bike.play->CollisionFeedbackTimer, 0.15f);
  // Counted after the collision step, as the baseline for the paused steps.
  const KIV::uint32 springs = State(KIV::kInputForceSpring).m_uCalls;
  Step(0.1f);  // the timer runs: every force stopped, none played
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, springs);
  EXPECT_FALSE(State(KIV::kInputForceSpring).m_bActive);
  EXPECT_EQ(input.GetMotorState(kWheel).m_uStops, 1u);
  EXPECT_FALSE(bike.play->m_Rumble.m_bPlayingForceFeedback);
  // 0.05 s is left and the step takes 0.1 s. The step that ends the timer still plays nothing; the
  // forces return with the next one.
  Step(0.1f);  // runs out (not below 0)
  EXPECT_FLOAT_EQ(bike.play->CollisionFeedbackTimer, 0.0f);
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, springs);
  Step(0.1f);
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, springs + 1);
}

TEST_F(PlayForceFeedbackTest, ComputerDrivenOrExcludedVehiclesAndMissingRecordsPlayNothing) {
  Ride(10.0f);
  Step();  // no record chosen yet
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, 0u);
  bike.play->SetupForceFeedback(&input, kWheel);
  // Each flag is tried alone, since any one of them must be enough to silence the wheel.
  for (KIV::uint16 flag : {0x02, 0x08, 0x20}) {
    bike.physics->m_uiFlags = flag;
    Step();
    EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, 0u) << flag;
  }
  bike.physics->m_uiFlags = 0;
  Step();
  // With the flags cleared the same step plays, so it was the flags that held it back.
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, 1u);
  bike.physics->m_uiFlags = 0x20;
  Step();
  EXPECT_FALSE(bike.play->m_Rumble.m_bPlayingForceFeedback);
  // One stop in the whole test: the flagged steps before anything played sent none, and only the
  // change from playing to excluded does.
  EXPECT_EQ(input.GetMotorState(kWheel).m_uStops, 1u);
}

TEST_F(PlayForceFeedbackTest, TheRumbleStepOfAWheelIsItsForceFeedback) {
  bike.play->SetupForceFeedback(&input, kWheel);
  bike.physics->m_uiFlags = CZL_PlayComponent::kFlagHuman;
  Ride(10.0f);
  // Goes through the rumble entry point instead of Step, which calls the force feedback directly.
  bike.play->UpdateRumble(&input, kWheel, 0.1f);
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, 1u);
  EXPECT_EQ(State(KIV::kInputForceDamper).m_uCalls, 1u);
  EXPECT_EQ(State(KIV::kInputForceConstant).m_uCalls, 1u);
  // Switched off, the next step stops the forces.
  bike.play->EnableForceFeedback = false;
  bike.play->UpdateRumble(&input, kWheel, 0.1f);
  // The count stays at 1 while the force turns inactive: the step stops the spring without playing
  // it again.
  EXPECT_EQ(State(KIV::kInputForceSpring).m_uCalls, 1u);
  EXPECT_FALSE(State(KIV::kInputForceSpring).m_bActive);
}

}  // namespace playforcefeedback_tests
