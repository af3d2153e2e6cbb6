// The hard crash play of the crash folder, as a player sees it: his pad has his bike at the lights
// and he sets off behind the field, alone, so that every draw of the race plays the same crash; held
// at full throttle (his bars nudged into the first bend twice) he runs wide in the bend and hits the
// rock on its outer edge at speed, in sight of the fence spectators by the bend's tyre stacks, who
// react to the crash. The view cuts from the chase camera to the crash camera, the fallen rider's
// camera takes over while he is down, and once he is put back on the track the view is the chase
// camera again, on a bike that rides on; the game then goes back to the main menu and quits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#if defined(ZEPH_BUILD_DIR) && !defined(ZEPH_SANITIZED_BUILD)

// Named: the test programs' sources are built together, and the scenario's tests have helpers of
// the same names.
namespace crashplay {

using demorunlog::EDemoRun;

// The index of the first line at or after `from` that holds the text; lines.size() when none does.
size_t FindLine(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return lines.size();
}

int CountLines(const std::vector<std::string>& lines, const std::string& text, size_t from, size_t to) {
  int count = 0;
  for (size_t i = from; i < to && i < lines.size(); ++i) count += lines[i].find(text) != std::string::npos ? 1 : 0;
  return count;
}

// What the periodic view line of the race cameras says: the camera's kind, the bike's speed and place.
struct ViewLine {
  std::string kind;
  float speed = 0.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

bool ReadViewLine(const std::string& line, ViewLine& view) {
  const size_t at = line.find("RaceCameras: ");
  const size_t follows = line.find(" follows participant 21 at ");
  const size_t bike = line.find("bike (");
  if (at == std::string::npos || follows == std::string::npos || bike == std::string::npos) return false;
  view.kind = line.substr(at + 13, line.find(' ', at + 13) - (at + 13));
  return std::sscanf(line.c_str() + follows, " follows participant 21 at %f", &view.speed) == 1 &&
         std::sscanf(line.c_str() + bike, "bike (%f, %f, %f)", &view.x, &view.y, &view.z) == 3;
}

class HardCrashPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    const demorunlog::DemoRunLog& run = demorunlog::SharedDemoRun(EDemoRun::Crash);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The play's flow, cameras, hits and hand-backs; the crowd's lines are read on their own.
    flow = demorunlog::DemoLogLines(run, 0,
                                    "/GAME/STAGE,/FSM/Menu/States,/FSM/Automation,/CAMERALIB,/GAME/RACE/RESPAWN,"
                                    "/GAME/VEHICLES/DAMAGE,/Libs/Physics,/GAME/AI/COMPONENT");
    lines = &flow;
    crowd = demorunlog::DemoLogLines(run, 0, "/GAME/STAGE,/FSM/Menu/States,/GAME/VEHICLES/DAMAGE,/CAMERALIB,/GCLib/Behaviours/Crowd");
    // The first race: from its start to the pause the player retires from.
    start = FindLine(*lines, "QuickRace: state QuickRaceRunning entered");
    ASSERT_LT(start, lines->size());
    end = FindLine(*lines, "QuickRace: state QuickRacePause entered", start);
    ASSERT_LT(end, lines->size());
    cut = FindLine(*lines, "CrashEffect: ", start);
    while (cut < end && (*lines)[cut].find("pushes the crash camera") == std::string::npos) {
      cut = FindLine(*lines, "CrashEffect: ", cut + 1);
    }
    ASSERT_LT(cut, end) << "the crash camera comes on in the first race";
    putBack = FindLine(*lines, "the player's rider put back on the track (vehicle 21, fallen", cut);
    ASSERT_LT(putBack, end) << "the fallen player is put back on the track";
  }
  // The lines, in order, each after the one before, between from and the race's pause; the index of the last.
  size_t InOrder(const std::vector<std::string>& texts, size_t from) {
    size_t at = from;
    for (const std::string& text : texts) {
      const size_t next = FindLine(*lines, text, at);
      EXPECT_LT(next, end) << "\"" << text << "\" after line " << at;
      if (next >= end) return lines->size();
      at = next;
    }
    return at;
  }
  // The periodic view lines of the player's bike between two lines (of the flow's unless named).
  std::vector<ViewLine> Views(size_t from, size_t to, const std::vector<std::string>* of = nullptr) const {
    const std::vector<std::string>& read = of != nullptr ? *of : *lines;
    std::vector<ViewLine> views;
    for (size_t i = from; i < to && i < read.size(); ++i) {
      ViewLine view;
      if (ReadViewLine(read[i], view)) views.push_back(view);
    }
    return views;
  }
  std::vector<std::string> flow;
  std::vector<std::string> crowd;
  const std::vector<std::string>* lines = nullptr;
  size_t start = 0, end = 0, cut = 0, putBack = 0;
};

