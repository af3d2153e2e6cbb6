/*
 * Runs a race's session: its clock, the order of the riders, best laps and lap record, and the way
 * the race ends once riders finish. Init listens for race state changes. Activate subscribes to
 * the race's other events and fills the standings, and each event passes a check that this
 * element's race is the current one before its handler runs. The handlers update the riders'
 * results and then raise the session's own events, so listeners read finished values. Update
 * copies the race clock and runs the end-of-race countdown that a finishing human may start. The
 * end of the file describes the classes for reflection.
 */
#include "gamelib/elements/SessionRaceElement.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ai/RaceAISide.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/math/HalfFloat.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// What a race's riders do on the line: their laps, their finishes, the race's end.
const KIV::LogContext& SessionLineLog() {
  // A function static is built on first call, so logging works whatever order the program's
  // start-up objects are built in.
  static const KIV::LogContext log("/GAME/RACE/SESSION");
  return log;
}

}  // namespace

namespace {

// Init adds the registry entry under this name and Release removes it by the same name, so both
// must use this constant.
constexpr const char* kSessionRegistryName = "Race.Session";

// Activate pairs entry i with m_Events[i], and Raise picks a node by its DeclaredEvent value. The
// order here must therefore follow that enum, and the length must cover kDeclaredEventCount.
// Swapping two paths would send an event to the wrong listeners without an error.
const char* const kSessionEventPaths[] = {
    "Race/Vehicle/PreFinished",
    "Race/Vehicle/Finished",
    "Race/Session/Vehicle/EndLap",
    "Race/Session/Vehicle/PostEndLap",
    "Race/Session/End",
    "Race/Session/Restart",
    "Race/Session/EndRaceTimerStart",
    "Race/Session/EndRaceTimerEnd",
    "Race/Session/Vehicle/BestLapUpdated",
    "Race/Session/BestLapUpdated",
    "Race/Session/LapRecordUpdated",
    "Race/Session/TimeSkipped",
};


// The config held by the data wins. The vehicle's own config is the fallback, and null comes back
// when there is neither, so callers must check.
const CVehicleCfg* SessionConfigOf(const CAbsVehicleData* data) {
  if (data == nullptr) return nullptr;
  if (data->m_pConfig != nullptr) return data->m_pConfig;
  return data->Vehicle != nullptr ? data->Vehicle->GetConfig() : nullptr;
}

// A rider without a config counts as not AI, which means the best lap rules treat it like a human.
bool SessionIsAI(const CAbsVehicleData* data) {
  const CVehicleCfg* cfg = SessionConfigOf(data);
  return cfg != nullptr && cfg->IsAI();
}

// A rider without a config counts as local, so OnVehicleEndLap may update its best lap.
bool SessionIsRemote(const CAbsVehicleData* data) {
  const CVehicleCfg* cfg = SessionConfigOf(data);
  return cfg != nullptr && cfg->IsRemote();
}

// Without a vehicle the lap is 0, which is below 2 and so falls under the first-lap rule in
// OnVehicleEndLap.
int SessionLapCounter(CZL_BaseVehicle* vehicle) { return vehicle != nullptr ? CZL_PlayComponent::LapOf(*vehicle) : 0; }

}  // namespace

// These two give code outside this file the same answers as the file-local helpers.
bool SessionRaceElement::IsAIData(const CAbsVehicleData* data) { return SessionIsAI(data); }
bool SessionRaceElement::IsRemoteData(const CAbsVehicleData* data) { return SessionIsRemote(data); }

// ---- identifiers ------------------------------------------------------------------------------

const KIV::uint64& SessionRaceElement::StaticClassID() {
  // The id is computed from the text once. The static also gives callers a reference that stays
  // valid, and changing the text changes the id.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("SessionRaceElement");
  return s_id;
}

const KIV::uint64& SessionRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("SessionRaceElementConfig");
  return s_id;
}

RaceElement* SessionRaceElement::Config::CreateElement() const { return MemNew<SessionRaceElement>(); }

const KIV::uint64& RankingRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RankingRaceElement");
  return s_id;
}

const KIV::uint64& RankingRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RankingRaceElementConfig");
  return s_id;
}

