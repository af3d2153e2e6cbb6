// libFuzzer target of the track's pace-note list: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text, are read as the list.
#include <cstdint>

#include "challenges/CodriverPacenotesList.h"
#include "genericlib/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CodriverPacenotesList list;
    list.Load("Fuzz.xml");
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
