#pragma once
// The dialogs in which the player types a text (a name, a password, a search string).
//
// InputDialogBase is a dialog view with a confirm button that is on only while the text is valid and
// with the two answers "Text_Entered" (with the text) and "Abort". InputDialogKeyboard is the on-screen
// keyboard: a text edit whose characters are offered as keys, also typed on the PC keyboard while the
// game window has the focus. The application's dialog-view creator makes one for the movie
// "Menu\virtualkeyboard.kzf".
#include <memory>
#include <vector>

#include "genericlib/IObject.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dialogs/DialogView.h"

namespace KIV {
class CEngine;
}
namespace Widgets::Utils {
class TextEdit;
}

class InputDialogBase : public Widgets::DialogView {
 public:
  explicit InputDialogBase(CZL_ZFlashFile* file);
  ~InputDialogBase() override;

  static const ClassID& StaticClassId();  // "InputDialogBase", child of "DialogView"
  const ClassID& GetClassID() const override { return StaticClassId(); }

  virtual void SetText(const char16_t* text) = 0;
  virtual const char16_t* GetText() const = 0;
  virtual void ClearText() = 0;
  virtual bool IsValid() const = 0;
  virtual KIV::uint8 GetMinLength() const = 0;
  virtual KIV::uint8 GetMaxLength() const = 0;

  // The dialog's update, then the confirm button on exactly while the text is valid.
  void Update(float dt) override;
  // The confirm button first, then the dialog view.
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  // "PCBTN_BACK" answers "Abort", "PCBTN_CONFIRM" "Text_Entered" with the text (both answer 0);
  // other events give the dialog view's answer.
  int OnMovieEvent(const KIV::CObjectId& event) override;
  int OnNamedMovieEvent(const char* name) override;
  // A listed choice that enters the text (the pad's back answers the default one) gives the
  // text, and only a valid one, as the confirm button does; the others answer as listed.
  void SelectChoice(int index) override;

  Widgets::OldButton& GetConfirm() { return *m_confirm; }
  static const CObjectId& TextEnteredId();  // "Text_Entered"
  static const CObjectId& AbortId();        // "Abort"

 protected:
  std::unique_ptr<Widgets::OldButton> m_confirm;
};

class InputDialogKeyboard : public InputDialogBase, public IObject {
 public:
  static constexpr int kTextCapacity = 63;
  static constexpr char16_t kMaskCharacter = u'X';

  InputDialogKeyboard(CZL_ZFlashFile* file, KIV::CEngine* engine);
  ~InputDialogKeyboard() override;

  static const ClassID& StaticClassId();  // "InputDialogKeyboard", child of "InputDialogBase"
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // At most 63 characters of the text are kept.
  void SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  void ClearText() override;
  bool IsValid() const override;
  KIV::uint8 GetMinLength() const override;
  KIV::uint8 GetMaxLength() const override;

  // The dialog's update; the pad's focus goes to the first key once the keys stand; then the PC
  // keyboard is read while the game window is the active one.
  void Update(float dt) override;
  // The text edit, the back button, the keys, the extra buttons, the confirm button, then the
  // dialog view.
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  // As the base; "PCBTN_EXTRA1" then empties the text, "PCBTN_EXTRA2" takes its last character
  // back, a key types its character.
  int OnMovieEvent(const KIV::CObjectId& event) override;
  // The dialog's settings, then "IsTextMasked", "MinLength", "InputText", "Title", "MaxLength",
  // "CaseSensitive" and "LangSpecific" of the request's parameters, in their order.
  void Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos) override;

  Widgets::Utils::TextEdit& GetTextEdit() { return *m_textEdit; }
  Widgets::OldButton& GetBack() { return *m_back; }
  // The keys on screen ("KEY_000" on): key i types the i-th accepted character; the keys past the
  // last character are switched off.
  static constexpr int kKeyCount = 120;
  Widgets::OldButton& GetKey(int index) { return *m_keys[static_cast<size_t>(index)]; }
  int GetShownKeyCount() const;
  bool IsMasked() const { return m_masked != 0; }
  bool IsCaseSensitive() const;
  // A number's decimal text; anything else counts as 0, and values are kept within 0..255.
  static KIV::uint8 LengthOf(const char16_t* text);

 private:
  bool IsGameWindowActive() const;
  void LabelKeys();

  KIV::uint8 m_masked = 0;
  bool m_caseSensitiveSet = false;
  std::unique_ptr<Widgets::Utils::TextEdit> m_textEdit;
  std::unique_ptr<Widgets::OldButton> m_back;
  std::unique_ptr<Widgets::OldButton> m_clear;
  std::unique_ptr<Widgets::OldButton> m_delete;
  std::vector<std::unique_ptr<Widgets::OldButton>> m_keys;
  bool m_keyFocusGiven = false;
  KIV::CEngine* m_pEngine;
};
