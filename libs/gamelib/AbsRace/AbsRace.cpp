/*
 * Carries a race from set-up to release. Init builds the vehicle manager, the participants, their
 * input and the state machine; Start loads the track's zones, resets the race and connects the
 * machine; StartRace lets the clock run. Vehicle events come in through OnNotify and
 * OnNotifyPointer and go out as numbered notifications and registry events. TickRaceClock advances
 * the times of vehicles still racing and closes the race through EndRaceNow once EndRace is set.
 * The pause type selects a table row that decides which parts of Update run. Replay and
 * synchronisation methods carry the clock, results and machine state through bit streams.
 */
#include "gamelib/AbsRace/AbsRace.h"

#include "cameralib/race/RaceViewManager.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "kiv/core/LogContext.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "app/input/InputServices.h"
#include "challenges/PhantomsRegister.h"
#include "challenges/PhysicsSimulation.h"
#include "collidables/CollidableObjectManager.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/audio/RaceSoundListenerProvider.h"
#include "net/BitStream.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "challenges/RacePhysicsAccess.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Borrowed, not owned. SetCurrentRace sets it, and the destructor clears it only when it still
// points at the race being destroyed, so a newer current race isn't lost.
CAbsRace* g_currentRace = nullptr;
// The first local human's checkpoint record seen last by the telemetry column (program-wide).
const void* g_lastTelemetryRecord = nullptr;

// Entries are added and removed by the same names, and the registry holds plain pointers, so each
// name added must also be removed before its object goes.
constexpr const char* kRegistryRace = "Race";
constexpr const char* kRegistrySettings = "Race.Settings";
constexpr const char* kRegistryPhantoms = "Race.PhantomRegistry";
constexpr const char* kRegistryOpponent = "Physics.Vehicles.SpecialOpponent";
constexpr const char* kRegistryFsmConfig = "Race.FSMConfig";
constexpr const char* kRegistryFsm = "Race.FSM";

using RaceStateChangeHandler = MethodEventHandler<CAbsRace, RaceFsm::EventParams>;

KIV::MetadataRegistryContext* Registry() { return KIV::MetadataRegistry::GetInstance(); }

// Rounded times are for reading and the precise ones for adding up: callers derive the rounded
// value afresh from the precise one, so rounding errors don't pile up tick after tick.
float RoundTime(float value) {
  float rounded = value;
  RoundToDecimals(value, &rounded, 3);
  return rounded;
}

// The identifier of the participant driving the current race's vehicle at index, or the empty name.
CObjectId ParticipantOfIndex(int index) {
  // The look-up goes through the current race, not through the race that raises the event. Without
  // a current race the event records carry the empty identifier.
  const CAbsRace* race = GetCurrentRace();
  const CAbsVehicleData* data = race != nullptr ? race->GetVehicleData(index) : nullptr;
  if (data == nullptr || data->Vehicle == nullptr || data->m_pConfig == nullptr) return CObjectId();
  return data->m_pConfig->ParticipantHash.GetId();
}

}  // namespace

namespace {

void DeclareRaceNode(EventRegistry::EventNode*& handle, const char* path, const KIV::Metadata::Class* params) {
  EventRegistry* events = EventRegistry::GetInstance();
  // The old node is released first, so declaring twice through one handle doesn't hold two nodes.
  // A null path therefore just releases the node and leaves the handle null.
  if (handle != nullptr) events->ReleaseNode(handle);
  handle = nullptr;
  if (path == nullptr) return;
  events->AssignNode(handle, path);
  if (handle != nullptr) handle->SetParams(params);
}

}  // namespace

void DeclareRaceEvent(EventRegistry::EventNode*& handle, const char* path) {
  DeclareRaceNode(handle, path, CAbsRace::RaceEventParams::GetMetadata());
}

void DeclareCheckpointEvent(EventRegistry::EventNode*& handle, const char* path) {
  DeclareRaceNode(handle, path, CAbsRace::CheckpointEventParams::GetMetadata());
}

CAbsRace* GetCurrentRace() { return g_currentRace; }
void SetCurrentRace(CAbsRace* race) { g_currentRace = race; }

bool CheckCurrentRaceOldState() { return g_currentRace != nullptr && g_currentRace->IsInStartSequence(); }

void EndCurrentRace() {
  // The argument reaches StoreFinalResults, so a race closed this way is stored as one ended by
  // its time limit.
  if (g_currentRace != nullptr) g_currentRace->EndRaceNow(true);
}

// ---- parameter records ------------------------------------------------------------------------

CAbsRace::VehicleEventParams::VehicleEventParams(int vehicleIndex)
    : m_iVehicleIndex(vehicleIndex), m_ParticipantId(ParticipantOfIndex(vehicleIndex)) {}

CAbsRace::VehiclePairEventParams::VehiclePairEventParams(int firstIndex, int secondIndex)
    : VehicleEventParams(firstIndex), secondVehicleIndex(secondIndex), secondParticipantId(ParticipantOfIndex(secondIndex)) {}

// ---- construction -----------------------------------------------------------------------------

CAbsRace::CAbsRace() {
  // -1 stands for no action map, the same value BindActionMap stores when there is no input
  // manager.
  for (KIV::int32& map : m_ActionMaps) map = -1;
  // These values hold until Start calls SetupPauseTable. Until then each pause type behaves alike:
  // all parts run except the race logic inside the frame.
  for (auto& row : m_PauseTable) {
    row[kPresentation] = row[kTelemetry] = row[kListener] = row[kScheduledFrame] = true;
    row[kLogicInFrame] = false;
  }
  m_pPhantoms = MemNew<PhantomsRegister>();
  // One handler serves each machine the race builds. Start adds it as a listener and
  // ReleaseRaceFsm takes it off again, so it has to outlive the machine.
  if (auto* handler = MemNew<RaceStateChangeHandler>()) {
    handler->Bind(this, &CAbsRace::OnRaceStateChanged<RaceFsm::EventParams>);
    m_pStateChangeHandler = handler;
  }
  m_ActionMapHandler.Bind(this, &CAbsRace::RebindInputDevices);
  // A swap of action maps runs RebindInputDevices, so devices and maps follow the player without a
  // new Init.
  m_ActionMapHandler.Subscribe("Input/ActionMapSwap");
  DeclareRaceEvent(m_pResetNode, "Race/LifeTime/Reset");
  DeclareRaceEvent(m_pStartNode, "Race/LifeTime/Start");
  DeclareRaceEvent(m_pPreEndNode, "Race/LifeTime/PreEnd");
  DeclareRaceEvent(m_pEndNode, "Race/LifeTime/End");
  DeclareRaceEvent(m_pRestartNode, "Race/LifeTime/Restart");
  DeclareCheckpointEvent(m_pPassedCheckpointNode, "Race/Vehicle/PassedCheckpoint");
  DeclareRaceNode(m_pEndLapNode, "Race/Vehicle/EndLap", EndLapEventParams::GetMetadata());
  DeclareRaceNode(m_pPostEndLapNode, "Race/Vehicle/PostEndLap", EndLapEventParams::GetMetadata());
  Registry()->AddEntry(kRegistryRace, this, GetMetadata());
}

CAbsRace::~CAbsRace() {
  // The views are deleted while the vehicles their cameras follow still exist.
  SetRaceViews(nullptr);
  // A race destroyed without Release still lets its machine go first: its elements point at the race.
  ReleaseRaceFsm();
  // ReleaseRaceFsm passes this handler to RemoveListener, so it can be deleted only after that
  // call.
  MemDelete(m_pStateChangeHandler);
  m_pStateChangeHandler = nullptr;
  // The entries go before the objects they point at are deleted below. The two machine entries are
  // missing from the list because ReleaseRaceFsm removes them itself.
  const char* const entries[] = {kRegistryOpponent, kRegistrySettings, "Race.Track", "Race.TrackDEBUG",
                                 kRegistryPhantoms, kRegistryRace};
  for (const char* name : entries) Registry()->RemoveEntry(name);
  // The vehicles' sounds are released while the vehicles still exist; the manager is deleted
  // further down.
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->ReleaseVehicleSounds();
  for (int i = 0; i < m_iParticipantCount; ++i) {
    // Only the record itself is deleted. Its Results and m_pConfig point into the settings, and
    // its vehicle comes from the manager.
    DestroyVehicleData(VehicleData[i]);
    VehicleData[i] = nullptr;
  }
  for (InputPeripheral*& peripheral : m_InputPeripherals) {
    MemDelete(peripheral);
    peripheral = nullptr;
  }
  MemDelete(m_pVehicleManager);
  m_pVehicleManager = nullptr;
  MemDelete(m_pSoundListenerProvider);
  m_pSoundListenerProvider = nullptr;
  m_pWorld = nullptr;
  // The two lists borrow the records already deleted above, so they are emptied without touching
  // their elements.
  m_LocalHumans.Free();
  m_HumanParticipants.Free();
  ReleaseEventNodes();
  MemDelete(m_pPhantoms);
  m_pPhantoms = nullptr;
  if (g_currentRace == this) g_currentRace = nullptr;
}

