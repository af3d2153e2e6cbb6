#include "physics/bullet/SeparatedPairs.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletCollisionCommon.h>

#include <typeinfo>

#include "physics/bullet/TerrainCollision.h"

namespace Physics {

namespace {

// Far above the rounding of support points and transforms on a track (float positions within some
// kilometres), far below a gap worth testing.
constexpr btScalar kSafety = 0.01f;

// The gap between the two cores along a unit axis pointing from a's side to b's. Each support point
// is a point of its core, so no core point lies nearer the other.
btScalar CoreGap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                 const btVector3& axis) {
  const btVector3 onA = ta(a.localGetSupportVertexWithoutMarginNonVirtual(axis * ta.getBasis()));
  const btVector3 onB = tb(b.localGetSupportVertexWithoutMarginNonVirtual(-axis * tb.getBasis()));
  return (onB - onA).dot(axis);
}

bool AnyNegative(const btVector3& v) { return v.x() < 0.0f || v.y() < 0.0f || v.z() < 0.0f; }

// Whether a support point of the shape may lie on its far side: a negative scaling, or a box or
// cylinder made with a negative half extent, flips the side its support is taken from.
bool Mirrored(const btConvexShape& shape) {
  if (AnyNegative(shape.getLocalScaling())) return true;
  const int type = shape.getShapeType();
  if (type != BOX_SHAPE_PROXYTYPE && type != CYLINDER_SHAPE_PROXYTYPE) return false;
  return AnyNegative(static_cast<const btConvexInternalShape&>(shape).getImplicitShapeDimensions());
}

// Whether the cores stand more than `reach` apart along the line between the origins or, for bodies
// side by side and a little ahead, along either body's own first axis; a box's other two axes are its
// remaining face normals, so a box standing beside the track is also tried along those.
bool CoresApart(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                btScalar reach) {
  const btVector3 between = tb.getOrigin() - ta.getOrigin();
  const btScalar length2 = between.length2();
  if (!(length2 > SIMD_EPSILON)) return false;
  if (CoreGap(a, ta, b, tb, between / btSqrt(length2)) > reach) return true;
  // An axis turned towards b's side, so that a gap along it is a positive one.
  auto apartAlong = [&](const btVector3& axis) {
    return CoreGap(a, ta, b, tb, axis.dot(between) < 0.0f ? -axis : axis) > reach;
  };
  const btTransform* const bodies[2] = {&ta, &tb};
  for (const btTransform* t : bodies) {
    if (apartAlong(t->getBasis().getColumn(0))) return true;
  }
  const btConvexShape* const shapes[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    if (shapes[i]->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
    if (apartAlong(bodies[i]->getBasis().getColumn(1)) || apartAlong(bodies[i]->getBasis().getColumn(2))) return true;
  }
  return false;
}

}  // namespace

bool IsSeparatedConvexPair(const btBroadphasePair& pair, const btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btCollisionShape* shapeA = a->getCollisionShape();
  const btCollisionShape* shapeB = b->getCollisionShape();
  const auto* configuration = static_cast<const btAdjCollisionConfiguration*>(dispatcher.getCollisionConfiguration());
  // Asked first, before the pair's algorithm is made, so the perturbation count it copies is seen.
  if (!configuration->IsPlainConvexPair(shapeA->getShapeType(), shapeB->getShapeType())) return false;
  if (pair.m_algorithm == nullptr || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE) return false;
  // The algorithm made for the pair, whatever the shapes are now.
  if (typeid(*pair.m_algorithm) != typeid(btConvexConvexAlgorithm)) return false;
  const btPersistentManifold* manifold = static_cast<btConvexConvexAlgorithm*>(pair.m_algorithm)->getManifold();
  // The first test makes the manifold, and points kept in it are refreshed by every test.
  if (manifold == nullptr || manifold->getNumContacts() != 0) return false;
  const auto* convexA = static_cast<const btConvexShape*>(shapeA);
  const auto* convexB = static_cast<const btConvexShape*>(shapeB);
  if (Mirrored(*convexA) || Mirrored(*convexB)) return false;
  const btScalar reach = convexA->getMarginNonVirtual() + convexB->getMarginNonVirtual() +
                         manifold->getContactBreakingThreshold() + kSafety;
  return CoresApart(*convexA, a->getWorldTransform(), *convexB, b->getWorldTransform(), reach);
}

void SeparatedPairsNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
  // The library's near callback, step for step, with a separated pair passed over once the dispatcher
  // has said it needs a test, so that question is asked once and a pair needing none costs no support
  // points.
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!dispatcher.needsCollision(a, b) || IsSeparatedConvexPair(pair, dispatcher, info)) return;
  const btCollisionObjectWrapper wrapA(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
  const btCollisionObjectWrapper wrapB(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
  // The dispatcher keeps the algorithm in the pair.
  if (pair.m_algorithm == nullptr) {
    pair.m_algorithm = dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  }
  if (pair.m_algorithm == nullptr) return;
  btManifoldResult result(&wrapA, &wrapB);
  if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
    pair.m_algorithm->processCollision(&wrapA, &wrapB, info, &result);
  } else {
    const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(a, b, info, &result);
    if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
  }
}

}  // namespace Physics
