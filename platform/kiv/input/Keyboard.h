#pragma once
// KIV::CKeyboard: the keyboard as the program's text entry polls it, by virtual-key code 0 to 255:
// whether each key is down and the character it types with the current layout.
//
// There is no window keyboard here. A key is down when a test set it down (SetKeyDown) or when the
// input manager the keyboard follows holds the key's keyboard input pressed (so that the input
// script's "press keyboard KEY_A" types); the first input manager made is followed until it is
// destroyed. The layout is a US layout (letters, digits, space, punctuation, backspace, return,
// with shift or caps lock for capitals and the shifted signs); SetKeyChar changes the characters of a key.
#include "kiv/core/Types.h"

namespace KIV {

class CInputManager;

class KIV_API CKeyboard {
 public:
  static constexpr int kKeyCount = 256;
  // Virtual-key codes the layout and the tests use.
  static constexpr int kKeyBackspace = 0x08, kKeyReturn = 0x0D, kKeyShift = 0x10, kKeyCapsLock = 0x14,
                       kKeySpace = 0x20, kKeyLeftShift = 0xA0, kKeyRightShift = 0xA1;

  static CKeyboard& Get();

  void SetKeyDown(int key, bool down);
  bool IsKeyDown(int key) const;
  // Every key up (the input manager's keys are its own).
  void ReleaseAll();

  // The characters the key types without and with shift (0: none); codes outside 0 to 255 change
  // nothing.
  void SetKeyChar(int key, char16_t plain, char16_t shifted);
  // Back to the US layout.
  void ResetLayout();
  // The character the key types now (shift and caps lock taken into account); 0 when it types none.
  char16_t GetKeyChar(int key) const;

  void FollowInputManager(const CInputManager* manager) { m_manager = manager; }
  const CInputManager* GetFollowedInputManager() const { return m_manager; }

  // The keyboard input of the input manager for the key, or -1.
  static int InputCodeOf(int key);

 private:
  CKeyboard();

  bool m_down[kKeyCount] = {};
  char16_t m_plain[kKeyCount] = {};
  char16_t m_shifted[kKeyCount] = {};
  const CInputManager* m_manager = nullptr;
};

}  // namespace KIV
