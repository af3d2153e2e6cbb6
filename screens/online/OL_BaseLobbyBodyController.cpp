/*
 * Keeps the lobby's player list, session details and per-player drop-down in step with the online
 * session. RefreshPlayerList collects the ids of the listed participants into m_Rows, sorts them
 * and fills one model row for each; list events turn a row number back into a participant through
 * the same array. Selecting a player fills and opens the drop-down, whose entries sit in m_Items
 * in the order shown. Joins and leaves refresh the list at once, while closing the drop-down
 * schedules a refresh some frames later.
 */
#include "screens/online/OL_BaseLobbyBodyController.h"

#include <algorithm>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/ISessionModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "screens/online/OnlineLobbyAccess.h"

namespace {

constexpr const char* kPlayersList = "PlayerList";
constexpr const char* kDropDownList = "DropDownList";

const TextLib::TextEntry& BodyEmptyText() {
  static const TextLib::TextEntry text = TextLib::TextEntry::FromKey("EMPTY_STRING", 5);
  return text;
}

// The result is the key under which FillDropDown looks up the item's text in the view's
// "Dictionary"; an unknown item has none and gives null.
const char* ItemName(KIV::uint32 item) {
  switch (item) {
    case OL_BaseLobbyBodyController::kItemStats:
      return "Stats";
    case OL_BaseLobbyBodyController::kItemKick:
      return "Kick";
    default:
      return nullptr;
  }
}

}  // namespace

const ClassID& OL_BaseLobbyBodyController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseLobbyBodyController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseLobbyBodyController::OL_BaseLobbyBodyController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args), m_JoinSubscription(this) {
  // Virtual calls made while the constructor or destructor runs do not reach a derived page's
  // override, so adding and removing the observer both use the session lookup known at this level.
  ObserveSession();
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemSelected, &OL_BaseLobbyBodyController::OnListEvent);
}

OL_BaseLobbyBodyController::~OL_BaseLobbyBodyController() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
  m_RowCount = 0;
  m_ListHandler.Leave();
}

void OL_BaseLobbyBodyController::ObserveSession() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
}

// ---------------------------------------------------------------------------------------------------
// Participants

GameData::ParticipantsList* OL_BaseLobbyBodyController::GetParticipants() const {
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  return config != nullptr ? config->m_pParticipants : nullptr;
}

GameData::Participant* OL_BaseLobbyBodyController::FindParticipant(const ParticipantId& id) const {
  GameData::ParticipantsList* participants = GetParticipants();
  return participants != nullptr ? participants->FindParticipant(id) : nullptr;
}

// A participant without the info add-on still counts as listed; one that has it is dropped as soon
// as HasLeft is set.
bool OL_BaseLobbyBodyController::IsListed(const GameData::Participant* participant) const {
  if (participant == nullptr || !participant->HasAllFlagBits(1)) return false;
  const auto* info = participant->FindAddOn<GameData::BaseParticipantInfoAddOn>();
  return info == nullptr || info->HasLeft == 0;
}

bool OL_BaseLobbyBodyController::PlayerIdOf(const GameData::Participant* participant, KIV::uint64& id) {
  const auto* addOn = participant != nullptr ? participant->FindAddOn<ONLINE::OLPlayerDataAddOn>() : nullptr;
  if (addOn == nullptr || !addOn->GetPlayerData()) return false;
  id = addOn->GetPlayerData()->Key;
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Entering, frames, actions

void OL_BaseLobbyBodyController::OnEnter() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) {
    if (auto* gameMode = session->Find<ONLINE::IGameModeSessionModule>()) gameMode->AddSubscriber(m_JoinSubscription);
  }
  // Publishes the present drop-down state again to the view; it does nothing until a drop-down has
  // been filled once.
  SetDropDownOpen(m_DropDownOpen != 0);
  // The filler and the sorter are created before RefreshPlayerList, which sorts and fills the
  // rows.
  CreateScoreFiller();
  CreateSorter();
  FillSessionInfo();
  RefreshPlayerList();
}

void OL_BaseLobbyBodyController::Update(float frameTime) {
  (void)frameTime;
  if (m_DelayedRefresh == 0) return;
  // The refresh runs on the Update call that brings the counter to kDelayedRefreshFrames: if that
  // were 3, two calls would return here and the third would refresh.
  if (++m_DelayedRefreshCounter < kDelayedRefreshFrames) return;
  m_DelayedRefresh = 0;
  m_DelayedRefreshCounter = 0;
  RefreshPlayerList();
}

