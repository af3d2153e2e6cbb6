/*
 * Lets the player type a text and turns the result into a dialog answer. The base class owns the
 * confirm button and maps back and confirm events to the two answers; the keyboard class supplies
 * the text and its limits through a text edit. Clips are linked to the controls in BindPlacedObj,
 * and an event carrying a key's identifier types the character at the same index of the edit's
 * accepted characters. Update tests validity on each call, so a change of text or limits needs no
 * notice to the confirm button. Layout relabels the keys last, because a parameter may extend the
 * character set.
 */
#include "flow/dialogs/InputDialogs.h"

#include <strings.h>

#include <cstdio>

#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/meta/GVariant.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/input/TextEdit.h"

namespace {

// The index is one of the kEvent values below and is not range-checked. The order of the array has
// to match that enumeration and kNames in OnNamedMovieEvent, which passes its loop index straight
// in.
const CObjectId& InputDialogEventId(int which) {
  static const CObjectId s_ids[] = {CObjectId("PCBTN_BACK"), CObjectId("PCBTN_CONFIRM"), CObjectId("PCBTN_EXTRA1"),
                                    CObjectId("PCBTN_EXTRA2")};
  return s_ids[which];
}
enum { kEventBack, kEventConfirm, kEventExtra1, kEventExtra2 };

// The pad codes whose movie shortcuts the keyboard moves: A presses the focused key, so the text
// is entered with start; Y (the second extra button) takes a character back.
constexpr KIV::int32 kPadOk = 22;
constexpr KIV::int32 kPadStart = 24;
constexpr KIV::int32 kPadSecondExtra = 28;

}  // namespace

// ---- InputDialogBase

const ClassID& InputDialogBase::StaticClassId() {
  // Asking the parent for its identifier here builds the parent's first, whichever class is used
  // first.
  static const ClassID s_id("InputDialogBase", &Widgets::DialogView::StaticClassId());
  return s_id;
}
const CObjectId& InputDialogBase::TextEnteredId() {
  static const CObjectId s_id("Text_Entered");
  return s_id;
}
const CObjectId& InputDialogBase::AbortId() {
  static const CObjectId s_id("Abort");
  return s_id;
}

InputDialogBase::InputDialogBase(CZL_ZFlashFile* file) : Widgets::DialogView(file) {
  // Made in the constructor because Update and BindPlacedObj use the button without a null test.
  m_confirm = std::make_unique<Widgets::OldButton>("PCBTN_CONFIRM", nullptr, "TXT_menu");
  m_confirm->SetResponse("CONFIRM");
  m_confirm->GetIcon().Rename("IMG_icon");
  // On only once the text is valid.
  m_confirm->Deactivate();
}

InputDialogBase::~InputDialogBase() = default;

void InputDialogBase::Update(float dt) {
  Widgets::DialogView::Update(dt);
  const bool valid = IsValid();
  // Acts on a change only: while the text stays valid and the button is on, neither branch runs,
  // so Activate and Deactivate are not repeated on each update.
  if (valid && m_confirm->IsDeactivated()) {
    m_confirm->Activate();
  } else if (!valid && !m_confirm->IsDeactivated()) {
    m_confirm->Deactivate();
  }
}

bool InputDialogBase::BindPlacedObj(CZL_ZPlacedObj* object) {
  // A control takes a clip only while it has none; a later clip of the same name falls through to
  // the dialog view.
  if (m_confirm->GetPlacedObject() == nullptr && m_confirm->LinkPlacedObj(object)) return true;
  return Widgets::DialogView::BindPlacedObj(object);
}

int InputDialogBase::OnMovieEvent(const KIV::CObjectId& event) {
  // The dialog view handles the event first, even when an answer below replaces its result with 0.
  const int result = Widgets::DialogView::OnMovieEvent(event);
  if (event == InputDialogEventId(kEventBack)) {
    Answer(AbortId(), KIV::GVariant());
    return 0;
  }
  if (event == InputDialogEventId(kEventConfirm)) {
    KIV::GVariant text;
    text.SetWString(GetText());
    Answer(TextEnteredId(), text);
    return 0;
  }
  return result;
}

