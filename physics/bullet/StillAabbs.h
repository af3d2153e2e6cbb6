#pragma once
// The library's per-step pass over the bounding boxes of a world's active bodies, without measuring
// again the shapes of static and kinematic bodies that stand still (track objects, the ragdolls'
// stand-ins): the box last measured for such a body is handed to the broadphase as the library's pass
// would hand it, so the broadphase does its own work with it and ends each pass as after the library's.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Physics {

class StillAabbs {
 public:
  // What btCollisionWorld::updateAabbs does.
  void Update(btCollisionWorld& world);
  // Drops every kept box (bodies joined or left the world).
  void Forget() { m_entries.clear(); }

  // A shape was rebuilt in place (new dimensions at the same address): every kept box is measured again.
  static void NoteShapesChanged() { s_shapesEpoch.fetch_add(1, std::memory_order_relaxed); }

 private:
  // The inputs of a body's box and the box the library's pass handed the broadphase for them.
  struct Entry {
    const btCollisionObject* body = nullptr;
    const btCollisionShape* shape = nullptr;
    int flags = 0;  // the collision flags: whether the box reaches the broadphase depends on them
    btTransform transform;
    btVector3 scaling;
    btVector3 min, max;
    btScalar margin = 0.0f;
    btScalar threshold = 0.0f;
  };
  // True when the library's pass would measure the body's box as the kept one.
  static bool IsStill(const Entry& entry, const btCollisionObject& body);
  static void Remember(Entry& entry, const btCollisionObject& body, int stateBefore);

  std::vector<Entry> m_entries;  // by the body's index in the world's array
  uint64_t m_shapesEpoch = 0;
  static inline std::atomic<uint64_t> s_shapesEpoch{0};
};

// A world whose bounding-box pass is StillAabbs'; bodies joining or leaving drop the kept boxes.
// Its predictive contact pass predicts no motion while no moving body has a motion threshold (the
// bikes and track objects have none): the library's pass would then only set every hit fraction to one.
// Its motion-state pass hands a Physics::MotionState the inputs of the transform the library's pass
// would integrate for it, which that state makes only when read.
class StillAabbsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void updateAabbs() override { m_aabbs.Update(*this); }
  void createPredictiveContacts(btScalar timeStep) override;
  void synchronizeMotionStates() override;
  void addCollisionObject(btCollisionObject* body, int group, int mask) override {
    m_aabbs.Forget();
    btDiscreteDynamicsWorld::addCollisionObject(body, group, mask);
  }
  void removeCollisionObject(btCollisionObject* body) override {
    m_aabbs.Forget();
    btDiscreteDynamicsWorld::removeCollisionObject(body);
  }
  void addRigidBody(btRigidBody* body) override {
    m_aabbs.Forget();
    btDiscreteDynamicsWorld::addRigidBody(body);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    m_aabbs.Forget();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  }
  void removeRigidBody(btRigidBody* body) override {
    m_aabbs.Forget();
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }

 private:
  StillAabbs m_aabbs;
};

}  // namespace Physics
