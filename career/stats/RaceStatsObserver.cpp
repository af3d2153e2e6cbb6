/*
 * Measures the local human's race and folds the outcome into the long-lived category and career
 * counters. A portal event attaches the observer to a race, and the race's state changes then
 * switch the per-frame work on and off. While it runs, Update samples the physics into the
 * container's race record, m_oRaceStats, which all the steps here share. SetRaceResult writes
 * placing and times into that record, and must run before UpdateCategoryStats and
 * UpdateWeekendPlacing, which read them and raise the track rows. Those two let go of the race
 * when they are done.
 */
#include "career/stats/RaceStatsObserver.h"

#include <cmath>

#include "career/PortalsManager.h"
#include "career/stats/ZEPHStats.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "db/conditions/Achievements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "physics/pilot/Rider.h"
#include "vehicle/VehicleCfg.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr const char* kCheckpointChallengePath = "Race/Checkpoint/CheckpointChallengeElement";
// The path the race's holeshot element raises.
constexpr const char* kHoleshotPath = "Race/HoleShot";
constexpr const char* kFirstHoleshotPath = "RaceAchievement/FirstHoleshot";
constexpr const char* kHoleshotOccurredPath = "RaceAchievement/HoleshotOccurred";
// Start value of the lowest-wheel search in TrackJump; it has to lie above any height a wheel can
// reach.
constexpr float kNoClearance = 10000.0f;
constexpr float kWheelLiftHeight = 0.3f;  // metres above the ground that count as a lifted wheel

// The function-local static is built on the first call, so it doesn't depend on the order in which
// other translation units initialise their globals.
const CObjectId& AcademyModeId() {
  static const CObjectId s_id("Academy");
  return s_id;
}
const CObjectId& QuickRaceModeId() {
  static const CObjectId s_id("QuickRace");
  return s_id;
}

float Distance(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float x = a.x - b.x;
  const float y = a.y - b.y;
  const float z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

// Equal values and NaN fail the comparison and leave the record as it was.
void KeepLarger(float& record, float value) {
  if (value > record) record = value;
}

// Placings 1, 2 and 3 of a row: race or Grand Prix counters.
KIV::GInt* PlacingCounter(ZEPHStats::TrackStats& row, int placing, bool grandPrix) {
  // Gives null for a placing outside 1 to 3, such as 4 or the -1 that stands for no valid placing,
  // so callers test the pointer before they count. Placing 2 with grandPrix set gives
  // m_uiGPSecond.
  switch (placing) {
    case 1:
      return grandPrix ? &row.m_uiGPWon : &row.m_uiRaceWon;
    case 2:
      return grandPrix ? &row.m_uiGPSecond : &row.m_uiRaceSecond;
    case 3:
      return grandPrix ? &row.m_uiGPThird : &row.m_uiRaceThird;
    default:
      return nullptr;
  }
}

// Returns the first row with this track, or -1. Callers also use the index for the career's rows,
// so it is more than a local lookup.
int FindRowIndex(const ZEPHStats::TrackRows& rows, const CObjectId& trackId) {
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows[i].m_oTrackId == trackId) return i;
  }
  return -1;
}

}  // namespace

// The container is looked up once, here, so it must be registered before the observer is created;
// with a null container the measuring functions return early. The reset comes last because it also
// clears the race record inside that container.
RaceStatsObserver::RaceStatsObserver() {
  m_CheckpointHandler.Bind(this, &RaceStatsObserver::OnCheckpointChallenge);
  m_HoleshotHandler.Bind(this, &RaceStatsObserver::OnHoleshot);
  m_pContainer = ZEPHStats::FindStatsContainer();
  ResetMeasurements();
}

RaceStatsObserver::~RaceStatsObserver() {
  // The handlers hold this object, so they leave their events before it goes away.
  m_CheckpointHandler.Leave();
  m_HoleshotHandler.Leave();
  m_FallFlags.Free();
}

