/*
 * Keeps the lists of motions and motion sets and, on removal, detaches an object from its users
 * before it goes. Finders walk a list from the front and return the first match; the name, id and
 * pointer removers end in the overload that takes an index, which does the work. For a motion that
 * overload ends its instances, clears the set entries that point to it and resets the motion
 * nodes; for a set it clears the references held by the parent and by blend-setup instances.
 * Deletion comes after the lock is released, because destructors can call back into this class.
 */
#include "animation/motion/MotionManager.h"

#include <strings.h>

#include <cstring>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/motion/MotionSet.h"

namespace AnimKit {

MotionManager* GetMotionManager() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetMotionManager() : nullptr;
}

// Both arrays use the memory category that the class itself declares. Room for 400 motions is set
// aside up front, while the set list gets no reservation.
MotionManager::MotionManager() : m_motions(312), m_motionSets(312) { m_motions.Reserve(400); }

// No lock is held while deleting: the destructor of a registered MotionSet takes the motion lock
// through Lock(), which is not re-entrant. Each round reads slot 0 afresh because one delete can
// take several entries out of a list.
MotionManager::~MotionManager() {
  while (!m_motions.IsEmpty()) {
    Motion* m = m_motions[0];
    const uint32_t before = m_motions.GetLength();
    delete m;  // removes itself
    if (m_motions.GetLength() == before) {
      m_motions.Remove(0);  // one that does not unregister itself
    }
  }
  m_motions.Free();
  while (!m_motionSets.IsEmpty()) {
    MotionSet* set = m_motionSets[0];
    const uint32_t before = m_motionSets.GetLength();
    delete set;  // removes itself (and its registered children)
    // An unchanged length means the set did not take itself out; without dropping its slot here,
    // the next round would delete the same pointer again.
    if (m_motionSets.GetLength() == before) {
      m_motionSets.Remove(0);
    }
  }
  m_motionSets.Free();
}

// Null is refused as well, so the finders can dereference the listed motions without a check.
void MotionManager::AddMotion(Motion* motion) {
  MCore::LockGuard guard(m_motionLock);
  // One entry per object: a second entry would outlive the motion's own removal.
  if (motion && FindIndex(motion) < 0) {
    m_motions.Add(motion);
  }
}

