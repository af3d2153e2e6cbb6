/*
 * Fills the match parameter view in two layers: options, one per option type with its value list
 * and selected index, and switches, the options the current lobby mode offers. OnEnter builds the
 * options and asks the module to select indexes; the module's notification then makes the switches
 * through Rebuild(true). A later turn of the main switch goes through OnListChanged to
 * Rebuild(false), which first saves the switches' selections in their options. Switches refer to
 * options by a path holding the option type's index.
 */
#include "screens/online/OL_BaseMatchParamsController.h"

#include <cstdio>

#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/OnlineRecords.h"
#include "db/records/RaceRecords.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineMatchParamsModule.h"
#include "online/MatchData.h"
#include "screens/online/MatchParamsDataView.h"
#include "screens/online/OL_MatchParamsDataViewOptionFiller.h"

using Widgets::DataView::MatchParamsDataView;

const ClassID& OL_BaseMatchParamsController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseMatchParamsController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseMatchParamsController::OL_BaseMatchParamsController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &OL_BaseMatchParamsController::OnListChanged);
}

// The observer leaves the module's list as it goes (IObject), also when the module went first.
OL_BaseMatchParamsController::~OL_BaseMatchParamsController() { m_ItemChanged.Leave(); }

// Code 0 from the module being observed is the signal that builds the switches; other codes and
// sources are ignored.
void OL_BaseMatchParamsController::ModuleObserver::OnNotify(IObject* source, int code, int) {
  if (code == 0 && source == m_pPage->m_pObserved) m_pPage->Rebuild(true);
}

IOnlineMatchParamsModule* OL_BaseMatchParamsController::FindModule() const {
  return Screens::FindPageModule<IOnlineMatchParamsModule>(GetMacroController());
}

CObjectId OL_BaseMatchParamsController::GetDefaultGameMode() const {
  const IOnlineMatchParamsModule* module = FindModule();
  if (module == nullptr || module->GetMatchData() == nullptr) return GetFallbackGameMode();
  return GetOnlineGameModeIdForCode(module->GetMatchData()->m_ValueB);
}

// Takes over the filler: it goes to the module, or is deleted here when there is none, so the
// caller must not delete it.
void OL_BaseMatchParamsController::Register(const char* option, OL_MatchParamsDataViewOptionFiller* filler) {
  if (IOnlineMatchParamsModule* module = FindModule()) {
    module->RegisterFiller(CObjectId(option), filler);
  } else {
    delete filler;
  }
}

void OL_BaseMatchParamsController::OnEnter() {
  IOnlineMatchParamsModule* module = FindModule();
  if (module == nullptr) return;
  // Entering again with the same module adds no second registration, which keeps one notification
  // from arriving twice.
  if (m_pObserved != module) {
    if (m_pObserved != nullptr) m_pObserved->RemoveObserver(&m_Observer);
    module->AddObserver(&m_Observer);
    m_pObserved = module;
  }
  // Until the module's notification has rebuilt the switches, a turn of the main switch must not
  // rebuild them from old selections.
  m_bInitialised = 0;
  // A page entered again takes the main switch's first change, whatever it chose last time.
  m_LastList.Clear();
  m_iLastItem = -1;
  // The order matters: BuildOptions looks up the fillers registered just before it, and the
  // indexes are selected once the value lists exist.
  PrepareMatchData();
  RegisterOptionFillers();
  BuildOptions();
  module->SelectCurrentIndexes(true);
}

