// The README's first command's play (scripts/demo/play.sh): the game plays its quick race weekend from
// the demo game folder by itself, tells its stages, quits, and the results table read back from its
// save is the classification the race gave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoRunLog.h"
#include "genericlib/CObjectId.h"

namespace demoplay {

struct DemoRun {
  int exitCode = -1;
  std::string out;     // the table
  std::string errors;  // the log
  std::string saveFolder;
};

std::string DemoReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One of the plays the program tests share (scripts/demo/play.sh, its save in a folder of its own);
// the race's results lines, its sessions' lap lines and its re-placements join the log.
DemoRun RunDemoPlay(demorunlog::EDemoRun which) {
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(which);
  DemoRun run;
  run.exitCode = play.exitCode;
  run.out = play.out;
  run.errors = demorunlog::DemoLogText(play, 0, "/GAME/STAGE,/GAME/MACRO_CONTROLLER/RACE,/GAME/RACE/RESPAWN,/GAME/RACE/SESSION,"
                                                "/UI/RACE,/GAME3D/ANIMATION/RIDER,/GAME/AI/COMPONENT,/Libs/Physics");
  run.saveFolder = play.saveFolder;
  return run;
}

// Every file the play left in its save folder, by its path inside it, with its bytes.
std::map<std::string, std::string> DemoSavedFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[std::filesystem::relative(entry.path(), folder).string()] =
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

// The first byte where two files differ, as a hexadecimal offset ("size" when one is a prefix).
std::string DemoFirstDifference(const std::string& a, const std::string& b) {
  const auto at = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin());
  if (at.first == a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size()))) {
    return "size " + std::to_string(a.size()) + " against " + std::to_string(b.size());
  }
  char text[32];
  std::snprintf(text, sizeof text, "0x%zX", static_cast<size_t>(at.first - a.begin()));
  return text;
}

std::vector<std::string> DemoLines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

class DemoPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph_demo_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    m_scratch = made;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_scratch, ec);
  }
  std::string m_scratch;
};