RaceElement* RankingRaceElement::Config::CreateElement() const { return MemNew<RankingRaceElement>(); }

// The given race is preferred, with the one already stored as fallback. The cast has no run-time
// check, so it relies on the race's session element being a SessionRaceElement.
void RankingRaceElement::Setup(CAbsRace* race) {
  CAbsRace* owner = race != nullptr ? race : m_pRace;
  m_pSession = owner != nullptr ? static_cast<SessionRaceElement*>(owner->GetSessionElement()) : nullptr;
}

// ---- life cycle -------------------------------------------------------------------------------

SessionRaceElement::SessionRaceElement() { m_Results.Reserve(CAbsRace::kMaxVehicles); }

// The nodes are given back here and not in Deactivate, so the session can still raise its events
// between the two.
SessionRaceElement::~SessionRaceElement() {
  EventRegistry* events = EventRegistry::GetInstance();
  for (EventRegistry::EventNode*& node : m_Events) {
    events->ReleaseNode(node);
    node = nullptr;
  }
}

// The state handler is subscribed here and not in Activate, so race state changes arrive before
// the element is activated. The base Init runs first.
void SessionRaceElement::Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  m_FsmHandler.Bind(this, &SessionRaceElement::TakeFsmStateChanged);
  m_FsmHandler.Subscribe("Race/FSM/StateChanged");
  KIV::MetadataRegistry::AddEntry(kSessionRegistryName, this, GetMetadata());
}

int SessionRaceElement::Release(CAbsRace* race) {
  RaceElement::Release(race);
  KIV::MetadataRegistry::RemoveEntry(kSessionRegistryName);
  return 0;
}

// Settings of another class, or none, leave the current record as it is instead of resetting it to
// 0.
float SessionRaceElement::ConfiguredLapRecord() const {
  const auto* settings = dynamic_cast<const Settings*>(m_pSettings);
  return settings != nullptr ? settings->LapRecord : m_fCurrentLapRecord;
}

// Binds handlers, fetches the event nodes, resets the clock and fills the standings in participant
// order. The entries are appended, so a second call without Deactivate between them would list
// riders twice.
void SessionRaceElement::Activate(void*) {
  m_StartHandler.Bind(this, &SessionRaceElement::TakeRaceStart);
  m_StartHandler.Subscribe("Race/LifeTime/Start");
  m_EndHandler.Bind(this, &SessionRaceElement::TakeRaceEnd);
  m_EndHandler.Subscribe("Race/LifeTime/End");
  m_EndLapHandler.Bind(this, &SessionRaceElement::TakeEndLap);
  m_EndLapHandler.Subscribe("Race/Vehicle/EndLap");
  m_RemoteEndLapHandler.Bind(this, &SessionRaceElement::TakeRemoteEndLap);
  m_RemoteEndLapHandler.Subscribe("Race/Vehicle/RemoteEndLap");
  m_PostEndLapHandler.Bind(this, &SessionRaceElement::TakePostEndLap);
  m_PostEndLapHandler.Subscribe("Race/Vehicle/PostEndLap");
  m_RestartHandler.Bind(this, &SessionRaceElement::TakeRestart);
  m_RestartHandler.Subscribe("Race/LifeTime/Restart");
  m_LapGeneratedHandler.Bind(this, &SessionRaceElement::TakeLapGenerated);
  m_LapGeneratedHandler.Subscribe("Race/ResultGenerator/LapTimeGenerated");

  EventRegistry* events = EventRegistry::GetInstance();
  for (int i = 0; i < kDeclaredEventCount; ++i) events->AssignNode(m_Events[i], kSessionEventPaths[i]);

  m_fCurrentSessionTime = 0.0f;
  m_fRawRaceTime = 0.0f;
  if (m_pSettings != nullptr) m_fCurrentLapRecord = ConfiguredLapRecord();
  if (m_pRace != nullptr) {
    for (int i = 0; i < m_pRace->GetParticipantCount(); ++i) {
      // The standings hold the race's own data pointers, not copies. Participants without data are
      // left out, so an index in m_Results need not match a participant index.
      if (CAbsVehicleData* data = m_pRace->GetVehicleData(i)) m_Results.PushBack(data);
    }
  }
}

