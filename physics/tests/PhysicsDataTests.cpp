// Physics data records read by the metadata reader: shape and constraint descriptions chosen by
// "type", the vehicle catalog, the collision behaviour types.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/vehicle/Vehicle.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace physics_data_tests {

using namespace Physics;

class PhysicsDataTest : public xmltest::XmlFolderTest {
 protected:
  // Runs a text through the same reader for any record type with a static GetMetadata. The record
  // belongs to the caller, who may set fields before the call. A fatal failure in here leaves only
  // this helper, not the test, so the tests check the pointers they get before using them.
  template <class T>
  void Read(T& record, const std::string& text) {
    // The counter gives each text its own file, Data/Record0.xml, then Data/Record1.xml, so a
    // second read in one test cannot meet the first one's document.
    CZL_XmlDoc* doc = Parse("Data/Record" + std::to_string(m_files++) + ".xml", text);
    ASSERT_NE(doc, nullptr);
    XmlMetadataReader reader;
    // The reader must fill the record it was given and return that same address.
    ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &record, T::GetMetadata()), &record);
  }
  int m_files = 0;
};

// The type attribute picks the class of each description, and the compound reads its children by
// the same rule.
TEST_F(PhysicsDataTest, ShapeDescriptionsAreChosenByType) {
  ObjectProperties physics;
  Read(physics,
       "<physics id=\"Bike\" mass=\"80\" collisionBehaviourType=\"1024\">"
       "<collisionShapeProperties type=\"Compound\">"
       "<childCollisionShapeProperties type=\"Sphere\" radius=\"0.4\"/>"
       "<childCollisionShapeProperties type=\"Box\"/>"
       "<childCollisionShapeProperties type=\"ScaledMesh\"/>"
       "<childCollisionShapeProperties type=\"NoSuchShape\" preferGfxDataIfAvailable=\"true\"/>"
       "<childCollisionShapeProperties type=\"ConvexHull\" vertices=\"1,2,3;4,5,6\"/>"
       "</collisionShapeProperties></physics>");
  EXPECT_EQ(physics.id, CObjectId("Bike"));
  EXPECT_EQ(physics.collisionBehaviourType, 1024u);
  // The text has no angularDamping, so this is the value the record was constructed with. The box
  // size and the mesh scaling below are checked in the same way.
  EXPECT_FLOAT_EQ(physics.angularDamping, 0.5f);
  // The cast gives null when the reader created a different class, so it is the check on the
  // chosen type.
  auto* compound = dynamic_cast<CompoundCollisionShapeProperties*>(physics.collisionShapeProperties);
  ASSERT_NE(compound, nullptr);
  // All five children arrive in file order. The unknown type takes its place too, so the indices
  // below match the text.
  ASSERT_EQ(compound->childCollisionShapeProperties.Count(), 5);
  auto* sphere = dynamic_cast<SphereCollisionShapeProperties*>(compound->childCollisionShapeProperties[0]);
  ASSERT_NE(sphere, nullptr);
  EXPECT_FLOAT_EQ(sphere->radius, 0.4f);
  auto* box = dynamic_cast<BoxCollisionShapeProperties*>(compound->childCollisionShapeProperties[1]);
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->size.y, 0.1f);
  auto* scaled = dynamic_cast<ScaledMeshCollisionShapeProperties*>(compound->childCollisionShapeProperties[2]);
  ASSERT_NE(scaled, nullptr);
  EXPECT_FLOAT_EQ(scaled->m_scaling.z, 1.0f);
  // An unknown type gives the root description.
  CollisionShapeProperties* unknown = compound->childCollisionShapeProperties[3];
  // A cast to the root class would succeed for any child, so the class identifier is compared
  // instead.
  EXPECT_EQ(unknown->GetClassID(), CollisionShapeProperties::GetStaticClassID());
  // The attributes of the root are still read for an unknown type.
  EXPECT_TRUE(unknown->preferGfxDataIfAvailable);
  auto* hull = dynamic_cast<ConvexHullCollisionShapeProperties*>(compound->childCollisionShapeProperties[4]);
  ASSERT_NE(hull, nullptr);
  ASSERT_EQ(hull->vertices.Count(), 2);
  // A semicolon separates vertices and a comma the components, so vertex 1 is 4, 5, 6.
  EXPECT_FLOAT_EQ(hull->vertices[1].z, 6.0f);
}