void InputDialogBase::SelectChoice(int index) {
  // The range is tested before the list is indexed, so a negative or too large index goes on to
  // the dialog view like any choice with another response.
  if (index >= 0 && index < m_request.buttons.Count() && m_request.buttons[index].response == TextEnteredId()) {
    // This path does not pass through the confirm button, whose deactivation stands for an invalid
    // text, so validity is asked again; an invalid text gives no answer at all.
    if (!IsValid()) return;
    KIV::GVariant text;
    text.SetWString(GetText());
    Answer(TextEnteredId(), text);
    return;
  }
  Widgets::DialogView::SelectChoice(index);
}

int InputDialogBase::OnNamedMovieEvent(const char* name) {
  // The dialog's own events are matched whatever the case of the clip's name.
  static const char* const kNames[] = {"PCBTN_BACK", "PCBTN_CONFIRM", "PCBTN_EXTRA1", "PCBTN_EXTRA2"};
  // A null name skips the loop. A match goes through the virtual OnMovieEvent, so a derived class
  // sees it too: "pcbtn_extra2" stops at i = 3 and takes a character back on the keyboard dialog.
  // The back button's own spelling, "PCBTN_back", matches at i = 0.
  for (int i = 0; name != nullptr && i < 4; ++i) {
    if (strcasecmp(name, kNames[i]) == 0) return OnMovieEvent(InputDialogEventId(i));
  }
  return Widgets::DialogView::OnNamedMovieEvent(name);
}

// ---- InputDialogKeyboard

const ClassID& InputDialogKeyboard::StaticClassId() {
  static const ClassID s_id("InputDialogKeyboard", &InputDialogBase::StaticClassId());
  return s_id;
}

namespace {
// The comma expression calls StaticClassId for its effect: the identifiers of this class and its
// parents are built at program start instead of at the first use.
[[maybe_unused]] const bool g_inputDialogIdsBuilt = (InputDialogKeyboard::StaticClassId(), true);
}  // namespace

InputDialogKeyboard::InputDialogKeyboard(CZL_ZFlashFile* file, KIV::CEngine* engine)
    : InputDialogBase(file), m_pEngine(engine) {
  m_textEdit = std::make_unique<Widgets::Utils::TextEdit>("TXT_text_input", u"", "TXT_text");
  m_back = std::make_unique<Widgets::OldButton>("PCBTN_back", nullptr, "TXT_menu");
  m_back->SetResponse("BACK");
  m_clear = std::make_unique<Widgets::OldButton>("PCBTN_EXTRA1", nullptr, "TXT_menu");
  m_delete = std::make_unique<Widgets::OldButton>("PCBTN_EXTRA2", nullptr, "TXT_menu");
  m_keys.reserve(kKeyCount);
  for (int i = 0; i < kKeyCount; ++i) {
    char name[16];
    // Zero-padded to three digits: index 7 gives KEY_007 and the last index, 119, gives KEY_119.
    std::snprintf(name, sizeof name, "KEY_%03d", i);
    m_keys.push_back(std::make_unique<Widgets::OldButton>(name, nullptr, "TXT_menu"));
  }
  m_textEdit->Clear();
  m_textEdit->SetCaseSensitive(false);
  // With both limits at 0, IsValid accepts any text, the empty one included, until Layout sets
  // other limits.
  m_textEdit->SetMinLength(0);
  m_textEdit->SetMaxLength(0);
  // The keys: capitals, small letters, digits and the symbols that begin with the space.
  m_textEdit->SetAcceptedCharacters(u"");
  // LabelKeys and OnMovieEvent both index the resulting list, so a change of the sets changes what
  // the keys show and what they type.
  for (int set : {0, 1, 3, 4}) m_textEdit->AddCharacterSet(set);
  if (CZL_ZFlashFile* movie = GetFlashFile()) movie->LoadSpriteLibrary("GfxPak/IconsBtnNav.lib");
  m_confirm->SetImage("icon_confirm");
  m_confirm->GetIcon().SetVisible(true);
  m_back->GetIcon().Rename("IMG_icon");
  m_back->SetImage("icon_back");
  m_back->GetIcon().SetVisible(true);
  // The pad's focus walks the keys; the buttons stay out of it and answer their pad buttons.
  m_confirm->SetCanHaveFocus(false);
  m_back->SetCanHaveFocus(false);
  m_clear->SetCanHaveFocus(false);
  m_delete->SetCanHaveFocus(false);
  // Either pointer may be null; the shortcuts are then left alone and the construction goes on.
  if (CZL_ZFlashFile* movie = GetFlashFile()) {
    if (CZL_ZNavigationMng* navigation = movie->GetNavigationManager()) {
      navigation->EraseShortcut(kPadOk);
      navigation->GetShortcut(kPadStart) = "PCBTN_CONFIRM";
      navigation->GetShortcut(kPadSecondExtra) = "PCBTN_EXTRA2";
    }
  }
  ClearText();
  LabelKeys();
  // Subscribed last, so nothing done to the edit during construction is reported to this dialog.
  m_textEdit->AddObserver(this);
}