// The play itself: the game boots, takes the quick race weekend through the menus, rides both races
// to their results and quits by itself, telling each stage as it begins.
TEST_F(DemoPlay, PlaysTheQuickRaceWeekendTellsItsStagesAndQuits) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const DemoRun run = RunDemoPlay(demorunlog::EDemoRun::First);
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  // The stages, once each as they begin: the weekend's two races each loaded, ridden and shown.
  const std::vector<std::string> expected = {"start-up", "main menu", "quick race", "race loading", "race", "results",
                                             "race loading", "race", "results", "main menu", "quit"};
  EXPECT_EQ(DemoLines(run.errors, "[/GAME/STAGE] info: stage: "), expected) << run.errors;
  // During each race, a line every 30 s of race time: the first at 30 s, the leader on his first lap.
  const std::vector<std::string> progress = DemoLines(run.errors, "[/GAME/STAGE] info: race ");
  ASSERT_GE(progress.size(), 2u * 9u) << run.errors;
  EXPECT_EQ(progress[0].rfind("30 s: leader ", 0), 0u) << progress[0];
  EXPECT_NE(progress[0].find(", lap 1"), std::string::npos) << progress[0];
  // The leader goes by the name the results table gives him, then his place in the field.
  for (const std::string& line : progress) {
    const size_t from = line.find(": leader ");
    const size_t to = line.find(" (rider ");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && to > from + 9) << line;
    const std::string name = line.substr(from + 9, to - from - 9);
    EXPECT_NE(run.out.find("   " + name + " "), std::string::npos) << line << "\n" << run.out;
  }

  // Each race's classification stands in the game's log: both races, the whole field of 22.
  EXPECT_EQ(DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ").size(), 44u) << run.errors;
  // Each race's award is followed by the unlock check: the first race unlocks the sample's two items
  // that need no level (a helmet, a video); the level-up page back from it shows them, so the second
  // race finds none left to show.
  std::vector<std::string> unlocks;
  for (const std::string& line : DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: race end: ")) {
    if (line.find("unlocked") != std::string::npos) unlocks.push_back(line);
  }
  EXPECT_EQ(unlocks, (std::vector<std::string>{"2 unlocked item(s) not shown yet", "0 unlocked item(s) not shown yet"}))
      << run.errors;
  // Back from each race the level-up page recaps its award (10 points a race, still the first level)
  // and the items it unlocked; the tester's OK skips the bar to the profile's experience.
  const std::string levelUp =
      demorunlog::DemoLogText(demorunlog::SharedDemoRun(demorunlog::EDemoRun::First), 0, "/UI/SCREENS/LEVEL_UP");
  EXPECT_EQ(DemoLines(levelUp, "[/UI/SCREENS/LEVEL_UP] info: "),
            (std::vector<std::string>{"level-up recap: 10 XP earned, levels 1 to 1, 2 item(s) unlocked",
                                      "level-up bar skipped to step 0 of 1: 10 XP",
                                      "level-up recap: 10 XP earned, levels 1 to 1, 0 item(s) unlocked",
                                      "level-up bar skipped to step 0 of 1: 20 XP"}))
      << levelUp;

  // Each race comes up under its HUD and runs on its pages: the start page starts it, the HUD's
  // controllers come up on the start lights' page and again on the race page, the player's HUD takes
  // his options each time, its autodrive notice goes once the player has the bike, and the race page
  // takes the race to its results. (The pause and the way back from it are the QA retire run's.)
  std::vector<std::string> hud;
  for (const std::string& line : DemoLines(run.errors, "[/UI/RACE/")) {
    const bool page = line.rfind("PAGES]", 0) == 0 || line.rfind("HUD]", 0) == 0;
    // The race's read-outs and messages are checked below.
    const bool readout = line.find("HUD] info: position ") == 0 || line.find("HUD] info: message") == 0 ||
                         line.find("HUD] info: messages linked") == 0 || line.find("HUD] info: player (vehicle") == 0 ||
                         line.find("HUD] info: standings row ") == 0 || line.find("HUD] info: track map: ") == 0 ||
                         line.find("HUD] info: split box: ") == 0 || line.find("HUD] info: speedometer at lap ") == 0 ||
                         line.find("HUD] info: gap box") == 0 || line.find("HUD] info: flags: ") == 0 ||
                         line.find("HUD] info: bar ") == 0 || line.find("HUD] info: queue") == 0 ||
                         line.find("HUD] info: overtake box: ") == 0;
    if (page && !readout && line.find("RewindAlpha") == std::string::npos) hud.push_back(line);
  }
  const std::vector<std::string> start = {"PAGES] info: StartRaceMainController entered",
                                          "PAGES] info: StartRaceMainController: the race starts, \"START_RACE\"",
                                          "PAGES] info: RaceOverprintMainController entered",
                                          "PAGES] info: SemaphoreMainController entered",
                                          "PAGES] info: RaceOverprintController entered",
                                          "HUD] info: player 0: options applied (alpha 100, gauge 1, rewinds 6)",
                                          "HUD] info: IsInAutodrive 1"};
  // On the race page the HUD is enabled again: the configuration lists no entries, so the HUD, told
  // of it, takes the options afresh and applies its player's own for his bike (the player's
  // participant is "Player0"; his bike is the field's last).
  const std::vector<std::string> racePage = {
      "PAGES] info: RaceOverprintMainController entered",
      "PAGES] info: RaceOverprintController entered",
      "HUD] info: player 0: options applied (alpha 100, gauge 1, rewinds 6)",
      "HUD] info: player 0: options applied (alpha 100, gauge 1, rewinds 6)",
      "HUD] info: view configuration 0x77bbb95f50cddfbc: the options taken again, \"EnableRaceOverprint\" applied for "
      "vehicle 21",
      "PAGES] info: GameMainController entered",
      "HUD] info: IsInAutodrive 1"};
  const std::vector<std::string> finish = {"HUD] info: IsInAutodrive 0",
                                           "PAGES] info: GameMainController: the race is finished, \"FINISHED\""};
  std::vector<std::string> expectedPages;
  for (int race = 0; race < 2; ++race) {
    expectedPages.insert(expectedPages.end(), start.begin(), start.end());
    expectedPages.insert(expectedPages.end(), racePage.begin(), racePage.end());
    expectedPages.insert(expectedPages.end(), finish.begin(), finish.end());
  }
  EXPECT_EQ(hud, expectedPages) << run.errors;

  // What the player reads on the HUD, race by race: his place out of the field of 22 and his lap
  // out of 5, the lap counting up from 1 to 5; the place at his finish is the one the race
  // classifies him in. The hole shot, the last lap and the finish are queued once each, and the
  // queue shows them one at a time.
  struct HudRace {
    std::vector<std::pair<int, int>> readouts;  // place, lap
    std::vector<float> gapsAhead;                // with each read-out: the gap to the rider ahead, -1 for none
    std::vector<std::string> queued;
    int linked = 0, shownEvents = 0, shownNotices = 0;
    int finishVehicle = -1, finishPlace = 0, finishLap = 0;
    struct Row {
      unsigned row;
      int place, vehicle;
      std::string state;
    };
    std::vector<Row> standings;  // the finish box's rows as they fill
    std::vector<std::string> maps;  // the track map's account when its page goes
    std::map<int, std::vector<int>> crossings;  // lap: the riders in the order they end it
    std::map<int, std::vector<float>> lapTimes;  // rider: his lap times in order
    struct Split {
      int split, place;
      float time;
      std::string state;
    };
    std::vector<Split> splits;  // the player's split box as it fills
    struct Meter {
      int lap;
      std::string shown, unit;
      float value;
    };
    std::vector<Meter> meters;        // the speedometer as each lap begins
    std::vector<std::string> flags;   // the player's flag clip's actions
    std::vector<std::string> bars;    // the race bar as it is measured
    std::vector<std::string> gaps;    // the gap box as it fills
    std::vector<int> riddenByAI;      // the human bikes the AI takes over, at each start
    int handedBack = 0;
    std::vector<std::string> boxes;   // what the box queue shows, in order
    bool boxesOverlap = false;        // a box shown while another still showed
    bool boxShowing = false;
    std::vector<std::pair<int, int>> overtakes;  // the overtake box's passer and passed
  };
  std::vector<HudRace> races;
  {
    std::istringstream log(run.errors);
    for (std::string line; std::getline(log, line);) {
      if (line.find("info: stage: race loading") != std::string::npos) races.emplace_back();
      int crossingRider = -1, crossingLap = 0;
      float crossingTime = 0.0f;
      if (!races.empty() && std::sscanf(line.c_str(), "[/GAME/RACE/SESSION] info: rider %d: lap %d in %f", &crossingRider,
                                        &crossingLap, &crossingTime) == 3) {
        races.back().crossings[crossingLap].push_back(crossingRider);
        races.back().lapTimes[crossingRider].push_back(crossingTime);
      }
      if (!races.empty() && line.find("the AI rides the player's bike") != std::string::npos) {
        races.back().riddenByAI.push_back(std::atoi(line.c_str() + std::strlen("[/GAME/AI/COMPONENT] info: vehicle ")));
      }
      if (!races.empty() && line.find("the player's pad takes his bike back") != std::string::npos) ++races.back().handedBack;
      if (races.empty() || line.rfind("[/UI/RACE/HUD] info: ", 0) != 0) continue;
      const std::string text = line.substr(std::strlen("[/UI/RACE/HUD] info: "));
      HudRace& r = races.back();
      int place = 0, riders = 0, lap = 0, laps = 0;
      if (std::sscanf(text.c_str(), "position %d/%d lap %d/%d", &place, &riders, &lap, &laps) == 4) {
        EXPECT_EQ(riders, 22) << text;
        EXPECT_EQ(laps, 5) << text;
        r.readouts.emplace_back(place, lap);
        const size_t ahead = text.find("gap ahead +");
        r.gapsAhead.push_back(ahead == std::string::npos ? -1.0f : std::strtof(text.c_str() + ahead + 11, nullptr));
      } else if (text.rfind("message queued: ", 0) == 0) {
        r.queued.push_back(text.substr(16, text.find(' ', 16) == std::string::npos ? std::string::npos : text.find(' ', 16) - 16));
      } else if (text == "message shown: event") {
        ++r.shownEvents;
      } else if (text == "message shown: notice") {
        ++r.shownNotices;
      } else if (text == "messages linked (event 1, notice 1)") {
        ++r.linked;
      } else if (text.rfind("standings row ", 0) == 0) {
        HudRace::Row row{};
        char state[64] = "";
        EXPECT_EQ(std::sscanf(text.c_str(), "standings row %u: place %d, vehicle %d, %63s", &row.row, &row.place,
                              &row.vehicle, state),
                  4)
            << text;
        row.state = state;
        r.standings.push_back(row);
      } else if (text.rfind("split box: ", 0) == 0) {
        HudRace::Split split{};
        char state[64] = "";
        EXPECT_EQ(std::sscanf(text.c_str(), "split box: split %d, place %d, time %f, %63s", &split.split, &split.place,
                              &split.time, state),
                  4)
            << text;
        split.state = state;
        r.splits.push_back(split);
      } else if (text.rfind("track map: ", 0) == 0) {
        r.maps.push_back(text);
      } else if (text.rfind("speedometer at lap ", 0) == 0) {
        HudRace::Meter meter{};
        char shown[32] = "", unit[16] = "";
        EXPECT_EQ(std::sscanf(text.c_str(), "speedometer at lap %d: \"%31[0-9]\" %15s for %f m/s", &meter.lap, shown, unit,
                              &meter.value),
                  4)
            << text;
        meter.shown = shown;
        meter.unit = unit;
        r.meters.push_back(meter);
      } else if (text.rfind("flags: ", 0) == 0) {
        r.flags.push_back(text.substr(7));
      } else if (text.rfind("bar ", 0) == 0) {
        r.bars.push_back(text);
      } else if (text.rfind("gap box", 0) == 0) {
        r.gaps.push_back(text);
      } else if (text.rfind("queue shows ", 0) == 0) {
        r.boxesOverlap = r.boxesOverlap || r.boxShowing;
        r.boxShowing = true;
        r.boxes.push_back(text.substr(12, text.find(" (") - 12));
      } else if (text == "queue: the shown item ended") {
        r.boxShowing = false;
      } else if (text.rfind("overtake box: ", 0) == 0) {
        std::pair<int, int> pass{-1, -1};
        EXPECT_EQ(std::sscanf(text.c_str(), "overtake box: vehicle %d passes vehicle %d", &pass.first, &pass.second), 2)
            << text;
        r.overtakes.push_back(pass);
      } else {
        std::sscanf(text.c_str(), "player (vehicle %d) finished: position %d/%d, lap %d/%d", &r.finishVehicle,
                    &r.finishPlace, &riders, &r.finishLap, &laps);
      }
    }
  }
  ASSERT_EQ(races.size(), 2u) << run.errors;
  const std::vector<std::string> finals = DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ");
  ASSERT_EQ(finals.size(), 44u);
  for (size_t t = 0; t < races.size(); ++t) {
    SCOPED_TRACE(t == 0 ? "race 1" : "race 2");
    const HudRace& r = races[t];
    EXPECT_EQ(r.linked, 2) << "the HUD's messages are linked by the lights' page's controller, then the race page's";
    ASSERT_FALSE(r.readouts.empty());
    EXPECT_EQ(r.readouts.front().second, 1) << "the first lap first";
    for (size_t i = 1; i < r.readouts.size(); ++i) {
      EXPECT_GE(r.readouts[i].second, r.readouts[i - 1].second) << "the lap never counts back";
      EXPECT_TRUE(r.readouts[i].first >= 1 && r.readouts[i].first <= 22) << r.readouts[i].first;
    }
    EXPECT_EQ(r.readouts.back().second, 5) << "the last lap shown is the race's fifth";
    EXPECT_EQ(r.queued, (std::vector<std::string>{"HUD_HOLESHOT", "HUD_LAST_LAP", "HUD_FINISHED"}));
    EXPECT_EQ(r.shownEvents, 2) << "the hole shot and the finish, each once";
    EXPECT_EQ(r.shownNotices, 1) << "the last lap";
    ASSERT_TRUE(r.finishVehicle >= 0 && r.finishVehicle < 22) << run.errors;
    EXPECT_EQ(r.finishLap, 5);
    // The player is a human rider whom nobody rides at the pad: the AI takes his bike over at each
    // start and rides it to the flag (the HUD's autodrive above); no pad input hands it back.
    ASSERT_FALSE(r.riddenByAI.empty()) << run.errors;
    for (const int taken : r.riddenByAI) EXPECT_EQ(taken, r.finishVehicle);
    EXPECT_EQ(r.handedBack, 0);
    unsigned long long rider = 0;
    int place = -1, laps = 0;
    float time = 0.0f;
    ASSERT_EQ(std::sscanf(finals[t * 22 + static_cast<size_t>(r.finishVehicle)].c_str(), "%llX place %d laps %d time %f",
                          &rider, &place, &laps, &time),
              4);
    EXPECT_EQ(r.finishPlace, place + 1) << "the HUD's place at the finish is the classification's";
    EXPECT_EQ(r.readouts.back().first, place + 1);

    // As he starts each new lap, his place is his place over the line and the gap ahead is his race
    // time there less that of the rider over it just before him (the race's own lap times summed).
    ASSERT_EQ(r.lapTimes.count(r.finishVehicle), 1u);
    for (size_t i = 1; i < r.readouts.size(); ++i) {
      const int lap = r.readouts[i].second;
      if (lap == r.readouts[i - 1].second) continue;
      SCOPED_TRACE("at the start of lap " + std::to_string(lap));
      const std::vector<int>& order = r.crossings.at(lap - 1);
      const auto own = std::find(order.begin(), order.end(), r.finishVehicle);
      ASSERT_NE(own, order.end());
      EXPECT_EQ(r.readouts[i].first, static_cast<int>(own - order.begin()) + 1);
      if (own == order.begin()) {
        EXPECT_LT(r.gapsAhead[i], 0.0f) << "nobody ahead of the leader";
        continue;
      }
      auto raceTime = [&](int rider) {
        const std::vector<float>& times = r.lapTimes.at(rider);
        float sum = 0.0f;
        for (int k = 0; k < lap - 1 && k < static_cast<int>(times.size()); ++k) sum += times[static_cast<size_t>(k)];
        return sum;
      };
      EXPECT_NEAR(r.gapsAhead[i], raceTime(r.finishVehicle) - raceTime(*(own - 1)), 0.005f);
    }

    // The finish box: each lap, its three rows fill in place order with the first three riders to
    // end that lap, as they cross the line, for the three seconds it shows from the leader's
    // crossing (a rider further behind finds it closed); at the end of the fifth it stays for the
    // race's first three, shown as finished. The winner's row is the first's.
    auto endOfLap = [&](int rider, int lap) {
      const std::vector<float>& times = r.lapTimes.at(rider);
      float sum = 0.0f;
      for (int k = 0; k < lap && k < static_cast<int>(times.size()); ++k) sum += times[static_cast<size_t>(k)];
      return sum;
    };
    size_t shown = 0;
    for (unsigned n = 0; n < 15; ++n) {
      const int lap = static_cast<int>(n / 3) + 1;
      const unsigned k = n % 3;
      SCOPED_TRACE("lap " + std::to_string(lap) + ", row " + std::to_string(k));
      ASSERT_GE(r.crossings.at(lap).size(), 3u);
      const float behind = endOfLap(r.crossings.at(lap)[k], lap) - endOfLap(r.crossings.at(lap)[0], lap);
      // Within a frame or two of the clip's end the row may or may not come.
      const bool rowShown = shown < r.standings.size() && r.standings[shown].row == k && (lap == 5 || behind < 3.05f);
      if (lap < 5 && behind > 2.95f && !rowShown) {
        n = static_cast<unsigned>(lap) * 3 - 1;  // the box has closed on this lap
        continue;
      }
      ASSERT_LT(shown, r.standings.size()) << run.errors;
      const HudRace::Row& row = r.standings[shown++];
      EXPECT_EQ(row.row, k);
      EXPECT_EQ(row.place, static_cast<int>(k) + 1);
      EXPECT_EQ(row.vehicle, r.crossings.at(lap)[k]);
      const std::string expectedState = lap == 5 ? "State_End" : k == 0 ? "State_First" : "State_Default";
      EXPECT_EQ(row.state, expectedState);
      if (lap == 5) {
        ASSERT_TRUE(row.vehicle >= 0 && row.vehicle < 22) << row.vehicle;
        int classified = -1;
        ASSERT_EQ(std::sscanf(finals[t * 22 + static_cast<size_t>(row.vehicle)].c_str(), "%llX place %d", &rider, &classified), 2);
        EXPECT_EQ(classified, static_cast<int>(k));
      }
    }
    EXPECT_EQ(shown, r.standings.size()) << "rows beyond the first three of a lap";
    // The player's split box: each of his five laps through the track's two checkpoints and the
    // line, split 0, 1 and 2 in turn; each split's time is the lap's time at that point, growing
    // through the lap, and split 2's is the lap's own; his place and his sector's colour with each.
    ASSERT_EQ(r.splits.size(), 15u) << run.errors;
    ASSERT_EQ(r.lapTimes.count(r.finishVehicle), 1u);
    const std::vector<float>& ownLaps = r.lapTimes.at(r.finishVehicle);
    ASSERT_EQ(ownLaps.size(), 5u);
    for (size_t k = 0; k < r.splits.size(); ++k) {
      SCOPED_TRACE("lap " + std::to_string(k / 3 + 1) + ", split " + std::to_string(r.splits[k].split));
      EXPECT_EQ(r.splits[k].split, static_cast<int>(k % 3));
      if (k % 3 == 2) {
        EXPECT_NEAR(r.splits[k].time, ownLaps[k / 3], 0.002f);
      } else {
        EXPECT_GT(r.splits[k].time, 0.0f);
        EXPECT_LT(r.splits[k].time, r.splits[k + 1].time) << "the lap's time grows to the next split";
      }
      EXPECT_TRUE(r.splits[k].place >= 1 && r.splits[k].place <= 22) << r.splits[k].place;
      EXPECT_TRUE(r.splits[k].state == "State_SplitBest" || r.splits[k].state == "State_SplitRising" ||
                  r.splits[k].state == "State_SplitNotRising")
          << r.splits[k].state;
    }
    EXPECT_EQ(r.splits.back().place, r.finishPlace) << "his place at the line is the one he finishes in";
    // The speedometer, as each lap begins: his speed over the line in km/h (his unit), truncated, the
    // lights' page and the race page each starting on a still bike, and 0 once he is over the finish.
    ASSERT_GE(r.meters.size(), 6u) << run.errors;
    std::vector<int> meterLaps;
    for (const HudRace::Meter& meter : r.meters) {
      SCOPED_TRACE("speedometer at lap " + std::to_string(meter.lap));
      EXPECT_EQ(meter.unit, "km/h");
      const float kmh = meter.value * 3.6f;
      const int shown = std::atoi(meter.shown.c_str());
      EXPECT_TRUE(shown <= kmh + 0.01f && kmh - static_cast<float>(shown) < 1.0f) << meter.shown << " for " << kmh;
      if (meterLaps.empty() || meterLaps.back() != meter.lap) meterLaps.push_back(meter.lap);
      if (meter.lap >= 2 && &meter != &r.meters.back()) {
        EXPECT_GT(meter.value, 5.0f) << "riding over the line";
      }
    }
    EXPECT_EQ(meterLaps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.meters.front().shown, "0");
    EXPECT_EQ(r.meters.back().shown, "0") << "over the finish";
    // His flag: the chequered flag at his finish, his alone.
    EXPECT_EQ(r.flags, std::vector<std::string>{"FLAG_CHEQUERED for vehicle " + std::to_string(r.finishVehicle)});
    // The race bar measures its drawn area once.
    ASSERT_FALSE(r.bars.empty());
    for (const std::string& bar : r.bars) EXPECT_EQ(bar, "bar Gauge measured: width 200.0, range 0.0..1.0, after 1 update(s)");
    // The gap box fills at each of his splits but the finish with his place there (the split box's),
    // the rider ahead filled unless he leads, and then, as the rider behind him reaches the same
    // split, that rider, at the checkpoints as at the line. A rider behind who has not reached it by
    // the player's next split (far behind, down or put back) is not waited for: the next split fills
    // the box afresh, unless the box is on show then. The automation's autopilot rides for him, so the queue shows him his boxes as
    // it would show a player riding.
    std::vector<std::pair<int, int>> gapSplits, boxSplits;  // place, split
    for (size_t k = 0; k + 1 < r.splits.size(); ++k) boxSplits.emplace_back(r.splits[k].place, r.splits[k].split);
    std::vector<int> behindAt;  // the splits at which the rider behind was filled
    bool shownSinceFill = false;
    for (size_t k = 0; k < r.gaps.size(); ++k) {
      int gapPlace = 0, gapSplit = -1;
      char ahead[32] = "";
      if (r.gaps[k] == "gap box shown") shownSinceFill = true;
      // A split of his while the box still shows (the queue may show it late, just before his next
      // split) leaves the box as it is.
      if (r.gaps[k].find(" while the box shows, not filled again") != std::string::npos) {
        ASSERT_EQ(std::sscanf(r.gaps[k].c_str(), "gap box: player place %d at split %d", &gapPlace, &gapSplit), 2) << r.gaps[k];
        EXPECT_TRUE(shownSinceFill) << "the box was shown since its last fill: " << r.gaps[k];
        gapSplits.emplace_back(gapPlace, gapSplit);
        continue;
      }
      if (std::sscanf(r.gaps[k].c_str(), "gap box: player place %d at split %d, rider ahead %31s", &gapPlace, &gapSplit,
                      ahead) != 3) {
        continue;
      }
      shownSinceFill = false;
      gapSplits.emplace_back(gapPlace, gapSplit);
      EXPECT_STREQ(ahead, gapPlace == 1 ? "none" : "filled") << r.gaps[k];
      if (gapPlace == 22) continue;
      size_t next = k + 1;
      while (next < r.gaps.size() && r.gaps[next] == "gap box shown") ++next;
      if (next == r.gaps.size() || r.gaps[next].rfind("gap box: player place ", 0) == 0) continue;
      int behind = -1, behindSplit = -1;
      char filled[16] = "";
      ASSERT_EQ(std::sscanf(r.gaps[next].c_str(), "gap box: rider behind (vehicle %d) at split %d %15s", &behind,
                            &behindSplit, filled),
                3)
          << r.gaps[next] << " after " << r.gaps[k];
      EXPECT_EQ(behindSplit, gapSplit) << r.gaps[next];
      EXPECT_STREQ(filled, "filled") << r.gaps[next];
      EXPECT_TRUE(behind >= 0 && behind < 22 && behind != r.finishVehicle) << r.gaps[next];
      behindAt.push_back(behindSplit);
    }
    EXPECT_EQ(gapSplits, boxSplits) << "the gap box takes each split of the split box but the finish";
    EXPECT_NE(std::find(behindAt.begin(), behindAt.end(), 0), behindAt.end()) << "a rider behind at the first checkpoint";
    EXPECT_NE(std::find(r.gaps.begin(), r.gaps.end(), "gap box shown"), r.gaps.end()) << "the gap box shows";
    EXPECT_NE(std::find(r.boxes.begin(), r.boxes.end(), "UI/HUD/Race/Vehicle/PassedCheckpoint"), r.boxes.end());
    // Overtakes among the leaders or near him come up in the overtake box, one box at a time.
    EXPECT_FALSE(r.overtakes.empty()) << "the player sees overtakes";
    EXPECT_EQ(static_cast<size_t>(std::count(r.boxes.begin(), r.boxes.end(), "UI/HUD/Race/Vehicle/Overtake")),
              r.overtakes.size());
    for (const auto& pass : r.overtakes) {
      EXPECT_TRUE(pass.first >= 0 && pass.first < 22 && pass.second >= 0 && pass.second < 22 && pass.first != pass.second)
          << pass.first << " passes " << pass.second;
    }
    EXPECT_FALSE(r.boxesOverlap) << "the queue shows one box at a time";
    // The track map: the sample track's map file (a 256 x 128 texture) on the 200 x 100 image, and
    // every rider's dot moved along it during the race.
    ASSERT_FALSE(r.maps.empty()) << run.errors;
    EXPECT_EQ(r.maps.back(), "track map: 22 of 22 rider dot(s) moved, image scale 0.7812 x 0.7812 for a 256 x 128 texture");
  }
}

