/*
 * Drives a leaderboard of best times for one category on one track. The selected pair feeds the
 * provider's filter, and the drop-down lists are built from the database so that an answer such as
 * "Class_1" or "Track_4" can be mapped back by index. Changing the selection reloads the board,
 * with the track list rebuilt first when the category changes. The fill methods copy rows into the
 * view's data, and the player's own row can fall back on the locally stored best time.
 */
#include "screens/online/OL_LeaderboardMainController.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "career/stats/ZEPHStats.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "genericlib/text/NonLocalizableTextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

// Player names are wrapped as literal text, so they are shown as they stand and not looked up as
// text keys.
TextLib::NonLocalizableTextEntry Literal(const std::u16string& text) {
  TextLib::NonLocalizableTextEntry entry;
  entry.SetLiteral(text.c_str());
  return entry;
}

}  // namespace

// Shared by the list rows and the player's own row, which differ only in parent and index. A row
// without a known vehicle or simulation level leaves that column unwritten, while the time is
// always written.
void OL_LeaderboardMainController::WriteTimeColumns(Widgets::DataView::IModel* view, const char* parent, KIV::int32 index,
                                                    const ONLINE::OnlineTimeStatsRow& row) {
  if (row.Vehicle != nullptr) {
    if (const DB::VehiclesConstructor* constructor = DB::FindVehiclesConstructor(row.Vehicle->m_VehiclesConstructor)) {
      Screens::SetValue(view, FieldPath(parent, index, "Constructor").c_str(), constructor->m_Name);
    }
  }
  if (const DB::SimulationLevel* level = row.GetSimulationLevel()) {
    Screens::SetValue(view, FieldPath(parent, index, "Simulation").c_str(), level->m_Text);
  }
  Screens::SetValue(view, FieldPath(parent, index, "Time").c_str(), row.Time);
}

const ClassID& OL_LeaderboardMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_LeaderboardMainController", OL_BaseLeaderboardMainController::StaticClassId());
  return id;
}

OL_LeaderboardMainController::OL_LeaderboardMainController(const ViewControllerCreationArgs& args)
    : OL_ProviderLeaderboardController(args, kRowsPerRead, kPageRows) {}

OL_LeaderboardMainController::~OL_LeaderboardMainController() = default;

// Overwrites the two filter entries, so it must run again after each change of selection; the
// provider does not see the members themselves.
void OL_LeaderboardMainController::ApplyFilter() {
  m_Provider.m_Filter.InsertOrAssign(CObjectId("Category"), m_SelectedCategory);
  m_Provider.m_Filter.InsertOrAssign(CObjectId("Track"), m_SelectedTrack);
}

void OL_LeaderboardMainController::OnEnter() {
  // A page that is entered again starts with its drop-down closed and with the category one as the
  // default.
  m_bDropDownOpen = false;
  m_OpenDropDown = kCategoryDropDown;
  ApplyDefaultFilters();
  FillTracks();
  // After the track list: a default track the category's championship has not gives way to its
  // first, and the first read must ask for that one's board.
  ApplyFilter();
  OL_BaseLeaderboardMainController::OnEnter();
}

// Starts from fixed defaults and replaces them only if the page parameter exists, is a boolean and
// is true, and the player choices module is present. A missing category keeps "MX1", whereas the
// track is taken over as it is; FillTracks later checks it against the category's championship.
void OL_LeaderboardMainController::ApplyDefaultFilters() {
  m_SelectedCategory = CObjectId("MX1");
  m_SelectedTrack = CObjectId("Italy");
  KIV::GVariant use;
  if (!GetParam("UsePlayerChoicesAsDefaultFilters", use) || use.GetType() != KIV::kVariantBool || !use.GetBool()) return;
  IPlayerChoices* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  if (choices == nullptr) return;
  if (const CObjectId* category = choices->GetCategoryId()) m_SelectedCategory = *category;
  m_SelectedTrack = choices->GetTrackId();
}

