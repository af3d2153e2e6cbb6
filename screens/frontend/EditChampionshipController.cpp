/*
 * Edits a season calendar held as an array of slot keys and mirrored row by row in the grid's data
 * view. Fill loads the weekends to choose from and the last calendar. List events and actions then
 * move through three flags, m_DropDownOpen, m_ListOpen and m_InsertPending, and end in an edit
 * that changes a slot and its row together. SetDropDown(false) follows each edit and works out the
 * rows' states again. The player's choices are written only on START_CHAMPIONSHIP, so leaving with
 * BACK drops the edits.
 */
#include "screens/frontend/EditChampionshipController.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/SmallHelpers.h"

namespace {

const KIV::LogContext& EditorLog() {
  static const KIV::LogContext log("/UI/SCREENS/CHAMPIONSHIP");
  return log;
}

constexpr const char* kEditorView = "ChampionshipSelectionContentData";

// A free slot holds this id, here as well as in the list exchanged with the player's choices, so
// "free" is tested by comparing with it and not with a default id.
const CObjectId& EmptySlot() {
  static const CObjectId id("Empty");
  return id;
}

// Builds the data path of one field of a grid row, rows counted from 0: row 2 and "State" give
// "ContentData/2/State".
std::string GridRowPath(int row, const char* field) {
  char path[96];
  std::snprintf(path, sizeof path, "ContentData/%d/%s", row, field);
  return path;
}

// Null when either the weekend or its track is not found; the callers then treat the key as one
// they cannot show.
const DB::Track* TrackOfWeekend(const CObjectId& key) {
  const DB::Weekend* weekend = DB::FindWeekend(key);
  return weekend != nullptr ? DB::FindTrack(weekend->m_Track) : nullptr;
}

// The number after "Track_": decimal digits only, else -1.
int TrackResponseIndex(const char* name) {
  // The bare prefix is refused too, so at least one digit has to follow it.
  if (std::strncmp(name, "Track_", 6) != 0 || name[6] == '\0') return -1;
  int value = 0;
  for (const char* c = name + 6; *c != '\0'; ++c) {
    // The size test comes before the multiplication: at most 100000 enters the next step, which
    // gives 1000009 at the highest and cannot overflow an int. "Track_12" goes through 1 to 12.
    if (*c < '0' || *c > '9' || value > 100000) return -1;
    value = value * 10 + (*c - '0');
  }
  return value;
}

}  // namespace

const ClassID& EditChampionshipController::StaticClassId() {
  static const Screens::PageClassId id("EditChampionshipController");
  return id;
}

EditChampionshipController::EditChampionshipController(const ViewControllerCreationArgs& args) : ViewController(args) {
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected,
                              &EditChampionshipController::OnItemSelected);
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &EditChampionshipController::OnItemChanged);
}

EditChampionshipController::~EditChampionshipController() {
  // Both handlers call into this object and read its arrays, so the subscriptions end before the
  // arrays are freed.
  m_ItemSelected.Leave();
  m_ItemChanged.Leave();
  m_Available.Free();
  m_Slots.Free();
}

// Takes any index: one outside the array counts as not filled. Callers can therefore ask about a
// neighbouring slot, or ask before Fill has run, without a check of their own.
bool EditChampionshipController::IsFilled(int slot) const {
  return slot >= 0 && slot < m_Slots.Count() && m_Slots[slot] != EmptySlot();
}

int EditChampionshipController::CountFilled() const {
  int filled = 0;
  for (int i = 0; i < m_Slots.Count(); ++i) filled += IsFilled(i) ? 1 : 0;
  return filled;
}

void EditChampionshipController::OnEnter() {
  m_Modified = false;
  // Has to come before Fill, which reads the category and the last calendar through it.
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  Fill();
}