TEST_F(HardCrashPlay, TheBikeHitsTheRockAtSpeedAndTheViewCutsToTheCrashCameraThenGlidesBack) {
  // The player's own throttle rides the bike into the rock: his pad has taken it back before.
  const size_t handed = FindLine(*lines, "vehicle 21: the player's pad takes his bike back", start);
  EXPECT_LT(handed, cut);
  // Up to the hit the chase camera shows the bike riding fast.
  const std::vector<ViewLine> before = Views(handed, cut);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back().kind, "chase");
  EXPECT_GT(before.back().speed, 12.0f) << "at speed into the bend";
  // The hit is the game's own: a collision of the player's bike harder than the effect's 1000, on the
  // frame of the cut.
  float impulse = 0.0f;
  const size_t hit = FindLine(*lines, "vehicle 21: a collision (impulse ", handed);
  ASSERT_LT(hit, cut);
  size_t hardest = hit;
  for (size_t i = hit; i < cut; ++i) {
    float value = 0.0f;
    const size_t at = (*lines)[i].find("vehicle 21: a collision (impulse ");
    if (at != std::string::npos && std::sscanf((*lines)[i].c_str() + at, "vehicle 21: a collision (impulse %f", &value) == 1 &&
        value > impulse) {
      impulse = value;
      hardest = i;
    }
  }
  EXPECT_GE(impulse, 1000.0f);
  // He rides alone behind the field: the rock is the first thing his bike touches.
  EXPECT_EQ(hit, hardest) << "a collision before the rock: " << (*lines)[hit];
  EXPECT_EQ(hardest + 1, cut) << "the cut follows the hit";
  EXPECT_NE((*lines)[cut].find("CrashEffect: Collision pushes the crash camera ("), std::string::npos) << (*lines)[cut];
  // The view shows the crash camera at once, and the effect lets go once the bike has calmed down.
  const size_t shown = FindLine(*lines, "RaceCameras: the view goes", cut);
  ASSERT_LT(shown, end);
  EXPECT_NE((*lines)[shown].find("from the chase camera to the crash camera"), std::string::npos) << (*lines)[shown];
  const size_t calm = FindLine(*lines, "CrashEffect: the bike calms down; the view glides back", cut);
  EXPECT_LT(calm, end);
  // One crash, one cut.
  EXPECT_EQ(CountLines(*lines, "pushes the crash camera", start, end), 1);
  EXPECT_EQ(CountLines(*lines, "the bike calms down", start, end), 1);
  // The race's cameras end on the chase camera, on the bike ridden on from where he was put back.
  const std::vector<ViewLine> after = Views(putBack, end);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.back().kind, "chase");
  EXPECT_GT(after.back().speed, 1.0f) << "he rides on";
  EXPECT_GT(std::hypot(after.back().x - after.front().x, after.back().z - after.front().z), 3.0f);
  EXPECT_EQ(CountLines(*lines, "crash camera (game camera", putBack, end), 0) << "no crash camera once he rides again";
}

// The fallen rider's camera comes over the crash camera while he is down and goes when he is up:
// the view returns to the chase camera the crash had left, not to the crash camera.
TEST_F(HardCrashPlay, TheFallCameraShowsTheFallenRiderAndTheChaseCameraComesBackWhenHeIsPutBack) {
  const size_t down = InOrder({"FallCamera: takes over the fallen bike at ",
                               "RaceCameras: the view goes from the crash camera to the fall camera",
                               "ragdoll 21 enters its world"},
                              cut);
  ASSERT_LT(down, putBack);
  const size_t back = FindLine(*lines, "RaceCameras: the view goes", putBack);
  ASSERT_LT(back, end);
  EXPECT_NE((*lines)[back].find("from the fall camera to the chase camera"), std::string::npos) << (*lines)[back];
  EXPECT_EQ(CountLines(*lines, "RaceCameras: the view goes", back + 1, end), 0) << "the chase camera stays";
  const size_t up = FindLine(*lines, "ragdoll 21 leaves its world", down);
  EXPECT_LT(up, back) << "his ragdoll is gone when the chase camera comes back";
}

