#pragma once
// CRaceOnline: the race of every online race. Its time, start, pause, finish and end of race are bound
// to the in-race network manager (NetRaceMng) it creates: the frame time comes from the session
// clock, the race starts at the moment the peers agreed on, a rider's laps and finish are handled only
// on the machine that rides him (the others learn them through the manager), and the race closes once
// the host has settled every result.
//
// Without a manager every rider is ridden here and the race behaves as a local race.
//
// Main thread only.
#include <memory>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Types.h"
#include "online/race/NetRaceAccess.h"

namespace ONLINE {
class NetRaceMng;
class OnlineManagerBase;
class OnlineSessionBase;
}  // namespace ONLINE

class CRaceOnline : public CRace, public ONLINE::INetRaceOnlineAccess {
 public:
  CRaceOnline();
  ~CRaceOnline() override;

  // ---- the network manager ----
  // Made once for this race, through the game's online manager or, without one, a session itself;
  // the race observes it and checks every finished lap of the session (CheckFinishAtEndLap).
  bool CreateNetworkManager(ONLINE::OnlineManagerBase* onlineManager);
  bool CreateNetworkManager(ONLINE::OnlineSessionBase* session);
  ONLINE::NetRaceMng* GetNetworkManager() const { return m_pNetRaceMng.get(); }
  // The race's set-up: the manager is started with the race settings and the online fields reset.
  void SetUp();

  // ---- frames ----
  // The session clock's time since the last reading (the engine's frame time without a session);
  // before the start a frame longer than 2 s counts as one fixed step. The manager runs its frame.
  float ComputeFrameTime(float engineFrameTime);
  // After the frame's steps: states sent, a pending finish of the first rider, the race closed once
  // the results are complete.
  void PostStep(float frameTime);
  // The online race never holds its steps.
  bool CanProceed() const { return true; }

  // ---- CAbsRace ----
  bool Init(CAbsRaceSettings* settings, void* constructionContext) override;
  void OnNotify(IObject* source, int code, int argument) override;
  // The online pause: the race keeps running for the others (only the box pause of a race type with
  // the box bit stops it here); the peers are told.
  void SetPause(bool on, PauseType type) override;
  void StartRace() override;
  // Ends the race once the results are final on this peer (the host's table), finishing only the
  // riders of this machine.
  void EndRaceNow(bool fromTimeLimit) override;
  void RaiseEndLap(CAbsVehicleData* data, int lap) override;
  void OnCheckpointPassed(CAbsVehicleData* data, int checkpoint) override;
  // Every code but the respawn (108): other peers' respawns arrive with their riders' states.
  void OnVehicleEvent(CAbsVehicleData* data, int code, const void* argument) override;

  // ---- online operations ----
  void StopRace();
  void PauseForLeaving(bool on);
  // The participant of that vehicle is ridden on this machine.
  bool IsSimulatedHere(int vehicle) const;
  void CheckFinishAtEndLap(CAbsRace::EndLapEventParams& params);
  // Once the manager's results are final: standings, notifications, the elements' results hook.
  void OnResultsFinal(bool fromTimeLimit);
  void FinishVehicleOnline(int vehicle);
  void MarkFinished(CAbsVehicleData& data, CAbsVehicleResults& results);
  void ReturnToTrack();
  void ResetFrameCount() { FrameCount = 0; }
  bool IsLightsOutPassed() const;
  void FireRemoteEndLap(int vehicle, int lap, bool valid, const CAbsVehicleResults& results);
  void FireRemoteCheckpoint(int vehicle, int checkpoint, float lapTime);
  void ResyncAndGo();
  void QuitRace(bool raceStarted);
  void QuitBeforeStart(bool dropped);
  // The extra time left, in ms (0 when none is counting).
  KIV::uint32 GetRemainingExtraTimeMs() const;

  bool AreResultsComplete() const { return m_bResultsComplete; }
  bool IsLeavePaused() const { return m_bLeavePause; }
  KIV::uint32 GetLightsOutTime() const { return m_uLightsOutTime; }
  KIV::uint32 GetInitialPhaseTime() const { return m_uInitialTime; }
  // The program's online pause state (one online race at a time).
  static KIV::uint8 GetOnlinePauseState() { return s_OnlinePauseState; }

