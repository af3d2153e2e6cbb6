/*
 * Keeps one rider's place in a race: where it is on the track splines, how far from the finish
 * line, which lap and sector it is in, and how far it is from its opponents. Init ties the
 * component to a vehicle, its results and its physics, and SetupSplines picks the main spline.
 * After that UpdateTracking moves the curve follower, and the lap, checkpoint, gap and overtake
 * code works from the sample and distances it leaves. Collisions are gathered as magnitudes, which
 * the force feedback update later plays and clears. WriteState and ReadState carry the race state
 * through a bit stream, so their field order must stay the same on both sides.
 */
#include "gamelib/play/PlayComponent.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
// Set where SSE2 is present. The scalar loops are compiled in both cases, because they also finish
// the rows whose length is not a multiple of four.
#define ZEPH_GAPS_SSE 1
#endif

#include "ai/AIConfig.h"
#include "ai/AIParameters.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/KindCast.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/core/Singleton.h"
#include "physics/data/Terrain.h"
#include "physics/pilot/CollisionInfo.h"
#include "gamelib/play/PlayManager.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

using V3 = KIV::GVector3;

// Null until SetPlayVehicleModelAccess is called, so each use below tests it first. The setter
// stores the bare pointer and takes no ownership; the object must outlive its registration.
IPlayVehicleModelAccess* g_modelAccess = nullptr;

const CObjectId kWrongWayFlagId("WrongWayFlag");
const CObjectId kAnimId("Anim");
// Used when there is no AI configuration, no parameter record, or a node count of zero or less in
// it.
constexpr int kDefaultFollowerSteps = 16;
// Squared so that it can be compared with LengthSquared without taking a root: 200 * 200 = 40000.
constexpr float kRelocateDistanceSquared = 40000.0f;  // 200 units
// A full turn in radians, used to turn the gathered yaw of a burn-out into whole turns.
constexpr float kTurn = 6.2831855f;

V3 PlaySub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// d folded into (-L/2, L/2], given half = 0.5 L (whose negative is -0.5 L to the bit), so a row of
// gaps halves its lap once.
float FoldByHalf(float d, float length, float half) {
  // At most one lap is added or taken, so d must lie within one and a half laps of zero. With a
  // lap of 1000, 900 becomes -100 and -900 becomes 100, while exactly half a lap either way is
  // left as it is. With a length of 0 the value comes back unchanged, which is what riders without
  // a spline get.
  if (d < -half) return d + length;
  if (d > half) return d - length;
  return d;
}

float Fold(float d, float length) { return FoldByHalf(d, length, 0.5f * length); }

#ifdef ZEPH_GAPS_SSE
// FoldByHalf of four gaps with their own lengths and halves, the same comparisons and sums per lane.
inline __m128 FoldByHalf4(__m128 d, __m128 length, __m128 half) {
  // Flipping the sign bit by xor with -0.0 gives -half in each lane. The two masks then stand in
  // for the branches of the scalar form.
  const __m128 below = _mm_cmplt_ps(d, _mm_xor_ps(half, _mm_set1_ps(-0.0f)));
  const __m128 above = _mm_cmpgt_ps(d, half);
  // Selects without branching: lanes above half take d - length, the others keep d, and the next
  // line replaces the lanes below -half by d + length. For a length that is not negative no lane
  // can be in both masks.
  const __m128 folded = _mm_or_ps(_mm_and_ps(above, _mm_sub_ps(d, length)), _mm_andnot_ps(above, d));
  return _mm_or_ps(_mm_and_ps(below, _mm_add_ps(d, length)), _mm_andnot_ps(below, folded));
}
#endif

// The length of the followed spline, 0 without one: the lap the gaps are folded into.
float LapLength(const CZL_CurveFollower& follower) {
  const CZL_SampledSpline* spline = follower.GetSpline();
  return spline != nullptr ? spline->Length : 0.0f;
}

}  // namespace

// Null as long as nothing has been registered; callers must test the result.
IPlayVehicleModelAccess* GetPlayVehicleModelAccess() { return g_modelAccess; }
void SetPlayVehicleModelAccess(IPlayVehicleModelAccess* access) { g_modelAccess = access; }

// The id is a local static, built on the first call, so code that runs during static
// initialization can ask for it whatever order the source files are initialized in.
const CObjectId& CZL_PlayComponent::GuidanceSplineId() {
  static const CObjectId s_id("AIGuidanceSpline");
  return s_id;
}

// Hashed from the class name once and returned by reference, so its address stays the same for the
// whole run. GetMetadata needs it during start-up, which the local static allows.
const KIV::uint64& CZL_PlayComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("PlayComponent");
  return s_id;
}

// The cast goes through KindCast, which is handed two statics shared by all calls to this
// function. They are atomics, so calls from several threads do not race on them. The result can be
// null, and callers here test it.
CZL_PlayComponent* CZL_PlayComponent::Of(const CZL_BaseVehicle& vehicle) {
  // Asked for every pair of riders each frame.
  static std::atomic<const KIV::uint64*> s_derivedId{nullptr};
  static std::atomic<const std::type_info*> s_lastType{nullptr};
  return KindCast<CZL_PlayComponent>(vehicle.GetPlayComponent(), s_derivedId, s_lastType);
}

// Hands out the margins stored by the last UpdateMargins without computing them again. When the
// follower has no sample it returns false and leaves both outputs untouched.
bool CZL_PlayComponent::GetTrackMargins(float& right, float& left) const {
  if (m_Follower.GetCurrentSample() == nullptr) return false;
  right = m_fRightMargin;
  left = m_fLeftMargin;
  return true;
}

// Accepts a null vehicle and returns null for it, as it does for a vehicle without a play
// component or a follower without a sample.
const CZL_SplineInfo* CZL_PlayComponent::CurrentSampleOf(const CZL_BaseVehicle* vehicle) {
  const CZL_PlayComponent* component = vehicle != nullptr ? Of(*vehicle) : nullptr;
  return component != nullptr ? component->GetFollower().GetCurrentSample() : nullptr;
}

// The order matters. Reset zeroes the distances and puts the lap at -1, so the relocation that
// computes the distance from the finish and the InitLaps that chooses the starting lap must both
// come after it.
void CZL_PlayComponent::ResetToStart(const CAbsRaceSettings* settings, const CZL_PhysicsComponent* physics) {
  Reset();
  // An unchecked downcast: the settings' configuration must really be a CZL_GameConfig. Null
  // settings give a null record, which SetRaceVehicleData accepts.
  SetRaceVehicleData(settings != nullptr ? static_cast<const CZL_GameConfig*>(settings->m_pGameConfig) : nullptr);
  if (physics != nullptr) RelocateOnSpline(physics->GetStartPosition(), false);
  InitLaps();
}

CZL_PlayComponent::CZL_PlayComponent() {
  m_FallHandler.Bind(this, &CZL_PlayComponent::OnFall);
  m_CollisionSubscription.SetObserver(this);
}

// The collision subscription ends first, so that no collision is delivered while members are being
// freed. The play elements are deleted before the array that holds their pointers is released.
CZL_PlayComponent::~CZL_PlayComponent() {
  m_CollisionSubscription.UnsubscribeAll();
  delete[] OpponentDistance;
  OpponentDistance = nullptr;
  DeletePlayElements();
  PlayElements.Free();
  ReleaseEvents();
  m_Splines.Free();
}

// Can be called repeatedly: Init runs it before assigning new nodes and the destructor runs it
// again. Each pointer is nulled even if the registry no longer exists, so a stale node is not
// fired or released twice.
void CZL_PlayComponent::ReleaseEvents() {
  m_FallHandler.Leave();
  EventRegistry* events = EventRegistry::GetInstance();
  for (EventRegistry::EventNode** node : {&m_pPartialTimesNode, &m_pLapTimesNode, &m_pOvertakeNode, &m_pCrashNode}) {
    if (*node != nullptr && events != nullptr) events->ReleaseNode(*node);
    *node = nullptr;
  }
}

// ---- vehicle and race lookups

KIV::uint16 CZL_PlayComponent::GetVehicleFlags() const { return m_pPhysics != nullptr ? m_pPhysics->m_uiFlags : 0; }

// Adds bits to the physics flags and clears none; without physics the request is dropped.
void CZL_PlayComponent::SetVehicleFlags(KIV::uint16 bits) {
  if (m_pPhysics != nullptr) m_pPhysics->m_uiFlags = static_cast<KIV::uint16>(m_pPhysics->m_uiFlags | bits);
}

// A component without an owner counts as active, so its lap logic still runs.
bool CZL_PlayComponent::IsVehicleActive() const {
  const CZL_BaseVehicle* vehicle = GetOwner();
  return vehicle == nullptr || vehicle->IsActive;
}

float CZL_PlayComponent::GetSpeed() const { return m_pPhysics != nullptr ? m_pPhysics->m_fSpeed : 0.0f; }

// Without a race the phase is ERaceState_NotValid. RaceNotStarted does not count that as waiting
// for the start, whereas ApplyStartHold does hold the vehicle in it.
int CZL_PlayComponent::RacePhase() {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr ? race->GetOldRaceState() : ERaceState_NotValid;
}

bool CZL_PlayComponent::RaceNotStarted() {
  const int phase = RacePhase();
  return phase == ERaceState_BeforeSemaphore || phase == ERaceState_SemaphoreCounting;
}

const CAbsRaceSettings* CZL_PlayComponent::RaceSettings() {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr ? race->GetSettings() : nullptr;
}

CAbsVehicleData* CZL_PlayComponent::VehicleData() const {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr ? race->GetVehicleDataOf(GetOwner()) : nullptr;
}

// Events go out through the physics component, so without one they are dropped silently.
void CZL_PlayComponent::NotifyVehicle(int code, int value) const {
  if (m_pPhysics != nullptr) m_pPhysics->Notify(code, value);
}

// The receiver gets a pointer to two words: the value, then 1 if the count went down or 0 if it
// went up. The words live on this stack frame, so the pointer must not be kept after the call.
void CZL_PlayComponent::NotifyChange(int code, int value, bool decreased) const {
  if (m_pPhysics == nullptr) return;
  const KIV::int32 words[2] = {value, decreased ? 1 : 0};
  m_pPhysics->NotifyPointer(code, words);
}

// ---- set-up

void CZL_PlayComponent::Init(CZL_BaseVehicle* vehicle, CAbsVehicleResults* results, CZL_PhysicsComponent* physics) {
  // Init may be repeated for another set-up: the old collision subscription and event nodes are
  // dropped before new ones are made. A null vehicle keeps the earlier owner, while results and
  // physics are replaced even by null.
  if (vehicle != nullptr) SetOwner(vehicle);
  Results = results;
  m_pPhysics = physics;
  m_CollisionSubscription.UnsubscribeAll();
  if (physics != nullptr) physics->SubscribeCollisionsObserver(m_CollisionSubscription);
  // A negative index means none has been assigned, and the component then keeps the index it had.
  if (vehicle != nullptr && vehicle->GetIndex() >= 0) VehicleIndex = vehicle->GetIndex();
  ReleaseEvents();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    char path[160];
    // Partial times have one event path for each vehicle name, while the three other nodes are
    // shared by all vehicles. A name too long for the buffer is cut by snprintf, which still ends
    // the string with a zero.
    std::snprintf(path, sizeof(path), "Race/PartialTimesUpdated/%s", vehicle != nullptr ? vehicle->UniqueName.c_str() : "");
    events->AssignNode(m_pPartialTimesNode, path);
    events->AssignNode(m_pLapTimesNode, "Race/LapTimesUpdated");
    events->AssignNode(m_pOvertakeNode, "Race/Vehicle/Overtake");
    events->AssignNode(m_pCrashNode, "Race/Vehicle/Crash");
  }
  // Subscribed after ReleaseEvents, because that call makes the handler leave its event.
  m_FallHandler.Subscribe("PhysicsComponent/Fall", CAbsRace::VehicleEventParams::GetMetadata());
  Reset();
}