// What a spectator of the weekend sees: the riders get round on their own. Putting a rider back on
// the track is a rare rescue, not the way the field gets round a bend: few in the weekend, and no
// stretch of the track where the field is put back lap after lap. The winners ride plausible laps.
TEST_F(DemoPlay, TheFieldRidesTheWeekendOnItsOwnWheels) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const DemoRun run = RunDemoPlay(demorunlog::EDemoRun::First);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> moves = DemoLines(run.errors, "[/GAME/RACE/RESPAWN] info: ");
  // Each line: "... rider put back on the track (vehicle V, CAUSE) at race time T s, D m from the line, ..."
  std::map<int, int> early, later;  // 25 m stretches of the lap (metres still to ride to the line): count,
                                    // in each race's first minute and after it
  std::map<std::string, int> causes;
  for (const std::string& line : moves) {
    const size_t open = line.find("(vehicle ");
    const size_t comma = line.find(", ", open);
    const size_t close = line.find(") at race time ", comma);
    const size_t metres = line.find(" s, ", close);
    ASSERT_TRUE(open != std::string::npos && comma != std::string::npos && close != std::string::npos &&
                metres != std::string::npos)
        << line;
    ++causes[line.substr(comma + 2, close - comma - 2)];
    const float raceTime = float(std::atof(line.c_str() + close + std::strlen(") at race time ")));
    ++(raceTime < 60.0f ? early : later)[int(std::atof(line.c_str() + metres + 4) / 25.0f)];
  }
  std::string summary;
  for (const auto& [cause, n] : causes) summary += "  " + cause + ": " + std::to_string(n) + "\n";
  // Two five-lap races of 22 riders: 220 rider-laps. One weekend is one draw of the field: a small
  // change of anything before the start moves its count a long way, so the bounds are those of many
  // draws (the race harness's OverManyDraws test judges the field over its own). Over 13 draws of
  // this weekend (its AI seed shifted) the count went from 11 to 37, 21 on average, most of them in
  // each race's first minute, where the pack takes its first bends side by side (at most 12 in one
  // stretch); after that minute at most 4 in one stretch and 11 in all. A stretch where the field is
  // put back lap after lap fails the last check: with the start straight's hay bales standing in the
  // racing line, 13 draws had up to 64 put-backs in a weekend, and up to 10 in one stretch after the
  // first minute (in the first bend, 875-900 m, or past the grid, 25-50 m).
  EXPECT_LT(moves.size(), 50u) << "riders put back on the track:\n" << summary;
  for (const auto& [stretch, n] : early) {
    EXPECT_LE(n, 16) << "riders put back " << n << " times " << stretch * 25 << "-" << stretch * 25 + 25
                     << " m before the line in the races' first minute:\n" << summary;
  }
  for (const auto& [stretch, n] : later) {
    EXPECT_LE(n, 6) << "riders put back " << n << " times " << stretch * 25 << "-" << stretch * 25 + 25
                    << " m before the line after the races' first minute:\n" << summary;
  }
  // A rider who falls is handed to his ragdoll after its delay and comes back from it when he is put
  // back on his bike: each hand-over of a vehicle is followed by its return, after some frames of
  // the ragdoll driving him, before that vehicle's next one; no ragdoll is left running.
  std::map<int, bool> down;  // vehicle: its ragdoll runs
  std::map<int, std::string> putBackFor;  // vehicle: the cause of his last put-back
  int handed = 0, settled = 0, lying = 0, still = 0;
  std::string stillFolding;
  for (const std::string& line : DemoLines(run.errors, "")) {
    if (const size_t open = line.find("put back on the track (vehicle ");
        line.rfind("[/GAME/RACE/RESPAWN] info: ", 0) == 0 && open != std::string::npos) {
      const size_t cause = line.find(", ", open);
      ASSERT_NE(cause, std::string::npos) << line;
      putBackFor[std::atoi(line.c_str() + open + std::strlen("put back on the track (vehicle "))] =
          line.substr(cause + 2, line.find(')', cause) - cause - 2);
      continue;
    }
    const char* const rider = "[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ";
    if (line.rfind(rider, 0) != 0) continue;
    const int vehicle = std::atoi(line.c_str() + std::strlen(rider));
    int frames = 0;
    if (line.find(" handed to his ragdoll at (") != std::string::npos) {
      EXPECT_EQ(line.find("which does not run"), std::string::npos) << line;
      EXPECT_FALSE(down[vehicle]) << line;
      down[vehicle] = true;
      ++handed;
    } else if (std::sscanf(line.c_str() + std::strlen(rider), "%*d back from his ragdoll after %d frame(s)", &frames) == 1) {
      EXPECT_TRUE(down[vehicle]) << line;
      EXPECT_GT(frames, 0) << line;
      down[vehicle] = false;
      const size_t at = line.find(" m above the ground at ");
      const size_t low = line.find("; its lowest body ");
      float height = -1.0f, speed = -1.0f, lowest = -1.0f;
      ASSERT_TRUE(at != std::string::npos && low != std::string::npos) << line;
      ASSERT_EQ(std::sscanf(line.c_str() + line.rfind(", ", at) + 2, "%f m above the ground at %f m/s", &height, &speed), 2)
          << line;
      ASSERT_EQ(std::sscanf(line.c_str() + low, "; its lowest body %f", &lowest), 1) << line;
      // (One who slides off the track is put back as off the track within a few frames, mid-fall.)
      if (frames < 30) continue;
      // A rider the ragdoll drove for a while is down on the ground, not hanging over it: his lowest
      // body (a limb's capsule, of radius 0.045 to 0.15 m) lies on what is under it.
      EXPECT_LT(lowest, 0.2f) << line;
      EXPECT_GT(lowest, -0.05f) << line;
      // He lies still once he has been down for the whole wait of a fall: the pelvis (a capsule of
      // radius 0.1 m) rests on the terrain under it, neither hanging in the air nor sunk into it. He
      // is handed over at a standstill (his fallen body has slid to a stop on the ground), his pose
      // still standing on its feet, and the bodies take about a second to fold onto the ground; a
      // rider put back sooner for another cause (his bike slid off the track) may still be falling
      // over, his pelvis up on his legs.
      if (putBackFor[vehicle].rfind("fallen", 0) != 0) continue;
      ++settled;
      EXPECT_GT(height, 0.05f) << line;
      // How far each has got by the end of the wait is his fall's. A computer rider's wait is a
      // second of lying fallen and a quarter of a second before the put-back; his body slides to a
      // stop before it is handed over, so his ragdoll has a little under a second (58 frames) to
      // fold him, about as long as a fold from his feet takes: how many are down by then is the
      // draw's (one of 25 still folding over four draws of the weekend, three of ten and two of five
      // in later ones, pelvis 0.33 to 0.47 m up and coming down at 0.4 to 0.9 m/s). Each lies
      // within a rider's folding height and moves no faster than a body folding from his seat onto
      // the ground (one on a jump's face slid on at 2.1 m/s as he folded down its 17.7-degree
      // slope), and one not yet folded is still on his way down: a ragdoll that does not fold
      // (kneeling propped up, pelvis 0.3 m up, still for 2 s) fails that, one that slides or shakes
      // on fails the share of those lying still.
      EXPECT_LT(height, 0.6f) << line;
      EXPECT_LT(speed, 3.0f) << line;
      if (height < 0.3f) {
        ++lying;
      } else {
        EXPECT_GT(speed, 0.2f) << "propped up over the ground, not folding: " << line;
        stillFolding += line + "\n";
      }
      if (speed < 1.0f) ++still;
    }
  }
  EXPECT_GE(handed, 1) << "the weekend's falls go to the ragdoll:\n" << summary;
  EXPECT_GE(settled, 1) << "a fallen rider comes to rest in his ragdoll";
  EXPECT_GE(lying, 1) << "fallen riders fold onto the ground by their put-back:\n" << stillFolding;
  EXPECT_GE(2 * still, settled) << still << " of " << settled << " fallen riders lie still by their put-back";
  // Each hand-over ends with its rider put back on the track, before that vehicle's next hand-over:
  // at most one for each put-back (a rider falling where no camera sees him is not animated; a
  // rider who falls and slides off the track is put back as off the track, so falls alone do not
  // count them all).
  std::map<int, bool> waiting;  // vehicle: handed over, not yet put back
  for (const std::string& line : DemoLines(run.errors, "")) {
    if (line.rfind("[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ", 0) == 0 &&
        line.find(" handed to his ragdoll at (") != std::string::npos) {
      const int vehicle = std::atoi(line.c_str() + std::strlen("[/GAME3D/ANIMATION/RIDER] info: rider of vehicle "));
      EXPECT_FALSE(waiting[vehicle]) << "handed over twice without a put-back: " << line;
      waiting[vehicle] = true;
    } else if (const size_t open = line.find("put back on the track (vehicle ");
               line.rfind("[/GAME/RACE/RESPAWN] info: ", 0) == 0 && open != std::string::npos) {
      waiting[std::atoi(line.c_str() + open + std::strlen("put back on the track (vehicle "))] = false;
    }
  }
  for (const auto& [vehicle, handedOver] : waiting) {
    EXPECT_FALSE(handedOver) << "vehicle " << vehicle << " never put back";
  }
  // The ragdoll takes the pose where it is drawn: no limb starts in the ground, on the flat or on a
  // slope (a limb started under the ground is thrown out of it, or held there by a plank over it),
  // and the rise onto what stands over the pose is at most a bale's. On the flat the pose handed
  // over is out of the ground itself. On a slope it stands upright on the ground under its origin,
  // so an uphill limb may reach into the slope, by at most what the slope rises over the metre from
  // the origin to his farthest limb; the world lifts the whole pose out of it as it enters.
  {
    std::string entry;  // the ragdoll world's line of the entry just made
    int checked = 0;
    for (const std::string& line : DemoLines(run.errors, "")) {
      if (line.rfind("[/Libs/Physics] info: ragdoll ", 0) == 0 && line.find(" enters its world ") != std::string::npos) {
        entry = line;
        continue;
      }
      if (line.rfind("[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ", 0) != 0 ||
          line.find(" handed to his ragdoll at (") == std::string::npos) {
        continue;
      }
      float lift = -1.0f, depth = -1.0f, slope = -1.0f;
      const size_t world = entry.find(" enters its world ");
      ASSERT_NE(world, std::string::npos) << "no ragdoll entered its world for " << line;
      ASSERT_EQ(std::sscanf(entry.c_str() + world, " enters its world %f m above the pose handed over, whose deepest body was %f m",
                            &lift, &depth),
                2)
          << entry;
      const size_t sloping = line.find(" on ground sloping ");
      ASSERT_NE(sloping, std::string::npos) << line;
      ASSERT_EQ(std::sscanf(line.c_str() + sloping, " on ground sloping %f", &slope), 1) << line;
      EXPECT_LE(depth - lift, 0.02f) << "a body enters the world in the ground\n" << line << "\n" << entry;
      EXPECT_LE(depth, slope < 2.0f ? 0.02f : std::tan(slope * 0.0174533f) * 1.0f) << line << "\n" << entry;
      EXPECT_GE(slope, 0.0f) << line;
      EXPECT_LE(lift, 0.5f) << line << "\n" << entry;
      ++checked;
      entry.clear();
    }
    EXPECT_EQ(checked, handed);
  }
  for (const auto& [vehicle, running] : down) EXPECT_FALSE(running) << "vehicle " << vehicle << " is still on his ragdoll";
  // A rider who falls is drawn where his riding pose stood, on the ground under him or, falling in
  // the air, where he rode: never in the ground, and the fall does not lift him (drawn at his body's
  // height, he sprang up by the standard pose's offset, 1 m). How far the pose moves is a draw's: on
  // a jump's face the ground under the new place is higher (0.32 m up on 17 degrees), and in the air
  // a pitched body stands its pose higher or lower (0.36 m up, 0.62 m down, over six draws).
  int falls = 0;
  for (const std::string& line : DemoLines(run.errors, "[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ")) {
    const size_t at = line.find(" falls: his drawn pose moves ");
    if (at == std::string::npos) continue;
    float moved = -1.0f, up = 0.0f, over = -1.0f;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " falls: his drawn pose moves %f m (%f m up) from where he rode, %f m over the ground",
                          &moved, &up, &over),
              3)
        << line;
    EXPECT_LT(up, 0.6f) << line;
    EXPECT_GT(over, -0.05f) << "drawn in the ground: " << line;
    ++falls;
  }
  EXPECT_GE(falls, handed) << "every hand-over follows a fall";
  // The winners' race times: five laps of the sample track at 50 to 75 s a lap. Every rider rides
  // all five laps, and the field stays together: the last one in is within 45 s of his winner
  // (about 20-25 s now); a rider who fell again and again would trail by a minute or be lapped.
  const std::vector<std::string> finals = DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ");
  ASSERT_EQ(finals.size(), 44u) << run.errors;
  int winners = 0;
  for (size_t race = 0; race < 2; ++race) {
    float winner = 0.0f, last = 0.0f;
    for (size_t i = race * 22; i < race * 22 + 22; ++i) {
      const std::string& line = finals[i];
      unsigned long long rider = 0;
      int place = -1, laps = 0;
      float time = 0.0f;
      ASSERT_EQ(std::sscanf(line.c_str(), "%llX place %d laps %d time %f", &rider, &place, &laps, &time), 4) << line;
      EXPECT_EQ(laps, 5) << line;
      last = std::max(last, time);
      if (place != 0) continue;
      ++winners;
      winner = time;
      EXPECT_GE(time, 5 * 50.0f) << line;
      EXPECT_LE(time, 5 * 75.0f) << line;
    }
    EXPECT_LE(last - winner, 45.0f) << "race " << race + 1 << ": the last rider trails his winner by " << last - winner << " s";
  }
  EXPECT_EQ(winners, 2);
}

