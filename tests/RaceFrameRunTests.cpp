// The race as the player sees it on the screen: the demo game folder takes the quick race through the
// menus, and once the race is up every frame draws the track, the sky, the clouds, the environment
// map and the reflection. Read from the program's render log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  std::vector<std::string> animLodLines;  // the riders' level-of-detail module's lines
  std::vector<std::string> worldModuleLines;  // the camera observer's, water's and screens' lines
  std::vector<std::string> riderLines;        // the rider animation's lines
  std::vector<std::string> afterEffectLines;  // the race cameras' after-effect set-up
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
                                   ? "/GAME/STAGE,/LIBS/RENDERLIB,/GAME/RACE/LOADING,/GCLib/Modules/Lod,/GCLib/Modules/AnimLod,/GCLib/Modules/"
                                     "CameraObserver,/GCLib/Modules/Water,/GCLib/Modules/RealtimeScreen,/GAME3D/ANIMATION/RIDER,"
                                     "/CAMERALIB"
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
    const std::string afx = "[/CAMERALIB] info: race after-effects: ";
    if (line.rfind(afx, 0) == 0) run.afterEffectLines.push_back(line.substr(afx.size()));
    const std::string lod = "[/GCLib/Modules/Lod] info: ";
    if (race && line.rfind(lod, 0) == 0) run.lodLines.push_back(line.substr(lod.size()));
    const std::string animLod = "[/GCLib/Modules/AnimLod] info: ";
    if (race && line.rfind(animLod, 0) == 0) run.animLodLines.push_back(line.substr(animLod.size()));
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

// The environment map of a frame: its centre, the faces drawn with their cameras and the sky box
// each face shows, and the race view's own sky box after it.
struct EnvMapFrame {
  int mask = 0;
  float centre[3] = {0, 0, 0};
  struct Face {
    int face = -1;
    float from[3] = {0, 0, 0};
    int towards[3] = {0, 0, 0};
    bool skyBox = false;
    float skyBoxAt[2] = {0, 0};
  };
  std::vector<Face> faces;
  bool viewSkyBox = false;
  float viewSkyBoxAt[2] = {0, 0};
};

std::vector<EnvMapFrame> EnvMapFrames(const std::vector<std::string>& lines) {
  std::vector<EnvMapFrame> frames;
  EnvMapFrame pending;
  bool inFace = false;
  for (const std::string& line : lines) {
    EnvMapFrame::Face face;
    int faces = 0;
    float x = 0, z = 0;
    if (std::sscanf(line.c_str(), "environment map RaceEnvMap: face %d seen from (%f, %f, %f) towards (%d, %d, %d)", &face.face,
                    &face.from[0], &face.from[1], &face.from[2], &face.towards[0], &face.towards[1], &face.towards[2]) == 7) {
      pending.faces.push_back(face);
      inFace = true;
    } else if (std::sscanf(line.c_str(), "environment map RaceEnvMap: %d faces (mask 0x%x) around (%f, %f, %f)", &faces,
                           &pending.mask, &pending.centre[0], &pending.centre[1], &pending.centre[2]) == 5) {
      frames.push_back(pending);
      pending = EnvMapFrame();
      inFace = false;
    } else if (std::sscanf(line.c_str(), "sky box pass SkyboxSection: viewport 0, 1 objects around (%f, %f)", &x, &z) == 2) {
      EnvMapFrame::Face* drawnIn = inFace && !pending.faces.empty() ? &pending.faces.back() : nullptr;
      if (drawnIn != nullptr && !drawnIn->skyBox) {
        drawnIn->skyBox = true;
        drawnIn->skyBoxAt[0] = x;
        drawnIn->skyBoxAt[1] = z;
      } else if (!frames.empty() && !frames.back().viewSkyBox) {
        frames.back().viewSkyBox = true;
        frames.back().viewSkyBoxAt[0] = x;
        frames.back().viewSkyBoxAt[1] = z;
      }
    }
  }
  return frames;
}

