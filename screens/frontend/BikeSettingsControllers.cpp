/*
 * Runs the bike set-up pages and the repair page, moving data between the data views, the player's
 * choices and the running race. The hub turns a selected row into an action and can restore a
 * default set-up. A category page edits player 0's preset in place and hands it on when applied.
 * The slots page copies presets between the choices and the saved slots, and a save waits for a
 * name that Update picks up from the text dialog. The repair page trades session time for mending
 * the bike, at a price worked out from values stored when the page opens.
 */
#include "screens/frontend/BikeSettingsControllers.h"

#include <string>

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/dialogs/DialogManager.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "libs/gamelib/elements/SessionRaceElements.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/CommonHelpers.h"
#include "screens/common/TextInputDialog.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"

namespace {

const KIV::LogContext& BikeSetupLog() {
  static const KIV::LogContext log("/UI/SCREENS/BIKE_SETTINGS");
  return log;
}

constexpr const char* kBikeHubView = "BikeSettingsDataView";
constexpr const char* kBikeContentView = "BikeSettingsContentDataView";
constexpr const char* kBikeHubList = "BikeSettingsButtons";
constexpr const char* kVehicleSettingsView = "VehicleSettingsDataView";
constexpr const char* kSlotsView = "BikeSettingsSaveLoadListDataView";
constexpr const char* kSlotsList = "SaveItems";
constexpr const char* kRepairView = "BikeRepairDataview";

bool BikeActionIs(const ViewController::ActionName& name, const char* text) { return name.Equals(text); }

// The player 0's rider, when the choices name one the database knows.
const DB::IPilot* BikeSetupRider(IPlayerChoices* choices) {
  return choices != nullptr ? GameData::FindPilot(choices->GetPilotId(0)) : nullptr;
}

// The int child of the view named by the id; null when there is none of that type.
Widgets::DataView::WrappedProperty<int>* BikeSetupIntChild(Widgets::DataView::IModel* view, const CObjectId& id) {
  Widgets::DataView::IModel* child = view != nullptr ? view->GetChild(id) : nullptr;
  // The type id has to match before the cast below is valid; a child holding another type, a float
  // for instance, is treated like a missing one.
  if (child == nullptr || child->GetValueTypeId() != Widgets::DataView::ValueTraits<int>::TypeId()) return nullptr;
  return static_cast<Widgets::DataView::WrappedProperty<int>*>(child);
}

// The text the texts manager builds for the entry; null without a manager or a text.
const char16_t* BikeSetupBuiltText(TextLib::TextEntry& entry) {
  TextsManager* texts = TextLib::GetTextsManager();
  const char16_t* built = texts != nullptr ? texts->GetBuiltText(&entry) : nullptr;
  return built != nullptr && built[0] != u'\0' ? built : nullptr;
}

// Leaves the field as it was when no text can be built, so a caller that must not keep old
// contents has to clear the field beforehand, as SaveUnderName does.
void BikeSetupCopyBuilt(char16_t (&field)[GameData::DynamicPreset::kTextSize], const TextLib::TextEntry& source) {
  // Building needs an entry it may change, while the source is often a database record, so a copy
  // is built instead.
  TextLib::TextEntry entry = source;
  if (const char16_t* text = BikeSetupBuiltText(entry)) GameData::DynamicPreset::CopyText(field, text);
}

// Wraps a finished text for a row; the slot headers are stored as plain characters and have no
// text key to look up.
TextLib::TextEntry BikeSetupLiteral(const char16_t* text) {
  TextLib::TextEntry entry;
  entry.SetLiteral(text);
  return entry;
}

}  // namespace

// ---- the hub

const char* const BikeSettingsController::kCategories[kCategoryCount] = {"Suspensions", "Handlebar", "TCS", "Gears",
                                                                         "Brakes",      "Tyres",     "Data"};

const ClassID& BikeSettingsController::StaticClassId() {
  static const Screens::PageClassId id("BikeSettingsController");
  return id;
}

void BikeSettingsController::OnEnter() {
  Screens::SubscribeListEvent(m_selected, this, Screens::kListItemSelected, &BikeSettingsController::OnItemSelected);
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  m_pSelections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kBikeHubView)) {
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "SaveAvailable", true);
    KIV::GVariant focus;
    // Picks up the category index that OnAction stored when the player left for a category, so
    // that the same entry has the focus on return: "Gears" was stored as 3 and arrives as 3. The
    // value is removed once used, so it counts for one return only. A missing, non-integer or
    // negative value leaves the view's focus alone.
    if (m_pSelections != nullptr && m_pSelections->GetValue(CObjectId(kFocusKey), focus) &&
        focus.GetType() == KIV::kVariantInt && focus.GetInt() >= 0) {
      Screens::SetValue(view, "CurrentFocus", static_cast<unsigned int>(focus.GetInt()));
      m_pSelections->RemoveValue(CObjectId(kFocusKey));
      BikeSetupLog().Info("the hub shows category %d again", static_cast<int>(focus.GetInt()));
    }
  }
  FillBike();
}

