#include "cameralib/TrackBehaviours.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/VcrTrack.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace cameralib {

namespace {

constexpr float kDegToRad = 0.017453292f;

#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::GVector3 Minus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// unit(v), or the fallback for a zero or non-finite v.
KIV::GVector3 UnitOr(KIV::GVector3 v, const KIV::GVector3& fallback) {
  const float length = v.Length();
  if (!(length > 1e-12f) || !std::isfinite(length)) return fallback;
  v *= 1.0f / length;
  return v;
}

}  // namespace

// ---- VCR player ----

void CZL_BehavVcrPlayer::Activate(SZL_CameraData& context) {
  (void)context;
  m_pRegistry = &VcrTrackRegistry::GetShared();
  m_pTrack = nullptr;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params == nullptr || params->szTrackName.IsEmpty()) return;
  // The track is loaded on first request by name, so a camera file's track is there when it plays.
  m_pTrack = m_pRegistry->GetOrLoad(params->szTrackName.c_str());
}

void CZL_BehavVcrPlayer::Deactivate(SZL_CameraData& context) {
  (void)context;
  m_pTrack = nullptr;
}

void CZL_BehavVcrPlayer::Update(SZL_CameraData& context) {
  if (m_pTrack == nullptr) return;
  m_pTrack->Apply(context.m_fPlaybackPosition * m_pTrack->GetLength(), context);
}

// ---- external set ----

void CZL_ExternalSetBehav::StartBlend() {
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  m_StartView = m_LastView;
  m_fTimeLeft = params != nullptr ? params->m_fInterpolationDuration : 0.0f;
}

void CZL_ExternalSetBehav::Update(SZL_CameraData& context) {
  m_bFlag = false;
  if (m_pPosition != nullptr) context.SetPosition(*m_pPosition);
  if (m_pInterest != nullptr) context.m_vInterest = *m_pInterest;
  if (m_pFovDeg != nullptr && *m_pFovDeg > 0.0f) context.m_fFov = *m_pFovDeg * kDegToRad;

  m_fWeight = 1.0f;
  if (m_fTimeLeft >= 0.0f) {
    const auto* params = static_cast<const SZL_Params*>(GetParams());
    const float duration = params != nullptr ? params->m_fInterpolationDuration : 0.0f;
    m_fTimeLeft -= context.m_fRealTimeStep;
    // Without a duration the blend is over at once (the weight would be 0 / 0).
    float a = duration > 0.0f ? 1.0f - m_fTimeLeft / duration : 1.0f;
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    if (!std::isfinite(a)) a = 1.0f;
    const float w = EvaluateEasingCurve(eFunctionPseudoExponential, a);
    m_fWeight = w;
    const KIV::GVector3 p = context.m_vPosition;
    const KIV::GVector3 d = UnitOr(Minus(context.m_vInterest, p), {0.0f, 0.0f, 1.0f});
    const KIV::GVector3 startD = UnitOr(Minus(m_StartView.m_vInterest, m_StartView.m_vPosition), d);
    const KIV::GVector3 blendedP{m_StartView.m_vPosition.x + (p.x - m_StartView.m_vPosition.x) * w,
                                 m_StartView.m_vPosition.y + (p.y - m_StartView.m_vPosition.y) * w,
                                 m_StartView.m_vPosition.z + (p.z - m_StartView.m_vPosition.z) * w};
    const KIV::GVector3 blendedD = SlerpVector3(w, startD, d);
    const KIV::GVector3 blendedU = SlerpVector3(w, m_StartView.m_vUp, context.m_vUp);
    context.SetPosition(blendedP);
    context.m_vInterest = {blendedP.x + blendedD.x, blendedP.y + blendedD.y, blendedP.z + blendedD.z};
    context.m_vUp = blendedU;
    const float fovDeg = context.m_fFov / kDegToRad;
    const float blendedFov = m_StartView.m_fFovDeg + (fovDeg - m_StartView.m_fFovDeg) * w;
    if (blendedFov > 0.0f) context.m_fFov = blendedFov * kDegToRad;
  }
  m_LastView.m_vPosition = context.m_vPosition;
  m_LastView.m_vInterest = context.m_vInterest;
  m_LastView.m_vUp = context.m_vUp;
  m_LastView.m_fFovDeg = context.m_fFov / kDegToRad;
}

// ---- timed switch ----

CZL_TimedCamBehaviour::CZL_TimedCamBehaviour() { m_ResetHandler.Bind(this, &CZL_TimedCamBehaviour::OnReset); }

CZL_TimedCamBehaviour::~CZL_TimedCamBehaviour() { m_ResetHandler.Leave(); }

void CZL_TimedCamBehaviour::SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
  CZL_Behaviour::SetOwner(root, camera);
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  m_pSwitchCamera = nullptr;
  if (params == nullptr) return;
  if (root != nullptr && !params->m_CameraName.IsEmpty()) m_pSwitchCamera = root->FindByPath(params->m_CameraName.c_str());
  m_ResetHandler.Leave();
  if (!params->m_ResetEventName.IsEmpty()) m_ResetHandler.Subscribe(params->m_ResetEventName.c_str());
}

