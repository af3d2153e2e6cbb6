/*
 * Runs the riding-helps page, where the chosen simulation level selects a preset that can lock
 * some of the four helps. OnEnter fills the lists, reads the options into index maps and applies
 * the level's preset; list events then update the maps, and a new level applies its own preset.
 * m_Current holds what is shown, m_Initial what the page started from and m_Saved the player's
 * choice behind a lock. The maps hold positions in the view's value lists, so the lists must be
 * filled before options are read. On leaving, differences between m_Current and m_Initial lead to
 * a save.
 */
#include "screens/options/RidingHelpsOptionsController.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"

namespace {

constexpr const char* kRidingHelpsView = "RidingHelpsOptionsListDV";
// These four numbers index kHelpNames, kHelpLists and m_Helps alike, so a help that is added or
// moved must change in all of them and in the switches below, whose default branch handles the
// transmission.
constexpr int kJointBrakes = 0;
constexpr int kBrakesHelp = 1;
constexpr int kRiderWeight = 2;
constexpr int kTransmission = 3;

// Each name serves both as a row's "OptionId" and as the name of the help's list event, which is
// why HelpIndex can resolve either one.
constexpr const char* kHelpNames[RidingHelpsOptionsController::kHelpCount] = {"JointBrakes", "BrakesHelp", "RiderWeight",
                                                                               "Transmission"};
constexpr const char* kHelpLists[RidingHelpsOptionsController::kHelpCount] = {"JointBrakesValues", "BrakesHelpValues",
                                                                               "RiderWeightValues", "TransmissionValues"};

// Not owned: the setter only stores the pointer, so whoever installs an access keeps it alive
// until it is replaced or set to null.
Screens::IRidingHelpsOnlineAccess* g_ridingHelpsOnline = nullptr;

// The position of the level in the database's list; 0 when absent.
KIV::uint32 RidingLevelPosition(const CObjectId& level) {
  // A negative index becomes 0, which is also the first level's position, so callers cannot tell
  // an unknown level from the first one.
  const int index = DB::GetSimulationLevelIndex(level);
  return index > 0 ? static_cast<KIV::uint32>(index) : 0u;
}

// The brake-help value of a preset key: its "AutoBrakes_Val", 0 when there is no such preset.
KIV::int32 RidingAutoBrakeValue(const CObjectId& presetKey) {
  for (int i = 0; i < DB::GetAutoBrakesPresetCount(); ++i) {
    const DB::AutoBrakesPreset* preset = DB::GetAutoBrakesPresetAt(static_cast<KIV::uint32>(i));
    if (preset != nullptr && preset->m_Key == presetKey) return preset->m_Value;
  }
  return 0;
}

// What a preset says of one help: whether it locks it and the index of its value in the help's list.
struct RidingHelpRule {
  // The defaults describe an option no preset governs: free, at the first value. ApplyPreset
  // relies on them for rows that are not one of the four helps.
  bool locked = false;
  KIV::uint32 index = 0;
};

RidingHelpRule RidingRuleOf(const DB::RiderOptionsPreset& preset, int help, Widgets::DataView::IModel* view) {
  RidingHelpRule rule;
  Widgets::DataView::IArrayModel* list = Screens::FindArrayChild(view, kHelpLists[help]);
  switch (help) {
    case kJointBrakes:
      rule.locked = preset.m_JointBrakes.m_Locked;
      rule.index = Screens::FindOptionValueIndex(list, "BoolValue", preset.m_JointBrakes.m_Value);
      break;
    case kBrakesHelp:
      rule.locked = preset.m_AutoBrakes.m_Locked;
      // The preset names its brake help by key, so this takes two steps: key to value, then value
      // to list row. If the key's value is 5 and the third row's "IntValue" is 5, the index is 2.
      rule.index = Screens::FindOptionValueIndex(list, "IntValue", RidingAutoBrakeValue(preset.m_AutoBrakes.m_Preset));
      break;
    case kRiderWeight:
      rule.locked = preset.m_RiderWeight.m_Locked;
      rule.index = Screens::FindOptionValueIndex(list, "BoolValue", preset.m_RiderWeight.m_Value);
      break;
    default:
      rule.locked = preset.m_Transmission.m_Locked;
      rule.index = Screens::FindOptionValueIndex(list, "BoolValue", preset.m_Transmission.m_Value);
      break;
  }
  return rule;
}

// The help's value in the options as an index of its list.
KIV::uint32 RidingOptionIndex(IOptionsModule& options, int help, bool forced, Widgets::DataView::IModel* view) {
  // OnEnter asks twice for each help: with forced true for the value the page shows, with forced
  // false for the player's own value, which goes to m_Saved.
  Widgets::DataView::IArrayModel* list = Screens::FindArrayChild(view, kHelpLists[help]);
  switch (help) {
    case kJointBrakes: return Screens::FindOptionValueIndex(list, "BoolValue", options.GetJointBrakes(forced));
    case kBrakesHelp: return Screens::FindOptionValueIndex(list, "IntValue", options.GetAutoBrake(forced));
    case kRiderWeight: return Screens::FindOptionValueIndex(list, "BoolValue", options.GetAutoRiderWeight(forced));
    default: return Screens::FindOptionValueIndex(list, "BoolValue", options.GetAutoTransmission(forced));
  }
}

// The reverse of RidingOptionIndex: the index is turned back into the value its list row holds, so
// the options receive values and not list positions.
void RidingWriteHelp(IOptionsModule& options, int help, KIV::uint32 index, Widgets::DataView::IModel* view) {
  Widgets::DataView::IArrayModel* list = Screens::FindArrayChild(view, kHelpLists[help]);
  switch (help) {
    case kJointBrakes: options.SetJointBrakes(Screens::OptionValueAt<bool>(list, index, "BoolValue")); break;
    case kBrakesHelp: options.SetAutoBrake(Screens::OptionValueAt<int>(list, index, "IntValue")); break;
    case kRiderWeight: options.SetAutoRiderWeight(Screens::OptionValueAt<bool>(list, index, "BoolValue")); break;
    default: options.SetAutoTransmission(Screens::OptionValueAt<bool>(list, index, "BoolValue")); break;
  }
}

// A parameter that is absent or not a bool reads as false, so a page opened without parameters
// behaves as offline, outside a race and outside the tutorial.
bool RidingParamFlag(const ViewController& page, const char* name) {
  KIV::GVariant value;
  return page.GetParam(name, value) && value.GetType() == KIV::kVariantBool && value.GetBool();
}

}  // namespace

