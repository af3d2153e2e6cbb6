/*
 * Runs a race whose riders are spread over several machines by tying the race's own bookkeeping to
 * a network manager that it owns and observes. ComputeFrameTime turns the session clock into a
 * frame length and updates the manager; PostStep then exchanges rider states and closes the race
 * if the results are complete. Laps, checkpoints and finishes pass through IsRemoteElsewhere, so
 * the base race handles just the riders of this machine. Ending takes two stages: EndRace is
 * raised first, and the standings are closed once the manager reports final results, with
 * UpdateRaceResults telling OnResultsFinal whether that work is still to be done.
 */
#include "online/race/CRaceOnline.h"

#include <algorithm>
#include <cmath>

#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceElement.h"
#include "gamelib/elements/RaceElementManager.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleEvents.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/track/Markers.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/LogContext.h"
#include "online/OnlineManagerBase.h"
#include "online/race/NetRaceMng.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// Holds 0 or 1 and is shared by all race objects. SetPause compares against it to drop repeated
// requests, so a value left over from an earlier race would swallow the first pause of the next
// one; SetUp therefore clears it.
KIV::uint8 CRaceOnline::s_OnlinePauseState = 0;

namespace {

const KIV::LogContext& OnlineRaceLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

// The race type bit of the races whose box pause stops the simulation.
constexpr KIV::uint32 kRaceTypeBoxStops = 0x2;
// A frame this long before the start is a stall (loading, a dialog), not race time.
constexpr double kLongestStartFrame = 2.0;

}  // namespace

CRaceOnline::CRaceOnline() = default;

CRaceOnline::~CRaceOnline() {
  // The subscription and the observer link both lead back to this object, so they are cut before
  // the manager is destroyed and the event nodes are given back.
  m_PostEndLapHandler.Leave();
  if (m_pNetRaceMng != nullptr) m_pNetRaceMng->RemoveObserver(this);
  m_pNetRaceMng.reset();
  EventRegistry::GetInstance()->ReleaseNode(m_pAllReadyNode);
  EventRegistry::GetInstance()->ReleaseNode(m_pRemoteEndLapNode);
  m_pAllReadyNode = nullptr;
  m_pRemoteEndLapNode = nullptr;
  // The state is cleared only by the current race: a race destroyed after another has taken its
  // place must not cancel the newer one's pause.
  if (s_OnlinePauseState != 0 && GetCurrentRace() == this) s_OnlinePauseState = 0;
}

bool CRaceOnline::Init(CAbsRaceSettings* settings, void* constructionContext) {
  EventRegistry::GetInstance()->AssignNode(m_pAllReadyNode, "Race/Online/AllReadyToStart");
  DeclareVehicleEvent(m_pRemoteEndLapNode, "Race/Vehicle/RemoteEndLap");
  return CRace::Init(settings, constructionContext);
}

// ---- the network manager

bool CRaceOnline::CreateNetworkManager(ONLINE::OnlineManagerBase* onlineManager) {
  // A second call, through either overload, keeps the first manager, ignores its argument and
  // still reports success.
  if (m_pNetRaceMng != nullptr) return true;
  m_pNetRaceMng = std::make_unique<ONLINE::NetRaceMng>(onlineManager, this);
  ObserveManager();
  return true;
}

bool CRaceOnline::CreateNetworkManager(ONLINE::OnlineSessionBase* session) {
  if (m_pNetRaceMng != nullptr) return true;
  m_pNetRaceMng = std::make_unique<ONLINE::NetRaceMng>(session, this);
  ObserveManager();
  return true;
}

// The lap subscription needs the session element to exist at this moment, so the manager has to be
// created after it for CheckFinishAtEndLap to see the session's laps.
void CRaceOnline::ObserveManager() {
  m_pNetRaceMng->AddObserver(this);
  if (m_pSessionElement != nullptr) {
    m_PostEndLapHandler.Bind(this, &CRaceOnline::OnSessionPostEndLap);
    m_PostEndLapHandler.Subscribe("Race/Session/Vehicle/PostEndLap");
  }
}

void CRaceOnline::SetUp() {
  m_uLightsOutTime = 0;
  m_uInitialTime = 0;
  m_bResultsComplete = false;
  m_bPendingFirstFinish = false;
  m_bLeavePause = false;
  m_bExtraTimeRan = false;
  m_bEnding = false;
  s_OnlinePauseState = 0;
  m_OnlinePauseType = ePAUSETYPE_NOPAUSE;
  // Gives the first ComputeFrameTime a base to measure from. Without it the first frame would span
  // everything since the previous reading, or since zero on a new object.
  TakeClockReading();
  if (m_pNetRaceMng != nullptr && m_pSettings != nullptr) m_pNetRaceMng->Start(*m_pSettings);
}