TEST_F(PhysicsDataTest, ConstraintRecords) {
  DetachablePartProperties part;
  Read(part,
       "<detachablePart id=\"Plate\" detachable=\"true\">"
       "<constraint type=\"Hinge\" id=\"PlateHinge\" pivotInA=\"0,1,2\" maxLimit=\"0.5\"/>"
       "<dragProperties dragCoefficient=\"1.5\"/></detachablePart>");
  auto* hinge = dynamic_cast<HingeConstraintProperties*>(part.constraint);
  ASSERT_NE(hinge, nullptr);
  EXPECT_EQ(hinge->id, CObjectId("PlateHinge"));
  // The pivot is declared by the joint, the hinge's metadata parent, so this also shows that
  // inherited fields are read.
  EXPECT_FLOAT_EQ(hinge->pivotInA.z, 2.0f);
  EXPECT_FLOAT_EQ(hinge->maxLimit, 0.5f);
  // The drag record is a plain member filled in place and needs no type, unlike the constraint,
  // which is a pointer to a record the reader creates.
  EXPECT_FLOAT_EQ(part.dragProperties.dragCoefficient, 1.5f);
  EXPECT_TRUE(part.detachable);
  // The spring's reflected base is the root: the joint's pivots are not read.
  DetachablePartProperties spring;
  Read(spring, "<detachablePart><constraint type=\"Spring\" pivotInA=\"1,1,1\" damp=\"0,2,0\"/></detachablePart>");
  auto* springRecord = dynamic_cast<SpringConstraintProperties*>(spring.constraint);
  ASSERT_NE(springRecord, nullptr);
  // The C++ class has the field, yet the text's 1 does not reach it, because reading follows the
  // metadata parents and not the C++ bases.
  EXPECT_FLOAT_EQ(springRecord->pivotInA.x, 0.0f);
  // The spring's own attribute in the same element is read, so the zero above is not a failed
  // read.
  EXPECT_FLOAT_EQ(springRecord->damp.y, 2.0f);
}

// A pointer that owns its record is never made to refer to another record of the file (here: the
// transmission record itself, whose key text the attribute repeats).
TEST_F(PhysicsDataTest, OwnedPointersAreNotLinked) {
  Vehicle::DataProperties data;
  Read(data,
       "<Tuning><Vehicle><Transmission type=\"Differential::Properties\" FirstPart=\"Differential::Properties\"/>"
       "</Vehicle></Tuning>");
  auto* tree = dynamic_cast<Differential::Properties*>(data.m_vehicle.Transmission);
  ASSERT_NE(tree, nullptr);
  // A link here would make the transmission part the owner of itself.
  EXPECT_EQ(tree->FirstPart, nullptr);
}

// The vehicle catalogue is one object for the whole program, so each test of this fixture has to
// hand it back empty.
class CatalogTest : public PhysicsDataTest {
 protected:
  // Runs after a failed test too. The base version has to be called from here, since this one
  // replaces it.
  void TearDown() override {
    VehiclePropertiesCatalog::GetInstance().Clear();
    PhysicsDataTest::TearDown();
  }
  bool Load(const std::string& text) {
    EXPECT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml", text));
    return VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml");
  }
};

TEST_F(CatalogTest, FindFallsBackToTheFirstEntry) {
  VehiclePropertiesCatalog& catalog = VehiclePropertiesCatalog::GetInstance();
  // The fallback needs a first entry, so before any load the answer is null.
  EXPECT_EQ(catalog.Find(CObjectId("MX250")), nullptr);  // not read
  // The material has to be known before the load, because loading turns materialId into a pointer.
  // Adding it again in a repeated run returns the entry that is there.
  CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("PLASTIC"));
  ASSERT_TRUE(Load(
      "<VehiclePropertiesCollection>"
      "<vehicle numWheels=\"2\" defaultVehicleTuningFile=\"MX125\" heightLowerLimit=\"0.3\">"
      "<physics id=\"MX125\" materialId=\"PLASTIC\"/></vehicle>"
      "<vehicle numWheels=\"2\" defaultVehicleTuningFile=\"MX250\"><physics id=\"MX250\"/>"
      "<detachablePart id=\"Plate\"><physics id=\"PlateBody\" materialId=\"NOSUCH\"/></detachablePart></vehicle>"
      "<vehicle numWheels=\"4\" defaultVehicleTuningFile=\"Second\"><physics id=\"MX250\"/></vehicle>"
      "</VehiclePropertiesCollection>"));
  ASSERT_NE(catalog.GetCollection(), nullptr);
  ASSERT_EQ(catalog.GetCollection()->vehicle.Count(), 3);
  // The key is the id of the physics record, not the tuning file: the third entry has the tuning
  // file Second but the id MX250.
  const VehicleProperties* first = catalog.Find(CObjectId("MX125"));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->defaultVehicleTuningFile.c_str(), "MX125");
  EXPECT_FLOAT_EQ(first->heightLowerLimit, 0.3f);
  ASSERT_NE(first->physics.material, nullptr);
  EXPECT_EQ(first->physics.material->id, CObjectId("PLASTIC"));
  // Two entries with one id: the first; an unknown id: the first entry.
  EXPECT_STREQ(catalog.Find(CObjectId("MX250"))->defaultVehicleTuningFile.c_str(), "MX250");
  // Quad matches no entry, so the caller gets the very same record as for MX125. A caller cannot
  // tell from the pointer alone that its id was unknown.
  EXPECT_EQ(catalog.Find(CObjectId("Quad")), first);
  const VehicleProperties* second = catalog.Find(CObjectId("MX250"));
  // The later MX250 entry has no detachable part, so this count also tells which of the two was
  // found.
  ASSERT_EQ(second->detachablePart.Count(), 1);
  // An unknown material id leaves the pointer null and does not fail the load.
  EXPECT_EQ(second->detachablePart[0].physics.material, nullptr);
  // Published for the tools.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::s_oSingleton.GetEntry("Physics.VehicleProperties");
  ASSERT_NE(entry, nullptr);
  // The pointers first and second lead into the collection, so they are not used past this line.
  catalog.Clear();
  EXPECT_EQ(KIV::MetadataRegistry::s_oSingleton.GetEntry("Physics.VehicleProperties"), nullptr);
  EXPECT_EQ(catalog.Find(CObjectId("MX125")), nullptr);
}

