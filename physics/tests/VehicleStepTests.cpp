// The vehicle's step without wheels: its order, its observers, the motion frame, slipstream, the
// backfire roll, and that a step allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/math/Ran0Random.h"
#include "kiv/core/Allocator.h"
#include "physics/vehicle/Vehicle.h"

namespace vehicle_step_tests {

using KIV::GVector3;
using Physics::Vehicle;

class StepLog : public Physics::VehicleLifecycleObserver,
                public Physics::VehicleCollisionsObserver,
                public Physics::ExhaustEventObserver {
 public:
  void OnPropertiesApplied() override { log += "applied "; }
  void OnStepped() override { log += "stepped "; }
  void OnCollision(const Physics::CollisionInfo& c) override { log += "hit" + std::to_string(int(c.impulse)) + " "; }
  void OnBackfire() override { log += "backfire "; }
  void OnBackfireEffect() override { log += "effect "; }
  void OnExhaustActive() override { log += "exhaust "; }
  std::string log;
};

class VehicleStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vehicle.SubscribeLifecycleObserver(lifecycle);
    vehicle.SubscribeCollisionsObserver(collisions);
    vehicle.SubscribeExhaustObserver(exhaust);
    vehicle.ApplyProperties(data);
  }
  void Step(float dt = 1.0f / 60.0f) {
    vehicle.PreStep();
    vehicle.ApplyForces();
    vehicle.IntegrateStep(dt, true);
    vehicle.PostStep();
  }
  Vehicle::DataProperties data;
  Vehicle vehicle{CObjectId("Bike")};
  StepLog observer;
  SubscriberHelper<Physics::VehicleLifecycleObserver> lifecycle{&observer};
  SubscriberHelper<Physics::VehicleCollisionsObserver> collisions{&observer};
  SubscriberHelper<Physics::ExhaustEventObserver> exhaust{&observer};
};

TEST_F(VehicleStepTest, NewVehicleState) {
  EXPECT_EQ(vehicle.m_sData.fBrakeEfficiency, 1.0f);
  EXPECT_EQ(vehicle.m_sData.steerDamage, 0.0f);  // read by the input handler before any repair
  EXPECT_EQ(vehicle.m_sData.iRandSeed, 0);
  EXPECT_EQ(vehicle.m_sInput.cSteer, 0);
  EXPECT_EQ(vehicle.m_reference.m_mass, 10.0f);
  EXPECT_EQ(vehicle.m_fSlipstream, 1.0f);
  EXPECT_EQ(vehicle.m_travelDirection.z, 1.0f);
  EXPECT_EQ(vehicle.GetCatalogId(), CObjectId("Bike"));
  EXPECT_EQ(observer.log, "applied ");
}

TEST_F(VehicleStepTest, StepFallsAndReportsCollisionsBeforeStepped) {
  observer.log.clear();
  vehicle.GetCollisionAccumulator().OnCollision([] {
    Physics::CollisionInfo c;
    c.impulse = 3.0f;
    return c;
  }());
  Step(0.1f);
  EXPECT_EQ(observer.log, "hit3 stepped ");
  EXPECT_NEAR(vehicle.m_reference.m_linearVelocity.y, -0.981f, 1e-5f);
  EXPECT_NEAR(vehicle.m_fSpeed, 0.981f, 1e-5f);
  // Falling straight down: the velocity direction is down, the travel direction the body's forward.
  EXPECT_NEAR(vehicle.m_velocityDirection.y, -1.0f, 1e-6f);
  EXPECT_EQ(vehicle.m_travelDirection.z, 1.0f);
}

