/*
 * Starts a login through the login module on entry and holds the state, by way of IsDone(), until
 * an answer arrives. The constructor wires one listener record to the callbacks and OnEnter adds
 * it to the module's listeners; success, failure and the posted error event all end by setting
 * m_bDone. Success also turns the profile kind into a login level for the online manager. The
 * record and its functors are members, so the destructor unlists the record before they go.
 */
#include "online/behaviours/OL_LoginStateBehaviour.h"

#include <cstring>

#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID OL_LoginStateBehaviour::s_ClassID("OL_LoginStateBehaviour", &StateBehaviour::s_ClassID);

static const KIV::LogContext& LoginBehaviourLog() {
  static const KIV::LogContext log("/GAME/ONLINE/LOGIN");
  return log;
}

StateBehaviour* OL_LoginStateBehaviour::Create() { return MemNew<OL_LoginStateBehaviour>(); }

OL_LoginStateBehaviour::OL_LoginStateBehaviour()
    : m_OnLoggedIn(this, &OL_LoginStateBehaviour::OnLoggedIn), m_OnError(this, &OL_LoginStateBehaviour::OnLoginError) {
  // The record points at functors inside this object, so the object must stay at its address while
  // the record is listed.
  m_Record.m_pOnSuccess = &m_OnLoggedIn;
  m_Record.m_pOnError = &m_OnError;
  // A login module that does not report its errors tells the second callback: the wait ends either way.
  m_Record.m_pOnSecondError = &m_OnError;
  m_ErrorHandler.Subscribe("ERROR_POST/Login");
  m_ErrorHandler.Bind(this, &OL_LoginStateBehaviour::OnErrorPosted);
}

OL_LoginStateBehaviour::~OL_LoginStateBehaviour() { Unlist(); }

// Through the record: the module may have gone first.
void OL_LoginStateBehaviour::Unlist() {
  if (m_Record.m_pListedIn != nullptr) m_Record.m_pListedIn->RemoveListener(&m_Record);
}

// An unknown kind, say 7, is treated like kind 0 and gives kLoggedIn.
int OL_LoginStateBehaviour::LevelOfKind(int kind) {
  switch (kind) {
    case 0:
      return ONLINE::OnlineManagerBase::kLoggedIn;
    case 1:
      return ONLINE::OnlineManagerBase::kLoggedInNoChat;
    case 2:
      return ONLINE::OnlineManagerBase::kLoggedInSilver;
    default:
      return ONLINE::OnlineManagerBase::kLoggedIn;
  }
}

void OL_LoginStateBehaviour::OnEnter() {
  // Cleared before Login() is called, so that a callback arriving during that call is not undone.
  m_bDone = false;
  auto* login = m_pContext != nullptr ? FindModuleOf<ONLINE::ILoginModule>(m_pContext) : nullptr;
  // Listed even when no login is started below: in the start-menu case a login begun elsewhere
  // still reaches OnLoggedIn and sets the manager's level.
  if (login != nullptr) login->AddListener(&m_Record);
  if (login == nullptr) {
    // Nothing would ever end the wait.
    LoginBehaviourLog().Warning("login behaviour: no login module, the state goes on");
    m_bDone = true;
    return;
  }
  const char* startMenu = nullptr;
  if (GetDescriptorValue("StartMenu", &startMenu) && std::strcmp(startMenu, "true") == 0) {
    LoginBehaviourLog().Info("login behaviour: following the state's login (start menu, none of its own)");
    m_bDone = true;
    return;
  }
  const char* require = nullptr;
  const bool requireLogin = GetDescriptorValue("RequireLogin", &require) && std::strcmp(require, "true") == 0;
  LoginBehaviourLog().Info("login behaviour: login started (login required: %s)", requireLogin ? "yes" : "no");
  // Results 0 and 1 leave the end of the wait to the callbacks.
  const int started = login->Login(requireLogin, 0, 1, true);
  // A refused request is reported by the login module; it ends the wait like a failure.
  if (started != 0 && started != 1) OnLoginError(started);
}

void OL_LoginStateBehaviour::OnLoggedIn(int /*result*/) {
  auto* login = m_pContext != nullptr ? FindModuleOf<ONLINE::ILoginModule>(m_pContext) : nullptr;
  const int kind = login != nullptr ? login->QueryProfile() : 0;
  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) manager->SetLoginUser(LevelOfKind(kind));
  LoginBehaviourLog().Info("login behaviour: logged in (kind %d, level %d)", kind, LevelOfKind(kind));
  m_bDone = true;
}

void OL_LoginStateBehaviour::OnLoginError(int code) {
  // An error can still arrive after the wait has ended, and is then not logged.
  if (!m_bDone) LoginBehaviourLog().Info("login behaviour: the login ended with error %d", code);
  m_bDone = true;
}

void OL_LoginStateBehaviour::OnErrorPosted() {
  // The subscription is made in the constructor, not on entry, so a posted error resets the
  // manager even while the state is not running.
  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) manager->Reset();
  LoginBehaviourLog().Info("login behaviour: login error posted, online manager reset");
  m_bDone = true;
}
