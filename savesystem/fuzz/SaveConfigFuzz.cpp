// libFuzzer target of the save system's configuration readers: any bytes, taken as XML text or as a
// binary image (first byte even or odd), are read as a core file, a package descriptor, a platform
// properties file, a flows file and a binders file. Nothing may crash, hang or read out of bounds.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>

#include "genericlib/MemoryHelpers.h"
#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/layer/ConfigReaders.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

CZL_XmlDoc* SaveFuzzDocument(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
  const bool image = (data[0] & 1) != 0;
  ++data;
  --size;
  if (image) {
    CZL_XmlDoc* doc = CZL_XmlMng::GetInstance()->OpenDocument("fuzz.xml", true);
    if (doc != nullptr && doc->LoadBinaryImage(data, static_cast<int>(size)) && doc->GetRoot() != nullptr) return doc;
    CZL_XmlMng::GetInstance()->Close(doc);
    return nullptr;
  }
  xmlDocPtr parsed = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.xml", nullptr,
                                   XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (parsed == nullptr) return nullptr;
  CZL_XmlDoc* doc = MemNew<CZL_XmlDoc>("fuzz.xml", parsed, true);
  if (doc != nullptr && doc->GetRoot() != nullptr) return doc;
  CZL_XmlMng::GetInstance()->Close(doc);
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlDoc* doc = SaveFuzzDocument(data, size);
  if (doc == nullptr) return 0;
  CZL_XmlElement* root = doc->GetRoot();
  {
    SaveSystem::SaveSystemCore core;
    SaveSystem::ReadCoreFile(core, root);
    SaveSystem::PackageDescriptor package;
    SaveSystem::ReadPackageDescriptor(package, root);
    SaveSystem::ReadPlatformProperties(core.GetPlatformProperties(), root);
    SaveSystem::FlowRunner flows;
    SaveSystem::ReadFlowsFile(flows, root);
    SaveSystem::BinderRegistry binders;
    binders.SetCore(&core);
    SaveSystem::ReadBindersFile(binders, core, root);
    binders.CreatePackageMaps();
    for (const auto& entry : core.GetPackages()) binders.GetGroup(entry.key, binders.GetGroupCount(entry.key) - 1);
  }
  CZL_XmlMng::GetInstance()->Close(doc);
  return 0;
}
