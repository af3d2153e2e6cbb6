/*
 * Serves two controller pages through their data views. The scheme page turns a cursor index into
 * a script file name, has the script reloaded into the player's action map and records the index
 * once that succeeds. The motion page copies two settings into the view on entry and back to the
 * options on leaving. The name check in BuildKeySchemeFile comes before any file is asked for, as
 * the prefix may come from a view parameter.
 */
#include "screens/options/ControlSchemeControllers.h"

#include <cstdio>
#include <cstring>

#include "app/input/InputServices.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "modules/ModuleInterfaces.h"
#include "modules/input/ControllerScripts.h"

namespace {

constexpr const char* kSchemeView = "CfgCtrlOptionsDV";
constexpr const char* kMotionView = "ControllerOptionsExtraDV";

const KIV::LogContext& SchemeLog() {
  static const KIV::LogContext log("/UI/OPTIONS/CONTROLS");
  return log;
}

// Takes a length because the folder is the front part of a longer prefix and has no terminator of
// its own. Only ASCII letters are folded, so the result does not depend on the locale.
bool SchemeFolderMatches(const char* folder, size_t length) {
  const size_t expected = std::strlen(Screens::kKeySchemeFolder);
  if (length != expected) return false;
  for (size_t i = 0; i < length; ++i) {
    char a = folder[i];
    char b = Screens::kKeySchemeFolder[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The first pad of the profile module names the device slot whose map is reloaded; slot 0 stands
// in without that module.
int SchemePlayerMap(CMacroController* macro) {
  auto* profiles = Screens::FindPageModule<IPlayerProfileModule>(macro);
  return profiles != nullptr ? profiles->GetFirstPad() : 0;
}

}  // namespace

namespace Screens {

// With "Data\JoyGameScript" and index 0, the name starts at 5, the 4 characters before the
// separator match the folder, and the result is "Data\JoyGameScript1.qdl". The largest index is
// refused because index + 1 would overflow.
bool BuildKeySchemeFile(const char* prefix, KIV::int32 index, KIV::TString<char>& out) {
  if (prefix == nullptr || index < 0 || index == 0x7fffffff) return false;
  const size_t length = std::strlen(prefix);
  size_t nameStart = 0;
  for (size_t i = 0; i < length; ++i) {
    if (prefix[i] == '\\' || prefix[i] == '/') {
      // Stops at the first separator; a second one stays in the name and is refused below.
      nameStart = i + 1;
      break;
    }
  }
  // A prefix that begins with a separator has a folder of length 0 and fails here too.
  if (nameStart > 0 && !SchemeFolderMatches(prefix, nameStart - 1)) return false;
  const char* name = prefix + nameStart;
  if (name[0] == '\0' || std::strstr(name, "..") != nullptr || std::strpbrk(name, ":\\/") != nullptr) return false;
  // The name is short: the scheme file must fit a file name of the engine's.
  char file[260];
  const int written = std::snprintf(file, sizeof file, "%s%d.qdl", prefix, index + 1);
  // snprintf returns the full length without the terminator, so a result of 260 or more means the
  // name was cut and would point to another file.
  if (written < 0 || static_cast<size_t>(written) >= sizeof file) return false;
  out = file;
  return true;
}

// The name is checked before the input manager, so a bad prefix is logged even when there is no
// manager to load into.
bool LoadKeyScheme(KIV::CInputManager* input, const char* prefix, KIV::int32 index, int device) {
  KIV::TString<char> file;
  if (!BuildKeySchemeFile(prefix, index, file)) {
    SchemeLog().Error("key scheme %d of \"%s\" is refused: a scheme is a name in \"%s\"", index,
                      prefix != nullptr ? prefix : "", kKeySchemeFolder);
    return false;
  }
  if (input == nullptr) return false;
  // An empty fault text means that the scheme was loaded.
  const std::string fault = ControllerScripts::ReloadGameScheme(*input, file.c_str(), device);
  if (fault.empty()) return true;
  SchemeLog().Error("key scheme %d is refused: %s; the controls stay as they were", index + 1, fault.c_str());
  return false;
}

}  // namespace Screens

// ---- scheme page

const ClassID& CfgControllerOptionsController::StaticClassId() {
  static const Screens::PageClassId id("CfgControllerOptionsController");
  return id;
}

void CfgControllerOptionsController::OnEnter() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kSchemeView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  // Without an options module the page opens on the first scheme.
  const unsigned start = options != nullptr ? static_cast<unsigned>(options->GetControlSchemeIndex()) : 0u;
  Screens::SetValue(view, "StartIndex", start);
  // The cursor starts on the player's scheme.
  Screens::SetValue(view, "CurrentIndex", static_cast<int>(start));
  SchemeLog().Info("the scheme page opens on the scheme %u", start + 1);
}

void CfgControllerOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  Widgets::DataView::IModel* view = Screens::FindDataView(kSchemeView);
  if (Screens::OptionActionIs(name.c_str(), "SAVE_AND_EXIT")) {
    int scheme = 0;
    // Without a readable cursor nothing is loaded or kept.
    if (!Screens::ReadIntegerAt(view, "CurrentIndex", scheme)) return;
    // The default holds unless the view gives a prefix as a string; a parameter of another type is
    // ignored.
    KIV::TString<char> prefix(Screens::kDefaultKeySchemePrefix);
    KIV::GVariant param;
    if (GetParam("ScriptNamePrefix", param) && param.GetType() == KIV::kVariantString) prefix = param.GetString();
    CMacroController* macro = GetMacroController();
    // A refused scheme keeps the player's bindings and scheme number.
    if (!Screens::LoadKeyScheme(GetAppInputManager(), prefix.c_str(), scheme, SchemePlayerMap(macro))) return;
    // Set after the load has succeeded, so the kept number matches the bindings in use.
    if (auto* options = Screens::FindPageModule<IOptionsModule>(macro)) options->SetControlSchemeIndex(scheme);
    SchemeLog().Info("the scheme %d is loaded and kept", scheme + 1);
  } else if (Screens::OptionActionIs(name.c_str(), "SWITCH_FRONT_BACK")) {
    if (view == nullptr) return;
    // Stays false if the view has no readable flag, so the first switch then shows the back.
    bool back = false;
    Screens::ReadValueAt(view, "ShowBack", back);
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "ShowBack", !back);
  }
}