const CObjectId& RaceStatsObserver::GetClassId() {
  static const CObjectId s_id("RaceStatsObserver");
  return s_id;
}

// The observer registry owns what it creates and deletes it.
dblib::Observer* RaceStatsObserver::Create() { return new RaceStatsObserver(); }

// ---- notifications

void RaceStatsObserver::OnNotify(IObject* source, int code, int value) {
  // The null test matters while no race is attached: a null source would otherwise equal the null
  // m_pRace.
  if (source != nullptr && source == m_pRace) OnRaceStateChanged(code, value);
}

void RaceStatsObserver::OnNotifyPointer(IObject* source, int code, const void* argument) {
  // The source is tested before the cast, because the argument is taken to be a race only when the
  // portals manager sends it.
  if (source == &PortalsManager::GetInstance()) {
    OnPortalEvent(code, static_cast<CAbsRace*>(const_cast<void*>(argument)));
  }
}

void RaceStatsObserver::OnPortalEvent(int code, CAbsRace* race) {
  switch (code) {
    case PortalsManager::kRaceStarted:
      // Leaving the previous race first keeps its state changes from reaching an observer that now
      // measures another one. The pointer is stored before the calls below, since ResizeFallFlags
      // and OnRaceStart read it.
      if (m_pRace != nullptr && m_pRace != race) m_pRace->RemoveObserver(this);
      m_pRace = race;
      if (m_pRace != nullptr) m_pRace->AddObserver(this);
      BindRaceEvents();
      ResizeFallFlags();
      OnRaceStart();
      break;
    case PortalsManager::kRaceEnded:
    case PortalsManager::kRaceLeft:
      Detach();
      break;
    default:
      break;
  }
}

// OnRaceStart runs at the portal event and again before the semaphore, so a race that returns to
// its start begins with a fresh record. Updating is switched on only at RaceStarted.
void RaceStatsObserver::OnRaceStateChanged(int code, int value) {
  if (code != kRaceStateChanged) return;
  switch (value) {
    case ERaceState_BeforeSemaphore:
      OnRaceStart();
      break;
    case ERaceState_RaceStarted:
      SetActive(true);
      break;
    case ERaceState_RaceFinished:
      StopUpdating();
      break;
    default:
      break;
  }
}

void RaceStatsObserver::Detach() {
  if (m_pRace != nullptr) m_pRace->RemoveObserver(this);
  m_pRace = nullptr;
  StopUpdating();
}

void RaceStatsObserver::StopUpdating() {
  // Makes repeated stops harmless: a finished race that is then left calls Reserved() once, not
  // twice.
  if (!IsActive()) return;
  SetActive(false);
  Reserved();
}

void RaceStatsObserver::BindRaceEvents() {
  m_CheckpointHandler.Subscribe(kCheckpointChallengePath, CheckpointsCounter::CheckPointEventParams::GetMetadata());
  m_HoleshotHandler.Subscribe(kHoleshotPath, CAbsRace::VehicleEventParams::GetMetadata());
}

void RaceStatsObserver::ResizeFallFlags() {
  const int count = m_pRace != nullptr ? m_pRace->GetParticipantCount() : 0;
  // The flags are set to 0 explicitly, one per participant. If the array can't grow, the loop is
  // skipped, and TrackFalls copes because it checks the array's own count.
  m_FallFlags.Clear();
  if (count > 0 && m_FallFlags.Resize(count)) {
    for (KIV::uint8& flag : m_FallFlags) flag = 0;
  }
}

// Clears the state carried between frames as well as the race record, so a skid or jump begun
// before the reset can't be finished after it.
void RaceStatsObserver::ResetMeasurements() {
  m_bSliding = false;
  m_bAirborne = false;
  m_bVoidJump = false;
  m_vSkidStart = m_vSkidEnd = m_vTakeOff = m_vLanding = KIV::GVector3{0.0f, 0.0f, 0.0f};
  m_fHighestClearance = 0.0f;
  m_fLastRaceDistance = 0.0f;
  if (m_pContainer != nullptr) m_pContainer->m_oRaceStats.Reset();
}

