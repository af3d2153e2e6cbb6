#include "screens/online/OL_LobbyListMainController.h"

#include <cstring>

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/text/CsvList.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_SkipJoinPageBase.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/ActionRequest.h"
#include "kiv/core/LogContext.h"

const ClassID& OL_LobbyListMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyListMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_LobbyListMainController::OL_LobbyListMainController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {}

OL_LobbyListMainController::~OL_LobbyListMainController() = default;

void OL_LobbyListMainController::OnEnter() {
  ActivateMenuView();
  ONLINE::MatchData request;
  const DB::OnlineConfig* config = DB::GetOnlineConfig();
  if (config != nullptr && config->GetMatchOptions() != nullptr) request.Assign(config->GetMatchOptions()->Current);
  request.m_ValueA = 1;
  if (request.m_ValueB == 0 || request.m_ValueB == -1) request.m_ValueB = kAnyGameMode;
  OL_SkipJoinPageBase::SetMatchElement(request, "game_version", kGameVersion);
  OL_SkipJoinPageBase::SetMatchElement(request, "ss_level", kSprintSeasonLevel);
  if (ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager()) search->NewSearch(request, kSearchParameter);
  ShowPleaseWaitAndSearch();
}

void OL_LobbyListMainController::Raise(const char* action, int argument) {
  KIV::GVariant value;
  value.SetInt(argument);
  HandleAction(ActionName(action), value, CObjectId());
}

void OL_LobbyListMainController::ActivateMenuView() {
  if (m_bListViewActive == 0) return;
  EventRegistry* events = EventRegistry::GetInstance();
  events->RaiseEvent("Online/UI/LobbyList/DeactivateListView", nullptr, nullptr);
  events->RaiseEvent("Online/UI/LobbyList/ActivateMenuView", nullptr, nullptr);
  m_bListViewActive = 0;
  Raise("SELECT", m_iSelectedIndex);
}

void OL_LobbyListMainController::ActivateListView() {
  if (m_bListViewActive != 0 || m_bHasData == 0) return;
  EventRegistry* events = EventRegistry::GetInstance();
  events->RaiseEvent("Online/UI/LobbyList/ActivateListView", nullptr, nullptr);
  events->RaiseEvent("Online/UI/LobbyList/DeactivateMenuView", nullptr, nullptr);
  m_bListViewActive = 1;
  Raise("SHOW_DATA", 0);
}

void OL_LobbyListMainController::ShowInHeader(int index) {
  ActionRequest request =
      QueryControllerProvider(CObjectId("ShowLobbyDataAction"), CObjectId(kHeaderController));
  if (!request.IsValid()) return;
  KIV::GVariant value;
  value.SetInt(index);
  request.AddArgument(value);
  request.Send();
}

void OL_LobbyListMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  const CsvStringList<32> tokens(name.c_str());
  const char* first = tokens.GetText(0);
  if (std::strcmp(first, "OL_PASS_GOT_TEXT") == 0) {
    TakePassword(tokens.Count() > 1 ? tokens.GetText(1) : nullptr);
    return;
  }
  if (name.Equals("VIEW_LEFT")) {
    ActivateMenuView();
  } else if (name.Equals("VIEW_RIGHT")) {
    ActivateListView();
  } else if (name.Equals("CLEAR_ALL_DATA")) {
    m_bHasData = 0;
    ShowPleaseWait(false);
  } else if (name.Equals("SHOW_DATA")) {
    m_bHasData = 1;
    Raise("SELECT", m_iSelectedIndex);
    ShowPleaseWait(false);
  } else if (name.Equals("SELECT")) {
    if (argument.GetType() == KIV::kVariantInt) m_iSelectedIndex = argument.GetInt();
    ShowInHeader(m_bListViewActive != 0 ? m_iSelectedIndex : -1);
  } else if (name.Equals("SEARCH")) {
    ShowPleaseWaitAndSearch();
  } else if (name.Equals("JOIN_MATCH")) {
    Join();
  } else if (name.Equals("OL_REINPUT_PWD")) {
    m_bPasswordAsked = 0;
  } else if (name.Equals("OL_PASS_CANCEL")) {
    m_bPasswordGiven = 0;
    m_bPasswordAsked = 0;
    m_Password[0] = u'\0';
  }
}

void OL_LobbyListMainController::Join() {
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  // The answer to a password joins the match it was asked for, even when the selection moved on.
  const int index = m_bPasswordAsked != 0 && m_iPendingJoinIndex >= 0 ? m_iPendingJoinIndex : m_iSelectedIndex;
  ONLINE::MatchData match;
  if (search != nullptr) search->FillMatchData(index, match);
  if (match.GetIntValue("privacy") == 1 && m_bPasswordAsked == 0) {
    m_iPendingJoinIndex = index;
    SendAction("JOIN_PWD");
    m_bPasswordAsked = 1;
    return;
  }
  if (search != nullptr) search->SetSelectedIndex(index);
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) {
    manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntrySearchResults);
  }
  if (search != nullptr) search->FillMatchData(index, match);
  if (match.m_ValueB == kQuickRaceCode) {
    SendAction("GOTO_LOBBY_QR");
  } else if (match.m_ValueB == kChampionshipCode) {
    SendAction("GOTO_LOBBY_CH");
  } else {
    OnlinePagesLog().Info("the chosen match has game mode %d: no lobby to go to", static_cast<int>(match.m_ValueB));
  }
}

void OL_LobbyListMainController::TakePassword(const char* text) {
  if (text == nullptr || text[0] == '\0') {
    m_bPasswordGiven = 0;
    m_bPasswordAsked = 0;
    SendAction("EMPTY_PWD");
    return;
  }
  m_bPasswordGiven = 1;
  int length = 0;
  for (; text[length] != '\0' && length < kPasswordLength - 1; ++length) {
    m_Password[length] = static_cast<char16_t>(static_cast<unsigned char>(text[length]));
  }
  m_Password[length] = u'\0';
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  if (ONLINE::IOnlineMatchMakerAccess* matchMaker = manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr) {
    matchMaker->SetJoinPassword(std::u16string(m_Password));
  }
  Raise("JOIN_MATCH", m_iPendingJoinIndex);
}
