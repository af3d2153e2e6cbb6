/*
 * Runs the controller options page: it lists the connected devices, shows the bindings of the
 * selected one as rows and lets the player rebind an action by pressing an input. The rows and
 * flags in m_Info are described to the view by the GetMetadata functions, and the view's requests
 * come back by name through OnAction. RebuildRows derives the rows from m_Info.selectedDevice, so
 * that field has to be set first. An edit starts in OnAction, is advanced frame by frame by Update
 * and PollCapture, and ends in FinishEdit or, when a device comes or goes, in EndEditQuietly.
 * Changes reach the input manager at once, so giving them up means writing back the copies
 * BackupMaps took in the constructor.
 */
#include "screens/options/ControllerOptionsController.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/VEKSettings.h"
#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/input/InputManager.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/views/ViewActions.h"

// The identifier of "MODE<mode>_<action>" from the game's action table (libs/gamelib/input). Its
// header's action enumeration shares names with the configuration's, so only the lookup is declared.
const KIV::CObjectId& GetTableCell(int action, int mode);

namespace {

constexpr int kControllerTableActions = 37;  // the actions with a name in the action table
// Rows of these two actions show the motion icon in place of their button's while motion control
// is on; see FillRow.
constexpr int kControllerMotionLeft = 4;
constexpr int kControllerMotionRight = 5;
// Both ends are included when PollCapture scans a pad: codes 6 to 84 are read, and a press outside
// them is not seen by that scan.
constexpr int kControllerFirstPadCode = 6;
constexpr int kControllerLastPadCode = 84;

constexpr const char* kControllerDeviceView = "ControllerDeviceDV";

// Compares the whole text, case included. Neither pointer may be null, as strcmp reads both.
bool ControllerActionIs(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

// Configuration and icon lookups can give a null text; the row and info strings get an empty one
// in its place.
const char* ControllerText(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// Each property pairs a public name with a field's offset and size, and the two names can differ:
// "ListPosition" is the field position. The view's data is bound by the public name, so renaming a
// field is harmless but renaming the text is not. The 6 equals the number of properties added.
KIV::Metadata::Class* ControllerDeviceRow::GetMetadata() {
  using R = ControllerDeviceRow;
  return DescribeClass<R, 6>({"ControllerDeviceRow"}, [](ClassProperties& p) {
    p.Add<GWString>("DeviceName", offsetof(R, name), sizeof(R::name));
    p.Add<GString>("NameTextKey", offsetof(R, nameTextKey), sizeof(R::nameTextKey));
    p.Add<GInt>("NameTextIndex", offsetof(R, nameTextIndex), sizeof(R::nameTextIndex));
    p.Add<GInt>("DeviceKey", offsetof(R, deviceKey), sizeof(R::deviceKey));
    p.Add<GInt>("ListPosition", offsetof(R, position), sizeof(R::position));
    p.Add<GBool>("IsWheel", offsetof(R, wheel), sizeof(R::wheel));
  });
}

KIV::Metadata::Class* ControllerKeyRow::GetMetadata() {
  using R = ControllerKeyRow;
  return DescribeClass<R, 7>({"ControllerKeyRow"}, [](ClassProperties& p) {
    p.Add<GString>("InputIcon", offsetof(R, inputIcon), sizeof(R::inputIcon));
    p.Add<GString>("InputLabel", offsetof(R, inputLabel), sizeof(R::inputLabel));
    p.Add<GString>("ActionNamesTextKey", offsetof(R, actionNamesTextKey), sizeof(R::actionNamesTextKey));
    p.Add<GString>("DescriptionTextKey", offsetof(R, descriptionTextKey), sizeof(R::descriptionTextKey));
    p.Add<GInt16>("Action", offsetof(R, action), sizeof(R::action));
    p.Add<GInt>("InputCode", offsetof(R, inputCode), sizeof(R::inputCode));
    p.Add<GBool>("IsReassignable", offsetof(R, reassignable), sizeof(R::reassignable));
  });
}

// The 15 counts the two arrays as one property each. Unlike the row types, which are elements of
// those arrays, this type is described as kNotCreatable.
KIV::Metadata::Class* ControllerOptionsInputInfo::GetMetadata() {
  using R = ControllerOptionsInputInfo;
  return DescribeClass<R, 15, kNotCreatable>({"ControllerOptionsInputInfo"}, [](ClassProperties& p) {
    p.Add<GBool>("Modified", offsetof(R, modified), sizeof(R::modified));
    p.Add<GBool>("Announce", offsetof(R, announce), sizeof(R::announce));
    p.Add<GBool>("Editing", offsetof(R, editing), sizeof(R::editing));
    p.Add<GBool>("Refreshing", offsetof(R, refreshing), sizeof(R::refreshing));
    p.Add<GInt>("EditedRow", offsetof(R, editedRow), sizeof(R::editedRow));
    p.Add<GInt>("ConfigurationSelector", offsetof(R, selector), sizeof(R::selector));
    p.Add<GInt>("SelectedDevice", offsetof(R, selectedDevice), sizeof(R::selectedDevice));
    p.Add<GInt>("OpeningDevice", offsetof(R, openingDevice), sizeof(R::openingDevice));
    p.Add<GBool>("IsWheel", offsetof(R, wheel), sizeof(R::wheel));
    p.Add<GString>("IconLibrary", offsetof(R, iconLibrary), sizeof(R::iconLibrary));
    p.Add<GString>("ControllerIconLibrary", offsetof(R, controllerIconLibrary), sizeof(R::controllerIconLibrary));
    p.Add<GString>("ControllerLogo", offsetof(R, controllerLogo), sizeof(R::controllerLogo));
    p.Add<GWString>("DeviceName", offsetof(R, deviceName), sizeof(R::deviceName));
    p.AddArray<ControllerKeyRow>("KeyRows", offsetof(R, keyRows), sizeof(R::keyRows));
    p.AddArray<ControllerDeviceRow>("DeviceRows", offsetof(R, deviceRows), sizeof(R::deviceRows));
  });
}

// The description carries the controller's name, not that of the struct it describes, and holds
// the whole page state as the single property "InputInfo".
KIV::Metadata::Class* ControllerOptionsPublished::GetMetadata() {
  using R = ControllerOptionsPublished;
  return DescribeClass<R, 1, kNotCreatable>({"ControllerOptionsController"}, [](ClassProperties& p) {
    p.Add<ControllerOptionsInputInfo>("InputInfo", offsetof(R, InputInfo), sizeof(R::InputInfo));
  });
}

// The id is a local static, built on the first call and shared by later ones, so the returned
// reference stays valid.
const ClassID& ControllerOptionsController::StaticClassId() {
  static const Screens::PageClassId id("ControllerOptionsController");
  return id;
}

ControllerOptionsController::ControllerOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args), m_DeviceEvents(this) {
  CMacroController* macro = GetMacroController();
  if (auto* profiles = Screens::FindPageModule<IPlayerProfileModule>(macro)) m_iPlayerMap = profiles->GetFirstPad();
  if (auto* options = Screens::FindPageModule<IOptionsModule>(macro)) {
    GameControllerOptionsHelper::SetMotionEnabled(options->GetMotionEnabled());
  }
  // The order matters: Reset puts selectedDevice at 0, BackupMaps then replaces it with the
  // switcher's current device, and RebuildRows below lists that device's bindings. With Reset
  // after BackupMaps the page would open on device 0 whatever the player uses.
  Reset();
  BackupMaps();
  m_pPublishedEntry = MemNew<Screens::PublishedController>(m_pRegistryContext, &m_Published, ControllerOptionsPublished::GetMetadata());
  InputDeviceObserver::GetInstance()->Subscribe(&m_DeviceEvents);
  RebuildRows();
}

ControllerOptionsController::~ControllerOptionsController() {
  // Both subscriptions end before the published entry is deleted, so no device or selector event
  // reaches the page while it is being taken down.
  m_DeviceMoves.Leave();
  m_DeviceEvents.UnsubscribeAll();
  MemDelete(m_pPublishedEntry);
  m_pPublishedEntry = nullptr;
}

void ControllerOptionsController::Reset() {
  m_Info.editedRow = 0;
  m_Info.wheel = false;
  m_Info.selectedDevice = 0;
  m_Info.keyRows.Reserve(61);
  m_Info.deviceRows.Reserve(5);
}

KIV::CInputManager* ControllerOptionsController::Input() const { return InputDeviceObserver::GetInstance()->GetInputManager(); }

int ControllerOptionsController::PlayerMap() const { return m_iPlayerMap; }

// Finds the live action for an action number in the current selector's mode and the player's map.
// Numbers outside the table are refused before GetTableCell is asked: 36 is the last one accepted,
// 37 and -1 give null. Callers have to expect null, also when there is no input manager.
const KIV::SInputAction* ControllerOptionsController::ActionOf(int action) const {
  KIV::CInputManager* input = Input();
  if (input == nullptr || action < 0 || action >= kControllerTableActions) return nullptr;
  return input->FindInputAction(kGameActionMapName, GetTableCell(action, m_Info.selector).ToUInt64(), PlayerMap());
}

// An action that can't be found counts as not pressed. The value must exceed the threshold; one
// equal to it is still released.
bool ControllerOptionsController::IsActionActive(int action) const {
  const KIV::SInputAction* found = ActionOf(action);
  return found != nullptr && found->m_iValue > kPressThreshold;
}

bool ControllerOptionsController::IsReassignable(int action) const {
  return m_pGameConfig != nullptr && m_pGameConfig->IsReassignable(action);
}

// The bindings of every slot as the page found them, taken with each device's maps in its own slot.
void ControllerOptionsController::BackupMaps() {
  // SwapTo(0) puts the maps in their own slots for the time of the copy, and the device in use is
  // swapped back afterwards. Copying under another device would file its bindings under the wrong
  // slot, and RestoreMaps, which makes the same swap, relies on the slots matching.
  CZL_InputDeviceSwitcher* switcher = CZL_InputDeviceSwitcher::GetInstance();
  const KIV::int32 current = switcher->GetDevice();
  switcher->SwapTo(0);
  if (KIV::CInputManager* input = Input()) {
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
      m_Backups[slot].clear();
      const int map = input->FindActionMap(kGameActionMapName, slot);
      KIV::uint32 size = 0;
      // Asked first without a buffer, GetPrivateData only reports the size; the second call fills
      // the buffer. A slot without a map, or one whose read fails, keeps an empty backup, which
      // RestoreMaps takes as nothing to write.
      if (map < 0 || !input->GetPrivateData(map, nullptr, size)) continue;
      m_Backups[slot].resize(size);
      if (!input->GetPrivateData(map, m_Backups[slot].data(), size)) m_Backups[slot].clear();
    }
  }
  switcher->SwapTo(current);
  // The device the page opened with is kept apart from the selected one, so that giving up the
  // changes can return to it.
  m_Info.selectedDevice = current;
  m_Info.openingDevice = current;
}

// Writes the saved bindings back into the slots they came from, under the same swap to 0 that
// BackupMaps used, then returns to the device in use. It leaves m_Info alone: the caller clears
// the flags and rebuilds or leaves the page.
void ControllerOptionsController::RestoreMaps() {
  CZL_InputDeviceSwitcher* switcher = CZL_InputDeviceSwitcher::GetInstance();
  const KIV::int32 current = switcher->GetDevice();
  switcher->SwapTo(0);
  if (KIV::CInputManager* input = Input()) {
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
      const int map = input->FindActionMap(kGameActionMapName, slot);
      if (map >= 0 && !m_Backups[slot].empty()) {
        input->SetPrivateData(map, m_Backups[slot].data(), static_cast<KIV::uint32>(m_Backups[slot].size()));
      }
    }
  }
  switcher->SwapTo(current);
}

