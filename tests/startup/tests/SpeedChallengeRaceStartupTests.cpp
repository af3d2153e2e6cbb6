// The "SpeedChallenge" race end to end on the sample track, on the physics: one human rider whose
// vehicle configuration carries the rider's challenge settings rides a lap (the computer riding it
// for him), the real play side counting its checkpoints and its finish. The speed manoeuvre scores, the accuracy
// manoeuvre pays at every checkpoint and for the clean stage, the challenge results follow the
// mechanics and the race time, and each gate shows once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ai/AIComponent.h"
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
#include "gamelibs/resources/SceneFileTable.h"
#include "tests/startup/tests/SampleTrackTest.h"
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

class SpeedChallengeRaceTest : public startuptest::SampleTrackTest {};

TEST_F(SpeedChallengeRaceTest, ALapOfTheSampleTrackScoresTheChallenge) {
  if (IsSkipped() || HasFatalFailure()) return;
  LoadAIData("MX2");
  CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
  settings->Track = CObjectId("SampleTrack");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  settings->GameMode = CObjectId("SpeedChallenge");
  racetest::AddLapSession(*settings, 1);
  XmlMetadataReader reader;
  ASSERT_NE(reader.ReadFile(kRiderFile, settings->Partecipant[0], CVehicleCfg::GetMetadata()), nullptr);
  settings->Partecipant[0]->Vehicle = CObjectId("MX250");
  settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("MX250");
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  GateEvents gates;
  EventCount accuracy("Race/Manouvers/Accuracy");
  EventCount stage("Race/Manouvers/Accuracy/CleanStageBonus");
  EventCount noRewind("Race/Manouvers/Accuracy/NoRewindBonus");
  EventCount noRespawn("Race/Manouvers/Accuracy/NoRespawnBonus");
  EventCount noDamage("Race/Manouvers/Accuracy/NoDamageBonus");
  EventCount cleanSector("Race/Manouvers/Accuracy/CleanSectorBonus");
  EventCount respawns("Race/Respawn");
  EventCount damages("Race/Damage");
  EventCount lapTimes("Race/LapTimesUpdated");
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicle* vehicle = race.VehicleData[0]->Vehicle;
    ASSERT_NE(vehicle, nullptr);
    CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    ASSERT_NE(physics, nullptr);
    vehicle->AttachComponents();
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    CZL_XmlElement* root = nullptr;
    CZL_XmlDoc* doc = DB::OpenXmlDocument("Data\\Tracks\\SampleTrack\\SampleTrack_checkpoints.xml", &root);
    ASSERT_NE(doc, nullptr);
    race.GetCheckpoints().Load(root);
    DB::CloseXmlDocument(doc);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();

    CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
    ASSERT_NE(play, nullptr);
    auto* challenge = dynamic_cast<ChallengePlayElement*>(play->FindPlayElement(CObjectId("SpeedChallenge")));
    ASSERT_NE(challenge, nullptr);
    ASSERT_NE(challenge->GetTracker(), nullptr);
    ASSERT_EQ(challenge->GetTracker()->GetManouvers().Count(), 3);

    // The computer rides the human's bike from the lights on: the bike moves on its own wheels.
    auto* rider = dynamic_cast<CZL_AIComponent*>(vehicle->GetAIComponent());
    ASSERT_NE(rider, nullptr);
    rider->TakeOverByAI();
    rider->ResumeDriving();
    const float step = 1.0f / 60.0f;
    float fastest = 0.0f, rolled = 0.0f;
    const float rolledBefore = physics->m_sData.fDistance;
    for (int frame = 0; frame < 60 * 60 * 5 && !race.EndRace; ++frame) {
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(step, step, 0.0f);
      fastest = std::max(fastest, physics->m_fSpeed);
    }
    rolled = physics->m_sData.fDistance - rolledBefore;
    std::printf("the lap: %.1f s, %.0f m rolled on the wheels, fastest %.1f m/s\n", race.RaceTime, rolled, fastest);
    EXPECT_GT(rolled, 900.0f) << "a lap of the track on the bike's wheels";
    EXPECT_GT(fastest, 15.0f);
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
    // At each of the two checkpoints and at the finish line (the race tells it as the third) the
    // sector's bonuses, once more for the last sector when the stage ends, then the clean stage. No
    // rewind in the ride: that one pays every time; a sector in which the rider was put back on the
    // track loses its no-respawn bonus, one in which he was damaged past the threshold its no-damage
    // bonus, and either its clean-sector bonus and the stage its clean bonus.
    std::printf("respawns %d, damage events %d; bonuses: no rewind %d, no respawn %d, no damage %d, clean sector %d, "
                "clean stage %d\n", respawns.count, damages.count, noRewind.count, noRespawn.count, noDamage.count,
                cleanSector.count, stage.count);
    EXPECT_EQ(noRewind.count, 4);
    EXPECT_EQ(noRespawn.count == 4, respawns.count == 0);
    if (damages.count == 0) {
      EXPECT_EQ(noDamage.count, 4);
    }
    EXPECT_LE(cleanSector.count, std::min(noRespawn.count, noDamage.count));
    EXPECT_GE(cleanSector.count, noRespawn.count + noDamage.count - 4);
    EXPECT_EQ(stage.count, respawns.count == 0 && noDamage.count == 4 ? 1 : 0);
    EXPECT_EQ(accuracy.count, noRewind.count + noRespawn.count + noDamage.count + cleanSector.count + stage.count);
    EXPECT_EQ(clean->GetResults()->Points,
              100.0f * float(noRewind.count + noRespawn.count + noDamage.count) + 200.0f * float(cleanSector.count) +
                  500.0f * float(stage.count));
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
