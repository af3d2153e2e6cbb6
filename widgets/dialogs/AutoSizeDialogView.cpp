/*
 * Lays out a dialog movie in two passes. Layout records the text area and the number of choices,
 * picks a first scale from fixed area limits, writes the matching clip names into string
 * properties of the scale box and fills its labels and buttons. When the root clip is initialised,
 * Fit measures the real text boxes, replaces that first scale and notifies the box again. The
 * title, main text, warning clip and buttons are reached through names held in the box's
 * properties, so a lookup can give null and that part is then skipped. Fit relies on the text area
 * that Layout stored.
 */
#include "widgets/dialogs/AutoSizeDialogView.h"

#include <cstdio>
#include <strings.h>

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/texts/ZL_ZTextLayout.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {

using StringProperty = DataView::UIComplexProperty<KIV::TString<char>>;


// A child widget by a dotted path below from.
Widget* WidgetAt(UIElement* from, const char* path) {
  // A null or empty path gives null without a search. The IsA test below is what makes the
  // static_cast valid, so an element that is no widget also comes back as null.
  UIElement* found = from != nullptr && path != nullptr && path[0] != '\0' ? FindByDottedPath(from, path) : nullptr;
  return found != nullptr && found->IsA(WidgetClassId()) ? static_cast<Widget*>(found) : nullptr;
}

void EnableChildren(Widget* parent, bool on) {
  if (parent == nullptr) return;
  for (const auto& entry : parent->GetChildWidgets()) {
    if (entry.value != nullptr && entry.value->IsA(FastWidgetClassId())) static_cast<FastWidget*>(entry.value)->SetEnabled(on);
  }
}

// An unset text hides the label and leaves its old text in place. Otherwise the parameters go in
// after the entry, because they are set on the text the label holds at that moment, and Refresh
// follows once both are there.
void ShowLabel(Widget* widget, const TextLib::TextEntry& text, bool set, const TextLib::TextEntry& params) {
  if (widget == nullptr || !widget->IsA(LabelClassId())) return;
  auto* label = static_cast<Label*>(widget);
  if (!set) {
    label->SetVisible(false);
    return;
  }
  label->SetTextEntry(text);
  for (const TextLib::TextEntry::Param& param : params.GetParams()) label->GetText().SetParam(param.name, param.value);
  label->SetVisible(true);
  label->Refresh();
}

}  // namespace

// Overwrites an existing string property. Failing that, it describes a dynamic one with three
// entries, whose order is type, name, value. A null value is stored as an empty string.
void SetWidgetStringProperty(Widget* widget, const char* name, const char* value) {
  if (widget == nullptr || name == nullptr) return;
  if (auto* property = dynamic_cast<StringProperty*>(widget->GetPropertyByName(name))) {
    property->Set(KIV::TString<char>(value != nullptr ? value : ""));
    return;
  }
  using Entry = KIV::TString<char, KIV::FixedArray<char, 256>>;
  DataView::StringArray<256> entries;
  entries.PushBack(Entry("String"));
  entries.PushBack(Entry(name));
  entries.PushBack(Entry(value != nullptr ? value : ""));
  widget->AddDynamicProperty(entries);
}

// When the result is false, out keeps what the caller had in it.
bool GetWidgetStringProperty(Widget* widget, const char* name, KIV::TString<char>& out) {
  auto* property = widget != nullptr ? dynamic_cast<StringProperty*>(widget->GetPropertyByName(name)) : nullptr;
  if (property == nullptr) return false;
  out = property->Get();
  return true;
}

const ClassID& AutoSizeDialogView::StaticClassId() {
  static const ClassID s_id("AutoSizeDialogView", &DialogViewBase::StaticClassId());
  return s_id;
}

namespace {
// The comma expression runs StaticClassId during static initialisation and drops its result, so
// the identity is built without waiting for a first caller.
[[maybe_unused]] const bool g_autoSizeDialogViewIdBuilt = (AutoSizeDialogView::StaticClassId(), true);
}  // namespace

AutoSizeDialogView::AutoSizeDialogView(CZL_ZFlashFile* file)
    : DialogViewBase(file), m_root(std::make_unique<Widget>("", nullptr)) {}