// Null without a race. The returned data may also lack a vehicle, so callers test both.
CAbsVehicleData* RaceStatsObserver::LocalHuman() const {
  return m_pRace != nullptr ? m_pRace->GetLocalPlayerData(0) : nullptr;
}

CObjectId RaceStatsObserver::RaceTrack() const {
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  return settings != nullptr ? settings->Track : CObjectId();
}

void RaceStatsObserver::OnRaceStart() {
  // Has to come first: it wipes the record that the lines below fill with category, track, mode,
  // vehicle and pilot.
  ResetMeasurements();
  if (m_pRace == nullptr || m_pContainer == nullptr) return;
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  const CAbsRaceSettings* settings = m_pRace->GetSettings();
  stats.m_uiCategory = m_CategoryId.ToUInt64();
  stats.m_uiTrack = settings != nullptr ? settings->Track.ToUInt64() : CObjectId().ToUInt64();
  stats.m_fMaxVelocity = 0.0f;
  stats.m_oGameMode = settings != nullptr ? settings->GameMode : CObjectId();
  stats.m_bIsAloneOnline = m_pRace->IsOnlineRace();
  const CAbsVehicleData* human = LocalHuman();
  const CZL_BaseVehicle* vehicle = human != nullptr ? human->Vehicle : nullptr;
  if (vehicle == nullptr) {
    stats.m_uiVehicle = 0;
    stats.m_uiPilot = 0;
    return;
  }
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
  const CVehicleCfg* config = vehicle->GetConfig();
  int start = play != nullptr ? play->GetGridSlot() : 0;
  // The configuration's slot wins unless it is negative. With 4 from the play component, a
  // configured 7 gives 7, and a configured -1 leaves 4.
  if (config != nullptr && config->GetGridSlot() >= 0) start = config->GetGridSlot();
  stats.m_iHumanStartPosition = start;
  // Counted from the other end of the field: 20 participants and slot 5 give 15.
  stats.m_iHumanStartPositionReverse = (settings != nullptr ? settings->Partecipant.Count() : 0) - start;
  stats.m_uiVehicle = vehicle->vehicleId.ToUInt64();
  stats.m_uiPilot = vehicle->PilotId.ToUInt64();
}

// ---- per frame

void RaceStatsObserver::DropVanishedRace() {
  // A race that is gone without telling the portals (its pointer would dangle) is let go.
  if (m_pRace == nullptr || m_pRace == GetCurrentRace()) return;
  // Unlike Detach, this doesn't call RemoveObserver, because that would go through the pointer of
  // a race that may no longer exist. The test above only compares addresses.
  m_pRace = nullptr;
  StopUpdating();
}

// Runs the Track functions on the local human's vehicle. m_pPhysics and m_pPlay are valid only
// during this call: they are set once the vehicle has passed its checks and cleared at the end, so
// no pointer to a vehicle survives the frame. m_pPhysics is non-null in the helpers, while m_pPlay
// may be null and is tested where it is used.
void RaceStatsObserver::Update(float seconds) {
  DropVanishedRace();
  if (m_pContainer == nullptr || m_pRace == nullptr) return;
  // Paused and replayed frames add nothing, so watching a ride again doesn't count it again.
  if (m_pRace->Pause || m_pRace->Replay) return;
  const CAbsVehicleData* human = LocalHuman();
  CZL_BaseVehicle* vehicle = human != nullptr ? human->Vehicle : nullptr;
  if (vehicle == nullptr || !vehicle->IsActive || vehicle->GetPhysicsComponent() == nullptr) return;
  m_pPhysics = vehicle->GetPhysicsComponent();
  m_pPlay = CZL_PlayComponent::Of(*vehicle);
  const KIV::GVector3 position = m_pPhysics->m_reference.m_position;
  TrackSkid(position);
  TrackJump(position);
  TrackMaxVelocity();
  TrackWheelieStoppie(seconds);
  TrackTimeInAir(seconds);
  TrackDistance(seconds);
  TrackRaceTime(seconds);
  TrackFalls(human);
  m_pPhysics = nullptr;
  m_pPlay = nullptr;
}

