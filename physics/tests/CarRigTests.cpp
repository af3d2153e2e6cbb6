// A four-wheeled vehicle set up by the vehicle rig from its tuning file: struts at half the track
// either side, the wheelbase measured from the mounts, steering limits from the turning radius, and
// the car standing on its four springs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ResourceManager.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/input/CarInputHandler.h"
#include "physics/data/TyresCatalog.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/BuggyRigTest.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace car_rig_tests {

using namespace Physics;

class CarRigTest : public vehiclerig::BuggyRigTest {};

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

// The drive tree of a car without a "Transmission" record: a central differential over a front
// (wheels 0 and 2) and a rear one (wheels 1 and 3), each on its record of the tuning.
TEST_F(CarRigTest, TheDefaultTreeJoinsTheFourWheelsThroughThreeDifferentials) {
  Vehicle::Properties& p = m_tuning.m_vehicle;
  EXPECT_FLOAT_EQ(p.CentralDifferential.Balance, 0.6f) << "read from the tuning file";
  EXPECT_FLOAT_EQ(p.RearDifferential.TorqueFactor, 20.0f);
  for (Differential::Properties* d : {&p.CentralDifferential, &p.FrontDifferential, &p.RearDifferential}) {
    // The constructor's records: driving torque halved, engine braking all to the first item.
    d->Balance = 0.5f;
    d->ReleaseBalance = d->BalanceLimit = d->ReleaseBalanceLimit = d->TorqueFactor = d->SmoothFactor = 0.0f;
  }
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  Vehicle& car = rig.GetVehicle();
  auto* root = dynamic_cast<Differential*>(car.GetTransmission());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_properties, &p.CentralDifferential);
  auto* front = dynamic_cast<Differential*>(root->m_firstItem);
  auto* rear = dynamic_cast<Differential*>(root->m_secondItem);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(rear, nullptr);
  EXPECT_EQ(front->m_properties, &p.FrontDifferential);
  const int wheels[4] = {0, 2, 1, 3};
  TransmissionPart* leaves[4] = {front->m_firstItem, front->m_secondItem, rear->m_firstItem, rear->m_secondItem};
  for (int i = 0; i < 4; ++i) {
    auto* leaf = dynamic_cast<WheelTransmissionPart*>(leaves[i]);
    ASSERT_NE(leaf, nullptr) << i;
    EXPECT_EQ(leaf->GetWheel(), car.GetWheel(KIV::uint32(wheels[i]))) << i;
  }
  for (KIV::uint32 i = 0; i < 4; ++i) car.GetWheel(i)->m_fTorque = 0.0f;
  root->AddTorque(100.0f);
  for (KIV::uint32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(car.GetWheel(i)->m_fTorque, 25.0f) << i;
  for (KIV::uint32 i = 0; i < 4; ++i) car.GetWheel(i)->m_fTorque = 0.0f;
  root->AddTorque(-100.0f);
  EXPECT_FLOAT_EQ(car.GetWheel(0)->m_fTorque, -100.0f);
  for (KIV::uint32 i = 1; i < 4; ++i) EXPECT_EQ(car.GetWheel(i)->m_fTorque, 0.0f) << i;
}

TEST_F(CarRigTest, ATreeNamingAMissingWheelLeavesTheEngineUncoupled) {
  auto* record = MemNew<Differential::Properties>();
  auto* first = MemNew<WheelTransmissionPart::Properties>();
  auto* second = MemNew<WheelTransmissionPart::Properties>();
  first->wheel = 1;
  second->wheel = 7;
  record->FirstPart = first;
  record->SecondPart = second;
  m_tuning.m_vehicle.Transmission = record;
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  Vehicle& car = rig.GetVehicle();
  EXPECT_EQ(car.GetTransmission(), nullptr);
  rig.Place(128.0f, 200.0f);
  car.GetEngine().RequestGear(1, true);
  Vehicle::Input full{};
  full.cThrottle = 127;
  for (int i = 0; i < 30; ++i) rig.Step(full);
  EXPECT_LT(car.m_fSpeed, 0.1f) << "the engine runs but drives nothing";
  EXPECT_GT(car.GetEngine().m_sData.fRps, car.GetEngine().m_rpsIdle);

  // A differential with one part builds nothing either.
  MemDelete(record->SecondPart);
  record->SecondPart = nullptr;
  car.ApplyProperties(m_tuning);
  EXPECT_EQ(car.GetTransmission(), nullptr);
}

