/*
 * Measures race distances for a vehicle that may start on a separate spline leading into the main
 * one. SetupSplines puts the follower on that starting spline, and UpdateStartDistances finds
 * where it joins the main spline and stores the link distances. UpdateDistanceFromFinish reads
 * those on every call made while the follower is on the starting spline, and InitLaps reads the
 * start distance, so UpdateStartDistances has to run before both. Without a starting spline the
 * start is measured on the main spline itself.
 */
#include "gamelib/play/MotoXPlayComponent.h"

#include <cstddef>

#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const KIV::uint64& CZL_MotoXPlayComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CZL_MotoXPlayComponent");
  return s_id;
}

void CZL_MotoXPlayComponent::Init(CZL_BaseVehicle* vehicle, CAbsVehicleResults* results,
                                  CZL_PhysicsComponent* physics) {
  // Drops the starting spline of an earlier setup; until SetupSplines supplies one, Reset leaves
  // the follower as the base class set it.
  m_pStartingSpline = nullptr;
  CZL_PlayComponent::Init(vehicle, results, physics);
  // Init can run again with other physics, so the old subscriptions go before the new one is made.
  m_LifecycleSubscription.UnsubscribeAll();
  if (physics != nullptr) physics->SubscribeLifecycleObserver(m_LifecycleSubscription);
}

void CZL_MotoXPlayComponent::SetupSplines(const KIV::CGrowableArray<CZL_SampledSpline*>& splines,
                                          const CZL_SplineLinkTable* package, int vehicleCount,
                                          const KIV::GVector3& startPosition,
                                          const CZL_SampledSpline* startingSpline) {
  CZL_PlayComponent::SetupSplines(splines, package, vehicleCount, startPosition, startingSpline);
  m_pStartingSpline = startingSpline;
  m_pStartingPackage = package;
  // Comes after the base setup so that the follower ends up on the starting spline; with none, the
  // base class's choice stands.
  if (m_pStartingSpline != nullptr) m_Follower.Attach(m_pStartingSpline, package, startPosition);
}

void CZL_MotoXPlayComponent::Reset() {
  CZL_PlayComponent::Reset();
  if (m_pStartingSpline != nullptr && m_pStartingPackage != nullptr && m_pPhysics != nullptr) {
    // Attaches at the vehicle's present physics position, not at the start position given to
    // SetupSplines.
    m_Follower.Attach(m_pStartingSpline, m_pStartingPackage, m_pPhysics->m_reference.m_position);
  }
}

// The link is the main-spline sample nearest the starting spline's last point. Null when either
// spline is missing or the starting one has no samples, which also keeps the index below from
// becoming -1.
const CZL_SplineInfo* CZL_MotoXPlayComponent::LaunchLinkSample() const {
  if (m_pStartingSpline == nullptr || m_pMainSpline == nullptr || m_pStartingSpline->SampleCount <= 0) return nullptr;
  return m_pMainSpline->FindNearestSample(m_pStartingSpline->Sample[m_pStartingSpline->SampleCount - 1].Point);
}

void CZL_MotoXPlayComponent::UpdateStartDistances() {
  const CZL_SampledSpline* main = m_pMainSpline;
  // Defaults are written before the null check, so values of an earlier track do not linger when
  // there is no main spline.
  StartPosDistanceFromEnd = 0.0f;
  LaunchLinkPointDeltaFromEnd = 0.0f;
  LaunchLinkPointDistanceFromEnd = main != nullptr && main->SampleCount > 0 ? main->Sample[0].EndDistance : 0.0f;
  if (main == nullptr) return;
  const float length = main->Length;
  if (m_pStartingSpline != nullptr) {
    if (const CZL_SplineInfo* link = LaunchLinkSample()) {
      LaunchLinkPointDistanceFromEnd = link->EndDistance;
      StartPosDistanceFromEnd = m_pStartingSpline->Length + link->EndDistance;
      // The signed offset of the link from the main spline's seam: with length 1000, a link at 950
      // gives 50 and one at 30 gives -30.
      LaunchLinkPointDeltaFromEnd = link->EndDistance > 0.5f * length ? length - link->EndDistance : -link->EndDistance;
    }
  } else if (const CZL_SplineInfo* start = main->FindNearestSample(StartingPosition)) {
    StartPosDistanceFromEnd = start->EndDistance;
  }
  const float f = FinishLineDistanceFromEnd;
  const float s = StartPosDistanceFromEnd;
  const float link = LaunchLinkPointDistanceFromEnd;
  const float delta = LaunchLinkPointDeltaFromEnd;
  // True when the line lies behind the link, so that most of a lap comes first. Length 1000,
  // starting spline 80, link 30 and f = 950 give 1000 - 950 + 110 = 160: 80 to the link, 30 to the
  // seam, 50 to the line.
  const bool behind = (f >= link && (f >= 0.5f * length || delta < 0.0f)) || (f < link && f >= 0.5f * length && delta < 0.0f);
  StartPosDistanceFromFinish = behind ? length - f + s : s - f;
}

