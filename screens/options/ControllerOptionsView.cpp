/*
 * Copies the controller page's record into the view's own state, writes that state to the movie's
 * clips, and turns button events back into actions for the page. RequestData finds the record and
 * hands it to Show, which rebuilds the rows, the device texts, the selector position and the
 * remembered focus before ApplyToWidgets pushes them to the widgets. Events travel the other way:
 * OnMovieEventRecord matches the clip that raised the event to a row and calls the controller,
 * using the row count and reset row left by the last Show. The remembered focus is shared by Show
 * and OnFocusChanged, so a rebuild can return to the row the player was on.
 */
#include "screens/options/ControllerOptionsView.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "genericlib/queries/QueryResultHolder.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/MetadataRegistry.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "screens/options/ControllerOptionsController.h"
#include "screens/options/OptionLists.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/core/FastWidget.h"

namespace {

// The Windows virtual key of each keyboard input of the engine, by the input's name.
struct ControllerViewKey {
  const char* name;
  KIV::uint32 virtualKey;
};
// The search is by name, so two names may share a key: KEY_RETURN and KEY_NUMPADENTER both give
// 13. Letters and digits are absent because VirtualKeyOfInputCode answers for them before it reads
// this table.
constexpr ControllerViewKey kControllerViewKeys[] = {
    {"KEY_ESCAPE", 27},     {"KEY_RETURN", 13},     {"KEY_SPACE", 32},      {"KEY_TAB", 9},        {"KEY_BACKSPACE", 8},
    {"KEY_UP", 38},         {"KEY_DOWN", 40},       {"KEY_LEFT", 37},       {"KEY_RIGHT", 39},     {"KEY_LSHIFT", 160},
    {"KEY_RSHIFT", 161},    {"KEY_LCONTROL", 162},  {"KEY_RCONTROL", 163},  {"KEY_LALT", 164},     {"KEY_RALT", 165},
    {"KEY_INSERT", 45},     {"KEY_DELETE", 46},     {"KEY_HOME", 36},       {"KEY_END", 35},       {"KEY_PAGEUP", 33},
    {"KEY_PAGEDOWN", 34},   {"KEY_F1", 112},        {"KEY_F2", 113},        {"KEY_F3", 114},       {"KEY_F4", 115},
    {"KEY_F5", 116},        {"KEY_F6", 117},        {"KEY_F7", 118},        {"KEY_F8", 119},       {"KEY_F9", 120},
    {"KEY_F10", 121},       {"KEY_F11", 122},       {"KEY_F12", 123},       {"KEY_NUMPAD0", 96},   {"KEY_NUMPAD1", 97},
    {"KEY_NUMPAD2", 98},    {"KEY_NUMPAD3", 99},    {"KEY_NUMPAD4", 100},   {"KEY_NUMPAD5", 101},  {"KEY_NUMPAD6", 102},
    {"KEY_NUMPAD7", 103},   {"KEY_NUMPAD8", 104},   {"KEY_NUMPAD9", 105},   {"KEY_ADD", 107},      {"KEY_SUBTRACT", 109},
    {"KEY_MULTIPLY", 106},  {"KEY_DIVIDE", 111},    {"KEY_DECIMAL", 110},   {"KEY_NUMPADENTER", 13}, {"KEY_MINUS", 189},
    {"KEY_EQUALS", 187},    {"KEY_LBRACKET", 219},  {"KEY_RBRACKET", 221},  {"KEY_SEMICOLON", 186}, {"KEY_APOSTROPHE", 222},
    {"KEY_GRAVE", 192},     {"KEY_BACKSLASH", 220}, {"KEY_COMMA", 188},     {"KEY_PERIOD", 190},   {"KEY_SLASH", 191},
    {"KEY_CAPSLOCK", 20},   {"KEY_PAUSE", 19},
};

// Returns null as soon as one part is not found, and also for a null or empty path, because the
// result is set only inside the loop. "State_Default.TXT_Value" first finds State_Default under
// the starting element, then TXT_Value under that clip.
Widgets::UIElement* ControllerViewFind(Widgets::UIElement& from, const char* path) {
  // A dotted path walks down the clips; a plain name is looked for anywhere in the view.
  char part[96];
  Widgets::UIElement* at = nullptr;
  const char* start = path;
  while (start != nullptr && *start != '\0') {
    const char* dot = std::strchr(start, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - start) : std::strlen(start);
    // An empty part, as in "A..B", ends the search, and so does one of 96 characters or more: 95
    // is the longest that leaves room for the terminator.
    if (length == 0 || length >= sizeof part) return nullptr;
    std::memcpy(part, start, length);
    part[length] = '\0';
    at = (at == nullptr ? &from : at)->FindChild(part, true);
    if (at == nullptr) return nullptr;
    start = dot != nullptr ? dot + 1 : nullptr;
  }
  return at;
}

// A dynamic_cast of null is null, so callers get the same answer for a clip the movie lacks and
// for one that is not a FastWidget, and need just one check.
Widgets::FastWidget* ControllerViewWidget(Widgets::UIElement& view, const char* path) {
  return dynamic_cast<Widgets::FastWidget*>(ControllerViewFind(view, path));
}

// Letter case is ignored, and a null name matches nothing.
bool ControllerViewNameIs(const char* name, const char* wanted) {
  return name != nullptr && strcasecmp(name, wanted) == 0;
}

// The value labels of a row button, in the order they are hidden when its edit starts: the
// default state's, the selected state's, the disabled state's.
constexpr const char* kControllerViewValueLabels[] = {"State_Default.TXT_Value", "State_Sel.TXT_Value", "State_Dis.TXT_Value"};

}  // namespace

