#pragma once
// What the online pages ask of the online manager: its current session and its session search
// manager. The game's online manager installs its side at start-up; with nothing installed there is
// no session and no search manager, and the pages skip their online work.
//
// Main thread only.
namespace ONLINE {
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
};

// Not owned; null uninstalls.
void SetOnlinePagesAccess(IOnlinePagesAccess* access);
IOnlinePagesAccess* GetOnlinePagesAccess();

// The current session, null without an access or a session.
ONLINE::OnlineSessionBase* GetCurrentOnlineSession();
ONLINE::SearchManagerBase* GetOnlineSearchManager();
// True when there is a session and the local peer hosts it.
bool IsOnlineSessionHost();

}  // namespace Screens
