/*
 * Keeps a lobby's player table filled, sorted and up to date. Session notifications and a
 * one-second timer drive it: the former rebuild the whole list or only the voice icons, the latter
 * rewrites only the connection quality of the rows already shown. The score filler and the sorter
 * are picked from the lobby's game mode and owned here; FillScore and SortPlayers do nothing while
 * they are null. Row i of the "Players" array stands for m_Rows[i], so sorting and filling have to
 * agree on that order.
 */
#include "screens/online/OL_LobbyBodyController.h"

#include "screens/online/OnlinePages.h"

#include <algorithm>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/RTTModule.h"
#include "screens/online/BaseLobbySorter.h"
#include "screens/online/BaseScoreFiller.h"
#include "screens/online/OnlineLobbyAccess.h"

const ClassID& OL_LobbyBodyController::StaticClassId() {
  // Built on the first call, and the parent's id is built before it because it is an argument
  // here. This avoids depending on the order in which source files initialise their globals.
  static const Screens::PageClassId id("OL_LobbyBodyController", OL_BaseLobbyBodyController::StaticClassId());
  return id;
}

OL_LobbyBodyController::OL_LobbyBodyController(const ViewControllerCreationArgs& args)
    : OL_BaseLobbyBodyController(args) {
  // Started here, so the first quality refresh comes one interval (1000000 microseconds, one
  // second) after construction and not on the first Update.
  m_ConnectionQualityTimer.Start(kConnectionQualityMicroseconds);
}

OL_LobbyBodyController::~OL_LobbyBodyController() { DestroyStrategies(); }

// Sets both pointers to null after deletion, so a second call or a later Create call does not
// delete twice. The header only forward-declares the two classes; the deletion belongs in this
// source file, where their full definitions are included.
void OL_LobbyBodyController::DestroyStrategies() {
  MemDelete(m_pScoreFiller);
  m_pScoreFiller = nullptr;
  MemDelete(m_pSorter);
  m_pSorter = nullptr;
}

void OL_LobbyBodyController::Update(float frameTime) {
  OL_BaseLobbyBodyController::Update(frameTime);
  // The timer is started in microseconds but read in milliseconds; any non-zero remainder means
  // the second is not over. It restarts only after the refresh, so a long frame leads to one
  // refresh, not several to catch up.
  if (m_ConnectionQualityTimer.GetRemainingMilliseconds() != 0) return;
  RefreshConnectionQuality();
  m_ConnectionQualityTimer.Start(kConnectionQualityMicroseconds);
}

// Entered again, the page makes the strategies of the lobby's current mode; the old ones go first.
void OL_LobbyBodyController::CreateScoreFiller() {
  MemDelete(m_pScoreFiller);
  m_pScoreFiller = nullptr;
  // The old filler is already gone here, so without a configuration the pointer stays null and
  // FillScore writes no score.
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  if (config == nullptr) return;
  if (config->m_GameModeId == GameDataIds::kOnlineChampionship) {
    // The championship filler is handed the player choices and online modules found on the macro
    // controller; every other game mode gets the quick race filler, which needs neither.
    m_pScoreFiller = MemNew<ChampionshipScoreFiller>(Screens::FindPageModule<IPlayerChoices>(GetMacroController()),
                                                      Screens::FindPageModule<IOnlineModule>(GetMacroController()));
  } else {
    m_pScoreFiller = MemNew<QuickRaceScoreFiller>();
  }
}

void OL_LobbyBodyController::CreateSorter() {
  MemDelete(m_pSorter);
  m_pSorter = nullptr;
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  if (config == nullptr) return;
  if (config->m_GameModeId == GameDataIds::kOnlineChampionship) {
    m_pSorter = MemNew<ChampionshipLobbySorter>();
  } else {
    m_pSorter = MemNew<QRLobbySorter>();
  }
  // The sorter must know this controller before SortPlayers first calls Less.
  if (m_pSorter != nullptr) m_pSorter->SetBody(this);
}

