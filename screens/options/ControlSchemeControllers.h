#pragma once
// Two small controller pages.
//
// CfgControllerOptionsController ("CfgCtrlOptionsDV"): the numbered control schemes of the pad.
// "StartIndex" shows the player's scheme; "SAVE_AND_EXIT" loads the scheme under the cursor
// ("CurrentIndex", from 0) into the player's "GameActionMap" from the key script "<prefix><n + 1>.qdl"
// (the view parameter "ScriptNamePrefix", by default "Data\JoyGameScript") and keeps its index;
// "SWITCH_FRONT_BACK" turns the pad picture ("ShowBack").
//
// ControllerOptionsExtraController ("ControllerOptionsExtraDV"): motion control on or off
// ("SixAxisFunctionCurrentIndex": 0 on, 1 off) and its sensitivity ("SensibilityValue"), kept in the
// options when the page is left with "BACK".
#include "kiv/core/TString.h"
#include "screens/options/OptionLists.h"

namespace KIV {
class CInputManager;
}

namespace Screens {

inline constexpr const char* kDefaultKeySchemePrefix = "Data\\JoyGameScript";
inline constexpr const char* kKeySchemeFolder = "Data";

// The key script of scheme `index` (from 0): prefix, index + 1, ".qdl". The prefix is a script name,
// optionally after the schemes' folder ("Data\", either separator, any case); a prefix in another
// folder, an empty name, a name holding "..", ':' or a separator, or a negative index is refused
// (false, out untouched), so that a scheme cannot be read from outside its folder.
bool BuildKeySchemeFile(const char* prefix, KIV::int32 index, KIV::TString<char>& out);

// Reloads the map "GameActionMap" of the device slot from the scheme's script; false when the name
// is refused, without an input manager, or when the script is refused or leaves out an action the
// race needs (the start-up's check, logged naming the file and the fault; the map then stays).
bool LoadKeyScheme(KIV::CInputManager* input, const char* prefix, KIV::int32 index, int device);

}  // namespace Screens

class CfgControllerOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CfgControllerOptionsController"

  explicit CfgControllerOptionsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};

class ControllerOptionsExtraController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "ControllerOptionsExtraController"

  explicit ControllerOptionsExtraController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