void CRaceOnline::OnSessionPostEndLap(CAbsRace::EndLapEventParams& params) {
  // The subscription is made by event name and not by race, hence this test before the lap is
  // used.
  if (!IsCurrentRace()) return;
  CheckFinishAtEndLap(params);
}

// ---- frames

bool CRaceOnline::ReadSessionClock(double& seconds) const {
  // Milliseconds become seconds, so a match time of 12500 gives 12.5. On failure the output is
  // left untouched, which lets TakeClockReading keep its earlier base.
  ONLINE::OnlineSessionBase* session = m_pNetRaceMng != nullptr ? m_pNetRaceMng->GetSession() : nullptr;
  const ONLINE::ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  if (matchMaker == nullptr) return false;
  seconds = static_cast<double>(matchMaker->GetMatchTime()) / 1000.0;
  return true;
}

void CRaceOnline::TakeClockReading() {
  double now = 0.0;
  if (ReadSessionClock(now)) m_fLastClock = now;
}

// With readings of 10.000 and then 10.016, the elapsed time is 0.016 s. Before the start, 2.5 s
// would be replaced by one logic period, while exactly 2.0 s passes unchanged. After the start
// there is no such cut here: the raw time goes to the manager, which may adjust it. Without a
// session clock the engine's frame time takes the same path.
float CRaceOnline::ComputeFrameTime(float engineFrameTime) {
  double now = 0.0;
  double elapsed = engineFrameTime;
  if (ReadSessionClock(now)) {
    elapsed = now - m_fLastClock;
    m_fLastClock = now;
  }
  float frameTime = 0.0f;
  if (RaceStarted) {
    const float raw = static_cast<float>(elapsed);
    frameTime = m_pNetRaceMng != nullptr ? m_pNetRaceMng->AdjustFrameTime(raw) : raw;
  } else {
    frameTime = elapsed > kLongestStartFrame ? GetLogicPeriod() : static_cast<float>(elapsed);
  }
  // The manager is updated on every call, before the start and during a pause too, and gets the
  // corrected time rather than the raw one.
  if (m_pNetRaceMng != nullptr) m_pNetRaceMng->Update(frameTime);
  return frameTime;
}

void CRaceOnline::PostStep(float frameTime) {
  // A pause postpones the work below without losing it, because the flags are cleared only after
  // this point.
  if (Pause) return;
  if (m_pNetRaceMng != nullptr) {
    m_pNetRaceMng->ApplyReceivedStates(frameTime);
    m_pNetRaceMng->SendStates(frameTime);
  }
  if (m_bPendingFirstFinish) {
    m_bPendingFirstFinish = false;
    FinishVehicleOnline(0);
  }
  if (m_bResultsComplete && RaceStarted) {
    FinishAll();
    // FinishAll returns without raising EndRace when CheckEndInBox takes over. The flag then stays
    // set and the next PostStep tries again; once EndRace is raised it drops, so the closing runs
    // once.
    m_bResultsComplete = !EndRace;
  }
}

void CRaceOnline::FinishAll() {
  if (CheckEndInBox()) return;
  // The loop can cover every participant because FinishVehicleOnline skips those already finished
  // and those ridden elsewhere.
  for (int i = 0; i < m_iParticipantCount; ++i) FinishVehicleOnline(i);
  StopExtraTimeCountdown();
  EndRace = true;
}

// May be called again and again while the results are awaited. m_bEnding limits the first block to
// one run, so the pre-end event is not repeated; later calls only test whether the manager's
// results are final.
void CRaceOnline::EndRaceNow(bool fromTimeLimit) {
  if (!m_bEnding) {
    m_bEnding = true;
    EndRace = true;
    CountdownStarted = false;
    RaiseRaceEvent(m_pPreEndNode);
    // Only the riders of this machine: the others' results come from their machines.
    for (int i = 0; i < m_iParticipantCount; ++i) FinishVehicleOnline(i);
  }
  // The race ends on every peer with the host's table; until then the clock keeps asking.
  if (m_pNetRaceMng != nullptr && !m_pNetRaceMng->AreResultsFinal()) return;
  // OnResultsFinal reads UpdateRaceResults to choose its branch, so the flag is cleared after it.
  // Clearing it earlier would skip applying the remote results, the broadcast and the manager's
  // Leave.
  OnResultsFinal(fromTimeLimit);
  UpdateRaceResults = false;
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceEnd(); });
  RaiseRaceEvent(m_pEndNode);
}

// ---- notifications

void CRaceOnline::OnNotify(IObject* source, int code, int argument) {
  CRace::OnNotify(source, code, argument);
  // The base class sees every notification, but only those sent by this race's own manager may
  // move the start.
  if (m_pNetRaceMng == nullptr || source != m_pNetRaceMng.get()) return;
  if (code == ONLINE::NetRaceMng::kNoteStartMoment) OnStartMoment(argument);
}

