/*
 * Drives the online quick race from the lobby menus into the race. Start makes and activates the
 * configuration before the base class starts, and the match settings and the race's exit label
 * then work on that one object. The session entry is published at Start and again whenever a menu
 * machine is attached. Menu labels and race exits also run through the base class, with this
 * mode's own step before or after it.
 */
#include "online/OnlineQuickRaceMacroController.h"

#include <cstring>
#include <new>

#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "online/CZL_OnlineManager.h"
#include "online/SessionTemplateOwnerAccess.h"

const ClassID OnlineQuickRaceMacroController::s_ClassID("OnlineQuickRaceMacroController",
                                                        &OnlineGameModeMacroController::s_ClassID);

OnlineQuickRaceMacroController::OnlineQuickRaceMacroController(DynamicMetadataClass* descriptor)
    : OnlineGameModeMacroController(descriptor) {
  AdoptTemplate(m_Template, GameDataIds::kOnlineQuickRace);
  AddLobbyModules();
}

OnlineQuickRaceMacroController::~OnlineQuickRaceMacroController() { DropRaceRecord(); }

void OnlineQuickRaceMacroController::Start() {
  // A repeated Start keeps the first configuration. A failed allocation leaves null, and the flow
  // goes on without one.
  if (m_pConfiguration == nullptr) {
    m_pConfiguration.reset(new (std::nothrow) GameData::OLQuickRaceGameModeConf());
    if (m_pConfiguration != nullptr) {
      HandOptionsTo(*m_pConfiguration);
      m_pConfiguration->Activate();
    }
  }
  OnlineGameModeMacroController::Start();
  PublishSessionEntry(*this);
}

void OnlineQuickRaceMacroController::SetParameterHandler(IFSMParameterHandler* handler) {
  OnlineGameModeMacroController::SetParameterHandler(handler);
  if (handler != nullptr) PublishSessionEntry(*this);
}

bool OnlineQuickRaceMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (label != nullptr && std::strcmp(label, "DECIDE_TRANS_AFT_L_LOAD") == 0) DecideAfterLobbyLoad();
  return OnlineGameModeMacroController::HandleMenuLabel(label, out);
}

void OnlineQuickRaceMacroController::ExitToRace(FSMText64& out) {
  OnlineGameModeMacroController::ExitToRace(out);
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  const char* label = nullptr;
  // Qualifying is asked first, so it wins if both events report running. With neither running, or
  // no configuration, the label stays null.
  if (configuration != nullptr && configuration->IsUniqueQualifyingRunning()) {
    label = "EXIT_TO_RACE_ONLINE_QR_QUAL";
  } else if (configuration != nullptr && configuration->IsQuickRaceRunning()) {
    label = "EXIT_TO_RACE_ONLINE_QR_RACE";
  }
  RaceExitLabel(out, label);
}

void OnlineQuickRaceMacroController::ApplyMatchSettings(const ONLINE::RaceMatchSettings& settings) {
  // Settings that arrive before Start are dropped, not kept for later.
  if (m_pConfiguration == nullptr) return;
  m_pConfiguration->Setup(settings.m_Category, settings.m_Track, settings.m_WeekendSession,
                          static_cast<KIV::int32>(settings.m_RaceLength), settings.m_AiDifficulty,
                          settings.m_SimulationLevel, settings.m_Qualifying, settings.m_Collisions,
                          settings.m_StageSelectionPolicy);
}

void OnlineQuickRaceMacroController::RefreshLobbyChoices() {
  PublishCurrentSession();
  RefreshTrackChoice();
}