// Back at the main menu after the weekend the menus' 3D world is there again, its rider riding: the
// race's resources let the world go, and leaving for the menus (not for the next session) asks for it.
TEST_F(DemoPlay, TheMenusWorldAndItsRiderAreBackAtTheMainMenuAfterTheWeekend) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(play.exitCode, 0);
  const std::string log = demorunlog::DemoLogText(play, 0, "/GAME/STAGE,/GAME/MODULES/RESOURCES3D,/Lua");
  // The menu world's comings and goings, the stages and the requests, in the order they happened.
  std::vector<std::string> story;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    for (const char* mark : {"the menus' world arrives", "the menus' world goes", "back to the menus",
                             "menu rider: animated", "stage: race loading", "stage: main menu", "stage: quit"}) {
      if (line.find(mark) != std::string::npos) story.push_back(mark);
    }
  }
  // The weekend's two races: the world goes with the first race's set, the second race follows the first
  // without the menus, and only the weekend's end brings the world and its rider back (until the end).
  const std::vector<std::string> expected = {
      "the menus' world arrives", "menu rider: animated", "stage: main menu",      "stage: race loading",
      "the menus' world goes",    "stage: race loading",  "back to the menus",     "the menus' world arrives",
      "menu rider: animated",     "stage: main menu",     "stage: quit",           "the menus' world goes"};
  EXPECT_EQ(story, expected) << log.substr(0, 4000);
}

