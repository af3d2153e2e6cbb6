// The Tarvex handler: the yaw correction "Realism" switches off, the traction-control steps and
// their event, the throttle cut with the rear wheel in the air, the burn-out clutch hold, the bars'
// follower, and its network states (a cut stream changes nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/setup/BoxSettings.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"
#include "physics/tests/BikeTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/input/TarvexBikeInputHandler.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace tarvex_tests {

using namespace Physics;
using namespace physics_math;

// Drives a bike input handler in two surroundings: a whole simulated bike, and a bare physics
// component carrying a vehicle configuration. The bike tests place the state a stage reads (speed,
// lean, wheel contact, rider actions) by hand, call the handler, and check what it left in the
// actions, on the body or in its own fields. The traction-control tests feed button states through
// ApplyToVehicle and compare the stored level with the events a listener gathered. The handler
// goes on reading its properties record after the build, so a test can change a setting midway.
constexpr float kStep = 1.0f / 60.0f;

// SetUp adds the handler's record and BuildBike turns it into a handler; Handler() and Actions()
// dereference their result at once, so BuildBike must have run first.
class TarvexBikeTest : public biketest::BikeTest {
 protected:
  void SetUp() override {
    // The variable points at the physics test data while the base SetUp runs and then gets its old
    // value back. Three parent_path calls climb to the common root: /src/vehicle/tests/data gives
    // /src, then /src/physics/tests/data.
    const char* root = std::getenv("ZEPH_TEST_DATA");
    const std::string saved = root != nullptr ? root : "";
    const std::filesystem::path physics =
        std::filesystem::path(saved).parent_path().parent_path().parent_path() / "physics" / "tests" / "data";
    ::setenv("ZEPH_TEST_DATA", physics.c_str(), 1);
    BikeTest::SetUp();
    ::setenv("ZEPH_TEST_DATA", saved.c_str(), 1);
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // checked for here.
    if (HasFatalFailure()) return;
    m_record = &AddRecord<TarvexBikeInputHandler::Properties>("InputHandler");
    m_record->AutomaticTransmission = true;
  }
  void BuildBike() {
    Build(false, kStep);
    for (int i = 0; i < 30; ++i) Step();
  }
  TarvexBikeInputHandler& Handler() {
    return *dynamic_cast<TarvexBikeInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
  InputHandler::DriverActions& Actions() { return *Handler().GetActions(); }

  TarvexBikeInputHandler::Properties* m_record = nullptr;
};

TEST_F(TarvexBikeTest, RealismOneLeavesTheYawRateAndLessRealismPullsItToTheLeanTurn) {
  for (float realism : {1.0f, 0.0f}) {
    m_record->Realism = realism;
    m_record->InstabilityMaxSpeed = 10.0f;
    BuildBike();
    TarvexBikeInputHandler& h = Handler();
    CIReference& body = Bike().m_reference;
    // 13 is above the InstabilityMaxSpeed of 10, and lean, instability, direction angle and slip
    // are zeroed below, so the yaw rate that fits the lean is 0. Realism 1 must keep 0.4; Realism
    // 0 must reach 0 in one Update.
    Bike().m_fSpeed = 13.0f;
    body.SetAngularVelocity(KIV::GVector3{0.0f, 0.4f, 0.0f});
    h.m_riderLean = 0.0f;
    h.m_instability = 0.0f;
    h.m_speedDirectionAngle = 0.0f;
    for (KIV::uint32 i = 0; i < 2; ++i) Bike().GetWheel(i)->m_fSlip = 0.0f;
    Actions().MainBrake = Actions().Throttle = 0.0f;
    h.Update();
    EXPECT_FLOAT_EQ(body.m_angularVelocity.y, realism == 1.0f ? 0.4f : 0.0f) << realism;
  }
}

TEST_F(TarvexBikeTest, TheRearWheelInTheAirCutsTheThrottleUnlessBraking) {
  BuildBike();
  TarvexBikeInputHandler& h = Handler();
  Bike().GetWheel(1)->m_bOnGround = false;
  for (bool braking : {false, true}) {
    h.GetSituation()->IsBraking = braking;
    // Set again for the second pass, because the first one, without braking, has cut the throttle
    // to 0.
    Actions().Throttle = 0.8f;
    Actions().Clutch = 0.5f;  // the rider's own clutch: the clutch stage leaves it
    h.UpdateClutch(kStep);
    EXPECT_FLOAT_EQ(Actions().Throttle, braking ? 0.8f : 0.0f) << braking;
  }
}

TEST_F(TarvexBikeTest, ThrottleAndBrakeTogetherAtLowSpeedHoldTheClutchAndFastBikesLetItGo) {
  BuildBike();
  TarvexBikeInputHandler& h = Handler();
  h.GetSituation()->IsAccelerating = h.GetSituation()->IsBraking = true;
  Bike().m_fSpeed = 4.0f;
  EXPECT_FLOAT_EQ(h.ComputeLaunchClutch(kStep), 0.0f);
  h.GetSituation()->IsBraking = false;
  Bike().m_fSpeed = m_record->ClutchEndReleaseSpeed + 1.0f;
  EXPECT_FLOAT_EQ(h.ComputeLaunchClutch(kStep), 0.0f);
  // Still accelerating, no longer braking: the result must be exactly 0 or lie from 0.1 to 0.99,
  // so 0.05 or 1 would fail.
  for (float speed : {0.0f, 4.0f, 10.0f}) {
    Bike().m_fSpeed = speed;
    const float c = h.ComputeLaunchClutch(kStep);
    EXPECT_TRUE(c == 0.0f || (c >= 0.1f && c <= 0.99f)) << speed << " " << c;
  }
}

TEST_F(TarvexBikeTest, TheBarsFollowTheDemandUnlessTheFollowerIsOff) {
  // At 0 the demand goes straight into Steer and m_handlebar stays 0. At 10 the bars chase the
  // demand and Steer takes the value of m_handlebar.
  m_record->HandlebarAcceleration = 0.0f;
  BuildBike();
  TarvexBikeInputHandler& h = Handler();
  CIReference& body = Bike().m_reference;
  body.m_linearVelocity = body.GetAxis(2) * 0.4f;  // walking pace: the bars follow the lean
  Bike().m_fSpeed = 0.4f;
  h.m_currentLean = 0.05f;
  h.UpdateSteering();
  EXPECT_NE(Actions().Steer, 0.0f);
  EXPECT_FLOAT_EQ(h.m_handlebar, 0.0f);
  m_record->HandlebarAcceleration = 10.0f;
  h.Reset();
  h.m_currentLean = 0.05f;
  h.UpdateSteering();
  EXPECT_FLOAT_EQ(Actions().Steer, h.m_handlebar);
  EXPECT_GT(std::fabs(h.m_handlebar), 0.0f);
}

TEST_F(TarvexBikeTest, NetworkStatesRoundTripAndACutStreamChangesNothing) {
  BuildBike();
  TarvexBikeInputHandler& h = Handler();
  h.m_instability = 0.25f;
  h.m_tcsLevel = 3;
  h.m_tcsUp = true;
  h.m_previousTcsDown = true;
  h.m_handlebar = 0.125f;
  h.m_handlebarSpeed = -0.5f;
  h.m_currentLean = 0.3f;
  NET::BitStream full;
  h.WriteNetState(full);
  NET::BitStream compact;
  h.WriteCompactNetState(compact);

  h.m_instability = 0.0f;
  h.m_tcsLevel = 0;
  h.m_tcsUp = h.m_previousTcsDown = false;
  h.m_handlebar = h.m_handlebarSpeed = 0.0f;
  h.m_currentLean = 0.0f;
  full.SetPosition(0);
  h.ReadNetState(full);
  EXPECT_FALSE(full.HasFailed());
  EXPECT_FLOAT_EQ(h.m_instability, 0.25f);
  EXPECT_EQ(h.m_tcsLevel, 3);
  EXPECT_TRUE(h.m_tcsUp);
  EXPECT_TRUE(h.m_previousTcsDown);
  EXPECT_FLOAT_EQ(h.m_handlebar, 0.125f);
  EXPECT_FLOAT_EQ(h.m_handlebarSpeed, -0.5f);
  EXPECT_FLOAT_EQ(h.m_currentLean, 0.3f);

  // Every cut of both forms leaves the handler as it was.
  for (NET::BitStream* written : {&full, &compact}) {
    // Writing bits + 1 on the left avoids the unsigned wrap that GetLength() - 1 would give for an
    // empty stream. Cuts round up to whole bytes: 7 bits give (7 + 7) / 8 = 1 byte, 14 give 2, and
    // 49 and 56 both give 7.
    for (KIV::uint32 bits = 0; bits + 1 < written->GetLength(); bits += 7) {
      // These differ from the written 0.25, 3 and 0.3, so a field stored before the stream proves
      // complete shows up.
      h.m_instability = 0.75f;
      h.m_tcsLevel = 9;
      h.m_currentLean = -0.1f;
      std::vector<KIV::uint8> bytes(written->GetData(), written->GetData() + written->GetByteLength());
      NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(bytes.data(), (bits + 7) / 8);
      if (written == &full) {
        h.ReadNetState(cut);
      } else {
        h.ReadCompactNetState(cut);
      }
      // Rounding up can leave the whole state in place: 28 bits of a 30-bit state become 4 bytes,
      // or 32 bits. Such a read succeeds and may change the handler.
      if (!cut.HasFailed()) continue;
      EXPECT_FLOAT_EQ(h.m_instability, 0.75f) << bits;
      EXPECT_EQ(h.m_tcsLevel, 9) << bits;
      EXPECT_FLOAT_EQ(h.m_currentLean, -0.1f) << bits;
    }
  }
}

// ---- traction control steps

class TcsEvents {
 public:
  TcsEvents() {
    m_changed.Subscribe("Race/TCSChanged", CAbsRace::VehicleEventParams::GetMetadata());
    m_changed.Bind(this, &TcsEvents::OnChanged);
  }
  void OnChanged(CAbsRace::VehicleEventParams& params) { vehicles.push_back(params.m_iVehicleIndex); }
  std::vector<int> vehicles;

