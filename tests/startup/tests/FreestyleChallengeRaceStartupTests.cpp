// The "FreestyleChallenge" race end to end on the sample track, on the physics: the human carries
// the freestyle rider's settings and the computer rides his lap for him; he jumps both tabletops,
// each landing scored with its multiplier, and the seconds left of the challenge's time limit pay
// the spare-time bonus when the lap ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ai/AIComponent.h"
#include "app/ZL_App.h"
#include "challenges/ChallengePlayElement.h"
#include "challenges/JumpManouver.h"
#include "challenges/ManouverTracker.h"
#include "challenges/RacePhysicsAccess.h"
#include "challenges/SpareTimeMechanic.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Singleton.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/terrain/AdjMap.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "tests/startup/tests/KinematicRace.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace freestyle_race {

constexpr float kStep = 1.0f / 60.0f;
constexpr const char kRiderFile[] = "Data\\Race\\Challenges\\FreestyleChallengeRider.xml";

// Each landing the jump manoeuvre scores: where, how long and with what multiplier.
struct Landings {
  Landings(JumpManouver& jump, const CZL_BaseVehicle& vehicle, const CZL_SampledSpline& line)
      : m_jump(jump), m_vehicle(vehicle), m_line(line) {
    m_handler.Bind(this, &Landings::On);
    jump.SubscribeLandingScored(&m_handler);
  }
  void On() {
    lengths.push_back(m_jump.GetLastJumpLength());
    multipliers.push_back(m_jump.GetLandingMultiplier());
    points.push_back(m_jump.GetResults() != nullptr ? m_jump.GetResults()->Points : 0.0f);
    const CZL_SplineInfo* at = CZL_PlayComponent::CurrentSampleOf(&m_vehicle);
    where.push_back(at != nullptr ? m_line.IndexOf(at) : -1);
    const CZL_PhysicsComponent* bike = const_cast<CZL_BaseVehicle&>(m_vehicle).GetPhysicsComponent();
    speeds.push_back(bike != nullptr ? bike->m_fSpeed : 0.0f);
  }
  std::vector<float> lengths, multipliers, points;
  std::vector<float> speeds;  // the bike's speed then: a flight ended by a respawn stands still
  std::vector<int> where;  // the main line's sample under the bike at each landing

 private:
  JumpManouver& m_jump;
  const CZL_BaseVehicle& m_vehicle;
  const CZL_SampledSpline& m_line;
  MethodEventHandler<Landings, void> m_handler;
};

class FreestyleRaceTest : public startuptest::SampleTrackTest {};

