#include "physics/bullet/StillAabbs.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <cstring>

namespace Physics {

namespace {

bool SameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof(btScalar)) == 0; }
bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }
bool SameBits(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

// The broadphase's own moves of a proxy between its stage lists (listremove and listappend there).
void Unlink(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0] != nullptr) {
    item->links[0]->links[1] = item->links[1];
  } else {
    list = item->links[1];
  }
  if (item->links[1] != nullptr) item->links[1]->links[0] = item->links[0];
}

void Link(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list != nullptr) list->links[0] = item;
  list = item;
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
  auto* broadphase = dynamic_cast<btDbvtBroadphase*>(world.getBroadphase());
  const bool all = world.getForceUpdateAllAabbs();
  for (int i = 0; i < count; ++i) {
    btCollisionObject* body = bodies[i];
    if (!all && !body->isActive()) continue;
    Entry& entry = m_entries[static_cast<size_t>(i)];
    if (broadphase != nullptr && TakeStill(entry, *body, *broadphase)) continue;
    const int before = body->getActivationState();
    world.updateSingleAabb(body);
    Remember(entry, *body, before);
  }
}

bool StillAabbs::TakeStill(const Entry& entry, btCollisionObject& body, btDbvtBroadphase& broadphase) const {
  if (entry.body != &body || !body.isStaticOrKinematicObject()) return false;
  const btCollisionShape* shape = body.getCollisionShape();
  if (shape != entry.shape || !SameBits(body.getWorldTransform(), entry.transform) ||
      !SameBits(shape->getMargin(), entry.margin) || !SameBits(shape->getLocalScaling(), entry.scaling) ||
      !SameBits(gContactBreakingThreshold, entry.threshold)) {
    return false;
  }
  auto* proxy = static_cast<btDbvtProxy*>(body.getBroadphaseHandle());
  if (proxy == nullptr || proxy->leaf == nullptr || proxy->stage == btDbvtBroadphase::STAGECOUNT ||
      !SameBits(proxy->m_aabbMin, entry.min) || !SameBits(proxy->m_aabbMax, entry.max)) {
    return false;
  }
  // The box is the one the broadphase holds and its leaf contains it: setAabb would count the call,
  // leave the tree as it is and move the proxy to the current stage, so that is all done here.
  if (!proxy->leaf->volume.Contain(btDbvtVolume::FromMM(entry.min, entry.max))) return false;
  ++broadphase.m_updates_call;
  Unlink(proxy, broadphase.m_stageRoots[proxy->stage]);
  proxy->stage = broadphase.m_stageCurrent;
  Link(proxy, broadphase.m_stageRoots[broadphase.m_stageCurrent]);
  return true;
}

void StillAabbs::Remember(Entry& entry, const btCollisionObject& body, int stateBefore) const {
  entry.body = nullptr;
  const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
  const btCollisionShape* shape = body.getCollisionShape();
  // Only a box the library handed to the broadphase: one too large for a moving body is refused and
  // the body's simulation disabled instead.
  if (proxy == nullptr || shape == nullptr || !shape->isConvex() || !body.isStaticOrKinematicObject() ||
      stateBefore == DISABLE_SIMULATION || body.getActivationState() == DISABLE_SIMULATION) {
    return;
  }
  entry.body = &body;
  entry.shape = shape;
  entry.transform = body.getWorldTransform();
  entry.scaling = shape->getLocalScaling();
  entry.min = proxy->m_aabbMin;
  entry.max = proxy->m_aabbMax;
  entry.margin = shape->getMargin();
  entry.threshold = gContactBreakingThreshold;
}

}  // namespace Physics
