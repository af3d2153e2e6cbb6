#pragma once
// The kit's registry of every blend setup and every blend setup instance (each adds itself when
// made and leaves when destroyed), and owner of the object factory. Made at kit start-up, which
// also registers the blend setup attribute types.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Lock.h"
#include "animation/mcore/Memory.h"

namespace AnimKit {

class BlendSetup;
class BlendSetupInstance;
class BlendSetupObjectFactory;

class BlendSetupManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(551)

  BlendSetupManager();
  ~BlendSetupManager();
  BlendSetupManager(const BlendSetupManager&) = delete;
  BlendSetupManager& operator=(const BlendSetupManager&) = delete;

  BlendSetupObjectFactory* GetObjectFactory() const { return m_factory; }

  void AddBlendSetup(BlendSetup* setup);
  // With deleteIt the setup is destroyed (without looking for itself here again).
  void RemoveBlendSetup(uint32_t index, bool deleteIt);
  bool RemoveBlendSetup(BlendSetup* setup, bool deleteIt);
  void RemoveAllBlendSetups(bool deleteThem);
  uint32_t GetNumBlendSetups() const { return m_blendSetups.GetLength(); }
  BlendSetup* GetBlendSetup(uint32_t i) const { return m_blendSetups[i]; }
  BlendSetup* FindBlendSetupByFileName(const char* fileName) const;
  BlendSetup* FindBlendSetupById(uint32_t id) const;

  void AddInstance(BlendSetupInstance* instance);
  // With deleteIt the actor instances that use it lose their reference before it is destroyed.
  void RemoveInstance(uint32_t index, bool deleteIt);
  bool RemoveInstance(BlendSetupInstance* instance, bool deleteIt);
  void RemoveAllInstances(bool deleteThem);
  uint32_t GetNumInstances() const { return m_instances.GetLength(); }
  BlendSetupInstance* GetInstance(uint32_t i) const { return m_instances[i]; }

 private:
  MCore::Array<BlendSetup*> m_blendSetups{551};
  MCore::Array<BlendSetupInstance*> m_instances{551};
  BlendSetupObjectFactory* m_factory = nullptr;
  MCore::Lock m_blendSetupLock;
  MCore::Lock m_instanceLock;
};

// The kit's manager, null while the kit is down.
BlendSetupManager* GetBlendSetupManager();

}  // namespace AnimKit