// A shape that reports its own deletion, so a test can tell a deleted shape from one whose pointer
// was merely cleared.
class CountedShape : public CollisionShape {
 public:
  explicit CountedShape(int* deleted) : m_deleted(deleted) {}
  // Overrides a virtual destructor, so a delete through a CollisionShape pointer is counted as
  // well.
  ~CountedShape() override { ++*m_deleted; }

 private:
  // Not owned. The counter has to outlive the shape.
  int* m_deleted;
};

TEST_F(CatalogTest, ReleaseInstancesDeletesTheBuiltShapes) {
  ASSERT_TRUE(Load(
      "<VehiclePropertiesCollection>"
      "<vehicle><physics id=\"Kept\"><collisionShapeProperties type=\"Box\"/></physics>"
      "<detachablePart><physics id=\"Part\"/></detachablePart></vehicle>"
      "<vehicle><physics id=\"FromGraphics\">"
      "<collisionShapeProperties type=\"ConvexHull\" preferGfxDataIfAvailable=\"true\"/></physics></vehicle>"
      "</VehiclePropertiesCollection>"));
  VehiclePropertiesCatalog& catalog = VehiclePropertiesCatalog::GetInstance();
  int deleted = 0;
  // Both references stay in use after ReleaseInstances, which keeps the entries and only empties
  // them.
  VehicleProperties& kept = catalog.GetCollection()->vehicle[0];
  VehicleProperties& fromGraphics = catalog.GetCollection()->vehicle[1];
  kept.physics.shape = MemNew<CountedShape>(&deleted);
  // This part has no shape description, yet a shape attached to it must go as well.
  kept.detachablePart[0].physics.shape = MemNew<CountedShape>(&deleted);
  fromGraphics.physics.shape = MemNew<CountedShape>(&deleted);
  catalog.ReleaseInstances();
  // One from the first vehicle, one from its detachable part and one from the second vehicle.
  EXPECT_EQ(deleted, 3);
  // The pointer must be cleared, not just the shape deleted. The fixture clears the catalogue
  // after this test's counter is gone, and a second delete would write to it.
  EXPECT_EQ(kept.physics.shape, nullptr);
  // The box description survives the release.
  EXPECT_NE(kept.physics.collisionShapeProperties, nullptr);
  // With preferGfxDataIfAvailable set, the description is dropped together with the shape.
  EXPECT_EQ(fromGraphics.physics.collisionShapeProperties, nullptr);
  // A second call finds nothing left to delete, so the counter stays at 3.
  catalog.ReleaseInstances();
  EXPECT_EQ(deleted, 3);
}

