#pragma once
// The sample buggy on the test ground, for the car's tests: its catalogue entry, the terrains and
// the tyre grips written as images in a temporary folder, the tuning read from the sample data,
// and the suspension geometry every car test stands it on. Header only: the benchmarks share the
// rest of this folder and have no test framework.
#include <cstdlib>
#include <memory>
#include <string>

#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace vehiclerig {

class BuggyRigTest : public xmltest::XmlFolderTest {
 protected:
  // dirtSideGrip is the tyre's side grip peak on dirt, as written in the tyre file; withMud adds a
  // "MUD" terrain with its own, lower grips.
  explicit BuggyRigTest(const char* dirtSideGrip = "1", bool withMud = false)
      : m_dirtSideGrip(dirtSideGrip), m_withMud(withMud) {}

  void SetUp() override {
    XmlFolderTest::SetUp();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("MUD"));
    ASSERT_TRUE(MakeImage("Catalog.xml",
                          "<VehiclePropertiesCollection><vehicle numWheels=\"4\"><physics id=\"Buggy\"/></vehicle>"
                          "</VehiclePropertiesCollection>"));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Catalog.xml"));
    std::string terrains = "<TerrainsAndTerrainBumps><TerrainsList>"
                           "<Terrain material=\"DIRT\"><fFriction>0.05</fFriction></Terrain>";
    if (m_withMud) terrains += "<Terrain material=\"MUD\"><fFriction>0.05</fFriction></Terrain>";
    terrains += "</TerrainsList></TerrainsAndTerrainBumps>";
    ASSERT_TRUE(MakeImage("Terrains.xml", terrains.c_str()));
    std::string tyres = std::string("<TyresSpecification><Tyre name=\"MXSoft\">"
                                    "<Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"true\"><Grip><LongitudinalGrip "
                                    "gripPeak=\"1.1\" slipThreshold=\"0.12\" gripReduction=\"0.3\"/><SideGrip gripPeak=\"") +
                        m_dirtSideGrip + "\" slipThreshold=\"0.15\" gripReduction=\"0.3\"/></Grip></Terrain>";
    if (m_withMud) {
      tyres += "<Terrain name=\"MUD\" condition=\"Dry\"><Grip><LongitudinalGrip gripPeak=\"0.6\" "
               "slipThreshold=\"0.15\" gripReduction=\"0.4\"/><SideGrip gripPeak=\"0.55\" "
               "slipThreshold=\"0.18\" gripReduction=\"0.4\"/></Grip></Terrain>";
    }
    tyres += "</Tyre></TyresSpecification>";
    ASSERT_TRUE(MakeImage("Tyres.xml", tyres.c_str()));
    ASSERT_TRUE(MakeImage("TyresCollection.xml",
                          "<TyresCatalogCollection><TyresCatalog id=\"Car\" file=\"Tyres.xml\"/></TyresCatalogCollection>"));
    ASSERT_FALSE(m_resources.LoadTerrains("Terrains.xml"));
    ASSERT_FALSE(m_resources.LoadTyresCatalogs("TyresCollection.xml"));
    m_world = std::make_unique<Physics::World>(&m_resources, &m_resources.GetTyresCatalogCollection(), 0);
    const char* root = std::getenv("ZEPH_TEST_DATA");
    const std::string path = std::string(root != nullptr ? root : "data") + "/vehicles/Buggy.xml";
    ASSERT_TRUE(ReadRecord(path.c_str(), &m_tuning, Physics::Vehicle::DataProperties::GetMetadata()));
    m_ground = BuildTestGround();
    ASSERT_NE(m_ground, nullptr);
    m_front.radius = 0.3f;  // replaced by the record's "fRadius"
    m_front.width = 0.25f;
    m_front.handleToChassisOffset = {0.0f, 0.6f, 2.2f};
    m_front.spokeToSuspensionOffset = {0.0f, -0.1f, 0.0f};
    m_rear = m_front;
    m_rear.handleToChassisOffset = {0.0f, 0.6f, 0.0f};
  }
  void TearDown() override {
    m_rig.reset();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    XmlFolderTest::TearDown();
  }

  // The buggy of the tuning on the ground, with its standard tuning, not yet placed.
  void MakeRig() {
    m_rig = std::make_unique<VehicleRig>(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
    Car().m_uiFlags |= Physics::Vehicle::kFlagStandardTuning;
  }
  // The tuning's element record of this id, if it is of that type.
  template <class T>
  T* Record(const char* id) {
    for (Physics::VehicleElement::Properties* record : m_tuning.m_elements) {
      if (record != nullptr && record->id == CObjectId(id)) return dynamic_cast<T*>(record);
    }
    return nullptr;
  }
  template <class T>
  T* Element(const char* id) {
    return dynamic_cast<T*>(Car().FindElementById(CObjectId(id)));
  }
  Physics::Vehicle& Car() { return m_rig->GetVehicle(); }

  Physics::Vehicle::DataProperties m_tuning;
  Physics::SuspensionGeometry m_front, m_rear;
  std::unique_ptr<CollisionLib::Terrain> m_ground;
  Physics::ResourceManager m_resources;
  std::unique_ptr<Physics::World> m_world;
  std::unique_ptr<VehicleRig> m_rig;

 private:
  const char* m_dirtSideGrip;
  bool m_withMud;
};

}  // namespace vehiclerig