void CRaceOnline::OnStartMoment(int value) {
  FrameCount = 0;
  // The prediction vehicles are resynchronised before the race state changes, so the new state
  // begins from matched positions.
  if (m_pNetRaceMng != nullptr) m_pNetRaceMng->ResyncPredictionVehicles();
  const int humans = m_pNetRaceMng != nullptr ? m_pNetRaceMng->GetParticipantCount() : 0;
  if (humans > 1) {
    // With several participants, only the value 1 starts the lights; another value leaves the race
    // state as it is. The ready event below fires in either case, and also when the race goes
    // straight to "Game".
    if (value == 1) ChangeToOldRaceState(ERaceState_SemaphoreCounting);
  } else {
    // Nobody to wait for: no lights.
    SetRaceState(CObjectId("Game"));
  }
  OnlineRaceLog().Info("the start moment came (value %d, %d player(s)): race state %d", value, humans,
                       GetOldRaceState());
  if (m_pAllReadyNode != nullptr) m_pAllReadyNode->Fire(nullptr, nullptr);
}

// Goes to "Game" whatever the number of participants, without lights, the ready event or a reset
// of FrameCount. BeginRaceProper, the manager's way in, leads here.
void CRaceOnline::ResyncAndGo() {
  if (m_pNetRaceMng != nullptr) m_pNetRaceMng->ResyncPredictionVehicles();
  SetRaceState(CObjectId("Game"));
}

// lightsOut has to be on the session's millisecond clock, since IsLightsOutPassed subtracts it
// from the match time.
void CRaceOnline::SetStartTimes(KIV::uint32 initialEnd, KIV::uint32 lightsOut) {
  m_uInitialTime = initialEnd;
  m_uLightsOutTime = lightsOut;
}

// For lights out at 0xFFFFFFF0 and a match time of 0x00000010, the difference is 32, so the moment
// has passed although the clock reads lower. Equal times give 0 and count as not yet passed. The
// comparison holds while the two are less than 2^31 ms apart, about 24 days. Without a session
// there is nothing to wait for and the answer is true.
bool CRaceOnline::IsLightsOutPassed() const {
  ONLINE::OnlineSessionBase* session = m_pNetRaceMng != nullptr ? m_pNetRaceMng->GetSession() : nullptr;
  const ONLINE::ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  if (matchMaker == nullptr) return true;
  // Session milliseconds wrap: the signed difference tells which comes first.
  return static_cast<KIV::int32>(matchMaker->GetMatchTime() - m_uLightsOutTime) > 0;
}

void CRaceOnline::StartRace() {
  CAbsRace::StartRace();
  // Takes a new base, so that time spent before the start is not charged to the first race frame,
  // where the 2 s limit no longer applies.
  TakeClockReading();
}

// ---- pause

void CRaceOnline::SetPause(bool on, PauseType type) {
  const KIV::uint8 state = on ? 1 : 0;
  // Only a change of state gets through: asking for another pause type while already paused
  // changes nothing, and the pause must be lifted first.
  if (s_OnlinePauseState == state) return;
  s_OnlinePauseState = state;
  CAbsVehicleData* first = GetVehicleData(0);
  if (on) {
    // The online type is kept for every pause, the base type for all but the in-race one. The
    // resume branch therefore reads m_OnlinePauseType to learn whether PauseLocal has to be
    // undone.
    m_OnlinePauseType = type;
    if (type != ePAUSETYPE_INRACE) m_PauseType = type;
    if (type == ePAUSETYPE_INBOX) {
      const KIV::uint32 raceType = m_pSettings != nullptr ? static_cast<KIV::uint32>(m_pSettings->RaceType) : 0;
      // The race type is tested as a bit mask: 0x6 contains the bit and stops the simulation, 0x4
      // does not.
      if ((raceType & kRaceTypeBoxStops) != 0) Pause = true;
      if (m_pNetRaceMng != nullptr && first != nullptr) {
        if (ONLINE::NetRaceMng::Entry* entry = m_pNetRaceMng->FindByVehicle(first->Index)) {
          m_pNetRaceMng->SendEnterBox(entry->m_Id);
        }
      }
    } else if (type == ePAUSETYPE_INRACE && m_pNetRaceMng != nullptr) {
      m_pNetRaceMng->PauseLocal();
    }
    // Sent after the pause fields are set, so that observers asking the race find it already
    // paused; 218 below likewise follows the reset of the fields.
    Notify(217, 0);
    OnPause();
  } else {
    if ((static_cast<KIV::uint32>(m_OnlinePauseType) & ePAUSETYPE_INRACE) != 0 && m_pNetRaceMng != nullptr) {
      m_pNetRaceMng->ResumeLocal();
    }
    Pause = false;
    m_PauseType = ePAUSETYPE_NOPAUSE;
    m_OnlinePauseType = ePAUSETYPE_NOPAUSE;
    Notify(218, 0);
    OnResume();
  }
  SetGraphicPauseState(false);
}

