/*
 * Changes a view's after-effects at run time, by correcting single floats found by path or by
 * blending a whole category in with a weight. Names are turned into offsets, a category and
 * dependencies during binding and activation, and the per-frame updates work from those results.
 * The correction multiplier and the noir switch live in the parameter record rather than in the
 * behaviour, so behaviours given the same record share them. The globals at the end describe the
 * records and register the creators during static initialisation.
 */
#include "cameralib/afx/AfxBehaviours.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

namespace cameralib {

namespace afx_behaviours_detail {

// The XML types whose values are one float in memory.
bool IsReal(const KIV::Metadata::Property& property) {
  return FloatsOfProperty(property) == 1 && property.GetElementSize() == sizeof(float);
}

// Checks nothing itself: the offset must be one that ResolvePath returned, which guarantees that a
// whole float fits inside the configuration.
float* RealAt(RenderLib::CZL_AfterEffectsConfig& config, int offset) {
  return reinterpret_cast<float*>(reinterpret_cast<char*>(&config) + offset);
}

}  // namespace afx_behaviours_detail

// ---- correction ----

int CZL_AfxCorrectionBehaviour::ResolvePath(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  // Offsets are measured on a configuration of our own: the layout is the record's, whatever values.
  static RenderLib::CZL_AfterEffectsConfig s_layout;
  const KIV::Metadata::Class* cls = RenderLib::CZL_AfterEffectsConfig::GetMetadata();
  void* object = &s_layout;
  const KIV::Metadata::Property* last = nullptr;
  const std::string text(path);
  size_t start = 0;
  // For "A.B" the first turn looks up "A" and moves start to 2; the second finds no dot, looks up
  // "B" and leaves by the break. Since start may equal the size, a path ending in a dot still
  // looks up an empty name.
  while (start <= text.size()) {
    const size_t dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // A part after a number names nothing inside it.
    if (cls == nullptr) return -1;
    const KIV::Metadata::Property* property = cls->GetProperty(part.c_str());
    if (property == nullptr || property->IsIndirect()) return -1;
    void* member = property->GetDataPtr(object, 0);
    if (member == nullptr) return -1;
    object = member;
    last = property;
    // Only a struct can be entered. After any other kind cls is null, which is fine for the last
    // part and makes a further part fail at the top of the loop.
    cls = property->GetXmlType() == KIV::Metadata::kXmlStruct ? property->GetClass() : nullptr;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Only a real may be corrected: a float written over anything else would corrupt it.
  if (last == nullptr || !afx_behaviours_detail::IsReal(*last)) return -1;
  const std::ptrdiff_t offset = static_cast<char*>(object) - reinterpret_cast<char*>(&s_layout);
  // The whole float must lie inside the record: with a record of 100 bytes, offset 96 passes and
  // 97 does not.
  if (offset < 0 || offset + static_cast<std::ptrdiff_t>(sizeof(float)) >
                        static_cast<std::ptrdiff_t>(sizeof(RenderLib::CZL_AfterEffectsConfig))) {
    return -1;
  }
  return static_cast<int>(offset);
}

void CZL_AfxCorrectionBehaviour::Activate(SZL_CameraData& context) {
  SZL_Params* record = Record();
  if (record == nullptr) return;
  m_Dependency.SetParams(context, &record->m_sDependency);
  const int count = record->m_aParameters.Count();
  // The entry count is the sole sign of change. Later activations keep the offsets, so a parameter
  // renamed in place still corrects the number its old path named.
  if (static_cast<int>(m_Offsets.size()) == count) return;
  m_Offsets.assign(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    const KIV::GString& name = record->m_aParameters[i].m_szParameterName;
    m_Offsets[static_cast<size_t>(i)] = ResolvePath(name.IsEmpty() ? "" : name.c_str());
  }
}

void CZL_AfxCorrectionBehaviour::Update(SZL_CameraData& context) {
  SZL_Params* record = Record();
  if (record == nullptr) return;
  // A reference into the record: whatever is chosen below stays there, and when no branch assigns
  // it, the value already in the record goes on being applied.
  float& m = record->m_fCurrNormalizedMultiplier;
  if (m_bOverride) {
    m = m_fOverride;
  } else if (record->m_pValueSource != nullptr) {
    const float value = record->m_pValueSource();
    // The source counts only when it moves. If it keeps returning 0.5 and other code writes 0.2
    // into the record, 0.2 stays in use until the source returns something else.
    if (!m_bHasLastSourceValue || value != m_fLastSourceValue) {
      m = value;
      m_fLastSourceValue = value;
      m_bHasLastSourceValue = true;
    }
  } else if (m_Dependency.GetStateVar() != nullptr) {
    m = m_Dependency.ReadSource(context);
  }
  // A multiplier that is NaN or infinite would spread into every corrected number, so this frame
  // leaves the after-effects as they are.
  if (!std::isfinite(m)) return;
  const float a = std::fabs(m);
  const int count = record->m_aParameters.Count();
  for (int i = 0; i < count && i < static_cast<int>(m_Offsets.size()); ++i) {
    const int offset = m_Offsets[static_cast<size_t>(i)];
    if (offset < 0) continue;
    const SZL_Params::Parameter& p = record->m_aParameters[i];
    float* c = afx_behaviours_detail::RealAt(context.m_AfterEffects, offset);
    // Reads and writes the same float, so the context needs fresh values before each call;
    // otherwise the delta and the correction pile up from frame to frame.
    const float base = *c + p.m_fDelta;
    if (p.m_bNoClampMode) {
      // The sign picks the end and the size says how far to go: base 2, maximum 10 and m 0.5 give
      // 2 + 8 * 0.5 = 6.
      const float v = m >= 0.0f ? p.m_fMaxValue : p.m_fMinValue;
      *c = base + (v - base) * a;
    } else {
      const float f = m >= 0.0f ? p.m_fMaxMultiplier : p.m_fMinMultiplier;
      // The factor is blended from 1, so m = 0 leaves the base unscaled: base 2, factor 1.1 and m
      // 0.5 give 2 * 1.05 = 2.1, which is then clamped.
      float value = base * (1.0f + (f - 1.0f) * a);
      value = value < p.m_fMinValue ? p.m_fMinValue : (value > p.m_fMaxValue ? p.m_fMaxValue : value);
      *c = value;
    }
  }
}

// ---- modifier ----

void CZL_AfxModifier::BindAfxCategory(CZL_AfxCategoryMng& categories) {
  m_pCategories = &categories;
  SZL_Params* record = Record();
  // Cleared before the search, so a binding that fails does not leave the former category in
  // place; Update does nothing without one.
  m_pCategory = nullptr;
  if (record == nullptr) return;
  m_pCategory = categories.FindCategory(record->m_sAfxCategory.IsEmpty() ? "" : record->m_sAfxCategory.c_str());
  if (m_pCategory != nullptr) {
    m_pCategory->SetDrivenByModifier(true);
    CZL_CameraMng* manager = GetOwner() != nullptr ? GetOwner()->FindRootManager() : nullptr;
    // Blend later receives just a weight, so the destination is settled here: the root manager's
    // after-effects, whichever context Update is given.
    if (manager != nullptr) m_Blend.Capture(m_pCategory->GetContent(), &manager->GetCameraData().m_AfterEffects);
  }
  // Rebuilt even when no category was found. Activate fills existing entries and creates none, so
  // binding has to come before activation.
  m_Dependencies.clear();
  for (int i = 0; i < record->m_sDependency.Count(); ++i) {
    m_Dependencies.push_back(std::make_unique<CZL_FunctionalDependency>());
  }
}

void CZL_AfxModifier::Activate(SZL_CameraData& context) {
  SZL_Params* record = Record();
  if (record == nullptr) return;
  m_Control.SetParams(context, &record->m_sInputConfig);
  for (size_t i = 0; i < m_Dependencies.size() && static_cast<int>(i) < record->m_sDependency.Count(); ++i) {
    m_Dependencies[i]->SetParams(context, &record->m_sDependency[static_cast<int>(i)]);
  }
}

void CZL_AfxModifier::Update(SZL_CameraData& context) {
  SZL_Params* record = Record();
  if (m_pCategory == nullptr || record == nullptr) return;
  // Bound without a manager (the camera had no owner yet): the values go into this context's view.
  if (m_Blend.GetFloatCount() == 0 && m_Blend.GetColorCount() == 0) {
    // Once values are captured the counts are no longer zero and this is not repeated, so this
    // context's after-effects remain the destination for later frames too.
    m_Blend.Capture(m_pCategory->GetContent(), &context.m_AfterEffects);
  }
  float w = 0.0f;
  if (record->m_bNoirEffectEnabled) {
    w = m_Control.GetValue(context);
    for (size_t i = 0; i < m_Dependencies.size() && static_cast<int>(i) < record->m_sDependency.Count(); ++i) {
      const float f = m_Dependencies[i]->Evaluate(context);
      // Entries are folded in record order, so reordering them can change the weight. With w 0.5
      // and f 0.4, eAnd gives 0.2 and the other mode gives 0.4 + 0.5 - 0.2 = 0.7.
      if (record->m_sDependency[static_cast<int>(i)].m_MixMode == CompoundDependencyParams::eAnd) {
        w = f * w;
      } else {
        w = f + w - f * w;
      }
    }
  }
  // Comes after the noir test, so a forced effect is at full weight even with the look switched
  // off.
  if (record->m_ForceFullEffect) w = 1.0f;
  if (!std::isfinite(w)) w = 0.0f;
  m_fLastWeight = w;
  m_Blend.Blend(w);
}

void CZL_AfxModifier::SetNoirEnabled(SZL_CameraData* context, bool enabled) {
  SZL_Params* record = Record();
  // Without a context the flag is left alone too, because the restart below could not follow the
  // change.
  if (record == nullptr || context == nullptr || record->m_bNoirEffectEnabled == enabled) return;
  record->m_bNoirEffectEnabled = enabled;
  Activate(*context);
}

// ---- records ----

const CObjectId& CZL_AfxCorrectionBehaviour::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::AfxCorrectionBehaviour);
}
CZL_AfxCorrectionBehaviour::SZL_Params::~SZL_Params() = default;
const CObjectId& CZL_AfxModifier::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::AfxModifier); }
CZL_AfxModifier::SZL_Params::~SZL_Params() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, the offset and the size, so a description follows the struct's layout
// when fields move or change type.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_AfxCorrectionBehaviour::SZL_Params::Parameter::GetMetadata() {
  using P = CZL_AfxCorrectionBehaviour::SZL_Params::Parameter;
  // The template number equals the count of Add calls in the lambda; change both together.
  return DescribeClass<P, 7>({"AfxCorrectionBehaviourParameter"}, [](ClassProperties& p) {
    p.Add<GString>("m_szParameterName", ZL_MEMBER(P, m_szParameterName));
    p.Add<GReal>("m_fMinMultiplier", ZL_MEMBER(P, m_fMinMultiplier));
    p.Add<GReal>("m_fMaxMultiplier", ZL_MEMBER(P, m_fMaxMultiplier));
    p.Add<GReal>("m_fMinValue", ZL_MEMBER(P, m_fMinValue));
    p.Add<GReal>("m_fMaxValue", ZL_MEMBER(P, m_fMaxValue));
    p.Add<GBool>("m_bNoClampMode", ZL_MEMBER(P, m_bNoClampMode));
    p.Add<GReal>("m_fDelta", ZL_MEMBER(P, m_fDelta));
  });
}

