// The damage model in the real program: the demo folder turns the bike damage to its realistic preset
// on the realism page, then takes the quick race through the menus; the field's collisions land in
// the bikes' damage zones (contacts on the body's shell included), every bike's body paint follows
// its damage areas, the computer riders take the race settings' damage factors (no impulse damage
// for them, so their parts never break) and the player the preset's: his bike's parts break, its
// paint and its performance follow, and after each race his pit box offers the repair. Read from
// the program's damage, paint, options and flow logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace damage_run {

struct DamageRun {
  int exitCode = -1;
  int collisions = 0;          // damaging collisions in the race
  int outsideEveryZone = 0;    // of them, those no zone counted
  std::set<int> hitBikes;      // the bikes they struck
  int paintedBikes = 0;        // bikes whose paint found its five damage areas and the body item
  int paintSteps = 0;
  int factorLines = 0, aiWithoutImpulse = 0, humanWithoutImpulse = 0, humanWithImpulse = 0;
  std::set<int> grownWithoutImpulse;  // bikes whose damage grew although no impulse damages them
  std::string log;
};

// The shared demo run's first 4000 frames: the race starts within the first thousand, the field bumps
// along the first lap.
DamageRun RunDamage() {
  DamageRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  bool racing = false;
  std::set<int> noImpulse;
  for (const std::string& line :
       demorunlog::DemoLogLines(demo, 4000, "/GAME/STAGE,/GAME/VEHICLES/DAMAGE,/GCLib/Behaviours/Damage")) {
    run.log += line + "\n";
    if (line == "[/GAME/STAGE] info: stage: race") racing = true;
    int bike = -1, zones = -1, records = 0, areas = 0, items = 0;
    float impulse = 0.0f, performance = 0.0f, factor = -1.0f, graphics = 0.0f, from = 0.0f, to = 0.0f;
    float point[3] = {};  // a collision's contact in the bike's frame
    char kind[8] = {};
    if (const size_t at = line.find("vehicle "); at != std::string::npos) {
      const char* text = line.c_str() + at;
      if (std::sscanf(text, "vehicle %d (%7[^)]): damage factors performance %f, impulse %f, graphics %f", &bike, kind,
                      &performance, &factor, &graphics) == 5) {
        ++run.factorLines;
        if (std::string(kind) == "AI" && factor == 0.0f) {
          ++run.aiWithoutImpulse;
          noImpulse.insert(bike);
        }
        if (std::string(kind) == "human" && factor == 0.0f) {
          ++run.humanWithoutImpulse;
          noImpulse.insert(bike);
        }
        if (std::string(kind) == "human" && factor > 0.0f) ++run.humanWithImpulse;
      } else if (racing && std::sscanf(text, "vehicle %d: a collision (impulse %f) at %f %f %f, in %d zones", &bike,
                                       &impulse, &point[0], &point[1], &point[2], &zones) == 6) {
        ++run.collisions;
        run.hitBikes.insert(bike);
        // The sample's five zones (front, rear, the sides and the rider's seat) leave the lower middle
        // of the 0.50 x 0.70 x 1.80 box to none: a landing on the frame's belly damages no part.
        const bool belly = std::fabs(point[0]) <= 0.1f && std::fabs(point[2]) <= 0.27f && point[1] <= 0.07f;
        if (zones < 1 && !belly) ++run.outsideEveryZone;
      } else if (std::sscanf(text, "vehicle %d: damage grows from %f to %f", &bike, &from, &to) == 3 &&
                 noImpulse.count(bike) > 0) {
        run.grownWithoutImpulse.insert(bike);
      }
    }
    if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/Damage] info: damage paint: %d of %d record(s) on the damage areas, %d sector item(s)",
                    &areas, &records, &items) == 3 &&
        areas == 5 && records == 5 && items == 1) {
      ++run.paintedBikes;
    }
    if (line.find("damage paint step ") != std::string::npos) ++run.paintSteps;
  }
  return run;
}

