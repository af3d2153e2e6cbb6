// libFuzzer target of XML text read the way the game reads a document's text: through the game's
// file system (the file hooks libxml2 calls) into the XML layer.
//
// The first byte picks narrow or wide elements; the rest is served from the RAM drive as "fuzz.xml".
// A document that parses is walked, its binary image is made and read back into a second document,
// which is walked too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "XmlFuzzWalk.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void XmlTextFuzzIgnoreIOError(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetIOErrorCallback(XmlTextFuzzIgnoreIOError);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 18)) return 0;
  const bool wide = (data[0] & 1) != 0;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size - 1));
  if (size > 1 && block == nullptr) return 0;
  if (size > 1) std::memcpy(block, data + 1, size - 1);
  if (!CZL_RamDrive::GetInstance()->Insert("fuzz.xml", block, static_cast<int>(size - 1), 1, nullptr)) return 0;

  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = mng->GetOptions();
  mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
  CZL_XmlDoc* doc = mng->OpenDocument("fuzz.xml", wide);
  if (doc != nullptr) {
    if (mng->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
      XmlFuzzWalk(doc->GetRoot());
      static std::vector<unsigned char> scratch(1 << 20);
      if (doc->PrecomputeBinaryData((data[0] & 2) != 0, scratch.data(), static_cast<int>(scratch.size()))) {
        CZL_XmlDoc* copy = mng->OpenDocument("copy.xml", wide);
        if (copy != nullptr) {
          if (copy->LoadBinaryImage(doc->GetBinaryData(), doc->GetBinaryDataSize()) && copy->GetRoot() != nullptr)
            XmlFuzzWalk(copy->GetRoot());
          mng->Close(copy);
        }
      }
    }
    mng->Close(doc);
  }
  mng->SetOptions(options);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
