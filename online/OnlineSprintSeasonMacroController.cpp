/*
 * Runs the online sprint season's flow around the season module, which follows each race from
 * entry to outcome. Start gives the module its configuration, ExitToRace tells it that a race
 * begins, OnRaceCompleted has it record the result, and OnReturnFromRace has it either forget the
 * race or check for a penalty. The base class takes part in each of these steps.
 */
#include "online/OnlineSprintSeasonMacroController.h"

#include <cstring>
#include <new>

#include "gamedata/GameDataIds.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/SprintSeasonLobbySessionState.h"

const ClassID OnlineSprintSeasonMacroController::s_ClassID("OnlineSprintSeasonMacroController",
                                                           &OnlineGameModeMacroController::s_ClassID);

OnlineSprintSeasonMacroController::OnlineSprintSeasonMacroController(DynamicMetadataClass* descriptor)
    : OnlineGameModeMacroController(descriptor) {
  AdoptTemplate(m_Template, GameDataIds::kOnlineSeason);
  AddLobbyModules();
  m_SeasonModule.SetController(this);
  AddModule(&m_SeasonModule);
  AddModule(&m_RaceStateChange);
}

OnlineSprintSeasonMacroController::~OnlineSprintSeasonMacroController() {
  DropRaceRecord();
  // The modules are members and die before the base class does, so they must be out of its list
  // first. Each loop runs until no entry is left.
  while (RemoveModule(&m_RaceStateChange)) {
  }
  while (RemoveModule(&m_SeasonModule)) {
  }
}

void OnlineSprintSeasonMacroController::Start() {
  if (m_pConfiguration == nullptr) {
    m_pConfiguration.reset(new (std::nothrow) GameData::OLSprintSeasonGameModeConf());
    if (m_pConfiguration != nullptr) {
      HandOptionsTo(*m_pConfiguration);
      m_pConfiguration->Activate();
    }
  }
  // Set on every Start, and before the base class starts; null if the allocation failed.
  m_SeasonModule.SetSeason(m_pConfiguration.get());
  OnlineGameModeMacroController::Start();
}

const char* OnlineSprintSeasonMacroController::LobbySessionStateId() const {
  return ONLINE::SprintSeasonLobbySessionState::kId;
}

const char* OnlineSprintSeasonMacroController::RaceSessionStateId() const { return ONLINE::DefaultSessionState::kId; }

bool OnlineSprintSeasonMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (label != nullptr && std::strcmp(label, "DECIDE_TRANS_AFT_L_LOAD") == 0) {
    // The lobby state is requested only when DecideAfterLobbyLoad returns false. The base class
    // gets the label in both cases.
    if (!DecideAfterLobbyLoad()) RequestSessionState(ONLINE::SprintSeasonLobbySessionState::kId);
  }
  return OnlineGameModeMacroController::HandleMenuLabel(label, out);
}

void OnlineSprintSeasonMacroController::ExitToRace(FSMText64& out) {
  OnlineGameModeMacroController::ExitToRace(out);
  RaceExitLabel(out, "EXIT_TO_RACE_ONLINE_SS");
  m_SeasonModule.OnRaceEntered();
}

void OnlineSprintSeasonMacroController::OnReturnFromRace(const char* label) {
  // A race that ended because everyone else left is not the player's doing.
  if (label != nullptr && std::strcmp(label, "FromRace_ErrorHostAlone") == 0) {
    m_SeasonModule.ForgetRace();
  } else {
    m_SeasonModule.CheckRacePenalty();
  }
  OnlineGameModeMacroController::OnReturnFromRace(label);
}

void OnlineSprintSeasonMacroController::OnRaceCompleted(KIV::int32 value) {
  OnlineGameModeMacroController::OnRaceCompleted(value);
  m_SeasonModule.RecordRaceResult();
}

void OnlineSprintSeasonMacroController::OnPostHostAlone() {
  // During a race nothing is sent from here; OnlineRaceMacroController answers the same event with
  // its own label.
  if (!IsRaceRunning()) SendLabel("ExitToOnlineMenuLabel");
}
