// The game's own physics start-up data, read from the game folder the way the application reads it.
#include <gtest/gtest.h>

#include "app/ZL_App.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace sample_physics_data_tests {

using SamplePhysicsDataTest = physicstest::GameFolderTest;

// The checks run in the order the data depends on: the start-up fills the category table, the
// world factory and the vehicle catalogue, and the vehicle entries are then read back field by
// field.
TEST_F(SamplePhysicsDataTest, StartUpReadsTheBehaviourTypesAndTheVehicleCatalog) {
  // The table is program-wide: another test of this program may have filled it already.
  const bool room = Physics::CollisionCategoryTable::Count() < Physics::CollisionCategoryTable::kMaxCategories;
  // A fresh materials catalogue: other tests of this program fill it with their own materials.
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  CZL_App app;
  app.InitPhysics();
  // The flag was taken before the start-up ran. Had the table been full by then, HAYBALE might
  // have found no slot, so its absence would prove nothing.
  if (room) {
    EXPECT_NE(Physics::CollisionCategoryTable::Find(CObjectId("HAYBALE")), nullptr);
  }
  // This stands outside the condition: RESPAWN is expected at index 2 however many types other
  // tests have added.
  EXPECT_EQ(Physics::CollisionCategoryTable::Find(CObjectId("RESPAWN"))->index, 2u);

  // The world factory's data and its registry entry.
  Physics::WorldFactory* factory = Physics::WorldFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->GetCollisionAlgorithmPoolSize(), 1000);
  EXPECT_EQ(factory->GetPersistentManifoldPoolSize(), 1000);
  // The start-up has already run, and false is the expected result of this further call. The count
  // of one tyres catalogue is read afterwards, so a call that added a second one would fail there.
  EXPECT_FALSE(factory->LoadData());
  EXPECT_EQ(factory->GetResourceManager()->GetTyresCatalogCollection().GetCatalogCount(), 1);
  const auto* entry = KIV::MetadataRegistry::s_oSingleton.GetEntry(Physics::WorldFactory::kRegistryName);
  ASSERT_NE(entry, nullptr);
  // The registry entry holds the factory's resource manager, not the factory itself.
  EXPECT_EQ(entry->m_pObject, factory->GetResourceManager());

  Physics::VehiclePropertiesCatalog& catalog = Physics::VehiclePropertiesCatalog::GetInstance();
  const Physics::VehicleProperties* bike = catalog.Find(CObjectId("MX250"));
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->physics.id, CObjectId("MX250"));
  EXPECT_EQ(bike->numWheels, 2);
  EXPECT_STREQ(bike->defaultVehicleTuningFile.c_str(), "MX250");
  // The whole mask is compared, so one extra category bit in the data fails as surely as a missing
  // one.
  EXPECT_EQ(bike->physics.collisionBehaviourType, Physics::g_collisionCategoryNoTerrainCollision.mask);
  // The cast gives null both for a missing shape and for a shape of another type, so one assertion
  // covers both before the vertices are read.
  auto* hull = dynamic_cast<Physics::ConvexHullCollisionShapeProperties*>(bike->physics.collisionShapeProperties);
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->vertices.Count(), 8);
  EXPECT_GT(bike->heightLowerLimit, 0.0f);
  ASSERT_EQ(bike->detachablePart.Count(), 1);
  const Physics::DetachablePartProperties& plate = bike->detachablePart[0];
  EXPECT_NE(dynamic_cast<Physics::BoxCollisionShapeProperties*>(plate.physics.collisionShapeProperties), nullptr);
  EXPECT_NE(dynamic_cast<Physics::HingeConstraintProperties*>(plate.constraint), nullptr);
  EXPECT_GT(plate.dragProperties.dragCoefficient, 0.0f);
  // The MX1 field's bike has an entry of its own (an unknown id would take the first, the MX250), on
  // the sample bike's tuning.
  const Physics::VehicleProperties* mx1 = catalog.Find(CObjectId("PHYS_MX1_450"));
  ASSERT_NE(mx1, nullptr);
  // Because of that fallback a non-null result does not prove the entry exists; the matching id
  // does.
  EXPECT_EQ(mx1->physics.id, CObjectId("PHYS_MX1_450"));
  EXPECT_EQ(mx1->numWheels, 2);
  EXPECT_STREQ(mx1->defaultVehicleTuningFile.c_str(), "MX250");
  EXPECT_STREQ(mx1->overridingVehicleTuningFile.c_str(), "");
  ASSERT_EQ(mx1->detachablePart.Count(), 1) << "its number plate, as the damage settings name it";
  EXPECT_EQ(mx1->detachablePart[0].physics.id, CObjectId("MX250_NumberPlate"));
  EXPECT_EQ(mx1->physics.collisionBehaviourType, Physics::g_collisionCategoryNoTerrainCollision.mask);
  // The catalogue is reached through GetInstance and outlives this test, so its entries are
  // dropped here. Checks through bike, mx1, hull or plate belong above this line.
  catalog.Clear();
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

}  // namespace sample_physics_data_tests

namespace sample_physics_data_tests {

TEST_F(SamplePhysicsDataTest, TheTerrainAndMaterialPhysicsFilesLoad) {
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  CZL_App app;
  ASSERT_TRUE(app.LoadMaterials());
  auto* resources = new Physics::ResourceManager;
  // False is the passing result for these two loaders, while LoadMaterials must return true. The
  // lookups below show that the data arrived.
  EXPECT_FALSE(resources->LoadTerrains("Data/Physics/Terrains.xml"));
  EXPECT_FALSE(resources->LoadMaterialPhysics("Data/Physics/MaterialPhysics.xml"));
  const CollisionLib::Material* mud = app.GetMaterialsCatalog()->FindMaterial(CObjectId("MUD"));
  ASSERT_NE(mud, nullptr);
  // The material's index is the key to both tables: the same number picks the terrain here and the
  // friction on the next line.
  EXPECT_STREQ(resources->GetTerrain(static_cast<int>(mud->index)).dirtType, "Coarse");
  EXPECT_GT(resources->GetMaterialPhysics()[mud->index].friction, 0.0f);
  ASSERT_NE(resources->GetDefaultTerrain(), nullptr);
  // This manager was made by the test itself and is not the world factory's, so the test deletes
  // it once the last lookup is done.
  delete resources;
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

}  // namespace sample_physics_data_tests