void CZL_PlayComponent::OnFall(CAbsRace::VehicleEventParams& params) {
  // The fall event is common to all vehicles, so the index picks out this one's. FallTime holds
  // the race time of the latest fall; Reset sets it to -1, a value the race clock, which starts at
  // 0, does not show.
  if (params.m_iVehicleIndex == VehicleIndex) FallTime = RaceTime;
}

void CZL_PlayComponent::SetupSplines(const KIV::CGrowableArray<CZL_SampledSpline*>& splines,
                                     const CZL_SplineLinkTable* package, int vehicleCount,
                                     const KIV::GVector3& startPosition, const CZL_SampledSpline* startingSpline) {
  (void)startingSpline;
  // The array is rebuilt from the caller's pointers. The main spline is the first one with the
  // guidance id, otherwise the first in the list, and null for an empty list. This base version
  // ignores the starting spline, which is passed for overrides that use one.
  m_Splines.Clear();
  for (CZL_SampledSpline* spline : splines) m_Splines.PushBack(spline);
  m_pPackage = package;
  m_pMainSpline = nullptr;
  for (CZL_SampledSpline* spline : m_Splines) {
    if (spline != nullptr && spline->Id == GuidanceSplineId()) {
      m_pMainSpline = spline;
      break;
    }
  }
  if (m_pMainSpline == nullptr && m_Splines.Count() > 0) m_pMainSpline = m_Splines[0];
  // The start distances depend on the main spline, so they are refreshed once it is chosen and
  // before the follower is placed and the distance from the finish is computed.
  UpdateStartDistances();
  RelocateOnSpline(startPosition, false);
  delete[] OpponentDistance;
  m_iOpponentCount = std::max(vehicleCount, 0);
  // The trailing parentheses set the gaps to zero. A count of zero or less leaves the list null,
  // and the gap code then sees no slots. The previous list is freed first, so a second set-up does
  // not leak it.
  OpponentDistance = m_iOpponentCount > 0 ? new float[m_iOpponentCount]() : nullptr;
}

// Returns the running race state to its values before the start. Laps begin at -1, meaning that
// the line has not been passed. The splines, checkpoint numbers and stunt timers are not touched
// here: SetupSplines, InitCheckpoints and SetRaceVehicleData look after those.
void CZL_PlayComponent::Reset() {
  m_iLap = -1;
  m_iHighestLap = -1;
  ForceEndLap = false;
  WrongWayLapsDone = -1;
  MarkEndLap = true;
  m_iPosition = 0;
  m_iVehicleAhead = 0;
  RaceDistance = 0.0f;
  m_uiLapFlags = 2;
  m_Rumble.m_rumbleEffectId = CObjectId();
  m_Rumble.m_fRumbleDeltaSpeed = 0.0f;
  m_Rumble.m_uRumbleDir = 0;
  ChallengeTime = 0.0f;
  SideDistanceFromSpline = 0.0f;
  DistanceFromFinishLine = 0.0f;
  RealDistanceFromFinishLine = 0.0f;
  PreviousDistanceFromFinishLine = 0.0f;
  RaceTime = 0.0f;
  FrontCollisionMagnitude = 0.0f;
  SideCollisionMagnitude = 0.0f;
  CollisionFeedbackTimer = 0.0f;
  AverageSpeed = 0.0f;
  RecentAverageSpeed = 0.0f;
  // With no previous sample UpdateCheckpoints has nothing to compare, so the first step after a
  // reset only records where the rider is and cannot count a checkpoint.
  m_pPreviousSample = nullptr;
  SkipPlayRules = false;
  m_Rumble.m_bPlayingForceFeedback = false;
  FallTime = -1.0f;
  for (PlayElement* element : PlayElements) {
    if (element != nullptr) element->Reset();
  }
}

void CZL_PlayComponent::InitLaps() {
  // On a closed circuit the count starts at -1: the first passage of the line gives lap 0, which
  // starts the timing, and the second gives lap 1, which reports a completed lap. An open course
  // starts at 0, since UpdateLap ends it only from lap 0. A challenge with a running start also
  // begins at 0, so its first passage already completes a lap.
  int start = -1;
  if (m_pMainSpline != nullptr && !m_pMainSpline->Closed) {
    start = 0;
  } else if (const CAbsRaceSettings* settings = RaceSettings()) {
    if (settings->StartType == ERunning && (settings->RaceType & EChallenge) != 0) start = 0;
  }
  SetStartLaps(start);
}

// Keeps pointers to the record and to the thresholds inside it, so the record must stay alive
// while this component uses it. Null is allowed; the overtake margin is then 0. Stunts in progress
// are discarded, and the race statistics are cleared with them.
void CZL_PlayComponent::SetRaceVehicleData(const CZL_GameConfig* record) {
  m_pRaceRecord = record;
  m_pThresholds = record != nullptr ? &record->m_Thresholds : nullptr;
  m_fWheelieTime = m_fStoppieTime = m_fPowerSlideTime = m_fBurnOutAngle = 0.0f;
  m_bWheelieBooked = m_bStoppieBooked = m_bBurnOutBooked = m_bPowerSlideBooked = false;
  if (Results != nullptr) Results->ResetRaceStatistics();
}

// ---- play elements

void CZL_PlayComponent::AddPlayElement(PlayElement* element, const PlayElement::Settings* settings,
                                       const PlayElement::Params* params) {
  // From here on the component owns the element, and DeletePlayElements deletes it. The element is
  // initialized before it joins the list. Equal ids are not refused, but FindPlayElement returns
  // the first one added.
  if (element == nullptr) return;
  element->Init(this, m_pPhysics, GetOwner() != nullptr ? GetOwner()->GetAIComponent() : nullptr, settings, params);
  PlayElements.PushBack(element);
}

PlayElement* CZL_PlayComponent::FindPlayElement(const CObjectId& id) const {
  for (PlayElement* element : PlayElements) {
    if (element != nullptr && element->GetId() == id) return element;
  }
  return nullptr;
}

bool CZL_PlayComponent::IsWrongWayRaised() const {
  const VehicleFlag* flag = GetWrongWayFlag();
  return flag != nullptr && flag->IsRaised();
}

// The two cached pointers refer to elements in this list, so they must be cleared with it or they
// would point to freed memory.
void CZL_PlayComponent::DeletePlayElements() {
  for (PlayElement* element : PlayElements) MemDelete(element);
  PlayElements.Clear();
  m_pWrongWayElement = nullptr;
  m_pAnimElement = nullptr;
}

// To be called once the whole list is filled, so that an element can look up the others from its
// callback. The two lookups are cached here; a missing element leaves null. An element added later
// with one of these ids is not seen until this runs again.
void CZL_PlayComponent::OnPlayElementsCreated() {
  for (PlayElement* element : PlayElements) {
    if (element != nullptr) element->OnPlayElementsCreated();
  }
  m_pWrongWayElement = FindPlayElement(kWrongWayFlagId);
  m_pAnimElement = FindPlayElement(kAnimId);
}

void CZL_PlayComponent::UpdatePlayElements(float dt, CZL_BaseVehicle* const* vehicles, int count) {
  const CVehicleCfg* config = GetOwner() != nullptr ? GetOwner()->GetConfig() : nullptr;
  // Both low bits are examined: a value of 1 passes, while 3 does not. The mark is set before the
  // elements are updated, in the same step.
  if (config != nullptr && (config->Flags & 0x3) == 0x1 && Results != nullptr && Results->bWreck) {
    if (m_pPhysics != nullptr && g_modelAccess != nullptr) g_modelAccess->SetWreckedMark(*m_pPhysics);
  }
  for (PlayElement* element : PlayElements) {
    // A disabled element is skipped here, but it is still reset and still has its fields written
    // to the state stream.
    if (element != nullptr && element->Enabled) element->Update(dt, vehicles, count);
  }
}

// ---- laps

void CZL_PlayComponent::UpdateLap() {
  // Until the start is given the laps are set up afresh on each call, so movement across the line
  // on the grid cannot count.
  if (RaceNotStarted()) {
    InitLaps();
    return;
  }
  if (!IsVehicleActive()) return;
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  const float length = spline != nullptr ? spline->Length : 0.0f;
  const KIV::uint16 flags = GetVehicleFlags();
  // outOfRunning is true for either flag, onlyOut for kFlagOut without kFlagGone. The first
  // suppresses the lap-completed event; the second lets the lap flag be set on a lap that is
  // otherwise passed over in silence.
  const bool outOfRunning = (flags & (kFlagOut | kFlagGone)) != 0;
  const bool onlyOut = (flags & kFlagOut) != 0 && (flags & kFlagGone) == 0;
  CAbsVehicleData* data = VehicleData();
  const bool setupMark = m_pPhysics != nullptr && g_modelAccess != nullptr && g_modelAccess->GetSetupMark(*m_pPhysics);
  // Time attack drops a forced lap end here, before the crossing test could act on it.
  if (TimeAttackMode && ForceEndLap) ForceEndLap = false;

  // The completed lap of code 100; time attack may spoil the lap's validity.
  auto completedLap = [&]() {
    // In a normal race the highest lap is itself the number of laps completed. Time attack reports
    // one less, so highest lap 3 is sent as 2, and it also marks the lap invalid if bit 2 of the
    // lap flags is clear or the setup mark is set.
    if (!TimeAttackMode) return static_cast<int>(m_iHighestLap);
    if (!((m_uiLapFlags & 2) != 0 && !setupMark) && data != nullptr) data->ValidLap = false;
    return m_iHighestLap - 1;
  };
  auto startLap = [&]() {
    // Runs before the lap-end notifications, so listeners receive the new lap first. Checkpoint 1
    // is then the next one expected, and sector 0 opens the checkpoint test again.
    NotifyVehicle(CAbsRace::kVehicleNewLap, m_iHighestLap);
    NextCheckPoint = 1;
    CurrentSector = 0;
  };

  if (m_pMainSpline == nullptr || m_pMainSpline->Closed) {
    // Passing the line makes the distance jump by nearly a lap. On a lap of 1000, going forwards
    // from 5 to 995 gives -990, going backwards from 995 to 5 gives 990, and ordinary riding gives
    // a small value.
    const float diff = PreviousDistanceFromFinishLine - DistanceFromFinishLine;
    if (diff < kPassedForwards * length || ForceEndLap) {
      ++m_iLap;
      WrongWayLapsDone = -1;
      // Only a lap beyond the highest one counts. A rider on lap 3 who backs over the line drops
      // to 2, and crossing forwards again returns to 3 without a second lap event.
      if (m_iLap > m_iHighestLap) {
        m_iHighestLap = m_iLap;
        startLap();
        // A passage is silent when it is the first one, which merely starts the timing, or when
        // the vehicle is out of the running and nothing asks for the lap to be marked: no forced
        // end, no MarkEndLap, and not the first lap of time attack.
        const bool silent = m_iHighestLap <= 0 ||
                            (!ForceEndLap && (!TimeAttackMode || m_iHighestLap != 1) && !MarkEndLap && outOfRunning);
        if (silent) {
          if (m_iHighestLap >= 0 && IsVehicleActive() && onlyOut) {
            m_uiLapFlags |= 1;
          } else {
            // A lap that starts without ending another restarts its clock at zero and is valid
            // again, whatever spoiled the stretch before the line.
            if (Results != nullptr) Results->fLapTime = Results->fPreciseLapTime = 0.0f;
            if (data != nullptr) {
              data->ValidLap = true;
              data->NoBestLap = false;
            }
          }
        } else {
          // The finish line closes the last sector, so it is reported as checkpoint
          // NumOfCheckPoint. An invalid lap sends no such event, and its partial times are not
          // announced.
          if (data != nullptr && data->ValidLap) {
            NotifyVehicle(CAbsRace::kVehicleCheckpoint, NumOfCheckPoint);
            if (m_pPartialTimesNode != nullptr) m_pPartialTimesNode->Fire(nullptr, nullptr);
          }
          OnEndLap();
          m_uiLapFlags |= 1;
          if (!outOfRunning) NotifyVehicle(CAbsRace::kVehicleLapCompleted, completedLap());
        }
      }
      ForceEndLap = false;
    } else if (diff > 0.5f * length && diff <= length) {
      // The wrong-way count starts at -1, so the first backward passage brings it to 0 and a
      // second one in a row to 1. A forward passage puts it back to -1. The results keep the
      // highest count reached.
      --m_iLap;
      ++WrongWayLapsDone;
      if (Results != nullptr && Results->iMaxWrongWayLapsDone < WrongWayLapsDone) {
        Results->iMaxWrongWayLapsDone = static_cast<KIV::int16>(WrongWayLapsDone);
      }
    }
    return;
  }

  // A point-to-point course: the first passage of the finish line ends the single lap.
  const CZL_SplineInfo* sample = m_Follower.GetCurrentSample();
  if (sample == nullptr || !(FinishLineDistanceFromEnd > sample->EndDistance) || m_iLap != 0) return;
  m_iLap = 1;
  WrongWayLapsDone = -1;
  if (m_iHighestLap <= 0) {
    m_iHighestLap = 1;
    startLap();
    if ((TimeAttackMode && m_iHighestLap == 1) || MarkEndLap || !outOfRunning) {
      NotifyVehicle(CAbsRace::kVehicleCheckpoint, NumOfCheckPoint);
      OnEndLap();
      m_uiLapFlags |= 1;
      if (!outOfRunning) NotifyVehicle(CAbsRace::kVehicleLapCompleted, completedLap());
    } else if (IsVehicleActive() && onlyOut) {
      m_uiLapFlags |= 1;
    }
  }
  ForceEndLap = false;
}

