/*
 * Keeps a race in step between the machines of an online session: it holds one Entry per listed
 * rider, sends out what happens to the riders run here and applies what other machines report
 * about theirs. SetupParticipants builds the entries, phantoms and replicated objects, and
 * RegisterHandlers walks those entries, so it has to come second. Local race events then leave as
 * messages, and the matching message methods check and apply them on the other side. Laps and
 * results go to the host, who forwards them, while sector and box messages are broadcast directly.
 * Finishers gather in m_Finished, and the host closes the results once every entry is in it.
 */
#include "online/race/NetRaceMng.h"

#include <algorithm>
#include <cmath>

#include "genericlib/math/GVector.h"
#include "gamelib/race/RaceSettings.h"
#include "kiv/core/LogContext.h"
#include "net/SynchronizableMessages.h"
#include "online/OnlineManagerBase.h"
#include "online/race/NetRaceAccess.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/sync/SyncPhantom.h"
#include "online/sync/SyncVehicle.h"
#include "vehicle/VehicleCfg.h"

namespace ONLINE {

namespace {

// The log context is built on first use, so it does not depend on the order in which static
// objects of other files are constructed.
const KIV::LogContext& RaceLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

// One slot shared by the whole program. While it is empty, SetupParticipants falls back to
// MakeReplicatedObject.
NetRaceMng::ObjectMaker& TestObjectMaker() {
  static NetRaceMng::ObjectMaker maker;
  return maker;
}

// The race type whose valid laps need a best lap and the event's own flag.
constexpr int kRaceTypeOnlineTimeAttack = 24;

// The %llx format needs exactly unsigned long long, whatever type KIV::uint64 is built on.
unsigned long long RaceHex(KIV::uint64 value) { return static_cast<unsigned long long>(value); }

}  // namespace

void NetRaceMng::SetObjectMakerForTests(ObjectMaker maker) { TestObjectMaker() = std::move(maker); }

// Returns true on the one step that reaches the limit, then the timer stops itself, so a caller
// can act on the result without remembering that it did. A negative direction counts up to
// m_fUpper, any other counts down to m_fLower. Counting up to 5.0 from 4.9 with dt 0.2 gives 5.1,
// which is clamped to 5.0 and returns true; the next call returns false because the timer is no
// longer active.
bool NetRaceMng::Timer::Advance(float dt) {
  if (!m_bActive) return false;
  if (m_Direction < 0) {
    m_fValue += dt;
    if (m_fValue < m_fUpper) return false;
    m_fValue = m_fUpper;
  } else {
    m_fValue -= dt;
    if (m_fValue > m_fLower) return false;
    m_fValue = m_fLower;
  }
  m_bActive = false;
  return true;
}

NetRaceMng::NetRaceMng(OnlineManagerBase* onlineManager, INetRaceOnlineAccess* race)
    : GameOnlineManagerBase(onlineManager, race) {
  m_LongPreFinish.m_fUpper = kLongPreFinish;
  m_ShortPreFinish.m_fUpper = kShortPreFinish;
  m_ClosingTimer.m_fUpper = kClosingTime;
}

// The two constructors do not delegate to each other, so a timer limit added to one has to be
// added to the other as well.
NetRaceMng::NetRaceMng(OnlineSessionBase* session, INetRaceOnlineAccess* race) : GameOnlineManagerBase(session, race) {
  m_LongPreFinish.m_fUpper = kLongPreFinish;
  m_ShortPreFinish.m_fUpper = kShortPreFinish;
  m_ClosingTimer.m_fUpper = kClosingTime;
}

NetRaceMng::~NetRaceMng() {
  // The replicated objects go before anything else, because they hold pointers to this object's
  // prediction world and phantom table and callbacks that capture this.
  ClearParticipants();
  // The handlers were bound to this object's methods. Leaving the events here keeps a later race
  // event from calling into a destroyed object.
  m_PreFinishedHandler.Leave();
  m_ExitPitHandler.Leave();
  m_EnterPitHandler.Leave();
  m_PostEndLapHandler.Leave();
  m_CheckpointHandler.Leave();
  m_TimeExpiredHandler.Leave();
  m_AllReadyHandler.Leave();
  // The session, the manager and the race can each be absent, so each is tested before this object
  // is taken off its observer list.
  if (OnlineSessionBase* session = GetSession()) session->RemoveObserver(this);
  if (m_pOnlineManager != nullptr) m_pOnlineManager->RemoveObserver(this);
  if (m_pRace != nullptr && m_pRace->GetRaceObject() != nullptr) m_pRace->GetRaceObject()->RemoveObserver(this);
}

// ---- participants

void NetRaceMng::SetupParticipants(const CAbsRaceSettings& settings) {
  // A second setup starts from an empty table, otherwise the old entries would leak and their
  // replicated objects would stay registered.
  ClearParticipants();
  m_Synchronizer.Bind(this, std::min(settings.Partecipant.Count(), kMaxEntries));
  m_bAllowVehicleCollision = settings.AllowVehicleCollision;
  m_bTimeAttackRace = static_cast<int>(settings.RaceType) == kRaceTypeOnlineTimeAttack;

  OnlineSessionBase* session = GetSession();
  // Zero stands for an unknown host, which is why the id is tested against 0 before it is compared
  // with a player's.
  const KIV::uint64 hostId = session != nullptr ? session->GetHostId() : 0;
  const int listed = settings.Partecipant.Count();
  if (listed > kMaxEntries) {
    RaceLog().Warning("the race lists %d participants, the online race takes %d: the others get no entry", listed,
                     kMaxEntries);
  }
  int created = 0;
  for (int i = 0; i < listed && i < kMaxEntries; ++i) {
    const CVehicleCfg* cfg = settings.Partecipant[i];
    // An empty slot in the settings leaves a null entry at the same index. Indices therefore keep
    // matching the settings list, and loops over m_Entries have to test for null.
    if (cfg == nullptr) continue;
    Entry* entry = new Entry();
    entry->m_Id.m_PlayerId = cfg->m_PlayerInfo.m_ParticipantKey;
    entry->m_Id.m_AI = cfg->m_PlayerInfo.m_bComputerControlled || cfg->IsAI() ? 1 : 0;
    // Entry index and vehicle index both equal the position in the settings list.
    entry->m_Index = i;
    entry->m_Vehicle = i;
    entry->m_LocalPlayer = cfg->m_PlayerInfo.LocalPlayer;
    entry->m_LocalReplica = cfg->m_PlayerInfo.LocalReplica;
    entry->m_Human = cfg->IsHuman();
    entry->m_Result.m_Key = entry->m_Id;
    // The results belong to the race and are only pointed to here; m_Kept is this object's own
    // copy of them. Without a race the pointer is null and StoreResult works on m_Kept alone.
    entry->m_pRaceResults = m_pRace != nullptr ? m_pRace->GetResults(i) : nullptr;
    if (entry->m_pRaceResults != nullptr) entry->m_Kept = *entry->m_pRaceResults;
    m_Entries[i] = entry;
    // The first local player in the list becomes the local entry; further ones keep their
    // m_LocalPlayer mark but do not replace it.
    if (entry->m_LocalPlayer && m_LocalEntry < 0) m_LocalEntry = i;
    if (hostId != 0 && !entry->IsAI() && entry->m_Id.m_PlayerId == hostId) {
      m_HostEntry = i;
      m_HostId = hostId;
    }
    ++created;
  }
  // This is the number of slots, including null ones, so it can be larger than the number of
  // entries created.
  m_EntryCount = std::min(listed, kMaxEntries);

  // Riders listed after the simulated vehicles and ghosts are shown as phantoms. With 12 entries,
  // 1 vehicle and no ghosts, the phantom count is 11 and the loop below adds riders 1 to 11.
  const int simulated = settings.NumVehicles + settings.NumGhosts;
  m_PhantomCount = m_EntryCount > simulated ? m_EntryCount - simulated : 0;
  // The prediction world and the phantom table are prepared before the replicated objects are made
  // further down, since those receive pointers to both.
  if (m_pRace != nullptr) {
    m_PredictionWorld.Create(m_pRace->GetTerrain(), m_pRace->GetFixedTimeStep(), settings.UseFullEvolvePredictedWorld,
                             settings.UseInputPrediction);
    m_PredictionWorld.SetSpline(m_pRace->GetMainSpline());
  }
  m_Phantoms.Setup(m_EntryCount, m_pRace);
  const float initial = m_pRace != nullptr ? m_pRace->GetInitialDistanceFromEnd() : 999999.0f;
  // The lower bound is held at 0 so that a negative sum in the settings cannot index before the
  // table.
  for (int i = std::max(simulated, 0); i < m_EntryCount; ++i) {
    Entry* entry = m_Entries[i];
    if (entry == nullptr) continue;
    m_Phantoms.AddRider(i, entry->m_Id.m_PlayerId, entry->m_Id.m_AI, settings.Partecipant[i], entry->m_pRaceResults, initial);
  }

  // When the host is not among the listed human riders, the loop above may have left m_HostId
  // unset; the session's host id then owns the AI riders.
  const KIV::uint64 ownerOfAI = m_HostId != 0 ? m_HostId : hostId;
  for (int i = 0; i < m_EntryCount; ++i) {
    Entry* entry = m_Entries[i];
    if (entry == nullptr) continue;
    // An AI rider is owned by the host's machine and a human by his own player id. As all AI
    // riders share one owner id, a serial number is needed to tell their keys apart; humans use 0.
    entry->m_SyncKey.m_uOwnerId = entry->IsAI() ? ownerOfAI : entry->m_Id.m_PlayerId;
    entry->m_SyncKey.m_uSerialWord = entry->IsAI() ? m_Synchronizer.NextSerial() : 0;
    std::unique_ptr<Synchronizable> object =
        TestObjectMaker() ? TestObjectMaker()(entry->m_SyncKey, entry->m_SyncKey.m_uOwnerId)
                          : MakeReplicatedObject(*entry, settings.OnlineRealVehicles);
    if (object == nullptr) continue;
    // The plain pointer is taken before ownership moves into the synchroniser and is used only if
    // AddObject accepted the object, because a refused one may already be gone.
    Synchronizable* raw = object.get();
    if (m_Synchronizer.AddObject(std::move(object))) raw->Start();
  }
  m_Finished.clear();
  // Room for every created entry, so that registering finishers during the race does not have to
  // reallocate.
  m_Finished.reserve(static_cast<size_t>(created));
}

void NetRaceMng::RegisterHandlers(const CAbsRaceSettings& settings) {
  (void)settings;
  m_PreFinishedHandler.Bind(this, &NetRaceMng::OnPreFinished);
  m_PreFinishedHandler.Subscribe("Race/Vehicle/PreFinished");
  m_ExitPitHandler.Bind(this, &NetRaceMng::OnExitPit);
  m_ExitPitHandler.Subscribe("Race/Vehicle/ExitPit");
  m_EnterPitHandler.Bind(this, &NetRaceMng::OnEnterPit);
  m_EnterPitHandler.Subscribe("Race/Vehicle/EnterPit");
  m_PostEndLapHandler.Bind(this, &NetRaceMng::OnPostEndLap);
  m_PostEndLapHandler.Subscribe("Race/Session/Vehicle/PostEndLap");
  m_CheckpointHandler.Bind(this, &NetRaceMng::OnPassedCheckpoint);
  m_CheckpointHandler.Subscribe("Race/Vehicle/PassedCheckpoint");
  m_TimeExpiredHandler.Bind(this, &NetRaceMng::OnTimeExpired);
  m_TimeExpiredHandler.Subscribe("Race/Session/TimeExpired");
  m_AllReadyHandler.Bind(this, &NetRaceMng::OnAllReadyToStart);
  m_AllReadyHandler.Subscribe("Race/Online/AllReadyToStart");

  OnlineSessionBase* session = GetSession();
  ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  const float initial = m_pRace != nullptr ? m_pRace->GetInitialDistanceFromEnd() : 999999.0f;
  // Players found missing are collected first and handled after the loop. OnParticipantLeft can
  // make up results and check whether they are complete, which needs every entry to be set up
  // already.
  std::vector<KIV::uint64> gone;
  for (int i = 0; i < m_EntryCount; ++i) {
    Entry* entry = m_Entries[i];
    if (entry == nullptr) continue;
    if (entry->m_pRaceResults != nullptr) entry->m_pRaceResults->fRealDistanceFromEnd = initial;
    if (!entry->m_LocalPlayer) m_Phantoms.EnablePhantom(entry->m_Vehicle, true);
    // Set even for a player who turns out to be gone: OnParticipantLeft deactivates the vehicle
    // and makes up a result only while this flag is still set.
    entry->m_Flags |= kFlagConnected;
    // AI riders, the local player and local replicas have no remote connection that could be
    // missing.
    if (entry->IsAI() || entry->m_LocalPlayer || entry->m_LocalReplica) continue;
    // A player whose connection is gone already is treated as having left.
    const bool listed = matchMaker != nullptr && matchMaker->GetEntry(entry->m_Id.m_PlayerId) != nullptr;
    if (session == nullptr || !listed || !session->GetPlayerData(entry->m_Id.m_PlayerId)) {
      gone.push_back(entry->m_Id.m_PlayerId);
    }
  }
  // Registered before the missing players are processed, because OnParticipantLeft passes each of
  // them on to the AI migration.
  m_AIMigration.Register();
  for (KIV::uint64 id : gone) OnParticipantLeft(id);
  m_StartSync.Initialise(this);
  m_Phantoms.PlaceOnGrid(initial);
  m_Phase = kPhaseIdle;

  using Exec = NET::MsgExecutor<NetRaceMng>;
  RegisterMessage(kMsgRaceOnGrid, new Exec(this, &NetRaceMng::OnGridMessage));
  RegisterMessage(kMsgRaceBegin, new Exec(this, &NetRaceMng::OnBeginMessage));
  RegisterMessage(kMsgRacePause, new Exec(this, &NetRaceMng::OnPauseMessage));
  RegisterMessage(kMsgRaceResume, new Exec(this, &NetRaceMng::OnResumeMessage));
  RegisterMessage(kMsgRaceRespawn, new Exec(this, &NetRaceMng::OnRespawnMessage));
  RegisterMessage(kMsgRaceSector, new Exec(this, &NetRaceMng::OnSectorMessage));
  RegisterMessage(kMsgRaceLap, new Exec(this, &NetRaceMng::OnLapMessage));
  RegisterMessage(kMsgRaceResult, new Exec(this, &NetRaceMng::OnResultMessage));
  RegisterMessage(kMsgRaceAllResults, new Exec(this, &NetRaceMng::OnAllResultsMessage));
  RegisterMessage(kMsgRaceFinishLap, new Exec(this, &NetRaceMng::OnFinishLapMessage));
  RegisterMessage(kMsgRaceAIOwnership, new Exec(this, &NetRaceMng::OnOwnershipMessage));
  RegisterMessage(kMsgRaceEnterBox, new Exec(this, &NetRaceMng::OnEnterBoxMessage));
  RegisterMessage(kMsgRaceExitBox, new Exec(this, &NetRaceMng::OnExitBoxMessage));
}

void NetRaceMng::ClearParticipants() {
  // The replicated objects use the prediction world and the phantom table: they go first.
  m_Synchronizer.RemoveAll();
  // The order of this teardown matters: users go before what they use, and m_Finished is emptied
  // before the entries are deleted because it holds plain pointers to them.
  m_AIMigration.Clear();
  m_Phantoms.Clear();
  m_PredictionWorld.Destroy();
  m_Finished.clear();
  // The entries are owned here through plain pointers. Each slot is set to null after the delete,
  // so clearing twice, as a setup followed by the destructor does, deletes nothing a second time.
  for (Entry*& entry : m_Entries) {
    delete entry;
    entry = nullptr;
  }
  m_EntryCount = 0;
  m_LocalEntry = -1;
  m_HostEntry = -1;
}

// Chooses how a rider is replicated: as a full vehicle when the settings ask for real ones,
// otherwise as a phantom. The vehicle pointer is null when there is no race.
std::unique_ptr<Synchronizable> NetRaceMng::MakeReplicatedObject(const Entry& entry, bool realVehicles) {
  CZL_BaseVehicle* vehicle = m_pRace != nullptr ? m_pRace->GetVehicle(entry.m_Vehicle) : nullptr;
  const KIV::uint64 owner = entry.m_SyncKey.m_uOwnerId;
  if (realVehicles) {
    auto object = std::make_unique<SyncVehicle>(entry.m_SyncKey, owner, vehicle, &m_PredictionWorld);
    const int index = entry.m_Index;
    // The callback captures the index rather than the entry and looks it up on each call, so it
    // never holds a pointer to a deleted entry. An empty slot answers as neither connected nor
    // halted.
    object->SetEntryQuery([this, index] {
      const Entry* now = GetEntry(index);
      SyncVehicle::EntryState state;
      state.m_bConnected = now != nullptr && now->IsConnected();
      state.m_bHalted = now != nullptr && now->Has(kFlagHalted);
      return state;
    });
    object->SetBroadcaster([this](NET::BitStream& stream) { return Broadcast(stream, kRaceDeliveryReliable); });
    return object;
  }
  // Only the local player's object gets the actual vehicle. The others get null and work with the
  // phantom table through their entry index.
  return std::make_unique<SyncPhantom>(entry.m_SyncKey, owner, entry.m_LocalPlayer ? vehicle : nullptr, &m_PredictionWorld,
                                       &m_Phantoms, entry.m_Index);
}

NetRaceMng::Entry* NetRaceMng::FindParticipant(const NetParticipantKey& id) const {
  for (int i = 0; i < m_EntryCount; ++i) {
    if (m_Entries[i] != nullptr && m_Entries[i]->m_Id.Matches(id)) return m_Entries[i];
  }
  return nullptr;
}

NetRaceMng::Entry* NetRaceMng::FindByVehicle(int vehicle) const {
  for (int i = 0; i < m_EntryCount; ++i) {
    if (m_Entries[i] != nullptr && m_Entries[i]->m_Vehicle == vehicle) return m_Entries[i];
  }
  return nullptr;
}

// True for the local player and also for AI riders this machine currently drives, since OwnerOf
// follows the replicated object's owner. Without a local entry nothing counts as owned.
bool NetRaceMng::IsOwnedLocally(const Entry& entry) const {
  const Entry* local = GetLocalEntry();
  return local != nullptr && OwnerOf(entry) == local->m_Id.m_PlayerId;
}

// Without a race the events are taken; with one, they count only while it is the current race.
bool NetRaceMng::TakesRaceEvents() const { return m_pRace == nullptr || m_pRace->IsCurrentRace(); }

// The binary search works because m_Finished is kept sorted by pointer address, not by finishing
// order. std::less is used because a plain < between pointers to separate objects has no
// guaranteed order.
bool NetRaceMng::IsFinished(const Entry* entry) const {
  return std::binary_search(m_Finished.begin(), m_Finished.end(), entry, std::less<const Entry*>());
}

// Messages count once OnAllReadyToStart has set m_bStartAccepted and while the race is counting
// down, running or in the box. Handlers that ask this drop an early or late message but still
// report it as handled.
bool NetRaceMng::AcceptsMessages() const {
  if (!m_bStartAccepted || m_pRace == nullptr) return false;
  const int state = m_pRace->GetRaceState();
  return state == ERaceState_SemaphoreCounting || state == ERaceState_RaceStarted || state == ERaceState_InBox;
}

float NetRaceMng::GetDistanceFromEnd(int entry) const {
  const CAbsVehicleResults* results = GetParticipantData(entry);
  return results != nullptr ? results->fDistanceFromEnd : 0.0f;
}

CAbsVehicleResults* NetRaceMng::GetParticipantData(int entry) const {
  const Entry* found = GetEntry(entry);
  return found != nullptr ? found->m_pRaceResults : nullptr;
}

// The local player is read from vehicle 0 whatever his entry index. A vehicle index at or past the
// race's vehicle count has no simulated vehicle, so the phantom table answers. The output is
// zeroed first, so a failed call leaves a defined position.
bool NetRaceMng::GetParticipantPosition(int entry, KIV::GVector3& out) const {
  const Entry* found = GetEntry(entry);
  out.SetZero();
  if (found == nullptr || m_pRace == nullptr) return false;
  if (found->m_LocalPlayer) return m_pRace->GetVehiclePosition(0, out);
  if (found->m_Vehicle >= m_pRace->GetVehicleCount()) {
    return m_Phantoms.GetPosition(found->m_Vehicle, out);
  }
  return m_pRace->GetVehiclePosition(found->m_Vehicle, out);
}

// ---- per frame

void NetRaceMng::Update(float dt) {
  // This counter is the clock that OnHostFrame compares with the host's frame numbers. It has to
  // rise once per frame and is set back to 0 at the start moment.
  ++m_Frame;
  IObject* race = m_pRace != nullptr ? m_pRace->GetRaceObject() : nullptr;
  // Advance stands first in the condition so that the timer runs on even when there is no race
  // object to notify.
  if (m_LongPreFinish.Advance(dt) && race != nullptr) race->Notify(kNoteLongPreFinish, 0);
  if (m_ShortPreFinish.Advance(dt) && race != nullptr) race->Notify(kNoteShortPreFinish, 0);
  // The time budget for prediction is renewed before the synchroniser runs, so each frame starts
  // with a full one.
  m_PredictionWorld.SetFrameBudget(PredictionWorld::kBudgetMicroseconds);
  m_Synchronizer.Update(dt);
  m_AIMigration.Tick();
  m_StartSync.Update(dt);
}

void NetRaceMng::ApplyReceivedStates(float dt) {
  // Received states are applied first, so the phantoms are updated from this frame's data rather
  // than the last one's.
  m_Synchronizer.ApplyReceived(dt);
  const Entry* local = GetLocalEntry();
  if (AcceptsMessages() && local != nullptr && local->m_Started) {
    m_Phantoms.UpdateAll(static_cast<KIV::uint32>(m_Frame), dt);
  }
  if (!m_ClosingTimer.m_bActive || m_pRace == nullptr) return;
  // Once the race is ending, the closing timer stands still and no further results are made up.
  if (m_pRace->GetFlag(INetRaceOnlineAccess::kEndRace) || m_pRace->GetFlag(INetRaceOnlineAccess::kEndRaceInBox)) return;
  // The timer advances on every machine because Advance comes first, but only the host goes on to
  // make up results; two machines inventing them could disagree.
  if (!m_ClosingTimer.Advance(dt) || !m_bIsHost) return;
  // Results never arrived: whoever has not finished gets a made-up result.
  for (int i = 0; i < m_EntryCount; ++i) {
    // The loop runs over the entries and not over m_Finished, because MakeUpResult inserts into
    // m_Finished and would invalidate an iterator into it.
    Entry* entry = m_Entries[i];
    if (entry == nullptr || IsFinished(entry)) continue;
    RaceLog().Info("closing the results: participant %llx has none", RaceHex(entry->m_Id.m_PlayerId));
    MakeUpResult(*entry);
  }
}

void NetRaceMng::SendStates(float dt) {
  // Distances are refreshed for vehicles still racing, even if nothing is sent below. Finished
  // vehicles are skipped and keep the distance they ended with.
  if (m_pRace != nullptr && !m_pRace->GetFlag(INetRaceOnlineAccess::kEndRace) &&
      !m_pRace->GetFlag(INetRaceOnlineAccess::kEndRaceInBox)) {
    const int vehicles = m_pRace->GetVehicleCount();
    for (int vehicle = 0; vehicle < vehicles; ++vehicle) {
      const CAbsVehicleResults* results = m_pRace->GetResults(vehicle);
      if (results != nullptr && !results->bFinish) m_pRace->RefreshDistances(vehicle);
    }
  }
  // State goes out only while messages are accepted, the session is in game and more than one
  // active human remains. If one of two humans leaves, the count drops to 1 and sending stops,
  // however many AI riders are still racing.
  if (!AcceptsMessages() || GetSessionState() != kMMInGame || GetParticipantCount() <= 1) return;
  m_Synchronizer.SendStep(dt);
}

// ---- synchroniser's access

int NetRaceMng::GetSessionState() {
  OnlineSessionBase* session = GetSession();
  ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  return matchMaker != nullptr ? static_cast<int>(matchMaker->GetState()) : 0;
}

// The active humans: connected, not AI, not a local replica.
int NetRaceMng::GetParticipantCount() {
  int count = 0;
  for (int i = 0; i < m_EntryCount; ++i) {
    const Entry* entry = m_Entries[i];
    if (entry != nullptr && entry->IsConnected() && !entry->IsAI() && !entry->m_LocalReplica) ++count;
  }
  return count;
}

KIV::uint64 NetRaceMng::GetLocalPlayerId() {
  const Entry* local = GetLocalEntry();
  return local != nullptr ? local->m_Id.m_PlayerId : 0;
}

// AI riders are left out because they have no machine of their own to send to; their owner is
// reached through his own entry.
bool NetRaceMng::IsTimedDestination(int entry) {
  const Entry* found = GetEntry(entry);
  return found != nullptr && found->IsConnected() && !found->m_LocalPlayer && !found->IsAI();
}

bool NetRaceMng::HasLocalStarted() {
  const Entry* local = GetLocalEntry();
  return local != nullptr && local->m_Started;
}

int NetRaceMng::FindSenderEntry(KIV::uint64 sender) {
  NetParticipantKey key;
  key.m_PlayerId = sender;
  const Entry* entry = FindParticipant(key);
  return entry != nullptr ? entry->m_Index : -1;
}

void NetRaceMng::OnHostFrame(KIV::uint32 hostFrame) {
  // The host's frame counter is the reference, so the host has no offset to measure.
  if (m_bIsHost) return;
  OnlineSessionBase* session = GetSession();
  const ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  // Without a match maker the round trip is taken as 0, meaning no correction for travel time.
  const KIV::uint32 rtt = matchMaker != nullptr ? matchMaker->GetHostRoundTrip() : 0;
  if (!UpdateClockOffset(hostFrame, static_cast<KIV::uint32>(m_Frame), rtt)) {
    RaceLog().Info("host frame %u is before the last one it sent (%u): the late batch does not move the clock",
                   hostFrame, GetHostFrame());
  }
}

bool NetRaceMng::IsKnownPlayer(KIV::uint64 player) {
  OnlineSessionBase* session = GetSession();
  ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  return matchMaker != nullptr && matchMaker->GetEntry(player) != nullptr;
}

bool NetRaceMng::GetDestinationPosition(int entry, KIV::GVector3& out) {
  const Entry* found = GetEntry(entry);
  if (found == nullptr || m_pRace == nullptr) return false;
  // A rider without a simulated vehicle is answered with vehicle 0's position, unlike in
  // GetParticipantPosition, which asks the phantom table. With one simulated vehicle, a rider on
  // vehicle 5 gives the position of vehicle 0.
  const int vehicle = found->m_Vehicle < m_pRace->GetVehicleCount() ? found->m_Vehicle : 0;
  return m_pRace->GetVehiclePosition(vehicle, out);
}

bool NetRaceMng::SendToParticipant(int entry, const NET::BitStream& stream, int deliveryMode) {
  // The base class is handed a copy, as the caller's stream is const. If copying fails, nothing is
  // sent and the caller gets false.
  NET::BitStream copy;
  if (!copy.CopyFrom(stream)) return false;
  return GameOnlineManagerBase::SendToParticipant(copy, entry, deliveryMode);
}

// ---- notifications

void NetRaceMng::OnNotify(IObject* source, int code, int value) {
  IObject* race = m_pRace != nullptr ? m_pRace->GetRaceObject() : nullptr;
  // The null test is needed because race is null when there is no race, and a null source would
  // then compare equal to it.
  if (source != nullptr && source == race) {
    switch (code) {
      case kNoteRaceChanged: OnRaceStateChanged(value); break;
      // When extra time ends, the outstanding results get kClosingTime to arrive; after that
      // ApplyReceivedStates lets the host make up the missing ones.
      case kNoteExtraTimeEnded: m_ClosingTimer.Start(); break;
      case kNoteRespawnStarted:
      case kNoteWaitingRespawn: SendControl(kMsgRaceRespawn, kRaceDeliveryReliable); break;
      default: break;
    }
    return;
  }
  OnlineSessionBase* session = GetSession();
  if (source == nullptr || source != session) return;
  switch (code) {
    case kNoteGameEnded:
      m_Phase = kPhaseOver;
      Notify(kNoteSessionOver, 0);
      break;
    case kNoteOnGrid: OnLocalOnGrid(); break;
    default: break;
  }
}

void NetRaceMng::OnNotifyPointer(IObject* source, int code, const void* value) {
  if (source == nullptr || source != GetSession() || value == nullptr) return;
  // For this code the value points to the id of the lost player, and it is read at once rather
  // than kept.
  if (code == kNotePlayerLost) OnParticipantLeft(*static_cast<const KIV::uint64*>(value));
}

void NetRaceMng::OnRaceStateChanged(int state) {
  // Other race states need nothing here. At the start every entry is marked as started, which
  // ApplyReceivedStates and HasLocalStarted rely on.
  if (state != ERaceState_RaceStarted) return;
  m_Phantoms.PlaceOnGrid(m_pRace != nullptr ? m_pRace->GetInitialDistanceFromEnd() : 999999.0f);
  m_Phase = kPhaseRacing;
  for (int i = 0; i < m_EntryCount; ++i) {
    Entry* entry = m_Entries[i];
    if (entry == nullptr) continue;
    entry->m_Started = true;
    if (!entry->m_LocalPlayer) m_Phantoms.EnablePhantom(entry->m_Vehicle, true);
  }
  // The host's own start is the signal for the others: OnBeginMessage accepts it from the host
  // alone.
  if (m_bIsHost) SendControl(kMsgRaceBegin, kRaceDeliveryReliable);
}

void NetRaceMng::OnLocalOnGrid() {
  // The flag and the note for the local rider are set here directly; the other machines do the
  // same for him in OnGridMessage when the message arrives.
  if (Entry* local = GetLocalEntry()) local->m_Flags |= kFlagOnGrid;
  BeginStartSync(1);
  SendControl(kMsgRaceOnGrid, kRaceDeliveryReliable);
  Notify(kNoteReachedGrid, m_LocalEntry);
}

void NetRaceMng::BeginStartSync(int value) {
  m_Phase = kPhaseStartSync;
  m_StartSync.Begin(value);
}

void NetRaceMng::OnStartMoment(int value) {
  // The peers' frame counters start together, so the host's frame numbers in its state batches
  // measure how far this peer's clock runs ahead or behind.
  m_Frame = 0;
  Notify(kNoteStartMoment, value);
}

void NetRaceMng::EnableAIMigration() { m_AIMigration.Arm(); }

// ---- leaving

void NetRaceMng::Leave() {
  // With a session the manager does the leaving. Without one no session can report the end of the
  // game, so the phase and the note are set here directly.
  if (OnlineManagerBase* manager = m_pOnlineManager; manager != nullptr && manager->GetSession() != nullptr) {
    manager->Leave();
    m_Phase = kPhaseLeft;
    return;
  }
  m_Phase = kPhaseOver;
  Notify(kNoteSessionOver, 0);
}

void NetRaceMng::DeactivateAbsentParticipants() {
  for (int i = 0; i < m_EntryCount; ++i) {
    Entry* entry = m_Entries[i];
    // An absent rider is taken out of both the race and the phantom table, because either of them
    // may be the one showing him.
    if (entry == nullptr || entry->m_LocalPlayer || entry->IsConnected()) continue;
    if (m_pRace != nullptr) m_pRace->DeactivateVehicle(entry->m_Vehicle);
    m_Phantoms.EnablePhantom(entry->m_Vehicle, false);
  }
}

bool NetRaceMng::RefreshHost() {
  OnlineSessionBase* session = GetSession();
  if (session == nullptr) return false;
  const KIV::uint64 hostId = session->GetHostId();
  const bool isHost = session->IsHost();
  // Returns true only on a real change, which OnParticipantLeft uses to decide whether the start
  // synchronisation and the results need another look. Without a session the last known host stays
  // in place.
  if (hostId == m_HostId && isHost == m_bIsHost) return false;
  m_HostId = hostId;
  m_bIsHost = isHost;
  // Stays at -1 when the new host is not riding in this race.
  m_HostEntry = -1;
  for (int i = 0; i < m_EntryCount; ++i) {
    const Entry* entry = m_Entries[i];
    if (entry != nullptr && !entry->IsAI() && entry->m_Id.m_PlayerId == hostId) m_HostEntry = i;
  }
  RaceLog().Info("the race's host is now %llx%s", RaceHex(hostId), isHost ? " (this machine)" : "");
  return true;
}

void NetRaceMng::OnParticipantLeft(KIV::uint64 playerId) {
  NetParticipantKey key;
  key.m_PlayerId = playerId;
  Entry* entry = FindParticipant(key);
  if (entry == nullptr) return;
  // A host that left leaves its place to the session's new host, who closes the results and takes
  // over the AI riders the old host drove (so the new host is known first).
  const bool hostChanged = RefreshHost();
  m_AIMigration.OnParticipantLeft(playerId);
  // The connected flag makes this part run once per player, so a second report of the same
  // departure changes nothing here.
  if (entry->IsConnected()) {
    if (m_pRace != nullptr) m_pRace->DeactivateVehicle(entry->m_Vehicle);
    // Cleared before the result is made up: RegisterFinished starts the extra time countdown only
    // for a connected entry, and a departure must not start it.
    entry->m_Flags &= ~kFlagConnected;
    RaceLog().Info("participant %llx left the race", RaceHex(playerId));
    // A rider who finished before leaving keeps his result: only the others are made up.
    if (!m_bResultsFinal && !IsFinished(entry)) {
      // Takes over what the rider has achieved so far; MakeUpResult then overwrites just the race
      // time and the two end flags.
      if (entry->m_pRaceResults != nullptr) entry->m_Result.FillFrom(*entry->m_pRaceResults);
      MakeUpResult(*entry);
    }
  }
  if (hostChanged) {
    m_StartSync.OnHostChanged();
    // The new host may already hold every result while the old one left before closing them.
    // Nobody else would come to finish, so the check is repeated here.
    CheckResultsComplete();
  }
}

// ---- finishing

void NetRaceMng::StoreResult(Entry& entry) {
  // The key is rewritten from the entry, so a result that came from elsewhere cannot carry another
  // rider's identity into the table.
  entry.m_Result.m_Key = entry.m_Id;
  if (entry.m_pRaceResults != nullptr) {
    entry.m_Result.WriteInto(*entry.m_pRaceResults);
    entry.m_Kept = *entry.m_pRaceResults;
  } else {
    entry.m_Result.WriteInto(entry.m_Kept);
  }
}

void NetRaceMng::MakeUpResult(Entry& entry) {
  // A race time of -1 together with bDisconnected marks a result nobody reported. The mark matters
  // later: such results do not count as a first finisher, and OnResultMessage lets a real result
  // from a still connected rider replace one.
  entry.m_Result.fRaceTime = -1.0f;
  entry.m_Result.bDisconnected = true;
  entry.m_Result.bFinish = true;
  StoreResult(entry);
  m_Phantoms.EnablePhantom(entry.m_Vehicle, false);
  RegisterFinished(entry);
}

void NetRaceMng::RegisterFinished(Entry& entry) {
  if (m_pRace != nullptr && !m_pRace->IsInExtraTime() && entry.IsConnected()) {
    // This looks at the finishers before the new one is added, so only the first real result
    // starts the countdown. If one rider left earlier and has a made-up result, the next rider to
    // cross the line still finds no reported result and starts it; the one after him does not.
    const bool reported = std::any_of(m_Finished.begin(), m_Finished.end(),
                                      [](const Entry* done) { return !done->m_Result.bDisconnected; });
    if (!reported) m_pRace->StartExtraTimeCountdown();
  }
  if (m_pRace != nullptr) m_pRace->FreezeStandingsScore(entry.m_Vehicle);
  // Inserting at the lower bound keeps the order IsFinished depends on, and the comparison before
  // it keeps an entry from being listed twice when a made-up result is replaced.
  const auto at = std::lower_bound(m_Finished.begin(), m_Finished.end(), &entry, std::less<const Entry*>());
  if (at == m_Finished.end() || *at != &entry) m_Finished.insert(at, &entry);
  CheckResultsComplete();
  if (m_pRace != nullptr && m_pRace->GetRaceObject() != nullptr) {
    m_pRace->GetRaceObject()->Notify(kNoteRegisteredFinished, entry.m_Index);
  }
}

void NetRaceMng::CheckResultsComplete() {
  // Only the host decides that the results are complete, and only once. The other machines wait
  // for OnAllResultsMessage.
  if (!m_bIsHost || m_bResultsFinal) return;
  int present = 0;
  // Null slots are not counted, since they can never finish. With 6 slots of which 1 is empty, the
  // results close at the fifth finisher.
  for (int i = 0; i < m_EntryCount; ++i) present += m_Entries[i] != nullptr ? 1 : 0;
  if (static_cast<int>(m_Finished.size()) < present) return;
  if (m_pRace != nullptr) {
    IObject* race = m_pRace->GetRaceObject();
    if (m_pRace->HasExtraTimeCountdownRun() && race != nullptr) race->Notify(kNoteExtraTimeEnded, 0);
    m_pRace->SetResultsComplete();
  }
  m_bResultsFinal = true;
}

void NetRaceMng::SendResult(const Entry& entry) {
  NET::BitStream stream;
  if (!WriteRaceMessage(kMsgRaceResult, entry.m_Result, stream)) return;
  // A rider's machine tells the host, and the host tells everyone. OnResultMessage does the
  // forwarding.
  if (m_bIsHost) {
    Broadcast(stream, kRaceDeliveryReliable);
  } else {
    SendToHost(stream, kRaceDeliveryReliable);
  }
}

void NetRaceMng::ReportFinish(Entry& entry) {
  // The order matters: the race's figures are copied, the key and finish flag are set over them,
  // and the result is stored and sent before registering, because RegisterFinished can close the
  // results on the host.
  if (entry.m_pRaceResults != nullptr) entry.m_Result.FillFrom(*entry.m_pRaceResults);
  entry.m_Result.m_Key = entry.m_Id;
  entry.m_Result.bFinish = true;
  StoreResult(entry);
  SendResult(entry);
  RegisterFinished(entry);
}

void NetRaceMng::OnPreFinished(CAbsRace::VehicleEventParams& params) {
  if (!TakesRaceEvents()) return;
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  // A repeated event for a rider who has already finished is dropped, so his result is neither
  // sent twice nor changed.
  if (entry == nullptr || IsFinished(entry)) return;
  if (entry->IsAI()) {
    // Every machine may see an AI rider cross the line, but only the one that drives him reports
    // it.
    if (!IsOwnedLocally(*entry)) return;
    ReportFinish(*entry);
    return;
  }
  if (!entry->m_LocalPlayer) return;
  ReportFinish(*entry);
  // The two delays before the finish notes, and the camera choice, follow the local player's own
  // finish and not that of an AI rider.
  m_LongPreFinish.Start();
  m_ShortPreFinish.Start();
  if (m_pRace != nullptr) m_pRace->SelectFinisherCameras(entry->m_Vehicle);
}

void NetRaceMng::OnTimeExpired() {
  if (!TakesRaceEvents()) return;
  if (m_pRace == nullptr || m_pRace->IsInExtraTime()) return;
  // Time ran out before anyone reported a result, so the countdown starts here instead of in
  // RegisterFinished. Made-up results do not count, as there.
  const bool reported = std::any_of(m_Finished.begin(), m_Finished.end(),
                                    [](const Entry* done) { return !done->m_Result.bDisconnected; });
  if (!reported) m_pRace->StartExtraTimeCountdown();
}

void NetRaceMng::OnAllReadyToStart() {
  if (TakesRaceEvents()) m_bStartAccepted = true;
}

void NetRaceMng::BroadcastAllResults() {
  if (!m_bIsHost) return;
  // The results are written in entry order with no count and no index. OnAllResultsMessage reads
  // them back by walking its own entries the same way, so both sides need the same list with the
  // same empty slots.
  NET::BitStream stream = NET::BitStream::BitStreamSized(3392);
  stream.WriteUInt8(kMsgRaceAllResults);
  for (int i = 0; i < m_EntryCount; ++i) {
    if (m_Entries[i] != nullptr) m_Entries[i]->m_Result.Serialize(stream);
  }
  if (!stream.HasFailed()) Broadcast(stream, kRaceDeliveryReliable);
}

void NetRaceMng::ApplyRemoteResults() {
  for (int i = 0; i < m_EntryCount; ++i) {
    Entry* entry = m_Entries[i];
    // OnAllResultsMessage only fills m_Result; this step carries it into the race's results. The
    // local player is skipped and keeps the figures his own race produced.
    if (entry != nullptr && !entry->m_LocalPlayer) StoreResult(*entry);
  }
}

// ---- laps and checkpoints

void NetRaceMng::OnPostEndLap(CAbsRace::EndLapEventParams& params) {
  if (!TakesRaceEvents()) return;
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  if (entry == nullptr || !IsLocalSide(*entry) || entry->m_pRaceResults == nullptr) return;
  const CAbsVehicleResults& results = *entry->m_pRaceResults;
  // Online time attack needs a positive best lap and the event's flag; every other race type asks
  // the race itself and counts the lap as invalid when there is none.
  const bool valid = m_bTimeAttackRace ? (results.fBestLap > 0.0f && params.lapValid)
                                       : (m_pRace != nullptr && m_pRace->IsLapValid(entry->m_Vehicle));
  if (!valid) return;
  SNetLapResult lap;
  // The index of the lap just ended, counted from 0: with iLap at 3, the times come from history
  // slot 2. With iLap at 0 the index is -1, no history is read and the message goes out with its
  // initial times, which OnLapMessage accepts. An index past the history is not sent.
  lap.m_Lap = results.iLap - 1;
  if (lap.m_Lap >= SNetRaceResult::kLaps) return;
  if (lap.m_Lap >= 0) {
    lap.m_LapTime = results.fLapTimeHistory[lap.m_Lap];
    lap.m_LapEndRaceTime = results.m_LapEndRaceTime[lap.m_Lap];
  }
  lap.m_Key = entry->m_Id;
  lap.m_Valid = 1;
  NET::BitStream stream;
  if (!WriteRaceMessage(kMsgRaceLap, lap, stream)) return;
  if (m_bIsHost) {
    Broadcast(stream, kRaceDeliveryReliable);
  } else {
    SendToHost(stream, kRaceDeliveryReliable);
  }
}

void NetRaceMng::OnPassedCheckpoint(CAbsRace::CheckpointEventParams& params) {
  if (!TakesRaceEvents()) return;
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  if (entry == nullptr || !IsLocalSide(*entry) || entry->m_pRaceResults == nullptr) return;
  SNetSectorResult sector;
  sector.m_Checkpoint = params.checkpoint;
  sector.m_EventTime = params.checkpointLapTime;
  sector.fRaceTime = entry->m_pRaceResults->fRaceTime;
  sector.fDistanceFromEnd = entry->m_pRaceResults->fDistanceFromEnd;
  sector.m_Key = entry->m_Id;
  NET::BitStream stream;
  // Sectors are broadcast to everyone directly, since OnSectorMessage does not forward them as
  // OnLapMessage does for laps.
  if (WriteRaceMessage(kMsgRaceSector, sector, stream)) Broadcast(stream, kRaceDeliveryReliable);
}

void NetRaceMng::OnRemoteEndLap(const CAbsRace::EndLapEventParams& params, int lap) {
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  if (entry == nullptr || entry->m_pRaceResults == nullptr) return;
  entry->m_Kept = *entry->m_pRaceResults;
  // The kept copy moves only forward, so a lap reported twice is not counted twice. With iLap at 2
  // and lap 4 reported, the counter is set to 3 and EndLap closes that lap, skipping the one that
  // was missed.
  if (params.lapValid && entry->m_Kept.iLap < lap) {
    entry->m_Kept.iLap = lap - 1;
    entry->m_Kept.EndLap(true, true);
  }
  // The rider is done when the kept lap number equals the race's lap count, or with any lap once
  // the chequered flag has been shown.
  if (m_pRace != nullptr &&
      (entry->m_Kept.iLap == m_pRace->GetLapCount() || m_pRace->GetFlag(INetRaceOnlineAccess::kChequeredFlagShown))) {
    m_pRace->MarkFinished(entry->m_Vehicle);
  }
}

void NetRaceMng::OnRemoteCheckpoint(const CAbsRace::CheckpointEventParams& params, int checkpoint) {
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  if (entry == nullptr || entry->m_pRaceResults == nullptr) return;
  const CAbsVehicleResults& race = *entry->m_pRaceResults;
  // The current times are copied before the split is set, so the kept copy is up to date at that
  // point. A checkpoint outside the sector range refreshes the times and sets no split.
  entry->m_Kept.fRaceTime = race.fRaceTime;
  entry->m_Kept.fLapTime = race.fLapTime;
  if (checkpoint >= 0 && checkpoint < SNetRaceResult::kSectors) entry->m_Kept.SetSplit(checkpoint);
}

void NetRaceMng::BroadcastLapCount() {
  if (m_pRace == nullptr) return;
  MsgRaceFinishLap message;
  message.m_FinishLap = m_pRace->GetCurrentFinishLap();
  NET::BitStream stream;
  if (WriteRaceMessage(kMsgRaceFinishLap, message, stream)) Broadcast(stream, kRaceDeliveryReliable);
}

// ---- pause and box

void NetRaceMng::SetHalted(Entry& entry, bool halted) {
  // Used for other riders' pause and resume; the local player goes through PauseLocal and
  // ResumeLocal, which also send the message.
  if (halted) {
    entry.m_Flags |= kFlagHalted;
  } else {
    entry.m_Flags &= ~kFlagHalted;
  }
  // Only simulated vehicles have collisions to switch. Resuming restores the race's own setting,
  // so a race without vehicle collisions does not gain them after a pause.
  if (m_pRace != nullptr && entry.m_Vehicle < m_pRace->GetVehicleCount()) {
    m_pRace->SetVehicleCollisions(entry.m_Vehicle, halted ? false : m_bAllowVehicleCollision);
  }
}

void NetRaceMng::PauseLocal() {
  Entry* local = GetLocalEntry();
  // Pausing while already halted does nothing, so the message and the note go out once per pause.
  // ResumeLocal has the opposite test.
  if (local == nullptr || local->Has(kFlagHalted)) return;
  local->m_Flags |= kFlagHalted;
  if (m_pRace != nullptr) m_pRace->SetLocalHalted(true);
  SendControl(kMsgRacePause, kRaceDeliveryReliable);
  if (m_pRace != nullptr && m_pRace->GetRaceObject() != nullptr) m_pRace->GetRaceObject()->Notify(kNoteLocalPause, 0);
}

void NetRaceMng::ResumeLocal() {
  Entry* local = GetLocalEntry();
  if (local == nullptr || !local->Has(kFlagHalted)) return;
  local->m_Flags &= ~kFlagHalted;
  if (m_pRace != nullptr) m_pRace->SetLocalHalted(false);
  SendControl(kMsgRaceResume, kRaceDeliveryReliable);
  if (m_pRace != nullptr && m_pRace->GetRaceObject() != nullptr) m_pRace->GetRaceObject()->Notify(kNoteLocalResume, 0);
}

void NetRaceMng::SendExitBox(const NetParticipantKey& id) {
  Entry* entry = FindParticipant(id);
  if (entry == nullptr) return;
  // Leaving the box lifts the halt as well, because SendEnterBox sets both flags together.
  entry->m_Flags &= ~(kFlagHalted | kFlagInBox);
  // The message names the rider, unlike pause and resume, which apply to the sender. One machine
  // can therefore report its AI riders too.
  MsgRaceBox message;
  message.m_AI = id.IsAI();
  message.m_PlayerId = id.m_PlayerId;
  NET::BitStream stream;
  if (WriteRaceMessage(kMsgRaceExitBox, message, stream)) Broadcast(stream, kRaceDeliveryReliable);
}

void NetRaceMng::SendEnterBox(const NetParticipantKey& id) {
  Entry* entry = FindParticipant(id);
  if (entry == nullptr) return;
  entry->m_Flags |= kFlagHalted | kFlagInBox;
  MsgRaceBox message;
  message.m_AI = id.IsAI();
  message.m_PlayerId = id.m_PlayerId;
  NET::BitStream stream;
  if (WriteRaceMessage(kMsgRaceEnterBox, message, stream)) Broadcast(stream, kRaceDeliveryReliable);
}

void NetRaceMng::OnExitPit(CAbsRace::VehicleEventParams& params) {
  if (!TakesRaceEvents()) return;
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  // Only the machine that runs the rider reports his box visits; the others learn of them from the
  // message.
  if (entry != nullptr && IsLocalSide(*entry)) SendExitBox(entry->m_Id);
}

void NetRaceMng::OnEnterPit(CAbsRace::VehicleEventParams& params) {
  if (!TakesRaceEvents()) return;
  Entry* entry = FindByVehicle(params.m_iVehicleIndex);
  if (entry != nullptr && IsLocalSide(*entry)) SendEnterBox(entry->m_Id);
}

// ---- receiving

NetRaceMng::Entry* NetRaceMng::SenderEntry(KIV::uint64 sender, const char* message) const {
  NetParticipantKey key;
  key.m_PlayerId = sender;
  Entry* entry = FindParticipant(key);
  if (entry == nullptr) RaceLog().Warning("%s from %llx refused: no participant of the race", message, RaceHex(sender));
  return entry;
}

bool NetRaceMng::FromHost(KIV::uint64 sender, const char* message) const {
  // While the host is unknown, with an id of 0, every message reserved to the host is refused,
  // even one whose sender id is 0.
  if (m_HostId != 0 && sender == m_HostId) return true;
  RaceLog().Warning("%s from %llx refused: only the race's host sends it", message, RaceHex(sender));
  return false;
}

NetRaceMng::Entry* NetRaceMng::RemoteEntry(const NetParticipantKey& key, KIV::uint64 sender, const char* message,
                                            bool& ignored) const {
  // A null return has two meanings, told apart by this flag. True means there was nothing to do
  // and the message counts as handled; false means it was refused. The callers return the flag as
  // their own result. When a client reports a lap and the host broadcasts it, the client gets its
  // own lap back and ignores it.
  ignored = false;
  Entry* entry = FindParticipant(key);
  if (entry == nullptr) {
    RaceLog().Warning("%s from %llx refused: participant %llx is not in the race", message, RaceHex(sender),
                      RaceHex(key.m_PlayerId));
    return nullptr;
  }
  // The host's forward of what this peer reported comes back here: this peer knows it already.
  if (entry->m_LocalPlayer || IsOwnedLocally(*entry)) {
    ignored = true;
    return nullptr;
  }
  // Only the rider's own machine reports him, and the host forwards: nobody speaks for another.
  if (sender != m_HostId && sender != OwnerOf(*entry)) {
    RaceLog().Warning("%s from %llx refused: that machine does not ride participant %llx", message, RaceHex(sender),
                      RaceHex(key.m_PlayerId));
    return nullptr;
  }
  return entry;
}

KIV::uint64 NetRaceMng::OwnerOf(const Entry& entry) const {
  // The replicated object knows the present owner, which can differ from the key's after an AI
  // rider has moved to another machine. The owner stored in the key is used when no object exists.
  if (const Synchronizable* object = m_Synchronizer.FindObject(entry.m_SyncKey)) return object->GetOwner();
  return entry.m_SyncKey.m_uOwnerId;
}

bool NetRaceMng::OnGridMessage(KIV::uint64 sender) {
  Entry* entry = SenderEntry(sender, "grid message");
  if (entry == nullptr) return false;
  entry->m_Flags |= kFlagOnGrid;
  Notify(kNoteReachedGrid, entry->m_Index);
  return true;
}

bool NetRaceMng::OnBeginMessage(KIV::uint64 sender) {
  if (!FromHost(sender, "race start")) return false;
  // A start that arrives outside the start synchronisation and racing phases cannot be followed,
  // so the match maker is asked to stop. The message itself still counts as handled.
  if (m_Phase < kPhaseStartSync || m_Phase > kPhaseRacing) {
    OnlineSessionBase* session = GetSession();
    if (session != nullptr && session->GetMatchMaker() != nullptr) session->GetMatchMaker()->RequestStop();
    return true;
  }
  // Acts only while the race is still waiting to start, so a repeated start message has no effect.
  // The prediction vehicles are resynchronised before the race begins, so that prediction starts
  // from the same state.
  if (m_pRace != nullptr && (m_pRace->IsInStartSequence() || !m_pRace->GetFlag(INetRaceOnlineAccess::kRaceStarted))) {
    ResyncPredictionVehicles();
    m_pRace->BeginRaceProper();
  }
  return true;
}

bool NetRaceMng::OnPauseMessage(KIV::uint64 sender) {
  if (!AcceptsMessages()) return true;
  Entry* entry = SenderEntry(sender, "pause");
  if (entry == nullptr) return false;
  SetHalted(*entry, true);
  return true;
}

bool NetRaceMng::OnResumeMessage(KIV::uint64 sender) {
  if (!AcceptsMessages()) return true;
  Entry* entry = SenderEntry(sender, "resume");
  if (entry == nullptr) return false;
  SetHalted(*entry, false);
  return true;
}

bool NetRaceMng::OnRespawnMessage(KIV::uint64 sender) {
  if (!AcceptsMessages()) return true;
  Entry* entry = SenderEntry(sender, "respawn");
  if (entry == nullptr) return false;
  // The phantom is hidden by vehicle index; the race's own vehicle is not touched here.
  m_Phantoms.HideForRespawn(entry->m_Vehicle);
  return true;
}

bool NetRaceMng::OnSectorMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  SNetSectorResult sector;
  // The message is checked in stages, for length, finite numbers, checkpoint range and right to
  // speak for the rider, and nothing is changed until all have passed.
  sector.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("sector message from %llx refused: too short", RaceHex(sender));
    return false;
  }
  if (const char* field = sector.Check()) {
    RaceLog().Warning("sector message from %llx refused: %s is not a finite number", RaceHex(sender), field);
    return false;
  }
  // Index 3 closes the lap: it only carries the lap's race time.
  if (sector.m_Checkpoint < 0 || sector.m_Checkpoint > SNetRaceResult::kSectors) {
    RaceLog().Warning("sector message from %llx refused: checkpoint %d is past the race's", RaceHex(sender),
                     static_cast<int>(sector.m_Checkpoint));
    return false;
  }
  bool ignored = false;
  Entry* entry = RemoteEntry(sector.m_Key, sender, "sector message", ignored);
  if (entry == nullptr) return ignored;
  if (m_pRace == nullptr) return true;
  CRace::RemoteSectorResult remote;
  remote.sector = sector.m_Checkpoint;
  remote.lapTime = sector.m_EventTime;
  remote.raceTime = sector.fRaceTime;
  // A sector the race does not take leaves the kept copy alone, yet the message was valid and
  // counts as handled.
  if (!m_pRace->ApplyRemoteSector(entry->m_Vehicle, remote)) return true;
  if (entry->m_pRaceResults != nullptr) entry->m_Kept = *entry->m_pRaceResults;
  return true;
}