// Lists the keyboard first, then the connected pads by rising key. Every call clears the list, so
// pointers and references to earlier rows are invalid afterwards.
void ControllerOptionsController::BuildDeviceList() {
  m_Info.deviceRows.Clear();
  InputDeviceObserver* observer = InputDeviceObserver::GetInstance();
  if (const InputDeviceEntry* keyboard = observer->FindEntry(InputDeviceBinding::kKeyboardDevice)) {
    ControllerDeviceRow row;
    row.name = keyboard->name;
    row.nameTextKey = "INPUT_DEVICES_NAMES";
    row.deviceKey = InputDeviceBinding::kKeyboardDevice;
    m_Info.deviceRows.PushBack(row);
  }
  int wheels = 0;
  int pads = 0;
  for (int key = 0; key < InputDeviceObserver::kPadSlotCount; ++key) {
    const InputDeviceEntry* entry = observer->FindEntry(key);
    if (entry == nullptr) continue;
    ControllerDeviceRow row;
    row.name = entry->name;
    row.deviceKey = key;
    // Pads start at position 1 with or without a keyboard, since place 0 is the keyboard's. With
    // one, the first pad finds a count of 1 and adds 0; without one, it finds 0 and adds 1.
    row.position = m_Info.deviceRows.Count() + (observer->FindEntry(InputDeviceBinding::kKeyboardDevice) != nullptr ? 0 : 1);
    row.wheel = entry->isWheel != 0;
    row.nameTextKey = row.wheel ? "INPUT_DEVICES_NAMES_WHEEL" : "INPUT_DEVICES_NAMES";
    // Wheels and pads are numbered apart. Wheels have a text list of their own and start at 0;
    // pads share theirs with the keyboard and start at 1. A pad, a wheel and a second pad thus get
    // 1, 0 and 2.
    row.nameTextIndex = row.wheel ? wheels++ : ++pads;
    m_Info.deviceRows.PushBack(row);
  }
  // With no entry found, one row stands for the active device. It takes the selected device's key,
  // so RefreshDevice finds a match and the name and wheel flag come from it.
  if (m_Info.deviceRows.IsEmpty()) {
    ControllerDeviceRow row;
    row.name = observer->GetActiveDevice().name;
    row.deviceKey = m_Info.selectedDevice;
    row.wheel = observer->GetActiveDevice().isWheel != 0;
    row.nameTextKey = row.wheel ? "INPUT_DEVICES_NAMES_WHEEL" : "INPUT_DEVICES_NAMES";
    row.nameTextIndex = row.wheel ? 0 : 1;
    m_Info.deviceRows.PushBack(row);
  }
}

