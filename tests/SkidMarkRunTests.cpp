// The tyre tracks of the demo's quick race: the race's skid module builds every bike's strips when the
// race loads, and as the bikes ride the strips' vertex lists fill at the synchronisation points
// behind every bike; every rider's arm IK finds its bones and grips. Read from the log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace skidmarkrun {

struct TrackCount {
  int laid = 0, strips = 0, furrows = 0, skids = 0, bikes = 0, participants = 0;
  unsigned long long points = 0;
};

struct SkidRun {
  int exitCode = -1;
  std::string built;                // the line of the race loading's build
  std::vector<TrackCount> counts;   // the module's counts from the race stage on
  std::vector<std::string> ikLines;  // the riders' arm IK as it attaches
  std::string errors;
};

// The shared demo run's first 3000 frames (the race starts within the first 1800).
SkidRun RunRace() {
  SkidRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  bool race = false;
  const std::string prefix = "[/GCLib/Modules/Skid] info: ";
  for (const std::string& line :
       demorunlog::DemoLogLines(demo, 3000, "/GAME/STAGE,/GCLib/Modules/Skid,/GCLib/Behaviours/DriverIK")) {
    run.errors += line + "\n";
    if (line == "[/GAME/STAGE] info: stage: race") race = true;
    const std::string ik = "[/GCLib/Behaviours/DriverIK] info: ";
    if (line.rfind(ik, 0) == 0) run.ikLines.push_back(line.substr(ik.size()));
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string text = line.substr(prefix.size());
    if (text.find("participants from") != std::string::npos) run.built = text;
    TrackCount c;
    if (race && std::sscanf(text.c_str(),
                            "%d of %d strips laid (%d furrows, %d skid marks) behind %d of %d bikes, %llu points",
                            &c.laid, &c.strips, &c.furrows, &c.skids, &c.bikes, &c.participants, &c.points) == 7) {
      run.counts.push_back(c);
    }
  }
  return run;
}

const SkidRun& SkidRaceRun() {
  static const SkidRun run = RunRace();
  return run;
}

TEST(SkidMarkRun, TheRaceLoadingBuildsTwoStripsPerBikeForEachMarkTypeOfTheTracksSurfaces) {
  const SkidRun& run = SkidRaceRun();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Dirt and sand furrows, tarmac skid marks: three sets of two wheels for each of the 22 bikes.
  EXPECT_EQ(run.built, "132 strips for 22 participants from 3 furrow types") << run.errors;
}

TEST(SkidMarkRun, EveryBikeLeavesTracksWhoseVertexListsGrowAsTheRaceGoesOn) {
  const SkidRun& run = SkidRaceRun();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_GE(run.counts.size(), 2u) << run.errors;
  for (size_t i = 1; i < run.counts.size(); ++i) {
    EXPECT_GT(run.counts[i].points, run.counts[i - 1].points) << "line " << i << "\n" << run.errors;
    EXPECT_GE(run.counts[i].laid, run.counts[i - 1].laid) << "line " << i;
  }
  const TrackCount& last = run.counts.back();
  EXPECT_EQ(last.strips, 132);
  EXPECT_EQ(last.bikes, last.participants) << "a bike without a track behind it\n" << run.errors;
  EXPECT_EQ(last.participants, 22);
  // Both wheels of every bike lay a furrow on the dirt of the first stretch.
  EXPECT_GE(last.furrows, 2 * last.participants) << run.errors;
}

TEST(SkidMarkRun, EveryRidersArmsFindTheirBonesAndReachForBothGrips) {
  const SkidRun& run = SkidRaceRun();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.ikLines.size(), 22u) << run.errors;
  for (const std::string& line : run.ikLines) {
    // The steering bone is the bike's: the rider's model has the other ten.
    EXPECT_EQ(line, "\"DriverIK\": 10 of 11 objects, arms of 0.30 and 0.28 m reaching for the right grip and the left grip");
  }
}

}  // namespace skidmarkrun

#endif  // ZEPH_BUILD_DIR
