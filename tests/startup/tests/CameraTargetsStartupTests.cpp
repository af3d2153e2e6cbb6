// The vehicle camera targets on the sample race: with the game's builder installed every rider's
// vehicle gets a motocross target at set-up, and each target stands where its bike stands after the
// race has run its riders onto the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cameralib/CameraData.h"
#include "cameralib/targets/CameraTargetBuilder.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/raceelements/ZeCameraTarget.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"  // the race set-up helpers
#include "gamelibs/resources/SceneFileTable.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace camera_targets_startup {

// Size of the whole grid: rider 0 is the human, the other 21 are computer riders, and the vehicle
// count is checked against it.
constexpr int kRiders = 22;

class CameraTargetsTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that call, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    // The builder has to be in place before the test calls race.Init, as the targets are made by
    // whichever builder is installed then.
    cameralib::CZL_CameraTargetBuilder::Install(&m_builder);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    cameralib::CZL_CameraTargetBuilder::Install(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }
  ZeCameraTargetBuilder m_builder;
};

TEST_F(CameraTargetsTest, EverySampleRiderGetsATargetThatStandsOnItsBike) {
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  racetest::AddLapSession(*settings, 3);
  // Declared outside the race's block so that the configurations outlive the race, whose state
  // machine points into them.
  racetest::LoadedRaceConfigs configs;
  {
    // The inner block destroys the race before the settings it was initialised with are deleted.
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    const float step = 1.0f / 60.0f;
    // 120 steps of 1/60 s give the race two seconds to bring its riders onto the grid.
    for (int frame = 0; frame < 120; ++frame) {
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
    }

    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(vehicles->GetVehicleCount(), kRiders);
    cameralib::SZL_CameraData context;
    context.m_fTimeStep = step;
    std::vector<KIV::GVector3> places;
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE(i);
      CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
      auto* target = dynamic_cast<ZeCameraTarget*>(vehicle->GetCameraTarget());
      ASSERT_NE(target, nullptr) << "the installed builder makes the motocross target";
      EXPECT_EQ(target->GetVehicle(), vehicle);
      target->UpdateParts(context);
      const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
      ASSERT_NE(physics, nullptr);
      const KIV::GMatrix& frame = target->GetMatrix(0);
      // Row 3 of the matrix holds the translation. Height is left out of the comparison below,
      // which covers x and z only.
      const KIV::GVector3 at{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
      EXPECT_FLOAT_EQ(at.x, physics->m_reference.m_position.x);
      EXPECT_FLOAT_EQ(at.z, physics->m_reference.m_position.z);
      // The contact frame stands between the bike's wheels, along the bike.
      const KIV::GMatrix& contact = target->GetMatrix(1);
      const KIV::GVector3 bodyForward = physics->m_reference.GetAxis(2);
      // Dot product of the contact frame's forward row with the bike's forward axis. For unit
      // vectors 1 means parallel, and 0.9 allows about 26 degrees between them.
      const float along = contact.m[2][0] * bodyForward.x + contact.m[2][1] * bodyForward.y + contact.m[2][2] * bodyForward.z;
      EXPECT_GT(along, 0.9f);
      const float dx = contact.m[3][0] - at.x, dz = contact.m[3][2] - at.z;
      EXPECT_LT(std::sqrt(dx * dx + dz * dz), 2.0f);
      const cameralib::BaseStateVar* velocity = target->FindStateVar(CObjectId("Velocity"));
      ASSERT_NE(velocity, nullptr);
      // The state variable is in km/h and the physics speed in m/s, so 10 m/s reads as 36.
      EXPECT_FLOAT_EQ(velocity->GetValue(*target), physics->m_fSpeed * 3.6f);
      places.push_back(at);
    }
    // Each target follows its own bike: no two stand on the same grid place.
    for (int i = 0; i < kRiders; ++i) {
      for (int j = i + 1; j < kRiders; ++j) {
        const float dx = places[i].x - places[j].x, dz = places[i].z - places[j].z;
        // The distance is left squared: 0.25 means more than 0.5 m apart on the ground, for each
        // of the 231 pairs.
        EXPECT_GT(dx * dx + dz * dz, 0.25f) << i << " and " << j;
      }
    }
  }
  racetest::DeleteSettings(settings);
}

}  // namespace camera_targets_startup
