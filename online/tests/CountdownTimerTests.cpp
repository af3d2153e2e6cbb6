// The countdown's time left on the stopwatch's manual clock: whole milliseconds and seconds
// truncated, nothing left once the duration has passed, and a restart counting from the restart.
#include <gtest/gtest.h>

#include "online/CountdownTimer.h"

namespace countdown_timer_tests {

class CountdownTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { Stopwatch::UseManualClock(true); }
  void TearDown() override { Stopwatch::UseManualClock(false); }
};

TEST_F(CountdownTimerTest, TheTimeLeftIsTruncatedAndNeverBelowZero) {
  struct Case {
    uint64_t duration;
    uint64_t elapsed;
    uint64_t milliseconds;
    uint32_t seconds;
  };
  const Case cases[] = {
      {10000000, 0, 10000, 10},      {10000000, 1, 9999, 9},  {10000000, 2500000, 7500, 7},
      {10000000, 9999999, 0, 0},     {10000000, 10000000, 0, 0}, {10000000, 60000000, 0, 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " us after " << c.elapsed << " us");
    CountdownTimer timer;
    timer.Start(c.duration);
    Stopwatch::AdvanceManualClock(c.elapsed);
    EXPECT_EQ(timer.GetRemainingMilliseconds(), c.milliseconds);
    EXPECT_EQ(timer.GetRemainingSeconds(), c.seconds);
  }
}

TEST_F(CountdownTimerTest, ARestartInSecondsCountsFromTheRestart) {
  CountdownTimer timer;
  timer.RestartSeconds(5);
  Stopwatch::AdvanceManualClock(6000000);
  EXPECT_EQ(timer.GetRemainingSeconds(), 0u);
  timer.RestartSeconds(30);
  EXPECT_EQ(timer.GetRemainingMilliseconds(), 30000u);
  Stopwatch::AdvanceManualClock(12500000);
  EXPECT_EQ(timer.GetRemainingSeconds(), 17u);
}

}  // namespace countdown_timer_tests
