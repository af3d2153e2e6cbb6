// The tyre tracks of the demo's quick race: the race's skid module builds every bike's strips when the
// race loads, and as the bikes ride the strips' vertex lists fill at the synchronisation points
// behind every bike; tracks end where wheels leave the ground, a slide on the tarmac (the slide
// play's) lays a skid mark; every rider's arm IK finds its bones and grips and his shirt flutters with
// speed. Read from the log lines.
#include <gtest/gtest.h>

#include <algorithm>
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

// What the tracks did when they ended, and the slip the tarmac saw.
struct TrackEnds {
  int inAir = 0, byLanding = 0, slides = 0;
  float mostSlip = 0.0f, slipNeeded = 0.0f;
};

struct SkidRun {
  int exitCode = -1;
  std::vector<TrackEnds> ends;         // after each count line
  std::vector<std::string> shirtLines;  // the riders' shirts as they attach and first flutter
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
       demorunlog::DemoLogLines(demo, 3000, "/GAME/STAGE,/GCLib/Modules/Skid,/GCLib/Behaviours/DriverIK,/GCLib/Behaviours/Shirt")) {
    run.errors += line + "\n";
    if (line == "[/GAME/STAGE] info: stage: race") race = true;
    const std::string ik = "[/GCLib/Behaviours/DriverIK] info: ";
    if (line.rfind(ik, 0) == 0) run.ikLines.push_back(line.substr(ik.size()));
    const std::string shirt = "[/GCLib/Behaviours/Shirt] info: ";
    if (line.rfind(shirt, 0) == 0) run.shirtLines.push_back(line.substr(shirt.size()));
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

// A play's tracks: how they ended, the sliding marks, and the skid strips laid.
struct WeekendTracks {
  int exitCode = -1;
  std::vector<TrackEnds> ends;
  int mostSkidStrips = 0;
  std::string lines;
};

WeekendTracks ReadTracks(demorunlog::EDemoRun which) {
  WeekendTracks w;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(which);
  w.exitCode = demo.exitCode;
  const std::string prefix = "[/GCLib/Modules/Skid] info: ";
  for (const std::string& line : demorunlog::DemoLogLines(demo, 0, "/GCLib/Modules/Skid")) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string text = line.substr(prefix.size());
    TrackEnds e;
    TrackCount c;
    if (std::sscanf(text.c_str(),
                    "tracks ended by %d wheel(s) leaving the ground and %d landing out of reach; %d sliding "
                    "mark(s) started, the most slip on a sliding surface %f where %f was needed",
                    &e.inAir, &e.byLanding, &e.slides, &e.mostSlip, &e.slipNeeded) == 5) {
      w.ends.push_back(e);
      w.lines += line + "\n";
    } else if (std::sscanf(text.c_str(), "%d of %d strips laid (%d furrows, %d skid marks) behind %d of %d bikes, %llu points",
                           &c.laid, &c.strips, &c.furrows, &c.skids, &c.bikes, &c.participants, &c.points) == 7) {
      w.mostSkidStrips = std::max(w.mostSkidStrips, c.skids);
      w.lines += line + "\n";
    }
  }
  return w;
}

