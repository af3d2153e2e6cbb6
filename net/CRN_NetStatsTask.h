#pragma once
// A request of the statistics manager's queue: started once, then polled once per frame. Start and
// Poll answer 0 finished, 1 running or 2 failed.
namespace NET {

class CRN_NetStatsTask {
 public:
  enum EStatus { kFinished = 0, kRunning = 1, kFailed = 2 };

  virtual ~CRN_NetStatsTask() = default;
  virtual bool IsWrite() const = 0;
  virtual int Start() = 0;
  virtual int Poll() = 0;
};

}  // namespace NET