// The environment map is captured at the followed bike, not at the track's origin: each frame two
// opposite faces turn (k and k + 3, all six in three frames), every face camera stands at the capture
// point looking along its own axis, and the sky box drawn into the face is centred on that camera.
// The race view's sky box is centred on the race camera, which rides near the bike round the lap.
TEST(RaceFrame, TheEnvironmentMapAndTheSkyAreCentredOnTheViewers) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<EnvMapFrame> frames = EnvMapFrames(run.raceLines);
  ASSERT_GT(frames.size(), 1000u) << FirstLines(run.raceLines, 60);
  static const int kAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  int seen[6] = {0, 0, 0, 0, 0, 0};
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  int atOrigin = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const EnvMapFrame& frame = frames[i];
    ASSERT_EQ(frame.faces.size(), 2u) << "frame " << i;
    EXPECT_EQ(frame.faces[1].face, frame.faces[0].face + 3) << "frame " << i;
    int mask = 0;
    for (const EnvMapFrame::Face& face : frame.faces) {
      ASSERT_TRUE(face.face >= 0 && face.face < 6) << "frame " << i;
      mask |= 1 << face.face;
      ++seen[face.face];
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(face.from[a], frame.centre[a], 0.11f) << "frame " << i << " face " << face.face;
        EXPECT_EQ(face.towards[a], kAxes[face.face][a]) << "frame " << i << " face " << face.face;
      }
      ASSERT_TRUE(face.skyBox) << "frame " << i << " face " << face.face;
      EXPECT_NEAR(face.skyBoxAt[0], face.from[0], 0.11f) << "frame " << i;
      EXPECT_NEAR(face.skyBoxAt[1], face.from[2], 0.11f) << "frame " << i;
    }
    EXPECT_EQ(mask, frame.mask) << "frame " << i;
    if (i > 0) {
      EXPECT_NE(frame.faces[0].face, frames[i - 1].faces[0].face) << "the faces turn: frame " << i;
    }
    if (std::fabs(frame.centre[0]) < 0.05f && std::fabs(frame.centre[1]) < 0.05f && std::fabs(frame.centre[2]) < 0.05f) ++atOrigin;
    ASSERT_TRUE(frame.viewSkyBox) << "frame " << i;
    const float dx = frame.viewSkyBoxAt[0] - frame.centre[0], dz = frame.viewSkyBoxAt[1] - frame.centre[2];
    EXPECT_LT(dx * dx + dz * dz, 30.0f * 30.0f) << "the race camera is near the bike it follows: frame " << i;
    minX = std::min(minX, frame.viewSkyBoxAt[0]);
    maxX = std::max(maxX, frame.viewSkyBoxAt[0]);
    minZ = std::min(minZ, frame.viewSkyBoxAt[1]);
    maxZ = std::max(maxZ, frame.viewSkyBoxAt[1]);
  }
  for (int face = 0; face < 6; ++face) EXPECT_GT(seen[face], static_cast<int>(frames.size()) / 4) << "face " << face;
  EXPECT_EQ(atOrigin, 0);
  // Round the lap the sky goes along with the camera.
  EXPECT_GT(std::max(maxX - minX, maxZ - minZ), 100.0f);
}