// A skid opens on the first drifting frame and is measured on the first frame without drift. Its
// length is the straight line between the two positions: from (0, 0, 0) to (3, 0, 4) it is 5,
// however curved the path was.
void RaceStatsObserver::TrackSkid(const KIV::GVector3& position) {
  if (m_pPhysics->IsDrifting()) {
    if (!m_bSliding) {
      m_bSliding = true;
      m_vSkidStart = position;
    }
    return;
  }
  if (!m_bSliding) return;
  m_vSkidEnd = position;
  KeepLarger(m_pContainer->m_oRaceStats.m_fLongestSkid, Distance(m_vSkidStart, m_vSkidEnd));
  m_bSliding = false;
}

void RaceStatsObserver::TrackJump(const KIV::GVector3& position) {
  float clearance = kNoClearance;
  for (KIV::uint32 i = 0; i < m_pPhysics->GetNumWheels(); ++i) {
    const Physics::Wheel* wheel = m_pPhysics->GetWheel(i);
    // One wheel on the ground is enough to end the jump, so the search stops with clearance 0.
    // Otherwise the lowest wheel decides: heights of 0.5 and 0.2 give 0.2.
    if (wheel->m_bOnGround) {
      clearance = 0.0f;
      break;
    }
    const float height = wheel->m_vPos.y - wheel->m_sContact.m_positionBump.y;
    if (height < clearance) clearance = height;
  }
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  // A lowest height of 0 or less also counts as landed, even if no wheel reports ground contact.
  if (clearance > 0.0f) {
    if (!m_bAirborne) {
      m_bAirborne = true;
      m_vTakeOff = position;
    } else if (!m_bVoidJump) {
      const bool belowTrack = m_pPlay != nullptr && m_pPlay->IsBelowTrack();
      // Falling below the track or turning over, with axis 1 pointing downwards, voids the jump.
      // The flag stays set until landing, so a vehicle that rights itself in the air still gets no
      // length for that jump.
      if (belowTrack || m_pPhysics->m_reference.GetAxis(1).y < 0.0f) m_bVoidJump = true;
    }
    KeepLarger(m_fHighestClearance, clearance);
    return;
  }
  // Reached on grounded frames; without a jump in progress there is nothing to close.
  if (!m_bAirborne) return;
  if (!m_bVoidJump) {
    m_vLanding = position;
    KeepLarger(stats.m_fLongestJump, Distance(m_vTakeOff, m_vLanding));
    KeepLarger(stats.m_fHighestJump, m_fHighestClearance);
  }
  m_bAirborne = false;
  m_bVoidJump = false;
}

void RaceStatsObserver::TrackMaxVelocity() { KeepLarger(m_pContainer->m_oRaceStats.m_fMaxVelocity, m_pPhysics->m_fSpeed); }

void RaceStatsObserver::TrackWheelieStoppie(float dt) {
  // A fallen rider's vehicle can lie with a wheel off the ground, which is neither a wheelie nor a
  // stoppie.
  if (m_pPhysics->Rider != nullptr && m_pPhysics->Rider->IsFallen()) return;
  const Physics::Wheel* front = m_pPhysics->GetWheel(0);
  const Physics::Wheel* rear = m_pPhysics->GetWheel(1);
  if (front == nullptr || rear == nullptr) return;
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  // One wheel must be more than 0.3 above the ground while the other touches it, so a full jump
  // counts as neither. A wheel lifted by 0.2 adds no time.
  if (front->m_groundDistance > kWheelLiftHeight && rear->m_bOnGround) stats.m_fWheelieTime += dt;
  if (rear->m_groundDistance > kWheelLiftHeight && front->m_bOnGround) stats.m_fStoppieTime += dt;
}