// Clearing the standings drops the pointers without deleting the data, and lets the next Activate
// fill the list from empty.
int SessionRaceElement::Deactivate(void*) {
  m_StartHandler.Leave();
  m_EndHandler.Leave();
  m_EndLapHandler.Leave();
  m_PostEndLapHandler.Leave();
  m_Results.Clear();
  return 0;
}

// The state is a single 16-bit value. With fewer bits left the stream is marked as failed and the
// old record stays.
void SessionRaceElement::ReadState(NET::BitStream& stream) {
  if (stream.HasFailed() || stream.GetRemainingBits() < 16) {
    stream.MarkFailed();
    return;
  }
  m_fCurrentLapRecord = HalfToFloat(stream.ReadUInt16());
}

// The record travels as a half float, which is coarse for lap times: from 64 to 128 seconds the
// steps are 1/16 s. A record of 83.456 therefore arrives as 83.4375.
void SessionRaceElement::WriteState(NET::BitStream& stream) {
  KIV::uint32 bits;
  // FloatToHalf takes the float's bit pattern, and memcpy reads it without breaking the aliasing
  // rules.
  std::memcpy(&bits, &m_fCurrentLapRecord, sizeof bits);
  stream.WriteUInt16(FloatToHalf(bits));
}

// An event whose node is null is dropped silently.
void SessionRaceElement::Raise(DeclaredEvent event, const KIV::Metadata::Class* paramClass, void* params) {
  if (m_Events[event] != nullptr) m_Events[event]->Fire(paramClass, params);
}

// ---- clock ------------------------------------------------------------------------------------

int SessionRaceElement::Update(const StepInfo* step) {
  CAbsRace* race = m_pRace;
  // Both the clock and the countdown stand still before the start and after the race has ended, so
  // a countdown left over cannot end the race a second time.
  if (race == nullptr || !race->RaceStarted || race->EndRace || race->EndRaceInBox) return 0;
  m_fRawRaceTime = race->RaceTime;
  m_fCurrentSessionTime = RoundTo3Decimals(m_fRawRaceTime);
  // The raw timer is counted down and the rounded one is derived from it, so rounding errors do
  // not add up over many steps. A missing step counts as 0 seconds.
  if (m_fEndRaceTimerRaw > 0.0f) {
    const float dt = step != nullptr ? step->fDeltaTime : 0.0f;
    m_fEndRaceTimerRaw = std::max(0.0f, m_fEndRaceTimerRaw - dt);
    m_fEndRaceTimer = RoundTo3Decimals(m_fEndRaceTimerRaw);
  }
  // Exactly 0 means the countdown has just run out, and -1 means none is running. With 0.010 s
  // left and a step of 0.016 s, max gives 0, the rounded timer is 0 and the race ends. Both timers
  // then go to -1, so the next step does not end it again.
  if (m_fEndRaceTimer == 0.0f) {
    m_fEndRaceTimer = m_fEndRaceTimerRaw = -1.0f;
    EndCurrentRace();
    Raise(kEndRaceTimerEnd, nullptr, nullptr);
  }
  return 0;
}

// Moves the clock forward; a negative dt is ignored, though 0 still raises the event.
void SessionRaceElement::SkipTime(float dt) {
  if (dt < 0.0f) return;
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  // The time is added to the race's clock because Update copies from it. Adding to the session's
  // copy alone would be lost at the next step.
  race->RaceTime += dt;
  m_fRawRaceTime = race->RaceTime;
  m_fCurrentSessionTime = RoundTo3Decimals(m_fRawRaceTime);
  CAbsRace::RaceEventParams params;
  params.fTime = dt;
  Raise(kTimeSkipped, CAbsRace::RaceEventParams::GetMetadata(), &params);
}

// ---- race events ------------------------------------------------------------------------------

bool SessionRaceElement::IsOwnRaceCurrent() const {
  const CAbsRace* current = GetCurrentRace();
  return m_pRace == nullptr || current == nullptr || current == m_pRace;
}