bool NetRaceMng::OnLapMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  SNetLapResult lap;
  lap.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("lap message from %llx refused: too short", RaceHex(sender));
    return false;
  }
  if (const char* field = lap.Check()) {
    RaceLog().Warning("lap message from %llx refused: %s is not a finite number", RaceHex(sender), field);
    return false;
  }
  // An index of -1 is allowed because OnPostEndLap sends it when no finished lap has a history
  // slot yet.
  if (lap.m_Lap < -1 || lap.m_Lap >= SNetRaceResult::kLaps) {
    RaceLog().Warning("lap message from %llx refused: lap %d is past the race's", RaceHex(sender),
                     static_cast<int>(lap.m_Lap));
    return false;
  }
  bool ignored = false;
  Entry* entry = RemoteEntry(lap.m_Key, sender, "lap message", ignored);
  if (entry == nullptr) return ignored;
  if (m_pRace != nullptr) {
    CRace::RemoteLapResult remote;
    remote.lap = lap.m_Lap;
    remote.lapTime = lap.m_LapTime;
    remote.raceTime = lap.m_LapEndRaceTime;
    if (m_pRace->ApplyRemoteLap(entry->m_Vehicle, remote) && entry->m_pRaceResults != nullptr) {
      entry->m_Kept = *entry->m_pRaceResults;
    }
  }
  // The rider's machine told only the host, so the host passes the lap on. It writes the checked
  // values into a new stream instead of resending the received one.
  if (m_bIsHost) {
    NET::BitStream forward;
    if (WriteRaceMessage(kMsgRaceLap, lap, forward)) Broadcast(forward, kRaceDeliveryReliable);
  }
  return true;
}