// Takes the machine out of the registry and detaches the listener before releasing and deleting
// it. The semaphore, feedback and session pointers are cached from inside the machine, so they
// must be cleared along with it. A second call finds a null machine and returns, which lets
// Release, the destructor and a repeated Init all use it.
void CAbsRace::ReleaseRaceFsm() {
  if (m_pRaceFsm == nullptr) return;
  Registry()->RemoveEntry(kRegistryFsm);
  Registry()->RemoveEntry(kRegistryFsmConfig);
  m_pRaceFsm->RemoveListener(m_pStateChangeHandler);
  m_pRaceFsm->Release(this);
  MemDelete(m_pRaceFsm);
  m_pRaceFsm = nullptr;
  m_pSemaphoreState = nullptr;
  m_pPerformanceFeedback = nullptr;
  m_pSessionElement = nullptr;
}

void CAbsRace::ReleaseEventNodes() {
  EventRegistry* events = EventRegistry::GetInstance();
  EventRegistry::EventNode** nodes[] = {&m_pPostEndLapNode, &m_pEndLapNode, &m_pPassedCheckpointNode, &m_pResetNode,
                                        &m_pRestartNode,    &m_pEndNode,    &m_pPreEndNode,           &m_pStartNode};
  for (EventRegistry::EventNode** node : nodes) {
    // The handle is cleared at once, so a later RaiseRaceEvent on it does nothing.
    events->ReleaseNode(*node);
    *node = nullptr;
  }
}

void CAbsRace::Release() {
  // Listeners hear of the end while the vehicles and the machine are still there. The machine then
  // goes before Shutdown detaches the graphics, and the base Release comes last because nothing
  // here may rely on the object after it.
  EventRegistry::GetInstance()->RaiseEvent("Race/LifeTime/Destroy", nullptr, nullptr);
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceDestroyed(); });
  ReleaseRaceFsm();
  Shutdown();
  IObject::Release();
}

const KIV::uint64& CAbsRace::GetClassID() const {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CAbsRace");
  return s_id;
}

// ---- vehicle events ---------------------------------------------------------------------------

void CAbsRace::OnNotify(IObject* source, int code, int argument) {
  // The lap and sector changes come with a record: an integer cannot carry it.
  if (code == kVehicleLapChanged || code == kVehicleSectorChanged) return;
  // The integer travels in the bits of the pointer and OnVehicleEvent casts it back, so for lap
  // and checkpoint codes the argument must not be dereferenced. Widening through intptr_t keeps
  // the sign: -1 comes back as -1.
  OnNotifyPointer(source, code, reinterpret_cast<const void*>(static_cast<std::intptr_t>(argument)));
}

void CAbsRace::OnNotifyPointer(IObject* source, int code, const void* argument) {
  if (m_pVehicleManager == nullptr) return;
  // The sender is matched to a vehicle index; an event from an unknown sender, or for an index
  // without a record, is dropped.
  const int index = m_pVehicleManager->FindVehicleIndexOfSender(source);
  if (index < 0 || index >= kMaxVehicles || VehicleData[index] == nullptr) return;
  OnVehicleEvent(VehicleData[index], code, argument);
}

void CAbsRace::OnVehicleEvent(CAbsVehicleData* data, int code, const void* argument) {
  if (data == nullptr) return;
  // The two-word records of codes 101 and 105: the value, then the word whose low byte is the
  // went-down flag.
  auto change = [&](int notification) {
    const auto* words = static_cast<const KIV::int32*>(argument);
    if (words == nullptr) return;
    // The record lives on the stack for the length of the call, so a receiver has to copy what it
    // wants to keep.
    ChangeNotification record{words[0], words[1], data};
    NotifyPointer(notification, &record);
  };
  switch (code) {
    case kVehicleLapCompleted:
      // Positions are refreshed before the lap event goes out, so its listeners can read places
      // that include this lap.
      UpdatePositions();
      RaiseEndLap(data, static_cast<int>(reinterpret_cast<std::intptr_t>(argument)));
      break;
    case kVehicleLapChanged:
      change(205);
      break;
    case kVehicleEndRace:
      EndRaceNormally();
      break;
    case kVehiclePositionsChanged:
      UpdatePositions();
      break;
    case kVehicleCheckpoint:
      OnCheckpointPassed(data, static_cast<int>(reinterpret_cast<std::intptr_t>(argument)));
      break;
    case kVehicleSectorChanged:
      change(209);
      break;
    case kVehicleCode110:
      NotifyPointer(212, data);
      break;
    case kVehicleCode111:
      NotifyPointer(213, data);
      break;
    case kVehicleNewLap:
      NotifyPointer(204, data);
      break;
    default:
      break;
  }
}

void CAbsRace::RaiseEndLap(CAbsVehicleData* data, int lap) {
  if (data == nullptr) return;
  EndLapEventParams params(data->Index);
  params.lapValid = true;
  // The time of the lap just ended is taken from fPrevLapTime, so the results must already have
  // moved it there when this runs.
  params.lapTime = data->Results != nullptr ? data->Results->fPrevLapTime : 0.0f;
  params.bestPersonalLap = false;
  params.lap = lap;
  const KIV::Metadata::Class* cls = EndLapEventParams::GetMetadata();
  // Both events get the same record, first EndLap and then PostEndLap. Work that needs the
  // reactions to EndLap to be done belongs on the second one.
  if (m_pEndLapNode != nullptr) m_pEndLapNode->Fire(cls, &params);
  if (m_pPostEndLapNode != nullptr) m_pPostEndLapNode->Fire(cls, &params);
}

void CAbsRace::OnCheckpointPassed(CAbsVehicleData* data, int checkpoint) {
  if (data == nullptr) return;
  // The split is stored first because the event below reads fPartialLapTime of the same
  // checkpoint.
  if (data->Results != nullptr) data->Results->SetSplit(checkpoint);
  CheckpointNotification record{data, checkpoint};
  NotifyPointer(208, &record);
  CheckpointEventParams params(data->Index);
  params.checkpoint = checkpoint;
  // There are three split slots, 0 to 2. Checkpoint 3 or -1 is still announced, but with a lap
  // time of 0.
  params.checkpointLapTime =
      data->Results != nullptr && checkpoint >= 0 && checkpoint < 3 ? data->Results->fPartialLapTime[checkpoint] : 0.0f;
  if (m_pPassedCheckpointNode != nullptr) m_pPassedCheckpointNode->Fire(CheckpointEventParams::GetMetadata(), &params);
}

// ---- set-up -----------------------------------------------------------------------------------

bool CAbsRace::Init(CAbsRaceSettings* settings, void* constructionContext) {
  m_pConstructionContext = constructionContext;
  m_pSettings = settings;
  // The settings are borrowed: the destructor doesn't delete them, and the vehicle records point
  // into their participants, so they have to outlive the race.
  if (settings == nullptr) return false;
  Registry()->AddEntry(kRegistrySettings, settings, CAbsRaceSettings::GetMetadata());
  Registry()->AddEntry(kRegistryPhantoms, m_pPhantoms, PhantomsRegister::GetMetadata());
  m_TrackId = settings->Track;
  if (!CreateVehicleManager(*settings)) return false;
  for (KIV::int32& map : m_ActionMaps) map = -1;
  int localHumans = 0, humans = 0;
  // The steps build on each other. The participants need the manager's vehicles, rebinding and
  // listing need the participants' records, and the opponent is chosen by looking at the first
  // entry of the finished list of local humans.
  CreateParticipants(*settings, localHumans, humans);
  RebindInputDevices();
  ListHumanParticipants(localHumans, humans);
  Initialized = false;
  RegisterOpponent();
  return CreateRaceFsm(*settings);
}

bool CAbsRace::CreateVehicleManager(CAbsRaceSettings& settings) {
  MemDelete(m_pVehicleManager);
  m_pVehicleManager = MemNew<CZL_BaseVehicleManager>();
  if (m_pVehicleManager == nullptr) return false;
  // The manager's physics: world factory option, simulation, track terrain, temperatures.
  RacePhysicsAccess::Current().SetupRace(*m_pVehicleManager, settings);
  m_pVehicleManager->Init(this, &settings);
  // GetGhostMode reads m_pSettings, so Init has to store the settings before it comes here. Its
  // values are 0, 1 and 3, so the flag is true for a time attack with or without a ghost.
  m_pVehicleManager->SetVehicles(&settings, GetGhostMode() != 0);
  // Every vehicle's physics component tells the race what happens to its vehicle (last vehicle first).
  for (int i = m_pVehicleManager->GetVehicleCount() - 1; i >= 0; --i) {
    CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i);
    if (CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr) {
      physics->AddObserver(this);
    }
  }
  return true;
}