void OL_BaseMatchParamsController::BuildOptions() {
  MatchParamsDataView* view = MatchParamsDataView::Find();
  IOnlineMatchParamsModule* module = FindModule();
  if (view == nullptr || module == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const int types = DB::GetOLMatchParamsConfigOptionTypeCount();
  view->options.Clear();
  // Each option type gets a slot, even one without a filler, because the slot number must equal
  // the type's index in the paths that Rebuild writes.
  view->options.Resize(types > 0 ? static_cast<unsigned>(types) : 0u);
  for (int i = 0; i < types; ++i) {
    const DB::OLMatchParamsConfigOptionType* type = DB::GetOLMatchParamsConfigOptionTypeAt(static_cast<KIV::uint32>(i));
    Widgets::DataView::OptionInfo* option = view->GetOption(static_cast<unsigned>(i));
    const OL_MatchParamsDataViewOptionFiller* filler = type != nullptr ? module->GetFiller(type->m_Key) : nullptr;
    if (option == nullptr || filler == nullptr) continue;
    option->GetValues().Clear();
    // The list gets its full length before the filler, or the filler's rule when it has one,
    // writes the values.
    option->GetValues().Resize(filler->GetCount());
    if (filler->GetRule() != nullptr) {
      filler->GetRule()->FillAll(*option);
    } else {
      filler->FillAll(*option);
    }
  }
  if (Widgets::DataView::SwitchInfo* first = view->GetSwitch(0)) first->currentIndex.SetValue(0);
}

// Follows option 0's selected index to its value in the module, then that number to a lobby mode
// record. If a step finds nothing, the default game mode is used.
CObjectId OL_BaseMatchParamsController::GetSelectedLobbyMode() const {
  MatchParamsDataView* view = MatchParamsDataView::Find();
  IOnlineMatchParamsModule* module = FindModule();
  const Widgets::DataView::OptionInfo* first = view != nullptr ? view->GetOption(0) : nullptr;
  const DB::OLMatchParamsConfigOptionType* type = DB::GetOLMatchParamsConfigOptionTypeAt(0);
  KIV::uint32 number = 0;
  if (first != nullptr && module != nullptr && type != nullptr &&
      module->GetOptionValue(type->m_Key, first->currentIndex, number)) {
    if (const DB::NamedDescribed* mode = DB::FindOLLobbyModeByNumber(number)) return mode->m_Key;
  }
  return GetDefaultGameMode();
}

void OL_BaseMatchParamsController::Rebuild(bool fromModule) {
  // Refuses a nested call, and a call from the main switch before the module has made the first
  // switches.
  if (m_bRebuilding != 0 || (!fromModule && m_bInitialised == 0)) return;
  MatchParamsDataView* view = MatchParamsDataView::Find();
  if (view == nullptr) return;
  m_bRebuilding = 1;
  {
    Widgets::DataView::ModelCommitGuard commit(view);
    // Skipped for the module's call: the options then hold the indexes to show, and copying from
    // the old switches would overwrite them.
    if (!fromModule) {
      // The switches' selections go back to their options before the switches are remade.
      for (unsigned s = 0; s < view->switches.GetCount(); ++s) {
        const Widgets::DataView::SwitchInfo* info = view->GetSwitch(s);
        if (info == nullptr) continue;
        int index = -1;
        // Recovers the option's slot from the path: "Options/3/ValuesList" gives 3. An empty path
        // converts nothing, so that switch is skipped.
        if (std::sscanf(info->optionDataViewPath.value.c_str(), "Options/%d/ValuesList", &index) != 1) continue;
        Widgets::DataView::OptionInfo* option = index >= 0 ? view->GetOption(static_cast<unsigned>(index)) : nullptr;
        // A switch on 2 that points at option 3 stores 2 there. If the new mode offers option 3
        // its switch starts at 2; if not, the option still holds 2 for a later mode.
        if (option != nullptr && info->currentIndex.value >= 0) {
          option->currentIndex = static_cast<KIV::uint32>(info->currentIndex.value);
        }
      }
    }
    const CObjectId config = GetConfigId();
    // Read after the copying above, since it depends on option 0's index, and before the switches
    // are cleared.
    const CObjectId lobbyMode = GetSelectedLobbyMode();
    const int count = DB::GetMatchParamsOptionCount(config, lobbyMode);
    view->switches.Clear();
    view->switches.Resize(count > 0 ? static_cast<unsigned>(count) : 0u);
    for (int i = 0; i < count; ++i) {
      Widgets::DataView::SwitchInfo* info = view->GetSwitch(static_cast<unsigned>(i));
      const DB::OLMatchParamsConfigOption* entry = DB::GetMatchParamsOption(config, lobbyMode, static_cast<KIV::uint32>(i));
      if (info == nullptr || entry == nullptr) continue;
      const int index = DB::GetOLMatchParamsConfigOptionTypeIndex(entry->m_Key);
      // The longest int takes 11 characters, so the path needs at most 31 bytes with its
      // terminator.
      char path[48];
      std::snprintf(path, sizeof(path), "Options/%d/ValuesList", index);
      info->optionDataViewPath.SetValue(KIV::TString<char>(path));
      const Widgets::DataView::OptionInfo* option = view->GetOption(static_cast<unsigned>(index));
      info->currentIndex.SetValue(option != nullptr ? static_cast<int>(option->currentIndex) : 0);
      if (const DB::OLMatchParamsConfigOptionType* type = DB::FindOLMatchParamsConfigOptionType(entry->m_Key)) {
        info->optionName.SetValue(type->m_Name);
      }
    }
  }
  if (fromModule) m_bInitialised = 1;
  // Cleared after the commit guard's scope has closed, so a Rebuild set off by the guard's end
  // still returns at once.
  m_bRebuilding = 0;
}

void OL_BaseMatchParamsController::OnListChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, kMainSwitch)) return;
  // A repeat of the last list and item is dropped; OnEnter resets both, with -1 as the item.
  if (m_LastList == KIV::TString<char>(param.m_szName) && m_iLastItem == param.m_iItem) return;
  m_LastList = param.m_szName;
  m_iLastItem = param.m_iItem;
  MatchParamsDataView* view = MatchParamsDataView::Find();
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (Widgets::DataView::SwitchInfo* first = view->GetSwitch(0)) {
    first->currentIndex.SetValue(param.m_iItem);
    // The lobby mode is read from the first option, so it follows the switch at once.
    if (Widgets::DataView::OptionInfo* option = view->GetOption(0); option != nullptr && param.m_iItem >= 0) {
      option->currentIndex = static_cast<KIV::uint32>(param.m_iItem);
    }
  }
  // Must follow the update of option 0, from which the selected mode is read; otherwise the
  // previous mode would be written.
  view->gameModeId.SetValue(GetSelectedLobbyMode());
  if (m_bInitialised != 0) Rebuild(false);
}