void OL_LobbyBodyController::SortPlayers() {
  if (m_pSorter == nullptr) return;
  const BaseLobbySorter* sorter = m_pSorter;
  // Sorts only the m_RowCount entries in use. Less has to be a strict ordering (false for equal
  // players), as std::sort requires; players that tie may change places between two sorts.
  std::sort(m_Rows, m_Rows + m_RowCount,
            [sorter](const ParticipantId& a, const ParticipantId& b) { return sorter->Less(a, b); });
}

void OL_LobbyBodyController::RefreshPlayerList() {
  // The base class runs first, as the counts below read m_RowCount. Without a lobby configuration
  // the view shows 0 of 12 players.
  OL_BaseLobbyBodyController::RefreshPlayerList();
  Widgets::DataView::IModel* view = FindView();
  if (view == nullptr) return;
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  Screens::SetValue(view, "NumPlayers", config != nullptr ? static_cast<unsigned>(m_RowCount) : 0u);
  Screens::SetValue(view, "MaxPlayers", config != nullptr ? static_cast<unsigned>(config->m_MaxPlayers) : 12u);
  TextLib::TextEntry title;
  GetLastColumnTitle(title);
  Screens::SetValue(view, "LastColumnTitle", title);
  view->Commit();
  const char* column = title.GetKey() == CObjectId("POINTS") ? "points" : title.GetKey() == CObjectId("TIME") ? "times" : "empty";
  OnlinePagesLog().Info("lobby table: %u of %u player(s) listed, score column %s", static_cast<unsigned>(m_RowCount),
                        config != nullptr ? static_cast<unsigned>(config->m_MaxPlayers) : 12u, column);
}

void OL_LobbyBodyController::GetLastColumnTitle(TextLib::TextEntry& title) {
  CMacroController* macro = GetMacroController();
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(macro);
  if (config == nullptr) {
    title = TextLib::TextEntry::FromKey("EMPTY_STRING", 0);
    return;
  }
  GameData::EventContainer* current = Screens::GetOnlineCurrentEvent(Screens::FindPageModule<IOnlineModule>(macro));
  // POINTS needs the championship mode and either no current event or one whose qualifying is not
  // completed. A championship event with qualifying completed gives TIME, as does any other mode.
  // RefreshPlayerList logs the column by comparing this key.
  const bool points = config->m_GameModeId == GameDataIds::kOnlineChampionship &&
                      (current == nullptr || !LobbyResults::IsQualifyingCompleted(current));
  title = TextLib::TextEntry::FromKey(points ? "POINTS" : "TIME", 0);
}

void OL_LobbyBodyController::FillPlayerRow(Widgets::DataView::IModel* row, const GameData::Participant* participant,
                                           unsigned number) {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  KIV::uint64 id = 0;
  // Without a row, a session or a player id nothing is written, so the row keeps whatever it held.
  if (row == nullptr || session == nullptr || !PlayerIdOf(participant, id)) return;
  Screens::SetValue(row, "PlayerIsLocal", !participant->HasAllFlagBits(8));
  const auto* info = participant->FindAddOn<GameData::BaseParticipantInfoAddOn>();
  // A participant with another kind of info add-on, or none, fails the cast and leaves the name
  // column untouched.
  if (const auto* named = dynamic_cast<const GameData::OLParticipantInfoAddOn*>(info)) {
    Screens::SetValue(row, "PlayerName", named->GetDisplayName());
  }
  const auto* records = session->Find<ONLINE::IPlayerDataSessionModule>();
  // The reference is empty when the session has no player data module or holds no record for this
  // id. Level and retire rate then show 0 and the simulation level shows the empty text, so values
  // of an earlier player do not stay in the row.
  const ONLINE::PlayerDataRef record = records != nullptr ? records->GetPlayerData(id) : ONLINE::PlayerDataRef();
  Screens::SetValue(row, "PlayerLevel", record ? static_cast<unsigned>(record->Level) : 0u);
  Screens::SetValue(row, "PlayerRetireRate", record ? static_cast<unsigned>(record->RetireRate) : 0u);
  const DB::SimulationLevel* level = record ? DB::FindSimulationLevel(record->SimulationLevelId) : nullptr;
  Screens::SetValue(row, "PlayerSimulationLevel",
                    level != nullptr ? level->m_Text : TextLib::TextEntry::FromKey("EMPTY_STRING", 5));
  FillVoiceIcon(row, id);
  Screens::SetValue(row, "PlayerNum", number);
  if (const auto* rtt = session->Find<ONLINE::IRTTModule>()) {
    Screens::SetValue(row, "PlayerConnectionQuality", static_cast<unsigned>(rtt->GetConnectionQuality(id)));
  }
  FillScore(row, participant);
}

