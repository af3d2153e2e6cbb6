// Fuzz target of the track graphics: any bytes as one track graphics file (bit 3 of the first byte
// text or binary image, as FuzzSupport serves it), read as two packages; every track is walked as the
// race's loading reads it (scene file by condition, paths completed with the track's name), then both
// packages are removed. The common definitions stay, as in the game, so they grow over the run.
#include <cstdint>

#include "genericlib/fuzz/FuzzSupport.h"
#include "gclib/track/TrackGfxKivMng.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CTrackGfxKivMng* manager = new CTrackGfxKivMng();
  if (!fuzzsupport::ServeDocumentInput(data, size)) {
    fuzzsupport::ResetFileLayer();
    return 0;
  }
  manager->LoadContent("Fuzz.xml", CObjectId("FuzzA"));
  manager->LoadContent("Fuzz.xml", CObjectId("FuzzB"));
  for (int i = 0; i < manager->CountObjects(); ++i) {
    const CTrackGfxKiv* track = manager->GetByIndex(i);
    if (track == nullptr) std::abort();
    track->FindTextById(CObjectId("Sunny"));
    track->FindTextById(CObjectId());
    track->ReplaceIdTag(track->m_BasePath.c_str());
    // A limit is either none or a byte count that fits.
    if (track->m_iMaxStreamingMemory < -1) std::abort();
    if (manager->GetCommonCount() > 0 && track->GetCommonDefinitions() != manager->GetCommonAt(0)) std::abort();
  }
  if (manager->GetByIndex(manager->CountObjects()) != nullptr) std::abort();
  manager->RemoveContent(CObjectId("FuzzA"));
  manager->RemoveContent(CObjectId("FuzzB"));
  if (manager->CountObjects() != 0) std::abort();
  fuzzsupport::ResetFileLayer();
  return 0;
}
