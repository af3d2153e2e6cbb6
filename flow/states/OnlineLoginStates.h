#pragma once
// The states that log the player in to the online service before the online menus.
//
//   CheckOnlineLoginState              starts a login through the login module and shows the wait
//                                      dialog "ONLINE_PLEASE_WAIT" until it ends ("OK" on the dialog
//                                      gives up)
//   OL_SkipMenuCheckOnlineLoginState   the same without the dialog; an accountless login when the
//                                      debug settings ask for it ("GS_LOGIN_ACCOUNTLESS" of "DEBUG")
//
// Once the login has ended and the online module has the anti-cheat data (or does not need it) they
// post "LOGGED_IN_SILVER" (status 1), "LOGGEDIN_NOCHAT" (2), "LOGGED_IN" (3) or "LOGIN_ERROR". Without
// a login module, when it refuses the login or when the login fails, the player is not logged in:
// "LOGIN_ERROR" at the next update.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "flow/states/DefaultState.h"
#include "kiv/core/Functor.h"
#include "modules/ModuleInterfaces.h"
#include "online/ILoginModule.h"

// The online manager's login status: 0 while not known, then 1, 2 or 3. The online manager answers
// once it is part of the game; until one is installed the states keep the status they set.
class IOnlineLoginStatusAccess {
 public:
  virtual ~IOnlineLoginStatusAccess() = default;
  virtual int GetLoginStatus() = 0;
  virtual void SetLoginStatus(int status) = 0;
};
void SetOnlineLoginStatusAccess(IOnlineLoginStatusAccess* access);
IOnlineLoginStatusAccess* GetOnlineLoginStatusAccess();

// What both login states share: the login request, the status, the wait for the online module.
class OnlineLoginStateBase : public DefaultState {
 public:
  static constexpr int kStatusUnknown = 0;

  OnlineLoginStateBase(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);

  // The login module's success, with the login's result.
  virtual void OnLoginFinished(int result) = 0;
  // The login module's failure: the player is not logged in.
  void OnLoginFailed(int code);

  int GetStatus() const;
  bool HasPosted() const { return m_bPosted; }
  // The label of a login status.
  static const char* LabelOfStatus(int status);

 protected:
  ONLINE::ILoginModule* FindLogin() const;
  IOnlineModule* FindOnline() const;
  // Lists the state's record with the login module (m_pLogin).
  void ListWithLogin();
  void UnlistFromLogin();
  void SetStatus(int status);
  // Status 1 needs nothing more; any other starts the anti-cheat download.
  void FinishWithStatus(int status);
  // The update both states run: the error first, then the status, then the online module.
  void OnUpdateHook() override;

  ONLINE::ILoginModule* m_pLogin = nullptr;
  ONLINE::LoginListenerRecord m_LoginRecord;
  KIV::GFunctor1C<OnlineLoginStateBase, int> m_LoginFinished;
  KIV::GFunctor1C<OnlineLoginStateBase, int> m_LoginFailed;
  int m_iStatus = kStatusUnknown;
  bool m_bError = false;
  bool m_bOnlineReady = false;
  bool m_bPosted = false;
};

class CheckOnlineLoginState : public OnlineLoginStateBase {
 public:
  static const ClassID s_ClassID;  // "CheckOnlineLoginState", parent DefaultState
  static constexpr const char* kWaitDialog = "ONLINE_PLEASE_WAIT";

  CheckOnlineLoginState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : OnlineLoginStateBase(labelHandler, name, controller) {}
  ~CheckOnlineLoginState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The login module's answer: the status from the login kind.
  void OnLoginFinished(int result) override;
  const DialogRequestId& GetWaitDialog() const { return m_WaitDialog; }
  // The wait dialog's answer (the dialog view sets it).
  AsyncMessageResponse& GetWaitResponse() { return m_Response; }

 protected:
  void OnEnterHook() override;
  void OnUpdateHook() override;
  void OnExitHook() override;

 private:
  void CloseWaitDialog();

  DialogRequestId m_WaitDialog = DialogRequestId::None();
  AsyncMessageResponse m_Response;
};

class OL_SkipMenuCheckOnlineLoginState : public OnlineLoginStateBase {
 public:
  static const ClassID s_ClassID;  // "OL_SkipMenuCheckOnlineLoginState", parent DefaultState

  OL_SkipMenuCheckOnlineLoginState(IFSMTransitionHandler* labelHandler, const char* name,
                                   CMacroController* controller)
      : OnlineLoginStateBase(labelHandler, name, controller) {}
  ~OL_SkipMenuCheckOnlineLoginState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The login's result: 2 is status 1, 1 status 2, any other status 3.
  void OnLoginFinished(int result) override;
  bool IsAccountless() const { return m_bAccountless; }

 protected:
  void OnEnterHook() override;
  void OnExitHook() override;

 private:
  bool m_bAccountless = false;
};
