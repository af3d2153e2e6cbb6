/*
 * Shows the lobbies found by the online search and turns the page's input into actions. The search
 * manager reports a finished search, which fills the list; a newly focused item raises "SELECT"
 * and fills it again. An open drop-down changes what "GO_BACK", "LEFT" and "RIGHT" do, so its
 * state is kept both in the view and in m_bDropDownOpen.
 */
#include "screens/online/OL_LobbyListController.h"

#include <algorithm>

#include "genericlib/text/NonLocalizableTextEntry.h"
#include "kiv/core/LogContext.h"
#include "online/MatchData.h"
#include "online/SearchManagerBase.h"
#include "screens/online/OL_BaseLobbyBodyController.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

// The match carries its state as name hashes, compared here with the hashes of the known ids.
// "raceinfo" decides first: unless it is the race session, the lobby text is returned and
// "current_session" is not looked at. Within a race session, anything but qualifying counts as the
// race.
const char* SessionStateText(const ONLINE::MatchData& match) {
  if (static_cast<KIV::uint32>(match.GetIntValue("raceinfo")) != CObjectId("OnlineSessionRace").GetHash()) {
    return "LOBBY_IN_LOBBY";
  }
  return static_cast<KIV::uint32>(match.GetIntValue("current_session")) == CObjectId("Online_Qualifying").GetHash()
             ? "LOBBY_IN_QUALIFYING"
             : "LOBBY_IN_RACE";
}

}  // namespace

const ClassID& OL_LobbyListController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyListController", OL_BaseController::StaticClassId());
  return id;
}

OL_LobbyListController::OL_LobbyListController(const ViewControllerCreationArgs& args) : OL_BaseController(args) {
  if (ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager()) search->AddObserver(this);
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &OL_LobbyListController::OnListEvent);
}

OL_LobbyListController::~OL_LobbyListController() {
  // Undoes both registrations of the constructor, so that neither the search manager nor the list
  // handler calls a destroyed controller.
  if (ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager()) search->RemoveObserver(this);
  m_ListHandler.Leave();
}

void OL_LobbyListController::Raise(const char* action, int argument) {
  KIV::GVariant value;
  value.SetInt(argument);
  ProcessAction(ActionName(action), value, CObjectId());
}

void OL_LobbyListController::OnEnter() { SetDropDownOpen(false); }

void OL_LobbyListController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("CLEAR_ALL_DATA")) {
    Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
    if (Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Lobbies")) {
      rows->Resize(0);
      view->Commit();
    }
  } else if (name.Equals("GO_BACK")) {
    // Tested before the flag is cleared: with the drop-down open, the first "GO_BACK" only closes
    // it and the next one leaves the page.
    if (m_bDropDownOpen == 0) SendAction("BACK");
    SetDropDownOpen(false);
  } else if (name.Equals("OPEN_DROPDOWN")) {
    // While the drop-down is open, "LEFT" and "RIGHT" fall through the branch below and do not
    // switch the view.
    SetDropDownOpen(true);
  } else if (m_bDropDownOpen == 0 && (name.Equals("LEFT") || name.Equals("RIGHT"))) {
    Raise(name.Equals("LEFT") ? "VIEW_LEFT" : "VIEW_RIGHT", 0);
  }
}

void OL_LobbyListController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  // Other notes of the search manager are ignored; the list is filled only once the search is
  // complete.
  if (search == nullptr || source != search || code != ONLINE::SearchManagerBase::kNoteSearchComplete) return;
  OnlinePagesLog().Info("match list: the search found %d session(s)", search->IsComplete() ? search->GetResultCount() : 0);
  FillList();
}

void OL_LobbyListController::OnListEvent(Widgets::ListEventParam& event) {
  // An event for the item already selected is dropped, so "SELECT" is raised once per change of
  // item and the rows are not rebuilt needlessly.
  if (!Screens::IsListEventFor(event.m_szName, kListName) || event.m_iItem == m_iLastIndex) return;
  m_iLastIndex = event.m_iItem;
  Raise("SELECT", event.m_iItem);
  FillList();
}

void OL_LobbyListController::FillList() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Lobbies");
  if (rows == nullptr) return;
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  // An unfinished or missing search counts as no results, which takes the clearing branch below.
  const int count = search != nullptr && search->IsComplete() ? search->GetResultCount() : 0;
  if (count > 0) {
    rows->Resize(0);
    rows->Resize(static_cast<unsigned>(count));
    // The new list may be shorter than the old one, so the focus is brought into line with the new
    // count before the rows are filled.
    OL_BaseLobbyBodyController::ClampFocus(view, count);
    for (int i = 0; i < count; ++i) {
      Widgets::DataView::IModel* row = rows->GetItem(static_cast<unsigned>(i));
      ONLINE::SearchManagerBase::ResultSummary summary;
      search->GetResultSummary(i, summary);
      ONLINE::MatchData match;
      search->FillMatchData(i, match);
      TextLib::NonLocalizableTextEntry host;
      // The host's name comes from the network: it is bounded, and set as literal text so that it
      // is not taken for a text key.
      host.SetLiteral(BoundOnlineName(summary.m_Name).c_str());
      Screens::SetValue(row, "Number", static_cast<unsigned>(i + 1));
      // The type is spelled out so that the value is stored as a TextEntry and not as the derived
      // class of the local variable.
      Screens::SetValue<TextLib::TextEntry>(row, "HostName", host);
      Screens::SetValue(row, "IsPrivate", match.GetIntValue("privacy") == 1);
      // A listed lobby shows at least one player, even when the summary reports 0.
      Screens::SetValue(row, "CurrentPlayers", std::max<unsigned>(summary.m_Value, 1u));
      Screens::SetValue(row, "MaxPlayers", static_cast<unsigned>(match.GetIntValue("maxplayers")));
      const KIV::uint32 retire = static_cast<KIV::uint32>(match.GetIntValue("maxretire"));
      // The cast to unsigned turns a negative rate into a huge one, so this single test replaces
      // both negative and too large rates with 0.
      Screens::SetValue(row, "RetireRate", static_cast<unsigned>(retire <= kMaxRetireRate ? retire : 0));
      Screens::SetValue(row, "SessionState", TextLib::TextEntry::FromKey(SessionStateText(match), 0));
    }
    Raise("SHOW_DATA", 0);
  } else {
    Raise("CLEAR_ALL_DATA", 0);
  }
  view->Commit();
}

void OL_LobbyListController::SetDropDownOpen(bool open) {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId)) {
    Screens::SetValue(view, "DropDownEnabled", open);
    view->Commit();
  }
  // Set even when the view is not found, as OnAction relies on this flag and not on the view.
  m_bDropDownOpen = open ? 1 : 0;
}
