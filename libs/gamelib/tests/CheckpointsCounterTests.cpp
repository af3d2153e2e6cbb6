// The checkpoint counter of a checkpoint challenge and the finish-line animation element: passes
// forwards count and are announced, the first target is taken silently, riding backwards or in a
// lap below the highest counts nothing; the animation window opens only after a finish on track.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayElementTestSupport.h"
#include "PlayFieldSupport.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/playelements/CheckpointsCounter.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace checkpointscounter_tests {

using elementtest::ElementRider;

// A race whose state machine holds the checkpoint element "Gates", with its markers beside a
// straight main spline of 200 samples along +z (end distance 199 - z).
class CheckpointRace : public racetest::TestRace {
 public:
  explicit CheckpointRace(const std::vector<float>& zs) {
    m_vehicles = std::make_unique<CZL_BaseVehicleManager>();
    m_pVehicleManager = m_vehicles.get();
    auto* play = MemNew<CZL_PlayManager>();
    const std::string package = playtest::Package("AIGuidanceSpline", playtest::LinePoints(200, 1.0f), false);
    play->LoadSplinesFromBuffer(package.data(), package.size());
    m_vehicles->SetPlayManager(play);
    MarkerSection gates;
    gates.ID = CObjectId("Gates");
    for (float z : zs) {
      Marker m;
      m.Position = {2.0f, 0.0f, z};
      gates.Point.PushBack(m);
    }
    m_markers.Section.PushBack(gates);
    m_pMarkers = &m_markers;
    m_element.Name = CObjectId("Gates");
    m_element.SectionName = "Gates";
    m_config.Element.PushBack(&m_element);
    m_fsm.Init(&m_config, this);
    m_pRaceFsm = &m_fsm;
    m_fsm.Setup(this);
  }
  ~CheckpointRace() override {
    m_fsm.Release(this);
    m_pRaceFsm = nullptr;
    m_pMarkers = nullptr;
    m_pVehicleManager = nullptr;
  }

 private:
  std::unique_ptr<CZL_BaseVehicleManager> m_vehicles;
  Markers m_markers;
  CheckpointChallengeElement::Config m_element;
  RaceFsm::Config m_config;
  RaceFsm m_fsm;
};

// The passed checkpoint of every "Race/Checkpoint/Gates/Vehicle_0".
struct PassLog {
  PassLog() {
    handler.Bind(this, &PassLog::OnPass);
    handler.Subscribe("Race/Checkpoint/Gates/Vehicle_0", CheckpointsCounter::CheckPointEventParams::GetMetadata());
  }
  void OnPass(CheckpointsCounter::CheckPointEventParams& params) {
    passed.push_back(params.m_iCheckpointId);
    lastGateZ = params.Transformation.m[3][2];
  }
  std::vector<int> passed;
  float lastGateZ = -1.0f;
  RegistryMethodHandler<PassLog, CheckpointsCounter::CheckPointEventParams> handler;
};

// Gates at z 50, 100 and 150 (indices 0, 1, 2 in driving order).
struct CounterField {
  CounterField() : race({50.0f, 100.0f, 150.0f}) {
    race.RaceStarted = true;
    params.CheckpointChallengeElementName = "Gates";
    counter = rider.Make<CheckpointsCounter>(params);
    rider.bike.play->SetLaps(0, 0);
  }
  void At(float z) {
    rider.MoveTo({0.0f, 0.0f, z});
    counter->Update(0.1f, nullptr, 0);
  }
  CheckpointRace race;
  PassLog log;
  CheckpointsCounter::Params params;
  ElementRider<> rider;
  CheckpointsCounter* counter = nullptr;
};

TEST(CheckpointsCounter, FindsItsChallengeAndAnnouncesOnItsVehiclesPath) {
  CounterField f;
  ASSERT_NE(f.counter->GetChallengeElement(), nullptr);
  EXPECT_EQ(f.counter->GetChallengeElement()->GetCheckpointCount(), 3);
  EXPECT_STREQ(f.counter->GetEventPath(), "Race/Checkpoint/Gates/Vehicle_0");
  // An unknown challenge name: no element, never counts.
  CheckpointsCounter::Params unknown;
  unknown.CheckpointChallengeElementName = "NoSuchChallenge";
  CheckpointsCounter* lost = f.rider.Make<CheckpointsCounter>(unknown);
  EXPECT_EQ(lost->GetChallengeElement(), nullptr);
  f.rider.MoveTo({0.0f, 0.0f, 10.0f});
  lost->Update(0.1f, nullptr, 0);
  EXPECT_EQ(lost->CurrentTargetChkId, -1);
}

TEST(CheckpointsCounter, TheFirstTargetIsSilentAndEachPassForwardsCountsOnce) {
  CounterField f;
  f.race.RaceStarted = false;
  f.At(10.0f);
  EXPECT_EQ(f.counter->CurrentTargetChkId, -1) << "nothing before the start";
  EXPECT_FALSE(f.counter->IsMatrixReady());
  f.race.RaceStarted = true;
  f.At(10.0f);
  EXPECT_TRUE(f.counter->IsMatrixReady());
  EXPECT_EQ(f.counter->CurrentTargetChkId, 0);
  EXPECT_TRUE(f.log.passed.empty());
  EXPECT_FLOAT_EQ(f.counter->NextCheckpointMatrix.m[3][2], 50.0f);
  f.At(60.0f);
  EXPECT_EQ(f.log.passed, std::vector<int>{0}) << "the first event carries the first target";
  EXPECT_EQ(f.counter->Counter, 1);
  EXPECT_EQ(f.rider.bike.results.iNOfSectors, 1);
  EXPECT_FLOAT_EQ(f.log.lastGateZ, 100.0f);
  // The posts stand 2 units inside the 5-unit borders, either side of the gate.
  EXPECT_NEAR(std::fabs(f.counter->GetLeftPos().x - f.counter->GetRightPos().x), 6.0f, 1e-4f);
  EXPECT_NEAR(f.counter->GetLeftPos().z, 100.0f, 1e-4f);
  f.At(70.0f);
  EXPECT_EQ(f.counter->Counter, 1) << "no pass without a new target";
}