// ---- checkpoints and challenge checks

void CZL_PlayComponent::InitCheckpoints(int first, int count) {
  // The numbers are kept in 8 bits, so first and count must lie between 0 and 255.
  FirstCheckPoint = NextCheckPoint = static_cast<KIV::uint8>(first);
  NumOfCheckPoint = static_cast<KIV::uint8>(count);
  CurrentSector = 2;
  ChallengeTime = 0.0f;
  PassedFirstCheckPoint = false;
}

void CZL_PlayComponent::RestartSectors() {
  // A sector equal to NumOfCheckPoint blocks the checkpoint test in UpdateCheckpoints. It stays
  // blocked until the next lap start sets the sector back to 0.
  CurrentSector = NumOfCheckPoint;
  FirstCheckPoint = 0;
  if (Results != nullptr) Results->fPreciseLapTime = Results->fLapTime = 0.0f;
}

int CZL_PlayComponent::GetLastSectorIndex() const {
  // The value 255 in NextCheckPoint selects the last sector. Otherwise it is the one before the
  // current: sector 2 gives 1, and sector 0 gives -1, which the caller must not use as an index.
  return NextCheckPoint == 255 ? NumOfCheckPoint - 1 : CurrentSector - 1;
}

const CZL_SplineInfo* CZL_PlayComponent::GetStartSample() const {
  return m_pMainSpline != nullptr ? m_pMainSpline->FindNearestSample(StartingPosition) : nullptr;
}

// The challenge rules apply when there are challenge settings, the human flag is set, and the race
// is past its semaphore phases.
bool CZL_PlayComponent::IsChallengeHuman() const {
  return m_pChallengeSettings != nullptr && (GetVehicleFlags() & kFlagHuman) != 0 && !RaceNotStarted();
}

// ChallengeTime also holds the state of the challenge. At 0 or above it is running; at -0.5 it is
// over and UpdateCheckpoints does nothing more. Stopping it here prevents a later step from ending
// it again for another reason.
void CZL_PlayComponent::FinishChallenge() {
  if (!IsChallengeHuman()) return;
  ChallengeTime = -0.5f;
  if (Results != nullptr) Results->eChallengeReason = 6;
}

void CZL_PlayComponent::EndChallenge(int reason) {
  // Starts a short wait: UpdateCheckpoints counts from -1.1 up to -1, a tenth of a second, before
  // it sends the end-of-race event. The reason is stored at once, so it is already there when the
  // event goes out.
  ChallengeTime = -1.1f;
  if (Results != nullptr) Results->eChallengeReason = static_cast<KIV::uint8>(reason);
}

// The braking seconds and the held-position time limit come from records the challenge code fills;
// without them no braking time is counted and the position is never held long enough.
namespace {
float BrakingSeconds(const CAbsVehicleResults&) { return 0.0f; }
float PositionTimeLimit(const CZL_ChallengeSettings& settings) {
  // A limit of zero or less is replaced by the largest finite float, which the timer cannot
  // exceed.
  return settings.MaxRaceTime > 0.0f ? settings.MaxRaceTime : 3.4028235e38f;
}
}  // namespace

void CZL_PlayComponent::UpdateCheckpoints(float dt) {
  bool checksPassed = false;
  if (IsChallengeHuman()) {
    const CZL_ChallengeSettings& settings = *m_pChallengeSettings;
    // Below -1 the wait set by EndChallenge is running. When it is over, the time jumps to -0.5,
    // so the event and the finished flag are sent once. Either way the function returns here, and
    // no checkpoint is counted after the challenge has ended.
    if (ChallengeTime < 0.0f) {
      if (ChallengeTime < -1.0f) {
        ChallengeTime += dt;
        if (ChallengeTime >= -1.0f) {
          ChallengeTime = -0.5f;
          NotifyVehicle(CAbsRace::kVehicleEndRace, CurrentSector);
          SetVehicleFlags(kFlagFinished);
        }
      }
      return;
    }
    if (settings.CheckPosition) {
      // The timer measures unbroken time in the wanted position. With Position 3, a rider in 4th
      // place has it set back to 0, while one in 3rd or better gathers time until the limit ends
      // the challenge with reason 12.
      if (settings.Position < m_iPosition) {
        ChallengeTime = 0.0f;
      } else {
        ChallengeTime += dt;
        if (ChallengeTime > PositionTimeLimit(settings)) {
          EndChallenge(12);
          return;
        }
      }
    }
    if (settings.CheckOvertakeSuffered && Results != nullptr && Results->iNOfSufferedOvertakes > 0) {
      EndChallenge(1);
      return;
    }
    if (settings.CheckBraking && Results != nullptr && BrakingSeconds(*Results) > settings.MaxSecondsBraking) {
      EndChallenge(2);
      return;
    }
    if (settings.CheckDistanceFromSpline && std::fabs(SideDistanceFromSpline) > settings.MaxDistanceFromSpline) {
      EndChallenge(7);
      return;
    }
    // This runs ahead of the checkpoint code below, so the sector that completes the number is
    // noticed on the next call.
    if (settings.CheckLastCheckPointPassed && Results != nullptr && Results->iNOfSectors == settings.Sectors) {
      EndChallenge(13);
      return;
    }
    checksPassed = true;
  }

  const CZL_SplineInfo* prev = m_pPreviousSample;
  const CZL_SplineInfo* cur = m_Follower.GetCurrentSample();
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  // Counts a checkpoint when the sample is in the expected sector, came from the sector before it
  // or wrapped from the last to 0, and moved forwards. Folding handles the spline's seam: from 3
  // to 997 on a lap of 1000 the difference is -994, folded to 6, which is still forwards. The lap
  // test denies credit while the rider repeats ground after backing over the line.
  if (prev != nullptr && cur != nullptr && spline != nullptr && cur->CheckpointSector == NextCheckPoint &&
      (cur->CheckpointSector == prev->CheckpointSector + 1 ||
       (cur->CheckpointSector == 0 && prev->CheckpointSector == NumOfCheckPoint)) &&
      Fold(prev->EndDistance - cur->EndDistance, spline->Length) > 0.0f && CurrentSector != NumOfCheckPoint &&
      m_iLap == m_iHighestLap) {
    // The index counts from the first checkpoint, so it must be taken before NextCheckPoint moves
    // on. With first 2, next 0 and 4 checkpoints, -2 becomes 2.
    int index = NextCheckPoint - FirstCheckPoint;
    if (index < 0) index += NumOfCheckPoint;
    const int sectorBefore = CurrentSector;
    const int wrapAbove = NumOfCheckPoint + FirstCheckPoint;
    CurrentSector = static_cast<KIV::uint8>(CurrentSector + 1 > wrapAbove ? 0 : CurrentSector + 1);
    NextCheckPoint = static_cast<KIV::uint8>(NextCheckPoint + 1 > wrapAbove ? 0 : NextCheckPoint + 1);
    const CAbsVehicleData* data = VehicleData();
    const bool validLap = data == nullptr || data->ValidLap;
    // On an invalid lap, or with kFlagOut set, the sector still advances so that the order stays
    // in step, but nothing is scored or announced.
    if (validLap && (GetVehicleFlags() & kFlagOut) == 0) {
      if (checksPassed && m_iHighestLap >= 0 && Results != nullptr) {
        // The count stops at 255 instead of wrapping to 0, and speeds are stored for the first 15
        // indices only.
        if (Results->iNOfSectors < 255) ++Results->iNOfSectors;
        if (index >= 0 && index < 15) Results->fChallengeSpeed[index] = GetSpeed();
      }
      if (m_pChallengeSettings == nullptr || m_pChallengeSettings->NotifyPartialLap) {
        NotifyVehicle(CAbsRace::kVehicleCheckpoint, sectorBefore);
      }
    }
    PassedFirstCheckPoint = true;
  }
  // Stored after the comparison, so the next call has this step's sample as its previous one. The
  // returns of an ended challenge skip it.
  m_pPreviousSample = cur;
}

// ---- tracking and distances

int CZL_PlayComponent::FollowerSteps() {
  int steps = kDefaultFollowerSteps;
  if (AIConfig::HasInstance()) {
    const AI_Parameters* params = AIConfig::Instance()->GetParams();
    if (params != nullptr && params->FollowerNOfNodes > 0) steps = params->FollowerNOfNodes;
  }
  return steps;
}