bool NetRaceMng::OnResultMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  SNetRaceResult result;
  result.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("result from %llx refused: too short or more than %d custom values", RaceHex(sender),
                     SNetRaceResult::kMaxCustomValues);
    return false;
  }
  if (const char* field = result.Check()) {
    RaceLog().Warning("result from %llx refused: %s is not a finite number", RaceHex(sender), field);
    return false;
  }
  bool ignored = false;
  Entry* entry = RemoteEntry(result.m_Key, sender, "result", ignored);
  if (entry == nullptr) return ignored;
  // Once a rider has left, his made-up result or the one he finished with stands, and a late
  // report cannot replace it.
  if (!entry->IsConnected()) {
    RaceLog().Warning("result from %llx refused: participant %llx left the race", RaceHex(sender),
                     RaceHex(result.m_Key.m_PlayerId));
    return false;
  }
  // A reported result stands: a second one would reorder the standings after the line.
  if (IsFinished(entry) && !entry->m_Result.bDisconnected) {
    RaceLog().Warning("result from %llx refused: participant %llx has finished already", RaceHex(sender),
                     RaceHex(result.m_Key.m_PlayerId));
    return false;
  }
  entry->m_Result = result;
  StoreResult(*entry);
  // Forwarded before registering, because RegisterFinished can complete the results and the others
  // should have this one by then.
  if (m_bIsHost) {
    NET::BitStream forward;
    if (WriteRaceMessage(kMsgRaceResult, entry->m_Result, forward)) Broadcast(forward, kRaceDeliveryReliable);
  }
  RegisterFinished(*entry);
  return true;
}

