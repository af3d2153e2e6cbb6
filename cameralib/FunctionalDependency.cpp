/*
 * Turns a state variable or a global event's pulse into a damped number in [0, 1], and mixes
 * several such numbers into one. SetParams comes first: it keeps the record and sets up the
 * binding or the event. Evaluate then reads the input, damps it by the context's step, normalises
 * it and applies the exponent, with the damped value carried over between calls. Target changes
 * and events reach the same state from outside, through a listener and a handler. The compound
 * class owns one dependency per entry and folds their results in list order.
 */
#include "cameralib/FunctionalDependency.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace cameralib {

namespace {

// Gives the share of the remaining error to close in one step, so that half is gone after each
// halving time whatever the frame rate. With a time of 0.2, a step of 0.2 gives 0.5 and a step of
// 0.1 about 0.293. A time of 0 or less gives 1, a jump straight to the input.
float HalvingFactor(float step, float halvingTime) {
  if (halvingTime <= 0.0f) return 1.0f;
  const float factor = 1.0f - std::pow(0.5f, step / halvingTime);
  return std::isfinite(factor) ? factor : 1.0f;
}

float StepOf(const SZL_CameraData& context, bool gameTime) {
  return gameTime ? context.m_fTimeStep : context.m_fRealTimeStep;
}

}  // namespace

const CObjectId& CZL_FunctionalDependency::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::FunctionalDependencyParams);
}
CZL_FunctionalDependency::SZL_Params::~SZL_Params() = default;

const CObjectId& CompoundDependencyParams::GetClassID() const {
  return GetCameraTypeId(ECameraType::CompoundDependencyParams);
}

CZL_FunctionalDependency::CZL_FunctionalDependency() { m_EventHandler.Bind(this, &CZL_FunctionalDependency::OnGlobalEvent); }

CZL_FunctionalDependency::~CZL_FunctionalDependency() {
  // The handler and the listener both refer back to this object, so both registrations end before
  // its members go.
  m_EventHandler.Leave();
  m_ListenerSubscription.UnsubscribeAll();
}

// Passes next to BindTo directly, because Bind would read context.m_pTarget, which still holds the
// old target.
void CZL_FunctionalDependency::TargetSwitchListener::OnTargetChanged(SZL_CameraData& context, CZL_BaseTarget* previous,
                                                                     CZL_BaseTarget* next) {
  (void)previous;
  // The manager tells before it makes the new target current.
  m_owner.BindTo(context, next);
}

void CZL_FunctionalDependency::ComputeFactors(float step) {
  m_fRiseFactor = HalvingFactor(step, m_fRaisingHalvingTime);
  m_fFallFactor = HalvingFactor(step, m_fLoweringHalvingTime);
  m_fFactorStep = step;
}

void CZL_FunctionalDependency::SetParams(SZL_CameraData& context, const SZL_Params* record) {
  // Stored before anything else because BindTo reads the input name and type from m_pParams.
  m_pParams = record;
  if (record == nullptr) return;
  if (record->m_bZeroFilterOnEnter) {
    m_fDamped = 0.0f;
  } else if (record->m_bResetFilterOnEnter) {
    m_fDamped = ReadSource(context);
  }
  m_fRaisingHalvingTime = record->m_fRaisingErrorHalvingTime;
  m_fLoweringHalvingTime = record->m_fLowingErrorHalvingTime;
  ComputeFactors(StepOf(context, record->m_bUseGameTime));
  m_bFirstEvaluation = true;
  if (record->m_InputType == TargetStateVar) {
    if (context.m_pManager != nullptr) m_ListenerSubscription.Subscribe(&context.m_pManager->GetListeners());
    Bind(context);
  } else if (record->m_InputType == GlobalEvent) {
    if (m_EventHandler.GetNode() == nullptr && !record->m_sInputName.IsEmpty()) {
      m_EventHandler.Subscribe(record->m_sInputName.c_str());
    }
  }
}