void OL_LeaderboardMainController::RefreshDropDowns() {
  FillTracks();
  FillCategories();
}

void OL_LeaderboardMainController::FillCategories() {
  // The module is only tested for presence here; the categories themselves come from the game
  // mode's rosters.
  if (Screens::FindPageModule<IPlayerChoices>(m_pMacroController) == nullptr) return;
  KIV::CGrowableArray<DB::CategoryRoster> rosters;
  DB::GetCategoryRostersOfGameMode(CObjectId("Online_QuickRace"), rosters);
  m_Categories.Clear();
  // Filled before the view is looked up, so "Class_" answers can be resolved even without button
  // data. The order matters, because the number in the response is an index into this list.
  for (const DB::CategoryRoster& roster : rosters) m_Categories.PushBack(roster.m_Category);
  Widgets::DataView::IModel* buttons = Screens::FindDataView(GetButtonDataViewId());
  if (buttons == nullptr) return;
  static const char* const kButtonNames[] = {"LIST_Button0", "LIST_Button1", "LIST_Button2", "LIST_Button3",
                                             "LIST_Button4"};
  const int count = m_Categories.Count();
  // The name's number is one less than the count: three categories give "LIST_Button2" and five
  // give "LIST_Button4". Counts outside 1 to 5 use "LIST_Button5", which also keeps the array
  // access in range.
  const char* buttonName = count >= 1 && count <= 5 ? kButtonNames[count - 1] : "LIST_Button5";
  Screens::SetValue(buttons, "DropDown_Categories/ButtonNumberName", KIV::TString<char>(buttonName));
  if (Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(buttons->FindByPath(kCategoryDropDown), "ItemData")) {
    // The array is sized before its elements are written by index below.
    items->Resize(static_cast<unsigned>(count));
  }
  for (int i = 0; i < count; ++i) {
    char response[32];
    std::snprintf(response, sizeof response, "Class_%d", i);
    Screens::SetValue(buttons, FieldPath("DropDown_Categories/ItemData", i, "Response").c_str(), KIV::TString<char>(response));
    if (const DB::Category* category = DB::FindCategory(m_Categories[i])) {
      Screens::SetValue(buttons, FieldPath("DropDown_Categories/ItemData", i, "Text").c_str(), category->m_Name);
    }
  }
  buttons->Commit();
}

void OL_LeaderboardMainController::FillTracks() {
  // A category without a championship leaves the former track list and selection in place.
  const DB::Championship* championship = DB::FindChampionshipOfCategory(m_SelectedCategory);
  if (championship == nullptr) return;
  KIV::CGrowableArray<CObjectId> weekends;
  DB::GetChampionshipEntryIds(weekends, championship->m_Key);
  const int count = weekends.Count();
  Widgets::DataView::IModel* buttons = Screens::FindDataView(GetButtonDataViewId());
  if (buttons != nullptr) {
    if (Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(buttons->FindByPath(kTrackDropDown), "ItemData")) {
      items->Resize(static_cast<unsigned>(count));
    }
  }
  m_Tracks.Clear();
  // Each weekend gets an empty id first, so that list positions and response numbers stay equal
  // even if a track is not found. With three weekends and no track for the second, "Track_2" still
  // selects the third.
  for (int i = 0; i < count; ++i) m_Tracks.PushBack(CObjectId());
  for (int i = 0; i < count; ++i) {
    const DB::Weekend* weekend = DB::FindWeekend(weekends[i]);
    const DB::Track* track = weekend != nullptr ? DB::FindTrack(weekend->m_Track) : nullptr;
    if (track == nullptr) continue;
    m_Tracks[i] = track->m_Key;
    char response[32];
    std::snprintf(response, sizeof response, "Track_%d", i);
    Screens::SetValue(buttons, FieldPath("DropDown_Tracks/ItemData", i, "Response").c_str(), KIV::TString<char>(response));
    Screens::SetValue(buttons, FieldPath("DropDown_Tracks/ItemData", i, "Text").c_str(), track->m_Name);
    Screens::SetValue(buttons, FieldPath("DropDown_Tracks/ItemData", i, "Image").c_str(), track->m_Picture);
  }
  // A track that the new category does not offer gives way to the first entry. This can change
  // m_SelectedTrack, so callers must apply the filter or reload only after this method.
  if (!m_Tracks.IsEmpty() && m_Tracks.Find(m_SelectedTrack) < 0) m_SelectedTrack = m_Tracks[0];
  if (buttons != nullptr) buttons->Commit();
}