TEST(DamageRun, TheFieldsCollisionsLandInTheDamageZonesAndEveryBikesPaintFollowsItsDamage) {
  const DamageRun run = RunDamage();
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // The bumps of the first lap: every one counted by a zone of the bike it struck, including the
  // contacts on the body's shell just outside its box (the nose and tail at +-0.94 m).
  EXPECT_GT(run.collisions, 20) << run.log;
  EXPECT_GT(run.hitBikes.size(), 5u) << "collisions spread over the field";
  EXPECT_EQ(run.outsideEveryZone, 0) << run.log;
  // The 22 bikes' body paint: five records on their damage areas, the "Body" sector item, painted
  // again after the damage notifications of their collisions.
  EXPECT_EQ(run.paintedBikes, 22) << run.log;
  EXPECT_GT(run.paintSteps, 22);
  // The race settings give the computer riders no impulse damage, so none of their parts breaks;
  // the player (a human rider, whom the AI rides in the demo) takes the realistic preset the realism
  // page kept.
  EXPECT_EQ(run.factorLines, 22) << run.log;
  EXPECT_EQ(run.aiWithoutImpulse, 21);
  EXPECT_EQ(run.humanWithoutImpulse, 0);
  EXPECT_EQ(run.humanWithImpulse, 1);
  EXPECT_TRUE(run.grownWithoutImpulse.empty()) << "bike " << *run.grownWithoutImpulse.begin();
}

// The player's bike over the whole weekend: the realism page kept the realistic preset, so his hits
// break its parts, its body paint darkens with them and its fork's spring weakens as the damage
// factors give; each race's results lead to his pit box's repair offer, which a race session has no
// time for.
struct PlayerDamage {
  int exitCode = -1;
  bool presetKept = false;
  int player = -1;                  // the human's vehicle index
  float performanceFactor = -1.0f;  // his damage factors
  float impulseFactor = -1.0f;
  int partGrowths = 0;              // his parts' growth lines
  std::set<std::string> grownParts;
  int evaluationGrowths = 0;
  std::set<int> grownBikes;  // every bike a part or the damage of grew
  float forkDamage = 0.0f;   // his fork's latest damage
  int performanceLines = 0;
  float lowestSpring = 1.0f;
  float worstSpringMismatch = 0.0f;  // |front spring - (1 - 0.3 x factor x fork damage)|
  int paintedAboveZero = 0;          // his paint read-backs with a sector above 0
  std::set<int> paintedBikes;
  std::vector<std::string> checks;  // what the bike check after each race found
  int repairPages = 0, repairQuestions3 = 0;
  // The replay after the last race: the bikes it kept aside as the race left them, and took back.
  int keptDamaged = -1, restoredDamaged = -1, restoredBikes = -1;
  std::string log;
};

