/*
 * Decides in each update whether this rider is inside the window around the hole-shot point, and
 * gives a human rider an AI-driven launch from a marker. The HoleShot elements share no memory:
 * the taker fires an event, and each element subscribed to its path sets its own AlreadyTaken.
 * RunningStart works in two stages: Init stores the start sample and direction, and Launch uses
 * them once after something else has set Enabled. The class records at the end describe both
 * elements and their parameters to the metadata system.
 */
#include "gamelib/playelements/HoleShot.h"

#include <algorithm>
#include <cstddef>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/playelements/PlayElementAI.h"
#include "gamelib/race/VehicleEvents.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// Init uses this one path both to declare the event and to subscribe to it; if the two differed, a
// taken hole shot would not reach the other riders' elements.
constexpr const char* kHoleShotPath = "Race/HoleShot";
}  // namespace

// ---- HoleShot ----

const CObjectId& HoleShot::Params::StaticClassID() {
  // A function-local static is built on the first call, so the id is ready even when the start-up
  // array at the end of the file asks for it.
  static const CObjectId s_id("HoleShotParams");
  return s_id;
}

const CObjectId& HoleShot::StaticClassID() {
  static const CObjectId s_id("HoleShot");
  return s_id;
}

// Binding only ties the handler to this object; nothing is received until Init subscribes it.
HoleShot::HoleShot() { m_Handler.Bind(this, &HoleShot::OnHoleShot); }

HoleShot::~HoleShot() {
  m_Handler.Leave();
  DeclareVehicleEvent(m_pEvent, nullptr);
}

void HoleShot::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                    const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  DeclareVehicleEvent(m_pEvent, kHoleShotPath);
  m_Handler.Subscribe(kHoleShotPath, CAbsRace::VehicleEventParams::GetMetadata());
}

// Runs for the taker's own event as well, which is how its flag gets set when Update fires; the
// parameters are not needed, since who took it makes no difference here.
void HoleShot::OnHoleShot(CAbsRace::VehicleEventParams&) { AlreadyTaken = true; }

// The subscription and the event node stay as Init left them, so the element can be used again
// without another Init.
void HoleShot::Reset() {
  Time = 0.0f;
  AlreadyTaken = false;
}

void HoleShot::Update(float, CZL_BaseVehicle* const*, int) {
  // AlreadyTaken also ends the work for the taker, so one rider cannot fire again while still
  // inside the window.
  if (m_pPlayComponent == nullptr || m_pVehicle == nullptr || AlreadyTaken) return;
  if ((m_pVehicle->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) return;
  const CAbsRace* race = GetCurrentRace();
  if (race != nullptr && (race->EndRace || race->EndRaceInBox)) return;
  const CZL_CurveFollower& follower = m_pPlayComponent->GetFollower();
  const CZL_SplineInfo* sample = follower.GetCurrentSample();
  if (sample == nullptr) return;
  float d = sample->EndDistance;
  const CZL_SampledSpline* spline = follower.GetSpline();
  if (spline != nullptr && spline->Id != CZL_PlayComponent::GuidanceSplineId()) {
    // On a start or link spline: counted on to the main spline's end.
    d += m_pPlayComponent->LaunchLinkPointDistanceFromEnd;
    const CZL_SampledSpline* main = m_pPlayComponent->GetMainSpline();
    // A start spline can join the main one more than a lap's length before its end as counted
    // here. With a main length of 1000, 150 left on the start spline and a link point 900 from the
    // end, d is 1050 and becomes 50.
    if (main != nullptr && d > main->Length) d -= main->Length;
  }
  const CZL_PlayManager* play = CZL_PlayManager::GetCurrent();
  const float h = play != nullptr ? play->GetHoleShotDistance() : 0.0f;
  // Both bounds are exclusive: for h = 200 a rider counts from just above 197 to just below 203.
  // Written as a negated test, it also rejects a d that is not a number.
  if (!(h - kWindow < d && d < h + kWindow)) return;
  const CAbsVehicleResults* results = m_pPlayComponent->GetResults();
  // Stored before the event goes out, and only by the taker; the other riders' elements keep 0.
  Time = results != nullptr ? results->fRaceTime : 0.0f;
  CAbsRace::VehicleEventParams params(VehicleIndex());
  if (m_pEvent != nullptr) {
    m_pEvent->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
  } else {
    // Without an event node no handler would be called, so the flag is set directly, for this
    // rider alone.
    AlreadyTaken = true;
  }
}

void HoleShot::WriteFields(NET::BitRun& run) const { run.Bit(AlreadyTaken); }

void HoleShot::ReadState(NET::BitStream& stream) {
  // Read into a local first, because a failed read must leave the flag as it was. Time is not part
  // of the state.
  const bool taken = stream.ReadBit();
  if (!stream.HasFailed()) AlreadyTaken = taken;
}

// ---- RunningStart ----

const CObjectId& RunningStart::Params::StaticClassID() {
  static const CObjectId s_id("RunningStartParams");
  return s_id;
}

const CObjectId& RunningStart::StaticClassID() {
  static const CObjectId s_id("RunningStart");
  return s_id;
}

void RunningStart::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                        const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  const CAbsRace* race = GetCurrentRace();
  const MarkerSection* section = race != nullptr ? race->FindMarkerSection(ParamsAs<Params>().SectionName.c_str()) : nullptr;
  const CZL_SampledSpline* main = m_pPlayComponent != nullptr ? m_pPlayComponent->GetMainSpline() : nullptr;
  // A non-null main spline implies a non-null play component, which is why the block below uses
  // m_pPlayComponent unchecked.
  if (section != nullptr && !section->Point.IsEmpty() && main != nullptr) {
    const KIV::GVector3 p = section->Point[0].Position;
    CZL_CurveFollower follower;
    follower.Attach(main, nullptr, p);
    m_pStartSample = follower.GetCurrentSample();
    if (m_pStartSample != nullptr) {
      const CZL_SplineInfo* next = m_pStartSample->GetNeighbour(*main, 1);
      // Not normalised here; its length is the spacing of the two samples. Launch scales its own
      // copy to length 1.
      if (next != nullptr) next->Point.Subtract(m_pStartSample->Point, m_vStartDirection);
    }
    m_vStartPosition = p;
    if (m_pVehicle != nullptr) m_pVehicle->SetStartPosition(p, m_vStartDirection);
    m_pPlayComponent->StartingPosition = p;
    m_pPlayComponent->UpdateStartDistances();
  }
  // Keeps Update idle after the placement: Launch does nothing until Enabled is set from outside.
  Enabled = false;
}