void RaceStatsObserver::TrackTimeInAir(float dt) {
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  // Counts only frames with no wheel on the ground. The overall sum, which the achievement is
  // measured by, grows offline only.
  if (m_pPhysics->CountWheelsOnGround() == 0) {
    stats.m_fJumpTime += dt;
    if (!IsOnline()) stats.m_fOverallJumpTime += dt;
  }
  ZEPHStats::AchievementStats& achievements = m_pContainer->m_oAchievementStats;
  if (stats.m_fOverallJumpTime >= kTimeInAirThreshold && !achievements.m_bTimeInAirAchieved) {
    // Set before the check is called, so the frames that follow, still above the threshold, don't
    // call it again. It lies outside the race record and so isn't touched by ResetMeasurements.
    achievements.m_bTimeInAirAchieved = true;
    DB::CheckAchievements("TIME_IN_AIR", false);
  }
}

void RaceStatsObserver::TrackDistance(float dt) {
  if (m_pPlay == nullptr) return;
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  const float current = m_pPlay->RaceDistance;
  // A negative last distance is no base to measure from. With the clock running, samples of -15, 5
  // and 8 after a reset add only 3: the step to -15 goes backwards, the step to 5 starts below
  // zero, and the step from 5 to 8 counts.
  if (m_fLastRaceDistance >= 0.0f) {
    const float d = current - m_fLastRaceDistance;
    // Forwards while the clock runs, or backwards while it is rewound.
    if ((dt > 0.0f && d >= 0.0f) || (dt <= 0.0f && d <= 0.0f)) {
      const float metres = std::fabs(d);
      stats.m_fRanDistance += metres;
      // Metres to kilometres: 250 metres add 0.25.
      stats.m_fTotalRacedKMs += metres * 0.001f;
      if (!IsOnline()) stats.m_fOverallTotalRacedKMs += metres * 0.001f;
    }
  }
  // Stored even when the step was refused. A change from 120 to 100 with the clock running adds
  // nothing, and the next step is measured from 100.
  m_fLastRaceDistance = current;
  ZEPHStats::AchievementStats& achievements = m_pContainer->m_oAchievementStats;
  if (stats.m_fOverallTotalRacedKMs >= kRacedKilometersThreshold && !achievements.m_bRacedKilometersAchieved) {
    achievements.m_bRacedKilometersAchieved = true;
    DB::CheckAchievements("RACED_KILOMETERS", false);
  }
}

void RaceStatsObserver::TrackRaceTime(float dt) {
  if (!IsOnline()) m_pContainer->m_oRaceStats.m_fOverallRaceTime += dt;
}

// Counts the moment of falling, not the frames spent on the ground. The flag is set on the first
// fallen frame and cleared once the rider is up, so up, fallen, fallen, up, fallen makes two
// falls. Flags are kept for the whole field, but only the local human's falls reach the counters.
void RaceStatsObserver::TrackFalls(const CAbsVehicleData* human) {
  const int count = m_pRace->GetParticipantCount();
  for (int i = 0; i < count; ++i) {
    // A participant that joined after the race's start has no flag.
    if (i >= m_FallFlags.Count()) break;
    const CAbsVehicleData* data = m_pRace->GetVehicleData(i);
    const CZL_PhysicsComponent* physics =
        data != nullptr && data->Vehicle != nullptr ? data->Vehicle->GetPhysicsComponent() : nullptr;
    const bool fallen = human != nullptr && physics != nullptr && physics->Rider != nullptr && physics->Rider->IsFallen();
    if (!fallen) {
      m_FallFlags[i] = 0;
      continue;
    }
    if (m_FallFlags[i] != 0) continue;
    m_FallFlags[i] = 1;
    if (human != nullptr && i == human->Index) {
      ++m_pContainer->m_oRaceStats.m_iFalls;
      if (m_bCareer) ++m_pContainer->m_oSinglePlayerStats.m_oCareerStats.m_uiFalls;
    }
  }
}