// Each race of the weekend tells the pages its player's finish: the event converter raises player 0's
// finish event once, as he takes the flag, before the race's own end; the computer riders' finishes
// raise none. (Offline, the player record's local flag is never set: the finish must be told by the
// rider's controller flags.)
TEST_F(DemoPlay, EachRaceTellsThePagesThePlayersFinishOnce) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(play.exitCode, 0);
  const std::string log = demorunlog::DemoLogText(play, 0, "/GAME/STAGE,/GAME/MODULES/EVENT_CONVERTER");
  std::vector<std::string> story;
  for (const std::string& line : DemoLines(log, "[/GAME/MODULES/EVENT_CONVERTER] info: ")) {
    if (line.find("FinishRace") != std::string::npos || line == "RACE_FINISHED") story.push_back(line);
  }
  const std::vector<std::string> expected = {"UI/Player/0/FinishRace", "RACE_FINISHED", "UI/Player/0/FinishRace",
                                             "RACE_FINISHED"};
  EXPECT_EQ(story, expected) << log.substr(0, 4000);
}

// The riders' animation as the race plays it: the project's kit files (the rider's two geometry
// levels with the face's blink target, the wavelet-compressed jump), every state of the blend setup
// reached by someone (a fall played out leaves its rider "Down", the put-back leaves the fall through
// its exit), each entered from a finite pose,
// and the far riders' coarse level chosen beside the near ones' full level.
TEST_F(DemoPlay, TheRidersAnimationReachesItsKitFilesStatesAndLevels) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(play.exitCode, 0);
  const std::string log = demorunlog::DemoLogText(play, 0, "/GAME3D/ANIMATION/PROJECT,/GAME3D/ANIMATION/RIDER");
  const std::vector<std::string> project = DemoLines(log, "[/GAME3D/ANIMATION/PROJECT] info: ");
  auto told = [&](const std::string& text) { return std::find(project.begin(), project.end(), text) != project.end(); };
  EXPECT_TRUE(told("actor \"Data\\Animation\\Rider\\Rider.xac\": 16 node(s), 2 geometry level(s), 1 morph target(s) (\"Blink\")"))
      << log.substr(0, 3000);
  EXPECT_TRUE(told("motion \"Air\" of set \"RiderMotions\": WaveletSkeletalMotion, 1.00 s")) << log.substr(0, 3000);
  EXPECT_TRUE(told("motion \"Fall\" of set \"RiderMotions\": SkeletalMotion, 1.50 s")) << log.substr(0, 3000);
  EXPECT_TRUE(DemoLines(log, "[/GAME3D/ANIMATION/PROJECT] warning: ").empty()) << log.substr(0, 3000);

  // State entries: which riders entered which state, and the fall each "Down" came from.
  std::map<std::string, std::set<int>> entered;
  std::set<int> fallen;
  std::map<std::string, std::set<int>> fallStates;
  int downs = 0;
  for (const std::string& line : DemoLines(log, "[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ")) {
    const size_t at = line.find("'s animation enters \"");
    if (at == std::string::npos) continue;
    const int vehicle = std::atoi(line.c_str());
    const size_t name = at + std::strlen("'s animation enters \"");
    const std::string state = line.substr(name, line.find('"', name) - name);
    unsigned level = 9, levels = 0;
    char pose[16] = {};
    ASSERT_EQ(std::sscanf(line.c_str() + line.find('"', name) + 1, " (geometry level %u of %u, the pose %15[^)])", &level,
                          &levels, pose),
              3)
        << line;
    EXPECT_LT(level, levels) << line;
    EXPECT_STREQ(pose, "finite") << line;
    if (state == "Fall") fallen.insert(vehicle);
    // The fall's own states: played, held "Down" when played out, and left through its exit when he
    // is put back.
    if (state == "Falling" || state == "Down" || state == "GetUp") {
      EXPECT_TRUE(fallen.count(vehicle)) << state << " without a fall: " << line;
      fallStates[state].insert(vehicle);
    }
    if (state == "Down") ++downs;
    EXPECT_TRUE(entered[state].insert(vehicle).second) << "told twice: " << line;
  }
  for (const char* state : {"Start", "Ride", "Stand", "Air"}) {
    EXPECT_EQ(entered[state].size(), 22u) << state << " is entered by every rider\n" << log.substr(0, 3000);
  }
  EXPECT_GE(fallen.size(), 1u) << "the weekend's falls play the fall";
  EXPECT_GE(downs, 1) << "a fall played out leaves its rider down";
  EXPECT_EQ(fallStates["Falling"], fallen) << "every fall plays the fall";
  // Every rider starts in "Start", which shows "Stand" through a reference of its own.
  std::set<int> startsStanding;
  for (const std::string& line : DemoLines(log, "[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ")) {
    if (line.find("'s \"Start\" shows ") == std::string::npos) continue;
    EXPECT_NE(line.find("'s \"Start\" shows \"Stand\" through a blend setup instance of its own"), std::string::npos) << line;
    EXPECT_TRUE(startsStanding.insert(std::atoi(line.c_str())).second) << "told twice: " << line;
  }
  EXPECT_EQ(startsStanding.size(), 22u);
  EXPECT_GE(fallStates["GetUp"].size(), 1u) << "a rider put back leaves the fall through its exit";

  // Each rider's first 300 riding frames: every pose finite; the near riders at the full level, the
  // far ones at the coarse one.
  int riders = 0, nearFrames = 0, farFrames = 0;
  for (const std::string& line : DemoLines(log, "[/GAME3D/ANIMATION/RIDER] info: rider of vehicle ")) {
    const size_t at = line.find(" posed by the kit at geometry level 0 in ");
    if (at == std::string::npos) continue;
    int level0 = -1, level1 = -1, further = -1, finite = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + at,
                          " posed by the kit at geometry level 0 in %d of those frame(s), level 1 in %d, further in %d; the "
                          "pose finite in %d",
                          &level0, &level1, &further, &finite),
              4)
        << line;
    EXPECT_EQ(level0 + level1, 300) << line;
    EXPECT_EQ(further, 0) << "the rider has two levels: " << line;
    EXPECT_EQ(finite, 300) << line;
    nearFrames += level0;
    farFrames += level1;
    ++riders;
  }
  EXPECT_EQ(riders, 22);
  EXPECT_GE(nearFrames, 300) << "at least the player's rider is near";
  EXPECT_GE(farFrames, 300) << "the field's far riders take the coarse level";
}