void OL_BaseLobbyBodyController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("GO_BACK")) {
    // The state is tested before it is cleared, so GO_BACK with the drop-down open only closes it,
    // and leaving the page takes a second press. In the other order one press would do both.
    if (m_DropDownOpen == 0) SendAction("GO_BACK_REQUEST");
    SetDropDownOpen(false);
    return;
  }
  // LEFT and RIGHT are ignored while the drop-down is open, so the view cannot change beneath it.
  if (m_DropDownOpen != 0) return;
  const char* view = name.Equals("LEFT") ? "VIEW_LEFT" : name.Equals("RIGHT") ? "VIEW_RIGHT" : nullptr;
  if (view == nullptr) return;
  KIV::GVariant zero;
  zero.SetInt(0);
  HandleAction(ActionName(view), zero, CObjectId());
}

// ---------------------------------------------------------------------------------------------------
// The list

void OL_BaseLobbyBodyController::ClampFocus(Widgets::DataView::IModel* view, int rows) {
  int start = 0;
  int focus = 0;
  if (!Screens::ReadIntChild(view, "StartingIndex", start) || !Screens::ReadIntChild(view, "FocusIndex", focus)) return;
  // The focused row is start plus focus. If the list has shrunk past it, the last row gets the
  // focus, moving the scroll start only when needed: start 5, focus 4 and 7 rows give focus 1 with
  // start 5, while start 5 and 3 rows give focus 0 with start 2.
  if (start + focus < rows) return;
  const int newFocus = rows - 1 - start > 0 ? rows - 1 - start : 0;
  const int newStart = rows - 1 - newFocus;
  Screens::SetValue(view, "StartingIndex", newStart);
  Screens::SetValue(view, "FocusIndex", newFocus);
}

void OL_BaseLobbyBodyController::RefreshPlayerList() {
  Widgets::DataView::IModel* view = FindView();
  if (view == nullptr) return;
  Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players");
  GameData::ParticipantsList* participants = GetParticipants();
  if (players != nullptr && participants != nullptr) {
    // Ids are stored rather than pointers, and each use looks the participant up again, so one
    // that has gone is found as null. Collecting stops at kMaxRows, the bound for m_Rows.
    m_RowCount = 0;
    for (int i = 0; i < participants->GetUsed() && m_RowCount < kMaxRows; ++i) {
      const GameData::Participant* participant = participants->GetParticipant(i);
      if (IsListed(participant)) m_Rows[m_RowCount++] = participant->GetId();
    }
  }
  // Sorting comes before the rows are filled, because the place in m_Rows decides both the model
  // row and the number passed to FillPlayerRow.
  SortPlayers();
  if (players != nullptr) {
    // Without a session the list is shown empty, though m_RowCount may still count participants.
    const unsigned rows = HasOnlineSession() ? m_RowCount : 0u;
    // Emptied before it is sized again, so that a row does not carry over values of the player who
    // stood there before.
    players->Resize(0);
    players->Resize(rows);
    ClampFocus(view, static_cast<int>(rows));
    for (unsigned i = 0; i < players->GetCount(); ++i) {
      // FillPlayerRow has to cope with a null participant, which it gets when the id is no longer
      // found. Its last argument counts from 1.
      FillPlayerRow(players->GetItem(i), i < m_RowCount ? FindParticipant(m_Rows[i]) : nullptr, i + 1);
    }
  }
  view->Commit();
}

void OL_BaseLobbyBodyController::FillVoiceIcon(Widgets::DataView::IModel* row, KIV::uint64 playerId) const {
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (row == nullptr || session == nullptr) return;
  // The icon is switched on first and off again below when the state has no picture. States 3 and
  // 5 share one icon, as do 6 and 7; 0, 4 and values above 7 hide it.
  Screens::SetValue(row, "PlayerVoiceIconEnabled", true);
  const char* icon = nullptr;
  switch (session->GetPlayerLobbyState(playerId)) {
    case 1:
      icon = "mic_off";
      break;
    case 2:
      icon = "mic_on";
      break;
    case 3:
    case 5:
      icon = "mic_muted";
      break;
    case 6:
    case 7:
      icon = "mic_no";
      break;
    default:
      break;
  }
  if (icon != nullptr) {
    row->SetStringAt("PlayerVoiceIcon", KIV::TString<char>(icon));
  } else {
    Screens::SetValue(row, "PlayerVoiceIconEnabled", false);
  }
}