TEST_F(VehicleStepTest, MotionFrameBlendsTheTravelDirection) {
  struct Case {
    GVector3 velocity;
    GVector3 travel;
  };
  const float blend = std::sqrt(0.5f);
  const Case cases[] = {
      {{0.0f, 0.0f, 0.05f}, {0.0f, 0.0f, 1.0f}},       // too slow for a direction
      {{0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}},       // fast and straight
      {{20.0f, 0.0f, 20.0f}, {blend, 0.0f, blend}},    // forward speed above 10: the velocity's direction
      {{0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f}},        // forward speed below 1: the body's axis
  };
  for (const Case& c : cases) {
    vehicle.m_reference.m_linearVelocity = c.velocity;
    vehicle.UpdateMotionFrame();
    EXPECT_NEAR(vehicle.m_travelDirection.x, c.travel.x, 1e-5f);
    EXPECT_NEAR(vehicle.m_travelDirection.z, c.travel.z, 1e-5f);
  }
  // In between: halfway blended at forward speed 5.5, normalised.
  vehicle.m_reference.m_linearVelocity = {5.5f, 0.0f, 5.5f};
  vehicle.UpdateMotionFrame();
  const float x = 0.5f * blend, z = 1.0f + 0.5f * (blend - 1.0f);
  const float length = std::sqrt(x * x + z * z);
  EXPECT_NEAR(vehicle.m_travelDirection.x, x / length, 1e-5f);
  EXPECT_NEAR(vehicle.m_travelDirection.z, z / length, 1e-5f);
}

TEST_F(VehicleStepTest, SlipstreamOnlyBehindAndWithinRange) {
  Vehicle leader{CObjectId("Bike")};
  leader.m_travelDirection = {0.0f, 0.0f, 1.0f};
  struct Case {
    const char* what;
    GVector3 position;
    float expected;
  };
  const Case cases[] = {
      {"just behind on the line", {0.0f, 0.0f, -0.001f}, 1.0f - 0.6f * std::exp(-0.001f * 0.2f)},
      {"level with the leader", {0.0f, 0.0f, 0.0f}, 1.0f},
      {"ahead", {0.0f, 0.0f, 3.0f}, 1.0f},
      {"beyond the range", {0.0f, 0.0f, -50.0f}, 1.0f},
      {"behind and aside", {1.0f, 0.0f, -10.0f}, 1.0f - 0.6f * std::exp(-10.0f * 0.2f - 1.0f * 2.0f)},
  };
  for (const Case& c : cases) {
    vehicle.m_fSlipstream = 1.0f;
    vehicle.m_reference.m_position = c.position;
    vehicle.ApplySlipstream(leader);
    EXPECT_NEAR(vehicle.m_fSlipstream, c.expected, 1e-5f) << c.what;
  }
  // Two leaders: the smaller factor stays.
  Vehicle farther{CObjectId("Bike")};
  farther.m_reference.m_position = {0.0f, 0.0f, 20.0f};
  vehicle.m_fSlipstream = 1.0f;
  vehicle.m_reference.m_position = {0.0f, 0.0f, -1.0f};
  vehicle.ApplySlipstream(leader);
  const float near = vehicle.m_fSlipstream;
  vehicle.ApplySlipstream(farther);
  EXPECT_EQ(vehicle.m_fSlipstream, near);
  // A flagged vehicle takes none.
  vehicle.m_fSlipstream = 1.0f;
  vehicle.m_uiFlags = Vehicle::kFlagNoSlipstreamToo;
  vehicle.ApplySlipstream(leader);
  EXPECT_EQ(vehicle.m_fSlipstream, 1.0f);
}