// The old tables belong to the former scope and are dropped before the filter for the new one is
// written.
void OL_LeaderboardMainController::ResetForScope() {
  m_Provider.ResetTables();
  ApplyFilter();
}

void OL_LeaderboardMainController::PublishHeader(Widgets::DataView::IModel* view) {
  if (const DB::Category* category = DB::FindCategory(m_SelectedCategory)) {
    Screens::SetValue(view, "Category", category->m_Name);
  }
  if (const DB::Track* track = DB::FindTrack(m_SelectedTrack)) Screens::SetValue(view, "Track", track->m_Name);
  m_Total = 0;
}

void OL_LeaderboardMainController::FillRow(Widgets::DataView::IModel* view, KIV::int32 listIndex,
                                           KIV::int32 globalIndex, bool friendsView) {
  // Two indices are in play: globalIndex picks the row from the board, listIndex is the place in
  // the view's list where it is written. When no row is available the view's entry is left
  // untouched.
  const ONLINE::OnlineTimeStatsRow* row = ListRow(globalIndex, friendsView);
  if (row == nullptr) return;
  WriteListPlace(view, listIndex, *row);
  WriteTimeColumns(view, "Source", listIndex, *row);
  Screens::SetValue<TextLib::TextEntry>(view, FieldPath("Source", listIndex, "Player").c_str(),
                                        Literal(BoundOnlineName(row->GetName())));
}

// Prefers the row from the service and otherwise builds one from the local statistics. If neither
// gives a valid time, the row is hidden and nothing else is written.
void OL_LeaderboardMainController::FillOwnRow(Widgets::DataView::IModel* view) {
  const ONLINE::OnlineTimeStatsRow* row = OwnServiceRow();
  bool local = false;
  // After a failed read the tables are empty: the local best time stands in, as without a place.
  if (row == nullptr) {
    const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
    const int slot = ONLINE::ClassSlotOfCategory(m_SelectedCategory);
    KIV::uint64 value = 0;
    // The local time is only looked up for a known track and for class slots 0 and 1. The order of
    // the tests keeps the read from running without statistics.
    if (stats != nullptr && DB::FindTrack(m_SelectedTrack) != nullptr && (slot == 0 || slot == 1) &&
        ONLINE::ReadLocalBestTime(*stats, m_SelectedTrack, m_SelectedCategory, value)) {
      // The stored value packs two 32-bit halves, the low one passed first. For example,
      // 0x0000000200000005 gives 5 and then 2. The result is kept in the member m_OwnRow because
      // row points to it after this block ends.
      m_OwnRow = ONLINE::OnlineTimeStatsRow::OnlineTimeStatsRowFromKey(static_cast<KIV::uint32>(value),
                                                                        static_cast<KIV::uint32>(value >> 32));
      // A decoded row counts only if both the row and its time are valid; otherwise row stays null
      // and the own row is hidden below.
      if (m_OwnRow.IsValid && ONLINE::IsValidLeaderboardTime(m_OwnRow.Time)) {
        row = &m_OwnRow;
        local = true;
      }
    }
  }
  if (row == nullptr) {
    Screens::SetValue(view, "MyRowVisible", false);
    return;
  }
  WriteOwnPlace(view, local);
  // "MyRow" is a single record and not a list, so -1 is passed where list rows give their index.
  WriteTimeColumns(view, "MyRow", -1, *row);
  std::u16string name;
  KIV::uint64 id = 0;
  if (!local) {
    name = BoundOnlineName(row->GetName());
  } else if (!GetSignedInPlayer(name, id)) {
    name.clear();
  }
  Screens::SetValue<TextLib::TextEntry>(view, "MyRow/Player", Literal(BoundOnlineName(name)));
}