AutoSizeDialogView::~AutoSizeDialogView() = default;

const char* AutoSizeDialogView::ButtonListName(int choices) {
  static const char* const kNames[] = {"LIST_Button00", "LIST_Button01", "LIST_Button02", "LIST_Button03",
                                       "LIST_Button04", "LIST_Button05", "LIST_Button06"};
  // The list names count from zero, so three choices read index 2, "LIST_Button02".
  return choices >= 1 && choices <= 7 ? kNames[choices - 1] : "LIST_Button05";
}

int AutoSizeDialogView::ScaleForArea(float area) {
  // The limits are exclusive: an area of exactly 9169.2 already gives scale 2.
  if (area < 9169.2f) return 1;
  if (area < 31153.8f) return 2;
  if (area < 49639.2f) return 3;
  return 0;
}

void AutoSizeDialogView::BindNames() { m_root->Rename("MOV_MenuDialog"); }

Widget* AutoSizeDialogView::FindScaleBox() { return WidgetAt(m_root.get(), "SCALEBOX_Dialog"); }

Widget* AutoSizeDialogView::FindShortcut(Widget* box, const char* property) {
  KIV::TString<char> name;
  if (!GetWidgetStringProperty(box, property, name) || name.IsEmpty()) return nullptr;
  return WidgetAt(box, name.c_str());
}

Button* AutoSizeDialogView::ChoiceButton(Widget* box, int index) {
  char property[32];
  if (index < kShortcutButtons) {
    std::snprintf(property, sizeof property, "ShortcutNameButton%d", index);
  } else {
    std::snprintf(property, sizeof property, "%s", "LIST_5_Button");
  }
  // The property is read again on each call, so the button follows the name the box holds now.
  // Callers must expect null.
  Widget* found = FindShortcut(box, property);
  return found != nullptr && found->IsA(ButtonClassId()) ? static_cast<Button*>(found) : nullptr;
}

void AutoSizeDialogView::SetScaleNames(Widget* box) {
  // Both buffers start with the names for scale 0 and are overwritten for a numbered one: scale 2
  // gives "MOV_MessageScale2" and "BB_Scale2".
  char clip[48] = "MOV_MessageScaleMax";
  char bounds[48] = "BB_ScaleMAX";
  if (m_scale > 0) {
    std::snprintf(clip, sizeof clip, "MOV_MessageScale%d", m_scale);
    std::snprintf(bounds, sizeof bounds, "BB_Scale%d", m_scale);
  }
  SetWidgetStringProperty(box, "ScaleBoxSelected", bounds);
  SetWidgetStringProperty(box, "TextNumberName", clip);
}

// Runs from Layout and again from Fit, each time after SetScaleNames, and resolves the shortcuts
// afresh. The warning clip is switched both ways, so a type other than "warning", or no type,
// turns it off.
void AutoSizeDialogView::FillTexts(Widget* box) {
  ShowLabel(FindShortcut(box, "ShortcutTextTitle"), m_request.title, IsTextSet(m_request.title), m_textParams);
  ShowLabel(FindShortcut(box, "ShortcutTextMain"), m_request.mainText, IsTextSet(m_request.mainText), m_textParams);
  m_warning = GetTypeText() != nullptr && strcasecmp(GetTypeText(), "warning") == 0;
  if (Widget* warning = FindShortcut(box, "ShortcutMovWarning")) {
    warning->SetEnabled(m_warning);
    warning->SetVisible(m_warning);
  }
}