// The manager holds the participants it could take (never more than 29, never past the list).
void CAbsRace::CreateParticipants(CAbsRaceSettings& settings, int& localHumans, int& humans) {
  m_iParticipantCount = m_pVehicleManager->GetVehicleCount();
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CVehicleCfg* cfg = settings.Partecipant[i];
    CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i);
    CAbsVehicleData* data = CreateVehicleData();
    // An index whose record could not be allocated is skipped but still counted, which is why the
    // loops over VehicleData test for null.
    if (data == nullptr) continue;
    // The results live in the participant's configuration, so the times written during the race
    // are still there after this record is deleted.
    data->Results = &cfg->Results;
    data->Vehicle = vehicle;
    data->Index = i;
    data->PilotHash = cfg->Pilot;
    data->ParticipantHash = cfg->ParticipantHash;
    data->IsFirstHuman = false;
    data->m_pConfig = cfg;
    VehicleData[i] = data;
    SetParticipantControls(*cfg, vehicle);
    if (cfg->IsLocalHuman()) {
      BindLocalPlayerInput(i, *cfg, vehicle);
      ++localHumans;
    }
    // The two counts only size the lists made later. A participant who passes both tests adds to
    // both.
    if (cfg->IsHuman()) ++humans;
  }
}

// The vehicle's control bits: remote, then local human (1) or anyone else (2).
void CAbsRace::SetParticipantControls(const CVehicleCfg& cfg, CZL_BaseVehicle* vehicle) {
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  // A vehicle without physics gets no control bits and is otherwise kept as a participant.
  if (physics == nullptr) return;
  if (cfg.IsRemote()) physics->m_uiFlags = KIV::uint16(physics->m_uiFlags | CZL_PhysicsComponent::kFlagRemote);
  physics->SetControlFlags(cfg.IsLocalHuman() ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI);
}

// A local human's vehicle reads its player's device through the player's action map.
void CAbsRace::BindLocalPlayerInput(int vehicleIndex, const CVehicleCfg& cfg, CZL_BaseVehicle* vehicle) {
  if (vehicle != nullptr) vehicle->SetInputDevice(GetPlayerDevice(cfg.PlayerIndex));
  // This fills m_ActionMaps for the vehicle, which the new peripheral reads a few lines below, so
  // the order matters.
  BindActionMap(vehicleIndex, cfg.PlayerIndex);
  InputPeripheral* peripheral = MemNew<InputPeripheral>();
  if (peripheral != nullptr) {
    peripheral->BindActionMap(m_ActionMaps[vehicleIndex]);
    // The race owns the peripherals. The old one is deleted before its slot is overwritten, and
    // the vehicle is then given the new pointer only to use.
    MemDelete(m_InputPeripherals[vehicleIndex]);
    m_InputPeripherals[vehicleIndex] = peripheral;
    if (vehicle != nullptr) vehicle->SetInputPeripheral(peripheral);
  }
  NumHumanPlayers += 1;
}

// Fills both lists in order of vehicle index, borrowing the records from VehicleData. The counts
// come from CreateParticipants, so the room is reserved once before anything is added.
void CAbsRace::ListHumanParticipants(int localHumans, int humans) {
  auto reserve = [](KIV::CGrowableArray<CAbsVehicleData*>& list, int count) {
    list.Clear();
    if (count > 0) list.Reserve(count);
  };
  reserve(m_LocalHumans, localHumans);
  reserve(m_HumanParticipants, humans);
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    if (data == nullptr) continue;
    if (data->m_pConfig->IsLocalHuman()) m_LocalHumans.PushBack(data);
    if (data->m_pConfig->IsHuman()) m_HumanParticipants.PushBack(data);
  }
  PutPlayerOneFirst();
  // The mark is set after PutPlayerOneFirst, because the swap may change who stands first.
  if (!m_LocalHumans.IsEmpty()) m_LocalHumans[0]->IsFirstHuman = true;
}

// Among two or more local humans, player index 0's comes first (swapped with the one there).
void CAbsRace::PutPlayerOneFirst() {
  if (m_LocalHumans.Count() < 2) return;
  for (int i = 1; i < m_LocalHumans.Count(); ++i) {
    // With players 2, 1 and 0 in the list, i = 1 is passed over and i = 2 swaps with the head,
    // giving 0, 1, 2. When player 0 already leads, the loop, which starts at 1, finds no match and
    // changes nothing.
    if (m_LocalHumans[i]->m_pConfig->PlayerIndex != 0) continue;
    CAbsVehicleData* first = m_LocalHumans[0];
    m_LocalHumans[0] = m_LocalHumans[i];
    m_LocalHumans[i] = first;
    return;
  }
}

// The first vehicle that is not the first local human's is registered as the opponent.
void CAbsRace::RegisterOpponent() {
  // With no local human this is null, so the first vehicle present becomes the opponent. When the
  // human drives vehicle 0 it is vehicle 1, and a human riding alone leaves no entry.
  const CZL_BaseVehicle* primary = m_LocalHumans.IsEmpty() ? nullptr : m_LocalHumans[0]->Vehicle;
  for (int i = 0; i < m_pVehicleManager->GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i);
    if (vehicle == nullptr || vehicle == primary) continue;
    Registry()->AddEntry(kRegistryOpponent, vehicle, CZL_BaseVehicle::GetMetadata());
    return;
  }
}

bool CAbsRace::CreateRaceFsm(CAbsRaceSettings& settings) {
  RaceConfigManager* configs = RaceConfigManager::GetInstance();
  m_pRaceConfig = configs != nullptr ? configs->FindRaceConfig(settings.GameMode) : nullptr;
  // The configuration is looked up before the old machine is released, so a game mode without one
  // makes the call fail and leaves an earlier machine in place.
  if (m_pRaceConfig == nullptr) return false;
  // A race initialised again builds its machine again.
  ReleaseRaceFsm();
  m_pRaceFsm = MemNew<RaceFsm>();
  if (m_pRaceFsm == nullptr) return false;
  m_pRaceFsm->Init(&m_pRaceConfig->FSM, this);
  // These three pointers belong to the machine and may be null when the configuration lacks the
  // state or element, so users have to test them.
  m_pSemaphoreState = m_pRaceFsm->FindState(CObjectId("SemaphoreCounting"));
  m_pPerformanceFeedback =
      m_pRaceFsm->GetElements().FindByClassId(CObjectId::ValueOfName("PerformanceFeedbackRaceElementConfig"));
  m_pSessionElement = dynamic_cast<SessionRaceElement*>(m_pRaceFsm->GetElements().FindElement(CObjectId("RaceSession")));
  // With a session element the places no longer come from here: UpdatePositions returns at once
  // when this flag is off.
  if (m_pSessionElement != nullptr) UseOldRaceLogics = false;
  Registry()->AddEntry(kRegistryFsmConfig, &m_pRaceConfig->FSM, RaceFsm::Config::GetMetadata());
  Registry()->AddEntry(kRegistryFsm, m_pRaceFsm, RaceFsm::GetMetadata());
  return true;
}

void CAbsRace::InitCollidables() {
  PhysicsSimulation* simulation = m_pVehicleManager != nullptr ? m_pVehicleManager->GetPhysicsSimulation() : nullptr;
  if (simulation == nullptr) return;
  CollidableRaceRecord record;
  // Another kind of play manager, or none, gives null in the record.
  record.playManager = dynamic_cast<CZL_PlayManager*>(m_pVehicleManager->GetPlayManager());
  // Without a loaded schedule the simulation keeps its own step.
  const float step = GetUpdateScheduler() != nullptr ? GetSchedulerTimes().physicsTimeStep : simulation->GetTimeStep();
  simulation->InitCollidables(record, step, 0);
}

void CAbsRace::Start(const char* trackName, bool live) {
  LoadStartingGridAndFinishLines();
  LoadChangeZones();
  LoadAutodriveZones();
  LoadIgnorePaceNotesZones();
  SetupPauseTable();
  InitCollidables();
  if (m_pVehicleManager != nullptr) {
    const UpdateScheduler* scheduler = GetUpdateScheduler();
    // Without a scheduler, or with a tick count of 0, one step is assumed, which also avoids a
    // division by zero. A tick count of 4 passes 0.25 to StartRace.
    const int steps = scheduler != nullptr && scheduler->GetTickCount() > 0 ? scheduler->GetTickCount() : 1;
    m_pVehicleManager->StartRace(live, 1.0f / static_cast<float>(steps));
  }
  LoadJumps();
  LoadHoleShotZones();
  // Set before Reset, so that ResetRaceData leaves the stored best lap alone.
  Initialized = true;
  Reset();
  // A restart passes the race's own name back: copying a text onto itself is left out.
  if (trackName != Trackname) {
    std::strncpy(Trackname, trackName != nullptr ? trackName : "", sizeof(Trackname) - 1);
    // strncpy writes no terminator when the name fills the buffer, so a longer name is cut and
    // closed here. A null name becomes an empty one.
    Trackname[sizeof(Trackname) - 1] = '\0';
  }
  if (m_pRaceFsm != nullptr) {
    // The machine is set up on a race that has already been reset. On a first start the listener
    // joins only after Setup, so state changes made during Setup don't go out as notification 228.
    m_pRaceFsm->Setup(this);
    m_pRaceFsm->AddListener(m_pStateChangeHandler);
  }
  // This has to follow Reset, which clears the flag.
  Replay = !live;
}

