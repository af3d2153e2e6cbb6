// A checkpoint challenge on the sample track from the challenge races' sample configuration: the
// game mode's settings become the race's challenge description, the track's four "Checkpoints"
// markers become the checkpoints in driving order along the main line, and the race state's
// challenge element ends the race when its time is up, telling the mechanics its time left until then.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/playelements/CheckpointsCounter.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/track/Markers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace challenge_race_startup {

constexpr const char kConfigs[] = "Data\\Race\\Challenges\\CheckpointChallengeRaces.xml";

// What the challenge mechanics read of the race's "ChallengeRaceElement".
struct ElementState {
  float remainingTime = 0.0f;
  bool timedOut = false;
};
bool ReadChallengeElement(ElementState& state) {
  const ChallengeRaceElement* element = ChallengeRaceElement::FindInCurrentState(GetCurrentRace());
  if (element == nullptr) return false;
  state.remainingTime = element->GetRemainingTime();
  state.timedOut = element->IsTimedOut();
  return true;
}

class ChallengeRaceStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    ASSERT_TRUE(RaceConfigManager::GetInstance()->Load(kConfigs));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      RaceConfSet::Destroy(RaceConfigManager::GetInstance()->GetSet());
      RaceConfigManager::GetInstance()->Adopt(nullptr);
      ResetUpdateScheduler();
    }
    GameImagesTest::TearDown();
  }
};

TEST_F(ChallengeRaceStartupTest, TheCheckpointChallengeGetsItsDescriptionCheckpointsAndTimeLimit) {
  if (IsSkipped() || HasFatalFailure()) return;
  CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
  settings->Track = CObjectId("SampleTrack");
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  settings->GameMode = CObjectId("CheckpointChallenge");
  racetest::AddLapSession(*settings, 1);
  auto* challenge = MemNew<ChallengeRaceElementSettings>();
  challenge->Id = CObjectId("ChallengeRaceElement");
  challenge->Timeout = 5.0f;
  challenge->FinishLineDistance = 50.0f;
  challenge->StartOffsets.PushBack(2.0f);
  settings->AddRaceElement(challenge);
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    const CZL_ChallengeSettings* description = settings->ChallengeSettings;
    ASSERT_NE(description, nullptr);
    EXPECT_FLOAT_EQ(description->FinishLineDistance, 50.0f);
    EXPECT_FLOAT_EQ(description->StartPosition[1], 2.0f);
    EXPECT_FALSE(description->GhostPlayer);
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", nullptr);
    CZL_PlayManager* play = CZL_PlayManager::Of(*race.GetVehicleManager());
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->LoadSplines("Data\\Tracks\\SampleTrack\\SampleTrack.buf"));
    race.Start("SampleTrack", true);
    race.ResetStateMachine();

    auto* checkpoints = dynamic_cast<CheckpointChallengeElement*>(
        race.GetRaceFsm()->GetElements().FindElement(CObjectId("CheckpointChallenge")));
    ASSERT_NE(checkpoints, nullptr);
    const MarkerSection* markers = race.FindMarkerSection("Checkpoints");
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->Point.Count(), 4);
    ASSERT_EQ(checkpoints->GetCheckpointCount(), 4);
    bool reordered = false;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const CheckpointChallengeElement::Checkpoint& c = *checkpoints->GetCheckpoint(i);
      EXPECT_EQ(c.Index, i);
      if (i > 0) {
        EXPECT_LT(c.EndDistance, checkpoints->GetCheckpoint(i - 1)->EndDistance);
      }
      // Each lies on the main line beside one of the markers.
      float nearest = 1e9f;
      for (const Marker& m : markers->Point) {
        nearest = std::fmin(nearest, std::hypot(m.Position.x - c.Sample.Point.x, m.Position.z - c.Sample.Point.z));
      }
      EXPECT_LT(nearest, 10.0f);
      const KIV::GVector3& same = markers->Point[i].Position;
      reordered = reordered || std::hypot(same.x - c.Sample.Point.x, same.z - c.Sample.Point.z) > 10.0f;
    }
    EXPECT_TRUE(reordered) << "the markers are not in driving order";
    // The rider's checkpoint counter follows this element.
    CZL_PlayComponent* rider = CZL_PlayComponent::Of(*race.GetVehicleManager()->GetItem(0));
    ASSERT_NE(rider, nullptr);
    auto* counter = dynamic_cast<CheckpointsCounter*>(rider->FindPlayElement(CObjectId("CheckpointsCounter")));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetChallengeElement(), checkpoints);

    // Before the race state holds the element the mechanics hear of none; in the race its time
    // runs down and ends the race.
    ElementState state;
    EXPECT_FALSE(ReadChallengeElement(state));
    struct AtEnd {
      void On() {
        ElementState s;
        if (ReadChallengeElement(s)) heard.push_back(s);
      }
      std::vector<ElementState> heard;
    } end;
    RegistryMethodHandler<AtEnd, void> endHandler;
    endHandler.Bind(&end, &AtEnd::On);
    endHandler.Subscribe("Race/LifeTime/End");
    const float step = 1.0f / 60.0f;
    float remainingInRace = -1.0f;
    for (int frame = 0; frame < 60 * 60 && !race.EndRace; ++frame) {
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
      if (race.RaceStarted && remainingInRace < 0.0f && ReadChallengeElement(state)) {
        remainingInRace = state.remainingTime;
      }
    }
    EXPECT_TRUE(race.EndRace);
    // The race started: the first gate is shown; the bike stayed on the grid's spline, off the main
    // line, so no target is taken yet.
    EXPECT_TRUE(counter->IsMatrixReady());
    EXPECT_EQ(counter->CurrentTargetChkId, -1);
    EXPECT_EQ(counter->Counter, 0);
    EXPECT_GT(remainingInRace, 4.5f);
    EXPECT_NEAR(race.RaceTime, 5.0f, 2.0f * step);
    // What the mechanics heard at the race's end: the element timed out, no time left.
    ASSERT_EQ(end.heard.size(), 1u);
    EXPECT_TRUE(end.heard[0].timedOut);
    EXPECT_LE(end.heard[0].remainingTime, 0.0f);
  }
  EXPECT_EQ(settings->ChallengeSettings, nullptr);  // the element freed its description with the race
  racetest::DeleteSettings(settings);
}

}  // namespace challenge_race_startup
