// Fuzz target: any bytes as a vehicle tuning file.
//
// The bytes are written to a file of a temporary folder and parsed as an XML document; its root is
// read as a tuning record, applied to a vehicle twice (the second time through the rebind path when
// the classes match), stepped and destroyed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/vehicle/Vehicle.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_tuning_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartTextFileLayer();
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
        Physics::Vehicle vehicle{CObjectId("Bike")};
        for (int round = 0; round < 2; ++round) {
          vehicle.ApplyProperties(*tuning);
          vehicle.PreStep();
          vehicle.ApplyForces();
          vehicle.IntegrateStep(1.0f / 60.0f, true);
          vehicle.PostStep();
          vehicle.FindElementById(CObjectId("Rider"));
        }
      }
      MemDelete(tuning);
    }
  }
  CZL_XmlMng::GetInstance()->Close(doc);
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  return 0;
}