const ClassID& ControllerOptionsView::StaticClassId() {
  static const ClassID s_id("ControllerOptionsView", &Widgets::ViewClassId());
  return s_id;
}

ControllerOptionsView::ControllerOptionsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : View(file, name, parent) {
  m_DeviceButton.SetButtonName("BTN_Device");
  m_DeviceButton.SetLabelName("TXT_menu");
  m_DeviceSwitch.SetClipNames("BTN_next", "BTN_prev", "TXT_Value");
  m_DeviceSwitch.SetRange(0, 99);
  // The switch has to hang behind the button before the next call, which is given just the head of
  // the chain.
  m_DeviceButton.AppendToChain(&m_DeviceSwitch);
  AddPluginChain(&m_DeviceButton);
}

// The plug-ins are members: they leave the view's list before they go.
ControllerOptionsView::~ControllerOptionsView() {
  // Members are destroyed before the View base is, so without these two calls the base would still
  // list plug-ins that no longer exist while it is torn down.
  RemovePlugin(&m_DeviceSwitch);
  RemovePlugin(&m_DeviceButton);
}

KIV::uint32 ControllerOptionsView::VirtualKeyOfInputCode(int code) {
  // An unbound action has the code -1, which ends here with 0.
  if (code < 0 || code >= KIV::kInputCodeCount) return 0;
  const KIV::SInputData* input = KIV::FindInputData(code, KIV::kInputDeviceTypeKeyboard);
  if (input == nullptr || input->m_szName == nullptr) return 0;
  const char* name = input->m_szName;
  // Letters and digits are their own character.
  if (std::strncmp(name, "KEY_", 4) == 0 && name[4] != '\0' && name[5] == '\0') {
    // Reached only when exactly one character follows "KEY_": "KEY_A" gives 65 and "KEY_7" gives
    // 55, which are also their virtual keys. "KEY_F1" has two characters there and is left to the
    // table, which gives 112.
    const char c = name[4];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<KIV::uint32>(c);
  }
  for (const ControllerViewKey& key : kControllerViewKeys) {
    if (std::strcmp(key.name, name) == 0) return key.virtualKey;
  }
  return 0;
}

