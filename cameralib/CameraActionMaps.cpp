/*
 * Makes sure the pad and the keyboard slot each have a camera action map, loading a file only
 * where none is found.
 */
#include "cameralib/CameraActionMaps.h"

#include "cameralib/CameraLibLog.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"

namespace cameralib {

int LoadCameraActionMaps(KIV::CInputManager& input) {
  struct Source {
    int slot;
    const char* file;
  };
  static constexpr Source kSources[] = {{0, kPadCameraActionMapFile}, {KIV::kInputKeyboardDevice, kKeyboardCameraActionMapFile}};
  int present = 0;
  for (const Source& source : kSources) {
    if (input.FindActionMap(kCameraActionMapName, source.slot) < 0 &&
        input.LoadActionMap(kCameraActionMapName, source.file) < 0) {
      CameraLibLog().Warning("%s cannot be loaded: the cameras take no input from that device", source.file);
    }
    // LoadActionMap is given no slot, so only this second search shows whether the map landed in
    // the expected one.
    if (input.FindActionMap(kCameraActionMapName, source.slot) >= 0) ++present;
  }
  return present;
}

}  // namespace cameralib
