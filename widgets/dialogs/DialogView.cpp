/*
 * Drives a dialog movie with a fixed set of labels and buttons that the view owns from
 * construction. BindNames gives them their clip names, BindPlacedObj links them to the movie's
 * objects as these arrive, and Layout fills them from the stored request and hides what the
 * request leaves unused. A button event is turned back into its index and passed to SelectChoice,
 * which lets the base class record the answer and start the exit.
 */
#include "widgets/dialogs/DialogView.h"

#include <cstdio>


namespace Widgets {

namespace {

// Hiding an unset text matters when a view is laid out again, as the label still holds its former
// entry.
void ShowText(Label& label, const TextLib::TextEntry& text, bool set) {
  if (set) {
    label.SetTextEntry(text);
    label.SetVisible(true);
  } else {
    label.SetVisible(false);
  }
}

}  // namespace

const ClassID& DialogView::StaticClassId() {
  static const ClassID s_id("DialogView", &DialogViewBase::StaticClassId());
  return s_id;
}

namespace {
[[maybe_unused]] const bool g_dialogViewIdBuilt = (DialogView::StaticClassId(), true);
}  // namespace

DialogView::DialogView(CZL_ZFlashFile* file) : DialogViewBase(file) {
  m_main = std::make_unique<Label>("", nullptr);
  m_subtitle = std::make_unique<Label>("", nullptr);
  m_title = std::make_unique<Label>("", nullptr);
  for (auto& button : m_buttons) button = std::make_unique<OldButton>();
}

DialogView::~DialogView() = default;

void DialogView::BindNames() {
  m_title->Rename("TXT_TITLE");
  m_subtitle->Rename("TXT_SUBTITLE");
  m_main->Rename("TXT_MAIN");
  for (int i = 0; i < kChoiceCount; ++i) {
    char name[32];
    // The star takes its width from the argument 2, so index 3 becomes "BTN_CHOICE03".
    std::snprintf(name, sizeof name, "%s%0*u", "BTN_CHOICE", 2, static_cast<unsigned>(i));
    m_buttons[i]->Rename(name);
    m_buttons[i]->GetLabel().Rename("TXT_menu");
  }
}

void DialogView::Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos) {
  DialogViewBase::Layout(textParams, infos);
  ShowText(*m_title, m_request.title, IsTextSet(m_request.title));
  ShowText(*m_subtitle, m_request.subtitle, IsTextSet(m_request.subtitle));
  ShowText(*m_main, m_request.mainText, IsTextSet(m_request.mainText));
  // Only the first 16 choices have buttons.
  const int shown = m_request.buttons.Count() < kChoiceCount ? m_request.buttons.Count() : kChoiceCount;
  for (int i = 0; i < shown; ++i) {
    const DialogButton& choice = m_request.buttons[i];
    OldButton& button = *m_buttons[i];
    button.SetText(choice.label);
    button.Activate();
    button.SetVisible(true);
    button.GetIcon().Rename("IMG_icon");
    if (!choice.image.IsEmpty()) button.SetImage(choice.image.c_str());
  }
  // Buttons past the last choice are both hidden and deactivated, which also clears away those
  // left over from a longer earlier request.
  for (int i = shown; i < kChoiceCount; ++i) {
    m_buttons[i]->SetVisible(false);
    m_buttons[i]->Deactivate();
  }
  const int focus = m_request.defaultButton;
  if (focus >= 0 && focus < shown) m_buttons[focus]->RequestFocus();
  // The entries are already set at this point, so without parameters nothing is left to replace or
  // refresh.
  if (textParams.GetParams().IsEmpty()) return;
  for (Label* label : {m_title.get(), m_subtitle.get(), m_main.get()}) {
    ApplyTextParams(label->GetText(), textParams);
    label->Refresh();
  }
  for (auto& button : m_buttons) {
    ApplyTextParams(button->GetLabel().GetText(), textParams);
    button->GetLabel().Refresh();
  }
}

// Each control takes one object: once linked it is passed over, and the next object is tried on
// the remaining controls.
bool DialogView::BindPlacedObj(CZL_ZPlacedObj* object) {
  for (Label* label : {m_title.get(), m_subtitle.get(), m_main.get()}) {
    if (label->GetPlacedObject() == nullptr && label->LinkPlacedObj(object)) return true;
  }
  for (auto& button : m_buttons) {
    if (button->GetPlacedObject() == nullptr && button->LinkPlacedObj(object)) return true;
  }
  return DialogViewBase::BindPlacedObj(object);
}

int DialogView::OnMovieEvent(const KIV::CObjectId& event) {
  for (int i = 0; i < kChoiceCount; ++i) {
    if (event == m_buttons[i]->GetElementId()) {
      SelectChoice(i);
      return 0;
    }
  }
  return DialogViewBase::OnMovieEvent(event);
}

// The cancel input also arrives here, through the base class's virtual call. With 20 choices and a
// default of 17 the base class would accept the index, but no button shows that choice, so it is
// ignored.
void DialogView::SelectChoice(int index) {
  if (index < 0 || index >= m_request.buttons.Count() || index >= kChoiceCount) return;
  DialogViewBase::SelectChoice(index);
}

}  // namespace Widgets