const ControllerOptionsInputInfo* ControllerOptionsView::FindInputInfo(KIV::MetadataRegistryContext* context) {
  if (context == nullptr) return nullptr;
  const MetadataRegistryHandle handle{context};
  QueryResultHolder holder;
  if (!ExecuteMetadataQuery(&handle, "Controller/InputInfo", holder)) return nullptr;
  // The result is an untyped pointer, so this exact class match is what makes the cast below
  // valid. A value of another class under the same path counts as no record.
  if (holder.GetResult().GetClass() != ControllerOptionsInputInfo::GetMetadata()) return nullptr;
  return static_cast<const ControllerOptionsInputInfo*>(holder.GetResult().GetVoidPtr(0));
}

void ControllerOptionsView::RequestData(void* provider) {
  // The cast from void* checks nothing: the provider must be a registry context or null. Without a
  // record Show is skipped and the view keeps what it last showed, but the base class is still
  // called.
  if (const ControllerOptionsInputInfo* info = FindInputInfo(static_cast<KIV::MetadataRegistryContext*>(provider))) {
    Show(*info);
  }
  View::RequestData(provider);
}

void ControllerOptionsView::LoadLibrary(const KIV::TString<char>& name) {
  if (name.IsEmpty() || name.Length() >= kMaxLibraryName) return;
  // The name is entered before the load is tried, so each library is attempted once per view, even
  // if it turns out to be missing. The counter below therefore counts attempts, not successes.
  if (!m_LoadedLibraries.insert(name.c_str()).second) return;
  ++m_iLibraryLoads;
  CZL_ZFlashFile* file = GetFlashFile();
  const bool loaded = file != nullptr && file->LoadSpriteLibrary(name.c_str());
  Screens::OptionsPageLog().Info("the controller view's pictures \"%s\" %s", name.c_str(), loaded ? "are loaded" : "are missing");
}

// The result is a reference, so the case without a focused row needs an object that outlives the
// call. Otherwise it refers into m_Rows, whose contents the next Show replaces.
const KIV::TString<char>& ControllerOptionsView::GetFocusedDescription() const {
  static const KIV::TString<char> s_none;
  return m_iFocus >= 0 && m_iFocus < kListItems ? m_Rows[m_iFocus].description : s_none;
}