namespace Screens {
IRidingHelpsOnlineAccess* GetRidingHelpsOnlineAccess() { return g_ridingHelpsOnline; }
void SetRidingHelpsOnlineAccess(IRidingHelpsOnlineAccess* access) { g_ridingHelpsOnline = access; }
}  // namespace Screens

const ClassID& RidingHelpsOptionsController::StaticClassId() {
  static const Screens::PageClassId id("RidingHelpsOptionsController");
  return id;
}

RidingHelpsOptionsController::RidingHelpsOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args), m_Focus("RidingHelpsOptFocusChanged"), m_SimulationLevel("SimulationLevel") {
  for (int i = 0; i < kHelpCount; ++i) m_Helps[i] = CObjectId(kHelpNames[i]);
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &RidingHelpsOptionsController::OnListItemChanged);
}

RidingHelpsOptionsController::~RidingHelpsOptionsController() = default;

// Returns -1 for an id that is not a help, such as the level or the focus event; callers test the
// sign before they use the result as an array index.
int RidingHelpsOptionsController::HelpIndex(const CObjectId& id) const {
  for (int i = 0; i < kHelpCount; ++i) {
    if (m_Helps[i] == id) return i;
  }
  return -1;
}

// A help without an entry counts as unlocked, so Save writes it. Find is used so that asking does
// not add an entry to the map.
bool RidingHelpsOptionsController::IsLocked(const CObjectId& help) const {
  const bool* locked = m_Locks.Find(help);
  return locked != nullptr && *locked;
}

