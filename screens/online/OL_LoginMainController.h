#pragma once
// OL_LoginMainController: the page shown while the player's profile signs in to the online service.
// Entering it starts the sign-in through the login module; "PROCEED" follows the success, or the
// closing of the login error's dialog ("ERROR_POST/Login"). The menu state that owns the page reads
// the login's outcome itself, so the page never tells success from failure.
//
// In official QA mode, "SKIP_LOGIN" true in the QA settings' section "ONLINE" proceeds at once
// without a sign-in. The descriptor's "RequireLogin" (false when missing) makes the module report a
// failure as an error.
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Functor.h"
#include "online/ILoginModule.h"
#include "screens/online/OL_BaseController.h"

class OL_LoginMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_LoginMainController", parent OL_BaseController
  static constexpr const char* kErrorClosedEvent = "ERROR_POST/Login";

  explicit OL_LoginMainController(const ViewControllerCreationArgs& args);
  OL_LoginMainController(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                         IFSMTransitionHandler* actionSink, CMacroController* macroController);
  ~OL_LoginMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  const ONLINE::LoginListenerRecord& GetListenerRecord() const { return m_Listener; }

 private:
  void Listen();
  ONLINE::ILoginModule* FindLoginModule() const;
  void OnLoggedIn(int result);
  void OnLoginErrorClosed();

  ONLINE::LoginListenerRecord m_Listener;
  KIV::GFunctor1C<OL_LoginMainController, int> m_OnLoggedIn;
  RegistryMethodHandler<OL_LoginMainController, void> m_ErrorClosed;
};