void RunningStart::Reset() {
  Enabled = false;
  m_bLaunched = false;
}

void RunningStart::Update(float, CZL_BaseVehicle* const*, int) { Launch(); }

void RunningStart::Launch() {
  // A call while disabled returns before m_bLaunched is set, so it does not use up the one launch.
  if (m_bLaunched || !Enabled) return;
  if (IsHumanDriven() && m_pStartSample != nullptr && m_pPlayComponent != nullptr) {
    KIV::GVector3 direction = m_vStartDirection;
    const float length = direction.Length();
    // A zero direction, as when the start sample has no next neighbour, is passed on unchanged
    // instead of being divided by zero.
    if (length > 0.0f) direction = {direction.x / length, direction.y / length, direction.z / length};
    m_pVehicle->Translate(m_pStartSample->Point, direction, KIV::GVector3{0.0f, 1.0f, 0.0f});
    m_pPlayComponent->SetTrackMargins(0.0f, 0.0f);
    // Has to follow Translate, since it reads the position the bike has just been moved to.
    m_pPlayComponent->RelocateOnSpline(m_pVehicle->m_reference.m_position, true);
    const Params& config = ParamsAs<Params>();
    PlayElementAI::SelectSpline(m_pAIComponent, CObjectId("AIIdealSpline"), true);
    PlayElementAI::TakeControl(m_pAIComponent, config.m_fDuration);
    // The target speed is asked for after the spline is selected and control handed over. The
    // limit is in km/h: the default 80 gives about 22.2 m/s, so a target of 30 m/s is cut to 22.2
    // and one of 15 stays. Without an AI component the target, and so the launch speed, is 0.
    m_pVehicle->SetInitialSpeed(std::min(PlayElementAI::GetCurrentTargetSpeed(m_pAIComponent),
                                         config.m_fMaxSpeed * kMetresPerSecondPerKmh));
  }
  // Set for riders who are not human-driven too, although nothing was done for them.
  m_bLaunched = true;
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* HoleShot::Params::GetMetadata() {
  using P = HoleShot::Params;
  return DescribeClass<P, 1>({"HoleShotParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GBool>("m_bNotUsed", offsetof(P, m_bNotUsed), sizeof(GBool)); });
}

KIV::Metadata::Class* HoleShot::GetMetadata() {
  using E = HoleShot;
  // The template number equals the number of Add calls in the lambda; keep the two in step when
  // adding a property.
  return DescribeClass<E, 2>({"HoleShot", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("Time", offsetof(E, Time), sizeof(GReal));
                               p.Add<GBool>("AlreadyTaken", offsetof(E, AlreadyTaken), sizeof(GBool));
                             });
}

KIV::Metadata::Class* RunningStart::Params::GetMetadata() {
  using P = RunningStart::Params;
  return DescribeClass<P, 3>(
      {"RunningStartParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("m_fDuration", offsetof(P, m_fDuration), sizeof(GReal));
        p.Add<GReal>("m_fMaxSpeed", offsetof(P, m_fMaxSpeed), sizeof(GReal));
        p.Add<GString>("SectionName", offsetof(P, SectionName), sizeof(GString));
      });
}

KIV::Metadata::Class* RunningStart::GetMetadata() {
  return DescribeClass<RunningStart>({"RunningStart", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr});
}

// Start-up objects: the play element records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedHoleShotClasses[];
// A const array at namespace scope is local to its file by default; the extern declaration above
// gives it external linkage. Its initialisers run the GetMetadata calls during start-up.
const KIV::Metadata::Class* const g_forcedHoleShotClasses[] = {
    HoleShot::GetMetadata(),
    HoleShot::Params::GetMetadata(),
    RunningStart::Params::GetMetadata()};

#pragma GCC diagnostic pop
