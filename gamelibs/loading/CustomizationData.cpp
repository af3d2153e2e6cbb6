/*
 * Has the "Customization" set build a rider's suit, then collects the resulting textures into the
 * run's record. The step asks for resources by type and parameters, and afterwards finds them in
 * the record's manager by ids made the same way. The record takes its own references, so the
 * textures stay alive for later users until it is destroyed or given others.
 */
#include "gamelibs/loading/CustomizationData.h"

#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/SetManager.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"

namespace {

const KIV::LogContext& CustomizationLog() {
  static const KIV::LogContext log("/GAME/MODULES/RESOURCES3D/CUSTOMIZATION");
  return log;
}

// Setting the same texture again leaves its count unchanged, and null just empties the slot. The
// new reference is taken before the old one is dropped.
void HoldTexture(KIV::ITexture*& slot, KIV::ITexture* texture) {
  if (texture == slot) return;
  if (texture != nullptr) texture->AddRef();
  if (slot != nullptr) slot->Release();
  slot = texture;
}

// The texture a created resource of that request holds, or null.
KIV::ITexture* CreatedTextureOf(ResourceManagement::GraphicResourceManagerBase& manager, const char* type,
                                const ResourceManagement::ResourceParam& param) {
  // The id combines type and parameters, so the caller has to describe the resource as it was
  // requested.
  const CObjectId typeId(type);
  ResourceManagement::Resource* resource = manager.FindCreatedResource(manager.MakeResourceId(typeId, &param, 0));
  auto* texture = ResourceManagement::ResourceCast<ResourceManagement::TextureResource>(resource);
  return texture != nullptr ? texture->GetObject() : nullptr;
}

}  // namespace

ZeCustomizationData::~ZeCustomizationData() {
  // Going through the setters with null releases whatever is still held.
  SetWorkingTexture(nullptr);
  SetCompressedTexture(nullptr);
}

void ZeCustomizationData::SetWorkingTexture(KIV::ITexture* texture) { HoldTexture(m_pWorkingTexture, texture); }

void ZeCustomizationData::SetCompressedTexture(KIV::ITexture* texture) { HoldTexture(m_pCompressedTexture, texture); }

const char* Ze_LoadCustomizationDataStep::SuitTypeOf(bool online) {
  return online ? "CompressedOnlineSuitTexture" : "CompressedSuitTexture";
}

// Returns 0 on every path, so the outcome shows only in the record's textures and the log.
KIV::int32 Ze_LoadCustomizationDataStep::Execute(WorkSequence::SequenceData* sequenceData) {
  auto* data = dynamic_cast<ZeCustomizationData*>(sequenceData);
  if (data == nullptr || data->m_pManager == nullptr) return 0;
  ResourceManagement::SetManager* sets = m_pSets != nullptr ? m_pSets : ResourceManagement::SetManager::GetInstance();
  const char* suitType = SuitTypeOf(data->m_bOnline);
  ResourceManagement::ResourceRequestList requests(2);
  requests[0].typeId = CObjectId("CustomRiderData");
  // Both requests carry the rider's parameters, and the lookups after the set is applied use them
  // again.
  requests[0].param = data->m_RiderParam;
  requests[1].typeId = CObjectId(suitType);
  requests[1].param = data->m_RiderParam;
  if (sets == nullptr || !sets->ApplySetData(CObjectId("Customization"), requests, true, nullptr)) {
    CustomizationLog().Warning("no \"Customization\" set: the rider's suit is not prepared");
    // Leaves before either slot is touched, so the record keeps the textures it had.
    return 0;
  }
  ResourceManagement::ResourceParam working;
  // One text serves as width and height: an online suit is looked up at 512 by 512, another at
  // 1024 by 1024.
  const char* side = data->m_bOnline ? "512" : "1024";
  working.SetAttribute(CObjectId("Width"), side);
  working.SetAttribute(CObjectId("Height"), side);
  // A texture the set could not make leaves its slot empty: the compression then has nothing to do.
  data->SetWorkingTexture(CreatedTextureOf(*data->m_pManager, "UncompressedTexture", working));
  data->SetCompressedTexture(CreatedTextureOf(*data->m_pManager, suitType, data->m_RiderParam));
  const CObjectId composition("CustomRiderData");
  // Only feeds the log line; a missing composition does not change what the record receives.
  const bool composed =
      data->m_pManager->FindCreatedResource(data->m_pManager->MakeResourceId(composition, &data->m_RiderParam, 0)) != nullptr;
  CustomizationLog().Info("suit of \"%s\": %s, working texture %s, %s %s",
                          data->m_RiderParam.GetAttribute(CObjectId("Nickname")).c_str(),
                          composed ? "composed" : "not composed", data->GetWorkingTexture() != nullptr ? side : "missing",
                          suitType, data->GetCompressedTexture() != nullptr ? "made" : "missing");
  return 0;
}
