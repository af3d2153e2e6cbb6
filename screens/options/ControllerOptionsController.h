#pragma once
// ControllerOptionsController: the controller page of the options menu. The player chooses the
// input device (the keyboard or a pad or wheel), sees the binding of every game action of that
// device's configuration, remaps a binding by starting an edit on its row and pressing the new
// input, gives the device its default scripts again, and leaves keeping the changes
// ("SAVE_AND_EXIT") or undoing them ("DLG_LOSE_YES": every device's "GameActionMap" as the page found
// it).
//
// Remapping: an edit listens from its first frame, and inputs already down then (the button that
// started it) are ignored until released. Pressing an input that another reassignable action uses
// exchanges the two bindings; pressing an action that cannot be reassigned is ignored; any other
// input becomes the action's only binding once it is released. A binding thus never ends on two
// actions.
//
// The page reads the engine's input manager through the input device observer, which also tells it
// of connected and removed devices; the view reads its record as "Controller/InputInfo".
#include "app/input/InputConfigurationManager.h"
#include "app/input/InputDeviceObserver.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"
#include "screens/options/OptionLists.h"

#include <vector>

namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
struct SInputAction;
struct SInputData;
}  // namespace KIV

struct ControllerDeviceRow {
  KIV::TString<char16_t> name;
  KIV::TString<char> nameTextKey;  // "INPUT_DEVICES_NAMES" or "INPUT_DEVICES_NAMES_WHEEL"
  KIV::int32 nameTextIndex = 0;
  KIV::int32 deviceKey = 0;  // 0 to 3 the pads, 4 the keyboard
  KIV::int32 position = 0;   // in the device selector; 0 is the keyboard
  bool wheel = false;

  static KIV::Metadata::Class* GetMetadata();  // "ControllerDeviceRow"
};

struct ControllerKeyRow {
  KIV::TString<char> inputIcon;
  KIV::TString<char> inputLabel;
  KIV::TString<char> actionNamesTextKey;
  KIV::TString<char> descriptionTextKey;  // "<action names key>_DESC"
  KIV::int16 action = 0;
  KIV::int32 inputCode = -1;
  bool reassignable = false;

  static KIV::Metadata::Class* GetMetadata();  // "ControllerKeyRow"
};

struct ControllerOptionsInputInfo {
  bool modified = false;
  bool announce = false;
  bool editing = false;
  bool refreshing = false;
  KIV::int32 editedRow = 0;
  KIV::int32 selector = 0;
  KIV::int32 selectedDevice = 0;
  KIV::int32 openingDevice = 0;
  bool wheel = false;
  KIV::TString<char> iconLibrary;
  KIV::TString<char> controllerIconLibrary;
  KIV::TString<char> controllerLogo;
  KIV::TString<char16_t> deviceName;
  KIV::CGrowableArray<ControllerKeyRow> keyRows;
  KIV::CGrowableArray<ControllerDeviceRow> deviceRows;

  static KIV::Metadata::Class* GetMetadata();  // "ControllerOptionsInputInfo"
};

// What the page publishes as "Controller": the class "ControllerOptionsController" with its one
// property "InputInfo".
struct ControllerOptionsPublished {
  ControllerOptionsInputInfo InputInfo;

  static KIV::Metadata::Class* GetMetadata();
};

class ControllerOptionsController : public ViewController, public InputDeviceObserver::IInputDeviceEvent {
 public:
  static const ClassID& StaticClassId();  // "ControllerOptionsController"
  // The keyboard (kind 1, index 0) when connected, plus each connected pad (kind 4) below padCount.
  static int CountConnectedDevices(const KIV::CInputManager* input, int padCount);
  static constexpr KIV::int32 kPressThreshold = 20;
  static constexpr int kDeviceSlots = 5;

  explicit ControllerOptionsController(const ViewControllerCreationArgs& args);
  ~ControllerOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // Puts the device selector on the selected device and listens to its moves.
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // A navigation-bar event: "DO_CANCEL_MODIFICATIONS" runs that action.
  void OnNavBarEvent(const CObjectId& id);
  virtual void Reset();

  void OnDeviceConnected(const InputDeviceEntry& entry) override;
  void OnDeviceDisconnected(const InputDeviceEntry& entry) override;

  // The page's navigation buttons: "PCBTN_back", "PCBTN_confirm", "PCBTN_extra1" and "PCBTN_start"
  // are off while a key is awaited (the page's own inputs are then off: the pressed key is the new
  // binding, not a command); "PCBTN_extra2" is on only for a wheel, and its "ADVANCED_SETTINGS"
  // sends that label (the state's way to the wheel's further settings). False for any other name.
  bool IsNavButtonEnabled(const char* name) const;

  const ControllerOptionsInputInfo& GetInputInfo() const { return m_Info; }
  KIV::int32 GetConflictingRow() const { return m_iConflictingRow; }

 private:
  KIV::CInputManager* Input() const;
  int PlayerMap() const;
  const KIV::SInputAction* ActionOf(int action) const;
  bool IsActionActive(int action) const;
  bool IsReassignable(int action) const;
  void BackupMaps();
  void RestoreMaps();
  void BuildDeviceList();
  bool RefreshDevice();
  void RebuildRows();
  void FillRow(ControllerKeyRow& row, const KIV::SInputData* input) const;
  bool PollCapture();
  // The row (other than the edited one) whose action the input is bound to, -1 when none.
  int RowBoundTo(int code) const;
  void FinishEdit(bool changed);
  void AssignCapturedInput();
  void SwapBindings();
  void EndEditQuietly();
  void SetNavigation(bool enabled);
  // "PCBTN_extra2" follows the selected device's wheel flag.
  void UpdateExtraButton();
  // The selector "DEVICE" moved: the next offered device that way is chosen ("DEVICE_CHANGED").
  void OnDeviceMoved(Widgets::ProgressEventParam& param);
  void ShowSelectorAt(KIV::int32 position);
  KIV::int32 SelectedPosition() const;

  ControllerOptionsPublished m_Published;
  ControllerOptionsInputInfo& m_Info = m_Published.InputInfo;
  int m_iPlayerMap = 0;
  bool m_bArmed = false;
  bool m_bEditEnded = false;
  bool m_bCommandButtonsEnabled = true;  // "PCBTN_back", "PCBTN_confirm", "PCBTN_extra1", "PCBTN_start"
  bool m_bExtraButtonEnabled = false;    // "PCBTN_extra2"
  KIV::int32 m_iConflictingRow = -1;
  std::vector<int> m_HeldInputs;
  std::vector<int> m_HeldActions;
  std::vector<int> m_CapturedInputs;
  KIV::CGrowableArray<KIV::int32> m_Actions;
  const DefaultGameControllerOptionsHelper* m_pGameConfig = nullptr;
  const DefaultPlatformControllerOptionsHelper* m_pPlatformConfig = nullptr;
  std::vector<KIV::uint8> m_Backups[kDeviceSlots];
  SubscriberHelper<InputDeviceObserver::IInputDeviceEvent> m_DeviceEvents;
  Screens::PublishedController* m_pPublishedEntry = nullptr;
  Screens::ProgressHandler<ControllerOptionsController> m_DeviceMoves;
};
