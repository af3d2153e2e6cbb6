#pragma once
// OnlineSprintSeasonMacroController: the online sprint season, always raced with the custom rider. Its
// lobby is the sprint-season lobby state; its race leaves as "EXIT_TO_RACE_ONLINE_SS", and a
// lobby state 6 leaves the session in its default state. A lone host goes back to the online menus.
#include <memory>

#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "modules/online/OnlineSprintSeasonModule.h"
#include "online/OLRaceStateChangeHelper.h"
#include "online/OnlineGameModeMacroController.h"
#include "online/SprintSeasonSessionTemplate.h"
#include "online/stats/OnlineSprintSeasonStatUpload.h"

class OnlineSprintSeasonMacroController : public OnlineGameModeMacroController {
 public:
  static const ClassID s_ClassID;  // "OnlineSprintSeasonMacroController", parent OnlineGameModeMacroController

  explicit OnlineSprintSeasonMacroController(DynamicMetadataClass* descriptor);
  ~OnlineSprintSeasonMacroController() override;
  // The mode's configuration is made and activated (it reads the player's season standing).
  void Start() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void ExitToRace(FSMText64& out) override;
  // The back from a season race: a race left without its result costs the penalty.
  void OnReturnFromRace(const char* label) override;
  // The finished race's result moves the season's standing.
  void OnRaceCompleted(KIV::int32 value) override;
  void OnRaceOver() override {
    OnlineGameModeMacroController::OnRaceOver();
    RaceOverSoundStep(false);
  }
  void OnRaceFinished() override {
    OnlineGameModeMacroController::OnRaceFinished();
    SeasonResultStep(m_SeasonStat);
  }
  void SetLobbyState(KIV::int32 state) override { WriteLobbyState(state); }
  ONLINE::SessionTemplate* GetSessionTemplate() override { return &m_Template; }
  void OnPostHostAlone() override;
  OnlineSprintSeasonStatUpload& GetSeasonStatUpload() { return m_SeasonStat; }
  OnlineSprintSeasonModule& GetSprintSeasonModule() { return m_SeasonModule; }
  OLRaceStateChangeHelper& GetRaceStateChangeHelper() { return m_RaceStateChange; }
  GameData::OLRaceGameModeConf* GetConfiguration() override { return m_pConfiguration.get(); }
  ONLINE::IGameModeConfAccess* GetGameModeConfAccess() override {
    return m_pConfiguration != nullptr ? &m_pConfiguration->GetAccess() : nullptr;
  }
  // The match's division and track set the configuration up.
  void ApplySprintSeasonSettings(KIV::int32 level, const CObjectId& track) override {
    if (m_pConfiguration != nullptr) m_pConfiguration->Setup(level, track);
  }
  void ClearEventAndParticipants() override {
    if (m_pConfiguration != nullptr) m_pConfiguration->ClearParticipants();
  }

 protected:
  const char* LobbySessionStateId() const override;
  const char* RaceSessionStateId() const override;

 private:
  ONLINE::SprintSeasonSessionTemplate m_Template;
  OnlineSprintSeasonStatUpload m_SeasonStat;
  std::unique_ptr<GameData::OLSprintSeasonGameModeConf> m_pConfiguration;
  OnlineSprintSeasonModule m_SeasonModule;
  OLRaceStateChangeHelper m_RaceStateChange;
};
