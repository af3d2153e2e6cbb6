// What the race makes of the bikes' and riders' look: the program takes the quick race from the
// demo folder and its log shows the camera fading set up for every bike and rider, an occluder box on
// every bike's body, every rider's dirt zones following their bike's rims and darkening with the
// dirt they take, every rider's hands on the grips following the player's throttle and brake, each
// bike's wheels measured from its model at the race set-up, and its control
// zones laid over its model's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DemoRunLog.h"

#ifdef ZEPH_BUILD_DIR

namespace vehiclelook {

struct LookRun {
  int exitCode = -1;
  bool raced = false;
  std::vector<std::string> loading;  // the race loading's lines
  std::vector<std::string> look;     // the vehicle behaviours' lines
  std::vector<std::string> wheels;   // the race set-up's wheel measures
  std::vector<std::string> ridden;   // what each physics vehicle took of them
  std::vector<std::string> lighting;  // the world's lighting record and what the materials took of it
  std::vector<std::string> gauges;    // the gauges the bikes' gauge faces show
};

// The shared demo run's first 3000 frames (the race starts at about frame 1700).
LookRun RunQuickRace() {
  LookRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  for (const std::string& line :
       demorunlog::DemoLogLines(demo, 3000,
                                "/GAME/STAGE,/GAME/RACE/LOADING,/GCLib/VehicleBehaviours,/Game/Gfx,/LIBS/RENDERLIB,"
                                "/GCLib/Behaviours/DynamicParams,/GCLib/Behaviours/Gauge")) {
    if (line == "[/GAME/STAGE] info: stage: race") run.raced = true;
    const std::string loading = "[/GAME/RACE/LOADING] info: ";
    if (line.rfind(loading, 0) == 0) run.loading.push_back(line.substr(loading.size()));
    const std::string look = "[/GCLib/VehicleBehaviours] info: ";
    if (line.rfind(look, 0) == 0) run.look.push_back(line.substr(look.size()));
    const std::string wheel = "[/Game/Gfx] info: wheel ";
    if (line.rfind(wheel, 0) == 0) run.wheels.push_back(line.substr(wheel.size() - 6));
    const std::string rides = "[/Game/Gfx] info: vehicle ";
    if (line.rfind(rides, 0) == 0 && line.find(" rides on ") != std::string::npos) run.ridden.push_back(line.substr(rides.size()));
    const std::string gauge = "[/GCLib/Behaviours/Gauge] info: ";
    if (line.rfind(gauge, 0) == 0) run.gauges.push_back(line.substr(gauge.size()));
    const std::string params = "[/GCLib/Behaviours/DynamicParams] info: ";
    if (line.rfind(params, 0) == 0) run.lighting.push_back(line.substr(params.size()));
    if (line.rfind("[/LIBS/RENDERLIB] info: world GameWorld: the dynamic objects' lighting is ", 0) == 0) {
      run.lighting.push_back(line.substr(std::strlen("[/LIBS/RENDERLIB] info: world GameWorld: ")));
    }
  }
  return run;
}

const LookRun& QuickRace() {
  static const LookRun run = RunQuickRace();
  return run;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

TEST(VehicleLook, EveryRaceBikeAndItsRiderFadeUnderThePhotoCameraByTheBikesBody) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(run.raced);
  const std::vector<std::string> fading = Starting(run.loading, "camera fading: bike ");
  ASSERT_GE(fading.size(), 2u);
  for (size_t i = 0; i < fading.size(); ++i) {
    // The MX250's body box measures 0.8 x 0.95 x 2.1 m: twice the square of half its diagonal.
    EXPECT_EQ(fading[i], "camera fading: bike " + std::to_string(i) + " watches \"CHASSIS\" (threshold 2.98), its rider too");
  }
}

TEST(VehicleLook, EachBikeCarriesAnOccluderOnItsBodyBoxAndEachRiderFollowsItsRims) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  const size_t bikes = Starting(run.loading, "camera fading: bike ").size();
  const std::vector<std::string> occluders = Starting(run.look, "occluder ");
  ASSERT_GE(occluders.size(), bikes);
  for (const std::string& line : occluders) {
    EXPECT_EQ(line, "occluder \"OCCLUDER\" under \"CHASSIS\": half extents (0.40, 0.48, 1.05) at (0.00, 0.25, 0.00)");
  }
  EXPECT_TRUE(Starting(run.look, "occlusion item").empty());
  // A bike has a front and a rear left rim once the race has made its dirt parts; its rider's two
  // zones take their dirt and the damage of the damage zones of their names.
  const std::vector<std::string> riders = Starting(run.look, "rider dirt follows 2 rim(s)");
  ASSERT_GE(riders.size(), bikes);
  for (const std::string& line : riders) EXPECT_NE(line.find("2 of 2 zone(s) with damage"), std::string::npos) << line;
  EXPECT_TRUE(Starting(run.look, "rider dirt follows 3 rim(s)").empty());
  EXPECT_TRUE(Starting(run.look, "rider dirt follows 4 rim(s)").empty());
  EXPECT_FALSE(Starting(run.look, "rider dirt 0.000 to 2 zone(s), 4 material target(s)").empty());
  // Riding the dirt stretches, the rims take "Fine" dirt and the riders' suits darken with it: the
  // zones' dirt climbs towards the dirt terrain's 60 % within the first laps.
  float darkest = 0.0f;
  for (const std::string& line : Starting(run.look, "rider dirt ")) {
    float dirt = -1.0f;
    if (std::sscanf(line.c_str(), "rider dirt %f to 2 zone(s), 4 material target(s)", &dirt) != 1) continue;
    EXPECT_GE(dirt, 0.0f) << line;
    EXPECT_LE(dirt, 0.6f) << line;
    darkest = std::max(darkest, dirt);
  }
  EXPECT_GT(darkest, 0.3f);
}