// The fence spectators by the first bend's tyre stacks see the crash: the player's hit changes his
// bike's speed by more than 20 km/h in one step, near enough to them, so their group plays its
// collision reaction, once and for its three seconds, and then stands idle again. The spectators by
// the start are too far off to take part, and nothing else of the play (the computer riders' falls,
// the fallen bike's later knocks, the second race) starts the reaction again.
TEST_F(HardCrashPlay, TheFenceSpectatorsByTheBendReactToTheCrashForTheirThreeSecondsThenStandIdle) {
  const std::vector<std::string>& all = crowd;
  const std::regex hard(R"re(vehicle 21: a collision \(impulse ([0-9.]+)\))re");
  const std::regex plays(R"re("([A-Za-z]+)" plays "StartCollisionAnim" from ([0-9.]+) s to ([0-9.]+) s)re");
  const std::regex starts(
      R"re(a collision at ([0-9.]+) m/s at \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\) starts the crowd's collision reaction)re");
  const std::regex idle(R"re("([A-Za-z]+)" is idle again at ([0-9.]+) s after ([0-9]+) reacting instances, resting 0 updates)re");
  const size_t raceStart = FindLine(all, "QuickRace: state QuickRaceRunning entered");
  const size_t crashCut = FindLine(all, "CrashEffect: Collision pushes the crash camera (", raceStart);
  ASSERT_LT(crashCut, all.size());
  // Every collision reaction of the play, with the hit that starts it.
  std::vector<size_t> played, ended, started;
  std::smatch m;
  for (size_t i = 0; i < all.size(); ++i) {
    if (std::regex_search(all[i], m, plays)) played.push_back(i);
    if (std::regex_search(all[i], m, idle)) ended.push_back(i);
    if (std::regex_search(all[i], m, starts)) started.push_back(i);
  }
  ASSERT_EQ(played.size(), 1u) << "one reaction in the whole play";
  ASSERT_EQ(ended.size(), 1u);
  ASSERT_FALSE(started.empty());
  // It starts with the player's hit, on its frame, before the view cuts to the crash camera.
  const size_t reaction = played[0];
  EXPECT_GT(reaction, raceStart);
  EXPECT_LT(reaction, crashCut);
  ASSERT_GT(reaction, 0u);
  ASSERT_TRUE(std::regex_search(all[reaction - 1], m, hard)) << all[reaction - 1];
  EXPECT_GE(std::stof(m[1].str()), 1000.0f) << all[reaction - 1];
  ASSERT_TRUE(std::regex_search(all[reaction], m, plays));
  EXPECT_EQ(m[1].str(), "SpectatorsFence");
  const float from = std::stof(m[2].str()), to = std::stof(m[3].str());
  EXPECT_NEAR(to - from, 3.0f, 0.01f) << "the reaction's three seconds: " << all[reaction];
  // The hit the crowd hears: the bike's change of speed, no more than a stop and a rebound from the
  // speed it rode in at, where the bike falls after it (where the fall camera takes the fallen bike
  // over: the periodic view lines come up to two seconds after the hit, the sliding bike metres on),
  // and within the crowd's reach of the bend's spectators alone.
  EXPECT_EQ(started[0], reaction + 1) << all[reaction + 1];
  const std::vector<ViewLine> before = Views(raceStart, crashCut, &all);
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(std::regex_search(all[started[0]], m, starts));
  const float speed = std::stof(m[1].str());
  const float x = std::stof(m[2].str()), y = std::stof(m[3].str()), z = std::stof(m[4].str());
  EXPECT_GT(speed, 20.0f / 3.6f) << all[started[0]];
  EXPECT_LE(speed, 2.0f * before.back().speed) << all[started[0]];
  const size_t fallen = FindLine(all, "FallCamera: takes over the fallen bike at (", crashCut);
  ASSERT_LT(fallen, all.size());
  float fx = 0.0f, fy = 0.0f, fz = 0.0f;
  ASSERT_EQ(std::sscanf(all[fallen].c_str() + all[fallen].find(" at ("), " at (%f, %f, %f)", &fx, &fy, &fz), 3) << all[fallen];
  EXPECT_LT(std::hypot(fx - x, fz - z), 3.0f) << all[started[0]] << "\n" << all[fallen];
  const float bend[3] = {218.0f, 0.8f, -40.0f};
  const float byTheStart[][3] = {{90.0f, 1.5f, -80.0f}, {100.0f, 1.5f, -80.0f}, {130.0f, 1.4f, -80.0f}};
  auto squared = [x, y, z](const float* s) { return (s[0] - x) * (s[0] - x) + (s[1] - y) * (s[1] - y) + (s[2] - z) * (s[2] - z); };
  EXPECT_LE(squared(bend), 1000.0f);
  for (const auto& spectator : byTheStart) EXPECT_GT(squared(spectator), 1000.0f);
  // Later hits that reach the crowd come while the reaction plays and join it.
  for (size_t hit : started) EXPECT_LT(hit, ended[0]) << all[hit];
  // The group stands idle again once its three seconds have passed (within a few frames), in the
  // race, after the one spectator that took part.
  ASSERT_TRUE(std::regex_search(all[ended[0]], m, idle));
  EXPECT_EQ(m[1].str(), "SpectatorsFence");
  EXPECT_GT(std::stof(m[2].str()), to);
  EXPECT_LT(std::stof(m[2].str()), to + 0.1f);
  EXPECT_EQ(m[3].str(), "1");
  EXPECT_LT(ended[0], FindLine(all, "stage: results", crashCut)) << "idle again before the race's results";
}

TEST_F(HardCrashPlay, AfterTheCrashTheWeekendEndsAndTheGameQuits) {
  EXPECT_LT(FindLine(*lines, "QuickRace: state QuickRaceResults entered", end), lines->size());
  const size_t quit = FindLine(*lines, "stage: quit", end);
  ASSERT_LT(quit, lines->size());
  EXPECT_LT(FindLine(*lines, "MainMenu: state MainMenuRoot entered", end), quit);
  EXPECT_NE(lines->back().find("ended by quit, exit code 0"), std::string::npos) << lines->back();
}

}  // namespace crashplay

#endif