// A tyre file of one tyre, default on dry dirt with the given longitudinal grip peak.
std::string OneTyreFile(const char* name, const char* peak) {
  return std::string("<TyresSpecification><Tyre name=\"") + name +
         "\"><Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"true\"><Grip><LongitudinalGrip gripPeak=\"" + peak +
         "\" slipThreshold=\"0.12\" gripReduction=\"0.3\"/></Grip></Terrain></Tyre></TyresSpecification>";
}

// A read of the catalog is heard by the wheels: an axle whose tyre the catalog lacked takes it once
// a read adds it, and the other axle keeps its own.
TEST_F(CarRigTest, WheelsLookTheirTyreUpAgainAfterTheCatalogIsRead) {
  m_tuning.m_front.tyre = CObjectId("MXHard");
  MakeRig();
  Vehicle& car = Car();
  TyresCatalog* catalog = car.GetTyreType();
  ASSERT_NE(catalog, nullptr);
  const TyreProperties* soft = catalog->FindTyre(CObjectId("MXSoft"));
  ASSERT_EQ(catalog->FindTyre(CObjectId("MXHard")), nullptr);
  for (KIV::uint32 i = 0; i < 4; ++i) ASSERT_EQ(car.GetWheel(i)->GetTyreProperties(), soft) << i;

  ASSERT_TRUE(MakeImage("Hard.xml", OneTyreFile("MXHard", "1.6")));
  ASSERT_FALSE(catalog->Read("Hard.xml"));
  const TyreProperties* hard = catalog->FindTyre(CObjectId("MXHard"));
  ASSERT_NE(hard, nullptr);
  const Wheel* front[] = {car.GetWheel(0), car.GetWheel(2)};
  const Wheel* rear[] = {car.GetWheel(1), car.GetWheel(3)};
  for (const Wheel* wheel : front) EXPECT_EQ(wheel->GetTyreProperties(), hard);
  for (const Wheel* wheel : rear) EXPECT_EQ(wheel->GetTyreProperties(), soft);

  m_rig->Place(128.0f, 200.0f);
  for (int i = 0; i < 30; ++i) m_rig->Step();
  for (const Wheel* wheel : front) {
    EXPECT_FLOAT_EQ(wheel->GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, 1.6f);
  }
  for (const Wheel* wheel : rear) {
    EXPECT_FLOAT_EQ(wheel->GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, 1.1f);
  }
  // A failed read (the tyre is there already) leaves every wheel on its tyre.
  EXPECT_TRUE(catalog->Read("Hard.xml"));
  for (const Wheel* wheel : front) EXPECT_EQ(wheel->GetTyreProperties(), hard);
  for (const Wheel* wheel : rear) EXPECT_EQ(wheel->GetTyreProperties(), soft);
}

// A tyre the wheel has stays through later reads: one set by SetTyreType is not put back to the
// axle's, and a failed read adding nothing changes no wheel's blend.
TEST_F(CarRigTest, ATyreSetLaterSurvivesTheCatalogsReads) {
  MakeRig();
  Vehicle& car = Car();
  TyresCatalog* catalog = car.GetTyreType();
  ASSERT_NE(catalog, nullptr);
  ASSERT_TRUE(MakeImage("Hard.xml", OneTyreFile("MXHard", "1.6")));
  ASSERT_FALSE(catalog->Read("Hard.xml"));
  const TyreProperties* hard = catalog->FindTyre(CObjectId("MXHard"));
  ASSERT_NE(hard, nullptr);
  Wheel& wheel = *car.GetWheel(0);
  ASSERT_FALSE(wheel.SetTyreType(CObjectId("MXHard")));
  m_rig->Place(128.0f, 200.0f);
  for (int i = 0; i < 30; ++i) m_rig->Step();
  const float peak = wheel.GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue;
  ASSERT_FLOAT_EQ(peak, 1.6f);

  EXPECT_TRUE(catalog->Read("Hard.xml"));
  EXPECT_EQ(wheel.GetTyreProperties(), hard);
  EXPECT_EQ(wheel.GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, peak);
  EXPECT_TRUE(catalog->Read("Missing.xml"));
  EXPECT_EQ(wheel.GetTyreProperties(), hard);
}