void SessionRaceElement::TakeFsmStateChanged(RaceFsm::RaceFsmEventParams& params) {
  if (IsOwnRaceCurrent()) OnRaceFsmStateChanged(params);
}
void SessionRaceElement::TakeRaceStart(CAbsRace::RaceEventParams& params) {
  if (IsOwnRaceCurrent()) OnRaceStartEvent(params);
}
void SessionRaceElement::TakeRaceEnd(CAbsRace::RaceEventParams& params) {
  if (IsOwnRaceCurrent()) OnRaceEnded(params);
}
void SessionRaceElement::TakeEndLap(CAbsRace::EndLapEventParams& params) {
  if (IsOwnRaceCurrent()) OnVehicleEndLap(params);
}
void SessionRaceElement::TakeRemoteEndLap(CAbsRace::EndLapEventParams& params) {
  if (IsOwnRaceCurrent()) OnRemoteVehicleEndLap(params);
}
void SessionRaceElement::TakePostEndLap(CAbsRace::EndLapEventParams& params) {
  if (IsOwnRaceCurrent()) OnVehiclePostEndLap(params);
}
void SessionRaceElement::TakeRestart() {
  if (IsOwnRaceCurrent()) OnRaceRestarted();
}
void SessionRaceElement::TakeLapGenerated(CAbsRace::EndLapEventParams& params) {
  if (IsOwnRaceCurrent()) OnLapTimeGenerated(params);
}

// The standings are sorted and numbered before OnRaceStarted runs, so that step can rely on valid
// places.
void SessionRaceElement::OnRaceStartEvent(CAbsRace::RaceEventParams& params) {
  m_fRawRaceTime = 0.0f;
  m_fCurrentSessionTime = 0.0f;
  UpdateStandings();
  OnRaceStarted(params);
}

void SessionRaceElement::OnRaceEnded(CAbsRace::RaceEventParams& params) {
  Raise(kSessionEnd, CAbsRace::RaceEventParams::GetMetadata(), &params);
}

void SessionRaceElement::OnVehiclePostEndLap(CAbsRace::EndLapEventParams& params) {
  Raise(kSessionPostEndLap, CAbsRace::EndLapEventParams::GetMetadata(), &params);
}

// Stops a running countdown by setting both timers to -1, and puts back the record from the
// settings, dropping one set during the previous run. Listeners hear of the restart after that.
void SessionRaceElement::OnRaceRestarted() {
  m_fRawRaceTime = 0.0f;
  m_fCurrentSessionTime = 0.0f;
  m_fEndRaceTimer = m_fEndRaceTimerRaw = -1.0f;
  if (m_pSettings != nullptr) m_fCurrentLapRecord = ConfiguredLapRecord();
  Raise(kSessionRestart, nullptr, nullptr);
}

// The events go out from the narrowest to the widest: rider, session, record. The flags must be
// worked out beforehand, because this method changes the record that IsNewLapRecord compares with.
void SessionRaceElement::RaiseBestLapEvents(CAbsRace::EndLapEventParams& params, CAbsVehicleData* data,
                                            bool personalBest, bool sessionBest, bool lapRecord) {
  const KIV::Metadata::Class* cls = CAbsRace::EndLapEventParams::GetMetadata();
  if (personalBest) Raise(kVehicleBestLapUpdated, cls, &params);
  if (sessionBest) Raise(kBestLapUpdated, cls, &params);
  if (lapRecord) {
    // Stored before the event is raised, so a listener that reads the record gets the new one.
    if (data != nullptr && data->Results != nullptr) m_fCurrentLapRecord = data->Results->fBestLap;
    Raise(kLapRecordUpdated, cls, &params);
  }
}

