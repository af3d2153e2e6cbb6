// The replay of the demo weekend's last race, watched from its results page as the tester's pad
// walks it: the recording plays from its first frame, the page steps through the replay cameras
// (the flying camera, the TV cameras, the camera waiting ahead beside the track and shaken as the
// rider passes, the camera turned round the rider, raised and swung to his side, the camera beside
// the bike, the frozen view, the crane swinging round him, the track's special shot, the track's
// curve-driven TV cameras taking the view by the rider's place on the lap), the camera controls
// roll, quarter-turn and step the flying camera to the next rider, the riders take the poses
// recorded with the race, the crash camera never cuts in over the viewer's choice, and nothing of
// the race's results is written while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace replayrun {

using Lines = std::vector<std::string>;

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The index of the first line from `from` on that holds the text; the line count when none does.
size_t Find(const Lines& lines, const char* text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (Has(lines[i], text)) return i;
  }
  return lines.size();
}

struct Bike {
  int participant = -1;
  float x = 0.0f, z = 0.0f;
};

// The followed bike of a race view line ("... follows participant P at S m/s: eye (..), bike (x, y, z)").
bool ViewBike(const std::string& line, Bike& bike) {
  const size_t at = line.find(" follows participant ");
  const size_t b = line.find("bike (");
  if (at == std::string::npos || b == std::string::npos) return false;
  float y = 0.0f;
  return std::sscanf(line.c_str() + at, " follows participant %d", &bike.participant) == 1 &&
         std::sscanf(line.c_str() + b, "bike (%f, %f, %f)", &bike.x, &y, &bike.z) == 3;
}

