// The "SpeedChallenge" race end to end on the sample track: one human rider whose vehicle
// configuration carries the rider's challenge settings is moved along the main line for one lap (no
// physics simulation), the real play side counting its checkpoints and its finish. The speed manoeuvre scores, the accuracy
// manoeuvre pays at every checkpoint and for the clean stage, the challenge results follow the
// mechanics and the race time, and each gate shows once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "challenges/ChallengeMechanic.h"
#include "challenges/ChallengePlayElement.h"
#include "challenges/ManouverTracker.h"
#include "db/XmlColumns.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace speed_challenge_race {

constexpr const char kScheduler[] = "Data/RaceSchedulerConfiguration.xml";
constexpr const char kRiderFile[] = "Data\\Race\\Challenges\\SpeedChallengeRider.xml";

// Counts the events of a path (and its descendants).
struct EventCount {
  explicit EventCount(const char* path) {
    handler.Bind(this, &EventCount::On);
    handler.Subscribe(path);
  }
  void On() { ++count; }
  RegistryMethodHandler<EventCount, void> handler;
  int count = 0;
};

struct GateEvents {
  GateEvents() {
    handler.Bind(this, &GateEvents::On);
    handler.Subscribe("Race/Challenge/StartParticles", StartParticleEffectParams::GetMetadata());
  }
  void On(StartParticleEffectParams& p) { types.push_back(p.m_oType); }
  RegistryMethodHandler<GateEvents, StartParticleEffectParams> handler;
  std::vector<CObjectId> types;
};

class SpeedChallengeRaceTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    ASSERT_TRUE(LoadUpdateScheduler(kScheduler));
  }
  void TearDown() override {
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
};

TEST_F(SpeedChallengeRaceTest, ALapOfTheSampleTrackScoresTheChallenge) {
  if (IsSkipped() || HasFatalFailure()) return;
  CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
  settings->Track = CObjectId("SampleTrack");
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  settings->GameMode = CObjectId("SpeedChallenge");
  racetest::AddLapSession(*settings, 1);
  XmlMetadataReader reader;
  ASSERT_NE(reader.ReadFile(kRiderFile, settings->Partecipant[0], CVehicleCfg::GetMetadata()), nullptr);
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  startuptest::KinematicPhysics physicsSide;
  GateEvents gates;
  EventCount accuracy("Race/Manouvers/Accuracy");
  EventCount stage("Race/Manouvers/Accuracy/CleanStageBonus");
  EventCount lapTimes("Race/LapTimesUpdated");
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", nullptr);
    CZL_XmlElement* root = nullptr;
    CZL_XmlDoc* doc = DB::OpenXmlDocument("Data\\Tracks\\SampleTrack\\SampleTrack_checkpoints.xml", &root);
    ASSERT_NE(doc, nullptr);
    race.GetCheckpoints().Load(root);
    DB::CloseXmlDocument(doc);
    // The race construction would load the track's spline package for the play side.
    CZL_PlayManager* playManager = CZL_PlayManager::Of(*race.GetVehicleManager());
    ASSERT_NE(playManager, nullptr);
    ASSERT_TRUE(playManager->LoadSplines("Data\\Tracks\\SampleTrack\\SampleTrack.buf"));
    race.Start("SampleTrack", true);
    race.ResetStateMachine();

    CZL_BaseVehicle* vehicle = race.VehicleData[0]->Vehicle;
    ASSERT_NE(vehicle, nullptr);
    CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(play, nullptr);
    auto* challenge = dynamic_cast<ChallengePlayElement*>(play->FindPlayElement(CObjectId("SpeedChallenge")));
    ASSERT_NE(challenge, nullptr);
    ASSERT_NE(challenge->GetTracker(), nullptr);
    ASSERT_EQ(challenge->GetTracker()->GetManouvers().Count(), 3);

    const CZL_SplineInfo* start = m_splines[0].FindNearestSample(physics->m_reference.m_position);
    ASSERT_NE(start, nullptr);
    const int from = m_splines[0].IndexOf(start);
    const float speed = 24.0f;
    const float step = 1.0f / 60.0f;
    float travelled = 0.0f;
    for (int frame = 0; frame < 60 * 60 * 5 && !race.EndRace; ++frame) {
      if (race.RaceStarted) {
        travelled += speed * step;
        physics->m_reference.m_position = startuptest::PointAlong(m_splines[0], from, travelled);
        physics->m_fSpeed = speed;
      }
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
    }
    EXPECT_TRUE(race.EndRace);
    const CAbsVehicleResults& results = *race.VehicleData[0]->Results;
    EXPECT_TRUE(results.bFinish);
    EXPECT_EQ(lapTimes.count, 1) << "told once, when the rider's finish is recorded";

    const Manouver* speedy = challenge->GetTracker()->FindManouver(CObjectId("Speed"));
    ASSERT_NE(speedy, nullptr);
    ASSERT_NE(speedy->GetResults(), nullptr);
    EXPECT_GT(speedy->GetResults()->Points, 0.0f);
    const Manouver* clean = challenge->GetTracker()->FindManouver(CObjectId("Accuracy"));
    ASSERT_NE(clean, nullptr);
    // Four bonuses at each of the two checkpoints and at the finish line (the race tells it as the
    // third), four more for the last sector when the stage ends, then the clean stage.
    EXPECT_EQ(accuracy.count, 4 * 4 + 1);
    EXPECT_EQ(stage.count, 1);
    EXPECT_EQ(clean->GetResults()->Points, 4 * 500.0f + 500.0f);
    ASSERT_NE(challenge->GetResults(), nullptr);
    EXPECT_EQ(challenge->GetResults()->Points, 0.0f);  // the plain mechanic scores nothing
    EXPECT_EQ(challenge->GetResults()->Time, results.fRaceTime);
    int starts = 0, finishes = 0;
    for (const CObjectId& type : gates.types) {
      starts += type == ChallengeStartParticles ? 1 : 0;
      finishes += type == ChallengeFinishParticles ? 1 : 0;
    }
    EXPECT_EQ(starts, 2);    // both borders, once
    EXPECT_EQ(finishes, 2);
  }
  racetest::DeleteSettings(settings);
}

}  // namespace speed_challenge_race
