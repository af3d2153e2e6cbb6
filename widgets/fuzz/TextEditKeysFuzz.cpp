// Key sequences into a text edit: each input byte pair is a virtual key and an action (down, up, a
// frame of some length, a change of limits, case, mask or accepted characters). Nothing may crash,
// write past the text buffer, or leave a text longer than its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kiv/input/Keyboard.h"
#include "widgets/input/TextEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  KIV::CKeyboard& keyboard = KIV::CKeyboard::Get();
  keyboard.FollowInputManager(nullptr);
  keyboard.ReleaseAll();
  keyboard.ResetLayout();
  Widgets::Utils::TextEdit edit("fuzzed", nullptr, "TXT_text_input");
  for (size_t i = 0; i + 1 < size; i += 2) {
    const int key = data[i];
    const uint8_t op = data[i + 1];
    switch (op & 0x0F) {
      case 0: keyboard.SetKeyDown(key, true); break;
      case 1: keyboard.SetKeyDown(key, false); break;
      case 2: edit.OnFrame(static_cast<float>(op >> 4) * 0.02f); break;
      case 3: edit.SetMaxLength(static_cast<KIV::uint8>(key)); break;
      case 4: edit.SetCaseSensitive((op & 0x10) != 0); break;
      case 5: edit.SetMasked((op & 0x10) != 0); break;
      case 6: edit.AddCharacterSet(key % 9 - 1); break;
      case 7: keyboard.SetKeyChar(key, static_cast<char16_t>(op << 4 | (key & 0x0F)), static_cast<char16_t>(key)); break;
      case 8: edit.OnFrame(op & 0x10 ? -1.0f : 1e30f); break;
      case 9: edit.SetAlignment(key % 4); break;
      default: edit.OnFrame(1.0f / 60.0f); break;
    }
    const int length = edit.GetLength();
    if (length > Widgets::Utils::TextEdit::kBufferSize - 1) std::abort();
  }
  keyboard.ReleaseAll();
  keyboard.ResetLayout();
  return 0;
}
