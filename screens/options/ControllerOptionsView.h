#pragma once
// ControllerOptionsView: the screen of the controller page. It shows the device selector, one list
// button per game action of the selected device (at most 26), the device's picture, the focused
// action's description and, while a binding is being edited, the hint and the drop-down at the
// edited row. Everything comes from the controller's record, read as "Controller/InputInfo" each time
// the data it asked for arrives; the view asks again after every refresh, so it follows the page.
//
// Widgets (inside "LIST_OpControllerPC"): "ITEM_%02u.BTN_Controller" with its value labels
// "State_Default.TXT_Value", "State_Dis.TXT_Value", "State_Sel.TXT_Value"; "MOV_dropdown",
// "MOV_Description", "MOV_PadPreview.IMG_icon"; the hint "TXT_Hint" and the help label "TXT_Help". The
// device selector is the view's own: a label switch ("TXT_Value" between the arrows "BTN_prev" and
// "BTN_next") over a multi-state button "BTN_Device" (label "TXT_menu"); the switch takes no input
// of its own (its button is bound), the page's left and right choose the device. A widget the movie
// lacks is skipped; what the view decided is kept and readable.
//
// A row's reassign button is pressed: every row button has the same name, so the event's clip tells
// which row starts an edit ("START_EDIT" with the row). The help label follows the focus.
#include <set>
#include <string>

#include "genericlib/text/TextEntry.h"
#include "kiv/core/TString.h"
#include "widgets/controls/LabelSwitch.h"
#include "widgets/controls/MultiStateTextButton.h"
#include "widgets/views/View.h"

struct ControllerOptionsInputInfo;
namespace Widgets {
class Button;
}
namespace KIV {
class MetadataRegistryContext;
}

class ControllerOptionsView : public Widgets::View {
 public:
  static constexpr int kListItems = 26;
  static constexpr int kDeviceTexts = 5;
  static constexpr int kKeyboardDevice = 4;
  static constexpr int kMaxLibraryName = 64;
  enum RowState : KIV::uint8 { kRowHidden, kRowSelected, kRowDefault, kRowDisabled };

  // What one list button shows.
  struct ShownRow {
    RowState state = kRowHidden;
    bool selectable = false;
    bool valueShown = false;  // the default state's value label
    KIV::TString<char> icon;  // empty: no icon
    TextLib::TextEntry value;
    KIV::TString<char> menuTextKey;  // the action's name: this key with the action number
    KIV::int32 menuTextIndex = 0;
    KIV::TString<char> description;
  };

  static const ClassID& StaticClassId();  // "ControllerOptionsView", parent View

  ControllerOptionsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  ~ControllerOptionsView() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Reads the controller's record through the registry context and refreshes; then asks again.
  void RequestData(void* provider) override;
  // The refresh itself (nothing without a record).
  void Show(const ControllerOptionsInputInfo& info);

  int OnNamedMovieEvent(const char* name) override;
  int OnMovieEventRecord(const ZMovieEvent& event) override;
  void OnFocusChanged(const ZNavigationFocus* focus) override;

  // The record of "Controller/InputInfo" in the context, or null.
  static const ControllerOptionsInputInfo* FindInputInfo(KIV::MetadataRegistryContext* context);
  // The Windows virtual key of the engine's keyboard input code; 0 for a code without a key.
  static KIV::uint32 VirtualKeyOfInputCode(int code);

  const ShownRow& GetRow(int i) const { return m_Rows[i]; }
  // The row that has the focus, -1 when none.
  int GetFocusRow() const { return m_iFocus; }
  // The row of "RESET_TO_DEFAULT", -1 when not shown.
  int GetResetRow() const { return m_iResetRow; }
  const TextLib::TextEntry& GetDeviceText(int i) const { return m_DeviceTexts[i]; }
  // The selector's position, -1 when the selector is disabled (no device rows).
  int GetSelectorPosition() const { return m_iSelectorPosition; }
  bool IsDeviceMissing() const { return m_bDeviceMissing; }
  bool IsHintShown() const { return m_bEditing; }
  bool IsWheelShown() const { return m_bWheel; }
  const KIV::TString<char>& GetLogo() const { return m_Logo; }
  const std::set<std::string>& GetLoadedLibraries() const { return m_LoadedLibraries; }
  int GetLibraryLoads() const { return m_iLibraryLoads; }
  const KIV::TString<char>& GetFocusedDescription() const;
  // The help label's text key (empty: none set yet).
  const KIV::TString<char>& GetHelpTextKey() const { return m_HelpKey; }
  CVEK_ZOLabelSwitch& GetDeviceSwitch() { return m_DeviceSwitch; }
  CZL_ZOMultiStateTextButton& GetDeviceButton() { return m_DeviceButton; }

 private:
  void LoadLibrary(const KIV::TString<char>& name);
  void ApplyToWidgets();
  // The reassign button of row i, or null when the movie has none.
  Widgets::Button* RowButton(int i);
  // The row whose button holds the pad focus, -1 when none does.
  int PadFocusRow();
  void SetHelp(const char* key);
  // The focused row's description in "MOV_Description".
  void ShowDescription();
  // The device selector's button holds the pad focus.
  bool DeviceHasPadFocus();

  ShownRow m_Rows[kListItems];
  TextLib::TextEntry m_DeviceTexts[kDeviceTexts];
  std::set<std::string> m_LoadedLibraries;
  int m_iLibraryLoads = 0;
  KIV::TString<char> m_Logo;
  KIV::TString<char> m_HelpKey;
  bool m_bEditing = false;
  bool m_bRefreshing = false;
  bool m_bWheel = false;
  bool m_bDeviceMissing = false;
  KIV::int32 m_iEditedRow = 0;
  int m_iRowCount = 0;
  int m_iFocus = -1;
  int m_iResetRow = -1;
  int m_iSelectorPosition = -1;
  // The button first: the switch follows it in the view's plug-in chain.
  CZL_ZOMultiStateTextButton m_DeviceButton;
  CVEK_ZOLabelSwitch m_DeviceSwitch;
  std::string m_ShownDevice;
};
