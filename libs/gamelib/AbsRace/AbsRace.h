#pragma once
// CAbsRace: the race. One object per race owns the race vehicles' manager, the per-vehicle race data,
// the race state machine, the race clock with its time limit and extra time, the life-cycle events and
// the race-wide flags. It tells the rest of the game what happens in three ways: events on the event
// registry ("Race/LifeTime/...", "Race/Vehicle/..."), numbered notifications to its observers, and
// calls on the RaceLifeCycleEventsObserver subscribers of its publisher.
//
// Abstract: the offline and online races fill the operations left pure. One race exists at a time;
// it is reachable through GetCurrentRace, which the derived race sets and clears.
#include "gamelib/AbsRace/RaceLifeCycleEventsObserver.h"
#include "gamelib/race/WeatherStatus.h"
#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CAbsRaceSettings;
class CAbsVehicleData;
class CZL_BaseVehicle;
class CZL_BaseVehicleManager;
class CGameWorld;
class CZL_RaceViewManger;
class CVehicleCfg;
class InputPeripheral;
class MarkerSection;
class ParticipantId;
class PhantomsRegister;
class RaceConfig;
class RaceElement;
class RaceFsm;
class RaceSoundListenerProvider;
class RaceState;
class SessionRaceElement;
class AbstractEventHandler;
namespace cameralib {
class CZL_CameraMng;
}

namespace NET {
class BitStream;
}
namespace KIV {
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV
namespace ResourceManagement {
class SceneFileTable;
}

// Old race states carried by the race states' configurations: the coarse race phase a state stands
// for, which code outside the race state machine reads instead of state names.
enum EOldRaceState : KIV::int32 {
  ERaceState_NotValid = 0,
  ERaceState_BeforeSemaphore = 1,
  ERaceState_SemaphoreCounting = 2,
  ERaceState_RaceStarted = 3,
  ERaceState_RaceFinished = 4,
  ERaceState_WaitingRemotePlayers = 5,
  ERaceState_InBox = 6,
};
const KIV::Metadata::Enum* GetEnumMetadata(EOldRaceState);

class CAbsRace : public IObject {
 public:
  static constexpr int kMaxVehicles = 29;

  enum PauseType : KIV::int32 {
    ePAUSETYPE_NOPAUSE = 0,
    ePAUSETYPE_INRACE = 1,
    ePAUSETYPE_INBOX = 2,
    ePAUSETYPE_ALL = 3,
    ePAUSETYPE_NUM = 4,
  };
  // The columns of the pause table: which frame work runs in a pause type.
  enum PauseColumn { kPresentation = 0, kTelemetry, kListener, kScheduledFrame, kLogicInFrame, kPauseColumnCount };

  // Vehicle codes the vehicles' components send (NotifyVehicleEvent).
  enum VehicleCode {
    kVehicleLapCompleted = 100,
    kVehicleLapChanged = 101,
    kVehicleEndRace = 102,
    kVehiclePositionsChanged = 103,
    kVehicleCheckpoint = 104,
    kVehicleSectorChanged = 105,
    kVehicleCode110 = 110,
    kVehicleCode111 = 111,
    kVehicleNewLap = 115,
  };

  // ---- event parameter records ----
  struct RaceEventParams {
    float fTime = 0.0f;  // the vehicle manager's simulated time
    static KIV::Metadata::Class* GetMetadata();
  };
  struct VehicleEventParams {
    // The participant of the current race's vehicle at that index (the empty name without one).
    explicit VehicleEventParams(int vehicleIndex);
    VehicleEventParams(int vehicleIndex, const CObjectId& participant)
        : m_iVehicleIndex(vehicleIndex), m_ParticipantId(participant) {}
    virtual ~VehicleEventParams() = default;
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 m_iVehicleIndex;
    CObjectId m_ParticipantId;
  };
  struct EndLapEventParams : VehicleEventParams {
    explicit EndLapEventParams(int vehicleIndex) : VehicleEventParams(vehicleIndex) {}
    static KIV::Metadata::Class* GetMetadata();
    bool lapValid = true;
    float lapTime = 0.0f;
    bool bestPersonalLap = false;
    KIV::int32 lap = 0;  // not reflected
  };
  struct CheckpointEventParams : VehicleEventParams {
    explicit CheckpointEventParams(int vehicleIndex) : VehicleEventParams(vehicleIndex) {}
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 checkpoint = 0;
    float checkpointLapTime = 0.0f;
  };
  struct VehiclePairEventParams : VehicleEventParams {
    VehiclePairEventParams(int firstIndex, int secondIndex);
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 secondVehicleIndex;
    CObjectId secondParticipantId;
  };

