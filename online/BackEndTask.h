#pragma once
// ONLINE::BackEndTask: one request to the online back end (a statistics write, for example) that a
// login add-on task runs once the player is signed in. Started once, then stepped once per frame
// until its state leaves "running".
namespace ONLINE {

class BackEndTask {
 public:
  enum State { kFinished = 0, kRunning = 1, kFailed = 2 };

  virtual ~BackEndTask() = default;
  virtual void Start() = 0;
  // 0 finished, 1 running, any other failed.
  virtual int GetState() const = 0;
  virtual void Step() = 0;
  // Gives up the request; the state no longer changes.
  virtual void Stop() = 0;
};

}  // namespace ONLINE
