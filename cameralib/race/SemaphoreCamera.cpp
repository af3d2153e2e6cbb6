/*
 * Drives the children of a camera set from the start lights. Activate stores the durations of the
 * counted phases once; each Update then reads the current phase and its elapsed time and passes
 * them to ApplyLights. That picks the child by phase group, turns the time spent in the group into
 * a 0 to 1 progress, eases it and sets it as the child's time. m_Durations is therefore only as
 * current as the last activation.
 */
#include "cameralib/race/SemaphoreCamera.h"

#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/race/RaceCameraManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"

namespace cameralib {

const CObjectId& SemaphoreCamera::TypeId() {
  static const CObjectId s_id("SemaphoreCamera");
  return s_id;
}

const CObjectId& SemaphoreCamera::SZL_Params::GetClassID() const { return TypeId(); }

// The speeds are slopes within each half, so 0.5 throughout gives a straight line. With speeds 1,
// 0, 1 and h = 0.25, u is 0.5 and the result is 0.125 + 0.25 + 0 = 0.375, ahead of linear because
// the move starts fast.
float SemaphoreCamera::EaseProgress(float h, float startSpeed, float middleSpeed, float endSpeed) {
  if (h < 0.5f) {
    const float u = 2.0f * h;
    const float u2 = u * u, u3 = u2 * u;
    return (u3 - 2.0f * u2 + u) * startSpeed + (3.0f * u2 - 2.0f * u3) * 0.5f + (u3 - u2) * middleSpeed;
  }
  const float u = 2.0f * (h - 0.5f);
  const float u2 = u * u, u3 = u2 * u;
  return (u3 - 2.0f * u2 + u) * middleSpeed + (2.0f * u3 - 3.0f * u2 + 1.0f) * 0.5f + (3.0f * u2 - 2.0f * u3) +
         (u3 - u2) * endSpeed;
}

// Each step of the chain may be missing, and then the outputs stay untouched and the result is
// false. The durations are fetched only on request, which spares the per-frame call that work.
bool SemaphoreCamera::ReadLights(const SZL_CameraData& context, Lights& lights, KIV::CGrowableArray<float>* durations) {
  const auto* manager = KIV::CachedDynamicCast<const RaceCameraManager>(context.m_pManager);
  const CAbsRace* race = manager != nullptr ? manager->GetRace() : nullptr;
  const auto* state = race != nullptr ? KIV::CachedDynamicCast<const AbsSemaphoreRaceState>(race->GetSemaphoreState()) : nullptr;
  if (state == nullptr) return false;
  lights.phase = state->GetPhaseOrdinal();
  lights.elapsed = state->GetPhaseElapsed();
  lights.phaseCount = state->GetCountedPhases();
  if (durations != nullptr) state->GetCountedDurations(*durations);
  return true;
}

void SemaphoreCamera::Activate(SZL_CameraData& context) {
  CZL_CameraSet::Activate(context);
  // Cleared before the read, so that a race without start lights does not keep the durations of an
  // earlier one.
  m_Durations.Clear();
  Lights lights;
  const bool lit = ReadLights(context, lights, &m_Durations);
  m_iLastGroup = 0;
  CameraLibLog().Info("SemaphoreCamera: active over %d start-light phase(s)%s", m_Durations.Count(),
                      lit ? "" : " (no start lights)");
}

void SemaphoreCamera::Update(SZL_CameraData& context) {
  CZL_CameraSet::Update(context);
  Lights lights;
  if (!ReadLights(context, lights, nullptr)) return;
  ApplyLights(context, lights);
}

void SemaphoreCamera::ApplyLights(SZL_CameraData& context, const Lights& lights) {
  const SZL_Params* record = GetSemaphoreParams();
  if (record == nullptr) return;
  // Applied before the phase checks, so the near plane also holds while no counted phase runs.
  if (record->m_fNearPlane > 0.0f) context.m_fNear = record->m_fNearPlane;
  // A grouping below 1 would divide by zero: one phase per child then.
  const int g = record->m_iPhaseGrouping >= 1 ? record->m_iPhaseGrouping : 1;
  if (lights.phase < 0 || lights.phaseCount < 0) return;
  // With a grouping of 2, phase 3 is in group 1, is the second phase there, and the group starts
  // at phase 2.
  const int group = lights.phase / g;
  const int inGroup = lights.phase % g;
  const int first = group * g;
  const int known = m_Durations.Count();
  float elapsed = lights.elapsed;
  // Adds the phases of the group that are already over. With durations 1 and 1.5 for phases 2 and
  // 3, and 0.5 into phase 3, elapsed is 1.5 of 2.5 and h is 0.6.
  for (int p = first; p < first + inGroup && p < known; ++p) elapsed += m_Durations[p];
  float length = 0.0f;
  for (int p = first; p < first + g && p < known; ++p) length += m_Durations[p];

  // Rounded up, so an incomplete last group still gets a child: 5 phases by 2 make 3 groups.
  const int groups = (lights.phaseCount + g - 1) / g;
  if (group >= groups) return;
  if (group != m_iLastGroup) {
    CameraLibLog().Info("SemaphoreCamera: light phase %d starts group %d of %d", lights.phase, group, groups);
  }
  MakePending(static_cast<unsigned>(group));
  m_iLastGroup = group;
  CZL_Camera* child = GetChild(static_cast<unsigned>(group));
  if (child == nullptr) return;

  // A group of no length is over at once.
  float h = length > 0.0f ? elapsed / length : 1.0f;
  // The clamp below lets a NaN through, since both of its comparisons are false, so it is caught
  // here.
  if (!std::isfinite(h)) h = 1.0f;
  h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
  const float m = EaseProgress(h, record->m_fStartSpeed, record->m_fMiddleSpeed, record->m_fEndSpeed);
  // A child that is not timed is still made pending but gets no time.
  if (auto* timed = KIV::CachedDynamicCast<ITimedCamera>(child)) {
    const float duration = timed->GetDuration();
    if (std::isfinite(m)) timed->SetTime(m * duration, duration);
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* SemaphoreCamera::SZL_Params::GetMetadata() {
  using P = SemaphoreCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"SemaphoreCamera", CZL_CameraSet::SZL_Params::GetMetadata(), TypeId().ToUInt64(), nullptr,
                 &s_instancer};
  // The 4 equals the number of Add calls below.
  return DescribeClass<P, 4>(info, [](ClassProperties& p) {
    p.Add<GInt>("m_iPhaseGrouping", ZL_MEMBER(P, m_iPhaseGrouping));
    p.Add<GReal>("m_fStartSpeed", ZL_MEMBER(P, m_fStartSpeed));
    p.Add<GReal>("m_fMiddleSpeed", ZL_MEMBER(P, m_fMiddleSpeed));
    p.Add<GReal>("m_fEndSpeed", ZL_MEMBER(P, m_fEndSpeed));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib
