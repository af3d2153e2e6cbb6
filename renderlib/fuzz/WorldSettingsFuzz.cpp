// Fuzz target of the world-settings files: any bytes served as the document (bit 3 of the first
// byte: as text, otherwise as a binary image), read as a settings container whose settings then bind,
// colour and release the materials of objects of three categories. Nothing may crash, hang or read
// out of bounds, and every material reference a setting took is given back.
#include <cstdint>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/world/WorldSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace RenderLib;
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    XmlMetadataReader reader;
    auto* container =
        static_cast<WorldSettingContainer*>(reader.ReadFile("Fuzz.xml", nullptr, WorldSettingContainer::GetMetadata()));
    if (container != nullptr) {
      KIV::TManager<KIV::CObject3d> objects;
      KIV::Material* material = KIV::NewObject<KIV::Material>("m");
      material->DeclareParam(WorldLighSettings::kAmbientParam, 16);
      material->DeclareParam(KIV::g_aInternalMaterialParamDesc[1].semantic, 16);
      for (const char* category : {"Track", "Fence", "Vehicle"}) {
        KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("mesh", 3u);
        mesh->AddMaterial(material);
        KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(category);
        object->SetProperty("KIV_Category", category);
        object->SetMesh(mesh);
        objects.Add(object);
        mesh->Release();
        object->Release();
      }
      const int references = material->GetRefCount();
      for (WorldSetting* setting : container->Settings) {
        setting->AttachWorld(nullptr);
        setting->AddObjects(&objects);
        setting->Apply();
        setting->RemoveObjects(&objects);
      }
      if (material->GetRefCount() != references) std::abort();
      WorldSettingContainer::GetMetadata()->GetInstancer()->Destroy(container);
      material->Release();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
