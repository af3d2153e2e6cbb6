/*
 * Creates physics worlds on request, first loading whatever shared terrain, material and tyre data
 * is still absent. CreateWorld runs LoadData, whose true means failure, and passes the resources
 * to the builder, which must have been set by then. Builder and resources are owned here and freed
 * in the destructor.
 */
#include "physics/data/WorldFactory.h"

#include <cstdint>

#include "kiv/meta/MetadataRegistry.h"
#include "os/PerformanceCounter.h"
#include "physics/data/ResourceManager.h"
#include "physics/world/World.h"

namespace Physics {

WorldFactory::WorldFactory() : m_resources(new ResourceManager()) {}

WorldFactory::~WorldFactory() {
  if (m_registered) {
    const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::s_oSingleton.GetEntry(kRegistryName);
    // An entry of this name that points to another object is left alone.
    if (entry != nullptr && entry->m_pObject == m_resources) KIV::MetadataRegistry::s_oSingleton.RemoveEntry(kRegistryName);
  }
  delete m_builder;
  delete m_resources;
}

void WorldFactory::SetBuilder(WorldBuilder* builder) {
  // Setting the current builder again must not delete it.
  if (builder == nullptr || builder == m_builder) return;
  delete m_builder;
  m_builder = builder;
}

int WorldFactory::GetWeatherSeed() const {
  // The inner cast keeps the low 32 bits, which wrap after about 71.6 minutes; the seed can be
  // negative.
  return m_reproducible ? 0 : static_cast<int>(static_cast<uint32_t>(os::GetPerformanceTimeMicroseconds()));
}

bool WorldFactory::LoadData() {
  m_failedFile = "";
  if (!m_resources->AreTerrainsLoaded() && m_resources->LoadTerrains(m_terrainsFile.c_str())) {
    m_failedFile = m_terrainsFile;
    return true;
  }
  if (!m_resources->IsMaterialPhysicsLoaded() && m_resources->LoadMaterialPhysics(m_materialPhysicsFile.c_str())) {
    m_failedFile = m_materialPhysicsFile;
    return true;
  }
  TyresCatalogCollection& tyres = m_resources->GetTyresCatalogCollection();
  if (tyres.GetCatalogCount() == 0 && tyres.Load(m_tyresCatalogCollectionFile.c_str())) {
    m_failedFile = m_tyresCatalogCollectionFile;
    return true;
  }
  return false;
}

World* WorldFactory::CreateWorld() {
  if (LoadData() || m_builder == nullptr) return nullptr;
  return m_builder->CreateWorld(m_resources, m_collisionAlgorithmPoolSize, m_persistentManifoldPoolSize);
}

void WorldFactory::RegisterResourceManager() {
  // A refused second registration must not clear the flag, or the destructor would skip the
  // withdrawal.
  m_registered = KIV::MetadataRegistry::s_oSingleton.AddEntry(kRegistryName, m_resources,
                                                              ResourceManager::GetMetadata(), nullptr) ||
                 m_registered;
}

}  // namespace Physics