// Closes a lap for a rider of this race. It decides whether the lap counts and whether it may be a
// best lap, updates the results, and then raises the session's events with the completed params.
void SessionRaceElement::OnVehicleEndLap(CAbsRace::EndLapEventParams& params) {
  if (m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr) return;
  CAbsVehicleResults* results = data->Results;
  // Sent before the lap is judged, so it also goes out for laps that do not count.
  m_pRace->NotifyPointer(206, data);

  const int lapCounter = SessionLapCounter(data->Vehicle);
  // A lap number already in the results does not count again: with the counter at 3 and iLap at 3,
  // a repeated event takes the else branch below.
  const bool counts = data->ValidLap && lapCounter != results->iLap;
  const Config* config = GetSessionConfig();
  const bool validateFirst = config == nullptr || config->ValidateFirstLap;
  const bool storeAI = config == nullptr || config->StoreAIBestLap;
  // Three things bar a lap from being a best: a counter below 2 while ValidateFirstLap is off, the
  // NoBestLap mark, and an AI rider while StoreAIBestLap is off. The lap itself still counts.
  // Without a config, the first lap and AI laps are allowed.
  const bool mayBeBest =
      !((!validateFirst && lapCounter < 2) || data->NoBestLap || (SessionIsAI(data) && !storeAI));
  params.lapValid = counts;

  bool personalBest = false;
  bool sessionBest = false;
  bool lapRecord = false;
  if (counts) {
    const bool remote = SessionIsRemote(data);
    // EndLap stands first in the condition so that it runs for remote riders too. Their best lap
    // is left alone here, since OnRemoteVehicleEndLap handles it.
    if (results->EndLap(mayBeBest, true) && !remote) {
      // The old best must be saved before it is overwritten, and both must be set before the two
      // checks, because IsNewSessionBestLap reads the backup for this rider and compares it with
      // the new best.
      results->fBestLapBackup = results->fBestLap;
      results->fBestLap = results->fPrevLapTime;
      lapRecord = IsNewLapRecord(data);
      sessionBest = IsNewSessionBestLap(data);
      personalBest = true;
    }
    params.lapTime = results->fPrevLapTime;
    SessionLineLog().Info("rider %d: lap %d in %.3f s", data->Index, static_cast<int>(results->iLap),
                          static_cast<double>(results->fPrevLapTime));
    // Offline, notification 203 goes out for each counted lap. Online it is sent here for local
    // riders, with 207 added; for remote ones OnRemoteVehicleEndLap sends it.
    if (!m_pRace->IsOnlineRace()) {
      m_pRace->NotifyPointer(203, data);
    } else if (!remote) {
      m_pRace->NotifyPointer(203, data);
      m_pRace->Notify(207, 0);
    }
  } else {
    // A lap that does not count is wiped, and the valid flag is set again so that the next lap
    // starts with a fresh chance.
    data->ValidLap = true;
    results->fPreciseLapTime = 0.0f;
    results->fLapTime = 0.0f;
  }
  params.bestPersonalLap = personalBest;
  Raise(kSessionEndLap, CAbsRace::EndLapEventParams::GetMetadata(), &params);
  RaiseBestLapEvents(params, data, personalBest, sessionBest, lapRecord);
  // The mark covers one lap. It is cleared last, after the best lap rule has read it and the
  // listeners have run.
  data->NoBestLap = false;
}

// The same work for a lap reported by a remote rider. Validity, lap number and the personal best
// claim come from the params instead of the local lap counter and config rules.
void SessionRaceElement::OnRemoteVehicleEndLap(CAbsRace::EndLapEventParams& params) {
  if (m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr) return;
  CAbsVehicleResults* results = data->Results;
  const bool counts = params.lapValid && params.lap != results->iLap;
  bool personalBest = false;
  bool sessionBest = false;
  bool lapRecord = false;
  if (counts) {
    if (results->EndLap(params.bestPersonalLap, true)) {
      results->fBestLapBackup = results->fBestLap;
      results->fBestLap = results->fPrevLapTime;
      lapRecord = IsNewLapRecord(data);
      sessionBest = IsNewSessionBestLap(data);
      personalBest = true;
    }
  } else {
    data->ValidLap = true;
    results->fPreciseLapTime = 0.0f;
    results->fLapTime = 0.0f;
  }
  m_pRace->NotifyPointer(203, data);
  // Session listeners see this flag as false for remote laps. The best lap events below use the
  // local flags, so they still go out.
  params.bestPersonalLap = false;
  Raise(kSessionEndLap, CAbsRace::EndLapEventParams::GetMetadata(), &params);
  RaiseBestLapEvents(params, data, personalBest, sessionBest, lapRecord);
  data->NoBestLap = false;
}