void EditChampionshipController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kEditorView);
  if (view == nullptr) return;
  // The slots reach their full length before the returns further down, because SelectSlot and
  // OnAction refuse to work unless the count is exactly kSlots.
  m_Slots.Clear();
  for (int i = 0; i < kSlots; ++i) m_Slots.PushBack(EmptySlot());
  m_Available.Clear();
  m_Selected = 0;
  Widgets::DataView::ModelCommitGuard commit(view);
  const CObjectId* categoryId = m_pChoices != nullptr ? m_pChoices->GetCategoryId() : nullptr;
  const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr;
  if (category == nullptr) return;
  view->SetStringAt("ClassLogoImageName", category->m_LogoSmall);
  const DB::Championship* championship = DB::FindChampionship(category->m_Championship);
  if (championship == nullptr) return;
  KIV::CGrowableArray<CObjectId> weekends;
  DB::GetChampionshipEntryIds(weekends, championship->m_Key);
  Widgets::DataView::IArrayModel* items = nullptr;
  if (Widgets::DataView::IModel* dropDown = view->FindByPath("DropDown_Tracks")) {
    items = Screens::FindArrayChild(dropDown, "ItemData");
  }
  if (items != nullptr) items->Resize(static_cast<unsigned>(weekends.Count()));
  for (int i = 0; i < weekends.Count(); ++i) {
    const DB::Track* track = TrackOfWeekend(weekends[i]);
    if (track == nullptr) continue;
    m_Available.PushBack(weekends[i]);
    Widgets::DataView::IModel* item = items != nullptr ? items->GetItem(static_cast<unsigned>(i)) : nullptr;
    if (item == nullptr) continue;
    Screens::SetValue(item, "Text", track->m_Name);
    char response[32];
    std::snprintf(response, sizeof response, "Track_%d", i);
    item->SetStringAt("Response", KIV::TString<char>(response));
    if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) item->SetStringAt("Image", nation->m_BigImage);
  }
  weekends.Free();
  // The calendar the player last chose or was shown, as far as the grid holds it.
  KIV::CGrowableArray<CObjectId> chosen;
  if (m_pChoices != nullptr) m_pChoices->GetIdList(chosen);
  // Entry i goes into slot i. An entry that is "Empty" or whose track is not found is passed over,
  // and a list longer than the grid is cut at kSlots.
  for (int i = 0; i < chosen.Count() && i < kSlots; ++i) {
    if (chosen[i] == EmptySlot() || TrackOfWeekend(chosen[i]) == nullptr) continue;
    m_Slots[i] = chosen[i];
    FillRow(i, chosen[i]);
  }
  chosen.Free();
  EditorLog().Info("championship editor: %d of %d slot(s) filled, %d track(s) to choose from", CountFilled(), kSlots,
                   m_Available.Count());
}

// Writes only the view; the caller sets m_Slots itself. The key for a free slot also clears the
// flag, picture and name, since the row may have shown a track before. A key without a track
// leaves the row as it is.
void EditChampionshipController::FillRow(int row, const CObjectId& key) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kEditorView);
  if (view == nullptr) return;
  if (key == EmptySlot()) {
    view->SetStringAt(GridRowPath(row, "State").c_str(), KIV::TString<char>("State_Empty"));
    view->SetStringAt(GridRowPath(row, "NationFlagImageName").c_str(), KIV::TString<char>(""));
    view->SetStringAt(GridRowPath(row, "TrackImageName").c_str(), KIV::TString<char>(""));
    Screens::SetValue(view, GridRowPath(row, "TrackName").c_str(), TextLib::TextEntry());
    return;
  }
  const DB::Track* track = TrackOfWeekend(key);
  if (track == nullptr) return;
  view->SetStringAt(GridRowPath(row, "State").c_str(), KIV::TString<char>("State_Default"));
  if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) {
    view->SetStringAt(GridRowPath(row, "NationFlagImageName").c_str(), nation->m_BigImage);
  }
  view->SetStringAt(GridRowPath(row, "TrackImageName").c_str(), track->m_PictureSmall);
  Screens::SetValue(view, GridRowPath(row, "TrackName").c_str(), track->m_Name);
}

void EditChampionshipController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "DropDownTrackList")) return;
  // Only a row inside the list of choosable tracks is remembered, because the number later goes
  // into a "Track_" response.
  if (Screens::IsRowOf(param.m_iItem, m_Available.Count())) m_TrackFocus = param.m_iItem;
}

void EditChampionshipController::OnItemSelected(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, "TrackGrid")) return;
  if (m_DropDownOpen && m_ListOpen) {
    char response[32];
    // The focused row is turned into a response and sent through OnAction, so the pad's choice
    // passes the same checks as the list item's own response: focus 5 becomes "Track_5".
    std::snprintf(response, sizeof response, "Track_%d", m_TrackFocus);
    OnAction(ActionName(response), KIV::GVariant());
  } else if (m_DropDownOpen) {
    OnAction(ActionName("CHANGE"), KIV::GVariant());
  } else {
    SelectSlot(param.m_iItem);
  }
}

