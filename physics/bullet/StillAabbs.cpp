#include "physics/bullet/StillAabbs.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstring>

namespace Physics {

namespace {

bool SameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof(btScalar)) == 0; }
bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }
bool SameBits(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

}  // namespace

void StillAabbs::Update(btCollisionWorld& world) {
  const uint64_t epoch = s_shapesEpoch.load(std::memory_order_relaxed);
  if (epoch != m_shapesEpoch) {
    m_entries.clear();
    m_shapesEpoch = epoch;
  }
  btCollisionObjectArray& bodies = world.getCollisionObjectArray();
  const int count = bodies.size();
  m_entries.resize(static_cast<size_t>(count));
  btBroadphaseInterface* broadphase = world.getBroadphase();
  btDispatcher* dispatcher = world.getDispatcher();
  const bool all = world.getForceUpdateAllAabbs();
  for (int i = 0; i < count; ++i) {
    btCollisionObject* body = bodies[i];
    if (!all && !body->isActive()) continue;
    Entry& entry = m_entries[static_cast<size_t>(i)];
    if (IsStill(entry, *body)) {
      // The very call updateSingleAabb makes with this box.
      broadphase->setAabb(body->getBroadphaseHandle(), entry.min, entry.max, dispatcher);
      continue;
    }
    const int before = body->getActivationState();
    world.updateSingleAabb(body);
    Remember(entry, *body, before);
  }
}

bool StillAabbs::IsStill(const Entry& entry, const btCollisionObject& body) {
  const btCollisionShape* shape = body.getCollisionShape();
  return entry.body == &body && shape == entry.shape && body.getCollisionFlags() == entry.flags &&
         SameBits(body.getWorldTransform(), entry.transform) && SameBits(shape->getMargin(), entry.margin) &&
         SameBits(shape->getLocalScaling(), entry.scaling) && SameBits(gContactBreakingThreshold, entry.threshold);
}

void StillAabbs::Remember(Entry& entry, const btCollisionObject& body, int stateBefore) {
  entry.body = nullptr;
  const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
  const btCollisionShape* shape = body.getCollisionShape();
  // Only a box the library handed to the broadphase (one too large for a body that is not static is
  // refused and the body's simulation disabled instead), and only of a convex shape: a compound or a
  // mesh can change (children moved or added, triangles refitted) with its pointer, margin and scaling
  // as they were.
  if (proxy == nullptr || shape == nullptr || !shape->isConvex() || !body.isStaticOrKinematicObject() ||
      stateBefore == DISABLE_SIMULATION || body.getActivationState() == DISABLE_SIMULATION) {
    return;
  }
  entry.body = &body;
  entry.shape = shape;
  entry.flags = body.getCollisionFlags();
  entry.transform = body.getWorldTransform();
  entry.scaling = shape->getLocalScaling();
  entry.min = proxy->m_aabbMin;
  entry.max = proxy->m_aabbMax;
  entry.margin = shape->getMargin();
  entry.threshold = gContactBreakingThreshold;
}

void StillAabbsWorld::createPredictiveContacts(btScalar timeStep) {
  const int count = m_nonStaticRigidBodies.size();
  for (int i = 0; i < count; ++i) {
    const btRigidBody* body = m_nonStaticRigidBodies[i];
    // A threshold that is not zero (or not a number) lets the library's pass sweep the body.
    if (!(body->getCcdSquareMotionThreshold() == 0.0f) && body->isActive() && !body->isStaticOrKinematicObject()) {
      btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
      return;
    }
  }
  releasePredictiveContacts();
  for (int i = 0; i < count; ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

}  // namespace Physics
