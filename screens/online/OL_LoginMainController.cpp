#include "screens/online/OL_LoginMainController.h"

#include "genericlib/qa/OfficialQAMode.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "kiv/core/LogContext.h"

const ClassID& OL_LoginMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_LoginMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_LoginMainController::OL_LoginMainController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args), m_OnLoggedIn(this, &OL_LoginMainController::OnLoggedIn) {
  Listen();
}

OL_LoginMainController::OL_LoginMainController(IDataRequester* pageRequester,
                                               KIV::MetadataRegistryContext* registryContext,
                                               IFSMTransitionHandler* actionSink, CMacroController* macroController)
    : OL_BaseController(pageRequester, registryContext, actionSink, macroController),
      m_OnLoggedIn(this, &OL_LoginMainController::OnLoggedIn) {
  Listen();
}

// Only success is listened to: a failure reaches the page as the closing of its error dialog.
void OL_LoginMainController::Listen() {
  m_Listener.m_pOnSuccess = &m_OnLoggedIn;
  if (ONLINE::ILoginModule* login = FindLoginModule()) login->AddListener(&m_Listener);
  m_ErrorClosed.Bind(this, &OL_LoginMainController::OnLoginErrorClosed);
  m_ErrorClosed.Subscribe(kErrorClosedEvent);
}

OL_LoginMainController::~OL_LoginMainController() {
  if (ONLINE::ILoginModule* login = FindLoginModule()) login->RemoveListener(&m_Listener);
  m_ErrorClosed.Leave();
}

ONLINE::ILoginModule* OL_LoginMainController::FindLoginModule() const {
  return Screens::FindPageModule<ONLINE::ILoginModule>(GetMacroController());
}

void OL_LoginMainController::OnEnter() {
  ONLINE::ILoginModule* login = FindLoginModule();
  if (login == nullptr) return;
  bool requireLogin = false;
  KIV::GVariant value;
  if (GetParam("RequireLogin", value)) requireLogin = value.GetBool();
  if (IsOfficialQAMode()) {
    bool skip = false;
    if (QASettingsIni.GetBool("ONLINE", "SKIP_LOGIN", skip) && skip) {
      OnlinePagesLog().Info("login skipped (QA settings)");
      SendAction("PROCEED");
      return;
    }
  }
  login->Login(false, 0, 0, requireLogin);
}

void OL_LoginMainController::OnLoggedIn(int /*result*/) { SendAction("PROCEED"); }

void OL_LoginMainController::OnLoginErrorClosed() { SendAction("PROCEED"); }