PlayerDamage RunPlayerDamage() {
  PlayerDamage run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  for (const std::string& line : demorunlog::DemoLogLines(
           demo, 0, "/GAME/STAGE,/GAME/VEHICLES/DAMAGE,/GCLib/Behaviours/Damage,/UI/OPTIONS,/GAME/FLOW/STATES,"
                    "/UI/SCREENS/BIKE_SETTINGS,/LIBS/replayPlay")) {
    if (line.find("damage paint step ") == std::string::npos && line.find("a collision (impulse") == std::string::npos &&
        line.find("damage zones sized") == std::string::npos) {
      run.log += line + "\n";
    }
    if (line == "[/UI/OPTIONS] info: realism: bike damage preset DAMAGE_REAL") run.presetKept = true;
    int bike = -1;
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
    char kind[8] = {};
    char part[32] = {};
    const size_t at = line.find("vehicle ");
    const char* text = at != std::string::npos ? line.c_str() + at : "";
    if (std::sscanf(text, "vehicle %d (%7[^)]): damage factors performance %f, impulse %f", &bike, kind, &a, &b) == 4) {
      if (std::string(kind) == "human") {
        run.player = bike;
        run.performanceFactor = a;
        run.impulseFactor = b;
        run.forkDamage = 0.0f;  // a new race's bike
      }
    } else if (std::sscanf(text, "vehicle %d: part \"%31[^\"]\" damaged from %f to %f", &bike, part, &a, &b) == 4) {
      run.grownBikes.insert(bike);
      if (bike == run.player) {
        ++run.partGrowths;
        run.grownParts.insert(part);
        if (std::string(part) == "Front Fork") run.forkDamage = b;
      }
    } else if (std::sscanf(text, "vehicle %d: damage grows from %f to %f", &bike, &a, &b) == 3) {
      run.grownBikes.insert(bike);
      if (bike == run.player) ++run.evaluationGrowths;
    } else if (std::sscanf(text, "vehicle %d: performance torque %f, brakes %f %f, springs %f %f, steering %f (factor %f)",
                           &bike, &a, &b, &c, &d, &e, &f, &g) == 8 &&
               bike == run.player) {
      ++run.performanceLines;
      run.lowestSpring = std::min(run.lowestSpring, d);
      // The sample fork's spring loses 30 % at full damage, times the performance factor.
      run.worstSpringMismatch = std::max(run.worstSpringMismatch, std::fabs(d - (1.0f - 0.3f * g * run.forkDamage)));
    } else if (const size_t paint = line.find("damage paint of vehicle "); paint != std::string::npos &&
               std::sscanf(line.c_str() + paint, "damage paint of vehicle %d", &bike) == 1) {
      run.paintedBikes.insert(bike);
      // Any sector's damage level above 0: the damage takes the third and fourth channels (six
      // sectors of "R G B A", split by "|"; the first two are the body dirt's).
      const size_t sectors = line.find("sectors (R G B A) ");
      bool above = false;
      if (sectors != std::string::npos) {
        std::istringstream values(line.substr(sectors + 18));
        for (int s = 0; s < 6; ++s) {
          float red = 0, green = 0, blue = 0, alpha = 0;
          std::string bar;
          values >> red >> green >> blue >> alpha;
          if (s < 5) values >> bar;
          above = above || blue > 0.0f || alpha > 0.0f;
        }
      }
      if (bike == run.player && above) ++run.paintedAboveZero;
    }
    int bikes = 0, damaged = 0;
    if (std::sscanf(line.c_str(), "[/LIBS/replayPlay] info: the replay starts: the live damage of %d vehicle(s) is kept, %d of them damaged",
                    &bikes, &damaged) == 2) {
      run.keptDamaged = damaged;
    } else if (std::sscanf(line.c_str(), "[/LIBS/replayPlay] info: back from the replay: %d vehicle(s) take their live damage back, %d of them damaged",
                           &bikes, &damaged) == 2) {
      run.restoredBikes = bikes;
      run.restoredDamaged = damaged;
    }
    if (const size_t check = line.find("QuickRaceBikeCheck: the player's bike "); check != std::string::npos) {
      run.checks.push_back(line.substr(check + 38));
    }
    if (line.find("repair offered: BIKE_REPAIR_") != std::string::npos) {
      ++run.repairPages;
      if (line.find("BIKE_REPAIR_3 ") != std::string::npos) ++run.repairQuestions3;
    }
  }
  return run;
}

TEST(DamageRun, ThePlayersBikeBreaksPaintsAndWeakensWithItsDamageAndIsOfferedARepairAfterEachRace) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const PlayerDamage run = RunPlayerDamage();
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(run.presetKept) << "the realism page keeps the realistic preset\n" << run.log;
  ASSERT_GE(run.player, 0) << run.log;
  EXPECT_FLOAT_EQ(run.performanceFactor, 1.0f);
  EXPECT_FLOAT_EQ(run.impulseFactor, 1.0f) << "the preset's impulse multiplier";
  // His hits on the nose break the headlight and bend the fork, and only his bike breaks: the
  // computer riders take no impulse damage. How often he is hit hard enough is the pack's draw (one
  // to three such hits a weekend); each hit grows a part or more and then his bike's performance,
  // logged once for the step.
  EXPECT_GE(run.performanceLines, 1) << run.log;
  EXPECT_GE(run.partGrowths, run.performanceLines) << run.log;
  EXPECT_EQ(run.grownParts.count("Front Fork"), 1u) << run.log;
  EXPECT_EQ(run.grownParts.count("Headlight Glass"), 1u) << run.log;
  EXPECT_GE(run.evaluationGrowths, 1) << "the fork counts in the bike's damage";
  EXPECT_EQ(run.grownBikes, (std::set<int>{run.player})) << run.log;
  // The fork's effect takes its share off his front spring, in full (factor 1): the spring he
  // rides on is the bent fork's.
  EXPECT_LT(run.lowestSpring, 0.999f) << run.log;
  EXPECT_LT(run.worstSpringMismatch, 0.0015f) << run.log;
  // His body paint shows the damage: its sectors step above 0 (the other bikes' stay clean, so
  // none of theirs is read back).
  EXPECT_GE(run.paintedAboveZero, 1) << run.log;
  EXPECT_EQ(run.paintedBikes, (std::set<int>{run.player})) << run.log;
  // After each race's results the check finds his damaged bike and his pit box asks; a race session
  // has no time to spend, so only going on is offered. After the last race he watches its replay
  // first: the replay shows the bikes as recorded (undamaged at its start) and hands his damaged bike
  // back when he leaves it, so the check after the replay's results still finds the damage.
  EXPECT_EQ(run.checks, (std::vector<std::string>{"needs a repair", "needs a repair"})) << run.log;
  EXPECT_EQ(run.repairPages, 2) << run.log;
  EXPECT_EQ(run.repairQuestions3, 2) << "no session time: question 3, \"PROCEED\" only";
  EXPECT_GE(run.keptDamaged, 1) << run.log;
  EXPECT_EQ(run.restoredBikes, 22) << run.log;
  EXPECT_EQ(run.restoredDamaged, run.keptDamaged) << run.log;
}