// Every bike's rider holds the grips with hands of their own, and the player's right hand follows the
// throttle and the front brake: it takes the throttle only while it is open and lets go once it is
// shut, and the brake likewise past half the lever; with both, each animation gets half. His left
// hand pulls the clutch at each gear change.
TEST(VehicleLook, TheRidersHandsFollowTheThrottleAndTheBrake) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  const size_t bikes = Starting(run.loading, "camera fading: bike ").size();
  const std::vector<std::string> hands = Starting(run.look, "hands: ");
  ASSERT_GE(hands.size(), bikes);
  for (const std::string& line : hands) {
    EXPECT_EQ(line, "hands: right \"RIGHT_HAND\" (Accelerate, Brake), left \"LEFT_HAND\" (Shift)");
  }
  int previous = 0;
  bool throttled = false, braked = false;
  for (const std::string& line : Starting(run.look, "player's hands: throttle ")) {
    float throttle = -1, brake = -1, accelerate = -1, accelerateAt = -1, braking = -1, brakingAt = -1;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "player's hands: throttle %f, brake %f: \"Accelerate\" %f at %f s, \"Brake\" %f at %f s",
                          &throttle, &brake, &accelerate, &accelerateAt, &braking, &brakingAt),
              6)
        << line;
    const int pedals = (accelerate > 0.0f ? 1 : 0) | (braking > 0.0f ? 2 : 0);
    EXPECT_NE(pedals, previous) << "a line for each change: " << line;
    if ((pedals & 1) != 0 && (previous & 1) == 0) {
      EXPECT_GE(throttle, 0.001f) << line;
    }
    if ((pedals & 1) == 0 && (previous & 1) != 0) {
      EXPECT_LE(throttle, 0.0015f) << line;
      EXPECT_FLOAT_EQ(accelerateAt, 0.0f) << line;
    }
    if ((pedals & 2) != 0 && (previous & 2) == 0) {
      EXPECT_GE(brake, 0.501f) << line;
    }
    if ((pedals & 2) == 0 && (previous & 2) != 0) {
      EXPECT_LE(brake, 0.5015f) << line;
    }
    if (pedals == 3) {
      EXPECT_FLOAT_EQ(accelerate, 0.5f) << line;
      EXPECT_FLOAT_EQ(braking, 0.5f) << line;
    } else {
      if ((pedals & 1) != 0) {
        EXPECT_FLOAT_EQ(accelerate, 1.0f) << line;
      }
      if ((pedals & 2) != 0) {
        EXPECT_FLOAT_EQ(braking, 1.0f) << line;
      }
    }
    throttled = throttled || (pedals & 1) != 0;
    braked = braked || (pedals & 2) != 0;
    previous = pedals;
  }
  EXPECT_TRUE(throttled) << "the player's hand opens the throttle";
  EXPECT_TRUE(braked) << "and pulls the brake";
  // Each gear change pulls the clutch once, for its shift time: up through the gears out of the start.
  int gear = 0, shifts = 0;
  for (const std::string& line : Starting(run.look, "player's hands: gear ")) {
    int next = -2;
    char tail[64] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "player's hands: gear %d, the left hand pulls %63[^\n]", &next, tail), 2) << line;
    EXPECT_STREQ(tail, "\"Shift\" for 0.30 s") << line;
    EXPECT_NE(next, gear) << "a shift is a change of gear: " << line;
    gear = next;
    ++shifts;
  }
  EXPECT_GE(shifts, 2);
}

