/*
 * Holds one process-wide pointer to the installed lobby access and forwards the lobby pages'
 * questions to it, answering null while nothing is installed.
 */
#include "screens/online/OnlineLobbyAccess.h"

#include "modules/ModuleInterfaces.h"

namespace Screens {

namespace {
// Borrowed: whoever installs an object must uninstall it with null before destroying it, or the
// lookups below call through a dangling pointer.
IOnlineLobbyAccess* g_pOnlineLobbyAccess = nullptr;
}  // namespace

void SetOnlineLobbyAccess(IOnlineLobbyAccess* access) { g_pOnlineLobbyAccess = access; }
IOnlineLobbyAccess* GetOnlineLobbyAccess() { return g_pOnlineLobbyAccess; }

const OnlineLobbyConfiguration* GetOnlineLobbyConfiguration(CMacroController* macroController) {
  return g_pOnlineLobbyAccess != nullptr ? g_pOnlineLobbyAccess->GetLobbyConfiguration(macroController) : nullptr;
}

GameData::EventContainer* GetOnlineCurrentEvent(IOnlineModule* onlineModule) {
  return onlineModule != nullptr ? onlineModule->GetCurrentEventContainer() : nullptr;
}

ONLINE::OLCommonRaceSessionData* GetOnlineSessionData(ONLINE::OnlineSessionBase* session) {
  // Both are tested first, so an implementation's GetSessionData is not handed a null session from
  // here.
  if (session == nullptr || g_pOnlineLobbyAccess == nullptr) return nullptr;
  return g_pOnlineLobbyAccess->GetSessionData(session);
}

GameData::ParticipantsList* GetOnlineRaceEventParticipants(CMacroController* macroController) {
  return g_pOnlineLobbyAccess != nullptr ? g_pOnlineLobbyAccess->GetRaceEventParticipants(macroController) : nullptr;
}

}  // namespace Screens
