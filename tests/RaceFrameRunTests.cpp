// The race as the player sees it on the screen: the demo game folder takes the quick race through the
// menus, and once the race is up every frame draws the track, the sky, the clouds, the environment
// map and the reflection. Read from the program's render log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace raceframe {

struct FrameRun {
  int exitCode = -1;
  std::vector<std::string> raceLines;  // render lines from the race stage on
  std::vector<std::string> loadingLines;  // the race loading's lines
  std::vector<std::string> lodLines;      // the level-of-detail module's lines
  std::vector<std::string> worldModuleLines;  // the camera observer's, water's and screens' lines
  std::vector<std::string> riderLines;        // the rider animation's lines
};

// A shared demo run's first 3000 frames (the race starts within the first 1800: the demo sets its
// realism options before the quick race), with the stage and render lines; its lines from the race
// stage on.
FrameRun RunRaceFrames(demorunlog::EDemoRun which) {
  FrameRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(which);
  run.exitCode = demo.exitCode;
  // The second play logs the frames only: the loading's and modules' lines are the first's.
  const std::string contexts = which == demorunlog::EDemoRun::First
                                   ? "/GAME/STAGE,/LIBS/RENDERLIB,/GAME/RACE/LOADING,/GCLib/Modules/Lod,/GCLib/Modules/"
                                     "CameraObserver,/GCLib/Modules/Water,/GCLib/Modules/RealtimeScreen,/GAME3D/ANIMATION/RIDER"
                                   : "/GAME/STAGE,/LIBS/RENDERLIB";
  bool race = false;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 3000, contexts)) {
    if (line == "[/GAME/STAGE] info: stage: race") race = true;
    const std::string prefix = "[/LIBS/RENDERLIB] debug: ";
    if (race && line.rfind(prefix, 0) == 0) run.raceLines.push_back(line.substr(prefix.size()));
    const std::string loading = "[/GAME/RACE/LOADING] info: ";
    if (line.rfind(loading, 0) == 0) run.loadingLines.push_back(line.substr(loading.size()));
    const std::string rider = "[/GAME3D/ANIMATION/RIDER] info: ";
    if (line.rfind(rider, 0) == 0) run.riderLines.push_back(line.substr(rider.size()));
    const std::string lod = "[/GCLib/Modules/Lod] info: ";
    if (race && line.rfind(lod, 0) == 0) run.lodLines.push_back(line.substr(lod.size()));
    for (const char* module : {"[/GCLib/Modules/CameraObserver] info: ", "[/GCLib/Modules/Water] info: ",
                               "[/GCLib/Modules/RealtimeScreen] info: "}) {
      // The camera follows the player from the loading on, before the grid places his bike.
      const bool observer = std::strncmp(module, "[/GCLib/Modules/CameraObserver]", 31) == 0;
      if (line.rfind(module, 0) == 0 && (race || !observer)) run.worldModuleLines.push_back(line);
    }
  }
  return run;
}

const FrameRun& RaceRun() {
  static const FrameRun run = RunRaceFrames(demorunlog::EDemoRun::First);
  return run;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

std::string FirstLines(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < count; ++i) text += lines[i] + "\n";
  return text;
}

// Every race frame runs each of the race's scenes once: the race view with its sky dome and clouds,
// the mirrored sky of the reflection, the environment map and the reflection itself; the sky box
// stands in the race view and in each environment-map face drawn.
TEST(RaceFrame, EveryRaceFrameDrawsTheSkyTheCloudsTheEnvironmentMapAndTheReflection) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<std::string>& lines = run.raceLines;
  const size_t frames = LinesStartingWith(lines, "sky dome pass SkySection: viewport 0, ").size();
  // Well over a thousand race frames: the race is shown from its first frames on.
  ASSERT_GT(frames, 1000u) << FirstLines(lines, 60);
  for (const char* perFrame : {"sky dome pass ReflectionSkySection: viewport 0, 466 vertices in 1 passes of SkyGradient, reflected",
                               "cloud pass CloudSection: viewport 0, ", "environment map RaceEnvMap: 2 faces",
                               "reflection RaceReflection: 3 passes into DynamicReflection",
                               "culled pass OpaqueSection: viewport 0, ", "terrain pass TerrainSection: viewport 0 rings ",
                               "height map HeightmapSection generated: "}) {
    EXPECT_EQ(LinesStartingWith(lines, perFrame).size(), frames) << perFrame << "\n" << FirstLines(lines, 60);
  }
  // The race view's sky box, and one in each of the two faces of the environment map.
  EXPECT_EQ(LinesStartingWith(lines, "sky box pass SkyboxSection: viewport 0, 1 objects").size(), 3 * frames);
}