// Follows the rider to the vehicle record and that to its constructor. A break before the vehicle
// leaves the view untouched; an unknown constructor costs only the logo, which then stays as it
// was.
void BikeSettingsController::FillBike() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kBikeContentView);
  const DB::IPilot* rider = BikeSetupRider(m_pChoices);
  if (view == nullptr || rider == nullptr) return;
  const DB::Vehicle* vehicle = DB::FindVehicle(rider->GetVehicleId());
  if (vehicle == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "BikeImage", vehicle->m_ConstructorBike);
  Screens::SetValue(view, "BikeName", vehicle->m_Name);
  if (const DB::VehiclesConstructor* maker = DB::FindVehiclesConstructor(vehicle->m_VehiclesConstructor)) {
    Screens::SetValue(view, "ConstructorLogo", maker->m_Manufacturer);
  }
}

void BikeSettingsController::OnItemSelected(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, kBikeHubList)) return;
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(Screens::FindDataView(kBikeHubView), kBikeHubList);
  // The row comes from the event, so it is checked against the rows the model has now; a negative
  // one would turn into a huge index in the unsigned cast below.
  if (items == nullptr || !Screens::IsRowOf(param.m_iItem, static_cast<int>(items->GetCount()))) return;
  KIV::TString<char> response;
  if (!Screens::ReadValueAt(items->GetItem(static_cast<unsigned>(param.m_iItem)), "Response", response)) return;
  if (response.IsEmpty()) return;
  KIV::GVariant none;
  // A selected row ends in the same handler as any other action, so a row whose Response is "TCS"
  // is handled exactly like an action of that name.
  OnAction(ActionName(response.c_str()), none);
}

void BikeSettingsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (BikeActionIs(name, "DEFAULT_SETTINGS_YES")) {
    RestoreDefaultSettings();
    return;
  }
  // The position in kCategories is what gets remembered as the focus, so the order of that table
  // has to agree with what the view's "CurrentFocus" counts. A name found in no entry is ignored.
  for (int i = 0; i < kCategoryCount; ++i) {
    if (!BikeActionIs(name, kCategories[i])) continue;
    BikeSetupLog().Info("category \"%s\" chosen", kCategories[i]);
    if (m_pSelections != nullptr) {
      KIV::GVariant index;
      index.SetInt(i);
      m_pSelections->SetValue(CObjectId(kFocusKey), index);
    }
    return;
  }
}

// Every check that returns false comes before the first write, so a failed restore leaves the
// player's preset as it was.
bool BikeSettingsController::RestoreDefaultSettings() {
  if (m_pChoices == nullptr) return false;
  const CObjectId trackId = m_pChoices->GetTrackId();
  if (DB::FindTrack(trackId) == nullptr) return false;
  // Ideal settings are keyed by the track and the condition the weather is linked to, not by the
  // weather itself, so the weather is translated first.
  const CObjectId& condition = DB::GetWeatherConditionLinkedId(m_pChoices->GetCurrentWeather());
  const CObjectId& key = DB::GetTrackIdealSettingsId(trackId, condition);
  if (key == CObjectId() || key.IsEmpty()) return false;
  const DB::IIdealSettings* found = nullptr;
  // A preset that the settings module holds under this key takes precedence; the game data's own
  // is looked up only when there is none.
  if (auto* saved = Screens::FindPageModule<IDefaultGlobalVehicleSettingsModule>(m_pMacroController)) {
    found = saved->FindPreset(key);
  }
  if (found == nullptr) found = GameData::FindIdealSettings(key);
  if (found == nullptr) return false;
  GameData::DynamicPreset current;
  // Starts from the player's present preset so that whatever AssignFrom leaves alone is kept;
  // without one, a newly constructed preset is filled.
  if (const GameData::DynamicPreset* own = m_pChoices->GetPlayerPreset(0)) current = *own;
  current.AssignFrom(*found);
  // The copy may have started out flagged empty, and the slots page refuses to list, load or
  // delete a preset with that flag, so it is lowered now that there are values.
  current.SetEmpty(false);
  m_pChoices->SetPlayerPreset(current, 0);
  // In the menus there is no bike yet: the race starts with the current set-up.
  if (auto* box = Screens::FindPageModule<IVehicleBoxSettingsModule>(m_pMacroController)) {
    // Reads the preset back from the choices, so that the bike gets the stored one and not the
    // local copy, which ends with this function.
    box->ApplySetUp(m_pChoices->GetPlayerPreset(0), 0);
  }
  BikeSetupLog().Info("default set-up %016llX restored", static_cast<unsigned long long>(key.ToUInt64()));
  return true;
}

// ---- one category

const ClassID& BikeComponentSettingsController::StaticClassId() {
  static const Screens::PageClassId id("BikeComponentSettingsController");
  return id;
}

// The four subscriptions call into this object, so they are given up before its members go.
BikeComponentSettingsController::~BikeComponentSettingsController() {
  m_changed.Leave();
  m_selected.Leave();
  m_changeStart.Leave();
  m_progress.Leave();
}

