// The bounding-box pass that keeps the boxes of still static and kinematic bodies: a world stepped
// with it must end every step exactly as one stepped with the library's own pass, while bodies
// stand, are moved, reshaped, removed and added.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "physics/bullet/BulletObject.h"
#include "physics/bullet/StillAabbs.h"
#include "physics/tests/WorldTestSupport.h"

namespace still_aabbs_tests {

using Physics::StillAabbs;
using Physics::StillAabbsWorld;

// A box that counts how often its bounds are asked for.
class CountingBox : public btBoxShape {
 public:
  using btBoxShape::btBoxShape;
  void getAabb(const btTransform& t, btVector3& min, btVector3& max) const override {
    ++calls;
    btBoxShape::getAabb(t, min, max);
  }
  mutable int calls = 0;
};

using world_test_support::At;

// The hit fractions of the bodies in each pair the narrow phase meets, while a step is between its
// predictive contacts and its motion (which sets them to one again); null while no world records.
std::vector<btScalar>* g_hitFractions = nullptr;

void RecordingNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  if (g_hitFractions != nullptr) {
    const btBroadphaseProxy* const proxies[2] = {pair.m_pProxy0, pair.m_pProxy1};
    for (const btBroadphaseProxy* proxy : proxies) {
      g_hitFractions->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getHitFraction());
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// One world and everything in it; `still` picks the pass under test, else the library's.
struct Scene {
  explicit Scene(bool still) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&configuration);
    dispatcher->setNearCallback(RecordingNearCallback);
    if (still) {
      world = std::make_unique<StillAabbsWorld>(dispatcher.get(), &broadphase, &solver, &configuration);
    } else {
      world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &configuration);
    }
    world->setForceUpdateAllAabbs(false);
    // Static stand-ins as plain collision objects, active as the library leaves them.
    for (int i = 0; i < 4; ++i) {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(&plank);
      object->setWorldTransform(At(float(i) * 1.5f, 0.0f, 0.0f));
      object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      world->addCollisionObject(object.get(), 2, 0xFFFD);
      objects.push_back(std::move(object));
    }
    // Far below the others and too large for a body that is not static.
    auto huge = std::make_unique<btCollisionObject>();
    huge->setCollisionShape(&slab);
    huge->setWorldTransform(At(0.0f, -1.0e7f, 0.0f));
    huge->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world->addCollisionObject(huge.get(), 2, 0xFFFD);
    objects.push_back(std::move(huge));
    kinematicCone = AddKinematic(&cone, At(2.0f, 1.0f, 1.2f));
    kinematicBox = AddKinematic(&post, At(-1.5f, 0.5f, 0.0f));
    for (int i = 0; i < 3; ++i) AddBall(At(float(i) * 1.4f, 2.0f + float(i), 0.3f));
  }

  ~Scene() {
    gContactBreakingThreshold = threshold;
    for (auto& body : bodies) world->removeRigidBody(body.get());
    for (auto& object : objects) world->removeCollisionObject(object.get());
  }

  btRigidBody* AddKinematic(btCollisionShape* shape, const btTransform& t) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
    info.m_startWorldTransform = t;
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(body.get(), 2, 0xFFFD);
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }

  btRigidBody* AddBall(const btTransform& t) {
    btVector3 inertia;
    ball.calculateLocalInertia(1.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &ball, inertia);
    info.m_startWorldTransform = t;
    auto body = std::make_unique<btRigidBody>(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(body.get(), 1, 0xFFFF);
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }

  void RemoveBody(btRigidBody* body) {
    world->removeRigidBody(body);
    for (auto it = bodies.begin(); it != bodies.end(); ++it) {
      if (it->get() == body) {
        bodies.erase(it);
        return;
      }
    }
  }

  // The world's state as words: bodies, proxies, stage lists, counters and pairs, in their orders.
  std::vector<uint32_t> Words() {
    std::vector<uint32_t> out;
    auto put = [&](const void* data, size_t size) { world_test_support::PutWords(out, data, size); };
    auto vector = [&](const btVector3& v) { world_test_support::PutVector(out, v); };
    const btCollisionObjectArray& all = world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      const btCollisionObject* object = all[i];
      out.push_back(uint32_t(object->getActivationState()));
      vector(object->getWorldTransform().getOrigin());
      for (int r = 0; r < 3; ++r) vector(object->getWorldTransform().getBasis()[r]);
      if (const btRigidBody* body = btRigidBody::upcast(object)) {
        vector(body->getLinearVelocity());
        vector(body->getAngularVelocity());
        const btScalar hit = body->getHitFraction();
        put(&hit, sizeof(hit));
      }
      const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
      out.push_back(uint32_t(proxy->m_uniqueId));
      out.push_back(uint32_t(proxy->stage));
      vector(proxy->m_aabbMin);
      vector(proxy->m_aabbMax);
      vector(proxy->leaf->volume.Mins());
      vector(proxy->leaf->volume.Maxs());
    }
    for (const btDbvtProxy* root : broadphase.m_stageRoots) {
      for (const btDbvtProxy* p = root; p != nullptr; p = p->links[1]) out.push_back(uint32_t(p->m_uniqueId));
      out.push_back(~0u);
    }
    out.push_back(broadphase.m_updates_call);
    out.push_back(broadphase.m_updates_done);
    out.push_back(uint32_t(broadphase.m_stageCurrent));
    out.push_back(uint32_t(broadphase.m_sets[0].m_leaves));
    out.push_back(uint32_t(broadphase.m_sets[1].m_leaves));
    const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      out.push_back(uint32_t(pairs[i].m_pProxy0->m_uniqueId));
      out.push_back(uint32_t(pairs[i].m_pProxy1->m_uniqueId));
    }
    out.push_back(uint32_t(dispatcher->getNumManifolds()));
    return out;
  }

  btDefaultCollisionConfiguration configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  CountingBox plank{btVector3(0.7f, 0.1f, 0.7f)};
  btBoxShape post{btVector3(0.2f, 0.5f, 0.2f)};
  btConeShape cone{0.3f, 0.8f};
  btSphereShape ball{0.25f};
  btBoxShape slab{btVector3(1.0e6f, 1.0e6f, 1.0e6f)};
  btBoxShape mirrored{btVector3(-0.3f, 0.5f, 0.2f)};  // a negative half extent: its box is inverted in x
  const btScalar threshold = gContactBreakingThreshold;  // put back when the scene goes
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* kinematicCone = nullptr;
  btRigidBody* kinematicBox = nullptr;
  btRigidBody* thrown = nullptr;
};