void CZL_PlayComponent::UpdateTracking(const KIV::GVector3& position, int followerSteps) {
  // The follower stays on the spline it is already on, which may be a lead-in; the main spline is
  // used only when it has none.
  const CZL_SampledSpline* spline = m_Follower.GetSpline() != nullptr ? m_Follower.GetSpline() : m_pMainSpline;
  if (spline == nullptr) return;
  const CZL_SplineInfo* sample = m_Follower.GetCurrentSample();
  // The incremental update looks along a limited number of steps, so after a jump it could not
  // catch up. Farther than 200 units from the current sample, for example 250 (62500 squared), the
  // follower is attached anew from the position.
  if (m_Follower.GetSpline() == nullptr || sample == nullptr ||
      PlaySub(sample->Point, position).LengthSquared() > kRelocateDistanceSquared) {
    m_Follower.Attach(spline, m_pPackage, position);
  } else {
    m_Follower.Update(position, followerSteps);
    // The end of a lead-in spline (the start straight) hands over to the main spline.
    const CZL_SplineInfo* now = m_Follower.GetCurrentSample();
    // The handover happens within 4 units of the end of the lead-in. The two spline tests keep the
    // main or guidance spline from being handed over to itself at its own end.
    if (spline != m_pMainSpline && m_pMainSpline != nullptr && !(spline->Id == GuidanceSplineId()) &&
        now != nullptr && now->EndDistance < 4.0f) {
      m_Follower.Attach(m_pMainSpline, m_pPackage, position);
    }
  }
  // Both calls read the follower, so they must come after it has moved or changed splines.
  UpdateDistanceFromFinish();
  UpdateMargins(position);
}

void CZL_PlayComponent::UpdateMargins(const KIV::GVector3& position) {
  ComputeMargins(position, false, m_fRightMargin, m_fLeftMargin);
}

// The track width is interpolated between this sample and the next, then the vehicle's half width
// h is taken off and its side offset d is applied with opposite signs. With a right border halfway
// between 6 and 8, a left border of 5, h 0.5 and d 1, right is 7.5 and left is 3.5. A negative
// margin means that the vehicle's side is beyond the border.
bool CZL_PlayComponent::ComputeMargins(const KIV::GVector3& position, bool respawnBorders, float& right,
                                       float& left) const {
  const CZL_SplineInfo* cur = m_Follower.GetCurrentSample();
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (cur == nullptr || spline == nullptr) return false;
  const CZL_SplineInfo* next = cur->GetNeighbour(*spline, 1);
  // The last sample of an open spline has no neighbour; using the sample itself makes the width
  // constant there.
  if (next == nullptr) next = cur;
  const float f = m_Follower.Fraction;
  const V3& side = m_Follower.GetSide();
  // Only x and z are used, so height above or below the spline does not affect the margins.
  const float d = side.x * (position.x - cur->Point.x) + side.z * (position.z - cur->Point.z);
  const float h = m_pPhysics != nullptr ? m_pPhysics->m_fSideToCMDistance : 0.0f;
  const float curRight = respawnBorders ? cur->RightRespawnDistance : cur->RightDistance;
  const float nextRight = respawnBorders ? next->RightRespawnDistance : next->RightDistance;
  const float curLeft = respawnBorders ? cur->LeftRespawnDistance : cur->LeftDistance;
  const float nextLeft = respawnBorders ? next->LeftRespawnDistance : next->LeftDistance;
  right = curRight + (nextRight - curRight) * f - h + d;
  left = curLeft + (nextLeft - curLeft) * f - h - d;
  return true;
}

void CZL_PlayComponent::UpdateSideDistance() {
  const CZL_SplineInfo* cur = m_Follower.GetCurrentSample();
  if (cur == nullptr || m_pPhysics == nullptr) {
    SideDistanceFromSpline = 0.0f;
    return;
  }
  // Signed along the follower's side direction; UpdateCheckpoints takes the absolute value when it
  // compares it with the challenge limit.
  SideDistanceFromSpline = m_Follower.GetSide().Dot(PlaySub(m_pPhysics->m_reference.m_position, cur->Point));
}

void CZL_PlayComponent::UpdateGap(int other, float otherDistanceFromFinish) {
  if (!HasSlot(other)) return;
  // Negative means that this rider is ahead: 100 from the finish against 150 gives -50. Near the
  // line, 990 against 10 on a lap of 1000 gives 980, folded to -20, so a rider who has just
  // crossed stays ahead of one about to cross.
  OpponentDistance[other] = Fold(DistanceFromFinishLine - otherDistanceFromFinish, LapLength(m_Follower));
}

// A snapshot that holds as long as the distance, the spline and the gap list do not change. A
// missing list gives 0 slots, so the tests on the row also cover the null pointer.
CZL_PlayComponent::GapRow CZL_PlayComponent::OwnGapRow() const {
  const float length = LapLength(m_Follower);
  const unsigned slots = OpponentDistance != nullptr ? static_cast<unsigned>(m_iOpponentCount) : 0u;
  return GapRow{DistanceFromFinishLine, length, 0.5f * length, OpponentDistance, slots};
}

void CZL_PlayComponent::UpdateGapPair(const GapRow& row, int self, int j, CZL_PlayComponent& other) {
  float gap = 0.0f;
  // The cast to unsigned turns a negative index into a huge one, so a single comparison checks
  // both ends of the range.
  if (static_cast<unsigned>(j) < row.slots) {  // HasSlot(j), taken with the row
    gap = FoldByHalf(row.own - other.DistanceFromFinishLine, row.length, row.half);
    row.gaps[j] = gap;
  }
  // The other rider gets the exact opposite, folded by this rider's lap, so both agree on the
  // order even if they follow splines of different lengths. Without a slot on this side the value
  // written is that of a zero gap.
  if (other.HasSlot(self)) other.OpponentDistance[self] = -gap;
}

void CZL_PlayComponent::UpdateGapWith(int self, int j, CZL_PlayComponent& other) { UpdateGapPair(OwnGapRow(), self, j, other); }

void CZL_PlayComponent::UpdateGapsAfter(int self, CZL_PlayComponent* const* components, int count) {
  // The spline, its length, this one's distance and its own list hold for the whole row: no pair
  // writes them.
  const GapRow row = OwnGapRow();
  // Starting after self handles each pair once when this is called for every rider in turn. Null
  // entries are skipped.
  for (int j = self + 1; j < count; ++j) {
    if (CZL_PlayComponent* other = components[j]) UpdateGapPair(row, self, j, *other);
  }
}

bool CZL_PlayComponent::UpdateGapsOfList(CZL_PlayComponent* const* components, int count) {
  // False means that nothing was written, because the count and the null entries are checked
  // before the first gap is stored. The caller can then go rider by rider with UpdateGapsAfter,
  // which does skip null entries.
  if (count < 0 || count > kMaxGapList) return false;
  // Each one's row once for the whole matrix: the pairs write only the gap lists, never a distance,
  // a lap length or a list's place, and each ordered pair is written by one row alone, so the
  // order of the writes does not matter. The pair (i, j), i < j, gives row i's slot j the gap
  // folded by row i's lap, and row j's slot i the opposite of that (of 0 past row i's slots): each
  // row's slots are written in one pass, those after it and then those before it, from the rows'
  // distances, laps and counts side by side (four at a time where the lanes are).
  GapRow rows[kMaxGapList];
  alignas(16) float own[kMaxGapList], length[kMaxGapList], half[kMaxGapList];
  alignas(16) KIV::int32 forward[kMaxGapList];
  for (int k = 0; k < count; ++k) {
    if (components[k] == nullptr) return false;
    rows[k] = components[k]->OwnGapRow();
    own[k] = rows[k].own;
    length[k] = rows[k].length;
    half[k] = rows[k].half;
    // The number of riders that row k can hold, limited to those present. It serves both as the
    // end of the forward pass and as the test of whether row k has a slot for a given rider.
    forward[k] = static_cast<KIV::int32>(std::min(rows[k].slots, static_cast<unsigned>(count)));
  }
  for (int i = 0; i < count; ++i) {
    const GapRow& row = rows[i];
    // This one's gaps to those after it that it has slots for...
    int j = i + 1;
#ifdef ZEPH_GAPS_SSE
    const __m128 from = _mm_set1_ps(row.own), lap = _mm_set1_ps(row.length), fold = _mm_set1_ps(row.half);
    // Unaligned loads are needed because j starts at i + 1. For i = 0 and 8 slots, one block
    // covers 1 to 4, the next would reach past the end, and the scalar loop finishes 5 to 7.
    for (; j + 4 <= forward[i]; j += 4) {
      _mm_storeu_ps(row.gaps + j, FoldByHalf4(_mm_sub_ps(from, _mm_loadu_ps(own + j)), lap, fold));
    }
#endif
    for (; j < forward[i]; ++j) row.gaps[j] = FoldByHalf(row.own - own[j], row.length, row.half);
    // ...and the opposite of the gaps of those before it to it (of 0 past their slots).
    const int before = static_cast<int>(std::min(row.slots, static_cast<unsigned>(i)));
    // This pass stops before i and the first one began after it, so a rider's slot for itself is
    // written by neither.
    int k = 0;
#ifdef ZEPH_GAPS_SSE
    const __m128 to = _mm_set1_ps(row.own), sign = _mm_set1_ps(-0.0f);
    const __m128i self = _mm_set1_epi32(i);
    for (; k + 4 <= before; k += 4) {
      // Here the lap and half come from the earlier riders, a different one in each lane, since
      // the earlier row of a pair decides how its gap is folded.
      const __m128 gap = FoldByHalf4(_mm_sub_ps(_mm_load_ps(own + k), to), _mm_load_ps(length + k), _mm_load_ps(half + k));
      // A lane is kept if rider i lies within the slots of that earlier row, otherwise it is
      // masked to 0. The xor then negates the lanes, which gives the same result as the scalar
      // line below.
      const __m128 slotted = _mm_castsi128_ps(_mm_cmplt_epi32(self, _mm_load_si128(reinterpret_cast<const __m128i*>(forward + k))));
      _mm_storeu_ps(row.gaps + k, _mm_xor_ps(_mm_and_ps(slotted, gap), sign));
    }
#endif
    for (; k < before; ++k) row.gaps[k] = -(i < forward[k] ? FoldByHalf(own[k] - row.own, length[k], half[k]) : 0.0f);
  }
  return true;
}

void CZL_PlayComponent::UpdateAverageSpeeds(float dt) {
  const float v = GetSpeed();
  // A time-weighted mean over the race so far. RaceTime must still be the time before this step,
  // as dt is added here. The test avoids a division by zero when both are 0.
  if (RaceTime + dt > 0.0f) AverageSpeed = (AverageSpeed * RaceTime + v * dt) / (RaceTime + dt);
  // The old value weighs as much as ten seconds, so earlier speeds fade gradually without a
  // history being stored. With an average of 20, a speed of 31 and dt 1, the result is (200 + 31)
  // / 11 = 21.
  RecentAverageSpeed = (RecentAverageSpeed * 10.0f + v * dt) / (10.0f + dt);
}

bool CZL_PlayComponent::IsBelowTrack() const {
  const CZL_SplineInfo* cur = m_Follower.GetCurrentSample();
  if (m_pPhysics == nullptr || cur == nullptr) return false;
  // Both conditions are needed: a vehicle in the air may be low over a dip, and one in contact
  // with the ground is not treated as fallen through. The height is compared with the current
  // sample, with 1 unit of tolerance.
  return m_pPhysics->CountWheelsOnGround() == 0 && m_pPhysics->m_reference.m_position.y < cur->Point.y - 1.0f;
}

