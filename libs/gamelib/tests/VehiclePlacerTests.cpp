// The vehicle placers: placing the query's vehicles along their spline from each reference, the turn
// and the lift, switching instead of placing, the pause flags and the re-pause after a placement in a
// paused race, query results that are no vehicles, the qualification spread on the guidance spline
// and showing every vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/VehiclePlacerRaceElements.h"
#include "gamelib/tests/PlayFieldSupport.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace vehicle_placer_tests {

using elementtest::kAI;
using elementtest::kHuman;
using V3 = KIV::GVector3;

// The placement stands the body at the point one unit above the sample; without a physics world
// under it the body then drops the two units the physics leaves for the ground ray.
constexpr float kStoodY = 1.0f - 2.0f;

class QuietAI : public CZL_AIComponent {
 public:
  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {}
};

class RacingLineState : public GameFSMState {
 public:
  RacingLineState() : GameFSMState(CObjectId("FollowRacingLine")) {}
  void Update() override {}
};

// The race's vehicles each get a physics, a play and an AI component; the play manager holds an open
// main line 400 m long along +z ("Main"), a closed 800 m guidance loop and a racing line.
class PlacerTest : public elementtest::ElementRaceTest {
 protected:
  struct Parts {
    CZL_PhysicsComponent* physics = nullptr;  // the race's
    std::unique_ptr<CZL_PlayComponent> play;
    std::unique_ptr<QuietAI> ai;
    CAbsVehicleResults results;
  };

  void Build(int count) {
    std::vector<racetest::Rider> riders(count, racetest::Rider{kAI});
    riders[0] = {kHuman, 0};
    Make(riders);
    auto* play = MemNew<CZL_PlayManager>();
    const std::string package = trackmake::WriteSplinePackage(
        {playtest::SplineRecord("Main", playtest::LinePoints(401, 1.0f), false),
         playtest::SplineRecord("AIGuidanceSpline", playtest::LoopPoints(800, 800.0f), true),
         playtest::SplineRecord("AIIdealSpline", playtest::LoopPoints(800, 800.0f), true)},
        {});
    ASSERT_TRUE(play->LoadSplinesFromBuffer(package.data(), package.size()));
    m_race->GetVehicleManager()->SetPlayManager(play);
    m_main = play->FindSpline(CObjectId("Main"));
    m_guidance = play->FindSpline(CObjectId("AIGuidanceSpline"));
    ASSERT_NE(m_main, nullptr);
    ASSERT_NE(m_guidance, nullptr);
    CZL_SampledSpline* splines[3] = {play->GetSpline(0), play->GetSpline(1), play->GetSpline(2)};
    for (int i = 0; i < count; ++i) {
      auto parts = std::make_unique<Parts>();
      CZL_BaseVehicle& vehicle = V(i);
      parts->physics = vehicle.GetPhysicsComponent();
      ASSERT_NE(parts->physics, nullptr);
      parts->play = std::make_unique<CZL_PlayComponent>();
      parts->play->SetOwner(&vehicle);
      vehicle.m_poPlayComponent = parts->play.get();
      parts->play->Init(&vehicle, &parts->results, parts->physics);
      parts->play->GetFollower().Attach(m_main, nullptr, V3{0.0f, 0.0f, 0.0f});
      parts->ai = std::make_unique<QuietAI>();
      parts->ai->SetOwner(&vehicle);
      parts->ai->Init(m_race.get(), splines, 3, nullptr, V3{});
      parts->ai->GetFSM().AddState(new RacingLineState());
      vehicle.SetAIComponent(parts->ai.get());
      m_parts.push_back(std::move(parts));
    }
  }
  void TearDown() override {
    for (int i = 0; i < static_cast<int>(m_parts.size()); ++i) {
      V(i).SetAIComponent(nullptr);
      V(i).m_poPlayComponent = nullptr;
    }
    Clear();
    m_parts.clear();
  }
  const V3& Position(int i) { return m_parts[i]->physics->m_reference.m_position; }
  V3 Heading(int i) { return m_parts[i]->physics->m_reference.GetAxis(2); }
  // The element over a copy of the configuration that lives as long as the element.
  VehiclePlacerRaceElement& Placer(const VehiclePlacerRaceElement::Config& config) {
    m_configs.push_back(config);
    return Add<VehiclePlacerRaceElement>(m_configs.back(), nullptr);
  }

