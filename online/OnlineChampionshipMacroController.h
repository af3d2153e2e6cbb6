#pragma once
// OnlineChampionshipMacroController: the online championship (several weekends). As the quick race, with
// "IsLastWeekend" set before the race label ("EXIT_TO_RACE_ONLINE_CH_QUAL" or "..._CH_RACE").
#include "online/OnlineGameModeMacroController.h"
#include "online/ChampionshipSessionTemplate.h"

class OnlineChampionshipMacroController : public OnlineGameModeMacroController {
 public:
  static const ClassID s_ClassID;  // "OnlineChampionshipMacroController", parent OnlineGameModeMacroController

  explicit OnlineChampionshipMacroController(DynamicMetadataClass* descriptor);
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Start() override;
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void ExitToRace(FSMText64& out) override;
  void SetLobbyState(KIV::int32 state) override { WriteLobbyState(state); }
  ONLINE::SessionTemplate* GetSessionTemplate() override { return &m_Template; }
  void OnPostHostAlone() override { if (!IsRaceRunning()) RecoverHostAlone(); }
  void RefreshLobbyChoices() override;

 private:
  ONLINE::ChampionshipSessionTemplate m_Template;
};