  // ---- records of the notifications that carry more than one value ----
  // 205 and 209: {lap or sector value, went-down word, the vehicle's data}.
  struct ChangeNotification {
    KIV::int32 value;
    KIV::int32 wentDown;
    CAbsVehicleData* data;
  };
  // 208: {the vehicle's data, checkpoint index}.
  struct CheckpointNotification {
    CAbsVehicleData* data;
    KIV::int32 checkpoint;
  };

  CAbsRace();
  ~CAbsRace() override;

  // ---- IObject ----
  // Raises "Race/LifeTime/Destroy", tells the observers, shuts the state machine and the race down,
  // then frees the race.
  void Release() override;
  void Destroy() { Release(); }
  // The notification receiver: a vehicle's event, found by the sender.
  void OnNotify(IObject* source, int code, int argument) override;
  void OnNotifyPointer(IObject* source, int code, const void* argument) override;

  // ---- virtual operations ----
  virtual const KIV::uint64& GetClassID() const;
  virtual void Shutdown();
  virtual bool RunScheduledFrame();
  virtual bool UpdateCollidables();
  // The physics simulation's collidable-object managers for this race (once; the track's splines
  // are loaded by then).
  void InitCollidables();
  // One presented frame: the application's running time, the frame's time in seconds, and the
  // simulated time reached (for drawing between steps). Everything here that moves with time (the
  // cameras' clock, the vehicles' sound inputs, the race machine's frame) moves by the frame's time.
  virtual void Update(float time, float frameTime, float interpolation);
  virtual void UpdateInputs();
  virtual float FilterTimeStep(float timeStep) { return timeStep; }
  // Called by the vehicle manager after every logic step, and first in Update.
  virtual void OnLogicStep(float) {}
  virtual void OnFrameStep(float) {}
  virtual void Start(const char* trackName, bool live);
  virtual void PauseAll();
  virtual void SetPause(bool on, PauseType type);
  virtual bool IsRunning() const { return !EndRace; }
  virtual bool IsPaused() const { return Pause; }
  virtual void ClearStandBy() { StandBy = false; }
  // Extra simulation steps per frame: multiplier - 1 (never below 0); nothing while in stand-by.
  void SetFastForward(int multiplier) {
    if (!StandBy) m_iFastForwardSteps = multiplier > 1 ? multiplier - 1 : 0;
  }
  int GetFastForwardSteps() const { return m_iFastForwardSteps; }
  virtual void Restart(bool resetStateMachine);
  virtual void StartRace();
  virtual void RequestRestart() = 0;
  virtual void RequestRestartToGrid() {}
  // False (after keeping the participants, vehicles and data) when the settings' "GameMode" names no
  // race configuration; otherwise the race's state machine is built from it.
  virtual bool Init(CAbsRaceSettings* settings, void* constructionContext);
  virtual void OnWorldLoaded() = 0;
  virtual bool WriteStateHeader(NET::BitStream& stream) const;
  // Applies nothing unless the whole header was read.
  virtual bool ReadStateHeader(NET::BitStream& stream);
  virtual bool WriteSyncState(NET::BitStream& stream) const;
  // Applies nothing unless the whole snapshot was read.
  virtual bool ReadSyncState(NET::BitStream& stream);
  virtual void GetSemaphoreInfo(float& startTime, int& phase, int& clockSeconds) const = 0;
  virtual void SetSemaphoreInfo(float startTime, int phase, int clockSeconds) = 0;
  virtual void ResetStateMachine();
  virtual void ApplyPendingRestart() = 0;
  virtual const void* GetTrackInfo() const { return nullptr; }
  virtual void ForceEnd();
  virtual bool AcceptsVehicle(CZL_BaseVehicle*) const { return true; }
  virtual CAbsVehicleData* CreateVehicleData();
  virtual void DestroyVehicleData(CAbsVehicleData* data);
  virtual void PrintTrackInfo() {}
  virtual CZL_BaseVehicle* AdvanceVehicleTime(CAbsVehicleData* data, float timeStep);
  virtual void ResetRaceData();
  virtual void Reset();
  virtual void LoadStartingGridAndFinishLines() = 0;
  virtual void LoadJumps() = 0;
  virtual void LoadChangeZones() = 0;
  virtual void LoadHoleShotZones() = 0;
  virtual void LoadIgnorePaceNotesZones() = 0;
  virtual void LoadAutodriveZones() = 0;
  virtual void ProcessVehicleInput(int vehicleIndex) = 0;
  virtual void OnPause();
  virtual void OnResume();
  virtual int GetGhostMode() const;
  virtual bool IsTimeAttack() const;
  virtual bool CheckFinishUnderFlag(CAbsVehicleData*) { return false; }
  virtual void UpdatePositions();
  virtual void EndRaceNormally() { EndRaceNow(false); }
  virtual void EndRaceNow(bool fromTimeLimit);
  virtual bool HasTimeLimit() const { return MaxRaceTime > 0.0f; }
  // The track's marker section of that name, or null (no markers loaded here).
  virtual const MarkerSection* FindMarkerSection(const char* name) const {
    (void)name;
    return nullptr;
  }
  // The track's resource files by label, or null (the offline race keeps its construction's).
  virtual const ResourceManagement::SceneFileTable* GetTrackFiles() const { return nullptr; }
  // Whether generated lap times may be given to the participant (the online race asks its session).
  virtual bool AcceptsGeneratedResults(const ParticipantId& participant) const {
    (void)participant;
    return true;
  }
  virtual void SetupPauseTable();
  virtual void FinishVehicle(int index);
  virtual bool CheckEndInBox();
  virtual bool VetoExtraTime() { return false; }
  virtual bool ExtraTimeEndsRace() { return true; }
  virtual void RaiseEndLap(CAbsVehicleData* data, int lap);
  virtual void OnCheckpointPassed(CAbsVehicleData* data, int checkpoint);
  virtual void UpdateListener();
  virtual void OnVehicleEvent(CAbsVehicleData* data, int code, const void* argument);
  // The local player leaves the online match this race belongs to; the online race overrides it to
  // tell its peers.
  virtual void SetPlayerLeaving(bool leaving) { m_bPlayerLeaving = leaving; }
  bool IsPlayerLeaving() const { return m_bPlayerLeaving; }