// ---- race events

void RaceStatsObserver::OnCheckpointChallenge(CheckpointsCounter::CheckPointEventParams& params) {
  // Events with a negative checkpoint id are not counted.
  if (params.m_iCheckpointId >= 0 && m_pContainer != nullptr) ++m_pContainer->m_oRaceStats.m_iCheckpoints;
}

void RaceStatsObserver::OnHoleshot(CAbsRace::VehicleEventParams& params) {
  // The event can arrive between two updates, so the race pointer is checked here too before it is
  // used.
  DropVanishedRace();
  if (m_pRace == nullptr || m_pContainer == nullptr) return;
  const CAbsVehicleData* human = LocalHuman();
  if (human == nullptr || human->Index != params.m_iVehicleIndex) return;
  ++m_pContainer->m_oRaceStats.m_uiHoleshots;
  EventRegistry* events = EventRegistry::GetInstance();
  if (!IsOnline()) {
    // Offline, the overall counter is raised before the event, so a listener that reads it finds
    // this holeshot included.
    ++m_pContainer->m_oRaceStats.m_uiOverallHoleshots;
    if (events != nullptr) events->RaiseEvent(kFirstHoleshotPath, nullptr, nullptr);
  }
  if (m_bCareer) ++m_pContainer->m_oSinglePlayerStats.m_oCareerStats.m_uiHoleshots;
  // Raised last and also online, when the race, overall and career counters are up to date.
  if (events != nullptr) events->RaiseEvent(kHoleshotOccurredPath, nullptr, nullptr);
}

// ---- results

void RaceStatsObserver::SetRaceResult(int position, bool crossedFinishLine, bool qualifying) {
  DropVanishedRace();
  if (m_pRace == nullptr || m_pContainer == nullptr) return;
  ZEPHStats::SinglePlayerStats& single = m_pContainer->m_oSinglePlayerStats;
  const CObjectId track = RaceTrack();
  // A pole is credited here and not in FoldIntoCategory: to the track's row of the "Any" category
  // and, in a career, to the career's row. It comes before the vehicle and result checks below, so
  // it counts even if those end the function.
  if (!IsOnline() && qualifying && position == 1) {
    if (ZEPHStats::CategoryStats* any = single.m_oAllGameModesStats.FindCategory(ZEPHStats::AnyCategoryId())) {
      if (ZEPHStats::TrackStats* row = any->FindTrack(track)) ++row->m_uiPolePositions;
      any->RecomputePolePositions();
    }
    if (m_bCareer) {
      if (ZEPHStats::TrackStats* row = single.m_oCareerStats.FindTrack(track)) ++row->m_uiPolePositions;
      single.m_oCareerStats.RecomputePolePositions();
    }
  }
  const CAbsVehicleData* human = LocalHuman();
  const CZL_BaseVehicle* vehicle = human != nullptr ? human->Vehicle : nullptr;
  const CAbsVehicleResults* results = human != nullptr ? human->Results : nullptr;
  // Falls back on the vehicle's own results when the race data carries none.
  if (results == nullptr && vehicle != nullptr) results = vehicle->GetPlayResults();
  if (vehicle == nullptr || results == nullptr) return;
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  stats.m_iPosition = position;
  stats.m_fLapTime = results->fBestLap;
  // A negative time or distance is stored as 0, so the fold never subtracts from a category's
  // sums.
  stats.m_fRacedTime = results->fRaceTime > 0.0f ? results->fRaceTime : 0.0f;
  stats.m_fDistanceRun = results->fDistanceRun > 0.0f ? results->fDistanceRun : 0.0f;
  // Set even if the finish line wasn't crossed. FoldIntoCategory looks for the track's row only
  // with this flag, while the next one decides whether an offline race counts there at all.
  stats.m_bPlayerFinished = true;
  stats.m_bHasCrossedFinishLine = crossedFinishLine;
  // A best lap of 0 is a rider without a lap, not a faster one.
  stats.m_bHumanHasBestLap = true;
  for (int i = 0; i < m_pRace->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = m_pRace->GetVehicleData(i);
    const CAbsVehicleResults* other = data != nullptr ? data->Results : nullptr;
    if (other == nullptr || other == results || other->fBestLap <= 0.0f) continue;
    // Only a strictly faster lap takes the best lap away: against 61.2, another 61.2 leaves it
    // with the human and 60.9 does not.
    if (other->fBestLap < results->fBestLap) {
      stats.m_bHumanHasBestLap = false;
      break;
    }
  }
}