void BikeComponentSettingsController::OnEnter() {
  using Self = BikeComponentSettingsController;
  Screens::SubscribeListEvent(m_changed, this, Screens::kListItemChanged, &Self::OnListChanged);
  Screens::SubscribeListEvent(m_selected, this, Screens::kListItemSelected, &Self::OnListSelected);
  Screens::SubscribeListEvent(m_changeStart, this, "UI/LIST/ITEM_CHANGED_START", &Self::OnFocusChanged);
  Screens::SubscribeProgressEvent(m_progress, this, Screens::kProgressChanged, &Self::OnProgressChanged);
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  if (m_pChoices != nullptr) {
    // This pointer is the player's own preset, not a copy: ChangeValue writes straight into it,
    // before anything is applied.
    m_pSetup = m_pChoices->GetPlayerPreset(0);
    Fill();
  }
  // Raised only after Fill, so a change event that comes in while the view is being filled is
  // turned away by ChangeValue and does not count as an edit by the player.
  m_active = true;
}

// A setting's id is also the id of the view's child that shows it, and ChangeValue relies on the
// same match in the other direction. Settings without an integer child are passed over, so the
// view may show fewer settings than the preset holds.
void BikeComponentSettingsController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kVehicleSettingsView);
  if (view == nullptr || m_pSetup == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  for (KIV::uint32 i = 0; i < m_pSetup->GetCount(); ++i) {
    const DB::IIdealSettingPair* pair = m_pSetup->GetAt(i);
    if (pair == nullptr) continue;
    if (auto* property = BikeSetupIntChild(view, pair->GetId())) property->SetValue(pair->GetValue());
  }
  if (const DB::IPilot* rider = BikeSetupRider(m_pChoices)) Screens::SetValue(view, "BikeImage", rider->GetBikeImage());
}

// Cuts the fraction off towards zero: 3.9 gives 3 and -3.9 gives -3. What does not fit gives the
// lowest int32, because converting NaN, an infinity or an out-of-range float is undefined.
KIV::int32 BikeComponentSettingsController::SliderValue(float value) {
  constexpr float kLow = static_cast<float>(std::numeric_limits<KIV::int32>::min());
  constexpr float kHigh = static_cast<float>(std::numeric_limits<KIV::int32>::max());
  // The largest int32, 2147483647, has no exact float and rounds up to 2147483648, which is
  // already too big, hence >= on that side. The lowest one is a power of two and exact, so it may
  // pass.
  if (!std::isfinite(value) || value < kLow || value >= kHigh) return std::numeric_limits<KIV::int32>::min();
  return static_cast<KIV::int32>(value);
}

// Common end of the list and slider events. False means nothing was written: the page is not
// active yet, the control names no setting, or the value is the one already held. A slider moving
// from 3.2 to 3.7 gives 3 both times, so the second event stops here.
bool BikeComponentSettingsController::ChangeValue(const char* control, KIV::int32 value) {
  if (!m_active || m_pSetup == nullptr) return false;
  const CObjectId id(control != nullptr ? control : "");
  const DB::IIdealSettingPair* pair = m_pSetup->Find(id);
  if (pair == nullptr || pair->GetValue() == value) return false;
  // The first real change gives the set-up a temporary key and name, so that an edited set-up no
  // longer goes under those of the one it came from. The flag keeps this to once, until Apply
  // lowers it.
  if (!m_modified) {
    m_pSetup->SetKeyAndName(CObjectId(kTempName), u"TempSettings");
    m_modified = true;
  }
  // Showing the value is optional: without the view or a matching integer child the setting is
  // still stored below.
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kVehicleSettingsView)) {
    if (auto* property = BikeSetupIntChild(view, id)) {
      Widgets::DataView::ModelCommitGuard commit(view);
      property->SetValue(value);
    }
  }
  GameData::SetPresetSettingValue(*m_pSetup, id, value, -1);
  BikeSetupLog().Info("\"%s\" set to %d", control != nullptr ? control : "", static_cast<int>(value));
  return true;
}

void BikeComponentSettingsController::OnListChanged(Widgets::ListEventParam& param) {
  // The row index is itself the setting's value: row 2 of a list named "FrontTyres" stores 2, the
  // number IsListed takes for a wet tyre.
  ChangeValue(param.m_szName, param.m_iItem);
}

void BikeComponentSettingsController::OnProgressChanged(Widgets::ProgressEventParam& param) {
  ChangeValue(param.m_szName, SliderValue(param.m_fValue));
}

// Only the help text follows the focus; the setting itself changes in OnListChanged. When any
// lookup fails, the previous description stays.
void BikeComponentSettingsController::OnFocusChanged(Widgets::ListEventParam& param) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kVehicleSettingsView);
  if (view == nullptr || param.m_szName == nullptr) return;
  KIV::TString<char, KIV::FixedArray<char, 128>> path;
  // Row 2 of a list named "FrontTyres" reads "Support/FrontTyres/2/Id", whose identifier leads to
  // the record that holds the description.
  path.Format("Support/%s/%d/Id", param.m_szName, static_cast<int>(param.m_iItem));
  CObjectId property;
  if (!Screens::ReadValueAt(view, path.c_str(), property)) return;
  const DB::NamedDescribed* record = DB::FindVehicleSettingProperty(property);
  if (record == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "Description", record->m_Description);
}

