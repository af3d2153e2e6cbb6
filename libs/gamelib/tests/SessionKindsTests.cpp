// The lap, timed and motocross sessions: when a rider finishes, when the race ends, the session
// clocks and the finish lap.
#include <gtest/gtest.h>

#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/tests/RaceElementTestSupport.h"

namespace session_kinds_tests {

using elementtest::kAI;
using elementtest::kHuman;

class SessionKindsTest : public elementtest::ElementRaceTest {
 protected:
  // Registers the session with the race before Setup and Activate, and starts the race last.
  // Settings may be null, which is how a session without a record in the race settings is tested.
  template <class Session>
  Session& Start(typename Session::Config& config, RaceElement::Settings* settings) {
    Session& session = Add<Session>(config, settings);
    m_race->SetSessionElement(&session);
    session.Setup(m_race.get());
    session.Activate(nullptr);
    m_race->StartRace();
    return session;
  }
  // Jumps to an absolute race time and runs one update. The session reads RaceTime instead of
  // adding up steps, so the clock may leap from 300 to 600 s with a step of a sixtieth of a
  // second.
  void Clock(SessionRaceElement& session, float raceTime) {
    m_race->RaceTime = raceTime;
    RaceElement::StepInfo step;
    step.fDeltaTime = 1.0f / 60;
    session.Update(&step);
  }
};

TEST_F(SessionKindsTest, LapSessionFinishesAtItsLapCountOrUnderTheChequeredFlag) {
  struct Case {
    const char* name;
    int laps;
    bool chequered;
    int passes;       // counted laps ridden
    bool finished;
  };
  // A lap count of 0 means no finish by laps: five counted laps leave the rider racing. The
  // chequered flag overrides the count, so one lap of three is enough.
  const Case cases[] = {
      {"two of three laps", 3, false, 2, false},
      {"three of three laps", 3, false, 3, true},
      {"no lap count", 0, false, 5, false},
      {"chequered flag after one lap", 3, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({{kHuman, 0}, {kAI}});
    LapSessionRaceElement::Config config;
    LapSessionRaceElement::Settings settings;
    settings.Laps = c.laps;
    Start<LapSessionRaceElement>(config, &settings);
    EXPECT_EQ(m_race->CurrentFinishLap, c.laps);
    if (c.chequered) RaiseChequeredFlag();
    // The counter has to rise with every pass, since a repeated lap number is not counted.
    for (int lap = 1; lap <= c.passes; ++lap) Pass(1, lap, 40.0f);
    EXPECT_EQ(R(1).bFinish, c.finished);
    EXPECT_EQ(R(1).m_bFinishedOnTrack, c.finished);
    // N201 is the race's notice of a finished vehicle, expected once for a finisher and not at all
    // otherwise.
    EXPECT_EQ(m_recorder->CountOf("N201"), c.finished ? 1 : 0);
    EXPECT_FALSE(m_race->EndRace);  // an AI finisher never ends the race
    Clear();
  }
}

TEST_F(SessionKindsTest, LapSessionWithoutSettingsSetsNoFinishLap) {
  Make({{kHuman, 0}});
  LapSessionRaceElement::Config config;
  Start<LapSessionRaceElement>(config, nullptr);
  // -1 is the value of a finish lap that nobody has set; it differs from the 0 that a settings
  // record without a lap count gives.
  EXPECT_EQ(m_race->CurrentFinishLap, -1);
  Pass(0, 1, 40.0f);
  EXPECT_FALSE(R(0).bFinish);
}

TEST_F(SessionKindsTest, LapSessionDistanceIsTheStartDistanceAndItsLaps) {
  Make({{kAI}, {kHuman, 0}});
  elementtest::RacePlay::SetMainLength(*m_race, 1000.0f);
  // The human (the local vehicle) starts 30 m before the line; the AI's own distance is not read.
  CZL_PlayComponent human;
  CZL_PlayComponent ai;
  human.StartPosDistanceFromFinish = 30.0f;
  ai.StartPosDistanceFromFinish = 500.0f;
  // The components are locals of this test, so the vehicles' pointers must be cleared before it
  // returns; otherwise the fixture would tear down vehicles that point to dead objects. The AI is
  // vehicle 0 on purpose, to show that the local human is chosen over the first rider.
  V(0).m_poPlayComponent = &ai;
  V(1).m_poPlayComponent = &human;
  LapSessionRaceElement::Config config;
  LapSessionRaceElement::Settings settings;
  settings.Laps = 3;
  auto& session = Start<LapSessionRaceElement>(config, &settings);
  // 30 m to the line plus 3 laps of 1000 m gives 3030. Taking the AI's start would give 3500.
  EXPECT_FLOAT_EQ(session.m_fLengthFromStartToFinishLine, 3030.0f);
  EXPECT_EQ(m_recorder->CountOf("N232"), 1);  // the finish lap set
  V(0).m_poPlayComponent = nullptr;
  V(1).m_poPlayComponent = nullptr;
}

// Computer riders alone: the length runs from the first rider's start, so the leader is not at the
// finish from the start (which raised the chequered flag at once and ended the race after a lap).
TEST_F(SessionKindsTest, LapSessionOfComputerRidersAloneMeasuresFromTheFirstRider) {
  Make({{kAI}, {kAI}});
  elementtest::RacePlay::SetMainLength(*m_race, 1000.0f);
  CZL_PlayComponent first;
  CZL_PlayComponent second;
  first.StartPosDistanceFromFinish = 40.0f;
  second.StartPosDistanceFromFinish = 500.0f;
  V(0).m_poPlayComponent = &first;
  V(1).m_poPlayComponent = &second;
  LapSessionRaceElement::Config config;
  LapSessionRaceElement::Settings settings;
  settings.Laps = 2;
  auto& session = Start<LapSessionRaceElement>(config, &settings);
  // 40 + 2 x 1000 = 2040, measured from vehicle 0; the second rider's 500 m plays no part.
  EXPECT_FLOAT_EQ(session.m_fLengthFromStartToFinishLine, 2040.0f);
  V(0).m_poPlayComponent = nullptr;
  V(1).m_poPlayComponent = nullptr;
}

TEST_F(SessionKindsTest, TimedSessionLetsThePlayerFinishHisLap) {
  Make({{kHuman, 0}, {kAI}});
  TimedSessionRaceElement::Config config;
  TimedSessionRaceElement::Settings settings;
  settings.SessionTime = 600.0f;
  auto& session = Start<TimedSessionRaceElement>(config, &settings);
  Pass(0, 1, 100.0f);
  Pass(0, 2, 100.0f);
  // Half of the 600 s are gone, so 300 s remain and the progress is 300 / 600 = 0.5.
  Clock(session, 300.0f);
  EXPECT_FLOAT_EQ(session.GetRemainingSessionTime(), 300.0f);
  EXPECT_FLOAT_EQ(session.GetSessionProgress(), 0.5f);
  Clock(session, 600.0f);
  // A second update beyond the limit shows that expiry is raised on the change and not on every
  // update after it.
  Clock(session, 601.0f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/TimeExpired"), 1);
  EXPECT_TRUE(session.IsTimeExpired());
  // The finish lap is the one the player is riding: 2 laps counted plus 1 makes 3. That is why his
  // pass with counter 3 below ends the race.
  EXPECT_EQ(m_race->CurrentFinishLap, R(0).iLap + 1);
  EXPECT_FALSE(m_race->EndRace);
  Pass(1, 1, 100.0f);  // an AI lap is classified but ends nothing
  EXPECT_TRUE(R(1).m_bFinishedOnTrack);
  EXPECT_FALSE(m_race->EndRace);
  Pass(0, 3, 100.0f);
  EXPECT_TRUE(m_race->EndRace);
}

TEST_F(SessionKindsTest, TimedSessionExpiryRaisesOnceAndKeepsASetFinishLap) {
  Make({{kHuman, 0}});
  TimedSessionRaceElement::Config config;
  TimedSessionRaceElement::Settings settings;
  settings.SessionTime = 600.0f;
  auto& session = Start<TimedSessionRaceElement>(config, &settings);
  // A finish lap set before expiry has to survive it. The player has no laps, so a recomputed
  // value would be 1 and not 7.
  m_race->CurrentFinishLap = 7;
  // One time before the limit, one exactly on it and two after it: the event comes once for the
  // four updates.
  for (float t : {599.0f, 600.0f, 610.0f, 620.0f}) Clock(session, t);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/TimeExpired"), 1);
  EXPECT_EQ(m_race->CurrentFinishLap, 7);
  // In the box after the clock: the race ends.
  m_ai[0].inPits = true;
  Clock(session, 630.0f);
  EXPECT_TRUE(m_race->EndRace);
}

TEST_F(SessionKindsTest, TimedSessionWithoutLastLapEndsWhenTheClockExpires) {
  Make({{kHuman, 0}});
  TimedSessionRaceElement::Config config;
  config.AllowPlayerToFinishLap = false;
  TimedSessionRaceElement::Settings settings;
  settings.SessionTime = 600.0f;
  auto& session = Start<TimedSessionRaceElement>(config, &settings);
  // A millisecond before the limit the race still runs; the limit itself, tested next, already
  // counts as expired.
  Clock(session, 599.999f);
  EXPECT_FALSE(m_race->EndRace);
  Clock(session, 600.0f);
  EXPECT_TRUE(m_race->EndRace);
  EXPECT_EQ(m_recorder->CountOf("E:Race/LifeTime/End"), 1);
}

TEST_F(SessionKindsTest, TimedSessionSkipsNoMoreThanTheTimeLeft) {
  Make({{kHuman, 0}});
  TimedSessionRaceElement::Config config;
  TimedSessionRaceElement::Settings settings;
  settings.SessionTime = 600.0f;
  auto& session = Start<TimedSessionRaceElement>(config, &settings);
  Clock(session, 550.0f);
  // A negative skip does not turn the clock back, yet it raises TimeSkipped like the next one,
  // hence the two events counted below. The plain session element raises none in that case.
  session.SkipTime(-5.0f);
  EXPECT_FLOAT_EQ(m_race->RaceTime, 550.0f);
  // 120 s are asked for but 50 are left, so the race time stops at 550 + 50 = 600. The clock has
  // expired without another Update.
  session.SkipTime(120.0f);
  EXPECT_FLOAT_EQ(m_race->RaceTime, 600.0f);
  EXPECT_EQ(session.GetRemainingSessionTime(), 0.0f);
  EXPECT_TRUE(session.IsTimeExpired());
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/TimeSkipped"), 2);
  // A restart runs the clock again.
  m_race->Restart(false);
  EXPECT_FALSE(session.IsTimeExpired());
  // The full time is back straight after the restart, before any Update.
  EXPECT_FLOAT_EQ(session.GetRemainingSessionTime(), 600.0f);
}

TEST_F(SessionKindsTest, InfiniteTimeReadsZeroAndNeverExpires) {
  Make({{kHuman, 0}});
  TimedSessionRaceElement::Config config;
  config.InfiniteTime = true;
  // With this off an expiry would end the race at once, so the check that EndRace stays false
  // would catch a clock that expires after all.
  config.AllowPlayerToFinishLap = false;
  TimedSessionRaceElement::Settings settings;
  settings.SessionTime = 60.0f;
  auto& session = Start<TimedSessionRaceElement>(config, &settings);
  EXPECT_EQ(session.GetRemainingSessionTime(), 0.0f);
  EXPECT_FLOAT_EQ(session.GetRemainingTime(), 999999.0f);
  Clock(session, 100.0f);
  // 100 + 500 = 600, ten times the SessionTime of 60, which a session with a limit would have cut.
  session.SkipTime(500.0f);  // not clamped
  EXPECT_FLOAT_EQ(m_race->RaceTime, 600.0f);
  Clock(session, 600.0f);
  EXPECT_FALSE(session.IsTimeExpired());
  EXPECT_FALSE(m_race->EndRace);
  EXPECT_EQ(session.GetRemainingSessionTime(), 0.0f);
}

TEST_F(SessionKindsTest, MotoXSetsTheFinishLapFromTheLeaderAfterItsTime) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  MotoXSessionRaceElement::Config config;
  MotoXSessionRaceElement::Settings settings;
  settings.fRaceTimeBeforeCountingLaps = 1200.0f;
  settings.Laps = 2;
  auto& session = Start<MotoXSessionRaceElement>(config, &settings);
  // Rider 1 leads with 9 laps. Its highest lap is passed back as it was, so that the passes from
  // lap 1 further down still count as new laps.
  m_play[1].SetLaps(9, m_play.Highest(1));
  m_play[2].SetLaps(4, m_play.Highest(2));
  Clock(session, 1199.0f);
  EXPECT_EQ(m_race->CurrentFinishLap, -1);
  // 1200 - 1199 leaves one second, and until it is over the finish lap stays unset.
  EXPECT_FLOAT_EQ(session.m_RemainingTimeBeforeCountingLaps, 1.0f);
  Clock(session, 1200.0f);
  // The leader's 9 laps plus the 2 of the settings make 11. Rider 2 with 4 laps has no influence.
  EXPECT_EQ(m_race->CurrentFinishLap, 11);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/MotoXRaceTimeExpired"), 1);
  EXPECT_EQ(m_recorder->CountOf("N232"), 1);
  // The finish lap is fixed at the first expiry. Were it worked out again on later updates, it
  // would move away as the leader goes on.
  Clock(session, 1300.0f);
  EXPECT_EQ(m_recorder->CountOf("N232"), 1);
  // The leader reaches lap 11: finished and told as any finish, the race goes on for the others.
  for (int lap = 1; lap <= 11; ++lap) Pass(1, lap, 100.0f);
  EXPECT_TRUE(R(1).bFinish);
  EXPECT_TRUE(R(1).m_bFinishedOnTrack);
  EXPECT_EQ(m_recorder->CountOf("N201"), 1);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Vehicle/PreFinished"), 1);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Vehicle/Finished"), 1);
  // The finisher is an AI while the human and another AI still race.
  EXPECT_FALSE(m_race->EndRace);
  // The human finishes: no other human races, the race ends.
  for (int lap = 1; lap <= 11; ++lap) Pass(0, lap, 100.0f);
  EXPECT_TRUE(m_race->EndRace);
}