  std::vector<std::unique_ptr<Parts>> m_parts;
  std::deque<VehiclePlacerRaceElement::Config> m_configs;
  const CZL_SampledSpline* m_main = nullptr;
  const CZL_SampledSpline* m_guidance = nullptr;
};

TEST_F(PlacerTest, QueryVehiclesArePlacedStepByStepFromEachReference) {
  Build(2);
  m_parts[0]->play->StartPosDistanceFromEnd = 300.0f;
  m_parts[0]->play->FinishLineDistanceFromEnd = 50.0f;
  m_parts[1]->play->StartPosDistanceFromEnd = 300.0f;
  m_parts[1]->play->FinishLineDistanceFromEnd = 50.0f;
  struct Case {
    VehiclePlacer::DistanceReference reference;
    float first;  // the spline distance (to the end) of the first vehicle; the second is 10 on
    float second;
  };
  const Case cases[] = {{VehiclePlacer::FromSplineEnd, 10.0f, 20.0f},
                        {VehiclePlacer::FromSplineStart, 390.0f, 380.0f},
                        {VehiclePlacer::FromStartLine, 290.0f, 280.0f},
                        {VehiclePlacer::FromEndLine, 60.0f, 70.0f},
                        {static_cast<VehiclePlacer::DistanceReference>(7), 390.0f, 380.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reference));
    VehiclePlacerRaceElement::Config config;
    config.TargetVehicle = "Race.VehicleManager/Vehicle";
    config.PlaceReference = c.reference;
    Placer(config).Activate(nullptr);
    // A sample's end distance is 400 - z on the line; the vehicle stands one unit above it.
    EXPECT_NEAR(Position(0).z, 400.0f - c.first, 1e-3f);
    EXPECT_NEAR(Position(1).z, 400.0f - c.second, 1e-3f);
    EXPECT_NEAR(Position(0).y, kStoodY, 1e-3f);
    EXPECT_EQ(m_parts[0]->play->GetLap(), 999);
    EXPECT_EQ(m_parts[1]->play->GetLap(), 999);
  }
}

TEST_F(PlacerTest, TheAngleTurnsTheHeadingAndTheOffsetMovesInTheTrackFrame) {
  Build(1);
  VehiclePlacerRaceElement::Config config;  // no query: the first local human
  config.PlaceDist = 100.0f;
  config.PlaceReference = VehiclePlacer::FromSplineEnd;
  Placer(config).Activate(nullptr);
  EXPECT_NEAR(Heading(0).z, 1.0f, 1e-4f);
  config.PlaceAngle = 90.0f;
  Placer(config).Activate(nullptr);
  EXPECT_NEAR(Position(0).x, 0.0f, 1e-3f);
  EXPECT_NEAR(Position(0).y, kStoodY, 1e-3f);
  EXPECT_NEAR(Position(0).z, 300.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(Heading(0).x), 1.0f, 1e-4f);
  EXPECT_NEAR(Heading(0).z, 0.0f, 1e-4f);
  // Two units across and three along the track: along is +z here.
  config.PlaceAngle = 0.0f;
  config.PlaceOffset = {2.0f, 0.0f, 3.0f};
  Placer(config).Activate(nullptr);
  EXPECT_NEAR(std::fabs(Position(0).x), 2.0f, 1e-3f);
  EXPECT_NEAR(Position(0).z, 303.0f, 1e-3f);
}

TEST_F(PlacerTest, SwitchingOnEnterOrExitPlacesNothing) {
  Build(2);
  const V3 before = Position(1);
  VehiclePlacerRaceElement::Config config;
  config.TargetVehicle = "Race.VehicleManager/Vehicle[1]";
  config.DisableVehicleOnEnter = true;
  config.EnableVehicleOnEnter = true;
  config.EnableVehicleOnExit = true;
  auto& placer = Placer(config);
  placer.Activate(nullptr);
  EXPECT_FALSE(V(1).IsActive);
  EXPECT_TRUE(V(0).IsActive);
  EXPECT_EQ(Position(1).z, before.z);
  EXPECT_NE(m_parts[1]->play->GetLap(), 999);
  placer.Deactivate(nullptr);
  EXPECT_TRUE(V(1).IsActive);
}