TEST_F(FreestyleRaceTest, TheTabletopsAreJumpedAndLandedAndTheSpareTimePaysAtTheEnd) {
  if (IsSkipped() || HasFatalFailure()) return;
  LoadAIData("MX2");
  CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
  XmlMetadataReader reader;
  ASSERT_NE(reader.ReadFile(kRiderFile, settings->Partecipant[0], CVehicleCfg::GetMetadata()), nullptr);
  settings->Partecipant[0]->Vehicle = CObjectId("MX250");
  settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("MX250");
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("FreestyleChallenge");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  racetest::AddLapSession(*settings, 1);
  // The challenge's time limit, as its game mode hands it to the race.
  auto* limit = MemNew<ChallengeRaceElementSettings>();
  limit->Id = CObjectId("ChallengeRaceElement");
  limit->Timeout = 240.0f;
  settings->AddRaceElement(limit);
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicle* vehicle = race.GetVehicleManager()->GetItem(0);
    ASSERT_NE(vehicle, nullptr);
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    vehicle->AttachComponents();
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();

    CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
    ASSERT_NE(play, nullptr);
    const CZL_SampledSpline* line = play->GetMainSpline();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->Closed);
    // How far a point of the main line lies from the finish, as the pace notes measure it.
    EXPECT_FLOAT_EQ(GetDistanceToFinish(10.0f), line->Length - 10.0f);
    EXPECT_LT(GetDistanceToFinish(line->Length + 5.0f), 0.0f) << "not clamped";
    auto* challenge = dynamic_cast<ChallengePlayElement*>(play->FindPlayElement(CObjectId("FreestyleChallenge")));
    ASSERT_NE(challenge, nullptr);
    ASSERT_NE(challenge->GetTracker(), nullptr);
    auto* jump = dynamic_cast<JumpManouver*>(challenge->GetTracker()->FindManouver(CObjectId("Jump")));
    ASSERT_NE(jump, nullptr);
    Landings landings(*jump, *vehicle, *line);
    const SpareTimeMechanic* spare = nullptr;
    for (ChallengeMechanic* m : challenge->GetMechanics()) {
      if (auto* s = dynamic_cast<SpareTimeMechanic*>(m)) spare = s;
    }
    ASSERT_NE(spare, nullptr);

    const auto frame = [&] {
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(kStep, kStep, 0.0f);
    };
    // The computer rides the human's bike from the lights on.
    auto* rider = dynamic_cast<CZL_AIComponent*>(vehicle->GetAIComponent());
    ASSERT_NE(rider, nullptr);
    rider->TakeOverByAI();
    rider->ResumeDriving();
    for (int i = 0; i < 60 * 10 && !race.RaceStarted; ++i) frame();
    ASSERT_TRUE(race.RaceStarted);

    // The tops of the two tabletops: 2.5 m high from 188 m round the line, 3 m high from 670 m.
    struct Tabletop {
      int top;
      float height;
    };
    const Tabletop tabletops[] = {{189, 2.5f}, {671, 3.0f}};
    for (const Tabletop& t : tabletops) {
      EXPECT_GT(line->Sample[t.top + 3].Point.y - line->Sample[t.top - 20].Point.y, t.height - 0.6f) << t.top;
    }
    int frames = 0;
    for (; frames < 60 * 200 && !race.EndRace; ++frames) frame();
    for (size_t i = 0; i < landings.where.size(); ++i) {
      std::printf("landing %zu at the main line's sample %d at %.1f m/s: %.1f m, multiplier %.2f, %.0f jump points\n", i,
                  landings.where[i], landings.speeds[i], landings.lengths[i], landings.multipliers[i], landings.points[i]);
    }
    ASSERT_TRUE(race.EndRace) << "the lap ends (" << frames << " frames)";
    const CAbsVehicleResults& results = *race.VehicleData[0]->Results;
    EXPECT_TRUE(results.bFinish);
    // A tabletop flown: taken off from its top and landed on it or down its landing on the wheels
    // (riding on, not put back by a respawn), scored with the landing's factor.
    int scored = 0;
    float before = 0.0f;
    for (size_t i = 0; i < landings.where.size(); ++i) {
      for (const Tabletop& t : tabletops) {
        const int at = landings.where[i];
        if (at < t.top - 2 || at > t.top + 30 || landings.speeds[i] < 5.0f) continue;
        SCOPED_TRACE(testing::Message() << "the landing after the tabletop at " << t.top);
        EXPECT_GT(landings.lengths[i], 5.0f);
        EXPECT_GE(landings.multipliers[i], 0.5f);
        EXPECT_GT(landings.points[i], before) << "the flight's points banked";
        ++scored;
      }
      before = landings.points[i];
    }
    EXPECT_GE(scored, 1) << "no tabletop jump scored";
    ASSERT_NE(jump->GetResults(), nullptr);
    EXPECT_GT(jump->GetResults()->Points, 0.0f);
    // The seconds left of the time limit pay at the end: 10 points a second.
    EXPECT_NEAR(spare->GetScore(), 10.0f * (240.0f - race.RaceTime), 1.0f);
  }
  EXPECT_FLOAT_EQ(GetDistanceToFinish(5.0f), -5.0f) << "no race, no main line";
  racetest::DeleteSettings(settings);
}

}  // namespace freestyle_race