TEST_F(CatalogTest, UnreadableFileLeavesTheCatalogEmpty) {
  EXPECT_FALSE(VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/Missing.xml"));
  EXPECT_EQ(VehiclePropertiesCatalog::GetInstance().Find(CObjectId("MX125")), nullptr);
  // There is nothing to compare here. The call only has to return when no collection was read.
  VehiclePropertiesCatalog::GetInstance().ReleaseInstances();
}

TEST(CatalogEntries, CopiesDoNotOwnTheShapes) {
  VehicleProperties entry;
  entry.physics.collisionShapeProperties = MemNew<BoxCollisionShapeProperties>();
  DetachablePartProperties part;
  part.constraint = MemNew<HingeConstraintProperties>();
  // Moved, because a copy would not take over the constraint. The local part is destroyed before
  // entry, so it must not free what entry still holds.
  entry.detachablePart.PushBack(std::move(part));
  {
    // The inner block destroys the copy while the original is alive. If the copy freed the
    // records, the original would free them again.
    VehicleProperties copy = entry;
    // The copy shares the address of the description and makes no second one.
    EXPECT_EQ(copy.physics.collisionShapeProperties, entry.physics.collisionShapeProperties);
    EXPECT_FALSE(copy.physics.OwnsShapes());
    EXPECT_NE(copy.detachablePart[0].constraint, nullptr);
  }
  // The original still holds and later frees them (checked by the sanitizer build).
  EXPECT_TRUE(entry.physics.OwnsShapes());
  EXPECT_NE(entry.detachablePart[0].constraint, nullptr);
}

TEST_F(PhysicsDataTest, CollisionBehaviourTypes) {
  EXPECT_EQ(g_collisionCategoryBender.index, 0u);
  EXPECT_EQ(g_collisionCategoryRespawn.index, 2u);
  // The mask is 1 shifted by the index: index 2 gives 4, and 1024 in the next line stands for
  // index 10.
  EXPECT_EQ(g_collisionCategoryRespawn.mask, 4u);
  EXPECT_EQ(g_collisionCategoryNoTerrainCollision.mask, 1024u);
  EXPECT_EQ(g_collisionCategoryLaunchingRamp.index, 11u);
  // The table only grows, and other tests of this program may have added types before this one.
  const int before = CollisionCategoryTable::Count();
  // The built-in types reach index 11, so at least 12 entries exist.
  ASSERT_GE(before, 12);
  // Leaves room under the limit of 64 for the two types this test adds itself, MUDPIT and EARLY.
  ASSERT_LE(before, 60);

  ASSERT_TRUE(MakeImage("Data/Behaviours.xml",
                        "<Types><CollisionBehaviourType id=\"RESPAWN\"/><!-- known -->"
                        "<CollisionBehaviourType id=\"MUDPIT\"/></Types>"));
  // This loader returns true on an error and false on success, the reverse of the materials
  // loaders.
  EXPECT_FALSE(CollisionBehaviourXmlLoader::LoadFile("Data/Behaviours.xml"));
  // RESPAWN is known and keeps its index, so only MUDPIT adds an entry.
  EXPECT_EQ(CollisionCategoryTable::Count(), before + 1);
  EXPECT_EQ(CollisionCategoryTable::Find(CObjectId("RESPAWN"))->index, 2u);
  // Indices are handed out without gaps, so a new type gets the old count as its index.
  EXPECT_EQ(CollisionCategoryTable::Find(CObjectId("MUDPIT"))->index, static_cast<unsigned>(before));

  ASSERT_TRUE(MakeImage("Data/Wrong.xml",
                        "<Types><CollisionBehaviourType id=\"EARLY\"/><Other id=\"X\"/>"
                        "<CollisionBehaviourType id=\"LATE\"/></Types>"));
  EXPECT_TRUE(CollisionBehaviourXmlLoader::LoadFile("Data/Wrong.xml"));
  // Types before the faulty element stay in the table, and those after it are not read.
  EXPECT_NE(CollisionCategoryTable::Find(CObjectId("EARLY")), nullptr);
  EXPECT_EQ(CollisionCategoryTable::Find(CObjectId("LATE")), nullptr);
  ASSERT_TRUE(MakeImage("Data/NoId.xml", "<Types><CollisionBehaviourType/></Types>"));
  EXPECT_TRUE(CollisionBehaviourXmlLoader::LoadFile("Data/NoId.xml"));
  EXPECT_TRUE(CollisionBehaviourXmlLoader::LoadFile("Data/Missing.xml"));

  // Up to 64 in all: the types that still fit are added and the next one fails. A full table would leave
  // no room for the later tests of this program, so the check runs in a child process.
  EXPECT_EXIT(
      {
        const int room = CollisionCategoryTable::kMaxCategories - CollisionCategoryTable::Count();
        std::string many = "<Types>";
        for (int i = 0; i <= room; ++i) many += "<CollisionBehaviourType id=\"EXTRA" + std::to_string(i) + "\"/>";
        many += "</Types>";
        const bool ok = MakeImage("Data/Many.xml", many) && CollisionBehaviourXmlLoader::LoadFile("Data/Many.xml") &&
                        CollisionCategoryTable::Count() == 64 &&
                        CollisionCategoryTable::Find(CObjectId(("EXTRA" + std::to_string(room - 1)).c_str())) != nullptr &&
                        CollisionCategoryTable::Find(CObjectId(("EXTRA" + std::to_string(room)).c_str())) == nullptr &&
                        CollisionCategoryTable::FindOrAdd(CObjectId("ANOTHER")) == nullptr &&
                        CollisionCategoryTable::FindOrAdd(CObjectId("BENDER")) != nullptr;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace physics_data_tests
