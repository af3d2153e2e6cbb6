// The near callback that passes over separated convex pairs: a world stepped with it must end every
// step exactly as one stepped with the library's own callback, manifolds included, while hulls meet,
// rest on each other, bounce apart and pass by.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "physics/bullet/SeparatedPairs.h"
#include "physics/bullet/TerrainCollision.h"
#include "physics/tests/WorldTestSupport.h"

namespace separated_pairs_tests {

using Physics::IsSeparatedConvexPair;
using Physics::SeparatedPairsNearCallback;

using world_test_support::At;

int g_passedOver = 0;

void CountingCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  if (IsSeparatedConvexPair(pair, dispatcher, info)) ++g_passedOver;
  SeparatedPairsNearCallback(pair, dispatcher, info);
}

// One world over the game's collision configuration; `skip` installs the callback under test.
struct Scene {
  explicit Scene(bool skip) : configuration(Info()) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&configuration);
    if (skip) dispatcher->setNearCallback(CountingCallback);
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &configuration);
    world->setGravity(btVector3(0, -9.81f, 0));
    // A wedge-like hull of eight points, as a bike's.
    const float points[8][3] = {{-0.2f, -0.3f, -0.9f}, {0.2f, -0.3f, -0.9f},  {-0.2f, -0.3f, 0.9f},
                                {0.2f, -0.3f, 0.9f},   {-0.25f, 0.35f, -0.7f}, {0.25f, 0.35f, -0.7f},
                                {-0.25f, 0.4f, 0.6f},  {0.25f, 0.4f, 0.6f}};
    for (const auto& p : points) hull.addPoint(btVector3(p[0], p[1], p[2]), false);
    hull.recalcLocalAabb();
    for (const auto& p : points) scaledHull.addPoint(btVector3(p[0], p[1], p[2]), false);
    scaledHull.setLocalScaling(btVector3(1.3f, 0.8f, 1.1f));
  }

  ~Scene() {
    for (auto& body : bodies) world->removeRigidBody(body.get());
  }

  static btDefaultCollisionConstructionInfo Info() {
    btDefaultCollisionConstructionInfo info;
    info.m_useEpaPenetrationAlgorithm = 1;
    return info;
  }

  btRigidBody* Add(btCollisionShape* shape, float mass, const btTransform& t, const btVector3& velocity = {0, 0, 0}) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = t;
    info.m_restitution = 0.6f;
    auto body = std::make_unique<btRigidBody>(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(velocity);
    body->setAngularVelocity(btVector3(0.3f, 1.1f, -0.4f) * (mass > 0.0f ? 1.0f : 0.0f));
    world->addRigidBody(body.get());
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }

  // A ground slab, two hulls thrown at each other, one dropped on a cone and a ball rolling past.
  void Populate() {
    Add(&slab, 0.0f, At(0, -0.5f, 0));
    Add(&hull, 98.0f, At(-3.0f, 0.4f, 0.0f, 0.3f), btVector3(9.0f, 0, 0));
    Add(&hull, 98.0f, At(3.0f, 0.4f, 0.2f, -0.5f), btVector3(-9.0f, 0, 0));
    Add(&cone, 0.0f, At(0.0f, 0.3f, 3.0f));
    Add(&hull, 98.0f, At(0.1f, 2.5f, 3.0f, 1.0f));
    Add(&ball, 4.0f, At(-2.0f, 0.5f, -1.2f), btVector3(2.5f, 0, 0.6f));
    // Capsules along their first axis, a scaled hull and a box with its margin inside its extents.
    Add(&capsule, 20.0f, At(-4.0f, 0.3f, -3.0f), btVector3(6.0f, 0, 0));
    Add(&capsule, 20.0f, At(-1.0f, 0.3f, -3.1f, 0.4f));
    Add(&scaledHull, 60.0f, At(4.0f, 0.6f, -3.0f, 0.2f), btVector3(-5.0f, 0, 0));
    Add(&crate, 30.0f, At(2.0f, 0.3f, -3.2f));
    // Two hulls side by side, one a little ahead, converging slowly.
    Add(&hull, 98.0f, At(-0.6f, 0.4f, 6.0f), btVector3(0.4f, 0, 0));
    Add(&hull, 98.0f, At(0.6f, 0.4f, 7.4f), btVector3(-0.4f, 0, 0));
  }

  // Bodies and every manifold's points as words, in the world's and the dispatcher's orders.
  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> out;
    auto vector = [&](const btVector3& v) { world_test_support::PutVector(out, v); };
    const btCollisionObjectArray& all = world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      vector(all[i]->getWorldTransform().getOrigin());
      for (int r = 0; r < 3; ++r) vector(all[i]->getWorldTransform().getBasis()[r]);
      if (const btRigidBody* body = btRigidBody::upcast(all[i])) {
        vector(body->getLinearVelocity());
        vector(body->getAngularVelocity());
      }
    }
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
      const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
      out.push_back(uint32_t(manifold->getNumContacts()));
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        vector(point.m_positionWorldOnB);
        vector(point.m_normalWorldOnB);
        const float values[2] = {point.m_distance1, point.m_appliedImpulse};
        world_test_support::PutWords(out, values, sizeof(values));
      }
    }
    return out;
  }

  // The broadphase pair of two bodies, or null.
  btBroadphasePair* PairOf(btRigidBody* a, btRigidBody* b) const {
    return world->getPairCache()->findPair(a->getBroadphaseHandle(), b->getBroadphaseHandle());
  }

  btAdjCollisionConfiguration configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btConvexHullShape hull;
  btBoxShape slab{btVector3(20.0f, 0.5f, 20.0f)};
  btConeShape cone{0.25f, 0.6f};
  btSphereShape ball{0.3f};
  btConvexHullShape scaledHull;
  btCapsuleShapeX capsule{0.2f, 0.8f};
  btBoxShape crate{btVector3(0.3f, 0.3f, 0.3f)};
  btBoxShape mirrored{btVector3(-0.25f, 0.4f, 0.9f)};  // inverted in x
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

