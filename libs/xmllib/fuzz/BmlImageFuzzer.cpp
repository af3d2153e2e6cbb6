// libFuzzer target of the binary XML image reader: any bytes are either refused as a damaged image or
// built into elements whose every getter stays inside the image.
#include <cstddef>
#include <cstdint>

#include "XmlFuzzWalk.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument("fuzz.xml", true);
  if (doc == nullptr) return 0;
  if (doc->LoadBinaryImage(data, static_cast<int>(size)) && doc->GetRoot() != nullptr) XmlFuzzWalk(doc->GetRoot());
  mng->Close(doc);
  return 0;
}
