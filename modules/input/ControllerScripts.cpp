#include "modules/input/ControllerScripts.h"

#include <string>

#include "app/ZL_App.h"
#include "app/input/InputConfigurationManager.h"
#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"

namespace {

const KIV::LogContext& ScriptsLog() {
  static const KIV::LogContext log("/GAME/MODULES/INPUT");
  return log;
}

std::string GameScriptOf(int /*pad*/) {
  // Every pad plays with script number 1.
  std::string name = ControllerScripts::kGameScriptTemplate;
  const size_t mark = name.find('#');
  if (mark != std::string::npos) name.replace(mark, 1, "1");
  return name;
}

int Bind(KIV::CInputManager& input, const char* map, const std::string& file, const std::string& alternative,
         int device, bool load) {
  const char* alt = alternative.empty() ? nullptr : alternative.c_str();
  return load ? input.LoadActionMap(map, file.c_str(), device, alt) : input.ReloadActionMap(map, file.c_str(), device, alt);
}

}  // namespace

namespace ControllerScripts {

std::vector<KnownWheel> ListKnownWheels() {
  std::vector<KnownWheel> wheels;
  InputConfigurationManager* configurations = InputConfigurationManager::GetInstance();
  const InputConfigurationManager::GameConfigurationMap* mode =
      configurations != nullptr ? configurations->FindMode(0) : nullptr;
  if (mode == nullptr) return wheels;
  for (int i = 0; i < mode->Count(); ++i) {
    const DefaultGameControllerOptionsHelper& configuration = (*mode)[i].value;
    if (!configuration.IsWheel()) continue;
    const InputConfigName& name = configuration.GetName();
    wheels.push_back({std::u16string(name.c_str(), static_cast<size_t>(name.Length())), configuration.GetKeyScript()});
  }
  return wheels;
}

bool ChooseScripts(KIV::CInputManager& input, int device, const std::vector<KnownWheel>& wheels, DeviceScripts& out) {
  out = DeviceScripts();
  out.orbitScript = kOrbitScript;
  out.orbitAlternative = kWheelOrbitScript;
  if (device == KIV::kInputKeyboardDevice) {
    out.gameScript = kKeyboardScript;
    out.orbitScript = kKeyboardOrbitScript;
    out.orbitAlternative.clear();
    return true;
  }
  if (device < 0 || device > 3) return false;
  out.gameScript = GameScriptOf(device);
  out.gameAlternative = kDefaultWheelScript;
  const int map = input.FindActionMap(kGameMap, device);
  const int physical = map >= 0 ? input.GetMainPhysicalDevice(map) : -1;
  KIV::SInputDeviceInfos infos;
  if (physical >= 0 && input.GetDeviceInfos(physical, infos)) {
    const std::u16string name(infos.m_szName);
    for (const KnownWheel& wheel : wheels) {
      if (wheel.deviceName == name) {
        out.gameAlternative = wheel.gameScript;
        break;
      }
    }
  }
  return true;
}

}  // namespace ControllerScripts

void SelectControllerScripts(int device, bool load) {
  KIV::CInputManager* input = GetAppInputManager();
  if (input == nullptr) return;
  ControllerScripts::DeviceScripts scripts;
  if (!ControllerScripts::ChooseScripts(*input, device, ControllerScripts::ListKnownWheels(), scripts)) return;
  if (Bind(*input, ControllerScripts::kGameMap, scripts.gameScript, scripts.gameAlternative, device, load) < 0 && !load) {
    ScriptsLog().Warning("device %d: %s could not be loaded", device, scripts.gameScript.c_str());
  }
  if (Bind(*input, ControllerScripts::kOrbitMap, scripts.orbitScript, scripts.orbitAlternative, device, load) < 0 &&
      !load) {
    ScriptsLog().Warning("device %d: %s could not be loaded", device, scripts.orbitScript.c_str());
  }
}

namespace {
std::string g_menuScriptRefusal;
}  // namespace

const std::string& ControllerScripts::MenuScriptRefusal() { return g_menuScriptRefusal; }

void LoadControllerScripts(int flags) {
  KIV::CInputManager* input = GetAppInputManager();
  if (input == nullptr) return;
  if ((flags & ControllerScripts::kLoadMenuScripts) != 0) g_menuScriptRefusal.clear();
  for (int pad = 0; pad < 4; ++pad) {
    if ((flags & ControllerScripts::kLoadMenuScripts) != 0 &&
        input->FindActionMap(ControllerScripts::kMenuMap, pad) < 0 &&
        input->LoadActionMap(ControllerScripts::kMenuMap, ControllerScripts::kMenuScript, pad, nullptr) < 0) {
      ScriptsLog().Warning("pad %d: the menu script %s could not be loaded", pad, ControllerScripts::kMenuScript);
      if (g_menuScriptRefusal.empty()) g_menuScriptRefusal = input->GetMapFileRefusal();
      if (g_menuScriptRefusal.empty()) g_menuScriptRefusal = "it was refused";
    }
    if ((flags & ControllerScripts::kLoadGameScripts) != 0) {
      SelectControllerScripts(pad, true);
      SelectControllerScripts(pad, false);
    }
  }
  SelectControllerScripts(KIV::kInputKeyboardDevice, true);
  CZL_InputDeviceSwitcher::GetInstance()->SwapTo(KIV::kInputKeyboardDevice);
  // The movies' pads read the menu maps just made.
  if (CZL_App* app = CZL_App::GetApp()) app->ResetInputSlots();
  ScriptsLog().Info("controller scripts loaded (flags %d)", flags);
}

void LoadAllControllerScripts() {
  LoadControllerScripts(ControllerScripts::kLoadMenuScripts | ControllerScripts::kLoadGameScripts);
}
