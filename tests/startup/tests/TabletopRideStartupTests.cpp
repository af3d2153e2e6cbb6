// The sample bike ridden straight over the sample track's two tabletops by a rider's script: rolled
// in along the main line at an approach speed, held there on the throttle, the bars keeping it on
// the line, the throttle held as it was from the ramp's foot on and nothing asked of the body in
// the air. Both set-ups (the player's and the computer riders') take off, land on their wheels and
// keep their rider on, run after run across the ramp's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/Object.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace tabletop_ride {

constexpr float kStep = 1.0f / 60.0f;

// The two tabletops of the sample track by the main line's samples (a metre apart): where the
// take-off ramp starts and how high the top stands.
struct Tabletop {
  int foot;
  float height;
};
constexpr Tabletop kTabletops[] = {{180, 2.5f}, {660, 3.0f}};

// What one ride over a tabletop showed.
struct Ride {
  float footSpeed = 0.0f;       // when the bike's centre passes the ramp's foot
  float takeOffSpeed = 0.0f;    // when both wheels leave the ground
  float flight = 0.0f;          // longest time with both wheels off the ground, seconds
  float highest = 0.0f;         // the lowest wheel's greatest height over the ground under it
  float landingPitch = 0.0f;    // at the touch-down after the flight: the bike's pitch over the ground's, degrees, nose up positive
  float worstPitch = 0.0f;      // the pitch over the horizon furthest from level in the air, degrees
  bool onWheels = true;         // no touch-down more than 30 degrees off the ground, both wheels down within half a second
  bool riderOn = true;          // never fell, from the roll-in to two seconds after the tabletop
};

class TabletopRideTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    RacePhysicsAccess::Instance().SetRaceTerrain(&m_map);
  }
  void TearDown() override {
    m_manager.reset();
    m_settings.reset();
    startuptest::UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }

  // One bike of the rider kind's set-up, in the race's physics.
  void StartRace(KIV::uint8 flag) {
    m_settings = std::make_unique<CAbsRaceSettings>();
    m_settings->NumVehicles = 1;
    m_settings->UseLowFreqWorld = false;
    auto* cfg = MemNew<CVehicleCfg>();
    cfg->Vehicle = CObjectId("MX250");
    cfg->PhysicsVehicleProperties = CObjectId("MX250");
    cfg->Flags = flag;
    m_settings->Partecipant.PushBack(cfg);
    m_manager = std::make_unique<CZL_BaseVehicleManager>();
    RacePhysicsAccess::Instance().SetupRace(*m_manager, *m_settings);
    m_manager->Init(nullptr, m_settings.get());
    m_manager->SetVehicles(m_settings.get(), false);
    ASSERT_EQ(m_manager->GetVehicleCount(), 1);
    m_manager->StartRace(true, 0.0f);
    // No race runs its lights here: the play rules would hold the bike at its start.
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*m_manager->GetItem(0))) play->SkipPlayRules = true;
  }
  void Step() {
    m_manager->PrePhysicsUpdate(kStep);
    RacePhysicsAccess::Instance().Step(*m_manager);
    m_manager->PostPhysicsUpdate(kStep);
  }
  CZL_PhysicsComponent& Bike() { return *m_manager->GetItem(0)->GetPhysicsComponent(); }

  // Rolled in 30 samples ahead of the tabletop's foot, `side` metres off the main line, at `speed`;
  // ridden over it and on until two seconds after the landing (or after the top, when the bike
  // never left the ground).
  Ride RideOver(const Tabletop& table, float speed, float side) {
    constexpr int kRunUp = 30;
    Ride ride;
    const CZL_SampledSpline& line = m_splines[0];
    const CZL_SplineInfo& start = *line.GetSample(table.foot - kRunUp);
    const KIV::GVector3 forward = start.Tangent;
    const KIV::GVector3 across = start.Side;
    CZL_PhysicsComponent& bike = Bike();
    bike.PlaceAt(KIV::GVector3{start.Point.x + across.x * side, start.Point.y + 0.3f, start.Point.z + across.z * side},
                 forward, -1);
    bike.SetInitialSpeed(speed);
    if (bike.GetPhysicsObject() != nullptr) bike.GetPhysicsObject()->SetLinearVelocity(bike.m_reference.m_linearVelocity);

    // Where the bike is along the straight and off its own line across it.
    const auto along = [&] {
      const KIV::GVector3& p = bike.m_reference.m_position;
      return (p.x - start.Point.x) * forward.x + (p.z - start.Point.z) * forward.z;
    };
    const auto offLine = [&] {
      const KIV::GVector3& p = bike.m_reference.m_position;
      return (p.x - start.Point.x) * across.x + (p.z - start.Point.z) * across.z - side;
    };
    const auto pitchOf = [&](const KIV::GVector3& z) { return std::asin(std::clamp(z.y, -1.0f, 1.0f)) * 57.29578f; };
    float throttle = 0.5f, held = -1.0f;
    int airFrames = 0, sinceLanding = -1, bothDownAfter = -1;
    for (int frame = 0; frame < 60 * 8; ++frame) {
      // The throttle holds the approach speed up to the ramp's foot and stays where it was from there.
      if (held < 0.0f && along() >= float(kRunUp)) {
        held = throttle;
        ride.footSpeed = bike.m_fSpeed;
      }
      throttle = held >= 0.0f ? held : std::clamp(throttle + 0.05f * (speed - bike.m_fSpeed), 0.0f, 1.0f);
      // The bars keep the bike on its line, straight along the straight. A positive steer leans and turns
      // the bike toward the negative side of `across`: off the line or heading to one side, it steers the other way.
      const KIV::GVector3& z = bike.m_reference.GetAxis(2);
      const float heading = z.x * across.x + z.z * across.z;
      const float steer = std::clamp(0.3f * offLine() + 2.0f * heading, -1.0f, 1.0f);
      bike.m_sInput.Clear();
      bike.m_sInput.cThrottle = KIV::uint8(throttle * 127.0f);
      bike.m_sInput.cSteer = KIV::int8(steer * 127.0f);
      Step();

      if (bike.IsRiderFallen()) ride.riderOn = false;
      const int down = int(bike.CountWheelsOnGround());
      const float pitch = pitchOf(bike.m_reference.GetAxis(2));
      if (down == 0 && held >= 0.0f) {
        if (airFrames == 0) ride.takeOffSpeed = bike.m_fSpeed;
        ++airFrames;
        ride.flight = std::max(ride.flight, float(airFrames) * kStep);
        for (KIV::uint32 w = 0; w < bike.GetNumWheels(); ++w) {
          const Physics::Wheel& wheel = *bike.GetWheel(w);
          ride.highest = std::max(ride.highest, wheel.m_vPos.y - wheel.m_sContact.m_positionBump.y);
        }
        if (std::fabs(pitch) > std::fabs(ride.worstPitch)) ride.worstPitch = pitch;
        continue;
      }
      // A touch-down after a flight of more than a tenth of a second: how the bike meets the ground.
      if (airFrames > 6 && sinceLanding < 0) {
        sinceLanding = 0;
        for (KIV::uint32 w = 0; w < bike.GetNumWheels(); ++w) {
          const Physics::Wheel& wheel = *bike.GetWheel(w);
          if (!wheel.m_bOnGround) continue;
          const KIV::GVector3& n = wheel.m_sContact.m_normal;
          ride.landingPitch = pitch + std::atan2(n.x * forward.x + n.z * forward.z, n.y) * 57.29578f;
          break;
        }
        if (std::fabs(ride.landingPitch) > 30.0f) ride.onWheels = false;
      }
      airFrames = 0;
      if (sinceLanding >= 0) {
        if (bothDownAfter < 0 && bike.AreAllWheelsOnGround()) bothDownAfter = sinceLanding;
        if (++sinceLanding > 120) break;
      } else if (along() > float(kRunUp) + 2.0f * 8.0f + 20.0f) {
        break;  // over the top and down its landing without leaving the ground
      }
    }
    if (sinceLanding >= 0 && (bothDownAfter < 0 || bothDownAfter > 30)) ride.onWheels = false;
    return ride;
  }

  CZL_AdjMap m_map;
  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  std::unique_ptr<CAbsRaceSettings> m_settings;
  std::unique_ptr<CZL_BaseVehicleManager> m_manager;
};

