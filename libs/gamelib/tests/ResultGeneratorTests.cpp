// The result generator: generated laps, the lap in progress completed at the generated pace, AI end
// laps replaced and the rest of a session simulated when the race ends early.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gamedata/events/Opponents.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/tests/RaceElementTestSupport.h"

namespace result_generator_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Sector times of the test's choosing; the factor each call was given.
class FixedTimes : public IResultGenerator {
 public:
  // Ignores the vehicle and logs the factor exactly as it arrives, so a test can read from factors
  // what the caller made of the value it was given.
  void GenerateTimes(float wetness, const CObjectId&, float out[3]) override {
    factors.push_back(wetness);
    for (int i = 0; i < 3; ++i) out[i] = sectors[i];
  }
  // Durations of the single sectors, not running totals: together a lap of 60 s, the figure behind
  // most expected values below. Tests change them after Start, and the next generated lap uses the
  // new values.
  float sectors[3] = {10.0f, 20.0f, 30.0f};
  std::vector<float> factors;
};

class ResultGeneratorTest : public elementtest::ElementRaceTest {
 protected:
  // Builds the race's session first and the generator second, sets both up before either is
  // activated, and starts the race last. Make must have run, and m_config must hold the wanted
  // flags by then, because the generator is added with it here.
  template <class Session>
  ResultGenerator& Start(RaceElement::Config& sessionConfig, RaceElement::Settings* sessionSettings) {
    // The cast is unchecked: sessionConfig has to be the Config of the very Session named as
    // template argument.
    Session& session = Add<Session>(static_cast<typename Session::Config&>(sessionConfig), sessionSettings);
    m_race->SetSessionElement(&session);
    ResultGenerator& generator = Add<ResultGenerator>(m_config, nullptr);
    session.Setup(m_race.get());
    generator.Setup(m_race.get());
    session.Activate(nullptr);
    generator.Activate(nullptr);
    generator.SetGenerator(&m_times);
    m_race->StartRace();
    return generator;
  }

  ResultGenerator::Config m_config;
  FixedTimes m_times;
};