void RidingHelpsOptionsController::FillLists(Widgets::DataView::IModel* view) {
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  // The descriptions are put under the first row only, while ShowDescription looks them up under
  // the simulation level's row, so the page must list the level first.
  if (rows != nullptr && rows->GetCount() > 0) {
    Widgets::DataView::IArrayModel* infos = Screens::FindArrayChild(rows->GetItem(0), "InfoTexts");
    if (infos != nullptr) {
      // Text i comes from preset i, but ShowDescription picks it by the level's position, so the
      // texts fit only while presets and levels are stored in the same order. ApplyPreset does not
      // depend on this, as it finds the preset by key.
      const int presets = DB::GetRiderOptionsPresetCount();
      infos->Resize(static_cast<unsigned>(presets));
      for (int i = 0; i < presets; ++i) {
        const DB::RiderOptionsPreset* preset = DB::GetRiderOptionsPresetAt(static_cast<KIV::uint32>(i));
        if (preset != nullptr) infos->SetValueAtIndex(static_cast<unsigned>(i), &preset->m_PresetDesc);
      }
    }
  }
  if (Widgets::DataView::IArrayModel* levels = Screens::FindArrayChild(view, "SimulationLevelValues")) {
    const int count = DB::GetSimulationLevelCount();
    levels->Resize(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
      const DB::SimulationLevel* level = DB::GetSimulationLevelAt(static_cast<KIV::uint32>(i));
      if (level != nullptr) Screens::SetRowValue(levels, static_cast<unsigned>(i), "TextValue", level->m_Text);
    }
  }
  if (Widgets::DataView::IArrayModel* brakes = Screens::FindArrayChild(view, "BrakesHelpValues")) {
    const int count = DB::GetAutoBrakesPresetCount();
    brakes->Resize(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
      const DB::AutoBrakesPreset* preset = DB::GetAutoBrakesPresetAt(static_cast<KIV::uint32>(i));
      // A missing preset leaves its row unset instead of moving later ones up, so row i still
      // stands for preset i.
      if (preset == nullptr) continue;
      Screens::SetRowValue(brakes, static_cast<unsigned>(i), "TextValue", preset->m_Text);
      Screens::SetRowValue(brakes, static_cast<unsigned>(i), "IntValue", static_cast<int>(preset->m_Value));
    }
  }
}

void RidingHelpsOptionsController::OnEnter() {
  m_bInGame = RidingParamFlag(*this, "InGame");
  m_bTutorial = RidingParamFlag(*this, "IsTutorial");
  m_bOnline = RidingParamFlag(*this, "IsOnline");
  Widgets::DataView::IModel* view = Screens::FindDataView(kRidingHelpsView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // Must come before any option is read: the brake help's index is found by matching "IntValue" in
  // rows that are created here.
  FillLists(view);
  CMacroController* macro = GetMacroController();
  auto* options = Screens::FindPageModule<IOptionsModule>(macro);
  // The race options module only has to be present; nothing on this page calls it. Save makes the
  // same demand.
  if (options == nullptr || Screens::FindPageModule<IRaceOptionsModule>(macro) == nullptr) return;
  const KIV::uint32 own = RidingLevelPosition(options->GetSimulationLevelId());
  KIV::uint32 level = own;
  bool imposed = false;
  if (m_bOnline) {
    // Online, the player's own level is not the fallback: when no match level can be read, the
    // page starts at position 0.
    level = 0;
    CObjectId match;
    Screens::IRidingHelpsOnlineAccess* online = Screens::GetRidingHelpsOnlineAccess();
    if (online != nullptr && online->GetMatchSimulationLevel(match)) {
      // "OL_SIMULATION_FREE" leaves the choice to the player, who starts from the own level. A
      // specific level is imposed instead, and its row is disabled further down.
      if (match == CObjectId("") || match == CObjectId("OL_SIMULATION_FREE")) {
        level = own;
      } else {
        imposed = true;
        level = RidingLevelPosition(match);
      }
    }
  }
  Screens::OptionEntry(m_Current, m_SimulationLevel) = level;
  // Taken after the match's level is known, so an imposed level is not a change in itself. With an
  // own level of 1 and an imposed 2, m_Current and m_Initial both hold 2.
  Screens::OptionEntry(m_Initial, m_SimulationLevel) = level;
  Screens::OptionEntry(m_Saved, m_SimulationLevel) = own;
  // Primes the repeat check in OnListItemChanged, so an event that names the starting level does
  // not apply the preset again.
  m_uLastLevel = level;
  for (int help = 0; help < kHelpCount; ++help) {
    const KIV::uint32 forced = RidingOptionIndex(*options, help, true, view);
    Screens::OptionEntry(m_Current, m_Helps[help]) = forced;
    // Recorded before the preset is applied below, so a preset value that differs from the one
    // read here makes HasChanges true.
    Screens::OptionEntry(m_Initial, m_Helps[help]) = forced;
    Screens::OptionEntry(m_Saved, m_Helps[help]) = RidingOptionIndex(*options, help, false, view);
  }
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  if (const DB::SimulationLevel* record = DB::GetSimulationLevelAt(level)) {
    if (m_bTutorial) {
      ApplyPresetFully(*record);
    } else {
      ApplyPreset(*record, true);
    }
  }
  // Both preset methods pass over the level's own row, so its "Enabled" flag has to be cleared
  // here.
  if (imposed && rows != nullptr) {
    for (unsigned i = 0; i < rows->GetCount(); ++i) {
      KIV::TString<char> option;
      if (!Screens::ReadValueAt(rows->GetItem(i), "OptionId", option) || CObjectId(option.c_str()) != m_SimulationLevel) continue;
      Screens::SetRowValue(rows, i, "Enabled", false);
      break;
    }
  }
  // Finds where the cursor can start: flags false, false, true give 2. A row whose flag cannot be
  // read counts as enabled. When all rows are disabled the result equals the row count, which is
  // not a valid row.
  unsigned firstEnabled = 0;
  if (rows != nullptr) {
    while (firstEnabled < rows->GetCount()) {
      bool enabled = true;
      if (!Screens::ReadValueAt(rows->GetItem(firstEnabled), "Enabled", enabled) || enabled) break;
      ++firstEnabled;
    }
  }
  Screens::SetValue(view, "FirstEnabledIndex", firstEnabled);
}

// Rows are matched to m_Current by "OptionId", so their order on the page is free to differ from
// that of m_Helps.
void RidingHelpsOptionsController::WriteCurrentIndices(Widgets::DataView::IArrayModel* rows) {
  if (rows == nullptr) return;
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    KIV::TString<char> option;
    if (!Screens::ReadValueAt(rows->GetItem(i), "OptionId", option)) continue;
    const unsigned index = Screens::OptionEntry(m_Current, CObjectId(option.c_str()));
    Screens::SetRowValue(rows, i, "CurrentIndex", index);
  }
}