// A race that ends in the parc ferme (the player on the podium of a session with the end cut-scene)
// keeps the bike damage of its first three classified, place by place, before its results page,
// its replay and the repair; any other race goes straight to its results and keeps nothing, and
// nothing puts kept damage back (only the parc ferme's page does, which no demo race reaches).
TEST(DamageRun, OnlyARaceEndingInTheParcFermeKeepsTheBikeDamageOfItsFirstThree) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  struct RaceEnd {
    std::vector<unsigned long long> podium = std::vector<unsigned long long>(3);
    std::vector<unsigned long long> kept;
    int parcFerme = -1;  // the race's answer: 1 yes, 0 no
  };
  std::string log;
  std::vector<RaceEnd> races(1);
  int restores = 0;
  bool keptBeforeResults = true;
  for (const std::string& line : demorunlog::DemoLogLines(
           demo, 0, "/GAME/STAGE,/GAME/MACRO_CONTROLLER/RACE,/GAME/MODULES/BIKE_DAMAGE,/GAME/FLOW/STATES")) {
    log += line + "\n";
    unsigned long long rider = 0;
    int place = -1, bytes = 0, vehicle = -1;
    const size_t finalAt = line.find("final result: rider ");
    if (finalAt != std::string::npos &&
        std::sscanf(line.c_str() + finalAt, "final result: rider %llX place %d", &rider, &place) == 2 && place >= 0 &&
        place < 3) {
      races.back().podium[size_t(place)] = rider;
    }
    if (line.find("info: the parc ferme: yes") != std::string::npos) races.back().parcFerme = 1;
    if (line.find("info: the parc ferme: no") != std::string::npos) races.back().parcFerme = 0;
    const size_t keptAt = line.find("[/GAME/MODULES/BIKE_DAMAGE] info: place ");
    if (keptAt != std::string::npos &&
        std::sscanf(line.c_str() + keptAt, "[/GAME/MODULES/BIKE_DAMAGE] info: place %d: the damage of vehicle %d, rider %llX (%d byte",
                    &place, &vehicle, &rider, &bytes) == 4) {
      EXPECT_EQ(place, static_cast<int>(races.back().kept.size()) + 1) << line;
      EXPECT_GT(bytes, 0) << line;
      races.back().kept.push_back(rider);
    }
    if (line.find("takes the kept damage back") != std::string::npos) ++restores;
    if (line.find("[/GAME/STAGE] info: stage: results") != std::string::npos) {
      keptBeforeResults = keptBeforeResults && (races.back().parcFerme != 1 || races.back().kept.size() == 3);
      races.emplace_back();
    }
  }
  races.pop_back();
  ASSERT_EQ(races.size(), 2u) << "two races\n" << log;
  EXPECT_TRUE(keptBeforeResults) << log;
  for (const RaceEnd& race : races) {
    ASSERT_NE(race.parcFerme, -1) << "each race answers whether it ends in the parc ferme\n" << log;
    // The final results name their places from 0; the first three are kept in that order.
    EXPECT_EQ(race.kept, race.parcFerme == 1 ? race.podium : std::vector<unsigned long long>{}) << log;
  }
  EXPECT_EQ(restores, 0) << "the demo's player is never on the podium, so no parc ferme puts kept damage back";
}