TEST(SeparatedPairs, WorldStepsAsWithTheLibrarysCallback) {
  Scene library(false), skipping(true);
  library.Populate();
  skipping.Populate();
  g_passedOver = 0;
  for (int step = 0; step < 300; ++step) {
    library.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    skipping.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    ASSERT_EQ(library.Words(), skipping.Words()) << "step " << step;
  }
  EXPECT_GT(g_passedOver, 20) << "the hulls stood apart within their boxes' reach for many steps";
}

// Two hulls side by side, the second `ahead` along their length: made `start` apart between their
// cores, stepped once to make their manifold, then set `gap` apart.
struct PairCase {
  // Perturbed queries turned on after the configuration was made; or turned on, the pair's algorithm
  // made by a step, then turned off again, which leaves that algorithm making them.
  enum Perturbed { kNever, kOn, kOnThenOff };
  float start;
  float gap;
  float ahead;
  bool passedOver;
  Perturbed perturbed = kNever;
  enum { kHull, kMirroredBox, kFlippedHull } shape = kHull;
  bool libraryAdds = false;  // the library's test adds a point where the pair stands
};

TEST(SeparatedPairs, PassesOverOnlyAnEmptyManifoldBeyondItsReach) {
  // The reach: 0.08 of margins, some 0.023 of breaking threshold and 0.01 of safety.
  const PairCase cases[] = {
      {0.11f, 0.5f, 0.0f, true},   // no point made at the start, far apart now
      {0.11f, 0.13f, 0.0f, true},  // just beyond the reach
      {0.11f, 0.1f, 0.0f, false, PairCase::kNever, PairCase::kHull, true},  // within it: the test adds a point
      {0.11f, 0.0f, 0.0f, false, PairCase::kNever, PairCase::kHull, true},  // touching
      {0.0f, 0.5f, 0.0f, false},   // apart now, but the points kept from the touch are to be refreshed
      {0.11f, 0.15f, 1.6f, true},  // the line between them cuts both, their side axis parts them
      {0.11f, 0.1f, 1.6f, false},  // within the reach on every axis
      {0.11f, 0.13f, 0.0f, false, PairCase::kOn},  // a perturbed query may turn a shape into the reach
      {0.11f, 0.13f, 0.0f, false, PairCase::kOnThenOff},  // the pair's algorithm still makes them
      // A negative half extent puts the box's support on its far side: the gap seen would be too wide.
      {0.02f, 0.0f, 0.0f, false, PairCase::kNever, PairCase::kMirroredBox},
      {0.11f, 0.5f, 0.0f, false, PairCase::kNever, PairCase::kFlippedHull},  // a negative scaling, likewise
  };
  for (const PairCase& c : cases) {
    Scene scene(true);
    scene.world->setGravity(btVector3(0, 0, 0));
    if (c.perturbed != PairCase::kNever) scene.configuration.setConvexConvexMultipointIterations();
    if (c.shape == PairCase::kFlippedHull) scene.hull.setLocalScaling(btVector3(-1.0f, 1.0f, 1.0f));
    btCollisionShape* shape = c.shape == PairCase::kMirroredBox ? static_cast<btCollisionShape*>(&scene.mirrored)
                                                                 : &scene.hull;
    // The hull's half width at its top; the mirrored box is turned so that its bounds are not inverted,
    // and set its bounds' half width apart.
    const bool box = c.shape == PairCase::kMirroredBox;
    const float half = box ? 0.435f : 0.25f, yaw = box ? 0.785f : 0.0f;
    btRigidBody* a = scene.Add(shape, 98.0f, At(-half - c.start * 0.5f, 0, 0, yaw));
    btRigidBody* b = scene.Add(shape, 98.0f, At(half + c.start * 0.5f, 0, c.ahead, yaw));
    a->setAngularVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    btBroadphasePair* pair = scene.PairOf(a, b);
    ASSERT_NE(pair, nullptr);
    btDispatcherInfo& info = scene.world->getDispatchInfo();
    EXPECT_FALSE(IsSeparatedConvexPair(*pair, *scene.dispatcher, info)) << "no algorithm before the first test";
    scene.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    ASSERT_EQ(scene.dispatcher->getNumManifolds(), 1);
    EXPECT_EQ(scene.dispatcher->getManifoldByIndexInternal(0)->getNumContacts() > 0, c.start == 0.0f);
    if (c.perturbed == PairCase::kOnThenOff) scene.configuration.setConvexConvexMultipointIterations(0, 3);
    // Moved without a step: the pair and its manifold stay as the step left them.
    a->setWorldTransform(At(-half - c.gap * 0.5f, 0, 0, yaw));
    b->setWorldTransform(At(half + c.gap * 0.5f, 0, c.ahead, yaw));
    pair = scene.PairOf(a, b);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(IsSeparatedConvexPair(*pair, *scene.dispatcher, info), c.passedOver)
        << "start " << c.start << ", gap " << c.gap << ", ahead " << c.ahead << ", perturbed " << c.perturbed
        << ", shape " << c.shape;
    info.m_dispatchFunc = btDispatcherInfo::DISPATCH_CONTINUOUS;
    EXPECT_FALSE(IsSeparatedConvexPair(*pair, *scene.dispatcher, info)) << "a continuous step is the library's";
    info.m_dispatchFunc = btDispatcherInfo::DISPATCH_DISCRETE;
    // The library's own test of the pair where it stands now: nothing to add for a pair passed over.
    btCollisionDispatcher::defaultNearCallback(*pair, *scene.dispatcher, info);
    const int points = scene.dispatcher->getManifoldByIndexInternal(0)->getNumContacts();
    if (c.passedOver) {
      EXPECT_EQ(points, 0) << "gap " << c.gap << ", ahead " << c.ahead;
    }
    if (c.libraryAdds) {
      EXPECT_GT(points, 0) << "gap " << c.gap << ", ahead " << c.ahead;
    }
  }
}