void ControllerOptionsView::Show(const ControllerOptionsInputInfo& info) {
  m_bEditing = info.editing;
  m_bRefreshing = info.refreshing;
  m_iEditedRow = info.editedRow;
  m_iRowCount = info.keyRows.Count();
  LoadLibrary(info.iconLibrary);
  LoadLibrary(info.controllerIconLibrary);
  // An empty or overlong logo name leaves the previous logo in place.
  if (!info.controllerLogo.IsEmpty() && info.controllerLogo.Length() < kMaxLibraryName) m_Logo = info.controllerLogo;

  // The old focus must be taken before m_iFocus is cleared below. The row the pad is really on
  // wins; if the pad is elsewhere, such as on the device selector, the remembered row is used.
  const int padFocus = PadFocusRow();
  const int focusBefore = padFocus >= 0 ? padFocus : m_iFocus;
  // Each row starts again as hidden, so a device with fewer actions leaves no rows of the previous
  // one behind.
  for (ShownRow& row : m_Rows) row = ShownRow();
  m_iFocus = -1;
  m_iResetRow = -1;

  // All the texts first get the "not connected" line, numbered from 1, and the device rows then
  // overwrite the leading ones. With two device rows, the last three texts keep the numbers 3, 4
  // and 5.
  for (int i = 0; i < kDeviceTexts; ++i) {
    m_DeviceTexts[i].Clear();
    m_DeviceTexts[i].SetKeyName("DEVICE_NOT_CONNECTED", 0);
    m_DeviceTexts[i].SetParamInt(TextLib::TextEntry::ParamName(u"num"), i + 1);
  }
  m_bWheel = info.wheel;
  for (int j = 0; j < info.deviceRows.Count() && j < kDeviceTexts; ++j) {
    const ControllerDeviceRow& device = info.deviceRows[j];
    m_DeviceTexts[j].Clear();
    m_DeviceTexts[j].SetKeyName(device.nameTextKey.c_str(), static_cast<KIV::uint16>(device.nameTextIndex));
  }
  // The selector puts the keyboard first: device key 4 becomes position 0, and the pads 0 to 3
  // become positions 1 to 4.
  const int position = info.selectedDevice == kKeyboardDevice ? 0 : info.selectedDevice + 1;
  m_bDeviceMissing = true;
  // The flag stays true only if no device row has the selected position, so an empty list also
  // counts as missing. With other devices present the selector remains enabled at the missing
  // device's position; with none it gets -1.
  for (const ControllerDeviceRow& device : info.deviceRows) m_bDeviceMissing = m_bDeviceMissing && device.position != position;
  m_iSelectorPosition = info.deviceRows.IsEmpty() ? -1 : position;

  int shown = 0;
  if (!m_bDeviceMissing) {
    const bool keyboard = info.selectedDevice == kKeyboardDevice;
    for (int l = 0; l < info.keyRows.Count() && l < kListItems; ++l) {
      const ControllerKeyRow& key = info.keyRows[l];
      ShownRow& row = m_Rows[l];
      // Counted before the nameless row is skipped below, so such a row keeps its place as a
      // hidden gap. This keeps button l equal to key row l, which START_EDIT relies on, and puts
      // the reset button after the last key row.
      shown = l + 1;
      const bool edited = info.editing && l == info.editedRow;
      if (keyboard) {
        TextLib::TextEntry::SetButtonName(row.value, nullptr, VirtualKeyOfInputCode(key.inputCode),
                                          static_cast<KIV::uint32>(key.inputCode < 0 ? 0 : key.inputCode));
      } else {
        // JOY_KEY_NAMES is indexed by the input code. An unbound -1 is raised to 0 first, since
        // the 16-bit cast would turn it into 65535.
        row.value.SetKeyName("JOY_KEY_NAMES", static_cast<KIV::uint16>(key.inputCode < 0 ? 0 : key.inputCode));
      }
      // The row being edited hides its default value label and drops its icon while the new input
      // is awaited.
      row.valueShown = !edited;
      row.icon = edited ? KIV::TString<char>() : key.inputIcon;
      row.description = key.descriptionTextKey;
      if (key.actionNamesTextKey.IsEmpty()) continue;  // stays hidden
      row.menuTextKey = key.actionNamesTextKey;
      row.menuTextIndex = key.action;
      // Editing is tested first, so the edited row is shown as selected whatever its reassignable
      // flag says.
      if (edited) {
        row.state = kRowSelected;
        row.selectable = true;
      } else if (key.reassignable) {
        row.state = kRowDefault;
        row.selectable = true;
      } else {
        row.state = kRowDisabled;
        row.selectable = false;
      }
      // The focus returns to the same row number only if that row can still be selected; otherwise
      // the search further down chooses another.
      if (l == focusBefore && row.selectable) m_iFocus = l;
    }
  }
  // The reset button needs a free place: with 25 key rows it takes index 25, with 26 there is none
  // and m_iResetRow stays -1. With the device missing it takes index 0.
  if (shown < kListItems) {
    ShownRow& reset = m_Rows[shown];
    reset.state = kRowDefault;
    reset.selectable = true;
    reset.menuTextKey = "RESET_TO_DEFAULT";
    reset.valueShown = false;
    m_iResetRow = shown;
  }
  if (m_iFocus < 0) {
    // The search ends before the reset button, so when no key row can be selected the focus stays
    // -1 and the description is empty.
    for (int l = 0; l < shown; ++l) {
      if (m_Rows[l].state == kRowDefault && m_Rows[l].selectable) {
        m_iFocus = l;
        break;
      }
    }
  }
  Screens::OptionsPageLog().Info("the controller view shows %d action row(s), the selector at %d%s", shown, m_iSelectorPosition,
                                 m_bEditing ? ", waiting for a key" : "");
  ApplyToWidgets();
}

