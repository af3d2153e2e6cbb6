// Fuzz target: any bytes as the player tuning file of a two-wheeled catalogue entry; the race vehicle's
// physics component loads it, configures the bike from it and steps it for a second on its own (no
// world), then respawns it on a small closed spline.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "challenges/PhysicsSimulation.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void PcfIgnoreIOError(const char*) {}

// True only when every byte is written and the close succeeds. The close stands before ok in the
// last test, so it also runs after a short write. Size 0 succeeds and leaves an empty file.
bool PcfWriteFile(const char* name, const void* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

// The tuning name F, the physics id F, the CObjectId of the bike and the file F.xml written for
// each input must stay the same name, or the input would not be the one under test.
const char kPcfCatalog[] =
    "<VehiclePropertiesCollection><vehicle numWheels=\"2\" defaultVehicleTuningFile=\"F\" heightLowerLimit=\"0.3\">"
    "<physics id=\"F\" type=\"Bike\" mass=\"100\" inertia=\"10,10,5\"/></vehicle></VehiclePropertiesCollection>";

// Built once at start-up and shared by all inputs; it is not freed.
CZL_SampledSpline* g_spline = nullptr;

}  // namespace

// A failed setup step aborts, so that a broken environment cannot pass for a run of inputs without
// findings.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_physics_component_fuzz");
  if (!inTemp.ok()) std::abort();
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetIOErrorCallback(PcfIgnoreIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  if (!PcfWriteFile("catalog.xml", kPcfCatalog, sizeof(kPcfCatalog) - 1)) std::abort();
  if (!Physics::VehiclePropertiesCatalog::GetInstance().Load("catalog.xml")) std::abort();
  ::mkdir("Data", 0755);
  ::mkdir("Data/Physics", 0755);
  ::mkdir("Data/Physics/Vehicles", 0755);
  ::mkdir("Data/Physics/Vehicles/PlayerData", 0755);
  g_spline = new CZL_SampledSpline();
  g_spline->Allocate(8);
  // Two rows of four points, 10 apart: i = 5 gives (10, 0, 10). The frames are computed after the
  // points and the closed flag are set.
  for (int i = 0; i < 8; ++i) g_spline->GetSample(i)->Point = {float(i % 4) * 10.0f, 0.0f, float(i / 4) * 10.0f};
  g_spline->Closed = true;
  g_spline->ComputeFrames();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 16) || !PcfWriteFile("Data/Physics/Vehicles/PlayerData/F.xml", data, size)) return 0;
  {
    // This block ends before the catalogue is destroyed below, so the bike and the simulation are
    // gone by then. The bike is a local that the simulation was given by address, hence the
    // removal before the block ends.
    PhysicsSimulation simulation(2);
    CZL_PhysicsComponent bike(CObjectId("F"), size % 2 == 0);
    bike.m_uiFlags = CZL_PhysicsComponent::kFlagHuman;
    bike.LoadTuning(true);
    simulation.AddVehicle(&bike);
    for (int i = 0; i < 60; ++i) {
      simulation.Step();
      simulation.UpdateVehicleStates();
      simulation.UpdateTerrainFriction();
    }
    // The input's length picks the arguments: size 13 gives false, 3 and sample 5. The remainder
    // by 8 stays within the 8 samples.
    bike.RespawnAtSample(size % 3 == 0, int(size % 5), g_spline->GetSample(int(size % 8)), g_spline);
    simulation.RemoveVehicle(&bike);
  }
  VehicleTuningCatalog::DestroyInstance();
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
