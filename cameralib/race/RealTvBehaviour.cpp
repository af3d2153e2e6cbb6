// The real-TV behaviour's work; its records are read with the other smoothing records.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/tracks/TimedCameras.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"

namespace cameralib {

namespace {

// Registry paths shared by every TV behaviour in the process. Whoever adds an entry under one has
// to be able to tell later whether it is still its own, hence the flags and pointer checks around
// them.
constexpr const char* kTvStateEntry = "Cameras.RaceCameras.TvCameraState";
constexpr const char* kTvParamsEntry = "Cameras.RaceCameras.TvCameraParams";

KIV::GVector3 TvSub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float TvDot(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float TvLength(const KIV::GVector3& a) { return std::sqrt(TvDot(a, a)); }
bool TvFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Called at activation and again for each point in each ComputeInterest, so changed halving times
// or a changed time step take effect on the next frame. Rising is the way into the framing,
// falling the way out.
void PrepareInfo(CZL_RealTvBehaviour::TargetInfo& info, const CZL_RealTvBehaviour::SZL_Params& record, float step) {
  info.m_Damper.m_fRisingHalvingTime = record.m_fBeginFramedHalvingTime;
  info.m_Damper.m_fFallingHalvingTime = record.m_fExitFramedHalvingTime;
  info.m_Damper.SetTimeStep(step);
}

}  // namespace

CZL_RealTvBehaviour::CZL_RealTvBehaviour() {
  // The first TV behaviour made is the one tools read; later ones are not published.
  if (KIV::MetadataRegistry::GetEntry(kTvStateEntry) == nullptr) {
    // Kept so that the destructor removes the entry only when this instance added it.
    m_bPublished = KIV::MetadataRegistry::AddEntry(kTvStateEntry, this, GetMetadata());
  }
}

// An entry is removed only if this instance published it and it still points at this instance's
// object. Without the pointer check, one behaviour going away would drop an entry that another has
// since put in its place.
CZL_RealTvBehaviour::~CZL_RealTvBehaviour() {
  const auto* state = KIV::MetadataRegistry::GetEntry(kTvStateEntry);
  if (m_bPublished && state != nullptr && state->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kTvStateEntry);
  const auto* params = KIV::MetadataRegistry::GetEntry(kTvParamsEntry);
  if (m_bParamsPublished && params != nullptr && params->m_pObject == m_pParams) {
    KIV::MetadataRegistry::RemoveEntry(kTvParamsEntry);
  }
}

// Puts every per-point record and the focal state back to a start condition. Without a record
// nothing is touched.
void CZL_RealTvBehaviour::Activate(SZL_CameraData& context) {
  const SZL_Params* record = Record();
  if (record == nullptr) return;
  // With no interest points yet the present count is kept; ComputeInterest resizes to the real
  // count anyway.
  const int capacity = context.m_InterestPoints.Count() > 0 ? context.m_InterestPoints.Count() : m_TargetInfos.Count();
  m_TargetInfos.Resize(capacity);
  for (TargetInfo& info : m_TargetInfos) {
    PrepareInfo(info, *record, context.m_fTimeStep);
    info.m_bFirstUpdate = true;
    info.m_fTeleportTimer = -1.0f;
    info.m_bReset = true;
  }
  m_fStartFocal = -1.0f;
  m_fTargetFocal = -1.0f;
  // This age is meant to exceed m_fFocalChangeTime, so that ComputeFocal decides on its first call
  // instead of easing from the -1 focals. A cut on that frame sets the age back to 0.
  m_fTimeSinceDecision = 1000.0f;
  m_fLastTimedFraction = 0.0f;
  m_Filter.SetConfig(&record->m_RotationalFilter);
  const auto* params = KIV::MetadataRegistry::GetEntry(kTvParamsEntry);
  // An entry for another record is replaced, so the published parameters are those of the
  // behaviour activated last.
  if (params != nullptr && params->m_pObject != record) KIV::MetadataRegistry::RemoveEntry(kTvParamsEntry);
  if (KIV::MetadataRegistry::GetEntry(kTvParamsEntry) == nullptr) {
    m_bParamsPublished = KIV::MetadataRegistry::AddEntry(kTvParamsEntry, const_cast<SZL_Params*>(record), SZL_Params::GetMetadata());
  }
}

// The order matters: the interest is computed, then filtered, and only then is the focal derived,
// because ComputeFocal takes its view axis from context.m_vInterest.
void CZL_RealTvBehaviour::Update(SZL_CameraData& context) {
  const SZL_Params* record = Record();
  if (record == nullptr) return;
  static const CObjectId s_manual("Manual");
  if (m_pOwner != nullptr && m_pOwner->GetParams() != nullptr && m_pOwner->GetParams()->m_szDescription == s_manual) return;
  const bool cut = context.m_bReset;
  // After a cut the history of each point is void: the jump test is skipped once, the weights snap
  // to their goal and a running hold is dropped.
  if (cut) {
    for (TargetInfo& info : m_TargetInfos) {
      info.m_bFirstUpdate = true;
      info.m_bReset = true;
      info.m_fTeleportTimer = -1.0f;
    }
  }
  if (record->m_bComputeInterest) ComputeInterest(context);
  if (record->m_bFilterInterest) {
    if (cut) m_Filter.Reset();
    m_Filter.SetConfig(&record->m_RotationalFilter);
    // The filter works on the vector from eye to interest, not on the world point, and its result
    // is added back to the eye. A vector of almost no length has no direction to filter, so the
    // interest then stays as it is.
    const KIV::GVector3 d = TvSub(context.m_vInterest, context.m_vPosition);
    const KIV::GVector3 motion = context.m_pTarget != nullptr ? context.m_pTarget->GetVelocity() : KIV::GVector3{};
    if (TvFinite(d) && TvLength(d) > 1e-6f && context.m_fTimeStep > 0.0f) {
      const KIV::GVector3 out = m_Filter.Update(d, motion, context.m_fTimeStep);
      if (TvFinite(out)) context.m_vInterest = {context.m_vPosition.x + out.x, context.m_vPosition.y + out.y,
                                                context.m_vPosition.z + out.z};
    }
  }
  CZL_Camera* leaf = context.m_pManager != nullptr ? context.m_pManager->GetLeafCamera() : nullptr;
  // A spline-attached camera can keep its own focal. Only the focal step is skipped; the interest
  // set above stands.
  if (const auto* attached = dynamic_cast<const CZL_SplineAttachedCamera*>(leaf)) {
    const auto* params = dynamic_cast<const CZL_SplineAttachedCamera::SZL_Params*>(attached->GetParams());
    if (params != nullptr && !params->m_CanOverrideFocal) return;
  }
  if (record->m_bComputeFocal) ComputeFocal(context);
}

// Sets the interest to a weighted mean of the points plus a lead along their mean velocity. Each
// weight moves towards 1 while its point is framed and towards 0 while it is not, so a point
// entering or leaving does not make the view jump.
void CZL_RealTvBehaviour::ComputeInterest(SZL_CameraData& context) {
  const SZL_Params& record = *Record();
  const int n = context.m_InterestPoints.Count();
  const int before = m_TargetInfos.Count();
  if (!m_TargetInfos.Resize(n)) return;
  // Slots added by the growth get a fresh state, so that none inherits another point's history.
  for (int i = before; i < n; ++i) m_TargetInfos[i] = TargetInfo();
  const float step = context.m_fTimeStep;
  KIV::GVector3 sumP, sumV;
  float sumW = 0.0f;
  for (int i = 0; i < n; ++i) {
    TargetInfo& r = m_TargetInfos[i];
    const SZL_InterestPoint& point = context.m_InterestPoints[i];
    KIV::GVector3 p = point.m_vPosition, v = point.m_vVelocity;
    float fade = 1.0f;
    if (r.m_bFirstUpdate) {
      r.m_bFirstUpdate = false;
    } else if (r.m_fTeleportTimer < 0.0f &&
               TvLength(TvSub(p, r.m_PrevPos)) >= TvLength(v) * record.m_fTeleportDetectionFactor * step) {
      // Not while a jump is held: the held position is far from the point until the hold ends.
      r.m_fTeleportTimer = record.m_fTeleportFadeDuration;
    }
    // During a hold the point stays at its last position while its weight shrinks. With a duration
    // of 0.5 and a step of 0.1 the fade is 0.8, then 0.6, and so on. A duration of 0 ends the hold
    // in this same frame.
    if (r.m_fTeleportTimer >= 0.0f) {
      r.m_fTeleportTimer -= step;
      fade = record.m_fTeleportFadeDuration > 0.0f
                 ? std::clamp(r.m_fTeleportTimer / record.m_fTeleportFadeDuration, 0.0f, 1.0f)
                 : 0.0f;
      p = r.m_PrevPos;
      v = r.m_PrevVelocity;
      r.m_fWeight *= fade;
      if (r.m_fTeleportTimer < 0.0f) {
        // The next frame takes the new position without a jump test. The reset is used up further
        // down in this frame, where fade is 0: with a limit above 0 the weight becomes 0 and then
        // rises through the damper at the new place.
        r.m_bFirstUpdate = true;
        r.m_bReset = true;
        r.m_fTeleportTimer = -1.0f;
      }
    }
    r.m_PrevPos = p;
    r.m_PrevVelocity = v;
    // Nothing to share out: no point is framed.
    float q = 0.0f;
    // The share is scaled by the point count, so 1 means an average share. With 4 points, a total
    // of 4 and an importance of 3, q is 3 / 4 * 4 = 3.
    if (context.m_fTotalInterestImportance > 0.0f) q = point.m_fImportance * fade / context.m_fTotalInterestImportance * n;
    if (!std::isfinite(q)) q = 0.0f;
    const float framed = q >= record.m_fLimitImportance ? 1.0f : 0.0f;
    PrepareInfo(r, record, step);
    if (r.m_bReset) {
      r.m_fWeight = framed;
      r.m_bReset = false;
    } else {
      r.m_fWeight = r.m_Damper.Approach(r.m_fWeight, framed);
    }
    r.m_fImportance = point.m_fImportance;
    sumP = {sumP.x + p.x * r.m_fWeight, sumP.y + p.y * r.m_fWeight, sumP.z + p.z * r.m_fWeight};
    sumV = {sumV.x + v.x * r.m_fWeight, sumV.y + v.y * r.m_fWeight, sumV.z + v.z * r.m_fWeight};
    sumW += r.m_fWeight;
  }
  // When no point has weight, the interest already in the context is kept, which also avoids
  // dividing by zero.
  if (sumW >= 1e-9f) {
    const float t = record.m_fVelocityAnticipationTime;
    // The lead is the mean velocity times the anticipation time: 40 m/s and 0.25 s look 10 m
    // ahead.
    const KIV::GVector3 interest{sumP.x / sumW + sumV.x / sumW * t, sumP.y / sumW + sumV.y / sumW * t,
                                 sumP.z / sumW + sumV.z / sumW * t};
    if (TvFinite(interest)) context.m_vInterest = interest;
  }
}

// Finds the view angle that holds the points near the main one, then lets the output change only
// in separate decisions, easing between them. This keeps small movements of the riders from making
// the zoom restless.
void CZL_RealTvBehaviour::ComputeFocal(SZL_CameraData& context) {
  const SZL_Params& record = *Record();
  // c is the tangent of half the view angle and only grows in the loop, so this start value is the
  // narrowest framing before the degree limits.
  float c = 0.01f;
  const int n = context.m_InterestPoints.Count();
  const KIV::GVector3 eye = context.m_vPosition;
  KIV::GVector3 forward = TvSub(context.m_vInterest, eye);
  const float length = TvLength(forward);
  if (n > 0 && length > 1e-6f && std::isfinite(length)) {
    KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
    LookAtFrame::Set(frame, eye, context.m_vInterest, {0.0f, 1.0f, 0.0f});
    const KIV::GVector3 right{frame.m[0][0], frame.m[0][1], frame.m[0][2]};
    const KIV::GVector3 up{frame.m[1][0], frame.m[1][1], frame.m[1][2]};
    forward = {frame.m[2][0], frame.m[2][1], frame.m[2][2]};
    // A main point kept from a frame with more riders reads the first point.
    const int main = context.m_iMainInterestPoint >= 0 && context.m_iMainInterestPoint < n ? context.m_iMainInterestPoint : 0;
    const KIV::GVector3 m = context.m_InterestPoints[main].m_vPosition;
    // Distances are taken from the main point, so with a minimum of 0 or more the main point
    // itself counts in full.
    const float range = record.m_fMaxDistToUseForFocal - record.m_fMinDistToUseForFocal;
    for (int i = 0; i < n; ++i) {
      const KIV::GVector3& p = context.m_InterestPoints[i].m_vPosition;
      const KIV::GVector3 rel = TvSub(p, eye);
      const KIV::GVector3 u{TvDot(rel, right), TvDot(rel, up), TvDot(rel, forward)};
      if (std::fabs(u.z) < 1e-6f) continue;  // on the camera's plane: no extent to frame
      // The tangent of the point's angle off the axis, widened by the target's radius at that
      // depth. A point 10 aside and 100 deep with radius 2 gives 0.1 + 0.02 = 0.12, a view angle
      // of about 13.7 degrees.
      const float s = std::sqrt((u.x / u.z) * (u.x / u.z) + (u.y / u.z) * (u.y / u.z)) + record.m_fSingleTargetRadius / u.z;
      const float distance = TvLength(TvSub(p, m));
      // Equal limits make the framing a step at that distance.
      const float h = range > 0.0f ? std::clamp((distance - record.m_fMinDistToUseForFocal) / range, 0.0f, 1.0f)
                                   : (distance > record.m_fMinDistToUseForFocal ? 1.0f : 0.0f);
      // h is 0 for near points and 1 for far ones, so far points do not widen the view. With c =
      // 0.05, s = 0.12 and h = 0.5, c becomes 0.085. Each point starts from the c left by the one
      // before.
      if (std::isfinite(s) && std::isfinite(h)) c = c + (std::max(c, s) - c) * (1.0f - h);
    }
  }
  constexpr float kDegToRad = 0.01745329238474369f;
  float d = 2.0f * std::atan(c);
  // A limit of 0 or less is off. The maximum is applied last, so it wins if the two cross.
  if (record.m_fMinDegFocal > 0.0f) d = std::max(d, record.m_fMinDegFocal * kDegToRad);
  if (record.m_fMaxDegFocal > 0.0f) d = std::min(d, record.m_fMaxDegFocal * kDegToRad);
  if (context.m_bReset) {
    m_fTimeSinceDecision = 0.0f;
    m_fLastTimedFraction = 0.0f;
  }
  // The age advances with the timed fraction, not with seconds, so m_fFocalChangeTime is in that
  // same unit and the focal rests while the fraction stands still.
  m_fTimeSinceDecision += context.m_fTimedFraction - m_fLastTimedFraction;
  m_fLastTimedFraction = context.m_fTimedFraction;
  float output;
  // A decision takes the old target as the new start, so the output does not jump. With a target
  // of 30 degrees and a threshold of 5, a wanted 33 keeps 30, while 37 starts a move from 30 to
  // 37.
  if (m_fTimeSinceDecision > record.m_fFocalChangeTime) {
    float g = m_fTargetFocal;
    if (std::fabs(d - g) < record.m_fFocalChangeThereshold * kDegToRad) d = g;
    // Before the first decision there is no earlier target, so start and target are both the
    // wanted angle.
    if (!(g > 0.0f)) g = d;
    m_fStartFocal = g;
    m_fTargetFocal = d;
    m_fTimeSinceDecision = 0.0f;
    output = g;
  } else {
    const float x = record.m_fFocalChangeTime > 0.0f ? m_fTimeSinceDecision / record.m_fFocalChangeTime : 1.0f;
    // Eases with zero slope at both ends; halfway in time, x = 0.5 gives k = 1 - 0.75 * 0.75 =
    // 0.4375.
    const float k = 1.0f - (1.0f - x * x) * (1.0f - x * x);
    output = m_fStartFocal + (m_fTargetFocal - m_fStartFocal) * k;
  }
  // The -1 of an undecided focal ends here and leaves the context's field of view alone.
  if (output > 0.0f && std::isfinite(output)) context.m_fFov = output;
}

KIV::Metadata::Class* CZL_RealTvBehaviour::GetMetadata() {
  using B = CZL_RealTvBehaviour;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  return DescribeClass<B, 1, kNotCreatable>({"RealTvBehaviour"}, [](ClassProperties& p) {
    p.AddArray<TargetInfo>("m_TargetInfos", offsetof(B, m_TargetInfos), sizeof(B::m_TargetInfos));
  });
#pragma GCC diagnostic pop
}

}  // namespace cameralib

KIV::Metadata::Class* g_pRealTvBehaviourMetadata = cameralib::CZL_RealTvBehaviour::GetMetadata();
// Registered during static initialisation, so the factory table knows the type without an explicit
// call.
const bool g_bRealTvBehaviourRegistered = [] {
  using namespace cameralib;
  CZL_GameCameraBehavFactory::GameTable().Register(GetCameraTypeId(ECameraType::RealTvCamBehaviour),
                                                   &CreateWithAllocator<CZL_Behaviour, CZL_RealTvBehaviour>);
  return true;
}();