// What happens to both worlds at a step: the kept boxes must follow each change.
void Change(Scene& scene, int step) {
  switch (step) {
    case 30:  // a kinematic body moved by its owner, then left at its new place
      scene.kinematicCone->setWorldTransform(At(0.5f, 0.4f, 0.2f));
      break;
    case 32:  // the kinematic box turned in place about x, then y, then z: each turn leaves one row of
    case 34:  // its basis and its origin as they were
    case 36: {
      btTransform turned = scene.kinematicBox->getWorldTransform();
      const btVector3 axes[3] = {btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)};
      turned.setBasis(btMatrix3x3(btQuaternion(axes[(step - 32) / 2], SIMD_PI / 4)) * turned.getBasis());
      scene.kinematicBox->setWorldTransform(turned);
      break;
    }
    case 50:  // a margin changed on a shape in use
      scene.cone.setMargin(0.1f);
      break;
    case 60:  // a scaling changed on a shape in use
      scene.post.setLocalScaling(btVector3(1.5f, 1.0f, 1.5f));
      break;
    case 70:  // a shape rebuilt in place, at the same address and scaling, with the shape epoch noted
      scene.post.~btBoxShape();
      new (&scene.post) btBoxShape(btVector3(0.2f, 0.9f, 0.2f));  // the same safe margin as before
      scene.post.setLocalScaling(btVector3(1.5f, 1.0f, 1.5f));
      StillAabbs::NoteShapesChanged();
      break;
    case 90:  // bodies leave and join: the array's indices shift
      scene.RemoveBody(scene.kinematicBox);
      scene.kinematicBox = scene.AddKinematic(&scene.post, At(3.0f, 0.3f, -0.4f));
      scene.AddBall(At(4.0f, 3.0f, 0.0f));
      break;
    case 110:  // a static stand-in moved and measured by its owner, as the ragdolls' world does
      scene.objects[1]->setWorldTransform(At(1.5f, -0.05f, 0.1f));
      scene.world->updateSingleAabb(scene.objects[1].get());
      break;
    case 115:  // a kinematic body that may sleep put to sleep for a few steps...
      scene.kinematicCone->forceActivationState(ISLAND_SLEEPING);
      break;
    case 125:  // ...and woken where it slept
      scene.kinematicCone->activate(true);
      break;
    case 130:  // every box grows with the contact threshold...
      gContactBreakingThreshold = 2.5f * scene.threshold;
      break;
    case 134:  // ...and shrinks back with it
      gContactBreakingThreshold = scene.threshold;
      break;
    case 138: {  // a plank's box set straight in the broadphase, its transform left as it was
      btBroadphaseProxy* proxy = scene.objects[2]->getBroadphaseHandle();
      const btVector3 grow(0.5f, 0.5f, 0.5f);
      scene.broadphase.setAabb(proxy, proxy->m_aabbMin - grow, proxy->m_aabbMax + grow, scene.dispatcher.get());
      break;
    }
    case 142:  // the huge static body made kinematic: its box is refused and its simulation disabled
      scene.objects[4]->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      break;
    case 146:  // a kinematic body given a mirrored box, which no leaf volume intersects
      scene.kinematicBox->setCollisionShape(&scene.mirrored);
      break;
    case 150:  // a ball thrown at a plank fast enough to pass it, swept by its motion threshold...
      scene.thrown = scene.AddBall(At(1.5f, 2.5f, 0.1f));
      scene.thrown->setCcdMotionThreshold(0.05f);
      scene.thrown->setCcdSweptSphereRadius(0.2f);
      scene.thrown->setLinearVelocity(btVector3(0.0f, -90.0f, 0.0f));
      break;
    case 152:  // ...then, just after its sweep made predictive contacts, no longer swept: those contacts
               // go, and a hit fraction left below one is reset
      scene.thrown->setCcdMotionThreshold(0.0f);
      scene.thrown->setHitFraction(0.5f);
      break;
    default:
      break;
  }
}