void CAbsRace::Reset() {
  Replay = false;
  Pause = false;
  m_PauseType = ePAUSETYPE_NOPAUSE;
  CountdownStarted = false;
  RaceStarted = false;
  if (m_pSettings != nullptr) {
    // The limits are reloaded before ResetRaceData, which starts the race times from MaxRaceTime.
    // The extra time needs it too, because TickExtraTime counts the member itself down.
    MaxRaceTime = m_pSettings->MaxRaceTime;
    MaxRaceExtraTime = m_pSettings->MaxRaceExtraTime;
  }
  // The vehicles return to the start before the cameras are reset and the views cut, so these
  // begin from the new positions.
  if (m_pVehicleManager != nullptr) m_pVehicleManager->ResetVehiclesToStart();
  ResetRaceData();
  if (RaceServices::IRacePresentationAccess* presentation = RaceServices::GetRacePresentationAccess()) {
    presentation->ResetCameras(*this);
  }
  // A restarted race starts its views afresh.
  if (m_pRaceViews != nullptr) m_pRaceViews->CutAll();
  FrameCount = 0;
  ActualFrameCount = 0;
  FrameStartTime = 0;
  if (m_pRaceFsm != nullptr) m_pRaceFsm->GetElements().ResetAll();
  if (m_pVehicleManager != nullptr) {
    if (PhysicsSimulation* simulation = m_pVehicleManager->GetPhysicsSimulation()) {
      simulation->ActivateCollidables(true);
      // A restarted race finds its cones in place and its fences whole.
      simulation->ResetCollidables();
    }
    // Every track object's replay state goes with the reset.
    m_pVehicleManager->GetCollidablesForwarder().ClearStates(true);
  }
  // With Pause and the pause type cleared above, this sets the race behaviours running and stops
  // the pause ones.
  SetGraphicPauseState(false);
  // Raised near the end, when the vehicles, results and collidables are all back at their start.
  RaiseRaceEvent(m_pResetNode);
  m_iFrameSkipCountdown = 0;
  m_iFrameSkipPeriod = 0;
}

void CAbsRace::Restart(bool resetStateMachine) {
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceRestart(); });
  if (CZL_PlayManager* play = m_pVehicleManager != nullptr ? CZL_PlayManager::Existing(*m_pVehicleManager) : nullptr) {
    play->FlagRestart();
  }
  RaceEventParams params;
  // The time is read before Reset, so the restart event carries the simulated time at which the
  // restart was asked for. That event is fired last, after the reset event and the optional reset
  // of the machine.
  params.fTime = GetSimulatedTime();
  Reset();
  if (resetStateMachine) ResetStateMachine();
  if (m_pRestartNode != nullptr) m_pRestartNode->Fire(RaceEventParams::GetMetadata(), &params);
}

void CAbsRace::ResetStateMachine() {
  if (m_pRaceFsm != nullptr) m_pRaceFsm->Restart();
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceStateReset(); });
  // The state is announced even without a machine; GetOldRaceState then gives ERaceState_NotValid.
  Notify(228, GetOldRaceState());
}

void CAbsRace::ResetRaceData() {
  const bool timeLimit = HasTimeLimit();
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    if (data == nullptr) continue;
    data->ValidLap = true;
    data->NoBestLap = false;
    CAbsVehicleResults* r = data->Results;
    if (r == nullptr) continue;
    r->iPos = 0;
    r->iLap = 0;
    // Under a time limit the race time shown counts down from MaxRaceTime, otherwise it counts up
    // from 0. AdvanceVehicleTime follows the same rule.
    r->fPreciseRaceTime = r->fRaceTime = timeLimit ? MaxRaceTime : 0.0f;
    r->fLapTime = r->fPreciseLapTime = r->fPrevLapTime = r->fPrevRaceTime = r->fPenaltyTime = 0.0f;
    // Only a race not yet initialised loses its backup. A time attack that is reset later gets its
    // best lap back from it on the next line, while other modes start at -1, which means no time
    // yet.
    if (!Initialized) r->fBestLapBackup = -1.0f;
    r->fBestLap = IsTimeAttack() ? r->fBestLapBackup : -1.0f;
    for (int k = 0; k < 3; ++k) {
      r->fPartialRaceTime[k] = 0.0f;
      r->fPartialLapTime[k] = 0.0f;
      r->fBestPartialTime[k] = -1.0f;
    }
    for (int k = 0; k < 16; ++k) {
      r->fLapTimeHistory[k] = 0.0f;
      r->m_LapEndRaceTime[k] = 0.0f;
    }
    r->bFinish = false;
  }
  FrameCount = 0;
  ActualFrameCount = 0;
  CountdownStarted = false;
  EndRace = false;
  EndRaceInBox = false;
  UpdateRaceResults = true;
  RaceStarted = false;
  RaceTime = 0.0f;
  // EndRace had to be cleared first, because UpdatePositions leaves the places alone once the race
  // has ended.
  UpdatePositions();
}

CAbsVehicleData* CAbsRace::CreateVehicleData() {
  CAbsVehicleData* data = MemNew<CAbsVehicleData>();
  if (data != nullptr) {
    data->PilotHash = CObjectId();
    data->ParticipantHash = ParticipantId();
  }
  return data;
}

void CAbsRace::DestroyVehicleData(CAbsVehicleData* data) { MemDelete(data); }

// ---- the race clock ---------------------------------------------------------------------------

void CAbsRace::StartRace() {
  GCLib::AnimationHandOver::NoteWhileAhead("the race starts");
  // TickRaceClock leaves all times alone until this flag is set.
  RaceStarted = true;
  RaceTime = 0.0f;
  const bool timeLimit = HasTimeLimit();
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    if (data == nullptr || data->Results == nullptr) continue;
    CAbsVehicleResults* r = data->Results;
    // The start values are written again here, so time gathered between the reset and the start
    // doesn't count.
    r->fPreciseRaceTime = timeLimit ? MaxRaceTime : 0.0f;
    r->fPreciseLapTime = 0.0f;
    r->fLapTime = RoundTime(r->fPreciseLapTime);
    r->fRaceTime = RoundTime(r->fPreciseRaceTime);
    if (sound != nullptr && data->Vehicle != nullptr) sound->ApplyTVMode(data->Vehicle->GetSoundComponent(), Replay);
  }
  // Observers and then event listeners hear of the start after all vehicles have their times set.
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceStart(); });
  RaiseRaceEvent(m_pStartNode);
}

namespace {

// The final places, one log line each.
void LogRaceClassification(const CAbsRace& race) {
  static const KIV::LogContext log("/GAME/RACE/SESSION");
  const int count = race.GetParticipantCount();
  int finished = 0;
  for (int i = 0; i < count; ++i) {
    const CAbsVehicleData* data = race.VehicleData[i];
    if (data != nullptr && data->Results != nullptr && data->Results->bFinish) ++finished;
  }
  log.Info("the race is over at %.3f s: %d of %d rider(s) finished", static_cast<double>(race.RaceTime), finished,
           count);
  // Going through the places outside and the riders inside prints the lines in finishing order
  // without sorting. Riders who share a place are both printed. Places count from 0, so iPos 0
  // appears as classification 1.
  for (int place = 0; place < count; ++place) {
    for (int i = 0; i < count; ++i) {
      const CAbsVehicleData* data = race.VehicleData[i];
      if (data == nullptr || data->Results == nullptr || data->Results->iPos != place) continue;
      log.Info("classification %d: rider %d, %d lap(s), %.3f s%s", place + 1, i, static_cast<int>(data->Results->iLap),
               static_cast<double>(data->Results->fRaceTime), data->Results->bFinish ? "" : ", not finished");
    }
  }
}

}  // namespace

void CAbsRace::EndRaceNow(bool fromTimeLimit) {
  // From here on UpdatePositions does nothing, so the places stay as they were when the end came.
  EndRace = true;
  CountdownStarted = false;
  RaiseRaceEvent(m_pPreEndNode);
  for (int i = 0; i < m_iParticipantCount; ++i) FinishVehicle(i);
  // TickRaceClock calls this method while both EndRace and UpdateRaceResults are set, so clearing
  // the second keeps the clock from ending the race twice.
  UpdateRaceResults = false;
  // The results are stored after FinishVehicle has brought the open times up to date, and logged
  // only then.
  if (m_pVehicleManager != nullptr) m_pVehicleManager->StoreFinalResults(fromTimeLimit, RaceTime);
  LogRaceClassification(*this);
  for (int code : {200, 241, 242, 219}) Notify(code, 0);
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceEnd(); });
  RaiseRaceEvent(m_pEndNode);
}

void CAbsRace::ForceEnd() {
  // During a pause in the box the end is only announced and the race stays open.
  if (CheckEndInBox()) return;
  for (int i = 0; i < m_iParticipantCount; ++i) FinishVehicle(i);
  StopExtraTimeCountdown();
  // This doesn't close the race itself. UpdateRaceResults is still set, so the next TickRaceClock
  // of a running race sees both flags and calls EndRaceNow.
  EndRace = true;
}

void CAbsRace::FinishVehicle(int index) {
  CAbsVehicleData* data = GetVehicleData(index);
  // Riders who have finished keep their times; the others are charged one more logic period. The
  // finish flag isn't written here but left to the session element, if there is one.
  if (data == nullptr || data->Results == nullptr || data->Results->bFinish) return;
  AdvanceVehicleTime(data, GetLogicPeriod());
  if (m_pSessionElement != nullptr) m_pSessionElement->FinishVehicle(data->Vehicle);
}