void CRaceOnline::SetLocalHalted(bool halted) {
  // The gate is closed before the running effects are stopped, so that no new rumble begins in
  // between. Input is switched for the first local vehicle only.
  StopRumble = halted;
  if (halted) StopAllRumble();
  CZL_BaseVehicleManager* vehicles = GetVehicleManager();
  if (CZL_BaseVehicle* player = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr) {
    player->SetInputEnabled(!halted);
  }
}

void CRaceOnline::StopRace() {
  Pause = true;
  m_PauseType = ePAUSETYPE_ALL;
  // Dropping RaceStarted puts ComputeFrameTime back on its pre-start branch, and Pause makes
  // PostStep return at once.
  RaceStarted = false;
}

void CRaceOnline::PauseForLeaving(bool on) {
  m_bLeavePause = on;
  if (on) Pause = true;
  // Another pause already in force keeps its type and its callbacks; only the leave flag, and
  // Pause when switching on, are touched.
  if (m_PauseType != ePAUSETYPE_NOPAUSE) return;
  if (on) {
    // The in-race type is lent to OnPause and PauseLocal for the length of these calls and then
    // withdrawn, so the base pause type does not stay set while the player is leaving.
    m_PauseType = ePAUSETYPE_INRACE;
    OnPause();
    if (m_pNetRaceMng != nullptr) m_pNetRaceMng->PauseLocal();
    m_PauseType = ePAUSETYPE_NOPAUSE;
  } else {
    OnResume();
    if (m_pNetRaceMng != nullptr) m_pNetRaceMng->ResumeLocal();
  }
}

// ---- who rides whom

bool CRaceOnline::IsRemoteElsewhere(const CAbsVehicleData& data) const {
  const CVehicleCfg* cfg = data.m_pConfig;
  // A computer rider is ridden by the machine the host handed him to, whatever his flags say here:
  // the others, the host included, only follow him.
  if (cfg == nullptr || !(cfg->IsRemote() || cfg->IsAI()) || m_pNetRaceMng == nullptr) return false;
  // A local player never reaches this lookup, as neither of his flags is set. For the others the
  // manager's ownership decides: a computer rider without the remote flag is still elsewhere if
  // another machine owns his entry. A rider with no entry also counts as elsewhere, so this
  // machine does not finish him.
  const ONLINE::NetRaceMng::Entry* entry = m_pNetRaceMng->FindByVehicle(data.Index);
  return entry == nullptr || !m_pNetRaceMng->IsOwnedLocally(*entry);
}

bool CRaceOnline::IsSimulatedHere(int vehicle) const {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  // Without a manager, or for an index with no data, the answer is true; it does not prove that
  // the vehicle exists.
  if (m_pNetRaceMng == nullptr || data == nullptr) return true;
  return !IsRemoteElsewhere(*data);
}

// ---- laps and checkpoints

void CRaceOnline::RaiseEndLap(CAbsVehicleData* data, int lap) {
  if (data == nullptr) return;
  // The manager hears of every rider's lap, those ridden elsewhere included, and before the base
  // race acts on it. Only the base handling depends on who rides him; OnCheckpointPassed follows
  // the same pattern.
  if (m_pNetRaceMng != nullptr) {
    CAbsRace::EndLapEventParams params(data->Index);
    params.lap = lap;
    m_pNetRaceMng->OnRemoteEndLap(params, lap);
  }
  if (!IsRemoteElsewhere(*data)) CRace::RaiseEndLap(data, lap);
}

void CRaceOnline::OnCheckpointPassed(CAbsVehicleData* data, int checkpoint) {
  if (data == nullptr) return;
  if (m_pNetRaceMng != nullptr) {
    CAbsRace::CheckpointEventParams params(data->Index);
    params.checkpoint = checkpoint;
    m_pNetRaceMng->OnRemoteCheckpoint(params, checkpoint);
  }
  if (!IsRemoteElsewhere(*data)) CRace::OnCheckpointPassed(data, checkpoint);
}

void CRaceOnline::OnVehicleEvent(CAbsVehicleData* data, int code, const void* argument) {
  if (code == 108) return;
  CRace::OnVehicleEvent(data, code, argument);
}

void CRaceOnline::OnRemoteEndLap(CAbsVehicleData& data, int lap) {
  if (data.Results == nullptr) return;
  // The lap time comes from the rider's current record, so that record must already hold the
  // finished lap when this is called. Laps reported this way are marked valid.
  FireRemoteEndLap(data.Index, lap, true, *data.Results);
}