// Writes no lap times itself: the rider's fBestLap and fBestLapBackup must already be set when
// this event arrives. The lap record is checked whatever the personal best flag says, the session
// best only when it is set.
void SessionRaceElement::OnLapTimeGenerated(CAbsRace::EndLapEventParams& params) {
  if (m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Results == nullptr) return;
  const bool lapRecord = IsNewLapRecord(data);
  bool sessionBest = false;
  if (params.bestPersonalLap) sessionBest = IsNewSessionBestLap(data);
  RaiseBestLapEvents(params, data, params.bestPersonalLap, sessionBest, lapRecord);
}

// ---- best laps --------------------------------------------------------------------------------

bool SessionRaceElement::IsNewLapRecord(CAbsVehicleData* data) const {
  if (data == nullptr || data->Results == nullptr) return false;
  // A record of 0 or less means there is none yet, so the first best lap takes it. Otherwise the
  // lap must be strictly faster: 61.2 against a record of 61.2 is not a new one.
  return !(m_fCurrentLapRecord > 0.0f) || m_fCurrentLapRecord > data->Results->fBestLap;
}

// Compares the rider's new best with the fastest earlier lap of the session. Laps of 0 or less
// mean no time and are skipped, and the starting value means a first lap has to be under 3600 s.
bool SessionRaceElement::IsNewSessionBestLap(CAbsVehicleData* data) const {
  if (data == nullptr || data->Results == nullptr) return false;
  float best = 3600.0f;
  for (const CAbsVehicleData* entry : m_Results) {
    if (entry == nullptr || entry->Results == nullptr) continue;
    // The rider's own entry already holds the new lap, so its backup is used. Say the rider
    // improves from 62.0 to 61.0 while another has 61.5: best becomes 61.5, and 61.5 > 61.0 is
    // true. With the new value instead, best would be 61.0 and the check would fail.
    const float lap = entry == data ? entry->Results->fBestLapBackup : entry->Results->fBestLap;
    if (lap > 0.0f && lap < best) best = lap;
  }
  return best > data->Results->fBestLap;
}

// ---- standings --------------------------------------------------------------------------------

void SessionRaceElement::UpdateStandings() { SortResults(m_pStandingsComparison); }

// Sorts the standings and then writes each rider's place into its results. Without a comparison
// the order stays, but the places are still numbered.
void SessionRaceElement::SortResults(StandingsComparison compare) {
  // A stable insertion sort: at most 29 entries, and it stays in bounds whatever the comparison
  // answers (values may come from peers, so no strict ordering is assumed).
  if (compare != nullptr) {
    for (int i = 1; i < m_Results.Count(); ++i) {
      CAbsVehicleData* entry = m_Results[i];
      int j = i;
      // An entry moves up only while the comparison puts it before its neighbour, so riders that
      // tie keep their previous order.
      while (j > 0 && compare(entry, m_Results[j - 1])) {
        m_Results[j] = m_Results[j - 1];
        --j;
      }
      m_Results[j] = entry;
    }
  }
  for (int i = 0; i < m_Results.Count(); ++i) {
    // Places count from 0; the log in RunFinishSequence adds 1 for the reader.
    if (m_Results[i] != nullptr && m_Results[i]->Results != nullptr) m_Results[i]->Results->iPos = i;
  }
}

// The unsigned position needs one bounds check: a caller's -1 turns into a huge number and gives
// null.
CAbsVehicleData* SessionRaceElement::GetStandingsEntry(unsigned position) const {
  return position < static_cast<unsigned>(m_Results.Count()) ? m_Results[static_cast<int>(position)] : nullptr;
}

CAbsVehicleResults* SessionRaceElement::GetStandingsResults(unsigned position) const {
  CAbsVehicleData* data = GetStandingsEntry(position);
  return data != nullptr ? data->Results : nullptr;
}

// ---- finishing --------------------------------------------------------------------------------

CAbsVehicleData* SessionRaceElement::DataOf(CZL_BaseVehicle* vehicle) const {
  if (vehicle == nullptr || m_pRace == nullptr) return nullptr;
  CAbsVehicleData* data = m_pRace->GetVehicleDataOf(vehicle);
  return data != nullptr && data->Vehicle == vehicle && data->Results != nullptr ? data : nullptr;
}