void EditChampionshipController::SelectSlot(int slot) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kEditorView);
  if (view == nullptr || slot < 0 || slot >= kSlots || m_Slots.Count() != kSlots) return;
  bool opened = false;
  m_Selected = slot;
  {
    // The block ends this guard before SetDropDown, which takes its own guard on the same view.
    Widgets::DataView::ModelCommitGuard commit(view);
    if (IsFilled(slot)) {
      // As the filled slots are packed, two tests tell how full the grid is. With up to 3 weekends
      // the menu offers no removal, with 4 to 13 it offers everything, and with all 14 filled
      // there is no room left to insert.
      const char* menu = !IsFilled(3) ? "DropDown_ChangeInsert"
                                      : IsFilled(kSlots - 1) ? "DropDown_ChangeRemove" : "DropDown_ChangeRemoveInsert";
      m_SavedMenu = menu;
      ShowDropDown(menu);
      opened = true;
    } else if (slot == 0 || IsFilled(slot - 1)) {
      // The empty name records that the list was opened without a context menu, so BACK closes the
      // drop-down instead of returning to a menu. A free slot further along opens nothing, though
      // m_Selected has already moved to it.
      m_SavedMenu = "";
      ShowDropDown("DropDown_Tracks");
      m_ListOpen = true;
      opened = true;
    }
  }
  if (opened) SetDropDown(true);
}

void EditChampionshipController::ShowDropDown(const char* name) {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kEditorView)) {
    view->SetStringAt("ActualDropDown", KIV::TString<char>(name));
  }
  EditorLog().Info("championship editor: slot %d shows %s", m_Selected + 1, name);
}

// Sets the drop-down's flags and recomputes every row's state from m_Slots, so it has to run after
// the slots were edited. Closing also drops the open list and a pending insertion, which would
// otherwise carry over to the next track chosen.
void EditChampionshipController::SetDropDown(bool open) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kEditorView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  m_DropDownOpen = open;
  if (!open) {
    m_ListOpen = false;
    m_InsertPending = false;
  }
  view->SetBoolAt("DropDownEnabled", open);
  if (Screens::FindArrayChild(view, "ContentData") == nullptr) return;
  for (int i = 0; i < kSlots && i < m_Slots.Count(); ++i) {
    const char* state;
    if (!IsFilled(i)) {
      // Marks the first free slot after a filled one. With slots 0 to 2 filled and the drop-down
      // closed, row 3 gets "State_Add" and the rows after it "State_Empty"; in an empty grid no
      // row is marked, since slot 0 has no predecessor.
      const bool addable = i > 0 && IsFilled(i - 1);
      state = open ? (i == m_Selected ? "State_Add" : "State_EmptyDis") : (addable ? "State_Add" : "State_Empty");
    } else {
      state = i == m_Selected ? (open ? "State_Focus" : "State_Default") : (open ? "State_Dis" : "State_Default");
    }
    view->SetStringAt(GridRowPath(i, "State").c_str(), KIV::TString<char>(state));
  }
}

void EditChampionshipController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* action = name.c_str();
  if (std::strcmp(action, "START_CHAMPIONSHIP") == 0) {
    // A calendar without a weekend would start a season with no race: the page stays.
    if (m_pChoices == nullptr || CountFilled() == 0) {
      EditorLog().Info("championship editor: no weekend to start a season with");
      return;
    }
    // The calendar and the championship's id are stored before START goes out, so that they are in
    // place for whatever handles the action.
    m_pChoices->SetIdList(m_Slots);
    m_pChoices->SetChampionshipId(CObjectId("EDIT_CHAMPIONSHIP"));
    EditorLog().Info("championship editor: the season starts on %d weekend(s)", CountFilled());
    SendAction("START");
    return;
  }
  if (std::strcmp(action, "BACK") == 0) {
    // BACK climbs one level at a time: from the track list to the context menu it came from, from
    // the menu to the closed grid, and only from there off the page.
    if (m_DropDownOpen && m_ListOpen) {
      if (m_SavedMenu.IsEmpty()) {
        SetDropDown(false);
      } else {
        ShowDropDown(m_SavedMenu.c_str());
        m_ListOpen = false;
        m_InsertPending = false;
      }
    } else if (m_DropDownOpen) {
      SetDropDown(false);
    } else if (!m_Modified || !ShowDialog("LEAVE_DIALOG")) {
      // Reached without edits, or with edits when ShowDialog returns false, so that result still
      // lets the player leave.
      SendAction("BACK");
    }
    return;
  }
  // The actions below edit slots by index, so they need an open drop-down and an array of full
  // length. Otherwise they are dropped.
  if (!m_DropDownOpen || m_Slots.Count() != kSlots) return;
  if (std::strcmp(action, "CHANGE") == 0 && !m_ListOpen) {
    ShowDropDown("DropDown_Tracks");
    m_ListOpen = true;
  } else if (std::strcmp(action, "INSERT") == 0 && !m_ListOpen && !IsFilled(kSlots - 1)) {
    m_Modified = true;
    ShowDropDown("DropDown_Tracks");
    m_ListOpen = true;
    // Only a note for later: the slots move once a track is picked, so backing out of the list
    // leaves the calendar's order untouched.
    m_InsertPending = true;
  } else if (std::strcmp(action, "REMOVE") == 0 && !m_ListOpen) {
    m_Modified = true;
    RemoveWeekend(m_Selected);
    SetDropDown(false);
  } else if (std::strcmp(action, "ADD") == 0) {
    m_Modified = true;
    AddWeekend();
    SetDropDown(false);
  } else if (const int weekend = TrackResponseIndex(action); weekend >= 0 && m_ListOpen) {
    m_Modified = true;
    // The gap has to be opened first; SetWeekend then overwrites the weekend InsertGap put there.
    // The other way round, the chosen track would replace the selected one and then be pushed
    // along.
    if (m_InsertPending) InsertGap(m_Selected);
    SetWeekend(m_Selected, weekend);
    SetDropDown(false);
  }
}