// The members are updated even without button data, so the page still knows which drop-down is
// open. The name and the enabled flag go out in one commit, so the view gets them together.
void OL_LeaderboardMainController::OpenDropDown(const char* dropDown) {
  m_bDropDownOpen = true;
  m_OpenDropDown = dropDown;
  if (Widgets::DataView::IModel* buttons = Screens::FindDataView(GetButtonDataViewId())) {
    Screens::SetValue(buttons, "ActualDropDown", m_OpenDropDown);
    Screens::SetValue(buttons, "DropDownEnabled", true);
    buttons->Commit();
  }
  SetButtonState("State_Focus");
}

// Returns the number after a prefix of exactly six characters, as "Track_" and "Class_" both have,
// or -1 if the rest is empty, holds anything but digits or exceeds 2147483647. "Track_12" gives
// 12, and "Track_1a" gives -1. The name must be at least six characters long, which the callers'
// prefix comparison ensures.
KIV::int32 OL_LeaderboardMainController::IndexAfterPrefix(const ActionName& name) {
  const char* digits = name.c_str() + 6;
  if (*digits == '\0') return -1;
  KIV::int64 value = 0;
  for (const char* at = digits; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return -1;
    value = value * 10 + (*at - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the digits run.
    if (value > 0x7FFFFFFF) return -1;
  }
  return static_cast<KIV::int32>(value);
}

void OL_LeaderboardMainController::SelectCategory(const CObjectId& category) {
  // Choosing the current category again costs no reload.
  if (category == m_SelectedCategory) return;
  m_SelectedCategory = category;
  // The track list comes before the reload because it may replace the selected track, and the
  // reload has to ask for the final pair.
  FillTracks();
  Reload();
}

void OL_LeaderboardMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  // While the page is busy the action is dropped entirely, and the base class does not see it
  // either.
  if (IsBusy()) return;
  if (name.Equals("CHANGE_CLASS")) {
    OpenDropDown(kCategoryDropDown);
    RefreshSwitch();
  } else if (name.Equals("CHANGE_TRACK")) {
    OpenDropDown(kTrackDropDown);
  } else if (std::strncmp(name.c_str(), "Track_", 6) == 0) {
    // The drop-down closes even when the answer is malformed, out of range or the track already
    // selected; only a real change reloads.
    CloseDropDownView();
    const KIV::int32 n = IndexAfterPrefix(name);
    if (n >= 0 && n < m_Tracks.Count() && m_Tracks[n] != m_SelectedTrack) {
      m_SelectedTrack = m_Tracks[n];
      Reload();
    }
  } else if (std::strncmp(name.c_str(), "Class_", 6) == 0) {
    CloseDropDownView();
    const KIV::int32 n = IndexAfterPrefix(name);
    // The upper bound is checked against the current list, since the number comes from the
    // action's text. SelectCategory itself ignores an unchanged category.
    if (n >= 0 && n < m_Categories.Count()) SelectCategory(m_Categories[n]);
  } else if (name.Equals("MX1") || name.Equals("MX2")) {
    CloseDropDownView();
    // These two action names are category ids themselves, so they need no index and work without a
    // filled category list.
    SelectCategory(CObjectId(name.c_str()));
  }
  // The base class receives the actions handled above as well, not just the remaining ones.
  OL_BaseLeaderboardMainController::OnAction(name, argument);
}
