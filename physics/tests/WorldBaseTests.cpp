// The base physics world and object: what code running without a rigid-body world relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/data/ObjectProperties.h"
#include "physics/data/ResourceManager.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/World.h"

namespace world_base_tests {

using Physics::World;

// Covers two worlds: one with a resource manager to read terrains and materials from, and one
// built on null pointers, which must still answer every query.
TEST(WorldBase, StartsWithItsBaseValuesAndTheFirstTerrainThatHasAMaterial) {
  auto resources = std::make_unique<Physics::ResourceManager>();
  // Two terrains get a material index, so the check below tells the first match (2) from the last
  // (3).
  resources->GetTerrains()[2].material.index = 5;
  resources->GetTerrains()[3].material.index = 6;
  // The world is given a raw pointer; `resources` is declared earlier and so is destroyed after
  // it.
  World world(resources.get(), nullptr, 0);
  EXPECT_FLOAT_EQ(world.GetGravity(), 9.81f);
  EXPECT_FLOAT_EQ(world.GetLimit(), 10000.0f);
  EXPECT_EQ(world.GetRayIgnoreMask(), 0u);
  EXPECT_FALSE(world.SimulatesRigidBodies());
  EXPECT_EQ(world.GetDefaultTerrain(), &resources->GetTerrain(2));
  EXPECT_EQ(world.GetMaterialPhysics(), resources->GetMaterialPhysics());
  EXPECT_FLOAT_EQ(world.GetWeather().airTemperature, 20.0f);
  EXPECT_FLOAT_EQ(world.GetWeather().groundTemperature, 22.0f);

  World bare(nullptr, nullptr, 0);
  EXPECT_EQ(bare.GetDefaultTerrain(), nullptr);
  Physics::RayHit hit;
  // The base world has nothing to hit, so even a ray straight down reports a miss.
  EXPECT_FALSE(bare.RayCast({}, {0, -1, 0}, hit, 0));
  bare.SetRayIgnoreMask(0x80);
  EXPECT_EQ(bare.GetRayIgnoreMask(), 0x80u);
}

TEST(WorldBase, CreatesPlainObjectsWithTheRecordsId) {
  World world(nullptr, nullptr, 0);
  Physics::ObjectProperties properties;
  properties.id = CObjectId::FromUInt64(CObjectId::ValueOfName("Crate"));
  // The caller owns the returned object. Declared after `world`, it is deleted before the world
  // goes.
  std::unique_ptr<Physics::Object> object(world.CreateObject(properties, nullptr));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetId(), properties.id);
  KIV::GVector3 position{1, 2, 3};
  KIV::GQuaternion rotation;
  // A plain object keeps no transform. Setting 5, 5, 5 has no effect, and reading back overwrites
  // the 1, 2, 3 in `position` with zeros and gives the identity rotation.
  object->SetTransform({5, 5, 5}, rotation);
  object->GetTransform(position, rotation);
  EXPECT_EQ(position.x + position.y + position.z, 0.0f);
  EXPECT_EQ(rotation.w, 1.0f);
  KIV::GMatrix matrix;
  object->GetMatrix(matrix);
  EXPECT_EQ(matrix.m[0][0], 1.0f);
  EXPECT_EQ(matrix.m[3][1], 0.0f);
  object->SetBehaviourMask(1024);
  EXPECT_EQ(object->GetBehaviourMask(), 1024u);
  EXPECT_FALSE(object->HasMaterial());
}

struct CountingCollisions : Physics::VehicleCollisionsObserver {
  // Summing shows a missed call as well as a doubled one: one impulse of 2.5 must give 2.5, not 0
  // or 5.
  void OnCollision(const Physics::CollisionInfo& collision) override { total += collision.impulse; }
  float total = 0.0f;
};

struct CountingHits : WorldObserver {
  void OnObjectHit(Physics::Object*) override { ++hits; }
  int hits = 0;
};