// The clouds drift across the sky with the wind: frame after frame, the first cloud shown moves on
// by a small step in azimuth (the sample sky's clouds at most 0.05 rad/s).
TEST(RaceFrame, TheCloudsDriftBetweenFrames) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  int previousCloud = -1, pairs = 0, moved = 0;
  float previousAzimuth = 0.0f, drift = 0.0f;
  for (const std::string& line : LinesStartingWith(run.raceLines, "cloud pass CloudSection: viewport 0, ")) {
    int shown = 0, total = 0, cloud = -1;
    unsigned vertices = 0, triangles = 0;
    float azimuth = 0.0f;
    ASSERT_EQ(std::sscanf(line.c_str(), "cloud pass CloudSection: viewport 0, %d of %d clouds shown, %u vertices, %u triangles, first cloud %d at azimuth %f",
                          &shown, &total, &vertices, &triangles, &cloud, &azimuth), 6) << line;
    if (cloud >= 0 && cloud == previousCloud) {
      float step = azimuth - previousAzimuth;
      if (step < -3.1415927f) step += 6.2831855f;  // across the full turn
      ++pairs;
      if (step > 0.0f) ++moved;
      EXPECT_LT(std::fabs(step), 0.05f / 60.0f + 1e-4f) << line;
      drift += step;
    }
    previousCloud = cloud;
    previousAzimuth = azimuth;
  }
  ASSERT_GT(pairs, 1000);
  EXPECT_GT(moved, pairs * 9 / 10);
  EXPECT_GT(drift, 0.1f);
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
  // And holds them: over his first 300 frames in the riding pose each rider's drawn hands are on
  // the grips (within 2 cm) nearly all the time; a handlebar thrown forward at the start stretches
  // an arm by a few centimetres. His feet leave the rests only while he stands up over the bars
  // on the launch's first wheelies (the leg is too short by up to 9 cm): a rider bumped from behind
  // into a wheelie stands there longest, holding the front down. The field sits on them otherwise.
  std::set<std::string> holding;
  std::vector<int> feet;
  for (const std::string& line : run.riderLines) {
    int vehicle = -1, frames = 0, handsOn = 0, feetOn = 0;
    float handsOff = -1.0f, feetOff = -1.0f;
    if (std::sscanf(line.c_str(),
                    "rider of vehicle %d rode %d frame(s): his hands on the grips in %d (at most %f m off), his feet on the "
                    "foot rests in %d (at most %f m off)",
                    &vehicle, &frames, &handsOn, &handsOff, &feetOn, &feetOff) != 6) {
      continue;
    }
    holding.insert(std::to_string(vehicle));
    EXPECT_EQ(frames, 300) << line;
    EXPECT_GE(handsOn, 270) << line;
    EXPECT_LT(handsOff, 0.2f) << line;
    EXPECT_GE(feetOn, 150) << line;
    EXPECT_LT(feetOff, 0.12f) << line;
    feet.push_back(feetOn);
  }
  EXPECT_EQ(holding.size(), 22u);
  ASSERT_FALSE(feet.empty());
  std::sort(feet.begin(), feet.end());
  EXPECT_GE(feet[feet.size() / 2], 200) << "the field's feet off the rests beyond the launch";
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

