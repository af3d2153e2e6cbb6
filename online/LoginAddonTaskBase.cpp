#include "online/LoginAddonTaskBase.h"

#include "kiv/core/LogContext.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginModule.h"

namespace ONLINE {

namespace {

const KIV::LogContext& AddonTaskLog() {
  static const KIV::LogContext log("/GAME/ONLINE/LOGIN");
  return log;
}

}  // namespace

LoginAddonTaskBase::LoginAddonTaskBase()
    : m_LoginDone(this, &LoginAddonTaskBase::OnLoginDone), m_LoginError(this, &LoginAddonTaskBase::OnLoginError) {
  m_Listener.m_pOnSuccess = &m_LoginDone;
  m_Listener.m_pOnError = &m_LoginError;
  // A task whose login does not report errors still has to end when it fails.
  m_Listener.m_pOnSecondError = &m_LoginError;
}

LoginAddonTaskBase::~LoginAddonTaskBase() {
  if (m_Listener.m_pListedIn != nullptr) m_Listener.m_pListedIn->RemoveListener(&m_Listener);
  m_pWrapper.reset();
  m_Listener.m_pOwner = nullptr;
}

int LoginAddonTaskBase::Start() {
  if (m_bNeedsProfile != 0 && !LoginModule::HasSignedInUser(CZL_ProfileMng::FindInstance())) {
    Notify(kNoteNoProfile, 0);
    return kFailed;
  }
  m_State = kLoggingIn;
  if (m_pLoginModule == nullptr) {
    // Nothing could ever end the login.
    AddonTaskLog().Error("task %u has no login module to sign in with", m_taskId);
    m_State = kFailedNetwork;
    return kRunning;
  }
  m_pLoginModule->AddListener(&m_Listener);
  m_pLoginModule->Login(false, 0, 0, ReportsErrors());
  return kRunning;
}

void LoginAddonTaskBase::OnLoginDone(int /*code*/) {
  // Only the login this task asked for: the record stays listed for the module's later logins.
  if (m_State != kLoggingIn) return;
  Notify(kNoteLoggedIn, 0);
  m_State = kRunningTask;
  if (m_pWrapper != nullptr && m_pWrapper->HasTask()) m_pWrapper->StartTask();
}

void LoginAddonTaskBase::OnLoginError(int code) {
  if (m_State != kLoggingIn) return;
  if (code == -999 || code == -980) {
    Notify(kNoteServiceFailed, 0);
    m_State = kFailedService;
    return;
  }
  // Every other login error fails the task too: left logging in, it would hold the profile
  // manager's queue for good.
  Notify(kNoteFailed, 0);
  m_State = kFailedNetwork;
}

int LoginAddonTaskBase::Update() {
  switch (m_State) {
    case kFailedNetwork:
    case kTaskFailed:
      Notify(kNoteFailed, 0);
      return kFailed;
    case kFailedService:
      Notify(kNoteServiceFailed, 0);
      return kFailed;
    case kRunningTask:
      if (m_pWrapper == nullptr || !m_pWrapper->HasTask()) {
        m_State = kDone;
        return kRunning;
      }
      if (m_pWrapper->IsFinished()) {
        m_State = kDone;
      } else if (!m_pWrapper->IsRunning()) {
        m_State = kTaskFailed;
      }
      m_pWrapper->StepTask();
      return kRunning;
    case kCancelled:
      if (m_pWrapper != nullptr) m_pWrapper->StopTask();
      Notify(kNoteServiceFailed, 0);
      return kFailed;
    case kDone:
      Notify(kNoteDone, 0);
      return kFinished;
    default:
      return kRunning;
  }
}

void LoginAddonTaskBase::Reset() {
  m_State = kIdle;
  Notify(kNoteFailed, 0);
}

}  // namespace ONLINE