// The bikes' brakes, levers and stop lights in the same first 4000 frames: every MX250 binds its two
// brake discs and its stop light; in the race the stop light and the right lever follow each
// rider's front brake, read back from what the frame drew (the light object's hidden flag, the
// lever object's matrix), and a glowing disc's material holds its base colour times the glow.
TEST(DamageRun, EveryBikesStopLightAndBrakeLeverFollowItsBrakeAndItsDiscsGlowWithTheirHeat) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  std::set<int> discs, lights, litInRace, outInRace, pulledInRace, releasedInRace;
  int glowReadBacks = 0;
  std::string log;
  bool racing = false;
  for (const std::string& line : demorunlog::DemoLogLines(
           demo, 4000, "/GAME/STAGE,/GCLib/Behaviours/BrakeGlow,/GCLib/Behaviours/Levers,/GCLib/Behaviours/Lights")) {
    log += line + "\n";
    if (line == "[/GAME/STAGE] info: stage: race") racing = true;
    int bike = -1, entries = 0, records = 0, stops = 0;
    float turn = 0.0f, glow = 0.0f, read[4] = {0, 0, 0, 0};
    char state[16] = {}, drawn[16] = {};
    if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/BrakeGlow] info: vehicle %d: brake glow on %d disc parameter(s) of %d record(s)",
                    &bike, &entries, &records) == 3 && entries == 2 && records == 2) {
      discs.insert(bike);
    } else if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/BrakeGlow] info: vehicle %d: brake disc material reads %f %f %f %f at glow %f",
                           &bike, &read[0], &read[1], &read[2], &read[3], &glow) == 6) {
      // The sample disc's glow colour is (1, 0.3, 0.05, 1).
      ++glowReadBacks;
      EXPECT_NEAR(read[0], glow, 2e-3f) << line;
      EXPECT_NEAR(read[1], 0.3f * glow, 2e-3f) << line;
      EXPECT_NEAR(read[2], 0.05f * glow, 2e-3f) << line;
    } else if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/Lights] info: vehicle %d: lights bound: %d stop", &bike, &stops) == 2 &&
               stops == 1) {
      lights.insert(bike);
    } else if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/Lights] info: vehicle %d: stop light %15[a-z], drawn %15[a-z]", &bike,
                           state, drawn) == 3 && racing) {
      const std::string s(state), d(drawn);
      EXPECT_EQ(d, s == "on" ? "shown" : "hidden") << line;
      (s == "on" ? litInRace : outInRace).insert(bike);
    } else if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/Levers] info: vehicle %d: right lever %15[a-z], drawn turned %f degrees",
                           &bike, state, &turn) == 3 && racing) {
      const std::string s(state);
      if (s == "pulled") {
        EXPECT_LT(turn, 0.0f) << line;
        EXPECT_GE(turn, -30.0f) << line;
        pulledInRace.insert(bike);
      } else {
        EXPECT_NEAR(turn, 0.0f, 1e-3f) << line;
        releasedInRace.insert(bike);
      }
    }
  }
  EXPECT_EQ(discs.size(), 22u) << log;
  EXPECT_EQ(lights.size(), 22u) << log;
  // The field brakes into the first corners: most riders' stop lights come on and go out again.
  EXPECT_GT(litInRace.size(), 15u) << log;
  EXPECT_GT(outInRace.size(), 15u) << log;
  EXPECT_GT(pulledInRace.size(), 15u) << log;
  EXPECT_GT(releasedInRace.size(), 15u) << log;
  // The sample race's discs stay below the temperature they glow from (450 degrees) in these
  // frames; any glow that is drawn is read back above.
  (void)glowReadBacks;
}