// The riders' levels per camera: the player's rider and the three nearest are drawn and animated in
// full, the others in view at level 1, those out of view at no level; who rides in full changes as
// the pack passes the camera. Every rider is still posed in full, so each drawn rider holds his grips.
TEST(RaceFrame, TheRidersNearestTheCameraAreAnimatedInFullAndEveryDrawnRiderHoldsHisGrips) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_GE(run.animLodLines.size(), 2u) << "a line every 600 frames of the race";
  std::set<std::string> fullSets;
  int mostFull = 0;
  for (const std::string& line : run.animLodLines) {
    float x = 0, y = 0, z = 0;
    int inView = 0, riders = 0, drawn[4] = {}, animated[4] = {};
    char full[256] = "";
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "riders of view 0 from (%f, %f, %f): %d of %d in view, drawn at levels 0-3: %d %d %d %d, animated at "
                          "levels 0-3: %d %d %d %d; in full: vehicles %255[^\n]",
                          &x, &y, &z, &inView, &riders, &drawn[0], &drawn[1], &drawn[2], &drawn[3], &animated[0], &animated[1],
                          &animated[2], &animated[3], full),
              14)
        << line;
    EXPECT_EQ(riders, 22) << line;
    EXPECT_EQ(animated[0] + animated[1] + animated[2] + animated[3], riders) << line;
    EXPECT_LE(animated[0], 4) << line;
    // Every rider in view has his slot (the player's rides in full wherever he is), those out of
    // view are at no level.
    EXPECT_EQ(animated[3], 0) << line;
    EXPECT_GE(animated[0] + animated[1], inView) << line;
    EXPECT_LE(animated[0] + animated[1], inView + 1) << line;
    EXPECT_EQ(drawn[0] + drawn[1], inView) << line;
    EXPECT_LE(drawn[0], 4) << line;
    // The player's own rider always rides in full.
    const std::string vehicles = std::string(" ") + full + " ";
    EXPECT_NE(vehicles.find(" 21 "), std::string::npos) << line;
    fullSets.insert(full);
    mostFull = std::max(mostFull, animated[0]);
  }
  EXPECT_EQ(mostFull, 4);
  EXPECT_GE(fullSets.size(), 2u) << "the riders in full change as the pack passes the camera";

  std::set<int> holding;
  int framesAtFull = 0, framesDrawn = 0;
  for (const std::string& line : run.riderLines) {
    int vehicle = -1, drawnFrames = 0, fullFrames = 0, handsOn = 0;
    float handsOff = -1.0f;
    if (std::sscanf(line.c_str(),
                    "rider of vehicle %d drawn animated in %d of those frame(s), %d at animation level 0: his drawn hands on the "
                    "grips in %d (at most %f m off)",
                    &vehicle, &drawnFrames, &fullFrames, &handsOn, &handsOff) != 5) {
      continue;
    }
    holding.insert(vehicle);
    EXPECT_LE(drawnFrames, 300) << line;
    EXPECT_LE(fullFrames, drawnFrames) << line;
    EXPECT_GE(handsOn * 10, drawnFrames * 9) << line;
    EXPECT_LT(handsOff, 0.2f) << line;
    framesAtFull += fullFrames;
    framesDrawn += drawnFrames;
  }
  EXPECT_EQ(holding.size(), 22u);
  EXPECT_GT(framesAtFull, 300) << "the player and the riders near him are drawn in full";
  EXPECT_GT(framesDrawn, framesAtFull) << "and the others at a lower level";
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
  EXPECT_GT(LinesStartingWith(run.raceLines, "vignetting pass Vignetting: viewport 0, radial from ").size(), frames * 9 / 10);
  // The bikes' exhausts shimmer in the heat pass when the camera is near them.
  int heatFrames = 0;
  for (const std::string& line : LinesStartingWith(run.raceLines, "heat pass HeatDistortion: ")) {
    int drawn = 0, sources = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "heat pass HeatDistortion: %d of %d sources drawn", &drawn, &sources), 2) << line;
    EXPECT_LE(drawn, sources) << line;
    if (drawn > 0) ++heatFrames;
  }
  EXPECT_GT(heatFrames, 50);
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

// The race's cameras take the sample track's own look through its descriptor in the demo's clear
// weather: the haze over the valley and the sun's glow are combined into every race frame; no rain
// falls and no drops run down the lens under a clear sky.
TEST(RaceFrame, TheTracksHazeAndTheSunsGlowAreInThePictureAndNoRainFalls) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.afterEffectLines.empty());
  const std::string& setup = run.afterEffectLines.front();
  EXPECT_EQ(setup.rfind("track \"SampleTrack\", weather \"Clear\", track file ", 0), 0u) << setup;
  EXPECT_NE(setup.find("AfxParamsTrack.xml, 3 parameter file(s)"), std::string::npos) << setup;
  const size_t frames = LinesStartingWith(run.raceLines, "sky dome pass SkySection: viewport 0, ").size();
  ASSERT_GT(frames, 1000u);
  EXPECT_GT(LinesStartingWith(run.raceLines, "after-effect pass Flare: viewport 0 drawn by its effect").size(), frames * 9 / 10);
  size_t hazy = 0, glowing = 0;
  for (const std::string& line : LinesStartingWith(run.raceLines, "mixer: viewport 0 combines")) {
    if (line.find(" haze") != std::string::npos) ++hazy;
    if (line.find(" radial-glow") != std::string::npos) ++glowing;
  }
  EXPECT_GT(hazy, frames * 9 / 10);
  EXPECT_GT(glowing, frames * 9 / 10);
  EXPECT_TRUE(LinesStartingWith(run.raceLines, "after-effect pass Rain:").empty());
  EXPECT_TRUE(LinesStartingWith(run.raceLines, "after-effect pass WaterDrops:").empty());
}

