// The race's chase camera as the program runs it: the demo folder rides the quick race weekend's two
// races with the camera lines on; every view line tells the least height of the eye above the ground
// since the line before, the smorzer tells how far the damped eye lags, and the collision tells when it
// kept the eye clear; the race pages find the player's camera set in each race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace racecamera_run {

struct CameraRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // camera lines from the first race stage on
  int races = 0;
  // The race pages' look at the race views (each page entry counts the camera sets).
  int hudCameraSetLines = 0;
  // The crash effect's watch lines (each race's loading logs one), with the spin threshold they name.
  std::vector<float> crashWatchSpins;
};

// The shared demo run's first 30,000 frames: the first race and the start of the second.
CameraRun RunRaces() {
  CameraRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 30000, "/GAME/STAGE,/CAMERALIB")) {
    if (line == "[/GAME/STAGE] info: stage: race") ++run.races;
    if (line == "[/CAMERALIB] info: RaceHudCameras: the race pages see 1 camera set(s)") ++run.hudCameraSetLines;
    float deceleration = 0.0f, spin = 0.0f, hit = 0.0f;
    if (std::sscanf(line.c_str(),
                    "[/CAMERALIB] info: CrashEffect: watches the followed bike; cuts to the crash camera from a "
                    "deceleration of %f, a spin of %f degrees/s or a hit of %f",
                    &deceleration, &spin, &hit) == 3) {
      run.crashWatchSpins.push_back(spin);
    }
    const std::string prefix = "[/CAMERALIB] info: ";
    if (run.races > 0 && line.rfind(prefix, 0) == 0) run.lines.push_back(line.substr(prefix.size()));
  }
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

  int views = 0, lags = 0, fastViews = 0;
  float largestLag = 0.0f, fastBehind = 0.0f;
  for (const std::string& line : run.lines) {
    float value = 0.0f;
    if (line.find("chase camera (game camera 0)") != std::string::npos) {
      ++views;
      ASSERT_TRUE(NumberAfter(line, "the eye kept at least ", value)) << line;
      EXPECT_GT(value, 0.0f) << "the eye went into the ground: " << line;
      float speed = 0.0f, behind = 0.0f;
      if (NumberAfter(line, " at ", speed) && speed > 10.0f) {
        const size_t at = line.find(" m behind");
        const size_t from = line.rfind(", ", at);
        if (at != std::string::npos && from != std::string::npos && std::sscanf(line.c_str() + from + 2, "%f", &behind) == 1) {
          ++fastViews;
          fastBehind += behind;
        }
      }
    } else if (line.find(" follows participant ") != std::string::npos &&
               NumberAfter(line, "the eye kept at least ", value)) {
      // Every other camera too: the fall and crash cameras' paths round a fallen bike, the finish
      // views (0 when the eye was over no ground to measure).
      EXPECT_GE(value, 0.0f) << "the eye went into the ground: " << line;
    } else if (NumberAfter(line, "smorzer: the damped eye lags the camera's by ", value)) {
      ++lags;
      largestLag = std::max(largestLag, value);
      // The clamp (1, 0.5, 0.5) in the bike's frame: at most the length of that box's corner.
      EXPECT_LE(value, 1.23f) << line;
    } else if (line.rfind("Camera/Collision: the eye is kept clear at ", 0) == 0) {
      float x = 0.0f, y = 0.0f, z = 0.0f;
      EXPECT_EQ(std::sscanf(line.c_str(), "Camera/Collision: the eye is kept clear at (%f, %f, %f)", &x, &y, &z), 3) << line;
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << line;
    }
  }
  // A line every two seconds of about eight minutes of racing.
  EXPECT_GT(views, 200);
  EXPECT_GT(lags, 50);
  EXPECT_GT(largestLag, 0.1f) << "at speed the eye trails the camera's placement";
  // Stepped by the frame's time, the damped eye holds the chase camera's place behind a fast bike
  // (about 2.85 m); stepped by more, it runs ahead of its place, towards the bike.
  ASSERT_GT(fastViews, 100);
  EXPECT_GT(fastBehind / static_cast<float>(fastViews), 2.7f);
  // The start lights are seen through the start-light camera, so the chase camera no longer starts on
  // the grid with its eye in the ground; any push it still needs keeps the eye finite (above).
  // The HUD's main controllers reach the race views: one set for the one local player, in each race.
  EXPECT_GE(run.hudCameraSetLines, 2);

  // The first race's finish is framed by the celebration camera; the next view line is its own (not
  // the chase camera's), the eye left behind while the bike rides on.
  int celebrations = 0;
  bool framing = false;
  for (const std::string& line : run.lines) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (std::sscanf(line.c_str(), "CelebrationCamera: frames the rider at (%f, %f, %f)", &x, &y, &z) == 3) {
      ++celebrations;
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << line;
      framing = true;
    } else if (framing && line.find(" follows participant ") != std::string::npos) {
      EXPECT_NE(line.find("other camera"), std::string::npos) << "after the finish: " << line;
      framing = false;
    }
  }
  EXPECT_EQ(celebrations, 1) << "the first race's finish, once";

  // The crash effect watches the player's bike in each race, its crash camera found. The demo's
  // player rides both races without a fall or a hit: the pitch off the jumps' faces and the landings'
  // hard stops are ordinary riding, and the view never cuts to the crash camera.
  ASSERT_GE(run.crashWatchSpins.size(), 2u) << "no crash effect watched the races' bikes (or its crash camera was not found)";
  for (float spin : run.crashWatchSpins) EXPECT_GT(spin, 200.0f) << "above the jumps' pitch";
  int crashCuts = 0;
  for (const std::string& line : run.lines) {
    if (line.rfind("CrashEffect: ", 0) == 0 && line.find("pushes the crash camera") != std::string::npos) {
      ADD_FAILURE() << "a cut to the crash camera in ordinary riding: " << line;
      ++crashCuts;
    }
  }
  EXPECT_EQ(crashCuts, 0);
}