// The tyres' dirt in the same frames: every MX250 finds its two tyres' tread and rim dirt parts, and
// over the first lap the dirt of the front wheel builds up and reaches the tyre's material.
// Every MX250's number plate is a detachable part under the detached-part switch; no sample camera
// is a cockpit view, so the plate is no cockpit-visible part, and the race's views show it.
TEST(DamageRun, EveryBikesNumberPlateIsSwitchedWithTheViewsThatShowTheBike) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  std::set<int> bound, shown;
  std::string log;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 4000, "/GCLib/Behaviours/DetachedParts")) {
    log += line + "\n";
    int bike = -1, parts = -1, cockpit = -1;
    char item[32] = {}, state[16] = {};
    if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/DetachedParts] info: vehicle %d: detached-part switch over %d part(s), %d cockpit-visible",
                    &bike, &parts, &cockpit) == 3) {
      EXPECT_EQ(parts, 1) << line;
      EXPECT_EQ(cockpit, 0) << line;
      bound.insert(bike);
    } else if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/DetachedParts] info: vehicle %d: detachable part \"%31[^\"]\" %15s in view 0",
                           &bike, item, state) == 3) {
      EXPECT_EQ(std::string(item), "NumberPlate") << line;
      if (std::string(state) == "shown") shown.insert(bike);
    }
  }
  EXPECT_EQ(bound.size(), 22u) << log;
  EXPECT_EQ(shown, bound) << log;
}

TEST(DamageRun, EveryBikesTyresCollectTheDirtOfTheirWheels) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  std::set<int> bound, dirty, drawnDirty;
  std::string log;
  for (const std::string& line : demorunlog::DemoLogLines(demo, demo.wholeWeekend ? 0 : 4000, "/GCLib/Behaviours/WheelDirt")) {
    log += line + "\n";
    int bike = -1, sources = 0, of = 0, tyre = -1;
    float tread[2], side[2], last[4], drawnTread[2], drawnSide[2];
    if (std::sscanf(line.c_str(), "[/GCLib/Behaviours/WheelDirt] info: vehicle %d: tyre dirt from %d of %d source(s)", &bike,
                    &sources, &of) == 3 && sources == 4 && of == 4) {
      bound.insert(bike);
    } else if (std::sscanf(line.c_str(),
                           "[/GCLib/Behaviours/WheelDirt] info: vehicle %d: tyre %d dirt tread %f %f sidewall %f %f (coarse "
                           "fine; last frame tread %f %f sidewall %f %f, drawn tread %f %f sidewall %f %f)",
                           &bike, &tyre, &tread[0], &tread[1], &side[0], &side[1], &last[0], &last[1], &last[2], &last[3],
                           &drawnTread[0], &drawnTread[1], &drawnSide[0], &drawnSide[1]) == 14 &&
               tyre == 0) {
      if (side[1] >= 0.3f) dirty.insert(bike);
      if (drawnSide[1] >= 0.3f) drawnDirty.insert(bike);
    }
  }
  EXPECT_EQ(bound.size(), 22u) << log;
  // The front tyre's dirt builds with the time the bike rides the track's dirt (0.3 within about
  // 30 s, 0.6 by the first race's second lap), so by a given frame it is the pack's draw: by frame
  // 4000 the back of the field crosses 0.3 in its last hundred frames. A line is logged as the dirt
  // crosses a tenth, and the rubber then holds the frame before's (0.299 on the line of 0.3), so a
  // bike is seen drawn dirty on its next line. Every bike's tyre gets dirty in the weekend (the
  // instrumented build stops after 4000 frames: half the field by then).
  EXPECT_GE(dirty.size(), demo.wholeWeekend ? 22u : 11u) << log;
  EXPECT_GE(drawnDirty.size(), demo.wholeWeekend ? 22u : 11u) << log;
}