// Exchanges the two keys and the two grid rows, which spares the callers a FillRow for either.
// Only the rows are range-checked here: the callers must pass valid slot indices.
void EditChampionshipController::SwapSlots(int a, int b) {
  const CObjectId key = m_Slots[a];
  m_Slots[a] = m_Slots[b];
  m_Slots[b] = key;
  Widgets::DataView::IModel* view = Screens::FindDataView(kEditorView);
  if (auto* rows = Screens::FindArrayChild(view, "ContentData")) {
    if (static_cast<unsigned>(a) < rows->GetCount() && static_cast<unsigned>(b) < rows->GetCount()) {
      rows->SwapItems(static_cast<unsigned>(a), static_cast<unsigned>(b));
    }
  }
}

// Puts the first choosable weekend into the first free slot, whichever slot is selected. A full
// grid or an empty choice changes nothing.
void EditChampionshipController::AddWeekend() {
  if (m_Available.Count() == 0) return;
  for (int i = 0; i < kSlots; ++i) {
    if (IsFilled(i)) continue;
    m_Slots[i] = m_Available[0];
    FillRow(i, m_Slots[i]);
    return;
  }
}

// Moves the first free slot back to the wanted place and fills it with the first choosable
// weekend. That placeholder keeps the slots packed even if SetWeekend then refuses its index. A
// full grid is left alone.
void EditChampionshipController::InsertGap(int slot) {
  int empty = -1;
  for (int i = 0; i < kSlots && empty < 0; ++i) empty = IsFilled(i) ? -1 : i;
  if (empty < 0 || m_Available.Count() == 0) return;
  // The filled slots stay packed: an insertion past the first free slot lands on it.
  if (slot > empty) slot = empty;
  // Runs from the free end towards the slot, so the order of the others survives. With slots 0 to
  // 4 filled and slot 2 wanted, it swaps 4 with 5, 3 with 4 and 2 with 3: the free slot arrives at
  // 2 and the old 2, 3 and 4 sit at 3, 4 and 5.
  for (int e = empty; e > slot; --e) SwapSlots(e - 1, e);
  m_Slots[slot] = m_Available[0];
  FillRow(slot, m_Slots[slot]);
}

void EditChampionshipController::RemoveWeekend(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  int a = slot;
  // Carries the removed key behind the last filled slot, so the rest close up in order. With slots
  // 0 to 4 filled, removing 1 swaps it through 2, 3 and 4, and slot 4 is then the one cleared.
  while (a + 1 < kSlots && IsFilled(a + 1)) {
    SwapSlots(a, a + 1);
    ++a;
  }
  m_Slots[a] = EmptySlot();
  FillRow(a, EmptySlot());
}

void EditChampionshipController::SetWeekend(int slot, int weekend) {
  if (Screens::FindDataView(kEditorView) == nullptr || weekend < 0 || weekend >= m_Available.Count()) return;
  if (slot < 0 || slot >= kSlots) return;
  // A track chosen for a free slot past the first lands on the first, so the slots stay packed.
  for (int i = 0; i < slot; ++i) {
    if (!IsFilled(i)) {
      slot = i;
      break;
    }
  }
  // The index counts within m_Available, not the database. The same weekend may stand in several
  // slots, as nothing here looks for duplicates.
  m_Slots[slot] = m_Available[weekend];
  FillRow(slot, m_Slots[slot]);
  const DB::Track* track = TrackOfWeekend(m_Slots[slot]);
  const std::string name = track != nullptr ? Screens::ShownTextUtf8(track->m_Name) : std::string();
  EditorLog().Info("championship editor: slot %d takes %s", slot + 1, name.empty() ? "?" : name.c_str());
}
