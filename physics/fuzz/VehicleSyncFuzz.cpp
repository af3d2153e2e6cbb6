// Fuzz target: any bytes as a peer's state of the sample bike, read by the compact and the full
// reader in turn. A read either succeeds or is refused with the bike left as it was; either way the
// bike's state stays finite after the reads, and it takes one more step from there. The bike is put back to its
// baseline after each input.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "genericlib/fuzz/FuzzSupport.h"
#include "physics/fuzz/BikeFuzzWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/BitStream.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

const char kCatalog[] =
    "<VehiclePropertiesCollection><vehicle numWheels=\"2\"><physics id=\"MX250\" collisionBehaviourType=\"1024\"/>"
    "</vehicle></VehiclePropertiesCollection>";

Physics::ResourceManager* g_resources = nullptr;
Physics::World* g_world = nullptr;
CollisionLib::Terrain* g_ground = nullptr;
Physics::SuspensionGeometry g_front, g_rear;
Physics::Vehicle::DataProperties* g_tuning = nullptr;
vehiclerig::VehicleRig* g_rig = nullptr;
NET::BitStream* g_baseline = nullptr;

// The test data's sample tuning, found from this source's place in the tree.
std::string SampleTuningPath() {
  std::string path = __FILE__;
  path.erase(path.rfind('/') + 1);
  return path + "../tests/data/vehicles/MX250.xml";
}

bool IsFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsStateFinite(const Physics::Vehicle& bike) {
  const CIReference& body = bike.m_reference;
  const KIV::GQuaternion& q = body.m_orientation;
  if (!IsFinite(body.m_position) || !IsFinite(body.m_linearVelocity) || !IsFinite(body.m_angularVelocity) ||
      !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    return false;
  }
  for (KIV::uint32 i = 0; i < bike.GetNumWheels(); ++i) {
    const Physics::Wheel& wheel = *bike.GetWheel(i);
    if (!std::isfinite(wheel.m_sData.fAngle) || !std::isfinite(wheel.m_sData.fRotSpeed) ||
        !std::isfinite(wheel.m_sData.fSteer)) {
      return false;
    }
  }
  return std::isfinite(bike.GetEngine().m_sData.fRps);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_vehicle_sync_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartTextFileLayer();
  const bikefuzz::BikeWorld bike = bikefuzz::MakeBikeWorld(kCatalog);
  g_resources = bike.resources;
  g_world = bike.world;
  g_ground = bike.ground;
  g_front = bike.front;
  g_rear = bike.rear;
  g_tuning = new Physics::Vehicle::DataProperties();
  if (!vehiclerig::ReadRecord(SampleTuningPath().c_str(), g_tuning, Physics::Vehicle::DataProperties::GetMetadata())) {
    std::abort();
  }
  g_rig = new vehiclerig::VehicleRig(CObjectId("MX250"), *g_tuning, g_front, g_rear, g_world, g_ground);
  g_rig->GetVehicle().m_uiFlags |= Physics::Vehicle::kFlagStandardTuning;
  g_rig->Place(128.0f, 200.0f);
  g_rig->SetInitialSpeed(6.0f);
  for (int i = 0; i < 30; ++i) g_rig->Step();
  g_baseline = new NET::BitStream(NET::BitStream::BitStreamSized(16384));
  if (!g_rig->GetVehicle().WriteFullSyncState(*g_baseline)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 14)) return 0;
  Physics::Vehicle& bike = g_rig->GetVehicle();
  for (int form = 0; form < 2; ++form) {
    NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
    if (form == 0) {
      bike.ReadSyncState(stream);
    } else {
      bike.ReadFullSyncState(stream);
    }
    if (!IsStateFinite(bike)) std::abort();
  }
  // A step from any state read must not crash; a peer's finite but extreme values may still
  // overflow in the step, which is the simulation's and not the reader's concern.
  g_rig->Step();
  g_baseline->SetPosition(0);
  if (!bike.ReadFullSyncState(*g_baseline)) std::abort();
  return 0;
}