  // ---- replay ----
  // One bit (EndRace or EndRaceInBox), then the identifier of the current race state's name.
  bool WriteReplayState(NET::BitStream& stream) const;
  // EndRace from the bit; the state of that name becomes current (none changes without one). A
  // record that ends early changes nothing.
  bool ReadReplayState(NET::BitStream& stream);
  // One frame of the race's scheduled work (the actual frame count advances by one).
  void StepFrame() { RunScheduledFrame(); }
  // The physics simulation's display pass of the frame (the track objects' pending changes).
  void UpdateSimulationView();
  // True while a rewind of the running race is in progress (the rider animation reads it).
  bool IsRewinding() const { return m_bRewinding; }
  void SetRewinding(bool on) { m_bRewinding = on; }

  // ---- non-virtual operations ----
  RaceFsm* GetRaceFsm() const { return m_pRaceFsm; }
  int GetOldRaceState() const;
  bool IsInStartSequence() const {
    const int state = GetOldRaceState();
    return state == ERaceState_BeforeSemaphore || state == ERaceState_SemaphoreCounting;
  }
  bool IsInPlayableState() const {
    const int state = GetOldRaceState();
    return state != ERaceState_NotValid && state != ERaceState_WaitingRemotePlayers;
  }
  // The state of that name becomes current (nothing changes without one), then 228 with the current
  // state's old race state.
  void SetRaceState(const CObjectId& stateName);
  // The race's listener of its state machine (called with RaceFsm::EventParams): 228 with the new
  // state's old race state, 0 without a new state.
  template <class StateChange>
  void OnRaceStateChanged(StateChange& change);
  // The machine's current state, or null.
  RaceState* GetCurrentRaceState() const;
  // The state named "SemaphoreCounting", the global element named "RaceSession" (when it is a session)
  // and the performance-feedback element, found at Init; null without them.
  RaceState* GetSemaphoreState() const { return m_pSemaphoreState; }
  SessionRaceElement* GetSessionElement() const { return m_pSessionElement; }
  RaceElement* GetPerformanceFeedbackElement() const { return m_pPerformanceFeedback; }
  void NotifySemaphoreStart();
  bool IsOnlineRace() const;
  CAbsVehicleData* GetVehicleData(int index) const {
    return index >= 0 && index < kMaxVehicles ? VehicleData[index] : nullptr;
  }
  CAbsVehicleData* GetVehicleDataOf(const CZL_BaseVehicle* vehicle) const;
  CZL_BaseVehicle* GetVehicleInPosition(int position) const;
  CGameWorld* GetWorld() const { return m_pWorld; }
  // The track's terrain (a CollisionLib::Terrain), stored by the race construction.
  void* GetTerrain() const { return m_pTerrain; }
  void SetTerrain(void* terrain) { m_pTerrain = terrain; }
  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  PublisherHelper<RaceLifeCycleEventsObserver>& GetLifeCyclePublisher() { return m_LifeCyclePublisher; }
  void SetGameBackward() { GameBackward = true; }
  void ClearGameBackward() { GameBackward = false; }
  void SetFrameSkip(float ratio);
  bool StartExtraTimeCountdown();
  void StopExtraTimeCountdown();
  bool TickExtraTime(float timeStep);
  void CheckTimeLimit();
  void TickRaceClock();
  void RebindInputDevices();
  int GetPlayerDevice(int playerIndex) const;
  int GetPlayerDeviceType(int playerIndex) const;
  void BindActionMap(int vehicleIndex, int playerIndex);
  int GetActionMap(int vehicleIndex) const {
    return vehicleIndex >= 0 && vehicleIndex < kMaxVehicles ? m_ActionMaps[vehicleIndex] : -1;
  }
  void SetInputDeviceMode(int vehicleIndex, int playerIndex);
  void SetGraphicPauseState(bool forced);
  void StopAllRumble();
  bool IsPauseColumnOn(PauseColumn column) const;
  bool GetPauseTableEntry(PauseType type, PauseColumn column) const { return m_PauseTable[type][column]; }

