// What the race makes of the bikes' and riders' look: the program takes the quick race from the
// demo folder and its log shows the camera fading set up for every bike and rider, an occluder box on
// every bike's body, every rider's dirt zones following their bike's rims and darkening with the
// dirt they take, each bike's wheels measured from its model at the race set-up, and its control
// zones laid over its model's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
};

// The shared demo run's first 3000 frames (the race starts at about frame 1700).
LookRun RunQuickRace() {
  LookRun run;
  const demorunlog::DemoRunLog& demo = demorunlog::SharedDemoRun();
  run.exitCode = demo.exitCode;
  for (const std::string& line :
       demorunlog::DemoLogLines(demo, 3000, "/GAME/STAGE,/GAME/RACE/LOADING,/GCLib/VehicleBehaviours,/Game/Gfx")) {
    if (line == "[/GAME/STAGE] info: stage: race") run.raced = true;
    const std::string loading = "[/GAME/RACE/LOADING] info: ";
    if (line.rfind(loading, 0) == 0) run.loading.push_back(line.substr(loading.size()));
    const std::string look = "[/GCLib/VehicleBehaviours] info: ";
    if (line.rfind(look, 0) == 0) run.look.push_back(line.substr(look.size()));
    const std::string wheel = "[/Game/Gfx] info: wheel ";
    if (line.rfind(wheel, 0) == 0) run.wheels.push_back(line.substr(wheel.size() - 6));
    const std::string rides = "[/Game/Gfx] info: vehicle ";
    if (line.rfind(rides, 0) == 0 && line.find(" rides on ") != std::string::npos) run.ridden.push_back(line.substr(rides.size()));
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

}  // namespace vehiclelook

#endif
