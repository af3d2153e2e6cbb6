// The heat sources of a frame: the shimmer ahead of and behind the leader on a straight 200 m track
// fading with his speed, the exhausts of every vehicle that has "DUMMY" points in items tagged
// "EXHAUSTS", each kind only when its setting is on, and settings that would divide by zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/HeatModule.h"
#include "gclib/tests/support/CrowdScene.h"

namespace heat_tests {

using GraphicModule::HeatModule;
using Settings = RenderLib::CZL_Heat::HeatSettings;

// A bike whose exhaust items hold the named points.
struct Bike {
  // Each tag gets an item of its own, and all of them hold the same pipe object marked DUMMY.
  // Bikes therefore differ only in their item tags, which is what decides whether they have
  // exhausts.
  explicit Bike(std::initializer_list<const char*> tags) {
    component.reset(static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)));
    pipe = KIV::NewObject<KIV::CObject3d>("Pipe");
    // Elements 12 to 14 are the translation, so the exhaust point sits at x 10, y 1, z 20. The
    // position checks further down rely on these numbers.
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 1, 20, 1};
    pipe->SetLocalMatrix(at);
    component->AddObject3d(pipe, "Pipe");
    int n = 0;
    for (const char* tag : tags) {
      const GCLib::GraphicItemObjectDesc desc[] = {{"Pipe", "DUMMY", nullptr, 0}};
      // The running number keeps the item names distinct (Item0, Item1) when a bike has several
      // tags.
      component->CreateGraphicItem(("Item" + std::to_string(n++)).c_str(), desc, 1, tag, GCLib::GraphicItem::kClassId);
    }
  }
  // The component goes first, while the pipe added to it is still held by the bike's own
  // reference, which is dropped after that.
  ~Bike() {
    component.reset();
    KIV::SafeRelease(pipe);
  }
  std::unique_ptr<GCLib::GraphicComponent> component;
  KIV::CObject3d* pipe = nullptr;
  GCLib::BehaviourInputVehicle input{1};
};

// Both kinds of heat are switched on with round numbers, and each test turns off or spoils what it
// needs. Fields not set here keep their defaults.
Settings Both() {
  Settings s;
  s.AddAmbientHeat = true;
  s.AddVehiclesHeat = true;
  s.AmbientStrength = 0.02f;
  s.AmbientWidth = 40.0f;
  s.AmbientHeight = 8.0f;
  s.AmbientDistance = 21.0f;  // 10 samples ahead and behind
  s.AmbientMaxVisibleSpeed = 20.0f;
  s.ParticleStrength = 0.5f;
  s.ParticleHeight = 0.2f;
  s.ParticleMaxVisibleSpeed = 4.0f;
  return s;
}

TEST(HeatModule, OnlyVehiclesWithExhaustPointsAreKept) {
  HeatModule module;
  Bike plain({"BODY"});
  Bike piped({"EXHAUSTS", "SEAT"});
  int marker = 0;
  // A vehicle is refused when none of its items is tagged EXHAUSTS, even though its pipe is marked
  // DUMMY. The next line shows that a null component is refused in the same way.
  EXPECT_FALSE(module.AddVehicle(&plain, plain.component.get(), &plain.input));
  EXPECT_FALSE(module.AddVehicle(&marker, nullptr, nullptr));
  ASSERT_TRUE(module.AddVehicle(&piped, piped.component.get(), &piped.input));
  ASSERT_EQ(module.GetVehicleCount(), 1);
  // The SEAT item holds the same DUMMY pipe, so a search that ignored the item tag would find two
  // points.
  EXPECT_EQ(module.GetVehicle(0).exhausts.Count(), 1) << "the points of the exhaust items only";
  // Removing a vehicle that was refused earlier must leave the kept one alone.
  module.RemoveVehicle(&plain);
  EXPECT_EQ(module.GetVehicleCount(), 1);
  module.RemoveVehicle(&piped);
  EXPECT_EQ(module.GetVehicleCount(), 0);
}

TEST(HeatModule, AmbientHeatFadesWithTheLeadersSpeed) {
  crowdtest::CrowdScene scene;
  // The strength falls in a straight line to zero at AmbientMaxVisibleSpeed: at 10 of 20 m/s, 0.02
  // * (1 - 10/20) = 0.01. From 20 m/s on there are no sources at all, rather than ones of zero or
  // negative strength.
  const struct {
    float speed;
    int sources;
    float strength;
  } cases[] = {{0.0f, 2, 0.02f}, {10.0f, 2, 0.01f}, {20.0f, 0, 0.0f}, {35.0f, 0, 0.0f}};
  for (const auto& c : cases) {
    HeatModule module;
    Bike leader({"EXHAUSTS"});
    leader.input.m_fSpeed = c.speed;
    ASSERT_TRUE(module.AddVehicle(&leader, leader.component.get(), &leader.input));
    Settings settings = Both();
    settings.AddVehiclesHeat = false;
    // Sample 100 lies at x = 100, far enough from both ends for the sources at 110 and 90 to fit
    // on the track.
    module.AddFrameSources(settings, &leader, &scene.spline, &scene.spline.Sample[100]);
    const auto& sources = module.GetFrameSources();
    ASSERT_EQ(sources.Count(), c.sources) << c.speed << " m/s";
    for (int i = 0; i < sources.Count(); ++i) {
      EXPECT_NEAR(sources[i].strength, c.strength, 1e-6f);
      EXPECT_TRUE(sources[i].ambient);
      EXPECT_FLOAT_EQ(sources[i].scale[0], 40.0f);
      // Ambient sources have no distance limit, unlike the exhausts, which take theirs from the
      // settings.
      EXPECT_FLOAT_EQ(sources[i].maxDistance, FLT_MAX);
    }
    if (c.sources == 2) {
      EXPECT_FLOAT_EQ(sources[0].position[0], 110.0f) << "ahead";
      EXPECT_FLOAT_EQ(sources[1].position[0], 90.0f) << "behind";
    }
  }
}

