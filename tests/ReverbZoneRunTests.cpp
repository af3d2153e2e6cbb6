// The track's reverb zones in the real program: the demo folder takes the quick race through the
// menus and the rider the race camera follows carries the reverb line from zone to zone along the
// sample track. Read from the program's reverb log, which reads the line's effect back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

// 6000 frames: the race starts within the first thousand, then more than a lap.
ZoneRun RunZones() {
  ZoneRun run;
  char pattern[] = "/tmp/zeph_reverbzone_XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) return run;
  const std::string scratch = made;
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string command = "cd '" + demo + "' && ZEPH_APPDATA='" + scratch +
                              "/save' ZEPH_LOG=/GAME/STAGE,/GAME/SOUND/REVERB ./zeph --fixed-step --frames 6000 --input-script "
                              "DemoPad.txt >/dev/null 2>'" + scratch + "/err.txt'";
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(scratch + "/err.txt");
  bool racing = false;
  for (std::string line; std::getline(in, line);) {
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
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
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

}  // namespace reverbzone_run

#endif
