/*
 * Holds the process-wide keyboard as tables indexed by virtual-key code: a down flag, a plain and
 * a shifted character. A key query looks at its flag first and then, if an input manager is
 * followed, at the state of the matching keyboard input, so releasing every flag does not lift a
 * key the manager holds. The character lookup builds on the key query and chooses between the two
 * character tables.
 */
#include "kiv/input/Keyboard.h"

#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"

namespace KIV {

CKeyboard& CKeyboard::Get() {
  static CKeyboard s_keyboard;
  return s_keyboard;
}

CKeyboard::CKeyboard() { ResetLayout(); }

void CKeyboard::SetKeyDown(int key, bool down) {
  if (key >= 0 && key < kKeyCount) m_down[key] = down;
}

// Letters and digits map by offset: 'C' gives 21 + 2 = 23, and 0x65 gives 69 + 5 = 74. The generic
// shift shares the left shift's code 9.
int CKeyboard::InputCodeOf(int key) {
  if (key >= 'A' && key <= 'Z') return 21 + (key - 'A');
  if (key >= '0' && key <= '9') return 47 + (key - '0');
  if (key >= 0x60 && key <= 0x69) return 69 + (key - 0x60);  // the number pad's digits
  switch (key) {
    case 0x1B: return 0;
    case kKeyReturn: return 1;
    case kKeySpace: return 2;
    case 0x09: return 3;
    case kKeyBackspace: return 4;
    case kKeyShift:
    case kKeyLeftShift: return 9;
    case kKeyRightShift: return 10;
    case 0xBD: return 85;  // minus
    case 0xBB: return 86;  // equals
    case 0xDB: return 87;
    case 0xDD: return 88;
    case 0xBA: return 89;
    case 0xDE: return 90;
    case 0xC0: return 91;
    case 0xDC: return 92;
    case 0xBC: return 93;
    case 0xBE: return 94;
    case 0xBF: return 95;
    case kKeyCapsLock: return 96;
    default: return -1;
  }
}

bool CKeyboard::IsKeyDown(int key) const {
  if (key < 0 || key >= kKeyCount) return false;
  if (m_down[key]) return true;
  if (m_manager == nullptr) return false;
  // Must come before the code lookup, which would see only the left shift. The recursion ends
  // there, as neither sided key is the generic one.
  if (key == kKeyShift) return IsKeyDown(kKeyLeftShift) || IsKeyDown(kKeyRightShift);
  const int code = InputCodeOf(key);
  return code >= 0 && m_manager->GetInputState(kInputKeyboardDevice, code) > 0;
}

void CKeyboard::ReleaseAll() {
  for (bool& down : m_down) down = false;
}

void CKeyboard::SetKeyChar(int key, char16_t plain, char16_t shifted) {
  if (key < 0 || key >= kKeyCount) return;
  m_plain[key] = plain;
  m_shifted[key] = shifted;
}

void CKeyboard::ResetLayout() {
  // Clearing first also removes characters given to keys the US layout leaves empty.
  for (int i = 0; i < kKeyCount; ++i) m_plain[i] = m_shifted[i] = 0;
  for (int c = 'A'; c <= 'Z'; ++c) SetKeyChar(c, static_cast<char16_t>(c - 'A' + 'a'), static_cast<char16_t>(c));
  const char16_t* shiftedDigits = u")!@#$%^&*(";
  for (int c = '0'; c <= '9'; ++c) SetKeyChar(c, static_cast<char16_t>(c), shiftedDigits[c - '0']);
  for (int c = 0; c < 10; ++c) SetKeyChar(0x60 + c, static_cast<char16_t>(u'0' + c), static_cast<char16_t>(u'0' + c));
  SetKeyChar(kKeySpace, u' ', u' ');
  SetKeyChar(kKeyBackspace, 8, 8);
  SetKeyChar(kKeyReturn, u'\r', u'\r');
  SetKeyChar(0x09, u'\t', u'\t');
  const struct {
    int key;
    char16_t plain, shifted;
  } signs[] = {{0xBD, u'-', u'_'}, {0xBB, u'=', u'+'}, {0xDB, u'[', u'{'}, {0xDD, u']', u'}'},
               {0xBA, u';', u':'}, {0xDE, u'\'', u'"'}, {0xC0, u'`', u'~'}, {0xDC, u'\\', u'|'},
               {0xBC, u',', u'<'}, {0xBE, u'.', u'>'}, {0xBF, u'/', u'?'}, {0x6A, u'*', u'*'},
               {0x6B, u'+', u'+'}, {0x6D, u'-', u'-'}, {0x6E, u'.', u'.'}, {0x6F, u'/', u'/'}};
  for (const auto& sign : signs) SetKeyChar(sign.key, sign.plain, sign.shifted);
}

char16_t CKeyboard::GetKeyChar(int key) const {
  if (key < 0 || key >= kKeyCount) return 0;
  // The sided shifts are asked for separately because, with no manager followed, the generic shift
  // reports only its own flag.
  const bool shift = IsKeyDown(kKeyShift) || IsKeyDown(kKeyLeftShift) || IsKeyDown(kKeyRightShift);
  bool shifted = shift;
  // Caps lock acts on letters only, and shift undoes it there.
  if (key >= 'A' && key <= 'Z' && IsKeyDown(kKeyCapsLock)) shifted = !shift;
  return shifted ? m_shifted[key] : m_plain[key];
}

}  // namespace KIV
