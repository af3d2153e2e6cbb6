// The track side in the demo race, as the program logs it: every bike's exhaust and the track ahead
// of and behind the leader hand the heat haze its sources, the yellow zone of a fall waves the
// marshal standing in its stretch, the crowd of the track's graphic component gets busy and takes
// pictures as the bike on show passes, and the track's dust hangs on the ground around that bike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
  // As the followed bike comes by, the busy spectators play their reaction once for its length (3 s)
  // and then rest 120 updates (2 s) before they react again (a pass along them may play it twice).
  // When the bike on show first gets there is the pack's: in one draw the second play began a few
  // frames after frame 4000. So the plays are read where the program rode the whole weekend: one
  // at least each lap the bike on show rides, each after the group's rest.
  const std::vector<std::string> crowdLines =
      demorunlog::DemoLogLines(demo, demo.wholeWeekend ? 0 : 4000, "/GCLib/Behaviours/Crowd");
  const std::regex busyPlays(R"("SpectatorsBusy" plays "StartBusyAnim" from ([0-9.]+) s to ([0-9.]+) s)");
  const std::regex busyIdle(R"("SpectatorsBusy" is idle again at ([0-9.]+) s after \d+ reacting instances, resting 120 updates)");
  int busy = 0;
  float idleAt = -1.0f;  // the group's last return to idle
  for (const std::string& line : crowdLines) {
    std::smatch b;
    if (std::regex_search(line, b, busyPlays)) {
      ++busy;
      const float from = std::stof(b[1].str()), to = std::stof(b[2].str());
      EXPECT_NEAR(to - from, 3.0f, 0.01f) << line;
      if (idleAt >= 0.0f) {
        EXPECT_GE(from - idleAt, 2.0f - 0.01f) << "reacts before its rest: " << line;
      }
      idleAt = -1.0f;
    } else if (std::regex_search(line, b, busyIdle)) {
      idleAt = std::stof(b[1].str());
    }
  }
  EXPECT_GE(busy, demo.wholeWeekend ? 10 : 1) << "the busy spectators react as the bike on show passes";
  // The photographers' photo fires all three flashes in turn.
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

// Over the whole weekend: only a hit hard enough and near enough to the fence spectators (by the
// start and the first bend) makes them play their collision reaction, which would start where the
// crash is for the reaction's three seconds; no other group plays it, and the fence group never gets
// busy. The weekend has no such hit: the races' own contacts stay below the reaction's speed, and the
// results' replay, which puts the riders where the race had them, touches no harder (the crash play
// has one: see its tests).
TEST(TracksideRun, TheFenceSpectatorsReactOnlyToAHardCrashAndTheWeekendHasNone) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  if (!demo.wholeWeekend) GTEST_SKIP() << "the replay comes late in the weekend, past the frames this build rides";
  const std::vector<std::string> lines = demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/GCLib/Behaviours/Crowd");
  // The fence spectators of the sample track's scene.
  const float spectators[][3] = {{90, 1.5f, -80}, {100, 1.5f, -80}, {130, 1.4f, -80}, {218, 0.8f, -40}};
  const std::regex hit(R"re(a collision at ([0-9.]+) m/s at \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\) starts the crowd's collision reaction)re");
  const std::regex plays(R"re("([A-Za-z]+)" plays "StartCollisionAnim" from ([0-9.]+) s to ([0-9.]+) s)re");
  const std::regex idle(R"re("SpectatorsFence" is idle again at ([0-9.]+) s after ([0-9]+) reacting instances, resting 0 updates)re");
  int hits = 0, started = 0, ended = 0;
  float end = -1.0f;  // of the reaction playing
  std::smatch m;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (std::regex_search(line, m, hit)) {
      ++hits;
      EXPECT_GT(std::stof(m[1].str()), 5.5556f) << line;
      const float x = std::stof(m[2].str()), y = std::stof(m[3].str()), z = std::stof(m[4].str());
      float nearest = 1.0e9f;
      for (const auto& s : spectators) {
        nearest = std::min(nearest, (s[0] - x) * (s[0] - x) + (s[1] - y) * (s[1] - y) + (s[2] - z) * (s[2] - z));
      }
      EXPECT_LE(nearest, 1000.0f) << "the reaction starts for spectators near the crash: " << line;
      EXPECT_GT(end, 0.0f) << "a hit starts the group's reaction, or joins the one it plays: " << line;
    } else if (std::regex_search(line, m, plays)) {
      ++started;
      EXPECT_EQ(m[1].str(), "SpectatorsFence") << line;
      EXPECT_NEAR(std::stof(m[3].str()) - std::stof(m[2].str()), 3.0f, 0.01f) << "the reaction's three seconds: " << line;
      EXPECT_LT(end, 0.0f) << "one reaction at a time for the group: " << line;
      end = std::stof(m[3].str());
      ASSERT_LT(i + 1, lines.size());
      EXPECT_TRUE(std::regex_search(lines[i + 1], hit)) << "the reaction starts with the hit that started it: " << lines[i + 1];
    } else if (std::regex_search(line, m, idle)) {
      ++ended;
      EXPECT_GT(end, 0.0f) << line;
      EXPECT_GT(std::stof(m[1].str()), end) << "idle again once its window has passed: " << line;
      EXPECT_GE(std::stoi(m[2].str()), 1) << line;
      end = -1.0f;
    }
    EXPECT_EQ(line.find("\"SpectatorsFence\" plays \"StartBusyAnim\""), std::string::npos) << line;
  }
  EXPECT_EQ(hits, 0) << "no contact of the weekend, in its races or its replay, is a crash for the crowd";
  EXPECT_EQ(started, 0);
  EXPECT_EQ(ended, started) << "every collision reaction plays out";
  EXPECT_LT(end, 0.0f) << "the last reaction ended too";
}

