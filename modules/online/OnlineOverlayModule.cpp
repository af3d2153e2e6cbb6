/*
 * Creates the overlay's controller by class name, keeps it for the module's life and passes the
 * race flag on to it. If creation fails, the error is logged and the controller stays null; the
 * module still exists, and SetInRace then only stores its flag.
 */
#include "modules/online/OnlineOverlayModule.h"

#include <cstdio>

#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "screens/online/OnlineOverlayController.h"

const ClassID OnlineOverlayModule::s_ClassID("OnlineOverlayModule", &IOnlineOverlayModule::s_ClassID);

namespace {

const KIV::LogContext& OverlayLog() {
  static const KIV::LogContext log("/GAME/MODULES/ONLINE_OVERLAY");
  return log;
}

}  // namespace

OnlineOverlayModule::OnlineOverlayModule(const char* viewName, const char* controllerClass, CMacroController* owner) {
  // A null name becomes an empty one, and a name over 63 characters is cut to fit the buffer with
  // its terminator.
  std::snprintf(m_ViewName, sizeof(m_ViewName), "%s", viewName != nullptr ? viewName : "");
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr || controllerClass == nullptr) {
    OverlayLog().Error("overlay \"%s\": no controller factory, no overlay", m_ViewName);
    return;
  }
  ViewControllerCreationArgs args;
  args.macroController = owner;
  m_pController = factory->CreateViewController(CObjectId(controllerClass), args);
  if (m_pController == nullptr) {
    OverlayLog().Error("overlay \"%s\": no controller class \"%s\", no overlay", m_ViewName, controllerClass);
    return;
  }
  // No layer of its own: its data views are found where the pages keep them.
  m_pController->ProcessAction(ViewController::ActionName("REFRESH"), KIV::GVariant(), CObjectId());
  OverlayLog().Info("overlay \"%s\" made (%s)", m_ViewName, controllerClass);
}

OnlineOverlayModule::~OnlineOverlayModule() {
  // The member is cleared before the delete, so GetController() gives null to code that runs
  // during the controller's destruction.
  ViewController* gone = m_pController;
  m_pController = nullptr;
  MemDelete(gone);
}

void OnlineOverlayModule::SetInRace(bool inRace) {
  m_bInRace = inRace;
  // The cast gives null for a missing controller or one of another class; IsInRace() still reports
  // the flag.
  if (auto* overlay = dynamic_cast<OnlineOverlayController*>(m_pController)) overlay->SetInRace(inRace);
}