TEST(ReplayRun, TheLastRaceReplaysOnItsCamerasWithTheRidersPosesAndLeavesTheResultsAsTheyWere) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the replay comes after the whole weekend, which runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  const Lines lines = demorunlog::DemoLogLines(
      demo, 0,
      "/GAME/STAGE,/UI/RACE,/CAMERALIB,/GAME3D/ANIMATION/RIDER,/GAME/MACRO_CONTROLLER/RACE,/GAME/MODULES/REPLAY,/LIBS/replayPlay");

  // Each race records its riders' poses (the menu rider, the kit's 23rd instance, is not one of them);
  // only the last race's results lead to its replay.
  int recorded = 0;
  for (const std::string& line : lines) recorded += Has(line, "the riders' animation is recorded: 22 of 23 actor instances") ? 1 : 0;
  EXPECT_EQ(recorded, 2) << "both races of the weekend";
  const size_t secondRace = Find(lines, "stage: race loading", Find(lines, "stage: race loading") + 1);
  ASSERT_LT(secondRace, lines.size());
  const size_t entry = Find(lines, "replay page: ");
  ASSERT_LT(entry, lines.size()) << "the replay page is reached";
  EXPECT_GT(entry, secondRace) << "after the weekend's last race, not the first";
  EXPECT_EQ(Find(lines, "replay page: ", entry + 1), lines.size()) << "watched once";
  unsigned recordedFrames = 0, firstFrame = 0;
  ASSERT_EQ(std::sscanf(lines[entry].c_str(), "[/UI/RACE/REPLAY] info: replay page: %u frame(s) recorded, playing at frame %u",
                        &recordedFrames, &firstFrame),
            2)
      << lines[entry];
  EXPECT_GT(recordedFrames, 15000u) << "the whole race, lights to finish, at 60 frames a second";
  EXPECT_EQ(firstFrame, 1u) << "from the recording's first frame";
  // Each race's recording ends once, as the race enters its finished state (the settings' stop
  // condition), before its results: the replay holds what was recorded until then and nothing after.
  unsigned endedFrames = 0;
  for (size_t race = Find(lines, "stage: race loading"), races = 0; race < lines.size();
       race = Find(lines, "stage: race loading", race + 1), ++races) {
    SCOPED_TRACE("race " + std::to_string(races + 1));
    const size_t results = Find(lines, "stage: results", race);
    ASSERT_LT(results, lines.size());
    const size_t ended = Find(lines, "the race's recording ends at its stop condition: ", race);
    ASSERT_LT(ended, results) << "the recording ends at the race's finish";
    EXPECT_EQ(Find(lines, "the race's recording ends at its stop condition: ", ended + 1),
              Find(lines, "the race's recording ends at its stop condition: ", results))
        << "once";
    const char* end = lines[ended].c_str() + lines[ended].find("the race's recording ends");
    ASSERT_EQ(std::sscanf(end, "the race's recording ends at its stop condition: %u frame(s) recorded", &endedFrames),
              1)
        << lines[ended];
  }
  EXPECT_EQ(recordedFrames, endedFrames) << "the last race's recording as its finish left it";
  const size_t left = Find(lines, "replay page left at frame ", entry);
  ASSERT_LT(left, lines.size());
  EXPECT_LT(left, Find(lines, "stage: main menu", entry)) << "back out through the results to the main menu";

  // The frames read back move on at the replay's pace: about 20 s of it.
  std::vector<unsigned> cursor;
  std::vector<std::string> kinds;
  int posed = 0, rolls = 0, quarterTurns = 0, riderSteps = 0, results = 0, borderPushes = 0, crashCuts = 0;
  int craneCurves = 0, craneLifts = 0, craneZooms = 0, orbitLifts = 0, orbitSideLooks = 0, passBys = 0;
  int interestPoints = 0;  // the most riders the TV cameras' shot weighs at once
  // The curve-driven TV set: the cameras that took the view (number, count, lap distance, stretch),
  // its curves in the frame of the rider's place on the track, and eye to bike in its view lines.
  struct Taken {
    int camera = 0, count = 0;
    float at = 0.0f, stretch = 0.0f;
  };
  std::vector<Taken> curveTaken;
  int curvePaths = 0, curveRises = 0, curveZooms = 0;
  std::vector<float> curveDistances;
  std::vector<Bike> curveBikes;
  std::vector<float> liftHeights;  // how far the orbit camera's eye rose in one frame
  std::vector<float> craneDistances;  // eye to bike in the view lines while the crane shows
  std::vector<Bike> bikes;
  for (size_t i = entry; i < left; ++i) {
    const std::string& line = lines[i];
    unsigned frame = 0;
    char kind[32] = {};
    if (std::sscanf(line.c_str(), "[/UI/RACE/REPLAY] info: replay cursor: frame %u", &frame) == 1) cursor.push_back(frame);
    if (std::sscanf(line.c_str(), "[/UI/RACE/REPLAY] info: replay camera shows: %31s camera", kind) == 1 &&
        (kinds.empty() || kinds.back() != kind)) {
      kinds.emplace_back(kind);
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!kinds.empty() && kinds.back() == "spline-TV" &&
        std::sscanf(line.c_str(), "[/CAMERALIB] info: Camera/Collision: the eye is kept clear at (%f, %f, %f)", &x, &y, &z) == 3) {
      ++borderPushes;
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << line;
    }
    posed += Has(line, "the riders' animation read back: 22 rider(s) posed") ? 1 : 0;
    int points = 0;
    if (std::sscanf(line.c_str(), "[/CAMERALIB] info: MultipleTargets: %d interest point(s)", &points) == 1) {
      interestPoints = std::max(interestPoints, points);
    }
    rolls += Has(line, "RollBehaviour: the roll control turns the view") ? 1 : 0;
    quarterTurns += Has(line, "RollBehaviour: the quarter turn is on") ? 1 : 0;
    riderSteps += Has(line, "CameraSwitch: steps to the next rider") ? 1 : 0;
    results += Has(line, "final result: rider ") ? 1 : 0;
    crashCuts += Has(line, "CrashEffect: ") && Has(line, "pushes the crash camera") ? 1 : 0;
    const bool crane = !kinds.empty() && kinds.back() == "TimedCamera";
    const bool orbit = !kinds.empty() && kinds.back() == "orbit";
    float lift = 0.0f;
    if (orbit && std::sscanf(line.c_str(), "[/CAMERALIB] info: Mover: the controls move the eye by (%*f, %f", &lift) == 1) {
      ++orbitLifts;
      liftHeights.push_back(lift);
    }
    orbitSideLooks += orbit && Has(line, "QuickWatch: the view turns to the watch point on the right") ? 1 : 0;
    int passer = -1;
    float passDistance = 0.0f, passSpeed = 0.0f;
    if (std::sscanf(line.c_str(), "[/CAMERALIB] info: ProximityShaker: participant %d passes %f m from the eye at %f m/s",
                    &passer, &passDistance, &passSpeed) == 3) {
      ++passBys;
      // A camera's first update comes before the page names it: a pass-by in the frame of the switch
      // (a line or two before the page's) is the new camera's.
      const size_t named = Find(lines, "replay camera shows: ", i);
      const bool switching = named < left && named <= i + 3 && Has(lines[named], "replay camera shows: spline-TV camera");
      EXPECT_TRUE(switching || (!kinds.empty() && kinds.back() == "spline-TV")) << "only the camera beside the track shakes: " << line;
      EXPECT_GE(passer, 0) << line;
      EXPECT_LE(passDistance, 12.0f) << line;
      EXPECT_GE(passSpeed, 7.8f) << "15 km/h and faster: " << line;
      EXPECT_TRUE(Has(line, "the view shakes for 1.0 s")) << line;
    }
    Taken taken;
    if (std::sscanf(line.c_str(), "[/CAMERALIB] info: SplineCameraSet: camera %d of %d takes the view at %f m of the lap, for %f m",
                    &taken.camera, &taken.count, &taken.at, &taken.stretch) == 4) {
      curveTaken.push_back(taken);
    }
    // The crane's curve starts as it is activated, just before the page names the camera; after the
    // curve-driven set has taken the view the curves are its cameras'.
    const bool curveSet = !curveTaken.empty();
    craneCurves += !curveSet && Has(line, "AnimPosition: the eye follows a curve of 3 key(s) in target frame kind 3") ? 1 : 0;
    craneLifts += !curveSet && Has(line, "AnimOffset: the view shifts along a curve of 3 key(s)") ? 1 : 0;
    craneZooms += !curveSet && Has(line, "AnimZoom: the field of view follows a curve of 3 key(s)") ? 1 : 0;
    curvePaths += curveSet && Has(line, "AnimPosition: the eye follows a curve of 3 key(s) in target frame kind 2") ? 1 : 0;
    curveRises += curveSet && Has(line, "AnimOffset: the view shifts along a curve of 3 key(s)") ? 1 : 0;
    curveZooms += curveSet && Has(line, "AnimZoom: the field of view follows a curve of 3 key(s)") ? 1 : 0;
    Bike bike;
    if (Has(line, "RaceCameras: ") && ViewBike(line, bike)) {
      bikes.push_back(bike);
      float ex = 0.0f, ey = 0.0f, ez = 0.0f, by = 0.0f;
      const size_t eye = line.find("eye (");
      const size_t at = line.find("bike (");
      // The next camera's first view line comes before the page names it: it is not the crane's.
      const size_t named = Find(lines, "replay camera shows: ", i);
      const bool nextCamera = named < lines.size() && named <= i + 3;
      if (crane && !nextCamera && eye != std::string::npos && std::sscanf(line.c_str() + eye, "eye (%f, %f, %f)", &ex, &ey, &ez) == 3 &&
          std::sscanf(line.c_str() + at, "bike (%*f, %f", &by) == 1) {
        craneDistances.push_back(std::sqrt((ex - bike.x) * (ex - bike.x) + (ey - by) * (ey - by) + (ez - bike.z) * (ez - bike.z)));
      }
      if (!kinds.empty() && kinds.back() == "SplineAttachedCamera" && eye != std::string::npos &&
          std::sscanf(line.c_str() + eye, "eye (%f, %f, %f)", &ex, &ey, &ez) == 3 &&
          std::sscanf(line.c_str() + at, "bike (%*f, %f", &by) == 1) {
        curveDistances.push_back(std::sqrt((ex - bike.x) * (ex - bike.x) + (ey - by) * (ey - by) + (ez - bike.z) * (ez - bike.z)));
        curveBikes.push_back(bike);
      }
    }
  }
  ASSERT_GE(cursor.size(), 3u);
  for (size_t i = 1; i < cursor.size(); ++i) EXPECT_GT(cursor[i], cursor[i - 1]) << "the replay plays forward";
  EXPECT_GE(cursor.back(), 1200u);
  EXPECT_LT(cursor.back(), 2700u) << "a short replay, not the race";

  // Each press of select shows the next replay camera: from the flying camera to the track's TV
  // cameras (the TV set itself when none of its cameras has the followed rider in view), the camera
  // waiting ahead beside the track, the one turned round the rider, the one beside the bike, the
  // frozen view, the crane, the track's special shot and its curve-driven TV cameras.
  std::vector<std::string> steps;
  for (const std::string& kind : kinds) {
    const std::string step = kind == "TvCameraSet" ? "tv" : kind;
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  // Last, the track's special shot: a camera of the race's own that the replay set shows by reference.
  const std::vector<std::string> expected{"flyby",  "tv",          "spline-TV", "orbit", "fixed",
                                          "freeze", "TimedCamera", "spline-TV", "SplineAttachedCamera"};
  EXPECT_EQ(steps, expected);
  // The last one, the crane, swings its eye round the rider on its curve: a few metres from the bike.
  EXPECT_GE(craneCurves, 1);
  // ... lifting its frame and closing in on him over the top on curves of their own.
  EXPECT_EQ(craneLifts, craneCurves);
  EXPECT_EQ(craneZooms, craneCurves);
  ASSERT_FALSE(craneDistances.empty()) << "a view line while the crane shows";
  for (float d : craneDistances) {
    EXPECT_GT(d, 1.5f);
    EXPECT_LT(d, 8.0f);
  }
  // The curve-driven TV set picks its camera by where the rider is on the lap: the one of its 16
  // cameras whose stretch (a sixteenth of the lap, about 63 m) holds his lap distance, and its eye,
  // laid out in the frame of his place on the track, rides along with him: from 20 m ahead of him,
  // 7 m aside, to 10 m behind.
  ASSERT_FALSE(curveTaken.empty()) << "the set takes the view";
  for (const Taken& t : curveTaken) {
    EXPECT_EQ(t.count, 16);
    EXPECT_NEAR(t.stretch, 63.0f, 4.0f) << "camera " << t.camera;
    const float sixteenth = 1009.2f / 16.0f;  // of the track spline's length
    EXPECT_GE(t.at, (t.camera - 1) * sixteenth - 8.0f) << "camera " << t.camera;
    EXPECT_LE(t.at, t.camera * sixteenth + 8.0f) << "the camera of the rider's stretch: camera " << t.camera;
  }
  EXPECT_EQ(curvePaths, static_cast<int>(curveTaken.size())) << "each camera's eye path, in the track's frame";
  EXPECT_EQ(curveRises, curvePaths);
  EXPECT_EQ(curveZooms, curvePaths);
  ASSERT_GE(curveDistances.size(), 3u) << "view lines while the set shows";
  for (float d : curveDistances) {
    EXPECT_GT(d, 1.0f);
    EXPECT_LT(d, 22.5f) << "the eye stays within its curve's reach of the rider";
  }
  EXPECT_GT(std::hypot(curveBikes.back().x - curveBikes.front().x, curveBikes.back().z - curveBikes.front().z), 5.0f)
      << "while the rider moves on";
  // On the camera turned round the rider the left stick raises the eye (upwards only, the rider
  // still in view) and, pushed aside, swings the view to the rider's right for as long as it is held.
  EXPECT_EQ(orbitLifts, 1);
  for (float h : liftHeights) EXPECT_GT(h, 0.0f);
  EXPECT_EQ(orbitSideLooks, 1);
  // The TV cameras frame the field: every one of the 22 riders is an interest point of their shot.
  EXPECT_EQ(interestPoints, 22);
  // The camera waiting beside the track shakes as a rider rushes past it close by, at most once: the
  // walk leaves it while the followed rider is still a second short of it.
  EXPECT_LE(passBys, 1);
  // The replay shows the cameras the viewer picks: its rebuilt bodies never cut to the crash camera.
  EXPECT_EQ(crashCuts, 0);
  // The camera beside the track is placed beyond the outer border where the apron is narrow: the
  // border keeps it inside, a collision each frame.
  EXPECT_GT(borderPushes, 0);
  // The flying camera's own controls, pressed while it shows.
  EXPECT_EQ(rolls, 1);
  EXPECT_EQ(quarterTurns, 1);
  EXPECT_EQ(riderSteps, 1);
  // Every rider takes his recorded pose, about once a second of the replay's log.
  EXPECT_GE(posed, 15);

  // The riders are on the track in the replay: the followed bike rides on, and after the step to the
  // next rider the flying camera follows another one (leaving it gives the first rider back).
  ASSERT_GE(bikes.size(), 4u);
  EXPECT_GT(std::hypot(bikes[2].x - bikes[0].x, bikes[2].z - bikes[0].z), 10.0f) << "the followed bike moves";
  int others = 0;
  for (const Bike& bike : bikes) others += bike.participant != bikes.front().participant ? 1 : 0;
  EXPECT_GT(others, 0);
  EXPECT_EQ(bikes.back().participant, bikes.front().participant);

  // The replay only reads: the race told its results once, at its finish, before the replay.
  EXPECT_EQ(results, 0);
  int finals = 0;
  for (size_t i = secondRace; i < lines.size(); ++i) finals += Has(lines[i], "final result: rider ") ? 1 : 0;
  EXPECT_EQ(finals, 22) << "the last race's riders, each once";
}

