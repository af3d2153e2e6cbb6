#pragma once
// CRace: the race of every game mode. It fills the race's track-dependent operations: the track's
// markers (starting grid, finish lines, jumps and zones), the race cameras and sounds, the
// checkpoints, the split-time table, the challenge ghost, restart requests, the start lights'
// information, challenge time bonuses and pause with rumble. The online race derives from it.
//
// One race exists at a time: a second construction only logs, and MakeCurrent points the current
// race at this one.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/SplitTimeTable.h"
#include "gamelib/track/Checkpoints.h"

class ChallengePhantomPlayer;
class ChallengePhantomRecorder;
class GuiLayerSet;
class Markers;
class MarkerSection;
namespace ResourceManagement {
class SceneFileTable;
}

class CRace : public CAbsRace {
 public:
  // What the track's "Game" elements say of the result screens, respawns and the start clock.
  struct TrackInfo {
    float ResultCameraPosition[3] = {0.0f, 10.0f, 0.0f};
    float ResultCameraInterest[3] = {0.0f, 0.0f, 0.0f};
    float ResultCameraUp[3] = {1.0f, 0.0f, 0.0f};
    float ResultCameraFocal = 60.0f;
    float RespawnDistance = 0.0f;
    KIV::int32 StartClockHour = 12;
  };

  // The decoded remote results of the network race manager.
  struct RemoteLapResult {
    KIV::int32 lap = 0;
    float lapTime = 0.0f;
    float raceTime = 0.0f;
  };
  struct RemoteSectorResult {
    KIV::int32 sector = 0;
    float lapTime = 0.0f;
    float raceTime = 0.0f;
  };

  CRace();
  ~CRace() override;

  // ---- CAbsRace ----
  void RequestRestart() override;
  void RequestRestartToGrid() override;
  bool Init(CAbsRaceSettings* settings, void* constructionContext) override;
  void OnWorldLoaded() override;
  void GetSemaphoreInfo(float& startTime, int& phase, int& clockSeconds) const override;
  void SetSemaphoreInfo(float startTime, int phase, int clockSeconds) override;
  void ResetStateMachine() override;
  void ApplyPendingRestart() override;
  const void* GetTrackInfo() const override { return &m_TrackInfo; }
  void PrintTrackInfo() override;
  void LoadStartingGridAndFinishLines() override;
  void LoadJumps() override;
  void LoadChangeZones() override;
  void LoadHoleShotZones() override;
  void LoadIgnorePaceNotesZones() override;
  void LoadAutodriveZones() override;
  void ProcessVehicleInput(int vehicleIndex) override;
  void OnPause() override;
  void OnResume() override;
  void OnVehicleEvent(CAbsVehicleData* data, int code, const void* argument) override;
  void OnCheckpointPassed(CAbsVehicleData* data, int checkpoint) override;
  // The race's frame, then one frame of its 3D overprint pages.
  void Update(float time, float frameTime, float interpolation) override;

  // ---- CRace ----
  virtual void CreateChallengeGhost();
  // Reads the markers file (when a path is given), hands the play manager the track data, gives
  // every vehicle's physics the track's terrain and completes the vehicle manager's track set-up.
  virtual void LoadTrackData(const char* markersPath, void* trackData);
  virtual void SetupRaceCameras(void* configuration);
  virtual void SetupSounds(void* configuration);
  virtual void InitDirt();
  virtual void MakeCurrent();
  virtual void DestroyChallengeGhost();
  virtual void RaiseFirstHumanAIEvent();
  virtual void OnInitialised() {}
  // The track's extra data: the AI configuration of the race's category (general part, then the
  // track folder's) and the per-track game settings of its "Game" elements. The file is looked for
  // under "Data\\" first, then as given. An empty path, or one too long for a path buffer, loads
  // nothing.
  void LoadExtraData(const char* path);
  // The track's checkpoints file into the race's checkpoint list; an empty path loads nothing.
  void LoadCheckpoints(const char* path);

  // Switches the state machine to its first state that carries the old race state; 0 when the
  // machine has no states (or there is no machine).
  int ChangeToOldRaceState(int value);

  // The network race manager's remote results, for a participant of the race; false when ignored.
  bool OnRemoteLapResult(const ParticipantId& participant, const RemoteLapResult& result);
  bool OnRemoteSectorResult(const ParticipantId& participant, const RemoteSectorResult& result);

  bool IsRestartRequested() const { return m_bRestartRequested; }
  bool IsGridRestartRequested() const { return m_bGridRestartRequested; }
  void SetPrintTrackInfo(bool on) { m_bPrintTrackInfo = on; }
  Markers* GetMarkers() const { return m_pMarkers; }
  // The race construction's track files (not owned), the race's track identity.
  void SetTrackFiles(const ResourceManagement::SceneFileTable* files) { m_pTrackFiles = files; }
  const ResourceManagement::SceneFileTable* GetTrackFiles() const override { return m_pTrackFiles; }
  // The first section of that name, or null.
  const MarkerSection* FindMarkerSection(const char* name) const override;
  TrackInfo& GetTrackInfoRecord() { return m_TrackInfo; }
  Checkpoints& GetCheckpoints() { return m_Checkpoints; }
  SplitTimeTable& GetSplitTimes() { return m_SplitTimes; }
  ChallengePhantomRecorder* GetGhostRecorder() const { return m_pGhostRecorder; }
  ChallengePhantomPlayer* GetGhostPlayer() const { return m_pGhostPlayer; }
  // The GUI layers of the race's 3D overprint pages: null until the race's loading makes them
  // (MakeGuiLayers, null only when they cannot be allocated).
  GuiLayerSet* GetGuiLayers() const { return m_pGuiLayers; }
  GuiLayerSet* MakeGuiLayers();
  // The split-time table from the riders' results: row i is vehicle i (the online race fills its
  // own from the session's participants). Gives the row of `of`, -1 when it has none.
  int FillSplitTimes(const CAbsVehicleData* of = nullptr);
  // A rider's place on the road at a split of his lap just passed (1 = first there) among the
  // riders, and the time since the rider before him passed it; riders a lap or more up count in
  // front, with their time only at the line.
  struct SplitStanding {
    int place = 1;
    int riders = 0;
    float gap = 0.0f;
    bool lapsAhead = false;  // the riders ahead are a lap up and their time there is not kept
  };
  SplitStanding StandingAtSplit(const CAbsVehicleData& data, int split) const;

 protected:
  // The online race raises its remote end-of-lap and checkpoint events here.
  virtual void OnRemoteEndLap(CAbsVehicleData&, int) {}
  virtual void OnRemoteCheckpoint(CAbsVehicleData&, int, float) {}
  CAbsVehicleData* FindRemoteParticipant(const ParticipantId& participant) const;

  bool m_bRestartRequested = false;
  bool m_bGridRestartRequested = false;
  bool m_bPrintTrackInfo = false;
  Markers* m_pMarkers = nullptr;
  TrackInfo m_TrackInfo;
  Checkpoints m_Checkpoints;
  ChallengePhantomRecorder* m_pGhostRecorder = nullptr;  // owned
  ChallengePhantomPlayer* m_pGhostPlayer = nullptr;      // owned
  SplitTimeTable m_SplitTimes;
  EventRegistry::EventNode* m_pLoadStartingGridNode = nullptr;
  const ResourceManagement::SceneFileTable* m_pTrackFiles = nullptr;
  GuiLayerSet* m_pGuiLayers = nullptr;  // owned
};