void AutoSizeDialogView::Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos) {
  DialogViewBase::Layout(textParams, infos);
  m_textParams = textParams;
  m_choices = m_request.buttons.Count();
  const auto* info = dynamic_cast<const DialogInfo*>(infos);
  // A box 400 wide and 50 high gives 20000 and so scale 2. Without a DialogInfo the area is 0,
  // which gives scale 1.
  m_textArea = info != nullptr ? (info->bottom - info->top) * (info->right - info->left) : 0.0f;
  m_scale = ScaleForArea(m_textArea);
  m_warning = GetTypeText() != nullptr && strcasecmp(GetTypeText(), "warning") == 0;

  // The values above are stored even when the scale box is missing, because Fit and OnMovieEvent
  // read them later.
  Widget* box = FindScaleBox();
  if (box == nullptr) return;
  EnableChildren(WidgetAt(box, "MOV_Message"), true);
  SetWidgetStringProperty(box, "ButtonNumberName", ButtonListName(m_choices));
  SetScaleNames(box);
  FillTexts(box);
  for (int i = 0; i < m_choices; ++i) {
    Button* button = ChoiceButton(box, i);
    if (button == nullptr) continue;
    const DialogButton& choice = m_request.buttons[i];
    if (Widget* text = WidgetAt(button, "TXT_Label"); text != nullptr && text->IsA(LabelClassId())) {
      auto* label = static_cast<Label*>(text);
      label->SetTextEntry(choice.label);
      for (const TextLib::TextEntry::Param& param : textParams.GetParams()) label->GetText().SetParam(param.name, param.value);
      label->Refresh();
    }
    if (!choice.image.IsEmpty()) {
      if (Widget* icon = WidgetAt(button, "IMG_Icon"); icon != nullptr && icon->IsA(BitmapClassId())) {
        static_cast<Bitmap*>(icon)->SetImageByName(choice.image.c_str());
      }
    }
  }
  // The comparison with m_choices keeps the focus off a button that carries no choice of this
  // request.
  if (Button* focus = ChoiceButton(box, m_request.defaultButton); focus != nullptr && m_request.defaultButton < m_choices) {
    focus->RequestFocus();
  }
}

bool AutoSizeDialogView::BindPlacedObj(CZL_ZPlacedObj* object) {
  // The root takes the first object that links to it. Later objects are offered to its children,
  // and what neither accepts goes to the base class.
  if (m_root->GetPlacedObject() == nullptr && m_root->LinkPlacedObj(object)) return true;
  if (m_root->GetPlacedObject() != nullptr && m_root->OfferChild(object)) return true;
  return DialogViewBase::BindPlacedObj(object);
}

void AutoSizeDialogView::OnPlacedObjInit(CZL_ZPlacedObj* object) {
  DialogViewBase::OnPlacedObjInit(object);
  // Fit waits for the root clip's own initialisation, since it measures text boxes below that
  // clip. The null tests must come before strcasecmp.
  if (object != nullptr && object->GetName() != nullptr && strcasecmp(object->GetName(), "MOV_MenuDialog") == 0) Fit();
}

// Tries the numbered message clips from 1 upwards and stops at the first missing number, so the
// clips must be numbered without gaps. If none is big enough, chosen stays 0, the largest scale.
void AutoSizeDialogView::Fit() {
  Widget* box = FindScaleBox();
  if (box == nullptr) return;
  int chosen = 0;
  for (int n = 1; n < 1000; ++n) {
    char path[64];
    std::snprintf(path, sizeof path, "MOV_Message.MOV_MessageScale%d.MOV_TXT_Message", n);
    Widget* text = WidgetAt(box, path);
    if (text == nullptr) break;
    ZRect bounds;
    text->GetBounds(&bounds);
    // The text may fill less than 60 percent of a box. For a text area of 20000, a box of 300 by
    // 100 counts as 18000 and is passed over, while 400 by 100 counts as 24000 and is chosen.
    if ((bounds.y1 - bounds.y0) * (bounds.x1 - bounds.x0) * 0.6f > m_textArea) {
      chosen = n;
      break;
    }
  }
  EnableChildren(WidgetAt(box, "MOV_Message"), false);
  m_scale = chosen;
  SetScaleNames(box);
  FillTexts(box);
  // The notification comes last, so that whatever reacts to it finds the new names and texts in
  // place.
  box->RaiseNotification(WidgetInitId());
}

// Compares the event with the element id of each choice's button. A match is answered and ends
// here with 0; other events go on to the base class.
int AutoSizeDialogView::OnMovieEvent(const KIV::CObjectId& event) {
  Widget* box = FindScaleBox();
  for (int i = 0; box != nullptr && i < m_choices; ++i) {
    Button* button = ChoiceButton(box, i);
    if (button != nullptr && button->GetElementId() == event) {
      SelectChoice(i);
      return 0;
    }
  }
  return DialogViewBase::OnMovieEvent(event);
}

}  // namespace Widgets
