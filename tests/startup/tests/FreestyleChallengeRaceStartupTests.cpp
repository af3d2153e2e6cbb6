// The "FreestyleChallenge" race end to end on the sample track, on the physics: the human carries
// the freestyle rider's settings and rides a lap of the main line (placed along it frame by frame,
// as the kinematic races do); over each of the two tabletops the bike is launched and the physics
// fly and land it, each landing scored with its multiplier, and the seconds left of the challenge's
// time limit pay the spare-time bonus when the lap ends.
#include <gtest/gtest.h>

#include <vector>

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
  explicit Landings(JumpManouver& jump) : m_jump(jump) {
    m_handler.Bind(this, &Landings::On);
    jump.SubscribeLandingScored(&m_handler);
  }
  void On() {
    lengths.push_back(m_jump.GetLastJumpLength());
    multipliers.push_back(m_jump.GetLandingMultiplier());
    points.push_back(m_jump.GetResults() != nullptr ? m_jump.GetResults()->Points : 0.0f);
  }
  std::vector<float> lengths, multipliers, points;

 private:
  JumpManouver& m_jump;
  MethodEventHandler<Landings, void> m_handler;
};

class FreestyleRaceTest : public startuptest::SampleTrackTest {};

// A bike placed on the line at `at`, facing `towards`, `lift` metres higher and moving at `velocity`.
void Place(CZL_PhysicsComponent& bike, const KIV::GVector3& at, const KIV::GVector3& towards, float lift,
           const KIV::GVector3& velocity) {
  KIV::GVector3 direction;
  towards.Subtract(at, direction);
  direction.y = 0.0f;
  const float length = direction.Length();
  if (length > 1e-4f) direction.SetComponents(direction.x / length, 0.0f, direction.z / length);
  bike.PlaceAt(KIV::GVector3{at.x, at.y + lift, at.z}, direction, -1);
  bike.m_reference.m_linearVelocity = velocity;
  if (bike.GetPhysicsObject() != nullptr) bike.GetPhysicsObject()->SetLinearVelocity(velocity);
  bike.m_fSpeed = velocity.Length();
}

TEST_F(FreestyleRaceTest, TheTabletopsAreJumpedAndLandedAndTheSpareTimePaysAtTheEnd) {
  if (IsSkipped() || HasFatalFailure()) return;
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
    Landings landings(*jump);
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
    for (int i = 0; i < 60 * 10 && !race.RaceStarted; ++i) frame();
    ASSERT_TRUE(race.RaceStarted);

    // The tops of the two tabletops: 2.5 m high from 188 m round the line, 3 m high from 670 m.
    struct Tabletop {
      int top;
      float height;
      bool jumped;
    };
    Tabletop tabletops[] = {{189, 2.5f, false}, {671, 3.0f, false}};
    for (const Tabletop& t : tabletops) {
      EXPECT_GT(line->Sample[t.top + 3].Point.y - line->Sample[t.top - 20].Point.y, t.height - 0.6f) << t.top;
    }
    const float speed = 20.0f;
    int from = line->IndexOf(line->FindNearestSample(bike->m_reference.m_position));
    float travelled = 0.0f;
    int frames = 0;
    for (; frames < 60 * 120 && !race.EndRace; ++frames) {
      const int at = ((from + int(travelled)) % line->SampleCount + line->SampleCount) % line->SampleCount;
      Tabletop* over = nullptr;
      for (Tabletop& t : tabletops) {
        if (at == t.top && !t.jumped) over = &t;
      }
      if (over != nullptr) {
        over->jumped = true;
        // Launched over the top at 12 m/s, 2 m above it: the physics fly the bike and land it.
        const KIV::GVector3 p = startuptest::PointAlong(*line, at, 0.0f);
        const KIV::GVector3 ahead = startuptest::PointAlong(*line, at, 1.0f);
        KIV::GVector3 forward;
        ahead.Subtract(p, forward);
        forward.y = 0.0f;
        const float n = forward.Length();
        Place(*bike, p, ahead, 2.0f, KIV::GVector3{forward.x / n * 12.0f, 1.0f, forward.z / n * 12.0f});
        const size_t before = landings.lengths.size();
        for (int f = 0; f < 120 && landings.lengths.size() == before; ++f, ++frames) frame();
        EXPECT_EQ(landings.lengths.size(), before + 1) << "the tabletop at " << at;
        for (int f = 0; f < 30; ++f, ++frames) frame();
        // On from where it came down.
        from = line->IndexOf(line->FindNearestSample(bike->m_reference.m_position));
        travelled = 0.0f;
        continue;
      }
      travelled += speed * kStep;
      const KIV::GVector3 p = startuptest::PointAlong(*line, from, travelled);
      const KIV::GVector3 ahead = startuptest::PointAlong(*line, from, travelled + 1.0f);
      KIV::GVector3 v;
      ahead.Subtract(p, v);
      Place(*bike, p, ahead, 0.0f, KIV::GVector3{v.x * speed, v.y * speed, v.z * speed});
      frame();
    }
    ASSERT_TRUE(race.EndRace) << "the lap ends (" << frames << " frames)";
    for (const Tabletop& t : tabletops) EXPECT_TRUE(t.jumped) << t.top;
    const CAbsVehicleResults& results = *race.VehicleData[0]->Results;
    EXPECT_TRUE(results.bFinish);
    // Both tabletops flown, each landing scored with its multiplier.
    ASSERT_EQ(landings.lengths.size(), 2u);
    for (size_t i = 0; i < landings.lengths.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_GT(landings.lengths[i], 2.0f);
      // Level on the flat top and along the line: the sample's best pitch factor, 1.5.
      EXPECT_FLOAT_EQ(landings.multipliers[i], 1.5f);
    }
    EXPECT_GT(landings.points.back(), landings.points.front());
    // The seconds left of the time limit pay at the end: 10 points a second.
    EXPECT_NEAR(spare->GetScore(), 10.0f * (240.0f - race.RaceTime), 1.0f);
  }
  EXPECT_FLOAT_EQ(GetDistanceToFinish(5.0f), -5.0f) << "no race, no main line";
  racetest::DeleteSettings(settings);
}

}  // namespace freestyle_race
