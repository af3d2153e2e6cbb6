#pragma once
// AutoSizeDialogView: the dialog movie that sizes itself to its text. Its root clip
// "MOV_MenuDialog" holds a scale box ("SCALEBOX_Dialog") whose message clips come in growing
// scales; the view picks the button list by the number of choices and the smallest scale whose text
// box takes the text, and names them in the scale box's properties, which its behaviours read. The
// box's "Shortcut..." properties name the labels, buttons and warning clip to fill.
#include <memory>

#include "widgets/core/Widget.h"
#include "widgets/dialogs/DialogViewBase.h"

namespace Widgets {

class Button;

class AutoSizeDialogView : public DialogViewBase {
 public:
  static constexpr int kShortcutButtons = 5;

  explicit AutoSizeDialogView(CZL_ZFlashFile* file);
  ~AutoSizeDialogView() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // "LIST_Button00" for 1 choice ... "LIST_Button06" for 7; any other count "LIST_Button05".
  static const char* ButtonListName(int choices);
  // The scale (1 to 3) of a text area, 0 for the largest ("MOV_MessageScaleMax").
  static int ScaleForArea(float area);

  void BindNames() override;
  void Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  void OnPlacedObjInit(CZL_ZPlacedObj* object) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;

  Widget& GetRoot() { return *m_root; }
  float GetTextArea() const { return m_textArea; }
  bool IsWarning() const { return m_warning; }
  int GetChoiceCount() const { return m_choices; }
  // The scale chosen last (0: the largest).
  int GetScale() const { return m_scale; }
  Widget* FindScaleBox();

 private:
  // The widget the scale box's property names, under the scale box; null when either is missing.
  Widget* FindShortcut(Widget* box, const char* property);
  Button* ChoiceButton(Widget* box, int index);
  void SetScaleNames(Widget* box);
  void FillTexts(Widget* box);
  void Fit();

  std::unique_ptr<Widget> m_root;
  TextLib::TextEntry m_textParams;
  float m_textArea = 0.0f;
  int m_choices = 0;
  int m_scale = 0;
  bool m_warning = false;
};

// A string property of the widget by name: the dynamic one a descriptor added, made when missing.
void SetWidgetStringProperty(Widget* widget, const char* name, const char* value);
// False when the widget has no string property of that name.
bool GetWidgetStringProperty(Widget* widget, const char* name, KIV::TString<char>& out);

}  // namespace Widgets