void ControllerOptionsView::ApplyToWidgets() {
  char path[128];
  for (int i = 0; i < kListItems; ++i) {
    const ShownRow& row = m_Rows[i];
    std::snprintf(path, sizeof path, "LIST_OpControllerPC.ITEM_%02d.BTN_Controller", i);
    Widgets::FastWidget* button = ControllerViewWidget(*this, path);
    // A movie with fewer list items than kListItems just has the extra rows skipped.
    if (button == nullptr) continue;
    button->SetVisible(row.state != kRowHidden);
    button->SetEnabled(row.state != kRowDisabled);
    if (auto* pressable = dynamic_cast<Widgets::Button*>(button)) pressable->SetCanHaveFocus(row.selectable);
    // Visibility and focus are already set at this point, so a hidden row cannot take the focus.
    // Its labels keep their old text until the row is shown again.
    if (row.state == kRowHidden) continue;
    // Each button state has its own copies of the labels and icon, so all three are written and
    // the button may change state without another refresh.
    for (const char* state : {"State_Default", "State_Dis", "State_Sel"}) {
      std::snprintf(path, sizeof path, "%s.TXT_Value", state);
      if (auto* value = dynamic_cast<Widgets::Label*>(ControllerViewFind(*button, path))) {
        value->SetTextEntry(row.value);
        // valueShown governs only the default state's label; those of the other two states are
        // made visible on each pass.
        value->SetVisible(std::strcmp(state, "State_Default") != 0 || row.valueShown);
      }
      for (const char* text : {"TXT_Menu", "TOOLTIP_Handle.TXT_Menu"}) {
        std::snprintf(path, sizeof path, "%s.%s", state, text);
        if (auto* menu = dynamic_cast<Widgets::Label*>(ControllerViewFind(*button, path))) {
          menu->SetTextKey(row.menuTextKey.c_str(), static_cast<KIV::uint16>(row.menuTextIndex));
        }
      }
      std::snprintf(path, sizeof path, "%s.IMG_Icon", state);
      if (auto* icon = dynamic_cast<Widgets::Bitmap*>(ControllerViewFind(*button, path))) {
        icon->SetImageByName(row.icon.c_str());
        icon->SetVisible(!row.icon.IsEmpty());
      }
    }
  }
  if (auto* logo = dynamic_cast<Widgets::Bitmap*>(ControllerViewFind(*this, "MOV_PadPreview.IMG_icon"))) {
    if (!m_Logo.IsEmpty()) logo->SetImageByName(m_Logo.c_str());
  }
  // The selector: the five device names at the chosen position, or disabled without devices.
  if (m_iSelectorPosition >= 0) {
    m_DeviceButton.SetState(CZL_ZOMultiStateObject::DEFAULT);
    // Device keys 0 to 4 give positions 0 to 4, which the modulo leaves as they are; it keeps the
    // index within the text array for any larger key.
    m_DeviceSwitch.SetTextList(m_DeviceTexts, kDeviceTexts, m_iSelectorPosition % kDeviceTexts, false);
  } else {
    m_DeviceButton.SetState(CZL_ZOMultiStateObject::DISABLED);
  }
  m_DeviceSwitch.GetLabel().SetEnabled(m_iSelectorPosition >= 0);
  // The text is read back from the label after the switch is set, and logged only when it differs
  // from the last one, because this runs on every refresh.
  const std::string device = m_DeviceSwitch.GetLabel().GetShownText();
  if (device != m_ShownDevice) {
    m_ShownDevice = device;
    Screens::OptionsPageLog().Info("the controller view's device selector shows \"%s\"%s%s", device.c_str(),
                                   m_DeviceSwitch.GetPreviousArrow().IsVisibleFlag() ? ", a device before" : "",
                                   m_DeviceSwitch.GetNextArrow().IsVisibleFlag() ? ", a device after" : "");
  }
  if (auto* hint = dynamic_cast<Widgets::Label*>(ControllerViewFind(*this, "TXT_Hint"))) {
    hint->SetTextKey("OPTIONS_CTRL_ASSIGNING", 0);
    hint->SetVisible(m_bEditing);
  }
  if (Widgets::FastWidget* dropDown = ControllerViewWidget(*this, "MOV_dropdown")) {
    dropDown->SetVisible(m_bEditing);
    // The drop-down stands at the edited row: moved by that row's place in the list.
    std::snprintf(path, sizeof path, "LIST_OpControllerPC.ITEM_%02d", static_cast<int>(m_iEditedRow));
    // Outside an edit, or with a row number beyond the list, no item is looked up and the
    // drop-down keeps its position.
    Widgets::FastWidget* item = m_bEditing && m_iEditedRow >= 0 && m_iEditedRow < kListItems ? ControllerViewWidget(*this, path) : nullptr;
    if (CZL_ZPlacedObj* clip = item != nullptr ? item->GetPlacedObject() : nullptr) {
      // Row 3 of the matrix holds the translation, so this takes the item's x and y within its
      // parent clip.
      dropDown->SetPosition(KIV::GVector2{clip->GetLocalMatrix().m[3][0], clip->GetLocalMatrix().m[3][1]});
    }
  }
  // The focus comes back to the row only when the pad left the rows (a rebuild hid its row, or the
  // page opens): the pad's own moves and the device selector's focus are kept.
  const bool deviceFocused = DeviceHasPadFocus();
  if (m_iFocus >= 0 && !deviceFocused && PadFocusRow() != m_iFocus) {
    if (Widgets::Button* row = RowButton(m_iFocus)) row->RequestFocus();
  }
  ShowDescription();
}

