/*
 * Runs a login as a menu state: entry lists a record with the login module and then requests the
 * login, the module's callbacks leave a status or an error flag behind, and the shared update
 * turns what it finds into one label. The callbacks raise no label themselves, so the state leaves
 * from its update. Two variants share this base: one with a wait dialog the player can cancel, one
 * without. Exit and destruction both take the record out of the module's list, as it points back
 * into the state.
 */
#include "flow/states/OnlineLoginStates.h"

#include "flow/dialogs/DialogManager.h"
#include "flow/macro/MacroController.h"
#include "flow/states/FlowStateLog.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/LogContext.h"

const ClassID CheckOnlineLoginState::s_ClassID("CheckOnlineLoginState", &DefaultState::s_ClassID);
const ClassID OL_SkipMenuCheckOnlineLoginState::s_ClassID("OL_SkipMenuCheckOnlineLoginState", &DefaultState::s_ClassID);

// Held but not owned: whoever installs an object has to set null again before that object dies.
// While it is null the states work with their own m_iStatus.
static IOnlineLoginStatusAccess* g_pOnlineLoginStatusAccess = nullptr;

void SetOnlineLoginStatusAccess(IOnlineLoginStatusAccess* access) { g_pOnlineLoginStatusAccess = access; }
IOnlineLoginStatusAccess* GetOnlineLoginStatusAccess() { return g_pOnlineLoginStatusAccess; }

// ---- shared -------------------------------------------------------------------------------------------

template <class T>
static T* OnlineLoginFindModule(CMacroController* controller) {
  if (controller == nullptr) return nullptr;
  // The module arrives as a plain IModule, so its class is checked before the cast; a module of
  // another class counts as not found.
  IModule* module = controller->FindModule(T::s_ClassID);
  return module != nullptr && module->GetClassID().IsA(T::s_ClassID) ? static_cast<T*>(module) : nullptr;
}

OnlineLoginStateBase::OnlineLoginStateBase(IFSMTransitionHandler* labelHandler, const char* name,
                                           CMacroController* controller)
    : DefaultState(labelHandler, name, controller),
      m_LoginFinished(this, &OnlineLoginStateBase::OnLoginFinished),
      m_LoginFailed(this, &OnlineLoginStateBase::OnLoginFailed) {
  // The record points at functors that are members of this state. It must therefore be out of the
  // module's list before the state is destroyed, which is why both derived destructors unlist it.
  m_LoginRecord.m_pOnSuccess = &m_LoginFinished;
  m_LoginRecord.m_pOnError = &m_LoginFailed;
}

ONLINE::ILoginModule* OnlineLoginStateBase::FindLogin() const {
  return OnlineLoginFindModule<ONLINE::ILoginModule>(GetMacroController());
}

void OnlineLoginStateBase::ListWithLogin() {
  if (m_pLogin != nullptr) m_pLogin->AddListener(&m_LoginRecord);
}

// Through the record: the module may have gone first.
void OnlineLoginStateBase::UnlistFromLogin() {
  if (m_LoginRecord.m_pListedIn != nullptr) m_LoginRecord.m_pListedIn->RemoveListener(&m_LoginRecord);
}

void OnlineLoginStateBase::OnLoginFailed(int code) {
  // Once a label is posted the outcome is settled, and a late failure is dropped without a log
  // entry.
  if (m_bPosted) return;
  FlowStateLog().Info("%s: the login failed (%d)", GetName(), code);
  m_bError = true;
}

IOnlineModule* OnlineLoginStateBase::FindOnline() const {
  return OnlineLoginFindModule<IOnlineModule>(GetMacroController());
}

int OnlineLoginStateBase::GetStatus() const {
  // An installed access object has the last word: its status is returned even when m_iStatus holds
  // another value.
  if (IOnlineLoginStatusAccess* access = GetOnlineLoginStatusAccess()) return access->GetLoginStatus();
  return m_iStatus;
}

void OnlineLoginStateBase::SetStatus(int status) {
  m_iStatus = status;
  if (IOnlineLoginStatusAccess* access = GetOnlineLoginStatusAccess()) access->SetLoginStatus(status);
}

const char* OnlineLoginStateBase::LabelOfStatus(int status) {
  switch (status) {
    case 1:
      return "LOGGED_IN_SILVER";
    case 2:
      return "LOGGEDIN_NOCHAT";
    case 3:
      return "LOGGED_IN";
    // Takes in every value outside 1 to 3. The update does not come here with 0, since it returns
    // while the status is unknown.
    default:
      return "LOGIN_ERROR";
  }
}

void OnlineLoginStateBase::FinishWithStatus(int status) {
  SetStatus(status);
  // Status 1 is ready at once, so the next update can post its label. With 2 or 3 the ready flag
  // stays as it was and the update polls the online module.
  if (status == 1) {
    m_bOnlineReady = true;
    return;
  }
  if (IOnlineModule* online = FindOnline()) online->DownloadAntiCheatData();
}