// Confirming a row in whichever list applies the whole set-up, not just that list's setting.
void BikeComponentSettingsController::OnListSelected(Widgets::ListEventParam& param) {
  (void)param;
  if (m_active) Apply();
}

// Hands the edited set-up to the choices and, where there is a box module, to the bike. Lowering
// m_modified lets a later edit mark the set-up as temporary again. False means that there were no
// choices or no set-up, and then no action is sent.
bool BikeComponentSettingsController::Apply() {
  if (m_pChoices == nullptr || m_pSetup == nullptr) return false;
  m_pChoices->SetPlayerPreset(*m_pSetup, 0);
  // In the menus there is no bike yet: the race starts with the current set-up.
  if (auto* box = Screens::FindPageModule<IVehicleBoxSettingsModule>(m_pMacroController)) box->ApplySetUp(m_pSetup, 0);
  m_modified = false;
  BikeSetupLog().Info("the set-up of %u setting(s) applied", static_cast<unsigned>(m_pSetup->GetCount()));
  SendAction("BACK");
  return true;
}

void BikeComponentSettingsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!BikeActionIs(name, "APPLY_SETTINGS")) return;
  Apply();
  // Sent whatever Apply returned, so this action is answered even when there was no set-up to
  // apply.
  SendAction("GO_BACK");
}

// ---- the saved set-ups

const ClassID& BikeSettingsLoadSaveController::StaticClassId() {
  static const Screens::PageClassId id("BikeSettingsLoadSaveController");
  return id;
}

// The date and time entries serve as templates: SaveUnderName copies them before putting numbers
// in. The other two fill the rows of unused slots.
BikeSettingsLoadSaveController::BikeSettingsLoadSaveController(const ViewControllerCreationArgs& args)
    : ViewController(args),
      m_dateText(TextLib::TextEntry::FromKey("DATE", 0)),
      m_timeText(TextLib::TextEntry::FromKey("TIME_FORMAT_5", 0)),
      m_emptySlotText(TextLib::TextEntry::FromKey("EMPTY_SLOT", 0)),
      m_emptyText(TextLib::TextEntry::FromKey("EMPTY_STRING", 0)) {}

BikeSettingsLoadSaveController::~BikeSettingsLoadSaveController() {
  m_selectedHandler.Leave();
  // The name dialog must not answer into a page that is gone.
  if (DialogManager* dialogs = DialogManager::GetInstance()) dialogs->ForgetResponse(&m_response);
}

// Both tyres decide. Under "Wet" a set-up needs two wet tyres, under any other condition none. A
// mixed one, say front 2 and rear 1, is therefore listed under no condition, and neither is a
// set-up that is null, empty or lacks either tyre setting.
bool BikeSettingsLoadSaveController::IsListed(const GameData::DynamicPreset* setup, const CObjectId& linkedCondition) {
  if (setup == nullptr || setup->IsEmpty()) return false;
  const DB::IIdealSettingPair* front = setup->Find(CObjectId("FrontTyres"));
  const DB::IIdealSettingPair* rear = setup->Find(CObjectId("RearTyres"));
  if (front == nullptr || rear == nullptr) return false;
  constexpr KIV::int32 kWetTyre = 2;
  const bool frontWet = front->GetValue() == kWetTyre;
  const bool rearWet = rear->GetValue() == kWetTyre;
  if (linkedCondition == CObjectId("Wet")) return frontWet && rearWet;
  return !frontWet && !rearWet;
}

// The page's own condition key goes first, and the current weather steps in only when that key is
// not set. Either one is translated to its linked condition, which is what the static overload
// compares with "Wet".
bool BikeSettingsLoadSaveController::IsListed(const GameData::DynamicPreset* setup) const {
  CObjectId condition = m_conditionKey;
  if ((condition == CObjectId() || condition.IsEmpty()) && m_pChoices != nullptr) condition = m_pChoices->GetCurrentWeather();
  return IsListed(setup, DB::GetWeatherConditionLinkedId(condition));
}

// Puts the number in as ready text rather than as an integer, because the width matters: 7 with
// "%02d" becomes "07". A null format gives an empty text.
void BikeSettingsLoadSaveController::SetTextParameter(TextLib::TextEntry& entry, const char16_t* name,
                                                      const char16_t* format, int value) {
  KIV::TString<char16_t, KIV::FixedArray<char16_t, 64>> text;
  text.Format(format != nullptr ? format : u"", value);
  entry.SetParamText(TextLib::TextEntry::ParamName(name != nullptr ? name : u""),
                     TextLib::TextEntry::ParamText(text.c_str()));
}

void BikeSettingsLoadSaveController::OnEnter() {
  Screens::SubscribeListEvent(m_selectedHandler, this, Screens::kListItemSelected,
                              &BikeSettingsLoadSaveController::OnItemSelected);
  m_pSlots = Screens::FindPageModule<IDefaultGlobalVehicleSettingsModule>(m_pMacroController);
  if (m_pSlots != nullptr) {
    // The slot count is read only here and then bounds both SelectedSlot and Fill; the used count
    // is read again after each save and delete.
    m_slotCount = m_pSlots->GetPresetCount();
    m_usedCount = m_pSlots->GetUsedPresetCount();
  }
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  KIV::GVariant mode;
  // Without the parameter, or with one that is not a bool, the page opens to save.
  m_loadMode = GetParam("IsLoadMode", mode) && mode.GetType() == KIV::kVariantBool && mode.GetBool();
  Fill();
  BikeSetupLog().Info("the saved set-ups open to %s: %d of %d slot(s) used", m_loadMode ? "load" : "save", m_usedCount,
                      m_slotCount);
}