TEST_F(SessionKindsTest, MotoXWhoEndsTheRace) {
  struct Case {
    const char* name;
    std::vector<racetest::Rider> riders;
    EStartType start;
    int finisher;
    bool ends;
  };
  // Who may end the race depends on the field and the start type. With two riders offline even an
  // AI finisher ends it; with three, an AI finisher does not, whether the start is from the box or
  // by lights.
  const Case cases[] = {
      {"two riders offline: the first finisher", {{kHuman, 0}, {kAI}}, ETLight, 1, true},
      {"AI finisher of a box start", {{kHuman, 0}, {kAI}, {kAI}}, EBox, 1, false},
      {"AI finisher while others race", {{kHuman, 0}, {kAI}, {kAI}}, ETLight, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.riders);
    // Changed between Make, which creates the settings, and Start, which starts the race, so the
    // session runs with this start type from the beginning.
    m_settings->StartType = c.start;
    MotoXSessionRaceElement::Config config;
    MotoXSessionRaceElement::Settings settings;
    settings.fRaceTimeBeforeCountingLaps = 10.0f;
    settings.Laps = 1;
    auto& session = Start<MotoXSessionRaceElement>(config, &settings);
    Clock(session, 10.0f);
    // Nobody has a lap yet, so the finish lap is 0 + 1 = 1. The case stops here if that fails,
    // because the pass below would then not be a finish.
    ASSERT_EQ(m_race->CurrentFinishLap, 1);
    Pass(c.finisher, 1, 100.0f);
    EXPECT_TRUE(R(c.finisher).bFinish);
    EXPECT_EQ(m_race->EndRace, c.ends);
    Clear();
  }
}

TEST_F(SessionKindsTest, MotoXAIFinisherOfABoxStartDoesNotEndEvenWhenAllReachedTheLap) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  m_settings->StartType = EBox;
  MotoXSessionRaceElement::Config config;
  MotoXSessionRaceElement::Settings settings;
  settings.fRaceTimeBeforeCountingLaps = 10.0f;
  settings.Laps = 1;
  auto& session = Start<MotoXSessionRaceElement>(config, &settings);
  Clock(session, 10.0f);
  // The other two are put on the finish lap by hand without finishing. Everyone has thus reached
  // lap 1, and a race that ends once all are there would end here if the box start did not prevent
  // it.
  R(0).iLap = R(2).iLap = 1;
  Pass(1, 1, 100.0f);
  EXPECT_TRUE(R(1).bFinish);
  EXPECT_FALSE(m_race->EndRace);
}

}  // namespace session_kinds_tests
