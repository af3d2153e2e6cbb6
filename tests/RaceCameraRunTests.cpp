// The race's chase camera as the program runs it: the demo folder rides the quick race weekend's two
// races with the camera lines on; every view line tells the least height of the eye above the ground
// since the line before, the smorzer tells how far the damped eye lags, and the collision tells when it
// kept the eye clear; the race pages find the player's camera set in each race.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef ZEPH_BUILD_DIR

namespace racecamera_run {

struct CameraRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // camera lines from the first race stage on
  int races = 0;
  // The race pages' look at the race views (each page entry counts the camera sets).
  int hudCameraSetLines = 0;
};

CameraRun RunRaces() {
  CameraRun run;
  char pattern[] = "/tmp/zeph_racecamera_XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) return run;
  const std::string scratch = made;
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  // 30,000 frames: the first race and the start of the second.
  const std::string command = "cd '" + demo + "' && ZEPH_APPDATA='" + scratch +
                              "/save' ZEPH_LOG=/GAME/STAGE,/CAMERALIB ./zeph --fixed-step --frames 30000 --input-script "
                              "DemoPad.txt >/dev/null 2>'" + scratch + "/err.txt'";
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream in(scratch + "/err.txt");
  for (std::string line; std::getline(in, line);) {
    if (line == "[/GAME/STAGE] info: stage: race") ++run.races;
    if (line == "[/CAMERALIB] info: RaceHudCameras: the race pages see 1 camera set(s)") ++run.hudCameraSetLines;
    const std::string prefix = "[/CAMERALIB] info: ";
    if (run.races > 0 && line.rfind(prefix, 0) == 0) run.lines.push_back(line.substr(prefix.size()));
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return run;
}

// The number after `key` in the line; false without one.
bool NumberAfter(const std::string& line, const std::string& key, float& value) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return false;
  return std::sscanf(line.c_str() + at + key.size(), "%f", &value) == 1;
}

TEST(RaceCameraRun, TheChaseCameraLagsWithinItsClampStaysAboveTheGroundAndKeepsTheEyeClear) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "two races run in the normal build only";
#endif
  const CameraRun run = RunRaces();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.races, 2) << "the weekend's second race starts within the frames";

  int views = 0, lags = 0, collisions = 0;
  float largestLag = 0.0f;
  for (const std::string& line : run.lines) {
    float value = 0.0f;
    if (line.find("chase camera (game camera 0)") != std::string::npos) {
      ++views;
      ASSERT_TRUE(NumberAfter(line, "the eye kept at least ", value)) << line;
      EXPECT_GT(value, 0.0f) << "the eye went into the ground: " << line;
    } else if (NumberAfter(line, "smorzer: the damped eye lags the camera's by ", value)) {
      ++lags;
      largestLag = std::max(largestLag, value);
      // The clamp (1, 0.5, 0.5) in the bike's frame: at most the length of that box's corner.
      EXPECT_LE(value, 1.23f) << line;
    } else if (line.rfind("Camera/Collision: the eye is kept clear at ", 0) == 0) {
      ++collisions;
    }
  }
  // A line every two seconds of about eight minutes of racing.
  EXPECT_GT(views, 200);
  EXPECT_GT(lags, 50);
  EXPECT_GT(largestLag, 0.5f) << "at speed the eye trails the camera's placement";
  EXPECT_GE(collisions, 1) << "the second race's start pushes the eye out of the ground";
  // The HUD's main controllers reach the race views: one set for the one local player, in each race.
  EXPECT_GE(run.hudCameraSetLines, 2);
}

}  // namespace racecamera_run

#endif
