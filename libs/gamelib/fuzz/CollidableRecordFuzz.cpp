// Fuzz target of the collidable objects' settings record: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text, read into a new record; each
// processor entry makes its processor on no spline, which is deleted again, and the record is freed.
#include <cstdint>

#include "collidables/CollidableObjectsProcessor.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if (CollidableObjectPropertyArray* record = ReadCollidableObjectsFile("Fuzz.xml")) {
      for (const CollidableProcessorParameters* parameters : record->processorParameters) {
        if (parameters == nullptr) continue;
        CollidableObjectsProcessor* processor =
            parameters->CreateProcessor(nullptr, nullptr, parameters->Id, parameters->poolSize, parameters->minDim,
                                        parameters->maxDim, parameters->behaviourType);
        if (processor != nullptr) MemDelete(processor);
      }
      DeleteCollidableObjectsFile(record);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
