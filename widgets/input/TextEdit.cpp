#include "widgets/input/TextEdit.h"

#include <cmath>

#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/texts/ZL_ZEditText.h"

namespace Widgets {
namespace Utils {

namespace {

const char16_t kUpperLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char16_t kLowerLetters[] = u"abcdefghijklmnopqrstuvwxyz";
const char16_t kDigits[] = u"0123456789";
const char16_t kPunctuation[] = u" ,.-;:_\u00B0\u00A7@#'?^+*()[]{}<>\\|!\"\u00A3$%&/=~";
const char16_t kAccented[] = u"\u00E0\u00C0\u00E8\u00C8\u00E9\u00C9\u00EC\u00CC\u00F1\u00D1\u00F2\u00D2\u00F9\u00D9"
                             u"\u00F6\u00E4\u00FC\u00DF\u00D6\u00C4\u00DC\u00E7\u00C7";

// Appends text at *at, never past the buffer's end.
void AppendSet(char16_t* buffer, int size, int* at, const char16_t* text) {
  for (; *text != 0 && *at < size - 1; ++text) buffer[(*at)++] = *text;
  buffer[*at] = 0;
}

void BuildSet(int mode, char16_t* buffer, int size, int* at) {
  switch (mode) {
    case 0: AppendSet(buffer, size, at, kUpperLetters); break;
    case 1: AppendSet(buffer, size, at, kLowerLetters); break;
    case 2:
      BuildSet(1, buffer, size, at);
      BuildSet(0, buffer, size, at);
      break;
    case 3: AppendSet(buffer, size, at, kDigits); break;
    case 4: AppendSet(buffer, size, at, kPunctuation); break;
    case 5: AppendSet(buffer, size, at, kAccented); break;
    case 6:
      for (int part : {2, 3, 4, 5}) BuildSet(part, buffer, size, at);
      break;
    default: break;
  }
}

float PlacedX(const CZL_ZPlacedObj* object) { return object != nullptr ? object->GetLocalMatrix().m[3][0] : 0.0f; }

}  // namespace

TextEdit::TextEdit(const char* name, const char16_t* acceptedCharacters, const char* labelName)
    : Widget(name, nullptr),
      m_keyboard(std::make_unique<CZL_PCKeyboard>()),
      m_label(std::make_unique<Label>(labelName != nullptr ? labelName : "", nullptr)),
      m_caret(std::make_unique<Widget>("MOV_blinkBar", nullptr)) {
  AddSubInterface(m_label.get());
  AddSubInterface(m_caret.get());
  SetAcceptedCharacters(acceptedCharacters);
  m_keyboard->AddObserver(this);
  Refresh();
}

TextEdit::~TextEdit() {
  m_keyboard->RemoveObserver(this);
  RemoveSubInterface(m_caret.get());
  RemoveSubInterface(m_label.get());
}

void TextEdit::SetAcceptedCharacters(const char16_t* list) {
  m_accepted.clear();
  if (list != nullptr) {
    for (; *list != 0; ++list) m_accepted.push_back(*list);
  } else {
    AddCharacterSet(6);
  }
}

void TextEdit::AddCharacterSet(int mode) {
  int at = 0;
  m_charSet[0] = 0;
  BuildSet(mode, m_charSet, static_cast<int>(sizeof(m_charSet) / sizeof(m_charSet[0])), &at);
  for (int i = 0; i < at; ++i) m_accepted.push_back(m_charSet[i]);
}

int TextEdit::GetLength() const {
  int n = 0;
  while (n < kBufferSize && m_text[n] != 0) ++n;
  return n;
}

bool TextEdit::AppendChar(char16_t ch) {
  const int length = GetLength();
  if (length >= kMaxTypedLength) return false;
  if (m_maxLength != 0 && length >= m_maxLength) return false;
  m_text[length] = ch;
  m_text[length + 1] = 0;
  Refresh();
  return true;
}

void TextEdit::Backspace() {
  const int length = GetLength();
  if (length > 0) m_text[length - 1] = 0;
  Refresh();
}

void TextEdit::Clear() {
  m_text[0] = 0;
  Refresh();
}

void TextEdit::SetText(const char16_t* text) {
  int n = 0;
  if (text != nullptr) {
    for (; n < kBufferSize - 1 && text[n] != 0; ++n) m_text[n] = text[n];
  }
  m_text[n] = 0;
  Refresh();
}

void TextEdit::Refresh() {
  const int length = GetLength();
  if (length > 0) {
    char16_t shown[kBufferSize];
    for (int i = 0; i < length; ++i) shown[i] = m_masked != 0 ? m_mask : m_text[i];
    shown[length] = 0;
    m_display.SetLiteral(shown);
    m_label->SetTextEntry(m_display);
    CZL_ZPlacedObj* object = m_label->GetPlacedObject();
    CZL_ZEditText* edit = m_label->GetEditText();
    if (m_alignment == kLeft && object != nullptr && edit != nullptr && edit->GetFont() != nullptr) {
      edit->RefreshText(object);
      ZRect bounds;
      edit->GetTextBounds(&bounds, object, true);
      const ZRect& box = edit->GetTextBox();
      const float overflow = (box.x1 - box.x0) - (bounds.x1 - bounds.x0);
      m_scrollMatrix = KIV::GMatrix::IDENTITY;
      m_scrollOffset = 0.0f;
      if (std::isfinite(overflow) && overflow < 0.0f) {
        m_scrollOffset = overflow;
        m_scrollMatrix.m[3][0] = overflow;
      }
      ApplyScroll();
    }
  } else {
    m_label->SetTextKey("EMPTY_STRING", 0);
    m_scrollMatrix = KIV::GMatrix::IDENTITY;
    m_scrollOffset = 0.0f;
    ApplyScroll();
  }
  m_caret->SetVisible(false);
  m_caretCountdown = 2;
}

void TextEdit::ApplyScroll() {
  if (CZL_ZPlacedObj* object = m_label->GetPlacedObject()) object->SetExtraMatrix(&m_scrollMatrix);
}

void TextEdit::OnNotify(IObject* sender, int kind, int /*key*/) {
  if (sender != m_keyboard.get() || kind != CZL_PCKeyboard::kCharTyped) return;
  Type(m_keyboard->GetChar());
}

bool TextEdit::Type(char16_t ch) {
  if (m_caseSensitive == 0 && ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  if (ch == 8) {
    Backspace();
    return true;
  }
  for (char16_t accepted : m_accepted) {
    if (accepted == ch) return AppendChar(ch);
  }
  return false;
}

void TextEdit::OnFrame(float dt) {
  if (m_keyboardEnabled != 0) m_keyboard->Update(dt);
  if (m_caretCountdown < 0) return;
  if (m_caretCountdown == 0) PlaceCaret();
  --m_caretCountdown;
}

void TextEdit::PlaceCaret() {
  CZL_ZPlacedObj* label = m_label->GetPlacedObject();
  CZL_ZPlacedObj* caret = m_caret->GetPlacedObject();
  CZL_ZEditText* edit = m_label->GetEditText();
  if (m_geometryMeasured == 0 && label != nullptr && edit != nullptr) {
    const ZRect& box = edit->GetTextBox();
    m_fieldWidth = box.x1 - box.x0;
    m_leftEdge = PlacedX(label) - m_fieldWidth * 0.5f - PlacedX(caret);
    m_geometryMeasured = 1;
  }
  if (caret == nullptr || label == nullptr || edit == nullptr) {
    m_caret->SetVisible(GetLength() == 0);
    return;
  }
  ZRect bounds;
  edit->GetTextBounds(&bounds, label, true);
  float w = bounds.x1 - bounds.x0;
  float x = m_leftEdge;
  if (m_alignment == kCentred) x += m_fieldWidth * 0.5f;
  if (m_alignment == kRight) x += m_fieldWidth;
  if (m_alignment == kCentred) w *= 0.5f;
  if (m_alignment == kRight) w = 0.0f;
  float gap = 3.0f;
  if (!(w > 0.0f) || m_alignment == kRight) {
    w = 0.0f;
    gap = 0.0f;
  }
  m_caretMatrix = KIV::GMatrix::IDENTITY;
  m_caretMatrix.m[3][0] = x + w + gap + m_scrollOffset;
  m_caretMatrix.m[3][1] = 0.0f;
  caret->SetExtraMatrix(&m_caretMatrix);
  m_caret->SetVisible(true);
}

bool TextEdit::OfferChild(CZL_ZPlacedObj* object) {
  if (object != nullptr) {
    if (m_label->GetPlacedObject() == nullptr && m_label->LinkPlacedObj(object)) return true;
    if (m_caret->GetPlacedObject() == nullptr && m_caret->LinkPlacedObj(object)) return true;
  }
  return Widget::OfferChild(object);
}

}  // namespace Utils
}  // namespace Widgets
