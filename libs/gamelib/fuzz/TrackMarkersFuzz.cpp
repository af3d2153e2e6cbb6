// Fuzz target of the track's checkpoints and markers files: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text; an even first byte reads them
// as a checkpoints file and asks for the gate offsets of a few layouts, an odd one as a markers file
// whose frames are computed and whose sections are looked up.
#include <cstdint>

#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    if (data[0] % 2 == 0) {
      if (CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true)) {
        if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
          Checkpoints checkpoints;
          checkpoints.Load(doc->GetRoot());
          KIV::CGrowableArray<float> right;
          KIV::CGrowableArray<float> left;
          for (const char* layout : {"", "A", "Track", "SampleTrack"}) checkpoints.GetGfxDeltas(CObjectId(layout), right, left);
          for (const auto& entry : checkpoints.TrackEntries) {
            checkpoints.GetGfxDeltas(entry.key, right, left);
          }
          checkpoints.RePositionGates();
        }
        xml->Close(doc);
      }
    } else {
      XmlMetadataReader reader;
      Markers markers;
      if (reader.ReadFile("Fuzz.xml", &markers, Markers::GetMetadata()) != nullptr) {
        markers.ComputeTransformations();
        for (const char* name : {"StartingGrid", "FinishLines", "Jumps", "ChangeZone", ""}) markers.FindSection(CObjectId(name));
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