TEST(HeatModule, EachKindOfHeatFollowsItsSetting) {
  crowdtest::CrowdScene scene;
  HeatModule module;
  Bike other({"EXHAUSTS"});
  Bike leader({"EXHAUSTS"});
  leader.input.m_fSpeed = 1.0f;
  other.input.m_fSpeed = 3.0f;
  // The leader is added second on purpose, so that finding his entry at index 0 later shows that
  // AddFrameSources moved it there.
  module.AddVehicle(&other, other.component.get(), &other.input);
  module.AddVehicle(&leader, leader.component.get(), &leader.input);
  Settings settings = Both();
  settings.AddVehiclesHeat = false;
  module.AddFrameSources(settings, &leader, &scene.spline, &scene.spline.Sample[50]);
  EXPECT_EQ(module.GetFrameSources().Count(), 2) << "the ambient pair only";
  EXPECT_EQ(module.GetVehicle(0).vehicle, &leader) << "the leader's entry goes first";

  // The ambient pair from the first call is dropped, so the count below covers only what the
  // second call adds.
  module.ClearFrameSources();
  settings = Both();
  settings.AddAmbientHeat = false;
  module.AddFrameSources(settings, &leader, &scene.spline, &scene.spline.Sample[50]);
  const auto& sources = module.GetFrameSources();
  ASSERT_EQ(sources.Count(), 2) << "one exhaust each";
  // Exhaust heat fades by the same rule with its own limit of 4 m/s. The leader at 1 gives 0.5 *
  // (1 - 1/4) = 0.375, and the other bike at 3 gives 0.5 * (1 - 3/4) = 0.125.
  EXPECT_FLOAT_EQ(sources[0].strength, 0.5f * 0.75f) << "the leader at 1 of 4 m/s";
  EXPECT_FLOAT_EQ(sources[1].strength, 0.5f * 0.25f);
  EXPECT_FALSE(sources[0].ambient);
  EXPECT_FLOAT_EQ(sources[0].position[0], 10.0f);
  // The pipe is at height 1 and ParticleHeight is 0.2, so the centre lies at 1 + 0.1.
  EXPECT_FLOAT_EQ(sources[0].position[1], 1.1f) << "raised by half the height";
  EXPECT_FLOAT_EQ(sources[0].maxDistance, settings.ParticleMaxVisibleDistance);

  // No leader entry: no ambient heat.
  module.ClearFrameSources();
  // The address was never added as a vehicle, so there is no leader speed to fade by. Exhaust
  // sources of the two bikes may still be present, so only the ambient flag is checked.
  int stranger = 0;
  module.AddFrameSources(Both(), &stranger, &scene.spline, &scene.spline.Sample[50]);
  for (const auto& source : module.GetFrameSources()) EXPECT_FALSE(source.ambient);
}

TEST(HeatModule, SettingsThatWouldDivideByZeroAddNoSourceOfThatKind) {
  crowdtest::CrowdScene scene;
  const struct {
    const char* what;
    // A pointer to a member lets one loop spoil a different setting for each case.
    float Settings::*field;
    bool ambientGone;
    bool vehicleGone;
  } cases[] = {{"AmbientWidth", &Settings::AmbientWidth, true, false},
               {"AmbientMaxVisibleSpeed", &Settings::AmbientMaxVisibleSpeed, true, false},
               {"ParticleMaxVisibleSpeed", &Settings::ParticleMaxVisibleSpeed, false, true}};
  for (const auto& c : cases) {
    // Negative values are tried as well as zero, because a test for zero alone would let them
    // through.
    for (float value : {0.0f, -1.0f}) {
      HeatModule module;
      Bike leader({"EXHAUSTS"});
      module.AddVehicle(&leader, leader.component.get(), &leader.input);
      Settings settings = Both();
      settings.*c.field = value;
      module.AddFrameSources(settings, &leader, &scene.spline, &scene.spline.Sample[100]);
      // The two kinds are counted apart because a bad setting may remove only its own kind: the
      // other must still give its two ambient sources or its single exhaust.
      int ambient = 0, vehicle = 0;
      for (const auto& source : module.GetFrameSources()) {
        EXPECT_TRUE(std::isfinite(source.strength)) << c.what;
        // The conditional yields the counter itself, so the increment goes to the one that matches
        // the source.
        ++(source.ambient ? ambient : vehicle);
      }
      EXPECT_EQ(ambient, c.ambientGone ? 0 : 2) << c.what << " " << value;
      EXPECT_EQ(vehicle, c.vehicleGone ? 0 : 1) << c.what << " " << value;
    }
  }
}

TEST(HeatModule, ATrackEndCloseToTheLeaderKeepsTheSourcesOnTheTrack) {
  crowdtest::CrowdScene scene;
  HeatModule module;
  Bike leader({"EXHAUSTS"});
  module.AddVehicle(&leader, leader.component.get(), &leader.input);
  Settings settings = Both();
  settings.AddVehiclesHeat = false;
  // Ten samples ahead of 198 would be 208, past the end of the 200 m track. The loop checks only
  // that the positions stay on the track, not how many sources there are or where they are placed.
  module.AddFrameSources(settings, &leader, &scene.spline, &scene.spline.Sample[198]);
  for (const auto& source : module.GetFrameSources()) {
    EXPECT_GE(source.position[0], 0.0f);
    EXPECT_LE(source.position[0], 200.0f);
  }
}

}  // namespace heat_tests
