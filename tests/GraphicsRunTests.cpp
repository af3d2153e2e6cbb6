// The race world's graphic passes that only a graphics setting turns on, played by the real program:
// the graphics play (the gfx folder: the shipped game with its player's cameras set to ambient
// occlusion) rides a short race, and the demo, with the shipped settings, leaves those passes idle.
// Read from the program's render log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace graphicsrun {

const char kRenderPrefix[] = "[/LIBS/RENDERLIB] debug: ";

struct Texture {
  std::string name;
  int width = 0, height = 0;
};

// `"name" WxH` at the start of `text`; false for "none" or anything else.
bool ReadTexture(const char* text, Texture& out) {
  char name[128] = {};
  if (std::sscanf(text, "\"%127[^\"]\" %dx%d", name, &out.width, &out.height) != 3) return false;
  out.name = name;
  return true;
}

struct OcclusionLine {
  float sphere[3] = {}, aperture = 0, softness = 0, occlusion = 0, distance = 0, farScale = 0;
  Texture depth, normals;
};

bool ReadOcclusion(const std::string& line, OcclusionLine& o) {
  int viewport = -1, used = 0;
  if (std::sscanf(line.c_str(),
                  "ambient occlusion pass Ssao: viewport %d, sphere %f %f %f, aperture %f, softness %f, occlusion %f, "
                  "distance %f, far-plane scale %f, depth %n",
                  &viewport, &o.sphere[0], &o.sphere[1], &o.sphere[2], &o.aperture, &o.softness, &o.occlusion,
                  &o.distance, &o.farScale, &used) != 9 ||
      viewport != 0 || used == 0) {
    return false;
  }
  if (!ReadTexture(line.c_str() + used, o.depth)) return false;
  const size_t normals = line.find(", normals ", static_cast<size_t>(used));
  return normals != std::string::npos && ReadTexture(line.c_str() + normals + 10, o.normals);
}

// The render lines of a run from its race stage on, without their prefix.
std::vector<std::string> RaceRenderLines(const std::vector<std::string>& lines) {
  std::vector<std::string> race;
  bool inRace = false;
  for (const std::string& line : lines) {
    if (line == "[/GAME/STAGE] info: stage: race") inRace = true;
    if (inRace && line.rfind(kRenderPrefix, 0) == 0) race.push_back(line.substr(sizeof kRenderPrefix - 1));
  }
  return race;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// With ambient occlusion on, every race frame first turns the scene's depth around into the
// occlusion's target, then draws the occlusion from it with the cameras' settings: the passes read
// real targets of the frame's size, and every value handed to the engine is finite.
TEST(GraphicsRun, AmbientOcclusionDrawsEveryRaceFrameFromTheInvertedSceneDepth) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the graphics play runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& run = demorunlog::SharedDemoRun(demorunlog::EDemoRun::Graphics);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_FALSE(run.lines.empty());
  EXPECT_NE(run.lines.back().find("ended by quit, exit code 0"), std::string::npos) << run.lines.back();
  const std::vector<std::string> race = RaceRenderLines(run.lines);
  ASSERT_FALSE(race.empty());

  int inverted = 0, occluded = 0, withPatchedSphere = 0, framesOfView = 0;
  bool invertedSinceOcclusion = false;
  Texture invertedInto;
  for (const std::string& line : race) {
    if (StartsWith(line, "sky dome pass SkySection: viewport 0, ")) ++framesOfView;
    if (StartsWith(line, "depth inverter pass DepthInverter: viewport 0, scene depth ")) {
      ++inverted;
      invertedSinceOcclusion = true;
      const char* text = line.c_str() + std::strlen("depth inverter pass DepthInverter: viewport 0, scene depth ");
      Texture depth;
      ASSERT_TRUE(ReadTexture(text, depth)) << "the inverter reads no scene depth: " << line;
      const char* into = std::strstr(text, " into ");
      ASSERT_NE(into, nullptr) << line;
      ASSERT_TRUE(ReadTexture(into + 6, invertedInto)) << "the inverter writes no target: " << line;
      EXPECT_EQ(invertedInto.name, "DepthInverter") << line;
      EXPECT_GT(depth.width, 0) << line;
      EXPECT_EQ(invertedInto.width, depth.width) << "the occlusion's target is the scene's size: " << line;
      EXPECT_EQ(invertedInto.height, depth.height) << line;
      continue;
    }
    if (!StartsWith(line, "ambient occlusion pass ")) continue;
    ++occluded;
    OcclusionLine o;
    ASSERT_TRUE(ReadOcclusion(line, o)) << line;
    EXPECT_TRUE(invertedSinceOcclusion) << "an occlusion drawn before the frame's depth was turned: " << line;
    invertedSinceOcclusion = false;
    EXPECT_EQ(o.depth.name, invertedInto.name) << "the occlusion reads what the inverter wrote: " << line;
    EXPECT_EQ(o.depth.width, invertedInto.width) << line;
    EXPECT_EQ(o.normals.name, "random_normals") << "the track's sampling directions: " << line;
    for (float v : {o.sphere[0], o.sphere[1], o.sphere[2], o.aperture, o.softness, o.occlusion, o.distance, o.farScale}) {
      ASSERT_TRUE(std::isfinite(v)) << line;
      ASSERT_GE(v, 0.0f) << line;
    }
    // Between the shipped defaults and the play's settings, whatever camera blend is on.
    EXPECT_GE(o.sphere[0], 0.1f - 1e-3f) << line;
    EXPECT_LE(o.sphere[2], 0.5f + 1e-3f) << line;
    if (std::fabs(o.sphere[0] - 0.25f) < 1e-3f && std::fabs(o.sphere[2] - 0.5f) < 1e-3f) ++withPatchedSphere;
  }
  // Seconds of riding under the player's camera, every frame of it occluded once.
  EXPECT_GT(occluded, 300) << "frames of the race view: " << framesOfView;
  EXPECT_EQ(inverted, occluded);
  EXPECT_LE(occluded, framesOfView);
  EXPECT_GT(withPatchedSphere, occluded / 2) << "the player's cameras carry the play's sampling sphere";
}

