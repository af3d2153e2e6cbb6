#pragma once
// The data registry module: exposes a data registry (owned elsewhere) to the modules of a phase.
#include "genericlib/modules/IModule.h"

class IDataRegistryModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDataRegistryModule", parent "IModule"
};

class DataRegistyModule : public IDataRegistryModule {
 public:
  static const ClassID s_ClassID;  // "DataRegistryModule", parent "IDataRegistryModule"

  // The registry is not owned.
  explicit DataRegistyModule(void* registry) : m_registry(registry) {}

  const ClassID& GetClassID() const override { return s_ClassID; }
  void* GetRegistry() const { return m_registry; }

 private:
  void* m_registry;
};