// The graphic start-up script asks the race, through its "Resource3dModule" race functions, which
// camera is in use whenever the race's state changes: each race answers with the camera the race
// starts on and another one by its finish; the menus (no race) never answer, and the race's set-up
// (before its first shown frame, when it has no camera yet) is not asked.
TEST_F(DemoPlay, TheGraphicScriptsReadTheRaceCameraInUseAsEachRaceChangesState) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(play.exitCode, 0);
  const std::vector<std::string> lines = demorunlog::DemoLogLines(play, 0, "/GAME/STAGE,/Lua");
  const std::string mark = "[/Lua] info: race state changed; the race camera in use is camera ";
  // The answers by the race they came in (a race lasts from its loading through its results).
  std::vector<std::vector<int>> races;
  bool inRace = false;
  int outsideRaces = 0;
  for (const std::string& line : lines) {
    // The script asks only once the race's cameras run: never about a race still loading.
    EXPECT_EQ(line.find("luaGetRaceCamera failed"), std::string::npos) << line;
    if (line.find("stage: race loading") != std::string::npos) {
      races.emplace_back();
      inRace = true;
    } else if (line.find("stage: main menu") != std::string::npos || line.find("stage: quit") != std::string::npos) {
      inRace = false;
    }
    const size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    const std::string index = line.substr(at + mark.size());
    ASSERT_FALSE(index.empty()) << line;
    ASSERT_EQ(index.find_first_not_of("0123456789"), std::string::npos) << "a camera index: " << line;
    if (inRace) {
      races.back().push_back(std::stoi(index));
    } else {
      ++outsideRaces;
    }
  }
  ASSERT_EQ(races.size(), 2u) << "the weekend's two races";
  for (size_t race = 0; race < races.size(); ++race) {
    ASSERT_GE(races[race].size(), 2u) << "race " << race + 1;
    EXPECT_EQ(races[race].front(), races[0].front()) << "race " << race + 1 << " starts on the same camera";
    EXPECT_NE(std::find_if(races[race].begin(), races[race].end(), [&](int i) { return i != races[race].front(); }),
              races[race].end())
        << "race " << race + 1 << ": the finish brings another camera";
  }
  EXPECT_EQ(outsideRaces, 0);
}

// The music follows the player through the weekend: the menus' track from the start page, none
// while a race loads, none in the race either, where the track's ambience plays from the start page
// until the race is unloaded (the song its set-up chose for the weather, 0 for the sample track in
// the sun), the menus' track again between the races and back at the main menu. Read from the
// sound manager's ambience-track and ambience lines, at each stage the play tells.
TEST_F(DemoPlay, TheMusicGivesWayToTheTracksAmbienceInEachRace) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(play.exitCode, 0);
  const std::string log = demorunlog::DemoLogText(play, 0, "/GAME/STAGE,/LIBS/SOUNDLIB");
  const std::string stage = "[/GAME/STAGE] info: stage: ";
  const std::string music = "[/LIBS/SOUNDLIB] info: music: ";
  const std::string ambience = "[/LIBS/SOUNDLIB] info: race sounds: the track's ambience ";
  int track = -1;
  bool ambiencePlays = false;
  std::vector<std::string> heard;  // "stage=track" at each stage told, "+ambience" while it plays
  std::vector<int> changes;        // every track selected, in order
  int ambienceStarts = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(music, 0) == 0) {
      int next = -1;
      if (line == music + "the ambience track stops") {
        next = -1;
      } else {
        ASSERT_EQ(std::sscanf(line.c_str() + music.size(), "ambience track %d", &next), 1) << line;
      }
      EXPECT_NE(next, track) << "a change that changes nothing: " << line;
      track = next;
      changes.push_back(track);
    } else if (line == ambience + "plays song 0") {
      EXPECT_FALSE(ambiencePlays) << "started twice";
      EXPECT_EQ(track, -1) << "the ambience never plays with a music track";
      ambiencePlays = true;
      ++ambienceStarts;
    } else if (line == ambience + "stops") {
      EXPECT_TRUE(ambiencePlays) << "stopped while it did not play";
      ambiencePlays = false;
    } else if (line.rfind(stage, 0) == 0) {
      heard.push_back(line.substr(stage.size()) + "=" + std::to_string(track) + (ambiencePlays ? "+ambience" : ""));
    }
    if (ambiencePlays) {
      EXPECT_EQ(track, -1) << "a music track over the ambience: " << line;
    }
  }
  // 0 the menus' track, -1 none.
  const std::vector<std::string> expected = {
      "start-up=-1",   "main menu=0",           "quick race=0", "race loading=-1", "race=-1+ambience",
      "results=-1+ambience", "race loading=-1", "race=-1+ambience", "results=-1+ambience", "main menu=0",
      "quit=0"};
  EXPECT_EQ(heard, expected) << log;
  EXPECT_EQ(ambienceStarts, 2) << "once a race";
  EXPECT_FALSE(ambiencePlays) << "the ambience outlives its race";
  // Between the two races the weekend's pages bring the menus' track back before the next load.
  EXPECT_GE(std::count(changes.begin(), changes.end(), 0), 3) << "the start page, between the races, the main menu";
}

// Each race of the weekend makes its own AI generator when its vehicles are set up, seeded from the
// clock of that moment (the engine's fixed clock in this play): not one generator carried from the
// first race into the second, nor the wall clock. This word is what ties a race to the frame it is
// set up on: the computer riders' draws, the bikes' seeds and the start lights all follow from it.
TEST_F(DemoPlay, EachRaceSeedsAnAIGeneratorOfItsOwnFromTheFixedClockAtItsSetUp) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  ASSERT_EQ(play.exitCode, 0);
  const std::vector<std::string> lines = demorunlog::DemoLogLines(play, 0, "/GAME/STAGE,/ENGINE/FRAMES,/GAME/AI/MANAGER");
  const std::string frameMark = "[/ENGINE/FRAMES] info: frame ";
  const std::string seedMark = "[/GAME/AI/MANAGER] info: the race's AI generator starts from ";
  struct Seed {
    long long seed;
    unsigned markedFrame;  // the last frame mark before it
  };
  std::vector<std::vector<Seed>> races;  // the seeds made while each race loads
  bool loading = false;
  unsigned marked = 0;
  int outsideLoading = 0;
  for (const std::string& line : lines) {
    if (line.rfind(frameMark, 0) == 0) {
      marked = static_cast<unsigned>(std::stoul(line.substr(frameMark.size())));
    } else if (line.find("stage: race loading") != std::string::npos) {
      races.emplace_back();
      loading = true;
    } else if (line.find("[/GAME/STAGE] info: stage: ") != std::string::npos) {
      loading = false;
    } else if (line.rfind(seedMark, 0) == 0) {
      const long long seed = std::stoll(line.substr(seedMark.size()));
      if (loading) {
        races.back().push_back(Seed{seed, marked});
      } else {
        ++outsideLoading;
      }
    }
  }
  ASSERT_EQ(races.size(), 2u) << "the weekend's two races";
  EXPECT_EQ(outsideLoading, 0) << "no generator is made outside a race's loading";
  for (size_t race = 0; race < races.size(); ++race) {
    ASSERT_EQ(races[race].size(), 1u) << "race " << race + 1 << " makes one generator";
    // The fixed clock in microseconds: within the hundred frames after the mark (a frame either side).
    const Seed& s = races[race][0];
    const double earliest = (static_cast<double>(s.markedFrame) - 1.0) / 60.0 * 1e6;
    const double latest = (static_cast<double>(s.markedFrame) + 101.0) / 60.0 * 1e6;
    EXPECT_GE(static_cast<double>(s.seed), earliest) << "race " << race + 1 << " after frame " << s.markedFrame;
    EXPECT_LE(static_cast<double>(s.seed), latest) << "race " << race + 1 << " after frame " << s.markedFrame;
  }
  EXPECT_LT(races[0][0].seed, races[1][0].seed) << "the second race's generator is its own, seeded later";
}

