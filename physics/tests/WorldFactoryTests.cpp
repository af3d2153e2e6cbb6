// The world factory over the game's own physics data.
#include <gtest/gtest.h>

#include <filesystem>

#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/WorldFactory.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/world/World.h"

namespace world_factory_tests {

using Physics::World;
using Physics::WorldFactory;

// Stands in for a real builder and records what the factory passes. The sizes start at -1, so a
// call that never came cannot look like a size of 0.
struct RecordingBuilder : Physics::WorldBuilder {
  World* CreateWorld(Physics::ResourceManager* resources, int algorithms, int manifolds) override {
    ++worlds;
    lastAlgorithms = algorithms;
    lastManifolds = manifolds;
    // The world gets the address of the collection inside the resource manager, not a copy, so the
    // manager has to outlive the world. Ownership of the world goes to the caller.
    return new World(resources, &resources->GetTyresCatalogCollection(), 0);
  }
  int worlds = 0;
  int lastAlgorithms = -1;
  int lastManifolds = -1;
};

using WorldFactoryTest = physicstest::GameFolderTest;

TEST_F(WorldFactoryTest, LoadsTheDataOnceAndHandsItToEveryWorld) {
  // The path is relative, so it only resolves while the game folder is the working directory.
  ASSERT_TRUE(CollisionLib::MaterialsCatalog::GetInstance()->LoadMaterials("Data/Materials.xml"));
  WorldFactory factory;
  auto* builder = new RecordingBuilder();
  factory.SetBuilder(builder);
  factory.SetBuilder(nullptr);  // keeps the builder
  EXPECT_EQ(factory.GetBuilder(), builder);
  factory.SetCollisionAlgorithmPoolSize(1000);
  factory.SetPersistentManifoldPoolSize(500);
  // `LoadData` returns true on failure, so false here means the data was read.
  EXPECT_FALSE(factory.LoadData());

  Physics::ResourceManager* resources = factory.GetResourceManager();
  EXPECT_TRUE(resources->AreTerrainsLoaded());
  EXPECT_TRUE(resources->IsMaterialPhysicsLoaded());
  Physics::TyresCatalogCollection& tyres = resources->GetTyresCatalogCollection();
  ASSERT_EQ(tyres.GetCatalogCount(), 1);
  Physics::TyresCatalog* catalog = tyres.GetDefaultCatalog();
  // Asserted rather than expected, because the lines below dereference the pointer.
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->GetTyreCount(), 5);  // three for riders, two for the AI
  Physics::TyreProperties* hard = catalog->FindTyre(CObjectId("MXHard"));
  ASSERT_NE(hard, nullptr);
  for (const char* condition : {"Dry", "Wet", "Rubbered"}) {
    EXPECT_NE(hard->FindDefaultProperties(CObjectId(condition)), nullptr) << condition;
  }
  // MXHard overrides MXSoft, which overrides SoftSlick: the mud record is MXSoft's, the dirt one its own.
  EXPECT_FLOAT_EQ(hard->FindTerrainProperties(CObjectId("MUD"), CObjectId("Dry"))->m_grip.longitudinalGrip.peakValue,
                  0.95f);
  EXPECT_FLOAT_EQ(hard->FindDefaultProperties(CObjectId("Dry"))->m_grip.longitudinalGrip.peakValue, 1.15f);
  EXPECT_NE(hard->FindTerrainProperties(CObjectId("SAND"), CObjectId("Dry")), nullptr);

  // Read once: without the game folder a second load reads nothing and still succeeds.
  std::filesystem::current_path(m_previous);
  // Still false, meaning success: the data already held is enough and no file is opened.
  EXPECT_FALSE(factory.LoadData());
  // Declared after `factory`, both worlds are destroyed before it and the resources they share.
  std::unique_ptr<World> first(factory.CreateWorld());
  std::unique_ptr<World> second(factory.CreateWorld());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(builder->worlds, 2);
  // The pool sizes were set on the factory before loading and reach the builder only when a world
  // is created.
  EXPECT_EQ(builder->lastAlgorithms, 1000);
  EXPECT_EQ(builder->lastManifolds, 500);
  // Both worlds use one resource manager, so a change to a terrain or tyre record made through one
  // is seen by the other.
  EXPECT_EQ(first->GetResources(), second->GetResources());
  EXPECT_EQ(first->GetTyresCatalogCollection(), &tyres);
  EXPECT_EQ(first->GetDefaultTerrain(), resources->GetDefaultTerrain());
  std::filesystem::current_path(ZEPH_GAME_DIR);
}

TEST(WorldFactory, MissingDataMakesNoWorldAndIsTriedAgain) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  WorldFactory factory;
  auto* builder = new RecordingBuilder();
  factory.SetBuilder(builder);
  // True is the failure result: the relative data paths lead nowhere from the temporary folder.
  EXPECT_TRUE(factory.LoadData());
  EXPECT_EQ(factory.CreateWorld(), nullptr);
  // The factory gives up before calling the builder, so a builder never receives resources that
  // failed to load.
  EXPECT_EQ(builder->worlds, 0);
  EXPECT_FALSE(factory.GetResourceManager()->AreTerrainsLoaded());
  factory.SetReproducible(true);
  // A reproducible factory uses the fixed seed 0, and equal seeds give equal weather drift.
  EXPECT_EQ(factory.GetWeatherSeed(), 0);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(previous);
}

TEST(WorldFactory, RegistryEntryLastsAsLongAsTheFactory) {
  // The registry is a singleton that outlives the factory and stores a plain pointer to the
  // resource manager. The inner block ends the factory's life early, so the last check can see
  // that its entry went with it; an entry left behind would point to a destroyed object.
  auto& registry = KIV::MetadataRegistry::s_oSingleton;
  {
    WorldFactory factory;
    factory.RegisterResourceManager();
    const KIV::MetadataRegistryContext::Entry* entry = registry.GetEntry(WorldFactory::kRegistryName);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pObject, factory.GetResourceManager());
    EXPECT_EQ(entry->m_pClass, Physics::ResourceManager::GetMetadata());
  }
  EXPECT_EQ(registry.GetEntry(WorldFactory::kRegistryName), nullptr);
}

}  // namespace world_factory_tests
