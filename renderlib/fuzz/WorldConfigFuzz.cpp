// Fuzz target of the world XML: any bytes served as the document (bit 3 of the first byte: as text,
// otherwise as a binary image), read as a world configuration whose sections and scenes then answer
// the world's building rules. Nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "renderlib/world/WorldConfigXml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace RenderLib;
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    XmlMetadataReader reader;
    auto* config = static_cast<sWorldXmlConfigXML*>(reader.ReadFile("Fuzz.xml", nullptr, sWorldXmlConfigXML::GetMetadata()));
    if (config != nullptr) {
      std::vector<RenderStateItem> items;
      for (const sWorldRenderSectionXML& section : config->WorldRenderSection) {
        (void)section.ExistsOnThisPlatform();
        (void)section.GetMipmapBias(0.0f);
        (void)section.GetLowQualityDistanceSquared();
        section.BuildRenderStates(items);
        for (const KIV::GString& flag : section.ObjectFlag) {
          (void)config->IsDynamicCategory(flag.c_str());
          (void)config->IsStaticCategory(flag.c_str());
        }
      }
      for (const sWorldSceneXML& scene : config->Scene) (void)config->FindScene(scene.Type);
      (void)config->FindScene("Race");
      sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(config);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