void OL_LobbyBodyController::FillScore(Widgets::DataView::IModel* row, const GameData::Participant* participant) {
  Widgets::DataView::IModel* score = row != nullptr ? row->FindByPath("PlayerScore") : nullptr;
  // A child that holds something other than a TextEntry is treated as absent. The filler is still
  // called in that case, with a null score.
  if (score != nullptr && score->GetValueTypeId() != Widgets::DataView::ValueTraits<TextLib::TextEntry>::TypeId()) {
    score = nullptr;
  }
  if (m_pScoreFiller != nullptr) {
    m_pScoreFiller->Fill(Screens::FindPageModule<IOnlineModule>(GetMacroController()), participant, score);
  }
}

void OL_LobbyBodyController::RefreshConnectionQuality() {
  Widgets::DataView::IModel* view = FindView();
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (view == nullptr || session == nullptr) return;
  const auto* rtt = session->Find<ONLINE::IRTTModule>();
  Widgets::DataView::IArrayModel* players = Screens::FindArrayChild(view, "Players");
  if (rtt == nullptr || players == nullptr) return;
  // The array and the player list can differ in length; the shorter one sets the limit. With 12
  // rows in the view and 5 players, only rows 0 to 4 are updated.
  const unsigned rows = std::min<unsigned>(players->GetCount(), m_RowCount);
  for (unsigned i = 0; i < rows; ++i) {
    KIV::uint64 id = 0;
    // A player without an id is skipped and his row keeps its last quality; the loop goes on, so
    // later rows still match their index in m_Rows.
    if (!PlayerIdOf(FindParticipant(m_Rows[i]), id)) continue;
    Screens::SetRowValue(players, i, "PlayerConnectionQuality", static_cast<unsigned>(rtt->GetConnectionQuality(id)));
  }
  view->Commit();
}

void OL_LobbyBodyController::OnNotify(IObject* source, int code, int value) {
  OL_BaseLobbyBodyController::OnNotify(source, code, value);
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  // The null test comes first because a missing session is null too, and a null source would
  // otherwise pass as equal to it.
  if (source == nullptr || source != session) return;
  switch (code) {
    case 3:
      session->RemoveObserver(this);
      break;
    case 11:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 22:
    case 30:
      RefreshPlayerList();
      break;
    case 14:
      // Code 14 touches the voice icons alone, which spares a rebuild and a new sort of the table.
      RefreshVoiceIcons();
      break;
    default:
      break;
  }
}

// A player's status or data changed (code 11 carries his id).
void OL_LobbyBodyController::OnNotifyPointer(IObject* source, int code, const void* value) {
  OL_BaseLobbyBodyController::OnNotifyPointer(source, code, value);
  // The pointer's content is not read: whichever player changed, the whole list is rebuilt, since
  // his new data may also move his row.
  if (source != nullptr && source == GetOnlineSession() && code == ONLINE::kNotePlayerChanged) RefreshPlayerList();
}
