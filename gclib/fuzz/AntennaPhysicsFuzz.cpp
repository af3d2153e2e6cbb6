// Fuzz target: any bytes as an antenna's tuning record ("GCLib::AntennaPhysicData"), served from the RAM
// drive as its binary image or (bit 3 of the first byte) its XML text; the record is read, its unsound
// values replaced, and both springs swung for a few seconds of moves taken from the input.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gclib/behaviours/AntennaPhysics.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    GCLib::AntennaPhysicData record;
    XmlMetadataReader reader;
    reader.ReadFile("Fuzz.xml", &record, GCLib::AntennaPhysicData::GetMetadata());
    record.KeepSound(GCLib::AntennaPhysicData());
    GCLib::AntennaSpring longitudinal;
    GCLib::AntennaSpring lateral;
    longitudinal.Set(record.Mass, record.LongitudinalStiffness, record.LongitudinalFriction, record.LongitudinalBounds);
    lateral.Set(record.Mass, record.LateralStiffness, record.LateralFriction, record.LateralBounds);
    for (int i = 0; i < 240; ++i) {
      const float u = static_cast<float>(data[static_cast<size_t>(i) % size]) / 255.0f - 0.5f;
      GCLib::SpringStep(longitudinal, u, 1.0f / 60);
      GCLib::SpringStep(lateral, -u, 1.0f / 60);
    }
    // The swing stays finite whatever the tuning was.
    if (!std::isfinite(longitudinal.x) || !std::isfinite(lateral.x)) std::abort();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
