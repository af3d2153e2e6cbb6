#pragma once
// OnlineQuickRaceMacroController: the online quick race (optional qualifying, one race). Its menus get
// the lobby's labels from the lobby state the host writes; the race leaves as
// EXIT_TO_RACE_ONLINE_QR_QUAL or EXIT_TO_RACE_ONLINE_QR_RACE while that event runs.
#include <memory>

#include "gamedata/online/OLQuickRaceGameModeConf.h"
#include "online/OnlineGameModeMacroController.h"
#include "online/QuickRaceSessionTemplate.h"

class OnlineQuickRaceMacroController : public OnlineGameModeMacroController {
 public:
  static const ClassID s_ClassID;  // "OnlineQuickRaceMacroController", parent OnlineGameModeMacroController

  explicit OnlineQuickRaceMacroController(DynamicMetadataClass* descriptor);
  ~OnlineQuickRaceMacroController() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // The mode's configuration is made and activated; also "IsCreatingSession", "IsJoiningSession",
  // "IsQuickJoiningSession" from how the session was entered.
  void Start() override;
  // The menu machine is attached after the start: the session entry reaches it then.
  void SetParameterHandler(IFSMParameterHandler* handler) override;
  // "DECIDE_TRANS_AFT_L_LOAD" (the lobby pages loaded) picks the lobby's label, then the base.
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void ExitToRace(FSMText64& out) override;
  void SetLobbyState(KIV::int32 state) override { WriteLobbyState(state); }
  ONLINE::SessionTemplate* GetSessionTemplate() override { return &m_Template; }
  void OnPostHostAlone() override { if (!IsRaceRunning()) RecoverHostAlone(); }
  void RefreshLobbyChoices() override;
  void OnRaceFinished() override {
    OnlineGameModeMacroController::OnRaceFinished();
    RaceResultStep(false);
  }
  // The match's settings set the configuration up (its AI riders among them).
  void ApplyMatchSettings(const ONLINE::RaceMatchSettings& settings) override;
  // The configuration lives from Start to the controller's end; null before.
  GameData::OLRaceGameModeConf* GetConfiguration() override { return m_pConfiguration.get(); }
  ONLINE::IGameModeConfAccess* GetGameModeConfAccess() override {
    return m_pConfiguration != nullptr ? &m_pConfiguration->GetAccess() : nullptr;
  }

 private:
  ONLINE::QuickRaceSessionTemplate m_Template;
  std::unique_ptr<GameData::OLQuickRaceGameModeConf> m_pConfiguration;
};
