// Fuzz target: any bytes as an action-map file, in the text layout and in the XML layout, from
// memory; an accepted map is then driven through a few updates with every key pressed.
#include <cstddef>
#include <cstdint>

#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  KIV::CInputManager input;
  const int textMap = input.LoadActionMapText("FuzzMap", text, size, "fuzz.qdl");
  const int xmlMap = input.LoadActionMapXmlText(text, size, "fuzz.xml");
  for (int code = 0; code < KIV::kInputCodeCount; ++code) input.SetInputState(KIV::kInputKeyboardDevice, code, 128);
  for (int frame = 0; frame < 3; ++frame) input.Update(1.0f / 60.0f);
  for (int map : {textMap, xmlMap}) {
    if (map < 0) continue;
    input.GetActionByHash(map, KIV::Hash64("TOGGLE_ENGRABBER"));
    KIV::uint32 needed = 0;
    input.GetPrivateData(map, nullptr, needed);
  }
  return 0;
}