CZL_BaseVehicle* CAbsRace::AdvanceVehicleTime(CAbsVehicleData* data, float timeStep) {
  if (data == nullptr || data->Results == nullptr) return nullptr;
  CAbsVehicleResults* r = data->Results;
  if (HasTimeLimit()) {
    // The remaining time is derived from the race clock, not from the step: with a limit of 600 s
    // and a clock at 12.5 s it is 587.5 s. RaceTime must therefore be advanced before this call.
    r->fPreciseRaceTime = MaxRaceTime - RaceTime;
  } else {
    r->fPreciseRaceTime += timeStep;
  }
  r->fPreciseLapTime += timeStep;
  r->fLapTime = RoundTime(r->fPreciseLapTime);
  r->fRaceTime = RoundTime(r->fPreciseRaceTime);
  if (const CZL_PlayComponent* play = data->Vehicle != nullptr ? CZL_PlayComponent::Of(*data->Vehicle) : nullptr) {
    r->fDistanceRun = play->RaceDistance;
  }
  return data->Vehicle;
}

// True means that the race is paused in the box and its end has to wait. Notification 226 goes out
// once, as EndRaceInBox remembers it until the next ResetRaceData.
bool CAbsRace::CheckEndInBox() {
  if (m_PauseType != ePAUSETYPE_INBOX) return false;
  if (!EndRaceInBox) {
    Notify(226, 0);
    EndRaceInBox = true;
  }
  return true;
}

bool CAbsRace::StartExtraTimeCountdown() {
  // False tells CheckTimeLimit to end the race at once. A negative extra time means there is none,
  // while 0 is a valid value that runs out at the first tick.
  if (m_pSettings == nullptr || m_pSettings->MaxRaceExtraTime < 0.0f) return false;
  // CheckTimeLimit asks again on each call past the limit, so a countdown already running must not
  // be started over.
  if (CountdownStarted || EndRace) return true;
  MaxRaceExtraTime = m_pSettings->MaxRaceExtraTime;
  if (VetoExtraTime()) return false;
  // The notification carries whole seconds, rounded down: 90.9 is sent as 90.
  Notify(230, static_cast<int>(std::floor(MaxRaceExtraTime)));
  CountdownStarted = true;
  return true;
}

void CAbsRace::StopExtraTimeCountdown() {
  // Notification 231 goes out only if a countdown was really running, so this can be called at any
  // time.
  if (CountdownStarted) Notify(231, 0);
  CountdownStarted = false;
}

bool CAbsRace::TickExtraTime(float timeStep) {
  if (!CountdownStarted || !RaceStarted) return false;
  MaxRaceExtraTime -= timeStep;
  if (MaxRaceExtraTime > 0.0f) return false;
  StopExtraTimeCountdown();
  for (int i = 0; i < m_iParticipantCount; ++i) FinishVehicle(i);
  // Whether the race ends here is left to ExtraTimeEndsRace. If it does, only the flag is set, and
  // TickRaceClock does the closing.
  EndRace = ExtraTimeEndsRace();
  return EndRace;
}

void CAbsRace::CheckTimeLimit() {
  if (HasTimeLimit() && RaceTime >= MaxRaceTime && !EndRace) {
    // A pause in the box comes first, then extra time, and only without either does the race end
    // now. EndCurrentRace acts on the global current race, so this race has to be that one.
    if (!CheckEndInBox() && !StartExtraTimeCountdown()) EndCurrentRace();
  }
  TickExtraTime(GetLogicPeriod());
}

namespace {

// The rider's complete name as the game shows it, in UTF-8; empty when the rider or his text is unknown.
std::string ShownPilotName(const CObjectId& pilotId) {
  const DB::IPilot* pilot = GameData::FindPilot(pilotId);
  TextsManager* texts = TextLib::GetTextsManager();
  if (pilot == nullptr) return std::string();
  const TextLib::TextEntry& name = pilot->GetCompleteName();
  const char16_t* text = nullptr;
  // A text of the rider's own is used directly; otherwise his key and row are looked up, which
  // needs the texts manager.
  if (name.HasText()) {
    text = name.GetOwnText()->c_str();
  } else if (texts != nullptr) {
    text = texts->GetStringById(name.GetKey().m_low, name.GetKey().m_high, name.GetRow());
  }
  if (text == nullptr || TextLib::IsUndefinedText(text) || *text == 0) return std::string();
  return KIV::TStringW(text).ToUtf8().c_str();
}

// Every 30 s of race time, under the stage context: the race time, the leader (by his name when the
// game knows it, and his place in the field) and the lap he rides (laps done plus one, or the laps done
// once he has finished).
void LogRaceStageProgress(const CAbsRace& race, float before) {
  constexpr double kPeriod = 30.0;
  // Counts the full periods passed. From 59.99 s to 60.01 s the mark goes from 1 to 2 and a line
  // for 60 s is written; from 60.01 s to 60.03 s it stays at 2 and nothing is logged. A step
  // across several marks reports only the last.
  const long long mark = static_cast<long long>(static_cast<double>(race.RaceTime) / kPeriod);
  if (mark <= static_cast<long long>(static_cast<double>(before) / kPeriod) || mark <= 0) return;
  static const KIV::LogContext log("/GAME/STAGE");
  for (int i = 0; i < race.GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race.VehicleData[i];
    if (data == nullptr || data->Results == nullptr || data->Results->iPos != 0) continue;
    const int lap = static_cast<int>(data->Results->iLap) + (data->Results->bFinish ? 0 : 1);
    const std::string name = ShownPilotName(data->PilotHash);
    if (!name.empty()) {
      log.Info("race %lld s: leader %s (rider %d), lap %d", mark * static_cast<long long>(kPeriod), name.c_str(), i,
               lap);
    } else {
      log.Info("race %lld s: leader rider %d (%016llX), lap %d", mark * static_cast<long long>(kPeriod), i,
               static_cast<unsigned long long>(data->PilotHash.ToUInt64()), lap);
    }
    return;
  }
}

}  // namespace

void CAbsRace::TickRaceClock() {
  // Before the start and in stand-by the times stand still, but the frame count at the end still
  // grows.
  if (RaceStarted && !StandBy) {
    const float before = RaceTime;
    if (m_iFrameSkipCountdown != 0) {
      --m_iFrameSkipCountdown;
    } else if (m_iFrameSkipPeriod != 0) {
      m_iFrameSkipCountdown = m_iFrameSkipPeriod;
    }
    const float step = GetLogicPeriod();
    RaceTime = static_cast<float>(static_cast<double>(RaceTime) + static_cast<double>(step));
    const bool lapSync = m_pSettings != nullptr && m_pSettings->LapSync;
    for (int i = 0; i < m_iParticipantCount; ++i) {
      CAbsVehicleData* data = VehicleData[i];
      if (data == nullptr || data->Results == nullptr || data->Results->bFinish) continue;
      // With lap synchronisation on, a vehicle without a valid lap gets no time until its lap
      // becomes valid.
      if (lapSync && !data->ValidLap) continue;
      AdvanceVehicleTime(data, step);
    }
    // A replay's clock runs through the recorded race again: the stage lines tell the race only.
    if (!Replay) LogRaceStageProgress(*this, before);
    // Observers are told after the clock and the vehicles' times have moved, so they read the
    // values of this step.
    m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceStep(); });
    // ForceEnd and TickExtraTime only set EndRace; the closing work is done here, once per race.
    if (EndRace && UpdateRaceResults) EndRaceNow(true);
  }
  FrameCount += 1;
}

void CAbsRace::SetFrameSkip(float ratio) {
  if (StandBy) return;
  // The fraction is cut off: a ratio of 3.7 gives 2 and a ratio of 1 gives 0, which switches the
  // skipping off.
  const int frames = static_cast<int>(ratio - 1.0f);
  m_iFrameSkipPeriod = frames;
  m_iFrameSkipCountdown = frames;
}

float CAbsRace::GetSimulatedTime() const {
  return m_pVehicleManager != nullptr ? m_pVehicleManager->GetAccumulatedTime() : 0.0f;
}

bool CAbsRace::AddCameraFile(const char* fileName, const char* sceneKey, const CObjectId& overrideCamera) {
  const char* name = fileName != nullptr ? fileName : "";
  for (const CameraFileEntry& entry : m_CameraFiles) {
    // Names are compared without regard to case, so a second spelling of the same file is refused.
    // A null name counts as the empty one and can be added only once. False may also come from the
    // list failing to grow.
    if (entry.fileName.EqualsNoCase(name)) return false;
  }
  CameraFileEntry entry;
  entry.fileName = name;
  entry.sceneKey = sceneKey != nullptr ? sceneKey : "";
  entry.overrideCamera = overrideCamera;
  return m_CameraFiles.PushBack(std::move(entry));
}

void CAbsRace::RaiseRaceEvent(EventRegistry::EventNode* node) {
  if (node == nullptr) return;
  RaceEventParams params;
  // The event carries the vehicle manager's accumulated time, which is not RaceTime.
  params.fTime = GetSimulatedTime();
  node->Fire(RaceEventParams::GetMetadata(), &params);
}

// ---- pause ------------------------------------------------------------------------------------