// The start of the first race (the shared demo run's first 6000 frames): every camera line in order,
// the stage lines among them.
std::vector<std::string> RunRaceStart(int& exitCode) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  exitCode = demo.exitCode;
  return demorunlog::DemoLogLines(demo, 6000, "/GAME/STAGE,/CAMERALIB");
}

size_t FindLine(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return std::string::npos;
}

// The race's extra cameras join its cameras as it loads: the track's presentation, a timed set of
// pans, is told the race's end event, and the special replay shot is read, all before the race starts.
TEST(RaceCameraRun, TheRaceLoadBringsTheTrackPreviewWithItsEndEventAndTheSpecialReplayShot) {
  int exitCode = -1;
  const std::vector<std::string> lines = RunRaceStart(exitCode);
  ASSERT_EQ(exitCode, 0);
  const size_t loading = FindLine(lines, "stage: race loading");
  ASSERT_NE(loading, std::string::npos);
  const size_t special = FindLine(lines, "the camera of Data\\Cameras\\ReplaySpecialCamera.xml joins the main record", loading);
  const size_t preview =
      FindLine(lines, "\"TrackPreview\" (3 camera(s)) raises \"Race/Camera/TrackPreview\" when it has played", loading);
  const size_t race = FindLine(lines, "[/GAME/STAGE] info: stage: race", loading + 1);
  ASSERT_NE(special, std::string::npos);
  ASSERT_NE(preview, std::string::npos);
  ASSERT_NE(race, std::string::npos);
  EXPECT_LT(special, race);
  EXPECT_LT(preview, race);
}

// The quick race starts on its lights seen through the start-light camera: its first recorded move
// over the first two phases, the second from the third phase on, then the game's chase camera.
TEST(RaceCameraRun, TheStartLightsAreSeenThroughTheStartLightCameraThenTheChaseCamera) {
  int exitCode = -1;
  const std::vector<std::string> lines = RunRaceStart(exitCode);
  ASSERT_EQ(exitCode, 0);
  const size_t loading = FindLine(lines, "stage: race loading");
  ASSERT_NE(loading, std::string::npos);
  const size_t active = FindLine(lines, "SemaphoreCamera: active over 4 start-light phase(s)", loading);
  ASSERT_NE(active, std::string::npos) << "the lights' four counted phases reach the camera";
  const size_t second = FindLine(lines, "SemaphoreCamera: light phase 2 starts group 1 of 2", active);
  ASSERT_NE(second, std::string::npos);
  size_t race = second;
  while (race < lines.size() && lines[race] != "[/GAME/STAGE] info: stage: race") ++race;
  ASSERT_LT(race, lines.size());
  EXPECT_GT(FindLine(lines, "SemaphoreCamera:", second + 1), race) << "no light phase after the start";
  const size_t chase = FindLine(lines, "chase camera (game camera 0) follows participant", second);
  ASSERT_NE(chase, std::string::npos) << "the game cameras come back after the lights";
  // Before the lights end the view is not the chase camera.
  EXPECT_EQ(FindLine(lines, "chase camera (game camera 0)", active), chase);
  EXPECT_GT(chase, second);
}

// What the close-up cameras did to the bikes' levels of detail over one play.
struct CloseUps {
  int fallBlocks = 0, celebrationBlocks = 0, releasedBlocks = 0, linesUnderFall = 0, linesOutside = 0;
};

