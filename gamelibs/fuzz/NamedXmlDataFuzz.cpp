// Fuzz target: any bytes as a named XML data file, loaded twice into the registry and every record
// walked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "gamelibs/fuzz/FuzzFiles.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

int Walk(const NamedXmlDataRegistry::Element& element) {
  int count = element.attributes.Count();
  for (const NamedXmlDataRegistry::Element& child : element.children) count += Walk(child);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfiles::WriteInput("Named.xml", data, size);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  xml->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  registry.LoadFile(path.c_str());
  registry.LoadFile(path.c_str());
  volatile int total = Walk(registry.Get("CreateMatchData"));
  (void)total;
  registry.Clear();
  return 0;
}
