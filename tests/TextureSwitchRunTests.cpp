// The camera-target texture switch as the program runs it: in the quick race weekend's first race the
// riders' texture requests are gathered when the race world is set, and the rider the race camera
// follows keeps full quality while every other rider's request carries "LowQuality". The same race's
// ghosts' module follows the race's ghost register (a quick race has no ghost) with its trail drawer
// in the race world.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace textureswitch_run {

struct SwitchRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // the module's lines from the first race loading on
  std::vector<std::string> ghostLines;  // the ghosts' module's, likewise
};

// The shared demo run's first 9000 frames.
SwitchRun RunFirstRace() {
  SwitchRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  bool race = false;
  for (const std::string& line :
       demorunlog::DemoLogLines(demo, 9000, "/GAME/STAGE,/GCLib/Modules/SwitchTexture,/GCLib/Modules/Phantom")) {
    if (line == "[/GAME/STAGE] info: stage: race loading") race = true;
    const std::string prefix = "[/GCLib/Modules/SwitchTexture] info: ";
    if (race && line.rfind(prefix, 0) == 0) run.lines.push_back(line.substr(prefix.size()));
    const std::string ghostPrefix = "[/GCLib/Modules/Phantom] info: ";
    if (race && line.rfind(ghostPrefix, 0) == 0) run.ghostLines.push_back(line.substr(ghostPrefix.size()));
  }
  return run;
}

// One run of the program for the tests of a shard.
const SwitchRun& FirstRace() {
  static const SwitchRun run = RunFirstRace();
  return run;
}

TEST(TextureSwitchRun, TheFollowedRiderKeepsFullQualityAndTheOthersGoLow) {
  const SwitchRun& run = FirstRace();
  ASSERT_EQ(run.exitCode, 0);
  int gathered = -1;
  std::vector<std::string> targets;
  std::vector<int> full, low;
  for (const std::string& line : run.lines) {
    int count = 0, types = 0;
    char target[32] = {};
    int f = 0, all = 0, l = 0;
    if (gathered < 0 && std::sscanf(line.c_str(), "%d resources of %d types to switch", &count, &types) == 2) {
      EXPECT_EQ(line.find("not ready"), std::string::npos) << "the race set holds the rider textures: " << line;
      EXPECT_EQ(types, 1);
      gathered = count;
    } else if (std::sscanf(line.c_str(), "the camera follows %31[0-9A-F]: %d of %d resources at full quality, %d", target, &f,
                           &all, &l) == 4) {
      targets.push_back(target);
      full.push_back(f);
      low.push_back(l);
      EXPECT_EQ(all, gathered) << line;
    }
  }
  ASSERT_GT(gathered, 1) << "every rider's textures are gathered when the race world is set";
  ASSERT_FALSE(targets.empty()) << "a switch for the followed rider";
  // The camera follows the player (a human rider) from the first switch on: his request loses
  // "LowQuality" and every other keeps it. (Before the camera has a rider, nobody's would match.)
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i]);
    const bool nobody = targets[i] == "FFFFFFFFFFFFFFFF";
    EXPECT_EQ(full[i], nobody ? 0 : 1);
    EXPECT_EQ(low[i], nobody ? gathered : gathered - 1);
  }
  EXPECT_NE(targets.back(), "FFFFFFFFFFFFFFFF");
}

TEST(TextureSwitchRun, TheRacesGhostsModuleDrawsIntoTheRaceWorldAndFollowsItsRegister) {
  const SwitchRun& run = FirstRace();
  ASSERT_EQ(run.exitCode, 0);
  const auto has = [&run](const std::string& text) {
    for (const std::string& line : run.ghostLines) {
      if (line == text) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("ghost trails are drawn into the race world")) << "the race world is the engine's";
  EXPECT_TRUE(has("0 ghosts of the race")) << "told the race, the module follows its ghost register";
}

}  // namespace textureswitch_run

#endif