// ---- motion page

const ClassID& ControllerOptionsExtraController::StaticClassId() {
  static const Screens::PageClassId id("ControllerOptionsExtraController");
  return id;
}

void ControllerOptionsExtraController::OnEnter() {
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kMotionView);
  if (options == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "SensibilityValue", static_cast<unsigned>(options->GetMotionSensitivity()));
  // The index is a list position, not a flag: 0 is on and 1 is off. OnAction reverses it with
  // function == 0.
  Screens::SetValue(view, "SixAxisFunctionCurrentIndex", options->GetMotionEnabled() ? 0u : 1u);
  SchemeLog().Info("the motion page opens with motion control %s, sensitivity %d", options->GetMotionEnabled() ? "on" : "off",
                   static_cast<int>(options->GetMotionSensitivity()));
}

void ControllerOptionsExtraController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // The settings are kept on this action alone; until then changes live in the view.
  if (!Screens::OptionActionIs(name.c_str(), "BACK")) return;
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kMotionView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (options == nullptr) return;
  int sensitivity = 0;
  // Each setting is written only if its field can be read, so an unreadable one keeps its earlier
  // value without blocking the other.
  if (Screens::ReadIntegerAt(view, "SensibilityValue", sensitivity)) options->SetMotionSensitivity(sensitivity);
  int function = 0;
  if (Screens::ReadIntegerAt(view, "SixAxisFunctionCurrentIndex", function)) options->SetMotionEnabled(function == 0);
  // Logs what the options now hold, not what the page sent.
  SchemeLog().Info("motion control kept %s, sensitivity %d", options->GetMotionEnabled() ? "on" : "off",
                   static_cast<int>(options->GetMotionSensitivity()));
}
