/*
 * Finds the engine's input manager through the application object and runs the choice of a
 * device's controller scripts between two identical exchanges of action maps. The manager is
 * looked up on each call, so no pointer to it is held here between calls.
 */
#include "app/input/InputServices.h"

#include "app/VEKSettings.h"
#include "app/ZL_App.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "modules/input/ControllerScripts.h"

namespace {

IControllerScriptAccess* g_pControllerScriptAccess = nullptr;

}  // namespace

KIV::CInputManager* GetAppInputManager() {
  CZL_App* app = CZL_App::GetApp();
  if (app == nullptr || app->GetEngine() == nullptr) return nullptr;
  return app->GetEngine()->GetInputManager();
}

IControllerScriptAccess* GetControllerScriptAccess() { return g_pControllerScriptAccess; }
void SetControllerScriptAccess(IControllerScriptAccess* access) { g_pControllerScriptAccess = access; }

void SwapInputDevices(int deviceA, int deviceB) {
  KIV::CInputManager* manager = GetAppInputManager();
  if (manager == nullptr) return;
  // With deviceA 2 and deviceB 0, the maps of slots 0 and 2 trade places before the scripts of
  // device 2 are chosen.
  manager->SwapDevice(kGameActionMapName, deviceB, deviceA);
  manager->SwapDevice(kOrbitScriptMapName, deviceB, deviceA);
  if (IControllerScriptAccess* access = GetControllerScriptAccess()) {
    access->SelectControllerScripts(CVEKSettings::GetInstance(), deviceA, true);
  } else {
    SelectControllerScripts(deviceA, false);
  }
  // The same exchange again puts every map back in its slot.
  manager->SwapDevice(kGameActionMapName, deviceB, deviceA);
  manager->SwapDevice(kOrbitScriptMapName, deviceB, deviceA);
  manager->Update(0.0f);
}
