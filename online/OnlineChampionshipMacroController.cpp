#include "online/OnlineChampionshipMacroController.h"

#include <cstring>

#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLRaceGameModeConf.h"

const ClassID OnlineChampionshipMacroController::s_ClassID("OnlineChampionshipMacroController",
                                                           &OnlineGameModeMacroController::s_ClassID);

OnlineChampionshipMacroController::OnlineChampionshipMacroController(DynamicMetadataClass* descriptor)
    : OnlineGameModeMacroController(descriptor),
      m_pConfiguration(std::make_unique<GameData::OLChampionshipGameModeConf>()) {
  AdoptTemplate(m_Template, GameDataIds::kOnlineChampionship);
}

void OnlineChampionshipMacroController::Start() {
  OnlineGameModeMacroController::Start();
  PublishSessionEntry(*this);
}

bool OnlineChampionshipMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (label != nullptr && std::strcmp(label, "DECIDE_TRANS_AFT_L_LOAD") == 0) DecideAfterLobbyLoad();
  return OnlineGameModeMacroController::HandleMenuLabel(label, out);
}

void OnlineChampionshipMacroController::ExitToRace(FSMText64& out) {
  OnlineGameModeMacroController::ExitToRace(out);
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  const char* label = nullptr;
  if (configuration != nullptr && configuration->IsUniqueQualifyingRunning()) {
    label = "EXIT_TO_RACE_ONLINE_CH_QUAL";
  } else if (configuration != nullptr && configuration->IsQuickRaceRunning()) {
    label = "EXIT_TO_RACE_ONLINE_CH_RACE";
  }
  RaceExitLabel(out, label);
}

void OnlineChampionshipMacroController::RefreshLobbyChoices() {
  PublishCurrentSession();
  RefreshTrackChoice();
}
