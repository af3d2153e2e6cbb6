#pragma once
// What the lobby pages ask of the game's online modules that are not here yet: the lobby's
// game-mode configuration (the online lobby module's) and the online module's current event. The
// online game modes install their side; with nothing installed there is no lobby configuration and
// no event, and the pages skip what needs them.
//
// Main thread only.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CMacroController;
class IOnlineModule;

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
  GameData::ParticipantsList* m_pParticipants = nullptr;  // not owned
};

class IOnlineLobbyAccess {
 public:
  virtual ~IOnlineLobbyAccess() = default;
  // Null while the macro controller has no lobby module or the module no configuration.
  virtual const OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController* macroController) = 0;
  // The online module's current event container; null while it has none.
  virtual GameData::EventContainer* GetCurrentEventContainer(IOnlineModule* onlineModule) = 0;
};

// Not owned; null uninstalls.
void SetOnlineLobbyAccess(IOnlineLobbyAccess* access);
IOnlineLobbyAccess* GetOnlineLobbyAccess();

const OnlineLobbyConfiguration* GetOnlineLobbyConfiguration(CMacroController* macroController);
// Null without an online module, an access or an event.
GameData::EventContainer* GetOnlineCurrentEvent(IOnlineModule* onlineModule);

}  // namespace Screens