// The graphics play's track makes its terrain height map on the processor: every race frame draws it
// into the shared height-map target over a square around the camera (the target's 240 cells at 2 a
// metre: 120 m), stamped from the ground objects under it, and hands it to the device.
TEST(GraphicsRun, TheRunTimeHeightMapFollowsTheCameraEveryRaceFrame) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the graphics play runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& run = demorunlog::SharedDemoRun(demorunlog::EDemoRun::Graphics);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::vector<std::string> race = RaceRenderLines(run.lines);
  int views = 0, drawn = 0, withObjects = 0, placed = 0;
  float leastX = 1e30f, mostX = -1e30f;
  for (const std::string& line : race) {
    if (StartsWith(line, "sky dome pass SkySection: viewport 0, ")) ++views;
    ASSERT_FALSE(StartsWith(line, "height map HeightmapSection generated")) << "the card's pass is not the track's: " << line;
    if (!StartsWith(line, "run-time height map drawn into ")) continue;
    ++drawn;
    char target[64] = {};
    int objects = -1;
    float x = 0, z = 0, w = 0, d = 0, start = 0, range = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "run-time height map drawn into \"%63[^\"]\": %d objects, rect %f %f %f %f, heights from %f over %f",
                          target, &objects, &x, &z, &w, &d, &start, &range),
              8)
        << line;
    EXPECT_STREQ(target, "HeightMap") << line;
    for (float v : {x, z, w, d, start, range}) ASSERT_TRUE(std::isfinite(v)) << line;
    if (w == 0.0f && d == 0.0f) continue;  // the first frames draw before a square was measured
    ++placed;
    EXPECT_FLOAT_EQ(w, 120.0f) << line;
    EXPECT_FLOAT_EQ(d, 120.0f) << line;
    leastX = std::min(leastX, x);
    mostX = std::max(mostX, x);
    if (objects > 0) ++withObjects;
  }
  EXPECT_GT(placed, 300) << "frames of the race view: " << views;
  EXPECT_GE(placed, drawn - 3);
  EXPECT_GT(withObjects, placed / 2) << "the ground's objects are stamped in";
  EXPECT_GT(mostX - leastX, 100.0f) << "the square moves with the camera along the track";
}

// The shipped settings leave ambient occlusion off: the race world holds both passes, but the demo's
// race frames draw neither.
TEST(GraphicsRun, TheShippedSettingsLeaveAmbientOcclusionIdle) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(demo.exitCode, 0);
  const std::vector<std::string> race =
      RaceRenderLines(demorunlog::DemoLogLines(demo, 3000, "/GAME/STAGE,/LIBS/RENDERLIB"));
  ASSERT_GT(race.size(), 1000u) << "the demo's race frames are drawn";
  for (const std::string& line : race) {
    ASSERT_FALSE(StartsWith(line, "ambient occlusion pass ")) << line;
    ASSERT_FALSE(StartsWith(line, "depth inverter pass ")) << line;
  }
}

