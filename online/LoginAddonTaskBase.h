#pragma once
// ONLINE::LoginAddonTaskBase: a platform task that signs the player in through the login module and
// then runs one back-end task (a statistics upload, for example). Queued on the profile manager,
// whose queue starts it and then polls it once per frame until it ends.
//
// Its notifications (IObject::Notify, second value 0): 0 no profile is signed in (the task did not
// start), 1 logged in, 3 done, 4 failed (network, the back-end task, or reset), 5 failed at the
// online service.
#include <memory>

#include "kiv/core/Functor.h"
#include "net/PlatformTask.h"
#include "online/ILoginModule.h"
#include "online/ITaskWrapper.h"

namespace ONLINE {

class LoginAddonTaskBase : public PlatformTask {
 public:
  enum TaskState : KIV::int32 {
    kIdle = 0,
    kLoggingIn = 1,
    kFailedNetwork = 2,
    kFailedService = 3,
    kRunningTask = 4,
    kTaskFailed = 5,
    kCancelled = 6,
    kDone = 7,
  };
  enum Notification : int {
    kNoteNoProfile = 0,
    kNoteLoggedIn = 1,
    kNoteDone = 3,
    kNoteFailed = 4,
    kNoteServiceFailed = 5,
  };

  LoginAddonTaskBase();
  ~LoginAddonTaskBase() override;

  // PlatformTask: Start answers kFailed when the task needs a signed-in profile and none is, else
  // kRunning (the login is under way); Poll is Update.
  int Start() override;
  int Poll() override { return Update(); }
  int Execute() override { return Update(); }
  void OnSucceeded() override {}
  void OnFailed(KIV::int32 /*code*/) override {}

  // 1 to go on, 0 when done, 2 when failed.
  virtual int Update();
  virtual void Reset();
  // Makes the wrapper into which the creator places its back-end task.
  virtual void CreateTaskWrapper() = 0;
  // Whether the login reports its errors to the task's error callback.
  virtual bool ReportsErrors() const = 0;

  void SetLoginModule(ILoginModule* module) { m_pLoginModule = module; }
  ILoginModule* GetLoginModule() const { return m_pLoginModule; }
  void SetNeedsProfile(bool needs) { m_bNeedsProfile = needs ? 1 : 0; }
  void SetTaskFlag(KIV::uint8 flag) { m_uTaskFlag = flag; }
  KIV::uint8 GetTaskFlag() const { return m_uTaskFlag; }
  ITaskWrapper* GetTaskWrapper() const { return m_pWrapper.get(); }
  KIV::int32 GetState() const { return m_State; }

 protected:
  std::unique_ptr<ITaskWrapper> m_pWrapper;

 private:
  void OnLoginDone(int code);
  void OnLoginError(int code);

  KIV::int32 m_State = kIdle;
  KIV::GFunctor1C<LoginAddonTaskBase, int> m_LoginDone;
  KIV::GFunctor1C<LoginAddonTaskBase, int> m_LoginError;
  LoginListenerRecord m_Listener;
  ILoginModule* m_pLoginModule = nullptr;
  KIV::uint8 m_bNeedsProfile = 0;
  KIV::uint8 m_uTaskFlag = 0;
};

}  // namespace ONLINE