// A hull beside a long thin fence, towards its end: neither the line between them nor either body's
// first axis parts them, only the fence's face. Made just beyond the reach, stepped once, then set
// `gap` from the fence's core face.
TEST(SeparatedPairs, PassesOverAHullBesideABoxAlongTheBoxsFace) {
  struct FenceCase {
    float gap;
    bool passedOver;
    bool libraryAdds;
  };
  // The reach: 0.08 of margins, the breaking threshold and 0.01 of safety.
  const FenceCase cases[] = {
      {0.4f, true, false},   // well beyond the reach
      {0.13f, true, false},  // just beyond it
      {0.05f, false, true},  // within it: the library's test adds a point
  };
  for (const FenceCase& c : cases) {
    Scene scene(true);
    scene.world->setGravity(btVector3(0, 0, 0));
    btBoxShape fence(btVector3(3.0f, 0.5f, 0.05f));
    btRigidBody* wall = scene.Add(&fence, 0.0f, At(0, 0, 0));
    // The hull's core point nearest the fence, for a hull turned a little and standing at the origin.
    const btTransform turned = At(2.0f, 0, 0, 0.3f);
    const btVector3 towards(0, 0, -1);
    const float nearest =
        turned(scene.hull.localGetSupportVertexWithoutMarginNonVirtual(towards * turned.getBasis())).z();
    const float face = fence.getHalfExtentsWithoutMargin().z();
    auto beside = [&](float gap) { return At(2.0f, 0, face + gap - nearest, 0.3f); };
    btRigidBody* bike = scene.Add(&scene.hull, 98.0f, beside(0.15f));
    bike->setAngularVelocity(btVector3(0, 0, 0));
    scene.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    ASSERT_EQ(scene.dispatcher->getNumManifolds(), 1);
    ASSERT_EQ(scene.dispatcher->getManifoldByIndexInternal(0)->getNumContacts(), 0);
    bike->setWorldTransform(beside(c.gap));
    btBroadphasePair* pair = scene.PairOf(wall, bike);
    ASSERT_NE(pair, nullptr);
    btDispatcherInfo& info = scene.world->getDispatchInfo();
    EXPECT_EQ(IsSeparatedConvexPair(*pair, *scene.dispatcher, info), c.passedOver) << "gap " << c.gap;
    btCollisionDispatcher::defaultNearCallback(*pair, *scene.dispatcher, info);
    EXPECT_EQ(scene.dispatcher->getManifoldByIndexInternal(0)->getNumContacts() > 0, c.libraryAdds) << "gap " << c.gap;
  }
}

}  // namespace separated_pairs_tests