// Loading the collection again reads each catalog's file over the catalog the wheels use: their
// tyre keeps its block and they blend its new records.
TEST_F(CarRigTest, AReloadedCatalogReachesTheWheelsInPlace) {
  MakeRig();
  Vehicle& car = Car();
  TyresCatalog* catalog = car.GetTyreType();
  ASSERT_NE(catalog, nullptr);
  const TyreProperties* soft = car.GetWheel(0)->GetTyreProperties();
  m_rig->Place(128.0f, 200.0f);
  for (int i = 0; i < 30; ++i) m_rig->Step();
  ASSERT_FLOAT_EQ(car.GetWheel(0)->GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, 1.1f);

  ASSERT_TRUE(MakeImage("Tyres.xml", OneTyreFile("MXSoft", "0.9")));
  TyresCatalogCollection& collection = m_resources.GetTyresCatalogCollection();
  ASSERT_FALSE(m_resources.LoadTyresCatalogs("TyresCollection.xml"));
  EXPECT_EQ(collection.GetCatalogCount(), 1);
  EXPECT_EQ(collection.GetDefaultCatalog(), catalog);
  for (KIV::uint32 i = 0; i < 4; ++i) {
    const Wheel& wheel = *car.GetWheel(i);
    EXPECT_EQ(wheel.GetTyreProperties(), soft) << i;
    EXPECT_FLOAT_EQ(wheel.GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, 0.9f) << i;
  }
}

TEST_F(CarRigTest, TheTurbochargedEngineOfTheTuningFile) {
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  Engine& engine = rig.GetVehicle().GetEngine();
  ASSERT_NE(engine.m_turboCharger, nullptr);
  EXPECT_EQ(engine.m_turboCharger->m_properties, &m_tuning.m_engine.turboCharger);
  EXPECT_EQ(engine.GetNumGears(), 5);
  EXPECT_TRUE(m_tuning.m_engine.hasReverse);
  EXPECT_NEAR(engine.m_rpsLimiter, 6500.0f * Engine::kRpmToRps, 1e-3f);
}

TEST_F(CarRigTest, TheTuningFileGivesTheCarItsInputHandler) {
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  auto* handler = dynamic_cast<CarInputHandler*>(rig.GetVehicle().FindElementById(CObjectId("InputHandler")));
  ASSERT_NE(handler, nullptr);
  auto* record = dynamic_cast<CarInputHandler::Properties*>(handler->GetHandlerProperties());
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(record->ChangeDownSpeedThreshold, 4.0f) << "from the file";
  EXPECT_FLOAT_EQ(record->ClutchChangeSpeed, 8.0f) << "the car's default";
  EXPECT_NE(handler->GetActions(), nullptr) << "reset with the vehicle's elements";
  EXPECT_EQ(handler->GetShiftSpeedCount(), 6);
}

