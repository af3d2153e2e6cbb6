/*
 * Lays a colour look-up texture and a vignetting block from a data record over the view's
 * after-effects, picked by two indices the photo mode sets. BindAfxCategory announces the whole
 * texture list up front, while Update copies just the chosen entries into the frame's context.
 * During static initialisation the record's metadata is built and the behaviour's creator is
 * entered in the game camera table under the same TypeId the record reports.
 */
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"

#include <cstddef>

#include "cameralib/AfxCategories.h"
#include "cameralib/CameraData.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace cameralib {

const CObjectId& PhotoModeExtraEffectBehaviour::TypeId() {
  static const CObjectId s_id("PhotoModeExtraEffectBehaviour");
  return s_id;
}

const CObjectId& PhotoModeExtraEffectBehaviour::SZL_Params::GetClassID() const { return TypeId(); }

int PhotoModeExtraEffectBehaviour::GetClutPresetCount() const {
  return Record() != nullptr ? Record()->m_PresetClutTextures.Count() : 0;
}

int PhotoModeExtraEffectBehaviour::GetVignettingPresetCount() const {
  return Record() != nullptr ? Record()->m_VignetingPresets.Count() : 0;
}

void PhotoModeExtraEffectBehaviour::Update(SZL_CameraData& context) {
  const SZL_Params* p = Record();
  if (p == nullptr) return;
  // With three textures the indices 0 to 2 apply; -1 or 3 skips the block, so a negative index
  // works as "no preset".
  if (m_iClutPreset >= 0 && m_iClutPreset < p->m_PresetClutTextures.Count()) {
    const KIV::GString& name = p->m_PresetClutTextures[m_iClutPreset];
    if (!name.IsEmpty()) {
      context.m_AfterEffects.Bloom.CLUT.CLUTTexture = name;
      context.m_AfterEffects.Bloom.CLUT.FirstTextureWeight = 1.0f;
    }
  }
  if (m_iVignettingPreset >= 0 && m_iVignettingPreset < p->m_VignetingPresets.Count()) {
    context.m_AfterEffects.Vignetting = p->m_VignetingPresets[m_iVignettingPreset];
  }
}

void PhotoModeExtraEffectBehaviour::BindAfxCategory(CZL_AfxCategoryMng& categories) {
  const SZL_Params* p = Record();
  if (p == nullptr) return;
  for (const KIV::GString& name : p->m_PresetClutTextures) {
    // The whole list is announced, not just the chosen entry, because SetClutPreset can change the
    // index at any later time.
    categories.AddClutTextureId(name.IsEmpty() ? KIV::kEmptyNameHash64 : KIV::Hash64(name.c_str()));
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PhotoModeExtraEffectBehaviour::SZL_Params::GetMetadata() {
  using P = PhotoModeExtraEffectBehaviour::SZL_Params;
  using V = RenderLib::VignettingRenderSection::VignettingParams;
  // Static, so the address put into the class info stays valid after this function returns.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"PhotoModeExtraEffectBehaviour", CZL_Behaviour::SZL_Params::GetMetadata(), TypeId().ToUInt64(),
                 nullptr, &s_instancer};
  // The 2 is the number of properties the lambda adds; change both together.
  return DescribeClass<P, 2>(info, [](ClassProperties& p) {
    p.AddArray<GString>("m_PresetClutTextures", offsetof(P, m_PresetClutTextures), sizeof(P::m_PresetClutTextures));
    p.AddArray<V>("m_VignetingPresets", offsetof(P, m_VignetingPresets), sizeof(P::m_VignetingPresets));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pPhotoModeExtraEffectParamsMetadata =
    cameralib::PhotoModeExtraEffectBehaviour::SZL_Params::GetMetadata();
const bool g_bPhotoModeExtraEffectRegistered = [] {
  using namespace cameralib;
  CZL_GameCameraBehavFactory::GameTable().Register(
      PhotoModeExtraEffectBehaviour::TypeId(), &CreateWithAllocator<CZL_Behaviour, PhotoModeExtraEffectBehaviour>);
  return true;
}();
