// Fuzz target: any bytes as a resource-list XML document: read into descriptions, each one's files
// resolved against parameters that fill, empty and bracket its placeholders, its id made and its
// component parameters derived.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

// Writes the input to a file because the document is opened by path, parses it, and has the
// metadata reader turn the root element into a list. A manager set up from that list supplies the
// descriptions to walk. For each description, six values take turns as the value of all its
// parameters, and the file paths, the id and the component parameters are worked out for each
// value. An input that fails at one stage skips the later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfiles::WriteInput("List.xml", data, size);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  CZL_XmlDoc* doc = xml->OpenDocument(path.c_str(), true);
  if (doc == nullptr) return 0;
  const KIV::Metadata::Class* cls = ResourceManagement::ResourceListMetadata::GetMetadata();
  if (xml->ParseDocument(doc, false) && doc->GetRoot() != nullptr) {
    XmlMetadataReader reader;
    auto* list = static_cast<ResourceManagement::ResourceListMetadata*>(reader.ReadElement(doc->GetRoot(), nullptr, cls));
    if (list != nullptr) {
      list->maxFilesNumber = 4;  // the slots are not what is tested here
      ResourceManagement::GraphicResourceManagerBase manager;
      if (manager.InitFromList(*list, nullptr)) {
        for (int i = 0; i < manager.GetDescriptionCount(); ++i) {
          const ResourceManagement::ResourceDescription* description = manager.GetDescriptionAt(i);
          const char* const values[] = {"x", "", "[", "]", "a[b]c", "_"};
          // Each round starts with a new ResourceParam, so no parameter keeps a value from the
          // round before.
          for (const char* value : values) {
            ResourceManagement::ResourceParam param;
            for (const CObjectId& required : description->requiredParams) param.SetAttribute(required, value);
            for (const ResourceManagement::FileDescriptor& file : description->files) {
              const char* p = file.path.c_str();
              // Sets a parameter for each name between a '[' and the next ']'. The search goes on
              // one character after the '[' just handled, so "[[x]" gives "[x" first and then "x".
              for (const char* open = p; (open = std::strchr(open, '[')) != nullptr; ++open) {
                const char* close = std::strchr(open, ']');
                // With no ']' after this '[', a later '[' has none either, so the scan of this
                // path can end.
                if (close == nullptr) break;
                param.SetAttribute(CObjectId(std::string(open + 1, close).c_str()), value);
              }
            }
            (void)manager.ResolveFiles(description, param);
            (void)manager.MakeResourceId(description->id, &param, 3);
            for (int k = 0; k < static_cast<int>(description->components.size()); ++k) {
              ResourceManagement::ResourceParam derived;
              ResourceManagement::GraphicResourceManagerBase::DeriveComponentParam(*description, k, param, derived);
            }
          }
        }
      }
      cls->GetInstancer()->Destroy(list);
    }
  }
  // Reached whether or not parsing or reading worked, so an opened document does not stay open
  // into the next input.
  xml->Close(doc);
  return 0;
}