bool NetRaceMng::OnAllResultsMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "final results")) return false;
  // All results are read and checked in a temporary list before any entry changes. If the stream
  // ends inside the 8th of 12 results, the message is refused with 7 read and every entry keeps
  // what it had.
  std::vector<SNetRaceResult> results(static_cast<size_t>(m_EntryCount));
  int read = 0;
  for (int i = 0; i < m_EntryCount; ++i) {
    if (m_Entries[i] == nullptr) continue;
    results[static_cast<size_t>(i)].Deserialize(stream);
    if (stream.HasFailed()) {
      RaceLog().Warning("final results from %llx refused: %d results for %d participants", RaceHex(sender), read,
                       m_EntryCount);
      return false;
    }
    if (const char* field = results[static_cast<size_t>(i)].Check()) {
      RaceLog().Warning("final results from %llx refused: %s of result %d is not a finite number", RaceHex(sender), field,
                       i);
      return false;
    }
    ++read;
  }
  for (int i = 0; i < m_EntryCount; ++i) {
    if (m_Entries[i] == nullptr) continue;
    m_Entries[i]->m_Result = results[static_cast<size_t>(i)];
    // The position in the message decides whose result it is, so the key is taken from the local
    // entry and not from the stream.
    m_Entries[i]->m_Result.m_Key = m_Entries[i]->m_Id;
  }
  if (m_pRace != nullptr) m_pRace->SetResultsComplete();
  m_bResultsFinal = true;
  return true;
}