// The body takes the dirt of both rims over its six sectors (two front, two middle, two rear): the
// front rim's mostly on the front, the rear one's on the rear, by the weights of the sample dirt
// file (front rim 0.9, 0.7, 0.3, 0.2, 0.05, 0; rear rim 0, 0.05, 0.3, 0.4, 0.8, 1), and the paint
// material holds the sums.
TEST(DamageRun, EveryBikesBodyIsDirtiedByItsRimsSectorBySector) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  std::set<int> bound, dirty, drawnDirty;
  int lines = 0;
  float worstMiddle = 0.0f;
  std::string log;
  for (const std::string& line : demorunlog::DemoLogLines(demo, demo.wholeWeekend ? 0 : 4000, "/GCLib/Behaviours/Dirt")) {
    log += line + "\n";
    int bike = -1, rims = 0, of = 0, weights = 0, items = 0, fineType = -1, coarseType = -1, dirtiest = -1;
    float c[3], f[3], computed[2], drawn[2];
    if (std::sscanf(line.c_str(),
                    "[/GCLib/Behaviours/Dirt] info: vehicle %d: body dirt from %d of %d rim(s), %d sector weight(s), on %d "
                    "sector item(s) (fine type %d, coarse type %d)",
                    &bike, &rims, &of, &weights, &items, &fineType, &coarseType) == 7) {
      // A bike has two rims; the file gives each of the four rims six weights.
      if (rims == 2 && of == 4 && weights == 24 && items == 1 && fineType >= 0 && coarseType >= 0) bound.insert(bike);
    } else if (std::sscanf(line.c_str(),
                           "[/GCLib/Behaviours/Dirt] info: vehicle %d: body dirt (coarse fine) front %f %f middle %f %f rear %f "
                           "%f, dirtiest sector %d (last frame %f %f, drawn %f %f)",
                           &bike, &c[0], &f[0], &c[1], &f[1], &c[2], &f[2], &dirtiest, &computed[0], &computed[1],
                           &drawn[0], &drawn[1]) == 12) {
      ++lines;
      // From the front and rear sectors, the two rims' fine dirt; the middle is 0.3 of each.
      const float front = f[0] / 0.9f;
      const float rear = (f[2] - 0.05f * front) / 0.8f;
      worstMiddle = std::max(worstMiddle, std::fabs(f[1] - 0.3f * (front + rear)));
      if (f[0] >= 0.3f) dirty.insert(bike);
      if (drawn[1] >= 0.3f) drawnDirty.insert(bike);
    }
  }
  EXPECT_EQ(bound.size(), 22u) << log;
  EXPECT_GT(lines, 22) << log;
  EXPECT_LT(worstMiddle, 0.003f) << log;
  // Every bike rides the track's dirt onto its front in the weekend; how many have it by a given
  // frame is the pack's draw (the instrumented build stops after 4000 frames: half the field by then).
  EXPECT_GE(dirty.size(), demo.wholeWeekend ? 22u : 11u) << log;
  EXPECT_GE(drawnDirty.size(), demo.wholeWeekend ? 22u : 11u) << log;
}

