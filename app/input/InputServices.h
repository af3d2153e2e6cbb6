#pragma once
// What the shell's input code reaches outside itself: the engine's input manager (through the
// application object) and the game modules' choice of a device's controller scripts.
//
// Tests install their own choice of scripts; with none installed the game modules' choice
// (modules/input/ControllerScripts.h) is made.
class CVEKSettings;

namespace KIV {
class CInputManager;
}

// The names of the action maps that the active device keeps in device slot 0.
inline constexpr const char* kGameActionMapName = "GameActionMap";
inline constexpr const char* kOrbitScriptMapName = "OrbitScript";

// The engine's input manager, or null while there is no application, engine or input manager.
KIV::CInputManager* GetAppInputManager();

class IControllerScriptAccess {
 public:
  virtual ~IControllerScriptAccess() = default;
  // Chooses the "GameActionMap" and "OrbitScript" scripts of the device from the wheel and Move
  // configurations of mode 0 and loads them (again when reload is set).
  virtual void SelectControllerScripts(CVEKSettings* settings, int device, bool reload) = 0;
};

IControllerScriptAccess* GetControllerScriptAccess();
void SetControllerScriptAccess(IControllerScriptAccess* access);

// Gives the device the default controller scripts: moves its maps to where the scripts are chosen
// (SwapDevice of both maps between b and a), selects and reloads device a's scripts, moves the maps
// back, and lets the input manager update its actions. Nothing without an input manager.
void SwapInputDevices(int deviceA, int deviceB);
