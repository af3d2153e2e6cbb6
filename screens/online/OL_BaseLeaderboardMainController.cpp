/*
 * Runs a paged leaderboard as a cycle of request, wait and show. Entering, scrolling, jumping or
 * changing scope sets the page start and cursors and ends in RequestData, which raises the busy
 * flag and lets the concrete page start its read. When the provider has answered, ArriveData
 * stores the total and the player's own position, then OnDataReady fills the rows, publishes the
 * indices and lowers the flag. m_PageStart and m_GlobalCursor count from the top of the board,
 * m_Cursor from the top of the page.
 */
#include "screens/online/OL_BaseLeaderboardMainController.h"

#include <cstdio>

#include "genericlib/events/EventRegistry.h"
#include "net/StatsReadResults.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginModule.h"
#include "online/OnlineManagerBase.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

void RaiseFocusEvent(const char* path) {
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(path, nullptr, nullptr);
}

void SetWaitingVisible(bool visible) {
  Widgets::DataView::IModel* waiting = Screens::FindDataView(OL_BaseLeaderboardMainController::kWaitingDataView);
  if (waiting == nullptr) return;
  Screens::SetValue(waiting, "Visible", visible);
  waiting->Commit();
}

}  // namespace

const ClassID& OL_BaseLeaderboardMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseLeaderboardMainController");
  return id;
}

OL_BaseLeaderboardMainController::OL_BaseLeaderboardMainController(const ViewControllerCreationArgs& args)
    : ViewController(args) {
  Screens::SubscribeListEvent(m_ItemChangedHandler, this, Screens::kListItemChanged,
                              &OL_BaseLeaderboardMainController::OnItemChanged);
  Screens::SubscribeListEvent(m_ItemSelectedHandler, this, Screens::kListItemSelected,
                              &OL_BaseLeaderboardMainController::OnItemSelected);
}

OL_BaseLeaderboardMainController::~OL_BaseLeaderboardMainController() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) {
    ONLINE::OnlineStatsHelper& helper = manager->GetStatsHelper();
    if (helper.CancelReads()) helper.CancelAll();
  }
  m_ItemChangedHandler.Leave();
  m_ItemSelectedHandler.Leave();
}

bool OL_BaseLeaderboardMainController::GetSignedInPlayer(std::u16string& name, KIV::uint64& id) {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  if (!ONLINE::LoginModule::HasSignedInUser(profiles)) return false;
  // The service knows the PC's one profile by its nick.
  const CZL_Profile* profile = profiles->GetProfile(0);
  // An empty nick counts as nobody signed in, since both the name and the id are made from it.
  if (profile == nullptr || profile->GetUserId()[0] == '\0') return false;
  name = KIV::TString<char16_t>::FromUtf8(profile->GetUserId()).c_str();
  id = NET::StatsReadResults::NickHash(profile->GetUserId());
  return true;
}

const char* OL_BaseLeaderboardMainController::RowState(KIV::uint64 userId) {
  std::u16string name;
  KIV::uint64 id = 0;
  // The id is compared only after a successful sign-in check; otherwise a row with user id 0 would
  // match the local 0 and be marked as the player's.
  return GetSignedInPlayer(name, id) && id == userId ? "State_Player" : "State_Default";
}

void OL_BaseLeaderboardMainController::OnEnter() {
  m_OwnPosition = kNoPosition;
  m_bDropDownOpen = false;
  m_bBusy = false;
  m_bScrollDownRequested = false;
  m_bScrollUpRequested = false;
  // A concrete page has to set m_DefaultPageSize before it is entered, because the first request
  // already uses this page size.
  m_PageSize = m_DefaultPageSize;
  m_Cursor = 0;
  m_PageStart = 0;
  m_GlobalCursor = 0;
  m_Total = 0;
  m_ShownRows = 0;
  m_Scope = kScopeGlobal;
  Widgets::DataView::IModel* view = Screens::FindDataView(GetMainDataViewId());
  Screens::SetValue(view, "GlobalDataSize", 0u);
  RefreshDropDowns();
  PublishHeader(view);
  RequestData();
  if (view != nullptr) view->Commit();
}

void OL_BaseLeaderboardMainController::RequestData() {
  SetWaitingVisible(true);
  // Raised before RequestTableData, so that an answer arriving inside that call can lower it again
  // in OnDataReady. Set afterwards, it would stay up and OnAction would drop each action, BACK
  // included.
  m_bBusy = true;
  RaiseFocusEvent("DisableViewFocus");
  RequestTableData();
}

void OL_BaseLeaderboardMainController::OnDataReady() {
  // The rows go in before the indices below, so the focus is published for a list that already has
  // its new length.
  FillPage();
  OnlinePagesLog().Info("leaderboard: %u row(s) shown from place %u, %u on the board", static_cast<unsigned>(m_ShownRows),
                        static_cast<unsigned>(m_PageStart + 1), static_cast<unsigned>(m_Total));
  Widgets::DataView::IModel* view = Screens::FindDataView(GetMainDataViewId());
  Screens::SetValue(view, "FocusIndex", m_Cursor);
  Screens::SetValue(view, "GlobalDataStartIndex", m_PageStart);
  Screens::SetValue(view, "CurrentIndex", m_Cursor);
  Screens::SetValue(view, "GlobalDataIndex", m_GlobalCursor);
  SetWaitingVisible(false);
  m_bBusy = false;
  RaiseFocusEvent("EnableViewFocus");
  if (view != nullptr) view->Commit();
}

