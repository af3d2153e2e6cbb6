#pragma once
// The laps of a time-attack session: the history of valid laps (the latest 100), the best lap, the
// personal record of the track and category, the lap being ridden with its split and sector times,
// and the best sector times. Times of 3600 s mean none. The race's timing tells the module of every
// split point and lap end (OnSplit, OnLapEnd).
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

class TimeAttackResultsModule : public ITimeAttackResultsModule {
 public:
  static const ClassID s_ClassID;  // "TimeAttackResultsModule", parent "ITimeAttackResultsModule"
  static constexpr int kMaxLaps = 100;

  TimeAttackResultsModule();
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Split point index (0 or 1) passed time seconds after the lap's start.
  void OnSplit(int index, float time);
  // The lap ended: its validity, number and time complete the current lap.
  void OnLapEnd(bool valid, int lapNumber, float lapTime);
  const float* GetBestSectorTimes() const { return m_BestSectors; }
  // The sum of the best sector times: the lap the player could ride.
  float GetBestSectorsSum() const { return m_BestSectorsSum; }

  const CObjectId& GetTrackId() override { return m_TrackId; }
  const CObjectId& GetCategoryId() override { return m_CategoryId; }
  void EnumerateLaps(ITimeAttackLapVisitor& visitor, bool validOnly) override;
  const TimeAttackRecord& GetBestLap() override { return m_BestLap; }
  const TimeAttackRecord& GetPersonalRecord() override { return m_PersonalRecord; }
  const TimeAttackLap& GetCurrentLap() override { return m_CurrentLap; }
  int GetLapCount(bool validOnly) override { return validOnly ? m_ValidLaps : m_Laps; }
  void SetSessionContext(const CObjectId& trackId, const CObjectId& categoryId, const TimeAttackRecord* record) override;

 private:
  static TimeAttackRecord RecordOf(const TimeAttackLap& lap);

  KIV::CGrowableArray<TimeAttackLap> m_History;
  CObjectId m_TrackId;
  CObjectId m_CategoryId;
  TimeAttackRecord m_BestLap;
  TimeAttackRecord m_PersonalRecord;
  TimeAttackLap m_CurrentLap;
  float m_BestSectors[3] = {TimeAttackLap::kNoTime, TimeAttackLap::kNoTime, TimeAttackLap::kNoTime};
  float m_BestSectorsSum = 3 * TimeAttackLap::kNoTime;
  int m_Laps = 0;
  int m_ValidLaps = 0;
};