  CZL_BaseVehicleManager* GetVehicleManager() const { return m_pVehicleManager; }
  CAbsRaceSettings* GetSettings() const { return m_pSettings; }
  PhantomsRegister* GetPhantomRegistry() const { return m_pPhantoms; }
  const KIV::CGrowableArray<CAbsVehicleData*>& GetLocalHumans() const { return m_LocalHumans; }
  // The local human player at that place of the list, or null.
  CAbsVehicleData* GetLocalPlayerData(int index) const {
    return index >= 0 && index < m_LocalHumans.Count() ? m_LocalHumans[index] : nullptr;
  }
  // The wetness the generated lap times are drawn for, in [0, 1].
  float GetResultGenerationFactor() const { return m_fResultGenerationFactor; }
  void SetResultGenerationFactor(float factor) { m_fResultGenerationFactor = factor; }
  const KIV::CGrowableArray<CAbsVehicleData*>& GetHumanParticipants() const { return m_HumanParticipants; }
  InputPeripheral* GetInputPeripheral(int index) const {
    return index >= 0 && index < kMaxVehicles ? m_InputPeripherals[index] : nullptr;
  }
  // The simulated time of the vehicle manager (0 without one).
  float GetSimulatedTime() const;
  // The race's weather, written by the weather element and read by the rest of the race.
  WeatherStatus& GetWeatherStatus() { return m_WeatherStatus; }
  const WeatherStatus& GetWeatherStatus() const { return m_WeatherStatus; }