bool NetRaceMng::OnFinishLapMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  MsgRaceFinishLap message;
  message.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("finish lap from %llx refused: too short", RaceHex(sender));
    return false;
  }
  if (SenderEntry(sender, "finish lap") == nullptr) return false;
  // The results carry the lap count in 8 bits.
  if (message.m_FinishLap < 0 || message.m_FinishLap > 255) {
    RaceLog().Warning("finish lap from %llx refused: %d laps is past the race's", RaceHex(sender),
                     static_cast<int>(message.m_FinishLap));
    return false;
  }
  if (m_pRace == nullptr) return true;
  m_pRace->SetCurrentFinishLap(message.m_FinishLap);
  // Observers are told after the new lap count is set, so one that asks the race from within the
  // note reads the new value.
  if (IObject* race = m_pRace->GetRaceObject()) race->Notify(kNoteFinishLap, message.m_FinishLap);
  return true;
}

bool NetRaceMng::OnOwnershipMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  NetAIOwnershipTable table;
  table.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("AI ownership from %llx refused: too short or more than %d rows", RaceHex(sender),
                     NetAIOwnershipTable::kMaxEntries);
    return false;
  }
  // The table is read in full before the sender is checked, but it reaches the AI migration only
  // if both checks pass.
  if (!FromHost(sender, "AI ownership")) return false;
  return m_AIMigration.OnOwnershipTable(table);
}

