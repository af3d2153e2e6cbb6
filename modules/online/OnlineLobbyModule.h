#pragma once
// OnlineLobbyModule: the lobby's game-mode configuration and player choice, which the online game
// mode's controller stores in it for the lobby pages, the session templates and the flow.
#include "modules/ModuleInterfaces.h"

class OnlineLobbyModule : public IOnlineLobbyModule {
 public:
  static const ClassID s_ClassID;  // "OnlineSessionModule", parent "IOnlineLobbyModule"

  const ClassID& GetClassID() const override { return s_ClassID; }
  GameData::OLGameModeConf* GetConfiguration() const override { return m_pConfiguration; }
  void SetConfiguration(GameData::OLGameModeConf* configuration) override { m_pConfiguration = configuration; }
  GameData::OLPlayerChoice* GetPlayerChoice() const override { return m_pPlayerChoice; }
  void SetPlayerChoice(GameData::OLPlayerChoice* choice) override { m_pPlayerChoice = choice; }

 private:
  GameData::OLGameModeConf* m_pConfiguration = nullptr;  // not owned
  GameData::OLPlayerChoice* m_pPlayerChoice = nullptr;    // not owned
};