// Acts on the change between free and locked. Say the player's brake index is 1: a level that
// locks it to 0 saves 1 and shows 0, a second locking level with 2 shows 2 and still keeps 1, and
// a level without the lock shows 1 again. Without a preset or rows nothing changes.
void RidingHelpsOptionsController::ApplyPreset(const DB::SimulationLevel& level, bool start) {
  const DB::RiderOptionsPreset* preset = DB::FindRiderOptionsPreset(level.m_Key);
  Widgets::DataView::IModel* view = Screens::FindDataView(kRidingHelpsView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  if (preset == nullptr || rows == nullptr) return;
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    Widgets::DataView::IModel* row = rows->GetItem(i);
    KIV::TString<char> option;
    bool enabled = false;
    if (!Screens::ReadValueAt(row, "OptionId", option) || !Screens::ReadValueAt(row, "Enabled", enabled)) continue;
    const CObjectId id(option.c_str());
    if (id == m_SimulationLevel) continue;
    const int help = HelpIndex(id);
    RidingHelpRule rule;
    if (help >= 0) {
      rule = RidingRuleOf(*preset, help, view);
      Screens::SetRowValue(rows, i, "Enabled", !rule.locked);
    }
    // A reference into m_Locks, so no entry may be added to that map while it is in use; the lines
    // below touch only m_Saved and m_Current. At the start the copy into m_Saved is left out,
    // because OnEnter has already stored the unforced value there and m_Current holds the forced
    // one.
    bool& locked = Screens::OptionEntry(m_Locks, id);
    if (rule.locked) {
      // The player's own choice is kept from before the first lock.
      if (!locked && !start) Screens::OptionEntry(m_Saved, id) = Screens::OptionEntry(m_Current, id);
      locked = true;
      Screens::OptionEntry(m_Current, id) = rule.index;
    } else if (locked) {
      // Reached only when a lock is lifted. A help that was already free keeps whatever the player
      // set on the page.
      Screens::OptionEntry(m_Current, id) = Screens::OptionEntry(m_Saved, id);
      locked = false;
    }
  }
  WriteCurrentIndices(rows);
}

// Unlike ApplyPreset, this overwrites the free helps too and neither fills nor reads m_Saved: a
// free help the player moved to 1 returns to the preset's value when the level changes.
void RidingHelpsOptionsController::ApplyPresetFully(const DB::SimulationLevel& level) {
  const DB::RiderOptionsPreset* preset = DB::FindRiderOptionsPreset(level.m_Key);
  Widgets::DataView::IModel* view = Screens::FindDataView(kRidingHelpsView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  if (preset == nullptr || rows == nullptr) return;
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    Widgets::DataView::IModel* row = rows->GetItem(i);
    KIV::TString<char> option;
    bool enabled = false;
    if (!Screens::ReadValueAt(row, "OptionId", option) || !Screens::ReadValueAt(row, "Enabled", enabled)) continue;
    const CObjectId id(option.c_str());
    if (id == m_SimulationLevel) continue;
    const int help = HelpIndex(id);
    if (help < 0) {
      // An option outside the four helps has no rule in the preset, so it goes back to the first
      // value, unlocked.
      Screens::OptionEntry(m_Current, id) = 0;
      Screens::OptionEntry(m_Locks, id) = false;
      continue;
    }
    const RidingHelpRule rule = RidingRuleOf(*preset, help, view);
    Screens::SetRowValue(rows, i, "Enabled", !rule.locked);
    Screens::OptionEntry(m_Current, id) = rule.index;
    Screens::OptionEntry(m_Locks, id) = rule.locked;
  }
  WriteCurrentIndices(rows);
}