void InputDialogKeyboard::LabelKeys() {
  const std::vector<char16_t>& characters = m_textEdit->GetAcceptedCharacters();
  for (int i = 0; i < kKeyCount; ++i) {
    Widgets::OldButton& key = *m_keys[static_cast<size_t>(i)];
    // Has to run after each change of the accepted characters. With 70 of them, keys 0 to 69 are
    // labelled and active and keys 70 to 119 are off; a character past the 120th gets no key.
    if (i < static_cast<int>(characters.size())) {
      const char16_t shown[2] = {characters[static_cast<size_t>(i)], 0};
      TextLib::TextEntry text;
      text.SetLiteral(shown);
      key.SetText(text);
      key.Activate();
    } else {
      key.Deactivate();
    }
  }
}

int InputDialogKeyboard::GetShownKeyCount() const {
  const int characters = static_cast<int>(m_textEdit->GetAcceptedCharacters().size());
  // The smaller count, so that a loop up to it stays within both the keys and the characters: 70
  // characters give 70, 150 give 120.
  return characters < kKeyCount ? characters : kKeyCount;
}

InputDialogKeyboard::~InputDialogKeyboard() {
  // The edit must still exist for this call, so it precedes the resets. The base's confirm button
  // is released here as well, ahead of the base destructor.
  m_textEdit->RemoveObserver(this);
  m_keys.clear();
  m_delete.reset();
  m_clear.reset();
  m_back.reset();
  m_textEdit.reset();
  m_confirm.reset();
}

void InputDialogKeyboard::SetText(const char16_t* text) {
  // The edit keeps at most 63 characters and the terminator; a longer text is cut there.
  m_textEdit->SetText(text);
  m_textEdit->Refresh();
}

const char16_t* InputDialogKeyboard::GetText() const { return m_textEdit->GetText(); }

void InputDialogKeyboard::ClearText() {
  m_textEdit->Clear();
  m_textEdit->Refresh();
}

bool InputDialogKeyboard::IsValid() const {
  const int length = m_textEdit->GetLength();
  // With limits 3 and 8, a length of 2 or 9 fails and 3 to 8 pass. A maximum of 0 lifts the upper
  // limit only; the minimum still counts.
  if (length < m_textEdit->GetMinLength()) return false;
  const KIV::uint8 most = m_textEdit->GetMaxLength();
  return most == 0 || length <= most;
}

KIV::uint8 InputDialogKeyboard::GetMinLength() const { return m_textEdit->GetMinLength(); }
KIV::uint8 InputDialogKeyboard::GetMaxLength() const { return m_textEdit->GetMaxLength(); }

// Reads the dialog's own flag, which Layout sets, not the setting of the edit.
bool InputDialogKeyboard::IsCaseSensitive() const { return m_caseSensitiveSet; }

bool InputDialogKeyboard::IsGameWindowActive() const {
  // The window is looked up anew on each call. A missing engine or window counts as inactive,
  // which turns keyboard input off.
  if (m_pEngine == nullptr) return false;
  KIV::SEngineParams params;
  m_pEngine->GetEngineParameters(params);
  KIV::CVirtualWindow* window = KIV::CVirtualWindow::FromHandle(params.m_hWnd);
  return window != nullptr && window->IsActive() && !window->IsMinimised();
}

void InputDialogKeyboard::Update(float dt) {
  InputDialogBase::Update(dt);
  // Waits until the first key has its clip, then asks on each update until RequestFocus succeeds
  // once. After that the player's own focus moves are not overridden.
  if (!m_keyFocusGiven && GetShownKeyCount() > 0 && m_keys[0]->GetPlacedObject() != nullptr) {
    m_keyFocusGiven = m_keys[0]->RequestFocus();
  }
  // Set before OnFrame, so the edit's frame already runs with the current state of the window; in
  // the background it still gets its time, but no keyboard input.
  m_textEdit->SetKeyboardInputEnabled(IsGameWindowActive());
  m_textEdit->OnFrame(dt);
}

