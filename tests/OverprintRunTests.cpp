// The race's 3D overprint and crash effect as the program runs them: the demo folder rides the quick
// race with the overprint and camera lines on. The overprint data source runs on the camera's rider
// and, the player being a human participant, publishes the riders next to it as they change places;
// the near-rider page stands over the first one it finds; a hard crash, when the demo's riding has
// one, cuts to the crash camera and glides back once the bike calms down, and the bumps of ordinary
// riding never do.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace overprint_run {

struct OverprintRun {
  int exitCode = -1;
  std::vector<std::string> overprint;  // the overprint lines, in order
  std::vector<std::string> crash;      // the crash effect's lines, in order
};

// The shared demo run's first 12000 frames.
OverprintRun RunRace() {
  OverprintRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 12000, "/UI/Overprint3D,/CAMERALIB")) {
    const std::string overprint = "[/UI/Overprint3D] info: ";
    const std::string camera = "[/CAMERALIB] info: CrashEffect: ";
    if (line.rfind(overprint, 0) == 0) run.overprint.push_back(line.substr(overprint.size()));
    if (line.rfind(camera, 0) == 0) run.crash.push_back(line.substr(camera.size()));
  }
  return run;
}

TEST(OverprintRun, TheDataSourceRunsOnTheCamerasRiderAndEachCrashCutGlidesBack) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the race runs in the normal build only";
#endif
  const OverprintRun run = RunRace();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.overprint.empty()) << "no overprint line: the race's overprint did not run";

  // The data source runs in the race on the camera's vehicle. It lists riders only in a race with a
  // human participant: the demo's player is one (his bike ridden by the automation's autopilot).
  bool running = false, withHuman = false;
  for (const std::string& line : run.overprint) {
    int camera = -2, state = -2, human = -2, listed = -1;
    if (std::sscanf(line.c_str(),
                    "overprint data source: camera's vehicle %d, race state %d, first human's vehicle %d, %d near vehicle(s)",
                    &camera, &state, &human, &listed) != 4) {
      continue;
    }
    if (state != 3 || camera < 0) continue;
    running = true;
    if (human < 0) {
      EXPECT_EQ(listed, 0) << "no human participant, no list: " << line;
    } else {
      withHuman = true;
    }
  }
  EXPECT_TRUE(running) << "the data source never saw the race run with a camera on a rider";
  EXPECT_TRUE(withHuman) << "the demo's player is a human participant";
  int published = 0;
  std::vector<int> firstVehicles;
  for (const std::string& line : run.overprint) {
    int vehicle = -1, camera = -1;
    if (std::sscanf(line.c_str(), "\"OverprintDataSource.FirstVehicle\" is vehicle %d, near the camera's vehicle %d",
                    &vehicle, &camera) == 2) {
      ++published;
      EXPECT_GE(vehicle, 0) << line;
      EXPECT_NE(vehicle, camera) << line;
      if (firstVehicles.empty() || firstVehicles.back() != vehicle) firstVehicles.push_back(vehicle);
    }
  }
  EXPECT_GE(published, 1) << "a race with a human participant publishes the rider next to the camera's";
  // As the riders around the camera's rider change places, the published rider changes with them.
  EXPECT_GE(firstVehicles.size(), 2u) << "the first near vehicle never changed";

  // The near-rider page finds the published rider and stands 1.8 above it.
  int placed = 0;
  for (const std::string& line : run.overprint) {
    float px = 0, py = 0, pz = 0, vx = 0, vy = 0, vz = 0;
    int vehicle = -1;
    if (std::sscanf(line.c_str(),
                    "VeihicleAnchor: \"OverprintDataSource.FirstVehicle\" places its page at (%f, %f, %f) over vehicle "
                    "%d at (%f, %f, %f)",
                    &px, &py, &pz, &vehicle, &vx, &vy, &vz) == 7) {
      ++placed;
      EXPECT_NEAR(px, vx, 1e-3f) << line;
      EXPECT_NEAR(py, vy + 1.8f, 1e-3f) << line;
      EXPECT_NEAR(pz, vz, 1e-3f) << line;
    }
  }
  EXPECT_EQ(placed, 1) << "the page finds its rider once and keeps it";

  // A crash, if the demo's riding has one: each cut is followed by the glide back.
  int cuts = 0, glides = 0;
  for (const std::string& line : run.crash) {
    if (line.find("pushes the crash camera") != std::string::npos) {
      EXPECT_EQ(line.find("(none named)"), std::string::npos) << "the sample record names the crash camera: " << line;
      ++cuts;
    }
    if (line.find("the view glides back") != std::string::npos) ++glides;
    EXPECT_LE(glides, cuts);
    EXPECT_GE(glides, cuts - 1);
  }
  std::printf("crash cuts in the demo race: %d\n", cuts);
}

}  // namespace overprint_run

#endif