// Far aside the share is the full formula's wherever it can still lower the factor: a share one
// float step below 1 just short of e^-17.3, one well below 1, a strength above 1, a factor above 1
// that any share lowers; and nothing farther out. The expected value is the same float operations on
// the same values, so it must match bit for bit.
TEST_F(VehicleStepTest, SlipstreamFarAsideIsTheFullShare) {
  Vehicle leader{CObjectId("Bike")};
  leader.m_travelDirection = {0.0f, 0.0f, 1.0f};
  struct Case {
    const char* what;
    float strength, aside, factor;
  };
  // 10 m behind: the exponent is -2 - 2 aside^2 with the default tuning.
  const Case cases[] = {
      {"exponent -17.15, one step below 1", 1.0f, std::sqrt(7.575f), 1.0f},
      {"exponent -12", 0.6f, std::sqrt(5.0f), 1.0f},
      {"exponent -25, strength 1e8", 1e8f, std::sqrt(11.5f), 1.0f},
      {"exponent -30, a factor of 2", -0.5f, std::sqrt(14.0f), 2.0f},
      {"exponent -40", 0.6f, std::sqrt(19.0f), 0.75f},
  };
  for (const Case& c : cases) {
    data.m_vehicle.fSlipstreamStrength = c.strength;
    vehicle.ApplyProperties(data);
    vehicle.m_reference.m_position = {c.aside, 0.0f, -10.0f};
    vehicle.m_fSlipstream = c.factor;
    vehicle.ApplySlipstream(leader);
    const float x = -10.0f * 0.2f - c.aside * c.aside * 2.0f;
    EXPECT_EQ(vehicle.m_fSlipstream, std::min(c.factor, 1.0f - c.strength * std::exp(x))) << c.what;
    if (c.strength == 1.0f) {
      EXPECT_EQ(vehicle.m_fSlipstream, std::nextafter(1.0f, 0.0f)) << c.what;
    }
  }
}

// The field's pass leaves each vehicle the factor ApplySlipstream of every other one in turn leaves
// it, bit for bit: with empty places, a flagged vehicle, one without tuning, and more places than one
// block of leaders holds; and with tunings whose exponents the pass may not screen out (a strength
// above 1, a side factor that lifts the exponent, factors that are not numbers).
TEST_F(VehicleStepTest, FieldSlipstreamIsEveryPairInTurn) {
  struct Tuning {
    const char* what;
    float strength, along, aside;
    bool lowers;  // whether a good share of the field is slowed less
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Tuning tunings[] = {
      {"default", 0.6f, 0.2f, 2.0f, true},        {"strength 1", 1.0f, 0.2f, 2.0f, true},
      {"strength 1.5", 1.5f, 0.2f, 2.0f, true},   {"strength -1", -1.0f, 0.2f, 2.0f, false},
      {"negative side factor", 0.6f, 0.2f, -0.01f, true}, {"side factor NaN", 0.6f, 0.2f, nan, false},
      {"distance factor NaN", 0.6f, nan, 2.0f, false},    {"strength NaN", nan, 0.2f, 2.0f, false},
  };
  for (const Tuning& tuning : tunings) {
    data.m_vehicle.fSlipstreamStrength = tuning.strength;
    data.m_vehicle.fSlipstreamDistanceFactor = tuning.along;
    data.m_vehicle.fSlipstreamSideDistanceFactor = tuning.aside;
    unsigned seed = 12345u;
    auto next = [&seed](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int count : {1, 6, 23, 64, 65, 131}) {
      std::vector<std::unique_ptr<Vehicle>> field;
      std::vector<Vehicle*> places;
      for (int k = 0; k < count; ++k) {
        if (k % 7 == 5) {
          places.push_back(nullptr);
          continue;
        }
        field.push_back(std::make_unique<Vehicle>(CObjectId("Bike")));
        Vehicle& v = *field.back();
        if (k % 11 != 8) v.ApplyProperties(data);
        if (k % 9 == 3) v.m_uiFlags = Vehicle::kFlagNoSlipstream;
        // A pack 80 m long and 14 m wide, heading roughly the same way.
        v.m_reference.m_position = {next(-7.0f, 7.0f), next(-1.0f, 1.0f), next(-40.0f, 40.0f)};
        const float heading = next(-0.4f, 0.4f);
        v.m_travelDirection = {std::sin(heading), 0.0f, std::cos(heading)};
        places.push_back(&v);
      }
      std::vector<float> expected(places.size(), -1.0f);
      int lowered = 0;
      for (size_t i = 0; i < places.size(); ++i) {
        if (places[i] == nullptr) continue;
        places[i]->m_fSlipstream = 1.0f;
        for (size_t j = 0; j < places.size(); ++j) {
          if (j != i && places[j] != nullptr) places[i]->ApplySlipstream(*places[j]);
        }
        expected[i] = places[i]->m_fSlipstream;
        if (expected[i] < 1.0f) ++lowered;
        places[i]->m_fSlipstream = 0.25f;  // the pass starts each from 1 again
      }
      if (count > 6 && tuning.lowers) {
        EXPECT_GT(lowered, count / 4) << tuning.what << ", " << count;
      }
      Vehicle::ApplySlipstreams(places.data(), static_cast<int>(places.size()));
      for (size_t i = 0; i < places.size(); ++i) {
        if (places[i] == nullptr) continue;
        const float got = places[i]->m_fSlipstream;
        EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0)
            << tuning.what << ", " << count << " places, place " << i << ": " << got << " for " << expected[i];
      }
    }
  }
}