TEST(StillAabbs, TheWorldEndsEveryStepAsWithTheLibrarysOwnPass) {
  Scene library(false);
  Scene kept(true);
  int savedWhileStill = 0;  // measures of the planks the library's pass made and the kept one did not
  bool slept = false;
  for (int step = 0; step < 170; ++step) {
    Change(library, step);
    Change(kept, step);
    const int libraryBefore = library.plank.calls, keptBefore = kept.plank.calls;
    std::vector<btScalar> libraryFractions, keptFractions;
    g_hitFractions = &libraryFractions;
    library.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    g_hitFractions = &keptFractions;
    kept.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    g_hitFractions = nullptr;
    ASSERT_EQ(libraryFractions, keptFractions) << "hit fractions seen by the narrow phase at step " << step;
    if (step > 0 && step < 70) {
      savedWhileStill += (library.plank.calls - libraryBefore) - (kept.plank.calls - keptBefore);
    }
    ASSERT_EQ(library.Words(), kept.Words()) << "after step " << step;
    if (step == 124) slept = library.kinematicCone->getActivationState() == ISLAND_SLEEPING;
    if (step == 146) {
      const btBroadphaseProxy* proxy = library.kinematicBox->getBroadphaseHandle();
      EXPECT_GT(proxy->m_aabbMin.x(), proxy->m_aabbMax.x()) << "the mirrored box is inverted";
    }
  }
  EXPECT_TRUE(slept) << "the kinematic body slept until it was woken";
  EXPECT_EQ(library.objects[4]->getActivationState(), DISABLE_SIMULATION) << "the huge box was refused";
  EXPECT_GT(library.dispatcher->getNumManifolds(), 0) << "the balls meet the planks";
  // Until the shapes change the four planks are measured only when they join (and by the contacts,
  // as in the library's world).
  EXPECT_EQ(savedWhileStill, 4 * 69);
}


