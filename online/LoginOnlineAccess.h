#pragma once
// The online manager as the login module reaches it, until the program's own manager is part of
// the game and installs itself here. With none installed the login module's steps on it are skipped.
namespace ONLINE {

class OnlineManagerBase;

void SetLoginOnlineManager(OnlineManagerBase* manager);
OnlineManagerBase* GetLoginOnlineManager();

}  // namespace ONLINE