// The replay watched from the last race's results page plays the world with it: the race clock runs
// on with the replayed frames, so the world clock that follows it moves on in every frame but the
// first (the jump back to the race's start), every playing animator of the world moves on with it
// (a highlight sample loaded whole puts back the race clock of its own frame, a frame on from the
// last), and the crowd's reactions play through and end while the replay runs.
TEST(TracksideRun, TheResultsReplayRunsTheWorldClockAndTheCrowdInEveryFrame) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the replay comes after the whole weekend, which runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  const std::vector<std::string> lines =
      demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/LIBS/replayPlay,/GAME3D/WORLD,/GCLib/Behaviours/Crowd,"
                                        "/GCLib/Modules/StateAnimation");
  auto find = [&lines](const char* text, size_t from) {
    for (size_t i = from; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
  };
  const size_t start = find("the replay starts: ", 0);
  ASSERT_LT(start, lines.size()) << "the results page plays the replay";
  const size_t summary = find("[/GAME3D/WORLD] info: a replay of ", start);
  ASSERT_LT(summary, find("stage: main menu", start)) << "the world tells the replay it played, back on the results page";
  EXPECT_EQ(find("[/GAME3D/WORLD] info: a replay of ", summary + 1), lines.size()) << "one replay in the weekend";

  int frames = 0, moved = 0, jumps = 0, animators = 0, animatorsMoved = 0, restarted = 0;
  float from = 0.0f, to = 0.0f;
  ASSERT_EQ(std::sscanf(lines[summary].c_str(),
                        "[/GAME3D/WORLD] info: a replay of %d frame(s) played: the world clock ran from %f s to %f s, on "
                        "in %d frame(s) (%d jump(s) taken as no movement); the world's %d playing animator(s) moved on "
                        "in %d frame(s), and in %d more but for one started anew",
                        &frames, &from, &to, &moved, &jumps, &animators, &animatorsMoved, &restarted),
            8)
      << lines[summary];
  EXPECT_GE(frames, 1200) << "about 20 s of the replay";
  EXPECT_EQ(jumps, 1) << "the world clock jumps once, back to the race's start as the replay begins: " << lines[summary];
  EXPECT_EQ(moved, frames - 1) << lines[summary];
  EXPECT_NEAR(to - from, static_cast<float>(frames - 1) / 60.0f, 0.05f) << "a sixtieth of a second a frame: " << lines[summary];
  EXPECT_GT(animators, 0) << lines[summary];
  // An animator that stands still stands at the start of its play window, started anew in two frames
  // running: a flag zone of the replayed race that starts or ends by the marshals plays their state
  // animation from its start, and each such frame has one.
  const std::regex zone(R"re(\[/GCLib/Modules/StateAnimation\] [a-z]+: zone [0-9]+ (from [-0-9.]+ to [-0-9.]+: |ended: )([0-9]+) state animators)re");
  int zoneRestarts = 0;
  std::smatch zm;
  for (size_t i = start; i < summary; ++i) {
    if (std::regex_search(lines[i], zm, zone) && std::stoi(zm[2].str()) > 0) ++zoneRestarts;
  }
  EXPECT_EQ(animatorsMoved + restarted, frames - 1)
      << "every playing animator moves on after the first frame, but one started anew: " << lines[summary];
  EXPECT_LE(restarted, zoneRestarts) << lines[summary];

  // The one jump of the replay is its first frame: back from the race's end to its first frames.
  // Left, the race takes its own clock back, and the world its clock of the race's end.
  const size_t back = find("back from the replay: the race's clock and laps are as it left them", start);
  ASSERT_LT(back, summary) << "the replay is left on the results page";
  std::vector<size_t> jumpLines, backJumps;
  for (size_t i = start; i < summary; ++i) {
    if (lines[i].find("[/GAME3D/WORLD] info: the world clock jumps from ") == 0) (i < back ? jumpLines : backJumps).push_back(i);
  }
  ASSERT_EQ(jumpLines.size(), 1u);
  ASSERT_EQ(backJumps.size(), 1u);
  float jumpFrom = 0.0f, jumpTo = 0.0f, raceClock = -1.0f;
  ASSERT_EQ(std::sscanf(lines[jumpLines[0]].c_str(),
                        "[/GAME3D/WORLD] info: the world clock jumps from %f s to %f s (race clock %f s)", &jumpFrom,
                        &jumpTo, &raceClock),
            3)
      << lines[jumpLines[0]];
  EXPECT_LT(raceClock, 0.1f) << "the replay starts at the race's first frame: " << lines[jumpLines[0]];
  EXPECT_LT(jumpTo, jumpFrom) << lines[jumpLines[0]];
  EXPECT_NEAR(from, jumpTo, 0.001f);
  float backFrom = 0.0f, backTo = 0.0f, backClock = -1.0f;
  ASSERT_EQ(std::sscanf(lines[backJumps[0]].c_str(),
                        "[/GAME3D/WORLD] info: the world clock jumps from %f s to %f s (race clock %f s)", &backFrom,
                        &backTo, &backClock),
            3)
      << lines[backJumps[0]];
  EXPECT_NEAR(backTo, jumpFrom, 0.001f) << "the world's clock where the race had left it: " << lines[backJumps[0]];
  EXPECT_GT(backClock, 300.0f) << "the race's clock at its end: " << lines[backJumps[0]];

  // The crowd plays through the replay: reactions start and end in it, at play times that run on.
  const std::regex plays(R"re("([A-Za-z]+)" plays "([A-Za-z]+)" from ([0-9.]+) s to ([0-9.]+) s)re");
  const std::regex idle(R"re("([A-Za-z]+)" is idle again at ([0-9.]+) s after)re");
  std::map<std::string, float> playing;  // group: the end of its reaction
  int reactionsEnded = 0;
  std::smatch m;
  for (size_t i = start; i < summary; ++i) {
    if (std::regex_search(lines[i], m, plays)) {
      playing[m[1].str()] = std::stof(m[4].str());
    } else if (std::regex_search(lines[i], m, idle)) {
      const auto reaction = playing.find(m[1].str());
      if (reaction == playing.end()) continue;  // started before the replay
      EXPECT_GE(std::stof(m[2].str()), reaction->second) << lines[i];
      ++reactionsEnded;
      playing.erase(reaction);
    }
  }
  EXPECT_GE(reactionsEnded, 1) << "a crowd reaction started in the replay plays out in it";
  EXPECT_EQ(playing.count("SpectatorsFence"), 0u) << "the fence spectators' collision reaction ends in the replay";
}

}  // namespace tracksiderun

#endif