TEST(CheckpointsCounter, BackwardsCountsNothingASkipCountsOneTheLapBelowTheHighestNothing) {
  CounterField f;
  f.At(10.0f);   // target 0
  f.At(110.0f);  // past 0 and 1 at once: one pass, reporting 0
  EXPECT_EQ(f.counter->Counter, 1);
  EXPECT_EQ(f.log.passed, std::vector<int>{0});
  EXPECT_EQ(f.counter->CurrentTargetChkId, 2);
  f.At(90.0f);  // backwards: the next index falls
  EXPECT_EQ(f.counter->Counter, 1);
  EXPECT_EQ(f.counter->CurrentTargetChkId, 2);
  EXPECT_EQ(f.log.passed.size(), 1u);
  f.At(160.0f);  // past the last: the first is next
  EXPECT_EQ(f.counter->Counter, 2);
  EXPECT_EQ(f.log.passed.back(), 2);
  EXPECT_EQ(f.counter->CurrentTargetChkId, 0);
  // A lap below the highest (after crossing the line backwards): nothing counts.
  f.rider.bike.play->SetLaps(0, 1);
  f.At(60.0f);
  EXPECT_EQ(f.counter->Counter, 2);
  f.rider.bike.play->SetLaps(1, 1);
  f.At(60.0f);
  EXPECT_EQ(f.counter->Counter, 3);
  EXPECT_EQ(f.log.passed.back(), 0);
}

TEST(CheckpointsCounter, TheLastThenTheFirstCountsAndResetStartsAfresh) {
  CounterField f;
  f.At(10.0f);
  f.At(60.0f);
  f.At(110.0f);  // target 2, the last
  EXPECT_EQ(f.counter->CurrentTargetChkId, 2);
  f.At(160.0f);  // next is the first again
  EXPECT_EQ(f.counter->Counter, 3);
  EXPECT_EQ(f.log.passed.back(), 2);
  // A finished vehicle counts no more.
  f.rider.bike.physics->m_uiFlags |= CZL_PlayComponent::kFlagFinished;
  f.At(60.0f);
  EXPECT_EQ(f.counter->Counter, 3);
  f.counter->Reset();
  EXPECT_EQ(f.counter->Counter, 0);
  EXPECT_EQ(f.counter->CurrentTargetChkId, -1);
  EXPECT_EQ(f.rider.bike.results.iNOfSectors, 0);
  EXPECT_FALSE(f.counter->IsMatrixReady());
}

// ---- the finish-line animation

struct AnimField {
  AnimField() {
    params.LineCrossMaxTime = 1.0f;
    params.LineCrossMaxDistance = 20.0f;
    anim = rider.Make<AnimPlayElement>(params);
    rider.bike.results.bFinish = true;
    rider.bike.results.m_bFinishedOnTrack = true;
    race.EndRace = true;
  }
  bool Step(float dt = 0.5f) {
    anim->Update(dt, nullptr, 0);
    return anim->HasCrossedFinishLine;
  }
  racetest::TestRace race;
  AnimPlayElement::Params params;
  ElementRider<> rider;
  AnimPlayElement* anim = nullptr;
};

TEST(AnimPlayElement, OpensForTheMaxTimeAfterAFinishNearTheLine) {
  AnimField f;
  f.rider.bike.play->RealDistanceFromFinishLine = 5.0f;
  EXPECT_TRUE(f.Step());
  EXPECT_FALSE(f.Step()) << "1 s reached";
  EXPECT_FLOAT_EQ(f.anim->LineCrossTime, 1.0f);
  // Leaving the window resets the count: a second entry starts from 0.
  f.rider.bike.play->RealDistanceFromFinishLine = 25.0f;
  EXPECT_FALSE(f.Step());
  EXPECT_FLOAT_EQ(f.anim->LineCrossTime, 0.0f);
  f.rider.bike.play->RealDistanceFromFinishLine = 5.0f;
  EXPECT_TRUE(f.Step());
}

TEST(AnimPlayElement, NeverWithoutTheFullConditions) {
  struct Case {
    const char* what;
    float maxTime;
    bool onTrack;
    bool ended;
  } cases[] = {
      {"a max time of 0", 0.0f, true, true},
      {"a finish by time expiry short of the distance", 1.0f, false, true},
      {"the race still running", 1.0f, true, false},
  };
  for (const Case& c : cases) {
    AnimField f;
    f.params.LineCrossMaxTime = c.maxTime;
    f.rider.bike.results.m_bFinishedOnTrack = c.onTrack;
    f.race.EndRace = c.ended;
    EXPECT_FALSE(f.Step(0.1f)) << c.what;
    EXPECT_FALSE(f.Step(0.1f)) << c.what;
  }
}

}  // namespace checkpointscounter_tests
