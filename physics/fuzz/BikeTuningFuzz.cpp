// Fuzz target: any bytes as the sample bike's reflected tuning file (vehicle, axles, engine with its
// turbocharger, transmission tree, the input handlers' and the rider's or driver's records, tyre
// decay, aerodynamics, the driver aids and the drawn steering wheel), set up on the test ground and
// ridden for 100 steps through the gears, with a reset that takes a fallen rider back, the start
// device locked and unlocked by its events, a hard knock reported to the collision observers, and
// every element's states written and read back. Inputs of odd length set up a four-wheeled vehicle
// instead, so that the elements that need four wheels run too.
//
// Start-up writes a small physics data set into a temporary folder (a two-wheeled catalog entry,
// dirt and mud terrain records, one tyre) and builds the test ground. Each input is written to a
// file, parsed and read as the tuning record; the vehicle rig sets the bike up with it in a world
// without rigid bodies, places it on the ramp and steps it with changing brakes and steering.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "genericlib/fuzz/FuzzSupport.h"
#include "physics/fuzz/BikeFuzzWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/VehicleRig.h"
#include "net/BitStream.h"
#include "physics/aids/ElectronicControlUnit.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Driver.h"
#include "physics/world/World.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

const char kCatalog[] =
    "<VehiclePropertiesCollection><vehicle numWheels=\"2\"><physics id=\"MX250\" collisionBehaviourType=\"1024\"/>"
    "</vehicle><vehicle numWheels=\"4\"><physics id=\"Buggy\" collisionBehaviourType=\"1024\"/></vehicle>"
    "</VehiclePropertiesCollection>";

Physics::ResourceManager* g_resources = nullptr;
Physics::World* g_world = nullptr;
CollisionLib::Terrain* g_ground = nullptr;
Physics::SuspensionGeometry g_front, g_rear;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_bike_tuning_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartTextFileLayer();
  const bikefuzz::BikeWorld bike = bikefuzz::MakeBikeWorld(kCatalog);
  g_resources = bike.resources;
  g_world = bike.world;
  g_ground = bike.ground;
  g_front = bike.front;
  g_rear = bike.rear;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 16) || !fuzzsupport::WriteWorkingFile("tuning.xml", data, size)) return 0;
  CZL_XmlDoc* doc = CZL_XmlMng::GetInstance()->OpenDocument("tuning.xml", true);
  if (doc == nullptr) return 0;
  if (CZL_XmlMng::GetInstance()->ParseDocument(doc, false) && doc->GetRoot() != nullptr) {
    auto* tuning = MemNew<Physics::Vehicle::DataProperties>();
    if (tuning != nullptr) {
      XmlMetadataReader reader;
      reader.ReadElement(doc->GetRoot(), tuning, Physics::Vehicle::DataProperties::GetMetadata());
      {
        vehiclerig::VehicleRig rig(CObjectId(size % 2 == 0 ? "MX250" : "Buggy"), *tuning, g_front, g_rear, g_world,
                                   g_ground);
        for (Physics::VehicleElement* element : rig.GetVehicle().GetElements()) {
          if (auto* driver = dynamic_cast<Physics::Driver*>(element)) driver->SetupBodies(0.6f);
        }
        rig.Place(128.0f, 20.0f);
        rig.SetInitialSpeed(3.0f);
        Physics::Vehicle::Input input{};
        Physics::Engine& engine = rig.GetVehicle().GetEngine();
        for (int step = 0; step < 100; ++step) {
          if (step % 25 == 0) engine.RequestGear(step / 25 == 3 ? -1 : step / 25 + 1, step == 0);
          input.cThrottle = step < 50 ? 127 : 0;
          input.cFrontBrake = input.cRearBrake = step >= 50 && step < 70 ? 127 : 0;
          input.cSteer = static_cast<KIV::int8>((step % 20) - 10);
          if (step == 80) rig.SetInitialSpeed(2.0f);
          if (step == 10) EventRegistry::GetInstance()->RaiseEvent("Race/StartDevice/Lock", nullptr, nullptr);
          if (step == 40) EventRegistry::GetInstance()->RaiseEvent("Race/StartDevice/Unlock", nullptr, nullptr);
          if (step == 30) {
            Physics::CollisionInfo knock;
            knock.impulse = 2000.0f;
            rig.GetVehicle().GetCollisionAccumulator().OnCollision(knock);
          }
          if (step == 60) {
            for (Physics::VehicleElement* element : rig.GetVehicle().GetElements()) {
              if (auto* aid = dynamic_cast<Physics::ElectronicControlUnit*>(element)) aid->SetActive(!aid->IsActive());
            }
          }
          rig.Step(input);
        }
        for (Physics::VehicleElement* element : rig.GetVehicle().GetElements()) {
          NET::BitStream full;
          element->WriteNetState(full);
          full.SetPosition(0);
          element->ReadNetState(full);
          NET::BitStream compact;
          element->WriteCompactNetState(compact);
          compact.SetPosition(0);
          element->ReadCompactNetState(compact);
        }
        rig.Configure();  // a second application rebinds what the first built
        rig.Step(input);
      }
      MemDelete(tuning);
    }
  }
  CZL_XmlMng::GetInstance()->Close(doc);
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
