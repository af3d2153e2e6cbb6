#pragma once
// TimeAttackMacroController: the game mode of timed laps alone on a track. "START_TIME_ATTACK" starts
// the session ("TimeAttackStarted"); the race leaves with "EXIT_TO_TIME_ATTACK"; back from it the
// session is recorded ("GoToTimeAttackEnd"), or given up when the race was left by force ("Exit_Race",
// "ExitRace_ForcedToMain").
#include "flow/macro/GameModeMacroController.h"
#include "gamedata/options/GameModeConfigs.h"

class TimeAttackMacroController : public GameModeMacroController {
 public:
  // "TimeAttackMacroController", parent GameModeMacroController.
  static const ClassID s_ClassID;

  explicit TimeAttackMacroController(DynamicMetadataClass* context);
  ~TimeAttackMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  void StartGame() override;
  void ExitToRace(FSMText64& out) override;
  void SendReturnLabel() override;
  void OnReturnFromRace(const char* label) override;

  GameData::TimeAttackConfig& GetConfig() { return m_Config; }
  GameData::Options* GetOptions() const { return m_pOptions; }

 private:
  GameData::TimeAttackConfig m_Config;
  GameData::Options* m_pOptions = nullptr;
};
