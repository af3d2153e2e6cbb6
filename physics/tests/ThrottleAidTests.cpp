// The throttle aids of the sample bike: traction control (weights, the clutch and brake gates, the
// halving cut and its recovery), launch control (its start window) and the start device that holds
// the fork down between the race's lock and unlock events; their network states.
#include <gtest/gtest.h>

#include <cmath>

#include "genericlib/events/EventRegistry.h"
#include "net/BitStream.h"
#include "physics/aids/ElectronicStabilityControl.h"
#include "physics/aids/LaunchControlSystem.h"
#include "physics/aids/TractionControlSystem.h"
#include "physics/aids/ZELaunchControl.h"
#include "physics/tests/BikeTestSupport.h"

namespace throttle_aid_tests {

using namespace Physics;
using namespace physics_math;

class ThrottleAidTest : public biketest::BikeTest {
 protected:
  // The element is looked up at each call, so no pointer is kept across a Build(). The cast gives
  // null when the element is of another class.
  TractionControlSystem* Tcs() { return dynamic_cast<TractionControlSystem*>(Bike().FindElementById(CObjectId("TCS"))); }
  TractionControlSystem::Properties& TcsRecord() { return *Record<TractionControlSystem::Properties>("TCS"); }
  // Full throttle in first gear with the clutch closed, no brakes, the rear wheel spinning by spin.
  void Drive(float spin, float throttle = 1.0f) {
    Vehicle& v = Bike();
    // The aids cut m_fThrottle in place, so it has to be set again before each PreUpdate();
    // otherwise the next cut would start from a throttle already reduced.
    v.m_fThrottle = throttle;
    v.m_fFrontBrake = v.m_fRearBrake = 0.0f;
    v.GetEngine().m_sData.iGear = 1;
    v.GetEngine().m_sData.clutch = 0.0f;
    // With the front wheel undriven, the rear wheel's slip alone is the spin that the aids see.
    v.GetWheel(0)->m_poProperties->bTractive = false;
    v.GetWheel(1)->m_fLongitudinalSlip = spin;
  }
};

TEST_F(ThrottleAidTest, TheCutsWeightFollowsTheFlagAndTheSetting) {
  TractionControlSystem::Properties& record = TcsRecord();
  record.Intensity = 0.4f;
  record.OffIntensity = 0.2f;
  record.Threshold = 0.0f;
  record.Min = 0.0f;
  // The smoothers hold back a share of the way to the target. At zero the modulation jumps to its
  // target in one update, which keeps the expected numbers exact.
  record.UpSmorzer = record.DownSmorzer = 0.0f;
  // From M = 0.5 a growing spin halves the target to 0.25: the throttle loses 0.75 of the weight.
  struct Case {
    bool flag, active;
    float offIntensity, weight;
  } cases[] = {
      {true, false, 0.2f, 1.0f},   // the standard-tuning flag: full weight whatever the setting
      {false, true, 0.2f, 0.4f},   // active: "Intensity"
      {false, false, 0.2f, 0.2f},  // off: "OffIntensity"
  };
  for (const Case& c : cases) {
    record.OffIntensity = c.offIntensity;
    Build();
    // The complement is computed as an int, hence the cast back to the 16 bits of the flags. The
    // case with the flag changes nothing here and relies on Build() having set it.
    if (!c.flag) Bike().m_uiFlags &= static_cast<KIV::uint16>(~Vehicle::kFlagStandardTuning);
    Tcs()->SetActive(c.active);
    Tcs()->m_throttleModulation = 0.5f;
    Drive(0.5f);
    Tcs()->PreUpdate();
    EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, 0.25f) << c.flag << c.active;
    // The throttle becomes 1 - (1 - M) * weight. With M = 0.25 that is 0.25 at full weight, 0.7 at
    // weight 0.4 and 0.85 at weight 0.2.
    EXPECT_NEAR(Bike().m_fThrottle, 1.0f - 0.75f * c.weight, 1e-6f) << c.flag << c.active;
    EXPECT_TRUE(Tcs()->IsIntervening());
  }
}

