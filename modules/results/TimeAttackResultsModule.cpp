#include "modules/results/TimeAttackResultsModule.h"

#include <cmath>

#include "gamedata/common/PilotLookups.h"
#include "modules/Module.h"

const ClassID TimeAttackResultsModule::s_ClassID("TimeAttackResultsModule", &ITimeAttackResultsModule::s_ClassID);

TimeAttackResultsModule::TimeAttackResultsModule() {
  m_Laps100.Reserve(kMaxLaps);
  m_EndLap.Bind(this, &TimeAttackResultsModule::OnEndLapEvent);
  m_EndLap.Subscribe("Race/Session/Vehicle/EndLap");
  m_Checkpoint.Bind(this, &TimeAttackResultsModule::OnCheckpointEvent);
  m_Checkpoint.Subscribe("Race/Vehicle/PassedCheckpoint");
}

TimeAttackResultsModule::~TimeAttackResultsModule() {
  m_EndLap.Leave();
  m_Checkpoint.Leave();
}

void TimeAttackResultsModule::OnEndLapEvent(CAbsRace::EndLapEventParams& params) {
  OnLapEnd(params.lapValid, params.lap, params.lapTime);
}

void TimeAttackResultsModule::OnCheckpointEvent(CAbsRace::CheckpointEventParams& params) {
  OnCheckpoint(params.checkpoint, params.checkpointLapTime);
}

void TimeAttackResultsModule::OnCheckpoint(int index, float time) {
  // The record holds three checkpoints; an index past them is not written.
  if (index < 0 || index >= kCheckpoints || !std::isfinite(time)) return;
  m_CurrentLap.CheckpointTimes[index] = time;
  m_CurrentLap.SectorTimes[index] = index > 0 ? time - m_CurrentLap.CheckpointTimes[index - 1] : time;
}

void TimeAttackResultsModule::OnLapEnd(bool valid, int lapNumber, float lapTime) {
  // A lap without a usable time counts, but can be no best.
  if (!std::isfinite(lapTime)) {
    lapTime = TimeAttackLap::kNoTime;
    valid = false;
  }
  m_CurrentLap.Valid = valid;
  m_CurrentLap.LapNumber = lapNumber;
  m_CurrentLap.LapTime = lapTime;
  m_CurrentLap.CheckpointTimes[2] = lapTime;
  // On a lap whose second checkpoint was not passed (a track without checkpoints) the last sector
  // has no start: its time would be the lap's less the 3600 s of no time.
  m_CurrentLap.SectorTimes[2] = m_CurrentLap.CheckpointTimes[1] != TimeAttackLap::kNoTime
                                    ? lapTime - m_CurrentLap.CheckpointTimes[1]
                                    : TimeAttackLap::kNoTime;
  ++m_Laps;
  if (valid) {
    ++m_ValidLaps;
    float sum = 0.0f;
    for (int i = 0; i < kCheckpoints; ++i) {
      if (m_CurrentLap.SectorTimes[i] < m_IdealLap.SectorTimes[i]) m_IdealLap.SectorTimes[i] = m_CurrentLap.SectorTimes[i];
      sum += m_IdealLap.SectorTimes[i];
      m_IdealLap.CheckpointTimes[i] = sum;
    }
    m_IdealLap.LapTime = sum;
  }
  if (m_Laps100.Count() >= kMaxLaps) m_Laps100.EraseAt(0);
  m_Laps100.PushBack(m_CurrentLap);
  // An equal time replaces the older lap.
  if (valid && (!m_SessionBest.Valid || !(m_SessionBest.LapTime < lapTime))) {
    m_SessionBest = m_CurrentLap;
    if (!m_BestLap.Valid || !(m_BestLap.LapTime < lapTime)) {
      m_BestLap = m_CurrentLap;
      IPlayerChoices* choices = FindModuleOf<IPlayerChoices>(handler);
      m_RiderId = choices != nullptr ? choices->GetPilotId(0) : CObjectId();
      m_VehicleId = GameData::GetPilotVehicleId(m_RiderId);
    }
  }
  // The next lap starts with no checkpoint passed.
  m_CurrentLap = TimeAttackLap();
}

void TimeAttackResultsModule::ListLaps(KIV::CGrowableArray<TimeAttackLap>& out, bool validOnly) const {
  for (int i = m_Laps100.Count() - 1; i >= 0; --i) {
    if (!validOnly || m_Laps100[i].Valid) out.PushBack(m_Laps100[i]);
  }
}

void TimeAttackResultsModule::SetBest(const CObjectId& riderId, const CObjectId& vehicleId, const TimeAttackLap& lap) {
  m_RiderId = riderId;
  m_VehicleId = vehicleId;
  m_BestLap = lap;
}

void TimeAttackResultsModule::SetLeaderboardRecord(KIV::int32 rank, float time, const CObjectId& riderId, bool valid,
                                                   bool session, const CObjectId& vehicleId) {
  m_LeaderboardRank = rank > 0 ? rank : -1;
  // A damaged or missing time never replaces a lap the player rode.
  if (!valid || !(time > 0.0f) || !(time < TimeAttackLap::kNoTime)) return;
  TimeAttackLap lap;
  lap.Valid = true;
  lap.LapTime = time;
  lap.CheckpointTimes[2] = time;
  if (!m_BestLap.Valid || time < m_BestLap.LapTime) SetBest(riderId, vehicleId, lap);
  if (session && (!m_SessionBest.Valid || time < m_SessionBest.LapTime)) m_SessionBest = lap;
}
