#pragma once
// The kit's registry of actors (in groups with their clones) and actor instances, and the driver of
// the per-frame update through the installed callback and the update scheduler.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Lock.h"

namespace AnimKit {

class Actor;
class ActorInstance;

// What the game does with each instance per frame. This base only logs that it must be replaced.
class ActorUpdateCallBack {
 public:
  MCORE_MEMORYOBJECTCATEGORY(603)
  virtual ~ActorUpdateCallBack() = default;
  virtual void OnUpdateVisibilityFlags(ActorInstance* instance, float timeDelta);
  virtual void OnUpdate(ActorInstance* instance, float timeDelta);
  virtual void OnRender(ActorInstance* instance, float timeDelta);
};

class ActorUpdateScheduler {
 public:
  MCORE_MEMORYOBJECTCATEGORY(604)
  virtual ~ActorUpdateScheduler() = default;
  virtual const char* GetTypeString() const = 0;
  virtual uint32_t GetType() const = 0;
  virtual void Execute(float timeDelta) = 0;
  virtual void Clear() = 0;
  virtual void ReservedA() {}
  virtual void ReservedB() {}
  virtual void ReservedC() {}
  virtual uint32_t GetConstant() const { return 1; }
  virtual void RecursiveInsertActorInstance(ActorInstance* instance, uint32_t startIndex) = 0;
  virtual void RecursiveRemoveActorInstance(ActorInstance* instance, uint32_t startIndex) = 0;
  virtual uint32_t OnActorInstanceUnregistered(ActorInstance* instance, uint32_t value) = 0;
};

// Everything on the calling thread: visibility of every instance, then each enabled root with its
// attachments, depth first.
class SingleProcessorScheduler : public ActorUpdateScheduler {
 public:
  const char* GetTypeString() const override { return "SingleProcessorScheduler"; }
  uint32_t GetType() const override { return 1; }
  void Execute(float timeDelta) override;
  void Clear() override {}
  void RecursiveInsertActorInstance(ActorInstance*, uint32_t) override {}
  void RecursiveRemoveActorInstance(ActorInstance*, uint32_t) override {}
  uint32_t OnActorInstanceUnregistered(ActorInstance*, uint32_t) override { return 0; }

 private:
  void UpdateRecursive(ActorInstance* instance, float timeDelta);
};

class ActorManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(603)

  ActorManager();
  ~ActorManager();
  ActorManager(const ActorManager&) = delete;
  ActorManager& operator=(const ActorManager&) = delete;

  // Actor groups: element 0 is the registered actor, the others its clones (owned by the manager).
  void RegisterActor(Actor* actor, uint32_t numClones);
  int32_t FindActorGroupIndex(const Actor* actor) const;
  int32_t FindActorGroupIndexByName(const char* name) const;
  int32_t FindActorGroupIndexByFileName(const char* name) const;
  Actor* FindActorByID(uint32_t id) const;
  void UnregisterActorGroup(uint32_t groupIndex);
  int32_t UnregisterActor(Actor* actor);
  void UnregisterAllActors();
  uint32_t GetNumActorGroups() const { return m_groups.GetLength(); }
  uint32_t GetActorGroupSize(uint32_t group) const { return m_groups[group]->GetLength(); }
  Actor* GetActorGroupMember(uint32_t group, uint32_t member) const { return (*m_groups[group])[member]; }

  // Null when the actor heads no group; draws one value from rand to pick the group member.
  ActorInstance* CreateInstance(Actor* actor, uint32_t cloneFlags, bool initialUpdate);
  void RegisterActorInstance(ActorInstance* instance);
  void RefreshRootList(ActorInstance* instance);
  void UnregisterActorInstance(ActorInstance* instance);
  void UnregisterActorInstanceByIndex(uint32_t position);
  ActorInstance* FindActorInstanceByID(uint32_t id) const;
  uint32_t GetNumActorInstances() const { return m_instances.GetLength(); }
  ActorInstance* GetActorInstance(uint32_t i) const { return m_instances[i]; }
  uint32_t GetNumRootActorInstances() const { return m_rootInstances.GetLength(); }
  ActorInstance* GetRootActorInstance(uint32_t i) const { return m_rootInstances[i]; }
  void ClearInstanceLists();

  void SetCallBack(ActorUpdateCallBack* callback, bool deletePrevious);
  ActorUpdateCallBack* GetCallBack() const { return m_callback; }
  void SetScheduler(ActorUpdateScheduler* scheduler, bool deletePrevious);
  ActorUpdateScheduler* GetScheduler() const { return m_scheduler; }

  // The frame update; nothing advances while no callback is installed.
  void UpdateActorInstances(float timeDelta);

 private:
  using Group = MCore::Array<Actor*>;

  MCore::Array<ActorInstance*> m_instances;
  MCore::Array<Group*> m_groups;
  MCore::Array<ActorInstance*> m_rootInstances;
  ActorUpdateCallBack* m_callback = nullptr;
  ActorUpdateScheduler* m_scheduler = nullptr;
  MCore::Lock m_lock;
};

}  // namespace AnimKit
