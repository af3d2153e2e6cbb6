// Fuzz target of the AI readers: any bytes, served from the RAM drive as a document's binary image,
// read as the parameter layers (the general file, then the class file over it), as the rider skills
// and as the difficulty levels. What was read is then looked up as a race would, and the store is
// destroyed so that the next input starts afresh.
#include <cstdint>

#include "ai/AIConfig.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void AIFuzzLookups(AIConfig& config) {
  for (const char* rider : {"PIL_01", "DefaultSkills", "", "a"}) {
    if (const Driver_AIConfig* driver = config.FindDriver(CObjectId(rider))) driver->FindFavouriteTrack(CObjectId("a"));
  }
  for (int i = -1; i <= config.GetDifficultyCount(); ++i) config.GetDifficulty(i);
  if (const Track_AIConfig* track = config.GetTrackConfig()) {
    track->JumpSpeedInfo.Find(CObjectId("a"));
    for (const CAIPerformanceModifiersSet* set : track->PerfModifiers) {
      if (set != nullptr) set->PerfModifier.Count();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  if (fuzzsupport::ServeFromRam("AIParams.bml", body, length) &&
      fuzzsupport::ServeFromRam("AIParams_MX2.bml", body, length) &&
      fuzzsupport::ServeFromRam("Fuzz.bml", body, length)) {
    AIConfig* config = AIConfig::Instance();
    switch (data[0] % 3) {
      case 0: config->LoadClassParams("", data[0] & 4, CObjectId("MX2")); break;
      case 1: config->LoadDrivers("Fuzz.xml"); break;
      default: config->LoadDifficulties("Fuzz.xml"); break;
    }
    AIFuzzLookups(*config);
    AIConfig::DestroyInstance();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