// The target's own variable wins over one of the same name in the manager's list. Without a target
// the list is not searched either.
void CZL_FunctionalDependency::BindTo(SZL_CameraData& context, CZL_BaseTarget* target) {
  // Recorded even if the lookup fails, so that Evaluate does not search again on every call for
  // the same target. Variable and source are cleared before any return, so a failed binding cannot
  // read through the old target.
  m_pBoundTarget = target;
  m_pStateVar = nullptr;
  m_pSource = nullptr;
  if (target == nullptr || m_pParams == nullptr || m_pParams->m_sInputName.IsEmpty() ||
      m_pParams->m_InputType != TargetStateVar) {
    return;
  }
  const CObjectId id(m_pParams->m_sInputName.c_str());
  if (BaseStateVar* variable = target->FindStateVar(id); variable != nullptr) {
    m_pStateVar = variable;
    m_pSource = target;
    return;
  }
  CZL_BaseTargetList* list = context.m_pManager != nullptr ? context.m_pManager->GetTargetList() : nullptr;
  if (list == nullptr) return;
  if (BaseStateVar* variable = list->FindStateVar(id); variable != nullptr) {
    m_pStateVar = variable;
    m_pSource = list;
  }
}

float CZL_FunctionalDependency::ReadSource(const SZL_CameraData& context) const {
  if (context.m_pTarget == nullptr || m_pStateVar == nullptr || m_pSource == nullptr) return 0.0f;
  const float value = m_pStateVar->GetValue(*m_pSource);
  return std::isfinite(value) ? value : 0.0f;
}

// Evaluate takes 0 as the input of an event dependency, so the pulse fades by the fall factor: a
// lowering halving time of 0.5 and steps of 0.5 take the damped value from 1 to 0.5, then 0.25.
void CZL_FunctionalDependency::OnGlobalEvent() {
  m_fDamped = 1.0f;
  // The pulse is the value from here: a first evaluation still to come must not replace it by its 0.
  m_bFirstEvaluation = false;
}

// Each call advances the damping by a whole step, so a second call in the same frame damps twice.
float CZL_FunctionalDependency::Evaluate(SZL_CameraData& context) {
  const SZL_Params* p = m_pParams;
  if (p == nullptr) return 0.0f;
  if (context.m_pTarget != m_pBoundTarget) Bind(context);
  const float x = p->m_InputType == TargetStateVar ? ReadSource(context) : 0.0f;
  m_fRaisingHalvingTime = p->m_fRaisingErrorHalvingTime;
  m_fLoweringHalvingTime = p->m_fLowingErrorHalvingTime;
  ComputeFactors(StepOf(context, p->m_bUseGameTime));
  if (m_bFirstEvaluation) {
    m_fDamped = x;
    m_bFirstEvaluation = false;
  } else {
    const float c = m_fDamped;
    m_fDamped = c + (x - c) * (c > x ? m_fFallFactor : m_fRiseFactor);
    if (!std::isfinite(m_fDamped)) m_fDamped = x;
  }
  float e = m_fDamped - p->m_fInputStart;
  const float span = p->m_fInputEnd - p->m_fInputStart;
  // A start above the end reverses the mapping: from 10 to 2, a damped 4 becomes -6 / -8 = 0.75. A
  // span near 0 is not divided by, which leaves a ramp one unit wide above the start.
  if (std::fabs(span) > 1e-10f) e /= span;
  // Clamped before the power, since a negative base with a fractional exponent gives NaN. With
  // exponent 2, 0.75 becomes 0.5625.
  const float result = std::pow(std::clamp(e, 0.0f, 1.0f), p->m_fInputExp);
  // A negative exponent of data would give infinity at 0: the value stays in [0, 1].
  return std::isnan(result) ? 0.0f : std::min(result, 1.0f);
}

// ---- records ---------------------------------------------------------------------------------------