void SessionRaceElement::FinishVehicle(CZL_BaseVehicle* vehicle) {
  CAbsVehicleData* data = DataOf(vehicle);
  if (data == nullptr || data->Results->bFinish) return;
  // Set before the sequence runs, so a listener that finishes the same vehicle again returns at
  // the check above.
  data->Results->bFinish = true;
  RunFinishSequence(data);
  OnVehicleFinished(vehicle);
}

// Expects data with a vehicle and results, which DataOf ensures. The order matters to listeners:
// PreFinished comes before the standing score is frozen, and Finished after it. Both events share
// one params object.
void SessionRaceElement::RunFinishSequence(CAbsVehicleData* data) {
  CZL_BaseVehicle* vehicle = data->Vehicle;
  if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle)) play->FinishRace();
  CAbsRace::VehicleEventParams params(data->Index, data->GetParticipantHashId());
  Raise(kPreFinished, CAbsRace::VehicleEventParams::GetMetadata(), &params);
  const CAbsRace* race = GetCurrentRace();
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (CZL_PlayManager* standings = vehicles != nullptr ? CZL_PlayManager::Existing(*vehicles) : nullptr) {
    // The place is read after the PreFinished listeners have run, so a change they make to it is
    // the one that is frozen.
    standings->FreezeStandingScore(data->Results->iPos, vehicle);
  }
  SessionLineLog().Info("rider %d finishes: place %d, %d lap(s), race time %.3f s", data->Index,
                        static_cast<int>(data->Results->iPos) + 1, static_cast<int>(data->Results->iLap),
                        static_cast<double>(data->Results->fRaceTime));
  if (CAbsRace* current = GetCurrentRace()) current->NotifyPointer(201, data);
  Raise(kFinished, CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// A race already ended is left alone, so repeated calls have no further effect.
void SessionRaceElement::EndRaceOnce() {
  if (m_pRace != nullptr && !m_pRace->EndRace) m_pRace->EndRaceNow(true);
}

void SessionRaceElement::EndCountdown() {
  m_fEndRaceTimer = m_fEndRaceTimerRaw = -1.0f;
  EndCurrentRace();
}

// Decides what a human's finish means for the race: start the countdown, leave things as they are,
// or end at once. AI finishes change nothing.
void SessionRaceElement::OnVehicleFinished(CZL_BaseVehicle* vehicle) {
  CAbsRace* current = GetCurrentRace();
  if (current == nullptr || current->EndRace || current->EndRaceInBox || vehicle == nullptr) return;
  CAbsVehicleData* data = current->GetVehicleDataOf(vehicle);
  if (SessionIsAI(data) || (vehicle->GetConfig() != nullptr && vehicle->GetConfig()->IsAI())) return;
  const Config* config = GetSessionConfig();
  const float configured = config != nullptr ? config->MultiplayerEndRaceTimer : -1.0f;
  CZL_BaseVehicleManager* manager = current->GetVehicleManager();
  const int count = manager != nullptr ? manager->GetVehicleCount() : 0;
  // Looks for another vehicle to wait for, passing over AI riders and those with the 0x100 physics
  // flag. Without a configured time above 0 none qualifies, so the first human finish ends the
  // race.
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* other = manager->GetItem(i);
    if (other == nullptr || other == vehicle) continue;
    if (other->GetConfig() != nullptr && other->GetConfig()->IsAI()) continue;
    const CZL_PhysicsComponent* physics = other->GetPhysicsComponent();
    if (physics != nullptr && (physics->m_uiFlags & 0x100) != 0) continue;
    if (!(configured > 0.0f)) continue;
    const CAbsVehicleResults* results = data != nullptr ? data->Results : nullptr;
    // A running countdown is not started again by a later finisher, and a rider with a black flag
    // or a wreck does not start one. In both cases the race goes on.
    if (m_fEndRaceTimer > 0.0f || (results != nullptr && (results->bBlackFlag || results->bWreck))) return;
    // With 30 configured, both timers become 30 and Update counts them down. The raw value must be
    // set as well, since Update derives the rounded one from it.
    m_fEndRaceTimerRaw = configured;
    m_fEndRaceTimer = RoundTo3Decimals(configured);
    Raise(kEndRaceTimerStart, nullptr, nullptr);
    return;
  }
  EndCountdown();
}

