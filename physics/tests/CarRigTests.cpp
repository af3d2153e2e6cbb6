// A four-wheeled vehicle set up by the vehicle rig from its tuning file: struts at half the track
// either side, the wheelbase measured from the mounts, steering limits from the turning radius, and
// the car standing on its four springs.
#include <gtest/gtest.h>

#include <cmath>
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

namespace car_rig_tests {

using namespace Physics;

class CarRigTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("MUD"));
    ASSERT_TRUE(MakeImage("Catalog.xml",
                          "<VehiclePropertiesCollection><vehicle numWheels=\"4\"><physics id=\"Buggy\"/></vehicle>"
                          "</VehiclePropertiesCollection>"));
    ASSERT_TRUE(VehiclePropertiesCatalog::GetInstance().Load("Catalog.xml"));
    ASSERT_TRUE(MakeImage("Terrains.xml",
                          "<TerrainsAndTerrainBumps><TerrainsList><Terrain material=\"DIRT\"><fFriction>0.05</fFriction>"
                          "</Terrain></TerrainsList></TerrainsAndTerrainBumps>"));
    ASSERT_TRUE(MakeImage("Tyres.xml",
                          "<TyresSpecification><Tyre name=\"MXSoft\"><Terrain name=\"DIRT\" condition=\"Dry\" "
                          "isDefault=\"true\"><Grip><LongitudinalGrip gripPeak=\"1.1\" slipThreshold=\"0.12\" "
                          "gripReduction=\"0.3\"/><SideGrip gripPeak=\"1\" slipThreshold=\"0.15\" gripReduction=\"0.3\"/>"
                          "</Grip></Terrain></Tyre></TyresSpecification>"));
    ASSERT_TRUE(MakeImage("TyresCollection.xml",
                          "<TyresCatalogCollection><TyresCatalog id=\"Car\" file=\"Tyres.xml\"/></TyresCatalogCollection>"));
    ASSERT_FALSE(m_resources.LoadTerrains("Terrains.xml"));
    ASSERT_FALSE(m_resources.LoadTyresCatalogs("TyresCollection.xml"));
    m_world = std::make_unique<World>(&m_resources, &m_resources.GetTyresCatalogCollection(), 0);
    const char* root = std::getenv("ZEPH_TEST_DATA");
    const std::string path = std::string(root != nullptr ? root : "data") + "/vehicles/Buggy.xml";
    ASSERT_TRUE(vehiclerig::ReadRecord(path.c_str(), &m_tuning, Vehicle::DataProperties::GetMetadata()));
    m_ground = vehiclerig::BuildTestGround();
    ASSERT_NE(m_ground, nullptr);
    m_front.radius = 0.3f;  // replaced by the record's "fRadius"
    m_front.width = 0.25f;
    m_front.handleToChassisOffset = {0.0f, 0.6f, 2.2f};
    m_front.spokeToSuspensionOffset = {0.0f, -0.1f, 0.0f};
    m_rear = m_front;
    m_rear.handleToChassisOffset = {0.0f, 0.6f, 0.0f};
  }
  void TearDown() override {
    VehiclePropertiesCatalog::GetInstance().Clear();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    XmlFolderTest::TearDown();
  }

  Vehicle::DataProperties m_tuning;
  SuspensionGeometry m_front, m_rear;
  std::unique_ptr<CollisionLib::Terrain> m_ground;
  ResourceManager m_resources;
  std::unique_ptr<World> m_world;
};

TEST_F(CarRigTest, FourStrutsAtHalfTheTrackStandOnTheGround) {
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  Vehicle& car = rig.GetVehicle();
  ASSERT_EQ(car.GetNumWheels(), 4u);
  EXPECT_EQ(car.GetWheel(3)->m_oTyreType, CObjectId("MXSoft"));
  EXPECT_EQ(car.GetTyreType(), m_resources.GetTyresCatalogCollection().GetDefaultCatalog()) << "no type named";
  EXPECT_FLOAT_EQ(car.m_wheelbase, 2.2f) << "measured from the mounts";
  EXPECT_FLOAT_EQ(m_tuning.m_vehicle.fCGPosition, 1.1f);
  EXPECT_FLOAT_EQ(car.m_fMaxSteer, 2.2f / 4.0f) << "from the minimum turning radius";
  const float x[4] = {0.7f, 0.75f, -0.7f, -0.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(car.GetSuspension(i)->m_handleToChassisOffset.x, x[i]) << i;
  }
  EXPECT_FLOAT_EQ(car.GetWheel(0)->m_fWheelRadius, 0.33f);
  EXPECT_FLOAT_EQ(car.GetWheel(0)->m_fFlatWheelRadius, 0.3f);
  EXPECT_FLOAT_EQ(car.GetWheel(1)->m_fFlatWheelRadius, 0.35f - 0.05f);
  // The axles share the weight by the centre of mass, each strut half of its axle's share.
  EXPECT_NEAR(car.GetSuspension(0)->m_restLoad, 9.81f * 450.0f * 0.5f * 0.5f, 0.1f);
  EXPECT_FLOAT_EQ(m_tuning.m_front.brake.brakeForce, 0.55f * 0.5f * 9000.0f);
  EXPECT_FLOAT_EQ(m_tuning.m_rear.brake.parkingBrakeForce, 0.5f * 3000.0f);

  rig.Place(128.0f, 200.0f);
  for (int i = 0; i < 180; ++i) rig.Step();
  EXPECT_TRUE(car.AreAllWheelsOnGround());
  EXPECT_EQ(car.CountWheelsOnGround(), 4u);
  for (int i = 0; i < 4; ++i) {
    const Suspension& s = *car.GetSuspension(i);
    // Near rest: the car still pitches slowly towards its front axle after three seconds.
    EXPECT_NEAR(s.m_backupable.m_compression, s.m_restCompression, 0.025f) << i;
  }
  EXPECT_LT(car.m_fSpeed, 0.05f);
  // Steering turns the front wheels' planes, not the rear ones'.
  Vehicle::Input steer{};
  steer.cSteer = 127;
  rig.Step(steer);
  EXPECT_FLOAT_EQ(car.GetWheel(0)->m_sData.fSteer, car.m_fMaxSteer);
  EXPECT_GT(std::fabs(car.GetWheel(0)->m_vDir.x), 0.3f);
  EXPECT_NEAR(car.GetWheel(1)->m_vDir.x, 0.0f, 1e-3f);
}

}  // namespace car_rig_tests