// The sun in the lens: every race frame first measures how much of the sun the scene hides, far out
// along the light above the track, and the track's three lens flares show along the sun's line in
// the demo's clear weather.
TEST(RaceFrame, TheSceneMeasuresTheSunAndItsLensFlaresShowUnderAClearSky) {
  const FrameRun& run = RaceRun();
  ASSERT_EQ(run.exitCode, 0);
  const size_t frames = LinesStartingWith(run.raceLines, "sky dome pass SkySection: viewport 0, ").size();
  ASSERT_GT(frames, 1000u);
  const std::vector<std::string> measured =
      LinesStartingWith(run.raceLines, "flare pass Flare: viewport 0 measures how much of the sun at (");
  EXPECT_GT(measured.size(), frames * 9 / 10);
  for (const std::string& line : measured) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(line.c_str(), "flare pass Flare: viewport 0 measures how much of the sun at (%f, %f, %f)", &x, &y, &z), 3)
        << line;
    EXPECT_GT(y, 100.0f) << "the sun stands high over the track: " << line;
  }
  // The flares are built while the race loads, once the race cameras hand the world their look.
  std::vector<std::string> flares;
  for (const std::string& line : demorunlog::DemoLogLines(demorunlog::SharedDemoRun(demorunlog::EDemoRun::First), 3000,
                                                          "/LIBS/RENDERLIB")) {
    const std::string prefix = "[/LIBS/RENDERLIB] debug: ";
    if (line.rfind(prefix + "flare pass Flare: viewport 0 shows ", 0) == 0) flares.push_back(line.substr(prefix.size()));
  }
  ASSERT_FALSE(flares.empty());
  EXPECT_EQ(flares.back(), "flare pass Flare: viewport 0 shows 3 lens flare(s) along the sun's line (3 named)");
}

// The rear-view mirror hangs on the player's view: in each race its camera is placed from the race
// camera of viewport 0 every frame, looking the other way, goes round the lap with it, and sees the
// banners standing beside the track behind the starting grid.
TEST(RaceFrame, TheMirrorLooksBackFromThePlayersViewAndSeesTheBannersBehindTheGrid) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(demo.exitCode, 0);
  int hung = 0, placements = 0, racing = 0, sawBanners = 0, races = 0;
  bool replaying = false;
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  const std::string prefix = "[/GAME3D/REARVIEW] info: rear-view mirror of \"RaceRearviewMirror\": ";
  for (const std::string& line : demorunlog::DemoLogLines(demo, 0, "/GAME3D/REARVIEW,/LIBS/replayPlay")) {
    if (line.find("[/LIBS/replayPlay] info: the replay starts") == 0) replaying = true;
    if (line.find("[/LIBS/replayPlay] info: back from the replay") == 0) replaying = false;
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string rest = line.substr(prefix.size());
    float p[3], look[3], view[3];
    int count = 0;
    if (std::sscanf(rest.c_str(), "hangs on the camera of view 0 at (%f, %f, %f), looking (%f, %f, %f) against the view's (%f, %f, %f)",
                    &p[0], &p[1], &p[2], &look[0], &look[1], &look[2], &view[0], &view[1], &view[2]) == 9) {
      ++hung;
      // Half a circle about the view's own up axis: the mirror looks back along the view's line.
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(look[a], -view[a], 0.011f) << line;
    } else if (std::sscanf(rest.c_str(), "placement %d at (%f, %f, %f), looking (%f, %f, %f) against the view's (%f, %f, %f)", &count,
                           &p[0], &p[1], &p[2], &look[0], &look[1], &look[2], &view[0], &view[1], &view[2]) == 10) {
      ++placements;
      minX = std::min(minX, p[0]);
      maxX = std::max(maxX, p[0]);
      minZ = std::min(minZ, p[2]);
      maxZ = std::max(maxZ, p[2]);
      // Every frame it looks back along the view's line, whatever camera the player watches.
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(look[a], -view[a], 0.011f) << line;
      // While he races, the player's race cameras look along the track, and so does the mirror, not
      // at the sky. The highlights after a race show him the replay's cameras, whose crane shot
      // swings its eye up over the rider, looking straight down: its mirror then looks straight up.
      if (!replaying) {
        ++racing;
        EXPECT_LT(std::fabs(look[1]), 0.9f) << "the mirror looks along the track, not at the sky: " << line;
      }
    } else if (std::sscanf(rest.c_str(), "%d static object(s) behind the view", &count) == 1) {
      if (count > 0 && rest.find("GridBanner") != std::string::npos) ++sawBanners;
    } else if (std::sscanf(rest.c_str(), "placed behind its view in %d frame(s)", &count) == 1) {
      ++races;
      EXPECT_GT(count, 1000) << line;
    }
  }
  EXPECT_FALSE(replaying) << "the weekend's replay ends";
  EXPECT_GE(hung, 2) << "once in each race of the weekend";
  EXPECT_GE(races, 2);
  EXPECT_GE(placements, 4);
  EXPECT_GE(2 * racing, placements) << "the mirror is mostly placed while the player races";
  EXPECT_GT(std::max(maxX - minX, maxZ - minZ), 100.0f) << "the mirror goes round the lap with the view";
  EXPECT_GE(sawBanners, 1);
}