// m_selected is stored straight from a list event, so the range is checked here, at each use. A
// null result covers a missing slots module as well as a row beyond the slots, and callers have to
// test for it.
GameData::DynamicPreset* BikeSettingsLoadSaveController::SelectedSlot() const {
  if (m_pSlots == nullptr || m_selected < 0 || m_selected >= m_slotCount) return nullptr;
  return m_pSlots->GetPreset(m_selected);
}

void BikeSettingsLoadSaveController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kSlotsView);
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, kSlotsList);
  if (items == nullptr || m_pSlots == nullptr) return;
  // The rows are not resized to fit, so the view must bring at least one per slot: 8 rows for 10
  // slots fill nothing, while surplus rows are left untouched.
  if (static_cast<int>(items->GetCount()) < m_slotCount) {
    BikeSetupLog().Info("\"%s\" has %u row(s) for %d set-up slot(s): not filled", kSlotsList, items->GetCount(),
                        m_slotCount);
    return;
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  for (int i = 0; i < m_slotCount; ++i) {
    const GameData::DynamicPreset* slot = m_pSlots->GetPreset(i);
    const unsigned row = static_cast<unsigned>(i);
    // An unused slot gets every text field written too, so nothing from an earlier Fill stays in
    // its row.
    if (slot == nullptr || slot->IsEmpty()) {
      Screens::SetRowValue(items, row, "Name", m_emptySlotText);
      for (const char* field : {"Category", "Track", "Weather", "Date", "Time"}) {
        Screens::SetRowValue(items, row, field, m_emptyText);
      }
    } else {
      // These texts were built when the set-up was saved and are shown as stored, so a later
      // change of language does not alter them.
      const GameData::DynamicPreset::DynamicPresetData& data = slot->Data;
      Screens::SetRowValue(items, row, "Name", BikeSetupLiteral(data.Name));
      Screens::SetRowValue(items, row, "Category", BikeSetupLiteral(data.Category));
      Screens::SetRowValue(items, row, "Track", BikeSetupLiteral(data.Track));
      Screens::SetRowValue(items, row, "Weather", BikeSetupLiteral(data.Weather));
      Screens::SetRowValue(items, row, "Date", BikeSetupLiteral(data.Date));
      Screens::SetRowValue(items, row, "Time", BikeSetupLiteral(data.Time));
    }
    // Saving may go into any slot, so only load mode decides which rows are enabled; otherwise the
    // view's own state stands.
    if (m_loadMode) Screens::SetRowValue(items, row, "Enabled", IsListed(slot));
  }
}

// Takes the route of ordinary actions through ProcessAction instead of calling OnAction directly.
// This page's OnAction does not read the argument.
void BikeSettingsLoadSaveController::RunOwnAction(const char* name) {
  KIV::GVariant argument;
  argument.SetBool(true);
  ProcessAction(ActionName(name), argument, CObjectId());
}

void BikeSettingsLoadSaveController::OnItemSelected(Widgets::ListEventParam& param) {
  const bool save = Screens::IsListEventFor(param.m_szName, "BikeSettingsSaveList");
  const bool load = Screens::IsListEventFor(param.m_szName, "BikeSettingsLoadList");
  const bool erase = Screens::IsListEventFor(param.m_szName, "BikeSettingsDeleteList");
  if (!save && !load && !erase) return;
  // Kept before any action or dialog starts, because SAVE, LOAD and DELETE carry no index:
  // OnAction finds their slot through m_selected.
  m_selected = param.m_iItem;
  const GameData::DynamicPreset* slot = SelectedSlot();
  if (save) {
    // An empty slot goes straight on to the name dialog. A used one raises a question first, and
    // nothing in it has changed by then.
    if (slot != nullptr && slot->IsEmpty()) {
      RunOwnAction("SAVE");
    } else if (slot != nullptr) {
      ShowDialog("OVERRIDE_SAVE");
    }
    Fill();
  } else if (load) {
    // Tests the set-up again instead of relying on the row's "Enabled" value; a null slot is
    // refused here as well.
    if (IsListed(slot)) RunOwnAction("LOAD");
  } else if (slot != nullptr && !slot->IsEmpty()) {
    ShowDialog("DELETE_SAVE");
  }
}

// Clears the old answer first, or Update could take an earlier name for the new one. The two flags
// then start the polling in Update and hold back BACK_REQUEST until an answer is in. A used slot
// offers its present name as the text to edit.
void BikeSettingsLoadSaveController::OpenNameDialog() {
  m_response.Reset();
  m_ready = false;
  m_dialogOpen = true;
  const GameData::DynamicPreset* slot = SelectedSlot();
  Screens::ShowTextInputDialog(&m_response, "EDIT_SETTING_TITLE",
                               slot != nullptr && !slot->IsEmpty() ? slot->Data.Name : u"", "EDIT_SETTING_DESC",
                               kNameLength);
}

