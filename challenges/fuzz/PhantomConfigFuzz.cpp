// libFuzzer target of the phantom trajectory configuration and the ghost mechanic's configuration:
// any bytes, served from the RAM drive as a document's binary image or (bit 3 of the first byte) as
// its XML text, are read as both records; a ghost mechanic reads the same file as its "GhostConfig"
// and runs a few frames over its sectors.
#include <cstdint>

#include "challenges/GhostMechanic.h"
#include "challenges/PhantomTrajectory.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    PhantomSplineConfiguration config;
    ReadPhantomSplineConfiguration("Fuzz.xml", config);
    GhostMechanic::Params params;
    GhostMechanic::Settings settings;
    settings.GhostConfig = "Fuzz.xml";
    GhostMechanic mechanic;
    mechanic.Init(&params, &settings, nullptr);
    mechanic.OnLifeTimeStart();
    for (int i = 0; i < 3; ++i) mechanic.Update(0.1f);
    mechanic.OnLifeTimeEnd();
  }
  return 0;
}