// Rebuilds the device list and copies the selected device's name and wheel flag into m_Info. The
// result is true when a listed device's name differs from the one held before. When the selected
// device isn't listed, the active device's name is used, the wheel flag keeps its last value and
// the result is false.
bool ControllerOptionsController::RefreshDevice() {
  BuildDeviceList();
  for (const ControllerDeviceRow& row : m_Info.deviceRows) {
    if (row.deviceKey != m_Info.selectedDevice) continue;
    m_Info.wheel = row.wheel;
    const bool changed = !(m_Info.deviceName == row.name);
    m_Info.deviceName = row.name;
    return changed;
  }
  m_Info.deviceName = InputDeviceObserver::GetInstance()->GetActiveDevice().name;
  return false;
}

// Sets the input part of a row from one binding; a null input gives code -1 and empty texts.
// row.action has to be set beforehand, because the motion test reads it.
void ControllerOptionsController::FillRow(ControllerKeyRow& row, const KIV::SInputData* input) const {
  row.inputCode = input != nullptr ? input->m_iCode : -1;
  const char* icon = nullptr;
  const char* label = nullptr;
  if (input != nullptr && m_pPlatformConfig != nullptr) {
    icon = m_pPlatformConfig->FindButtonIcon(input->m_szName);
    label = m_pPlatformConfig->FindButtonText(input->m_szName);
  }
  const bool motion = GameControllerOptionsHelper::IsMotionEnabled() &&
                      (row.action == kControllerMotionLeft || row.action == kControllerMotionRight);
  // The motion icon replaces just the icon. The label and the code still tell the bound input.
  row.inputIcon = motion ? "icon_sixaxis" : ControllerText(icon);
  row.inputLabel = ControllerText(label);
}