// The puddle across the start straight: while the race camera is above it the water pass simulates
// it with every bike's wheels, and lets it go when the camera rides on; the camera comes back over it
// at the end of each lap.
TEST(RaceFrame, TheWaterPassSimulatesThePuddleOnTheStartStraightWhileTheCameraIsOverIt) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(demo.exitCode, 0);
  const std::string prefix = "[/LIBS/RENDERLIB] info: water pass InteractiveWaterSection: ";
  const std::string drawn = "[/LIBS/RENDERLIB] debug: water pass InteractiveWaterSection: viewport 0 draws \"Puddle\" with ";
  int entered = 0, left = 0, draws = 0, drawsWhileOff = 0, drawsSinceEntered = 0;
  bool over = false;
  for (const std::string& line : demorunlog::DemoLogLines(demo, demo.wholeWeekend ? 0 : 3000, "/LIBS/RENDERLIB")) {
    if (line.rfind(drawn, 0) == 0) {
      // Drawn the frame after its simulation, with the wheels that frame handed it: none in the
      // first frame (the surface takes wheels once its mesh was handed to the draw), nor in the last
      // one, drawn as the camera leaves (its waves let go).
      ++draws;
      if (!over) {
        ++drawsWhileOff;
        EXPECT_NE(line.find("with 0 wheel(s) in its waves"), std::string::npos) << line;
      } else if (drawsSinceEntered++ > 0) {
        EXPECT_NE(line.find("with 44 wheel(s) in its waves"), std::string::npos) << line;
      }
      continue;
    }
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string rest = line.substr(prefix.size());
    float x = 0, y = 0, z = 0;
    int count = 0;
    if (std::sscanf(rest.c_str(), "simulates \"Puddle\" under (%f, %f, %f) with %d wheel contact(s)", &x, &y, &z, &count) == 4) {
      ++entered;
      EXPECT_FALSE(over) << "already over it: " << line;
      EXPECT_TRUE(x >= 40.0f && x <= 75.0f && z >= -75.0f && z <= -56.0f) << "over the puddle: " << line;
      EXPECT_GT(y, 1.2f) << "above the water: " << line;
      EXPECT_EQ(count, 44) << "both wheels of every bike: " << line;
      over = true;
      drawsSinceEntered = 0;
    } else if (std::sscanf(rest.c_str(), "no surface under (%f, %f, %f) after %d simulated frame(s)", &x, &y, &z, &count) == 4) {
      ++left;
      EXPECT_TRUE(over) << line;
      EXPECT_FALSE(x > 40.0f && x < 75.0f && z > -75.0f && z < -56.0f) << "off the puddle: " << line;
      EXPECT_GT(count, 100) << "a few seconds over the water: " << line;
      over = false;
    } else {
      ADD_FAILURE() << line;
    }
  }
  EXPECT_GT(draws, 100) << "a few seconds of frames over the water";
  EXPECT_LE(drawsWhileOff, left) << "once the camera is off it, the puddle is drawn one frame more at most";
  EXPECT_GE(left, 1) << "the camera rides off the grid";
  EXPECT_GE(entered, demo.wholeWeekend ? 6 : 1) << "at the start and the end of every lap of both races";
}