const KIV::Metadata::Enum* GetEnumMetadata(CZL_FunctionalDependency::InputType) {
  // The unnamed parameter only selects the overload. Table and Enum are static because the
  // returned pointer outlives the call.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"TargetStateVar", CZL_FunctionalDependency::TargetStateVar},
      {"GlobalEvent", CZL_FunctionalDependency::GlobalEvent},
  };
  static const KIV::Metadata::Enum s_enum("cameralib::CZL_FunctionalDependency::InputType", kItems, 2);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(CompoundDependencyParams::MixMode) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"eAnd", CompoundDependencyParams::eAnd},
      {"eOr", CompoundDependencyParams::eOr},
  };
  static const KIV::Metadata::Enum s_enum("cameralib::CompoundDependencyParams::MixMode", kItems, 2);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_FunctionalDependency::SZL_Params::GetMetadata() {
  using P = CZL_FunctionalDependency::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  // The 10 equals the number of properties added below, so keep the two in step when a field is
  // added.
  return DescribeClass<P, 10>({"CZL_FunctionalDependency::SZL_Params", nullptr, 0, nullptr, &s_instancer},
                              [](ClassProperties& p) {
    p.Add<GString>("m_sInputName", offsetof(P, m_sInputName), sizeof(GString));
    p.Add<GReal>("m_fRaisingErrorHalvingTime", offsetof(P, m_fRaisingErrorHalvingTime), sizeof(GReal));
    p.Add<GReal>("m_fLowingErrorHalvingTime", offsetof(P, m_fLowingErrorHalvingTime), sizeof(GReal));
    p.Add<GReal>("m_fInputStart", offsetof(P, m_fInputStart), sizeof(GReal));
    p.Add<GReal>("m_fInputEnd", offsetof(P, m_fInputEnd), sizeof(GReal));
    p.Add<GReal>("m_fInputExp", offsetof(P, m_fInputExp), sizeof(GReal));
    p.Add<GBool>("m_bUseGameTime", offsetof(P, m_bUseGameTime), sizeof(GBool));
    p.Add<GBool>("m_bResetFilterOnEnter", offsetof(P, m_bResetFilterOnEnter), sizeof(GBool));
    p.Add<GBool>("m_bZeroFilterOnEnter", offsetof(P, m_bZeroFilterOnEnter), sizeof(GBool));
    p.AddEnum<CZL_FunctionalDependency::InputType>("m_InputType", offsetof(P, m_InputType), sizeof(GInt));
  });
}

KIV::Metadata::Class* CompoundDependencyParams::GetMetadata() {
  using P = CompoundDependencyParams;
  static const RecordInstancer<P> s_instancer;
  // Only m_MixMode is described here; the inherited fields come from the base record's metadata,
  // passed as the parent.
  ClassInfo info{"CompoundDependencyParams", CZL_FunctionalDependency::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::CompoundDependencyParams).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    p.AddEnum<MixMode>("m_MixMode", offsetof(P, m_MixMode), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

// The dependency records' classes exist before the first camera file is read.
KIV::Metadata::Class* g_pFunctionalDependencyParamsMetadata = cameralib::CZL_FunctionalDependency::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCompoundDependencyParamsMetadata = cameralib::CompoundDependencyParams::GetMetadata();

namespace cameralib {

// ---- compound dependency

void CZL_CompoundDependency::SetParams(SZL_CameraData& context,
                                       const KIV::CGrowableArray<CompoundDependencyParams>* entries) {
  m_pEntries = entries;
  const int count = entries != nullptr ? entries->Count() : 0;
  // Shrinking destroys the surplus dependencies, which ends their registrations. Growing moves
  // only the unique_ptrs, so each dependency keeps the address that its listener and handler refer
  // to.
  m_Dependencies.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& dependency = m_Dependencies[static_cast<size_t>(i)];
    if (!dependency) dependency = std::make_unique<CZL_FunctionalDependency>();
    // The dependency keeps a pointer into the array, so the entries must stay in place while it is
    // evaluated.
    dependency->SetParams(context, &(*entries)[i]);
  }
}

float CZL_CompoundDependency::Evaluate(SZL_CameraData& context) {
  float value = 0.0f;
  if (m_pEntries == nullptr) return value;
  const int count = std::min(m_pEntries->Count(), Count());
  for (int i = 0; i < count; ++i) {
    float f = m_Dependencies[static_cast<size_t>(i)]->Evaluate(context);
    if (!std::isfinite(f)) f = 0.0f;
    // Order matters: 0.5 and 0.5 by eOr give 0.75, and a following 0.4 by eAnd gives 0.3. An eAnd
    // in first place multiplies the starting 0 and so adds nothing.
    value = (*m_pEntries)[i].m_MixMode == CompoundDependencyParams::eAnd ? value * f : value + f - value * f;
  }
  return value;
}

}  // namespace cameralib
