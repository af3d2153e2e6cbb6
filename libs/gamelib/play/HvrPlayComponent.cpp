/*
 * Measures how far a vehicle still has to go to the finish line and adds up its power-slide
 * seconds. Both distance methods work from distances to the spline's end, which fall as the
 * vehicle advances, and wrap by one length on a closed spline. Without challenge settings a slide
 * is timed in members kept between calls and reaches Results when it ends; with them its seconds
 * are added call by call.
 */
#include "gamelib/play/HvrPlayComponent.h"

#include <cstddef>

#include "gamelib/config/GameConfig.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// KindCast stores and compares the address of this value, so it has to stay one object that lives
// on, not a copy per call.
const KIV::uint64& CZL_HvrPlayComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("HvrPlayComponent");
  return s_id;
}

void CZL_HvrPlayComponent::UpdateDistanceFromFinish() {
  PreviousDistanceFromFinishLine = DistanceFromFinishLine;
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (spline == nullptr) return;
  const float a = m_Follower.GetDistanceToEnd();
  float f = FinishLineDistanceFromEnd;
  if (a <= f && spline->Closed) f -= spline->Length;
  DistanceFromFinishLine = a - f;
}

void CZL_HvrPlayComponent::UpdateStartDistances() {
  const CZL_SampledSpline* main = m_pMainSpline;
  const CZL_SplineInfo* start = main != nullptr ? main->FindNearestSample(StartingPosition) : nullptr;
  StartPosDistanceFromEnd = start != nullptr ? start->EndDistance : 0.0f;
  const float s = StartPosDistanceFromEnd;
  const float f = FinishLineDistanceFromEnd;
  if (main != nullptr && main->Closed) {
    const float half = 0.5f * main->Length;
    if ((half > s && half < f) || s < f) {
      // The line is already passed at the start, so nearly a lap remains: length 1000, f = 200 and
      // s = 150 give 950.
      StartPosDistanceFromFinish = main->Length - f + s;
      return;
    }
  }
  StartPosDistanceFromFinish = s - f;
}

void CZL_HvrPlayComponent::DetectOvertakes(float dt, CZL_BaseVehicle* const* vehicles, int count, bool& overtook) {
  CZL_PlayComponent::DetectOvertakes(dt, vehicles, count, overtook);
  if (m_pPhysics == nullptr) return;
  IPlayVehicleModelAccess* model = GetPlayVehicleModelAccess();
  const bool sliding = model != nullptr && model->GetDriveState(*m_pPhysics) != -1 &&
                       model->GetSlideMeasure(*m_pPhysics) > model->GetSlideThreshold(*m_pPhysics) &&
                       m_pPhysics->m_fSpeed > 1.0f && !model->IsZeroBurnOut(*m_pPhysics);
  if (!sliding) {
    // Only a slide that outlasted the threshold is paid out; the flag and time are cleared even
    // without Results, so the next slide starts from zero.
    if (m_bPowerSlideBooked) {
      if (Results != nullptr) Results->fSecondsPowerSlide += BookedSeconds(m_fPowerSlideTime);
      m_bPowerSlideBooked = false;
    }
    m_fPowerSlideTime = 0.0f;
    return;
  }
  if (m_pChallengeSettings == nullptr) {
    m_fPowerSlideTime += dt;
    const float shortest = GetThresholds() != nullptr ? GetThresholds()->PowerSlideThreshold : 0.0f;
    // With a threshold of 0.5 and steps of 0.2 the third step books the slide, and its whole time
    // counts later, not just the part past the threshold.
    if (!m_bPowerSlideBooked && m_fPowerSlideTime > shortest) m_bPowerSlideBooked = true;
  } else if (IsInTimedSector() && Results != nullptr) {
    Results->fSecondsPowerSlide += dt;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_HvrPlayComponent::GetMetadata() {
  using C = CZL_HvrPlayComponent;
  return DescribeClass<C, 1>({"HvrPlayComponent", CZL_PlayComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_fPowerSlideTime", offsetof(C, m_fPowerSlideTime), sizeof(GReal));
                             });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedHvrPlayComponentClasses[];
const KIV::Metadata::Class* const g_forcedHvrPlayComponentClasses[] = {
    CZL_HvrPlayComponent::GetMetadata()};

#pragma GCC diagnostic pop
