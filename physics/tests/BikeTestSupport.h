#pragma once
// The sample bike on the test ground with its own physics data written by the test: a two-wheeled
// catalog entry that keeps the bike out of terrain collision, dirt and mud, one tyre. The tuning is
// the test data's "vehicles/MX250.xml" (or the file a fixture names); tests change its records
// before Build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "genericlib/files/FileLayer.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/ZERider.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace biketest {

inline std::string TestDataPath(const char* name) {
  const char* root = std::getenv("ZEPH_TEST_DATA");
  return std::string(root != nullptr ? root : "data") + "/" + name;
}

class BikeTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("MUD"));
    ASSERT_TRUE(MakeImage("Catalog.xml",
                          "<VehiclePropertiesCollection><vehicle numWheels=\"2\"><physics id=\"MX250\" type=\"Bike\" "
                          "collisionBehaviourType=\"1024\" mass=\"98\" inertia=\"12,14,6\" friction=\"0.6\" "
                          "restitution=\"0.1\" angularDamping=\"0.2\"><collisionShapeProperties type=\"ConvexHull\">"
                          "<vertices>-0.2,-0.3,-0.9</vertices><vertices>0.2,-0.3,-0.9</vertices>"
                          "<vertices>-0.2,-0.3,0.9</vertices><vertices>0.2,-0.3,0.9</vertices>"
                          "<vertices>-0.25,0.35,-0.7</vertices><vertices>0.25,0.35,-0.7</vertices>"
                          "<vertices>-0.25,0.4,0.6</vertices><vertices>0.25,0.4,0.6</vertices>"
                          "</collisionShapeProperties></physics></vehicle></VehiclePropertiesCollection>"));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Catalog.xml"));
    ASSERT_TRUE(MakeImage("Terrains.xml",
                          "<TerrainsAndTerrainBumps><TerrainsList>"
                          "<Terrain material=\"DIRT\"><fFriction>0.05</fFriction></Terrain>"
                          "<Terrain material=\"MUD\"><fFriction>0.2</fFriction></Terrain>"
                          "</TerrainsList></TerrainsAndTerrainBumps>"));
    ASSERT_TRUE(MakeImage("Tyres.xml",
                          "<TyresSpecification><Tyre name=\"MXSoft\"><Terrain name=\"DIRT\" condition=\"Dry\" "
                          "isDefault=\"true\"><Grip><LongitudinalGrip gripPeak=\"1.25\" slipThreshold=\"0.12\" "
                          "gripReduction=\"0.2\"/><SideGrip gripPeak=\"1.1\" slipThreshold=\"0.15\" "
                          "gripReduction=\"0.25\"/></Grip></Terrain></Tyre></TyresSpecification>"));
    ASSERT_TRUE(MakeImage("TyresCollection.xml",
                          "<TyresCatalogCollection><TyresCatalog id=\"MX\" file=\"Tyres.xml\"/></TyresCatalogCollection>"));
    ASSERT_FALSE(m_resources.LoadTerrains("Terrains.xml"));
    ASSERT_FALSE(m_resources.LoadTyresCatalogs("TyresCollection.xml"));
    m_ground = vehiclerig::BuildTestGround();
    ASSERT_NE(m_ground, nullptr);
    ASSERT_TRUE(vehiclerig::ReadRecord(TestDataPath(TuningFile()).c_str(), &m_tuning,
                                       Physics::Vehicle::DataProperties::GetMetadata()));
    ASSERT_TRUE(vehiclerig::ReadRecord(TestDataPath("vehicles/MX250FrontGeometry.xml").c_str(), &m_front,
                                       Physics::SuspensionGeometry::GetMetadata()));
    ASSERT_TRUE(vehiclerig::ReadRecord(TestDataPath("vehicles/MX250RearGeometry.xml").c_str(), &m_rear,
                                       Physics::SuspensionGeometry::GetMetadata()));
  }
  // The test data's tuning the fixture reads.
  virtual const char* TuningFile() const { return "vehicles/MX250.xml"; }

  void TearDown() override {
    m_rig.reset();
    DestroyWorld();
    m_ground.reset();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    XmlFolderTest::TearDown();
  }

  void DestroyWorld() {
    if (m_world == nullptr) return;
    if (m_rigidBodies) {
      MemDelete(m_world);
    } else {
      delete m_world;
    }
    m_world = nullptr;
  }

  // A fresh world (the rigid-body one when asked) and the bike in it, standing at (x, z).
  void Build(bool rigidBodies = false, float step = 1.0f / 60.0f, float x = 128.0f, float z = 200.0f) {
    m_rig.reset();
    DestroyWorld();
    m_rigidBodies = rigidBodies;
    if (rigidBodies) {
      Physics::BulletWorld* world = Physics::BulletWorld::Builder::Create(&m_resources, 1000, 1000);
      ASSERT_NE(world, nullptr);
      world->SetTerrain(m_ground.get());
      m_world = world;
    } else {
      m_world = new Physics::World(&m_resources, &m_resources.GetTyresCatalogCollection(), 0);
    }
    m_world->SetFixedTimeStep(step);
    m_step = step;
    m_rig = std::make_unique<vehiclerig::VehicleRig>(CObjectId("MX250"), m_tuning, m_front, m_rear, m_world,
                                                     m_ground.get());
    // Bumps would make every run depend on its own path; the bike rides the bare ground.
    Bike().m_uiFlags |= Physics::Vehicle::kFlagStandardTuning;
    m_rig->Place(x, z);
  }

  // The tuning's record with this id, of class T; null when there is none or it is of another class.
  template <class T>
  T* Record(const char* id) {
    for (Physics::VehicleElement::Properties* record : m_tuning.m_elements) {
      if (record != nullptr && record->id == CObjectId(id)) return dynamic_cast<T*>(record);
    }
    return nullptr;
  }
  // Takes the records with this id out of the tuning.
  void RemoveRecords(const char* id) {
    for (int i = m_tuning.m_elements.Count(); i-- > 0;) {
      Physics::VehicleElement::Properties* record = m_tuning.m_elements[i];
      if (record == nullptr || record->id != CObjectId(id)) continue;
      m_tuning.m_elements.EraseAt(i);
      MemDelete(record);
    }
  }
  template <class T>
  T& AddRecord(const char* id) {
    RemoveRecords(id);
    auto* record = MemNew<T>();
    record->id = CObjectId(id);
    m_tuning.m_elements.PushBack(record);
    return *record;
  }

  Physics::Vehicle& Bike() { return m_rig->GetVehicle(); }
  Physics::ZERider* Rider() { return dynamic_cast<Physics::ZERider*>(Bike().FindElementById(CObjectId("Rider"))); }
  void Step(const Physics::Vehicle::Input& input) { m_rig->Step(input, m_step); }
  void Step() { m_rig->Step(m_rig->Input(), m_step); }

  Physics::Vehicle::DataProperties m_tuning;
  Physics::SuspensionGeometry m_front, m_rear;
  std::unique_ptr<CollisionLib::Terrain> m_ground;
  Physics::ResourceManager m_resources;
  Physics::World* m_world = nullptr;
  bool m_rigidBodies = false;
  float m_step = 1.0f / 60.0f;
  std::unique_ptr<vehiclerig::VehicleRig> m_rig;
};

// A record written twice after the same lead-in bits into streams of `capacity` bytes (0: the default,
// growing stream): once by `write`, once by `byHand`, field by field. Both must leave the same bits,
// position, length and failure. Returns the length of the written stream.
template <class Write, class ByHand>
KIV::uint32 ExpectTheRecordWrittenByHand(KIV::uint32 leadIn, KIV::uint32 capacity, Write write, ByHand byHand) {
  NET::BitStream wide, wideExpected;
  NET::BitStream narrow = NET::BitStream::BitStreamSized(capacity == 0 ? 1 : capacity);
  NET::BitStream narrowExpected = NET::BitStream::BitStreamSized(capacity == 0 ? 1 : capacity);
  NET::BitStream& written = capacity == 0 ? wide : narrow;
  NET::BitStream& expected = capacity == 0 ? wideExpected : narrowExpected;
  for (NET::BitStream* s : {&written, &expected}) {
    if (leadIn != 0) s->WriteUIntBits(0x5A5Au, leadIn);
  }
  write(written);
  byHand(expected);
  EXPECT_EQ(written.GetPosition(), expected.GetPosition());
  EXPECT_EQ(written.GetLength(), expected.GetLength());
  EXPECT_EQ(written.HasFailed(), expected.HasFailed());
  if (written.GetLength() == expected.GetLength()) {
    EXPECT_EQ(std::memcmp(written.GetData(), expected.GetData(), expected.GetByteLength()), 0);
  }
  return written.GetLength();
}

}  // namespace biketest
