#pragma once
// What the online game-mode controllers ask of the session-data module of their mode, which is not
// here yet: the mode's session-data record of the current session (the lobby state the host
// decides) and its commit, which sends the record to the peers; a peer's module hands the record it
// received to the record's change handler (ProposeChange). Nothing installed: no record, so the
// host writes no lobby state and the peers hear none.
namespace ONLINE {

class OLCommonRaceSessionData;
class OnlineSessionBase;

class IGameModeSessionDataAccess {
 public:
  virtual ~IGameModeSessionDataAccess() = default;
  // The session's record of the mode; null without one.
  virtual OLCommonRaceSessionData* GetSessionData(OnlineSessionBase& session) = 0;
  // Sends the record, as it is now, to the peers.
  virtual void Commit(OnlineSessionBase& session) = 0;
};

// Null when nothing is installed.
IGameModeSessionDataAccess* GetGameModeSessionDataAccess();
void SetGameModeSessionDataAccess(IGameModeSessionDataAccess* access);

}  // namespace ONLINE