// Builds the page anew from the selected device: device list, configurations, then one row per
// action that has a live binding entry. Row indices from before the call no longer hold, so an
// edit in progress should be ended first, as OnDeviceConnected does.
void ControllerOptionsController::RebuildRows() {
  RefreshDevice();
  m_Info.keyRows.Clear();
  m_Actions.Clear();
  m_pGameConfig = nullptr;
  m_pPlatformConfig = nullptr;
  m_Info.iconLibrary = "";
  m_Info.controllerIconLibrary = "";
  m_Info.controllerLogo = "";
  if (!m_Info.deviceRows.IsEmpty()) {
    InputConfigurationManager* configurations = InputConfigurationManager::GetInstance();
    const char16_t* fallback = m_Info.wheel ? u"DefaultWheel" : u"DefaultPad";
    m_pGameConfig = configurations->FindGameConfiguration(m_Info.deviceName.c_str(), m_Info.selector);
    m_pPlatformConfig = configurations->FindPlatformConfiguration(m_Info.deviceName.c_str());
    // The two configurations are used as a pair. If either is missing for the device's name, both
    // are taken from the default, so that the actions of one device are never shown with the icons
    // of another.
    if (m_pGameConfig == nullptr || m_pPlatformConfig == nullptr) {
      m_pGameConfig = configurations->FindGameConfiguration(fallback, m_Info.selector);
      m_pPlatformConfig = configurations->FindPlatformConfiguration(fallback);
    }
  }
  if (m_pGameConfig != nullptr && m_pPlatformConfig != nullptr) {
    m_pGameConfig->GetActions(m_Actions);
    m_Info.iconLibrary = ControllerText(m_pPlatformConfig->GetIconLibrary());
    m_Info.controllerIconLibrary = ControllerText(m_pPlatformConfig->GetControllerIconLibrary());
    m_Info.controllerLogo = ControllerText(m_pPlatformConfig->GetControllerLogo());
    const int count = std::min(m_pGameConfig->GetActionCount(), m_Actions.Count());
    for (int i = 0; i < count; ++i) {
      const KIV::SInputAction* action = ActionOf(m_Actions[i]);
      // Actions without an entry in the player's map are left out, so a row's index is not its
      // action number. Code that starts from a row has to go through row.action.
      if (action == nullptr) continue;
      if (m_Info.keyRows.IsEmpty()) {
        const KIV::SInputData* first = action->GetBinding(0);
        Screens::OptionsPageLog().Info("the controller page's first row takes \"%s\"",
                                       first != nullptr && first->m_szName != nullptr ? first->m_szName : "");
      }
      ControllerKeyRow row;
      row.action = static_cast<KIV::int16>(m_Actions[i]);
      row.actionNamesTextKey = m_pGameConfig->GetActionNamesTextEntry();
      char description[96];
      // The description's text key is the action names' key with a suffix: "KEYS" would give
      // "KEYS_DESC". A result longer than 95 characters is cut off to fit the buffer.
      std::snprintf(description, sizeof description, "%s_DESC", m_pGameConfig->GetActionNamesTextEntry());
      row.descriptionTextKey = description;
      row.reassignable = m_pGameConfig->IsReassignable(m_Actions[i]);
      FillRow(row, action->GetBinding(0));
      m_Info.keyRows.PushBack(row);
    }
  }
  Screens::OptionsPageLog().Info("the controller page lists %d action(s) of the device %d, %d device(s) offered",
                                 m_Info.keyRows.Count(), static_cast<int>(m_Info.selectedDevice), m_Info.deviceRows.Count());
  // The wheel flag may have changed with the device, so the extra button is brought in line before
  // the view is told to refresh.
  UpdateExtraButton();
  ProcessAction(ActionName("REFRESH"), KIV::GVariant(), CObjectId());
}

void ControllerOptionsController::OnEnter() {
  Screens::SubscribeProgressEvent(m_DeviceMoves, this, Screens::kProgressChanged, &ControllerOptionsController::OnDeviceMoved);
  ShowSelectorAt(SelectedPosition());
}

// Position of the selected device in the selector. A device missing from the list gets the place
// its key implies: 0 for the keyboard, else key + 1, so pad 2 gives 3.
KIV::int32 ControllerOptionsController::SelectedPosition() const {
  for (const ControllerDeviceRow& row : m_Info.deviceRows) {
    if (row.deviceKey == m_Info.selectedDevice) return row.position;
  }
  return m_Info.selectedDevice == InputDeviceBinding::kKeyboardDevice ? 0 : m_Info.selectedDevice + 1;
}

void ControllerOptionsController::ShowSelectorAt(KIV::int32 position) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kControllerDeviceView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "DevicePosition", static_cast<int>(position));
}

// Turns a move of the device selector into a change of device. Moves during an edit are ignored,
// as are values that aren't finite, which lround can't turn into a usable number.
void ControllerOptionsController::OnDeviceMoved(Widgets::ProgressEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "DEVICE") || !std::isfinite(param.m_fValue) || m_Info.editing) return;
  const KIV::int32 current = SelectedPosition();
  const KIV::int32 wanted = static_cast<KIV::int32>(std::lround(param.m_fValue));
  if (wanted == current) return;
  // The selector runs over the devices offered (the connected ones), the next one that way.
  const KIV::int32 step = wanted > current ? 1 : -1;
  const ControllerDeviceRow* chosen = nullptr;
  // Starts at the wanted position and goes on in the direction of the move until a row is found or
  // the range ends. Without a keyboard the rows begin at 1: moving from 1 to 0 finds no row, the
  // next step is -1, and the selector is put back on 1.
  for (KIV::int32 position = wanted; position >= 0 && position < kDeviceSlots && chosen == nullptr; position += step) {
    for (const ControllerDeviceRow& row : m_Info.deviceRows) {
      if (row.position == position) chosen = &row;
    }
  }
  if (chosen == nullptr) {
    ShowSelectorAt(current);
    return;
  }
  // "DEVICE_CHANGED" takes the device's key + 1 (0 the keyboard): with a pad missing before it, a
  // row's place in the list is not its key's.
  const KIV::int32 device = chosen->deviceKey;
  // Key and position are copied now because "DEVICE_CHANGED" rebuilds the device rows, after which
  // chosen would point into a cleared list. For a pad with key 1 as the sole pad beside the
  // keyboard, the position is 1 but the argument is 2, which OnAction turns back into key 1.
  const KIV::int32 shownAt = chosen->position;
  KIV::GVariant argument;
  argument.SetInt(device == InputDeviceBinding::kKeyboardDevice ? 0 : device + 1);
  ProcessAction(ActionName("DEVICE_CHANGED"), argument, CObjectId());
  ShowSelectorAt(shownAt);
}