void OnlineLoginStateBase::OnUpdateHook() {
  if (m_bPosted || !m_bActive) return;
  // The error is looked at before the status, so it wins when both are set: a login that ended
  // with status 3 but was cancelled during the wait for the anti-cheat data still posts
  // "LOGIN_ERROR".
  if (m_bError) {
    m_bError = false;
    m_bPosted = true;
    FlowStateLog().Info("%s: the player is not logged in", GetName());
    RaiseLabel("LOGIN_ERROR");
    return;
  }
  const int status = GetStatus();
  if (status == kStatusUnknown) return;
  // Without an online module there is no anti-cheat data to wait for.
  IOnlineModule* online = FindOnline();
  // Once true, the flag stays true until the next entry. The null test has to stand before the two
  // calls on the module.
  m_bOnlineReady = m_bOnlineReady || online == nullptr || online->IsAntiCheatDataReady() || !online->IsAntiCheatEnabled();
  if (!m_bOnlineReady) return;
  m_bPosted = true;
  const char* label = LabelOfStatus(status);
  FlowStateLog().Info("%s: login ended with status %d: %s", GetName(), status, label);
  RaiseLabel(label);
}

// ---- with the wait dialog ---------------------------------------------------------------------------

CheckOnlineLoginState::~CheckOnlineLoginState() {
  CloseWaitDialog();
  UnlistFromLogin();
}

void CheckOnlineLoginState::OnEnterHook() {
  // All flags are cleared before the request, because the login can fail while Login is still
  // running and that result must survive until the checks below.
  m_iStatus = kStatusUnknown;
  m_bError = false;
  m_bOnlineReady = false;
  m_bPosted = false;
  m_Response.Reset();
  m_pLogin = FindLogin();
  if (m_pLogin == nullptr) {
    m_bError = true;
    return;
  }
  // Listed before the request, so that an answer given during Login is not missed.
  ListWithLogin();
  const int started = m_pLogin->Login(true, 0, 1, true);
  // A refused request ends the login at once: nothing would end it, and no dialog is up to give up.
  if (started != 0 && started != 1) {
    FlowStateLog().Warning("%s: the login module refused the login (%d)", GetName(), started);
    m_bError = true;
    return;
  }
  // A sign-in that failed at once has nothing to wait for.
  if (m_bError) return;
  // Already signed in: the success path is run by hand and no dialog is shown.
  if (m_pLogin->IsSignedIn()) {
    OnLoginFinished(m_pLogin->QueryProfile());
    return;
  }
  if (DialogManager* dialogs = DialogManager::GetInstance()) {
    m_WaitDialog = dialogs->ShowMessageWithResponse(CObjectId(kWaitDialog), &m_Response, nullptr, nullptr, nullptr);
  }
}

void CheckOnlineLoginState::OnLoginFinished(int /*result*/) {
  // m_pLogin is set only between entry and exit, hence the second lookup. The result argument is
  // ignored in favour of the module's profile kind; without a module the kind counts as 2. Kind 2
  // gives status 1, kind 1 gives 2, and kind 0, for example, gives 3.
  ONLINE::ILoginModule* login = m_pLogin != nullptr ? m_pLogin : FindLogin();
  const int kind = login != nullptr ? login->QueryProfile() : 2;
  const int status = kind == 2 ? 1 : kind == 1 ? 2 : 3;
  FinishWithStatus(status);
}

void CheckOnlineLoginState::OnUpdateHook() {
  // The player gave up waiting.
  if (!m_WaitDialog.IsNone() && m_Response.GetResponseId() == CObjectId("OK")) {
    m_bError = true;
    m_WaitDialog = DialogRequestId::None();
  }
  OnlineLoginStateBase::OnUpdateHook();
}

void CheckOnlineLoginState::CloseWaitDialog() {
  // Both the exit and the destructor come through here; the id set to none makes the second call
  // do nothing.
  if (m_WaitDialog.IsNone()) return;
  if (DialogManager* dialogs = DialogManager::GetInstance()) dialogs->CloseMessage(m_WaitDialog, &m_Response, true);
  m_WaitDialog = DialogRequestId::None();
}

void CheckOnlineLoginState::OnExitHook() {
  CloseWaitDialog();
  UnlistFromLogin();
  m_pLogin = nullptr;
}

// ---- the skip menu's, without a dialog ----------------------------------------------------------------

OL_SkipMenuCheckOnlineLoginState::~OL_SkipMenuCheckOnlineLoginState() { UnlistFromLogin(); }

void OL_SkipMenuCheckOnlineLoginState::OnEnterHook() {
  m_iStatus = kStatusUnknown;
  m_bError = false;
  m_bOnlineReady = false;
  m_bPosted = false;
  m_pLogin = FindLogin();
  if (m_pLogin == nullptr) {
    m_bError = true;
    return;
  }
  ListWithLogin();
  bool accountless = false;
  // A read that reports failure forces false, whatever it left in the variable.
  if (!DebugIni.GetBool("DEBUG", "GS_LOGIN_ACCOUNTLESS", accountless)) accountless = false;
  m_bAccountless = accountless;
  const int started = m_pLogin->Login(true, m_bAccountless ? 1 : 0, 1, true);
  // A refusal only sets the flag; the label follows from the next update, as for a missing module.
  if (started != 0 && started != 1) m_bError = true;
}

void OL_SkipMenuCheckOnlineLoginState::OnLoginFinished(int result) {
  // Takes the kind from the callback's argument, where CheckOnlineLoginState asks the module for
  // it.
  FinishWithStatus(result == 2 ? 1 : result == 1 ? 2 : 3);
}

void OL_SkipMenuCheckOnlineLoginState::OnExitHook() {
  UnlistFromLogin();
  m_pLogin = nullptr;
}