TEST_F(ThrottleAidTest, TheClutchTheBrakeAndAZeroWeightResetTheModulation) {
  // With no off intensity, the third case has a weight of zero. The first two cases keep the
  // tuning flag and so full weight, which leaves the clutch or the brake as the cause of the
  // reset.
  TcsRecord().OffIntensity = 0.0f;
  Build();
  struct Case {
    const char* what;
    float clutch, frontBrake;
    bool flag, active;
  } cases[] = {
      {"clutch slightly open", 0.01f, 0.0f, true, true},
      {"front brake at 0.9", 0.0f, 0.9f, true, true},
      {"switched off without off intensity", 0.0f, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    if (c.flag) {
      Bike().m_uiFlags |= Vehicle::kFlagStandardTuning;
    } else {
      Bike().m_uiFlags &= static_cast<KIV::uint16>(~Vehicle::kFlagStandardTuning);
    }
    Tcs()->SetActive(c.active);
    // A reduced modulation and a raised flag are planted, so that a reset shows up in both.
    Tcs()->m_throttleModulation = 0.4f;
    Tcs()->m_isIntervening = true;
    Drive(0.5f);
    // Drive() closes the clutch and releases the brakes, so the case's own values have to be
    // written after it.
    Bike().GetEngine().m_sData.clutch = c.clutch;
    Bike().m_fFrontBrake = c.frontBrake;
    Tcs()->PreUpdate();
    EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, 1.0f) << c.what;
    EXPECT_FALSE(Tcs()->IsIntervening()) << c.what;
    // The spin of 0.5 would have cut the throttle; a reset has to leave it whole in the same
    // update.
    EXPECT_FLOAT_EQ(Bike().m_fThrottle, 1.0f) << c.what;
  }
}

TEST_F(ThrottleAidTest, AGrowingSpinHalvesTheTargetEachStepDownToTheMinimum) {
  TractionControlSystem::Properties& record = TcsRecord();
  record.Threshold = 0.05f;
  record.DownMult = 1.02f;
  record.Min = 0.1f;
  record.UpSmorzer = record.DownSmorzer = 0.0f;
  Build();
  // Starting from 1, each update halves the target: 0.5, 0.25, 0.125. The next half, 0.0625, is
  // below Min and is raised to 0.1, where it stays.
  const float expected[] = {0.5f, 0.25f, 0.125f, 0.1f, 0.1f};
  // The spin starts above the threshold of 0.05 and grows by 1.1 per update, more than the down
  // factor of 1.02, so each update counts as growth.
  float spin = 0.1f;
  for (float m : expected) {
    Drive(spin);
    Tcs()->PreUpdate();
    EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, m) << spin;
    EXPECT_FLOAT_EQ(Tcs()->m_previousSpin, spin);
    spin *= 1.1f;
  }
  // A spin that stops growing by more than the down factor gives the full target back.
  Drive(spin / 1.1f * 1.01f);
  // The loop scaled spin once more after its last update, so dividing by 1.1 gives back the last
  // spin used. Growth of 1.01 from there is below the factor of 1.02.
  Tcs()->PreUpdate();
  EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, 1.0f);
  // In neutral the traction control asks for nothing either.
  Tcs()->m_throttleModulation = 0.5f;
  Drive(1.0f);
  // Set after Drive(), which selects first gear. The spin has jumped to 1, growth that would halve
  // the modulation in gear.
  Bike().GetEngine().m_sData.iGear = 0;
  Tcs()->PreUpdate();
  EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, 1.0f);
}

TEST_F(ThrottleAidTest, RecoverySmoothsUpAndSnapsToOneAbovePoint999) {
  TractionControlSystem::Properties& record = TcsRecord();
  record.UpMult = 0.5f;
  record.UpSmorzer = 0.5f;
  Build();
  // A falling spin (below half the previous one) aims at M / 2 + 1 / 2.
  Tcs()->m_throttleModulation = 0.5f;
  // The rear spin falls from 0.4 to 0.1, below 0.4 * UpMult = 0.2, so it counts as falling.
  Tcs()->m_previousSpin = 0.4f;
  Drive(0.1f);
  Tcs()->PreUpdate();
  // The target is 0.5 * 0.5 + 0.5 = 0.75, and the smoother keeps half of the distance to it, which
  // gives 0.625.
  EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, 0.75f + (0.5f - 0.75f) * 0.5f);
  struct Case {
    float before, after;
    bool intervening;
  } cases[] = {{0.999f, 1.0f, false}, {0.99f, 0.995f, true}};
  // Halfway to 1, 0.999 becomes 0.9995, which is over the snapping point, so it turns into exactly
  // 1 and the intervention ends. 0.99 becomes 0.995 and still counts as intervening. Without the
  // snap the smoothing would only creep towards 1.
  for (const Case& c : cases) {
    Tcs()->m_throttleModulation = c.before;
    Drive(0.0f, 0.0f);  // no throttle: target 1
    Tcs()->PreUpdate();
    EXPECT_FLOAT_EQ(Tcs()->m_throttleModulation, c.after) << c.before;
    EXPECT_EQ(Tcs()->IsIntervening(), c.intervening) << c.before;
  }
}