// Every bike's front number board flexes on its two springs in the demo's races: each bike finds
// its board, it stands straight on the grid, bends as the bikes ride, and every bend stays finite and
// within what the board's three bones can give (a third of a right angle each way).
TEST(GraphicsRun, EveryBikesNumberBoardFlexesAsItRides) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(demo.exitCode, 0);
  const std::vector<std::string> lines = demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/GCLib/Behaviours/Antenna");
  const std::string prefix = "[/GCLib/Behaviours/Antenna] ";
  int attached = 0, samples = 0, bent = 0, firstRaceSamples = 0, firstRaceStraight = 0;
  bool inRace = false, firstRace = true;
  for (const std::string& line : lines) {
    if (line == "[/GAME/STAGE] info: stage: race") inRace = true;
    if (line == "[/GAME/STAGE] info: stage: results") {
      if (inRace) firstRace = false;
      inRace = false;
    }
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string text = line.substr(prefix.size());
    ASSERT_EQ(text.find("broken off"), std::string::npos) << "no sample damage breaks the board: " << line;
    if (text == "info: 1 antenna(s) on the root item found") {
      ++attached;
      continue;
    }
    float forward = 0, sideways = 0, along = 0, across = 0;
    if (std::sscanf(text.c_str(), "debug: antenna A: bent %f forward, %f sideways (springs %f along, %f across)", &forward,
                    &sideways, &along, &across) != 4) {
      ADD_FAILURE() << "no other antenna line is expected: " << line;
      continue;
    }
    for (float v : {forward, sideways, along, across}) ASSERT_TRUE(std::isfinite(v)) << line;
    EXPECT_LE(std::fabs(forward), 0.5236f) << line;
    EXPECT_LE(std::fabs(sideways), 0.5236f) << line;
    ++samples;
    if (std::fabs(forward) > 0.02f || std::fabs(sideways) > 0.02f) ++bent;
    if (firstRace && firstRaceSamples < 22) {
      // The field's first second: the bikes stand on the grid under the start lights.
      ++firstRaceSamples;
      if (std::fabs(forward) < 1e-3f && std::fabs(sideways) < 1e-3f) ++firstRaceStraight;
    }
  }
  EXPECT_EQ(attached, 22) << "every bike of the field carries its board (the weekend keeps its bikes' models)";
  EXPECT_EQ(firstRaceStraight, 22) << "the boards stand straight on the grid";
  // Minutes of racing, 22 bikes sampled each second (the sanitizer build's play ends inside the first
  // race, after about two minutes): most of the time the boards ride bent.
  EXPECT_GT(samples, 22 * (demo.wholeWeekend ? 300 : 100));
  EXPECT_GT(bent, samples / 2);
}