// Switches the command buttons for the time of an edit. The flag is set before the listeners are
// notified, so one that asks IsNavButtonEnabled in answer gets the new state. The extra button
// follows the wheel flag, not this argument.
void ControllerOptionsController::SetNavigation(bool enabled) {
  m_bCommandButtonsEnabled = enabled;
  UpdateExtraButton();
  // The page's command buttons are its view's inputs (BACK, OK, START and the first extra button):
  // the view's input goes off with them. The capture reads the devices, not the view.
  ActionRequest request = QueryDefaultProvider(Widgets::ViewActionId(Widgets::kSetInputEnabledAction));
  if (request.IsValid()) {
    KIV::GVariant on;
    on.SetBool(enabled);
    request.AddArgument(on);
    request.Send();
  }
  Screens::OptionsPageLog().Info("the controller page's buttons are %s", enabled ? "on again" : "off while a key is awaited");
  NotifyListeners(CObjectId(enabled ? "NAVBAR_ENABLE" : "NAVBAR_DISABLE"), 0, 0, CObjectId());
}

void ControllerOptionsController::UpdateExtraButton() { m_bExtraButtonEnabled = m_Info.wheel; }

// "PCBTN_extra2" has its own flag, the four command buttons share one, and a null or unknown name
// counts as disabled.
bool ControllerOptionsController::IsNavButtonEnabled(const char* name) const {
  if (name == nullptr) return false;
  if (std::strcmp(name, "PCBTN_extra2") == 0) return m_bExtraButtonEnabled;
  for (const char* command : {"PCBTN_back", "PCBTN_confirm", "PCBTN_extra1", "PCBTN_start"}) {
    if (std::strcmp(name, command) == 0) return m_bCommandButtonsEnabled;
  }
  return false;
}

// Handles the page's requests by name; a name not listed here is ignored. Several branches call
// ProcessAction again with "REFRESH", which has no branch of its own and so can't loop back into a
// rebuild.
void ControllerOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  const char* action = name.c_str();
  if (ControllerActionIs(action, "VIEW_DISPLAYED")) {
    UpdateExtraButton();
  } else if (ControllerActionIs(action, "START_EDIT")) {
    m_Info.editedRow = argument.GetInt();
    if (m_Info.editing) return;
    m_Info.editing = true;
    m_Info.refreshing = true;
    // Disarmed, so the first PollCapture records what is held down at that moment and doesn't take
    // it for the new binding.
    m_bArmed = false;
    SetNavigation(false);
    ProcessAction(ActionName("REFRESH"), KIV::GVariant(), CObjectId());
  } else if (ControllerActionIs(action, "DEVICE_CHANGED")) {
    m_Info.modified = true;
    m_Info.announce = true;
    const KIV::int32 position = argument.GetInt();
    // The argument is 0 for the keyboard and key + 1 for a pad, so 3 selects pad 2. The selected
    // device has to be set before RebuildRows, which looks up the name and configurations by it.
    m_Info.selectedDevice = position == 0 ? InputDeviceBinding::kKeyboardDevice : position - 1;
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(m_Info.selectedDevice);
    InputDeviceObserver::GetInstance()->RestoreSavedDevice();
    Screens::OptionsPageLog().Info("the device %d is chosen: its bindings are now the player's", static_cast<int>(m_Info.selectedDevice));
    RebuildRows();
  } else if (ControllerActionIs(action, "DLG_RESET_YES")) {
    m_Info.modified = true;
    m_Info.announce = true;
    SwapInputDevices(m_Info.selectedDevice, PlayerMap());
    RebuildRows();
    const KIV::SInputAction* first = !m_Info.keyRows.IsEmpty() ? ActionOf(m_Info.keyRows[0].action) : nullptr;
    const KIV::SInputData* input = first != nullptr ? first->GetBinding(0) : nullptr;
    Screens::OptionsPageLog().Info("the device %d has its default bindings again: the action %d takes \"%s\"",
                                   static_cast<int>(m_Info.selectedDevice), first != nullptr ? static_cast<int>(m_Info.keyRows[0].action) : -1,
                                   input != nullptr && input->m_szName != nullptr ? input->m_szName : "");
  } else if (ControllerActionIs(action, "SAVE_AND_EXIT")) {
    Screens::OptionsPageLog().Info("the controller page keeps its bindings");
    if (CVEKSettings* settings = CVEKSettings::GetInstance()) {
      // The bindings are already in the input manager, so keeping them needs no copying here; the
      // settings are marked as changed before Apply is called.
      settings->Snapshot().changed = 1;
      settings->Apply();
    }
  } else if (ControllerActionIs(action, "DO_CANCEL_MODIFICATIONS")) {
    // The cancel is refused during an edit and also in the frame that ended it, when the input
    // just captured could be the cancel button itself.
    if (m_Info.editing || m_bEditEnded) return;
    if (!m_Info.modified) {
      SendAction(Screens::kBackLabel);
    } else if (!ShowDialog("LOSE_CHANGES_DLG")) {
      // The page's state asks with its own dialog when it has one of that name; else the label goes on.
      SendAction("LOSE_CHANGES_DLG");
    }
  } else if (ControllerActionIs(action, "DLG_LOSE_YES")) {
    // The backups cover every slot, so changes made to several devices during the visit are all
    // undone, not just those of the selected one.
    RestoreMaps();
    Screens::OptionsPageLog().Info("the controller page gives up its changes: every device's bindings are back");
    m_Info.modified = false;
    m_Info.announce = false;
    if (m_Info.selectedDevice != m_Info.openingDevice) {
      RefreshDevice();
      KIV::int32 back = m_Info.openingDevice;
      // The device the page opened with may have been unplugged since; the keyboard is then
      // selected in its place.
      if (InputDeviceObserver::GetInstance()->FindEntry(back) == nullptr) back = InputDeviceBinding::kKeyboardDevice;
      m_Info.selectedDevice = back;
      CZL_InputDeviceSwitcher::GetInstance()->SwapTo(back);
      InputDeviceObserver::GetInstance()->RestoreSavedDevice();
    }
    SendAction(Screens::kBackLabel);
  } else if (ControllerActionIs(action, "SAVE_OLD_CHANGES_NO")) {
    Screens::OptionsPageLog().Info("the controller page no longer counts its changes");
    // Just the flags are cleared. The bindings stay as they are now, since RestoreMaps is not
    // called.
    m_Info.modified = false;
    m_Info.announce = false;
    RebuildRows();
  } else if (ControllerActionIs(action, "RETRY_NO_DEVICE")) {
    Screens::OptionsPageLog().Info("the controller page looks for its device again");
    RebuildRows();
  } else if (ControllerActionIs(action, "ADVANCED_SETTINGS")) {
    // The extra button opens the controller's further settings, and only a wheel has them. Never
    // while a key is awaited: the press is then the capture's.
    if (!m_bExtraButtonEnabled || m_Info.editing || m_bEditEnded) {
      Screens::OptionsPageLog().Info("the controller page offers no further settings for the device %d",
                                     static_cast<int>(m_Info.selectedDevice));
      return;
    }
    Screens::OptionsPageLog().Info("the controller page opens the wheel's further settings");
    SendAction("ADVANCED_SETTINGS");
  }
}

