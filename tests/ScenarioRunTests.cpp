// The wet race scenario of the scenario play folder, as a player sees it: the quick race chosen
// through the menus rides in the rain (the rain and the drops on the lens drawn on the race camera,
// every bike in the wet tyre condition); on the results page the replay is paused for photo mode,
// whose free camera comes on screen over the rainy picture, is walked into a bike (which turns
// see-through) and goes again when the player goes back; the game then returns to the main menu
// and quits. The scenario's track has a mud stretch past the grid, where the player's suit gets muddy,
// and its races open on the track's presentation before their start lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#if defined(ZEPH_BUILD_DIR) && !defined(ZEPH_SANITIZED_BUILD)

namespace {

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

class WetRaceScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    const demorunlog::DemoRunLog& run = demorunlog::SharedDemoRun(EDemoRun::Scenario);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    lines = &run.lines;
    ASSERT_FALSE(lines->empty());
  }
  // The lines, in order, each after the one before; the index of the last.
  size_t InOrder(const std::vector<std::string>& texts, size_t from = 0) {
    size_t at = from;
    for (const std::string& text : texts) {
      const size_t next = FindLine(*lines, text, at);
      EXPECT_LT(next, lines->size()) << "\"" << text << "\" after line " << at;
      if (next >= lines->size()) return lines->size();
      at = next;
    }
    return at;
  }
  const std::vector<std::string>* lines = nullptr;
};

TEST_F(WetRaceScenario, TheQuickRaceChosenThroughTheMenusRidesInTheRain) {
  // The weather the player is shown before the start is the rain, and the race's cameras take its look.
  const size_t start = InOrder({"QuickRaceGameModeConf: state QuickRaceSelection entered",
                                "QuickRace: state QuickRaceLoad entered",
                                "the race's track is wet: 22 of 22 bike(s) ride in the wet tyre condition",
                                "race after-effects: track \"SampleTrack\", weather \"Rain\"",
                                "QuickRace: state QuickRaceRunning entered"});
  ASSERT_LT(start, lines->size());
  const size_t overprint = FindLine(*lines, "pre-race overprint: rider");
  ASSERT_LT(overprint, start);
  EXPECT_NE((*lines)[overprint].find("weather \"Weather/Rain.dds\""), std::string::npos) << (*lines)[overprint];
  // While the player rides, every frame of the race camera shows the rain and the drops on its lens.
  const size_t paused = FindLine(*lines, "QuickRace: state QuickRacePause entered", start);
  ASSERT_LT(paused, lines->size());
  const int frames = CountLines(*lines, "after-effect pass Rain: viewport 0 drawn by its effect", start, paused);
  EXPECT_GT(frames, 300) << "about eight seconds of riding";
  EXPECT_EQ(CountLines(*lines, "after-effect pass WaterDrops: viewport 0 drawn by its effect", start, paused), frames);
  EXPECT_EQ(CountLines(*lines, "after-effect pass Flare: viewport 0 drawn", start, paused), 0) << "no sun in the rain";
}

TEST_F(WetRaceScenario, PhotoModeOverTheReplayShowsThePhotoCameraAndGivesTheReplayBack) {
  const size_t bound = InOrder({"QuickRace: state QuickRaceLoad entered",
                                "RaceCameras: photo mode bound: 2 of 2 camera(s) in the photo set, 1 photo camera(s), a "
                                "still view, 1 look-up and 2 vignetting preset(s)",
                                "QuickRace: state QuickRaceResults entered", "QuickRace: state QuickRaceReplay entered"});
  ASSERT_LT(bound, lines->size());
  const size_t on = InOrder({"QuickRace: state QuickRaceReplayPhotoMode entered", "RaceCameras: photo mode on",
                             "photo mode page: the free camera is on",
                             "RaceCameras: photo camera 1 of 1 on screen (a still view the player turns)"},
                            bound);
  ASSERT_LT(on, lines->size());
  const size_t off = InOrder({"RaceCameras: photo mode off", "photo mode page: left",
                              "RaceCameras: the photo set leaves the screen", "QuickRace: state QuickRaceReplay entered",
                              "replay camera shows:", "QuickRace: state QuickRaceReplayResults entered"},
                             on);
  ASSERT_LT(off, lines->size());
  // The picture the photo camera frames is the rainy one.
  const size_t left = FindLine(*lines, "RaceCameras: photo mode off", on);
  EXPECT_GT(CountLines(*lines, "after-effect pass Rain: viewport 0 drawn by its effect", on, left), 60);
  // Photo mode comes once, and the weekend goes on to its end, the main menu and the quit.
  EXPECT_EQ(CountLines(*lines, "RaceCameras: photo mode on", 0, lines->size()), 1);
  InOrder({"QuickRaceGameModeConf: state WeekendEnd entered", "MainMenu: state MainMenuRoot entered", "stage: quit"}, off);
  EXPECT_NE(lines->back().find("ended by quit, exit code 0"), std::string::npos) << lines->back();
}