void BikeSettingsLoadSaveController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  GameData::DynamicPreset* slot = SelectedSlot();
  if (BikeActionIs(name, "SAVE")) {
    // Once BACK_REQUEST has been accepted the page is on its way out, so a late SAVE opens no
    // dialog.
    if (!m_leaving && slot != nullptr) OpenNameDialog();
  } else if (BikeActionIs(name, "LOAD")) {
    if (slot == nullptr || slot->IsEmpty() || m_pChoices == nullptr) return;
    m_pChoices->SetPlayerPreset(*slot, 0);
    BikeSetupLog().Info("the set-up of slot %d is the current one", m_selected);
    SendAction("BACK");
  } else if (BikeActionIs(name, "DELETE")) {
    if (slot == nullptr || slot->IsEmpty() || m_pSlots == nullptr) return;
    GameData::DynamicPreset* current = m_pChoices != nullptr ? m_pChoices->GetPlayerPreset(0) : nullptr;
    // Compared before the deletion, since the slot may no longer carry its id afterwards.
    const bool inUse = current != nullptr && current->GetId() == slot->GetId();
    if (!m_pSlots->DeletePreset(m_selected)) return;
    m_usedCount = m_pSlots->GetUsedPresetCount();
    BikeSetupLog().Info("the set-up of slot %d deleted%s", m_selected, inUse ? ", the default one is current again" : "");
    // The set-up in use is gone: the player rides the default one again.
    if (inUse) {
      // Takes the first ideal set-up of the game data, not the one for the current track and
      // weather that the hub's RestoreDefaultSettings looks for.
      if (const DB::IIdealSettings* fallback = GameData::GetIdealSettingsAt(0)) {
        GameData::DynamicPreset restored = *current;
        restored.AssignFrom(*fallback);
        restored.SetEmpty(false);
        m_pChoices->SetPlayerPreset(restored, 0);
      }
    }
    SendAction("BACK");
  } else if (BikeActionIs(name, "BACK_REQUEST")) {
    // OpenNameDialog lowers m_ready and Update raises it, so a request to leave is ignored while
    // the name dialog is open.
    if (!m_ready) return;
    SendAction("BACK");
    m_leaving = true;
  }
}

// Completes a copy of the player's current preset, header texts included, before touching the
// slot. If the slot, the choices, the slots module or the current preset is missing, nothing is
// saved.
void BikeSettingsLoadSaveController::SaveUnderName(const char16_t* name) {
  GameData::DynamicPreset* slot = SelectedSlot();
  if (slot == nullptr || m_pChoices == nullptr || m_pSlots == nullptr) return;
  const GameData::DynamicPreset* current = m_pChoices->GetPlayerPreset(0);
  if (current == nullptr) return;
  GameData::DynamicPreset saved = *current;
  // The copy still carries the header of wherever the current preset came from. Since
  // BikeSetupCopyBuilt skips a text it cannot build, an unknown track would otherwise keep the old
  // track's name.
  saved.ClearTexts();
  const CObjectId* category = m_pChoices->GetCategoryId();
  if (const DB::Category* record = category != nullptr ? DB::FindCategory(*category) : nullptr) {
    BikeSetupCopyBuilt(saved.Data.Category, record->m_Name);
  }
  if (const DB::Track* track = DB::FindTrack(m_pChoices->GetTrackId())) BikeSetupCopyBuilt(saved.Data.Track, track->m_Name);
  if (const DB::WeatherCondition* weather = DB::FindWeatherCondition(m_pChoices->GetCurrentWeather())) {
    BikeSetupCopyBuilt(saved.Data.Weather, weather->m_Name);
  }
  // The header's date and time come from the game's clock helpers: a reproducible run stamps the
  // same date on every save it makes.
  LocalDateTime local;
  GetLocalDateTime(local);
  // Works on a copy so that the member stays a template without numbers. The parameter names here
  // and for the time below have to match those in the translated texts; day 5 goes in as "05".
  TextLib::TextEntry date = m_dateText;
  SetTextParameter(date, u"Day", u"%02d", static_cast<int>(local.m_uiDay));
  SetTextParameter(date, u"Month", u"%02d", static_cast<int>(local.m_uiMonth));
  SetTextParameter(date, u"Year", u"%04d", static_cast<int>(local.m_uiYear));
  BikeSetupCopyBuilt(saved.Data.Date, date);
  TextLib::TextEntry time = m_timeText;
  SetTextParameter(time, u"hh", u"%02d", static_cast<int>(local.m_uiHour));
  SetTextParameter(time, u"min", u"%02d", static_cast<int>(local.m_uiMinute));
  SetTextParameter(time, u"ss", u"%02d", static_cast<int>(local.m_uiSecond));
  BikeSetupCopyBuilt(saved.Data.Time, time);
  GameData::DynamicPreset::CopyText(saved.Data.Name, name);
  // A refused save ends here, before the player's choices change or any action is sent.
  if (!m_pSlots->SavePresetAt(m_selected, saved, name)) return;
  {
    std::string narrow;
    // The log gets plain ASCII: each UTF-16 unit from 0x80 up becomes a question mark, so "Été" is
    // logged as "?t?". Only the log line is affected, not the saved name.
    for (const char16_t* c = name; c != nullptr && *c != 0; ++c) narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    BikeSetupLog().Info("the set-up saved into slot %d as \"%s\"", m_selected, narrow.c_str());
  }
  // The texts of the header go with the set-up into its slot.
  slot = SelectedSlot();
  if (slot != nullptr) slot->Assign(saved);
  m_usedCount = m_pSlots->GetUsedPresetCount();
  m_pChoices->SetPlayerPreset(*slot, 0);
  m_response.Reset();
  SendAction("SAVE_BIKE_SETTINGS");
  Fill();
}