TEST(WorldBase, ObserversOfObjectsAndWorldAreTold) {
  Physics::Object object;
  CountingCollisions first, second;
  // The helpers are declared after the object and both observers, so they are destroyed first,
  // while what they point to still exists.
  SubscriberHelper<Physics::VehicleCollisionsObserver> a{&first}, b{&second};
  a.Subscribe(&object.GetObserverPublisher());
  b.Subscribe(&object.GetObserverPublisher());
  Physics::CollisionInfo collision;
  collision.impulse = 2.5f;
  object.NotifyObservers(collision);
  EXPECT_FLOAT_EQ(first.total, 2.5f);
  EXPECT_FLOAT_EQ(second.total, 2.5f);

  World world(nullptr, nullptr, 0);
  CountingHits hits;
  SubscriberHelper<WorldObserver> subscription{&hits};
  world.SubscribeObserver(subscription);
  // The test raises the event through the publisher itself, so no simulation step is needed to
  // reach the observer.
  world.GetObserverPublisher().Notify([&](WorldObserver& o) { o.OnObjectHit(&object); });
  EXPECT_EQ(hits.hits, 1);
}

float Speed(const KIV::GVector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

TEST(Weather, FirstDriftIsAtLeastATenthPerAxis) {
  for (int32_t seed : {0, 1, 7, 123459876, -5, 2024023771}) {
    Physics::WeatherRecord weather(seed);
    // The bounds apply to the magnitude, so an axis may drift either way but never starts near
    // standstill.
    for (float c : {weather.driftVelocity.x, weather.driftVelocity.z}) {
      EXPECT_GE(std::fabs(c), 0.1f) << seed;
      EXPECT_LE(std::fabs(c), 0.15f) << seed;
    }
    EXPECT_EQ(weather.driftVelocity.y, 0.0f);
  }
}

TEST(Weather, DriftChangesOnlyOnceASecondAndTurnsBackBeyondHalfAUnit) {
  Physics::WeatherRecord weather(0);
  const KIV::GVector3 start = weather.driftVelocity;
  // 0.25 is exact in binary, so four steps sum to exactly 1 and the strict comparison does not
  // fire. The offset has then moved by one second of the starting velocity.
  for (int i = 0; i < 4; ++i) weather.Step(0.25f);  // the timer reaches 1, not beyond
  EXPECT_EQ(weather.driftVelocity.x, start.x);
  EXPECT_EQ(weather.driftVelocity.z, start.z);
  EXPECT_NEAR(weather.driftOffset.x, start.x, 1e-5f);
  weather.Step(0.25f);
  EXPECT_NE(weather.driftVelocity.x, start.x);
  // The fifth step took the timer to 1.25; it restarts from 0 and does not carry the extra 0.25
  // over.
  EXPECT_EQ(weather.driftTimer, 0.0f);

  // Far out, every change reverses the velocity (same speed, opposite direction).
  weather.driftOffset = {3.0f, 0.0f, 0.0f};
  weather.driftVelocity = {0.2f, 0.0f, 0.1f};
  // One step of 1.5 passes the one-second limit on its own. The offset lies along x only, yet z
  // must flip too: the whole velocity turns, not just the axis that is too far out.
  weather.Step(1.5f);
  EXPECT_NEAR(weather.driftVelocity.x, -0.2f, 1e-5f);
  EXPECT_NEAR(weather.driftVelocity.z, -0.1f, 1e-5f);
  EXPECT_NEAR(Speed(weather.driftVelocity), Speed({0.2f, 0.0f, 0.1f}), 1e-5f);
}

TEST(Weather, OneSeedGivesOneDrift) {
  Physics::WeatherRecord a(42), b(42);
  // With steps of 0.3 the timer passes 1 on every fourth, so 50 steps include 12 changes of
  // velocity. Both records do the same arithmetic in the same order, which is why exact equality
  // can be asked for.
  for (int i = 0; i < 50; ++i) {
    a.Step(0.3f);
    b.Step(0.3f);
  }
  EXPECT_EQ(a.driftOffset.x, b.driftOffset.x);
  EXPECT_EQ(a.driftOffset.z, b.driftOffset.z);
}

}  // namespace world_base_tests