void OL_BaseLeaderboardMainController::FillPage() {
  KIV::int32 rows = m_PageSize;
  // Summed in 64 bits, as page start plus page size could pass the 32-bit range and the total is
  // unsigned. With 23 entries, page size 10 and start 20, end is 30 and rows becomes 3. A total
  // equal to the start gives an empty page; a smaller one returns with the rows and m_ShownRows as
  // they were.
  const KIV::int64 end = static_cast<KIV::int64>(m_PageStart) + m_PageSize;
  if (static_cast<KIV::int64>(m_Total) < end) {
    if (static_cast<KIV::int64>(m_Total) < m_PageStart) return;
    rows = static_cast<KIV::int32>(static_cast<KIV::int64>(m_Total) - m_PageStart);
  }
  Widgets::DataView::IModel* view = Screens::FindDataView(GetMainDataViewId());
  if (view == nullptr) return;
  PublishTableTotal(view);
  if (Widgets::DataView::IArrayModel* source = Screens::FindArrayChild(view, "Source")) {
    // Emptied first: a row the service did not send must not show the last page's line.
    source->Resize(0);
    source->Resize(static_cast<unsigned>(rows));
  }
  // OnItemChanged and OnItemSelected check the list's row numbers against this count, so it has to
  // match the length just given to the list.
  m_ShownRows = rows;
  for (KIV::int32 i = 0; i < rows; ++i) FillRow(view, i, m_PageStart + i, m_bFriendsView);
  FillOwnRow(view);
  view->Commit();
}

void OL_BaseLeaderboardMainController::Update(float frameTime) {
  (void)frameTime;
  // OnAction only notes the key press; the edge test is made here with the cursor of this frame. A
  // request is used up even when no scroll follows, so a press in the middle of the page does not
  // fire later.
  if (m_bScrollUpRequested) {
    m_bScrollUpRequested = false;
    if (m_Cursor == 0 && m_PageStart != 0) ScrollUp();
  }
  if (m_bScrollDownRequested) {
    m_bScrollDownRequested = false;
    // Scrolls only from the last row and only when entries follow this page: with page size 10 and
    // start 0, a total of 10 stays put and a total of 11 loads the next page.
    if (m_Cursor >= m_PageSize - 1 && static_cast<KIV::int64>(m_PageSize) + m_PageStart < static_cast<KIV::int64>(m_Total)) {
      ScrollDown();
    }
  }
}

void OL_BaseLeaderboardMainController::ScrollDown() {
  m_PageStart += m_PageSize;
  m_Cursor = 0;
  m_GlobalCursor = m_PageStart;
  SetRequestedRow(m_PageStart);
  RequestData();
}

void OL_BaseLeaderboardMainController::ScrollUp() {
  const KIV::int32 old = m_PageStart;
  // The cursor lands on the row just above the old page: from start 20 with page size 10 the page
  // starts at 10, the cursor is 9 and the global cursor 19. A start no greater than the page size
  // goes to 0.
  m_PageStart = old > m_PageSize ? old - m_PageSize : 0;
  m_Cursor = m_PageSize - 1;
  m_GlobalCursor = old - 1;
  SetRequestedRow(old - 1);
  RequestData();
}

void OL_BaseLeaderboardMainController::GoToTop() {
  m_PageStart = 0;
  m_Cursor = 0;
  m_GlobalCursor = 0;
  SetRequestedRow(0);
  RequestData();
}

void OL_BaseLeaderboardMainController::GoToMyPosition() {
  // kNoPosition has all bits set, so a nonzero upper half means there is no place to jump to. The
  // page size test also guards the remainder below against division by zero.
  if ((m_OwnPosition >> 32) != 0 || m_PageSize <= 0) {
    ShowDialog("NO_POSITION");
    return;
  }
  const KIV::int32 position = static_cast<KIV::int32>(static_cast<KIV::uint32>(m_OwnPosition) & 0x7FFFFFFFu);
  // Rounds down to the start of the page that holds the player: position 37 with page size 10
  // gives 30. The cursor goes to the first row of that page, not to the player's own row.
  m_PageStart = position - position % m_PageSize;
  m_Cursor = 0;
  m_GlobalCursor = m_PageStart;
  SetRequestedRow(m_PageStart);
  RequestData();
}