void CZL_MotoXPlayComponent::UpdateDistanceFromFinish() {
  PreviousDistanceFromFinishLine = DistanceFromFinishLine;
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (spline == nullptr) return;
  const float a = m_Follower.GetDistanceToEnd();
  float f = FinishLineDistanceFromEnd;
  if (spline == m_pStartingSpline && m_pStartingSpline != nullptr) {
    const float length = m_pMainSpline != nullptr ? m_pMainSpline->Length : 0.0f;
    const float link = LaunchLinkPointDistanceFromEnd;
    const bool first = f >= 0.5f * length;
    const bool late = LaunchLinkPointDeltaFromEnd >= 0.0f;
    // The same choice as in UpdateStartDistances, with a now the rest of the starting spline. For
    // link 30 and f = 950 it yields 80 + a, so 160 at the start and 80 at the link, where the
    // main-spline formula below also gives 80. Changing one of the three formulas alone would make
    // the distance jump.
    const bool wholeLap = f >= link ? (first || !late) : (first && !late);
    DistanceFromFinishLine = wholeLap ? length - f + link + a : link - f + a;
    return;
  }
  if (a <= f) f -= spline->Length;
  DistanceFromFinishLine = a - f;
}

void CZL_MotoXPlayComponent::InitLaps() {
  const CZL_PlayManager* manager = CZL_PlayManager::GetCurrent();
  const CZL_SampledSpline* spline = manager != nullptr ? manager->GetSpline(0) : m_pMainSpline;
  int start = -1;
  if (spline != nullptr) {
    const CAbsRaceSettings* settings = RaceSettings();
    const bool boxStart = settings != nullptr && settings->StartType == EBox;
    // Lap 0 is for an open spline, or a start outside the box with more than half a lap to the
    // line: of 1000, 830 gives 0 and 160 gives -1. Without a spline it stays -1.
    if (!spline->Closed || (!boxStart && StartPosDistanceFromFinish > 0.5f * spline->Length)) start = 0;
  }
  SetStartLaps(start);
}

void CZL_MotoXPlayComponent::InitCheckpoints(int first, int count) {
  const CZL_SplineInfo* link = LaunchLinkSample();
  if (link == nullptr) {
    CZL_PlayComponent::InitCheckpoints(first, count);
    return;
  }
  const int c = link->CheckpointSector;
  // The vehicle joins inside sector c, so c + 1 comes next, or 0 past the last: with count 3, c =
  // 2 gives 3 and c = 3 gives 0. The parameter first is not used on this path.
  const int d = count < c + 1 ? 0 : c + 1;
  FirstCheckPoint = NextCheckPoint = static_cast<KIV::uint8>(d);
  NumOfCheckPoint = static_cast<KIV::uint8>(count);
  CurrentSector = static_cast<KIV::uint8>(c);
  // The base method is not called on this path, so its progress state is reset here.
  PassedFirstCheckPoint = false;
  ChallengeTime = 0.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_MotoXPlayComponent::GetMetadata() {
  using C = CZL_MotoXPlayComponent;
  return DescribeClass<C, 1>({"CZL_MotoXPlayComponent", CZL_PlayComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_fPowerSlideTime", offsetof(C, m_fPowerSlideTime), sizeof(GReal));
                             });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedMotoXPlayComponentClasses[];
const KIV::Metadata::Class* const g_forcedMotoXPlayComponentClasses[] = {
    CZL_MotoXPlayComponent::GetMetadata()};

#pragma GCC diagnostic pop