TEST(VehicleLook, EveryBikesControlZonesLieOverItsModelBox) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  const size_t bikes = Starting(run.loading, "camera fading: bike ").size();
  ASSERT_GE(bikes, 2u);
  // The MX250's model box; the zone file's planes at 0.65 and 0.35 of its length, the median across
  // its middle, the front centre point at (0.5, 0.4, 0.95) of the box.
  const std::vector<std::string> zones = Starting(run.look, "control zones placed over ");
  ASSERT_GE(zones.size(), bikes);
  for (const std::string& line : zones) {
    EXPECT_EQ(line, "control zones placed over the model box (-0.50, -0.50, -1.05)..(0.50, 1.20, 1.05): FRONT plane (0, 0, 1, -0.31), "
                    "REAR plane (0, 0, 1, 0.31), MEDIAN plane (-1, 0, 0, -0.00), FRONT_CENTER at (0.00, 0.18, 0.94)");
  }
}

TEST(VehicleLook, EveryBikesWheelsAreMeasuredFromTheBikesModel) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  const size_t bikes = Starting(run.loading, "camera fading: bike ").size();
  ASSERT_GE(bikes, 2u);
  // The MX250's markers: the fork head raked 0.45 rad with the hub 0.72 down it, the swing-arm pivot
  // with the hub behind it, and the two wheel boxes.
  const std::string front = "\"FrontWheel\": radius 0.300, width 0.090, mount 0.000,0.950,1.137, hub 0.000,-0.720,0.000, rake -0.450";
  const std::string rear = "\"RearWheel\": radius 0.310, width 0.110, mount 0.000,0.400,0.550, hub 0.000,-0.090,-0.550, rake 0.000";
  ASSERT_EQ(run.wheels.size(), 2 * bikes);
  for (size_t i = 0; i < bikes; ++i) {
    const std::string vehicle = " of vehicle " + std::to_string(i) + " measured from ";
    EXPECT_EQ(run.wheels[2 * i], "wheel 0" + vehicle + front);
    EXPECT_EQ(run.wheels[2 * i + 1], "wheel 1" + vehicle + rear);
  }
  // Each bike's physics rides on both measured wheels (its fork and swing arm mounted as measured).
  ASSERT_EQ(run.ridden.size(), bikes);
  for (size_t i = 0; i < bikes; ++i) EXPECT_EQ(run.ridden[i], std::to_string(i) + " rides on 2 of its 2 measured wheel(s)");
}

