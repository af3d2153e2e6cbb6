/*
 * Gives cameras an elapsed time and a duration, and turns the two into a fraction for behaviours
 * or a position in a recorded track. SetTime stores the elapsed time and writes the domain
 * duration into the record, from which UpdateBehaviours and GetMappedTime later read it. The VCR
 * camera loads its track in SetManager, looks it up again in Activate and samples it after the
 * normal update. The spline-attached camera keeps a second length in its record and answers
 * GetDuration from that. Static initialisers at the end describe the records and register the
 * three types with the camera factory.
 */
#include "cameralib/tracks/TimedCameras.h"

#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/VcrTrack.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/Hash.h"
#include "physics/splines/SplineRangeMapper.h"

namespace cameralib {

// ---- timed camera ----

CZL_TimedCamera::SZL_Params* CZL_TimedCamera::TimedParams() const { return KIV::CachedDynamicCast<SZL_Params>(m_pParams); }

// Both timed fields are written before the base call, because the behaviours it runs read them
// from the context. With a domain of 4, an elapsed time of 1 gives 0.25 and 6 gives 1; a domain of
// -4 gives a negative quotient, clamped to 0.
void CZL_TimedCamera::UpdateBehaviours(SZL_CameraData& context) {
  // The record's domain, also for cameras whose GetDuration answers otherwise.
  const SZL_Params* record = TimedParams();
  const float d = record != nullptr ? record->m_fDomainDuration : 0.0f;
  float f = 0.0f;
  if (std::fabs(d) > 0.0001f) {
    f = m_fElapsed / d;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    // NaN fails both comparisons of the clamp and would come through it unchanged, so it is caught
    // here.
    if (!std::isfinite(f)) f = 0.0f;
  }
  context.m_fTimedFraction = f;
  context.m_fTimedDuration = d;
  CZL_Camera::UpdateBehaviours(context);
}

float CZL_TimedCamera::GetDuration() const {
  const SZL_Params* record = TimedParams();
  return record != nullptr ? record->m_fDomainDuration : 0.0f;
}

void CZL_TimedCamera::SetDuration(float duration) {
  if (SZL_Params* record = TimedParams()) record->m_fDomainDuration = duration;
}

// The elapsed time is stored unclamped. GetDuration is virtual, so the answer compares against the
// track's length for a VCR camera and m_fActualLength for a spline-attached one, not necessarily
// the duration just written. For a plain timed camera SetTime(3, 4) is true and SetTime(5, 4)
// false.
bool CZL_TimedCamera::SetTime(float time, float duration) {
  m_fElapsed = time;
  if (SZL_Params* record = TimedParams()) record->m_fDomainDuration = duration;
  return GetDuration() >= time;
}

float CZL_TimedCamera::GetMappedTime() const {
  const SZL_Params* record = TimedParams();
  if (record == nullptr) return m_fElapsed;
  const float d = record->m_fDomainDuration;
  // Function 1 is the linear one. The second test also catches zero and negative domains, so the
  // division below has a positive divisor.
  if (record->m_eTimeFunction == 1 || d < 1e-9f) return m_fElapsed;
  // The curve works on a fraction and its result is scaled back to seconds: 2 s of a 4 s domain
  // evaluates the curve at 0.5, and a curve value of 0.25 there means second 1 of the track.
  return EvaluateEasingCurve(record->m_eTimeFunction, m_fElapsed / d) * d;
}

// ---- VCR player camera ----

void CZL_VcrPlayerCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  // Sampling after the base update gives the track the last word on whatever it writes to the
  // context.
  if (m_pTrack != nullptr) m_pTrack->Sample(GetMappedTime(), context);
}

void CZL_VcrPlayerCamera::Activate(SZL_CameraData& context) {
  CZL_TimedCamera::Activate(context);
  m_pRegistry = &context.m_TrackRegistry;
  // Cleared before the early return, so a record without a track name cannot keep a track from an
  // earlier activation.
  m_pTrack = nullptr;
  const auto* record = KIV::CachedDynamicCast<const SZL_Params>(m_pParams);
  if (record == nullptr || record->szTrackName.IsEmpty()) return;
  // This only searches by the name's hash and loads nothing; the track has to be in the registry
  // already, which SetManager sees to.
  m_pTrack = m_pRegistry->FindById(KIV::Hash64(record->szTrackName.c_str()));
}

void CZL_VcrPlayerCamera::Deactivate(SZL_CameraData& context) {
  // m_pLoadedTrack stays, so GetDuration still answers while the camera is inactive.
  m_pTrack = nullptr;
  CZL_TimedCamera::Deactivate(context);
}

void CZL_VcrPlayerCamera::SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) {
  CZL_TimedCamera::SetManager(manager, parent);
  const auto* record = KIV::CachedDynamicCast<const SZL_Params>(m_pParams);
  if (manager == nullptr || record == nullptr) return;
  m_pLoadedTrack = manager->GetCameraData().m_TrackRegistry.FindOrLoad(record->szTrackName.c_str());
}

float CZL_VcrPlayerCamera::GetDuration() const {
  const BaseVcrTrack* track = m_pTrack != nullptr ? m_pTrack : m_pLoadedTrack;
  return track != nullptr ? track->GetLength() : 0.0f;
}