TEST_F(ThrottleAidTest, StatesRoundTripAndSwitchingOffResetsThem) {
  Build();
  TractionControlSystem* tcs = Tcs();
  tcs->m_previousSpin = 0.3125f;
  tcs->m_throttleModulation = 0.6f;
  NET::BitStream full, compact;
  tcs->WriteNetState(full);
  tcs->WriteCompactNetState(compact);
  // The full state holds two 32-bit floats and returns them exactly. The compact one spends 16
  // bits on each value, so its results are compared within 1 / 65535.
  EXPECT_EQ(full.GetLength(), 64u);
  EXPECT_EQ(compact.GetLength(), 32u);
  // Switching off puts both values back to their neutral state, so what the reads below find can
  // only have come from the stream.
  tcs->SetActive(false);
  EXPECT_EQ(tcs->m_previousSpin, 0.0f);
  EXPECT_EQ(tcs->m_throttleModulation, 1.0f);
  // Writing leaves the position at the end of the stream, so it is rewound before each read.
  full.SetPosition(0);
  tcs->ReadNetState(full);
  EXPECT_EQ(tcs->m_previousSpin, 0.3125f);
  EXPECT_EQ(tcs->m_throttleModulation, 0.6f);
  tcs->SetActive(false);
  compact.SetPosition(0);
  tcs->ReadCompactNetState(compact);
  EXPECT_NEAR(tcs->m_previousSpin, 0.3125f, 1.0f / 65535.0f);
  EXPECT_NEAR(tcs->m_throttleModulation, 0.6f, 1.0f / 65535.0f);

  LaunchControlSystem::Properties& record = AddRecord<LaunchControlSystem::Properties>("Launch");
  (void)record;
  // The bike is built again to get an element for the new record. The tcs pointer belongs to the
  // build before and is not used from here on.
  Build();
  auto* launch = dynamic_cast<LaunchControlSystem*>(Bike().FindElementById(CObjectId("Launch")));
  ASSERT_NE(launch, nullptr);
  launch->m_previousSpin = 0.75f;
  launch->m_throttleModulation = 0.25f;
  NET::BitStream launchState;
  launch->WriteCompactNetState(launchState);
  launch->SetActive(false);
  EXPECT_EQ(launch->m_throttleModulation, 1.0f);
  launchState.SetPosition(0);
  launch->ReadCompactNetState(launchState);
  EXPECT_NEAR(launch->m_previousSpin, 0.75f, 1.0f / 65535.0f);
  EXPECT_NEAR(launch->m_throttleModulation, 0.25f, 1.0f / 65535.0f);
}

// ---- Launch control

