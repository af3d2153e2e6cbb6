#pragma once
// Physics::WorldFactory: the one place where physics worlds are made. It owns the physics data every
// world of the run shares (the resource manager), reads its three files the first time they are
// needed (a file that failed is tried again next time) and hands the data and the two collision
// pool sizes to the world builder.
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"

namespace Physics {

class ResourceManager;
class World;

class WorldBuilder {
 public:
  virtual World* CreateWorld(ResourceManager* resources, int collisionAlgorithmPoolSize,
                             int persistentManifoldPoolSize) = 0;
  virtual ~WorldBuilder() = default;
};

class WorldFactory : public KIV::TSingleton<WorldFactory> {
 public:
  static constexpr const char* kRegistryName = "Physics.ResourceManager";

  WorldFactory();
  WorldFactory(const WorldFactory&) = delete;
  WorldFactory& operator=(const WorldFactory&) = delete;
  virtual ~WorldFactory();

  // Takes ownership; null keeps the current builder.
  void SetBuilder(WorldBuilder* builder);
  WorldBuilder* GetBuilder() const { return m_builder; }
  // Whether the physics simulation makes a second, low-frequency world.
  void SetOption(bool useLowFreqWorld) { m_useLowFreqWorld = useLowFreqWorld; }
  bool GetOption() const { return m_useLowFreqWorld; }
  void SetCollisionAlgorithmPoolSize(int size) { m_collisionAlgorithmPoolSize = size; }
  int GetCollisionAlgorithmPoolSize() const { return m_collisionAlgorithmPoolSize; }
  void SetPersistentManifoldPoolSize(int size) { m_persistentManifoldPoolSize = size; }
  int GetPersistentManifoldPoolSize() const { return m_persistentManifoldPoolSize; }
  // Reproducible runs (the engine's fixed-step clock) seed every world's weather with 0; otherwise
  // the seed is the performance counter in microseconds.
  void SetReproducible(bool on) { m_reproducible = on; }
  int GetWeatherSeed() const;

  // Loads what is not loaded yet; true on failure (the first failing file ends it).
  bool LoadData();
  // The file whose load failed the last LoadData (empty when it succeeded).
  const char* GetFailedFile() const { return m_failedFile.c_str(); }
  // A new world (owned by the caller), or null when the data does not load or there is no builder.
  World* CreateWorld();

  ResourceManager* GetResourceManager() const { return m_resources; }
  // Publishes the resource manager in the metadata registry; the factory withdraws it when it goes.
  void RegisterResourceManager();

 private:
  WorldBuilder* m_builder = nullptr;
  ResourceManager* m_resources;
  KIV::TString<char> m_terrainsFile = "Data/Physics/Terrains.xml";
  KIV::TString<char> m_materialPhysicsFile = "Data/Physics/MaterialPhysics.xml";
  KIV::TString<char> m_tyresCatalogCollectionFile = "Data/Physics/TyresCatalogCollection.xml";
  KIV::TString<char> m_failedFile;
  bool m_useLowFreqWorld = false;
  bool m_reproducible = false;
  bool m_registered = false;
  int m_collisionAlgorithmPoolSize = 0;
  int m_persistentManifoldPoolSize = 0;
};

}  // namespace Physics
