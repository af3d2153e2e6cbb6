// The track side in the demo race, as the program logs it: every bike's exhaust and the track ahead
// of and behind the leader hand the heat haze its sources, the yellow zone of a fall waves the
// marshal standing in its stretch, and the crowd of the track's graphic component gets busy and
// takes pictures as the bike on show passes.
#include <gtest/gtest.h>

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
  EXPECT_EQ(Count(run.lines, std::regex(R"(2 of 2 state animators placed along the track)")), 1) << "the two marshals";
  // Every yellow zone of these frames that reaches a marshal's stretch waves him, and he moves on
  // when it ends.
  const int waved = Count(run.lines, std::regex(R"(info: zone \d+ from [0-9.]+ to [0-9.]+: 1 state animators started)"));
  EXPECT_EQ(Count(run.lines, std::regex(R"(debug: zone \d+ ended: 1 state animators moved on)")), waved);
#ifndef ZEPH_SANITIZED_BUILD
  // Over the weekend a fall lands in a marshal's stretch (how many do, and when, depends on the pack:
  // in the present play the first is in the second race), and he waves and moves on.
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  const std::vector<std::string> weekend = demorunlog::DemoLogLines(demo, 0, "/GCLib/Modules/StateAnimation");
  const int wavedInTheWeekend =
      Count(weekend, std::regex(R"(info: zone \d+ from [0-9.]+ to [0-9.]+: 1 state animators started)"));
  EXPECT_GE(wavedInTheWeekend, 1);
  EXPECT_EQ(Count(weekend, std::regex(R"(debug: zone \d+ ended: 1 state animators moved on)")), wavedInTheWeekend);
#endif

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
}

}  // namespace tracksiderun

#endif