void CAbsRace::SetupPauseTable() {
  // Rows are indexed by pause type and columns by PauseColumn, so the order here must follow both
  // enumerations. A new pause type without a row of its own would get all false and stop every
  // part. The copy below relies on both tables having the same shape.
  static constexpr bool kTable[ePAUSETYPE_NUM][kPauseColumnCount] = {
      {true, true, true, true, false},
      {true, false, false, false, false},
      {false, false, false, false, true},
      {false, false, false, false, false},
  };
  std::memcpy(m_PauseTable, kTable, sizeof(m_PauseTable));
}

bool CAbsRace::IsPauseColumnOn(PauseColumn column) const {
  // A type outside the table is treated as no pause, which keeps the index in range.
  const int type = m_PauseType >= 0 && m_PauseType < ePAUSETYPE_NUM ? m_PauseType : ePAUSETYPE_NOPAUSE;
  return m_PauseTable[type][column];
}

void CAbsRace::PauseAll() {
  // Sets the state directly, without notifications or observer calls. A later SetPause(true) finds
  // Pause already on and returns, so only resuming changes the type again.
  Pause = true;
  m_PauseType = ePAUSETYPE_ALL;
}

void CAbsRace::SetPause(bool on, PauseType type) {
  GCLib::AnimationHandOver::NoteWhileAhead("the race pauses or resumes");
  // A second pause is ignored along with its type: asking for a box pause during a race pause
  // keeps the race pause.
  if (on == Pause) return;
  Pause = on;
  if (on) {
    // Sent before m_PauseType changes, so receivers see the new Pause flag but still the old type.
    // Resuming works the same way.
    Notify(217, 0);
    m_PauseType = type;
    OnPause();
  } else {
    Notify(218, 0);
    m_PauseType = ePAUSETYPE_NOPAUSE;
    OnResume();
  }
  // The bikes' "Race" behaviours stop and their "Pause" ones run while paused in the race.
  SetGraphicPauseState(false);
}

void CAbsRace::OnPause() {
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRacePaused(); });
}

void CAbsRace::OnResume() {
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceResumed(); });
}

void CAbsRace::SetGraphicPauseState(bool forced) {
  int raceState = 1, pauseState = 1;
  if (!forced) {
    // State 2 runs a behaviour group and 1 stops it. A running race gives 2 and 1, a pause in the
    // race 1 and 2, and a pause in the box or of everything 1 and 1. Forcing, as Shutdown does,
    // stops both.
    raceState = Pause || m_PauseType == ePAUSETYPE_INBOX ? 1 : 2;
    pauseState = Pause && m_PauseType == ePAUSETYPE_INRACE ? 2 : 1;
  }
  if (CZL_GraphicsManager* graphics = m_pVehicleManager != nullptr ? m_pVehicleManager->GetGraphicsManager() : nullptr) {
    graphics->SetBehaviourGroups(raceState, pauseState);
  }
}

// ---- frames -----------------------------------------------------------------------------------

void CAbsRace::Shutdown() {
  if (CZL_GraphicsManager* graphics = m_pVehicleManager != nullptr ? m_pVehicleManager->GetGraphicsManager() : nullptr) {
    // The graphics let go of their objects and their world before the race forgets its own world
    // pointer, which it doesn't own.
    graphics->DetachAll();
    graphics->SetWorld(nullptr);
  }
  SetGraphicPauseState(true);
  m_pWorld = nullptr;
}

bool CAbsRace::RunScheduledFrame() {
  if (IsPauseColumnOn(kScheduledFrame)) {
    if (UpdateScheduler* scheduler = GetUpdateScheduler()) {
      scheduler->Update(this);
    } else {
      // Without a scheduler no logic steps run, but the frame is still counted.
      ActualFrameCount += 1;
    }
  }
  return true;
}

bool CAbsRace::UpdateCollidables() {
  PhysicsSimulation* simulation = m_pVehicleManager != nullptr ? m_pVehicleManager->GetPhysicsSimulation() : nullptr;
  if (simulation != nullptr) simulation->StepCollidables(GetLogicPeriod());
  return true;
}

void CAbsRace::Update(float time, float frameTime, float interpolation) {
  OnFrameStep(frameTime);
  if (StandBy || StopRumble || Replay) {
    // The rumble is set to 0 on each such frame, so a motor left running by an earlier frame
    // stops.
    StopAllRumble();
  } else if (m_pVehicleManager != nullptr) {
    for (int i = 0; i < m_iParticipantCount; ++i) {
      const CAbsVehicleData* data = VehicleData[i];
      // Device is -1 for participants without a local device, and they are skipped.
      if (data != nullptr && data->Device >= 0) {
        m_pVehicleManager->UpdateRumble(i, GetAppInputManager(), data->Device, GetLogicPeriod());
      }
    }
  }
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnRaceFrame(); });
  if (IsPauseColumnOn(kPresentation) && m_pVehicleManager != nullptr && m_pVehicleManager->GetGraphicsManager() != nullptr) {
    m_pVehicleManager->GetGraphicsManager()->Update();
  } else if (m_pVehicleManager != nullptr && m_pVehicleManager->GetGraphicsManager() != nullptr) {
    // An animation started ahead of an update that does not come is not left running.
    if (m_pVehicleManager->GetGraphicsManager()->FinishAnimationAhead()) {
      static const KIV::LogContext log("/GAME/RACE");
      log.Error("the animation advanced ahead of a frame whose graphics do not update");
    }
  }
  if (RaceServices::IRacePresentationAccess* presentation = RaceServices::GetRacePresentationAccess()) {
    // A negative interpolation is passed on as 0.
    presentation->UpdatePresentation(*this, time, frameTime, interpolation > 0.0f ? interpolation : 0.0f,
                                     IsPauseColumnOn(kPresentation));
  }
  if (PhysicsSimulation* simulation = m_pVehicleManager != nullptr ? m_pVehicleManager->GetPhysicsSimulation() : nullptr) {
    simulation->UpdateCollidablesFrame();
  }
  if (m_pRaceViews != nullptr) {
    // The cameras' clock is the presented time of this race, not the application's running time.
    m_fCameraClock += frameTime;
    m_pRaceViews->Update(m_fCameraClock);
    // The cameras that follow the riders' animated parts, now that the vehicles' graphics moved.
    m_pRaceViews->RunLateCameras();
  }
  // The vehicles' sound inputs follow every presented frame.
  for (int i = 0; i < m_iParticipantCount; ++i) {
    if (VehicleData[i] != nullptr && VehicleData[i]->Vehicle != nullptr) {
      VehicleData[i]->Vehicle->UpdateBends();
      VehicleData[i]->Vehicle->UpdateSoundInputs(frameTime);
    }
  }
  if (IsPauseColumnOn(kTelemetry) && m_pSettings != nullptr && m_pSettings->TelemetryEnabled && !m_LocalHumans.IsEmpty()) {
    // The sample of the checkpoint the human passed last, compared by identity.
    CZL_BaseVehicle* vehicle = m_LocalHumans[0]->Vehicle;
    const CZL_PlayComponent* play = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
    const CZL_PlayManager* manager = m_pVehicleManager != nullptr ? CZL_PlayManager::Existing(*m_pVehicleManager) : nullptr;
    const void* record = play != nullptr && manager != nullptr ? manager->GetCheckpointSample(play->GetLastSectorIndex()) : nullptr;
    // One notification goes out per change of sample, including a change to null. The last one
    // seen is kept for the whole program and isn't cleared by Reset.
    if (record != g_lastTelemetryRecord) {
      g_lastTelemetryRecord = record;
      NotifyPointer(225, record);
    }
  }
  if (IsPauseColumnOn(kListener)) UpdateListener();
  if (IsPauseColumnOn(kLogicInFrame)) {
    // The limit is checked before the clock ticks, so an end set by the extra time is carried out
    // by TickRaceClock in the same frame.
    CheckTimeLimit();
    TickRaceClock();
  }
  // The machine updates after the clock and gets the frame time whatever the pause type is.
  if (m_pRaceFsm != nullptr) m_pRaceFsm->FrameUpdate(frameTime);
  PrintTrackInfo();
}

void CAbsRace::SetRaceViews(CZL_RaceViewManger* views) {
  // The race owns its views, so setting the same ones again must not reach the deletion below.
  if (views == m_pRaceViews) return;
  // The camera manager is cleared only if it belongs to the views about to be deleted; one set
  // from elsewhere stays until new views replace it.
  if (m_pRaceViews != nullptr && m_pRaceCameraManager == m_pRaceViews->GetManager(0)) m_pRaceCameraManager = nullptr;
  MemDelete(m_pRaceViews);
  m_pRaceViews = views;
  m_fCameraClock = 0.0f;
  if (views != nullptr) m_pRaceCameraManager = views->GetManager(0);
}

void CAbsRace::UpdateListener() {
  // The vehicle the race camera follows is the one heard up close; without race cameras the camera
  // follows the first local player.
  CZL_BaseVehicle* followed = nullptr;
  RaceServices::IRaceTrackAccess* cameras = RaceServices::GetRaceTrackAccess();
  if (cameras != nullptr && cameras->GetCameraCount(*this) > 0) followed = cameras->GetCameraVehicle(*this, 0);
  else if (!m_LocalHumans.IsEmpty() && m_LocalHumans[0] != nullptr) followed = m_LocalHumans[0]->Vehicle;
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  if (sound != nullptr && followed != nullptr && followed->GetSoundComponent() != nullptr) {
    // Without a followed vehicle, or one without sound, the earlier highlight stays as it was.
    sound->SetHighlightSoundComponent(followed->GetSoundComponent(), Replay);
  }
  if (m_pSoundListenerProvider != nullptr) m_pSoundListenerProvider->Update(0.0f);
}

