#include "screens/online/OL_LobbyMainController.h"

#include "gamedata/GameDataIds.h"
#include "gamedata/online/SessionDataEdit.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePages.h"
#include "kiv/core/LogContext.h"

const ClassID& OL_LobbyMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyMainController", OL_BaseLobbyMainController::StaticClassId());
  return id;
}

OL_LobbyMainController::OL_LobbyMainController(const ViewControllerCreationArgs& args)
    : OL_BaseLobbyMainController(args) {}

OL_LobbyMainController::~OL_LobbyMainController() = default;

void OL_LobbyMainController::OnEnter() {
  OL_BaseLobbyMainController::OnEnter();
  m_bPlayerDataSent = 0;
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session == nullptr) return;
  session->LeaveAfterEnd();
  if (ONLINE::ISessionSyncTask* task = session->FindSyncTask(kLobbySyncKey)) task->Confirm();
}

void OL_LobbyMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  OL_BaseLobbyMainController::OnAction(name, argument);
  if (!name.Equals("START")) return;
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  ONLINE::ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  if (matchMaker == nullptr || matchMaker->GetPlayerCount() <= 1) return;
  session->SetReady(true);
  StartMatch();
}

void OL_LobbyMainController::StartMatch() {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (m_bStartRequested != 0 || session == nullptr || !session->IsHost() ||
      session->GetPlayerCount() <= m_iPlayerThreshold) {
    return;
  }
  m_bStartRequested = 1;
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  if (config == nullptr) {
    OnlinePagesLog().Warning("lobby start without the lobby's configuration: nothing started");
    return;
  }
  const KIV::uint8 stage =
      config->m_WeekendSessionId == CObjectId("Online_Race") && config->m_Qualifying ? kStageQualifying : kStageRace;
  if (ONLINE::ISessionMatchMakerAccess* matchMaker = session->GetMatchMaker()) matchMaker->StartGame();
  ONLINE::OLCommonRaceSessionData* record = Screens::GetOnlineSessionData(session);
  GameData::SessionDataEdit edit;
  if (config->m_GameModeId == GameDataIds::kOnlineQuickRace) {
    edit.InitQuickRaceSessionEntry(dynamic_cast<ONLINE::OLQuickRaceSessionData*>(record));
  } else if (config->m_GameModeId == GameDataIds::kOnlineChampionship) {
    edit.InitOnlineSessionEntry(dynamic_cast<ONLINE::OLChampionshipSessionData*>(record));
  } else if (config->m_GameModeId == GameDataIds::kOnlineSeason) {
    edit.InitSprintSeasonSessionEntry(dynamic_cast<ONLINE::OLSprintSeasonSessionData*>(record));
  } else {
    return;
  }
  edit.SetSessionStep(stage);
  edit.Commit();
  OnlinePagesLog().Info("the host starts the match with %d players (step %u)", session->GetPlayerCount(),
                        static_cast<unsigned>(stage));
}
