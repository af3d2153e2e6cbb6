// The race step controllers: frame times turned into whole base steps of 0.04 s (no scheduler is
// loaded), the pause, slow motion, the replay clamp, the online adjustment and hold, and the choice
// of controller by the race's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"

namespace {

// A race that records its frame updates and counts its scheduled steps.
class SteppedRace : public racetest::TestRace {
 public:
  // Stands in for the race's frame update: the arguments are stored and nothing else happens, so a
  // test can compare what Present handed over.
  void Update(float time, float frameTime, float interpolation) override {
    updates.push_back({time, frameTime, interpolation});
  }
  // Counts the call and simulates nothing. It reports true every time, so the race itself never
  // ends a controller's step loop.
  bool RunScheduledFrame() override {
    ++steps;
    return true;
  }
  // Stores the bare pointer without taking ownership; the caller keeps the settings alive for as
  // long as the race points at them.
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }

  struct FrameUpdate {
    float time, frameTime, interpolation;
  };
  std::vector<FrameUpdate> updates;
  int steps = 0;
};

// The VCR controller with its interpolation hook recorded.
class RecordingVCR : public VCRStepController {
 public:
  using VCRStepController::VCRStepController;
  // Both vectors grow by one entry per call, so the same index in each describes the same frame,
  // and their size tells how often the hook ran.
  void Interpolate(float fraction, bool stepped) override {
    fractions.push_back(fraction);
    steppedFlags.push_back(stepped);
  }
  std::vector<float> fractions;
  std::vector<bool> steppedFlags;
};

TEST(RaceStepControllerTest, FrameTimesBecomeWholeBaseSteps) {
  struct Case {
    float frameTime;
    int steps;
    float left;
  };
  const Case cases[] = {
      {0.039f, 1, 0.0f},   // at least 95 % of a step runs it; the shortfall is dropped
      {0.1f, 2, 0.02f},    // the remainder is carried
      {0.037f, 0, 0.037f}, // below 95 %: carried, no step
      {0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameTime);
    // Each case gets a new race and controller, because time carried over from the case before
    // would shift the step count.
    SteppedRace race;
    FixedStepController controller(&race);
    controller.Advance(1.0f, c.frameTime);
    EXPECT_EQ(race.steps, c.steps);
    EXPECT_NEAR(controller.GetAccumulator(), c.left, 1e-6f);
    EXPECT_GE(controller.GetAccumulator(), 0.0f);
    EXPECT_NEAR(controller.GetStepped(), 0.04f * c.steps, 1e-6f);
  }
  SteppedRace race;
  FixedStepController controller(&race);
  // Neither frame reaches 0.038 s alone, but together they hold 0.074 s: one step runs, and the
  // remaining 0.034 s is again too little for a second.
  controller.Advance(0.0f, 0.037f);
  controller.Advance(0.0f, 0.037f);
  EXPECT_EQ(race.steps, 1) << "carried time adds up";
  EXPECT_NEAR(controller.GetAccumulator(), 0.034f, 1e-6f);
}

// Advance must leave the accumulator alone during the pause, otherwise the paused 0.2 s would come
// out as a burst of steps on resuming. Present still passes time and frame time through.
TEST(RaceStepControllerTest, APausedRaceNeitherAccumulatesNorStepsButPresents) {
  SteppedRace race;
  FixedStepController controller(&race);
  race.Pause = true;
  controller.Advance(5.0f, 0.2f);
  EXPECT_EQ(race.steps, 0);
  EXPECT_EQ(controller.GetAccumulator(), 0.0f);
  controller.Present(5.0f, 0.2f);
  ASSERT_EQ(race.updates.size(), 1u);
  EXPECT_EQ(race.updates[0].time, 5.0f);
  EXPECT_EQ(race.updates[0].frameTime, 0.2f);
  race.Pause = false;
  controller.Advance(5.1f, 0.1f);
  controller.Present(5.1f, 0.1f);
  // The resumed frame of 0.1 s runs two steps, so the value is 0.08 stepped plus 0.02 carried.
  EXPECT_NEAR(race.updates[1].interpolation, 0.1f, 1e-6f) << "stepped plus accumulator";
}

TEST(RaceStepControllerTest, FrameTimesThatAreNotUsableAddNothing) {
  SteppedRace race;
  FixedStepController controller(&race);
  // A NaN or an infinity added once would stay in the accumulator for good, so the check after
  // each value shows that it was never taken in.
  for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    controller.Advance(0.0f, bad);
    EXPECT_EQ(controller.GetAccumulator(), 0.0f);
  }
  EXPECT_EQ(race.steps, 0);
  controller.Advance(0.0f, 0.04f);
  EXPECT_EQ(race.steps, 1) << "the race steps on afterwards";
}

