#pragma once
// What the online pages ask of the online manager: its current session, its session search manager,
// the manager itself, and the in-race network manager of the running online race. The game's online
// manager installs its side at start-up (the online race hands out its network manager); with
// nothing installed there is no session, no search manager and no race manager, and the pages skip
// their online work.
//
// Main thread only.
class CAbsRace;
class IObject;

namespace ONLINE {
class NetRaceMng;
class OnlineManagerBase;
class OnlineSessionBase;
class SearchManagerBase;
}  // namespace ONLINE

namespace Screens {

class IOnlinePagesAccess {
 public:
  virtual ~IOnlinePagesAccess() = default;
  // Null while no session exists; asked afresh each time (sessions come and go).
  virtual ONLINE::OnlineSessionBase* GetSession() = 0;
  virtual ONLINE::SearchManagerBase* GetSearchManager() = 0;
  virtual ONLINE::OnlineManagerBase* GetOnlineManager() { return nullptr; }
  // The network manager of a race that is not the game's online race (the online race hands out
  // its own), else null.
  virtual ONLINE::NetRaceMng* GetRaceNetManager(CAbsRace* race) {
    (void)race;
    return nullptr;
  }
};

// Not owned; null uninstalls.
void SetOnlinePagesAccess(IOnlinePagesAccess* access);
IOnlinePagesAccess* GetOnlinePagesAccess();

// The current session, null without an access or a session.
ONLINE::OnlineSessionBase* GetCurrentOnlineSession();
ONLINE::SearchManagerBase* GetOnlineSearchManager();
ONLINE::OnlineManagerBase* GetOnlineManager();
// The online race's network manager; null for a race that is not online.
ONLINE::NetRaceMng* GetRaceNetManager(CAbsRace* race);
// True when there is a session and the local peer hosts it.
bool IsOnlineSessionHost();
// A notification the loading pages act on: the online manager's, not code 43, and only while the
// manager holds no error (the online flow's error handling shows that one).
bool IsActionableManagerNote(IObject* source, int code);
// No match-maker operation runs (state 0 or 17); also true without a manager or a match-maker, as
// nothing can then be waited for.
bool IsOnlineMatchMakerIdle();

}  // namespace Screens