void CAbsRace::StopAllRumble() {
  if (m_pVehicleManager == nullptr) return;
  for (int i = 0; i < m_iParticipantCount; ++i) {
    const CAbsVehicleData* data = VehicleData[i];
    if (data != nullptr && data->Device >= 0) m_pVehicleManager->ApplyRumble(i, GetAppInputManager(), data->Device, 0.0f);
  }
}

// ---- input ------------------------------------------------------------------------------------

void CAbsRace::UpdateInputs() {
  int rank = 0;
  for (int i = 0; i < m_iParticipantCount; ++i) {
    const CAbsVehicleData* data = VehicleData[i];
    if (data == nullptr || data->Vehicle == nullptr) continue;
    // The local humans are numbered in vehicle order, and that number is passed as the player
    // index. All modes are set before the first vehicle's input is processed below.
    if (data->m_pConfig != nullptr && data->m_pConfig->IsLocalHuman()) SetInputDeviceMode(i, rank++);
  }
  for (int i = 0; i < m_iParticipantCount; ++i) ProcessVehicleInput(i);
}

int CAbsRace::GetPlayerDevice(int playerIndex) const {
  const KIV::CInputManager* input = GetAppInputManager();
  // -1 is also what the callers store as no device.
  if (input == nullptr) return -1;
  return input->GetMainPhysicalDevice(input->FindActionMap(kGameActionMapName, playerIndex));
}

int CAbsRace::GetPlayerDeviceType(int playerIndex) const {
  const KIV::CInputManager* input = GetAppInputManager();
  if (input == nullptr) return -1;
  return input->GetDeviceType(input->FindActionMap(kGameActionMapName, playerIndex));
}

void CAbsRace::BindActionMap(int vehicleIndex, int playerIndex) {
  if (vehicleIndex < 0 || vehicleIndex >= kMaxVehicles) return;
  const KIV::CInputManager* input = GetAppInputManager();
  m_ActionMaps[vehicleIndex] = input != nullptr ? input->FindActionMap(kGameActionMapName, playerIndex) : -1;
}

void CAbsRace::SetInputDeviceMode(int vehicleIndex, int playerIndex) {
  InputPeripheral* peripheral = GetInputPeripheral(vehicleIndex);
  if (peripheral == nullptr) return;
  const int type = GetPlayerDeviceType(playerIndex);
  int mode = type;
  // Types 0 and 1 are used as the mode directly. Any other type becomes 1, or 2 for a pad wheel,
  // whose non-linear factor is set to 0. Type -1, given when there is no input manager, therefore
  // ends as 1.
  if (type != 0 && type != 1) {
    mode = 1;
    KIV::CInputManager* input = GetAppInputManager();
    if (input != nullptr && input->IsPadWheel(kGameActionMapName, playerIndex)) {
      input->SetWheelNonLinearFactor(0.0f);
      mode = 2;
    }
  }
  peripheral->SetMode(mode);
}

void CAbsRace::RebindInputDevices() {
  for (int i = 0; i < m_iParticipantCount; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    if (data == nullptr || data->m_pConfig == nullptr) continue;
    const CVehicleCfg* cfg = data->m_pConfig;
    // Only local humans keep a device. The -1 also keeps the rumble code away from the others.
    if (!cfg->IsLocalHuman()) {
      data->Device = -1;
      continue;
    }
    const int device = GetPlayerDevice(cfg->PlayerIndex);
    if (data->Vehicle != nullptr) data->Vehicle->SetInputDevice(device);
    // A participant both local and remote still has its vehicle's device set above, but no device
    // is recorded for it and its action map isn't renewed.
    if (cfg->IsRemote()) {
      data->Device = -1;
      continue;
    }
    data->Device = device;
    BindActionMap(i, cfg->PlayerIndex);
    // The peripheral takes the map BindActionMap has just looked up, so it has to come second.
    if (m_InputPeripherals[i] != nullptr) m_InputPeripherals[i]->BindActionMap(m_ActionMaps[i]);
  }
}

// ---- state, positions, look-ups ---------------------------------------------------------------

RaceState* CAbsRace::GetCurrentRaceState() const {
  return m_pRaceFsm != nullptr ? m_pRaceFsm->GetCurrentState() : nullptr;
}

int CAbsRace::GetOldRaceState() const {
  const RaceState* state = GetCurrentRaceState();
  return state != nullptr ? state->GetOldState() : ERaceState_NotValid;
}

bool CAbsRace::WriteReplayState(NET::BitStream& stream) const {
  // Both kinds of ending share one bit, so the reader can't tell them apart and sets only EndRace.
  // The state follows as 64 bits, and ReadReplayState has to take both in this order.
  stream.WriteBit(EndRace || EndRaceInBox);
  const RaceState* state = GetCurrentRaceState();
  stream.WriteUInt64(state != nullptr ? state->GetName().ToUInt64() : CObjectId().ToUInt64());
  return !stream.HasFailed();
}

bool CAbsRace::ReadReplayState(NET::BitStream& stream) {
  const bool ended = stream.ReadBit();
  const KIV::uint64 name = stream.ReadUInt64();
  // Both fields are read before anything is changed, so a stream that ends early leaves the race
  // as it was.
  if (stream.HasFailed()) return false;
  EndRace = ended;
  if (m_pRaceFsm != nullptr) m_pRaceFsm->SetStateByName(CObjectId::FromUInt64(name));
  return true;
}

void CAbsRace::UpdateSimulationView() {
  if (m_pVehicleManager == nullptr) return;
  if (PhysicsSimulation* simulation = m_pVehicleManager->GetPhysicsSimulation()) simulation->UpdateCollidablesFrame();
}

void CAbsRace::SetRaceState(const CObjectId& stateName) {
  if (m_pRaceFsm != nullptr) m_pRaceFsm->SetStateByName(stateName);
  Notify(228, GetOldRaceState());
}

template <class StateChange>
void CAbsRace::OnRaceStateChanged(StateChange& change) {
  Notify(228, change.newState != nullptr ? change.newState->GetOldState() : ERaceState_NotValid);
}
// The template is defined in this source, so this instantiation provides the function for code
// that sees only its declaration.
template void CAbsRace::OnRaceStateChanged<RaceFsm::EventParams>(RaceFsm::EventParams&);

void CAbsRace::NotifySemaphoreStart() {
  m_LifeCyclePublisher.Notify([](RaceLifeCycleEventsObserver& o) { o.OnSemaphoreStart(); });
}

bool CAbsRace::IsOnlineRace() const { return m_pSettings != nullptr && m_pSettings->IsOnlineRace(); }

bool CAbsRace::IsTimeAttack() const { return m_pSettings != nullptr && m_pSettings->IsTimeAttack(); }

int CAbsRace::GetGhostMode() const {
  if (!IsTimeAttack()) return 0;
  // The settings can be used without a test because IsTimeAttack is false when they are null.
  return m_pSettings->Ghost ? 3 : 1;
}

void CAbsRace::UpdatePositions() {
  if (EndRace || !UseOldRaceLogics || m_pVehicleManager == nullptr) return;
  int positions[kMaxVehicles];
  // A vehicle that GetStandings doesn't fill in gets place 0.
  for (int& p : positions) p = 0;
  m_pVehicleManager->GetStandings(positions);
  for (int i = 0; i < m_iParticipantCount; ++i) {
    if (VehicleData[i] != nullptr && VehicleData[i]->Results != nullptr) VehicleData[i]->Results->iPos = positions[i];
  }
}

CAbsVehicleData* CAbsRace::GetVehicleDataOf(const CZL_BaseVehicle* vehicle) const {
  return vehicle != nullptr ? GetVehicleData(vehicle->GetIndex()) : nullptr;
}

CZL_BaseVehicle* CAbsRace::GetVehicleInPosition(int position) const {
  if (m_pVehicleManager == nullptr || position < 0 || position >= m_pVehicleManager->GetVehicleCount()) return nullptr;
  return m_pVehicleManager->GetItem(m_pVehicleManager->GetVehicleAtPlace(position));
}

// ---- snapshots --------------------------------------------------------------------------------

bool CAbsRace::WriteStateHeader(NET::BitStream& stream) const {
  const RaceState* current = GetCurrentRaceState();
  const CObjectId state = current != nullptr ? current->GetName() : CObjectId();
  // One bit and 64 bits, in the order ReadStateHeader takes them.
  stream.WriteBit(EndRace || EndRaceInBox);
  stream.WriteUInt64(state.ToUInt64());
  return !stream.HasFailed();
}

bool CAbsRace::ReadStateHeader(NET::BitStream& stream) {
  const bool ended = stream.ReadBit();
  const KIV::uint64 state = stream.ReadUInt64();
  if (stream.HasFailed()) return false;
  EndRace = ended;
  if (m_pRaceFsm != nullptr) m_pRaceFsm->SetStateByName(CObjectId::FromUInt64(state));
  return true;
}