// Polls the response record while the name dialog is open. An answer other than the three tested
// here leaves the flags alone, and the page goes on waiting.
void BikeSettingsLoadSaveController::Update(float frameTime) {
  (void)frameTime;
  if (!m_dialogOpen) return;
  const CObjectId answer = m_response.GetResponseId();
  if (answer == DialogResponses::kTextEntered) {
    const KIV::GVariant value = m_response.GetValue();
    // Both flags are settled before the name is looked at, so an empty name also ends the polling
    // and lets the page be left.
    m_dialogOpen = false;
    m_ready = true;
    if (value.GetType() != KIV::kVariantWString || value.GetWString().c_str()[0] == u'\0') {
      BikeSetupLog().Info("the set-up name is empty: no slot changed");
      return;
    }
    // Has the same size as the header's text fields, which is where the name ends up.
    KIV::TString<char16_t, KIV::FixedArray<char16_t, GameData::DynamicPreset::kTextSize>> name;
    name.Assign(value.GetWString().c_str());
    SaveUnderName(name.c_str());
  } else if (answer == DialogResponses::kAbort || answer == DialogResponses::kClosed) {
    // A dialog closed without an answer would otherwise keep the page from ever leaving.
    m_dialogOpen = false;
    m_ready = true;
    BikeSetupLog().Info("the set-up name dialog given up: no slot changed");
  }
}

// ---- the repair

namespace {

// The running race's parts: the first local bike's damage and the timed session's clock.
class GameBikeRepairRace : public IBikeRepairRace {
 public:
  // The parts are looked up anew on each call and no pointer is kept, so a race or bike that has
  // gone since the last call gives false, 0 or no effect instead of a stale access.
  bool HasDamageModel() override { return Damage() != nullptr; }
  bool IsDamaged() override {
    const DamageComponent* damage = Damage();
    // Either sign is enough: a bike that passes the first test but has an evaluation above 0 still
    // counts as damaged.
    return damage != nullptr && (damage->IsDamaged(0.0f) || damage->GetDamageEvaluation() > 0.0f);
  }
  float GetDamageAmount() override {
    const DamageComponent* damage = Damage();
    return damage != nullptr ? damage->GetDamageEvaluation() : 0.0f;
  }
  bool IsHeavilyDamaged() override {
    const DamageComponent* damage = Damage();
    return damage != nullptr && damage->IsEvaluationOverThreshold();
  }
  void RepairAll() override {
    if (DamageComponent* damage = Damage()) damage->RepairAll();
  }
  bool HasSessionTime() override { return Session() != nullptr; }
  float GetRemainingSeconds() override {
    const TimedSessionRaceElement* session = Session();
    return session != nullptr ? session->GetRemainingTime() : 0.0f;
  }
  void TakeSeconds(float seconds) override {
    if (TimedSessionRaceElement* session = Session()) session->SkipTime(seconds);
  }

 private:
  static DamageComponent* Damage() {
    CAbsRace* race = GetCurrentRace();
    CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
    CZL_BaseVehicle* bike = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr;
    // The cast gives null for a damage component of another type, which the methods above then
    // treat as no damage model at all.
    return bike != nullptr ? dynamic_cast<DamageComponent*>(bike->GetDamageComponent()) : nullptr;
  }
  static TimedSessionRaceElement* Session() {
    CAbsRace* race = GetCurrentRace();
    // A session element that is not a timed one gives null as well. HasSessionTime is then false,
    // and OnAction repairs without taking any time.
    return race != nullptr ? dynamic_cast<TimedSessionRaceElement*>(race->GetSessionElement()) : nullptr;
  }
};

}  // namespace

const ClassID& BikeRepairController::StaticClassId() {
  static const Screens::PageClassId id("BikeRepairController");
  return id;
}

// A single adapter serves every page, which works because it holds no state; a page uses it only
// while its own m_pRace is null.
IBikeRepairRace& BikeRepairController::GameRace() {
  static GameBikeRepairRace race;
  return race;
}

BikeRepairController::BikeRepairController(const ViewControllerCreationArgs& args) : ViewController(args) {}

BikeRepairController::~BikeRepairController() = default;