// Passes the navigation bar's cancel on as a page action, so it meets the same edit and
// unsaved-changes checks in OnAction.
void ControllerOptionsController::OnNavBarEvent(const CObjectId& id) {
  if (id == CObjectId("DO_CANCEL_MODIFICATIONS")) {
    ProcessAction(ActionName("DO_CANCEL_MODIFICATIONS"), KIV::GVariant(), CObjectId());
  }
}

void ControllerOptionsController::Update(float frameTime) {
  (void)frameTime;
  // The mark lasts from the end of an edit until the next Update, long enough for OnAction to
  // refuse a cancel or a further-settings press in between.
  m_bEditEnded = false;
  if (!m_Info.editing) return;
  if (PollCapture()) {
    m_bEditEnded = true;
    SetNavigation(true);
  }
}

// Ends an edit without touching a binding and without a refresh, which the device handlers do
// themselves. It has to restore the buttons here because Update returns early once editing is
// false.
void ControllerOptionsController::EndEditQuietly() {
  const bool wasEditing = m_Info.editing;
  m_Info.editing = false;
  m_Info.refreshing = false;
  m_bArmed = false;
  // An edit a device ended gives the page its buttons back too: else BACK and START stayed dead.
  if (wasEditing) SetNavigation(true);
}

// Advances the capture by one frame and returns true when the edit is over. The stages run in this
// order: note what is held, wait for a new press, wait for its release, then apply it. Waiting for
// the release keeps the press from acting on the page once its buttons are back.
bool ControllerOptionsController::PollCapture() {
  // The player's pad is looked up on every call, so a change during the edit moves the capture to
  // the right map.
  if (auto* profiles = Screens::FindPageModule<IPlayerProfileModule>(GetMacroController())) m_iPlayerMap = profiles->GetFirstPad();
  KIV::CInputManager* input = Input();
  const int map = input != nullptr ? input->FindActionMap(kGameActionMapName, PlayerMap()) : -1;
  // Without a map or a valid row there is nothing to bind, so the edit ends with no change.
  if (map < 0 || !Screens::IsRowOf(m_Info.editedRow, m_Info.keyRows.Count())) {
    FinishEdit(false);
    return true;
  }
  const int device = input->GetMainPhysicalDevice(map);
  const bool keyboard = input->GetDeviceType(map) == KIV::kInputDeviceTypeKeyboard;
  const int first = keyboard ? 0 : kControllerFirstPadCode;
  const int last = keyboard ? KIV::kInputCodeCount - 1 : kControllerLastPadCode;
  const int edited = m_Info.keyRows[m_Info.editedRow].action;
  if (!m_bArmed) {
    // What is down when the edit starts (the button that started it) waits to be released.
    m_bArmed = true;
    m_iConflictingRow = -1;
    m_HeldActions.clear();
    m_HeldInputs.clear();
    m_CapturedInputs.clear();
    if (IsReassignable(edited)) {
      for (const ControllerKeyRow& row : m_Info.keyRows) {
        if (row.reassignable && IsActionActive(row.action)) m_HeldActions.push_back(row.action);
      }
    }
    for (int code = first; code <= last; ++code) {
      if (input->GetInputState(device, code) > kPressThreshold) m_HeldInputs.push_back(code);
    }
    return false;
  }
  // A row's action was pressed earlier; once it is released, FinishEdit swaps that row's inputs
  // with the edited row's.
  if (m_iConflictingRow >= 0) {
    if (IsActionActive(m_Info.keyRows[m_iConflictingRow].action)) return false;
    FinishEdit(true);
    return true;
  }
  if (!m_CapturedInputs.empty()) {
    if (input->GetInputState(device, m_CapturedInputs.front()) > kPressThreshold) return false;
    // An input seen down before its action became active (pressed within the frame) is still another
    // action's: a binding never ends up on two actions.
    const int holder = RowBoundTo(m_CapturedInputs.front());
    // When the input belongs to a row and either action is fixed, the press is dropped and the
    // wait goes on. Otherwise holder decides what FinishEdit does: a row index leads to a swap, -1
    // to a plain assignment.
    if (holder >= 0 && !(IsReassignable(m_Info.keyRows[holder].action) && IsReassignable(edited))) {
      m_CapturedInputs.clear();
      return false;
    }
    m_iConflictingRow = holder;
    FinishEdit(true);
    return true;
  }
  // Held actions and inputs leave their lists when released, so the button that started the edit
  // can be chosen too, by letting it go and pressing it again.
  m_HeldActions.erase(std::remove_if(m_HeldActions.begin(), m_HeldActions.end(),
                                     [this](int action) { return !IsActionActive(action); }),
                      m_HeldActions.end());
  m_HeldInputs.erase(std::remove_if(m_HeldInputs.begin(), m_HeldInputs.end(),
                                    [&](int code) { return input->GetInputState(device, code) <= kPressThreshold; }),
                     m_HeldInputs.end());
  for (int i = 0; i < m_Info.keyRows.Count(); ++i) {
    const int action = m_Info.keyRows[i].action;
    if (!IsActionActive(action) ||
        std::find(m_HeldActions.begin(), m_HeldActions.end(), action) != m_HeldActions.end()) {
      continue;
    }
    // A press of an action that cannot be reassigned is ignored; the page keeps waiting.
    if (IsReassignable(action) && IsReassignable(edited)) m_iConflictingRow = i;
    return false;
  }
  bool selectedListed = false;
  for (const ControllerDeviceRow& row : m_Info.deviceRows) selectedListed = selectedListed || row.deviceKey == m_Info.selectedDevice;
  for (int code = first; code <= last; ++code) {
    if (std::find(m_HeldInputs.begin(), m_HeldInputs.end(), code) != m_HeldInputs.end()) continue;
    if (input->GetInputState(device, code) <= kPressThreshold) continue;
    if (!selectedListed) {
      // The device went away during the edit: nothing changes.
      m_Info.modified = false;
      m_Info.announce = false;
      m_Info.editing = false;  // the buttons come back with the edit's end (Update)
      m_bArmed = false;
      m_Info.refreshing = true;
      ProcessAction(ActionName("REFRESH"), KIV::GVariant(), CObjectId());
      m_Info.refreshing = false;
      return true;
    }
    // One input is taken, the lowest code newly pressed. If codes 10 and 12 go down in the same
    // frame, 10 is captured. It is applied in a later frame, after its release.
    m_CapturedInputs.push_back(code);
    return false;
  }
  return false;
}

