#pragma once
// TextEdit: a one-line text typed on the PC keyboard (a name, a password), shown in a label with a
// blinking caret clip ("MOV_blinkBar") behind the last character. It polls its own keyboard each
// frame and takes the characters of its accepted list, within its length limits, letters upper-cased
// unless it is case sensitive; backspace always works. An empty text shows "EMPTY_STRING".
#include <memory>
#include <vector>

#include "genericlib/IObject.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/text/TextEntry.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/input/ZL_PCKeyboard.h"

namespace Widgets {
namespace Utils {

class TextEdit : public Widget, public IObject {
 public:
  static constexpr int kBufferSize = 64;
  // What can ever be typed: the buffer keeps room for the terminator and one more.
  static constexpr int kMaxTypedLength = 62;
  enum Alignment : KIV::int32 { kLeft = 0, kCentred = 1, kRight = 2 };

  // acceptedCharacters null: every built-in character (set 6).
  TextEdit(const char* name, const char16_t* acceptedCharacters, const char* labelName);
  ~TextEdit() override;

  const ClassID& GetClassID() const override { return WidgetClassId(); }

  void SetAcceptedCharacters(const char16_t* list);
  // 0 A-Z, 1 a-z, 2 both, 3 digits, 4 punctuation, 5 accented letters, 6 all of them.
  void AddCharacterSet(int mode);
  const std::vector<char16_t>& GetAcceptedCharacters() const { return m_accepted; }

  // False when the text is at a limit (62 characters, or the maximum length when it is not 0).
  bool AppendChar(char16_t ch);
  void Backspace();
  void Clear();
  // At most 63 characters of text (null: empty).
  void SetText(const char16_t* text);
  // The typed text, never the mask.
  const char16_t* GetText() const { return m_text; }
  int GetLength() const;
  void Refresh();

  void SetMinLength(KIV::uint8 length) { m_minLength = length; }
  void SetMaxLength(KIV::uint8 length) { m_maxLength = length; }
  KIV::uint8 GetMinLength() const { return m_minLength; }
  KIV::uint8 GetMaxLength() const { return m_maxLength; }
  void SetCaseSensitive(bool on) { m_caseSensitive = on ? 1 : 0; }
  void SetMasked(bool on) {
    m_masked = on ? 1 : 0;
    Refresh();
  }
  void SetMaskCharacter(char16_t ch) {
    m_mask = ch;
    Refresh();
  }
  void SetKeyboardInputEnabled(bool on) { m_keyboardEnabled = on ? 1 : 0; }
  void SetAlignment(KIV::int32 alignment) { m_alignment = alignment; }

  // One typed character, from the PC keyboard or a key on screen: letters upper-cased unless case
  // sensitive, backspace (8) always taken, any other character only when accepted and within the
  // limits. False when nothing was typed.
  bool Type(char16_t ch);
  // The keyboard's character notifications.
  void OnNotify(IObject* sender, int kind, int key) override;
  // The keyboard poll, then the caret countdown.
  void OnFrame(float dt) override;
  bool WantsFrameCalls() override { return true; }
  // The label, then the caret, then the widget's own offering.
  bool OfferChild(CZL_ZPlacedObj* object) override;

  CZL_PCKeyboard& GetKeyboard() { return *m_keyboard; }
  Label& GetLabel() { return *m_label; }
  Widget& GetCaret() { return *m_caret; }
  const TextLib::TextEntry& GetDisplayEntry() const { return m_display; }
  KIV::int32 GetCaretCountdown() const { return m_caretCountdown; }
  float GetScrollOffset() const { return m_scrollOffset; }
  const KIV::GMatrix& GetCaretMatrix() const { return m_caretMatrix; }

 private:
  void PlaceCaret();
  void ApplyScroll();

  std::unique_ptr<CZL_PCKeyboard> m_keyboard;
  TextLib::TextEntry m_display;
  std::unique_ptr<Label> m_label;
  std::vector<char16_t> m_accepted;
  char16_t m_charSet[512] = {};
  char16_t m_text[kBufferSize] = {};
  KIV::uint8 m_minLength = 0;
  KIV::uint8 m_maxLength = 32;
  KIV::uint8 m_caseSensitive = 0;
  KIV::uint8 m_masked = 0;
  char16_t m_mask = u'*';
  KIV::uint8 m_keyboardEnabled = 1;
  KIV::int32 m_alignment = kCentred;
  std::unique_ptr<Widget> m_caret;
  KIV::GMatrix m_caretMatrix = KIV::GMatrix::IDENTITY;
  KIV::int32 m_caretCountdown = -1;
  float m_fieldWidth = 0.0f;
  float m_leftEdge = 0.0f;
  KIV::uint8 m_geometryMeasured = 0;
  KIV::GMatrix m_scrollMatrix = KIV::GMatrix::IDENTITY;
  float m_scrollOffset = 0.0f;
};

}  // namespace Utils
}  // namespace Widgets
