#pragma once
// The action map the cameras' controls read ("OrbitScript"): one map per device slot, the active
// device's in slot 0. The game's sample files give the pad's (pad slot 0) and the keyboard's.
namespace KIV {
class CInputManager;
}

namespace cameralib {

inline constexpr const char* kCameraActionMapName = "OrbitScript";
inline constexpr const char* kPadCameraActionMapFile = "Data\\OrbitScript.qdl";
inline constexpr const char* kKeyboardCameraActionMapFile = "Data\\Keyboard_OrbitScript.qdl";

// Loads the pad's and the keyboard's camera maps unless the input manager has a map of that name in
// their slots already (once per run is enough: a refused file is reported by the input manager).
// The number of the two slots that hold a camera map afterwards.
int LoadCameraActionMaps(KIV::CInputManager& input);

}  // namespace cameralib