// Finds the first other row whose action has the code among its bindings, or -1. All bindings of
// an action are searched, not just the first one shown in the row. The edited row is skipped, so
// choosing its own input again is no conflict.
int ControllerOptionsController::RowBoundTo(int code) const {
  for (int i = 0; i < m_Info.keyRows.Count(); ++i) {
    if (i == m_Info.editedRow) continue;
    const KIV::SInputAction* action = ActionOf(m_Info.keyRows[i].action);
    if (action == nullptr) continue;
    for (const KIV::SInputData* bound : action->m_bindings) {
      if (bound != nullptr && bound->m_iCode == code) return i;
    }
  }
  return -1;
}

// Applies the capture if there is one, then closes the edit. With changed false the flags for
// modified and announce stay as they were. The command buttons are not restored here: Update does
// that when PollCapture returns true.
void ControllerOptionsController::FinishEdit(bool changed) {
  if (changed) {
    m_Info.modified = true;
    m_Info.announce = true;
    m_Info.refreshing = true;
    if (m_iConflictingRow >= 0) {
      SwapBindings();
    } else {
      AssignCapturedInput();
    }
  }
  m_Info.editing = false;
  m_bArmed = false;
  // Sent after the rows are updated and editing is cleared, but while refreshing is still set, so
  // the view reads the final state and can tell this refresh by the flag.
  ProcessAction(ActionName("REFRESH"), KIV::GVariant(), CObjectId());
  m_Info.refreshing = false;
}