// The table the play ends with is read back from the game's save and equals the races' classification.
TEST_F(DemoPlay, ShowsTheSavedClassificationAndTwoPlaysShowTheSame) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const DemoRun run = RunDemoPlay(demorunlog::EDemoRun::First);
  EXPECT_EQ(run.exitCode, 0) << run.errors << run.out;
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  // The tables: each race's rows are the race's final results in the order of their places, with their
  // times (the winner's total, the others' gaps to him), each computer rider named from the game's
  // database. The log tells each race's final results together, in the order of the race's riders.
  const std::vector<std::string> finals = DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ");
  std::vector<std::vector<std::vector<std::string>>> tables;
  std::istringstream table(run.out);
  for (std::string line; std::getline(table, line);) {
    if (line.rfind("race ", 0) == 0) tables.emplace_back();
    if (line.empty() || line[0] < '1' || line[0] > '9' || tables.empty()) continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    tables.back().push_back(row);
  }
  struct Final {
    unsigned long long rider = 0;
    int place = 0;
    int laps = 0;
    float time = 0.0f;
    std::vector<float> lapTimes;  // as the race logged them, in order
  };
  // Each race's logged laps, by the rider's index in the race (the order of its final results).
  std::vector<std::vector<std::vector<float>>> laps;
  {
    std::istringstream log(run.errors);
    for (std::string line; std::getline(log, line);) {
      if (line.find("info: stage: race loading") != std::string::npos) laps.emplace_back();
      const size_t at = line.find("[/GAME/RACE/SESSION] info: rider ");
      int index = -1;
      int lap = 0;
      float time = 0.0f;
      if (at == std::string::npos || laps.empty() ||
          std::sscanf(line.c_str() + at, "[/GAME/RACE/SESSION] info: rider %d: lap %d in %f s", &index, &lap, &time) != 3 ||
          index < 0 || index > 64) {
        continue;
      }
      if (laps.back().size() <= static_cast<size_t>(index)) laps.back().resize(static_cast<size_t>(index) + 1);
      laps.back()[static_cast<size_t>(index)].push_back(time);
    }
  }
  ASSERT_EQ(laps.size(), 2u) << "the laps of both races are logged";
  ASSERT_FALSE(finals.empty()) << run.errors;
  ASSERT_EQ(tables.size(), 2u) << run.out;
  size_t next = 0;
  std::vector<std::string> names;
  for (size_t t = 0; t < tables.size(); ++t) {
    const auto& rows = tables[t];
    SCOPED_TRACE(t == 0 ? "race 1" : "race 2");
    ASSERT_EQ(rows.size(), 22u) << run.out;
    ASSERT_LE(next + rows.size(), finals.size()) << run.errors;
    std::vector<Final> race(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      Final& f = race[i];
      ASSERT_EQ(std::sscanf(finals[next + i].c_str(), "%llX place %d laps %d time %f", &f.rider, &f.place, &f.laps, &f.time), 4);
      if (i < laps[t].size()) f.lapTimes = laps[t][i];
    }
    next += rows.size();
    std::sort(race.begin(), race.end(), [](const Final& a, const Final& b) { return a.place < b.place; });
    const float winner = race[0].time;
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_GE(rows[i].size(), 6u);
      EXPECT_EQ(std::atoi(rows[i][0].c_str()), race[i].place + 1);
      EXPECT_EQ(rows[i].back(), "finished");
      const std::string& shown = rows[i][rows[i].size() - 2];
      if (i == 0) {
        int minutes = 0;
        float seconds = 0.0f;
        ASSERT_EQ(std::sscanf(shown.c_str(), "%d:%f", &minutes, &seconds), 2) << shown;
        EXPECT_NEAR(minutes * 60.0f + seconds, winner, 0.0015f);
      } else {
        ASSERT_EQ(shown[0], '+') << shown;
        EXPECT_NEAR(std::atof(shown.c_str() + 1), race[i].time - winner, 0.0025f);
      }
      // Every rider is named from the database, the player ("Player0") by the rider he chose: no row
      // shows an identifier.
      char key[24];
      std::snprintf(key, sizeof key, "%016llX", race[i].rider);
      EXPECT_NE(rows[i][1], key) << "a rider shown by his identifier";
      EXPECT_EQ(rows[i][1].size() == 16 && rows[i][1].find_first_not_of("0123456789ABCDEF") == std::string::npos, false)
          << rows[i][1];
      if (t == 0) names.push_back(rows[i][1] + " " + rows[i][2]);
      // The best lap, against the laps the race logged (a lap ended off the line, after a re-placement
      // on the track, is timed but not logged).
      ASSERT_FALSE(race[i].lapTimes.empty()) << rows[i][1];
      ASSERT_LE(race[i].lapTimes.size(), static_cast<size_t>(race[i].laps)) << rows[i][1];
      const float fastest = *std::min_element(race[i].lapTimes.begin(), race[i].lapTimes.end());
      int minutes = 0;
      float seconds = 0.0f;
      ASSERT_EQ(std::sscanf(rows[i][rows[i].size() - 3].c_str(), "%d:%f", &minutes, &seconds), 2) << rows[i][rows[i].size() - 3];
      // No logged lap beats it; with every lap logged it is the fastest of them.
      const float best = minutes * 60.0f + seconds;
      EXPECT_LE(best, fastest + 0.0015f) << rows[i][1];
      if (race[i].lapTimes.size() == static_cast<size_t>(race[i].laps)) {
        EXPECT_NEAR(best, fastest, 0.0015f) << rows[i][1];
      }
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "22 riders, each named once";
  EXPECT_EQ(next, finals.size()) << "one table row per final result";
  EXPECT_EQ(run.out.find("retired"), std::string::npos) << run.out;

  // A second play prints the same table and leaves the same files, byte for byte: the saved weekend
  // (its weather too), the progression, the settings and the replay.
  // (The second play logs fewer contexts: their logging leaves the race as it is.)
  const std::map<std::string, std::string> saved = DemoSavedFiles(run.saveFolder);
  EXPECT_EQ(saved.count("Corvane/Trelmo/Saves/QuickRace"), 1u);
  EXPECT_EQ(saved.count("replay.bin"), 1u);
  const DemoRun second = RunDemoPlay(demorunlog::EDemoRun::Second);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(second.out, run.out);
  const std::map<std::string, std::string> again = DemoSavedFiles(second.saveFolder);
  for (const auto& [path, bytes] : saved) {
    const auto found = again.find(path);
    if (found == again.end()) {
      ADD_FAILURE() << path << " is missing after the second play";
    } else {
      EXPECT_TRUE(found->second == bytes) << path << " differs at " << DemoFirstDifference(bytes, found->second);
    }
  }
  for (const auto& [path, bytes] : again) EXPECT_EQ(saved.count(path), 1u) << path << " only after the second play";
  // And its HUD tells the same, line for line: the read-outs, boxes, speedometer, flags and map.
  const std::vector<std::string> hud = DemoLines(run.errors, "[/UI/RACE/HUD] info: ");
  const std::vector<std::string> hudAgain = DemoLines(second.errors, "[/UI/RACE/HUD] info: ");
  EXPECT_GT(hud.size(), 100u);
  EXPECT_EQ(hud.size(), hudAgain.size());
  const auto differs = std::mismatch(hud.begin(), hud.end(), hudAgain.begin(), hudAgain.end());
  EXPECT_TRUE(differs.first == hud.end() && differs.second == hudAgain.end())
      << "first: \"" << (differs.first != hud.end() ? *differs.first : "<end>") << "\", second: \""
      << (differs.second != hudAgain.end() ? *differs.second : "<end>") << "\"";
  // The rear-view mirror shows the same static objects at the same moments: its visibility task runs
  // on the world's scheduler and shares view 0's query with the scene's own passes.
  const std::vector<std::string> mirror =
      demorunlog::DemoLogLines(demorunlog::SharedDemoRun(demorunlog::EDemoRun::First), 0, "/GAME3D/REARVIEW");
  const std::vector<std::string> mirrorAgain =
      demorunlog::DemoLogLines(demorunlog::SharedDemoRun(demorunlog::EDemoRun::Second), 0, "/GAME3D/REARVIEW");
  EXPECT_GT(mirror.size(), 20u);
  const auto turned = std::mismatch(mirror.begin(), mirror.end(), mirrorAgain.begin(), mirrorAgain.end());
  EXPECT_TRUE(turned.first == mirror.end() && turned.second == mirrorAgain.end())
      << mirror.size() << " lines, then " << mirrorAgain.size() << "; first: \""
      << (turned.first != mirror.end() ? *turned.first : "<end>") << "\", second: \""
      << (turned.second != mirrorAgain.end() ? *turned.second : "<end>") << "\"";
}

// The results page after each race shows the race's classification as the game saved it: each row's
// place, rider and time (the winner's total, the others' gaps to him) read back from the page's view.
TEST_F(DemoPlay, TheResultsPageShowsEachRaceAsTheGameClassifiedIt) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun();
  const std::string log = demorunlog::DemoLogText(play, 0, "/GAME/STAGE,/UI/RESULTS");
  struct Row {
    std::string place, rider, time;
    bool player = false;
  };
  // The saved tables: pos, rider, bike, best lap, time/gap, status, by the header's columns.
  std::vector<std::vector<Row>> saved;
  {
    std::istringstream table(play.out);
    size_t rider = 0, bike = 0, time = 0, status = 0;
    const auto field = [](const std::string& line, size_t from, size_t to) {
      std::string text = line.substr(from, to - from);
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    };
    for (std::string line; std::getline(table, line);) {
      if (line.rfind("race ", 0) == 0) saved.emplace_back();
      if (line.rfind("pos ", 0) == 0) {
        rider = line.find("rider");
        bike = line.find("bike");
        time = line.find("time/gap");
        status = line.find("status");
        continue;
      }
      if (line.empty() || line[0] < '1' || line[0] > '9' || saved.empty() || status == 0) continue;
      saved.back().push_back({field(line, 0, rider), field(line, rider, bike), field(line, time, status)});
    }
  }
  ASSERT_EQ(saved.size(), 2u) << play.out;
  // The pages as shown, each page's rows ending with its count; a race's results page is shown again
  // after its replay.
  std::vector<std::vector<Row>> pages;
  std::vector<size_t> raceOfPage;
  size_t races = 0;
  std::vector<Row> rows;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find("info: stage: race loading") != std::string::npos) ++races;
    const std::string mark = "[/UI/RESULTS] info: race results row ";
    if (line.rfind(mark, 0) == 0) {
      std::istringstream fields(line.substr(line.find(": ", mark.size()) + 2));
      Row row;
      std::getline(fields, row.place, ',');
      std::getline(fields >> std::ws, row.rider, ',');
      std::getline(fields >> std::ws, row.time, ',');
      row.player = line.size() > 12 && line.compare(line.size() - 12, 12, ", the player") == 0;
      rows.push_back(row);
    } else if (line.rfind("[/UI/RESULTS] info: race results: ", 0) == 0) {
      EXPECT_NE(line.find(std::to_string(rows.size()) + " row(s)"), std::string::npos) << line;
      pages.push_back(rows);
      raceOfPage.push_back(races);
      rows.clear();
    }
  }
  ASSERT_GE(pages.size(), 2u) << log;
  std::vector<bool> shown(saved.size(), false);
  std::string playerRider;
  for (size_t p = 0; p < pages.size(); ++p) {
    ASSERT_TRUE(raceOfPage[p] >= 1 && raceOfPage[p] <= saved.size()) << "a results page outside the races";
    const std::vector<Row>& table = saved[raceOfPage[p] - 1];
    SCOPED_TRACE("results page " + std::to_string(p + 1) + ", race " + std::to_string(raceOfPage[p]));
    ASSERT_EQ(pages[p].size(), table.size());
    shown[raceOfPage[p] - 1] = true;
    // The player's row is marked on every page, and it is always his rider's.
    std::vector<std::string> marked;
    for (const Row& row : pages[p]) {
      if (row.player) marked.push_back(row.rider);
    }
    ASSERT_EQ(marked.size(), 1u) << "rows marked as the player's";
    if (playerRider.empty()) playerRider = marked[0];
    EXPECT_EQ(marked[0], playerRider);
    for (size_t i = 0; i < table.size(); ++i) {
      const Row& page = pages[p][i];
      SCOPED_TRACE(table[i].rider);
      EXPECT_EQ(page.place, table[i].place);
      EXPECT_EQ(page.rider, table[i].rider);
      if (i == 0) {
        // The winner's total with its sign ("+05:05.903"), the table's without ("5:05.903").
        int pageMinutes = 0, tableMinutes = 0;
        float pageSeconds = 0.0f, tableSeconds = 0.0f;
        ASSERT_EQ(std::sscanf(page.time.c_str(), "+%d:%f", &pageMinutes, &pageSeconds), 2) << page.time;
        ASSERT_EQ(std::sscanf(table[i].time.c_str(), "%d:%f", &tableMinutes, &tableSeconds), 2) << table[i].time;
        EXPECT_NEAR(pageMinutes * 60.0f + pageSeconds, tableMinutes * 60.0f + tableSeconds, 0.0015f);
      } else {
        // Both round to the thousandth, the page from the winner's rounded time.
        ASSERT_EQ(page.time[0], '+') << page.time;
        ASSERT_EQ(table[i].time[0], '+') << table[i].time;
        EXPECT_NEAR(std::atof(page.time.c_str() + 1), std::atof(table[i].time.c_str() + 1), 0.0015f)
            << page.time << " against " << table[i].time;
      }
    }
  }
  EXPECT_EQ(shown, std::vector<bool>(saved.size(), true)) << "each race's results page shows its rows";
}