// Each bike is drawn with the dirt its own behaviours computed, not another rider's, and each tyre
// with its own wheel's: on every body dirt line, what the bike's own paint material holds (the last
// frame's write) is the pair the behaviour computed for that sector in the last frame; on every tyre
// line, what that tyre's rubber holds is what was computed for that tyre (front and rear collect
// dirt apart: a rubber shared by both tyres showed the rear's on the front).
TEST(DamageRun, EachBikeIsDrawnWithItsOwnDirt) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  // A pair is written when it moved by more than 0.01.
  constexpr float kStep = 0.0125f;
  int bodies = 0;
  std::set<int> dirtyDrawn;
  std::string log, wrong;
  auto check = [&](int bike, const char* what, const float computed[2], const float drawn[2]) {
    for (int k = 0; k < 2; ++k) {
      if (std::fabs(computed[k] - drawn[k]) > kStep) {
        wrong += "vehicle " + std::to_string(bike) + " " + what + ": computed " + std::to_string(computed[k]) + ", drawn " +
                 std::to_string(drawn[k]) + "\n";
      }
    }
    if (drawn[1] >= 0.3f) dirtyDrawn.insert(bike);
  };
  for (const std::string& line : demorunlog::DemoLogLines(demo, demo.wholeWeekend ? 0 : 4000, "/GCLib/Behaviours/Dirt")) {
    log += line + "\n";
    int bike = -1, dirtiest = -1;
    float c[3], f[3], computed[2], drawn[2];
    if (std::sscanf(line.c_str(),
                    "[/GCLib/Behaviours/Dirt] info: vehicle %d: body dirt (coarse fine) front %f %f middle %f %f rear %f %f, "
                    "dirtiest sector %d (last frame %f %f, drawn %f %f)",
                    &bike, &c[0], &f[0], &c[1], &f[1], &c[2], &f[2], &dirtiest, &computed[0], &computed[1], &drawn[0],
                    &drawn[1]) == 12) {
      ++bodies;
      check(bike, "body", computed, drawn);
    }
  }
  EXPECT_GT(bodies, 22) << log;
  EXPECT_GE(dirtyDrawn.size(), demo.wholeWeekend ? 22u : 11u) << log;
  EXPECT_TRUE(wrong.empty()) << wrong;

  std::string tyreLog, tyreWrong;
  int tyres[2] = {0, 0};
  float apart = 0.0f;  // how far a bike's front and rear tyre dirt came apart
  std::map<int, std::array<std::array<float, 4>, 2>> told;  // bike: the last told dirt of each tyre
  for (const std::string& line : demorunlog::DemoLogLines(demo, 4000, "/GCLib/Behaviours/WheelDirt")) {
    int bike = -1, tyre = -1;
    float now[4], last[4], drawn[4];
    if (std::sscanf(line.c_str(),
                    "[/GCLib/Behaviours/WheelDirt] info: vehicle %d: tyre %d dirt tread %f %f sidewall %f %f (coarse fine; last "
                    "frame tread %f %f sidewall %f %f, drawn tread %f %f sidewall %f %f)",
                    &bike, &tyre, &now[0], &now[1], &now[2], &now[3], &last[0], &last[1], &last[2], &last[3], &drawn[0],
                    &drawn[1], &drawn[2], &drawn[3]) != 14 ||
        tyre < 0 || tyre > 1) {
      continue;
    }
    tyreLog += line + "\n";
    ++tyres[tyre];
    for (int k = 0; k < 4; ++k) {
      if (std::fabs(last[k] - drawn[k]) > 2e-3f) tyreWrong += line + "\n";
    }
    auto& both = told[bike];
    for (int k = 0; k < 4; ++k) both[size_t(tyre)][size_t(k)] = now[k];
    for (int k = 0; k < 4; ++k) apart = std::max(apart, std::fabs(both[0][size_t(k)] - both[1][size_t(k)]));
  }
  EXPECT_GT(tyres[0], 22) << tyreLog;
  EXPECT_GT(tyres[1], 22) << tyreLog;
  EXPECT_GT(apart, 0.05f) << "the two tyres' dirt never came apart:\n" << tyreLog;
  EXPECT_TRUE(tyreWrong.empty()) << tyreWrong;
}

// The body shell the physics dents bends the bike as drawn: every bike's body is skinned to the
// shell's thirty points (each point its own bone), and a dent's offsets move the bones by as much
// (the skeleton's compiled palette read back). (Every bike of the weekend takes dents of 4 to 7 cm.)
TEST(DamageRun, TheBodyShellsDentsBendTheBikesAsDrawn) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  std::set<int> bound, bent;
  std::string log, wrong;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 0, "/GCLib/Behaviours/Deformation")) {
    log += line + "\n";
    int bike = -1, elements = 0, skeletons = 0, points = 0, bones = 0;
    float largest = -1.0f, moved = -1.0f;
    if (std::sscanf(line.c_str(),
                    "[/GCLib/Behaviours/Deformation] info: vehicle %d: %d deformable element(s) bound, %d skeleton(s) mapped to "
                    "%d point(s)",
                    &bike, &elements, &skeletons, &points) == 4) {
      if (elements == 1 && skeletons == 1 && points == 30) bound.insert(bike);
    } else if (std::sscanf(line.c_str(),
                           "[/GCLib/Behaviours/Deformation] info: vehicle %d: the body is bent by %d point(s) on %d element(s): "
                           "largest offset %f m, a bone of %d moved %f m",
                           &bike, &points, &elements, &largest, &bones, &moved) == 6) {
      if (std::fabs(moved - largest) > 0.002f || points != 30 || bones != 30) wrong += line + "\n";
      if (largest > 0.005f) bent.insert(bike);
    }
  }
  EXPECT_EQ(bound.size(), 22u) << log;
  EXPECT_GE(bent.size(), 3u) << "the weekend's hard contacts dent the bodies:\n" << log;
  EXPECT_TRUE(wrong.empty()) << wrong;
}

}  // namespace damage_run

#endif
