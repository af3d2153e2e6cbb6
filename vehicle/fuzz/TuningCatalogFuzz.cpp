// Fuzz target: any bytes as a vehicle tuning file, read the way the tuning catalogue reads it.
//
// The bytes are written as the override file of a layered entry over a small fixed base file, so
// that the reader works on a record that already holds element records, dampers and a transmission;
// the entry is then rebuilt once (reload) and the catalogue destroyed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void IgnoreIOError(const char*) {}

bool WriteFile(const char* name, const void* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

const char kBase[] =
    "<T><Vehicle><fMass>98</fMass><NewTransmission ClassID=\"Differential::Properties\"/></Vehicle>"
    "<Wheels><Damper type=\"PLX09\"/></Wheels><VehicleElement ID=\"Rider\"/>"
    "<InputFilter><Settings device=\"pad\"><AxisFilter name=\"steer\"><linearity>2</linearity></AxisFilter>"
    "</Settings></InputFilter></T>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_tuning_catalog_fuzz");
  if (!inTemp.ok()) std::abort();
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetIOErrorCallback(IgnoreIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  if (!WriteFile("base.xml", kBase, sizeof(kBase) - 1)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1 << 16) || !WriteFile("tuning.xml", data, size)) return 0;
  VehicleTuningCatalog& catalog = VehicleTuningCatalog::GetInstance();
  catalog.GetLayeredRecord("base.xml", "tuning.xml", false);
  catalog.GetLayeredRecord("BASE.XML", "Tuning.xml", true);
  VehicleTuningCatalog::DestroyInstance();
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
