#pragma once
// A request of the statistics manager's queue: started once, then polled once per frame. Start and
// Poll answer 0 finished, 1 running or 2 failed. A task that keeps its own time limit starts its
// clock when it is sent.
#include <cstdint>

#include "online/Stopwatch.h"

namespace NET {

class CRN_NetStatsTask {
 public:
  enum EStatus { kFinished = 0, kRunning = 1, kFailed = 2 };

  virtual ~CRN_NetStatsTask() = default;
  virtual bool IsWrite() const = 0;
  virtual int Start() = 0;
  virtual int Poll() = 0;

 protected:
  void StartClock(uint64_t timeoutMicroseconds) {
    m_watch.Start();
    m_timeoutMicroseconds = timeoutMicroseconds;
  }
  bool HasTimedOut() const {
    return m_watch.ElapsedMilliseconds() >= m_timeoutMicroseconds / 1000;
  }
  uint64_t GetTimeoutMicroseconds() const { return m_timeoutMicroseconds; }

 private:
  Stopwatch m_watch;
  uint64_t m_timeoutMicroseconds = 0;
};

}  // namespace NET