int32_t MotionManager::FindIndex(const Motion* motion) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (m_motions[i] == motion) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MotionManager::FindMotionIndexByFileName(const char* fileName) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    // strcmp cannot take null, so a null argument is replaced before the comparison.
    if (std::strcmp(m_motions[i]->GetFileName(), fileName ? fileName : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

Motion* MotionManager::FindMotionByFileName(const char* fileName) const {
  const int32_t i = FindMotionIndexByFileName(fileName);
  return i < 0 ? nullptr : m_motions[static_cast<uint32_t>(i)];
}

int32_t MotionManager::FindMotionIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (std::strcmp(m_motions[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MotionManager::FindMotionIndexByID(uint32_t id) const {
  for (uint32_t i = 0; i < m_motions.GetLength(); ++i) {
    if (m_motions[i]->GetID() == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

Motion* MotionManager::FindMotionByID(uint32_t id) const {
  const int32_t i = FindMotionIndexByID(id);
  return i < 0 ? nullptr : m_motions[static_cast<uint32_t>(i)];
}

// The index is not checked and must be below GetNumMotions(). The calling thread must not hold the
// motion lock, since it is taken here.
void MotionManager::RemoveMotion(uint32_t index, bool deleteIt) {
  Motion* motion = nullptr;
  {
    MCore::LockGuard guard(m_motionLock);
    motion = m_motions[index];
    // Users are detached while the motion is still alive and listed; nothing called up to the
    // removal below may change m_motions, or the index would name another motion.
    ReleaseMotionInstances(motion);
    for (MotionSet* set : m_motionSets) {
      for (uint32_t e = 0; e < set->GetNumMotionEntries(); ++e) {
        MotionSetEntry* entry = set->GetMotionEntry(e);
        if (entry->GetMotion() == motion) {
          // With no motion and no failure mark the entry is back in the state from which
          // MotionSet::LoadEntry loads, so a later lookup on demand can bring the motion back.
          entry->SetMotion(nullptr);
          entry->SetLoadFailed(0);
        }
      }
    }
    ResetMotionNodes();
    m_motions.Remove(index);
  }
  if (deleteIt) {
    // Destroyed outside the lock: its destructor must not remove it a second time.
    motion->SetAutoUnregister(false);
    delete motion;
  }
}

// Takes no motion: the nodes of type BlendTreeMotionNode are reset whether or not they played the
// one being removed.
void MotionManager::ResetMotionNodes() {
  BlendSetupManager* blendSetups = GetBlendSetupManager();
  if (!blendSetups) {
    return;
  }
  // Every motion node lets go of its motion instance; the next output looks its motion up again.
  MCore::Array<BlendSetupNode*> nodes;
  for (uint32_t s = 0; s < blendSetups->GetNumBlendSetups(); ++s) {
    BlendSetup* setup = blendSetups->GetBlendSetup(s);
    BlendSetupNode* root = setup->GetRootStateMachine();
    if (!root) {
      continue;
    }
    // Emptied for each setup, so that nodes collected from one setup are not reset with the
    // instances of another.
    nodes.Clear(false);
    root->RecursiveCollectNodesOfType(BlendTreeMotionNode::TYPE_ID, nodes);
    for (uint32_t i = 0; i < blendSetups->GetNumInstances(); ++i) {
      BlendSetupInstance* instance = blendSetups->GetInstance(i);
      // The manager lists the instances of all setups together, so those of other setups are
      // passed over.
      if (instance->GetBlendSetup() != setup) {
        continue;
      }
      for (BlendSetupNode* node : nodes) {
        node->ResetUniqueData(instance);
      }
    }
  }
}

void MotionManager::ReleaseMotionInstances(const Motion* motion) {
  const ActorManager* actors = GetActorManager();
  if (!actors) {
    return;
  }
  for (uint32_t a = 0; a < actors->GetNumActorInstances(); ++a) {
    MotionLayerSystem* system = actors->GetActorInstance(a)->GetMotionSystem();
    if (!system) {
      continue;
    }
    // The index advances only past instances that stay. With A, B, C and B removed at i = 1, C
    // moves into slot 1 and is looked at next; advancing would skip it. The loop relies on
    // RemoveMotionInstance shortening the list.
    for (uint32_t i = 0; i < system->GetNumMotionInstances();) {
      MotionInstance* m = system->GetMotionInstance(i);
      // An instance that plays another motion can still refer to this one among its sub-motions,
      // so the reference is dropped before the instance's own motion is compared.
      m->GetSubMotions().RemoveMotion(motion);
      if (m->GetMotion() == motion) {
        m->Stop(0.0f);
        system->RemoveMotionInstance(m);
      } else {
        ++i;
      }
    }
    // Queued requests would otherwise start a motion that is gone.
    MotionQueue* queue = system->GetMotionQueue();
    for (uint32_t i = 0; i < queue->GetNumEntries();) {
      MotionInstance* m = queue->GetEntry(i).instance;
      m->GetSubMotions().RemoveMotion(motion);
      if (m->GetMotion() == motion) {
        queue->RemoveEntry(i);
      } else {
        ++i;
      }
    }
  }
}

// A null or unlisted motion gives false, since AddMotion does not list null.
bool MotionManager::RemoveMotion(Motion* motion, bool deleteIt) {
  const int32_t i = FindIndex(motion);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

// Takes out the first match only; further motions of the same name stay listed.
bool MotionManager::RemoveMotionByName(const char* name, bool deleteIt) {
  const int32_t i = FindMotionIndexByName(name);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

bool MotionManager::RemoveMotionByID(uint32_t id, bool deleteIt) {
  const int32_t i = FindMotionIndexByID(id);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

bool MotionManager::RemoveMotionByFileName(const char* fileName, bool deleteIt) {
  const int32_t i = FindMotionIndexByFileName(fileName);
  if (i < 0) {
    return false;
  }
  RemoveMotion(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void MotionManager::Clear(bool deleteThem) {
  if (deleteThem) {
    while (!m_motions.IsEmpty()) {
      RemoveMotion(m_motions.GetLength() - 1, true);
    }
    // The length is read again each round because deleting a set also unregisters its child sets.
    // With a child at 0 and its parent at 1, removing index 1 can empty the list in one round.
    while (!m_motionSets.IsEmpty()) {
      RemoveMotionSet(m_motionSets.GetLength() - 1, true);
    }
    return;
  }
  {
    // Without deletion just the lists are emptied: the objects stay alive, and instances, set
    // entries and nodes keep what they refer to.
    MCore::LockGuard guard(m_motionLock);
    m_motions.Clear(true);
  }
  MCore::LockGuard guard(m_motionSetLock);
  m_motionSets.Clear(true);
}

// --- Motion sets -------------------------------------------------------------------------------

void MotionManager::AddMotionSet(MotionSet* set) {
  // The MotionSet constructor ends up here, so a thread that holds Lock() must not build a set.
  MCore::LockGuard guard(m_motionLock);
  if (set && m_motionSets.Find(set) < 0) {
    m_motionSets.Add(set);
  }
}

MotionSet* MotionManager::FindMotionSetByFileName(const char* fileName) const {
  for (MotionSet* set : m_motionSets) {
    if (strcasecmp(set->GetFileName(), fileName ? fileName : "") == 0) {
      return set;
    }
  }
  return nullptr;
}

MotionSet* MotionManager::FindMotionSetByName(const char* name) const {
  for (MotionSet* set : m_motionSets) {
    if (strcasecmp(set->GetName(), name ? name : "") == 0) {
      return set;
    }
  }
  return nullptr;
}

int32_t MotionManager::FindMotionSetIndexByID(uint32_t id) const {
  for (uint32_t i = 0; i < m_motionSets.GetLength(); ++i) {
    if (m_motionSets[i]->GetID() == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

MotionSet* MotionManager::FindMotionSetByID(uint32_t id) const {
  const int32_t i = FindMotionSetIndexByID(id);
  return i < 0 ? nullptr : m_motionSets[static_cast<uint32_t>(i)];
}

uint32_t MotionManager::GetNumRootMotionSets() const {
  uint32_t n = 0;
  for (const MotionSet* set : m_motionSets) {
    n += set->GetParentSet() ? 0 : 1;
  }
  return n;
}

MotionSet* MotionManager::FindRootMotionSet(uint32_t index) const {
  for (MotionSet* set : m_motionSets) {
    // The index counts down on root sets only, as the parent test comes first. With root A, child
    // B, root C and index 1, A lowers it to 0, B leaves it alone and C is returned.
    if (!set->GetParentSet() && index-- == 0) {
      return set;
    }
  }
  return nullptr;
}

void MotionManager::RemoveMotionSet(uint32_t index, bool deleteIt) {
  // Read before the removal, because afterwards the index names another set or lies past the end.
  MotionSet* set = m_motionSets[index];
  if (set->GetParentSet()) {
    set->GetParentSet()->RemoveChildSetById(set->GetID());
  }
  {
    // Blend-setup instances that use the set let go of it before it can go.
    MCore::LockGuard guard(m_motionSetLock);
    if (BlendSetupManager* blendSetups = GetBlendSetupManager()) {
      for (uint32_t i = 0; i < blendSetups->GetNumInstances(); ++i) {
        BlendSetupInstance* instance = blendSetups->GetInstance(i);
        if (instance->GetMotionSet() == set) {
          instance->SetMotionSet(nullptr);
        }
      }
    }
    m_motionSets.Remove(index);
  }
  if (deleteIt) {
    // Taken out of the list first: destroying it removes its registered children from the list.
    set->SetAutoUnregister(false);
    // The set lock must be free by now: the destructor of a registered child comes back through
    // RemoveMotionSet and takes it.
    delete set;
  }
}

bool MotionManager::RemoveMotionSet(MotionSet* set, bool deleteIt) {
  const int32_t i = m_motionSets.Find(set);
  if (i < 0) {
    return false;
  }
  RemoveMotionSet(static_cast<uint32_t>(i), deleteIt);
  return true;
}

bool MotionManager::RemoveMotionSetByName(const char* name, bool deleteIt) {
  MotionSet* set = FindMotionSetByName(name);
  return set && RemoveMotionSet(set, deleteIt);
}

bool MotionManager::RemoveMotionSetByID(uint32_t id, bool deleteIt) {
  MotionSet* set = FindMotionSetByID(id);
  return set && RemoveMotionSet(set, deleteIt);
}

}  // namespace AnimKit