// Every bike's rear fender shakes with the engine in the demo's races: each bike's fender sets up its
// two bones with the sample's frequency and amplitude and a phase of its own, and every turn handed
// to the bones stays within the amplitude.
TEST(GraphicsRun, EveryBikesRearFenderShakesWithinItsAmplitude) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(demo.exitCode, 0);
  const std::vector<std::string> lines = demorunlog::DemoLogLines(demo, 0, "/GCLib/Behaviours/Vibration");
  const std::string prefix = "[/GCLib/Behaviours/Vibration] ";
  std::vector<float> phases;
  int samples = 0, shaking = 0;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    const char* text = line.c_str() + prefix.size();
    unsigned bones = 0;
    float frequency = 0, amplitude = 0, phase = 0, turn = 0, time = 0, scale = 0;
    if (std::sscanf(text, "info: %u bone(s) vibrate at %f rad/s by %f rad, phase %f", &bones, &frequency, &amplitude,
                    &phase) == 4) {
      EXPECT_EQ(bones, 2u) << line;
      EXPECT_FLOAT_EQ(frequency, 63.0f) << line;
      EXPECT_FLOAT_EQ(amplitude, 0.01f) << line;
      EXPECT_GE(phase, 0.0f) << line;
      EXPECT_LT(phase, 1.0f) << line;
      phases.push_back(phase);
    } else if (std::sscanf(text, "debug: vibration: turned %f rad at time %f, scale %f", &turn, &time, &scale) == 3) {
      ASSERT_TRUE(std::isfinite(turn) && std::isfinite(time) && std::isfinite(scale)) << line;
      EXPECT_LE(std::fabs(turn), 0.01f * std::fabs(scale) + 1e-6f) << line;
      ++samples;
      if (std::fabs(turn) > 1e-4f) ++shaking;
    } else {
      ADD_FAILURE() << "no other vibration line is expected: " << line;
    }
  }
  ASSERT_EQ(phases.size(), 22u) << "every bike of the field";
  std::sort(phases.begin(), phases.end());
  EXPECT_EQ(std::adjacent_find(phases.begin(), phases.end()), phases.end()) << "each bike shakes in a phase of its own";
  EXPECT_GT(samples, 22 * (demo.wholeWeekend ? 300 : 100)) << "minutes of racing (the sanitizer build's play: about two)";
  EXPECT_GT(shaking, samples / 2) << "the fenders shake while the bikes race";
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game folder's program with the application-data folder given; its standard error.
std::string RunGame(const std::string& appData, int frames) {
  const std::string log = appData + "/stderr.txt";
  const std::string command = "cd '" + std::string(ZEPH_BUILD_DIR) + "/game' && ZEPH_APPDATA='" + appData +
                              "' ZEPH_LOG=/LIBS/RENDERLIB ./zeph --fixed-step --frames " + std::to_string(frames) +
                              " >/dev/null 2>'" + log + "'";
  const int status = std::system(command.c_str());
  std::string errors = ReadWhole(log);
  if (status != 0) errors += "\n(exit status " + std::to_string(status) + ")";
  return errors;
}

// The launcher's video settings as its video page writes them ("Config.ini": the resolution and the
// "FSAA" choice, 0, 2 or 4) size the render targets the game draws into: the scene 16:9 at the chosen
// width, supersampled by the choice (2: double width, 4: double width and height), and the 2D
// targets at the screen's own size.
TEST(GraphicsRun, TheLaunchersVideoSettingsSizeTheRenderTargets) {
  char pattern[] = "/tmp/zeph_gfx_settings_XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  ASSERT_NE(folder, nullptr);
  const std::string appData = folder;
  // A first start leaves the launcher's files as a player's first Play does.
  const std::string first = RunGame(appData, 10);
  ASSERT_NE(first.find("exit code 0"), std::string::npos) << first;
  const std::string ini = appData + "/Corvane/Trelmo/Config.ini";
  const std::string shipped = ReadWhole(ini);
  for (const char* key : {"\nMultisampleQuality=0", "\nWidth=1024", "\nHeight=768"}) {
    ASSERT_NE(shipped.find(key), std::string::npos) << key << " in\n" << shipped;
  }
  struct Case {
    const char* quality;
    const char* width;
    const char* height;
    const char* scene;  // the scene target's size
    int supersampling;
    const char* screen;  // the 2D targets' size
  };
  for (const Case& c : {Case{"0", "1024", "768", "1024x576", 0, "1024x576"}, Case{"2", "1280", "720", "2560x720", 1, "1280x720"},
                        Case{"4", "1280", "720", "2560x1440", 2, "1280x720"}}) {
    SCOPED_TRACE(std::string("FSAA ") + c.quality + " at " + c.width + "x" + c.height);
    std::string text = shipped;
    text.replace(text.find("\nMultisampleQuality=0"), 21, std::string("\nMultisampleQuality=") + c.quality);
    text.replace(text.find("\nWidth=1024"), 11, std::string("\nWidth=") + c.width);
    text.replace(text.find("\nHeight=768"), 11, std::string("\nHeight=") + c.height);
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
    const std::string run = RunGame(appData, 30);
    EXPECT_NE(run.find("exit code 0"), std::string::npos) << run;
    EXPECT_NE(run.find(std::string("render target 0 \"SceneTarget\" ") + c.scene + " format"), std::string::npos) << run;
    EXPECT_NE(run.find(std::string("scene ") + c.scene + ", supersampling " + std::to_string(c.supersampling)),
              std::string::npos)
        << run;
    EXPECT_NE(run.find(std::string("render target 8 \"Flinx2dColorTextureAA\" ") + c.screen + " format"), std::string::npos)
        << run;
    EXPECT_EQ(run.find("cannot be created"), std::string::npos) << run;
  }
  std::error_code ec;
  std::filesystem::remove_all(appData, ec);
}

}  // namespace graphicsrun

#endif  // ZEPH_BUILD_DIR