// The race world's lighting reaches every bike's paint and every rider's suit: the world records the
// sample track's sky light (0.45, 0.55, 0.7) and its plain ambient modulation once, each bike's and
// rider's behaviour copies that version, and a frame later the materials hold it; the paint's ground
// plane lies flat under the bike on the grid.
TEST(VehicleLook, EveryBikesPaintAndRidersSuitTakeTheRaceWorldsLighting) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(run.raced);
  std::string all;
  for (const std::string& line : run.lighting) all += line + "\n";
  const std::vector<std::string> world = Starting(run.lighting, "the dynamic objects' lighting is version ");
  ASSERT_EQ(world.size(), 1u) << all;
  int worldVersion = 0;
  ASSERT_EQ(std::sscanf(world[0].c_str(), "the dynamic objects' lighting is version %d:", &worldVersion), 1) << world[0];
  EXPECT_GT(worldVersion, 0);
  EXPECT_NE(world[0].find(": sky light (0.45, 0.55, 0.70, 1.00), ambient modulation (1.00, 1.00, 1.00) + 0.00, shadow "
                          "colour 0.50, occlusion 1.00"),
            std::string::npos)
      << world[0];
  int bikes = 0, riders = 0;
  for (const std::string& line : Starting(run.lighting, "the world's lighting version ")) {
    int version = 0, slots = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "the world's lighting version %d into %d material slot(s)", &version, &slots), 2) << line;
    EXPECT_EQ(version, worldVersion) << line;
    EXPECT_NE(line.find("sky light (0.45, 0.55, 0.70, 1.00), ambient modulation (1.00, 1.00, 1.00, 0.00)"), std::string::npos)
        << line;
    bikes += slots == 12 ? 1 : 0;  // the paint on the chassis's three objects, four semantics
    riders += slots == 6 ? 1 : 0;  // the suit on the body's two objects, three semantics
  }
  EXPECT_EQ(bikes, 22) << all;
  EXPECT_EQ(riders, 22) << all;
  int paint = 0, suit = 0, planes = 0;
  for (const std::string& line : run.lighting) {
    EXPECT_EQ(line.find("was never written"), std::string::npos) << line;
    if (line.rfind("entry 0: material ", 0) == 0) {
      EXPECT_NE(line.find(" holds (0.45, 0.55, 0.70, 1.00)"), std::string::npos) << line;
      paint += line.find("MX250_Paint") != std::string::npos ? 1 : 0;
      suit += line.find("MXRider_SuitMat") != std::string::npos ? 1 : 0;
    }
    float nx = 0, ny = 0, nz = 0, d = 0;
    if (std::sscanf(line.c_str(), "entry 3: material MX250_Paint holds (%f, %f, %f, %f)", &nx, &ny, &nz, &d) == 4) {
      ++planes;
      EXPECT_GT(ny, 0.99f) << line;
      EXPECT_LT(d, 0.0f) << "a plane below the bike: " << line;
    }
  }
  EXPECT_GE(paint, 22);
  EXPECT_GE(suit, 22);
  EXPECT_GE(planes, 22);
}

// Of the race's 22 bikes only the player's has a local player: its gauge face shows the gauge the
// movie player renders for him, the others keep their stand-in picture.
TEST(VehicleLook, ThePlayersBikeShowsTheRenderedGaugeOnItsGaugeFace) {
  const LookRun& run = QuickRace();
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(run.raced);
  ASSERT_EQ(run.gauges.size(), 1u) << (run.gauges.empty() ? std::string("no gauge shown") : run.gauges.back());
  EXPECT_EQ(run.gauges[0], "local player 0's gauge \"gauge\" (512x256) is shown on \"gauge_fake\"");
}

}  // namespace vehiclelook

#endif