// m_Scope must hold the new scope before this is called, since it picks the hook. An override of
// SetGlobalScope or SetFriendsScope has to keep m_bFriendsView right, because FillPage and
// ArriveData go by that flag and not by m_Scope.
void OL_BaseLeaderboardMainController::Reload() {
  ResetForScope();
  m_PageStart = 0;
  if (m_Scope == kScopeGlobal) {
    SetGlobalScope();
  } else {
    SetFriendsScope();
  }
  // With a total of 0 the switch stays disabled until ArriveData brings the new scope's count.
  SetTotal(0);
  Widgets::DataView::IModel* view = Screens::FindDataView(GetMainDataViewId());
  PublishHeader(view);
  m_Cursor = 0;
  m_GlobalCursor = m_PageStart;
  RequestData();
  if (view != nullptr) view->Commit();
}

void OL_BaseLeaderboardMainController::SetTotal(KIV::uint32 total) {
  m_Total = total;
  RefreshSwitch();
}

void OL_BaseLeaderboardMainController::RefreshSwitch() {
  Widgets::DataView::IModel* buttons = Screens::FindDataView(GetButtonDataViewId());
  if (buttons == nullptr) return;
  Screens::SetValue(buttons, "IsSwitchEnabled", !m_bDropDownOpen && m_Total != 0);
  buttons->Commit();
}

void OL_BaseLeaderboardMainController::SetButtonState(const char* state) {
  Widgets::DataView::IModel* buttons = Screens::FindDataView(GetButtonDataViewId());
  if (buttons == nullptr || m_ButtonIndex < 0) return;
  char path[96];
  // With button index 2 the path is "OL_LeadListButton/2/State".
  std::snprintf(path, sizeof path, "%s/%d/%s", kButtonItems, static_cast<int>(m_ButtonIndex), "State");
  Screens::SetValue(buttons, path, KIV::TString<char>(state));
  buttons->Commit();
}

void OL_BaseLeaderboardMainController::CloseDropDownView() {
  // RefreshSwitch reads this flag but is not called from here, so the caller runs it afterwards,
  // as the BACK action does.
  m_bDropDownOpen = false;
  if (Widgets::DataView::IModel* buttons = Screens::FindDataView(GetButtonDataViewId())) {
    Screens::SetValue(buttons, "DropDownEnabled", false);
    buttons->Commit();
  }
  SetButtonState("State_Default");
}

void OL_BaseLeaderboardMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (m_bBusy) return;
  if (name.Equals("UP_PRESSED")) {
    m_bScrollUpRequested = true;
  } else if (name.Equals("DOWN_PRESSED")) {
    m_bScrollDownRequested = true;
  } else if (name.Equals("LEADERBOARDS_FRIENDS") || name.Equals("LEADERBOARDS_GLOBAL")) {
    const bool friends = name.Equals("LEADERBOARDS_FRIENDS");
    // Choosing the scope already shown starts no new read and keeps the page and cursor.
    if (m_Scope == (friends ? kScopeFriends : kScopeGlobal)) return;
    m_Scope = friends ? kScopeFriends : kScopeGlobal;
    Reload();
    Widgets::DataView::IModel* view = Screens::FindDataView(GetMainDataViewId());
    Screens::SetValue(view, "Title",
                      TextLib::TextEntry::FromKey(friends ? "LEADERBOARDS_TITLE_FRIENDS" : "LEADERBOARDS_TITLE_GLOBAL", 0));
    if (view != nullptr) view->Commit();
  } else if (name.Equals("LEADERBOARDS_MY_POSITION")) {
    GoToMyPosition();
  } else if (name.Equals("LEADERBOARDS_TOP")) {
    GoToTop();
  } else if (name.Equals("BACK")) {
    if (m_bDropDownOpen) {
      CloseDropDownView();
      RefreshSwitch();
    } else {
      SendAction("BACK");
    }
  }
}

void OL_BaseLeaderboardMainController::OnItemChanged(Widgets::ListEventParam& event) {
  if (m_bBusy) return;
  if (Screens::IsListEventFor(event.m_szName, kDataList)) {
    if (!Screens::IsRowOf(event.m_iItem, m_ShownRows)) return;
    m_Cursor = event.m_iItem;
    // The list counts rows within the page: item 3 on a page starting at 20 is entry 23 of the
    // board.
    m_GlobalCursor = m_PageStart + event.m_iItem;
    SetRequestedRow(m_GlobalCursor);
    Widgets::DataView::IModel* view = Screens::FindDataView(GetMainDataViewId());
    Screens::SetValue(view, "CurrentIndex", m_Cursor);
    Screens::SetValue(view, "GlobalDataIndex", m_GlobalCursor);
    if (view != nullptr) view->Commit();
  } else if (Screens::IsListEventFor(event.m_szName, kButtonList) && event.m_iItem >= 0) {
    // Remembered for SetButtonState, which writes the state of this button.
    m_ButtonIndex = event.m_iItem;
  }
}

void OL_BaseLeaderboardMainController::OnItemSelected(Widgets::ListEventParam& event) {
  if (Screens::IsListEventFor(event.m_szName, kDataList)) {
    if (Screens::IsRowOf(event.m_iItem, m_ShownRows)) OnRowSelected(m_PageStart + event.m_iItem);
  } else if (Screens::IsListEventFor(event.m_szName, kButtonList) && event.m_iItem >= 0) {
    m_ButtonIndex = event.m_iItem;
  }
}
