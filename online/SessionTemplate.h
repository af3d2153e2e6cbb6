#pragma once
// ONLINE::SessionTemplate: what an online race mode gives the online manager: it builds the mode's
// session when the match-maker reaches one, and sets the mode up from the match data once the
// session has taken it. The quick race, championship and sprint season templates implement it.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class UIPlayerSelectionsModule;

namespace ONLINE {

class ISessionTemplateOwner;
class OnlineManagerBase;
class OnlineSession;
class OnlineSessionBase;
class MatchData;
class RaceModeSessionModule;
class SessionDataSessionModule;
class IGameModeConfAccess;
struct RaceMatchSettings;

class SessionTemplate {
 public:
  // The host's rider-selection time before the race.
  static constexpr KIV::uint32 kRiderSelectionMs = 25000;

  virtual ~SessionTemplate() = default;
  // The new session (made with new; the manager owns it), or null when none can be built.
  virtual OnlineSessionBase* BuildSession(OnlineManagerBase& manager) = 0;
  virtual void ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) = 0;

  void SetOwner(ISessionTemplateOwner* owner) { m_pOwner = owner; }
  ISessionTemplateOwner* GetOwner() const { return m_pOwner; }

 protected:
  // The game's session with the manager as owner; null without memory.
  static OnlineSession* NewSession(OnlineManagerBase& manager);
  // The mode's game modules in this order: the game-mode module, the session-data module (the
  // owner listens to it and its configuration keeps the record), the clock module (shared clocks
  // published by the host). A module that could not be made (null) is left out. Then the local
  // player's data filler and the configuration's synchronised values.
  void AddModeModules(OnlineSession& session, RaceModeSessionModule* mode, SessionDataSessionModule* data);
  // What the owner gives the modules (null without an owner).
  IGameModeConfAccess* ModeConfiguration() const;
  UIPlayerSelectionsModule* LobbySelections() const;
  // The lobby, pre-race, race and default states; the default one requested.
  static void RegisterRaceStates(OnlineSession& session);
  // The quick race's and championship's match elements turned into records.
  static void ReadRaceSettings(const OnlineSessionBase& session, const MatchData& match, RaceMatchSettings& out);
  // The match's record number of a key as this machine's record (the null identifier when unknown).
  static CObjectId RecordOf(const char* key, const MatchData& match);
  // After the configuration: the host opens the lobby, the custom rider's team fits the match's
  // category, and the host publishes its players' retire limit.
  void FinishConfiguration(OnlineSessionBase& session, const MatchData& match, const CObjectId& gameMode, bool sprintSeason);
  void CheckCustomRider(const MatchData& match, const CObjectId& gameMode, bool sprintSeason);

  ISessionTemplateOwner* m_pOwner = nullptr;
};

}  // namespace ONLINE
