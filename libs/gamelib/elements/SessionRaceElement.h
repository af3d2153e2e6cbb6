#pragma once
// The session race element: the timing of one race session. It decides when a lap counts, keeps
// each participant's best lap and the session's lap record, raises the session events, keeps the
// session clock, orders the participants for the standings through a pluggable comparison, finishes
// vehicles and runs the countdown that ends a race with several human riders. The lap-limited, timed
// and motocross sessions derive from it.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceFsm.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CAbsVehicleData;
class CAbsVehicleResults;
class CZL_BaseVehicle;

class SessionRaceElement : public RaceElement {
 public:
  // True when a stands before b.
  using StandingsComparison = bool (*)(const CAbsVehicleData* a, const CAbsVehicleData* b);

  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool StoreAIBestLap = true;           // AI laps may become best laps
    float MultiplayerEndRaceTimer = -1.0f;  // the end-of-race countdown, seconds (0 or less: none)
    bool ForceRunningStart = false;       // the first local human's AI component starts running
    bool ValidateFirstLap = true;         // a first lap may become a best lap
  };

  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float LapRecord = -1.0f;  // the track's stored lap record
  };

  SessionRaceElement();
  ~SessionRaceElement() override;

  // ---- RaceElement ----
  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) override;
  void Setup(CAbsRace*) override {
    ComputeDistanceToFinish();
    OnSetup();
  }
  int Release(CAbsRace* race) override;
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;
  void ReadState(NET::BitStream& stream) override;
  void WriteState(NET::BitStream& stream) override;

  // ---- session slots ----
  // Adds dt (not negative) to the race time.
  virtual void SkipTime(float dt);
  virtual void OnRaceStarted(CAbsRace::RaceEventParams&) {}
  virtual void OnRaceEnded(CAbsRace::RaceEventParams& params);
  virtual void OnVehicleEndLap(CAbsRace::EndLapEventParams& params);
  virtual void OnVehiclePostEndLap(CAbsRace::EndLapEventParams& params);
  virtual void OnRemoteVehicleEndLap(CAbsRace::EndLapEventParams& params);
  virtual void OnRaceRestarted();
  virtual void OnLapTimeGenerated(CAbsRace::EndLapEventParams& params);
  virtual void OnSetup() {}
  // LengthFromStartToFinishLine for the session's distance; nothing in the base.
  virtual void ComputeDistanceToFinish() {}
  virtual void OnVehicleFinished(CZL_BaseVehicle* vehicle);

  // Finishes a vehicle of the race once; nothing for a vehicle the race does not hold.
  void FinishVehicle(CZL_BaseVehicle* vehicle);
  // Stable sort by the installed comparison (when set), then each entry's index into its "iPos".
  void UpdateStandings();
  // The same with a comparison of the caller's (null: no sort); the installed one stays.
  void SortResults(StandingsComparison comparison);
  bool IsNewLapRecord(CAbsVehicleData* data) const;
  bool IsNewSessionBestLap(CAbsVehicleData* data) const;
  CAbsVehicleData* GetStandingsEntry(unsigned position) const;
  CAbsVehicleResults* GetStandingsResults(unsigned position) const;
  void OnRaceFsmStateChanged(RaceFsm::RaceFsmEventParams& params);

  void SetStandingsComparison(StandingsComparison comparison) { m_pStandingsComparison = comparison; }
  StandingsComparison GetStandingsComparison() const { return m_pStandingsComparison; }
  const KIV::CGrowableArray<CAbsVehicleData*>& GetResults() const { return m_Results; }
  float GetCurrentSessionTime() const { return m_fCurrentSessionTime; }
  float GetLengthFromStartToFinishLine() const { return m_fLengthFromStartToFinishLine; }
  float GetCurrentLapRecord() const { return m_fCurrentLapRecord; }
  float GetEndRaceTimer() const { return m_fEndRaceTimer; }
  void SetCurrentLapRecord(float record) { m_fCurrentLapRecord = record; }
  const Config* GetSessionConfig() const { return static_cast<const Config*>(m_pConfig); }

  // The participant's configuration flags: an AI rider, a rider on another machine.
  static bool IsAIData(const CAbsVehicleData* data);
  static bool IsRemoteData(const CAbsVehicleData* data);

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  enum DeclaredEvent {
    kPreFinished,
    kFinished,
    kSessionEndLap,
    kSessionPostEndLap,
    kSessionEnd,
    kSessionRestart,
    kEndRaceTimerStart,
    kEndRaceTimerEnd,
    kVehicleBestLapUpdated,
    kBestLapUpdated,
    kLapRecordUpdated,
    kTimeSkipped,
    kDeclaredEventCount
  };
  void Raise(DeclaredEvent event, const KIV::Metadata::Class* paramClass, void* params);
  void OnRaceStartEvent(CAbsRace::RaceEventParams& params);
  void RaiseBestLapEvents(CAbsRace::EndLapEventParams& params, CAbsVehicleData* data, bool personalBest,
                          bool sessionBest, bool lapRecord);
  float ConfiguredLapRecord() const;
  void EndCountdown();
  // The finish of a vehicle already marked finished: the play component's finish, "Race/Vehicle/
  // PreFinished", the standing score frozen at its position, 201 and "Race/Vehicle/Finished".
  void RunFinishSequence(CAbsVehicleData* data);
  // The race's vehicle data of a vehicle it holds, or null.
  CAbsVehicleData* DataOf(CZL_BaseVehicle* vehicle) const;
  // Ends the race unless it has ended already.
  void EndRaceOnce();

 private:
  // The race events are program-wide: the session takes those raised while its race is the current
  // one (always, in the game; several online peers share a test process).
  bool IsOwnRaceCurrent() const;
  void TakeFsmStateChanged(RaceFsm::RaceFsmEventParams& params);
  void TakeRaceStart(CAbsRace::RaceEventParams& params);
  void TakeRaceEnd(CAbsRace::RaceEventParams& params);
  void TakeEndLap(CAbsRace::EndLapEventParams& params);
  void TakeRemoteEndLap(CAbsRace::EndLapEventParams& params);
  void TakePostEndLap(CAbsRace::EndLapEventParams& params);
  void TakeRestart();
  void TakeLapGenerated(CAbsRace::EndLapEventParams& params);

 public:
  // ---- reflected members ----
  float m_fCurrentSessionTime = 0.0f;
  float m_fLengthFromStartToFinishLine = 0.0f;

 protected:
  RegistryMethodHandler<SessionRaceElement, RaceFsm::RaceFsmEventParams> m_FsmHandler;
  RegistryMethodHandler<SessionRaceElement, CAbsRace::RaceEventParams> m_StartHandler;
  RegistryMethodHandler<SessionRaceElement, CAbsRace::RaceEventParams> m_EndHandler;
  RegistryMethodHandler<SessionRaceElement, CAbsRace::EndLapEventParams> m_EndLapHandler;
  RegistryMethodHandler<SessionRaceElement, CAbsRace::EndLapEventParams> m_RemoteEndLapHandler;
  RegistryMethodHandler<SessionRaceElement, CAbsRace::EndLapEventParams> m_PostEndLapHandler;
  RegistryMethodHandler<SessionRaceElement, void> m_RestartHandler;
  RegistryMethodHandler<SessionRaceElement, CAbsRace::EndLapEventParams> m_LapGeneratedHandler;
  EventRegistry::EventNode* m_Events[kDeclaredEventCount] = {};

 public:
  KIV::CGrowableArray<CAbsVehicleData*> m_Results;

 protected:
  StandingsComparison m_pStandingsComparison = nullptr;
  float m_fRawRaceTime = 0.0f;

 public:
  float m_fCurrentLapRecord = -1.0f;
  float m_fEndRaceTimer = -1.0f;

 protected:
  float m_fEndRaceTimerRaw = -1.0f;
};

// The base of the ranking elements: its Setup finds the race's session, into which the derived
// rankings put their standings comparison.
class RankingRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Setup(CAbsRace* race) override;
  SessionRaceElement* GetSession() const { return m_pSession; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;

 protected:
  SessionRaceElement* m_pSession = nullptr;
};