// In photo mode the player walks the camera up to the followed rider and into his bike (through any
// other standing in the way): each bike walked into fades from the view with its rider (view 0
// marked inside the bike's body box, within its threshold), and only under the photo camera.
TEST_F(WetRaceScenario, ThePhotoCameraWalkedIntoABikeMakesTheBikeAndItsRiderSeeThrough) {
  const size_t on = InOrder({"QuickRace: state QuickRaceReplayPhotoMode entered", "RaceCameras: photo mode on",
                             "Mover: the controls move the view"});
  ASSERT_LT(on, lines->size());
  const size_t off = FindLine(*lines, "RaceCameras: photo mode off", on);
  ASSERT_LT(off, lines->size());
  const std::string inside = "view 0: the camera is inside \"CHASSIS\"";
  const size_t first = FindLine(*lines, inside);
  ASSERT_LT(first, off) << "the walk ends inside a bike";
  EXPECT_GT(first, on) << "only the photo camera marks a bike";
  // The bike's and its rider's behaviours watch the same body: both mark the view, on one frame,
  // for every bike the walk goes into.
  std::vector<size_t> marks;
  for (size_t i = on; i < off; ++i) {
    if ((*lines)[i].find(inside) != std::string::npos) marks.push_back(i);
  }
  ASSERT_EQ(marks.size() % 2, 0u) << (*lines)[marks.back()];
  for (size_t k = 0; k < marks.size(); k += 2) {
    EXPECT_EQ(marks[k + 1], marks[k] + 1) << (*lines)[marks[k]];
    EXPECT_EQ((*lines)[marks[k + 1]], (*lines)[marks[k]]);
  }
  float d2 = 0.0f, threshold = 0.0f;
  const std::string& line = (*lines)[first];
  ASSERT_EQ(std::sscanf(line.c_str() + line.find("(") , "(%f of %f)", &d2, &threshold), 2) << line;
  EXPECT_FLOAT_EQ(threshold, 2.98f);
  EXPECT_LE(d2, threshold - 2.0f / 3.0f) << "the bike fades out of the view";
  EXPECT_EQ(CountLines(*lines, inside, off, lines->size()), 0);
}

// The scenario's races open on the track's presentation: from the loading on, the three pans play in
// their order, each once, the presentation tells its end once, and only then come the start lights
// and the race; no pan shows after it.
TEST_F(WetRaceScenario, EachRaceOpensOnTheTracksPansInTurnThenItsStartLights) {
  const std::string pan = "PanCamera: 1 pan(s) over 2.0 s, the first from ";
  const std::string played = "timed cameras: the set has played its 6.0 s and raises \"Race/Camera/TrackPreview\"";
  const std::vector<std::string> pans = {"(45.00, 6.00, -64.00) to (95.00, 4.00, -60.00)",
                                         "(240.00, 10.00, -30.00) to (240.00, 10.00, 30.00)",
                                         "(-5.00, 3.00, 45.00) to (-45.00, 4.00, 45.00)"};
  int races = 0;
  for (size_t loading = FindLine(*lines, "stage: race loading"); loading < lines->size();
       loading = FindLine(*lines, "stage: race loading", loading + 1)) {
    const size_t race = FindLine(*lines, "[/GAME/STAGE] info: stage: race", loading + 1);
    ASSERT_LT(race, lines->size());
    ++races;
    SCOPED_TRACE(races);
    std::vector<std::string> shown;
    for (size_t i = loading; i < race; ++i) {
      const size_t at = (*lines)[i].find(pan);
      if (at != std::string::npos) shown.push_back((*lines)[i].substr(at + pan.size()));
    }
    EXPECT_EQ(shown, pans);
    const size_t end = FindLine(*lines, played, loading);
    ASSERT_LT(end, race) << "the presentation plays to its end before the race";
    EXPECT_EQ(CountLines(*lines, played, loading, race), 1);
    const size_t lights = FindLine(*lines, "SemaphoreCamera: active over 4 start-light phase(s)", end);
    EXPECT_LT(lights, race) << "the start lights come after the presentation";
    const size_t next = FindLine(*lines, "stage: race loading", race);
    EXPECT_EQ(CountLines(*lines, "PanCamera:", race, next), 0) << "no pan once the race is on";
  }
  EXPECT_EQ(races, 2) << "both races of the weekend open on it";
}