// The results page's list shows the first eight rows of the classification the page was given (place,
// rider, number and time, as the page's view holds them) and leaves none of its rows empty; nothing
// past the eighth rider is on screen until the list is scrolled.
TEST_F(DemoPlay, TheResultsPagesListShowsTheClassificationsFirstEightRows) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& play = demorunlog::SharedDemoRun();
  const std::string log = demorunlog::DemoLogText(play, 0, "/UI/RESULTS,/UI/WIDGETS/TABLE");
  constexpr size_t kRows = 8;
  // Per page: its rows as the controller wrote them ("place, rider, time"), and what each of the
  // list's rows shows once the page has its data (the list fills as the page's view is committed,
  // before the controller's count line).
  struct Page {
    std::vector<std::string> rows;
    std::vector<bool> players;
    std::vector<std::string> shown;
  };
  std::vector<Page> pages;
  std::vector<std::string> onScreen(kRows);
  bool writing = false;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::string row = "[/UI/RESULTS] info: race results row ";
    const std::string shows = "[/UI/WIDGETS/TABLE] info: table \"MOV_table\" row ";
    if (line.rfind(row, 0) == 0) {
      if (!writing) pages.emplace_back();
      writing = true;
      std::string fields = line.substr(line.find(": ", row.size()) + 2);
      const size_t player = fields.find(", the player");
      if (player != std::string::npos) fields.erase(player);
      pages.back().rows.push_back(fields);
      pages.back().players.push_back(player != std::string::npos);
    } else if (line.rfind(shows, 0) == 0) {
      size_t index = 0;
      std::istringstream at(line.substr(shows.size()));
      at >> index;
      ASSERT_LT(index, kRows) << line;
      onScreen[index] = line.substr(line.find(" shows ") + 7);
    } else if (line.rfind("[/UI/RESULTS] info: race results: ", 0) == 0 && !pages.empty()) {
      writing = false;
      pages.back().shown = onScreen;
    }
  }
  ASSERT_GE(pages.size(), 2u) << log;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("results page " + std::to_string(p + 1));
    ASSERT_GT(pages[p].rows.size(), kRows);
    for (size_t j = 0; j < kRows; ++j) {
      // "place, rider, time" against "item j: place | rider | number | time".
      std::istringstream fields(pages[p].rows[j]);
      std::string place, rider, time;
      std::getline(fields, place, ',');
      std::getline(fields >> std::ws, rider, ',');
      std::getline(fields >> std::ws, time);
      ASSERT_EQ(pages[p].shown.size(), kRows);
      std::string shown = pages[p].shown[j];
      ASSERT_EQ(shown.rfind("item " + std::to_string(j) + ": ", 0), 0u) << shown;
      // The row's look, named after its labels: the winner's, the player's, a retired rider's.
      std::string look;
      if (shown.back() == ']') {
        const size_t open = shown.rfind(" [");
        ASSERT_NE(open, std::string::npos) << shown;
        look = shown.substr(open + 2, shown.size() - open - 3);
        shown.erase(open);
      }
      if (place != "NS") {
        const bool player = pages[p].players[j], first = place == "1", out = place == "NC";
        const char* expected = player ? (out ? "P_Out_" : first ? "P_First_" : "Player_") : (out ? "Out_" : first ? "First_" : "");
        EXPECT_EQ(look, expected) << pages[p].rows[j];
      }
      std::vector<std::string> columns;
      std::istringstream cells(shown.substr(shown.find(": ") + 2));
      for (std::string cell; std::getline(cells, cell, '|');) {
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        columns.push_back(cell);
      }
      ASSERT_EQ(columns.size(), 4u) << shown;
      EXPECT_EQ(columns[0], place);
      EXPECT_EQ(columns[1], rider);
      EXPECT_GT(std::atoi(columns[2].c_str()), 0) << "the rider's number: " << shown;
      EXPECT_EQ(columns[3], time);
    }
  }
}

TEST_F(DemoPlay, TheTableToolRefusesAMissingSaveFolder) {
  const std::string command = std::string(ZEPH_RACERESULTS) + " '" + m_scratch +
                              "/none' 2>'" + m_scratch + "/err.txt'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(DemoReadFile(m_scratch + "/err.txt").find("/none: no such save folder"), std::string::npos);
}


namespace {

// What a command prints on standard output, and its exit code.
int DemoCommand(const std::string& command, std::string& out) {
  out.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The profile the weekend saved holds its two races, read back by the results tool: the race
// categories that take them ("Any" and the weekend's class) count both on the weekend's one track,
// with the player's places as the races classified him; no career counts them.
TEST_F(DemoPlay, TheSavedProfileCountsTheWeekendsRacesOnItsTrack) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const DemoRun run = RunDemoPlay(demorunlog::EDemoRun::First);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The player's place in each race, from its final results (22 riders each).
  const std::vector<std::string> finals = DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ");
  ASSERT_EQ(finals.size(), 44u);
  const unsigned long long player = CObjectId("Player0").ToUInt64();
  std::vector<int> places;
  for (size_t i = 0; i < finals.size(); ++i) {
    unsigned long long rider = 0;
    int place = -1;
    ASSERT_EQ(std::sscanf(finals[i].c_str(), "%llX place %d", &rider, &place), 2) << finals[i];
    if (rider == player) places.push_back(place + 1);
  }
  ASSERT_EQ(places.size(), 2u) << "the player in both races";
  int podium[3] = {};
  for (int place : places) {
    if (place >= 1 && place <= 3) ++podium[place - 1];
  }
  std::string out;
  ASSERT_EQ(DemoCommand(std::string(ZEPH_RACERESULTS) + " --profile --game " + ZEPH_BUILD_DIR +
                            "/demo " + run.saveFolder + " 2>&1",
                        out),
            0)
      << out;
  struct Block {
    std::vector<int> totals;
    std::vector<std::vector<int>> rows;
  };
  std::map<std::string, Block> blocks;
  std::string current;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const bool row = line.rfind("  ", 0) == 0;
    const size_t colon = line.find(": races ");
    if (colon == std::string::npos) continue;
    std::vector<int> v(8, -1);
    ASSERT_EQ(std::sscanf(line.c_str() + colon,
                          ": races %d, won %d, second %d, third %d, Grand Prix won %d, second %d, third %d, pole positions %d",
                          &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]),
              8)
        << line;
    if (row) {
      blocks[current].rows.push_back(v);
    } else {
      current = line.substr(0, colon);
      blocks[current].totals = v;
    }
  }
  ASSERT_EQ(blocks.count("Any"), 1u) << out;
  // The weekend's two races, their placings; no Grand Prix is counted outside a championship's
  // weekend of the statistics' own game modes, and no qualifying was run.
  const std::vector<int> weekend = {2, podium[0], podium[1], podium[2], 0, 0, 0, 0};
  EXPECT_EQ(blocks["Any"].totals, weekend) << out;
  ASSERT_EQ(blocks["Any"].rows.size(), 1u) << "one track raced: " << out;
  EXPECT_EQ(blocks["Any"].rows[0], weekend) << out;
  int classes = 0;
  for (const char* name : {"MX1", "MX2"}) {
    if (blocks[name].totals == weekend) {
      ++classes;
      EXPECT_EQ(blocks[name].rows, blocks["Any"].rows) << name;
    } else {
      EXPECT_EQ(blocks[name].totals, std::vector<int>(8, 0)) << name << ": " << out;
    }
  }
  EXPECT_EQ(classes, 1) << "the weekend's class takes its races: " << out;
  EXPECT_EQ(blocks["career"].totals, std::vector<int>(8, 0)) << out;
  EXPECT_TRUE(blocks["career"].rows.empty()) << out;
}

}  // namespace demoplay
