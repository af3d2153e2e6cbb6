#pragma once
// TimeAttackResultsStateBehaviour: after a time-attack run, reads ("ReadWriteMode" "Read") the
// player's own row of the track's best-time leaderboard into the time-attack results, or writes
// ("Write") the run's best lap to it. Offline, without its modules or without a mode it is done on
// entering its state, so the state never waits for a service it cannot reach.
#include <memory>

#include "flow/states/StateBehaviour.h"
#include "online/records/LeaderboardFilter.h"
#include "screens/online/LeaderboarsDataProvider.h"

class TimeAttackStatUpload;

class TimeAttackResultsStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "TimeAttackResultsStateBehaviour", parent StateBehaviour

  TimeAttackResultsStateBehaviour();
  ~TimeAttackResultsStateBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override;
  bool IsDone() override { return m_bDone; }

  bool IsReadMode() const { return m_bRead; }
  bool IsWriteMode() const { return m_bWrite; }
  bool IsReadStarted() const { return m_bReadStarted; }
  bool IsWriteStarted() const { return m_bWriteStarted; }
  TimeLeaderboardProvider& GetProvider() { return m_Provider; }
  TimeAttackStatUpload& GetWriter() { return *m_pWriter; }

  static StateBehaviour* Create();

 private:
  void ReadParams();
  void StartRead();
  void StartWrite();

  bool m_bRead = false;
  bool m_bWrite = false;
  bool m_bReadStarted = false;
  bool m_bWriteStarted = false;
  bool m_bDone = false;
  ONLINE::LeaderboardFilter m_Filter;
  TimeLeaderboardProvider m_Provider;
  std::unique_ptr<TimeAttackStatUpload> m_pWriter;
};