 private:
  RegistryMethodHandler<TcsEvents, CAbsRace::VehicleEventParams> m_changed;
};

class TarvexTcsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* tcs = MemNew<BoxSettings::Setting::Properties>();
    tcs->id = CObjectId("TCS");
    // The level then runs 0, 1, 2: the top equals numValues.
    tcs->numValues = 2;
    m_group.m_Settings.PushBack(tcs);
    m_component.Index = 4;
  }
  // The order matters: box settings go into the configuration, the configuration into the
  // component, and the handler attaches last, since it reaches the TCS setting through the
  // component.
  void Attach(bool withTcs) {
    if (withTcs) m_config.m_pBoxSettings = MemNew<BoxSettings>(&m_group);
    m_component.SetConfig(&m_config);
    m_handler.Attach(&m_component, &m_record);
    m_handler.Reset();
  }
  // One call is one frame of button state. A step needs the button to have been up on the call
  // before, so two presses in the same direction need a Press(false, false) between them.
  void Press(bool up, bool down) {
    m_handler.GetActions()->TcsUp = up;
    m_handler.GetActions()->TcsDown = down;
    m_handler.ApplyToVehicle();
  }
  int Level() const { return m_config.m_pBoxSettings->FindSetting(CObjectId("TCS"))->GetValue(); }

  BoxSettings::Properties m_group;
  CVehicleCfg m_config;
  CZL_PhysicsComponent m_component{CObjectId("TARVEX_TEST_NO_SUCH_BIKE"), false};
  TarvexBikeInputHandler::Properties m_record;
  TarvexBikeInputHandler m_handler;
  TcsEvents m_events;
};

TEST_F(TarvexTcsTest, EachPressStepsTheLevelOnceAndIsAnnouncedAtTheTopToo) {
  Attach(true);
  ASSERT_NE(m_handler.GetTcsSetting(), nullptr);
  Press(true, false);
  Press(true, false);  // held: no new step
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(m_events.vehicles, std::vector<int>{4});
  Press(false, false);
  Press(true, false);
  Press(false, false);
  Press(true, false);  // at the top: announced, unchanged
  EXPECT_EQ(Level(), 2);
  EXPECT_EQ(m_handler.m_tcsLevel, 2);
  EXPECT_EQ(m_events.vehicles.size(), 3u);
  Press(false, true);
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(m_events.vehicles.size(), 4u);
}

TEST_F(TarvexTcsTest, WithoutATcsSettingNothingStepsAndNothingIsAnnounced) {
  Attach(false);
  EXPECT_EQ(m_handler.GetTcsSetting(), nullptr);
  Press(true, false);
  Press(false, true);
  EXPECT_TRUE(m_events.vehicles.empty());
}

}  // namespace tarvex_tests
