#pragma once
// The laps of a time-attack session: the latest 100 laps, the best lap overall (with its rider and
// bike), the session's best lap, the ideal lap made of the best sectors, and the lap being ridden.
// Times of 3600 s mean none. The module follows the race's lap ends ("Race/Session/Vehicle/EndLap")
// and checkpoints ("Race/Vehicle/PassedCheckpoint") from its construction to its destruction.
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "modules/ModuleInterfaces.h"

class TimeAttackResultsModule : public ITimeAttackResultsModule {
 public:
  static const ClassID s_ClassID;  // "TimeAttackResultsModule", parent "ITimeAttackResultsModule"
  static constexpr int kMaxLaps = 100;
  static constexpr int kCheckpoints = 3;

  TimeAttackResultsModule();
  ~TimeAttackResultsModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Checkpoint index (0 to 2) passed time seconds after the lap's start.
  void OnCheckpoint(int index, float time);
  // The lap ended: its validity, number and time complete the current lap.
  void OnLapEnd(bool valid, int lapNumber, float lapTime);
  const TimeAttackLap& GetCurrentLap() const { return m_CurrentLap; }

  const CObjectId* GetRiderId() const override { return &m_RiderId; }
  const CObjectId* GetVehicleId() const override { return &m_VehicleId; }
  void ListLaps(KIV::CGrowableArray<TimeAttackLap>& out, bool validOnly) const override;
  const TimeAttackLap* GetBestLap() const override { return &m_BestLap; }
  const TimeAttackLap* GetSessionBest() const override { return &m_SessionBest; }
  const TimeAttackLap* GetIdealLap() const override { return &m_IdealLap; }
  int GetLapCount(bool validOnly) const override { return validOnly ? m_ValidLaps : m_Laps; }
  void SetBest(const CObjectId& riderId, const CObjectId& vehicleId, const TimeAttackLap& lap) override;
  void SetLeaderboardRecord(KIV::int32 rank, float time, const CObjectId& riderId, bool valid, bool session,
                            const CObjectId& vehicleId) override;
  KIV::int32 GetLeaderboardRank() const override { return m_LeaderboardRank; }

 private:
  void OnEndLapEvent(CAbsRace::EndLapEventParams& params);
  void OnCheckpointEvent(CAbsRace::CheckpointEventParams& params);

  KIV::CGrowableArray<TimeAttackLap> m_Laps100;
  CObjectId m_RiderId;
  CObjectId m_VehicleId;
  TimeAttackLap m_BestLap;
  TimeAttackLap m_SessionBest;
  TimeAttackLap m_IdealLap;
  TimeAttackLap m_CurrentLap;
  int m_Laps = 0;
  int m_ValidLaps = 0;
  KIV::int32 m_LeaderboardRank = -1;
  RegistryMethodHandler<TimeAttackResultsModule, CAbsRace::EndLapEventParams> m_EndLap;
  RegistryMethodHandler<TimeAttackResultsModule, CAbsRace::CheckpointEventParams> m_Checkpoint;
};
