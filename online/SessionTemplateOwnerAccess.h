#pragma once
// What a session template asks of its owner, the online race-mode controller of its mode: the
// mode's game-mode configuration and its setters, the game's modules, the lobby state of the online
// game-mode flow, the online module's session properties, and what the mode's
// session modules are given (the configuration's side, the session-data listener, the lobby's menu
// selections, the local player's data filler). The race modes give themselves when they are built;
// a template without an owner builds its session and sets nothing up.
#include "genericlib/CObjectId.h"
#include "kiv/core/Functor.h"
#include "kiv/core/Types.h"
#include "net/ConnectionRef.h"

class IModuleHandler;
class UIPlayerSelectionsModule;

namespace GameData {
class OLRaceGameModeConf;
}

namespace ONLINE {

class IGameModeConfAccess;
class OLCommonRaceSessionData;
class PlayerData;
class SessionDataListener;

// The match settings of the quick race and the championship, as the configuration's setter takes
// them (a record the match names that this machine does not know is the null identifier).
struct RaceMatchSettings {
  CObjectId m_Category;
  CObjectId m_Track;
  CObjectId m_WeekendSession;
  KIV::uint32 m_NumRaces = 0;          // championship only
  KIV::uint32 m_RaceLength = 0;
  KIV::uint32 m_ChampionshipStatus = 0;  // championship only
  CObjectId m_AiDifficulty;
  CObjectId m_SimulationLevel;
  bool m_Qualifying = false;
  bool m_Collisions = false;
  CObjectId m_StageSelectionPolicy;
  bool m_Spectator = false;
};

class ISessionTemplateOwner {
 public:
  virtual ~ISessionTemplateOwner() = default;
  // The mode's configuration; null while it has none.
  virtual GameData::OLRaceGameModeConf* GetConfiguration() = 0;
  // The game's modules by interface (selections, profile, online module); null without them.
  virtual IModuleHandler* GetGameModules() = 0;
  // The online game-mode flow's lobby state.
  virtual void SetLobbyState(KIV::int32 state) = 0;
  // The configuration's setters of the quick race and championship, and of the sprint season.
  virtual void ApplyMatchSettings(const RaceMatchSettings& settings) = 0;
  virtual void ApplySprintSeasonSettings(KIV::int32 level, const CObjectId& track) = 0;
  // The sprint season's configuration drops its event and all its participants.
  virtual void ClearEventAndParticipants() = 0;
  // A session property published through the game's online module.
  virtual void PublishSessionProperty(const char* name, KIV::uint32 value) = 0;

  // What the mode's session modules are given. Null gives modules that change and send nothing for
  // the configuration, tell no listener and fill no player data.
  // The configuration's side that the game-mode module drives.
  virtual IGameModeConfAccess* GetGameModeConfAccess() = 0;
  // Hears every session-data record the session-data module hands on.
  virtual SessionDataListener* GetSessionDataListener() = 0;
  // The menu selections of the game's online lobby module, which the session-data module reads and
  // writes.
  virtual UIPlayerSelectionsModule* GetLobbySelections() = 0;
  // The new session's session-data record, kept by the configuration.
  virtual void SetSessionData(const NET::TConnectionRef<OLCommonRaceSessionData>& record) = 0;
  // Fills the local player's data when the session makes it.
  virtual KIV::GFunctor1<PlayerData*>* GetPlayerDataFiller() = 0;
};

}  // namespace ONLINE
