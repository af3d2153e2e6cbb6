#pragma once
// What the lobby pages ask of the game's online modules that are not here yet: the lobby's
// game-mode configuration (a summary of the online lobby module's). The online game modes install
// their side; with nothing installed there is no lobby configuration, and the pages skip what needs
// it. The online module's current event comes from the module itself.
//
// Main thread only.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CMacroController;
class IOnlineModule;

namespace ONLINE {
class OLCommonRaceSessionData;
class OnlineSessionBase;
}  // namespace ONLINE

namespace GameData {
class EventContainer;
class ParticipantsList;
}  // namespace GameData

namespace Screens {

// The fields of the lobby's game-mode configuration the lobby pages read.
struct OnlineLobbyConfiguration {
  CObjectId m_GameModeId;
  CObjectId m_CategoryId;
  CObjectId m_WeekendSessionId;
  KIV::uint32 m_CurrentChampionshipRace = 0;  // from 0
  KIV::uint32 m_NumRaces = 0;
  KIV::uint32 m_MaxPlayers = 12;
  KIV::uint32 m_RaceLength = 0;   // laps
  KIV::uint32 m_NumAIRiders = 0;  // computer riders beside the players
  GameData::ParticipantsList* m_pParticipants = nullptr;  // not owned
  // What the lobby's header shows of the match besides the above.
  CObjectId m_TrackId;
  CObjectId m_TrackSelectionId;  // stage-selection policy
  CObjectId m_AiLevelId;
  CObjectId m_SimulationLevelId;
  KIV::uint32 m_Laps = 0;
  bool m_Collisions = false;
  bool m_AiEnabled = false;
  bool m_Qualifying = false;
};

class IOnlineLobbyAccess {
 public:
  virtual ~IOnlineLobbyAccess() = default;
  // Null while the macro controller has no lobby module or the module no configuration.
  virtual const OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController* macroController) = 0;
  // The session's session-data record of its mode (the session-data module's); null without one.
  virtual ONLINE::OLCommonRaceSessionData* GetSessionData(ONLINE::OnlineSessionBase* session) {
    (void)session;
    return nullptr;
  }
  // The race event's participants in grid order (the race-event module's list); null while there is
  // no race event.
  virtual GameData::ParticipantsList* GetRaceEventParticipants(CMacroController* macroController) {
    (void)macroController;
    return nullptr;
  }
};

// Not owned; null uninstalls.
void SetOnlineLobbyAccess(IOnlineLobbyAccess* access);
IOnlineLobbyAccess* GetOnlineLobbyAccess();

const OnlineLobbyConfiguration* GetOnlineLobbyConfiguration(CMacroController* macroController);
// Null without an online module or an event.
GameData::EventContainer* GetOnlineCurrentEvent(IOnlineModule* onlineModule);
// Null without a session, an access or a record.
ONLINE::OLCommonRaceSessionData* GetOnlineSessionData(ONLINE::OnlineSessionBase* session);
GameData::ParticipantsList* GetOnlineRaceEventParticipants(CMacroController* macroController);

}  // namespace Screens