// Bodies whose motion states are read as the library's motion-state pass left them, in a world
// stepped with the kept transforms beside one stepped with the library's pass: spinning fast and
// hardly at all, falling asleep on a ground, kinematic, under another kind of motion state, without
// one; with whole steps, steps between and across whole steps, variable steps and the pass over every
// body. The states are read only at some steps, so a kept transform is also replaced unread.
TEST(StillAabbs, MotionStatesReadAsTheLibrarysPassSetThem) {
  struct Run {
    const char* what;
    int maxSubSteps;
    bool all;
  };
  const Run runs[] = {{"fixed steps", 4, false}, {"variable steps", 0, false}, {"every body", 4, true}};
  for (const Run& run : runs) {
    struct Side {
      btDefaultCollisionConfiguration configuration;
      btCollisionDispatcher dispatcher{&configuration};
      btDbvtBroadphase broadphase;
      btSequentialImpulseConstraintSolver solver;
      std::unique_ptr<btDiscreteDynamicsWorld> world;
      btBoxShape ground{btVector3(20.0f, 0.5f, 20.0f)};
      btSphereShape ball{0.25f};
      btBoxShape crate{btVector3(0.3f, 0.2f, 0.4f)};
      std::vector<std::unique_ptr<btMotionState>> states;
      std::vector<std::unique_ptr<btRigidBody>> bodies;
      std::vector<Physics::MotionState*> ours;  // by body, null where the body has none of ours

      btRigidBody* Add(btCollisionShape* shape, float mass, const btTransform& at, int kind) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btMotionState* state = nullptr;
        Physics::MotionState* mine = nullptr;
        if (kind == 0) {
          auto made = std::make_unique<Physics::MotionState>(KIV::GVector3{0.1f, -0.2f, 0.05f});
          made->setWorldTransform(at);
          mine = made.get();
          states.push_back(std::move(made));
          state = mine;
        } else if (kind == 1) {
          states.push_back(std::make_unique<btDefaultMotionState>(at));
          state = states.back().get();
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, state, shape, inertia);
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world->addRigidBody(bodies.back().get());
        ours.push_back(mine);
        return bodies.back().get();
      }

      explicit Side(bool still, bool all) {
        if (still) {
          world = std::make_unique<StillAabbsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        } else {
          world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        }
        world->setSynchronizeAllMotionStates(all);
        Add(&ground, 0.0f, At(0.0f, -0.5f, 0.0f), 0);
        btRigidBody* spinning = Add(&crate, 2.0f, At(0.0f, 3.0f, 0.0f, 0.3f), 0);
        spinning->setAngularVelocity(btVector3(40.0f, -25.0f, 60.0f));
        spinning->setLinearVelocity(btVector3(1.0f, 4.0f, -2.0f));
        spinning->setActivationState(DISABLE_DEACTIVATION);
        btRigidBody* creeping = Add(&crate, 1.0f, At(4.0f, 6.0f, 1.0f, -1.1f), 0);
        creeping->setAngularVelocity(btVector3(0.0004f, 0.0002f, -0.0003f));
        creeping->setDamping(0.0f, 0.0f);
        creeping->setActivationState(DISABLE_DEACTIVATION);
        Add(&ball, 1.0f, At(-3.0f, 0.26f, 2.0f), 0);  // resting on the ground: falls asleep
        btRigidBody* carried = Add(&crate, 0.0f, At(2.0f, 2.0f, -3.0f), 0);
        carried->setCollisionFlags(carried->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        carried->setActivationState(DISABLE_DEACTIVATION);
        btRigidBody* other = Add(&ball, 1.0f, At(1.0f, 5.0f, 1.0f), 1);
        other->setAngularVelocity(btVector3(3.0f, 0.0f, 1.0f));
        Add(&ball, 1.0f, At(-1.0f, 7.0f, -1.0f), 2);
      }
      ~Side() {
        for (auto& body : bodies) world->removeRigidBody(body.get());
      }

      std::vector<uint32_t> Read() const {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < bodies.size(); ++i) {
          out.push_back(uint32_t(bodies[i]->getActivationState()));
          btTransform t;
          if (bodies[i]->getMotionState() != nullptr) {
            bodies[i]->getMotionState()->getWorldTransform(t);
            world_test_support::PutVector(out, t.getOrigin());
            for (int r = 0; r < 3; ++r) world_test_support::PutVector(out, t.getBasis()[r]);
          }
          if (ours[i] != nullptr) {
            KIV::GMatrix m;
            ours[i]->GetRenderMatrix(m);
            world_test_support::PutWords(out, &m, sizeof m);
            const btTransform& kept = ours[i]->GetPhysicsTransform();
            world_test_support::PutVector(out, kept.getOrigin());
          }
        }
        return out;
      }
    };
    Side library(false, run.all), still(true, run.all);
    const btScalar steps[] = {1.0f / 60.0f, 1.0f / 45.0f, 1.0f / 200.0f, 1.0f / 60.0f, 1.0f / 25.0f, 1.0f / 90.0f};
    for (int step = 0; step < 240; ++step) {
      const btScalar dt = steps[step % 6];
      library.world->stepSimulation(dt, run.maxSubSteps, 1.0f / 60.0f);
      still.world->stepSimulation(dt, run.maxSubSteps, 1.0f / 60.0f);
      if (step % 3 == 1) continue;  // left unread
      ASSERT_EQ(still.Read(), library.Read()) << run.what << ", step " << step;
    }
    EXPECT_EQ(still.bodies[3]->getActivationState(), ISLAND_SLEEPING) << run.what << ": the resting ball sleeps";
  }
}

}  // namespace still_aabbs_tests