// What the frames show: the track's objects along the lap, clouds of the track's sixteen in the sky
// in nearly every frame, and the clouds' shadows laid into the reflection over the track's extent.
TEST(RaceFrame, TheTrackAndTheCloudsAreInThePicture) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  int framesWithTrack = 0, framesWithClouds = 0, framesWithShadows = 0;
  const std::vector<std::string> opaque = LinesStartingWith(run.raceLines, "culled pass OpaqueSection: viewport 0, ");
  for (const std::string& line : opaque) {
    int drawn = 0, objects = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "culled pass OpaqueSection: viewport 0, %d of %d objects drawn", &drawn, &objects), 2) << line;
    if (drawn > 0) ++framesWithTrack;
  }
  for (const std::string& line : LinesStartingWith(run.raceLines, "cloud pass CloudSection: viewport 0, ")) {
    int shown = 0, total = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "cloud pass CloudSection: viewport 0, %d of %d clouds shown", &shown, &total), 2) << line;
    EXPECT_EQ(total, 16) << line;
    if (shown > 0) ++framesWithClouds;
  }
  for (const std::string& line : LinesStartingWith(run.raceLines, "reflection RaceReflection: ")) {
    if (line.find("cloud shadows drawn") != std::string::npos) ++framesWithShadows;
  }
  ASSERT_FALSE(opaque.empty());
  const int frames = static_cast<int>(opaque.size());
  // The camera follows a rider round the track: the start gate, the flag pole and the generator come
  // into the picture along the lap.
  EXPECT_GT(framesWithTrack, 0);
  EXPECT_GT(framesWithClouds, frames * 9 / 10);
  EXPECT_GT(framesWithShadows, frames * 9 / 10);
}

// The race is ridden by bikes and riders a player can see: the loading gives each of the 22 riders'
// bike-and-rider graphics to the race world and to its vehicle, and the race frames draw them in the
// pass of the vehicles and riders.
TEST(RaceFrame, EveryRiderAndBikeOfTheGridIsInTheRaceWorldAndDrawn) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  auto logged = [&run](const std::string& text) {
    for (const std::string& line : run.loadingLines) {
      if (line == text) return true;
    }
    return false;
  };
  std::string loading;
  for (const std::string& line : run.loadingLines) loading += line + "\n";
  EXPECT_TRUE(logged("Load Vehicle And Track")) << loading;
  EXPECT_TRUE(logged("23 race resource(s) given to the world")) << loading;  // 22 pairs and the track
  EXPECT_TRUE(logged("End of Load Vehicle And Track")) << loading;
  EXPECT_TRUE(logged("22 of 22 vehicle(s) linked to their bike and rider graphics")) << loading;
  // Each rider rides on his bike's rider position, not at the world origin.
  EXPECT_TRUE(logged("22 of 22 rider(s) placed on their bike's rider position")) << loading;
  // And reaches for its grips and foot rests: the targets are where the MX250 has them, in the frame
  // of the rider on the bike, wherever the bike stands on the grid.
  EXPECT_TRUE(logged("22 of 22 rider(s) reach their bike's handles and foot rests")) << loading;
  std::set<std::string> reaching;
  for (const std::string& line : run.riderLines) {
    const size_t at = line.find(" reaches for his handles at ");
    if (at == std::string::npos) continue;
    reaching.insert(line.substr(0, at));
    EXPECT_EQ(line.substr(at), " reaches for his handles at (0.38, 1.14, 0.44) and (-0.38, 1.14, 0.44), his foot rests at "
                               "(0.20, 0.38, -0.12) and (-0.20, 0.38, -0.12)");
  }
  EXPECT_EQ(reaching.size(), 22u);
  const std::vector<std::string> dynamic = LinesStartingWith(run.raceLines, "sorted pass DynamicSection: viewport 0, ");
  ASSERT_FALSE(dynamic.empty());
  int framesDrawingRiders = 0, fewestObjects = -1;
  for (const std::string& line : dynamic) {
    int objects = 0, drawn = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "sorted pass DynamicSection: viewport 0, %d objects, %d items drawn", &objects, &drawn), 2) << line;
    if (fewestObjects < 0 || objects < fewestObjects) fewestObjects = objects;
    if (drawn > 0) ++framesDrawingRiders;
  }
  // Each pair brings at least its bike's body and its rider's body.
  EXPECT_GE(fewestObjects, 22 * 2);
  EXPECT_GT(framesDrawingRiders, static_cast<int>(dynamic.size()) * 9 / 10);
}