// The two arrays run in parallel and need at least count entries: an answer is the key of the text
// shown, a response the action its row stands for. A null question keeps the one on display and
// only replaces the answers.
void BikeRepairController::ShowAnswers(const char* question, int minutes, const char* const* answers,
                                       const char* const* responses, int count) {
  if (question != nullptr) BikeSetupLog().Info("repair offered: %s (%d min), %d answer(s)", question, minutes, count);
  Widgets::DataView::IModel* view = Screens::FindDataView(kRepairView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (question != nullptr) {
    TextLib::TextEntry text = TextLib::TextEntry::FromKey(question, 0);
    text.SetParamInt(TextLib::TextEntry::ParamName(u"Time"), minutes);
    Screens::SetValue(view, "Question", text);
  }
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Answers");
  if (rows == nullptr) return;
  // Resizing to the exact count drops rows of an earlier offer, such as the repair answer once the
  // repair is done.
  rows->Resize(static_cast<unsigned>(count));
  for (int i = 0; i < count; ++i) {
    const unsigned row = static_cast<unsigned>(i);
    Screens::SetRowValue(rows, row, "Answer", TextLib::TextEntry::FromKey(answers[i], 0));
    Screens::SetRowValue(rows, row, "Response", KIV::TString<char>(responses[i]));
    Screens::SetRowValue(rows, row, "Enabled", true);
  }
}

void BikeRepairController::OnEnter() {
  IBikeRepairRace& race = m_pRace != nullptr ? *m_pRace : GameRace();
  // Stored for the whole visit, because OnAction works out the price from it and from m_damage.
  m_maxDamageSeconds = DB::GetMaxDamageTimeInSec();
  KIV::GVariant online;
  m_online = GetParam("IsOnline", online) && online.GetType() == KIV::kVariantBool && online.GetBool();
  if (!race.HasDamageModel() || !race.IsDamaged()) {
    BikeSetupLog().Info("the bike has no damage to repair");
    SendAction("PROCEED");
    return;
  }
  // Has to be read before the online branch, since the REPAIR_ALL sent there uses it for the
  // price.
  m_damage = race.GetDamageAmount();
  // Online the player gets no choice: the repair starts at once, and OnAction then leaves
  // "PROCEED" as the only answer.
  if (m_online) {
    KIV::GVariant argument;
    argument.SetBool(true);
    ProcessAction(ActionName("REPAIR_ALL"), argument, CObjectId());
    return;
  }
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kRepairView)) {
    auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
    if (const DB::IPilot* rider = BikeSetupRider(choices)) {
      Widgets::DataView::ModelCommitGuard commit(view);
      Screens::SetValue(view, "RiderImg", rider->GetPictureImage());
    }
  }
  const bool heavy = race.IsHeavilyDamaged();
  // Heavy damage is charged as total damage, so OnAction takes the full maximum however low the
  // evaluation was.
  if (heavy) m_damage = 1.0f;
  const float needed = heavy ? m_maxDamageSeconds : m_maxDamageSeconds * m_damage;
  // More time must remain than the repair needs. With a maximum of 600 seconds and damage of 0.5
  // it needs 300, and exactly 300 left is not enough.
  const bool available = race.HasSessionTime() && race.GetRemainingSeconds() > needed;
  static const char* const kRepair[] = {"REPAIR", "REPAIR_IGNORE"};
  static const char* const kRepairResponses[] = {"REPAIR_ALL", "PROCEED"};
  static const char* const kProceed[] = {"PROCEED"};
  if (heavy) {
    const int minutes = static_cast<int>(m_maxDamageSeconds / 60.0f);
    if (available) {
      // The count of 1 shows only the first entry of kRepair: a heavily damaged bike cannot skip
      // the repair while there is time for it.
      ShowAnswers("BIKE_REPAIR_1", minutes, kRepair, kRepairResponses, 1);
    } else {
      ShowAnswers("BIKE_REPAIR_2", minutes, kProceed, kProceed, 1);
    }
    return;
  }
  // The minutes shown are rounded down but never below 2: 90 seconds show as 2, 300 as 5. This
  // affects the text only, as the charge is worked out in seconds.
  const int minutes = std::max(2, static_cast<int>(needed / 60.0f));
  if (available) {
    ShowAnswers("BIKE_REPAIR_4", minutes, kRepair, kRepairResponses, 2);
  } else {
    ShowAnswers("BIKE_REPAIR_3", minutes, kProceed, kProceed, 1);
  }
}

void BikeRepairController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (BikeActionIs(name, "PROCEED")) {
    SendAction("PROCEED");
    return;
  }
  if (!BikeActionIs(name, "REPAIR_ALL")) return;
  IBikeRepairRace& race = m_pRace != nullptr ? *m_pRace : GameRace();
  if (!race.HasDamageModel()) return;
  // Only a timed session pays for the repair.
  if (race.HasSessionTime()) {
    // Charges whole seconds with the fraction dropped, and never less than the minimum: a maximum
    // of 500 and damage of 0.333 come to 166.
    const float repair = std::trunc(m_maxDamageSeconds * m_damage);
    race.TakeSeconds(std::max(kMinimumChargedSeconds, repair));
  }
  race.RepairAll();
  static const char* const kProceed[] = {"PROCEED"};
  // The question stays on display and "PROCEED" becomes the only answer, so the player leaves the
  // page through the branch at the top.
  ShowAnswers(nullptr, 0, kProceed, kProceed, 1);
}
