#pragma once
// The statistics manager as its owner (the match-maker's session) sees it.
namespace NET {

class IStatsReadListener;
class StatsReadRequest;

class CNetStatsManagerBase {
 public:
  virtual ~CNetStatsManagerBase() = default;
  // Queues a read of the request; its outcome goes to the listener.
  virtual void ReadStats(const StatsReadRequest* request, IStatsReadListener* listener) = 0;
  // Once per frame: starts and polls the queued requests.
  virtual void Update() = 0;
  // Requests are queued or running.
  virtual bool IsBusy() const = 0;
  // Abandons every request and restarts the connection layer.
  virtual void Reset() = 0;
};

}  // namespace NET