// The field's pass against one leader, whose share is the only one a follower takes: exponents
// either side of -20 at strength 1 and a smaller strength, along headings that turn the side axis
// through all three coordinates. A share the pass screens out wrongly, or one it keeps wrongly,
// shows here since no nearer leader hides it.
TEST_F(VehicleStepTest, FieldSlipstreamOfALoneLeaderNearTheCut) {
  struct Case {
    float exponent, strength, heading, climb;
  };
  const Case cases[] = {
      {-15.0f, 1.0f, 0.0f, 0.0f},   {-17.0f, 1.0f, 0.7f, 0.0f},  {-19.5f, 1.0f, -1.2f, 0.3f},
      {-20.5f, 1.0f, 2.5f, -0.2f},  {-25.0f, 1.0f, 0.4f, 0.5f},  {-14.0f, 0.5f, -2.8f, 0.1f},
      {-16.5f, 0.05f, 1.9f, -0.4f}, {-22.0f, 0.9f, 3.0f, 0.25f},
  };
  for (const Case& c : cases) {
    data.m_vehicle.fSlipstreamStrength = c.strength;
    Vehicle follower{CObjectId("Bike")}, leader{CObjectId("Bike")};
    follower.ApplyProperties(data);
    leader.ApplyProperties(data);
    const KIV::GVector3 u{std::sin(c.heading) * std::cos(c.climb), std::sin(c.climb),
                          std::cos(c.heading) * std::cos(c.climb)};
    const KIV::GVector3 side{u.z, u.y, -u.x};
    // 10 m behind: the exponent is -2 - 2 aside^2 with the default factors.
    const float aside = std::sqrt((-2.0f - c.exponent) / 2.0f);
    const KIV::GVector3 q{3.0f, 1.0f, -4.0f};
    leader.m_reference.m_position = q;
    leader.m_travelDirection = u;
    follower.m_reference.m_position = {q.x - 10.0f * u.x + aside * side.x, q.y - 10.0f * u.y + aside * side.y,
                                       q.z - 10.0f * u.z + aside * side.z};
    follower.m_travelDirection = u;
    follower.m_fSlipstream = 1.0f;
    follower.ApplySlipstream(leader);
    const float expected = follower.m_fSlipstream;
    if (c.exponent > -18.0f) {
      EXPECT_LT(expected, 1.0f) << c.exponent << " " << c.strength;
    }
    for (bool leaderFirst : {false, true}) {
      Vehicle* places[2] = {&follower, &leader};
      if (leaderFirst) std::swap(places[0], places[1]);
      follower.m_fSlipstream = leader.m_fSlipstream = 0.25f;
      Vehicle::ApplySlipstreams(places, 2);
      EXPECT_EQ(std::memcmp(&follower.m_fSlipstream, &expected, sizeof expected), 0)
          << c.exponent << " " << c.strength << ": " << follower.m_fSlipstream << " for " << expected;
      EXPECT_EQ(leader.m_fSlipstream, 1.0f) << "the follower is behind the leader, not ahead";
    }
  }
}

