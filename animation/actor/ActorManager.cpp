/*
 * Keeps the lists of actors, their clones and their instances, and drives the per-frame pass over
 * the instances. Actors live in groups, and CreateInstance builds from a random member of the
 * group its actor heads. UpdateActorInstances holds m_lock while the scheduler walks the manager's
 * lists and calls the installed callback; events and recorder follow after the lock is released.
 * RegisterActorInstance takes the same lock, while removal of groups and instances runs in named
 * OpenMP critical sections.
 */
#include "animation/actor/ActorManager.h"

#include <cstdlib>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Attachment.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/motion/EventManager.h"
#include "animation/recorder/Recorder.h"
#include "animation/wavelet/WaveletCache.h"

namespace AnimKit {

void ActorUpdateCallBack::OnUpdateVisibilityFlags(ActorInstance*, float) {
  MCore::LogInfo(
      "ActorUpdateCallBack::OnUpdateVisibilityFlags() - You have to implement your own ActorUpdateCallBack inherited "
      "class and use AKIT_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

void ActorUpdateCallBack::OnUpdate(ActorInstance*, float) {
  MCore::LogInfo(
      "ActorUpdateCallBack::OnUpdate() - You have to implement your own ActorUpdateCallBack inherited class and use "
      "AKIT_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

void ActorUpdateCallBack::OnRender(ActorInstance*, float) {
  MCore::LogInfo(
      "ActorUpdateCallBack::OnRender() - You have to implement your own ActorUpdateCallBack inherited class and use "
      "AKIT_ACTORMANAGER.SetCallBack( new YourCallBack() ) to activate it!");
}

// ---------------------------------------------------------------------------------------------

void SingleProcessorScheduler::Execute(float dt) {
  ActorManager* manager = GetActorManager();
  if (!manager) {
    return;
  }
  // Used without a null test below; UpdateActorInstances returns early when no callback is
  // installed, so a pass started there has one.
  ActorUpdateCallBack* callback = manager->GetCallBack();
  // Covers every registered instance, disabled and attached ones included, and finishes before the
  // first update, since UpdateRecursive asks GetIsVisible to decide on OnRender.
  for (uint32_t i = 0; i < manager->GetNumActorInstances(); ++i) {
    ActorInstance* instance = manager->GetActorInstance(i);
    instance->SetThreadIndex(0);
    callback->OnUpdateVisibilityFlags(instance, dt);
  }
  // Only roots start a walk. Attached instances are reached through their parent, so starting from
  // them too would update them twice per frame.
  for (uint32_t i = 0; i < manager->GetNumRootActorInstances(); ++i) {
    ActorInstance* instance = manager->GetRootActorInstance(i);
    if (instance->GetIsEnabled()) {
      UpdateRecursive(instance, dt);
    }
  }
}

// Finishes the instance itself before its attachments, so a parent's OnUpdate has run when its
// children's starts. A hidden instance still gets OnUpdate and still passes the walk on; only its
// own OnRender is skipped.
void SingleProcessorScheduler::UpdateRecursive(ActorInstance* instance, float dt) {
  ActorUpdateCallBack* callback = GetActorManager()->GetCallBack();
  callback->OnUpdate(instance, dt);
  if (WaveletCache* cache = GetWaveletCache()) {
    cache->Shrink(nullptr);
  }
  if (instance->GetIsVisible()) {
    callback->OnRender(instance, dt);
  }
  // Attached instances follow their parent whatever their own enabled flag.
  for (uint32_t i = 0; i < instance->GetNumAttachments(); ++i) {
    UpdateRecursive(instance->GetAttachment(i)->GetAttachedInstance(), dt);
  }
}

// ---------------------------------------------------------------------------------------------

ActorManager::ActorManager() : m_instances(603), m_groups(603), m_rootInstances(603) {
  m_groups.Reserve(400);
  // The manager owns both objects: its destructor deletes whichever callback and scheduler are
  // installed by then.
  m_callback = new ActorUpdateCallBack();
  m_scheduler = new SingleProcessorScheduler();
}

ActorManager::~ActorManager() {
  // Ends because each deleted instance leaves m_instances. Unregistering calls the scheduler, so
  // this has to come before the scheduler is deleted.
  while (!m_instances.IsEmpty()) {
    delete m_instances[0];  // unregisters itself
  }
  while (!m_groups.IsEmpty()) {
    Actor* head = (*m_groups[0])[0];
    const uint32_t before = m_groups.GetLength();
    delete head;  // its release unregisters the group
    // If deleting the head did not shrink the list, the group is dropped here; otherwise the next
    // pass would delete the same head again. UnregisterActorGroup deletes from element 1 up, so it
    // does not delete the head a second time.
    if (m_groups.GetLength() == before) {
      UnregisterActorGroup(0);
    }
  }
  // Calls Clear on the scheduler, so it must stay ahead of the deletes below.
  ClearInstanceLists();
  UnregisterAllActors();
  delete m_callback;
  delete m_scheduler;
  m_groups.Free();
}

// Collects the members in a local array and copies them into the group at the end. With numClones
// = 2 the group has length 3: the actor at 0, its clones at 1 and 2.
void ActorManager::RegisterActor(Actor* actor, uint32_t numClones) {
  MCore::Array<Actor*> members(603);
  members.Reserve(numClones + 1);
  members.Add(actor);
  for (uint32_t i = 0; i < numClones; ++i) {
    members.Add(actor->Clone(Actor::CLONE_ALL));
  }
  void* block = MCore::Allocate(sizeof(Group), 603);
  if (block == nullptr) {
    // No room for the group: the actor stays unregistered and its clones go.
    for (uint32_t i = 1; i < members.GetLength(); ++i) {
      delete members[i];
    }
    return;
  }
  // Built by placement new in memory from MCore::Allocate, which is why UnregisterActorGroup calls
  // the destructor by hand and then MCore::Free instead of using delete.
  Group* group = new (block) Group(603);
  group->CopyFrom(members);
  m_groups.Add(group);
}

// Compares group heads only, so a clone yields -1. The result travels in a variable because OpenMP
// forbids returning out of a critical block; the break leaves just the loop.
int32_t ActorManager::FindActorGroupIndex(const Actor* actor) const {
  int32_t result = -1;
#pragma omp critical(AnimKitActorGroupLookup)
  {
    for (uint32_t i = 0; i < m_groups.GetLength(); ++i) {
      if ((*m_groups[i])[0] == actor) {
        result = static_cast<int32_t>(i);
        break;
      }
    }
  }
  return result;
}

// Checks group heads only and returns the first match. A null name is replaced first, as strcmp
// needs a valid string.
int32_t ActorManager::FindActorGroupIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_groups.GetLength(); ++i) {
    if (std::strcmp((*m_groups[i])[0]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t ActorManager::FindActorGroupIndexByFileName(const char* name) const {
  for (uint32_t i = 0; i < m_groups.GetLength(); ++i) {
    if (std::strcmp((*m_groups[i])[0]->GetFileName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Unlike the index lookups, this also searches the clones.
Actor* ActorManager::FindActorByID(uint32_t id) const {
  for (const Group* g : m_groups) {
    for (Actor* a : *g) {
      if (a->GetID() == id) {
        return a;
      }
    }
  }
  return nullptr;
}

// Deletes the clones and the group but not the registered actor at element 0. The critical name
// must differ from the one in FindActorGroupIndex: the clones' destructors enter that lookup from
// inside this block, and a thread cannot re-enter a critical section it already holds. groupIndex
// must be in range.
void ActorManager::UnregisterActorGroup(uint32_t groupIndex) {
#pragma omp critical(AnimKitActorGroupRemoval)
  {
    Group* group = m_groups[groupIndex];
    // The clones' destructors look the group up again (and find none, being clones).
    for (uint32_t i = 1; i < group->GetLength(); ++i) {
      delete (*group)[i];
    }
    group->~Group();
    MCore::Free(group);
    m_groups.Remove(groupIndex);
  }
}

// Returns the index the group had before its removal, or -1 if the actor heads no group.
int32_t ActorManager::UnregisterActor(Actor* actor) {
  const int32_t index = FindActorGroupIndex(actor);
  if (index >= 0) {
    UnregisterActorGroup(static_cast<uint32_t>(index));
  }
  return index;
}

void ActorManager::UnregisterAllActors() {
  while (!m_groups.IsEmpty()) {
    UnregisterActorGroup(m_groups.GetLength() - 1);
  }
}

ActorInstance* ActorManager::CreateInstance(Actor* actor, uint32_t cloneFlags, bool initialUpdate) {
  const int32_t groupIndex = FindActorGroupIndex(actor);
  if (groupIndex < 0) {
    return nullptr;
  }
  ActorInstance* instance = nullptr;
#pragma omp critical(AnimKitInstanceCreation)
  {
    const Group& group = *m_groups[static_cast<uint32_t>(groupIndex)];
    // A group holds at least its registered actor, so the modulus is not zero. With three members
    // a draw of 7 gives 7 % 3 = 1, the first clone.
    const uint32_t member = MCore::GetRandom() % group.GetLength();
    instance = new ActorInstance(group[member], cloneFlags, initialUpdate);
  }
  return instance;
}

void ActorManager::RegisterActorInstance(ActorInstance* instance) {
  m_lock.Acquire();
  m_instances.Add(instance);
  RefreshRootList(instance);
  m_lock.Release();
}

// Matches the root list to the instance's present attachment, so it is needed again after
// attaching or detaching. Contains keeps a free instance from being listed twice.
void ActorManager::RefreshRootList(ActorInstance* instance) {
#pragma omp critical(AnimKitRootList)
  {
    if (instance->GetAttachedTo()) {
      m_rootInstances.RemoveValue(instance);
      m_scheduler->RecursiveRemoveActorInstance(instance, 0);
    } else if (!m_rootInstances.Contains(instance)) {
      m_rootInstances.Add(instance);
    }
  }
}

void ActorManager::UnregisterActorInstance(ActorInstance* instance) {
#pragma omp critical(AnimKitInstanceRemoval)
  {
    // The scheduler is told only if the instance was listed, so a repeated call does nothing.
    if (m_instances.RemoveValue(instance)) {
      m_rootInstances.RemoveValue(instance);
      m_scheduler->OnActorInstanceUnregistered(instance, 0);
    }
  }
}

void ActorManager::UnregisterActorInstanceByIndex(uint32_t position) {
#pragma omp critical(AnimKitInstanceRemoval)
  {
    // Fetched before Remove, after which the position no longer refers to this instance.
    ActorInstance* instance = m_instances[position];
    m_instances.Remove(position);
    m_rootInstances.RemoveValue(instance);
    m_scheduler->OnActorInstanceUnregistered(instance, 0);
  }
}

ActorInstance* ActorManager::FindActorInstanceByID(uint32_t id) const {
  for (ActorInstance* i : m_instances) {
    if (i->GetID() == id) {
      return i;
    }
  }
  return nullptr;
}

// Drops the list entries only; the instances are not deleted here.
void ActorManager::ClearInstanceLists() {
  m_instances.Free();
  m_rootInstances.Free();
  m_scheduler->Clear();
}

// The manager takes ownership of the new callback. The comparison keeps one that is installed
// again from being deleted and then stored. Null is accepted and halts UpdateActorInstances.
void ActorManager::SetCallBack(ActorUpdateCallBack* callback, bool deletePrevious) {
  if (deletePrevious && m_callback != callback) {
    delete m_callback;
  }
  m_callback = callback;
}

// Follows the ownership rule of SetCallBack. Instances already registered are not announced to the
// new scheduler.
void ActorManager::SetScheduler(ActorUpdateScheduler* scheduler, bool deletePrevious) {
  if (deletePrevious && m_scheduler != scheduler) {
    delete m_scheduler;
  }
  m_scheduler = scheduler;
}

void ActorManager::UpdateActorInstances(float dt) {
  if (!m_callback || !m_scheduler) {
    return;
  }
  if (WaveletCache* cache = GetWaveletCache()) {
    cache->Update(dt);
  }
  m_lock.Acquire();
  m_scheduler->Execute(dt);
  m_lock.Release();
  // Events and recorder come after the pass, so they run once the instances are updated and
  // without m_lock held.
  if (EventManager* events = GetEventManager()) {
    events->OnUpdate(dt);
  }
  if (Recorder* recorder = GetRecorder()) {
    recorder->Update(dt);
    if (recorder->IsInPlayMode() && recorder->GetRecordBlendSetupStates()) {
      recorder->PlayBackBlendSetupStates(recorder->GetPlaybackTime());
    }
  }
}

}  // namespace AnimKit