// The scenario's track turns to mud a little past the grid: the player starts on the dirt, his wheels
// ride onto the mud within his first seconds, and only there do his rims take mud ("Coarse") and his
// suit's dirt zones darken with it, the values queued reaching the suit's material.
TEST_F(WetRaceScenario, ThePlayersSuitGetsMuddierOnTheMudStretchNotBefore) {
  const size_t load = FindLine(*lines, "QuickRace: state QuickRaceLoad entered");
  const size_t paused = FindLine(*lines, "QuickRace: state QuickRacePause entered", load);
  ASSERT_LT(paused, lines->size());
  const std::string ground = "player's wheels ride on ";
  const size_t grid = FindLine(*lines, ground, load);
  ASSERT_LT(grid, paused);
  EXPECT_NE((*lines)[grid].find("ride on \"DIRT\" (Fine dirt)"), std::string::npos) << (*lines)[grid];
  const size_t mud = FindLine(*lines, "player's wheels ride on \"MUD\" (Coarse dirt)", grid);
  ASSERT_LT(mud, paused) << "the player reaches the mud in his first seconds";
  EXPECT_EQ(CountLines(*lines, ground, grid + 1, mud), 0) << "nothing else lies between the grid and the mud";

  struct Suit {
    size_t line;
    float dirt, fine, coarse;
  };
  std::vector<Suit> suit;
  for (size_t i = load; i < paused; ++i) {
    const std::string& line = (*lines)[i];
    const size_t at = line.find("player's suit: dirt ");
    if (at == std::string::npos) continue;
    Suit s{i, 0, 0, 0};
    ASSERT_EQ(std::sscanf(line.c_str() + at, "player's suit: dirt %f, the rims carry \"Fine\" %f and \"Coarse\" %f",
                          &s.dirt, &s.fine, &s.coarse),
              3)
        << line;
    suit.push_back(s);
  }
  ASSERT_FALSE(suit.empty());
  float beforeMud = 0.0f, darkest = 0.0f, coarsest = 0.0f;
  for (const Suit& s : suit) {
    if (s.line < mud) {
      EXPECT_EQ(s.coarse, 0.0f) << "no mud on the dirt: " << (*lines)[s.line];
      beforeMud = s.dirt;
    } else {
      darkest = std::max(darkest, s.dirt);
      coarsest = std::max(coarsest, s.coarse);
    }
  }
  EXPECT_GT(beforeMud, 0.0f) << "the dirt's dust came first";
  EXPECT_GT(coarsest, 0.1f);
  EXPECT_GT(darkest, beforeMud + 0.1f) << "the suit darkens on the mud";
  // Each value queued is what the suit's material holds at the next update (its dirt in the alpha).
  for (const Suit& s : suit) {
    const size_t back = FindLine(*lines, "player's suit: its material reads ", s.line);
    ASSERT_LT(back, lines->size());
    const std::string& line = (*lines)[back];
    float r = 0, g = 0, b = 0, a = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("reads "), "reads %f %f %f %f", &r, &g, &b, &a), 4) << line;
    EXPECT_NEAR(a, s.dirt, 0.0015f) << line;
  }
}

}  // namespace

#endif