// The factors the field's pass leaves, against ApplySlipstream of every other place in turn, bit for bit.
void ExpectFieldPassIsEveryPair(std::vector<Vehicle*>& places, const std::string& what) {
  std::vector<float> expected(places.size(), -1.0f);
  for (size_t i = 0; i < places.size(); ++i) {
    if (places[i] == nullptr) continue;
    places[i]->m_fSlipstream = 1.0f;
    for (size_t j = 0; j < places.size(); ++j) {
      if (j != i && places[j] != nullptr) places[i]->ApplySlipstream(*places[j]);
    }
    expected[i] = places[i]->m_fSlipstream;
    places[i]->m_fSlipstream = 0.25f;
  }
  Vehicle::ApplySlipstreams(places.data(), static_cast<int>(places.size()));
  for (size_t i = 0; i < places.size(); ++i) {
    if (places[i] == nullptr) continue;
    const float got = places[i]->m_fSlipstream;
    EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0)
        << what << ", place " << i << ": " << got << " for " << expected[i];
  }
}

// Leaders queued behind each other on the line, each one nearer the follower than the one before
// it in the places' order, so each lowers the follower's factor a little further than the last: a
// pass that passes over a leader whose share lies just below the factor, or one that takes the
// factor of an earlier leader for the current one, leaves a different factor. The queue also comes
// the other way round, the nearest leader first. The steps run from a thousandth of a metre to a
// metre, and the strengths from one that barely moves the factor to 1.
TEST_F(VehicleStepTest, FieldSlipstreamTakesEveryLeaderThatLowersTheFactorALittle) {
  for (float strength : {0.6f, 1.0f, 0.001f, 0.999f}) {
    for (float step : {0.001f, 0.01f, 0.1f, 1.0f, -0.001f, -0.1f}) {
      std::vector<Vehicle::DataProperties> tunings(1);
      tunings[0].m_vehicle.fSlipstreamStrength = strength;
      std::vector<std::unique_ptr<Vehicle>> field;
      std::vector<Vehicle*> places;
      for (int k = 0; k < 13; ++k) {
        field.push_back(std::make_unique<Vehicle>(CObjectId("Bike")));
        Vehicle& v = *field.back();
        v.ApplyProperties(tunings[0]);
        // Place 0 rides at the back; the leaders, half a metre aside, come nearer to it place by place.
        const float behind = k == 0 ? -40.0f : -40.0f + 30.0f - float(step > 0.0f ? k : k - 13) * step;
        v.m_reference.m_position = {k == 0 ? 0.0f : 0.5f, 0.0f, behind};
        v.m_travelDirection = {0.0f, 0.0f, 1.0f};
        places.push_back(&v);
      }
      ExpectFieldPassIsEveryPair(places, "strength " + std::to_string(strength) + ", step " + std::to_string(step));
      EXPECT_LT(places[0]->m_fSlipstream, 1.0f);
    }
  }
}

// Fields whose vehicles each have their own tuning: strengths in and out of (0, 1], factors for the
// distance and the side that give exponents above 0 (a share below 0 and a factor below 0 after
// it), and a strength so small that (1 - factor) / strength overflows; tight and loose packs.
TEST_F(VehicleStepTest, FieldSlipstreamIsEveryPairInTurnForEveryTuning) {
  struct Case {
    const char* what;
    std::vector<float> strengths;
    float distanceFactor, sideFactor, width, length;
  };
  const Case cases[] = {
      {"the default tuning, a tight pack", {0.6f}, 0.2f, 2.0f, 3.0f, 20.0f},
      {"strengths in (0, 1]", {0.6f, 1.0f, 0.05f, 0.999f, 1e-6f}, 0.2f, 2.0f, 6.0f, 60.0f},
      {"strengths out of (0, 1]", {-0.5f, 2.0f, 0.0f, 1.5f, 0.6f}, 0.2f, 2.0f, 6.0f, 60.0f},
      {"exponents above 0", {0.6f, 1.0f, 3.0f}, -0.2f, 0.01f, 4.0f, 40.0f},
      {"a strength of 1e-38", {1e-38f, 0.6f}, 0.2f, 2.0f, 3.0f, 20.0f},
      {"a side factor of 0", {0.6f, 0.3f}, 0.01f, 0.0f, 30.0f, 80.0f},
  };
  unsigned seed = 777u;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (const Case& c : cases) {
    std::vector<Vehicle::DataProperties> tunings(c.strengths.size());
    for (size_t t = 0; t < tunings.size(); ++t) {
      tunings[t].m_vehicle.fSlipstreamStrength = c.strengths[t];
      tunings[t].m_vehicle.fSlipstreamDistanceFactor = c.distanceFactor;
      tunings[t].m_vehicle.fSlipstreamSideDistanceFactor = c.sideFactor;
    }
    std::vector<std::unique_ptr<Vehicle>> field;
    std::vector<Vehicle*> places;
    for (int k = 0; k < 29; ++k) {
      field.push_back(std::make_unique<Vehicle>(CObjectId("Bike")));
      Vehicle& v = *field.back();
      v.ApplyProperties(tunings[size_t(k) % tunings.size()]);
      v.m_reference.m_position = {next(-c.width, c.width) * 0.5f, next(-0.5f, 0.5f), next(-c.length, c.length) * 0.5f};
      const float heading = next(-0.3f, 0.3f);
      v.m_travelDirection = {std::sin(heading), 0.0f, std::cos(heading)};
      places.push_back(&v);
    }
    ExpectFieldPassIsEveryPair(places, c.what);
  }
}

