// The bikes' particle effects in the demo race, as the program logs them: every bike puffs exhaust
// smoke after its exhaust pops and throws the track's dirt from its rear wheel, a bike that falls
// throws clods where it hits the ground, and the same race gives the same particles twice.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace particlerun {

struct ParticleRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // the particle lines, prefix cut
};

// A shared demo run's first 4000 frames (the race starts within the first thousand).
ParticleRun RunRace(demorunlog::EDemoRun which) {
  ParticleRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun(which);
  run.exitCode = demo.exitCode;
  for (const std::string& line :
       demorunlog::DemoLogLines(demo, 4000, "/GAME/STAGE,/GCLib/Modules/Particles,/GCLib/Behaviours/CollisionParticles")) {
    for (const char* prefix : {"[/GCLib/Modules/Particles] info: ", "[/GCLib/Behaviours/CollisionParticles] info: "}) {
      const std::string p = prefix;
      if (line.rfind(p, 0) == 0) run.lines.push_back(line.substr(p.size()));
    }
  }
  return run;
}

// The bikes named by lines matching the pattern (its first group is the bike's number).
std::set<int> Bikes(const std::vector<std::string>& lines, const std::regex& pattern) {
  std::set<int> bikes;
  std::smatch m;
  for (const std::string& line : lines) {
    if (std::regex_match(line, m, pattern)) bikes.insert(std::stoi(m[1].str()));
  }
  return bikes;
}

TEST(ParticleRun, EveryBikePuffsExhaustAndThrowsDirtAndTheRaceGivesTheSameParticlesTwice) {
  const ParticleRun first = RunRace(demorunlog::EDemoRun::First);
  ASSERT_EQ(first.exitCode, 0);
  // Their particle world: the MX250's effects, the exhaust one among them.
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines[0].rfind("particle world of \"MX250_FX\": 7 emitters, exhaust 1", 0), 0u) << first.lines[0];
  const std::set<int> exhaust = Bikes(first.lines, std::regex(R"(bike (\d+): exhaust burst at ([0-9.]+) particles/s)"));
  const std::set<int> dirt = Bikes(first.lines, std::regex(R"(bike (\d+): wheel 1 throws "RearWheelDustEmitter" at ([0-9.]+) particles/s)"));
  EXPECT_EQ(exhaust.size(), 22u) << "every bike of the grid shifts up and pops";
  EXPECT_EQ(dirt.size(), 22u) << "every rear wheel throws the dirt of the sample track";
  // The jumps lift every bike's rear wheel: its dirt stops in the air and comes back on landing.
  // When a bike first reaches the jumps is the pack's draw (a rider held up at the start, put back
  // or fallen comes late): the whole weekend where the program rode it.
  const demorunlog::DemoRunLog& whole = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  std::vector<std::string> wheelLines;
  for (const std::string& line : demorunlog::DemoLogLines(whole, whole.wholeWeekend ? 0 : 4000, "/GCLib/Modules/Particles")) {
    const std::string p = "[/GCLib/Modules/Particles] info: ";
    if (line.rfind(p, 0) == 0) wheelLines.push_back(line.substr(p.size()));
  }
  // The instrumented build rides the first 4000 frames only: by then at least half the field has
  // been over the jumps.
  const size_t jumped = whole.wholeWeekend ? 22u : 11u;
  const std::set<int> airborne = Bikes(wheelLines, std::regex(R"(bike (\d+): wheel 1 in the air, "RearWheelDustEmitter" stops)"));
  EXPECT_GE(airborne.size(), jumped) << "the jumps lift every bike's rear wheel and its dirt stops";
  const std::set<int> landed =
      Bikes(wheelLines, std::regex(R"(bike (\d+): wheel 1 back on the ground, "RearWheelDustEmitter" throws again at ([0-9.e+-]+) particles/s)"));
  EXPECT_GE(landed.size(), jumped) << "every rear wheel throws its dirt again once it lands";
  // Each bike's rear wheel: first thrown, then stopped by a jump, then back, in that order.
  for (int bike = 0; bike < 22; ++bike) {
    const std::string b = "bike " + std::to_string(bike) + ": wheel 1 ";
    auto at = [&wheelLines](const std::string& start) {
      for (size_t i = 0; i < wheelLines.size(); ++i) {
        if (wheelLines[i].rfind(start, 0) == 0) return static_cast<long>(i);
      }
      return -1L;
    };
    const long thrown = at(b + "throws \"RearWheelDustEmitter\""), up = at(b + "in the air"), down = at(b + "back on the ground");
    if (!whole.wholeWeekend && down < 0) continue;
    EXPECT_TRUE(thrown >= 0 && thrown < up && up < down) << "bike " << bike << ": " << thrown << ", " << up << ", " << down;
  }
  // The particles are alive on the track, over every bike.
  // (A bike hidden from every view emits nothing; the quick race hides none.)
  const std::regex live(R"((\d+) particles live over 22 bikes; (\d+) out of view emitted (\d+))");
  int samples = 0;
  std::smatch m;
  for (const std::string& line : first.lines) {
    if (!std::regex_match(line, m, live)) continue;
    ++samples;
    EXPECT_GT(std::stoi(m[1].str()), 0) << line;
    EXPECT_EQ(m[3].str(), "0") << line;
  }
  EXPECT_GE(samples, 3);
  // A bike out of every view emits nothing for as long as it stays out (the quick race's cameras
  // always show the bike they follow, so no spell may come).
  const std::regex spell(R"(bike (\d+) in view again after (\d+) frames: it emitted (\d+) particles meanwhile)");
  for (const std::string& line : first.lines) {
    if (std::regex_match(line, m, spell)) {
      EXPECT_EQ(m[3].str(), "0") << line;
    }
  }
  // Falls in the pack throw clods at the contact, and the clods' emitter does emit. Where and when
  // the riders fall is up to the pack (a first race may go without a fall): the whole weekend where
  // the program rode it.
  const demorunlog::DemoRunLog& weekend = demorunlog::SharedDemoRun(demorunlog::EDemoRun::First);
  std::vector<std::string> clods;
  for (const std::string& line :
       demorunlog::DemoLogLines(weekend, weekend.wholeWeekend ? 0 : 4000, "/GCLib/Behaviours/CollisionParticles")) {
    const std::string p = "[/GCLib/Behaviours/CollisionParticles] info: ";
    if (line.rfind(p, 0) == 0) clods.push_back(line.substr(p.size()));
  }
  const std::regex fires(R"(collision fires "CRASH_CLODS_EMITTER" at \((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\), ([0-9.]+) m/s, strength ([0-9]+): ([0-9.]+) particles/s)");
  const std::regex stops(R"("CRASH_CLODS_EMITTER" stops after (\d+) particles)");
  int hits = 0, emitted = 0;
  for (const std::string& line : clods) {
    if (std::regex_match(line, m, fires)) {
      ++hits;
      EXPECT_GE(std::stof(m[4].str()), 0.1f) << "nothing fires below 0.1 m/s: " << line;
      // A contact of some strength emits (the slowest contacts have strength 0 and emit nothing).
      if (std::stoi(m[5].str()) > 0) {
        EXPECT_GT(std::stof(m[6].str()), 0.0f) << line;
      }
      EXPECT_LT(std::fabs(std::stof(m[2].str())), 20.0f) << "on the track's ground: " << line;
    }
    if (std::regex_match(line, m, stops)) emitted += std::stoi(m[1].str());
  }
  if (weekend.wholeWeekend) {
    // The instrumented build stops before the first fall may come.
    EXPECT_GE(hits, 1) << "no fall in the pack threw clods";
    EXPECT_GT(emitted, 0) << "the clods' emitter emitted nothing";
  }
  const ParticleRun second = RunRace(demorunlog::EDemoRun::Second);
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.lines, first.lines) << "a fixed-step race gives the same particles";
}

