#include "modules/input/ControllerScripts.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/ZL_App.h"
#include "app/input/InputConfigurationManager.h"
#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/input/ZL_ZInputCodes.h"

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

struct ScriptKey {
  std::string map;
  int device;
  bool operator<(const ScriptKey& other) const {
    return device != other.device ? device < other.device : map < other.map;
  }
};
struct ScriptRecord {
  std::string file;
  std::string fault;
};
std::map<ScriptKey, ScriptRecord> g_scripts;

const std::vector<std::string>& MenuInputNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    const SZInputName* table = GetInputNameTable();
    for (int code = 0; code < kZInputCodeCount; ++code) all.emplace_back(table[code].name);
    return all;
  }();
  return names;
}

// What the file just bound to the map is worth, kept until the map is bound again: the devices'
// swaps move the maps between the slots afterwards. A load that finds the map made already (devices
// swapped) is no fault of the file and leaves the record as it was.
void NoteBind(KIV::CInputManager& input, const char* map, const std::string& file, int device, bool reloaded,
              int result) {
  if (result < 0 && !reloaded && input.FindActionMap(map, device) >= 0) return;
  ControllerScripts::ScriptRefusal refused;
  // The file the manager read or tried: a wheel's alternative where it took that.
  const std::string read = input.GetDeviceScriptFile().empty() ? file : input.GetDeviceScriptFile();
  if (result < 0) {
    refused.refusal = input.GetMapFileRefusal();
    if (refused.refusal.empty()) refused.refusal = "it was refused";
    refused.missing = input.IsMapFileMissing();
  }
  const std::string name = map;
  const bool menu = name == ControllerScripts::kMenuMap;
  const bool game = name == ControllerScripts::kGameMap;
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& required =
      menu ? MenuInputNames() : game ? ControllerScripts::RaceActionNames() : kNone;
  g_scripts[ScriptKey{name, device}] = {
      read, ControllerScripts::ScriptFault(read.c_str(), result < 0 ? &refused : nullptr, input, result, required,
                                           menu ? "the menus' inputs" : game ? "the race's inputs" : nullptr)};
}

