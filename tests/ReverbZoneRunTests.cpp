// The track's reverb zones in the real program: the demo folder takes the quick race through the
// menus and the rider the race camera follows carries the reverb line from zone to zone along the
// sample track. Read from the program's reverb log, which reads the line's effect back.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace reverbzone_run {

struct ZoneLine {
  int zone = -1;
  float from = 0.0f, at = 0.0f, roomGain = 0.0f, decay = 0.0f;
};

struct ZoneRun {
  int exitCode = -1;
  std::vector<ZoneLine> raceZones;  // the zone lines from the race stage on
  std::string log;
};

// The shared demo run's first 6000 frames: the race starts within the first thousand, then more than
// a lap.
// The zones start this far behind the rider's measure along the track.
float SfxOffset() { return 100.0f; }

ZoneRun RunZones() {
  ZoneRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  bool racing = false;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 6000, "/GAME/STAGE,/GAME/SOUND/REVERB")) {
    run.log += line + "\n";
    if (line == "[/GAME/STAGE] info: stage: race") racing = true;
    const size_t at = line.find("reverb zone ");
    if (!racing || at == std::string::npos) continue;
    ZoneLine zone;
    int count = 0;
    if (std::sscanf(line.c_str() + at, "reverb zone %d of %d (from %f m, at %f m): preset %*x, room gain %f dB, decay %f s",
                    &zone.zone, &count, &zone.from, &zone.at, &zone.roomGain, &zone.decay) == 6) {
      run.raceZones.push_back(zone);
    }
  }
  return run;
}

TEST(ReverbZoneRun, TheFollowedRiderSwitchesTheReverbPresetsAlongTheTrack) {
  const ZoneRun run = RunZones();
  ASSERT_EQ(run.exitCode, 0) << run.log;
  std::set<int> visited;
  for (const ZoneLine& z : run.raceZones) visited.insert(z.zone);
  EXPECT_EQ(visited, (std::set<int>{0, 1, 2})) << "a lap passes the three zones of the sample track\n" << run.log;
  int forward = 0;
  for (size_t i = 0; i < run.raceZones.size(); ++i) {
    const ZoneLine& z = run.raceZones[i];
    // The line holds the zone's preset: the open far side is dry and short, the stands ring on.
    if (z.zone == 1) {
      EXPECT_FLOAT_EQ(z.roomGain, -16.0f);
      EXPECT_FLOAT_EQ(z.decay, 0.6f);
    } else {
      EXPECT_FLOAT_EQ(z.roomGain, -6.0f);
      EXPECT_FLOAT_EQ(z.decay, 2.4f);
    }
    // Riding on, a zone is entered where it starts, not before.
    if (i > 0 && z.zone == run.raceZones[i - 1].zone + 1) {
      ++forward;
      EXPECT_GE(z.at, z.from) << "zone " << z.zone;
    }
  }
  EXPECT_GE(forward, 2) << run.log;
}

// A followed rider put back on the track: his reverb starts again from the first zone there and
// walks forward, a zone an update, to the zone he stands in. The crash play's player is put back
// after his fall; any put-back of the followed rider in the demo weekend (its draw's) is held to
// the same.
int CheckPutBacksWalkTheZones(const demorunlog::DemoRunLog& run) {
  std::string log;
  std::vector<std::string> reverb;
  for (const std::string& line : demorunlog::DemoLogLines(run, 0, "/GAME/SOUND/REVERB")) {
    log += line + "\n";
    reverb.push_back(line);
  }
  int teleports = 0;
  for (size_t i = 0; i < reverb.size(); ++i) {
    float at = 0.0f;
    int vehicle = -1;
    const size_t put = reverb[i].find("the followed vehicle ");
    if (put == std::string::npos ||
        std::sscanf(reverb[i].c_str() + put, "the followed vehicle %d is put back on the track at %f m", &vehicle, &at) != 2) {
      continue;
    }
    ++teleports;
    if (i + 1 >= reverb.size()) {
      ADD_FAILURE() << "no zone after the put-back\n" << log;
      break;
    }
    EXPECT_NE(reverb[i + 1].find("reverb zone 0 of 3 (from 0 m, at 0 m)"), std::string::npos) << reverb[i + 1];
    // The zones ahead of the new place follow one by one, each entered past its start.
    int expected = 1;
    for (size_t j = i + 2; j < reverb.size() && expected < 3; ++j, ++expected) {
      ZoneLine zone;
      int count = 0;
      const size_t z = reverb[j].find("reverb zone ");
      if (z == std::string::npos ||
          std::sscanf(reverb[j].c_str() + z, "reverb zone %d of %d (from %f m, at %f m)", &zone.zone, &count, &zone.from,
                      &zone.at) != 4 ||
          zone.from > at + SfxOffset() || zone.zone == 0) {
        break;  // walked to his zone (or a new walk from the first began: the next race)
      }
      EXPECT_EQ(zone.zone, expected) << reverb[j];
      EXPECT_GE(zone.at, zone.from) << reverb[j];
    }
  }
  return teleports;
}

TEST(ReverbZoneRun, AFollowedRiderPutBackOnTheTrackWalksTheZonesAgainFromTheFirst) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the plays run in the normal build only";
#endif
  const demorunlog::DemoRunLog& crash = demorunlog::SharedDemoRun(demorunlog::EDemoRun::Crash);
  ASSERT_EQ(crash.exitCode, 0);
  EXPECT_GE(CheckPutBacksWalkTheZones(crash), 1) << "the crash play's fallen player is put back on the track";
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  CheckPutBacksWalkTheZones(demo);
}

// Every bike of both races is heard: its engine, tyre, collision and damage scripts are read when
// the race is set up, and the sound manager runs the bikes' sounds from the start through the
// race, its results and its replay. The track's ambience is chosen by the race's weather.
TEST(ReverbZoneRun, EveryBikeOfBothRacesIsHeardThroughTheRace) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  std::string log;
  int setUps = 0, releases = 0, ambiences = 0;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 0, "/GAME/STAGE,/LIBS/SOUNDLIB")) {
    log += line + "\n";
    EXPECT_EQ(line.find("could not"), std::string::npos) << line;
    int heard = 0, count = 0, running = 0;
    unsigned frames = 0;
    if (const size_t at = line.find("race sounds: "); at != std::string::npos) {
      // The sample track rides in the sun: the default track's sunny song.
      if (line.find("the track's ambience is song") != std::string::npos) {
        ++ambiences;
        EXPECT_NE(line.find("song 0"), std::string::npos) << line;
      } else if (std::sscanf(line.c_str() + at, "race sounds: %d of %d vehicle(s) with an engine sound", &heard, &count) == 2) {
        ++setUps;
        EXPECT_EQ(count, 22) << line;
        EXPECT_EQ(heard, 22) << line;
      } else if (std::sscanf(line.c_str() + at, "race sounds: the vehicles heard in %u frame(s), %d of %d engine(s) running",
                             &frames, &running, &count) == 3) {
        ++releases;
        // Five laps take about five minutes: 18000 frames and more.
        EXPECT_GT(frames, 18000u) << line;
        EXPECT_EQ(running, count) << line;
      }
    }
  }
  EXPECT_EQ(setUps, 2) << log;
  EXPECT_EQ(releases, 2) << log;
  EXPECT_EQ(ambiences, 2) << log;
}

}  // namespace reverbzone_run

#endif
