// The track side in the demo race, as the program logs it: every bike's exhaust and the track ahead
// of and behind the leader hand the heat haze its sources, the yellow zone of a fall waves the
// marshal standing in its stretch, the crowd of the track's graphic component gets busy and takes
// pictures as the bike on show passes, and the track's dust hangs on the ground around that bike.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace tracksiderun {

struct TracksideRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // the heat, state animation, crowd and track particle lines
};

// The shared demo run's first 4000 frames.
TracksideRun RunRace() {
  TracksideRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 4000, "/GCLib/Modules/Heat,/GCLib/Modules/StateAnimation,/GCLib/Behaviours/Crowd,"
                                                 "/GCLib/Behaviours/AmbientParticles,/GCLib/Behaviours/EventParticles")) {
    if (line.rfind("[/GCLib/Modules/", 0) == 0 || line.rfind("[/GCLib/Behaviours/", 0) == 0) run.lines.push_back(line);
  }
  return run;
}

int Count(const std::vector<std::string>& lines, const std::regex& pattern) {
  int n = 0;
  for (const std::string& line : lines) n += std::regex_search(line, pattern) ? 1 : 0;
  return n;
}

TEST(TracksideRun, TheHeatHazeTakesEveryExhaustAndTheLeadersTrackAndFlagZonesReachTheMarshals) {
  const TracksideRun run = RunRace();
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(Count(run.lines, std::regex(R"(\[/GCLib/Modules/Heat\] debug: a vehicle with 1 exhaust points)")), 22)
      << "every MX250 of the grid brings its exhaust";
  EXPECT_GT(Count(run.lines, std::regex(R"(heat sources: 2 ambient, 22 exhaust)")), 0)
      << "the leader's track shimmers ahead and behind while every exhaust does";
  EXPECT_EQ(Count(run.lines, std::regex(R"(\[/GCLib/Modules/StateAnimation\] debug: 2 animation states)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(16 of 16 state animators placed along the track)")), 1)
      << "the sixteen marshals' posts round the lap";
  // A fall raises a yellow zone over its stretch of the track: the marshals standing in it wave, the
  // others do not, and those who waved move on when it ends. Where the weekend's riders fall is up to
  // the pack, so every zone it raises is checked against the marshals' places (the whole weekend
  // where the program rode it); the posts stand closer than a yellow zone is long, so every fall
  // waves someone.
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  const std::vector<std::string> zoneLines =
      demorunlog::DemoLogLines(demo, demo.wholeWeekend ? 0 : 9000, "/GCLib/Modules/StateAnimation");
  std::vector<float> marshals;
  const std::regex placed(R"(debug: "Marshal[A-Z]" placed at ([0-9.]+) of the track)");
  const std::regex started(R"(info: zone (\d+) from (-?[0-9.]+) to (-?[0-9.]+): (\d+) state animators started)");
  const std::regex ended(R"(debug: zone (\d+) ended: (\d+) state animators moved on)");
  std::map<int, int> waving;  // zone: its waving marshals, until it ends
  int zones = 0, waves = 0, wavesEnded = 0;
  bool racePlaced = false;  // each race places its marshals anew
  for (const std::string& line : zoneLines) {
    std::smatch m;
    if (std::regex_search(line, m, placed)) {
      if (racePlaced) marshals.clear();
      racePlaced = false;
      marshals.push_back(std::stof(m[1].str()));
    } else if (line.find("state animators placed along the track") != std::string::npos) {
      racePlaced = true;
    } else if (std::regex_search(line, m, started)) {
      ++zones;
      const float from = std::stof(m[2].str()), to = std::stof(m[3].str());
      int inside = 0;
      // A zone over the line runs from the end of the lap round to its start.
      for (float at : marshals) inside += (from <= to ? at >= from && at <= to : at >= from || at <= to) ? 1 : 0;
      EXPECT_EQ(std::stoi(m[4].str()), inside) << line;
      waving[std::stoi(m[1].str())] = std::stoi(m[4].str());
      waves += std::stoi(m[4].str());
      // A yellow zone runs 20 m back and 50 m on from the fall: longer than the posts are apart.
      if (from <= to && to - from >= 65.0f) {
        EXPECT_GE(std::stoi(m[4].str()), 1) << "nobody waves in " << line;
      }
    } else if (std::regex_search(line, m, ended)) {
      const auto zone = waving.find(std::stoi(m[1].str()));
      ASSERT_NE(zone, waving.end()) << line;
      EXPECT_EQ(std::stoi(m[2].str()), zone->second) << line;
      wavesEnded += zone->second;
      waving.erase(zone);
    }
  }
  EXPECT_EQ(marshals.size(), 16u);
  if (demo.wholeWeekend) {
    // The instrumented build stops before its first fall may come.
    EXPECT_GE(zones, 1) << "the weekend's falls raise yellow zones";
    EXPECT_GE(waves, 1) << "the falls' yellow zones wave the marshals of their stretch";
    EXPECT_EQ(wavesEnded, waves) << "every marshal who waved went back to idle with his zone";
    for (const auto& [zone, n] : waving) EXPECT_EQ(n, 0) << "zone " << zone << " never ended for its waving marshal";
  }

  // The track's component finds its crowd in the scene: the fence spectators (they hear every bike's
  // collisions), the busy ones along both straights, the photographers with their three flashes.
  EXPECT_EQ(Count(run.lines, std::regex(R"("ReactionBehaviour1": 4 crowd instances indexed)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"("ReactionBehaviour3": 10 crowd instances indexed)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"("ReactionBehaviour2": 3 crowd instances indexed)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(the crowd hears the collisions of 22 vehicles)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(debug: 3 flash emitters)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(crowd level 0: 1 medium and 1 high objects)")), 1);
  // As the followed bike comes by, the busy spectators play their reaction (more than once: each
  // pass, after the group's rest), and the photographers' photo fires all three flashes in turn.
  EXPECT_GE(Count(run.lines, std::regex(R"("SpectatorsBusy" plays "StartBusyAnim" from [0-9.]+ s to [0-9.]+ s)")), 2);
  EXPECT_GE(Count(run.lines, std::regex(R"("Photographers" plays "StartPhotoAnim")")), 1);
  for (const char* flash : {"PhotoFlash0", "PhotoFlash1", "PhotoFlash2"}) {
    EXPECT_GE(Count(run.lines, std::regex(std::string("flash \"") + flash + "\" fires at instance [0-2]")), 1) << flash;
  }
  // The track's effects component holds the ambient dust and the challenges' gate sparks group.
  EXPECT_EQ(Count(run.lines, std::regex(R"(\[/GCLib/Behaviours/AmbientParticles\] debug: 1 ambient emitters)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(group "ChallengeStartParticles": 4 slots)")), 1);
  // The dust hangs in front of the camera: its newest particles around the bike on show, all of them
  // on the ground.
  const std::regex dust(R"(info: (\d+) ambient particles live, (\d+) of them off the ground; the newest ([0-9.]+) m from the vehicle on show)");
  int samples = 0;
  std::smatch m;
  for (const std::string& line : run.lines) {
    if (!std::regex_search(line, m, dust)) continue;
    ++samples;
    EXPECT_GT(std::stoi(m[1].str()), 0) << line;
    EXPECT_EQ(m[2].str(), "0") << line;
    EXPECT_LT(std::stof(m[3].str()), 10.0f) << line;
  }
  EXPECT_GE(samples, 3);
}

}  // namespace tracksiderun

#endif