void CRaceOnline::OnRemoteCheckpoint(CAbsVehicleData& data, int checkpoint, float lapTime) {
  FireRemoteCheckpoint(data.Index, checkpoint, lapTime);
}

// Remote laps go out on an event of their own and not through RaiseEndLap, so they do not start
// the base lap handling a second time.
void CRaceOnline::FireRemoteEndLap(int vehicle, int lap, bool valid, const CAbsVehicleResults& results) {
  CAbsRace::EndLapEventParams params(vehicle);
  params.lap = lap;
  params.lapValid = valid;
  params.lapTime = results.fLapTime;
  params.bestPersonalLap = false;
  if (m_pRemoteEndLapNode != nullptr) m_pRemoteEndLapNode->Fire(CAbsRace::EndLapEventParams::GetMetadata(), &params);
}

void CRaceOnline::FireRemoteCheckpoint(int vehicle, int checkpoint, float lapTime) {
  CAbsRace::CheckpointEventParams params(vehicle);
  params.checkpoint = checkpoint;
  params.checkpointLapTime = lapTime;
  if (m_pPassedCheckpointNode != nullptr) {
    m_pPassedCheckpointNode->Fire(CAbsRace::CheckpointEventParams::GetMetadata(), &params);
  }
}

// ---- finishing

void CRaceOnline::CheckFinishAtEndLap(CAbsRace::EndLapEventParams& params) {
  CAbsVehicleData* data = GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr || IsRemoteElsewhere(*data)) return;
  CAbsVehicleResults& results = *data->Results;
  if (results.bFinish) return;
  // With a finish lap of 5, a rider ending lap 5 finishes, while one ending lap 3 does so only if
  // the chequered flag is out.
  if (results.iLap != CurrentFinishLap && !ChequeredFlag::IsRaisedIn(*this)) return;
  results.fDistanceFromEnd = 0.0f;
  results.fRealDistanceFromEnd = 0.0f;
  results.m_bFinishedOnTrack = true;
  // bFinish is not written here: finishing the rider is handed to the session element, after the
  // distances and the on-track mark are in place.
  if (m_pSessionElement != nullptr && data->Vehicle != nullptr) m_pSessionElement->FinishVehicle(data->Vehicle);
}

void CRaceOnline::FinishVehicleOnline(int vehicle) {
  CAbsVehicleData* data = GetVehicleData(vehicle);
  if (data == nullptr || data->Results == nullptr || data->Results->bFinish) return;
  if (IsRemoteElsewhere(*data)) return;
  CAbsRace::FinishVehicle(vehicle);
  // This sets bFinish, which the test at the top reads, so a repeated call for the same rider does
  // nothing. FinishAll and EndRaceNow can therefore both run over the same riders.
  MarkFinished(*data, *data->Results);
}

// With a finish lap of 5, a rider on lap 5 gets zero distances and counts as finished on track.
// One on lap 4 with 1200 left to the line keeps 1200, is finished too, but not on track. If he has
// no play component, his last distances stand.
void CRaceOnline::MarkFinished(CAbsVehicleData& data, CAbsVehicleResults& results) {
  const bool onFinishLap = results.iLap == CurrentFinishLap;
  if (onFinishLap) {
    results.fDistanceFromEnd = 0.0f;
    results.fRealDistanceFromEnd = 0.0f;
  } else if (const CZL_PlayComponent* play = data.Vehicle != nullptr ? CZL_PlayComponent::Of(*data.Vehicle) : nullptr) {
    results.fDistanceFromEnd = play->DistanceFromFinishLine;
    results.fRealDistanceFromEnd = play->RealDistanceFromFinishLine;
  }
  results.bFinish = true;
  results.m_bFinishedOnTrack = onFinishLap;
}

void CRaceOnline::MarkFinished(int vehicle) {
  CAbsVehicleData* data = vehicle >= 0 && vehicle < m_iParticipantCount ? GetVehicleData(vehicle) : nullptr;
  ONLINE::NetRaceMng::Entry* entry = m_pNetRaceMng != nullptr ? m_pNetRaceMng->FindByVehicle(vehicle) : nullptr;
  if (data == nullptr || entry == nullptr) {
    OnlineRaceLog().Warning("finish of vehicle %d refused: the race has no such rider", vehicle);
    return;
  }
  // The manager's kept copy: the race's own record finishes through the session.
  MarkFinished(*data, entry->m_Kept);
}

void CRaceOnline::CompleteStandings(bool fromTimeLimit) {
  if (m_pSessionElement != nullptr) {
    // Riders level on the line (the same step) came in a different order on each machine: they are
    // put in grid order first, so that every machine's table shows the same places.
    m_pSessionElement->SortResults([](const CAbsVehicleData* a, const CAbsVehicleData* b) {
      return a != nullptr && b != nullptr && a->Index < b->Index;
    });
    m_pSessionElement->UpdateStandings();
  }
  if (m_pVehicleManager != nullptr) m_pVehicleManager->StoreFinalResults(fromTimeLimit, RaceTime);
}

