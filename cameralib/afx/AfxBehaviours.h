#pragma once
// The two behaviours that adjust a view's after-effects at run time: the correction behaviour scales
// or shifts chosen after-effect numbers by a multiplier from -1 to 1 (the brightness option drives one),
// and the modifier blends a whole after-effect category into the view with a weight from a control
// and dependencies (the noir look).
#include <memory>
#include <vector>

#include "cameralib/Behaviour.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/FunctionalDependency.h"
#include "gamelibs/data/LayeredData.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

class CZL_AfxCategory;
class CZL_AfxCategoryMng;

class CZL_AfxCorrectionBehaviour : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    // "AfxCorrectionBehaviourParameter": one corrected number.
    struct Parameter {
      KIV::GString m_szParameterName;  // dot-separated path of a real of the after-effects record
      float m_fMinMultiplier = 0.9f;   // factor at -1 (scaling)
      float m_fMaxMultiplier = 1.1f;   // factor at +1 (scaling)
      float m_fMinValue = -999999.0f;  // lower clamp (scaling), value at -1 (no clamp)
      float m_fMaxValue = 999999.0f;   // upper clamp (scaling), value at +1 (no clamp)
      bool m_bNoClampMode = false;
      float m_fDelta = 0.0f;           // added before the correction
      static KIV::Metadata::Class* GetMetadata();
    };
    using ValueSource = float (*)();

    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_AfxCorrectionBehaviourSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<Parameter> m_aParameters;
    float m_fNormalizedStep = 0.05f;  // the step of the menus
    CZL_FunctionalDependency::SZL_Params m_sDependency;
    float m_fCurrNormalizedMultiplier = 0.0f;  // the multiplier in use
    ValueSource m_pValueSource = nullptr;     // not data: the game installs the brightness value
  };

  // The dependency from the record; each parameter's path resolved once (on the first activation).
  void Activate(SZL_CameraData& context) override;
  // The multiplier (override, else the value source when it changed, else the dependency's raw
  // value), then every resolved number of the context's after-effects corrected by it.
  void Update(SZL_CameraData& context) override;

  // From here on the multiplier is this value (the flag is never cleared).
  void SetOverride(float value) {
    m_fOverride = value;
    m_bOverride = true;
  }
  void SetNormalizedMultiplier(float value) { SetOverride(value); }
  bool HasOverride() const { return m_bOverride; }
  // The byte offset of a parameter's number in the after-effects record; -1 when its path does not
  // name a real.
  int GetOffset(int index) const {
    return index >= 0 && index < static_cast<int>(m_Offsets.size()) ? m_Offsets[static_cast<size_t>(index)] : -1;
  }
  // The offset of a dot-separated path of a real in the after-effects record, or -1.
  static int ResolvePath(const char* path);

 private:
  SZL_Params* Record() const { return const_cast<SZL_Params*>(static_cast<const SZL_Params*>(GetParams())); }
  bool m_bOverride = false;
  float m_fOverride = 0.0f;
  bool m_bHasLastSourceValue = false;
  float m_fLastSourceValue = 0.0f;
  std::vector<int> m_Offsets;
  CZL_FunctionalDependency m_Dependency;
};

class CZL_AfxModifier : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_AfxModifierSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    CZL_ExtendedInput::SZL_Params m_sInputConfig;
    KIV::CGrowableArray<CompoundDependencyParams> m_sDependency;
    KIV::GString m_sAfxCategory;  // the category blended in
    bool m_ForceFullEffect = false;
    bool m_bNoirEffectEnabled = true;
  };

  // Finds the category; when found it is marked as driven by a modifier and its values are bound to
  // the root manager's after-effects. One dependency per record entry.
  void BindAfxCategory(CZL_AfxCategoryMng& categories) override;
  // The control from its neutral state; every dependency from its entry.
  void Activate(SZL_CameraData& context) override;
  // w = the control's value mixed with the dependencies (0 with the noir look switched off), 1 when
  // forced; the category's values blended into the after-effects by w.
  void Update(SZL_CameraData& context) override;
  // Switches the look on or off; the control and dependencies restart when it changes.
  void SetNoirEnabled(SZL_CameraData* context, bool enabled);

  const CZL_AfxCategory* GetCategory() const { return m_pCategory; }
  float GetLastWeight() const { return m_fLastWeight; }
  int GetDependencyCount() const { return static_cast<int>(m_Dependencies.size()); }

 private:
  SZL_Params* Record() const { return const_cast<SZL_Params*>(static_cast<const SZL_Params*>(GetParams())); }
  CZL_AfxCategory* m_pCategory = nullptr;
  CZL_AfxCategoryMng* m_pCategories = nullptr;
  LayeredData::ContentBlender m_Blend;
  CZL_ExtendedInput m_Control;
  std::vector<std::unique_ptr<CZL_FunctionalDependency>> m_Dependencies;
  float m_fLastWeight = 0.0f;
};

}  // namespace cameralib
