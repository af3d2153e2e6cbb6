#pragma once
// OnlineChampionshipMacroController: the online championship (several weekends). As the quick race, with
// "IsLastWeekend" set before the race label ("EXIT_TO_RACE_ONLINE_CH_QUAL" or "..._CH_RACE").
#include "online/OnlineGameModeMacroController.h"
#include <memory>

#include "gamedata/online/OLChampionshipGameModeConf.h"
#include "online/ChampionshipSessionTemplate.h"

class OnlineChampionshipMacroController : public OnlineGameModeMacroController {
 public:
  static const ClassID s_ClassID;  // "OnlineChampionshipMacroController", parent OnlineGameModeMacroController

  explicit OnlineChampionshipMacroController(DynamicMetadataClass* descriptor);
  ~OnlineChampionshipMacroController() override { DropRaceRecord(); }
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Activates the configuration once: the session info follows the session, the championship's
  // tree takes the configuration's lists.
  void Start() override;
  // The online module's current event is the championship's tree, which orders the lobby's table.
  void Stop() override;
  void Update(float elapsed) override;
  // The menu machine is attached after the start: the session entry reaches it then.
  void SetParameterHandler(IFSMParameterHandler* handler) override;
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void ExitToRace(FSMText64& out) override;
  void SetLobbyState(KIV::int32 state) override { WriteLobbyState(state); }
  ONLINE::SessionTemplate* GetSessionTemplate() override { return &m_Template; }
  void OnPostHostAlone() override { if (!IsRaceRunning()) RecoverHostAlone(); }
  void RefreshLobbyChoices() override;
  void OnRaceFinished() override {
    OnlineGameModeMacroController::OnRaceFinished();
    RaceResultStep(true);
  }
  void OnRaceOver() override {
    OnlineGameModeMacroController::OnRaceOver();
    RaceOverSoundStep(true);
  }
  // The match's settings set the configuration up (its AI riders among them); a match without a
  // stored race count or current race gives one grand prix, the first.
  void ApplyMatchSettings(const ONLINE::RaceMatchSettings& settings) override;
  // The championship's game data, which the session module reaches through its access side.
  GameData::OLRaceGameModeConf* GetConfiguration() override { return m_pConfiguration.get(); }
  ONLINE::IGameModeConfAccess* GetGameModeConfAccess() override { return m_pConfiguration.get(); }

 private:
  std::unique_ptr<GameData::OLChampionshipGameModeConf> m_pConfiguration;
  ONLINE::ChampionshipSessionTemplate m_Template;
  bool m_bActivated = false;
};