// The replay puts the riders where the race had them, so its contacts are the race's own: no bike
// it places touches anything the race did not have it touch, and none touches harder than any two
// touched in the race it shows. A riding bike meets the ground through its wheels, which report no
// contact; a contact is a body's, a bike's hull lying on the ground after its rider fell or rubbing
// another: a rider down in the stretch the replay shows is seen lying there, touching the ground.
TEST(ReplayRun, TheReplaysRidersTouchNoHarderThanInTheRaceItShows) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the replay comes after the whole weekend, which runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  const Lines lines =
      demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/LIBS/replayPlay,/GAME/VEHICLES/DAMAGE,/GAME/RACE/RESPAWN,/UI/RACE/REPLAY");
  size_t race = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "[/GAME/STAGE] info: stage: race") race = i;
  }
  const size_t start = Find(lines, "[/LIBS/replayPlay] info: the replay starts", race);
  const size_t end = Find(lines, "[/LIBS/replayPlay] info: back from the replay", start);
  ASSERT_LT(race, start) << "the last race, then its replay";
  ASSERT_LT(start, end);
  const size_t left = Find(lines, "replay page left at frame ", start);
  ASSERT_LT(left, end);
  unsigned lastFrame = 0;
  ASSERT_EQ(std::sscanf(lines[left].c_str() + lines[left].find("replay page left at frame "), "replay page left at frame %u",
                        &lastFrame),
            1)
      << lines[left];
  // The contacts of each vehicle between two lines: their count and the hardest.
  struct Touches {
    int count = 0;
    float hardest = 0.0f;
  };
  auto touches = [&lines](size_t from, size_t to) {
    std::map<int, Touches> byVehicle;
    for (size_t i = from; i < to; ++i) {
      int vehicle = -1;
      float impulse = 0.0f;
      if (std::sscanf(lines[i].c_str(), "[/GAME/VEHICLES/DAMAGE] debug: vehicle %d: a collision (impulse %f)", &vehicle,
                      &impulse) == 2) {
        Touches& t = byVehicle[vehicle];
        ++t.count;
        t.hardest = std::max(t.hardest, impulse);
      }
    }
    return byVehicle;
  };
  const std::map<int, Touches> inRace = touches(race, start), inReplay = touches(start, end);
  int raceContacts = 0;
  float raceHardest = 0.0f;
  for (const auto& [vehicle, t] : inRace) {
    raceContacts += t.count;
    raceHardest = std::max(raceHardest, t.hardest);
  }
  ASSERT_GT(raceContacts, 100) << "the field rubs and lands through the race";
  for (const auto& [vehicle, t] : inReplay) {
    EXPECT_EQ(inRace.count(vehicle), 1u) << "vehicle " << vehicle << " touches in the replay only (" << t.count << " times)";
    EXPECT_LE(t.hardest, raceHardest) << "vehicle " << vehicle << "'s hardest contact in the replay (" << t.count
                                      << " in all) against the race's (" << raceContacts << ")";
  }
  // The riders put back for a fall well inside the stretch shown (the replay starts at the race's
  // first frame; 10 s leave room for the lights before the race's clock and his second down).
  std::vector<int> downInReplay;
  for (size_t i = race; i < start; ++i) {
    const size_t open = lines[i].find("put back on the track (vehicle ");
    if (open == std::string::npos) continue;
    int vehicle = -1;
    char cause[16] = "";
    const size_t at = lines[i].find(") at race time ", open);
    float time = 0.0f;
    ASSERT_TRUE(at != std::string::npos &&
                std::sscanf(lines[i].c_str() + open, "put back on the track (vehicle %d, %15[a-z]", &vehicle, cause) == 2 &&
                std::sscanf(lines[i].c_str() + at, ") at race time %f", &time) == 1)
        << lines[i];
    if (std::string(cause) == "fallen" && (time + 10.0f) * 60.0f < float(lastFrame)) downInReplay.push_back(vehicle);
  }
  for (int vehicle : downInReplay) {
    EXPECT_EQ(inReplay.count(vehicle), 1u) << "vehicle " << vehicle << ", down in the race within the replay's "
                                           << lastFrame << " frames, touches the ground in it";
  }
}

}  // namespace replayrun

#endif  // ZEPH_BUILD_DIR
