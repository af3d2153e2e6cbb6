// libFuzzer target of the collision materials and material groups files: any binary XML image is
// refused or read into a catalogue by both loaders, within the catalogue's limits.
#include <cstddef>
#include <cstdint>

#include "physics/terrain/MaterialsCatalog.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument("fuzz.xml", true);
  if (doc == nullptr) return 0;
  if (doc->LoadBinaryImage(data, static_cast<int>(size)) && doc->GetRoot() != nullptr) {
    CollisionLib::MaterialsCatalog catalog;
    CollisionLib::MaterialsLoader materials(catalog);
    materials.Parse(doc->GetRoot());
    CollisionLib::GroupsLoader groups(catalog);
    groups.Parse(doc->GetRoot());
    if (catalog.GetMaterials().Count() > CollisionLib::MaterialsCatalog::kMaxMaterials ||
        catalog.GetGroups().Count() > CollisionLib::MaterialsCatalog::kMaxGroups) {
      __builtin_trap();
    }
  }
  mng->Close(doc);
  return 0;
}