void ControllerOptionsController::AssignCapturedInput() {
  KIV::CInputManager* input = Input();
  const int map = input != nullptr ? input->FindActionMap(kGameActionMapName, PlayerMap()) : -1;
  if (map < 0 || m_CapturedInputs.empty()) return;
  const int type = input->GetDeviceType(map) == KIV::kInputDeviceTypeKeyboard ? KIV::kInputDeviceTypeKeyboard
                                                                              : KIV::kInputDeviceTypePad;
  std::vector<const KIV::SInputData*> inputs;
  for (int code : m_CapturedInputs) {
    // Codes without input data for the device's type are dropped. If none is left, the method
    // returns and the old binding stays.
    if (const KIV::SInputData* data = KIV::FindInputData(code, type)) inputs.push_back(data);
  }
  m_CapturedInputs.clear();
  if (inputs.empty()) return;
  ControllerKeyRow& row = m_Info.keyRows[m_Info.editedRow];
  // The row is refilled only after the input manager accepts the change, so on a refusal it goes
  // on showing the binding that still applies.
  if (!input->ChangeInputAction(kGameActionMapName, GetTableCell(row.action, m_Info.selector).ToUInt64(), PlayerMap(),
                                inputs.data(), static_cast<int>(inputs.size()))) {
    return;
  }
  FillRow(row, inputs.front());
  Screens::OptionsPageLog().Info("the action %d now takes the input \"%s\"", static_cast<int>(row.action),
                                 inputs.front()->m_szName != nullptr ? inputs.front()->m_szName : "");
}

// Exchanges all inputs of two actions, so neither is left without one unless the other had none.
// The conflict index is reset first, so a swap that returns early isn't tried again.
void ControllerOptionsController::SwapBindings() {
  KIV::CInputManager* input = Input();
  const int conflicting = m_iConflictingRow;
  m_iConflictingRow = -1;
  if (input == nullptr || !Screens::IsRowOf(conflicting, m_Info.keyRows.Count())) return;
  ControllerKeyRow& edited = m_Info.keyRows[m_Info.editedRow];
  ControllerKeyRow& other = m_Info.keyRows[conflicting];
  const KIV::SInputAction* editedAction = ActionOf(edited.action);
  const KIV::SInputAction* otherAction = ActionOf(other.action);
  if (editedAction == nullptr || otherAction == nullptr || editedAction == otherAction) return;
  // Both lists are copied before the first change. If the edited action has A and the other has B,
  // the first call gives B to the edited one; the second needs the A that the edited action no
  // longer holds.
  const std::vector<const KIV::SInputData*> editedInputs = editedAction->m_bindings;
  const std::vector<const KIV::SInputData*> otherInputs = otherAction->m_bindings;
  input->ChangeInputAction(kGameActionMapName, editedAction->m_uId, PlayerMap(), otherInputs.data(),
                           static_cast<int>(otherInputs.size()));
  input->ChangeInputAction(kGameActionMapName, otherAction->m_uId, PlayerMap(), editedInputs.data(),
                           static_cast<int>(editedInputs.size()));
  FillRow(edited, otherInputs.empty() ? nullptr : otherInputs.front());
  FillRow(other, editedInputs.empty() ? nullptr : editedInputs.front());
  const auto nameOf = [](const std::vector<const KIV::SInputData*>& inputs) {
    return !inputs.empty() && inputs.front()->m_szName != nullptr ? inputs.front()->m_szName : "";
  };
  Screens::OptionsPageLog().Info("the actions %d and %d swap their inputs: \"%s\" and \"%s\"", static_cast<int>(edited.action),
                                 static_cast<int>(other.action), nameOf(otherInputs), nameOf(editedInputs));
}

void ControllerOptionsController::OnDeviceConnected(const InputDeviceEntry& entry) {
  EndEditQuietly();
  RefreshDevice();
  // If the new device is the selected one, no question is asked. For another one, announce is
  // cleared before asking, so the question comes at most once until a further change sets the flag
  // again.
  if (!(entry.name == m_Info.deviceName)) {
    const bool announce = m_Info.announce;
    m_Info.announce = false;
    // As with the lose-changes question: the state's own dialog of that name asks, else the label goes on.
    if (announce) {
      Screens::OptionsPageLog().Info("a new device is announced while the page holds changes");
      if (!ShowDialog("SHOW_NEW_DEVICE_DLG")) SendAction("SHOW_NEW_DEVICE_DLG");
    }
  }
  // Follows EndEditQuietly, so no capture still points at a row index while the rows are replaced.
  RebuildRows();
}

// Renews the device list but keeps the key rows and the selected device. The page can so find the
// same device when it is plugged in again.
void ControllerOptionsController::OnDeviceDisconnected(const InputDeviceEntry& entry) {
  (void)entry;
  EndEditQuietly();
  RefreshDevice();
  ProcessAction(ActionName("REFRESH"), KIV::GVariant(), CObjectId());
  bool listed = false;
  for (const ControllerDeviceRow& row : m_Info.deviceRows) listed = listed || row.deviceKey == m_Info.selectedDevice;
  if (listed) return;
  // The chosen device went away: the page asks for it back; "RETRY_NO_DEVICE" looks again.
  Screens::OptionsPageLog().Info("the device %d is gone: the page asks for it", static_cast<int>(m_Info.selectedDevice));
  if (!ShowDialog("NO_DEVICE_DLG")) SendAction("NO_DEVICE_DLG");
}

// Counts the keyboard as one and adds each connected pad with an index below padCount: the
// keyboard and two pads give 3. A null input manager gives 0.
int ControllerOptionsController::CountConnectedDevices(const KIV::CInputManager* input, int padCount) {
  if (input == nullptr) return 0;
  int count = input->IsDeviceConnected(KIV::kInputDeviceKindKeyboard, 0) ? 1 : 0;
  for (int i = 0; i < padCount; ++i) {
    if (input->IsDeviceConnected(KIV::kInputDeviceKindPad, i)) ++count;
  }
  return count;
}