// ---- spline-attached camera ----

CZL_SplineAttachedCamera::SZL_Params* CZL_SplineAttachedCamera::AttachedParams() const {
  return KIV::CachedDynamicCast<SZL_Params>(m_pParams);
}

void CZL_SplineAttachedCamera::Update(SZL_CameraData& context) {
  CZL_TimedCamera::Update(context);
  if (const SZL_Params* record = AttachedParams()) {
    // Written for true and false alike, so a mode left in the context by another camera does not
    // linger.
    context.m_AfterEffects.MotionBlur.TargetModeSpeed = record->m_bVehicleAttachedMotionBlur;
  }
}

float CZL_SplineAttachedCamera::GetDuration() const {
  const SZL_Params* record = AttachedParams();
  return record != nullptr ? record->m_fActualLength : -1.0f;
}

// Both lengths have to move together: the base call sets the domain that the timed fraction is
// computed from, and m_fActualLength is what GetDuration reports.
void CZL_SplineAttachedCamera::SetDuration(float duration) {
  CZL_TimedCamera::SetDuration(duration);
  if (SZL_Params* record = AttachedParams()) record->m_fActualLength = duration;
}

void CZL_SplineAttachedCamera::ComputeStartPosition(const curvelib::AbstractParametricCurve<KIV::GVector3>& spline) {
  const SZL_Params* record = AttachedParams();
  // Without a record the start position keeps its earlier value, -1 at first.
  if (record != nullptr) m_fStartPosition = spline.GetParameter(record->m_vActivationPoint);
}

// ---- records ----

const CObjectId& CZL_TimedCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::TimedCamera); }
const CObjectId& CZL_VcrPlayerCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::VcrPlayerCamera);
}
const CObjectId& CZL_SplineAttachedCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::SplineAttachedCamera);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, the member's offset and its size.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_TimedCamera::SZL_Params::GetMetadata() {
  using P = CZL_TimedCamera::SZL_Params;
  // Static because its address goes into the class description, which is used after this call
  // returns.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"TimedCamera", CZL_Camera::SZL_Params::GetMetadata(), GetCameraTypeId(ECameraType::TimedCamera).ToUInt64(),
                 nullptr, &s_instancer};
  return DescribeClass<P, 5>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_fSpeedFactor", ZL_MEMBER(P, m_fSpeedFactor));
    p.Add<GReal>("m_fDomainDuration", ZL_MEMBER(P, m_fDomainDuration));
    p.Add<GReal>("m_fFadeDuration", ZL_MEMBER(P, m_fFadeDuration));
    // The field is a plain int in the record, hence the size of GInt next to the enum type.
    p.AddEnum<ETimeFunction>("m_eTimeFunction", offsetof(P, m_eTimeFunction), sizeof(GInt));
    p.Add<GBool>("m_bEnableVisibilityCheck", ZL_MEMBER(P, m_bEnableVisibilityCheck));
  });
}

KIV::Metadata::Class* CZL_VcrPlayerCamera::SZL_Params::GetMetadata() {
  using P = CZL_VcrPlayerCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_VcrPlayerCameraSZL_Params", CZL_TimedCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::VcrPlayerCamera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) { p.Add<GString>("szTrackName", ZL_MEMBER(P, szTrackName)); });
}

KIV::Metadata::Class* CZL_SplineAttachedCamera::SZL_Params::GetMetadata() {
  using P = CZL_SplineAttachedCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"SplineAttachedCamera", CZL_TimedCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::SplineAttachedCamera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 7>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vActivationPoint", ZL_MEMBER(P, m_vActivationPoint));
    p.Add<GReal>("m_fActualLength", ZL_MEMBER(P, m_fActualLength));
    p.Add<GBool>("m_bVehicleAttachedMotionBlur", ZL_MEMBER(P, m_bVehicleAttachedMotionBlur));
    p.Add<GReal>("m_fVisibilityInterestDistance", ZL_MEMBER(P, m_fVisibilityInterestDistance));
    p.Add<GReal>("m_fStreamingInterestDistance", ZL_MEMBER(P, m_fStreamingInterestDistance));
    // The base record already has a member of this name, so the C++ member is called differently
    // while the property keeps the shared name.
    p.Add<GBool>("m_bEnableVisibilityCheck", ZL_MEMBER(P, m_bEnableVisibilityCheckAttached));
    p.Add<GBool>("m_CanOverrideFocal", ZL_MEMBER(P, m_CanOverrideFocal));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

// Every record's class exists before the first camera file is read; the factory makes the cameras.
KIV::Metadata::Class* g_pTimedCameraRecordMetadata = cameralib::CZL_TimedCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pVcrPlayerCameraRecordMetadata = cameralib::CZL_VcrPlayerCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pSplineAttachedCameraRecordMetadata =
    cameralib::CZL_SplineAttachedCamera::SZL_Params::GetMetadata();
// The constant exists for its initialiser, which registers the creators during static
// initialisation.
const bool g_bTimedCamerasRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::TimedCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_TimedCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::VcrPlayerCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_VcrPlayerCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::SplineAttachedCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_SplineAttachedCamera>);
  return true;
}();
