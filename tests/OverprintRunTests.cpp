// The race's 3D overprint and crash effect as the program runs them: the demo folder rides the quick
// race with the overprint and camera lines on. The overprint data source runs on the camera's rider
// and, the player being a human participant, publishes the riders next to it as they change places;
// the near-rider page stands over the first one it finds and rides along with him; the lead indicator
// reads the player's distance to the first rider the published data source lists; the racing line
// lists the guidance spline's samples ahead of the followed rider, a marker stands at its end and the
// indicator's light fades in once the race is on; a hard crash, when
// the demo's riding has one, cuts to the crash camera and glides back once the bike calms down, and
// the bumps of ordinary riding never do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

  // The near-rider page finds the published rider, stands 1.8 above him and rides along with him.
  int placed = 0, placedVehicle = -1;
  std::vector<std::array<float, 3>> followed;  // where the rider was at each later line
  for (const std::string& line : run.overprint) {
    float px = 0, py = 0, pz = 0, vx = 0, vy = 0, vz = 0;
    int vehicle = -1;
    char verb[16] = {};
    if (std::sscanf(line.c_str(),
                    "VeihicleAnchor: \"OverprintDataSource.FirstVehicle\" %15s its page at (%f, %f, %f) over vehicle "
                    "%d at (%f, %f, %f)",
                    verb, &px, &py, &pz, &vehicle, &vx, &vy, &vz) != 8) {
      continue;
    }
    EXPECT_NEAR(px, vx, 1e-3f) << line;
    EXPECT_NEAR(py, vy + 1.8f, 1e-3f) << line;
    EXPECT_NEAR(pz, vz, 1e-3f) << line;
    if (std::string(verb) == "places") {
      ++placed;
      placedVehicle = vehicle;
    } else {
      EXPECT_EQ(vehicle, placedVehicle) << "the page keeps the rider it found: " << line;
      followed.push_back({vx, vy, vz});
    }
  }
  EXPECT_EQ(placed, 1) << "the page finds its rider once and keeps it";
  ASSERT_GE(followed.size(), 2u) << "the page was not seen over its rider as the race went on";
  // One line every ten seconds of race (200 s in these frames): the pages run on the frame's time.
  EXPECT_LE(followed.size(), 12000u / 600u + 1u) << "the page's time runs faster than the race's";
  float travelled = 0.0f;
  for (size_t i = 1; i < followed.size(); ++i) {
    const float dx = followed[i][0] - followed[i - 1][0], dz = followed[i][2] - followed[i - 1][2];
    travelled += std::sqrt(dx * dx + dz * dz);
  }
  EXPECT_GT(travelled, 50.0f) << "the rider rode on and the page went with him";

  // The lead indicator reads the player's distance to the first rider the data source lists.
  int indicators = 0;
  for (const std::string& line : run.overprint) {
    float distance = -1.0f, tolerance = -1.0f;
    if (std::sscanf(line.c_str(),
                    "OverprintIndicator: \"OverprintDataSource/NearVehicles[0]/DistFromHuman\" found, a distance of %f "
                    "against a near tolerance of %f",
                    &distance, &tolerance) == 2) {
      ++indicators;
      EXPECT_TRUE(std::isfinite(distance) && distance >= 0.0f) << line;
      EXPECT_FLOAT_EQ(tolerance, 5.0f) << line;
    }
  }
  EXPECT_EQ(indicators, 1) << "the indicator finds the data source's first near rider once and keeps it";

  // The racing line lists forty samples two apart ahead of the followed rider, the last entry on his
  // own sample and the first 78 samples on along his spline.
  int lines = 0;
  for (const std::string& line : run.overprint) {
    int count = 0, step = 0, from = -1, to = -1, total = 0, vehicle = -1, own = -2;
    char spline[64] = {}, on[32] = {}, shape[8] = {};
    float x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(),
                    "SplineBehaviour: \"Overprint3D.RacingLine\" lists %d samples %d apart on \"%63[^\"]\" (%31[^)]), "
                    "from sample %d to sample %d of %d (%7[a-z]) ahead of vehicle %d at its sample %d; the last entry at "
                    "(%f, %f, %f)",
                    &count, &step, spline, on, &from, &to, &total, shape, &vehicle, &own, &x, &y, &z) != 13) {
      continue;
    }
    ++lines;
    EXPECT_EQ(count, 40) << line;
    EXPECT_EQ(step, 2) << line;
    EXPECT_EQ(from, own) << "the last entry is the rider's own sample: " << line;
    ASSERT_GT(total, 0) << line;
    // On a closed spline the samples wrap round; an open one (the start's) holds the list at its end.
    EXPECT_EQ(to, std::string(shape) == "closed" ? (own + 78) % total : std::min(own + 78, total - 1)) << line;
    EXPECT_GE(vehicle, 0) << line;
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << line;
  }
  EXPECT_GE(lines, 1) << "the racing line never listed its samples";

  // The marker at the end of the racing line stands 1.5 over the line's farthest sample, facing the
  // camera, and moves on with the line as the rider rides.
  int marks = 0, markFound = 0;
  std::vector<std::array<float, 3>> ends;
  for (const std::string& line : run.overprint) {
    float px = 0, py = 0, pz = 0, ax = 0, ay = 0, az = 0;
    char verb[16] = {};
    if (std::sscanf(line.c_str(),
                    "MatrixAnchor: \"Overprint3D.RacingLine/List[0]/Matrix\" %15s its page at (%f, %f, %f), the anchor at "
                    "(%f, %f, %f)",
                    verb, &px, &py, &pz, &ax, &ay, &az) != 7) {
      continue;
    }
    ++marks;
    if (std::string(verb) == "places") ++markFound;
    EXPECT_NE(line.find(", facing the camera"), std::string::npos) << line;
    EXPECT_NEAR(px, ax, 1e-3f) << line;
    EXPECT_NEAR(py, ay + 1.5f, 1e-3f) << line;
    EXPECT_NEAR(pz, az, 1e-3f) << line;
    ends.push_back({ax, ay, az});
  }
  EXPECT_EQ(markFound, 1) << "the marker finds the racing line's end once and keeps it";
  ASSERT_GE(marks, 2) << "the marker was not seen as the race went on";
  float moved = 0.0f;
  for (size_t i = 1; i < ends.size(); ++i) moved += std::hypot(ends[i][0] - ends[i - 1][0], ends[i][2] - ends[i - 1][2]);
  EXPECT_GT(moved, 50.0f) << "the line's end rode on ahead of the rider";

  // The indicator's light: found on the race's started flag, faded in once the race is on.
  size_t lightFound = run.overprint.size(), fadedIn = run.overprint.size();
  for (size_t i = 0; i < run.overprint.size(); ++i) {
    const std::string& line = run.overprint[i];
    if (lightFound == run.overprint.size() && line.rfind("ColorInterpolation: \"Race/RaceStarted\" found", 0) == 0) {
      lightFound = i;
    }
    if (fadedIn == run.overprint.size() && line == "ColorInterpolation: \"Race/RaceStarted\" holds: faded in") fadedIn = i;
  }
  ASSERT_LT(lightFound, run.overprint.size()) << "the light never found the race's started flag";
  ASSERT_LT(fadedIn, run.overprint.size()) << "the light never faded in";
  EXPECT_LT(lightFound, fadedIn);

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