TEST(RaceStepControllerTest, AFrameTooLongForTheAccumulatorEndsItsLoop) {
  SteppedRace race;
  FixedStepController controller(&race);
  // Floats near 1.0e9 lie 64 apart, so subtracting 0.04 changes nothing and a plain loop would
  // never finish. The controller has to notice this and drop the remaining time.
  controller.Advance(0.0f, 1.0e9f);
  EXPECT_GE(race.steps, 1);
  EXPECT_EQ(controller.GetAccumulator(), 0.0f);
}

// At half speed 0.1 s counts as 0.05 s: one step runs, 0.01 s stays, and 0.01 / 0.04 gives the
// fraction 0.25. The next 0.02 s adds only 0.01 s, so the hook is called without a step.
TEST(RaceStepControllerTest, SlowMotionAccumulatesScaledTimeAndInterpolates) {
  SteppedRace race;
  RecordingVCR controller(&race);
  controller.SetTimeScale(0.5f);
  controller.Advance(0.0f, 0.1f);
  EXPECT_EQ(race.steps, 1);
  EXPECT_NEAR(controller.GetAccumulator(), 0.01f, 1e-6f);
  ASSERT_EQ(controller.fractions.size(), 1u);
  EXPECT_NEAR(controller.fractions[0], 0.25f, 1e-5f) << "accumulator / step";
  EXPECT_TRUE(controller.steppedFlags[0]);
  controller.Advance(0.0f, 0.02f);
  EXPECT_FALSE(controller.steppedFlags[1]) << "no step this frame";
  controller.ResetTimeScale();
  controller.Advance(0.0f, 0.02f);
  EXPECT_EQ(controller.fractions.size(), 2u) << "full speed: no interpolation";

  struct Case {
    float asked, got;
  };
  // Requests are held within 0.02 to 1.5, and a NaN ends at the lower bound. A value inside the
  // range is kept exactly, hence the comparison without a tolerance.
  for (const Case& c : {Case{3.0f, 1.5f}, Case{0.0f, 0.02f}, Case{-1.0f, 0.02f}, Case{0.7f, 0.7f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0.02f}}) {
    controller.SetTimeScale(c.asked);
    EXPECT_EQ(controller.GetTimeScale(), c.got) << c.asked;
  }
  EXPECT_EQ(VCRStepController::MaxTimeScale(), 1.5f);
  EXPECT_EQ(VCRStepController::MinTimeScale(), 0.02f);
}

TEST(RaceStepControllerTest, AReplayFrameOfHalfASecondIsCutToTwoBaseSteps) {
  SteppedRace race;
  race.Replay = true;
  FixedStepController controller(&race);
  controller.Advance(0.0f, 0.6f);
  EXPECT_EQ(race.steps, 2);
  EXPECT_EQ(controller.GetAccumulator(), 0.0f);
  race.Replay = false;
  controller.Advance(0.0f, 0.6f);
  // The counter runs on from the replay part. Outside a replay 0.6 / 0.04 gives 15 further steps.
  EXPECT_EQ(race.steps, 2 + 15) << "outside a replay the whole frame runs";
}

TEST(RaceStepControllerTest, TheOnlineControllerRunsAPlainRaceOnTheFrameTime) {
  SteppedRace race;
  OnlineStepController plain(&race);
  plain.Advance(0.0f, 0.1f);
  EXPECT_EQ(race.steps, 2) << "a race that is not an online race keeps the frame time";
}

TEST(RaceStepControllerTest, TheRaceSettingsChooseTheController) {
  SteppedRace race;
  CAbsRaceSettings settings;
  struct Case {
    CAbsRaceSettings* settings;
    ERaceType type;
    bool fixed, online, vcr;
  };
  const Case cases[] = {{nullptr, EStandard, true, false, false},
                        {&settings, EStandard, false, false, true},
                        {&settings, EOnlineQuickRace, false, true, false},
                        {&settings, EQuickRace, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The type is written even in the case without settings; there the race holds a null pointer,
    // so the type has no say in the choice.
    settings.RaceType = c.type;
    race.UseSettings(c.settings);
    RaceStepController* controller = CreateRaceStepController(&race);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetRace(), &race);
    const bool vcr = dynamic_cast<VCRStepController*>(controller) != nullptr;
    EXPECT_EQ(vcr, c.vcr);
    // Fixed here means fixed and not VCR, so a VCR controller that also passes the cast to
    // FixedStepController is not counted as the plain one.
    EXPECT_EQ(dynamic_cast<FixedStepController*>(controller) != nullptr && !vcr, c.fixed);
    EXPECT_EQ(dynamic_cast<OnlineStepController*>(controller) != nullptr, c.online);
    // The factory hands over ownership, and the controller goes back through the engine's
    // allocator before the next case makes another.
    MemDelete(controller);
  }
  // The settings were declared after the race and are destroyed first, so the pointer is cleared
  // before the race's destructor runs.
  race.UseSettings(nullptr);
}

}  // namespace