TEST_F(ThrottleAidTest, LaunchControlWorksOnlyInItsStartWindow) {
  RemoveRecords("TCS");
  LaunchControlSystem::Properties& record = AddRecord<LaunchControlSystem::Properties>("Launch");
  record.Intensity = 0.5f;
  record.SpeedThreshold = 5.0f;
  record.ClutchThreshold = 0.1f;
  record.RpmThreshold = 3000.0f;
  Build();
  auto* launch = dynamic_cast<LaunchControlSystem*>(Bike().FindElementById(CObjectId("Launch")));
  ASSERT_NE(launch, nullptr);
  // The first row meets all the conditions and each other row breaks one. The limits themselves
  // are outside the window: a speed of exactly 5 and a clutch of exactly 0.1 both end the action.
  struct Case {
    const char* what;
    int gear;
    float speed, clutch, rpm;
    bool acts;
  } cases[] = {
      {"first gear, clutch slipping, revving, slow", 1, 2.0f, 0.5f, 6000.0f, true},
      {"second gear", 2, 2.0f, 0.5f, 6000.0f, false},
      {"at the speed threshold", 1, 5.0f, 0.5f, 6000.0f, false},
      {"clutch at its threshold", 1, 2.0f, 0.1f, 6000.0f, false},
      {"engine below its threshold", 1, 2.0f, 0.5f, 2990.0f, false},
  };
  for (bool active : {true, false}) {
    launch->SetActive(active);  // the setting does not gate it
    for (const Case& c : cases) {
      launch->m_throttleModulation = 0.5f;
      // The previous round left its spin here. Without the zero, the same spin of 0.5 would not
      // count as growing and the modulation would not be halved.
      launch->m_previousSpin = 0.0f;
      Drive(0.5f);
      Engine& engine = Bike().GetEngine();
      // The gear and the clutch follow Drive(), which would overwrite them with first gear and a
      // closed clutch.
      engine.m_sData.iGear = static_cast<std::int8_t>(c.gear);
      engine.m_sData.clutch = c.clutch;
      // The engine keeps its speed in its own unit, so the case's rpm is converted. The 2990 row
      // lies far enough below 3000 for rounding not to decide it.
      engine.m_sData.fRps = c.rpm / Engine::kRpsToRpm;
      Bike().m_fSpeed = c.speed;
      launch->PreUpdate();
      EXPECT_FLOAT_EQ(launch->m_throttleModulation, c.acts ? 0.25f : 1.0f) << c.what << " " << active;
      // Inside the window the weight is Intensity: 1 - 0.75 * 0.5 = 0.625. Outside it the throttle
      // stays at 1.
      EXPECT_NEAR(Bike().m_fThrottle, c.acts ? 1.0f - 0.75f * 0.5f : 1.0f, 1e-6f) << c.what;
      EXPECT_EQ(launch->IsIntervening(), c.acts) << c.what;
    }
  }
}

// The stability control's wheel corrections address a car's four wheels: on the bike only the
// throttle is cut.
TEST_F(ThrottleAidTest, OnTheBikeTheStabilityControlOnlyCutsTheThrottle) {
  ElectronicStabilityControl::Properties& record = AddRecord<ElectronicStabilityControl::Properties>("ESC");
  record.UltraArcadeIntensity = 10.0f;
  Build();
  auto* esc = dynamic_cast<ElectronicStabilityControl*>(Bike().FindElementById(CObjectId("ESC")));
  ASSERT_NE(esc, nullptr);
  Vehicle& v = Bike();
  CIReference& body = v.m_reference;
  const float angle = 6.0f * 0.017453292f;
  // The velocity points 6 degrees away from the body's forward axis, towards its side axis. The
  // two axes are perpendicular, so the direction keeps unit length.
  v.m_velocityDirection = body.GetAxis(2) * std::cos(angle) + body.GetAxis(0) * std::sin(angle);
  v.m_fSpeed = 30.0f;
  v.m_fThrottle = 1.0f;
  v.m_fFrontBrake = v.m_fRearBrake = 0.0f;
  // The torque here and the brakes below are cleared, so anything found in them after PreUpdate()
  // would be the stability control's work.
  body.m_torque = KIV::GVector3{};
  for (KIV::uint32 i = 0; i < 2; ++i) {
    v.GetWheel(i)->m_fSlip = 0.5f;
    v.GetWheel(i)->m_brake.Apply(0.0f, 0.0f);
  }
  esc->PreUpdate();
  EXPECT_TRUE(esc->IsIntervening());
  EXPECT_NEAR(v.m_fThrottle, 1.0f - 0.5f, 1e-3f) << "(6 - 1) / 10 of the throttle";
  EXPECT_EQ(body.m_torque.y, 0.0f);
  for (KIV::uint32 i = 0; i < 2; ++i) EXPECT_EQ(v.GetWheel(i)->m_brake.m_brakeIntensity, 0.0f) << i;
}

// ---- The start device

class StartDeviceTest : public biketest::BikeTest {
 protected:
  ZELaunchControl* Device() {
    return dynamic_cast<ZELaunchControl*>(Bike().FindElementById(CObjectId("StartDevice")));
  }
  // The tests lock and unlock through the event registry and do not call the device, so its
  // subscription to the two paths is exercised as well.
  static void Raise(const char* path) { EventRegistry::GetInstance()->RaiseEvent(path, nullptr, nullptr); }
};