// Without a manager the standings are closed at once, and notification 236 and the elements' hook
// are left out. With one, nothing happens until its results are final.
void CRaceOnline::OnResultsFinal(bool fromTimeLimit) {
  if (m_pNetRaceMng == nullptr) {
    CompleteStandings(fromTimeLimit);
    for (int code : {200, 241, 242}) Notify(code, 0);
    return;
  }
  if (!m_pNetRaceMng->AreResultsFinal()) return;
  if (UpdateRaceResults) {
    // The remote results are taken in before the table is broadcast, so the table sent includes
    // them. Leave comes last, once the standings and notifications are done.
    m_pNetRaceMng->ApplyRemoteResults();
    m_pNetRaceMng->BroadcastAllResults();
    UpdateRaceResults = false;
    CompleteStandings(fromTimeLimit);
    for (int code : {200, 241, 242}) Notify(code, 0);
    m_pNetRaceMng->Leave();
  } else {
    // Reached when the update has already been done or given up, for example after QuitRace: the
    // standings are rebuilt, but nothing is broadcast, 242 is not sent and the manager is not left
    // again.
    CompleteStandings(fromTimeLimit);
    for (int code : {200, 241}) Notify(code, 0);
  }
  Notify(236, 0);
  if (m_pRaceFsm != nullptr) {
    RaceElementManager& elements = m_pRaceFsm->GetElements();
    for (int i = 0; i < elements.GetCount(); ++i) {
      if (RaceElement* element = elements.GetElement(i)) element->OnResultsFinal();
    }
  }
}

// ---- leaving

void CRaceOnline::QuitRace(bool raceStarted) {
  (void)raceStarted;
  if (UpdateRaceResults) {
    EndRace = true;
    UpdateRaceResults = false;
  }
  // Final results are used if they have arrived. Otherwise everyone but the local player is marked
  // disconnected before the standings are drawn up, so the table is completed in both cases.
  if (m_pNetRaceMng != nullptr && m_pNetRaceMng->AreResultsFinal()) {
    m_pNetRaceMng->ApplyRemoteResults();
  } else {
    QuitBeforeStart(false);
  }
  CompleteStandings(false);
  for (int code : {200, 241, 242}) Notify(code, 0);
}

void CRaceOnline::QuitBeforeStart(bool dropped) {
  (void)dropped;
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    if (data == nullptr || data->Results == nullptr || data->m_pConfig == nullptr) continue;
    // The test is the LocalPlayer mark and not who rides the vehicle, so a computer rider driven
    // by this machine is marked disconnected too.
    if (data->m_pConfig->m_PlayerInfo.LocalPlayer) continue;
    data->Results->bDisconnected = true;
  }
}

void CRaceOnline::ReturnToTrack() {
  CAbsVehicleData* first = GetVehicleData(0);
  if (first == nullptr || first->Vehicle == nullptr) return;
  ONLINE::NetRaceMng::Entry* entry = m_pNetRaceMng != nullptr ? m_pNetRaceMng->FindByVehicle(0) : nullptr;
  // The enter and exit messages enclose the local move, so the peers see the same sequence.
  // Without a manager entry the bike still returns, but no message is sent.
  if (entry != nullptr) m_pNetRaceMng->SendEnterBox(entry->m_Id);
  BringBackOnTrack(0, 2);
  if (entry != nullptr) m_pNetRaceMng->SendExitBox(entry->m_Id);
}

KIV::uint32 CRaceOnline::GetRemainingExtraTimeMs() const {
  if (!CountdownStarted || !(MaxRaceExtraTime > 0.0f)) return 0;
  // Rounding matters because a float can lie just below its decimal value: 0.7f times 1000 is
  // about 699.99999, which a plain cast would turn into 699 instead of 700.
  return static_cast<KIV::uint32>(std::lround(static_cast<double>(MaxRaceExtraTime) * 1000.0));
}

// ---- the manager's side

bool CRaceOnline::GetFlag(RaceFlag flag) {
  switch (flag) {
    case kEndRace: return EndRace;
    case kEndRaceInBox: return EndRaceInBox;
    case kRaceStarted: return RaceStarted;
    case kChequeredFlagShown: return ChequeredFlag::IsRaisedIn(*this);
  }
  return false;
}

CAbsVehicleResults* CRaceOnline::GetResults(int vehicle) {
  const CAbsVehicleData* data = vehicle < m_iParticipantCount ? GetVehicleData(vehicle) : nullptr;
  return data != nullptr ? data->Results : nullptr;
}

