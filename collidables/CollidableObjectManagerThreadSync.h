#pragma once
// CollidableObjectManagerThreadSync: copies a collidable-object manager's body poses to the track
// objects at the engine's synchronisation point, while no physics step runs. It follows the
// manager's life: once the manager is gone it answers finished and the thread manager drops it.
#include "collidables/CollidableObjectManager.h"
#include "kiv/threads/ThreadSync.h"

class CollidableObjectManagerThreadSync : public KIV::ThreadSync, public CollidableObjectManagerLifecycleObserver {
 public:
  explicit CollidableObjectManagerThreadSync(CollidableObjectManager* manager);
  ~CollidableObjectManagerThreadSync() override;
  // A new sync in the engine allocator (as the thread manager frees it); null when memory is short.
  static CollidableObjectManagerThreadSync* Create(CollidableObjectManager* manager);

  void RunPhaseOne() override {}
  void RunPhaseTwo() override {}
  // The manager's graphics synchronisation; true (finished) once the manager is gone.
  bool Synchronize() override;
  void OnManagerDestroyed(CollidableObjectManager& manager) override;
  CollidableObjectManager* GetManager() const { return m_manager; }

 private:
  SubscriberHelper<CollidableObjectManagerLifecycleObserver> m_subscription{this};
  CollidableObjectManager* m_manager;
};
