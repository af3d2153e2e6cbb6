#pragma once
// Which action-map scripts each device gets: the menu script of every pad, the game and camera
// scripts of the pads (the same game script for every pad, with a wheel's own script as the
// alternative when the input configuration knows the wheel by its name) and of the keyboard.
//
// Devices 0 to 3 are the pads, 4 the keyboard; any other device binds nothing. The files are read
// through the engine's input manager; without one nothing is loaded.
#include <string>
#include <vector>

namespace KIV {
class CInputManager;
}

namespace ControllerScripts {

inline constexpr const char* kMenuMap = "FLINX_MENU_SCRIPT";
inline constexpr const char* kMenuScript = "Data\\JoyMenuScript.qdl";
inline constexpr const char* kGameMap = "GameActionMap";
// '#' stands for the pad's script number, 1 for every pad.
inline constexpr const char* kGameScriptTemplate = "Data\\JoyGameScript#.qdl";
inline constexpr const char* kDefaultWheelScript = "Data\\WheelGameScript_Default.qdl";
inline constexpr const char* kKeyboardScript = "Data\\JoyKeyboardScript.qdl";
inline constexpr const char* kOrbitMap = "OrbitScript";
inline constexpr const char* kOrbitScript = "Data\\OrbitScript.qdl";
inline constexpr const char* kWheelOrbitScript = "Data\\Wheel_OrbitScript.qdl";
// The engine binds a map to its device's own inputs: the keyboard's camera keys have their file.
inline constexpr const char* kKeyboardOrbitScript = "Data\\Keyboard_OrbitScript.qdl";

enum LoadFlags : int {
  kLoadMenuScripts = 1,
  kLoadGameScripts = 2,
};

// A wheel the input configuration knows: its device name and its game script.
struct KnownWheel {
  std::u16string deviceName;
  std::string gameScript;
};
// The wheel configurations of input mode 0, in name order.
std::vector<KnownWheel> ListKnownWheels();

// The files one device gets; an empty alternative means none.
struct DeviceScripts {
  std::string gameScript;
  std::string gameAlternative;
  std::string orbitScript;
  std::string orbitAlternative;
};
// False for a device outside 0 to 4. The wheel script of a pad is that of the first known wheel
// whose name equals the name of the device connected on "GameActionMap" of that slot, else the
// default wheel script.
bool ChooseScripts(KIV::CInputManager& input, int device, const std::vector<KnownWheel>& wheels,
                   DeviceScripts& out);

// Why the input manager could not make or reload a map from a script: its error, naming the file,
// and whether the file could not be opened at all.
struct ScriptRefusal {
  std::string refusal;
  bool missing = false;
};

// What is wrong with the scripts the controller scripts bound last, one line for each file that
// is at fault ("the pads' game script \"Data\\JoyGameScript1.qdl\" is damaged: ..."): the menu
// scripts, then each device's game and camera scripts. Empty when every script is sound.
std::vector<std::string> ScriptFaults();

// The actions a game script ("GameActionMap") must declare: without them the player cannot ride
// nor pause, and the race hands the idle player's bike to the AI.
const std::vector<std::string>& RaceActionNames();

// What is wrong with a controller script ("is missing", "is damaged: ..."), empty when nothing is.
// refused: the script's refusal, null when the input manager made its map; map: the map made from
// it. Every name of `required` must be an action of the map (a file cut short, a name damaged
// leave one out); `what` names them in the report ("the menus' inputs"). Without names the map
// needs one action at least.
std::string ScriptFault(const char* file, const ScriptRefusal* refused, const KIV::CInputManager& input, int map,
                        const std::vector<std::string>& required, const char* what);
// The fault of a script that leaves out `count` of the `required` inputs `what` names, the first
// of them `missing`; empty when it leaves out none.
std::string MissingInputsFault(const std::string& missing, size_t count, size_t required, const char* what);

// Reloads the device's "GameActionMap" from a control scheme's script with the start-up's check of
// the game scripts: a script the input manager refuses, or one that leaves out an action the race
// needs, is reported ("the pads' game script \"Data\JoyGameScript2.qdl\" is damaged: ...") and the
// device keeps the script it had, so a damaged scheme never leaves the player's bike without its
// controls. Empty when the scheme is bound.
std::string ReloadGameScheme(KIV::CInputManager& input, const std::string& file, int device);

}  // namespace ControllerScripts

// Loads (load) or reloads the device's "GameActionMap" and "OrbitScript" scripts, and records the
// map and the device in the input-device switcher's entry.
void SelectControllerScripts(int device, bool load);
// For each pad in turn: the menu script (kLoadMenuScripts), the game scripts loaded and reloaded
// (kLoadGameScripts); then the keyboard's scripts, and the game's input maps go to the keyboard.
void LoadControllerScripts(int flags);
void LoadAllControllerScripts();