bool CZL_PlayComponent::FindSampleAhead(float distance, const CZL_SplineInfo*& sample, KIV::GVector3& direction,
                                        const CZL_SampledSpline* spline) const {
  sample = nullptr;
  if (spline == nullptr) spline = m_pMainSpline;
  if (spline == nullptr || spline->SampleCount <= 0) return false;
  // Returns the first sample, in array order, that lies more than the distance past the start.
  // With the start 1000 from the end and a distance of 50, that is the first sample with less than
  // 950 left. The direction is the plain difference of two points, so it is not of unit length in
  // general. On failure the sample is null and the direction is unchanged.
  for (int i = 0; i < spline->SampleCount; ++i) {
    const CZL_SplineInfo& s = spline->Sample[i];
    if (StartPosDistanceFromEnd - s.EndDistance > distance) {
      sample = &s;
      const CZL_SplineInfo* next = s.GetNeighbour(*spline, 1);
      direction = next != nullptr ? PlaySub(next->Point, s.Point) : s.GetTangent(*spline);
      return true;
    }
  }
  return false;
}

void CZL_PlayComponent::RelocateOnSpline(const KIV::GVector3& position, bool forceMain) {
  const CZL_SampledSpline* spline = forceMain || m_Follower.GetSpline() == nullptr ? m_pMainSpline : m_Follower.GetSpline();
  if (spline == nullptr) return;
  m_Follower.Attach(spline, m_pPackage, position);
  // While the respawn button fast-forwards the bike along the track, its distances stay as they
  // were: the jumps are not ridden.
  const PlayElement* respawn = FindPlayElement(CObjectId("Respawn"));
  // The class id is compared before the cast, because an element found by its name need not be of
  // that class.
  if (respawn != nullptr && respawn->GetClassID() == Respawn::StaticClassID() &&
      static_cast<const Respawn*>(respawn)->IsFastForwardUnderWay()) {
    return;
  }
  UpdateDistanceFromFinish();
}

// The follower must already be attached at the new place. Only the side distance and the margins
// are refreshed; the distance from the finish stays as it was.
void CZL_PlayComponent::RefreshPlaceAfterPutBack(const KIV::GVector3& position) {
  const CZL_SplineInfo* cur = m_Follower.GetCurrentSample();
  SideDistanceFromSpline = cur != nullptr ? m_Follower.GetSide().Dot(PlaySub(position, cur->Point)) : 0.0f;
  UpdateMargins(position);
}

float CZL_PlayComponent::GetTrackPosition() const {
  if (m_pMainSpline == nullptr) return 0.0f;
  if (m_pMainSpline->Closed) return m_pMainSpline->Length - m_Follower.GetDistanceToEnd();
  return StartPosDistanceFromFinish + FinishLineDistanceFromEnd - m_Follower.GetDistanceToEnd();
}

// Both distances are measured to the end of the spline. With the line at 100, a point at 900 and a
// length of 1000, the difference -800 wraps to 200: 100 from the line to the end and 100 into the
// next round.
float CZL_PlayComponent::DistanceAfterFinish(float distance) const {
  float d = FinishLineDistanceFromEnd - distance;
  const float length = m_pMainSpline != nullptr ? m_pMainSpline->Length : 0.0f;
  if (d < 0.0f) d += length;
  return d;
}

float CZL_PlayComponent::GetDistanceFromFinish(float distance) const {
  const float f = FinishLineDistanceFromEnd;
  // If the start lies before the line, a point past the line gives a negative distance and does
  // not wrap.
  if (StartPosDistanceFromEnd > f || distance >= f) return distance - f;
  const CZL_PlayManager* manager = CZL_PlayManager::GetCurrent();
  const CZL_SampledSpline* first = manager != nullptr ? manager->GetSpline(0) : nullptr;
  if (first == nullptr) first = m_pMainSpline;
  const float length = first != nullptr ? first->Length : 0.0f;
  // Past the line the way leads around once more: with the line at 100 and a length of 1000, a
  // point 40 from the end has 40 + 900 = 940 to go.
  return distance + (length - f);
}

void CZL_PlayComponent::PlaceAtStart() {
  if (m_pPhysics != nullptr) m_pPhysics->PlaceAt(StartPosition, StartSight, StartTriangleIndex);
}

bool CZL_PlayComponent::PlaceAtRandomSample(KIV::int32& generator) {
  if (m_pMainSpline == nullptr || m_pMainSpline->SampleCount <= 0) return false;
  const float x = Ran0Random::NextFloat(generator);
  // The factor 0.9999 keeps the index below the count even for a random value of 1: with 100
  // samples, 99.99 is cut to 99. The generator is passed by reference and moves on with each call.
  const int index = static_cast<int>(x * 0.9999f * static_cast<float>(m_pMainSpline->SampleCount));
  const CZL_SplineInfo* sample = m_pMainSpline->GetSample(index);
  if (sample == nullptr) return false;
  // The follower is attached at the exact sample instead of searching for the nearest, which could
  // pick another branch where the track passes close to itself.
  m_Follower.AttachAtSample(m_pMainSpline, sample, m_pPackage, sample->Point);
  if (m_pPhysics != nullptr) m_pPhysics->PlaceAt(sample->Point, sample->GetTangent(*m_pMainSpline), -1);
  return true;
}

float CZL_PlayComponent::RaceTotalDistance() {
  const CAbsRace* race = GetCurrentRace();
  const SessionRaceElement* session = race != nullptr ? race->GetSessionElement() : nullptr;
  return session != nullptr ? session->GetLengthFromStartToFinishLine() : 0.0f;
}

// Not a plain getter: it stores RaceDistance and the real distance left, and ReadState calls it
// through GetRaceDistance for that effect. On a circuit of 1000 with the start 50 before the line,
// 30 to go on lap -1 gives 20, 990 to go on lap 0 gives 60, and the same place on lap 1 gives
// 1060.
float CZL_PlayComponent::CoveredRaceDistance() {
  if (m_pMainSpline == nullptr) return RaceDistance;
  const int n = m_iLap;
  const float length = m_pMainSpline->Length;
  const float c = StartPosDistanceFromFinish;
  const float d = DistanceFromFinishLine;
  float r;
  if (n > 0) {
    r = (length - d) + static_cast<float>(n) * length + c;
  } else if (n == 0) {
    r = m_pMainSpline->Closed ? length - d + c : c - d;
  } else {
    // Before the first passage, a rider farther from the line than its starting place has rolled
    // backwards and has covered nothing.
    r = d > c ? 0.0f : c - d;
  }
  // A negative result is discarded and the last distance is kept.
  if (r >= 0.0f) RaceDistance = r;
  const float total = RaceTotalDistance();
  RealDistanceFromFinishLine = total > RaceDistance ? total - RaceDistance : 0.0f;
  return RaceDistance;
}

// ---- per-step rules

void CZL_PlayComponent::DetectOvertakes(float dt, CZL_BaseVehicle* const* vehicles, int count, bool& overtook) {
  if (RaceNotStarted() || (GetVehicleFlags() & kFlagFinished) != 0) return;
  // Only the opponents with an overtake pending, in index order: the loop clears no other bit. The
  // slots may outnumber the vehicles handed in (a manager with fewer vehicles than its count, a
  // record read for a larger field), and a bit past them must not index the list.
  const int opponents = std::clamp(std::min(static_cast<int>(m_iOpponentCount), count), 0, 29);
  // The number of opponents is at most 29, so the shift is defined; three opponents give the mask
  // 7. The same 29 bits are what WriteState sends.
  KIV::uint32 pending = vehicles != nullptr ? m_uiPendingOvertakes & ((1u << opponents) - 1u) : 0u;
  for (; pending != 0; pending &= pending - 1u) {
    const int i = std::countr_zero(pending);
    CZL_BaseVehicle* other = vehicles[i];
    if (other == nullptr) continue;
    CZL_PlayComponent* otherPlay = Of(*other);
    CZL_PhysicsComponent* otherPhysics = other->GetPhysicsComponent();
    const float margin = m_pThresholds != nullptr ? m_pThresholds->OvertakeValid : 0.0f;
    const float rear = otherPhysics != nullptr ? otherPhysics->m_fRearToCMDistance : 0.0f;
    const float front = m_pPhysics != nullptr ? m_pPhysics->m_fFrontToCMDistance : 0.0f;
    // The gap must be negative by more than the margin plus the lengths from the other's centre to
    // its rear and from this one's centre to its front. With 1 + 0.7 + 0.8 = 2.5, a gap of -2.4 is
    // not yet an overtake and -2.6 is.
    if (OpponentDistance[i] + margin + rear + front >= 0.0f) continue;
    overtook = true;
    // Clearing the bit makes each pending overtake count once. This is done before the flag test
    // below, so passing a vehicle that is out or gone also uses up the bit, without an event or a
    // statistic.
    m_uiPendingOvertakes &= ~(1u << i);
    const KIV::uint16 otherFlags = otherPhysics != nullptr ? otherPhysics->m_uiFlags : 0;
    if (((GetVehicleFlags() | otherFlags) & (kFlagOut | kFlagGone)) != 0) continue;
    if (m_pOvertakeNode != nullptr) {
      CAbsRace::VehiclePairEventParams params(VehicleIndex, i);
      m_pOvertakeNode->Fire(CAbsRace::VehiclePairEventParams::GetMetadata(), &params);
    }
    CAbsVehicleResults* otherResults = otherPlay != nullptr ? otherPlay->Results : nullptr;
    if (otherResults != nullptr && otherResults->iNOfSufferedOvertakes < 255) ++otherResults->iNOfSufferedOvertakes;
    if (Results != nullptr && Results->iNOfOvertakes < 255) ++Results->iNOfOvertakes;
  }
  if (Results != nullptr) Results->fMaxSpeed = std::max(Results->fMaxSpeed, GetSpeed());
  UpdateAverageSpeeds(dt);
  if ((GetVehicleFlags() & kFlagHuman) == 0 || m_pPhysics == nullptr) return;
  const bool burningOut = g_modelAccess != nullptr && g_modelAccess->IsZeroBurnOut(*m_pPhysics);
  if (burningOut) {
    // The yaw is summed with its sign, so turning back cancels earlier rotation. When the burn-out
    // ends, the whole turns are counted: 15 radians are 2.39 turns and add 2. The remainder is
    // dropped.
    m_fBurnOutAngle += m_pPhysics->m_reference.m_angularVelocity.y * dt;
    m_bBurnOutBooked = true;
  } else if (m_bBurnOutBooked) {
    if (Results != nullptr && (m_pChallengeSettings == nullptr || IsInTimedSector())) {
      Results->iNOfZeroBurnOuts = static_cast<KIV::int16>(Results->iNOfZeroBurnOuts +
                                                          static_cast<int>(std::fabs(m_fBurnOutAngle) / kTurn));
    }
    m_fBurnOutAngle = 0.0f;
    m_bBurnOutBooked = false;
  }
}

