#include "modules/results/TimeAttackResultsModule.h"

const ClassID TimeAttackResultsModule::s_ClassID("TimeAttackResultsModule", &ITimeAttackResultsModule::s_ClassID);

TimeAttackResultsModule::TimeAttackResultsModule() { m_History.Reserve(kMaxLaps); }

TimeAttackRecord TimeAttackResultsModule::RecordOf(const TimeAttackLap& lap) {
  TimeAttackRecord record;
  record.Valid = lap.Valid;
  record.LapTime = lap.LapTime;
  for (int i = 0; i < 3; ++i) record.SectorTimes[i] = lap.SectorTimes[i];
  return record;
}

void TimeAttackResultsModule::OnSplit(int index, float time) {
  if (index < 0 || index > 1) return;
  m_CurrentLap.SplitTimes[index] = time;
  m_CurrentLap.SectorTimes[index] = index == 0 ? time : time - m_CurrentLap.SplitTimes[index - 1];
}

void TimeAttackResultsModule::OnLapEnd(bool valid, int lapNumber, float lapTime) {
  TimeAttackLap lap = m_CurrentLap;
  lap.Valid = valid;
  lap.LapNumber = lapNumber;
  lap.LapTime = lapTime;
  lap.SplitTimes[2] = lapTime;
  lap.SectorTimes[2] = lapTime - lap.SplitTimes[1];
  ++m_Laps;
  if (valid) {
    ++m_ValidLaps;
    m_BestSectorsSum = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (lap.SectorTimes[i] < m_BestSectors[i]) m_BestSectors[i] = lap.SectorTimes[i];
      m_BestSectorsSum += m_BestSectors[i];
    }
    if (m_History.Count() >= kMaxLaps) m_History.EraseAt(0);
    m_History.PushBack(lap);
    if (!m_BestLap.Valid || lapTime <= m_BestLap.LapTime) {
      m_BestLap = RecordOf(lap);
      if (!m_PersonalRecord.Valid || lapTime <= m_PersonalRecord.LapTime) m_PersonalRecord = RecordOf(lap);
    }
  }
  // The next lap starts with no split passed.
  m_CurrentLap = TimeAttackLap();
  m_CurrentLap.LapNumber = lapNumber + 1;
}

void TimeAttackResultsModule::EnumerateLaps(ITimeAttackLapVisitor& visitor, bool validOnly) {
  for (const TimeAttackLap& lap : m_History) {
    if (!validOnly || lap.Valid) visitor.VisitLap(lap);
  }
}

void TimeAttackResultsModule::SetSessionContext(const CObjectId& trackId, const CObjectId& categoryId,
                                                const TimeAttackRecord* record) {
  m_TrackId = trackId;
  m_CategoryId = categoryId;
  m_PersonalRecord = record != nullptr ? *record : TimeAttackRecord();
}