void RidingHelpsOptionsController::ShowDescription() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kRidingHelpsView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  if (rows == nullptr || m_uFocused >= rows->GetCount()) return;
  Widgets::DataView::IModel* row = rows->GetItem(m_uFocused);
  KIV::TString<char> option;
  Screens::ReadValueAt(row, "OptionId", option);
  // Only the level has a text for each of its values; the other options show their first text.
  const KIV::uint32 index = CObjectId(option.c_str()) == m_SimulationLevel ? Screens::OptionEntry(m_Current, m_SimulationLevel) : 0u;
  Widgets::DataView::IArrayModel* infos = Screens::FindArrayChild(row, "InfoTexts");
  // Written to the view even when no text is found, so that the description of the previously
  // focused option does not stay on screen.
  TextLib::TextEntry text;
  if (infos != nullptr && index < infos->GetCount()) Screens::ReadModelValue(infos->GetItem(index), text);
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "OptionInfoText", text);
}

void RidingHelpsOptionsController::OnListItemChanged(Widgets::ListEventParam& param) {
  const CObjectId id(param.m_szName != nullptr ? param.m_szName : "");
  // A negative item becomes a very large unsigned number, which the range checks in
  // ShowDescription turn away.
  const KIV::uint32 item = static_cast<KIV::uint32>(param.m_iItem);
  if (id == m_Focus) {
    m_uFocused = item;
    ShowDescription();
  } else if (id == m_SimulationLevel) {
    // Stored first, because ShowDescription reads the level's position from m_Current.
    Screens::OptionEntry(m_Current, m_SimulationLevel) = item;
    ShowDescription();
    // A repeated event for the same level stops here. In the tutorial, applying the preset again
    // would wipe out the helps the player has changed since.
    if (item == m_uLastLevel) return;
    m_uLastLevel = item;
    const DB::SimulationLevel* level = DB::GetSimulationLevelAt(item);
    if (level == nullptr) return;
    Widgets::DataView::ModelCommitGuard commit(Screens::FindDataView(kRidingHelpsView));
    if (m_bTutorial) {
      ApplyPresetFully(*level);
    } else {
      ApplyPreset(*level, false);
    }
  } else if (HelpIndex(id) >= 0) {
    Screens::OptionEntry(m_Current, id) = item;
  }
}

bool RidingHelpsOptionsController::HasChanges() { return Screens::OptionMapsDiffer(m_Current, m_Initial); }

void RidingHelpsOptionsController::Save() {
  CMacroController* macro = GetMacroController();
  auto* options = Screens::FindPageModule<IOptionsModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kRidingHelpsView);
  if (options == nullptr || view == nullptr || Screens::FindPageModule<IRaceOptionsModule>(macro) == nullptr) return;
  // A position without a record leaves the stored level alone and publishes nothing, but the helps
  // are still written.
  if (const DB::SimulationLevel* level = DB::GetSimulationLevelAt(Screens::OptionEntry(m_Current, m_SimulationLevel))) {
    options->SetSimulationLevelId(level->m_Key);
    Screens::IRidingHelpsOnlineAccess* online = Screens::GetRidingHelpsOnlineAccess();
    if (m_bOnline && online != nullptr) online->PublishLocalSimulationLevel(level->m_Key);
  }
  for (int help = 0; help < kHelpCount; ++help) {
    // m_Current holds the level's value for a locked help; writing it would replace the player's
    // own choice in the options.
    if (IsLocked(m_Helps[help])) continue;
    RidingWriteHelp(*options, help, Screens::OptionEntry(m_Current, m_Helps[help]), view);
  }
  // Comes after the loop so that the running vehicle takes the values just written.
  if (m_bInGame) {
    options->ApplyRidingHelpsToVehicle();
    options->ApplyIdealTrajectory();
  }
}

void RidingHelpsOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* action = name.c_str();
  // Both keys save, so going back with "BACK_PRESSED" keeps the changes; only "BACK_CONFIRM" drops
  // them.
  if (Screens::OptionActionIs(action, "BACK_PRESSED") || Screens::OptionActionIs(action, "OK_PRESSED")) {
    if (HasChanges()) {
      Save();
      SendAction(Screens::kSaveOptionsLabel);
    } else {
      SendAction(Screens::kBackLabel);
    }
  } else if (Screens::OptionActionIs(action, "BACK_CONFIRM")) {
    SendAction(Screens::kBackLabel);
  }
}