void CZL_PlayComponent::ApplyStartHold() {
  const CAbsRaceSettings* settings = RaceSettings();
  // Running starts and starts from the box have no standing grid, so nothing is held.
  if (settings != nullptr && (settings->StartType == ERunning || settings->StartType == EBox)) return;
  const int phase = RacePhase();
  const bool online = settings != nullptr && settings->IsOnlineRace();
  // Online the hold covers waiting for remote players but not the semaphore countdown; offline the
  // countdown is held as well.
  const bool held = online ? (phase == ERaceState_NotValid || phase == ERaceState_BeforeSemaphore ||
                              phase == ERaceState_WaitingRemotePlayers)
                           : (phase == ERaceState_NotValid || phase == ERaceState_BeforeSemaphore ||
                              phase == ERaceState_SemaphoreCounting);
  if (!held || SkipPlayRules || m_pPhysics == nullptr) return;
  // Brake and clutch are applied anew on each call while the hold lasts, overriding the input of
  // the step. The damage component is told to skip its next update as well.
  m_pPhysics->m_sInput.ApplyRearBrakeAndClutch();
  if (CZL_BaseVehicle* vehicle = GetOwner()) {
    GameObjectComponent* damage = vehicle->GetDamageComponent();
    if (damage != nullptr && damage->IsOfKind(DamageComponent::GetStaticClassID())) {
      static_cast<DamageComponent*>(damage)->SkipNextUpdate();
    }
  }
  // During the countdown the throttle and driver inputs stay alive, so the rider can rev against
  // the held brake; in the earlier phases they are zeroed.
  if (phase != ERaceState_SemaphoreCounting) {
    m_pPhysics->m_sInput.cThrottle = 0;
    m_pPhysics->m_sInput.cDriver = 0;
  }
}

float CZL_PlayComponent::BookedSeconds(float amount) {
  // Cuts to whole tenths, so 3.47 becomes 3.4. The tiny addition lifts small results just above
  // the tenth, which a float often cannot hold exactly.
  return static_cast<float>(static_cast<int>(amount * 10.0f)) / 10.0f + 0.000001f;
}

void CZL_PlayComponent::FinalizeResults() {
  if (Results == nullptr) return;
  // A finished rider is recorded as having no distance left, whatever the follower says after the
  // line.
  const bool finished = (GetVehicleFlags() & kFlagFinished) != 0;
  Results->fDistanceFromEnd = finished ? 0.0f : DistanceFromFinishLine;
  Results->fRealDistanceFromEnd = finished ? 0.0f : RealDistanceFromFinishLine;
  // The respawn rule records whether fast-forward was used; without it, it was not.
  const PlayElement* respawn = FindPlayElement(CObjectId("Respawn"));
  Results->bFastForwardUsed = respawn != nullptr && respawn->GetClassID() == Respawn::StaticClassID() &&
                              static_cast<const Respawn*>(respawn)->IsFastForwardUsed();
  // Stunts still in progress are added now, as no later step would do it. Clearing the flags and
  // times keeps a second call from adding them twice.
  if (m_bPowerSlideBooked) Results->fSecondsPowerSlide += BookedSeconds(m_fPowerSlideTime);
  if (m_bWheelieBooked) Results->fSecondsWheelie += BookedSeconds(m_fWheelieTime);
  if (m_bStoppieBooked) Results->fSecondsStoppie += BookedSeconds(m_fStoppieTime);
  m_bPowerSlideBooked = m_bWheelieBooked = m_bStoppieBooked = false;
  m_fPowerSlideTime = m_fWheelieTime = m_fStoppieTime = 0.0f;
}

void CZL_PlayComponent::NotifyLapTimesRecorded() {
  if (m_pLapTimesNode != nullptr) m_pLapTimesNode->Fire(nullptr, nullptr);
}

// Listeners are notified last, so they find the challenge reason, distances and stunt seconds
// already in the results.
void CZL_PlayComponent::FinishRace() {
  FinishChallenge();
  FinalizeResults();
  NotifyLapTimesRecorded();
}

void CZL_PlayComponent::SetStartingPosition(const KIV::GVector3& position) {
  StartingPosition = position;
  UpdateStartDistances();
}

void CZL_PlayComponent::ApplyGridPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) {
  CZL_PlayComponent* component = Of(vehicle);
  CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  // The direction falls back in steps: the tangent of the spline at the grid place, else the
  // direction the physics already had, else straight along z. The component and the physics get
  // the same one, so PlaceAtStart later agrees with the grid.
  KIV::GVector3 direction = physics != nullptr ? physics->GetStartDirection() : KIV::GVector3{0.0f, 0.0f, 1.0f};
  if (component != nullptr) {
    // The grid faces along the spline the rider starts on.
    const CZL_SampledSpline* spline = component->GetFollower().GetSpline();
    if (spline == nullptr) spline = component->GetMainSpline();
    if (const CZL_SplineInfo* sample = spline != nullptr ? spline->FindNearestSample(position) : nullptr) {
      direction = sample->GetTangent(*spline);
    }
    component->StartPosition = position;
    component->StartingPosition = position;
    component->StartSight = direction;
  }
  if (physics != nullptr) physics->SetStartPosition(position, direction);
}

int CZL_PlayComponent::LapOf(const CZL_BaseVehicle& vehicle) {
  const CZL_PlayComponent* component = Of(vehicle);
  return component != nullptr ? component->GetLap() : 0;
}

// ---- state stream

void CZL_PlayComponent::WriteState(NET::BitStream& stream) const {
  // The elements lie apart from the component: their lines are asked for ahead, to arrive while the
  // component's own fields are written.
  for (const PlayElement* element : PlayElements) __builtin_prefetch(element);
  const bool wreck = Results != nullptr && Results->bWreck;
  // Amounts of 0.01 or less are not sent; their flag is clear and the reader sets them to 0.
  const bool slide = m_fPowerSlideTime > 0.01f;
  const bool burn = m_fBurnOutAngle > 0.01f;
  const bool wheelie = m_fWheelieTime > 0.01f;
  const bool stoppie = m_fStoppieTime > 0.01f;
  // All the fields, the elements' too, gathered in one run.
  NET::BitRun run(stream);
  // Twelve flags, the first written first (in the highest bit); the last says the checkpoint
  // section follows. Each flag shifted to its place, with no list walked.
  auto at = [](bool flag, int place) { return static_cast<KIV::uint32>(flag) << place; };
  // ReadState takes these twelve flags one by one in the same order, from bit 11 down. A change of
  // place or width must be made in both functions.
  const KIV::uint32 flags = at(m_bWheelieBooked, 11) | at(m_bStoppieBooked, 10) | at(m_bBurnOutBooked, 9) |
                            at(m_bPowerSlideBooked, 8) | at(wreck, 7) | at(slide, 6) | at(burn, 5) | at(wheelie, 4) |
                            at(stoppie, 3) | at(m_uiSmallValue != 0, 2) | at(m_uiPendingOvertakes != 0, 1) | 1u;
  run.Flags(flags, 12);
  if (wreck) run.Real(m_fWreckValue);
  // A booked stunt has its flag set but no value, and the reader then keeps its own. The wheelie
  // value depends on the stoppie flag and the stoppie value on the wheelie flag; ReadState uses
  // the same pairing, and the two must match or all later fields shift.
  if (slide && !m_bPowerSlideBooked) run.Real(m_fPowerSlideTime);
  if (burn && !m_bBurnOutBooked) run.Real(m_fBurnOutAngle);
  if (wheelie && !m_bStoppieBooked) run.Real(m_fWheelieTime);
  if (stoppie && !m_bWheelieBooked) run.Real(m_fStoppieTime);
  if (m_uiPendingOvertakes != 0) run.UIntBits(m_uiPendingOvertakes, 29);
  if (m_uiSmallValue != 0) run.UIntBits(m_uiSmallValue, 3);
  run.UIntBits(m_uiLapFlags, 2);
  // The laps can be -1. The cast sends that as 65535, and the reader's cast to a signed 16-bit
  // value brings back -1.
  run.UIntBits(static_cast<KIV::uint16>(m_iLap), 16);
  run.UIntBits(static_cast<KIV::uint16>(m_iHighestLap), 16);
  run.Real(FallTime);
  CZL_CurveFollowerState snapshot;
  m_Follower.SaveState(snapshot);
  run.UIntBits(static_cast<KIV::uint32>(snapshot.SampleIndex), 15);
  // Pointers mean nothing in the stream, so the spline is sent as its place in the list, with -1
  // for a spline that is not in it. Both sides need their splines in the same order.
  KIV::int32 splineIndex = -1;
  for (int i = 0; i < m_Splines.Count(); ++i) {
    if (m_Splines[i] == m_Follower.GetSpline()) {
      splineIndex = i;
      break;
    }
  }
  run.Reals({snapshot.Position.x, snapshot.Position.y, snapshot.Position.z, snapshot.Direction.x, snapshot.Direction.y,
             snapshot.Direction.z, snapshot.DistanceToEnd, snapshot.Fraction});
  run.UInt32(static_cast<KIV::uint32>(splineIndex));
  run.UInt8(NextCheckPoint);
  run.UInt8(CurrentSector);
  run.Real(ChallengeTime);
  run.Bit(PassedFirstCheckPoint);
  // The elements write no count or id here, so the reader must hold the same elements in the same
  // order.
  for (PlayElement* element : PlayElements) {
    if (element != nullptr) element->WriteFields(run);
  }
}