void ControllerOptionsView::ShowDescription() {
  if (auto* text = dynamic_cast<Widgets::Label*>(ControllerViewFind(*this, "MOV_Description.TXT_Description"))) {
    text->SetTextKey(GetFocusedDescription().c_str(), 0);
  }
}

// Any missing link, from clip to navigation object to manager, means false. The cast brings the
// button's object to the navigable base type before its address is compared with the manager's
// focus.
bool ControllerOptionsView::DeviceHasPadFocus() {
  CZL_ZPlacedObj* clip = m_DeviceButton.GetPlacedObj();
  CZL_ZNavigationObj* navigation = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  CZL_ZNavigationMng* manager = navigation != nullptr ? navigation->GetNavigationManager() : nullptr;
  return manager != nullptr && manager->GetFocus() == static_cast<IZL_ZNavigable*>(navigation);
}

Widgets::Button* ControllerOptionsView::RowButton(int i) {
  // Callers may pass -1 for "no row", as m_iFocus and m_iResetRow do, and get null.
  if (i < 0 || i >= kListItems) return nullptr;
  char path[96];
  std::snprintf(path, sizeof path, "LIST_OpControllerPC.ITEM_%02d.BTN_Controller", i);
  return dynamic_cast<Widgets::Button*>(ControllerViewFind(*this, path));
}

// Asks the buttons themselves rather than m_iFocus, so the two can differ: with the pad on the
// device selector this gives -1 while m_iFocus still names a row.
int ControllerOptionsView::PadFocusRow() {
  for (int i = 0; i < kListItems; ++i) {
    Widgets::Button* button = RowButton(i);
    if (button != nullptr && button->HasPadFocus()) return i;
  }
  return -1;
}

void ControllerOptionsView::SetHelp(const char* key) {
  // Kept even when the movie has no help label, so GetHelpTextKey still tells what was chosen.
  m_HelpKey = key;
  if (auto* help = dynamic_cast<Widgets::Label*>(ControllerViewFind(*this, "TXT_Help"))) help->SetTextKey(key, 0);
}

