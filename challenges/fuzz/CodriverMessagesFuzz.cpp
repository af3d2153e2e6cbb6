// libFuzzer target of the co-driver's message files: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text, are read as the split-time
// tree and as the championship tree, each evaluated and freed.
#include <cstdint>

#include "challenges/CodriverMessageNode.h"
#include "genericlib/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    const char16_t* const files[][2] = {{kSplitTimeListRoot, kSplitTimeNode}, {kChampionshipRoot, kChampionshipNode}};
    for (const auto& names : files) {
      if (CodriverMessageNode* tree = LoadCodriverMessageTree("Fuzz.xml", names[0], names[1])) {
        CObjectId out;
        tree->Evaluate(out);
        delete tree;
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