// The demo's whole weekend.
const WeekendTracks& Weekend() {
  static const WeekendTracks weekend = ReadTracks(demorunlog::EDemoRun::First);
  return weekend;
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

TEST(SkidMarkRun, WheelsThatLeaveTheGroundEndTheirTracksAndLandingStartsThemAgain) {
  const WeekendTracks& w = Weekend();
  ASSERT_EQ(w.exitCode, 0);
  ASSERT_GE(w.ends.size(), 2u) << w.lines;
  for (size_t i = 1; i < w.ends.size(); ++i) {
    EXPECT_GE(w.ends[i].inAir, w.ends[i - 1].inAir) << "line " << i;
  }
  const TrackEnds& last = w.ends.back();
  // The pack goes over the track's bumps and jumps: tracks end in the air...
  EXPECT_GT(last.inAir, 0) << w.lines;
  // ...and start again on landing: the furrows behind every bike still grow after them.
  const SkidRun& run = SkidRaceRun();
  ASSERT_FALSE(run.counts.empty()) << run.errors;
  EXPECT_GE(run.counts.back().furrows, 2 * run.counts.back().participants) << run.errors;
}

// The weekend's riders ride the tarmac stretch: their wheels there are measured against the slip a
// slide needs at their speed. (Whether one of them slides there is the draw's: the slide play below
// makes one.)
TEST(SkidMarkRun, WheelsOnTheTarmacAreMeasuredAgainstTheSlipASlideNeedsAtTheirSpeed) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the tarmac comes late in the lap: the whole weekend runs in the normal build only";
#endif
  const WeekendTracks& w = Weekend();
  ASSERT_EQ(w.exitCode, 0);
  ASSERT_FALSE(w.ends.empty()) << w.lines;
  EXPECT_GE(w.ends.back().slipNeeded, 0.3f) << w.lines;
  EXPECT_LE(w.ends.back().slipNeeded, 0.7f) << w.lines;
}

// The slide play: the field launches from a grid laid with tarmac and the player brakes hard on it,
// his rear wheel locked: a wheel slides past the slip it needs at its speed and lays a skid mark.
TEST(SkidMarkRun, ABikeSlidingOnTheTarmacPastTheSlipItNeedsLaysASkidMark) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the slide play runs in the normal build only";
#endif
  const WeekendTracks w = ReadTracks(demorunlog::EDemoRun::Slide);
  ASSERT_EQ(w.exitCode, 0);
  ASSERT_FALSE(w.ends.empty()) << w.lines;
  const TrackEnds& last = w.ends.back();
  EXPECT_GE(last.slipNeeded, 0.3f) << w.lines;
  EXPECT_LE(last.slipNeeded, 0.7f) << w.lines;
  ASSERT_GT(last.slides, 0) << "no wheel slid on the tarmac\n" << w.lines;
  EXPECT_GT(last.mostSlip, last.slipNeeded) << w.lines;
  EXPECT_GT(w.mostSkidStrips, 0) << "a slide that laid no skid strip\n" << w.lines;
}

TEST(SkidMarkRun, EveryRidersShirtFluttersOnceHeRidesPastTheLowestSpeed) {
  const SkidRun& run = SkidRaceRun();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  int attached = 0, fluttering = 0;
  for (const std::string& line : run.shirtLines) {
    int materials = 0;
    float minSpeed = 0, maxSpeed = 0, amplitude = 0, value = 0, speed = 0;
    if (std::sscanf(line.c_str(), "%d material(s) flutter, from %f to %f m/s up to %f", &materials, &minSpeed,
                    &maxSpeed, &amplitude) == 4) {
      ++attached;
      EXPECT_GE(materials, 1) << "the suit's material carries the cloth's parameter: " << line;
      EXPECT_FLOAT_EQ(minSpeed, 2.0f);
      EXPECT_FLOAT_EQ(maxSpeed, 12.0f);
      EXPECT_FLOAT_EQ(amplitude, 0.5f);
    } else if (std::sscanf(line.c_str(), "the shirt flutters at %f at %f m/s in %d material(s)", &value, &speed,
                           &materials) == 3) {
      ++fluttering;
      EXPECT_GE(speed, 7.0f) << "first told halfway up the range: " << line;
      EXPECT_GT(value, 0.0f) << line;
      EXPECT_LE(value, 0.5f) << line;
      // (v - 2) / 10 squared, times a half.
      const float t = std::min((speed - 2.0f) / 10.0f, 1.0f);
      EXPECT_NEAR(value, 0.5f * t * t, 2e-3f) << line;
    }
  }
  EXPECT_EQ(attached, 22) << run.errors;
  EXPECT_EQ(fluttering, 22) << "a rider whose shirt never moved\n" << run.errors;
}

}  // namespace skidmarkrun

#endif  // ZEPH_BUILD_DIR