// Wraps a bare name in an event record, so both entry points share the handling below.
int ControllerOptionsView::OnNamedMovieEvent(const char* name) {
  ZMovieEvent event;
  event.name = name != nullptr ? name : "";
  return OnMovieEventRecord(event);
}

int ControllerOptionsView::OnMovieEventRecord(const ZMovieEvent& event) {
  const char* name = event.name != nullptr ? event.name : "";
  IActionController* controller = GetController();
  // The page is told to refresh and the event ends here: the base class does not see it.
  if (ControllerViewNameIs(name, "CANCEL_MODIFICATIONS")) {
    KIV::GVariant none;
    none.SetString("");
    if (controller != nullptr) controller->OnAction(IActionController::ActionName("REFRESH"), none, CObjectId());
    return 0;
  }
  if (!ControllerViewNameIs(name, "ADVANCED_SETTINGS")) {
    // Every row button has the same name: the clip that raised the event tells the row.
    const auto raisedBy = [&](Widgets::Button* button) {
      CZL_ZPlacedObj* clip = button != nullptr ? button->GetPlacedObject() : nullptr;
      // With a source the clips are compared, which tells apart buttons of the same name; without
      // one the name has to do. A button without a clip matches neither way.
      return event.source != nullptr ? event.source == clip : clip != nullptr && ControllerViewNameIs(clip->GetName(), name);
    };
    // The button after the last row gives the device its default bindings, once the player agrees
    // (the page's state asks with the dialog of that name). Only its own clip decides: a name alone
    // is every row's.
    if (event.source != nullptr && m_iResetRow >= 0 && raisedBy(RowButton(m_iResetRow))) {
      Screens::OptionsPageLog().Info("the controller view's reset button asks for the default bindings");
      KIV::GVariant none;
      none.SetString("");
      if (controller != nullptr) controller->OnAction(IActionController::ActionName("RESET_TO_DEFAULT"), none, CObjectId());
    }
    for (int i = 0; i < m_iRowCount && i < kListItems; ++i) {
      Widgets::Button* button = RowButton(i);
      // With the device missing no key row is shown and the reset button takes the first place.
      if (i == m_iResetRow || button == nullptr || !raisedBy(button)) continue;
      Screens::OptionsPageLog().Info("the controller view's row %d asks for a new key", i);
      KIV::GVariant row;
      // The button's index is sent as the key row's index; Show keeps the two equal.
      row.SetInt(i);
      if (controller != nullptr) controller->OnAction(IActionController::ActionName("START_EDIT"), row, CObjectId());
      // The button changes at once instead of waiting for the next record: it goes to its selected
      // state and the old binding disappears from all three states.
      button->SetState("State_Sel");
      for (const char* path : kControllerViewValueLabels) {
        if (Widgets::FastWidget* value = ControllerViewWidget(*button, path)) value->SetVisible(false);
      }
    }
  }
  // The qualified call matters: a virtual one would come back through OnNamedMovieEvent into this
  // method without end. ADVANCED_SETTINGS reaches this line without any row being searched.
  return View::OnNamedMovieEvent(name);
}

void ControllerOptionsView::OnFocusChanged(const ZNavigationFocus* focus) {
  // While the device selector has the focus m_iFocus is left alone, so the last row and its
  // description are remembered.
  if (DeviceHasPadFocus()) {
    SetHelp("INPUT_DEVICE_SEL");
  } else {
    for (int i = 0; i < kListItems; ++i) {
      Widgets::Button* button = RowButton(i);
      if (button == nullptr || !button->HasPadFocus()) continue;
      SetHelp("INPUT_BTN_REASSIGN");
      // The focused row's description is the one shown.
      m_iFocus = i;
      // Must follow the assignment above, because the description is looked up through m_iFocus.
      ShowDescription();
    }
  }
  View::OnFocusChanged(focus);
}