bool NetRaceMng::OnEnterBoxMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  MsgRaceBox message;
  message.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("box entry from %llx refused: too short", RaceHex(sender));
    return false;
  }
  // The key is rebuilt from the message because the rider may be an AI one, whose player id alone
  // does not identify him.
  NetParticipantKey key;
  key.m_PlayerId = message.m_PlayerId;
  key.m_AI = message.m_AI ? 1 : 0;
  bool ignored = false;
  Entry* entry = RemoteEntry(key, sender, "box entry", ignored);
  if (entry == nullptr) return ignored;
  // The flags are set for phantoms too, while only a simulated vehicle can be taken into the box.
  entry->m_Flags |= kFlagHalted | kFlagInBox;
  if (m_pRace != nullptr && entry->m_Vehicle < m_pRace->GetVehicleCount()) m_pRace->TakeIntoBox(entry->m_Vehicle);
  return true;
}

bool NetRaceMng::OnExitBoxMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  MsgRaceBox message;
  message.Deserialize(stream);
  if (stream.HasFailed()) {
    RaceLog().Warning("box exit from %llx refused: too short", RaceHex(sender));
    return false;
  }
  NetParticipantKey key;
  key.m_PlayerId = message.m_PlayerId;
  key.m_AI = message.m_AI ? 1 : 0;
  bool ignored = false;
  Entry* entry = RemoteEntry(key, sender, "box exit", ignored);
  if (entry == nullptr) return ignored;
  entry->m_Flags &= ~(kFlagHalted | kFlagInBox);
  if (m_pRace != nullptr && entry->m_Vehicle < m_pRace->GetVehicleCount()) {
    // Mode 0 applies before the race has started, whoever the rider is. After the start a human
    // gets 2 and an AI rider 1.
    const int mode = !m_pRace->GetFlag(INetRaceOnlineAccess::kRaceStarted) ? 0 : (entry->m_Human ? 2 : 1);
    m_pRace->BringBackOnTrack(entry->m_Vehicle, mode);
  }
  return true;
}

}  // namespace ONLINE
