// Fuzz target: any bytes as a resource-set document ("SetData"): read into its records, built into
// the set table (nesting, later definitions, dependencies), then every set's count limits and every
// operator choice between two sets are asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/resources/ResourceSet.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfiles::WriteInput("Sets.xml", data, size);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  CZL_XmlDoc* doc = xml->OpenDocument(path.c_str(), true);
  if (doc == nullptr) return 0;
  const KIV::Metadata::Class* cls = ResourceManagement::SetMetadata::GetMetadata();
  if (xml->ParseDocument(doc, false) && doc->GetRoot() != nullptr) {
    XmlMetadataReader reader;
    auto* root = static_cast<ResourceManagement::SetMetadata*>(reader.ReadElement(doc->GetRoot(), nullptr, cls));
    if (root != nullptr) {
      ResourceManagement::ResourceSetTable table;
      table.Build(*root);
      std::vector<CObjectId> a, b, out;
      for (int i = 0; i < table.Count(); ++i) {
        const ResourceManagement::ResourceSet& set = table.At(i);
        for (const ResourceManagement::SetEntry& entry : set.entries) {
          (void)set.GetCountLimits(entry.typeId);
          a.push_back(entry.typeId);
        }
        b.push_back(set.id);
        for (int j = 0; j < table.Count() && j < 16; ++j) {
          ResourceManagement::SetOperatorFunction op = ResourceManagement::ChooseSetOperator(root, &set, table.At(j).id);
          out.clear();
          if (op != nullptr) op(a, b, out);
        }
        if (a.size() > 64) a.clear();
      }
      cls->GetInstancer()->Destroy(root);
    }
  }
  xml->Close(doc);
  return 0;
}