// The script rides 10 lines across the ramp at each speed; at 12 m/s and more the bike flies.
TEST_F(TabletopRideTest, BothSetUpsJumpEachTabletopAndLandOnTheirWheelsWithTheRiderOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct SetUp {
    const char* name;
    KIV::uint8 flag;
  };
  for (const SetUp& setUp : {SetUp{"player", CVehicleCfg::kFlagHuman}, SetUp{"computer", CVehicleCfg::kFlagAI}}) {
    m_manager.reset();
    m_settings.reset();
    StartRace(setUp.flag);
    if (HasFatalFailure()) return;
    for (const Tabletop& table : kTabletops) {
      for (float speed : {9.0f, 12.0f, 15.0f}) {
        SCOPED_TRACE(testing::Message() << setUp.name << " bike over the tabletop at " << table.foot << " m, " << speed << " m/s");
        int landed = 0, flown = 0;
        float flightMin = 1e9f, flightMax = 0.0f, landingMin = 1e9f, landingMax = -1e9f;
        for (int run = 0; run < 10; ++run) {
          const Ride r = RideOver(table, speed, -1.8f + 0.4f * float(run));
          if (r.onWheels && r.riderOn) ++landed;
          if (r.flight > 0.25f && r.highest > 0.2f) ++flown;
          flightMin = std::min(flightMin, r.flight), flightMax = std::max(flightMax, r.flight);
          landingMin = std::min(landingMin, r.landingPitch), landingMax = std::max(landingMax, r.landingPitch);
        }
        std::printf("%s bike, tabletop at %d m, %2.0f m/s: %d of 10 on its wheels with the rider on, %d flown; "
                    "flights %.2f-%.2f s, pitch over the ground at the landing %.0f to %.0f degrees\n",
                    setUp.name, table.foot, speed, landed, flown, flightMin, flightMax, landingMin, landingMax);
        EXPECT_EQ(landed, 10);
        if (speed >= 12.0f) {
          EXPECT_EQ(flown, 10) << "jumped, not rolled over";
        }
      }
    }
  }
}

}  // namespace tabletop_ride
