/*
 * Holds a lifecycle subscription next to a plain manager pointer, so the pointer is cleared when
 * the manager announces its end and Synchronize can answer from that pointer alone.
 */
#include "collidables/CollidableObjectManagerThreadSync.h"

#include <new>

#include "kiv/core/Allocator.h"

CollidableObjectManagerThreadSync::CollidableObjectManagerThreadSync(CollidableObjectManager* manager)
    : m_manager(manager) {
  if (m_manager != nullptr) m_manager->SubscribeLifecycle(m_subscription);
}

CollidableObjectManagerThreadSync::~CollidableObjectManagerThreadSync() { m_subscription.UnsubscribeAll(); }

CollidableObjectManagerThreadSync* CollidableObjectManagerThreadSync::Create(CollidableObjectManager* manager) {
  // Allocation and construction are separate steps, so when the allocation fails the constructor,
  // which subscribes to the manager, does not run.
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(CollidableObjectManagerThreadSync), "", 0, "",
                                                       KIV::kAllocObject);
  return block != nullptr ? new (block) CollidableObjectManagerThreadSync(manager) : nullptr;
}

bool CollidableObjectManagerThreadSync::Synchronize() {
  if (m_manager == nullptr) return true;
  m_manager->SyncGraphics();
  return false;
}

void CollidableObjectManagerThreadSync::OnManagerDestroyed(CollidableObjectManager& manager) {
  if (&manager == m_manager) m_manager = nullptr;
}