TEST_F(PlacerTest, ResultsOfAnotherClassAreNoVehicles) {
  Build(1);
  for (const char* text : {"Race.VehicleManager", "Race.VehicleManager/Vehicle[5]", "not a [query"}) {
    SCOPED_TRACE(text);
    KIV::CGrowableArray<CZL_BaseVehicle*> found;
    VehiclePlacerRaceElement::QueryVehicles(text, found);
    EXPECT_EQ(found.Count(), 0);
    VehiclePlacerRaceElement::Config config;
    config.TargetVehicle = text;
    config.SetRaceInPause = true;
    Placer(config).Activate(nullptr);
    EXPECT_NE(m_parts[0]->play->GetLap(), 999);
    // The race flags still apply.
    EXPECT_TRUE(m_race->IsPaused());
  }
}

TEST_F(PlacerTest, BothPauseFlagsPauseAndTheExitRestoresTheStateWithItsNotification) {
  Build(1);
  VehiclePlacerRaceElement::Config config;
  config.TargetVehicle = "Race.VehicleManager/Vehicle[0]";
  config.DisableVehicleOnEnter = true;
  config.SetRaceInPause = true;
  config.SetRaceNotInPause = true;
  auto& placer = Placer(config);
  placer.Activate(nullptr);
  EXPECT_TRUE(m_race->IsPaused());
  EXPECT_EQ(m_race->m_PauseType, CAbsRace::ePAUSETYPE_INRACE);
  m_recorder->log.clear();
  placer.Deactivate(nullptr);
  EXPECT_FALSE(m_race->IsPaused());
  // Forced to paused first (no change, no word), then resumed with its notification.
  EXPECT_EQ(m_recorder->Only("N21"), (std::vector<std::string>{"N218"}));
}

TEST_F(PlacerTest, APlacementInAPausedRaceResumesItAndTheNextUpdatePausesAgain) {
  Build(1);
  m_race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  VehiclePlacerRaceElement::Config config;
  auto& placer = Placer(config);
  placer.Activate(nullptr);
  EXPECT_FALSE(m_race->IsPaused());
  EXPECT_TRUE(placer.IsRepausePending());
  placer.Update(nullptr);
  EXPECT_TRUE(m_race->IsPaused());
  EXPECT_FALSE(placer.IsRepausePending());
  placer.Update(nullptr);
  EXPECT_TRUE(m_race->IsPaused());
}

TEST_F(PlacerTest, QualificationSpreadsFourVehiclesOverTheGuidanceSplineOntoTheRacingLine) {
  Build(4);
  QualificationVehiclePlacerRaceElement::Config config;
  auto& placer = Add<QualificationVehiclePlacerRaceElement>(config, nullptr);
  placer.Activate(nullptr);
  m_race->StartRace();  // "Race/LifeTime/Start"
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const CZL_SplineInfo* sample = m_guidance->FindNearestSample(Position(i));
    ASSERT_NE(sample, nullptr);
    const float expected = 200.0f * float(i);
    float distance = std::fmod(sample->EndDistance, 800.0f);
    if (i == 0 && distance > 790.0f) distance -= 800.0f;
    EXPECT_NEAR(distance, expected, 1.5f);
    EXPECT_NEAR(Position(i).y, kStoodY, 1e-3f);
    EXPECT_EQ(m_parts[i]->ai->GetCurrentSplineId(), CObjectId("AIIdealSpline"));
    ASSERT_NE(m_parts[i]->ai->GetFSM().GetCurrentState(), nullptr);
    EXPECT_EQ(m_parts[i]->ai->GetFSM().GetCurrentState()->GetNameId(), CObjectId("FollowRacingLine"));
  }
  // A restart places them again.
  m_parts[2]->physics->m_reference.m_position = {5000.0f, 0.0f, 5000.0f};
  m_race->Restart(false);
  EXPECT_LT(std::fabs(Position(2).x), 200.0f);
}

TEST_F(PlacerTest, ShowAndActivateSwitchesEveryVehicleOn) {
  Build(3);
  for (int i = 0; i < 3; ++i) {
    V(i).SetVisible(false);
    V(i).SetActive(false);
  }
  ShowAndActivateVehiclesElement::Config config;
  Add<ShowAndActivateVehiclesElement>(config, nullptr).Activate(nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(V(i).IsVisible);
    EXPECT_TRUE(V(i).IsActive);
  }
}

}  // namespace vehicle_placer_tests
