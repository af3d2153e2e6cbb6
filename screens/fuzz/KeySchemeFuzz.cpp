// Fuzz target: any bytes as a key-scheme script. The first line is also taken as a scheme prefix
// and built into a scheme file name; the whole input is reloaded over the "GameActionMap" of the
// keyboard and of a pad (maps that already hold bindings, as the scheme page finds them), which are
// then driven through a few updates with every input pressed and their private data read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "screens/options/ControlSchemeControllers.h"

namespace {

constexpr const char* kKeySchemeFuzzBase =
    "action MODE0_ACCELERATE PAD_RIGHT_TRIGGER KEY_UP\n"
    "action MODE0_FRONTBRAKE PAD_LEFT_TRIGGER KEY_DOWN\n"
    "action MODE0_SHIFTUP PAD_B KEY_A\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::string prefix;
  for (size_t i = 0; i < size && i < 80 && text[i] != '\n'; ++i) prefix.push_back(text[i] == '\0' ? ' ' : text[i]);
  KIV::TString<char> file;
  Screens::BuildKeySchemeFile(prefix.c_str(), size > 0 ? static_cast<int32_t>(data[0]) - 8 : 0, file);

  KIV::CInputManager input;
  input.ConnectPad(0);
  for (int device : {KIV::kInputKeyboardDevice, 0}) {
    input.ReloadActionMapText("GameActionMap", kKeySchemeFuzzBase, std::char_traits<char>::length(kKeySchemeFuzzBase),
                              device, "base.qdl");
    input.ReloadActionMapText("GameActionMap", text, size, device, "fuzz.qdl");
  }
  for (int code = 0; code < KIV::kInputCodeCount; ++code) {
    input.SetInputState(KIV::kInputKeyboardDevice, code, KIV::kInputFullValue);
    input.SetInputState(0, code, KIV::kInputFullValue);
  }
  for (int frame = 0; frame < 2; ++frame) input.Update(1.0f / 60.0f);
  for (int device : {KIV::kInputKeyboardDevice, 0}) {
    const int map = input.FindActionMap("GameActionMap", device);
    if (map < 0) continue;
    input.GetActionByHash(map, KIV::Hash64("MODE0_ACCELERATE"));
    KIV::uint32 needed = 0;
    input.GetPrivateData(map, nullptr, needed);
    std::vector<uint8_t> block(needed);
    if (needed > 0 && input.GetPrivateData(map, block.data(), needed)) input.SetPrivateData(map, block.data(), needed);
  }
  return 0;
}