// The world modules of the player's race: the ruts of every wheel drawn from the race's start, the
// box around the player's bike that bends the vegetation, his view's drops bound (a dry track: none
// fall), and every bike's number plate tied to its physics part.
TEST(RaceFrame, TheBikesDigRutsThePlayersBikeBendsTheGrassAndThePlatesKeepToTheirParts) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(demo.exitCode, 0);
  int rutLines = 0, lastPoints = -1, activeBender = 0, partsLinked = 0, partLines = 0, benderBike = -1;
  bool passBound = false, dropsBound = false, playerWiper = false;
  for (const std::string& line : demorunlog::DemoLogLines(
           demo, 6000, "/GCLib/Modules/Bender,/GCLib/Modules/Deformation,/GCLib/Modules/Wiper,/GCLib/Modules/AttachablePart")) {
    int brushes = 0, bikes = 0, ground = 0, points = 0, strokes = 0, participant = -1, items = 0, found = 0;
    float hx = 0, hy = 0, hz = 0;
    if (line == "[/GCLib/Modules/Deformation] info: the ruts are drawn by the height-map pass \"HeightmapSection\"") passBound = true;
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/Deformation] info: %d rut brushes of %d bikes, %d wheels on the ground: %d points in %d strokes",
                    &brushes, &bikes, &ground, &points, &strokes) == 5) {
      ++rutLines;
      EXPECT_EQ(brushes, 44) << "a brush per wheel of the 22 bikes: " << line;
      EXPECT_EQ(bikes, 22) << line;
      EXPECT_LE(strokes, points) << line;
      EXPECT_GT(points, lastPoints) << "the ruts grow as the bikes ride: " << line;
      lastPoints = points;
    }
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/Bender] info: the player's bender volume: active, half extents (%f, %f, %f)", &hx, &hy,
                    &hz) == 3) {
      ++activeBender;
      EXPECT_GT(hz, hx) << "longer than wide, as a bike: " << line;
    }
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/Bender] info: the player's bike is participant %d", &participant) == 1) {
      benderBike = participant;
    }
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/Wiper] info: the player's vehicle (participant %d)", &participant) == 1) {
      playerWiper = true;
      EXPECT_EQ(participant, 21) << "the human rider's bike: " << line;
    }
    if (line.rfind("[/GCLib/Modules/Wiper] info: the drops of pass \"WaterDrops\" of scene \"RaceWaterDrop\" are bound", 0) == 0) dropsBound = true;
    EXPECT_EQ(line.find("drops on"), std::string::npos) << "no water on the sample track: " << line;
    if (std::sscanf(line.c_str(), "[/GCLib/Modules/AttachablePart] info: %d detachable item(s), %d with their part", &items, &found) == 2) {
      ++partLines;
      EXPECT_EQ(items, 22) << "every bike's number plate: " << line;
      if (found == 22) ++partsLinked;
    }
  }
  EXPECT_TRUE(passBound);
  EXPECT_GE(rutLines, 5) << "a line every 600 frames";
  EXPECT_GT(lastPoints, 1000);
  EXPECT_EQ(benderBike, 21) << "the bender measures the human rider's bike";
  EXPECT_GE(activeBender, 5) << "the player's volume is active through the race";
  EXPECT_TRUE(playerWiper);
  EXPECT_TRUE(dropsBound);
  EXPECT_GE(partLines, 5);
  EXPECT_EQ(partsLinked, partLines) << "each plate finds its bike's part";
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
