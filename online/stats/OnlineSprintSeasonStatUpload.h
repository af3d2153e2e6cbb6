#pragma once
// OnlineSprintSeasonStatUpload: the player's sprint-season standing (championships and medals),
// taken after a race and sent to the sprint-season leaderboard in one step by Flush.
#include "net/StatsWriteSet.h"

class OnlineSprintSeasonStatUpload {
 public:
  OnlineSprintSeasonStatUpload() = default;
  OnlineSprintSeasonStatUpload(const OnlineSprintSeasonStatUpload&) = delete;
  OnlineSprintSeasonStatUpload& operator=(const OnlineSprintSeasonStatUpload&) = delete;

  // The profile's championships, golds, silvers and bronzes, packed; pending (nothing without the
  // statistics container).
  void Capture();
  void Flush();

  bool IsPending() const { return m_bPending != 0; }
  KIV::uint64 GetValue() const { return m_Value; }
  const NET::StatsWriteSet& GetRequest() const { return m_Request; }

 private:
  NET::StatsWriteSet m_Request;
  KIV::uint64 m_Value = 0;
  KIV::uint8 m_bPending = 0;
};