void CZL_PlayComponent::ReadState(NET::BitStream& stream) {
  auto readFloat = [&stream]() { return std::bit_cast<float>(stream.ReadUInt32()); };
  const bool wheelieBooked = stream.ReadBit();
  const bool stoppieBooked = stream.ReadBit();
  const bool burnBooked = stream.ReadBit();
  const bool slideBooked = stream.ReadBit();
  const bool wreck = stream.ReadBit();
  const bool slide = stream.ReadBit();
  const bool burn = stream.ReadBit();
  const bool wheelie = stream.ReadBit();
  const bool stoppie = stream.ReadBit();
  const bool small = stream.ReadBit();
  const bool pending = stream.ReadBit();
  const bool section = stream.ReadBit();
  // If the flags could not be read, nothing has been changed yet.
  if (stream.HasFailed()) return;
  m_bWheelieBooked = wheelieBooked;
  m_bStoppieBooked = stoppieBooked;
  m_bBurnOutBooked = burnBooked;
  m_bPowerSlideBooked = slideBooked;
  if (wreck) m_fWreckValue = readFloat();
  // Three cases: a value was sent and is taken, the stunt is booked and the local value stays, or
  // the flag is clear and the value becomes 0.
  m_fPowerSlideTime = slide && !slideBooked ? readFloat() : (slide ? m_fPowerSlideTime : 0.0f);
  m_fBurnOutAngle = burn && !burnBooked ? readFloat() : (burn ? m_fBurnOutAngle : 0.0f);
  m_fWheelieTime = wheelie && !stoppieBooked ? readFloat() : (wheelie ? m_fWheelieTime : 0.0f);
  m_fStoppieTime = stoppie && !wheelieBooked ? readFloat() : (stoppie ? m_fStoppieTime : 0.0f);
  m_uiPendingOvertakes = pending ? stream.ReadUIntBits(29) : 0;
  m_uiSmallValue = small ? static_cast<KIV::uint8>(stream.ReadUIntBits(3)) : 0;
  if (!section || stream.HasFailed()) return;
  // The rest of the section is read into locals and applied after the last failure test, so a
  // stream that breaks off here leaves laps, sector and follower as they were.
  const KIV::uint8 lapFlags = static_cast<KIV::uint8>(stream.ReadUIntBits(2));
  const auto lap = static_cast<KIV::int16>(stream.ReadUIntBits(16));
  const auto highest = static_cast<KIV::int16>(stream.ReadUIntBits(16));
  const float fallTime = readFloat();
  CZL_CurveFollowerState snapshot;
  snapshot.SampleIndex = static_cast<KIV::int32>(stream.ReadUIntBits(15));
  for (V3* v : {&snapshot.Position, &snapshot.Direction}) {
    v->x = readFloat();
    v->y = readFloat();
    v->z = readFloat();
  }
  snapshot.DistanceToEnd = readFloat();
  snapshot.Fraction = readFloat();
  const auto splineIndex = static_cast<KIV::int32>(stream.ReadUInt32());
  const KIV::uint8 nextCheckPoint = stream.ReadUInt8();
  const KIV::uint8 sector = stream.ReadUInt8();
  const float challengeTime = readFloat();
  const bool passedFirst = stream.ReadBit();
  if (stream.HasFailed()) return;
  // The old values are kept to tell, after the new ones are applied, whether the lap or sector
  // changed and in which direction.
  const int oldHighest = m_iHighestLap;
  const int oldSector = CurrentSector;
  m_uiLapFlags = lapFlags;
  m_iLap = lap;
  m_iHighestLap = highest;
  FallTime = fallTime;
  // A spline or sample outside the package restores no follower position.
  const CZL_SampledSpline* spline = splineIndex >= 0 && splineIndex < m_Splines.Count() ? m_Splines[splineIndex] : nullptr;
  // The list bound and the sample count are both checked, since an index from the stream is used
  // on local data. If either does not fit, the follower keeps its present place and the other
  // fields are still restored.
  if (spline != nullptr && snapshot.SampleIndex < spline->SampleCount) m_Follower.LoadState(snapshot, spline, m_pPackage);
  NextCheckPoint = nextCheckPoint;
  CurrentSector = sector;
  ChallengeTime = challengeTime;
  PassedFirstCheckPoint = passedFirst;
  for (PlayElement* element : PlayElements) {
    if (element != nullptr) element->ReadState(stream);
  }
  // Distances are not part of the stream. They are computed again from the restored follower and
  // lap, so both must be in place first.
  UpdateDistanceFromFinish();
  GetRaceDistance();
  if ((GetVehicleFlags() & kFlagOut) != 0) return;
  if (m_iHighestLap != oldHighest) {
    const bool grew = m_iHighestLap > oldHighest;
    // A rise reports the lap just completed: from 2 to 3 sends 2. A fall outside time attack sends
    // the new value itself, so from 3 to 2 also sends 2, and the second word tells the two apart.
    NotifyChange(CAbsRace::kVehicleLapChanged, TimeAttackMode || grew ? m_iHighestLap - 1 : m_iHighestLap, !grew);
  }
  if (CurrentSector != oldSector && (m_pChallengeSettings == nullptr || m_pChallengeSettings->NotifyPartialLap)) {
    const bool grew = CurrentSector > oldSector;
    NotifyChange(CAbsRace::kVehicleSectorChanged, grew ? CurrentSector - 1 : CurrentSector, !grew);
  }
}

// ---- rumble

void CZL_PlayComponent::OnCollision(const Physics::CollisionInfo& collision) {
  // The negated comparison also rejects a mass that is not a number, before it is used as a
  // divisor.
  if (m_pPhysics == nullptr || !(m_pPhysics->m_reference.m_mass > 0.0f)) return;
  // Impulse over mass is the change of speed: 2000 on a mass of 250 gives 8 m/s, stored as 28.8
  // km/h. A hit weaker than the stored peak is ignored altogether, including its direction and its
  // magnitudes.
  const float perMass = collision.impulse / m_pPhysics->m_reference.m_mass;
  const float speed = perMass * 3.6f;  // km/h
  if (m_Rumble.m_fRumbleDeltaSpeed > speed) return;
  m_Rumble.m_fRumbleDeltaSpeed = speed;
  // The record's kind: 1 and 2 are hits with other bodies that move, the rest the scenery.
  const KIV::uint32 kind = collision.collisionFlags;
  m_Rumble.m_uRumbleDir |= kind == 1 || kind == 2 ? 4u : 2u;
  const float front = m_pPhysics->m_reference.GetAxis(2).Dot(collision.contactNormal) * perMass;
  const float side = m_pPhysics->m_reference.GetAxis(0).Dot(collision.contactNormal) * perMass;
  // Changes up to 2 m/s count as nothing and from 10 m/s on as full strength, so 6 m/s gives 0.5.
  // The front keeps the strongest value until it is played; the side takes the latest one with its
  // sign, which tells the side of the hit.
  FrontCollisionMagnitude = std::max(FrontCollisionMagnitude, std::clamp((std::fabs(front) - 2.0f) / 8.0f, 0.0f, 1.0f));
  const float sideMagnitude = std::clamp((std::fabs(side) - 2.0f) / 8.0f, 0.0f, 1.0f);
  SideCollisionMagnitude = side < 0.0f ? -sideMagnitude : sideMagnitude;
}

void CZL_PlayComponent::UpdateRumble(KIV::CInputManager* input, int device, float dt) {
  if (input == nullptr || device < 0) return;
  KIV::SInputDeviceInfos infos;
  VehicleRumbleInputs in;
  in.vehicle = m_pPhysics;
  const CAbsRace* race = GetCurrentRace();
  // Without a race the vehicle counts as playable and not in a start sequence, so rumble also
  // works outside races.
  in.inStartSequence = race != nullptr && race->IsInStartSequence();
  in.playable = race == nullptr || race->IsInPlayableState();
  in.active = IsVehicleActive();
  in.flags = m_pPhysics != nullptr ? m_pPhysics->m_uiFlags : 0;
  in.rumbleOn = EnableForceFeedback;
  in.wheelDevice = input->GetDeviceInfos(device, infos) && infos.m_iType == KIV::kInputDeviceTypeWheel;
  if (m_pPhysics != nullptr) {
    for (KIV::uint32 i = 0; i < m_pPhysics->GetNumWheels(); ++i) {
      if (const Physics::Wheel* wheel = m_pPhysics->GetWheel(i)) {
        in.fordSum = {in.fordSum.x + wheel->m_vWaterDrag.x, in.fordSum.y + wheel->m_vWaterDrag.y,
                      in.fordSum.z + wheel->m_vWaterDrag.z};
      }
    }
  }
  m_Rumble.UpdateRumble(in, input, device, dt);
  // Full force feedback is for steering wheels only, and it runs after the rumble update of the
  // same step.
  if (in.wheelDevice && !VehicleRumble::IsQuietStep(in)) UpdateForceFeedback(input, device, dt);
}

void CZL_PlayComponent::ApplyRumble(KIV::CInputManager* input, int device, float duration) {
  if (input != nullptr && device >= 0) m_Rumble.ApplyRumble(input, device, duration);
}

void CZL_PlayComponent::PlayRumbleEffect(KIV::CInputManager*, int device, const CObjectId& effect, float intensity,
                                         float duration) {
  m_Rumble.GetManager().PlayEffect(device, effect, intensity, duration);
}

void CZL_PlayComponent::StopForces(KIV::CInputManager* input, int device) { m_Rumble.StopForces(input, device); }

