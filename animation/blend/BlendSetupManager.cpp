/*
 * Keeps the lists of blend setups and of their instances, with one lock per list for additions and
 * removals. Removal either forgets the pointer or also destroys the object. Objects normally take
 * themselves off these lists when destroyed, so the deleting paths have to settle whether the
 * destructor or the manager drops the entry.
 */
#include "animation/blend/BlendSetupManager.h"

#include <cstring>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"

namespace AnimKit {
using namespace MCore;

BlendSetupManager* GetBlendSetupManager() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetBlendSetupManager() : nullptr;
}

BlendSetupManager::BlendSetupManager() {
  if (AttributeFactory* factory = GetAttributeFactory()) {
    RegisterBlendAttributeTypes(*factory);
  }
  m_factory = new BlendSetupObjectFactory();
}

BlendSetupManager::~BlendSetupManager() {
  delete m_factory;
  m_factory = nullptr;
  BlendSetupObject::ClearAttributeRegistry();
  // Instances go before setups: the data an instance holds for a node is made with a pointer to
  // that node, and the nodes belong to the setups.
  RemoveAllInstances(true);
  RemoveAllBlendSetups(true);
  m_blendSetups.Free();
  m_instances.Free();
}

void BlendSetupManager::AddBlendSetup(BlendSetup* setup) {
  LockGuard guard(m_blendSetupLock);
  m_blendSetups.Add(setup);
}

void BlendSetupManager::RemoveBlendSetup(uint32_t index, bool deleteIt) {
  LockGuard guard(m_blendSetupLock);
  BlendSetup* setup = m_blendSetups[index];
  if (deleteIt) {
    // The entry is still listed at this point. If the destructor took it off as well, the Remove
    // below would drop whichever setup had moved into the slot.
    setup->SetAutoUnregister(false);
    delete setup;
  }
  m_blendSetups.Remove(index);
}

bool BlendSetupManager::RemoveBlendSetup(BlendSetup* setup, bool deleteIt) {
  const int32_t i = m_blendSetups.Find(setup);
  if (i < 0) {
    return false;
  }
  RemoveBlendSetup(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void BlendSetupManager::RemoveAllBlendSetups(bool deleteThem) {
  if (deleteThem) {
    // Each destructor takes its setup off the list.
    while (!m_blendSetups.IsEmpty()) {
      BlendSetup* first = m_blendSetups[0];
      const uint32_t before = m_blendSetups.GetLength();
      delete first;
      // Same length and same first pointer mean that the destructor left the entry alone. Without
      // this step the loop would delete the same setup again.
      if (m_blendSetups.GetLength() == before && m_blendSetups[0] == first) {
        m_blendSetups.Remove(0);  // it was no longer auto-unregistering
      }
    }
  }
  LockGuard guard(m_blendSetupLock);
  m_blendSetups.Clear(true);
}

BlendSetup* BlendSetupManager::FindBlendSetupByFileName(const char* fileName) const {
  for (BlendSetup* s : m_blendSetups) {
    // A null name is compared as an empty one. The comparison is case-sensitive.
    if (std::strcmp(s->GetFileName(), fileName ? fileName : "") == 0) {
      return s;
    }
  }
  return nullptr;
}

BlendSetup* BlendSetupManager::FindBlendSetupById(uint32_t id) const {
  for (BlendSetup* s : m_blendSetups) {
    if (s->GetID() == id) {
      return s;
    }
  }
  return nullptr;
}

void BlendSetupManager::AddInstance(BlendSetupInstance* instance) {
  LockGuard guard(m_instanceLock);
  m_instances.Add(instance);
}

void BlendSetupManager::RemoveInstance(uint32_t index, bool deleteIt) {
  BlendSetupInstance* instance = m_instances[index];
  if (deleteIt) {
    instance->RemoveAllUniqueData(true);
  }
  LockGuard guard(m_instanceLock);
  if (deleteIt) {
    if (ActorManager* actors = GetActorManager()) {
      for (uint32_t i = 0; i < actors->GetNumActorInstances(); ++i) {
        ActorInstance* a = actors->GetActorInstance(i);
        if (a->GetBlendSetupInstance() == instance) {
          a->SetBlendSetupInstance(nullptr, false);
        }
      }
    }
    // As with setups, the entry is removed by index below, so the destructor must leave the list
    // alone.
    instance->SetAutoUnregister(false);
    delete instance;
  }
  m_instances.Remove(index);
}

bool BlendSetupManager::RemoveInstance(BlendSetupInstance* instance, bool deleteIt) {
  const int32_t i = m_instances.Find(instance);
  if (i < 0) {
    return false;
  }
  RemoveInstance(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void BlendSetupManager::RemoveAllInstances(bool deleteThem) {
  if (deleteThem) {
    // RemoveInstance takes the lock itself and shortens the list by one on every turn, which ends
    // the loop.
    while (!m_instances.IsEmpty()) {
      RemoveInstance(0u, true);
    }
  }
  LockGuard guard(m_instanceLock);
  m_instances.Clear(true);
}

}  // namespace AnimKit
