// libFuzzer target of the binary XML image reader: any bytes are either refused as a damaged image or
// built into elements whose every getter stays inside the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xmllib/ZL_XmlDoc.h"

namespace {

void BmlFuzzWalk(CZL_XmlElement* root) {
  std::vector<CZL_XmlElement*> pending{root};
  char16_t buffer[16];
  while (!pending.empty()) {
    CZL_XmlElement* e = pending.back();
    pending.pop_back();
    e->GetNameW();
    e->GetNameW(buffer, sizeof buffer);
    e->GetTextW();
    e->GetTextW(buffer, sizeof buffer);
    e->GetCommentW();
    e->GetStringW(buffer, 16);
    e->GetTextLength();
    e->GetInt(0);
    e->GetFloat(0.0f);
    KIV::uint32 color = 0;
    e->GetColor(&color);
    e->HasAttribute(u"a");
    e->GetAttributeW(u"a");
    for (int i = 0; i < e->GetAttributeCount(); ++i) {
      const char16_t* name = e->GetAttributeName(i);
      e->GetAttributeW(name, buffer, sizeof buffer);
    }
    e->FindChild(u"text");
    for (CZL_XmlElement* c = e->GetFirstChild(); c != nullptr; c = c->GetNext()) pending.push_back(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument("fuzz.xml", true);
  if (doc == nullptr) return 0;
  if (doc->LoadBinaryImage(data, static_cast<int>(size)) && doc->GetRoot() != nullptr) BmlFuzzWalk(doc->GetRoot());
  mng->Close(doc);
  return 0;
}