  // A camera file that the race's cameras load with the race, registered while the race is built.
  struct CameraFileEntry {
    KIV::TString<char> fileName;
    KIV::TString<char> sceneKey;
    CObjectId overrideCamera;
  };
  // False (nothing added) when the list holds the file name already; names compare without case.
  bool AddCameraFile(const char* fileName, const char* sceneKey, const CObjectId& overrideCamera);
  const KIV::CGrowableArray<CameraFileEntry>& GetCameraFiles() const { return m_CameraFiles; }
  // The race's camera holder: its outermost camera set, the manager of the race cameras (not owned;
  // the race cameras set it when they are built and clear it when they go). Null until then.
  void SetRaceCameraManager(cameralib::CZL_CameraMng* manager) { m_pRaceCameraManager = manager; }
  // The race's camera holder (owned; null until the race cameras are set up).
  void SetRaceViews(CZL_RaceViewManger* views);
  CZL_RaceViewManger* GetRaceViews() const { return m_pRaceViews; }
  cameralib::CZL_CameraMng* GetRaceCameraManager() const { return m_pRaceCameraManager; }
  // The participant count the race holds data for (never above 29).
  int GetParticipantCount() const { return m_iParticipantCount; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::Metadata::Enum* GetPauseTypeMetadata();

  // ---- reflected members ----
  bool Initialized = false;
  KIV::int32 NumHumanPlayers = 0;
  float RaceTime = 0.0f;
  KIV::int32 FrameCount = 0;
  KIV::int32 ActualFrameCount = 0;
  bool RaceStarted = false;
  bool EndRace = false;
  bool EndRaceInBox = false;
  bool UpdateRaceResults = false;
  bool Pause = false;
  bool Replay = false;
  PauseType m_PauseType = ePAUSETYPE_NOPAUSE;
  bool StandBy = false;
  bool EnableFrameSkip = false;
  bool StopRumble = false;
  float MaxRaceTime = 0.0f;
  float MaxRaceExtraTime = 0.0f;
  bool CountdownStarted = false;
  KIV::uint64 FrameStartTime = 0;
  KIV::int32 CurrentFinishLap = -1;
  char Trackname[128] = {};
  bool GameBackward = false;
  bool AIPerformanceTool = false;
  bool UseOldRaceLogics = true;
  CAbsVehicleData* VehicleData[kMaxVehicles] = {};
  // The pause lock (not reflected): how many quit dialogs hold the race paused. The pause itself
  // takes no count, so while this is set a quit dialog neither pauses the race nor resumes it unless
  // it is the last to let go (the quit dialogs' own hold, app/WindowAppBridge.h).
  KIV::uint8 PauseLock = 0;

 protected:
  void RaiseRaceEvent(EventRegistry::EventNode* node);
  void ReleaseEventNodes();
  // Releases and frees the state machine (its registrations go with it); nothing without one.
  void ReleaseRaceFsm();

  CZL_BaseVehicleManager* m_pVehicleManager = nullptr;
  CAbsRaceSettings* m_pSettings = nullptr;
  CObjectId m_TrackId;
  void* m_pTerrain = nullptr;
  void* m_pConstructionContext = nullptr;
  KIV::int32 m_ActionMaps[kMaxVehicles];
  InputPeripheral* m_InputPeripherals[kMaxVehicles] = {};
  bool m_bPlayerLeaving = false;
  bool m_PauseTable[ePAUSETYPE_NUM][kPauseColumnCount];
  RegistryMethodHandler<CAbsRace, void> m_ActionMapHandler;
  int m_iFrameSkipPeriod = 0;
  int m_iFrameSkipCountdown = 0;
  int m_iFastForwardSteps = 0;
  PublisherHelper<RaceLifeCycleEventsObserver> m_LifeCyclePublisher;
  PhantomsRegister* m_pPhantoms = nullptr;
  EventRegistry::EventNode* m_pStartNode = nullptr;
  EventRegistry::EventNode* m_pPreEndNode = nullptr;
  EventRegistry::EventNode* m_pEndNode = nullptr;
  EventRegistry::EventNode* m_pRestartNode = nullptr;
  EventRegistry::EventNode* m_pResetNode = nullptr;
  EventRegistry::EventNode* m_pPassedCheckpointNode = nullptr;
  EventRegistry::EventNode* m_pEndLapNode = nullptr;
  EventRegistry::EventNode* m_pPostEndLapNode = nullptr;
  CGameWorld* m_pWorld = nullptr;
  RaceConfig* m_pRaceConfig = nullptr;
  RaceFsm* m_pRaceFsm = nullptr;
  // A MethodEventHandler<CAbsRace, RaceFsm::EventParams> calling OnRaceStateChanged.
  AbstractEventHandler* m_pStateChangeHandler = nullptr;
  RaceState* m_pSemaphoreState = nullptr;
  RaceElement* m_pPerformanceFeedback = nullptr;
  SessionRaceElement* m_pSessionElement = nullptr;
  KIV::CGrowableArray<CAbsVehicleData*> m_LocalHumans;
  KIV::CGrowableArray<CAbsVehicleData*> m_HumanParticipants;
  int m_iParticipantCount = 0;
  // Made by the derived race's sound set-up over the race's views; owned.
  RaceSoundListenerProvider* m_pSoundListenerProvider = nullptr;
  KIV::CGrowableArray<CameraFileEntry> m_CameraFiles;
  cameralib::CZL_CameraMng* m_pRaceCameraManager = nullptr;
  CZL_RaceViewManger* m_pRaceViews = nullptr;
  float m_fCameraClock = 0.0f;  // presented time the race cameras run on: the sum of the frames' times
  float m_fResultGenerationFactor = 0.0f;
  WeatherStatus m_WeatherStatus;
  bool m_bRewinding = false;

 private:
  // The steps of Init, in the order Init takes them.
  bool CreateVehicleManager(CAbsRaceSettings& settings);
  void CreateParticipants(CAbsRaceSettings& settings, int& localHumans, int& humans);
  void SetParticipantControls(const CVehicleCfg& cfg, CZL_BaseVehicle* vehicle);
  void BindLocalPlayerInput(int vehicleIndex, const CVehicleCfg& cfg, CZL_BaseVehicle* vehicle);
  void ListHumanParticipants(int localHumans, int humans);
  void PutPlayerOneFirst();
  void RegisterOpponent();
  bool CreateRaceFsm(CAbsRaceSettings& settings);
};

const KIV::Metadata::Enum* GetEnumMetadata(CAbsRace::PauseType);

// The handle lets go of its node and holds the node of the path (none for a null path), declared with
// the race-event record, or with the checkpoint record.
void DeclareRaceEvent(EventRegistry::EventNode*& handle, const char* path);
void DeclareCheckpointEvent(EventRegistry::EventNode*& handle, const char* path);

// The current race, or null between races; the derived race sets and clears it.
CAbsRace* GetCurrentRace();
void SetCurrentRace(CAbsRace* race);
// IsInStartSequence of the current race (false without one).
bool CheckCurrentRaceOldState();
// EndRace(true) on the current race; nothing without one.
void EndCurrentRace();