TEST_F(VehicleStepTest, SlipstreamLowersTheAirDrag) {
  data.m_vehicle.fAirDrag = 0.5f;
  vehicle.m_reference.m_linearVelocity = {0.0f, 0.0f, 10.0f};
  vehicle.m_fSlipstream = 0.4f;
  vehicle.ApplyForces();
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_force.z, -0.5f * 0.4f * 10.0f * 10.0f);
}

TEST_F(VehicleStepTest, BackfireRollDrawsFromTheVehicleSeed) {
  observer.log.clear();
  KIV::int32 seed = 0;
  const float u = Ran0Random::NextFloatBelowOne(seed);
  // The first draw from a zero seed: 16807 x 123459876 mod (2^31 - 1), scaled.
  const long long expected = (16807LL * 123459876LL) % 2147483647LL;
  EXPECT_FLOAT_EQ(u, static_cast<float>(expected / 2147483648.0) * 0.9999f);
  vehicle.RollBackfire(u + 0.01f, u - 0.01f);
  EXPECT_EQ(vehicle.m_sData.iRandSeed, seed);
  EXPECT_EQ(observer.log, "backfire ");
  observer.log.clear();
  vehicle.m_sData.iRandSeed = 0;
  vehicle.RollBackfire(1.0f, 1.0f);
  EXPECT_EQ(observer.log, "backfire effect ");
  observer.log.clear();
  vehicle.m_sData.iRandSeed = 0;
  vehicle.RollBackfire(u, u);  // not below the chance
  vehicle.NotifyExhaustActive();
  EXPECT_EQ(observer.log, "exhaust ");
}

// The exhaust events of a step: a gear change or a torque drop at speed rolls the vehicle's
// generator, whose first draw after a reset is 0.2425540.
TEST_F(VehicleStepTest, ExhaustEventsRollOnAGearChangeOrATorqueDrop) {
  Physics::Engine& engine = vehicle.GetEngine();
  data.m_engine.bBackfireGearUp = true;
  struct Case {
    const char* what;
    float chance;
    float rps;
    std::string log;
  };
  const Case cases[] = {{"armed up-shift at speed", 0.2426f, 800.0f, "backfire "},
                        {"the draw is not below the chance", 0.2425f, 800.0f, ""},
                        {"below the backfire speed", 1.0f, 300.0f, ""}};
  for (const Case& c : cases) {
    vehicle.ResetState();
    data.m_engine.fBackfireChance = c.chance;
    data.m_engine.fBackfireEffectChance = 0.2f;
    engine.m_sData.fRps = c.rps;
    engine.EngageGear(2);
    ASSERT_TRUE(engine.m_gearShiftBackfire);
    observer.log.clear();
    Step();
    EXPECT_EQ(observer.log, c.log + "stepped ") << c.what;
    EXPECT_FALSE(engine.m_gearShiftBackfire) << c.what << ": the armed roll is used up";
  }

  // A closed throttle after more than 2.5 s of high torque: the drop of this step rolls once.
  vehicle.ResetState();
  data.m_engine.fBackfireChance = 1.0f;
  data.m_engine.fBackfireEffectChance = 1.0f;
  engine.m_sData.fRps = 800.0f;
  engine.m_sData.fTorque = 300.0f;
  engine.m_fBackfireTimeAccumulator = 2.6f;
  observer.log.clear();
  Step();
  EXPECT_EQ(observer.log, "backfire effect stepped ");
  EXPECT_EQ(engine.m_fBackfireTimeAccumulator, 0.0f);

  // A stopped engine rolls nothing, but the exhaust flame shows every step.
  engine.m_sData.gearState |= Physics::Engine::kStoppedBit;
  engine.m_fBackfireTimeAccumulator = 2.6f;
  engine.m_gearShiftBackfire = true;
  engine.m_exhaustFlame = true;
  observer.log.clear();
  Step();
  Step();
  EXPECT_EQ(observer.log, "exhaust stepped exhaust stepped ");
}

