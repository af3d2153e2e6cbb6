#pragma once
// DialogView: the dialog movie with a title, a subtitle, a main text and up to 16 choice buttons
// ("BTN_CHOICE00" to "BTN_CHOICE15", each with its "TXT_menu" label and "IMG_icon" bitmap). A
// pressed button, or the cancel input (the focused choice), answers the dialog.
#include <memory>

#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dialogs/DialogViewBase.h"

namespace Widgets {

class DialogView : public DialogViewBase {
 public:
  static constexpr int kChoiceCount = 16;

  explicit DialogView(CZL_ZFlashFile* file);
  ~DialogView() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void BindNames() override;
  void Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  void SelectChoice(int index) override;

  Label& GetTitle() { return *m_title; }
  Label& GetSubtitle() { return *m_subtitle; }
  Label& GetMainText() { return *m_main; }
  OldButton& GetButton(int index) { return *m_buttons[index]; }

 private:
  std::unique_ptr<Label> m_main;
  std::unique_ptr<Label> m_subtitle;
  std::unique_ptr<Label> m_title;
  std::unique_ptr<OldButton> m_buttons[kChoiceCount];
};

}  // namespace Widgets