// Detach may already have cleared m_pRace by the time the results are folded, so the current race
// is put in its place for RaceTrack and LocalHuman to read. The race attached before is
// remembered, only to unregister from it at the end. Each call adds the record again, so a second
// one for the same race would count it twice.
void RaceStatsObserver::UpdateCategoryStats() {
  CAbsRace* attached = m_pRace;
  m_pRace = GetCurrentRace();
  if (m_pContainer != nullptr) {
    FoldIntoCategory(m_CategoryId);
    FoldIntoCategory(ZEPHStats::AnyCategoryId());
    ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
    // Comes after both folds, so they still count the real placing; only later readers of the
    // record see -1.
    if (stats.m_bIsAloneOnline && stats.m_bHasCrossedBeforeBeingAlone) stats.m_iPosition = -1;
  }
  m_pRace = nullptr;
  if (attached != nullptr) attached->RemoveObserver(this);
}

void RaceStatsObserver::FoldIntoCategory(const CObjectId& categoryId) {
  ZEPHStats::SinglePlayerStats& single = m_pContainer->m_oSinglePlayerStats;
  ZEPHStats::CategoryStats* category = single.m_oAllGameModesStats.FindCategory(categoryId);
  if (category == nullptr) return;
  ZEPHStats::RaceStats& stats = m_pContainer->m_oRaceStats;
  const bool online = IsOnline();
  // Online races leave these sums and records alone. Sums are added up, while the longest and
  // highest values replace the old ones only when larger.
  if (!online) {
    category->m_uiFalls += stats.m_iFalls;
    category->m_fRacedTime += stats.m_fRacedTime;
    // The cast cuts off the fraction for each race: 1234.9 adds 1234.
    category->m_uiDistanceRun += static_cast<KIV::GInt>(stats.m_fDistanceRun);
    category->m_fWheelieTime += stats.m_fWheelieTime;
    category->m_fStoppieTime += stats.m_fStoppieTime;
    KeepLarger(category->m_fLongestSkid, stats.m_fLongestSkid);
    KeepLarger(category->m_fLongestJump, stats.m_fLongestJump);
    KeepLarger(category->m_fHighestJump, stats.m_fHighestJump);
  }
  // Offline, a race must have crossed the line to count in the track rows; online it counts
  // without. Academy races are kept out of the rows, though their offline falls, times and
  // distances were added above.
  if ((stats.m_bHasCrossedFinishLine || online) && m_GameModeId != AcademyModeId()) {
    const CAbsVehicleData* human = LocalHuman();
    // Without a human vehicle there is no placing: -1 makes PlacingCounter return null. It stays
    // in the record, so the second fold sees it too.
    if (human == nullptr || human->Vehicle == nullptr) stats.m_iPosition = -1;
    const int index = stats.m_bPlayerFinished ? FindRowIndex(category->m_aoTrackStats, RaceTrack()) : -1;
    if (index >= 0) {
      ZEPHStats::TrackStats& row = category->m_aoTrackStats[index];
      // A race is told by its race settings' mode, not by the game mode that runs it: a single quick
      // race's ("QuickRace") or a race session's of a weekend ("Quickrace").
      if (stats.m_oGameMode == QuickRaceModeId() || stats.m_oGameMode == GameData::QuickRaceSessionMode()) {
        ++row.m_uiRacedTimes;
      }
      if (KIV::GInt* counter = PlacingCounter(row, stats.m_iPosition, false)) {
        ++*counter;
        // The index found in the category's rows is used directly on the career's, so both lists
        // must keep the same tracks in the same order.
        ZEPHStats::TrackStats* careerRow = single.m_oCareerStats.GetTrackAt(index);
        // UpdateCategoryStats folds each race twice, once for its own category and once for "Any".
        // Tying the career to the "Any" pass counts its placing once.
        if (m_bCareer && categoryId == ZEPHStats::AnyCategoryId() && careerRow != nullptr) {
          // Needs no null test, because the same placing has just given a counter for the
          // category's row.
          ++*PlacingCounter(*careerRow, stats.m_iPosition, false);
        }
      }
    }
  }
  // The totals are recomputed after the rows have been raised; done earlier, they would miss this
  // race.
  category->RecomputeRacedTimes();
  category->RecomputeRacePlacings();
  category->RecomputePolePositions();
  single.m_oCareerStats.RecomputeRacedTimes();
  single.m_oCareerStats.RecomputeRacePlacings();
  single.m_oCareerStats.RecomputePolePositions();
}

