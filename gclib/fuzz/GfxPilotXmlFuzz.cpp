// Fuzz target of the graphic definition lists: any bytes as one list file (bits 0-1 of the first byte
// pick the rider, helmet, team or bike list, bit 3 text or binary image, as FuzzSupport serves it),
// loaded as the base file and again as a package layer over it; what was read is looked up and
// walked as the game does, then both lists are emptied for the next input.
#include <cstdint>

#include "gclib/gfxkiv/GfxKivXml.h"
#include "genericlib/fuzz/FuzzSupport.h"

namespace {

void GfxPilotFuzzWalk(const GenericGfxKiv::VariantNode& node, int depth) {
  node.GetString(CObjectId("Texture"));
  if (depth > 64) return;
  for (const GenericGfxKiv::VariantNode* child : node.m_Children) GfxPilotFuzzWalk(*child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzsupport::ServeDocumentInput(data, size)) {
    fuzzsupport::ResetFileLayer();
    return 0;
  }
  GenericGfxKiv* const lists[] = {ZE_GfxKivPilotXml::GetInstance(), ZE_GfxKivHelmetXml::GetInstance(),
                                  ZE_GfxKivTeamXml::GetInstance(), ZE_GfxKivVehicleXml::GetInstance()};
  GenericGfxKiv* list = lists[data[0] & 3];
  list->Load("Fuzz.xml");
  list->LoadContent("Fuzz.xml", CObjectId("FuzzPackage"));
  for (GfxKivXml::EntityNode* entry : list->GetAllEntries()) {
    const auto* entity = static_cast<const GenericGfxKiv::GenericEntity*>(entry);
    entity->GetString(CObjectId("Category"));
    GfxPilotFuzzWalk(entity->m_Root, 0);
    list->IsFromExtraContent(entry);
    list->GetContentLayerName(entry);
  }
  list->FindEntry(CObjectId("PIL_01"));
  list->RemoveContent(CObjectId("FuzzPackage"));
  list->Clear();
  fuzzsupport::ResetFileLayer();
  return 0;
}