KIV::Metadata::Class* CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata() {
  using P = CZL_AfxCorrectionBehaviour::SZL_Params;
  return DescribeBehaviourRecord<P, 4>("cameralib::CZL_AfxCorrectionBehaviourSZL_Params",
                                       ECameraType::AfxCorrectionBehaviour, [](ClassProperties& p) {
    p.AddArray<Parameter>("m_aParameters", ZL_MEMBER(P, m_aParameters));
    p.Add<GReal>("m_fNormalizedStep", ZL_MEMBER(P, m_fNormalizedStep));
    p.Add<CZL_FunctionalDependency::SZL_Params>("m_sDependency", ZL_MEMBER(P, m_sDependency));
    p.Add<GReal>("m_fCurrNormalizedMultiplier", ZL_MEMBER(P, m_fCurrNormalizedMultiplier));
  });
}

KIV::Metadata::Class* CZL_AfxModifier::SZL_Params::GetMetadata() {
  using P = CZL_AfxModifier::SZL_Params;
  return DescribeBehaviourRecord<P, 5>("cameralib::CZL_AfxModifierSZL_Params", ECameraType::AfxModifier,
                                       [](ClassProperties& p) {
    p.Add<CZL_ExtendedInput::SZL_Params>("m_sInputConfig", ZL_MEMBER(P, m_sInputConfig));
    p.AddArray<CompoundDependencyParams>("m_sDependency", ZL_MEMBER(P, m_sDependency));
    p.Add<GString>("m_sAfxCategory", ZL_MEMBER(P, m_sAfxCategory));
    p.Add<GBool>("m_ForceFullEffect", ZL_MEMBER(P, m_ForceFullEffect));
    p.Add<GBool>("m_bNoirEffectEnabled", ZL_MEMBER(P, m_bNoirEffectEnabled));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

// Every record's class exists before the first camera file is read; the factory makes both.
KIV::Metadata::Class* g_pAfxCorrectionParameterMetadata =
    cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::Parameter::GetMetadata();
// Initialisers within one source file run from top to bottom, so the parameter's class is made
// before the record that holds an array of it.
KIV::Metadata::Class* g_pAfxCorrectionBehaviourParamsMetadata =
    cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pAfxModifierParamsMetadata = cameralib::CZL_AfxModifier::SZL_Params::GetMetadata();
// The value carries no information; initialising it is what runs the registration.
const bool g_bAfxBehavioursRegistered = [] {
  using namespace cameralib;
  CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::AfxCorrectionBehaviour),
                                            &CreateWithAllocator<CZL_Behaviour, CZL_AfxCorrectionBehaviour>);
  CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::AfxModifier),
                                            &CreateWithAllocator<CZL_Behaviour, CZL_AfxModifier>);
  return true;
}();
