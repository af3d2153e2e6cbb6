// libFuzzer target of the online tables: any bytes, taken as XML text or as a binary image, read as
// "SimpleExperience" elements of the online ranks (the root and each of its children). Nothing may
// crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "db/OnlineRanks.h"
#include "db/fuzz/DbFuzzDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlDoc* doc = DbFuzzDocument(data, size);
  if (doc == nullptr) return 0;
  DB::OnlineRanks ranks;
  CZL_XmlElement* root = doc->GetRoot();
  ranks.ReadSimpleExperience(root);
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    ranks.ReadSimpleExperience(child);
  }
  for (const auto& entry : ranks.Experience) {
    volatile int points = entry.value.Points + entry.value.Icon.Length();
    (void)points;
  }
  CZL_XmlMng::GetInstance()->Close(doc);
  return 0;
}