bool InputDialogKeyboard::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (m_textEdit->GetPlacedObject() == nullptr && m_textEdit->LinkPlacedObj(object)) return true;
  if (m_back->GetPlacedObject() == nullptr && m_back->LinkPlacedObj(object)) return true;
  for (auto& key : m_keys) {
    if (key->GetPlacedObject() == nullptr && key->LinkPlacedObj(object)) return true;
  }
  if (m_clear->GetPlacedObject() == nullptr && m_clear->LinkPlacedObj(object)) return true;
  if (m_delete->GetPlacedObject() == nullptr && m_delete->LinkPlacedObj(object)) return true;
  return InputDialogBase::BindPlacedObj(object);
}

int InputDialogKeyboard::OnMovieEvent(const KIV::CObjectId& event) {
  // The base has already answered a back or confirm event; such an event matches no key below, and
  // the base's 0 is returned.
  const int result = InputDialogBase::OnMovieEvent(event);
  if (event == InputDialogEventId(kEventExtra1)) {
    ClearText();
  } else if (event == InputDialogEventId(kEventExtra2)) {
    m_textEdit->Backspace();
  } else {
    const std::vector<char16_t>& characters = m_textEdit->GetAcceptedCharacters();
    for (int i = 0; i < GetShownKeyCount(); ++i) {
      // The position of the key selects the character: an event from KEY_003 types characters[3].
      if (event != m_keys[static_cast<size_t>(i)]->GetElementId()) continue;
      m_textEdit->Type(characters[static_cast<size_t>(i)]);
      return 0;
    }
  }
  return result;
}

KIV::uint8 InputDialogKeyboard::LengthOf(const char16_t* text) {
  if (text == nullptr) return 0;
  unsigned value = 0;
  int digits = 0;
  for (const char16_t* c = text; *c != 0; ++c) {
    if (*c < u'0' || *c > u'9') return 0;
    // Stops growing at 1000 or more, so a long number cannot overflow: "99999" goes 9, 99, 999,
    // 9999, stays there and gives 255. The loop still runs on, so "99999x" gives 0.
    if (value < 1000) value = value * 10 + static_cast<unsigned>(*c - u'0');
    ++digits;
  }
  if (digits == 0) return 0;
  return static_cast<KIV::uint8>(value > 255 ? 255 : value);
}

void InputDialogKeyboard::Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos) {
  InputDialogBase::Layout(textParams, infos);
  for (const TextLib::TextEntry::Param& param : textParams.GetParams()) {
    const char16_t* value = param.value.text.c_str();
    if (param.name.Equals(u"IsTextMasked")) {
      // The presence of the name is enough, its value is not read; "CaseSensitive" and
      // "LangSpecific" work the same way.
      m_masked = 1;
    } else if (param.name.Equals(u"MinLength")) {
      m_textEdit->SetMinLength(LengthOf(value));
    } else if (param.name.Equals(u"InputText")) {
      SetText(value);
    } else if (param.name.Equals(u"Title")) {
      TextLib::TextEntry title;
      title.SetLiteral(value);
      GetTitle().SetTextEntry(title);
      GetTitle().SetVisible(true);
    } else if (param.name.Equals(u"MaxLength")) {
      const KIV::uint8 most = LengthOf(value);
      // LengthOf gives up to 255, more than the edit holds: "200" becomes 63, "20" stays 20, and 0
      // or an unreadable number means no upper limit.
      m_textEdit->SetMaxLength(most > kTextCapacity ? kTextCapacity : most);
    } else if (param.name.Equals(u"CaseSensitive")) {
      m_textEdit->SetCaseSensitive(true);
      m_caseSensitiveSet = true;
    } else if (param.name.Equals(u"LangSpecific")) {
      m_textEdit->AddCharacterSet(5);
    }
  }
  // Applied after the loop, so the place of "IsTextMasked" among the parameters does not matter.
  m_textEdit->SetMasked(m_masked != 0);
  m_textEdit->SetMaskCharacter(kMaskCharacter);
  LabelKeys();
}