// Borrows the current race and lets go of the attached one as UpdateCategoryStats does, but does
// nothing to the rows when no race is current, since the track comes from it.
void RaceStatsObserver::UpdateWeekendPlacing(int placing) {
  CAbsRace* attached = m_pRace;
  m_pRace = GetCurrentRace();
  if (m_pRace != nullptr && m_pContainer != nullptr) {
    AddWeekendPlacing(m_CategoryId, placing);
    AddWeekendPlacing(ZEPHStats::AnyCategoryId(), placing);
  }
  m_pRace = nullptr;
  if (attached != nullptr) attached->RemoveObserver(this);
}

void RaceStatsObserver::AddWeekendPlacing(const CObjectId& categoryId, int placing) {
  // Depends on the finish flag that SetRaceResult left in the race record, so it must run before
  // the next race start resets that record.
  if (IsOnline() || !m_pContainer->m_oRaceStats.m_bHasCrossedFinishLine) return;
  ZEPHStats::SinglePlayerStats& single = m_pContainer->m_oSinglePlayerStats;
  ZEPHStats::CategoryStats* category = single.m_oAllGameModesStats.FindCategory(categoryId);
  if (category == nullptr) return;
  const int index = FindRowIndex(category->m_aoTrackStats, RaceTrack());
  if (index >= 0) {
    // In a career, a second place raises m_uiGPSecond in the row of the chosen category, in that
    // of "Any" and in the career's row; the race counters stay as they are.
    if (KIV::GInt* counter = PlacingCounter(category->m_aoTrackStats[index], placing, true)) {
      ++*counter;
      ZEPHStats::TrackStats* careerRow = single.m_oCareerStats.GetTrackAt(index);
      if (m_bCareer && categoryId == ZEPHStats::AnyCategoryId() && careerRow != nullptr) {
        ++*PlacingCounter(*careerRow, placing, true);
      }
    }
  }
  category->RecomputeGPPlacings();
  single.m_oCareerStats.RecomputeGPPlacings();
}

// Refreshes the totals of all categories and of the career without adding a race, so unlike the
// two update functions it can be repeated.
void RaceStatsObserver::RecomputeAllTotals() {
  if (m_pContainer == nullptr) return;
  ZEPHStats::SinglePlayerStats& single = m_pContainer->m_oSinglePlayerStats;
  for (ZEPHStats::CategoryStats& category : single.m_oAllGameModesStats.m_aoCategoryStats) {
    category.RecomputeRacedTimes();
    category.RecomputeGPPlacings();
    category.RecomputePolePositions();
    category.RecomputeRacePlacings();
  }
  single.m_oCareerStats.RecomputeRacedTimes();
  single.m_oCareerStats.RecomputeGPPlacings();
  single.m_oCareerStats.RecomputeRacePlacings();
  single.m_oCareerStats.RecomputePolePositions();
}