TEST(ResultGeneratorSplits, LapTimesAreCumulativeAndTheFactorClamped) {
  FixedTimes times;
  float splits[3];
  // GenerateTimes gives 10, 20 and 30; the splits are running sums, 10, 10 + 20 = 30 and 30 + 30 =
  // 60. The factor 1.5 is cut to 1 before it reaches GenerateTimes.
  times.GenerateLapTimes(1.5f, CObjectId("PIL_0"), splits);
  EXPECT_FLOAT_EQ(splits[0], 10.0f);
  EXPECT_FLOAT_EQ(splits[1], 30.0f);
  EXPECT_FLOAT_EQ(splits[2], 60.0f);
  times.GenerateLapTimes(-2.0f, CObjectId("PIL_0"), splits);
  // NaN compares false with any bound, so an ordinary range check can let it through; it has to
  // arrive as 0, as the negative factor does.
  times.GenerateLapTimes(std::numeric_limits<float>::quiet_NaN(), CObjectId("PIL_0"), splits);
  EXPECT_EQ(times.factors, (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

TEST_F(ResultGeneratorTest, AGeneratedLapImprovesTheBestLapOnlyWhenFaster) {
  Make({{kHuman, 0}, {kAI}});
  LapSessionRaceElement::Config sessionConfig;
  LapSessionRaceElement::Settings laps;
  laps.Laps = 5;
  ResultGenerator& generator = Start<LapSessionRaceElement>(sessionConfig, &laps);
  m_race->SetResultGenerationFactor(0.25f);
  // With true the lap is also counted, in the results and in the play component's lap counter; the
  // call with false further down leaves iLap at 1.
  generator.GenerateLap(&V(1), true);
  EXPECT_EQ(R(1).iLap, 1);
  EXPECT_EQ(m_play.Lap(1), 1);
  EXPECT_FLOAT_EQ(R(1).fRaceTime, 60.0f);
  EXPECT_FLOAT_EQ(R(1).fBestLap, 60.0f);
  // Best partial times are cumulative like the splits: index 1 holds 10 + 20 = 30, not the 20 s of
  // the second sector.
  EXPECT_FLOAT_EQ(R(1).fBestPartialTime[1], 30.0f);
  EXPECT_EQ(m_times.factors.back(), 0.25f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/ResultGenerator/LapTimeGenerated"), 1);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/Vehicle/BestLapUpdated"), 1);  // the session heard it
  // Slower: the best lap and its splits stay, no personal best.
  m_times.sectors[0] = 15.0f;
  // The lap now takes 15 + 20 + 30 = 65 s against a best of 60. LapTimeGenerated is still raised,
  // so that event tells of a generated lap and not of an improvement.
  generator.GenerateLap(&V(1), false);
  EXPECT_EQ(R(1).iLap, 1);
  EXPECT_FLOAT_EQ(R(1).fBestLap, 60.0f);
  EXPECT_FLOAT_EQ(R(1).fBestPartialTime[0], 10.0f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/ResultGenerator/LapTimeGenerated"), 2);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/Vehicle/BestLapUpdated"), 1);
}

TEST_F(ResultGeneratorTest, TimesThatAreNoTimesALapOfNoTimeAndAMissingGeneratorGenerateNothing) {
  Make({{kHuman, 0}, {kAI}});
  LapSessionRaceElement::Config sessionConfig;
  LapSessionRaceElement::Settings laps;
  ResultGenerator& generator = Start<LapSessionRaceElement>(sessionConfig, &laps);
  // One bad sector is enough to reject the whole lap, although the other two still hold 20 and 30.
  // Both entry points are tried with each value.
  for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    m_times.sectors[0] = bad;
    generator.GenerateLap(&V(1), true);
    generator.CompleteCurrentLap(&V(1));
  }
  // A generator without reference times gives laps of no time.
  for (float& sector : m_times.sectors) sector = 0.0f;
  generator.GenerateLap(&V(1), true);
  generator.CompleteCurrentLap(&V(1));
  generator.SetGenerator(nullptr);
  // A usable sector time is put back, so the missing generator is the one reason left for
  // generating nothing.
  m_times.sectors[0] = 10.0f;
  generator.GenerateLap(&V(1), true);
  generator.CompleteCurrentLap(&V(1));
  EXPECT_EQ(R(1).iLap, 0);
  // Written as "not above zero" so that any unset value passes, be it 0 or negative.
  EXPECT_FALSE(R(1).fBestLap > 0.0f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/ResultGenerator/LapTimeGenerated"), 0);
}

TEST_F(ResultGeneratorTest, CompletingTheLapAddsItsGeneratedRest) {
  Make({{kHuman, 0}, {kAI}});
  LapSessionRaceElement::Config sessionConfig;
  LapSessionRaceElement::Settings laps;
  ResultGenerator& generator = Start<LapSessionRaceElement>(sessionConfig, &laps);
  elementtest::RacePlay::SetMainLength(*m_race, 1200.0f);
  m_play[1].DistanceFromFinishLine = 300.0f;  // a quarter of the lap left: 15 s of a 60 s lap
  R(1).iLap = 1;
  // The play component's counters are brought in line with iLap, as they would be after one driven
  // lap.
  m_play[1].SetLaps(1, 1);
  // 300 m of 1200 m is a quarter, and a quarter of 60 s is 15 s. The race time becomes 100 + 15 =
  // 115 and the finished lap 45 + 15 = 60, which also makes it the best lap.
  R(1).fPreciseRaceTime = 100.0f;
  R(1).fPreciseLapTime = 45.0f;
  generator.CompleteCurrentLap(&V(1));
  EXPECT_EQ(R(1).iLap, 2);
  EXPECT_FLOAT_EQ(R(1).fRaceTime, 115.0f);
  EXPECT_FLOAT_EQ(R(1).fPrevLapTime, 60.0f);
  EXPECT_FLOAT_EQ(R(1).fBestLap, 60.0f);
  EXPECT_EQ(R(1).fLapTime, 0.0f);
  // A main spline of length 0 adds no part of a lap; in the pit lane nothing happens.
  elementtest::RacePlay::SetMainLength(*m_race, 0.0f);
  // The share of the lap left is a distance divided by the spline length, so length 0 needs its
  // own treatment: the lap is counted and the race time stays at 115.
  generator.CompleteCurrentLap(&V(1));
  EXPECT_EQ(R(1).iLap, 3);
  EXPECT_FLOAT_EQ(R(1).fPreciseRaceTime, 115.0f);
  m_ai[1].inPitLane = true;
  generator.CompleteCurrentLap(&V(1));
  EXPECT_EQ(R(1).iLap, 3);
}

TEST_F(ResultGeneratorTest, AValidAIEndOfLapIsReplacedAndAnInvalidOneIsNot) {
  m_config.GenerateAITimesOnEndLap = true;
  Make({{kHuman, 0}, {kAI}});
  LapSessionRaceElement::Config sessionConfig;
  LapSessionRaceElement::Settings laps;
  laps.Laps = 10;
  Start<LapSessionRaceElement>(sessionConfig, &laps);
  // The AI drives 80 s, but the generated 10 + 20 + 30 = 60 s becomes its best lap. The lap is
  // counted once, not once for driving and once for generating.
  Pass(1, 1, 80.0f);
  EXPECT_EQ(R(1).iLap, 1);  // the driven lap counts, its best lap is the generated one
  EXPECT_FLOAT_EQ(R(1).fBestLap, 60.0f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/ResultGenerator/LapTimeGenerated"), 1);
  Pass(1, 1, 80.0f);  // the same counter again: not a valid lap
  Pass(0, 1, 80.0f);  // a human lap
  EXPECT_EQ(m_recorder->CountOf("E:Race/ResultGenerator/LapTimeGenerated"), 1);
}

TEST_F(ResultGeneratorTest, TheEndOfALapRaceCompletesEveryAIStillOut) {
  m_config.SimulateSessionEndResults = true;
  Make({{kHuman, 0}, {kAI}, {kAI}, {kAI}});
  LapSessionRaceElement::Config sessionConfig;
  LapSessionRaceElement::Settings laps;
  laps.Laps = 5;
  Start<LapSessionRaceElement>(sessionConfig, &laps);
  elementtest::RacePlay::SetMainLength(*m_race, 1000.0f);
  // Three AI riders in different positions: rider 1 has 2 of 5 laps, rider 2 is wrecked, and rider
  // 3 already has the full 5 laps but is not marked as finished.
  R(1).iLap = 2;
  m_play[1].SetLaps(2, 2);
  R(2).bWreck = true;
  R(3).iLap = 5;
  m_play[3].SetLaps(5, 5);
  // Ending the race is what sets off the simulation; the test makes no call to the generator
  // itself.
  m_race->EndRaceNow(false);
  EXPECT_EQ(R(1).iLap, 5);
  EXPECT_TRUE(R(1).m_bFinishedOnTrack);
  EXPECT_TRUE(R(1).bFinish);
  EXPECT_EQ(R(2).iLap, 0);  // wrecked: finished by the race, not simulated
  EXPECT_FALSE(R(2).m_bFinishedOnTrack);
  EXPECT_EQ(R(3).iLap, 6);  // its lap in progress is still completed
  EXPECT_EQ(R(0).iLap, 0);  // the human is never simulated
  EXPECT_FALSE(R(0).m_bFinishedOnTrack);
  // Rider 1 needs 5 - 2 = 3 laps and rider 3 gets 1, so four laps are generated; the wrecked rider
  // and the human add none.
  EXPECT_EQ(m_recorder->CountOf("E:Race/ResultGenerator/LapTimeGenerated"), 3 + 1);
}

TEST_F(ResultGeneratorTest, TheEndOfATimedSessionGeneratesLapsForTheTimeLeft) {
  struct Case {
    const char* name;
    bool infinite;
    int laps;
  };
  // The first case has 600 - 500 = 100 s left. The second has no end to count towards, so a fixed
  // single lap stands in for the remaining time.
  const Case cases[] = {{"100 s left at 40 s a lap", false, 4}, {"an endless session: one lap", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_config.SimulateSessionEndResults = true;
    Make({{kHuman, 0}, {kAI}});
    // The lap length used to fill the remaining time comes from the AI parameters: 40 s is the
    // middle of 30 and 50. It is not the 60 s lap of m_times.
    m_ai.Params().QualifyingBehaviour.MinTimeOnTrackToGenerateTime = 30.0f;
    m_ai.Params().QualifyingBehaviour.MaxTimeOnTrackToGenerateTime = 50.0f;
    TimedSessionRaceElement::Config sessionConfig;
    sessionConfig.InfiniteTime = c.infinite;
    TimedSessionRaceElement::Settings timed;
    timed.SessionTime = 600.0f;
    Start<TimedSessionRaceElement>(sessionConfig, &timed);
    auto* session = static_cast<TimedSessionRaceElement*>(m_race->GetSessionElement());
    m_race->RaceTime = 500.0f;
    // RaceTime was set by hand, and the session refreshes its clock from it in Update. Without
    // this call the session would still hold the time from before the jump when the race ends.
    session->Update(nullptr);
    m_race->EndRaceNow(false);
    EXPECT_EQ(R(1).iLap, c.laps);
    EXPECT_TRUE(R(1).m_bFinishedOnTrack);
    EXPECT_TRUE(R(1).bFinish);
    // Both cases run in one fixture, so the race is cleared and the config put back to its
    // defaults before the next Make.
    Clear();
    m_config = ResultGenerator::Config();
  }
}

}  // namespace result_generator_tests
