#include "physics/bullet/StillAabbs.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstddef>
#include <cstring>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "physics/bullet/BulletObject.h"

namespace Physics {

namespace {

bool SameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof(btScalar)) == 0; }
bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }
#if defined(__SSE2__) && !defined(BT_USE_DOUBLE_PRECISION)
// The three rows of the basis and the origin, the three words each that make them: a row is four
// floats, whose last (unused by the library's transforms) is left out.
static_assert(sizeof(btVector3) == 16 && sizeof(btTransform) == 4 * sizeof(btVector3), "rows of four floats");
bool SameBits(const btTransform& a, const btTransform& b) {
  const auto row = [](const btTransform& t, int i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&t) + i);
  };
  const __m128i basis = _mm_and_si128(_mm_cmpeq_epi32(row(a, 0), row(b, 0)), _mm_cmpeq_epi32(row(a, 1), row(b, 1)));
  const __m128i rest = _mm_and_si128(_mm_cmpeq_epi32(row(a, 2), row(b, 2)), _mm_cmpeq_epi32(row(a, 3), row(b, 3)));
  return (_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(basis, rest))) & 7) == 7;
}
#else
bool SameBits(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}
#endif

// The members of a body that the pass reads, by their place in the library's class (protected there).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct BodyPlaces : btCollisionObject {
  // The broadphase handle, the shape, the flags and the activation state lie in this order, the
  // first and the last less than a line apart.
  static void AskForLines(const btCollisionObject* body) {
    constexpr size_t transform = offsetof(BodyPlaces, m_worldTransform);
    constexpr size_t handle = offsetof(BodyPlaces, m_broadphaseHandle);
    constexpr size_t activationEnd = offsetof(BodyPlaces, m_activationState1) + sizeof(int) - 1;
    static_assert(handle < offsetof(BodyPlaces, m_collisionShape) &&
                  offsetof(BodyPlaces, m_collisionShape) < offsetof(BodyPlaces, m_collisionFlags) &&
                  offsetof(BodyPlaces, m_collisionFlags) < activationEnd && activationEnd - handle < 64);
    const char* bytes = reinterpret_cast<const char*>(body);
    __builtin_prefetch(bytes + transform);
    __builtin_prefetch(bytes + transform + sizeof(btTransform) - 1);
    __builtin_prefetch(bytes + handle);
    __builtin_prefetch(bytes + activationEnd);
  }
};
#pragma GCC diagnostic pop

// The bodies lie apart on the heap; the pass asks for the lines of the body this many places ahead,
// so that they have come in when it gets there. Only the memory's timing changes.
constexpr int kBodiesAhead = 8;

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
    if (i + kBodiesAhead < count) BodyPlaces::AskForLines(bodies[i + kBodiesAhead]);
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

void StillAabbsWorld::synchronizeMotionStates() {
  if (m_synchronizeAllMotionStates) {
    btDiscreteDynamicsWorld::synchronizeMotionStates();
    return;
  }
  // The library's pass over the active bodies that are not static, body by body.
  const int count = m_nonStaticRigidBodies.size();
  for (int i = 0; i < count; ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isActive()) continue;
    btMotionState* state = body->getMotionState();
    if (state == nullptr || typeid(*state) != typeid(MotionState) || body->isStaticOrKinematicObject()) {
      synchronizeSingleMotionState(body);
      continue;
    }
    // The time the library's pass integrates over.
    const btScalar time = m_latencyMotionStateInterpolation && m_fixedTimeStep != 0.0f
                              ? m_localTime - m_fixedTimeStep
                              : m_localTime * body->getHitFraction();
    static_cast<MotionState*>(state)->SetInterpolatedTransform(body->getInterpolationWorldTransform(),
                                                               body->getInterpolationLinearVelocity(),
                                                               body->getInterpolationAngularVelocity(), time);
  }
}

}  // namespace Physics