void OL_BaseLobbyBodyController::RefreshVoiceIcons() {
  Widgets::DataView::IModel* view = FindView();
  if (view == nullptr) return;
  Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players");
  // The model can be shorter than m_RowCount, for example after a refresh without a session, so
  // the smaller count bounds both arrays.
  const unsigned rows = players != nullptr ? std::min<unsigned>(players->GetCount(), m_RowCount) : 0u;
  for (unsigned i = 0; i < rows; ++i) {
    KIV::uint64 id = 0;
    if (PlayerIdOf(FindParticipant(m_Rows[i]), id)) FillVoiceIcon(players->GetItem(i), id);
  }
  view->Commit();
}

void OL_BaseLobbyBodyController::FillSessionInfo() {
  Widgets::DataView::IModel* view = FindView();
  if (view == nullptr) return;
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  Screens::SetValue(view, "IsWaiting", session != nullptr && session->IsEnding());
  if (const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController())) {
    if (session != nullptr && config->m_pParticipants != nullptr) {
      const GameData::Participant* host = config->m_pParticipants->FindParticipant(ParticipantId(session->GetHostId()));
      const auto* info = host != nullptr ? host->FindAddOn<GameData::BaseParticipantInfoAddOn>() : nullptr;
      // The host may be missing from the list or lack this kind of add-on. The cast of a null
      // pointer gives null, and "Hostname" then keeps its earlier text.
      if (const auto* named = dynamic_cast<const GameData::OLParticipantInfoAddOn*>(info)) {
        Screens::SetValue(view, "Hostname", named->GetDisplayName());
      }
    }
    Screens::SetValue(view, "GameMode", config->m_GameModeId);
    const DB::Category* category = DB::FindCategory(config->m_CategoryId);
    Screens::SetValue(view, "Category", category != nullptr ? category->m_Name : BodyEmptyText());
    const DB::WeekendSession* weekendSession = DB::FindWeekendSession(config->m_WeekendSessionId);
    Screens::SetValue(view, "Session", weekendSession != nullptr ? weekendSession->m_Name : BodyEmptyText());
    if (config->m_GameModeId == GameDataIds::kOnlineChampionship) {
      // The stored race counts from 0 and the page from 1, so a stored 2 is shown as 3.
      Screens::SetValue(view, "ChampionshipCurrentRace", static_cast<unsigned>(config->m_CurrentChampionshipRace + 1));
      Screens::SetValue(view, "ChampionshipNumRaces", static_cast<unsigned>(config->m_NumRaces));
    }
  }
  view->Commit();
}

// ---------------------------------------------------------------------------------------------------
// The drop-down

int OL_BaseLobbyBodyController::FillDropDown(const GameData::Participant* participant) {
  // Returns how many texts were written, and OnListEvent opens the drop-down only when that is not
  // 0. The early exits come before m_ItemCount is reset, so they leave the previous entries in
  // place.
  KIV::uint64 playerId = 0;
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  Widgets::DataView::IModel* view = FindView();
  if (!PlayerIdOf(participant, playerId) || session == nullptr || view == nullptr) return 0;
  Widgets::DataView::IModel* model = view->FindByPath("DropDown_Model");
  Widgets::DataView::IModel* dictionary = view->FindByPath("Dictionary");
  if (model == nullptr || dictionary == nullptr) return 0;
  m_ItemCount = 0;
  m_Items[m_ItemCount++] = kItemStats;
  // Kicking is offered only to the host, and not on his own row. The host thus gets two entries
  // for another player, statistics at 0 and kick at 1; others get statistics alone.
  if (session->IsHost() && playerId != session->GetLocalPeerId()) m_Items[m_ItemCount++] = kItemKick;
  model->SetStringAt("ButtonNumberName", KIV::TString<char>(m_ItemCount == 1 ? "LIST_Button0" : "LIST_Button1"));
  Widgets::DataView::IArrayModel* texts = Screens::FindArrayChild(model, "ItemData");
  if (texts == nullptr) return 0;
  texts->Resize(m_ItemCount);
  int written = 0;
  for (unsigned i = 0; i < m_ItemCount && i < texts->GetCount(); ++i) {
    TextLib::TextEntry text;
    // An entry without a dictionary text is skipped but keeps its index, so the row numbers of the
    // list still match m_Items.
    if (!Screens::ReadValueAt(dictionary, ItemName(m_Items[i]), text)) continue;
    Screens::SetRowValue(texts, i, "Text", text);
    ++written;
  }
  return written;
}