float CRaceOnline::GetInitialDistanceFromEnd() {
  const float length = m_pSessionElement != nullptr ? m_pSessionElement->GetLengthFromStartToFinishLine() : 0.0f;
  // A missing or zero length must not be passed on as 0, since 0 is what a finished rider's
  // distance is set to. The large number places the rider far from the end instead.
  return length > 0.0f ? length : 999999.0f;
}

bool CRaceOnline::IsLapValid(int vehicle) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  return data != nullptr && data->ValidLap;
}

bool CRaceOnline::GetVehiclePosition(int vehicle, KIV::GVector3& out) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  const CZL_PhysicsComponent* physics =
      data != nullptr && data->Vehicle != nullptr ? data->Vehicle->GetPhysicsComponent() : nullptr;
  // The output is left untouched on failure, so callers must check the result before using it.
  if (physics == nullptr) return false;
  out = physics->m_reference.m_position;
  return true;
}

void CRaceOnline::RefreshDistances(int vehicle) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  if (data == nullptr || data->Results == nullptr || data->Vehicle == nullptr) return;
  if (const CZL_PlayComponent* play = CZL_PlayComponent::Of(*data->Vehicle)) {
    data->Results->fDistanceFromEnd = play->DistanceFromFinishLine;
    data->Results->fRealDistanceFromEnd = play->RealDistanceFromFinishLine;
  }
}

void CRaceOnline::StartExtraTimeCountdown() {
  // Stays true after the countdown itself has ended, so HasExtraTimeCountdownRun can still tell
  // that it took place; SetUp resets it.
  if (CAbsRace::StartExtraTimeCountdown() && CountdownStarted) m_bExtraTimeRan = true;
}

void CRaceOnline::FreezeStandingsScore(int vehicle) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  if (data == nullptr || data->Results == nullptr || m_pVehicleManager == nullptr) return;
  if (CZL_PlayManager* play = CZL_PlayManager::Existing(*m_pVehicleManager)) {
    // The score is frozen for the place held at this moment, so the standings should be up to date
    // before the call.
    play->FreezeStandingScore(data->Results->iPos, data->Vehicle);
  }
}

bool CRaceOnline::ApplyRemoteLap(int vehicle, const CRace::RemoteLapResult& result) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  // The manager speaks of vehicle indices, the race's remote results of participant hashes; the
  // translation happens here, and an unknown index gives false. ApplyRemoteSector does the same.
  return data != nullptr && OnRemoteLapResult(data->ParticipantHash, result);
}

bool CRaceOnline::ApplyRemoteSector(int vehicle, const CRace::RemoteSectorResult& result) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  return data != nullptr && OnRemoteSectorResult(data->ParticipantHash, result);
}

void CRaceOnline::DeactivateVehicle(int vehicle) {
  CAbsVehicleData* data = GetVehicleData(vehicle);
  if (data == nullptr) return;
  if (data->Vehicle != nullptr) data->Vehicle->Deactivate();
}

void CRaceOnline::TakeIntoBox(int vehicle) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  if (CZL_AIComponent* ai = data != nullptr ? CZL_AIManager::ComponentOf(data->Vehicle) : nullptr) ai->EnterBox();
}

void CRaceOnline::BringBackOnTrack(int vehicle, int mode) {
  const CAbsVehicleData* data = GetVehicleData(vehicle);
  CZL_AIComponent* ai = data != nullptr ? CZL_AIManager::ComponentOf(data->Vehicle) : nullptr;
  if (ai == nullptr) return;
  // Mode 0 calls LeaveBox with false, any other value with true; ReturnToTrack passes 2.
  ai->LeaveBox(mode != 0);
  ai->SetStartMode(mode);
}

const SemaphoreRaceState* CRaceOnline::GetSemaphoreState() {
  // Gives null when the base state is not a semaphore state, so callers have to test the pointer.
  return dynamic_cast<const SemaphoreRaceState*>(CAbsRace::GetSemaphoreState());
}

CZL_AIManager* CRaceOnline::GetAIManager() {
  return m_pVehicleManager != nullptr ? CZL_AIManager::Of(*m_pVehicleManager) : nullptr;
}