// Where the particles are, as a player would see them: every bike's exhaust smoke and wheel dirt
// come out next to that bike (its newest particles, those of the last 0.05 s, within 3 m of it), and
// nothing stands at the world's origin in the infield, where an emitter that nothing places emits.
TEST(ParticleRun, TheBikesParticlesComeOutAtTheirBikesAndNoneStandsAtTheWorldsOrigin) {
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  ASSERT_EQ(demo.exitCode, 0);
  const std::regex newest(
      R"(\[/GCLib/Modules/Particles\] info: the bikes' newest particles: (\d+) of exhaust within ([0-9.]+) m of their bike, (\d+) of wheels within ([0-9.]+) m)");
  const std::regex pass(R"(\[/LIBS/RENDERLIB\] info: particle pass ParticleSection: (\d+) particles live, (\d+) of them within 2 m of the world's origin)");
  int samples = 0, exhaust = 0, wheels = 0, passes = 0;
  std::smatch m;
  for (const std::string& line : demorunlog::DemoLogLines(demo, 4000, "/GCLib/Modules/Particles,/LIBS/RENDERLIB")) {
    if (std::regex_match(line, m, newest)) {
      ++samples;
      exhaust += std::stoi(m[1].str());
      wheels += std::stoi(m[3].str());
      EXPECT_LT(std::stof(m[2].str()), 3.0f) << line;
      EXPECT_LT(std::stof(m[4].str()), 3.0f) << line;
    } else if (std::regex_match(line, m, pass)) {
      ++passes;
      EXPECT_GT(std::stoi(m[1].str()), 0) << line;
      EXPECT_EQ(m[2].str(), "0") << line;
    }
  }
  EXPECT_GE(samples, 3);
  EXPECT_GT(exhaust, 0) << "some exhaust burst was under way at a sample";
  EXPECT_GT(wheels, 10) << "the wheels throw dirt all the time";
  EXPECT_GE(passes, 3) << "the race's particle pass steps and draws the particles";
}

}  // namespace particlerun

#endif