// Automatic box: full throttle from rest drives off and shifts up; braking at a standstill selects
// reverse after half a second and the brake pedal then drives backwards.
void DriveShiftAndReverse(vehiclerig::VehicleRig& rig) {
  Vehicle& car = rig.GetVehicle();
  Engine& engine = car.GetEngine();
  rig.Place(128.0f, 100.0f);
  for (int i = 0; i < 60; ++i) rig.Step();
  Vehicle::Input input{};
  input.cThrottle = 127;
  int highest = 0;
  float top = 0.0f;
  for (int i = 0; i < 60 * 20 && highest < 3; ++i) {
    rig.Step(input);
    highest = std::max(highest, engine.GetGear());
    top = std::max(top, engine.m_sData.fRps);
  }
  EXPECT_GE(highest, 3);
  EXPECT_LE(top, engine.m_rpsOverRev);
  EXPECT_GT(car.m_reference.m_linearVelocity.z, 5.0f);

  input.cThrottle = 0;
  input.cFrontBrake = 127;
  int neutralAt = -1, reverseAt = -1;
  for (int i = 0; i < 60 * 20 && reverseAt < 0; ++i) {
    rig.Step(input);
    if (neutralAt < 0 && engine.GetGear() == 0) neutralAt = i;
    if (engine.GetGear() == -1) reverseAt = i;
  }
  ASSERT_GE(neutralAt, 0);
  ASSERT_GE(reverseAt, 0);
  EXPECT_GE(reverseAt - neutralAt, 29) << "half a second of braking out of gear first";
  EXPECT_LT(car.m_fSpeed, 1.0f) << "reverse only at a standstill";
  for (int i = 0; i < 120; ++i) rig.Step(input);
  EXPECT_LT(car.m_reference.m_linearVelocity.z, -1.0f) << "the brake pedal drives backwards";
  EXPECT_EQ(car.m_fFrontBrake, 0.0f);
  // Released, the holding brake of reverse stops it.
  input.cFrontBrake = 0;
  for (int i = 0; i < 180; ++i) rig.Step(input);
  EXPECT_LT(car.m_fSpeed, 0.1f);
}

TEST_F(CarRigTest, TheBuggyDrivesShiftsAndReversesOnTheBrake) {
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  DriveShiftAndReverse(rig);
}

TEST_F(CarRigTest, TheBuggyDrivesShiftsAndReversesInTheRigidBodyWorld) {
  // A body with a shape, kept off the terrain by its wheels.
  VehiclePropertiesCatalog::GetInstance().Clear();
  ASSERT_TRUE(MakeImage("BodyCatalog.xml",
                        "<VehiclePropertiesCollection><vehicle numWheels=\"4\"><physics id=\"Buggy\" "
                        "collisionBehaviourType=\"1024\" mass=\"450\" inertia=\"300,350,150\">"
                        "<collisionShapeProperties type=\"Box\" size=\"1.4,0.6,3\"/></physics></vehicle>"
                        "</VehiclePropertiesCollection>"));
  ASSERT_TRUE(VehiclePropertiesCatalog::GetInstance().Load("BodyCatalog.xml"));
  BulletWorld* world = BulletWorld::Builder::Create(&m_resources, 1000, 1000);
  ASSERT_NE(world, nullptr);
  world->SetTerrain(m_ground.get());
  {
    vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, world, m_ground.get());
    ASSERT_NE(rig.GetVehicle().GetPhysicsObject(), nullptr);
    DriveShiftAndReverse(rig);
  }
  MemDelete(world);
}

TEST_F(CarRigTest, SteeringUsesTheReversingLimitWhenGoingBackwards) {
  m_tuning.m_vehicle.fMinBackSteerRadius = 8.0f;
  vehiclerig::VehicleRig rig(CObjectId("Buggy"), m_tuning, m_front, m_rear, m_world.get(), m_ground.get());
  Vehicle& car = rig.GetVehicle();
  auto* handler = dynamic_cast<CarInputHandler*>(car.FindElementById(CObjectId("InputHandler")));
  ASSERT_NE(handler, nullptr);
  rig.Place(128.0f, 100.0f);
  Vehicle::Input input{};
  input.cSteer = 127;
  input.cThrottle = 127;
  handler->ProcessInput(input, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(car.GetWheel(0)->m_sData.fSteer, car.m_fMaxSteer);
  car.m_reference.m_linearVelocity = {0.0f, 0.0f, -2.0f};
  car.UpdateMotionFrame();
  handler->ProcessInput(input, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(car.GetWheel(2)->m_sData.fSteer, car.m_fBackMaxSteer);
  EXPECT_LT(car.m_fBackMaxSteer, car.m_fMaxSteer);
}

}  // namespace car_rig_tests