void OL_BaseLobbyBodyController::SetDropDownOpen(bool open) {
  if (m_ItemCount == 0) return;
  if (Widgets::DataView::IModel* view = FindView()) {
    Screens::SetValue(view, "DropDownEnabled", open);
    view->Commit();
  }
  // Only a change from open to closed schedules the refresh, so the old state must be tested
  // before it is overwritten below. Closing one that is already closed does not restart the count.
  if (m_DropDownOpen != 0 && !open) {
    m_DelayedRefresh = 1;
    m_DelayedRefreshCounter = 0;
  }
  m_DropDownOpen = open ? 1 : 0;
}

void OL_BaseLobbyBodyController::OnListEvent(Widgets::ListEventParam& event) {
  if (Screens::IsListEventFor(event.m_szName, kPlayersList)) {
    // Cleared before the checks, so that a selection which fails them leaves no earlier player as
    // the target of a drop-down event.
    m_Selected = ParticipantId();
    if (!Screens::IsRowOf(event.m_iItem, static_cast<int>(m_RowCount))) return;
    const GameData::Participant* participant = FindParticipant(m_Rows[event.m_iItem]);
    if (participant == nullptr) return;
    m_Selected = participant->GetId();
    if (FillDropDown(participant) != 0) SetDropDownOpen(true);
    return;
  }
  if (!Screens::IsListEventFor(event.m_szName, kDropDownList)) return;
  if (m_Selected.GetGuid() == 0 || GetParticipants() == nullptr) return;
  // The player may have left since the drop-down opened, so he is looked up again before an item
  // acts on him, and the item number is held to the entries in use.
  if (FindParticipant(m_Selected) == nullptr || !Screens::IsRowOf(event.m_iItem, static_cast<int>(m_ItemCount))) return;
  switch (m_Items[event.m_iItem]) {
    case kItemStats:
      if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController())) {
        // The participant is handed over before the action is sent, and without the module no
        // action goes out. This branch leaves the drop-down open.
        selections->SetParticipant(m_Selected);
        SendAction("STATS");
      }
      break;
    case kItemKick:
      if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) {
        if (ONLINE::ISessionMatchMakerAccess* matchMaker = session->GetMatchMaker()) {
          matchMaker->Kick(m_Selected.GetGuid(), kKickReason);
        }
      }
      // The kicked player's row is not removed here; it goes with a later refresh, either from his
      // leaving or from the delay this closing starts.
      SetDropDownOpen(false);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------------
// Joins, leaves and notifications

void OL_BaseLobbyBodyController::OnPlayerJoined(KIV::uint64 id) {
  (void)id;
  RefreshPlayerList();
}

void OL_BaseLobbyBodyController::OnPlayerLeft(KIV::uint64 id) {
  // Closes the drop-down only if it belongs to the player who left; one open for somebody else
  // stays, since m_Selected holds an id and not a row number that the refresh could shift.
  if (m_DropDownOpen != 0 && m_Selected.GetGuid() == id) SetDropDownOpen(false);
  RefreshPlayerList();
}

void OL_BaseLobbyBodyController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  // The source is compared with the current session, so a late note from an earlier one does not
  // clear the waiting state that FillSessionInfo set.
  if (source != nullptr && source == GetOnlineSession() && code == ONLINE::kNoteAllAgainInLobby) {
    if (Widgets::DataView::IModel* view = FindView()) {
      Screens::SetValue(view, "IsWaiting", false);
      view->Commit();
    }
  }
}

void OL_BaseLobbyBodyController::OnNotifyPointer(IObject* source, int code, const void* value) {
  (void)source;
  (void)code;
  (void)value;
}