// ---- race states ------------------------------------------------------------------------------

void SessionRaceElement::OnRaceFsmStateChanged(RaceFsm::RaceFsmEventParams& params) {
  CAbsRace* current = GetCurrentRace();
  if (current == nullptr || current->GetLocalHumans().IsEmpty()) return;
  CAbsVehicleData* first = current->GetLocalHumans()[0];
  CZL_BaseVehicle* vehicle = first != nullptr ? first->Vehicle : nullptr;
  if (vehicle == nullptr || !RaceAISide::HasAIComponent(*vehicle)) return;
  // Function statics, so the names are turned into ids once and not at each state change.
  static const CObjectId s_game("Game");
  static const CObjectId s_beforeSemaphore("BeforeSemaphore");
  static const CObjectId s_box("BoxState");
  if (params.newState == s_game) {
    if (RaceAISide::GetStartFlag(*vehicle)) {
      const Config* config = GetSessionConfig();
      // Online races use start mode 2 whatever the config says; offline it takes
      // ForceRunningStart, and otherwise the mode is 1.
      const bool running = (config != nullptr && config->ForceRunningStart) || current->IsOnlineRace();
      RaceAISide::SetStartMode(*vehicle, running ? 2 : 1);
    }
  } else if (params.newState == s_beforeSemaphore) {
    RaceAISide::SetStartMode(*vehicle, 0);
  } else if (params.newState == s_box) {
    RaceAISide::OnBox(*vehicle);
  }
}

// ---- reflection -------------------------------------------------------------------------------

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SessionRaceElement::GetMetadata() {
  using E = SessionRaceElement;
  // The 5 matches the number of properties added below, so adding one means changing both. The
  // names are the keys under which the members are described.
  return DescribeClass<E, 5>({"SessionRaceElement", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddArray<CAbsVehicleData*>("Results", offsetof(E, m_Results), sizeof(E::m_Results));
                               p.Add<GReal>("CurrentSessionTime", offsetof(E, m_fCurrentSessionTime), sizeof(GReal));
                               p.Add<GReal>("LengthFromStartToFinishLine", offsetof(E, m_fLengthFromStartToFinishLine),
                                            sizeof(GReal));
                               p.Add<GReal>("CurrentLapRecord", offsetof(E, m_fCurrentLapRecord), sizeof(GReal));
                               // This is the remaining, rounded countdown. The property of the
                               // same name in the config is the configured length.
                               p.Add<GReal>("MultiplayerEndRaceTimer", offsetof(E, m_fEndRaceTimer), sizeof(GReal));
                             });
}

KIV::Metadata::Class* SessionRaceElement::Config::GetMetadata() {
  using C = SessionRaceElement::Config;
  return DescribeClass<C, 4>(
      {"SessionRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GBool>("StoreAIBestLap", offsetof(C, StoreAIBestLap), sizeof(GBool));
        p.Add<GReal>("MultiplayerEndRaceTimer", offsetof(C, MultiplayerEndRaceTimer), sizeof(GReal));
        p.Add<GBool>("ForceRunningStart", offsetof(C, ForceRunningStart), sizeof(GBool));
        p.Add<GBool>("ValidateFirstLap", offsetof(C, ValidateFirstLap), sizeof(GBool));
      });
}

KIV::Metadata::Class* RankingRaceElement::GetMetadata() {
  using E = RankingRaceElement;
  return DescribeClass<E, 1>({"RankingRaceElement", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* RankingRaceElement::Config::GetMetadata() {
  using C = RankingRaceElement::Config;
  return DescribeClass<C, 1>(
      {"RankingRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedSessionRaceElementClasses[];
// A const array is local to its file by default; the extern declaration above gives this one
// external linkage.
const KIV::Metadata::Class* const g_forcedSessionRaceElementClasses[] = {
    SessionRaceElement::GetMetadata(),
    SessionRaceElement::Config::GetMetadata(),
    RankingRaceElement::GetMetadata(),
    RankingRaceElement::Config::GetMetadata()};

#pragma GCC diagnostic pop