  // ---- ONLINE::INetRaceOnlineAccess ----
  IObject* GetRaceObject() override { return this; }
  int GetRaceState() override { return GetOldRaceState(); }
  bool GetFlag(RaceFlag flag) override;
  int GetVehicleCount() override { return GetParticipantCount(); }
  int GetLapCount() override { return CurrentFinishLap; }
  CAbsVehicleResults* GetResults(int vehicle) override;
  float GetInitialDistanceFromEnd() override;
  bool IsLapValid(int vehicle) override;
  bool GetVehiclePosition(int vehicle, KIV::GVector3& out) override;
  void RefreshDistances(int vehicle) override;
  bool IsInExtraTime() override { return CountdownStarted; }
  bool HasExtraTimeCountdownRun() override { return m_bExtraTimeRan; }
  void StartExtraTimeCountdown() override;
  void FreezeStandingsScore(int vehicle) override;
  void SetResultsComplete() override { m_bResultsComplete = true; }
  int GetCurrentFinishLap() override { return CurrentFinishLap; }
  void SetCurrentFinishLap(int laps) override { CurrentFinishLap = laps; }
  void MarkFinished(int vehicle) override;
  bool ApplyRemoteLap(int vehicle, const CRace::RemoteLapResult& result) override;
  bool ApplyRemoteSector(int vehicle, const CRace::RemoteSectorResult& result) override;
  void SelectFinisherCameras(int) override {}
  void DeactivateVehicle(int vehicle) override;
  void SetVehicleCollisions(int, bool) override {}
  // The local player's bike stops taking his input while he is halted (his menu); no rumble meanwhile.
  void SetLocalHalted(bool halted) override;
  void TakeIntoBox(int vehicle) override;
  void BringBackOnTrack(int vehicle, int mode) override;
  bool IsInStartSequence() override { return CAbsRace::IsInStartSequence(); }
  void BeginRaceProper() override { ResyncAndGo(); }
  const SemaphoreRaceState* GetSemaphoreState() override;
  CZL_AIManager* GetAIManager() override;
  void SetStartTimes(KIV::uint32 initialEnd, KIV::uint32 lightsOut) override;
  bool IsCurrentRace() const override { return GetCurrentRace() == this; }
  float GetMaxRaceExtraTime() override { return MaxRaceExtraTime; }
  // The rider's AI steers him, or follows his machine's state; his remote flags follow, so that the
  // race and its elements treat him as ridden where he is.
  void SetAIDriving(int vehicle, bool drivenHere) override;
  void NotifyResultsTakenOver(int vehicle, int code) override;
  void AddPhantom(Phantom* phantom) override;
  void RemovePhantom(Phantom* phantom) override;
  const CZL_SampledSpline* GetMainSpline() override;
  CollisionLib::Terrain* GetTerrain() override { return static_cast<CollisionLib::Terrain*>(CAbsRace::GetTerrain()); }
  float GetFixedTimeStep() override { return GetLogicPeriod(); }
  CZL_BaseVehicle* GetVehicle(int vehicle) override;
  bool GetGridPose(int participant, KIV::GVector3& position, KIV::GQuaternion& orientation) override;

 protected:
  void OnRemoteEndLap(CAbsVehicleData& data, int lap) override;
  void OnRemoteCheckpoint(CAbsVehicleData& data, int checkpoint, float lapTime) override;

 private:
  // The session clock in seconds; false without a session.
  bool ReadSessionClock(double& seconds) const;
  void TakeClockReading();
  void ObserveManager();
  void OnStartMoment(int value);
  void OnSessionPostEndLap(CAbsRace::EndLapEventParams& params);
  // The vehicle is ridden on another machine: a remote player's, or a computer rider whom the host
  // handed to another machine.
  bool IsRemoteElsewhere(const CAbsVehicleData& data) const;
  void FinishAll();
  void CompleteStandings(bool fromTimeLimit);

  std::unique_ptr<ONLINE::NetRaceMng> m_pNetRaceMng;
  KIV::uint32 m_uLightsOutTime = 0;
  KIV::uint32 m_uInitialTime = 0;
  double m_fLastClock = 0.0;
  bool m_bResultsComplete = false;
  bool m_bPendingFirstFinish = false;
  bool m_bLeavePause = false;
  // The type of the online pause under way. The race's own pause type stays "no pause" for the
  // player's menu: its pause table would stop every rider's frame, not his alone.
  PauseType m_OnlinePauseType = ePAUSETYPE_NOPAUSE;
  bool m_bExtraTimeRan = false;
  bool m_bEnding = false;
  RegistryMethodHandler<CRaceOnline, CAbsRace::EndLapEventParams> m_PostEndLapHandler;
  EventRegistry::EventNode* m_pAllReadyNode = nullptr;
  EventRegistry::EventNode* m_pRemoteEndLapNode = nullptr;

  static KIV::uint8 s_OnlinePauseState;
};