namespace {
// What the snapshot carries of one vehicle.
struct VehicleSnapshot {
  // Holds a vehicle's values between reading and applying, so that a stream failing part of the
  // way doesn't leave half the field updated.
  float lapTime, preciseLapTime, prevLapTime, raceTime, preciseRaceTime;
  KIV::uint8 lap;
  bool finish, finishedOnTrack, validLap;
};
}  // namespace

namespace {
// The physics component of the first local human's vehicle, or null.
CZL_PhysicsComponent* AbsRaceFirstHumanPhysics(const CAbsRace& race) {
  const auto& humans = race.GetLocalHumans();
  if (humans.IsEmpty() || humans[0] == nullptr || humans[0]->Vehicle == nullptr) return nullptr;
  return humans[0]->Vehicle->GetPhysicsComponent();
}
}  // namespace

bool CAbsRace::WriteSyncState(NET::BitStream& stream) const {
  const bool startSequence = IsInStartSequence();
  // This bit tells the reader whether the seed and the semaphore block follow; outside the start
  // sequence they take no room.
  stream.WriteBit(startSequence);
  if (startSequence) {
    // The first local human's vehicle state seed; a race without one writes 0.
    const CZL_PhysicsComponent* physics = AbsRaceFirstHumanPhysics(*this);
    stream.WriteUInt32(physics != nullptr ? static_cast<KIV::uint32>(physics->m_sData.iRandSeed) : 0u);
    float startTime = 0.0f;
    int phase = 0, clockSeconds = 0;
    if (m_pSemaphoreState != nullptr) GetSemaphoreInfo(startTime, phase, clockSeconds);
    stream.WriteInt32Bits(phase, 5);
    stream.WriteUInt32(std::bit_cast<KIV::uint32>(startTime));
    // 18 bits hold 0 to 262143 seconds, a little under 73 hours.
    stream.WriteUIntBits(static_cast<KIV::uint32>(clockSeconds), 18);
  }
  // The stream doesn't say whether a machine was written, so writer and reader must both have one
  // or both lack it.
  if (m_pRaceFsm != nullptr) m_pRaceFsm->WriteState(stream);
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(RaceTime));
  stream.WriteUInt32(static_cast<KIV::uint32>(FrameCount));
  const int count = m_pVehicleManager != nullptr ? m_pVehicleManager->GetVehicleCount() : 0;
  // The number of vehicles isn't written either. The reader limits its own count in the same way,
  // so both ends need the same number of vehicles to stay in step.
  const int vehicles = count < 0 ? 0 : count < kMaxVehicles ? count : kMaxVehicles;
  // Each vehicle's record: five times (one block), its lap byte and three flags.
  struct Record {
    KIV::uint32 times[5];
    KIV::uint8 lap;
    KIV::uint32 flags;
  };
  // A vehicle without data or results still gets a record, filled with zeros, so the records after
  // it keep their place in the stream. The lap is cut to one byte, so 256 would be written as 0.
  const auto recordOf = [this](int i) {
    const CAbsVehicleData* data = VehicleData[i];
    const CAbsVehicleResults* r = data != nullptr ? data->Results : nullptr;
    const auto bits = [](float value) { return std::bit_cast<KIV::uint32>(value); };
    // The flags are packed with finish as 4, on track as 2 and valid lap as 1: a rider finished
    // off the track with a valid lap gives 5. ReadSyncState takes the finish bit first.
    const bool finish = r != nullptr && r->bFinish;
    const bool onTrack = r != nullptr && r->m_bFinishedOnTrack;
    const bool validLap = data != nullptr && data->ValidLap;
    return Record{{bits(r ? r->fLapTime : 0.0f), bits(r ? r->fPreciseLapTime : 0.0f), bits(r ? r->fPrevLapTime : 0.0f),
                   bits(r ? r->fRaceTime : 0.0f), bits(r ? r->fPreciseRaceTime : 0.0f)},
                  r ? static_cast<KIV::uint8>(r->iLap) : KIV::uint8(0),
                  (finish ? 4u : 0u) | (onTrack ? 2u : 0u) | (validLap ? 1u : 0u)};
  };
  // That makes 171 bits a vehicle, so 20 vehicles need 3420. Changing the record means changing
  // this sum, both write paths and the reader together.
  constexpr KIV::uint64 kRecordBits = 5 * 32 + 8 + 3;
  // The position is in bits and the capacity in bytes, hence the factor of 8. With 1000 bytes of
  // room and the position at 5000, 16 vehicles end at bit 7736 and fit, while 20 would end at 8420
  // and take the slower path. The 64-bit sums can't overflow here.
  const KIV::uint32 at = stream.GetPosition();
  if (!stream.HasFailed() && !stream.IsReadOnly() && at <= stream.GetLength() &&
      at + kRecordBits * KIV::uint64(vehicles) <= KIV::uint64(stream.GetCapacity()) * 8) {
    // Every record fits, so none of the writes below can fail, and the fields gathered in one run
    // are the same bits as the single writes.
    NET::BitRun run(stream);
    for (int i = 0; i < vehicles; ++i) {
      const Record record = recordOf(i);
      const KIV::uint32* t = record.times;
      run.UInt32s({t[0], t[1], t[2], t[3], t[4]});
      run.UInt8(record.lap);
      run.Flags(record.flags, 3);
    }
  } else {
    // Where the room ends inside the records, the single writes and the times' all-or-nothing block
    // decide what is written.
    for (int i = 0; i < vehicles; ++i) {
      const Record record = recordOf(i);
      stream.WriteUInt32s(record.times, 5);
      stream.WriteUInt8(record.lap);
      stream.WriteFlags(record.flags, 3);
    }
  }
  return !stream.HasFailed();
}

bool CAbsRace::ReadSyncState(NET::BitStream& stream) {
  const bool startSequence = stream.ReadBit();
  float startTime = 0.0f;
  int phase = 0, clockSeconds = 0;
  if (startSequence) {
    const KIV::uint32 seed = stream.ReadUInt32();  // the first local human's vehicle state seed
    // The seed is taken only if it was really read and a local human's physics exists; either way
    // its bits are consumed.
    if (CZL_PhysicsComponent* physics = AbsRaceFirstHumanPhysics(*this); physics != nullptr && !stream.HasFailed()) {
      physics->m_sData.iRandSeed = static_cast<KIV::int32>(seed);
    }
    // Phase, start time and clock seconds follow the writer's order and widths of 5, 32 and 18
    // bits.
    phase = stream.ReadInt32Bits(5);
    startTime = stream.ReadFloat();
    clockSeconds = static_cast<int>(stream.ReadUIntBits(18));
  }
  if (stream.HasFailed()) return false;
  if (m_pRaceFsm != nullptr) {
    // The seed and the machine's state take effect as they are read, while the clock, the frame
    // count and the vehicles' results wait until the stream has been read to its end.
    m_pRaceFsm->ReadState(stream);
    if (stream.HasFailed()) return false;
  }
  const float raceTime = stream.ReadFloat();
  const KIV::int32 frameCount = static_cast<KIV::int32>(stream.ReadUInt32());
  const int count = m_pVehicleManager != nullptr ? m_pVehicleManager->GetVehicleCount() : 0;
  VehicleSnapshot vehicles[kMaxVehicles] = {};
  for (int i = 0; i < count && i < kMaxVehicles; ++i) {
    VehicleSnapshot& v = vehicles[i];
    v.lapTime = stream.ReadFloat();
    v.preciseLapTime = stream.ReadFloat();
    v.prevLapTime = stream.ReadFloat();
    v.raceTime = stream.ReadFloat();
    v.preciseRaceTime = stream.ReadFloat();
    v.lap = stream.ReadUInt8();
    v.finish = stream.ReadBit();
    v.finishedOnTrack = stream.ReadBit();
    v.validLap = stream.ReadBit();
  }
  // Values are applied only once the whole record was read.
  if (stream.HasFailed()) return false;
  if (startSequence) SetSemaphoreInfo(startTime, phase, clockSeconds);
  RaceTime = raceTime;
  FrameCount = frameCount;
  for (int i = 0; i < count && i < kMaxVehicles; ++i) {
    CAbsVehicleData* data = VehicleData[i];
    // The vehicle's bits were already consumed above, so a missing record loses only its own
    // values and the others stay aligned.
    if (data == nullptr) continue;
    const VehicleSnapshot& v = vehicles[i];
    // The valid-lap flag belongs to the vehicle record itself, so it is restored even when there
    // are no results to fill.
    data->ValidLap = v.validLap;
    CAbsVehicleResults* r = data->Results;
    if (r == nullptr) continue;
    r->fLapTime = v.lapTime;
    r->fPreciseLapTime = v.preciseLapTime;
    r->fPrevLapTime = v.prevLapTime;
    r->fRaceTime = v.raceTime;
    r->fPreciseRaceTime = v.preciseRaceTime;
    r->iLap = v.lap;
    r->bFinish = v.finish;
    r->m_bFinishedOnTrack = v.finishedOnTrack;
  }
  return true;
}