namespace {

// a / b, or 0 when b is 0 (a tuning limit of 0 switches its term off instead of making it infinite).
float RatioOrZero(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The application loads the records at start-up; the play code never creates the manager.
const ForceFeedbackPropertiesManager* FeedbackManager() {
  using Manager = KIV::TSingleton<ForceFeedbackPropertiesManager>;
  // Testing HasInstance first keeps GetInstance from being called when no manager exists.
  return Manager::HasInstance() ? Manager::GetInstance() : nullptr;
}

}  // namespace

void CZL_PlayComponent::SetupForceFeedback(KIV::CInputManager* input, int device) {
  KIV::SInputDeviceInfos infos;
  // A missing input manager or a failed query counts as an unknown manufacturer. Without a
  // properties manager the built-in set is used, so the pointer is set even before the physics is
  // there.
  const KIV::eEngineInputManufacturer maker =
      input != nullptr && input->GetDeviceInfos(device, infos) ? infos.m_eManufacturer : KIV::kInputManufacturerUnknown;
  const ForceFeedbackPropertiesManager* manager = FeedbackManager();
  m_pForceFeedbackProperties =
      manager != nullptr ? manager->FindProperties(maker) : &ForceFeedbackPropertiesManager::GetBuiltInProperties();
  if (m_pPhysics == nullptr) return;
  const float* c = m_pForceFeedbackProperties->wheelAligningTorqueCoefficients;
  // The wheels get their coefficients at this moment, so the set-up has to be repeated after a
  // change of physics or device.
  for (KIV::uint32 i = 0; i < m_pPhysics->GetNumWheels(); ++i) {
    if (Physics::Wheel* wheel = m_pPhysics->GetWheel(i)) wheel->SetAligningTorqueCoefficients(c[0], c[1], c[2]);
  }
}

void CZL_PlayComponent::UpdateForceFeedback(KIV::CInputManager* input, int device, float dt) {
  if (input == nullptr || device < 0 || m_pPhysics == nullptr) return;
  constexpr KIV::uint16 kNoFeedbackFlags = 0x02 | 0x08 | 0x20;  // computer-driven, out, excluded
  if ((m_pPhysics->m_uiFlags & kNoFeedbackFlags) != 0) {
    StopForces(input, device);
    return;
  }
  // After a collision effect the ordinary forces pause so that they do not cover it. The timer is
  // held at exactly 0 once it runs out, which the comparison with 0 relies on.
  if (CollisionFeedbackTimer != 0.0f) {
    CollisionFeedbackTimer = std::max(CollisionFeedbackTimer - dt, 0.0f);
    StopForces(input, device);
    return;
  }
  const ForceFeedbackProperties* props = m_pForceFeedbackProperties;
  // Nothing is played until SetupForceFeedback has chosen the properties.
  if (props == nullptr) return;
  m_Rumble.m_bPlayingForceFeedback = true;
  const ForceFeedbackPropertiesManager* manager = FeedbackManager();
  const float strength = manager != nullptr ? manager->GetForceStrength() : 1.0f;
  const float g = props->wheelGripFromRealPhysicsPercentage * strength;
  const float k = props->wheelsGripForcePercentage * strength;
  const float t = props->terrainVibrationForcePercentage * strength;
  const Physics::Vehicle& vehicle = *m_pPhysics;

  const bool backwards = vehicle.m_reference.m_linearVelocity.Dot(vehicle.m_reference.GetAxis(2)) < 0.0f;
  // The torque is scaled to its limit, halved when rolling backwards, and kept between -1 and 1.
  float h = std::clamp(RatioOrZero(vehicle.GetAligningTorque(), props->aligningTorqueLimit) * (backwards ? 0.5f : 1.0f),
                       -1.0f, 1.0f);
  if (props->aligningTorqueExponential != 1.0f) {
    // The power is taken of the absolute value and the sign put back, because a negative base with
    // a fractional exponent gives no number: -0.25 with 0.5 becomes -0.5. A zero with a negative
    // exponent would be infinite and is replaced by 0.
    h = std::copysign(std::pow(std::fabs(h), props->aligningTorqueExponential), h);
    if (!std::isfinite(h)) h = 0.0f;
  }
  input->PlayLeds(device, m_pPhysics->GetEngineRpmFraction());

  const float v = vehicle.m_fSpeed;
  const float limit = backwards ? props->maxSpeedForDampingReverse : props->maxSpeedForDamping;
  // Damping is full at rest and fades to 0 at the limit, stays 0 in the middle range, and rises
  // again above the minimum speed. With a limit of 10 and a minimum of 40, both 5 and 60 give 0.5,
  // and 80 gives 1.
  float e = 0.0f;
  if (limit >= v) {
    e = 1.0f - RatioOrZero(v, limit);
  } else if (v >= props->minSpeedForDamping) {
    e = RatioOrZero(v, props->minSpeedForDamping) - 1.0f;
  }
  e = std::clamp(e, 0.0f, 1.0f);
  const Physics::Terrain* terrain = VehicleRumble::FeedbackTerrainOf(vehicle);
  const float c = terrain != nullptr ? terrain->forceFeedbackFriction : 1.0f;
  // Spring and damper share the force: the spring grows as damping falls and the damper does the
  // opposite. With e 0.25, g 0.5, and k and c 1, the spring gets 0.375 and the damper 0.125.
  input->PlaySpringForce(device, 0.0f, (1.0f - e) * (1.0f - g) * k * c, 1.0f);
  input->PlayDamperForce(device, g * e * k);

  if (v > 0.1f) {
    float sum = 0.0f;
    for (KIV::uint32 i = 0; i < vehicle.GetNumWheels(); ++i) {
      const Physics::Wheel* wheel = vehicle.GetWheel(i);
      if (wheel == nullptr || !wheel->m_bOnGround) continue;
      const float x = wheel->m_fTerrainVibration;
      sum += std::copysign(std::pow(std::fabs(x), props->terrainVibrationExponent), x);
    }
    const float d = props->terrainVibrationDamping;
    // Blends the new vibration with the last level to smooth it; the closer d is to 1, the slower
    // it follows. The level is carried to the next step, so a value that is not finite must be
    // replaced here or it would stay forever.
    float level = (1.0f - d) * props->terrainVibrationIntensity * sum + d * ForceFeedbackTerrainVibrationStrenght;
    if (!std::isfinite(level)) level = 0.0f;
    ForceFeedbackTerrainVibrationStrenght = std::clamp(level, -1.0f, 1.0f);
    input->PlayConstantForce(device, ForceFeedbackTerrainVibrationStrenght * t + h * g * k * c);
  } else {
    input->StopConstantForce(device);
  }

  // The first and third wheel records; a bike has two, so its last wheel stands for the third.
  const KIV::uint32 wheels = vehicle.GetNumWheels();
  const Physics::Wheel* first = vehicle.GetWheel(0);
  // The test for more than zero wheels matters because the count is unsigned, and subtracting 1
  // from 0 would give a huge index.
  const Physics::Wheel* third = wheels > 2 ? vehicle.GetWheel(2) : (wheels > 0 ? vehicle.GetWheel(wheels - 1) : nullptr);
  // A missing wheel counts as off the ground, so a vehicle without wheel records is treated as
  // airborne.
  const bool airborne = (first == nullptr || !first->m_bOnGround) && (third == nullptr || !third->m_bOnGround);
  if (airborne) {
    input->PlayCarAirborne(device);
  } else {
    input->StopCarAirborne(device);
  }

  // Each magnitude is played once and cleared. The timer set here silences the ordinary forces
  // from the next call on, for the duration given in the properties.
  if (FrontCollisionMagnitude != 0.0f) {
    input->PlayFrontalCollisionForce(device, FrontCollisionMagnitude);
    FrontCollisionMagnitude = 0.0f;
    CollisionFeedbackTimer = props->collisionFeedbackEventDuration;
  }
  if (SideCollisionMagnitude != 0.0f) {
    input->PlaySideCollisionForce(device, SideCollisionMagnitude);
    SideCollisionMagnitude = 0.0f;
    CollisionFeedbackTimer = props->collisionFeedbackEventDuration;
  }
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// Where a member of the embedded rumble lies in the component.
size_t RumbleOffset(size_t member) { return offsetof(CZL_PlayComponent, m_Rumble) + member; }
}  // namespace

KIV::Metadata::Class* CZL_PlayComponent::GetMetadata() {
  using C = CZL_PlayComponent;
  // Members are described by name, offset and size. Moving a member is harmless because the
  // offsets are computed, but a changed type needs its entry changed too. The names are
  // independent of the member names, so both have to be edited when one is renamed.
  return DescribeClass<C, 52>(
      {"PlayComponent", GameObjectComponent::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        // Marked as owned, in keeping with DeletePlayElements, which deletes the elements.
        p.AddArray<PlayElement*>("PlayElement", offsetof(C, PlayElements), sizeof(C::PlayElements))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
        p.Add<CAbsVehicleResults*>("Results", offsetof(C, Results), sizeof(void*));
        p.Add<GReal>("LaunchLinkPointDeltaFromEnd", offsetof(C, LaunchLinkPointDeltaFromEnd), sizeof(GReal));
        p.Add<GReal>("LaunchLinkPointDistanceFromEnd", offsetof(C, LaunchLinkPointDistanceFromEnd), sizeof(GReal));
        p.Add<GBool>("ForceEndLap", offsetof(C, ForceEndLap), sizeof(GBool));
        p.Add<GReal>("RumbleDeltaSpeed", RumbleOffset(offsetof(VehicleRumble, m_fRumbleDeltaSpeed)), sizeof(GReal));
        p.Add<GInt>("RumbleDir", RumbleOffset(offsetof(VehicleRumble, m_uRumbleDir)), sizeof(GInt));
        p.Add<GInt8>("IdxAnotherCollider", offsetof(C, IdxAnotherCollider), sizeof(GInt8));
        p.Add<GBool>("LastCollisionWithAnotherBike", offsetof(C, LastCollisionWithAnotherBike), sizeof(GBool));
        p.Add<GInt>("VehicleIndex", offsetof(C, VehicleIndex), sizeof(GInt));
        p.Add<GBool>("TimeAttackMode", offsetof(C, TimeAttackMode), sizeof(GBool));
        p.Add<GBool>("MarkEndLap", offsetof(C, MarkEndLap), sizeof(GBool));
        p.Add<GReal>("ChallengeTime", offsetof(C, ChallengeTime), sizeof(GReal));
        p.Add<GReal>("RaceTime", offsetof(C, RaceTime), sizeof(GReal));
        p.Add<GUInt8>("FirstCheckPoint", offsetof(C, FirstCheckPoint), sizeof(GUInt8));
        p.Add<GUInt8>("NextCheckPoint", offsetof(C, NextCheckPoint), sizeof(GUInt8));
        p.Add<GUInt8>("CurrentSector", offsetof(C, CurrentSector), sizeof(GUInt8));
        p.Add<GUInt8>("NumOfCheckPoint", offsetof(C, NumOfCheckPoint), sizeof(GUInt8));
        p.Add<GBool>("PassedFirstCheckPoint", offsetof(C, PassedFirstCheckPoint), sizeof(GBool));
        p.Add<GReal>("FallTime", offsetof(C, FallTime), sizeof(GReal));
        p.Add<GInt>("NumOpponents", offsetof(C, NumOpponents), sizeof(GInt));
        p.Add<GReal>("FinishLineDistanceFromEnd", offsetof(C, FinishLineDistanceFromEnd), sizeof(GReal));
        p.Add<GReal>("SideDistanceFromSpline", offsetof(C, SideDistanceFromSpline), sizeof(GReal));
        p.Add<GReal>("RaceDistance", offsetof(C, RaceDistance), sizeof(GReal));
        p.Add<GReal>("DistanceFromFinishLine", offsetof(C, DistanceFromFinishLine), sizeof(GReal));
        p.Add<GReal>("RealDistanceFromFinishLine", offsetof(C, RealDistanceFromFinishLine), sizeof(GReal));
        p.Add<GReal>("PreviousDistanceFromFinishLine", offsetof(C, PreviousDistanceFromFinishLine), sizeof(GReal));
        p.Add<GReal>("StartPosDistanceFromEnd", offsetof(C, StartPosDistanceFromEnd), sizeof(GReal));
        p.Add<GReal>("StartPosDistanceFromFinish", offsetof(C, StartPosDistanceFromFinish), sizeof(GReal));
        p.Add<GInt>("WrongWayLapsDone", offsetof(C, WrongWayLapsDone), sizeof(GInt));
        p.Add<GVector3>("StartingPosition", offsetof(C, StartingPosition), sizeof(KIV::GVector3));
        p.Add<GReal>("AverageSpeed", offsetof(C, AverageSpeed), sizeof(GReal));
        p.Add<GReal>("RecentAverageSpeed", offsetof(C, RecentAverageSpeed), sizeof(GReal));
        p.Add<GVector3>("StartPosition", offsetof(C, StartPosition), sizeof(KIV::GVector3));
        p.Add<GVector3>("StartSight", offsetof(C, StartSight), sizeof(KIV::GVector3));
        p.Add<GInt>("StartTriangleIndex", offsetof(C, StartTriangleIndex), sizeof(GInt));
        p.Add<GBool>("SkipPlayRules", offsetof(C, SkipPlayRules), sizeof(GBool));
        p.Add<GInt>("OnExitPitLapsDone", offsetof(C, OnExitPitLapsDone), sizeof(GInt));
        p.Add<GReal>("LastGeneratedTimeStamp", offsetof(C, LastGeneratedTimeStamp), sizeof(GReal));
        p.Add<GBool>("EnableForceFeedback", offsetof(C, EnableForceFeedback), sizeof(GBool));
        p.Add<GBool>("PlayingForceFeedback", RumbleOffset(offsetof(VehicleRumble, m_bPlayingForceFeedback)), sizeof(GBool));
        p.Add<GReal>("FrontCollisionMagnitude", offsetof(C, FrontCollisionMagnitude), sizeof(GReal));
        p.Add<GReal>("SideCollisionMagnitude", offsetof(C, SideCollisionMagnitude), sizeof(GReal));
        p.Add<GReal>("CollisionFeedbackTimer", offsetof(C, CollisionFeedbackTimer), sizeof(GReal));
        p.Add<GReal>("ForceFeedbackTerrainVibrationStrenght", offsetof(C, ForceFeedbackTerrainVibrationStrenght),
                     sizeof(GReal));
        p.Add<GReal>("RumbleTerrainVibrationStrenght",
                     RumbleOffset(offsetof(VehicleRumble, m_fRumbleTerrainVibrationStrenght)), sizeof(GReal));
        p.Add<GReal>("RumbleGearTimer", RumbleOffset(offsetof(VehicleRumble, m_fRumbleGearTimer)), sizeof(GReal));
        p.Add<GBool>("RumbleIgnoreGear", RumbleOffset(offsetof(VehicleRumble, m_bRumbleIgnoreGear)), sizeof(GBool));
        p.Add<GReal>("TerrainFriction", offsetof(C, TerrainFriction), sizeof(GReal));
      });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedPlayComponentClasses[];
// The initializer calls GetMetadata while static objects are being set up. The extern declaration
// above gives the constant array external linkage; a const array at namespace scope would
// otherwise be local to this source file.
const KIV::Metadata::Class* const g_forcedPlayComponentClasses[] = {
    CZL_PlayComponent::GetMetadata()};

#pragma GCC diagnostic pop