// Reads a play's camera level lines: a close-up forces every bike but the player's (whose level 0
// stays) to level 0, and its release gives each of them back to the module's levels; the level of
// detail line under a fall's close-up has every bike in view at level 0, and outside the close-ups
// no bike but the player's is at level 0.
CloseUps ReadCloseUps(const std::vector<std::string>& lines) {
  CloseUps seen;
  const std::string prefix = "[/GCLib/Behaviours/CameraLod] info: behaviour LodSelection: camera ";
  std::string forcedBy;  // the close-up camera in charge, or none
  int forcedCount = 0;
  std::string block;  // the run of camera lines being read
  int blockCount = 0;
  auto endBlock = [&]() {
    if (blockCount == 0) return;
    if (block == "FallCamera: level 0" || block == "CelebrationCamera: level 0") {
      EXPECT_EQ(blockCount, 21) << block << ": every bike but the player's, whose level 0 stays";
      forcedBy = block;
      forcedCount = blockCount;
      seen.fallBlocks += block == "FallCamera: level 0" ? 1 : 0;
      seen.celebrationBlocks += block == "CelebrationCamera: level 0" ? 1 : 0;
    } else if (block.find(": the automatic level") != std::string::npos) {
      EXPECT_EQ(blockCount, forcedCount) << block << ": the bikes the close-up forced, each once";
      forcedBy.clear();
      ++seen.releasedBlocks;
    } else {
      ADD_FAILURE() << "an unexpected camera level: " << block;
    }
    blockCount = 0;
  };
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) {
      const std::string text = line.substr(prefix.size());
      if (blockCount > 0 && text != block) endBlock();
      block = text;
      ++blockCount;
      continue;
    }
    endBlock();
    int inView = 0, objects = 0, levels[4] = {0, 0, 0, 0};
    float x = 0, y = 0, z = 0, nearest = 0;
    if (std::sscanf(line.c_str(),
                    "[/GCLib/Modules/Lod] info: view 0 from (%f, %f, %f): %d of %d objects in view (nearest %f m), at levels "
                    "0-3: %d %d %d %d",
                    &x, &y, &z, &inView, &objects, &nearest, &levels[0], &levels[1], &levels[2], &levels[3]) != 10) {
      continue;
    }
    if (forcedBy == "FallCamera: level 0") {
      ++seen.linesUnderFall;
      EXPECT_EQ(levels[0], inView) << line;
    } else if (forcedBy.empty()) {
      ++seen.linesOutside;
      EXPECT_LE(levels[0], 1) << line;
    }
  }
  endBlock();
  return seen;
}

// The close-up cameras show every bike in full: when the fall camera takes the fallen bike, the 21
// other bikes are forced to level 0 (the player's is there already) and the level-of-detail line
// under it has every bike in view at level 0; when the chase camera comes back they return to the
// module's levels (no bike at level 0 but the player's); the finish's celebration camera forces them
// too. The demo weekend's finishes, and the crash play's fall of the player (whether the player
// falls in the demo weekend is its draw's); the falls of the weekend, if any, are held to the same.
TEST(RaceCameraRun, TheFallAndCelebrationCloseUpsShowEveryBikeInFull) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  const CloseUps weekend =
      ReadCloseUps(demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/GCLib/Behaviours/CameraLod,/GCLib/Modules/Lod"));
  EXPECT_GE(weekend.celebrationBlocks, 1) << "the weekend has a finish";
  EXPECT_GE(weekend.releasedBlocks, weekend.fallBlocks) << "each fall's close-up ends";
  EXPECT_GT(weekend.linesOutside, 10);

  const demorunlog::DemoRunLog& crash = demorunlog::SharedDemoRun(demorunlog::EDemoRun::Crash);
  ASSERT_EQ(crash.exitCode, 0);
  const CloseUps fall =
      ReadCloseUps(demorunlog::DemoLogLines(crash, 0, "/GAME/STAGE,/GCLib/Behaviours/CameraLod,/GCLib/Modules/Lod"));
  // The module's level line comes every 600 frames and a fall's close-up lasts a few seconds, so a
  // fall may have none under it: each one that does is checked above, and the forcing of every
  // other bike is checked on each fall.
  EXPECT_GE(fall.fallBlocks, 1) << "the crash play's player falls";
  EXPECT_GE(fall.releasedBlocks, fall.fallBlocks) << "each fall's close-up ends";
  RecordProperty("LevelLinesUnderAFall", weekend.linesUnderFall + fall.linesUnderFall);
}

}  // namespace racecamera_run

#endif
