#pragma once
// OnlineLobbyPagesAccess: the lobby pages' view of the online game mode that the page's macro
// controller (or one before it) runs: a summary of its lobby module's configuration, the session's
// record of its mode (the session-data module's) and the race event's participants. Installed by
// the application for the program's life.
//
// Main thread only.
#include "screens/online/OnlineLobbyAccess.h"

class OnlineLobbyPagesAccess : public Screens::IOnlineLobbyAccess {
 public:
  // Null without a lobby module or a race mode's configuration; valid until the next call.
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController* macroController) override;
  ONLINE::OLCommonRaceSessionData* GetSessionData(ONLINE::OnlineSessionBase* session) override;
  GameData::ParticipantsList* GetRaceEventParticipants(CMacroController* macroController) override;

 private:
  Screens::OnlineLobbyConfiguration m_Configuration;
};
