// The camera-target texture switch as the program runs it: in the quick race weekend's first race the
// riders' and bikes' texture requests are gathered when the race world is set, and the rider the race
// camera follows keeps full quality while every other rider's requests carry "LowQuality"; in the
// replay the TV cameras follow other riders, and the full quality goes with them. The same race's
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
      EXPECT_EQ(types, 2) << "the riders' and the bikes' texture sets";
      gathered = count;
    } else if (std::sscanf(line.c_str(), "the camera follows %31[0-9A-F]: %d of %d resources at full quality, %d", target, &f,
                           &all, &l) == 4) {
      targets.push_back(target);
      full.push_back(f);
      low.push_back(l);
      EXPECT_EQ(all, gathered) << line;
    }
  }
  ASSERT_GT(gathered, 2) << "every rider's and bike's textures are gathered when the race world is set";
  ASSERT_FALSE(targets.empty()) << "a switch for the followed rider";
  // The camera follows the player (a human rider) from the first switch on: his two requests, his
  // rider's and his bike's textures, lose "LowQuality" and every other keeps it. (Before the camera
  // has a rider, nobody's would match.)
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i]);
    const bool nobody = targets[i] == "FFFFFFFFFFFFFFFF";
    EXPECT_EQ(full[i], nobody ? 0 : 2);
    EXPECT_EQ(low[i], nobody ? gathered : gathered - 2);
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

// The whole weekend: the race camera follows the player in both races, and the replay's TV cameras
// follow other riders too. Each new rider followed takes the full-quality textures from the one
// followed before, whose request carries "LowQuality" again.
TEST(TextureSwitchRun, TheReplaysCamerasSwitchTheTexturesToTheRiderTheyFollowAndBack) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  ASSERT_TRUE(demo.wholeWeekend);
  struct Switch {
    std::string target;
    int full = 0, all = 0, low = 0;
    bool replay = false;  // while the replay page plays
  };
  std::vector<Switch> switches;
  int gathered = -1, gatheredTypes = 0;
  bool replay = false;
  const std::string prefix = "[/GCLib/Modules/SwitchTexture] info: ";
  for (const std::string& line : demorunlog::DemoLogLines(demo, 0, "/GCLib/Modules/SwitchTexture,/UI/RACE/REPLAY")) {
    if (line.rfind("[/UI/RACE/REPLAY] info: replay page: ", 0) == 0) replay = true;
    if (line.rfind("[/UI/RACE/REPLAY] info: replay page left", 0) == 0) replay = false;
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string text = line.substr(prefix.size());
    int count = 0, types = 0;
    char target[32] = {};
    Switch s;
    if (std::sscanf(text.c_str(), "%d resources of %d types to switch", &count, &types) == 2) {
      gathered = count;
      gatheredTypes = types;
    } else if (std::sscanf(text.c_str(), "the camera follows %31[0-9A-F]: %d of %d resources at full quality, %d", target,
                           &s.full, &s.all, &s.low) == 4) {
      s.target = target;
      s.replay = replay;
      EXPECT_EQ(s.all, gathered) << text;
      switches.push_back(s);
    }
  }
  ASSERT_GT(gathered, 1);
  ASSERT_EQ(gatheredTypes, 2);
  ASSERT_FALSE(switches.empty());
  // Every rider followed is one of the race's: exactly his requests, one of each type, are at full
  // quality (with nobody followed, none is).
  const auto nobody = [](const Switch& s) { return s.target == "FFFFFFFFFFFFFFFF"; };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.target);
    EXPECT_EQ(s.full, nobody(s) ? 0 : gatheredTypes);
    EXPECT_EQ(s.low, s.all - s.full);
  }
  // The race camera's first rider is the player.
  std::string player;
  for (const Switch& s : switches) {
    if (player.empty() && !nobody(s)) player = s.target;
  }
  ASSERT_FALSE(player.empty());
  // In the replay a TV camera follows another rider, and the textures come back to the player when
  // the cameras follow him again.
  int away = -1, back = -1;
  for (size_t i = 0; i < switches.size(); ++i) {
    if (!switches[i].replay) continue;
    if (away < 0 && switches[i].target != player && !nobody(switches[i])) away = static_cast<int>(i);
    if (away >= 0 && static_cast<int>(i) > away && switches[i].target == player) {
      back = static_cast<int>(i);
      break;
    }
  }
  ASSERT_GE(away, 0) << "the replay's cameras follow another rider";
  ASSERT_GT(back, away) << "and then the player again";
  // Outside the replay the camera follows the player only.
  for (const Switch& s : switches) {
    if (!s.replay && !nobody(s)) {
      EXPECT_EQ(s.target, player);
    }
  }
}

}  // namespace textureswitch_run

#endif
