#pragma once
// OnlineLobbyModule: the lobby's game-mode configuration, which the online game mode's controller
// stores in it for the lobby pages and the session templates.
#include "modules/ModuleInterfaces.h"

class OnlineLobbyModule : public IOnlineLobbyModule {
 public:
  static const ClassID s_ClassID;  // "OnlineSessionModule", parent "IOnlineLobbyModule"

  const ClassID& GetClassID() const override { return s_ClassID; }
  GameData::OLGameModeConf* GetConfiguration() const override { return m_pConfiguration; }
  void SetConfiguration(GameData::OLGameModeConf* configuration) override { m_pConfiguration = configuration; }

 private:
  GameData::OLGameModeConf* m_pConfiguration = nullptr;  // not owned
};
