#pragma once
// PhotoModeExtraEffectBehaviour: the photo mode's chosen colour look-up texture and vignetting preset
// laid over the photo camera's view. The photo mode picks the two presets by index; an index out of
// range leaves the camera's own after-effects.
#include "cameralib/Behaviour.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/VignettingRenderSection.h"

namespace cameralib {

class PhotoModeExtraEffectBehaviour : public CZL_Behaviour {
 public:
  // "PhotoModeExtraEffectBehaviour".
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<KIV::GString> m_PresetClutTextures;  // an empty name keeps the category's texture
    KIV::CGrowableArray<RenderLib::VignettingRenderSection::VignettingParams> m_VignetingPresets;
  };

  static const CObjectId& TypeId();

  // The chosen look-up texture and vignetting preset into the view's after-effects.
  void Update(SZL_CameraData& context) override;
  // The presets' look-up textures join the category manager's, to be loaded with them.
  void BindAfxCategory(CZL_AfxCategoryMng& categories) override;

  void SetClutPreset(int index) { m_iClutPreset = index; }
  void SetVignettingPreset(int index) { m_iVignettingPreset = index; }
  int GetClutPreset() const { return m_iClutPreset; }
  int GetVignettingPreset() const { return m_iVignettingPreset; }
  // The number of presets the photo mode may choose from (0 without a record).
  int GetClutPresetCount() const;
  int GetVignettingPresetCount() const;

 private:
  const SZL_Params* Record() const { return static_cast<const SZL_Params*>(m_pParams); }
  int m_iClutPreset = 0;
  int m_iVignettingPreset = 0;
};

}  // namespace cameralib