void CZL_TimedCamBehaviour::OnReset() {
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (m_pSwitchCamera == nullptr || params == nullptr) return;
  m_fDuration = params->m_fDuration;
  if (const auto* timed = dynamic_cast<const ITimedCamera*>(m_pSwitchCamera)) {
    m_fDuration = timed->GetDuration();
  } else if (const auto* set = dynamic_cast<const CZL_CameraSet*>(m_pSwitchCamera)) {
    float sum = 0.0f;
    bool any = false;
    for (int i = 0; i < set->GetChildCount(); ++i) {
      if (const auto* child = dynamic_cast<const ITimedCamera*>(set->GetChild(static_cast<unsigned>(i)))) {
        sum += child->GetDuration();
        any = true;
      }
    }
    if (any) m_fDuration = sum;
  }
  m_fElapsed = 0.0f;
}

void CZL_TimedCamBehaviour::Update(SZL_CameraData& context) {
  if (m_fElapsed >= 0.0f) m_fElapsed += context.m_fTimeStep;
}

// ---- animated position: old records ----

void CZL_BehavAnimPosition::RepairOldRecord(SZL_Params& record) {
  if (record.m_ePositionTargetType == eTargetWorld && record.m_bPositionLocalToTarget) {
    record.m_ePositionTargetType = eTargetRider;
    record.m_bPositionLocalToTarget = false;
  }
  if (record.m_eInterestTargetType == eTargetWorld && record.m_bInterestLocalToTarget) {
    record.m_eInterestTargetType = eTargetRider;
    record.m_bInterestLocalToTarget = false;
  }
}

// ---- records ----

const CObjectId& CZL_BehavVcrPlayer::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavVcrPlayer);
}
CZL_BehavVcrPlayer::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_BehavVcrPlayer::SZL_Params::GetMetadata() {
  using P = CZL_BehavVcrPlayer::SZL_Params;
  return DescribeBehaviourRecord<P, 1>("BehavVcrPlayer", ECameraType::BehavVcrPlayer, [](ClassProperties& p) {
    p.Add<GString>("szTrackName", ZL_MEMBER(P, szTrackName));
  });
}

const CObjectId& CZL_ExternalSetBehav::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::ExternalSetBehav);
}
CZL_ExternalSetBehav::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_ExternalSetBehav::SZL_Params::GetMetadata() {
  using P = CZL_ExternalSetBehav::SZL_Params;
  return DescribeBehaviourRecord<P, 1>("cameralib::CZL_ExternalSetBehavSZL_Params", ECameraType::ExternalSetBehav,
                                   [](ClassProperties& p) {
    p.Add<GReal>("m_fInterpolationDuration", ZL_MEMBER(P, m_fInterpolationDuration));
  });
}

const CObjectId& CZL_CamReferencerBehav::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::CamReferencerBehav);
}
CZL_CamReferencerBehav::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_CamReferencerBehav::SZL_Params::GetMetadata() {
  using P = CZL_CamReferencerBehav::SZL_Params;
  return DescribeBehaviourRecord<P, 1>("cameralib::CZL_CamReferencerBehavSZL_Params", ECameraType::CamReferencerBehav,
                                   [](ClassProperties& p) {
    p.Add<GString>("m_sCameraPath", ZL_MEMBER(P, m_sCameraPath));
  });
}

const CObjectId& CZL_TimedCamBehaviour::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::TimedCamBehaviour);
}
CZL_TimedCamBehaviour::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_TimedCamBehaviour::SZL_Params::GetMetadata() {
  using P = CZL_TimedCamBehaviour::SZL_Params;
  return DescribeBehaviourRecord<P, 3>("cameralib::CZL_TimedCamBehaviourSZL_Params", ECameraType::TimedCamBehaviour,
                                   [](ClassProperties& p) {
    p.Add<GString>("m_CameraName", ZL_MEMBER(P, m_CameraName));
    p.Add<GString>("m_ResetEventName", ZL_MEMBER(P, m_ResetEventName));
    p.Add<GReal>("m_fDuration", ZL_MEMBER(P, m_fDuration));
  });
}

#undef ZL_MEMBER

}  // namespace cameralib

#pragma GCC diagnostic pop

// The library's behaviour factory knows the track player and the external set.
const bool g_bTrackBehavioursRegistered = [] {
  using namespace cameralib;
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavVcrPlayer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavVcrPlayer>);
  add(ECameraType::ExternalSetBehav, &CreateWithAllocator<CZL_Behaviour, CZL_ExternalSetBehav>);
  add(ECameraType::TimedCamBehaviour, &CreateWithAllocator<CZL_Behaviour, CZL_TimedCamBehaviour>);
  return true;
}();

// Every record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pBehavVcrPlayerParamsMetadata = cameralib::CZL_BehavVcrPlayer::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pExternalSetBehavParamsMetadata = cameralib::CZL_ExternalSetBehav::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCamReferencerBehavParamsMetadata =
    cameralib::CZL_CamReferencerBehav::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pTimedCamBehaviourParamsMetadata = cameralib::CZL_TimedCamBehaviour::SZL_Params::GetMetadata();