int Bind(KIV::CInputManager& input, const char* map, const std::string& file, const std::string& alternative,
         int device, bool load) {
  const char* alt = alternative.empty() ? nullptr : alternative.c_str();
  const int result =
      load ? input.LoadActionMap(map, file.c_str(), device, alt) : input.ReloadActionMap(map, file.c_str(), device, alt);
  NoteBind(input, map, file, device, !load, result);
  return result;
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

std::string ControllerScripts::ReloadGameScheme(KIV::CInputManager& input, const std::string& file, int device) {
  const ScriptKey key{kGameMap, device};
  const auto before = g_scripts.find(key);
  // The script the device plays with now: the one bound last, else its own game script.
  std::string kept;
  ScriptRecord record;
  const bool recorded = before != g_scripts.end();
  if (recorded) {
    record = before->second;
    kept = record.file;
  } else {
    DeviceScripts scripts;
    if (ChooseScripts(input, device, ListKnownWheels(), scripts)) kept = scripts.gameScript;
  }
  const int result = Bind(input, kGameMap, file, std::string(), device, false);
  if (result >= 0 && g_scripts[key].fault.empty()) {
    // A reload keeps the actions the map had, unbound: an action the script leaves out is one it
    // gives no input.
    const std::vector<std::string>& required = RaceActionNames();
    std::string missing;
    size_t count = 0;
    for (const std::string& name : required) {
      const KIV::SInputAction* action = input.FindInputAction(kGameMap, KIV::Hash64(name.c_str()), device);
      if (action != nullptr && action->GetBindingCount() > 0) continue;
      if (count++ == 0) missing = name;
    }
    g_scripts[key].fault = MissingInputsFault(missing, count, required.size(), "the race's inputs");
  }
  const std::string fault = g_scripts[key].fault;
  if (fault.empty()) return std::string();
  const char* role = device == KIV::kInputKeyboardDevice ? "the keyboard's game script" : "the pads' game script";
  const std::string report = std::string(role) + " \"" + g_scripts[key].file + "\" " + fault;
  // A refused script left the map as it was; one read in full replaced it.
  if (result >= 0 && !kept.empty() && Bind(input, kGameMap, kept, std::string(), device, false) < 0) {
    ScriptsLog().Error("device %d: %s could not be bound again", device, kept.c_str());
  }
  if (result < 0 || kept.empty()) {
    if (recorded) g_scripts[key] = record;
    else g_scripts.erase(key);
  }
  return report;
}

std::vector<std::string> ControllerScripts::ScriptFaults() {
  std::vector<std::string> faults;
  std::vector<std::string> said;
  const auto add = [&](const char* map, int device, const char* role) {
    const auto found = g_scripts.find(ScriptKey{map, device});
    if (found == g_scripts.end() || found->second.fault.empty()) return;
    const std::string& file = found->second.file;
    if (std::find(said.begin(), said.end(), file) != said.end()) return;
    said.push_back(file);
    faults.push_back(std::string(role) + " \"" + file + "\" " + found->second.fault);
  };
  for (int pad = 0; pad < 4; ++pad) add(kMenuMap, pad, "the pads' menu script");
  for (int device = 0; device <= KIV::kInputKeyboardDevice; ++device) {
    const bool keyboard = device == KIV::kInputKeyboardDevice;
    add(kGameMap, device, keyboard ? "the keyboard's game script" : "the pads' game script");
    add(kOrbitMap, device, keyboard ? "the keyboard's camera script" : "the pads' camera script");
  }
  return faults;
}

const std::vector<std::string>& ControllerScripts::RaceActionNames() {
  static const std::vector<std::string> names = {"MODE0_ACCELERATE", "MODE0_FRONTBRAKE", "MODE0_LEFT", "MODE0_RIGHT",
                                                 "MODE0_GOTO_PAUSE"};
  return names;
}

std::string ControllerScripts::ScriptFault(const char* file, const ScriptRefusal* refused,
                                           const KIV::CInputManager& input, int map,
                                           const std::vector<std::string>& required, const char* what) {
  const std::string path = file != nullptr ? file : "";
  if (refused != nullptr) {
    const std::string& refusal = refused->refusal;
    if (refused->missing) return "is missing";
    // The input manager's error names the file first; the report names it already.
    const std::string named = "action map file \"" + path + "\"";
    if (refusal.compare(0, named.size(), named) != 0) return "is damaged: " + refusal;
    const size_t rest = refusal.find_first_not_of(", :", named.size());
    return "is damaged: " + (rest != std::string::npos ? refusal.substr(rest) : refusal);
  }
  if (map < 0) return std::string();
  if (required.empty()) return input.GetActionCount(map) > 0 ? std::string() : "is damaged: it declares no action";
  std::string missing;
  size_t count = 0;
  for (const std::string& name : required) {
    if (input.ActionExist(map, KIV::Hash64(name.c_str()))) continue;
    if (count++ == 0) missing = name;
  }
  return MissingInputsFault(missing, count, required.size(), what);
}

std::string ControllerScripts::MissingInputsFault(const std::string& missing, size_t count, size_t required,
                                                  const char* what) {
  if (count == 0) return std::string();
  const std::string kind = what != nullptr ? what : "its inputs";
  if (count == required) return "is damaged: it declares none of " + kind;
  // "the menus' inputs" names one of them as "the menus' input".
  std::string one = kind;
  if (one.size() > 1 && one.back() == 's') one.pop_back();
  std::string said = "is damaged: it declares no action for " + one + " \"" + missing + "\"";
  if (count > 1) said += " nor for " + std::to_string(count - 1) + " more";
  return said;
}

void LoadControllerScripts(int flags) {
  KIV::CInputManager* input = GetAppInputManager();
  if (input == nullptr) return;
  for (int pad = 0; pad < 4; ++pad) {
    if ((flags & ControllerScripts::kLoadMenuScripts) != 0 &&
        input->FindActionMap(ControllerScripts::kMenuMap, pad) < 0 &&
        Bind(*input, ControllerScripts::kMenuMap, ControllerScripts::kMenuScript, std::string(), pad, true) < 0) {
      ScriptsLog().Warning("pad %d: the menu script %s could not be loaded", pad, ControllerScripts::kMenuScript);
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