TEST_F(StartDeviceTest, LockSavesAndOverridesTheForkPreloadUnlockGivesItBack) {
  Build();
  ZELaunchControl* device = Device();
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->GetSuspension(), Bike().GetSuspension(0)) << "the fork";
  Suspension& fork = *Bike().GetSuspension(0);
  fork.m_preloadCompression = 0.02f;
  Raise("Race/StartDevice/Unlock");
  EXPECT_FLOAT_EQ(fork.m_preloadCompression, 0.02f) << "an unlock without a lock changes nothing";
  EXPECT_FALSE(device->IsLocked());
  Raise("Race/StartDevice/Lock");
  EXPECT_TRUE(device->IsLocked());
  EXPECT_FLOAT_EQ(fork.m_preloadCompression, 0.12f);
  EXPECT_FLOAT_EQ(device->m_preloadCompression, 0.02f);
  // Saving again at this point would store the lock's own 0.12, and the unlock would then leave
  // the fork at that value for good.
  Raise("Race/StartDevice/Lock");
  EXPECT_FLOAT_EQ(device->m_preloadCompression, 0.02f) << "a second lock keeps the saved preload";
  Raise("Race/StartDevice/Unlock");
  EXPECT_FALSE(device->IsLocked());
  EXPECT_FLOAT_EQ(fork.m_preloadCompression, 0.02f);
  EXPECT_FLOAT_EQ(device->m_preloadCompression, 0.0f);
  // The lock state travels as one bit; a received state that differs locks or unlocks.
  device->SetLocked(true);
  NET::BitStream state;
  device->WriteNetState(state);
  EXPECT_EQ(state.GetLength(), 1u);
  // The device is unlocked before reading, so the received bit differs from its state and has to
  // bring about a full lock, fork preload included.
  device->SetLocked(false);
  state.SetPosition(0);
  device->ReadNetState(state);
  EXPECT_TRUE(device->IsLocked());
  EXPECT_FLOAT_EQ(fork.m_preloadCompression, 0.12f);
}

TEST_F(StartDeviceTest, ANegativeCompressionLocksWithoutTouchingThePreload) {
  Record<ZELaunchControl::Properties>("StartDevice")->LockCompression = -1.0f;
  Build();
  Suspension& fork = *Bike().GetSuspension(0);
  fork.m_preloadCompression = 0.03f;
  Raise("Race/StartDevice/Lock");
  EXPECT_TRUE(Device()->IsLocked());
  EXPECT_FLOAT_EQ(fork.m_preloadCompression, 0.03f);
  Raise("Race/StartDevice/Unlock");
  EXPECT_FALSE(Device()->IsLocked());
  // Nothing was saved at the lock, so an unlock that wrote a saved preload back would lose the
  // 0.03.
  EXPECT_FLOAT_EQ(fork.m_preloadCompression, 0.03f) << "the unlock leaves it alone too";
}

// On the ground the locked fork sinks and stays down until the unlock; a destroyed bike hears no
// more events.
TEST_F(StartDeviceTest, TheBikeOnTheStartDeviceHoldsItsForkDownUntilTheUnlock) {
  Build();
  // The bike settles on its suspension first, so that rest is the fork's compression under the
  // standing load.
  for (int i = 0; i < 120; ++i) Step();
  const Suspension& fork = *Bike().GetSuspension(0);
  const float rest = fork.m_backupable.m_compression;
  Raise("Race/StartDevice/Lock");
  for (int i = 0; i < 120; ++i) {
    Step();
    // The first 60 steps are left for the fork to sink. From then on each step has to find it held
    // down, not just the last one.
    if (i >= 60) { EXPECT_GT(fork.m_backupable.m_compression, rest + 0.08f) << i; }
  }
  Raise("Race/StartDevice/Unlock");
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_NEAR(fork.m_backupable.m_compression, rest, 0.01f);
  // This destroys the bike, and the fork reference with it. The two events that follow check
  // nothing by value: a device still subscribed would be called after its destruction.
  m_rig.reset();
  Raise("Race/StartDevice/Lock");
  Raise("Race/StartDevice/Unlock");
}

}  // namespace throttle_aid_tests
