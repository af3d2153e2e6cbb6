// The race screens in the real program: the demo folder's quick race weekend shows, before each of
// its two races, the starting grid of the race's 22 riders with the player in his slot; each race's
// overlay holds the respawn fill bar with its ten notches on the race's first rider; and the race
// overprint's pulse and two sweeps run (the sweeps once they find the player's rider).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace race_screens_run {

int Count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

TEST(RaceScreensRun, EachRaceOfTheWeekendShowsItsGridItsRespawnBarAndTheOverprintsBehaviours) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  const std::vector<std::string> lines =
      demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/UI/Controller/StartingGrid,/UI/RACE/RESPAWN,/UI/RACE/BEHAVIOURS");
  std::string log;
  for (const std::string& line : lines) log += line + "\n";
  // The sanitizer build's shared run ends inside the first race.
  const int races = demo.wholeWeekend ? 2 : 1;
  ASSERT_EQ(Count(lines, "stage: race loading"), races) << log;
  // Every rider of the grid has his row, nine to a screen in the sample category; the player
  // starts from the last slot.
  EXPECT_EQ(Count(lines, "starting grid: 22 of 22 slot(s) shown, 9 to a screen (27 rows), the first local player in slot 22"), races)
      << log;
  EXPECT_EQ(Count(lines, "respawn view RaceRespawnPage: fill bar of 10 notch(es) on the race's first rider"), races) << log;
  // The grid is shown before its race and the bar once the race runs.
  std::vector<std::string> order;
  for (const std::string& line : lines) {
    if (line.find("stage: race loading") != std::string::npos) order.push_back("loading");
    if (line.find("starting grid:") != std::string::npos) order.push_back("grid");
    if (line.find("stage: race") != std::string::npos && line.find("loading") == std::string::npos) order.push_back("race");
    if (line.find("fill bar") != std::string::npos) order.push_back("bar");
  }
  std::vector<std::string> expected;
  for (int race = 0; race < races; ++race) expected.insert(expected.end(), {"loading", "grid", "race", "bar"});
  EXPECT_EQ(order, expected) << log;
  for (const char* behaviour : {"ZEPulseBehaviour: pulses",
                                "ScrubOverprintBehaviour: \"Race.VehicleManager/Vehicle[0]\" found its vehicle",
                                "ScrubResultBehaviour: \"Race.VehicleManager/Vehicle[0]\" found its vehicle"}) {
    EXPECT_GE(Count(lines, behaviour), 1) << behaviour << "\n" << log;
  }
}

}  // namespace race_screens_run

#endif  // ZEPH_BUILD_DIR