// The race's level-of-detail module measures every bike of the grid in the race view and gives the
// bikes in view their levels: never more than ten at level 1 nor fourteen at level 2, none at level
// 0 but the player's own bike.
TEST(RaceFrame, EveryBikeOfTheGridGetsItsLevelOfDetailInTheRaceView) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_GE(run.lodLines.size(), 2u) << "a line every 600 frames of the race";
  int seen = 0;
  for (const std::string& line : run.lodLines) {
    float x = 0, y = 0, z = 0, nearest = 0;
    int inView = 0, objects = 0, levels[4] = {0, 0, 0, 0};
    ASSERT_EQ(std::sscanf(line.c_str(), "view 0 from (%f, %f, %f): %d of %d objects in view (nearest %f m), at levels 0-3: %d %d %d %d",
                          &x, &y, &z, &inView, &objects, &nearest, &levels[0], &levels[1], &levels[2], &levels[3]),
              10)
        << line;
    EXPECT_EQ(objects, 22) << line;
    EXPECT_EQ(levels[0] + levels[1] + levels[2] + levels[3], inView) << line;
    EXPECT_LE(levels[0], 1) << line;
    EXPECT_LE(levels[1], 10) << line;
    EXPECT_LE(levels[2], 14) << line;
    seen += inView;
  }
  EXPECT_GT(seen, 0) << "the race camera shows bikes";
}

// The player's view carries the game cameras' after-effects, and the world learns where the followed
// bike and every wheel are; the big screen by the straight shows the race while the camera is near.
TEST(RaceFrame, TheCamerasAfterEffectsAndTheBikesReachTheRaceWorld) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  const size_t frames = LinesStartingWith(run.raceLines, "sky dome pass SkySection: viewport 0, ").size();
  ASSERT_GT(frames, 1000u);
  const std::vector<std::string> taken =
      LinesStartingWith(run.raceLines, "world GameWorld: viewport 0 takes the camera's after-effects (depth of field 0.40, motion blur on)");
  EXPECT_GT(taken.size(), frames * 9 / 10) << FirstLines(run.raceLines, 80);
  for (const char* pass : {"MotionBlur", "Bloom", "DepthOfField", "Mixer"}) {
    const std::string drawn = std::string("after-effect pass ") + pass + ": viewport 0 drawn by its effect";
    EXPECT_GT(LinesStartingWith(run.raceLines, drawn).size(), frames * 9 / 10) << pass;
  }
  int observed = 0, wheels = 0, screens = 0, screenOn = 0;
  for (const std::string& line : run.worldModuleLines) {
    float x = 0, y = 0, z = 0, length = 0;
    int participant = -1, bikes = 0, contacts = 0;
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/CameraObserver] info: the world observes participant %d at (%f, %f, %f), chassis %f m long (%d bikes known)",
                    &participant, &x, &y, &z, &length, &bikes) == 6) {
      ++observed;
      EXPECT_GE(participant, 0) << line;
      EXPECT_EQ(bikes, 22) << line;
      EXPECT_GT(length, 1.0f) << "the sample bike's chassis box: " << line;
      EXPECT_GT(x * x + z * z, 1.0f) << "on the track, not at the origin: " << line;
    }
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/Water] info: %d wheel contacts of %d bikes", &contacts, &bikes) == 2) {
      ++wheels;
      EXPECT_EQ(contacts, 44) << line;
      EXPECT_EQ(bikes, 22) << line;
    }
    if (line.find("1 realtime screen(s) show target 64 (present)") != std::string::npos) ++screens;
    if (line.find("the screen pass is on: a camera is near a screen") != std::string::npos) ++screenOn;
  }
  EXPECT_GE(observed, 2) << "a line every 600 frames";
  EXPECT_GE(wheels, 2);
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(screenOn, 1);
}

// The same play draws the same frames.
TEST(RaceFrame, TwoRunsDrawTheSameFrames) {
  const FrameRun& first = RaceRun();
  const FrameRun second = RunRaceFrames(demorunlog::EDemoRun::Second);
  ASSERT_EQ(second.exitCode, 0);
  ASSERT_EQ(first.raceLines.size(), second.raceLines.size());
  for (size_t i = 0; i < first.raceLines.size(); ++i) ASSERT_EQ(first.raceLines[i], second.raceLines[i]) << "line " << i;
}

}  // namespace raceframe

#endif
