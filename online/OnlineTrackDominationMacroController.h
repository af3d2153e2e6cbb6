#pragma once
// OnlineTrackDominationMacroController: the online track domination: the base's flow only; its race
// leaves with "EXIT_TO_RACE" unchanged and it writes no lobby state. Its configuration (players and
// the session's choice, no events) is the lobby module's.
#include "gamedata/online/OLTrackDominationGameModeConf.h"
#include "online/OnlineGameModeMacroController.h"

class OnlineTrackDominationMacroController : public OnlineGameModeMacroController {
 public:
  static const ClassID s_ClassID;  // "OnlineTrackDominationMacroController", parent OnlineGameModeMacroController

  explicit OnlineTrackDominationMacroController(DynamicMetadataClass* descriptor);
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Start() override;
  GameData::OLTrackDominationGameModeConf& GetTrackDominationConfiguration() { return m_Configuration; }

 private:
  GameData::OLTrackDominationGameModeConf m_Configuration;
};