TEST_F(VehicleStepTest, EngineTorqueTurnsTheBodyOnlyInNeutral) {
  data.m_vehicle.engineToChassisTorqueFactor = {0.0f, 0.0f, 0.5f};
  Physics::Engine& engine = vehicle.GetEngine();
  vehicle.ResetState();
  engine.m_sData.fRps = 400.0f;
  vehicle.m_fThrottle = 1.0f;
  vehicle.PreStep();
  vehicle.ApplyForces();
  EXPECT_GT(engine.m_sData.fTorque, 100.0f);
  EXPECT_FLOAT_EQ(vehicle.m_reference.m_torque.z, 0.5f * engine.m_sData.fTorque);
  vehicle.IntegrateStep(1.0f / 60.0f, true);
  engine.EngageGear(1);
  vehicle.PreStep();
  vehicle.ApplyForces();
  EXPECT_EQ(vehicle.m_reference.m_torque.z, 0.0f) << "in gear the factor has no effect";
}

TEST_F(VehicleStepTest, LoadPercentageIsTheShareOfTheTorqueThatRevsTheEngine) {
  Physics::Engine& engine = vehicle.GetEngine();
  vehicle.ResetState();
  engine.m_sData.fRps = 400.0f;
  vehicle.m_fThrottle = 1.0f;
  Step();
  // Nothing is coupled (no wheels): all the torque accelerates the flywheel.
  EXPECT_NEAR(engine.m_loadPercentage, 1.0f, 1e-4f);
  vehicle.m_fThrottle = 0.0f;
  engine.m_sData.fRps = engine.m_rpsIdle;
  Step();
  EXPECT_EQ(engine.m_loadPercentage, 0.0f) << "held at idle, the braking torque changes nothing";
}

TEST_F(VehicleStepTest, StepsAllocateNothing) {
  Step();
  KIV::MemStatistics before;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  for (int i = 0; i < 1000; ++i) {
    vehicle.GetCollisionAccumulator().OnCollision(Physics::CollisionInfo{});
    Step();
  }
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_EQ(after.totalAllocations, before.totalAllocations);
  EXPECT_EQ(after.blocksInUse, before.blocksInUse);
}

TEST(VehicleInput, ClearAndRearBrakeWithClutch) {
  Vehicle::Input input;
  input.Clear();
  EXPECT_EQ(input.uiGameData, 0);
  input.cThrottle = 90;
  input.bShiftUp = 1;
  input.bReverse = 1;
  input.cSteer = -40;
  input.cWeight = 12;
  input.bAssisted = 1;
  input.ApplyRearBrakeAndClutch();
  EXPECT_EQ(input.bShiftUp, 0);
  EXPECT_EQ(input.bReverse, 0);
  EXPECT_EQ(input.cSteer, 0);
  EXPECT_EQ(input.cRearBrake, 127);
  EXPECT_EQ(input.cClutch, 127);
  EXPECT_EQ(input.cThrottle, 90);
  EXPECT_EQ(input.cWeight, 12);
  EXPECT_EQ(input.bAssisted, 1);
}

}  // namespace vehicle_step_tests
