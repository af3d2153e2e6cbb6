#pragma once
// ONLINE::ITaskWrapper: how a login add-on task holds the back-end task it runs after the login.
namespace ONLINE {

class ITaskWrapper {
 public:
  virtual ~ITaskWrapper() = default;
  virtual bool HasTask() const = 0;
  virtual bool IsFinished() const = 0;
  virtual bool IsRunning() const = 0;
  // Drops the task without stopping it.
  virtual void ReleaseTask() = 0;
  virtual void StartTask() = 0;
  virtual void StepTask() = 0;
  virtual void StopTask() = 0;
};

}  // namespace ONLINE