void CRaceOnline::SetAIDriving(int vehicle, bool drivenHere) {
  CAbsVehicleData* data = vehicle >= 0 && vehicle < m_iParticipantCount ? GetVehicleData(vehicle) : nullptr;
  if (data == nullptr || data->m_pConfig == nullptr || !data->m_pConfig->IsAI()) return;
  CVehicleCfg& cfg = *data->m_pConfig;
  // The same fact is kept in three places, the configuration, the physics flags and the AI
  // component, and they must change together. A rider whose vehicle does not exist yet gets only
  // the configuration flag. Ownership itself stays with the manager, which IsRemoteElsewhere asks.
  cfg.Flags = drivenHere ? static_cast<KIV::uint8>(cfg.Flags & ~CVehicleCfg::kFlagRemote)
                         : static_cast<KIV::uint8>(cfg.Flags | CVehicleCfg::kFlagRemote);
  if (data->Vehicle == nullptr) return;
  if (CZL_PhysicsComponent* physics = data->Vehicle->GetPhysicsComponent()) {
    physics->m_uiFlags = drivenHere ? static_cast<KIV::uint16>(physics->m_uiFlags & ~CZL_PhysicsComponent::kFlagRemote)
                                    : static_cast<KIV::uint16>(physics->m_uiFlags | CZL_PhysicsComponent::kFlagRemote);
  }
  if (CZL_AIComponent* ai = CZL_AIManager::ComponentOf(data->Vehicle)) {
    if (drivenHere) {
      ai->SetRemote(false);
      ai->ResumeDriving();
    } else {
      ai->SetRemoteDriving();
    }
  }
}

void CRaceOnline::NotifyResultsTakenOver(int vehicle, int code) {
  CAbsVehicleData* data = vehicle >= 0 && vehicle < m_iParticipantCount ? GetVehicleData(vehicle) : nullptr;
  if (data == nullptr) return;
  // Only code 201 marks the bike itself as finished; every code is passed on to the observers with
  // the rider's data.
  if (code == 201 && data->Vehicle != nullptr) {
    if (CZL_PhysicsComponent* physics = data->Vehicle->GetPhysicsComponent()) {
      physics->m_uiFlags = static_cast<KIV::uint16>(physics->m_uiFlags | CZL_PlayComponent::kFlagFinished);
    }
  }
  NotifyPointer(code, data);
}

void CRaceOnline::AddPhantom(Phantom* phantom) {
  if (phantom != nullptr && m_pPhantoms != nullptr) m_pPhantoms->Add(phantom);
}

void CRaceOnline::RemovePhantom(Phantom* phantom) {
  // Removal goes by the participant id read from the phantom, so the phantom must still be alive
  // when this is called.
  if (phantom != nullptr && m_pPhantoms != nullptr) m_pPhantoms->Remove(phantom->GetParticipantObjId());
}

const CZL_SampledSpline* CRaceOnline::GetMainSpline() {
  const CZL_PlayManager* play = m_pVehicleManager != nullptr ? CZL_PlayManager::Existing(*m_pVehicleManager) : nullptr;
  // The first spline is taken as the main one; with no play manager or no splines the result is
  // null.
  return play != nullptr && play->GetSplineCount() > 0 ? play->GetSpline(0) : nullptr;
}

CZL_BaseVehicle* CRaceOnline::GetVehicle(int vehicle) {
  CAbsVehicleData* data = vehicle >= 0 && vehicle < m_iParticipantCount ? GetVehicleData(vehicle) : nullptr;
  return data != nullptr ? data->Vehicle : nullptr;
}

bool CRaceOnline::GetGridPose(int participant, KIV::GVector3& position, KIV::GQuaternion& orientation) {
  const MarkerSection* grid = FindMarkerSection("StartingGrid");
  if (grid == nullptr || participant < 0 || participant >= grid->Point.Count()) return false;
  // A copy is taken because ComputeTransformation changes the marker, and the section's own point
  // should stay as it was.
  Marker place = grid->Point[participant];
  place.ComputeTransformation();
  orientation = place.Transformation.ToQuaternion();
  position = place.Position;
  // A phantom's pose is its bike's origin (the body's centre less its rotated centre offset), and the
  // grid place is where the body's centre stands.
  const CAbsVehicleData* first = GetVehicleData(0);
  const CZL_PhysicsComponent* physics =
      first != nullptr && first->Vehicle != nullptr ? first->Vehicle->GetPhysicsComponent() : nullptr;
  // The centre offset comes from vehicle 0 for whichever participant is asked for. If that vehicle
  // has no physics, the marker's position is returned uncorrected.
  if (physics != nullptr) {
    const KIV::GVector3& c = physics->m_vCM;
    const KIV::GMatrix& r = place.Transformation;
    // Each world axis reads one column of the matrix, so the rows are the bike's axes in world
    // space. With no rotation, an offset of (0, 0.5, 0) and a place at (10, 1, 20), the pose
    // becomes (10, 0.5, 20).
    position.x -= c.x * r.m[0][0] + c.y * r.m[1][0] + c.z * r.m[2][0];
    position.y -= c.x * r.m[0][1] + c.y * r.m[1][1] + c.z * r.m[2][1];
    position.z -= c.x * r.m[0][2] + c.y * r.m[1][2] + c.z * r.m[2][2];
  }
  return true;
}
